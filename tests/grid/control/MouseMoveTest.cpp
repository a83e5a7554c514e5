// The grid under a moving mouse: when a drag of the selection starts, the
// editing option during a range drag, picked cells, fixed cells edited by a
// press, whole columns and rows dragged from a header, links and anchors
// under the mouse, and the size hint and veto while sizing.
#include "tests/grid/GridTestSupport.h"

#include "grid/editors/GridTransEdit.h"
#include "grid/support/HTMLHintWindow.h"
#include "grid/support/ZizIviControls.h"

#include <string>
#include <vector>

namespace {

// Splits a mouse gesture into press, drag and release, so that a test can look at the grid between
// the steps. Only the release runs the message queue; what a press or a move does is checked
// straight after it is sent.
class MouseMove : public GridTest {
protected:
  void TearDown() override {
    SendKeyInput(VK_SHIFT, false);
    SendKeyInput(VK_CONTROL, false);
    GridTest::TearDown();
  }
  // The point is worked out at the time of the call. After a scroll or a change of width the same
  // cell gives a new point, so points kept from before may miss it.
  TPoint At(TExtStringGrid* G, Integer C, Integer R, Integer DX = 10, Integer DY = 8) {
    const TRect Cell = G->CellRect(C, R);
    return ScreenOf(G, Cell.Left + DX, Cell.Top + DY);
  }
  static void Press(TPoint P) {
    SendMouseInput(WM_MOUSEMOVE, P);
    SendMouseInput(WM_LBUTTONDOWN, P, MK_LBUTTON);
  }
  // The button flag is what makes this a drag; a move without it is plain hovering.
  static void DragTo(TPoint P) { SendMouseInput(WM_MOUSEMOVE, P, MK_LBUTTON); }
  static TPoint TopLeft(const TControl* C) { return {C->Left(), C->Top()}; }
  static void Release(TPoint P) {
    SendMouseInput(WM_LBUTTONUP, P);
    Application->ProcessMessages();
  }
};

// The distance is taken along each axis by itself. (-3, 3) is more than 4 pixels away in a
// straight line, but neither axis reaches 4, so no drag starts.
TEST_F(MouseMove, ADragOfTheSelectionStartsFourPixelsFromThePress) {
  const struct {
    Integer DX, DY;
    bool Starts;
  } Cases[] = {{3, 0, false}, {0, 3, false}, {-3, 3, false}, {4, 0, true}, {0, 4, true}, {0, -4, true}};
  for (const auto& Case : Cases) {
    TExtStringGrid* G = NewGrid(5, 6);
    G->DragDropSettings()->SetOleDropSource(true);
    G->SetSelection({1, 1, 3, 3});
    std::vector<TGridCoord> Asked;
    // The application refuses: the press selects as an ordinary one.
    G->SetOnOleDrag([&](TObject*, Integer ARow, Integer ACol, const std::string&, bool& Allow) {
      // The event gives the row first; it is stored here as column and row.
      Asked.push_back({ACol, ARow});
      Allow = false;
    });
    const TPoint P = At(G, 2, 2, 20, 10);
    Press(P);
    DragTo({P.X + Case.DX, P.Y + Case.DY});
    EXPECT_EQ(Asked.size(), Case.Starts ? 1u : 0u) << Case.DX << "," << Case.DY;
    if (Case.Starts) {
      EXPECT_EQ(Asked[0], (TGridCoord{2, 2}));
      // The refusal settles the pending press at once, so the next move must not ask the
      // application again.
      EXPECT_FALSE(G->OleDragPending());
      // The refused drag turned into a range selection from the pressed cell.
      DragTo(At(G, 3, 4));
      // The range starts at the pressed cell (2, 2), not at the corner of the old selection.
      EXPECT_EQ(G->Selection(), (TGridRect{2, 2, 3, 4}));
    } else {
      EXPECT_TRUE(G->OleDragPending());
      EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 3, 3}));
    }
    Release({P.X + Case.DX, P.Y + Case.DY});
    // A press that never became a drag is also settled by the release.
    EXPECT_FALSE(G->OleDragPending());
  }
}

