// The grid under the mouse: deferred selection, marks by Ctrl-click, header
// sorting and sizing, links and inline controls, check boxes, radio groups
// and the selection resizer's fill.
#include "tests/grid/GridTestSupport.h"

#include "grid/editors/GridTransEdit.h"
#include "grid/html/GrdHTMLE.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/services/Links.h"

#include <string>
#include <vector>

namespace {

// Mouse input for the tests in terms of cells. The helpers turn a cell and an offset into a point,
// send the input and then run the message queue, so a test can check the grid as soon as a helper
// returns.
class MouseHandling : public GridTest {
protected:
  void TearDown() override {
    // The recorder holds references to a test's local variables and must go before the next test.
    // The keys are released here as well, since a failed ASSERT leaves a test early and a held
    // Ctrl would change the clicks that follow.
    SetLinkRecorder(nullptr);
    SendKeyInput(VK_CONTROL, false);
    SendKeyInput(VK_SHIFT, false);
    GridTest::TearDown();
  }
  // A click at a point of a cell (offsets from its top-left corner).
  void ClickCell(TExtStringGrid* G, Integer C, Integer R, Integer DX = 10, Integer DY = 8) {
    // The rectangle is read anew for each click, so the point stays right after the grid has
    // scrolled or a column has changed its width.
    const TRect Cell = G->CellRect(C, R);
    Click(G, Cell.Left + DX, Cell.Top + DY);
    Application->ProcessMessages();
  }
  // Ctrl stays down until ClickCell has run the message queue, so the grid sees the key during
  // both the press and the release.
  void CtrlClickCell(TExtStringGrid* G, Integer C, Integer R) {
    SendKeyInput(VK_CONTROL, true);
    ClickCell(G, C, R);
    SendKeyInput(VK_CONTROL, false);
  }
  // The second press comes as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, as Windows
  // sends it. The grid therefore handles a full single click first, and then the double click.
  void DoubleClick(TExtStringGrid* G, Integer X, Integer Y) {
    const TPoint P = ScreenOf(G, X, Y);
    SendMouseInput(WM_MOUSEMOVE, P);
    SendMouseInput(WM_LBUTTONDOWN, P, MK_LBUTTON);
    SendMouseInput(WM_LBUTTONUP, P);
    SendMouseInput(WM_LBUTTONDBLCLK, P, MK_LBUTTON);
    SendMouseInput(WM_LBUTTONUP, P);
    Application->ProcessMessages();
  }
};

TEST_F(MouseHandling, APressOnTheSelectionOfADragSourceSelectsAtTheRelease) {
  TExtStringGrid* G = NewGrid(5, 6);
  G->DragDropSettings()->SetOleDropSource(true);
  // The pressed cell (2, 2) must lie inside this range. Only then can the press mean either a drag
  // of the selection or a new selection, which is left open until the mouse moves or the button
  // comes up.
  G->SetSelection({1, 1, 3, 3});
  const TRect Cell = G->CellRect(2, 2);
  const TPoint P = ScreenOf(G, Cell.Left + 20, Cell.Top + 8);
  SendMouseInput(WM_MOUSEMOVE, P);
  SendMouseInput(WM_LBUTTONDOWN, P, MK_LBUTTON);
  EXPECT_TRUE(G->DeferredSelect());
  EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 3, 3}));  // a drag may start
  SendMouseInput(WM_LBUTTONUP, P);
  EXPECT_EQ(G->Selection(), (TGridRect{2, 2, 2, 2}));
}

