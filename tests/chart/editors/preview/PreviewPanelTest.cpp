// The print preview panel: where the paper lies, margins dragged by the
// mouse, the list of previewed panels, and printing each panel through its
// own print path at the printer's resolution.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/preview/PlotPreviewPanel.h"
#include "platform/rtl/RtlMath.h"
#include "tests/platform/controls/ControlsTestSupport.h"

#include <array>

namespace {

class PreviewPanelTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
  }
  // A shown preview of client size 500 x 350 on a page of W x H.
  TPlotPreviewPanel* NewPreview(Integer W, Integer H, bool Fail = false) {
    Printers.reset();
    Printers = std::make_unique<TPrinterScope>(new TTestPrinter(W, H, Fail));
    TForm* F = NewForm(100, 100, 600, 450);
    auto* P = new TPlotPreviewPanel(F);
    P->SetParent(F);
    P->SetBevelOuter(bvNone);
    P->SetBounds(0, 0, 500, 350);
    F->Show();
    Application->ProcessMessages();
    return P;
  }
  // Between the press and the move, Pressed runs.
  static void Drag(TPlotPreviewPanel* P, TPoint From, TPoint To, const std::function<void()>& Pressed) {
    SendMouseInput(WM_MOUSEMOVE, ScreenOf(P, From.X, From.Y));
    SendMouseInput(WM_LBUTTONDOWN, ScreenOf(P, From.X, From.Y), MK_LBUTTON);
    Pressed();
    SendMouseInput(WM_MOUSEMOVE, ScreenOf(P, To.X, To.Y), MK_LBUTTON);
    SendMouseInput(WM_LBUTTONUP, ScreenOf(P, To.X, To.Y));
  }
  std::unique_ptr<TPrinterScope> Printers;
};

}  // namespace

TEST_F(PreviewPanelTest, ThePaperFitsThePreviewWithThePagesProportions) {
  const struct {
    const char* Name;
    Integer W, H;
    bool Fail;
    TRect Paper;
  } Cases[] = {
      // Taller than the preview: fitted to the height.
      {"A4 at 600 dpi", 4960, 7016, false, {129, 4, 371, 347}},
      // A printer that cannot say: the screen's 1920 x 1080, fitted to the width.
      {"failing printer", 4960, 7016, true, {5, 37, 495, 313}},
  };
  for (const auto& C : Cases) {
    TPlotPreviewPanel* P = NewPreview(C.W, C.H, C.Fail);
    EXPECT_EQ(P->CalcPaperRect(), C.Paper) << C.Name;
    EXPECT_EQ(P->PaperRect(), C.Paper) << C.Name << " (painted)";
    // Without a panel the margin lines stand at 15 %.
    EXPECT_EQ(P->MarginRect().Left, C.Paper.Left + MulDiv(15, C.Paper.Right - C.Paper.Left, 100)) << C.Name;
  }
}

TEST_F(PreviewPanelTest, DraggingChangesThePanelsMargins) {
  // A square page: paper (78, 4)-(421, 347), 343 pixels a side; margins of
  // 20 % put the margin rectangle at (147, 73)-(352, 278).
  const struct {
    const char* Name;
    bool Resize, Move;
    TPoint From, To;
    TRect Margins;
  } Cases[] = {
      {"left edge", true, true, {147, 200}, {120, 200}, {12, 20, 20, 20}},
      {"left edge outside the paper", true, true, {147, 200}, {70, 200}, {20, 20, 20, 20}},
      {"top-left corner", true, true, {147, 73}, {130, 60}, {15, 16, 20, 20}},
      {"move keeps the size", true, true, {250, 175}, {260, 185}, {23, 23, 17, 17}},
      {"no resizing: the edge does not move", false, true, {147, 200}, {120, 200}, {20, 20, 20, 20}},
      {"no resizing: moving still works", false, true, {250, 175}, {260, 185}, {23, 23, 17, 17}},
      {"neither resize nor move", false, false, {250, 175}, {260, 185}, {20, 20, 20, 20}},
      // Past the right edge the left one stops short of it; the margins
      // still leave the panel a rectangle.
      {"left edge past the right one", true, true, {147, 200}, {400, 200}, {79, 20, 20, 20}},
      {"bottom edge past the top one", true, true, {250, 278}, {250, 20}, {20, 20, 20, 79}},
  };
  for (const auto& C : Cases) {
    TPlotPreviewPanel* P = NewPreview(1000, 1000);
    TLineChart Chart;
    Chart.Chart->SetPrintProportional(true);
    P->SetPanel(Chart.Chart.get());
    Chart.Chart->SetPrintProportional(false);
    Chart.Chart->SetPrintMargins({20, 20, 20, 20});
    P->SetAllowResize(C.Resize);
    P->SetAllowMove(C.Move);
    TRect Reported{-1, -1, -1, -1};
    P->SetOnChangeMargins(TChangeMarginsEvent([&](TObject*, bool Disable, const TRect& M) {
      EXPECT_TRUE(Disable);
      Reported = M;
    }));
    P->InvalidateWindow();
    Application->ProcessMessages();
    ASSERT_EQ(P->PaperRect(), (TRect{78, 4, 421, 347})) << C.Name;
    // Set while a drag is under way: moving the margins must clear it.
    bool Dragging = false;
    Drag(P, C.From, C.To, [&] {
      Dragging = P->DragPart() != 0;
      if (Dragging) Chart.Chart->SetPrintProportional(true);
    });
    const TRect M = Chart.Chart->PrintMargins();
    EXPECT_EQ(M, C.Margins) << C.Name;
    EXPECT_LT(M.Left + M.Right, 100) << C.Name;
    EXPECT_LT(M.Top + M.Bottom, 100) << C.Name;
    const bool Changed = !(C.Margins == TRect{20, 20, 20, 20});
    EXPECT_EQ(Chart.Chart->PrintProportional(), Dragging && !Changed) << C.Name << ": a drag clears the flag";
    EXPECT_EQ(Dragging, C.Resize || (C.Move && C.From.X == 250)) << C.Name;
    if (Changed) {
      EXPECT_EQ(Reported, C.Margins) << C.Name;
    }
    EXPECT_EQ(P->DragPart(), 0) << C.Name;
  }
}

