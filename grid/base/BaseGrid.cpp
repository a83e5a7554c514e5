/*
 * Draws and navigates a string grid whose cells can carry their own appearance and be joined into
 * rectangular blocks. Records for single cells sit in the grid's object slots, are made on demand
 * and are freed by the grid; a cell without one stands alone. In a block one record is the base,
 * whose cell supplies the text, and the others point back to it, so reading, painting and focus
 * moves resolve a cell to its base first. Painting stamps the base with the current pass number to
 * paint a block once. A linked undo recorder and the grid drop their pointers when either is
 * destroyed.
 */
#include "grid/base/BaseGrid.h"

#include "platform/graphics/Colors.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

// ------------------------------------------------------------ TCellProperties

TCellProperties::TCellProperties(TBaseGrid* AGrid, Integer ACol, Integer ARow)
    : FParentGrid(AGrid), FOwnerCol(ACol), FOwnerRow(ARow) {}

TCellProperties::~TCellProperties() = default;

// The fields are copied directly except the word wrap, whose setter also asks for the repaint. The
// position is copied before that call, so the area repainted is the one at the source's column and
// row, in this record's own grid; FParentGrid is not taken over.
void TCellProperties::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TCellProperties*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FIsBaseCell = S->FIsBaseCell;
  FCellSpanX = S->FCellSpanX;
  FCellSpanY = S->FCellSpanY;
  FOwnerRow = S->FOwnerRow;
  FOwnerCol = S->FOwnerCol;
  FAlignment = S->FAlignment;
  FBorderColor = S->FBorderColor;
  FBorderWidth = S->FBorderWidth;
  FBrushColor = S->FBrushColor;
  FBrushStyle = S->FBrushStyle;
  FFontColor = S->FFontColor;
  FFontStyle = S->FFontStyle;
  FFontName = S->FFontName;
  FFontSize = S->FFontSize;
  FReadOnly = S->FReadOnly;
  FEditor = S->FEditor;
  FVAlignment = S->FVAlignment;
  SetWordWrap(S->FWordWrap);
  FNodeLevel = S->FNodeLevel;
  FControl = S->FControl;
}

// The grid widens the request to the whole block when the cell is merged. A record without a grid
// changes silently.
void TCellProperties::RepaintCell() {
  if (FParentGrid) FParentGrid->InvalidateCellArea(FOwnerCol, FOwnerRow);
}

void TCellProperties::SetBrushColor(TColor Value) {
  FBrushColor = Value;
  RepaintCell();
}

void TCellProperties::SetBrushColorTo(TColor Value) {
  FBrushColorTo = Value;
  RepaintCell();
}

void TCellProperties::SetVAlignment(TVAlignment Value) {
  FVAlignment = Value;
  RepaintCell();
}

void TCellProperties::SetWordWrap(bool Value) {
  FWordWrap = Value;
  RepaintCell();
}

void TCellProperties::Publish(TPublisher<TCellProperties>& P) {
  P.Property("OwnerCol", &TCellProperties::OwnerCol, &TCellProperties::SetOwnerCol);
  P.Property("OwnerRow", &TCellProperties::OwnerRow, &TCellProperties::SetOwnerRow);
  P.Property("CellObject", &TCellProperties::CellObject, &TCellProperties::SetCellObject);
  P.Property("BrushStyle", &TCellProperties::BrushStyle, &TCellProperties::SetBrushStyle).Default(bsSolid);
  P.Property("BrushColor", &TCellProperties::BrushColor, &TCellProperties::SetBrushColor).Type(TColorTypeInfo());
  P.Property("BrushColorTo", &TCellProperties::BrushColorTo, &TCellProperties::SetBrushColorTo)
      .Type(TColorTypeInfo());
  P.Property("FontSize", &TCellProperties::FontSize, &TCellProperties::SetFontSize);
  P.Property("FontColor", &TCellProperties::FontColor, &TCellProperties::SetFontColor).Type(TColorTypeInfo());
  P.Property("FontStyle", &TCellProperties::FontStyle, &TCellProperties::SetFontStyle);
  P.Property("CellSpanY", &TCellProperties::CellSpanY, &TCellProperties::SetCellSpanY);
  P.Property("CellSpanX", &TCellProperties::CellSpanX, &TCellProperties::SetCellSpanX);
  P.Property("BorderWidth", &TCellProperties::BorderWidth, &TCellProperties::SetBorderWidth);
  P.Property("BorderColor", &TCellProperties::BorderColor, &TCellProperties::SetBorderColor).Type(TColorTypeInfo());
  P.Property("Alignment", &TCellProperties::Alignment, &TCellProperties::SetAlignment);
  P.Property("VAlignment", &TCellProperties::VAlignment, &TCellProperties::SetVAlignment);
  P.Property("WordWrap", &TCellProperties::WordWrap, &TCellProperties::SetWordWrap);
  P.Property("IsBaseCell", &TCellProperties::IsBaseCell, &TCellProperties::SetIsBaseCell);
  P.Property("NodeLevel", &TCellProperties::NodeLevel, &TCellProperties::SetNodeLevel);
  P.Property("Editor", &TCellProperties::Editor, &TCellProperties::SetEditor);
  P.Property("FontName", &TCellProperties::FontName, &TCellProperties::SetFontName);
  P.Property("ReadOnly", &TCellProperties::ReadOnly, &TCellProperties::SetReadOnly);
  P.Property("Control", &TCellProperties::Control, &TCellProperties::SetControl);
}

