/*
 * Keeps the translation lists of one form component and switches the form between languages. Most
 * setters share one pattern: while stored data loads they only take the value, and Loaded then
 * puts the delimiter, entries, string tables and dispatcher link in order; later changes gather,
 * rewrite or apply texts at once. The entry lists, language count, delimiter byte and active
 * language depend on each other, so a change to one is carried into the others, as when a lower
 * count cuts entries and names and moves the active language. One component per process may also
 * serve resource strings, tracked by a global pointer that its destructor clears.
 */
#include "i18n/trCompLang.h"

#include "i18n/MemIni.h"
#include "i18n/trCompDialogs.h"
#include "i18n/trCompExtended.h"
#include "i18n/trCompFields.h"
#include "i18n/trCompLink.h"
#include "i18n/trCompTables.h"
#include "i18n/trCompTestMode.h"
#include "platform/classes/TypInfo.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

// The order is shared with FSavedLocales: locale key K (1 to LocaleKeyCount) is found at index K -
// 1 in both. Moving a name here without moving its value in the constructor would pair names with
// the wrong settings.
const char* const LocaleKeyNames[LocaleKeyCount] = {
    "Currency String",   "Thousand Separator", "Decimal Separator", "Date Separator",
    "Short Date Format", "Long Date Format",   "Time Separator",    "Time AM String",
    "Time PM String",    "Short Time Format",  "Long Time Format",  "Short Month Names",
    "Long Month Names",  "Short Day Names",    "Long Day Names"};

// The null pointer only carries the enum type to EnumTypeInfo. The name keeps its "st" prefix,
// which callers cut with substr(2), so "stCaptions" becomes "Captions".
std::string StringsTypeName(TStringsType Type) {
  return GetEnumName(EnumTypeInfo(static_cast<TStringsType*>(nullptr)), Type);
}

namespace {
// Not owned. It is set by StartResourceStrings and must be cleared before the component it points
// to is gone, which the destructor does.
TtrCustomLang* GResourceStringComponent = nullptr;

// The starting content of ExcludedProperties. Setting that property replaces these names instead
// of adding to them, because the setter assigns the whole list.
const char* const DefaultExcludedProperties[] = {
    "Category",    "SecondaryShortCuts", "HelpKeyword",         "InitialDir",     "HelpKeyword",
    "ActivePage",  "ImeName",            "DefaultExt",          "FileName",       "FieldName",
    "PickList",    "DisplayFormat",      "EditMask",            "KeyList",        "LookupDisplayFields",
    "DropDownSpecRow", "TableName",      "DatabaseName",        "IndexName",      "MasterFields"};

// Puts commas between names only, so "Jan" and "Feb" give "Jan,Feb" with none at the end. This
// turns the month and day name arrays into a single locale value.
template <size_t N>
std::string JoinNames(const std::array<std::string, N>& Names) {
  std::string S;
  for (size_t I = 0; I < N; ++I) {
    if (I) S += ',';
    S += Names[I];
  }
  return S;
}

std::string RangeMessage(Integer Value, Integer Max) { return LanguageRangeMessage(Value, Max); }

std::unique_ptr<TStringList> NewList() { return std::make_unique<TStringList>(); }
}  // namespace

// Called in the base class initializer, so the new component is not yet among the owner's
// components and cannot find itself. A throw here happens before anything is built. A null owner
// passes unchecked.
TComponent* TtrCustomLang::CheckSingleComponent(TComponent* AOwner) {
  if (AOwner)
    for (Integer I = 0; I < AOwner->ComponentCount(); ++I)
      if (dynamic_cast<TtrCustomLang*>(AOwner->Components(I)))
        throw Exception("Only one TtrCustomLang component per Form/DataModule allowed!");
  return AOwner;
}

