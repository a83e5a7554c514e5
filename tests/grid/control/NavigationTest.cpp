// Where the cursor may go and how it moves on: the select-cell check, the
// move after Enter, the incremental search, the marks, and the keys the
// grid handles itself.
#include "tests/grid/GridTestSupport.h"

#include "platform/controls/DialogAnswers.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/Restore.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Keys derives from this fixture, so a change to these helpers reaches the keyboard tests further
// down as well.
class Navigation : public GridTest {
protected:
  TExtStringGrid* Editable(Integer Cols, Integer Rows) {
    TExtStringGrid* G = NewGrid(Cols, Rows);
    G->SetOptions(TGridOptions(G->Options()).Include(goEditing));
    return G;
  }
  // Keystrokes go to the focused window, so the focus change is carried through here before a test
  // sends its first key.
  static void Focus(TExtStringGrid* G) {
    G->SetFocus();
    Application->ProcessMessages();
  }
  static void PlaceCheck(TExtStringGrid* G, Integer C, Integer R, bool State) {
    G->PlaceCellCheckBox(C, R, State, false);
  }
  // The result of GetCellCheckState is not looked at; S starts as false so that the answer is
  // defined even if the call writes nothing to it.
  static bool CheckOf(TExtStringGrid* G, Integer C, Integer R) {
    bool S = false;
    G->GetCellCheckState(C, R, S);
    return S;
  }
};

TEST_F(Navigation, TheSelectCellCheckRefusesWhatCannotBecomeCurrent) {
  struct Case {
    const char* What;
    std::function<void(TExtStringGrid*)> Setup;
    Integer ToCol, ToRow;
  };
  const Case Cases[] = {
      {"the row shown in the floating footer",
       [](TExtStringGrid* G) {
         G->FloatingFooter()->SetFooterStyle(fsFixedLastRow);
         G->FloatingFooter()->SetVisible(true);
       },
       2, 5},
      {"column 0 of a grid with nodes",
       [](TExtStringGrid* G) {
         // With no fixed columns column 0 is a normal one, so the refusal has to come from the
         // node. The node sits in row 1 but the target is row 2: the whole column is closed, not
         // just the node's own cell.
         G->SetFixedCols(0);
         TCellGraphic* N = G->CreateCellGraphic(0, 1);
         N->SetCellType(ctNode);
         N->SetCellIndex(2);
         G->EnsureCellProps(0, 1)->SetNodeLevel(1);
       },
       0, 2},
      {"a row an OnRowChanging handler refuses",
       [](TExtStringGrid* G) { G->SetOnRowChanging([](TObject*, Integer, Integer, bool& Allow) { Allow = false; }); },
       1, 3},
      {"a cell the application draws as fixed",
       [](TExtStringGrid* G) {
         // This handler receives the row before the column, the reverse of the (column, row) order
         // used by FocusCell and CanSelectCellAt.
         G->SetOnIsFixedCell([](TObject*, Integer R, Integer C, bool& F) { F = C == 3 && R == 2; });
       },
       3, 2},
  };
  for (const Case& C : Cases) {
    TExtStringGrid* G = NewGrid(5, 6);
    // The cursor is placed before Setup runs, because a restriction such as the refusing row
    // handler could otherwise stop this move too. Each case gets a new grid, so no handler or
    // setting carries over to the next.
    G->FocusCell(1, 1, true);
    C.Setup(G);
    // The check is first asked directly and then met through a real move, which has to leave the
    // cursor at (1, 1). A move that skipped CanSelectCellAt would pass the first test and fail the
    // others.
    EXPECT_FALSE(G->CanSelectCellAt(C.ToCol, C.ToRow)) << C.What;
    G->FocusCell(C.ToCol, C.ToRow, true);
    EXPECT_EQ(G->Col(), 1) << C.What;
    EXPECT_EQ(G->Row(), 1) << C.What;
  }
}

