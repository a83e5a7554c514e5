// TControl and its windowless and windowed descendants.
#include "platform/controls/Controls.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

namespace {
std::unordered_map<HWND, TWinControl*>& HandleMap() {
  static auto* M = new std::unordered_map<HWND, TWinControl*>;
  return *M;
}
TControl* CaptureCtl = nullptr;
TControl* MouseCtl = nullptr;
std::vector<TControlCanvas*>& CanvasesWithDC() {
  static auto* V = new std::vector<TControlCanvas*>;
  return *V;
}

// The drag in progress (one at a time, as the mouse allows).
struct TDragInfo {
  TControl* Source = nullptr;
  bool Active = false;
  TPoint Start;
  Integer Threshold = 5;
  TControl* Target = nullptr;
  bool Accepted = false;
} Drag;

const TIdentMapEntry CursorNames[] = {
    {crDefault, "crDefault"},   {crArrow, "crArrow"},       {crCross, "crCross"},
    {crIBeam, "crIBeam"},       {crSizeAll, "crSizeAll"},   {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},     {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},   {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},     {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"}, {crNo, "crNo"},
    {crAppStart, "crAppStart"}, {crHelp, "crHelp"},         {crHandPoint, "crHandPoint"},
    {crNone, "crNone"},         {crSize, "crSize"}};  // crSize: the older name of crSizeAll

bool Contains(const TRect& R, TPoint P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

TPoint MsgPoint(const TMessage& M) { return LParamToPoint(M.LParam); }
}  // namespace

TMouse* Mouse = [] {
  static TMouse TheMouse;
  return &TheMouse;
}();

// --- Cursors and helpers ----------------------------------------------------------

const TTypeInfo* TCursorTypeInfo() {
  static const TTypeInfo Info = MakeIntegerTypeInfo("TCursor", -32768, 32767);
  return &Info;
}

bool CursorToIdent(Integer Cursor, std::string& Ident) {
  return IntToIdent(Cursor, Ident, CursorNames, std::size(CursorNames));
}

bool IdentToCursor(const std::string& Ident, Integer& Cursor) {
  return IdentToInt(Ident, Cursor, CursorNames, std::size(CursorNames));
}

std::string CursorToString(TCursor Cursor) {
  std::string S;
  return CursorToIdent(Cursor, S) ? S : IntToStr(static_cast<Integer>(Cursor));
}

TCursor StringToCursor(const std::string& S) {
  Integer V = 0;
  if (IdentToCursor(S, V)) return static_cast<TCursor>(V);
  const Integer N = StrToInt(S);
  if (N < -32768 || N > 32767) throw EConvertError("'" + S + "' is not a cursor");
  return static_cast<TCursor>(N);
}

void GetCursorValues(const std::function<void(const std::string&)>& Proc) {
  for (const auto& E : CursorNames) Proc(E.Name);
}

TShiftState KeysToShiftState(WPARAM Keys) {
  TShiftState S;
  if (Keys & MK_SHIFT) S.Include(ssShift);
  if (Keys & MK_CONTROL) S.Include(ssCtrl);
  if (Keys & MK_LBUTTON) S.Include(ssLeft);
  if (Keys & MK_RBUTTON) S.Include(ssRight);
  if (Keys & MK_MBUTTON) S.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
  return S;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState S;
  if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
  if (KeyData & KF_ALTDOWN_LPARAM) S.Include(ssAlt);
  return S;
}

TShiftState GetShiftState() {
  TShiftState S;
  if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) S.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) S.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) S.Include(ssMiddle);
  return S;
}

bool IsAccel(Word VK, const std::string& Caption) {
  // "&&" is a literal ampersand; the character after a single "&" is the key.
  for (size_t I = 0; I + 1 < Caption.size(); ++I) {
    if (Caption[I] != '&') continue;
    if (Caption[I + 1] == '&') {
      ++I;
      continue;
    }
    const unsigned char C = static_cast<unsigned char>(Caption[I + 1]);
    const Word Key = VK < 128 ? static_cast<Word>(std::toupper(VK)) : VK;
    return C < 128 && static_cast<Word>(std::toupper(C)) == Key;
  }
  return false;
}

std::string GetShortHint(const std::string& Hint) {
  const size_t P = Hint.find('|');
  return P == std::string::npos ? Hint : Hint.substr(0, P);
}

std::string GetLongHint(const std::string& Hint) {
  const size_t P = Hint.find('|');
  return P == std::string::npos ? Hint : Hint.substr(P + 1);
}

// --- Size constraints ---------------------------------------------------------------

void TSizeConstraints::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSizeConstraints*>(Source)) {
    FMaxHeight = S->FMaxHeight;
    FMaxWidth = S->FMaxWidth;
    FMinHeight = S->FMinHeight;
    FMinWidth = S->FMinWidth;
    Change();
    return;
  }
  TPersistent::Assign(Source);
}

namespace {
void CheckLimit(Integer Value, const char* Name) {
  if (Value < 0) throw ERangeError(std::string(Name) + " must not be negative, got " + IntToStr(Value));
}
}  // namespace

void TSizeConstraints::SetMaxHeight(Integer Value) {
  CheckLimit(Value, "MaxHeight");
  if (FMaxHeight == Value) return;
  FMaxHeight = Value;
  if (Value > 0 && Value < FMinHeight) FMinHeight = Value;
  Change();
}
void TSizeConstraints::SetMaxWidth(Integer Value) {
  CheckLimit(Value, "MaxWidth");
  if (FMaxWidth == Value) return;
  FMaxWidth = Value;
  if (Value > 0 && Value < FMinWidth) FMinWidth = Value;
  Change();
}
void TSizeConstraints::SetMinHeight(Integer Value) {
  CheckLimit(Value, "MinHeight");
  if (FMinHeight == Value) return;
  FMinHeight = Value;
  if (FMaxHeight > 0 && Value > FMaxHeight) FMaxHeight = Value;
  Change();
}
void TSizeConstraints::SetMinWidth(Integer Value) {
  CheckLimit(Value, "MinWidth");
  if (FMinWidth == Value) return;
  FMinWidth = Value;
  if (FMaxWidth > 0 && Value > FMaxWidth) FMaxWidth = Value;
  Change();
}

void TSizeConstraints::Constrain(Integer& Width, Integer& Height) const {
  if (FMaxWidth > 0 && Width > FMaxWidth) Width = FMaxWidth;
  if (FMinWidth > 0 && Width < FMinWidth) Width = FMinWidth;
  if (FMaxHeight > 0 && Height > FMaxHeight) Height = FMaxHeight;
  if (FMinHeight > 0 && Height < FMinHeight) Height = FMinHeight;
}

void TSizeConstraints::Change() {
  if (FOnChange) FOnChange(this);
}

void TSizeConstraints::Publish(TPublisher<TSizeConstraints>& P) {
  P.Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
  P.Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
  P.Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
  P.Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

// --- Control canvas -----------------------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* Value) {
  if (FControl == Value) return;
  FreeHandle();
  FControl = Value;
}

