// The map popup's "Print preview" and "Save picture".
#include "views/map/PseudoSection2d.h"

#include "chart/editors/ChartEditors.h"
#include "chart/editors/preview/PlotPrevi.h"
#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Picture.h"
#include "tests/platform/controls/ControlsTestSupport.h"
#include "tests/views/MapTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

std::string Head(const std::string& FileName, size_t N) {
  std::ifstream In(FileName, std::ios::binary);
  std::string S((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  return S.substr(0, N);
}

class MapPictureCommands : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    static bool Started = false;
    if (!Started) {
      Started = true;
      RegisterPictureClasses();
      PlotCanvasStartup();
      PlotProcsStartup();
      PlotHtmlStartup();
      PlotConstStartup();
      PlotEngineStartup();
      StartChartEditorsOnce();
    }
    Dir = std::filesystem::temp_directory_path() / ("map_picture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    M = std::make_unique<TPseudoSection2d>(nullptr);
    M->SetBounds(0, 0, 320, 240);
  }
  void TearDown() override {
    M.reset();
    std::filesystem::remove_all(Dir);
    ControlsTest::TearDown();
  }
  // Answers the next save dialog with a file name and a filter.
  static void Answer(const std::string& FileName, Integer Filter) {
    TDialogAnswer A;
    A.Result = IDOK;
    A.Text = FileName;
    A.Action = [Filter](TObject* D) { static_cast<TSaveDialog*>(D)->SetFilterIndex(Filter); };
    QueueDialogAnswer(A);
  }
  std::string File(const char* Name) const { return (Dir / Name).string(); }
  std::filesystem::path Dir;
  std::unique_ptr<TPseudoSection2d> M;
};

}  // namespace

TEST_F(MapPictureCommands, SavePictureWritesTheKindTheFilterNames) {
  // The PNG filter with a ".bmp" name writes "map.png", a PNG of the chart's size.
  Answer(File("map.bmp"), 2);
  M->ExecuteCommand(6);
  EXPECT_FALSE(std::filesystem::exists(File("map.bmp")));
  EXPECT_EQ(Head(File("map.png"), 8), "\x89PNG\r\n\x1a\n");
  TPicture Back;
  Back.LoadFromFile(File("map.png"));
  EXPECT_EQ(Back.Width(), 320);
  EXPECT_EQ(Back.Height(), 240);
  // The bitmap filter with a ".png" name writes "map2.bmp".
  Answer(File("map2.png"), 1);
  M->ExecuteCommand(6);
  EXPECT_EQ(Head(File("map2.bmp"), 2), "BM");
  EXPECT_FALSE(std::filesystem::exists(File("map2.png")));
  // Cancelled: nothing written. The menu item runs the same command.
  QueueDialogAnswer(IDCANCEL);
  M->FMapMenu->Items()->Items(6)->Click();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), std::filesystem::directory_iterator()), 2);
}

TEST_F(MapPictureCommands, PrintPreviewShowsTheChartTheMenuWasOpenedOn) {
  TPseudoSection2d Other(nullptr);
  M->FPopupChart = &Other;
  TCustomPlotPanel* Previewed = nullptr;
  TDialogAnswer A;
  A.Result = mrOk;
  A.Action = [&](TObject* Form) {
    if (auto* W = dynamic_cast<TChartPreview*>(Form)) Previewed = W->PlotPreviewPanel1->Panel();
  };
  QueueDialogAnswer(A);
  M->FMapMenu->Items()->Items(5)->Click();
  EXPECT_EQ(Previewed, &Other);
}
