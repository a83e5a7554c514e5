/*
 * These tests check the translation component's own properties: its defaults, the active language,
 * the number and names of languages, the delimiter and the dialog entries. The properties depend
 * on each other, so changing the count or the names can also move the active language and apply it
 * again, which the tests count through OnChangeLanguage. Bad values raise ELanguageError at run
 * time and leave the state as it was, while loading a form is more lenient. The last test covers
 * the conversions made at the end of loading.
 */
#include "platform/graphics/Graphics.h"
#include "tests/i18n/I18nTestSupport.h"

#include <gtest/gtest.h>

namespace {
// Line breaks stand between entries with none at the end, so expected texts have no closing
// newline.
std::string TrLangLines(TStrings* S) {
  std::string R;
  for (Integer I = 0; I < S->Count(); ++I) R += (I ? "\n" : "") + S->Strings(I);
  return R;
}

// Runs Do and returns the error's message so that tests can compare the exact text. Without an
// error the fixed text comes back and the comparison fails readably; another kind of exception
// passes through.
template <class F>
std::string TrLangMessageOf(F Do) {
  try {
    Do();
  } catch (const ELanguageError& E) {
    return E.Message();
  }
  return "(no ELanguageError)";
}

// Leaves both objects open: each test adds its properties and the two closing "end" lines.
const char* const TrLangFormHead =
    "object TrSetupForm: TTrSetupForm\n"
    "  object trLang1: TtrLang\n";
}  // namespace

class TrLang : public I18nTest {};

TEST_F(TrLang, NewComponentDefaults) {
  TtrLang* L = NewLang();
  EXPECT_EQ(TrLangLines(L->LangNames()), "Language N1");
  EXPECT_EQ(L->Language(), "Language N1");
  EXPECT_EQ(L->LangDelim(), 1);
  EXPECT_EQ(L->ActiveLanguage(), 1);
  EXPECT_EQ(L->NumOfLanguages(), 1);
  EXPECT_EQ(L->Version(), "1.0.0.0");
  EXPECT_EQ(L->ChangingCursor(), -1);
  ASSERT_EQ(L->DlgsCaptions()->Count(), 15);
  // With one language an entry is the key, a delimiter, one text and a closing delimiter.
  EXPECT_EQ(L->DlgsCaptions()->Strings(0), Entry("Warning|Warning|"));
  EXPECT_EQ(L->DlgsCaptions()->Strings(12), Entry("No To All|N&o to All|"));
  EXPECT_EQ(L->DlgsCaptions()->Strings(14), Entry("Help|&Help|"));
  EXPECT_EQ(TrLangLines(L->StringsTypes()), "TIB_STRINGLIST\nTSTRINGLIST");
  // The count of 20 includes the repeated HelpKeyword, so removing duplicates would break this
  // check and shift later indexes.
  ASSERT_EQ(L->ExcludedProperties()->Count(), 20);
  EXPECT_EQ(L->ExcludedProperties()->Strings(0), "Category");
  EXPECT_EQ(L->ExcludedProperties()->Strings(4), "HelpKeyword") << "the name stands twice";
  EXPECT_EQ(L->ExcludedProperties()->Strings(19), "MasterFields");
  EXPECT_FALSE(L->FontSwitch()) << "a form has a Font of class TFont";
  EXPECT_EQ(L->SavedLocale(3), std::string(1, FormatSettings.DecimalSeparator));
  // SavedLocale counts from 1; number 12 is a list of names joined by commas, of which just the
  // start is compared.
  EXPECT_EQ(L->SavedLocale(12).substr(0, 8), "Jan,Feb,");
  EXPECT_EQ(L->ListOfType(stCaptions), L->Captions());
  EXPECT_EQ(L->ListOfType(stListView_TreeView_Items), nullptr);
  // Setting the version is accepted without an error but changes nothing.
  L->SetVersion("2.0");
  EXPECT_EQ(L->Version(), "1.0.0.0");
  // The class names are held in capitals, so this lookup has to ignore case.
  EXPECT_TRUE(L->IsStringsClass("tstringlist"));

  TComponent* Form = L->Owner();
  const Integer Before = Form->ComponentCount();
  try {
    // The constructor throws, so no pointer is kept. The component count is checked afterwards to
    // show that the half-made object has not stayed in the form.
    new TtrLang(Form);
    ADD_FAILURE() << "a second translation component was made";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Only one TtrCustomLang component per Form/DataModule allowed!");
  }
  EXPECT_EQ(Form->ComponentCount(), Before);
  TtrLang Loose(nullptr);
  EXPECT_FALSE(Loose.FontSwitch());
}

