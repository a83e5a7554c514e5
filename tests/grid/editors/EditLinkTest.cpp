// Editing support: custom editors through an edit link, the keys they hand
// back, the editor's window procedure, and rich, tagged and wide cell text.
#include "tests/grid/GridTestSupport.h"
#include "grid/control/ExtRichEdit.h"
#include "grid/editors/EditLink.h"
#include "grid/editors/GridTransEdit.h"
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
  // The box is built once and reused, but its parent is set again at each call, so a change of
  // Outside takes effect the next time the editor is opened.
  void BuildEditor(TWinControl* AParent) override {
    if (!Box) Box = new TEdit(Owner());
    Box->SetParent(Outside ? AParent->Parent() : AParent);
  }
  void ReadEditorValue(std::string& S) override { S = Box ? Box->Text() : std::string(); }
  // Needs the box that BuildEditor makes, so it must run after it; reading, in contrast, copes
  // with a missing box and gives an empty text.
  void WriteEditorValue(const std::string& S) override { Box->SetText(S); }
  // Belongs to the link's owner, not to the link. Whoever deletes it must set this to null, or
  // BuildEditor would go on using the freed box.
  TEdit* Box = nullptr;
  bool Outside = false;
};

class EditLink_ : public GridTest {
protected:
  // Makes a fresh grid with the link open on the given cell. The cell gets its text before the
  // editor opens, so "before" is what an abandoned edit has to bring back. NewGrid comes first
  // because the link takes Form as its owner.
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
    // Whether the key ends the edit; a key that ends it must also have stored the text.
    bool Leaves;
    // Each case starts in row 2, so 3 and 1 mean that the grid moved down or up by the same key
    // that ended the edit.
    Integer RowAfter;
  } Cases[] = {
      {VK_DOWN, false, true, 3}, {VK_DOWN, true, false, 2}, {VK_UP, false, true, 1},
      {VK_LEFT, false, true, 2}, {VK_LEFT, true, false, 2}, {VK_ESCAPE, true, false, 2},
      {'A', false, false, 2},
  };
  for (const auto& C : Cases) {
    TExtStringGrid* G = Open(2, 2);
    // One flag drives all three switches, as each case sends a single key and just the switch for
    // that key matters.
    Link->SetWantKeyUpDown(C.Want);
    Link->SetWantKeyLeftRight(C.Want);
    Link->SetWantKeyEscape(C.Want);
    ASSERT_TRUE(Link->Box->Focused());
    Link->Box->SetText("typed");
    SendKeyStroke(C.Key);
    EXPECT_EQ(Link->Editing(), !C.Leaves) << "key " << C.Key;
    EXPECT_EQ(G->Row(), C.RowAfter) << "key " << C.Key;
    if (C.Leaves) {
      EXPECT_EQ(G->Cells(2, 2), "typed") << "key " << C.Key;
    }
    // The grid and the link go with their form, so each case starts afresh. The fixture's list is
    // cleared as well, so that it keeps no pointer to the deleted form.
    delete Form;
    FForms.clear();
  }
}

// Both ways out of one editor, in sequence: the cell must still read "before" after Escape, and
// the same link and box must then open a second time and store on Enter.
TEST_F(EditLink_, EscapePutsBackTheTextTheCellHadAndEnterStores) {
  TExtStringGrid* G = Open(1, 3);
  Link->Box->SetText("changed");
  SendKeyStroke(VK_ESCAPE);
  EXPECT_FALSE(Link->Editing());
  EXPECT_EQ(G->Cells(1, 3), "before");
  EXPECT_FALSE(Link->Box->Visible());
  Link->OpenEditor(1, 3);
  EXPECT_TRUE(Link->Box->Focused());
  // The grid takes over the window procedure of the open editor, and HookedEditor tells whose it
  // holds.
  EXPECT_EQ(G->HookedEditor(), Link->Box);
  Link->Box->SetText("kept");
  SendKeyStroke(VK_RETURN);
  EXPECT_FALSE(Link->Editing());
  EXPECT_EQ(G->Cells(1, 3), "kept");
}

