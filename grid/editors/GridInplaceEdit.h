#pragma once
// The grid's in-place text editor: the framework's masked in-place edit
// with the grid's character filters by editor kind (numbers, letter case,
// password), its clipboard events, completion from lookup words, commits
// that pass the grid's validation on Enter, Tab, Up and Down, and walking
// to the neighbouring cell at the ends of the text.
#include "platform/controls/Grids.h"

#include <string>

class TExtStringGrid;

class ZIzuZerararAded : public TInplaceEdit {
  SURVEY_CLASS(ZIzuZerararAded, TInplaceEdit)
public:
  explicit ZIzuZerararAded(TComponent* AOwner);
  TExtStringGrid* Grid() const;
  // The text right-aligned.
  bool VAlign() const { return FVAlign; }
  void SetVAlign(bool Value);
  // The longest text (0 or less: no limit). Taken from the grid's
  // MaxEditLength when the editor opens with none set.
  SmallInt LengthLimit() const { return FLengthLimit; }
  // The text in the middle of the editor's height, as a vertically centred
  // cell shows it, or from its top.
  void ApplyVCentre(bool Centre) { SetVCentre(Centre); }
  void SetLengthLimit(SmallInt Value);
  // Completion may act after the next key: off after Backspace and Delete.
  bool LookupArmed() const { return FLookupArmed; }

  // After the cell text: the cell's look, the password character, the
  // limit, the wrap and the Enter line breaks of the grid.
  void UpdateContents() override;
  // Over the cell's spanned rectangle less a pixel right and below, the
  // text two pixels in from the left, top and right.
  void Move(const TRect& Loc) override;
  void Dispatch(TMessage& Message) override;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoEnter() override;
  void DoExit() override;
  void DblClick() override;

private:
  // Validates the text; a refused one gives way to the cell's text (all
  // selected or the caret at its end) and false.
  bool CommitOrReload();
  void TypedChar(TMessage& Message);
  void PasteText();
  void AutoComplete();
  // Moves the caret a line up or down in wrapped text; false on the first or last line.
  bool CaretToLine(Integer Delta);
  void SetCaret(Integer Pos, Integer Length);
  // No slot of the mask is blank any more.
  bool NextBlankFree() const;
  bool FVAlign = false, FLookupArmed = true;
  SmallInt FLengthLimit = 0;
};
