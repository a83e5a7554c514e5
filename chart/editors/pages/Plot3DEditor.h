/*
 * Declares a form that edits the 3-D view of one chart, which it is given by CreateForChart and
 * does not own. Its private flags and the public Loading separate changes made by the user from
 * changes the form makes to its own controls. RefreshOptions reads the whole chart again, while
 * EnableOptions only brings the enabled state up to date and is enough when a host shows the page
 * again.
 */
#pragma once
// The chart editor's "3D" page: the 3-D switch and depth, zoom, rotation,
// elevation, offsets, perspective, orthogonal projection and its angle,
// text zoom and point clipping, and a gallery of six ready views whose
// settings a click copies into the chart.
#include "platform/controls/Forms.h"

class TChartGalleryPanel;
class TCheckBox;
class TCustomChart;
class TEdit;
class TLabel;
class TPageControl;
class TTabSheet;
class TTrackBar;
class TUpDown;

class TFormPlot3D : public TForm {
  SURVEY_CLASS(TFormPlot3D, TForm)
public:
  explicit TFormPlot3D(TComponent* AOwner) : TForm(AOwner) {}
  static TFormPlot3D* CreateForChart(TComponent* Owner, TCustomChart* Chart);
  TCustomChart* TheChart() const { return FChart; }
  // While true, the handlers leave the chart alone; RefreshOptions sets and clears it.
  bool Loading = false;
  // Whether rotation may be edited (computed by EnableOptions).
  bool CanRotate() const { return FCanRotate; }

  void RefreshOptions();
  void EnableOptions();
  void BuildViews();
  // Both view methods take the chart as a parameter, but the form's own calls pass FChart.
  void SelectMatchingView(TCustomChart* Chart);
  void ApplyView(TCustomChart* Chart);

  // The controls start as null and are published by name. The methods use them without a null
  // check, so they must be bound before the form is shown or refreshed.
  TPageControl* PageControl1 = nullptr;
  TTabSheet* Tab3D = nullptr;
  TCheckBox* CBView3d = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* SE3d = nullptr;
  TUpDown* UD3D = nullptr;
  TCheckBox* CBOrthogonal = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* EOrthoAngle = nullptr;
  TUpDown* UDOrthoAngle = nullptr;
  TLabel* Label3 = nullptr;
  TTrackBar* SBZoom = nullptr;
  TLabel* LZoom = nullptr;
  TLabel* Label4 = nullptr;
  TTrackBar* SBRotation = nullptr;
  TLabel* LRotation = nullptr;
  TLabel* Label5 = nullptr;
  TTrackBar* SBElevation = nullptr;
  TLabel* LElevation = nullptr;
  TLabel* Label6 = nullptr;
  TTrackBar* SBHOffset = nullptr;
  TLabel* LHOffset = nullptr;
  TLabel* Label7 = nullptr;
  TTrackBar* SBVOffset = nullptr;
  TLabel* LVOffset = nullptr;
  TLabel* Label8 = nullptr;
  TTrackBar* SBPerspec = nullptr;
  TLabel* LPerspec = nullptr;
  TEdit* ETextSize = nullptr;
  TUpDown* UDTextSize = nullptr;
  TLabel* Label9 = nullptr;
  TCheckBox* CBZoomText = nullptr;
  TCheckBox* CBClipPoints = nullptr;
  TTabSheet* TabViews = nullptr;
  TChartGalleryPanel* ChartGalleryPanel1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void CBView3dClick(TObject* Sender);
  void CBOrthogonalClick(TObject* Sender);
  void SE3dChange(TObject* Sender);
  void EOrthoAngleChange(TObject* Sender);
  void ETextSizeChange(TObject* Sender);
  void SBZoomChange(TObject* Sender);
  void SBRotationChange(TObject* Sender);
  void SBElevationChange(TObject* Sender);
  void SBHOffsetChange(TObject* Sender);
  void SBVOffsetChange(TObject* Sender);
  void SBPerspecChange(TObject* Sender);
  void CBZoomTextClick(TObject* Sender);
  void CBClipPointsClick(TObject* Sender);
  void PageControl1Change(TObject* Sender);
  void ChartGalleryPanel1ChangeChart(TObject* Sender);
  static void Publish(TPublisher<TFormPlot3D>& P);

private:
  // May be null; the handlers test it before they write.
  TCustomChart* FChart = nullptr;
  // Holds true until EnableOptions has looked at the chart.
  bool FCanRotate = true;
  bool FOptionsToFront = false;
  bool FSelectingView = false;
};
