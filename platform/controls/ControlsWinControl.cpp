// TWinControl: handles, children, alignment, focus, keys and painting.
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

using namespace ControlsDetail;

// --- TWinControl -----------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  FBrush = std::make_unique<TBrush>();
  FBrush->SetColor(FColor);
}

// Runs in a fixed order: leave the parent, delete the children, then destroy the window.
// RemoveControl finds windowed controls by dynamic_cast, which would no longer see a TWinControl
// once this destructor has finished. The child loop ends only because each child takes itself out
// of FControls as it is deleted.
TWinControl::~TWinControl() {
  Destroying();
  // Leave the parent while this is still a windowed control.
  if (FParent) FParent->RemoveControl(this);
  // Children go with their parent, owned here or not.
  while (!FControls.empty()) delete FControls.back();
  DestroyHandle();
}

// Creates the window on first use, so merely asking for the handle can create this window and,
// through CreateWnd, those of its parents. Code that must not do so reads FHandle instead.
HWND TWinControl::Handle() {
  if (!FHandle) CreateHandle();
  return FHandle;
}

void TWinControl::CreateHandle() {
  // The flag stops a second creation when a message handled during CreateWnd asks for the handle
  // again. The guard clears it even when CreateWnd throws, so a later attempt is possible.
  if (FHandle || FCreatingHandle) return;
  FCreatingHandle = true;
  {
    TScopeGuard Guard([&] { FCreatingHandle = false; });
    CreateWnd();
  }
  // Canvases that measured on the screen DC draw on the window from now on.
  if (FCanvas) FCanvas->FreeHandle();
  for (TControl* C : FControls)
    if (C->FCanvas) C->FCanvas->FreeHandle();
  // Children that show get their windows with their parent's.
  const std::vector<TControl*> Kids = FControls;
  // Walks a copy, since creating a child's window runs handlers that may change FControls.
  for (TControl* C : Kids)
    if (auto* W = dynamic_cast<TWinControl*>(C); W && W->FVisible) W->HandleNeeded();
  // CreateWindowHandle strips WS_VISIBLE, so the window first appears here, after its visible
  // children have theirs. A window with no parent stays hidden until UpdateShowing shows it.
  if (FVisible && (FParent || FParentWindow)) ShowWindow(FHandle, SW_SHOWNOACTIVATE);
}

// Describes the window from the stored fields alone. It serves ClientRect and SetCtl3D as well as
// CreateWnd, so it has to stay free of side effects.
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
  // WS_CHILD stays when there is a parent without a window yet. CreateWnd recognises that case by
  // a child style with a null WndParent.
  if (!FParent && !FParentWindow) Params.Style &= ~WS_CHILD;
}

void TWinControl::CreateWnd() {
  TCreateParams Params;
  CreateParams(Params);
  // Here the parent's window may be created, which CreateParams avoids. Handle() does the same for
  // the parent in turn, so a whole chain of parents comes into being from the top down.
  if ((Params.Style & WS_CHILD) && !Params.WndParent && FParent) Params.WndParent = FParent->Handle();
  if ((Params.Style & WS_CHILD) && !Params.WndParent)
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  CreateWindowHandle(Params);
  if (!FHandle) throw EOSError("could not create the window of " + ClassName());
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  TWinControl* Self = this;
  // The window always starts hidden, whatever style CreateParams asked for; CreateHandle or
  // UpdateShowing shows it later.
  FHandle = CreateWindowEx(Params.ExStyle, Params.Caption, Params.Style & ~WS_VISIBLE, Params.X, Params.Y,
                           Params.Width, Params.Height, Params.WndParent,
                           [Self](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
                             // Messages during creation arrive before FHandle is set.
                             if (!Self->FHandle) Self->FHandle = Wnd;
                             TMessage M{Msg, WParam, LParam, 0};
                             // A copy: the handler may free the control (Release).
                             const TWndMethod Proc = Self->FWindowProc;
                             // Nothing of Self may be touched after this call, as the control may
                             // be gone. The result is read from the local M.
                             Proc(M);
                             return M.Result;
                           });
  HandleMap()[FHandle] = this;
}

