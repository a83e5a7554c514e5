// The two translated setup dialogs: their stored translation data is made
// from a readable source (tests/data/i18n/*.trtext), and at language index 1
// they open in Russian, switch back to the stored texts and keep every value.
#include "i18n/trComp.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"
#include "survey/DataConfig.h"
#include "tests/support/Restore.h"
#include "tests/support/TempFiles.h"
#include "tests/views/map/MapDialogTestSupport.h"
#include "ui/uibtn.h"
#include "ui/uicombo.h"
#include "views/map/PseudoSection2d.h"
#include "views/map/PseudoSection2dFiles.h"
#include "views/map/PseudoSetup.h"
#include "views/plangraphs/setupMG.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <memory>

namespace {

// Two levels above the test data folder; the form paths in Dialogs are relative to it.
const std::string SourceDir = std::string(SURVEY_TEST_DATA) + "/../..";

// The payload the source file describes, written by the component itself.
std::string PayloadOf(const std::string& SourceName) {
  TtrLang L(nullptr);
  // Whatever entries the new component starts with would end up in the payload as well, so this
  // list is emptied first.
  L.DlgsCaptions()->Clear();
  TStringList Lines;
  Lines.SetText(ReadAllText(std::string(SURVEY_TEST_DATA) + "/i18n/" + SourceName));
  // The list of the section being read. It stays null until a header names a known list, and lines
  // met while it is null are dropped.
  TStrings* List = nullptr;
  for (Integer I = 0; I < Lines.Count(); ++I) {
    const std::string Line = Lines.Strings(I);
    if (Line.empty() || Line[0] == '#') continue;
    if (Line[0] == '[') {
      // In a header "[Abc]" the closing bracket is at index 4, so substr(1, 3) gives "Abc".
      const std::string Name = Line.substr(1, Line.find(']') - 1);
      // Reset before the search, so that an unknown name fails the check below and its entries are
      // skipped, not added to the section before it.
      List = nullptr;
      for (Integer T = 0; T < StringsTypeCount; ++T)
        if (StringsTypeName(static_cast<TStringsType>(T)) == Name) List = L.ListOfType(static_cast<TStringsType>(T));
      EXPECT_NE(List, nullptr) << SourceName << ": no list " << Name;
      continue;
    }
    if (!List) continue;
    std::string Entry;
    // Tabs part the fields in the source and \x01 ends each one in the entry: "Key", tab, "One",
    // tab, "Two" becomes Key\x01One\x01Two\x01. A line break inside a text is written in the
    // source as the four characters \r\n and becomes a real one here.
    for (const std::string& Field : SplitString(Line, "\t")) Entry += StringReplace(Field, "\\r\\n", "\r\n", {rfReplaceAll}) + '\x01';
    // The key carries no delimiter after it when the entry has no texts.
    List->Add(Entry);
  }
  TMemoryStream M;
  L.WriteTranslationData(&M);
  // The size is passed because the payload is binary: a zero byte would end a plain C string
  // early.
  return std::string(static_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
}

// Gives two upper-case digits per byte, high half first: 0xD0 becomes "D0". The bytes are read as
// unsigned char because a negative char would index outside Digits.
std::string Hex(const std::string& Bytes) {
  static const char* Digits = "0123456789ABCDEF";
  std::string H;
  for (unsigned char C : Bytes) {
    H += Digits[C >> 4];
    H += Digits[C & 15];
  }
  return H;
}

// Where the form's hex digits stand: from after "TranslationData = {" to "}".
bool FindDataBlock(const std::string& Form, size_t& Begin, size_t& End) {
  // Begin ends up just after the opening brace and End on the closing one, so replacing the range
  // between them keeps both braces. Only the first block in the form is found, and the result is
  // false when either the mark or the closing brace is missing.
  const std::string Mark = "TranslationData = {";
  Begin = Form.find(Mark);
  if (Begin == std::string::npos) return false;
  Begin += Mark.size();
  End = Form.find('}', Begin);
  return End != std::string::npos;
}

// Drops all white space, so the way the form wraps and indents its hex lines has no part in the
// comparison. The cast is needed because isspace is undefined for negative char values.
std::string Digits(const std::string& S) {
  std::string D;
  for (char C : S)
    if (!std::isspace(static_cast<unsigned char>(C))) D += C;
  return D;
}

// Null when the component was not found or is not a control. The tests use the result at once, so
// they must ask for controls that exist.
TFont* FontOf(TComponent* C) {
  auto* Ctrl = dynamic_cast<TControl*>(C);
  return Ctrl ? Ctrl->Font() : nullptr;
}

// Source is a file name in the i18n folder of the test data; Form is a path below SourceDir.
struct TDialogData {
  const char* Source;
  const char* Form;
};
const TDialogData Dialogs[] = {{"PseudoSetup.trtext", "views/map/PseudoSetup.form"},
                               {"setupMG.trtext", "views/plangraphs/setupMG.form"}};

TEST(SetupTranslation, StoredDataIsMadeFromItsSource) {
  // Being set is enough, whatever the value: even "0" makes the test rewrite the forms instead of
  // comparing them.
  const bool Write = std::getenv("SURVEY_WRITE_TRANSLATION_DATA") != nullptr;
  for (const TDialogData& D : Dialogs) {
    const std::string Path = SourceDir + "/" + D.Form;
    std::string Form = ReadAllText(Path);
    size_t Begin = 0, End = 0;
    ASSERT_TRUE(FindDataBlock(Form, Begin, End)) << D.Form;
    const std::string H = Hex(PayloadOf(D.Source));
    if (Write) {
      std::string Block;
      // Each line holds 64 digits, that is 32 bytes; 100 digits give one line of 64 and one of 36.
      // The closing brace follows the last digit directly.
      for (size_t I = 0; I < H.size(); I += 64) Block += "\n      " + H.substr(I, 64);
      Form.replace(Begin, End - Begin, Block);
      // Binary mode keeps the form's line ends as they were read. The temporary stream is closed
      // at the end of this statement, so the file is complete before the next dialog is handled.
      std::ofstream(Path, std::ios::binary) << Form;
      continue;
    }
    // Case counts here: stored digits must be upper case, as Hex writes them.
    EXPECT_EQ(Digits(Form.substr(Begin, End - Begin)), H)
        << D.Form << " is not what " << D.Source
        << " gives: run views_tests with SURVEY_WRITE_TRANSLATION_DATA=1 to write it";
  }
}

class TranslatedSetup : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterMapDialogs();
    ClearDialogAnswers();
  }
  // Caption and hint of every component, by name.
  static std::map<std::string, std::string> Texts(TForm* F) {
    // The empty key holds the form's own caption; it cannot clash with a component's key, which
    // ends in ".Caption" or ".Hint".
    std::map<std::string, std::string> T{{"", F->Caption()}};
    for (Integer I = 0; I < F->ComponentCount(); ++I) {
      TComponent* C = F->Components(I);
      // An edit's caption is its text: a value, compared on its own.
      T[C->Name() + ".Caption"] = TtrCustomLang::HasProperty(C, "Caption", trStringKinds) &&
                                          !dynamic_cast<TCustomEdit*>(C)
                                       ? ReadStringPropertyText(C, "Caption")
                                       : "";
      T[C->Name() + ".Hint"] = ReadStringPropertyText(C, "Hint");
    }
    return T;
  }
  // Reads through the first TtrLang among the components of the form that owns C. The result is
  // empty when the owner is not a form or has no such component.
  static std::string ReadStringPropertyText(TComponent* C, const std::string& Name) {
    TtrLang* L = nullptr;
    if (auto* F = dynamic_cast<TForm*>(C->Owner()))
      for (Integer I = 0; I < F->ComponentCount() && !L; ++I) L = dynamic_cast<TtrLang*>(F->Components(I));
    return L ? L->ReadStringPropertyByName(C, Name) : "";
  }
};

