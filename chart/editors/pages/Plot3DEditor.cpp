/*
 * Carries 3-D settings between one chart and the page's controls, in both directions.
 * RefreshOptions copies the chart into the controls with Loading set, so that the change handlers
 * it triggers do not write back; outside a refresh, each handler copies its own control's value
 * straight into the chart. EnableOptions then decides which controls make sense together. On the
 * views tab, BuildViews fills the gallery once, SelectMatchingView marks the view that equals the
 * chart, and a new selection runs ApplyView.
 */
#include "chart/editors/pages/Plot3DEditor.h"

#include "chart/editors/pages/PageEditorsInternal.h"
#include "chart/editors/galleries/PlotGalleryPanel.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "chart/series/SeriesPie.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <cstdlib>

namespace {

// The canvas of the chart turns freely in every direction.
bool FullRotation(TCustomChart* Chart) { return Chart && Chart->Canvas3D() && Chart->Canvas3D()->HandlesFullRotation(); }

// A track bar wide enough for Offset: beyond its end the range becomes
// half as wide again as the offset (rounded half to even), both ways.
void WidenForOffset(TTrackBar* Bar, Integer Offset) {
  // The sign is dropped because the range grows on both sides. With Max at 100, an offset of -125
  // gives 187.5, so the bar runs from -188 to 188; an offset of 100 leaves it as it was.
  const Integer Abs = std::abs(Offset);
  if (Abs <= Bar->Max()) return;
  const auto Wide = static_cast<Integer>(std::nearbyint(Abs * 1.5));
  Bar->SetMax(Wide);
  Bar->SetMin(-Wide);
}

// Reads the position back from the bar, so the label shows what the bar holds, even where that
// differs from the value it was given.
void ShowTrackValue(TLabel* Label, TTrackBar* Bar, const char* Suffix = "") {
  Label->SetCaption(IntToStr(Bar->Position()) + Suffix);
}

}  // namespace

// The chart is assigned after the form exists, so code that runs during creation finds no chart;
// the controls are filled later, when FormShow calls RefreshOptions.
TFormPlot3D* TFormPlot3D::CreateForChart(TComponent* Owner, TCustomChart* Chart) {
  auto* Form = CreateForm<TFormPlot3D>(Owner);
  Form->FChart = Chart;
  return Form;
}

void TFormPlot3D::FormCreate(TObject*) {
  SetAlign(alClient);
  // From here on, EnableOptions brings Tab3D to the front whenever it runs with a chart.
  FOptionsToFront = true;
}

void TFormPlot3D::FormShow(TObject*) {
  if (FChart) RefreshOptions();
  TranslateControl(this);
}

void TFormPlot3D::RefreshOptions() {
  if (!FChart) return;
  Loading = true;
  // Clears Loading on every way out, an exception included; if it stayed set, the handlers would
  // ignore the user's changes from then on.
  TScopeGuard Filled([this] { Loading = false; });
  TView3DOptions* V = FChart->View3DOptions();
  CBView3d->SetChecked(FChart->View3D());
  ShowUpDownValue(UD3D, SE3d, FChart->Chart3DPercent());
  CBClipPoints->SetChecked(FChart->ClipPoints());
  const bool Full = FullRotation(FChart);
  // The ranges are set before the positions further down, because a position outside the old range
  // could not be held. Without full rotation the elevation bar starts at 270 instead of 0.
  SBRotation->SetMin(0);
  SBRotation->SetFrequency(Full ? 20 : 45);
  SBElevation->SetMin(Full ? 0 : 270);
  SBElevation->SetFrequency(Full ? 20 : 10);
  SBZoom->SetPosition(V->Zoom());
  ShowTrackValue(LZoom, SBZoom, "%");
  CBOrthogonal->SetChecked(V->Orthogonal());
  SBRotation->SetPosition(V->Rotation());
  ShowTrackValue(LRotation, SBRotation);
  SBElevation->SetPosition(V->Elevation());
  ShowTrackValue(LElevation, SBElevation);
  // The range has to grow before the position is set, or a large offset would be cut to the end of
  // the bar and shown wrongly.
  WidenForOffset(SBHOffset, V->HorizOffset());
  SBHOffset->SetPosition(V->HorizOffset());
  ShowTrackValue(LHOffset, SBHOffset);
  WidenForOffset(SBVOffset, V->VertOffset());
  SBVOffset->SetPosition(V->VertOffset());
  ShowTrackValue(LVOffset, SBVOffset);
  CBZoomText->SetChecked(V->ZoomText());
  SBPerspec->SetPosition(V->Perspective());
  ShowTrackValue(LPerspec, SBPerspec);
  ShowUpDownValue(UDOrthoAngle, EOrthoAngle, V->OrthoAngle());
  ShowUpDownValue(UDTextSize, ETextSize, V->FontZoom());
  // Still runs with Loading set, since the guard clears it when the method ends.
  EnableOptions();
}