TEST_F(TrLang, ActiveLanguageIsCheckedAtRunTimeAndIgnoredWhileLoading) {
  TtrLang* L = NewLang();
  L->SetNumOfLanguages(2);
  Integer Applied = 0;
  // The handler runs when a language is applied, so Applied tells a real change from a call that
  // did nothing.
  L->SetOnChangeLanguage([&](TObject*) { ++Applied; });
  // 0 and 3 lie directly outside the range 1 to 2 on either side.
  for (Integer V : {0, 3}) {
    EXPECT_EQ(TrLangMessageOf([&] { L->SetActiveLanguage(V); }),
              IntToStr(V) + " - is not a valid property value!\rValue must be within [1..2]!");
  }
  EXPECT_EQ(L->ActiveLanguage(), 1);
  L->SetActiveLanguage(1);
  EXPECT_EQ(Applied, 0) << "the language shown is not applied again";
  L->SetActiveLanguage(2);
  EXPECT_EQ(Applied, 1);
  EXPECT_EQ(L->Language(), "Language N2");
  // Names are matched ignoring case, and setting the name moves the active number as well.
  L->SetLanguage("language n1");
  EXPECT_EQ(L->ActiveLanguage(), 1);
  EXPECT_EQ(TrLangMessageOf([&] { L->SetLanguage("Deutsch"); }),
            "Language name shall be included in LangNames property!");

  // At run time both of these values would raise an error. During loading the number 5 is dropped
  // and the unknown name is taken in, so that the form can still be opened.
  TtrLang* Loaded = LangOf(ReadForm(std::string(TrLangFormHead) +
                                    "    NumOfLanguages = 2\n"
                                    "    ActiveLanguage = 5\n"
                                    "    Language = 'Deutsch'\n"
                                    "  end\nend\n"));
  ASSERT_NE(Loaded, nullptr);
  EXPECT_EQ(Loaded->ActiveLanguage(), 1) << "an out-of-range value is dropped while loading";
  EXPECT_EQ(Loaded->Language(), "Deutsch");
  EXPECT_EQ(TrLangLines(Loaded->LangNames()), "Language N1\nLanguage N2\nDeutsch") << "a loaded name is added";
}

TEST_F(TrLang, NumOfLanguagesCutsAndPads) {
  TtrLang* L = NewLang();
  L->SetNumOfLanguages(3);
  EXPECT_EQ(TrLangLines(L->LangNames()), "Language N1\nLanguage N2\nLanguage N3");
  EXPECT_EQ(L->Strings()->Count(), 0);
  L->Captions()->Add(Entry("Label1|A|B|C|"));
  L->Captions()->Add(Entry("Label2|A|B|"));
  L->Captions()->Add(Entry("Label3|A||C|"));
  L->Captions()->Add(Entry("Label4|A|B|X"));
  L->Strings()->Add(Entry("SHello"));
  L->SetNumOfLanguages(2);
  // Each entry is cut after its second text. Label3 keeps its empty second text, and Label4 loses
  // the X although no delimiter closed it.
  EXPECT_EQ(TrLangLines(L->Captions()),
            Entry("Label1|A|B|\nLabel2|A|B|\nLabel3|A||\nLabel4|A|B|"));
  EXPECT_EQ(TrLangLines(L->LangNames()), "Language N1\nLanguage N2");
  // The bare key gets three delimiters: one after the key and one closing each of the two empty
  // texts.
  EXPECT_EQ(L->Strings()->Strings(0), Entry("SHello|||")) << "keyed lists are completed";
  EXPECT_EQ(L->DlgsCaptions()->Strings(0), Entry("Warning|Warning||"));

  EXPECT_EQ(TrLangMessageOf([&] { L->SetNumOfLanguages(0); }),
            "0 - is not a valid property value !\rValue must be more than ZERO !");
  // 255 is the largest count allowed, so 256 is the first value refused at the upper end.
  EXPECT_NE(TrLangMessageOf([&] { L->SetNumOfLanguages(256); }).find("256 - is not a valid property value"),
            std::string::npos);
  // Neither refused value may change the count.
  EXPECT_EQ(L->NumOfLanguages(), 2);
  L->SetNumOfLanguages(255);
  EXPECT_EQ(L->LangNames()->Count(), 255);
}