// While a range is dragged the grid takes goEditing out of its options and notes that it did so.
// Whatever ends the drag has to put the option back exactly once, and only if the drag was what
// removed it.
TEST_F(MouseMove, ARangeDragTakesEditingAwayUntilTheReleaseOrALostCapture) {
  TExtStringGrid* G = NewGrid(5, 8);
  G->SetOptions(TGridOptions(G->Options()).Include(goEditing).Include(goRangeSelect));
  G->MouseActions()->SetRangeSelectAndEdit(true);

  Press(At(G, 1, 1));
  DragTo(At(G, 3, 4));
  EXPECT_FALSE(G->Options().Contains(goEditing));
  EXPECT_FALSE(G->EditorMode());
  EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 3, 4}));
  Release(At(G, 3, 4));
  EXPECT_TRUE(G->Options().Contains(goEditing));
  EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 3, 4}));

  // Another window takes the mouse in the middle of a drag (a dialog, a
  // menu): the release never comes, editing comes back all the same.
  Press(At(G, 2, 5));
  DragTo(At(G, 3, 6));
  // Makes sure the second drag has really taken editing away; otherwise the check after the lost
  // capture would pass without proving anything.
  ASSERT_FALSE(G->Options().Contains(goEditing));
  // Taking the capture for the form tells the grid that it has lost the mouse. It has to restore
  // the option at that point, with no release to wait for.
  SetCapture(Form->Handle());
  EXPECT_TRUE(G->Options().Contains(goEditing));
  EXPECT_FALSE(G->EditingDroppedForDrag());
  ReleaseCapture();
  // A release that still arrives later finds nothing left to give back and must leave the option
  // as it is.
  SendMouseInput(WM_LBUTTONUP, At(G, 3, 6));
  Application->ProcessMessages();
  EXPECT_TRUE(G->Options().Contains(goEditing));

  // A grid edited without the option keeps it off: only what the drag took goes back.
  G->SetOptions(TGridOptions(G->Options()).Exclude(goEditing));
  Press(At(G, 1, 1));
  DragTo(At(G, 2, 2));
  Release(At(G, 2, 2));
  EXPECT_FALSE(G->Options().Contains(goEditing));
}

TEST_F(MouseMove, APlainClickLeavesOnlyTheClickedCellPickedWithTheSelectedRange) {
  TExtStringGrid* G = NewGrid(6, 8);
  G->SetOptions(TGridOptions(G->Options()).Include(goRangeSelect));
  G->MouseActions()->SetDisjunctCellSelect(true);
  // Ctrl is let go only after Release has run the queue, so the whole click is handled with the
  // key down.
  auto CtrlClick = [&](Integer C, Integer R) {
    SendKeyInput(VK_CONTROL, true);
    Press(At(G, C, R));
    Release(At(G, C, R));
    SendKeyInput(VK_CONTROL, false);
  };
  CtrlClick(1, 1);
  CtrlClick(4, 6);
  EXPECT_EQ(G->DisjunctCells().size(), 2u);
  CtrlClick(1, 1);  // a picked cell: dropped again
  EXPECT_FALSE(G->CellDisjunctMarked(1, 1));
  EXPECT_TRUE(G->CellDisjunctMarked(4, 6));

  Press(At(G, 2, 3));
  Release(At(G, 2, 3));
  // The plain click drops the pick at (4, 6) and leaves (2, 3), which also becomes the fixed
  // corner for the Shift+click.
  ASSERT_EQ(G->DisjunctCells().size(), 1u);
  EXPECT_TRUE(G->CellDisjunctMarked(2, 3));

  // Shift+click: the range from (2, 3) to (3, 4) is picked, four cells.
  SendKeyInput(VK_SHIFT, true);
  Press(At(G, 3, 4));
  Release(At(G, 3, 4));
  SendKeyInput(VK_SHIFT, false);
  EXPECT_EQ(G->DisjunctCells().size(), 4u);
  for (const TGridCoord C : {TGridCoord{2, 3}, {3, 3}, {2, 4}, {3, 4}})
    EXPECT_TRUE(G->CellDisjunctMarked(C.X, C.Y)) << C.X << "," << C.Y;
}

