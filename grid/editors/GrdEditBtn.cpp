// The edit with a button, the unit edit and their speed button.
#include "grid/editors/GrdEditBtn.h"

#include "grid/html/GrdHTMLE.h"
#include "grid/base/GridTheme.h"
#include "platform/controls/EditRect.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

// --- TExtSpeedButton ----------------------------------------------------------------

void TExtSpeedButton::SetIsWinXP(bool Value) {
  if (FIsWinXP == Value) return;
  FIsWinXP = Value;
  Invalidate();
}

// Paint picks its themed look from MouseInControl, so entering and leaving must each trigger a
// repaint; without it the hot look would lag behind the mouse.
void TExtSpeedButton::MouseEnter() {
  TSpeedButton::MouseEnter();
  Invalidate();
}

void TExtSpeedButton::MouseLeave() {
  TSpeedButton::MouseLeave();
  Invalidate();
}

// Paints in three layers: face, glyph, caption. The themed face is tried first, and a false result
// from DrawGridThemePart falls back to the flat or classic face, so the button gets a background
// even where theming is not available.
void TExtSpeedButton::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  TRect R = ClientRect();
  const bool Pressed = State() == bsDown || State() == bsExclusive;
  bool Framed = false;
  if (FIsWinXP && IsWinXPOrLater) {
    // The order of the tests is the priority: disabled wins over pressed, and pressed over hot.
    const Integer St = !Enabled() ? PBS_DISABLED : Pressed ? PBS_PRESSED : MouseInControl() ? PBS_HOT : PBS_NORMAL;
    Framed = DrawGridThemePart(Parent() ? Parent()->Handle() : nullptr, Dc, "button", BP_PUSHBUTTON, St, R);
  }
  if (!Framed) {
    if (Flat()) {
      DrawEdge(Dc, R, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
      R = ctl::Inflate(R, -1, -1);
    } else {
      DrawFrameControl(Dc, R, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed ? Cardinal(DFCS_PUSHED) : 0u));
    }
  }
  // A pressed button moves its glyph and caption one pixel right and down, which gives the
  // impression of depth.
  const Integer Shift = Pressed ? 1 : 0;
  TBitmap* G = Glyph();
  if (G && !G->Empty()) {
    // The bitmap holds N images side by side, so one image is Width / N wide: 32 pixels with 2
    // glyphs gives 16. The lower limit of 1 keeps a count of 0 from dividing by zero.
    const Integer N = std::max(NumGlyphs(), 1);
    const Integer GW = G->Width() / N, GH = G->Height();
    const TRect Face = ClientRect();
    // Centres the image, or starts it at 0 when it is larger than the face. A 10 pixel image on an
    // 18 pixel face starts at (18 - 10) / 2 = 4.
    const Integer X = GW < Face.Width() ? (Face.Width() - GW) / 2 : 0;
    const Integer Y = GH < Face.Height() ? (Face.Height() - GH) / 2 : 0;
    DrawButtonGlyph(C, {X + Shift, Y + Shift, X + Shift + GW, Y + Shift + GH}, G, N, Enabled() ? bsUp : bsDisabled, "",
                    blGlyphLeft, 0, 0, Enabled(), Font()->Color());
  }
  if (!Caption().empty()) {
    C->SetFont(Font());
    // A clear brush lets the face and glyph show through behind the letters.
    C->Brush()->SetStyle(bsClear);
    C->TextOut(2 + Shift, 2 + Shift, Caption());
  }
}

void TExtSpeedButton::Publish(TPublisher<TExtSpeedButton>& P) {
  P.Property("IsWinXP", &TExtSpeedButton::IsWinXP, &TExtSpeedButton::SetIsWinXP).Default(false);
  P.Property("Flat", &TExtSpeedButton::Flat, &TExtSpeedButton::SetFlat).Default(false);
}

// --- TGrdEditButton -----------------------------------------------------------------

