#pragma once
// The series list box: one owner-drawn row per series of a chart (type
// icon, active check box, colour box, title), in the chart's order. It
// follows the chart through its series events, and lets the user switch
// series on and off, recolour, retype, retitle, reorder, add and delete them.
#include "chart/engine/PlotEngine.h"
#include "platform/controls/StdCtrls.h"

#include <array>
#include <memory>
#include <string>

class TChartSeries;
class TCustomAxisPanel;
class TEdit;

// Hooks of the series gallery. The add hook answers the new series or null;
// the change-of-type hook shows the gallery for Series and answers the class
// chosen (replacing Series when the class changed), or null when cancelled.
using TAddSeriesGalleryProc = TChartSeries* (*)(TComponent* Owner, TCustomAxisPanel* Chart, TChartSeries* Current);
using TChangeSeriesTypeProc = TClass (*)(TComponent* Owner, TChartSeries*& Series);
extern TAddSeriesGalleryProc AddSeriesGalleryHook;
extern TChangeSeriesTypeProc ChangeSeriesTypeHook;

using TSeriesListEvent = TEvent<void(TObject* Sender, TChartSeries* Series)>;
using TSeriesOrderEvent = TEvent<void(TObject* Sender, TChartSeries* Series1, TChartSeries* Series2)>;
using TSeriesRowEvent = TEvent<void(TObject* Sender, Integer Index)>;

class TChartListBox : public TCustomListBox, public TPlotEventListener {
  SURVEY_CLASS(TChartListBox, TCustomListBox)
public:
  explicit TChartListBox(TComponent* AOwner);
  ~TChartListBox() override;

  // The column indexes.
  static constexpr Integer ColIcon = 0, ColActive = 1, ColColor = 2, ColTitle = 3;

  TCustomAxisPanel* Chart() const { return FChart; }
  void SetChart(TCustomAxisPanel* Value);
  bool AllowAddSeries() const { return FAllowAddSeries; }
  void SetAllowAddSeries(bool Value) { FAllowAddSeries = Value; }
  bool AllowDeleteSeries() const { return FAllowDeleteSeries; }
  void SetAllowDeleteSeries(bool Value) { FAllowDeleteSeries = Value; }
  bool AskDelete() const { return FAskDelete; }
  void SetAskDelete(bool Value) { FAskDelete = Value; }
  TCheckBoxesStyle CheckStyle() const { return FCheckStyle; }
  // cbsRadio keeps only the first active series active.
  void SetCheckStyle(TCheckBoxesStyle Value);
  bool EnableChangeColor() const { return FEnableChangeColor; }
  void SetEnableChangeColor(bool Value) { FEnableChangeColor = Value; }
  bool EnableDragSeries() const { return FEnableDragSeries; }
  void SetEnableDragSeries(bool Value) { FEnableDragSeries = Value; }
  bool EnableChangeType() const { return FEnableChangeType; }
  void SetEnableChangeType(bool Value) { FEnableChangeType = Value; }
  bool ShowActiveCheck() const { return FColumns[ColActive].Visible; }
  void SetShowActiveCheck(bool Value) { SetColumnVisible(ColActive, Value); }
  bool ShowSeriesColor() const { return FColumns[ColColor].Visible; }
  void SetShowSeriesColor(bool Value) { SetColumnVisible(ColColor, Value); }
  bool ShowSeriesIcon() const { return FColumns[ColIcon].Visible; }
  void SetShowSeriesIcon(bool Value) { SetColumnVisible(ColIcon, Value); }
  bool ShowSeriesTitle() const { return FColumns[ColTitle].Visible; }
  void SetShowSeriesTitle(bool Value) { SetColumnVisible(ColTitle, Value); }
  // The left edge of a column: the widths of the visible columns before it.
  Integer ColumnLeft(Integer Column) const;
  Integer ColumnWidth(Integer Column) const { return FColumns[static_cast<size_t>(Column)].Width; }

  // A list that mirrors the items (the series editor's series combo).
  TStrings* OtherItems() const { return FOtherItems; }
  void SetOtherItems(TStrings* Value) { FOtherItems = Value; }

