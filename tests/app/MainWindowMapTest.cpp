// The map views as a user meets them in the main window: a survey over a
// uniform half-space (values that differ by parts in a million) and surveys
// of many lines, switched between the contour map, the plan graphs and the
// points map.
#include "app/Unit1.h"
#include "app/FileMO.h"
#include "app/Unit2.h"
#include "views/plangraphs/Graph112.h"
#include "views/map/PseudoSection2d.h"
#include "views/lineeditor/schem.h"

#include "chart/series/PlotLegendScrollBar.h"
#include "chart/series/Series.h"
#include "platform/controls/Buttons.h"
#include "ui/uitctls.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ScreenImage.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/ScopeGuard.h"

#include "tests/app/MainWindowFixture.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

namespace {

std::string DataFile(const std::string& Name) { return std::string(SURVEY_TEST_DATA) + "/survey/" + Name; }
std::string TempFile(const std::string& Name) { return ::testing::TempDir() + "main_window_map_" + Name; }

// A survey of Lines straight lines of Stations stations each, the field
// varying gently along each line.
std::string WriteManyLines(Integer Lines, Integer Stations) {
  const std::string Name = TempFile("lines_" + std::to_string(Lines) + ".dat");
  std::ofstream Out(Name, std::ios::binary);
  Out << "Line Station East North Field\r\nAB= -20000 0 20000 0 0.0001\r\nMN= -5 0 5 0\r\n";
  for (Integer L = 1; L <= Lines; ++L)
    for (Integer S = 0; S < Stations; ++S)
      Out << L << ' ' << S + 1 << ' ' << S * 100 << ' ' << 200 + 50 * L << ' ' << (2 + (S + L) % 5) << "e-07\r\n";
  return Name;
}

// A clock for the build's progress that moves Step seconds at each reading.
std::function<Double()> SteppingClock(Double Step) {
  return [Now = 0.0, Step]() mutable { return Now += Step; };
}

class MainWindowMap : public TMainWindowFixture {
protected:
  MainWindowMap() : TMainWindowFixture("main_window_map_") {}
  void SetUp() override {
    TMainWindowFixture::SetUp();
    Form->SetBounds(0, 0, 1200, 800);
  }
  std::unique_ptr<TBitmap> Render() const {
    return std::unique_ptr<TBitmap>(Chart()->RenderBitmap(clWhite, {0, 0, Chart()->Width(), Chart()->Height()}, pf24bit));
  }
  static TColor Px(TBitmap* B, Integer X, Integer Y) { return static_cast<TColor>(B->Image()->GetColor(X, Y)) & 0xFFFFFF; }
};

}  // namespace

TEST_F(MainWindowMap, TheLegendOfManyLinesScrollsToTheLast) {
  Form->LoadSurveyData(WriteManyLines(141, 3));
  Form->SwitchMode(0);
  auto Shot = Render();
  TCustomChartLegend* L = Chart()->Legend();
  ASSERT_TRUE(L->Visible());
  ASSERT_LT(L->LastIndex, 140) << "the legend cannot list 141 lines at once";
  TLegendScrollBar* Bar = Chart()->FLegendScrollBar;
  ASSERT_NE(Bar, nullptr);
  EXPECT_TRUE(Bar->Active());
  EXPECT_EQ(Bar->MaximumPosition(), 141);
  Bar->MoveThumbBy(200, false);
  Shot = Render();
  EXPECT_EQ(L->LastIndex, 140) << "the last line is reached";
}

