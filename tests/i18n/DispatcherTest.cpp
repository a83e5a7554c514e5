// The language dispatcher: several forms on one language and one file.
#include "I18nTestSupport.h"
#include "TrbTestWriter.h"

#include "platform/rtl/FileNames.h"
#include "tests/support/TempFiles.h"

namespace {
// Joins the lines with "\n" after each one, so a single comparison checks the count, the order and
// the spelling together. An empty list gives "".
std::string DispatcherLines(TStrings* List) {
  std::string S;
  for (Integer I = 0; I < List->Count(); ++I) S += List->Strings(I) + "\n";
  return S;
}

// The list lives on this function's stack and dies on return, while the tests read the names much
// later. SetLangNames therefore has to copy the lines and must not keep the pointer.
void SetNames(TtrLangDispatcher* D, std::initializer_list<const char*> Names) {
  TStringList L;
  for (const char* N : Names) L.Add(N);
  D->SetLangNames(&L);
}
}  // namespace

// Holds one dispatcher on a form of its own. Each test makes further forms with SetupForm and
// links their TtrLang to D when it needs them linked, so the order of linking is the test's own
// choice.
class Dispatcher : public I18nTest {
protected:
  void SetUp() override {
    I18nTest::SetUp();
    DispForm = NewForm<TForm>();
    DispForm->SetName("DispForm");
    // DispForm owns the dispatcher, so no test deletes D. The names set here also matter: the
    // stored form in the broken-file test refers to "DispForm.Disp1".
    D = new TtrLangDispatcher(DispForm);
    D->SetName("Disp1");
  }
  void TearDown() override {
    // The broken-file test installs a lookup that captures this fixture. It must be gone before
    // the fixture is, or a later form read would call into a dead object. For the other tests the
    // reset changes nothing.
    SetFindGlobalComponent(nullptr);
    I18nTest::TearDown();
  }
  // A setup form with Label1 and two languages; Label1 untranslated in the second.
  TtrLang* SetupForm(TTrSetupForm* Form = nullptr) {
    // With no argument the form comes from NewForm and is left to the base fixture. A test that
    // wants to delete the form itself passes in its own.
    if (!Form) Form = NewForm<TTrSetupForm>();
    auto* Lb = new TLabel(Form);
    Lb->SetName("Label1");
    Lb->SetParent(Form);
    Lb->SetCaption("Depth");
    Form->SetCaption("Setup");
    // The form owns the component, and CaptionOf and LabelOf rely on that to get back from the
    // component to its form.
    auto* L = new TtrLang(Form);
    L->SetName("trLang1");
    TStringList N;
    N.Add("English");
    N.Add("Russian");
    L->SetLangNames(&N);
    // An entry is an identifier followed by one text per language, each closed by the delimiter.
    // The form's own caption goes under its class name. Label1 has an empty second text, which the
    // test-mode test needs.
    for (const char* E : {"TTrSetupForm|Setup|Настройка|", "Label1|Depth||"}) L->Captions()->Add(Entry(E));
    return L;
  }
  // Works only for a component owned by a TForm. With another owner the cast gives nullptr and the
  // call on it is undefined.
  static std::string CaptionOf(TtrLang* L) { return dynamic_cast<TForm*>(L->Owner())->Caption(); }
  static std::string LabelOf(TtrLang* L) {
    return dynamic_cast<TLabel*>(L->Owner()->FindComponent("Label1"))->Caption();
  }
  // The tests of this fixture share the folder name "dispatcher", so tests that write files use
  // different file names.
  std::string Path(const std::string& Name) { return TestTempFolder("dispatcher") + "/" + Name; }

  TForm* DispForm = nullptr;
  TtrLangDispatcher* D = nullptr;
};

