// Sorting: the comparison of cells by style, the directions, blanks and ties,
// the indexed sort, groups, the way back to the order before sorting and
// what travels with a sorted row.
#include "tests/grid/GridTestSupport.h"

#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Sorting = GridTest;

// Builds a grid whose data starts at row 1: Rows[0] lands in grid row 1, and row 0 stays an empty
// header. The column count comes from the first entry, so Rows must not be empty and no later
// entry may be longer than the first.
std::unique_ptr<TExtStringGrid> SortGrid(const std::vector<std::vector<std::string>>& Rows) {
  auto G = std::make_unique<TExtStringGrid>(nullptr);
  G->SetColCount(Integer(Rows[0].size()));
  G->SetRowCount(Integer(Rows.size()) + 1);  // row 0 is the header
  for (size_t R = 0; R < Rows.size(); ++R)
    for (size_t C = 0; C < Rows[R].size(); ++C) G->SetRawCellText(Integer(C), Integer(R) + 1, Rows[R][C]);
  return G;
}

// Reads a column's raw texts from top to bottom and sorts nothing itself. From skips the header by
// default; a test that sorts row 0 too passes 0.
std::vector<std::string> SortColumn(TExtStringGrid& G, Integer C, Integer From = 1) {
  std::vector<std::string> S;
  for (Integer R = From; R < G.RowCount(); ++R) S.push_back(G.RawCellText(C, R));
  return S;
}

// Answers the grid's format question with the same style, prefix and suffix whatever the column.
// The handler outlives this call, so it captures its values by copy.
void UseStyle(TExtStringGrid& G, TSortStyle Style, std::string Prefix = "", std::string Suffix = "") {
  G.SetOnGetFormat([=](TObject*, Integer, TSortStyle& S, std::string& P, std::string& X) {
    S = Style;
    P = Prefix;
    X = Suffix;
  });
}

TEST_F(Sorting, CellsCompareByTheColumnsStyle) {
  struct Case {
    TSortStyle Style;
    std::string Prefix, Suffix, A, B;
    // The sign of A compared with B in ascending order, and exactly -1, 0 or 1, because the test
    // checks for equality.
    Integer Expected;
  };
  // The dates fix where two-digit years change century: 00 and 25 are read as 2000 and 2025, 26
  // and 99 as 1926 and 1999. In the prefix case "$10 m" must lose both its ends to be compared as
  // 10 against 9; compared as text it would come first.
  const Case Cases[] = {
      {ssNumeric, "", "", "9", "10", -1},
      {ssNumeric, "", "", "100", "10", 1},
      {ssAlphabetic, "", "", "100", "9", -1},
      {ssNumeric, "$", " m", "$10 m", "$9 m", 1},
      {ssNumeric, "", "", "abc", "def", 0},      // both fail
      {ssNumeric, "", "", "NaN", "5", -1},       // no number: counts as 0
      {ssNumeric, "", "", "inf", "-5", 1},       // likewise
      {ssNumeric, "", "", "", "-1", 1},          // empty is 0
      {ssShortDateEU, "", "", "31/12/99", "01/01/00", -1},
      {ssShortDateEU, "", "", "01/01/26", "01/01/25", -1},  // 1926 before 2025
      {ssShortDateEU, "", "", "29/02/2000", "28/02/2000", 1},  // four-digit years stay
      {ssShortDateUS, "", "", "12/31/1999", "01/01/2000", -1},
      {ssShortDateEU, "", "", "31/02/2001", "01/01/1900", -1},  // impossible: 0
      {ssAlphaNoCase, "", "", "apple", "BANANA", -1},
      {ssAlphabetic, "", "", "apple", "BANANA", 1},
      {ssAnsiAlphaNoCase, "", "", "élan", "Ezra", -1},
      {ssAnsiAlphaCase, "", "", "a", "A", -1},
      {ssHTML, "", "", "<b>b</b>", "a", 1},
  };
  for (const Case& C : Cases) {
    auto G = SortGrid({{C.A}, {C.B}});
    UseStyle(*G, C.Style, C.Prefix, C.Suffix);
    EXPECT_EQ(G->CompareCells(0, 1, 2), C.Expected) << C.A << " / " << C.B;
    // Swapping the rows must turn the sign round, since a sort relies on that symmetry; a tie
    // stays 0.
    EXPECT_EQ(G->CompareCells(0, 2, 1), -C.Expected) << C.B << " / " << C.A;
  }
}