TEST_F(MouseMove, AFixedCellOpensItsEditorOnlyForTheChosenButton) {
  const struct {
    // RowsEdit rules the cells of the fixed row and ColsEdit those of the fixed column. The last
    // two cases press where the other setting, or neither, applies: the fixed column under
    // RowsEdit, and a normal cell.
    TGridFixedCellEdit RowsEdit, ColsEdit;
    Integer Col, Row;
    bool Right, Opens;
  } Cases[] = {
      {fceRightClick, fceNone, 2, 0, true, true},   {fceRightClick, fceNone, 2, 0, false, false},
      {fceLeftClick, fceNone, 2, 0, true, false},   {fceLeftClick, fceNone, 2, 0, false, true},
      {fceNone, fceLeftClick, 0, 3, false, true},   {fceNone, fceRightClick, 0, 3, true, true},
      {fceLeftClick, fceNone, 0, 3, false, false},  {fceNone, fceLeftClick, 2, 3, false, false},
  };
  for (const auto& Case : Cases) {
    // A new grid for each case, so an editor opened by the case before cannot be taken for this
    // one's.
    TExtStringGrid* G = NewGrid(4, 6);
    G->MouseActions()->SetFixedRowsEdit(Case.RowsEdit);
    G->MouseActions()->SetFixedColsEdit(Case.ColsEdit);
    G->SetRawCellText(Case.Col, Case.Row, "rho");
    const TPoint P = At(G, Case.Col, Case.Row, 20, 8);
    SendMouseInput(WM_MOUSEMOVE, P);
    SendMouseInput(Case.Right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, P, Case.Right ? MK_RBUTTON : MK_LBUTTON);
    SendMouseInput(Case.Right ? WM_RBUTTONUP : WM_LBUTTONUP, P);
    Application->ProcessMessages();
    const TGridTransEdit* E = G->EditTrans();
    EXPECT_EQ(E->Visible(), Case.Opens) << Case.Col << "," << Case.Row << (Case.Right ? " right" : " left");
    if (Case.Opens) {
      EXPECT_EQ(E->Col(), Case.Col);
      EXPECT_EQ(E->Row(), Case.Row);
      EXPECT_EQ(E->Text(), "rho");
    }
  }
}

TEST_F(MouseMove, DraggingFromAHeaderSelectsWholeColumnsOrRows) {
  // Of 5 columns and 8 rows, 1 to 4 and 1 to 7 are normal. Dragging from column 3 back to column 1
  // gives {1, 1, 3, 7}: the edges come out in order whichever way the mouse went, and the other
  // direction is covered in full.
  const struct {
    bool Cols;
    Integer FromC, FromR, ToC, ToR;
    TGridRect Selected;
  } Cases[] = {{true, 3, 0, 1, 2, {1, 1, 3, 7}},   // the row under the mouse does not matter
               {true, 2, 0, 0, 0, {1, 1, 2, 7}},   // over the fixed column: the first normal one
               {false, 0, 2, 3, 5, {1, 2, 4, 5}},
               {false, 0, 6, 0, 0, {1, 1, 4, 6}}};
  for (const auto& Case : Cases) {
    TExtStringGrid* G = NewGrid(5, 8);
    G->SetOptions(TGridOptions(G->Options()).Include(goRangeSelect));
    G->MouseActions()->SetColSelect(true);
    G->MouseActions()->SetRowSelect(true);
    std::vector<TGridRect> Reported;
    G->SetOnSelectionChanged([&](TObject*, Integer L, Integer T, Integer R, Integer B) {
      Reported.push_back({L, T, R, B});
    });
    Press(At(G, Case.FromC, Case.FromR, 20, 8));
    DragTo(At(G, Case.ToC, Case.ToR, 20, 8));
    EXPECT_EQ(G->Selection(), Case.Selected) << Case.Cols << " " << Case.FromC << "," << Case.FromR;
    ASSERT_FALSE(Reported.empty());
    // Checked before the release: the selection is reported while the drag goes on, and the last
    // report must match what the grid shows.
    EXPECT_EQ(Reported.back(), Case.Selected);
    Release(At(G, Case.ToC, Case.ToR, 20, 8));
    EXPECT_EQ(G->Selection(), Case.Selected);
  }
}

