// The map's files saved from its menu: the chart's picture and its
// stations' XYZ table.
#include "views/map/MapFiles.h"

#include "chart/editors/preview/PlotPrevi.h"
#include "chart/engine/panel/Chart.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/FileNames.h"

#include <memory>

void TMapFiles::SavePicture() {
  auto Dialog = std::make_unique<TSaveDialog>(FChart);
  Dialog->SetFilter("Bitmap files [*.bmp]|*.bmp|PNG files [*.png]|*.png");
  Dialog->SetTitle("Save picture");
  // The chosen entry's extension is put in place; the dialog asks before
  // an existing file of that name is replaced.
  Dialog->SetOptions(Dialog->Options() + TOpenOptions{ofOverwritePrompt});
  Dialog->SetSaveNameRule(BitmapOrPngName);
  if (!Dialog->Execute()) return;
  const bool Png = Dialog->FilterIndex() == 2;
  const std::string FileName = Dialog->FileName();
  // The chart at its own size, written through a temporary file: a failed
  // save keeps the old file, and no bitmap is ever left under a PNG name.
  std::unique_ptr<TBitmap> Picture(FChart->RenderBitmap(clWhite, FChart->DrawingBounds(), pf24bit));
  TellSaveNote("Picture saved to " + ExtractFileName(FileName), SaveBitmapPicture(Picture.get(), FileName, Png));
}

void TMapFiles::SaveXYZ(const ar3d& Vertices, Integer Count) {
  auto Dialog = std::make_unique<TSaveDialog>(FChart);
  Dialog->SetFilter("XYZ files [*.dat, *.xyz]|*.dat;*.xyz");
  Dialog->SetTitle("Save XYZ file");
  // A name typed with an extension (".xyz") keeps it; a bare one gets ".dat".
  Dialog->SetOptions(Dialog->Options() + TOpenOptions{ofOverwritePrompt});
  Dialog->SetSaveNameRule([](const std::string& Chosen, Integer) {
    return ExtractFileExt(Chosen).empty() ? Chosen + ".dat" : Chosen;
  });
  if (!Dialog->Execute()) return;
  const std::string FileName = Dialog->FileName();
  TellSaveNote("XYZ table saved to " + ExtractFileName(FileName), WriteXYZFile(FileName, Vertices, Count));
}