void TFormPlot3D::EnableOptions() {
  if (!FChart) return;
  const bool Full = FullRotation(FChart);
  // A chart whose first active series is a pie can be rotated only on a canvas with full rotation;
  // other charts can be rotated on any canvas.
  FCanRotate = Full || !dynamic_cast<TPieSeries*>(FChart->FirstActiveSeries());
  if (FOptionsToFront && PageControl1->ActivePage() != Tab3D) PageControl1->SetActivePage(Tab3D);
  // Take a line chart in 3-D with orthogonal on and no full rotation: the orthogonal box and its
  // angle are enabled, while elevation and rotation are off. With orthogonal turned off, elevation
  // and rotation come on too.
  const bool View3D = FChart->View3D();
  CBOrthogonal->SetEnabled(View3D && FCanRotate);
  SBElevation->SetEnabled(View3D && (Full || !FChart->View3DOptions()->Orthogonal()));
  // Reads back the two controls set just above, so it must stay after them: rotation needs both a
  // usable elevation and a chart that can rotate.
  SBRotation->SetEnabled(SBElevation->Enabled() && CBOrthogonal->Enabled());
  EOrthoAngle->SetEnabled(CBOrthogonal->Enabled());
  UDOrthoAngle->SetEnabled(CBOrthogonal->Enabled());
}

void TFormPlot3D::CBView3dClick(TObject*) {
  if (Loading || !FChart) return;
  FChart->SetView3D(CBView3d->Checked());
  EnableOptions();
}

void TFormPlot3D::CBOrthogonalClick(TObject*) {
  if (Loading || !FChart) return;
  FChart->View3DOptions()->SetOrthogonal(CBOrthogonal->Checked());
  EnableOptions();
}

// Showing() keeps out text changes that happen while the page is hidden. Text that is no number or
// lies outside the up-down's range is ignored, so the chart keeps its last valid value while the
// user is still typing. The two edit handlers below work the same way.
void TFormPlot3D::SE3dChange(TObject*) {
  Integer V = 0;
  if (!Loading && FChart && Showing() && UpDownEditValue(SE3d, UD3D, V)) FChart->SetChart3DPercent(V);
}

void TFormPlot3D::EOrthoAngleChange(TObject*) {
  Integer V = 0;
  if (!Loading && FChart && Showing() && UpDownEditValue(EOrthoAngle, UDOrthoAngle, V))
    FChart->View3DOptions()->SetOrthoAngle(V);
}

void TFormPlot3D::ETextSizeChange(TObject*) {
  Integer V = 0;
  if (!Loading && FChart && Showing() && UpDownEditValue(ETextSize, UDTextSize, V))
    FChart->View3DOptions()->SetFontZoom(V);
}

