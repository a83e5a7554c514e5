#pragma once
// The multi-pane splitter: up to four panes divided by a vertical and a
// horizontal bar, in eight layouts; bars move by dragging (with an xor
// outline on the parent, or live) and by the arrow keys, with limits, locks
// and percentage scaling; pane scrolling can be replayed in the other panes.
#include "ui/uipanel.h"
#include "ui/uiscrol.h"

#include <vector>

SURVEY_ENUM(TuiMultiSplitLayout, mslSingle, mslVert, mslHorz, mslLeftTopBottom, mslRightTopBottom,
            mslLeftRightBottom, mslTopLeftRight, mslFourWay);
SURVEY_ENUM(TuiSplitMoveStyle, amsBlack, amsDark, amsMedium, amsMediumLight, amsLight, amsNoLine, amsImmediate);
using TuiPosInt = Integer;
using TuiPercent = Integer;   // 0..100
using TuiThickness = Integer; // 1..10

// The four-way move cursor, registered at start-up from the "UICRSIZE" cursor.
constexpr TCursor crSplitAll = -23;

// The private message a splitter read from a form posts itself to place its
// bars once its real size is known.
constexpr Cardinal UM_INITPOSITIONS = 0x700B;

class TuiCustomSplit;

// ---------------------------------------------------------------------------
class TuiCustomSplit : public TuiCustomEdgePanel {
  SURVEY_CLASS(TuiCustomSplit, TuiCustomEdgePanel)
public:
  explicit TuiCustomSplit(TComponent* AOwner);
  ~TuiCustomSplit() override;

  TuiPosInt SplitHPos() const { return FSplitHPos; }
  void SetSplitHPos(TuiPosInt Value);
  TuiPosInt SplitVPos() const { return FSplitVPos; }
  void SetSplitVPos(TuiPosInt Value);
  TuiPercent SplitHPercent() const { return FSplitHPercent; }
  void SetSplitHPercent(TuiPercent Value);
  TuiPercent SplitVPercent() const { return FSplitVPercent; }
  void SetSplitVPercent(TuiPercent Value);
  TuiPosInt SplitHMin() const { return FSplitHMin; }
  void SetSplitHMin(TuiPosInt Value);
  TuiPosInt SplitHMax() const { return FSplitHMax; }
  void SetSplitHMax(TuiPosInt Value);
  TuiPosInt SplitVMin() const { return FSplitVMin; }
  void SetSplitVMin(TuiPosInt Value);
  TuiPosInt SplitVMax() const { return FSplitVMax; }
  void SetSplitVMax(TuiPosInt Value);
  bool SplitHLock() const { return FSplitHLock; }
  void SetSplitHLock(bool Value) { FSplitHLock = Value; }
  bool SplitVLock() const { return FSplitVLock; }
  void SetSplitVLock(bool Value) { FSplitVLock = Value; }
  bool SplitHScaled() const { return FSplitHScaled; }
  void SetSplitHScaled(bool Value) { FSplitHScaled = Value; }
  bool SplitVScaled() const { return FSplitVScaled; }
  void SetSplitVScaled(bool Value) { FSplitVScaled = Value; }
  TuiThickness Thickness() const { return FThickness; }
  void SetThickness(TuiThickness Value);
  TBevelCut SplitBevel() const { return FSplitBevel; }
  void SetSplitBevel(TBevelCut Value);
  TColor SplitColor() const { return FSplitColor; }
  void SetSplitColor(TColor Value);
  TuiSplitMoveStyle SplitMoveStyle() const { return FSplitMoveStyle; }
  void SetSplitMoveStyle(TuiSplitMoveStyle Value) { FSplitMoveStyle = Value; }
  bool MoveImmediate() const { return FSplitMoveStyle == amsImmediate; }
  void SetMoveImmediate(bool Value);
  Integer KeyIncrement() const { return FKeyIncrement; }
  void SetKeyIncrement(Integer Value) { FKeyIncrement = Value; }
  // Also sets every pane's cursor (not while loading).
  TCursor Cursor() const { return TControl::Cursor(); }
  void SetCursor(TCursor Value);
  const TNotifyEvent& OnSplitMoveH() const { return FOnSplitMoveH; }
  void SetOnSplitMoveH(TNotifyEvent Value) { FOnSplitMoveH = std::move(Value); }
  const TNotifyEvent& OnSplitMoveV() const { return FOnSplitMoveV; }
  void SetOnSplitMoveV(TNotifyEvent Value) { FOnSplitMoveV = std::move(Value); }

