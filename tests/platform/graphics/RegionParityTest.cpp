// The parity region of many polygons: the pixels their winding regions,
// combined by exclusive-or one after another, give, in one scan whose work
// follows the edges; and a metafile canvas whose recording fails leaves no
// picture of its own or from before behind.
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using TPolygons = std::vector<std::vector<TPoint>>;

// The region the way a fill of several boundaries was made before: each
// boundary by the winding rule, combined by exclusive-or.
HRGN XorOfWindingRegions(const TPolygons& Polygons) {
  HRGN All = CreateRectRgn(0, 0, 0, 0);
  for (const auto& P : Polygons) {
    HRGN Part = CreatePolygonRgn(P.data(), static_cast<Integer>(P.size()), WINDING);
    CombineRgn(All, All, Part, RGN_XOR);
    DeleteObject(Part);
  }
  return All;
}

HRGN ParityRegion(const TPolygons& Polygons) {
  std::vector<TPoint> Points;
  std::vector<Integer> Counts;
  for (const auto& P : Polygons) {
    Points.insert(Points.end(), P.begin(), P.end());
    Counts.push_back(static_cast<Integer>(P.size()));
  }
  return CreatePolygonParityRgn(Points.data(), Counts.data(), static_cast<Integer>(Counts.size()));
}

std::vector<TPoint> Star(Integer Cx, Integer Cy, Integer R, int Points, int Step) {
  std::vector<TPoint> Out;
  for (int I = 0; I < Points; ++I) {
    const double A = 2 * M_PI * I * Step / Points;
    Out.push_back({Cx + static_cast<Integer>(std::lround(R * std::cos(A))),
                   Cy + static_cast<Integer>(std::lround(R * std::sin(A)))});
  }
  return Out;
}

}  // namespace