// The label is updated even during a refresh, so it follows the bar whichever side moved it; only
// the write to the chart is held back. The other track bars follow this pattern.
void TFormPlot3D::SBZoomChange(TObject*) {
  ShowTrackValue(LZoom, SBZoom, "%");
  if (!Loading && FChart) FChart->View3DOptions()->SetZoom(SBZoom->Position());
}

void TFormPlot3D::SBRotationChange(TObject*) {
  ShowTrackValue(LRotation, SBRotation);
  if (!Loading && FChart) FChart->View3DOptions()->SetRotation(SBRotation->Position());
}

void TFormPlot3D::SBElevationChange(TObject*) {
  ShowTrackValue(LElevation, SBElevation);
  if (!Loading && FChart) FChart->View3DOptions()->SetElevation(SBElevation->Position());
}

void TFormPlot3D::SBHOffsetChange(TObject*) {
  ShowTrackValue(LHOffset, SBHOffset);
  if (!Loading && FChart) FChart->View3DOptions()->SetHorizOffset(SBHOffset->Position());
}

void TFormPlot3D::SBVOffsetChange(TObject*) {
  ShowTrackValue(LVOffset, SBVOffset);
  if (!Loading && FChart) FChart->View3DOptions()->SetVertOffset(SBVOffset->Position());
}

void TFormPlot3D::SBPerspecChange(TObject*) {
  ShowTrackValue(LPerspec, SBPerspec);
  if (!Loading && FChart) FChart->View3DOptions()->SetPerspective(SBPerspec->Position());
}

void TFormPlot3D::CBZoomTextClick(TObject*) {
  if (!Loading && FChart) FChart->View3DOptions()->SetZoomText(CBZoomText->Checked());
}

void TFormPlot3D::CBClipPointsClick(TObject*) {
  if (!Loading && FChart) FChart->SetClipPoints(CBClipPoints->Checked());
}

void TFormPlot3D::PageControl1Change(TObject*) {
  if (PageControl1->ActivePage() == Tab3D) {
    // The chart is read again because a view applied from the other tab may have changed its
    // projection and angles.
    RefreshOptions();
  } else if (PageControl1->ActivePage() == TabViews) {
    // The gallery charts are built on the first visit and kept; only the search for a match is
    // repeated on later visits.
    if (ChartGalleryPanel1->ChartCount() == 0) BuildViews();
    SelectMatchingView(FChart);
  }
}

void TFormPlot3D::BuildViews() {
  TChartGalleryPanel* G = ChartGalleryPanel1;
  G->SetSmooth(false);
  G->SetDisplaySub(false);
  G->SetFocusRotation(false);
  G->SetNumCols(3);
  G->SetNumRows(2);
  G->ClearCharts();
  // The views show the first registered series type (a line without one).
  TPlotSeriesType Fallback;
  TPlotSeriesType* Type =
      RegisteredSeriesTypes && RegisteredSeriesTypes->Count() > 0 ? RegisteredSeriesTypes->SeriesTypeAt(0) : &Fallback;
  // The index of a caption is the View number that the switch below sets up, so a change of order
  // must be made in both places.
  const std::string* Names[] = {&MsgN2D, &MsgOrthoRight, &MsgOrthoLeft, &MsgN3DFront, &MsgN3DRight, &MsgN3DLeft};
  for (Integer View = 0; View < 6; ++View) {
    TGalleryChart* C = G->CreateGalleryChart(Type);
    C->BackWall()->SetTransparent(false);
    C->Walls()->SetWallsSize(5);
    // Empties the series but keeps them, since their vertical axis is still set further down.
    for (Integer I = 0; I < C->SeriesTotal(); ++I) C->SeriesAt(I)->ClearPoints();
    C->Title()->Text()->Clear();
    C->Title()->Text()->Add(*Names[View]);
    TView3DOptions* V = C->View3DOptions();
    auto AllSeriesOn = [C](TVertAxis Axis) {
      for (Integer I = 0; I < C->SeriesTotal(); ++I) C->SeriesAt(I)->SetVertAxis(Axis);
    };
    C->LeftAxis()->SetLabels(true);
    // Views 3 to 5 share this perspective base and differ only by walls, axis positions and
    // rotation. Views 1 and 2 leave View3D as the new gallery chart has it.
    if (View >= 3) {
      C->SetView3D(true);
      V->SetOrthogonal(false);
      AllSeriesOn(aBothVertAxis);
      V->SetElevation(360);
    }
    switch (View) {
      case 0: C->SetView3D(false); break;
      case 1: V->SetOrthogonal(true); break;
      case 2:
        V->SetOrthogonal(true);
        C->LeftWall()->SetVisible(false);
        C->RightWall()->SetVisible(true);
        AllSeriesOn(aRightAxis);
        C->RightAxis()->SetZPosition(0);
        V->SetOrthoAngle(135);
        break;
      case 3:
        C->LeftWall()->SetVisible(true);
        C->RightWall()->SetVisible(true);
        C->RightAxis()->SetZPosition(0);
        V->SetRotation(360);
        break;
      case 4:
        C->LeftWall()->SetVisible(true);
        C->RightWall()->SetVisible(false);
        C->RightAxis()->SetZPosition(100);
        V->SetRotation(300);
        break;
      default:
        C->LeftWall()->SetVisible(false);
        C->RightWall()->SetVisible(true);
        C->RightAxis()->SetZPosition(0);
        C->LeftAxis()->SetZPosition(100);
        V->SetRotation(45);
        break;
    }
  }
}

