// The editor helpers: the cursor combo and its texts, embedding a form as a
// page, moving list items and the delete confirmation.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "tests/platform/controls/ControlsTestSupport.h"

#include <set>

namespace {
// Tries the chart editors' free helper functions on real controls. A test builds its own form,
// lists or bitmaps, calls the helper and looks at what it did to them, so the tests share no
// fields and the fixture just starts the libraries. The delete confirmation is the one that asks a
// question, and its answers must be queued before the call.
class EditorHelpersTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
  }
};
}  // namespace

TEST_F(EditorHelpersTest, CursorComboNamesEachCursorOnceWithTheChartHandLast) {
  TForm* F = NewForm();
  auto* Combo = new TComboBox(F);
  Combo->SetParent(F);
  const struct {
    TCursor Cursor;
    const char* Selected;  // null: no selection
  } Cases[] = {{crPlotHand, "PlotHand"}, {crCross, "Cross"}, {crDefault, "Default"}, {1234, nullptr}};
  for (const auto& C : Cases) {
    FillCursorCombo(Combo, C.Cursor);
    TStrings* Items = Combo->Items();
    ASSERT_GT(Items->Count(), 10);
    EXPECT_EQ(Items->Strings(Items->Count() - 1), "PlotHand");
    std::set<std::string> Names;
    for (Integer I = 0; I < Items->Count(); ++I) {
      // insert reports false in second when the name is already in the set.
      EXPECT_TRUE(Names.insert(Items->Strings(I)).second) << Items->Strings(I) << " twice";
      EXPECT_NE(Items->Strings(I).substr(0, 2), "cr") << Items->Strings(I);
    }
    if (C.Selected) EXPECT_EQ(Combo->Text(), C.Selected) << C.Cursor;
    else EXPECT_EQ(Combo->ItemIndex(), -1) << C.Cursor;
  }
}

TEST_F(EditorHelpersTest, CursorTexts) {
  const struct {
    const char* Text;
    TCursor Cursor;
  } FromCombo[] = {{"PlotHand", crPlotHand}, {"Cross", crCross}, {"NoSuchCursor", crHourGlass}, {"", crHourGlass}};
  for (const auto& C : FromCombo) EXPECT_EQ(CursorFromComboText(crHourGlass, C.Text), C.Cursor) << C.Text;
  const struct {
    const char* In;
    const char* Out;
  } Strip[] = {{"crCross", "Cross"}, {"CRx", "CRx"}, {"abc", "abc"}, {"cr", ""}, {"c", "c"}};
  for (const auto& C : Strip) EXPECT_EQ(StripCursorPrefix(C.In), C.Out) << C.In;
}

TEST_F(EditorHelpersTest, AnEmbeddedFormSitsNearTheTopAndTheContainerKeepsItsVisibility) {
  TForm* Host = NewForm();
  auto* Container = new TPanel(Host);
  Container->SetParent(Host);
  Container->SetBounds(0, 0, 200, 100);
  // Hidden before the form is embedded, so the check at the end shows that EmbedForm does not
  // leave its container visible.
  Container->SetVisible(false);
  auto* Page = CreateForm<TForm>(nullptr);
  Page->SetClientHeight(300);  // taller than its container
  TObject Marker;
  EmbedForm(Page, Container, &Marker);
  EXPECT_LE(Page->Top(), 4);
  EXPECT_EQ(Page->Left(), 4);
  EXPECT_EQ(Page->Parent(), Container);
  EXPECT_EQ(Page->BorderStyle(), bsNone);
  EXPECT_EQ(TagObject(Page), &Marker);
  EXPECT_FALSE(Container->Visible());
  // The page was created without an owner, so the test deletes it, while its container and the
  // marker it points to still exist.
  delete Page;
}

TEST_F(EditorHelpersTest, MovingListItemsTakesOnlyTheSelection) {
  TForm* F = NewForm();
  auto* From = new TListBox(F);
  auto* To = new TListBox(F);
  From->SetParent(F);
  To->SetParent(F);
  // Needed for two items to be selected at once further down.
  From->SetMultiSelect(true);
  for (const char* S : {"a", "b", "c"}) From->Items()->Add(S);
  // With nothing selected the call must move nothing, and not fall back to the first item or the
  // whole list.
  MoveSelectedListItems(From, To);
  EXPECT_EQ(From->Items()->Count(), 3);
  EXPECT_EQ(To->Items()->Count(), 0);
  From->SetSelected(0, true);
  // Items 0 and 2 are chosen because taking out "a" shifts "c" from index 2 to 1: a loop that
  // ignored the shift would miss it. The moved items must also keep their order.
  From->SetSelected(2, true);
  MoveSelectedListItems(From, To);
  ASSERT_EQ(From->Items()->Count(), 1);
  EXPECT_EQ(From->Items()->Strings(0), "b");
  ASSERT_EQ(To->Items()->Count(), 2);
  EXPECT_EQ(To->Items()->Strings(0), "a");
  EXPECT_EQ(To->Items()->Strings(1), "c");
  TStringList A, B;
  A.Add("x");
  MoveAllStrings(&A, &B);
  EXPECT_EQ(A.Count(), 0);
  EXPECT_EQ(B.Strings(0), "x");
}

TEST_F(EditorHelpersTest, ArrowGlyphsPointUpAndDown) {
  TBitmap Up, Down;
  LoadArrowGlyphs(&Up, &Down);
  ASSERT_EQ(Up.Width(), 16);
  ASSERT_EQ(Down.Height(), 16);
  // The up arrow is widest at its bottom, the down arrow at its top.
  EXPECT_EQ(Up.Canvas()->Pixels(3, 9), clBlack);
  EXPECT_EQ(Up.Canvas()->Pixels(3, 6), clWhite);
  EXPECT_EQ(Down.Canvas()->Pixels(3, 6), clBlack);
  EXPECT_EQ(Down.Canvas()->Pixels(3, 9), clWhite);
}

TEST_F(EditorHelpersTest, DeletionsAreConfirmed) {
  TStringList Formats;
  AddValueFormats(&Formats);
  ASSERT_EQ(Formats.Count(), 9);
  EXPECT_EQ(Formats.Strings(0), "#,##0.###");
  EXPECT_EQ(Formats.Strings(7), "#.0 \"x10\" E+0");
  // Clears what was recorded earlier, so that front() below is the first question asked here.
  ClearShownDialogs();
  QueueDialogAnswer(mrYes);
  EXPECT_TRUE(ConfirmDelete("Series1", nullptr));
  QueueDialogAnswer(mrNo);
  EXPECT_FALSE(ConfirmDelete("Series1", nullptr));
  // Stops the test on an empty list, where front() would be undefined.
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_EQ(ShownDialogs().front().Text, "Delete Series1 ?");
}
