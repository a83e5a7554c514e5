#pragma once
// The framework grid: TCustomGrid (rows and columns of cells with fixed
// rows and columns at the top and left, widths and heights, scrolling, a
// current cell and a range selection, mouse sizing and moving, keyboard
// navigation and an in-place editor), TDrawGrid (cells drawn by OnDrawCell)
// and TStringGrid (a text and an object slot per cell).
//
// Sizes are kept sparse: a default and the sizes that differ from it, with
// prefix sums over those, so that a grid of a million rows places any row
// in logarithmic time. The vertical scroll bar runs 0..127 whatever the row
// count; its thumb maps onto the rows proportionally.
#include "platform/controls/Controls.h"
#include "platform/controls/Mask.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A grid operation out of range (a fixed count not below the count, an index outside the grid).
SURVEY_DECLARE_EXCEPTION(EInvalidGridOperation, Exception);

SURVEY_ENUM(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
            goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs,
            goRowSelect, goAlwaysShowEditor, goThumbTracking, goFixedColClick, goFixedRowClick,
            goFixedHotTrack);
using TGridOptions = TSet<TGridOption>;
SURVEY_ENUM(TGridDrawStateItem, gdSelected, gdFocused, gdFixed, gdHotTrack, gdPressed);
using TGridDrawState = TSet<TGridDrawStateItem>;
SURVEY_ENUM(TGridState, gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving);

struct TGridCoord {
  Integer X = 0, Y = 0;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};
// A block of cells, corners included.
struct TGridRect {
  Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
  bool Contains(Integer ACol, Integer ARow) const {
    return ACol >= Left && ACol <= Right && ARow >= Top && ARow <= Bottom;
  }
};

using TDrawCellEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect)>;
using TGetEditEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, std::string& Value)>;
using TSetEditEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, const std::string& Value)>;
using TMovedEvent = TEvent<void(TObject* Sender, Integer FromIndex, Integer ToIndex)>;

// Sizes along one axis: a count, a default and the sizes that differ.
class TGridAxis {
public:
  Integer Count() const { return FCount; }
  void SetCount(Integer Value);
  Integer DefaultSize() const { return FDefault; }
  // Drops every size of its own: all take the new default.
  void SetDefaultSize(Integer Value);
  Integer Size(Integer Index) const;
  void SetSize(Integer Index, Integer Value);
  // Sum of the sizes of 0 .. Index - 1.
  Int64 Offset(Integer Index) const;
  // Index Count items at At (default size), remove them, or move one.
  void Insert(Integer At, Integer N);
  void Remove(Integer At, Integer N);
  void Move(Integer From, Integer To);
  bool HasOwnSizes() const { return !FSizes.empty(); }
  // Keeps the items whose flag is set, in order, in one pass.
  void Filter(const std::vector<char>& Keep);
  // Item I takes the size item Order[I] had (Order a permutation of 0 .. Count - 1), in one pass.
  void Permute(const std::vector<Integer>& Order);
  // Inserts items at their final positions (ascending) with their sizes, in one pass.
  void Merge(const std::vector<Integer>& Positions, const std::vector<Integer>& Sizes);
  // Every size above 0 that stays above 0 grows by Delta (zero sizes stay), in one pass.
  void GrowPositive(Integer Delta);

private:
  void Rebuild() const;
  Integer FCount = 0;
  Integer FDefault = 0;
  std::map<Integer, Integer> FSizes;
  // Keys of FSizes in order and the sum of their differences from the default so far.
  mutable std::vector<Integer> FKeys;
  mutable std::vector<Int64> FDeltas;
  mutable bool FValid = true;
};

class TCustomGrid;

