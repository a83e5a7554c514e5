#pragma once
// Forms, the hint window, the screen and the application object.
//
// A form class with a stored form file ("TForm1" in Unit1.form) is created
// through Application->CreateForm or CreateForm<T>(Owner): after its C++
// constructor the stored description is read into it (components created,
// properties set, events and fields bound), then OnCreate fires. A form
// made with plain `new` reads it the first time it is shown.
#include "platform/controls/Controls.h"
#include "platform/controls/DialogAnswers.h"

#include <memory>
#include <string>
#include <vector>

class TStrings;
class TMainMenu;
class TBasicAction;

SURVEY_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
            poDesktopCenter, poMainFormCenter, poOwnerFormCenter);
SURVEY_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized);
SURVEY_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop);
SURVEY_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp);
using TBorderIcons = TSet<TBorderIcon>;
SURVEY_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize);

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = TEvent<void(TMessage& Msg, bool& Handled)>;

class TScrollingWinControl;
using TScrollBarIncrement = Integer;
SURVEY_ENUM(TScrollBarStyle, ssRegular, ssFlat, ssHotTrack);

// A scroll bar of a scrolling control: the range its contents span and the
// position they are scrolled to. Moving the position moves the children.
class TControlScrollBar : public TPersistent {
  SURVEY_CLASS(TControlScrollBar, TPersistent)
public:
  TControlScrollBar(TScrollingWinControl* Control, TScrollBarKind Kind) : FControl(Control), FKind(Kind) {}
  void Assign(TPersistent* Source) override;
  TScrollBarKind Kind() const { return FKind; }
  // Client pixels the contents span; 0 takes the children's extent when the
  // control scrolls automatically.
  Integer Range() const { return FRange; }
  void SetRange(Integer Value);
  // The range in force: Range, or the children's extent.
  Integer ScrollRange() const { return FRange > 0 ? FRange : FCalcRange; }
  Integer Position() const { return FPosition; }
  // Moves the contents; clamped to 0..range - client size.
  void SetPosition(Integer Value);
  // Pixels a line step scrolls (at least 1).
  TScrollBarIncrement Increment() const { return FIncrement; }
  void SetIncrement(TScrollBarIncrement Value) { FIncrement = Value < 1 ? 1 : Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Tracking() const { return FTracking; }
  void SetTracking(bool Value) { FTracking = Value; }
  // Whether the bar shows: visible and the range exceeds the client size.
  bool IsScrollBarVisible() const;
  // The look of the bar, stored for the form files; the window system's
  // bars here keep one width and style.
  Integer Size() const { return FSize; }
  void SetSize(Integer Value) { FSize = Value < 0 ? 0 : Value; }
  Integer ButtonSize() const { return FButtonSize; }
  void SetButtonSize(Integer Value) { FButtonSize = Value < 0 ? 0 : Value; }
  Integer ThumbSize() const { return FThumbSize; }
  void SetThumbSize(Integer Value) { FThumbSize = Value < 0 ? 0 : Value; }
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value) { FMargin = Value < 0 ? 0 : Value; }
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool Value) { FSmooth = Value; }
  TScrollBarStyle Style() const { return FStyle; }
  void SetStyle(TScrollBarStyle Value) { FStyle = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) {
    FColor = Value;
    FParentColor = false;
  }
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value) { FParentColor = Value; }
  static void Publish(TPublisher<TControlScrollBar>& P);

private:
  friend class TScrollingWinControl;
  TScrollingWinControl* FControl;
  TScrollBarKind FKind;
  Integer FRange = 0, FPosition = 0, FIncrement = 8, FCalcRange = 0;
  bool FVisible = true, FTracking = false, FSmooth = false, FParentColor = true;
  Integer FSize = 0, FButtonSize = 0, FThumbSize = 0, FMargin = 0;
  TScrollBarStyle FStyle = ssRegular;
  TColor FColor = clBtnHighlight;
};

// A windowed control that may scroll its contents (forms, scroll boxes):
// a horizontal and a vertical bar; with AutoScroll their ranges follow the
// children as they are added, moved, sized or removed.
class TScrollingWinControl : public TWinControl {
  SURVEY_CLASS(TScrollingWinControl, TWinControl)
public:
  explicit TScrollingWinControl(TComponent* AOwner);
  ~TScrollingWinControl() override;
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value);
  TControlScrollBar* HorzScrollBar() const { return FHorz.get(); }
  void SetHorzScrollBar(TControlScrollBar* Value) { FHorz->Assign(Value); }
  TControlScrollBar* VertScrollBar() const { return FVert.get(); }
  void SetVertScrollBar(TControlScrollBar* Value) { FVert->Assign(Value); }
  // Moves every child by (DeltaX, DeltaY).
  void ScrollBy(Integer DeltaX, Integer DeltaY);
  // Scrolls so that Control is fully in view.
  void ScrollInView(TControl* Control);
  // Recomputes the ranges and the window's scroll bars.
  void UpdateScrollBars();
  void Dispatch(TMessage& Message) override;

