#pragma once
// The cell checker a grid consults when an edited cell text is committed:
// with AutoCorrect the grid lets it correct the text before its validation
// event, with AutoMarkError it lets it mark the errors after that event.
// This base checks nothing (both hooks hand the text back unchanged); a
// checker that does real work overrides the hooks.
#include "platform/classes/Component.h"

#include <string>

class TExtStringGridCheck : public TComponent {
  SURVEY_CLASS(TExtStringGridCheck, TComponent)
public:
  explicit TExtStringGridCheck(TComponent* AOwner) : TComponent(AOwner) {}

  bool AutoCorrect() const { return FAutoCorrect; }
  void SetAutoCorrect(bool Value) { FAutoCorrect = Value; }
  bool AutoMarkError() const { return FAutoMarkError; }
  void SetAutoMarkError(bool Value) { FAutoMarkError = Value; }
  // Kept with the form; the grid does not read them.
  bool GotoCell() const { return FGotoCell; }
  void SetGotoCell(bool Value) { FGotoCell = Value; }
  bool UseCorrect() const { return FUseCorrect; }
  void SetUseCorrect(bool Value) { FUseCorrect = Value; }
  bool UseMarkError() const { return FUseMarkError; }
  void SetUseMarkError(bool Value) { FUseMarkError = Value; }

  // The text with its errors marked (column and row of the real cell).
  virtual std::string MarkCellErrors(Integer ACol, Integer ARow, const std::string& Value);
  // The corrected text.
  virtual std::string CorrectCellText(Integer ACol, Integer ARow, const std::string& Value);
  // Whole-grid passes for descendants; the grid does not call them.
  virtual void StartCheck() {}
  virtual void StopCheck() {}

  static void Publish(TPublisher<TExtStringGridCheck>& P);

private:
  bool FAutoCorrect = false, FAutoMarkError = false, FGotoCell = false, FUseCorrect = false, FUseMarkError = false;
};
