// Drag and drop of the grid: ranges dragged as text, columns by their
// header, and text, rich text, columns and files dropped on the grid.
#include "grid/control/ExtGridOleDrag.h"

#include "grid/control/ExtGrid.h"
#include "grid/support/ZizIviControls.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace {

// Columns (widest line's fields) and rows (lines, a last line without line
// end counted) of a dropped text.
TPoint TextExtent(const std::string& Text) {
  Integer Cols = 0, Rows = 0, Fields = 1;
  bool Open = false;
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    Open = true;
    if (C == '\t') ++Fields;
    else if (C == '\n') {
      Cols = std::max(Cols, Fields);
      ++Rows;
      Fields = 1;
      Open = false;
    }
  }
  if (Open) {
    Cols = std::max(Cols, Fields);
    ++Rows;
  }
  return {Cols, Rows};
}

enum class TDroppedFileKind { Other, Text, Workbook };

TDroppedFileKind KindOfDroppedFile(const std::string& FileName) {
  const std::string Ext = LowerCase(ExtractFileExt(FileName));
  if (Ext == ".csv") return TDroppedFileKind::Text;
  if (Ext == ".xls" || Ext == ".xlsx" || Ext == ".xlsm" || Ext == ".ods") return TDroppedFileKind::Workbook;
  return TDroppedFileKind::Other;
}

}  // namespace

// ---- Settings --------------------------------------------------------------------------

void TDragDropSettings::SetOleDropTarget(bool Value) {
  FOleDropTarget = Value;
  if (FGrid) FGrid->UpdateOleDropTarget();
}

void TDragDropSettings::SetOleDropRTF(bool Value) {
  FOleDropRTF = Value;
  SetRichTextDragAware(Value);
}

// ---- The target and the source ------------------------------------------------------------

void TGridDropTarget::DragPointerMoved(TPoint Point, bool& Allow, Integer DropFormats) {
  if (FGrid) FGrid->OleDragOverPoint(Point, Allow, DropFormats);
}

void TGridDropTarget::DragPointerLeft() {
  if (FGrid) FGrid->OleDragLeft();
}

void TGridDropTarget::TextDropped(TPoint Point, const std::string& Text) {
  if (FGrid) FGrid->OleTextDropped(Point, Text);
}

void TGridDropTarget::RichTextDropped(TPoint Point, const std::string& Text) {
  if (FGrid) FGrid->OleRichTextDropped(Point, Text);
}

void TGridDropTarget::FilesDropped(TPoint Point, TStrings* Files) {
  if (FGrid) FGrid->OleFilesDropped(Point, Files);
}

void TGridDropTarget::ColumnDropped(TPoint Point, Integer Col) {
  if (FGrid) FGrid->OleColumnDropped(Point, Col);
}

void TGridDropSource::DragFeedback() {
  TPopupButton* B = FGrid ? FGrid->PopupButton() : nullptr;
  if (!B || !B->Visible() || !Mouse) return;
  const TPoint P = Mouse->CursorPos();
  B->SetBounds(P.X, P.Y - B->Height(), B->Width(), B->Height());
}

// ---- Registration ---------------------------------------------------------------------------

void TExtStringGrid::UpdateOleDropTarget() {
  const bool Wanted = FDragDropSettings && FDragDropSettings->OleDropTarget() &&
                      !ComponentState().Contains(csDesigning) && !ComponentState().Contains(csDestroying);
  if (!Wanted) {
    RevokeOleDropTarget();
    return;
  }
  if (!FOleTarget) {
    FOleTarget = new TGridDropTarget(this);
    FOleTarget->AddRef();
  }
  FOleTarget->SetAcceptText(FDragDropSettings->OleAcceptText());
  FOleTarget->SetAcceptFiles(FDragDropSettings->OleAcceptFiles());
  FOleTarget->SetAcceptColumns(FDragDropSettings->OleColumnDragDrop());
  // Without a window yet the registration waits for CreateWnd; a failed one
  // leaves the grid without drops, silently.
  if (!FOleRegistered && HandleAllocated()) FOleRegistered = RegisterDragDrop(Handle(), FOleTarget) == S_OK;
}

