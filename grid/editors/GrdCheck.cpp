/*
 * Publishes the checker's five switches with a default of false, which has to stay equal to their
 * initial values in the class, and supplies pass-through hooks, so a descendant that overrides
 * just one leaves the text untouched in the other.
 */
#include "grid/editors/GrdCheck.h"

std::string TExtStringGridCheck::MarkCellErrors(Integer, Integer, const std::string& Value) { return Value; }

std::string TExtStringGridCheck::CorrectCellText(Integer, Integer, const std::string& Value) { return Value; }

void TExtStringGridCheck::Publish(TPublisher<TExtStringGridCheck>& P) {
  using T = TExtStringGridCheck;
  P.Property("AutoCorrect", &T::AutoCorrect, &T::SetAutoCorrect).Default(false);
  P.Property("AutoMarkError", &T::AutoMarkError, &T::SetAutoMarkError).Default(false);
  P.Property("GotoCell", &T::GotoCell, &T::SetGotoCell).Default(false);
  P.Property("UseCorrect", &T::UseCorrect, &T::SetUseCorrect).Default(false);
  P.Property("UseMarkError", &T::UseMarkError, &T::SetUseMarkError).Default(false);
}
