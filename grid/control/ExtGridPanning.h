#pragma once
// Middle-button panning of the data grid: a press marks the origin, the
// mouse's offset from it moves the current cell on a timer, with the
// panning cursors and the origin mark.
#include "grid/control/ExtGridEvents.h"
#include "platform/controls/Controls.h"

class TExtStringGrid;

class TExtGridPanning {
public:
  explicit TExtGridPanning(TExtStringGrid& Grid) : FGrid(Grid) {}

  TIntelliPan Mode() const { return FMode; }
  void SetMode(TIntelliPan Value) { FMode = Value; }
  bool Panning() const { return FPanning; }
  TPoint Origin() const { return FOrigin; }
  void StartPanning(TPoint Origin);
  // Capture, timer, cursor and hints back.
  void EndPanning();
  // One timer step: the current cell moves towards the mouse.
  void PanTick();

private:
  void DrawPanMark();
  void ErasePanMark();
  TExtStringGrid& FGrid;
  TIntelliPan FMode = ipVertical;
  bool FPanning = false, FHintsWere = true;
  TPoint FOrigin{0, 0};
  TCursor FOldCursor = crDefault;
};
