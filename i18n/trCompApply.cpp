// Applying a language: the active language's texts of every list written
// into the owner form's components.
#include "i18n/trCompApply.h"

#include "i18n/MemIni.h"
#include "i18n/trCompDispatcher.h"
#include "i18n/trCompFields.h"
#include "i18n/trCompLang.h"
#include "i18n/trCompTestMode.h"
#include "i18n/trCompWalk.h"
#include "platform/classes/Collection.h"
#include "platform/classes/TypInfo.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <vector>

namespace {
// The key is everything before the first delimiter. An entry without a delimiter is all key,
// because substr then runs to the end of the text.
std::string KeyOf(const std::string& Entry, Byte D) { return Entry.substr(0, Entry.find(static_cast<char>(D))); }

// Whether Text begins with Prefix, compared as text. Only the head of Text
// is folded (a character takes at most four bytes): the texts of an entry
// may run to megabytes, and folding all of them took many times their size.
bool StartsTextHead(const std::string& Prefix, std::string_view Text) {
  return StartsText(Prefix, Text.substr(0, 4 * Prefix.size()));
}

// Month and day names: split at commas only (names may hold blanks).
template <size_t N>
void SetNames(std::array<std::string, N>& Names, const std::string& Text) {
  // With N = 12 and the text "Jan,Feb" names 0 and 1 are set, the loop stops and names 2 to 11
  // keep their old values; names beyond N are ignored. The break is needed: after a failed search
  // End + 1 would wrap to 0 and the text would be read again from its start.
  size_t Start = 0;
  for (size_t I = 0; I < N; ++I) {
    const size_t End = Text.find(',', Start);
    Names[I] = Text.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
    if (End == std::string::npos) break;
    Start = End + 1;
  }
}
}  // namespace

// Linear search that ignores case in the key and answers from the first match, so a later
// duplicate key is not reached. N counts as in GetDelimitedField: 0 gives the key itself, 1 the
// first language. A missing key and an empty text both come back empty.
std::string TtrCustomLang::FindEntryText(TStrings* List, const std::string& Key, Integer N) {
  if (!List) return {};
  const char D = static_cast<char>(FLangDelim);
  for (Integer I = 0; I < List->Count(); ++I) {
    const std::string& Entry = List->Strings(I);
    const size_t P = Entry.find(D);
    if (SameText(std::string_view(Entry).substr(0, P), Key)) return GetDelimitedField(Entry, FLangDelim, N);
  }
  return {};
}

// Answers the component whose list replaces this one's, or nullptr when the list is not one of the
// three kinds that can be borrowed, when its option is off, or when no dispatcher or lender is
// there.
TtrCustomLang* TtrCustomLang::TextLender(TStrings* List) const {
  TStringsType Type;
  if (List == Locales()) Type = stLocales;
  else if (List == DlgsCaptions()) Type = stDlgsCaptions;
  else if (List == Strings()) Type = stStrings;
  else return nullptr;
  // Two options decide here: loUseExtUDStrings for the Strings list, loUseExtCommonStrings for
  // locales and dialog captions. TakesTextsElsewhere pairs lists and options the same way, so the
  // two must change together.
  if (Type == stStrings ? !FOptions.Contains(loUseExtUDStrings) : !FOptions.Contains(loUseExtCommonStrings))
    return nullptr;
  TtrLangDispatcher* D = LangDispatcher();
  return D ? D->LenderOf(this, Type) : nullptr;
}

// Looks at the options alone, not at whether a lender exists. That lets GetEntryText tell a list
// that should be borrowed but has no lender, which gives an empty text, from a list that is the
// component's own.
bool TtrCustomLang::TakesTextsElsewhere(TStrings* List) const {
  if (!List) return false;
  if (List == Strings()) return FOptions.Contains(loUseExtUDStrings);
  return (List == Locales() || List == DlgsCaptions()) && FOptions.Contains(loUseExtCommonStrings);
}

// The lender reads through its own OwnEntryText, so its delimiter and its active language apply,
// and a lender that itself borrows is not followed any further. The Strings list is read from this
// component here even when its option is set.
std::string TtrCustomLang::GetEntryText(TStrings* List, Integer Index, bool Fallback) {
  // Lists taken from another component of the dispatcher: its list of that
  // kind is read (nothing without a dispatcher or a component that has one).
  if (TakesTextsElsewhere(List) && List != Strings()) {
    TtrCustomLang* Lender = TextLender(List);
    if (!Lender) return {};
    return Lender->OwnEntryText(List == Locales() ? Lender->Locales() : Lender->DlgsCaptions(), Index, Fallback);
  }
  return OwnEntryText(List, Index, Fallback);
}

