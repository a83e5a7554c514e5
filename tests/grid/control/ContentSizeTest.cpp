// The size of cell graphics and of cell text as the sizing code sees them.
#include "tests/grid/GridTestSupport.h"
#include "platform/classes/StringList.h"

namespace {

// Measures text on the canvas of its own bitmap, using a copy of the grid's font. Expected sizes
// are built from these measurements, so the tests hold for whatever widths the installed font
// gives.
struct TMeasure {
  TMeasure(TFont* F) { B.Canvas()->Font()->Assign(F); }
  Integer W(const std::string& S) { return B.Canvas()->TextWidth(S); }
  // "gh" has both an ascender and a descender.
  Integer H() { return B.Canvas()->TextHeight("gh"); }
  TBitmap B;
};

TEST(ContentSize, GraphicsByKind) {
  TExtStringGrid G(nullptr);
  G.SetColCount(4);
  G.SetRowCount(4);
  TMeasure M(G.Font());
  EXPECT_EQ(G.CellTypeOf(1, 1), ctEmpty);
  EXPECT_FALSE(G.RemoveCellGraphic(1, 1));

  // A picture beside text counts its width only placed before or after the text.
  TCellGraphic* P = G.CreateCellGraphic(1, 1);
  P->SetCellType(ctBitmap);
  P->SetCellCreated(true);
  P->SetContentObject(new TBitmap(16, 12));
  G.SetCells(1, 1, "text");
  EXPECT_EQ(G.CellGraphicSize(1, 1), (TPoint{0, 12}));
  P->SetCellHAlign(haBeforeText);
  EXPECT_EQ(G.CellGraphicSize(1, 1), (TPoint{16, 12}));

  TCellGraphic* R = G.CreateCellGraphic(2, 1);
  R->SetCellType(ctRadio);
  R->SetCellCreated(true);
  R->SetCellBoolean(true);
  auto* Items = new TStringList;
  Items->Add("a");
  Items->Add("bb");
  R->SetContentObject(Items);
  // With the boolean on, the items stand side by side: each adds its text width plus 12, and the
  // height stays one line.
  EXPECT_EQ(G.CellGraphicSize(2, 1), (TPoint{M.W("a") + 12 + M.W("bb") + 12, M.H()}));
  R->SetCellBoolean(false);
  // With it off, the items are stacked: the widest one sets the width, and two items take two
  // lines.
  EXPECT_EQ(G.CellGraphicSize(2, 1), (TPoint{std::max(12, M.W("bb") + 12), 2 * M.H()}));

  TCellGraphic* B = G.CreateCellGraphic(3, 1);
  B->SetCellType(ctButton);
  // A button keeps its size packed in the cell index, height in the high 16 bits and width in the
  // low 16, so this one is 80 wide and 20 high.
  B->SetCellIndex((20 << 16) | 80);
  EXPECT_EQ(G.CellGraphicSize(3, 1), (TPoint{80, 20}));
  Integer W = 0, H = 0;
  bool TextToo = false;
  TCellHAlign HA;
  TCellVAlign VA;
  EXPECT_EQ(G.CellGraphicLayout(3, 1, W, H, TextToo, HA, VA), B);
  EXPECT_EQ(W, 80);
  EXPECT_EQ(H, 20);
  EXPECT_TRUE(TextToo);
  EXPECT_TRUE(G.RemoveCellGraphic(3, 1));
  EXPECT_EQ(G.CellTypeOf(3, 1), ctEmpty);
}

TEST(ContentSize, TextLinesAndRotation) {
  TExtStringGrid G(nullptr);
  G.SetColCount(3);
  G.SetRowCount(3);
  TMeasure M(G.Font());
  G.SetMultilinecells(true);
  G.SetCells(1, 1, "a\rbbb");
  TPoint S;
  G.CellTextExtent(1, 1, false, S);
  // The carriage return splits the text into two lines. The wider line sets the width, and 4 is
  // added once per direction, not per line.
  EXPECT_EQ(S, (TPoint{M.W("bbb") + 4, 2 * M.H() + 4}));

  G.SetCells(2, 1, "rotated text");
  TCellGraphic* R = G.CreateCellGraphic(2, 1);
  R->SetCellType(ctRotated);
  R->SetCellAngle(0);
  TPoint Flat;
  G.CellTextExtent(2, 1, false, Flat);
  // A rotated cell adds 12 more each way, even at angle 0.
  EXPECT_EQ(Flat, (TPoint{M.W("rotated text") + 4 + 12, M.H() + 4 + 12}));
  R->SetCellAngle(90);
  G.CellTextExtent(2, 1, false, S);
  // A quarter turn swaps the two sides, margins included.
  EXPECT_EQ(S, (TPoint{Flat.Y, Flat.X}));
}

}  // namespace
