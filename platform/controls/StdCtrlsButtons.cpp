// Buttons, check boxes, radio buttons, group boxes and scroll bars.
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

// --- TButtonControl -------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
  // Shared starting state of the button family. TButton and TCheckBox repeat both values as the
  // published defaults of TabStop and Color, so a change here needs the same change in their
  // Publish methods.
  FTabStop = true;
  FColor = clBtnFace;
}

void TButtonControl::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Invalidate();
}

// Gaining or losing focus changes how derived Paint methods draw (the focus rectangle, the dark
// frame of a push button), so DoEnter and DoExit both ask for a repaint.
void TButtonControl::DoEnter() {
  Invalidate();
  TCustomControl::DoEnter();
}

void TButtonControl::DoExit() {
  Invalidate();
  TCustomControl::DoExit();
}

// FMouseDownHere records that a left press began on this control. The check box and the radio
// button test and clear it in MouseUp, and their Paint methods draw the pushed look while it is
// set.
void TButtonControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    FMouseDownHere = true;
    Invalidate();
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TButtonControl::DrawCaption(TCanvas* C, TRect R, Cardinal Flags) {
  C->SetFont(Font());
  // Callers pass just the alignment flags. The line mode is added here, and exactly one of the two
  // goes in, so a derived control must not put DT_SINGLELINE or DT_WORDBREAK into Flags itself.
  ctl::DrawCaptionText(C->Handle(), Caption(), R, Flags | (FWordWrap ? Cardinal(DT_WORDBREAK) : Cardinal(DT_SINGLELINE)),
                       Enabled(), Font()->Color());
}

void TButtonControl::Dispatch(TMessage& Message) {
  // These changes alter what is on screen without passing through a setter here. The cases break
  // rather than return, so the base class still receives the message after the repaint request.
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED: Invalidate(); break;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

// --- TButton --------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  // csClickEvents is set here and left out by the check box and the radio button. Those two raise
  // Click from a state change, whereas the mouse methods of this class contain no Click call of
  // their own.
  FControlStyle = {csSetCaption, csDoubleClicks, csClickEvents, csCaptureMouse};
  SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool Value) {
  if (FDefault == Value) return;
  FDefault = Value;
  Invalidate();
}

// Owner drawing can come from the property or from the style bits of an existing window. The
// handle is tested first so that the style is not read before there is a window, and BS_TYPEMASK
// isolates the button type from the other style bits.
bool TButton::OwnerDraw() const {
  if (FOwnerDraw) return true;
  return FHandle && (GetWindowStyle(FHandle) & BS_TYPEMASK) == BS_OWNERDRAW;
}

void TButton::SetOwnerDraw(bool Value) {
  if (FOwnerDraw == Value) return;
  FOwnerDraw = Value;
  Invalidate();
}

