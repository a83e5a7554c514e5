// Keeping the lists in step with the form: removed, renamed and excluded
// components, the delimiter byte and the language columns.
#include "i18n/trCompMaintenance.h"

#include "i18n/trCompExtended.h"
#include "i18n/trCompFields.h"
#include "i18n/trCompLang.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

#include <vector>

namespace {
// The texts of an entry (field 1 .. m for m delimiters) and its key.
std::vector<std::string> Fields(const std::string& Entry, char D, std::string& Key) {
  // With '|' as D, "Key|a|b|" gives the key "Key" and three texts: a, b and an empty one for what
  // follows the closing delimiter.
  std::vector<std::string> Out;
  const size_t K = Entry.find(D);
  Key = Entry.substr(0, K);
  // An entry without a delimiter is all key; the empty result makes both column functions leave it
  // alone.
  if (K == std::string::npos) return Out;
  size_t P = K + 1;
  for (;;) {
    const size_t Q = Entry.find(D, P);
    Out.push_back(Entry.substr(P, Q == std::string::npos ? std::string::npos : Q - P));
    if (Q == std::string::npos) break;
    P = Q + 1;
  }
  return Out;  // m texts, the last one what stands after the last delimiter
}

// Closes the last text too, so splitting the result again yields the same texts plus an empty one.
std::string Join(const std::string& Key, const std::vector<std::string>& Texts, char D) {
  std::string S = Key + D;
  for (const std::string& T : Texts) S += T + D;
  return S;
}
}  // namespace

// New must not already occur in the lines: afterwards such a byte can't be told from a replaced
// delimiter.
void ReplaceByteInList(TStrings* List, Byte Old, Byte New) {
  if (!List || Old == New) return;
  const char O = static_cast<char>(Old), N = static_cast<char>(New);
  List->BeginUpdate();
  for (Integer I = 0; I < List->Count(); ++I) {
    std::string Entry = List->Strings(I);
    if (Entry.find(O) == std::string::npos) continue;
    for (char& C : Entry)
      if (C == O) C = N;
    List->SetStrings(I, Entry);
  }
  List->EndUpdate();
}

void DeleteLanguageColumn(TStrings* List, Integer Column, Byte Delim) {
  const char D = static_cast<char>(Delim);
  List->BeginUpdate();
  for (Integer I = 0; I < List->Count(); ++I) {
    std::string Key;
    std::vector<std::string> F = Fields(List->Strings(I), D, Key);
    if (F.empty()) continue;
    // m delimiters: texts 1 .. m without the column, each closed again.
    std::vector<std::string> Texts;
    // Deleting column 1 from "Key|a|b|" keeps b and the empty last text, which Join closes to
    // "Key|b||": still three delimiters.
    for (size_t K = 1; K <= F.size(); ++K)
      if (static_cast<Integer>(K) != Column) Texts.push_back(F[K - 1]);
    // A Column below 1 or beyond the last text drops nothing, so the entry isn't rewritten.
    if (Texts.size() == F.size()) continue;  // no such column
    List->SetStrings(I, Join(Key, Texts, D));
  }
  List->EndUpdate();
}

void MoveLanguageColumn(TStrings* List, Integer From, Integer To, Byte Delim) {
  if (From == To || From < 1 || To < 1) return;
  const char D = static_cast<char>(Delim);
  List->BeginUpdate();
  for (Integer I = 0; I < List->Count(); ++I) {
    std::string Key;
    std::vector<std::string> F = Fields(List->Strings(I), D, Key);
    // The texts 1 .. m - 1 (what follows the last delimiter is no text).
    if (!F.empty()) F.pop_back();
    const Integer M = static_cast<Integer>(F.size());
    // Entries with too few texts for either place stay untouched, as does one without a delimiter,
    // where M is 0.
    if (From > M || To > M) continue;
    std::string Text = F[static_cast<size_t>(From - 1)];
    F.erase(F.begin() + (From - 1));
    // To counts places after the removal: moving 1 to 3 in "Key|a|b|c|" leaves b, c and inserts a
    // at the end, giving "Key|b|c|a|".
    F.insert(F.begin() + (To - 1), std::move(Text));
    List->SetStrings(I, Join(Key, F, D));
  }
  List->EndUpdate();
}

// For three languages, delimiter '|', N = 2 and the text Hi, the result is "|Hi||". An N outside
// the languages gives delimiters only.
std::string BuildLanguageTexts(const TtrCustomLang* Lang, const std::string& Text, Integer N) {
  const std::string D(1, static_cast<char>(Lang->LangDelim()));
  std::string S;
  for (Integer I = 1; I <= Lang->NumOfLanguages(); ++I) S += (I == N ? Text : std::string()) + D;
  return S;
}

bool IsBinaryLanguageFile(const std::string& FileName) { return UpperCase(ExtractFileExt(FileName)) == ".TRB"; }

// --- The component's maintenance ----------------------------------------------------------------

