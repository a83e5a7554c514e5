#pragma once
// The link between the grid and an editor the application provides: a
// descendant builds its control, and the grid opens it over a cell, hands it
// the cell text and takes the text back when it closes.
#include "platform/controls/Forms.h"

#include <string>

class TExtStringGrid;

SURVEY_ENUM(TEditStyle, esInplace, esPopup);

class TEditLink : public TComponent {
  SURVEY_CLASS(TEditLink, TComponent)
public:
  explicit TEditLink(TComponent* AOwner);
  ~TEditLink() override;

  bool AutoPopupWidth() const { return FAutoPopupWidth; }
  void SetAutoPopupWidth(bool Value) { FAutoPopupWidth = Value; }
  TEditStyle EditStyle() const { return FEditStyle; }
  void SetEditStyle(TEditStyle Value) { FEditStyle = Value; }
  Integer PopupWidth() const { return FPopupWidth; }
  void SetPopupWidth(Integer Value) { FPopupWidth = Value; }
  Integer PopupHeight() const { return FPopupHeight; }
  void SetPopupHeight(Integer Value) { FPopupHeight = Value; }
  bool WantKeyLeftRight() const { return FWantKeyLeftRight; }
  void SetWantKeyLeftRight(bool Value) { FWantKeyLeftRight = Value; }
  bool WantKeyUpDown() const { return FWantKeyUpDown; }
  void SetWantKeyUpDown(bool Value) { FWantKeyUpDown = Value; }
  bool WantKeyHomeEnd() const { return FWantKeyHomeEnd; }
  void SetWantKeyHomeEnd(bool Value) { FWantKeyHomeEnd = Value; }
  bool WantKeyPriorNext() const { return FWantKeyPriorNext; }
  void SetWantKeyPriorNext(bool Value) { FWantKeyPriorNext = Value; }
  bool WantKeyReturn() const { return FWantKeyReturn; }
  void SetWantKeyReturn(bool Value) { FWantKeyReturn = Value; }
  bool WantKeyEscape() const { return FWantKeyEscape; }
  void SetWantKeyEscape(bool Value) { FWantKeyEscape = Value; }

  // The grid the link serves (set by the grid when it uses the link).
  TExtStringGrid* Grid() const { return FGrid; }
  void SetGrid(TExtStringGrid* Value);
  TCustomForm* PopupForm() const { return FPopupForm; }
  bool ForcedExit() const { return FForcedExit; }
  // The cell the link was opened on (-1, -1 while closed).
  Integer EditCol() const { return FEditCol; }
  Integer EditRow() const { return FEditRow; }
  bool Editing() const { return FEditing; }

  // What a descendant provides, in the order the grid calls them.
  virtual void HandleEditorKey(TObject* Sender, Word& Key, TShiftState Shift);
  virtual TWinControl* EditorControl() { return nullptr; }
  virtual void BuildEditor(TWinControl* AParent) { (void)AParent; }
  virtual void DisposeEditor() {}
  virtual void FocusEditor(bool Value);
  virtual void PlaceEditor(TRect R);
  virtual void ShowEditorControl(bool Value);
  virtual void ApplyEditorOptions() {}
  virtual void ApplyCellLook(TColor AColor, TFont* AFont) { (void)AColor; (void)AFont; }
  virtual void ReadEditorValue(std::string& S) { S.clear(); }
  virtual void WriteEditorValue(const std::string& S) { (void)S; }

  // Opens the editor over the cell: built on the pop-up form or the grid,
  // placed, shown, given the cell's look, the application's settings
  // (OnGetEditorProp) and the cell's text, focused.
  void OpenEditor(Integer ACol, Integer ARow);
  // Writes S into the cell the link was opened on: the current cell may
  // have moved on (a click on another cell moves it before the editor loses
  // the focus).
  void StoreInCell(const std::string& S);
  // Stores the editor's value, ends the cell control and puts the control's
  // window procedure back.
  void CloseEditor();
  // The grid's end of the edit: the editor's value (the cell's old text
  // after Esc) goes into the cell the link was opened on, an in-place
  // control hides and the window procedure comes back. Nothing once done.
  void FinishEdit();
  void RestoreEditorWindowProc();
  void EditorExited(TObject* Sender);
  void PopupFormExited(TObject* Sender);

  static void Publish(TPublisher<TEditLink>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  bool FAutoPopupWidth = false;
  TEditStyle FEditStyle = esInplace;
  Integer FPopupWidth = 0, FPopupHeight = 0;
  bool FWantKeyLeftRight = false, FWantKeyUpDown = false, FWantKeyHomeEnd = false;
  bool FWantKeyPriorNext = false, FWantKeyReturn = false, FWantKeyEscape = false;
  TExtStringGrid* FGrid = nullptr;
  TCustomForm* FPopupForm = nullptr;
  bool FForcedExit = false, FEditing = false, FClosing = false, FCancelled = false;
  Integer FEditCol = -1, FEditRow = -1;
};

void RegisterEditLinkClasses();
