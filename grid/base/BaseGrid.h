/*
 * Declares the string grid that gives single cells their own look, editor and merge state, and the
 * recorder for its committed edits. A cell's record sits in the grid's object slot and may be
 * missing, so code that reads it through RawCellProps has to test for null, while EnsureCellProps
 * serves code that needs one to exist. Block membership is held in those same records, which ties
 * merging, text lookup, navigation and pixel rectangles to them. The virtual operations let a
 * derived grid change drawing and text. Grid and recorder are linked through SetUndoRedo and
 * SetGrid.
 */
#pragma once
// The grid base: a string grid with a property record per cell (created on
// demand and kept in the cell's object slot), merged blocks of cells shown
// and edited as one, its own grid lines and cell backgrounds, cell text read
// through a display hook, navigation that treats a block as one cell, and
// the link to the undo recorder.
#include "platform/classes/Collection.h"
#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Exceptions.h"

#include <string>

// TExtStringGrid::CalcFooter catches this type around its column totals and leaves the footer cell
// empty, so a column calculation that cannot be done should raise this and not a plain Exception.
SURVEY_DECLARE_EXCEPTION(EExtGridError, Exception);

SURVEY_ENUM(TVAlignment, vtaTop, vtaCenter, vtaBottom);
SURVEY_ENUM(TEditorType, edNormal, edSpinEdit, edComboEdit, edComboList, edEditBtn, edCheckBox, edDateEdit,
            edDateEditUpDown, edTimeEdit, edButton, edDataCheckBox, edNumeric, edPositiveNumeric, edFloat,
            edCapital, edMixedCase, edPassword, edUnitEditBtn, edLowerCase, edUpperCase, edFloatSpinEdit,
            edTimeSpinEdit, edDateSpinEdit, edNumericEditBtn, edFloatEditBtn, edCustom, edRichEdit, edUniEdit,
            edUniComboEdit, edUniComboList);

class TBaseGrid;
class TExtGridUndoRedo;

using TGetDisplTextEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, std::string& Value)>;

// The properties of one cell. Span encoding: an unmerged cell has IsBaseCell
// and both spans -1; a block's base (top-left) cell has IsBaseCell and the
// spans W-1, H-1; every other cell of the block has its offsets from the base.
class TCellProperties : public TPersistent {
  SURVEY_CLASS(TCellProperties, TPersistent)
public:
  // Gives a record tied to no grid: ParentGrid stays null and the owner cell is 0, 0 until the
  // setters are called.
  TCellProperties() = default;
  TCellProperties(TBaseGrid* AGrid, Integer ACol, Integer ARow);
  ~TCellProperties() override;
  void Assign(TPersistent* Source) override;