TEST_F(Navigation, ARefusedRowStillAsksOnCellChangingWithTheSameFlag) {
  TExtStringGrid* G = NewGrid(5, 6);
  G->FocusCell(1, 1, true);
  G->SetOnRowChanging([](TObject*, Integer, Integer, bool& Allow) { Allow = false; });
  // Starts as true, so a false afterwards shows both that OnCellChanging was called and that it
  // was handed the refusal already made by OnRowChanging.
  bool Seen = true;
  G->SetOnCellChanging([&](TObject*, Integer, Integer, Integer, Integer, bool& Allow) { Seen = Allow; });
  G->FocusCell(1, 2, true);
  EXPECT_FALSE(Seen);
  EXPECT_EQ(G->Row(), 1);
}

// The grid drops goEditing on entering a read-only cell and keeps in EditToggled that it did so.
// The second read-only cell is there to show that this note survives a move between two such
// cells; if it were lost, column 4 could not bring editing back.
TEST_F(Navigation, AReadOnlyCellTakesEditingAwayUntilAnEditableOne) {
  TExtStringGrid* G = Editable(5, 6);
  G->EnsureCellProps(2, 1)->SetReadOnly(true);
  G->EnsureCellProps(3, 1)->SetReadOnly(true);
  G->FocusCell(1, 1, true);
  G->FocusCell(2, 1, true);
  EXPECT_FALSE(G->Options().Contains(goEditing));
  EXPECT_TRUE(G->EditToggled());
  G->FocusCell(3, 1, true);  // still read-only
  EXPECT_FALSE(G->Options().Contains(goEditing));
  G->FocusCell(4, 1, true);
  EXPECT_TRUE(G->Options().Contains(goEditing));
  EXPECT_FALSE(G->EditToggled());
}

TEST_F(Navigation, EnterMovesOnAcrossTheGrid) {
  struct Case {
    const char* What;
    bool Insert, Forward;
    Integer FromCol, FromRow;
    Integer ToCol, ToRow, RowCount;
  };
  // 4 x 4 grid with one fixed row and column: the normal cells are 1..3 x 1..3.
  const Case Cases[] = {
      {"next column", false, true, 1, 1, 2, 1, 4},
      {"next row from the last column", false, true, 3, 1, 1, 2, 4},
      {"the last cell wraps to the first", false, true, 3, 3, 1, 1, 4},
      {"the last cell appends a row", true, true, 3, 3, 1, 4, 5},
      {"backward from the first cell to the last", false, false, 1, 1, 3, 3, 4},
      {"backward within the row", false, false, 3, 2, 2, 2, 4},
  };
  for (const Case& C : Cases) {
    TExtStringGrid* G = Editable(4, 4);
    G->Navigation()->SetAdvanceOnEnter(true);
    G->Navigation()->SetAdvanceInsert(C.Insert);
    Integer Added = -1;
    G->SetOnAutoAddRow([&](TObject*, Integer R) { Added = R; });
    G->FocusCell(C.FromCol, C.FromRow, true);
    G->AdvanceCell(C.FromCol, C.FromRow, !C.Forward, !C.Forward, C.Forward);
    EXPECT_EQ(G->Col(), C.ToCol) << C.What;
    EXPECT_EQ(G->Row(), C.ToRow) << C.What;
    EXPECT_EQ(G->RowCount(), C.RowCount) << C.What;
    // The handler is given the index of the appended row, 4 in a grid that had rows 0 to 3. The -1
    // shows that it was not called when nothing was appended.
    EXPECT_EQ(Added, C.Insert ? 4 : -1) << C.What;
  }
}