TEST_F(Dispatcher, LanguagesAndTheirNames) {
  EXPECT_EQ(D->NumOfLanguages(), 1);
  EXPECT_EQ(D->ActiveLanguage(), 1);
  EXPECT_EQ(DispatcherLines(D->LangNames()), "Language N1\n");
  // Growing from 1 to 3 fills the new places with numbered default names, and shrinking to 2 drops
  // the last name and keeps the others.
  D->SetNumOfLanguages(3);
  EXPECT_EQ(DispatcherLines(D->LangNames()), "Language N1\nLanguage N2\nLanguage N3\n");
  D->SetNumOfLanguages(2);
  EXPECT_EQ(DispatcherLines(D->LangNames()), "Language N1\nLanguage N2\n");
  SetNames(D, {"English", "Russian"});
  // The name is matched without regard to case, and Language() then answers with the spelling from
  // the list, not the one passed in.
  D->SetLanguage("rUSSIAN");
  EXPECT_EQ(D->ActiveLanguage(), 2);
  EXPECT_EQ(D->Language(), "Russian");
  // An unknown name throws and leaves the language chosen before it active.
  EXPECT_THROW(D->SetLanguage("French"), ELanguageError);
  EXPECT_EQ(D->Language(), "Russian");
  // A relative file name is the program's own file, beside the executable.
  D->SetFileName("texts.lng");
  EXPECT_EQ(D->FullFileName(), ExeDir() + "texts.lng");
}

TEST_F(Dispatcher, TwoFormsSwitchTogether) {
  SetNames(D, {"English", "Russian"});
  TtrLang* A = SetupForm();
  // The second form is freed by the first one's language-change handler.
  auto* FormB = CreateForm<TTrSetupForm>(nullptr);
  // FormB was made with CreateForm, so the test has to delete it. The handler set further down
  // does that.
  TtrLang* B = SetupForm(FormB);
  Integer Links = 0;
  D->SetOnLinkToDispatcher([&](TObject* Sender, TtrCustomLang* Lang) {
    EXPECT_EQ(Sender, D);
    EXPECT_TRUE(Lang == A || Lang == B);
    ++Links;
  });
  A->SetLangDispatcher(D);
  B->SetLangDispatcher(D);
  // A and B are both linked already. Adding A again and setting the same dispatcher on B must
  // neither call the link handler nor add to the list, so both counts stay at 2.
  D->AddLang(A);
  B->SetLangDispatcher(D);
  EXPECT_EQ(Links, 2);
  EXPECT_EQ(D->LangCount(), 2);

  D->SetActiveLanguage(2);
  EXPECT_EQ(CaptionOf(A), "Настройка");
  EXPECT_EQ(CaptionOf(B), "Настройка");
  EXPECT_EQ(A->ActiveLanguage(), 2);

  // B dies with its form while the dispatcher is in the middle of switching, so the dispatcher
  // must cope with its list shrinking from 2 to 1 during the walk. The handler would delete FormB
  // again if it ran twice, so the test switches just once after setting it.
  A->SetOnChangeLanguage([&](TObject*) { delete FormB; });
  D->SetActiveLanguage(1);
  EXPECT_EQ(CaptionOf(A), "Setup");
  EXPECT_EQ(D->LangCount(), 1);
}

TEST_F(Dispatcher, AValueOutOfRangeChangesNothing) {
  SetNames(D, {"English", "Russian"});
  TtrLang* A = SetupForm();
  TtrLang* B = SetupForm();
  A->SetLangDispatcher(D);
  B->SetLangDispatcher(D);
  try {
    // Two names make the valid range 1 to 2, so 3 is the first value above it. The upper bound in
    // the message follows the number of languages.
    D->SetActiveLanguage(3);
    // FAIL returns from the test at once, so the checks below never run on a dispatcher that
    // accepted the value.
    FAIL() << "accepted";
  } catch (const ELanguageError& E) {
    EXPECT_EQ(E.Message(), "3 - is not a valid property value!\rValue must be within [1..2]!");
  }
  // A linked component with fewer languages refuses before any form changes.
  B->SetNumOfLanguages(1);
  // 2 is within the dispatcher's range but beyond B's single language. A was linked before B, so
  // checking each component just before switching it could change A first. The caption and
  // language checks at the end prove that A was not touched.
  EXPECT_THROW(D->SetActiveLanguage(2), ELanguageError);
  // Refused counts leave the old one in place: after 0 and 256 the dispatcher still has 2
  // languages.
  EXPECT_THROW(D->SetNumOfLanguages(0), ELanguageError);
  EXPECT_THROW(D->SetNumOfLanguages(256), ELanguageError);
  EXPECT_EQ(D->ActiveLanguage(), 1);
  EXPECT_EQ(D->NumOfLanguages(), 2);
  EXPECT_EQ(CaptionOf(A), "Setup");
  EXPECT_EQ(A->ActiveLanguage(), 1);
}

