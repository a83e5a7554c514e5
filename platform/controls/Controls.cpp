// TControl and its windowless and windowed descendants: shared state, cursors,
// size constraints, control canvases, graphic and custom controls, capture.
#include "platform/controls/Controls.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ControlsInternal.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

namespace ControlsDetail {
// Created on first use and never deleted, so it can be used from other static initialisers and
// from destructors that run at program exit. CanvasesWithDC does the same.
std::unordered_map<HWND, TWinControl*>& HandleMap() {
  static auto* M = new std::unordered_map<HWND, TWinControl*>;
  return *M;
}
// The control that asked for the mouse capture. Windows knows only the capturing window, so this
// is needed to tell a windowless control from its parent.
TControl* CaptureCtl = nullptr;
TControl* MouseCtl = nullptr;
// Holds the canvases that own a device context from CreateHandle. Canvases that merely borrow a
// paint DC are not in it.
std::vector<TControlCanvas*>& CanvasesWithDC() {
  static auto* V = new std::vector<TControlCanvas*>;
  return *V;
}
TDragInfo Drag;
}  // namespace ControlsDetail
using namespace ControlsDetail;

namespace {
// Shared by the conversions in both directions and by GetCursorValues, which reports the names in
// this order, crSize included.
const TIdentMapEntry CursorNames[] = {
    {crDefault, "crDefault"},   {crArrow, "crArrow"},       {crCross, "crCross"},
    {crIBeam, "crIBeam"},       {crSizeAll, "crSizeAll"},   {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},     {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},   {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},     {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"}, {crNo, "crNo"},
    {crAppStart, "crAppStart"}, {crHelp, "crHelp"},         {crHandPoint, "crHandPoint"},
    {crNone, "crNone"},         {crSize, "crSize"}};  // crSize: the older name of crSizeAll
}  // namespace

// Points to a function-local static, so it must not be deleted. It is null until this initialiser
// has run.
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

// Falls back to the plain number for a cursor without a name. StringToCursor accepts both forms,
// so the result can be read back.
std::string CursorToString(TCursor Cursor) {
  std::string S;
  return CursorToIdent(Cursor, S) ? S : IntToStr(static_cast<Integer>(Cursor));
}

TCursor StringToCursor(const std::string& S) {
  Integer V = 0;
  if (IdentToCursor(S, V)) return static_cast<TCursor>(V);
  const Integer N = StrToInt(S);
  // Checked before the cast, because a narrowing cast would silently turn an out-of-range number
  // into a different cursor.
  if (N < -32768 || N > 32767) throw EConvertError("'" + S + "' is not a cursor");
  return static_cast<TCursor>(N);
}

void GetCursorValues(const std::function<void(const std::string&)>& Proc) {
  for (const auto& E : CursorNames) Proc(E.Name);
}

// The key flags of a mouse message have no bit for Alt, so that one is read with GetKeyState,
// whose result is negative while the key is down.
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

// Alt comes from the message's own data, Shift and Ctrl from the keyboard state.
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

// Only the first single "&" decides. For "R&&D &Log" the doubled pair is skipped and the key is L,
// in either case. An "&" at the very end has no character after it and is never examined.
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

// "Save|Saves the file" gives "Save" here and "Saves the file" from GetLongHint. Without a bar
// both return the whole text.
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
  // The four fields are copied directly rather than through the setters, which would raise a
  // change for each one and could adjust a limit against a value not copied yet.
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

// 0 means no limit. A maximum below the current minimum pulls the minimum down with it: with a
// minimum of 50, setting 30 makes both 30. The last value set wins, and the pair stays consistent.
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
// The mirror case: a minimum of 80 over a maximum of 60 raises the maximum to 80. An unlimited
// maximum of 0 is left alone.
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

// Limits of 0 are skipped. The minimum is applied after the maximum, so it would win if the two
// ever disagreed; the setters keep them in order.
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
  // The DC belongs to the old control's window, so it is returned before the canvas is pointed at
  // another control.
  FreeHandle();
  FControl = Value;
}

// Leaves the canvas without a handle if it has no control. Otherwise the DC is recorded as owned,
// with the window it came from, so that FreeHandle can return it.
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
    // The origin moves first, because the clip rectangle is given in logical coordinates. A
    // control of 50 by 30 at (10, 20) then draws from (0, 0) and is confined to 10..60 by 20..50
    // of its parent.
    SetViewportOrgEx(Dc, FControl->Left(), FControl->Top());
    IntersectClipRect(Dc, 0, 0, FControl->Width(), FControl->Height());
  }
  FDeviceContext = Dc;
  FWindowHandle = Wnd;
  SetHandle(Dc);
  CanvasesWithDC().push_back(this);
}

