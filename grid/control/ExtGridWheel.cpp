// The grid's own window messages: the wheel (rows or zoom), middle-button
// panning, the combo editor's notices, and what scrolling moves along with
// the cells (a fixed background picture, controls placed in cells).
#include "grid/control/ExtGridPanning.h"

#include "grid/control/ExtGridWheel.h"
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"

#include "grid/editors/EditLink.h"
#include "grid/support/HTMLHintWindow.h"
#include "platform/classes/Resources.h"
#include "platform/controls/Forms.h"

#include <algorithm>

namespace {

constexpr NativeUInt PanTimerId = 999;
constexpr Cardinal PanTimerMs = 10;
constexpr Integer PanDeadZone = 5;
// Panning cursors: 8000 at rest, 8001 down, 8002 left, 8003 right, 8004 up,
// 8005 up-right, 8006 up-left, 8007 down-right, 8008 down-left.
constexpr TCursor PanCursorBase = 8000;

TCursor PanCursor(Integer DX, Integer DY) {
  static const Integer Table[3][3] = {
      // DY = -1 (up), 0, 1 (down) by DX = -1, 0, 1
      {6, 4, 5},
      {2, 0, 3},
      {8, 1, 7},
  };
  return static_cast<TCursor>(PanCursorBase + Table[DY + 1][DX + 1]);
}

// The grid's cursors come from its resources once; a missing one falls back
// to the arrow so that panning still works.
void RegisterPanCursors() {
  static bool Done = false;
  if (Done || !Screen) return;
  Done = true;
  for (Integer I = 0; I <= 8; ++I) {
    HCURSOR C = LoadCursor(0, std::to_string(PanCursorBase + I));
    Screen->SetCursors(PanCursorBase + I, C ? C : LoadCursor(0, IDC_ARROW));
  }
}

}  // namespace

// ---------------------------------------------------------------- zoom

void TExtStringGrid::Zoom(Integer Delta) {
  const Integer Z = FZoomDelta + Delta;
  if (Delta == 0 || Z < -10 || Z > 10) return;
  // One pass over each size store; a hidden (zero) column or row stays hidden.
  FCols.GrowPositive(Delta);
  FRows.GrowPositive(Delta);
  SetZoomDelta(Z);
  ColWidthsChanged();
  RowHeightsChanged();
}

// ---------------------------------------------------------------- window messages

bool TExtStringGrid::GridWindowMessage(TMessage& Message) {
  const bool Designing = ComponentState().Contains(csDesigning);
  switch (Message.Msg) {
    case WM_SIZE:
    case WM_LBUTTONUP:
    case CM_UIACTIVATE:
      if (!Designing && HandleAllocated()) {
        UpdateScrollRange();
        if (FColumnSize->Stretch()) StretchColumnToFit(FColumnSize->StretchColumn());
      }
      if (Message.Msg == WM_LBUTTONUP && FPan->Panning()) FPan->EndPanning();
      return false;
    case WM_COMMAND:
      ComboNotice(Message);
      return false;
    case WM_DESTROY:
      if (FPan->Panning()) FPan->EndPanning();
      KillTimer(Handle(), 111);
      HideCellHint();
      return false;
    case WM_TIMER:
      if (Message.WParam != PanTimerId) return false;
      if (FPan->Panning()) FPan->PanTick();
      return true;
    case WM_MBUTTONDOWN:
      if (FPan->Panning()) {
        FPan->EndPanning();
        return true;
      }
      if (FPan->Mode() != ipNone && RowCount() - FixedRows() - FFixedFooters > 0 && !Designing) {
        FPan->StartPanning(LParamToPoint(Message.LParam));
        return true;
      }
      return false;
    case WM_MBUTTONUP:
      // The release of the button that started panning keeps it going (the
      // platform's release would give the capture back).
      return FPan->Panning();
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
      if (FPan->Panning()) {
        FPan->EndPanning();
        return true;
      }
      return false;
    case WM_CAPTURECHANGED:
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
      if (FPan->Panning()) FPan->EndPanning();
      if (Message.Msg == WM_KILLFOCUS) HideCellHint();
      return false;
    case WM_MOUSEMOVE:
      // A hint shown for one cell goes when the mouse reaches another.
      if (THTMLHintWindow* W = HTMLHintWindow(); W && W->Visible()) {
        const TPoint P = LParamToPoint(Message.LParam);
        EndHintAwayFrom(MouseCoord(P.X, P.Y));
      }
      return false;
    case CM_MOUSELEAVE:
      HideCellHint();
      return false;
    case CM_HINTSHOW: {
      auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
      if (!Info) return false;
      std::string Text = Info->HintStr;
      HintForCell(Text, *Info);
      Message.Result = 1;  // the grid shows its own window
      if (Text.empty()) return true;
      ShowCellHint(*Info, Text);
      return true;
    }
    default: break;
  }
  if (Message.Msg == FWheelMsgId && Message.Msg != 0 && !FPan->Panning()) {
    // Only while the mouse is over the grid; elsewhere the platform decides.
    TPoint P = LParamToPoint(Message.LParam);
    P = ScreenToClient(P);
    if (P.X < 0 || P.Y < 0 || P.X >= Width() || P.Y >= Height()) return false;
    const TShiftState Shift = KeysToShiftState(LOWORD(Message.WParam));
    const Integer Notches = FWheel->FTurn.Add(GET_WHEEL_DELTA_WPARAM(Message.WParam));
    for (Integer I = 0; I < std::abs(Notches); ++I) WheelNotch(Notches < 0, Shift);
    Message.Result = 1;
    return true;
  }
  return false;
}