  TBaseGrid* ParentGrid() const { return FParentGrid; }
  Integer OwnerCol() const { return FOwnerCol; }
  // Changes only the position noted in the record. The record itself stays in the slot it is in,
  // so code that moves records between cells has to update slot and owner position together.
  void SetOwnerCol(Integer Value) { FOwnerCol = Value; }
  Integer OwnerRow() const { return FOwnerRow; }
  void SetOwnerRow(Integer Value) { FOwnerRow = Value; }
  TObject* CellObject() const { return FCellObject; }
  // The cell's slot in the grid is taken by this record, so an object attached to the cell has its
  // place here. Only the pointer is stored; the setter frees nothing.
  void SetCellObject(TObject* Value) { FCellObject = Value; }
  // The cell's graphic (owned by the cell's graphic code); null when none.
  TObject* GraphicRef() const { return FGraphicRef; }
  void SetGraphicRef(TObject* Value) { FGraphicRef = Value; }
  TBrushStyle BrushStyle() const { return FBrushStyle; }
  void SetBrushStyle(TBrushStyle Value) { FBrushStyle = Value; }
  TColor BrushColor() const { return FBrushColor; }
  void SetBrushColor(TColor Value);
  TColor BrushColorTo() const { return FBrushColorTo; }
  void SetBrushColorTo(TColor Value);
  Integer FontSize() const { return FFontSize; }
  // The setters written inline here just store the value and repaint nothing, so a caller that
  // wants the change on screen has to invalidate the cell.
  void SetFontSize(Integer Value) { FFontSize = Value; }
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor Value) { FFontColor = Value; }
  TFontStyles FontStyle() const { return FFontStyle; }
  void SetFontStyle(TFontStyles Value) { FFontStyle = Value; }
  const std::string& FontName() const { return FFontName; }
  void SetFontName(const std::string& Value) { FFontName = Value; }
  // Example: in a block 3 columns wide and 2 rows high the base cell holds spans 2 and 1. The cell
  // in its lower right corner also holds 2 and 1, as offsets from the base, so IsBaseCell has to
  // be read before the spans mean anything.
  Integer CellSpanX() const { return FCellSpanX; }
  void SetCellSpanX(Integer Value) { FCellSpanX = Value; }
  Integer CellSpanY() const { return FCellSpanY; }
  void SetCellSpanY(Integer Value) { FCellSpanY = Value; }
  bool IsBaseCell() const { return FIsBaseCell; }
  void SetIsBaseCell(bool Value) { FIsBaseCell = Value; }
  Integer BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(Integer Value) { FBorderWidth = Value; }
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }
  TVAlignment VAlignment() const { return FVAlignment; }
  void SetVAlignment(TVAlignment Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  Integer PaintPass() const { return FPaintPass; }
  void SetPaintPass(Integer Value) { FPaintPass = Value; }
  Byte FooterCalcKind() const { return FFooterCalcKind; }
  // CalcFooter reads this from the records of the last row: 1 is the sum, 2 the average, 3 the row
  // count, 4 the minimum and 5 the maximum. With another value the footer cell is emptied.
  void SetFooterCalcKind(Byte Value) { FFooterCalcKind = Value; }
  TObject* FooterCalcRef() const { return nullptr; }
  Integer NodeLevel() const { return FNodeLevel; }
  void SetNodeLevel(Integer Value) { FNodeLevel = Value; }
  TEditorType Editor() const { return FEditor; }
  void SetEditor(TEditorType Value) { FEditor = Value; }
  // Read by TExtStringGrid::CanEditCell, whose event may still overrule it.
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TControl* Control() const { return FControl; }
  void SetControl(TControl* Value) { FControl = Value; }

  static void Publish(TPublisher<TCellProperties>& P);

private:
  void RepaintCell();
  TBaseGrid* FParentGrid = nullptr;
  Integer FOwnerCol = 0, FOwnerRow = 0;
  TObject* FCellObject = nullptr;
  TObject* FGraphicRef = nullptr;
  TBrushStyle FBrushStyle = bsSolid;
  // clNone means that the cell has no color of its own; GetCellColor then leaves the brush it was
  // given alone.
  TColor FBrushColor = clNone, FBrushColorTo = clNone;
  // 0 means no size of its own. In the same way clNone, an empty style set and an empty name leave
  // the font's color, style and name untouched.
  Integer FFontSize = 0;
  TColor FFontColor = clNone;
  TFontStyles FFontStyle;
  std::string FFontName;
  // Together with FIsBaseCell = true these values describe an unmerged cell, so a fresh record can
  // be put on a cell without making it part of a block.
  Integer FCellSpanX = -1, FCellSpanY = -1;
  bool FIsBaseCell = true;
  Integer FBorderWidth = 0;
  TColor FBorderColor = 0;
  TAlignment FAlignment = taLeftJustify;
  TVAlignment FVAlignment = vtaTop;
  // Starts at 0 while the grid's own pass number starts at 1, so a new record does not match the
  // grid's first pass.
  Integer FPaintPass = 0;
  bool FWordWrap = false;
  Byte FFooterCalcKind = 0;
  Integer FNodeLevel = 0;
  TEditorType FEditor = edNormal;
  bool FReadOnly = false;
  TControl* FControl = nullptr;
};