TEST_F(MouseHandling, CtrlClicksMarkAndUnmarkRowsAndCells) {
  TExtStringGrid* G = NewGrid(4, 8);
  G->MouseActions()->SetDisjunctRowSelect(true);
  ClickCell(G, 1, 2);
  EXPECT_TRUE(G->RowSelected(2));
  CtrlClickCell(G, 1, 4);
  // A Ctrl-click adds to the marks, so row 2 stays selected beside row 4.
  EXPECT_TRUE(G->RowSelected(2));
  EXPECT_TRUE(G->RowSelected(4));
  CtrlClickCell(G, 2, 2);  // a marked row: the release unmarks it
  EXPECT_FALSE(G->RowSelected(2));
  EXPECT_TRUE(G->RowSelected(4));
  ClickCell(G, 1, 5);  // a plain click starts over
  EXPECT_FALSE(G->RowSelected(4));
  EXPECT_TRUE(G->RowSelected(5));

  // Cell picks keep full row numbers: row 70,000 is not row 4,464.
  TExtStringGrid* Big = NewGrid(4, 100000);
  Big->MouseActions()->SetDisjunctCellSelect(true);
  // The focus brings row 70,000 into view. Without that its cell has no place on the screen to
  // click.
  Big->FocusCell(2, 70000, true);
  CtrlClickCell(Big, 2, 70000);
  EXPECT_TRUE(Big->CellDisjunctMarked(2, 70000));
  // 70,000 - 65,536 = 4,464 is what a row number cut to 16 bits would become.
  EXPECT_FALSE(Big->CellDisjunctMarked(2, 70000 - 65536));
  ASSERT_EQ(Big->DisjunctCells().size(), 1u);
  CtrlClickCell(Big, 2, 70000);
  EXPECT_TRUE(Big->DisjunctCells().empty());
}

TEST_F(MouseHandling, HeaderClicksSortButEdgesSizeInstead) {
  TExtStringGrid* G = NewGrid(4, 5);
  G->SetOptions(TGridOptions(G->Options()).Include(goColSizing));
  G->SortSettings()->SetShow(true);
  // No column is sorted at the start, so the first click on header 1 sorts upwards and the second
  // turns the order round.
  G->SortSettings()->SetColumn(-1);
  // The empty first entry stands for the header row, so that the index is the row number.
  const char* Texts[] = {"", "c", "a", "d", "b"};
  for (Integer R = 1; R < 5; ++R) {
    G->SetRawCellText(1, R, Texts[R]);
    // The texts grow from 6 letters in row 1 to 24 in row 4. The last one sets the width that the
    // double click must find.
    G->SetRawCellText(2, R, std::string(size_t(R) * 6, 'w'));
  }
  Integer Sorted = -1, Sized = -1, Ended = -1;
  G->SetOnClickSort([&](TObject*, Integer C) { Sorted = C; });
  G->SetOnColumnSize([&](TObject*, Integer C, bool&) { Sized = C; });
  G->SetOnEndColumnSize([&](TObject*, Integer C) { Ended = C; });

  const TRect H3 = G->CellRect(3, 0);
  // Two pixels inside column 3 still count as the right edge of column 2, so the events below name
  // column 2. A single click there must neither sort nor size.
  Click(G, H3.Left + 2, H3.Top + 8);  // on the edge between columns 2 and 3
  Application->ProcessMessages();
  EXPECT_EQ(Sorted, -1);
  DoubleClick(G, H3.Left + 2, H3.Top + 8);
  EXPECT_EQ(Sized, 2);
  EXPECT_EQ(Ended, 2);
  EXPECT_GT(G->ColWidths(2), 64);  // sized to its longest text
  EXPECT_EQ(Sorted, -1);

  // 25 pixels from the left keeps clear of the sizing edges, so this click counts as one on the
  // header.
  ClickCell(G, 1, 0, 25, 8);
  EXPECT_EQ(Sorted, 1);
  EXPECT_EQ(G->RawCellText(1, 1), "a");
  EXPECT_EQ(G->RawCellText(1, 4), "d");
  ClickCell(G, 1, 0, 25, 8);  // again: the other way round
  EXPECT_EQ(G->RawCellText(1, 1), "d");

  // One normal row leaves nothing to sort, so the application is not even asked for its
  // permission.
  TExtStringGrid* Two = NewGrid(3, 2);
  Two->SortSettings()->SetShow(true);
  bool Asked = false;
  Two->SetOnCanSort([&](TObject*, Integer, bool&) { Asked = true; });
  ClickCell(Two, 1, 0, 25, 8);
  EXPECT_FALSE(Asked);
}