void TFormPlot3D::SelectMatchingView(TCustomChart* Chart) {
  if (!Chart) return;
  const TView3DOptions* V = Chart->View3DOptions();
  // Selecting a chart in the gallery can raise its change event; the flag stops that event from
  // copying the view back into the chart.
  FSelectingView = true;
  TScopeGuard Selected([this] { FSelectingView = false; });
  for (Integer I = 0; I < ChartGalleryPanel1->ChartCount(); ++I) {
    TGalleryChart* C = ChartGalleryPanel1->GalleryChartAt(I);
    const TView3DOptions* W = C->View3DOptions();
    // These are the same five settings that ApplyView copies, so a chart matches the view just
    // applied to it. They must be equal exactly: a rotation of 301 does not match the view at 300.
    // The first match wins.
    if (C->View3D() == Chart->View3D() && W->Orthogonal() == V->Orthogonal() && W->OrthoAngle() == V->OrthoAngle() &&
        W->Rotation() == V->Rotation() && W->Elevation() == V->Elevation()) {
      ChartGalleryPanel1->SelectChart(C);
      return;
    }
  }
  // The user has turned the chart to a position of its own, so no view stays marked.
  ChartGalleryPanel1->UnselectChart();
}

// Copies projection and angles only. The chart keeps its own zoom, offsets, perspective, walls and
// axes, even where the view shows others.
void TFormPlot3D::ApplyView(TCustomChart* Chart) {
  TGalleryChart* C = ChartGalleryPanel1->SelectedChart();
  if (!Chart || !C) return;
  const TView3DOptions* W = C->View3DOptions();
  TView3DOptions* V = Chart->View3DOptions();
  Chart->SetView3D(C->View3D());
  V->SetOrthogonal(W->Orthogonal());
  V->SetOrthoAngle(W->OrthoAngle());
  V->SetRotation(W->Rotation());
  V->SetElevation(W->Elevation());
}

void TFormPlot3D::ChartGalleryPanel1ChangeChart(TObject*) {
  if (!FSelectingView) ApplyView(FChart);
}