TEST_F(TranslatedSetup, StoredListsHoldTheFormsComponents) {
  std::unique_ptr<TPseudosetupForm> D(CreateForm<TPseudosetupForm>(nullptr));
  ASSERT_NE(D->trLang1, nullptr);
  TtrLang* L = D->trLang1;
  // One count for each list type, in the order of TStringsType up to stCharSets. An entry added to
  // or taken from the source changes these numbers too.
  const Integer Counts[] = {19, 26, 0, 8, 0, 15, 0, 3, 0, 0, 8};
  for (Integer T = 0; T <= stCharSets; ++T)
    EXPECT_EQ(L->ListOfType(static_cast<TStringsType>(T))->Count(), Counts[T]) << StringsTypeName(TStringsType(T));
  EXPECT_EQ(L->NumOfLanguages(), 2);
  EXPECT_EQ(L->LangNames()->Strings(1), "Language N2");
  // Every key names a component of the form (or the form) and a property.
  for (Integer T = 0; T <= stCharSets; ++T) {
    TStrings* List = L->ListOfType(static_cast<TStringsType>(T));
    if (T == stDlgsCaptions) continue;
    for (Integer I = 0; I < List->Count(); ++I) {
      // The key runs up to the first \x01, and the component's name up to the first dot in the
      // key. Where either mark is absent, find gives npos and substr keeps the whole string.
      const std::string Key = List->Strings(I).substr(0, List->Strings(I).find('\x01'));
      const std::string Name = Key.substr(0, Key.find('.'));
      EXPECT_TRUE(Name == "TPseudosetupForm" || D->FindComponent(Name)) << Key;
    }
  }
  std::unique_ptr<TsetMG> G(CreateForm<TsetMG>(nullptr));
  ASSERT_NE(G->trLang1, nullptr);
  const Integer MGCounts[] = {16, 25, 0, 2, 9, 15, 0, 10, 0, 0, 2};
  for (Integer T = 0; T <= stCharSets; ++T)
    EXPECT_EQ(G->trLang1->ListOfType(static_cast<TStringsType>(T))->Count(), MGCounts[T])
        << StringsTypeName(TStringsType(T));
  // Every caption and hint entry names the form or one of its components,
  // and every component with a caption or a hint has its entry.
  for (TStrings* List : {G->trLang1->Captions(), G->trLang1->Hints()}) {
    // Collected so that the check can run both ways: from entries to components here, from
    // components to entries below.
    std::set<std::string> Keys;
    for (Integer I = 0; I < List->Count(); ++I) {
      const std::string Key = List->Strings(I).substr(0, List->Strings(I).find('\x01'));
      EXPECT_TRUE(Key == "TsetMG" || G->FindComponent(Key)) << Key;
      Keys.insert(Key);
    }
    const char* Prop = List == G->trLang1->Captions() ? "Caption" : "Hint";
    for (Integer I = 0; I < G->ComponentCount(); ++I) {
      TComponent* C = G->Components(I);
      // No entry is asked of edits, of combo boxes in the captions list, or of the language
      // component itself.
      if (TtrCustomLang::HasProperty(C, Prop, trStringKinds) && !dynamic_cast<TCustomEdit*>(C) &&
          !(List == G->trLang1->Captions() && dynamic_cast<TCustomComboBox*>(C)) &&
          !dynamic_cast<TtrCustomLang*>(C)) {
        EXPECT_TRUE(Keys.count(C->Name())) << Prop << " of " << C->Name();
      }
    }
  }
  // Languages are numbered from 1 here, while LanguageIndex counts from 0: index 1 opens a form in
  // language 2. The switch goes through the stored lists, so an entry without a component would
  // show up in RemovedEntries.
  G->trLang1->SetActiveLanguage(2);
  EXPECT_EQ(G->trLang1->RemovedEntries(), nullptr) << "every entry matches a component";
}

