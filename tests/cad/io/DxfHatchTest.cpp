// The hatch handler: boundary paths edge by edge, the spline edge's own
// group 97, pattern lines, gradients and solid fills; and the hatches ezdxf
// writes in three releases.
#include "cad/io/DXF.h"
#include "cad/model/core/CADText.h"
#include "cad/model/fills/CADFills.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/support/CpuTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Groups of a hatch after its header (layer 0, colour 1).
TDxfGroups& Hatch(TDxfGroups& W, const char* Pattern = "SOLID", const char* Solid = "1") {
  // Pattern "SOLID" with 70 = 1 reads back as a plain curve polygon, "ANSI31" with 70 = 0 as a
  // TcdCADHatch. The 10/20/30 here are the elevation point: they come before group 91, so they
  // must not be taken as path vertices, although paths and seeds use 10/20 too.
  return W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "1").G(10, "0").G(20, "0").G(30, "2.5").G(2, Pattern).G(
      70, Solid);
}
// An edge of type 1 (group 72): start in 10/20, end in 11/21. Returning the writer lets a caller
// append the path's closing group 97.
TDxfGroups& HatchLine(TDxfGroups& W, const char* X1, const char* Y1, const char* X2, const char* Y2) {
  return W.G(72, "1").G(10, X1).G(20, Y1).G(11, X2).G(21, Y2);
}
// A cubic spline edge of 4 control points from (X, 0) to (X, 10).
TDxfGroups& Spline(TDxfGroups& W, const char* X, const char* X2) {
  // Degree 3, not rational, not periodic, 8 knots and 4 control points. The counts must agree: 4 +
  // 3 + 1 = 8.
  W.G(72, "4").G(94, "3").G(73, "0").G(74, "0").G(95, "8").G(96, "4");
  // Four equal knots at both ends clamp the curve, so it starts exactly at the first control point
  // and ends at the last, where the neighbouring lines meet it.
  for (const char* K : {"0", "0", "0", "0", "1", "1", "1", "1"}) W.G(40, K);
  // With X = 10 and X2 = 11.5 the curve reaches x = 10 + 0.75 * 1.5 = 11.125 at its middle, while
  // y runs from 0 to 10 without leaving that range.
  return W.G(10, X).G(20, "0").G(10, X2).G(20, "6.5").G(10, X2).G(20, "3.5").G(10, X).G(20, "10");
}
// Here 97 counts fit points (11/21), followed by the start tangent 12/22 and the end tangent
// 13/23. The same code also counts a path's source objects, and 11/21 is also a line edge's end,
// so the reader has to tell them apart by context.
TDxfGroups& FitData(TDxfGroups& W, const char* X) {
  return W.G(97, "2").G(11, X).G(21, "0").G(11, X).G(21, "10").G(12, "1").G(22, "1").G(13, "-1").G(23, "1");
}
// Group 98 announces two seed points in 10/20, the codes of vertices and control points. A reader
// still filling the last path would add them there: a spline of 4 control points would end up with
// 6.
TDxfGroups& Seeds(TDxfGroups& W) {
  return W.G(75, "0").G(76, "1").G(98, "2").G(10, "5").G(20, "5").G(10, "6").G(20, "6");
}

// Wraps the written groups in an ENTITIES section, loads them and returns the first entity. The
// converter owns the result, so C must outlive the pointer; it is nullptr when the first entity is
// of another kind.
TcdCADCurvePolygon* Read(TcdDXFConverter& C, const std::function<void(TDxfGroups&)>& Write) {
  TDxfGroups W;
  W.BeginEntities();
  Write(W);
  W.EndSection().Eof();
  LoadDxfText(C, W.Text());
  return Nth<TcdCADCurvePolygon>(C, 0);
}

std::vector<Byte> EdgeTypes(const Tcd2DBoundaryList& Path) {
  std::vector<Byte> Types;
  for (const auto& E : Path.Edges()) Types.push_back(E->GetEdgeType());
  return Types;
}

// The first spline edge of the path, or nullptr when it has none; the path keeps ownership.
const Tcd2DSpline* SplineOf(const Tcd2DBoundaryList& Path) {
  for (const auto& E : Path.Edges())
    if (auto* S = dynamic_cast<const Tcd2DSpline*>(E.get())) return S;
  return nullptr;
}

