// Wide string lists: the abstract list, its 8-bit view, the list kept in
// memory and the list kept in a combo box.
#include "grid/editors/WideStrings.h"

#include "platform/classes/Filer.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

// --- The 8-bit view -----------------------------------------------------------------

Integer TAnsiStringsForWideStrings::Count() const { return FWide->Count(); }
void TAnsiStringsForWideStrings::Clear() { FWide->Clear(); }
void TAnsiStringsForWideStrings::Delete(Integer Index) { FWide->Delete(Index); }
// The view stores no text of its own: each call goes to the wide list, and strings are converted
// between UTF-8 and UTF-16 at this border.
void TAnsiStringsForWideStrings::Insert(Integer Index, const std::string& S) { FWide->Insert(Index, Utf8ToWide(S)); }
std::string TAnsiStringsForWideStrings::Get(Integer Index) const { return WideToUtf8(FWide->Strings(Index)); }

// --- TWideStrings -------------------------------------------------------------------

Integer WideTextCompare(const WideString& A, const WideString& B) {
  // The result is reduced to its sign, so callers may compare with -1, 0 and 1 whatever size of
  // number the comparison gives.
  const Integer R = AnsiCompareText(WideToUtf8(A), WideToUtf8(B));
  return R < 0 ? -1 : R > 0 ? 1 : 0;
}

// The view keeps a plain pointer to this list and is owned by it, so AnsiStrings() must not be
// used after the list is gone.
TWideStrings::TWideStrings() : FAnsiStrings(std::make_unique<TAnsiStringsForWideStrings>(this)) {}

TWideStrings::~TWideStrings() = default;

Integer TWideStrings::Add(const WideString& S) {
  // The old count is the new entry's index, so every Insert has to accept an index equal to
  // Count().
  const Integer Index = Count();
  Insert(Index, S);
  return Index;
}

Integer TWideStrings::AddObject(const WideString& S, TObject* AObject) {
  // The object goes to the index Add returned, which an override may choose itself, as the combo
  // list does.
  const Integer Index = Add(S);
  PutObject(Index, AObject);
  return Index;
}

void TWideStrings::AddStrings(const TStrings* Strings) {
  if (!Strings) return;
  BeginUpdate();
  TScopeGuard Guard([&] { EndUpdate(); });
  for (Integer I = 0, N = Strings->Count(); I < N; ++I) AddObject(Utf8ToWide(Strings->Strings(I)), Strings->Objects(I));
}

void TWideStrings::AddStrings(const TWideStrings* Strings) {
  if (!Strings) return;
  // The guard closes the bracket even when an insertion throws; without it the update count would
  // stay raised.
  BeginUpdate();
  TScopeGuard Guard([&] { EndUpdate(); });
  // N is read before the loop, so adding a list to itself ends: two entries become four.
  for (Integer I = 0, N = Strings->Count(); I < N; ++I) AddObject(Strings->Get(I), Strings->GetObject(I));
}

void TWideStrings::InsertObject(Integer Index, const WideString& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

void TWideStrings::Put(Integer Index, const WideString& S) {
  // The object has to be fetched before Delete removes the entry that holds it.
  TObject* Object = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, Object);
}

void TWideStrings::Exchange(Integer Index1, Integer Index2) {
  BeginUpdate();
  TScopeGuard Guard([&] { EndUpdate(); });
  // Both entries are copied first because Put overwrites them. Put keeps the object at its index,
  // so (a, O1), (b, O2) becomes (b, O1), (a, O2), and the two PutObject calls then swap the
  // objects as well.
  const WideString S1 = Get(Index1), S2 = Get(Index2);
  TObject* O1 = GetObject(Index1);
  TObject* O2 = GetObject(Index2);
  Put(Index1, S2);
  Put(Index2, S1);
  PutObject(Index1, O2);
  PutObject(Index2, O1);
}

void TWideStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  TScopeGuard Guard([&] { EndUpdate(); });
  const WideString S = Get(CurIndex);
  TObject* Object = GetObject(CurIndex);
  Delete(CurIndex);
  // NewIndex counts in the list without the moved entry: with A, B, C, Move(0, 2) leaves B, C and
  // inserts A at 2, giving B, C, A.
  InsertObject(NewIndex, S, Object);
}

Integer TWideStrings::IndexOf(const WideString& S) const {
  for (Integer I = 0, N = Count(); I < N; ++I)
    if (WideTextCompare(Get(I), S) == 0) return I;
  return -1;
}

bool TWideStrings::Equals(const TWideStrings* Other) const {
  if (!Other || Other->Count() != Count()) return false;
  for (Integer I = 0, N = Count(); I < N; ++I)
    if (Get(I) != Other->Get(I)) return false;
  return true;
}

WideString TWideStrings::GetTextStr() const {
  WideString Out;
  size_t Size = 0;
  const Integer N = Count();
  // The sizes are added up first, with 2 for each CR LF, so the text is built in one allocation.
  for (Integer I = 0; I < N; ++I) Size += Get(I).size() + 2;
  Out.reserve(Size);
  for (Integer I = 0; I < N; ++I) {
    Out += Get(I);
    Out += u"\r\n";
  }
  return Out;
}

void TWideStrings::SetTextStr(const WideString& Value) {
  BeginUpdate();
  TScopeGuard Guard([&] { EndUpdate(); });
  Clear();
  const auto IsBreak = [](char16_t C) {
    return C == 10 || C == 11 || C == 12 || C == 13 || C == 0x2028 || C == 0x2029;
  };
  size_t I = 0;
  while (I < Value.size()) {
    const size_t Start = I;
    while (I < Value.size() && !IsBreak(Value[I])) ++I;
    // A break directly after another gives an empty entry: "a", LF, LF, "b" is read as "a", "" and
    // "b".
    Add(Value.substr(Start, I - Start));
    if (I < Value.size()) {
      // CR LF is stepped over as a pair; LF followed by CR counts as two breaks.
      if (Value[I] == u'\r' && I + 1 < Value.size() && Value[I + 1] == u'\n') ++I;
      ++I;
    }
  }
}