TEST_F(TranslatedSetup, ContourSetupOpensInRussianAndComesBack) {
  // Created before LanguageIndex changes, since a form takes its language when it is created. Its
  // texts are the reference for every switch back below.
  std::unique_ptr<TPseudosetupForm> English(CreateForm<TPseudosetupForm>(nullptr));
  const auto Stored = Texts(English.get());
  EXPECT_EQ(English->Caption(), "Contour-section setup") << "index 0 shows the form as stored";
  EXPECT_EQ(FontOf(English->FindComponent("GroupBox1"))->Charset(), RUSSIAN_CHARSET);

  // Declared before the form, so the index is put back only after the form is destroyed.
  TRestore KeepLanguage(LanguageIndex, 1);
  std::unique_ptr<TPseudosetupForm> D(CreateForm<TPseudosetupForm>(nullptr));
  EXPECT_EQ(D->trLang1->ActiveLanguage(), 2);
  EXPECT_EQ(D->Caption(), "Настройка контурного разреза");
  EXPECT_EQ(D->uiPicBtn3->Caption(), "Применить");
  EXPECT_EQ(D->uiPicBtn4->Caption(), "Отмена");
  EXPECT_EQ(D->BitBtn1->Caption(), "Уровни");
  EXPECT_EQ(D->PSLinesVisible->Hint(), "Включает и выключает изолинии \r\nна цветной контурной карте.");
  auto* Group = dynamic_cast<TGroupBox*>(D->FindComponent("GroupBox3"));
  ASSERT_NE(Group, nullptr);
  EXPECT_EQ(Group->Caption(), "Пределы данных");
  EXPECT_EQ(D->PSLinesVisible->Caption(), "") << "no text in either language: left as it is";
  // Font names stay (the second texts are empty); the second language's
  // character set is 1, set on the controls with their own font only.
  for (const char* Name : {"GroupBox1", "GroupBox2", "GroupBox3", "uiPicBtn3", "uiPicBtn4"}) {
    auto* C = dynamic_cast<TControl*>(D->FindComponent(Name));
    ASSERT_NE(C, nullptr) << Name;
    EXPECT_EQ(FontOf(C)->Charset(), DEFAULT_CHARSET) << Name;
    EXPECT_EQ(FontOf(C)->Name(), "MS Sans Serif") << Name;
    EXPECT_FALSE(C->ParentFont()) << Name;
  }
  EXPECT_TRUE(D->Button1->ParentFont()) << "a control with ParentFont keeps it";
  EXPECT_TRUE(D->BitBtn1->ParentFont());

  // Values typed in the dialog survive switching languages: 2, 1, 2, 1.
  D->PSLeftval->SetValue(17);
  D->PSLevNum->SetValue(9);
  D->PSLinesVisible->SetChecked(true);
  D->PSExtMin->SetText("-3.5");
  D->PSExtMax->SetText("120");
  D->trLang1->SetActiveLanguage(1);
  EXPECT_EQ(Texts(D.get()), Stored) << "every caption and hint as stored";
  EXPECT_EQ(FontOf(Group)->Charset(), RUSSIAN_CHARSET);
  // The second round would show a first round that had altered the stored texts while applying
  // them.
  D->trLang1->SetActiveLanguage(2);
  D->trLang1->SetActiveLanguage(1);
  EXPECT_EQ(Texts(D.get()), Stored);
  EXPECT_EQ(D->PSLeftval->Value(), 17);
  EXPECT_EQ(D->PSLevNum->Value(), 9);
  EXPECT_TRUE(D->PSLinesVisible->Checked());
  EXPECT_EQ(D->PSExtMin->Text(), "-3.5");
  EXPECT_EQ(D->PSExtMax->Text(), "120");
  EXPECT_EQ(D->trLang1->RemovedEntries(), nullptr) << "every entry matches a component";
}

