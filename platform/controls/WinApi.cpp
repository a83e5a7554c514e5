// Windows: the handle records, their geometry, the widgets that show them,
// painting and device contexts on the retained surfaces, scroll bars.
#include "platform/controls/WinApi.h"
#include "platform/controls/NativeWindows.h"
#include "platform/controls/InputMethod.h"
#include "platform/controls/qt_Window.h"
#include "platform/controls/ScreenImage.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace win {

namespace {
// The handles that still stand for a window. Live looks pointers up here by value, which is why a
// stale handle can be tested without touching freed memory. The set is allocated once and not
// destroyed at exit, so code that runs late can still ask it.
std::unordered_set<HWND>& LiveSet() {
  static auto* S = new std::unordered_set<HWND>;
  return *S;
}
// Top-level windows from front to back: the first entry is the topmost. AllocateHWnd does not
// enter its message-only windows here, so painting and hit testing do not meet them.
std::vector<HWND>& TopLevels() {
  static auto* V = new std::vector<HWND>;
  return *V;
}
// DCs handed out on window surfaces, so that a window going away while one
// is still in use keeps its surface alive.
std::unordered_map<HDC, HWND>& OpenDCs() {
  static auto* M = new std::unordered_map<HDC, HWND>;
  return *M;
}
// The DCs among them that GetWindowDC gave out.
std::unordered_set<HDC>& WindowDCs() {
  static auto* S = new std::unordered_set<HDC>;
  return *S;
}
// Holds the surfaces DestroyWindow takes out of a window whose DCs are still open. Such a DC draws
// through a plain pointer to the surface, so freeing the surface together with the window would
// leave it dangling.
std::vector<std::unique_ptr<TGdiSurface>>& OrphanSurfaces() {
  static auto* V = new std::vector<std::unique_ptr<TGdiSurface>>;
  return *V;
}
constexpr Integer CaptionHeight = 19;
constexpr Integer ToolCaptionHeight = 15;

// A window with the child bit but no parent counts as top-level too. A false answer therefore
// guarantees that W->Parent is set, and callers use it without a further test.
bool IsTopLevel(HWND W) { return !(W->Style & WS_CHILD) || !W->Parent; }

// Takes the outer rectangle and removes the caption and frame, then the border, menu bar and
// scroll bars. A window of 200 by 100 with a caption and a thick frame loses 4 + 4 across and 23 +
// 4 down, which leaves 192 by 73 before the inner parts. A window too small for its insets gets a
// size of 0, not a negative one.
TSize ClientSize(HWND W) {
  const TRect E = ExternalInsets(W), I = InternalInsets(W);
  return {std::max(0, W->Rect.Width() - E.Left - E.Right - I.Left - I.Right),
          std::max(0, W->Rect.Height() - E.Top - E.Bottom - I.Top - I.Bottom)};
}

// The region is in client coordinates and belongs to the caller, who has to delete it.
HRGN ClientRegion(HWND W) {
  const TSize S = ClientSize(W);
  return CreateRectRgn(0, 0, S.cx, S.cy);
}

// Parent and the child bit choose the list to search, so this must run while both still have their
// old values. SetParent takes the window out first and changes them afterwards.
void RemoveFromZOrder(HWND W) {
  auto& V = W->Parent && (W->Style & WS_CHILD) ? W->Parent->Children : TopLevels();
  V.erase(std::remove(V.begin(), V.end(), W), V.end());
}

// The front of the list is the top of the stack; hit testing walks it in that order and takes the
// first match.
void InsertInZOrder(HWND W, bool Top) {
  auto& V = W->Parent && (W->Style & WS_CHILD) ? W->Parent->Children : TopLevels();
  if (Top) V.insert(V.begin(), W);
  else V.push_back(W);
}

Qt::WindowFlags TopLevelFlags(HWND W) {
  Qt::WindowFlags F = Qt::Window;
  // WS_CAPTION is a mask of two bits, the border and the dialog frame. A test for non-zero would
  // take a plain border for a caption, so the whole mask is compared.
  if ((W->Style & WS_POPUP) && (W->Style & WS_CAPTION) != WS_CAPTION) {
    // A tool tip's type shares the popup bit, so the two are told apart by type,
    // not by bit. Other popups must not grab input: they become frameless tools.
    F = ((W->ExStyle & WS_EX_TOOLWINDOW) ? Qt::ToolTip : Qt::Tool) | Qt::FramelessWindowHint;
  } else if ((W->Style & WS_CAPTION) != WS_CAPTION) {
    F |= Qt::FramelessWindowHint;
  } else if (W->ExStyle & WS_EX_TOOLWINDOW) {
    F = Qt::Tool;
  }
  // Without a window manager the hint only makes Qt complain on every show.
  const bool Offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
  if ((W->ExStyle & WS_EX_TOPMOST) && !Offscreen) F |= Qt::WindowStaysOnTopHint;
  return F;
}

// Callers read ClientSize before they change something and pass it as Old. The surface gets its
// new size before WM_SIZE goes out, so a handler can draw at once. That handler may also destroy
// the window, so a caller that goes on using W has to ask Live again.
void ClientSizeMaybeChanged(HWND W, TSize Old) {
  const TSize New = ClientSize(W);
  if (New == Old) return;
  W->Surface->Resize(New.cx, New.cy);
  InvalidateRect(W, nullptr, true);
  SendMessage(W, WM_SIZE, SIZE_RESTORED, MAKELPARAM(New.cx, New.cy));
}

// Brings the two Qt scroll bars into line with the window's own records. A bar's widget is made
// when the bar is first shown and is merely hidden afterwards. User actions on it come back as
// WM_HSCROLL or WM_VSCROLL.
void PlaceScrollBars(HWND W) {
  if (!W->Widget) return;
  const TRect E = ExternalInsets(W);
  const Integer Wd = W->Rect.Width() - E.Left - E.Right, Ht = W->Rect.Height() - E.Top - E.Bottom;
  const TRect I = InternalInsets(W);
  for (Integer Bar = 0; Bar < 2; ++Bar) {
    TScrollBarState& S = W->Bars[Bar];
    if (!S.Shown) {
      if (S.Widget) S.Widget->hide();
      continue;
    }
    if (!S.Widget) {
      S.Widget = NewScrollBarWidget(W, Bar, W->Widget);
      // The handlers outlive this call, so they keep the handle and ask Live about it each time. A
      // scroll message may well destroy the window.
      HWND Owner = W;
      QObject::connect(S.Widget, &QAbstractSlider::actionTriggered, S.Widget, [Owner, Bar](int Action) {
        Guarded([&] {
          if (!Live(Owner)) return;
          QScrollBar* B = Owner->Bars[Bar].Widget;
          Word Code = SB_ENDSCROLL;
          switch (Action) {
            case QAbstractSlider::SliderSingleStepAdd: Code = SB_LINEDOWN; break;
            case QAbstractSlider::SliderSingleStepSub: Code = SB_LINEUP; break;
            case QAbstractSlider::SliderPageStepAdd: Code = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: Code = SB_PAGEUP; break;
            case QAbstractSlider::SliderToMinimum: Code = SB_TOP; break;
            case QAbstractSlider::SliderToMaximum: Code = SB_BOTTOM; break;
            case QAbstractSlider::SliderMove: Code = SB_THUMBTRACK; break;
            default: return;
          }
          // Qt has moved the slider for this action but not yet taken over the value, so
          // sliderPosition is where the bar wants to go.
          const Integer Pos = B->sliderPosition();
          // The drag position is kept in the record because sliderReleased and GetScrollInfo read
          // it from there later.
          if (Code == SB_THUMBTRACK) Owner->Bars[Bar].Info.nTrackPos = Pos;
          SendMessage(Owner, Bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(Code, Pos), 0);
          // A click or page step is finished at once with SB_ENDSCROLL. A drag goes on, and gets
          // its end from the sliderReleased handler below.
          if (Code != SB_THUMBTRACK && Live(Owner)) {
            SendMessage(Owner, Bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
          }
        });
        // The window decides the position; the bar shows what it set.
        if (Live(Owner) && Action != QAbstractSlider::SliderMove) {
          // After this handler Qt adopts the slider position as the value, so putting it back to
          // nPos makes the window's choice the final one. A window that ignored the message keeps
          // its old position. The blocker stops this correction from emitting signals that would
          // enter the handler again.
          QScrollBar* B = Owner->Bars[Bar].Widget;
          QSignalBlocker Block(B);
          B->setSliderPosition(Owner->Bars[Bar].Info.nPos);
        }
      });
      // Ends a drag with the last tracked position, first as SB_THUMBPOSITION and then as
      // SB_ENDSCROLL. The second message is dropped when the first destroyed the window.
      QObject::connect(S.Widget, &QAbstractSlider::sliderReleased, S.Widget, [Owner, Bar] {
        Guarded([&] {
          if (!Live(Owner)) return;
          const Integer Pos = Owner->Bars[Bar].Info.nTrackPos;
          const UINT Msg = Bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
          SendMessage(Owner, Msg, MAKEWPARAM(SB_THUMBPOSITION, Pos), 0);
          if (Live(Owner)) SendMessage(Owner, Msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        });
      });
    }
    QScrollBar* B = S.Widget;
    // The signals stay blocked while range and value are set, so a change made by the program is
    // not reported back to the window as a scroll.
    QSignalBlocker Block(B);
    const SCROLLINFO& In = S.Info;
    const Integer Page = static_cast<Integer>(In.nPage);
    // The last position shows the last full page: a range of 0 to 99 with a page of 10 ends at 99
    // - 9 = 90. A page of 0 takes nothing off, and a page larger than the range leaves just nMin.
    B->setRange(In.nMin, std::max(In.nMin, In.nMax - std::max(Page - 1, 0)));
    B->setPageStep(std::max(Page, 1));
    B->setSingleStep(1);
    B->setValue(In.nPos);
    B->setEnabled(S.Enabled);
    // The insets already contain the bars. With a width of 200, a border of 2 and a bar of 16,
    // I.Right is 18: the vertical bar starts at 182 and leaves the 2 border pixels free at the
    // edge. Both bars stop short of the corner they share.
    if (Bar == SB_VERT)
      B->setGeometry(Wd - I.Right, I.Top, S.Size, Ht - I.Top - I.Bottom);
    else
      B->setGeometry(I.Left, Ht - I.Bottom, Wd - I.Left - I.Right, S.Size);
    B->update();
    B->show();
  }
}

QRegion ToQRegion(HRGN R, Integer Dx, Integer Dy) {
  QRegion Q;
  for (const TRect& Rc : GetRegionRects(R))
    Q += QRect(Rc.Left + Dx, Rc.Top + Dy, Rc.Width(), Rc.Height());
  return Q;
}

// The update region and erase flag are dropped; answers the region (owned).
HRGN TakeUpdateRegion(HWND W) {
  // Only the region leaves the window here. EraseNeeded stays as it is, and BeginPaint and
  // ValidateRect clear it themselves.
  HRGN R = W->UpdateRgn;
  W->UpdateRgn = nullptr;
  return R;
}

// Paints a window before its children. A hidden window, or one with redrawing switched off, ends
// the walk for its whole branch, and its pending regions stay for a later pass. The child list is
// copied because a paint handler may add or destroy windows, and each child is checked with Live
// on entry.
void PaintTree(HWND W) {
  if (!Live(W) || !W->Visible || W->RedrawOff) return;
  if (W->UpdateRgn || W->FramePending) UpdateWindow(W);
  if (!Live(W)) return;
  const std::vector<HWND> Kids = W->Children;
  for (HWND C : Kids) PaintTree(C);
}

// Stays true from the first invalidation until UpdateAllWindows starts, so that many invalidations
// in a row wake the loop once.
bool PaintScheduled = false;

void SchedulePaint() {
  if (PaintScheduled) return;
  PaintScheduled = true;
  WakeLoop();
}

// The frame waits for WM_NCPAINT, sent before the next WM_PAINT of the window.
void InvalidateFrame(HWND W) {
  if (!W->Widget) return;
  W->FramePending = true;
  SchedulePaint();
}

// Copies Source (image coordinates) of a 32-bit image onto the painter at Dest.
void DrawDibPart(QPainter& P, const TDibImage& Img, const QRect& Source, QPoint Dest) {
  // Source may reach beyond the image. The part cut off at the left or top moves the target as
  // well: a source that starts at column -3 is drawn 3 pixels to the right of Dest.
  const QRect S = Source.intersected(QRect(0, 0, Img.Width, Img.Height));
  if (S.isEmpty()) return;
  QImage Part(S.width(), S.height(), QImage::Format_RGB32);
  for (Integer Y = 0; Y < S.height(); ++Y)
    std::memcpy(Part.scanLine(Y), Img.Row(S.top() + Y) + static_cast<size_t>(S.left()) * 4,
                static_cast<size_t>(S.width()) * 4);
  P.drawImage(Dest + (S.topLeft() - Source.topLeft()), Part);
}

// Copies a rectangle of pixels between two 32-bit images of a window: From at
// (Sx, Sy) onto To at (Dx, Dy), clipped to both.
void CopyPixels(const TDibImage& From, Integer Sx, Integer Sy, TDibImage& To, Integer Dx, Integer Dy,
                Integer Width, Integer Height) {
  // Each negative start is moved to 0 and the other side moves with it. Sx = -5, Dx = 10 and Width
  // = 20 become Sx = 0, Dx = 15 and Width = 15. The destination steps can only raise Sx and Sy, so
  // what the first two lines put right stays right.
  if (Sx < 0) { Dx -= Sx; Width += Sx; Sx = 0; }
  if (Sy < 0) { Dy -= Sy; Height += Sy; Sy = 0; }
  if (Dx < 0) { Sx -= Dx; Width += Dx; Dx = 0; }
  if (Dy < 0) { Sy -= Dy; Height += Dy; Dy = 0; }
  // What remains to the right of and below the start point in either image limits the size.
  // Without overlap this falls to zero or less, and nothing is copied.
  Width = std::min({Width, From.Width - Sx, To.Width - Dx});
  Height = std::min({Height, From.Height - Sy, To.Height - Dy});
  if (Width <= 0 || Height <= 0) return;
  for (Integer Y = 0; Y < Height; ++Y)
    std::memcpy(To.Row(Dy + Y) + static_cast<size_t>(Dx) * 4, From.Row(Sy + Y) + static_cast<size_t>(Sx) * 4,
                static_cast<size_t>(Width) * 4);
}
}  // namespace

// Answers the handle itself while its window exists, and null otherwise. An answer holds only
// until the next message is sent, because a handler may destroy the window; hence the repeated
// calls after SendMessage in this file.
HWND Live(HWND Wnd) { return Wnd && LiveSet().count(Wnd) ? Wnd : nullptr; }

void EnsureWidgetApplication() {
  if (auto* App = QCoreApplication::instance()) {
    if (!qobject_cast<QApplication*>(App))
      throw EInvalidOperation("windows need the widget application, but a plain one was started first");
    return;
  }
  // With no platform chosen and no display to connect to, Qt would end the program at start. The
  // off-screen platform lets windows be created and painted in memory.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps referring to the argument count and array, so both need static storage.
  static int Argc = 1;
  static char Name[] = "Brantel";
  static char* Argv[] = {Name, nullptr};
  // The off-screen platform reports every raise of a tool tip or frameless
  // window; it has no stacking to change, so the note says nothing.
  static QtMessageHandler Previous = qInstallMessageHandler(
      [](QtMsgType Type, const QMessageLogContext& Context, const QString& Msg) {
        if (Msg.startsWith(QLatin1String("This plugin does not support raise()"))) return;
        if (Previous) Previous(Type, Context, Msg);
      });
  // Lives to the end of the run, as the drawing layer's fonts expect.
  auto* App = new QApplication(Argc, Argv);
  // The toolkit took the numeric locale from the environment.
  PinNumericLocale();
  // Qt would otherwise leave its event loop by itself as soon as the last window closes.
  App->setQuitOnLastWindowClosed(false);
  QObject::connect(App, &QGuiApplication::applicationStateChanged, App, [](Qt::ApplicationState S) {
    Guarded([&] { SetApplicationActive(S == Qt::ApplicationActive); });
  });
}

namespace {
// False just for a top-level widget on the off-screen or minimal platform. A child widget is
// stacked by Qt inside its parent, so raising and lowering it works on those platforms as well.
// The platform name is read once, on the first call.
bool HasWindowManager(QWidget* Widget) {
  static const bool Offscreen = QGuiApplication::platformName() == QLatin1String("offscreen") ||
                                QGuiApplication::platformName() == QLatin1String("minimal");
  return !(Offscreen && Widget->isWindow());
}
}  // namespace

void RaiseWidget(QWidget* Widget) {
  if (HasWindowManager(Widget)) Widget->raise();
}
void LowerWidget(QWidget* Widget) {
  if (HasWindowManager(Widget)) Widget->lower();
}
void ActivateWidget(QWidget* Widget) {
  if (HasWindowManager(Widget) && Widget->isVisible() && !Widget->isActiveWindow()) Widget->activateWindow();
}

// The room taken by the caption and frame, which lie outside the Qt widget. The result holds four
// widths, not a rectangle's corners. A thick frame gives 4 at the sides and 4 + 19 = 23 on top; a
// tool window with a thin frame gives 3 and 3 + 15 = 18. Children and windows without a caption
// have none.
TRect ExternalInsets(HWND W) {
  if (!IsTopLevel(W) || (W->Style & WS_CAPTION) != WS_CAPTION) return {};
  Integer Frame = (W->Style & WS_THICKFRAME) ? 4 : 3;
  Integer Caption = (W->ExStyle & WS_EX_TOOLWINDOW) ? ToolCaptionHeight : CaptionHeight;
  return {Frame, Frame + Caption, Frame, Frame};
}

// The edges add up: a client edge together with a plain border makes 2 + 1 = 3 pixels on each
// side.
Integer BorderWidth(HWND W) {
  Integer B = 0;
  if (W->ExStyle & WS_EX_CLIENTEDGE) B += 2;
  if (W->ExStyle & WS_EX_STATICEDGE) B += 1;
  // WS_BORDER is one of the caption's bits. A window with a caption has its frame in the external
  // insets already, so it must not be counted a second time here.
  if ((W->Style & WS_BORDER) && ExternalInsets(W) == TRect{}) B += 1;
  if (!IsTopLevel(W) && (W->Style & WS_DLGFRAME) && !(W->Style & WS_BORDER)) B += 3;
  return B;
}

// The distances from the widget's edge to the client area, again as four widths. With a border of
// 2 and a menu bar of 19, the client area starts at 21 from the top. Scroll bars count while
// shown, so showing one or changing its size alters the client size.
TRect InternalInsets(HWND W) {
  const Integer B = BorderWidth(W);
  TRect R{B, B, B, B};
  if (W->MenuBar && IsTopLevel(W)) R.Top += W->MenuBarHeight;
  if (W->Bars[SB_VERT].Shown) R.Right += W->Bars[SB_VERT].Size;
  if (W->Bars[SB_HORZ].Shown) R.Bottom += W->Bars[SB_HORZ].Size;
  return R;
}

// A child's Rect is in the client coordinates of its parent. This function and ClientOrigin call
// each other up the chain of parents until a top-level window supplies screen coordinates.
TRect ScreenRect(HWND W) {
  if (IsTopLevel(W)) return W->Rect;
  const TPoint O = ClientOrigin(W->Parent);
  return {W->Rect.Left + O.X, W->Rect.Top + O.Y, W->Rect.Right + O.X, W->Rect.Bottom + O.Y};
}

// Measured from the outer corner, caption included. These are the coordinates of the frame surface
// and of a DC from GetWindowDC, not those of the widget.
TRect ClientRectInWindow(HWND W) {
  const TRect E = ExternalInsets(W), I = InternalInsets(W);
  const TSize S = ClientSize(W);
  return Bounds(E.Left + I.Left, E.Top + I.Top, S.cx, S.cy);
}

TPoint ClientOrigin(HWND W) {
  const TRect S = ScreenRect(W), E = ExternalInsets(W), I = InternalInsets(W);
  return {S.Left + E.Left + I.Left, S.Top + E.Top + I.Top};
}

// Carries the record over to the Qt widget: position, title, mask, scroll bars and visibility. The
// record is the master and the widget follows. Placing is set meanwhile so that the move and
// resize events caused here are not taken for a change made by the user.
void SyncWidget(HWND W) {
  if (!W->Widget) return;
  TWindowWidget* Wd = W->Widget;
  Wd->Placing = true;
  const TRect E = ExternalInsets(W);
  // The widget of a top-level window covers just the part inside the caption and frame, so its
  // geometry is the outer rectangle less the external insets.
  if (IsTopLevel(W)) {
    Wd->setGeometry(W->Rect.Left + E.Left, W->Rect.Top + E.Top,
                    std::max(0, W->Rect.Width() - E.Left - E.Right),
                    std::max(0, W->Rect.Height() - E.Top - E.Bottom));
    Wd->setWindowTitle(QString::fromStdString(W->Text));
  } else {
    // Qt places a child relative to the parent's widget, while Rect counts from the parent's
    // client area. The parent's border and menu bar make up the difference.
    const TRect PI = InternalInsets(W->Parent);
    Wd->setGeometry(W->Rect.Left + PI.Left, W->Rect.Top + PI.Top, W->Rect.Width(), W->Rect.Height());
  }
  if (W->MenuBar) W->MenuBar->setGeometry(0, 0, std::max(0, W->Rect.Width() - E.Left - E.Right), W->MenuBarHeight);
  // The region counts from the outer corner of the window and the mask from the widget's, so the
  // external insets are taken off.
  if (W->WindowRgn) Wd->setMask(ToQRegion(W->WindowRgn, -E.Left, -E.Top));
  else Wd->clearMask();
  PlaceScrollBars(W);
  Wd->setEnabled(true);  // input is routed by this layer, enabled or not
  // Whether the widget itself is hidden, not whether it shows: a child
  // hidden while an ancestor is hidden must stay hidden when that shows.
  if (Wd->isHidden() == W->Visible) Wd->setVisible(W->Visible);
  Wd->Placing = false;
}

// Passing null removes the bar and gives its height back to the client area. The old client size
// is read before anything changes, because ClientSizeMaybeChanged compares against it at the end.
void SetMenuBarWidget(HWND Wnd, QWidget* Bar, Integer Height) {
  HWND W = Live(Wnd);
  if (!W || !IsTopLevel(W)) return;
  const TSize Old = ClientSize(W);
  // The replaced bar is deleted once control is back in the event loop, so the call may come from
  // a handler of that very bar.
  if (W->MenuBar && W->MenuBar != Bar) W->MenuBar->deleteLater();
  W->MenuBar = Bar;
  W->MenuBarHeight = Bar ? Height : 0;
  if (Bar) Bar->setEnabled(W->Enabled);
  SyncWidget(W);
  if (Bar) Bar->show();
  // The children keep their client coordinates, which now lie lower.
  for (HWND C : W->Children) SyncWidget(C);
  ClientSizeMaybeChanged(W, Old);
}

// Keeps the overlapping top left part of the old picture and makes the rest white. A window that
// grows thus shows its former contents until it is painted again.
void TWindowSurface::Resize(Integer Width, Integer Height) {
  if (FImage && FImage->Width == Width && FImage->Height == Height) return;
  auto Img = TDibImage::Create(Width, Height, 32);
  std::fill(Img->Bits.begin(), Img->Bits.end(), Byte(0xFF));
  // A surface of no width has no rows to copy (and no pixel memory at all).
  if (FImage) {
    const Integer W = std::min(Width, FImage->Width), H = std::min(Height, FImage->Height);
    if (W > 0)
      for (Integer Y = 0; Y < H; ++Y) std::memcpy(Img->Row(Y), FImage->Row(Y), static_cast<size_t>(W) * 4);
  }
  FImage = std::move(Img);
}

// Unlike the client surface, a frame image of a new size starts white and keeps nothing. With the
// size unchanged, the frame drawn earlier stays.
void TFrameSurface::Fit(Integer Width, Integer Height) {
  if (FImage && FImage->Width == Width && FImage->Height == Height) return;
  FImage = TDibImage::Create(std::max(0, Width), std::max(0, Height), 32);
  std::fill(FImage->Bits.begin(), FImage->Bits.end(), Byte(0xFF));
}

// Puts the current client pixels into the whole-window image, so that whoever opens a window DC
// finds the client area there as it looks now.
void TFrameSurface::TakeClient() {
  HWND W = Live(FOwner);
  const TDibImage* Client = W && W->Surface ? W->Surface->Image() : nullptr;
  if (!FImage || !Client) return;
  const TRect C = ClientRectInWindow(W);
  CopyPixels(*Client, 0, 0, *FImage, C.Left, C.Top, C.Width(), C.Height());
}

// Called for drawing that reached the whole-window image. The client part of it is copied back to
// the client surface, which is the one paintEvent shows for that area. The comparison with
// W->Frame ignores a surface the window no longer owns.
void TFrameSurface::Changed(const TRect& Area) {
  HWND W = Live(FOwner);
  if (!W || !W->Widget || W->Frame.get() != this || !FImage) return;
  // What landed in the client area belongs to the client surface.
  const TRect C = ClientRectInWindow(W);
  const TRect In{std::max(Area.Left, C.Left), std::max(Area.Top, C.Top), std::min(Area.Right, C.Right),
                 std::min(Area.Bottom, C.Bottom)};
  if (In.Width() > 0 && In.Height() > 0 && W->Surface && W->Surface->Image()) {
    CopyPixels(*FImage, In.Left, In.Top, *W->Surface->Image(), In.Left - C.Left, In.Top - C.Top, In.Width(),
               In.Height());
    // The client surface reports its change to this object through ClientChanged. The flag ends
    // that round trip, which would copy the same pixels back again.
    FWritingBack = true;
    W->Surface->Changed({In.Left - C.Left, In.Top - C.Top, In.Right - C.Left, In.Bottom - C.Top});
    FWritingBack = false;
  }
  // The widget begins inside the caption and frame, so window coordinates lose the external
  // insets.
  const TRect E = ExternalInsets(W);
  W->Widget->update(QRect(Area.Left - E.Left, Area.Top - E.Top, Area.Width(), Area.Height()));
}

// The other direction: client drawing is carried into the whole-window image while a window DC is
// open. With none open it can be left out, since GetWindowDC takes a fresh copy of the client area
// each time.
void TFrameSurface::ClientChanged(const TRect& Area) {
  HWND W = Live(FOwner);
  const TDibImage* Client = W && W->Surface ? W->Surface->Image() : nullptr;
  if (WindowDCsOpen <= 0 || FWritingBack || !FImage || !Client) return;
  const TRect C = ClientRectInWindow(W);
  CopyPixels(*Client, Area.Left, Area.Top, *FImage, C.Left + Area.Left, C.Top + Area.Top, Area.Width(),
             Area.Height());
}

void TWindowSurface::Changed(const TRect& Area) {
  HWND W = Live(FOwner);
  if (!W || !W->Widget || W->Surface.get() != this) return;
  if (W->Frame) W->Frame->ClientChanged(Area);
  // Client coordinates become widget coordinates by adding the internal insets. The update merely
  // queues a repaint, in which paintEvent copies the area from the surface.
  const TRect I = InternalInsets(W);
  W->Widget->update(QRect(Area.Left + I.Left, Area.Top + I.Top, Area.Width(), Area.Height()));
}

// --- The widget ---------------------------------------------------------------

TWindowWidget::TWindowWidget(HWND Wnd, QWidget* Parent, Qt::WindowFlags Flags)
    : QWidget(Parent, Flags), FWnd(Wnd) {
  // These two attributes tell Qt not to clear the widget beforehand, which puts paintEvent under
  // the duty to fill the whole exposed area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, Qt reports moves just while a button is held down.
  setMouseTracking(true);
  // Keyboard focus within Qt stays with top-level widgets. Which child window has the focus is
  // this layer's own affair, so keys arrive at the top and are passed to RouteKey.
  setFocusPolicy(Parent ? Qt::NoFocus : Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, Parent == nullptr);
}

void TWindowWidget::paintEvent(QPaintEvent* Event) {
  HWND W = Live(FWnd);
  if (!W) return;
  // Pending painting is done first, so that the copy below shows the finished surface. The
  // handlers may resize or destroy the window, so it is checked again and the insets are read
  // afterwards.
  if ((W->UpdateRgn || W->FramePending) && !W->RedrawOff) Guarded([&] { UpdateWindow(W); });
  if (!Live(W)) return;
  QPainter P(this);
  const TRect I = InternalInsets(W), E = ExternalInsets(W);
  const QRect All = rect();
  const QRect Want = Event->rect().intersected(All);
  const TSize Cs = ClientSize(W);
  const QRect ClientArea(I.Left, I.Top, Cs.cx, Cs.cy);
  // The frame as WM_NCPAINT drew it (white before it first did).
  const TDibImage* FrameImg = W->Frame ? W->Frame->Image() : nullptr;
  // Goes over the exposed area outside the client area. The frame image counts from the outer
  // corner, so widget positions are moved by the external insets to find their pixels.
  for (const QRect& R : QRegion(Want) - ClientArea) {
    if (FrameImg) DrawDibPart(P, *FrameImg, R.translated(E.Left, E.Top), R.topLeft());
    else P.fillRect(R, Qt::white);
  }
  // With both bars shown, neither covers the corner between them. It is as wide and high as the
  // bars, so the border is taken off the insets again.
  const Integer Border = BorderWidth(W);
  if (W->Bars[SB_VERT].Shown && W->Bars[SB_HORZ].Shown)
    P.fillRect(All.width() - I.Right, All.height() - I.Bottom, I.Right - Border, I.Bottom - Border,
               QColor(240, 240, 240));
  // The widget paints opaquely: whatever the surface does not cover yet (a
  // native window exposed before its surface is sized) is filled, not left
  // to show stale or black pixels.
  const TDibImage* Img = W->Surface ? W->Surface->Image() : nullptr;
  const QRect Client(I.Left, I.Top, Img ? Img->Width : 0, Img ? Img->Height : 0);
  for (const QRect& R : QRegion(Want.intersected(ClientArea)) - Client) P.fillRect(R, Qt::white);
  // Without an image Client is empty and so is Need. Past the test below, Img is therefore known
  // to be set.
  const QRect Need = Want.intersected(Client);
  if (Need.isEmpty()) return;
  DrawDibPart(P, *Img, Need.translated(-I.Left, -I.Top), Need.topLeft());
}

namespace {
WPARAM QtKeys(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Mods) {
  WPARAM K = 0;
  if (Buttons & Qt::LeftButton) K |= MK_LBUTTON;
  if (Buttons & Qt::RightButton) K |= MK_RBUTTON;
  if (Buttons & Qt::MiddleButton) K |= MK_MBUTTON;
  if (Mods & Qt::ShiftModifier) K |= MK_SHIFT;
  if (Mods & Qt::ControlModifier) K |= MK_CONTROL;
  return K;
}
TPoint GlobalPoint(const QPointF& P) { return {static_cast<Integer>(P.x()), static_cast<Integer>(P.y())}; }
// The 0 for other buttons makes the event handlers below drop the event.
UINT ButtonMsg(Qt::MouseButton B, UINT Left, UINT Right, UINT Middle) {
  switch (B) {
    case Qt::LeftButton: return Left;
    case Qt::RightButton: return Right;
    case Qt::MiddleButton: return Middle;
    default: return 0;
  }
}
}  // namespace

// The event goes on with its screen position and without this widget's handle, so the result does
// not rest on which child widget Qt delivered it to.
void TWindowWidget::mousePressEvent(QMouseEvent* E) {
  const UINT M = ButtonMsg(E->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
  if (M) RouteMouse(M, GlobalPoint(E->globalPosition()), QtKeys(E->buttons(), E->modifiers()), 0);
}
void TWindowWidget::mouseReleaseEvent(QMouseEvent* E) {
  const UINT M = ButtonMsg(E->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
  if (M) RouteMouse(M, GlobalPoint(E->globalPosition()), QtKeys(E->buttons(), E->modifiers()), 0);
}
// Qt sends this event in place of the second press, so a double click arrives as down, up, double
// click, up.
void TWindowWidget::mouseDoubleClickEvent(QMouseEvent* E) {
  const UINT M = ButtonMsg(E->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
  if (M) RouteMouse(M, GlobalPoint(E->globalPosition()), QtKeys(E->buttons(), E->modifiers()), 0);
}
void TWindowWidget::mouseMoveEvent(QMouseEvent* E) {
  RouteMouse(WM_MOUSEMOVE, GlobalPoint(E->globalPosition()), QtKeys(E->buttons(), E->modifiers()), 0);
}
void TWindowWidget::wheelEvent(QWheelEvent* E) {
  // Only the vertical part of the wheel is used. The event is accepted even when that part is 0,
  // which keeps Qt from offering it to the parent widget as well.
  const Integer Delta = E->angleDelta().y();
  if (Delta != 0)
    RouteMouse(WM_MOUSEWHEEL, GlobalPoint(E->globalPosition()), QtKeys(E->buttons(), E->modifiers()), Delta);
  E->accept();
}
void TWindowWidget::leaveEvent(QEvent*) {
  // Leaving a child's widget is no news for the window as a whole, so just the top-level widget
  // reports it. The event brings no position here, hence the question to QCursor.
  if (!IsTopLevel(FWnd)) return;
  const QPoint G = QCursor::pos();
  RouteMouse(WM_MOUSELEAVE, {G.x(), G.y()}, 0, 0);
}

namespace {
Word QtKeyToVk(const QKeyEvent* E) {
  const int K = E->key();
  // Keypad digits have the same Qt key codes as the digit row and differ by this modifier alone.
  // Their test must come first: keypad 7 gives VK_NUMPAD0 + 7, while 7 in the row gives '7'.
  const bool Pad = E->modifiers() & Qt::KeypadModifier;
  if (Pad && K >= Qt::Key_0 && K <= Qt::Key_9) return static_cast<Word>(VK_NUMPAD0 + (K - Qt::Key_0));
  if (K >= Qt::Key_A && K <= Qt::Key_Z) return static_cast<Word>('A' + (K - Qt::Key_A));
  if (K >= Qt::Key_0 && K <= Qt::Key_9) return static_cast<Word>('0' + (K - Qt::Key_0));
  if (K >= Qt::Key_F1 && K <= Qt::Key_F12) return static_cast<Word>(VK_F1 + (K - Qt::Key_F1));
  switch (K) {
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    // Qt reports Shift+Tab as a key of its own. Both become VK_TAB, and the shift state tells them
    // apart.
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Plus: return Pad ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return Pad ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Slash: return Pad ? VK_DIVIDE : 0xBF;
    case Qt::Key_Period: return Pad ? VK_DECIMAL : 0xBE;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    // The 0 stands for a key without a code, and both key handlers then send nothing on.
    default: return 0;
  }
}
}  // namespace

void TWindowWidget::keyPressEvent(QKeyEvent* E) {
  const Word Vk = QtKeyToVk(E);
  // A modifier pressed or released while another program had the keyboard left no event here, so
  // ordinary keys bring the recorded state up to date before they are routed. The modifiers' own
  // events are excluded because they are routed as keys themselves.
  if (Vk != VK_SHIFT && Vk != VK_CONTROL && Vk != VK_MENU && Vk != VK_LSHIFT && Vk != VK_RSHIFT &&
      Vk != VK_LCONTROL && Vk != VK_RCONTROL && Vk != VK_LMENU && Vk != VK_RMENU) {
    const Qt::KeyboardModifiers M = E->modifiers();
    SyncModifierKeys(M & Qt::ShiftModifier, M & Qt::ControlModifier, M & Qt::AltModifier);
  }
  const QString T = E->text();
  std::u16string Text(reinterpret_cast<const char16_t*>(T.utf16()), static_cast<size_t>(T.size()));
  if (Vk) RouteKey(Vk, true, Text, (E->modifiers() & Qt::KeypadModifier) != 0);
  E->accept();
}
void TWindowWidget::inputMethodEvent(QInputMethodEvent* E) {
  // Only committed text is passed on. An event that merely changes the composition has an empty
  // commit string and delivers nothing.
  const QString T = E->commitString();
  if (!T.isEmpty())
    DeliverInputMethodText(std::u16string(reinterpret_cast<const char16_t*>(T.utf16()), static_cast<size_t>(T.size())));
  E->accept();
}

QVariant TWindowWidget::inputMethodQuery(Qt::InputMethodQuery Query) const {
  // The composition is shown by the input method itself.
  if (Query == Qt::ImEnabled) return true;
  return QWidget::inputMethodQuery(Query);
}

void TWindowWidget::dragEnterEvent(QDragEnterEvent* E) { HandleDragEvent(E); }
void TWindowWidget::dragMoveEvent(QDragMoveEvent* E) { HandleDragEvent(E); }
void TWindowWidget::dragLeaveEvent(QDragLeaveEvent* E) { HandleDragEvent(E); }
void TWindowWidget::dropEvent(QDropEvent* E) { HandleDragEvent(E); }

void TWindowWidget::keyReleaseEvent(QKeyEvent* E) {
  const Word Vk = QtKeyToVk(E);
  // Qt breaks a held key into pairs of release and press. Dropping the repeated releases leaves a
  // run of downs with a single up at the end.
  if (Vk && !E->isAutoRepeat()) RouteKey(Vk, false, u"", (E->modifiers() & Qt::KeypadModifier) != 0);
  E->accept();
}

void TWindowWidget::closeEvent(QCloseEvent* E) {
  E->ignore();  // the window's own close handling decides
  // A local copy, because WM_CLOSE may destroy the window and delete this widget with it.
  HWND W = FWnd;
  Guarded([&] { SendMessage(W, WM_CLOSE, 0, 0); });
}

// Handles moves and resizes that came from outside, such as the user dragging the window. The
// external insets are added back: a widget at (104, 123) with insets of 4 and 23 means a window at
// (100, 100). Changes made by SyncWidget are ignored through Placing, and an equal rectangle ends
// the exchange between widget and record.
void TWindowWidget::TopLevelGeometryChanged() {
  HWND W = Live(FWnd);
  if (!W || Placing || !IsTopLevel(W) || !isVisible()) return;
  const TRect E = ExternalInsets(W);
  const QRect G = geometry();
  const TRect R{G.x() - E.Left, G.y() - E.Top, G.x() + G.width() + E.Right, G.y() + G.height() + E.Bottom};
  if (R == W->Rect) return;
  Guarded([&] {
    SetWindowPos(W, nullptr, R.Left, R.Top, R.Width(), R.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  });
}
void TWindowWidget::resizeEvent(QResizeEvent*) { TopLevelGeometryChanged(); }
void TWindowWidget::moveEvent(QMoveEvent*) { TopLevelGeometryChanged(); }

void TWindowWidget::changeEvent(QEvent* E) {
  if (E->type() == QEvent::ActivationChange && isWindow() && isActiveWindow()) {
    HWND W = FWnd;
    Guarded([&] {
      // The comparison keeps an activation that started in this layer from being carried out a
      // second time when Qt reports it.
      if (Live(W) && GetActiveWindow() != W) SetActiveWindow(W);
    });
  }
  QWidget::changeEvent(E);
}

}  // namespace win

using namespace win;

// --- Creation and destruction ------------------------------------------------------

HWND CreateWindowEx(Cardinal ExStyle, const std::string& Caption, Cardinal Style, Integer X,
                    Integer Y, Integer Width, Integer Height, HWND Parent, TWndProc Proc) {
  EnsureWidgetApplication();
  if (Parent && !Live(Parent)) throw EInvalidOperation("parent window is gone");
  // A parent without WS_CHILD is allowed and acts as the owner: the window stays top-level and is
  // destroyed along with that owner.
  if ((Style & WS_CHILD) && !Parent) throw EInvalidOperation("a child window needs a parent");
  auto* W = new TWndHandleTag;
  W->Proc = std::move(Proc);
  W->Parent = Parent;
  // The visible bit is left out of the record and acted on at the very end, after WM_CREATE, so
  // that the window is complete when it is first shown.
  W->Style = Style & ~WS_VISIBLE;
  W->ExStyle = ExStyle;
  W->Rect = Bounds(X, Y, std::max(0, Width), std::max(0, Height));
  W->Enabled = !(Style & WS_DISABLED);
  W->Text = Caption;
  // From here on Live knows the handle. This has to precede the invalidations and messages below,
  // since they ignore handles that are not in the set.
  LiveSet().insert(W);
  InsertInZOrder(W, true);
  W->Surface = std::make_unique<TWindowSurface>(W);
  const TSize S = ClientSize(W);
  W->Surface->Resize(S.cx, S.cy);
  // An owned window gets no Qt parent, so Qt neither places it inside its owner nor deletes it
  // with the owner.
  QWidget* ParentWidget = (Style & WS_CHILD) ? Parent->Widget : nullptr;
  W->Widget = new TWindowWidget(W, ParentWidget, ParentWidget ? Qt::Widget : TopLevelFlags(W));
  SyncWidget(W);
  InvalidateRect(W, nullptr, true);
  InvalidateFrame(W);
  SendMessage(W, WM_CREATE, 0, 0);
  if (Live(W) && (Style & WS_VISIBLE)) ShowWindow(W, SW_SHOW);
  return W;
}

// Makes a window that has no widget, surface or place in the stacking order and serves to receive
// messages. They go to Method, whose Result becomes the answer. With an empty Method,
// DefWindowProc answers instead.
HWND AllocateHWnd(std::function<void(TMessage& Message)> Method) {
  auto* W = new TWndHandleTag;
  W->MessageOnly = true;
  W->Proc = [Method = std::move(Method)](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
    TMessage M{Msg, WParam, LParam, 0};
    if (Method) Method(M);
    else return DefWindowProc(Wnd, Msg, WParam, LParam);
    return M.Result;
  };
  LiveSet().insert(W);
  return W;
}

void DeallocateHWnd(HWND Wnd) { DestroyWindow(Wnd); }

// Takes a window down from the outside in: WM_DESTROY goes out while the window and its children
// still exist, then the children go, then the timers and owned windows. Only after that does the
// handle become invalid and its widget and surfaces go. The answer is false for an unknown handle
// or a window already being destroyed.
bool DestroyWindow(HWND Wnd) {
  HWND W = Live(Wnd);
  if (!W || W->Destroying) return false;
  // A handler that calls DestroyWindow on the same window again is turned away by this flag.
  W->Destroying = true;
  CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(W), 0);
  if (GetCapture() == W) ReleaseCapture();
  SendMessage(W, WM_DESTROY, 0, 0);
  // A copy, since each child takes itself out of W->Children as it goes.
  const std::vector<HWND> Kids = W->Children;
  for (HWND C : Kids) DestroyWindow(C);
  for (auto& [Id, T] : W->Timers) delete T.Timer;
  W->Timers.clear();
  if (!W->MessageOnly) RemoveFromZOrder(W);
  // Owned top-level windows go with their owner.
  const std::vector<HWND> Tops = TopLevels();
  for (HWND T : Tops)
    if (Live(T) && T->Parent == W) DestroyWindow(T);
  ForgetWindow(W);
  // From here on Live answers null, so the Qt events that hiding and deleting the widget cause
  // find no window to act on.
  LiveSet().erase(W);
  if (W->Widget) {
    W->Widget->hide();
    delete W->Widget;
    W->Widget = nullptr;
  }
  if (W->UpdateRgn) DeleteObject(W->UpdateRgn);
  if (W->WindowRgn) DeleteObject(W->WindowRgn);
  // Looks for a DC still open on this window. If there is one, both surfaces are moved aside and
  // not freed, as the DC goes on pointing at one of them.
  bool InUse = false;
  for (auto& [Dc, Owner] : OpenDCs())
    if (Owner == W) InUse = true;
  if (InUse && W->Surface) OrphanSurfaces().push_back(std::move(W->Surface));
  if (InUse && W->Frame) OrphanSurfaces().push_back(std::move(W->Frame));
  delete W;
  return true;
}

bool IsWindow(HWND Wnd) { return Live(Wnd) != nullptr; }

// True at any depth below Parent, but not for Parent itself. The climb ends at the first window
// without WS_CHILD, so an owner does not count as a parent.
bool IsChild(HWND Parent, HWND Wnd) {
  HWND W = Live(Wnd);
  while (W && (W->Style & WS_CHILD)) {
    W = W->Parent;
    if (W == Parent) return true;
  }
  return false;
}

HWND GetParent(HWND Wnd) {
  HWND W = Live(Wnd);
  return W ? W->Parent : nullptr;
}

// Answers the former parent, so null means either failure or that there was none.
HWND SetParent(HWND Wnd, HWND NewParent) {
  HWND W = Live(Wnd);
  if (!W || (NewParent && !Live(NewParent))) return nullptr;
  HWND Old = W->Parent;
  if (Old == NewParent) return Old;
  RemoveFromZOrder(W);
  W->Parent = NewParent;
  // The new parent decides the kind of window: with one it becomes a child, without one a
  // top-level window. The z-order list is chosen by these values, so removal comes before them and
  // insertion after.
  if (NewParent) W->Style |= WS_CHILD;
  else W->Style &= ~WS_CHILD;
  InsertInZOrder(W, true);
  if (W->Widget) {
    // Qt hides a widget when its parent changes and may send geometry events. Placing keeps those
    // from reaching the record, and SyncWidget then restores position and visibility.
    W->Widget->Placing = true;
    if (NewParent && NewParent->Widget) W->Widget->setParent(NewParent->Widget, Qt::Widget);
    else W->Widget->setParent(nullptr, TopLevelFlags(W));
    W->Widget->Placing = false;
    SyncWidget(W);
  }
  return Old;
}

std::vector<HWND> GetTopLevelWindows() { return TopLevels(); }
std::vector<HWND> GetChildWindows(HWND Parent) {
  HWND W = Live(Parent);
  return W ? W->Children : std::vector<HWND>{};
}
Cardinal GetWindowStyle(HWND Wnd) {
  HWND W = Live(Wnd);
  // Visibility and the enabled state live in fields of their own, and the two style bits are
  // worked out from them on each call.
  return W ? (W->Style | (W->Visible ? WS_VISIBLE : 0u) | (W->Enabled ? 0u : WS_DISABLED)) : 0;
}
Cardinal GetWindowExStyle(HWND Wnd) {
  HWND W = Live(Wnd);
  return W ? W->ExStyle : 0;
}

void SetWindowStyle(HWND Wnd, Cardinal Style, Cardinal ExStyle) {
  HWND W = Live(Wnd);
  if (!W) return;
  const TSize Old = ClientSize(W);
  // The visible and disabled bits of the argument are ignored, since ShowWindow and EnableWindow
  // own them. A child bit the window already has is kept even when Style leaves it out, so a child
  // does not lose its place in its parent here.
  W->Style = (Style & ~(WS_VISIBLE | WS_DISABLED)) | (W->Style & WS_CHILD);
  W->ExStyle = ExStyle;
  if (W->Widget && IsTopLevel(W)) {
    // Setting the flags makes Qt hide the widget, so its state is noted before and restored after.
    const bool Shown = W->Widget->isVisible();
    W->Widget->Placing = true;
    W->Widget->setWindowFlags(TopLevelFlags(W));
    W->Widget->Placing = false;
    if (Shown) W->Widget->show();
  }
  SyncWidget(W);
  ClientSizeMaybeChanged(W, Old);
  if (!Live(W)) return;
  InvalidateFrame(W);
  if (W->Widget) W->Widget->update();
}

namespace {
// The frame this layer draws for a window: everything between the window's
// edge and its client area white, then a sunken client edge (grey and white
// outside, dark grey inside) and a plain black border inside that.
void DrawDefaultFrame(HWND W) {
  const Integer Border = BorderWidth(W);
  const TRect Client = ClientRectInWindow(W);
  const TRect E = ExternalInsets(W);
  const TRect R{E.Left, E.Top, W->Rect.Width() - E.Right, W->Rect.Height() - E.Bottom};
  if (R.Width() <= 0 || R.Height() <= 0 || Border == 0) return;
  // Drawing goes through a window DC, so it lands in the whole-window image and from there reaches
  // the widget.
  HDC Dc = GetWindowDC(W);
  if (!Dc) return;
  auto Fill = [Dc](const TRect& Rc, COLORREF Colour) {
    HBRUSH B = CreateSolidBrush(Colour);
    FillRect(Dc, Rc, B);
    DeleteObject(B);
  };
  // Draws a ring one pixel wide, Inset pixels inside the outer edge, as four thin fills.
  auto Frame = [&](Integer Inset, COLORREF Colour) {
    const TRect F{R.Left + Inset, R.Top + Inset, R.Right - Inset, R.Bottom - Inset};
    if (F.Width() <= 0 || F.Height() <= 0) return;
    Fill({F.Left, F.Top, F.Right, F.Top + 1}, Colour);
    Fill({F.Left, F.Bottom - 1, F.Right, F.Bottom}, Colour);
    Fill({F.Left, F.Top, F.Left + 1, F.Bottom}, Colour);
    Fill({F.Right - 1, F.Top, F.Right, F.Bottom}, Colour);
  };
  // Cuts the client area out of the clip, so the white fill below covers the border without wiping
  // the window's contents.
  ExcludeClipRect(Dc, Client.Left, Client.Top, Client.Right, Client.Bottom);
  Fill(R, RGB(255, 255, 255));
  Integer Edge = 0;
  if (W->ExStyle & WS_EX_CLIENTEDGE) {
    // Both grey lines stop one pixel short of the far corner, so the white of the fill remains as
    // the right and bottom line of the edge.
    Fill({R.Left, R.Top, R.Right - 1, R.Top + 1}, RGB(160, 160, 160));
    Fill({R.Left, R.Top, R.Left + 1, R.Bottom - 1}, RGB(160, 160, 160));
    Frame(1, RGB(105, 105, 105));
    // The sunken edge takes two pixels, so a plain border starts at an inset of 2 beside it and at
    // 0 without it.
    Edge = 2;
  }
  if ((W->Style & WS_BORDER) && E == TRect{}) Frame(Edge, RGB(0, 0, 0));
  ReleaseDC(W, Dc);
}
}  // namespace

LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  HWND W = Live(Wnd);
  if (!W) return 0;
  switch (Msg) {
    case WM_PAINT: {
      // Beginning and ending a paint without drawing still takes the update region, so the window
      // no longer counts as needing paint.
      PAINTSTRUCT Ps;
      BeginPaint(W, &Ps);
      EndPaint(W, &Ps);
      return 0;
    }
    // The 0 says that nothing was erased, which leaves fErase set in the PAINTSTRUCT for the
    // painting code.
    case WM_ERASEBKGND: return 0;
    case WM_NCPAINT: DrawDefaultFrame(W); return 0;
    case WM_SETTEXT:
      W->Text = LParam ? reinterpret_cast<const char*>(LParam) : "";
      if (W->Widget && IsTopLevel(W)) W->Widget->setWindowTitle(QString::fromStdString(W->Text));
      return 1;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(W->Text.size());
    case WM_GETTEXT: {
      if (!LParam || WParam == 0) return 0;
      // WParam is the size of the buffer with room for the closing zero. A size of 5 and the text
      // "abcdef" copy 4 characters, add the zero and answer 4.
      const size_t N = std::min<size_t>(W->Text.size(), WParam - 1);
      std::memcpy(reinterpret_cast<char*>(LParam), W->Text.data(), N);
      reinterpret_cast<char*>(LParam)[N] = 0;
      return static_cast<LRESULT>(N);
    }
    case WM_CLOSE: DestroyWindow(W); return 0;
    case WM_SETREDRAW: W->RedrawOff = WParam == 0; return 0;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_SETCURSOR:
      // The parents are asked first, from the innermost outwards. A non-zero answer means one of
      // them has set the cursor, and the arrow below is left out.
      if (W->Parent && (W->Style & WS_CHILD) && SendMessage(W->Parent, WM_SETCURSOR, WParam, LParam)) return 1;
      if (LOWORD(static_cast<NativeUInt>(LParam)) == HTCLIENT) {
        SetCursor(LoadCursor(0, IDC_ARROW));
        return 1;
      }
      return 0;
    case WM_MOUSEWHEEL:
      // A child without its own wheel handling passes the message up until a parent handles it or
      // the top-level window is reached.
      if (W->Parent && (W->Style & WS_CHILD)) return SendMessage(W->Parent, Msg, WParam, LParam);
      return 0;
    case WM_GETDLGCODE: return 0;
    default: return 0;
  }
}

bool ShowWindow(HWND Wnd, Integer Cmd) {
  HWND W = Live(Wnd);
  if (!W || W->MessageOnly) return false;
  const bool Was = W->Visible;
  const bool Show = Cmd != SW_HIDE;
  // Nothing is sent or raised when the state stays the same, so showing a window that is already
  // visible does not bring it to the front.
  if (Was == Show) return Was;
  W->Visible = Show;
  // Visible has changed already, but the widget has not, so a handler can still prepare the window
  // before it appears.
  SendMessage(W, WM_SHOWWINDOW, Show ? 1 : 0, 0);
  if (!Live(W)) return Was;
  // A window shown without activation must not take the focus from the
  // active one when its native window is mapped.
  if (Show && IsTopLevel(W) && W->Widget)
    W->Widget->setAttribute(Qt::WA_ShowWithoutActivating, Cmd == SW_SHOWNOACTIVATE || Cmd == SW_SHOWNA);
  SyncWidget(W);
  if (Show && IsTopLevel(W) && W->Widget) RaiseWidget(W->Widget);
  if (Show) {
    // A window that is shown goes to the top of its list, in step with the raise of its widget.
    RemoveFromZOrder(W);
    InsertInZOrder(W, true);
    InvalidateRect(W, nullptr, true);
    InvalidateFrame(W);
  } else if (W->Parent && (W->Style & WS_CHILD)) {
    // What the window covered shows its parent again.
    TRect R = W->Rect;
    InvalidateRect(W->Parent, &R, true);
  }
  if (!Show) {
    // A hidden window must not keep receiving the mouse, and neither must a child inside it.
    if (GetCapture() == W || IsChild(W, GetCapture())) ReleaseCapture();
  }
  WINDOWPOS Pos{W, nullptr, W->Rect.Left, W->Rect.Top, W->Rect.Width(), W->Rect.Height(),
                SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (Show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW)};
  SendMessage(W, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&Pos));
  return Was;
}

// Asks Qt whether the widget is on show, whereas IsWindowVisible reads the records of this layer.
bool NativeWindowShown(HWND Wnd) {
  HWND W = Live(Wnd);
  return W && W->Widget && W->Widget->isVisible();
}

// A child is visible when its own flag and those of its parents up to the first window without
// WS_CHILD are set. The state of an owner does not matter.
bool IsWindowVisible(HWND Wnd) {
  HWND W = Live(Wnd);
  while (W) {
    if (!W->Visible) return false;
    if (!(W->Style & WS_CHILD)) return true;
    W = W->Parent;
  }
  return false;
}

// Answers whether the window was disabled before, not whether the call succeeded. WM_ENABLE goes
// out on a real change alone.
bool EnableWindow(HWND Wnd, bool Enable) {
  HWND W = Live(Wnd);
  if (!W) return false;
  const bool WasDisabled = !W->Enabled;
  if (W->Enabled == Enable) return WasDisabled;
  W->Enabled = Enable;
  // The menu bar is a widget of its own: it takes input unless told not to.
  if (W->MenuBar) W->MenuBar->setEnabled(Enable);
  // A disabled window gives up the mouse capture and the focus, also when a child inside it has
  // the focus. Otherwise input would go on reaching it.
  if (!Enable) {
    if (GetCapture() == W) ReleaseCapture();
    if (GetFocus() == W || IsChild(W, GetFocus())) SetFocus(nullptr);
  }
  SendMessage(W, WM_ENABLE, Enable ? 1 : 0, 0);
  return WasDisabled;
}

// The focus is noted in the initializer, before the loop, because disabling a window clears it.
// Only windows that were enabled go into the list, so with one such object inside another, the
// inner one does not enable what the outer one disabled.
TOtherWindowsDisabled::TOtherWindowsDisabled(HWND Except) : FFocus(GetFocus()) {
  for (HWND W : GetTopLevelWindows())
    if (W != Except && IsWindowVisible(W) && IsWindowEnabled(W)) {
      EnableWindow(W, false);
      FDisabled.push_back(W);
    }
}

TOtherWindowsDisabled::~TOtherWindowsDisabled() {
  // A window destroyed in the meantime does no harm here, since EnableWindow asks Live about its
  // handle.
  for (HWND W : FDisabled) EnableWindow(W, true);
  // Disabling took the keyboard from the window that had it: it gets it
  // back (its window activated again), so that the first key after the
  // dialog, Alt+F say, reaches it. A window the dialog's own code focused
  // meanwhile keeps the focus.
  HWND F = Live(FFocus);
  // Climbs to the top-level window that holds the former focus, for that is the kind of window the
  // list contains.
  HWND Top = F;
  while (Top && (Top->Style & WS_CHILD) && Top->Parent) Top = Top->Parent;
  if (!F || GetFocus() || std::find(FDisabled.begin(), FDisabled.end(), Top) == FDisabled.end()) return;
  if (IsWindowVisible(F) && IsWindowEnabled(F)) SetFocus(F);
}

bool IsWindowEnabled(HWND Wnd) {
  HWND W = Live(Wnd);
  return W && W->Enabled;
}

bool SetWindowText(HWND Wnd, const std::string& Text) {
  if (!Live(Wnd)) return false;
  // The message carries a pointer into Text. That works because SendMessage returns after the
  // handler has run, and DefWindowProc stores a copy.
  return SendMessage(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text.c_str())) != 0;
}

std::string GetWindowText(HWND Wnd) {
  HWND W = Live(Wnd);
  return W ? W->Text : std::string();
}

// --- Geometry ---------------------------------------------------------------------

bool GetWindowRect(HWND Wnd, TRect* Rect) {
  HWND W = Live(Wnd);
  if (!W || !Rect) return false;
  *Rect = ScreenRect(W);
  return true;
}

bool GetClientRect(HWND Wnd, TRect* Rect) {
  HWND W = Live(Wnd);
  if (!W || !Rect) return false;
  // A message-only window has no surface and no geometry, and reports an empty client area.
  const TSize S = W->MessageOnly ? TSize{} : ClientSize(W);
  *Rect = {0, 0, S.cx, S.cy};
  return true;
}

bool SetWindowPos(HWND Wnd, HWND InsertAfter, Integer X, Integer Y, Integer Cx, Integer Cy,
                  Cardinal Flags) {
  HWND W = Live(Wnd);
  if (!W || W->MessageOnly) return false;
  // Starts from the current rectangle and replaces what the flags do not hold back. SWP_NOMOVE
  // with a new size thus keeps the corner, and negative sizes become 0.
  TRect R = W->Rect;
  if (!(Flags & SWP_NOMOVE)) R = Bounds(X, Y, R.Width(), R.Height());
  if (!(Flags & SWP_NOSIZE)) R = Bounds(R.Left, R.Top, std::max(0, Cx), std::max(0, Cy));
  const bool Moved = R.Left != W->Rect.Left || R.Top != W->Rect.Top;
  const bool Sized = R.Width() != W->Rect.Width() || R.Height() != W->Rect.Height();
  if (!(Flags & SWP_NOZORDER)) {
    // The two special handles also change the topmost style bit, and the window then goes to the
    // top of its list like HWND_TOP.
    if (InsertAfter == HWND_TOPMOST) W->ExStyle |= WS_EX_TOPMOST;
    else if (InsertAfter == HWND_NOTOPMOST) W->ExStyle &= ~WS_EX_TOPMOST;
    RemoveFromZOrder(W);
    if (InsertAfter == HWND_BOTTOM) {
      InsertInZOrder(W, false);
      if (W->Widget) LowerWidget(W->Widget);
    } else if (InsertAfter == HWND_TOP || InsertAfter == HWND_TOPMOST || InsertAfter == HWND_NOTOPMOST ||
               !Live(InsertAfter)) {
      InsertInZOrder(W, true);
      if (W->Widget) RaiseWidget(W->Widget);
    } else {
      // The list runs from front to back, so the place after InsertAfter is the one directly
      // behind it. If InsertAfter is not in the same list, the window goes to the very back.
      auto& V = W->Parent && (W->Style & WS_CHILD) ? W->Parent->Children : TopLevels();
      auto It = std::find(V.begin(), V.end(), InsertAfter);
      V.insert(It == V.end() ? V.end() : It + 1, W);
      if (W->Widget && InsertAfter->Widget) W->Widget->stackUnder(InsertAfter->Widget);
    }
  }
  if (Flags & SWP_FRAMECHANGED) InvalidateFrame(W);
  // With neither position nor size changed, no position messages are sent; what remains is the
  // request to show or hide.
  if (!Moved && !Sized) {
    if (Flags & SWP_SHOWWINDOW) ShowWindow(W, SW_SHOW);
    if (Flags & SWP_HIDEWINDOW) ShowWindow(W, SW_HIDE);
    return true;
  }
  // Both old values must be read before Rect is replaced: the client size decides about WM_SIZE,
  // and the old rectangle is the part of the parent that may come into view.
  const TSize OldClient = ClientSize(W);
  const TRect OldRect = W->Rect;
  W->Rect = R;
  SyncWidget(W);
  if (Sized) InvalidateFrame(W);
  if (W->Parent && (W->Style & WS_CHILD) && W->Visible && !(Flags & SWP_NOREDRAW)) {
    InvalidateRect(W->Parent, &OldRect, true);
  }
  WINDOWPOS Pos{W, InsertAfter, R.Left, R.Top, R.Width(), R.Height(), Flags};
  // The order is WM_WINDOWPOSCHANGED, then WM_MOVE, then WM_SIZE. A handler of one may destroy the
  // window, so Live stands before each further step.
  SendMessage(W, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&Pos));
  if (!Live(W)) return true;
  if (Moved) {
    const TRect E = ExternalInsets(W), I = InternalInsets(W);
    // WM_MOVE reports the corner of the client area, not that of the window. A window moved to
    // (100, 100) with insets of 4 and 23 sends (104, 123).
    SendMessage(W, WM_MOVE, 0, MAKELPARAM(R.Left + E.Left + I.Left, R.Top + E.Top + I.Top));
  }
  if (Live(W)) {
    const TSize New = ClientSize(W);
    // Measured anew, not derived from Sized, so a plain move sends no WM_SIZE.
    if (New != OldClient) {
      W->Surface->Resize(New.cx, New.cy);
      InvalidateRect(W, nullptr, true);
      SendMessage(W, WM_SIZE, SIZE_RESTORED, MAKELPARAM(New.cx, New.cy));
    }
  }
  if (Live(W) && (Flags & SWP_SHOWWINDOW)) ShowWindow(W, SW_SHOW);
  if (Live(W) && (Flags & SWP_HIDEWINDOW)) ShowWindow(W, SW_HIDE);
  return true;
}