// Releasing Space, Enter or Escape through CM_DIALOGKEY, and the accelerator all end here, so a
// set FModalResult reaches the parent form whichever key was used. A button without a form skips
// that step and still clicks.
void TButton::Click() {
  // The form hears of the result first, so a handler sees it set.
  if (FModalResult != mrNone)
    if (TCustomForm* Form = GetParentForm()) Form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

// Decides whether this button currently acts as the default one. With the focus in an edit box the
// default button keeps the role. Once another TButton is active the answer is false, and that
// button takes Enter through its own Focused() test in Dispatch. Without a form, or with no active
// control, the default button keeps the role.
bool TButton::ShowsDefault() {
  if (!FDefault) return false;
  TCustomForm* Form = GetParentForm();
  if (!Form) return true;
  TWinControl* Active = Form->ActiveControl();
  return !Active || Active == this || !dynamic_cast<TButton*>(Active);
}

// While the button is pressed the caption moves one pixel right and down, which gives the
// impression of the face sinking. R is a copy, so the caller's rectangle stays as it was.
void TButton::PaintFace(TCanvas* C, TRect R) {
  TRect T = R;
  if (FPressed) T = ctl::Offset(T, 1, 1);
  DrawCaption(C, T, DT_CENTER | DT_VCENTER);
}

void TButton::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  TRect R = ClientRect();
  if (OwnerDraw()) {
    DRAWITEMSTRUCT DI;
    DI.CtlType = ODT_BUTTON;
    DI.itemID = 0;
    // The receiver of the draw request cannot see FPressed or the default logic, so the state is
    // translated into ODS bits. For instance a pressed, focused, enabled button that is not the
    // default yields ODS_SELECTED | ODS_FOCUS.
    DI.itemState = (FPressed ? Cardinal(ODS_SELECTED) : 0u) | (Focused() ? Cardinal(ODS_FOCUS) : 0u) | (Enabled() ? 0u : Cardinal(ODS_DISABLED)) |
                   (ShowsDefault() ? Cardinal(ODS_DEFAULT) : 0u);
    DI.hwndItem = Handle();
    DI.hDC = Dc;
    DI.rcItem = R;
    // DI lives on this stack frame, so a handler may use the pointer during the call but must not
    // keep it. Returning right after it leaves the whole look, focus mark included, to the
    // handler.
    Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&DI));
    return;
  }
  if (ShowsDefault() || Focused()) {
    ctl::Frame3D(Dc, R, clWindowFrame, clWindowFrame, 1);
  }
  ctl::DrawButtonFace(Dc, R, FPressed, false, Color());
  PaintFace(C, ctl::Inflate(R, -2, -2));
  if (Focused()) {
    TRect F = ctl::Inflate(R, -4, -4);
    // The dotted pattern of DrawFocusRect depends on the text and background colours of the DC,
    // and drawing the caption may have changed them, so both are set to known values first.
    SetTextColor(Dc, ctl::Rgb(clBlack));
    SetBkColor(Dc, ctl::Rgb(clWhite));
    DrawFocusRect(Dc, F);
  }
}

// Space presses the button but does not click yet; KeyUp completes it. The base class runs first,
// so a key handler that clears Key prevents the press. Zeroing Key marks the stroke as used up.
void TButton::KeyDown(Word& Key, TShiftState Shift) {
  TButtonControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE) {
    FSpaceDown = true;
    FPressed = true;
    Invalidate();
    Key = 0;
  }
}

void TButton::KeyUp(Word& Key, TShiftState Shift) {
  TButtonControl::KeyUp(Key, Shift);
  // FSpaceDown ties the release to a press seen by this button: if the focus arrives while Space
  // is already held, letting go does not click. Both flags are reset before Click, so a handler
  // finds the button up again.
  if (Key == VK_SPACE && FSpaceDown) {
    FSpaceDown = false;
    FPressed = false;
    Invalidate();
    Key = 0;
    Click();
  }
}

// Focus and pressed state are settled before the base class is called, so whatever it triggers
// already finds the button focused, where it can take focus, and down.
void TButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    FPressed = true;
    Invalidate();
  }
  TButtonControl::MouseDown(Button, Shift, X, Y);
}

void TButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  // Dragging off the button lets it spring up, and dragging back presses it again. Both the shift
  // state and csLButtonDown are required, so plain hovering changes nothing, and comparing with
  // FPressed limits repaints to the moment the edge is crossed.
  if (Shift.Contains(ssLeft) && FControlState.Contains(csLButtonDown)) {
    const bool Inside = ctl::Inside(ClientRect(), {X, Y});
    if (Inside != FPressed) {
      FPressed = Inside;
      Invalidate();
    }
  }
  TButtonControl::MouseMove(Shift, X, Y);
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // After a release outside, FPressed is already false from MouseMove and nothing needs
  // repainting. It is cleared ahead of the base call, so code run from there sees the button up.
  if (Button == mbLeft && FPressed) {
    FPressed = false;
    Invalidate();
  }
  TButtonControl::MouseUp(Button, Shift, X, Y);
}

void TButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DIALOGKEY: {
      const Word Key = static_cast<Word>(Message.WParam);
      // Several buttons may be offered the same key, and the conditions decide who takes it. With
      // an edit box active the default button answers Enter; with another push button active that
      // one does, since ShowsDefault turns false for the default. Escape goes by FCancel alone. A
      // disabled or hidden button lets the key pass on to the base class.
      const bool Enter = Key == VK_RETURN && (ShowsDefault() || Focused());
      const bool Esc = Key == VK_ESCAPE && FCancel;
      if ((Enter || Esc) && Enabled() && Showing()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    }
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<Word>(Message.WParam), Caption()) && Enabled() && Showing()) {
        // Moving the focus first lets the control being left finish its exit handling before Click
        // runs. Result 1 tells the sender that the character was taken.
        if (CanFocus()) SetFocus();
        Click();
        Message.Result = 1;
        return;
      }
      break;
    case WM_GETDLGCODE:
      // The answer follows the current role rather than FDefault, so a default button reports
      // itself as an ordinary push button while another button is active.
      Message.Result = DLGC_BUTTON | (ShowsDefault() ? LRESULT(DLGC_DEFPUSHBUTTON) : LRESULT(DLGC_UNDEFPUSHBUTTON));
      return;
    case CM_FOCUSCHANGED: Invalidate(); break;
    default: break;
  }
  TButtonControl::Dispatch(Message);
}

void TButton::Publish(TPublisher<TButton>& P) {
  P.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
  P.Property("Default", &TButton::Default, &TButton::SetDefault).Default(false);
  P.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
  P.Property("TabStop", &TButton::TabStop, &TButton::SetTabStop).Default(true);
  P.Property("WordWrap", &TButton::WordWrap, &TButton::SetWordWrap).Default(false);
  P.Property("Color", &TButton::Color, &TButton::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
}

// --- TCustomCheckBox ------------------------------------------------------------------

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  FControlStyle = {csSetCaption, csDoubleClicks, csCaptureMouse};
  SetBounds(0, 0, 97, 17);
}

// Setting the state it already has returns early and raises no Click. FState is stored before
// Click, so a handler reads the new value, and values read during loading stay silent.
void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (FState == Value) return;
  FState = Value;
  Invalidate();
  // The box says it changed through OnClick, also when set in code.
  if (!FComponentState.Contains(csLoading)) Click();
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

// With FAllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it, unchecked and
// checked alternate. A box that was set to grayed in code still leaves that state, to checked,
// even when FAllowGrayed is off. Click comes from SetState.
void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

namespace {
// The box (or circle) of a check or radio button and the caption's rectangle.
void CheckLayout(TRect R, TAlignment Alignment, TRect& Box, TRect& Text) {
  // The box is a square of 13 pixels centred vertically, with a gap of 4 before the caption. In a
  // 97 by 17 control Y is (17 - 13) / 2 = 2. With the caption on the right the box is {0, 2, 13,
  // 15} and the text starts at 17; with taLeftJustify the box starts at 84 and the text ends at
  // 80.
  const Integer S = 13;
  const Integer Y = R.Top + (R.Height() - S) / 2;
  if (Alignment == taLeftJustify) {
    Box = {R.Right - S, Y, R.Right, Y + S};
    Text = {R.Left, R.Top, R.Right - S - 4, R.Bottom};
  } else {
    Box = {R.Left, Y, R.Left + S, Y + S};
    Text = {R.Left + S + 4, R.Top, R.Right, R.Bottom};
  }
}
}  // namespace

void TCustomCheckBox::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  const TRect R = ClientRect();
  ctl::FillSolid(Dc, R, Color());
  TRect Box, Text;
  CheckLayout(R, FAlignment, Box, Text);
  Cardinal State = DFCS_BUTTONCHECK;
  if (FState == cbChecked) State |= DFCS_CHECKED;
  // The third state is drawn as a check mark in its inactive look, which takes both flags
  // together.
  if (FState == cbGrayed) State |= DFCS_CHECKED | DFCS_INACTIVE;
  if (!Enabled()) State |= DFCS_INACTIVE;
  if (FMouseDownHere) State |= DFCS_PUSHED;
  DrawFrameControl(Dc, Box, DFC_BUTTON, State);
  DrawCaption(C, Text, DT_LEFT | DT_VCENTER);
  if (Focused() && !Caption().empty()) {
    TRect F = Text;
    C->SetFont(Font());
    // DT_CALCRECT draws nothing and shrinks F to the size of the caption, so the focus rectangle
    // hugs the words instead of the whole text area. F is then moved down by half the spare
    // height, for example 2 pixels for 13-pixel text in a 17-pixel control, and widened by one
    // pixel on each side.
    DrawText(Dc, Caption(), F, DT_CALCRECT | DT_SINGLELINE);
    F = ctl::Inflate(ctl::Offset(F, 0, (Text.Height() - F.Height()) / 2), 1, 1);
    SetTextColor(Dc, ctl::Rgb(clBlack));
    SetBkColor(Dc, ctl::Rgb(clWhite));
    DrawFocusRect(Dc, F);
  }
}

