// Text language files: the component's lists and extended items exchanged
// with the ini-form files translators keep. A file is read whole and checked
// before anything changes; the component's languages stay its own and the
// file's texts are placed by language name.
#include "i18n/trCompFiles.h"

#include "i18n/MemIni.h"
#include "i18n/trCompFileData.h"
#include "i18n/trCompBinary.h"
#include "i18n/trCompExtended.h"
#include "i18n/trCompLang.h"
#include "i18n/trCompMaintenance.h"
#include "i18n/trCompTextFile.h"
#include "platform/classes/StringList.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {
// Key and texts of a list entry.
std::string SplitEntry(const std::string& Entry, char D, std::vector<std::string>* Texts) {
  // An entry without the delimiter is all key: it is returned whole and Texts gets nothing, so a
  // bare key and "Key|" both mean an entry with no texts.
  const size_t K = Entry.find(D);
  if (K == std::string::npos) return Entry;
  if (Texts) {
    size_t P = K + 1;
    // The loop stops at the end of the entry, so a closing delimiter adds no empty text. With "|"
    // as delimiter, "K|a||b|" gives a, an empty text and b, and "K|a|b" gives the same two texts
    // as "K|a|b|".
    while (P < Entry.size()) {
      size_t Q = Entry.find(D, P);
      if (Q == std::string::npos) Q = Entry.size();
      Texts->push_back(Entry.substr(P, Q - P));
      P = Q + 1;
    }
  }
  return Entry.substr(0, K);
}

// Each text followed by D, appended to S in one allocation.
void AppendTexts(std::string& S, const std::vector<std::string>& Texts, const std::string& D) {
  size_t Size = S.size();
  for (const std::string& T : Texts) Size += T.size() + D.size();
  S.reserve(Size);
  for (const std::string& T : Texts) {
    S += T;
    S += D;
  }
}

std::string JoinTexts(const std::vector<std::string>& Texts, const std::string& D) {
  std::string S;
  AppendTexts(S, Texts, D);
  return S;
}

// The form under which keys are compared here, so two keys that differ in case alone meet the same
// entry.
std::string LowerKey(const std::string& Key) { return AnsiLowerCase(Key); }

// Texts that AnsiSameText finds equal have the same key (a few others too).
std::string FoldKey(const std::string& Text) { return AnsiLowerCase(AnsiUpperCase(Text)); }

// Lines merged with a file's entries: an entry of a key already held is
// rewritten in place (languages the file does not bring keep their texts),
// others are appended, the owner's own entry in front. With Clear only the
// file's entries stay; Carry keeps their old texts of the other languages.
std::vector<std::string> MergeLines(const std::vector<std::string>& Old,
                                    const std::vector<TLanguageFileData::TEntry>& Entries,
                                    const std::vector<Integer>& Map, Integer Count, bool Clear, bool Carry, char D,
                                    const std::string& FrontKey) {
  const std::string Delim(1, D);
  std::unordered_map<std::string, size_t> OldIndex;
  // emplace does not overwrite, so of several old lines with one key the first is the one found
  // and rewritten. The positions are those of Old, and they hold for Lines too as long as nothing
  // is put in front.
  for (size_t I = 0; I < Old.size(); ++I) OldIndex.emplace(LowerKey(SplitEntry(Old[I], D, nullptr)), I);
  std::vector<std::string> Lines;
  if (!Clear) Lines = Old;
  std::vector<std::string> Front;
  for (const TLanguageFileData::TEntry& E : Entries) {
    std::vector<std::string> Texts;
    const auto It = OldIndex.find(LowerKey(E.Key));
    const bool Held = It != OldIndex.end();
    // Old texts are taken over by position. That is sound because, whenever Carry is set, the
    // component's languages keep their columns and new ones come after them.
    if (Held && Carry) SplitEntry(Old[It->second], D, &Texts);
    // Every line gets exactly Count texts: missing ones become empty, surplus ones are cut off.
    Texts.resize(static_cast<size_t>(Count));
    bool Any = false;
    for (size_t C = 0; C < E.Texts.size() && C < Map.size(); ++C) {
      if (Map[C] < 0) continue;
      // With Map {1} and Count 2, an old line "K|one|two|" and a file entry K with the single text
      // "zwei" give the texts one and zwei, written back as "K|one|zwei|".
      Texts[static_cast<size_t>(Map[C])] = E.Texts[C];
      Any = true;
    }
    // An entry whose columns all go nowhere must not touch the old line or add an empty one. With
    // Clear it is still written, because the old lines are gone and the key would be lost with
    // them.
    if (!Any && !Clear) continue;
    std::string Line = E.Key + Delim;
    AppendTexts(Line, Texts, Delim);
    // Held has two uses: without Clear it points at the line to overwrite, while with Clear there
    // is no such line and it has served just to carry old texts. The rewritten line takes the
    // file's spelling of the key.
    if (Held && !Clear) Lines[It->second] = std::move(Line);
    else if (AnsiSameText(E.Key, FrontKey)) Front.push_back(std::move(Line));
    else Lines.push_back(std::move(Line));
  }
  // The front lines go in after the loop. Inserting them earlier would shift Lines, and the
  // positions in OldIndex would then hit the wrong entries.
  if (!Front.empty()) Lines.insert(Lines.begin(), Front.begin(), Front.end());
  return Lines;
}