// An index out of range gives an empty text rather than an error. With "|" as the delimiter and
// language 2 active, "Btn|OK|" has an empty field 2, so the answer is "OK" with Fallback and empty
// without it.
std::string TtrCustomLang::OwnEntryText(TStrings* List, Integer Index, bool Fallback) {
  if (!List || Index < 0 || Index >= List->Count()) return {};
  const std::string& Entry = List->Strings(Index);
  std::string S = GetDelimitedField(Entry, FLangDelim, FActiveLanguage);
  if (S.empty() && Fallback) S = GetDelimitedField(Entry, FLangDelim, 1);
  return S;
}

// Lines are overwritten by position, then surplus ones are deleted from the end: three new lines
// for a target of five replace 0 to 2 and delete 4 and 3. An empty text empties the target, and a
// null target is ignored, which callers rely on when a cast fails.
void TtrCustomLang::CopyCommaText(TStrings* Target, const std::string& Text) {
  if (!Target) return;
  TStringList N;
  N.SetCommaText(Text);
  auto* Sorted = dynamic_cast<TStringList*>(Target);
  const bool WasSorted = Sorted && Sorted->Sorted();
  if (WasSorted) Sorted->SetSorted(false);
  Target->BeginUpdate();
  for (Integer I = 0; I < N.Count(); ++I) {
    if (I < Target->Count()) Target->SetStrings(I, N.Strings(I));
    else Target->Add(N.Strings(I));
  }
  while (Target->Count() > N.Count()) Target->Delete(Target->Count() - 1);
  Target->EndUpdate();
  if (WasSorted) Sorted->SetSorted(true);
}

// --- The component's side -----------------------------------------------------------------

void TtrCustomLang::TTopicFree::operator()(TtrLangApplier* P) const { delete P; }

// The applier is made on first use and then kept, so the entries it has removed outlast a single
// call.
TtrLangApplier& TtrCustomLang::Applier() {
  if (!FApplier) FApplier.reset(new TtrLangApplier(*this));
  return *FApplier;
}

void TtrCustomLang::TidyList(TStrings* List, TStringsType Type) { Applier().TidyList(List, Type); }

void TtrCustomLang::ApplyList(TStrings* List, TStringsType Type) { Applier().ApplyList(List, Type); }

void TtrCustomLang::ApplyLanguage() { Applier().ApplyLanguage(); }

// Does not create the applier: before anything has been tidied or applied the answer is nullptr,
// so callers must test it.
TStrings* TtrCustomLang::RemovedEntries() const { return FApplier ? FApplier->RemovedEntries() : nullptr; }

void TtrCustomLang::KeepRemovedEntries(bool Keep) { Applier().KeepRemovedEntries(Keep); }

// --- The applier --------------------------------------------------------------------------

TtrLangApplier::TtrLangApplier(TtrCustomLang& Lang) : FLang(Lang) {}

TtrLangApplier::~TtrLangApplier() = default;

TStrings* TtrLangApplier::RemovedEntries() const { return FRemovedEntries.get(); }

// False frees the list, so a pointer taken from RemovedEntries is dead afterwards. True empties an
// existing list but keeps the object. DropEntries makes the list itself when it has an entry to
// keep and finds none.
void TtrLangApplier::KeepRemovedEntries(bool Keep) {
  if (!Keep) FRemovedEntries.reset();
  else if (FRemovedEntries) FRemovedEntries->Clear();
  else FRemovedEntries = std::make_unique<TStringList>();
}

// Tries the active language, then the test mode text for languages above 1, then field 1 when the
// default is wanted. Fonts, locales and character sets hold settings rather than shown texts and
// get no test text. The callers take an empty result as "leave the target as it is".
std::string TtrLangApplier::SelectText(const std::string& Entry, TStringsType Type) {
  const Integer N = FLang.FActiveLanguage;
  std::string S = FLang.GetLanguageText(Entry, FLang.FLangDelim, N);
  if (S.empty() && N > 1 && FLang.TestModeOn() && Type != stFonts && Type != stLocales && Type != stCharSets)
    S = FLang.TestModeEntryText(Entry, FLang.FLangDelim);
  if (S.empty() && FLang.FTranslateType == ttGetDefault) S = GetDelimitedField(Entry, FLang.FLangDelim, 1);
  return S;
}

