// Messages: sending and the posted queue served from the Qt event loop,
// hooks, timers, capture, focus and activation, cursors, key state and the
// routing of mouse and keyboard input.
#include "platform/controls/WinApi.h"
#include "platform/controls/InputMethod.h"
#include "platform/controls/qt_Window.h"
#include "platform/classes/Resources.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>

// Runs a Win32-style message model on top of Qt. Posted messages wait in one in-process queue, and
// a single self-posted Qt event makes the pump hand them to the window procedures. Mouse and key
// input does not enter that queue: it is built into a MSG and passed at once through the hooks,
// PreTranslateMessage and DispatchMessage. Capture, focus, activation and key state are shared by
// all these paths as raw handles and tables, so handles are checked again with Live after handlers
// have run, since a handler may destroy windows. No lock guards this state, so it has to be used
// from one thread.
struct TCursorHandleTag {
  NativeUInt StockId = 0;
  QCursor Shape;
};

// One installed hook. Its address is the HHOOK given to the caller, and its position in the Hooks
// list decides when it is called relative to others of the same Kind.
struct THookHandleTag {
  Integer Kind = 0;
  HOOKPROC Proc = nullptr;
  bool Removed = false;
};

namespace win {

// Called by Guarded from inside a catch block, so the implementation can rethrow with a bare throw
// to examine the current exception.
void (*HandleLoopException)() = nullptr;
// Sees each message before DispatchMessage does; returning true consumes it. The MSG is passed by
// reference, so changes made here reach the dispatch.
bool (*PreTranslateMessage)(MSG& Msg) = nullptr;
// Over is null when the mouse has left or when no live window lies under the point.
void (*MouseMoved)(TPoint ScreenPoint, HWND Over) = nullptr;
// Receives the exit code when WM_QUIT reaches its turn in the queue; ending the application is up
// to this callback, as DeliverQueued just goes on with the next message.
void (*QuitReceived)(Integer ExitCode) = nullptr;

namespace {
// Allocated once and never freed, so the queue stays usable while other static objects are being
// destroyed.
std::deque<MSG>& Queue() {
  static auto* Q = new std::deque<MSG>;
  return *Q;
}
// True while a wake event is posted to the pump and not yet received; it keeps a burst of posts
// from flooding Qt with events.
bool WakePending = false;
// While set, the pump still takes its wake event but leaves the queue as it is.
bool QueueHeld = false;
HWND CaptureWnd = nullptr;
HWND FocusWnd = nullptr;
// Holds a top-level window: both SetFocus and SetActiveWindow pass the handle through TopLevelOf
// first.
HWND ActiveWnd = nullptr;
HWND MouseWnd = nullptr;  // the window the mouse was last over
bool AppActive = false;
TPoint CursorPos{0, 0};
// Indexed by virtual key. Bit 0x80 means the key is down, bit 0x01 is the toggle state that flips
// on each fresh press.
Byte KeyState[256] = {};
HCURSOR CurrentCursor = nullptr;

// Kept in order of installation, oldest first. The entries are held by pointer, so an HHOOK stays
// valid when the vector grows.
std::vector<std::unique_ptr<THookHandleTag>>& Hooks() {
  static auto* V = new std::vector<std::unique_ptr<THookHandleTag>>;
  return *V;
}

// Timers of no window, by id.
std::map<NativeUInt, TTimerEntry>& ThreadTimers() {
  static auto* M = new std::map<NativeUInt, TTimerEntry>;
  return *M;
}
// Starts at 1 because SetTimer returns 0 for failure.
NativeUInt NextThreadTimerId = 1;

const QEvent::Type WakeEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Receiver of the wake event, the point where control passes from Qt's event loop into the message
// queue.
class TPump : public QObject {
public:
  bool event(QEvent* E) override {
    if (E->type() != WakeEventType) return QObject::event(E);
    // Cleared before delivery, so that a message posted by a handler can schedule the next wake.
    // Cleared afterwards, that wake would be suppressed and the message would be stuck.
    WakePending = false;
    if (!QueueHeld) DeliverQueued();
    return true;
  }
};

// Created on first use, after the application object has been ensured.
TPump* Pump() {
  static TPump* P = nullptr;
  if (!P) {
    EnsureWidgetApplication();
    P = new TPump;
  }
  return P;
}

// Milliseconds since the first call, not since system start. Message times, timer callbacks and
// GetTickCount share this clock, so their values can be subtracted from each other.
Cardinal Now() {
  static QElapsedTimer Clock = [] {
    QElapsedTimer T;
    T.start();
    return T;
  }();
  return static_cast<Cardinal>(Clock.elapsed());
}

// Climbs only while the window has WS_CHILD, so a popup that has a Parent counts as its own top
// level. Null gives null.
HWND TopLevelOf(HWND W) {
  while (W && (W->Style & WS_CHILD) && W->Parent) W = W->Parent;
  return W;
}

// Auto-repeat must not flip the toggle, hence the test for a key already down. From 0x00, a press
// gives 0x81, a repeat leaves 0x81 and the release gives 0x01; the next press gives 0x80 and its
// release 0x00. Codes outside 0 to 255 are ignored.
void SetKeyDown(Integer Vk, bool Down) {
  if (Vk < 0 || Vk > 255) return;
  if (Down) {
    if (!(KeyState[Vk] & 0x80)) KeyState[Vk] ^= 0x01;  // toggles on each press
    KeyState[Vk] |= 0x80;
  } else {
    KeyState[Vk] &= static_cast<Byte>(~0x80);
  }
}
}  // namespace

// A wake event that arrived during the hold was used up without delivering anything, so lifting
// the hold must wake the loop again if messages are waiting.
void HoldQueuedMessages(bool Hold) {
  QueueHeld = Hold;
  if (!Hold && !Queue().empty()) WakeLoop();
}

// At most one wake event is under way; it serves however many messages have been queued by the
// time it arrives. Qt takes ownership of the posted event.
void WakeLoop() {
  if (WakePending) return;
  WakePending = true;
  QCoreApplication::postEvent(Pump(), new QEvent(WakeEventType));
}

// Runs a handler and lets no C++ exception escape into Qt's event loop, which is not built to be
// unwound. The handler callback is itself guarded, so a failure while reporting an error ends in a
// line on stderr.
void Guarded(const std::function<void()>& Call) {
  try {
    Call();
  } catch (...) {
    if (HandleLoopException) {
      try {
        HandleLoopException();
      } catch (...) {
        std::fputs("error while handling an error\n", stderr);
      }
    } else {
      try {
        // Rethrown only to find out whether the exception is a std::exception, whose text can be
        // printed.
        throw;
      } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
      } catch (...) {
        std::fputs("unknown error\n", stderr);
      }
    }
  }
}