void TExtStringGrid::RevokeOleDropTarget() {
  if (FOleRegistered && HandleAllocated()) RevokeDragDrop(Handle());
  FOleRegistered = false;
  if (FOleTarget) {
    FOleTarget->Detach();
    FOleTarget->Release();
    FOleTarget = nullptr;
  }
}

// A new window registers again (CreateWnd), as the setting still asks.
void TExtStringGrid::DestroyWnd() {
  RevokeOleDropTarget();
  TBaseGrid::DestroyWnd();
}

// ---- Dragging from the grid -----------------------------------------------------------------

void TExtStringGrid::SelectionAsText(std::string& Text) {
  TGridRect R = Selection();
  if (Options().Contains(goRowSelect) && FDragDropSettings->OleEntireRows()) {
    R.Left = 0;
    R.Right = ColCount() - 1;
  }
  if (FMouseActions->DisjunctRowSelect()) {
    R.Top = FixedRows();
    R.Bottom = RowCount() - 1;
  }
  Text = ClipboardTextOfRange(R, FMouseActions->DisjunctRowSelect());
  // A dragged range has no line end after its last row.
  if (Text.size() >= 2 && Text.compare(Text.size() - 2, 2, "\r\n") == 0) Text.resize(Text.size() - 2);
}

bool TExtStringGrid::StartOleDrag(Integer ACol, Integer ARow) {
  FOleDragPending = false;
  bool Allow = true;
  if (FOnOleDrag) FOnOleDrag(this, ARow, ACol, Cells(ACol, ARow), Allow);
  if (!Allow) return false;
  TGridDropSource* Source = new TGridDropSource(this);
  Source->AddRef();
  struct TRelease {
    TGridDropSource* S;
    ~TRelease() { S->Release(); }
  } Keep{Source};
  if (FOnOleDragStart) FOnOleDragStart(this, ARow, ACol);
  Cardinal Effect = DROPEFFECT_NONE;

  if (ARow < FixedRows() && ACol >= FixedCols() && FDragDropSettings->OleColumnDragDrop()) {
    // A column by its header: the floating button follows the pointer.
    if (FPopupButton) {
      FPopupButton->SetCaption(Cells(ACol, ARow));
      const TPoint P = Mouse ? Mouse->CursorPos() : ClientToScreen({0, 0});
      FPopupButton->SetBounds(P.X, P.Y - RowHeights(0), ColWidths(ACol), RowHeights(0));
      FPopupButton->SetVisible(true);
    }
    const HRESULT Result = StartColumnDrag(Source, ACol, DROPEFFECT_COPY | DROPEFFECT_MOVE, Effect);
    if (Result != DRAGDROP_S_CANCEL && FOnOleDragStop) FOnOleDragStop(this, Integer(Effect));
    HideOleIndicators();
    return true;
  }

  // Text: the selection is the source range, offered as text and the
  // pressed cell's text as rich text.
  std::string Text;
  SelectionAsText(Text);
  FOleSourceRange = Selection();
  FOleDragging = true;
  FOleDroppedHere = false;
  const HRESULT Result =
      StartTextDrag(Source, Text, Cells(ACol, ARow), Effect, DROPEFFECT_COPY | DROPEFFECT_MOVE);
  FOleDragging = false;
  if (Result == DRAGDROP_S_CANCEL) return true;
  if (Effect == DROPEFFECT_MOVE) {
    const TGridRect Src = FOleSourceRange;
    // A drop into this grid wrote FOleDropRange: those cells keep what it
    // wrote, only the rest of the source goes (a drop in place changes nothing).
    const bool Written = FOleDroppedHere;
    const TGridRect Drop = FOleDropRange;
    auto WrittenRow = [&](Integer R) { return Written && R >= Drop.Top && R <= Drop.Bottom; };
    if (FDragDropSettings->OleRemoveRows() && Options().Contains(goRowSelect)) {
      if (FMouseActions->DisjunctRowSelect() && !Written) {
        RemoveSelectedRows();
      } else {
        // Bottom up, so that the indexes above stay.
        for (Integer R = Src.Bottom; R >= Src.Top; --R)
          if (!WrittenRow(R) && R < RowCount()) RemoveRows(R, 1);
      }
    } else if (!FDragDropSettings->OleCopyAlways()) {
      for (Integer R = Src.Top; R <= Src.Bottom; ++R)
        for (Integer C = Src.Left; C <= Src.Right; ++C)
          if (!(Written && Drop.Contains(C, R)) && R < RowCount() && C < ColCount()) ClearRect(C, R, C, R);
    }
  }
  if (FOnOleDragStop) FOnOleDragStop(this, Integer(Effect));
  return true;
}

