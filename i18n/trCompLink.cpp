/*
 * Answers test-mode questions from the settings lent through SetTestModeInfo; without them test
 * mode counts as off and texts come back unchanged, and an empty first field stays empty.
 */
#include "i18n/trCompLink.h"

#include "i18n/MemIni.h"
#include "i18n/trCompTestMode.h"

bool TtrDispatcherLink::TestModeOn() const { return FTestModeInfo && FTestModeInfo->Active(); }

std::string TtrDispatcherLink::TestModeText(const std::string& Text) const {
  return FTestModeInfo ? TestModeTextOf(Text, *FTestModeInfo) : Text;
}

std::string TtrDispatcherLink::TestModeEntryText(const std::string& Entry, Byte Delim) const {
  const std::string First = GetDelimitedField(Entry, Delim, 1);
  return First.empty() ? First : TestModeText(First);
}
