// The language dispatcher, and the translation component's side of the link.
#include "i18n/trCompDispatcher.h"

#include "i18n/trCompBinary.h"
#include "i18n/trCompLang.h"
#include "i18n/trCompLink.h"
#include "i18n/trCompMaintenance.h"
#include "i18n/trCompTestMode.h"
#include "platform/classes/StringList.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

// The name list and the current name start out alike, so looking up FLanguage in the list succeeds
// from the beginning.
TtrLangDispatcher::TtrLangDispatcher(TComponent* AOwner)
    : TComponent(AOwner),
      FLangNames(std::make_unique<TStringList>()),
      FTestModeInfo(std::make_unique<TTestModeInfo>()) {
  FLangNames->Add("Language N1");
  FLanguage = "Language N1";
}

// Each turn must shorten FLangs or the loop would not end: unlinking a component leads back to
// RemoveLang, which erases it. The second branch covers a component listed here whose link already
// points elsewhere.
TtrLangDispatcher::~TtrLangDispatcher() {
  while (!FLangs.empty()) {
    TtrCustomLang* Lang = FLangs.back();
    if (Lang->LangDispatcher() == this) Lang->SetLangDispatcher(nullptr);
    else RemoveLang(Lang);
  }
}

TStrings* TtrLangDispatcher::LangNames() const { return FLangNames.get(); }

TtrCustomLang* TtrLangDispatcher::Langs(Integer Index) const {
  if (Index < 0 || Index >= LangCount())
    throw ERangeError("linked component " + IntToStr(Index) + " out of bounds (0.." + IntToStr(LangCount() - 1) + ")");
  return FLangs[static_cast<size_t>(Index)];
}

// Goes through the components in the order they were linked and returns the first, other than
// Borrower, whose own list of this type has entries. The result is nullptr when there is none.
TtrCustomLang* TtrLangDispatcher::LenderOf(const TtrCustomLang* Borrower, TStringsType Type) const {
  for (TtrCustomLang* L : FLangs) {
    if (L == Borrower) continue;
    const TStringList* List = L->FLists[static_cast<size_t>(Type)].get();
    if (List && List->Count() > 0) return L;
  }
  return nullptr;
}

bool TtrLangDispatcher::IsLinked(TtrCustomLang* Lang) const {
  return std::find(FLangs.begin(), FLangs.end(), Lang) != FLangs.end();
}

// An empty name stays empty, which AddLang takes as no file to load. No separator is put in
// between, so ExeDir() has to end with one.
std::string TtrLangDispatcher::FullFileName() const {
  if (FFileName.empty() || FFileName[0] == '/') return FFileName;
  // The program keeps its files beside the executable, whatever the
  // current folder is.
  return ExeDir() + FFileName;
}

// Going from 2 to 4 names adds "Language N3" and "Language N4". Surplus names are cut from the
// end, so the remaining ones keep their numbers.
void TtrLangDispatcher::FitNames(Integer Count) {
  while (FLangNames->Count() < Count) FLangNames->Add("Language N" + IntToStr(FLangNames->Count() + 1));
  while (FLangNames->Count() > Count) FLangNames->Delete(FLangNames->Count() - 1);
}

void TtrLangDispatcher::SetActiveLanguage(Integer Value) {
  if (IsLoading()) {
    // The count comes after it in a stored form: checked once loading is done.
    FActiveLanguage = Value;
    return;
  }
  // Checked before anything changes: a component that refused half-way
  // would leave forms in two languages.
  if (Value < 1 || Value > FNumOfLanguages) throw ELanguageError(LanguageRangeMessage(Value, FNumOfLanguages));
  // One component with too few languages stops the whole change: with 3 asked for and a component
  // that has 2, no form switches.
  for (TtrCustomLang* Lang : FLangs)
    if (Value > Lang->NumOfLanguages())
      throw ELanguageError(Lang->Name() + ": " + LanguageRangeMessage(Value, Lang->NumOfLanguages()));
  FActiveLanguage = Value;
  if (FLangNames->Count() >= Value) FLanguage = FLangNames->Strings(Value - 1);
  // A language-change handler may free a form and its component.
  for (TtrCustomLang* Lang : Snapshot())
    if (IsLinked(Lang)) Lang->SetActiveLanguage(Value);
}

