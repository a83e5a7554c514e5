// Applying a language to a form, test mode, the default language, character
// sets, the string tables, dialog entries and translated resource strings.
#include "i18n/trCompTables.h"
#include "i18n/trCompTestMode.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/i18n/I18nTestSupport.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

namespace {
// Opens the form and its translation component and closes neither: a test appends the properties
// and then two "end" lines.
const char* const FormHead =
    "object TrSetupForm: TTrSetupForm\n"
    "  object trLang1: TtrLang\n";

// Runs Do and returns the message of the ELanguageError it raises. The fixed text for the case
// without an exception matches no expected message, so a call that wrongly succeeds fails the
// comparison. Exceptions of other types pass through to the test framework.
template <class F>
std::string MessageOf(F Do) {
  try {
    Do();
  } catch (const ELanguageError& E) {
    return E.Message();
  }
  return "(no ELanguageError)";
}
}  // namespace

// Fixture for tests that build a translation component in code or read one from form text, switch
// its language and then look at the controls, tables and global settings that the switch should
// have changed.
class Apply : public I18nTest {
protected:
  // A two-language component on a fresh form.
  TtrLang* TwoLanguages() {
    TtrLang* L = NewLang();
    L->SetNumOfLanguages(2);
    return L;
  }
};

TEST_F(Apply, TestModeKinds) {
  struct TCase {
    TTestModeKind Kind;
    Integer Percent;
    const char* Text;
    const char* Expected;
  };
  // The percentage gives the number of fillers relative to the characters, and the later
  // characters get them first: 50 % of "abcd" is two stars, after "c" and "d". The cap of 1000 %
  // gives "ab" twenty stars, ten after each letter.
  const TCase Cases[] = {
      {tmkFlipCase, 0, "Hello", "hELLO"},
      {tmkFlipCase, 0, "Привет 1a", "пРИВЕТ 1A"},  // per character, UTF-8 stays valid
      {tmkExpandChars, 100, "abc", "a*b*c*"},
      {tmkExpandChars, 50, "abcd", "abc*d*"},
      {tmkExpandChars, 100, "абв", "а*б*в*"},
      {tmkExpandChars, -50, "abc", "abc"},  // a negative percent is 0, not negative counts
      {tmkExpandChars, 2000000000, "ab", "a**********b**********"},  // at most 1000 %
      {tmkExpandChars, 100, "", ""},
  };
  // One Info serves all the cases, so the loop sets both kind and percentage each time and nothing
  // carries over from the case before.
  TTestModeInfo Info;
  for (const TCase& C : Cases) {
    Info.SetKind(C.Kind);
    Info.SetExpandCharsPercent(C.Percent);
    const std::string R = TestModeTextOf(C.Text, Info);
    EXPECT_EQ(R, C.Expected) << C.Text << " at " << C.Percent;
    EXPECT_TRUE(IsValidUtf8(R));
  }
  Info.SetKind(tmkExpandWidth);
  Info.SetExpandWidthPercent(0);
  // This kind turns the text into upper case before it adds fillers, so even 0 % changes "abc".
  EXPECT_EQ(TestModeTextOf("abc", Info), "ABC") << "the upper case is as wide already";
  Info.SetExpandWidthPercent(100);
  const std::string Wide = TestModeTextOf("Open file", Info);
  EXPECT_GT(Wide.size(), std::string("OPEN FILE").size());
  EXPECT_NE(Wide.find('*'), std::string::npos);
  // A filler without width never reaches the target: the loop still ends.
  Info.SetPaddingChar("\xE2\x80\x8B");  // zero-width space
  // Returning at all is the main point here. The start of the text is compared because the number
  // of invisible fillers is of no interest.
  EXPECT_TRUE(StartsStr("OPEN", TestModeTextOf("Open file", Info)));
}

