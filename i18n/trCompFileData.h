#pragma once
// A language file as read, before it reaches a component: what the text and
// the binary readers hand to the component's loading (private to i18n).
#include "i18n/trCompTypes.h"
#include "platform/classes/TypInfo.h"

#include <array>
#include <string>
#include <vector>

// The texts of the owner's keys per string type and of its extended items,
// one text per file column.
struct TLanguageFileData {
  struct TEntry {
    std::string Key;
    std::vector<std::string> Texts;
    TTypeKind Kind = tkUnknown;  // extended items only
  };
  std::string Delimiter;
  std::vector<std::string> Names;
  std::vector<bool> Fixed;
  size_t MaxTexts = 0;
  std::array<std::vector<TEntry>, StringsTypeCount> Types;
  std::vector<TEntry> Extended;
};