TEST_F(PreviewPanelTest, TheCurrentPanelIsEntryZeroAndFreedPanelsLeave) {
  TPlotPreviewPanel* P = NewPreview(1000, 1000);
  auto A = std::make_unique<TCustomAxisPanel>(nullptr);
  auto B = std::make_unique<TCustomAxisPanel>(nullptr);
  auto C = std::make_unique<TCustomAxisPanel>(nullptr);
  P->SetPanel(A.get());
  P->AddPanel(B.get());
  P->AddPanel(C.get());
  ASSERT_EQ(P->Panels()->Count(), 3);
  // A listed panel replaces the current one and is not listed twice.
  P->SetPanel(C.get());
  ASSERT_EQ(P->Panels()->Count(), 2);
  EXPECT_EQ(P->Panel(), C.get());
  EXPECT_EQ(P->Panels()->Items(1), B.get());
  P->SetPanel(P);  // the preview itself is never previewed
  EXPECT_EQ(P->Panel(), C.get());
  B.reset();
  ASSERT_EQ(P->Panels()->Count(), 1);
  C.reset();
  EXPECT_EQ(P->Panel(), nullptr);
  P->InvalidateWindow();
  Application->ProcessMessages();  // paints the empty paper
}

TEST_F(PreviewPanelTest, PrintingDrawsEachPanelSharpInsideItsMargins) {
  TTempFolder Dir;
  auto* Paper = new TTestPrinter(0, 0);
  TPrinterScope Scope(Paper);
  Paper->SetResolution(100);  // A4: 827 x 1169
  Paper->SetOutputFileName(Dir.File("page.pdf"));
  TLineChart Chart;
  Chart.Line->AppendXY(0, 5);
  Chart.Line->AppendXY(10, 5);
  Chart.Chart->SetPrintProportional(false);
  Chart.Chart->SetPrintMargins({10, 20, 30, 15});
  TPlotPreviewPanel Preview(nullptr);
  Preview.SetPanel(Chart.Chart.get());
  Chart.Chart->SetPrintProportional(false);
  Chart.Chart->SetPrintMargins({10, 20, 30, 15});
  TBitmap Page;
  Page.SetPixelFormat(pf24bit);
  Preview.OnAfterDraw = TNotifyEvent([&](TObject*) {
    Page.SetSize(Paper->PageWidth(), Paper->PageHeight());
    Page.Canvas()->CopyRect({0, 0, Page.Width(), Page.Height()}, Paper->Canvas(),
                            {0, 0, Page.Width(), Page.Height()});
  });
  Preview.PrintPanels();
  ASSERT_EQ(Page.Width(), 827);
  const TRect Area = Chart.Chart->PrintMarginsToRect();
  EXPECT_EQ(Area, (TRect{83, 234, 579, 994}));
  const TRect Ink = InkBox(&Page, clRed);
  ASSERT_LT(Ink.Left, Ink.Right) << "the line was printed";
  EXPECT_GE(Ink.Left, Area.Left);
  EXPECT_LE(Ink.Right, Area.Right);
  EXPECT_GE(Ink.Top, Area.Top);
  EXPECT_LE(Ink.Bottom, Area.Bottom);
  // The line spans the plot: most of the page rectangle's width.
  EXPECT_GT(Ink.Right - Ink.Left, (Area.Right - Area.Left) * 8 / 10);
  // Drawn at the page's resolution, not a stretched screen picture: the
  // one-pixel line stays thin.
  Integer Thick = 0;
  for (Integer Y = Area.Top; Y < Area.Bottom; ++Y)
    if (PixelOf(&Page, (Area.Left + Area.Right) / 2, Y) == clRed) ++Thick;
  EXPECT_GE(Thick, 1);
  EXPECT_LE(Thick, 3);
  EXPECT_FALSE(ReadBytes(Dir.File("page.pdf")).empty());
}