// PathCases copies these lists while it is initialised, so they have to be defined above it in
// this file.
const std::vector<Byte> LineSplineLineLine{CADEdgeLine, CADEdgeSpline, CADEdgeLine, CADEdgeLine};
const std::vector<Byte> LineLineLineSpline{CADEdgeLine, CADEdgeLine, CADEdgeLine, CADEdgeSpline};

// Edge paths whose spline carries a group 97 of its own: each must stay one
// boundary of four edges whose spline keeps 4 control points (no seed point
// among them), chaining into one closed polygon.
struct TPathCase {
  const char* Name;
  // Writes the edges and the path's closing groups. It must write exactly four edges, because the
  // test has already announced 93 = 4.
  std::function<void(TDxfGroups&)> Path;
  std::vector<Byte> Types;
};

const TPathCase PathCases[] = {
    {"spline with fit points, not last",
     [](TDxfGroups& W) {
       // The edges run tip to tail round a 10 x 10 square: along the bottom, up the spline at x =
       // 10, back along the top, down at x = 0.
       HatchLine(W, "0", "0", "10", "0");
       Spline(W, "10", "11.5");
       // If this 97 were taken as the end of the path, the two lines after it would be lost or
       // start a boundary of their own.
       FitData(W, "10");
       HatchLine(W, "10", "10", "0", "10");
       HatchLine(W, "0", "10", "0", "0").G(97, "0");
     },
     LineSplineLineLine},
    {"spline with '97 0', not last",
     [](TDxfGroups& W) {
       HatchLine(W, "0", "0", "10", "0");
       Spline(W, "10", "11.5").G(97, "0");
       HatchLine(W, "10", "10", "0", "10");
       HatchLine(W, "0", "10", "0", "0").G(97, "0");
     },
     LineSplineLineLine},
    {"spline with fit points, last",
     [](TDxfGroups& W) {
       HatchLine(W, "0", "10", "0", "0");
       HatchLine(W, "0", "0", "10", "0");
       // The edges are not in chaining order here: the line before ends at (10, 0), this one
       // starts at (10, 10), and the spline written last fills the gap. One polygon can only
       // result if edges are joined by their end points.
       HatchLine(W, "10", "10", "0", "10");
       Spline(W, "10", "11.5");
       // Two groups 97 in a row mean different things: FitData's "2" counts fit points, this "1"
       // counts source objects and is followed by the handle in 330.
       FitData(W, "10").G(97, "1").G(330, "1A");
     },
     {CADEdgeLine, CADEdgeLine, CADEdgeLine, CADEdgeSpline}},
    {"spline with '97 0', last",
     [](TDxfGroups& W) {
       HatchLine(W, "0", "10", "0", "0");
       HatchLine(W, "0", "0", "10", "0");
       HatchLine(W, "10", "10", "0", "10");
       Spline(W, "10", "11.5").G(97, "0").G(97, "0");
     },
     LineLineLineSpline},
    {"spline last without fit data, source objects follow",
     [](TDxfGroups& W) {
       HatchLine(W, "0", "10", "0", "0");
       HatchLine(W, "0", "0", "10", "0");
       HatchLine(W, "10", "10", "0", "10");
       // The single 97 has the count 1 but is followed by 330, not by 11/21, so it counts the
       // path's source objects and the spline has no fit data.
       Spline(W, "10", "11.5").G(97, "1").G(330, "1A");
     },
     LineLineLineSpline},
};

TEST(DxfHatch, SplineEdgesKeepTheirPathTogether) {
  for (const TPathCase& Case : PathCases) {
    SCOPED_TRACE(Case.Name);
    TcdDXFConverter C;
    auto* H = Read(C, [&](TDxfGroups& W) {
      // One path (91), flag 1 without the polyline bit 2 (92), four edges (93).
      Hatch(W).G(91, "1").G(92, "1").G(93, "4");
      Case.Path(W);
      Seeds(W);
    });
    ASSERT_NE(H, nullptr);
    ASSERT_EQ(H->Boundaries.size(), 1u);
    EXPECT_EQ(EdgeTypes(*H->Boundaries[0]), Case.Types);
    const Tcd2DSpline* S = SplineOf(*H->Boundaries[0]);
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->ControlCount(), 4);
    EXPECT_EQ(S->KnotCount(), 8);
    EXPECT_EQ(H->Polygons.size(), 1u);
    EXPECT_DOUBLE_EQ(H->Elevation.z, 2.5);  // the seed points leave it alone
  }
}

