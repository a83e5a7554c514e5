// Drag and drop of the grid: ranges dragged as text, columns by their
// header, and text, rich text, columns and files dropped on the grid.
#include "grid/control/ExtGridOleDrag.h"

#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"
#include "grid/support/ZizIviControls.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace {

// Columns (widest line's fields) and rows (lines, a last line without line
// end counted) of a dropped text.
TPoint TextExtent(const std::string& Text) {
  // Fields starts at 1 because a line without a TAB still holds one field. The text "a\tb\nc"
  // gives two fields on its first line and one on its second, so the result is 2 columns and 2
  // rows. An empty text gives 0 and 0.
  Integer Cols = 0, Rows = 0, Fields = 1;
  bool Open = false;
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    // Open means that characters have come since the last LF. A text that ends with its line end
    // is thus not counted one row too many: "a\r\n" is one row, "a\r\nb" is two. A CR counts as an
    // ordinary character of the line.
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

// The extension is lowered before it is compared, so ".CSV" and ".csv" are alike. A name without
// an extension, or with one not listed here, is Other, which OleFilesDropped does not import.
TDroppedFileKind KindOfDroppedFile(const std::string& FileName) {
  const std::string Ext = LowerCase(ExtractFileExt(FileName));
  if (Ext == ".csv") return TDroppedFileKind::Text;
  if (Ext == ".xls" || Ext == ".xlsx" || Ext == ".xlsm" || Ext == ".ods") return TDroppedFileKind::Workbook;
  return TDroppedFileKind::Other;
}

}  // namespace

// ---- Settings --------------------------------------------------------------------------

void TDragDropSettings::SetOleDropTarget(bool Value) {
  // Stored first, because UpdateOleDropTarget reads the setting back to choose between registering
  // and revoking.
  FOleDropTarget = Value;
  if (FGrid) FGrid->UpdateOleDropTarget();
}

void TDragDropSettings::SetOleDropRTF(bool Value) {
  FOleDropRTF = Value;
  SetRichTextDragAware(Value);
}

// ---- The target and the source ------------------------------------------------------------

void TGridDropTarget::DragPointerMoved(TPoint Point, bool& Allow, Integer DropFormats) {
  // FGrid is null once the target is detached. OLE may still hold a reference to it then, so a
  // late notice has to end here, with Allow left as it came in. The other notices below test FGrid
  // for the same reason.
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
  // StartOleDrag shows the button only in its column branch, so during a text drag a hidden button
  // normally ends the call here. The width and height set at the start of the drag are kept; only
  // the position follows the pointer.
  TPopupButton* B = FGrid ? FGrid->PopupButton() : nullptr;
  if (!B || !B->Visible() || !Mouse) return;
  const TPoint P = Mouse->CursorPos();
  B->SetBounds(P.X, P.Y - B->Height(), B->Width(), B->Height());
}

// ---- Registration ---------------------------------------------------------------------------

void TExtGridOleDrag::UpdateOleDropTarget() {
  // Worked out anew on each call, so a setting switched off, a grid in the designer or one being
  // destroyed all end in a revoke.
  const bool Wanted = FGrid.DragDropSettings() && FGrid.DragDropSettings()->OleDropTarget() &&
                      !FGrid.ComponentState().Contains(csDesigning) && !FGrid.ComponentState().Contains(csDestroying);
  if (!Wanted) {
    RevokeOleDropTarget();
    return;
  }
  // The target is made once and kept by a reference of the grid's own, which RevokeOleDropTarget
  // releases. The accept flags below are set on every call, so calling again refreshes a target
  // that is already registered.
  if (!FOleTarget) {
    FOleTarget = new TGridDropTarget(&FGrid);
    FOleTarget->AddRef();
  }
  FOleTarget->SetAcceptText(FGrid.DragDropSettings()->OleAcceptText());
  FOleTarget->SetAcceptFiles(FGrid.DragDropSettings()->OleAcceptFiles());
  FOleTarget->SetAcceptColumns(FGrid.DragDropSettings()->OleColumnDragDrop());
  // Without a window yet the registration waits for CreateWnd; a failed one
  // leaves the grid without drops, silently.
  if (!FOleRegistered && FGrid.HandleAllocated()) FOleRegistered = RegisterDragDrop(FGrid.Handle(), FOleTarget) == S_OK;
}