TEST_F(Dispatcher, LinkingLoadsTheTextFileAndTakesItsLanguages) {
  // This component is never linked. It only serves to produce the text file that the dispatcher
  // reads afterwards.
  TtrLang* Writer = SetupForm();
  TStringList N;
  for (const char* Name : {"English", "Deutsch", "Russian"}) N.Add(Name);
  // The names must be three to match the three texts in each entry below, because SetupForm gave
  // the component two.
  Writer->SetLangNames(&N);
  Writer->Captions()->Clear();
  for (const char* E : {"TTrSetupForm|Setup|Einrichtung|Настройка|", "Label1|Depth|Tiefe|Глубина|"})
    Writer->Captions()->Add(Entry(E));
  const std::string File = Path("texts.lng");
  Writer->SaveAllToFile(File, "~!@#");

  // The file name has to be set before the link, since linking is what loads the file.
  D->SetFileName(File);
  TtrLang* A = SetupForm();
  A->SetLangDispatcher(D);
  // The dispatcher began with one language and A with two, so the count of 3 can only come from
  // the file.
  EXPECT_EQ(D->NumOfLanguages(), 3);
  EXPECT_EQ(DispatcherLines(D->LangNames()), "English\nDeutsch\nRussian\n");
  D->SetLanguage("Deutsch");
  // SetupForm stores no German text, so "Einrichtung" and "Tiefe" show that the file's entries
  // replaced A's own.
  EXPECT_EQ(CaptionOf(A), "Einrichtung");
  EXPECT_EQ(LabelOf(A), "Tiefe");
}

TEST_F(Dispatcher, ABinaryFileGoesThroughTheDispatchersReader) {
  TtrLang* Source = SetupForm();
  Source->Captions()->Clear();
  for (const char* E : {"TTrSetupForm|Setup|Einrichtung|", "Label1|Depth|Tiefe|"}) Source->Captions()->Add(Entry(E));
  TStringList N;
  N.Add("English");
  N.Add("Deutsch");
  Source->SetLangNames(&N);
  const std::string File = Path("texts.trb");
  // The file pairs the class name with the description of Source and carries a separate language
  // list holding just English. The checks below tell the two apart: FixedLanguages has one name,
  // LangNames has two.
  WriteBytes(File, TrbBytes({{"TTrSetupForm", DescriptionOf(Source)}}, "English\r\n"));

  D->SetFileName(File);
  // Setting the file name creates no reader yet; it appears when the first component is linked.
  EXPECT_EQ(D->TRBFileManager(), nullptr);
  TtrLang* A = SetupForm();
  A->SetLangDispatcher(D);
  // An ASSERT, because the next line goes through the pointer.
  ASSERT_NE(D->TRBFileManager(), nullptr);
  EXPECT_EQ(DispatcherLines(D->TRBFileManager()->FixedLanguages()), "English\n");
  EXPECT_EQ(DispatcherLines(D->LangNames()), "English\nDeutsch\n");
  D->SetActiveLanguage(2);
  EXPECT_EQ(CaptionOf(A), "Einrichtung");
}

TEST_F(Dispatcher, ABrokenFileStillLetsTheFormOpenWithItsStoredTexts) {
  SetNames(D, {"English", "Russian"});
  const std::string File = Path("broken.trb");
  WriteBytes(File, "TRB file: this is not what it says");
  D->SetFileName(File);
  // The form text names a component on another form, and the reader finds that form through this
  // lookup. Without it "DispForm.Disp1" could not be resolved and the link would stay empty.
  SetFindGlobalComponent([this](const std::string& Name) -> TComponent* {
    return Name == "DispForm" ? DispForm : nullptr;
  });
  // Declared outside the macro, because the statement given to ASSERT_NO_THROW runs in a block of
  // its own.
  TTrSetupForm* Form = nullptr;
  ASSERT_NO_THROW(Form = ReadForm("object TrSetupForm: TTrSetupForm\n"
                                  "  Caption = 'Stored caption'\n"
                                  "  object trLang1: TtrLang\n"
                                  "    NumOfLanguages = 2\n"
                                  "    LangDelim = 1\n"
                                  "    LangDispatcher = DispForm.Disp1\n"
                                  "  end\n"
                                  "end\n"));
  EXPECT_EQ(Form->Caption(), "Stored caption");
  // The failed load does not undo the link. The error reaches the user as one dialog that names
  // the file.
  EXPECT_EQ(LangOf(Form)->LangDispatcher(), D);
  ASSERT_EQ(ShownDialogs().size(), 1u);
  EXPECT_NE(ShownDialogs()[0].Text.find(File), std::string::npos) << ShownDialogs()[0].Text;
}

