/*
 * Keeps editable lists of strings with an object pointer beside each, and converts them to and
 * from lines, delimited text, name/value pairs, files and component streams. The base class builds
 * this on a few virtual primitives such as Count, Get, Insert and Delete; its parsers empty the
 * list, then feed each item through Add. The vector-backed descendant sends Add through AddObject,
 * where sorting and the duplicate rule pick the place. Both share one update counter: BeginUpdate
 * and EndUpdate must be paired, and change events go out only while it is zero. Find needs the
 * items in CompareStrings order.
 */
#include "platform/classes/StringList.h"

#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <numeric>

namespace {

// Blanks and control characters, the end of an unquoted item; NUL among
// them so that a stray zero byte cannot stall the parser.
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }

// The quoted item starting at Value[P] (which is Quote): doubled quotes
// become one, and P ends after the closing quote, or at the end when the
// quote is never closed.
std::string ExtractQuoted(const std::string& Value, size_t& P, char Quote) {
  std::string Result;
  ++P;
  while (P < Value.size()) {
    if (Value[P] == Quote) {
      if (P + 1 < Value.size() && Value[P + 1] == Quote) {
        Result += Quote;
        P += 2;
        continue;
      }
      ++P;
      return Result;
    }
    Result += Value[P++];
  }
  return Result;
}

// Inverse of ExtractQuoted: a"b becomes "a""b", so a quote inside the item cannot be taken for the
// closing one.
std::string Quoted(const std::string& S, char Quote) {
  std::string Result(1, Quote);
  for (char C : S) {
    if (C == Quote) Result += Quote;
    Result += C;
  }
  Result += Quote;
  return Result;
}

}  // namespace

// ---------------------------------------------------------------- TStrings

TStrings::~TStrings() = default;

// Data takes the place of %d in Msg; a message without %d leaves it unused, which is why such
// callers pass 0.
void TStrings::Error(const std::string& Msg, Integer Data) const {
  throw EStringListError(StringReplace(Msg, "%d", IntToStr(Data)));
}

Integer TStrings::Add(const std::string& S) {
  Integer Result = Count();
  Insert(Result, S);
  return Result;
}

// Add decides the index, and the object is then attached to whatever line Add answered.
// TStringList turns this round: its Add calls its own AddObject.
Integer TStrings::AddObject(const std::string& S, TObject* AObject) {
  Integer Result = Add(S);
  PutObject(Result, AObject);
  return Result;
}

void TStrings::InsertObject(Integer Index, const std::string& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TStrings::Exchange(Integer Index1, Integer Index2) {
  BeginUpdate();
  // Both lines are read before either is written, since the first Put would otherwise destroy what
  // the second needs.
  std::string S1 = Get(Index1), S2 = Get(Index2);
  TObject* O1 = GetObject(Index1);
  TObject* O2 = GetObject(Index2);
  Put(Index1, S2);
  PutObject(Index1, O2);
  Put(Index2, S1);
  PutObject(Index2, O1);
  EndUpdate();
}

void TStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  // Refuse before deleting: a sorted list would take the line out and then
  // refuse to put it back.
  if (KeepsOrder()) Error("Operation not allowed on sorted list", 0);
  // Checked before the delete too, so a bad target leaves the list untouched. Count() itself is
  // refused because the list is one line shorter when the insert happens.
  if (NewIndex < 0 || NewIndex >= Count()) Error("List index out of bounds (%d)", NewIndex);
  BeginUpdate();
  std::string S = Get(CurIndex);
  TObject* O = GetObject(CurIndex);
  // Detach the object first: an owning list would free it on Delete.
  PutObject(CurIndex, nullptr);
  Delete(CurIndex);
  // NewIndex is the final position, counted after the removal: in a, b, c, d, Move(0, 2) first
  // leaves b, c, d and then gives b, c, a, d.
  InsertObject(NewIndex, S, O);
  EndUpdate();
}

Integer TStrings::IndexOf(const std::string& S) const {
  for (Integer I = 0, N = Count(); I < N; ++I)
    if (CompareStrings(Get(I), S) == 0) return I;
  return -1;
}