// Space acts on the character here, not on key release as in TButton. The base class goes first,
// so a handler that changes Key can suppress the toggle.
void TCustomCheckBox::KeyPress(char16_t& Key) {
  TButtonControl::KeyPress(Key);
  if (Key == u' ') {
    Toggle();
    Key = 0;
  }
}

void TCustomCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The flag is read before it is cleared, and cleared before the base call, so that code run from
  // there no longer finds the box pushed. A toggle needs both a press that began here and a
  // release inside, so dragging off the box cancels it.
  const bool WasDown = Button == mbLeft && FMouseDownHere;
  if (Button == mbLeft) FMouseDownHere = false;
  TButtonControl::MouseUp(Button, Shift, X, Y);
  if (WasDown && ctl::Inside(ClientRect(), {X, Y})) {
    if (CanFocus() && !Focused()) SetFocus();
    Toggle();
  }
  Invalidate();
}

void TCustomCheckBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE: Message.Result = DLGC_BUTTON; return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<Word>(Message.WParam), Caption()) && Enabled() && Showing()) {
        if (CanFocus()) SetFocus();
        Toggle();
        Message.Result = 1;
        return;
      }
      break;
    case WM_LBUTTONUP: {
      // Button-up handling is ours: the base class must not click as well.
      FControlState.Exclude(csClicked);
      break;
    }
    default: break;
  }
  TButtonControl::Dispatch(Message);
}

TCheckBox::TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}

void TCheckBox::Publish(TPublisher<TCheckBox>& P) {
  P.Property("Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment).Default(taRightJustify);
  P.Property("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false);
  P.Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false);
  P.Property("State", &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked);
  P.Property("TabStop", &TCheckBox::TabStop, &TCheckBox::SetTabStop).Default(true);
  P.Property("WordWrap", &TCheckBox::WordWrap, &TCheckBox::SetWordWrap).Default(false);
  P.Property("Color", &TCheckBox::Color, &TCheckBox::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
}

// --- TRadioButton ---------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FControlStyle = {csSetCaption, csDoubleClicks, csCaptureMouse};
  SetBounds(0, 0, 113, 17);
}

// Checking one button unchecks its siblings through this same method. Those nested calls carry
// false and leave at the return below, so the recursion is one level deep and unchecked siblings
// raise no Click. The Click of the newly checked button comes last, when the group is already
// consistent. While loading, the exclusion still applies but Click is withheld.
void TRadioButton::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  // Tab stops follow the check mark, so Tab enters a group at its checked button and the arrow
  // keys move within it.
  FTabStop = Value;
  Invalidate();
  if (!Value) return;
  // One checked button per parent.
  if (FParent)
    for (Integer I = 0; I < FParent->ControlCount(); ++I)
      if (auto* R = dynamic_cast<TRadioButton*>(FParent->Controls(I)); R && R != this) R->SetChecked(false);
  if (!FComponentState.Contains(csLoading)) Click();
}

void TRadioButton::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TRadioButton::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  const TRect R = ClientRect();
  ctl::FillSolid(Dc, R, Color());
  TRect Box, Text;
  CheckLayout(R, FAlignment, Box, Text);
  Cardinal State = DFCS_BUTTONRADIO;
  if (FChecked) State |= DFCS_CHECKED;
  if (!Enabled()) State |= DFCS_INACTIVE;
  if (FMouseDownHere) State |= DFCS_PUSHED;
  DrawFrameControl(Dc, Box, DFC_BUTTON, State);
  DrawCaption(C, Text, DT_LEFT | DT_VCENTER);
}