// Drop and Keep hold one flag per entry, so the list must not change between the marking and this
// call. Keep counts only together with Drop: Drop 1,0,1 with Keep 1,0,0 takes out entries 0 and 2
// and records only entry 0.
void TtrLangApplier::DropEntries(TStrings* List, const std::vector<char>& Drop, const std::vector<char>& Keep) {
  const Integer N = List->Count();
  bool Any = false;
  for (Integer I = 0; I < N && !Any; ++I) Any = Drop[static_cast<size_t>(I)] != 0;
  if (!Any) return;
  for (Integer I = 0; I < N; ++I)
    if (Drop[static_cast<size_t>(I)] && Keep[static_cast<size_t>(I)]) {
      if (!FRemovedEntries) FRemovedEntries = std::make_unique<TStringList>();
      FRemovedEntries->Add(List->Strings(I));
    }
  auto* Plain = dynamic_cast<TStringList*>(List);
  // Deleting from the end keeps the lower indexes, and with them their flags, valid.
  if (Plain && Plain->Sorted()) {
    // A sorted list would sort again after a refill: entries go one by one.
    for (Integer I = N - 1; I >= 0; --I)
      if (Drop[static_cast<size_t>(I)]) List->Delete(I);
    return;
  }
  // The list refilled once with what stays: deleting entry by entry would
  // move the rest of the list each time.
  std::vector<std::pair<std::string, TObject*>> Stay;
  std::vector<TObject*> Gone;
  Stay.reserve(static_cast<size_t>(N));
  for (Integer I = 0; I < N; ++I) {
    if (Drop[static_cast<size_t>(I)]) Gone.push_back(List->Objects(I));
    else Stay.emplace_back(List->Strings(I), List->Objects(I));
  }
  const bool Owns = Plain && Plain->OwnsObjects();
  List->BeginUpdate();
  // From here on ownership and the update count are restored on every way out, also when adding an
  // entry raises.
  TScopeGuard End([&] {
    if (Owns) Plain->SetOwnsObjects(true);
    List->EndUpdate();
  });
  // Clear on an owning list would free the objects, among them those that go back in with the
  // entries that stay. Ownership must therefore be off before Clear.
  if (Owns) Plain->SetOwnsObjects(false);
  List->Clear();
  for (auto& [S, O] : Stay) List->AddObject(S, O);
  // Since ownership was off during Clear, the objects of the dropped entries are freed here, as
  // the list itself would have done. A list that does not own its objects leaves them to their
  // owner.
  if (Owns)
    for (TObject* O : Gone) delete O;
}

// --- Tidying ---------------------------------------------------------------------------------