// The names are fitted before the current name is read from them. Going from 4 languages to 2 with
// the third active makes the second active. While loading, the active number is left alone and
// Loaded brings it into range.
void TtrLangDispatcher::SetNumOfLanguages(Integer Value) {
  CheckLanguageCountValue(Value);
  FNumOfLanguages = Value;
  FitNames(Value);
  if (!IsLoading() && FActiveLanguage > Value) {
    FActiveLanguage = Value;
    FLanguage = FLangNames->Strings(Value - 1);
  }
  for (TtrCustomLang* Lang : Snapshot())
    if (IsLinked(Lang)) Lang->SetNumOfLanguages(Value);
}

// The count is checked before the old names are replaced, so a refused list changes nothing. A
// null or empty list clears the names, and the closing SetNumOfLanguages(1) then puts "Language
// N1" back.
void TtrLangDispatcher::SetLangNames(TStrings* Value) {
  if (Value == FLangNames.get()) return;
  const Integer Count = Value ? Value->Count() : 0;
  if (Count > 0) CheckLanguageCountValue(Count);
  if (Value) FLangNames->Assign(Value);
  else FLangNames->Clear();
  if (FActiveLanguage >= 1 && FActiveLanguage <= Count) FLanguage = FLangNames->Strings(FActiveLanguage - 1);
  if (Count > 0) {
    for (TtrCustomLang* Lang : Snapshot()) {
      if (!IsLinked(Lang)) continue;
      Lang->SetLangNames(FLangNames.get());
      // The current name is passed on only if the new list has it, since a name outside the list
      // cannot be selected.
      if (FLangNames->IndexOf(FLanguage) >= 0) Lang->SetLanguage(FLanguage);
    }
  }
  SetNumOfLanguages(Count > 0 ? Count : 1);
}

void TtrLangDispatcher::SetLanguage(const std::string& Value) {
  if (Value == FLanguage) return;
  const Integer Index = FLangNames->IndexOf(Value);
  // Without names to look in, or before loading is done, the name is only stored. Loaded later
  // replaces it with the name at ActiveLanguage when the list reaches that far.
  if (IsLoading() || FLangNames->Count() == 0) {
    FLanguage = Value;
    return;
  }
  if (Index < 0) throw ELanguageError("Language name shall be included in LangNames property!");
  // Takes the name as LangNames spells it.
  SetActiveLanguage(Index + 1);
}

// The contents are copied and the object stays the same, because AddLang hands this very object to
// the linked components. Null is ignored.
void TtrLangDispatcher::SetTestModeInfo(TTestModeInfo* Value) {
  if (Value && Value != FTestModeInfo.get()) FTestModeInfo->Assign(Value);
}

void TtrLangDispatcher::SetUseDefaultLanguage(bool Value) {
  if (Value == FUseDefaultLanguage) return;
  FUseDefaultLanguage = Value;
  for (TtrCustomLang* Lang : Snapshot())
    if (IsLinked(Lang)) Lang->SetUseDefaultLanguage(Value);
}

// Unlike SetActiveLanguage, a number out of range is dropped without an error.
void TtrLangDispatcher::SetDefaultLanguage(Integer Value) {
  if (Value < 1 || Value > FNumOfLanguages || Value == FDefaultLanguage) return;
  FDefaultLanguage = Value;
  for (TtrCustomLang* Lang : Snapshot())
    if (IsLinked(Lang)) Lang->SetDefaultLanguage(Value);
}

