// The map popup's "Print preview" and "Save picture".
#include "views/map/PseudoSection2d.h"

#include "chart/editors/ChartEditors.h"
#include "chart/editors/preview/PlotPrevi.h"
#include "chart/editors/preview/PlotPreviewPanel.h"
#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/services/Printers.h"
#include "tests/platform/controls/ControlsTestSupport.h"
#include "tests/views/MapTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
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

namespace {

// The texts drawn on a device context, each with the font it was drawn in.
struct TTextRun {
  std::u16string Text;
  Integer Height = 0;  // the font's height in logical units
  std::string Face;
  Integer X = 0, Y = 0;
  bool operator==(const TTextRun&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TTextRun& R) {
  return Out << '"' << std::string(R.Text.begin(), R.Text.end()) << "\" " << R.Face << ' ' << R.Height << " at "
             << R.X << ", " << R.Y;
}

class TTextRunRecorder : public TGdiRecorder {
public:
  std::vector<TTextRun> Runs;
  void Record(HDC Dc, const TGdiCall& Call) override {
    (void)Dc;
    const std::string Name = Call.Name;
    if (Name == "SelectObject" && GetObjectType(Call.Object) == OBJ_FONT) {
      GetObject(Call.Object, sizeof FFont, &FFont);
    } else if (Name == "ExtTextOutW" && Call.Ints.size() >= 2) {
      Runs.push_back({Call.Text, FFont.lfHeight, LogFontFaceName(FFont), Call.Ints[0], Call.Ints[1]});
    }
  }

private:
  LOGFONTW FFont{};
};

}  // namespace

// The colour bar's title prints as the preview draws it: the quantity's
// letter (a Greek one from the symbol face) and its index at the smaller
// size, each run at the same place and size on the printed page as in the
// preview (both lay the chart out alike, so their logical units agree).
TEST_F(MapPictureCommands, ThePrintedColourBarTitleKeepsItsRunsAsPreviewed) {
  const struct {
    std::string Title;
    std::vector<std::u16string> Runs;
  } Cases[] = {{"<font name=arial>U<font name=arial size=-3>obs", {u"U", u"obs"}},
               {"<font name=symbol>r<font name=arial size=-3>a", {u"r", u"a"}},
               {"<font name=symbol>s<font name=arial size=-3>a", {u"s", u"a"}},
               {"<font name=arial>x<sub>i</sub>, m<super>2</super>", {u"x", u"i", u", m", u"2"}}};
  M->SetBounds(0, 0, 600, 400);
  LoadSmallMap(M.get());
  TPrinter* Paper = Printer();
  const Integer Resolution = Paper->Resolution();
  const std::string OldOutput = Paper->OutputFileName();
  TScopeGuard Restore([&] {
    Paper->SetResolution(Resolution);
    Paper->SetOutputFileName(OldOutput);
  });
  Paper->SetResolution(300);
  Paper->SetOutputFileName(File("page.pdf"));
  for (const auto& C : Cases) {
    M->FColorBarTitle = C.Title;
    // The title's runs, placed from its first: text, face and size alike.
    auto TitleRuns = [&](const std::vector<TTextRun>& All) {
      for (size_t I = 0; I + C.Runs.size() <= All.size(); ++I) {
        bool Match = true;
        for (size_t K = 0; K < C.Runs.size() && Match; ++K) Match = All[I + K].Text == C.Runs[K];
        if (!Match) continue;
        std::vector<TTextRun> Runs(All.begin() + static_cast<std::ptrdiff_t>(I),
                                   All.begin() + static_cast<std::ptrdiff_t>(I + C.Runs.size()));
        const Integer X0 = Runs[0].X, Y0 = Runs[0].Y;
        for (TTextRun& R : Runs) {
          R.X -= X0;
          R.Y -= Y0;
        }
        return Runs;
      }
      return std::vector<TTextRun>{};
    };
    TTextRunRecorder Previewed, Printed;
    TTextRunRecorder* Recording = &Previewed;
    std::vector<HDC> Recorded;
    M->SetOnBeforePrint(TPlotPrintEvent([&](TObject*, TCanvas* Canvas, const TRect&) {
      SetDCRecorder(Canvas->Handle(), Recording);
      Recorded.push_back(Canvas->Handle());
    }));
    TPlotPreviewPanel Preview(nullptr);
    // The page's device context outlives the recorders: they leave it
    // before the job ends.
    Preview.OnAfterDraw = TNotifyEvent([&](TObject*) {
      for (HDC Dc : Recorded) SetDCRecorder(Dc, nullptr);
      Recorded.clear();
    });
    Preview.SetBounds(0, 0, 500, 700);
    Preview.SetPanel(M.get());
    M->SetPrintProportional(false);
    M->SetPrintMargins({10, 10, 10, 10});
    std::unique_ptr<TBitmap> Shown(Preview.RenderBitmap(clWhite, {0, 0, 500, 700}, pf24bit));
    Recording = &Printed;
    Preview.PrintPanels();
    M->SetOnBeforePrint(TPlotPrintEvent());
    const std::vector<TTextRun> A = TitleRuns(Previewed.Runs), B = TitleRuns(Printed.Runs);
    ASSERT_EQ(A.size(), C.Runs.size()) << C.Title << " previewed";
    ASSERT_EQ(B.size(), C.Runs.size()) << C.Title << " printed";
    EXPECT_EQ(B, A) << C.Title;
    // The index is smaller than the letter and sits lower.
    EXPECT_LT(std::abs(A[1].Height), std::abs(A[0].Height)) << C.Title;
    EXPECT_GT(A[1].Y, A[0].Y) << C.Title;
  }
}

// The print preview opens large enough to show its whole page at a readable
// size: at least two thirds of the screen's height, within its work area,
// the paper drawn whole in the preview and at least half the screen high.
TEST_F(MapPictureCommands, ThePrintPreviewOpensLargeEnoughForItsPage) {
  LoadSmallMap(M.get());
  TRect Window{0, 0, 0, 0}, Paper{0, 0, 0, 0}, Panel{0, 0, 0, 0};
  TDialogAnswer A;
  A.Result = mrOk;
  A.Action = [&](TObject* Form) {
    auto* W = static_cast<TChartPreview*>(Form);
    Window = W->BoundsRect();
    TPlotPreviewPanel* P = W->PlotPreviewPanel1;
    std::unique_ptr<TBitmap> Shown(P->RenderBitmap(clWhite, {0, 0, P->Width(), P->Height()}, pf24bit));
    Paper = P->PaperRect();
    Panel = {0, 0, P->Width(), P->Height()};
  };
  QueueDialogAnswer(A);
  M->ExecuteCommand(5);
  const TRect Work = Screen->WorkAreaRect();
  EXPECT_GE(Window.Height() * 3, Screen->Height() * 2) << "at least two thirds of the screen's height";
  EXPECT_GE(Window.Left, Work.Left);
  EXPECT_GE(Window.Top, Work.Top);
  EXPECT_LE(Window.Right, Work.Right);
  EXPECT_LE(Window.Bottom, Work.Bottom);
  EXPECT_GE(Paper.Left, Panel.Left);
  EXPECT_GE(Paper.Top, Panel.Top);
  EXPECT_LE(Paper.Right, Panel.Right);
  EXPECT_LE(Paper.Bottom, Panel.Bottom);
  EXPECT_GE(Paper.Height() * 2, Screen->Height()) << "the page at a readable size";
}