void TExtGridOleDrag::RevokeOleDropTarget() {
  // Revoking needs the window handle, so this has to run while the window still exists. The flag
  // is cleared in any case, and calling twice does nothing the second time.
  if (FOleRegistered && FGrid.HandleAllocated()) RevokeDragDrop(FGrid.Handle());
  FOleRegistered = false;
  if (FOleTarget) {
    // Detached before it is released: if someone else still holds a reference, the target lives on
    // and must no longer reach the grid.
    FOleTarget->Detach();
    FOleTarget->Release();
    FOleTarget = nullptr;
  }
}

// A new window registers again (CreateWnd), as the setting still asks.
void TExtStringGrid::DestroyWnd() {
  // Must come before the base class destroys the window, as the revoke works on its handle.
  RevokeOleDropTarget();
  TBaseGrid::DestroyWnd();
}

// ---- Dragging from the grid -----------------------------------------------------------------

void TExtGridOleDrag::SelectionAsText(std::string& Text) {
  TGridRect R = FGrid.Selection();
  // Only the local copy of the selection is widened. With entire rows the text starts at column 0,
  // fixed columns included, and OleTextDropped puts such a drop back at column 0 to match.
  if (FGrid.Options().Contains(goRowSelect) && FGrid.DragDropSettings()->OleEntireRows()) {
    R.Left = 0;
    R.Right = FGrid.ColCount() - 1;
  }
  // Marked rows may lie anywhere, so the range is widened to all rows below the fixed ones, and
  // the same flag goes along to ClipboardTextOfRange.
  if (FGrid.MouseActions()->DisjunctRowSelect()) {
    R.Top = FGrid.FixedRows();
    R.Bottom = FGrid.RowCount() - 1;
  }
  Text = FGrid.ClipboardTextOfRange(R, FGrid.MouseActions()->DisjunctRowSelect());
  // A dragged range has no line end after its last row.
  if (Text.size() >= 2 && Text.compare(Text.size() - 2, 2, "\r\n") == 0) Text.resize(Text.size() - 2);
}

