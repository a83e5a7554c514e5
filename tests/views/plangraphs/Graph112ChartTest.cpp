// The plan graphs and the points map on the main chart, driven as the main
// window drives them: the kind hand-over, the line series, the bands drawn
// off-screen into the picture, the colour bar, the labels, wheel and click.
#include "views/map/PseudoSection2d.h"

#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/series/ErrorBar.h"
#include "survey/Supermath2d.h"
#include "platform/classes/Workers.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/platform/controls/ControlsTestSupport.h"
#include "tests/views/MapTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <memory>
#include <string>

namespace {

// An east-west line at Y from x = 0 to 100, eleven stations of one value,
// the station at x = 50 optionally without a value.
aroffloat3dM1 EastWest(Double Y, Double Value, bool GapAt50 = false) {
  aroffloat3dM1 L;
  for (Integer I = 0; I <= 10; ++I) {
    TPlanGraphPoint P;
    P.X = 10.0 * I;
    P.Y = Y;
    P.Value = GapAt50 && I == 5 ? NoDataValue : Value;
    P.SecondValue = NoDataValue;
    P.RecordIndex = I;
    L.push_back(P);
  }
  return L;
}

struct PlanChart : ::testing::Test {
  std::unique_ptr<TPseudoSection2d> M;
  setting* R = nullptr;

  void SetUp() override {
    StartChartLibrary();
    M = std::make_unique<TPseudoSection2d>(nullptr);
    M->SetBounds(0, 0, 600, 400);
    R = M->FPlanGraphs.get();
    // Line "A" carries a gap, "B" is whole, "C" will be hidden.
    R->SetLines({EastWest(-60, 10, true), EastWest(0, 10), EastWest(60, 10)}, {"A", "B", "C"});
    R->SetMinX(0);
    R->SetMaxX(100);
    R->SetMinY(-60);
    R->SetMaxY(60);
  }

  // As the main window shows a kind: kind, hand-over, series, range, picture, labels.
  void Show(Integer Kind) {
    M->FChartKind = Kind;
    M->ApplyChartKind();
    R->ComputeValueRange(0);
    R->SetRange(-10, 0, 10);  // value 10 takes the top colour
    R->SetBandScale(2);       // 20 pixels for 10
    R->BuildLineSeries(true, true);
    R->ResizeImage();
    R->PlaceLineLabels();
  }

  std::unique_ptr<TBitmap> Paint() { return std::unique_ptr<TBitmap>(M->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit)); }

  // The ramp entry nearest to a colour (the bands shade from the origin's
  // colour on the line to the value's at their outer edge).
  Integer RampIndex(TColor C) {
    Integer Best = -1, BestD = 1 << 30;
    for (size_t I = 0; I < R->RampColors().size(); ++I) {
      const TColor E = R->RampColors()[I];
      Integer D = 0;
      for (int Shift : {0, 8, 16}) D += std::abs(((E >> Shift) & 255) - ((C >> Shift) & 255));
      if (D < BestD) {
        BestD = D;
        Best = static_cast<Integer>(I);
      }
    }
    return BestD <= 12 ? Best : -1;
  }

  TColor At(TBitmap* B, Double X, Double Y, Integer Up) {
    return B->Canvas()->Pixels(M->BottomAxis()->CalcXPosValue(X), M->LeftAxis()->CalcYPosValue(Y) - Up);
  }
};

}  // namespace