// A snapshot of the list, so the merge works on copies and the list itself stays as it is until
// SetLines.
std::vector<std::string> LinesOf(TStrings* List) {
  std::vector<std::string> Lines;
  Lines.reserve(static_cast<size_t>(List->Count()));
  for (Integer I = 0; I < List->Count(); ++I) Lines.push_back(List->Strings(I));
  return Lines;
}

void SetLines(TStrings* List, const std::vector<std::string>& Lines) {
  List->BeginUpdate();
  // The guard ends the update even when Add throws, so the list is not left in its updating state.
  TScopeGuard End([&] { List->EndUpdate(); });
  List->Clear();
  for (const std::string& L : Lines) List->Add(L);
}

void WriteText(TStream* Stream, const std::string& Text) {
  if (!Text.empty()) Stream->WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
}
}  // namespace

// --- The files collaborator: reading into the component ----------------------------------------

TtrLangFiles::TtrLangFiles(TtrCustomLang& Lang) : FLang(Lang), FFixedLanguages(std::make_unique<TStringList>()) {}

// Defined here and not in the header, where TStringList is just declared: the unique_ptr needs the
// complete type to delete it.
TtrLangFiles::~TtrLangFiles() = default;

// Runs in three stages: map file columns to languages, merge the new lists in memory, then store
// them. The errors about the file's contents belong to the first two stages, so new checks should
// go there too. OneColumn is read in OneLanguage mode alone and must be an index into F.Names.
// Tidying and applying are left to FinishLoad, which the callers run when they want it.
void TtrLangFiles::ApplyFileData(const TLanguageFileData& F, Integer OnlyType, bool WithExtended, TColumnMode Mode,
                                 bool Clear, Integer OneColumn, const std::string& FileName) {
  // Where each file column goes (-1: nowhere) and the languages after it.
  std::vector<std::string> Names;
  for (Integer I = 0; I < FLang.FNumOfLanguages; ++I)
    Names.push_back(I < FLang.FLangNames->Count() && !FLang.FLangNames->Strings(I).empty()
                        ? FLang.FLangNames->Strings(I)
                        : "Language N" + IntToStr(I + 1));
  std::vector<Integer> Map;
  bool Carry = true;
  // Names are matched trimmed and without regard to case, and the first match wins. An added name
  // is found by later calls, so two file columns of one name share a language, and the right-hand
  // one's text is what stays.
  auto Place = [&](const std::string& Name, bool Add) -> Integer {
    for (size_t K = 0; K < Names.size(); ++K)
      if (AnsiSameText(Trim(Names[K]), Trim(Name))) return static_cast<Integer>(K);
    if (!Add) return -1;
    Names.push_back(Name);
    return static_cast<Integer>(Names.size() - 1);
  };
  if (Mode == TColumnMode::OneLanguage) {
    // Every column but the wanted one goes nowhere. With OneColumn 1, MaxTexts 3 and the language
    // found at position 0, Map is {-1, 0, -1}. The size covers OneColumn even when no entry has
    // that many texts.
    Map.assign(std::max<size_t>(F.MaxTexts, static_cast<size_t>(OneColumn + 1)), -1);
    Map[static_cast<size_t>(OneColumn)] = Place(F.Names[static_cast<size_t>(OneColumn)], true);
  } else if (F.Names.empty()) {
    // Columns without names are the component's languages in order.
    for (size_t C = 0; C < F.MaxTexts; ++C) {
      // With two languages and MaxTexts 3, a third one named "Language N3" is added and Map is {0,
      // 1, 2}; when languages are dropped it is {0, 1, -1}. A file without names comes here in
      // TakeFileNames mode as well, so the component then keeps its own names and carries old
      // texts.
      if (C >= Names.size() && Mode != TColumnMode::DropLanguages)
        Names.push_back("Language N" + IntToStr(Integer(C) + 1));
      Map.push_back(C < Names.size() ? static_cast<Integer>(C) : -1);
    }
  } else if (Mode == TColumnMode::TakeFileNames) {
    Names = F.Names;
    // The file's order of languages replaces the component's, so a position in an old line may now
    // mean another language. Carrying old texts by position would put them under the wrong name.
    Carry = false;
    for (size_t C = 0; C < F.Names.size(); ++C) Map.push_back(static_cast<Integer>(C));
  } else {
    // A name the component does not have yields a new column when adding and -1 when dropping.
    for (const std::string& N : F.Names) Map.push_back(Place(N, Mode == TColumnMode::AddLanguages));
  }
  // The limit is checked on the names as they would be after the load, before any list is built or
  // changed.
  if (static_cast<Integer>(Names.size()) > MaxNumOfLanguages)
    throw ELanguageError(FileName + ": loading it would give more than " + IntToStr(MaxNumOfLanguages) +
                         " languages");
  const Integer Count = static_cast<Integer>(Names.size());
  const char D = static_cast<char>(FLang.FLangDelim);
  const std::string FrontKey = FLang.Owner() ? std::string(FLang.Owner()->ClassName()) : std::string();

  // Everything is built before anything changes.
  std::array<std::vector<std::string>, StringsTypeCount> NewLists;
  // Marks the types that were merged. Without it the storing stage could not tell a list that is
  // meant to become empty from one that was not asked for, and would wipe the latter.
  std::array<bool, StringsTypeCount> Touched{};
  for (Integer T = 0; T < StringsTypeCount; ++T) {
    if (OnlyType == -2 || (OnlyType >= 0 && T != OnlyType)) continue;
    TStrings* List = FLang.ListOfType(static_cast<TStringsType>(T));
    if (!List) continue;
    Touched[static_cast<size_t>(T)] = true;
    NewLists[static_cast<size_t>(T)] =
        MergeLines(LinesOf(List), F.Types[static_cast<size_t>(T)], Map, Count, Clear, Carry, D, FrontKey);
  }
  std::vector<std::string> NewExtended;
  if (WithExtended) {
    // Extended items are put into the form of list entries, identifier first and texts after it,
    // so that MergeLines serves both. The empty front key means that no identifier is moved ahead
    // as the owner's.
    std::vector<std::string> Old;
    for (Integer I = 0; I < FLang.FExtended->Count(); ++I)
      Old.push_back(FLang.FExtended->ItemAt(I)->Identifier() + D + FLang.FExtended->ItemAt(I)->Values());
    NewExtended = MergeLines(Old, F.Extended, Map, Count, Clear, Carry, D, std::string());
  }

  // Languages.
  if (Count != FLang.FNumOfLanguages || Mode == TColumnMode::TakeFileNames || Count != FLang.FLangNames->Count()) {
    FLang.FLangNames->BeginUpdate();
    FLang.FLangNames->Clear();
    for (const std::string& N : Names) FLang.FLangNames->Add(N);
    FLang.FLangNames->EndUpdate();
    FLang.FNumOfLanguages = Count;
  }
  if (Mode == TColumnMode::TakeFileNames && !F.Names.empty()) {
    FFixedLanguages->Clear();
    for (size_t I = 0; I < F.Names.size(); ++I)
      if (F.Fixed[I]) FFixedLanguages->Add(F.Names[I]);
  }
  for (Integer T = 0; T < StringsTypeCount; ++T)
    if (Touched[static_cast<size_t>(T)])
      SetLines(FLang.ListOfType(static_cast<TStringsType>(T)), NewLists[static_cast<size_t>(T)]);
  if (WithExtended) {
    // The kinds come from the file's entries alone, the first one for a key winning, so items the
    // file does not name keep the kind they have.
    std::unordered_map<std::string, TTypeKind> Kinds;
    for (const TLanguageFileData::TEntry& E : F.Extended) Kinds.emplace(LowerKey(E.Key), E.Kind);
    // The items that some merged line refers to; the rest are deleted at the end. Without Clear
    // every old item still has its line and stays, with Clear those absent from the file go.
    std::unordered_set<TtrExtendedItem*> Keep;
    // The items by identifier, as FindByIdentifier would find them (the
    // first of equal ones) without a walk over all items per line.
    std::unordered_map<std::string, std::vector<TtrExtendedItem*>> ById;
    for (Integer I = 0; I < FLang.FExtended->Count(); ++I) {
      TtrExtendedItem* Item = FLang.FExtended->ItemAt(I);
      ById[FoldKey(Item->Identifier())].push_back(Item);
    }
    FLang.FExtended->BeginUpdate();
    TScopeGuard End([&] { FLang.FExtended->EndUpdate(); });
    for (const std::string& Line : NewExtended) {
      std::vector<std::string> Texts;
      const std::string Id = SplitEntry(Line, D, &Texts);
      TtrExtendedItem* Item = nullptr;
      // FoldKey may put unequal identifiers in one bucket, so each candidate is still compared
      // with AnsiSameText. The bucket keeps item order, which makes the first match the same one a
      // walk over all items would give.
      std::vector<TtrExtendedItem*>& Same = ById[FoldKey(Id)];
      for (TtrExtendedItem* Candidate : Same)
        if (AnsiSameText(Candidate->Identifier(), Id)) {
          Item = Candidate;
          break;
        }
      if (!Item) {
        Item = FLang.FExtended->AddItem();
        Item->SetIdentifier(Id);
        // The new item joins its bucket, so a later line with the same identifier updates it and
        // does not create a second one.
        Same.push_back(Item);
      }
      Item->SetValues(JoinTexts(Texts, std::string(1, D)));
      const auto K = Kinds.find(LowerKey(Id));
      // This holds also for an item whose texts in the file were all dropped: its line is the old
      // one, but its kind is the file's.
      if (K != Kinds.end()) Item->SetPropertyType(K->second);
      Keep.insert(Item);
    }
    // Goes from the end so that a deletion does not shift the items still to be visited.
    for (Integer I = FLang.FExtended->Count() - 1; I >= 0; --I)
      if (!Keep.count(FLang.FExtended->ItemAt(I))) FLang.FExtended->Delete(I);
  }
  FLang.CompleteKeyedLists();
  // The active language is kept by its number, counted from 1, and its name is read again because
  // that column may have a new name after the load.
  if (FLang.FActiveLanguage <= FLang.FNumOfLanguages && FLang.FLangNames->Count() >= FLang.FActiveLanguage)
    FLang.FLanguage = FLang.FLangNames->Strings(FLang.FActiveLanguage - 1);
  FLang.ClampActiveLanguage();
}