void TtrLangApplier::TidyList(TStrings* List, TStringsType Type) {
  // Works in two steps: the branches below only mark entries, and DropEntries takes them out at
  // the end, so indexes stay valid while marking. Dialog captions, strings and locales are left
  // alone, and without an owner there is nothing to check the keys against.
  TComponent* Form = FLang.Owner();
  if (!List || !Form || Type == stDlgsCaptions || Type == stStrings || Type == stLocales) return;
  const char D = static_cast<char>(FLang.FLangDelim);
  const TComponentIndex Components(Form);
  const Integer N = List->Count();
  // Entries to take out, and of those the ones kept in RemovedEntries.
  std::vector<char> Drop(static_cast<size_t>(N), 0), Keep(static_cast<size_t>(N), 0);
  auto MoveOut = [&](Integer I) { Drop[static_cast<size_t>(I)] = Keep[static_cast<size_t>(I)] = 1; };
  if (Type == stCollections) {
    for (Integer I = 0; I < N; ++I) {
      const std::string Entry = List->Strings(I);
      const size_t Dot = Entry.find('.');
      TComponent* C = Components.Find(Entry.substr(0, Dot));
      if (!C) {
        MoveOut(I);
        continue;
      }
      std::string Rest = Dot == std::string::npos ? std::string() : Entry.substr(Dot + 1);
      TObject* Holder = C;
      // The collection may sit in the object behind a Properties property.
      // "Grid.Properties.Columns[3].Caption" loses the 11 bytes of "Properties.", which leaves
      // PropName "Columns" and Index 3 to be looked up in that object.
      if (StartsStr("Properties.", Rest)) {
        Rest = Rest.substr(11);
        Holder = ObjectPropertyValue(C, FindProp(C, "Properties"));
      }
      const size_t Stop = Rest.find_first_of(".[");
      const std::string PropName = Rest.substr(0, Stop);
      const size_t Open = Rest.find('['), Close = Rest.find(']', Open == std::string::npos ? 0 : Open);
      // -1 stands for missing brackets or an index that is no number. It never reaches Count, so
      // such an entry stays here; ApplyCollections takes it out when it fails to resolve.
      Integer Index = -1;
      if (Open != std::string::npos && Close != std::string::npos)
        Index = StrToIntDef(Rest.substr(Open + 1, Close - Open - 1), -1);
      PPropInfo P = Holder ? GetPropInfo(Holder, PropName) : nullptr;
      if (P && P->Name == PropName) {
        // Only an index past the end takes the entry out: with three items [3] goes and [2] stays.
        // A property that is missing, spelt in another case or not a collection leaves the entry
        // in place.
        if (auto* Coll = dynamic_cast<TCollection*>(ObjectPropertyValue(Holder, P)); Coll && Index >= Coll->Count())
          MoveOut(I);
      }
    }
  } else {
    // Entry 0 is taken as the form's own when the form has the property. The form is not one of
    // its own components, so the lookup below would move that entry out. The check for empty texts
    // further down starts at 0 and does cover it.
    Integer Start = 0;
    if ((Type == stCaptions && FLang.HasProperty(Form, "Caption", trStringKinds)) ||
        (Type == stHints && FLang.HasProperty(Form, "Hint", trStringKinds)) ||
        ((Type == stFonts || Type == stCharSets) && FLang.HasProperty(Form, "Font", {tkClass}, "TFont")))
      Start = 1;
    for (Integer I = Start; I < N; ++I) {
      const std::string Key = KeyOf(List->Strings(I), FLang.FLangDelim);
      if (Type == stMultiLines || Type == stOtherStrings) {
        const std::string Name = Key.substr(0, Key.find('.'));
        if (Name != Form->ClassName() && !Components.Find(Name)) MoveOut(I);
      } else {
        // An entry whose component is gone is kept in RemovedEntries. One whose caption or hint is
        // linked to an action is dropped without a record.
        TComponent* C = Components.Find(Key);
        if (!C) MoveOut(I);
        else if ((Type == stCaptions || Type == stHints) && !FLang.TranslateActionLinked && ActionLinked(C))
          Drop[static_cast<size_t>(I)] = 1;
      }
    }
  }
  if (FLang.FAutoSkipEmpties) {
    // Exactly the entries whose texts are all empty: a text that ends in a
    // blank ("Value: ") is a text.
    for (Integer I = 0; I < N; ++I) {
      if (Drop[static_cast<size_t>(I)]) continue;
      const std::string Entry = List->Strings(I);
      const size_t P = Entry.find(D);
      bool Empty = true;
      // Starts after the key and looks for a byte that is not the delimiter. With "|" as the
      // delimiter "Btn||" is empty and "Btn|| " is not; an entry with no delimiter starts at its
      // end and so counts as empty.
      for (size_t K = P == std::string::npos ? Entry.size() : P + 1; K < Entry.size() && Empty; ++K)
        Empty = Entry[K] == D;
      if (Empty) Drop[static_cast<size_t>(I)] = 1;
    }
  }
  DropEntries(List, Drop, Keep);
}

// --- The walk ---------------------------------------------------------------------------------

void TtrLangApplier::ApplyOwnerText(TStringsType Type, const char* PropName) {
  // The form's own text is expected in entry 0 under its class name; ApplyList starts behind that
  // entry. ApplyLanguage has already made sure that there is an owner. The exclusion lists can
  // name the class, or the class and property as "TMainForm.Caption".
  TComponent* Form = FLang.Owner();
  TStrings* List = FLang.FLists[Type].get();
  if (List->Count() == 0 || InList(FLang.FDoNotTranslate.get(), Form->ClassName()) ||
      InList(FLang.FSmartExcludeProps.get(), Form->ClassName() + "." + PropName) ||
      !FLang.HasProperty(Form, PropName, trStringKinds))
    return;
  const std::string Entry = List->Strings(0);
  if (!SameText(KeyOf(Entry, FLang.FLangDelim), Form->ClassName())) return;
  const std::string S = SelectText(Entry, Type);
  if (S.empty()) return;
  if (FLang.TranslateActionLinked || !ActionLinked(Form)) FLang.WriteStringPropertyByName(Form, PropName, S);
}