// A print whose PDF cannot take the old file's place (a folder of that name
// came there meanwhile) fails with the message that names the file, not one
// of the job's end, and leaves the printer ready for the next print.
TEST_F(PreviewPanelTest, APrintThatCannotBeSavedSaysWhyNamingTheFile) {
  TTempFolder Dir;
  auto* Paper = new TTestPrinter(0, 0);
  TPrinterScope Scope(Paper);
  Paper->SetResolution(50);
  Paper->SetOutputFileName(Dir.File("page.pdf"));
  TLineChart Chart;
  TPlotPreviewPanel Preview(nullptr);
  Preview.SetPanel(Chart.Chart.get());
  Preview.OnAfterDraw = TNotifyEvent([&](TObject*) { std::filesystem::create_directory(Dir.File("page.pdf")); });
  std::string Message;
  try {
    Preview.PrintPanels();
  } catch (const Exception& E) {
    Message = E.Message();
  }
  EXPECT_NE(Message.find(Dir.File("page.pdf")), std::string::npos) << Message;
  EXPECT_FALSE(Paper->Printing());
  EXPECT_TRUE(std::filesystem::is_directory(Dir.File("page.pdf")));
}

// The page prints what the preview shows: the chart's box (a diagonal line
// corner to corner of the plot) lies at the same part of the paper in the
// preview and on the printed page, with proportional margins and without.
TEST_F(PreviewPanelTest, ThePrintedPageIsWhatThePreviewShows) {
  TTempFolder Dir;
  TLineChart Chart;
  Chart.Line->AppendXY(0, 0);
  Chart.Line->AppendXY(10, 10);
  for (const bool Proportional : {true, false}) {
    TPlotPreviewPanel* P = NewPreview(0, 0);
    auto* Paper = static_cast<TTestPrinter*>(Printer());
    Paper->SetResolution(100);  // A4: 827 x 1169
    Paper->SetOutputFileName(Dir.File(Proportional ? "proportional.pdf" : "fixed.pdf"));
    Chart.Chart->SetPrintProportional(Proportional);
    Chart.Chart->SetPrintMargins({10, 20, 30, 15});
    P->SetPanel(Chart.Chart.get());
    std::unique_ptr<TBitmap> Shown(P->RenderBitmap(clWhite, {0, 0, P->Width(), P->Height()}, pf24bit));
    const TRect Sheet = P->PaperRect();
    TBitmap Page;
    Page.SetPixelFormat(pf24bit);
    P->OnAfterDraw = TNotifyEvent([&](TObject*) {
      Page.SetSize(Paper->PageWidth(), Paper->PageHeight());
      Page.Canvas()->CopyRect({0, 0, Page.Width(), Page.Height()}, Paper->Canvas(),
                              {0, 0, Page.Width(), Page.Height()});
    });
    P->PrintPanels();
    ASSERT_EQ(Page.Width(), 827);
    // The box's edges in parts of the paper's width and height.
    auto Parts = [](const TRect& Box, const TRect& Of) {
      const Double W = Of.Right - Of.Left, H = Of.Bottom - Of.Top;
      return std::array<Double, 4>{(Box.Left - Of.Left) / W, (Box.Top - Of.Top) / H, (Box.Right - Of.Left) / W,
                                   (Box.Bottom - Of.Top) / H};
    };
    const TRect InPreview = InkBox(Shown.get(), clRed), OnPage = InkBox(&Page, clRed);
    ASSERT_LT(InPreview.Left, InPreview.Right);
    ASSERT_LT(OnPage.Left, OnPage.Right);
    const auto A = Parts(InPreview, Sheet), B = Parts(OnPage, {0, 0, Page.Width(), Page.Height()});
    const char* Sides[] = {"left", "top", "right", "bottom"};
    for (size_t I = 0; I < 4; ++I)
      EXPECT_NEAR(A[I], B[I], 0.01) << Sides[I] << (Proportional ? ", proportional" : ", fixed margins");
  }
}