TEST_F(MouseMove, LinksShowTheHandAndPlainCellsTheGridsOwnCursor) {
  TExtStringGrid* G = NewGrid(4, 6, 500);
  G->SetColWidths(1, 300);
  G->SetURLShow(true);
  G->SetCursor(crCross);
  G->SetCells(1, 1, "https://example.org/survey");
  G->SetCells(1, 2, "mailto:field@example.org");
  G->SetCells(1, 3, "plain text");
  G->SetCells(2, 2, "12.5");
  // Each link is followed by the plain cell in row 3, so the cursor has to change in both
  // directions every time.
  for (const Integer R : {1, 2}) {
    SendMouseInput(WM_MOUSEMOVE, At(G, 1, R));
    EXPECT_EQ(G->Cursor(), crHandPoint) << R;
    SendMouseInput(WM_MOUSEMOVE, At(G, 1, 3));
    EXPECT_EQ(G->Cursor(), crCross) << R;
  }
  SendMouseInput(WM_MOUSEMOVE, At(G, 1, 1));
  SendMouseInput(WM_MOUSEMOVE, At(G, 2, 2));
  // "12.5" has a dot in it but is no link. Coming straight from a link, the grid must go back to
  // its own cursor here.
  EXPECT_EQ(G->Cursor(), crCross);
  // The hand is only lent: the cursor the application set is kept apart from the one now shown.
  EXPECT_EQ(G->OwnCursor(), crCross);

  // With links off, the same address is plain text and gets no hand.
  G->SetURLShow(false);
  SendMouseInput(WM_MOUSEMOVE, At(G, 1, 1));
  EXPECT_EQ(G->Cursor(), crCross);

  // A cursor stored with a form is the grid's own too.
  TExtStringGrid Loaded(nullptr);
  ReadComponentText("object Grid: TExtStringGrid\n  Cursor = crHelp\nend\n", &Loaded);
  EXPECT_EQ(Loaded.OwnCursor(), crHelp);
}

TEST_F(MouseMove, TwoAnchorsOfOneCellAreEnteredInTurnAndLeftOnce) {
  TExtStringGrid* G = NewGrid(4, 6, 500);
  G->SetColWidths(1, 300);
  G->SetCells(1, 1, "<a href=\"line1\">Line one</a><a href=\"line2\">Line two</a>");
  G->SetCells(1, 2, "no anchors");
  std::vector<std::string> Events;
  G->SetOnAnchorEnter([&](TObject*, Integer ARow, Integer ACol, const std::string& A) {
    Events.push_back("enter " + A + " " + std::to_string(ACol) + "," + std::to_string(ARow));
  });
  // No blank before the name, so an exit with an empty name is stored as just "exit".
  G->SetOnAnchorExit([&](TObject*, Integer, Integer, const std::string& A) { Events.push_back("exit" + A); });
  const TRect Cell = G->CellRect(1, 1);
  bool HandSeen = false;
  // Steps of 2 pixels give many moves over each anchor, yet only the first move onto an anchor may
  // report an enter.
  for (Integer X = Cell.Left + 2; X < Cell.Right - 2; X += 2) {
    SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, X, Cell.Top + 8));
    // Remembered along the way, because the sweep ends to the right of the text where the hand is
    // gone again.
    HandSeen = HandSeen || G->Cursor() == crHandPoint;
  }
  SendMouseInput(WM_MOUSEMOVE, At(G, 1, 2));
  EXPECT_TRUE(HandSeen);
  // Going straight from one anchor to the next reports only the new enter. The exit comes once,
  // when no anchor is under the mouse, and then carries no name.
  EXPECT_EQ(Events, (std::vector<std::string>{"enter line1 1,1", "enter line2 1,1", "exit"}));
  EXPECT_EQ(G->Cursor(), crDefault);
  EXPECT_TRUE(G->EnteredAnchor().empty());
}

