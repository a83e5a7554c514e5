/*
 * Turns the lists of a translation component into one block of lines inside the form and back
 * again. Each list is a header line followed by its entries, and an entry is a key and then one
 * text per language, split by the component's delimiter. Writing goes straight through the list
 * types. Reading splits the payload into lines, decodes them if they are not UTF-8, lets each
 * header choose the current list, and then merges or adds the entry. The component's own methods
 * only forward to a helper object, which is created on first use and works on the component's
 * lists.
 */
#include "i18n/trCompStored.h"

#include "i18n/trCompLang.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"
#include "platform/classes/StringList.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Strings.h"

#include <vector>

std::unique_ptr<TStringList> SplitBySeparator(std::string_view Text, std::string_view Separator) {
  auto List = std::make_unique<TStringList>();
  // Without this case the loop below would never end: an empty separator is found at Start every
  // time, and Start would not move.
  if (Separator.empty()) {
    if (!Text.empty()) List->Add(std::string(Text));
    return List;
  }
  size_t Start = 0;
  while (true) {
    const size_t At = Text.find(Separator, Start);
    if (At == std::string_view::npos) break;
    List->Add(std::string(Text.substr(Start, At - Start)));
    Start = At + Separator.size();
  }
  // A separator at the very end adds no item, but empty parts before it count: with ";" as
  // separator, "a;;b;" gives "a", "" and "b".
  if (Start < Text.size()) List->Add(std::string(Text.substr(Start)));
  return List;
}

std::string JoinWithSeparator(const TStrings* List, std::string_view Separator, bool SkipEmpty) {
  std::string S;
  // A flag and not a test for an empty S: the items "" and "b" must give ";b", or the later fields
  // would move up one language.
  bool First = true;
  for (Integer I = 0; I < List->Count(); ++I) {
    const std::string Item = List->Strings(I);
    if (SkipEmpty && Item.empty()) continue;
    if (!First) S += Separator;
    S += Item;
    First = false;
  }
  return S;
}

namespace {
std::string_view KeyOf(std::string_view Entry, std::string_view Separator) {
  if (Separator.empty()) return Entry;
  return Entry.substr(0, Entry.find(Separator));
}
}  // namespace

// Scans from the front, so of several entries with the same key the first one wins. An entry
// without a separator is all key.
Integer FindEntryByKey(const TStrings* List, std::string_view Entry, std::string_view Separator) {
  const std::string_view Key = KeyOf(Entry, Separator);
  for (Integer I = 0; I < List->Count(); ++I)
    if (AnsiSameText(KeyOf(List->Strings(I), Separator), Key)) return I;
  return -1;
}

// With ";" as separator, old "Key;A;B" and new "Key;X;;C" give "Key;X;B;C;": X replaces A, the
// empty text leaves B, and C is a language the old entry lacks.
std::string MergeTranslationEntries(std::string_view OldEntry, std::string_view NewEntry,
                                    std::string_view Separator) {
  const auto O = SplitBySeparator(OldEntry, Separator);
  const auto N = SplitBySeparator(NewEntry, Separator);
  TStringList Items;
  // The key is taken from the old entry, so its spelling survives a match that ignored case.
  Items.Add(O->Count() > 0 ? O->Strings(0) : std::string());
  for (Integer I = 1; I < O->Count(); ++I)
    Items.Add(I < N->Count() && !N->Strings(I).empty() ? N->Strings(I) : O->Strings(I));
  // Starts at 1 at the lowest, so that the new entry's key never lands among the texts when the
  // old entry is empty.
  for (Integer I = std::max<Integer>(O->Count(), 1); I < N->Count(); ++I) Items.Add(N->Strings(I));
  // The final separator keeps an empty last text: SplitBySeparator would drop it if nothing
  // followed it.
  return JoinWithSeparator(&Items, Separator, false) + std::string(Separator);
}

// --- The stored property --------------------------------------------------------------

void TtrCustomLang::DefineProperties(TFiler* Filer) { DefineStoredProperties(Filer); }

void TtrCustomLang::DefineStoredProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "TranslationData", [this](TStream* S) { ReadTranslationData(S); },
      [this](TStream* S) { WriteTranslationData(S); }, TranslationDataNeeded(Filer));
}