// One turn of the queue. Each message is guarded separately, so an exception in one handler does
// not keep the following messages from being delivered.
void DeliverQueued() {
  // Only what is queued now: messages posted meanwhile wait for the next
  // turn of the loop, so that input and paints are served in between.
  size_t Count = Queue().size();
  // The second test is needed because a handler can shorten the queue itself, through PeekMessage,
  // KillTimer or ForgetWindow, so that fewer than Count messages are left.
  while (Count-- > 0 && !Queue().empty()) {
    // Copied and removed before dispatch: a handler may run a nested delivery or erase entries,
    // which would invalidate a reference into the queue.
    MSG M = Queue().front();
    Queue().pop_front();
    if (!M.hwnd && M.message == WM_QUIT) {
      if (QuitReceived) QuitReceived(static_cast<Integer>(M.wParam));
      continue;
    }
    // The hook gets the address of the local copy, so whatever it changes in M is what
    // PreTranslateMessage and DispatchMessage see.
    CallHooks(WH_GETMESSAGE, HC_ACTION, 1, reinterpret_cast<LPARAM>(&M));
    Guarded([&] {
      if (PreTranslateMessage && PreTranslateMessage(M)) return;
      DispatchMessage(M);
    });
  }
  // Windows are updated only once the queue has run empty, so several messages that invalidate the
  // same window lead to one update pass.
  if (!Queue().empty()) WakeLoop();
  else Guarded([] { UpdateAllWindows(); });
}

// Calls a single hook, the newest of this Kind. Older ones run only if that hook calls
// CallNextHookEx. The hook's result is dropped, so a hook cannot veto anything through its return
// value here.
void CallHooks(Integer Kind, Integer Code, WPARAM WParam, LPARAM LParam) {
  auto& V = Hooks();
  if (V.empty()) return;
  // The newest hook is called first and passes on through CallNextHookEx.
  for (auto It = V.rbegin(); It != V.rend(); ++It) {
    if ((*It)->Kind == Kind && !(*It)->Removed) {
      (*It)->Proc(Code, WParam, LParam);
      return;
    }
  }
}

// Removes the traces of a window from the shared state without sending it any message. Queued
// messages are erased too, so nothing addressed to W is dispatched after it is gone.
void ForgetWindow(HWND W) {
  if (CaptureWnd == W) CaptureWnd = nullptr;
  // The focus may sit on a descendant of W, which loses it together with W.
  if (FocusWnd == W || IsChild(W, FocusWnd)) FocusWnd = nullptr;
  if (ActiveWnd == W) ActiveWnd = nullptr;
  if (MouseWnd == W) MouseWnd = nullptr;
  auto& Q = Queue();
  Q.erase(std::remove_if(Q.begin(), Q.end(), [W](const MSG& M) { return M.hwnd == W; }), Q.end());
}

// A null cursor changes nothing, so the widget keeps the shape it had.
void ApplyCursor(HWND W, HCURSOR Cursor) {
  if (!Live(W) || !W->Widget || !Cursor) return;
  W->Widget->setCursor(Cursor->Shape);
}

// Turns one mouse event into a message and dispatches it before returning. The order is: shared
// state, hook, MouseMoved, activation on a press, WM_SETCURSOR, then the message itself. Any of
// these may destroy the target, which is why Live is asked repeatedly.
void RouteMouse(UINT Msg, TPoint Screen, WPARAM Keys, Integer WheelDelta) {
  CursorPos = Screen;
  // Button state is taken from the flags of every mouse event and not from the message kind, so a
  // release that was missed is made good by the next event.
  SetKeyDown(VK_LBUTTON, Keys & MK_LBUTTON);
  SetKeyDown(VK_RBUTTON, Keys & MK_RBUTTON);
  SetKeyDown(VK_MBUTTON, Keys & MK_MBUTTON);
  if (Msg == WM_MOUSELEAVE) {
    MouseWnd = nullptr;
    if (MouseMoved) Guarded([&] { MouseMoved(Screen, nullptr); });
    return;
  }
  HWND Under = WindowFromPoint(Screen);
  // Capture overrides the window under the mouse, but MouseWnd and MouseMoved go on following the
  // one really under it.
  HWND Target = CaptureWnd ? CaptureWnd : Under;
  // The wheel follows the keyboard focus, and this takes precedence even over capture.
  if (Msg == WM_MOUSEWHEEL && FocusWnd) Target = FocusWnd;
  if (!Target) {
    if (MouseMoved) Guarded([&] { MouseMoved(Screen, nullptr); });
    return;
  }
  MSG M;
  M.hwnd = Target;
  M.message = Msg;
  M.time = Now();
  M.pt = {Screen.X, Screen.Y};
  if (Msg == WM_MOUSEWHEEL) {
    // Wheel messages carry the delta in the high word and the key flags in the low word: a delta
    // of 120 with MK_CONTROL (8) gives 0x00780008. Their position stays in screen coordinates,
    // unlike that of the other mouse messages.
    M.wParam = MAKEWPARAM(static_cast<Integer>(Keys), WheelDelta);
    M.lParam = MAKELPARAM(Screen.X, Screen.Y);
  } else {
    // Converted in a copy, because Screen is still needed for MouseMoved.
    TPoint C = Screen;
    ScreenToClient(Target, &C);
    M.wParam = Keys;
    M.lParam = MAKELPARAM(C.X, C.Y);
  }
  MouseWnd = Under;
  const bool Press = Msg == WM_LBUTTONDOWN || Msg == WM_RBUTTONDOWN || Msg == WM_MBUTTONDOWN ||
                     Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDBLCLK;
  CallHooks(WH_GETMESSAGE, HC_ACTION, 1, reinterpret_cast<LPARAM>(&M));
  // Enter and leave go out before the move that caused them.
  if (MouseMoved) Guarded([&] { MouseMoved(Screen, Live(Under)); });
  if (!Live(Target)) return;
  // A press activates the top-level window first, so its handler already runs in the active
  // window. Tool windows are left out and can be clicked without taking the activation.
  Guarded([&] {
    if (Press) {
      HWND Top = TopLevelOf(Target);
      if (Top && Top != ActiveWnd && !(Top->ExStyle & WS_EX_TOOLWINDOW)) SetActiveWindow(Top);
    }
    if (!Live(Target)) return;
    // The window gets the chance to choose its cursor before it sees the message. With capture
    // held this is skipped, so the shape does not change in the middle of a drag.
    if (!CaptureWnd && Msg != WM_MOUSEWHEEL)
      SendMessage(Target, WM_SETCURSOR, reinterpret_cast<WPARAM>(Target), MAKELPARAM(HTCLIENT, static_cast<Integer>(Msg)));
    if (!Live(Target)) return;
    if (PreTranslateMessage && PreTranslateMessage(M)) return;
    DispatchMessage(M);
  });
}

