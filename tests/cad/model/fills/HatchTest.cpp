// Hatch pattern lines: families, clipping at vertices and islands, dashes,
// limits, and the independent reference (tests/data/cad/hatch_reference.txt,
// written once by the script beside it with python3-ezdxf).
#include "tests/cad/model/fills/FillsTestSupport.h"
#include "tests/support/PeakMemory.h"

#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace {

TCADPatternLine& AddRecord(TcdCADHatch& H, Double Angle, TCADPoint2D Base, TCADPoint2D Offset,
                           std::initializer_list<Single> Dashes = {}) {
  TCADPatternLine& R = H.AddPatternLine(static_cast<Integer>(Dashes.size()));
  R.Angle = Angle;
  R.BasePoint = {Base.x, Base.y, 0};
  R.Offset = {Offset.x, Offset.y, 0};
  for (Single D : Dashes) R.Dashes->AddDashLength(D);
  return R;
}

const std::vector<TCADPoint2D> Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

}  // namespace

TEST(CADHatch, FamiliesOfTheSquare) {
  {  // Horizontal lines 1 apart: ten pieces 10 long (the line on the lower
     // edge counts as outside by the half-open rule, the upper one inside).
    TcdCADHatch H;
    AddLoop(H, Square);
    AddRecord(H, 0, {0, 0}, {0, 1});
    H.FinishLoading(nullptr);
    const std::vector<TCADPoint3D> Pieces = CutPieces(H);
    ASSERT_EQ(Pieces.size(), 20u);
    for (size_t I = 0; I < 20; I += 2) {
      EXPECT_DOUBLE_EQ(Pieces[I].x, 0);
      EXPECT_DOUBLE_EQ(Pieces[I + 1].x, 10);
      EXPECT_EQ(Pieces[I].y, Pieces[I + 1].y);
    }
  }
  {  // 45 degrees, offset across the lines: lines (y - x) / sqrt 2 = j.
    TcdCADHatch H;
    AddLoop(H, Square);
    AddRecord(H, 45, {0, 0}, {-std::sqrt(0.5), std::sqrt(0.5)});
    H.FinishLoading(nullptr);
    Double Want = 0;
    for (int J = -7; J <= 7; ++J) Want += std::sqrt(2.0) * (10 - std::abs(J) * std::sqrt(2.0));
    EXPECT_EQ(CutPieces(H).size(), 30u);
    EXPECT_NEAR(PiecesLength(CutPieces(H)), Want, 1e-9);
  }
  {  // Offset along the lines: its one line (x = 0, on the left edge, inside
     // by the half-open rule), beside the two of the other record.
    TcdCADHatch H;
    AddLoop(H, Square);
    AddRecord(H, 90, {0, 0}, {0, 1});
    AddRecord(H, 0, {0, 0.5}, {0, 5});
    H.FinishLoading(nullptr);
    EXPECT_EQ(CutPieces(H).size(), 6u);
    EXPECT_NEAR(PiecesLength(CutPieces(H)), 30, 1e-9);
  }
}