void TtrLangFiles::FinishLoad(Integer OnlyType, bool Apply) {
  // During a bulk load the texts are placed but nothing below happens; the code that switched the
  // flag on has to see to these steps afterwards.
  if (FBulkLoading) return;
  for (Integer T = 0; T < StringsTypeCount; ++T)
    if (OnlyType < 0 || T == OnlyType)
      FLang.TidyList(FLang.ListOfType(static_cast<TStringsType>(T)), static_cast<TStringsType>(T));
  if (OnlyType < 0 || OnlyType == stStrings) FLang.RebuildStringTables();
  FLang.FTypeToApply = -1;
  // A temporary copy, or a component without an owner, has its lists made ready but applies
  // nothing.
  if (Apply && !FLang.FTemporaryCopy && FLang.Owner()) FLang.ApplyLanguage();
}

bool TtrLangFiles::ReadLanguageFile(const std::string& FileName, TLanguageFileData& F, TStrings* Skip) {
  // The binary branch does not use Skip, and it can report false. The text branch either fills F
  // and returns true or ends in an exception.
  if (IsBinaryLanguageFile(FileName)) {
    // A binary file holds a record per form class: this form's is read.
    if (!FLang.Owner()) return false;
    TTRBFileManager Reader;
    return Reader.ReadRecordFromFile(&FLang, FLang.Owner()->ClassName(), FileName, F);
  }
  F = ParseLanguageFile(LanguageFileTextOf(FileName), FileName, FLang.Owner(), Skip,
                        static_cast<char>(FLang.FLangDelim));
  return true;
}