// Goes depth first, so that each windowed child clears its own FHandle. Destroying only the
// parent's window would take the child windows with it and leave their controls holding dead
// handles.
void TWinControl::DestroyHandle() {
  if (!FHandle) return;
  for (TControl* C : FControls)
    if (auto* W = dynamic_cast<TWinControl*>(C)) W->DestroyHandle();
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  if (FCanvas) FCanvas->FreeHandle();
  // Children without a window draw on this one, so their device contexts must be given back before
  // it goes too.
  for (TControl* C : FControls)
    if (C->FCanvas) C->FCanvas->FreeHandle();
  DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
  // FHandle stays set while DestroyWindow sends its last messages, and the state flag tells
  // handlers that the window is going. The map entry is erased first, so a lookup no longer finds
  // the control during that time.
  FControlState.Include(csDestroyingHandle);
  HWND H = FHandle;
  HandleMap().erase(H);
  ::DestroyWindow(H);
  FHandle = nullptr;
  FControlState.Exclude(csDestroyingHandle);
}

void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  // The focus has to be read before the window is destroyed, because Focused compares the live
  // handle.
  const bool HadFocus = Focused();
  DestroyHandle();
  UpdateShowing();
  // UpdateShowing recreates the window only for a visible control whose parent has one. This
  // covers the rest, such as a hidden control that had a window before.
  if (!FHandle && (FParent || FParentWindow)) HandleNeeded();
  if (HadFocus && FHandle) ::SetFocus(FHandle);
}

void TWinControl::SetParentWindow(HWND Value) {
  if (FParentWindow == Value) return;
  // The window is created under its parent, so a change of parent window means destroying it and
  // building a new one. A hidden control waits until it is shown or its handle is asked for.
  DestroyHandle();
  FParentWindow = Value;
  if (Value && FVisible) HandleNeeded();
}

TControl* TWinControl::Controls(Integer Index) const {
  if (Index < 0 || Index >= ControlCount())
    throw EListError("control index " + IntToStr(Index) + " outside 0.." + IntToStr(ControlCount() - 1));
  return FControls[static_cast<size_t>(Index)];
}

// Links the child first, then passes down what it inherits, and creates its window only after
// that. The window thus starts with the inherited settings, and the handlers run here already find
// FParent set.
void TWinControl::InsertControl(TControl* AControl) {
  AControl->FParent = this;
  FControls.push_back(AControl);
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) FTabList.push_back(W);
  if (AControl->FParentFont) AControl->Perform(CM_PARENTFONTCHANGED);
  if (AControl->FParentColor) AControl->Perform(CM_PARENTCOLORCHANGED);
  if (AControl->FParentShowHint) AControl->FShowHint = FShowHint;
  if (auto* W = dynamic_cast<TWinControl*>(AControl); W && W->FParentCtl3D) {
    W->SetCtl3D(FCtl3D);
    // SetCtl3D clears FParentCtl3D, as it takes every call for an explicit choice, so the flag is
    // put back after inheriting.
    W->FParentCtl3D = true;
  }
  if (auto* W = dynamic_cast<TWinControl*>(AControl); W && FHandle && W->FVisible) W->HandleNeeded();
  AControl->Invalidate();
  AControl->RequestAlign();
}

// Undoes InsertControl. The area is invalidated and the form is told while the link to the parent
// still stands; the lists and FParent are cleared afterwards. The control itself is not deleted.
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
  // A parent being destroyed does not lay out the children that remain.
  if (!ComponentState().Contains(csDestroying)) Realign();
}

// A control counts as containing itself, and null is never contained.
bool TWinControl::ContainsControl(TControl* Control) const {
  while (Control && Control != this) Control = Control->Parent();
  return Control == this;
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) {
  // Searches from the end because PaintControls draws later children over earlier ones, so the
  // last match is the topmost. A disabled child is passed over unless allowed, and one lying
  // beneath it can then be found.
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
    TControl* C = *It;
    if (!C->FVisible || (!C->FEnabled && !AllowDisabled)) continue;
    if (C->IsWindowed() && !AllowWinControls) continue;
    if (Contains(C->BoundsRect(), Pos)) return C;
  }
  return nullptr;
}

void TWinControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
  // Passes on only the children owned by Root; a child with another owner is left out.
  for (TControl* C : FControls)
    if (C->Owner() == Root) Proc(C);
}

// Offers the message to each child until one sets a result other than 0, which stays in Message
// for the caller. NotifyControls, by contrast, reaches every child whatever the result.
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

