#pragma once
// The control model: TControl (bounds, alignment, visibility, colour, font,
// text, hints, cursors, mouse events), TWinControl (a window created on
// demand, child controls, tab order and focus, keys, messages),
// TGraphicControl and TCustomControl (controls that paint on a canvas),
// cursors by id and name, and the mouse. The control canvas is in
// ControlCanvas.h; a unit that draws includes Graphics.h.
//
// A class handles messages by overriding Dispatch: it handles the ids it
// knows and passes every other message to inherited::Dispatch; what no class
// handles reaches DefaultHandler (the window's default procedure).
#include "platform/classes/Component.h"
#include "platform/classes/Object.h"
#include "platform/controls/Messages.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/GraphicsTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;
class TControlActionLink;

SURVEY_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom);
SURVEY_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom);
using TAnchors = TSet<TAnchorKind>;
SURVEY_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle);
// Which way a control lays itself out and reads its text: bdRightToLeft
// mirrors the layout and the text alignment and reads right to left;
// bdRightToLeftNoAlign keeps the alignment; bdRightToLeftReadingOnly only
// reads right to left.
SURVEY_ENUM(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly);
SURVEY_ENUM(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble);
using TShiftState = TSet<TShiftStateItem>;
SURVEY_ENUM(TControlStyleItem, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents,
            csFramed, csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight,
            csNoDesignVisible, csReplicatable, csNoStdEvents, csDisplayDragImage, csReflector,
            csActionClient, csMenuEvents);
using TControlStyle = TSet<TControlStyleItem>;
SURVEY_ENUM(TControlStateItem, csLButtonDown, csClicked, csPalette, csReadingState,
            csAlignmentNeeded, csFocusing, csCreating, csPaintCopy, csCustomPaint,
            csDestroyingHandle, csDocking);
using TControlState = TSet<TControlStateItem>;
SURVEY_ENUM(TDragMode, dmManual, dmAutomatic);
SURVEY_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove);
SURVEY_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin);
using TBorderStyle = TFormBorderStyle;  // controls use bsNone and bsSingle
// Bevels: how an edge is cut, and which edges of a control carry one.
SURVEY_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace);
SURVEY_ENUM(TBevelEdge, beLeft, beTop, beRight, beBottom);
using TBevelEdges = TSet<TBevelEdge>;
SURVEY_ENUM(TBevelKind, bkNone, bkTile, bkSoft, bkFlat);
SURVEY_ENUM(TScrollBarKind, sbHorizontal, sbVertical);
// Input-method modes a form file may store; this layer keeps them only.
SURVEY_ENUM(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata,
            imChinese, imSHanguel, imHanguel);
using TImeName = std::string;

constexpr Integer mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT,
                  mrRetry = IDRETRY, mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO,
                  mrAll = mrNo + 1, mrNoToAll = mrAll + 1, mrYesToAll = mrNoToAll + 1;
using TModalResult = Integer;

// --- Cursors ----------------------------------------------------------------------

using TCursor = SmallInt;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9,
                  crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
                  crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18,
                  crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22,
                  crSize = -22;
// The type information of TCursor, so that published cursors store as "crCross".
const TTypeInfo* TCursorTypeInfo();
// "crCross" for a named cursor; false for any other value.
bool CursorToIdent(Integer Cursor, std::string& Ident);
bool IdentToCursor(const std::string& Ident, Integer& Cursor);
// The name or the number; StringToCursor accepts both.
std::string CursorToString(TCursor Cursor);
TCursor StringToCursor(const std::string& S);
// Calls Proc with every cursor name in order.
void GetCursorValues(const std::function<void(const std::string&)>& Proc);

// --- Wheel notches ----------------------------------------------------------------

// Adds wheel deltas up and hands them out in whole notches of WHEEL_DELTA:
// a touchpad sends many small deltas that together make one notch, and a
// control that acted on each would race.
class TWheelAccumulator {
public:
  // The whole notches (signed, positive away from the user) that Delta
  // completes; the remainder is kept. A turn the other way starts afresh.
  Integer Add(Integer Delta);
  void Reset() { FRest = 0; }
  Integer Rest() const { return FRest; }

private:
  Integer FRest = 0;
};

