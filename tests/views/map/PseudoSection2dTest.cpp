// The contour map chart: its defaults and popup menu, mouse zones and status
// text, the vertex store and what the chart makes of its triangulation.
#include "views/map/PseudoSection2d.h"

#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "survey/Supermath2d.h"
#include "platform/classes/TypInfo.h"
#include "tests/views/MapTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

// A bare position; the label, flag and value of a station are supplied by Load.
struct TPt {
  Double X, Y;
};

void Load(TPseudoSection2d* M, const std::vector<TPt>& Points, const std::vector<Byte>& Flags = {}) {
  M->RestartVertices();
  for (size_t I = 0; I < Points.size(); ++I)
    M->AddPoint(std::to_string(I), I < Flags.size() ? Flags[I] : 0, Points[I].X, Points[I].Y, static_cast<Double>(I));
}

// Positions in a W x H box with its corner at X0, Y0, the same on every run for a given seed. The
// distribution's output may differ between standard libraries, so tests should not depend on exact
// positions.
std::vector<TPt> MapRandomPoints(Integer N, Double X0, Double Y0, Double W, Double H, unsigned Seed) {
  std::mt19937 Gen(Seed);
  std::uniform_real_distribution<Double> U(0, 1);
  std::vector<TPt> P;
  for (Integer I = 0; I < N; ++I) P.push_back({X0 + W * U(Gen), Y0 + H * U(Gen)});
  return P;
}

}  // namespace

TEST(MapTriangulation, RepeatedPositionsTakePartByTheirFirstVertex) {
  auto M = NewMap();
  // Vertex 4 repeats vertex 2 and vertex 6 repeats vertex 1, which leaves four distinct positions.
  Load(M.get(), {{0, 0}, {10, 0}, {5, 8}, {10, 0}, {0, 10}, {0, 0}});
  M->BuildTriangles(true);
  std::set<int32_t> Used;
  // Triangles are numbered from 1 like the vertices, so the count itself is the last valid index.
  for (Integer T = 1; T <= M->FTriangleCount; ++T)
    for (int32_t V : M->FTriangles[static_cast<size_t>(T)].vertices) Used.insert(V);
  // All four distinct positions are corners of the outline, so each must appear in some triangle;
  // 4 and 6 must appear in none.
  EXPECT_EQ(Used, (std::set<int32_t>{1, 2, 3, 5}));
}

TEST(MapTriangulation, SquareWithCentre) {
  auto M = NewMap();
  Load(M.get(), {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}});
  M->BuildTriangles(true);
  // The count must hold before the loop indexes the triangles by it.
  ASSERT_EQ(M->FTriangleCount, 4);
  for (Integer T = 1; T <= 4; ++T) {
    const TMapTriangle& Tr = M->FTriangles[static_cast<size_t>(T)];
    EXPECT_TRUE(std::count(std::begin(Tr.vertices), std::end(Tr.vertices), 5) == 1) << "round the centre";
    // One flag per edge: a side of the square is on the hull, while the two edges running to the
    // centre are shared with neighbours.
    EXPECT_EQ(Tr.hullflags[0] + Tr.hullflags[1] + Tr.hullflags[2], 1) << "one outer edge each";
  }
}

TEST(MapVertices, PointsChangedFollowsThePositions) {
  auto M = NewMap();
  const std::vector<TPt> Set = {{0, 0}, {1, 0}, {0, 1}};
  Load(M.get(), Set);
  ASSERT_TRUE(M->FPointsChanged) << "the first set lands on empty slots";
  // The same positions loaded again compare equal slot by slot. The last load moves only the third
  // point, from (0, 1) to (0, 2), and that is enough to set the flag.
  Load(M.get(), Set);
  EXPECT_FALSE(M->FPointsChanged);
  Load(M.get(), {{0, 0}, {1, 0}, {0, 2}});
  EXPECT_TRUE(M->FPointsChanged);
}

TEST(MapVertices, EmptyLabelsShowTheValue) {
  auto M = NewMap();
  M->RestartVertices();
  // The value doubles as the position, which keeps the three stations distinct. Labels carry no
  // padding zeros: 7.0 reads "7".
  for (Double V : {12.5, 0.05, 7.0}) M->AddPoint("", 0, V, V, V);
  EXPECT_EQ(M->FVertices[1].label, "12.5");
  EXPECT_EQ(M->FVertices[2].label, "0.05");
  EXPECT_EQ(M->FVertices[3].label, "7");
}

