// The contour map's vertex preparation: a position counts as a station seen
// before when an added vertex lies nearer than SamePosition, whatever cells
// the two fall in.
#include "views/map/VertexGrid.h"

#include "platform/classes/Workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

TEST(VertexGrid, FindsVerticesWithinSamePositionAcrossCellBorders) {
  TVertexGrid Grid(4);
  // Cells are 0.02 wide: 0.0199 and 0.0201 lie in neighbouring cells, as do
  // -0.001 and 0.001; 1e20 lies in the outermost cell.
  for (auto [X, Y] : {std::pair{0.0199, 5.0}, {-0.001, -0.001}, {1e20, 3.0}, {-7.5, 1e6}}) Grid.Add(X, Y);
  const struct {
    Double X, Y;
    bool Near;
  } Cases[] = {{0.0201, 5.0, true},       {0.0301, 5.0, false},      {0.0199, 5.0099, true},
               {0.0199, 4.9899, false},   {0.001, 0.001, true},      {0.009, 0.001, false},
               {1e20, 3.005, true},       {1e20, 3.02, false},       {1e19, 3.0, false},
               {-7.5, 1e6 + 0.0099, true}, {-7.5, 1e6 + 0.0101, false}, {100, 100, false}};
  for (const auto& C : Cases) EXPECT_EQ(Grid.NearAny(C.X, C.Y), C.Near) << C.X << ", " << C.Y;
}

TEST(VertexGrid, GrowingKeepsEveryVertex) {
  // Far more vertices than the table was made for, many sharing cells: each
  // answer equals a plain search of all of them.
  std::mt19937 Random(7);
  std::uniform_real_distribution<Double> Coordinate(0, 3);
  TVertexGrid Grid(1);
  std::vector<std::pair<Double, Double>> Added;
  for (Integer I = 0; I < 5000; ++I) {
    const Double X = Coordinate(Random), Y = Coordinate(Random);
    bool Near = false;
    for (const auto& [Ax, Ay] : Added) Near = Near || std::hypot(Ax - X, Ay - Y) < SamePosition;
    ASSERT_EQ(Grid.NearAny(X, Y), Near) << I;
    if (!Near) {
      Grid.Add(X, Y);
      Added.emplace_back(X, Y);
    }
  }
  EXPECT_GT(Added.size(), 1024u);
}

TEST(VertexGrid, KeepingTheFirstAtEachPositionAnswersAsTheGridDoesInOrder) {
  // The grid asked and filled in order is the reference: a position is kept
  // when no kept one lies nearer than SamePosition.
  auto Reference = [](const std::vector<Double>& X, const std::vector<Double>& Y) {
    TVertexGrid Grid(X.size());
    std::vector<unsigned char> Keep(X.size(), 0);
    for (size_t I = 0; I < X.size(); ++I) {
      if (!std::isfinite(X[I]) || !std::isfinite(Y[I])) {
        Keep[I] = 1;
        continue;
      }
      if (Grid.NearAny(X[I], Y[I])) continue;
      Grid.Add(X[I], Y[I]);
      Keep[I] = 1;
    }
    return Keep;
  };
  struct TCase {
    const char* Name;
    std::vector<Double> X, Y;
    std::vector<unsigned char> Keep;  // empty: as the reference
  };
  std::vector<TCase> Cases = {
      // The second is near the first and left out; the third is near the
      // second only, which was not kept, so it is kept.
      {"a chain", {0, 0.009, 0.018}, {0, 0, 0}, {1, 0, 1}},
      {"across cell borders", {0.0399, 0.0401, 0.0401, -0.0001, 0.0001}, {4.9999, 5.0001, 5.0079, 0, 0},
       {1, 0, 0, 1, 0}},
      {"not finite", {NAN, 1, INFINITY, 1, NAN}, {0, 1, 1, 1.005, NAN}, {1, 1, 1, 0, 1}},
      {"one", {3}, {4}, {1}},
  };
  // Noisy lines with repeated readings and clusters of nearby stations, far
  // more than one block of positions.
  std::mt19937 Random(3);
  std::uniform_real_distribution<Double> U(-1, 1);
  TCase Lines{"noisy lines with repeats", {}, {}, {}};
  for (int L = 0; L < 20; ++L)
    for (int S = 0; S < 6000; ++S) {
      const Double X = 700000.0 + S * 0.05 + 0.02 * U(Random), Y = 4100000.0 + L * 0.5 + 0.02 * U(Random);
      Lines.X.push_back(X);
      Lines.Y.push_back(Y);
      if (S % 7 == 0) {  // a repeated reading, a little off
        Lines.X.push_back(X + 0.008 * U(Random));
        Lines.Y.push_back(Y + 0.008 * U(Random));
      }
    }
  Cases.push_back(Lines);
  for (const TCase& C : Cases) {
    const std::vector<unsigned char> Expected = C.Keep.empty() ? Reference(C.X, C.Y) : C.Keep;
    if (!C.Keep.empty()) {
      EXPECT_EQ(Reference(C.X, C.Y), C.Keep) << C.Name;
    }
    for (unsigned Workers : {1u, 4u, 8u}) {
      SetMachineWorkers(Workers);
      EXPECT_EQ(KeepFirstAtEachPosition(C.X.data(), C.Y.data(), C.X.size()), Expected)
          << C.Name << ", " << Workers << " workers";
    }
    SetMachineWorkers(0);
  }
  // Some left out and many kept, so that both answers were tested.
  const std::vector<unsigned char> Big = Reference(Lines.X, Lines.Y);
  const auto Kept = std::count(Big.begin(), Big.end(), 1);
  EXPECT_GT(Kept, 100000);
  EXPECT_LT(Kept, static_cast<long>(Big.size()) - 5000);
}