TEST_F(TranslatedSetup, GraphicsSetupKeepsItsChoices) {
  TRestore KeepLanguage(LanguageIndex, 1);
  std::unique_ptr<TsetMG> D(CreateForm<TsetMG>(nullptr));
  EXPECT_EQ(D->Caption(), "Настройка графиков");
  EXPECT_EQ(D->Button3->Caption(), "Закрыть");
  ASSERT_EQ(D->ComboBox1->Items()->Count(), 3);
  EXPECT_EQ(D->ComboBox1->Items()->Strings(0), "Интерполяция");
  // Counted while the form is in Russian, and compared again after the switch to English and back.
  const Integer ColourItems = D->uiColorComboBox1->Items()->Count();
  EXPECT_GT(ColourItems, 3) << "the colour names carry data and stay";

  // The last of the three items, so a switch that refills the list and falls back to no choice or
  // to the first would be noticed.
  D->ComboBox1->SetItemIndex(2);
  // Eight different colours, so a choice lost or moved to another box cannot go unseen.
  const TColor Colours[] = {clRed, clNavy, clYellow, clBlack, clLime, clFuchsia, clSilver, clTeal};
  TuiColorComboBox* Combos[] = {D->uiColorComboBox1, D->uiColorComboBox2, D->uiColorComboBox3,
                                D->uiColorComboBox4, D->uiColorComboBox5, D->uiColorComboBox6,
                                D->uiColorComboBox7, D->uiColorComboBox8};
  for (Integer I = 0; I < 8; ++I) Combos[I]->SelectColor(Colours[I]);
  D->trLang1->SetActiveLanguage(1);
  EXPECT_EQ(D->Caption(), "Graphics setup");
  EXPECT_EQ(D->ComboBox1->Items()->Strings(2), "Random");
  EXPECT_EQ(D->ComboBox1->ItemIndex(), 2);
  D->trLang1->SetActiveLanguage(2);
  EXPECT_EQ(D->ComboBox1->Items()->Strings(2), "Случайный");
  EXPECT_EQ(D->ComboBox1->ItemIndex(), 2);
  for (Integer I = 0; I < 8; ++I) {
    EXPECT_EQ(Combos[I]->SelectedColor(), Colours[I]) << I;
    EXPECT_EQ(Combos[I]->Items()->Count(), ColourItems) << I;
  }
}