void TtrLangDispatcher::Loaded() {
  TComponent::Loaded();
  // The setter accepted the number unchecked during loading, so it is brought into range here: 5
  // with 3 languages becomes 3.
  FActiveLanguage = std::clamp(FActiveLanguage, 1, FNumOfLanguages);
  if (FLangNames->Count() >= FActiveLanguage) FLanguage = FLangNames->Strings(FActiveLanguage - 1);
  if (FDefaultLanguage > FNumOfLanguages) FDefaultLanguage = 1;
  // Components that linked while this form was read took the names then:
  // nothing more to pass on.
}

// This keeps FLangs free of destroyed components, which the loops over a snapshot depend on:
// IsLinked compares pointers only and so can be asked about a component already freed.
void TtrLangDispatcher::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A linked component on another form is being freed: forget it without
  // touching it.
  auto It = std::find(FLangs.begin(), FLangs.end(), AComponent);
  if (It != FLangs.end()) FLangs.erase(It);
}

void TtrLangDispatcher::LoadFileInto(TtrCustomLang* Lang, const std::string& Path) {
  if (IsBinaryLanguageFile(Path)) {
    // The reader must exist before the load, because the component uses the dispatcher's reader
    // only if there is one and otherwise makes its own for that single load. It is then kept for
    // the components linked later.
    if (!FReader) FReader = std::make_unique<TTRBFileManager>();
    Lang->LoadFromBinaryFile(Path);
  } else {
    Lang->LoadAllFromFile(Path, true);
  }
}

// A component not yet pointing here is sent through SetLangDispatcher, which calls back once the
// link is set, and the second call does the work below. If the component is still loading, that
// call comes later, from LinkDispatcher.
void TtrLangDispatcher::AddLang(TtrCustomLang* Lang) {
  if (!Lang || IsLinked(Lang)) return;
  if (Lang->LangDispatcher() != this) {
    // Linking goes through the component, which unlinks it from another.
    Lang->SetLangDispatcher(this);
    return;
  }
  // Listed before anything is loaded, so that the IsLinked checks below can tell whether a handler
  // has unlinked or freed the component meanwhile.
  FLangs.push_back(Lang);
  FreeNotification(Lang);
  Lang->SetTestModeInfo(FTestModeInfo.get());
  Lang->SetNumOfLanguages(FNumOfLanguages);
  Lang->FLangNames->Assign(FLangNames.get());
  Lang->FLanguage = FLanguage;
  Lang->FUseDefaultLanguage = FUseDefaultLanguage;
  // A default beyond the component's own count is not passed on.
  if (FDefaultLanguage <= Lang->NumOfLanguages()) Lang->FDefaultLanguage = FDefaultLanguage;
  if (IsDesigning()) {
    Lang->SetActiveLanguage(FActiveLanguage);
    return;
  }
  bool FromFile = false;
  const std::string Path = FullFileName();
  if (!Path.empty() && FileExists(Path)) {
    // The dispatcher's language is set before the load, so the file's texts come in with that
    // language active. The old number is kept for the case that loading fails.
    const Integer OldActive = Lang->FActiveLanguage;
    Lang->FActiveLanguage = FActiveLanguage;
    try {
      LoadFileInto(Lang, Path);
      FromFile = true;
    } catch (const Exception&) {
      // The link usually happens while the component's form is read: the
      // form must still open, with the texts stored in it.
      Lang->FActiveLanguage = OldActive;
      Application->HandleException(this);
    }
    // The file decides which languages exist, so the dispatcher takes names and count back from
    // the component. With the fourth language active and three in the file, the third becomes
    // active.
    if (FromFile && IsLinked(Lang)) {
      FLangNames->Assign(Lang->LangNames());
      FNumOfLanguages = Lang->NumOfLanguages();
      FActiveLanguage = std::clamp(FActiveLanguage, 1, FNumOfLanguages);
      if (FLangNames->Count() >= FActiveLanguage) FLanguage = FLangNames->Strings(FActiveLanguage - 1);
    }
  }
  // Without a file the component shows its stored texts in the dispatcher's language. A failure is
  // reported rather than passed on, so linking still completes.
  if (!FromFile && IsLinked(Lang)) {
    try {
      Lang->SetActiveLanguage(FActiveLanguage);
    } catch (const Exception&) {
      Application->HandleException(this);
    }
  }
  if (IsLinked(Lang) && FOnLinkToDispatcher) FOnLinkToDispatcher(this, Lang);
}

