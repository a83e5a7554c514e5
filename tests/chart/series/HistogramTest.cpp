// Histogram series: adjoining bars, the bar width, an empty series, clicks
// that meet exactly the bars drawn, and the gallery registration.
#include "SeriesTestSupport.h"

#include "chart/engine/texts/PlotProCo.h"
#include "chart/series/StatChar.h"

namespace {

// Ten bars on a 500-pixel bottom axis (-0.5 .. 9.5, 50 pixels a unit): point
// i at pixel 35 + 50 i; values 1 .. 10 on a 0 .. 10 left axis.
struct THistogramRig : TChartRig {
  THistogramRig() {
    PlotEngineStartup();
    PlotProCoStartup();
    StatCharStartup();
    Chart->BottomAxis()->SetFixedRange(-0.5, 9.5);
    Series = Add<THistogramSeries>();
    Series->SetSeriesColor(clRed);
    Series->Pen()->SetColor(clBlack);
    for (Integer I = 0; I < 10; ++I) Series->AppendXY(I, I + 1);
  }
  void DrawWide() { Bmp.reset(Chart->RenderBitmap(clWhite, {0, 0, 520, 220}, pf24bit)); }
  THistogramSeries* Series;
};

}  // namespace

TEST(Histogram, BarsShareTheirEdgesAndTheFirstIsCentredOnItsPoint) {
  THistogramRig Rig;
  Rig.DrawWide();
  EXPECT_EQ(Rig.Series->HalfBarWidth(), 25);
  TRect Previous;
  for (Integer I = 0; I < 10; ++I) {
    const TRect R = Rig.Series->BarBounds(I);
    const Integer X = 35 + 50 * I;
    if (I == 0) {
      EXPECT_EQ(R.Left, X - 24);
      EXPECT_EQ(R.Right, X + 26);
    } else {
      EXPECT_EQ(R.Left, Previous.Right - 1) << "bar " << I << " starts on the edge of the one before";
      EXPECT_EQ(R.Right, X + 26);
    }
    EXPECT_EQ(R.Top, 210 - 20 * (I + 1));
    EXPECT_EQ(R.Bottom, 210);
    // Filled inside, white above, the outline on top.
    EXPECT_EQ(Rig.Px(X, R.Top + 5), clRed) << I;
    if (R.Top > 15) {
      EXPECT_EQ(Rig.Px(X, R.Top), clBlack) << I;
      EXPECT_EQ(Rig.Px(X, R.Top - 3), clWhite) << I;
    }
    Previous = R;
  }

  // The chart's page size sets the width, whatever the number of points.
  Rig.Chart->SetMaxPointsPerPage(5);
  EXPECT_EQ(Rig.Series->HalfBarWidth(), 50);
}

TEST(Histogram, AnEmptySeriesDrawsNothing) {
  THistogramRig Rig;
  Rig.Series->ClearPoints();
  Rig.DrawWide();
  EXPECT_EQ(Rig.Series->BarBounds(0), TRect{});
  for (Integer X = 0; X < 520; X += 7)
    for (Integer Y = 0; Y < 220; Y += 7) ASSERT_EQ(Rig.Px(X, Y), clWhite) << X << "," << Y;
}

TEST(Histogram, ClicksMeetTheBarsAsDrawn) {
  THistogramRig Rig;
  Rig.DrawWide();
  // Inside bars, on the shared edge (the first in drawing order wins), above.
  const struct {
    Integer X, Y, Expected;
  } Clicks[] = {{35, 200, 0}, {185, 150, 3}, {485, 50, 9}, {60, 205, 0}, {110, 205, 1}, {35, 100, -1}};
  for (const auto& C : Clicks) EXPECT_EQ(Rig.Series->PointIndexAtPixel(C.X, C.Y), C.Expected) << C.X;
  // Whatever edge the last drawing or click left behind, the answers stay.
  Rig.Series->PreviousBarEdge = 12345;
  for (const auto& C : Clicks) EXPECT_EQ(Rig.Series->PointIndexAtPixel(C.X, C.Y), C.Expected) << C.X;
}

TEST(Histogram, TheGalleryListsBothTypesOnTheStatsPage) {
  THistogramRig Rig;
  const struct {
    TClass Class;
    const char* Description;
  } Entries[] = {{THistogramSeries::StaticClass(), "Histogram"},
                 {THorizHistogramSeries::StaticClass(), "Horizontal\rHistogram"}};
  for (const auto& E : Entries) {
    TPlotSeriesType* T = RegisteredSeriesTypes->FindSeriesType(E.Class);
    ASSERT_NE(T, nullptr) << E.Description;
    EXPECT_EQ(*T->Description, E.Description);
    EXPECT_EQ(*T->GalleryPage, "Stats");
    EXPECT_EQ(T->NumGallerySeries, 1);
  }
  StatCharShutdown();
  EXPECT_EQ(RegisteredSeriesTypes->FindSeriesType(THistogramSeries::StaticClass()), nullptr);
}
