// Column sizing: the stretch column, proportional sizing by the mouse, the
// sizing border, integral height, and widths kept in an ini file.
#include "tests/grid/GridTestSupport.h"
#include "tests/support/TempFiles.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"
#include "platform/classes/IniFiles.h"

#include <string>

namespace {

using Sizing = GridTest;

TEST_F(Sizing, TheStretchColumnTakesTheFreeWidth) {
  TExtStringGrid* G = NewGrid(3, 4, 300, 200);
  // The widths checked below assume a client of exactly 300 pixels, so the test stops here if a
  // border or a scroll bar takes part of it.
  ASSERT_EQ(G->ClientWidth(), 300);
  G->ColumnSize()->SetStretch(true);
  EXPECT_EQ(G->ColWidths(2), 171);  // 300 - 2 x 64 - 1
  // 400 pixels already exceed the client of 300, so the remainder would be negative; column 2
  // falls back to the default width instead.
  G->SetColWidths(0, 400);          // the others already fill the client
  EXPECT_EQ(G->ColWidths(2), G->DefaultColWidth());
  // With three columns the valid indexes are 0 to 2, so 3 is refused with an exception.
  EXPECT_THROW(G->StretchColumnToFit(3), Exception);
}

TEST_F(Sizing, SizingOneColumnWithTheMouseScalesTheOthers) {
  TExtStringGrid* G = NewGrid(5, 4, 500, 200);
  G->SetOptions(G->Options() + TGridOptions{goColSizing});
  G->MouseActions()->SetAllColumnSize(true);
  G->SetColWidths(2, 100);
  // -1 is no column, so the later check for 2 also proves that the event was raised.
  Integer Ended = -1;
  G->SetOnEndColumnSize([&](TObject*, Integer ACol) { Ended = ACol; });
  // The drag runs from Edge - 2 to Edge + 48, which is 50 pixels: column 2 grows from 100 to 150,
  // and that ratio of 1.5 is then applied to the other normal columns.
  const Integer Edge = G->CellRect(2, 0).Right;
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, Edge - 2, 5));
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(G, Edge - 2, 5), MK_LBUTTON);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(G, Edge + 48, 5), MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(G, Edge + 48, 5));
  EXPECT_EQ(G->ColWidths(2), 150);
  for (Integer C : {1, 3, 4}) EXPECT_EQ(G->ColWidths(C), 96) << C;  // 64 x 1.5
  EXPECT_EQ(G->ColWidths(0), 64);                                      // fixed columns keep theirs
  EXPECT_EQ(Ended, 2);
  EXPECT_TRUE(G->LayoutMoved());
}

TEST_F(Sizing, TheSizingBorderAndIntegralHeight) {
  TExtStringGrid* G = NewGrid(4, 4);
  G->SetOptions(G->Options() + TGridOptions{goColSizing});
  const TRect H = G->CellRect(1, 0);
  // Three pixels left of the column's edge still count as the border and four do not.
  EXPECT_TRUE(G->AtSizingBorder(H.Right - 3, H.Top + 5));
  EXPECT_FALSE(G->AtSizingBorder(H.Right - 4, H.Top + 5));
  EXPECT_FALSE(G->AtSizingBorder(H.Right - 3, G->CellRect(1, 2).Top + 5));  // not in a header row

  G->SetIntegralHeight(true);
  G->SetDefaultRowHeight(0);
  G->SetBounds(0, 0, 330, 137);  // no row height: no snapping, no division by zero
  EXPECT_EQ(G->Height(), 137);
  G->SetDefaultRowHeight(21);
  G->SetBounds(0, 0, 330, 137);
  // 137 % 21 is 11, so 137 + 21 - 11 gives 147, seven whole rows; the height of a horizontal
  // scroll bar and one pixel are then taken off.
  EXPECT_EQ(G->Height(), 137 + 21 - 137 % 21 - GetSystemMetrics(SM_CYHSCROLL) - 1);
}

TEST_F(Sizing, WidthsGoToAnIniFileAndComeBackIgnoringOddValues) {
  const std::string File = TestTempPath("grid_widths_test.ini");
  // A file left by an earlier run could supply widths that this run never stored.
  DeleteFile(File);
  {
    TExtStringGrid G(nullptr);
    G.SetColCount(4);
    G.ColumnSize()->SetLocation(clIniFile);
    G.ColumnSize()->SetKey(File);
    G.ColumnSize()->SetSection("Levels");
    G.SetColWidths(1, 90);
    G.SetColWidths(3, 33);
    G.StoreColumnWidths();
  }
  // Reading the file as plain text checks the stored names and values without relying on
  // LoadColumnWidths.
  const std::string Text = ReadAllText(File);
  EXPECT_NE(Text.find("[Levels]"), std::string::npos);
  EXPECT_NE(Text.find("Col1=90"), std::string::npos);
  EXPECT_NE(Text.find("Col3=33"), std::string::npos);
  {
    // The block closes the ini file before the second grid reads it.
    TIniFile Ini(File);
    Ini.WriteInteger("Levels", "Col0", -5);      // ignored
    Ini.WriteInteger("Levels", "Col2", 2000000);  // ignored
  }
  TExtStringGrid G(nullptr);
  G.SetColCount(5);  // Col4 was never stored: it keeps the default
  G.ColumnSize()->SetLocation(clIniFile);
  G.ColumnSize()->SetKey(File);
  G.ColumnSize()->SetSection("Levels");
  G.LoadColumnWidths();
  EXPECT_EQ(G.ColWidths(0), 64);
  EXPECT_EQ(G.ColWidths(1), 90);
  EXPECT_EQ(G.ColWidths(2), 64);
  EXPECT_EQ(G.ColWidths(3), 33);
  EXPECT_EQ(G.ColWidths(4), 64);
  G.ColumnSize()->SetSection("");  // nothing without a section
  // Column 1 is now 10, so a store that still wrote to the old section would replace the 90 looked
  // for below.
  G.SetColWidths(1, 10);
  G.StoreColumnWidths();
  EXPECT_NE(ReadAllText(File).find("Col1=90"), std::string::npos);
  DeleteFile(File);
}

}  // namespace
