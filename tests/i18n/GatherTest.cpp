// Gathering a designed form's texts into the lists.
#include "platform/controls/ActnList.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "tests/i18n/I18nTestSupport.h"

#include <gtest/gtest.h>

namespace {
// Undoes Entry(): the delimiter byte 1 becomes "|", so gathered lists can be compared with
// readable text and print legibly on failure. S is taken by value, so the caller's string keeps
// its delimiters.
std::string Bars(std::string S) {
  for (char& C : S)
    if (C == '\x01') C = '|';
  return S;
}
// Each entry ends with "\n", so a search for "Button1|OK||\n" also pins the entry's end: a further
// text after the second would make it fail.
std::string GatherLines(const TStrings* L) {
  std::string S;
  for (Integer I = 0; I < L->Count(); ++I) S += Bars(L->Strings(I)) + "\n";
  return S;
}
}  // namespace

class Gather : public I18nTest {
protected:
  TtrLang* L = nullptr;
  TForm* F = nullptr;
  TButton* Button = nullptr;
  void SetUp() override {
    I18nTest::SetUp();
    L = NewLang();
    // With two languages an entry is a key and two texts, each closed by a delimiter:
    // "Button1|OK||" is text 1 "OK" and an empty text 2.
    L->SetNumOfLanguages(2);
    F = dynamic_cast<TForm*>(L->Owner());
    F->SetName("TrSetupForm");
    F->SetCaption("Setup");
    Button = new TButton(F);
    Button->SetName("Button1");
    Button->SetParent(F);
    Button->SetCaption("OK");
    F->SetDesigning(true);
  }
};

TEST_F(Gather, ANewButtonGetsItsEntries) {
  auto* Menu = new TMainMenu(F);
  Menu->SetName("MainMenu1");
  auto* Separator = new TMenuItem(F);
  Separator->SetName("N1");
  Separator->SetCaption("-");
  Menu->Items()->Add(Separator);
  auto* Actions = new TActionList(F);
  Actions->SetName("ActionList1");
  auto* Act = new TAction(F);
  Act->SetName("Action1");
  Act->SetActionList(Actions);
  Act->SetCaption("From the action");
  // Linked1 gets no caption of its own; SetAction ties it to Action1, whose caption is then
  // gathered once, under the action's name.
  auto* Linked = new TButton(F);
  Linked->SetName("Linked1");
  Linked->SetParent(F);
  Linked->SetAction(Act);
  F->SetDesigning(true);

  L->CollectTexts();
  const std::string C = GatherLines(L->Captions());
  EXPECT_EQ(L->Captions()->Strings(0), Entry("TTrSetupForm|Setup||"));
  EXPECT_NE(C.find("Button1|OK||\n"), std::string::npos) << C;
  // The search minds case, so the "n1|" inside "Button1|" and "Action1|" does not count as the
  // separator N1.
  EXPECT_EQ(C.find("N1|"), std::string::npos) << "a menu separator";
  EXPECT_EQ(C.find("Linked1|"), std::string::npos) << "action-linked";
  EXPECT_NE(C.find("Action1|From the action||"), std::string::npos) << C;
  // By default an empty hint still gets an entry, with the key followed by two empty texts.
  EXPECT_NE(GatherLines(L->Hints()).find("Button1|||\n"), std::string::npos) << GatherLines(L->Hints());
  EXPECT_EQ(GatherLines(L->OtherStrings()).find(".Text|"), std::string::npos) << "a control's Text is its caption";
  EXPECT_EQ(L->Fonts()->Strings(0), Entry("TTrSetupForm|" + F->Font()->Name() + "||"));
  EXPECT_EQ(L->CharSets()->Strings(0), Entry("TTrSetupForm|DEFAULT_CHARSET||"));
  EXPECT_EQ(GatherLines(L->Hints()).find("Linked1|"), std::string::npos);

  // Gathering twice changes nothing; with AutoSkipEmpties no empty hint comes in.
  const std::string Once = GatherLines(L->Captions()) + GatherLines(L->Hints()) + GatherLines(L->OtherStrings());
  L->CollectTexts();
  EXPECT_EQ(GatherLines(L->Captions()) + GatherLines(L->Hints()) + GatherLines(L->OtherStrings()), Once);
  L->Hints()->Clear();
  L->SetAutoSkipEmpties(true);
  EXPECT_EQ(GatherLines(L->Hints()).find("Button1|"), std::string::npos) << GatherLines(L->Hints());

  // With this flag the linked button gets an entry besides the action's, its first text being the
  // caption the action gave it.
  L->TranslateActionLinked = true;
  L->CollectTexts();
  EXPECT_NE(GatherLines(L->Captions()).find("Linked1|From the action||"), std::string::npos);
}