// Pairs each control and handler with a string. The strings are separate from the identifiers, so
// renaming a member does not change its published name.
void TFormPlot3D::Publish(TPublisher<TFormPlot3D>& P) {
  P.Field("PageControl1", &TFormPlot3D::PageControl1);
  P.Field("Tab3D", &TFormPlot3D::Tab3D);
  P.Field("CBView3d", &TFormPlot3D::CBView3d);
  P.Field("Label1", &TFormPlot3D::Label1);
  P.Field("SE3d", &TFormPlot3D::SE3d);
  P.Field("UD3D", &TFormPlot3D::UD3D);
  P.Field("CBOrthogonal", &TFormPlot3D::CBOrthogonal);
  P.Field("Label2", &TFormPlot3D::Label2);
  P.Field("EOrthoAngle", &TFormPlot3D::EOrthoAngle);
  P.Field("UDOrthoAngle", &TFormPlot3D::UDOrthoAngle);
  P.Field("Label3", &TFormPlot3D::Label3);
  P.Field("SBZoom", &TFormPlot3D::SBZoom);
  P.Field("LZoom", &TFormPlot3D::LZoom);
  P.Field("Label4", &TFormPlot3D::Label4);
  P.Field("SBRotation", &TFormPlot3D::SBRotation);
  P.Field("LRotation", &TFormPlot3D::LRotation);
  P.Field("Label5", &TFormPlot3D::Label5);
  P.Field("SBElevation", &TFormPlot3D::SBElevation);
  P.Field("LElevation", &TFormPlot3D::LElevation);
  P.Field("Label6", &TFormPlot3D::Label6);
  P.Field("SBHOffset", &TFormPlot3D::SBHOffset);
  P.Field("LHOffset", &TFormPlot3D::LHOffset);
  P.Field("Label7", &TFormPlot3D::Label7);
  P.Field("SBVOffset", &TFormPlot3D::SBVOffset);
  P.Field("LVOffset", &TFormPlot3D::LVOffset);
  P.Field("Label8", &TFormPlot3D::Label8);
  P.Field("SBPerspec", &TFormPlot3D::SBPerspec);
  P.Field("LPerspec", &TFormPlot3D::LPerspec);
  P.Field("ETextSize", &TFormPlot3D::ETextSize);
  P.Field("UDTextSize", &TFormPlot3D::UDTextSize);
  P.Field("Label9", &TFormPlot3D::Label9);
  P.Field("CBZoomText", &TFormPlot3D::CBZoomText);
  P.Field("CBClipPoints", &TFormPlot3D::CBClipPoints);
  P.Field("TabViews", &TFormPlot3D::TabViews);
  P.Field("ChartGalleryPanel1", &TFormPlot3D::ChartGalleryPanel1);
  P.Method("FormCreate", &TFormPlot3D::FormCreate);
  P.Method("FormShow", &TFormPlot3D::FormShow);
  P.Method("CBView3dClick", &TFormPlot3D::CBView3dClick);
  P.Method("CBOrthogonalClick", &TFormPlot3D::CBOrthogonalClick);
  P.Method("SE3dChange", &TFormPlot3D::SE3dChange);
  P.Method("EOrthoAngleChange", &TFormPlot3D::EOrthoAngleChange);
  P.Method("ETextSizeChange", &TFormPlot3D::ETextSizeChange);
  P.Method("SBZoomChange", &TFormPlot3D::SBZoomChange);
  P.Method("SBRotationChange", &TFormPlot3D::SBRotationChange);
  P.Method("SBElevationChange", &TFormPlot3D::SBElevationChange);
  P.Method("SBHOffsetChange", &TFormPlot3D::SBHOffsetChange);
  P.Method("SBVOffsetChange", &TFormPlot3D::SBVOffsetChange);
  P.Method("SBPerspecChange", &TFormPlot3D::SBPerspecChange);
  P.Method("CBZoomTextClick", &TFormPlot3D::CBZoomTextClick);
  P.Method("CBClipPointsClick", &TFormPlot3D::CBClipPointsClick);
  P.Method("PageControl1Change", &TFormPlot3D::PageControl1Change);
  P.Method("ChartGalleryPanel1ChangeChart", &TFormPlot3D::ChartGalleryPanel1ChangeChart);
}