void TtrLangFiles::LoadLanguage(Integer OnlyType, bool WithExtended, const std::string& FileName,
                                const std::string& LangName) {
  if (!FileExists(FileName) || LangName.empty()) return;
  // Negative values are not list types and must not reach ListOfType, so -1 and -2 pass this
  // check.
  if (OnlyType >= 0 && !FLang.ListOfType(static_cast<TStringsType>(OnlyType))) return;
  TLanguageFileData F;
  if (!ReadLanguageFile(FileName, F, FLang.FDoNotTranslate.get())) return;
  // The name must match the file's exactly, case included, unlike the search in ApplyFileData:
  // "german" does not find "German". Once found, it is placed on a component language that differs
  // in case or outer blanks, or added when there is none.
  const auto It = std::find(F.Names.begin(), F.Names.end(), LangName);
  if (It == F.Names.end()) {
    if (FLang.FDoRaiseExceptions) throw ELanguageError(LangName + " not found in " + FileName);
    return;
  }
  ApplyFileData(F, OnlyType, WithExtended, TColumnMode::OneLanguage, false, static_cast<Integer>(It - F.Names.begin()),
                FileName);
  FinishLoad(OnlyType, true);
}

// --- Writing -------------------------------------------------------------------------------------

std::string TtrLangFiles::SaveToText(const std::string& OldText, Integer OnlyType, bool WithTypes, bool WithExtended,
                                     const std::string& Delimiter, const std::string& Where) {
  const char D = static_cast<char>(FLang.FLangDelim);
  // The delimiter text ends up inside key=value lines, so it must not hold the key separator, a
  // line break or the two bytes that replace line breaks. Barring the list delimiter D as well
  // lets Encode search a whole entry for the text at once.
  if (Delimiter.empty() || Delimiter.find_first_of(std::string("=\r\n\x19\x1A") + D) != std::string::npos)
    throw ELanguageError("The delimiter text \"" + Delimiter + "\" cannot separate languages in " + Where);
  const std::string ClassName = FLang.Owner() ? std::string(FLang.Owner()->ClassName()) : std::string();
  const std::string OwnerName = FLang.Owner() ? FLang.Owner()->Name() : std::string();

  // Every entry is checked before the file is touched, and encoded in one
  // pass: the delimiter byte becomes the delimiter text, CR and LF bytes 25
  // and 26.
  auto Refuse = [&](const std::string& What, const std::string& Key, const char* Why) {
    // Always throws, so the code after a call to it runs for acceptable entries alone.
    throw ELanguageError("The " + What + " entry \"" + Key + "\" cannot be written to " + Where + ": " + Why);
  };
  // Appends the encoded texts to Line, which already holds the key and "=". What names the section
  // for error messages, and KeyEnd is the position of the first list delimiter, or npos for a bare
  // key, whose line then ends at "=".
  auto Encode = [&](const std::string& What, const std::string& Entry, size_t KeyEnd, std::string& Line) {
    const std::string Key = Entry.substr(0, KeyEnd);
    if (Key.find_first_of("=\r\n\x19\x1A") != std::string::npos)
      Refuse(What, Key, "its key holds \"=\" or a line break");
    if (KeyEnd == std::string::npos) return;
    // The delimiter text holds no D, so a match lies within one text and cannot span two.
    if (Entry.find(Delimiter, KeyEnd) != std::string::npos)
      Refuse(What, Key, ("a text holds the delimiter text \"" + Delimiter + "\"").c_str());
    // With D as "|" and the delimiter text "~~", the entry "K|a|b" is written as "a~~b~~" after
    // the "=". Bytes 25 and 26 in a text are refused because they would be read as line breaks.
    for (size_t I = KeyEnd + 1; I < Entry.size(); ++I) {
      const char C = Entry[I];
      if (C == D) Line += Delimiter;
      else if (C == '\r') Line += '\x19';
      else if (C == '\n') Line += '\x1A';
      else if (C == '\x19' || C == '\x1A') Refuse(What, Key, "a text holds byte 25 or 26");
      else Line += C;
    }
    // A text after the last delimiter is closed like the others.
    if (Entry.back() != D) Line += Delimiter;
  };
  struct TOut {
    Integer Type;
    std::vector<std::string> Lines;  // key=value
  };
  std::vector<TOut> Out;
  if (WithTypes) {
    for (Integer T = 0; T < StringsTypeCount; ++T) {
      if (OnlyType >= 0 && T != OnlyType) continue;
      TStrings* List = FLang.ListOfType(static_cast<TStringsType>(T));
      // A type without a list gets no TOut, so its section in the old text is not rewritten. An
      // empty list does get one, and this form's old keys of that type disappear.
      if (!List) continue;
      TOut O{T, {}};
      O.Lines.reserve(static_cast<size_t>(List->Count()));
      const std::string What = LangFileSectionNames[T];
      for (Integer I = 0; I < List->Count(); ++I) {
        const std::string& Entry = List->Strings(I);
        const size_t KeyEnd = Entry.find(D);
        std::string Key = Entry.substr(0, KeyEnd);
        if (HasCollectionKeys(T)) {
          // Brackets are written as "-" and "+": "Items[2].Text" becomes "Items-2+.Text". A key
          // that already holds one of these signs could not be told from a converted one, so it is
          // refused.
          if (Key.find_first_of("-+") != std::string::npos) Refuse(What, Key, "its key holds \"-\" or \"+\"");
          for (char& C : Key) {
            if (C == '[') C = '-';
            else if (C == ']') C = '+';
          }
        }
        std::string Line;
        Line.reserve(ClassName.size() + Entry.size() + 16);
        Line += ClassName;
        Line += '.';
        Line += Key;
        Line += '=';
        // Encode gets the unchanged entry, so its checks and messages show the key as the list has
        // it and not with the brackets replaced.
        Encode(What, Entry, KeyEnd, Line);
        O.Lines.push_back(std::move(Line));
      }
      Out.push_back(std::move(O));
    }
  }
  std::vector<std::string> ExtendedLines;
  if (WithExtended) {
    for (Integer I = 0; I < FLang.FExtended->Count(); ++I) {
      const TtrExtendedItem* Item = FLang.FExtended->ItemAt(I);
      const std::string Id = Item->Identifier();
      const std::string Entry = Id + D + Item->Values();
      std::string Line = ClassName + "." + Id + "=";
      // The end of the key is known from the identifier here and need not be searched for.
      Encode("Extended", Entry, Id.size(), Line);
      ExtendedLines.push_back(std::move(Line));
      // Each item takes two lines, one with its texts and one with the name of its property kind
      // under the same key plus a suffix.
      ExtendedLines.push_back(ClassName + "." + Id + LangFileTypeKindSuffix + "=" +
                              TypeKindToName(Item->PropertyType()));
    }
  }

  TMemIniFile Ini;
  Ini.LoadFromText(OldText);
  // Blank old text counts as a new file. Any other text must already have a language file section,
  // which guards an unrelated ini file against being rewritten.
  if (!Trim(OldText).empty() && !HasLanguageFileSection(Ini))
    throw ELanguageError(Where + " holds something other than a language file; it was left as it was");
  Ini.SetValue(LangFileOptionsSection, "DELIMITER", Delimiter);
  // The names are removed before they are written, or a save with two languages would leave an old
  // Language_3 behind.
  Ini.RemoveSection(LangFileNamesSection);
  for (Integer I = 1; I <= FLang.FNumOfLanguages; ++I) {
    const std::string Name = I <= FLang.FLangNames->Count() ? FLang.FLangNames->Strings(I - 1) : std::string();
    Ini.SetValue(LangFileNamesSection, "Language_" + IntToStr(I), Name.empty() ? "Language N" + IntToStr(I) : Name);
  }
  if (WithTypes) Ini.RemoveSection(LangFileMisspeltNamesSection);
  // A section keeps other forms' keys; this form's are written anew.
  auto Rewrite = [&](const char* Section, const std::vector<std::string>& Lines) {
    TMemIniEntry* S = Ini.NewSection(Section);
    std::vector<std::string> Others;
    for (Integer I = 0; I < S->KeyCount(); ++I) {
      const std::string& K = S->KeyAt(I);
      // The dot belongs to the prefix: saving TForm1 must not drop the keys of TForm10. Keys that
      // start with the owner's object name count as this form's too and are replaced by ones under
      // the class name.
      if (StartsText(ClassName + ".", K) || (!OwnerName.empty() && StartsText(OwnerName + ".", K))) continue;
      Others.push_back(S->LineAt(I));
    }
    // Others holds copies of the lines, so it outlives the clearing.
    S->ClearKeys();
    // Keys added later stand first among equals: add in reverse to keep order.
    for (auto It = Others.rbegin(); It != Others.rend(); ++It) S->AddLine(*It);
    for (const std::string& L : Lines) S->AddLine(L);
    // A section left with no keys of any form is not kept as a bare heading.
    if (S->KeyCount() == 0) Ini.RemoveSection(Section);
  };
  for (const TOut& O : Out) Rewrite(LangFileSectionNames[O.Type], O.Lines);
  if (WithExtended) Rewrite(LangFileExtendedSection, ExtendedLines);
  return Ini.SaveToText();
}