// Builds the scan code (bits 16 to 23) and extended flag of a key message's lParam. F3, for
// example, gives 0x3B + 2 = 0x3D, shifted to 0x3D0000. VK_LEFT gives 0x4B0000 with the extended
// flag from the cursor block, and without it when Keypad is set.
LPARAM KeyScanBits(Word Key, bool Keypad) {
  // Set-1 scan codes of a PC keyboard with the US layout; the cursor block
  // shares its codes with the keypad and is told apart by the extended flag.
  static constexpr char Letters[] = "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18\x19\x10"
                                    "\x13\x1F\x14\x16\x2F\x11\x2D\x15\x2C";
  // Indexed by the digit 0 to 9; the codes follow the physical rows of the keypad, so they do not
  // rise with the digit.
  static constexpr Byte Pad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  Integer Scan = 0;
  bool Extended = false;
  if (Key >= 'A' && Key <= 'Z') Scan = static_cast<Byte>(Letters[Key - 'A']);
  else if (Key >= '1' && Key <= '9') Scan = 0x02 + (Key - '1');
  else if (Key == '0') Scan = 0x0B;
  else if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) Scan = Pad[Key - VK_NUMPAD0];
  else if (Key >= VK_F1 && Key <= VK_F10) Scan = 0x3B + (Key - VK_F1);
  else {
    struct TScan {
      Word Vk;
      Byte Code;
      bool Ext;
    };
    static constexpr TScan Table[] = {
        {VK_ESCAPE, 0x01, false}, {VK_BACK, 0x0E, false},  {VK_TAB, 0x0F, false},     {VK_RETURN, 0x1C, false},
        {VK_CONTROL, 0x1D, false}, {VK_SHIFT, 0x2A, false}, {VK_MENU, 0x38, false},   {VK_SPACE, 0x39, false},
        {VK_CAPITAL, 0x3A, false}, {VK_F11, 0x57, false},   {VK_F12, 0x58, false},    {VK_HOME, 0x47, true},
        {VK_UP, 0x48, true},      {VK_PRIOR, 0x49, true},  {VK_LEFT, 0x4B, true},    {VK_RIGHT, 0x4D, true},
        {VK_END, 0x4F, true},     {VK_DOWN, 0x50, true},   {VK_NEXT, 0x51, true},    {VK_INSERT, 0x52, true},
        {VK_DELETE, 0x53, true},  {VK_MULTIPLY, 0x37, false}, {VK_SUBTRACT, 0x4A, false}, {VK_ADD, 0x4E, false},
        {VK_DECIMAL, 0x53, false}, {VK_DIVIDE, 0x35, true}, {0xBA, 0x27, false},      {0xBB, 0x0D, false},
        {0xBC, 0x33, false},      {0xBD, 0x0C, false},     {0xBE, 0x34, false},      {0xBF, 0x35, false},
        {0xC0, 0x29, false},      {0xDB, 0x1A, false},     {0xDC, 0x2B, false},      {0xDD, 0x1B, false},
        {0xDE, 0x28, false},      {VK_APPS, 0x5D, true},   {VK_LWIN, 0x5B, true},    {VK_RWIN, 0x5C, true}};
    // A key that is not in the table keeps scan code 0 and is still delivered by RouteKey.
    for (const TScan& T : Table)
      if (T.Vk == Key) {
        Scan = T.Code;
        Extended = T.Ext;
        break;
      }
  }
  // The keypad's own keys: its Enter is extended, its cursor keys are not.
  if (Keypad) Extended = Key == VK_RETURN || Key == VK_DIVIDE;
  return (static_cast<LPARAM>(Scan) << 16) | (Extended ? KF_EXTENDED_LPARAM : 0);
}

// Brings the modifier state in line with what the caller reports, for releases whose key event
// never came here. Without it a modifier would count as held for all later input.
void SyncModifierKeys(bool Shift, bool Ctrl, bool Alt) {
  const std::pair<Word, bool> Keys[] = {{VK_SHIFT, Shift}, {VK_CONTROL, Ctrl}, {VK_MENU, Alt}};
  for (const auto& [Vk, Down] : Keys) {
    // Only releases are taken over: a press comes with its own key event.
    if (Down || !(KeyState[Vk] & 0x80)) continue;
    // The generic key and both of its sides are cleared together, since the report does not tell
    // left from right.
    SetKeyDown(Vk, false);
    for (Word Side : {Word(Vk == VK_SHIFT ? VK_LSHIFT : Vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU),
                      Word(Vk == VK_SHIFT ? VK_RSHIFT : Vk == VK_CONTROL ? VK_RCONTROL : VK_RMENU)})
      SetKeyDown(Side, false);
  }
}

// Dispatches one key message and, for a press, a character message per UTF-16 unit of Text. The
// key state is updated first, so handlers that ask GetKeyState see the state that includes this
// key.
void RouteKey(Word Key, bool Down, const std::u16string& Text, bool Keypad) {
  SetKeyDown(Key, Down);
  // A left or right modifier also drives the generic key, which is the one that the Alt test below
  // and most callers of GetKeyState look at.
  if (Key == VK_LSHIFT || Key == VK_RSHIFT) SetKeyDown(VK_SHIFT, Down);
  if (Key == VK_LCONTROL || Key == VK_RCONTROL) SetKeyDown(VK_CONTROL, Down);
  if (Key == VK_LMENU || Key == VK_RMENU) SetKeyDown(VK_MENU, Down);
  // With no focused window the active window gets the keys; with neither, the key is recorded in
  // the state and no message is sent.
  HWND Target = FocusWnd ? FocusWnd : ActiveWnd;
  if (!Live(Target)) return;
  const bool Alt = (KeyState[VK_MENU] & 0x80) != 0;
  // F10 counts as a system key even without Alt.
  const bool Sys = Alt || Key == VK_F10;
  MSG M;
  M.hwnd = Target;
  M.message = Down ? (Sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (Sys ? WM_SYSKEYUP : WM_KEYUP);
  M.wParam = Key;
  // Bit 0 is a repeat count of 1. A release also sets bits 30 and 31, for a key that was down and
  // is now going up. Pressing A gives 0x001E0001, releasing it 0xC01E0001.
  M.lParam = 1 | KeyScanBits(Key, Keypad) | (Alt ? KF_ALTDOWN_LPARAM : 0) | (Down ? 0 : static_cast<LPARAM>(0xC0000000u));
  M.time = Now();
  M.pt = {CursorPos.X, CursorPos.Y};
  CallHooks(WH_GETMESSAGE, HC_ACTION, 1, reinterpret_cast<LPARAM>(&M));
  Guarded([&] {
    if (PreTranslateMessage && PreTranslateMessage(M)) return;
    DispatchMessage(M);
  });
  if (!Down) return;
  // The target is looked up again for each character, because the key message or an earlier
  // character may have moved the focus or destroyed the window.
  for (char16_t Ch : Text) {
    HWND T = FocusWnd ? FocusWnd : ActiveWnd;
    if (!Live(T)) return;
    // Copied from the key message, so the character carries the same scan code bits, time and
    // position.
    MSG C = M;
    C.hwnd = T;
    C.message = Alt ? WM_SYSCHAR : WM_CHAR;
    C.wParam = Ch;
    CallHooks(WH_GETMESSAGE, HC_ACTION, 1, reinterpret_cast<LPARAM>(&C));
    Guarded([&] {
      if (PreTranslateMessage && PreTranslateMessage(C)) return;
      DispatchMessage(C);
    });
  }
}

}  // namespace win

