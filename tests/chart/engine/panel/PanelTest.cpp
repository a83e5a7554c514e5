// The chart panel: layout, bitmap and metafile output, listeners and the
// mouse, the zoom rectangle, and printing into a PDF file.
#include "platform/graphics/Gdi.h"
#include "tests/chart/engine/ChartEngineTestSupport.h"

#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/services/Printers.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>

namespace {

// A panel that draws its frame, then the plot rectangle in red.
class TRedPlotPanel : public TCustomPlotPanelExtended {
  SURVEY_CLASS(TRedPlotPanel, TCustomPlotPanelExtended)
public:
  explicit TRedPlotPanel(TComponent* AOwner) : TCustomPlotPanelExtended(AOwner) {
    // Without a bevel the plot rectangle comes from the margins alone; tests that need a bevel
    // switch it on themselves.
    SetBevelOuter(bvNone);
    SetColor(clWhite);
  }
  void PaintContent(const TRect& Rect) override {
    PaintBorderAndShadow(Rect);
    TPlotCanvas3D* C = Canvas3D();
    // The clear pen keeps an outline of another colour off the red, so the whole plot rectangle
    // can be recognised by its colour.
    C->Pen()->SetStyle(psClear);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clRed);
    C->FillRectArea(PlotRect);
    C->Font()->SetColor(clBlue);
    // The text sits in the top-left corner of the plot, clear of the single pixels that the tests
    // sample further in.
    C->TextAt(PlotRect.Left + 5, PlotRect.Top + 5, "Survey");
  }
  using TCustomPlotPanel::DblClick;
};

TColor PixelOf(TBitmap* Bmp, Integer X, Integer Y) {
  return static_cast<TColor>(Bmp->Image()->GetColor(X, Y));
}

// A listener that records mouse events and may consume them.
class TRecorder : public TPlotEventListener {
public:
  // Mouse events are kept by their kind code: 0 is a press, 1 a release and 2 a move. Setting
  // MouseHandled on the sender is how a listener stops the event from reaching those after it.
  // View events take the other branch and are only counted, so Consume has no effect on them.
  void ReceiveEvent(TPlotEvent* Event) override {
    if (auto* M = dynamic_cast<TPlotMouseEvent*>(Event)) {
      Kinds.push_back(M->Event);
      if (Consume) M->Sender->MouseHandled = true;
    } else if (dynamic_cast<TPlotView3DEvent*>(Event)) {
      ++ViewChanges;
    }
  }
  std::vector<Integer> Kinds;
  Integer ViewChanges = 0;
  bool Consume = false;
};

// The engine is started before the panel is created. The panel has no owner component, so the
// unique_ptr alone frees it.
struct TPanelRig {
  TPanelRig() {
    StartChartEngineForTests();
    PlotHtmlStartup();
    Panel = std::make_unique<TRedPlotPanel>(nullptr);
  }
  std::unique_ptr<TRedPlotPanel> Panel;
};

}  // namespace