TEST_F(PlanChart, KindsTwoAndThreeHandTheMapImageToTheRenderer) {
  M->FChartKind = 2;
  M->ApplyChartKind();
  EXPECT_EQ(R->FImageTool, M->FMapImage);
  EXPECT_EQ(R->FExtentSeries, M->FExtentSeries);
  EXPECT_EQ(R->Mode(), 0);
  EXPECT_TRUE(M->FMapImage->Active());
  EXPECT_TRUE(M->Legend()->Visible());
  EXPECT_TRUE(M->LimitZoom);
  EXPECT_FALSE(M->AxisBehind());
  ASSERT_NE(R->LabelSeries(), nullptr);
  EXPECT_EQ(R->KeyColors().size(), 6u) << "defaults on the first switch";

  R->BuildLineSeries(true, true);
  ASSERT_EQ(R->LineSeries().size(), 3u);
  auto* E = dynamic_cast<TErrorSeries*>(R->LineSeries()[1]);
  ASSERT_NE(E, nullptr);
  EXPECT_EQ(E->Title(), "B");
  EXPECT_EQ(E->PointCount(), 11);
  EXPECT_EQ(E->ErrorValues()->ValueAt(3), 10);
  ASSERT_NE(E->ValueListByName("ser123"), E->YValues());
  EXPECT_EQ(E->ValueListByName("ser123")->ValueAt(3), NoDataValue);
  EXPECT_TRUE(E->EditingLocked) << "no series menu for the lines";
  // The extent reaches 30 % beyond the data each way.
  ASSERT_EQ(M->FExtentSeries->PointCount(), 2);
  EXPECT_DOUBLE_EQ(M->FExtentSeries->XValueAt(0), -30);
  EXPECT_DOUBLE_EQ(M->FExtentSeries->YValueAt(1), 96);

  // The points map: point series coloured by value, the image tool idle.
  M->FChartKind = 3;
  M->ApplyChartKind();
  EXPECT_TRUE(R->LineSeries().empty()) << "a kind change frees the line series";
  EXPECT_EQ(R->Mode(), 1);
  EXPECT_FALSE(M->FMapImage->Active());
  EXPECT_FALSE(M->LimitZoom);
  R->ComputeValueRange(0);
  R->BuildLineSeries(true, true);
  auto* P = dynamic_cast<TPointSeries*>(R->LineSeries()[0]);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->Pointer()->HorizSize(), 3);
  EXPECT_EQ(P->ColorOfPoint(5), clNone) << "a station without a value has no colour";
  EXPECT_NE(P->ColorOfPoint(4), clNone);

  // Back to the contour map: lines and labels go, the multi-curve series too.
  M->FCurves1->SetCurveCount(2);
  M->FCurves1->BuildCurveSeries();
  const Integer Before = M->SeriesTotal();
  M->FChartKind = 1;
  M->ApplyChartKind();
  EXPECT_TRUE(R->LineSeries().empty());
  EXPECT_EQ(R->LabelSeries(), nullptr);
  EXPECT_TRUE(M->FCurves1->CurveSeries().empty());
  EXPECT_EQ(M->SeriesTotal(), Before - 3 - 1 - 2);
}

TEST_F(PlanChart, ASeriesFreedElsewhereLeavesNoDanglingPointer) {
  Show(2);
  delete R->LineSeries()[2];
  EXPECT_EQ(R->LineSeries()[2], nullptr);
  R->PlaceLineLabels();  // nothing with a line series missing
  R->BuildLineSeries(true, false);
  EXPECT_EQ(R->LineSeries().size(), 3u);
  delete R->LabelSeries();
  EXPECT_EQ(R->LabelSeries(), nullptr);
  Paint();
}

TEST_F(PlanChart, RebuildsWhenTheLineCountChanged) {
  Show(2);
  R->SetLines({EastWest(0, 5)}, {"only"});
  R->BuildLineSeries(true, false);
  ASSERT_EQ(R->LineSeries().size(), 1u);
  EXPECT_EQ(R->LineSeries()[0]->Title(), "only");
  // A refill keeps the series and takes the new values.
  TChartSeries* Kept = R->LineSeries()[0];
  R->SetLines({EastWest(0, 7)}, {"only"});
  R->BuildLineSeries(true, false);
  EXPECT_EQ(R->LineSeries()[0], Kept);
  EXPECT_EQ(dynamic_cast<TErrorSeries*>(Kept)->ErrorValues()->ValueAt(0), 7);
}

