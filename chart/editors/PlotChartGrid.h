#pragma once
// The chart data grid: the points of one series, or of every series of a
// chart side by side, with their labels and colours; values are edited in
// place, rows appended, inserted and deleted. Its navigator steps through
// the rows and drives the editing.
#include "chart/editors/PlotNavigator.h"
#include "chart/engine/PlotEngine.h"
#include "platform/controls/Grids.h"

#include <functional>
#include <string>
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

  TNotifyEvent OnChangeColor;
  TChartGridEditingEvent OnEditingCell;

  // The series shown, in order.
  std::vector<TChartSeries*> ShownSeries() const;
  bool XColumnShown(Integer SeriesIndex) const;
  // The series of a value column and the value list it edits (null outside).
  TChartSeries* SeriesOfColumn(Integer ACol, Integer* ListIndex = nullptr) const;
  Integer ColorsColumn() const { return FShowColors ? 1 : -1; }
  Integer LabelsColumn() const { return FShowLabels ? (FShowColors ? 2 : 1) : -1; }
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

  TCustomAxisPanel* FChart = nullptr;
  TCustomAxisPanel* FListened = nullptr;
  TChartSeries* FSeries = nullptr;
  TChartGridNavigator* FNavigator = nullptr;
  bool FShowColors = false, FShowLabels = true;
  TChartGridShow FShowXValues = cgsAuto;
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