TEST(DxfHatch, BoundaryCases) {
  {
    SCOPED_TRACE("polyline path of 4 vertices");
    TcdDXFConverter C;
    auto* H = Read(C, [](TDxfGroups& W) {
      // Flag 2 in 92 makes this a polyline path, which changes the codes after it: 72 says whether
      // bulges follow instead of naming an edge type, 73 is the closed flag, and 93 counts
      // vertices.
      Hatch(W, "ANSI31", "0").G(91, "1").G(92, "2").G(72, "0").G(73, "1").G(93, "4");
      W.G(10, "0").G(20, "0").G(10, "4").G(20, "0").G(10, "4").G(20, "3").G(10, "0").G(20, "3");
      W.G(97, "0");
      Seeds(W);
    });
    ASSERT_TRUE(H && dynamic_cast<TcdCADHatch*>(H));
    ASSERT_EQ(H->Boundaries.size(), 1u);
    auto* P = dynamic_cast<Tcd2DPolyline*>(H->Boundaries[0]->Items(0));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(H->Boundaries[0]->Count(), 1);
    EXPECT_TRUE(P->Closed());
    ASSERT_EQ(P->VertexCount(), 4);  // the seed points are not vertices
    EXPECT_EQ(P->BulgeCount(), 0);
    EXPECT_DOUBLE_EQ(P->Vertices()[2].x, 4);
    EXPECT_DOUBLE_EQ(P->Vertices()[2].y, 3);
    EXPECT_EQ(H->Boundaries[0]->Flags(), 2);
  }
  {
    SCOPED_TRACE("line and arc");
    TcdDXFConverter C;
    auto* H = Read(C, [](TDxfGroups& W) {
      Hatch(W, "ANSI31", "0").G(91, "1").G(92, "1").G(93, "2");
      HatchLine(W, "-5", "0", "5", "0");
      // For an arc edge 40 is the radius, 50 and 51 the start and end angles in degrees, and 73
      // the counterclockwise flag.
      W.G(72, "2").G(10, "0").G(20, "0.5").G(40, "5").G(50, "0").G(51, "180").G(73, "1").G(97, "0");
      // Pattern: a dashed line at 45 degrees.
      W.G(52, "15").G(41, "2").G(77, "0").G(78, "1").G(53, "45").G(43, "1").G(44, "2").G(45, "-0.5").G(46, "0.5");
      W.G(79, "2").G(49, "0.25").G(49, "-0.125");
    });
    auto* Hh = dynamic_cast<TcdCADHatch*>(H);
    ASSERT_NE(Hh, nullptr);
    ASSERT_EQ(H->Boundaries.size(), 1u);
    ASSERT_EQ(EdgeTypes(*H->Boundaries[0]), (std::vector<Byte>{CADEdgeLine, CADEdgeArc}));
    // The cast is unchecked; it relies on the assertion above that the second edge is an arc.
    auto* A = static_cast<Tcd2DArc*>(H->Boundaries[0]->Items(1));
    EXPECT_DOUBLE_EQ(A->Center().y, 0.5);
    EXPECT_DOUBLE_EQ(A->Radius(), 5);
    EXPECT_DOUBLE_EQ(A->EndAngle(), 180);
    EXPECT_TRUE(A->CounterClockwise());
    // The pattern's own angle (52) and the angle of its line (53) are separate values: 15 here, 45
    // below.
    EXPECT_DOUBLE_EQ(Hh->PatternAngle, 15);
    EXPECT_DOUBLE_EQ(Hh->PatternScale, 2);
    ASSERT_EQ(Hh->PatternLines.size(), 1u);
    const TCADPatternLine& L = Hh->PatternLines[0];
    EXPECT_DOUBLE_EQ(L.Angle, 45);
    EXPECT_DOUBLE_EQ(L.BasePoint.y, 2);
    EXPECT_DOUBLE_EQ(L.Offset.x, -0.5);
    EXPECT_EQ(L.DashCount, 2);
    ASSERT_TRUE(L.Dashes);
    EXPECT_EQ(L.Dashed, 1);
  }
  {
    SCOPED_TRACE("solid fill becomes a curve polygon; the entity event sees only it");
    TcdDXFConverter C;
    std::vector<TcdDXFEntity*> Created;
    // Set before the read, since the event fires while entities are created. The filter keeps
    // polygon kinds, so a hatch object announced before its conversion to a solid would show up as
    // a second entry.
    C.OnEntityCreated = [&](TcdDXFEntity* E) {
      if (dynamic_cast<TcdCADPolyPolygon*>(E)) Created.push_back(E);
    };
    auto* H = Read(C, [](TDxfGroups& W) {
      Hatch(W).G(91, "1").G(92, "2").G(72, "0").G(73, "1").G(93, "3");
      W.G(10, "0").G(20, "0").G(10, "4").G(20, "0").G(10, "4").G(20, "3").G(97, "0");
    });
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(dynamic_cast<TcdCADHatch*>(H), nullptr);
    // The mask drops the top bit of the kind byte, so the comparison looks at the lower seven
    // bits.
    EXPECT_EQ(H->GetEntityKind() & 0x7F, CADKindCurvePolygon);
    ASSERT_EQ(H->Boundaries.size(), 1u);
    EXPECT_EQ(static_cast<Tcd2DPolyline*>(H->Boundaries[0]->Items(0))->VertexCount(), 3);
    EXPECT_EQ(H->GetColorCode(), TcdDXFConverter::ColorFromIndex(1));
    ASSERT_EQ(Created.size(), 1u);
    EXPECT_EQ(Created[0], H);
  }
  {
    SCOPED_TRACE("gradient: the first 421 is the colour, the second the second colour");
    TcdDXFConverter C;
    auto* H = Read(C, [](TDxfGroups& W) {
      Hatch(W).G(91, "1").G(92, "2").G(72, "0").G(73, "1").G(93, "3");
      W.G(10, "0").G(20, "0").G(10, "4").G(20, "0").G(10, "4").G(20, "3").G(97, "0");
      // Group 460 is in radians: 0.5236 is pi / 6, read back as 30 degrees.
      W.G(450, "1").G(451, "0").G(460, "0.5235987755982988").G(461, "0").G(452, "0").G(462, "0").G(453, "2");
      W.G(463, "0").G(421, "16711680").G(463, "1").G(421, "255").G(470, "cylinder");
    });
    ASSERT_NE(H, nullptr);
    // The name was written in lower case and is kept in upper case.
    EXPECT_EQ(H->GradientName(), "CYLINDER");
    // TrueColorToRGB takes the colour one byte higher than group 421 holds it: 16711680 is
    // 0xFF0000, passed as 0xFF000000, and 255 is passed as 0x0000FF00.
    EXPECT_EQ(H->GetColorCode(), TrueColorToRGB(0xFF000000u));
    EXPECT_EQ(H->GradientColor2, TrueColorToRGB(0x0000FF00u));
    EXPECT_NEAR(H->GradientAngle, 30, 1e-9);
    EXPECT_EQ(H->GradientCentered, 1);
  }
  {
    SCOPED_TRACE("gradient off: 450 0 leaves no gradient");
    TcdDXFConverter C;
    // A hatch without any path still gives an entity, and 450 = 0 wins over the name in 470.
    auto* H = Read(C, [](TDxfGroups& W) { Hatch(W).G(91, "0").G(450, "0").G(470, "LINEAR"); });
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(H->GradientName(), "");
  }
  {
    SCOPED_TRACE("rational spline: degree and weights are kept");
    TcdDXFConverter C;
    auto* H = Read(C, [](TDxfGroups& W) {
      Hatch(W).G(91, "1").G(92, "1").G(93, "2");
      // Degree 2 with 3 control points needs 3 + 2 + 1 = 6 knots. In a spline edge 73 = 1 means
      // rational.
      W.G(72, "4").G(94, "2").G(73, "1").G(74, "0").G(95, "6").G(96, "3");
      for (const char* K : {"0", "0", "0", "1", "1", "1"}) W.G(40, K);
      // Each weight (42) follows its control point. In a polyline path the same code is a bulge.
      W.G(10, "0").G(20, "10").G(42, "1").G(10, "2").G(20, "5").G(42, "0.5").G(10, "0").G(20, "0").G(42, "1");
      W.G(97, "0");
      HatchLine(W, "0", "0", "0", "10").G(97, "0");
      Seeds(W);
    });
    ASSERT_NE(H, nullptr);
    ASSERT_EQ(H->Boundaries.size(), 1u);
    EXPECT_EQ(EdgeTypes(*H->Boundaries[0]), (std::vector<Byte>{CADEdgeSpline, CADEdgeLine}));
    const Tcd2DSpline* S = SplineOf(*H->Boundaries[0]);
    ASSERT_NE(S, nullptr);
    EXPECT_EQ(S->Degree(), 2);
    EXPECT_EQ(S->ControlCount(), 3);
    EXPECT_EQ(S->KnotCount(), 6);
    EXPECT_EQ(S->WeightCount(), 3);
    EXPECT_TRUE(S->IsRational());
  }
  {
    SCOPED_TRACE("groups for no edge or another edge type are ignored");
    TcdDXFConverter C;
    auto* H = Read(C, [](TDxfGroups& W) {
      // These groups come before any path or pattern line exists: 43, 49 and 79 need a pattern
      // line opened by 53, so PatternLines must stay empty.
      Hatch(W, "ANSI31", "0").G(42, "1").G(50, "9").G(73, "1").G(43, "1").G(49, "1").G(79, "3");
      W.G(91, "1").G(92, "1").G(93, "2");
      HatchLine(W, "0", "0", "1", "0").G(40, "7").G(42, "0.5").G(50, "30").G(73, "1");
      W.G(72, "9").G(10, "5").G(20, "6");  // an unknown edge type: 10/20 act on the line
    });
    auto* Hh = dynamic_cast<TcdCADHatch*>(H);
    ASSERT_NE(Hh, nullptr);
    EXPECT_TRUE(Hh->PatternLines.empty());
    ASSERT_EQ(H->Boundaries.size(), 1u);
    // The path announced two edges, but the unknown type adds none.
    ASSERT_EQ(H->Boundaries[0]->Count(), 1);
    auto* L = static_cast<Tcd2DLine*>(H->Boundaries[0]->Items(0));
    EXPECT_DOUBLE_EQ(L->StartPoint().x, 5);
    EXPECT_DOUBLE_EQ(L->StartPoint().y, 6);
    EXPECT_DOUBLE_EQ(L->EndPoint().x, 1);
  }
}