bool MoveWindow(HWND Wnd, Integer X, Integer Y, Integer Width, Integer Height, bool Repaint) {
  return SetWindowPos(Wnd, nullptr, X, Y, Width, Height, SWP_NOZORDER | (Repaint ? 0u : SWP_NOREDRAW));
}

bool ClientToScreen(HWND Wnd, TPoint* Point) {
  HWND W = Live(Wnd);
  if (!W || !Point) return false;
  const TPoint O = ClientOrigin(W);
  Point->X += O.X;
  Point->Y += O.Y;
  return true;
}

bool ScreenToClient(HWND Wnd, TPoint* Point) {
  HWND W = Live(Wnd);
  if (!W || !Point) return false;
  const TPoint O = ClientOrigin(W);
  Point->X -= O.X;
  Point->Y -= O.Y;
  return true;
}

Integer MapWindowPoints(HWND From, HWND To, TPoint* Points, Integer Count) {
  // A null handle stands for the screen, with its origin at (0, 0), and so does a handle whose
  // window is gone. Mapping from a client origin of (100, 50) to one of (30, 20) adds 70 and 30.
  TPoint A = From && Live(From) ? ClientOrigin(From) : TPoint{};
  TPoint B = To && Live(To) ? ClientOrigin(To) : TPoint{};
  const Integer Dx = A.X - B.X, Dy = A.Y - B.Y;
  for (Integer I = 0; I < Count; ++I) {
    Points[I].X += Dx;
    Points[I].Y += Dy;
  }
  return MAKELPARAM(Dx, Dy);
}

