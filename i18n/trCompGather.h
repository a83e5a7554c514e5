#pragma once
// Gathering a form's texts while it is designed: every translated property
// of the form and its components gets an entry, and the texts shown become
// those of the active language.
#include "i18n/trCompTypes.h"

#include <string>

class TComponent;
class TStrings;
class TtrCustomLang;

class TtrLangGatherer {
public:
  explicit TtrLangGatherer(TtrCustomLang& Lang);

  // Gathers every type from the owner's components (design time only).
  void CollectTexts();
  // Gathers one type from the owner's components.
  void CollectList(TStrings* List, TStringsType Type);
  // Deletes the entries whose component or property no longer exists.
  void PurgeMissingProperties();

private:
  void CollectOwnerText(TStringsType Type, const char* PropName);
  void CollectOwnerFont();
  // Adds or updates Key's entry; the key of the removed entry whose
  // translations a new entry took over, "" when none was.
  std::string GatherValue(TStrings* List, TStringsType Type, TComponent* C, const std::string& Key,
                          const std::string& Value);
  void CollectOtherStrings(TComponent* C, const std::string& Name);
  void CollectCollections(TComponent* C);

  TtrCustomLang& FLang;
};
