// The flat combo box.
#include "grid/editors/GrdCombo.h"

#include "grid/html/GrdHTMLE.h"
#include "grid/base/GridTheme.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"

namespace {

// A one-pixel ring just inside R, which then shrinks by it.
void Ring(HDC Dc, TRect& R, TColor Color) {
  // Right and Bottom lie outside the rectangle, hence the - 1 for the far edges. Shrinking R lets
  // successive calls nest: {0, 0, 100, 20} comes back as {1, 1, 99, 19}.
  ctl::FillSolid(Dc, {R.Left, R.Top, R.Right, R.Top + 1}, Color);
  ctl::FillSolid(Dc, {R.Left, R.Bottom - 1, R.Right, R.Bottom}, Color);
  ctl::FillSolid(Dc, {R.Left, R.Top, R.Left + 1, R.Bottom}, Color);
  ctl::FillSolid(Dc, {R.Right - 1, R.Top, R.Right, R.Bottom}, Color);
  R = ctl::Inflate(R, -1, -1);
}

}  // namespace

// The width starts at the system's scroll bar width plus 4, so 17 gives 21; this start value does
// not pass the range check of SetButtonWidth. Ctl3D is cleared here because FFlat is already true,
// and SetFlat(true) would return before doing it.
TGRDCustomCombo::TGRDCustomCombo(TComponent* AOwner)
    : TCustomComboBox(AOwner), FButtonWidth(GetSystemMetrics(SM_CXVSCROLL) + 4) {
  SetCtl3D(false);
}

void TGRDCustomCombo::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  SetCtl3D(!Value);
  Invalidate();
}

void TGRDCustomCombo::SetEtched(bool Value) {
  if (FEtched == Value) return;
  FEtched = Value;
  Invalidate();
}

void TGRDCustomCombo::SetFocusBorder(bool Value) {
  if (FFocusBorder == Value) return;
  FFocusBorder = Value;
  Invalidate();
}

void TGRDCustomCombo::SetButtonWidth(Integer Value) {
  if (Value < 14 || Value > 32 || Value == FButtonWidth) return;
  FButtonWidth = Value;
  Invalidate();
}

void TGRDCustomCombo::SetDropWidth(Integer Value) {
  FDropWidth = Value;
  if (Value > 0) SetDropDownWidth(Value);
}

void TGRDCustomCombo::SetIsWinXP(bool Value) {
  if (FIsWinXP == Value) return;
  FIsWinXP = Value;
  Invalidate();
}

bool TGRDCustomCombo::Highlighted() {
  if (!FFocusBorder || ComponentState().Contains(csDesigning)) return false;
  return FMouseInControl || Focused();
}

void TGRDCustomCombo::MouseEnter() {
  TCustomComboBox::MouseEnter();
  if (!Enabled() || FMouseInControl) return;
  FMouseInControl = true;
  Invalidate();
  // The flag is set before the focus moves, so the repaint that DoEnter asks for already counts
  // the mouse as inside.
  if (FAutoFocus && CanFocus() && !Focused()) SetFocus();
}

void TGRDCustomCombo::MouseLeave() {
  TCustomComboBox::MouseLeave();
  if (!Enabled() || !FMouseInControl) return;
  FMouseInControl = false;
  Invalidate();
}

void TGRDCustomCombo::DoEnter() {
  TCustomComboBox::DoEnter();
  // Focus feeds both Highlighted and the hot look of the button, so gaining or losing it needs a
  // repaint.
  Invalidate();
}

void TGRDCustomCombo::DoExit() {
  TCustomComboBox::DoExit();
  Invalidate();
}

// Limits the repaint to the button strip, as opening or closing the list changes just the button's
// edge. A client width of 120 with a button of 21 invalidates x from 99 to 120.
void TGRDCustomCombo::InvalidateButton() {
  const TRect C = ClientRect();
  TRect R{C.Right - FButtonWidth, C.Top, C.Right, C.Bottom};
  if (HandleAllocated()) InvalidateRect(Handle(), &R, false);
}

void TGRDCustomCombo::DropDown() {
  TCustomComboBox::DropDown();
  InvalidateButton();
}

void TGRDCustomCombo::CloseUp() {
  TCustomComboBox::CloseUp();
  InvalidateButton();
}

void TGRDCustomCombo::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_ENABLEDCHANGED && FFlat) {
    // Disabled, the flat box takes its parent's colour; enabled again, its own.
    if (!Enabled()) {
      // Both settings are saved before ParentColor is turned on, since that replaces the colour.
      FSavedColor = Color();
      FSavedParentColor = ParentColor();
      SetParentColor(true);
    } else {
      // The colour goes back first and ParentColor last, so that the flag ends at its saved value
      // whatever setting the colour does to it.
      SetColor(FSavedColor);
      SetParentColor(FSavedParentColor);
    }
  }
  TCustomComboBox::Dispatch(Message);
}

void TGRDCustomCombo::Paint() {
  // The inherited painting comes first because the flat frame and button are drawn over it.
  TCustomComboBox::Paint();
  if (FFlat) DrawFlatFrame(Canvas()->Handle());
}