// One recorded edit.
class TUndoRedoItem : public TCollectionItem {
  SURVEY_CLASS(TUndoRedoItem, TCollectionItem)
public:
  explicit TUndoRedoItem(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  const std::string& Value() const { return FValue; }
  void SetValue(const std::string& V) { FValue = V; }
  const std::string& OrigValue() const { return FOrigValue; }
  void SetOrigValue(const std::string& V) { FOrigValue = V; }
  Integer Col() const { return FCol; }
  void SetCol(Integer V) { FCol = V; }
  Integer Row() const { return FRow; }
  void SetRow(Integer V) { FRow = V; }
  static void Publish(TPublisher<TUndoRedoItem>& P);

private:
  std::string FValue, FOrigValue;
  Integer FCol = 0, FRow = 0;
};

class TUndoRedoCollection : public TCollection {
  SURVEY_CLASS(TUndoRedoCollection, TCollection)
public:
  // The item class handed over here fixes what the collection creates, and the static_cast in Item
  // relies on it: an item of another class must not get into the collection.
  TUndoRedoCollection() : TCollection(TUndoRedoItem::StaticClass()) {}
  TUndoRedoItem* Item(Integer Index) const { return static_cast<TUndoRedoItem*>(Items(Index)); }
};

// Records the committed edits of the grid it is linked to.
class TExtGridUndoRedo : public TComponent {
  SURVEY_CLASS(TExtGridUndoRedo, TComponent)
public:
  explicit TExtGridUndoRedo(TComponent* AOwner);
  ~TExtGridUndoRedo() override;
  // 0: no limit.
  Integer MaxLevel() const { return FMaxLevel; }
  // Only stores the limit. Items already recorded are not trimmed at this point, even when the new
  // limit is lower than their number.
  void SetMaxLevel(Integer Value) { FMaxLevel = Value; }
  TUndoRedoCollection* Items() const { return FItems.get(); }
  // Copies the content into the recorder's own collection; the caller keeps the one it passed.
  void SetItems(TUndoRedoCollection* Value) { FItems->Assign(Value); }
  TBaseGrid* Grid() const { return FGrid; }
  void SetGrid(TBaseGrid* Value);
  // The item count after the last registration.
  Integer Level() const { return FLevel; }
  // Records one committed edit, dropping the oldest beyond MaxLevel.
  virtual void RecordUndoStep(Integer ACol, Integer ARow, const std::string& NewValue, const std::string& OldValue);
  static void Publish(TPublisher<TExtGridUndoRedo>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  Integer FMaxLevel = 0;
  std::unique_ptr<TUndoRedoCollection> FItems;
  // A raw pointer, the counterpart of FUndoRedo in the grid. The recorder overrides Notification,
  // the call through which components learn that another one is being removed.
  TBaseGrid* FGrid = nullptr;
  Integer FLevel = 0;
};

class TBaseGrid : public TStringGrid {
  SURVEY_CLASS(TBaseGrid, TStringGrid)
public:
  explicit TBaseGrid(TComponent* AOwner);
  ~TBaseGrid() override;

  // Answered from the grid's own flag, which starts as false; GridLineWidth likewise reads the
  // grid's own FBaseLineWidth.
  bool DefaultDrawing() const { return FBaseDefaultDrawing; }
  void SetDefaultDrawing(bool Value);
  Integer GridLineWidth() const { return FBaseLineWidth; }
  void SetGridLineWidth(Integer Value);
  TColor GridLineColor() const { return FGridLineColor; }
  void SetGridLineColor(TColor Value);
  const TGetDisplTextEvent& OnGetDisplText() const { return FOnGetDisplText; }
  // Does not repaint, so cells already on screen keep their text until they are next drawn.
  void SetOnGetDisplText(TGetDisplTextEvent Value) { FOnGetDisplText = std::move(Value); }
  TExtGridUndoRedo* UndoRedo() const { return FUndoRedo; }
  void SetUndoRedo(TExtGridUndoRedo* Value);
  Integer PaintPass() const { return FPaintPass; }
  bool LastRowHidden() const { return FLastRowHidden; }
  void SetLastRowHidden(bool Value);
  Integer BaseRowCount() const { return FBaseRowCount; }
  // Only notes a number and does not resize the grid; TExtStringGrid::SetRowCount stores the new
  // row count here after each change.
  void SetBaseRowCount(Integer Value) { FBaseRowCount = Value; }

  // Cell text: through merges and the display hook, and as stored.
  std::string ReadCellText(Integer ACol, Integer ARow);
  void WriteCellText(Integer ACol, Integer ARow, const std::string& Value);
  // Reads exactly this cell, without block lookup or display hook. For a covered cell of a block
  // that is its own stored text, not the text of the base cell.
  std::string RawCellText(Integer ACol, Integer ARow) const { return Cells(ACol, ARow); }
  void SetRawCellText(Integer ACol, Integer ARow, std::string_view Value) { SetCells(ACol, ARow, Value); }