TEST(RegionParity, GivesThePixelsOfTheWindingRegionsCombinedByExclusiveOr) {
  std::mt19937 Random(7);
  auto Any = [&](Integer Lo, Integer Hi) { return std::uniform_int_distribution<Integer>(Lo, Hi)(Random); };
  TPolygons Scattered;
  for (int K = 0; K < 40; ++K) {
    std::vector<TPoint> P;
    for (int I = Any(3, 9); I > 0; --I) P.push_back({Any(0, 300), Any(0, 300)});
    Scattered.push_back(P);
  }
  const struct {
    const char* Name;
    TPolygons Polygons;
  } Cases[] = {
      {"nested squares: a ring round an island", {{{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                                  {{20, 20}, {80, 20}, {80, 80}, {20, 80}},
                                                  {{40, 40}, {60, 40}, {60, 60}, {40, 60}}}},
      {"overlapping squares of either direction", {{{0, 0}, {60, 0}, {60, 60}, {0, 60}},
                                                   {{30, 90}, {90, 90}, {90, 30}, {30, 30}}}},
      {"a pentagram: its middle wound twice stays filled", {Star(100, 100, 80, 5, 2)}},
      {"a loop run twice, beside a triangle", {Star(100, 100, 50, 14, 2), {{150, 150}, {250, 160}, {170, 260}}}},
      {"shared edges and a spike", {{{0, 0}, {50, 0}, {50, 50}, {0, 50}},
                                    {{50, 0}, {100, 0}, {100, 50}, {50, 50}, {75, 200}, {50, 50}}}},
      {"scattered random polygons", Scattered},
      {"nothing", {}},
  };
  for (const auto& C : Cases) {
    HRGN Expected = XorOfWindingRegions(C.Polygons);
    HRGN Got = ParityRegion(C.Polygons);
    ASSERT_NE(Got, nullptr) << C.Name;
    EXPECT_TRUE(EqualRgn(Expected, Got)) << C.Name;
    DeleteObject(Expected);
    DeleteObject(Got);
  }
  EXPECT_EQ(CreatePolygonParityRgn(nullptr, nullptr, -1), nullptr);
}

TEST(RegionParity, ItsWorkFollowsTheEdgesNotTheirNumberSquared) {
  // Squares of 4 x 4 pixels on a diagonal, each in rows of its own.
  auto Work = [](Integer Count) {
    TPolygons Squares;
    for (Integer I = 0; I < Count; ++I)
      Squares.push_back({{8 * I, 8 * I}, {8 * I + 4, 8 * I}, {8 * I + 4, 8 * I + 4}, {8 * I, 8 * I + 4}});
    const Int64 Before = RegionWorkCount();
    HRGN R = ParityRegion(Squares);
    const Int64 Done = RegionWorkCount() - Before;
    EXPECT_EQ(GetRegionRects(R).size(), static_cast<size_t>(Count));
    DeleteObject(R);
    return Done;
  };
  const Int64 Small = Work(1000), Large = Work(10000);
  EXPECT_GT(Small, 0);
  EXPECT_LT(Large, 12 * Small) << Small << " for 1000 squares, " << Large << " for 10000";
}

TEST(RegionParity, AMetafileCanvasWhoseRecordingFailsLeavesNoPictureBehind) {
  TMetafile Meta;
  Meta.SetMMWidth(2000);
  Meta.SetMMHeight(2000);
  { TMetafileCanvas Canvas(&Meta, nullptr); Canvas.Rectangle(0, 0, 10, 10); }
  ASSERT_FALSE(Meta.Empty());
  const size_t Before = SetMetafileRecordingLimit(4096);
  {
    TMetafileCanvas Canvas(&Meta, nullptr);
    for (Integer I = 0; I < 500; ++I) Canvas.Rectangle(I % 50, I / 50, I % 50 + 5, I / 50 + 5);
    EXPECT_THROW(Canvas.Close(), Exception);
  }
  EXPECT_TRUE(Meta.Empty()) << "a failed recording said so; no picture from before stays";
  {
    // Freed without closing (a caller that did not ask): nothing from before
    // stays as if it were the new drawing.
    TMetafileCanvas Canvas(&Meta, nullptr);
    for (Integer I = 0; I < 500; ++I) Canvas.Rectangle(I % 50, I / 50, I % 50 + 5, I / 50 + 5);
  }
  SetMetafileRecordingLimit(Before);
  EXPECT_TRUE(Meta.Empty());
}

// A region record listed the region's rectangles once for its box, once for
// its size and once more for its data (a fill of a million small shapes
// recorded as a map's background took 32 s and 2.66 GB): each record now
// walks them once.
TEST(RegionParity, AMetafileRegionRecordWalksItsRectanglesOnce) {
  TPolygons Squares;
  for (Integer Y = 0; Y < 100; ++Y)
    for (Integer X = 0; X < 200; ++X)
      Squares.push_back({{8 * X, 8 * Y}, {8 * X + 4, 8 * Y}, {8 * X + 4, 8 * Y + 4}, {8 * X, 8 * Y + 4}});
  HRGN Region = ParityRegion(Squares);
  const Int64 Rects = static_cast<Int64>(GetRegionRects(Region).size());
  ASSERT_EQ(Rects, 20000);
  TMetafile Meta;
  Meta.SetMMWidth(50000);
  Meta.SetMMHeight(50000);
  Int64 FillWork = 0, ClipWork = 0;
  {
    TMetafileCanvas Canvas(&Meta, nullptr);
    HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
    Int64 Before = RegionWorkCount();
    FillRgn(Canvas.Handle(), Region, Red);
    FillWork = RegionWorkCount() - Before;
    Before = RegionWorkCount();
    ExtSelectClipRgn(Canvas.Handle(), Region, RGN_COPY);
    ClipWork = RegionWorkCount() - Before;
    DeleteObject(Red);
  }
  DeleteObject(Region);
  EXPECT_GE(FillWork, Rects);
  EXPECT_LT(FillWork, Rects + Rects / 2) << "a fill record walks the rectangles once";
  EXPECT_GE(ClipWork, Rects);
  EXPECT_LT(ClipWork, 2 * Rects + Rects / 2) << "the DC's clip and the record's data";
  // Both records hold every rectangle.
  EXPECT_GE(GetEnhMetaFileBits(Meta.Handle(), 0, nullptr), 2 * 16 * static_cast<Cardinal>(Rects));
}