// The editor that opens over the current cell: a masked edit that hands
// its text back to the grid and passes navigation keys on to it.
class TInplaceEdit : public TCustomMaskEdit {
  SURVEY_CLASS(TInplaceEdit, TCustomMaskEdit)
public:
  explicit TInplaceEdit(TComponent* AOwner);
  TCustomGrid* Grid() const { return FGrid; }
  // Places the editor over the cell rectangle and shows it.
  virtual void Move(const TRect& Loc);
  void Hide();
  bool Visible() const { return FShown; }
  // Puts the grid's text of the current cell into the editor.
  virtual void UpdateContents();
  void SelectAll() { TCustomMaskEdit::SelectAll(); }
  // Without a mask the text wraps at word ends onto further lines.
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // The lines the text takes at the editor's width: start and length of each.
  std::vector<std::pair<Integer, Integer>> WrappedLines();
  // With word wrap (multi-line) a typed Enter breaks the line instead of
  // going to the grid.
  bool WantReturn() const { return FWantReturn; }
  void SetWantReturn(bool Value) { FWantReturn = Value; }
  // The text stands in the middle of the editor's height (wrapped lines as
  // one block) instead of at its top; one line always stands in the middle.
  bool VCentre() const { return FVCentre; }
  void SetVCentre(bool Value);
  // The wrapped line that holds a character (the caret place after it counts).
  Integer LineOfChar(Integer Index);
  Integer CharAtPos(TPoint Pos) override;
  TPoint PosOfChar(Integer Index) override;

  void Dispatch(TMessage& Message) override;

protected:
  friend class TCustomGrid;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void Change() override;
  void DoExit() override;
  void Paint() override;
  bool MultiLine() const override { return FWordWrap && !IsMasked(); }
  // The top of the first wrapped line in the text rectangle.
  Integer LinesTop(const TRect& TR, Integer LineCount, Integer LineHeight) const;
  TCustomGrid* FGrid = nullptr;
  bool FShown = false;
  bool FVCentre = false;
  bool FWordWrap = false;
  bool FWantReturn = false;
};

class TCustomGrid : public TCustomControl {
  SURVEY_CLASS(TCustomGrid, TCustomControl)
public:
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  // Dimensions.
  Integer ColCount() const { return FCols.Count(); }
  void SetColCount(Integer Value) { SetCount(true, Value); }
  Integer RowCount() const { return FRows.Count(); }
  void SetRowCount(Integer Value) { SetCount(false, Value); }
  Integer FixedCols() const { return FFixedCols; }
  void SetFixedCols(Integer Value) { SetFixed(true, Value); }
  Integer FixedRows() const { return FFixedRows; }
  void SetFixedRows(Integer Value) { SetFixed(false, Value); }
  Integer DefaultColWidth() const { return FCols.DefaultSize(); }
  void SetDefaultColWidth(Integer Value);
  Integer DefaultRowHeight() const { return FRows.DefaultSize(); }
  void SetDefaultRowHeight(Integer Value);
  Integer ColWidths(Integer Index) const;
  void SetColWidths(Integer Index, Integer Value) { SetSize(true, Index, Value); }
  Integer RowHeights(Integer Index) const;
  void SetRowHeights(Integer Index, Integer Value) { SetSize(false, Index, Value); }
  // Pixels from the left of column 0 to the left of Index (top of row Index).
  Int64 ColOffset(Integer Index) const { return FCols.Offset(Index) + Int64(Index) * FGridLineWidth; }
  Int64 RowOffset(Integer Index) const { return FRows.Offset(Index) + Int64(Index) * FGridLineWidth; }
  Integer GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(Integer Value);
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions Value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

  // The current cell and the selection.
  Integer Col() const { return FCurrent.X; }
  void SetCol(Integer Value) { FocusCell(Value, FCurrent.Y, true); }
  Integer Row() const { return FCurrent.Y; }
  void SetRow(Integer Value) { FocusCell(FCurrent.X, Value, true); }
  TGridRect Selection() const;
  void SetSelection(const TGridRect& Value);
  // Moves the current cell (asking SelectCell) and scrolls it into view.
  void FocusCell(Integer ACol, Integer ARow, bool MoveAnchor);
  // The first scrolling row and column shown.
  Integer TopRow() const { return FTopLeft.Y; }
  void SetTopRow(Integer Value);
  Integer LeftCol() const { return FTopLeft.X; }
  void SetLeftCol(Integer Value);
  // Scrolling rows and columns that fit wholly in the client area (at least 1).
  Integer VisibleRowCount();
  Integer VisibleColCount();
  // The last row and column shown, wholly or in part.
  Integer LastVisibleRow();
  Integer LastVisibleCol();
  TGridState GridState() const { return FGridState; }

