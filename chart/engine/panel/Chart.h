#pragma once
// The chart control: the axis panel with titles, walls and the legend,
// which turns mouse input into clicks on chart parts, zoom, undo zoom,
// panning and wheel scrolling.
#include "chart/engine/PlotEngine.h"

#include <memory>
#include <string>
#include <vector>

class TCustomChart;

// What lies under a point of a chart.
SURVEY_ENUM(TChartHitKind, chkNone, chkLegend, chkAxis, chkSeries, chkTitle, chkFoot, chkChartRect, chkMarks,
            chkSubTitle, chkSubFoot);

struct TChartHitInfo {
  TChartHitKind Kind = chkNone;
  Integer Index = -1;  // legend item or point; -1 when none
  TChartSeries* Series = nullptr;
  TChartAxis* Axis = nullptr;
};

// The saved range state of one axis (zoom and scroll restore it).
struct TAxisSavedScales {
  bool Automatic = true, AutomaticMinimum = true, AutomaticMaximum = true;
  Double Minimum = 0, Maximum = 0;
};
using TAllAxisSavedScales = std::vector<TAxisSavedScales>;

using TChartClickAxisEvent = TEvent<void(TCustomChart* Sender, TChartAxis* Axis, TMouseButton Button,
                                         TShiftState Shift, Integer X, Integer Y)>;
