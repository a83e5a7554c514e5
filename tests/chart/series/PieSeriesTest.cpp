// Pie series: slice angles and edges, the other slice and its legend items,
// full and empty slices, several pies to a chart, the view a pie forces on
// its chart, a circle on a printer page, marks and clicks.
#include "SeriesTestSupport.h"

#include "platform/services/Printers.h"

#include <cmath>
#include <numbers>

namespace {

// The rig's plot rectangle is (10, 10)-(210, 210): without marks the circle
// is centred at (110, 110) with radius 100.
TPieSeries* AddPie(TChartRig& Rig, std::initializer_list<std::pair<Double, TColor>> Slices) {
  auto* P = Rig.Add<TPieSeries>();
  P->Marks()->SetVisible(false);
  P->Pen()->SetVisible(false);
  for (const auto& S : Slices) P->AppendValue(S.first, std::string(), S.second);
  return P;
}

// The pixel at Degrees (counter-clockwise from 3 o'clock) and Radius.
TColor PixelAt(const TChartRig& Rig, Double Degrees, Double Radius, Integer CX = 110, Integer CY = 110) {
  const Double A = Degrees * std::numbers::pi / 180;
  return Rig.Px(CX + static_cast<Integer>(std::lround(std::cos(A) * Radius)),
                CY - static_cast<Integer>(std::lround(std::sin(A) * Radius)));
}

}  // namespace

TEST(PieSeries, SlicesSpanTheirShareOfTheAngle) {
  TChartRig Rig;
  auto* P = AddPie(Rig, {{10, clRed}, {20, clLime}, {30, clBlue}, {40, clYellow}});
  Rig.Draw();
  ASSERT_EQ(P->PieAngles().size(), 4u);
  const Double Expected[4] = {36, 72, 108, 144};
  for (size_t I = 0; I < 4; ++I) {
    const TPieAngle& A = P->PieAngles()[I];
    EXPECT_NEAR((A.EndAngle - A.StartAngle) * 180 / std::numbers::pi, Expected[I], 1e-9) << I;
  }
  // The edges lie at 36, 108 and 216 degrees: each side of them is the
  // slice before and the slice after.
  const struct {
    Double Edge;
    TColor Before, After;
  } Edges[] = {{36, clRed, clLime}, {108, clLime, clBlue}, {216, clBlue, clYellow}, {360, clYellow, clRed}};
  for (const auto& E : Edges) {
    EXPECT_EQ(PixelAt(Rig, E.Edge - 5, 60), E.Before) << E.Edge;
    EXPECT_EQ(PixelAt(Rig, E.Edge + 5, 60), E.After) << E.Edge;
  }
  EXPECT_EQ(PixelAt(Rig, 45, 110), clWhite) << "nothing beyond the radius";
  // Clicks find the slice under the point.
  const TPoint Blue{110 + static_cast<Integer>(std::lround(60 * std::cos(160 * std::numbers::pi / 180))),
                    110 - static_cast<Integer>(std::lround(60 * std::sin(160 * std::numbers::pi / 180)))};
  EXPECT_EQ(P->PointIndexAtPixel(Blue.X, Blue.Y), 2);
  EXPECT_EQ(P->PointIndexAtPixel(5, 5), -1);

  // A half pie: the same proportions of 180 degrees, nothing below.
  P->SetAngleSize(180);
  Rig.Draw();
  EXPECT_NEAR(P->PieAngles()[3].EndAngle, std::numbers::pi, 1e-9);
  EXPECT_EQ(PixelAt(Rig, 18 - 4, 60), clRed);
  EXPECT_EQ(PixelAt(Rig, 18 + 4, 60), clLime);
  EXPECT_EQ(PixelAt(Rig, 270, 60), clWhite);
}

TEST(PieSeries, OneFullSliceAndEmptySlices) {
  TChartRig Rig;
  auto* P = AddPie(Rig, {{10, clRed}});
  Rig.Draw();
  for (Double A : {0.0, 90.0, 200.0, 330.0}) EXPECT_EQ(PixelAt(Rig, A, 80), clRed) << A;

  // A zero point after a full one draws nothing.
  P->AppendValue(0, std::string(), clBlue);
  Rig.Draw();
  for (Double A : {0.0, 90.0, 200.0, 330.0}) EXPECT_EQ(PixelAt(Rig, A, 80), clRed) << A;

  // Too small a circle draws no slices.
  Rig.Chart->SetMarginValue(0, 108);
  Rig.Chart->SetMarginValue(2, 108);
  Rig.Draw();
  EXPECT_LT(P->CircleWidth, 5);
  EXPECT_EQ(Rig.Px(110, 110), clWhite);
}