TEST(MapVertices, UnusableStationsAreLeftOutAndCounted) {
  auto M = NewMap();
  M->RestartVertices();
  M->AddPoint("a", 0, 0, 0, 1);
  M->AddPoint("b", 0, 1, 0, NoDataValue);
  M->AddPoint("c", 0, std::nan(""), 0, 1);
  M->AddPoint("d", 0, 1, INFINITY, 1);
  M->AddPoint("e", 0, 1, 1, INFINITY);
  M->AddPoint("f", 0, 0, 1, 2);
  M->AddPoint("g", 0, 1, 1, 3);
  // Three stations are kept (a, f, g) in slots 1 to 3, so the next free slot is 4. Refused ones
  // leave no gap in the numbering.
  EXPECT_EQ(M->FNextVertex, 4);
  // Refused are b for the no-data value, c for a NaN x, d for an infinite y and e for an infinite
  // value.
  EXPECT_EQ(M->RefusedPoints(), 4);
  M->BuildTriangles(true);
  EXPECT_EQ(M->FTriangleCount, 1);
  EXPECT_NE(M->FStatusText.find("4 station"), std::string::npos) << M->FStatusText;
}

TEST(MapVertices, SetsThatMakeNoTrianglesSayWhy) {
  auto M = NewMap();
  // A good set comes first, so triangles left over from it would show as a count above 0 in the
  // cases below.
  Load(M.get(), MapRandomPoints(50, 0, 0, 10, 10, 5));
  M->BuildTriangles(true);
  ASSERT_GT(M->FTriangleCount, 0);
  // The slanted line has both width and height, so the extent check cannot catch it; it needs its
  // own note.
  const struct {
    const char* What;
    std::vector<TPt> Points;
    const char* Note;
  } Cases[] = {
      {"two stations after fifty", {{0, 0}, {1, 1}}, "fewer than 3"},
      {"one row", {{0, 5}, {1, 5}, {2, 5}, {3, 5}}, "no extent"},
      {"one column", {{4, 0}, {4, 1}, {4, 3}}, "no extent"},
      {"one slanted line", {{0, 0}, {1, 2}, {2, 4}, {3, 6}}, "one line"},
  };
  for (const auto& C : Cases) {
    Load(M.get(), C.Points);
    M->BuildTriangles(true);
    EXPECT_EQ(M->FTriangleCount, 0) << C.What;
    EXPECT_NE(M->TriangulationNote().find(C.Note), std::string::npos) << C.What << ": " << M->TriangulationNote();
    EXPECT_EQ(M->FStatusText, M->TriangulationNote()) << C.What;
  }
}

TEST(MapChart, BuiltAsTheMainWindowBuildsIt) {
  auto M = NewMap();
  EXPECT_EQ(M->FChartKind, 0);
  EXPECT_EQ(M->FLevelCount, 15);
  EXPECT_EQ(M->FFillPalette()->Colors, (arofintM{0xFF0000, 0x008000, 0x00FFFF, 0x0000FF}));
  EXPECT_EQ(M->FLinePalette()->Colors, (arofintM{0xFF0000, 0x0000FF}));
  EXPECT_EQ(M->MarginUnits(), muPixels);
  // Listed here as left, top, right, bottom, whereas the settings string has left, right, top,
  // bottom.
  EXPECT_EQ((std::array<Integer, 4>{M->MarginLeft(), M->MarginTop(), M->MarginRight(), M->MarginBottom()}),
            (std::array<Integer, 4>{25, 1, 70, 20}));
  EXPECT_TRUE(M->LeftAxis()->Inverted()) << "kind 0 has its left axis pointing down";
  EXPECT_FALSE(M->Legend()->Visible());
  EXPECT_FALSE(M->View3D());
  EXPECT_EQ(M->FUserMin, NoDataValue);
  EXPECT_EQ(M->FUserMax, NoDataValue);
  EXPECT_TRUE(M->FShowIsolines);
  EXPECT_TRUE(M->FShowColorBar);
  EXPECT_EQ(M->FMetafileWidth, 1000000);
  // Slots 1 to 15000 hold stations; slot 0 is not given to one because numbering starts at 1.
  EXPECT_EQ(M->FVertices.size(), 15001u);
  EXPECT_EQ(M->FNamedColours.size(), 99u);
  EXPECT_EQ(M->FMapImage->Series(), M->FExtentSeries);
  EXPECT_TRUE(M->FMapImage->VertInverted);
  EXPECT_NEAR(MetafileUnitFactor, 1.0, 1e-4) << "every map coordinate is multiplied by it";
  ASSERT_EQ(M->FMapMenu->Items()->Count(), 13);
  EXPECT_EQ(M->FMapMenu->Items()->Items(1)->Caption(), "Smooth mode");
  EXPECT_EQ(M->FMapMenu->Items()->Items(12)->Caption(), "Draw in Surfer");
  // Setting the kind alone is not enough for the axes: ApplyChartKind turns the left axis and
  // renews the titles.
  M->FChartKind = 1;
  M->ApplyChartKind();
  EXPECT_FALSE(M->LeftAxis()->Inverted());
  EXPECT_EQ(M->LeftAxis()->Title()->Caption(), "Y, m");
  EXPECT_EQ(M->BottomAxis()->Title()->Caption(), "X, m");
}

