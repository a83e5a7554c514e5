#pragma once
// Timer component: OnTimer every Interval milliseconds while Enabled.
#include "platform/classes/Component.h"
#include "platform/controls/Messages.h"

class TTimer : public TComponent {
  SURVEY_CLASS(TTimer, TComponent)
public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  // Milliseconds; 0 stops the timer.
  Cardinal Interval() const { return FInterval; }
  void SetInterval(Cardinal Value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent Value);
  static void Publish(TPublisher<TTimer>& P);

protected:
  virtual void Timer();
  void Loaded() override;

private:
  void UpdateTimer();
  void WndProc(TMessage& Message);
  bool FEnabled = true;
  Cardinal FInterval = 1000;
  TNotifyEvent FOnTimer;
  HWND FWindowHandle = nullptr;
};

// Registers the classes of this unit with the streaming.
void RegisterExtCtrlsClasses();

// --- Panels, bevels, splitters, images, shapes, radio groups, scroll boxes --------
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/GraphicsTypes.h"

#include <memory>
#include <vector>

// A frame Width pixels wide drawn on a canvas: top and left in TopColor,
// bottom and right in BottomColor; Rect shrinks by the frame.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width);

using TPanelBevel = TBevelCut;
using TBevelWidth = Integer;
using TBorderWidth = Integer;

class TCustomPanel : public TCustomControl {
  SURVEY_CLASS(TCustomPanel, TCustomControl)
public:
  explicit TCustomPanel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TPanelBevel BevelInner() const { return FBevelInner; }
  // The frame setters are virtual: a descendant that lays out by the
  // frame's width follows each change.
  virtual void SetBevelInner(TPanelBevel Value);
  TPanelBevel BevelOuter() const { return FBevelOuter; }
  virtual void SetBevelOuter(TPanelBevel Value);
  TBevelWidth BevelWidth() const { return FBevelWidth; }
  // At least 1.
  virtual void SetBevelWidth(TBevelWidth Value);
  TBorderWidth BorderWidth() const { return FBorderWidth; }
  virtual void SetBorderWidth(TBorderWidth Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  virtual void SetBorderStyle(TBorderStyle Value);
  bool FullRepaint() const { return FFullRepaint; }
  void SetFullRepaint(bool Value) { FFullRepaint = Value; }
  bool Locked() const { return FLocked; }
  void SetLocked(bool Value) { FLocked = Value; }
  TTextLayout VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TTextLayout Value);
  // The room the frame takes on each side.
  Integer FrameWidth() const;
  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void AdjustClientRect(TRect& Rect) override;

private:
  TAlignment FAlignment = taCenter;
  TPanelBevel FBevelInner = bvNone, FBevelOuter = bvRaised;
  TBevelWidth FBevelWidth = 1;
  TBorderWidth FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
  bool FFullRepaint = true, FLocked = false;
  TTextLayout FVerticalAlignment = tlCenter;
};

class TPanel : public TCustomPanel {
  SURVEY_CLASS(TPanel, TCustomPanel)
public:
  explicit TPanel(TComponent* AOwner);
  static void Publish(TPublisher<TPanel>& P);
};

SURVEY_ENUM(TBevelStyle, bsLowered, bsRaised);
SURVEY_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer);

class TBevel : public TGraphicControl {
  SURVEY_CLASS(TBevel, TGraphicControl)
public:
  explicit TBevel(TComponent* AOwner);
  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape Value);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle Value);
  static void Publish(TPublisher<TBevel>& P);

protected:
  void Paint() override;

private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

SURVEY_ENUM(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern);
using TCanResizeSplitterEvent = TEvent<void(TObject* Sender, Integer& NewSize, bool& Accept)>;