  // Geometry: the client rectangle of a cell without its grid lines; empty
  // when the cell is not shown.
  TRect CellRect(Integer ACol, Integer ARow);
  // A rectangle of the left-to-right layout where the grid shows it:
  // mirrored in the client area when the grid lays out right to left
  // (BiDiMode bdRightToLeft puts column 0 at the right edge).
  TRect LayoutRect(const TRect& R);
  // The cell under a client point; -1, -1 outside every cell.
  void MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow);
  TGridCoord MouseCoord(Integer X, Integer Y);
  // Sum of the widths of the fixed columns with their lines, and the heights of the fixed rows.
  Integer FixedWidth() const;
  Integer FixedHeight() const;

  // Repaint requests.
  void InvalidateCell(Integer ACol, Integer ARow);
  void InvalidateRow(Integer ARow);
  void InvalidateCol(Integer ACol);
  void InvalidateGrid() { Invalidate(); }

  // Row and column moves and deletions; cell contents travel with them.
  void MoveColumn(Integer FromIndex, Integer ToIndex);
  void MoveRow(Integer FromIndex, Integer ToIndex);
  void DeleteColumn(Integer ACol);
  void DeleteRow(Integer ARow);

  // The in-place editor.
  bool EditorMode() const { return FEditorMode; }
  void SetEditorMode(bool Value);
  TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
  void ShowEditor();
  // Closes the editor keeping what was typed; CloseEditor(true) puts the
  // cell's text from before back.
  void HideEditor();
  void CloseEditor(bool Cancel);

  // Events.
  const TDrawCellEvent& OnDrawCell() const { return FOnDrawCell; }
  void SetOnDrawCell(TDrawCellEvent Value) { FOnDrawCell = std::move(Value); }
  const TSelectCellEvent& OnSelectCell() const { return FOnSelectCell; }
  void SetOnSelectCell(TSelectCellEvent Value) { FOnSelectCell = std::move(Value); }
  const TGetEditEvent& OnGetEditText() const { return FOnGetEditText; }
  void SetOnGetEditText(TGetEditEvent Value) { FOnGetEditText = std::move(Value); }
  const TGetEditEvent& OnGetEditMask() const { return FOnGetEditMask; }
  void SetOnGetEditMask(TGetEditEvent Value) { FOnGetEditMask = std::move(Value); }
  const TSetEditEvent& OnSetEditText() const { return FOnSetEditText; }
  void SetOnSetEditText(TSetEditEvent Value) { FOnSetEditText = std::move(Value); }
  const TNotifyEvent& OnTopLeftChanged() const { return FOnTopLeftChanged; }
  void SetOnTopLeftChanged(TNotifyEvent Value) { FOnTopLeftChanged = std::move(Value); }
  const TMovedEvent& OnColumnMoved() const { return FOnColumnMoved; }
  void SetOnColumnMoved(TMovedEvent Value) { FOnColumnMoved = std::move(Value); }
  const TMovedEvent& OnRowMoved() const { return FOnRowMoved; }
  void SetOnRowMoved(TMovedEvent Value) { FOnRowMoved = std::move(Value); }

  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TCustomGrid>& P);

  // The text the editor shows and the text it hands back (public so that
  // the editor and descendants' helpers reach them).
  virtual std::string GetEditText(Integer ACol, Integer ARow);
  virtual void SetEditText(Integer ACol, Integer ARow, const std::string& Value);
  virtual std::string GetEditMask(Integer ACol, Integer ARow);
  virtual Integer GetEditLimit() { return 0; }