TEST_F(EditLink_, AnEditEndedByAClickOnAnotherCellLandsInItsOwnCell) {
  TExtStringGrid* G = Open(1, 1);
  // A text in the clicked cell makes a store into the wrong cell visible: "typed" would replace
  // "other".
  G->SetCells(3, 4, "other");
  Link->Box->SetText("typed");
  const TRect Target = G->CellRect(3, 4);
  // Five pixels in from the corner puts the click inside the cell and off its grid lines.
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
  G->SetCol(3);
  G->SetRow(5);
  // Taking the focus from the box is what ends this edit. By then the current cell is (3, 5), so
  // the link has to store by the cell it was opened for, (1, 2).
  G->SetFocus();
  EXPECT_EQ(G->Cells(1, 2), "second");
  EXPECT_EQ(G->Cells(3, 5), "");
}

// The hook ties two objects that can be freed in either order, so both orders are tried: first the
// editor goes before the grid, then the grid before the editor.
TEST_F(EditLink_, TheEditorsWindowProcedureComesBackWhoeverGoesFirst) {
  TExtStringGrid* G = Open(1, 1);
  // The option is set while the editor is already open and hooked, and its answer to WM_GETDLGCODE
  // must still follow it.
  G->SetOptions(G->Options() + TGridOptions{goTabs});
  EXPECT_TRUE(Link->Box->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB) << "hooked: the editor wants TAB";
  // The editor freed while hooked: the grid forgets it.
  delete Link->Box;
  // BuildEditor makes a new box when this is null, which the second half of the test relies on.
  Link->Box = nullptr;
  EXPECT_EQ(G->HookedEditor(), nullptr);
  // Moving the focus after the editor is gone must not reach back into the freed control.
  G->SetFocus();

  // The grid freed while an editor outside it is hooked: the editor gets its own procedure back.
  Link->Outside = true;
  Link->OpenEditor(1, 1);
  TEdit* Box = Link->Box;
  // The box must hang on the form here: as a child of the grid it would be destroyed with it, and
  // there would be nothing left to check.
  ASSERT_EQ(Box->Parent(), Form);
  EXPECT_TRUE(Box->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
  delete G;
  // The wish for TAB came from the grid's hook, so its absence shows that the box answers with its
  // own procedure again.
  EXPECT_FALSE(Box->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
  EXPECT_EQ(Link->Grid(), nullptr);
  Box->SetText("still works");
  EXPECT_EQ(Box->Text(), "still works");
}

TEST_F(EditLink_, AStoreIntoACellThatWentIsDropped) {
  TExtStringGrid* G = Open(2, 6);
  // Rows 0 to 3 remain, so row 6, where the edit is open, no longer exists. Leaving the editor
  // must end the edit without writing and without growing the grid back to hold the row.
  G->SetRowCount(4);
  Link->Box->SetText("late");
  G->SetFocus();
  EXPECT_FALSE(Link->Editing());
  EXPECT_EQ(G->RowCount(), 4);
}

// The popup style puts the box on a form of its own. The test follows that form from its place
// over the cell to its closing, which happens on losing the activation and without any key.
TEST_F(EditLink_, APopupEditorOpensOverItsCellAndStoresWhenLeft) {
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
  // The cell's corner is in the grid's client coordinates while a form stands in screen
  // coordinates, so one has to be converted before they compare.
  EXPECT_EQ((TPoint{Popup->Left(), Popup->Top()}), G->ClientToScreen({Cell.Left, Cell.Top}));
  EXPECT_EQ(Popup->Width(), 120);
  EXPECT_EQ(Link->Box->Text(), "before");
  Link->Box->SetText("from the popup");
  // The user goes back to the grid's form: the popup loses the activation.
  Form->SetFocus();
  G->SetFocus();
  // Runs the messages that the change of activation may have left queued before the result is
  // checked.
  Application->ProcessMessages();
  EXPECT_EQ(G->Cells(2, 3), "from the popup");
  EXPECT_FALSE(Link->Editing());
  // The link has let go of its popup form, so the local Popup must not be used from here on.
  EXPECT_EQ(Link->PopupForm(), nullptr);
}

// ---------------------------------------------------------------- opened by the grid's editing

// A box link that notes the grid's calls in order.
class TNotingLink : public TBoxLink {
  SURVEY_CLASS(TNotingLink, TBoxLink)
public:
  using TBoxLink::TBoxLink;
  // Each override notes its call before passing it on, so calls made from inside the inherited
  // method would be listed after the one that caused them.
  void BuildEditor(TWinControl* AParent) override {
    Calls.push_back("build");
    TBoxLink::BuildEditor(AParent);
  }
  void PlaceEditor(TRect R) override {
    Calls.push_back("place");
    TBoxLink::PlaceEditor(R);
  }
  void ShowEditorControl(bool Value) override {
    Calls.push_back(Value ? "show" : "hide");
    TBoxLink::ShowEditorControl(Value);
  }
  // Just notes the call and the colour; the inherited method is left out, so the box keeps its own
  // look.
  void ApplyCellLook(TColor AColor, TFont*) override {
    Calls.push_back("look");
    Look = AColor;
  }
  void ApplyEditorOptions() override { Calls.push_back("options"); }
  void WriteEditorValue(const std::string& S) override {
    Calls.push_back("write " + S);
    TBoxLink::WriteEditorValue(S);
  }
  void FocusEditor(bool Value) override {
    Calls.push_back(Value ? "focus" : "unfocus");
    TBoxLink::FocusEditor(Value);
  }
  // Holds the calls since the fixture's Open last cleared it, together with the "prop" entries
  // that the grid's OnGetEditorProp handler adds.
  std::vector<std::string> Calls;
  TColor Look = clNone;
};

class GridEditLink : public GridTest {
protected:
  // Prepares a grid in which column 1 is edited through the noting link and the other columns as
  // text, with handlers that record what the grid asks. Cell (1, 2) is the one edited; (3, 5) is
  // the usual target of a click elsewhere.
  void SetUp() override {
    GridTest::SetUp();
    G = NewGrid(5, 8);
    G->SetOptions(G->Options() + TGridOptions{goEditing});
    // Column 1 edits through the link; the others as text.
    G->SetOnGetEditorType([](TObject*, Integer ACol, Integer, TEditorType& E) {
      if (ACol == 1) E = edCustom;
    });
    // The handler reads Link when it is called, not when it is set, so the link can be created
    // further down.
    G->SetOnGetEditorProp([this](TObject* Sender, Integer ACol, Integer ARow, TEditLink* L) {
      EXPECT_EQ(Sender, G);
      EXPECT_EQ(L, Link);
      Link->Calls.push_back("prop " + std::to_string(ACol) + "," + std::to_string(ARow));
    });
    // The text is recorded before it is judged, so a refused "bad" shows up in Validated too.
    G->SetOnCellValidate([this](TObject*, Integer ACol, Integer ARow, std::string& Value, bool& Valid) {
      Validated.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + " " + Value);
      Valid = Value != "bad";
    });
    Link = new TNotingLink(Form);
    G->SetEditLink(Link);
    G->SetCells(1, 2, "before");
    G->SetCells(3, 5, "other");
  }
  // Opens the editor of a cell as F2 does.
  void Open(Integer C, Integer R) {
    G->SetFocus();
    G->FocusCell(C, R, true);
    // Moving to the cell may end an earlier edit and add its calls; clearing here leaves those
    // that ShowEditor causes.
    Link->Calls.clear();
    G->ShowEditor();
    Application->ProcessMessages();
  }
  TExtStringGrid* G = nullptr;
  TNotingLink* Link = nullptr;
  std::vector<std::string> Validated;
};

TEST_F(GridEditLink, TheGridOpensItsLinkInOrderOverTheCell) {
  // A colour of its own for the cell lets the test see that the "look" call carries the cell's
  // colour and not a default.
  G->EnsureCellProps(1, 2)->SetBrushColor(clYellow);
  Open(1, 2);
  // The order matters to a link: the property handler runs once the control is built and placed,
  // the text arrives after that, and the focus comes last, when the editor is complete.
  EXPECT_EQ(Link->Calls, (std::vector<std::string>{"build", "place", "show", "look", "options", "prop 1,2",
                                                     "write before", "focus"}));
  EXPECT_EQ(Link->Grid(), G);
  EXPECT_TRUE(G->SpecialEditorActive());
  EXPECT_FALSE(G->EditorMode()) << "the text editor stays away";
  ASSERT_TRUE(Link->Box->Focused());
  const TRect R = G->CellRect(1, 2);
  // The box leaves out the grid lines at the right and bottom of the cell, so these stay visible
  // during the edit.
  EXPECT_EQ(Link->Box->BoundsRect(),
            (TRect{R.Left, R.Top, R.Right - G->GridLineWidth(), R.Bottom - G->GridLineWidth()}));
  EXPECT_EQ(Link->Look, clYellow);
  EXPECT_EQ(G->HookedEditor(), Link->Box);

  // Without a link the kind shows nothing and leaves no edit behind.
  G->SetFocus();
  // Taking the link off the grid does not free it; the same object is set again below.
  G->SetEditLink(nullptr);
  Open(1, 4);
  EXPECT_FALSE(G->SpecialEditorActive());
  EXPECT_FALSE(G->EditorMode());
  // A link freed is forgotten by the grid.
  G->SetEditLink(Link);
  delete Link;
  // The fixture's handlers go through this pointer, so it must not keep the freed link.
  Link = nullptr;
  EXPECT_EQ(G->EditLink(), nullptr);
}

TEST_F(GridEditLink, AKeyTypedOnTheGridOpensTheLinkAndArrivesInIt) {
  // The cell is emptied so that the expected "7" can come from nothing but the key.
  G->SetCells(1, 3, "");
  G->SetFocus();
  G->FocusCell(1, 3, true);
  SendKeyStroke('7', {}, u"7");
  ASSERT_TRUE(Link->Editing());
  EXPECT_EQ(Link->Box->Text(), "7");
  // The character that opened the editor has been handed over, so none is left waiting to turn up
  // in a later edit.
  EXPECT_EQ(G->PendingEditChar(), 0);
}

// Four ways out in a row on one link: a click elsewhere, a move by the program, Escape, and a text
// that validation refuses. Each part starts from the text the part before it left in cell (1, 2).
TEST_F(GridEditLink, AnEditEndedByAClickOnAnotherCellLandsInItsOwnCellAndEscRestores) {
  std::vector<std::string> Done;
  G->SetOnEditingDone([&](TObject*) { Done.push_back("done"); });
  Open(1, 2);
  Link->Box->SetText("typed");
  const TRect Target = G->CellRect(3, 5);
  Click(G, Target.Left + 5, Target.Top + 5);
  Application->ProcessMessages();
  EXPECT_FALSE(Link->Editing());
  EXPECT_FALSE(Link->Box->Visible());
  EXPECT_FALSE(G->SpecialEditorActive());
  EXPECT_EQ(G->Col(), 3);
  EXPECT_EQ(G->Row(), 5);
  EXPECT_EQ(G->Cells(1, 2), "typed");
  EXPECT_EQ(G->Cells(3, 5), "other");
  EXPECT_EQ(Validated, std::vector<std::string>{"1,2 typed"}) << "the stored text is validated once";
  EXPECT_EQ(Done.size(), 1u);
  EXPECT_EQ(G->HookedEditor(), nullptr) << "the window procedure is back";

  // The current cell moved by the program while the link is open.
  Open(1, 2);
  Link->Box->SetText("second");
  // No click and no change of focus by the user here: moving the current cell must itself end the
  // edit, and store before the move takes effect for the text.
  G->FocusCell(3, 6, true);
  EXPECT_FALSE(Link->Editing());
  EXPECT_EQ(G->Cells(1, 2), "second");
  EXPECT_EQ(G->Cells(3, 6), "");

  // Esc: the cell keeps what it had; the abandoned text is never validated.
  Validated.clear();
  Open(1, 2);
  Link->Box->SetText("changed");
  SendKeyStroke(VK_ESCAPE);
  Application->ProcessMessages();
  EXPECT_FALSE(Link->Editing());
  EXPECT_FALSE(Link->Box->Visible());
  EXPECT_EQ(G->Cells(1, 2), "second");
  // The message is evaluated on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(Validated.empty()) << Validated.front();
  EXPECT_TRUE(G->Focused());

  // A refused text: the cell's text is back.
  Open(1, 2);
  Link->Box->SetText("bad");
  Click(G, Target.Left + 5, Target.Top + 5);
  Application->ProcessMessages();
  EXPECT_EQ(Validated.back(), "1,2 bad");
  EXPECT_EQ(G->Cells(1, 2), "second");
}

TEST_F(GridEditLink, EnterStoresAndMovesOnAndAScrollEndsTheEdit) {
  // With these two settings Enter both stores the text and moves down one row, from 2 to 3, where
  // the link opens again.
  G->Navigation()->SetAdvanceOnEnter(true);
  G->Navigation()->SetAdvanceDirection(adTopBottom);
  Open(1, 2);
  Link->Box->SetText("entered");
  SendKeyStroke(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_EQ(G->Cells(1, 2), "entered");
  EXPECT_EQ(G->Row(), 3);
  EXPECT_EQ(Link->EditRow(), 3) << "the edit goes on in the next cell";
  // Ends the edit that Enter opened in row 3, so that the scrolling part starts with no editor
  // open.
  SendKeyStroke(VK_ESCAPE);
  EXPECT_FALSE(Link->Editing());

  // Scrolling leaves the control behind its cell: the edit ends into it.
  G->SetRowCount(40);
  Open(1, 3);
  Link->Box->SetText("scrolled");
  // Row 3 lies below the new top row 2 and so is not scrolled out at the top, yet the edit ends
  // all the same, because the control does not move along with its cell.
  G->SetTopRow(2);
  EXPECT_FALSE(Link->Editing());
  EXPECT_EQ(G->Cells(1, 3), "scrolled");
}

using TransEdit = GridTest;

// The cells lie in the fixed row 0 or column 0 and are edited through EditTrans. Two cases take
// the edited cell away while the edit is open: column 4 of a grid cut to 3 columns, and row 6 of
// one cut to 4 rows.
TEST_F(TransEdit, AFixedCellEditWritesOnLeavingOnlyIntoACellThatStillExists) {
  const struct {
    const char* What;
    Integer Col, Row;
    Integer ColsMeanwhile, RowsMeanwhile;  // the grid's size while the edit is open
    bool Written;
  } Cases[] = {
      {"kept", 2, 0, 5, 8, true},
      {"column removed", 4, 0, 3, 8, false},
      {"row removed", 0, 6, 5, 4, false},
  };
  for (const auto& C : Cases) {
    TExtStringGrid* G = NewGrid(5, 8);
    G->SetCells(C.Col, C.Row, "old");
    G->EditFixedCell(C.Col, C.Row);
    TGridTransEdit* E = G->EditTrans();
    ASSERT_TRUE(E->Focused()) << C.What;
    E->SetText("typed");
    G->SetColCount(C.ColsMeanwhile);
    G->SetRowCount(C.RowsMeanwhile);
    // Leaving the editor is what triggers the write, so the size has to be changed before this.
    G->SetFocus();
    EXPECT_FALSE(E->Visible()) << C.What;
    // A write by index could grow the grid to make room for the cell; the size must stay as the
    // program set it.
    EXPECT_EQ(G->ColCount(), C.ColsMeanwhile) << C.What;
    EXPECT_EQ(G->RowCount(), C.RowsMeanwhile) << C.What;
    // Grown back, a cell that went comes back empty: nothing was kept for it.
    G->SetColCount(5);
    G->SetRowCount(8);
    EXPECT_EQ(G->Cells(C.Col, C.Row), C.Written ? "typed" : "") << C.What;
    delete Form;
    FForms.clear();
  }
}

using EditText = GridTest;

TEST_F(EditText, TagsAreLeftOutUnlessEditedWithTags) {
  TExtStringGrid* G = NewGrid(3, 3);
  G->SetCells(1, 1, "<b>bold</b> and <i>plain</i>");
  EXPECT_EQ(G->GetEditText(1, 1), "bold and plain");
  std::string S;
  G->CellTextWithoutHTML(1, 1, S);
  EXPECT_EQ(S, "bold and plain");
  // The signs stand beside spaces and not around a tag name, so the whole text has to survive.
  G->SetCells(2, 1, "x < 5 and y > 3");
  EXPECT_EQ(G->GetEditText(2, 1), "x < 5 and y > 3") << "a comparison is no mark-up";
  G->SetEditWithTags(true);
  EXPECT_EQ(G->GetEditText(1, 1), "<b>bold</b> and <i>plain</i>");
}

TEST_F(EditText, WideTextRoundTripsAndPlainTextWidens) {
  TExtStringGrid* G = NewGrid(3, 3);
  // Mixes a Latin letter, a character that takes two UTF-16 units and a Cyrillic one, so a
  // conversion that drops or splits units would show.
  const WideString W = u"Sm\u00F8r \U0001F600 \u0416";
  G->SetWideCell(1, 1, W);
  // A wide text is kept in the ordinary cell text behind the two characters | and \, so Cells
  // returns the encoded form and GetWideCell has to decode it.
  EXPECT_EQ(G->Cells(1, 1).substr(0, 2), "|\\");
  EXPECT_EQ(G->GetWideCell(1, 1), W);
  // Without that prefix the cell text is read as UTF-8 and widened.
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
  // Must stand after the four queries: it shows that asking a cell without properties gave
  // defaults and created nothing.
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
  // The editor is placed on the cell by hand instead of being opened through the grid, so the
  // growth measured below comes from typing alone.
  E->SetParent(G);
  const TRect R = G->CellRect(1, 1);
  E->SetBounds(R.Left, R.Top, R.Width(), R.Height());
  E->SetVisible(true);
  E->SetFocus();
  const Integer Before = G->RowHeights(1);
  // Four rounds of a letter and Enter make five lines, the last one empty, which is more than the
  // row held at first.
  for (int I = 0; I < 4; ++I) {
    SendKeyStroke('A', {}, u"a");
    SendKeyStroke(VK_RETURN, {}, u"\r");
  }
  EXPECT_GT(G->RowHeights(1), Before);
  // One pixel less than the row leaves its grid line uncovered.
  EXPECT_EQ(E->Height(), G->RowHeights(1) - 1);
  ASSERT_FALSE(Sized.empty());
  EXPECT_EQ(Sized.back(), 1);
  // Locked, it leaves the row alone.
  const Integer Grown = G->RowHeights(1);
  E->LockSize();
  // Three further lines would make the row grow again if the lock were ignored.
  for (int I = 0; I < 3; ++I) SendKeyStroke(VK_RETURN, {}, u"\r");
  EXPECT_EQ(G->RowHeights(1), Grown);
}

TEST_F(EditText, ArrowKeysShowTheEditorAgainWithAlwaysEdit) {
  TExtStringGrid* G = NewGrid(4, 5);
  G->SetOptions(G->Options() + TGridOptions{goEditing});
  G->Navigation()->SetAlwaysEdit(true);
  G->SetFocus();
  // The editor may already be open at this point with AlwaysEdit; hiding it first makes sure that
  // the arrow key is what brings it back.
  G->HideEditor();
  SendKeyStroke(VK_RIGHT);
  EXPECT_TRUE(G->EditorMode());
}

}  // namespace