TEST_F(Navigation, AGridWithoutAnEnterableCellLeavesTheCursorAfterOnePass) {
  // A large grid of read-only cells: the search ends after one pass instead
  // of starting over from every refused cell.
  TExtStringGrid* G = Editable(6, 200000);
  G->Navigation()->SetAdvanceOnEnter(true);
  Integer Asked = 0;
  G->SetOnCanEditCell([&](TObject*, Integer, Integer, bool& CanEdit) {
    ++Asked;
    CanEdit = false;
  });
  G->FocusCell(2, 5, true);
  // Placing the cursor may already have asked the handler, so the count starts again to cover
  // AdvanceCell alone.
  Asked = 0;
  G->AdvanceCell(2, 5, false, false, true);
  EXPECT_EQ(G->Col(), 2);
  EXPECT_EQ(G->Row(), 5);
  EXPECT_GT(Asked, 0);
  // The limit is two questions for each of the 1,200,000 cells, or 2,400,000. A search that
  // started over at each refused cell would grow with the square of the cell count and go far past
  // it. The check above for more than 0 makes sure the handler was consulted at all.
  EXPECT_LE(Asked, 2 * 6 * 200000);
}

TEST_F(Navigation, EnterOntoACheckCellMakesItCurrentWithoutTogglingIt) {
  TExtStringGrid* G = Editable(5, 4);
  G->Navigation()->SetAdvanceOnEnter(true);
  // The two boxes start in opposite states, so a stray toggle shows up whichever way it would go.
  PlaceCheck(G, 2, 1, false);
  PlaceCheck(G, 3, 1, true);
  Focus(G);
  G->FocusCell(1, 1, true);
  G->AdvanceCell(1, 1, false, true, true);  // as the editor does on Enter
  EXPECT_EQ(G->Col(), 2);
  EXPECT_FALSE(CheckOf(G, 2, 1));
  SendKeyStroke(VK_RETURN, {}, u"\r");  // Enter on a check cell in the grid itself
  Application->ProcessMessages();
  EXPECT_EQ(G->Col(), 3);
  EXPECT_FALSE(CheckOf(G, 2, 1));
  EXPECT_TRUE(CheckOf(G, 3, 1));
  SendKeyStroke(VK_SPACE, {}, u" ");  // Space is what toggles it
  Application->ProcessMessages();
  EXPECT_FALSE(CheckOf(G, 3, 1));
}

TEST_F(Navigation, TypingSearchesTheSortedColumnIncrementally) {
  TExtStringGrid* G = NewGrid(3, 6);
  // The empty first entry stands for the fixed row, so that an index into Texts is also the row
  // number.
  const char* Texts[] = {"", "Bravo", "Ac", "Ab", "Abd", "<b>Ax</b>"};
  for (Integer R = 1; R < 6; ++R) G->SetRawCellText(1, R, Texts[R]);
  G->Navigation()->SetAutoGotoWhenSorted(true);
  G->Navigation()->SetAutoGotoIncremental(true);
  Focus(G);
  const struct {
    Word Key;
    std::u16string Text;
    const char* Search;
    // "a" finds "Ac" in row 2, the first match from the top, regardless of case. "ab" moves on to
    // row 3, and Backspace searches again with the shorter text, going back to row 2 rather than
    // staying. "ax" reaches row 5 because the tags around "Ax" do not count as text.
    Integer Row;
  } Steps[] = {{'A', u"a", "a", 2}, {'B', u"b", "ab", 3}, {VK_BACK, u"\b", "a", 2}, {'X', u"x", "ax", 5}};
  for (const auto& S : Steps) {
    SendKeyStroke(S.Key, {}, S.Text);
    Application->ProcessMessages();
    EXPECT_EQ(G->SearchText(), S.Search);
    EXPECT_EQ(G->Row(), S.Row) << S.Search;
  }
  EXPECT_EQ(G->FindRowByPrefix("Q"), -1);
}