TStrings* TtrCustomLang::ListByTypeName(const std::string& Name) {
  // The first two characters of each type name are left out of the comparison, so Name must come
  // without that prefix. Case doesn't matter.
  for (Integer T = 0; T < StringsTypeCount; ++T)
    if (SameText(StringsTypeName(static_cast<TStringsType>(T)).substr(2), Name))
      return ListOfType(static_cast<TStringsType>(T));
  return nullptr;
}

void TtrCustomLang::RemoveComponentEntries(TStrings* List, TComponent* Component, TStringsType Type,
                                           TOperation Operation) {
  // Entries go only at design time and only for opRemove; a list whose first line is empty counts
  // as having nothing to remove.
  if (Operation != opRemove || !IsDesigning() || !List || !Component || List->Count() == 0 ||
      List->Strings(0).empty())
    return;
  // The owner's entries are keyed by its class name, those of other components by their instance
  // name.
  const std::string Head = Component == Owner() ? std::string(Component->ClassName()) : Component->Name();
  if (Head.empty()) return;
  // These three lists hold Component.Property keys; in the others the delimiter follows the
  // component directly. The separator belongs to the prefix so that removing Button1 spares
  // Button10.
  const bool Dotted = Type == stMultiLines || Type == stOtherStrings || Type == stCollections;
  const std::string Prefix = Head + (Dotted ? std::string(".") : std::string(1, static_cast<char>(FLangDelim)));
  List->BeginUpdate();
  // Counting down keeps the indexes still to be visited valid after a Delete.
  for (Integer I = List->Count() - 1; I >= 0; --I)
    if (StartsStr(Prefix, List->Strings(I))) List->Delete(I);
  List->EndUpdate();
}

// Removes the entry of one property rather than all of a component's, as RemoveComponentEntries
// does. PropName matters only for the three dotted types.
void TtrCustomLang::RemoveKeyEntries(TStrings* List, const std::string& ComponentName, TStringsType Type,
                                     const std::string& PropName) {
  if (!List) return;
  const std::string D(1, static_cast<char>(FLangDelim));
  std::string Prefix;
  if (Type == stMultiLines || Type == stOtherStrings) Prefix = ComponentName + "." + PropName + D;
  else if (Type == stCollections) Prefix = ComponentName + "." + PropName;
  else Prefix = ComponentName + D;
  for (Integer I = List->Count() - 1; I >= 0; --I) {
    if (!StartsStr(Prefix, List->Strings(I))) continue;
    List->Delete(I);
    // Other types lose one entry per call, the last match if there are duplicates; a collection
    // has many entries under one prefix, so its search goes on.
    if (Type != stCollections) break;
  }
}

void TtrCustomLang::RenameComponent(const std::string& OldName, const std::string& NewName) {
  if (OldName.empty() || OldName == NewName) return;
  // The form is recognised by its current name, so this has to run while the owner still bears
  // OldName.
  const bool IsForm = Owner() && Owner()->Name() == OldName;
  // Form entries start with the class name, taken here as T plus the form's name: renaming Form1
  // to Main turns the head TForm1 into TMain.
  const std::string Old = IsForm ? "T" + OldName : OldName;
  const std::string New = IsForm ? "T" + NewName : NewName;
  const TSeparatorSet Stops{static_cast<Byte>('.'), FLangDelim};
  auto Rename = [&](TStrings* List) {
    if (!List) return;
    List->BeginUpdate();
    for (Integer I = 0; I < List->Count(); ++I) {
      const std::string Entry = List->Strings(I);
      // The first field, not a prefix: Button1 leaves Button10 alone.
      if (Entry.substr(0, Entry.find_first_of(std::string(".") + static_cast<char>(FLangDelim))) != Old) continue;
      List->SetStrings(I, ReplaceText(Entry, Old, New, false));
    }
    List->EndUpdate();
  };
  for (Integer T = 0; T < StringsTypeCount; ++T) Rename(ListOfType(static_cast<TStringsType>(T)));
  // Lines here can be bare component names; without a separator the whole line is the first field.
  // A class line such as "!TButton" starts with '!' and so doesn't match a component name.
  Rename(FDoNotTranslate.get());
  Rename(FSmartExcludeProps.get());
  for (Integer I = 0; I < FExtended->Count(); ++I) {
    TtrExtendedItem* Item = FExtended->ItemAt(I);
    // Identifiers of a form's own properties may start with either its name or its class name, so
    // both are tried. The dot in the prefix keeps Edit10 out of a rename of Edit1.
    const std::string& Id = Item->StoredIdentifier();
    if (StartsStr(OldName + ".", Id)) Item->SetIdentifier(NewName + Id.substr(OldName.size()));
    else if (IsForm && StartsStr(Old + ".", Id)) Item->SetIdentifier(New + Id.substr(Old.size()));
  }
}

// Converts the stored data only; FLangDelim isn't changed here, and methods that build prefixes
// from it find entries only once both agree.
void TtrCustomLang::ReplaceDelimiter(Byte Old, Byte New) {
  for (Integer T = 0; T < StringsTypeCount; ++T) ReplaceByteInList(ListOfType(static_cast<TStringsType>(T)), Old, New);
  ReplaceDelimiterInExtended(Old, New);
}