TtrCustomLang::TtrCustomLang(TComponent* AOwner)
    : TComponent(CheckSingleComponent(AOwner)), FLink(std::make_unique<TtrDispatcherLink>()) {
  // The slot of stListView_TreeView_Items stays null. Loops over all types therefore go through
  // ListOfType and skip null results instead of reading FLists directly.
  for (Integer T = 0; T < StringsTypeCount; ++T)
    if (T != stListView_TreeView_Items) FLists[static_cast<size_t>(T)] = NewList();
  FDoNotTranslate = NewList();
  FLangNames = NewList();
  FLangNames->Add("Language N1");
  FLanguage = "Language N1";
  // Needs the DlgsCaptions list made above and uses the initial delimiter, byte 1. Stored data
  // that comes later may bring another delimiter, which Loaded settles.
  AddDefaultDialogEntries();

  // Taken now, before this component can change any locale setting, so that SavedLocale can later
  // give back the values found at construction. The values must stand in the order of
  // LocaleKeyNames.
  const TFormatSettings& F = FormatSettings;
  FSavedLocales = {F.CurrencyString,
                   std::string(1, F.ThousandSeparator),
                   std::string(1, F.DecimalSeparator),
                   std::string(1, F.DateSeparator),
                   F.ShortDateFormat,
                   F.LongDateFormat,
                   std::string(1, F.TimeSeparator),
                   F.TimeAMString,
                   F.TimePMString,
                   F.ShortTimeFormat,
                   F.LongTimeFormat,
                   JoinNames(F.ShortMonthNames),
                   JoinNames(F.LongMonthNames),
                   JoinNames(F.ShortDayNames),
                   JoinNames(F.LongDayNames)};

  FExcludedProperties = NewList();
  FStringsTypes = NewList();
  // The upper case does not matter, since IsStringsClass compares with SameText.
  FStringsTypes->Add("TIB_STRINGLIST");
  FStringsTypes->Add("TSTRINGLIST");
  FSmartExcludeProps = NewList();
  // The lambda reads FUseInheritedData each time it is called, so the items see a later change of
  // the setting.
  FExtended = std::make_unique<TtrExtendedItems>(this, [this] { return FUseInheritedData; });
  FIdentifierTable = std::make_unique<TtrStringsCollection>(TtrStringsCollectionItem::StaticClass(), this, FLink.get());
  FResourceStringTable =
      std::make_unique<TtrStringsCollection>(TtrStringsCollectionItem::StaticClass(), this, FLink.get());
  FFontSwitch = AOwner && !HasProperty(AOwner, "Font", {tkClass}, "TFont");
  for (const char* Name : DefaultExcludedProperties) FExcludedProperties->Add(Name);
}

TtrCustomLang::~TtrCustomLang() {
  // Only the component that serves resource strings may take the hook out; another one going away
  // must leave it in place.
  if (GResourceStringComponent == this) StopResourceStrings();
  // Inside a destructor this virtual call reaches this class's version, so an override in a
  // derived class does not run here.
  UnlinkDispatcher();
}

TtrCustomLang* TtrCustomLang::ResourceStringComponent() { return GResourceStringComponent; }

// --- The link to a dispatcher and its test mode ---------------------------------------

TtrLangDispatcher* TtrCustomLang::LangDispatcher() const { return FLink->Dispatcher(); }

// FLink is made in the constructor's initializer list, so the forwarders here and below use it
// without a null check, with or without a dispatcher.
std::string TtrCustomLang::TestModeText(const std::string& Text) const { return FLink->TestModeText(Text); }

std::string TtrCustomLang::TestModeEntryText(const std::string& Entry, Byte Delim) const {
  return FLink->TestModeEntryText(Entry, Delim);
}

TTestModeInfo* TtrCustomLang::TestModeInfo() const { return FLink->TestModeInfo(); }

void TtrCustomLang::SetTestModeInfo(TTestModeInfo* Value) { FLink->SetTestModeInfo(Value); }

bool TtrCustomLang::TestModeOn() const { return FLink->TestModeOn(); }

const std::string& TtrCustomLang::SavedLocale(Integer Key) const {
  // Keys count from 1, so both 0 and LocaleKeyCount + 1 raise an error before the index is formed.
  if (Key < 1 || Key > LocaleKeyCount)
    throw ERangeError("locale key " + IntToStr(Key) + " out of bounds (1.." + IntToStr(LocaleKeyCount) + ")");
  return FSavedLocales[static_cast<size_t>(Key - 1)];
}

