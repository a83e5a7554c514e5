/*
 * Turns a binary drawing into a picture by replacing two steps of TcdDXFImage, making the
 * converter and filling it, and leaves the rest to that class. A load asks NewConverter for an
 * empty converter, then ReadConverterSource fills it, passes the progress on and applies the draw
 * order. Registering and unregistering share one flag, so repeated calls do nothing.
 */
#include "cad/picture/DWGImage.h"

#include "cad/io/dwg/DWGConverter.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Clipbrd.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"

#include <new>

Word DWGClipboardFormat() {
  static const Word Format = RegisterClipboardFormat("Halvesk DWG Image");
  return Format;
}

namespace {

bool DwgImageRegistered = false;

}  // namespace

void RegisterDWGImageClass() {
  if (DwgImageRegistered) return;
  DwgImageRegistered = true;
  RegisterDXFImageClass();
  TPicture::RegisterFileFormat("dwg", "AutoCAD DWG", TcdDWGImage::StaticClass());
  TPicture::RegisterFileFormat("dwt", "AutoCAD DWG template", TcdDWGImage::StaticClass());
  TPicture::RegisterClipboardFormat(DWGClipboardFormat(), TcdDWGImage::StaticClass());
  const auto Factory = [] { return std::unique_ptr<TcdCADPicture>(new TcdDWGImage()); };
  RegisterCADPictureClass(".dwg", Factory);
  RegisterCADPictureClass(".dwt", Factory);
}

void UnregisterDWGImageClass() {
  if (!DwgImageRegistered) return;
  DwgImageRegistered = false;
  TPicture::UnregisterGraphicClass(TcdDWGImage::StaticClass());
  // An empty factory takes the place of the one registered for this ending.
  RegisterCADPictureClass(".dwg", {});
  RegisterCADPictureClass(".dwt", {});
}

TcdDWGImage::TcdDWGImage() {
  // The base made a DXF converter: this picture's own replaces it.
  AdoptConverter(NewConverter());
  HookConverterEvents(Converter());
}

TcdDXFConverter* TcdDWGImage::NewConverter() {
  // Set again on each load, as every load asks for a new converter.
  ClipboardFormat = DWGClipboardFormat();
  return new TcdDWGConverter();
}

void TcdDWGImage::ReadConverterSource(TcdDXFConverter* Target) {
  auto* Drawing = dynamic_cast<TcdDWGConverter*>(Target);
  if (!Drawing) throw EInvalidCast("A binary drawing is read into a DWG converter only");
  ReadDwgSource(*Drawing, [this](Integer Stage, Integer Percent) {
    // Any stage other than 0 and 1 counts as the end.
    const TProgressStage S = Stage == 0 ? psStarting : Stage == 1 ? psRunning : psEnding;
    NotifyProgress(this, S, static_cast<Byte>(Percent), false, TRect{0, 0, 0, 0}, StatusText);
  });
  try {
    Drawing->ApplyDrawOrder();
  } catch (const std::bad_alloc&) {
    // The drawing is freed first, so that there is room to build the message.
    Drawing->ClearDrawing();
    TMemoryStream* Source = Drawing->SourceStream();
    throw EOutOfMemory(DwgOutOfMemoryText(Source ? static_cast<size_t>(Source->Size()) : 0, 0, 0));
  }
}