// -------------------------------------------------------------- undo recorder

void TUndoRedoItem::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TUndoRedoItem*>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  FValue = S->FValue;
  FOrigValue = S->FOrigValue;
  FCol = S->FCol;
  FRow = S->FRow;
}

void TUndoRedoItem::Publish(TPublisher<TUndoRedoItem>& P) {
  P.Property("Value", &TUndoRedoItem::Value, &TUndoRedoItem::SetValue);
  P.Property("OrigValue", &TUndoRedoItem::OrigValue, &TUndoRedoItem::SetOrigValue);
  P.Property("Col", &TUndoRedoItem::Col, &TUndoRedoItem::SetCol);
  P.Property("Row", &TUndoRedoItem::Row, &TUndoRedoItem::SetRow);
}

TExtGridUndoRedo::TExtGridUndoRedo(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TUndoRedoCollection>()) {}

// The grid is told to let go only if it still points here, since another recorder may have been
// set on it in the meantime.
TExtGridUndoRedo::~TExtGridUndoRedo() {
  if (FGrid && FGrid->UndoRedo() == this) FGrid->SetUndoRedo(nullptr);
}

// Free notification is what lets Notification clear FGrid when the grid is destroyed first. The
// link back from the grid is not set here: TBaseGrid::SetUndoRedo sets both sides.
void TExtGridUndoRedo::SetGrid(TBaseGrid* Value) {
  if (FGrid == Value) return;
  if (FGrid) FGrid->RemoveFreeNotification(this);
  FGrid = Value;
  if (FGrid) FGrid->FreeNotification(this);
}

void TExtGridUndoRedo::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FGrid) FGrid = nullptr;
}

void TExtGridUndoRedo::RecordUndoStep(Integer ACol, Integer ARow, const std::string& NewValue,
                                      const std::string& OldValue) {
  // A limit of zero or less means no limit. At the limit the oldest step goes first, as deleting a
  // collection item also takes it out of the collection: with a limit of 3 and 3 items, item 0 is
  // deleted, the new one is added and FLevel is 3 again.
  if (FMaxLevel > 0 && FItems->Count() >= FMaxLevel) delete FItems->Items(0);
  auto* Item = FItems->AddItem<TUndoRedoItem>();
  Item->SetCol(ACol);
  Item->SetRow(ARow);
  Item->SetValue(NewValue);
  Item->SetOrigValue(OldValue);
  FLevel = FItems->Count();
}

void TExtGridUndoRedo::Publish(TPublisher<TExtGridUndoRedo>& P) {
  P.Property("MaxLevel", &TExtGridUndoRedo::MaxLevel, &TExtGridUndoRedo::SetMaxLevel).Default(0);
  P.Property("Items", &TExtGridUndoRedo::Items, &TExtGridUndoRedo::SetItems);
}

// ------------------------------------------------------------------ TBaseGrid

TBaseGrid::TBaseGrid(TComponent* AOwner) : TStringGrid(AOwner) {
  // The grid draws its own lines and backgrounds: the framework draws none.
  TStringGrid::SetDefaultDrawing(false);
  // With a framework line width of zero neighbouring cells adjoin, which the geometry below counts
  // on when it adds up sizes alone. The width to be drawn is kept in FBaseLineWidth.
  TStringGrid::SetGridLineWidth(0);
  SetOptions(Options() + TGridOptions{goDrawFocusSelected});
}

// The recorder is released, not deleted, while this grid can still answer its calls. The cell
// records are deleted here because the object slots hold plain pointers.
TBaseGrid::~TBaseGrid() {
  if (FUndoRedo) {
    FUndoRedo->RemoveFreeNotification(this);
    FUndoRedo->SetGrid(nullptr);
  }
  FreeAllCellProps();
}

// The pointers are gathered first and the slots emptied before the first delete, so neither the
// walk nor a row meets a freed record. Whatever sits in an object slot is deleted, so nothing
// owned elsewhere may be stored there.
void TBaseGrid::FreeAllCellProps() {
  std::vector<TObject*> Props;
  ForEachObject([&](Integer, Integer, TObject* Obj) { Props.push_back(Obj); });
  DetachRowObjects(0, RowCount() - 1);
  for (TObject* Obj : Props) delete Obj;
}

// Runs before the base class shrinks the grid, while the slots to be dropped can still be reached.
// Going from 5 x 10 to 3 x 8 (columns x rows) frees rows 8 to 9 over columns 0 to 4, then columns
// 3 to 4 over rows 0 to 7; the corner is not visited twice.
void TBaseGrid::CountChanging(Integer NewColCount, Integer NewRowCount) {
  if (NewRowCount < RowCount()) FreeCellPropsRange(0, NewRowCount, ColCount() - 1, RowCount() - 1);
  if (NewColCount < ColCount())
    FreeCellPropsRange(NewColCount, 0, ColCount() - 1, std::min(RowCount(), NewRowCount) - 1);
  TStringGrid::CountChanging(NewColCount, NewRowCount);
}