protected:
  friend class TControlScrollBar;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void CreateWnd() override;
  void Loaded() override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  // Moves a bar's position to NewPos, scrolling the children.
  void Scrolled(TControlScrollBar* Bar, Integer NewPos);

private:
  void CalcAutoRange();
  void ApplyScrollInfo(TControlScrollBar* Bar);
  bool FAutoScroll = false;
  std::unique_ptr<TControlScrollBar> FHorz, FVert;
  bool FUpdatingBars = false;
};

// ---------------------------------------------------------------------------------
class TCustomForm : public TScrollingWinControl {
  SURVEY_CLASS(TCustomForm, TScrollingWinControl)
public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // Reads the stored description (once) and fires OnCreate.
  virtual void AfterConstruction();

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  // The form's main menu (owned elsewhere; forgotten when freed). Its short
  // cuts work while the form has focus.
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  bool Active() const { return FActive; }
  bool Modal() const { return FModal; }
  TCanvas* Canvas();

  void Show();
  void Hide();
  // Shows the form and runs a nested event loop until ModalResult is set
  // (a queued dialog answer is taken instead of waiting); answers it.
  virtual TModalResult ShowModal();
  // OnCloseQuery, then OnClose with the close action: hide, free, minimize
  // or nothing. Closing the main form ends the application.
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages queued before are handled.
  void Release();
  void SetFocus() override;
  // Makes Control the active control, activating the form.
  void FocusControl(TWinControl* Control);
  // Moves focus within the form to Control: exit and enter events run for
  // the controls left and entered. Answers false when an event refused.
  bool SetFocusedControl(TWinControl* Control);
  // A key message as a short cut: OnShortCut, then the main menu's items,
  // then the actions of the form's action lists; true when one took it.
  virtual bool IsShortCut(TMessage& Message);
  // Forgets a control that leaves the form.
  void ControlRemoved(TWinControl* Control);

  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(TNotifyEvent Value) { FOnCreate = std::move(Value); }
  const TNotifyEvent& OnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(TNotifyEvent Value) { FOnDestroy = std::move(Value); }
  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent Value) { FOnShow = std::move(Value); }
  const TNotifyEvent& OnHide() const { return FOnHide; }
  void SetOnHide(TNotifyEvent Value) { FOnHide = std::move(Value); }
  const TCloseEvent& OnClose() const { return FOnClose; }
  void SetOnClose(TCloseEvent Value) { FOnClose = std::move(Value); }
  const TCloseQueryEvent& OnCloseQuery() const { return FOnCloseQuery; }
  void SetOnCloseQuery(TCloseQueryEvent Value) { FOnCloseQuery = std::move(Value); }
  const TNotifyEvent& OnActivate() const { return FOnActivate; }
  void SetOnActivate(TNotifyEvent Value) { FOnActivate = std::move(Value); }
  const TNotifyEvent& OnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(TNotifyEvent Value) { FOnDeactivate = std::move(Value); }
  const TNotifyEvent& OnPaint() const { return FOnPaint; }
  void SetOnPaint(TNotifyEvent Value) { FOnPaint = std::move(Value); }
  const TShortCutEvent& OnShortCut() const { return FOnShortCut; }
  void SetOnShortCut(TShortCutEvent Value) { FOnShortCut = std::move(Value); }

  void Dispatch(TMessage& Message) override;
  // Owned components without a parent first, then the controls.
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  static void Publish(TPublisher<TCustomForm>& P);

protected:
  // A form with a main menu shows it as a bar above its client area.
  void CreateWnd() override;
  void CreateParams(TCreateParams& Params) override;
  void PaintWindow(HDC Dc) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();

private:
  void VisibleChanged();
  void PlaceOnFirstShow();
  void UpdateWindowStyles();
  void CloseModal();
  void FocusActiveControl();

  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons = {biSystemMenu, biMinimize, biMaximize};
  TPosition FPosition = poDesigned;
  TWindowState FWindowState = wsNormal;
  TRect FNormalBounds;
  TFormStyle FFormStyle = fsNormal;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  TMainMenu* FMenu = nullptr;
  TModalResult FModalResult = mrNone;
  bool FKeyPreview = false;
  bool FActive = false;
  bool FModal = false;
  bool FConstructed = false;
  bool FPlaced = false;
  bool FShowAfterLoad = false;
  TNotifyEvent FOnCreate, FOnDestroy, FOnShow, FOnHide, FOnActivate, FOnDeactivate, FOnPaint;
  TCloseEvent FOnClose;
  TCloseQueryEvent FOnCloseQuery;
  TShortCutEvent FOnShortCut;
};