// --- Virtual operations ---------------------------------------------------------------

bool TtrCustomLang::IsStringsClass(const std::string& AClassName) {
  for (Integer I = 0; I < FStringsTypes->Count(); ++I)
    if (SameText(FStringsTypes->Strings(I), AClassName)) return true;
  return false;
}

TStrings* TtrCustomLang::ListOfType(TStringsType Type) {
  // Callers treat nullptr as "no such list" and skip the type, so an out-of-range type ends the
  // same way as an unpublished one.
  if (Type < 0 || Type >= StringsTypeCount) return nullptr;
  // Found by name, as the stored data and the files name the types: a class
  // that does not publish a type's list has none.
  PPropInfo P = GetPropInfo(ClassType(), StringsTypeName(Type).substr(2), TTypeKinds{tkClass});
  if (!P) return nullptr;
  return dynamic_cast<TStrings*>(GetObjectProp(this, P));
}

// --- Setters --------------------------------------------------------------------------

void TtrCustomLang::SetVersion(const std::string&) { FVersion = "1.0.0.0"; }

void TtrCustomLang::SetResourceLanguageIndex(Word Value) {
  if (Value == FResourceLanguageIndex) return;
  // While loading the range is not checked, because NumOfLanguages may not have its stored value
  // yet.
  if (!IsLoading() && (Value < 1 || Value > FNumOfLanguages))
    throw ELanguageError(RangeMessage(Value, FNumOfLanguages));
  FResourceLanguageIndex = Value;
  // The index is the sort key of the resource string table, so a new value means sorting again.
  // During loading this can wait: StartResourceStrings fills the table with the index that is
  // current by then.
  if (!IsDesigning() && !IsLoading()) {
    FResourceStringTable->SetSortID(Value);
    FResourceStringTable->Resort();
  }
}

void TtrCustomLang::SetStringsTypes(TStrings* Value) {
  // Assigning the property to itself must not reach Assign with source and target being the same
  // list. The other list setters guard against this too.
  if (Value == FStringsTypes.get()) return;
  FStringsTypes->Assign(Value);
  // The class names listed here decide which objects count as string lists, so the form's texts
  // are gathered again under the new rule.
  if (!IsLoading()) CollectTexts();
}

void TtrCustomLang::SetSmartExcludeProps(TStrings* Value) {
  if (Value == FSmartExcludeProps.get()) return;
  FSmartExcludeProps->Assign(Value);
  if (!IsLoading()) CollectTexts();
}

void TtrCustomLang::SetList(TStringsType Type, TStrings* Value) {
  TStringList* List = FLists[static_cast<size_t>(Type)].get();
  if (Value == List) return;
  List->Assign(Value);
  if (IsLoading()) return;
  // Tells ApplyLanguage which list was replaced, so it need not handle the others.
  // SetActiveLanguage and ClampActiveLanguage set it back to -1 for all types.
  FTypeToApply = Type;
  ApplyLanguage();
}

void TtrCustomLang::SetDlgsCaptions(TStrings* Value) {
  TStringList* List = FLists[stDlgsCaptions].get();
  if (Value != List) List->Assign(Value);
}

// For 5 with a maximum of 3 the text reads "5 - is not a valid property value!", then a carriage
// return, then "Value must be within [1..3]!".
std::string LanguageRangeMessage(Integer Value, Integer Max) {
  return Format("%d - is not a valid property value!\rValue must be within [1..%d]!", {Value, Max});
}

void CheckLanguageCountValue(Integer Value) {
  if (Value < 1)
    throw ELanguageError(IntToStr(Value) + " - is not a valid property value !\rValue must be more than ZERO !");
  if (Value > MaxNumOfLanguages)
    throw ELanguageError(IntToStr(Value) + " - is not a valid property value !\rValue must not be more than " +
                         IntToStr(MaxNumOfLanguages) + " !");
}