void TtrLangApplier::ApplyOwnerFont() {
  TComponent* Form = FLang.Owner();
  TStrings* List = FLang.Fonts();
  if (List->Count() == 0 || InList(FLang.FDoNotTranslate.get(), Form->ClassName()) ||
      InList(FLang.FSmartExcludeProps.get(), Form->ClassName() + ".Font") ||
      !FLang.HasProperty(Form, "Font", {tkClass}, "TFont"))
    return;
  const std::string Entry = List->Strings(0);
  if (!SameText(KeyOf(Entry, FLang.FLangDelim), Form->ClassName())) return;
  auto* F = dynamic_cast<TFont*>(ObjectPropertyValue(Form, FindProp(Form, "Font")));
  if (!F) return;
  // Name and character set are independent: either may be missing, and the other is still set. The
  // character set is looked up in its own list under the form's class name.
  std::string Name = GetDelimitedField(Entry, FLang.FLangDelim, FLang.FActiveLanguage);
  if (Name.empty() && FLang.FTranslateType == ttGetDefault) Name = FLang.GetEntryText(List, 0, true);
  if (!Name.empty()) F->SetName(Name);
  Byte Charset = 0;
  if (CharsetByName(FLang.FindEntryText(FLang.CharSets(), Form->ClassName(), FLang.FActiveLanguage), Charset))
    F->SetCharset(Charset);
}

// Writes the global FormatSettings, so the change reaches all code that formats with them, not
// just this form. Text must not be empty, because Sep reads its first byte; ApplyList passes only
// texts that are not.
void TtrLangApplier::ApplyLocale(const std::string& Key, const std::string& Text) {
  TFormatSettings& F = FormatSettings;
  // A separator is one byte: a text that does not begin with an ASCII
  // character (a no-break space) leaves the setting as it is.
  auto Sep = [&](char& Setting) {
    if (static_cast<unsigned char>(Text[0]) < 128) Setting = Text[0];
  };
  // K is the key's position in LocaleKeyNames plus 1, so the case numbers below depend on the
  // order of that table. Keys are compared with their case, and 0, an unknown key, changes
  // nothing.
  Integer K = 0;
  for (Integer I = 0; I < LocaleKeyCount; ++I)
    if (Key == LocaleKeyNames[I]) K = I + 1;
  switch (K) {
    case 1: F.CurrencyString = Text; break;
    case 2: Sep(F.ThousandSeparator); break;
    case 3: Sep(F.DecimalSeparator); break;
    case 4: Sep(F.DateSeparator); break;
    case 5: F.ShortDateFormat = Text; break;
    case 6: F.LongDateFormat = Text; break;
    case 7: Sep(F.TimeSeparator); break;
    case 8: F.TimeAMString = Text; break;
    case 9: F.TimePMString = Text; break;
    case 10: F.ShortTimeFormat = Text; break;
    case 11: F.LongTimeFormat = Text; break;
    case 12: SetNames(F.ShortMonthNames, Text); break;
    case 13: SetNames(F.LongMonthNames, Text); break;
    case 14: SetNames(F.ShortDayNames, Text); break;
    case 15: SetNames(F.LongDayNames, Text); break;
    default: break;
  }
}