TEST_F(MouseHandling, LinksOpenOnlyWebAndMailAddressesAndCellReferencesMoveTheCursor) {
  std::vector<std::string> Opened;
  SetLinkRecorder([&](const std::string& Url) { Opened.push_back(Url); });
  struct Case {
    std::string Text;
    std::string Opened;   // what reaches the desktop ("" nothing)
    Integer Col, Row;     // the current cell afterwards
  };
  // A cell reference gives the row first: r3c2 ends at column 2, row 3. The scheme and the letters
  // work in either case. A reference that cannot be read, or one past the 6 rows, leaves the
  // cursor where it was.
  const Case Cases[] = {
      {"CELL://r3c2", "", 2, 3},
      {"cell://R2C3", "", 3, 2},
      {"CELL://X1", "", 1, 1},
      {"CELL://r99999c1", "", 1, 1},
      {"https://example.org/survey?id=4", "https://example.org/survey?id=4", 1, 1},
      {"mailto:field@example.org", "mailto:field@example.org", 1, 1},
      {"file:///bin/sh", "", 1, 1},
      {"/usr/bin/xterm", "", 2, 4},  // no link: the click selects the cell
      {R"(<a href="https://example.org/h">web</a>)", "https://example.org/h", 1, 1},
      {R"(<a href="/usr/bin/xterm">run</a>)", "", 1, 1},
  };
  for (const Case& C : Cases) {
    TExtStringGrid* G = NewGrid(4, 6);
    G->SetURLShow(true);
    // The cursor starts away from the clicked cell (2, 4). Ending at (1, 1) therefore means the
    // click was taken as a link, and ending at (2, 4) means it was an ordinary selection.
    G->FocusCell(1, 1, true);
    G->SetRawCellText(2, 4, C.Text);
    Opened.clear();
    ClickCell(G, 2, 4, 6, 9);
    EXPECT_EQ(Opened.empty() ? "" : Opened.front(), C.Opened) << C.Text;
    EXPECT_EQ(G->Col(), C.Col) << C.Text;
    EXPECT_EQ(G->Row(), C.Row) << C.Text;
  }
  // The check is also asked directly: a script is no link for the desktop, and neither is a web
  // address with a line break in it.
  EXPECT_FALSE(IsDesktopLink("javascript:alert(1)"));
  EXPECT_FALSE(IsDesktopLink("https://a\nb"));
}

TEST_F(MouseHandling, AnInlineCheckControlFlipsItsValue) {
  TExtStringGrid* G = NewGrid(4, 4);
  G->SetRawCellText(2, 1, R"(<CONTROL TYPE="CHECK" ID="c1" VALUE="TRUE"> <I>done</I>)");
  std::string Seen;
  // The event passes the row before the column. The text is put together column first, so cell (2,
  // 1) reads "c1@2,1".
  G->SetOnControlClick([&](TObject*, Integer R, Integer C, const std::string& ID, const std::string&,
                           const std::string& V) { Seen = ID + "@" + std::to_string(C) + "," + std::to_string(R) + "=" + V; });
  ClickCell(G, 2, 1, 9, 9);
  EXPECT_EQ(Seen, "c1@2,1=FALSE");
  // The state of the control is kept in the cell's own markup. The click rewrites VALUE there, and
  // the second click starts from what the first one wrote.
  EXPECT_NE(G->RawCellText(2, 1).find(R"(VALUE="FALSE")"), std::string::npos) << G->RawCellText(2, 1);
  ClickCell(G, 2, 1, 9, 9);
  EXPECT_EQ(Seen, "c1@2,1=TRUE");
}

TEST_F(MouseHandling, CheckBoxesRadioGroupsAndTheHeaderCheckBox) {
  TExtStringGrid* G = NewGrid(4, 5);
  G->SetOptions(TGridOptions(G->Options()).Include(goEditing));
  G->MouseActions()->SetCheckAllCheck(true);
  // Row 0 gets the header box, and only row 2 starts checked, so the header click has to change
  // some boxes and leave another as it is.
  for (Integer R = 0; R < 4; ++R) G->PlaceCellCheckBox(2, R, R == 2, false);
  bool Clicked = false;
  G->SetOnCheckBoxClick([&](TObject*, Integer, Integer, bool S) { Clicked = S; });
  ClickCell(G, 2, 0, 32, 10);  // the header box sets the whole column
  EXPECT_TRUE(Clicked);
  for (Integer R = 0; R < 4; ++R) {
    // Reset for each row, so that a state that could not be read shows as unchecked and not as the
    // row before.
    bool S = false;
    G->GetCellCheckState(2, R, S);
    EXPECT_TRUE(S) << R;
  }

  TCellGraphic* Radio = G->CreateCellGraphic(3, 4);
  auto* Items = new TStringList;
  for (const char* T : {"i", "second", "third"}) Items->Add(T);
  Radio->SetCellType(ctRadio);
  Radio->SetCellCreated(true);
  Radio->SetContentObject(Items);
  Radio->SetCellBoolean(true);  // side by side
  // The third button is chosen at the start, so both clicks below have to change the index.
  Radio->SetCellIndex(2);
  Integer Index = -1;
  // The first caption is a single letter, so the second button already starts before pixel 30.
  // Buttons of equal width, or one below the other, would not give index 1 there.
  for (const auto& [Offset, Expected] : {std::pair{5, 0}, std::pair{30, 1}}) {
    ClickCell(G, 3, 4, Offset, 10);
    G->RadioIndexOf(3, 4, Index);
    EXPECT_EQ(Index, Expected) << "at " << Offset;
  }
}

TEST_F(MouseHandling, TheResizerFillsFromItsOwnCopy) {
  TExtStringGrid* G = NewGrid(4, 7);
  G->SetSelectionRectangle(true);
  G->SetSelectionResizer(true);
  // With this on, the fill continues the series 1, 2 instead of repeating it.
  G->Navigation()->SetAllowSmartClipboard(true);
  G->SetRawCellText(1, 1, "1");
  G->SetRawCellText(1, 2, "2");
  G->SetRawCellText(1, 4, "keep");
  G->EnsureCellProps(1, 4)->SetReadOnly(true);
  G->SetSelection({1, 1, 1, 2});
  // The fill must not pass through the clipboard: this text has to be there unchanged at the end.
  Clipboard()->SetAsText("the user's own copy");
  TGridRect Reported{};
  G->SetOnSelectionResize([&](TObject*, TGridRect, TGridRect New) { Reported = New; });

  const TRect Corner = G->CellRect(1, 2);
  const TRect Target = G->CellRect(1, 5);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, Corner.Right - 1, Corner.Bottom - 1));
  // 5 is the zone of the resizer, found at the last pixel inside the selection's lower right
  // corner. If the zone is missed, the press would start something else and the checks below would
  // mean nothing.
  ASSERT_EQ(G->CellCursorKind(), 5);
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(G, Corner.Right - 1, Corner.Bottom - 1), MK_LBUTTON);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, Target.Left + 10, Target.Top + 8), MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(G, Target.Left + 10, Target.Top + 8));
  Application->ProcessMessages();
  EXPECT_EQ(Reported, (TGridRect{1, 1, 1, 5}));
  EXPECT_EQ(G->RawCellText(1, 3), "3");
  EXPECT_EQ(G->RawCellText(1, 4), "keep");
  // The read-only row 4 keeps its text but still uses up its number in the series, so row 5 gets 5
  // and not 4.
  EXPECT_EQ(G->RawCellText(1, 5), "5");
  EXPECT_EQ(Clipboard()->AsText(), "the user's own copy");
}