void TRadioButton::KeyDown(Word& Key, TShiftState Shift) {
  TButtonControl::KeyDown(Key, Shift);
  if (Key != VK_UP && Key != VK_DOWN && Key != VK_LEFT && Key != VK_RIGHT) return;
  if (!FParent) return;
  // Arrows walk the group: the next enabled radio button takes focus and check.
  std::vector<TRadioButton*> Group;
  for (Integer I = 0; I < FParent->ControlCount(); ++I)
    if (auto* R = dynamic_cast<TRadioButton*>(FParent->Controls(I)); R && R->Visible() && R->Enabled())
      Group.push_back(R);
  // Controls() gives the order in the parent, which need not be the order the user tabs through,
  // so the group is sorted by TabOrder before a neighbour is picked.
  std::sort(Group.begin(), Group.end(), [](TRadioButton* A, TRadioButton* B) {
    return A->TabOrder() < B->TabOrder();
  });
  auto It = std::find(Group.begin(), Group.end(), this);
  // This button is missing from the group when it is itself hidden or disabled, and a group of one
  // has nowhere to go. In both cases Key is left untouched.
  if (It == Group.end() || Group.size() < 2) return;
  const bool Forward = Key == VK_DOWN || Key == VK_RIGHT;
  size_t I = static_cast<size_t>(It - Group.begin());
  // The walk wraps at both ends. In a group of three, going forward from 2 gives 3 % 3 = 0, and
  // going back from 0 gives (0 + 3 - 1) % 3 = 2. Adding the size first keeps the unsigned index
  // from dropping below zero.
  I = Forward ? (I + 1) % Group.size() : (I + Group.size() - 1) % Group.size();
  TRadioButton* Next = Group[I];
  if (Next->CanFocus()) Next->SetFocus();
  Next->SetChecked(true);
  Key = 0;
}

// Space can check the button but not uncheck it, and on a checked button SetChecked returns early
// without a Click.
void TRadioButton::KeyPress(char16_t& Key) {
  TButtonControl::KeyPress(Key);
  if (Key == u' ') {
    SetChecked(true);
    Key = 0;
  }
}

// Follows the same press and release rule as the check box. A further click on a checked button
// takes the focus but raises no Click, because the value does not change.
void TRadioButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const bool WasDown = Button == mbLeft && FMouseDownHere;
  if (Button == mbLeft) FMouseDownHere = false;
  TButtonControl::MouseUp(Button, Shift, X, Y);
  if (WasDown && ctl::Inside(ClientRect(), {X, Y})) {
    if (CanFocus() && !Focused()) SetFocus();
    SetChecked(true);
  }
  Invalidate();
}

void TRadioButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // DLGC_WANTARROWS asks for the arrow keys to be delivered here instead of being used for
    // dialog navigation; KeyDown needs them to walk the group.
    case WM_GETDLGCODE: Message.Result = DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_WANTARROWS; return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<Word>(Message.WParam), Caption()) && Enabled() && Showing()) {
        if (CanFocus()) SetFocus();
        SetChecked(true);
        Message.Result = 1;
        return;
      }
      break;
    case WM_LBUTTONUP: FControlState.Exclude(csClicked); break;
    default: break;
  }
  TButtonControl::Dispatch(Message);
}

void TRadioButton::Publish(TPublisher<TRadioButton>& P) {
  P.Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(taRightJustify);
  P.Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
  P.Property("TabStop", &TRadioButton::TabStop, &TRadioButton::SetTabStop).Default(false);
  P.Property("WordWrap", &TRadioButton::WordWrap, &TRadioButton::SetWordWrap).Default(false);
  P.Property("Color", &TRadioButton::Color, &TRadioButton::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
}

// --- TCustomGroupBox ------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
  SetBounds(0, 0, 185, 105);
  FColor = clBtnFace;
}

// Keeps child controls clear of the caption and the frame. The height of "0" stands for one text
// line, so the space is reserved even without a caption. With 13-pixel text, {0, 0, 185, 105}
// becomes {2, 13, 183, 103}. Paint uses the same measure.
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  const Integer H = C->TextHeight("0");
  Rect = {Rect.Left + 2, Rect.Top + H, Rect.Right - 2, Rect.Bottom - 2};
}