// --- Events -----------------------------------------------------------------------

using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
using TMouseWheelEvent = TEvent<void(TObject* Sender, TShiftState Shift, Integer WheelDelta,
                                     TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = TEvent<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TKeyEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, char16_t& Key)>;
using TDragOverEvent = TEvent<void(TObject* Sender, TObject* Source, Integer X, Integer Y,
                                   TDragState State, bool& Accept)>;
using TDragDropEvent = TEvent<void(TObject* Sender, TObject* Source, Integer X, Integer Y)>;
using TStartDragEvent = TEvent<void(TObject* Sender, TObject*& DragObject)>;
using TEndDragEvent = TEvent<void(TObject* Sender, TObject* Target, Integer X, Integer Y)>;
using TContextPopupEvent = TEvent<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent = TEvent<void(TObject* Sender, Integer& NewWidth, Integer& NewHeight, bool& Resize)>;
using TWndMethod = std::function<void(TMessage& Message)>;

// Shift state of mouse-message keys (MK_*), of a key message's data, and now.
TShiftState KeysToShiftState(WPARAM Keys);
TShiftState KeyDataToShiftState(LPARAM KeyData);
TShiftState GetShiftState();
// Whether Caption marks VK as its accelerator ("&File" and 'F').
bool IsAccel(Word VK, const std::string& Caption);
// The short and long halves of a hint "short|long".
std::string GetShortHint(const std::string& Hint);
std::string GetLongHint(const std::string& Hint);

// --- Size constraints -------------------------------------------------------------

class TSizeConstraints : public TPersistent {
  SURVEY_CLASS(TSizeConstraints, TPersistent)
public:
  TSizeConstraints() = default;
  void Assign(TPersistent* Source) override;
  // 0 means no limit.
  Integer MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(Integer Value);
  Integer MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(Integer Value);
  Integer MinHeight() const { return FMinHeight; }
  void SetMinHeight(Integer Value);
  Integer MinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer Value);
  // Applies the limits to a size.
  void Constrain(Integer& Width, Integer& Height) const;
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  static void Publish(TPublisher<TSizeConstraints>& P);

private:
  void Change();
  Integer FMaxHeight = 0, FMaxWidth = 0, FMinHeight = 0, FMinWidth = 0;
  TNotifyEvent FOnChange;
};

// --- Window creation parameters --------------------------------------------------

struct TCreateParams {
  std::string Caption;
  Cardinal Style = 0;
  Cardinal ExStyle = 0;
  Integer X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
};

class TControl;

class TControlCanvas;  // ControlCanvas.h

// What a hint shows, and where; CM_HINTSHOW and OnShowHint may change it.
struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos;             // screen position of the window's top-left
  Integer HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  TRect CursorRect;           // client coordinates of HintControl: moving out hides the hint
  TPoint CursorPos;           // client coordinates of HintControl
  Integer ReshowTimeout = 0;
  Integer HideTimeout = 0;
  std::string HintStr;
  void* HintData = nullptr;
};

