#pragma once
// The window calls: windows by handle, sent and posted messages, painting
// and device contexts on a window's retained surface, capture, focus,
// timers, scroll bars, cursors, key state, the application-wide hooks, and
// input injection for tests.
//
// Every window keeps its client area in a retained surface (32-bit, 96 dpi).
// WM_PAINT draws on it through BeginPaint; a DC from GetDC/GetDCEx draws on
// the same pixels outside a paint and the window shows them at once, so an
// xor figure drawn twice is gone.
//
// The frame of a bordered window (client edge, static edge, plain border,
// the dialog frame of a child) is painted by WM_NCPAINT (WParam 1: the whole
// frame) on GetWindowDC; DefWindowProc draws the plain frame. It is sent
// before the window's next WM_PAINT after creation, showing, a size or style
// change, SetWindowPos with SWP_FRAMECHANGED and RedrawWindow with RDW_FRAME
// and RDW_INVALIDATE; a client invalidation alone leaves the frame.
#include "platform/controls/Messages.h"
#include "platform/graphics/GdiTypes.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// A window's procedure.
using TWndProc = std::function<LRESULT(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)>;

// --- Windows --------------------------------------------------------------------

// Creates a window. A child (WS_CHILD with a parent) is placed in its
// parent's client coordinates, a top-level window in screen coordinates; the
// rectangle is the whole window, borders and caption included. Proc receives
// WM_CREATE before this returns. A window without WS_VISIBLE starts hidden.
HWND CreateWindowEx(Cardinal ExStyle, const std::string& Caption, Cardinal Style, Integer X,
                    Integer Y, Integer Width, Integer Height, HWND Parent, TWndProc Proc);
// A window that only receives messages (no surface, never shown).
HWND AllocateHWnd(std::function<void(TMessage& Message)> Method);
void DeallocateHWnd(HWND Wnd);
// Destroys the window and its children (children first; WM_DESTROY to each).
bool DestroyWindow(HWND Wnd);
bool IsWindow(HWND Wnd);
bool IsChild(HWND Parent, HWND Wnd);
HWND GetParent(HWND Wnd);
HWND SetParent(HWND Wnd, HWND NewParent);
// Top-level windows and a window's children, top of the z-order first.
std::vector<HWND> GetTopLevelWindows();
std::vector<HWND> GetChildWindows(HWND Parent);
Cardinal GetWindowStyle(HWND Wnd);
Cardinal GetWindowExStyle(HWND Wnd);
// Changes the styles; the non-client area (borders, scroll bars) follows and
// its frame is painted again.
void SetWindowStyle(HWND Wnd, Cardinal Style, Cardinal ExStyle);
LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

bool ShowWindow(HWND Wnd, Integer Cmd);
bool IsWindowVisible(HWND Wnd);  // the window and all its parents shown
bool EnableWindow(HWND Wnd, bool Enable);
bool IsWindowEnabled(HWND Wnd);
// A modal loop's hold on the other windows: disables every visible, enabled
// top-level window but Except (their menu bars too) while it lives, and
// enables them again when it ends, giving the keyboard back to the window
// that had it when nothing else took it meanwhile.
class TOtherWindowsDisabled {
public:
  explicit TOtherWindowsDisabled(HWND Except = nullptr);
  ~TOtherWindowsDisabled();
  TOtherWindowsDisabled(const TOtherWindowsDisabled&) = delete;
  TOtherWindowsDisabled& operator=(const TOtherWindowsDisabled&) = delete;

private:
  std::vector<HWND> FDisabled;
  HWND FFocus = nullptr;  // the window that had the keyboard before
};
bool SetWindowText(HWND Wnd, const std::string& Text);
std::string GetWindowText(HWND Wnd);

// Geometry. GetWindowRect answers screen coordinates; GetClientRect (0, 0,
// client width, client height).
bool GetWindowRect(HWND Wnd, TRect* Rect);
bool GetClientRect(HWND Wnd, TRect* Rect);
bool SetWindowPos(HWND Wnd, HWND InsertAfter, Integer X, Integer Y, Integer Cx, Integer Cy,
                  Cardinal Flags);
bool MoveWindow(HWND Wnd, Integer X, Integer Y, Integer Width, Integer Height, bool Repaint);
inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
bool ClientToScreen(HWND Wnd, TPoint* Point);
bool ScreenToClient(HWND Wnd, TPoint* Point);
Integer MapWindowPoints(HWND From, HWND To, TPoint* Points, Integer Count);
// The window under a screen point: visible and enabled windows only; a
// disabled child leaves the point to its parent.
HWND WindowFromPoint(TPoint Point);
// A window's shape: the region (window coordinates) becomes the window's;
// null gives back the rectangle.
Integer SetWindowRgn(HWND Wnd, HRGN Region, bool Redraw);
// Copies the window's region into Region: SIMPLEREGION/COMPLEXREGION, or
// RGN_ERROR when the window has none.
Integer GetWindowRgn(HWND Wnd, HRGN Region);