  // The frame settings recompute the inset and the bars.
  void SetBevelOuter(TBevelCut Value) override;
  void SetBevelInner(TBevelCut Value) override;
  // At least 1 and at least 0: ERangeError otherwise, before anything changes.
  void SetBevelWidth(Integer Value) override;
  void SetBorderWidth(Integer Value) override;
  void SetBorderStyle(TBorderStyle Value) override;

  Integer FrameInset() const { return FFrameInset; }
  Integer HBarStart() const { return FHBarStart; }
  Integer HBarEnd() const { return FHBarEnd; }
  Integer VBarStart() const { return FVBarStart; }
  Integer VBarEnd() const { return FVBarEnd; }
  bool PositionsReady() const { return FPositionsReady; }
  bool Dragging() const { return FDragging; }
  TCursor HotCursor() const { return FHotCursor; }

  // Clamps and sets both positions.
  void SetSplitPoint(TPoint P);
  TPoint ClampSplitPoint(TPoint P) const;

  // The pane list: panes are owned by the form and parented here; the list
  // does not own them, and a pane leaving (freed or moved) leaves the list.
  Integer PaneListCount() const { return static_cast<Integer>(FPanes.size()); }
  TWinControl* PaneAt(Integer Index) const;
  void AddPane(TWinControl* Pane);
  void RemovePane(TWinControl* Pane);
  void MovePane(Integer From, Integer To);
  Integer IndexOfPane(const TWinControl* Pane) const;
  void RealignPanes();
  // Makes panes of PaneClass (owned by the splitter's owner) until there are PaneCount.
  virtual void CreatePanes();

  // Layout operations, empty here.
  virtual void FreePanes();
  virtual void DrawDragOutline(HDC Dc, TPoint ScreenPoint, const TRect& Bounds) {
    (void)Dc, (void)ScreenPoint, (void)Bounds;
  }
  virtual void PaintBars() {}
  virtual void ArrangePanes(const TRect& Inner) { (void)Inner; }
  virtual Integer PaneCount() const { return 0; }
  virtual TClass PaneClass() const { return TWinControl::StaticClass(); }
  virtual TCursor HitTestBars(Integer X, Integer Y) const {
    (void)X, (void)Y;
    return crDefault;
  }
  virtual TPoint DragPointFromMouse(Integer X, Integer Y) const {
    (void)X, (void)Y;
    return {0, 0};
  }
  // A pane (Sender) scrolled with this code and position.
  virtual void PaneScrolledH(Integer Code, Integer Pos, TWinControl* Sender = nullptr) {
    (void)Code, (void)Pos, (void)Sender;
  }
  virtual void PaneScrolledV(Integer Code, Integer Pos, TWinControl* Sender = nullptr) {
    (void)Code, (void)Pos, (void)Sender;
  }

  TCursor CursorForHit(TCursor Hit) const;
  void Dispatch(TMessage& Message) override;
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;

protected:
  void Loaded() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;

  void UpdateHBar(Integer V);
  void UpdateVBar(Integer V);
  void UpdateFrameInset();
  void InitPositions();
  void MoveDragOutline(TPoint P);
  void DrawOutlineAt(TPoint P);
  bool IsLoading() const { return ComponentState().Contains(csLoading); }
  bool WantsArrow(Word Key) const;
  void ApplyHotCursor();
  // Edge colours of the bars.
  void BarColours(TColor& Leading, TColor& Trailing) const;

  Integer FFrameInset = 1;
  Integer FHBarStart = 0, FHBarEnd = 0, FVBarStart = 0, FVBarEnd = 0;
  TCursor FHotCursor = crDefault;
  bool FDragging = false, FOutlineShown = false, FDrawingOutline = false, FPositionsReady = false;
  TPoint FLastDragPoint;
  HDC FDragDc = nullptr;
  HBRUSH FDragBrush = nullptr;
  HBITMAP FDragPattern = nullptr;
  HGDIOBJ FOldBrush = nullptr;
  std::vector<TWinControl*> FPanes;

private:
  void EndDrag();
  TuiPosInt FSplitHPos = 50, FSplitVPos = 50;
  TuiPercent FSplitHPercent = 50, FSplitVPercent = 50;
  TuiPosInt FSplitHMin = 0, FSplitHMax = 0, FSplitVMin = 0, FSplitVMax = 0;
  bool FSplitHLock = false, FSplitVLock = false, FSplitHScaled = false, FSplitVScaled = false;
  TuiThickness FThickness = 2;
  TBevelCut FSplitBevel = bvRaised;
  TColor FSplitColor = clBtnFace;
  TuiSplitMoveStyle FSplitMoveStyle = amsBlack;
  Integer FKeyIncrement = 10;
  TNotifyEvent FOnSplitMoveH, FOnSplitMoveV;
};