// ---------------------------------------------------------------------------------
class TControl : public TComponent {
  SURVEY_CLASS(TControl, TComponent)
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);
  // Controls are written by their parent, not by their owner.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  // Bounds in the parent's client coordinates (screen for a form).
  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  Integer Top() const { return FTop; }
  void SetTop(Integer Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
  TRect BoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual TRect ClientRect();
  Integer ClientWidth() { return ClientRect().Right; }
  void SetClientWidth(Integer Value);
  Integer ClientHeight() { return ClientRect().Bottom; }
  void SetClientHeight(Integer Value);
  void SetClientSize(TPoint Value);
  // The client origin in screen coordinates.
  virtual TPoint ClientOrigin();
  TPoint ClientToScreen(TPoint Point);
  TPoint ScreenToClient(TPoint Point);
  TPoint ClientToParent(TPoint Point, TWinControl* AParent = nullptr);
  TPoint ParentToClient(TPoint Point, TWinControl* AParent = nullptr);

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors Value);
  TSizeConstraints* Constraints() const { return FConstraints.get(); }
  void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show();
  void Hide();
  // Visible and every parent showing (a form: its window shown).
  virtual bool Showing() const;
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);

  // Caption and Text name the same string.
  const std::string& Caption() const { return FText; }
  void SetCaption(const std::string& Value) { SetText(Value); }
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);

  TBiDiMode BiDiMode() const { return FBiDiMode; }
  // Repaints the control in its new direction.
  virtual void SetBiDiMode(TBiDiMode Value);
  // The layout and the left and right alignments are mirrored.
  bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }
  // Text reads from right to left.
  bool UseRightToLeftReading() const { return FBiDiMode != bdLeftToRight; }
  // DrawText flags for this control's direction: with a mirrored alignment
  // left and right change places (centred text stays), with right-to-left
  // reading DT_RTLREADING is added.
  Cardinal DrawTextBiDiModeFlags(Cardinal Flags) const;
  // Only the reading order: DT_RTLREADING or nothing.
  Cardinal DrawTextBiDiModeFlagsReadingOnly() const;

  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  // The menu a right click shows (owned elsewhere; forgotten when freed).
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  // The action the control shows and runs on a click (owned elsewhere). Set,
  // the control takes over the action's caption, enabled state, hint,
  // visibility and help context; while loading only the values still at
  // their defaults. Null drops the link.
  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  // The control's link to its action, null without one.
  TControlActionLink* ActionLink() const { return FActionLink.get(); }
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value) { FHelpContext = Value; }
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  TCursor DragCursor() const { return FDragCursor; }
  void SetDragCursor(TCursor Value) { FDragCursor = Value; }

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState Value) { FControlState = Value; }

  // Painting.
  virtual void Invalidate();
  // Paints now what is invalid.
  virtual void Update();
  // Invalidates and paints now.
  virtual void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();

  // Messages: Perform runs WindowProc (WndProc unless replaced).
  LRESULT Perform(Cardinal Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  const TWndMethod& WindowProc() const { return FWindowProc; }
  void SetWindowProc(TWndMethod Value);
  virtual void WndProc(TMessage& Message);
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  // Mouse capture of this control (a graphic control captures through its parent).
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);
  bool MouseInClient() const { return FMouseInClient; }

  // Dragging items inside or between controls.
  void BeginDrag(bool Immediate, Integer Threshold = -1);
  void EndDrag(bool Drop);
  bool Dragging() const;
  virtual void DragDrop(TObject* Source, Integer X, Integer Y);
  virtual void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);

  // The form the control is on, or null.
  TCustomForm* GetParentForm() const;

  // Events.
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
  const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
  void SetOnDblClick(TNotifyEvent Value) { FOnDblClick = std::move(Value); }
  const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(TMouseEvent Value) { FOnMouseDown = std::move(Value); }
  const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
  void SetOnMouseUp(TMouseEvent Value) { FOnMouseUp = std::move(Value); }
  const TMouseMoveEvent& OnMouseMove() const { return FOnMouseMove; }
  void SetOnMouseMove(TMouseMoveEvent Value) { FOnMouseMove = std::move(Value); }
  const TMouseWheelEvent& OnMouseWheel() const { return FOnMouseWheel; }
  void SetOnMouseWheel(TMouseWheelEvent Value) { FOnMouseWheel = std::move(Value); }
  const TMouseWheelUpDownEvent& OnMouseWheelDown() const { return FOnMouseWheelDown; }
  void SetOnMouseWheelDown(TMouseWheelUpDownEvent Value) { FOnMouseWheelDown = std::move(Value); }
  const TMouseWheelUpDownEvent& OnMouseWheelUp() const { return FOnMouseWheelUp; }
  void SetOnMouseWheelUp(TMouseWheelUpDownEvent Value) { FOnMouseWheelUp = std::move(Value); }
  const TNotifyEvent& OnMouseEnter() const { return FOnMouseEnter; }
  void SetOnMouseEnter(TNotifyEvent Value) { FOnMouseEnter = std::move(Value); }
  const TNotifyEvent& OnMouseLeave() const { return FOnMouseLeave; }
  void SetOnMouseLeave(TNotifyEvent Value) { FOnMouseLeave = std::move(Value); }
  const TNotifyEvent& OnResize() const { return FOnResize; }
  void SetOnResize(TNotifyEvent Value) { FOnResize = std::move(Value); }
  const TCanResizeEvent& OnCanResize() const { return FOnCanResize; }
  void SetOnCanResize(TCanResizeEvent Value) { FOnCanResize = std::move(Value); }
  const TContextPopupEvent& OnContextPopup() const { return FOnContextPopup; }
  void SetOnContextPopup(TContextPopupEvent Value) { FOnContextPopup = std::move(Value); }
  const TDragOverEvent& OnDragOver() const { return FOnDragOver; }
  void SetOnDragOver(TDragOverEvent Value) { FOnDragOver = std::move(Value); }
  const TDragDropEvent& OnDragDrop() const { return FOnDragDrop; }
  void SetOnDragDrop(TDragDropEvent Value) { FOnDragDrop = std::move(Value); }
  const TStartDragEvent& OnStartDrag() const { return FOnStartDrag; }
  void SetOnStartDrag(TStartDragEvent Value) { FOnStartDrag = std::move(Value); }
  const TEndDragEvent& OnEndDrag() const { return FOnEndDrag; }
  void SetOnEndDrag(TEndDragEvent Value) { FOnEndDrag = std::move(Value); }

  static void Publish(TPublisher<TControl>& P);

  // Runs the control's click behaviour: OnClick when it is the control's own
  // handler, otherwise the action through the application.
  virtual void Click();