using namespace win;

// Sends composed text as characters only, with no key messages and no change to the key state. A
// character outside the basic plane arrives as two WM_CHAR messages, one per surrogate.
void DeliverInputMethodText(const std::u16string& Text) {
  for (char16_t Ch : Text) {
    HWND T = FocusWnd ? FocusWnd : ActiveWnd;
    if (!Live(T)) return;
    MSG C;
    C.hwnd = T;
    C.message = WM_CHAR;
    C.wParam = Ch;
    // A repeat count of 1 and no scan code, since no single key stands behind the character.
    C.lParam = 1;
    C.time = Now();
    C.pt = {CursorPos.X, CursorPos.Y};
    CallHooks(WH_GETMESSAGE, HC_ACTION, 1, reinterpret_cast<LPARAM>(&C));
    Guarded([&] {
      if (PreTranslateMessage && PreTranslateMessage(C)) return;
      DispatchMessage(C);
    });
  }
}

// --- Messages ---------------------------------------------------------------------

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Delivery is direct and synchronous, bypassing the queue. Nothing is caught here, so an
  // exception from the window procedure reaches the sender. A window that is gone or has no
  // procedure yields 0.
  HWND W = Live(Wnd);
  if (!W || !W->Proc) return 0;
  if (!Hooks().empty()) {
    CWPSTRUCT Cwp{LParam, WParam, Msg, W};
    CallHooks(WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&Cwp));
    // The hook may have destroyed the window.
    if (!Live(W)) return 0;
  }
  const TWndProc Proc = W->Proc;  // the window may go while its procedure runs
  return Proc(W, Msg, WParam, LParam);
}

// A null window is accepted and makes a message of no window, as WM_QUIT is; a window that is no
// longer alive is refused. The message is stamped with the time and mouse position of posting, not
// of delivery.
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Wnd && !Live(Wnd)) return false;
  MSG M;
  M.hwnd = Wnd;
  M.message = Msg;
  M.wParam = WParam;
  M.lParam = LParam;
  M.time = Now();
  M.pt = {CursorPos.X, CursorPos.Y};
  Queue().push_back(M);
  WakeLoop();
  return true;
}

// Quitting waits its turn: messages queued earlier are still delivered before the exit code is
// reported.
void PostQuitMessage(Integer ExitCode) { PostMessage(nullptr, WM_QUIT, static_cast<WPARAM>(ExitCode), 0); }

// Looks at the front of the queue only and never waits.
bool PeekMessage(MSG& Msg, bool Remove) {
  if (Queue().empty()) return false;
  Msg = Queue().front();
  if (Remove) Queue().pop_front();
  return true;
}

bool PeekMessage(MSG& Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax, UINT RemoveMsg) {
  auto& Q = Queue();
  // Both limits at 0 mean no filter on the message number.
  const bool AnyId = MsgFilterMin == 0 && MsgFilterMax == 0;
  for (auto It = Q.begin(); It != Q.end(); ++It) {
    // A window filter lets through messages for that window and its descendants; messages of no
    // window are skipped.
    if (Wnd && It->hwnd != Wnd && !(It->hwnd && IsChild(Wnd, It->hwnd))) continue;
    // WM_QUIT passes the number filter whatever the range, so a filtered loop over all windows
    // still notices it.
    const bool Quit = !It->hwnd && It->message == WM_QUIT;
    if (!AnyId && !Quit && (It->message < MsgFilterMin || It->message > MsgFilterMax)) continue;
    Msg = *It;
    if (RemoveMsg & PM_REMOVE) Q.erase(It);
    return true;
  }
  return false;
}

LRESULT DispatchMessage(const MSG& Msg) {
  HWND W = Live(Msg.hwnd);
  if (!W || !W->Proc) return 0;
  if (Msg.message == WM_TIMER) {
    auto It = W->Timers.find(Msg.wParam);
    if (It == W->Timers.end()) return 0;  // killed while the message waited
    // Cleared before the procedure runs, so a tick that falls due during a long handler can be
    // queued again.
    It->second.Pending = false;
    if (It->second.Proc) {
      // Copied because the callback may kill its own timer, which destroys the entry holding the
      // original.
      const TIMERPROC P = It->second.Proc;
      P(W, WM_TIMER, Msg.wParam, Msg.time);
      return 0;
    }
  }
  const TWndProc Proc = W->Proc;
  return Proc(W, Msg.message, Msg.wParam, Msg.lParam);
}

size_t QueuedMessageCount() { return Queue().size(); }

// The same name gives the same number for the life of the process. Numbers are handed out in order
// of first use, so they must not be stored or compared between runs.
UINT RegisterWindowMessage(const std::string& Name) {
  static auto* Ids = new std::map<std::string, UINT>;
  auto It = Ids->find(Name);
  if (It != Ids->end()) return It->second;
  // The size is taken before the name is inserted: the first name gets 0xC000, the second 0xC001.
  const UINT Id = 0xC000 + static_cast<UINT>(Ids->size());
  (*Ids)[Name] = Id;
  return Id;
}

// --- Capture, focus, activation -----------------------------------------------------

HWND SetCapture(HWND Wnd) {
  HWND Old = CaptureWnd;
  HWND W = Live(Wnd);
  if (Old == W) return Old;
  // Changed before the old window is told, so that its WM_CAPTURECHANGED handler sees the new
  // capture in GetCapture.
  CaptureWnd = W;
  if (Live(Old)) SendMessage(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(W));
  return Old;
}