// Both branches use up three pixels on each side, so the frame keeps its thickness when the
// highlight comes and goes: DrawEdge takes one and, through BF_ADJUST, shrinks R, then two rings
// follow.
void TGRDCustomCombo::DrawFlatFrame(HDC Dc) {
  const TRect Client = ClientRect();
  TRect R = Client;
  TColor ParentBack = Parent() ? Parent()->Color() : clBtnFace;
  if (Highlighted()) {
    DrawEdge(Dc, R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    Ring(Dc, R, clBtnFace);
    Ring(Dc, R, Color());
  } else {
    Ring(Dc, R, ParentBack);
    Ring(Dc, R, ParentBack);
    Ring(Dc, R, Color());
  }
  // A simple combo box shows its list permanently and has no button to draw.
  if (Style() == csSimple) return;
  // The button fills the right-most ButtonWidth pixels inside the frame.
  TRect Btn{Client.Right - FButtonWidth, 2, Client.Right - 2, Client.Bottom - 2};
  // Covers the button the box painted itself. With a client area of 120 by 22 and a width of 21,
  // Btn is {99, 2, 118, 20}.
  ctl::FillSolid(Dc, Btn, Color());
  // A negative key state means the button is down. It may have been pressed elsewhere, so the
  // themed drawing also asks for the mouse to be inside.
  const bool Pressed = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
  // A true result from the theme drawing ends the work here; otherwise the classic button below is
  // drawn.
  if (FIsWinXP && IsWinXPOrLater &&
      DrawGridThemePart(HandleAllocated() ? Handle() : nullptr, Dc, "combobox", CP_DROPDOWNBUTTON,
                        Pressed && FMouseInControl ? CBXS_PRESSED : CBXS_NORMAL, ctl::Inflate(Btn, -1, -1)))
    return;
  // In the designer an enabled box shows the raised button permanently; at run time the mouse or
  // the focus brings it out, regardless of FocusBorder.
  const bool Hot = ComponentState().Contains(csDesigning) ? Enabled() : FMouseInControl || Focused();
  TRect Arrow = ctl::Inflate(Btn, -1, -1);
  if (Hot) {
    TRect E = Btn;
    // The edge is two pixels thick, so the arrow area shrinks by two instead of one. An open list
    // flattens the edge.
    DrawEdge(Dc, E, FEtched ? EDGE_ETCHED : EDGE_RAISED, BF_RECT | (DroppedDown() ? Cardinal(BF_FLAT) : 0u));
    Arrow = ctl::Inflate(Btn, -2, -2);
  } else {
    // The idle face leaves a one-pixel line of the box's colour at the top, right and bottom: {99,
    // 2, 118, 20} is filled as {99, 3, 117, 19}.
    ctl::FillSolid(Dc, {Btn.Left, Btn.Top + 1, Btn.Right - 1, Btn.Bottom - 1}, clBtnFace);
  }
  ctl::DrawArrow(Dc, Arrow, 'D', Enabled() ? clBtnText : clGrayText);
}

void TGRDComboBox::Publish(TPublisher<TGRDComboBox>& P) {
  P.Property("AutoFocus", &TGRDComboBox::AutoFocus, &TGRDComboBox::SetAutoFocus).Default(false);
  // Declares no default, because the initial width depends on the system's scroll bar metric.
  P.Property("ButtonWidth", &TGRDComboBox::ButtonWidth, &TGRDComboBox::SetButtonWidth);
  P.Property("Color", &TGRDComboBox::Color, &TGRDComboBox::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("DropDownCount", &TGRDComboBox::DropDownCount, &TGRDComboBox::SetDropDownCount).Default(8);
  P.Property("DropWidth", &TGRDComboBox::DropWidth, &TGRDComboBox::SetDropWidth).Default(0);
  P.Property("Etched", &TGRDComboBox::Etched, &TGRDComboBox::SetEtched).Default(false);
  P.Property("Flat", &TGRDComboBox::Flat, &TGRDComboBox::SetFlat).Default(true);
  P.Property("FocusBorder", &TGRDComboBox::FocusBorder, &TGRDComboBox::SetFocusBorder).Default(false);
  P.Property("Items", &TGRDComboBox::Items, &TGRDComboBox::SetItems);
  P.Property("ItemIndex", &TGRDComboBox::ItemIndex, &TGRDComboBox::SetItemIndex).Default(-1);
  P.Property("Sorted", &TGRDComboBox::Sorted, &TGRDComboBox::SetSorted).Default(false);
  P.Property("Style", &TGRDComboBox::Style, &TGRDComboBox::SetStyle).Default(csDropDown);
  P.Property("TabStop", &TGRDComboBox::TabStop, &TGRDComboBox::SetTabStop).Default(true);
  P.Property("Text", &TGRDComboBox::Text, &TGRDComboBox::SetText);
  P.Property("OnChange", &TGRDComboBox::OnChange, &TGRDComboBox::SetOnChange);
  P.Property("OnCloseUp", &TGRDComboBox::OnCloseUp, &TGRDComboBox::SetOnCloseUp);
  P.Property("OnDropDown", &TGRDComboBox::OnDropDown, &TGRDComboBox::SetOnDropDown);
  P.Property("OnSelect", &TGRDComboBox::OnSelect, &TGRDComboBox::SetOnSelect);
}