TEST_F(MouseMove, SizingShowsTheNewSizeInAHintAndTheApplicationMayRefuse) {
  TExtStringGrid* G = NewGrid(5, 6);
  G->SetOptions(TGridOptions(G->Options()).Include(goColSizing).Include(goRowSizing));
  G->SetHintShowSizing(true);
  std::vector<std::string> Hints;
  // Gives an empty text unless the hint window exists, has a handle and is visible. A caption left
  // in a hidden window therefore does not count as a hint.
  auto HintNow = [&] {
    THTMLHintWindow* H = G->HTMLHintWindow();
    return H && H->HandleAllocated() && H->Visible() ? H->Caption() : std::string();
  };

  // Column 2 from its right border to 85 pixels.
  const TRect C2 = G->CellRect(2, 0);
  Press(ScreenOf(G, C2.Right - 1, C2.Top + 8));
  // The press holds the last pixel of the column. Moved to offset 84 from the left, that pixel
  // makes the column 85 wide; the row below goes to 29 for a height of 30 in the same way.
  DragTo(ScreenOf(G, C2.Left + 84, C2.Top + 8));
  EXPECT_EQ(HintNow(), "cw=<b>85</b>");
  Release(ScreenOf(G, C2.Left + 84, C2.Top + 8));
  EXPECT_EQ(G->ColWidths(2), 85);
  EXPECT_EQ(HintNow(), "");

  // Row 3 by its bottom border in the fixed column to 30 pixels.
  const TRect R3 = G->CellRect(0, 3);
  Press(ScreenOf(G, R3.Left + 10, R3.Bottom - 1));
  DragTo(ScreenOf(G, R3.Left + 10, R3.Top + 29));
  EXPECT_EQ(HintNow(), "rh=<b>30</b>");
  Release(ScreenOf(G, R3.Left + 10, R3.Top + 29));
  EXPECT_EQ(G->RowHeights(3), 30);

  // Refused: the border is no sizing border, the press sizes nothing.
  std::vector<Integer> AskedCols, AskedRows;
  G->SetOnColumnSize([&](TObject*, Integer ACol, bool& Allow) {
    AskedCols.push_back(ACol);
    // Only column 1 is refused, so the same handler also shows that column 2 can still be sized.
    Allow = ACol != 1;
  });
  G->SetOnRowSize([&](TObject*, Integer ARow, bool& Allow) {
    AskedRows.push_back(ARow);
    Allow = false;
  });
  const Integer W1 = G->ColWidths(1), H2 = G->RowHeights(2);
  const TRect C1 = G->CellRect(1, 0);
  Press(ScreenOf(G, C1.Right - 1, C1.Top + 8));
  DragTo(ScreenOf(G, C1.Right + 30, C1.Top + 8));
  Release(ScreenOf(G, C1.Right + 30, C1.Top + 8));
  EXPECT_EQ(G->ColWidths(1), W1);
  ASSERT_FALSE(AskedCols.empty());
  // Only the first question is compared, since the grid may ask again as the mouse moves. It must
  // name the column whose right border is under the mouse, not the neighbour.
  EXPECT_EQ(AskedCols.front(), 1);
  const TRect R2 = G->CellRect(0, 2);
  Press(ScreenOf(G, R2.Left + 10, R2.Bottom - 1));
  DragTo(ScreenOf(G, R2.Left + 10, R2.Bottom + 20));
  Release(ScreenOf(G, R2.Left + 10, R2.Bottom + 20));
  EXPECT_EQ(G->RowHeights(2), H2);
  ASSERT_FALSE(AskedRows.empty());
  EXPECT_EQ(AskedRows.front(), 2);
  // Column 2 is still allowed.
  const Integer Right2 = G->CellRect(2, 0).Right;
  Press(ScreenOf(G, Right2 - 1, 8));
  DragTo(ScreenOf(G, Right2 + 9, 8));
  Release(ScreenOf(G, Right2 + 9, 8));
  // Column 2 was left at 85 above. The mouse goes from one pixel before the border to 9 past it,
  // 10 in all, which gives 95.
  EXPECT_EQ(G->ColWidths(2), 95);
}