TEST_F(PlanChart, BandsLieNorthOfEastWestLinesInTheirRampColour) {
  Show(2);
  R->LineSeries()[2]->SetActive(false);  // "C" unchecked in the legend
  // The white of the band image lets the chart show through.
  M->SetColor(clYellow);
  auto B = Paint();
  ASSERT_TRUE(R->RenderError().empty()) << R->RenderError();
  EXPECT_GT(R->ImageWidth(), 0);
  // Value 10 is the range maximum: the band shades from the origin's white
  // on the line to the top colour 20 pixels north of it.
  EXPECT_NEAR(RampIndex(At(B.get(), 30, 0, 10)), 192, 8) << "north of line B, half way out";
  EXPECT_GE(RampIndex(At(B.get(), 30, 0, 17)), 230);
  EXPECT_EQ(At(B.get(), 30, 0, -10), clYellow) << "nothing south of it";
  EXPECT_EQ(At(B.get(), 30, 0, 30), clYellow) << "nothing beyond its width";
  EXPECT_NEAR(RampIndex(At(B.get(), 20, -60, 10)), 192, 8) << "line A away from its gap";
  EXPECT_EQ(At(B.get(), 50, -60, 10), clYellow) << "no band at a station without a value";
  EXPECT_EQ(At(B.get(), 30, 60, 10), clYellow) << "no band on an unchecked line";
  EXPECT_EQ(R->LabelSeries()->PointLabel(1), "B");
  EXPECT_EQ(R->LabelSeries()->PointLabel(2), "") << "a hidden line has no name shown";

  // A click marks a line red and brings it to the top; a second click clears it.
  TChartSeries* S = R->LineSeries()[1];
  R->HighlightClickedLine(M.get(), S, 0, mbLeft, {}, 0, 0);
  EXPECT_EQ(S->SeriesColor(), clRed);
  EXPECT_EQ(M->SeriesAt(M->SeriesTotal() - 1), S);
  R->HighlightClickedLine(M.get(), R->LineSeries()[0], 0, mbLeft, {}, 0, 0);
  EXPECT_EQ(S->SeriesColor(), clBlack) << "one line is marked at a time";
  EXPECT_EQ(R->LineSeries()[0]->SeriesColor(), clRed);
  R->HighlightClickedLine(M.get(), R->LineSeries()[0], 0, mbLeft, {}, 0, 0);
  EXPECT_EQ(R->LineSeries()[0]->SeriesColor(), clBlack);

  // The wheel widens the bands by 1.2 a step.
  bool Handled = false;
  const Double Scale = R->BandScale();
  R->WheelUp(M.get(), {}, {0, 0}, Handled);
  EXPECT_TRUE(Handled);
  EXPECT_DOUBLE_EQ(R->BandScale(), Scale * 1.2);
}

// A new survey with as many lines as the old one refills the series the
// chart keeps (as the main window does while the kind stays): the picture
// must cover the new lines, not the old ones.
TEST_F(PlanChart, RefilledLinesFarFromTheOldOnesGetTheirBands) {
  Show(2);
  Paint();
  std::vector<aroffloat3dM1> Lines;
  for (Double Y : {4940.0, 5000.0, 5060.0}) {
    aroffloat3dM1 Line = EastWest(Y, 10);
    for (TPlanGraphPoint& P : Line) P.X += 3000;
    Lines.push_back(Line);
  }
  R->SetLines(Lines, {"A", "B", "C"});
  R->SetMinX(3000);
  R->SetMaxX(3100);
  R->SetMinY(4940);
  R->SetMaxY(5060);
  R->BuildLineSeries(true, false);
  R->ResizeImage();
  R->PlaceLineLabels();
  auto B = Paint();
  ASSERT_TRUE(R->RenderError().empty()) << R->RenderError();
  EXPECT_NEAR(RampIndex(At(B.get(), 3030, 5000, 10)), 192, 8) << "north of the middle line, half way out";
  EXPECT_EQ(At(B.get(), 3030, 5000, -10), clWhite) << "nothing south of it";
}