Integer TStrings::IndexOfName(const std::string& Name) const {
  for (Integer I = 0, N = Count(); I < N; ++I) {
    std::string S = Get(I);
    size_t P = S.find(FNameValueSeparator);
    // Only the first separator counts, so "a=b=c" has the name "a" and the value "b=c". A line
    // without a separator is skipped here, even if its whole text equals Name.
    if (P != std::string::npos && CompareStrings(S.substr(0, P), Name) == 0) return I;
  }
  return -1;
}

Integer TStrings::IndexOfObject(TObject* AObject) const {
  for (Integer I = 0, N = Count(); I < N; ++I)
    if (GetObject(I) == AObject) return I;
  return -1;
}

void TStrings::AddStrings(const TStrings* Strings) {
  if (!Strings) return;
  // Copy first: Strings may be this very list.
  std::vector<std::pair<std::string, TObject*>> Items;
  for (Integer I = 0, N = Strings->Count(); I < N; ++I)
    Items.emplace_back(Strings->Get(I), Strings->GetObject(I));
  BeginUpdate();
  // Closes the bracket even when an Add raises, as a sorted list with dupError does on a
  // duplicate; otherwise the counter would stay up and silence later events.
  TScopeGuard Guard([&] { EndUpdate(); });
  for (auto& [S, O] : Items) AddObject(S, O);
}

void TStrings::Assign(TPersistent* Source) {
  auto* Src = dynamic_cast<TStrings*>(Source);
  if (!Src) {
    TPersistent::Assign(Source);
    return;
  }
  // Clear below would wipe the source as well if it were this list.
  if (Src == this) return;
  BeginUpdate();
  TScopeGuard Guard([&] { EndUpdate(); });
  Clear();
  // Only settings known to the base class are copied. Sorting, duplicates and case sensitivity
  // stay those of the target, and AddStrings goes through its AddObject, so a sorted target orders
  // the lines its own way.
  FNameValueSeparator = Src->FNameValueSeparator;
  FDelimiter = Src->FDelimiter;
  FQuoteChar = Src->FQuoteChar;
  FStrictDelimiter = Src->FStrictDelimiter;
  AddStrings(Src);
}

bool TStrings::Equals(const TStrings* Strings) const {
  if (!Strings) return false;
  Integer N = Count();
  if (N != Strings->Count()) return false;
  for (Integer I = 0; I < N; ++I)
    if (Get(I) != Strings->Get(I)) return false;
  return true;
}