TEST(PieSeries, OtherSliceGroupsSmallValuesAndListsThemApart) {
  TChartRig Rig;
  auto* P = AddPie(Rig, {{5, clRed}, {10, clLime}, {85, clBlue}});
  P->OtherSlice()->SetStyle(poBelowPercent);
  P->OtherSlice()->SetValue(15);
  P->OtherSlice()->SetColor(clFuchsia);
  P->OtherSlice()->Legend()->SetVisible(true);
  Rig.Draw();
  ASSERT_EQ(P->PointCount(), 4);
  EXPECT_TRUE(P->IsGrouped(0));
  EXPECT_TRUE(P->IsGrouped(1));
  EXPECT_FALSE(P->IsGrouped(2));
  EXPECT_EQ(P->OtherPointIndex(), 3);
  EXPECT_EQ(P->YValues()->ValueAt(3), 15);
  EXPECT_EQ(P->PointLabel(3), "Other");
  EXPECT_EQ(P->YValues()->SumOfAbsValues(), 100) << "each value counts once";
  // 85 % and 15 % of the circle.
  EXPECT_NEAR(P->PieAngles()[2].EndAngle, 0.85 * 2 * std::numbers::pi, 1e-9);
  EXPECT_EQ(PixelAt(Rig, 330, 60), clFuchsia);
  EXPECT_EQ(PixelAt(Rig, 100, 60), clBlue);

  // The chart's legend lists the ungrouped points and the other slice; the
  // other slice's legend the two grouped points.
  TChartLegend Legend(Rig.Chart.get());
  Legend.SetLegendStyle(lsValues);
  Legend.SetLegendSeries(P);
  EXPECT_EQ(Legend.CountItems(), 2);
  EXPECT_EQ(P->ValueIndexOfLegendItem(0), 2);
  EXPECT_EQ(P->ValueIndexOfLegendItem(1), 3);
  EXPECT_EQ(P->ColorOfLegendItem(1), clFuchsia);
  EXPECT_EQ(P->OtherSlice()->Legend()->ItemCount, 2);

  // Drawing again does not pile up other slices; with the style off the
  // points are back as they were.
  Rig.Draw();
  EXPECT_EQ(P->PointCount(), 4);
  P->OtherSlice()->SetStyle(poNone);
  Rig.Draw();
  EXPECT_EQ(P->PointCount(), 3);
  EXPECT_FALSE(P->IsGrouped(0));
  EXPECT_EQ(Legend.CountItems(), 3);
}

TEST(PieSeries, SeveralPiesShareTheChartInAGridAndPutThePlotBack) {
  TChartRig Rig;
  TPieSeries* Pies[3];
  for (auto*& P : Pies) P = AddPie(Rig, {{1, clRed}, {1, clBlue}});
  Rig.Draw();
  // Three pies: two columns, two rows of 100 x 100 cells; the third lower left.
  const TPoint Centres[3] = {{60, 60}, {160, 60}, {60, 160}};
  for (Integer I = 0; I < 3; ++I) {
    EXPECT_EQ(Pies[I]->CircleXCenter, Centres[I].X) << I;
    EXPECT_EQ(Pies[I]->CircleYCenter, Centres[I].Y) << I;
  }
  EXPECT_EQ(Rig.Px(160, 160), clWhite) << "the fourth cell stays empty";
  EXPECT_EQ(Rig.Chart->PlotRect, (TRect{10, 10, 210, 210}));

  // A failure while a pie draws still puts the plot rectangle back.
  Pies[1]->BeforeDrawValues = [](TObject*) { throw Exception("broken handler"); };
  EXPECT_THROW(Rig.Draw(), Exception);
  EXPECT_EQ(Rig.Chart->PlotRect, (TRect{10, 10, 210, 210}));
  Pies[1]->BeforeDrawValues = nullptr;

  Pies[0]->SetMultiPie(mpDisabled);
  Pies[1]->SetActive(false);
  Pies[2]->SetActive(false);
  Rig.Draw();
  EXPECT_EQ(Pies[0]->CircleXCenter, 110) << "a single pie uses the whole plot";
}