bool TExtGridOleDrag::StartOleDrag(Integer ACol, Integer ARow) {
  // The pending drag is used up here, whether or not the handler lets it start. After this point
  // the result is true even for a cancelled drag; the refusal below is the one case that gives
  // false.
  FOleDragPending = false;
  bool Allow = true;
  if (FGrid.OnOleDrag()) FGrid.OnOleDrag()(&FGrid, ARow, ACol, FGrid.Cells(ACol, ARow), Allow);
  if (!Allow) return false;
  TGridDropSource* Source = new TGridDropSource(&FGrid);
  Source->AddRef();
  // Gives the source's reference back on each way out, including an exception thrown by an event
  // handler.
  struct TRelease {
    TGridDropSource* S;
    ~TRelease() { S->Release(); }
  } Keep{Source};
  if (FGrid.OnOleDragStart()) FGrid.OnOleDragStart()(&FGrid, ARow, ACol);
  Cardinal Effect = DROPEFFECT_NONE;

  // Only the header of a non-fixed column starts a column drag. A header cell above the fixed
  // columns, or column dragging switched off, goes on to the text drag below.
  if (ARow < FGrid.FixedRows() && ACol >= FGrid.FixedCols() && FGrid.DragDropSettings()->OleColumnDragDrop()) {
    // A column by its header: the floating button follows the pointer.
    if (FGrid.PopupButton()) {
      FGrid.PopupButton()->SetCaption(FGrid.Cells(ACol, ARow));
      const TPoint P = Mouse ? Mouse->CursorPos() : FGrid.ClientToScreen({0, 0});
      FGrid.PopupButton()->SetBounds(P.X, P.Y - FGrid.RowHeights(0), FGrid.ColWidths(ACol), FGrid.RowHeights(0));
      FGrid.PopupButton()->SetVisible(true);
    }
    const HRESULT Result = StartColumnDrag(Source, ACol, DROPEFFECT_COPY | DROPEFFECT_MOVE, Effect);
    // A cancelled drag raises no stop event, but the button and arrows are hidden either way.
    if (Result != DRAGDROP_S_CANCEL && FGrid.OnOleDragStop()) FGrid.OnOleDragStop()(&FGrid, Integer(Effect));
    FGrid.HideOleIndicators();
    return true;
  }

  // Text: the selection is the source range, offered as text and the
  // pressed cell's text as rich text.
  std::string Text;
  SelectionAsText(Text);
  // These three must be set before StartTextDrag: a drop on this same grid is handled by
  // OleTextDropped while that call is still running. It reads the source range and FOleDragging,
  // and sets FOleDroppedHere and FOleDropRange.
  FOleSourceRange = FGrid.Selection();
  FOleDragging = true;
  FOleDroppedHere = false;
  const HRESULT Result =
      StartTextDrag(Source, Text, FGrid.Cells(ACol, ARow), Effect, DROPEFFECT_COPY | DROPEFFECT_MOVE);
  FOleDragging = false;
  if (Result == DRAGDROP_S_CANCEL) return true;
  // Only a move takes the source away; after a copy the cells stay as they are.
  if (Effect == DROPEFFECT_MOVE) {
    // Read after the drag, not before, because OleTextDropped shifts FOleSourceRange when it
    // inserts rows at or above the source.
    const TGridRect Src = FOleSourceRange;
    // A drop into this grid wrote FOleDropRange: those cells keep what it
    // wrote, only the rest of the source goes (a drop in place changes nothing).
    const bool Written = FOleDroppedHere;
    // Holds this drag's drop only when Written is true, which is why both tests below look at
    // Written first. Rows 2 to 4 dropped at row 3 without inserting wrote rows 3 to 5, so only row
    // 2 is removed.
    const TGridRect Drop = FOleDropRange;
    auto WrittenRow = [&](Integer R) { return Written && R >= Drop.Top && R <= Drop.Bottom; };
    if (FGrid.DragDropSettings()->OleRemoveRows() && FGrid.Options().Contains(goRowSelect)) {
      if (FGrid.MouseActions()->DisjunctRowSelect() && !Written) {
        FGrid.RemoveSelectedRows();
      } else {
        // Bottom up, so that the indexes above stay.
        for (Integer R = Src.Bottom; R >= Src.Top; --R)
          if (!WrittenRow(R) && R < FGrid.RowCount()) FGrid.RemoveRows(R, 1);
      }
    } else if (!FGrid.DragDropSettings()->OleCopyAlways()) {
      // Cells go one by one so that those the drop wrote can be left out. Columns 1 and 2 dropped
      // one column to the right wrote columns 2 and 3, so only column 1 is cleared. The counts are
      // tested again since the grid may have become smaller during the drag.
      for (Integer R = Src.Top; R <= Src.Bottom; ++R)
        for (Integer C = Src.Left; C <= Src.Right; ++C)
          if (!(Written && Drop.Contains(C, R)) && R < FGrid.RowCount() && C < FGrid.ColCount()) FGrid.ClearRect(C, R, C, R);
    }
  }
  // Raised for copies and moves alike, and only after the source has been cleared or removed, so
  // the handler sees the finished grid.
  if (FGrid.OnOleDragStop()) FGrid.OnOleDragStop()(&FGrid, Integer(Effect));
  return true;
}

// ---- Dropping on the grid -------------------------------------------------------------------

void TExtStringGrid::HideOleIndicators() {
  for (Integer I = 0; I < 4; ++I)
    if (TArrowWindow* A = MoveArrow(I)) A->SetVisible(false);
  if (TPopupButton* Button = PopupButton()) Button->SetVisible(false);
}