void TStrings::BeginUpdate() {
  // The bracket opens after the notice: OnChanging still fires.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // An unmatched call is ignored, so the counter cannot go negative. The decrement below comes
  // before the notice, because TStringList::Changed stays silent unless the counter is already
  // zero.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

std::string TStrings::Names(Integer Index) const {
  std::string S = Get(Index);
  size_t P = S.find(FNameValueSeparator);
  return P == std::string::npos ? std::string() : S.substr(0, P);
}

std::string TStrings::Values(const std::string& Name) const {
  Integer I = IndexOfName(Name);
  return I < 0 ? std::string() : ValueFromIndex(I);
}

void TStrings::SetValues(const std::string& Name, const std::string& Value) {
  Integer I = IndexOfName(Name);
  if (Value.empty()) {
    if (I >= 0) Delete(I);
    return;
  }
  std::string Line = Name + FNameValueSeparator + Value;
  if (I < 0) {
    Add(Line);
  } else if (KeepsOrder()) {
    // A sorted list takes no string at a chosen place: the line moves.
    BeginUpdate();
    TObject* O = GetObject(I);
    // Detached for the same reason as in Move: an owning list would free the object in Delete, and
    // it is about to be attached to the new line.
    PutObject(I, nullptr);
    Delete(I);
    AddObject(Line, O);
    EndUpdate();
  } else {
    Put(I, Line);
  }
}

std::string TStrings::ValueFromIndex(Integer Index) const {
  std::string S = Get(Index);
  size_t P = S.find(FNameValueSeparator);
  // A line without the separator has a name but no value.
  return P == std::string::npos ? std::string() : S.substr(P + 1);
}

void TStrings::SetValueFromIndex(Integer Index, const std::string& Value) {
  if (Value.empty()) {
    if (Index >= 0) Delete(Index);
    return;
  }
  if (Index < 0) {
    // A negative index stands for a line that does not exist yet; it is added with an empty name,
    // as "=value" with the default separator.
    Add(FNameValueSeparator + Value);
    return;
  }
  std::string S = Get(Index);
  size_t P = S.find(FNameValueSeparator);
  std::string Name = P == std::string::npos ? S : S.substr(0, P);
  if (KeepsOrder()) {
    SetValues(Name, Value);
    return;
  }
  Put(Index, Name + FNameValueSeparator + Value);
}

std::string TStrings::GetDelimited(char Delim, char Quote, bool Strict) const {
  Integer N = Count();
  // A single empty item would otherwise give an empty string, just like an empty list. The pair of
  // quotes is read back by SetDelimited as one empty item; with two or more items the delimiters
  // already show the count.
  if (N == 1 && Get(0).empty()) return std::string(2, Quote);
  std::string Result;
  for (Integer I = 0; I < N; ++I) {
    std::string S = Get(I);
    bool NeedsQuotes = std::any_of(S.begin(), S.end(), [&](char C) {
      return C == Quote || C == Delim || (!Strict && IsBlank(C));
    });
    if (I > 0) Result += Delim;
    Result += NeedsQuotes ? Quoted(S, Quote) : S;
  }
  return Result;
}

// Each pass takes one item and then at most one delimiter. With ',' and Strict off, "a, b c,"
// gives a, b, c and an empty item: the blank after b ends it without any delimiter. With Strict
// on, blanks belong to the item, so "a b,c" gives "a b" and "c".
void TStrings::SetDelimited(const std::string& Value, char Delim, char Quote, bool Strict) {
  BeginUpdate();
  TScopeGuard Guard([&] { EndUpdate(); });
  Clear();
  size_t P = 0, N = Value.size();
  auto SkipBlanks = [&] {
    if (!Strict)
      while (P < N && IsBlank(Value[P])) ++P;
  };
  SkipBlanks();
  while (P < N) {
    std::string S;
    if (Value[P] == Quote) {
      S = ExtractQuoted(Value, P, Quote);
    } else {
      size_t Start = P;
      while (P < N && Value[P] != Delim && (Strict || !IsBlank(Value[P]))) ++P;
      S = Value.substr(Start, P - Start);
    }
    Add(S);
    SkipBlanks();
    if (P < N && Value[P] == Delim) {
      // A delimiter at the very end stands before one more, empty, item.
      if (P + 1 == N) Add(std::string());
      ++P;
      SkipBlanks();
    }
  }
}

std::string TStrings::DelimitedText() const {
  return GetDelimited(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const std::string& Value) {
  SetDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

std::string TStrings::CommaText() const { return GetDelimited(',', '"', false); }

void TStrings::SetCommaText(const std::string& Value) { SetDelimited(Value, ',', '"', false); }

std::string TStrings::Text() const {
  std::string Result;
  for (Integer I = 0, N = Count(); I < N; ++I) {
    Result += Get(I);
    Result += "\r\n";
  }
  return Result;
}

// Each pass cuts one line and consumes its break, CR LF counting as one. "a\r\n\r\nb" gives a, an
// empty line and b; "a\n" gives just a, because the loop ends once the break is consumed.
void TStrings::SetText(const std::string& Value) {
  BeginUpdate();
  TScopeGuard Guard([&] { EndUpdate(); });
  Clear();
  size_t P = 0, N = Value.size();
  while (P < N) {
    size_t Start = P;
    while (P < N && Value[P] != '\r' && Value[P] != '\n') ++P;
    Add(Value.substr(Start, P - Start));
    if (P < N && Value[P] == '\r') {
      ++P;
      if (P < N && Value[P] == '\n') ++P;
    } else if (P < N) {
      ++P;
    }
  }
}

void TStrings::LoadFromFile(const std::string& FileName) {
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&Stream);
}

void TStrings::LoadFromStream(TStream* Stream) {
  // Reads from the current position, not from the start, to the end of the stream. A position
  // beyond the end counts as nothing left, which leaves the list empty.
  Int64 Left = std::max<Int64>(0, Stream->Size() - Stream->Position());
  std::string Bytes(static_cast<size_t>(Left), '\0');
  if (Left > 0) Stream->ReadBuffer(Bytes.data(), Left);
  SetText(TextFromFileBytes(Bytes));
}

void TStrings::SaveToFile(const std::string& FileName) const {
  TAtomicFileStream Stream(FileName);
  SaveToStream(&Stream);
  // Reached only when the whole text was written; an exception in SaveToStream skips the commit.
  Stream.Commit();
}

void TStrings::SaveToStream(TStream* Stream) const {
  std::string S = Text();
  Stream->WriteBuffer(S.data(), static_cast<Int64>(S.size()));
}

void TStrings::Put(Integer Index, const std::string& S) {
  // Fetched before the delete, after which Index would name the following line. This version
  // serves descendants that have only Insert and Delete; TStringList replaces the string in place.
  TObject* O = GetObject(Index);
  BeginUpdate();
  Delete(Index);
  InsertObject(Index, S, O);
  EndUpdate();
}

// Defaults for descendants that keep no objects: reading answers null and PutObject drops what it
// is given.
TObject* TStrings::GetObject(Integer) const { return nullptr; }

void TStrings::PutObject(Integer, TObject*) {}

Integer TStrings::CompareStrings(const std::string& S1, const std::string& S2) const {
  return AnsiCompareText(S1, S2);
}

// Stored as one list property "Strings"; nothing is written for an empty
// list or one equal to the ancestor's.
void TStrings::DefineProperties(TFiler* Filer) {
  bool HasData;
  // With an ancestor, a list that was emptied still differs from a filled one, so an empty list is
  // written and ReadData clears the inherited lines. Equals looks at strings only, so a difference
  // in objects alone is not stored.
  if (Filer->Ancestor()) {
    auto* A = dynamic_cast<TStrings*>(Filer->Ancestor());
    HasData = !A || !Equals(A);
  } else {
    HasData = Count() > 0;
  }
  Filer->DefineProperty("Strings", [this](TReader* Reader) { ReadData(Reader); },
                        [this](TWriter* Writer) { WriteData(Writer); }, HasData);
}

void TStrings::ReadData(TReader* Reader) {
  Reader->ReadListBegin();
  BeginUpdate();
  TScopeGuard Guard([&] { EndUpdate(); });
  Clear();
  while (!Reader->EndOfList()) Add(Reader->ReadString());
  Reader->ReadListEnd();
}

void TStrings::WriteData(TWriter* Writer) {
  Writer->WriteListBegin();
  for (Integer I = 0, N = Count(); I < N; ++I) Writer->WriteString(Get(I));
  Writer->WriteListEnd();
}

// ---------------------------------------------------------------- TStringList

TStringList::~TStringList() {
  // Handlers go first, so that an object's destructor that touches the list cannot fire an event
  // on a list being destroyed.
  FOnChange = nullptr;
  FOnChanging = nullptr;
  if (FOwnsObjects)
    for (auto& Item : FList) delete Item.FObject;
}

void TStringList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= Count()) Error("List index out of bounds (%d)", Index);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && FOnChange) FOnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && FOnChanging) FOnChanging(this);
}