// Cleared before the message goes out, so a handler that calls ReleaseCapture again finds nothing
// to release and does not recurse. The result is true even when nothing was captured.
bool ReleaseCapture() {
  HWND Old = CaptureWnd;
  CaptureWnd = nullptr;
  if (Live(Old)) SendMessage(Old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() { return Live(CaptureWnd); }

// Moves the focus and, if needed, the activation with it. Null takes the focus away without
// touching the active window. The result is the previous focus window, or null if Wnd is dead or
// message-only.
HWND SetFocus(HWND Wnd) {
  HWND W = Wnd ? Live(Wnd) : nullptr;
  if (Wnd && (!W || W->MessageOnly)) return nullptr;
  HWND Old = Live(FocusWnd);
  if (Old == W) return Old;
  if (W) {
    HWND Top = TopLevelOf(W);
    if (Top != ActiveWnd) {
      // Set before any message is sent, so a handler that calls SetFocus within the same top-level
      // window does not start the activation again.
      ActiveWnd = Top;  // activation without focus handling: the caller sets it
      if (!AppActive) SetApplicationActive(true);
      if (Old && Live(Old)) {
        HWND OldTop = TopLevelOf(Old);
        SendMessage(OldTop, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(Top));
      }
      if (Live(Top)) SendMessage(Top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(Old));
      if (Live(FocusWnd) == W) return Old;  // the activation gave it focus already
      // Read again, because the activation handlers may have moved the focus elsewhere, and that
      // window is the one to be told of its loss.
      Old = Live(FocusWnd);
    }
  }
  FocusWnd = W;
  if (Old) SendMessage(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(W), 0);
  // The WM_KILLFOCUS handler may have put the focus on another window; W then gets no WM_SETFOCUS,
  // as that would announce a focus it does not have.
  if (W && FocusWnd == W && Live(W)) {
    SendMessage(W, WM_SETFOCUS, reinterpret_cast<WPARAM>(Old), 0);
    HWND Top = TopLevelOf(W);
    if (Live(Top) && Top->Widget) ActivateWidget(Top->Widget);
  }
  return Old;
}

HWND GetFocus() { return Live(FocusWnd); }

// A child window stands for its top-level window. The previously active window hears of the change
// first, then the new one. The result is the previously active window, even if nothing changed.
HWND SetActiveWindow(HWND Wnd) {
  HWND W = Wnd ? TopLevelOf(Live(Wnd)) : nullptr;
  HWND Old = Live(ActiveWnd);
  if (W == Old) return Old;
  ActiveWnd = W;
  if (W && !AppActive) SetApplicationActive(true);
  if (Old) SendMessage(Old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(W));
  if (!W && Live(FocusWnd)) {
    // No active window: no window has the keyboard either.
    HWND Lost = FocusWnd;
    // Cleared before the message, so GetFocus already returns null inside the handler.
    FocusWnd = nullptr;
    SendMessage(Lost, WM_KILLFOCUS, 0, 0);
  }
  if (W && Live(W)) {
    // The handler may set the focus itself. Only if it leaves the focus outside W does W take it;
    // ActiveWnd is already W by then, so SetFocus does not activate a second time.
    SendMessage(W, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(Old));
    // A window that took no focus on activation gets it itself.
    if (Live(W) && ActiveWnd == W && (!FocusWnd || TopLevelOf(Live(FocusWnd)) != W)) SetFocus(W);
    // A hidden window becomes active in this bookkeeping without its widget being raised or
    // activated.
    if (Live(W) && W->Widget && W->Widget->isVisible()) {
      RaiseWidget(W->Widget);
      ActivateWidget(W->Widget);
    }
  }
  return Old;
}

HWND GetActiveWindow() { return Live(ActiveWnd); }
// Unlike GetActiveWindow, gives null while the application as a whole is inactive.
HWND GetForegroundWindow() { return AppActive ? Live(ActiveWnd) : nullptr; }
// The result tells whether the window is still alive after the activation, not whether the window
// system brought it to the front.
bool SetForegroundWindow(HWND Wnd) { return SetActiveWindow(Wnd), Live(Wnd) != nullptr; }
bool FlashWindow(HWND Wnd, bool Invert) {
  HWND W = Live(Wnd);
  if (!W) return false;
  const bool Active = AppActive && Live(ActiveWnd) == W;
  // A flash inverts the look, so the caption looks active when exactly one of the two flags holds.
  // An active window flashed twice with Invert returns true, then false, and is back to normal;
  // Invert false ends the flashing at once.
  const bool LookedActive = Active != W->CaptionFlashed;
  W->CaptionFlashed = Invert ? !W->CaptionFlashed : false;
  return LookedActive;
}
bool BringWindowToTop(HWND Wnd) {
  return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool ApplicationActive() { return AppActive; }

void SetApplicationActive(bool Active) {
  if (AppActive == Active) return;
  // Set before the broadcast, so a nested call with the same value returns immediately.
  AppActive = Active;
  // A list taken beforehand, since handlers may create or destroy windows; each entry is checked
  // with Live before it is sent to.
  const std::vector<HWND> Tops = GetTopLevelWindows();
  for (HWND T : Tops)
    if (Live(T)) SendMessage(T, WM_ACTIVATEAPP, Active ? 1 : 0, 0);
}

// --- Timers -----------------------------------------------------------------------

NativeUInt SetTimer(HWND Wnd, NativeUInt Id, Cardinal Elapse, TIMERPROC Proc) {
  HWND W = Wnd ? Live(Wnd) : nullptr;
  // A dead window is an error and must not fall through to the branch for timers of no window.
  if (Wnd && !W) return 0;
  EnsureWidgetApplication();
  if (!W) {
    // With neither window nor callback there would be nobody to receive the tick.
    if (!Proc) return 0;
    // The caller's Id is ignored for a timer of no window; the returned number is the one
    // KillTimer needs.
    const NativeUInt NewId = NextThreadTimerId++;
    TTimerEntry& E = ThreadTimers()[NewId];
    E.Proc = std::move(Proc);
    E.Timer = new QTimer;
    // Captures the id and not the entry, so each tick looks the timer up afresh. The callback runs
    // directly from Qt's timeout, without passing through the queue.
    QObject::connect(E.Timer, &QTimer::timeout, E.Timer, [NewId] {
      auto It = ThreadTimers().find(NewId);
      if (It == ThreadTimers().end()) return;
      const TIMERPROC P = It->second.Proc;
      Guarded([&] { P(nullptr, WM_TIMER, NewId, Now()); });
    });
    E.Timer->start(static_cast<int>(std::max<Cardinal>(Elapse, 1)));
    return NewId;
  }
  // Setting a timer that already exists replaces its callback and interval but keeps the QTimer,
  // so the timeout is not connected twice.
  TTimerEntry& E = W->Timers[Id];
  E.Proc = std::move(Proc);
  if (!E.Timer) {
    E.Timer = new QTimer;
    QObject::connect(E.Timer, &QTimer::timeout, E.Timer, [W, Id] {
      if (!Live(W)) return;
      auto It = W->Timers.find(Id);
      // At most one tick of each timer waits in the queue. If a handler takes longer than the
      // interval, the ticks in between are dropped instead of piling up.
      if (It == W->Timers.end() || It->second.Pending) return;
      It->second.Pending = true;
      PostMessage(W, WM_TIMER, Id, 0);
    });
  }
  // Starting a running QTimer restarts its interval. An Elapse of 0 is raised to 1 millisecond.
  E.Timer->start(static_cast<int>(std::max<Cardinal>(Elapse, 1)));
  return Id == 0 ? 1 : Id;
}

// Returns false if no such timer exists. A null window selects the timers of no window, which have
// their own numbering.
bool KillTimer(HWND Wnd, NativeUInt Id) {
  if (!Wnd) {
    auto It = ThreadTimers().find(Id);
    if (It == ThreadTimers().end()) return false;
    delete It->second.Timer;
    ThreadTimers().erase(It);
    return true;
  }
  HWND W = Live(Wnd);
  if (!W) return false;
  auto It = W->Timers.find(Id);
  if (It == W->Timers.end()) return false;
  delete It->second.Timer;
  W->Timers.erase(It);
  // A tick already queued does not arrive after the timer was killed.
  auto& Q = Queue();
  Q.erase(std::remove_if(Q.begin(), Q.end(),
                         [W, Id](const MSG& M) { return M.hwnd == W && M.message == WM_TIMER && M.wParam == Id; }),
          Q.end());
  return true;
}

Cardinal GetTickCount() { return Now(); }

// --- Cursors ----------------------------------------------------------------------

namespace {
// An unknown id gets the arrow.
Qt::CursorShape StockShape(NativeUInt Id) {
  switch (Id) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_UPARROW: return Qt::UpArrowCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_APPSTARTING: return Qt::BusyCursor;
    case IDC_HELP: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
  }
}

// Owns the cursors made from data or images. They are held by pointer, so an HCURSOR stays valid
// when the list grows, until DestroyCursor removes it.
std::vector<std::unique_ptr<TCursorHandleTag>>& CustomCursors() {
  static auto* V = new std::vector<std::unique_ptr<TCursorHandleTag>>;
  return *V;
}

HCURSOR AddCustom(QCursor Shape) {
  auto C = std::make_unique<TCursorHandleTag>();
  C->Shape = std::move(Shape);
  CustomCursors().push_back(std::move(C));
  return CustomCursors().back().get();
}

// Little-endian and read byte by byte, so the data needs no alignment: 28 00 00 00 gives 40. The
// top byte is widened to unsigned before the shift to keep it out of the sign bit of an int.
uint32_t U32(const Byte* P) { return P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<uint32_t>(P[3]) << 24); }
uint16_t U16(const Byte* P) { return static_cast<uint16_t>(P[0] | (P[1] << 8)); }

// One image of a cursor file: a bitmap header, colours, the XOR pixels and
// the AND mask below them; every offset is checked against the data.
bool DecodeCursorBitmap(const Byte* D, size_t Size, QImage& Out) {
  if (Size < 40) return false;
  const uint32_t HeaderSize = U32(D);
  if (HeaderSize < 40 || HeaderSize > Size) return false;
  const int32_t W = static_cast<int32_t>(U32(D + 4));
  // The header gives the height of pixels and mask together, so a 32 by 32 cursor says 64 here; an
  // odd value cannot be split.
  const int32_t H2 = static_cast<int32_t>(U32(D + 8));
  const uint16_t Bits = U16(D + 14);
  if (W <= 0 || W > 256 || H2 <= 0 || H2 > 512 || H2 % 2 != 0) return false;
  const int32_t H = H2 / 2;
  if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 24 && Bits != 32) return false;
  // A colour count of 0 means the full palette of the depth, for instance 16 entries at 4 bits.
  // Depths above 8 bits have no palette.
  size_t Colors = Bits <= 8 ? (U32(D + 32) ? U32(D + 32) : (1u << Bits)) : 0;
  if (Colors > 256) return false;
  size_t Off = HeaderSize;
  // Off never exceeds Size at these checks, so the subtraction cannot wrap around.
  if (Colors * 4 > Size - Off) return false;
  const Byte* Palette = D + Off;
  Off += Colors * 4;
  // Rows are padded to 32 bits. At 24 bits a width of 17 takes 408 bits, which is 13 words or 52
  // bytes; its mask row takes 4 bytes.
  const size_t XorStride = ((static_cast<size_t>(W) * Bits + 31) / 32) * 4;
  const size_t AndStride = ((static_cast<size_t>(W) + 31) / 32) * 4;
  if (XorStride * H > Size - Off) return false;
  const Byte* Xor = D + Off;
  Off += XorStride * H;
  // Data that ends before the mask is accepted. Mask rows are read only when this holds.
  const bool HasAnd = AndStride * H <= Size - Off;
  const Byte* And = D + Off;
  Out = QImage(W, H, QImage::Format_ARGB32);
  bool AnyAlpha = false;
  for (int32_t Y = 0; Y < H; ++Y) {
    // Rows are stored bottom-up, so the last one in the data is the top of the image.
    const Byte* Row = Xor + XorStride * static_cast<size_t>(H - 1 - Y);
    const Byte* ARow = And + AndStride * static_cast<size_t>(H - 1 - Y);
    for (int32_t X = 0; X < W; ++X) {
      uint32_t R = 0, G = 0, B = 0, A = 255;
      if (Bits == 32) {
        B = Row[X * 4]; G = Row[X * 4 + 1]; R = Row[X * 4 + 2]; A = Row[X * 4 + 3];
        if (A) AnyAlpha = true;
      } else if (Bits == 24) {
        B = Row[X * 3]; G = Row[X * 3 + 1]; R = Row[X * 3 + 2];
      } else {
        // Several pixels share a byte below 8 bits, the leftmost in the highest bits. An index
        // past the palette leaves the pixel black.
        size_t Index = 0;
        if (Bits == 8) Index = Row[X];
        else if (Bits == 4) Index = (Row[X / 2] >> ((X % 2) ? 0 : 4)) & 0xF;
        else Index = (Row[X / 8] >> (7 - X % 8)) & 1;
        if (Index < Colors) {
          B = Palette[Index * 4]; G = Palette[Index * 4 + 1]; R = Palette[Index * 4 + 2];
        }
      }
      // A set mask bit makes the pixel transparent. Images of 32 bits take their own alpha here
      // and fall back on the mask after the loop.
      if (Bits != 32 && HasAnd && ((ARow[X / 8] >> (7 - X % 8)) & 1)) A = 0;
      Out.setPixel(X, Y, (A << 24) | (R << 16) | (G << 8) | B);
    }
  }
  // A 32-bit image without alpha uses its mask.
  if (Bits == 32 && !AnyAlpha && HasAnd)
    for (int32_t Y = 0; Y < H; ++Y) {
      const Byte* ARow = And + AndStride * static_cast<size_t>(H - 1 - Y);
      for (int32_t X = 0; X < W; ++X) {
        const bool Transparent = (ARow[X / 8] >> (7 - X % 8)) & 1;
        Out.setPixel(X, Y, (Out.pixel(X, Y) & 0x00FFFFFFu) | (Transparent ? 0u : 0xFF000000u));
      }
    }
  return true;
}
}  // namespace