// ---- Dropping on the grid -------------------------------------------------------------------

void TExtStringGrid::HideOleIndicators() {
  for (TArrowWindow* A : FMoveArrows)
    if (A) A->SetVisible(false);
  if (FPopupButton) FPopupButton->SetVisible(false);
}

void TExtStringGrid::ShowOleArrow(Integer Index, TPoint ClientPoint) {
  TArrowWindow* A = MoveArrow(Index);
  if (!A) return;
  const TPoint P = ClientToScreen(ClientPoint);
  A->SetBounds(P.X, P.Y, A->Width(), A->Height());
  A->SetVisible(true);
}

void TExtStringGrid::OleDragOverPoint(TPoint Point, bool& Allow, Integer DropFormats) {
  Integer ACol = -1, ARow = -1;
  CellAtScreenPos(Point, ACol, ARow);
  Allow = ACol >= 0 && ARow >= 0;
  const bool Column = (DropFormats & ofColumn) != 0;
  if (Allow && !Column) {
    // Scrolling by hovering at the top or just below the last visible row.
    if (ARow == 0 && TopRow() > FixedRows()) SetTopRow(TopRow() - 1);
    else if (ARow == TopRow() + VisibleRowCount() && ARow < RowCount()) SetTopRow(TopRow() + 1);
  }
  if (Allow) {
    if (Column) Allow = ARow < FixedRows() && ACol >= FixedCols();
    else if (ARow < FixedRows()) Allow = RowCount() == 1 && ARow == 0 && FFixedRowAlways;
  }
  if (Allow && FOnOleDragOver) FOnOleDragOver(this, ARow, ACol, Allow);
  HideOleIndicators();
  if (!Allow) return;
  if (Column) {
    const TRect R = CellRect(ACol, ARow);
    ShowOleArrow(1, {R.Left - 4, R.Top - 8});  // down, above the header
    ShowOleArrow(0, {R.Left - 4, R.Bottom});   // up, below it
  } else {
    Integer Row = ARow;
    if (Row == 0 && FFixedRowAlways) Row = 1;
    const Integer Col = FDragDropSettings->OleEntireRows() ? FixedCols() : ACol;
    const TRect R = CellRect(Col, std::min(Row, RowCount() - 1));
    ShowOleArrow(2, {R.Left - 10, R.Top - 4});
  }
}

void TExtStringGrid::OleDragLeft() { HideOleIndicators(); }