void TWideStrings::BeginUpdate() {
  if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TWideStrings::EndUpdate() {
  // A surplus EndUpdate is ignored, so the count cannot fall below zero.
  if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

void TWideStrings::Assign(TPersistent* Source) {
  // Clear comes before the copy, so assigning the list to itself would lose its strings.
  if (Source == this) return;
  if (auto* Wide = dynamic_cast<TWideStrings*>(Source)) {
    BeginUpdate();
    TScopeGuard Guard([&] { EndUpdate(); });
    Clear();
    AddStrings(Wide);
    return;
  }
  if (auto* Ansi = dynamic_cast<TStrings*>(Source)) {
    // The list's own view reads from this very list, so clearing would empty the source before it
    // was copied.
    if (Ansi == FAnsiStrings.get()) return;
    BeginUpdate();
    TScopeGuard Guard([&] { EndUpdate(); });
    Clear();
    AddStrings(Ansi);
    return;
  }
  TPersistent::Assign(Source);
}

void TWideStrings::AssignTo(TPersistent* Dest) {
  if (auto* Ansi = dynamic_cast<TStrings*>(Dest)) {
    // The own view already shows these strings, and clearing it would clear this list.
    if (Ansi == FAnsiStrings.get()) return;
    Ansi->BeginUpdate();
    TScopeGuard Guard([&] { Ansi->EndUpdate(); });
    Ansi->Clear();
    for (Integer I = 0, N = Count(); I < N; ++I) Ansi->AddObject(WideToUtf8(Get(I)), GetObject(I));
    return;
  }
  if (auto* Wide = dynamic_cast<TWideStrings*>(Dest)) {
    Wide->Assign(this);
    return;
  }
  TPersistent::AssignTo(Dest);
}

void TWideStrings::DefineProperties(TFiler* Filer) {
  bool HasData;
  if (Filer->Ancestor()) {
    // With an ancestor the strings are stored only when they differ from it; an ancestor that is
    // no wide list counts as different. Without one, an empty list is not stored.
    auto* A = dynamic_cast<TWideStrings*>(Filer->Ancestor());
    HasData = !A || !Equals(A);
  } else {
    HasData = Count() > 0;
  }
  Filer->DefineProperty("WideStrings", [this](TReader* Reader) { ReadStoredList(Reader); },
                        [this](TWriter* Writer) { WriteStoredList(Writer); }, HasData);
}

void TWideStrings::ReadStoredList(TReader* Reader) {
  Reader->ReadListBegin();
  BeginUpdate();
  TScopeGuard Guard([&] { EndUpdate(); });
  Clear();
  // ReadWideString takes 8-bit values (UTF-8) as well as wide ones.
  while (!Reader->EndOfList()) Add(Reader->ReadWideString());
  Reader->ReadListEnd();
}

void TWideStrings::WriteStoredList(TWriter* Writer) {
  Writer->WriteListBegin();
  for (Integer I = 0, N = Count(); I < N; ++I) Writer->WriteWideString(Get(I));
  Writer->WriteListEnd();
}

// --- TWideStringList ------------------------------------------------------------------

void TWideStringList::CheckIndex(Integer Index, bool AllowEnd) const {
  // With three entries 0 to 2 are valid, and with AllowEnd also 3, the place where Insert appends.
  if (Index < 0 || Index > Count() || (!AllowEnd && Index == Count()))
    throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
}

void TWideStringList::Clear() { FList.clear(); }

void TWideStringList::Delete(Integer Index) {
  CheckIndex(Index);
  FList.erase(FList.begin() + Index);
}

void TWideStringList::Insert(Integer Index, const WideString& S) {
  CheckIndex(Index, true);
  // A new entry starts without an object; AddObject and InsertObject set it in a second step.
  FList.insert(FList.begin() + Index, TItem{S, nullptr});
}

WideString TWideStringList::Get(Integer Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].S;
}

TObject* TWideStringList::GetObject(Integer Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].Object;
}

void TWideStringList::PutObject(Integer Index, TObject* AObject) {
  CheckIndex(Index);
  FList[static_cast<size_t>(Index)].Object = AObject;
}

// --- TUniComboStrings -------------------------------------------------------------------

Integer TUniComboStrings::Count() const { return FCombo->Items()->Count(); }

WideString TUniComboStrings::Get(Integer Index) const { return Utf8ToWide(FCombo->Items()->Strings(Index)); }

TObject* TUniComboStrings::GetObject(Integer Index) const { return FCombo->Items()->Objects(Index); }

void TUniComboStrings::PutObject(Integer Index, TObject* AObject) { FCombo->Items()->SetObjects(Index, AObject); }

Integer TUniComboStrings::Add(const WideString& S) { return FCombo->Items()->Add(WideToUtf8(S)); }

void TUniComboStrings::Insert(Integer Index, const WideString& S) { FCombo->Items()->Insert(Index, WideToUtf8(S)); }

void TUniComboStrings::Delete(Integer Index) { FCombo->Items()->Delete(Index); }

void TUniComboStrings::Clear() {
  // Emptying the items can also empty the box's edit part, so the text is read before and set back
  // after.
  const std::string Text = FCombo->Text();
  FCombo->Items()->Clear();
  FCombo->SetText(Text);
  FCombo->Invalidate();
}

Integer TUniComboStrings::IndexOf(const WideString& S) const {
  // The sought text is converted once and the items are compared in UTF-8 as the box holds them.
  const std::string U = WideToUtf8(S);
  for (Integer I = 0, N = Count(); I < N; ++I)
    if (AnsiSameText(FCombo->Items()->Strings(I), U)) return I;
  return -1;
}

void TUniComboStrings::SetUpdateState(bool Updating) {
  // The base class calls this at the outermost bracket only, so the item list gets one matching
  // pair.
  if (Updating) FCombo->Items()->BeginUpdate();
  else FCombo->Items()->EndUpdate();
}
