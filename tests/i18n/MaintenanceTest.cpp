// Keeping the lists in step with the form: renames, exclusions, language
// columns and the delimiter byte.
#include "i18n/trCompExtended.h"
#include "tests/i18n/I18nTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Ends each entry with "\n", the last one too, so a list of one entry still closes with a newline
// and an empty list gives "".
std::string MaintenanceLines(const TStrings* L) {
  std::string S;
  for (Integer I = 0; I < L->Count(); ++I) S += L->Strings(I) + "\n";
  return S;
}
// Shows the delimiter byte as "|" again.
std::string MaintenanceBars(std::string S, char D = '\x01') {
  // Replaces D alone, so the tabs left by the "replace the delimiter" case stay visible as "\t" in
  // its expected text.
  for (char& C : S)
    if (C == D) C = '|';
  return S;
}
}  // namespace

class Maintenance : public I18nTest {};

TEST_F(Maintenance, OneTable) {
  struct TCase {
    const char* What;
    std::function<void(TtrLang*)> Do;
    TStringsType Type;  // the list looked at
    const char* Before;  // entries with "|" for the delimiter, "\n" between
    const char* After;
  };
  // Button10 and Form1Label begin with the renamed name, so matching by prefix instead of by whole
  // component name would change them and fail. Deleting a column keeps the column count: A|B
  // without column 1 becomes B and an empty second column.
  const TCase Cases[] = {
      {"rename Button1, not Button10", [](TtrLang* L) { L->RenameComponent("Button1", "OkButton"); }, stCaptions,
       "Button1|OK|Да|\nButton10|Ten|Десять|\n", "OkButton|OK|Да|\nButton10|Ten|Десять|\n"},
      {"rename: other strings", [](TtrLang* L) { L->RenameComponent("Button1", "OkButton"); }, stOtherStrings,
       "Button1.HelpFile|a|b|\nButton10.HelpFile|c|d|\n", "OkButton.HelpFile|a|b|\nButton10.HelpFile|c|d|\n"},
      {"rename the form: TForm1 to TMain", [](TtrLang* L) { L->RenameComponent("Form1", "Main"); }, stCaptions,
       "TForm1|Setup|Настройка|\nForm1Label|x|y|\n", "TMain|Setup|Настройка|\nForm1Label|x|y|\n"},
      {"exclusions: Hint empties Hints",
       [](TtrLang* L) {
         // Keys in Hints carry no property name, so the single excluded name Hint takes out the
         // whole list.
         TStringList E;
         E.Add("Hint");
         L->SetExcludedProperties(&E);
       },
       stHints, "Button1|tip|подсказка|\n", ""},
      {"exclusions: Name always, smart exclusion",
       [](TtrLang* L) {
         // E stays empty here: Button1.Name goes without being listed, Button1.HelpFile goes
         // through the smart list, and Button10.HelpFile stays because that list names another
         // component.
         L->SmartExcludeProps()->Add("Button1.HelpFile");
         TStringList E;
         L->SetExcludedProperties(&E);
       },
       stOtherStrings, "Button1.Name|a|b|\nButton1.HelpFile|a|b|\nButton10.HelpFile|c|d|\n",
       "Button10.HelpFile|c|d|\n"},
      {"delete column 1", [](TtrLang* L) { DeleteLanguageColumn(L->Captions(), 1, 1); }, stCaptions,
       "Button1|A|B|\n", "Button1|B||\n"},
      {"move column 1 to 2", [](TtrLang* L) { MoveLanguageColumn(L->Captions(), 1, 2, 1); }, stCaptions,
       "Button1|A|B|\n", "Button1|B|A|\n"},
      {"move column 2 to 1", [](TtrLang* L) { MoveLanguageColumn(L->Captions(), 2, 1, 1); }, stCaptions,
       "Button1|A|B|C|\n", "Button1|B|A|C|\n"},
      {"replace the delimiter", [](TtrLang* L) { L->ReplaceDelimiter(1, 9); }, stCaptions, "Button1|A|B|\n",
       "Button1\tA\tB\t\n"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    TtrLang* L = NewLang();
    // The form rename needs an owner called Form1: its caption is keyed by the class name, so
    // TForm1 has to become TMain.
    L->Owner()->SetName("Form1");
    L->SetNumOfLanguages(2);
    L->ListOfType(C.Type)->Clear();
    TStringList In;
    // SetText splits Before at "\n", and Entry then puts the real delimiter into each line.
    In.SetText(C.Before);
    for (Integer I = 0; I < In.Count(); ++I) L->ListOfType(C.Type)->Add(Entry(In.Strings(I)));
    C.Do(L);
    EXPECT_EQ(MaintenanceBars(MaintenanceLines(L->ListOfType(C.Type))), C.After);
  }
}

TEST_F(Maintenance, RenamesReachSmartExclusionsAndExtendedItems) {
  TtrLang* L = NewLang();
  L->SmartExcludeProps()->Add("Button1.Hint");
  L->SmartExcludeProps()->Add("Button10.Hint");
  TtrExtendedItem* X = L->ExtendedTranslations()->AddItem();
  X->SetIdentifier("Button1.Width");
  // An extended item holds its identifier apart, so Values starts directly with the first
  // language's text.
  X->SetValues(Entry("75|90|"));
  L->RenameComponent("Button1", "OkButton");
  EXPECT_EQ(MaintenanceLines(L->SmartExcludeProps()), "OkButton.Hint\nButton10.Hint\n");
  EXPECT_EQ(X->Identifier(), "OkButton.Width");
  L->ReplaceDelimiter(1, 9);
  EXPECT_EQ(X->Values(), "75\t90\t");
}