TEST(PieSeries, ForcesItsViewWhileActiveAndPutsTheChartsBack) {
  TChartRig Rig;
  TView3DOptions* O = Rig.Chart->View3DOptions();
  O->SetRotation(20);
  O->SetElevation(340);
  auto* A = AddPie(Rig, {{1, clRed}});
  EXPECT_EQ(O->Rotation(), 360);
  EXPECT_EQ(O->Elevation(), 315);
  EXPECT_FALSE(O->Orthogonal());
  auto* B = AddPie(Rig, {{1, clRed}});
  A->SetActive(false);
  EXPECT_EQ(O->Elevation(), 315) << "another pie is still active";
  B->SetActive(false);
  EXPECT_EQ(O->Rotation(), 20);
  EXPECT_EQ(O->Elevation(), 340);
  EXPECT_TRUE(O->Orthogonal());

  // Removing an active pie from the chart does the same.
  B->SetActive(true);
  EXPECT_EQ(O->Elevation(), 315);
  B->SetParentChart(nullptr);
  EXPECT_EQ(O->Elevation(), 340);
  delete B;
}

TEST(PieSeries, ACircledPieIsRoundOnAPrinterPage) {
  auto* Pr = SetPrinter(new TPrinter);
  Pr->SetResolution(72);
  TChartRig Rig;
  Rig.Chart->SetBufferedDrawing(false);
  auto* P = AddPie(Rig, {{1, clRed}, {2, clBlue}});
  P->SetCircled(true);
  Rig.Chart->PaintToCanvas(Pr->Canvas(), {0, 0, 400, 220});
  EXPECT_EQ(P->XRadius, P->YRadius);
  EXPECT_GT(P->XRadius, 90);
  SetPrinter(nullptr);
}

TEST(PieSeries, DarkPenTakesOnlyChannelAmounts) {
  TChartRig Rig;
  auto* P = AddPie(Rig, {{1, clRed}});
  const struct {
    Integer Value;
    bool Accepted;
  } Cases[] = {{0, true}, {255, true}, {32, true}, {256, false}, {-1, false}};
  for (const auto& C : Cases) {
    if (C.Accepted) {
      P->SetDarkPen(C.Value);
      EXPECT_EQ(P->DarkPen(), C.Value);
    } else {
      EXPECT_THROW(P->SetDarkPen(C.Value), ERangeError) << C.Value;
      EXPECT_EQ(P->DarkPen(), 32);
    }
  }
  Rig.Draw();
  EXPECT_EQ(PixelAt(Rig, 90, 50), clRed);
}

TEST(PieSeries, ExplodedSliceAndMarksSitOutsideTheCircle) {
  TChartRig Rig;
  auto* P = AddPie(Rig, {{10, clRed}, {30, clBlue}});
  P->SetExplodeBiggest(20);
  EXPECT_EQ(P->SliceExplode().Value(1), 20);
  EXPECT_EQ(P->SliceExplode().Value(0), 0);
  Rig.Draw();
  EXPECT_TRUE(P->IsExploded);
  EXPECT_EQ(P->ExplodeOffset(0), (TPoint{0, 0}));
  const TPoint D = P->ExplodeOffset(1);
  EXPECT_NE(D, (TPoint{0, 0}));
  EXPECT_LT(P->XRadius, 100) << "the circle shrinks so that the slice stays inside";
  // The blue slice's middle (225 degrees) moved outward by the offset.
  const Double Mid = P->PieAngles()[1].MidAngle;
  EXPECT_NEAR(std::atan2(D.Y, D.X) + 2 * std::numbers::pi, Mid, 0.05);

  P->Marks()->SetVisible(true);
  P->Marks()->SetStyle(smsValue);
  P->SetExplodeBiggest(0);
  P->SliceExplode().SetValue(1, 0);
  Rig.Draw();
  TSeriesMarkPosition* M = P->Marks()->Positions()->PositionAt(0);
  ASSERT_NE(M, nullptr);
  // Slice 0 spans 0..90 degrees: its mark lies up and right, beyond the rim.
  EXPECT_GT(M->ArrowEnd.X, P->CircleXCenter);
  EXPECT_LT(M->ArrowEnd.Y, P->CircleYCenter);
  EXPECT_GT(std::hypot(M->ArrowEnd.X - P->CircleXCenter, M->ArrowEnd.Y - P->CircleYCenter), P->XRadius);
  EXPECT_EQ(M->BoxOrigin.X, M->ArrowEnd.X);
  EXPECT_EQ(M->BoxOrigin.Y, M->ArrowEnd.Y - M->BoxHeight);
}
