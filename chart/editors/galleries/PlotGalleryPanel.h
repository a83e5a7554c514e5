#pragma once
// The gallery panel: a grid of small live charts, one per series type,
// function type or variant of a type. The user picks one with the mouse or
// the cursor keys; the focused chart is raised and turned, and the arrow at
// its bottom-left corner opens a popup with the variants of its type. The
// series galleries, the 3-D page and the gradient editor fill it.
#include "chart/engine/panel/Chart.h"
#include "platform/classes/Lists.h"

#include <memory>
#include <string>
#include <utility>

class TChartGalleryPanel;
class TForm;

// A chart of the gallery: no legend, no axis labels, a navy title, turned
// in 3-D with a deep box; drawn anti-aliased when smooth.
class TGalleryChart : public TCustomChart {
  SURVEY_CLASS(TGalleryChart, TCustomChart)
public:
  explicit TGalleryChart(TComponent* AOwner);

  bool Smooth() const { return FSmooth; }
  // Off also switches the axis labels off.
  void SetSmooth(bool Value);
  // The panel the chart sits on, when it is a gallery panel.
  TChartGalleryPanel* GalleryPanel() const;
  // The focused look is the gradient background.
  bool HasFocusedLook();
  // The box of the variants arrow at the bottom-left corner (client pixels).
  TRect ArrowBox();
  // The hover frame: raised when the mouse enters, the chart's colour when it leaves.
  void DrawHoverFrame(bool Raised);
  void ChartAfterDraw(TObject* Sender);

protected:
  void PaintPanel() override;
  void MouseEnter() override;
  void MouseLeave() override;

private:
  void DrawSmooth();
  void DrawArrow(TCanvas* Canvas);
  bool FCreatingBitmap = false;
  bool FSmooth = false;
};

// The panel's charts; clearing the list frees them.
class TChartList : public TList {
  SURVEY_CLASS(TChartList, TList)
public:
  ~TChartList() override { Clear(); }
  TGalleryChart* ChartAt(Integer Index) const { return static_cast<TGalleryChart*>(Items(Index)); }
  void Clear();
};

class TChartGalleryPanel : public TCustomPanelNoCaption {
  SURVEY_CLASS(TChartGalleryPanel, TCustomPanelNoCaption)
public:
  explicit TChartGalleryPanel(TComponent* AOwner);
  ~TChartGalleryPanel() override;

  bool DisplaySub() const { return FDisplaySub; }
  void SetDisplaySub(bool Value) { FDisplaySub = Value; }
  bool FocusRotation() const { return FFocusRotation; }
  void SetFocusRotation(bool Value) { FFocusRotation = Value; }
  Integer NumRows() const { return FNumRows; }
  // Values below 1 raise ERangeError: the cells divide by them.
  void SetNumRows(Integer Value);
  Integer NumCols() const { return FNumCols; }
  void SetNumCols(Integer Value);
  bool Smooth() const { return FSmooth; }
  // Ignored while the panel is read from a stored form ("SmoothGallery" rules).
  void SetSmooth(bool Value);
  bool View3D() const { return FView3D; }
  void SetView3D(bool Value);
  // A chart was chosen (double click or Enter); the focused chart changed;
  // a variant was chosen in the variants popup.
  const TNotifyEvent& OnSelectedChart() const { return FOnSelectedChart; }
  void SetOnSelectedChart(TNotifyEvent Value) { FOnSelectedChart = std::move(Value); }
  const TNotifyEvent& OnChangeChart() const { return FOnChangeChart; }
  void SetOnChangeChart(TNotifyEvent Value) { FOnChangeChart = std::move(Value); }
  const TNotifyEvent& OnSubSelected() const { return FOnSubSelected; }
  void SetOnSubSelected(TNotifyEvent Value) { FOnSubSelected = std::move(Value); }

  // Whether a page shows function types (else series types).
  bool FunctionsGallery = false;
  // With a current series: grey out the types that refuse to replace it.
  bool CheckSeries = false;
  TChartSeries* CurrentSeries() const { return FCurrentSeries; }
  void SetCurrentSeries(TChartSeries* Value);
  // Set on a panel that shows the variants of one type (inside the popup,
  // or as the alternate gallery's panel): keys stay with the charts.
  bool IsSubGallery = false;

  TChartList* Charts() const { return FCharts.get(); }
  Integer ChartCount() const { return FCharts->Count(); }
  TGalleryChart* GalleryChartAt(Integer Index) const { return FCharts->ChartAt(Index); }
  TGalleryChart* SelectedChart() const { return FSelectedChart; }
  // The open variants popup, null when none.
  TForm* SubGalleryWindow() const { return FSubWindow; }
  // The cell size of the last layout.
  Integer CellWidth() const { return FCellWidth; }
  Integer CellHeight() const { return FCellHeight; }

  TGalleryChart* CreateGalleryChart(TPlotSeriesType* SeriesType);
  // Joins a chart made elsewhere (owned by the panel): listed, placed, its
  // click and focus select it, and it counts as enabled.
  void AddChart(TGalleryChart* Chart);
  void FillGalleryPage(const std::string& Page);
  // One chart per gallery variant of SeriesClass ("Normal" first), each
  // with its variant index in Tag; answers the number of variants.
  Integer FillVariants(TClass SeriesClass);
  // Frees every chart; nothing stays focused.
  void ClearCharts();
  // Leaves no chart selected (each gets its normal look); no event fires.
  void UnselectChart();
  virtual void SelectChart(TGalleryChart* Chart);
  void LayoutCharts();
  // Focuses the first enabled chart when none is, and gives every chart
  // its focused or normal look.
  void ShowSelectedFocus();
  bool GetSelectedType(TClass& SeriesClass, TClass& FunctionClass, Integer& SubIndex) const;
  // Opens the variants of the focused chart's type in a popup below it.
  void OpenSubGallery();
  // Handlers the panel installs on its enabled charts.
  void ChartEvent(TObject* Sender);
  void ChartDblClick(TObject* Sender);
  void ChartKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // Handles the keys of the panel and of its charts.
  void HandleKey(Word& Key, TShiftState Shift);

  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TChartGalleryPanel>& P);

protected:
  void Resize() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void CalcCellSize();
  void InstallHandlers(TGalleryChart* Chart);
  void PlaceChart(TGalleryChart* Chart, Integer Index);
  void ApplyMargins(TGalleryChart* Chart);
  void ApplyMaximizedLabels(TGalleryChart* Chart);
  void SetFocusedLook(TGalleryChart* Chart, bool Focused);
  void SubChartSelected(TObject* Sender);
  TGalleryChart* NewChart(const std::string& Title);

  std::unique_ptr<TChartList> FCharts;
  TGalleryChart* FSelectedChart = nullptr;
  TChartSeries* FCurrentSeries = nullptr;
  TForm* FSubWindow = nullptr;
  TChartGalleryPanel* FSubPanel = nullptr;
  Integer FCellWidth = 0, FCellHeight = 0;
  Integer FNumRows = 3, FNumCols = 4;
  bool FDisplaySub = true, FFocusRotation = true, FSmooth = false, FView3D = true;
  bool FSmoothRead = false;
  TNotifyEvent FOnSelectedChart, FOnChangeChart, FOnSubSelected;
};

// The rotation of a gallery chart, normal and focused.
constexpr Integer GalleryRotation = 335;
constexpr Integer GalleryFocusedRotation = 345;