void TtrLangApplier::ApplyList(TStrings* List, TStringsType Type) {
  if (!List) return;
  // Collections go their own way without TidyList: ApplyCollections resolves each entry itself and
  // drops those that fail.
  if (Type == stCollections) {
    ApplyCollections(List);
    return;
  }
  TComponent* Form = FLang.Owner();
  // Tidying comes before the count is tested and the walk begins, since it can remove entries or
  // empty the list.
  TidyList(List, Type);
  if (List->Count() == 0 || !Form) return;
  const char D = static_cast<char>(FLang.FLangDelim);
  // The form's entry is skipped because ApplyOwnerText and ApplyOwnerFont write it. The delimiter
  // is part of the prefix, so an entry for "TMain2" is not taken for the form "TMain".
  Integer Start = 0;
  if ((Type == stCaptions || Type == stHints || Type == stFonts) && dynamic_cast<TCustomForm*>(Form) &&
      !InList(FLang.FDoNotTranslate.get(), Form->ClassName()) &&
      StartsTextHead(Form->ClassName() + D, List->Strings(0)))
    Start = 1;
  const TComponentIndex Components(Form);
  for (Integer I = Start; I < List->Count(); ++I) {
    const std::string Entry = List->Strings(I);
    const std::string Key = KeyOf(Entry, FLang.FLangDelim);
    // "Edit1.Font.Name" splits into CompName "Edit1", PropName "Font" and SubProp "Name". For the
    // types whose key is the component name alone, PropName comes from the type.
    std::string CompName = Key, PropName, SubProp;
    if (Type == stMultiLines || Type == stOtherStrings) {
      const size_t Dot = Key.find('.');
      CompName = Key.substr(0, Dot);
      PropName = Dot == std::string::npos ? std::string() : Key.substr(Dot + 1);
      const size_t Sub = PropName.find('.');
      if (Sub != std::string::npos) {
        SubProp = PropName.substr(Sub + 1);
        PropName.resize(Sub);
      }
    } else {
      // Indexed by Type, so captions, hints, display labels and fonts must remain the first four
      // values of TStringsType, in this order.
      static const char* const Props[] = {"Caption", "Hint", "DisplayLabel", "Font"};
      if (Type <= stFonts) PropName = Props[Type];
    }
    if (InList(FLang.FDoNotTranslate.get(), CompName)) continue;
    const std::string S = SelectText(Entry, Type);
    if (Type == stLocales) {
      if (!S.empty()) ApplyLocale(Key, S);
      continue;
    }
    TComponent* C = Components.Find(CompName);
    // The form is not in the component index; its entries may name it by class or by component
    // name.
    if (!C && (CompName == Form->ClassName() || CompName == Form->Name())) C = Form;
    if (!C) continue;
    PPropInfo P = FindProp(C, PropName);
    if (!ReadWrite(P)) continue;
    if (Type == stFonts) {
      auto* F = dynamic_cast<TFont*>(ObjectPropertyValue(C, P));
      if (!F) continue;
      // A component that follows its parent's font is left alone, as a font of its own would cut
      // it off from the parent. For the others the character set is applied even when no font name
      // was found.
      const bool Parent = UsesParentFont(C);
      Byte Charset = 0;
      if (!Parent &&
          CharsetByName(FLang.FindEntryText(FLang.CharSets(), CompName, FLang.FActiveLanguage), Charset, true))
        F->SetCharset(Charset);
      if (!S.empty() && !Parent) {
        F->SetName(S);
        SetObjectProp(C, P, F);
      }
      continue;
    }
    if (Type == stMultiLines) {
      if (S.empty()) continue;
      if (!SubProp.empty()) {
        TObject* Held = ObjectPropertyValue(C, P);
        PPropInfo SP = FindProp(Held, SubProp);
        // A property that holds no string list gives a null target here, which CopyCommaText
        // ignores.
        FLang.CopyCommaText(dynamic_cast<TStrings*>(ObjectPropertyValue(Held, SP)), S);
        continue;
      }
      TObject* Held = nullptr;
      // Reading the property runs the component's own code, which may raise. That counts as having
      // no lines, and the walk goes on with the next entry.
      try {
        Held = ObjectPropertyValue(C, P);
      } catch (const Exception&) {
        Held = nullptr;
      }
      auto* Lines = dynamic_cast<TStrings*>(Held);
      if (!Lines || Lines->CommaText() == S) continue;
      auto* ListCtrl = dynamic_cast<TCustomListControl*>(C);
      auto* Memo = dynamic_cast<TCustomMemo*>(C);
      // Both are read before the lines change, because replacing the items can lose the selection.
      // With item 4 selected and three new items the index becomes -1; item 2 stays selected.
      const Integer OldIndex = ListCtrl ? ListCtrl->ItemIndex() : -1;
      const bool Wrapped = Memo && Memo->WordWrap();
      // With wrapping on, a line index can mean a wrapped piece of a line, and CopyCommaText
      // replaces lines by index.
      if (Wrapped) Memo->SetWordWrap(false);
      FLang.CopyCommaText(Lines, S);
      // Fewer items may have come in: the old index only while it is in range.
      if (ListCtrl) ListCtrl->SetItemIndex(OldIndex < ListCtrl->Items()->Count() ? OldIndex : -1);
      if (Wrapped) Memo->SetWordWrap(true);
      continue;
    }
    // FLang.Captions, hints, display labels and other strings: a failed write
    // keeps the property's value.
    try {
      if (Type == stOtherStrings && !SubProp.empty()) {
        TObject* Held = ObjectPropertyValue(C, P);
        PPropInfo SP = FindProp(Held, SubProp);
        if (!S.empty() && SP && trStringKinds.Contains(SP->Kind()) && FLang.GetStringPropertyText(Held, SP) != S)
          FLang.WriteStringProperty(Held, SP, S);
        continue;
      }
      if (S.empty() || !trStringKinds.Contains(P->Kind())) continue;
      const std::string Current = FLang.GetStringPropertyText(C, P);
      if (Current == S) continue;
      if (Type == stDisplayLabels || Type == stOtherStrings) {
        // A property may hold a relative path in expanded form. With "C:\App\Bin" as the current
        // directory, the text "..\Data" matches a property that reads "C:\App\Data", so it is not
        // written again.
        if ((ContainsStr(S, "..") || ContainsStr(S, ".\\")) && ExpandFileName(S) == Current) continue;
      } else if (!FLang.TranslateActionLinked && ActionLinked(C)) {
        // Reached for captions and hints only. The action supplies the text of a linked component,
        // so it is skipped unless it is a control that has no action set at the moment.
        auto* Ctrl = dynamic_cast<TControl*>(C);
        if (!Ctrl || Ctrl->Action()) continue;
      }
      FLang.WriteStringProperty(C, P, S);
    } catch (const Exception&) {
    }
  }
}