class TForm : public TCustomForm {
  SURVEY_CLASS(TForm, TCustomForm)
public:
  explicit TForm(TComponent* AOwner);
};

// The one way a form comes to life: Made, just constructed (a caller may set
// fields it reads while loading), reads its stored description; a form that
// fails to load is freed and the error passes on. Every form factory ends here.
template <class T>
T* FinishCreatingForm(std::unique_ptr<T> Made) {
  Made->AfterConstruction();
  return Made.release();
}

// Creates a form of class T owned by AOwner and reads its stored description.
template <class T>
T* CreateForm(TComponent* AOwner) {
  return FinishCreatingForm(std::unique_ptr<T>(new T(AOwner)));
}

// ---------------------------------------------------------------------------------
// The small window that shows a hint near the mouse.
class THintWindow : public TCustomControl {
  SURVEY_CLASS(THintWindow, TCustomControl)
public:
  explicit THintWindow(TComponent* AOwner);
  // Shows Hint in Rect (screen coordinates) without taking focus.
  virtual void ActivateHint(TRect Rect, const std::string& Hint);
  void ReleaseHandle();
  // The window size a hint needs, lines broken at MaxWidth.
  virtual TRect CalcHintRect(Integer MaxWidth, const std::string& Hint);

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
};

// ---------------------------------------------------------------------------------
class TScreen : public TComponent {
  SURVEY_CLASS(TScreen, TComponent)
public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  // The primary screen of the display; 1920 x 1080 when running off-screen,
  // so that tests see the same screen on every machine.
  Integer Width() const { return DesktopRect().Width(); }
  Integer Height() const { return DesktopRect().Height(); }
  TRect WorkAreaRect() const { return PrimaryWorkAreaRect(); }
  Integer WorkAreaWidth() const { return WorkAreaRect().Width(); }
  Integer WorkAreaHeight() const { return WorkAreaRect().Height(); }
  TRect DesktopRect() const { return PrimaryScreenRect(); }
  Integer PixelsPerInch() const { return 96; }
  // A cursor for the whole application; crDefault lets each control's show.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  // The cursor registered under an id (stock ids are always there); the
  // default arrow for an unknown id.
  HCURSOR Cursors(Integer Index);
  // Registers Handle under Index (replacing what was there); a null Handle
  // unregisters the id.
  void SetCursors(Integer Index, HCURSOR Handle);
  // Installed font families, sorted.
  TStrings* Fonts();
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const;
  Integer FormCount() const { return static_cast<Integer>(FForms.size()); }
  TCustomForm* Forms(Integer Index) const;
  const TNotifyEvent& OnActiveFormChange() const { return FOnActiveFormChange; }
  void SetOnActiveFormChange(TNotifyEvent Value) { FOnActiveFormChange = std::move(Value); }
  // Shows the cursor of what is under the mouse again.
  void RefreshCursor();

private:
  friend class TCustomForm;
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  void SetActiveForm(TCustomForm* Form);

  TCursor FCursor = crDefault;
  std::vector<std::pair<Integer, HCURSOR>> FCursors;
  std::unique_ptr<TStrings> FFonts;
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TNotifyEvent FOnActiveFormChange;
};

// ---------------------------------------------------------------------------------
using TExceptionEvent = TEvent<void(TObject* Sender, Exception& E)>;
using TIdleEvent = TEvent<void(TObject* Sender, bool& Done)>;
using TShowHintEvent = TEvent<void(std::string& HintStr, bool& CanShow, THintInfo& HintInfo)>;

class TApplication : public TComponent {
  SURVEY_CLASS(TApplication, TComponent)
public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Starts the window system; windows also start it on first use.
  void Initialize();
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  // Full path of the running executable.
  std::string ExeName() const;

