/*
 * Checks the routines that cut delimited texts into fields and search in them, then the access to
 * published properties by name that writes texts into components. The routines are pure functions,
 * so they run as two tables, one for string results and one for numbers. Property access needs
 * real objects: a form with a label, and a small holder that adds a wide string. The tables use
 * byte 1 as the delimiter, written as "|" and turned into that byte by a helper.
 */
#include "i18n/MemIni.h"
#include "i18n/trComp.h"

#include "platform/classes/TypInfo.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Strings.h"
#include "tests/platform/controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace {
// Entries written with "|" for the delimiter byte 1.
std::string E(std::string S) {
  // S is a copy, so it can be changed in place. A test text cannot contain a real "|", because
  // each one becomes the delimiter.
  for (char& C : S)
    if (C == '|') C = '\x01';
  return S;
}
const TSeparatorSet One{1};
}  // namespace

// One table over the field routines.
TEST(Fields, TheFieldRoutines) {
  // The two routines count differently: GetDelimitedField starts at 0 and ExtractField at 1. "B"
  // in "key|A|B|" is therefore field 2 for the first and field 3 for the second. A missing field
  // and an empty one both give "".
  const struct {
    const char* What;
    std::string Got;
    std::string Expected;
  } Cases[] = {
      {"GetDelimitedField 0", GetDelimitedField(E("key|A|B|"), 1, 0), "key"},
      {"GetDelimitedField 1", GetDelimitedField(E("key|A|B|"), 1, 1), "A"},
      {"GetDelimitedField 2", GetDelimitedField(E("key|A|B|"), 1, 2), "B"},
      {"GetDelimitedField 3: past the last text", GetDelimitedField(E("key|A|B|"), 1, 3), ""},
      {"GetDelimitedField 4: past the last delimiter", GetDelimitedField(E("key|A|B|"), 1, 4), ""},
      {"GetDelimitedField on a leading delimiter", GetDelimitedField(E("|A|"), 1, 0), ""},
      {"GetDelimitedField of an empty text", GetDelimitedField("", 1, 0), ""},
      {"GetDelimitedField stops at a zero byte", GetDelimitedField(std::string("a\x01" "b\0c\x01" "d", 7), 1, 2), ""},
      {"ExtractField 1", ExtractField(1, E("key|A|B|"), One), "key"},
      {"ExtractField 3", ExtractField(3, E("key|A|B|"), One), "B"},
      {"ExtractField of an empty field", ExtractField(2, E("key||"), One), ""},
      {"ExtractField of a one-byte last field", ExtractField(4, E("key|A|B|C"), One), "C"},
      {"ExtractField of a missing field", ExtractField(5, E("key|A|B|C"), One), ""},
      {"ExtractField with '.' and '[' added", ExtractField(3, "Grid.Columns[2].Title", TSeparatorSet{1, '.', '['}),
       "2]"},
      {"ReplaceText of the first '&'", ReplaceText("&Yes", "&", "", false), "Yes"},
      {"ReplaceText of one occurrence leaves the rest", ReplaceText("a-b-c", "-", "+", false), "a+b-c"},
      {"ReplaceText of all", ReplaceText("a-b-c", "-", "--", true), "a--b--c"},
      {"ReplaceText is case-sensitive", ReplaceText("Aa", "a", "x", true), "Ax"},
  };
  // The calls have already run while the table was built, so this loop only compares, and one
  // mismatch does not hide the others.
  for (const auto& C : Cases) EXPECT_EQ(C.Got, C.Expected) << C.What;

  // Positions start at 1, and 0 means not found. In "key||B|" the key takes 1 to 3 and the
  // delimiters 4 and 5, so B is at 6. In "|A|" the first field is reported at 2, after the leading
  // separator.
  const struct {
    const char* What;
    Integer Got;
    Integer Expected;
  } Numbers[] = {
      {"FieldPosition of B in key,1,1,B,1", FieldPosition(3, E("key||B|"), One), 6},
      {"FieldPosition of a missing field", FieldPosition(5, E("key||B|"), One), 0},
      {"FieldPosition of a one-byte last field", FieldPosition(4, E("key|A|B|C"), One), 9},
      {"FieldPosition after a leading separator", FieldPosition(1, E("|A|"), One), 2},
      {"CountSeparators of a two-language entry", CountSeparators(E("key|A|B|"), One), 3},
      {"SearchSubstring of an empty pattern", SearchSubstring("", "abc"), 1},
      {"SearchSubstring of a longer pattern", SearchSubstring("abcd", "abc"), 0},
      {"SearchSubstring finds the first occurrence", SearchSubstring("bc", "uibcbc"), 3},
      {"SearchSubstring is case-sensitive", SearchSubstring("BC", "uibc"), 0},
      {"SearchSubstring at the very end", SearchSubstring("xyz", "aaaaxyz"), 5},
      {"SearchSubstring with a repeating pattern", SearchSubstring("abab", "abaabab"), 4},
      {"SearchSubstring of UTF-8", SearchSubstring("ß", "Größe"), 5},
  };
  // Positions count bytes, not characters: in "Größe" the "ö" takes bytes 3 and 4, so "ß" is at 5.
  // For "abab" in "abaabab" the match begun at 1 breaks at the fourth byte, and the search must
  // still find the one at 4.
  for (const auto& C : Numbers) EXPECT_EQ(C.Got, C.Expected) << C.What;
}