// The value is only remembered for the property. The framework's flag stays false, or it would
// paint its own background and text around DrawCell.
void TBaseGrid::SetDefaultDrawing(bool Value) {
  FBaseDefaultDrawing = Value;
  TStringGrid::SetDefaultDrawing(false);
}

// A negative width is refused before anything changes. Zero is allowed and leaves ordinary cells
// without lines, while fixed cells still get theirs.
void TBaseGrid::SetGridLineWidth(Integer Value) {
  if (Value < 0) throw EExtGridError("GridLineWidth must not be negative, got " + IntToStr(Value));
  FBaseLineWidth = Value;
  TStringGrid::SetGridLineWidth(0);
  Invalidate();
}

void TBaseGrid::SetGridLineColor(TColor Value) {
  if (FGridLineColor == Value) return;
  FGridLineColor = Value;
  Invalidate();
}

// The recorder is not owned. Free notification guards against it being destroyed first, and
// SetGrid completes the link from the other side.
void TBaseGrid::SetUndoRedo(TExtGridUndoRedo* Value) {
  if (FUndoRedo == Value) return;
  if (FUndoRedo) FUndoRedo->RemoveFreeNotification(this);
  FUndoRedo = Value;
  if (FUndoRedo) {
    FUndoRedo->FreeNotification(this);
    FUndoRedo->SetGrid(this);
  }
}

void TBaseGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TStringGrid::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FUndoRedo) FUndoRedo = nullptr;
}

// The row is not removed: it still counts in RowCount and keeps its text. DrawCell fills it with
// the grid's colour, and the paging and wheel code below allow for it.
void TBaseGrid::SetLastRowHidden(bool Value) {
  if (FLastRowHidden == Value) return;
  FLastRowHidden = Value;
  Invalidate();
}

// ---------------------------------------------------------------- cell text

std::string TBaseGrid::ReadCellText(Integer ACol, Integer ARow) {
  // Reading a covered cell gives the text of its block's base. Rows from FBaseRowCount on return
  // the stored text without asking the display handler.
  const TPoint B = BaseCellOf(ACol, ARow);
  std::string Result = Cells(B.X, B.Y);
  if (B.Y < FBaseRowCount) DisplayText(B.X, B.Y, Result);
  return Result;
}

// A write to a covered cell lands in the base, so the block has one text whichever of its cells is
// addressed, and the whole block is repainted. The test for the hidden last row uses the row
// passed in, not the base's row.
void TBaseGrid::WriteCellText(Integer ACol, Integer ARow, const std::string& Value) {
  if (CellPropsAssigned(ACol, ARow)) {
    const TPoint B = BaseCellOf(ACol, ARow);
    SetCells(B.X, B.Y, Value);
    if (Parent()) InvalidateCellArea(ACol, ARow);
  } else {
    SetCells(ACol, ARow, Value);
  }
  if (FLastRowHidden && ARow == RowCount() - 1) LastRowChanged();
}

void TBaseGrid::DisplayText(Integer ACol, Integer ARow, std::string& Value) {
  if (FOnGetDisplText) FOnGetDisplText(this, ACol, ARow, Value);
}

std::string TBaseGrid::GetEditText(Integer ACol, Integer ARow) { return TStringGrid::GetEditText(ACol, ARow); }

void TBaseGrid::SetEditText(Integer ACol, Integer ARow, const std::string& Value) {
  TStringGrid::SetEditText(ACol, ARow, Value);
}

// ---------------------------------------------------------------- properties

TCellProperties* TBaseGrid::RawCellProps(Integer ACol, Integer ARow) const {
  // The cast is unchecked, so the object slots must hold nothing but TCellProperties or null.
  return static_cast<TCellProperties*>(Objects(ACol, ARow));
}

// Creates the record on first need. The const queries use RawCellProps instead, so asking about a
// cell does not allocate.
TCellProperties* TBaseGrid::EnsureCellProps(Integer ACol, Integer ARow) {
  TCellProperties* P = RawCellProps(ACol, ARow);
  if (P) return P;
  P = new TCellProperties(this, ACol, ARow);
  SetObjects(ACol, ARow, P);
  return P;
}

// The grid takes over Props and deletes the record it replaces. Passing the record already in
// place must return early, or it would be deleted and then stored again; null just removes the old
// one.
void TBaseGrid::SetCellProps(Integer ACol, Integer ARow, TCellProperties* Props) {
  TCellProperties* Old = RawCellProps(ACol, ARow);
  if (Old == Props) return;
  delete Old;
  SetObjects(ACol, ARow, Props);
}

TObject* TBaseGrid::CellGraphicRef(Integer ACol, Integer ARow) const {
  TCellProperties* P = RawCellProps(ACol, ARow);
  return P ? P->GraphicRef() : nullptr;
}

void TBaseGrid::SetCellGraphicRef(Integer ACol, Integer ARow, TObject* Graphic) {
  // Emptiness is noted before the first write, because the space put in next would hide it. An
  // empty cell holds that space while its record is attached and is empty again afterwards; a cell
  // with text is not touched.
  const bool WasEmpty = CellView(ACol, ARow).empty();
  if (WasEmpty) SetCells(ACol, ARow, " ");
  EnsureCellProps(ACol, ARow)->SetGraphicRef(Graphic);
  if (WasEmpty) SetCells(ACol, ARow, "");
}