// The bands are drawn in strips on the workers: the picture may not depend
// on how many there are (values crossing the origin, gaps, second values,
// translucent bands, a marked line on top).
TEST_F(PlanChart, TheBandsAreTheSameOnOneWorkerAndOnFour) {
  std::mt19937 Random(3);
  std::uniform_real_distribution<Double> Value(-12, 12), Wiggle(-4, 4);
  std::vector<aroffloat3dM1> Lines;
  for (Integer L = 0; L < 5; ++L) {
    aroffloat3dM1 Line;
    for (Integer I = 0; I < 3000; ++I) {
      TPlanGraphPoint P;
      P.X = 100.0 * I / 3000;
      P.Y = -60 + 30 * L + Wiggle(Random);
      P.Value = I % 500 == 7 ? NoDataValue : Value(Random);
      P.SecondValue = L == 2 ? Value(Random) : NoDataValue;
      P.RecordIndex = I;
      Line.push_back(P);
    }
    Lines.push_back(Line);
  }
  R->SetLines(Lines, {"A", "B", "C", "D", "E"});
  Show(2);
  R->SetTransparency(30);
  R->BuildLineSeries(true, true);
  R->HighlightClickedLine(M.get(), R->LineSeries()[1], 0, mbLeft, {}, 0, 0);
  TScopeGuard HardwareWorkers([] { SetMachineWorkers(0); });
  auto Rows = [&](unsigned Workers) {
    SetMachineWorkers(Workers);
    R->LinePoints();  // the kept band image is drawn anew
    R->RenderBands();
    EXPECT_TRUE(R->RenderError().empty()) << R->RenderError();
    auto* Picture = dynamic_cast<TBitmap*>(M->FMapImage->Picture()->Graphic());
    std::vector<Byte> Bytes;
    for (Integer Y = 0; Y < Picture->Height(); ++Y) {
      const auto* Row = static_cast<const Byte*>(Picture->ScanLine(Y));
      Bytes.insert(Bytes.end(), Row, Row + 3 * Picture->Width());
    }
    return Bytes;
  };
  Paint();  // lays out the axes and sizes the picture
  const std::vector<Byte> One = Rows(1), Four = Rows(4);
  ASSERT_GT(One.size(), 10000u);
  EXPECT_TRUE(One == Four);
  EXPECT_NE(std::count(One.begin(), One.end(), Byte{255}), static_cast<std::ptrdiff_t>(One.size()))
      << "bands were drawn";
}

// The line series are filled side by side on the workers: each holds its
// line's stations, values and colours whatever their number, in both kinds.
TEST_F(PlanChart, TheLineSeriesHoldTheirStationsOnOneWorkerAndOnFour) {
  std::mt19937 Random(5);
  std::uniform_real_distribution<Double> Value(-12, 12);
  std::vector<aroffloat3dM1> Lines(7);
  for (size_t L = 0; L < Lines.size(); ++L)
    for (Integer I = 0; I < 500 + 100 * static_cast<Integer>(L); ++I) {
      TPlanGraphPoint P;
      P.X = I;
      P.Y = 10.0 * static_cast<Double>(L);
      P.Value = I % 97 == 3 ? NoDataValue : Value(Random);
      P.SecondValue = L % 2 ? Value(Random) : NoDataValue;
      P.RecordIndex = I;
      Lines[L].push_back(P);
    }
  R->SetLines(Lines, {"1", "2", "3", "4", "5", "6", "7"});
  TScopeGuard HardwareWorkers([] { SetMachineWorkers(0); });
  for (const Integer Kind : {2, 3}) {  // the plan graphs, the points map
    for (const unsigned Workers : {1u, 4u}) {
      SetMachineWorkers(Workers);
      Show(Kind);
      ASSERT_EQ(R->LineSeries().size(), Lines.size());
      for (size_t L = 0; L < Lines.size(); ++L) {
        TChartSeries* S = R->LineSeries()[L];
        ASSERT_EQ(S->PointCount(), static_cast<Integer>(Lines[L].size())) << Kind << " " << Workers;
        auto* Bands = dynamic_cast<TCustomErrorSeries*>(S);
        EXPECT_EQ(Bands != nullptr, Kind == 2);
        Integer Wrong = 0;
        for (Integer I = 0; I < S->PointCount(); ++I) {
          const TPlanGraphPoint& P = Lines[L][static_cast<size_t>(I)];
          const Double Second = S->ValueLists()->ValueListAt(Bands ? 3 : 2)->ValueAt(I);
          Wrong += S->XValueAt(I) != P.X || S->YValueAt(I) != P.Y ||
                   std::memcmp(&Second, &P.SecondValue, sizeof(Double)) != 0;
          if (Bands) Wrong += Bands->ErrorValues()->ValueAt(I) != P.Value;
          else Wrong += S->StoredPointColor(I) != R->ColorOfValue(P.Value);
        }
        EXPECT_EQ(Wrong, 0) << "kind " << Kind << ", " << Workers << " workers, line " << L;
      }
    }
  }
}

