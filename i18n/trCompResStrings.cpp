// Resource strings translated by the one component that handles them: the
// platform's string loader asks this hook on the GUI thread.
#include "i18n/trCompLang.h"
#include "i18n/trCompTables.h"
#include "platform/rtl/ResStrings.h"

namespace {
std::string TranslatedResourceText(const std::string& Text) {
  TtrCustomLang* L = TtrCustomLang::ResourceStringComponent();
  if (!L || L->ResourceLanguageIndex() == L->ActiveLanguage()) return {};
  return L->ResourceStringTable()->TranslateByText(Text, L->ActiveLanguage());
}
}  // namespace

void TtrCustomLang::InstallResourceStringHook() { SetResStringHook(&TranslatedResourceText); }

void TtrCustomLang::RemoveResourceStringHook() {
  // Only our own hook is taken away.
  const TResStringHook Old = SetResStringHook(nullptr);
  if (Old != &TranslatedResourceText) SetResStringHook(Old);
}

