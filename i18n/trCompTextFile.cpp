/*
 * Turns the bytes of a text language file into a TLanguageFileData for one component.
 * LanguageFileText brings the bytes to UTF-8, and ParseLanguageFile loads them as an ini, checks
 * that it has a known section, then reads the delimiter, the language names, the section of each
 * string type and the extended items. The delimiter has to come first because SplitValue cuts each
 * value with it. The owner is only asked for its names, and problems are raised as exceptions
 * before any result is returned.
 */
#include "i18n/trCompTextFile.h"

#include "i18n/MemIni.h"
#include "i18n/trCompExtended.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <vector>

bool HasCollectionKeys(Integer T) { return T == stCollections || T == stListView_TreeView_Items; }

namespace {
std::string DecodeLineBreaks(std::string S) {
  for (char& C : S) {
    // An ini value sits on one line, so a carriage return is stored as byte 0x19 and a line feed
    // as 0x1A.
    if (C == '\x19') C = '\r';
    else if (C == '\x1A') C = '\n';
  }
  return S;
}

// The texts of a value: each ends at the delimiter text; a value without one
// is the text of the first two languages. Texts past the most languages a
// component holds are not kept (one more is, so that a file with too many
// languages is still refused as one).
std::vector<std::string> SplitValue(const std::string& V, const std::string& D) {
  // With the delimiter "~!@#", "Open" gives {"Open", "Open"}, "A~!@#B~!@#" gives {"A", "B"} and
  // "A~!@#~!@#B" keeps its empty middle text. D must not be empty: find would match at once and P
  // would never advance.
  if (V.find(D) == std::string::npos) {
    std::string T = DecodeLineBreaks(V);
    return {T, T};
  }
  std::vector<std::string> Out;
  size_t P = 0;
  while (Out.size() <= static_cast<size_t>(MaxNumOfLanguages)) {
    const size_t Q = V.find(D, P);
    if (Q == std::string::npos) {
      if (P < V.size()) Out.push_back(DecodeLineBreaks(V.substr(P)));
      break;
    }
    Out.push_back(DecodeLineBreaks(V.substr(P, Q - P)));
    P = Q + D.size();
  }
  return Out;
}
}  // namespace

void NotALanguageFile(const std::string& Where) {
  throw ELanguageError(Where + " is not a language file: it has no section of one ([OPTIONS], [Captions], ...)");
}

std::string LanguageFileText(TStream* Stream, const std::string& Where) {
  const Int64 Size = Stream->Size();
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (Size > MaxMemIniFileSize)
    throw EFOpenError(Where + ": " + IntToStr(Size) + " bytes; a language file may hold at most " +
                      IntToStr(MaxMemIniFileSize) + " bytes (64 MiB)");
  std::string Bytes(static_cast<size_t>(Size), '\0');
  // The whole stream is read, wherever it stood on entry.
  Stream->SetPosition(0);
  if (Size > 0) Stream->ReadBuffer(Bytes.data(), Size);
  // Plain UTF-8, most files, is taken as it is rather than copied.
  const std::string_view Head = std::string_view(Bytes).substr(0, 3);
  // Text opening with a UTF-8 or UTF-16 byte order mark, or not valid UTF-8, goes through the
  // conversion. The full scan comes last, after the cheap tests.
  if (Head != "\xEF\xBB\xBF" && Head.substr(0, 2) != "\xFF\xFE" && Head.substr(0, 2) != "\xFE\xFF" && IsValidUtf8(Bytes))
    return Bytes;
  return TextFromFileBytes(Bytes);
}

std::string LanguageFileTextOf(const std::string& FileName) {
  // Sharing denies nothing, so a file that another program holds open can still be read.
  TFileStream F(FileName, fmOpenRead | fmShareDenyNone);
  return LanguageFileText(&F, FileName);
}

bool HasLanguageFileSection(const TMemIniFile& Ini) {
  if (Ini.FindSection(LangFileOptionsSection) || Ini.FindSection(LangFileNamesSection) ||
      Ini.FindSection(LangFileExtendedSection) || Ini.FindSection(LangFileMisspeltNamesSection))
    return true;
  for (const char* S : LangFileSectionNames)
    if (Ini.FindSection(S)) return true;
  return false;
}