protected:
  friend class TWinControl;
  friend class TControlCanvas;
  friend void LinkControlAction(TControl* Control);
  virtual void DblClick();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos);
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void Resize();
  virtual bool CanResize(Integer& NewWidth, Integer& NewHeight);
  virtual void Changed() {}
  virtual void Loaded() override;
  // The link SetAction makes; a descendant returns a link of its own class
  // to take over more of the action's values.
  virtual std::unique_ptr<TControlActionLink> CreateActionLink();
  // The control takes over the action's values (CheckDefaults: only those
  // still at their defaults).
  virtual void ActionChange(TBasicAction* Sender, bool CheckDefaults);
  // Paints the control into a DC (graphic controls get their parent's).
  virtual void PaintControl(HDC Dc) { (void)Dc; }
  // The default popup handling of a right click.
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);
  virtual void VisibleChanging() {}
  // Where the window's default procedure is (graphic controls have none).
  virtual bool IsWindowed() const { return false; }
  void RequestAlign();
  void SendCancelMode(TControl* Sender);
  TControlCanvas* ControlCanvas();
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Message handlers.
  void WMMouseButton(TMessage& Message, TMouseButton Button, bool Down, bool Double);
  void WMMouseMove(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void WMContextMenu(TMessage& Message);
  void CMHintShow(TMessage& Message);

  TWinControl* FParent = nullptr;
  Integer FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  TAnchors FAnchors = {akLeft, akTop};
  std::unique_ptr<TSizeConstraints> FConstraints;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  bool FParentColor = false;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  std::string FText;
  std::string FHint;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TCursor FCursor = crDefault;
  TPopupMenu* FPopupMenu = nullptr;
  std::unique_ptr<TControlActionLink> FActionLink;
  Integer FHelpContext = 0;
  TDragMode FDragMode = dmManual;
  TCursor FDragCursor = crDrag;
  TControlStyle FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState FControlState;
  bool FMouseInClient = false;
  TWndMethod FWindowProc;
  std::unique_ptr<TControlCanvas> FCanvas;

private:
  void FontChanged(TObject* Sender);
  void ParentFontOrColorChanged();

  TNotifyEvent FOnClick, FOnDblClick, FOnMouseEnter, FOnMouseLeave, FOnResize;
  TMouseEvent FOnMouseDown, FOnMouseUp;
  TMouseMoveEvent FOnMouseMove;
  TMouseWheelEvent FOnMouseWheel;
  TMouseWheelUpDownEvent FOnMouseWheelDown, FOnMouseWheelUp;
  TCanResizeEvent FOnCanResize;
  TContextPopupEvent FOnContextPopup;
  TDragOverEvent FOnDragOver;
  TDragDropEvent FOnDragDrop;
  TStartDragEvent FOnStartDrag;
  TEndDragEvent FOnEndDrag;
  TWheelAccumulator FWheelNotches;
};