void TtrCustomLang::CheckLanguageCount(Integer Value) const { CheckLanguageCountValue(Value); }

void TtrCustomLang::SetNumOfLanguages(Integer Value) {
  if (Value == FNumOfLanguages) return;
  // Checked before anything changes, so a refused count leaves entries, names and the active
  // language as they were.
  CheckLanguageCount(Value);
  if (Value < FNumOfLanguages) {
    // Each entry keeps its key, its first n texts and the delimiter after
    // text n; an entry that has no text n + 1 stays as it is.
    const TSeparatorSet Delim{FLangDelim};
    for (Integer T = 0; T < StringsTypeCount; ++T) {
      TStrings* List = ListOfType(static_cast<TStringsType>(T));
      if (!List) continue;
      List->BeginUpdate();
      for (Integer I = 0; I < List->Count(); ++I) {
        const std::string Entry = List->Strings(I);
        // FieldPosition counts the key as field 1, so text n + 1 is field n + 2. With 2 languages
        // and "|" as delimiter, "K|a|b|c|" has field 4 at position 7, and the first 6 characters,
        // "K|a|b|", are kept.
        const Integer P = FieldPosition(Value + 2, Entry, Delim);
        if (P > 0) List->SetStrings(I, Entry.substr(0, static_cast<size_t>(P - 1)));
      }
      List->EndUpdate();
    }
  }
  // Must come before CompleteKeyedLists, which pads up to this count. The names follow: going from
  // 1 to 3 adds "Language N2" and "Language N3", and a lower count drops names from the end.
  FNumOfLanguages = Value;
  if (IsDesigning() && !IsLoading()) CompleteKeyedLists();
  while (FLangNames->Count() < Value) FLangNames->Add("Language N" + IntToStr(FLangNames->Count() + 1));
  while (FLangNames->Count() > Value) FLangNames->Delete(FLangNames->Count() - 1);
  if (!IsDesigning() && !IsLoading()) {
    // Padding comes before the rebuild so that the tables are built from entries with a field for
    // each language. While loading neither is done here; Loaded takes care of it.
    CompleteKeyedLists();
    RebuildStringTables();
  }
  // Runs last because it reads the name of the new active language from the LangNames list trimmed
  // above.
  ClampActiveLanguage();
}

void TtrCustomLang::ClampActiveLanguage() {
  if (FActiveLanguage <= FNumOfLanguages) return;
  // A removed language must not stay shown: its texts read empty and its
  // name is gone from LangNames.
  FActiveLanguage = FNumOfLanguages;
  if (FLangNames->Count() >= FActiveLanguage) FLanguage = FLangNames->Strings(FActiveLanguage - 1);
  FTypeToApply = -1;
  // While loading, and in a temporary copy, only the number and the name change; no texts are
  // written into a form.
  if (!IsLoading() && !FTemporaryCopy) ApplyLanguage();
}

void TtrCustomLang::SetActiveLanguage(Integer Value) {
  if (Value == FActiveLanguage) return;
  if (Value < 1 || Value > FNumOfLanguages) {
    if (IsLoading()) return;
    throw ELanguageError(RangeMessage(Value, FNumOfLanguages));
  }
  FTypeToApply = -1;
  bool CursorShown = false;
  TCursor OldCursor = crDefault;
  // The wait cursor is shown only when one is chosen (-1 means none) and the screen still has its
  // default cursor, so a cursor set by other code is not replaced.
  if (FChangingCursor != -1 && Screen && Screen->Cursor() == crDefault && !IsDesigning()) {
    OldCursor = Screen->Cursor();
    Screen->SetCursor(FChangingCursor);
    CursorShown = true;
  }
  // A scope guard puts the cursor back even when gathering or applying the texts raises an
  // exception.
  TScopeGuard RestoreCursor([&] {
    if (CursorShown && Screen) Screen->SetCursor(OldCursor);
  });
  const bool HasDispatcher = FLink->Dispatcher() != nullptr;
  // Must run before FActiveLanguage changes: the form still shows the old language, and its texts
  // have to be stored under that one. Done later, they would overwrite the new language's texts.
  if (IsDesigning() && (HasDispatcher || !IsLoading())) CollectTexts();
  FActiveLanguage = Value;
  if (!IsLoading() && FLangNames->Count() >= Value) FLanguage = FLangNames->Strings(Value - 1);
  // With a dispatcher linked the texts are applied even while loading; without one, only after
  // loading.
  if (HasDispatcher || !IsLoading()) ApplyLanguage();
}