TGrdEditButton::TGrdEditButton(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption} + TControlStyle{csFramed, csOpaque});
  FButton = new TExtSpeedButton(this);
  FButton->SetVisible(true);
  FButton->SetEnabled(true);
  FButton->SetParent(this);
  // The holder's OnClick fires as the button goes down; the button's own
  // click does nothing.
  FButton->SetOnMouseDown(TMouseEvent(this, &TGrdEditButton::ButtonMouseDown));
  // Comes after FButton is made, so that the override below also sizes the button.
  SetBounds(0, 0, 20, 25);
}

// Keeps the button filling the whole holder. The width is raised to at least 15, and the button
// takes the size read back from the base class, not the size asked for.
void TGrdEditButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomControl::SetBounds(ALeft, ATop, std::max(AWidth, 15), AHeight);
  if (FButton) FButton->SetBounds(0, 0, Width(), Height());
}

// The holder does not own the focus control. It registers for a free notification so that
// Notification can clear the pointer when that control goes away, and it drops the registration on
// the old control first.
void TGrdEditButton::SetFocusControl(TWinControl* Value) {
  if (FFocusControl == Value) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (FFocusControl) FFocusControl->FreeNotification(this);
}

void TGrdEditButton::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// Runs the click handler first and moves the focus afterwards. The focus goes to FFocusControl if
// that is a tab stop able to take it, otherwise to the holder itself under the same conditions.
void TGrdEditButton::ButtonMouseDown(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
  if (Button != mbLeft) return;
  if (OnClick()) OnClick()(this);
  if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus()) {
    if (!FFocusControl->Focused()) FFocusControl->SetFocus();
  } else if (TabStop() && CanFocus() && !Focused()) {
    SetFocus();
  }
}

// --- TGrdEditBtn ----------------------------------------------------------------------

TGrdEditBtn::TGrdEditBtn(TComponent* AOwner) : TCustomEdit(AOwner) {
  FButton = new TGrdEditButton(this);
  FButton->SetBounds(0, 0, 18, 18);
  FButton->SetVisible(true);
  FButton->SetParent(this);
  // Pressing the button gives the focus to the edit, not to the holder.
  FButton->SetFocusControl(this);
  // HolderClick passes the click on to the virtual ButtonClick, so a derived edit changes what the
  // button does by overriding that one method.
  FButton->SetOnClick(TNotifyEvent(this, &TGrdEditBtn::HolderClick));
  SetText("0");
  SetModified(false);
}

void TGrdEditBtn::ButtonClick(TObject* Sender) {
  if (FOnClickBtn) FOnClickBtn(Sender);
}

// FButtonWidth keeps the value as given, while the holder enforces its own minimum: setting 10
// reads back as 10, but the button is 15 wide. LayoutButton therefore works from the holder's real
// width.
void TGrdEditBtn::SetButtonWidth(Integer Value) {
  FButtonWidth = Value;
  FButton->SetBounds(FButton->Left(), FButton->Top(), Value, FButton->Height());
  LayoutButton();
}

// The text height plus a quarter of the smaller of the two measured heights. With a font 16 high
// and Arial 8 at 14, that is 16 + 14 / 4 = 19. The edit's font must be measured before the probe
// canvas is switched to Arial.
Integer TGrdEditBtn::MinHeight() {
  TBitmap Probe(1, 1);
  TCanvas* C = Probe.Canvas();
  C->SetFont(Font());
  const Integer FontH = C->TextHeight("Wg");
  C->Font()->SetName("Arial");
  C->Font()->SetSize(8);
  const Integer SysH = C->TextHeight("Wg");
  return FontH + std::min(SysH, FontH) / 4;
}