// ---------------------------------------------------------------------------------
class TWinControl : public TControl {
  SURVEY_CLASS(TWinControl, TControl)
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // The window, created on first use (with the parents' windows).
  HWND Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded() { Handle(); }
  // Destroys and creates the window again (after a change of window styles).
  void RecreateWnd();
  void DestroyHandle();
  // A control without a parent control placed in another window.
  HWND ParentWindow() const { return FParentWindow; }
  void SetParentWindow(HWND Value);

  // Child controls in z-order (last on top).
  Integer ControlCount() const { return static_cast<Integer>(FControls.size()); }
  TControl* Controls(Integer Index) const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control) const;
  // The enabled child under a client point (graphic ones only unless AllowWinControls).
  TControl* ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls = false);
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  // Sends the message to every child until one answers non-zero.
  void Broadcast(TMessage& Message);
  void NotifyControls(Cardinal Msg);

  // Tab order among the parent's windowed children, and focus.
  Integer TabOrder() const;
  void SetTabOrder(Integer Value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool Value);
  // Every focusable descendant in tab order.
  void GetTabOrderList(std::vector<TWinControl*>& List);
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                               bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  virtual bool CanFocus();
  virtual void SetFocus();
  bool Focused();

  TBrush* Brush() const { return FBrush.get(); }
  bool DoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
  // The 3-D look flag, passed to children that follow their parent
  // (ParentCtl3D). A control whose frame depends on it (a grid's sunken edge)
  // gets its new frame at once, without a new window.
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  bool ParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool Value);
  // Input-method settings, kept for the form files that store them.
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value) { FImeMode = Value; }
  const TImeName& ImeName() const { return FImeName; }
  void SetImeName(const TImeName& Value) { FImeName = Value; }
  bool ShowingWindow() const;
  bool Showing() const override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  TRect ClientRect() override;
  TPoint ClientOrigin() override;
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void SetEnabled(bool Value) override;
  // Lays out the aligned and anchored children.
  void Realign();
  void DisableAlign() { ++FAlignLevel; }
  void EnableAlign();

  // Key events.
  const TKeyEvent& OnKeyDown() const { return FOnKeyDown; }
  void SetOnKeyDown(TKeyEvent Value) { FOnKeyDown = std::move(Value); }
  const TKeyEvent& OnKeyUp() const { return FOnKeyUp; }
  void SetOnKeyUp(TKeyEvent Value) { FOnKeyUp = std::move(Value); }
  const TKeyPressEvent& OnKeyPress() const { return FOnKeyPress; }
  void SetOnKeyPress(TKeyPressEvent Value) { FOnKeyPress = std::move(Value); }
  const TNotifyEvent& OnEnter() const { return FOnEnter; }
  void SetOnEnter(TNotifyEvent Value) { FOnEnter = std::move(Value); }
  const TNotifyEvent& OnExit() const { return FOnExit; }
  void SetOnExit(TNotifyEvent Value) { FOnExit = std::move(Value); }

  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

  static void Publish(TPublisher<TWinControl>& P);