void TCustomGroupBox::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  const TRect R = ClientRect();
  ctl::FillSolid(Dc, R, Color());
  C->SetFont(Font());
  const Integer H = C->TextHeight("0");
  // The frame starts half a text line down, so its top edge runs through the middle of the
  // caption: at y = 6 for 13-pixel text.
  TRect Frame = {R.Left, R.Top + H / 2, R.Right, R.Bottom};
  DrawEdge(Dc, Frame, EDGE_ETCHED, BF_RECT);
  if (!Caption().empty()) {
    TRect T = {8, 0, 0, H};
    DrawText(Dc, Caption(), T, DT_CALCRECT | DT_SINGLELINE);
    // The measured rectangle is widened by a pixel on either side and filled, which cuts a gap
    // into the etched line. The caption is then drawn in the unwidened rectangle, so this has to
    // follow DrawEdge.
    T = ctl::Inflate(T, 1, 0);
    ctl::FillSolid(Dc, T, Color());
    ctl::DrawCaptionText(Dc, Caption(), ctl::Inflate(T, -1, 0), DT_LEFT | DT_SINGLELINE, Enabled(), Font()->Color());
  }
}

void TCustomGroupBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DIALOGCHAR:
      // The accelerator moves into the box.
      if (IsAccel(static_cast<Word>(Message.WParam), Caption()) && Enabled() && Showing()) {
        SelectNext(this, true, true);
        Message.Result = 1;
        return;
      }
      break;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      // The room that AdjustClientRect reserves depends on the font height, so aligned children
      // must be laid out again as well as the box repainted.
      Realign();
      break;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}

void TGroupBox::Publish(TPublisher<TGroupBox>& P) {
  P.Property("Color", &TGroupBox::Color, &TGroupBox::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
}

// --- TScrollBar -----------------------------------------------------------------------

TScrollBar::TScrollBar(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csCaptureMouse, csDoubleClicks, csFramed};
  SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
  FTabStop = true;
  FColor = clScrollBar;
}

TScrollBar::~TScrollBar() {
  if (HandleAllocated()) KillTimer(Handle(), 1);
}

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // Turning the bar exchanges width and height, so a bar of 121 by 17 becomes 17 by 121. During
  // loading this is skipped, because the bounds being read already belong to the final
  // orientation.
  if (!FComponentState.Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  Invalidate();
}

Integer TScrollBar::MaxPosition() const {
  // The highest position at which a full page still fits. With Min 0, Max 100 and a page of 10 it
  // is 91, covering 91 to 100. A page larger than the range gives Min. The subtraction is done in
  // 64 bits so that extreme limits do not overflow.
  return FPageSize > 0 ? static_cast<Integer>(std::max<Int64>(FMin, Int64(FMax) - FPageSize + 1)) : FMax;
}

// Position and limits are set together so that they can be checked against one another. The range
// check throws before a field is touched, leaving the bar unchanged. While loading, properties
// arrive one at a time and the range may be inverted for a moment, so values are stored as they
// come, without clamping, repainting or events.
void TScrollBar::SetParams(Integer APosition, Integer AMin, Integer AMax) {
  if (AMax < AMin && !FComponentState.Contains(csLoading))
    throw EInvalidOperation("Scroll bar property out of range: Max " + IntToStr(AMax) + " < Min " + IntToStr(AMin));
  FMin = AMin;
  FMax = AMax;
  if (FComponentState.Contains(csLoading)) {
    FPosition = APosition;
    return;
  }
  // This must follow the assignment of FMin and FMax, because MaxPosition reads them. The inner
  // max keeps the upper bound from falling below the lower one, which std::clamp requires.
  APosition = std::clamp(APosition, FMin, std::max(FMin, MaxPosition()));
  Invalidate();
  // The repaint was requested before this test because a new range moves the thumb even when the
  // position stays. Change is reserved for a position that really differs.
  if (FPosition == APosition) return;
  FPosition = APosition;
  Change();
}

void TScrollBar::SetPageSize(Integer Value) {
  if (Value < 0) Value = 0;
  if (FPageSize == Value) return;
  FPageSize = Value;
  // A larger page lowers MaxPosition, so the position is clamped again. With 0 to 100 and position
  // 100, setting a page of 10 moves it to 91 and raises Change.
  SetParams(FPosition, FMin, FMax);
  Invalidate();
}

void TScrollBar::Change() { FOnChange(this); }

void TScrollBar::Scroll(TScrollCode ScrollCode, Integer& ScrollPos) { FOnScroll(this, ScrollCode, ScrollPos); }