using TChartClickEvent = TEvent<void(TCustomChart* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TChartClickSeriesEvent = TEvent<void(TCustomChart* Sender, TChartSeries* Series, Integer ValueIndex,
                                           TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TChartClickTitleEvent = TEvent<void(TCustomChart* Sender, TChartTitle* ATitle, TMouseButton Button,
                                          TShiftState Shift, Integer X, Integer Y)>;
using TChartAllowScrollEvent = TEvent<void(TChartAxis* Sender, Double& AMin, Double& AMax, bool& AllowScroll)>;
using TOnGetLegendPos = TEvent<void(TCustomChart* Sender, Integer Index, Integer& X, Integer& Y, Integer& XColor)>;
using TOnGetLegendRect = TEvent<void(TCustomChart* Sender, TRect& Rect)>;
using TOnGetLegendText =
    TEvent<void(TCustomChart* Sender, TLegendStyle LegendStyle, Integer Index, std::string& LegendText)>;

// Opens the series editor of the chart editors (installed by them; none: nothing happens).
using TEditSeriesProc = void (*)(TComponent* Owner, TChartSeries* Series);
extern TEditSeriesProc EditSeriesHook;
// Opens the axis editor on Axis of Chart, modally (installed by the chart
// editors; none: nothing happens).
using TShowAxisEditorProc = void (*)(TCustomChart* Chart, TChartAxis* Axis);
extern TShowAxisEditorProc ShowAxisEditorHook;
// Opens the legend editor on the chart's legend with Caption, modally, and
// releases it (installed by the chart editors; none: nothing happens).
using TEditLegendProc = void (*)(TCustomChart* Chart, TChartLegend* Legend, const std::string& Caption);
extern TEditLegendProc EditLegendHook;

class TCustomChart : public TCustomAxisPanel {
  SURVEY_CLASS(TCustomChart, TCustomAxisPanel)
public:
  explicit TCustomChart(TComponent* AOwner);
  ~TCustomChart() override;

  TChartTitle* Title() const { return FTitle.get(); }
  TChartTitle* SubTitle() const { return FSubTitle.get(); }
  TChartFootTitle* Foot() const { return FFoot.get(); }
  TChartFootTitle* SubFoot() const { return FSubFoot.get(); }
  void SetTitle(TChartTitle* Value) { FTitle->TakeSettingsFrom(Value); }
  void SetSubTitle(TChartTitle* Value) { FSubTitle->TakeSettingsFrom(Value); }
  void SetFoot(TChartFootTitle* Value) { FFoot->TakeSettingsFrom(Value); }
  void SetSubFoot(TChartFootTitle* Value) { FSubFoot->TakeSettingsFrom(Value); }
  TChartWalls* Walls() const { return FWalls.get(); }
  TChartBackWall* BackWall() const { return FWalls->Back(); }
  TChartWall* LeftWall() const { return FWalls->Left(); }
  TChartWall* BottomWall() const { return FWalls->Bottom(); }
  TChartRightWall* RightWall() const { return FWalls->Right(); }
  // The back wall's pen.
  TChartPen* Frame() const { return FWalls->Back()->Frame(); }
  TChartLegend* Legend() const { return FLegend.get(); }
  void SetLegend(TChartLegend* Value) { FLegend->TakeSettingsFrom(Value); }
  TAllAxisSavedScales SavedAxisScales;

  TMouseButton ScrollMouseButton = mbRight;
  bool LimitZoom = false;
  bool PopupRequested = false;
  TChartAxis* PopupAxis = nullptr;
  TChartSeries* PopupSeries = nullptr;
  bool MouseOverAxis = false;
  Integer HintCount = 0;

  TChartAllowScrollEvent OnAllowScroll;
  TChartClickAxisEvent OnClickAxis;
  TChartClickEvent OnClickBackground, OnClickLegend;
  TChartClickSeriesEvent OnClickSeries;
  TChartClickTitleEvent OnClickTitle;
  TOnGetLegendPos OnGetLegendPos;
  TOnGetLegendRect OnGetLegendRect;
  TOnGetLegendText OnGetLegendText;

  // Legacy stored value: the back wall colour (solid once the chart is placed).
  void SetBackColor(TColor Value);

  TColor EffectiveBackColor() override;
  void FitChartRectToWalls() override;
  Integer WallSizeForAxis(TChartAxis* Axis) override;
  void PaintLegendAndTitles(bool BeforeSeries) override;
  void PaintLegendColorBox(const TRect& Rect) override;
  void PaintWalls() override;
  std::string LegendTextOf(TChartSeries* Series, Integer Index) override;
  void FilterLegendText(Integer Index, std::string& Text) override;
  bool IsColorUnused(TColor Color, bool CheckBackground, TChartSeries* Series) override;
  void UndoZoomDone() override;

  // Every part of the chart answers: legend items, series points and marks,
  // axes, titles and feet, the plot rectangle.
  TChartHitInfo PartAtPoint(TPoint P) { return PartAtPointEx(P, false); }
  TChartHitInfo PartAtPointEx(TPoint P, bool Strict);
  TChartSeries* FirstActiveSeries() const;
  std::string AxisTitleOrName(TChartAxis* Axis) const;
  void ZoomToValues(Double TopMin, Double TopMax, Double BottomMin, Double BottomMax, Double LeftMin,
                    Double LeftMax, Double RightMin, Double RightMax);
  virtual void ZoomToRectangle();
  void SaveAxisScales();
  // One wheel step: down adds 3 % of each vertical axis' range to both ends.
  void WheelScroll(bool Up);
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  // Names of the value lists of a series whose data source is a series.
  void EnumerateSourceValueNames(TChartSeries* Series, const std::function<void(const std::string&)>& Proc);

  // --- The Shift + right-click menus and stored settings (ChartPopup.cpp) ---
  // Each builds its menu anew and shows it at the mouse cursor; the chosen
  // command runs after the menu returns, from the event loop. X and Y are
  // the client point clicked (the screen point when the cursor is unknown).
  // Legend: "Options", "Visible", "X auto", "Y auto" (what the check boxes toggle).
  virtual void ShowLegendPopup(Integer X, Integer Y);
  // Axis (PopupAxis := Axis): "Options", "Default" (its snapshot), "Fix" (keep the range).
  virtual void ShowAxisPopup(TChartAxis* Axis, Integer X, Integer Y);
  // Series (PopupSeries := Series; none for EditingLocked series): "Options",
  // "Default" (its settings at creation), "Save" (its points as a text table).
  virtual void ShowSeriesPopup(TChartSeries* Series, Integer X, Integer Y);
  // The menu commands by item index.
  void LegendPopupClick(Integer Item);
  void AxisPopupClick(Integer Item);
  void SeriesPopupClick(Integer Item);
  // The menu last shown (a popup menu; null before the first). Its items
  // are read through ChartPopupItemCount / Caption / Checked (PlotPopupMenu.h).
  TComponent* PopupMenu() const { return FPopupMenu.get(); }
  // Keeps each of the left, right, top and bottom axes' settings string as
  // its DefaultSettings, for the axis menu's "Default".
  void SnapshotAxesDefaults();
  // Applies the settings string stored for the series' type in the ini file
  // beside the program (".in"): section Prefix + "_serie", key "ser_" + type name.
  void LoadSeriesSettingsFromIni(const std::string& Prefix, TChartSeries* Series);
  // Fired at the end of each legend command (sender the chart) and series
  // command (sender the series).
  TNotifyEvent OnAfterPopup;

  // The mouse entry points (also used by tests and embedding views).
  void ProcessMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ProcessMouseMove(TShiftState Shift, Integer X, Integer Y);
  void ProcessMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void DefineProperties(TFiler* Filer) override;

  bool StartZoomOrPan(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ShowMenu(const std::vector<std::string>& Captions, const std::vector<bool>& Checked,
                const std::function<void(Integer)>& Click, Integer X, Integer Y);
  bool ScrollAxesBy(bool Horizontal, Integer From, Integer To);
  bool HasAxesSeries() const;
  bool SideFacesViewer(bool Left);
  void PaintBackWall();
  // Draws Axis again with its grid lines restricted to the back wall part
  // (BackOnly) or to the side wall part.
  void DrawAxisGridPart(TChartAxis* Axis, bool BackOnly);
  void DrawTitles(bool CustomOnly);
  void SendToolsMouse(Integer Kind, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

  std::unique_ptr<TChartTitle> FTitle, FSubTitle;
  std::unique_ptr<TChartFootTitle> FFoot, FSubFoot;
  std::unique_ptr<TChartWalls> FWalls;
  std::unique_ptr<TChartLegend> FLegend;
  TPoint FPanPrevious;
  bool FPanSaved = false;
  // A press that a click handler took: moved past the drag distance it
  // starts the zoom or pan from where it was pressed all the same.
  struct TPendingDrag {
    bool Armed = false;
    TMouseButton Button = mbLeft;
    TShiftState Shift;
    TPoint From;
  } FPendingDrag;
  std::unique_ptr<TComponent> FPopupMenu;

private:
  void ReadBackColor(TReader* Reader);
  void ReadPaletteIndex(TReader* Reader);
  void WritePaletteIndex(TWriter* Writer);
};

class TChart : public TCustomChart {
  SURVEY_CLASS(TChart, TCustomChart)
public:
  explicit TChart(TComponent* AOwner) : TCustomChart(AOwner) {}
  static void Publish(TPublisher<TChart>& P);
};