void TtrCustomLang::SetLangNames(TStrings* Value) {
  if (Value == FLangNames.get()) return;
  // A null list counts as empty, so outside loading it is refused before Assign is reached.
  const Integer Count = Value ? Value->Count() : 0;
  // An empty list would leave no language, which NumOfLanguages refuses too.
  if (!IsLoading() || Count > MaxNumOfLanguages) CheckLanguageCount(Count);
  FLangNames->Assign(Value);
  // The active language keeps its position, not its name: if the second of three names changes
  // while language 2 is active, Language becomes the new second name.
  if (Count >= FActiveLanguage) FLanguage = FLangNames->Strings(FActiveLanguage - 1);
  FNumOfLanguages = Count;
  if (Count >= 1) ClampActiveLanguage();
}

void TtrCustomLang::SetLanguage(const std::string& Value) {
  if (Value == FLanguage) return;
  Integer Index = FLangNames->IndexOf(Value);
  if (Index < 0) {
    if (!IsLoading()) throw ELanguageError("Language name shall be included in LangNames property!");
    // Stored data may name a language before LangNames holds it, so while loading the name is
    // added instead of raising an error.
    Index = FLangNames->Add(Value);
  }
  // Set before the switch because SetActiveLanguage returns at once when the index is already
  // active, and the name would then stay old.
  FLanguage = Value;
  if (!IsLoading() && !FTemporaryCopy) SetActiveLanguage(Index + 1);
}

void TtrCustomLang::SetLangDelim(Byte Value) {
  if (Value == FLangDelim) return;
  if (!IsLoading()) {
    // Bytes 25 and 26 stand for line breaks inside entries in the stored data, and bytes from 128
    // up occur inside UTF-8 characters, so a delimiter among them could not be told from text.
    const bool Breaks = Value == 0 || Value == 10 || Value == 13 || Value == 25 || Value == 26 || Value == '.' ||
                        Value == '[' || Value == ']' || Value >= 128;
    if (Breaks)
      throw ELanguageError("Byte " + IntToStr(Integer(Value)) +
                           " cannot separate languages: it would break the entries (not allowed: 0, 10, 13, 25, "
                           "26, \".\", \"[\", \"]\" and 128-255)");
    std::string ListName, Key;
    if (FindByteInEntries(Value, ListName, Key))
      throw ELanguageError("Byte " + IntToStr(Integer(Value)) +
                           " cannot separate languages: it already stands in the " + ListName + " entry \"" + Key +
                           "\"");
    // Runs while FLangDelim still holds the old byte. During loading the entries are not
    // rewritten, only the byte is taken over.
    ReplaceDelimiter(FLangDelim, Value);
  }
  FLangDelim = Value;
}

bool TtrCustomLang::FindByteInEntries(Byte B, std::string& ListName, std::string& Key) {
  for (Integer T = 0; T < StringsTypeCount; ++T) {
    TStrings* List = ListOfType(static_cast<TStringsType>(T));
    if (!List) continue;
    for (Integer I = 0; I < List->Count(); ++I) {
      const std::string Entry = List->Strings(I);
      if (Entry.find(static_cast<char>(B)) == std::string::npos) continue;
      ListName = StringsTypeName(static_cast<TStringsType>(T)).substr(2);
      // The key is cut at the current delimiter, not at B, so that the error message can name the
      // entry. An entry without a delimiter is given whole.
      Key = Entry.substr(0, Entry.find(static_cast<char>(FLangDelim)));
      return true;
    }
  }
  return false;
}

