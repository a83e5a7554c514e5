// The floating footer: style and visibility, the column aggregates, the
// template, the panel's pixels and live totals after an import.
#include "tests/grid/GridTestSupport.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TextFile.h"
#include "tests/support/Restore.h"
#include "tests/support/TempFiles.h"


namespace {

using Footer = GridTest;

// Tests the floating footer from its settings to its pixels. Style and visibility together decide
// whether the grid has a fixed footer row; the column aggregates and the template expansion are
// checked on their own with plain data. The last test joins the parts: a column is given a
// calculation, a file is imported, and the total is looked for first in the footer row's text and
// then in the captured panel.
TEST_F(Footer, StyleAndVisibilityDecideTheFixedFooterRow) {
  auto* G = NewGrid(4, 5);
  TFloatingFooter* F = G->FloatingFooter();
  EXPECT_EQ(F->Color(), clBtnFace);
  EXPECT_EQ(F->FooterStyle(), fsFixedLastRow);
  EXPECT_EQ(G->FixedFooters(), 0);
  F->SetVisible(true);
  EXPECT_EQ(G->FixedFooters(), 1);
  EXPECT_TRUE(G->FooterPanel()->Visible());
  EXPECT_EQ(G->FooterPanel()->Height(), F->Height() - 1);
  F->SetFooterStyle(fsColumnPreview);
  EXPECT_EQ(G->FixedFooters(), 0) << "a preview shows no row of the grid";
  // The style goes back while the footer is still visible, so the 0 below comes from hiding it and
  // not from the preview style.
  F->SetFooterStyle(fsFixedLastRow);
  F->SetVisible(false);
  EXPECT_EQ(G->FixedFooters(), 0);
  EXPECT_FALSE(G->FooterPanel()->Visible());
}

TEST_F(Footer, ColumnAggregates) {
  TRestore<TFormatSettings> Keep(FormatSettings);
  FormatSettings.DecimalSeparator = ',';
  FormatSettings.ThousandSeparator = ' ';
  TExtStringGrid G(nullptr);
  G.SetColCount(3);
  G.SetRowCount(5);
  G.SetCells(1, 1, "1");
  G.SetCells(1, 2, "2,5");
  G.SetCells(1, 4, "-4");
  EXPECT_DOUBLE_EQ(G.ColumnSum(1, 1, 3), 3.5);
  // Row 3 is empty but still counts in the divisor: (1 + 2.5 + 0 - 4) / 4 = -0.125.
  EXPECT_DOUBLE_EQ(G.ColumnAverage(1, 1, 4), -0.125);
  EXPECT_DOUBLE_EQ(G.ColumnMin(1, 1, 4), -4);
  EXPECT_DOUBLE_EQ(G.ColumnMax(1, 1, 4), 2.5);
  // Empty ranges and columns outside the grid add nothing.
  for (auto F : {&TExtStringGrid::ColumnSum, &TExtStringGrid::ColumnAverage, &TExtStringGrid::ColumnMin,
                 &TExtStringGrid::ColumnMax}) {
    EXPECT_EQ((G.*F)(1, 3, 2), 0);
    EXPECT_EQ((G.*F)(7, 1, 4), 0);
  }
  // An empty cell adds 0, but a text that is no number makes the whole sum raise.
  G.SetCells(1, 3, "abc");
  try {
    G.ColumnSum(1, 1, 4);
    ADD_FAILURE() << "no error";
  } catch (const EExtGridError& E) {
    EXPECT_STREQ(E.what(), "Cell does not contain a float value");
  }
}

TEST_F(Footer, TemplatesTakeTheCurrentRowsTexts) {
  const std::vector<std::string> Texts{"A1", "12.5", "north"};
  const struct {
    const char *Template, *Expected;
  } Cases[] = {
      {"Depth <#1> m, <#x> <#2>", "Depth 12.5 m,  north"},
      {"<#0><#9>", "A1"},
      {"open <#1 and no close", "open <#1 and no close"},
      {"", ""},
  };
  // The number in a tag is an index from 0 into Texts. A tag with no number, or with one past the
  // end such as 9, expands to nothing, while an unclosed tag stays as written.
  for (const auto& C : Cases) EXPECT_EQ(ExpandFooterTemplate(C.Template, Texts), C.Expected) << C.Template;
}

TEST_F(Footer, ThePanelShowsTheLastRowsLiveTotals) {
  auto* G = NewGrid(3, 2, 330, 200);
  G->SetColWidths(0, 40);
  G->SetColWidths(1, 120);
  G->SetFixedCols(1);
  G->SetFixedRows(1);
  G->FloatingFooter()->SetColor(clYellow);
  G->FloatingFooter()->SetVisible(true);
  G->SetIncludeFixedCells(false);
  G->EnsureCellProps(1, 1)->SetFooterCalcKind(1);  // the sum
  const std::string File = TestTempFolder("footer") + "/levels.csv";
  WriteAllText(File, "10,a\n20,b\n12.5,c\n");
  G->LoadDelimitedText(File);
  // Row 0 is fixed, the three imported lines fill rows 1 to 3, and the footer is row 4 with 10 +
  // 20 + 12.5.
  ASSERT_EQ(G->RowCount(), 5);
  EXPECT_EQ(G->Cells(1, 4), "42.50") << "the footer row holds the column's sum";
  Application->ProcessMessages();
  auto Img = Shot(G->FooterPanel());
  const Integer H = G->FooterPanel()->Height();
  ASSERT_GT(H, 4);
  // The footer colour lies under the last row's cells, which the grid draws over the used width in
  // its fixed look; right of them the panel shows the grid's colour.
  EXPECT_NE(PixelAt(Img, 200, H / 2), ColorToRGB(G->Color())) << "the last row's cells cover the used width";
  EXPECT_EQ(PixelAt(Img, 300, H / 2), ColorToRGB(G->Color())) << "past the columns, the grid's colour";
  Integer Dark = 0;
  // Column 1 lies between x = 40 and 160. Requiring both low red and low blue keeps the yellow
  // footer colour, which has no blue but full red, from counting as text.
  for (Integer X = 41; X < 160; ++X)
    for (Integer Y = 0; Y < H; ++Y)
      if (GetRValue(PixelAt(Img, X, Y)) < 100 && GetBValue(PixelAt(Img, X, Y)) < 100) ++Dark;
  EXPECT_GT(Dark, 10) << "the total is drawn in column 1";
  KeepShownWhenAsked();

}

}  // namespace