namespace {
bool Contains(const TRect& R, TPoint P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}
bool HitsWindow(HWND W, TPoint Screen) {
  const TRect R = ScreenRect(W);
  if (!Contains(R, Screen)) return false;
  // The region counts from the window's outer corner. A point inside the rectangle but outside the
  // region falls through to what lies behind.
  if (W->WindowRgn) return PtInRegion(W->WindowRgn, Screen.X - R.Left, Screen.Y - R.Top);
  return true;
}
HWND ChildAt(HWND W, TPoint Screen) {
  for (HWND C : W->Children) {
    if (!C->Visible || !HitsWindow(C, Screen)) continue;
    // A disabled child hides what is behind it but takes no input itself, so its parent is the
    // answer and the siblings further back are not tried.
    if (!C->Enabled) return W;
    return ChildAt(C, Screen);
  }
  return W;
}
}  // namespace

HWND WindowFromPoint(TPoint Point) {
  for (HWND T : TopLevels()) {
    if (!T->Visible || T->MessageOnly || !HitsWindow(T, Point)) continue;
    // A disabled top-level window blocks the point in the same way. As it has no parent to answer
    // for it, the result is null.
    if (!T->Enabled) return nullptr;
    return ChildAt(T, Point);
  }
  return nullptr;
}

Integer SetWindowRgn(HWND Wnd, HRGN Region, bool Redraw) {
  HWND W = Live(Wnd);
  if (!W) return 0;
  // The window owns the region from here on. The next call or DestroyWindow deletes it, so the
  // caller must not. A null region removes the shape.
  if (W->WindowRgn) DeleteObject(W->WindowRgn);
  W->WindowRgn = Region;
  SyncWidget(W);
  if (Redraw) InvalidateRect(W, nullptr, true);
  return 1;
}