TEST_F(Sorting, FinancialNumbersReadTheLocalesSeparators) {
  // FormatSettings is shared by the whole program, so the old values are kept and put back for the
  // tests that follow.
  const TFormatSettings Kept = FormatSettings;
  FormatSettings.ThousandSeparator = ' ';
  FormatSettings.DecimalSeparator = ',';
  // With these separators the first text reads as 1200.5, which is greater than 950. Compared as
  // text, "1" would come before "9" and the result would be -1.
  auto G = SortGrid({{"1 200,5"}, {"950"}});
  UseStyle(*G, ssFinancial);
  // The result is held in a local so that the settings are restored before anything is checked.
  const Integer R = G->CompareCells(0, 1, 2);
  FormatSettings = Kept;
  EXPECT_EQ(R, 1);
}

TEST_F(Sorting, AutomaticStyleIsDecidedOnceForAMixedColumn) {
  // The first non-empty cell is a number: the texts count as 0 throughout.
  auto G = SortGrid({{""}, {"5"}, {"x"}, {"3"}, {"10"}, {"y"}, {"1"}});
  G->SortSettings()->SetColumn(0);
  // The empty cell, "x" and "y" each count as 0, so they tie ahead of 1 and keep the order they
  // had in rows 1, 3 and 6. That 10 follows 5 shows the numeric comparison.
  G->SortByColumn();
  EXPECT_EQ(SortColumn(*G, 0), (std::vector<std::string>{"", "x", "y", "1", "3", "5", "10"}));
  auto D = SortGrid({{"02/01/2020"}, {"01/12/2019"}});
  D->SortSettings()->SetColumn(0);
  D->SortByColumn();
  EXPECT_EQ(SortColumn(*D, 0), (std::vector<std::string>{"01/12/2019", "02/01/2020"}));
}

TEST_F(Sorting, DirectionsBlanksAndTies) {
  auto G = SortGrid({{"b", "2"}, {"", "9"}, {"a", "3"}, {"b", "1"}, {"", "8"}});
  G->SortSettings()->SetColumn(0);
  G->SortSettings()->SetIgnoreBlanks(true);
  // The blank position is absolute: the two blank rows stay at the bottom in the ascending and in
  // the descending sort.
  G->SortSettings()->SetBlankPos(blLast);
  G->SortByColumn();
  EXPECT_EQ(SortColumn(*G, 0), (std::vector<std::string>{"a", "b", "b", "", ""}));
  EXPECT_EQ(SortColumn(*G, 1), (std::vector<std::string>{"3", "1", "2", "8", "9"}));  // Full: ties by column 1
  G->SortSettings()->SetDirection(sdDescending);
  G->SortByColumn();
  EXPECT_EQ(SortColumn(*G, 0), (std::vector<std::string>{"b", "b", "a", "", ""}));
  // The direction also applies to the ties: the two "b" rows now give 2 before 1, and the blank
  // rows 9 before 8, although the blanks as a group have not moved.
  EXPECT_EQ(SortColumn(*G, 1), (std::vector<std::string>{"2", "1", "3", "9", "8"}));

  // By an index: column 1 descending, then column 0 ascending.
  auto I = SortGrid({{"b", "x"}, {"a", "y"}, {"c", "x"}, {"a", "x"}});
  // The column added first decides first. Descending, "y" leads and brings its "a" to the top; the
  // three "x" rows tie and are then ordered a, b, c by column 0.
  I->SortIndexes()->AddSortColumn(1, false);
  I->SortIndexes()->AddSortColumn(0, true);
  I->SortByIndexes();
  EXPECT_EQ(SortColumn(*I, 0), (std::vector<std::string>{"a", "a", "b", "c"}));
  EXPECT_EQ(SortColumn(*I, 1), (std::vector<std::string>{"y", "x", "x", "x"}));
  I->SortIndexes()->Clear();
  // An empty index is refused with an exception, and the check after it shows that the rows kept
  // the previous order.
  EXPECT_THROW(I->SortByIndexes(), EExtGridError);
  EXPECT_EQ(SortColumn(*I, 0), (std::vector<std::string>{"a", "a", "b", "c"}));
}