// The position is looked up in the parent's FTabList and not stored. It is -1 without a parent.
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
  // The position counts after the control has been taken out. With A, B, C, moving A to 1 leaves
  // B, C and gives B, A, C. A negative or too large value puts it last.
  const Integer At = Value < 0 || Value > N ? N : Value;
  L.insert(L.begin() + At, this);
}

void TWinControl::SetTabStop(bool Value) { FTabStop = Value; }

namespace {
// The style bits that SetCtl3D may change on a live window; all other bits keep their present
// state.
constexpr Cardinal FrameStyles = WS_BORDER | WS_DLGFRAME | WS_THICKFRAME;
constexpr Cardinal FrameExStyles = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME;
}  // namespace

void TWinControl::SetCtl3D(bool Value) {
  // Setting the flag directly ends following the parent, even when the value is unchanged. Callers
  // that inherit the value set FParentCtl3D again afterwards.
  FParentCtl3D = false;
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  if (FHandle) {
    // Only the frame styles follow; a window whose frame does not depend on
    // the flag is left alone.
    TCreateParams Params;
    CreateParams(Params);
    const Cardinal Style = GetWindowStyle(FHandle), ExStyle = GetWindowExStyle(FHandle);
    if ((Style & FrameStyles) != (Params.Style & FrameStyles) ||
        (ExStyle & FrameExStyles) != (Params.ExStyle & FrameExStyles)) {
      SetWindowStyle(FHandle, (Style & ~FrameStyles) | (Params.Style & FrameStyles),
                     (ExStyle & ~FrameExStyles) | (Params.ExStyle & FrameExStyles));
      // Changed frame styles take effect only after SWP_FRAMECHANGED makes the window work out its
      // frame again; position, size and order stay as they are.
      SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
  }
  // Only children that still follow their parent are updated, and each passes the value on to its
  // own children in the same way.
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

// Lists the whole subtree depth first, each control ahead of its children, so tabbing enters a
// container before moving on to its next sibling.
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
  // An unknown or null CurControl starts one step outside the list. With three entries, going
  // forward starts at 2 and first tries 0; going backward starts at 0 and first tries 2.
  Integer Start = It == List.end() ? (GoForward ? N - 1 : 0) : static_cast<Integer>(It - List.begin());
  Integer I = Start;
  for (Integer Step = 0; Step < N; ++Step) {
    I = GoForward ? (I + 1) % N : (I + N - 1) % N;
    TWinControl* C = List[static_cast<size_t>(I)];
    // Back at the starting control the search has gone full circle, so null means that no other
    // control qualifies.
    if (C == CurControl) break;
    if ((!CheckTabStop || C->FTabStop) && (!CheckParent || C->FParent == this) && C->CanFocus())
      return C;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // Without the tab stop check the search is limited to direct children; with it, the whole
  // subtree takes part.
  TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
  if (Next) Next->SetFocus();
}

// Every control from this one up to the form must be visible and enabled. The form itself need
// only be enabled, so a focus can be chosen before the form is shown.
bool TWinControl::CanFocus() {
  TCustomForm* Form = GetParentForm();
  if (!Form) return FVisible && FEnabled;
  for (TControl* C = this; C && C != static_cast<TControl*>(Form); C = C->FParent)
    if (!C->FVisible || !C->FEnabled) return false;
  return Form->FEnabled;
}

void TWinControl::SetFocus() {
  // Inside a form the form moves the focus. Only a form itself, or a control without one, sets it
  // directly.
  if (TCustomForm* Form = GetParentForm(); Form && Form != this) {
    Form->FocusControl(this);
    return;
  }
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

bool TWinControl::Focused() { return FHandle && ::GetFocus() == FHandle; }

bool TWinControl::ShowingWindow() const { return FHandle && IsWindowVisible(FHandle); }

// Checks FVisible up the chain and asks the system only about the topmost window.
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
  // A refused resize keeps the old size but still lets the control move.
  if ((AWidth != FWidth || AHeight != FHeight) && !CanResize(AWidth, AHeight)) {
    AWidth = FWidth;
    AHeight = FHeight;
  }
  // With a window, children are anchored and aligned when WMSize runs. Without one no message will
  // come, so the other branch does that work itself.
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
    // Must be measured before FWidth and FHeight change, since ClientRect derives the client area
    // from them while there is no window.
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
  // Growing an empty rectangle by the frame gives the frame's own size. A border of 2 on each side
  // turns it into -2, -2, 2, 2, so a width of 100 leaves a client width of 96.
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
  // An opaque control covers its whole area itself, so the background is not erased first, which
  // would flicker.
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
  // Calls nest: only the one that brings the level down to 0 lays out the children.
  if (FAlignLevel > 0) --FAlignLevel;
  if (FAlignLevel == 0) Realign();
}

void TWinControl::Realign() {
  if (FAlignLevel > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
    return;
  TRect R = ClientRect();
  AdjustClientRect(R);
  // A child resized during the layout may ask for another one; the raised level makes that nested
  // Realign return at once. The guard lowers it even if a handler throws.
  ++FAlignLevel;
  TScopeGuard Guard([&] { --FAlignLevel; });
  AlignControls(nullptr, R);
}

void TWinControl::AlignControls(TControl*, TRect& Rect) {
  // This order decides who gets the corners: top and bottom take the full width, left and right
  // the height between them, and client what remains. In 200 by 100, a top control 20 high leaves
  // a left one 50 wide a height of 80, and the client control gets 150 by 80.
  const TAlign Order[] = {alTop, alBottom, alLeft, alRight, alClient};
  for (TAlign A : Order) {
    std::vector<TControl*> List;
    for (TControl* C : FControls)
      if (C->FAlign == A && C->FVisible) List.push_back(C);
    // Controls on the same side keep their visual order, the one nearest the edge first. The
    // stable sort leaves equal positions in the order of FControls.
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
          // Uses the height after SetBounds, as constraints or CanResize may have given the
          // control another one than asked for. The other sides do the same.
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
  // A negative width marks a base size not yet known, so there is no change to measure.
  if (OldSize.cx < 0 || ComponentState().Contains(csLoading)) return;
  const Integer Dx = NewSize.cx - OldSize.cx, Dy = NewSize.cy - OldSize.cy;
  if (Dx == 0 && Dy == 0) return;
  const std::vector<TControl*> Kids = FControls;
  for (TControl* C : Kids) {
    if (C->FAlign != alNone) continue;
    const TAnchors A = C->FAnchors;
    Integer L = C->FLeft, T = C->FTop, W = C->FWidth, H = C->FHeight;
    // If the client area grows by 40, a control anchored left and right becomes 40 wider, one
    // anchored only right moves by 40, and one anchored to neither moves by 20. Top and bottom
    // work alike.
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

// Copies the real window rectangle into the fields, without SetBounds and its notifications. A
// child's screen position is first turned into the parent's client coordinates.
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
  // A visible control under a parent without a window is not created yet; the parent's
  // CreateHandle does that. Hiding keeps the window for later.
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
  // Forgets the base size, so that the size set while loading is not taken for a resize that moves
  // anchored children.
  FAnchorBase = {-1, -1};
  Realign();
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintHandler(TMessage& Message) {
  HDC Dc = reinterpret_cast<HDC>(Message.WParam);
  PAINTSTRUCT Ps;
  // A device context passed in WParam belongs to the caller: it is drawn on without BeginPaint and
  // EndPaint.
  const bool Own = !Dc;
  if (Own) Dc = BeginPaint(FHandle, &Ps);
  if (!Dc) return;
  TScopeGuard Guard([&] { if (Own) EndPaint(FHandle, &Ps); });
  const Integer Saved = SaveDC(Dc);
  PaintWindow(Dc);
  // Undoes whatever PaintWindow selected or clipped before the children without windows are
  // painted over it.
  RestoreDC(Dc, Saved);
  PaintControls(Dc, nullptr);
}

// Paints the children that have no window, from First onward or all of them when it is null.
// Windowed children get their own WM_PAINT.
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
    // The origin moves first, so that the child draws from 0, 0 and the clip rectangle below can
    // be given in the child's own coordinates.
    SetViewportOrgEx(Dc, Org.X + C->FLeft, Org.Y + C->FTop);
    IntersectClipRect(Dc, 0, 0, C->FWidth, C->FHeight);
    C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(Dc), 0);
    RestoreDC(Dc, Saved);
  }
}

void TWinControl::WndProc(TMessage& Message) {
  const Cardinal Msg = Message.Msg;
  // Wheel messages are left out because they carry screen coordinates, which cannot be matched
  // against the children's bounds.
  if (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST && Msg != WM_MOUSEWHEEL && Msg != WM_MOUSEHWHEEL) {
    if (IsControlMouseMsg(Message)) return;
  }
  TControl::WndProc(Message);
}

bool TWinControl::IsControlMouseMsg(TMessage& Message) {
  TControl* Control = nullptr;
  TPoint P = MsgPoint(Message);
  // While this window has the capture, the position no longer counts: the message goes to the
  // capturing child, or to this control if no child without a window holds it.
  if (FHandle && ::GetCapture() == FHandle) {
    TControl* C = CaptureCtl;
    if (C && C != this && C->FParent == this && !C->IsWindowed()) Control = C;
  } else {
    Control = ControlAtPos(P, false);
  }
  if (!Control) return false;
  // The child receives its own coordinates: a click at 50, 30 over a child placed at 40, 20
  // arrives as 10, 10.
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
      // A key that was used up does not reach the default handler.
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
      // LParam names the window that gains the capture. CaptureCtl is kept when that is this
      // window, as the capture then only passes between controls drawn on it.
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
      // The brush must follow before the repaint, because WMEraseBkgnd fills with it.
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
      // The change stops at a control that does not follow its parent, and its children hear
      // nothing.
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
  // Reports the background as erased, so the default handler does not fill it again.
  Message.Result = 1;
}

void TWinControl::WMSize(TMessage& Message) {
  const TSize NewClient{LOWORD(Message.LParam), HIWORD(Message.LParam)};
  UpdateBounds();
  // Anchoring compares the new client size with that of the last WM_SIZE, so the base is replaced
  // only afterwards. Realign comes last and places the aligned children, which anchoring skips.
  AnchorChildren(FAnchorBase, NewClient);
  FAnchorBase = NewClient;
  Realign();
  if (!ComponentState().Contains(csLoading)) Resize();
  DefaultHandler(Message);
}

void TWinControl::WMWindowPosChanged(TMessage& Message) {
  // Fills in an unknown base with the present client size. A WM_SIZE reporting that same size then
  // moves no anchored child.
  if (FAnchorBase.cx < 0 && FHandle) FAnchorBase = {ClientWidth(), ClientHeight()};
  UpdateBounds();
  DefaultHandler(Message);
}

void TWinControl::WMSetCursor(TMessage& Message) {
  if (reinterpret_cast<HWND>(Message.WParam) == FHandle && LOWORD(Message.LParam) == HTCLIENT && Screen) {
    // A cursor set for the whole screen wins, then that of the child under the mouse, then this
    // control's own. If all are crDefault, the default handler decides.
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

// Tells whether the control wants a key that the form would otherwise use for navigation or
// default buttons. Keys not listed count as wanted, so CNKeyDown never offers them to the form as
// dialog keys.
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

// Result 1 means the key is used up, 0 that it goes on as an ordinary key. Shortcuts come first,
// even before keys the control wants for itself; dialog keys reach the form only if the control
// declines them.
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

// Unlike CNChar, this does not ask whether the control wants characters: the form is offered the
// character straight away.
void TWinControl::CNSysChar(TMessage& Message) {
  TCustomForm* Form = GetParentForm();
  Message.Result = Form && Form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0 ? 1 : 0;
}

// Since windowed children broadcast in turn, the message travels down the tree until a control
// answers with a result other than 0.
void TWinControl::CMDialogKey(TMessage& Message) { Broadcast(Message); }
void TWinControl::CMDialogChar(TMessage& Message) { Broadcast(Message); }

namespace {
// A key goes to the form first when it previews keys, then to the control's
// key event; a key the event sets to 0 is used up.
template <typename TKey, typename TEvent>
bool DispatchKey(TWinControl* Self, TMessage& Message, bool (TWinControl::*FormHandler)(TMessage&), bool StdEvents,
                 TEvent Event) {
  TCustomForm* Form = Self->GetParentForm();
  // When the form handles its own key, Self is the form and the preview is skipped, which ends the
  // recursion. A preview happens even for a control without standard events.
  if (Form && Form != Self && Form->KeyPreview() && (static_cast<TWinControl*>(Form)->*FormHandler)(Message))
    return true;
  if (!StdEvents) return false;
  TKey Key = static_cast<TKey>(Message.WParam);
  Event(Key);
  // Writes back a key the event has replaced, so the default handler sees the new one: a KeyPress
  // turning "a" into "A" leaves 65 in WParam.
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
  // The default of -1 is what TabOrder returns for a control without a parent.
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
