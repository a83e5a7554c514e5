// The map popup's picture commands: the print preview and the saved picture.
#include "views/PseudoSection2d.h"

#include "chart/editors/PlotPrevi.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/SysUtils.h"

#include <memory>

void TPseudoSection2d::ShowMapPrintPreview() { ShowPanelPrintPreview(this, FPopupChart ? FPopupChart : this); }

bool TPseudoSection2d::SaveMapPicture() {
  std::unique_ptr<TSaveDialog> Dialog(new TSaveDialog(this));
  Dialog->SetFilter("Bitmap files [*.bmp]|*.bmp|PNG files [*.png]|*.png");
  if (!Dialog->Execute()) return false;
  const bool Png = Dialog->FilterIndex() == 2;
  const std::string FileName = ChangeFileExt(Dialog->FileName(), Png ? ".png" : ".bmp");
  // Drawn afresh at the chart's own size and written whole: the file never
  // holds a half-written picture, nor bitmap bytes under a ".png" name.
  std::unique_ptr<TBitmap> Picture(RenderBitmap(clWhite, DrawingBounds(), pf24bit));
  SaveBitmapPicture(Picture.get(), FileName, Png);
  return true;
}
