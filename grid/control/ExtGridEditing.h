#pragma once
// Editing the data grid's cells in place: the editor controls made for the
// kinds the text editor does not edit, the kind chosen for the cell being
// edited and whether its control is up, the edit pending at the current cell
// with the tracking its validation starts from, the key that opened the
// editor, the keys an editor control hands back to the grid, and the editor
// whose window procedure the grid hooked. The grid's editing topic files
// work on it; the rest of the grid asks the grid.
#include "grid/base/BaseGrid.h"

#include <initializer_list>
#include <string>

class TEditLink;
class TExtStringGrid;
class TExtStringGridCheck;
class TGridButton;
class TGridCheckBox;
class TGridCombo;
class TGridDatePicker;
class TGridEditBtn;
class TGridSpin;
class TGridUniCombo;
class TGridUniEdit;
class TGridUnitEditBtn;

class TExtGridEditing {
public:
  explicit TExtGridEditing(TExtStringGrid& Grid) : FGrid(Grid) {}

  // The editor controls, owned by the grid and placed on it, hidden and
  // disabled until a cell's edit shows one; freed while the grid is whole.
  void CreateControls(bool IsWinXP);
  void FreeControls();
  // Whether one of the editor controls, or one of Others, has the focus.
  bool ControlFocused(std::initializer_list<TWinControl*> Others) const;
  // The items of the combo editor (nothing before the controls are made).
  void ClearComboItems();
  void AddComboItem(const std::string& Text);
  // Places, fills, shows and focuses the control of the active editor kind
  // over a cell (display column), with the key that opened the edit; and
  // writes its value into the cell, hides it and tells that editing is done.
  void ShowControl(Integer ACol, Integer ARow);
  void CommitControl(Integer ACol, Integer ARow);

  // The editor whose window procedure Proc replaces; the grid is told when
  // the editor is freed. Restore gives the editor its own procedure back (an
  // editor not hooked is left alone); Forget drops what a freed component was.
  void HookEditor(TWinControl* Editor, TWndMethod Proc);
  void RestoreEditor(TWinControl* Editor);
  void Forget(TComponent* AComponent);
  // A message to the hooked editor: with WantTabs it asks for the Tab key;
  // a key goes first to the active edit link when the editor is its control,
  // and leaving that editor closes the link's edit.
  void EditorMessage(TMessage& Message, bool WantTabs);

  // The tracked edit: the cell (display column) and its text, plain and wide,
  // when tracking began.
  void Track(Integer ACol, Integer ARow, const std::string& BaseText);
  // The shared start and end of the two validations (false: nothing to
  // validate, or a validation is running); the end keeps a refused edit pending.
  bool BeginValidation();
  void EndValidation(bool Pending);

private:
  friend class TExtStringGrid;
  // The combo's drop-down list as wide as its widest item.
  void FitComboDropWidth(TGridCombo* Combo);

  TExtStringGrid& FGrid;
  TExtStringGridCheck* FCellChecker = nullptr;
  TGridSpin* FEditSpin = nullptr;
  TGridCombo* FEditCombo = nullptr;
  TGridEditBtn* FEditBtn = nullptr;
  TGridCheckBox* FEditCheck = nullptr;
  TGridDatePicker* FEditDate = nullptr;
  TGridButton* FEditButton = nullptr;
  TGridUnitEditBtn* FEditUnitBtn = nullptr;
  TGridUniEdit* FEditUni = nullptr;
  TGridUniCombo* FEditUniCombo = nullptr;
  TEditorType FActiveEditor = edNormal;
  bool FControlEditorShown = false, FEditSuppressed = false;
  bool FValidating = false, FCaretFromMouse = false;
  Integer FValidateCol = -1, FValidateRow = -1;
  std::string FValidateBaseText;
  WideString FValidateBaseWideText;
  std::string FSpecialEditorText;
  TEditLink* FActiveEditLink = nullptr;
  TWinControl* FHookedEditor = nullptr;
  TWndMethod FHookedEditorProc;
  bool FKeyForwarding = false, FSpecialEditorActive = false;
  char16_t FPendingEditChar = 0;
  bool FEditPending = false;
  // The text the cell had when its edit began, and the text the last edit left.
  std::string FEditOrigText, FLastEditedText;
};