// The counts are the largest 32-bit signed integer while the data behind them is a single item, so
// storage has to grow with the groups actually read, not with the announced numbers.
TEST(DxfHatch, CountsOfTheFileSizeNothing) {
  TcdDXFConverter C;
  TcdCADCurvePolygon* H = nullptr;
  const double Seconds = CpuSecondsOf([&] {
    H = Read(C, [](TDxfGroups& W) {
      Hatch(W, "ANSI31", "0").G(91, "2147483647").G(92, "1").G(93, "2147483647");
      W.G(72, "4").G(94, "2147483647").G(95, "2147483647").G(96, "2147483647").G(10, "0").G(20, "0");
      // One 53 opens the one pattern line and one 49 gives its one dash, whatever 78 and 79 claim.
      W.G(97, "2147483647").G(78, "2147483647").G(53, "0").G(79, "2147483647").G(49, "1");
    });
  });
  // Processor time is measured so that a busy machine does not fail the test, and the limit is
  // scaled for slower sanitizer builds.
  EXPECT_LT(Seconds, 5 * SanitizerCostFactor) << "processor seconds";
  auto* Hh = dynamic_cast<TcdCADHatch*>(H);
  ASSERT_NE(Hh, nullptr);
  const Tcd2DSpline* S = SplineOf(*H->Boundaries[0]);
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->Degree(), 3);  // a degree out of range is not taken
  EXPECT_EQ(S->ControlCount(), 1);
  ASSERT_EQ(Hh->PatternLines.size(), 1u);
  EXPECT_EQ(Hh->PatternLines[0].Dashes->ElementCount(), 1);
}