// The link is cleared only if it still points here; SetLangDispatcher and UnlinkDispatcher have
// cleared it already. A component not in the list is left alone, so a repeated call does nothing.
void TtrLangDispatcher::RemoveLang(TtrCustomLang* Lang) {
  auto It = std::find(FLangs.begin(), FLangs.end(), Lang);
  if (It == FLangs.end()) return;
  FLangs.erase(It);
  RemoveFreeNotification(Lang);
  if (Lang->LangDispatcher() == this) Lang->FLink->Clear();
}

void TtrLangDispatcher::Publish(TPublisher<TtrLangDispatcher>& P) {
  using D = TtrLangDispatcher;
  P.Property("ActiveLanguage", &D::ActiveLanguage, &D::SetActiveLanguage).Default(1);
  P.Property("NumOfLanguages", &D::NumOfLanguages, &D::SetNumOfLanguages).Default(1);
  P.Property("LangNames", &D::LangNames, &D::SetLangNames);
  P.Property("Language", &D::Language, &D::SetLanguage);
  P.Property("FileName", &D::FileName, &D::SetFileName);
  P.Property("OnLinkToDispatcher", &D::OnLinkToDispatcher, &D::SetOnLinkToDispatcher);
  P.Property("TestModeInfo", &D::TestModeInfo, &D::SetTestModeInfo);
  P.Property("UseDefaultLanguage", &D::UseDefaultLanguage, &D::SetUseDefaultLanguage).Default(false);
  // Comes after NumOfLanguages because its setter checks against the count even while loading;
  // read earlier, a stored 3 would be dropped against the initial count.
  P.Property("DefaultLanguage", &D::DefaultLanguage, &D::SetDefaultLanguage).Default(1);
}

// --- The translation component's side ------------------------------------------------

void TtrCustomLang::SetLangDispatcher(TtrLangDispatcher* Value) {
  if (Value == FLink->Dispatcher()) return;
  // The link is cleared first, so RemoveLang finds nothing left to clear. The notification is
  // removed here as well because RemoveLang returns early for a component that was linked while
  // loading and never listed.
  if (TtrLangDispatcher* Old = FLink->Dispatcher()) {
    FLink->Clear();
    Old->RemoveLang(this);
    Old->RemoveFreeNotification(this);
  }
  FLink->SetDispatcher(Value, Value);
  if (!Value) return;
  // The dispatcher usually stands on another form: each hears of the
  // other's freeing.
  Value->FreeNotification(this);
  // While the form is being read only these values are taken over. Joining the dispatcher's list,
  // and with it loading the file, waits for LinkDispatcher.
  if (IsLoading()) {
    FNumOfLanguages = Value->NumOfLanguages();
    FDefaultLanguage = Value->DefaultLanguage();
    FUseDefaultLanguage = Value->UseDefaultLanguage();
    return;
  }
  if (Owner() && !FTemporaryCopy) Value->AddLang(this);
}

// Completes a link made during loading. Calling it again has no effect, since AddLang returns at
// once for a listed component.
void TtrCustomLang::LinkDispatcher() {
  if (TtrLangDispatcher* D = FLink->Dispatcher(); D && Owner() && !FTemporaryCopy) D->AddLang(this);
}

void TtrCustomLang::UnlinkDispatcher() {
  TtrLangDispatcher* Old = FLink->Dispatcher();
  if (!Old) return;
  FLink->Clear();
  Old->RemoveLang(this);
}