Integer GetWindowRgn(HWND Wnd, HRGN Region) {
  HWND W = Live(Wnd);
  if (!W || !W->WindowRgn || !Region) return RGN_ERROR;
  // The caller gets a copy in its own region and does not share the one the window owns.
  return CombineRgn(Region, W->WindowRgn, nullptr, RGN_COPY);
}

bool AdjustWindowRectEx(TRect* Rect, Cardinal Style, bool Menu, Cardinal ExStyle) {
  if (!Rect) return false;
  // A record on the stack lets the inset functions do the work without a real window. For a
  // caption with a thin frame, a client rectangle of 0, 0, 300, 200 becomes -3, -22, 303, 203.
  TWndHandleTag Probe;
  Probe.Style = Style;
  Probe.ExStyle = ExStyle;
  Probe.Parent = (Style & WS_CHILD) ? &Probe : nullptr;  // only tells child from top-level
  const TRect E = ExternalInsets(&Probe), I = InternalInsets(&Probe);
  Rect->Left -= E.Left + I.Left;
  Rect->Top -= E.Top + I.Top + (Menu ? GetSystemMetrics(SM_CYMENU) : 0);
  Rect->Right += E.Right + I.Right;
  Rect->Bottom += E.Bottom + I.Bottom;
  return true;
}