TEST_F(PlanChart, ThePointsMapLeavesStationsWithoutAValueUnpainted) {
  Show(3);
  auto B = Paint();
  const TColor Top = R->RampColors().back();
  EXPECT_EQ(At(B.get(), 40, -60, 0), Top);
  EXPECT_EQ(At(B.get(), 50, -60, 0), clWhite);
  // The wheel changes every line's point size, between 2 and 40.
  bool Handled = false;
  for (Integer I = 0; I < 50; ++I) R->WheelUp(M.get(), {}, {0, 0}, Handled);
  EXPECT_EQ(R->PointSize(), 40);
  EXPECT_EQ(dynamic_cast<TPointSeries*>(R->LineSeries()[2])->Pointer()->VertSize(), 40);
  for (Integer I = 0; I < 50; ++I) R->WheelDown(M.get(), {}, {0, 0}, Handled);
  EXPECT_EQ(dynamic_cast<TPointSeries*>(R->LineSeries()[0])->Pointer()->HorizSize(), 2);
}

TEST_F(PlanChart, ThePointsMapShowsEveryStationWhateverItsValue) {
  Show(3);
  // 10 is the origin: the ramp's middle colour, white as the chart's back.
  R->SetRange(0, 10, 20);
  R->BuildLineSeries(true, false);
  ASSERT_EQ(R->ColorOfValue(10) & 0xFFFFFF, clWhite & 0xFFFFFF) << "the case this test is about";
  auto B = Paint();
  for (Double X : {0.0, 40.0, 100.0}) {
    const Integer PX = M->BottomAxis()->CalcXPosValue(X), PY = M->LeftAxis()->CalcYPosValue(0);
    Integer Marked = 0;
    for (Integer DX = -6; DX <= 6; ++DX)
      for (Integer DY = -6; DY <= 6; ++DY)
        if ((B->Canvas()->Pixels(PX + DX, PY + DY) & 0xFFFFFF) != 0xFFFFFF) ++Marked;
    EXPECT_GE(Marked, 8) << "station at x = " << X;
  }
}

TEST_F(PlanChart, TheGraphsOfTheEdgeLinesStayInsideThePlot) {
  Show(2);  // value 10 at 2 pixels a unit: bands 20 pixels high
  auto B = Paint();
  EXPECT_GE(R->AmplitudeMargin(), 20);
  const Integer TopLine = M->LeftAxis()->CalcYPosValue(60);
  EXPECT_GE(TopLine - 20, M->PlotRect.Top) << "the band of the northern line is inside the frame";
  // The wheel makes the bands taller: the margin follows.
  bool Handled = false;
  R->WheelUp(M.get(), {}, {0, 0}, Handled);
  B = Paint();
  EXPECT_GE(R->AmplitudeMargin(), 24);
  EXPECT_GE(M->LeftAxis()->CalcYPosValue(60) - 24, M->PlotRect.Top);
  // The contour map keeps its own 3 %.
  M->FChartKind = 1;
  M->ApplyChartKind();
  EXPECT_EQ(M->LeftAxis()->EndPosition(), 97);
  EXPECT_EQ(M->BottomAxis()->StartPosition(), 3);
}

TEST_F(PlanChart, TheBandImageKeepsToItsBounds) {
  Show(2);
  Paint();
  const TRect P = M->PlotRect;
  ASSERT_GT(P.Right - P.Left, 100);
  // A picture beyond the bounds keeps only its part in the plot.
  const struct {
    TRect Picture;
    Integer W, H;
    bool Part;
  } Cases[] = {
      {{0, 0, 800, 500}, 800, 500, false},
      {{-20000, P.Top + 10, 20000, P.Top + 110}, P.Right - P.Left, 100, true},
      {{-5000, -5000, 5000, 5000}, P.Right - P.Left, P.Bottom - P.Top, true},  // past 16 M pixels
      {{P.Right + 10, 0, P.Right + 40010, 100}, 0, std::min(100, P.Bottom) - P.Top, true},  // none in view
      {{0, 0, 0, 300}, 0, 300, false},
  };
  for (const auto& C : Cases) {
    M->FMapImage->PictureRect = C.Picture;
    R->ResizeImage();
    EXPECT_EQ(R->ImageWidth(), C.W) << C.Picture.Right;
    EXPECT_EQ(R->ImageHeight(), C.H) << C.Picture.Right;
    EXPECT_EQ(M->FMapImage->PartOnly, C.Part) << C.Picture.Right;
  }
}

