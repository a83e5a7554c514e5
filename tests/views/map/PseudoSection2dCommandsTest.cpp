// The map popup menu's commands: the display switches as one table, the
// pictures and point tables saved under the filter's extension without
// replacing a file unasked, and the menu popping up beside the plot only.
#include "views/map/PseudoSection2d.h"

#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Dialogs.h"
#include "platform/services/OpenGL.h"
#include "tests/views/MapTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The small map (all values positive), drawn once.
void LoadMap(TPseudoSection2d* M) {
  LoadSmallMap(M);
  std::unique_ptr<TBitmap>(M->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit));
}

struct TFolder {
  TFolder() {
    Path = std::filesystem::temp_directory_path() / ("map_commands_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Path);
  }
  ~TFolder() { std::filesystem::remove_all(Path); }
  std::string File(const std::string& Name) const { return (Path / Name).string(); }
  std::filesystem::path Path;
};

std::string Bytes(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

void AnswerSave(const std::string& FileName, Integer FilterIndex = 1) {
  TDialogAnswer A;
  A.Result = IDOK;
  A.Text = FileName;
  A.Action = [FilterIndex](TObject* D) { static_cast<TSaveDialog*>(D)->SetFilterIndex(FilterIndex); };
  QueueDialogAnswer(A);
}

}  // namespace

TEST(MapCommands, DisplaySwitches) {
  const struct {
    std::string Name;
    std::function<void(TPseudoSection2d*)> Prepare;
    std::vector<Integer> Commands;
    std::function<bool(TPseudoSection2d*)> Holds;
  } Cases[] = {
      {"log scale with positive limits and no user limit", [](TPseudoSection2d*) {}, {miLogScale},
       [](TPseudoSection2d* M) { return M->FLogColorScale && M->FLevels.front() > 0; }},
      {"log scale with a lower limit at 0",
       [](TPseudoSection2d* M) {
         M->FColorMin = 0;
         M->FLevels.assign(M->FLevels.size(), -7);  // recomputing would replace these
       },
       {miLogScale}, [](TPseudoSection2d* M) { return !M->FLogColorScale && M->FLevels.front() == -7; }},
      {"log scale with a user limit below 0", [](TPseudoSection2d* M) { M->FUserMin = -1; }, {miLogScale},
       [](TPseudoSection2d* M) { return !M->FLogColorScale; }},
      {"log scale twice", [](TPseudoSection2d*) {}, {miLogScale, miLogScale},
       [](TPseudoSection2d* M) { return !M->FLogColorScale; }},
      {"smooth mode", [](TPseudoSection2d*) {}, {miSmooth},
       [](TPseudoSection2d* M) {
         return M->FUseOpenGL && dynamic_cast<TBitmap*>(M->FMapImage->Picture()->Graphic()) != nullptr;
       }},
      {"smooth mode and back", [](TPseudoSection2d*) {}, {miSmooth, miSmooth},
       [](TPseudoSection2d* M) {
         return !M->FUseOpenGL && dynamic_cast<TMetafile*>(M->FMapImage->Picture()->Graphic()) != nullptr;
       }},
      {"grid points", [](TPseudoSection2d*) {}, {miGridPoints},
       [](TPseudoSection2d* M) { return !M->FGridNodeSeries->Active(); }},
      {"colour bar", [](TPseudoSection2d*) {}, {miColorBar}, [](TPseudoSection2d* M) { return !M->FShowColorBar; }},
      {"equal scale", [](TPseudoSection2d*) {}, {miEqualScale},
       [](TPseudoSection2d* M) {
         return M->FEqualScale && M->LeftAxis()->EqualScale == 1 && M->BottomAxis()->EqualScale == 1;
       }},
      {"equal scale twice", [](TPseudoSection2d*) {}, {miEqualScale, miEqualScale},
       [](TPseudoSection2d* M) {
         return !M->FEqualScale && M->LeftAxis()->EqualScale == 0 && M->BottomAxis()->EqualScale == 0;
       }},
      {"numbers out of range", [](TPseudoSection2d*) {}, {13, -1},
       [](TPseudoSection2d* M) {
         return !M->FLogColorScale && !M->FUseOpenGL && M->FShowColorBar && M->FGridNodeSeries->Active() &&
                !M->FEqualScale;
       }},
  };
  for (const auto& C : Cases) {
    auto M = NewMap();
    LoadMap(M.get());
    C.Prepare(M.get());
    for (Integer Command : C.Commands) M->ExecuteCommand(Command);
    EXPECT_TRUE(C.Holds(M.get())) << C.Name;
  }
}

TEST(MapCommands, SmoothModeThatCannotBeHadSaysWhyAndStaysOff) {
  auto M = NewMap();
  LoadMap(M.get());
  ClearShownDialogs();
  SetOpenGLRefusal("OpenGL: no renderer");
  M->ExecuteCommand(miSmooth);
  SetOpenGLRefusal("");
  EXPECT_FALSE(M->FUseOpenGL);
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_EQ(ShownDialogs().back().Text, "Smooth mode is not available: OpenGL: no renderer");
  M->FMouseZone = mzLeft;
  ASSERT_TRUE(M->PrepareMapMenu());
  EXPECT_FALSE(M->FMapMenu->Items()->Items(miSmooth)->Checked());
}

TEST(MapCommands, PicturesAndTablesTakeTheFiltersExtensionAndReplaceOnlyWhenAllowed) {
  TFolder Dir;
  auto M = NewMap();
  LoadMap(M.get());
  ClearDialogAnswers();
  // Whether the save dialog asked before replacing the file of that name.
  const auto Question = [](const std::string& Caption, const std::string& Name) {
    const auto& Shown = ShownDialogs();
    return std::any_of(Shown.begin(), Shown.end(), [&](const TShownDialog& D) {
      return D.Kind == "MessageBox" && D.Caption == Caption && D.Text == Name + " already exists.\nDo you want to replace it?";
    });
  };
  // The PNG filter with a ".bmp" name writes a PNG named ".png", and the
  // bitmap filter with a ".png" name a bitmap named ".bmp".
  AnswerSave(Dir.File("map.bmp"), 2);
  M->ExecuteCommand(miSavePicture);
  EXPECT_EQ(Bytes(Dir.File("map.png")).substr(1, 3), "PNG");
  EXPECT_FALSE(std::filesystem::exists(Dir.File("map.bmp")));
  AnswerSave(Dir.File("other.png"), 1);
  M->ExecuteCommand(miSavePicture);
  EXPECT_EQ(Bytes(Dir.File("other.bmp")).substr(0, 2), "BM");
  // The picture's own name, chosen again: asked about, and kept on "No".
  std::ofstream(Dir.File("other.bmp")) << "kept";
  ClearShownDialogs();
  AnswerSave(Dir.File("other"), 1);
  QueueDialogAnswer(mrNo);
  M->ExecuteCommand(miSavePicture);
  EXPECT_TRUE(Question("Save picture", Dir.File("other.bmp")));
  EXPECT_EQ(Bytes(Dir.File("other.bmp")), "kept");
  EXPECT_EQ(PendingDialogAnswers(), 0u);

  // "survey" becomes "survey.dat": the dialog asks about that name, and an
  // existing survey file of that name is replaced only when the user says
  // yes; "No" keeps the dialog open for another name.
  std::ofstream(Dir.File("survey.dat")) << "the survey";
  ClearShownDialogs();
  AnswerSave(Dir.File("survey"));
  QueueDialogAnswer(mrNo);
  AnswerSave(Dir.File("stations"));
  M->ExecuteCommand(miSaveXyz);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_TRUE(Question("Save XYZ file", Dir.File("survey.dat")));
  EXPECT_EQ(Bytes(Dir.File("survey.dat")), "the survey");
  EXPECT_EQ(Bytes(Dir.File("stations.dat")).substr(0, 7), "X\tY\tZ\r\n");
  AnswerSave(Dir.File("survey"));
  QueueDialogAnswer(mrYes);
  M->ExecuteCommand(miSaveXyz);
  const std::string Table = Bytes(Dir.File("survey.dat"));
  EXPECT_EQ(Table.substr(0, 7), "X\tY\tZ\r\n");
  EXPECT_EQ(ReadXYZText(Table).size(), 36u);

  // A typed extension stays.
  AnswerSave(Dir.File("grid.xyz"));
  M->ExecuteCommand(miSaveXyz);
  EXPECT_EQ(Bytes(Dir.File("grid.xyz")), Table);
  EXPECT_FALSE(std::filesystem::exists(Dir.File("grid.dat")));

  // A cancelled dialog does nothing.
  QueueDialogAnswer(IDCANCEL);
  M->ExecuteCommand(miSaveXyz);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
}

// A picture or table saved over a file with a second name (a hard link)
// replaces the file under the name chosen; the other name keeps the old
// content, and a warning naming the file says so. A file with one name is
// replaced without a word.
TEST(MapCommands, ASaveOverAFileWithASecondNameSaysThatNameKeepsTheOldContent) {
  TFolder Dir;
  auto M = NewMap();
  LoadMap(M.get());
  const struct {
    Integer Command;
    const char* Chosen;
    const char* Saved;
    const char* Said;
  } Cases[] = {
      {miSavePicture, "map", "map.bmp", "Picture saved to map.bmp"},
      {miSaveXyz, "stations", "stations.dat", "XYZ table saved to stations.dat"},
  };
  const auto Warnings = [] {
    std::vector<std::string> Texts;
    for (const TShownDialog& D : ShownDialogs())
      if (D.Kind == "MessageDlg") Texts.push_back(D.Text);
    return Texts;
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Saved);
    const std::string Name = Dir.File(C.Saved), Copy = Dir.File(std::string("copy of ") + C.Saved);
    std::ofstream(Name) << "old";
    std::filesystem::create_hard_link(Name, Copy);
    ClearDialogAnswers();
    ClearShownDialogs();
    AnswerSave(Dir.File(C.Chosen));
    QueueDialogAnswer(mrYes);
    M->ExecuteCommand(C.Command);
    EXPECT_NE(Bytes(Name), "old");
    EXPECT_EQ(Bytes(Copy), "old");
    EXPECT_EQ(Warnings(), std::vector<std::string>{std::string(C.Said) + ".\n\"" + Name +
                                                   "\" was replaced by a new file: its other name (a hard "
                                                   "link) keeps the old content."});
    // Saved again: the file has one name now.
    ClearShownDialogs();
    AnswerSave(Dir.File(C.Chosen));
    QueueDialogAnswer(mrYes);
    M->ExecuteCommand(C.Command);
    EXPECT_EQ(Warnings(), std::vector<std::string>{});
    EXPECT_EQ(PendingDialogAnswers(), 0u);
  }
}

TEST(MapCommands, TheRightClickBesideThePlotPopsTheMenuUp) {
  auto M = NewMap();
  LoadMap(M.get());
  const TRect P = M->PlotRect;
  const struct {
    std::string Name;
    Integer X, Y;
    TMouseButton Button;
    TShiftState Shift;
    bool Pops;
  } Clicks[] = {
      {"left of the plot", P.Left - 5, (P.Top + P.Bottom) / 2, mbRight, {}, true},
      {"inside", (P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2, mbRight, {}, false},
      {"with Shift", P.Left - 5, (P.Top + P.Bottom) / 2, mbRight, {ssShift}, false},
      {"left button", P.Left - 5, (P.Top + P.Bottom) / 2, mbLeft, {}, false},
  };
  for (const auto& C : Clicks) {
    M->FPopupChart = nullptr;
    M->MouseHandled = false;
    M->ChartMouseMove(M.get(), C.Shift, C.X, C.Y);
    M->ChartMouseDown(M.get(), C.Button, C.Shift, C.X, C.Y);
    EXPECT_EQ(M->FPopupChart == M.get(), C.Pops) << C.Name;
    EXPECT_EQ(M->MouseHandled, C.Pops) << C.Name << ": the chart starts no zoom for it";
  }
}