void TControlCanvas::CreateHandle() {
  if (!FControl) return;
  HWND Wnd = nullptr;
  HDC Dc = nullptr;
  auto* W = dynamic_cast<TWinControl*>(FControl);
  TWinControl* Host = W ? W : FControl->Parent();
  if (!Host || !Host->HandleAllocated()) {
    // No window yet: the canvas measures (and draws to nothing) on the
    // screen DC rather than creating the window before its time; the window
    // frees this DC when it comes.
    Dc = GetDC(nullptr);
  } else if (W) {
    Wnd = W->Handle();
    Dc = GetDCEx(Wnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
  } else {
    TWinControl* P = FControl->Parent();
    Wnd = P->Handle();
    Dc = GetDCEx(Wnd, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    SetViewportOrgEx(Dc, FControl->Left(), FControl->Top());
    IntersectClipRect(Dc, 0, 0, FControl->Width(), FControl->Height());
  }
  FDeviceContext = Dc;
  FWindowHandle = Wnd;
  SetHandle(Dc);
  CanvasesWithDC().push_back(this);
}

void TControlCanvas::FreeHandle() {
  if (!FDeviceContext) return;
  HDC Dc = FDeviceContext;
  FDeviceContext = nullptr;
  SetHandle(nullptr);
  ReleaseDC(FWindowHandle, Dc);
  auto& V = CanvasesWithDC();
  V.erase(std::remove(V.begin(), V.end(), this), V.end());
}

void TControlCanvas::FreeDeviceContexts() {
  const std::vector<TControlCanvas*> V = CanvasesWithDC();
  for (TControlCanvas* C : V) C->FreeHandle();
}

// --- TControl ------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  FConstraints = std::make_unique<TSizeConstraints>();
  FConstraints->SetOnChange([this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); });
  FFont = std::make_unique<TFont>();
  FFont->SetOnChange(TNotifyEvent(this, &TControl::FontChanged));
  FWindowProc = [this](TMessage& M) { WndProc(M); };
}

