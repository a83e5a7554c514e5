#pragma once
// Binary drawings of the test writer read as the drawing picture reads them.
#include "cad/picture/DWGImage.h"
#include "platform/classes/Streams.h"
#include "tests/cad/io/dwg/DwgDrawingSupport.h"

namespace dwgdraw {

// The sample read as a picture reads it; unless CheckNotes is false its
// notes are checked as above (the picture adds its own on missing pictures).
inline void LoadPicture(TcdDWGImage& Picture, const dwgw::Bytes& Sample, bool CheckNotes = true) {
  RegisterDXFImageClass();
  TMemoryStream S;
  S.WriteBuffer(Sample.data(), static_cast<Int64>(Sample.size()));
  S.SetPosition(0);
  Picture.ReadPictureStream(&S);
  if (CheckNotes) ExpectOnlyMissingFontNotes(*Picture.Converter());
}

}  // namespace dwgdraw
