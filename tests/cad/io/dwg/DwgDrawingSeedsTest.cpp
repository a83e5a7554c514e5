// The writer's drawing of table records and block references: it loads and
// paints as written in every version the writer makes, and the fuzz seeds
// writer_drawing_*.dwg are exactly it (SURVEY_UPDATE_DWG_SEEDS=1 writes them
// anew).
#include "cad/io/dwg/DWGImage.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/fills/CADFills.h"
#include "platform/graphics/Graphics.h"
#include "tests/cad/io/dwg/DwgDrawingSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

// Each version's sample is built in memory, loaded through the image class, checked entity by
// entity, painted, and only then compared byte for byte with its stored seed. A failed ASSERT ends
// the whole test, so later versions are not tried.
TEST(DwgDrawingSeeds, DrawingSampleLoadsPaintsAndSeedsTheFuzzer) {
  const std::filesystem::path Corpus =
      std::filesystem::path(SURVEY_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "fuzz_dwg_ac1015";
  // Only the variable's presence counts: setting it to 0 also rewrites the seeds.
  const bool Update = std::getenv("SURVEY_UPDATE_DWG_SEEDS") != nullptr;
  RegisterDXFImageClass();
  for (const char* Tag : {"AC1012", "AC1014", "AC1015"}) {
    SCOPED_TRACE(Tag);
    const dwgw::Bytes Sample = dwgw::DrawingSampleFile(Tag);
    TMemoryStream S;
    S.WriteBuffer(Sample.data(), static_cast<Int64>(Sample.size()));
    S.SetPosition(0);
    TcdDWGImage Picture;
    Picture.ReadPictureStream(&S);
    TcdDXFConverter* C = Picture.Converter();
    // A missing font is tolerated; any other note fails the test without stopping it, so all of
    // them are listed.
    for (const TcdLoadNote& N : C->LoadNotes().Items())
      if (N.Kind != CADNoteMissingFont) ADD_FAILURE() << DwgNoteText(N);
    TcdDXFBlock* Model = C->LayoutAt(0)->Block();
    ASSERT_EQ(Model->CountChildEntities(), 11);
    Integer Inserts = 0, Dimensions = 0, Leaders = 0, Polygons = 0, Hatches = 0, Splines = 0;
    for (Integer K = 0; K < Model->CountChildEntities(); ++K) {
      TcdDXFEntity* E = Model->ChildEntityAt(K);
      // The first match wins, so an entity is counted at most once. The expected counts below add
      // up to 9 of the 11 children; the other two pass through uncounted.
      if (dynamic_cast<TcdDXFDimension*>(E)) ++Dimensions;
      else if (auto* I = dynamic_cast<TcdDXFInsert*>(E); I && I->Block() && I->Block()->Name() == "DOOR") ++Inserts;
      else if (dynamic_cast<TcdDXFLeader*>(E)) ++Leaders;
      else if (dynamic_cast<TcdDXFSpline*>(E)) ++Splines;
      else if (dynamic_cast<TcdCADHatch*>(E)) ++Hatches;
      else if (dynamic_cast<TcdCADCurvePolygon*>(E)) ++Polygons;
      ASSERT_NE(E->GetEntityLayer(), nullptr) << E->GetEntityName();
    }
    EXPECT_EQ(Inserts, 2);
    EXPECT_EQ(Dimensions, 2);
    EXPECT_EQ(Leaders, 1);
    EXPECT_EQ(Hatches, 1);
    EXPECT_EQ(Polygons, 1);
    EXPECT_EQ(Splines, 2);
    EXPECT_FALSE(C->LayerByName("HIDDEN")->IsDisplayed());
    ASSERT_NE(C->SortEntsTable(), nullptr);
    TBitmap Bitmap(64, 64);
    Picture.PaintInRect(Bitmap.Canvas(), TRect{0, 0, 64, 64});
    const std::filesystem::path Seed = Corpus / (std::string("writer_drawing_") + Tag + ".dwg");
    // Writing comes before reading back, so an update run compares the file it has just written.
    if (Update) {
      std::filesystem::create_directories(Corpus);
      dwgw::WriteFile(Seed.string(), Sample);
    }
    // A seed that cannot be opened reads as empty and so fails the comparison.
    std::ifstream In(Seed, std::ios::binary);
    const dwgw::Bytes Stored{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both byte arrays.
    EXPECT_TRUE(Stored == Sample) << Seed << " differs from the writer's sample";
  }
}