void TtrLangApplier::ApplyCollections(TStrings* List) {
  TComponent* Form = FLang.Owner();
  if (!Form) return;
  const char D = static_cast<char>(FLang.FLangDelim);
  const TComponentIndex Components(Form);
  const Integer N = List->Count();
  // Entries that do not resolve are taken out at the end, all at once.
  std::vector<char> Drop(static_cast<size_t>(N), 0);
  // All zero: entries dropped here do not go to RemovedEntries, unlike those TidyList moves out.
  const std::vector<char> Keep(static_cast<size_t>(N), 0);
  for (Integer I = 0; I < N; ++I) {
    const std::string Entry = List->Strings(I);
    const size_t Dot = Entry.find('.');
    const std::string CompName = Entry.substr(0, Dot);
    // An excluded component or an entry without a dot is passed over and stays in the list, while
    // an entry that fails further down is dropped.
    if (InList(FLang.FDoNotTranslate.get(), CompName) || Dot == std::string::npos) continue;
    const size_t Open = Entry.find('['), Close = Entry.find(']');
    const size_t KeyEnd = Entry.find(D);
    bool Ok = Open != std::string::npos && Close != std::string::npos && Open > Dot && Close > Open;
    // With "|" as the delimiter, "Grid.Columns[2].Title.Caption|Name" has Dot 4, Open 12, Close 14
    // and KeyEnd 29. CollPath is the 7 bytes "Columns", Index is 2 and ItemPath the 13 bytes
    // "Title.Caption".
    std::string CollPath = Ok ? Entry.substr(Dot + 1, Open - Dot - 1) : std::string();
    const Integer Index = Ok ? StrToIntDef(Entry.substr(Open + 1, Close - Open - 1), -1) : -1;
    std::string ItemPath;
    if (Ok && Close + 2 <= Entry.size() && Entry[Close + 1] == '.')
      ItemPath = Entry.substr(Close + 2, KeyEnd == std::string::npos ? std::string::npos : KeyEnd - Close - 2);
    const std::string S = SelectText(Entry, stCollections);
    // Resolve the target; an entry that does not resolve is deleted.
    TComponent* C = Components.Find(CompName);
    TObject* Holder = C;
    std::string CollProp = CollPath;
    // One object level may stand before the collection: "Properties.Columns" looks for Columns in
    // the object that the component's Properties holds.
    if (const size_t Sub = CollPath.find('.'); Sub != std::string::npos) {
      Holder = C ? ObjectPropertyValue(C, FindProp(C, CollPath.substr(0, Sub))) : nullptr;
      CollProp = CollPath.substr(Sub + 1);
    }
    auto* Coll = Holder ? dynamic_cast<TCollection*>(ObjectPropertyValue(Holder, FindProp(Holder, CollProp))) : nullptr;
    TObject* Target = nullptr;
    PPropInfo TP = nullptr;
    if (Ok && Coll && Index >= 0 && Index < Coll->Count() && !ItemPath.empty()) {
      TObject* Item = Coll->Items(Index);
      // The item's path may also go through one object: for "Title.Caption" the target is the
      // Title object and the property is Caption. If Title gives no object, Target stays null and
      // the entry is dropped.
      if (const size_t Sub = ItemPath.find('.'); Sub != std::string::npos) {
        PPropInfo OP = FindProp(Item, ItemPath.substr(0, Sub));
        TObject* Obj = ReadWrite(OP) ? ObjectPropertyValue(Item, OP) : nullptr;
        if (Obj) {
          Target = Obj;
          TP = FindProp(Obj, ItemPath.substr(Sub + 1));
        }
      } else {
        Target = Item;
        TP = FindProp(Item, ItemPath);
      }
    }
    if (!Target || !TP) {
      Drop[static_cast<size_t>(I)] = 1;
      continue;
    }
    // The text is split at line breaks here, not read as comma text as for stMultiLines, and
    // replaces the whole list. An empty text leaves the lines as they are.
    if (auto* Lines = dynamic_cast<TStrings*>(ObjectPropertyValue(Target, TP))) {
      if (!S.empty() && Lines->Text() != S) {
        TStringList Split;
        Split.SetText(S);
        Lines->Assign(&Split);
      }
    } else if (!ReadWrite(TP) || !trStringKinds.Contains(TP->Kind())) {
      Drop[static_cast<size_t>(I)] = 1;
      continue;
    } else if (!S.empty()) {
      // When the read fails Current stays empty, differs from the text and so lets the write go
      // ahead.
      std::string Current;
      try {
        Current = FLang.GetStringPropertyText(Target, TP);
      } catch (const Exception&) {
      }
      if (Current != S) FLang.WriteStringProperty(Target, TP, S);
    }
  }
  // Taken out only after the loop, since removing an entry inside it would shift the ones behind
  // it away from their flags.
  DropEntries(List, Drop, Keep);
}

