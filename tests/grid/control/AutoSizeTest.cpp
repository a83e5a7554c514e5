// Columns and rows sized to their contents, rotated text placed inside its
// cell, and which cells count as selected.
#include "tests/grid/GridTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using AutoSize = GridTest;

Integer WidthIn(const TFont* F, const std::string& S) {
  TBitmap B;
  B.Canvas()->Font()->Assign(const_cast<TFont*>(F));
  return B.Canvas()->TextWidth(S);
}

TEST_F(AutoSize, ColumnWidthIsTheWidestTextWithMarginAndLines) {
  TExtStringGrid* G = NewGrid(3, 6);
  // Texts whose kerning and non-ASCII letters make the sum of single
  // advances a poor guide: the exact widest must win.
  const std::vector<std::string> Texts = {"AVAVAVAVAV", "WAWAWAWAWA", "Grüße, Ärger", "Жёлтый цвет", "iiiiiiiiiiiiiiii"};
  Integer Widest = 0;
  for (size_t I = 0; I < Texts.size(); ++I) {
    G->SetCells(1, Integer(I) + 1, Texts[I]);
    Widest = std::max(Widest, WidthIn(G->Font(), Texts[I]));
  }
  G->AutoSizeColumn(1, false);
  EXPECT_EQ(G->ColWidths(1), Widest + 2 + 2 * 1 + 2);

  // An empty column within the limits: raised to the minimum, cut to the maximum.
  const struct {
    Integer Min, Max;
    std::string Text;
    Integer Expected;  // -1: the natural width
  } Cases[] = {{10, 0, "", 10}, {0, 30, "a much longer text than thirty pixels", 30}, {40, 40, "", 6}, {0, 0, "", 6}};
  for (const auto& C : Cases) {
    G->SetMinColWidth(C.Min);
    G->SetMaxColWidth(C.Max);
    G->SetCells(2, 1, C.Text);
    G->AutoSizeColumn(2, false);
    EXPECT_EQ(G->ColWidths(2), C.Expected) << C.Min << ".." << C.Max;
  }
  G->SetMinColWidth(0);
  G->SetMaxColWidth(0);
  // DoNotShrink keeps a wider column; a narrower one still grows.
  G->SetColWidths(1, 300);
  G->AutoSizeColumn(1, true);
  EXPECT_EQ(G->ColWidths(1), 300);
  G->SetColWidths(1, 5);
  G->AutoSizeColumn(1, true);
  EXPECT_EQ(G->ColWidths(1), Widest + 6);
}

TEST_F(AutoSize, FontsOfTheCellZoomAndMergesCount) {
  TExtStringGrid* G = NewGrid(4, 4);
  G->SetCells(1, 1, "measure me");
  G->SetCells(1, 0, "x");  // the header row is measured in the fixed font
  G->AutoSizeColumn(1, false);
  const Integer Plain = G->ColWidths(1);
  EXPECT_EQ(Plain, WidthIn(G->Font(), "measure me") + 6);

  // The colour hook makes the cell bold and larger: measured so.
  G->SetOnGetCellColor([](TObject*, Integer ARow, Integer, TGridDrawState, TBrush*, TFont* F) {
    if (ARow == 1) F->SetSize(F->Size() + 6);
  });
  G->AutoSizeColumn(1, false);
  TFont Big;
  Big.Assign(G->Font());
  Big.SetSize(Big.Size() + 6);
  EXPECT_EQ(G->ColWidths(1), WidthIn(&Big, "measure me") + 6);
  G->SetOnGetCellColor(nullptr);

  // The zoom grows the measuring font.
  G->Zoom(4);
  G->AutoSizeColumn(1, false);
  TFont Zoomed;
  Zoomed.Assign(G->Font());
  Zoomed.SetSize(Zoomed.Size() + 4);
  EXPECT_EQ(G->ColWidths(1), WidthIn(&Zoomed, "measure me") + 6);
  G->Zoom(-4);

  // A cell merged across columns does not widen its first column.
  G->SetCells(2, 2, "a very long text that spans two columns");
  G->MergeCellRange(2, 2, 2, 1);
  G->AutoSizeColumn(2, false);
  EXPECT_EQ(G->ColWidths(2), 6);
}