TEST_F(MouseHandling, FixedCellsSelectWholeRowsAndColumnsAndEditOnDoubleClick) {
  TExtStringGrid* G = NewGrid(4, 6);
  G->MouseActions()->SetRowSelect(true);
  G->MouseActions()->SetColSelect(true);
  G->MouseActions()->SetAllSelect(true);
  // Zone 2 selects a row, 1 a column and 3 the whole grid. The fixed cells are left out each time:
  // a press on (0, 3) selects columns 1 to 3 of row 3.
  const struct {
    Integer Col, Row, Kind;
    TGridRect Selected;
  } Cases[] = {{0, 3, 2, {1, 3, 3, 3}}, {2, 0, 1, {2, 1, 2, 5}}, {0, 0, 3, {1, 1, 3, 5}}};
  for (const auto& C : Cases) {
    const TRect R = G->CellRect(C.Col, C.Row);
    SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, R.Left + 20, R.Top + 8));
    EXPECT_EQ(G->CellCursorKind(), C.Kind);
    // The grid shows its own picture for the zone.
    EXPECT_NE(GetCursor(), nullptr);
    EXPECT_EQ(CursorStockId(GetCursor()), 0u);
    Click(G, R.Left + 20, R.Top + 8);
    Application->ProcessMessages();
    EXPECT_EQ(G->Selection(), C.Selected) << C.Kind;
  }
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, G->CellRect(2, 2).Left + 10, G->CellRect(2, 2).Top + 8));
  EXPECT_EQ(G->CellCursorKind(), 0);

  G->MouseActions()->SetColSelect(false);
  G->MouseActions()->SetFixedRowsEdit(fceDblClick);
  G->SetRawCellText(2, 0, "depth");
  const TRect H = G->CellRect(2, 0);
  DoubleClick(G, H.Left + 20, H.Top + 8);
  TGridTransEdit* E = G->EditTrans();
  ASSERT_TRUE(E->Visible());
  EXPECT_EQ(E->Col(), 2);
  EXPECT_EQ(E->Row(), 0);
  EXPECT_EQ(E->Text(), "depth");
  E->SetText("Depth (m)");
  // Return closes the editor and writes its text back to the fixed cell it was opened on.
  SendKeyStroke(VK_RETURN, {}, u"\r");
  Application->ProcessMessages();
  EXPECT_FALSE(E->Visible());
  EXPECT_EQ(G->RawCellText(2, 0), "Depth (m)");
}