TControl::~TControl() {
  if (Drag.Source == this) Drag = TDragInfo{};
  if (Drag.Target == this) Drag.Target = nullptr;
  if (CaptureCtl == this) {
    CaptureCtl = nullptr;
    ReleaseCapture();
  }
  if (MouseCtl == this) MouseCtl = nullptr;
  if (Application) Application->ControlDestroyed(this);
  // The action forgets this client before the control is gone.
  FActionLink.reset();
  FCanvas.reset();
  if (FParent) FParent->RemoveControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
  if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

void TControl::SetParent(TWinControl* AParent) {
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

TCustomForm* TControl::GetParentForm() const { return ::GetParentForm(this); }

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  FConstraints->Constrain(AWidth, AHeight);
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  if ((AWidth != FWidth || AHeight != FHeight) && !CanResize(AWidth, AHeight)) {
    AWidth = FWidth;
    AHeight = FHeight;
  }
  const TRect Old = BoundsRect();
  const bool Sized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (FParent && FParent->HandleAllocated()) {
    InvalidateRect(FParent->Handle(), &Old, true);
    Invalidate();
  }
  if (FCanvas) FCanvas->FreeHandle();  // its origin and clip were for the old place
  if (Sized && !ComponentState().Contains(csLoading)) Resize();
  RequestAlign();
}

TRect TControl::ClientRect() { return {0, 0, FWidth, FHeight}; }

void TControl::SetClientWidth(Integer Value) { SetWidth(Value + (FWidth - ClientWidth())); }
void TControl::SetClientHeight(Integer Value) { SetHeight(Value + (FHeight - ClientHeight())); }
void TControl::SetClientSize(TPoint Value) {
  const Integer Dw = FWidth - ClientWidth(), Dh = FHeight - ClientHeight();
  SetBounds(FLeft, FTop, Value.X + Dw, Value.Y + Dh);
}

TPoint TControl::ClientOrigin() {
  if (!FParent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  TPoint P = FParent->ClientOrigin();
  return {P.X + FLeft, P.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint Point) {
  const TPoint O = ClientOrigin();
  return {Point.X + O.X, Point.Y + O.Y};
}

TPoint TControl::ScreenToClient(TPoint Point) {
  const TPoint O = ClientOrigin();
  return {Point.X - O.X, Point.Y - O.Y};
}

TPoint TControl::ClientToParent(TPoint Point, TWinControl* AParent) {
  if (!AParent) AParent = FParent;
  if (!AParent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  const TPoint S = ClientToScreen(Point);
  return AParent->ScreenToClient(S);
}

TPoint TControl::ParentToClient(TPoint Point, TWinControl* AParent) {
  if (!AParent) AParent = FParent;
  if (!AParent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  return ScreenToClient(AParent->ClientToScreen(Point));
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) { FAnchors = Value; }

void TControl::RequestAlign() {
  if (FParent && !ComponentState().Contains(csLoading)) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  VisibleChanging();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
  if (FAlign != alNone || !FVisible) RequestAlign();
}

void TControl::Show() {
  if (FParent) FParent->Show();  // a hidden parent would hide it anyway
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

bool TControl::Showing() const { return FVisible && FParent && FParent->Showing(); }

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor Value) {
  if (FColor == Value) {
    FParentColor = false;
    return;
  }
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (Value && FParent) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (Value && FParent) Perform(CM_PARENTFONTCHANGED);
}

namespace {
bool ApplyingParentFont = false;
}

void TControl::FontChanged(TObject*) {
  if (!ApplyingParentFont) FParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::ParentFontOrColorChanged() {}

void TControl::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetShowHint(bool Value) {
  FParentShowHint = false;
  if (FShowHint == Value) return;
  FShowHint = Value;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (Value) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

void TControl::SetAction(TBasicAction* Value) {
  if (Action() == Value) return;
  if (TBasicAction* Old = Action()) Old->RemoveFreeNotification(this);
  if (!Value) {
    FActionLink.reset();
    return;
  }
  if (!FActionLink) FActionLink = CreateActionLink();
  FActionLink->SetAction(Value);
  Value->FreeNotification(this);
  ActionChange(Value, FComponentState.Contains(csLoading));
}

std::unique_ptr<TControlActionLink> TControl::CreateActionLink() {
  return std::make_unique<TControlActionLink>(this);
}

void TControl::ActionChange(TBasicAction* Sender, bool CheckDefaults) {
  auto* A = dynamic_cast<TCustomAction*>(Sender);
  if (!A) return;
  // While loading, what the form file stored for the control wins.
  if (!CheckDefaults || FText.empty()) SetCaption(A->Caption());
  if (!CheckDefaults || FEnabled) SetEnabled(A->Enabled());
  if (!CheckDefaults || FHint.empty()) SetHint(A->Hint());
  if (!CheckDefaults || FVisible) SetVisible(A->Visible());
  if (!CheckDefaults || FHelpContext == 0) SetHelpContext(A->HelpContext());
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
  // A freed action has already emptied the link.
  if (FActionLink && (!FActionLink->Action() || AComponent == FActionLink->Action())) FActionLink.reset();
}

void TControl::Invalidate() {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  const TRect R = BoundsRect();
  InvalidateRect(FParent->Handle(), &R, !FControlStyle.Contains(csOpaque));
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (FParent) {
    auto& V = FParent->FControls;
    V.erase(std::remove(V.begin(), V.end(), this), V.end());
    V.push_back(this);
  }
  if (auto* W = dynamic_cast<TWinControl*>(this); W && W->HandleAllocated())
    SetWindowPos(W->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

void TControl::SendToBack() {
  if (FParent) {
    auto& V = FParent->FControls;
    V.erase(std::remove(V.begin(), V.end(), this), V.end());
    V.insert(V.begin(), this);
  }
  if (auto* W = dynamic_cast<TWinControl*>(this); W && W->HandleAllocated())
    SetWindowPos(W->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

LRESULT TControl::Perform(Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  TMessage M{Msg, WParam, LParam, 0};
  if (FWindowProc) FWindowProc(M);
  else WndProc(M);
  return M.Result;
}

void TControl::SetWindowProc(TWndMethod Value) {
  if (Value) FWindowProc = std::move(Value);
  else FWindowProc = [this](TMessage& M) { WndProc(M); };
}

void TControl::WndProc(TMessage& Message) {
  const Cardinal Msg = Message.Msg;
  if (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST && Msg != WM_MOUSEWHEEL && Drag.Source == this) {
    const TPoint ScreenPt = ClientToScreen(MsgPoint(Message));
    if (Msg == WM_MOUSEMOVE) {
      if (!Drag.Active && (std::abs(ScreenPt.X - Drag.Start.X) >= Drag.Threshold ||
                           std::abs(ScreenPt.Y - Drag.Start.Y) >= Drag.Threshold)) {
        Drag.Active = true;
        TObject* DragObject = nullptr;
        FOnStartDrag(this, DragObject);
      }
      if (Drag.Active) {
        TControl* Target = FindDragTarget(ScreenPt, false);
        if (Target != Drag.Target && Drag.Target) {
          bool Accept = false;
          const TPoint P = Drag.Target->ScreenToClient(ScreenPt);
          Drag.Target->DragOver(this, P.X, P.Y, dsDragLeave, Accept);
        }
        const TDragState State = Target != Drag.Target ? dsDragEnter : dsDragMove;
        Drag.Target = Target;
        Drag.Accepted = false;
        if (Target) {
          const TPoint P = Target->ScreenToClient(ScreenPt);
          Target->DragOver(this, P.X, P.Y, State, Drag.Accepted);
        }
        if (Screen) ::SetCursor(Screen->Cursors(Drag.Accepted ? FDragCursor : crNoDrop));
      }
      return;
    }
    if (Msg == WM_LBUTTONUP) {
      EndDrag(true);
      return;
    }
    if (Msg == WM_RBUTTONDOWN) {
      EndDrag(false);
      return;
    }
  }
  if (Msg == WM_LBUTTONDOWN && FDragMode == dmAutomatic) {
    BeginDrag(false);
    return;
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMMouseButton(Message, mbLeft, true, false); return;
    case WM_LBUTTONUP: WMMouseButton(Message, mbLeft, false, false); return;
    case WM_LBUTTONDBLCLK: WMMouseButton(Message, mbLeft, true, true); return;
    case WM_RBUTTONDOWN: WMMouseButton(Message, mbRight, true, false); return;
    case WM_RBUTTONUP: WMMouseButton(Message, mbRight, false, false); return;
    case WM_RBUTTONDBLCLK: WMMouseButton(Message, mbRight, true, true); return;
    case WM_MBUTTONDOWN: WMMouseButton(Message, mbMiddle, true, false); return;
    case WM_MBUTTONUP: WMMouseButton(Message, mbMiddle, false, false); return;
    case WM_MBUTTONDBLCLK: WMMouseButton(Message, mbMiddle, true, true); return;
    case WM_MOUSEMOVE: WMMouseMove(Message); return;
    case WM_MOUSEWHEEL: WMMouseWheel(Message); return;
    case WM_CONTEXTMENU: WMContextMenu(Message); return;
    case CM_MOUSEENTER:
      FMouseInClient = true;
      MouseEnter();
      return;
    case CM_MOUSELEAVE:
      FMouseInClient = false;
      MouseLeave();
      return;
    case CM_HINTSHOW: CMHintShow(Message); return;
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      if (FParent && FParent->HandleAllocated()) {
        const TRect R = BoundsRect();
        InvalidateRect(FParent->Handle(), &R, true);
      }
      return;
    case CM_PARENTCOLORCHANGED:
      if (FParentColor && FParent) {
        SetColor(FParent->Color());
        FParentColor = true;
      }
      return;
    case CM_PARENTFONTCHANGED:
      if (FParentFont && FParent) {
        ApplyingParentFont = true;
        try {
          FFont->Assign(FParent->Font());
        } catch (...) {
          ApplyingParentFont = false;
          throw;
        }
        ApplyingParentFont = false;
      }
      return;
    case CM_PARENTSHOWHINTCHANGED:
      if (FParentShowHint && FParent) FShowHint = FParent->ShowHint();
      return;
    case CM_CURSORCHANGED:
      if (MouseCtl == this && Screen) Screen->RefreshCursor();
      return;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
      if (MouseCapture()) SetMouseCapture(false);
      return;
    default: DefaultHandler(Message);
  }
}

void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(FText.size()); return;
    default: Message.Result = 0;
  }
}

void TControl::WMMouseButton(TMessage& Message, TMouseButton Button, bool Down, bool Double) {
  const TPoint P = MsgPoint(Message);
  TShiftState Shift = KeysToShiftState(Message.WParam);
  if (Double && !FControlStyle.Contains(csDoubleClicks)) Double = false;
  if (Double) Shift.Include(ssDouble);
  if (Down) {
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (Button == mbLeft) {
      FControlState.Include(csLButtonDown);
      if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
      if (Double) DblClick();
    }
    MouseDown(Button, Shift, P.X, P.Y);
    return;
  }
  if (FControlStyle.Contains(csCaptureMouse) && MouseCapture()) SetMouseCapture(false);
  if (Button == mbLeft) {
    FControlState.Exclude(csLButtonDown);
    if (FControlState.Contains(csClicked)) {
      FControlState.Exclude(csClicked);
      if (Contains(ClientRect(), P)) Click();
    }
  }
  MouseUp(Button, Shift, P.X, P.Y);
  if (Button == mbRight) {
    bool Handled = false;
    DoContextPopup(ClientToScreen(P), Handled);
  }
}

void TControl::WMMouseMove(TMessage& Message) {
  const TPoint P = MsgPoint(Message);
  MouseMove(KeysToShiftState(Message.WParam), P.X, P.Y);
}

void TControl::WMMouseWheel(TMessage& Message) {
  const TShiftState Shift = KeysToShiftState(LOWORD(Message.WParam));
  const Integer Delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
  const TPoint Pos = MsgPoint(Message);
  if (DoMouseWheel(Shift, Delta, Pos)) {
    Message.Result = 1;
    return;
  }
  // Unhandled: the parent may scroll.
  if (FParent) Message.Result = FParent->Perform(WM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

void TControl::WMContextMenu(TMessage& Message) {
  bool Handled = false;
  DoContextPopup(MsgPoint(Message), Handled);
  Message.Result = Handled ? 1 : 0;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  FOnContextPopup(this, MousePos, Handled);
  if (Handled) return;
  if (FPopupMenu && Application) Handled = Application->PopupControlMenu(this, MousePos);
}

void TControl::CMHintShow(TMessage& Message) { Message.Result = 0; }

void TControl::Click() {
  TBasicAction* A = Action();
  // A handler of the control's own wins over the action; one that is the
  // action's handler runs as the action (with the control as its component).
  if (FOnClick && (!A || !(FOnClick == A->OnExecute()))) {
    FOnClick(this);
    return;
  }
  if (A) {
    FActionLink->Execute(this);
    return;
  }
  FOnClick(this);
}

void TControl::DblClick() { FOnDblClick(this); }
void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FOnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) { FOnMouseMove(this, Shift, X, Y); }
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FOnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  bool Handled = false;
  FOnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
  if (Handled) return true;
  if (WheelDelta < 0) return DoMouseWheelDown(Shift, MousePos);
  if (WheelDelta > 0) return DoMouseWheelUp(Shift, MousePos);
  return false;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool Handled = false;
  FOnMouseWheelDown(this, Shift, MousePos, Handled);
  return Handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool Handled = false;
  FOnMouseWheelUp(this, Shift, MousePos, Handled);
  return Handled;
}

void TControl::MouseEnter() { FOnMouseEnter(this); }
void TControl::MouseLeave() { FOnMouseLeave(this); }
void TControl::Resize() { FOnResize(this); }

bool TControl::CanResize(Integer& NewWidth, Integer& NewHeight) {
  bool Result = true;
  FOnCanResize(this, NewWidth, NewHeight, Result);
  return Result;
}

void TControl::Loaded() {
  TComponent::Loaded();
  if (FParent) {
    if (FParentColor) Perform(CM_PARENTCOLORCHANGED);
    if (FParentFont) Perform(CM_PARENTFONTCHANGED);
    if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED);
  }
  RequestAlign();
}

void TControl::SendCancelMode(TControl* Sender) {
  if (TCustomForm* F = GetParentForm()) F->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

TControlCanvas* TControl::ControlCanvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
  }
  return FCanvas.get();
}

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  if (MouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

void TControl::BeginDrag(bool Immediate, Integer Threshold) {
  if (Drag.Source) return;
  Drag = TDragInfo{};
  Drag.Source = this;
  Drag.Threshold = Threshold < 0 ? Mouse->DragThreshold() : Threshold;
  GetCursorPos(&Drag.Start);
  SetCaptureControl(this);
  if (Immediate) {
    Drag.Active = true;
    TObject* DragObject = nullptr;
    FOnStartDrag(this, DragObject);
  }
}

void TControl::EndDrag(bool Drop) {
  if (Drag.Source != this) return;
  TDragInfo D = Drag;
  Drag = TDragInfo{};
  if (CaptureCtl == this) SetCaptureControl(nullptr);
  TPoint Screen;
  GetCursorPos(&Screen);
  TControl* Target = D.Active && Drop && D.Accepted ? D.Target : nullptr;
  TPoint P;
  if (Target) {
    P = Target->ScreenToClient(Screen);
    Target->DragDrop(this, P.X, P.Y);
  }
  if (D.Active) FOnEndDrag(this, Target, P.X, P.Y);
}

bool TControl::Dragging() const { return Drag.Source == this; }

void TControl::DragDrop(TObject* Source, Integer X, Integer Y) { FOnDragDrop(this, Source, X, Y); }

void TControl::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  Accept = static_cast<bool>(FOnDragOver);
  FOnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::Publish(TPublisher<TControl>& P) {
  P.Property("Action", &TControl::Action, &TControl::SetAction);
  P.Property("Left", &TControl::Left, &TControl::SetLeft).Default(0);
  P.Property("Top", &TControl::Top, &TControl::SetTop).Default(0);
  P.Property("Width", &TControl::Width, &TControl::SetWidth).NoDefault();
  P.Property("Height", &TControl::Height, &TControl::SetHeight).NoDefault();
  P.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  P.Property("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop});
  P.Property("Constraints", &TControl::Constraints, &TControl::SetConstraints);
  P.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  P.Property("Text", &TControl::Text, &TControl::SetText).Stored(false);
  P.Property("Color", &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
  P.Property("Font", &TControl::Font, &TControl::SetFont);
  P.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  P.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Type(TCursorTypeInfo()).Default(0);
  P.Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Type(TCursorTypeInfo()).Default(crDrag);
  P.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  P.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  P.Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext).Default(0);
  P.Property("Hint", &TControl::Hint, &TControl::SetHint);
  P.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
  P.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
  P.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  P.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  P.Property("OnClick", &TControl::OnClick, &TControl::SetOnClick);
  P.Property("OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
  P.Property("OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
  P.Property("OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
  P.Property("OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
  P.Property("OnMouseWheel", &TControl::OnMouseWheel, &TControl::SetOnMouseWheel);
  P.Property("OnMouseWheelDown", &TControl::OnMouseWheelDown, &TControl::SetOnMouseWheelDown);
  P.Property("OnMouseWheelUp", &TControl::OnMouseWheelUp, &TControl::SetOnMouseWheelUp);
  P.Property("OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
  P.Property("OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
  P.Property("OnResize", &TControl::OnResize, &TControl::SetOnResize);
  P.Property("OnCanResize", &TControl::OnCanResize, &TControl::SetOnCanResize);
  P.Property("OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
  P.Property("OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
  P.Property("OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
  P.Property("OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  P.Property("OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
}

// --- TWinControl -----------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  FBrush = std::make_unique<TBrush>();
  FBrush->SetColor(FColor);
}

TWinControl::~TWinControl() {
  Destroying();
  // Leave the parent while this is still a windowed control.
  if (FParent) FParent->RemoveControl(this);
  // Children go with their parent, owned here or not.
  while (!FControls.empty()) delete FControls.back();
  DestroyHandle();
}

HWND TWinControl::Handle() {
  if (!FHandle) CreateHandle();
  return FHandle;
}

void TWinControl::CreateHandle() {
  if (FHandle || FCreatingHandle) return;
  FCreatingHandle = true;
  try {
    CreateWnd();
  } catch (...) {
    FCreatingHandle = false;
    throw;
  }
  FCreatingHandle = false;
  // Canvases that measured on the screen DC draw on the window from now on.
  if (FCanvas) FCanvas->FreeHandle();
  for (TControl* C : FControls)
    if (C->FCanvas) C->FCanvas->FreeHandle();
  // Children that show get their windows with their parent's.
  const std::vector<TControl*> Kids = FControls;
  for (TControl* C : Kids)
    if (auto* W = dynamic_cast<TWinControl*>(C); W && W->FVisible) W->HandleNeeded();
  if (FVisible && (FParent || FParentWindow)) ShowWindow(FHandle, SW_SHOWNOACTIVATE);
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams{};
  Params.Caption = FText;
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (!FEnabled) Params.Style |= WS_DISABLED;
  if (FTabStop) Params.Style |= WS_TABSTOP;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  // Only names a parent window that exists: asking for the parameters (to
  // measure the client area) must not create windows.
  if (FParent) Params.WndParent = FParent->FHandle;
  else Params.WndParent = FParentWindow;
  if (!FParent && !FParentWindow) Params.Style &= ~WS_CHILD;
}

void TWinControl::CreateWnd() {
  TCreateParams Params;
  CreateParams(Params);
  if ((Params.Style & WS_CHILD) && !Params.WndParent && FParent) Params.WndParent = FParent->Handle();
  if ((Params.Style & WS_CHILD) && !Params.WndParent)
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  CreateWindowHandle(Params);
  if (!FHandle) throw EOSError("could not create the window of " + ClassName());
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  TWinControl* Self = this;
  FHandle = CreateWindowEx(Params.ExStyle, Params.Caption, Params.Style & ~WS_VISIBLE, Params.X, Params.Y,
                           Params.Width, Params.Height, Params.WndParent,
                           [Self](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
                             // Messages during creation arrive before FHandle is set.
                             if (!Self->FHandle) Self->FHandle = Wnd;
                             TMessage M{Msg, WParam, LParam, 0};
                             // A copy: the handler may free the control (Release).
                             const TWndMethod Proc = Self->FWindowProc;
                             Proc(M);
                             return M.Result;
                           });
  HandleMap()[FHandle] = this;
}

void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  for (TControl* C : FControls)
    if (auto* W = dynamic_cast<TWinControl*>(C)) W->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  if (FCanvas) FCanvas->FreeHandle();
  for (TControl* C : FControls)
    if (C->FCanvas) C->FCanvas->FreeHandle();
  DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
  FControlState.Include(csDestroyingHandle);
  HWND H = FHandle;
  HandleMap().erase(H);
  ::DestroyWindow(H);
  FHandle = nullptr;
  FControlState.Exclude(csDestroyingHandle);
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  const bool HadFocus = Focused();
  DestroyHandle();
  UpdateShowing();
  if (!FHandle && (FParent || FParentWindow)) HandleNeeded();
  if (HadFocus && FHandle) ::SetFocus(FHandle);
}

void TWinControl::SetParentWindow(HWND Value) {
  if (FParentWindow == Value) return;
  DestroyHandle();
  FParentWindow = Value;
  if (Value && FVisible) HandleNeeded();
}

TControl* TWinControl::Controls(Integer Index) const {
  if (Index < 0 || Index >= ControlCount())
    throw EListError("control index " + IntToStr(Index) + " outside 0.." + IntToStr(ControlCount() - 1));
  return FControls[static_cast<size_t>(Index)];
}

void TWinControl::InsertControl(TControl* AControl) {
  AControl->FParent = this;
  FControls.push_back(AControl);
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) FTabList.push_back(W);
  if (AControl->FParentFont) AControl->Perform(CM_PARENTFONTCHANGED);
  if (AControl->FParentColor) AControl->Perform(CM_PARENTCOLORCHANGED);
  if (AControl->FParentShowHint) AControl->FShowHint = FShowHint;
  if (auto* W = dynamic_cast<TWinControl*>(AControl); W && W->FParentCtl3D) {
    W->SetCtl3D(FCtl3D);
    W->FParentCtl3D = true;
  }
  if (auto* W = dynamic_cast<TWinControl*>(AControl); W && FHandle && W->FVisible) W->HandleNeeded();
  AControl->Invalidate();
  AControl->RequestAlign();
}

void TWinControl::RemoveControl(TControl* AControl) {
  if (AControl->FParent != this) return;
  AControl->Invalidate();
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    if (TCustomForm* F = GetParentForm(); F) F->ControlRemoved(W);
    W->DestroyHandle();
  } else if (AControl->FCanvas) {
    AControl->FCanvas->FreeHandle();
  }
  FTabList.erase(std::remove_if(FTabList.begin(), FTabList.end(),
                                [AControl](TWinControl* W) { return static_cast<TControl*>(W) == AControl; }),
                 FTabList.end());
  FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
  AControl->FParent = nullptr;
  if (!ComponentState().Contains(csDestroying)) Realign();
}

bool TWinControl::ContainsControl(TControl* Control) const {
  while (Control && Control != this) Control = Control->Parent();
  return Control == this;
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) {
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
    TControl* C = *It;
    if (!C->FVisible || (!C->FEnabled && !AllowDisabled)) continue;
    if (C->IsWindowed() && !AllowWinControls) continue;
    if (Contains(C->BoundsRect(), Pos)) return C;
  }
  return nullptr;
}

void TWinControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (TControl* C : FControls)
    if (C->Owner() == Root) Proc(C);
}

void TWinControl::Broadcast(TMessage& Message) {
  const std::vector<TControl*> Kids = FControls;
  for (TControl* C : Kids) {
    Message.Result = 0;
    C->WindowProc()(Message);
    if (Message.Result != 0) return;
  }
}

void TWinControl::NotifyControls(Cardinal Msg) {
  TMessage M{Msg, 0, 0, 0};
  const std::vector<TControl*> Kids = FControls;
  for (TControl* C : Kids) C->WindowProc()(M);
}

Integer TWinControl::TabOrder() const {
  if (!FParent) return -1;
  const auto& L = FParent->FTabList;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<Integer>(It - L.begin());
}

void TWinControl::SetTabOrder(Integer Value) {
  if (!FParent) return;
  auto& L = FParent->FTabList;
  auto It = std::find(L.begin(), L.end(), this);
  if (It == L.end()) return;
  L.erase(It);
  const Integer N = static_cast<Integer>(L.size());
  const Integer At = Value < 0 || Value > N ? N : Value;
  L.insert(L.begin() + At, this);
}

void TWinControl::SetTabStop(bool Value) { FTabStop = Value; }

void TWinControl::SetCtl3D(bool Value) {
  FParentCtl3D = false;
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  for (TControl* C : FControls)
    if (auto* W = dynamic_cast<TWinControl*>(C); W && W->FParentCtl3D) {
      W->SetCtl3D(Value);
      W->FParentCtl3D = true;
    }
}

void TWinControl::SetParentCtl3D(bool Value) {
  if (FParentCtl3D == Value) return;
  FParentCtl3D = Value;
  if (Value && FParent) {
    SetCtl3D(FParent->FCtl3D);
    FParentCtl3D = true;
  }
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* W : FTabList) {
    List.push_back(W);
    W->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> List;
  GetTabOrderList(List);
  if (List.empty()) return nullptr;
  const Integer N = static_cast<Integer>(List.size());
  auto It = std::find(List.begin(), List.end(), CurControl);
  Integer Start = It == List.end() ? (GoForward ? N - 1 : 0) : static_cast<Integer>(It - List.begin());
  Integer I = Start;
  for (Integer Step = 0; Step < N; ++Step) {
    I = GoForward ? (I + 1) % N : (I + N - 1) % N;
    TWinControl* C = List[static_cast<size_t>(I)];
    if (C == CurControl) break;
    if ((!CheckTabStop || C->FTabStop) && (!CheckParent || C->FParent == this) && C->CanFocus())
      return C;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
  if (Next) Next->SetFocus();
}

bool TWinControl::CanFocus() {
  TCustomForm* Form = GetParentForm();
  if (!Form) return FVisible && FEnabled;
  for (TControl* C = this; C && C != static_cast<TControl*>(Form); C = C->FParent)
    if (!C->FVisible || !C->FEnabled) return false;
  return Form->FEnabled;
}

void TWinControl::SetFocus() {
  if (TCustomForm* Form = GetParentForm(); Form && Form != this) {
    Form->FocusControl(this);
    return;
  }
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

bool TWinControl::Focused() { return FHandle && ::GetFocus() == FHandle; }

bool TWinControl::ShowingWindow() const { return FHandle && IsWindowVisible(FHandle); }

bool TWinControl::Showing() const {
  if (!FVisible) return false;
  if (FParent) return FParent->Showing();
  return FHandle && IsWindowVisible(FHandle);
}

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  FConstraints->Constrain(AWidth, AHeight);
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  if ((AWidth != FWidth || AHeight != FHeight) && !CanResize(AWidth, AHeight)) {
    AWidth = FWidth;
    AHeight = FHeight;
  }
  if (FHandle) {
    // The window reports back through WM_WINDOWPOSCHANGED and WM_SIZE.
    FLeft = ALeft;
    FTop = ATop;
    const bool Sized = AWidth != FWidth || AHeight != FHeight;
    const TSize OldClient{ClientWidth(), ClientHeight()};
    FWidth = AWidth;
    FHeight = AHeight;
    SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    (void)Sized;
    (void)OldClient;
  } else {
    const bool Sized = AWidth != FWidth || AHeight != FHeight;
    const TSize OldClient{ClientWidth(), ClientHeight()};
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (Sized) {
      AnchorChildren(OldClient, {ClientWidth(), ClientHeight()});
      Realign();
      if (!ComponentState().Contains(csLoading)) Resize();
    }
  }
  RequestAlign();
}

TRect TWinControl::ClientRect() {
  if (FHandle) {
    TRect R;
    GetClientRect(FHandle, &R);
    return R;
  }
  TCreateParams Params;
  CreateParams(Params);
  TRect R{0, 0, 0, 0};
  AdjustWindowRectEx(&R, Params.Style, false, Params.ExStyle);
  return {0, 0, std::max(0, FWidth - R.Width()), std::max(0, FHeight - R.Height())};
}

TPoint TWinControl::ClientOrigin() {
  if (FHandle) {
    TPoint P{0, 0};
    ::ClientToScreen(FHandle, &P);
    return P;
  }
  if (!FParent) return {FLeft, FTop};
  return TControl::ClientOrigin();
}

void TWinControl::Invalidate() {
  if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
  if (FHandle) UpdateWindow(FHandle);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  if (FHandle) EnableWindow(FHandle, Value);
  Perform(CM_ENABLEDCHANGED);
}

void TWinControl::EnableAlign() {
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0) Realign();
}

void TWinControl::Realign() {
  if (FAlignLevel > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
    return;
  TRect R = ClientRect();
  AdjustClientRect(R);
  ++FAlignLevel;
  try {
    AlignControls(nullptr, R);
  } catch (...) {
    --FAlignLevel;
    throw;
  }
  --FAlignLevel;
}

void TWinControl::AlignControls(TControl*, TRect& Rect) {
  const TAlign Order[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign A : Order) {
    std::vector<TControl*> List;
    for (TControl* C : FControls)
      if (C->FAlign == A && C->FVisible) List.push_back(C);
    std::stable_sort(List.begin(), List.end(), [A](TControl* X, TControl* Y) {
      switch (A) {
        case alTop: return X->FTop < Y->FTop;
        case alBottom: return X->FTop + X->FHeight > Y->FTop + Y->FHeight;
        case alLeft: return X->FLeft < Y->FLeft;
        case alRight: return X->FLeft + X->FWidth > Y->FLeft + Y->FWidth;
        default: return false;
      }
    });
    for (TControl* C : List) {
      const Integer W = std::max(0, Rect.Width()), H = std::max(0, Rect.Height());
      switch (A) {
        case alTop:
          C->SetBounds(Rect.Left, Rect.Top, W, C->FHeight);
          Rect.Top += C->FHeight;
          break;
        case alBottom:
          C->SetBounds(Rect.Left, Rect.Bottom - C->FHeight, W, C->FHeight);
          Rect.Bottom -= C->FHeight;
          break;
        case alLeft:
          C->SetBounds(Rect.Left, Rect.Top, C->FWidth, H);
          Rect.Left += C->FWidth;
          break;
        case alRight:
          C->SetBounds(Rect.Right - C->FWidth, Rect.Top, C->FWidth, H);
          Rect.Right -= C->FWidth;
          break;
        default: C->SetBounds(Rect.Left, Rect.Top, W, H); break;
      }
    }
  }
}

void TWinControl::AnchorChildren(TSize OldSize, TSize NewSize) {
  if (OldSize.cx < 0 || ComponentState().Contains(csLoading)) return;
  const Integer Dx = NewSize.cx - OldSize.cx, Dy = NewSize.cy - OldSize.cy;
  if (Dx == 0 && Dy == 0) return;
  const std::vector<TControl*> Kids = FControls;
  for (TControl* C : Kids) {
    if (C->FAlign != alNone) continue;
    const TAnchors A = C->FAnchors;
    Integer L = C->FLeft, T = C->FTop, W = C->FWidth, H = C->FHeight;
    if (A.Contains(akRight)) {
      if (A.Contains(akLeft)) W += Dx;
      else L += Dx;
    } else if (!A.Contains(akLeft)) {
      L += Dx / 2;
    }
    if (A.Contains(akBottom)) {
      if (A.Contains(akTop)) H += Dy;
      else T += Dy;
    } else if (!A.Contains(akTop)) {
      T += Dy / 2;
    }
    if (L != C->FLeft || T != C->FTop || W != C->FWidth || H != C->FHeight) C->SetBounds(L, T, W, H);
  }
}

void TWinControl::UpdateBounds() {
  if (!FHandle) return;
  TRect R;
  GetWindowRect(FHandle, &R);
  if (FParent || FParentWindow) {
    TPoint P{R.Left, R.Top};
    ::ScreenToClient(::GetParent(FHandle), &P);
    R = Bounds(P.X, P.Y, R.Width(), R.Height());
  }
  FLeft = R.Left;
  FTop = R.Top;
  FWidth = R.Width();
  FHeight = R.Height();
}

void TWinControl::UpdateShowing() {
  const bool ShowIt = FVisible && (!FParent || FParent->HandleAllocated());
  if (ShowIt) {
    HandleNeeded();
    ShowWindow(FHandle, FParent || FParentWindow ? SW_SHOWNOACTIVATE : SW_SHOWNORMAL);
  } else if (FHandle) {
    ShowWindow(FHandle, SW_HIDE);
  }
}

void TWinControl::Loaded() {
  TControl::Loaded();
  FAnchorBase = {-1, -1};
  Realign();
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintHandler(TMessage& Message) {
  HDC Dc = reinterpret_cast<HDC>(Message.WParam);
  PAINTSTRUCT Ps;
  const bool Own = !Dc;
  if (Own) Dc = BeginPaint(FHandle, &Ps);
  if (!Dc) return;
  try {
    const Integer Saved = SaveDC(Dc);
    PaintWindow(Dc);
    RestoreDC(Dc, Saved);
    PaintControls(Dc, nullptr);
  } catch (...) {
    if (Own) EndPaint(FHandle, &Ps);
    throw;
  }
  if (Own) EndPaint(FHandle, &Ps);
}

void TWinControl::PaintControls(HDC Dc, TControl* First) {
  auto It = First ? std::find(FControls.begin(), FControls.end(), First) : FControls.begin();
  const std::vector<TControl*> Kids(It, FControls.end());
  for (TControl* C : Kids) {
    if (C->IsWindowed() || !C->FVisible) continue;
    const TRect R = C->BoundsRect();
    if (!RectVisible(Dc, R)) continue;
    const Integer Saved = SaveDC(Dc);
    TPoint Org;
    GetViewportOrgEx(Dc, &Org);
    SetViewportOrgEx(Dc, Org.X + C->FLeft, Org.Y + C->FTop);
    IntersectClipRect(Dc, 0, 0, C->FWidth, C->FHeight);
    C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(Dc), 0);
    RestoreDC(Dc, Saved);
  }
}

void TWinControl::WndProc(TMessage& Message) {
  const Cardinal Msg = Message.Msg;
  if (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST && Msg != WM_MOUSEWHEEL && Msg != WM_MOUSEHWHEEL) {
    if (IsControlMouseMsg(Message)) return;
  }
  TControl::WndProc(Message);
}

bool TWinControl::IsControlMouseMsg(TMessage& Message) {
  TControl* Control = nullptr;
  TPoint P = MsgPoint(Message);
  if (FHandle && ::GetCapture() == FHandle) {
    TControl* C = CaptureCtl;
    if (C && C != this && C->FParent == this && !C->IsWindowed()) Control = C;
  } else {
    Control = ControlAtPos(P, false);
  }
  if (!Control) return false;
  P.X -= Control->FLeft;
  P.Y -= Control->FTop;
  Message.Result = Control->Perform(Message.Msg, Message.WParam, PointToLParam(P));
  return true;
}

void TWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT: WMPaint(Message); return;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); return;
    case WM_SIZE: WMSize(Message); return;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(Message); return;
    case WM_SETCURSOR: WMSetCursor(Message); return;
    case WM_SETFOCUS: WMSetFocus(Message); return;
    case WM_KILLFOCUS: WMKillFocus(Message); return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (!DoKeyDown(Message)) DefaultHandler(Message);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (!DoKeyUp(Message)) DefaultHandler(Message);
      return;
    case WM_CHAR:
      if (!DoKeyPress(Message)) DefaultHandler(Message);
      return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: CNKeyDown(Message); return;
    case CN_CHAR: CNChar(Message); return;
    case CN_SYSCHAR: CNSysChar(Message); return;
    case CM_DIALOGKEY: CMDialogKey(Message); return;
    case CM_DIALOGCHAR: CMDialogChar(Message); return;
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    case WM_CAPTURECHANGED:
      if (CaptureCtl && (CaptureCtl == this || CaptureCtl->FParent == this) &&
          reinterpret_cast<HWND>(Message.LParam) != FHandle)
        CaptureCtl = nullptr;
      DefaultHandler(Message);
      return;
    case CM_VISIBLECHANGED:
      UpdateShowing();
      if (FParent && FParent->HandleAllocated()) {
        const TRect R = BoundsRect();
        InvalidateRect(FParent->Handle(), &R, true);
      }
      return;
    case CM_COLORCHANGED:
      FBrush->SetColor(FColor);
      Invalidate();
      NotifyControls(CM_PARENTCOLORCHANGED);
      return;
    case CM_FONTCHANGED:
      Invalidate();
      NotifyControls(CM_PARENTFONTCHANGED);
      return;
    case CM_SHOWHINTCHANGED:
      NotifyControls(CM_PARENTSHOWHINTCHANGED);
      return;
    case CM_PARENTSHOWHINTCHANGED:
      if (FParentShowHint && FParent) {
        FShowHint = FParent->ShowHint();
        NotifyControls(CM_PARENTSHOWHINTCHANGED);
      }
      return;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      Invalidate();
      return;
    case WM_SYSCOLORCHANGE:
      NotifyControls(CM_SYSCOLORCHANGE);
      return;
    default: TControl::Dispatch(Message);
  }
}

void TWinControl::DefaultHandler(TMessage& Message) {
  if (FHandle) Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
  else TControl::DefaultHandler(Message);
}

void TWinControl::WMPaint(TMessage& Message) { PaintHandler(Message); }

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  HDC Dc = reinterpret_cast<HDC>(Message.WParam);
  if (Dc) FillRect(Dc, ClientRect(), FBrush->Handle());
  Message.Result = 1;
}

void TWinControl::WMSize(TMessage& Message) {
  const TSize NewClient{LOWORD(Message.LParam), HIWORD(Message.LParam)};
  UpdateBounds();
  AnchorChildren(FAnchorBase, NewClient);
  FAnchorBase = NewClient;
  Realign();
  if (!ComponentState().Contains(csLoading)) Resize();
  DefaultHandler(Message);
}

void TWinControl::WMWindowPosChanged(TMessage& Message) {
  if (FAnchorBase.cx < 0 && FHandle) FAnchorBase = {ClientWidth(), ClientHeight()};
  UpdateBounds();
  DefaultHandler(Message);
}

void TWinControl::WMSetCursor(TMessage& Message) {
  if (reinterpret_cast<HWND>(Message.WParam) == FHandle && LOWORD(Message.LParam) == HTCLIENT && Screen) {
    TCursor Cr = Screen->Cursor();
    if (Cr == crDefault) {
      TPoint P;
      GetCursorPos(&P);
      P = ScreenToClient(P);
      TControl* C = ControlAtPos(P, false);
      if (C && C->FCursor != crDefault) Cr = C->FCursor;
      else Cr = FCursor;
    }
    if (Cr != crDefault) {
      ::SetCursor(Screen->Cursors(Cr));
      Message.Result = 1;
      return;
    }
  }
  DefaultHandler(Message);
}

void TWinControl::WMSetFocus(TMessage& Message) {
  TCustomForm* Form = GetParentForm();
  if (Form && Form != this) Form->SetFocusedControl(this);
  DefaultHandler(Message);
}

void TWinControl::WMKillFocus(TMessage& Message) { DefaultHandler(Message); }

bool TWinControl::WantsKey(Word Key) {
  Cardinal Mask = 0;
  switch (Key) {
    case VK_TAB: Mask = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: Mask = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: Mask = DLGC_WANTALLKEYS; break;
    default: return true;
  }
  if (Perform(CM_WANTSPECIALKEY, Key, 0) != 0) return true;
  return (static_cast<Cardinal>(Perform(WM_GETDLGCODE)) & Mask) != 0;
}

void TWinControl::CNKeyDown(TMessage& Message) {
  Message.Result = 1;
  TCustomForm* Form = GetParentForm();
  if (Form && Form->IsShortCut(Message)) return;
  const Word Key = static_cast<Word>(Message.WParam);
  if (!WantsKey(Key) && Form && Form->Perform(CM_DIALOGKEY, Key, Message.LParam) != 0) return;
  Message.Result = 0;
}

void TWinControl::CNChar(TMessage& Message) {
  Message.Result = 1;
  TCustomForm* Form = GetParentForm();
  if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0 && Form &&
      Form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0)
    return;
  Message.Result = 0;
}

void TWinControl::CNSysChar(TMessage& Message) {
  TCustomForm* Form = GetParentForm();
  Message.Result = Form && Form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0 ? 1 : 0;
}

void TWinControl::CMDialogKey(TMessage& Message) { Broadcast(Message); }
void TWinControl::CMDialogChar(TMessage& Message) { Broadcast(Message); }

namespace {
// A key goes to the form first when it previews keys, then to the control's
// key event; a key the event sets to 0 is used up.
template <typename TKey, typename TEvent>
bool DispatchKey(TWinControl* Self, TMessage& Message, bool (TWinControl::*FormHandler)(TMessage&), bool StdEvents,
                 TEvent Event) {
  TCustomForm* Form = Self->GetParentForm();
  if (Form && Form != Self && Form->KeyPreview() && (static_cast<TWinControl*>(Form)->*FormHandler)(Message))
    return true;
  if (!StdEvents) return false;
  TKey Key = static_cast<TKey>(Message.WParam);
  Event(Key);
  Message.WParam = Key;
  return Key == 0;
}
}  // namespace

bool TWinControl::DoKeyDown(TMessage& Message) {
  return DispatchKey<Word>(this, Message, &TWinControl::DoKeyDown, !FControlStyle.Contains(csNoStdEvents),
                           [&](Word& Key) { KeyDown(Key, KeyDataToShiftState(Message.LParam)); });
}

bool TWinControl::DoKeyUp(TMessage& Message) {
  return DispatchKey<Word>(this, Message, &TWinControl::DoKeyUp, !FControlStyle.Contains(csNoStdEvents),
                           [&](Word& Key) { KeyUp(Key, KeyDataToShiftState(Message.LParam)); });
}

bool TWinControl::DoKeyPress(TMessage& Message) {
  return DispatchKey<char16_t>(this, Message, &TWinControl::DoKeyPress, !FControlStyle.Contains(csNoStdEvents),
                               [&](char16_t& Key) { KeyPress(Key); });
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) { FOnKeyDown(this, Key, Shift); }
void TWinControl::KeyUp(Word& Key, TShiftState Shift) { FOnKeyUp(this, Key, Shift); }
void TWinControl::KeyPress(char16_t& Key) { FOnKeyPress(this, Key); }
void TWinControl::DoEnter() { FOnEnter(this); }
void TWinControl::DoExit() { FOnExit(this); }

void TWinControl::Publish(TPublisher<TWinControl>& P) {
  P.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
  P.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
  P.Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Default(true);
  P.Property("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
  P.Property("ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).Default(imDontCare);
  P.Property("ImeName", &TWinControl::ImeName, &TWinControl::SetImeName);
  P.Property("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
  P.Property("OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
  P.Property("OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
  P.Property("OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
  P.Property("OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);
  P.Property("OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
}

// --- Graphic and custom controls ------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PAINT && Message.WParam) {
    PaintControl(reinterpret_cast<HDC>(Message.WParam));
    return;
  }
  TControl::Dispatch(Message);
}

void TGraphicControl::PaintControl(HDC Dc) {
  TControlCanvas* C = ControlCanvas();
  C->FreeHandle();
  C->SetHandle(Dc);
  try {
    Paint();
  } catch (...) {
    C->SetHandle(nullptr);
    throw;
  }
  C->SetHandle(nullptr);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(HDC Dc) {
  TControlCanvas* C = ControlCanvas();
  C->FreeHandle();
  C->SetHandle(Dc);
  FControlState.Include(csCustomPaint);
  try {
    Paint();
  } catch (...) {
    C->SetHandle(nullptr);
    FControlState.Exclude(csCustomPaint);
    throw;
  }
  C->SetHandle(nullptr);
  FControlState.Exclude(csCustomPaint);
}

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() { FOnPaint(this); }

void TPaintBox::Publish(TPublisher<TPaintBox>& P) {
  P.Property("OnPaint", &TPaintBox::OnPaint, &TPaintBox::SetOnPaint);
}

// --- Finding controls, capture ---------------------------------------------------------

TWinControl* FindControl(HWND Handle) {
  auto It = HandleMap().find(Handle);
  return It == HandleMap().end() ? nullptr : It->second;
}

TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
  TWinControl* W = FindControl(WindowFromPoint(Pos));
  if (!W) return nullptr;
  TControl* Result = W;
  for (;;) {
    TControl* C = W->ControlAtPos(W->ScreenToClient(Pos), AllowDisabled, true);
    if (!C) return Result;
    Result = C;
    auto* Child = dynamic_cast<TWinControl*>(C);
    if (!Child) return Result;
    W = Child;
  }
}

TCustomForm* GetParentForm(const TControl* Control) {
  while (Control && Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(Control));
}

TControl* GetCaptureControl() {
  HWND H = ::GetCapture();
  if (!H) {
    CaptureCtl = nullptr;
    return nullptr;
  }
  if (CaptureCtl) {
    auto* W = dynamic_cast<TWinControl*>(CaptureCtl);
    if (W ? W->HandleAllocated() && W->Handle() == H
          : (CaptureCtl->Parent() && CaptureCtl->Parent()->HandleAllocated() && CaptureCtl->Parent()->Handle() == H))
      return CaptureCtl;
  }
  return FindControl(H);
}

void SetCaptureControl(TControl* Control) {
  CaptureCtl = nullptr;
  if (!Control) {
    ::ReleaseCapture();
    return;
  }
  if (auto* W = dynamic_cast<TWinControl*>(Control)) ::SetCapture(W->Handle());
  else if (Control->Parent()) ::SetCapture(Control->Parent()->Handle());
  else return;
  CaptureCtl = Control;
}

TControl* MouseOverControl() { return MouseCtl; }

void SetMouseOverControl(TControl* Control);
void SetMouseOverControl(TControl* Control) {
  if (MouseCtl == Control) return;
  TControl* Old = MouseCtl;
  MouseCtl = Control;
  if (Old) Old->Perform(CM_MOUSELEAVE);
  if (Control && MouseCtl == Control) Control->Perform(CM_MOUSEENTER);
}

std::shared_ptr<TDibImage> CaptureControlImage(TControl* Control) {
  if (auto* W = dynamic_cast<TWinControl*>(Control)) return GetWindowImage(W->Handle());
  if (!Control || !Control->Parent()) return TDibImage::Create(0, 0, 32);
  auto Whole = GetWindowImage(Control->Parent()->Handle());
  const TRect R = Control->BoundsRect();
  auto Part = TDibImage::Create(std::max(0, R.Width()), std::max(0, R.Height()), 32);
  for (Integer Y = 0; Y < Part->Height; ++Y)
    for (Integer X = 0; X < Part->Width; ++X) {
      const Integer Sx = R.Left + X, Sy = R.Top + Y;
      if (Sx >= 0 && Sy >= 0 && Sx < Whole->Width && Sy < Whole->Height) Part->SetColor(X, Y, Whole->GetColor(Sx, Sy));
    }
  return Part;
}

TPoint TMouse::CursorPos() const {
  TPoint P;
  GetCursorPos(&P);
  return P;
}

void TMouse::SetCursorPos(TPoint Value) { ::SetCursorPos(Value.X, Value.Y); }

void RegisterControlsClasses() {
  RegisterGraphicsClasses();
  RegisterIntegerConsts(
      TCursorTypeInfo(), [](const std::string& S, Integer& V) { return IdentToCursor(S, V); },
      [](Integer V, std::string& S) { return CursorToIdent(V, S); });
  RegisterClasses({TControl::StaticClass(), TWinControl::StaticClass(), TGraphicControl::StaticClass(),
                   TCustomControl::StaticClass(), TPaintBox::StaticClass(), TSizeConstraints::StaticClass()});
}