// One notch of the wheel: towards the user is down the rows (or zooms in).
void TExtStringGrid::WheelNotch(bool TowardsUser, TShiftState Shift) {
  const Integer Lines = FWheelScrollLines;
  if (Shift.Contains(ssCtrl) && FIntelliZoom) {
    Zoom(TowardsUser ? Lines : -Lines);
    return;
  }
  if (!FEnableWheel) return;
  const Integer First = TBaseGrid::FixedRows(), Last = RowCount() - FFixedFooters - 1;
  if (Last < First) return;  // no normal rows
  if (FFixedRowAlways && RowCount() - TBaseGrid::FixedRows() <= 1) return;
  const Integer NewRow = std::clamp(Row() + (TowardsUser ? Lines : -Lines), First, Last);
  if (Col() >= ColCount()) SetCol(ColCount() - 1);
  const Integer KeptLeft = LeftCol();
  SetRow(NewRow);
  if (Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll()) SetLeftCol(KeptLeft);
}

bool TExtStringGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  const Integer KeptLeft = LeftCol();
  const bool Result = TBaseGrid::DoMouseWheelDown(Shift, MousePos);
  if (Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll()) SetLeftCol(KeptLeft);
  return Result;
}

bool TExtStringGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  const Integer KeptLeft = LeftCol();
  const bool Result = TBaseGrid::DoMouseWheelUp(Shift, MousePos);
  if (Options().Contains(goRowSelect) && FNavigation->KeepHorizScroll()) SetLeftCol(KeptLeft);
  return Result;
}

// ---------------------------------------------------------------- combo notices

void TExtStringGrid::ComboNotice(TMessage& Message) {
  auto* Combo = dynamic_cast<TCustomComboBox*>(FindControl(reinterpret_cast<HWND>(Message.LParam)));
  if (!Combo || Combo->Parent() != this) return;
  const Word Code = HIWORD(Message.WParam);
  const Integer ACol = Col(), ARow = Row();
  // A custom editor link's combo reports its index and text only.
  const bool OfLink = ActiveEditLink() && ActiveEditLink()->EditorControl() == Combo;
  switch (Code) {
    case CBN_SELCHANGE: {
      const Integer Index = Combo->ItemIndex();
      const std::string Text = Index >= 0 && Index < Combo->Items()->Count() ? Combo->Items()->Strings(Index)
                                                                            : std::string();
      if (OfLink) {
        if (FOnComboChange) FOnComboChange(this, ACol, ARow, Index, Text);
        return;
      }
      TObject* Object = Index >= 0 && Index < Combo->Items()->Count() ? Combo->Items()->Objects(Index) : nullptr;
      if (FOnComboChange) FOnComboChange(this, ACol, ARow, Index, Text);
      if (FOnComboObjectChange) FOnComboObjectChange(this, ACol, ARow, Index, Text, Object);
      return;
    }
    case CBN_CLOSEUP:
      if (FOnComboCloseUp) FOnComboCloseUp(this, ARow, ACol);
      return;
    case CBN_EDITCHANGE:
      if (FOnComboChange) FOnComboChange(this, ACol, ARow, -1, Combo->Text());
      return;
    default: return;
  }
}