void TExtStringGrid::ShowOleArrow(Integer Index, TPoint ClientPoint) {
  TArrowWindow* A = MoveArrow(Index);
  if (!A) return;
  // The arrows are placed in screen coordinates, while callers pass points of the grid's client
  // area.
  const TPoint P = ClientToScreen(ClientPoint);
  A->SetBounds(P.X, P.Y, A->Width(), A->Height());
  A->SetVisible(true);
}

void TExtGridOleDrag::OleDragOverPoint(TPoint Point, bool& Allow, Integer DropFormats) {
  Integer ACol = -1, ARow = -1;
  FGrid.CellAtScreenPos(Point, ACol, ARow);
  Allow = ACol >= 0 && ARow >= 0;
  const bool Column = (DropFormats & ofColumn) != 0;
  // One row is scrolled per notice. This comes before the header rows are refused below, so
  // hovering over row 0 scrolls back although nothing can be dropped there. A column drag does not
  // scroll.
  if (Allow && !Column) {
    // Scrolling by hovering at the top or just below the last visible row.
    if (ARow == 0 && FGrid.TopRow() > FGrid.FixedRows()) FGrid.SetTopRow(FGrid.TopRow() - 1);
    else if (ARow == FGrid.TopRow() + FGrid.VisibleRowCount() && ARow < FGrid.RowCount()) FGrid.SetTopRow(FGrid.TopRow() + 1);
  }
  // A column may only land on the header of a non-fixed column. Text may not land on a header,
  // except on row 0 of a grid that has nothing but its fixed row, as there is no other cell to aim
  // at.
  if (Allow) {
    if (Column) Allow = ARow < FGrid.FixedRows() && ACol >= FGrid.FixedCols();
    else if (ARow < FGrid.FixedRows()) Allow = FGrid.RowCount() == 1 && ARow == 0 && FGrid.FixedRowAlways();
  }
  // The handler can refuse a place that passed the tests, but it is not asked about one that
  // failed them.
  if (Allow && FGrid.OnOleDragOver()) FGrid.OnOleDragOver()(&FGrid, ARow, ACol, Allow);
  // Hidden on every notice before any is shown again, so the arrows of the previous place do not
  // stay behind.
  FGrid.HideOleIndicators();
  if (!Allow) return;
  if (Column) {
    const TRect R = FGrid.CellRect(ACol, ARow);
    FGrid.ShowOleArrow(1, {R.Left - 4, R.Top - 8});  // down, above the header
    FGrid.ShowOleArrow(0, {R.Left - 4, R.Bottom});   // up, below it
  } else {
    // In a grid with only its fixed row the target becomes row 1, which does not exist yet. The
    // clamp below brings it back to row 0 for the rectangle, so the arrow still has a cell to
    // stand at.
    Integer Row = ARow;
    if (Row == 0 && FGrid.FixedRowAlways()) Row = 1;
    const Integer Col = FGrid.DragDropSettings()->OleEntireRows() ? FGrid.FixedCols() : ACol;
    const TRect R = FGrid.CellRect(Col, std::min(Row, FGrid.RowCount() - 1));
    FGrid.ShowOleArrow(2, {R.Left - 10, R.Top - 4});
  }
}

void TExtGridOleDrag::OleDragLeft() { FGrid.HideOleIndicators(); }