// Building the contour map of a large survey takes seconds: the status bar
// shows each stage with its share done as it comes, and gives back its text
// when the map stands. A small survey shows none of it.
TEST_F(MainWindowMap, BuildingALargeSurveysMapShowsItsStagesAsTheyCome) {
  const std::string File = WriteManyLines(12, 10);
  Form->Show();
  std::vector<std::pair<std::string, Integer>> Drawn;
  TStatusPanel* Panel = Form->StatusBar1->Panels()->Items(1);
  const TDrawPanelEvent Paint = Form->StatusBar1->OnDrawPanel();
  Form->StatusBar1->SetOnDrawPanel([&](TStatusBar* Bar, TStatusPanel* P, const TRect& Rect) {
    if (P == Panel) Drawn.emplace_back(P->Text(), Form->OpenProgressPermille());
    Paint(Bar, P, Rect);
  });
  Form->LoadSurveyData(File);
  Form->SwitchMode(0);
  const std::string Before = Panel->Text();
  // Stages a second apart: each is painted.
  TRestore<std::function<Double()>> Clock{TForm1::ProgressClock, SteppingClock(1)};
  for (const Int64 Rows : {Int64(100), Int64(1000)}) {
    TRestore<Int64> Threshold{TForm1::ProgressBarRows, Rows};
    Drawn.clear();
    Form->SwitchMode(1);
    std::vector<std::string> Stages;
    Integer Last = -1;
    bool Rising = true;
    for (const auto& [Text, Permille] : Drawn) {
      if (Text.rfind("Building the map: ", 0) != 0) continue;
      if (Stages.empty() || Stages.back() != Text) Stages.push_back(Text);
      Rising = Rising && Permille >= Last && Permille >= 0 && Permille <= 1000;
      Last = Permille;
    }
    if (Rows > 120) {
      EXPECT_TRUE(Stages.empty()) << Stages.front();
    } else {
      EXPECT_EQ(Stages, (std::vector<std::string>{"Building the map: stations", "Building the map: triangles",
                                                  "Building the map: levels", "Building the map: bands and isolines"}));
      EXPECT_TRUE(Rising);
    }
    EXPECT_EQ(Panel->Text(), Before);
    EXPECT_EQ(Panel->Style(), psText);
    EXPECT_EQ(Form->OpenProgressPermille(), -1);
    Form->SwitchMode(0);
  }
}