void TtrCustomLang::SetDoNotTranslate(TStrings* Value) {
  if (Value == FDoNotTranslate.get()) return;
  FDoNotTranslate->Assign(Value);
  if (!IsLoading()) RemoveDoNotTranslateEntries();
}

void TtrCustomLang::SetExcludedProperties(TStrings* Value) {
  if (Value == FExcludedProperties.get()) return;
  FExcludedProperties->Assign(Value);
  if (IsLoading()) return;
  // Exclusions are applied first to thin the lists, then gathering can bring in properties that
  // are no longer excluded.
  ApplyExclusions();
  CollectTexts();
}

void TtrCustomLang::SetNeedAllDlgs(bool Value) {
  FNeedAllDlgs = Value;
  if (!IsLoading()) AdjustDialogEntries();
}

void TtrCustomLang::SetOptions(TtrLangOptions Value) {
  FOptions = Value;
  // With this option both lists are read from another component linked to the dispatcher, so own
  // copies are dropped at design time. Loaded clears them at run time too.
  if (Value.Contains(loUseExtCommonStrings) && IsDesigning()) {
    DlgsCaptions()->Clear();
    Locales()->Clear();
  }
}

void TtrCustomLang::CompleteKeyedLists() {
  const char D = static_cast<char>(FLangDelim);
  for (TStringsType T : {stStrings, stDlgsCaptions, stLocales}) {
    TStrings* List = FLists[T].get();
    List->BeginUpdate();
    for (Integer I = 0; I < List->Count(); ++I) {
      const std::string Entry = List->Strings(I);
      const Integer A = static_cast<Integer>(std::count(Entry.begin(), Entry.end(), D));
      // A complete entry has one delimiter after its key and one after each text, that is,
      // languages + 1. With 3 languages and "|", "K|a|" has 2 and gets 2 more, giving "K|a|||".
      // Entries with enough delimiters stay untouched.
      if (A <= FNumOfLanguages) List->SetStrings(I, Entry + std::string(static_cast<size_t>(FNumOfLanguages - A + 1), D));
    }
    List->EndUpdate();
  }
}

// --- Life cycle -----------------------------------------------------------------------

void TtrCustomLang::ConvertTabSeparatedData() {
  // Looks at the first entry only, taking it as a sample for the whole list; an empty list counts
  // as having no tabs.
  auto TabsIn = [](TStrings* List) -> Integer {
    if (List->Count() == 0) return 0;
    const std::string First = List->Strings(0);
    return static_cast<Integer>(std::count(First.begin(), First.end(), '\t'));
  };
  // The number of tabs in a complete entry: 3 for 2 languages. Captions and hints must match it
  // exactly, since their texts may hold tabs of their own, while one tab is enough in dialog
  // captions or locales.
  const Integer Full = FNumOfLanguages + 1;
  const bool Tabbed = TabsIn(DlgsCaptions()) > 0 || TabsIn(Locales()) > 0 || TabsIn(Captions()) == Full ||
                      TabsIn(Locales()) == Full || TabsIn(Hints()) == Full;
  if (Tabbed && FLangDelim != 9) ReplaceDelimiter(9, FLangDelim);
}

void TtrCustomLang::Loaded() {
  TComponent::Loaded();
  // Everything below needs an owner and final data. A temporary copy only carries data for a file
  // reader, so it is neither linked nor applied.
  if (FTemporaryCopy || !Owner()) return;
  if (FOptions.Contains(loUseExtCommonStrings)) {
    DlgsCaptions()->Clear();
    Locales()->Clear();
  }
  // Still loading: the entries built before the stored data came in use
  // byte 1 already, so no clash is looked for.
  if (FLangDelim == 9) {
    // A stored tab delimiter is turned into byte 1 for good. The entries are rewritten before the
    // field changes, and ConvertTabSeparatedData then finds no tabs left to convert.
    ReplaceDelimiter(9, 1);
    FLangDelim = 1;
  }
  ConvertTabSeparatedData();
  // Keys are read by the delimiter: the dialog entries are fitted to
  // NeedAllDlgs once it is the final one.
  if (!FOptions.Contains(loUseExtCommonStrings)) AdjustDialogEntries();
  // A list with just the first 11 locale keys lacks the month and day names. Keys 12 to 15 are
  // added with the saved settings as the first language's text.
  if (Locales()->Count() == 11) {
    const std::string D(1, static_cast<char>(FLangDelim));
    for (Integer K = 12; K <= LocaleKeyCount; ++K)
      Locales()->Add(LocaleKeyNames[K - 1] + D + SavedLocale(K) + D);
  }
  ApplyExclusions();
  // Follows the exclusions, so entries taken out are neither padded nor put into the tables.
  if (IsDesigning()) CompleteKeyedLists();
  else RebuildStringTables();
  // Linking waits until delimiter and entries are final, because the dispatcher works with this
  // component's lists and languages.
  LinkDispatcher();
  if (FIsInheritedOwner) ApplyLanguage();
  StartResourceStrings();
  BindExtendedItems();
}