void TExtGridOleDrag::OleTextDropped(TPoint Point, const std::string& Text) {
  Integer ACol = -1, ARow = -1;
  FGrid.CellAtScreenPos(Point, ACol, ARow);
  const TPoint Size = TextExtent(Text);
  const Integer Cols = Size.X, Rows = Size.Y;
  bool Allow = ACol >= 0 && ARow >= 0;
  // With row selection the pointer's column does not count: the text starts at column 0 when
  // entire rows are dragged, else at the first non-fixed column.
  if (Allow && FGrid.Options().Contains(goRowSelect)) ACol = FGrid.DragDropSettings()->OleEntireRows() ? 0 : FGrid.FixedCols();
  // A grid that takes no pasted text takes no dropped text either: the
  // source of a move must then keep its cells.
  if (!FGrid.Options().Contains(goEditing) && !FGrid.Navigation()->AllowClipboardAlways() && !FGrid.MouseActions()->RangeSelectAndEdit())
    Allow = false;
  if (Allow && FGrid.OnOleDrop()) FGrid.OnOleDrop()(&FGrid, ARow, ACol, Text, Allow);
  const bool InsertRowsHere = FGrid.DragDropSettings()->OleInsertRows();
  const TGridRect Src = FOleSourceRange;
  // Within the grid being dragged from: back in place, or inserting rows
  // inside the dragged ones, leaves everything as it was.
  if (Allow && FOleDragging) {
    // With rows 3 to 5 dragged, inserting at row 4 or 5 is refused. Row 6 is accepted, and so is
    // row 3 if the column differs from the source's.
    const bool InPlace = ARow == Src.Top && ACol == Src.Left;
    const bool InsertInside = InsertRowsHere && ARow > Src.Top && ARow <= Src.Bottom;
    if (InPlace || InsertInside) Allow = false;
  }
  TGridRect Dropped{};
  if (Allow) {
    if (ARow == 0 && FGrid.RowCount() == 1 && FGrid.FixedRowAlways()) ARow = 1;
    if (InsertRowsHere) {
      // Taken before the insertion. A grid that was scrolled moves on by one row, held to the last
      // row; an unscrolled one stays at the top.
      const Integer OldTop = FGrid.TopRow();
      FGrid.InsertRows(ARow, Rows);
      FGrid.SetTopRow(OldTop > FGrid.FixedRows() ? std::min(OldTop + 1, FGrid.RowCount() - 1) : OldTop);
      // Rows went in at or above the dragged ones: they moved down.
      if (FOleDragging && ARow <= Src.Top) {
        // Source rows 5 and 6 with two rows inserted at row 3 are now rows 7 and 8, and
        // StartOleDrag must remove or clear them there. Rows inserted below the source leave it
        // alone.
        FOleSourceRange.Top += Rows;
        FOleSourceRange.Bottom += Rows;
      }
    }
    FGrid.PasteTextAtCell(ACol, ARow, Text);
    const Integer Left = std::max(ACol, FGrid.FixedCols());
    const Integer Right = FGrid.Options().Contains(goRowSelect) ? ACol + Cols - FGrid.FixedCols() : ACol + Cols - 1;
    // Held to the grid as it is after the paste: five rows dropped at row 8 of a grid that stays
    // at ten rows select rows 8 and 9.
    Dropped = {Left, ARow, std::min(std::max(Right, Left), FGrid.ColCount() - 1), std::min(ARow + Rows - 1, FGrid.RowCount() - 1)};
    FGrid.SetSelection(Dropped);
    if (FOleDragging) {
      FOleDroppedHere = true;
      // Left unclamped, unlike the selection, since StartOleDrag only compares source cells with
      // it.
      FOleDropRange = {ACol, ARow, ACol + Cols - 1, ARow + Rows - 1};
    }
  } else if (FOleTarget) {
    FOleTarget->Refuse();
  }
  FGrid.HideOleIndicators();
  if (Allow && FGrid.OnOleDropped()) FGrid.OnOleDropped()(&FGrid, Dropped);
}

void TExtGridOleDrag::OleRichTextDropped(TPoint Point, const std::string& Text) {
  Integer ACol = -1, ARow = -1;
  FGrid.CellAtScreenPos(Point, ACol, ARow);
  bool Allow = ACol >= 0 && ARow >= 0;
  if (Allow && FGrid.OnOleDrop()) FGrid.OnOleDrop()(&FGrid, ARow, ACol, Text, Allow);
  // The whole text goes into the one cell under the pointer; TABs and line ends are not split into
  // columns and rows.
  if (Allow) FGrid.SetCells(ACol, ARow, Text);
  else if (FOleTarget) FOleTarget->Refuse();
  FGrid.HideOleIndicators();
}

