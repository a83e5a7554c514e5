#pragma once
// Private to platform/controls: the record behind a window handle, its
// retained surface and the Qt widget that shows it.
#include "platform/controls/WinApi.h"

#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QScrollBar;
class QTimer;

namespace win {

class TWindowWidget;

// The client pixels of a window. Drawing reports the touched area, which the
// widget then shows.
class TWindowSurface : public TGdiSurface {
public:
  explicit TWindowSurface(HWND Owner) : FOwner(Owner) {}
  TDibImage* Image() override { return FImage.get(); }
  void Changed(const TRect& Area) override;
  Integer PixelsPerInch() const override { return 96; }
  Integer Technology() const override { return DT_RASDISPLAY; }
  TSize DeviceSize() override { return {1920, 1080}; }
  // Keeps what fits of the old pixels; new parts are white.
  void Resize(Integer Width, Integer Height);
  std::shared_ptr<TDibImage> Shared() const { return FImage; }

private:
  HWND FOwner;
  std::shared_ptr<TDibImage> FImage;
};

// The pixels of the whole window for drawing its frame (window coordinates,
// origin at the window's top left). Only the part outside the client area is
// shown from here; what a drawing puts inside the client area goes to the
// client surface at once, and while a window DC is open the client's own
// drawing comes here too, so both stay alike.
class TFrameSurface : public TGdiSurface {
public:
  explicit TFrameSurface(HWND Owner) : FOwner(Owner) {}
  TDibImage* Image() override { return FImage.get(); }
  void Changed(const TRect& Area) override;
  TSize DeviceSize() override { return {1920, 1080}; }
  // Sized to the window; a new size starts white.
  void Fit(Integer Width, Integer Height);
  // Takes over the current client pixels, so that a drawing reading them
  // (exclusive or, blending) sees what is shown.
  void TakeClient();
  // Copies an area of the client surface (client coordinates) while a window
  // DC is open.
  void ClientChanged(const TRect& Area);
  Integer WindowDCsOpen = 0;

private:
  HWND FOwner;
  std::shared_ptr<TDibImage> FImage;
  bool FWritingBack = false;
};

// The regular width of a vertical bar and height of a horizontal one.
constexpr Integer DefaultScrollBarSize = 17;

struct TScrollBarState {
  SCROLLINFO Info;
  bool Shown = false;
  bool Enabled = true;
  QScrollBar* Widget = nullptr;
  // Flat bars (after InitializeFlatSB): their look, background and size.
  Integer Mode = FSB_REGULAR_MODE;
  COLORREF Background = CLR_DEFAULT;
  Integer Size = DefaultScrollBarSize;
};

// A window's scroll bar drawn in the regular look or, for a window with
// flat bars, in the flat or Encarta look over its own background colour.
QScrollBar* NewScrollBarWidget(HWND Owner, Integer Bar, QWidget* Parent);

struct TTimerEntry {
  QTimer* Timer = nullptr;
  TIMERPROC Proc;
  bool Pending = false;  // a WM_TIMER is waiting in the queue
};

}  // namespace win

struct TWndHandleTag {
  TWndProc Proc;
  HWND Parent = nullptr;
  std::vector<HWND> Children;  // top of the z-order first
  Cardinal Style = 0;
  Cardinal ExStyle = 0;
  TRect Rect;                  // parent client coordinates; screen for top-level
  bool Visible = false;
  bool Enabled = true;
  bool MessageOnly = false;
  bool Destroying = false;
  bool CaptionFlashed = false;  // FlashWindow swapped the caption's look
  std::string Text;
  win::TWindowWidget* Widget = nullptr;  // null for message-only windows
  std::unique_ptr<win::TWindowSurface> Surface;
  HRGN UpdateRgn = nullptr;    // client coordinates; null when valid
  // The frame's pixels (made at the first window DC) and whether the frame
  // waits for WM_NCPAINT.
  std::unique_ptr<win::TFrameSurface> Frame;
  bool FramePending = false;
  bool EraseNeeded = false;
  HRGN WindowRgn = nullptr;
  bool RedrawOff = false;
  win::TScrollBarState Bars[2];
  bool FlatScrollBars = false;  // InitializeFlatSB was called
  std::map<NativeUInt, win::TTimerEntry> Timers;
  // A form's main menu shown as a bar above the client area (top-level only).
  QWidget* MenuBar = nullptr;
  Integer MenuBarHeight = 0;
};