Integer GetSystemMetrics(Integer Index) {
  switch (Index) {
    case SM_CXSCREEN: return PrimaryScreenRect().Width();
    case SM_CYSCREEN: return PrimaryScreenRect().Height();
    case SM_CXFULLSCREEN: return PrimaryWorkAreaRect().Width();
    case SM_CYFULLSCREEN: return PrimaryWorkAreaRect().Height() - CaptionHeight;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB: return DefaultScrollBarSize;
    case SM_CYCAPTION: return CaptionHeight;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    // These frame widths, 3 here and 4 below, are the ones ExternalInsets uses. They have to
    // change together, or sizes worked out from the metrics no longer fit the windows.
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_MOUSEWHEELPRESENT: case SM_CMONITORS: return 1;
    default: return 0;
  }
}

// --- Painting -----------------------------------------------------------------------

bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase) {
  HWND W = Live(Wnd);
  if (!W || W->MessageOnly) return false;
  // Both regions are created here. Add is limited to the client area, so a rectangle wholly
  // outside it changes nothing and wakes no paint.
  HRGN Add = Rect ? CreateRectRgnIndirect(*Rect) : ClientRegion(W);
  HRGN Client = ClientRegion(W);
  CombineRgn(Add, Add, Client, RGN_AND);
  DeleteObject(Client);
  TRect Box;
  if (GetRgnBox(Add, &Box) == NULLREGION) {
    DeleteObject(Add);
    return true;
  }
  // Add is either merged into the pending region and deleted, or becomes the pending region
  // itself. The window owns that region until it is taken.
  if (W->UpdateRgn) {
    CombineRgn(W->UpdateRgn, W->UpdateRgn, Add, RGN_OR);
    DeleteObject(Add);
  } else {
    W->UpdateRgn = Add;
  }
  // One request to erase is enough: a later call without Erase does not cancel it before the next
  // paint.
  W->EraseNeeded = W->EraseNeeded || Erase;
  if (!PaintScheduled) {
    PaintScheduled = true;
    WakeLoop();
  }
  return true;
}