// A family whose offset runs along its own lines has no distance between
// them: every line is the same line. It gave no lines, and the picture took
// the spacing of nought for lines under a pixel apart and filled the hatch
// solid. It is the one line through the base point, dashed from there and
// clipped by the boundary as any other line.
TEST(CADHatch, AFamilyWhoseOffsetRunsAlongItsLinesIsOneLine) {
  const Double R2 = std::sqrt(2.0);
  const struct {
    const char* Name;
    Double Angle;
    TCADPoint2D Base, Offset;
    std::initializer_list<Single> Dashes;
    size_t Points;
    Double Length;
    TCADPoint2D From, To;  // the first and last point
  } Cases[] = {
      {"horizontal through (0, 5)", 0, {0, 5}, {3, 0}, {}, 2, 10, {0, 5}, {10, 5}},
      {"offset nought", 0, {2, 5}, {0, 0}, {}, 2, 10, {0, 5}, {10, 5}},
      {"45 degrees through (5, 4)", 45, {5, 4}, {2, 2}, {}, 2, 9 * R2, {1, 0}, {10, 9}},
      {"30 degrees, offset written to six digits", 30, {0, 2}, {1.732051, 1.0}, {}, 2,
       std::hypot(10, 10 / std::sqrt(3.0)), {0, 2}, {10, 2 + 10 / std::sqrt(3.0)}},
      // The finding: 90 degrees through the origin on the square's left edge,
      // dashes 1 on, 1 off from the origin: five dashes up x = 0.
      {"90 degrees dashed, on the left edge", 90, {0, 0}, {0, 2}, {1, -1}, 10, 5, {0, 0}, {0, 9}},
      // The base point below the square: the line still, its dashes from
      // there (half ones at both ends).
      {"dashed from a base below the square", 90, {5, -0.5}, {0, 3}, {1, -1}, 12, 5, {5, 0}, {5, 10}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TcdCADHatch H;
    AddLoop(H, Square);
    AddRecord(H, C.Angle, C.Base, C.Offset, C.Dashes);
    H.FinishLoading(nullptr);
    EXPECT_FALSE(H.TooDense());
    EXPECT_EQ(H.FamilyLineCount(), 1);
    ASSERT_EQ(CutPieces(H).size(), C.Points);
    EXPECT_NEAR(PiecesLength(CutPieces(H)), C.Length, 1e-6);
    EXPECT_NEAR(CutPieces(H).front().x, C.From.x, 1e-6);
    EXPECT_NEAR(CutPieces(H).front().y, C.From.y, 1e-6);
    EXPECT_NEAR(CutPieces(H).back().x, C.To.x, 1e-6);
    EXPECT_NEAR(CutPieces(H).back().y, C.To.y, 1e-6);
  }
  // A line that misses the boundary's box: nothing.
  TcdCADHatch H;
  AddLoop(H, Square);
  AddRecord(H, 0, {0, 12}, {5, 0});
  H.FinishLoading(nullptr);
  EXPECT_TRUE(CutPieces(H).empty());
}

TEST(CADHatch, IslandsAndVertices) {
  {  // A square island: lines through it give two pieces.
    TcdCADHatch H;
    AddLoop(H, Square);
    AddLoop(H, {{4, 4}, {6, 4}, {6, 6}, {4, 6}});
    AddRecord(H, 0, {0, 0.5}, {0, 1});
    H.FinishLoading(nullptr);
    EXPECT_EQ(CutPieces(H).size(), 2u * 12);
    EXPECT_NEAR(PiecesLength(CutPieces(H)), 100 - 4, 1e-12);
  }
  {  // A diamond: lines through its lower and upper corner only touch it (no
     // piece); the line through its side corners crosses there once each.
    TcdCADHatch H;
    AddLoop(H, {{5, 0}, {10, 5}, {5, 10}, {0, 5}});
    AddRecord(H, 0, {0, 0}, {0, 1});
    H.FinishLoading(nullptr);
    ASSERT_EQ(CutPieces(H).size(), 2u * 9);
    EXPECT_NEAR(PiecesLength(CutPieces(H)), 50, 1e-12);
  }
  {  // A notch whose tip (5, 5) touches the line y = 5 from above: the line
     // stays inside across it; the line y = 8 through the two upper corners
     // touches them only; y = 2 is one piece.
    TcdCADHatch H;
    AddLoop(H, {{0, 0}, {10, 0}, {10, 8}, {5, 5}, {0, 8}});
    AddRecord(H, 0, {0, 5}, {0, 3});
    H.FinishLoading(nullptr);
    ASSERT_EQ(CutPieces(H).size(), 4u);
    EXPECT_NEAR(PiecesLength(CutPieces(H)), 20, 1e-12);
  }
  {  // A step: at (5, 5) the boundary goes on across the line y = 5 (crossing),
     // at (0, 5) too: one piece 0..5.
    TcdCADHatch H;
    AddLoop(H, {{0, 0}, {10, 0}, {10, 2}, {5, 5}, {5, 10}, {0, 10}});
    AddRecord(H, 0, {0, 5}, {0, 20});
    H.FinishLoading(nullptr);
    ASSERT_EQ(CutPieces(H).size(), 2u);
    EXPECT_NEAR(PiecesLength(CutPieces(H)), 5, 1e-12);
  }
}

TEST(CADHatch, DashesFromTheRecordAndRepeatedGeneration) {
  auto Make = [](Double Angle, std::initializer_list<Single> Dashes) {
    auto H = std::make_unique<TcdCADHatch>();
    AddLoop(*H, {{0.3, 0.2}, {9.7, 0.4}, {9.1, 9.6}, {0.5, 9.9}});
    AddRecord(*H, Angle, {0.1, 0}, {1, 0}, Dashes);
    H->FinishLoading(nullptr);
    return H;
  };
  auto H270 = Make(270, {2, -0.5, 0.75, -0.25});
  auto H90 = Make(90, {-0.25, 0.75, -0.5, 2});
  const std::vector<TCADPoint3D> P270 = CutPieces(*H270), P90 = CutPieces(*H90);
  ASSERT_FALSE(P270.empty());
  ASSERT_EQ(P270.size(), P90.size());
  for (size_t I = 0; I < P90.size(); ++I) {
    EXPECT_NEAR(P270[I].x, P90[I].x, 1e-12);
    EXPECT_NEAR(P270[I].y, P90[I].y, 1e-12);
  }
  // The record keeps its order; generating again gives the same pieces.
  EXPECT_EQ(H270->PatternLines[0].Dashes->ElementAt(0), 2.0f);
  const auto Before = CutPieces(*H270);
  H270->FinishLoading(nullptr);
  EXPECT_EQ(CutPieces(*H270), Before);
  // A copy finishes to the same pieces.
  TcdCADHatch Copy;
  Copy.AssignEntity(*H270);
  EXPECT_TRUE(Copy.HatchRuns.empty());
  Copy.FinishLoading(nullptr);
  EXPECT_EQ(CutPieces(Copy), Before);
  EXPECT_EQ(Copy.GetFillName(), "SOLID");
  Copy.SetPatternName("ANSI31");
  EXPECT_EQ(Copy.GetFillName(), "ANSI31");
}

TEST(CADHatch, DenseRecordsAreCappedAndFarBasesCostNothing) {
  {
    TcdCADHatch H;
    AddLoop(H, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    AddRecord(H, 0, {0, 0}, {0, 0.001});
    AddRecord(H, 90, {0, 0}, {-100, 0});
    H.FinishLoading(nullptr);
    EXPECT_TRUE(H.TooDense());
    // x = 0, 100, ..., 900 (x = 1000 lies on the right edge: outside).
    EXPECT_EQ(CutPieces(H).size(), 2u * 10);
  }
  {  // Survey coordinates, base (0, 0), offset 0.5 across 100 units: 201 lines.
    TcdCADHatch H;
    AddLoop(H, {{500000, 6000000}, {500100, 6000000}, {500100, 6000100}, {500000, 6000100}});
    AddRecord(H, 0, {0, 0}, {0.01, 0.5});
    H.FinishLoading(nullptr);
    EXPECT_FALSE(H.TooDense());
    EXPECT_EQ(H.FamilyLineCount(), 201);
    EXPECT_EQ(CutPieces(H).size(), 2u * 200);
    EXPECT_NEAR(PiecesLength(CutPieces(H)), 200 * 100.0, 1e-6);
  }
}

// A 10-unit square hatched every 1/9,700 with short dashes (0.1 on, 0.15
// off) kept 7.8 million points, 186 MB, made at every load: 16 such hatches
// took 3 GB. A hatch now keeps its lines uncut, when they are few enough;
// one with more makes them when asked. Either way the dashes are cut where
// they are drawn, at the size drawn: dashes whose pattern is under a pixel
// along their lines come whole.
TEST(CADHatch, ADensePatternKeepsNoPiecesAndMakesThemWhenDrawn) {
  {
    TcdCADHatch H;
    AddLoop(H, Square);
    AddRecord(H, 0, {0, 0}, {0, 10.0 / 97000}, {0.1f, -0.15f});
    const long Grew = PeakMemoryGrowthOf([&] { H.FinishLoading(nullptr); });
    EXPECT_TRUE(H.PiecesMadeWhenDrawn());
    EXPECT_FALSE(H.TooDense());
    EXPECT_EQ(H.HatchRuns.capacity(), 0u);
    if (Grew >= 0) {
      EXPECT_LT(Grew, 16L << 20) << "bytes the finishing took";
    }
    // Made when drawn at two pixels a unit: each line one piece.
    TCADMatrix4x3 Far;
    Far.M[0][0] = 2;
    Far.M[1][1] = -2;
    size_t Points = 0;
    EXPECT_TRUE(H.WalkPieces(&Far, [&](const std::vector<TCADPoint3D>& Pairs) {
      Points += Pairs.size();
      return true;
    }));
    EXPECT_EQ(Points, 2u * 97000);
  }
  // 1,000 lines of 40 dashes: 80,000 points cut, more than a hatch keeps;
  // it keeps the 1,000 lines, as its continuous twin would.
  TcdCADHatch H;
  AddLoop(H, Square);
  AddRecord(H, 0, {0, 0.005}, {0, 0.01}, {0.1f, -0.15f});
  H.FinishLoading(nullptr);
  ASSERT_FALSE(H.PiecesMadeWhenDrawn());
  ASSERT_EQ(H.HatchRuns.size(), 1u);
  EXPECT_EQ(H.HatchRuns[0].Pairs.size(), 2u * 1000);
  EXPECT_EQ(H.HatchRuns[0].Phases.size(), 1000u);
  const auto Walk = [&](const TCADMatrix4x3* ToDevice, size_t& Points) {
    std::vector<TCADPoint3D> All;
    Points = 0;
    EXPECT_TRUE(H.WalkPieces(ToDevice, [&](const std::vector<TCADPoint3D>& Pairs) {
      EXPECT_EQ(Pairs.size() % 2, 0u);
      Points += Pairs.size();
      All.insert(All.end(), Pairs.begin(), Pairs.end());
      return true;
    }));
    return All;
  };
  size_t Exact = 0, Coarse = 0, Fine = 0;
  // Without a device, and 100 pixels a unit (a pattern of 25 pixels): the
  // dashes, 40 to a line, 0.4 of its length.
  const std::vector<TCADPoint3D> Dashes = Walk(nullptr, Exact);
  EXPECT_EQ(Exact, 1000u * 40 * 2);
  EXPECT_NEAR(PiecesLength(Dashes), 1000 * 10 * 0.4, 1e-3);
  TCADMatrix4x3 Zoomed;
  Zoomed.M[0][0] = 100;
  Zoomed.M[1][1] = -100;
  EXPECT_EQ(Walk(&Zoomed, Coarse), Dashes);
  // Two pixels a unit: the pattern is half a pixel, each line one piece.
  TCADMatrix4x3 Far;
  Far.M[0][0] = 2;
  Far.M[1][1] = -2;
  const std::vector<TCADPoint3D> Whole = Walk(&Far, Fine);
  EXPECT_EQ(Fine, 1000u * 2);
  EXPECT_NEAR(PiecesLength(Whole), 1000 * 10.0, 1e-6);
  // A sink that answers false stops the walk.
  Integer Batches = 0;
  EXPECT_FALSE(H.WalkPieces(nullptr, [&](const std::vector<TCADPoint3D>&) { return ++Batches < 2; }));
  EXPECT_EQ(Batches, 2);
}

TEST(CADHatch, MatchesTheIndependentReference) {
  std::ifstream File(SURVEY_TEST_DATA "/cad/hatch_reference.txt", std::ios::binary);
  ASSERT_TRUE(File.good());
  auto Num = [](const std::string& S) {
    Double X = 0;
    Integer Code = 0;
    ValFloat(S, X, Code);
    EXPECT_EQ(Code, 0) << S;
    return X;
  };
  std::string Line;
  std::unique_ptr<TcdCADHatch> H;
  int Cases = 0;
  while (std::getline(File, Line)) {
    const std::vector<std::string> F = SplitString(Line, " ");
    if (F[0] == "case") {
      H = std::make_unique<TcdCADHatch>();
      SCOPED_TRACE(Line);
    } else if (F[0] == "loop") {
      std::vector<TCADPoint2D> Loop;
      for (int I = 0, N = static_cast<int>(Num(F[1])); I < N && std::getline(File, Line); ++I) {
        const std::vector<std::string> P = SplitString(Line, " ");
        Loop.push_back({Num(P[0]), Num(P[1])});
      }
      AddLoop(*H, Loop);
    } else if (F[0] == "line") {
      AddRecord(*H, Num(F[1]), {Num(F[2]), Num(F[3])}, {Num(F[4]), Num(F[5])});
    } else if (F[0] == "result") {
      H->FinishLoading(nullptr);
      EXPECT_EQ(CutPieces(*H).size() / 2, static_cast<size_t>(Num(F[1]))) << Cases;
      const Double Want = Num(F[2]);
      EXPECT_NEAR(PiecesLength(CutPieces(*H)), Want, 1e-9 * Want) << Cases;
      ++Cases;
    }
  }
  EXPECT_EQ(Cases, 5);
}