protected:
  friend class TInplaceEdit;
  // Painting: Paint draws the visible cells through DrawCell and the grid
  // lines between them.
  void Paint() override;
  virtual void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState);
  virtual bool SelectCell(Integer ACol, Integer ARow);
  virtual bool CanEditShow();
  virtual bool CanEditModify() { return true; }
  virtual bool CanEditAcceptKey(char16_t Key) { (void)Key; return true; }
  virtual TInplaceEdit* CreateEditor();
  // After the editor closed over a cell: kept (its text went through
  // SetEditText) or cancelled (the cell got its text from before back).
  virtual void EditorHidden(Integer ACol, Integer ARow, bool Cancelled) { (void)ACol; (void)ARow; (void)Cancelled; }
  virtual void TopLeftChanged();
  virtual void SizeChanged(Integer OldColCount, Integer OldRowCount) { (void)OldColCount; (void)OldRowCount; }
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  virtual void ColumnMoved(Integer FromIndex, Integer ToIndex);
  virtual void RowMoved(Integer FromIndex, Integer ToIndex);
  // Storage hooks of descendants that keep cell contents.
  virtual void MoveCellContents(bool IsColumn, Integer FromIndex, Integer ToIndex) {
    (void)IsColumn; (void)FromIndex; (void)ToIndex;
  }
  virtual void CountChanging(Integer NewColCount, Integer NewRowCount) { (void)NewColCount; (void)NewRowCount; }
  // The sizing or moving zone under a client point.
  virtual void CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index,
                               Integer& SizingPos, Integer& SizingOfs);
  // Moves the current cell by keyboard (the anchor stays with Shift and range selection).
  void MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor, bool Show);
  void ClampInView(Integer ACol, Integer ARow);
  // Sets both bars from the top-left cell; descendants may refine them after.
  virtual void UpdateScrollRange();
  // After rows were taken out or put back directly: the current cell, the
  // anchor and the top row stay inside the rows there are.
  void RowsRearranged();
  void UpdateEdit();
  void InvalidateRect(const TRect& R);
  void InvalidateSelection(const TGridRect& Sel);
  // Row shown at a client y (from TopRow down) and its top; -1 past the last.
  Integer RowAtY(Integer Y, Integer* Top = nullptr);
  Integer ColAtX(Integer X, Integer* Left = nullptr);
  Integer MaxTopRow();
  Integer MaxLeftCol();

  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DoExit() override;
  void DefineProperties(TFiler* Filer) override;

  TGridAxis FCols, FRows;
  Integer FFixedCols = 1, FFixedRows = 1;
  Integer FGridLineWidth = 1;
  TGridOptions FOptions;
  TColor FFixedColor = clBtnFace;
  TScrollStyle FScrollBars = ssBoth;
  bool FDefaultDrawing = true;
  TBorderStyle FBorderStyle = bsSingle;
  TGridCoord FCurrent{1, 1}, FAnchor{1, 1}, FTopLeft{1, 1};
  TGridState FGridState = gsNormal;
  Integer FSizingIndex = -1, FSizingPos = 0, FSizingOfs = 0;
  Integer FMoveIndex = -1, FMovePos = -1;
  bool FEditorMode = false;
  TInplaceEdit* FInplaceEdit = nullptr;
  bool FInplaceShowing = false;
  std::string FEditOrigText;  // the cell's edit text when the editor opened
  Integer FUpdatingScroll = 0;

