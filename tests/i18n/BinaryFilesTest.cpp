// Binary language files: a form's record read into its translation component.
#include "I18nTestSupport.h"
#include "TrbTestWriter.h"

#include "tests/support/TempFiles.h"

#include <functional>

namespace {
// Replaces the content of the list instead of adding to it, so a test knows exactly which entries
// are there.
void SetEntries(TStrings* List, std::initializer_list<const char*> Entries) {
  List->Clear();
  for (const char* E : Entries) List->Add(Entry(E));
}

// Ends each entry with a line feed, so a single comparison covers content, order and count.
std::string Lines(TStrings* List) {
  std::string S;
  for (Integer I = 0; I < List->Count(); ++I) S += List->Strings(I) + "\n";
  return S;
}

// Turns the languages, five of the lists and the extended items into one text, to be compared
// before and after a load. The "#" after each list makes an entry that moved from one list to
// another show up as a difference.
std::string StateOf(TtrLang* L) {
  std::string S = Lines(L->LangNames());
  for (TStringsType T : {stCaptions, stHints, stFonts, stCharSets, stStrings}) S += Lines(L->ListOfType(T)) + "#";
  for (Integer I = 0; I < L->ExtendedTranslations()->Count(); ++I)
    S += L->ExtendedTranslations()->ItemAt(I)->Identifier() + L->ExtendedTranslations()->ItemAt(I)->Values();
  return S;
}
}  // namespace

// Fixture that writes a component's description into a binary file and loads it into another
// component. SecondForm is the usual source and Target the usual destination. They share the form
// class but differ in languages and entries, so whatever arrives from the file can be told from
// what was there before.
class BinaryFiles : public I18nTest {
protected:
  void SetUp() override {
    I18nTest::SetUp();
    // Class registration lasts for the whole program, while SetUp runs before each test, hence the
    // guard.
    RunOnce([] { RegisterClasses({TTrForm1::StaticClass(), TTrForm2::StaticClass()}); });
  }
  // A translation component on a new form of class F with labels Label1 and Label2.
  template <class F>
  TtrLang* LangOn(std::initializer_list<const char*> Names) {
    // The form owns the labels and the translation component, so the tests do not delete them.
    auto* Form = NewForm<F>();
    for (const char* N : {"Label1", "Label2"}) {
      auto* Lb = new TLabel(Form);
      Lb->SetName(N);
      Lb->SetParent(Form);
    }
    auto* L = new TtrLang(Form);
    L->SetName("trLang1");
    TStringList List;
    for (const char* N : Names) List.Add(N);
    L->SetLangNames(&List);
    return L;
  }
  // The form of the second record: its own entries last in the lists.
  TtrLang* SecondForm() {
    TtrLang* L = LangOn<TTrForm2>({"English", "Deutsch"});
    SetEntries(L->Captions(), {"Label1|Depth|Tiefe|", "TTrForm2|Two|Zwei|"});
    SetEntries(L->Hints(), {"Label1|Deep|Tief|", "TTrForm2|Form hint|Formhinweis|"});
    SetEntries(L->Fonts(), {"Label1|Arial|Arial|", "TTrForm2|Tahoma|Verdana|"});
    SetEntries(L->CharSets(), {"Label1|ANSI_CHARSET|ANSI_CHARSET|", "TTrForm2|DEFAULT_CHARSET|RUSSIAN_CHARSET|"});
    TtrExtendedItem* X = L->ExtendedTranslations()->AddItem();
    X->SetIdentifier("Label1.Width");
    X->SetPropertyType(tkInteger);
    X->SetValues(Entry("75|90|"));
    return L;
  }
  // The component a file is loaded into: other languages, entries and items.
  TtrLang* Target() {
    TtrLang* L = LangOn<TTrForm2>({"Language N1"});
    SetEntries(L->Captions(), {"Label1|Old|"});
    TtrExtendedItem* X = L->ExtendedTranslations()->AddItem();
    X->SetIdentifier("Label1.Hint");
    X->SetPropertyType(tkUString);
    X->SetValues(Entry("old|"));
    return L;
  }
  // Returns the full path, because the tests also look for it in error messages. Tests that reuse
  // a name replace the earlier file.
  std::string Write(const std::string& Name, const std::string& Bytes) {
    const std::string File = TestTempFolder("trbfiles") + "/" + Name;
    WriteBytes(File, Bytes);
    return File;
  }
  // The name must belong to a label of this owner; the result of the cast is used without a check.
  static std::string Caption(TComponent* Owner, const char* Name) {
    return dynamic_cast<TLabel*>(Owner->FindComponent(Name))->Caption();
  }
};