// BeginUpdate calls this before raising the counter and EndUpdate after lowering it to zero, so
// both notices pass the UpdateCount() test that mutes the changes in between.
void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

Integer TStringList::Add(const std::string& S) { return AddObject(S, nullptr); }

Integer TStringList::AddObject(const std::string& S, TObject* AObject) {
  Integer Index = Count();
  // Find sets Index even when it answers false: adding b to a sorted a, c leaves Index at 1, where
  // b belongs. An unsorted list skips Find and keeps Count(), which appends.
  if (FSorted && Find(S, Index)) {
    switch (FDuplicates) {
      case dupIgnore:
        return Index;
      case dupError:
        // Error does not return, so control cannot fall into the next case.
        Error("String list does not allow duplicates", 0);
      case dupAccept:
        // After its equals, so that equal strings keep the order they came in.
        while (Index < Count() && CompareStrings(FList[static_cast<size_t>(Index)].FString, S) == 0)
          ++Index;
        break;
    }
  }
  InsertItem(Index, S, AObject);
  return Index;
}

void TStringList::Insert(Integer Index, const std::string& S) {
  if (FSorted) Error("Operation not allowed on sorted list", 0);
  if (Index < 0 || Index > Count()) Error("List index out of bounds (%d)", Index);
  InsertItem(Index, S, nullptr);
}