Integer GetSystemMetrics(Integer Index);
// The primary screen and its work area (without task bars) in screen
// pixels; 1920 x 1080 when running off-screen.
TRect PrimaryScreenRect();
TRect PrimaryWorkAreaRect();
// Grows a client rectangle to the window rectangle of a window with these styles.
bool AdjustWindowRectEx(TRect* Rect, Cardinal Style, bool Menu, Cardinal ExStyle);

// --- Messages ---------------------------------------------------------------

// Calls the window's procedure now (the call-window-procedure hooks see it
// first); 0 for a window that is gone.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
// Queues the message; the event loop delivers posted messages in the order
// they were posted. False when the window is gone. A null window posts a
// thread message (WM_QUIT ends the loop of the application).
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
void PostQuitMessage(Integer ExitCode);
// Takes the next queued message (posted or input), false when the queue is
// empty; with Remove false the message stays queued.
bool PeekMessage(MSG& Msg, bool Remove = true);
// PeekMessage flags; the queue never yields to other programs here, so
// PM_NOYIELD changes nothing.
enum : UINT { PM_NOREMOVE = 0x0, PM_REMOVE = 0x1, PM_NOYIELD = 0x2 };
// The first queued message that passes the filters: Wnd null takes any
// window's and thread messages, a window its own and its children's;
// MsgFilterMin..MsgFilterMax (both 0: every id) bound the id. WM_QUIT passes
// any id range. Messages passed over keep their places and order.
bool PeekMessage(MSG& Msg, HWND Wnd, UINT MsgFilterMin, UINT MsgFilterMax, UINT RemoveMsg);
// Delivers a message taken from the queue to its window.
LRESULT DispatchMessage(const MSG& Msg);
// Messages waiting in the queue.
size_t QueuedMessageCount();
// Private message ids, distinct per name for the whole run.
UINT RegisterWindowMessage(const std::string& Name);

// --- Painting ---------------------------------------------------------------

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  bool fErase = false;
  TRect rcPaint;
};
// Adds to the update region (null Rect: the whole client area).
bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase);
bool InvalidateRgn(HWND Wnd, HRGN Region, bool Erase);
bool ValidateRect(HWND Wnd, const TRect* Rect);
// Bounding box of the update region; false when there is nothing to paint.
bool GetUpdateRect(HWND Wnd, TRect* Rect, bool Erase);
// Sends WM_PAINT now when the window has something to paint.
bool UpdateWindow(HWND Wnd);
bool RedrawWindow(HWND Wnd, const TRect* Update, HRGN UpdateRgn, Cardinal Flags);
// Paints every window with something to paint (the loop calls it when the
// queue runs empty).
void UpdateAllWindows();
// A DC on the client surface clipped to the update region; erases the
// background first (WM_ERASEBKGND) when asked. Validates the window.
HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint);
bool EndPaint(HWND Wnd, const PAINTSTRUCT* Paint);
// A DC on the window's client surface (the screen DC for a null window).
// Child windows are left out when the window has WS_CLIPCHILDREN.
HDC GetDC(HWND Wnd);
HDC GetDC(std::nullptr_t);  // the screen DC
// DCX_CLIPCHILDREN leaves the children out; DCX_INTERSECTRGN/DCX_EXCLUDERGN
// clip with Clip (client coordinates; the DC takes it over).
HDC GetDCEx(HWND Wnd, HRGN Clip, Cardinal Flags);
// A DC on the whole window, frame included, in window coordinates (origin at
// the window's top left): what it draws outside the client area is the
// window's frame, what it draws inside lands on the client surface. Also
// GetDCEx with DCX_WINDOW. Released with ReleaseDC.
HDC GetWindowDC(HWND Wnd);
Integer ReleaseDC(HWND Wnd, HDC Dc);
Integer ReleaseDC(std::nullptr_t, HDC Dc);
// A copy of the window's client surface (empty image for a window without one).
std::shared_ptr<TDibImage> GetWindowImage(HWND Wnd);
// Scrolls the client surface by (Dx, Dy), invalidating the uncovered part.
bool ScrollWindow(HWND Wnd, Integer Dx, Integer Dy, const TRect* Rect, const TRect* Clip);

