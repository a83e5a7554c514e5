#pragma once
// The grid's rich-edit control: one hidden instance measures and converts
// rich-text cells, another edits them in place.
#include "platform/controls/RichEdit.h"

class TExtStringGrid;

class TExtRichEdit : public TCustomRichEdit {
  SURVEY_CLASS(TExtRichEdit, TCustomRichEdit)
public:
  // Owned by the grid it serves.
  explicit TExtRichEdit(TExtStringGrid* AGrid);
  TExtStringGrid* Grid() const { return FGrid; }
  // While locked, the editor does not grow its row as the text grows.
  void LockSize() { FLocked = true; }
  void UnlockSize() { FLocked = false; }
  bool Locked() const { return FLocked; }
  // The size the content asked for at the last resize request.
  Integer ReqWidth() const { return FReqWidth; }
  Integer ReqHeight() const { return FReqHeight; }

protected:
  void RequestSizeNotice(const TRect& Rect) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  // Losing the focus to the grid ends the cell's edit.
  void DoExit() override;
  // The editing control's selection changes fire the grid's
  // OnRichEditSelectionChange.
  void SelectionChange() override;

private:
  TExtStringGrid* FGrid;
  bool FLocked = false;
  Integer FReqWidth = 0, FReqHeight = 0;
};