TEST_F(AutoSize, RowHeightFollowsLinesAndMergesAndLimits) {
  TExtStringGrid* G = NewGrid(4, 6);
  G->SetMultilinecells(true);
  G->SetWordWrap(false);
  TBitmap B;
  B.Canvas()->Font()->Assign(G->Font());
  const Integer Line = B.Canvas()->TextHeight("gh");
  G->SetCells(1, 1, "one\rtwo\rthree");
  G->SetCells(2, 1, "single");
  G->AutoSizeRow(1, false);
  EXPECT_EQ(G->RowHeights(1), 3 * Line + 2 + 2 * 1);
  EXPECT_EQ(G->MaxCellLines(1), 3);

  // The covered cells of a vertical merge do not count; its base cell does.
  G->SetCells(3, 2, "a\rb\rc\rd");
  G->MergeCellRange(3, 2, 1, 2);
  G->AutoSizeRow(3, false);
  EXPECT_EQ(G->RowHeights(3), 2 + 2) << "row 3 holds only a covered cell";
  G->AutoSizeRow(2, false);
  EXPECT_EQ(G->RowHeights(2), 4 * Line + 4);

  // The zoom grows the measured lines.
  G->Zoom(6);
  G->AutoSizeRow(2, false);
  TFont Zoomed;
  Zoomed.Assign(G->Font());
  Zoomed.SetSize(Zoomed.Size() + 6);
  TBitmap ZB;
  ZB.Canvas()->Font()->Assign(&Zoomed);
  EXPECT_EQ(G->RowHeights(2), 4 * ZB.Canvas()->TextHeight("gh") + 4);
  G->Zoom(-6);

  G->SetMaxRowHeight(30);
  G->AutoSizeRow(1, false);
  EXPECT_EQ(G->RowHeights(1), 30);
  G->SetRowHeights(1, 100);
  G->AutoSizeRow(1, true);
  EXPECT_EQ(G->RowHeights(1), 100) << "DoNotShrink";
  G->SetMaxRowHeight(0);

  G->SetRowHeightForLines(4, 3, 5);
  EXPECT_EQ(G->RowHeights(4), 3 * (Line + Line / 8) + 5);
  G->SetMultilinecells(false);
  EXPECT_EQ(G->MaxCellLines(1), 1);
}

TEST_F(AutoSize, FixedCellsAreNeverSelected) {
  TExtStringGrid* G = NewGrid(5, 5);
  G->SetSelection({0, 0, 4, 4});
  for (Integer C = 0; C < 5; ++C) {
    EXPECT_FALSE(G->IsCellSelected(C, 0));
    EXPECT_FALSE(G->IsCellSelected(0, C));
  }
  EXPECT_TRUE(G->IsCellSelected(2, 3));
  G->SetSelection({1, 1, 2, 2});
  EXPECT_FALSE(G->IsCellSelected(3, 3));
  // Disjunct marks stand in for the selection rectangle.
  G->MouseActions()->SetDisjunctRowSelect(true);
  G->SetRowSelected(3, true);
  EXPECT_TRUE(G->IsCellSelected(4, 3));
  EXPECT_FALSE(G->IsCellSelected(1, 1));
  G->MouseActions()->SetDisjunctRowSelect(false);
  G->MouseActions()->SetDisjunctColSelect(true);
  G->SetColSelected(4, true);
  EXPECT_TRUE(G->IsCellSelected(4, 1));
  EXPECT_FALSE(G->IsCellSelected(4, 0));
}

TEST_F(AutoSize, IntegralHeightSnapsWhenSwitchedOn) {
  TExtStringGrid* G = NewGrid(3, 40);
  G->SetBounds(0, 0, 330, 137);
  ASSERT_EQ(G->Height(), 137);
  G->SetIntegralHeight(true);  // every column shows: the bar's height is left for
  EXPECT_EQ(G->Height(), 137 + 21 - 137 % 21 - GetSystemMetrics(SM_CYHSCROLL) - 1);
}