TEST(PlotPanel, MarginsInPercentAndPixelsGiveThePlotRectangle) {
  TPanelRig Rig;
  TCustomPlotPanel* P = Rig.Panel.get();
  // Percent margins are taken from the side they lie along: 3 % of 400 is 12 and 4 % of 250 is 10,
  // which leaves 388 and 240 for the far edges. In the third case the right edge falls on 400 -
  // 200 = 200, equal to the left one, and moves out by the panel width to 600. In the fourth it
  // falls on 150, left of 250, and becomes 251.
  const struct {
    TPlotUnits Units;
    Integer L, T, R, B;
    TRect Expected;
  } Cases[] = {
      {muPercent, 3, 4, 3, 4, {12, 10, 388, 240}},
      {muPixels, 3, 4, 3, 4, {3, 4, 397, 246}},
      // Right edge on the left edge: as wide as the panel.
      {muPixels, 200, 4, 200, 4, {200, 4, 600, 246}},
      // Right edge left of the left edge: one pixel wide.
      {muPixels, 250, 4, 250, 4, {250, 4, 251, 246}},
  };
  for (const auto& C : Cases) {
    P->SetMarginUnits(C.Units);
    P->SetMarginLeft(C.L);
    P->SetMarginTop(C.T);
    P->SetMarginRight(C.R);
    P->SetMarginBottom(C.B);
    // The pixels are not looked at here; PlotRect and PlotWidth are read after a drawing at 400 x
    // 250.
    std::unique_ptr<TBitmap> Bmp(P->RenderBitmap(clWhite, {0, 0, 400, 250}, pf24bit));
    EXPECT_EQ(P->PlotRect, C.Expected) << "margins " << C.L << "," << C.T << " units " << C.Units;
    EXPECT_EQ(P->PlotWidth, C.Expected.Right - C.Expected.Left);
  }
  // A visible border of width 3 and a raised bevel of width 2 move the plot rectangle in.
  P->SetMarginUnits(muPixels);
  P->SetMarginLeft(0);
  P->SetMarginTop(0);
  P->SetMarginRight(0);
  P->SetMarginBottom(0);
  P->Border()->SetVisible(true);
  P->Border()->SetWidth(3);
  P->SetBevelOuter(bvRaised);
  P->SetBevelWidth(2);
  std::unique_ptr<TBitmap> Bmp(P->RenderBitmap(clWhite, {0, 0, 400, 250}, pf24bit));
  // With zero margins only the frame counts: border 3 plus bevel 2 is 5 on each side, so 400 x 250
  // leaves 5 to 395 and 5 to 245.
  EXPECT_EQ(P->PlotRect, (TRect{5, 5, 395, 245}));
  EXPECT_THROW(P->SetMarginValue(4, 1), ERangeError);
}

TEST(PlotPanel, BitmapAndMetafileShowTheSamePicture) {
  TPanelRig Rig;
  TRedPlotPanel* P = Rig.Panel.get();
  P->SetBevelOuter(bvLowered);
  P->SetBevelWidth(2);
  P->Border()->SetVisible(true);
  P->Border()->SetColor(clGreen);
  P->Border()->SetWidth(2);
  P->SetMarginUnits(muPixels);
  const TRect Bounds{0, 0, 400, 250};
  std::unique_ptr<TBitmap> Bmp(P->RenderBitmap(clWhite, Bounds, pf24bit));
  std::unique_ptr<TMetafile> Meta(P->RenderMetafile(true, Bounds));
  ASSERT_EQ(Meta->Width(), 400);
  ASSERT_EQ(Meta->Height(), 250);
  // The metafile is played back into a bitmap of the same size and pixel format, so that pixels
  // can be compared one to one.
  TBitmap Replay;
  Replay.SetPixelFormat(pf24bit);
  Replay.SetSize(400, 250);
  Replay.Canvas()->Draw(0, 0, Meta.get());

  EXPECT_EQ(PixelOf(Bmp.get(), 200, 125), clRed);
  EXPECT_EQ(PixelOf(Bmp.get(), 0, 0), clGreen) << "the border";
  Integer Different = 0;
  for (Integer Y = 0; Y < 250; ++Y)
    for (Integer X = 0; X < 400; ++X)
      if (!ColorNear(PixelOf(&Replay, X, Y), PixelOf(Bmp.get(), X, Y), 16)) ++Different;
  // Text edges may be smoothed differently; everything else matches.
  EXPECT_LT(Different, 400 * 250 / 200) << Different << " pixels differ";

  // A rectangle without width or height still gives a metafile, of one by one pixel.
  std::unique_ptr<TMetafile> Empty(P->RenderMetafile(true, {10, 10, 10, 10}));
  EXPECT_EQ(Empty->Width(), 1);
  EXPECT_EQ(Empty->Height(), 1);
}