private:
  // One direction of the grid: sizes, fixed count, first scrolling index,
  // client extent and line width.
  struct TAxisView {
    const TGridAxis& Axis;
    Integer Fixed, First, Client, Line;
  };
  TAxisView View(bool Cols);
  static Integer IndexAt(const TAxisView& V, Integer Pos, Integer* Start);
  static Integer FixedExtent(const TAxisView& V);
  static Integer LastShown(const TAxisView& V);
  static Integer WhollyShown(const TAxisView& V);
  static Integer MaxFirst(const TAxisView& V);
  static Integer FirstToShow(const TAxisView& V, Integer Index);
  void SetCount(bool Cols, Integer Value);
  void SetFixed(bool Cols, Integer Value);
  void SetSize(bool Cols, Integer Index, Integer Value);
  void CheckIndex(bool Cols, Integer Index) const;
  void ScrollMessage(TMessage& Message, bool Vertical);
  void DrawSizingLine();
  TDrawCellEvent FOnDrawCell;
  TSelectCellEvent FOnSelectCell;
  TGetEditEvent FOnGetEditText, FOnGetEditMask;
  TSetEditEvent FOnSetEditText;
  TNotifyEvent FOnTopLeftChanged;
  TMovedEvent FOnColumnMoved, FOnRowMoved;
};

// A grid whose cells OnDrawCell paints.
class TDrawGrid : public TCustomGrid {
  SURVEY_CLASS(TDrawGrid, TCustomGrid)
public:
  explicit TDrawGrid(TComponent* AOwner);
  static void Publish(TPublisher<TDrawGrid>& P);
};

// The text of one cell in 16 bytes: up to 15 bytes inline, longer texts
// on the heap.
class TCellText {
public:
  TCellText() noexcept { Clear(); }
  ~TCellText() { Release(); }
  TCellText(TCellText&& Other) noexcept {
    std::memcpy(FRaw, Other.FRaw, sizeof FRaw);
    Other.Clear();
  }
  TCellText& operator=(TCellText&& Other) noexcept {
    if (this != &Other) {
      Release();
      std::memcpy(FRaw, Other.FRaw, sizeof FRaw);
      Other.Clear();
    }
    return *this;
  }
  TCellText(const TCellText&) = delete;
  TCellText& operator=(const TCellText&) = delete;
  void Assign(std::string_view S);
  std::string_view View() const {
    if (IsHeap()) return {FHeap.Ptr, FHeap.Len};
    return {FRaw, static_cast<size_t>(FRaw[15])};
  }
  bool Empty() const { return !IsHeap() && FRaw[15] == 0; }
  void Reset() {
    Release();
    Clear();
  }

private:
  static constexpr char HeapTag = static_cast<char>(0xFF);
  bool IsHeap() const { return FRaw[15] == HeapTag; }
  void Clear() { std::memset(FRaw, 0, sizeof FRaw); }
  void Release() {
    if (IsHeap()) std::free(FHeap.Ptr);
  }
  struct THeap {
    char* Ptr;
    uint32_t Len;
    char Pad[3];
    char Tag;
  };
  union {
    char FRaw[16];
    THeap FHeap;
  };
};
static_assert(sizeof(TCellText) == 16, "a cell text takes 16 bytes");

// Cell texts in one block. Fresh room comes zeroed from the system (an empty
// text is all zero bytes), so that a large grid touches its memory only where
// it writes; texts move by their bytes.
class TCellBlock {
public:
  TCellBlock() = default;
  ~TCellBlock();
  TCellBlock(const TCellBlock&) = delete;
  TCellBlock& operator=(const TCellBlock&) = delete;
  size_t Size() const { return FSize; }
  // Grows with empty texts or shrinks, emptying what it drops.
  void Resize(size_t N);
  void Swap(TCellBlock& Other) noexcept {
    std::swap(FData, Other.FData);
    std::swap(FSize, Other.FSize);
    std::swap(FCapacity, Other.FCapacity);
  }
  TCellText& operator[](size_t I) { return FData[I]; }
  const TCellText& operator[](size_t I) const { return FData[I]; }
  TCellText* begin() { return FData; }

private:
  TCellText* FData = nullptr;
  size_t FSize = 0, FCapacity = 0;
};