// ---------------------------------------------------------------- rotated text

struct TInk {
  Integer Left = 1 << 20, Top = 1 << 20, Right = -1, Bottom = -1;
};

TInk InkOf(TBitmap& B) {
  TInk K;
  for (Integer Y = 0; Y < B.Height(); ++Y)
    for (Integer X = 0; X < B.Width(); ++X)
      if ((ColorToRGB(B.Canvas()->Pixels(X, Y)) & 0xFFFFFF) != 0xFFFFFF) {
        K.Left = std::min(K.Left, X);
        K.Right = std::max(K.Right, X + 1);
        K.Top = std::min(K.Top, Y);
        K.Bottom = std::max(K.Bottom, Y + 1);
      }
  return K;
}

TEST(RotatedText, InkLiesInTheCellAgainstItsAlignedSides) {
  const TRect Cell{30, 30, 190, 170};
  const TRect In{Cell.Left + 2, Cell.Top + 2, Cell.Right - 2, Cell.Bottom - 2};
  // Ink stops short of the text box by its bearings and leading.
  const Integer Slack = 5;
  for (Integer Angle : {0, 45, 90, 180, 270, -90, 400})
    for (Integer V = 0; V <= 2; ++V)
      for (Integer H = 0; H <= 2; ++H) {
        TBitmap B(220, 200);
        TCanvas* C = B.Canvas();
        C->Brush()->SetColor(clWhite);
        C->FillRect({0, 0, 220, 200});
        C->Font()->SetName("Arial");
        C->Font()->SetSize(14);
        const std::string Text = "[Wg]|[Wg]";
        TRect R = Cell;
        PlaceRotatedTextIn(C, R, Angle, V, H, Text);
        C->Font()->SetOrientation(Angle * 10);
        C->Brush()->SetStyle(bsClear);
        C->TextOut(R.Left, R.Top, Text);
        const TInk K = InkOf(B);
        const std::string Where =
            "angle " + std::to_string(Angle) + " v" + std::to_string(V) + " h" + std::to_string(H);
        ASSERT_GE(K.Right, 0) << Where;
        EXPECT_GE(K.Left, In.Left - 1) << Where;
        EXPECT_LE(K.Right, In.Right + 1) << Where;
        EXPECT_GE(K.Top, In.Top - 1) << Where;
        EXPECT_LE(K.Bottom, In.Bottom + 1) << Where;
        // Against the aligned side: left, right or centred; top, centred or bottom.
        const Integer OffH[] = {K.Left - In.Left, In.Right - K.Right,
                                std::abs((K.Left + K.Right) - (In.Left + In.Right)) / 2};
        const Integer OffV[] = {K.Top - In.Top, std::abs((K.Top + K.Bottom) - (In.Top + In.Bottom)) / 2,
                                In.Bottom - K.Bottom};
        EXPECT_LE(OffH[H], Slack) << Where;
        EXPECT_LE(OffV[V], Slack) << Where;
      }
}

TEST(RotatedText, TheOriginForAFlatAndAnUprightText) {
  TBitmap B(10, 10);
  TCanvas* C = B.Canvas();
  const TSize S = C->TextExtent("Text of forty");
  // Flat and centred: (W - TW) / 2 in, (H - TH) / 2 down, after the inset.
  TRect R{0, 0, 100 + 4, S.cy + 6};
  PlaceRotatedTextIn(C, R, 0, 1, 2, "Text of forty");
  EXPECT_EQ(R.Left, 2 + (100 - S.cx) / 2);
  EXPECT_EQ(R.Top, 2 + 1);
  // Upright at the top: the text starts its width below the top and runs up to it.
  R = {0, 0, 100, 200};
  PlaceRotatedTextIn(C, R, 90, 0, 0, "Text of forty");
  EXPECT_EQ(R.Top, 2 + S.cx);
  EXPECT_EQ(R.Left, 2);
}

}  // namespace