TEST_F(MouseHandling, AGridShowingOnlyItsFixedRowTakesClicksQuietly) {
  TExtStringGrid* G = NewGrid(4, 2);
  // This lets the fixed row stay when the row count falls to 1, so it has to be set before the
  // count. The grid then has no normal cell that a click could select or edit.
  G->SetFixedRowAlways(true);
  G->SetRowCount(1);
  G->SetOptions(TGridOptions(G->Options()).Include(goEditing).Include(goColSizing));
  G->SortSettings()->SetShow(true);
  G->MouseActions()->SetColSelect(true);
  G->MouseActions()->SetFixedRowsEdit(fceDblClick);
  // Dialogs from earlier tests are dropped, so that each one found at the end was caused by the
  // input below.
  ClearShownDialogs();
  const TRect H = G->CellRect(2, 0);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, H.Left + 20, H.Top + 8));
  ClickCell(G, 2, 0, 20, 8);
  DoubleClick(G, H.Left + 20, H.Top + 8);
  SendKeyStroke(VK_ESCAPE);
  const TPoint P = ScreenOf(G, H.Left + 20, H.Top + 8);
  SendMouseInput(WM_RBUTTONDOWN, P, MK_RBUTTON);
  SendMouseInput(WM_RBUTTONUP, P);
  Click(G, 300, 150);  // below the only row
  Application->ProcessMessages();
  for (const auto& D : ShownDialogs()) ADD_FAILURE() << D.Kind << ": " << D.Text;
  EXPECT_EQ(G->RowCount(), 1);
}

TEST_F(MouseHandling, TheLastFixedColumnIsSizedAlongItsEdgeAndNeverBelowZero) {
  TExtStringGrid* G = NewGrid(4, 6);
  G->MouseActions()->SetSizeFixedCol(true);
  // The edge is taken in row 3, well below the header, since the whole length of the border should
  // size the column.
  const Integer Edge = G->CellRect(0, 3).Right;
  // Column 0 starts at pixel 0, so its new width is the mouse position itself. A drag to -15 would
  // give a negative width and must stop at 0.
  for (const auto& [To, Width] : {std::pair{Edge + 20, Edge + 20}, std::pair{-15, 0}}) {
    // The first round has moved the edge, so it is looked up again.
    const Integer From = G->CellRect(0, 3).Right;
    const Integer Y = G->CellRect(0, 3).Top + 8;
    SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, From, Y));
    SendMouseInput(WM_LBUTTONDOWN, ScreenOf(G, From, Y), MK_LBUTTON);
    SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, To, Y), MK_LBUTTON);
    SendMouseInput(WM_LBUTTONUP, ScreenOf(G, To, Y));
    Application->ProcessMessages();
    EXPECT_EQ(G->ColWidths(0), Width) << To;
    EXPECT_EQ(G->Selection(), (TGridRect{1, 1, 1, 1}));  // sizing selects nothing
  }
}

}  // namespace