void TExtStringGrid::OleTextDropped(TPoint Point, const std::string& Text) {
  Integer ACol = -1, ARow = -1;
  CellAtScreenPos(Point, ACol, ARow);
  const TPoint Size = TextExtent(Text);
  const Integer Cols = Size.X, Rows = Size.Y;
  bool Allow = ACol >= 0 && ARow >= 0;
  if (Allow && Options().Contains(goRowSelect)) ACol = FDragDropSettings->OleEntireRows() ? 0 : FixedCols();
  // A grid that takes no pasted text takes no dropped text either: the
  // source of a move must then keep its cells.
  if (!Options().Contains(goEditing) && !FNavigation->AllowClipboardAlways() && !FMouseActions->RangeSelectAndEdit())
    Allow = false;
  if (Allow && FOnOleDrop) FOnOleDrop(this, ARow, ACol, Text, Allow);
  const bool InsertRowsHere = FDragDropSettings->OleInsertRows();
  const TGridRect Src = FOleSourceRange;
  // Within the grid being dragged from: back in place, or inserting rows
  // inside the dragged ones, leaves everything as it was.
  if (Allow && FOleDragging) {
    const bool InPlace = ARow == Src.Top && ACol == Src.Left;
    const bool InsertInside = InsertRowsHere && ARow > Src.Top && ARow <= Src.Bottom;
    if (InPlace || InsertInside) Allow = false;
  }
  TGridRect Dropped{};
  if (Allow) {
    if (ARow == 0 && RowCount() == 1 && FFixedRowAlways) ARow = 1;
    if (InsertRowsHere) {
      const Integer OldTop = TopRow();
      InsertRows(ARow, Rows);
      SetTopRow(OldTop > FixedRows() ? std::min(OldTop + 1, RowCount() - 1) : OldTop);
      // Rows went in at or above the dragged ones: they moved down.
      if (FOleDragging && ARow <= Src.Top) {
        FOleSourceRange.Top += Rows;
        FOleSourceRange.Bottom += Rows;
      }
    }
    PasteTextAtCell(ACol, ARow, Text);
    const Integer Left = std::max(ACol, FixedCols());
    const Integer Right = Options().Contains(goRowSelect) ? ACol + Cols - FixedCols() : ACol + Cols - 1;
    Dropped = {Left, ARow, std::min(std::max(Right, Left), ColCount() - 1), std::min(ARow + Rows - 1, RowCount() - 1)};
    SetSelection(Dropped);
    if (FOleDragging) {
      FOleDroppedHere = true;
      FOleDropRange = {ACol, ARow, ACol + Cols - 1, ARow + Rows - 1};
    }
  } else if (FOleTarget) {
    FOleTarget->Refuse();
  }
  HideOleIndicators();
  if (Allow && FOnOleDropped) FOnOleDropped(this, Dropped);
}

void TExtStringGrid::OleRichTextDropped(TPoint Point, const std::string& Text) {
  Integer ACol = -1, ARow = -1;
  CellAtScreenPos(Point, ACol, ARow);
  bool Allow = ACol >= 0 && ARow >= 0;
  if (Allow && FOnOleDrop) FOnOleDrop(this, ARow, ACol, Text, Allow);
  if (Allow) SetCells(ACol, ARow, Text);
  else if (FOleTarget) FOleTarget->Refuse();
  HideOleIndicators();
}

void TExtStringGrid::OleFilesDropped(TPoint Point, TStrings* Files) {
  HideOleIndicators();
  if (!Files || Files->Count() != 1) return;
  const std::string FileName = Files->Strings(0);
  Integer ACol = -1, ARow = -1;
  CellAtScreenPos(Point, ACol, ARow);
  bool Allow = true;
  if (FOnOleDropFile) FOnOleDropFile(this, ARow, ACol, FileName, Allow);
  if (!Allow) return;
  // One import, chosen by the extension alone.
  const TDroppedFileKind Kind = KindOfDroppedFile(FileName);
  if (Kind == TDroppedFileKind::Other) return;
  if (FOnOleDrop) FOnOleDrop(this, -1, -1, FileName, Allow);
  if (!Allow) return;
  if (Kind == TDroppedFileKind::Text) LoadDelimitedText(FileName);
  else ImportExcelWorkbook(FileName);
}

void TExtStringGrid::OleColumnDropped(TPoint Point, Integer Col) {
  Integer ACol = -1, ARow = -1;
  CellAtScreenPos(Point, ACol, ARow);
  HideOleIndicators();
  // Moving the column is the event's.
  if (FOnOleDropCol) FOnOleDropCol(this, ARow, ACol, Col);
}
