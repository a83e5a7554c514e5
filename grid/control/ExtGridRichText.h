#pragma once
// Rich-text cells of the data grid: the grid's two rich-edit controls (one
// hidden, measuring and converting cells; one editing them in place), and a
// cell's rich text loaded into a control and taken back.
#include "platform/rtl/Types.h"

#include <string>

class TCustomRichEdit;
class TExtRichEdit;
class TExtStringGrid;

class TExtGridRichText {
public:
  // Makes the two controls, owned by the grid.
  explicit TExtGridRichText(TExtStringGrid& Grid);

  TExtRichEdit* Converter() const { return FConverter; }
  TExtRichEdit* Editor() const { return FEditor; }
  // The converter lives in the grid's window unseen: no size, no border, no background.
  void PlaceConverter();
  // The cell's text loaded as rich text (an empty cell clears the control),
  // and the control's content saved as rich text (empty when it is empty).
  void LoadIntoEditor(Integer ACol, Integer ARow, TCustomRichEdit* RichEdit);
  std::string TextFromEditor(TCustomRichEdit* RichEdit);
  // For painting and measuring: a cell whose rich text does not read shows
  // its stored text as plain text (false) instead of raising.
  bool LoadForDisplay(Integer ACol, Integer ARow, TCustomRichEdit* RichEdit);

private:
  TExtStringGrid& FGrid;
  TExtRichEdit* FConverter;
  TExtRichEdit* FEditor;
};
