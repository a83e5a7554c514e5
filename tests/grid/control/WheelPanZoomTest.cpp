// The grid's own window messages: the wheel moving rows or zooming, panning
// with the middle button, the combo editor's notices, cell hints, sizing with
// the form, and controls in cells following a scroll.
#include "tests/grid/GridTestSupport.h"
#include "grid/support/HTMLHintWindow.h"
#include "platform/classes/StringList.h"
#include "platform/controls/StdCtrls.h"

#include <string>
#include <vector>

namespace {

using WheelPanZoom = GridTest;

// Turns the wheel over a point inside the grid. A delta of 120 is one notch; negative values turn
// towards the user, which moves the row down or, with MK_CONTROL, enlarges the grid. Keys takes
// the key flags sent with the message.
void Wheel(TExtStringGrid* G, Integer Delta, WPARAM Keys = 0) {
  SendMouseInput(WM_MOUSEWHEEL, G->ClientToScreen({100, 60}), Keys, Delta);
}

TEST_F(WheelPanZoom, TheWheelMovesTheRowByNotchesAndStaysInTheNormalRows) {
  TExtStringGrid* G = NewGrid(4, 12);
  // Of the rows 0 to 11 the first is fixed and the last is now a footer, which leaves rows 1 to 10
  // for the wheel.
  G->SetFixedFooters(1);
  G->SetFocus();
  ASSERT_EQ(G->Row(), 1);
  // The row numbers below are built on three rows to a notch, so the test stops here if another
  // number applies.
  ASSERT_EQ(G->WheelScrollLines(), 3);
  // A touchpad's small deltas: seven of fifteen are less than a notch.
  for (Integer I = 0; I < 7; ++I) Wheel(G, -15);
  EXPECT_EQ(G->Row(), 1);
  Wheel(G, -15);
  EXPECT_EQ(G->Row(), 4) << "eight deltas of 15 make one notch of three rows";
  const struct {
    Integer Delta, Expected;
  } Steps[] = {{-120, 7}, {-120, 10}, {-120, 10}, {120, 7}, {360, 1}};
  // From row 4 the wheel reaches 7 and then 10, where a further notch has no effect. The last step
  // is three notches at once, nine rows up from 7, and stops at row 1.
  for (const auto& S : Steps) {
    Wheel(G, S.Delta);
    EXPECT_EQ(G->Row(), S.Expected) << "never into the footer row 11 or the fixed row 0";
  }
  G->SetEnableWheel(false);
  Wheel(G, -120);
  EXPECT_EQ(G->Row(), 1);
}

TEST_F(WheelPanZoom, AGridWithoutNormalRowsIgnoresTheWheel) {
  // Row 0 is fixed and row 1 becomes the footer, so there is no row the wheel could move to.
  TExtStringGrid* G = NewGrid(3, 2);
  G->SetFixedFooters(1);
  G->SetFocus();
  const Integer Before = G->Row();
  Wheel(G, -120);
  Wheel(G, 120);
  EXPECT_EQ(G->Row(), Before);
}

TEST_F(WheelPanZoom, CtrlWheelZoomsSizesAndStopsAtTen) {
  TExtStringGrid* G = NewGrid(4, 6);
  G->SetFocus();
  G->SetColWidths(2, 0);  // a hidden column
  G->SetColWidths(3, 50);
  G->SetRowHeights(2, 30);
  const Integer Default = G->ColWidths(1), Row = G->RowHeights(1);
  // One notch changes the level by 3, and the same 3 pixels are added to the visible columns and
  // rows, whether their size is the default or their own.
  Wheel(G, -120, MK_CONTROL);
  EXPECT_EQ(G->ZoomLevel(), 3);
  EXPECT_EQ(G->Row(), 1) << "a zoom does not move the row";
  EXPECT_EQ(G->ColWidths(1), Default + 3);
  EXPECT_EQ(G->ColWidths(2), 0) << "a hidden column stays hidden";
  EXPECT_EQ(G->ColWidths(3), 53);
  EXPECT_EQ(G->RowHeights(1), Row + 3);
  EXPECT_EQ(G->RowHeights(2), 33);
  // The level goes from 3 to 6 and 9. The next step would give 12, so it is refused whole and not
  // cut down to 10.
  for (Integer I = 0; I < 5; ++I) Wheel(G, -120, MK_CONTROL);
  EXPECT_EQ(G->ZoomLevel(), 9) << "a step past 10 is refused";
  EXPECT_EQ(G->ColWidths(1), Default + 9);
  // Six notches lead from 9 to -9 and the other six are refused. The sizes follow the level and
  // not the number of notches, so column 3 ends at 41.
  for (Integer I = 0; I < 12; ++I) Wheel(G, 120, MK_CONTROL);
  EXPECT_EQ(G->ZoomLevel(), -9);
  EXPECT_EQ(G->ColWidths(3), 50 - 9);
  EXPECT_EQ(G->ColWidths(2), 0);
  // Sizes that would vanish keep their size.
  G->Zoom(9);
  G->SetRowHeights(3, 4);
  // Row 3 would shrink to 4 - 5 = -1, so it keeps its 4 pixels, while row 2 goes from 30 to 25.
  G->Zoom(-5);
  EXPECT_EQ(G->RowHeights(3), 4);
  EXPECT_EQ(G->RowHeights(2), 30 - 5);
  G->SetIntelliZoom(false);
  Wheel(G, -120, MK_CONTROL);
  EXPECT_EQ(G->ZoomLevel(), -5);
  EXPECT_EQ(G->Row(), 4) << "without IntelliZoom Ctrl+wheel moves rows";
}

TEST_F(WheelPanZoom, ZoomOnManyRowsKeepsOffsetsRight) {
  TExtStringGrid* G = NewGrid(3, 3);
  G->SetRowCount(1000000);
  G->SetRowHeights(10, 0);
  G->SetRowHeights(20, 40);
  const Integer D = G->DefaultRowHeight();
  G->Zoom(2);
  EXPECT_EQ(G->RowHeights(10), 0);
  EXPECT_EQ(G->RowHeights(20), 42);
  EXPECT_EQ(G->RowHeights(999999), D + 2);
  // Every row but the hidden one and the tall one at the default, plus lines.
  const Int64 Line = G->RowOffset(1) - G->RowHeights(0);
  // Two of the million rows have sizes of their own, which leaves 999998 at the default. The
  // hidden row adds no height, but its line is still counted.
  EXPECT_EQ(G->RowOffset(1000000), Int64(999998) * (D + 2) + 42 + Int64(1000000) * Line);
}

TEST_F(WheelPanZoom, PanningMovesTowardsTheMouseAndEndsByKeyOrLostCapture) {
  TExtStringGrid* G = NewGrid(6, 40, 330, 200);
  G->SetFocus();
  const TCursor Before = G->Cursor();
  const TPoint Origin{120, 80};
  SendMouseInput(WM_MOUSEMOVE, G->ClientToScreen(Origin));
  SendMouseInput(WM_MBUTTONDOWN, G->ClientToScreen(Origin), MK_MBUTTON);
  // Releasing the button without having moved leaves panning on.
  SendMouseInput(WM_MBUTTONUP, G->ClientToScreen(Origin));
  ASSERT_TRUE(G->Panning());
  EXPECT_EQ(G->Cursor(), 8000);
  EXPECT_EQ(GetCapture(), G->Handle());
  // The origin mark: a white disc with a black centre on the cells.
  auto Img = CaptureControlImage(G);
  EXPECT_EQ(PixelAt(Img, Origin.X + 16, Origin.Y + 16), RGB(0, 0, 0));
  EXPECT_EQ(PixelAt(Img, Origin.X + 16, Origin.Y + 3), RGB(255, 255, 255));
  // Below and right of the origin: with the default vertical mode only the rows move.
  SetCursorPos(G->ClientToScreen({Origin.X + 40, Origin.Y + 30}).X, G->ClientToScreen({0, Origin.Y + 30}).Y);
  const Integer Col = G->Col();
  // The rows move on while messages are being handled, with no further mouse input, so the test
  // pumps messages until row 5 is reached.
  EXPECT_TRUE(PumpUntil([&] { return G->Row() >= 5; }));
  EXPECT_EQ(G->Col(), Col);
  EXPECT_EQ(G->Cursor(), 8001) << "the down cursor";
  SendKeyStroke(VK_SHIFT);
  EXPECT_FALSE(G->Panning()) << "a key ends panning";
  EXPECT_EQ(G->Cursor(), Before);
  EXPECT_NE(GetCapture(), G->Handle());

  // Both directions, then the capture goes elsewhere.
  G->SetIntelliPan(ipBoth);
  // The press alone starts panning; no release is sent this time.
  SendMouseInput(WM_MBUTTONDOWN, G->ClientToScreen(Origin), MK_MBUTTON);
  ASSERT_TRUE(G->Panning());
  const Integer Row = G->Row();
  // The mouse is level with the origin and to its right, so only the columns may move even though
  // both directions are allowed.
  SetCursorPos(G->ClientToScreen({Origin.X + 40, 0}).X, G->ClientToScreen({0, Origin.Y}).Y);
  EXPECT_TRUE(PumpUntil([&] { return G->Col() > Col; }));
  EXPECT_EQ(G->Row(), Row);
  EXPECT_EQ(G->Cursor(), 8003) << "the right cursor";
  SetCapture(Form->Handle());
  EXPECT_FALSE(G->Panning()) << "a lost capture ends panning";
  EXPECT_EQ(G->Cursor(), Before);
  // The form still holds the capture and would receive the next mouse press in place of the grid.
  ReleaseCapture();

  G->SetIntelliPan(ipNone);
  SendMouseInput(WM_MBUTTONDOWN, G->ClientToScreen(Origin), MK_MBUTTON);
  EXPECT_FALSE(G->Panning());
}

TEST_F(WheelPanZoom, TheComboEditorsNoticesBecomeGridEvents) {
  TExtStringGrid* G = NewGrid(4, 6);
  auto* Combo = new TComboBox(G);
  Combo->SetParent(G);
  Combo->SetBounds(10, 30, 100, 21);
  Combo->Items()->AddObject("first", nullptr);
  // The grid itself serves as the attached object, which lets the log tell this item from the one
  // without an object.
  Combo->Items()->AddObject("second", G);
  G->SetCol(2);
  G->SetRow(3);
  std::vector<std::string> Log;
  G->SetOnComboChange([&](TObject*, Integer ACol, Integer ARow, Integer Index, const std::string& S) {
    Log.push_back("change " + std::to_string(ACol) + "," + std::to_string(ARow) + " " + std::to_string(Index) +
                  " " + S);
  });
  G->SetOnComboObjectChange([&](TObject*, Integer, Integer, Integer Index, const std::string&, TObject* O) {
    Log.push_back("object " + std::to_string(Index) + (O == G ? " grid" : " none"));
  });
  // This event passes the row before the column, the reverse of the change event, so the same cell
  // is logged as "3,2" here and as "2,3" there.
  G->SetOnComboCloseUp([&](TObject*, Integer ARow, Integer ACol) {
    Log.push_back("closeup " + std::to_string(ARow) + "," + std::to_string(ACol));
  });
  Combo->SetFocus();
  // Choosing the item from code logs nothing; the first entry comes from the Down key, which moves
  // on to item 1.
  Combo->SetItemIndex(0);
  SendKeyStroke(VK_DOWN);
  Combo->SetDroppedDown(true);
  Combo->SetDroppedDown(false);
  // The typed text matches no item, so the change carries the index -1 and no object event
  // follows.
  SendKeyStroke('X', {}, u"x");  // replaces the chosen item's selected text
  EXPECT_EQ(Log, (std::vector<std::string>{"change 2,3 1 second", "object 1 grid", "closeup 3,2",
                                           "change 2,3 -1 x"}));
}

TEST_F(WheelPanZoom, CellHintsNameCommentsTextsAndFollowTheHook) {
  TExtStringGrid* G = NewGrid(4, 6);
  G->SetHintColor(clYellow);
  G->SetCells(1, 1, "<b>bold</b> text");
  G->SetCells(2, 2, "short");
  G->SetCells(3, 3, "a text far wider than its sixty-four pixel column");
  // Asks the grid for its hint directly, without waiting for a hint window, with the mouse 3
  // pixels inside the cell. The grid answers with a screen position, which is converted to client
  // coordinates so that it can be compared with cell rectangles.
  auto HintAt = [&](Integer ACol, Integer ARow, TPoint* Place = nullptr) {
    const TRect R = G->CellRect(ACol, ARow);
    THintInfo Info;
    Info.CursorPos = {R.Left + 3, R.Top + 3};
    std::string Text;
    G->HintForCell(Text, Info);
    EXPECT_EQ(Info.HintColor, clYellow);
    if (Place) *Place = G->ScreenToClient(Info.HintPos);
    return Text;
  };
  EXPECT_EQ(HintAt(2, 2), "");
  G->SetHintShowLargeText(true);
  EXPECT_EQ(HintAt(2, 2), "") << "a text that fits gets no hint";
  TPoint Place;
  EXPECT_EQ(HintAt(3, 3, &Place), "a text far wider than its sixty-four pixel column");
  // The hint for a clipped text starts at the cell's own corner and so lies over the cut-off text.
  EXPECT_EQ(Place, G->CellRect(3, 3).TopLeft());
  G->SetHintShowCells(true);
  EXPECT_EQ(HintAt(1, 1), "bold text") << "tags removed";
  G->SetHTMLHint(true);
  EXPECT_EQ(HintAt(1, 1), "<b>bold</b> text");
  EXPECT_EQ(HintAt(1, 0), "") << "no cell hint over a fixed cell";
  // A comment shows at the cell's top-right corner, also with HintShowCells.
  TCellGraphic* Note = G->CreateCellGraphic(2, 3);
  Note->SetCellType(ctComment);
  Note->SetCellText("checked twice");
  EXPECT_EQ(HintAt(2, 3, &Place), "checked twice");
  EXPECT_EQ(Place, (TPoint{G->CellRect(2, 3).Right, G->CellRect(2, 3).Top}));
  // An anchor under the mouse, through the hook.
  G->SetHintShowCells(false);
  G->SetAnchorHint(true);
  G->SetCells(1, 4, "<a href=\"station:12\">station 12</a>");
  // The handler receives the anchor's target by reference and may rewrite it; what it leaves there
  // becomes the hint.
  G->SetOnAnchorHint([](TObject*, Integer, Integer, std::string& A) { A = "open " + A; });
  EXPECT_EQ(HintAt(1, 4), "open station:12");
  G->SetHintShowCells(true);
  // This hook runs after the grid has chosen a text: it receives "short" and its change is what
  // the caller gets.
  G->SetOnGridHint([](TObject*, Integer ARow, Integer ACol, std::string& S) {
    S = "hook " + std::to_string(ARow) + "," + std::to_string(ACol) + ": " + S;
  });
  EXPECT_EQ(HintAt(2, 2), "hook 2,2: short");
}

TEST_F(WheelPanZoom, TheHintWindowStaysOnTheScreenWithoutTakingTheFocus) {
  TExtStringGrid* G = NewGrid(3, 3);
  G->SetFocus();
  auto* W = new THTMLHintWindow(G);
  const TRect Text = W->CalcHintRect(1008, "<b>a hint</b> of some length", nullptr);
  ASSERT_GT(Text.Width(), 20);
  const TRect Screen_ = Screen->DesktopRect();
  // A window that would pass the right or bottom edge is moved back until 2 pixels remain free,
  // and negative positions become 0. The 16 and 4 are what the window adds to the measured text.
  const struct {
    TPoint At, Expected;
  } Cases[] = {
      {{100, 100}, {100, 100}},
      {{Screen_.Right - 10, 100}, {Screen_.Right - (Text.Width() + 16) - 2, 100}},
      {{100, Screen_.Bottom - 3}, {100, Screen_.Bottom - (Text.Height() + 4) - 2}},
      {{-50, -20}, {0, 0}},
  };
  for (const auto& C : Cases) {
    // The rectangle passed in gives only the position; its 10 by 10 size gives way to the size of
    // the text.
    W->ActivateHint(Bounds(C.At.X, C.At.Y, 10, 10), "<b>a hint</b> of some length");
    EXPECT_EQ(W->Left(), C.Expected.X);
    EXPECT_EQ(W->Top(), C.Expected.Y);
    EXPECT_EQ(W->Width(), Text.Width() + 16);
    EXPECT_EQ(W->Height(), Text.Height() + 4);
    EXPECT_TRUE(W->Visible());
    EXPECT_TRUE(G->Focused());
  }
  W->ReleaseHandle();
}

TEST_F(WheelPanZoom, TheGridGrowsWithItsForm) {
  TExtStringGrid* G = NewGrid(3, 3);
  G->SetSizeWithForm(true);
  const Integer W = G->Width(), H = G->Height();
  Form->SetBounds(Form->Left(), Form->Top(), Form->Width() + 50, Form->Height() + 20);
  Application->ProcessMessages();
  EXPECT_EQ(G->Width(), W + 50);
  EXPECT_EQ(G->Height(), H + 20);
  // Shrunk past the grid's size: the grid keeps a positive size.
  Form->SetBounds(Form->Left(), Form->Top(), 20, 20);
  Application->ProcessMessages();
  EXPECT_GT(G->Width(), 0);
  EXPECT_GT(G->Height(), 0);
}

TEST_F(WheelPanZoom, ControlsOfCellsThatLeaveTheViewAreNotShown) {
  TExtStringGrid* G = NewGrid(4, 40);
  auto* Box = new TEdit(G);
  Box->SetParent(G);
  G->EnsureCellProps(2, 2)->SetControl(Box);
  Box->SetBounds(G->CellRect(2, 2).Left, G->CellRect(2, 2).Top, 60, 20);
  // Row 2 is now above the visible rows. Its control is reduced to nothing but keeps the cell's
  // left edge.
  G->SetTopRow(20);
  EXPECT_EQ(Box->Width(), 0);
  EXPECT_EQ(Box->Height(), 0);
  EXPECT_EQ(Box->Left(), G->UnclippedCellRect(2, 2).Left);
  G->SetTopRow(2);
  // Once the cell is back in view, the control fills the whole cell and does not return to the 60
  // by 20 it was first given.
  EXPECT_EQ(Box->BoundsRect(), G->CellRect(2, 2));
}

}  // namespace