  TChartSeries* SelectedSeries() const;
  // Null for -1 or an index past the last row.
  TChartSeries* SeriesAtRow(Integer Index) const;
  void SelectSeries(TChartSeries* Series);
  void SelectRow(Integer Index);
  void FillList(TChartSeries* Keep);
  TChartSeries* AddSeries();
  bool DeleteSeries();
  bool RenameSeries();
  void CloneSeries();
  void MoveUp();
  void MoveDown();
  void ChangeTypeOfSelected();
  void SelectAll();
  void ExchangeRows(Integer A, Integer B);
  // Starts the in-place title editor on the current row (F2).
  void StartTitleEditing();
  // Ends it; with Accept the text becomes the series' title.
  void EndTitleEditing(bool Accept);
  TEdit* TitleEditor() const { return FEditor; }

  void ReceiveEvent(TPlotEvent* Event) override;
  // An empty list given a parent has no current row.
  void SetParent(TWinControl* AParent) override;
  // Rows are dragged only within the list, onto another row.
  void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  void DragDrop(TObject* Source, Integer X, Integer Y) override;

  TSeriesListEvent OnChangeActive;
  TSeriesListEvent OnChangeColor;
  TSeriesOrderEvent OnChangeOrder;
  TSeriesRowEvent OnDblClickSeries;
  TNotifyEvent OnOtherItemsChange;
  TNotifyEvent OnRefresh;
  TSeriesListEvent OnRemovedSeries;
  // Accessors of the events for stored forms.
  const TSeriesListEvent& GetOnChangeActive() const { return OnChangeActive; }
  void SetOnChangeActive(TSeriesListEvent Value) { OnChangeActive = std::move(Value); }
  const TSeriesListEvent& GetOnChangeColor() const { return OnChangeColor; }
  void SetOnChangeColor(TSeriesListEvent Value) { OnChangeColor = std::move(Value); }
  const TSeriesOrderEvent& GetOnChangeOrder() const { return OnChangeOrder; }
  void SetOnChangeOrder(TSeriesOrderEvent Value) { OnChangeOrder = std::move(Value); }
  const TSeriesRowEvent& GetOnDblClickSeries() const { return OnDblClickSeries; }
  void SetOnDblClickSeries(TSeriesRowEvent Value) { OnDblClickSeries = std::move(Value); }
  const TNotifyEvent& GetOnOtherItemsChange() const { return OnOtherItemsChange; }
  void SetOnOtherItemsChange(TNotifyEvent Value) { OnOtherItemsChange = std::move(Value); }
  const TNotifyEvent& GetOnRefresh() const { return OnRefresh; }
  void SetOnRefresh(TNotifyEvent Value) { OnRefresh = std::move(Value); }
  const TSeriesListEvent& GetOnRemovedSeries() const { return OnRemovedSeries; }
  void SetOnRemovedSeries(TSeriesListEvent Value) { OnRemovedSeries = std::move(Value); }

  static void Publish(TPublisher<TChartListBox>& P);

protected:
  void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  struct TColumn {
    Integer Width = 0;
    bool Visible = true;
  };
  void SetColumnVisible(Integer Column, bool Value);
  // The column under X (-1 when none).
  Integer ColumnAt(Integer X) const;
  bool SeriesHasColorBox(TChartSeries* Series) const;
  bool EnsureSelection();
  void DoRefresh() { OnRefresh(this); }
  void EditorKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void EditorKeyPress(TObject* Sender, char16_t& Key);
  bool IsDestroying() const { return ComponentState().Contains(csDestroying); }

  TCustomAxisPanel* FChart = nullptr;
  std::array<TColumn, 4> FColumns;
  TStrings* FOtherItems = nullptr;
  TEdit* FEditor = nullptr;
  bool FAfterDblClick = false;
  TPoint FHitPoint{0, 0};
  bool FAllowAddSeries = true, FAllowDeleteSeries = true, FAskDelete = true;
  TCheckBoxesStyle FCheckStyle = cbsCheck;
  bool FEnableChangeColor = true, FEnableDragSeries = true, FEnableChangeType = true;
};