TEST_F(Gather, ARenamedButtonKeepsItsTranslations) {
  // The translated entry goes in under the old name before the rename. Gathering then has to move
  // "Да" to OkButton, whose caption is still "OK", and drop the key no component bears any more.
  L->Captions()->Add(Entry("Button1|OK|Да|"));
  Button->SetName("OkButton");
  L->CollectTexts();
  const std::string C = GatherLines(L->Captions());
  EXPECT_NE(C.find("OkButton|OK|Да|\n"), std::string::npos) << C;
  EXPECT_EQ(C.find("Button1|"), std::string::npos) << C;
}

TEST_F(Gather, ALanguageSwitchKeepsAnUntranslatedTextEmpty) {
  L->CollectTexts();
  // The entry runs from "Button1|OK||" to "Button1|Okay||" when the language is switched. Language
  // 2 has no text for the button, so it goes on showing "Okay"; the later edit to "Other" is made
  // in language 2 and is dropped on the way back, where text 1 is shown again.
  Button->SetCaption("Okay");
  L->SetActiveLanguage(2);  // the edited caption is stored as text 1 first
  EXPECT_NE(GatherLines(L->Captions()).find("Button1|Okay||\n"), std::string::npos) << GatherLines(L->Captions());
  EXPECT_EQ(Button->Caption(), "Okay");  // nothing to show in language 2
  Button->SetCaption("Other");
  L->SetActiveLanguage(1);  // language 2's empty text is not filled with it
  EXPECT_NE(GatherLines(L->Captions()).find("Button1|Okay||\n"), std::string::npos) << GatherLines(L->Captions());
  EXPECT_EQ(Button->Caption(), "Okay");
}

TEST_F(Gather, PutTextPadsMissingTexts) {
  // K counts languages from 1. Expected is the whole entry afterwards: texts other than the K-th
  // stay, gaps before it become empty texts, and a last text without a closing delimiter gets one,
  // as in "Button1|A" with K = 1 giving "Button1|V|".
  struct TCase {
    const char* Entry;
    Integer K;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"Button1|A|", 3, "Button1|A||V|"},  // two texts missing: still language 3
      {"Button1|A|B|C|", 2, "Button1|A|V|C|"},
      {"Button1", 2, "Button1||V|"},
      {"Button1|A", 1, "Button1|V|"},
      {"button1|A|B|", 1, "button1|V|B|"},  // keys compare ignoring case
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Entry);
    TStringList List;
    List.Add(Entry(C.Entry));
    // "Button10" begins with the key being looked for, so this entry would change if only the
    // start of the key were compared.
    List.Add(Entry("Button10|x|"));
    L->PutText(&List, "V", C.K, "Button1");
    EXPECT_EQ(Bars(List.Strings(0)), C.Expected);
    EXPECT_EQ(Bars(List.Strings(1)), "Button10|x|");
  }
}

TEST_F(Gather, CharacterSetEntriesKeepTheirTranslations) {
  Button->SetParentFont(false);
  Button->Font()->SetName("Arial");
  // 204 is the set gathered as RUSSIAN_CHARSET. The form's font gets a different one, so the
  // button's entry cannot pass by taking over the form's value.
  Button->Font()->SetCharset(204);
  F->Font()->SetCharset(0);
  // Entries from an earlier gathering, translated; the button has been renamed since.
  L->Fonts()->Add(Entry("Button1|Arial|Arial Cyr|"));
  L->CharSets()->Add(Entry("Button1|RUSSIAN_CHARSET|EASTEUROPE_CHARSET|"));
  L->CharSets()->Add(Entry("TTrSetupForm|DEFAULT_CHARSET|RUSSIAN_CHARSET|"));
  Button->SetName("OkButton");

  L->CollectTexts();
  const std::string C = GatherLines(L->CharSets());
  // The form's entry comes first with its texts; the renamed button takes
  // its old entry's character sets of every language.
  EXPECT_EQ(Bars(L->CharSets()->Strings(0)), "TTrSetupForm|DEFAULT_CHARSET|RUSSIAN_CHARSET|") << C;
  EXPECT_NE(C.find("OkButton|RUSSIAN_CHARSET|EASTEUROPE_CHARSET|\n"), std::string::npos) << C;
  EXPECT_EQ(C.find("Button1|"), std::string::npos) << C;
  EXPECT_NE(GatherLines(L->Fonts()).find("OkButton|Arial|Arial Cyr|\n"), std::string::npos) << GatherLines(L->Fonts());

  // A new component's entry holds its character set as the first text.
  auto* Other = new TButton(F);
  Other->SetName("Button2");
  Other->SetParent(F);
  Other->SetParentFont(false);
  Other->Font()->SetName("Courier New");
  Other->Font()->SetCharset(161);
  L->CollectTexts();
  EXPECT_NE(GatherLines(L->CharSets()).find("Button2|GREEK_CHARSET||\n"), std::string::npos) << GatherLines(L->CharSets());
}