// Both ends are inclusive and a reversed range is empty, which CountChanging may produce when a
// count drops to zero. Each slot is cleared before its record is deleted; the cells' texts stay.
void TBaseGrid::FreeCellPropsRange(Integer Col1, Integer Row1, Integer Col2, Integer Row2) {
  if (Col2 < Col1 || Row2 < Row1) return;
  for (Integer R = Row1; R <= Row2; ++R)
    for (Integer C = Col1; C <= Col2; ++C) {
      TCellProperties* P = RawCellProps(C, R);
      if (!P) continue;
      SetObjects(C, R, nullptr);
      delete P;
    }
}

// Empties the column's slots without deleting the records, so a caller must already hold the
// pointers it means to keep. The slot is cleared before the text: with the record still attached,
// a covered cell would pass the empty text on to its base, perhaps in another column.
void TBaseGrid::DetachColumnProps(Integer ACol) {
  for (Integer R = 0; R < RowCount(); ++R) {
    SetObjects(ACol, R, nullptr);
    WriteCellText(ACol, R, "");
  }
}

// Same order and same ownership as for a column: a block reaching in from the row above keeps its
// base text.
void TBaseGrid::DetachRowProps(Integer ARow) {
  for (Integer C = 0; C < ColCount(); ++C) {
    SetObjects(C, ARow, nullptr);
    WriteCellText(C, ARow, "");
  }
}

// Here the text goes first, while the record is still attached, so for a covered cell it is the
// base's text that is emptied. The record itself is not deleted.
void TBaseGrid::DetachCellProps(Integer ACol, Integer ARow) {
  WriteCellText(ACol, ARow, "");
  SetObjects(ACol, ARow, nullptr);
}

// ---------------------------------------------------------------- merges

TPoint TBaseGrid::BaseCellOf(Integer ACol, Integer ARow) const {
  // In a covered cell the spans are the distance back to the base: cell (4, 6) with spans 2 and 1
  // leads to (2, 5). In a base cell they are the block's extent and must not be subtracted, and -1
  // marks a cell in no block; both answer with their own position.
  const TCellProperties* P = RawCellProps(ACol, ARow);
  if (P && !P->IsBaseCell() && P->CellSpanX() != -1 && P->CellSpanY() != -1)
    return {ACol - P->CellSpanX(), ARow - P->CellSpanY()};
  return {ACol, ARow};
}

bool TBaseGrid::CellIsBase(Integer ACol, Integer ARow) const {
  const TCellProperties* P = RawCellProps(ACol, ARow);
  return !P || P->IsBaseCell();
}

// Holds for the base and for covered cells alike, as a covered cell is at least one step from its
// base. A block of 1 x 1 has spans of zero and does not count as merged.
bool TBaseGrid::CellIsMerged(Integer ACol, Integer ARow) const {
  const TCellProperties* P = RawCellProps(ACol, ARow);
  return P && (P->CellSpanX() > 0 || P->CellSpanY() > 0);
}

// The base has to be asked, not the cell. In a block 3 wide and 2 high at (2, 5), cell (2, 6) has
// a horizontal span of 0 because it lies right below the base, yet the base's span of 2 says the
// block is wider than one column.
bool TBaseGrid::CellIsMergedX(Integer ACol, Integer ARow) const {
  if (!CellPropsAssigned(ACol, ARow)) return false;
  const TPoint B = BaseCellOf(ACol, ARow);
  const TCellProperties* P = RawCellProps(B.X, B.Y);
  return P && P->CellSpanX() > 0;
}

bool TBaseGrid::CellIsMergedY(Integer ACol, Integer ARow) const {
  if (!CellPropsAssigned(ACol, ARow)) return false;
  const TPoint B = BaseCellOf(ACol, ARow);
  const TCellProperties* P = RawCellProps(B.X, B.Y);
  return P && P->CellSpanY() > 0;
}

// Gives the columns and rows beyond the first, the same for any cell of the block: 3 x 2 cells
// give {2, 1}, and a cell standing alone gives {0, 0}.
TPoint TBaseGrid::MergedCellSpan(Integer ACol, Integer ARow) const {
  const TCellProperties* P = RawCellProps(ACol, ARow);
  if (!P || P->CellSpanX() == -1 || P->CellSpanY() == -1) return {0, 0};
  const TPoint B = BaseCellOf(ACol, ARow);
  const TCellProperties* BP = RawCellProps(B.X, B.Y);
  if (!BP) return {0, 0};
  return {std::max(BP->CellSpanX(), 0), std::max(BP->CellSpanY(), 0)};
}

// Columns that are not merged vertically in both rows are passed over. If no column is left the
// answer is false, so two unmerged rows do not count as belonging together.
bool TBaseGrid::SameMergeRows(Integer Row1, Integer Row2) const {
  bool Any = false;
  for (Integer C = 0; C < ColCount(); ++C) {
    if (!CellIsMergedY(C, Row1) || !CellIsMergedY(C, Row2)) continue;
    Any = true;
    if (BaseCellOf(C, Row1).Y != BaseCellOf(C, Row2).Y) return false;
  }
  return Any;
}