TEST_F(BinaryFiles, TheRecordOfTheFormsClassIsReadWithItsOwnEntryFirst) {
  TtrLang* One = LangOn<TTrForm1>({"English", "Deutsch"});
  SetEntries(One->Captions(), {"TTrForm1|One|Eins|"});
  TtrLang* Decoy = LangOn<TTrForm2>({"English", "Deutsch"});
  SetEntries(Decoy->Captions(), {"TTrForm2|Wrong|Falsch|"});
  TtrLang* Two = SecondForm();
  const std::string File =
      Write("forms.trb", TrbBytes({{"TTrForm1", DescriptionOf(One)}, {"ttrform2", DescriptionOf(Decoy)},
                                   {"TTrForm2", DescriptionOf(Two)}},
                                  "Deutsch\r\n"));

  TtrLang* L = Target();
  L->LoadFromBinaryFile(File);
  ASSERT_EQ(L->LangNames()->Count(), 2);
  EXPECT_EQ(L->LangNames()->Strings(1), "Deutsch");
  EXPECT_EQ(L->NumOfLanguages(), 2);
  // The entry of the form itself was written last and has to come out first; the old caption of
  // the target is gone.
  EXPECT_EQ(Lines(L->Captions()), Entry("TTrForm2|Two|Zwei|\nLabel1|Depth|Tiefe|\n"));
  for (TStringsType T : {stHints, stFonts, stCharSets})
    EXPECT_EQ(L->ListOfType(T)->Strings(0).rfind(Entry("TTrForm2|"), 0), 0u) << StringsTypeName(T) << Lines(L->ListOfType(T));
  // Extended items of the record replace the component's.
  ASSERT_EQ(L->ExtendedTranslations()->Count(), 1);
  EXPECT_EQ(L->ExtendedTranslations()->ItemAt(0)->Identifier(), "Label1.Width");
  EXPECT_EQ(L->ExtendedTranslations()->ItemAt(0)->Values(), Entry("75|90|"));
  TForm* Form = dynamic_cast<TForm*>(L->Owner());
  // Loading also applies the texts: the form shows the first language before any switch is made.
  EXPECT_EQ(Form->Caption(), "Two");
  L->SetActiveLanguage(2);
  EXPECT_EQ(Form->Caption(), "Zwei");
  EXPECT_EQ(Caption(Form, "Label1"), "Tiefe");

  // One type only: the other lists stay.
  TtrLang* M = LangOn<TTrForm2>({"English"});
  SetEntries(M->Captions(), {"Label1|Old|"});
  EXPECT_EQ(M->LoadTypeFromFile(stHints, File, true), 2);
  // The caption list was not asked for, so it keeps its old entry although the file holds captions
  // for this class.
  EXPECT_EQ(Lines(M->Captions()), Entry("Label1|Old|\n"));
  EXPECT_EQ(M->Hints()->Strings(0), Entry("TTrForm2|Form hint|Formhinweis|"));
  EXPECT_EQ(Lines(M->LangNames()), "English\nDeutsch\n");  // the record's other language is added
}

TEST_F(BinaryFiles, OnlyTheExactSignatureIsALanguageFile) {
  TtrLang* Two = SecondForm();
  std::string Signature(TRBSignature, TRBSignatureSize);
  Signature[4] = 'F';  // "TRB File: ..."
  const std::string File = Write("case.trb", TrbBytes({{"TTrForm2", DescriptionOf(Two)}}, "", Signature));
  TtrLang* L = Target();
  // Taken before the load, so the last check can show that a refused file leaves no trace in the
  // component.
  const std::string Before = StateOf(L);
  try {
    L->LoadFromBinaryFile(File);
    FAIL() << "loaded";
  } catch (const ELanguageError& E) {
    // The path comes first in the message, so a user who loads several files can see which one was
    // refused.
    EXPECT_EQ(E.Message(), File + ": Unrecognized stream format!");
  }
  EXPECT_EQ(StateOf(L), Before);
}