TEST(PlotPanel, RenderBitmapFillsOnlyANonWhiteBackColor) {
  TPanelRig Rig;
  // A panel without colour leaves what the bitmap held before it drew.
  Rig.Panel->SetColor(clNone);
  // Pixel units make the 100 below a distance, not a percentage. Column 50 then lies outside the
  // plot rectangle and shows the background, while column 200 lies in the red.
  Rig.Panel->SetMarginUnits(muPixels);
  Rig.Panel->SetMarginLeft(100);
  std::unique_ptr<TBitmap> Yellow(Rig.Panel->RenderBitmap(clYellow, {0, 0, 400, 250}, pf24bit));
  EXPECT_EQ(PixelOf(Yellow.get(), 50, 125), clYellow);
  std::unique_ptr<TBitmap> White(Rig.Panel->RenderBitmap(clWhite, {0, 0, 400, 250}, pf24bit));
  EXPECT_EQ(PixelOf(White.get(), 50, 125), clWhite);
  EXPECT_EQ(PixelOf(White.get(), 200, 125), clRed);
}

TEST(PlotPanel, ListenersGetMouseEventsUntilOneHandlesIt) {
  TPanelRig Rig;
  TCustomPlotPanel* P = Rig.Panel.get();
  // Declared after the rig, the listeners are destroyed before it, while the panel whose list they
  // leave still exists.
  TRecorder First, Second;
  auto Third = std::make_unique<TRecorder>();
  // AddListener returns the listener's place in the list. Adding one that is already there returns
  // its old place and does not enter it again, so no listener gets an event twice.
  EXPECT_EQ(P->Listeners()->AddListener(&First), 0);
  EXPECT_EQ(P->Listeners()->AddListener(&Second), 1);
  EXPECT_EQ(P->Listeners()->AddListener(&First), 0) << "added once";
  P->Listeners()->AddListener(Third.get());
  // Perform hands the messages straight to the panel, so no window has to be shown. Press, move
  // and release arrive as 0, 2, 1.
  P->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
  P->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 40));
  P->Perform(WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
  EXPECT_EQ(First.Kinds, (std::vector<Integer>{0, 2, 1}));
  EXPECT_EQ(Third->Kinds, (std::vector<Integer>{0, 2, 1}));

  // A freed listener leaves the list by itself.
  Third.reset();
  EXPECT_EQ(P->Listeners()->Count(), 2);

  // The three events from above are dropped, so an empty list now means that the next move never
  // arrived.
  Second.Kinds.clear();
  First.Consume = true;
  // First stands ahead of Second in the list, so consuming the event there is enough to keep it
  // from Second.
  P->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(Second.Kinds.empty()) << "a handled move stops at the listener that took it";
  EXPECT_TRUE(P->MouseHandled);

  P->SetView3D(false);
  EXPECT_EQ(Second.ViewChanges, 1) << "view events are not stopped by a handled mouse";
  // RemoveListener returns the place the listener had, and -1 when it is not in the list.
  EXPECT_EQ(P->RemoveListener(&Second), 1);
  EXPECT_EQ(P->RemoveListener(&Second), -1);
}

// The first listener frees the second while the event is still on its way. The broadcast has to
// cope with the list shrinking under it: it must neither call the freed object nor miss the one
// behind it.
TEST(PlotPanel, ListenerFreedDuringABroadcastIsSkippedSafely) {
  TPanelRig Rig;
  struct TSelfFreeing : TPlotEventListener {
    std::unique_ptr<TRecorder>* Victim = nullptr;
    void ReceiveEvent(TPlotEvent*) override { Victim->reset(); }
  };
  auto Victim = std::make_unique<TRecorder>();
  TSelfFreeing Killer;
  Killer.Victim = &Victim;
  TRecorder Last;
  // The order matters: the victim must come after its killer, so that it is freed before its turn,
  // and Last must come after both to show that the broadcast goes on.
  Rig.Panel->Listeners()->AddListener(&Killer);
  Rig.Panel->Listeners()->AddListener(Victim.get());
  Rig.Panel->Listeners()->AddListener(&Last);
  Rig.Panel->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  // Exactly one event means that Last was neither skipped when the list closed up nor called
  // twice.
  EXPECT_EQ(Last.Kinds.size(), 1u);
  EXPECT_EQ(Rig.Panel->Listeners()->Count(), 2);
}