protected:
  friend class TControl;
  friend class TCustomForm;
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void CreateHandle();
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  // Paints the window into Dc (TCustomControl: Paint on the canvas).
  virtual void PaintWindow(HDC Dc);
  void PaintHandler(TMessage& Message);
  void PaintControls(HDC Dc, TControl* First);
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  virtual void AdjustClientRect(TRect& Rect) { (void)Rect; }
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void KeyPress(char16_t& Key);
  virtual bool DoKeyDown(TMessage& Message);
  virtual bool DoKeyUp(TMessage& Message);
  virtual bool DoKeyPress(TMessage& Message);
  virtual void DoEnter();
  virtual void DoExit();
  // Whether the key is one this control takes as a dialog key (Tab, arrows,
  // Enter, Escape) rather than passing it to the form.
  virtual bool WantsKey(Word Key);
  virtual void UpdateBounds();
  void UpdateShowing();
  bool IsWindowed() const override { return true; }
  void Loaded() override;

  // Message handlers.
  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void CNKeyDown(TMessage& Message);
  void CNChar(TMessage& Message);
  void CNSysChar(TMessage& Message);
  void CMDialogKey(TMessage& Message);
  void CMDialogChar(TMessage& Message);

  HWND FHandle = nullptr;
  HWND FParentWindow = nullptr;
  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FTabList;
  bool FTabStop = false;
  std::unique_ptr<TBrush> FBrush;
  bool FDoubleBuffered = false;
  bool FCtl3D = true, FParentCtl3D = true;
  TImeMode FImeMode = imDontCare;
  TImeName FImeName;
  Integer FAlignLevel = 0;
  TSize FAnchorBase{-1, -1};  // the client size the anchored children were placed for
  bool FCreatingHandle = false;

private:
  bool IsControlMouseMsg(TMessage& Message);
  void AnchorChildren(TSize OldSize, TSize NewSize);

  TKeyEvent FOnKeyDown, FOnKeyUp;
  TKeyPressEvent FOnKeyPress;
  TNotifyEvent FOnEnter, FOnExit;
};

// A control without a window, painting on its parent's surface.
class TGraphicControl : public TControl {
  SURVEY_CLASS(TGraphicControl, TControl)
public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas();
  void Dispatch(TMessage& Message) override;

protected:
  virtual void Paint() {}
  void PaintControl(HDC Dc) override;
};

// A windowed control that paints on a canvas.
class TCustomControl : public TWinControl {
  SURVEY_CLASS(TCustomControl, TWinControl)
public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas();

protected:
  virtual void Paint() {}
  void PaintWindow(HDC Dc) override;
};

// A graphic control whose drawing is its OnPaint.
class TPaintBox : public TGraphicControl {
  SURVEY_CLASS(TPaintBox, TGraphicControl)
public:
  explicit TPaintBox(TComponent* AOwner);
  const TNotifyEvent& OnPaint() const { return FOnPaint; }
  void SetOnPaint(TNotifyEvent Value) { FOnPaint = std::move(Value); }
  static void Publish(TPublisher<TPaintBox>& P);

protected:
  void Paint() override;

private:
  TNotifyEvent FOnPaint;
};

// --- Finding controls -------------------------------------------------------------

// The control that owns a window, or null.
TWinControl* FindControl(HWND Handle);
// The control under a screen point, graphic ones included; with
// AllowDisabled, disabled controls count too.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled);
// The form a control is on, or null.
TCustomForm* GetParentForm(const TControl* Control);
// The control that has the mouse captured, or null.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// The control the mouse is over (mouse enter/leave tracking).
TControl* MouseOverControl();
// A copy of what a control shows: a windowed control's surface, a graphic
// control's part of its parent's.
std::shared_ptr<TDibImage> CaptureControlImage(TControl* Control);

// --- The mouse --------------------------------------------------------------------

class TMouse {
public:
  TPoint CursorPos() const;
  void SetCursorPos(TPoint Value);
  HWND Capture() const { return GetCapture(); }
  void SetCapture(HWND Value) { ::SetCapture(Value); }
  bool MousePresent() const { return true; }
  bool WheelPresent() const { return true; }
  Integer WheelScrollLines() const { return FWheelScrollLines; }
  void SetWheelScrollLines(Integer Value) { FWheelScrollLines = Value; }
  Integer DragThreshold() const { return 5; }

private:
  Integer FWheelScrollLines = 3;
};
extern TMouse* Mouse;

// Registers the control classes with the streaming; called once at start-up.
void RegisterControlsClasses();
