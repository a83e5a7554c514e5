/*
 * Holds an ini text in memory as sections with key lists, both looked up by binary search over
 * sort keys. Loading splits the text into lines and appends sections and keys in reading order;
 * sections are sorted once after the last line, while a key list is sorted when an access first
 * needs its order. The typed getters and setters only convert text around GetValue and SetValue.
 * Changes stay in memory until FlushToFile writes the whole text out. Section lookups need the
 * sorted order, so they must not run in the middle of a load.
 */
#include "i18n/MemIni.h"

#include "platform/classes/StringList.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// --- Text routines --------------------------------------------------------------------

Integer SearchSubstring(std::string_view Pattern, std::string_view Text) {
  // The result is a 1-based position, 0 for no match; an empty pattern is found at 1 even in an
  // empty text.
  const size_t M = Pattern.size();
  const size_t N = Text.size();
  if (M == 0) return 1;
  if (M > N) return 0;
  // Horspool: the window moves by the distance from the last occurrence of
  // its last byte in the pattern to the pattern's end.
  std::array<size_t, 256> Skip;
  Skip.fill(M);
  // For "abcb" this gives a 3, b 2, c 1 and every other byte 4. The pattern's last byte is left
  // out, because its distance would be 0 and the window would never move on.
  for (size_t K = 0; K + 1 < M; ++K) Skip[static_cast<Byte>(Pattern[K])] = M - 1 - K;
  size_t P = M - 1;  // 0-based index of the text byte under the window's end
  while (P < N) {
    // For the first window P - M wraps below zero, but J is at least 1 wherever it is added, which
    // brings the index back into the text.
    size_t J = M;
    while (J > 0 && Pattern[J - 1] == Text[P - M + J]) --J;
    // The match starts at P - M + 1 counted from 0, and one more makes it 1-based: "ab" in "xab"
    // matches with P = 2 and returns 2.
    if (J == 0) return static_cast<Integer>(P - M + 2);
    P += Skip[static_cast<Byte>(Text[P])];
  }
  return 0;
}

// Fields count from 0: field 1 of "a,b,c" starts at 2, ends at 3 and gives "b". A missing field
// and an empty one both return an empty text, so callers can't tell them apart.
std::string GetDelimitedField(std::string_view Text, Byte Delimiter, Integer FieldNumber) {
  if (FieldNumber < 0) return {};
  // A zero byte ends the text, so anything behind it belongs to no field.
  const size_t Zero = Text.find('\0');
  if (Zero != std::string_view::npos) Text = Text.substr(0, Zero);
  const char D = static_cast<char>(Delimiter);
  size_t Start = 0;
  for (Integer I = 0; I < FieldNumber; ++I) {
    const size_t At = Text.find(D, Start);
    if (At == std::string_view::npos) return {};
    Start = At + 1;
  }
  const size_t End = Text.find(D, Start);
  return std::string(Text.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start));
}

// --- TCustomIniFile -------------------------------------------------------------------

namespace MemIni {

Integer TCustomIniFile::GetInteger(const std::string& Section, const std::string& Key, Integer Default) {
  std::string Text = GetValue(Section, Key, std::string());
  // "0x1F" becomes "$1F", the hexadecimal form the conversion reads, and gives 31. A missing key
  // arrives as empty text and ends in Default.
  if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) Text.replace(0, 2, "$");
  return StrToIntDef(Text, Default);
}

void TCustomIniFile::SetInteger(const std::string& Section, const std::string& Key, Integer Value) {
  SetValue(Section, Key, IntToStr(Value));
}

// Any non-zero number counts as true, while a text that is no number, such as "yes", gives
// Default.
bool TCustomIniFile::GetBoolean(const std::string& Section, const std::string& Key, bool Default) {
  return GetInteger(Section, Key, Default ? 1 : 0) != 0;
}

// Both stored texts must be readable by GetInteger, or GetBoolean would fall back to its default.
void TCustomIniFile::SetBoolean(const std::string& Section, const std::string& Key, bool Value) {
  SetValue(Section, Key, Value ? IniBoolTrue : IniBoolFalse);
}

namespace {
// An empty or unconvertible text gives the default; other errors pass on.
template <class F>
TDateTime ReadConverted(const std::string& Text, TDateTime Default, F Convert) {
  // Missing keys arrive here as empty text, so the usual absent case costs no exception.
  if (Text.empty()) return Default;
  try {
    return Convert(Text);
  } catch (const EConvertError&) {
    return Default;
  }
}
}  // namespace