// Each id is created once and kept for good, so repeated calls return the same handle and handles
// can be compared. The first parameter plays no part.
HCURSOR LoadCursor(NativeUInt, NativeUInt Id) {
  static auto* Stock = new std::map<NativeUInt, std::unique_ptr<TCursorHandleTag>>;
  auto& Slot = (*Stock)[Id];
  if (!Slot) {
    EnsureWidgetApplication();
    Slot = std::make_unique<TCursorHandleTag>();
    Slot->StockId = Id;
    Slot->Shape = QCursor(StockShape(Id));
  }
  return Slot.get();
}

// Every call builds a new cursor, which the caller may give back with DestroyCursor. Null if the
// resource is not found or cannot be decoded.
HCURSOR LoadCursor(NativeUInt, const std::string& Name) {
  const Byte* Data = nullptr;
  size_t Size = 0;
  if (!FindResourceData(Name, RT_CURSOR, Data, Size)) return nullptr;
  return CreateCursorFromData(Data, Size);
}

HCURSOR CreateCursorFromData(const Byte* Data, size_t Size) {
  // A cursor file: a directory of images with their hot spots.
  if (!Data || Size < 6 || U16(Data) != 0 || U16(Data + 2) != 2) return nullptr;
  const uint16_t Count = U16(Data + 4);
  // Each directory entry takes 16 bytes after the 6-byte header, so 22 bytes hold exactly one.
  // Dividing avoids a product that depends on the count in the data.
  if (Count == 0 || Count > (Size - 6) / 16) return nullptr;
  // Only the first image of the directory is used, whatever the others offer.
  const Byte* Entry = Data + 6;
  const uint16_t HotX = U16(Entry + 4), HotY = U16(Entry + 6);
  const uint32_t Bytes = U32(Entry + 8), Offset = U32(Entry + 12);
  if (Offset > Size || Bytes > Size - Offset) return nullptr;
  QImage Img;
  const Byte* Image = Data + Offset;
  // The image may be a whole PNG file instead of a bitmap; its signature decides.
  if (Bytes >= 8 && std::memcmp(Image, "\x89PNG", 4) == 0) {
    if (!Img.loadFromData(Image, static_cast<int>(Bytes), "PNG")) return nullptr;
  } else if (!DecodeCursorBitmap(Image, Bytes, Img)) {
    return nullptr;
  }
  EnsureWidgetApplication();
  return AddCustom(QCursor(QPixmap::fromImage(Img), HotX, HotY));
}