// Puts the button at the right edge and ends the text before it. For a bordered edit 100 wide with
// an 18 pixel button, the button starts at 100 - 18 - 5 = 77 and the text ends at 74, or at 54
// when 20 pixels are reserved for a unit.
void TGrdEditBtn::LayoutButton() {
  if (!FButton) return;
  const bool Border = BorderStyle() == bsSingle;
  const Integer A = Border ? 5 : 1;
  const Integer W = FButton->Width();
  FButton->SetBounds(Width() - W - A, 0, W, std::max(Height() - A, 1));
  const TRect Client = ClientRect();
  const Integer M = Border ? 1 : 2;
  // Inside the border: margins of 1 (2 without one); the text ends 3 pixels
  // before the button and the unit's space.
  const Integer B = Border ? 2 : 0;
  TRect R{Client.Left + B + M, Client.Top + B + M, FButton->Left() - 3 - UnitSpaceWidth(), Client.Bottom - B};
  // In a very narrow edit the button would push the right side past the left; the rectangle then
  // becomes empty instead of inverted.
  R.Right = std::max(R.Right, R.Left);
  Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&R));
}

// The minimum height applies once the button exists. The layout comes last because it reads the
// size the base class has just set.
void TGrdEditBtn::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (FButton) AHeight = std::max(AHeight, MinHeight());
  TCustomEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  LayoutButton();
}

void TGrdEditBtn::KeyDown(Word& Key, TShiftState Shift) {
  const bool Ctrl = Shift.Contains(ssCtrl), ShiftKey = Shift.Contains(ssShift);
  const bool Changes = (Ctrl && (Key == 'V' || Key == 'X')) || (ShiftKey && (Key == VK_INSERT || Key == VK_DELETE)) ||
                       Key == VK_DELETE;
  // Clearing the key before the base class is called keeps it from acting on the deletion, cut or
  // paste.
  if (!FEditorEnabled && Changes) Key = 0;
  // Noted before the base call, which may change Key. F4 works with EditorEnabled off too.
  const bool F4 = Key == VK_F4;
  TCustomEdit::KeyDown(Key, Shift);
  if (F4) ButtonClick(this);
}

void TGrdEditBtn::KeyPress(char16_t& Key) {
  if (!FEditorEnabled) {
    Key = 0;
    return;
  }
  TCustomEdit::KeyPress(Key);
}

// Paste, cut and clear can also arrive as messages without a key press, for instance from the
// edit's context menu, so KeyDown alone could not stop them.
void TGrdEditBtn::Dispatch(TMessage& Message) {
  if ((Message.Msg == WM_PASTE || Message.Msg == WM_CUT || Message.Msg == WM_CLEAR) && !FEditorEnabled) return;
  TCustomEdit::Dispatch(Message);
}

void TGrdEditBtn::DoEnter() {
  // A negative key state means the left button is down, so the focus came from a click; selecting
  // everything would then override the caret position the user clicked.
  if (AutoSelect() && !(GetKeyState(VK_LBUTTON) < 0)) SelectAll();
  TCustomEdit::DoEnter();
}