  // Creates a form owned by the application and reads its stored
  // description; the first form created becomes the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    T* Form = ::CreateForm<T>(this);
    Reference = Form;
    if (!FMainForm) FMainForm = Form;
  }
  TCustomForm* MainForm() const { return FMainForm; }
  void SetMainForm(TCustomForm* Value) { FMainForm = Value; }
  bool ShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool Value) { FShowMainForm = Value; }

  // Runs the event loop until the main form closes (or Terminate).
  void Run();
  // Handles what is waiting and returns when the queue is empty.
  void ProcessMessages();
  // The same for a long task that must not be re-entered: windows are
  // painted and timers run, but keyboard and mouse input is dropped, except
  // Escape, which answers true (the task stops).
  bool ProcessPaintMessages();
  // What a task that gives way to the user learns from a look at the queue.
  enum class TPumpAnswer { Go, Escape, Input };
  // As ProcessPaintMessages, for a task the user need not wait for (a
  // picture made ahead of being shown): Escape answers Escape and reaches
  // no window; a key, a mouse button or the wheel (or the mouse moved with
  // a button held) answers Input, and that input and what follows it reach
  // their windows once the task has returned to the loop.
  TPumpAnswer ProcessPaintMessagesYielding();
  // Whether a task is pumping through ProcessPaintMessages (or its
  // yielding form) now.
  bool InPaintPump() const { return FPaintPumps > 0; }
  // Runs Call from the event loop, after what waits there now (after
  // DelayMs milliseconds, when given). An exception it raises is shown as
  // the loop shows errors.
  void QueueCall(std::function<void()> Call, Integer DelayMs = 0);
  // Handles one turn of the loop, waiting for an event when idle.
  void HandleMessage();
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // The current exception (call inside a catch block): EAbort is silent;
  // otherwise OnException, or a message box with the exception's message.
  void HandleException(TObject* Sender);
  void ShowException(const Exception& E);
  // A message box (answered by a queued dialog answer first); answers the
  // button id (IDOK, IDYES ...).
  Integer MessageBox(const std::string& Text, const std::string& Caption, Cardinal Flags = MB_OK);

  // Hints.
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }
  Integer HintPause() const { return FHintPause; }
  void SetHintPause(Integer Value) { FHintPause = Value; }
  Integer HintShortPause() const { return FHintShortPause; }
  void SetHintShortPause(Integer Value) { FHintShortPause = Value; }
  Integer HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(Integer Value) { FHintHidePause = Value; }
  // Shows the hint of the control under a screen point now.
  void ActivateHint(TPoint CursorPos);
  void CancelHint();
  THintWindow* HintWindow() const { return FHintWindow; }
  bool HintShowing() const;

  bool Active() const { return FActive; }

  // Stay-on-top windows of the program stop staying on top (while a popup
  // of the program must show above them) until the matching
  // RestoreTopMosts; nested calls are counted, the outermost pair acts.
  void NormalizeTopMosts();
  void RestoreTopMosts();
  Integer TopMostLevel() const { return FTopMostLevel; }

  const TExceptionEvent& OnException() const { return FOnException; }
  void SetOnException(TExceptionEvent Value) { FOnException = std::move(Value); }
  const TIdleEvent& OnIdle() const { return FOnIdle; }
  void SetOnIdle(TIdleEvent Value) { FOnIdle = std::move(Value); }
  const TNotifyEvent& OnHint() const { return FOnHint; }
  void SetOnHint(TNotifyEvent Value) { FOnHint = std::move(Value); }
  const TShowHintEvent& OnShowHint() const { return FOnShowHint; }
  void SetOnShowHint(TShowHintEvent Value) { FOnShowHint = std::move(Value); }
  const TNotifyEvent& OnActivate() const { return FOnActivate; }
  void SetOnActivate(TNotifyEvent Value) { FOnActivate = std::move(Value); }
  const TNotifyEvent& OnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(TNotifyEvent Value) { FOnDeactivate = std::move(Value); }

  // Hooks the controls call.
  void ControlDestroyed(TControl* Control);
  // Shows the control's popup menu at a screen point; false when it has none
  // (or the menu does not pop up by itself).
  bool PopupControlMenu(TControl* Control, TPoint ScreenPos);
  // Runs an action (its list's handler, then its own); false when nothing ran.
  bool ExecuteAction(TBasicAction* Action);
  void AppActivated(bool Active);
  // Mouse tracking (enter/leave, hints) after each mouse message.
  void MouseMovedTo(TPoint ScreenPoint, bool OverProgram);
  // The application's look at a message before its window gets it.
  bool PreTranslate(MSG& Msg);

private:
  void Idle();
  void HintTimerExpired();
  void StartHintTimer(Integer Pause);
  void StopHintTimer();

  std::string FTitle;
  TCustomForm* FMainForm = nullptr;
  bool FShowMainForm = true;
  bool FTerminated = false;
  bool FActive = false;
  bool FHandlingException = false;
  std::string FHint;
  bool FShowHint = true;
  TColor FHintColor = clInfoBk;
  Integer FHintPause = 500;
  Integer FHintShortPause = 50;
  Integer FHintHidePause = 2500;
  THintWindow* FHintWindow = nullptr;
  TControl* FHintControl = nullptr;
  TRect FHintCursorRect;
  NativeUInt FHintTimer = 0;
  bool FHintHideTimer = false;
  TExceptionEvent FOnException;
  TIdleEvent FOnIdle;
  TNotifyEvent FOnHint, FOnActivate, FOnDeactivate;
  TShowHintEvent FOnShowHint;
  Integer FTopMostLevel = 0;
  std::vector<HWND> FTopMostList;
  Integer FPaintPumps = 0;
};

extern TApplication* Application;
extern TScreen* Screen;

// Registers the form classes with the streaming; called once at start-up.
void RegisterFormsClasses();