void TBaseGrid::MergeCellRange(Integer ACol, Integer ARow, Integer SpanX, Integer SpanY) {
  // The spans are compared with the room left rather than added to the position, so a huge span
  // cannot overflow: in 5 columns, a span of 3 from column 3 fails as 3 > 2. The check comes
  // before any existing merge is split.
  if (ACol < 0 || ARow < 0 || SpanX < 1 || SpanY < 1 || SpanX > ColCount() - ACol || SpanY > RowCount() - ARow)
    throw EExtGridError("merged block of " + IntToStr(SpanX) + " x " + IntToStr(SpanY) + " cells at (" +
                        IntToStr(ACol) + ", " + IntToStr(ARow) + ") does not fit the grid of " +
                        IntToStr(ColCount()) + " x " + IntToStr(RowCount()) + " cells");
  // A merge that overlaps the new block is split first, so that no cell is
  // left pointing at a base whose block no longer holds it.
  for (Integer R = ARow; R < ARow + SpanY; ++R)
    for (Integer C = ACol; C < ACol + SpanX; ++C)
      if (CellIsMerged(C, R)) SplitMergedCell(C, R);
  // The base stores the extent less one, the others their distance to the base. For 3 x 2 cells at
  // (2, 5) both the base and the far corner (4, 6) get 2 and 1; only the IsBaseCell flag tells the
  // two meanings apart.
  for (Integer R = ARow; R < ARow + SpanY; ++R)
    for (Integer C = ACol; C < ACol + SpanX; ++C) {
      TCellProperties* P = EnsureCellProps(C, R);
      const bool Base = C == ACol && R == ARow;
      P->SetIsBaseCell(Base);
      P->SetCellSpanX(Base ? SpanX - 1 : C - ACol);
      P->SetCellSpanY(Base ? SpanY - 1 : R - ARow);
    }
  for (Integer R = ARow; R < ARow + SpanY; ++R)
    for (Integer C = ACol; C < ACol + SpanX; ++C) InvalidateCell(C, R);
  InvalidateCellArea(ACol, ARow);
}

// Accepts any cell of the block. Records stay in place with their colours and fonts, and the cells
// show their own stored texts again.
void TBaseGrid::SplitMergedCell(Integer ACol, Integer ARow) {
  const TPoint B = BaseCellOf(ACol, ARow);
  const TCellProperties* BP = RawCellProps(B.X, B.Y);
  if (!BP) return;
  // Must come before the spans are reset, while the area still covers the whole block.
  InvalidateCellArea(B.X, B.Y);
  // Copied out because the loop resets the base's own spans on its first step. The bounds in the
  // loop also stop at the grid's edge, as a block may reach past it after the grid has shrunk.
  const Integer SX = std::max(BP->CellSpanX(), 0), SY = std::max(BP->CellSpanY(), 0);
  for (Integer R = B.Y; R <= B.Y + SY && R < RowCount(); ++R)
    for (Integer C = B.X; C <= B.X + SX && C < ColCount(); ++C) {
      TCellProperties* P = RawCellProps(C, R);
      if (!P) continue;
      P->SetIsBaseCell(true);
      P->SetCellSpanX(-1);
      P->SetCellSpanY(-1);
      InvalidateCell(C, R);
    }
}

// ---------------------------------------------------------------- geometry

TRect TBaseGrid::UnclippedCellRect(Integer ACol, Integer ARow) {
  // Prefix sums of the sizes: no walk over the rows above.
  Int64 X = FCols.Offset(ACol), Y = FRows.Offset(ARow);
  // Takes off the columns scrolled away. With columns 50 wide, 1 fixed and LeftCol 4, that is 200
  // - 50 = 150, so column 4 starts at 50, right beside the fixed one, and column 2 at -50, outside
  // the view. Fixed columns do not move.
  if (ACol >= FixedCols()) X -= FCols.Offset(LeftCol()) - FCols.Offset(FixedCols());
  if (ARow >= FixedRows()) Y -= FRows.Offset(TopRow()) - FRows.Offset(FixedRows());
  // Narrowed only after the scrolled part is gone, so the large offset of a far row is handled in
  // 64 bits.
  const Integer L = static_cast<Integer>(X), T = static_cast<Integer>(Y);
  return LayoutRect({L, T, L + FCols.Size(ACol), T + FRows.Size(ARow)});
}

TRect TBaseGrid::SpannedCellRect(Integer ACol, Integer ARow) {
  const TCellProperties* P = RawCellProps(ACol, ARow);
  if (P && (P->CellSpanX() != -1 || P->CellSpanY() != -1)) {
    const TPoint B = BaseCellOf(ACol, ARow);
    const TCellProperties* BP = RawCellProps(B.X, B.Y);
    const Integer SX = BP ? std::max(BP->CellSpanX(), 0) : 0, SY = BP ? std::max(BP->CellSpanY(), 0) : 0;
    const TRect A = UnclippedCellRect(B.X, B.Y);
    // The far corner is held inside the grid. The two corner cells are then joined by minimum and
    // maximum, because right to left the last column lies to the left of the base.
    const TRect E = UnclippedCellRect(std::min(B.X + SX, ColCount() - 1), std::min(B.Y + SY, RowCount() - 1));
    return {std::min(A.Left, E.Left), std::min(A.Top, E.Top), std::max(A.Right, E.Right), std::max(A.Bottom, E.Bottom)};
  }
  // A cell with a control needs its true place even when it is scrolled out of view, which
  // CellRect does not give.
  if (P && P->Control()) return UnclippedCellRect(ACol, ARow);
  TRect R = CellRect(ACol, ARow);
  R.Right = R.Left + ColWidths(ACol);
  R.Bottom = R.Top + RowHeights(ARow);
  return R;
}

