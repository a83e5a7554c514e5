// Wide string lists: lines in and out, the case-insensitive search, objects
// kept through moves, the 8-bit view, stored forms and the combo box list.
#include "grid/editors/WideStrings.h"

#include "tests/grid/GridTestSupport.h"
#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Items = std::vector<WideString>;

// Copies the list into a plain vector, so that one comparison covers the number of lines, their
// order and their text.
Items ItemsOf(const TWideStrings& L) {
  Items R;
  for (Integer I = 0; I < L.Count(); ++I) R.push_back(L.Strings(I));
  return R;
}

// A component with a published wide list, as stored forms hold them.
class TWideHolder : public TComponent {
  SURVEY_CLASS(TWideHolder, TComponent)
public:
  explicit TWideHolder(TComponent* AOwner) : TComponent(AOwner) {}
  TWideStrings* Items() const { return FItems.get(); }
  // Copies the lines into the holder's own list and never takes over the one passed in, so the
  // caller keeps its list.
  void SetItems(TWideStrings* Value) { FItems->Assign(Value); }
  static void Publish(TPublisher<TWideHolder>& P) { P.Property("Items", &TWideHolder::Items, &TWideHolder::SetItems); }

private:
  std::unique_ptr<TWideStringList> FItems = std::make_unique<TWideStringList>();
};

TEST(WideStrings, TextIsCutIntoLinesAtEveryKindOfBreak) {
  // CR LF counts as one break, but two CRs are two and leave an empty line between them. A break
  // at the end starts no further line: "a\r\n" is one line, "\r\n" one empty line and an empty
  // text none.
  const struct {
    WideString Text;
    Items Lines;
  } Cases[] = {
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\r\rb", {u"a", u"", u"b"}},
      {u"a\r\n", {u"a"}},
      {u"", {}},
      {u"\r\n", {u""}},
      {u"a\nb\vc\fd\u2028e\u2029f", {u"a", u"b", u"c", u"d", u"e", u"f"}},
      {u"\u041F\u0440\u0438\n\u4E2D", {u"\u041F\u0440\u0438", u"\u4E2D"}},
  };
  for (const auto& C : Cases) {
    TWideStringList L;
    // The earlier line shows that SetText replaces the content and does not add to it.
    L.Add(u"old");
    L.SetText(C.Text);
    EXPECT_EQ(ItemsOf(L), C.Lines) << WideToUtf8(C.Text);
  }
  TWideStringList L;
  L.Add(u"a");
  L.Add(u"b");
  // The last line gets a break as well, which fits the reading rule: setting this text again gives
  // the same two lines.
  EXPECT_EQ(L.Text(), u"a\r\nb\r\n");
}

TEST(WideStrings, IndexOfIgnoresCaseAndMovesKeepObjects) {
  TWideStringList L;
  TObject A, B, C;
  L.AddObject(u"ABC", &A);
  L.AddObject(u"\u041F\u0420\u0418\u0412\u0415\u0422", &B);  // ПРИВЕТ
  L.AddObject(u"x", &C);
  EXPECT_EQ(L.IndexOf(u"abc"), 0);
  EXPECT_EQ(L.IndexOf(u"\u043F\u0440\u0438\u0432\u0435\u0442"), 1);  // привет
  // Only a whole string matches; a beginning does not.
  EXPECT_EQ(L.IndexOf(u"ab"), -1);

  // The order becomes x, ПРИВЕТ, ABC, and moving the last to the front gives ABC, x, ПРИВЕТ. Each
  // object must travel with its string, hence A at 0 and C at 1.
  L.Exchange(0, 2);
  EXPECT_EQ(ItemsOf(L), (Items{u"x", u"\u041F\u0420\u0418\u0412\u0415\u0422", u"ABC"}));
  EXPECT_EQ(L.Objects(0), &C);
  EXPECT_EQ(L.Objects(2), &A);
  L.Move(2, 0);
  EXPECT_EQ(L.Strings(0), u"ABC");
  EXPECT_EQ(L.Objects(0), &A);
  EXPECT_EQ(L.Objects(1), &C);
  L.SetStrings(0, u"new");
  EXPECT_EQ(L.Objects(0), &A) << "replacing a string keeps its object";
  EXPECT_THROW(L.Strings(3), EStringListError);
}

TEST(WideStrings, AnsiViewAndAssignmentConvertThroughUtf8) {
  TWideStringList W;
  W.Add(u"\u041F");
  // The view holds no copy: what is added through it appears in the wide list, decoded from UTF-8.
  W.AnsiStrings()->Add("\xD0\xB8");  // и, added through the 8-bit view
  EXPECT_EQ(ItemsOf(W), (Items{u"\u041F", u"\u0438"}));

  TStringList Ansi;
  Ansi.Assign(&W);
  ASSERT_EQ(Ansi.Count(), 2);
  EXPECT_EQ(Ansi[0], "\xD0\x9F");

  TObject O;
  Ansi.AddObject("z", &O);
  TWideStringList Back;
  // The way back decodes the UTF-8 bytes and takes the objects along.
  Back.Assign(&Ansi);
  EXPECT_EQ(ItemsOf(Back), (Items{u"\u041F", u"\u0438", u"z"}));
  EXPECT_EQ(Back.Objects(2), &O);
  EXPECT_TRUE(Back.Equals(&Back));
  EXPECT_FALSE(Back.Equals(&W));
}

TEST(WideStrings, StoredFormsKeepWideAndEightBitValues) {
  RegisterClass(TWideHolder::StaticClass());
  TWideHolder Source(nullptr);
  Source.SetName("Holder");
  Source.Items()->SetText(u"plain\r\n\u041F\u0440\u0438\r\n\u4E2D\u6587");
  TMemoryStream Stream;
  WriteComponent(&Stream, &Source);
  TWideHolder Target(nullptr);
  // This line must be gone after reading, since stored lines replace the list.
  Target.Items()->Add(u"replaced");
  // Writing leaves the stream at its end, so it has to be rewound before reading.
  Stream.SetPosition(0);
  ReadComponent(&Stream, &Target);
  EXPECT_EQ(ItemsOf(*Target.Items()), ItemsOf(*Source.Items()));

  // A form whose list was stored as 8-bit strings (UTF-8) reads the same.
  TWideHolder FromText(nullptr);
  ReadComponentText("object Holder: TWideHolder\n  Items.WideStrings = (\n    'plain'\n    '\xD0\x9F\xD1\x80\xD0\xB8')\nend\n",
                    &FromText);
  EXPECT_EQ(ItemsOf(*FromText.Items()), (Items{u"plain", u"\u041F\u0440\u0438"}));
}

using UniComboStrings = GridTest;

TEST_F(UniComboStrings, ComboItemsHoldWideTextAndClearingKeepsTheText) {
  TForm* F = NewForm(10, 10, 200, 100);
  auto* Combo = new TComboBox(F);
  Combo->SetParent(F);
  TUniComboStrings L(Combo);
  L.Add(u"\u0410\u0411");
  // Inserting in front moves the Cyrillic item to index 1 in the box's own list, which the wrapper
  // works on directly.
  L.Insert(0, u"first");
  EXPECT_EQ(Combo->Items()->Count(), 2);
  EXPECT_EQ(L.Strings(1), u"\u0410\u0411");
  EXPECT_EQ(L.IndexOf(u"\u0430\u0431"), 1);
  // Text typed into the box is not part of the list, so emptying the list must not wipe it.
  Combo->SetText("typed");
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(Combo->Text(), "typed");
}

}  // namespace