void TScrollBar::DoScroll(TScrollCode Code) {
  // Computed in 64 bits, so a step from a position near the integer limits cannot overflow before
  // it is clamped. scBottom starts from FMax, and the clamp turns that into the last full page.
  Int64 P = FPosition;
  switch (Code) {
    case scLineUp: P -= FSmallChange; break;
    case scLineDown: P += FSmallChange; break;
    case scPageUp: P -= FLargeChange; break;
    case scPageDown: P += FLargeChange; break;
    case scTop: P = FMin; break;
    case scBottom: P = FMax; break;
    default: break;
  }
  Integer Pos = static_cast<Integer>(std::clamp<Int64>(P, FMin, std::max(FMin, MaxPosition())));
  // Pos goes by reference, so an OnScroll handler can redirect the move before SetPosition applies
  // it.
  Scroll(Code, Pos);
  SetPosition(Pos);
}

// Shared by Paint and the mouse methods, so what is drawn and what is hit agree. A horizontal 121
// by 17 bar with range 0 to 100, no page and position 50 has arrows of 17, a track of 121 - 34 =
// 87, a thumb of 17, and a thumb start of 17 + 70 * 50 / 100 = 52.
void TScrollBar::Geometry(Integer& Arrow, Integer& Track, Integer& ThumbPos, Integer& ThumbSize) {
  const bool H = FKind == sbHorizontal;
  const Integer Len = H ? FWidth : FHeight, Thick = H ? FHeight : FWidth;
  // On a very short bar the arrows share the length equally and the track shrinks to zero.
  Arrow = std::min(Thick, Len / 2);
  Track = std::max(0, Len - 2 * Arrow);
  // In 64 bits: a range may span the whole integer range.
  const Int64 Range = Int64(FMax) - FMin + 1;
  ThumbSize = FPageSize > 0 && Range > 0 ? static_cast<Integer>(std::max<Int64>(8, Int64(Track) * FPageSize / Range))
                                        : std::min(Thick, Track);
  ThumbSize = std::min(ThumbSize, Track);
  // At least 1, so the division below is defined when the range holds a single position.
  const Int64 Span = std::max<Int64>(Int64(MaxPosition()) - FMin, 1);
  ThumbPos = Arrow + static_cast<Integer>(Int64(Track - ThumbSize) * (Int64(FPosition) - FMin) / Span);
}

void TScrollBar::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  const bool H = FKind == sbHorizontal;
  Integer Arrow, Track, ThumbPos, ThumbSize;
  Geometry(Arrow, Track, ThumbPos, ThumbSize);
  const TRect R = ClientRect();
  ctl::FillSolid(Dc, R, clScrollBar);
  const TRect A1 = H ? TRect{0, 0, Arrow, R.Bottom} : TRect{0, 0, R.Right, Arrow};
  const TRect A2 = H ? TRect{R.Right - Arrow, 0, R.Right, R.Bottom} : TRect{0, R.Bottom - Arrow, R.Right, R.Bottom};
  const Cardinal Dis = Enabled() ? 0u : Cardinal(DFCS_INACTIVE);
  DrawFrameControl(Dc, A1, DFC_SCROLL, (H ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | Dis |
                                           (FRepeatCode == scLineUp ? Cardinal(DFCS_PUSHED) : 0u));
  DrawFrameControl(Dc, A2, DFC_SCROLL, (H ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | Dis |
                                           (FRepeatCode == scLineDown ? Cardinal(DFCS_PUSHED) : 0u));
  // No thumb is drawn when the bar is disabled, when the arrows leave no track, or when there is
  // nothing to scroll.
  if (Enabled() && Track > 0 && FMax > FMin) {
    const TRect Thumb = H ? TRect{ThumbPos, 0, ThumbPos + ThumbSize, R.Bottom}
                          : TRect{0, ThumbPos, R.Right, ThumbPos + ThumbSize};
    ctl::DrawButtonFace(Dc, Thumb, false, false, clBtnFace);
  }
}

void TScrollBar::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  TScrollCode Code;
  switch (Key) {
    case VK_LEFT:
    case VK_UP: Code = scLineUp; break;
    case VK_RIGHT:
    case VK_DOWN: Code = scLineDown; break;
    case VK_PRIOR: Code = scPageUp; break;
    case VK_NEXT: Code = scPageDown; break;
    case VK_HOME: Code = scTop; break;
    case VK_END: Code = scBottom; break;
    default: return;
  }
  DoScroll(Code);
  // A key press is a complete scroll of its own, so the end is reported right after the step. Pos
  // is a local copy here, and what a handler writes into it is dropped.
  Integer Pos = FPosition;
  Scroll(scEndScroll, Pos);
  Key = 0;
}