TEST_F(Apply, DefaultLanguageCharsetsAndLocales) {
  TtrLang* L = TwoLanguages();
  const std::string E = Entry("Button1|Open||");
  // The second text of the entry is empty. It stays empty until UseDefaultLanguage lets the
  // default language, here the first, stand in for it.
  EXPECT_EQ(L->GetLanguageText(E, 1, 2), "");
  L->SetUseDefaultLanguage(true);
  EXPECT_EQ(L->GetLanguageText(E, 1, 2), "Open");
  // With two languages the valid values are 1 and 2, so 0 and 3 lie just outside on either side.
  L->SetDefaultLanguage(0);
  L->SetDefaultLanguage(3);
  EXPECT_EQ(L->DefaultLanguage(), 1) << "out of range: kept";

  // The entry is keyed by the form's class name, and its texts are character set names, one per
  // language. ActiveCharset returns the number of the active one: 204 for RUSSIAN_CHARSET, 0 for
  // ANSI_CHARSET.
  L->CharSets()->Add(Entry("TTrSetupForm|ANSI_CHARSET|RUSSIAN_CHARSET|"));
  L->SetActiveLanguage(2);
  EXPECT_EQ(L->ActiveCharset(), 204);
  L->SetActiveLanguage(1);
  EXPECT_EQ(L->ActiveCharset(), 0);
  EXPECT_EQ(WideToCharsetText(CharsetTextToWide("Привет", 204), 204), "Привет") << "no re-encoding";

  // Switching this on fills the empty list with the standard entries. Switching it off does not
  // clear them, so a second switch must not add another fifteen.
  L->SetChangeLocales(true);
  ASSERT_EQ(L->Locales()->Count(), 15);
  EXPECT_EQ(L->Locales()->Strings(2), Entry("Decimal Separator|.|"));
  L->SetChangeLocales(false);
  L->SetChangeLocales(true);
  EXPECT_EQ(L->Locales()->Count(), 15) << "a list with entries gets none";
}

TEST_F(Apply, StringTables) {
  TtrLang* L = TwoLanguages();
  TStringList S;
  // "SHello" and "shello" differ only in case, so they are equal identifiers with different texts.
  // The order of adding decides which one a lookup returns.
  for (const char* E : {"SHello|Hello|Privet|", "SOpen|Open||", "shello|Later|Pozzhe|", "SBye|Bye|Poka|"})
    S.Add(Entry(E));
  L->SetStrings(&S);
  auto* Ids = L->IdentifierTable();
  // The second argument is the sort order: 0 sorts by identifier, and 1, used further down, by the
  // text of the first language, which TranslateByText searches.
  L->FillStringTable(Ids, 0);
  EXPECT_EQ(Ids->ValueByID("shello", 2), "Privet") << "any case; the first of equal identifiers wins";
  EXPECT_EQ(Ids->ValueByID("SNone", 2), "");
  EXPECT_EQ(Ids->ValueByID("SBye", 5), "") << "a language beyond the texts";
  // The sorted order is SBye, SHello, shello, SOpen. The repeated identifier keeps its own place,
  // which puts SOpen at 3.
  EXPECT_EQ(Ids->IndexOfID("SOPEN"), 3) << "sorted by identifier";
  EXPECT_EQ(Ids->FindID("sopen"), 3);

  TtrStringsCollection Res(TtrStringsCollectionItem::StaticClass(), L);
  L->FillStringTable(&Res, 1);
  EXPECT_EQ(Res.TranslateByText("Hello", 2), "Privet");
  EXPECT_EQ(Res.TranslateByText("hello", 2), "hello") << "case matters";
  EXPECT_EQ(Res.TranslateByText("Nothing", 2), "Nothing");
  // An entry that is found but has no translation gives an empty text, while a text that is not in
  // the table, as in the line above, comes back unchanged.
  EXPECT_EQ(Res.TranslateByText("Open", 2), "");
  TTestModeInfo Info;
  Info.SetActive(true);
  Info.SetKind(tmkFlipCase);
  L->SetTestModeInfo(&Info);
  EXPECT_EQ(Res.TranslateByText("Open", 2), "oPEN") << "test mode shows what is missing";
  // Info is a local object, so it is detached as soon as the check is done, and the calls below
  // run without test mode.
  L->SetTestModeInfo(nullptr);

  EXPECT_EQ(MessageOf([&] { L->SetResourceLanguageIndex(0); }),
            "0 - is not a valid property value!\rValue must be within [1..2]!");
  EXPECT_EQ(MessageOf([&] { L->SetResourceLanguageIndex(3); }),
            "3 - is not a valid property value!\rValue must be within [1..2]!");
  // The resource string table takes the chosen language as its sort order, which SortID reports.
  L->SetResourceLanguageIndex(2);
  EXPECT_EQ(L->ResourceStringTable()->SortID(), 2);

  L->SetNumOfLanguages(3);
  L->Strings()->Add("KeyAlone");
  L->CompleteKeyedLists();
  // A bare key is filled up to one empty text per language: one delimiter after the key and one
  // after each of the three texts make four.
  EXPECT_EQ(L->Strings()->Strings(4), "KeyAlone\x01\x01\x01\x01");
}