// --- The component's loads and saves ---------------------------------------------------------

void TtrCustomLang::TTopicFree::operator()(TtrLangFiles* P) const { delete P; }

// The collaborator is made on first use, so a component that neither loads nor saves files does
// without it.
TtrLangFiles& TtrCustomLang::Files() {
  if (!FFiles) FFiles.reset(new TtrLangFiles(*this));
  return *FFiles;
}

// Asking for the flag does not create the collaborator; without one no bulk load can be under way.
bool TtrCustomLang::BulkLoading() const { return FFiles && FFiles->BulkLoading(); }

void TtrCustomLang::SetBulkLoading(bool Value) { Files().SetBulkLoading(Value); }

// Places the data without FinishLoad, so the caller has to run the tidying and applying itself.
void TtrCustomLang::TakeFileData(const TLanguageFileData& F, Integer OnlyType, bool WithExtended, bool TakeNames,
                                 bool Clear, const std::string& FileName) {
  Files().ApplyFileData(F, OnlyType, WithExtended,
                        TakeNames ? TtrLangFiles::TColumnMode::TakeFileNames : TtrLangFiles::TColumnMode::AddLanguages,
                        Clear, 0, FileName);
}

// Returns how many entries the stream held for the type, not how many changed. A missing list or
// an exception gives -1.
Integer TtrCustomLang::LoadTypeFromStream(TStringsType Type, TStream* Stream, bool Clear) {
  if (!ListOfType(Type)) return -1;
  try {
    const TLanguageFileData F =
        ParseLanguageFile(LanguageFileText(Stream, "the stream"), "the stream", Owner(), FDoNotTranslate.get(),
                          static_cast<char>(FLangDelim));
    Files().ApplyFileData(F, Type, false, TtrLangFiles::TColumnMode::AddLanguages, Clear, 0, "the stream");
    Files().FinishLoad(Type, true);
    return static_cast<Integer>(F.Types[Type].size());
  } catch (const Exception&) {
    return -1;
  }
}

