// The contour map's vertex preparation: a position counts as a station seen
// before when an added vertex lies nearer than SamePosition, whatever cells
// the two fall in.
#include "views/map/VertexGrid.h"

#include <gtest/gtest.h>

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
