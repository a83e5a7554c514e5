#pragma once
// Custom editors of the data grid's edCustom cells: the application's edit
// link, opened over the cell and forgotten when it is freed, and the Enter
// the text editor has acted on, whose character goes nowhere.
#include "platform/rtl/Types.h"

class TComponent;
class TEditLink;
class TExtStringGrid;

class TExtGridCustomEditor {
public:
  explicit TExtGridCustomEditor(TExtStringGrid& Grid) : FGrid(Grid) {}

  TEditLink* EditLink() const { return FEditLink; }
  void SetEditLink(TEditLink* Value);
  // The link is being freed: the grid lets it go.
  void Forget(TComponent* AComponent);
  // Opens the link over the cell being edited with the key that opened the
  // edit (false: no link set).
  bool OpenEditLink(Integer ACol, Integer ARow, char16_t PendingChar);
  void SetEnterActedOn(bool Value) { FEnterActedOn = Value; }
  bool EatEnterChar(char16_t& Key);

private:
  TExtStringGrid& FGrid;
  TEditLink* FEditLink = nullptr;
  bool FEnterActedOn = false;
};