TEST_F(Dispatcher, TestModeShowsThePaddedFirstTextOfAnUntranslatedEntry) {
  SetNames(D, {"English", "Russian"});
  D->TestModeInfo()->SetActive(true);
  D->TestModeInfo()->SetKind(tmkExpandChars);
  TtrLang* A = SetupForm();
  A->SetLangDispatcher(D);
  D->SetActiveLanguage(2);
  EXPECT_EQ(CaptionOf(A), "Настройка");
  // Label1 has no second text, so its first one is shown with "*" after each character: the 5
  // letters of "Depth" become 10 characters. The form's caption has a translation and is shown
  // unpadded.
  EXPECT_EQ(LabelOf(A), "D*e*p*t*h*");
  // Unlinked, the component no longer sees the dispatcher's test mode.
  A->SetLangDispatcher(nullptr);
  EXPECT_FALSE(A->TestModeOn());
}

TEST_F(Dispatcher, AComponentTakesSharedTextsFromTheFirstOtherOneThatHasThem) {
  SetNames(D, {"English", "Russian"});
  // Linked first: dialog texts of its own, no strings.
  TtrLang* First = SetupForm();
  // Cleared so that index 0 of the dialog texts is certain to be "Warning", which the GetEntryText
  // check below relies on.
  First->DlgsCaptions()->Clear();
  First->DlgsCaptions()->Add(Entry("Warning|Warning|Осторожно|"));
  // Linked second: strings and locales.
  TtrLang* Lender = SetupForm();
  TStringList S;
  S.Add(Entry("SDepth|Depth|Глубина|"));
  Lender->SetStrings(&S);
  Lender->FillStringTable(Lender->IdentifierTable(), 0);  // as the end of loading does
  Lender->Locales()->Add(Entry("Decimal Separator|.|,|"));
  TtrLang* Borrower = SetupForm();
  // These two options let Borrower look in other components linked to the same dispatcher: one for
  // its strings, the other for its dialog texts and locales.
  Borrower->SetOptions(TtrLangOptions{loUseExtUDStrings, loUseExtCommonStrings});

  // Without a dispatcher there is nobody to take them from.
  EXPECT_EQ(Borrower->TextByIdentifier(Borrower->Strings(), "SDepth", true), "");
  EXPECT_EQ(Borrower->TextByIdentifier(Borrower->DlgsCaptions(), "Warning", true), "");

  // The order of linking is the order of the search. First has no strings, so "SDepth" is found in
  // Lender, while "Warning" is found in First.
  First->SetLangDispatcher(D);
  Lender->SetLangDispatcher(D);
  Borrower->SetLangDispatcher(D);
  D->SetActiveLanguage(2);
  // List is one of Borrower's own lists and only tells which kind of text is wanted. The text
  // itself comes from the same kind of list in another component.
  struct Case {
    TStrings* List;
    const char* ID;
    const char* Text;
  };
  // "sdepth" finds the entry "SDepth", so identifiers are matched without regard to case across
  // components too.
  for (const Case& C : {Case{Borrower->Strings(), "sdepth", "Глубина"},
                        Case{Borrower->DlgsCaptions(), "Warning", "Осторожно"},
                        Case{Borrower->Locales(), "Decimal Separator", ","}})
    EXPECT_EQ(Borrower->TextByIdentifier(C.List, C.ID, true), C.Text) << C.ID;
  EXPECT_EQ(Borrower->GetEntryText(Borrower->DlgsCaptions(), 0, true), "Осторожно");
  EXPECT_EQ(Borrower->GetEntryText(Borrower->Locales(), 0, false), ",");
  EXPECT_EQ(Borrower->GetEntryText(Borrower->Locales(), 1, true), "") << "beyond the lender's list";
  EXPECT_EQ(Borrower->TextByIdentifier(Borrower->Strings(), "SNone", true), "");

  // Only the options' lists are taken elsewhere: its own captions stay its own.
  Borrower->SetOptions(TtrLangOptions{loUseExtCommonStrings});
  // With loUseExtUDStrings gone, "SDepth" is no longer found, although Lender is still linked and
  // still has it.
  EXPECT_EQ(Borrower->TextByIdentifier(Borrower->Strings(), "SDepth", true), "");
  EXPECT_EQ(Borrower->TextByIdentifier(Borrower->DlgsCaptions(), "Warning", true), "Осторожно");
}