  // Cell properties.
  TCellProperties* RawCellProps(Integer ACol, Integer ARow) const;
  // Overwrites the slot without freeing the record that was there, so the caller has to take care
  // of the old one first. ClearRect, for example, keeps the pointer, empties the slot and then
  // deletes the record.
  void SetRawCellProps(Integer ACol, Integer ARow, TCellProperties* Props) { SetObjects(ACol, ARow, Props); }
  bool CellPropsAssigned(Integer ACol, Integer ARow) const { return RawCellProps(ACol, ARow) != nullptr; }
  TCellProperties* EnsureCellProps(Integer ACol, Integer ARow);
  void SetCellProps(Integer ACol, Integer ARow, TCellProperties* Props);
  TObject* CellGraphicRef(Integer ACol, Integer ARow) const;
  void SetCellGraphicRef(Integer ACol, Integer ARow, TObject* Graphic);
  void FreeCellPropsRange(Integer Col1, Integer Row1, Integer Col2, Integer Row2);
  void DetachColumnProps(Integer ACol);
  void DetachRowProps(Integer ARow);
  void DetachCellProps(Integer ACol, Integer ARow);

  // Merged cells.
  virtual void MergeCellRange(Integer ACol, Integer ARow, Integer SpanX, Integer SpanY);
  virtual void SplitMergedCell(Integer ACol, Integer ARow);
  // X is the column and Y the row of the base cell. Events that take the row first therefore get
  // B.Y before B.X.
  TPoint BaseCellOf(Integer ACol, Integer ARow) const;
  // CellEditable uses this to refuse the covered cells of a block, so that editing takes place in
  // the base cell.
  bool CellIsBase(Integer ACol, Integer ARow) const;
  bool CellIsMerged(Integer ACol, Integer ARow) const;
  bool CellIsMergedX(Integer ACol, Integer ARow) const;
  bool CellIsMergedY(Integer ACol, Integer ARow) const;
  TPoint MergedCellSpan(Integer ACol, Integer ARow) const;
  bool SameMergeRows(Integer Row1, Integer Row2) const;

  // Pixel rectangles, valid also for cells scrolled out of view.
  TRect UnclippedCellRect(Integer ACol, Integer ARow);
  TRect SpannedCellRect(Integer ACol, Integer ARow);
  TPoint MergedCellPixelSize(Integer ACol, Integer ARow);
  void InvalidateCellArea(Integer ACol, Integer ARow);
  // The offset of the first column after the fixed ones is the width of all columns before it, so
  // no loop over the widths is needed.
  Integer FixedColsWidth() const { return static_cast<Integer>(FCols.Offset(FixedCols())); }
  Integer FixedRowsHeight() const { return static_cast<Integer>(FRows.Offset(FixedRows())); }

  // The virtual operations the grid control overrides, in their order.
  virtual bool DrawAsFixed(Integer ACol, Integer ARow);
  virtual Integer RowIndent(Integer ARow);
  virtual bool TreeLinesShown();
  virtual void DrawCellContent(TCanvas* ACanvas, Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState);
  virtual void LastRowChanged();
  // AState, ColorTo, HAlign and VAlign are references, and the brush and font are changed through
  // their pointers: an override alters what it was handed and returns nothing.
  virtual void CellAppearance(Integer ACol, Integer ARow, TGridDrawState& AState, bool Print, bool Select,
                              bool Remap, TBrush* ABrush, TColor& ColorTo, TFont* AFont, TAlignment& HAlign,
                              TVAlignment& VAlign);
  virtual void DisplayText(Integer ACol, Integer ARow, std::string& Value);

  std::string GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const std::string& Value) override;

  static void Publish(TPublisher<TBaseGrid>& P);

protected:
  void Paint() override;
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  bool SelectCell(Integer ACol, Integer ARow) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void TopLeftChanged() override;
  // Rows and columns that go free their cells' properties.
  void CountChanging(Integer NewColCount, Integer NewRowCount) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Moves the current cell to the base cell of its block.
  void SnapToBaseCell();
  // Frees the properties of every cell.
  void FreeAllCellProps();

  Integer FPaintPass = 1;

private:
  void PaintGradient(TCanvas* C, const TRect& R, TColor From, TColor To);
  bool FBaseDefaultDrawing = false;
  Integer FBaseLineWidth = 1;
  TColor FGridLineColor = clSilver;
  TGetDisplTextEvent FOnGetDisplText;
  TExtGridUndoRedo* FUndoRedo = nullptr;
  bool FLastRowHidden = false;
  Integer FBaseRowCount = 0;
};