Integer TtrCustomLang::LoadTypeFromFile(TStringsType Type, const std::string& FileName, bool Clear) {
  if (!FileExists(FileName)) return -1;
  if (!ListOfType(Type)) return -1;
  TLanguageFileData F;
  // A binary file without a record for this form gives 0, a missing file or list -1. Unlike the
  // stream version, errors in reading or placing reach the caller.
  if (!Files().ReadLanguageFile(FileName, F, FDoNotTranslate.get())) return 0;
  Files().ApplyFileData(F, Type, false, TtrLangFiles::TColumnMode::AddLanguages, Clear, 0, FileName);
  Files().FinishLoad(Type, true);
  return static_cast<Integer>(F.Types[Type].size());
}

Integer TtrCustomLang::LoadStringsFromFile(const std::string& FileName, bool Clear) {
  return LoadTypeFromFile(stStrings, FileName, Clear);
}

void TtrCustomLang::LoadAllFromStream(TStream* Stream, bool Clear) {
  try {
    const TLanguageFileData F =
        ParseLanguageFile(LanguageFileText(Stream, "the stream"), "the stream", Owner(), FDoNotTranslate.get(),
                          static_cast<char>(FLangDelim));
    Files().ApplyFileData(F, -1, true,
                          Clear ? TtrLangFiles::TColumnMode::TakeFileNames : TtrLangFiles::TColumnMode::AddLanguages,
                          Clear, 0, "the stream");
    Files().FinishLoad(-1, true);
  } catch (const Exception&) {
    // A stream that does not read changes nothing.
  }
}