TEST_F(Navigation, RowAndColumnMarksAreCheckedAndRepaintedOnChange) {
  TExtStringGrid* G = NewGrid(4, 5);
  // With 5 rows and 4 columns the highest valid indexes are 4 and 3, so row 5 and column 4 are the
  // first ones out of range. Reading row 4 just below must not throw.
  EXPECT_THROW(G->RowSelected(-1), EExtGridError);
  EXPECT_THROW(G->SetRowSelected(5, true), EExtGridError);
  EXPECT_THROW(G->ColSelected(4), EExtGridError);
  EXPECT_FALSE(G->RowSelected(4));
  // The rectangle is given as left, top, right, bottom: columns 1 to 2 and rows 2 to 3, which are
  // the marks the two loops expect.
  G->SetSelection({1, 2, 2, 3});
  G->SelectRowsInSelection(true);
  G->SelectColsInSelection(true);
  for (Integer R = 1; R < 5; ++R) EXPECT_EQ(G->RowSelected(R), R == 2 || R == 3) << R;
  for (Integer C = 1; C < 4; ++C) EXPECT_EQ(G->ColSelected(C), C <= 2) << C;
  G->SetSelection({1, 1, 1, 1});
  G->SelectRowsInSelection(false);  // adds row 1, keeps 2 and 3
  EXPECT_TRUE(G->RowSelected(1));
  EXPECT_TRUE(G->RowSelected(3));
  G->ClearRowSelected();
  for (Integer R = 0; R < 5; ++R) EXPECT_FALSE(G->RowSelected(R));
}