TLanguageFileData ParseLanguageFile(const std::string& Text, const std::string& Where, TComponent* Owner,
                                    TStrings* DoNotTranslate, char D) {
  TMemIniFile Ini;
  Ini.LoadFromText(Text);
  if (!HasLanguageFileSection(Ini)) NotALanguageFile(Where);
  TLanguageFileData F;
  F.Delimiter = Ini.GetValue(LangFileOptionsSection, "DELIMITER", LangFileDefaultDelimiter);
  // A DELIMITER key that is present but empty would defeat SplitValue, so it counts as missing.
  if (F.Delimiter.empty()) F.Delimiter = LangFileDefaultDelimiter;
  // Names are numbered from 1 and the first gap ends the list: with Language_1, Language_2 and
  // Language_4, two are read. Exactly MaxNumOfLanguages names pass; one more raises. Names and
  // Fixed grow together and share their index.
  for (Integer I = 1;; ++I) {
    std::string Name = Ini.GetValue(LangFileNamesSection, "Language_" + IntToStr(I), "");
    if (Name.empty()) break;
    if (I > MaxNumOfLanguages)
      throw ELanguageError(Where + " declares more than " + IntToStr(MaxNumOfLanguages) + " languages");
    F.Names.push_back(std::move(Name));
    F.Fixed.push_back(Ini.GetBoolean(LangFileOptionsSection, "Language_Fixed" + IntToStr(I), false));
  }
  const std::string OwnerName = Owner ? Owner->Name() : std::string();
  const std::string ClassName = Owner ? std::string(Owner->ClassName()) : std::string();
  // A key of the owner without its prefix; "" for other forms' keys.
  auto OwnKey = [&](const std::string& Key) -> std::string {
    // The instance name is tried before the class name. For an owner MainForm of class TMainForm,
    // "MainForm.Button1.Caption" and "TMainForm.Button1.Caption" both become "Button1.Caption".
    if (!OwnerName.empty() && StartsText(OwnerName + ".", Key)) return Key.substr(OwnerName.size() + 1);
    if (StartsText(ClassName + ".", Key)) return Key.substr(ClassName.size() + 1);
    return std::string();
  };
  // Called only for entries that are kept, so a separator byte in another form's keys does not
  // refuse the file. The cast to Byte reports the value as 0..255 even where char is signed.
  auto CheckDelimiterByte = [&](const std::string& Key, const std::string& Value) {
    if (Key.find(D) != std::string::npos || Value.find(D) != std::string::npos)
      throw ELanguageError(Where + ": the key \"" + Key + "\" holds the byte that separates the languages (" +
                           IntToStr(Integer(static_cast<Byte>(D))) + ")");
  };
  // T is at once the ordinal of TStringsType, the index of the section name and the index into
  // F.Types, so the three orders must agree. A missing section leaves its list empty.
  for (Integer T = 0; T < StringsTypeCount; ++T) {
    TMemIniEntry* S = Ini.FindSection(LangFileSectionNames[T]);
    if (!S) continue;
    std::vector<TLanguageFileData::TEntry>& Out = F.Types[static_cast<size_t>(T)];
    for (Integer I = 0; I < S->KeyCount(); ++I) {
      const std::string& FileKey = S->KeyAt(I);
      // Equal keys stand together, the one added last first: it is the one read.
      if (I > 0 && AnsiSameText(FileKey, S->KeyAt(I - 1))) continue;
      std::string Key = FileKey;
      if (HasCollectionKeys(T)) {
        // Only the first '-' and the first '+' are replaced: "Form1.Bar.Panels-2+.Text" becomes
        // "Form1.Bar.Panels[2].Text".
        const size_t Open = Key.find('-');
        if (Open != std::string::npos) Key[Open] = '[';
        const size_t Close = Key.find('+');
        if (Close != std::string::npos) Key[Close] = ']';
      }
      Key = OwnKey(Key);
      if (Key.empty()) continue;
      // The part before the first dot is looked up, "Button1" for "Button1.Caption"; a key without
      // a dot is looked up whole.
      if (DoNotTranslate && DoNotTranslate->IndexOf(Key.substr(0, Key.find('.'))) >= 0) continue;
      CheckDelimiterByte(FileKey, S->ValueAt(I));
      TLanguageFileData::TEntry E{std::move(Key), SplitValue(S->ValueAt(I), F.Delimiter)};
      // The longest entry is remembered across all sections. It can exceed MaxNumOfLanguages by
      // one, because SplitValue keeps one text too many.
      F.MaxTexts = std::max(F.MaxTexts, E.Texts.size());
      Out.push_back(std::move(E));
    }
  }
  if (TMemIniEntry* S = Ini.FindSection(LangFileExtendedSection)) {
    for (Integer I = 0; I < S->KeyCount(); ++I) {
      const std::string& FileKey = S->KeyAt(I);
      if (I > 0 && AnsiSameText(FileKey, S->KeyAt(I - 1))) continue;
      // Extended items are matched by class name alone. The type-kind keys are skipped here
      // because each is fetched together with the item it belongs to.
      if (!StartsText(ClassName + ".", FileKey) || EndsText(LangFileTypeKindSuffix, FileKey)) continue;
      CheckDelimiterByte(FileKey, S->ValueAt(I));
      TLanguageFileData::TEntry E{FileKey.substr(ClassName.size() + 1), SplitValue(S->ValueAt(I), F.Delimiter)};
      std::string Kind = Ini.GetValue(LangFileExtendedSection, FileKey + LangFileTypeKindSuffix, "tkUnknown");
      // The kind may be followed by the delimiter like other values: "tkString~!@#" is cut to
      // "tkString" before the name is looked up.
      const size_t Cut = Kind.find(F.Delimiter);
      if (Cut != std::string::npos) Kind.resize(Cut);
      E.Kind = NameToTypeKind(Trim(Kind));
      F.MaxTexts = std::max(F.MaxTexts, E.Texts.size());
      F.Extended.push_back(std::move(E));
    }
  }
  return F;
}