TEST(MapChart, PopupItemsByKind) {
  auto M = NewMap();
  // Returns the indices of the visible items for a kind. The zone is set to the left margin first,
  // because the menu is refused while the mouse is over the map; a refusal gives an empty list.
  auto Shown = [&](Integer Kind) {
    M->FChartKind = Kind;
    M->FMouseZone = mzLeft;
    std::vector<Integer> Out;
    if (!M->PrepareMapMenu()) return Out;
    for (Integer I = 0; I < 13; ++I)
      if (M->FMapMenu->Items()->Items(I)->Visible()) Out.push_back(I);
    return Out;
  };
  // Shown once their commands work: not yet the contour map's setup (4 in
  // kinds 0 and 1); the backgrounds (9, 10, 11) in every kind the main
  // window sets.
  EXPECT_EQ(Shown(1), (std::vector<Integer>{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(Shown(2), (std::vector<Integer>{4, 5, 6, 8, 9, 10, 11}));
  EXPECT_EQ(Shown(3), (std::vector<Integer>{4, 5, 6, 8, 9, 10, 11}));
  EXPECT_EQ(Shown(0), (std::vector<Integer>{0, 1, 2, 3, 5, 6, 7, 8, 12}));
  // The check mark of item 3 follows FShowColorBar and is brought up to date when the menu is
  // prepared.
  M->FShowColorBar = false;
  M->FChartKind = 1;
  M->FMouseZone = mzBelow;
  ASSERT_TRUE(M->PrepareMapMenu());
  EXPECT_FALSE(M->FMapMenu->Items()->Items(3)->Checked());
  M->FMouseZone = mzInside;
  EXPECT_FALSE(M->PrepareMapMenu()) << "no menu over the map";
}

TEST(MapChart, CornersKeepTheZoneAndTheStatusTextFollowsTheMouse) {
  auto M = NewMap();
  // Set directly, so the zones can be tested without rendering the chart.
  M->PlotRect = {100, 50, 500, 350};
  // The order matters, since a corner keeps the zone of the move before it: (50, 40) stays inside
  // after (300, 200), and (50, 400) stays left after (50, 200). The right edge, x = 500, counts as
  // inside.
  const struct {
    Integer X, Y;
    TMapMouseZone Zone;
  } Moves[] = {
      {300, 200, mzInside}, {50, 40, mzInside},  // a corner straight from inside
      {50, 200, mzLeft},    {50, 400, mzLeft},   // and from the left
      {300, 20, mzAbove},   {300, 380, mzBelow}, {520, 200, mzRight},
      {100, 200, mzRight},  // the left edge itself is no zone: kept
      {500, 200, mzInside},
  };
  Integer Calls = 0;
  M->FOnStatusText = [&](TObject* Sender) {
    EXPECT_EQ(Sender, M.get());
    ++Calls;
  };
  for (const auto& Mv : Moves) {
    M->ChartMouseMove(M.get(), TShiftState{}, Mv.X, Mv.Y);
    EXPECT_EQ(M->FMouseZone, Mv.Zone) << Mv.X << ", " << Mv.Y;
  }
  // The handler runs once for every move, including those that leave the zone unchanged.
  EXPECT_EQ(Calls, static_cast<Integer>(std::size(Moves)));
  EXPECT_EQ(M->FStatusText, NumberToText(M->FCursorX, 0, true) + " " + NumberToText(M->FCursorY, 0, true));
}

TEST(MapChart, TriangulationRenewsTheColourLimits) {
  auto M = NewMap();
  M->RestartVertices();
  // A 10 x 10 grid whose values run from 0 to 99; the limits may lie within that range but not
  // outside it.
  for (Integer I = 0; I < 100; ++I) M->AddPoint("", 0, I % 10, I / 10, I);
  M->BuildTriangles(true);
  EXPECT_LT(M->FColorMin, M->FColorMax);
  EXPECT_GE(M->FColorMin, 0);
  EXPECT_LE(M->FColorMax, 99);
  // New values alone, no new triangles: the limits follow.
  const Integer Triangles = M->FTriangleCount;
  // Values are changed in the store directly, without reloading the points, so they now run from
  // 1000 to 1099 at unchanged positions.
  for (Integer I = 1; I <= 100; ++I) M->FVertices[static_cast<size_t>(I)].value += 1000;
  // With false the triangles are kept, but the colour limits must still be worked out again: a
  // lower limit below 1000 would be a stale one.
  M->BuildTriangles(false);
  EXPECT_EQ(M->FTriangleCount, Triangles);
  EXPECT_GE(M->FColorMin, 1000);
}

// Menu breaks and the bar series' multi-bar modes both name an mbNone.
TEST(MapChart, MenuBreaksKeepTheirNames) {
  TMenuItem Item(nullptr);
  // Written and read by name, so the name has to resolve among the menu breaks and not among the
  // bar modes.
  SetEnumProp(&Item, "Break", "mbBarBreak");
  EXPECT_EQ(Item.Break(), TMenuBreak::mbBarBreak);
  EXPECT_EQ(GetEnumProp(&Item, "Break"), "mbBarBreak");
}