void TtrCustomLang::LoadAllFromFile(const std::string& FileName, bool Clear) {
  if (!FileExists(FileName)) return;
  TLanguageFileData F;
  if (!Files().ReadLanguageFile(FileName, F, FDoNotTranslate.get())) return;
  Files().ApplyFileData(F, -1, true,
                        Clear ? TtrLangFiles::TColumnMode::TakeFileNames : TtrLangFiles::TColumnMode::AddLanguages,
                        Clear, 0, FileName);
  Files().FinishLoad(-1, true);
}

void TtrCustomLang::LoadFromFile(const std::string& FileName, bool Clear) {
  if (!FileExists(FileName)) return;
  TLanguageFileData F;
  if (!Files().ReadLanguageFile(FileName, F, FDoNotTranslate.get())) return;
  Files().ApplyFileData(F, -1, true,
                        Clear ? TtrLangFiles::TColumnMode::TakeFileNames : TtrLangFiles::TColumnMode::AddLanguages,
                        Clear, 0, FileName);
  // The one difference from LoadAllFromFile: the lists are tidied and the tables rebuilt, but the
  // language is not applied.
  Files().FinishLoad(-1, false);
}

void TtrCustomLang::LoadExtendedFromStream(TStream* Stream, bool Clear) {
  try {
    const TLanguageFileData F =
        ParseLanguageFile(LanguageFileText(Stream, "the stream"), "the stream", Owner(), FDoNotTranslate.get(),
                          static_cast<char>(FLangDelim));
    // The string lists take no part, and no FinishLoad follows, so the new texts are not applied
    // by this call.
    Files().ApplyFileData(F, -2, true, TtrLangFiles::TColumnMode::AddLanguages, Clear, 0, "the stream");
  } catch (const Exception&) {
  }
}

void TtrCustomLang::LoadExtendedFromFile(const std::string& FileName, bool Clear) {
  if (!FileExists(FileName)) return;
  TLanguageFileData F;
  if (!Files().ReadLanguageFile(FileName, F, FDoNotTranslate.get())) return;
  Files().ApplyFileData(F, -2, true, TtrLangFiles::TColumnMode::AddLanguages, Clear, 0, FileName);
}

