/*
 * Checks the texts, positions and drawing of series marks, and the legend texts built from the
 * same points. The text tests need only a series with values, and the position tests record boxes
 * by hand without drawing. The drawing tests depend on an order of steps: begin a frame on a
 * bitmap, set the plot rectangle, fix the axis ranges and their pixels, find the visible points,
 * then draw the marks. The recorded positions are read back and compared with the geometry, the
 * pixels or the measured text.
 */
#include "chart/engine/PlotEngine.h"

#include "tests/chart/engine/ChartEngineTestSupport.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/canvas/PlotHtml.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
// One plain series on a chart.
struct TMarksRig : TSeriesRig {
  // The base class is built before this member, so NewSeries already has its chart.
  TChartSeries* S = NewSeries();
};
}  // namespace

TEST(MarkTexts, ByStyle) {
  TMarksRig Rig;
  Rig.S->AppendValue(1, "one");
  Rig.S->AppendValue(3);
  // The values 1 and 3 total 4, hence 25 % and 75 %. In multi-line mode a carriage return takes
  // the place of the space before "of", and a point without a label gives an empty label text.
  const struct {
    TSeriesMarksStyle Style;
    bool MultiLine;
    Integer Index;
    std::string Text;
  } Cases[] = {
      {smsPercent, false, 0, "25 %"},
      {smsPercent, false, 1, "75 %"},
      {smsPercentTotal, true, 0, "25 %\rof 4"},
      {smsPercentTotal, false, 1, "75 % of 4"},
      {smsLabel, false, 1, ""},
      {smsLabelValue, false, 0, "one 1"},
      {smsValue, false, 1, "3"},
  };
  for (const auto& C : Cases) {
    // The cases share one series, so each sets both properties and nothing carries over from the
    // case before.
    Rig.S->Marks()->SetStyle(C.Style);
    Rig.S->Marks()->SetMultiLine(C.MultiLine);
    EXPECT_EQ(Rig.S->BuildMarkText(C.Index), C.Text) << "style " << C.Style << " index " << C.Index;
  }
}

TEST(MarkTexts, CustomItemsAndTheHandler) {
  TMarksRig Rig;
  Rig.S->AppendValue(1);
  Rig.S->AppendValue(2);
  const std::string Long(400, 'x');  // kept whole
  Rig.S->Marks()->Item(1)->Text()->Add(Long);
  Rig.S->Marks()->Item(1)->Text()->Add("end");
  // The item's own lines replace the value text; they are joined by CR LF, with none after the
  // last.
  EXPECT_EQ(Rig.S->BuildMarkText(1), Long + "\r\nend");
  // The handler gets the text by reference and can replace it.
  Rig.S->OnGetMarkText = [](TChartSeries*, Integer Index, std::string& Text) {
    if (Index == 0) Text = "first";
  };
  EXPECT_EQ(Rig.S->BuildMarkText(0), "first");
}