// Zoomed a hundred times, the band north of line B keeps its width in
// pixels, its shading and an edge as sharp as at the first view: the image
// then holds the part in view at the screen's resolution.
TEST_F(PlanChart, DeepZoomKeepsTheBandEdgesSharp) {
  Show(2);
  R->LineSeries()[0]->SetActive(false);
  R->LineSeries()[2]->SetActive(false);
  M->SetColor(clFuchsia);  // a colour the ramp has not
  struct TEdge {
    Integer Outer = -1;  // rows above the line of the last pixel in the band's outer colour
    Integer Blur = -1;   // rows between it and the first of the chart's colour
    Integer Middle = -1; // ramp index half way out
  };
  auto Measure = [&](TBitmap* B) {
    TEdge E;
    const Integer X = M->BottomAxis()->CalcXPosValue(30), Y0 = M->LeftAxis()->CalcYPosValue(0);
    for (Integer Up = 1; Up < 60; ++Up) {
      const TColor C = B->Canvas()->Pixels(X, Y0 - Up);
      if (C == clFuchsia) {
        if (E.Outer >= 0) E.Blur = Up - E.Outer - 1;
        break;
      }
      if (RampIndex(C) >= 230) E.Outer = Up;
    }
    E.Middle = RampIndex(B->Canvas()->Pixels(X, Y0 - 10));
    return E;
  };
  auto B1 = Paint();
  ASSERT_TRUE(R->RenderError().empty()) << R->RenderError();
  const TEdge At1 = Measure(B1.get());
  ASSERT_GE(At1.Outer, 15);
  ASSERT_GE(At1.Blur, 0);

  // A hundred times closer, around a point of line B.
  const Double W = (M->BottomAxis()->Maximum() - M->BottomAxis()->Minimum()) / 200;
  const Double H = (M->LeftAxis()->Maximum() - M->LeftAxis()->Minimum()) / 200;
  M->BottomAxis()->SetFixedRange(30 - W, 30 + W);
  M->LeftAxis()->SetFixedRange(-H, H);
  auto B100 = Paint();
  ASSERT_TRUE(R->RenderError().empty()) << R->RenderError();
  EXPECT_LE(R->ImageWidth(), 600) << "no image larger than the view";
  const TEdge At100 = Measure(B100.get());
  EXPECT_NEAR(At100.Outer, At1.Outer, 1);
  EXPECT_GE(At100.Blur, 0);
  EXPECT_LE(At100.Blur, At1.Blur + 1);
  EXPECT_NEAR(At100.Middle, At1.Middle, 8);

  // Scrolled along the line at that zoom: the part in view follows.
  M->BottomAxis()->SetFixedRange(60 - W, 60 + W);
  auto Scrolled = Paint();
  const Integer X = M->BottomAxis()->CalcXPosValue(60), Y0 = M->LeftAxis()->CalcYPosValue(0);
  EXPECT_GE(RampIndex(Scrolled->Canvas()->Pixels(X, Y0 - At1.Outer)), 225);
  EXPECT_EQ(Scrolled->Canvas()->Pixels(X, Y0 + 10), clFuchsia);
}

TEST_F(PlanChart, TheColourBarRunsFromTheMaximumDownAndHasAtLeast21Rows) {
  Show(2);
  M->Legend()->ShapeBounds = TRect{400, 10, 480, 390};  // no room below the legend
  TBitmap B(600, 500);
  B.Canvas()->Brush()->SetColor(clWhite);
  B.Canvas()->FillRect(TRect{0, 0, 600, 500});
  DrawColorBar(*R, 0, B.Canvas(), 7, 15);
  const Integer X = 403, Y0 = 405;
  EXPECT_EQ(B.Canvas()->Pixels(X, Y0), R->RampColors().back());
  EXPECT_EQ(B.Canvas()->Pixels(X, Y0 + 20), R->RampColors().front());
  EXPECT_EQ(B.Canvas()->Pixels(X, Y0 + 21), clWhite) << "21 rows";
  EXPECT_EQ(B.Canvas()->Pixels(X, Y0 - 1), clWhite);
}