// The hatches ezdxf writes (tests/data/cad/dxf/make_hatch_fixtures.py).
TEST(DxfHatch, EzdxfHatchesInThreeReleases) {
  for (const char* Name : {"hatch_r2000.dxf", "hatch_r2010.dxf", "hatch_r2013.dxf"}) {
    SCOPED_TRACE(Name);
    TcdDXFConverter C;
    LoadDxfFile(C, std::string(SURVEY_TEST_DATA "/cad/dxf/") + Name);
    // Five solid hatches, then a pattern hatch at index 5 and a gradient at index 6.
    ASSERT_EQ(Model(C)->Children().size(), 7u);
    for (size_t K = 0; K < 5; ++K) {
      SCOPED_TRACE(K);
      auto* H = Nth<TcdCADCurvePolygon>(C, K);
      ASSERT_NE(H, nullptr);
      EXPECT_EQ(dynamic_cast<TcdCADHatch*>(H), nullptr);  // solid
      ASSERT_EQ(H->Boundaries.size(), 1u);
      // The first two have the spline as second edge, the other three as last.
      EXPECT_EQ(EdgeTypes(*H->Boundaries[0]), K < 2 ? LineSplineLineLine : LineLineLineSpline);
      const Tcd2DSpline* S = SplineOf(*H->Boundaries[0]);
      ASSERT_NE(S, nullptr);
      // The fifth is the rational one: degree 2 with 3 weighted control points. The others are
      // cubic without weights.
      EXPECT_EQ(S->ControlCount(), K == 4 ? 3 : 4);
      EXPECT_EQ(S->Degree(), K == 4 ? 2 : 3);
      EXPECT_EQ(S->WeightCount(), K == 4 ? 3 : 0);
      ASSERT_EQ(H->Polygons.size(), 1u);
      // The polygon runs around the 10 x 10 square (the spline bulges out
      // of it only on its own side).
      Double MinY = 1e9, MaxY = -1e9;
      for (const TCADPoint2D& P : H->Polygons[0]) {
        MinY = std::min(MinY, P.y);
        MaxY = std::max(MaxY, P.y);
      }
      // Only y is checked, because the bulge goes sideways and leaves the range 0 to 10 intact.
      EXPECT_NEAR(MinY, 0, 1e-9);
      EXPECT_NEAR(MaxY, 10, 1e-9);
    }
    auto* Pattern = Nth<TcdCADHatch>(C, 5);
    ASSERT_NE(Pattern, nullptr);
    EXPECT_EQ(Pattern->PatternName, "ANSI31");
    ASSERT_EQ(Pattern->Boundaries.size(), 2u);
    auto* Outer = dynamic_cast<Tcd2DPolyline*>(Pattern->Boundaries[0]->Items(0));
    ASSERT_NE(Outer, nullptr);
    EXPECT_EQ(Outer->VertexCount(), 4);
    EXPECT_FLOAT_EQ(Outer->GetBulge(1), 0.5f);
    EXPECT_TRUE(Outer->Closed());
    ASSERT_EQ(Pattern->PatternLines.size(), 1u);
    EXPECT_DOUBLE_EQ(Pattern->PatternAngle, 15);
    // Shows that the pattern was laid out into drawable runs, not merely read.
    EXPECT_FALSE(Pattern->HatchRuns.empty());
    auto* Gradient = Nth<TcdCADCurvePolygon>(C, 6);
    ASSERT_NE(Gradient, nullptr);
    ASSERT_EQ(Gradient->Boundaries.size(), 1u);
    EXPECT_EQ(EdgeTypes(*Gradient->Boundaries[0]), (std::vector<Byte>{CADEdgeArc, CADEdgeEllipse}));
    // Gradients came to DXF after release 2000, so for that file only the boundary is checked.
    if (std::string(Name) != "hatch_r2000.dxf") {
      EXPECT_EQ(Gradient->GradientName(), "CYLINDER");
      EXPECT_EQ(Gradient->GetColorCode(), TrueColorToRGB(0xFF000000u));
      EXPECT_EQ(Gradient->GradientColor2, TrueColorToRGB(0x0000FF00u));
    }
  }
}

}  // namespace