TEST(PlotPanel, HandledDoubleClickStopsSilently) {
  TPanelRig Rig;
  TRedPlotPanel* P = Rig.Panel.get();
  // The handler claims the click through MouseHandled, and DblClick answers with EAbort, the
  // exception that applications do not report to the user. The second call shows that the claim
  // does not carry over to a click whose handler leaves the flag alone.
  P->SetOnDblClick([P](TObject*) { P->MouseHandled = true; });
  EXPECT_THROW(P->DblClick(), EAbort);
  P->SetOnDblClick([](TObject*) {});
  EXPECT_NO_THROW(P->DblClick());
}

TEST(PlotPanel, ZoomRectangleAndPanningFollowTheMouse) {
  TPanelRig Rig;
  TRedPlotPanel* P = Rig.Panel.get();
  P->SetColor(clWhite);
  // This bitmap plays the part of the window: it receives the finished picture first and then the
  // band, and Before stays untouched for comparison.
  TBitmap Screen;
  Screen.SetPixelFormat(pf24bit);
  Screen.SetSize(400, 250);
  P->SetDeviceCanvas(Screen.Canvas());
  std::unique_ptr<TBitmap> Before(P->RenderBitmap(clWhite, {0, 0, 400, 250}, pf24bit));
  Screen.Canvas()->Draw(0, 0, Before.get());
  P->Canvas3D()->BindCanvas(Screen.Canvas());

  // What the chart does with the zoom settings: a rubber band that erases itself.
  struct TZoomer : TPlotEventListener {
    void ReceiveEvent(TPlotEvent* Event) override {
      auto* M = dynamic_cast<TPlotMouseEvent*>(Event);
      auto* Panel = dynamic_cast<TCustomPlotPanelExtended*>(M->Sender);
      TPlotZoom* Z = Panel->Zoom();
      if (M->Event == 0 && M->Button == mbLeft) {
        Z->Activate(M->X, M->Y);
        Panel->DrawZoomRectangle();
      } else if (M->Event == 2 && Z->Active) {
        Panel->DrawZoomRectangle();
        Z->X1 = M->X;
        Z->Y1 = M->Y;
        Panel->DrawZoomRectangle();
      } else if (M->Event == 1 && Z->Active) {
        Panel->DrawZoomRectangle();
        Z->Active = false;
        Z->Normalize();
      } else if (M->Event == 0 && M->Button == mbRight) {
        Panel->Panning()->Activate(M->X, M->Y);
      }
    }
  } Zoomer;
  P->Listeners()->AddListener(&Zoomer);
  // The drag runs up and to the left, from (300, 200) to (100, 50), so the end corner lies before
  // the start corner until Normalize swaps them.
  P->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
  P->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 50));
  EXPECT_NE(static_cast<TColor>(Screen.Image()->GetColor(200, 50)), PixelOf(Before.get(), 200, 50))
      << "the band's top edge shows";
  // Column 100 is the band's left edge and row 120 lies between its top and bottom; the next check
  // takes the same row inside the band.
  EXPECT_NE(static_cast<TColor>(Screen.Image()->GetColor(100, 120)), PixelOf(Before.get(), 100, 120));
  EXPECT_EQ(static_cast<TColor>(Screen.Image()->GetColor(200, 120)), PixelOf(Before.get(), 200, 120))
      << "a clear zoom brush leaves the inside alone";
  // The release comes at the last move's position, so the erasing stroke covers exactly the band
  // that is showing.
  P->Perform(WM_LBUTTONUP, 0, MAKELPARAM(100, 50));
  Integer Left = 0;
  for (Integer Y = 0; Y < 250; ++Y)
    for (Integer X = 0; X < 400; ++X)
      if (Screen.Image()->GetColor(X, Y) != Before->Image()->GetColor(X, Y)) ++Left;
  EXPECT_EQ(Left, 0) << "the band erases itself";
  const TPlotZoom* Z = P->Zoom();
  EXPECT_EQ((TRect{Z->X0, Z->Y0, Z->X1, Z->Y1}), (TRect{100, 50, 300, 200}));

  // The right button makes the listener above start panning, which gives the leave message below a
  // drag to end.
  P->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 60));
  EXPECT_TRUE(P->Panning()->Active);
  EXPECT_EQ(P->Panning()->X0, 40);
  P->Perform(CM_MOUSELEAVE);
  EXPECT_FALSE(P->Panning()->Active) << "leaving the window ends a drag";
}