TEST(LegendTexts, ByStyle) {
  TMarksRig Rig;
  Rig.S->AppendValue(-1, "neg");
  Rig.S->AppendValue(3);
  const std::string Col(1, LegendColumnSeparator);
  // The percentage is taken from the sum of absolute values: -1 of 1 + 3 is -25 %. A point without
  // a label loses the separator too, so only "3" is left.
  const struct {
    TLegendTextStyle Style;
    Integer Index;
    std::string Text;
  } Cases[] = {
      {ltsRightValue, 0, "neg" + Col + "-1"},
      {ltsRightValue, 1, "3"},
      {ltsLeftPercent, 0, "-25 %" + Col + "neg"},
      {ltsPlain, 1, ""},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(Rig.S->LegendTextOfItem(C.Index, C.Style), C.Text) << "style " << C.Style;
}

TEST(MarkPositions, HitTestHonoursDrawEvery) {
  TMarksRig Rig;
  TSeriesMarks* M = Rig.S->Marks();
  // Four boxes of 20 by 10 pixels, with left edges at x 0, 100, 200 and 300.
  for (Integer I = 0; I < 4; ++I) {
    TSeriesMarkPosition P;
    P.BoxOrigin = {I * 100, 0};
    P.ArrowEnd = P.BoxOrigin;
    P.BoxWidth = 20;
    P.BoxHeight = 10;
    M->RecordPosition(I, &P);
  }
  // Only marks 0 and 3 now count, so the point (105, 5) hits nothing although it lies in the box
  // of mark 1.
  M->SetDrawEvery(3);
  EXPECT_EQ(M->IndexOfMarkAt(305, 5), 3);
  EXPECT_EQ(M->IndexOfMarkAt(105, 5), -1);
  EXPECT_EQ(M->IndexOfMarkAt(20, 10), 0);  // edges count
  EXPECT_THROW(M->SetDrawEvery(0), ERangeError);
}

TEST(MarkPositions, CustomPositionsSurviveAndOverlapsMoveUp) {
  TMarksRig Rig;
  TSeriesMarks* M = Rig.S->Marks();
  TSeriesMarkPosition Custom;
  Custom.BoxOrigin = {50, 50};
  Custom.ArrowEnd = {60, 60};
  Custom.BoxWidth = 30;
  Custom.BoxHeight = 12;
  M->Positions()->StorePosition(0, &Custom);
  TSeriesMarkPosition Computed;
  Computed.BoxOrigin = {0, 0};
  Computed.ArrowStart = {7, 7};
  Computed.ArrowStartFixed = true;
  // The caller's structure is changed in place: the stored custom box replaces the computed one,
  // so X goes from 0 to 50. The arrow start stays at 7.
  M->RecordPosition(0, &Computed);
  EXPECT_EQ(Computed.BoxOrigin.X, 50);
  EXPECT_EQ(Computed.ArrowStart.X, 7);  // its own arrow start is kept

  // A box drawn over a lower one moves up by exactly their overlap.
  M->SetShadow(nullptr);
  // Frame and shadow are off so that the boxes alone decide the overlap.
  M->Frame()->SetVisible(false);
  TSeriesMarkPosition A;
  A.BoxOrigin = A.ArrowEnd = {0, 100};
  A.BoxWidth = 40;
  A.BoxHeight = 20;
  M->RecordPosition(1, &A);
  TSeriesMarkPosition B;
  B.BoxOrigin = B.ArrowEnd = {10, 90};
  B.BoxWidth = 40;
  B.BoxHeight = 20;
  // The first box starts at y 100. The second is 20 high from y 90 and reaches 110, so it overlaps
  // by 10 and moves to 80, and its arrow end moves with it.
  M->AvoidMarkOverlap(1, 2, &B);
  EXPECT_EQ(B.BoxOrigin.Y, 80);
  EXPECT_EQ(B.ArrowEnd.Y, 80);
}

TEST(MarkDrawing, MarksAreDrawnAtTheirPoints) {
  TMarksRig Rig;
  TCanvasRig Pic(200, 200);
  Pic.Frame(false);
  TCustomAxisPanel* C = Rig.Chart.get();
  C->SetView3D(false);
  C->Canvas3D()->BindCanvas(Pic.Bmp.Canvas());
  C->Canvas3D()->ApplyBuffered(false);
  C->Canvas3D()->BeginFrame(Pic.Bmp.Canvas(), C->View3DOptions(), {0, 0, 200, 200}, false, clWhite);
  C->PlotRect = {20, 20, 180, 180};
  // The plot rectangle was assigned directly, so the sizes derived from it have to be brought up
  // to date before the axes use them.
  C->RecalcPlotRectSize();
  Rig.S->AppendXY(0, 0, "M");
  Rig.S->AppendXY(10, 10, "M");
  TChartAxis* Bottom = C->BottomAxis();
  TChartAxis* Left = C->LeftAxis();
  Bottom->SetFixedRange(0, 10);
  Left->SetFixedRange(0, 10);
  // Each axis settles its value range first, because the pixel range is worked out from it.
  for (TChartAxis* A : {Bottom, Left}) {
    A->ComputeAutoRange();
    A->RecalcPixelRange();
  }
  Rig.S->Marks()->SetVisible(true);
  Rig.S->Marks()->SetColor(clYellow);
  Rig.S->Marks()->SetTransparent(false);
  // No chart drawing has run here, so the visible points are looked up by hand before DrawMarks
  // needs them.
  Rig.S->FindVisibleRange();
  ASSERT_EQ(Rig.S->VisibleFirst, 0);
  ASSERT_EQ(Rig.S->VisibleLast, 1);
  Rig.S->DrawMarks();
  for (Integer I = 0; I < 2; ++I) {
    TSeriesMarkPosition* P = Rig.S->Marks()->Positions()->PositionAt(I);
    ASSERT_NE(P, nullptr);
    // The box sits just above its point, centred on it.
    EXPECT_EQ(P->ArrowEnd.X, Rig.S->ScreenXOfPoint(I));
    // The box's last row is its top plus its height less 1, and that row is the arrow's end.
    EXPECT_EQ(P->BoxOrigin.Y + P->BoxHeight - 1, P->ArrowEnd.Y);
    // Two pixels in from the left at half height, inside the border and left of the centred
    // letter.
    EXPECT_EQ(Pic.Px(P->BoxOrigin.X + 2, P->BoxOrigin.Y + P->BoxHeight / 2), clYellow) << "mark " << I;
  }
}

TEST(MarkDrawing, HtmlMarksGetABoxAroundTheTextAsDrawn) {
  TMarksRig Rig;
  PlotHtmlStartup();
  TCanvasRig Pic(300, 200);
  Pic.Frame(false);
  TCustomAxisPanel* C = Rig.Chart.get();
  C->SetView3D(false);
  C->Canvas3D()->BindCanvas(Pic.Bmp.Canvas());
  C->Canvas3D()->ApplyBuffered(false);
  C->Canvas3D()->BeginFrame(Pic.Bmp.Canvas(), C->View3DOptions(), {0, 0, 300, 200}, false, clWhite);
  C->PlotRect = {20, 20, 280, 180};
  C->RecalcPlotRectSize();
  const std::string Text = "<b>Mark</b> <font color=\"#FF0000\">one</font>";
  Rig.S->AppendXY(5, 5, Text);
  for (TChartAxis* A : {C->BottomAxis(), C->LeftAxis()}) {
    A->SetFixedRange(0, 10);
    A->ComputeAutoRange();
    A->RecalcPixelRange();
  }
  TSeriesMarks* M = Rig.S->Marks();
  M->SetVisible(true);
  M->SetTextFormat(ttfHtml);
  Rig.S->FindVisibleRange();
  Rig.S->DrawMarks();
  TSeriesMarkPosition* P = M->Positions()->PositionAt(0);
  ASSERT_NE(P, nullptr);
  TPlotCanvas3D* Canvas = C->Canvas3D();
  // Both widths below must be measured in the marks' own font to be comparable with the box.
  Canvas->ApplyFont(M->Font());
  const TSize Drawn = HtmlTextExtent(Canvas, Text);
  const Integer Raw = Canvas->TextWidthOf(Text);
  // If the raw string were not much wider than the drawn text, the limits below could not tell a
  // box fitted to the tags from one fitted to the text.
  ASSERT_LT(Drawn.cx * 2, Raw) << "the tags are wider than the text they mark up";
  EXPECT_GE(P->BoxWidth, Drawn.cx);
  // The box may exceed the text by less than the width of one "W" plus 4 pixels.
  EXPECT_LT(P->BoxWidth, Drawn.cx + Canvas->TextWidthOf("W") + 4) << "box of " << P->BoxWidth << " px";
  EXPECT_LT(P->BoxHeight, Drawn.cy + 4);
}