bool TtrCustomLang::MergeTypeFromStream(TStringsType Type, TStream* Stream) {
  if (!ListOfType(Type)) return false;
  try {
    const TLanguageFileData F =
        ParseLanguageFile(LanguageFileText(Stream, "the stream"), "the stream", Owner(), FDoNotTranslate.get(),
                          static_cast<char>(FLangDelim));
    // A merge adds no languages and, with Clear off, removes no entries: it rewrites or adds those
    // whose language the component already has.
    Files().ApplyFileData(F, Type, false, TtrLangFiles::TColumnMode::DropLanguages, false, 0, "the stream");
    Files().FinishLoad(Type, true);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TtrCustomLang::MergeAllFromStream(TStream* Stream) {
  try {
    const TLanguageFileData F =
        ParseLanguageFile(LanguageFileText(Stream, "the stream"), "the stream", Owner(), FDoNotTranslate.get(),
                          static_cast<char>(FLangDelim));
    // Extended items are left out of a merge, and applying is left to the caller, as
    // MergeFromStream does.
    Files().ApplyFileData(F, -1, false, TtrLangFiles::TColumnMode::DropLanguages, false, 0, "the stream");
    Files().FinishLoad(-1, false);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TtrCustomLang::MergeFromStream(TStream* Stream) {
  const bool Ok = MergeAllFromStream(Stream);
  FTypeToApply = -1;
  // Applied whether the merge succeeded or not, and without regard to bulk loading, since this
  // does not go through FinishLoad.
  if (!FTemporaryCopy && Owner()) ApplyLanguage();
  return Ok;
}

bool TtrCustomLang::MergeTypeFromFile(TStringsType Type, const std::string& FileName) {
  if (!FileExists(FileName)) return false;
  // From here on the answer is true even when nothing is merged; false stands for a missing file.
  if (!ListOfType(Type)) return true;
  TLanguageFileData F;
  if (!Files().ReadLanguageFile(FileName, F, FDoNotTranslate.get())) return true;
  Files().ApplyFileData(F, Type, false, TtrLangFiles::TColumnMode::DropLanguages, false, 0, FileName);
  Files().FinishLoad(Type, true);
  return true;
}

bool TtrCustomLang::MergeAllFromFile(const std::string& FileName) {
  if (!FileExists(FileName)) return false;
  TLanguageFileData F;
  if (!Files().ReadLanguageFile(FileName, F, FDoNotTranslate.get())) return true;
  Files().ApplyFileData(F, -1, false, TtrLangFiles::TColumnMode::DropLanguages, false, 0, FileName);
  Files().FinishLoad(-1, false);
  return true;
}

bool TtrCustomLang::MergeFromFile(const std::string& FileName) {
  // The guard runs on every way out, so the language is applied also when the file is missing or
  // reading it throws.
  TScopeGuard ApplyAfter([&] {
    FTypeToApply = -1;
    if (!FTemporaryCopy && Owner()) ApplyLanguage();
  });
  return MergeAllFromFile(FileName);
}

void TtrCustomLang::LoadLanguageTypeFromFile(TStringsType Type, const std::string& FileName,
                                             const std::string& LangName) {
  Files().LoadLanguage(Type, false, FileName, LangName);
}

void TtrCustomLang::LoadLanguageExtendedFromFile(const std::string& FileName, const std::string& LangName) {
  Files().LoadLanguage(-2, true, FileName, LangName);
}

void TtrCustomLang::LoadLanguageFromFile(const std::string& FileName, const std::string& LangName) {
  Files().LoadLanguage(-1, true, FileName, LangName);
}

void TtrCustomLang::GetFileLanguageNames(const std::string& FileName, TStrings* Target) {
  if (!Target) return;
  // Emptied before the checks, so a missing file or owner leaves an empty list and not the names
  // of an earlier call.
  Target->Clear();
  if (!Owner() || !FileExists(FileName)) return;
  TLanguageFileData F;
  if (!Files().ReadLanguageFile(FileName, F, nullptr)) return;
  for (const std::string& N : F.Names) Target->Add(N);
}

Integer TtrCustomLang::SaveTypeToStream(TStringsType Type, TStream* Stream, const std::string& Delimiter) {
  TStrings* List = ListOfType(Type);
  if (!List) return -1;
  const std::string Text =
      Files().SaveToText(LanguageFileText(Stream, "the stream"), Type, true, false, Delimiter, "the stream");
  // The stream is cut to nothing after SaveToText has read its old text and accepted every entry;
  // a refused entry throws before this and the old contents stay.
  Stream->SetSize(0);
  Stream->SetPosition(0);
  WriteText(Stream, Text);
  return List->Count();
}

void TtrCustomLang::SaveAllToStream(TStream* Stream, const std::string& Delimiter) {
  // Starts from empty text, so nothing already in the stream is merged, and it writes at the
  // current position without shortening the stream.
  WriteText(Stream, Files().SaveToText(std::string(), -1, true, true, Delimiter, "the stream"));
}

void TtrCustomLang::SaveExtendedToStream(TStream* Stream, const std::string& Delimiter) {
  const std::string Text =
      Files().SaveToText(LanguageFileText(Stream, "the stream"), -1, false, true, Delimiter, "the stream");
  Stream->SetSize(0);
  Stream->SetPosition(0);
  WriteText(Stream, Text);
}

namespace {
// The file's current text for a save; "" when it does not exist.
std::string TextToUpdate(const std::string& FileName) {
  // Checked before the file is read or replaced, so a binary language file is not overwritten with
  // text.
  if (IsBinaryLanguageFile(FileName))
    throw ELanguageError(FileName + " is a binary language file (.TRB): text is not written into it");
  return FileExists(FileName) ? LanguageFileTextOf(FileName) : std::string();
}

void ReplaceFile(const std::string& FileName, const std::string& Text) {
  TAtomicFileStream F(FileName);
  WriteText(&F, Text);
  // Commit comes after the whole text is written; an exception in WriteText skips it.
  F.Commit();
}
}  // namespace

Integer TtrCustomLang::SaveTypeToFile(TStringsType Type, const std::string& FileName, const std::string& Delimiter) {
  TStrings* List = ListOfType(Type);
  if (!List) return -1;
  // The new text is complete before ReplaceFile opens its stream, so an entry or delimiter that is
  // refused leaves the file untouched.
  ReplaceFile(FileName, Files().SaveToText(TextToUpdate(FileName), Type, true, false, Delimiter, FileName));
  return List->Count();
}

Integer TtrCustomLang::SaveStringsToFile(const std::string& FileName, const std::string& Delimiter) {
  return SaveTypeToFile(stStrings, FileName, Delimiter);
}

void TtrCustomLang::SaveAllToFile(const std::string& FileName, const std::string& Delimiter) {
  ReplaceFile(FileName, Files().SaveToText(TextToUpdate(FileName), -1, true, true, Delimiter, FileName));
}

void TtrCustomLang::SaveExtendedToFile(const std::string& FileName, const std::string& Delimiter) {
  // The type is not used when types are left out; the sections of the string types pass through
  // from the old text.
  ReplaceFile(FileName, Files().SaveToText(TextToUpdate(FileName), -1, false, true, Delimiter, FileName));
}