TDateTime TCustomIniFile::GetDate(const std::string& Section, const std::string& Key, TDateTime Default) {
  return ReadConverted(GetValue(Section, Key, std::string()), Default,
                       [](const std::string& S) { return StrToDate(S); });
}

TDateTime TCustomIniFile::GetDateTime(const std::string& Section, const std::string& Key, TDateTime Default) {
  return ReadConverted(GetValue(Section, Key, std::string()), Default,
                       [](const std::string& S) { return StrToDateTime(S); });
}

Double TCustomIniFile::GetFloat(const std::string& Section, const std::string& Key, Double Default) {
  const std::string Text = GetValue(Section, Key, std::string());
  if (Text.empty()) return Default;
  Double Value;
  return TryStrToFloat(Text, Value) ? Value : Default;
}

TDateTime TCustomIniFile::GetTime(const std::string& Section, const std::string& Key, TDateTime Default) {
  return ReadConverted(GetValue(Section, Key, std::string()), Default,
                       [](const std::string& S) { return StrToTime(S); });
}

// The text written here must be in a form that GetDate's StrToDate accepts, or reading it back
// yields the default.
void TCustomIniFile::SetDate(const std::string& Section, const std::string& Key, TDateTime Value) {
  SetValue(Section, Key, DateToStr(Value));
}

void TCustomIniFile::SetDateTime(const std::string& Section, const std::string& Key, TDateTime Value) {
  SetValue(Section, Key, DateTimeToStr(Value));
}

void TCustomIniFile::SetFloat(const std::string& Section, const std::string& Key, Double Value) {
  // The check comes before SetValue, so a refused infinity or NaN leaves the stored value as it
  // was.
  if (!std::isfinite(Value))
    throw EConvertError("[" + Section + "] " + Key + ": a value that is not a finite number cannot be stored");
  SetValue(Section, Key, FloatToStr(Value));
}

void TCustomIniFile::SetTime(const std::string& Section, const std::string& Key, TDateTime Value) {
  SetValue(Section, Key, TimeToStr(Value));
}

// The answer comes from the key count, so a section that has a header but no keys is reported as
// absent.
bool TCustomIniFile::HasSection(const std::string& Section) {
  TStringList Keys;
  ListKeys(Section, &Keys);
  return Keys.Count() > 0;
}

}  // namespace MemIni

// --- TMemIniEntry ---------------------------------------------------------------------

TMemIniEntry::TMemIniEntry() = default;
TMemIniEntry::~TMemIniEntry() = default;

// Sorting is put off until an access needs it, so even a const read may reorder FKeys and move its
// strings.
void TMemIniEntry::EnsureSorted() const {
  if (FSorted) return;
  // Equal keys: the one added last first, as a sorted insert in front of its
  // equals would have put them.
  std::sort(FKeys.begin(), FKeys.end(), [](const TKey& A, const TKey& B) {
    // std::sort doesn't keep the order of equals, so Seq decides: after loading "a=1" and then
    // "a=2" the second stands first, and a lookup returns 2.
    const int C = A.SortKey.compare(B.SortKey);
    return C != 0 ? C < 0 : A.Seq > B.Seq;
  });
  FSorted = true;
}

void TMemIniEntry::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= KeyCount())
    throw ERangeError("key index " + IntToStr(Index) + " out of bounds (0.." + IntToStr(KeyCount() - 1) + ")");
}

// The reference points into FKeys and holds only until the list is changed or sorted again.
const std::string& TMemIniEntry::KeyAt(Integer Index) const {
  EnsureSorted();
  CheckIndex(Index);
  return FKeys[static_cast<size_t>(Index)].Name;
}

const std::string& TMemIniEntry::ValueAt(Integer Index) const {
  EnsureSorted();
  CheckIndex(Index);
  return FKeys[static_cast<size_t>(Index)].Value.Value;
}

// A line loaded without "=" comes back with one: "abc" is returned as "abc=".
std::string TMemIniEntry::LineAt(Integer Index) const {
  EnsureSorted();
  CheckIndex(Index);
  const TKey& K = FKeys[static_cast<size_t>(Index)];
  std::string Line;
  Line.reserve(K.Name.size() + 1 + K.Value.Value.size());
  Line += K.Name;
  Line += '=';
  Line += K.Value.Value;
  return Line;
}

// Index is set on a miss too, to the place where the key would be inserted. Among equal keys it is
// the first, which is the one added last.
bool TMemIniEntry::FindKey(const std::string& Key, Integer& Index) const {
  EnsureSorted();
  const std::string SortKey = AnsiSortKey(Key, false);
  auto It = std::lower_bound(FKeys.begin(), FKeys.end(), SortKey,
                             [](const TKey& K, const std::string& S) { return K.SortKey < S; });
  Index = static_cast<Integer>(It - FKeys.begin());
  return It != FKeys.end() && It->SortKey == SortKey;
}