// A bar that resizes the control aligned before it on the same side.
class TSplitter : public TGraphicControl {
  SURVEY_CLASS(TSplitter, TGraphicControl)
public:
  explicit TSplitter(TComponent* AOwner);
  bool AutoSnap() const { return FAutoSnap; }
  void SetAutoSnap(bool Value) { FAutoSnap = Value; }
  bool Beveled() const { return FBeveled; }
  void SetBeveled(bool Value);
  // The smallest size the resized control keeps.
  Integer MinSize() const { return FMinSize; }
  void SetMinSize(Integer Value) { FMinSize = Value < 1 ? 1 : Value; }
  TResizeStyle ResizeStyle() const { return FResizeStyle; }
  void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }
  // The control the splitter resizes (found when a drag starts).
  TControl* ResizeControl() const { return FControl; }
  const TCanResizeSplitterEvent& OnCanResize() const { return FOnCanResize; }
  void SetOnCanResize(TCanResizeSplitterEvent Value) { FOnCanResize = std::move(Value); }
  const TNotifyEvent& OnMoved() const { return FOnMoved; }
  void SetOnMoved(TNotifyEvent Value) { FOnMoved = std::move(Value); }
  static void Publish(TPublisher<TSplitter>& P);

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TControl* FindControl() const;
  void DrawLine();
  void UpdateSize(Integer X, Integer Y);
  void ApplySize();
  bool FAutoSnap = true, FBeveled = false;
  Integer FMinSize = 30;
  TResizeStyle FResizeStyle = rsPattern;
  TControl* FControl = nullptr;
  TPoint FDownPos;
  Integer FNewSize = 0, FOldSize = 0, FMaxSize = 0, FSplit = 0;
  bool FLineVisible = false;
  Integer FLinePos = 0;
  TCanResizeSplitterEvent FOnCanResize;
  TNotifyEvent FOnMoved;
};

class TImage : public TGraphicControl {
  SURVEY_CLASS(TImage, TGraphicControl)
public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value);
  // A canvas on the picture: an empty picture (or a bitmap) becomes a bitmap
  // of the control's size; other pictures raise EInvalidOperation.
  TCanvas* Canvas();
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool Proportional() const { return FProportional; }
  void SetProportional(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool IncrementalDisplay() const { return FIncrementalDisplay; }
  void SetIncrementalDisplay(bool Value) { FIncrementalDisplay = Value; }
  // Where the picture is drawn in the client area.
  TRect DestRect();
  static void Publish(TPublisher<TImage>& P);

protected:
  void Paint() override;

private:
  void PictureChanged(TObject* Sender);
  std::unique_ptr<TPicture> FPicture;
  bool FStretch = false, FCenter = false, FProportional = false, FTransparent = false, FAutoSize = false;
  bool FIncrementalDisplay = false, FDrawing = false;
};

SURVEY_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle);

class TShape : public TGraphicControl {
  SURVEY_CLASS(TShape, TGraphicControl)
public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType Value);
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value);
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value);
  static void Publish(TPublisher<TShape>& P);

protected:
  void Paint() override;

private:
  void StyleChanged(TObject*) { Invalidate(); }
  TShapeType FShape = stRectangle;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
};

// A group box of radio buttons made from Items; ItemIndex is the checked one.
class TCustomRadioGroup : public TCustomGroupBox {
  SURVEY_CLASS(TCustomRadioGroup, TCustomGroupBox)
public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  Integer ItemIndex() const { return FItemIndex; }
  // -1 for none; raises ERangeError beyond the items (outside loading).
  void SetItemIndex(Integer Value);
  Integer Columns() const { return FColumns; }
  // 1..16.
  void SetColumns(Integer Value);
  // The radio button of an item (0-based), for tests and fine tuning.
  TRadioButton* Buttons(Integer Index) const;
  Integer ButtonCount() const { return static_cast<Integer>(FButtons.size()); }
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void Dispatch(TMessage& Message) override;

protected:
  void Loaded() override;
  void ArrangeButtons();

private:
  void ItemsChanged(TObject* Sender);
  void UpdateButtons();
  void ButtonClick(TObject* Sender);
  std::unique_ptr<TStringList> FItems;
  std::vector<TRadioButton*> FButtons;
  Integer FItemIndex = -1;
  Integer FColumns = 1;
  bool FUpdating = false;
};

class TRadioGroup : public TCustomRadioGroup {
  SURVEY_CLASS(TRadioGroup, TCustomRadioGroup)
public:
  explicit TRadioGroup(TComponent* AOwner);
  static void Publish(TPublisher<TRadioGroup>& P);
};

// A control whose children may lie beyond its client area, scrolled into view.
class TScrollBox : public TScrollingWinControl {
  SURVEY_CLASS(TScrollBox, TScrollingWinControl)
public:
  explicit TScrollBox(TComponent* AOwner);
  ~TScrollBox() override;
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  static void Publish(TPublisher<TScrollBox>& P);

protected:
  void CreateParams(TCreateParams& Params) override;

private:
  TBorderStyle FBorderStyle = bsSingle;
};
