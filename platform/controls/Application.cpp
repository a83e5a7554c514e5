// The application object: the event loop, exceptions that reach it, message
// boxes, hints and the mouse tracking behind enter and leave.
#include "platform/controls/ControlCanvas.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/ControlsInternal.h"
#include "platform/controls/qt_Window.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/ScopeGuard.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QTimer>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

void SetMouseOverControl(TControl* Control);  // Controls.cpp

namespace {
void LoopException() {
  if (Application) Application->HandleException(nullptr);
}
bool LoopPreTranslate(MSG& Msg) { return Application && Application->PreTranslate(Msg); }
void LoopMouseMoved(TPoint P, HWND Over) {
  if (Application) Application->MouseMovedTo(P, Over != nullptr);
}
void LoopQuit(Integer) {
  if (Application) Application->Terminate();
}
}  // namespace

// Both live to the end of the run: windows may still be torn down while the
// program exits, after other static objects are gone.
TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  // First of all: a file size limit must not end the program at the first
  // cache file the toolkit writes, nor at a save, with the user's work.
  IgnoreFileSizeSignal();
  // The widget application must come before anything starts a plain one
  // (the drawing layer does on its first text).
  win::EnsureWidgetApplication();
  win::HandleLoopException = &LoopException;
  win::PreTranslateMessage = &LoopPreTranslate;
  win::MouseMoved = &LoopMouseMoved;
  win::QuitReceived = &LoopQuit;
}

TApplication::~TApplication() = default;

void TApplication::Initialize() { win::EnsureWidgetApplication(); }

void TApplication::SetTitle(const std::string& Value) {
  FTitle = Value;
  win::EnsureWidgetApplication();
  QApplication::setApplicationName(QString::fromStdString(Value));
}

std::string TApplication::ExeName() const {
  std::error_code Error;
  auto Path = std::filesystem::read_symlink("/proc/self/exe", Error);
  return Error ? std::string() : Path.string();
}

void TApplication::Run() {
  win::EnsureWidgetApplication();
  if (!FMainForm) return;
  if (FShowMainForm) FMainForm->Show();
  while (!FTerminated) HandleMessage();
}

void TApplication::ProcessMessages() {
  win::EnsureWidgetApplication();
  do {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (QueuedMessageCount() > 0) win::DeliverQueued();
  } while (QueuedMessageCount() > 0 && !FTerminated);
  win::Guarded([] { UpdateAllWindows(); });
}

namespace {
// Drops the user's input while a long task pumps messages; notes Escape.
class TInputHold : public QObject {
public:
  bool Escape = false;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) Escape = true;
        return true;
      case QEvent::KeyRelease: case QEvent::ShortcutOverride: case QEvent::Shortcut:
      case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: case QEvent::Wheel: case QEvent::TouchBegin: case QEvent::TouchUpdate:
      case QEvent::TouchEnd: case QEvent::ContextMenu: case QEvent::TabletPress: case QEvent::TabletMove:
      case QEvent::TabletRelease: case QEvent::HoverEnter: case QEvent::HoverMove: case QEvent::HoverLeave:
      case QEvent::Enter: case QEvent::Leave: case QEvent::DragEnter: case QEvent::DragMove: case QEvent::Drop:
      case QEvent::NonClientAreaMouseButtonPress: case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonRelease: case QEvent::NonClientAreaMouseMove:
      case QEvent::Close:
        return true;
      default:
        return QObject::eventFilter(Watched, Event);
    }
  }
};
}  // namespace