namespace {
// Lines split at CR, LF or CR LF; a break at the very end adds no line.
std::vector<std::string_view> SplitLines(std::string_view Text) {
  // The views point into Text, so the caller has to keep that string alive and unchanged. Empty
  // lines inside the text are kept as empty views.
  std::vector<std::string_view> Lines;
  size_t Start = 0, I = 0;
  while (I < Text.size()) {
    const char C = Text[I];
    if (C == '\r' || C == '\n') {
      Lines.push_back(Text.substr(Start, I - Start));
      I += (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ? 2 : 1;
      Start = I;
    } else {
      ++I;
    }
  }
  if (Start < Text.size()) Lines.push_back(Text.substr(Start));
  return Lines;
}

// The header's string type, or -1 when the line is no header.
Integer HeaderType(std::string_view Line) {
  static const std::vector<std::string> Names = [] {
    std::vector<std::string> N;
    for (Integer T = 0; T < StringsTypeCount; ++T) N.push_back(StringsTypeName(static_cast<TStringsType>(T)));
    return N;
  }();
  // A cheap test that spares most entries the comparison with every name. It also binds the names:
  // one shorter than 7 or longer than 25 characters, or not starting with "s", would have its
  // header read as an entry.
  if (Line.size() < 7 || Line.size() > 25 || (Line[0] | 0x20) != 's') return -1;
  for (Integer T = 0; T < StringsTypeCount; ++T)
    if (SameText(Line, Names[static_cast<size_t>(T)])) return T;
  return -1;
}

// Older forms store their texts in the code page of each language's character
// set, as the owner's own CharSets entry names it; keys are 1251.
class TLegacyDecoder {
public:
  // Looks through the still undecoded lines for the owner's entry in the character set block and
  // turns its fields into code pages; FCodePages[0] belongs to language 1. Without an owner class
  // or such an entry the list stays empty, and Decode uses 1251 throughout.
  TLegacyDecoder(const std::vector<std::string_view>& Lines, char Delim, const std::string& OwnerClass)
      : FDelim(Delim) {
    Integer Type = -1;
    for (std::string_view Line : Lines) {
      const Integer H = HeaderType(Line);
      if (H >= 0) {
        Type = H;
        continue;
      }
      if (Type != stCharSets || OwnerClass.empty()) continue;
      const size_t KeyEnd = Line.find(Delim);
      if (KeyEnd == std::string_view::npos || !SameText(Line.substr(0, KeyEnd), OwnerClass)) continue;
      size_t Start = KeyEnd + 1;
      while (Start <= Line.size()) {
        size_t End = Line.find(Delim, Start);
        if (End == std::string_view::npos) End = Line.size();
        Integer Charset = DEFAULT_CHARSET;
        // A name that is not recognised counts as the default character set, which the next line
        // maps to 1251. Each field adds exactly one page, so the positions stay in step with the
        // languages.
        if (!IdentToCharset(std::string(Line.substr(Start, End - Start)), Charset)) Charset = DEFAULT_CHARSET;
        FCodePages.push_back(Charset == DEFAULT_CHARSET ? 1251 : CharsetToCodePage(Charset));
        if (End == Line.size()) break;
        Start = End + 1;
      }
      break;
    }
  }

  std::string Decode(std::string_view Entry) const {
    // Tab-separated data of an older form: the tabs split its texts until
    // the end of loading turns them into the delimiter.
    const char D = Entry.find(FDelim) == std::string_view::npos && Entry.find('\t') != std::string_view::npos
                       ? '\t'
                       : FDelim;
    std::string Out;
    Out.reserve(Entry.size() * 2);
    size_t Start = 0;
    size_t Field = 0;
    while (true) {
      size_t End = Entry.find(D, Start);
      const bool Last = End == std::string_view::npos;
      if (Last) End = Entry.size();
      // Field 0 is the key. With two pages known, fields 1 and 2 use them, and field 3 falls back
      // to 1251.
      const Integer Page = Field >= 1 && Field <= FCodePages.size() ? FCodePages[Field - 1] : 1251;
      Out += CodePageToUtf8(Entry.substr(Start, End - Start), Page);
      if (Last) break;
      Out += D;
      Start = End + 1;
      ++Field;
    }
    return Out;
  }

private:
  char FDelim;
  std::vector<Integer> FCodePages;
};
}  // namespace

void TtrCustomLang::TTopicFree::operator()(TtrLangStoredData* P) const { delete P; }

// The helper is made on first use, so the forwarding methods below need no null check.
TtrLangStoredData& TtrCustomLang::StoredData() {
  if (!FStoredData) FStoredData.reset(new TtrLangStoredData(*this));
  return *FStoredData;
}

bool TtrCustomLang::TranslationDataNeeded(TFiler* Filer) { return StoredData().TranslationDataNeeded(Filer); }

void TtrCustomLang::WriteTranslationData(TStream* Stream) { StoredData().WriteTranslationData(Stream); }

void TtrCustomLang::ReadTranslationData(TStream* Stream) { StoredData().ReadTranslationData(Stream); }

void TtrCustomLang::SetDataOwnerClass(const std::string& Value) { StoredData().SetDataOwnerClass(Value); }

// --- The stored data ----------------------------------------------------------------------

TtrLangStoredData::TtrLangStoredData(TtrCustomLang& Lang) : FLang(Lang) {}

bool TtrLangStoredData::TranslationDataNeeded(TFiler* Filer) {
  // An ancestor that is not a translation component gives null here and is treated like no
  // ancestor.
  auto* Ancestor = dynamic_cast<TtrCustomLang*>(Filer ? Filer->Ancestor() : nullptr);
  if (!Ancestor) return true;
  if (FLang.UseInheritedData()) return false;
  for (Integer T = 0; T < StringsTypeCount; ++T) {
    TStrings* Mine = FLang.ListOfType(static_cast<TStringsType>(T));
    TStrings* Theirs = Ancestor->ListOfType(static_cast<TStringsType>(T));
    // Whole texts are compared, so the same entries in another order also count as a difference. A
    // type for which either side has no list is skipped.
    if (Mine && Theirs && Mine->Text() != Theirs->Text()) return true;
  }
  return false;
}

void TtrLangStoredData::WriteTranslationData(TStream* Stream) {
  for (Integer T = 0; T < StringsTypeCount; ++T) {
    TStrings* List = FLang.ListOfType(static_cast<TStringsType>(T));
    if (!List) continue;
    const std::string Header = StringsTypeName(static_cast<TStringsType>(T)) + "\r\n";
    // The header is written for an empty list too: on reading, it is the header that clears what
    // the list held before.
    Stream->WriteBuffer(Header.data(), static_cast<Int64>(Header.size()));
    std::string Text;
    for (Integer I = 0; I < List->Count(); ++I) {
      std::string Entry = List->Strings(I);
      // A raw break would split the entry in two on reading. Replacing single bytes cannot damage
      // UTF-8, whose multi-byte characters use only bytes from 0x80 up.
      for (char& C : Entry) {
        if (C == '\r') C = 25;
        else if (C == '\n') C = 26;
      }
      Text += Entry;
      Text += "\r\n";
    }
    if (!Text.empty()) Stream->WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
  }
}

void TtrLangStoredData::AddEntry(TStrings* List, const std::string& Entry) {
  const std::string Class = DataOwnerClass();
  // The delimiter is part of the compared prefix, so the entry of "TForm10" is not taken for that
  // of "TForm1".
  const std::string Own = Class.empty() ? std::string() : Class + std::string(1, static_cast<char>(FLang.LangDelim()));
  if (!Own.empty() && Entry.compare(0, Own.size(), Own) == 0) List->Insert(0, Entry);
  else List->Add(Entry);
}

void TtrLangStoredData::ReadTranslationData(TStream* Stream) {
  // The payload is the stream's remaining bytes, whose length the form
  // reader has already bounded.
  const Int64 Size = Stream->Size() - Stream->Position();
  std::string Payload;
  if (Size > 0) {
    Payload.resize(static_cast<size_t>(Size));
    Stream->ReadBuffer(Payload.data(), Size);
  }
  // Lines holds views into Payload, which must not change from here on.
  const std::vector<std::string_view> Lines = SplitLines(Payload);
  const char Delim = static_cast<char>(FLang.LangDelim());
  std::unique_ptr<TLegacyDecoder> Decoder;
  // Decided once for the whole payload: one invalid sequence sends every line through the decoder.
  if (!IsValidUtf8(Payload))
    Decoder = std::make_unique<TLegacyDecoder>(Lines, Delim, DataOwnerClass());

  const std::string Separator(1, Delim);
  bool InBlock = false;
  TStrings* List = nullptr;
  for (std::string_view Line : Lines) {
    const Integer H = HeaderType(Line);
    if (H >= 0) {
      InBlock = true;
      List = FLang.ListOfType(static_cast<TStringsType>(H));
      // An inherited form at run time keeps the ancestor's entries, because the lines that follow
      // are merged into them.
      if (List && (FLang.IsDesigning() || !FLang.IsInheritedOwner())) List->Clear();
      continue;
    }
    if (!InBlock || !List) continue;
    std::string Entry;
    if (Decoder) Entry = Decoder->Decode(Line);
    else Entry.assign(Line);
    // Restored only after the split into lines, since these breaks belong to the text.
    for (char& C : Entry) {
      if (C == 25) C = '\r';
      else if (C == 26) C = '\n';
    }
    if (FLang.IsInheritedOwner()) {
      const Integer I = FindEntryByKey(List, Entry, Separator);
      if (I >= 0) {
        const std::string Merged = MergeTranslationEntries(List->Strings(I), Entry, Separator);
        List->Delete(I);
        // The merged entry returns to the old position, so the order of the list is unchanged.
        List->Insert(I, Merged);
        continue;
      }
    }
    AddEntry(List, Entry);
  }
}

// A class set explicitly comes before the owner's. With neither, the result is empty, and AddEntry
// then appends every entry.
std::string TtrLangStoredData::DataOwnerClass() const {
  if (!FDataOwnerClass.empty()) return FDataOwnerClass;
  return FLang.Owner() ? std::string(FLang.Owner()->ClassName()) : std::string();
}