TEST_F(Navigation, MarkedRowsAndPickedCellsPaintAsSelected) {
  TExtStringGrid* G = NewGrid(4, 6);
  G->SetSelectionColor(clRed);
  G->MouseActions()->SetDisjunctRowSelect(true);
  G->FocusCell(1, 1, true);
  G->SetRowSelected(3, true);
  // Takes one pixel from the middle of the cell. That shows the background because these cells
  // hold no text; a text there could cover the point being tested.
  auto Centre = [&](const std::shared_ptr<TDibImage>& Img, Integer C, Integer R) {
    const TRect X = G->CellRect(C, R);
    return PixelAt(Img, (X.Left + X.Right) / 2, (X.Top + X.Bottom) / 2);
  };
  auto Img = Shot(G);
  EXPECT_EQ(Centre(Img, 2, 3), RGB(255, 0, 0));
  EXPECT_EQ(Centre(Img, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(Centre(Img, 2, 1), RGB(255, 255, 255));  // the cursor's row is not marked

  G->MouseActions()->SetDisjunctRowSelect(false);
  // The row marks are cleared before the cell is marked, so that red in the second picture can
  // come only from the mark on (3, 4). Its neighbour (2, 4) staying white shows that the mark does
  // not spread along the row.
  G->ClearRowSelected();
  G->MouseActions()->SetDisjunctCellSelect(true);
  G->SetCellDisjunctMarked(3, 4, true);
  Img = Shot(G);
  EXPECT_EQ(Centre(Img, 3, 4), RGB(255, 0, 0));
  EXPECT_EQ(Centre(Img, 2, 4), RGB(255, 255, 255));
}

// ---------------------------------------------------------------- keys

class Keys : public Navigation {};

TEST_F(Keys, ArrowsJumpOverCellsDrawnAsFixed) {
  struct Case {
    std::vector<Integer> FixedColumns;
    Integer From;
    Word Key;
    Integer To;
  };
  // Column 0 is a fixed column and the last column is 5. From 2 a step right over 3 lands on 4,
  // while from 3 with 1 and 2 drawn as fixed no normal column is left on that side, so the cursor
  // stays put.
  const Case Cases[] = {
      {{3}, 2, VK_RIGHT, 4},
      {{3, 4, 5}, 2, VK_RIGHT, 2},  // nothing to the right: no move
      {{2}, 3, VK_LEFT, 1},
      {{1, 2}, 3, VK_LEFT, 3},
  };
  for (const Case& C : Cases) {
    TExtStringGrid* G = NewGrid(6, 4);
    std::vector<Integer> Fixed = C.FixedColumns;
    // Fixed is captured by value because the handler stays with the grid, while the vector ends
    // with this pass of the loop.
    G->SetOnIsFixedCell([Fixed](TObject*, Integer, Integer ACol, bool& F) {
      F = std::find(Fixed.begin(), Fixed.end(), ACol) != Fixed.end();
    });
    G->FocusCell(C.From, 1, true);
    Focus(G);
    SendKeyStroke(C.Key);
    Application->ProcessMessages();
    EXPECT_EQ(G->Col(), C.To) << C.From << " key " << C.Key;
  }
}

TEST_F(Keys, InsertDeleteSelectAllAndHomeEnd) {
  {  // Insert after the current row.
    TExtStringGrid* G = NewGrid(3, 6);
    G->Navigation()->SetAllowInsertRow(true);
    G->Navigation()->SetInsertPosition(pInsertAfter);
    // The text marks the old row 4: inserting after row 3 makes the new row number 4, where the
    // cursor goes, and pushes this one down to 5.
    G->SetRawCellText(1, 4, "four");
    G->FocusCell(1, 3, true);
    Focus(G);
    SendKeyStroke(VK_INSERT);
    EXPECT_EQ(G->RowCount(), 7);
    EXPECT_EQ(G->Row(), 4);
    EXPECT_EQ(G->RawCellText(1, 5), "four");
    // Shift+Insert without the clipboard shortcuts neither inserts nor pastes.
    SendKeyStroke(VK_INSERT, {VK_SHIFT});
    EXPECT_EQ(G->RowCount(), 7);
  }
  {  // Only the fixed row: the new row goes after it.
    TExtStringGrid* G = NewGrid(3, 2);
    // Set before the row count falls to 1, which leaves row 0 as a fixed row with no normal row
    // below it.
    G->SetFixedRowAlways(true);
    G->SetRowCount(1);
    G->Navigation()->SetAllowInsertRow(true);
    G->Navigation()->SetInsertPosition(pInsertAfter);
    G->SetRawCellText(1, 0, "head");
    Focus(G);
    SendKeyStroke(VK_INSERT);
    EXPECT_EQ(G->RowCount(), 2);
    EXPECT_EQ(G->Row(), 1);
    EXPECT_EQ(G->RawCellText(1, 0), "head");
  }
  {  // Delete asks only when a normal row exists.
    TExtStringGrid* G = NewGrid(3, 2);
    G->SetFixedRowAlways(true);
    G->Navigation()->SetAllowDeleteRow(true);
    Integer Asked = 0;
    G->SetOnCanDeleteRow([&](TObject*, Integer, bool& Can) {
      ++Asked;
      // The refusal keeps the row in place, so it is SetRowCount(1) that removes the last normal
      // row before the second Delete. Asked staying at 1 then shows that the handler was not
      // called for the fixed row.
      Can = false;
    });
    Focus(G);
    SendKeyStroke(VK_DELETE);
    EXPECT_EQ(Asked, 1);
    G->SetRowCount(1);
    SendKeyStroke(VK_DELETE);
    EXPECT_EQ(Asked, 1);
  }
  {  // Ctrl+A needs range or row selection; End with the footer row.
    TExtStringGrid* G = NewGrid(4, 10);
    G->SetOptions(TGridOptions(G->Options()).Exclude(goRangeSelect));
    G->FocusCell(2, 2, true);
    Focus(G);
    SendKeyStroke('A', {VK_CONTROL});
    EXPECT_EQ(G->Selection(), (TGridRect{2, 2, 2, 2}));
    G->SetOptions(TGridOptions(G->Options()).Include(goRangeSelect));
    SendKeyStroke('A', {VK_CONTROL});
    // Everything but the fixed row and column: columns 1 to 3 and rows 1 to 9.
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 3, 9}));
    G->Navigation()->SetHomeEndKey(heFirstLastRow);
    G->FloatingFooter()->SetVisible(true);
    G->FocusCell(1, 1, true);
    SendKeyStroke(VK_END);
    // The last row is 9, but the visible footer takes that one, so End stops at 8.
    EXPECT_EQ(G->Row(), 8);
    SendKeyStroke(VK_HOME);
    EXPECT_EQ(G->Row(), 1);
  }
}