// The event loop does not run until a large map stands: each stage is
// painted to the screen as it comes (the status bar's pixels on the display,
// not only its text), under the busy cursor, while the map itself waits.
TEST_F(MainWindowMap, ALargeMapsStagesReachTheScreenUnderTheBusyCursor) {
  Form->LoadSurveyData(WriteManyLines(12, 10));
  Form->Show();
  Form->SwitchMode(0);
  Application->ProcessMessages();
  TRestore<Int64> Threshold{TForm1::ProgressBarRows, 100};
  TRestore<std::function<Double()>> Clock{TForm1::ProgressClock, SteppingClock(1)};
  TStatusPanel* Panel = Form->StatusBar1->Panels()->Items(1);
  std::vector<TCursor> Cursors;
  Integer MapPaints = 0, MapPaintsDuringStages = 0;
  Chart()->OnPaintDone = TNotifyEvent([&](TObject*) { ++MapPaints; });
  const TDrawPanelEvent Paint = Form->StatusBar1->OnDrawPanel();
  TScopeGuard Unhook([&] {
    Chart()->OnPaintDone = TNotifyEvent();
    Form->StatusBar1->SetOnDrawPanel(Paint);
  });
  Form->StatusBar1->SetOnDrawPanel([&](TStatusBar* Bar, TStatusPanel* P, const TRect& Rect) {
    if (P == Panel) {
      Cursors.push_back(Screen->Cursor());
      MapPaintsDuringStages = MapPaints;
    }
    Paint(Bar, P, Rect);
  });
  // The filled part of the progress bar as the display shows it: its
  // highlight-coloured pixels across the middle row of the status bar.
  const Integer Fill = ColorToRGB(clHighlight) & 0xFFFFFF;
  auto ShownFill = [&] {
    const auto Shown = GetWindowScreenImage(Form->StatusBar1->Handle());
    EXPECT_EQ(Shown->Width, Form->StatusBar1->Width()) << "the status bar is on the screen";
    Integer Count = 0;
    for (Integer X = 0; X < Shown->Width; ++X)
      if (static_cast<Integer>(Shown->GetColor(X, Shown->Height / 2) & 0xFFFFFF) == Fill) ++Count;
    return Count;
  };
  EXPECT_EQ(ShownFill(), 0) << "no progress before the build";
  Form->SwitchMode(1);
  // Nothing ran the loop after the last stage: the display still shows it,
  // the bar of 158 pixels 650 permille full.
  EXPECT_NEAR(ShownFill(), 158 * 650 / 1000, 2);
  ASSERT_EQ(Cursors.size(), 4u) << "one paint a stage";
  for (TCursor C : Cursors) EXPECT_EQ(C, crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(MapPaintsDuringStages, 0) << "the map is not painted half built";
  Application->ProcessMessages();
  EXPECT_EQ(ShownFill(), 0) << "the bar goes once the map stands";
  EXPECT_GT(MapPaints, 0) << "and the map is painted";
}

// Painting a stage costs the build its time: the stages are painted at most
// every StagePaintSeconds of the progress clock, the first at once. Counted
// against a clock that moves a given step at each stage.
TEST_F(MainWindowMap, ABuildPaintsItsStagesAtMostEveryTenthOfASecond) {
  Form->LoadSurveyData(WriteManyLines(12, 10));
  Form->Show();
  Form->SwitchMode(0);
  Application->ProcessMessages();
  TRestore<Int64> Threshold{TForm1::ProgressBarRows, 100};
  TStatusPanel* Panel = Form->StatusBar1->Panels()->Items(1);
  std::vector<std::string> Painted;
  const TDrawPanelEvent Paint = Form->StatusBar1->OnDrawPanel();
  TScopeGuard Unhook([&] { Form->StatusBar1->SetOnDrawPanel(Paint); });
  Form->StatusBar1->SetOnDrawPanel([&](TStatusBar* Bar, TStatusPanel* P, const TRect& Rect) {
    if (P == Panel) Painted.push_back(P->Text());
    Paint(Bar, P, Rect);
  });
  // Four stages, the clock read once at each.
  const struct {
    Double Step;
    std::vector<std::string> Stages;
  } Cases[] = {
      {0.001, {"stations"}},
      {0.05, {"stations", "bands and isolines"}},
      {0.1, {"stations", "levels"}},
      {0.2, {"stations", "triangles", "levels", "bands and isolines"}},
  };
  for (const auto& C : Cases) {
    TRestore<std::function<Double()>> Clock{TForm1::ProgressClock, SteppingClock(C.Step)};
    Painted.clear();
    Form->SwitchMode(1);
    std::vector<std::string> Expected;
    for (const std::string& S : C.Stages) Expected.push_back("Building the map: " + S);
    EXPECT_EQ(Painted, Expected) << "a stage every " << C.Step << " s";
    // At most one paint a tenth of a second of the build (the first at its start).
    const Double Seconds = 3 * C.Step;
    EXPECT_LE(static_cast<Double>(Painted.size()) - 1, Seconds / 0.1) << "a stage every " << C.Step << " s";
    Application->ProcessMessages();
    Form->SwitchMode(0);
  }
}

TEST_F(MainWindowMap, SmoothModeKeepsItsFillThroughViewAndQuantitySwitches) {
  Form->LoadSurveyData(DataFile("halfspace_51.dat"));
  Form->SwitchMode(1);
  ASSERT_TRUE(Chart()->SetSmoothMode(true)) << Chart()->SmoothError();
  auto Filled = [&](const char* When) {
    auto Shot = Render();
    const TRect R = Chart()->PlotRect;
    const TColor C = Px(Shot.get(), (R.Left + R.Right) / 2 + 7, (R.Top + R.Bottom) / 2 + 7);
    EXPECT_NE(C, clWhite) << When;
  };
  Filled("smooth mode turned on");
  Form->SwitchMode(0);
  Render();
  Form->SwitchMode(1);
  EXPECT_TRUE(Chart()->FUseOpenGL);
  Filled("back from the plan graphs");
  Form->SwitchQuantity(1);
  Filled("another quantity");
  Form->SwitchMode(2);
  Render();
  Form->SwitchMode(1);
  Filled("back from the points map");
}

TEST_F(MainWindowMap, ASurveyWithoutAMapShowsNothingOfTheLastOneAndItsMessageWhole) {
  Form->LoadSurveyData(DataFile("halfspace_51.dat"));
  Form->SwitchMode(1);
  auto Bar = [&] {
    auto Shot = Render();
    const TRect R = Chart()->PlotRect;
    return Px(Shot.get(), R.Right + 10 + 7, (R.Top + R.Bottom) / 2);
  };
  ASSERT_NE(Bar(), clWhite) << "the first survey's colour bar";
  Form->StatusBar1->Panels()->Items(0)->SetText("Picture saved to old.png");

  // One straight line of stations: no triangles.
  const std::string Line = TempFile("one_line.dat");
  {
    std::ofstream Out(Line, std::ios::binary);
    Out << "Line Station East North Field\r\nAB= -20000 0 20000 0 0.0001\r\nMN= -5 0 5 0\r\n";
    for (Integer S = 0; S < 8; ++S) Out << "1 " << S + 1 << ' ' << S * 10 << " 100 " << 2 + S % 3 << "e-07\r\n";
  }
  Form->LoadSurveyData(Line);
  TStatusPanel* Panel = Form->StatusBar1->Panels()->Items(0);
  EXPECT_EQ(Panel->Text(), "") << "the last survey's message is gone";
  Form->SwitchMode(1);
  EXPECT_EQ(Chart()->FTriangleCount, 0);
  EXPECT_EQ(Bar(), clWhite) << "no colour bar without a map";
  const std::string Said = Panel->Text();
  ASSERT_EQ(Said.rfind("No map: ", 0), 0u) << Said;
  TCanvas* C = Form->StatusBar1->Canvas();
  C->Font()->Assign(Form->StatusBar1->Font());
  EXPECT_GE(Panel->Width(), C->TextWidth(Said)) << "the whole message fits its panel";
  // The same file again: the same stations, the same triangles, and the same word.
  Form->LoadSurveyData(Line);
  Form->SwitchMode(1);
  EXPECT_EQ(Panel->Text(), Said);
}

TEST_F(MainWindowMap, AnXYZTableKeepsTheExtensionTyped) {
  Form->LoadSurveyData(DataFile("halfspace_51.dat"));
  const std::string Base = TempFile("table");
  for (const char* Ext : {".xyz", ".dat"}) DeleteFile(Base + Ext);
  for (const char* Typed : {".xyz", ""}) {
    TDialogAnswer A;
    A.Result = IDOK;
    A.Text = Base + Typed;
    A.Action = [](TObject* D) { dynamic_cast<TSaveDialog*>(D)->SetFilterIndex(3); };
    QueueDialogAnswer(A);
    Form->SpeedButton2->Click();
  }
  EXPECT_TRUE(FileExists(Base + ".xyz")) << "a typed \".xyz\" stays";
  EXPECT_TRUE(FileExists(Base + ".dat")) << "a bare name gets \".dat\"";
}

// A zoom drag may start on a station's dot, on the contour map as on the
// plan graphs' lines: moved past the drag distance, the press is a drag; a
// click on a dot still shows the station's layout while the button is held.
// The drag's undo (right to left) starts on a dot as well.
TEST_F(MainWindowMap, AZoomDragStartsOnAStationDotOrAPlanGraphsLine) {
  Form->LoadSurveyData(WriteManyLines(30, 30));
  Form->Show();
  struct TCase {
    const char* What;
    Integer Mode;
  };
  for (const TCase C : {TCase{"contour map", 1}, TCase{"plan graphs", 0}}) {
    Form->SwitchMode(C.Mode);
    if (C.Mode == 1 && !Chart()->FGridNodeSeries->Active()) Chart()->ExecuteCommand(2);
    Chart()->Repaint();
    ASSERT_FALSE(C.Mode == 1 && Chart()->GridNodesThinned()) << C.What;
    const std::vector<TChartSeries*>& Lines = Chart()->PlanGraphs().LineSeries();
    auto OnStation = [&](TChartSeries* S) {
      return C.Mode == 1 ? S == Chart()->FGridNodeSeries : std::find(Lines.begin(), Lines.end(), S) != Lines.end();
    };
    // A press on a station (a dot, a line) right of and below From: the
    // first met down the columns beside it (the lines run east-west).
    auto StationNear = [&](TPoint From) {
      const TRect Plot = Chart()->PlotRect;
      for (Integer X = From.X; X < From.X + 150 && X < Plot.Right; ++X)
        for (Integer Y = From.Y; Y < Plot.Bottom; ++Y) {
          const TChartHitInfo H = Chart()->PartAtPointEx({X, Y}, true);
          if (H.Kind == chkSeries && OnStation(H.Series)) return TPoint{X, Y};
        }
      return TPoint{-1, -1};
    };
    auto Screen = [&](TPoint P) { return Chart()->ClientToScreen(P); };
    auto Span = [&] { return Chart()->BottomAxis()->Maximum() - Chart()->BottomAxis()->Minimum(); };
    const TRect R = Chart()->PlotRect;
    const Double Whole = Span();

    // A click that moves less than the drag distance is a click.
    const TPoint Dot = StationNear({R.Left + 20, R.Top + 20});
    ASSERT_GE(Dot.X, 0) << C.What << ": a station under the mouse";
    SendMouseInput(WM_MOUSEMOVE, Screen(Dot));
    SendMouseInput(WM_LBUTTONDOWN, Screen(Dot), MK_LBUTTON);
    if (C.Mode == 1) {
      EXPECT_GT(Form->Series3->PointCount(), 0) << "the station's layout shows while the button is held";
    }
    SendMouseInput(WM_MOUSEMOVE, Screen({Dot.X + 3, Dot.Y + 2}), MK_LBUTTON);
    EXPECT_FALSE(Chart()->Zoom()->Active) << C.What;
    SendMouseInput(WM_LBUTTONUP, Screen({Dot.X + 3, Dot.Y + 2}));
    Application->ProcessMessages();
    EXPECT_EQ(Span(), Whole) << C.What << ": a click zooms nothing";
    EXPECT_EQ(Form->Series3->PointCount(), 0);

    // Dragged from the dot, it zooms in to the rectangle from the press.
    const TPoint To{Dot.X + (R.Right - R.Left) / 3, Dot.Y + (R.Bottom - R.Top) / 3};
    const Double Left = Chart()->BottomAxis()->PixelToValue(Dot.X), Right = Chart()->BottomAxis()->PixelToValue(To.X);
    SendMouseInput(WM_LBUTTONDOWN, Screen(Dot), MK_LBUTTON);
    SendMouseInput(WM_MOUSEMOVE, Screen({(Dot.X + To.X) / 2, (Dot.Y + To.Y) / 2}), MK_LBUTTON);
    EXPECT_TRUE(Chart()->Zoom()->Active) << C.What << ": the rubber band shows";
    SendMouseInput(WM_MOUSEMOVE, Screen(To), MK_LBUTTON);
    SendMouseInput(WM_LBUTTONUP, Screen(To));
    Application->ProcessMessages();
    Chart()->Repaint();
    EXPECT_NEAR(Chart()->BottomAxis()->Minimum(), Left, 1e-9 * Whole) << C.What;
    EXPECT_NEAR(Chart()->BottomAxis()->Maximum(), Right, 1e-9 * Whole) << C.What;
    EXPECT_EQ(Form->Series3->PointCount(), 0);

    // Zoomed in, a drag to the upper left from a dot undoes the zoom.
    const TPoint Back = StationNear({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    ASSERT_GE(Back.X, 0) << C.What << ": a station under the mouse, zoomed in";
    SendMouseInput(WM_MOUSEMOVE, Screen(Back));
    SendMouseInput(WM_LBUTTONDOWN, Screen(Back), MK_LBUTTON);
    SendMouseInput(WM_MOUSEMOVE, Screen({Back.X - 60, Back.Y - 60}), MK_LBUTTON);
    SendMouseInput(WM_LBUTTONUP, Screen({Back.X - 60, Back.Y - 60}));
    Application->ProcessMessages();
    Chart()->Repaint();
    EXPECT_NEAR(Span(), Whole, 1e-9 * Whole) << C.What << ": the zoom is undone";
  }
}

// The points view paints a large survey for seconds, looking at the input
// between blocks of stations. A press with moves and a release made while
// it paints (the press on a station, which marks its line and so asks for
// a paint of its own, or off the survey) is a zoom drag as at any other
// time: the paint gives way to it, and the map is painted whole after. A
// click meanwhile zooms nothing, and the map is painted whole after it too.
TEST_F(MainWindowMap, APaintOfThePointsViewGivesWayToAZoomDragMadeMeanwhile) {
  constexpr Integer Lines = 30, Stations = 30;
  Form->LoadSurveyData(WriteManyLines(Lines, Stations));
  Form->Show();
  Form->SwitchMode(2);
  Application->ProcessMessages();
  Chart()->Repaint();
  TRestore<Double> EveryLook{PointsPaintProgressSeconds, 0};
  const auto Span = [this] { return Chart()->BottomAxis()->Maximum() - Chart()->BottomAxis()->Minimum(); };
  const Double Whole = Span();
  const TRect R = Chart()->PlotRect;
  // The first station's dot of a line amid the others, and a place in the
  // plot off the survey (left of the lines' first stations, whose east is 0).
  const TPoint Dot{Chart()->BottomAxis()->CalcPosValue(0), Chart()->LeftAxis()->CalcPosValue(200 + 50 * (Lines / 2))};
  const TPoint Off{R.Left + 10, (R.Top + R.Bottom) / 2};
  ASSERT_LT(Off.X, Dot.X - 8);
  ASSERT_TRUE(R.Top < Dot.Y && Dot.Y < R.Bottom) << Dot.Y;
  ASSERT_EQ(Chart()->PartAtPointEx(Dot, true).Kind, chkSeries) << "a station under the press";
  ASSERT_NE(Chart()->PartAtPointEx(Off, true).Kind, chkSeries) << "no station under the press";
  const auto Screen = [this](TPoint P) { return Chart()->ClientToScreen(P); };
  // What the status bar said, and whether a paint looked at its last line
  // (the share of the lines before it said) after the input was handed on.
  std::vector<std::string> Said;
  const TStatusTextEvent Window = Chart()->FOnStatusText;
  TScopeGuard KeepWindow([&] { Chart()->FOnStatusText = Window; });
  Chart()->FOnStatusText = [&](TObject* Sender) {
    Window(Sender);
    Said.push_back(Chart()->FStatusText);
  };
  const std::string LastLine =
      "Painting the stations: " + std::to_string((Lines - 1) * 100 / Lines) + " % (Esc stops)";
  const struct {
    const char* What;
    TPoint From, To;
  } Cases[] = {{"a drag from a station", Dot, {Dot.X + (R.Right - R.Left) / 3, Dot.Y + (R.Bottom - R.Top) / 3}},
               {"a drag from off the survey", Off, {Off.X + (R.Right - R.Left) / 2, Off.Y - (R.Bottom - R.Top) / 3}},
               {"a click off the survey", Off, Off}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    Chart()->UndoZoomDone();
    Chart()->Repaint();
    ASSERT_EQ(Span(), Whole);
    ASSERT_EQ(Chart()->PlotRect, R);
    const Double Left = Chart()->BottomAxis()->PixelToValue(std::min(C.From.X, C.To.X));
    const Double Right = Chart()->BottomAxis()->PixelToValue(std::max(C.From.X, C.To.X));
    Chart()->ShowStatus("before");
    // As the window system hands them over while the paint runs: the
    // press, six moves, the release.
    PostWindowSystemMouse(WM_MOUSEMOVE, Screen(C.From));
    PostWindowSystemMouse(WM_LBUTTONDOWN, Screen(C.From), MK_LBUTTON);
    for (Integer I = 1; I <= 6; ++I)
      PostWindowSystemMouse(WM_MOUSEMOVE,
                            Screen({C.From.X + (C.To.X - C.From.X) * I / 6, C.From.Y + (C.To.Y - C.From.Y) * I / 6}),
                            MK_LBUTTON);
    PostWindowSystemMouse(WM_LBUTTONUP, Screen(C.To));
    Said.clear();
    Chart()->Repaint();
    EXPECT_EQ(Span(), Whole) << "the input waits for the paint to give way";
    EXPECT_EQ(std::count(Said.begin(), Said.end(), LastLine), 0) << "the paint gave way before its last line";
    EXPECT_EQ(Chart()->FStatusText, "before");
    Said.clear();
    for (Integer Turn = 0; Turn < 10; ++Turn) Application->ProcessMessages();
    EXPECT_FALSE(Chart()->Zoom()->Active);
    if (C.From.X == C.To.X) {
      EXPECT_EQ(Span(), Whole) << "a click zooms nothing";
    } else {
      EXPECT_NEAR(Chart()->BottomAxis()->Minimum(), Left, 1e-9 * Whole);
      EXPECT_NEAR(Chart()->BottomAxis()->Maximum(), Right, 1e-9 * Whole);
    }
    EXPECT_EQ(std::count(Said.begin(), Said.end(), LastLine), 1) << "painted whole after the input";
  }
}