// ---------------------------------------------------------------- panning

void TExtGridPanning::StartPanning(TPoint Origin) {
  RegisterPanCursors();
  FPanning = true;
  FOrigin = Origin;
  FOldCursor = FGrid.Cursor();
  FGrid.SetCursor(PanCursorBase);
  SetTimer(FGrid.Handle(), PanTimerId, PanTimerMs);
  SetCapture(FGrid.Handle());
  FHintsWere = FGrid.ShowHint();
  FGrid.SetShowHint(false);
  FGrid.HideCellHint();
  DrawPanMark();
}

void TExtGridPanning::EndPanning() {
  if (!FPanning) return;
  // Cleared first: giving the capture back reports a capture change here.
  FPanning = false;
  if (FGrid.HandleAllocated()) KillTimer(FGrid.Handle(), PanTimerId);
  if (FGrid.HandleAllocated() && GetCapture() == FGrid.Handle()) ReleaseCapture();
  FGrid.SetCursor(FOldCursor);
  FGrid.SetShowHint(FHintsWere);
  ErasePanMark();
}

void TExtGridPanning::PanTick() {
  if (FMode == ipNone) return;
  TPoint P;
  GetCursorPos(&P);
  P = FGrid.ScreenToClient(P);
  Integer DX = P.X < FOrigin.X - PanDeadZone ? -1 : P.X > FOrigin.X + PanDeadZone ? 1 : 0;
  Integer DY = P.Y < FOrigin.Y - PanDeadZone ? -1 : P.Y > FOrigin.Y + PanDeadZone ? 1 : 0;
  if (FMode == ipHorizontal) DY = 0;
  if (FMode == ipVertical) DX = 0;
  const Integer FirstCol = FGrid.TBaseGrid::FixedCols(), LastCol = FGrid.ColCount() - FGrid.FixedRightCols() - 1;
  const Integer FirstRow = FGrid.TBaseGrid::FixedRows(), LastRow = FGrid.RowCount() - FGrid.FixedFooters() - 1;
  // Back inside the normal cells first.
  if (LastCol >= FirstCol && (FGrid.Col() < FirstCol || FGrid.Col() > LastCol)) FGrid.SetCol(std::clamp(FGrid.Col(), FirstCol, LastCol));
  if (LastRow >= FirstRow && (FGrid.Row() < FirstRow || FGrid.Row() > LastRow)) FGrid.SetRow(std::clamp(FGrid.Row(), FirstRow, LastRow));
  const TGridCoord TopLeft{FGrid.LeftCol(), FGrid.TopRow()};
  auto Scrolled = [&] { return FGrid.LeftCol() != TopLeft.X || FGrid.TopRow() != TopLeft.Y; };
  if (DX != 0 && FGrid.Col() + DX >= FirstCol && FGrid.Col() + DX <= LastCol) {
    ErasePanMark();
    FGrid.SetCol(FGrid.Col() + DX);
  }
  if (DY != 0 && FGrid.Row() + DY >= FirstRow && FGrid.Row() + DY <= LastRow) {
    if (!Scrolled()) ErasePanMark();
    FGrid.SetRow(FGrid.Row() + DY);
  }
  if (Scrolled()) FGrid.Update();
  FGrid.SetCursor(PanCursor(DX, DY));
  DrawPanMark();
}