TEST_F(Sorting, RestoreGivesBackTheFirstOrderAfterSeveralSortsAndRowChanges) {
  auto G = SortGrid({{"3", "c"}, {"1", "a"}, {"2", "d"}, {"5", "b"}});
  // Without a fixed row, row 0 takes part in the sort, so it gets data of its own here and the
  // columns are read from row 0 below. The starting order in column 0 is 4, 3, 1, 2, 5.
  G->SetFixedRows(0);
  G->SetRawCellText(0, 0, "4");
  G->SetRawCellText(1, 0, "e");
  G->SetRowHeights(0, 40);
  G->SortSettings()->SetColumn(0);
  G->SortByColumn();
  EXPECT_EQ(SortColumn(*G, 0, 0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(G->RowHeights(3), 40);  // the height went with its row
  G->SortSettings()->SetColumn(1);
  G->SortSettings()->SetDirection(sdDescending);
  // This second sort starts from already sorted rows, yet the restore below must lead back to the
  // order before the first sort, not to the one between the two. Column 0 now reads 4, 2, 3, 5, 1.
  G->SortByColumn();
  EXPECT_EQ(SortColumn(*G, 1, 0), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
  // Rows inserted and removed in between: the order stays in step.
  G->InsertRows(1, 1);
  G->SetRawCellText(0, 1, "new");
  // After the insertion column 0 reads 4, new, 2, 3, 5, 1, so row 3 is the one holding "3".
  G->RemoveRows(3, 1);  // "3"
  G->RestoreUnsortedOrder();
  // The starting order 4, 3, 1, 2, 5 without the removed "3", and with the inserted row still
  // second.
  EXPECT_EQ(SortColumn(*G, 0, 0), (std::vector<std::string>{"4", "new", "1", "2", "5"}));
  EXPECT_EQ(G->RowHeights(0), 40);
}

TEST_F(Sorting, SingleColumnMovesOnlyTheSortColumn) {
  auto G = SortGrid({{"2", "x"}, {"1", "y"}});
  // The colour is set on the cell holding "2", which the sort moves from row 1 to row 2. The
  // cell's properties must go with the text, even though the rest of the row stays.
  G->EnsureCellProps(0, 1)->SetBrushColor(clRed);
  G->SortSettings()->SetColumn(0);
  G->SortSettings()->SetSingleColumn(true);
  G->SortByColumn();
  EXPECT_EQ(SortColumn(*G, 0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(SortColumn(*G, 1), (std::vector<std::string>{"x", "y"}));
  // The next line goes through the cell's properties, so the test stops here if there are none.
  ASSERT_TRUE(G->CellPropsAssigned(0, 2));
  EXPECT_EQ(G->RawCellProps(0, 2)->BrushColor(), clRed);
}

TEST_F(Sorting, ARaisingEventLeavesTheGridWhole) {
  auto G = SortGrid({{"b"}, {"a"}, {"c"}});
  G->SetFixedCols(0);
  UseStyle(*G, ssCustom);
  // The exception leaves from inside a comparison, in the middle of the sort, and must reach the
  // caller of SortByColumn.
  G->SetOnCustomCompare([](TObject*, const std::string&, const std::string&, Integer&) {
    throw EExtGridError("refused");
  });
  G->SortSettings()->SetColumn(0);
  EXPECT_THROW(G->SortByColumn(), EExtGridError);
  EXPECT_EQ(G->RowCount(), 4);
  // A depth of 0 shows that an update begun by the sort was also ended when the exception passed
  // through; otherwise the grid would still count as being updated.
  EXPECT_EQ(G->UpdateDepth(), 0);
  EXPECT_EQ(SortColumn(*G, 0), (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(Sorting, MarksAndTheCurrentRowFollowTheirRows) {
  auto G = SortGrid({{"3"}, {"1"}, {"2"}});
  G->MouseActions()->SetDisjunctRowSelect(true);
  G->Navigation()->SetMoveRowOnSort(true);
  // The row holding "3" is both marked and current. Sorting takes it from row 1 to row 3, and the
  // mark and the current row must be found there, with no mark left behind at row 1.
  G->SetRowSelected(1, true);
  G->FocusCell(0, 1, true);
  G->SortSettings()->SetColumn(0);
  G->SortByColumn();
  EXPECT_EQ(G->Row(), 3);
  EXPECT_TRUE(G->RowSelected(3));
  EXPECT_FALSE(G->RowSelected(1));
}

TEST_F(Sorting, GroupChildrenSortWithChildNodesKeepingTheirSpans) {
  auto G = SortGrid({{"g"}, {"c"}, {"b"}, {"b2"}, {"a"}});
  // Row 1 a node over rows 1..5; row 3 a child node over rows 3..4.
  for (auto [Row, Span] : {std::pair{1, 5}, std::pair{3, 2}}) {
    TCellGraphic* N = G->CreateCellGraphic(0, Row);
    N->SetCellType(ctNode);
    N->SetCellIndex(Span);
  }
  G->SetColCount(2);
  // The texts are copied to column 1, which is the sort column, while the nodes stay in column 0.
  for (Integer R = 1; R < G->RowCount(); ++R) G->SetRawCellText(1, R, G->RawCellText(0, R));
  G->SortSettings()->SetColumn(1);
  G->SortGroups();
  // Below "g" the units being sorted are "c", the pair "b" with "b2", and "a". The pair moves as
  // one block led by its node, so "b2" is never separated from "b".
  EXPECT_EQ(SortColumn(*G, 1), (std::vector<std::string>{"g", "a", "b", "b2", "c"}));
  EXPECT_TRUE(G->IsNodeRow(3));
}

TEST_F(Sorting, RandomRowsMatchAnIndependentOrder) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 Rng(47);
  std::vector<std::tuple<Integer, std::string, Integer>> Rows;  // value, text, original row
  auto G = std::make_unique<TExtStringGrid>(nullptr);
  G->SetColCount(3);
  G->SetRowCount(501);
  for (Integer R = 1; R <= 500; ++R) {
    // Forty values from -20 to 19 over 500 rows make many ties, so the further columns have to
    // decide. The remainder is made signed before 20 is taken off; unsigned, it would wrap round
    // instead of going negative.
    const Integer V = Integer(Rng() % 40) - 20;
    const std::string T(1, char('a' + Rng() % 5));
    G->SetRawCellText(0, R, std::to_string(V));
    G->SetRawCellText(1, R, T);
    // Column 2 records the original row number. It breaks the last ties, as no two rows share it,
    // and it later proves the restored order.
    G->SetRawCellText(2, R, std::to_string(R));
    Rows.push_back({V, T, R});
  }
  G->SetOnGetFormat([](TObject*, Integer ACol, TSortStyle& S, std::string&, std::string&) {
    if (ACol == 0) S = ssNumeric;  // the others are detected: texts, then numbers
  });
  G->SortSettings()->SetColumn(0);
  G->SortSettings()->SetDirection(sdDescending);
  G->SortByColumn();
  // The expected order is built without the grid's comparison: descending by value, then by text,
  // then by row number compared as a number.
  std::stable_sort(Rows.begin(), Rows.end(), [](const auto& A, const auto& B) {
    if (std::get<0>(A) != std::get<0>(B)) return std::get<0>(A) > std::get<0>(B);
    if (std::get<1>(A) != std::get<1>(B)) return std::get<1>(A) > std::get<1>(B);
    return std::get<2>(A) > std::get<2>(B);
  });
  for (Integer R = 1; R <= 500; ++R) {
    EXPECT_EQ(G->RawCellText(0, R), std::to_string(std::get<0>(Rows[size_t(R - 1)]))) << R;
    EXPECT_EQ(G->RawCellText(1, R), std::get<1>(Rows[size_t(R - 1)])) << R;
  }
  G->RestoreUnsortedOrder();
  for (Integer R = 1; R <= 500; ++R) ASSERT_EQ(G->RawCellText(2, R), std::to_string(R));
}

// Thousands of rows, so that long runs take the radix path and short ones the
// comparison path, against a plain stable sort by CompareRows: numbers with
// signs, zeros and failures, texts sharing long beginnings, differing only in
// case or accent, ending in a zero byte, and blanks; further columns with few
// values, so that rows tie in one, two or all three columns.
TEST_F(Sorting, LargeTablesSortAsTheRowComparisonOrdersThem) {
  struct Case {
    TSortStyle Style;
    TSortDirection Direction;
    bool IgnoreBlanks;
    TSortBlankPosition BlankPos;
    bool Full, Indexed;
  };
  const Case Cases[] = {
      {ssNumeric, sdAscending, false, blFirst, true, false},
      {ssNumeric, sdDescending, true, blLast, true, false},
      {ssNumeric, sdAscending, true, blFirst, false, false},
      {ssAlphabetic, sdAscending, false, blFirst, true, false},
      {ssAlphabetic, sdDescending, true, blFirst, true, false},
      {ssAlphaNoCase, sdDescending, false, blFirst, false, false},
      {ssAnsiAlphaNoCase, sdAscending, true, blLast, true, false},
      {ssAnsiAlphaCase, sdDescending, false, blFirst, true, false},
      {ssCustom, sdAscending, true, blLast, true, false},
      {ssNumeric, sdDescending, true, blFirst, true, true},
      {ssAnsiAlphaNoCase, sdAscending, false, blFirst, true, true},
  };
  // The text ending in a zero byte is given its length of 3, because a plain literal would be cut
  // off at that byte and become a second "ab".
  const std::vector<std::string> Pool = {
      "", "0", "-0", "0.0", "12.5", "-3.25", "1e3", "1000", "abc", "Station 0000012", "Station 0000012b",
      "station 0000012", "Station 0000013", "côte", "Côte", "cote", std::string("ab\0", 3), "ab", "AB"};
  constexpr Integer N = 3000;
  for (const Case& C : Cases) {
    // Seeding anew inside the loop gives each case the same table, so the cases differ only in
    // their settings.
    std::mt19937 Rng(4747);
    auto G = std::make_unique<TExtStringGrid>(nullptr);
    G->SetColCount(3);
    G->SetRowCount(N + 1);
    for (Integer R = 1; R <= N; ++R) {
      std::string T;
      // A third of the rows come from the pool, a third are numbers with whole parts from -10000
      // to 10000, and the rest share "Line " and a run of up to 11 zeros, so they differ only late
      // in the text.
      switch (Rng() % 3) {
        case 0: T = Pool[Rng() % Pool.size()]; break;
        case 1: T = std::to_string(Integer(Rng() % 20001) - 10000) + "." + std::to_string(Rng() % 100); break;
        default: T = "Line " + std::string(Rng() % 12, '0') + std::to_string(Rng() % 50); break;
      }
      G->SetRawCellText(0, R, T);
      // Four texts are possible here (x, y, xz and yz) and three in column 2 (blank, 0 and 1),
      // which among 3000 rows makes ties certain.
      G->SetRawCellText(1, R, std::string(1, "xy"[Rng() % 2]) + (Rng() % 4 == 0 ? "" : "z"));
      G->SetRawCellText(2, R, Rng() % 5 == 0 ? "" : std::to_string(Rng() % 2));
    }
    const TSortStyle Style = C.Style;
    G->SetOnGetFormat([Style](TObject*, Integer ACol, TSortStyle& S, std::string&, std::string&) {
      S = ACol == 0 ? Style : ssAlphabetic;
    });
    // Only the length counts, so different texts of equal length tie, and the result may lie well
    // outside -1 to 1.
    G->SetOnCustomCompare([](TObject*, const std::string& A, const std::string& B, Integer& Res) {
      Res = Integer(A.size()) - Integer(B.size());
    });
    TSortSettings* S = G->SortSettings();
    S->SetColumn(0);
    S->SetDirection(C.Direction);
    S->SetIgnoreBlanks(C.IgnoreBlanks);
    S->SetBlankPos(C.BlankPos);
    S->SetFull(C.Full);
    if (C.Indexed) {
      // Column 2 comes first, with three different values, so large groups tie and are left to
      // column 0 and then to column 1.
      G->SortIndexes()->AddSortColumn(2, false);
      G->SortIndexes()->AddSortColumn(0, C.Direction == sdAscending);
      G->SortIndexes()->AddSortColumn(1, true);
    }
    // The expected order must be worked out before the grid is sorted, because the comparisons
    // read the rows where they stand now.
    std::vector<Integer> Expected(N);
    std::iota(Expected.begin(), Expected.end(), 1);
    const Integer Dir = C.Direction == sdAscending ? 1 : -1;
    std::stable_sort(Expected.begin(), Expected.end(), [&](Integer A, Integer B) {
      // The indexed comparison already includes each column's direction. CompareRows does not
      // include the setting's direction, so its result is multiplied by Dir.
      return C.Indexed ? G->CompareRowsIndexed(0, A, B) < 0 : G->CompareRows(0, A, B) * Dir < 0;
    });
    if (C.Indexed) G->SortByIndexes();
    else G->SortByColumn();
    // After the sort, each entry of UnsortedOrder is the row's number before it, which is what
    // Expected lists too. Entry 0 belongs to the header and is skipped.
    const std::vector<Integer> Got(G->UnsortedOrder().begin() + 1, G->UnsortedOrder().end());
    EXPECT_EQ(Got, Expected) << "style " << Integer(C.Style) << (C.Indexed ? ", indexed" : "")
                             << (C.Direction == sdAscending ? ", ascending" : ", descending");
  }
}

}  // namespace