void TtrLangApplier::ApplyLanguage() {
  TComponent* Form = FLang.Owner();
  if (FLang.FTemporaryCopy || !Form) return;
  FLang.DetermineCharset();
  // -1 means all types; any other value limits this run to that one type. The value is copied
  // because the guard below clears the field on the way out.
  const Integer T = FLang.FTypeToApply;
  auto Wanted = [T](Integer Type) { return T == -1 || T == Type; };
  // The form's caption and hint are written whichever type was asked for. An error in either must
  // not keep the lists below from being applied.
  try {
    ApplyOwnerText(stCaptions, "Caption");
    ApplyOwnerText(stHints, "Hint");
  } catch (const Exception&) {
  }
  // The type is cleared whatever happens: the next selection applies all.
  struct TReset {
    Integer& Type;
    ~TReset() { Type = -1; }
  } Reset{FLang.FTypeToApply};
  // Extended translations belong to a full run only. They come before or after the lists, and
  // where both write the same property the later one wins.
  if (T == -1 && FLang.FTranslateExtendedFirst) FLang.ApplyExtendedTranslations();
  if (Wanted(stCaptions)) ApplyList(FLang.Captions(), stCaptions);
  if (Wanted(stHints)) ApplyList(FLang.Hints(), stHints);
  if (Wanted(stDisplayLabels)) ApplyList(FLang.DisplayLabels(), stDisplayLabels);
  // Character sets have no walk of their own: the font walk looks them up, so asking for
  // stCharSets runs it too. FFontSwitch holds back this list but not the form's own font, which is
  // set next.
  if ((Wanted(stFonts) || T == stCharSets) && !FLang.FFontSwitch) ApplyList(FLang.Fonts(), stFonts);
  ApplyOwnerFont();
  if (Wanted(stMultiLines)) ApplyList(FLang.MultiLines(), stMultiLines);
  if (Wanted(stOtherStrings)) ApplyList(FLang.OtherStrings(), stOtherStrings);
  if (Wanted(stLocales) && FLang.FChangeLocales) ApplyList(FLang.Locales(), stLocales);
  if (Wanted(stCollections)) ApplyList(FLang.Collections(), stCollections);
  if (T == -1 && !FLang.FTranslateExtendedFirst) FLang.ApplyExtendedTranslations();
  // Called last, so the handler finds the new texts in place.
  if (FLang.FOnChangeLanguage) FLang.FOnChangeLanguage(&FLang);
}