namespace {
// Paints what waits to be painted, with Filter seeing the user's input
// and queued messages held; Pumps counts the pumps running meanwhile.
void PumpPaintsThrough(QCoreApplication& App, QObject& Filter, Integer& Pumps) {
  App.installEventFilter(&Filter);
  win::HoldQueuedMessages(true);
  ++Pumps;
  TScopeGuard Remove([&] {
    --Pumps;
    App.removeEventFilter(&Filter);
    win::HoldQueuedMessages(false);
  });
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  win::Guarded([] { UpdateAllWindows(); });
  // The windows just painted hand their pixels to the display now: the task
  // goes on at once, and the loop that would do it does not run until it ends.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}
}  // namespace

bool TApplication::ProcessPaintMessages() {
  win::EnsureWidgetApplication();
  TInputHold Hold;
  QCoreApplication* App = QCoreApplication::instance();
  if (!App) return false;
  PumpPaintsThrough(*App, Hold, FPaintPumps);
  return Hold.Escape;
}

namespace {
// Holds the user's input while a task that gives way to the user pumps:
// Escape is noted and dropped; the first key, button or wheel (or a move
// with a button held) is noted, and it and all input after it are kept, in
// their order, to be handed again to their receivers once the pump is done.
class TInputYield : public QObject {
public:
  bool Escape = false, Input = false;
  // A kept event is made anew when it is handed on.
  struct TKept {
    QPointer<QObject> Receiver;
    std::function<std::unique_ptr<QEvent>()> Make;
  };
  std::vector<TKept> Kept;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::KeyPress: case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
          if (Event->type() == QEvent::KeyPress) Escape = true;
          return true;
        }
        return Keep(Watched, Event);
      case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
      case QEvent::Wheel: case QEvent::ShortcutOverride: case QEvent::Shortcut: case QEvent::ContextMenu:
      case QEvent::NonClientAreaMouseButtonPress: case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonRelease: case QEvent::TouchBegin: case QEvent::TouchUpdate:
      case QEvent::TouchEnd: case QEvent::TabletPress: case QEvent::TabletMove: case QEvent::TabletRelease:
      case QEvent::DragEnter: case QEvent::DragMove: case QEvent::Drop: case QEvent::Close:
        return Keep(Watched, Event);
      case QEvent::MouseMove: case QEvent::NonClientAreaMouseMove:
        // A drag goes on after the task; a plain move only hovers.
        if (Input || static_cast<QMouseEvent*>(Event)->buttons() != Qt::NoButton) return Keep(Watched, Event);
        return true;
      case QEvent::HoverEnter: case QEvent::HoverMove: case QEvent::HoverLeave: case QEvent::Enter:
      case QEvent::Leave:
        return true;
      default:
        return QObject::eventFilter(Watched, Event);
    }
  }

private:
  bool Keep(QObject* Watched, QEvent* Event) {
    Input = true;
    Kept.push_back({QPointer<QObject>(Watched), Remake(Event)});
    return true;
  }
  // The mouse's events (and the wheel's) share their place with every
  // event of the device made after them, a copy too: one kept would come
  // back at a later event's place. They are made anew from their values
  // when handed on, each just before it is delivered.
  static std::function<std::unique_ptr<QEvent>()> Remake(QEvent* Event) {
    if (auto* M = dynamic_cast<QMouseEvent*>(Event))
      return [Type = M->type(), Pos = M->position(), Scene = M->scenePosition(), Global = M->globalPosition(),
              Button = M->button(), Buttons = M->buttons(), Modifiers = M->modifiers(),
              Device = M->pointingDevice()]() -> std::unique_ptr<QEvent> {
        return std::make_unique<QMouseEvent>(Type, Pos, Scene, Global, Button, Buttons, Modifiers, Device);
      };
    if (auto* W = dynamic_cast<QWheelEvent*>(Event))
      return [Pos = W->position(), Global = W->globalPosition(), Pixels = W->pixelDelta(), Angle = W->angleDelta(),
              Buttons = W->buttons(), Modifiers = W->modifiers(), Phase = W->phase(), Inverted = W->inverted(),
              Source = W->source(), Device = W->pointingDevice()]() -> std::unique_ptr<QEvent> {
        return std::make_unique<QWheelEvent>(Pos, Global, Pixels, Angle, Buttons, Modifiers, Phase, Inverted, Source,
                                             Device);
      };
    std::shared_ptr<QEvent> Copy(Event->clone());
    return [Copy]() { return std::unique_ptr<QEvent>(Copy->clone()); };
  }
};
}  // namespace