void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  if (CanFocus() && !Focused() && FTabStop) SetFocus();
  Integer Arrow, Track, ThumbPos, ThumbSize;
  Geometry(Arrow, Track, ThumbPos, ThumbSize);
  const Integer At = FKind == sbHorizontal ? X : Y;
  const Integer Len = FKind == sbHorizontal ? FWidth : FHeight;
  // The tests run from one end of the bar to the other, and what remains is the thumb. FRepeatCode
  // then serves both the timer, as the step to repeat, and Paint, as the arrow to show pushed.
  // scEndScroll means there is nothing to repeat.
  if (At < Arrow) FRepeatCode = scLineUp;
  else if (At >= Len - Arrow) FRepeatCode = scLineDown;
  else if (At < ThumbPos) FRepeatCode = scPageUp;
  else if (At >= ThumbPos + ThumbSize) FRepeatCode = scPageDown;
  else {
    // Remembers where inside the thumb it was grabbed, so the thumb does not jump to the pointer.
    // A value of 0 or more also means that a drag is in progress; MouseUp resets it to -1.
    FDragOffset = At - ThumbPos;
    FRepeatCode = scEndScroll;
    return;
  }
  DoScroll(FRepeatCode);
  // Holding the button repeats the step.
  SetTimer(Handle(), 1, 400);
  Invalidate();
}

void TScrollBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (FDragOffset < 0) return;
  Integer Arrow, Track, ThumbPos, ThumbSize;
  Geometry(Arrow, Track, ThumbPos, ThumbSize);
  const Integer At = (FKind == sbHorizontal ? X : Y) - FDragOffset - Arrow;
  const Integer Room = std::max(1, Track - ThumbSize);
  // The inverse of the thumb formula in Geometry. For a 121 by 17 bar with 0 to 100 and no page,
  // Room is 87 - 17 = 70, so a thumb 35 pixels into the track gives 50. Clamping At holds the
  // result within the range when the pointer leaves the bar.
  Integer Pos = static_cast<Integer>(FMin + Int64(std::clamp(At, 0, Room)) * (Int64(MaxPosition()) - FMin) / Room);
  Scroll(scTrack, Pos);
  SetPosition(Pos);
}

// A drag ends with scPosition followed by scEndScroll, an arrow or page press with scEndScroll
// alone. The drag offset has to be tested before it is reset.
void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (HandleAllocated()) KillTimer(Handle(), 1);
  Integer Pos = FPosition;
  if (FDragOffset >= 0) Scroll(scPosition, Pos);
  FDragOffset = -1;
  FRepeatCode = scEndScroll;
  Scroll(scEndScroll, Pos);
  Invalidate();
}

void TScrollBar::RepeatTimer() {
  // A tick that arrives after the press has ended finds scEndScroll and stops the timer instead of
  // scrolling further.
  if (FRepeatCode == scEndScroll) {
    KillTimer(Handle(), 1);
    return;
  }
  SetTimer(Handle(), 1, 100);
  DoScroll(FRepeatCode);
}

void TScrollBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_TIMER:
      // Ticks of other timers on this window go on to the base class.
      if (Message.WParam == 1) {
        RepeatTimer();
        return;
      }
      break;
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    case CM_ENABLEDCHANGED: Invalidate(); break;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

void TScrollBar::Publish(TPublisher<TScrollBar>& P) {
  P.Property("Kind", &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal);
  P.Property("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1);
  P.Property("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100);
  P.Property("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0);
  P.Property("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).Default(0);
  P.Property("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0);
  P.Property("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1);
  P.Property("TabStop", &TScrollBar::TabStop, &TScrollBar::SetTabStop).Default(true);
  P.Property("OnChange", &TScrollBar::OnChange, &TScrollBar::SetOnChange);
  P.Property("OnScroll", &TScrollBar::OnScroll, &TScrollBar::SetOnScroll);
}