TEST_F(Apply, IdentifierTableLookupsAgreeWithAScan) {
  // Enough identifiers for the lookup table's slots to collide: every kind
  // of identifier (repeated in another case, non-ASCII, long) is found as a
  // scan of the sorted table finds it, the first of equal ones.
  TtrLang* L = TwoLanguages();
  TStringList S;
  std::vector<std::string> Ids;
  for (int K = 0; K < 3000; ++K) {
    // 7919 and 3001 have no common factor, so the numbers differ for all 3000 values of K and come
    // in scattered order. The remainder is at most 3000, which is why "S3001" can serve below as
    // an identifier that is not there.
    std::string Id = "S" + IntToStr((K * 7919) % 3001);
    if (K % 7 == 0) Id = UpperCase(Id) + "X";
    if (K % 11 == 0) Id += "Привет";
    if (K % 13 == 0) Id += std::string(70, 'q');
    // K / 2 is below K, so the index is valid once the list has an entry; K = 0 is also divisible
    // by 17 and needs the check for an empty list. The earlier identifier replaces the new one
    // together with its suffixes.
    if (K % 17 == 0 && !Ids.empty()) Id = LowerCase(Ids[static_cast<size_t>(K / 2)]);  // a repeat
    Ids.push_back(Id);
    S.Add(Entry(Id + "|T" + IntToStr(K) + "|R" + IntToStr(K) + "|"));
  }
  // The bytes around 'A'..'Z', and long identifiers alike in their first bytes.
  for (const char* Id : {"Id@", "Id[", "LongerThanEightA@Z[", "Z", "APrefixOfTwentyFourBytes_1", "APrefixOfTwentyFourBytes_2"}) {
    Ids.push_back(Id);
    S.Add(Entry(std::string(Id) + "|x|y|"));
  }
  L->SetStrings(&S);
  auto* T = L->IdentifierTable();
  L->FillStringTable(T, 0);
  for (const std::string& Id : Ids) {
    for (const std::string& Q : {Id, UpperCase(Id), LowerCase(Id)}) {
      const Integer I = T->IndexOfID(Q);
      // Must come before the comparisons, because ItemAt below needs a valid position.
      ASSERT_GE(I, 0) << Q;
      ASSERT_EQ(T->FindID(Q), I) << Q;
      ASSERT_EQ(T->ValueByID(Q, 2), T->ItemAt(I)->Text(2)) << Q;
    }
  }
  // Near misses. Setting the lower-case bit on every byte would turn "@" into "`" and "[" into
  // "{", so "id`" would wrongly match "Id@"; folding may touch letters only.
  for (const std::string& Q : std::vector<std::string>{"", "S", "S3001", "s1y", std::string(70, 'q'), "id`", "ID{", "longerthaneighta`z{", "z`", "aprefixoftwentyfourbytes_3"})
    EXPECT_EQ(T->FindID(Q), -1) << Q;

  // Deleting an item or sorting by another order drops the lookup table: the
  // identifiers are still found where they now stand.
  T->Delete(0);
  for (Integer I : {0, 5, 1000}) EXPECT_EQ(T->FindID(T->ItemAt(I)->ID()), T->IndexOfID(T->ItemAt(I)->ID()));
  // Brings back the item deleted above, so that the whole of Ids can be looked up again.
  L->FillStringTable(T, 0);
  T->Sort([](TCollectionItem* A, TCollectionItem* B, void*) -> Integer {
    // B is compared with A, which gives descending order, the opposite of what a lookup by
    // identifier expects.
    return CompareStr(static_cast<TtrStringsCollectionItem*>(B)->ID(), static_cast<TtrStringsCollectionItem*>(A)->ID());
  }, nullptr);
  for (const std::string& Id : Ids) {
    const Integer I = T->FindID(Id);
    // In this foreign order a lookup may miss, but a position it does return must hold the
    // identifier asked for.
    ASSERT_TRUE(I < 0 || AnsiSameText(T->ItemAt(I)->ID(), Id)) << Id << ": a position from before the sort";
  }
  // Restores the table's own order, after which lookup and scan have to agree again for each
  // identifier.
  T->Resort();
  for (const std::string& Id : Ids) ASSERT_EQ(T->FindID(Id), T->IndexOfID(Id)) << Id;
}