TEST_F(BinaryFiles, AFileWithoutRecordsKeepsAllButTheFixedLanguages) {
  const std::string File = Write("none.trb", TrbBytes({}, "Russian\r\nEnglish\r\nRussian\r\n"));
  TtrLang* L = Target();
  const std::string Before = StateOf(L);
  TTRBFileManager Reader;
  Reader.LoadFormDataFromFile(L, "TTrForm2", File);
  // The fixed languages of the file stay with the reader and are not added to the component.
  EXPECT_EQ(StateOf(L), Before);
  // The names come out sorted and without repeats: three were written, two remain.
  EXPECT_EQ(Lines(Reader.FixedLanguages()), "English\nRussian\n");
}

TEST_F(BinaryFiles, AMergeRealignsColumnsByLanguageName) {
  // The source has its languages in the opposite order, so copying columns by position would put
  // the German texts under English.
  TtrLang* Source = LangOn<TTrForm2>({"Deutsch", "English"});
  SetEntries(Source->Captions(), {"TTrForm2|Zwei neu|Two new|", "Label1|Tiefe neu|Depth new|"});
  const std::string File = Write("merge.trb", TrbBytes({{"TTrForm2", DescriptionOf(Source)}}));
  TtrLang* L = LangOn<TTrForm2>({"English", "Deutsch"});
  SetEntries(L->Captions(), {"TTrForm2|Two|Zwei|", "Label1|Depth|Tiefe|", "Label2|Only|Nur|"});
  EXPECT_TRUE(L->MergeTypeFromFile(stCaptions, File));
  // "Zwei neu" is the first text in the file and moves to the second column, where the target has
  // Deutsch. Label2 does not occur in the file and keeps its texts.
  EXPECT_EQ(Lines(L->Captions()),
            Entry("TTrForm2|Two new|Zwei neu|\nLabel1|Depth new|Tiefe neu|\nLabel2|Only|Nur|\n"));
  EXPECT_EQ(Lines(L->LangNames()), "English\nDeutsch\n");
}

TEST_F(BinaryFiles, ABrokenFileNamesItselfAndChangesNothing) {
  TtrLang* Two = SecondForm();
  const std::string Good = TrbBytes({{"TTrForm2", DescriptionOf(Two)}});
  // Start of the first record: the signature is followed by four bytes for the empty list of fixed
  // languages.
  const size_t Records = TRBSignatureSize + 4;  // no fixed names
  std::string PastEnd = Good;
  // The record begins with two bytes and the eight characters of "TTrForm2"; the offset follows,
  // low byte first. With FF in its first byte and 10 in its third it is at least 0x1000FF, more
  // than a million, far behind the end of this small file.
  PastEnd[Records + 2 + 8] = '\xFF';  // the offset's low byte
  PastEnd[Records + 2 + 8 + 2] = '\x10';
  // Starts with the signature of a binary component stream, so a check of these four bytes alone
  // would accept it and the error has to come from reading on.
  std::string NotAComponent = TrbBytes({{"TTrForm2", "TPF0 this is not a component"}});
  std::string OtherComponent;
  {
    TtrLang* L = Target();
    // A well-formed description, but of a label. Being readable is not enough; the component must
    // be a translation component.
    OtherComponent = TrbBytes({{"TTrForm2", DescriptionOf(L->Owner()->FindComponent("Label1"))}});
  }
  const struct {
    const char* Name;
    std::string Bytes;
  } Cases[] = {
      {"cut in the signature", Good.substr(0, 20)},
      {"cut in the header", Good.substr(0, TRBSignatureSize + 3)},
      {"cut in a record", Good.substr(0, Records + 6)},
      {"offset past the end", PastEnd},
      {"description cut short", Good.substr(0, Good.size() - 10)},
      {"description not a component", NotAComponent},
      {"description of another component", OtherComponent},
  };
  for (const auto& C : Cases) {
    const std::string File = Write("broken.trb", C.Bytes);
    // A fresh target for each case, so damage done by one broken file cannot hide behind the next.
    TtrLang* L = Target();
    const std::string Before = StateOf(L);
    try {
      L->LoadFromBinaryFile(File);
      ADD_FAILURE() << C.Name << ": loaded";
    } catch (const Exception& E) {
      // The exception may come from different layers, so the base class is caught and just the
      // path is required in the message.
      EXPECT_NE(E.Message().find(File), std::string::npos) << C.Name << ": " << E.Message();
    }
    EXPECT_EQ(StateOf(L), Before) << C.Name;
  }
}