// A language whose locale sets "," as the decimal separator changes what
// users read, not the files and settings strings the program writes.
TEST_F(TranslatedSetup, LocalesLeaveFilesAndSettingsExact) {
  // Switching the language below changes the global FormatSettings; this puts them back for the
  // tests that follow.
  TRestore KeepSettings(FormatSettings);
  std::unique_ptr<TPseudosetupForm> D(CreateForm<TPseudosetupForm>(nullptr));
  TtrLang* L = D->trLang1;
  TStringList Lo;
  // The key is followed by one text per language: "." for the first and ",x" for the second. Of
  // the second only the comma becomes the separator, as the assertion below expects.
  Lo.Add("Decimal Separator\x01.\x01,x\x01");
  L->SetLocales(&Lo);
  L->SetChangeLocales(true);
  L->SetActiveLanguage(2);
  // Without the comma in force, the checks that follow would pass without testing anything.
  ASSERT_EQ(FormatSettings.DecimalSeparator, ',');

  TMapLevelSet Set;
  // Three levels bound four areas: below -0.25, the two between levels, and above 12.5. So there
  // is one fill colour more than there are levels.
  Set.Levels = {-0.25, 0.1, 12.5};  // the file holds 15 digits
  Set.LineColors = {clBlack, clRed, clBlue};
  Set.LineFlags = {true, true, false};
  Set.FillColors = {clWhite, clYellow, clLime, clAqua};
  const std::string Name = TestTempFolder("level_files") + "/locale.lvl";
  WriteLevelFile(Name, Set);
  // No comma may stand anywhere in the file, so none can have come from a number.
  EXPECT_EQ(ReadAllText(Name).find(','), std::string::npos);
  TMapLevelSet Back;
  ASSERT_TRUE(ReadLevelFile(Name, Back));
  // Compared exactly: 0.1 has no exact binary form, yet its 15 digits read back as the same
  // double.
  EXPECT_EQ(Back.Levels, Set.Levels);

  auto M = NewMap();
  LoadSmallMap(M.get());
  // Both limits have a fraction, so a decimal separator must be written for each.
  M->FUserMin = 0.05;
  M->FUserMax = 250.5;
  M->FFixedLimits = true;
  const std::string S = M->SettingsToString();
  EXPECT_EQ(S.find(','), std::string::npos) << S;
  auto B = NewMap();
  // Read back while the comma is still the user's separator, so reading is tested as well as
  // writing.
  ASSERT_TRUE(B->SettingsFromString(S)) << S;
  EXPECT_EQ(B->FUserMin, 0.05);
  EXPECT_EQ(B->FUserMax, 250.5);
  // Writing the copy again compares every setting the string carries, not just the two limits.
  EXPECT_EQ(B->SettingsToString(), S);
}

}  // namespace