HCURSOR CreateCursorFromImage(const TDibImage& Image, TPoint HotSpot) {
  if (Image.BitCount != 32 || Image.Width <= 0 || Image.Height <= 0) return nullptr;
  QImage Img(Image.Width, Image.Height, QImage::Format_ARGB32);
  for (Integer Y = 0; Y < Image.Height; ++Y) {
    const Byte* Row = Image.Row(Y);
    for (Integer X = 0; X < Image.Width; ++X) {
      const Byte* P = Row + X * 4;
      // Without an alpha channel black serves as the transparent colour: a pixel with any colour
      // in it becomes opaque.
      const uint32_t A = Image.AlphaUsed ? P[3] : ((P[0] | P[1] | P[2]) ? 255u : 0u);
      Img.setPixel(X, Y, (A << 24) | (P[2] << 16) | (P[1] << 8) | P[0]);
    }
  }
  EnsureWidgetApplication();
  return AddCustom(QCursor(QPixmap::fromImage(Img), HotSpot.X, HotSpot.Y));
}

bool DestroyCursor(HCURSOR Cursor) {
  auto& V = CustomCursors();
  auto It = std::find_if(V.begin(), V.end(), [Cursor](const auto& C) { return C.get() == Cursor; });
  if (It == V.end()) return false;  // stock cursors stay
  // Dropped before the cursor is freed, so GetCursor does not return a dangling handle.
  if (CurrentCursor == Cursor) CurrentCursor = nullptr;
  V.erase(It);
  return true;
}

// The shape goes to the capturing window, or else to the one the mouse was last over. A null
// cursor is recorded as current but leaves the widget's shape alone.
HCURSOR SetCursor(HCURSOR Cursor) {
  HCURSOR Old = CurrentCursor;
  CurrentCursor = Cursor;
  HWND W = Live(CaptureWnd) ? CaptureWnd : Live(MouseWnd);
  if (W && Cursor) ApplyCursor(W, Cursor);
  return Old;
}

HCURSOR GetCursor() { return CurrentCursor; }
NativeUInt CursorStockId(HCURSOR Cursor) { return Cursor ? Cursor->StockId : 0; }

bool GetCursorPos(TPoint* Point) {
  if (!Point) return false;
  *Point = CursorPos;
  return true;
}

// The stored position is updated at once, so GetCursorPos agrees even before Qt reports a move or
// when no application object exists.
bool SetCursorPos(Integer X, Integer Y) {
  CursorPos = {X, Y};
  if (QCoreApplication::instance()) QCursor::setPos(X, Y);
  return true;
}

// --- Keyboard -------------------------------------------------------------------

SmallInt GetKeyState(Integer VirtKey) {
  if (VirtKey < 0 || VirtKey > 255) return 0;
  const Byte S = KeyState[VirtKey];
  // A key that is down gives a negative result, the toggle is bit 0. A stored 0x81 becomes 0xFF81,
  // or -127.
  return static_cast<SmallInt>(((S & 0x80) ? 0xFF80 : 0) | (S & 0x01));
}

// Reads the same table as GetKeyState and not the hardware, so it only knows input that was routed
// through here. The toggle bit is not reported.
SmallInt GetAsyncKeyState(Integer VirtKey) {
  if (VirtKey < 0 || VirtKey > 255) return 0;
  return (KeyState[VirtKey] & 0x80) ? static_cast<SmallInt>(0x8000) : 0;
}

namespace {
Integer BeepCount = 0;
}

bool MessageBeep(Cardinal) {
  // Counted even without an application object, when no sound can be made.
  ++BeepCount;
  if (QCoreApplication::instance()) QApplication::beep();
  return true;
}

Integer MessageBeepCount() { return BeepCount; }

// --- Hooks --------------------------------------------------------------------------

HHOOK SetWindowsHookEx(Integer Kind, HOOKPROC Proc, NativeUInt, Cardinal) {
  // Other kinds of hook are refused with null.
  if (!Proc || (Kind != WH_CALLWNDPROC && Kind != WH_CBT && Kind != WH_GETMESSAGE)) return nullptr;
  auto H = std::make_unique<THookHandleTag>();
  H->Kind = Kind;
  H->Proc = Proc;
  Hooks().push_back(std::move(H));
  return Hooks().back().get();
}

