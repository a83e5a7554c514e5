// The 3-D page: what a 2-D chart and a pie on the non-rotating canvas may
// edit, offsets beyond the track bars, the six views and which one a chart
// matches, and a view copying only its view settings into the chart.
#include "ChartPagesTestSupport.h"

#include "chart/editors/pages/Plot3DEditor.h"
#include "chart/editors/galleries/PlotGalleryPanel.h"
#include "chart/series/SeriesPie.h"

namespace {

// Page starts out null and the helpers use it unchecked, so a test calls ShowPage before any of
// them.
class Plot3DPageTest : public ChartPagesTest {
protected:
  TFormPlot3D* ShowPage() { return Page = Shown(TFormPlot3D::CreateForChart(nullptr, Chart.get()), 420, 260); }
  void OpenViews() { Choose(Page->PageControl1, Page->TabViews); }
  // A view is recognised by the first line of its chart's title. The selected chart is null when
  // nothing is selected, which yields an empty name.
  std::string SelectedView() {
    TGalleryChart* C = Page->ChartGalleryPanel1->SelectedChart();
    return C ? C->Title()->Text()->Strings(0) : "";
  }
  // Compares the whole first title line, case included, and returns null when no gallery chart
  // matches.
  TGalleryChart* ViewNamed(const std::string& Name) {
    for (Integer I = 0; I < Page->ChartGalleryPanel1->ChartCount(); ++I)
      if (Page->ChartGalleryPanel1->GalleryChartAt(I)->Title()->Text()->Strings(0) == Name)
        return Page->ChartGalleryPanel1->GalleryChartAt(I);
    return nullptr;
  }
  TFormPlot3D* Page = nullptr;
};

}  // namespace

TEST_F(Plot3DPageTest, WhatMayBeEditedFollowsTheViewAndAPieFirst) {
  // Set before the page is shown, so the first checks cover the state the page works out for
  // itself on showing.
  Chart->SetView3D(false);
  ShowPage();
  // The element type is spelled out because the controls are of different classes. The name in the
  // message tells which one failed.
  for (TControl* C : std::initializer_list<TControl*>{Page->CBOrthogonal, Page->EOrthoAngle, Page->UDOrthoAngle,
                                                      Page->SBRotation, Page->SBElevation})
    EXPECT_FALSE(C->Enabled()) << C->Name();
  Page->CBView3d->SetChecked(true);
  EXPECT_TRUE(Chart->View3D());
  Page->CBOrthogonal->SetChecked(false);
  EXPECT_FALSE(Chart->View3DOptions()->Orthogonal());
  EXPECT_TRUE(Page->SBRotation->Enabled());
  EXPECT_TRUE(Page->SBElevation->Enabled());
  EXPECT_EQ(Page->SBElevation->Min(), 270);  // the canvas does not turn freely

  // A pie first on that canvas: no orthogonal switch, no rotation, no angle.
  auto* Pie = new TPieSeries(Chart.get());
  Pie->SetParentChart(Chart.get());
  // The pie joins the chart after the line series, so the two change places to make the pie the
  // first active one, which is the series this case is about.
  Chart->SwapSeriesPlaces(Pie, Line);
  ASSERT_EQ(Chart->FirstActiveSeries(), Pie);
  // The series changed behind the page's back, so it is told to read the chart again before its
  // controls are checked.
  Page->RefreshOptions();
  EXPECT_FALSE(Page->CanRotate());
  EXPECT_FALSE(Page->CBOrthogonal->Enabled());
  EXPECT_FALSE(Page->SBRotation->Enabled());
  EXPECT_FALSE(Page->EOrthoAngle->Enabled());
  EXPECT_TRUE(Page->SBElevation->Enabled());
}

TEST_F(Plot3DPageTest, TheControlsWriteTheViewAndLargeOffsetsWidenTheBars) {
  // Set before showing, so the page must widen the bar before it places the position. Within a
  // limit of 1500, which the vertical bar keeps, a position of 2000 would be cut to 1500 and could
  // be written back to the chart. The last check of this group reads the chart's offset for that
  // reason.
  Chart->View3DOptions()->SetHorizOffset(2000);
  ShowPage();
  EXPECT_EQ(Page->SBHOffset->Min(), -3000);
  EXPECT_EQ(Page->SBHOffset->Max(), 3000);
  EXPECT_EQ(Page->SBHOffset->Position(), 2000);
  EXPECT_EQ(Page->SBVOffset->Max(), 1500);
  EXPECT_EQ(Chart->View3DOptions()->HorizOffset(), 2000);

  Page->SBZoom->SetPosition(150);
  EXPECT_EQ(Chart->View3DOptions()->Zoom(), 150);
  EXPECT_EQ(Page->LZoom->Caption(), "150%");
  Page->SBRotation->SetPosition(300);
  EXPECT_EQ(Chart->View3DOptions()->Rotation(), 300);
  Page->SBPerspec->SetPosition(40);
  EXPECT_EQ(Chart->View3DOptions()->Perspective(), 40);
  Page->SE3d->SetText("30");
  EXPECT_EQ(Chart->Chart3DPercent(), 30);
  Page->ETextSize->SetText("150");
  EXPECT_EQ(Chart->View3DOptions()->FontZoom(), 150);
  Page->CBClipPoints->SetChecked(false);
  EXPECT_FALSE(Chart->ClipPoints());
}

TEST_F(Plot3DPageTest, EnteringViewsSelectsTheMatchingViewAndAViewCopiesOnlyItsViewSettings) {
  Chart->SetView3D(true);
  TView3DOptions* V = Chart->View3DOptions();
  // Together with the 3-D view switched on above, these four values are what the "3D Right" view
  // is matched by.
  V->SetOrthogonal(false);
  V->SetRotation(300);
  V->SetElevation(360);
  V->SetOrthoAngle(45);
  ShowPage();
  OpenViews();
  ASSERT_EQ(Page->ChartGalleryPanel1->ChartCount(), 6);
  EXPECT_EQ(SelectedView(), "3D Right");
  EXPECT_EQ(V->Rotation(), 300);

  // Another view: the page leaves nothing selected and the chart as it was.
  Choose(Page->PageControl1, Page->Tab3D);
  V->SetRotation(123);
  OpenViews();
  EXPECT_EQ(Page->ChartGalleryPanel1->ChartCount(), 6);  // built once
  EXPECT_EQ(SelectedView(), "");
  EXPECT_EQ(V->Rotation(), 123);

  // The gallery's "Ortho Left" chart hides its own left wall. Remembering the wall's state here
  // shows later that selecting the view did not copy that over.
  const bool LeftWallVisible = Chart->LeftWall()->Visible();
  TGalleryChart* OrthoLeft = ViewNamed("Ortho Left");
  ASSERT_NE(OrthoLeft, nullptr);
  EXPECT_FALSE(OrthoLeft->LeftWall()->Visible());
  // Selecting applies the view at once: the angle goes from 45 to 135 and orthogonal from off to
  // on, while the wall and the series' axis stay the chart's own.
  Page->ChartGalleryPanel1->SelectChart(OrthoLeft);
  EXPECT_EQ(V->OrthoAngle(), 135);
  EXPECT_TRUE(V->Orthogonal());
  EXPECT_TRUE(Chart->View3D());
  EXPECT_EQ(Chart->LeftWall()->Visible(), LeftWallVisible);
  EXPECT_EQ(Line->VertAxis(), aLeftAxis);

  Page->ChartGalleryPanel1->SelectChart(ViewNamed("2D"));
  EXPECT_FALSE(Chart->View3D());
}
