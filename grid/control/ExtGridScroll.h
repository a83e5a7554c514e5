#pragma once
// Scrolling of the data grid: flat and Encarta scroll bars with their colour
// and width, proportional thumbs, the hint that names the row or column
// under a dragged thumb, and tracking while the thumb is dragged.
#include "grid/control/ExtGridTypes.h"
#include "platform/controls/Controls.h"

class TExtStringGrid;
class THintWindow;

class TExtGridScroll {
public:
  explicit TExtGridScroll(TExtStringGrid& Grid);

  TScrollType ScrollType() const { return FScrollType; }
  void SetScrollType(TScrollType Value);
  TColor ScrollColor() const { return FScrollColor; }
  void SetScrollColor(TColor Value);
  Integer ScrollWidth() const { return FScrollWidth; }
  void SetScrollWidth(Integer Value);
  bool ScrollProportional() const { return FScrollProportional; }
  void SetScrollProportional(bool Value);
  TScrollHintType ScrollHints() const { return FScrollHints; }
  void SetScrollHints(TScrollHintType Value) { FScrollHints = Value; }
  bool ScrollSynch() const { return FScrollSynch; }
  void SetScrollSynch(bool Value) { FScrollSynch = Value; }
  bool FlatScrollActive() const { return FFlatScrollActive; }
  THintWindow* HintWindow() const { return FHintWindow; }
  bool HintShowing() const { return FHintShowing; }

  void InitFlatScroll();
  void DoneFlatScroll();
  void SetFlatScrollProp(Integer Index, Integer Value);
  void ShowFlatScrollBar(Integer Bar, bool Show);
  void ApplyScrollStyle();
  void ApplyScrollColor();
  void ApplyScrollWidth();
  void SyncFlatVScroll();
  void SyncFlatHScroll();
  void UpdateFlatScroll();
  void UpdateProportionalHScroll();
  void UpdateProportionalVScroll();
  // A scroll message of the grid's own bars (the hint, flat thumb positions,
  // tracking), handed on to the framework.
  void GridScrollMessage(TMessage& Message, bool Vertical);

private:
  void ShowScrollHint(bool Vertical, Integer Index);
  TExtStringGrid& FGrid;
  TScrollType FScrollType = ssNormal;
  TColor FScrollColor = clNone;
  Integer FScrollWidth = 16;
  bool FScrollProportional = false, FScrollSynch = false;
  TScrollHintType FScrollHints = shNone;
  bool FFlatScrollActive = false, FHintShowing = false;
  THintWindow* FHintWindow = nullptr;
};