// A grid of text cells, each with an object slot. The texts of all rows lie
// in one block, row after row; a row's place in it (its slot) stays while
// rows are inserted, removed or moved, which only reorder the slot list.
// Objects are kept only where one is set.
class TStringGrid : public TDrawGrid {
  SURVEY_CLASS(TStringGrid, TDrawGrid)
public:
  explicit TStringGrid(TComponent* AOwner);
  ~TStringGrid() override;

  std::string Cells(Integer ACol, Integer ARow) const { return std::string(CellView(ACol, ARow)); }
  // The text without a copy; valid until the cell changes.
  std::string_view CellView(Integer ACol, Integer ARow) const;
  // CellView of column ACol for each of Rows[0, N) into Out, reading the
  // store ahead: rows that were moved lie scattered through it.
  void ColumnViews(Integer ACol, const Integer* Rows, size_t N, std::string_view* Out) const;
  void SetCells(Integer ACol, Integer ARow, std::string_view Value);
  // The object slot (not owned by the grid).
  TObject* Objects(Integer ACol, Integer ARow) const;
  void SetObjects(Integer ACol, Integer ARow, TObject* Value);
  // Calls Proc for every cell that holds an object.
  void ForEachObject(const std::function<void(Integer ACol, Integer ARow, TObject* Obj)>& Proc) const;
  // Empties the text and object slot of every cell in rows [From, To].
  void ClearRowRange(Integer From, Integer To);
  static void Publish(TPublisher<TStringGrid>& P);

  std::string GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const std::string& Value) override;

protected:
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  void MoveCellContents(bool IsColumn, Integer FromIndex, Integer ToIndex) override;
  void CountChanging(Integer NewColCount, Integer NewRowCount) override;
  // Whole rows: rotates rows [First, Last) so that Middle comes first (the
  // rows' heights are the caller's), and swaps two rows.
  void RotateRows(Integer First, Integer Middle, Integer Last);
  void SwapRowContents(Integer Row1, Integer Row2);
  // Row I takes the texts, objects and height that row Order[I] had
  // (Order a permutation of 0 .. RowCount - 1), in one pass.
  void PermuteRows(const std::vector<Integer>& Order);
  // Takes the display rows listed (ascending) out of the grid: their slots
  // and heights go to Slots and Heights, their texts and objects stay there.
  void TakeRowsOut(const std::vector<Integer>& Rows, std::vector<Integer>& Slots, std::vector<Integer>& Heights);
  // Puts rows kept aside back at their final display positions (ascending).
  void PutRowsBack(const std::vector<Integer>& Positions, const std::vector<Integer>& Slots,
                   const std::vector<Integer>& Heights);
  // The text of a cell of a row kept aside.
  std::string SlotText(Integer Slot, Integer ACol) const;
  // Drops the object references of rows [From, To] without freeing them.
  void DetachRowObjects(Integer From, Integer To);
  void CheckCell(Integer ACol, Integer ARow) const;
  // Cell writes that need no repaint (the grid has no window, or repaints whole).
  bool FQuietWrites = false;

private:
  static Int64 ObjectKey(Integer Slot, Integer ACol) { return (Int64(Slot) << 32) | Int64(Cardinal(ACol)); }
  TCellText& At(Integer ACol, Integer ARow) {
    return FStore[size_t(FRowSlot[size_t(ARow)]) * size_t(FStride) + size_t(ACol)];
  }
  const TCellText& At(Integer ACol, Integer ARow) const {
    return FStore[size_t(FRowSlot[size_t(ARow)]) * size_t(FStride) + size_t(ACol)];
  }
  void ClearSlot(Integer Slot);
  void Relayout(Integer Stride);
  TCellBlock FStore;
  std::vector<Integer> FRowSlot;
  std::vector<Integer> FFreeSlots;
  Integer FStride = 0;
  std::unordered_map<Int64, TObject*> FObjects;
};

// Registers the grid classes with the streaming.
void RegisterGridsClasses();