void TControlCanvas::FreeHandle() {
  // FDeviceContext is set only for a DC that CreateHandle obtained. During a paint it is null, so
  // the borrowed paint DC is neither released nor detached here.
  if (!FDeviceContext) return;
  HDC Dc = FDeviceContext;
  FDeviceContext = nullptr;
  // The canvas lets go of the DC before it is released. A null FWindowHandle is correct for the
  // screen DC, which came from GetDC(nullptr).
  SetHandle(nullptr);
  ReleaseDC(FWindowHandle, Dc);
  auto& V = CanvasesWithDC();
  V.erase(std::remove(V.begin(), V.end(), this), V.end());
}

void TControlCanvas::FreeDeviceContexts() {
  // Iterates over a copy because FreeHandle removes each canvas from the shared list.
  const std::vector<TControlCanvas*> V = CanvasesWithDC();
  for (TControlCanvas* C : V) C->FreeHandle();
}

// --- Graphic and custom controls ------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
TGraphicControl::~TGraphicControl() = default;
TCanvas* TGraphicControl::Canvas() { return ControlCanvas(); }

void TGraphicControl::Dispatch(TMessage& Message) {
  // A paint message that carries a DC in WParam is drawn straight into that DC; without one it
  // takes the inherited route.
  if (Message.Msg == WM_PAINT && Message.WParam) {
    PaintControl(reinterpret_cast<HDC>(Message.WParam));
    return;
  }
  TControl::Dispatch(Message);
}

void TGraphicControl::PaintControl(HDC Dc) {
  TControlCanvas* C = ControlCanvas();
  // Any DC the canvas owns has to go first. If it stayed recorded, a FreeHandle call during Paint
  // would detach the paint DC from the canvas.
  C->FreeHandle();
  C->SetHandle(Dc);
  // The guard takes the borrowed DC away again even if Paint throws, so the canvas never keeps it
  // past the paint.
  TScopeGuard Guard([&] { C->SetHandle(nullptr); });
  Paint();
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
TCustomControl::~TCustomControl() = default;
TCanvas* TCustomControl::Canvas() { return ControlCanvas(); }

void TCustomControl::PaintWindow(HDC Dc) {
  TControlCanvas* C = ControlCanvas();
  C->FreeHandle();
  C->SetHandle(Dc);
  // The flag is set exactly as long as the borrowed DC is in place; the guard clears both
  // together, also on an exception.
  FControlState.Include(csCustomPaint);
  TScopeGuard Guard([&] {
    C->SetHandle(nullptr);
    FControlState.Exclude(csCustomPaint);
  });
  Paint();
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
  // A window that is not in the map, such as one of another program, gives null.
  auto It = HandleMap().find(Handle);
  return It == HandleMap().end() ? nullptr : It->second;
}

// Starts at the window under the point and goes down one level per round until ControlAtPos finds
// nothing deeper. A windowless control ends the search, as it can't contain others.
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

// Climbs to the outermost parent and returns it only if it is a form. A null control, or a parent
// chain that ends in something else, gives null.
TCustomForm* GetParentForm(const TControl* Control) {
  while (Control && Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(Control));
}

// Windows is asked first, and CaptureCtl is trusted only if its window, or its parent's for a
// windowless control, really has the capture. Otherwise the control that owns the capturing window
// is returned.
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
  // Cleared first and set only after SetCapture, because changing the capture can send messages at
  // once, and their handlers should not see a stale control. A windowless control without a parent
  // ends with null.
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
  // Updated before the messages go out, so handlers see the new state. A leave handler can itself
  // move the mouse control on, hence the second test before CM_MOUSEENTER.
  MouseCtl = Control;
  if (Old) Old->Perform(CM_MOUSELEAVE);
  if (Control && MouseCtl == Control) Control->Perform(CM_MOUSEENTER);
}

// A windowless control has no image of its own, so its rectangle is cut out of the parent's image.
// Without a control or parent the result is a 0 by 0 image.
std::shared_ptr<TDibImage> CaptureControlImage(TControl* Control) {
  if (auto* W = dynamic_cast<TWinControl*>(Control)) return GetWindowImage(W->Handle());
  if (!Control || !Control->Parent()) return TDibImage::Create(0, 0, 32);
  auto Whole = GetWindowImage(Control->Parent()->Handle());
  const TRect R = Control->BoundsRect();
  auto Part = TDibImage::Create(std::max(0, R.Width()), std::max(0, R.Height()), 32);
  for (Integer Y = 0; Y < Part->Height; ++Y)
    for (Integer X = 0; X < Part->Width; ++X) {
      const Integer Sx = R.Left + X, Sy = R.Top + Y;
      // Parts of the control that reach beyond the parent's image are skipped, and those pixels
      // stay as Create left them.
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
  // Links the cursor names to the type info for reading and writing. The second lambda swaps the
  // arguments, as CursorToIdent takes the number first.
  RegisterIntegerConsts(
      TCursorTypeInfo(), [](const std::string& S, Integer& V) { return IdentToCursor(S, V); },
      [](Integer V, std::string& S) { return CursorToIdent(V, S); });
  RegisterClasses({TControl::StaticClass(), TWinControl::StaticClass(), TGraphicControl::StaticClass(),
                   TCustomControl::StaticClass(), TPaintBox::StaticClass(), TSizeConstraints::StaticClass()});
}