void TtrCustomLang::StartResourceStrings() {
  // The first component to get here keeps the role; a later one returns without taking it over,
  // even if its own HandleResourceStrings is on.
  if (IsDesigning() || !FHandleResourceStrings || !Owner() || GResourceStringComponent) return;
  GResourceStringComponent = this;
  // The table is filled before the hook goes in, so the first string asked for already finds its
  // entries.
  FillStringTable(FResourceStringTable.get(), FResourceLanguageIndex);
  InstallResourceStringHook();
}

void TtrCustomLang::StopResourceStrings() {
  GResourceStringComponent = nullptr;
  RemoveResourceStringHook();
}

void TtrCustomLang::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Translation components, this one included, have no entries of their own in the lists, so their
  // coming and going is ignored.
  if (!AComponent || dynamic_cast<TtrCustomLang*>(AComponent)) return;
  if (Operation == opRemove && FLink->DispatcherComponent() && AComponent == FLink->DispatcherComponent()) {
    // The dispatcher lives on another form that is going.
    FLink->Clear();
    return;
  }
  // Leaves everything as it is, including DoNotTranslate and the extended items, so translations
  // survive when a component is cut and put back.
  if (Operation == opRemove && KeepEntriesOnRemove && IsDesigning()) return;
  if (Operation == opRemove && !AComponent->Name().empty()) {
    const Integer I = FDoNotTranslate->IndexOf(AComponent->Name());
    if (I >= 0) FDoNotTranslate->Delete(I);
  }
  RemoveComponentEntries(Captions(), AComponent, stCaptions, Operation);
  RemoveComponentEntries(Hints(), AComponent, stHints, Operation);
  RemoveComponentEntries(DisplayLabels(), AComponent, stDisplayLabels, Operation);
  RemoveComponentEntries(Fonts(), AComponent, stFonts, Operation);
  RemoveComponentEntries(MultiLines(), AComponent, stMultiLines, Operation);
  RemoveComponentEntries(OtherStrings(), AComponent, stOtherStrings, Operation);
  RemoveComponentEntries(CharSets(), AComponent, stFonts, Operation);
  RemoveComponentEntries(Collections(), AComponent, stCollections, Operation);
  RemoveComponentEntries(SmartExcludeProps(), AComponent, stOtherStrings, Operation);
  if (Operation != opRemove) return;
  // Extended items of a component that goes go with it, at run time too.
  const std::string Prefix = AComponent->Name() + ".";
  // Goes backwards because Delete shifts the later items down. The dot in the prefix keeps the
  // removal of "Button1" from also taking "Button10.Caption".
  for (Integer I = FExtended->Count() - 1; I >= 0; --I) {
    TtrExtendedItem* Item = FExtended->ItemAt(I);
    if (Item->RelatedComponent() == AComponent || (!AComponent->Name().empty() && StartsStr(Prefix, Item->Identifier())))
      FExtended->Delete(I);
  }
}

// --- Published ------------------------------------------------------------------------

