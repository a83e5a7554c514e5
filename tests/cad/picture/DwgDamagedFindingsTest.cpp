// Damaged binary drawings that once loaded as nothing without a word: each
// is refused with a message naming the file, or draws what it holds and
// notes what it left out.
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/picture/DWGImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"
#include "tests/cad/picture/DxfPictureSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string DamagedDwg(const std::string& Name) { return std::string(SURVEY_TEST_DATA) + "/cad/dwg/" + Name; }

// The pixels the drawing inks fitted into a square of 400.
long InkedAt400(TcdDWGImage& Image) {
  TBitmap Bitmap(400, 400);
  Image.PaintInRect(Bitmap.Canvas(), TRect{0, 0, 400, 400});
  return InkedPixels(Bitmap);
}

}  // namespace

TEST(DwgDamagedFindings, EachIsRefusedOrDrawsWhatItHoldsAndSaysWhatItLeftOut) {
  TcdDWGImage Twin;
  Twin.LoadPictureFile(DamagedDwg("dwg-mesh-vertices-nowhere-twin.dwg"));
  EXPECT_TRUE(Twin.Converter()->LoadNotes().Empty());
  const long TwinInk = InkedAt400(Twin);
  EXPECT_GT(TwinInk, 1000);
  const struct {
    const char* Name;
    const char* Refusal;  // or nullptr
    const char* Note;     // the note of a load
    bool DrawsAsTwin;     // the twin's mesh, or nothing
  } Cases[] = {
      // The map's first part says size 2 (a closing part) but bytes follow.
      {"dwg-object-map-size2.dwg", "lists no object in its 61 bytes", nullptr, false},
      // The mesh names vertices the map does not hold, and they name an
      // owner that is not there.
      {"dwg-mesh-vertices-nowhere.dwg", nullptr, DwgNoteNoOwner, false},
      // The mesh owns no vertex by its count; its vertices name it.
      {"dwg-mesh-owned0-ac1018.dwg", nullptr, DwgNoteStrayVertices, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Path = DamagedDwg(C.Name);
    TcdDWGImage Image;
    try {
      Image.LoadPictureFile(Path);
    } catch (const Exception& E) {
      ASSERT_NE(C.Refusal, nullptr) << E.Message();
      EXPECT_EQ(E.Message().rfind(Path + ": ", 0), 0u) << E.Message();
      EXPECT_NE(E.Message().find(C.Refusal), std::string::npos) << E.Message();
      continue;
    }
    ASSERT_EQ(C.Refusal, nullptr) << "loaded";
    const TcdLoadNote* Note = Image.Converter()->LoadNotes().Find(C.Note);
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(DwgNoteText(*Note), "4 " + std::string(C.Note) + ", handle 0x41");
    const long Ink = InkedAt400(Image);
    if (C.DrawsAsTwin)
      EXPECT_EQ(Ink, TwinInk);
    else
      EXPECT_EQ(Ink, 0);
  }
}