TEST_F(TrLang, FewerLanguagesThanTheActiveOneShowTheLast) {
  TtrLang* L = NewLang();
  L->SetNumOfLanguages(3);
  L->SetActiveLanguage(3);
  Integer Applied = 0;
  L->SetOnChangeLanguage([&](TObject*) { ++Applied; });
  // Language 3 no longer exists, so the active number drops to 2 and is applied once.
  L->SetNumOfLanguages(2);
  EXPECT_EQ(L->ActiveLanguage(), 2);
  EXPECT_EQ(L->Language(), "Language N2");
  EXPECT_EQ(Applied, 1);

  TStringList Names;
  Names.Add("English");
  // One name cuts the count from 2 to 1, so the active language moves again and the handler runs a
  // second time.
  L->SetLangNames(&Names);
  EXPECT_EQ(L->NumOfLanguages(), 1);
  EXPECT_EQ(L->ActiveLanguage(), 1);
  EXPECT_EQ(L->Language(), "English");
  EXPECT_EQ(Applied, 2);
}

TEST_F(TrLang, LangNamesSetsTheCountWithoutTouchingEntries) {
  TtrLang* L = NewLang();
  L->Captions()->Add(Entry("Label1|A|"));
  TStringList Names;
  for (const char* N : {"English", "Русский", "Deutsch"}) Names.Add(N);
  L->SetLangNames(&Names);
  EXPECT_EQ(L->NumOfLanguages(), 3);
  EXPECT_EQ(L->Language(), "English");
  // Three languages but still one text: unlike SetNumOfLanguages, setting the names neither pads
  // nor cuts the entries.
  EXPECT_EQ(L->Captions()->Strings(0), Entry("Label1|A|"));
  TStringList Empty;
  // An empty list would mean zero languages. It is refused before the names are replaced, so the
  // three old ones remain.
  EXPECT_EQ(TrLangMessageOf([&] { L->SetLangNames(&Empty); }),
            "0 - is not a valid property value !\rValue must be more than ZERO !");
  EXPECT_EQ(L->NumOfLanguages(), 3);
  EXPECT_EQ(L->LangNames()->Count(), 3);
}

TEST_F(TrLang, LangDelimRewritesEveryEntryAndRefusesBytesThatBreakThem) {
  TtrLang* L = NewLang();
  L->SetNumOfLanguages(2);
  // The commas are there on purpose: they make ',' impossible as a delimiter further down.
  L->Captions()->Add(Entry("Label1|Left, right|Слева, справа|"));
  L->Hints()->Add(Entry("Label1|Two\r\nlines||"));
  L->SetLangDelim(9);
  EXPECT_EQ(L->Captions()->Strings(0), "Label1\tLeft, right\tСлева, справа\t");
  EXPECT_EQ(L->DlgsCaptions()->Strings(0), "Warning\tWarning\t\t");
  EXPECT_EQ(L->Hints()->Strings(0), "Label1\tTwo\r\nlines\t\t");

  // CR and LF part the entries of a stored payload, a dot joins component and property in a key,
  // and bytes from 128 up occur inside UTF-8 characters. Any of these as a delimiter would split
  // entries in the wrong place.
  for (Integer B : {0, 10, 13, 25, 26, Integer('.'), Integer('['), Integer(']'), 128, 208, 255}) {
    // A search with rfind limited to position 0 tests whether the message starts with this text.
    const std::string M = TrLangMessageOf([&] { L->SetLangDelim(static_cast<Byte>(B)); });
    EXPECT_EQ(M.rfind("Byte " + IntToStr(B) + " cannot separate languages", 0), 0u) << M;
  }
  // A comma is allowed as such but already occurs in "Left, right", so it would split that text.
  // The check must cover the entries before rewriting begins, or some would be left with the new
  // byte and others with the old.
  const std::string Clash = TrLangMessageOf([&] { L->SetLangDelim(','); });
  EXPECT_NE(Clash.find("Byte 44"), std::string::npos) << Clash;
  EXPECT_NE(Clash.find("Captions entry \"Label1\""), std::string::npos) << Clash;
  EXPECT_EQ(L->LangDelim(), 9);
  EXPECT_EQ(L->Captions()->Strings(0), "Label1\tLeft, right\tСлева, справа\t") << "nothing changed";
  // No text contains a bar, so this change goes through and replaces the tabs directly.
  L->SetLangDelim('|');
  EXPECT_EQ(L->Captions()->Strings(0), "Label1|Left, right|Слева, справа|");
}