Integer TMemIniEntry::AddKeyValue(const std::string& Key, const std::string& Value) {
  Integer Index;
  FindKey(Key, Index);  // in front of any equal keys
  // The new key gets the highest Seq, so its place in front of its equals is the one a sort would
  // give it, and FSorted can stay as it is. Equal keys are not replaced here; SetValue deletes
  // first.
  FKeys.insert(FKeys.begin() + Index, TKey{Key, AnsiSortKey(Key, false), TMemIniValue{Value}, FNextSeq++});
  return Index;
}

void TMemIniEntry::AddLine(std::string_view Line) {
  // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c". Without one the whole line
  // is the key and the value is empty. Blanks are kept on both sides.
  const size_t Eq = Line.find('=');
  std::string_view Key = Line.substr(0, Eq);
  std::string_view Value = Eq == std::string_view::npos ? std::string_view() : Line.substr(Eq + 1);
  TKey K{std::string(Key), std::string(), TMemIniValue{std::string(Value)}, FNextSeq++};
  AppendAnsiSortKey(K.SortKey, Key, false);
  // Appending keeps the list sorted only while the keys come in order.
  if (FSorted && !FKeys.empty() && FKeys.back().SortKey >= K.SortKey) FSorted = false;
  FKeys.push_back(std::move(K));
}

void TMemIniEntry::DeleteKeyAt(Integer Index) {
  // Index refers to the sorted order, so deleting before the sort could remove a different key.
  EnsureSorted();
  CheckIndex(Index);
  FKeys.erase(FKeys.begin() + Index);
}

void TMemIniEntry::ClearKeys() {
  FKeys.clear();
  // An empty list counts as sorted, which lets AddLine follow the order afresh. FNextSeq runs on,
  // since only the relative order of its numbers matters.
  FSorted = true;
}

void TMemIniEntry::Assign(TPersistent* Source) {
  if (auto* Lines = dynamic_cast<TStrings*>(Source)) {
    // The new lines replace the old keys. Each one becomes a key, even an empty line or one
    // beginning with ";", which LoadLine would drop.
    ClearKeys();
    const Integer N = Lines->Count();
    FKeys.reserve(static_cast<size_t>(N));
    for (Integer I = 0; I < N; ++I) AddLine(Lines->Strings(I));
    return;
  }
  TPersistent::Assign(Source);
}

// --- TMemIniFile ----------------------------------------------------------------------

TMemIniFile::TMemIniFile(const std::string& AFileName) : MemIni::TCustomIniFile(AFileName) {
  // A missing file is no error: the object simply starts empty.
  if (AFileName.empty() || !FileExists(AFileName)) return;
  std::string Bytes;
  {
    TFileStream F(AFileName, fmOpenRead | fmShareDenyWrite);
    const Int64 Size = F.Size();
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    if (Size > MaxMemIniFileSize)
      throw EFOpenError(AFileName + ": " + IntToStr(Size) + " bytes; a language file may hold at most " +
                        IntToStr(MaxMemIniFileSize) + " bytes (64 MiB)");
    Bytes.resize(static_cast<size_t>(Size));
    if (Size > 0) F.ReadBuffer(Bytes.data(), Size);
  }
  LoadFromText(TextFromFileBytes(Bytes));
}

TMemIniFile::~TMemIniFile() = default;

// Gives the section's place, or on a miss the place to insert it, and is right only while
// FSections is sorted.
size_t TMemIniFile::LowerBound(const std::string& SortKey, bool& Found) const {
  auto It = std::lower_bound(FSections.begin(), FSections.end(), SortKey,
                             [](const TSection& S, const std::string& K) { return S.SortKey < K; });
  Found = It != FSections.end() && It->SortKey == SortKey;
  return static_cast<size_t>(It - FSections.begin());
}

// The section list owns the entry. The pointer survives other sections being inserted or removed,
// but ends with its own section or a reload.
TMemIniEntry* TMemIniFile::FindSection(const std::string& Name) const {
  bool Found;
  const size_t I = LowerBound(AnsiSortKey(Name, false), Found);
  return Found ? FSections[I].Entry.get() : nullptr;
}