void TGrdEditBtn::Publish(TPublisher<TGrdEditBtn>& P) {
  P.Property("AutoSelect", &TGrdEditBtn::AutoSelect, &TGrdEditBtn::SetAutoSelect).Default(true);
  P.Property("ButtonCaption", &TGrdEditBtn::ButtonCaption, &TGrdEditBtn::SetButtonCaption);
  P.Property("ButtonWidth", &TGrdEditBtn::ButtonWidth, &TGrdEditBtn::SetButtonWidth).Default(0);
  P.Property("Color", &TGrdEditBtn::Color, &TGrdEditBtn::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("EditorEnabled", &TGrdEditBtn::EditorEnabled, &TGrdEditBtn::SetEditorEnabled).Default(true);
  P.Property("RightAlign", &TGrdEditBtn::RightAlign, &TGrdEditBtn::SetRightAlign).Default(false);
  P.Property("ReadOnly", &TGrdEditBtn::ReadOnly, &TGrdEditBtn::SetReadOnly).Default(false);
  P.Property("TabStop", &TGrdEditBtn::TabStop, &TGrdEditBtn::SetTabStop).Default(true);
  P.Property("OnChange", &TGrdEditBtn::OnChange, &TGrdEditBtn::SetOnChange);
  P.Property("OnClickBtn", &TGrdEditBtn::OnClickBtn, &TGrdEditBtn::SetOnClickBtn);
}

// --- TGrdUnitEditBtn ------------------------------------------------------------------

TGrdUnitEditBtn::TGrdUnitEditBtn(TComponent* AOwner) : TGrdEditBtn(AOwner) {
  SetRightAlign(true);
  // The base constructor already ran a layout, but at that time the virtual UnitSpaceWidth still
  // gave the base class's 0. This second call reserves the 20 pixels of FUnitSpace.
  LayoutButton();
}

TGrdUnitEditBtn::~TGrdUnitEditBtn() = default;

// Takes any string, whether or not it is in the Units list; the list only feeds the menu.
void TGrdUnitEditBtn::SetUnitID(const std::string& Value) {
  if (FUnitID == Value) return;
  FUnitID = Value;
  Invalidate();
}

void TGrdUnitEditBtn::SetUnitSpace(Integer Value) {
  if (FUnitSpace == Value) return;
  FUnitSpace = Value;
  // The text must end further left or right when the space changes, and the repaint then moves the
  // unit itself.
  LayoutButton();
  Invalidate();
}

void TGrdUnitEditBtn::ButtonClick(TObject*) {
  // One item per unit, numbered in order; the choice arrives from the loop.
  delete FMenu;
  // The menu is rebuilt on every click, so it shows the current units. The old one is kept until
  // then because a choice can arrive after Popup has returned.
  FMenu = new TPopupMenu(this);
  FMenu->SetTrackButton(tbLeftButton);
  for (Integer I = 0; I < FUnits->Count(); ++I) {
    auto* Item = new TMenuItem(FMenu);
    Item->SetCaption(FUnits->Strings(I));
    Item->SetTag(I + 1);
    Item->SetOnClick(TNotifyEvent(this, &TGrdUnitEditBtn::UnitChosen));
    FMenu->Items()->Add(Item);
  }
  const TPoint P = ClientToScreen({ClientWidth() - 15, ClientHeight()});
  FMenu->Popup(P.X, P.Y);
}

void TGrdUnitEditBtn::UnitChosen(TObject* Sender) {
  const Integer N = static_cast<TMenuItem*>(Sender)->Tag();
  // Tags start at 1, so the third item carries 3 and reads Strings(2). The range check covers a
  // tag of 0 and a list that became shorter while the menu was open.
  if (N >= 1 && N <= FUnits->Count()) SetUnitID(FUnits->Strings(N - 1));
}

// Draws the unit over the finished edit, in the strip LayoutButton leaves free. With the button at
// 77 and a space of 20, the unit runs from 54 to 74 and the number ends at 54.
void TGrdUnitEditBtn::Paint() {
  TGrdEditBtn::Paint();
  if (FUnitID.empty()) return;
  const Integer Right = Button()->Left() - 3;
  TCanvas* C = Canvas();
  C->SetFont(Font());
  C->Brush()->SetStyle(bsClear);
  TRect R{Right - FUnitSpace, 2, Right, ClientHeight()};
  // Centred in the height as the edit centres its text.
  DrawText(C->Handle(), FUnitID, R, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_EDITCONTROL | DT_NOPREFIX);
}

void TGrdUnitEditBtn::Publish(TPublisher<TGrdUnitEditBtn>& P) {
  // Published again because this class's constructor turns right alignment on, so its default
  // differs from the base class's.
  P.Property("RightAlign", &TGrdUnitEditBtn::RightAlign, &TGrdUnitEditBtn::SetRightAlign).Default(true);
  P.Property("UnitID", &TGrdUnitEditBtn::UnitID, &TGrdUnitEditBtn::SetUnitID);
  P.Property("Units", &TGrdUnitEditBtn::Units, &TGrdUnitEditBtn::SetUnits);
  P.Property("UnitSpace", &TGrdUnitEditBtn::UnitSpace, &TGrdUnitEditBtn::SetUnitSpace).Default(20);
}