TEST_F(TrLang, SettersOfListsAndDialogs) {
  TtrLang* L = NewLang();
  Integer Applied = 0;
  L->SetOnChangeLanguage([&](TObject*) { ++Applied; });
  TStringList Src;
  Src.Add(Entry("Label1|Left|"));
  L->SetCaptions(&Src);
  EXPECT_EQ(L->Captions()->Strings(0), Entry("Label1|Left|"));
  EXPECT_EQ(Applied, 1) << "a replaced list is applied";
  L->SetDlgsCaptions(&Src);
  EXPECT_EQ(Applied, 1) << "dialog captions are only copied";
  // SetDlgsCaptions left a foreign entry in the list, so it is emptied to let the counts below
  // start from the 15 standard entries.
  L->DlgsCaptions()->Clear();
  L->AddDefaultDialogEntries();
  L->SetNeedAllDlgs(true);
  // The 15 standard entries stay in front and 68 more follow, from index 15 (Open) to 82 (Close).
  ASSERT_EQ(L->DlgsCaptions()->Count(), 83);
  EXPECT_EQ(L->DlgsCaptions()->Strings(82), Entry("Close|Close|"));
  EXPECT_EQ(L->DlgsCaptions()->Strings(15), Entry("Open|&Open|"));
  // Puts an extra entry at the front and a standard one among the extras. Removal must therefore
  // go by key; cutting the list after 15 entries would leave the wrong ones.
  L->DlgsCaptions()->Exchange(0, 40);
  L->SetNeedAllDlgs(false);
  ASSERT_EQ(L->DlgsCaptions()->Count(), 15);
  for (Integer I = 0; I < 15; ++I)
    EXPECT_FALSE(IsExtraDialogKey(GetDelimitedField(L->DlgsCaptions()->Strings(I), 1, 0))) << I;
}

TEST_F(TrLang, ARemovedComponentLeavesDoNotTranslate) {
  TtrLang* L = NewLang();
  auto* Label = new TLabel(L->Owner());
  Label->SetName("Label1");
  L->DoNotTranslate()->Add("Label1");
  // This item does not name the deleted component, so it has to stay when Label1 goes.
  L->DoNotTranslate()->Add("!TButton");
  // Deleting the label is what the component must notice; the test makes no call on L between this
  // and the check.
  delete Label;
  EXPECT_EQ(TrLangLines(L->DoNotTranslate()), "!TButton");
}

TEST_F(TrLang, LoadingConvertsTabSeparatedDataAndLocales) {
  TtrLang* L = LangOf(ReadForm(std::string(TrLangFormHead) +
                               "    NumOfLanguages = 2\n"
                               "    LangDelim = 9\n"
                               "  end\nend\n"));
  ASSERT_NE(L, nullptr);
  EXPECT_EQ(L->LangDelim(), 1) << "a delimiter of 9 becomes 1 at the end of loading";
  // The loaded count of 2 has not added an empty second text here: the entry still has one column.
  EXPECT_EQ(L->DlgsCaptions()->Strings(0), Entry("Warning|Warning|"));

  // Eleven locale entries of an older form get the four name lists.
  std::string Payload = "stLocales\r\n";
  // K counts from 1 like the locale numbers, while the array of key names starts at 0.
  for (Integer K = 1; K <= 11; ++K) Payload += std::string(LocaleKeyNames[K - 1]) + "\x01x\x01\r\n";
  TtrLang* Old = LangOf(ReadForm(std::string(TrLangFormHead) + "    LangDelim = 1\n    TranslationData = {" +
                                 HexOf(Payload) + "}\n  end\nend\n"));
  ASSERT_NE(Old, nullptr);
  // The 11 loaded entries plus 4 added make 15. Index 10 still holds the loaded x, so existing
  // values are not overwritten.
  ASSERT_EQ(Old->Locales()->Count(), 15);
  EXPECT_EQ(Old->Locales()->Strings(10), Entry("Long Time Format|x|"));
  // List index 14 goes with locale number 15, and the added entry takes the saved system value as
  // its text.
  EXPECT_EQ(Old->Locales()->Strings(14), Entry("Long Day Names|" + Old->SavedLocale(15) + "|"));
  EXPECT_EQ(Old->SavedLocale(15).substr(0, 14), "Sunday,Monday,");
}