bool InvalidateRgn(HWND Wnd, HRGN Region, bool Erase) {
  HWND W = Live(Wnd);
  if (!W) return false;
  if (!Region) return InvalidateRect(W, nullptr, Erase);
  for (const TRect& R : GetRegionRects(Region)) InvalidateRect(W, &R, Erase);
  return true;
}

bool ValidateRect(HWND Wnd, const TRect* Rect) {
  HWND W = Live(Wnd);
  if (!W) return false;
  if (!W->UpdateRgn) return true;
  if (!Rect) {
    DeleteObject(TakeUpdateRegion(W));
    W->EraseNeeded = false;
    return true;
  }
  HRGN Sub = CreateRectRgnIndirect(*Rect);
  // An empty region is replaced by null, because the rest of the code takes a region that is set
  // to mean that painting is due.
  if (CombineRgn(W->UpdateRgn, W->UpdateRgn, Sub, RGN_DIFF) == NULLREGION) {
    DeleteObject(TakeUpdateRegion(W));
    W->EraseNeeded = false;
  }
  DeleteObject(Sub);
  return true;
}

bool GetUpdateRect(HWND Wnd, TRect* Rect, bool) {
  HWND W = Live(Wnd);
  if (!W || !W->UpdateRgn) {
    if (Rect) *Rect = {};
    return false;
  }
  TRect Box;
  // The region is only looked at, so the window remains due for painting.
  GetRgnBox(W->UpdateRgn, &Box);
  if (Rect) *Rect = Box;
  return true;
}