TMemIniEntry* TMemIniFile::NewSection(const std::string& Name) {
  std::string SortKey = AnsiSortKey(Name, false);
  bool Found;
  const size_t I = LowerBound(SortKey, Found);
  // A name read twice keeps one section: the later keys join the first.
  if (Found) return FSections[I].Entry.get();
  // Inserting at the lower bound keeps the list sorted for the next lookup.
  auto It = FSections.insert(FSections.begin() + static_cast<std::ptrdiff_t>(I),
                             TSection{Name, std::move(SortKey), std::make_unique<TMemIniEntry>()});
  return It->Entry.get();
}

void TMemIniFile::ClearAll() { FSections.clear(); }

std::string TMemIniFile::GetValue(const std::string& Section, const std::string& Key,
                                  const std::string& Default) {
  TMemIniEntry* S = FindSection(Section);
  Integer Index;
  // Default stands in for a missing section or key only; a key stored with an empty value returns
  // the empty text.
  if (!S || !S->FindKey(Key, Index)) return Default;
  return S->ValueAt(Index);
}

void TMemIniFile::SetValue(const std::string& Section, const std::string& Key, const std::string& Value) {
  // The section is created if needed, so setting a value never fails for want of one.
  TMemIniEntry* S = NewSection(Section);
  Integer Index;
  // Only the newest of several equal keys is deleted; the new one goes in front of the rest, so
  // lookups find it first.
  if (S->FindKey(Key, Index)) S->DeleteKeyAt(Index);
  // Split again at the first "=": a key holding "=" gives the rest to the value.
  const std::string Line = Key + "=" + Value;
  // Key "a=b" with value "c" is stored as key "a" with value "b=c", just as AddLine would read
  // that line from a file.
  const size_t Eq = Line.find('=');
  S->AddKeyValue(Line.substr(0, Eq), Line.substr(Eq + 1));
}

void TMemIniFile::ListKeys(const std::string& Section, TStrings* Target) {
  Target->BeginUpdate();
  // Clearing comes before the lookup, so an unknown section leaves Target empty instead of holding
  // old names.
  Target->Clear();
  if (TMemIniEntry* S = FindSection(Section))
    for (Integer I = 0; I < S->KeyCount(); ++I) Target->Add(S->KeyAt(I));
  Target->EndUpdate();
}

void TMemIniFile::ListSections(TStrings* Target) {
  Target->BeginUpdate();
  Target->Clear();
  // The attached entries still belong to this object; Target must not free them or use them once
  // their section is gone.
  for (const TSection& S : FSections) Target->AddObject(S.Name, S.Entry.get());
  Target->EndUpdate();
}

void TMemIniFile::ListValues(const std::string& Section, TStrings* Target) {
  Target->BeginUpdate();
  Target->Clear();
  if (TMemIniEntry* S = FindSection(Section))
    for (Integer I = 0; I < S->KeyCount(); ++I) Target->Add(S->ValueAt(I));
  Target->EndUpdate();
}

void TMemIniFile::RemoveSection(const std::string& Section) {
  bool Found;
  const size_t I = LowerBound(AnsiSortKey(Section, false), Found);
  // Erasing also frees the entry, so pointers to it obtained earlier must not be used afterwards.
  if (Found) FSections.erase(FSections.begin() + static_cast<std::ptrdiff_t>(I));
}

void TMemIniFile::RemoveKey(const std::string& Section, const std::string& Key) {
  TMemIniEntry* S = FindSection(Section);
  Integer Index;
  if (S && S->FindKey(Key, Index)) S->DeleteKeyAt(Index);
}

void TMemIniFile::ReserveForLoad(size_t Headers, std::unordered_map<std::string_view, size_t>& Known) {
  // Known holds views into the sort keys inside FSections. Growing the vector would move those
  // strings and leave the views dangling, so Headers must be no less than the number of sections
  // the load adds.
  FSections.reserve(Headers);
  Known.reserve(Headers);
}

void TMemIniFile::LoadLine(std::string_view Line, std::unordered_map<std::string_view, size_t>& Known,
                           TMemIniEntry*& Current) {
  // Blank lines and ";" comments are not stored, so a later save writes none of the comments back.
  if (Line.empty() || Line[0] == ';') return;
  // The bracket must be the very last character: "[a] " with a trailing blank is taken as a key
  // line.
  if (Line.size() >= 2 && Line.front() == '[' && Line.back() == ']') {
    std::string SortKey = AnsiSortKey(Line.substr(1, Line.size() - 2), false);
    // A name read twice keeps one section: the later keys join the first.
    const auto Found = Known.find(SortKey);
    if (Found != Known.end()) {
      Current = FSections[Found->second].Entry.get();
      return;
    }
    // The room was reserved: the section (and the key the view looks at) stays put.
    FSections.push_back(TSection{std::string(Line.substr(1, Line.size() - 2)), std::move(SortKey),
                                 std::make_unique<TMemIniEntry>()});
    // The view is taken from the stored section, because the local SortKey has been moved from.
    Known.emplace(FSections.back().SortKey, FSections.size() - 1);
    Current = FSections.back().Entry.get();
    return;
  }
  // Lines ahead of the first header have no section to go to and are dropped.
  if (Current) Current->AddLine(Line);
}