void TExtGridOleDrag::OleFilesDropped(TPoint Point, TStrings* Files) {
  FGrid.HideOleIndicators();
  // Several files at once are ignored as a whole, without any event.
  if (!Files || Files->Count() != 1) return;
  const std::string FileName = Files->Strings(0);
  Integer ACol = -1, ARow = -1;
  // The cell is only reported to the handler. A file dropped beside the cells arrives with -1 for
  // both and is still imported.
  FGrid.CellAtScreenPos(Point, ACol, ARow);
  bool Allow = true;
  if (FGrid.OnOleDropFile()) FGrid.OnOleDropFile()(&FGrid, ARow, ACol, FileName, Allow);
  if (!Allow) return;
  // One import, chosen by the extension alone.
  const TDroppedFileKind Kind = KindOfDroppedFile(FileName);
  if (Kind == TDroppedFileKind::Other) return;
  // A second chance to refuse, asked only for a file that can be imported. The cell is given as
  // -1, -1 because an import does not go to a certain cell.
  if (FGrid.OnOleDrop()) FGrid.OnOleDrop()(&FGrid, -1, -1, FileName, Allow);
  if (!Allow) return;
  if (Kind == TDroppedFileKind::Text) FGrid.LoadDelimitedText(FileName);
  else FGrid.ImportExcelWorkbook(FileName);
}

void TExtGridOleDrag::OleColumnDropped(TPoint Point, Integer Col) {
  Integer ACol = -1, ARow = -1;
  FGrid.CellAtScreenPos(Point, ACol, ARow);
  FGrid.HideOleIndicators();
  // Moving the column is the event's.
  if (FGrid.OnOleDropCol()) FGrid.OnOleDropCol()(&FGrid, ARow, ACol, Col);
}

// ---- The grid's side ------------------------------------------------------------------------

void TExtStringGrid::UpdateOleDropTarget() { FOleDrag->UpdateOleDropTarget(); }
// Plain forwarding to the object that holds the drag state. FOleDrag is used without a test, so it
// must exist before the first of these calls and still exist when DestroyWnd revokes the target.
void TExtStringGrid::RevokeOleDropTarget() { FOleDrag->RevokeOleDropTarget(); }
bool TExtStringGrid::OleDropTargetRegistered() const { return FOleDrag->OleDropTargetRegistered(); }
bool TExtStringGrid::OleDragPending() const { return FOleDrag->OleDragPending(); }
void TExtStringGrid::SetOleDragPending(bool Value) { FOleDrag->SetOleDragPending(Value); }
bool TExtStringGrid::OleDragging() const { return FOleDrag->OleDragging(); }
TGridRect TExtStringGrid::OleSourceRange() const { return FOleDrag->OleSourceRange(); }
void TExtStringGrid::SelectionAsText(std::string& Text) { FOleDrag->SelectionAsText(Text); }
bool TExtStringGrid::StartOleDrag(Integer ACol, Integer ARow) { return FOleDrag->StartOleDrag(ACol, ARow); }
void TExtStringGrid::OleDragOverPoint(TPoint Point, bool& Allow, Integer DropFormats) {
  FOleDrag->OleDragOverPoint(Point, Allow, DropFormats);
}
void TExtStringGrid::OleDragLeft() { FOleDrag->OleDragLeft(); }
void TExtStringGrid::OleTextDropped(TPoint Point, const std::string& Text) { FOleDrag->OleTextDropped(Point, Text); }
void TExtStringGrid::OleRichTextDropped(TPoint Point, const std::string& Text) {
  FOleDrag->OleRichTextDropped(Point, Text);
}
void TExtStringGrid::OleFilesDropped(TPoint Point, TStrings* Files) { FOleDrag->OleFilesDropped(Point, Files); }
void TExtStringGrid::OleColumnDropped(TPoint Point, Integer Col) { FOleDrag->OleColumnDropped(Point, Col); }