namespace {
// Has one UTF-16 property and one byte-string property, so that both kinds of text go through the
// same read and write calls.
class TWideHolder : public TComponent {
  SURVEY_CLASS(TWideHolder, TComponent)
public:
  using TComponent::TComponent;
  WideString Title;
  std::string Note;
  static void Publish(TPublisher<TWideHolder>& P) {
    P.Property("Title", &TWideHolder::Title, &TWideHolder::Title);
    P.Property("Note", &TWideHolder::Note, &TWideHolder::Note);
  }
};
}  // namespace

class PropertyAccess : public ControlsTest {};

TEST_F(PropertyAccess, OnARealForm) {
  TForm* F = NewForm();
  auto* Label = new TLabel(F);
  Label->SetName("Label1");
  Label->SetParent(F);
  // The name, the kind and the class must all fit. Names and classes are compared without regard
  // to case, and a missing property gives false instead of an error.
  EXPECT_TRUE(TtrCustomLang::HasProperty(F, "Font", {tkClass}, "TFont"));
  EXPECT_TRUE(TtrCustomLang::HasProperty(F, "font", {tkClass}, "tfont"));
  EXPECT_FALSE(TtrCustomLang::HasProperty(F, "Font", {tkClass}, "TStrings"));
  EXPECT_FALSE(TtrCustomLang::HasProperty(F, "Font", trStringKinds));
  EXPECT_FALSE(TtrCustomLang::HasProperty(F, "NoSuchProperty", trPropertyKinds));

  TtrPropInfoList Props(Label, trPropertyKinds);
  PPropInfo Caption = Props.Find("caption");
  ASSERT_NE(Caption, nullptr);
  EXPECT_EQ(Caption->Name, "Caption");
  // Starts at 1 because each entry is compared with the one before it. Equal neighbours would pass
  // as well.
  for (Integer I = 1; I < Props.Count(); ++I)
    EXPECT_LE(CompareText(Props.Items(I - 1)->Name, Props.Items(I)->Name), 0) << "sorted by name";
  for (Integer I = 0; I < Props.Count(); ++I) EXPECT_NE(Props.Items(I)->Kind(), tkMethod) << "no events";
  // A plain TPersistent publishes nothing, so the list is empty but still usable.
  TPersistent Bare;
  EXPECT_EQ(TtrPropInfoList(&Bare, trPropertyKinds).Count(), 0);
  EXPECT_EQ(ObjectPropertyValue(Label, Caption), nullptr) << "a text property holds no object";
  EXPECT_EQ(ObjectPropertyValue(Label, Props.Find("Font")), Label->Font());

  auto* Lang = new TtrLang(F);
  Lang->WriteStringPropertyByName(Label, "caption", "Поля рамки");
  EXPECT_EQ(Label->Caption(), "Поля рамки");
  EXPECT_EQ(Lang->ReadStringPropertyByName(Label, "Caption"), "Поля рамки");
  // A missing property and a null object both read as "", so a caller cannot tell them from an
  // empty text.
  EXPECT_EQ(Lang->ReadStringPropertyByName(Label, "Nothing"), "");
  EXPECT_EQ(Lang->ReadStringPropertyByName(nullptr, "Caption"), "");
  // No check follows: the point is that writing to a null object returns quietly.
  Lang->WriteStringPropertyByName(nullptr, "Caption", "x");
  Lang->WriteStringPropertyByName(Label, "Font", "x");  // not a text: nothing happens
  F->Font()->SetName("Tahoma");
  F->Font()->SetCharset(204);
  EXPECT_EQ(Lang->FontNameOf(F), "Tahoma");
  EXPECT_EQ(Lang->FontCharsetOf(F), 204);
  // Lang has no Font to ask, so the answers are "" and 0.
  EXPECT_EQ(Lang->FontNameOf(Lang), "");
  EXPECT_EQ(Lang->FontCharsetOf(Lang), 0);

  // Lives on the stack with no owner, so no other component tries to delete it.
  TWideHolder Holder(nullptr);
  // The text goes in as UTF-8 and is converted to UTF-16 for the wide property. Reading converts
  // it back, and both directions are checked with letters outside ASCII.
  Lang->WriteStringPropertyByName(&Holder, "Title", "Настройка разреза");
  EXPECT_EQ(Holder.Title, u"Настройка разреза");
  EXPECT_EQ(Lang->ReadStringPropertyByName(&Holder, "title"), "Настройка разреза");
  Lang->WriteStringPropertyByName(&Holder, "Note", "Заметка");
  EXPECT_EQ(Holder.Note, "Заметка");
}
