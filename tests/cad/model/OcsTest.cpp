// Object coordinate systems against python3-ezdxf's OCS (tests/data/cad/
// ocs_reference.txt, written once by the script beside it), and the edge
// cases of the arbitrary-axis routines.
#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADRecords.h"
#include "cad/model/core/CADVectors.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <numbers>

namespace {

constexpr Double Tolerance = 1e-12;

struct TReference {
  TCADPoint3D Normal, Ux, Uy, Uz, Point, ToWorld, ToObject, Turned30, Turned120;
};

std::vector<TReference> ReadReference() {
  std::ifstream File(SURVEY_TEST_DATA "/cad/ocs_reference.txt", std::ios::binary);
  std::string Line;
  std::vector<TReference> Result;
  while (std::getline(File, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    std::vector<Double> Values;
    for (const std::string& Text : SplitString(Line, " ")) {
      Double V = 0;
      Integer Code = 0;
      ValFloat(Text, V, Code);
      EXPECT_EQ(Code, 0) << Text;
      Values.push_back(V);
    }
    if (Values.size() != 27) {
      ADD_FAILURE() << "a reference line holds " << Values.size() << " values";
      continue;
    }
    TReference R;
    TCADPoint3D* Fields[] = {&R.Normal, &R.Ux, &R.Uy, &R.Uz, &R.Point,
                             &R.ToWorld, &R.ToObject, &R.Turned30, &R.Turned120};
    for (size_t I = 0; I < 9; ++I) *Fields[I] = {Values[I * 3], Values[I * 3 + 1], Values[I * 3 + 2]};
    Result.push_back(R);
  }
  return Result;
}

void ExpectNear(const TCADPoint3D& A, const TCADPoint3D& B, Double Tol, const std::string& What) {
  EXPECT_NEAR(A.x, B.x, Tol) << What;
  EXPECT_NEAR(A.y, B.y, Tol) << What;
  EXPECT_NEAR(A.z, B.z, Tol) << What;
}

TEST(CADObjectCoordinates, MatchTheIndependentReference) {
  const std::vector<TReference> Reference = ReadReference();
  ASSERT_EQ(Reference.size(), 16u);
  for (size_t I = 0; I < Reference.size(); ++I) {
    const TReference& R = Reference[I];
    const std::string Case = "normal " + IntToStr(static_cast<Integer>(I));
    TCADPoint3D Ax, Ay, Az;
    ArbitraryAxes(R.Normal, Ax, Ay, Az);
    ExpectNear(Ax, R.Ux, Tolerance, Case + " x axis");
    ExpectNear(Ay, R.Uy, Tolerance, Case + " y axis");
    ExpectNear(Az, R.Uz, Tolerance, Case + " z axis");

    // Points of coordinates up to 1000, within the same 1e-12.
    TCADPoint3D P = R.Point;
    OCSToWorldPoint(P, R.Normal);
    ExpectNear(P, R.ToWorld, Tolerance, Case + " to world");
    WorldToOCSPoint(P, R.Normal);
    ExpectNear(P, R.Point, Tolerance, Case + " round trip");
    P = R.Point;
    WorldToOCSPoint(P, R.Normal);
    ExpectNear(P, R.ToObject, Tolerance, Case + " to object");
    PointFromOCS(P, R.Normal);
    ExpectNear(P, R.Point, Tolerance, Case + " back to world");

    // The extrusion matrix: its rows are the axes; with a rotation the object
    // x and y axes turn in the object plane first.
    const TCADMatrix4x3 M = ExtrusionMatrix(R.Normal, 0);
    ExpectNear(TransformPoint3D({1, 0, 0}, M), R.Ux, Tolerance, Case + " matrix x");
    ExpectNear(TransformPoint3D({0, 1, 0}, M), R.Uy, Tolerance, Case + " matrix y");
    ExpectNear(TransformPoint3D({0, 0, 1}, M), R.Uz, Tolerance, Case + " matrix z");
    ExpectNear(TransformPoint3D(R.Point, M), R.ToWorld, Tolerance, Case + " matrix point");
    const TCADMatrix4x3 Turned = ExtrusionMatrix(R.Normal, 30);
    ExpectNear(TransformPoint3D({1, 0, 0}, Turned), R.Turned30, Tolerance, Case + " turned x");
    ExpectNear(TransformPoint3D({0, 1, 0}, Turned), R.Turned120, Tolerance, Case + " turned y");
  }
}

TEST(CADObjectCoordinates, DefiningCases) {
  TCADPoint3D Ax, Ay, Az;
  ArbitraryAxes({0, 0, 1}, Ax, Ay, Az);
  EXPECT_EQ(Ax, MakePoint3D(1, 0, 0));
  EXPECT_EQ(Ay, MakePoint3D(0, 1, 0));
  EXPECT_EQ(Az, MakePoint3D(0, 0, 1));
  ArbitraryAxes({0, 0, -1}, Ax, Ay, Az);
  EXPECT_EQ(Ax, MakePoint3D(-1, 0, 0));
  EXPECT_EQ(Ay, MakePoint3D(0, 1, 0));
  // Near the z axis the world y axis is the auxiliary one: Ax = y x N has no y part.
  ArbitraryAxes({0.01, 0, 1}, Ax, Ay, Az);
  EXPECT_EQ(Ax.y, 0);
  EXPECT_GT(Ax.x, 0.99);
  ExpectNear(TransformPoint3D({1, 0, 0}, ExtrusionMatrix({0, 0, 1}, 90)), {0, 1, 0}, 1e-15, "90 degrees");
  EXPECT_FALSE(IsNonDefaultExtrusion({0, 0, 1}));
  EXPECT_TRUE(IsNonDefaultExtrusion({0, 0, -1}));
  EXPECT_TRUE(IsNonDefaultExtrusion({0, 0, 2}));
}

TEST(CADObjectCoordinates, DamagedExtrusionIsTheDefault) {
  // A zero or non-finite extrusion from a file would otherwise divide by
  // zero and turn every point of its entity into NaN.
  const Double NaN = std::numeric_limits<Double>::quiet_NaN();
  const Double Inf = std::numeric_limits<Double>::infinity();
  for (const TCADPoint3D& N : {TCADPoint3D{0, 0, 0}, TCADPoint3D{0, 0, 1e-11}, TCADPoint3D{NaN, 0, 1},
                               TCADPoint3D{0, Inf, 0}, TCADPoint3D{1e-300, 0, 0}}) {
    TCADPoint3D P = {3, 4, 5};
    OCSToWorldPoint(P, N);
    EXPECT_EQ(P, MakePoint3D(3, 4, 5));
    WorldToOCSPoint(P, N);
    EXPECT_EQ(P, MakePoint3D(3, 4, 5));
  }
  // A long normal picks the axes of its direction.
  TCADPoint3D Ax, Ay, Az;
  ArbitraryAxes({0, 0, 1e12}, Ax, Ay, Az);
  EXPECT_EQ(Az, MakePoint3D(0, 0, 1));
}

TEST(CADVectors, RotationsAndViews) {
  const TCADPoint3D R = RotateAroundAxis({1, 0, 0}, {0, 0, 5}, std::numbers::pi / 2);
  ExpectNear(R, {0, 1, 0}, 1e-15, "about z");
  EXPECT_EQ(RotateAroundAxis({1, 2, 3}, {0, 0, 0}, 1), MakePoint3D(1, 2, 3));
  EXPECT_EQ(RotateAroundAxis({1, 2, 3}, {0, 0, 1}, 1e-7), MakePoint3D(1, 2, 3));
  ExpectNear(RotateAroundAxis({0, 0, 1}, {1, 0, 0}, std::numbers::pi / 2), {0, -1, 0}, 1e-15, "about x");

  // Seen from above with no twist the view is the plan; a twist of 90
  // degrees shows the world x axis upwards.
  const TCADMatrix4x3 Plan = ViewDirectionMatrix({0, 0, 1}, 0);
  ExpectNear(TransformPoint3D({2, 3, 4}, Plan), {2, 3, 4}, 1e-15, "plan");
  const TCADMatrix4x3 Twisted = ViewDirectionMatrix({0, 0, 1}, 90);
  ExpectNear(TransformPoint3D({1, 0, 0}, Twisted), {0, 1, 0}, 1e-7, "twisted");
  // Any other direction: the view coordinates are those of its object system.
  TCADPoint3D Ax, Ay, Az;
  ArbitraryAxes({1, 0, 0}, Ax, Ay, Az);
  const TCADMatrix4x3 Side = ViewDirectionMatrix({1, 0, 0}, 0);
  const TCADPoint3D P = {1, 2, 3};
  ExpectNear(TransformPoint3D(P, Side),
             {P.x * Ax.x + P.y * Ax.y + P.z * Ax.z, P.x * Ay.x + P.y * Ay.y + P.z * Ay.z,
              P.x * Az.x + P.y * Az.y + P.z * Az.z},
             1e-15, "side view");
  EXPECT_EQ(NormalizeVector3D({0, 0, 0}), MakePoint3D(0, 0, 0));
  ExpectNear(NormalizeVector3D({3, 0, 4}), {0.6, 0, 0.8}, 1e-15, "normalised");
  EXPECT_EQ(NegateVector3D({1, -2, 0}), MakePoint3D(-1, 2, 0));
  EXPECT_EQ(CrossProduct3D({1, 0, 0}, {0, 1, 0}), MakePoint3D(0, 0, 1));
}

}  // namespace