// --- Capture, focus, activation -------------------------------------------------

HWND SetCapture(HWND Wnd);
bool ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND Wnd);
HWND GetFocus();
HWND SetActiveWindow(HWND Wnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
bool SetForegroundWindow(HWND Wnd);
bool BringWindowToTop(HWND Wnd);
// Flashes a top-level window's caption: with Invert its look swaps between
// active and inactive, without it the look goes back to the window's real
// state. Answers whether the caption looked active before the call. The
// desktop draws captions here, so the look is kept as state only.
bool FlashWindow(HWND Wnd, bool Invert);
// Whether the application is the active one (WM_ACTIVATEAPP went out last
// with "activated").
bool ApplicationActive();
// Tells every top-level window and the hooks that the application was
// activated or deactivated.
void SetApplicationActive(bool Active);

// --- Timers -----------------------------------------------------------------

using TIMERPROC = std::function<void(HWND Wnd, UINT Msg, NativeUInt Id, Cardinal Time)>;
// Starts (or restarts) timer Id of Wnd: WM_TIMER is posted every Elapse ms,
// at most one waiting at a time. Without a window, answers a new id and calls
// Proc. 0 on failure.
NativeUInt SetTimer(HWND Wnd, NativeUInt Id, Cardinal Elapse, TIMERPROC Proc = nullptr);
bool KillTimer(HWND Wnd, NativeUInt Id);
// Milliseconds since start (the time stamp of messages).
Cardinal GetTickCount();

// --- Scroll bars ------------------------------------------------------------

// SB_HORZ / SB_VERT of a window with WS_HSCROLL / WS_VSCROLL. Setting answers
// the new position; a bar whose range became empty hides (unless
// SIF_DISABLENOSCROLL) and one with a range shows.
Integer SetScrollInfo(HWND Wnd, Integer Bar, const SCROLLINFO& Info, bool Redraw);
bool GetScrollInfo(HWND Wnd, Integer Bar, SCROLLINFO& Info);
bool ShowScrollBar(HWND Wnd, Integer Bar, bool Show);
Integer SetScrollPos(HWND Wnd, Integer Bar, Integer Pos, bool Redraw);
Integer GetScrollPos(HWND Wnd, Integer Bar);
bool SetScrollRange(HWND Wnd, Integer Bar, Integer Min, Integer Max, bool Redraw);
bool GetScrollRange(HWND Wnd, Integer Bar, Integer* Min, Integer* Max);
bool EnableScrollBar(HWND Wnd, Integer Bar, bool Enable);
bool ScrollBarVisible(HWND Wnd, Integer Bar);

// Flat scroll bars: the same window scroll bars, drawn flat or in the
// Encarta look over a background colour, with their own width and height.
// Until InitializeFlatSB a window's bars are regular and the property call
// fails; UninitializeFlatSB gives them back their regular look and size.
enum : Cardinal {
  WSB_PROP_CYVSCROLL = 0x1, WSB_PROP_CXHSCROLL = 0x2, WSB_PROP_CYHSCROLL = 0x4, WSB_PROP_CXVSCROLL = 0x8,
  WSB_PROP_CXHTHUMB = 0x10, WSB_PROP_CYVTHUMB = 0x20, WSB_PROP_VBKGCOLOR = 0x40, WSB_PROP_HBKGCOLOR = 0x80,
  WSB_PROP_VSTYLE = 0x100, WSB_PROP_HSTYLE = 0x200
};
enum : Integer { FSB_REGULAR_MODE = 0, FSB_ENCARTA_MODE = 1, FSB_FLAT_MODE = 2 };
// "No colour set": the bar's background is the system scroll-bar colour.
constexpr COLORREF CLR_DEFAULT = 0xFF000000;
bool InitializeFlatSB(HWND Wnd);
bool UninitializeFlatSB(HWND Wnd);
bool FlatSB_SetScrollProp(HWND Wnd, Cardinal Index, NativeInt Value, bool Redraw);
bool FlatSB_GetScrollProp(HWND Wnd, Cardinal Index, NativeInt* Value);
Integer FlatSB_SetScrollInfo(HWND Wnd, Integer Bar, const SCROLLINFO& Info, bool Redraw);
bool FlatSB_ShowScrollBar(HWND Wnd, Integer Bar, bool Show);
// The whole window as shown, frame and scroll bars included (what a user sees).
std::shared_ptr<TDibImage> GetWindowFrameImage(HWND Wnd);

// --- Cursors ----------------------------------------------------------------

// Stock cursor ids for LoadCursor(0, ...).
enum : NativeUInt {
  IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515,
  IDC_UPARROW = 32516, IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644,
  IDC_SIZENS = 32645, IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649,
  IDC_APPSTARTING = 32650, IDC_HELP = 32651
};
HCURSOR LoadCursor(NativeUInt Instance, NativeUInt Id);
// A cursor from a resource of type CURSOR (or the bytes of a .cur file):
// null when there is none or the data is not a cursor.
HCURSOR LoadCursor(NativeUInt Instance, const std::string& Name);
HCURSOR CreateCursorFromData(const Byte* Data, size_t Size);
// A cursor from a 32-bit image (alpha or black-on-transparent) and hot spot.
HCURSOR CreateCursorFromImage(const TDibImage& Image, TPoint HotSpot);
bool DestroyCursor(HCURSOR Cursor);
// The shape shown over the window under the mouse; answers the previous one.
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
// Shape of a stock cursor (IDC_*), 0 for a custom one: what tests compare.
NativeUInt CursorStockId(HCURSOR Cursor);
bool GetCursorPos(TPoint* Point);
bool SetCursorPos(Integer X, Integer Y);

// --- Keyboard ---------------------------------------------------------------

// High bit set (negative) while the key is down; the low bit toggles (caps lock).
SmallInt GetKeyState(Integer VirtKey);
SmallInt GetAsyncKeyState(Integer VirtKey);
bool MessageBeep(Cardinal Type);
// How many beeps MessageBeep has sounded since start-up: a refused key that
// beeps and one dropped silently differ only in it.
Integer MessageBeepCount();

// --- Hooks ------------------------------------------------------------------

// An application-wide stand-in for per-thread hooks. WH_CALLWNDPROC sees each
// sent message (LParam points at a CWPSTRUCT), WH_GETMESSAGE each message
// taken from the queue (LParam points at the MSG), WH_CBT the destruction of
// windows (HCBT_DESTROYWND, WParam the window). A hook returns
// CallNextHookEx's answer.
using HOOKPROC = LRESULT (*)(Integer Code, WPARAM WParam, LPARAM LParam);
HHOOK SetWindowsHookEx(Integer Kind, HOOKPROC Proc, NativeUInt Module, Cardinal ThreadId);
bool UnhookWindowsHookEx(HHOOK Hook);
LRESULT CallNextHookEx(HHOOK Hook, Integer Code, WPARAM WParam, LPARAM LParam);
Cardinal GetCurrentThreadId();

// --- Input injection ------------------------------------------------------------

// Feeds input as the window system would: the mouse at a screen point goes to
// the capture window or the enabled window under it (mouse enter/leave and
// cursor updates follow), keys to the focus window. Delivered at once; an
// exception a handler raises goes to the application's HandleException as
// in the event loop. Keys: MK_* of the WParam of mouse messages.
void SendMouseInput(UINT Msg, TPoint ScreenPoint, WPARAM Keys = 0, Integer WheelDelta = 0);
// A key going down (WM_KEYDOWN/WM_SYSKEYDOWN, then WM_CHAR/WM_SYSCHAR for
// Text) or up. The key state follows (VK_SHIFT, VK_CONTROL, VK_MENU too).
void SendKeyInput(Word Key, bool Down, const std::u16string& Text = u"");
// Presses and releases Key with the modifiers held (VK_SHIFT, VK_CONTROL,
// VK_MENU in Modifiers), typing Text between.
void SendKeyStroke(Word Key, std::initializer_list<Word> Modifiers = {}, const std::u16string& Text = u"");
// Presses and releases a key of the numeric keypad (VK_DECIMAL, VK_NUMPAD0
// ..., VK_RETURN for its Enter), typing Text between; the key data carries
// the keypad's scan code.
void SendKeypadStroke(Word Key, const std::u16string& Text = u"");
// Queues an Escape press and release as the window system hands them to the
// program (to the focused window), read at the next pump of the event loop:
// the key a user presses while a long task runs.
void PostWindowSystemEscape();
// The same for a letter or digit key ('A'..'Z', '0'..'9') typing Text.
void PostWindowSystemKey(Word Key, const std::u16string& Text);
// The same for the mouse (WM_MOUSEMOVE, WM_xBUTTONDOWN, WM_xBUTTONUP; Keys
// the MK_* held after the message, as the message's WParam): what a user
// does with the mouse while a long task runs, to the window at the screen
// point.
void PostWindowSystemMouse(UINT Msg, TPoint ScreenPoint, WPARAM Keys = 0);