TEST(PlotPanel, PrintsIntoAOnePagePdf) {
  TPanelRig Rig;
  const std::string File = TestTempPath("plot_panel_print.pdf");
  std::filesystem::remove(File);
  auto* Pr = SetPrinter(new TPrinter);
  // File, resolution and printer are chosen before the page rectangle is computed and the document
  // begins, since the expected numbers hold for this page only.
  Pr->SetOutputFileName(File);
  Pr->SetResolution(72);
  Pr->SetPrinterIndex(Pr->Printers()->Count() - 1);
  // A4 at 72 dpi: 595 x 842. A wide panel fills 70 % of the width, centred.
  const TRect PageRect = Rig.Panel->PrintMarginsToRect();
  EXPECT_EQ(Rig.Panel->PrintMargins(), (TRect{15, 34, 15, 34}));
  // The margins are percentages of the page: 15 % of 595 is 89, leaving 506 on the right, and 34 %
  // of 842 is 286, leaving 556 at the bottom.
  EXPECT_EQ(PageRect, (TRect{89, 286, 506, 556}));
  Pr->BeginDoc();
  Rig.Panel->PrintRect(PageRect);
  EXPECT_FALSE(Rig.Panel->Printing);
  // (297, 421) is the middle of the page. Row 200 in the next check lies above the rectangle's top
  // at 286.
  EXPECT_EQ(static_cast<TColor>(GetPixel(Pr->Handle(), 297, 421)), clRed) << "the plot area lands mid-page";
  EXPECT_EQ(static_cast<TColor>(GetPixel(Pr->Handle(), 297, 200)), clWhite) << "nothing outside the page rectangle";
  Pr->EndDoc();
  // The file is read only after EndDoc has finished it, and in binary mode, because a PDF is not
  // plain text.
  std::ifstream In(File, std::ios::binary);
  const std::string Pdf((std::istreambuf_iterator<char>(In)), {});
  ASSERT_GT(Pdf.size(), 5u);
  EXPECT_EQ(Pdf.substr(0, 5), "%PDF-");
  // The character after "Page" must not be an s, so the "/Pages" node of the page tree is not
  // counted as a page.
  const std::regex Page("/Type\\s*/Page[^s]");
  EXPECT_EQ(std::distance(std::sregex_iterator(Pdf.begin(), Pdf.end(), Page), std::sregex_iterator()), 1);
  SetPrinter(nullptr);
  std::filesystem::remove(File);
}