TEST_F(BinaryFiles, HandlersAndComponentsOfTheWritingFormAreLeftOut) {
  TtrLang* Two = SecondForm();
  auto* Form2 = dynamic_cast<TTrForm2*>(Two->Owner());
  // The handler is a method of the writing form. The stream stores it by name, and the form that
  // reads the record need not have such a method.
  Two->SetOnChangeLanguage(TNotifyEvent(Form2, &TTrForm2::LangChanged));
  auto* DispForm = NewForm<TForm>();
  DispForm->SetName("DispForm");
  // The dispatcher sits on a different form, so the stream refers to it by a path of form and
  // component name.
  auto* D = new TtrLangDispatcher(DispForm);
  D->SetName("Disp1");
  TStringList Names;
  Names.Add("English");
  Names.Add("Deutsch");
  D->SetLangNames(&Names);
  Two->SetLangDispatcher(D);
  const std::string Description = DescriptionOf(Two);
  // Makes sure that both references really are in the description; without them the checks at the
  // end would pass without testing anything.
  ASSERT_NE(Description.find("LangChanged"), std::string::npos);
  ASSERT_NE(Description.find("DispForm.Disp1"), std::string::npos);
  const std::string File = Write("handlers.trb", TrbBytes({{"TTrForm2", Description}}));

  TtrLang* L = Target();
  L->LoadFromBinaryFile(File);
  EXPECT_EQ(L->Captions()->Strings(0), Entry("TTrForm2|Two|Zwei|"));
  EXPECT_EQ(L->LangDispatcher(), nullptr);
  EXPECT_FALSE(L->OnChangeLanguage());
}

TEST_F(BinaryFiles, ALegacyRecordReadsAsTheStoredFormDoes) {
  // A description whose translation data is in Windows-1251, as older
  // files hold it.
  TMemoryStream M;
  {
    // The writer buffers its output, so it lives in its own block: leaving the block flushes the
    // last bytes into M before the memory is read below.
    TWriter W(&M, 4096);
    W.WriteSignature();
    W.WritePrefix({}, 0);
    W.WriteStr("TtrLang");
    W.WriteStr("trLang1");
    W.WriteStr("NumOfLanguages");
    W.WriteInteger(2);
    const std::string Payload = I18nBytes("TrSetupCp1251.payload");
    W.WriteStr("TranslationData");
    W.WriteBinary(Payload.data(), static_cast<Integer>(Payload.size()));
    // Two end marks are needed: the first closes the properties, the second the empty list of
    // child components.
    W.WriteListEnd();
    W.WriteListEnd();
  }
  const std::string File =
      Write("legacy.trb", TrbBytes({{"TTrSetupForm", std::string(static_cast<const char*>(M.Memory()),
                                                                  static_cast<size_t>(M.Size()))}}));
  // The same data read from a stored form serves as the reference, so both ways of loading must
  // convert the old text alike.
  TtrLang* Stored = LangOf(ReadForm(I18nData("TrSetupCp1251.form")));
  TtrLang* L = NewLang();
  TTRBFileManager Reader;
  Reader.LoadFormDataFromFile(L, "TTrSetupForm", File);
  EXPECT_EQ(Lines(L->Captions()), Lines(Stored->Captions()));
  // Equal lists alone would not reveal a conversion that is wrong in both, so one word is also
  // checked in readable form.
  EXPECT_NE(Lines(L->Captions()).find("Настройка"), std::string::npos) << Lines(L->Captions());
}

TEST_F(BinaryFiles, WithoutAnOwnerNothingHappens) {
  // The content would be refused if it were read, so the absence of an exception shows that a
  // component without an owner stops before that.
  const std::string File = Write("ownerless.trb", "not a language file");
  TtrLang L(nullptr);
  const std::string Before = StateOf(&L);
  EXPECT_NO_THROW(L.LoadFromBinaryFile(File));
  EXPECT_NO_THROW(L.LoadTypeFromBinaryFile(stCaptions, File));
  // Here the class name is passed in, so it need not come from an owner, and still nothing may be
  // loaded.
  EXPECT_NO_THROW(TTRBFileManager().LoadTypeInto(stCaptions, File, "TTrForm2", &L));
  EXPECT_EQ(StateOf(&L), Before);
}
