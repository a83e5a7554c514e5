// Editing support: custom editors through an edit link, the keys they hand
// back, the editor's window procedure, and rich, tagged and wide cell text.
#include "GridTestSupport.h"
#include "grid/control/ExtRichEdit.h"
#include "grid/editors/EditLink.h"
#include "platform/controls/StdCtrls.h"

#include <string>
#include <vector>

namespace {

// A custom editor: a plain edit box, on the grid or (Outside) on the form.
class TBoxLink : public TEditLink {
  SURVEY_CLASS(TBoxLink, TEditLink)
public:
  using TEditLink::TEditLink;
  TWinControl* EditorControl() override { return Box; }
  void BuildEditor(TWinControl* AParent) override {
    // Made once and reused for later cells. The link's owner, here the form, owns the box, so it
    // can outlive the grid when its parent is not the grid.
    if (!Box) Box = new TEdit(Owner());
    // The parent is set at every opening, which lets one box move between the grid, the form and a
    // popup.
    Box->SetParent(Outside ? AParent->Parent() : AParent);
  }
  void ReadEditorValue(std::string& S) override { S = Box ? Box->Text() : std::string(); }
  void WriteEditorValue(const std::string& S) override { Box->SetText(S); }
  // Null until the first opening. A test that deletes the box has to clear this pointer, or
  // BuildEditor would go on using it.
  TEdit* Box = nullptr;
  // Read only in BuildEditor, so it has to be set before OpenEditor.
  bool Outside = false;
};

class EditLink_ : public GridTest {
protected:
  // Makes a new form, grid and link at each call and replaces the pointers to the former ones. The
  // cell gets its text and becomes the current one before the editor opens on it.
  TExtStringGrid* Open(Integer ACol, Integer ARow) {
    TExtStringGrid* G = NewGrid(5, 8);
    Link = new TBoxLink(Form);
    Link->SetGrid(G);
    G->SetCells(ACol, ARow, "before");
    G->SetCol(ACol);
    G->SetRow(ARow);
    Link->OpenEditor(ACol, ARow);
    return G;
  }
  TBoxLink* Link = nullptr;
};

TEST_F(EditLink_, NavigationKeysLeaveTheEditorUnlessItWantsThem) {
  const struct {
    Word Key;
    bool Want;  // the link's WantKey... for that key
    bool Leaves;
    Integer RowAfter;
  } Cases[] = {
      {VK_DOWN, false, true, 3}, {VK_DOWN, true, false, 2}, {VK_UP, false, true, 1},
      {VK_LEFT, false, true, 2}, {VK_LEFT, true, false, 2}, {VK_ESCAPE, true, false, 2},
      {'A', false, false, 2},
  };
  for (const auto& C : Cases) {
    TExtStringGrid* G = Open(2, 2);
    // All three flags take the same value; each case sends one key, so only the flag for that key
    // matters.
    Link->SetWantKeyUpDown(C.Want);
    Link->SetWantKeyLeftRight(C.Want);
    Link->SetWantKeyEscape(C.Want);
    ASSERT_TRUE(Link->Box->Focused());
    Link->Box->SetText("typed");
    SendKeyStroke(C.Key);
    EXPECT_EQ(Link->Editing(), !C.Leaves) << "key " << C.Key;
    EXPECT_EQ(G->Row(), C.RowAfter) << "key " << C.Key;
    // The text belongs in the cell that was edited, (2, 2), even though Up or Down has moved the
    // current row by now.
    if (C.Leaves) EXPECT_EQ(G->Cells(2, 2), "typed") << "key " << C.Key;
    // The next pass opens a form of its own. Deleting this one frees its grid, link and box, and
    // the list is cleared so that it keeps no pointer to the deleted form.
    delete Form;
    FForms.clear();
  }
}

TEST_F(EditLink_, EscapePutsBackTheTextTheCellHadAndEnterStores) {
  TExtStringGrid* G = Open(1, 3);
  Link->Box->SetText("changed");
  SendKeyStroke(VK_ESCAPE);
  EXPECT_FALSE(Link->Editing());
  EXPECT_EQ(G->Cells(1, 3), "before");
  EXPECT_FALSE(Link->Box->Visible());
  // Opening the same cell again has to show, focus and hook the box that Escape has just hidden.
  Link->OpenEditor(1, 3);
  EXPECT_TRUE(Link->Box->Focused());
  EXPECT_EQ(G->HookedEditor(), Link->Box);
  Link->Box->SetText("kept");
  SendKeyStroke(VK_RETURN);
  EXPECT_FALSE(Link->Editing());
  EXPECT_EQ(G->Cells(1, 3), "kept");
}

TEST_F(EditLink_, AnEditEndedByAClickOnAnotherCellLandsInItsOwnCell) {
  TExtStringGrid* G = Open(1, 1);
  G->SetCells(3, 4, "other");
  Link->Box->SetText("typed");
  const TRect Target = G->CellRect(3, 4);
  Click(G, Target.Left + 5, Target.Top + 5);
  EXPECT_FALSE(Link->Editing());
  EXPECT_EQ(G->Col(), 3);
  EXPECT_EQ(G->Row(), 4);
  EXPECT_EQ(G->Cells(1, 1), "typed");
  EXPECT_EQ(G->Cells(3, 4), "other");

  // A press that moves the current cell before the editor loses the focus
  // (the grid's mouse handling does so) still stores into the edited cell.
  Link->OpenEditor(1, 2);
  Link->Box->SetText("second");
  // The current cell is now (3, 5) while the editor still belongs to (1, 2). Storing by the
  // current cell when the focus leaves would put the text in the wrong place.
  G->SetCol(3);
  G->SetRow(5);
  G->SetFocus();
  EXPECT_EQ(G->Cells(1, 2), "second");
  EXPECT_EQ(G->Cells(3, 5), "");
}

TEST_F(EditLink_, TheEditorsWindowProcedureComesBackWhoeverGoesFirst) {
  TExtStringGrid* G = Open(1, 1);
  G->SetOptions(G->Options() + TGridOptions{goTabs});
  // The answer to WM_GETDLGCODE tells which window procedure is in charge: with goTabs set, the
  // grid's hook adds DLGC_WANTTAB, which the box on its own does not report.
  EXPECT_TRUE(Link->Box->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB) << "hooked: the editor wants TAB";
  // The editor freed while hooked: the grid forgets it.
  delete Link->Box;
  // Cleared so that the next opening builds a new box.
  Link->Box = nullptr;
  EXPECT_EQ(G->HookedEditor(), nullptr);
  G->SetFocus();

  // The grid freed while an editor outside it is hooked: the editor gets its own procedure back.
  Link->Outside = true;
  Link->OpenEditor(1, 1);
  TEdit* Box = Link->Box;
  ASSERT_EQ(Box->Parent(), Form);
  EXPECT_TRUE(Box->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
  delete G;
  EXPECT_FALSE(Box->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
  EXPECT_EQ(Link->Grid(), nullptr);
  // Setting the text sends further messages to the box. They have to reach its own procedure, as
  // the grid behind the hook is gone.
  Box->SetText("still works");
  EXPECT_EQ(Box->Text(), "still works");
}

TEST_F(EditLink_, AStoreIntoACellThatWentIsDropped) {
  TExtStringGrid* G = Open(2, 6);
  // Four rows remain, so row 6 of the open editor no longer exists. Leaving the editor has to end
  // the edit without storing and without growing the grid again.
  G->SetRowCount(4);
  Link->Box->SetText("late");
  G->SetFocus();
  EXPECT_FALSE(Link->Editing());
  EXPECT_EQ(G->RowCount(), 4);
}

TEST_F(EditLink_, APopupEditorOpensBelowItsCellAndStoresWhenLeft) {
  TExtStringGrid* G = NewGrid(5, 8);
  Link = new TBoxLink(Form);
  Link->SetGrid(G);
  Link->SetEditStyle(esPopup);
  Link->SetPopupWidth(120);
  Link->SetPopupHeight(80);
  G->SetCells(2, 3, "before");
  Link->OpenEditor(2, 3);
  TCustomForm* Popup = Link->PopupForm();
  ASSERT_NE(Popup, nullptr);
  EXPECT_EQ(Link->Box->Parent(), Popup);
  const TRect Cell = G->CellRect(2, 3);
  // The popup is placed in screen coordinates, with its upper left corner on the lower left corner
  // of the cell.
  EXPECT_EQ((TPoint{Popup->Left(), Popup->Top()}), G->ClientToScreen({Cell.Left, Cell.Bottom}));
  EXPECT_EQ(Popup->Width(), 120);
  EXPECT_EQ(Link->Box->Text(), "before");
  Link->Box->SetText("from the popup");
  // The user goes back to the grid's form: the popup loses the activation.
  Form->SetFocus();
  G->SetFocus();
  // The checks wait until the pending messages are handled; by then the text is stored and the
  // popup is gone.
  Application->ProcessMessages();
  EXPECT_EQ(G->Cells(2, 3), "from the popup");
  EXPECT_FALSE(Link->Editing());
  EXPECT_EQ(Link->PopupForm(), nullptr);
}

using EditText = GridTest;

TEST_F(EditText, TagsAreLeftOutUnlessEditedWithTags) {
  TExtStringGrid* G = NewGrid(3, 3);
  G->SetCells(1, 1, "<b>bold</b> and <i>plain</i>");
  EXPECT_EQ(G->GetEditText(1, 1), "bold and plain");
  std::string S;
  G->CellTextWithoutHTML(1, 1, S);
  EXPECT_EQ(S, "bold and plain");
  G->SetCells(2, 1, "x < 5 and y > 3");
  EXPECT_EQ(G->GetEditText(2, 1), "x < 5 and y > 3") << "a comparison is no mark-up";
  // The cell keeps its tags all along; the option changes only what is handed to the editor.
  G->SetEditWithTags(true);
  EXPECT_EQ(G->GetEditText(1, 1), "<b>bold</b> and <i>plain</i>");
}

TEST_F(EditText, WideTextRoundTripsAndPlainTextWidens) {
  TExtStringGrid* G = NewGrid(3, 3);
  // The sample mixes Latin, Cyrillic and a character that takes a surrogate pair in UTF-16, so a
  // conversion that loses either half would show.
  const WideString W = u"Sm\u00F8r \U0001F600 \u0416";
  G->SetWideCell(1, 1, W);
  // A wide text is kept in the ordinary cell string, marked by the two characters "|\" in front. A
  // cell without the mark is widened from its plain text instead.
  EXPECT_EQ(G->Cells(1, 1).substr(0, 2), "|\\");
  EXPECT_EQ(G->GetWideCell(1, 1), W);
  G->SetCells(2, 1, "Grüße");
  EXPECT_EQ(G->GetWideCell(2, 1), u"Gr\u00FC\u00DFe");
  EXPECT_EQ(G->GetWideCell(2, 2), u"");
}

TEST_F(EditText, CellQueriesWithoutPropertiesCreateNone) {
  TExtStringGrid* G = NewGrid(3, 3);
  EXPECT_EQ(G->GetCellColor(1, 1), clNone);
  EXPECT_FALSE(G->GetCellReadOnly(1, 1));
  EXPECT_EQ(G->GetCellAlignment(1, 1), taLeftJustify);
  EXPECT_EQ(G->GetCellControl(1, 1), nullptr);
  // The queries above have to answer with defaults and leave the cell without properties; only
  // EnsureCellProps creates them.
  EXPECT_FALSE(G->CellPropsAssigned(1, 1));
  G->EnsureCellProps(1, 1)->SetBrushColor(clRed);
  EXPECT_EQ(G->GetCellColor(1, 1), clRed);
  EXPECT_EQ(G->RealColCount(), 3);
}

TEST_F(EditText, TheRichTextEditorGrowsItsRowAsLinesAreTyped) {
  TExtStringGrid* G = NewGrid(3, 5, 330, 300);
  G->SizeWhileTyping()->SetHeight(true);
  std::vector<Integer> Sized;
  G->SetOnEndRowSize([&](TObject*, Integer ARow) { Sized.push_back(ARow); });
  G->SetRow(1);
  TExtRichEdit* E = G->RichEditor();
  E->SetParent(G);
  const TRect R = G->CellRect(1, 1);
  E->SetBounds(R.Left, R.Top, R.Width(), R.Height());
  E->SetVisible(true);
  E->SetFocus();
  const Integer Before = G->RowHeights(1);
  for (int I = 0; I < 4; ++I) {
    SendKeyStroke('A', {}, u"a");
    SendKeyStroke(VK_RETURN, {}, u"\r");
  }
  EXPECT_GT(G->RowHeights(1), Before);
  // The editor follows the row it has enlarged and stays one pixel lower than it.
  EXPECT_EQ(E->Height(), G->RowHeights(1) - 1);
  ASSERT_FALSE(Sized.empty());
  EXPECT_EQ(Sized.back(), 1);
  // Locked, it leaves the row alone.
  const Integer Grown = G->RowHeights(1);
  // Three more line breaks would make the row grow again if the lock were ignored.
  E->LockSize();
  for (int I = 0; I < 3; ++I) SendKeyStroke(VK_RETURN, {}, u"\r");
  EXPECT_EQ(G->RowHeights(1), Grown);
}

TEST_F(EditText, ArrowKeysShowTheEditorAgainWithAlwaysEdit) {
  TExtStringGrid* G = NewGrid(4, 5);
  G->SetOptions(G->Options() + TGridOptions{goEditing});
  G->Navigation()->SetAlwaysEdit(true);
  G->SetFocus();
  // Hidden first, so that the editor can be showing at the end only because the arrow key brought
  // it back.
  G->HideEditor();
  SendKeyStroke(VK_RIGHT);
  EXPECT_TRUE(G->EditorMode());
}

}  // namespace
