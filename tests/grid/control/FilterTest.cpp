// Typed cell values and text hooks, filter conditions, and the row filter.
#include "tests/grid/GridTestSupport.h"
#include "grid/text/VovAdor.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "tests/support/Restore.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks typed cell values and their display text, the condition matcher, and the row filter that
// applies conditions to whole grids. The matcher is called directly with texts and compared with a
// table and with a plain recursive walk. The row filter tests build small grids in memory, add
// filter items, switch the filter on and off, and read the visible rows back through their labels
// in column 1. Tests that depend on date or number formats change the shared FormatSettings, so
// they put a TRestore on it first.
std::unique_ptr<TExtStringGrid> SmallGrid(Integer Cols, Integer Rows) {
  auto G = std::make_unique<TExtStringGrid>(nullptr);
  G->SetColCount(Cols);
  G->SetRowCount(Rows);
  return G;
}

// ---------------------------------------------------------------- values

TEST(CellValues, NumbersDatesAndTheTextHooks) {
  auto G = SmallGrid(3, 4);
  EXPECT_EQ(G->CellAsInteger(1, 1), 0) << "an empty cell is 0";
  EXPECT_EQ(G->CellAsFloat(1, 1), 0);
  G->SetCells(1, 1, "12a");
  try {
    G->CellAsInteger(1, 1);
    ADD_FAILURE() << "no error";
  } catch (const EExtGridError& E) {
    EXPECT_STREQ(E.what(), "Cell does not contain integer value");
  }
  // Each character here can occur in a number, yet the whole text is none, so the conversion has
  // to raise. The same text returns in the display cases below.
  G->SetCells(1, 1, "5-3");
  try {
    G->CellAsFloat(1, 1);
    ADD_FAILURE() << "no error";
  } catch (const EExtGridError& E) {
    EXPECT_STREQ(E.what(), "Cell does not contain a float value");
  }
  {
    TRestore Keep(FormatSettings);
    FormatSettings.ThousandSeparator = '.';
    FormatSettings.DecimalSeparator = ',';
    G->SetCells(1, 2, "1.234,50");
    EXPECT_DOUBLE_EQ(double(G->CellAsFloat(1, 2)), 1234.5);
  }

  // The comma settings ended with the block above, so this text is expected with a point and two
  // decimals.
  G->SetCellAsFloat(2, 1, 2.5);
  EXPECT_EQ(G->Cells(2, 1), "2.50");
  // The first pass starts from "2.50", so the empty text shows that a value that is no finite
  // number clears the old one.
  for (Double Bad : {std::nan(""), std::numeric_limits<Double>::infinity()}) {
    G->SetCellAsFloat(2, 1, Bad);
    EXPECT_EQ(G->Cells(2, 1), "") << Bad;
  }
  G->SetCellAsDate(2, 2, 0);
  EXPECT_EQ(G->Cells(2, 2), DateToStr(0));
  G->SetZeroDateShown(false);
  // The date is stored again after the option changes; nothing here says that a text already in
  // the cell would change by itself.
  G->SetCellAsDate(2, 2, 0);
  EXPECT_EQ(G->Cells(2, 2), "");

  // The float format handler formats numbers only; a text the number test
  // lets through but no conversion takes shows as stored.
  bool Clear = false;
  // The handler reads Clear by reference, so the loop below can switch it for each case. With
  // IsFloat left set, "2" shows as "2.0"; with it cleared, the format is ignored and "2" stays.
  G->SetOnGetFloatFormat([&](TObject*, Integer, Integer, bool& IsFloat, std::string& Fmt) {
    Fmt = "%.1f";
    if (Clear) IsFloat = false;
  });
  struct Case {
    const char* Stored;
    bool Clear;
    const char* Shown;
  };
  const Case Cases[] = {{"2", false, "2.0"}, {"2", true, "2"}, {"-", false, "-"}, {"5-3", false, "5-3"},
                        {"12-", false, "12-"}, {"abc", false, "abc"}};
  for (const Case& C : Cases) {
    G->SetCells(1, 3, C.Stored);
    Clear = C.Clear;
    std::string S;
    G->DisplayCellText(1, 3, S);
    EXPECT_EQ(S, C.Shown) << C.Stored;
  }

  // The third argument is the check state. An unchecked box is exported as the letter N.
  G->PlaceCellCheckBox(2, 3, false, false);
  std::string Copy;
  G->ExportCellText(2, 3, Copy);
  EXPECT_EQ(Copy, "N");
  G->SetCells(1, 1, "<b>bold</b>");
  G->SetCopyHTMLTags(false);
  G->ExportCellText(1, 1, Copy);
  EXPECT_EQ(Copy, "bold");
}