TEST_F(Keys, TabRunsThroughTheNormalCellsAndHandsOnAtTheEnd) {
  TExtStringGrid* G = NewGrid(4, 4);
  G->SetOptions(TGridOptions(G->Options()).Include(goTabs));
  G->Navigation()->SetTabToNextAtEnd(true);
  G->FocusCell(3, 3, true);
  Focus(G);
  SendKeyStroke(VK_TAB);
  EXPECT_EQ(G->Col(), 1);
  EXPECT_EQ(G->Row(), 1);
  MSG M;
  // The loop searches the form's own queue for the Tab handed on at the end. It must run before
  // any messages are processed, which would use that key up, and it removes what it finds so that
  // the key cannot act later in the test.
  bool Posted = false;
  while (PeekMessage(M, Form->Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) Posted |= M.wParam == VK_TAB;
  EXPECT_TRUE(Posted);
  SendKeyStroke(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(G->Col(), 3);
  EXPECT_EQ(G->Row(), 3);
  // A key handler that takes the Tab stops the move.
  G->SetOnKeyDown([](TObject*, Word& Key, TShiftState) {
    if (Key == VK_TAB) Key = 0;
  });
  // The cursor is in the last cell, from where a Tab would wrap to column 1; column 3 shows that
  // the handler's zeroed key was respected.
  G->TabAdvance(false);
  EXPECT_EQ(G->Col(), 3);
}

TEST_F(Keys, CheckCellsTakeSpaceOnlyWhenEditableAndNoTypedLetters) {
  TExtStringGrid* G = NewGrid(4, 4);
  PlaceCheck(G, 2, 1, false);
  G->FocusCell(2, 1, true);
  Focus(G);
  SendKeyStroke(VK_SPACE, {}, u" ");
  EXPECT_FALSE(CheckOf(G, 2, 1));  // the grid does not edit
  G->SetOptions(TGridOptions(G->Options()).Include(goEditing));
  bool Clicked = false;
  G->SetOnCheckBoxClick([&](TObject*, Integer, Integer, bool State) { Clicked = State; });
  SendKeyStroke(VK_SPACE, {}, u" ");
  EXPECT_TRUE(CheckOf(G, 2, 1));
  EXPECT_TRUE(Clicked);
  SendKeyStroke('X', {}, u"x");
  EXPECT_FALSE(G->EditorMode());
  EXPECT_TRUE(CheckOf(G, 2, 1));
}

// A check-box or radio cell toggles; no way into it opens the text editor
// over it, not even right after a text cell was edited.
TEST_F(Keys, CheckAndRadioCellsOpenNoTextEditor) {
  const struct {
    const char* What;
    std::function<void(TExtStringGrid*)> Open;
  } Ways[] = {
      {"F2", [](TExtStringGrid*) { SendKeyStroke(VK_F2); }},
      {"a typed letter", [](TExtStringGrid*) { SendKeyStroke('X', {}, u"x"); }},
      {"the grid asked to show it", [](TExtStringGrid* G) { G->ShowTextEditor(); }},
  };
  for (bool Radio : {false, true}) {
    for (const auto& Way : Ways) {
      TExtStringGrid* G = Editable(5, 4);
      if (Radio) {
        TCellGraphic* R = G->CreateCellGraphic(2, 1);
        auto* Items = new TStringList;
        for (const char* T : {"low", "high"}) Items->Add(T);
        R->SetCellType(ctRadio);
        R->SetCellCreated(true);
        R->SetContentObject(Items);
        G->SetRawCellText(2, 1, "low");
      } else {
        PlaceCheck(G, 2, 1, false);
      }
      // Read before the neighbouring cell is edited, so that text carried over from that edit
      // would show up as a difference too.
      const std::string Before = G->RawCellText(2, 1);
      Focus(G);
      // An edit of the text cell beside it first, ended by moving onto the cell.
      G->FocusCell(1, 1, true);
      SendKeyStroke(VK_F2);
      SendKeyStroke('A', {}, u"a");
      // The case is about an editor that was open just before, so without one the later checks
      // would prove nothing.
      ASSERT_TRUE(G->EditorMode()) << Way.What;
      SendKeyStroke(VK_RIGHT);
      Application->ProcessMessages();
      // Follows the arrow key so that the cursor ends on (2, 1) however the open editor treats
      // that key.
      G->FocusCell(2, 1, true);
      Application->ProcessMessages();
      ASSERT_EQ(G->Col(), 2) << Way.What;
      Way.Open(G);
      Application->ProcessMessages();
      const std::string Kind = Radio ? "radio cell, " : "check-box cell, ";
      EXPECT_FALSE(G->EditorMode()) << Kind << Way.What;
      EXPECT_EQ(G->RawCellText(2, 1), Before) << Kind << Way.What;
      Form->Hide();
    }
  }
}

TEST_F(Keys, TheKeypadPointTypesTheDecimalSeparator) {
  // FormatSettings is shared by the whole program. Keep puts it back when the test ends, including
  // when an ASSERT returns early, so that the comma does not leak into other tests.
  TRestore<TFormatSettings> Keep(FormatSettings);
  FormatSettings.DecimalSeparator = ',';
  TExtStringGrid* G = NewGrid(4, 4);
  G->SetOptions(TGridOptions(G->Options()).Include(goEditing));
  G->SetExcelStyleDecimalSeparator(true);
  G->FocusCell(1, 1, true);
  Focus(G);
  SendKeypadStroke(VK_DECIMAL, u".");
  SendKeyStroke('5', {}, u"5");
  Application->ProcessMessages();
  ASSERT_TRUE(G->EditorMode());
  // The keystroke carries "." as its character, yet the editor holds a comma: the key it came from
  // decides. The 5 is then added behind the separator and does not replace it.
  EXPECT_EQ(G->InplaceEditor()->Text(), ",5");
  // The main block's point stays a point.
  G->HideEditor();
  G->FocusCell(2, 1, true);
  Focus(G);
  SendKeyStroke(0xBE, {}, u".");
  Application->ProcessMessages();
  ASSERT_TRUE(G->EditorMode());
  EXPECT_EQ(G->InplaceEditor()->Text(), ".");
}

TEST_F(Keys, AGridShowingOnlyItsFixedRowTakesEveryKeyQuietly) {
  TExtStringGrid* G = NewGrid(4, 2);
  G->SetFixedRowAlways(true);
  G->SetRowCount(1);
  G->SetOptions(TGridOptions(G->Options()).Include(goTabs).Include(goEditing));
  G->Navigation()->SetAdvanceOnEnter(true);
  G->Navigation()->SetAutoGotoWhenSorted(true);
  // Emptied before the first key, so that each dialog found at the end was raised by the keys sent
  // here.
  ClearShownDialogs();
  Focus(G);
  for (Word Key : {Word(VK_TAB), Word(VK_RETURN), Word(VK_SPACE), Word(VK_HOME), Word(VK_END), Word(VK_DOWN),
                   Word(VK_RIGHT), Word(VK_NEXT), Word(VK_DELETE), Word('A')})
    SendKeyStroke(Key, {}, Key == 'A' ? u"a" : Key == VK_SPACE ? u" " : Key == VK_RETURN ? u"\r" : u"");
  SendKeyStroke('A', {VK_CONTROL});
  Application->ProcessMessages();
  for (const auto& D : ShownDialogs()) ADD_FAILURE() << D.Kind << ": " << D.Text;  // no error reached the user
  EXPECT_EQ(G->RowCount(), 1);
}

}  // namespace