void TtrCustomLang::ReplaceDelimiterInExtended(Byte Old, Byte New) {
  const char O = static_cast<char>(Old), N = static_cast<char>(New);
  for (Integer I = 0; I < FExtended->Count(); ++I) {
    std::string V = FExtended->ItemAt(I)->Values();
    for (char& C : V)
      if (C == O) C = N;
    FExtended->ItemAt(I)->SetValues(V);
  }
}

// The property "Name" is excluded whatever the lists hold. FExcludedProperties applies to every
// component, FSmartExcludeProps to one Component.Property pair.
bool TtrCustomLang::IsPropertyExcluded(const std::string& ComponentName, const std::string& PropName) {
  return FExcludedProperties->IndexOf(PropName) >= 0 ||
         FSmartExcludeProps->IndexOf(ComponentName + "." + PropName) >= 0 || PropName == "Name";
}

void TtrCustomLang::ApplyExclusions() {
  auto Excluded = [&](const char* Name) { return FExcludedProperties->IndexOf(Name) >= 0; };
  // Each of these lists serves a single property, so excluding that property empties the list; the
  // mixed lists below need a check per entry.
  if (Excluded("Caption")) Captions()->Clear();
  if (Excluded("Hint")) Hints()->Clear();
  if (Excluded("DisplayLabel")) DisplayLabels()->Clear();
  if (Excluded("Font")) {
    Fonts()->Clear();
    // Charsets are part of the font, so they go with it, while excluding Charset alone leaves the
    // fonts.
    CharSets()->Clear();
  }
  if (Excluded("Charset")) CharSets()->Clear();
  const Byte D = FLangDelim;
  for (TStringsType T : {stMultiLines, stOtherStrings, stCollections}) {
    TStrings* List = ListOfType(T);
    const TSeparatorSet Seps = T == stCollections ? TSeparatorSet{static_cast<Byte>('.'), D, static_cast<Byte>('[')}
                                                  : TSeparatorSet{static_cast<Byte>('.'), D};
    List->BeginUpdate();
    for (Integer I = List->Count() - 1; I >= 0; --I) {
      const std::string Entry = List->Strings(I);
      const std::string Component = ExtractField(1, Entry, Seps);
      bool Out = IsPropertyExcluded(Component, ExtractField(2, Entry, Seps));
      // Grid1.Columns[0].Title splits into Grid1, Columns, "0]" and Title, so field 4 is the
      // item's own property. It is checked as Grid1.Title, without the collection's name.
      if (!Out && T == stCollections) Out = IsPropertyExcluded(Component, ExtractField(4, Entry, Seps));
      if (Out) List->Delete(I);
    }
    List->EndUpdate();
  }
}

void TtrCustomLang::ApplyDoNotTranslate() {
  TComponent* Form = Owner();
  if (!Form) return;
  auto RemoveAll = [&](TComponent* C) {
    // The second type of a pair only selects the separator in RemoveComponentEntries; stFonts and
    // stCharSets both mean the delimiter.
    const std::pair<TStringsType, TStringsType> Order[] = {
        {stCaptions, stCaptions},       {stHints, stHints},         {stDisplayLabels, stDisplayLabels},
        {stFonts, stFonts},             {stMultiLines, stMultiLines}, {stOtherStrings, stOtherStrings},
        {stCharSets, stFonts},          {stCollections, stCollections}};
    for (const auto& [List, Type] : Order) RemoveComponentEntries(ListOfType(List), C, Type, opRemove);
  };
  for (Integer I = 0; I < FDoNotTranslate->Count(); ++I) {
    const std::string Line = FDoNotTranslate->Strings(I);
    // A line is tried as a component name first, then as the form's class name, then as '!' plus a
    // class name; a line that fits none has no effect.
    if (TComponent* C = Form->FindComponent(Line)) {
      RemoveAll(C);
    } else if (Line == Form->ClassName()) {
      RemoveAll(Form);
    } else if (StartsStr("!T", Line)) {
      // "!TButton" covers the form's components whose class is exactly TButton; descendants have
      // another class name and stay.
      for (Integer K = 0; K < Form->ComponentCount(); ++K)
        if (Form->Components(K)->ClassName() == Line.substr(1)) RemoveAll(Form->Components(K));
    }
  }
}

void TtrCustomLang::BindExtendedItems() {
  TComponent* Form = Owner();
  if (!Form) return;
  // Runs backwards because items may be deleted on the way.
  for (Integer I = FExtended->Count() - 1; I >= 0; --I) {
    TtrExtendedItem* Item = FExtended->ItemAt(I);
    const std::string& Id = Item->StoredIdentifier();
    const std::string Head = Id.substr(0, Id.find('.'));
    // The part before the first dot, or the whole identifier without one, names the form by its
    // class or a component by its name.
    TComponent* C = SameText(Head, Form->ClassName()) ? Form : Form->FindComponent(Head);
    if (!C) {
      // The designer drops it; at run time it is only skipped when applied.
      if (IsDesigning()) FExtended->Delete(I);
      continue;
    }
    Item->SetRelatedComponent(C);
    // The link must not outlive the component, so its freeing has to be announced here. The form
    // is this component's owner and needs no such request.
    if (C != Form) C->FreeNotification(this);
  }
}
