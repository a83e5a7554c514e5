#pragma once
// State shared by the control units: the window-handle map, mouse capture,
// the canvases holding device contexts and the drag in progress.
#include "platform/controls/ControlCanvas.h"

#include <unordered_map>
#include <vector>

namespace ControlsDetail {
std::unordered_map<HWND, TWinControl*>& HandleMap();
extern TControl* CaptureCtl;
extern TControl* MouseCtl;
std::vector<TControlCanvas*>& CanvasesWithDC();

// The drag in progress (one at a time, as the mouse allows).
struct TDragInfo {
  TControl* Source = nullptr;
  bool Active = false;
  TPoint Start;
  Integer Threshold = 5;
  TControl* Target = nullptr;
  bool Accepted = false;
};
extern TDragInfo Drag;

inline bool Contains(const TRect& R, TPoint P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

inline TPoint MsgPoint(const TMessage& M) { return LParamToPoint(M.LParam); }
}  // namespace ControlsDetail

// A window of its own over everything, dropped below a control without
// taking the focus (the combo box's list, the date picker's calendar).
class TDropDownWindow : public TCustomControl {
  SURVEY_CLASS(TDropDownWindow, TCustomControl)
public:
  TDropDownWindow();
  ~TDropDownWindow() override;
  // Whether a drop-down list (or calendar) is open: no hint shows meanwhile.
  static bool AnyDropped();
  // Shows it below the owner's client area at the given size.
  void DropBelow(TControl* Owner, Integer AWidth, Integer AHeight);
  void HideDropDown();
  bool Dropped();

protected:
  void CreateParams(TCreateParams& Params) override;
};