TEST_F(Apply, IdentifierLookupAndDialogEntries) {
  TtrLang* L = TwoLanguages();
  L->SetNeedAllDlgs(true);
  ASSERT_EQ(L->DlgsCaptions()->Count(), 83);
  EXPECT_TRUE(StartsStr(Entry("Close|Close|"), L->DlgsCaptions()->Strings(82)));
  L->SetNeedAllDlgs(false);
  EXPECT_EQ(L->DlgsCaptions()->Count(), 15);

  // A list reordered, or missing keys: every key once, nothing doubled.
  L->SetNeedAllDlgs(true);
  // Moves one of the fifteen basic keys to the far end and an extra key to the front, so removing
  // the extras by position would delete the wrong entries.
  L->DlgsCaptions()->Exchange(0, 80);
  L->DlgsCaptions()->Delete(5);
  L->DlgsCaptions()->Delete(40);
  L->SetNeedAllDlgs(false);
  // Position 5 held a basic key and position 40 an extra one, so one of the fifteen is gone: 14
  // remain.
  EXPECT_EQ(L->DlgsCaptions()->Count(), 14) << "the extra keys go wherever they stand";
  L->SetNeedAllDlgs(true);
  ASSERT_EQ(L->DlgsCaptions()->Count(), 83);
  TStringList Keys;
  Keys.SetSorted(true);
  // Repeated keys are dropped on adding, so a count of 83 proves that no key occurs twice.
  Keys.SetDuplicates(dupIgnore);
  for (Integer I = 0; I < 83; ++I) Keys.Add(GetDelimitedField(L->DlgsCaptions()->Strings(I), 1, 0));
  EXPECT_EQ(Keys.Count(), 83);

  for (Integer I = 0; I < 83; ++I)
    if (StartsStr(Entry("Warning|"), L->DlgsCaptions()->Strings(I)))
      L->DlgsCaptions()->SetStrings(I, Entry("Warning|Warning|Внимание|"));
  L->SetActiveLanguage(2);
  EXPECT_EQ(L->TextByIdentifier(L->DlgsCaptions(), "wARNING", false), "Внимание");
  // An unknown key gives an empty text while DoRaiseExceptions is off. Once it is on, the same
  // call raises, even though the fallback is allowed.
  EXPECT_EQ(L->TextByIdentifier(L->DlgsCaptions(), "Warn", true), "") << "a prefix is not a key";
  EXPECT_EQ(L->TextByIdentifier(L->DlgsCaptions(), "Error", true), "Error") << "fallback to the first text";
  L->SetDoRaiseExceptions(true);
  EXPECT_EQ(MessageOf([&] { L->TextByIdentifier(L->DlgsCaptions(), "Warn", true); }),
            "String identifier \"Warn\" not found!");
  // Strings go through the identifier table (rebuilt with the list at run time).
  TStringList S;
  // The identifier contains a non-ASCII letter, so finding it as "säpfel" shows that case is
  // ignored beyond A to Z.
  S.Add(Entry("SÄpfel|Äpfel|Яблоки|"));
  L->SetStrings(&S);
  L->FillStringTable(L->IdentifierTable(), 0);
  EXPECT_EQ(L->TextByIdentifier(L->Strings(), "säpfel", false), "Яблоки");
  EXPECT_EQ(MessageOf([&] { L->TextByIdentifier(L->Strings(), "SNone", false); }),
            "String identifier \"SNone\" not found!");
}