// Sections are gathered in reading order and sorted once at the end: a
// sorted insert per section moved all sections after it each time.
void TMemIniFile::LoadFromLines(TStrings* Lines) {
  // Known starts empty, so sections left from before would not be recognised and could appear
  // twice.
  ClearAll();
  std::unordered_map<std::string_view, size_t> Known;
  TMemIniEntry* Current = nullptr;
  const Integer N = Lines->Count();
  size_t Headers = 0;
  for (Integer I = 0; I < N; ++I) {
    const std::string& Line = Lines->Strings(I);
    // Malformed headers are counted too; the count may be too high but never too low, as the
    // reservation requires.
    if (!Line.empty() && Line[0] == '[') ++Headers;
  }
  ReserveForLoad(Headers, Known);
  for (Integer I = 0; I < N; ++I) LoadLine(Lines->Strings(I), Known, Current);
  // Sorting moves the strings Known refers to, so Known must not be used from here on. Section
  // keys are unique by now, so no ties arise.
  std::sort(FSections.begin(), FSections.end(),
            [](const TSection& A, const TSection& B) { return A.SortKey < B.SortKey; });
}

void TMemIniFile::LoadFromText(std::string_view Text) {
  ClearAll();
  std::unordered_map<std::string_view, size_t> Known;
  TMemIniEntry* Current = nullptr;
  // Every header is a line beginning with "[".
  size_t Headers = 0;
  for (size_t I = 0; I < Text.size(); ++I)
    if (Text[I] == '[' && (I == 0 || Text[I - 1] == '\n' || Text[I - 1] == '\r')) ++Headers;
  ReserveForLoad(Headers, Known);
  size_t P = 0;
  const size_t N = Text.size();
  while (P < N) {
    const size_t Start = P;
    while (P < N && Text[P] != '\r' && Text[P] != '\n') ++P;
    LoadLine(Text.substr(Start, P - Start), Known, Current);
    // CR LF, a lone CR and a lone LF each end one line, and a last line without a break is loaded
    // as well.
    if (P < N && Text[P] == '\r') {
      ++P;
      if (P < N && Text[P] == '\n') ++P;
    } else if (P < N) {
      ++P;
    }
  }
  std::sort(FSections.begin(), FSections.end(),
            [](const TSection& A, const TSection& B) { return A.SortKey < B.SortKey; });
}

void TMemIniFile::SaveToLines(TStrings* Target) {
  // Target is not cleared, unlike in the List methods: the lines are added after whatever it
  // holds.
  Target->BeginUpdate();
  for (const TSection& S : FSections) {
    Target->Add("[" + S.Name + "]");
    const TMemIniEntry& E = *S.Entry;
    for (Integer I = 0; I < E.KeyCount(); ++I) Target->Add(E.LineAt(I));
    Target->Add(std::string());
  }
  Target->EndUpdate();
}

std::string TMemIniFile::SaveToText() const {
  size_t Size = 0;
  for (const TSection& S : FSections) {
    // Six bytes per section are the two brackets, the header's line break and the blank line's;
    // three per key are "=" and its line break.
    Size += S.Name.size() + 6;
    const TMemIniEntry& E = *S.Entry;
    for (Integer I = 0; I < E.KeyCount(); ++I) Size += E.KeyAt(I).size() + E.ValueAt(I).size() + 3;
  }
  std::string Text;
  Text.reserve(Size);
  for (const TSection& S : FSections) {
    Text += '[';
    Text += S.Name;
    Text += "]\r\n";
    const TMemIniEntry& E = *S.Entry;
    for (Integer I = 0; I < E.KeyCount(); ++I) {
      Text += E.KeyAt(I);
      Text += '=';
      Text += E.ValueAt(I);
      Text += "\r\n";
    }
    Text += "\r\n";
  }
  return Text;
}

void TMemIniFile::FlushToFile() {
  // The whole text is built before the file is opened, so a failure while building it never
  // touches the disk.
  const std::string Text = SaveToText();
  // The old file stays whole until the new one is complete.
  TAtomicFileStream F(FileName());
  F.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
  F.Commit();
}
