#pragma once
// The canvas of a control (TControl::ControlCanvas, the Canvas of graphic and
// custom controls).
#include "platform/controls/Controls.h"
#include "platform/graphics/Graphics.h"

// A canvas over a control: outside a paint it draws through the control's
// window DC (a graphic control's part of its parent), so what it draws shows
// at once on the retained surface. Before that window exists it measures on
// the screen DC instead of creating the window early.
class TControlCanvas : public TCanvas {
  SURVEY_CLASS(TControlCanvas, TCanvas)
public:
  TControlCanvas() = default;
  ~TControlCanvas() override;
  TControl* Control() const { return FControl; }
  void SetControl(TControl* Value);
  // Gives back a DC obtained from the window (no-op while painting).
  void FreeHandle();
  // Frees the DCs of every control canvas (the loop does it when idle).
  static void FreeDeviceContexts();

protected:
  void CreateHandle() override;

private:
  TControl* FControl = nullptr;
  HDC FDeviceContext = nullptr;
  HWND FWindowHandle = nullptr;
};