TPoint TBaseGrid::MergedCellPixelSize(Integer ACol, Integer ARow) {
  const TRect R = CellIsMerged(ACol, ARow) || !CellIsBase(ACol, ARow) ? SpannedCellRect(ACol, ARow)
                                                                       : UnclippedCellRect(ACol, ARow);
  return {R.Width(), R.Height()};
}

void TBaseGrid::InvalidateCellArea(Integer ACol, Integer ARow) {
  // Asking for Handle would create the window, so without one there is nothing to repaint.
  if (!HandleAllocated()) return;
  const TRect R = SpannedCellRect(ACol, ARow);
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  ::InvalidateRect(Handle(), &R, true);
}

// ---------------------------------------------------------------- virtual hooks

bool TBaseGrid::DrawAsFixed(Integer, Integer) { return false; }
Integer TBaseGrid::RowIndent(Integer) { return 0; }
bool TBaseGrid::TreeLinesShown() { return false; }
// Called by WriteCellText when text is written to the last row while that row is hidden, for a
// descendant that shows it elsewhere.
void TBaseGrid::LastRowChanged() {}

// Doing nothing keeps what DrawCell has prepared: a solid brush in the fixed or normal colour, the
// grid's font and no gradient. An override changes the brush, font and colours in place.
void TBaseGrid::CellAppearance(Integer, Integer, TGridDrawState&, bool, bool, bool, TBrush*, TColor&, TFont*,
                               TAlignment&, TVAlignment&) {}

