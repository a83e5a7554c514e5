/*
 * Ties the DXF picture to the DWG reader: construction swaps in a DWG converter, and loading fills
 * that converter, passes progress on to the picture's listeners and applies the draw order last,
 * once the reader has returned.
 */
#include "cad/io/dwg/DWGImage.h"

#include "cad/io/dwg/DWGConverter.h"
#include "platform/controls/Clipbrd.h"
#include "platform/rtl/Exceptions.h"

Word DWGClipboardFormat() {
  static const Word Format = RegisterClipboardFormat("Halvesk DWG Image");
  return Format;
}

TcdDWGImage::TcdDWGImage() {
  // The base made a DXF converter: this picture's own replaces it.
  AdoptConverter(NewConverter());
  HookConverterEvents(Converter());
}

TcdDXFConverter* TcdDWGImage::NewConverter() {
  ClipboardFormat = DWGClipboardFormat();
  return new TcdDWGConverter();
}

void TcdDWGImage::ReadConverterSource(TcdDXFConverter* Target) {
  auto* Drawing = dynamic_cast<TcdDWGConverter*>(Target);
  if (!Drawing) throw EInvalidCast("A binary drawing is read into a DWG converter only");
  // Stage 0 is the start and 1 the run; any other value counts as the end.
  ReadDwgSource(*Drawing, [this](Integer Stage, Integer Percent) {
    const TProgressStage S = Stage == 0 ? psStarting : Stage == 1 ? psRunning : psEnding;
    NotifyProgress(this, S, static_cast<Byte>(Percent), false, TRect{0, 0, 0, 0}, StatusText);
  });
  Drawing->ApplyDrawOrder();
}
