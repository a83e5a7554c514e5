// The writer's drawing of table records and block references: it loads and
// paints as written in every version the writer makes, and the fuzz seeds
// writer_drawing_*.dwg are exactly it (SURVEY_UPDATE_DWG_SEEDS=1 writes them
// anew).
#include "cad/picture/DWGImage.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/fills/CADFills.h"
#include "platform/graphics/Graphics.h"
#include "tests/cad/io/dwg/DwgDrawingSupport.h"
#include "tests/cad/picture/DwgPictureSupport.h"

#include <gtest/gtest.h>

#include <string>

// Builds the sample for each version tag once in memory and puts those same bytes through loading,
// a count by entity class, painting and the seed check. A failed ASSERT leaves the whole test, so
// the remaining tags are then not run.
TEST(DwgDrawingSeeds, DrawingSampleLoadsPaintsAndSeedsTheFuzzer) {
  for (const char* Tag : {"AC1012", "AC1014", "AC1015"}) {
    SCOPED_TRACE(Tag);
    const dwgw::Bytes Sample = dwgw::DrawingSampleFile(Tag);
    TcdDWGImage Picture;
    dwgdraw::LoadPicture(Picture, Sample);
    TcdDXFConverter* C = Picture.Converter();
    TcdDXFBlock* Model = C->LayoutAt(0)->Block();
    // The counts expected below add up to 9, so two of the 11 children match none of the counted
    // cases.
    ASSERT_EQ(Model->CountChildEntities(), 11);
    Integer Inserts = 0, Dimensions = 0, Leaders = 0, Polygons = 0, Hatches = 0, Splines = 0;
    for (Integer K = 0; K < Model->CountChildEntities(); ++K) {
      TcdDXFEntity* E = Model->ChildEntityAt(K);
      // An entity counts once, at the first test it passes; an insert without a block, or of one
      // not named DOOR, falls through to the later tests.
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
    // No pixel is compared: painting only has to run to its end.
    TBitmap Bitmap(64, 64);
    Picture.PaintInRect(Bitmap.Canvas(), TRect{0, 0, 64, 64});
    // Comes last, so a failed ASSERT above means this tag's seed, such as
    // writer_drawing_AC1012.dwg, is not reached.
    dwgdraw::ExpectSeed(dwgdraw::SeedCorpus() / (std::string("writer_drawing_") + Tag + ".dwg"), Sample);
  }
}