bool UnhookWindowsHookEx(HHOOK Hook) {
  auto& V = Hooks();
  auto It = std::find_if(V.begin(), V.end(), [Hook](const auto& H) { return H.get() == Hook; });
  if (It == V.end()) return false;
  V.erase(It);
  return true;
}

// Walks from the calling hook towards the older ones and runs the next of the same kind. With A, B
// and C installed in that order, CallHooks runs C, and C's call from here runs B. At the end of
// the chain, or if Hook is no longer installed, the result is 0.
LRESULT CallNextHookEx(HHOOK Hook, Integer Code, WPARAM WParam, LPARAM LParam) {
  auto& V = Hooks();
  auto It = std::find_if(V.begin(), V.end(), [Hook](const auto& H) { return H.get() == Hook; });
  if (It == V.end()) return 0;
  const Integer Kind = (*It)->Kind;
  // Hooks installed earlier sit before this one in the list.
  while (It != V.begin()) {
    --It;
    if ((*It)->Kind == Kind) return (*It)->Proc(Code, WParam, LParam);
  }
  return 0;
}

Cardinal GetCurrentThreadId() { return 1; }

// --- Input injection ------------------------------------------------------------------

void SendMouseInput(UINT Msg, TPoint ScreenPoint, WPARAM Keys, Integer WheelDelta) {
  EnsureWidgetApplication();
  // Modifiers held down through earlier injected keys are added to the flags, so a held Ctrl
  // followed by a click arrives as Ctrl+click.
  if (KeyState[VK_SHIFT] & 0x80) Keys |= MK_SHIFT;
  if (KeyState[VK_CONTROL] & 0x80) Keys |= MK_CONTROL;
  RouteMouse(Msg, ScreenPoint, Keys, WheelDelta);
}

// The message is dispatched before this returns, unlike with the PostWindowSystem functions, which
// go through Qt's event queue.
void SendKeyInput(Word Key, bool Down, const std::u16string& Text) {
  EnsureWidgetApplication();
  RouteKey(Key, Down, Text);
}

// A full press and release marked as coming from the keypad, which changes the extended flag in
// lParam. Text belongs to the press alone.
void SendKeypadStroke(Word Key, const std::u16string& Text) {
  EnsureWidgetApplication();
  RouteKey(Key, true, Text, true);
  RouteKey(Key, false, u"", true);
}

// Enters as a Qt key event, so it takes the whole path from Qt through the widgets. The receiver
// is the focus widget, else the active window, else the application object; Qt owns the posted
// events.
void PostWindowSystemEscape() {
  EnsureWidgetApplication();
  QObject* Target = QApplication::focusWidget();
  if (!Target) Target = QApplication::activeWindow();
  if (!Target) Target = QCoreApplication::instance();
  QCoreApplication::postEvent(Target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")));
  QCoreApplication::postEvent(Target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")));
}

void PostWindowSystemKey(Word Key, const std::u16string& Text) {
  EnsureWidgetApplication();
  // Other keys are dropped, because Key is passed on unchanged as Qt's key code.
  if (!((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))) return;
  QObject* Target = QApplication::focusWidget();
  if (!Target) Target = QApplication::activeWindow();
  if (!Target) Target = QCoreApplication::instance();
  // Qt's codes of letters and digits are their characters, as the keys'.
  const QString Typed = QString::fromStdU16String(Text);
  QCoreApplication::postEvent(Target, new QKeyEvent(QEvent::KeyPress, Key, Qt::NoModifier, Typed));
  QCoreApplication::postEvent(Target, new QKeyEvent(QEvent::KeyRelease, Key, Qt::NoModifier, Typed));
}

void PostWindowSystemMouse(UINT Msg, TPoint ScreenPoint, WPARAM Keys) {
  EnsureWidgetApplication();
  QEvent::Type Type = QEvent::MouseMove;
  Qt::MouseButton Button = Qt::NoButton;
  switch (Msg) {
    case WM_MOUSEMOVE: break;
    case WM_LBUTTONDOWN: Type = QEvent::MouseButtonPress; Button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: Type = QEvent::MouseButtonPress; Button = Qt::RightButton; break;
    case WM_MBUTTONDOWN: Type = QEvent::MouseButtonPress; Button = Qt::MiddleButton; break;
    case WM_LBUTTONUP: Type = QEvent::MouseButtonRelease; Button = Qt::LeftButton; break;
    case WM_RBUTTONUP: Type = QEvent::MouseButtonRelease; Button = Qt::RightButton; break;
    case WM_MBUTTONUP: Type = QEvent::MouseButtonRelease; Button = Qt::MiddleButton; break;
    // Other messages, double clicks and the wheel among them, are ignored.
    default: return;
  }
  Qt::MouseButtons Buttons;
  if (Keys & MK_LBUTTON) Buttons |= Qt::LeftButton;
  if (Keys & MK_RBUTTON) Buttons |= Qt::RightButton;
  if (Keys & MK_MBUTTON) Buttons |= Qt::MiddleButton;
  Qt::KeyboardModifiers Modifiers;
  if (Keys & MK_SHIFT) Modifiers |= Qt::ShiftModifier;
  if (Keys & MK_CONTROL) Modifiers |= Qt::ControlModifier;
  const QPoint At(ScreenPoint.X, ScreenPoint.Y);
  QWidget* Target = QApplication::topLevelAt(At);
  if (!Target) Target = QApplication::activeWindow();
  if (!Target) return;
  // The event is made when its turn comes: the mouse's events share their
  // place with those made after them. The window's widget routes it by its
  // screen point, as it routes the window system's own.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [Target = QPointer<QWidget>(Target), At, Type, Button, Buttons, Modifiers] {
        // The widget may have been deleted between posting and this turn; the QPointer is null
        // then.
        if (!Target) return;
        QMouseEvent Event(Type, QPointF(Target->mapFromGlobal(At)), QPointF(At), Button, Buttons, Modifiers);
        QCoreApplication::sendEvent(Target, &Event);
      },
      Qt::QueuedConnection);
}

// Modifiers go down in the given order and come up in reverse, as fingers would do it: Ctrl, Shift
// and S are pressed, then S, Shift and Ctrl released. Each step is dispatched before the next
// begins.
void SendKeyStroke(Word Key, std::initializer_list<Word> Modifiers, const std::u16string& Text) {
  for (Word M : Modifiers) RouteKey(M, true, u"");
  RouteKey(Key, true, Text);
  RouteKey(Key, false, u"");
  for (auto It = std::rbegin(Modifiers); It != std::rend(Modifiers); ++It) RouteKey(*It, false, u"");
}