void TBaseGrid::DrawCellContent(TCanvas* ACanvas, Integer ACol, Integer ARow, TRect ARect, TGridDrawState) {
  const std::string S = ReadCellText(ACol, ARow);
  if (S.empty()) return;
  // A clear brush keeps the text from painting a box over the fill or gradient beneath it; the
  // solid style is put back for the next user of the canvas. DT_NOPREFIX shows an ampersand as it
  // is.
  ACanvas->Brush()->SetStyle(bsClear);
  TRect R = ARect;
  DrawText(ACanvas->Handle(), S, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ACanvas->Brush()->SetStyle(bsSolid);
}

// ---------------------------------------------------------------- painting

void TBaseGrid::Paint() {
  TStringGrid::Paint();
  // Raised after painting, so the marks left on base cells in this pass no longer match in the
  // next one.
  ++FPaintPass;
}

void TBaseGrid::PaintGradient(TCanvas* C, const TRect& R, TColor From, TColor To) {
  // System colours must be resolved to real RGB values before their channels can be mixed.
  const COLORREF A = ColorToRGB(From), B = ColorToRGB(To);
  const Integer W = R.Width();
  constexpr Integer Bands = 64;
  for (Integer I = 0; I < Bands; ++I) {
    // Both edges come from the same formula, so one band starts where the last ended. At a width
    // of 100, band 1 runs from 1 to 3; at widths under 64 some bands are empty and skipped.
    const Integer X0 = R.Left + W * I / Bands, X1 = R.Left + W * (I + 1) / Bands;
    if (X1 <= X0) continue;
    auto Mix = [&](Integer Shift) {
      const Integer CA = (A >> Shift) & 0xFF, CB = (B >> Shift) & 0xFF;
      // Dividing by 63 makes the last band exactly the end colour. From 0 to 255, band 32 gives
      // 255 * 32 / 63 = 129.
      return CA + (CB - CA) * I / (Bands - 1);
    };
    const TColor Band = static_cast<TColor>(RGB(Mix(0), Mix(8), Mix(16)));
    C->Brush()->SetColor(Band);
    C->Pen()->SetColor(Band);
    C->FillRect({X0, R.Top, X1, R.Bottom});
  }
}

void TBaseGrid::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  TCanvas* C = Canvas();
  // 1. The last row shown in the footer panel instead.
  if (ARow == RowCount() - 1 && FLastRowHidden) {
    C->Brush()->SetColor(Color());
    C->Brush()->SetStyle(bsSolid);
    C->Pen()->SetColor(Color());
    C->FillRect(ARect);
    return;
  }
  // 2. A covered cell paints its block once per pass, through its base cell.
  TCellProperties* Props = RawCellProps(ACol, ARow);
  // The base may be scrolled out of view and never be drawn by the framework, so the first covered
  // cell reached paints the block for it. The mark is set before the nested call, which ends there
  // because a base cell does not enter this branch.
  if (Props && !Props->IsBaseCell()) {
    const TPoint B = BaseCellOf(ACol, ARow);
    TCellProperties* BP = RawCellProps(B.X, B.Y);
    if (!BP || BP->PaintPass() == FPaintPass) return;
    BP->SetPaintPass(FPaintPass);
    DrawCell(B.X, B.Y, ARect, AState);
    return;
  }
  // 3. A base cell records its pass too, so that its covered cells do not paint the block again.
  if (Props && (Props->CellSpanX() > 0 || Props->CellSpanY() > 0)) Props->SetPaintPass(FPaintPass);
  if (DrawAsFixed(ACol, ARow)) {
    // From here on the cell takes the colour, pen and line options of fixed cells, and does not
    // show as selected.
    AState.Exclude(gdSelected);
    AState.Include(gdFixed);
  }
  // 4.
  TRect R = SpannedCellRect(ACol, ARow);
  // 5. A block partly under the fixed rows or columns never paints over them.
  const Integer FW = ACol >= FixedCols() ? FixedColsWidth() : 0;
  // Zero for a cell in the fixed rows, so a header block sliding under the fixed columns is cut at
  // their edge alone and may still paint from the top.
  const Integer FH = ARow >= FixedRows() ? FixedRowsHeight() : 0;
  HRGN Clip = nullptr;
  // (Measured in the left-to-right layout: right to left the fixed columns stand at the right.)
  if ((ACol >= FixedCols() && FixedCols() > 0 && LayoutRect(R).Left < FW) ||
      (ARow >= FixedRows() && FixedRows() > 0 && R.Top < FH)) {
    const TRect Open = UseRightToLeftAlignment() ? TRect{0, FH, ClientWidth() - FW, Height()} : TRect{FW, FH, Width(), Height()};
    Clip = CreateRectRgn(Open.Left, Open.Top, Open.Right, Open.Bottom);
    SelectClipRgn(C->Handle(), Clip);
  }
  // 6.
  TBrush* Brush = C->Brush();
  C->Pen()->SetWidth(1);
  C->Font()->Assign(Font());
  Brush->SetStyle(bsSolid);
  // The canvas still carries the previous cell's settings, so the defaults are set again before
  // the hook may change them.
  Brush->SetColor(AState.Contains(gdFixed) ? FixedColor() : Color());
  TColor ColorTo = clNone;
  TAlignment HAlign = taLeftJustify;
  TVAlignment VAlign = vtaTop;
  CellAppearance(ACol, ARow, AState, false, AState.Contains(gdSelected), true, Brush, ColorTo, C->Font(), HAlign,
                 VAlign);
  C->Pen()->SetColor(Brush->Color());
  if (ColorTo == clNone) C->FillRect(R);
  else PaintGradient(C, R, Brush->Color(), ColorTo);
  // 7.
  Integer O;
  const bool Fixed = AState.Contains(gdFixed);
  if (Fixed) {
    C->Pen()->SetColor(clGray);
    C->Pen()->SetWidth(1);
    O = 1;
  } else {
    C->Pen()->SetColor(FGridLineColor);
    C->Pen()->SetWidth(std::max(FBaseLineWidth, 1));
    // Keeps a line of this width inside the cell. Width 1 gives 1, the last pixel row; width 3
    // gives 2, and the pen covers the last three.
    O = (FBaseLineWidth + 1) / 2;
  }
  // Needed because the pen is at least 1 wide: a grid line width of 0 must draw nothing in
  // ordinary cells.
  const bool DrawLines = Fixed || FBaseLineWidth > 0;
  // 8.
  if (ACol == 0 && ARow >= FixedRows()) R.Left += RowIndent(ARow);
  // 9.
  if (DrawLines) {
    const bool Horz = Options().Contains(Fixed ? goFixedHorzLine : goHorzLine);
    const bool Vert = Options().Contains(Fixed ? goFixedVertLine : goVertLine);
    const bool TreeCol = ACol == 0 && TreeLinesShown();
    if (Horz && !TreeCol) {
      // The end lies one pixel further because GDI leaves out a line's last point.
      C->MoveTo(R.Left - O + 1, R.Bottom - O);
      C->LineTo(R.Right - O + 1, R.Bottom - O);
      // Cells draw their bottom and right edges, so the top row and the first column have no
      // neighbour to close their outer side and draw it themselves.
      if (ARow == 0) {
        C->MoveTo(R.Left - O + 1, R.Top);
        C->LineTo(R.Right - O + 1, R.Top);
      }
    }
    if (Vert) {
      C->MoveTo(R.Right - O, R.Bottom - O);
      C->LineTo(R.Right - O, R.Top - O);
      if (ACol == 0) {
        C->MoveTo(R.Left, R.Bottom - O);
        C->LineTo(R.Left, R.Top - O);
      }
    }
  }
  // 10.
  const Integer Inset = Fixed ? 1 : FBaseLineWidth;
  // The background filled the whole rectangle; the content is kept clear of the lines, and in
  // column 0 it also starts after the row's indent.
  const TRect Content{R.Left + Inset, R.Top + Inset, R.Right - Inset, R.Bottom - Inset};
  DrawCellContent(C, ACol, ARow, Content, AState);
  // SelectClipRgn works with a copy, so the region is still ours to delete. The clip must be
  // lifted, or the cells drawn next would be cut as well.
  if (Clip) {
    SelectClipRgn(C->Handle(), nullptr);
    DeleteObject(Clip);
  }
}

// ---------------------------------------------------------------- navigation

bool TBaseGrid::SelectCell(Integer ACol, Integer ARow) {
  // Col and Row still name the old cell here. Both blocks are invalidated whole, as the framework
  // knows only single cells, and this happens even if the move is refused.
  InvalidateCellArea(Col(), Row());
  const bool Result = TStringGrid::SelectCell(ACol, ARow);
  InvalidateCellArea(ACol, ARow);
  return Result;
}

