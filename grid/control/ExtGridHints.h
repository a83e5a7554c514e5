#pragma once
// Hints of the data grid: what a cell's hint says and where it stands
// (comments, texts that do not fit, anchors), and the grid's own mark-up hint
// window that shows it and the sizing hint, gone when the mouse leaves the cell.
#include "platform/controls/Controls.h"
#include "platform/controls/Grids.h"

#include <string>

class TExtStringGrid;
class THTMLHintWindow;

class TExtGridHints {
public:
  explicit TExtGridHints(TExtStringGrid& Grid) : FGrid(Grid) {}

  THTMLHintWindow* Window() const { return FWindow; }
  TPoint HintCell() const { return FHintCell; }
  // The hint of the cell under the mouse (text, colour and place).
  void HintForCell(std::string& HintText, THintInfo& HintInfo);
  // Shows Text in the hint window (made on first use) where Info places it.
  void ShowCellHint(const THintInfo& Info, const std::string& Text);
  // Shows Text at a screen point, at most MaxWidth wide, in the grid's hint colour.
  void ShowAt(TPoint ScreenPoint, Integer MaxWidth, const std::string& Text);
  void HideCellHint();
  // Takes the window off the screen, shown or not.
  void ReleaseWindow();
  // The window shows a hint for another cell than Cell: it goes, and the application's hint with it.
  void EndHintAwayFrom(TGridCoord Cell);
  // A move onto another cell than the hinted one ends the hint and forgets the cell.
  void ForgetHintCellAwayFrom(TGridCoord Cell);

private:
  TExtStringGrid& FGrid;
  THTMLHintWindow* FWindow = nullptr;
  TPoint FHintCell{-1, -1};
};