void TtrCustomLang::Publish(TPublisher<TtrCustomLang>& P) {
  using L = TtrCustomLang;
  // The Default values below equal the initial values of the fields in the header. Change them
  // together, since a value left out of stored data leaves its field at the initial value. The
  // text lists are not published here, so ListOfType finds them only in a class that publishes
  // them.
  P.Property("Version", &L::Version, &L::SetVersion);
  P.Property("IsInheritedOwner", &L::IsInheritedOwner, &L::SetIsInheritedOwner).Default(false);
  P.Property("StringsTypes", &L::StringsTypes, &L::SetStringsTypes);
  P.Property("SmartExcludeProps", &L::SmartExcludeProps, &L::SetSmartExcludeProps)
      .Stored(&L::IsSmartExcludePropsStored);
  P.Property("HandleResourceStrings", &L::HandleResourceStrings, &L::SetHandleResourceStrings).Default(false);
  P.Property("ResourceLanguageIndex", &L::ResourceLanguageIndex, &L::SetResourceLanguageIndex).Default(1);
  P.Property("UseInheritedData", &L::UseInheritedData, &L::SetUseInheritedData).Default(false);
  P.Property("TranslateExtendedFirst", &L::TranslateExtendedFirst, &L::SetTranslateExtendedFirst).Default(false);
  P.Property("UseDefaultLanguage", &L::UseDefaultLanguage, &L::SetUseDefaultLanguage).Default(false);
  P.Property("DefaultLanguage", &L::DefaultLanguage, &L::SetDefaultLanguage).Default(1);
  P.Property("AutoSkipEmpties", &L::AutoSkipEmpties, &L::SetAutoSkipEmpties).Default(false);
}

// --- Dialog captions ---

void TtrCustomLang::AddDefaultDialogEntries() { AddMessageDialogEntries(DlgsCaptions(), LangDelim()); }

void TtrCustomLang::AdjustDialogEntries() { AdjustDialogEntryList(DlgsCaptions(), LangDelim(), NeedAllDlgs()); }

// --- Default language, character set and settings that gather or add entries ---

std::string TtrCustomLang::GetLanguageText(const std::string& Entry, Byte Delim, Integer N) const {
  // N counts the texts after the key from 1. With default language 1 and "|", the entry "K|Open||"
  // gives "" for language 2 and so falls back to "Open". When N is the default language itself, an
  // empty text stays empty.
  std::string S = GetDelimitedField(Entry, Delim, N);
  if (FUseDefaultLanguage && S.empty() && N != FDefaultLanguage)
    S = GetDelimitedField(Entry, Delim, FDefaultLanguage);
  return S;
}

void TtrCustomLang::DetermineCharset() {
  // Reset first, so that a missing owner, a missing entry or a name CharsetByName does not accept
  // leaves 1 and not the previous language's value.
  FActiveCharset = 1;
  if (!Owner()) return;
  Byte Value = 1;
  if (CharsetByName(FindEntryText(CharSets(), Owner()->ClassName(), FActiveLanguage), Value))
    FActiveCharset = Value;
}

void TtrCustomLang::SetDefaultLanguage(Integer Value) {
  if (Value >= 1 && Value <= FNumOfLanguages) FDefaultLanguage = Value;
}

void TtrCustomLang::SetAutoSkipEmpties(bool Value) {
  if (Value == FAutoSkipEmpties) return;
  FAutoSkipEmpties = Value;
  // Turning the setting off gathers nothing; the lists stay as they are until the next gathering.
  if (Value && !IsLoading()) CollectTexts();
}

void TtrCustomLang::SetChangeLocales(bool Value) {
  if (Value == FChangeLocales) return;
  FChangeLocales = Value;
  // Existing entries are kept, so turning the setting off and on again does not lose translated
  // locale values.
  if (!Value || Locales()->Count() > 0) return;
  const std::string D(1, static_cast<char>(FLangDelim));
  // Only the first language gets a value. With "|" as delimiter and a saved "." the third entry
  // becomes "Decimal Separator|.|".
  for (Integer K = 1; K <= LocaleKeyCount; ++K) Locales()->Add(LocaleKeyNames[K - 1] + D + SavedLocale(K) + D);
}