TEST_F(MouseMove, AMovedColumnFloatsOnAButtonWithArrowsAtItsNewPlace) {
  TExtStringGrid* G = NewGrid(6, 5);
  G->SetOptions(TGridOptions(G->Options()).Include(goColMoving));
  for (Integer C = 1; C < 6; ++C) G->SetCells(C, 0, "col" + std::to_string(C));
  G->SetCursor(crCross);
  Press(At(G, 1, 0, 20, 8));
  // The press on the header already starts the move; the button and the arrows appear only with
  // the first drag.
  ASSERT_EQ(G->GridState(), gsColMoving);
  DragTo(At(G, 3, 0, 20, 8));
  TPopupButton* B = G->PopupButton();
  ASSERT_TRUE(B->Visible());
  EXPECT_EQ(B->Caption(), "col1");
  EXPECT_EQ(B->Width(), G->ColWidths(1));
  // Placed by the press offset: the button's top-left is where the header's
  // was under the mouse (the pop-ups report places in the grid's coordinates).
  EXPECT_EQ(TopLeft(B), (TPoint{G->CellRect(3, 0).Left, G->CellRect(3, 0).Top}));
  // Column 3 lies right of the moved one: the arrows stand at its right edge.
  const TRect R3 = G->CellRect(3, 0);
  ASSERT_TRUE(G->MoveArrow(0)->Visible());
  ASSERT_TRUE(G->MoveArrow(1)->Visible());
  // Arrow 1 sits above the header and arrow 0 below it, both 5 pixels left of the edge where the
  // column will go in.
  EXPECT_EQ(TopLeft(G->MoveArrow(1)), (TPoint{R3.Right - 5, R3.Top - 8}));
  EXPECT_EQ(TopLeft(G->MoveArrow(0)), (TPoint{R3.Right - 5, R3.Bottom}));
  EXPECT_EQ(G->Cursor(), G->DragCursor());
  Release(At(G, 3, 0, 20, 8));
  EXPECT_EQ(G->Cells(3, 0), "col1");
  EXPECT_FALSE(B->Visible());
  // Arrows 0 and 1 belong to columns, 2 and 3 to rows; after the release none of the four may
  // stay.
  for (Integer I = 0; I < 4; ++I) EXPECT_FALSE(G->MoveArrow(I)->Visible()) << I;
  EXPECT_EQ(G->Cursor(), crCross);

  // Refused by the application: the move ends at the first step.
  std::vector<Integer> Asked;
  G->SetOnColumnMove([&](TObject*, Integer ACol, bool& Allow) {
    Asked.push_back(ACol);
    Allow = false;
  });
  Press(At(G, 2, 0, 20, 8));
  DragTo(At(G, 4, 0, 20, 8));
  // The refusal ends the move while the button is still down, so the rest of the drag and the
  // release do nothing.
  EXPECT_EQ(G->GridState(), gsNormal);
  EXPECT_FALSE(B->Visible());
  Release(At(G, 4, 0, 20, 8));
  // The application is asked once, about the column being moved and not about its target.
  EXPECT_EQ(Asked, std::vector<Integer>{2});
  // The first move left the order col2, col3, col1, col4, col5. Column 2 therefore holds "col3",
  // and the refused move must not have changed that.
  EXPECT_EQ(G->Cells(2, 0), "col3");
  EXPECT_EQ(G->Cells(4, 0), "col4");
}

