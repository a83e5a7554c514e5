// Curves against python3-ezdxf as an independent reference
// (tests/data/cad/curve_reference.txt, written once by the script beside
// it): bulge arcs, B-splines of degrees 1, 2 and 3 and rational ones, and
// arcs and ellipses under extrusions.
#include "tests/cad/model/entities/EntityTestSupport.h"

#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Reads the numbers of a line after its kind.
class TFields {
public:
  // Splits on single spaces. Item 0 is the kind, so FIndex starts at 1, the first number. The
  // caller skips empty lines before building a reader.
  explicit TFields(const std::string& Line) : FItems(SplitString(Line, " ")) {}
  const std::string& Kind() const { return FItems[0]; }
  // Reads one number and moves on. A line that runs out of items throws from at() and so fails the
  // test. A malformed number only fails the expectation, and reading goes on.
  Double Next() {
    Double X = 0;
    Integer Code = 0;
    ValFloat(FItems.at(FIndex++), X, Code);
    EXPECT_EQ(Code, 0);
    return X;
  }
  Integer NextCount() { return static_cast<Integer>(Next()); }
  TCADPoint3D NextPoint() {
    // Declarators in one declaration are evaluated left to right, so the file's order holds. Calls
    // written as function arguments would have no fixed order.
    const Double X = Next(), Y = Next(), Z = Next();
    return {X, Y, Z};
  }
  std::vector<TCADPoint3D> NextPoints() {
    // A list is stored as its length followed by that many x y z triples.
    std::vector<TCADPoint3D> P(static_cast<size_t>(NextCount()));
    for (TCADPoint3D& Q : P) Q = NextPoint();
    return P;
  }
  bool AtEnd() const { return FIndex == FItems.size(); }

private:
  std::vector<std::string> FItems;
  size_t FIndex = 1;
};

void ExpectSamePoints(const std::vector<TCADPoint3D>& Ours, const std::vector<TCADPoint3D>& Theirs) {
  // A failed ASSERT leaves only this helper, not the calling test, but it keeps the loop from
  // indexing past the shorter list.
  ASSERT_EQ(Ours.size(), Theirs.size());
  for (size_t I = 0; I < Ours.size(); ++I) EXPECT_TRUE(PointNear(Ours[I], Theirs[I], 1e-9)) << I;
}

TEST(CADEzdxfReference, CurvesMatchTheIndependentReference) {
  std::ifstream File(SURVEY_TEST_DATA "/cad/curve_reference.txt", std::ios::binary);
  ASSERT_TRUE(File.good());
  std::string Line;
  Integer Bulges = 0, Splines = 0, Arcs = 0, Ellipses = 0;
  while (std::getline(File, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    TFields F(Line);
    SCOPED_TRACE(Line.substr(0, 60));
    // A new converter for each line, so no setting carries over from one curve to the next.
    TcdDXFConverter C;
    if (F.Kind() == "bulge") {
      const Double X0 = F.Next(), Y0 = F.Next(), X1 = F.Next(), Y1 = F.Next(), B = F.Next();
      const Double CX = F.Next(), CY = F.Next(), R = F.Next(), A0 = F.Next(), A1 = F.Next();
      TcdDXFPolyline P;
      AddVertex(P, {X0, Y0, 0}, B);
      AddVertex(P, {X1, Y1, 0});
      C.FinishEntityLoading(&P);
      const auto& S = P.CurvePoints();
      ASSERT_EQ(S.size(), 50u);
      const Double TwoPi = 2 * std::numbers::pi;
      // The double fmod brings any difference into 0 to 2 pi. In degrees, an arc from 300 to 45
      // gives -255, then +360, so a span of 105.
      const Double Span = std::fmod(std::fmod(A1 - A0, TwoPi) + TwoPi, TwoPi);
      // Points 1 to 47 are the arc's own; 0, 48 and 49 are the vertices around it.
      for (size_t I = 1; I <= 47; ++I) {
        EXPECT_NEAR(std::hypot(S[I].x - CX, S[I].y - CY), R, 1e-9 * std::max(1.0, R)) << I;
        // Counter-clockwise from the start angle, within the arc.
        const Double A = std::fmod(std::fmod(std::atan2(S[I].y - CY, S[I].x - CX) - A0, TwoPi) + TwoPi, TwoPi);
        EXPECT_LE(A, Span + 1e-9) << I;
      }
      ++Bulges;
    } else if (F.Kind() == "spline") {
      TcdDXFSpline S;
      S.SetDegree(F.NextCount());
      S.ControlPoints = F.NextPoints();
      const Integer K = F.NextCount();
      for (Integer I = 0; I < K; ++I) S.AddKnot(static_cast<Single>(F.Next()));
      // A count of 0 leaves Weights empty, which is how a non-rational spline is given.
      const Integer W = F.NextCount();
      for (Integer I = 0; I < W; ++I) S.Weights.push_back(F.Next());
      const std::vector<TCADPoint3D> Expected = F.NextPoints();
      C.FinishEntityLoading(&S);
      ExpectSamePoints(S.CurvePoints(), Expected);
      ++Splines;
    } else if (F.Kind() == "arc") {
      TcdDXFArc A;
      A.SetPoint(F.NextPoint());
      A.SetRadius(F.Next());
      A.SetStartAngle(F.Next());
      A.SetEndAngle(F.Next());
      A.SetExtrusionDir(F.NextPoint());
      const std::vector<TCADPoint3D> Expected = F.NextPoints();
      C.FinishEntityLoading(&A);
      ExpectSamePoints(A.CurvePoints(), Expected);
      ++Arcs;
    } else if (F.Kind() == "ellipse") {
      TcdDXFEllipse E;
      E.SetPoint(F.NextPoint());
      E.SetMajorAxisEnd(F.NextPoint());
      E.SetRatio(F.Next());
      // The file gives ellipse parameters in radians and the setter is fed degrees: pi / 2 becomes
      // 90. The arc angles above are passed on as read.
      E.SetStartAngle(F.Next() * 180 / std::numbers::pi);
      E.SetEndAngle(F.Next() * 180 / std::numbers::pi);
      E.SetExtrusionDir(F.NextPoint());
      const std::vector<TCADPoint3D> Expected = F.NextPoints();
      C.FinishEntityLoading(&E);
      ExpectSamePoints(E.CurvePoints(), Expected);
      C.FinishEntityLoading(&E);  // the conversion happens once
      ExpectSamePoints(E.CurvePoints(), Expected);
      ++Ellipses;
    } else {
      ADD_FAILURE() << "unknown line";
    }
    // Leftover items mean that the reads above and the line's layout have drifted apart.
    EXPECT_TRUE(F.AtEnd());
  }
  // A truncated file would pass each comparison it still holds, so the number of curves of each
  // kind is pinned too. Adding a line to the data means raising its count here.
  EXPECT_EQ(Bulges, 6);
  EXPECT_EQ(Splines, 6);
  EXPECT_EQ(Arcs, 5);
  EXPECT_EQ(Ellipses, 3);
}

}  // namespace