TEST_F(Apply, ListsOnAForm) {
  TtrLang* L = TwoLanguages();
  TForm* F = dynamic_cast<TForm*>(L->Owner());
  auto* Label = new TLabel(F);
  Label->SetName("Label1");
  Label->SetCaption("Start");
  auto* Memo = new TMemo(F);
  Memo->SetName("Memo1");
  Memo->Lines()->SetText("one\r\ntwo\r\nthree\r\n");
  // Word wrap is set so that the check after the switch can show that replacing the lines leaves
  // it alone.
  Memo->SetWordWrap(true);
  auto* List = new TListBox(F);
  List->SetName("ListBox1");
  List->SetParent(F);
  for (const char* S : {"a", "b", "c"}) List->Items()->Add(S);
  List->SetItemIndex(2);
  auto* Actions = new TActionList(F);
  auto* Act = new TAction(F);
  Act->SetActionList(Actions);
  Act->SetCaption("From the action");
  auto* Menu = new TMainMenu(F);
  Menu->SetName("MainMenu1");
  auto* Item = new TMenuItem(F);
  Item->SetName("Item1");
  Menu->Items()->Add(Item);
  // The link to the action gives the item its caption. A translated caption would compete with it,
  // so the entry for Item1 has to go.
  Item->SetAction(Act);
  auto* Check = new TCheckBox(F);
  Check->SetName("Check1");
  Check->SetParent(F);
  Check->SetParentFont(true);
  const std::string ParentFace = Check->Font()->Name();

  TStringList C;
  // The key decides the target: the form's class name stands for the form itself, the others name
  // components. Gone1 names none, so its entry ends up in RemovedEntries.
  for (const char* E : {"TTrSetupForm|Setup|Nastroyka|", "Label1|Start||", "Item1|Item|Punkt|", "Gone1|A|B|",
                        "Check1|Value: ||"})
    C.Add(Entry(E));
  L->SetCaptions(&C);
  TStringList M;
  // The lines are separated by commas, and quotes keep "first line" together, so the memo gets two
  // lines.
  M.Add(Entry("Memo1.Lines|x|\"first line\",second|"));
  M.Add(Entry("ListBox1.Items|x|p,q|"));
  L->SetMultiLines(&M);
  TStringList Fo;
  Fo.Add(Entry("Check1|Arial|Courier New|"));
  L->SetFonts(&Fo);
  TStringList Cs;
  Cs.Add(Entry("Check1|ANSI_CHARSET|RUSSIAN_CHARSET|"));
  L->SetCharSets(&Cs);

  // One switch applies the captions, multi-line texts, fonts and character sets; the checks below
  // look at the result of this single call.
  L->SetActiveLanguage(2);
  EXPECT_EQ(F->Caption(), "Nastroyka");
  EXPECT_EQ(Label->Caption(), "Start") << "empty second text, ttNoChange";
  EXPECT_EQ(Memo->Lines()->Count(), 2);
  EXPECT_EQ(Memo->Lines()->Strings(0), "first line");
  EXPECT_TRUE(Memo->WordWrap());
  EXPECT_EQ(List->Items()->Count(), 2);
  EXPECT_EQ(List->ItemIndex(), -1) << "index 2 is out of range now";
  EXPECT_EQ(Check->Font()->Name(), ParentFace) << "ParentFont is true: the font stays";
  EXPECT_TRUE(Check->ParentFont());
  EXPECT_EQ(L->Captions()->IndexOf(Entry("Item1|Item|Punkt|")), -1) << "action-linked: deleted";
  EXPECT_EQ(Item->Caption(), "From the action");
  ASSERT_NE(L->RemovedEntries(), nullptr);
  EXPECT_EQ(L->RemovedEntries()->Strings(0), Entry("Gone1|A|B|"));

  // The font entry takes effect only when the control does not follow its parent's font, so this
  // clears the way for "Courier New" below.
  Check->SetParentFont(false);
  Label->SetCaption("Changed");
  L->SetTranslateType(ttGetDefault);
  // Language 2 is already active, so the detour through 1 makes the entries apply again with the
  // changed settings.
  L->SetActiveLanguage(1);
  L->SetActiveLanguage(2);
  EXPECT_EQ(Label->Caption(), "Start") << "ttGetDefault: the first text";
  EXPECT_EQ(Check->Font()->Name(), "Courier New");
  EXPECT_EQ(Check->Font()->Charset(), RUSSIAN_CHARSET);

  // AutoSkipEmpties deletes the entries without any text, not "Value: ".
  L->Captions()->Add(Entry("Label1||"));
  L->SetAutoSkipEmpties(true);
  L->TidyList(L->Captions(), stCaptions);
  EXPECT_NE(L->Captions()->IndexOf(Entry("Check1|Value: ||")), -1);
  EXPECT_EQ(L->Captions()->IndexOf(Entry("Label1||")), -1);
}