void TStringList::InsertItem(Integer Index, const std::string& S, TObject* AObject) {
  Changing();
  FList.insert(FList.begin() + Index, TStringItem{S, AObject});
  Changed();
}

void TStringList::Delete(Integer Index) {
  CheckIndex(Index);
  Changing();
  TObject* O = FList[static_cast<size_t>(Index)].FObject;
  FList.erase(FList.begin() + Index);
  // Freed after the line is gone, so a destructor that looks at the list no longer finds the dying
  // object. Clear swaps the items out first for the same reason.
  if (FOwnsObjects) delete O;
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  std::vector<TStringItem> Old;
  Old.swap(FList);
  if (FOwnsObjects)
    for (auto& Item : Old) delete Item.FObject;
  Changed();
}

void TStringList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
  Changed();
}

Integer TStringList::IndexOf(const std::string& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  Integer Index;
  return Find(S, Index) ? Index : -1;
}

// The list must be in CompareStrings order; that is not checked here. A match does not stop the
// search but moves H below it, so L ends at the first equal item. For b in a, b, b, c: I=1 matches
// and H becomes 0, I=0 is smaller and L becomes 1, giving Index 1.
bool TStringList::Find(const std::string& S, Integer& Index) const {
  Integer L = 0, H = Count() - 1;
  bool Result = false;
  while (L <= H) {
    Integer I = L + (H - L) / 2;
    Integer C = CompareStrings(FList[static_cast<size_t>(I)].FString, S);
    if (C < 0) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == 0) Result = true;
    }
  }
  Index = L;
  return Result;
}

void TStringList::SortWith(const std::function<Integer(Integer, Integer)>& Compare) {
  if (FList.size() < 2) return;
  Changing();
  // Sort positions, not items: the comparer looks items up by index, so the
  // list must stay as it is until the order is known.
  std::vector<Integer> Order(FList.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(),
                   [&](Integer A, Integer B) { return Compare(A, B) < 0; });
  std::vector<TStringItem> Sorted;
  Sorted.reserve(FList.size());
  // Order holds old positions: 2, 0, 1 means the third item comes first. Moving from FList is
  // allowed only now, when the comparer will not read it again.
  for (Integer I : Order) Sorted.push_back(std::move(FList[static_cast<size_t>(I)]));
  FList.swap(Sorted);
  Changed();
}

void TStringList::Sort() {
  if (FSorted) return;
  SortWith([this](Integer A, Integer B) {
    return CompareStrings(FList[static_cast<size_t>(A)].FString, FList[static_cast<size_t>(B)].FString);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  // Another order would break the binary search, so a sorted list ignores the call.
  if (FSorted || !Compare) return;
  SortWith([this, &Compare](Integer A, Integer B) { return Compare(this, A, B); });
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // Sorted before the flag is set, because Sort does nothing on a list already marked as sorted.
  // Equal strings already present stay; Duplicates acts only in AddObject.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  // The flag changes what CompareStrings answers, so the old order may no longer suit Find.
  // FSorted is dropped for a moment to let Sort run.
  if (FSorted) {
    FSorted = false;
    Sort();
    FSorted = true;
  }
}

std::string TStringList::Get(Integer Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FString;
}

void TStringList::Put(Integer Index, const std::string& S) {
  // A string replaced in place could break the order that Find relies on.
  if (FSorted) Error("Operation not allowed on sorted list", 0);
  CheckIndex(Index);
  Changing();
  FList[static_cast<size_t>(Index)].FString = S;
  Changed();
}

TObject* TStringList::GetObject(Integer Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FObject;
}

// The object replaced here is not freed, even by an owning list. Move, SetValues and Exchange in
// the base class depend on that to detach or swap objects.
void TStringList::PutObject(Integer Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FList[static_cast<size_t>(Index)].FObject = AObject;
  Changed();
}

Integer TStringList::CompareStrings(const std::string& S1, const std::string& S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}