// ---------------------------------------------------------------------------
class TuiCustomMultiSplit : public TuiCustomSplit {
  SURVEY_CLASS(TuiCustomMultiSplit, TuiCustomSplit)
public:
  explicit TuiCustomMultiSplit(TComponent* AOwner);
  TuiMultiSplitLayout Layout() const { return FLayout; }
  void SetLayout(TuiMultiSplitLayout Value);

  void DrawDragOutline(HDC Dc, TPoint ScreenPoint, const TRect& Bounds) override;
  void PaintBars() override;
  void ArrangePanes(const TRect& Inner) override;
  Integer PaneCount() const override { return 4; }
  TCursor HitTestBars(Integer X, Integer Y) const override;
  TPoint DragPointFromMouse(Integer X, Integer Y) const override;

private:
  TuiMultiSplitLayout FLayout = mslFourWay;
};

// ---------------------------------------------------------------------------
class TuiSMultiSplit : public TuiCustomMultiSplit {
  SURVEY_CLASS(TuiSMultiSplit, TuiCustomMultiSplit)
public:
  explicit TuiSMultiSplit(TComponent* AOwner);
  bool SyncHScroll() const { return FSyncHScroll; }
  void SetSyncHScroll(bool Value) { FSyncHScroll = Value; }
  bool SyncVScroll() const { return FSyncVScroll; }
  void SetSyncVScroll(bool Value) { FSyncVScroll = Value; }
  TClass PaneClass() const override;
  void PaneScrolledH(Integer Code, Integer Pos, TWinControl* Sender = nullptr) override;
  void PaneScrolledV(Integer Code, Integer Pos, TWinControl* Sender = nullptr) override;
  static void Publish(TPublisher<TuiSMultiSplit>& P);

private:
  void Replay(Cardinal Msg, Integer Code, Integer Pos, TWinControl* Sender);
  bool FSyncHScroll = false, FSyncVScroll = false, FSyncing = false;
};

// ---------------------------------------------------------------------------
// Panes. Their parent may only be a splitter (or none): any other parent is
// refused with a silent abort.
class TuiSplitPane : public TCustomPanel {
  SURVEY_CLASS(TuiSplitPane, TCustomPanel)
public:
  explicit TuiSplitPane(TComponent* AOwner);
  ~TuiSplitPane() override;
  TuiCustomSplit* Split() const { return FSplit; }
  void SetSplit(TuiCustomSplit* Value) { FSplit = Value; }
  Integer PaneIndex() const;
  // EListError outside the splitter's panes; ignored without a splitter.
  void SetPaneIndex(Integer Value);
  void SetParent(TWinControl* AParent) override;
  void AttachToSplit(TuiCustomSplit* Value);
  static void Publish(TPublisher<TuiSplitPane>& P);

private:
  TuiCustomSplit* FSplit = nullptr;
};

class TuiScrollingSplitPane : public TuiCustomScrollBox {
  SURVEY_CLASS(TuiScrollingSplitPane, TuiCustomScrollBox)
public:
  explicit TuiScrollingSplitPane(TComponent* AOwner);
  ~TuiScrollingSplitPane() override;
  TuiCustomSplit* Split() const { return FSplit; }
  void SetSplit(TuiCustomSplit* Value) { FSplit = Value; }
  Integer PaneIndex() const;
  void SetPaneIndex(Integer Value);
  void SetParent(TWinControl* AParent) override;
  void AttachToSplit(TuiCustomSplit* Value);
  // After the scroll (and OnScrollH/OnScrollV) the splitter may replay it.
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TuiScrollingSplitPane>& P);

private:
  TuiCustomSplit* FSplit = nullptr;
};