TEST_F(MouseMove, WhileTheHeaderFloatsTheFocusIsWithTheGridsParent) {
  Form = NewForm(100, 100, 400, 260);
  auto* Panel = new TPanel(Form);
  Panel->SetParent(Form);
  Panel->SetBounds(0, 0, 380, 220);
  // A second control that could take the focus. The focus must go to the grid's parent, not simply
  // to the next control of the form.
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(0, 225, 100, 22);
  auto* G = new TExtStringGrid(Form);
  // The parent is the panel and not the form, so the two can be told apart when the focus is
  // checked.
  G->SetParent(Panel);
  G->SetBorderStyle(bsNone);
  G->SetScrollBars(ssNone);
  G->SetBounds(0, 0, 330, 200);
  G->SetColCount(6);
  G->SetRowCount(5);
  G->SetOptions(TGridOptions(G->Options()).Include(goColMoving));
  for (Integer C = 1; C < 6; ++C) G->SetCells(C, 0, "col" + std::to_string(C));
  Form->Show();
  Application->ProcessMessages();
  G->SetFocus();
  ASSERT_TRUE(G->Focused());
  Press(At(G, 1, 0, 20, 8));
  ASSERT_EQ(G->GridState(), gsColMoving);
  EXPECT_TRUE(G->Focused()) << "a press alone keeps the focus";
  DragTo(At(G, 3, 0, 20, 8));
  ASSERT_TRUE(G->PopupButton()->Visible());
  EXPECT_FALSE(G->Focused());
  EXPECT_TRUE(Panel->Focused());
  EXPECT_EQ(Form->ActiveControl(), Panel);
  // The move goes on under the mouse and ends at the release.
  DragTo(At(G, 4, 0, 20, 8));
  // The grid no longer has the focus but still follows the mouse, so the column lands at the last
  // place of the drag.
  Release(At(G, 4, 0, 20, 8));
  EXPECT_FALSE(G->PopupButton()->Visible());
  EXPECT_EQ(G->Cells(4, 0), "col1");
}

TEST_F(MouseMove, MovingARowPastTheEdgeScrollsAndTheArrowsFollowTheRow) {
  // 40 rows are more than the grid can show, which leaves room to scroll while a row is moved.
  TExtStringGrid* G = NewGrid(4, 40);
  G->SetOptions(TGridOptions(G->Options()).Include(goRowMoving));
  for (Integer R = 1; R < 40; ++R) G->SetCells(0, R, "L" + std::to_string(R));
  Press(At(G, 0, 2, 10, 8));
  ASSERT_EQ(G->GridState(), gsRowMoving);
  DragTo(At(G, 0, 4, 10, 8));
  EXPECT_EQ(G->PopupButton()->Caption(), "L2");
  // Row 4 lies below the moved row: the arrows stand at its bottom edge.
  const TRect R4 = G->CellRect(0, 4);
  ASSERT_TRUE(G->MoveArrow(2)->Visible());
  // The row arrows stand at the sides of the fixed column: this one starts 10 pixels to its left,
  // and 5 pixels above the edge where the row will go in.
  EXPECT_EQ(TopLeft(G->MoveArrow(2)), (TPoint{R4.Left - 10, R4.Bottom - 5}));
  EXPECT_TRUE(G->MoveArrow(3)->Visible());
  const Integer Top = G->TopRow();
  DragTo(ScreenOf(G, 10, G->ClientHeight() + 5));
  DragTo(ScreenOf(G, 10, G->ClientHeight() + 6));
  // Each move below the client area scrolls by one row, so two moves make two rows. The move over
  // the fixed row then scrolls back by one, which leaves Top + 1.
  EXPECT_EQ(G->TopRow(), Top + 2);
  DragTo(ScreenOf(G, 10, 2));  // over the fixed row
  EXPECT_EQ(G->TopRow(), Top + 1);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(G, 10, 2));
  Application->ProcessMessages();
  EXPECT_FALSE(G->PopupButton()->Visible());
}

TEST_F(MouseMove, AColumnSizingReleasedBeyondTheRightEdgeChangesNothing) {
  TExtStringGrid* G = NewGrid(3, 4);
  G->SetOptions(TGridOptions(G->Options()).Include(goColSizing));
  const Integer W = G->ColWidths(2);
  const TRect C2 = G->CellRect(2, 0);
  Press(ScreenOf(G, C2.Right - 1, 8));
  DragTo(ScreenOf(G, G->ClientWidth() + 20, 8));
  Release(ScreenOf(G, G->ClientWidth() + 20, 8));
  // A release past the client area drops the sizing and does not cut it to the visible width. The
  // grid must also be back in its normal state, or the next press would go on with the old sizing.
  EXPECT_EQ(G->ColWidths(2), W);
  EXPECT_EQ(G->GridState(), gsNormal);
  // The old rectangle can be used again because the width has not changed. This drag stays inside
  // the grid and adds 10 pixels.
  Press(ScreenOf(G, C2.Right - 1, 8));
  DragTo(ScreenOf(G, C2.Right + 9, 8));
  Release(ScreenOf(G, C2.Right + 9, 8));
  EXPECT_EQ(G->ColWidths(2), W + 10);
}