TEST_F(TranslatedSetup, TranslationsTravelThroughALanguageFile) {
  std::unique_ptr<TPseudosetupForm> D(CreateForm<TPseudosetupForm>(nullptr));
  TtrLang* L = D->trLang1;
  const auto English = Texts(D.get());
  const std::string File = TestTempFolder("setup-language-file") + "/contour-setup.lng";
  // The second argument is the mark that ends each text in the file.
  L->SaveAllToFile(File, "~!@#");
  // A translator edits two Russian captions.
  std::string Text = ReadAllText(File);
  // With the mark included, the search matches only where the text ends, not the start of a longer
  // one such as "Применить сейчас". Sizes and positions are in bytes, as find and replace count
  // them.
  const std::string Apply = "Применить~!@#", Cancel = "Отмена~!@#";
  ASSERT_NE(Text.find(Apply), std::string::npos);
  Text.replace(Text.find(Apply), Apply.size(), "Применить сейчас~!@#");
  WriteAllText(File, Text);

  // One language loaded back: English stays as it is, Russian shows the edit.
  L->LoadLanguageFromFile(File, "Language N2");
  EXPECT_EQ(Texts(D.get()), English);
  L->SetActiveLanguage(2);
  // A copy that can be changed: the merge below adds its own edit to it.
  auto Russian = Texts(D.get());
  EXPECT_EQ(D->uiPicBtn3->Caption(), "Применить сейчас");
  EXPECT_EQ(D->uiPicBtn4->Caption(), "Отмена");
  {
    // A form freshly opened in Russian has the stored texts, without the edit loaded into the
    // first form. The inner block ends the change of LanguageIndex before the test goes on.
    TRestore KeepLanguage(LanguageIndex, 1);
    std::unique_ptr<TPseudosetupForm> Fresh(CreateForm<TPseudosetupForm>(nullptr));
    auto Expected = Texts(Fresh.get());
    Expected["uiPicBtn3.Caption"] = "Применить сейчас";
    EXPECT_EQ(Russian, Expected) << "nothing else changed";
  }

  // Merged into the open dialog: it shows the new text at once.
  Text.replace(Text.find(Cancel), Cancel.size(), "Отменить~!@#");
  WriteAllText(File, Text);
  // Language 2 is active and is not set again: the merge itself must refresh the form.
  EXPECT_TRUE(L->MergeFromFile(File));
  EXPECT_EQ(D->uiPicBtn4->Caption(), "Отменить");
  Russian["uiPicBtn4.Caption"] = "Отменить";
  EXPECT_EQ(Texts(D.get()), Russian);

  // The whole file loaded with clearing: the same lists and languages.
  L->LoadAllFromFile(File, true);
  EXPECT_EQ(L->LangNames()->Text(), "Language N1\r\nLanguage N2\r\n");
  EXPECT_EQ(L->Captions()->Count() + L->Hints()->Count(), 19 + 26);
  EXPECT_EQ(Texts(D.get()), Russian);
  L->SetActiveLanguage(1);
  // None of the three loads may have touched the texts of the first language.
  EXPECT_EQ(Texts(D.get()), English);
}