TEST_F(Apply, LocalesSetTheFormatSettings) {
  // FormatSettings is shared by the whole program, so the old values are put back when the test
  // ends, however it ends.
  TRestore KeepSettings(FormatSettings);
  TtrLang* L = TwoLanguages();
  TStringList Lo;
  // A separator is a single character: of ",x" the comma is used. The two-byte text in the next
  // entry cannot be stored, so the comma set by language 1 stays.
  Lo.Add(Entry("Decimal Separator|.|,x|"));
  Lo.Add(Entry("Thousand Separator|,|\xC2\xA0|"));  // a no-break space is not one byte
  Lo.Add(Entry("Short Month Names|x|янв,фев,мар апр|"));
  L->SetLocales(&Lo);
  L->SetActiveLanguage(2);
  EXPECT_EQ(FormatSettings.DecimalSeparator, '.') << "ChangeLocales is off";
  L->SetChangeLocales(true);
  L->SetActiveLanguage(1);
  L->SetActiveLanguage(2);
  EXPECT_EQ(FormatSettings.DecimalSeparator, ',');
  EXPECT_EQ(FormatSettings.ThousandSeparator, ',') << "kept";
  EXPECT_EQ(FormatSettings.ShortMonthNames[2], "мар апр") << "split at commas only";
  // The list has three names, so the fourth month and those after it keep what they had.
  EXPECT_EQ(FormatSettings.ShortMonthNames[3], "Apr");
}

TEST_F(Apply, ResourceStringsFollowTheActiveLanguage) {
  // The payload is a line with the name of the list, followed by its entries. It goes into the
  // form text as hexadecimal data, the way a stored form holds it.
  const std::string Payload = "stStrings\r\n" + Entry("Warning|Warning|Предупреждение|\r\n&Yes|&Yes|&Да|\r\n");
  TTrSetupForm* F = ReadForm(std::string(FormHead) +
                             "    NumOfLanguages = 2\n    LangDelim = 1\n    HandleResourceStrings = True\n"
                             "    TranslationData = {" + HexOf(Payload) + "}\n  end\nend\n");
  TtrLang* L = LangOf(F);
  // HandleResourceStrings makes this component the one that the whole program asks for resource
  // strings.
  ASSERT_EQ(TtrCustomLang::ResourceStringComponent(), L);
  // Shows a message box and returns the recorded copy of it. The record is cleared first, so the
  // last entry belongs to this call.
  auto Shown = [] {
    ClearShownDialogs();
    MessageDlg("Keep it?", mtWarning, {mbYes, mbNo}, 0);
    return ShownDialogs().back();
  };
  TShownDialog D = Shown();
  EXPECT_EQ(D.Caption, "Warning") << "ResourceLanguageIndex is the active language";
  L->SetActiveLanguage(2);
  D = Shown();
  EXPECT_EQ(D.Caption, "Предупреждение");
  ASSERT_EQ(D.Buttons.size(), 2u);
  EXPECT_EQ(D.Buttons[0], "&Да");
  // The payload has no entry for this button, so the built-in text is shown beside the translated
  // one.
  EXPECT_EQ(D.Buttons[1], "&No");
  // Deleting the component must also clear the program-wide pointer; otherwise the next dialog
  // would ask an object that no longer exists.
  delete L;
  EXPECT_EQ(TtrCustomLang::ResourceStringComponent(), nullptr);
  D = Shown();
  EXPECT_EQ(D.Caption, "Warning");
  EXPECT_EQ(D.Buttons[0], "&Yes");
}