bool UpdateWindow(HWND Wnd) {
  HWND W = Live(Wnd);
  if (!W || W->MessageOnly) return false;
  if (W->FramePending) {
    // Cleared before the message, so that a handler which invalidates the frame again gets another
    // round. The frame comes before the content and may destroy the window.
    W->FramePending = false;
    SendMessage(W, WM_NCPAINT, 1, 0);
    if (!Live(W)) return true;
  }
  if (!W->UpdateRgn) return true;
  SendMessage(W, WM_PAINT, 0, 0);
  // A window that did not paint is still taken as painted: no endless repaint.
  if (Live(W) && W->UpdateRgn) ValidateRect(W, nullptr);
  return true;
}

bool RedrawWindow(HWND Wnd, const TRect* Update, HRGN UpdateRgn, Cardinal Flags) {
  HWND W = Live(Wnd);
  if (!W) return false;
  if ((Flags & RDW_INVALIDATE) && (Flags & RDW_FRAME)) InvalidateFrame(W);
  if (Flags & RDW_INVALIDATE) {
    const bool Erase = (Flags & RDW_ERASE) != 0;
    if (UpdateRgn) InvalidateRgn(W, UpdateRgn, Erase);
    else InvalidateRect(W, Update, Erase);
    // The children are invalidated without RDW_UPDATENOW. PaintTree below then paints the whole
    // tree in one pass, parents before children.
    if (Flags & RDW_ALLCHILDREN)
      for (HWND C : W->Children) RedrawWindow(C, nullptr, nullptr, Flags & ~RDW_UPDATENOW);
  }
  if (Flags & RDW_VALIDATE) ValidateRect(W, Update);
  if (Flags & RDW_UPDATENOW) {
    if (Flags & RDW_ALLCHILDREN) PaintTree(W);
    else UpdateWindow(W);
  }
  return true;
}

void UpdateAllWindows() {
  // Cleared before painting starts, so an invalidation made by a paint handler wakes the loop for
  // a new pass.
  PaintScheduled = false;
  const std::vector<HWND> Tops = TopLevels();
  for (HWND T : Tops) PaintTree(T);
}

namespace {
// Client area minus the visible children, for DCs that leave children out.
void ClipChildren(HWND W, HDC Dc, HRGN Base) {
  // A Base passed in is cut down in place and stays the caller's. Without one a region is made
  // here and deleted again, which works because the DC keeps its own copy of the clip.
  HRGN Clip = Base ? Base : ClientRegion(W);
  for (HWND C : W->Children) {
    if (!C->Visible) continue;
    HRGN Cr = CreateRectRgnIndirect(C->Rect);
    CombineRgn(Clip, Clip, Cr, RGN_DIFF);
    DeleteObject(Cr);
  }
  SelectClipRgn(Dc, Clip);
  if (!Base) DeleteObject(Clip);
}

HDC SurfaceDC(HWND W) {
  HDC Dc = CreateSurfaceDC(W->Surface.get());
  // The entry lets ReleaseDC recognise the DC as a window's, and lets DestroyWindow see that it is
  // still open.
  OpenDCs()[Dc] = W;
  return Dc;
}
}  // namespace

HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint) {
  HWND W = Live(Wnd);
  if (!W || W->MessageOnly || !Paint) return nullptr;
  // The region and the erase flag leave the window before any handler runs. What is invalidated
  // during the paint therefore starts a new region and is not lost.
  HRGN Update = TakeUpdateRegion(W);
  const bool Erase = W->EraseNeeded;
  W->EraseNeeded = false;
  // A paint with nothing pending gets an empty clip, so its drawing has no effect.
  if (!Update) Update = CreateRectRgn(0, 0, 0, 0);
  HDC Dc = SurfaceDC(W);
  if (W->Style & WS_CLIPCHILDREN) ClipChildren(W, Dc, Update);
  else SelectClipRgn(Dc, Update);
  // With WS_CLIPCHILDREN the children have been cut out of the region by now, so rcPaint can be
  // smaller than what was invalidated.
  TRect Box;
  GetRgnBox(Update, &Box);
  DeleteObject(Update);
  Paint->hdc = Dc;
  Paint->rcPaint = Box;
  Paint->fErase = Erase;
  if (Erase && SendMessage(W, WM_ERASEBKGND, reinterpret_cast<WPARAM>(Dc), 0) != 0)
    Paint->fErase = false;
  return Dc;
}

bool EndPaint(HWND, const PAINTSTRUCT* Paint) {
  if (!Paint || !Paint->hdc) return false;
  // The DC alone is needed here, so a paint can be ended even after its window has been destroyed.
  OpenDCs().erase(Paint->hdc);
  return DeleteDC(Paint->hdc);
}

HDC GetDC(HWND Wnd) { return GetDCEx(Wnd, nullptr, 0); }
HDC GetDC(std::nullptr_t) { return GetDC(static_cast<void*>(nullptr)); }