namespace {

// A form filled by a red-plot panel, shown and painted once.
struct TShownPanelRig {
  TShownPanelRig() {
    StartChartEngineForTests();
    PlotHtmlStartup();
    Form = CreateForm<TForm>(nullptr);
    Form->SetBounds(50, 50, 500, 380);
    Panel = new TRedPlotPanel(Form);
    Panel->SetParent(Form);
    // Aligned to the client area, the panel follows the form's size, so the tests resize it
    // through the form.
    Panel->SetAlign(alClient);
    Form->Show();
    Application->ProcessMessages();
  }
  ~TShownPanelRig() {
    // The form owns the panel and frees it too, so Panel must not be deleted separately. The
    // messages still waiting are handled afterwards.
    delete Form;
    Application->ProcessMessages();
  }
  // The rightmost red column the panel shows (-1 when none).
  Integer RedRight() {
    auto Img = CaptureControlImage(Panel);
    Integer Right = -1;
    // Each row starts right of the best column so far: after a hit at 300 the next row begins at
    // 301. Right can therefore only grow, and starting from -1 makes the first row begin at column
    // 0.
    for (Integer Y = 0; Y < Img->Height; ++Y)
      for (Integer X = Right + 1; X < Img->Width; ++X)
        if (static_cast<TColor>(Img->GetColor(X, Y)) == clRed) Right = X;
    return Right;
  }
  TForm* Form;
  TRedPlotPanel* Panel;
};

}  // namespace

TEST(PlotPanel, AGrownPanelPaintsItsNewSize) {
  TShownPanelRig Rig;
  const Integer Before = Rig.RedRight();
  ASSERT_GT(Before, 0);
  ASSERT_LT(Before, 500);
  Rig.Form->SetBounds(50, 50, 700, 530);
  Application->ProcessMessages();
  ASSERT_GT(Rig.Panel->Width(), 600);
  // The plot keeps its percent margins of the new width.
  EXPECT_GT(Rig.RedRight(), Rig.Panel->Width() * 9 / 10) << "painted " << Before << " before";
}

TEST(PlotPanel, ViewSettingsAndResizingForceANewDrawing) {
  TShownPanelRig Rig;
  TPlotCanvas3D* C = Rig.Panel->Canvas3D();
  const struct {
    const char* What;
    std::function<void()> Change;
  } Cases[] = {
      {"orthogonal off", [&] { Rig.Panel->View3DOptions()->SetOrthogonal(false); }},
      {"rotation", [&] { Rig.Panel->View3DOptions()->SetRotation(300); }},
      {"zoom", [&] { Rig.Panel->View3DOptions()->SetZoom(80); }},
      {"resize", [&] { Rig.Form->SetBounds(50, 50, 520, 400); }},
  };
  for (const auto& K : Cases) {
    // The pending paint has to run first. Otherwise the redraw asked for by the case before would
    // still be open, and the check after Change would prove nothing.
    Application->ProcessMessages();
    ASSERT_FALSE(C->RedrawNeeded()) << K.What << ": the paint kept its buffer";
    K.Change();
    EXPECT_TRUE(C->RedrawNeeded()) << K.What;
  }
  // While AutoRepaint is off nothing is forced.
  Application->ProcessMessages();
  // The messages handled just above have painted the resized panel, so any redraw found now would
  // come from SetTilt.
  Rig.Panel->AutoRepaint = false;
  Rig.Panel->View3DOptions()->SetTilt(10);
  EXPECT_FALSE(C->RedrawNeeded());
  Rig.Panel->AutoRepaint = true;
}

TEST(ChartTools, AToolOutlivingItsChartForgetsIt) {
  StartChartEngineForTests();
  // Tools owned by the chart go with it; one owned elsewhere stays behind,
  // and when freed later it must not reach back into the freed chart.
  TComponent Form(nullptr);
  // Form is declared outside the block and so outlives the chart; it frees this tool at the end of
  // the test.
  auto* Kept = new TPlotCustomTool(&Form);
  {
    auto Chart = std::make_unique<TCustomAxisPanel>(nullptr);
    // This tool is only owned by the chart and never added to its tool list, which is why the
    // count below is 2 and not 3.
    new TPlotCustomTool(Chart.get());
    Chart->Tools()->AddTool(new TPlotCustomTool(Chart.get()));
    Chart->Tools()->AddTool(Kept);
    ASSERT_EQ(Chart->Tools()->Count(), 2);
    EXPECT_EQ(Kept->ParentChart(), Chart.get());
  }
  EXPECT_EQ(Kept->ParentChart(), nullptr);
}