void TExtGridPanning::DrawPanMark() {
  if (!FGrid.HandleAllocated()) return;
  const std::string Name = FMode == ipHorizontal ? "INTLI2" : FMode == ipVertical ? "INTLI3" : "INTLI1";
  const Byte* Data = nullptr;
  size_t Size = 0;
  if (!FindResourceData(Name, RT_BITMAP, Data, Size)) return;  // panning works without its mark
  TResourceStream Stream(HInstance, Name, RT_BITMAP);
  TBitmap Mark;
  Mark.LoadFromStream(&Stream);
  // The top-left pixel's colour is see-through.
  TDibImage* Image = Mark.Image();
  const COLORREF Key = Image->GetColor(0, 0);
  TCanvas* C = FGrid.Canvas();
  for (Integer Y = 0; Y < Mark.Height(); ++Y)
    for (Integer X = 0; X < Mark.Width(); ++X)
      if (const COLORREF P = Image->GetColor(X, Y); P != Key)
        C->SetPixels(FOrigin.X + X, FOrigin.Y + Y, static_cast<TColor>(P));
}

void TExtGridPanning::ErasePanMark() {
  if (!FGrid.HandleAllocated()) return;
  const TRect R = Bounds(FOrigin.X, FOrigin.Y, 32, 32);
  ::InvalidateRect(FGrid.Handle(), &R, true);
}

// ---------------------------------------------------------------- scrolling

void TExtStringGrid::TopLeftChanged() {
  // A picture fixed to the window: the cells under it show another part of
  // it after the scroll (its pixel place holds the cells before and after).
  const bool FixedPicture = !FBackGround->Bitmap()->Empty() && FBackGround->Display() == bdFixed;
  TBaseGrid::TopLeftChanged();
  if (FixedPicture && HandleAllocated()) {
    const TRect R = Bounds(FBackGround->Left(), FBackGround->Top(), FBackGround->Bitmap()->Width(),
                           FBackGround->Bitmap()->Height());
    ::InvalidateRect(Handle(), &R, false);
  }
  // An editor control over a cell does not scroll with it: the edit ends.
  TEditorType Editor = edNormal;
  GetCellEditor(Col(), Row(), Editor);
  if ((EditorMode() || ActiveEditLink()) && Editor != edNormal) EndCellControl();
  SyncFlatVScroll();
  SyncFlatHScroll();
  PlaceCellControls();
}

// Controls placed in cells follow their cells; those whose cells left the
// view shrink to nothing at their cell's corner.
void TExtStringGrid::PlaceCellControls() {
  auto Visit = [this](TGridCoord TopLeft, auto&& Each) {
    const Integer LastC = std::min(ColCount() - 1, TopLeft.X + VisibleColCount() + 1);
    const Integer LastR = std::min(RowCount() - 1, TopLeft.Y + VisibleRowCount() + 1);
    for (Integer R = 0; R <= LastR; ++R) {
      if (R >= TBaseGrid::FixedRows() && R < TopLeft.Y) R = TopLeft.Y;
      for (Integer C = 0; C <= LastC; ++C) {
        if (C >= TBaseGrid::FixedCols() && C < TopLeft.X) C = TopLeft.X;
        if (TControl* K = CellControlOf(C, R)) Each(C, R, K);
      }
    }
  };
  auto Shown = [this](Integer C, Integer R) { return CellRect(C, R).Width() > 0; };
  // Before the first scroll the grid showed its first scrolling cells.
  if (FWheel->FLastTopLeft.X < 0) FWheel->FLastTopLeft = {TBaseGrid::FixedCols(), TBaseGrid::FixedRows()};
  Visit(FWheel->FLastTopLeft, [&](Integer C, Integer R, TControl* K) {
      if (Shown(C, R)) return;
      const TRect U = UnclippedCellRect(C, R);
      K->SetBounds(U.Left, U.Top, 0, 0);
    });
  Visit({LeftCol(), TopRow()}, [&](Integer C, Integer R, TControl* K) {
    if (!Shown(C, R)) return;
    const TRect U = CellRect(C, R);
    K->SetBounds(U.Left, U.Top, U.Width(), U.Height());
  });
  FWheel->FLastTopLeft = {LeftCol(), TopRow()};
}

// ---------------------------------------------------------------- the grid's side

TIntelliPan TExtStringGrid::IntelliPan() const { return FPan->Mode(); }
void TExtStringGrid::SetIntelliPan(TIntelliPan Value) { FPan->SetMode(Value); }
bool TExtStringGrid::Panning() const { return FPan->Panning(); }
TPoint TExtStringGrid::PanOrigin() const { return FPan->Origin(); }
void TExtStringGrid::EndPanning() { FPan->EndPanning(); }