namespace win {

// The Qt application (a widget one); created on first need.
void EnsureWidgetApplication();
// The live window record, or null for a handle that is gone.
HWND Live(HWND Wnd);
// Insets from the window rectangle to the client rectangle: the part a
// top-level window's frame and caption take (drawn by the desktop) and the
// part inside the widget (borders, scroll bars).
TRect ExternalInsets(HWND Wnd);
TRect InternalInsets(HWND Wnd);
// The width of the borders this layer draws inside the widget (client edge,
// static edge, plain border, dialog frame of a child), without scroll bars.
Integer BorderWidth(HWND Wnd);
// The client rectangle in window coordinates.
TRect ClientRectInWindow(HWND Wnd);
// The client rectangle's origin in screen coordinates.
TPoint ClientOrigin(HWND Wnd);
// Window rect in screen coordinates.
TRect ScreenRect(HWND Wnd);
// Re-places the widget and its scroll bars after a change of rectangle or styles.
void SyncWidget(HWND Wnd);
// Puts a menu bar widget (or none) above a top-level window's client area:
// the client area shrinks by its height and the children move down.
void SetMenuBarWidget(HWND Wnd, QWidget* Bar, Integer Height);
// Stacking and activation of a widget's window, left out where the
// platform has no window manager (off-screen): the layer keeps its own order.
void RaiseWidget(QWidget* Widget);
void LowerWidget(QWidget* Widget);
void ActivateWidget(QWidget* Widget);
// Runs a handler call from the event loop: exceptions go to the application.
void Guarded(const std::function<void()>& Call);
// Installed by the forms unit: the application's exception handling (called
// inside a catch block), its look at each message before delivery (true:
// handled, not delivered), mouse tracking after each mouse message (Over: the
// window under the mouse, null when it left the program's windows), and
// WM_QUIT taken from the queue.
extern void (*HandleLoopException)();
extern bool (*PreTranslateMessage)(MSG& Msg);
extern void (*MouseMoved)(TPoint ScreenPoint, HWND Over);
extern void (*QuitReceived)(Integer ExitCode);
// Delivers the messages queued so far, then paints what is invalid.
void DeliverQueued();
// Wakes the event loop so that the queue and pending paints are served.
void WakeLoop();
// While set, the posted messages wait in the queue (a long task pumps for
// paints only); releasing it wakes the loop for them.
void HoldQueuedMessages(bool Hold);
// The toolkit's drag events over a widget, handed to the drop target of the
// window under the pointer (the drag-and-drop unit).
void HandleDragEvent(QEvent* Event);
// Calls the hooks of a kind.
void CallHooks(Integer Kind, Integer Code, WPARAM WParam, LPARAM LParam);
// Mouse routing used by the widget and by SendMouseInput.
void RouteMouse(UINT Msg, TPoint ScreenPoint, WPARAM Keys, Integer WheelDelta);
// Keypad: the key came from the numeric keypad (its scan code, not the main block's).
void RouteKey(Word Key, bool Down, const std::u16string& Text, bool Keypad = false);
// Corrects the modifier keys' state to what the window system reports with a
// key: a release that went to another window (a desktop dialog, a menu) must
// not leave Ctrl or Alt held for the next key.
void SyncModifierKeys(bool Shift, bool Ctrl, bool Alt);
// The key data bits 16 to 24 (scan code, extended flag) of a key.
LPARAM KeyScanBits(Word Key, bool Keypad);
// The window the mouse was last over, and its forgetting when windows go.
void ForgetWindow(HWND Wnd);
// Applies the cursor of the window under the mouse.
void ApplyCursor(HWND Wnd, HCURSOR Cursor);

class TWindowWidget : public QWidget {
public:
  TWindowWidget(HWND Wnd, QWidget* Parent, Qt::WindowFlags Flags);
  HWND Wnd() const { return FWnd; }
  bool Placing = false;  // set while we move the widget ourselves

protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void keyReleaseEvent(QKeyEvent* Event) override;
  void inputMethodEvent(QInputMethodEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dragLeaveEvent(QDragLeaveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;
  void leaveEvent(QEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  bool focusNextPrevChild(bool) override { return false; }

private:
  void TopLevelGeometryChanged();
  HWND FWnd;
};

}  // namespace win