TApplication::TPumpAnswer TApplication::ProcessPaintMessagesYielding() {
  win::EnsureWidgetApplication();
  TInputYield Yield;
  QCoreApplication* App = QCoreApplication::instance();
  if (!App) return TPumpAnswer::Go;
  PumpPaintsThrough(*App, Yield, FPaintPumps);
  // The input kept goes back in its order, behind what is posted now.
  for (TInputYield::TKept& K : Yield.Kept)
    QMetaObject::invokeMethod(
        App,
        [Receiver = K.Receiver, Make = std::move(K.Make)] {
          if (!Receiver) return;
          const std::unique_ptr<QEvent> Event = Make();
          QCoreApplication::sendEvent(Receiver, Event.get());
        },
        Qt::QueuedConnection);
  if (Yield.Escape) return TPumpAnswer::Escape;
  return Yield.Input ? TPumpAnswer::Input : TPumpAnswer::Go;
}

void TApplication::QueueCall(std::function<void()> Call, Integer DelayMs) {
  win::EnsureWidgetApplication();
  QCoreApplication* App = QCoreApplication::instance();
  if (!App || !Call) return;
  QTimer::singleShot(std::max(0, DelayMs), App, [Call = std::move(Call)] { win::Guarded(Call); });
}

void TApplication::HandleMessage() {
  win::EnsureWidgetApplication();
  QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance();
  const bool Processed = Dispatcher ? Dispatcher->processEvents(QEventLoop::AllEvents) : false;
  if (QueuedMessageCount() > 0) {
    win::DeliverQueued();
    return;
  }
  // Something was handled: the caller looks at its state before we wait.
  if (!Processed) Idle();
}