TEST_F(MouseMove, EveryFixedColumnIsSizedByItsOwnBorderAndTheHintFollowsTheLine) {
  TExtStringGrid* G = NewGrid(5, 6, 400);
  G->SetFixedCols(2);
  G->MouseActions()->SetSizeFixedCol(true);
  G->SetHintShowSizing(true);
  const Integer W1 = G->ColWidths(1);
  const TRect F0 = G->CellRect(0, 3);
  // The press is on the first pixel after column 0, which already belongs to column 1. It must
  // still size column 0, whose border this is.
  Press(ScreenOf(G, F0.Right, F0.Top + 8));
  DragTo(ScreenOf(G, 40, F0.Top + 8));
  THTMLHintWindow* H = G->HTMLHintWindow();
  ASSERT_NE(H, nullptr);
  // Column 0 starts at pixel 0, so the line at 40 means a width of 40. The hint has to show it
  // during the drag, before the column itself is checked.
  EXPECT_EQ(H->Caption(), "cw=<b>40</b>");
  Release(ScreenOf(G, 40, F0.Top + 8));
  EXPECT_EQ(G->ColWidths(0), 40);
  // The neighbour is only pushed along; its own width stays the same.
  EXPECT_EQ(G->ColWidths(1), W1);
  EXPECT_FALSE(H->HandleAllocated() && H->Visible());
}

TEST_F(MouseMove, AMoveToAnotherCellEndsTheCellsHint) {
  TExtStringGrid* G = NewGrid(4, 6);
  G->SetHintShowCells(true);
  G->SetCells(2, 2, "rho 120");
  const TRect R = G->CellRect(2, 2);
  THintInfo Info;
  Info.CursorPos = {R.Left + 3, R.Top + 3};
  std::string Text;
  // The hint is asked for directly, so the test does not depend on the delay before a hint
  // appears.
  G->HintForCell(Text, Info);
  ASSERT_EQ(G->HintCell(), (TPoint{2, 2}));
  SendMouseInput(WM_MOUSEMOVE, At(G, 2, 2, 20, 10));
  // A move inside the hinted cell keeps the hint; only another cell ends it, and {-1, -1} then
  // stands for no cell.
  EXPECT_EQ(G->HintCell(), (TPoint{2, 2}));
  SendMouseInput(WM_MOUSEMOVE, At(G, 3, 2));
  EXPECT_EQ(G->HintCell(), (TPoint{-1, -1}));
}

TEST_F(MouseMove, ANodesButtonInTheFixedColumnIsNoRowSelectZone) {
  TExtStringGrid* G = NewGrid(4, 8);
  G->SetOptions(TGridOptions(G->Options()).Include(goRangeSelect));
  G->MouseActions()->SetRowSelect(true);
  TCellGraphic* N = G->CreateCellGraphic(0, 2);
  N->SetCellType(ctNode);
  N->SetCellIndex(3);
  G->EnsureCellProps(0, 2)->SetNodeLevel(2);  // its button: 16 to 32 pixels from the left
  const struct {
    // At level 2 the button takes pixels 16 to 32. In row 2, 8 lies before it and 40 after it,
    // both in the row select zone, while 24 is on the button and gives 0. Row 3 has no node, so 24
    // selects the row there.
    Integer Row, DX, Kind;
  } Cases[] = {{2, 8, 2}, {2, 24, 0}, {2, 40, 2}, {3, 24, 2}};
  for (const auto& Case : Cases) {
    SendMouseInput(WM_MOUSEMOVE, At(G, 0, Case.Row, Case.DX, 8));
    EXPECT_EQ(G->CellCursorKind(), Case.Kind) << Case.Row << " at " << Case.DX;
  }
}

}  // namespace