TEST(PlanColourBar, LabelsShowTheDigitsThatTellTheValuesApart) {
  const struct {
    std::vector<Double> Values;
    std::vector<std::string> Expected;
  } Cases[] = {
      {{37.00004, 36.99992, 36.9998}, {"37.0000", "36.9999", "36.9998"}},  // a uniform half-space
      {{100, 55.5, 10}, {"100", "55.5", "10"}},                               // as NumberToText writes them
      {{2.97e-7, 2.956e-7, 2.94e-7}, {"0.000000297", "0.000000296", "0.000000294"}},
      {{5, 5, 5}, {"5", "5", "5"}},  // equal values stay equal texts
  };
  for (const auto& C : Cases) EXPECT_EQ(DistinctNumberTexts(C.Values), C.Expected) << C.Expected[0];
}

namespace {

class PlanChartShown : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartChartLibrary();
  }
};

}  // namespace

TEST_F(PlanChartShown, ShownPlanGraphsSettleAndAnswerTheMouseAndTheWheel) {
  TForm* F = NewForm(50, 50, 640, 440);
  auto* M = new TPseudoSection2d(F);
  M->SetParent(F);
  M->SetBounds(0, 0, 600, 400);
  setting* R = M->FPlanGraphs.get();
  aroffloat3dM1 North;  // a line walked north ends with its name turned upright
  for (Integer I = 0; I <= 10; ++I) {
    TPlanGraphPoint P;
    P.X = 90;
    P.Y = -50 + 10.0 * I;
    P.Value = 5;
    P.SecondValue = NoDataValue;
    North.push_back(P);
  }
  R->SetLines({EastWest(0, 10), North}, {"B", "N"});
  R->SetMinX(0);
  R->SetMaxX(100);
  R->SetMinY(-60);
  R->SetMaxY(60);
  M->FChartKind = 2;
  M->ApplyChartKind();
  R->BuildLineSeries(true, true);
  R->SetRange(-10, 0, 10);
  R->SetBandScale(2);
  R->ResizeImage();
  R->PlaceLineLabels();
  F->Show();
  ASSERT_TRUE(PumpUntil([&] { return R->ImageWidth() > 0 && M->DrawCount() > 0; }));
  // Drawing the bands asks for no further paint.
  PumpUntil([] { return false; }, 300);
  const Integer Painted = M->DrawCount();
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(M->DrawCount(), Painted) << "the chart keeps repainting itself";

  std::string Text = "N";
  R->LabelMarkAngle(R->LabelSeries(), 1, Text);
  EXPECT_EQ(R->LabelSeries()->Marks()->Angle(), 90);
  R->LabelMarkAngle(R->LabelSeries(), 0, Text);
  EXPECT_EQ(R->LabelSeries()->Marks()->Angle(), 0);
  EXPECT_EQ(Text, "N") << "the text stays";

  // A click on a station of line B marks it.
  const Integer X = M->BottomAxis()->CalcXPosValue(40), Y = M->LeftAxis()->CalcYPosValue(0);
  Click(M, X, Y);
  Application->ProcessMessages();
  EXPECT_EQ(R->LineSeries()[0]->SeriesColor(), clRed);
  EXPECT_EQ(R->LineSeries()[1]->SeriesColor(), clBlack);

  // The wheel widens the bands and leaves the axes where they were.
  const Double Scale = R->BandScale(), Top = M->LeftAxis()->Maximum();
  SendMouseInput(WM_MOUSEWHEEL, ScreenOf(M, 300, 200), 0, WHEEL_DELTA);
  Application->ProcessMessages();
  EXPECT_DOUBLE_EQ(R->BandScale(), Scale * 1.2);
  EXPECT_DOUBLE_EQ(M->LeftAxis()->Maximum(), Top);
  EXPECT_FALSE(BandRenderBusy);
}