void TApplication::Idle() {
  win::Guarded([] { UpdateAllWindows(); });
  TControlCanvas::FreeDeviceContexts();
  bool Done = true;
  win::Guarded([&] { FOnIdle(this, Done); });
  // Wait for the next event unless the idle handler wants more turns.
  if (Done && !FTerminated && QueuedMessageCount() == 0)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TApplication::Terminate() {
  if (FTerminated) return;
  FTerminated = true;
  win::WakeLoop();
}

void TApplication::HandleException(TObject* Sender) {
  std::exception_ptr Current = std::current_exception();
  if (!Current) return;
  if (FHandlingException) return;  // an error while reporting one: do not recurse
  FHandlingException = true;
  TScopeGuard Guard([&] { FHandlingException = false; });
  try {
    std::rethrow_exception(Current);
  } catch (const EAbort&) {
    // Silent by design.
  } catch (Exception& E) {
    if (FOnException) FOnException(Sender, E);
    else ShowException(E);
  } catch (const std::exception& E) {
    Exception Wrapped(E.what());
    if (FOnException) FOnException(Sender, Wrapped);
    else ShowException(Wrapped);
  } catch (...) {
    Exception Wrapped("Unknown error");
    if (FOnException) FOnException(Sender, Wrapped);
    else ShowException(Wrapped);
  }
}

void TApplication::ShowException(const Exception& E) {
  std::string Msg = E.Message();
  if (!Msg.empty() && Msg.back() != '.') Msg += '.';
  MessageBox(Msg, FTitle, MB_OK | MB_ICONSTOP);
}

Integer TApplication::MessageBox(const std::string& Text, const std::string& Caption, Cardinal Flags) {
  Integer Result = 0;
  TDialogAnswer Answer;
  const Cardinal Type = Flags & MB_TYPEMASK;
  auto DefaultButton = [&]() -> Integer {
    const Integer Def = (Flags & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : (Flags & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : 0;
    static const Integer Buttons[][3] = {{IDOK, IDOK, IDOK},         {IDOK, IDCANCEL, IDCANCEL},
                                         {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                         {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
    return Buttons[Type <= 5 ? Type : 0][Def];
  };
  if (TakeDialogAnswer(Answer)) {
    Result = Answer.Result;
  } else if (DialogsUnattended()) {
    Result = DefaultButton();
  } else {
    win::EnsureWidgetApplication();
    QMessageBox Box;
    Box.setWindowTitle(QString::fromStdString(Caption.empty() ? FTitle : Caption));
    Box.setText(QString::fromStdString(Text));
    switch (Flags & MB_ICONMASK) {
      case MB_ICONERROR: Box.setIcon(QMessageBox::Critical); break;
      case MB_ICONQUESTION: Box.setIcon(QMessageBox::Question); break;
      case MB_ICONWARNING: Box.setIcon(QMessageBox::Warning); break;
      case MB_ICONINFORMATION: Box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    struct TB { QMessageBox::StandardButton Q; Integer Id; };
    std::vector<TB> Bs;
    switch (Type) {
      case MB_OKCANCEL: Bs = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
      case MB_ABORTRETRYIGNORE:
        Bs = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
      case MB_YESNOCANCEL:
        Bs = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
      case MB_YESNO: Bs = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
      case MB_RETRYCANCEL: Bs = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
      default: Bs = {{QMessageBox::Ok, IDOK}}; break;
    }
    for (const TB& B : Bs) Box.addButton(B.Q);
    const Integer Def = DefaultButton();
    for (const TB& B : Bs)
      if (B.Id == Def) Box.setDefaultButton(B.Q);
    int Clicked;
    {
      // The program's windows wait while the box is up.
      TOtherWindowsDisabled Others;
      Clicked = Box.exec();
    }
    Result = IDCANCEL;
    for (const TB& B : Bs)
      if (B.Q == Clicked) Result = B.Id;
    if (Type == MB_OK && Result == IDCANCEL) Result = IDOK;
  }
  RecordShownDialog({"MessageBox", Caption.empty() ? FTitle : Caption, Text, Result});
  return Result;
}

// --- Hints ------------------------------------------------------------------------

void TApplication::SetHint(const std::string& Value) {
  if (FHint == Value) return;
  FHint = Value;
  FOnHint(this);
}

void TApplication::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  if (!Value) CancelHint();
}

bool TApplication::HintShowing() const { return FHintWindow && FHintWindow->Visible(); }

namespace {
// The control whose hint shows: the control itself, or the nearest parent
// with a hint when it has none of its own.
TControl* HintSource(TControl* C) {
  while (C && C->Hint().empty()) C = C->Parent();
  return C;
}
}  // namespace

void TApplication::ActivateHint(TPoint CursorPos) {
  StopHintTimer();
  TControl* Under = FindDragTarget(CursorPos, false);
  TControl* Control = HintSource(Under);
  if (!FShowHint || !Control || !Control->ShowHint() || GetShortHint(Control->Hint()).empty() ||
      TDropDownWindow::AnyDropped()) {
    CancelHint();
    return;
  }
  THintInfo Info;
  Info.HintControl = Control;
  Info.HintColor = FHintColor;
  Info.HintMaxWidth = 300;
  Info.CursorPos = Control->ScreenToClient(CursorPos);
  Info.CursorRect = Control->ClientRect();
  Info.HintStr = GetShortHint(Control->Hint());
  Info.HideTimeout = FHintHidePause;
  Info.HintPos = {CursorPos.X, CursorPos.Y + 20};
  if (Control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)) != 0) return;
  bool CanShow = true;
  FOnShowHint(Info.HintStr, CanShow, Info);
  if (!CanShow || Info.HintStr.empty()) {
    CancelHint();
    return;
  }
  if (!FHintWindow) {
    FHintWindow = new THintWindow(this);
  }
  FHintWindow->SetColor(Info.HintColor);
  TRect R = FHintWindow->CalcHintRect(Info.HintMaxWidth, Info.HintStr);
  R = Bounds(Info.HintPos.X, Info.HintPos.Y, R.Width(), R.Height());
  FHintWindow->ActivateHint(R, Info.HintStr);
  FHintControl = Control;
  const TPoint O = Control->ClientOrigin();
  FHintCursorRect = {Info.CursorRect.Left + O.X, Info.CursorRect.Top + O.Y, Info.CursorRect.Right + O.X,
                     Info.CursorRect.Bottom + O.Y};
  if (Info.HideTimeout > 0) {
    FHintHideTimer = true;
    StartHintTimer(Info.HideTimeout);
  }
}

void TApplication::CancelHint() {
  StopHintTimer();
  // The next move over the control starts the pause again.
  FHintControl = nullptr;
  if (FHintWindow && FHintWindow->Visible()) FHintWindow->ReleaseHandle();
}

void TApplication::StartHintTimer(Integer Pause) {
  StopHintTimer();
  FHintTimer = SetTimer(nullptr, 0, static_cast<Cardinal>(std::max(Pause, 1)),
                        [this](HWND, UINT, NativeUInt, Cardinal) { HintTimerExpired(); });
}

void TApplication::StopHintTimer() {
  if (FHintTimer) KillTimer(nullptr, FHintTimer);
  FHintTimer = 0;
}

void TApplication::HintTimerExpired() {
  StopHintTimer();
  if (FHintHideTimer) {
    FHintHideTimer = false;
    CancelHint();
    return;
  }
  TPoint P;
  GetCursorPos(&P);
  ActivateHint(P);
}

void TApplication::MouseMovedTo(TPoint ScreenPoint, bool OverProgram) {
  TControl* Under = OverProgram ? FindDragTarget(ScreenPoint, false) : nullptr;
  SetMouseOverControl(Under);
  TControl* Source = HintSource(Under);
  if (Source != FHintControl) {
    const bool WasShowing = HintShowing();
    CancelHint();
    SetHint(Source ? GetLongHint(Source->Hint()) : "");
    // No hint pops up in the middle of a drag; the first move after it counts.
    const bool ButtonDown = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
    if (Source && !ButtonDown && FShowHint && Source->ShowHint() && !GetShortHint(Source->Hint()).empty()) {
      FHintControl = Source;
      FHintHideTimer = false;
      StartHintTimer(WasShowing ? FHintShortPause : FHintPause);
    }
  } else if (HintShowing()) {
    const TRect& R = FHintCursorRect;
    if (ScreenPoint.X < R.Left || ScreenPoint.X >= R.Right || ScreenPoint.Y < R.Top || ScreenPoint.Y >= R.Bottom)
      CancelHint();
  }
}

bool TApplication::PreTranslate(MSG& Msg) {
  switch (Msg.message) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_KEYDOWN: case WM_SYSKEYDOWN:
      CancelHint();
      break;
    default: break;
  }
  // Keys go first to the control as notifications: dialog keys, short cuts
  // and accelerators are taken there before the control sees the key.
  if (Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN || Msg.message == WM_CHAR ||
      Msg.message == WM_SYSCHAR) {
    if (TWinControl* C = FindControl(Msg.hwnd))
      return C->Perform(CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
  }
  return false;
}

void TApplication::ControlDestroyed(TControl* Control) {
  if (FHintControl == Control) {
    FHintControl = nullptr;
    CancelHint();
  }
  if (FHintWindow == Control) FHintWindow = nullptr;
}

bool TApplication::PopupControlMenu(TControl* Control, TPoint ScreenPos) {
  return ::PopupControlMenu(Control, ScreenPos);
}

bool TApplication::ExecuteAction(TBasicAction* Action) { return Action && Action->Execute(); }

void TApplication::NormalizeTopMosts() {
  if (FTopMostLevel++ > 0) return;
  FTopMostList.clear();
  for (HWND W : GetTopLevelWindows())
    if (IsWindowVisible(W) && (GetWindowExStyle(W) & WS_EX_TOPMOST)) {
      FTopMostList.push_back(W);
      SetWindowPos(W, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void TApplication::RestoreTopMosts() {
  if (FTopMostLevel == 0 || --FTopMostLevel > 0) return;
  // Back in their old order: the last of the list first, so the first ends on top.
  for (auto It = FTopMostList.rbegin(); It != FTopMostList.rend(); ++It)
    if (IsWindow(*It))
      SetWindowPos(*It, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  FTopMostList.clear();
}

void TApplication::AppActivated(bool Active) {
  if (FActive == Active) return;
  FActive = Active;
  if (!Active) CancelHint();
  if (Active) FOnActivate(this);
  else FOnDeactivate(this);
}

namespace {
// Off-screen runs (tests, CI) see one fixed screen on every machine; a real
// display gives its own, so that a maximised window fits it.
const QScreen* RealPrimaryScreen() {
  if (!QGuiApplication::instance() || QGuiApplication::platformName() == QLatin1String("offscreen"))
    return nullptr;
  return QGuiApplication::primaryScreen();
}

TRect ToRect(const QRect& R) { return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }
}  // namespace

TRect PrimaryScreenRect() {
  const QScreen* S = RealPrimaryScreen();
  return S ? ToRect(S->geometry()) : TRect{0, 0, 1920, 1080};
}

TRect PrimaryWorkAreaRect() {
  const QScreen* S = RealPrimaryScreen();
  return S ? ToRect(S->availableGeometry()) : TRect{0, 0, 1920, 1080};
}
