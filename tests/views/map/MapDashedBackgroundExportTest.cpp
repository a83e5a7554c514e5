// The map over a site plan with a dashed road: the chart's metafile export,
// saved as a file or copied, and read back by a player that honours none of
// this program's own comments (as any other program reads it), shows the
// road's dashes where the screen shows them.
#include "views/map/PseudoSection2d.h"
#include "views/map/PseudoSection2dMenu.h"

#include "cad/picture/DXFImage.h"
#include "chart/editors/export/PlotExport.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "tests/support/TempFiles.h"
#include "tests/views/MapTestSupport.h"
#include "tests/views/WebMapTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The plan of the test data (1,000 units square; a road along y = 650 on a
// pattern of 25 dash and 15 gap), its patterns scaled by LtScale.
std::string RoadPlan(const std::string& LtScale) {
  std::ifstream In(std::string(SURVEY_TEST_DATA) + "/cad/map_dashed_road_plan.dxf", std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  std::string Text = S.str();
  const std::string Old = "$LTSCALE\n 40\n1.0\n";
  const size_t At = Text.find(Old);
  EXPECT_NE(At, std::string::npos);
  if (At != std::string::npos) Text.replace(At, Old.size(), "$LTSCALE\n 40\n" + LtScale + "\n");
  return Text;
}

// The runs of the road's ink along the row at y = 650 between x = 0 and
// 1,000 of the map's units: a pixel is the road's where it is darker than
// the pixels four rows above and below (the map's colours lie over both).
std::vector<Integer> RoadRuns(TPseudoSection2d* Map, TBitmap* Picture) {
  const Integer Y = Map->LeftAxis()->CalcPosValue(650);
  const Integer X0 = Map->BottomAxis()->CalcPosValue(0) + 4, X1 = Map->BottomAxis()->CalcPosValue(1000) - 4;
  auto Sum = [&](Integer X, Integer Row) {
    const Cardinal C = Picture->Image()->GetColor(X, Row);
    return static_cast<Integer>((C & 0xFF) + ((C >> 8) & 0xFF) + ((C >> 16) & 0xFF));
  };
  std::vector<Integer> Runs;
  Integer Run = 0;
  for (Integer X = X0; X <= X1; ++X) {
    const Integer Here = std::min({Sum(X, Y - 1), Sum(X, Y), Sum(X, Y + 1)});
    const bool Ink = Here + 60 < Sum(X, Y - 4) && Here + 60 < Sum(X, Y + 4);
    if (Ink) ++Run;
    if ((!Ink || X == X1) && Run > 0) Runs.push_back(std::exchange(Run, 0));
  }
  return Runs;
}

// A metafile drawn at 600 x 400 pixels over white.
std::unique_ptr<TBitmap> Played(TMetafile& Meta) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf24bit);
  B->SetSize(600, 400);
  PatBlt(B->Canvas()->Handle(), 0, 0, 600, 400, WHITENESS);
  PlayEnhMetaFile(B->Canvas()->Handle(), Meta.Handle(), {0, 0, 600, 400});
  return B;
}

class MapDashedBackgroundExport : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterViewForms();
    RegisterPictureClasses();
    RegisterDXFImageClass();
    StartChartEditorsOnce();
    ClearDialogAnswers();
    Folder = TestTempFolder("map_dashed_background_export");
    Map = NewMap();
    // Stations over the plan's square, the map drawn half through over it.
    Map->RestartVertices();
    for (Integer I = 0; I <= 10; ++I)
      for (Integer J = 0; J <= 10; ++J) Map->AddPoint("", 0, 100 * I, 100 * J, I + 2 * J + 1);
    Map->FChartKind = 1;
    Map->ApplyChartKind();
    Map->BuildTriangles(true);
    Map->ComputeLevels();
    Map->RedrawMap(Map.get());
  }
  void TearDown() override {
    Map.reset();
    ClearDialogAnswers();
  }

  std::unique_ptr<TPseudoSection2d> Map;
  std::string Folder;
};

}  // namespace

// Played from memory the export showed the dashes; the file, the clipboard's
// copy and any other reader drew the road solid (one run), as the plan's
// pattern lived in a comment only this program's own recordings honour. At
// the plan's scale (a repeat of some 20 pixels) and scaled to 50 pixels a
// repeat, every route now shows as many dashes as the screen, each within a
// few pixels of the screen's length.
TEST_F(MapDashedBackgroundExport, TheExportedFileAndCopyShowTheRoadsDashesAsTheScreenDoes) {
  for (const char* LtScale : {"1.0", "2.5"}) {
    SCOPED_TRACE(std::string("pattern scale ") + LtScale);
    const std::string Plan = Folder + "/plan" + LtScale + ".dxf";
    std::ofstream(Plan, std::ios::binary) << RoadPlan(LtScale);
    QueueDialogAnswer(mrOk, Plan);
    QueueDialogAnswer(mrOk);  // "Set rectangle": the drawing's own box
    Map->ExecuteCommand(miLoadBackground);
    ASSERT_NE(Map->FBackgroundImage, nullptr);
    ASSERT_TRUE(Map->FBackgroundImage->Active());

    std::unique_ptr<TBitmap> Screen(Map->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit));
    const std::vector<Integer> Shown = RoadRuns(Map.get(), Screen.get());
    const Integer Repeat = Map->BottomAxis()->CalcPosValue(40 * std::stod(LtScale)) - Map->BottomAxis()->CalcPosValue(0);
    ASSERT_GE(Shown.size(), 1000 / (40 * std::stod(LtScale)) - 2) << "the screen shows the dashes";

    TEMFExportFormat Format;
    Format.SetPanel(Map.get());
    Format.SetWidth(600);
    Format.SetHeight(400);
    const std::string File = Folder + "/chart" + LtScale + ".emf";
    Format.SavePictureFile(File);
    TMetafile Saved;
    Saved.LoadFromFile(File);
    Format.CopyPicture();
    TMetafile Copied;
    Copied.Assign(Clipboard());
    for (const auto& [Route, Meta] : {std::pair<const char*, TMetafile*>{"saved", &Saved}, {"copied", &Copied}}) {
      SCOPED_TRACE(Route);
      ASSERT_FALSE(Meta->Empty());
      const std::vector<Integer> Read = RoadRuns(Map.get(), Played(*Meta).get());
      EXPECT_NEAR(static_cast<double>(Read.size()), static_cast<double>(Shown.size()), 1.0) << "dash runs";
      for (size_t I = 1; I + 1 < std::min(Read.size(), Shown.size()); ++I) {
        EXPECT_NEAR(Read[I], Shown[I], 3) << "dash " << I;
        EXPECT_LT(Read[I], Repeat) << "dash " << I;
      }
    }
  }
}