// ---------------------------------------------------------------- conditions

TEST(FilterCondition, TheMatcherTable) {
  TRestore Keep(FormatSettings);
  // The day comes first here. That makes 15/01/2005 earlier than 01/02/2005, although as plain
  // text it would be greater because '1' > '0'; the table's false for that pair therefore proves a
  // date comparison.
  FormatSettings.ShortDateFormat = "dd/MM/yyyy";
  FormatSettings.DateSeparator = '/';
  struct Case {
    const char* Condition;
    const char* Value;
    bool CaseSensitive;
    bool Expected;
  };
  const Case Cases[] = {
      {">10", "12.5", true, true},          {"<10", "12.5", true, false},
      {"> 10", "12.5", true, true},         {">10&<20", "12.5", true, true},
      {">10&<12", "12.5", true, false},     {"<5|>10", "12.5", true, true},
      {">=5", "5", true, false},            {">=5", "6", true, true},
      {"abc", "abc", true, true},           {"abc", "ABC", true, false},
      {"abc", "ABC", false, true},          {"abc", "abcd", true, false},
      {"a*", "alpha", true, true},          {"a*", "beta", true, false},
      {"*c", "abc", true, true},            {"*c", "abd", true, false},
      {"a?c", "abc", true, true},           {"a?c", "ac", true, false},
      {"!a*", "beta", true, true},          {"!a*", "alpha", true, false},
      {"*", "", true, true},                {"*", "anything", true, true},
      {"\"a b\"", "a b", true, true},       {">b", "c", true, true},
      {">b", "B", true, false},             {">b", "B", false, false},
      {">01/02/2005", "15/03/2005", true, true},
      {">01/02/2005", "15/01/2005", true, false},
      {">01/02/2005", "2x/03/2005", true, true},  // no date: compared as text, '2' > '0'
      {"", "", true, true},                 {"", "x", true, false},
      // Left to right: (a* or b*) and *c; with precedence "ax" would pass.
      {"a*;b*&*c", "abc", true, true},      {"a*;b*&*c", "ax", true, false},
      {"a*;b*&*c", "bc", true, true},       {" = abc ", "abc", true, true},
      {"*a*a*a*b", "aaaab", true, true},    {"*a*a*a*b", "aaaac", true, false},
      {"жёлтый", "ЖЁЛТЫЙ", false, true},    {"жёлтый", "ЖЁЛТЫЙ", true, false},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(MatchFilterCondition(C.Condition, C.Value, C.CaseSensitive), C.Expected)
        << "'" << C.Condition << "' on '" << C.Value << "'";
}

// The walk as written: every "*" tries the rest of the pattern on every suffix.
bool LiteralWalk(const std::string& P, size_t Pp, const std::string& V, size_t Vp) {
  // Once set, Neg stays set for this call and flips each of its results. A recursive call starts
  // with its own Neg, so a "!" after a "*" negates only the rest of the pattern.
  bool Neg = false;
  for (;;) {
    // The pattern is used up, so the value must be too. "abc" on "abcd" ends here with one
    // character left and gives false.
    if (Pp == P.size()) return (Vp == V.size()) != Neg;
    const char C = P[Pp];
    if (C == '!') {
      Neg = true;
      ++Pp;
    } else if (C == '"') {
      // Quotes are skipped wherever they stand and match nothing themselves.
      ++Pp;
    } else if (C == '*') {
      while (Pp < P.size() && P[Pp] == '*') ++Pp;
      // S runs from the empty suffix down to Vp inclusive. The test compares before it decrements,
      // so the unsigned S also stops correctly at Vp = 0: with size 3 and Vp 1 the body sees 3, 2,
      // 1.
      for (size_t S = V.size() + 1; S-- > Vp;)
        if (LiteralWalk(P, Pp, V, S)) return !Neg;
      return Neg;
    } else if (Vp < V.size() && (C == '?' || C == V[Vp])) {
      ++Pp;
      ++Vp;
    } else {
      // A mismatch is a success under negation: "!a*" on "beta" fails at 'b' with Neg set and
      // returns true.
      return Neg;
    }
  }
}

TEST(FilterCondition, TheRememberingWalkAgreesWithTheLiteralOne) {
  // The fixed seed gives the same 4000 pairs on each run, so a reported disagreement can be
  // repeated. The tiny alphabets make matches and near matches frequent.
  std::mt19937 Rng(42);
  const std::string PatternChars = "ab*?!\"", ValueChars = "ab";
  auto Random = [&](const std::string& From, size_t MaxLen) {
    // The length may be 0, so empty patterns and empty values are drawn as well.
    std::string S(Rng() % (MaxLen + 1), ' ');
    for (char& C : S) C = From[Rng() % From.size()];
    return S;
  };
  for (Integer I = 0; I < 4000; ++I) {
    const std::string P = Random(PatternChars, 7), V = Random(ValueChars, 8);
    ASSERT_EQ(MatchFilterPattern(P, V), LiteralWalk(P, 0, V, 0)) << "'" << P << "' on '" << V << "'";
  }
  // Many stars over a long text stay quick.
  const std::string Long(5000, 'a');
  // The text has no 'b', so every way of placing the nine stars fails, the worst case for a walk
  // that retries suffixes. LiteralWalk is not compared here because its work would explode.
  EXPECT_FALSE(MatchFilterPattern("*a*a*a*a*a*a*a*a*b", Long));
}

TEST(FilterCondition, ShortDatesFollowTheFormatsOrder) {
  TRestore Keep(FormatSettings);
  FormatSettings.ShortDateFormat = "yyyy-mm-dd";
  FormatSettings.DateSeparator = '-';
  TDateTime D = 0;
  ASSERT_TRUE(TryParseShortDate("2005-03-15", D));
  EXPECT_EQ(D, EncodeDate(2005, 3, 15));
  ASSERT_TRUE(TryParseShortDate("5-1-2", D));
  EXPECT_EQ(D, EncodeDate(5, 1, 2)) << "the year as written";
  // In order: a month past 12, a day February lacks, a missing part, a trailing letter, the wrong
  // separator and an empty text.
  for (const char* Bad : {"2005-13-01", "2005-02-30", "2005-03", "2005-03-1x", "2005/03/15", ""})
    EXPECT_FALSE(TryParseShortDate(Bad, D)) << Bad;
}

// ---------------------------------------------------------------- the row filter

// Column 1 holds "v<n>" style texts, column 2 the numbers.
std::unique_ptr<TExtStringGrid> NumbersGrid(const std::vector<std::string>& Col2) {
  auto G = SmallGrid(3, Integer(Col2.size()) + 1);
  for (size_t I = 0; I < Col2.size(); ++I) {
    G->SetCells(1, Integer(I) + 1, "r" + std::to_string(I + 1));
    G->SetCells(2, Integer(I) + 1, Col2[I]);
  }
  return G;
}

// Reads the rows as the grid currently shows them, starting below the fixed ones, so under an
// active filter only the surviving rows appear.
std::vector<std::string> Column(TExtStringGrid& G, Integer ACol) {
  std::vector<std::string> S;
  for (Integer R = G.FixedRows(); R < G.RowCount(); ++R) S.push_back(G.Cells(ACol, R));
  return S;
}

// The item is created by the grid's own filter collection. Callers use the returned pointer only
// to chain a setter and do not delete it.
TFilterData* AddItem(TExtStringGrid& G, Integer Col, const std::string& Cond, TFilterOperation Op = foNONE) {
  auto* F = static_cast<TFilterData*>(G.Filter()->Add());
  F->SetColumn(SmallInt(Col));
  F->SetCondition(Cond);
  F->SetOperation(Op);
  return F;
}

TEST(RowFilter, ItemsCombineInOrderAndAFailingFirstItemEndsTheTest) {
  auto G = NumbersGrid({"600", "450", "950", "800", "x"});
  AddItem(*G, 2, ">500&<900");
  G->SetFilterActive(true);
  EXPECT_EQ(Column(*G, 1), (std::vector<std::string>{"r1", "r4"}));
  G->SetFilterActive(false);
  EXPECT_EQ(Column(*G, 1), (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5"}));

  // A row failing the foNONE item is gone before the foOR item is looked at.
  G->Filter()->Clear();
  AddItem(*G, 2, "<500");
  // r3 holds 950: it fails "<500" but matches this item. A plain OR of both items would show r2
  // and r3 instead of r2 alone.
  AddItem(*G, 1, "r3", foOR);
  G->SetFilterActive(true);
  EXPECT_EQ(Column(*G, 1), (std::vector<std::string>{"r2"}));
  G->SetFilterActive(false);
}

TEST(RowFilter, PrefixAndSuffixAreCutBeforeTheTest) {
  // "$12" is tested as 12 and passes, "$5" as 5 and fails; "12" has no prefix to cut and is tested
  // as it stands.
  auto G = NumbersGrid({"$12", "$5", "12"});
  AddItem(*G, 2, ">10")->SetPrefix("$");
  G->SetFilterActive(true);
  EXPECT_EQ(Column(*G, 1), (std::vector<std::string>{"r1", "r3"}));

  auto K = NumbersGrid({"3 kg", "3 kg kg", "3"});
  AddItem(*K, 2, "3")->SetSuffix(" kg");
  K->SetFilterActive(true);
  // "3 kg kg" keeps its suffix: " kg" first occurs before its end.
  EXPECT_EQ(Column(*K, 1), (std::vector<std::string>{"r1", "r3"}));
}

TEST(RowFilter, AFilterHidingEveryRowLeavesOneEmptyRowUnderTheFixedOne) {
  auto G = NumbersGrid({"1", "2", "3"});
  G->SetRowHeights(2, 33);
  AddItem(*G, 2, ">100");
  G->SetFilterActive(true);
  EXPECT_EQ(G->RowCount(), 2);
  EXPECT_EQ(G->FixedRows(), 1);
  EXPECT_EQ(G->Cells(1, 1), "");
  G->SetFilterActive(false);
  EXPECT_EQ(G->FixedRows(), 1);
  EXPECT_EQ(Column(*G, 1), (std::vector<std::string>{"r1", "r2", "r3"}));
  EXPECT_EQ(G->RowHeights(2), 33);

  // With this option the fixed row may stand alone, so no empty row is added below it.
  G->SetFixedRowAlways(true);
  G->SetFilterActive(true);
  EXPECT_EQ(G->RowCount(), 1) << "only the fixed row";
  EXPECT_EQ(G->FixedRows(), 1);
  G->SetFilterActive(false);
  EXPECT_EQ(Column(*G, 1), (std::vector<std::string>{"r1", "r2", "r3"}));
}

TEST(RowFilter, ProgressIsToldOncePerPercentage) {
  auto G = NumbersGrid({"1", "2", "3", "4"});
  std::vector<Integer> Seen;
  G->SetOnFilterProgress([&](TObject*, SmallInt P) { Seen.push_back(P); });
  AddItem(*G, 2, "*");
  G->SetFilterActive(true);
  // The four rows give 25, 50, 75 and 100; one more 100 follows them.
  EXPECT_EQ(Seen, (std::vector<Integer>{25, 50, 75, 100, 100}));
  G->SetFilterActive(false);

  auto Big = SmallGrid(2, 10001);
  Integer Events = 0, Last = -1;
  bool Rising = true;
  Big->SetOnFilterProgress([&](TObject*, SmallInt P) {
    ++Events;
    Rising = Rising && P >= Last;
    Last = P;
  });
  AddItem(*Big, 1, "");
  Big->SetFilterActive(true);
  // 10000 normal rows can give at most the 101 values 0 to 100, plus the closing 100.
  EXPECT_LE(Events, 102);
  EXPECT_TRUE(Rising);
  EXPECT_EQ(Last, 100);

  auto Empty = SmallGrid(2, 2);  // no normal rows: nothing told, nothing divided
  // The fixed row and the footer take up both rows of this grid.
  Empty->SetFixedFooters(1);
  Events = 0;
  Empty->SetOnFilterProgress([&](TObject*, SmallInt) { ++Events; });
  AddItem(*Empty, 1, "x");
  EXPECT_NO_THROW(Empty->SetFilterActive(true));
  EXPECT_EQ(Events, 0);
}

TEST(RowFilter, AColumnOutsideTheGridRaisesAndHidesNothing) {
  auto G = NumbersGrid({"1", "2"});
  AddItem(*G, 2, "1");
  // Three columns are numbered 0 to 2, so 3 is the first one outside. The message counts items
  // from 0 and calls this second one item 1.
  AddItem(*G, 3, "x", foAND);
  try {
    G->SetFilterActive(true);
    ADD_FAILURE() << "no error";
  } catch (const EExtGridError& E) {
    EXPECT_NE(std::string(E.what()).find("Filter item 1 tests column 3"), std::string::npos) << E.what();
  }
  EXPECT_FALSE(G->FilterActive());
  EXPECT_EQ(G->RowCount(), 3);
}

TEST(RowFilter, WithNodesContractedTheRowsComeBackInOrderWithTheirCheckBoxes) {
  auto G = NumbersGrid({"n", "600", "100", "700", "n", "200", "900", "300"});
  for (Integer Row : {1, 5}) {
    TCellGraphic* N = G->CreateCellGraphic(0, Row);
    N->SetCellType(ctNode);
    // The span includes the node's own row: the node in row 5 covers rows 5 to 8.
    N->SetCellIndex(4);
    G->EnsureCellProps(0, Row)->SetNodeLevel(1);
  }
  for (Integer R = 1; R <= 8; ++R) G->PlaceCellCheckBox(1, R, R % 2 == 0, false);
  G->EnsureCellProps(2, 7)->SetBrushColor(clRed);
  G->ContractNode(5);  // rows 6..8 hidden
  // r6 (200) and r8 (300) would match too, but they are hidden in the contracted node and must not
  // appear in the filtered list.
  AddItem(*G, 2, "<500|n");
  G->SetFilterActive(true);
  EXPECT_EQ(Column(*G, 1), (std::vector<std::string>{"r1", "r3", "r5"}));
  G->SetFilterActive(false);
  ASSERT_EQ(Column(*G, 1), (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"}));
  // The states alternate by row, so rows restored one place off would show up here.
  for (Integer R = 1; R <= 8; ++R) {
    bool State = false;
    ASSERT_TRUE(G->GetCellCheckState(1, R, State)) << R;
    EXPECT_EQ(State, R % 2 == 0) << R;
  }
  EXPECT_EQ(G->RawCellProps(2, 7)->BrushColor(), clRed);
}

}  // namespace
