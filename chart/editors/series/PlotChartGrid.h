#pragma once
// The chart data grid: the points of one series, or of every series of a
// chart side by side, with their labels and colours; values are edited in
// place, rows appended, inserted and deleted. Its navigator steps through
// the rows and drives the editing.
#include "chart/editors/common/PlotNavigator.h"
#include "chart/engine/PlotEngine.h"
#include "platform/controls/Grids.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class TCustomChart;

SURVEY_ENUM(TChartGridShow, cgsAuto, cgsNo, cgsYes);

class TChartGridNavigator;
class TCustomChartGrid;

using TChartGridEditingEvent = TEvent<void(TCustomChartGrid* Sender, Integer ACol, Integer ARow, bool& Allow)>;

class TCustomChartGrid : public TCustomGrid, public TPlotEventListener {
  SURVEY_CLASS(TCustomChartGrid, TCustomGrid)
public:
  explicit TCustomChartGrid(TComponent* AOwner);
  ~TCustomChartGrid() override;

  static constexpr Integer HeaderRows = 2;

  TCustomAxisPanel* Chart() const { return FChart; }
  void SetChart(TCustomAxisPanel* Value);
  TChartSeries* Series() const { return FSeries; }
  void SetSeries(TChartSeries* Value);
  bool ShowColors() const { return FShowColors; }
  void SetShowColors(bool Value);
  bool ShowLabels() const { return FShowLabels; }
  void SetShowLabels(bool Value);
  TChartGridShow ShowXValues() const { return FShowXValues; }
  void SetShowXValues(TChartGridShow Value);
  // The three-value mode: an X, Y, Z series (the first shown) laid out as a
  // table, its X values across, its Z values down and Y in the cells. It
  // shows only while the first series carries Z values of its own.
  bool Grid3D() const { return FGrid3D; }
  void SetGrid3D(bool Value);
  bool Grid3DShown() const { return FGrid3DShown; }
  static bool IsThreeValueSeries(TChartSeries* S) { return S && OwnZValues(S) != nullptr; }

  TNotifyEvent OnChangeColor;
  TChartGridEditingEvent OnEditingCell;

  // The series shown, in order.
  std::vector<TChartSeries*> ShownSeries() const;
  bool XColumnShown(Integer SeriesIndex) const;
  // The series of a value column and the value list it edits (null outside).
  TChartSeries* SeriesOfColumn(Integer ACol, Integer* ListIndex = nullptr) const;
  Integer ColorsColumn() const { return FShowColors && !FGrid3DShown ? 1 : -1; }
  Integer LabelsColumn() const {
    return FShowLabels && !FGrid3DShown ? (ColorsColumn() > 0 ? 2 : 1) : -1;
  }
  // The first column of values (past the index, colours and labels columns).
  Integer FirstValueColumn() const { return 1 + (ColorsColumn() > 0 ? 1 : 0) + (LabelsColumn() > 0 ? 1 : 0); }
  std::string CellText(Integer ACol, Integer ARow) const;
  void RecalcDimensions();

  bool CanEdit() const { return Options().Contains(goEditing); }
  void StartEditing();
  void CancelEditing();
  void PostEditing();
  void AppendRow();
  void InsertRow();
  void DeleteRow();
  // The point colour of the current cell's series (first shown series).
  TChartSeries* CurrentColorSeries() const;
  // The point of the current cell in that series; -1 where there is none.
  Integer CurrentPointIndex() const;
  void SetCurrentPointColor(TColor Color);
  // The colour dialog on the current point of the first shown series; a
  // changed colour is stored. Answers whether it changed.
  bool EditCurrentPointColor();

  std::string GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const std::string& Value) override;
  void ReceiveEvent(TPlotEvent* Event) override;

  TChartGridNavigator* Navigator() const { return FNavigator; }
  std::function<void()> LayoutChangedHook;
  std::function<void(Integer Row)> CellSelectedHook;

protected:
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  bool SelectCell(Integer ACol, Integer ARow) override;
  bool CanEditShow() override;
  void EditorHidden(Integer ACol, Integer ARow, bool Cancelled) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

private:
  friend class TChartGridNavigator;
  void Listen(TCustomAxisPanel* Chart);
  void Rebuild();
  bool ApplyText(Integer ACol, Integer ARow, const std::string& Text, bool EditorClosed);
  void LayoutChanged() {
    if (LayoutChangedHook) LayoutChangedHook();
  }
  TChartSeries* RowSeries() const;
  // Points typed, recoloured, added or deleted here belong to the series
  // from now on: the chart stores them with itself.
  static void MarkOwnData(TChartSeries* S) { S->DataFromStream = true; }
  // A data row of the colours column whose point exists in the first shown series.
  bool IsPointColorCell(Integer ACol, Integer ARow) const;

  // Three-value mode (PlotChartGrid3D.cpp): the distinct X and Z values in
  // ascending order and, for each cell holding one, its point (the first
  // point at that X and Z).
  struct TTable3D {
    std::vector<Double> Xs, Zs;
    std::unordered_map<Int64, Integer> Points;
    void Build(TChartSeries* S);
    void Clear();
    Integer PointAt(Integer XIndex, Integer ZIndex) const;
  };
  // A value as its cell shows it; a typed text as a value of the list.
  static std::string FormatValue(TChartSeries* S, TChartValueList* L, Double V);
  static bool TextToValue(TChartValueList* L, const std::string& Text, Double& V);
  void RecalcDimensions3D(TChartSeries* S);
  // The point of a value cell of the table; -1 for an empty cell.
  Integer PointAt3D(Integer ACol, Integer ARow) const;
  std::string CellText3D(Integer ACol, Integer ARow) const;
  bool ApplyText3D(Integer ACol, Integer ARow, const std::string& Text, bool EditorClosed);
  void DeleteRow3D();

  TCustomAxisPanel* FChart = nullptr;
  TCustomAxisPanel* FListened = nullptr;
  TChartSeries* FSeries = nullptr;
  TChartGridNavigator* FNavigator = nullptr;
  bool FShowColors = false, FShowLabels = true;
  TChartGridShow FShowXValues = cgsAuto;
  bool FGrid3D = false, FGrid3DShown = false;
  TTable3D FTable3D;
  // One entry per shown series: whether its X column is shown.
  std::vector<bool> FXShown;
  std::string FStartText, FPendingText;
  bool FPending = false, FWasEmpty = false;
};

class TChartGrid : public TCustomChartGrid {
  SURVEY_CLASS(TChartGrid, TCustomChartGrid)
public:
  explicit TChartGrid(TComponent* AOwner) : TCustomChartGrid(AOwner) {}
  static void Publish(TPublisher<TChartGrid>& P);
};

class TChartGridNavigator : public TCustomPlotNavigator {
  SURVEY_CLASS(TChartGridNavigator, TCustomPlotNavigator)
public:
  explicit TChartGridNavigator(TComponent* AOwner);
  ~TChartGridNavigator() override;
  TCustomChartGrid* Grid() const { return FGrid; }
  void SetGrid(TCustomChartGrid* Value);
  void EnableButtons() override;
  void EnableButtonsForRow(Integer Row);
  void ButtonClicked(TPlotNavigateBtn Button) override;
  static void Publish(TPublisher<TChartGridNavigator>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TCustomChartGrid* FGrid = nullptr;
};

void RegisterChartGridClasses();
void UnregisterChartGridClasses();
