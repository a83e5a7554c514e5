// The published translation component (TtrLang: the properties a form stores)
// and the start-up registration of the i18n classes.
#include "i18n/trComp.h"

#include "platform/classes/ClassRegistry.h"

// Registers the three i18n classes by their class objects, so that code which knows a class only
// by name can find it in the registry. Later calls return at once. The flag is set before the
// registration, so a call made while the registration is still running returns too.
void RegisterI18nClasses() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  RegisterClasses({TtrLang::StaticClass(), TtrLangDispatcher::StaticClass(), TtrFormStorage::StaticClass()});
}

// --- The published translation component ---

void TtrLang::Publish(TPublisher<TtrLang>& P) {
  using L = TtrLang;
  // The lists travel in "TranslationData", never as ordinary properties.
  P.Property("Captions", &L::Captions, &L::SetCaptions).Stored(false);
  // Stored(false) keeps a list from being written twice. The property stays readable and settable
  // by name, but its contents reach the form only through the binary property that
  // DefineStoredProperties declares.
  P.Property("Hints", &L::Hints, &L::SetHints).Stored(false);
  P.Property("DisplayLabels", &L::DisplayLabels, &L::SetDisplayLabels).Stored(false);
  P.Property("Strings", &L::Strings, &L::SetStrings).Stored(false);
  P.Property("Fonts", &L::Fonts, &L::SetFonts).Stored(false);
  P.Property("MultiLines", &L::MultiLines, &L::SetMultiLines).Stored(false);
  P.Property("DlgsCaptions", &L::DlgsCaptions, &L::SetDlgsCaptions).Stored(false);
  P.Property("OtherStrings", &L::OtherStrings, &L::SetOtherStrings).Stored(false);
  P.Property("Locales", &L::Locales, &L::SetLocales).Stored(false);
  P.Property("CharSets", &L::CharSets, &L::SetCharSets).Stored(false);
  P.Property("Collections", &L::Collections, &L::SetCollections).Stored(false);
  // A value equal to its Default is left out of the form and is not set again on loading. The
  // number given here therefore has to be the one a new component starts with.
  P.Property("NumOfLanguages", &L::NumOfLanguages, &L::SetNumOfLanguages).Default(1);
  P.Property("ActiveLanguage", &L::ActiveLanguage, &L::SetActiveLanguage).Default(1);
  P.Property("ChangeLocales", &L::ChangeLocales, &L::SetChangeLocales).Default(false);
  P.Property("LangDispatcher", &L::LangDispatcher, &L::SetLangDispatcher);
  P.Property("OnChangeLanguage", &L::OnChangeLanguage, &L::SetOnChangeLanguage);
  // 9 is the tab character. ReadTranslationData and AddEntry use this value to tell an entry's key
  // from its texts, so stored entries and this property have to agree.
  P.Property("LangDelim", &L::LangDelim, &L::SetLangDelim).Default(9);
  P.Property("DoNotTranslate", &L::DoNotTranslate, &L::SetDoNotTranslate).Stored(&L::IsDoNotTranslateStored);
  P.Property("LangNames", &L::LangNames, &L::SetLangNames);
  P.Property("Language", &L::Language, &L::SetLanguage);
  P.Property("TranslateType", &L::TranslateType, &L::SetTranslateType).Default(ttNoChange);
  P.Property("Options", &L::Options, &L::SetOptions).Default(TtrLangOptions{});
  P.Property("NeedAllDlgs", &L::NeedAllDlgs, &L::SetNeedAllDlgs).Default(false);
  P.Property("ChangingCursor", &L::ChangingCursor, &L::SetChangingCursor).Type(TCursorTypeInfo()).Default(-1);
  P.Property("ExcludedProperties", &L::ExcludedProperties, &L::SetExcludedProperties)
      .Stored(&L::IsExcludedPropertiesStored);
  P.Property("DoRaiseExceptions", &L::DoRaiseExceptions, &L::SetDoRaiseExceptions).Default(false);
  P.Property("ExtendedTranslations", &L::ExtendedTranslations, &L::SetExtendedTranslations)
      .Stored(&L::IsExtendedTranslationsStored);
}

// An empty collection is left out of the form; one item is enough to have it written.
bool TtrLang::IsExtendedTranslationsStored() const { return ExtendedTranslations()->Count() > 0; }
