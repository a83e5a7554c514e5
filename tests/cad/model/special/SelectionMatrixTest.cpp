// The selection matrix: indices as colours, exact pixels, the index and
// size caps.
#include "cad/model/special/SelectionMatrix.h"

#include "cad/model/database/DXFEntities.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TColor PenAndBrush(TcdSelectionMatrix& M) {
  TCanvas* C = M.GetMatrixCanvas();
  EXPECT_EQ(C->Pen()->Color(), C->Brush()->Color());
  return C->Brush()->Color();
}

TEST(CADSelectionMatrix, IndicesAreColoursAndNilKeepsTheLast) {
  TcdSelectionMatrix M;
  M.ResizeMatrix({40, 30});
  EXPECT_EQ(M.Bitmap()->Width(), 40);
  EXPECT_EQ(M.Bitmap()->PixelFormat(), pf32bit);
  // Nothing registered: nil gives the clear colour, not -1 (a system colour).
  EXPECT_FALSE(M.SelectEntityColor(nullptr));
  EXPECT_EQ(PenAndBrush(M), SelectionClearColor);
  TcdDXFEntity A, B, C;
  std::vector<TcdDXFEntity*> Order{&A, &B, &C};
  for (size_t I = 0; I < Order.size(); ++I) {
    EXPECT_TRUE(M.SelectEntityColor(Order[I]));
    EXPECT_EQ(PenAndBrush(M), TColor(I));
    M.GetMatrixCanvas()->FillRect(TRect{Integer(I) * 10, 0, Integer(I) * 10 + 10, 10});
  }
  EXPECT_TRUE(M.SelectEntityColor(nullptr));
  EXPECT_EQ(PenAndBrush(M), 2);
  // The same entity again has a second index.
  EXPECT_TRUE(M.SelectEntityColor(&A));
  EXPECT_EQ(PenAndBrush(M), 3);
  M.GetMatrixCanvas()->FillRect(TRect{25, 0, 30, 10});
  EXPECT_EQ(M.EntityAt(5, 5), &A);
  EXPECT_EQ(M.EntityAt(15, 9), &B);
  EXPECT_EQ(M.EntityAt(24, 0), &C);
  EXPECT_EQ(M.EntityAt(27, 0), &A);
  EXPECT_EQ(M.EntityAt(35, 5), nullptr);
  EXPECT_EQ(M.EntityAt(5, 20), nullptr);
  EXPECT_EQ(M.EntityAt(-1, 0), nullptr);
  EXPECT_EQ(M.GetMatrixCanvas()->Pixels(35, 5), SelectionClearColor);
}

TEST(CADSelectionMatrix, LinesHitExactIndicesWithoutBlending) {
  TcdSelectionMatrix M;
  M.ResizeMatrix({64, 64});
  std::vector<std::unique_ptr<TcdDXFEntity>> Es;
  TCanvas* C = M.GetMatrixCanvas();
  // A diagonal and a crossing line: every pixel either the clear colour or
  // exactly one registered index.
  for (int I = 0; I < 300; ++I) {
    Es.push_back(std::make_unique<TcdDXFEntity>());
    M.SelectEntityColor(Es.back().get());
    C->MoveTo(I % 64, 0);
    C->LineTo(63 - I % 64, 63);
  }
  for (int Y = 0; Y < 64; ++Y)
    for (int X = 0; X < 64; ++X) {
      TColor P = C->Pixels(X, Y);
      EXPECT_TRUE(P == SelectionClearColor || (P >= 0 && P < 300)) << X << "," << Y << ": " << P;
      if (P != SelectionClearColor) {
        ASSERT_NE(M.EntityAt(X, Y), nullptr);
        EXPECT_EQ(M.EntityAt(X, Y), Es[size_t(P)].get());
      }
    }
  // The last line drawn owns its end points.
  EXPECT_EQ(M.EntityAt(299 % 64, 0), Es[299].get());
}

TEST(CADSelectionMatrix, ResizeKeepsNonPositiveSidesClearsAndCapsTheSize) {
  TcdSelectionMatrix M;
  M.ResizeMatrix({20, 10});
  TcdDXFEntity A;
  M.SelectEntityColor(&A);
  M.GetMatrixCanvas()->FillRect(TRect{0, 0, 20, 10});
  M.ResizeMatrix({0, 0});
  EXPECT_EQ(M.Bitmap()->Width(), 20);
  EXPECT_EQ(M.Bitmap()->Height(), 10);
  EXPECT_TRUE(M.Entities().empty());
  for (int Y = 0; Y < 10; ++Y)
    for (int X = 0; X < 20; ++X) ASSERT_EQ(M.GetMatrixCanvas()->Pixels(X, Y), SelectionClearColor);
  M.ResizeMatrix({-5, 12});
  EXPECT_EQ(M.Bitmap()->Width(), 20);
  EXPECT_EQ(M.Bitmap()->Height(), 12);
  // A paint at map-background scale: no 4 GB matrix, 1 x 1 for this paint.
  M.ResizeMatrix({32765, 32765});
  EXPECT_EQ(M.Bitmap()->Width(), 1);
  EXPECT_EQ(M.Bitmap()->Height(), 1);
  M.ResizeMatrix({SelectionMaxSide, 100});
  EXPECT_EQ(M.Bitmap()->Width(), SelectionMaxSide);
}

TEST(CADSelectionMatrix, RegisteringStopsWhereIndicesWouldMeetTheClearColour) {
  TcdSelectionMatrix M;
  M.ResizeMatrix({4, 4});
  TcdDXFEntity A, B;
  for (Integer I = 0; I < SelectionMaxIndex; ++I) M.SelectEntityColor(&A);
  EXPECT_TRUE(M.SelectEntityColor(&B));
  EXPECT_EQ(PenAndBrush(M), SelectionMaxIndex);
  M.GetMatrixCanvas()->FillRect(TRect{0, 0, 1, 1});
  EXPECT_EQ(M.EntityAt(0, 0), &B);
  // Past the last index: not registered, clear colour, and nil follows suit.
  EXPECT_FALSE(M.SelectEntityColor(&A));
  EXPECT_EQ(PenAndBrush(M), SelectionClearColor);
  EXPECT_FALSE(M.SelectEntityColor(nullptr));
  EXPECT_EQ(PenAndBrush(M), SelectionClearColor);
  EXPECT_EQ(M.Entities().size(), size_t(SelectionMaxIndex) + 1);
  M.ClearMatrix();
  EXPECT_TRUE(M.SelectEntityColor(&A));
  EXPECT_EQ(PenAndBrush(M), 0);
}

TEST(CADSelectionMatrix, TheSharedInstanceStartsClear) {
  TcdSelectionMatrix& M = SelectionMatrix();
  EXPECT_EQ(&M, &SelectionMatrix());
  EXPECT_TRUE(M.Entities().empty());
  EXPECT_GE(M.Bitmap()->Width(), 1);
}

}  // namespace