HDC GetDCEx(HWND Wnd, HRGN Clip, Cardinal Flags) {
  if (!Wnd) return GetDC(static_cast<void*>(nullptr));
  HWND W = Live(Wnd);
  if (!W || W->MessageOnly) return nullptr;
  if (Flags & DCX_WINDOW) {
    // A clip region handed to this function is deleted here and in the branch below, so the caller
    // gives it away.
    if (Clip) DeleteObject(Clip);
    return GetWindowDC(W);
  }
  HDC Dc = SurfaceDC(W);
  HRGN Base = nullptr;
  if (Clip && (Flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
    Base = ClientRegion(W);
    CombineRgn(Base, Base, Clip, (Flags & DCX_INTERSECTRGN) ? RGN_AND : RGN_DIFF);
    DeleteObject(Clip);
  }
  // The children are cut out when either the flag or the window's style asks for it, starting from
  // Base if a clip was given.
  if ((Flags & DCX_CLIPCHILDREN) || (W->Style & WS_CLIPCHILDREN)) ClipChildren(W, Dc, Base);
  else if (Base) SelectClipRgn(Dc, Base);
  if (Base) DeleteObject(Base);
  return Dc;
}

HDC GetWindowDC(HWND Wnd) {
  HWND W = Live(Wnd);
  if (!W || W->MessageOnly || !W->Widget) return nullptr;
  if (!W->Frame) W->Frame = std::make_unique<TFrameSurface>(W);
  // The image gets the window's current size first and then the client pixels; the other way
  // round, a change of size would wipe them.
  W->Frame->Fit(W->Rect.Width(), W->Rect.Height());
  W->Frame->TakeClient();
  HDC Dc = CreateSurfaceDC(W->Frame.get());
  OpenDCs()[Dc] = W;
  WindowDCs().insert(Dc);
  // While this count is above 0, drawing on the client surface is copied into the frame image too.
  // ReleaseDC takes it down again.
  ++W->Frame->WindowDCsOpen;
  if (W->Style & WS_CLIPCHILDREN) {
    const TRect C = ClientRectInWindow(W);
    HRGN Clip = CreateRectRgn(0, 0, W->Rect.Width(), W->Rect.Height());
    for (HWND Child : W->Children) {
      if (!Child->Visible) continue;
      // A child's rectangle is in client coordinates, and this DC counts from the outer corner, so
      // the client area's offset is added.
      HRGN Cr = CreateRectRgn(Child->Rect.Left + C.Left, Child->Rect.Top + C.Top, Child->Rect.Right + C.Left,
                              Child->Rect.Bottom + C.Top);
      CombineRgn(Clip, Clip, Cr, RGN_DIFF);
      DeleteObject(Cr);
    }
    SelectClipRgn(Dc, Clip);
    DeleteObject(Clip);
  }
  return Dc;
}

Integer ReleaseDC(std::nullptr_t, HDC Dc) { return ReleaseDC(static_cast<void*>(nullptr), Dc); }
Integer ReleaseDC(HWND Wnd, HDC Dc) {
  if (!Dc) return 0;
  auto It = OpenDCs().find(Dc);
  // A DC that is not in the map did not come from a window here and goes to the overload for other
  // contexts, the screen's among them.
  if (It == OpenDCs().end()) return ReleaseDC(static_cast<void*>(Wnd), Dc);
  // The window may be gone by now and its frame with it, so both are checked before the count goes
  // down.
  if (WindowDCs().erase(Dc) && Live(It->second) && It->second->Frame) --It->second->Frame->WindowDCsOpen;
  OpenDCs().erase(It);
  return DeleteDC(Dc) ? 1 : 0;
}

std::shared_ptr<TDibImage> GetWindowImage(HWND Wnd) {
  HWND W = Live(Wnd);
  if (!W || !W->Surface || !W->Surface->Image()) return TDibImage::Create(0, 0, 32);
  // A copy, so later painting does not alter it. Where there is nothing to copy, the caller gets
  // an image of 0 by 0 and not null.
  return std::make_shared<TDibImage>(*W->Surface->Image());
}

bool ScrollWindow(HWND Wnd, Integer Dx, Integer Dy, const TRect* Rect, const TRect* Clip) {
  HWND W = Live(Wnd);
  if (!W || !W->Surface || !W->Surface->Image()) return false;
  TDibImage& Img = *W->Surface->Image();
  TRect Area = Rect ? *Rect : TRect{0, 0, Img.Width, Img.Height};
  if (Clip) {
    Area.Left = std::max(Area.Left, Clip->Left);
    Area.Top = std::max(Area.Top, Clip->Top);
    Area.Right = std::min(Area.Right, Clip->Right);
    Area.Bottom = std::min(Area.Bottom, Clip->Bottom);
  }
  Area.Left = std::max(Area.Left, 0);
  Area.Top = std::max(Area.Top, 0);
  Area.Right = std::min(Area.Right, Img.Width);
  Area.Bottom = std::min(Area.Bottom, Img.Height);
  if (Area.Width() <= 0 || Area.Height() <= 0) return true;
  // Source and target overlap in the same image. Without the copy, a scroll to the right or down
  // would read pixels it had already overwritten.
  const TDibImage Copy = Img;
  for (Integer Y = Area.Top; Y < Area.Bottom; ++Y) {
    // Each pixel looks up where it came from: with Dy = -10, row 0 takes row 10. A source outside
    // Area is skipped, so nothing from beyond the scrolled part is drawn in.
    const Integer Sy = Y - Dy;
    if (Sy < Area.Top || Sy >= Area.Bottom) continue;
    for (Integer X = Area.Left; X < Area.Right; ++X) {
      const Integer Sx = X - Dx;
      if (Sx < Area.Left || Sx >= Area.Right) continue;
      std::memcpy(Img.Row(Y) + X * 4, Copy.Row(Sy) + Sx * 4, 4);
    }
  }
  W->Surface->Changed(Area);
  // The strips the scroll uncovered are painted again.
  if (Dx > 0) { TRect R{Area.Left, Area.Top, std::min(Area.Right, Area.Left + Dx), Area.Bottom}; InvalidateRect(W, &R, true); }
  // For an area from 0 to 100, Dx = -5 uncovers columns 95 to 100. The limit to Area makes a shift
  // larger than the area repaint just the area.
  if (Dx < 0) { TRect R{std::max(Area.Left, Area.Right + Dx), Area.Top, Area.Right, Area.Bottom}; InvalidateRect(W, &R, true); }
  if (Dy > 0) { TRect R{Area.Left, Area.Top, Area.Right, std::min(Area.Bottom, Area.Top + Dy)}; InvalidateRect(W, &R, true); }
  if (Dy < 0) { TRect R{Area.Left, std::max(Area.Top, Area.Bottom + Dy), Area.Right, Area.Bottom}; InvalidateRect(W, &R, true); }
  // Scrolling the whole window takes the child windows along; with a given rectangle they stay
  // where they are.
  if (!Rect)
    for (HWND C : W->Children) {
      SetWindowPos(C, nullptr, C->Rect.Left + Dx, C->Rect.Top + Dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
  return true;
}

// --- Scroll bars ------------------------------------------------------------------

namespace {
// Which is used as an index, so values other than the two bars are turned away with null. That
// includes SB_BOTH, which ShowScrollBar handles before it comes here.
TScrollBarState* Bar(HWND Wnd, Integer Which) {
  HWND W = Live(Wnd);
  if (!W || W->MessageOnly || (Which != SB_HORZ && Which != SB_VERT)) return nullptr;
  return &W->Bars[Which];
}
// The same limit PlaceScrollBars gives the Qt bar, so a position accepted here can also be shown
// there. A range of 0 to 99 with a page of 10 ends at 90.
Integer MaxPos(const SCROLLINFO& I) {
  return std::max(I.nMin, I.nMax - std::max(static_cast<Integer>(I.nPage) - 1, 0));
}
// A bar takes room from the client area, so the window may receive WM_SIZE from this call. The
// style bit follows the state of the bar.
void SetShown(HWND W, Integer Which, bool Show) {
  if (W->Bars[Which].Shown == Show) return;
  const TSize Old = ClientSize(W);
  W->Bars[Which].Shown = Show;
  if (Show) W->Style |= (Which == SB_HORZ ? WS_HSCROLL : WS_VSCROLL);
  else W->Style &= ~(Which == SB_HORZ ? WS_HSCROLL : WS_VSCROLL);
  SyncWidget(W);
  ClientSizeMaybeChanged(W, Old);
}
}  // namespace

Integer SetScrollInfo(HWND Wnd, Integer Which, const SCROLLINFO& Info, bool) {
  TScrollBarState* S = Bar(Wnd, Which);
  if (!S) return 0;
  SCROLLINFO& I = S->Info;
  // The order matters: the page is limited by the new range, and the position by both.
  if (Info.fMask & SIF_RANGE) {
    I.nMin = Info.nMin;
    I.nMax = std::max(Info.nMin, Info.nMax);
  }
  // A page is at most the whole range: 0 to 9 holds 10 positions, so a page of 50 becomes 10.
  if (Info.fMask & SIF_PAGE) I.nPage = std::min<Cardinal>(Info.nPage, static_cast<Cardinal>(I.nMax - I.nMin + 1));
  if (Info.fMask & SIF_POS) I.nPos = Info.nPos;
  // Done even without SIF_POS, since a smaller range or larger page can leave the old position
  // past the end.
  I.nPos = std::clamp(I.nPos, I.nMin, MaxPos(I));
  // There is something to scroll when the page is smaller than the range. With 0 to 99, a page of
  // 99 still counts, and one of 100 does not.
  const bool HasRange = I.nMax > I.nMin && static_cast<Integer>(I.nPage) <= I.nMax - I.nMin;
  // With this flag a bar that is not needed stays in place and is greyed. Otherwise it appears and
  // disappears with the need for it, and a call that sets just the position leaves its visibility
  // alone.
  if (Info.fMask & SIF_DISABLENOSCROLL) {
    S->Enabled = HasRange;
    SetShown(Wnd, Which, true);
  } else if (Info.fMask & (SIF_RANGE | SIF_PAGE)) {
    S->Enabled = true;
    SetShown(Wnd, Which, HasRange);
  }
  PlaceScrollBars(Wnd);
  return I.nPos;
}

bool GetScrollInfo(HWND Wnd, Integer Which, SCROLLINFO& Info) {
  TScrollBarState* S = Bar(Wnd, Which);
  if (!S) return false;
  const SCROLLINFO& I = S->Info;
  // Only the fields named in fMask are written; the others keep what the caller had in them.
  if (Info.fMask & SIF_RANGE) {
    Info.nMin = I.nMin;
    Info.nMax = I.nMax;
  }
  if (Info.fMask & SIF_PAGE) Info.nPage = I.nPage;
  if (Info.fMask & SIF_POS) Info.nPos = I.nPos;
  if (Info.fMask & SIF_TRACKPOS) Info.nTrackPos = I.nTrackPos;
  return true;
}

bool ShowScrollBar(HWND Wnd, Integer Which, bool Show) {
  HWND W = Live(Wnd);
  if (!W) return false;
  if (Which == SB_BOTH) {
    SetShown(W, SB_HORZ, Show);
    SetShown(W, SB_VERT, Show);
    return true;
  }
  if (!Bar(W, Which)) return false;
  SetShown(W, Which, Show);
  return true;
}

Integer SetScrollPos(HWND Wnd, Integer Which, Integer Pos, bool Redraw) {
  TScrollBarState* S = Bar(Wnd, Which);
  if (!S) return 0;
  // The answer is the position before the call. The new one is limited by SetScrollInfo and may
  // differ from Pos.
  const Integer Old = S->Info.nPos;
  SCROLLINFO I;
  I.fMask = SIF_POS;
  I.nPos = Pos;
  SetScrollInfo(Wnd, Which, I, Redraw);
  return Old;
}

Integer GetScrollPos(HWND Wnd, Integer Which) {
  TScrollBarState* S = Bar(Wnd, Which);
  return S ? S->Info.nPos : 0;
}

bool SetScrollRange(HWND Wnd, Integer Which, Integer Min, Integer Max, bool Redraw) {
  SCROLLINFO I;
  I.fMask = SIF_RANGE;
  I.nMin = Min;
  I.nMax = Max;
  // The comma makes the result true once the bar is known to exist, whatever position
  // SetScrollInfo answers.
  return Bar(Wnd, Which) && (SetScrollInfo(Wnd, Which, I, Redraw), true);
}

bool GetScrollRange(HWND Wnd, Integer Which, Integer* Min, Integer* Max) {
  TScrollBarState* S = Bar(Wnd, Which);
  if (!S) return false;
  if (Min) *Min = S->Info.nMin;
  if (Max) *Max = S->Info.nMax;
  return true;
}

bool EnableScrollBar(HWND Wnd, Integer Which, bool Enable) {
  TScrollBarState* S = Bar(Wnd, Which);
  if (!S) return false;
  S->Enabled = Enable;
  PlaceScrollBars(Wnd);
  return true;
}

bool ScrollBarVisible(HWND Wnd, Integer Which) {
  TScrollBarState* S = Bar(Wnd, Which);
  return S && S->Shown;
}

// --- Flat scroll bars -----------------------------------------------------------

namespace {
// The size is part of the insets while the bar is shown, so changing it can resize the client area
// and send WM_SIZE. For a hidden bar the client size stays the same and no message goes out.
void SetBarSize(HWND W, Integer Which, Integer Size) {
  TScrollBarState& S = W->Bars[Which];
  if (S.Size == Size) return;
  const TSize Old = ClientSize(W);
  S.Size = Size;
  SyncWidget(W);
  ClientSizeMaybeChanged(W, Old);
}
}  // namespace

// Sets the flag that the property calls below ask for. The bars themselves do not change yet.
bool InitializeFlatSB(HWND Wnd) {
  HWND W = Live(Wnd);
  if (!W || W->MessageOnly) return false;
  W->FlatScrollBars = true;
  return true;
}

bool UninitializeFlatSB(HWND Wnd) {
  HWND W = Live(Wnd);
  if (!W || !W->FlatScrollBars) return false;
  W->FlatScrollBars = false;
  // Both bars go back to the regular look and size, so no flat setting is left behind when the
  // flag is off.
  for (Integer Which : {SB_HORZ, SB_VERT}) {
    W->Bars[Which].Mode = FSB_REGULAR_MODE;
    W->Bars[Which].Background = CLR_DEFAULT;
    SetBarSize(W, Which, DefaultScrollBarSize);
  }
  PlaceScrollBars(W);
  return true;
}

bool FlatSB_SetScrollProp(HWND Wnd, Cardinal Index, NativeInt Value, bool) {
  HWND W = Live(Wnd);
  if (!W || !W->FlatScrollBars) return false;
  switch (Index) {
    case WSB_PROP_VSTYLE:
    case WSB_PROP_HSTYLE:
      // Unknown modes are refused before anything is stored, so the bar keeps its former one.
      if (Value != FSB_REGULAR_MODE && Value != FSB_ENCARTA_MODE && Value != FSB_FLAT_MODE) return false;
      W->Bars[Index == WSB_PROP_VSTYLE ? SB_VERT : SB_HORZ].Mode = static_cast<Integer>(Value);
      break;
    case WSB_PROP_VBKGCOLOR:
    case WSB_PROP_HBKGCOLOR:
      W->Bars[Index == WSB_PROP_VBKGCOLOR ? SB_VERT : SB_HORZ].Background = static_cast<COLORREF>(Value);
      break;
    case WSB_PROP_CXVSCROLL:
    case WSB_PROP_CYHSCROLL:
      // A bar narrower than its arrows cannot be used; one wider than a screen is no bar.
      if (Value < 4 || Value > 200) return false;
      SetBarSize(W, Index == WSB_PROP_CXVSCROLL ? SB_VERT : SB_HORZ, static_cast<Integer>(Value));
      break;
    default: return false;
  }
  PlaceScrollBars(W);
  return true;
}

bool FlatSB_GetScrollProp(HWND Wnd, Cardinal Index, NativeInt* Value) {
  HWND W = Live(Wnd);
  if (!W || !W->FlatScrollBars || !Value) return false;
  switch (Index) {
    case WSB_PROP_VSTYLE: *Value = W->Bars[SB_VERT].Mode; return true;
    case WSB_PROP_HSTYLE: *Value = W->Bars[SB_HORZ].Mode; return true;
    case WSB_PROP_VBKGCOLOR: *Value = W->Bars[SB_VERT].Background; return true;
    case WSB_PROP_HBKGCOLOR: *Value = W->Bars[SB_HORZ].Background; return true;
    case WSB_PROP_CXVSCROLL: *Value = W->Bars[SB_VERT].Size; return true;
    case WSB_PROP_CYHSCROLL: *Value = W->Bars[SB_HORZ].Size; return true;
    default: return false;
  }
}

// Flat and regular bars share one record, so this works whether or not the flat mode was
// initialized.
Integer FlatSB_SetScrollInfo(HWND Wnd, Integer Which, const SCROLLINFO& Info, bool Redraw) {
  return SetScrollInfo(Wnd, Which, Info, Redraw);
}

bool FlatSB_ShowScrollBar(HWND Wnd, Integer Which, bool Show) { return ShowScrollBar(Wnd, Which, Show); }

namespace {
std::shared_ptr<TDibImage> ImageOf(const QImage& Source) {
  // The conversion comes first because the loop reads each line as an array of QRgb, which this
  // format provides.
  const QImage Img = Source.convertToFormat(QImage::Format_RGB32);
  auto Out = TDibImage::Create(Img.width(), Img.height(), 32);
  for (Integer Y = 0; Y < Img.height(); ++Y) {
    const auto* Line = reinterpret_cast<const QRgb*>(Img.constScanLine(Y));
    for (Integer X = 0; X < Img.width(); ++X)
      Out->SetColor(X, Y, RGB(qRed(Line[X]), qGreen(Line[X]), qBlue(Line[X])));
  }
  return Out;
}
}  // namespace

std::shared_ptr<TDibImage> GetWindowFrameImage(HWND Wnd) {
  HWND W = Live(Wnd);
  if (!W || !W->Widget) return TDibImage::Create(0, 0, 32);
  // Qt renders the widget anew with its children and scroll bars, so the window need not be on the
  // screen. The caption and outer frame lie outside the widget and are missing from the picture.
  return ImageOf(W->Widget->grab().toImage());
}

std::shared_ptr<TDibImage> GetWindowScreenImage(HWND Wnd) {
  HWND W = Live(Wnd);
  if (!W || !W->Widget || !W->Widget->isVisible()) return TDibImage::Create(0, 0, 32);
  // The picture is read from the screen through the native window, which belongs to the top-level
  // widget. A child is found by its position within that window.
  QWidget* Top = W->Widget->window();
  QWindow* Native = Top->windowHandle();
  QScreen* Display = Native ? Native->screen() : nullptr;
  if (!Display) return TDibImage::Create(0, 0, 32);
  const QPoint At = W->Widget->mapTo(Top, QPoint(0, 0));
  const QPixmap Shown = Display->grabWindow(Native->winId(), At.x(), At.y(), W->Widget->width(), W->Widget->height());
  return ImageOf(Shown.toImage());
}
