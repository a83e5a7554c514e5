// The hand-over to the outside contouring program: the grid size, the three
// exchange files with the "not found" message when no server answers, and,
// with a server that records what it is asked, the level colours and line
// switches it is given.
#include "views/map/PseudoSection2d.h"

#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/FileNames.h"
#include "platform/services/Automation.h"
#include "tests/views/MapTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// 25 stations of the value x + y with 4 levels, far from the origin (a
// northing that single precision cannot hold exactly).
void HandOverLoadMap(TPseudoSection2d* M) {
  M->RestartVertices();
  for (Integer I = 0; I < 5; ++I)
    for (Integer J = 0; J < 5; ++J) M->AddPoint("", 0, 500000.3 + 10 * I, 6123456.7 + 10 * J, I + J);
  M->FChartKind = 1;
  M->ApplyChartKind();
  M->BuildTriangles(true);
  M->FLevelCount = 4;
  M->ComputeLevels();
}

std::string Text(const TAutoValue& V) {
  switch (V.Kind) {
    case TAutoValue::Empty: return "-";
    case TAutoValue::Text: return V.String;
    case TAutoValue::Object: return "object";
    default: {
      char Buf[40];
      std::snprintf(Buf, sizeof Buf, "%.10g", V.Number);
      return Buf;
    }
  }
}

// Answers every call with a new object named by the way it was reached and
// logs every call and assignment.
struct TRecorder : TAutoObject {
  TRecorder(std::string P, std::shared_ptr<std::vector<std::string>> L) : Path(std::move(P)), Log(std::move(L)) {}
  TAutoValue Child(const std::string& Name) { return TAutoValue::Of(std::make_shared<TRecorder>(Name, Log)); }
  static std::string ArgList(const TAutoArgs& Args) {
    std::string S;
    for (const TAutoValue& A : Args) S += (S.empty() ? "" : ",") + Text(A);
    return "(" + S + ")";
  }
  TAutoValue Call(const std::string&, Integer Method, const TAutoArgs& Args) override {
    const std::string Name = Path + "#" + std::to_string(Method) + ArgList(Args);
    Log->push_back(Name);
    return Child(Name);
  }
  TAutoValue Get(const std::string& Name, const TAutoArgs& Args) override {
    const std::string Full = Path + "." + Name + (Args.empty() ? "" : ArgList(Args));
    Log->push_back(Full);
    return Child(Full);
  }
  void Put(const std::string& Name, const TAutoValue& Value) override {
    Log->push_back(Path + "." + Name + " := " + Text(Value));
  }
  std::string Path;
  std::shared_ptr<std::vector<std::string>> Log;
};

bool Logged(const std::vector<std::string>& Log, const std::string& Ending) {
  return std::any_of(Log.begin(), Log.end(), [&](const std::string& L) {
    return L.size() >= Ending.size() && L.compare(L.size() - Ending.size(), Ending.size(), Ending) == 0;
  });
}

}  // namespace

TEST(MapHandOver, GridSizeFollowsTheVertexCount) {
  const struct {
    Integer Vertices, Size;
  } Cases[] = {{4, 30}, {99, 100}, {9999, 200}, {399, 200}, {224, 150}};
  for (const auto& C : Cases) EXPECT_EQ(HandOverGridSize(C.Vertices + 1), C.Size) << C.Vertices;
}

TEST(MapHandOver, WithoutTheServerTheFilesAreWrittenAndTheMessageSaysSo) {
  auto M = NewMap();
  HandOverLoadMap(M.get());
  const std::string Folder = ExtractFilePath(Application->ExeName());
  for (const char* Name : {"tmp.bln", "tmp.lvl", "tmp.dat"}) std::filesystem::remove(Folder + Name);
  ClearShownDialogs();
  M->ExecuteCommand(miSurfer);
  for (const char* Name : {"tmp.bln", "tmp.lvl", "tmp.dat"}) EXPECT_TRUE(FileExists(Folder + Name)) << Name;
  EXPECT_EQ(ReadXYZFile(Folder + "tmp.dat").size(), 25u);
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_EQ(ShownDialogs().back().Text, "Surfer not found !");

  // No triangles: no files, and the message says there is no map.
  auto Empty = NewMap();
  for (const char* Name : {"tmp.bln", "tmp.lvl", "tmp.dat"}) std::filesystem::remove(Folder + Name);
  Empty->ExecuteCommand(miSurfer);
  EXPECT_FALSE(FileExists(Folder + "tmp.dat"));
  EXPECT_NE(ShownDialogs().back().Text.find("no contour map"), std::string::npos);
}

TEST(MapHandOver, TheServerIsGivenTheLevelColoursLineSwitchesAndExactLimits) {
  auto Log = std::make_shared<std::vector<std::string>>();
  RegisterAutomationServer(ContouringServerClass, [Log] { return std::make_shared<TRecorder>("App", Log); });
  auto M = NewMap();
  HandOverLoadMap(M.get());
  ASSERT_EQ(M->FLevels.size(), 4u);
  // Fewer line colours than levels: the last one serves the rest.
  M->FLineColors = {0x0000FF, 0x00FF00};
  M->FLevelLines = {true, false, true, true};
  M->ExecuteCommand(miSurfer);
  ASSERT_FALSE(Log->empty());
  EXPECT_TRUE(Logged(*Log, ".Item(4).Line.ForeColor := 65280")) << "the last line colour again";
  EXPECT_TRUE(Logged(*Log, ".Item(2).Line.Style := invisible"));
  EXPECT_FALSE(Logged(*Log, ".Item(1).Line.Style := invisible"));
  EXPECT_TRUE(Logged(*Log, ".Item(1).Fill.ForeColor := " + std::to_string(M->FFillColors[0])));
  // 10 x sqrt(26) = 51 nodes a side, spanning the stations exactly (in double).
  const auto Grid = std::find_if(Log->begin(), Log->end(), [](const std::string& L) { return L.rfind("App.GridData(", 0) == 0; });
  ASSERT_NE(Grid, Log->end());
  EXPECT_NE(Grid->find(",51,51,500000.3,500040.3,6123456.7,6123496.7,"), std::string::npos) << *Grid;

  // Isolines off: every level's line is invisible.
  Log->clear();
  M->FShowIsolines = false;
  M->ExecuteCommand(miSurfer);
  for (Integer I = 1; I <= 4; ++I)
    EXPECT_TRUE(Logged(*Log, ".Item(" + std::to_string(I) + ").Line.Style := invisible")) << I;
  UnregisterAutomationServer(ContouringServerClass);
}