// Called after moves that may end on a covered cell. The base resolves to itself, so a second call
// changes nothing.
void TBaseGrid::SnapToBaseCell() {
  if (!CellPropsAssigned(Col(), Row())) return;
  const TPoint B = BaseCellOf(Col(), Row());
  if (B.X != Col() || B.Y != Row()) FocusCell(B.X, B.Y, true);
}

void TBaseGrid::KeyDown(Word& Key, TShiftState Shift) {
  const Integer Cur = Col(), CurRow = Row();
  // Page Down near the end would land on the hidden row, so the focus goes to the one above and
  // the key is used up. With 20 rows, 1 fixed and 10 visible, this starts at TopRow 10 (10 + 10 -
  // 1 + 1 = 20) and picks row 18.
  if (Key == VK_NEXT && FLastRowHidden && RowCount() >= 2 &&
      TopRow() + VisibleRowCount() - FixedRows() + 1 >= RowCount()) {
    FocusCell(Cur, RowCount() - 2, true);
    Key = 0;
    return;
  }
  if (CellPropsAssigned(Cur, CurRow)) {
    const TPoint B = BaseCellOf(Cur, CurRow);
    const TCellProperties* BP = RawCellProps(B.X, B.Y);
    const Integer SX = BP ? std::max(BP->CellSpanX(), 0) : 0, SY = BP ? std::max(BP->CellSpanY(), 0) : 0;
    // The framework's one-step move then leaves the block: Right and Down
    // from its last column or row, Left and Up from its base.
    switch (Key) {
      case VK_RIGHT:
        // In a block over columns 2 to 4 the current column becomes 4, and the framework's step
        // then reaches 5. The anchor moves along so that no range gets selected.
        if (B.X + SX >= Cur && Cur < ColCount() - 1 && B.X < ColCount() - 1) FCurrent.X = FAnchor.X = B.X + SX;
        break;
      case VK_DOWN:
        if (B.Y + SY >= CurRow && CurRow < RowCount() - 1 && B.Y < RowCount() - 1) FCurrent.Y = FAnchor.Y = B.Y + SY;
        break;
      case VK_LEFT:
        if (Cur > B.X && Cur > FixedCols()) FCurrent.X = FAnchor.X = B.X;
        break;
      case VK_UP:
        if (CurRow > B.Y && CurRow > FixedRows()) FCurrent.Y = FAnchor.Y = B.Y;
        break;
      default: break;
    }
  }
  // The step may end inside another block, so the focus is moved to that block's base afterwards.
  TStringGrid::KeyDown(Key, Shift);
  SnapToBaseCell();
}

bool TBaseGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  const bool Result = TStringGrid::DoMouseWheelDown(Shift, MousePos);
  // Scrolls one row more when the current row has run past the view: with TopRow 5 and 10 visible
  // rows, row 16 gives 11 > 10 and the top becomes 6.
  if (FLastRowHidden && Row() != RowCount() - 1 && Row() - TopRow() > VisibleRowCount()) SetTopRow(TopRow() + 1);
  SnapToBaseCell();
  return Result;
}

bool TBaseGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  const bool Result = TStringGrid::DoMouseWheelUp(Shift, MousePos);
  SnapToBaseCell();
  return Result;
}

void TBaseGrid::TopLeftChanged() {
  TStringGrid::TopLeftChanged();
  if (!HandleAllocated()) return;
  // One row past the fully visible ones is included, as it may show in part. Blocks in the fixed
  // columns scroll with the rows and place their content by the whole block, so they are repainted
  // whole; the fixed rows get the same for sideways scrolling.
  const Integer LastRow = std::min(TopRow() + VisibleRowCount(), RowCount() - 1);
  for (Integer R = TopRow(); R <= LastRow; ++R)
    for (Integer C = 0; C < FixedCols(); ++C)
      if (CellIsMerged(C, R)) InvalidateCellArea(C, R);
  const Integer LastCol = std::min(LeftCol() + VisibleColCount(), ColCount() - 1);
  for (Integer R = 0; R < FixedRows(); ++R)
    for (Integer C = LeftCol(); C <= LastCol; ++C)
      if (CellIsMerged(C, R)) InvalidateCellArea(C, R);
}

void TBaseGrid::Publish(TPublisher<TBaseGrid>& P) {
  // The drawing flag and line width go through this class's own accessors, so setting them as
  // properties keeps the framework's counterparts off.
  P.Property("DefaultDrawing", &TBaseGrid::DefaultDrawing, &TBaseGrid::SetDefaultDrawing).Default(false);
  P.Property("GridLineWidth", &TBaseGrid::GridLineWidth, &TBaseGrid::SetGridLineWidth).Default(1);
  P.Property("GridLineColor", &TBaseGrid::GridLineColor, &TBaseGrid::SetGridLineColor)
      .Type(TColorTypeInfo())
      .Default(clSilver);
  P.Property("OnGetDisplText", &TBaseGrid::OnGetDisplText, &TBaseGrid::SetOnGetDisplText);
  P.Property("UndoRedo", &TBaseGrid::UndoRedo, &TBaseGrid::SetUndoRedo);
}
