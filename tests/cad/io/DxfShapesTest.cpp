// Shapes read as the file holds them: the underline of multi-line texts
// around fractions and font groups, spline leaders along their vertices,
// hatch spline edges given by fit points only.
#include "cad/io/DXF.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/fills/CADFills.h"
#include "cad/model/fonts/ExtFonts.h"
#include "cad/model/text/DXFText.h"
#include "tests/cad/io/DxfGroupWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

void ReadShapes(TcdDXFConverter& C, const std::function<void(TDxfGroups&)>& Write) {
  TDxfGroups W;
  W.Header("AC1015", "");
  W.BeginEntities();
  Write(W);
  W.EndSection().Eof();
  LoadDxfText(C, W.Text());
}

// "text:u" for an underlined fragment, "text" for one that is not, joined
// by "|".
std::string Underlines(const TcdDXFMText& M) {
  std::string S;
  for (Integer I = 0; I < M.FragmentCount(); ++I) {
    const TcdDXFText* F = M.Fragment(I);
    S += (I ? "|" : "") + F->TextString();
    if (F->Font()->MvStyle() & MvBit(fmUnderline)) S += ":u";
  }
  return S;
}

TEST(DxfShapes, UnderlineEndsWhereTheTextEndsIt) {
  const struct {
    const char* Text;
    const char* Fragments;
  } Cases[] = {
      // The bar of a fraction is no underline of the text after it.
      {"\\S1/2;after", "1:u|2|after"},
      {"a \\S1/2; b", "a |1:u|2| b"},
      {"\\LU\\l \\S3/4; v", "U:u| |3:u|4| v"},
      // An underline that was on before the fraction goes on after it.
      {"\\LU \\S3/4; v\\l w", "U :u|3:u|4:u| v:u| w"},
      // Switched off before a font group: the group is not underlined.
      {"\\LUnder\\lPlain{\\fArial|b0;Group}", "Under:u|Plain|Group"},
      {"\\LUnder\\lPlain{\\fArial;Group}Tail", "Under:u|Plain|Group|Tail"},
      // Switched on before a group: the group and the text after it are.
      {"\\LOn{\\fArial;Group}Tail\\lOff", "On:u|Group:u|Tail:u|Off"},
      {"{\\LOn{\\C1;Red}Still}After", "On:u|Red:u|Still:u|After"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    TcdDXFConverter C;
    ReadShapes(C, [&](TDxfGroups& W) { W.G(0, "MTEXT").G(8, "0").G(40, "1").G(1, Case.Text); });
    auto* M = Nth<TcdDXFMText>(C, 0);
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(Underlines(*M), Case.Fragments);
  }
}

TEST(DxfShapes, ASplineLeaderRunsThroughItsVertices) {
  TcdDXFConverter C;
  ReadShapes(C, [](TDxfGroups& W) {
    W.G(0, "LEADER").G(8, "0").G(71, "0").G(72, "1").G(76, "4");
    W.G(10, "0").G(20, "0").G(10, "10").G(20, "10").G(10, "20").G(20, "0").G(10, "30").G(20, "10");
    W.G(0, "LEADER").G(8, "0").G(71, "0").G(72, "0").G(76, "3");
    W.G(10, "0").G(20, "0").G(10, "10").G(20, "10").G(10, "20").G(20, "0");
  });
  auto* Spline = Nth<TcdDXFLeader>(C, 0);
  auto* Straight = Nth<TcdDXFLeader>(C, 1);
  ASSERT_TRUE(Spline && Straight);
  const auto& Curve = Spline->CurvePoints();
  ASSERT_GT(Curve.size(), 10u);
  // Every vertex lies on the curve; the curve starts and ends at the ends.
  for (const TCADPoint3D V : {TCADPoint3D{0, 0, 0}, {10, 10, 0}, {20, 0, 0}, {30, 10, 0}}) {
    double Nearest = 1e300;
    for (const TCADPoint3D& P : Curve) Nearest = std::min(Nearest, std::hypot(P.x - V.x, P.y - V.y));
    EXPECT_LT(Nearest, 1e-9) << V.x << "," << V.y;
  }
  EXPECT_DOUBLE_EQ(Curve.front().x, 0);
  EXPECT_DOUBLE_EQ(Curve.back().x, 30);
  // Between the vertices it bends: it leaves the straight segments.
  double Off = 0;
  for (const TCADPoint3D& P : Curve)
    if (P.x > 2 && P.x < 8) Off = std::max(Off, std::fabs(P.y - P.x));
  EXPECT_GT(Off, 0.1);
  // Its box holds the vertices.
  TCADBox3D B;
  Spline->GetEntityBox(B);
  EXPECT_LE(B.x1, 0);
  EXPECT_GE(B.x2, 30);
  EXPECT_GE(B.y1, 10);
  // A straight leader keeps its segments.
  const auto& Segments = Straight->CurvePoints();
  ASSERT_EQ(Segments.size(), 3u);
  EXPECT_DOUBLE_EQ(Segments[1].x, 10);
  EXPECT_DOUBLE_EQ(Segments[1].y, 10);
}

// A closed spline given by fit points runs smoothly round through all of
// them and back to the first: no straight chord, no corner where it closes
// (also when the file repeats the first fit point at the end).
TEST(DxfShapes, AClosedSplineOfFitPointsIsASmoothLoop) {
  struct TCase {
    std::vector<std::pair<double, double>> Fit;
    bool Symmetric;
  };
  const TCase Cases[] = {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
                         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true},
                         {{{0, 0}, {7, -1}, {12, 4}, {6, 9}, {1, 6}}, false}};
  for (const TCase& Case : Cases) {
    TcdDXFConverter C;
    ReadShapes(C, [&Case](TDxfGroups& W) {
      W.G(0, "SPLINE").G(8, "0").G(70, "11").G(71, "3").G(74, std::to_string(Case.Fit.size()));
      for (const auto& [X, Y] : Case.Fit) W.G(11, TDxfGroups::Num(X)).G(21, TDxfGroups::Num(Y)).G(31, "0");
    });
    auto* Spline = Nth<TcdDXFSpline>(C, 0);
    ASSERT_NE(Spline, nullptr);
    EXPECT_TRUE(Spline->Closed());
    const auto& Curve = Spline->CurvePoints();
    ASSERT_GT(Curve.size(), 40u);
    for (const auto& [X, Y] : Case.Fit) {
      double Nearest = 1e300;
      for (const TCADPoint3D& P : Curve) Nearest = std::min(Nearest, std::hypot(P.x - X, P.y - Y));
      EXPECT_LT(Nearest, 1e-9) << X << "," << Y;
    }
    // Round the loop, the closing step from the last point to the first
    // included: steps of about one size and gentle turns.
    const size_t N = Curve.size();
    double Longest = 0, Shortest = 1e300, SharpestTurn = 0;
    for (size_t I = 0; I < N; ++I) {
      const TCADPoint3D& A = Curve[I];
      const TCADPoint3D& B = Curve[(I + 1) % N];
      const TCADPoint3D& D = Curve[(I + 2) % N];
      const double Step = std::hypot(B.x - A.x, B.y - A.y);
      Longest = std::max(Longest, Step);
      Shortest = std::min(Shortest, Step);
      const double Turn = std::remainder(std::atan2(D.y - B.y, D.x - B.x) - std::atan2(B.y - A.y, B.x - A.x),
                                         2 * std::numbers::pi);
      SharpestTurn = std::max(SharpestTurn, std::fabs(Turn) * 180 / std::numbers::pi);
    }
    EXPECT_LT(Longest, 4 * Shortest);
    EXPECT_LT(SharpestTurn, 15.0);
    if (Case.Symmetric) {
      TCADBox3D B;
      Spline->GetEntityBox(B);
      EXPECT_NEAR(B.x1 + B.x2, 10, 1e-9);
      EXPECT_NEAR(B.y1 + B.y2, 10, 1e-9);
      EXPECT_LT(B.x1, -0.5);  // it bulges past the fit points
    }
  }
}

TEST(DxfShapes, AHatchSplineEdgeOfFitPointsOnlyIsFilledAndBoxed) {
  // Lines along three sides of the square (0, 0)-(10, 10); the fourth side is
  // a spline through (10, 10), (5, 14) and (0, 10), with and without end
  // tangents, as the last edge and between others.
  auto FitSpline = [](TDxfGroups& W, bool Tangents) {
    W.G(72, "4").G(94, "3").G(73, "0").G(74, "0").G(95, "0").G(96, "0");
    W.G(97, "3").G(11, "10").G(21, "10").G(11, "5").G(21, "14").G(11, "0").G(21, "10");
    if (Tangents) W.G(12, "-0.5").G(22, "1").G(13, "-0.5").G(23, "-1");
  };
  auto Line = [](TDxfGroups& W, const char* X1, const char* Y1, const char* X2, const char* Y2) {
    W.G(72, "1").G(10, X1).G(20, Y1).G(11, X2).G(21, Y2);
  };
  for (bool Last : {true, false})
    for (bool Tangents : {false, true}) {
      SCOPED_TRACE(std::string(Last ? "last edge" : "between edges") + (Tangents ? ", tangents" : ""));
      TcdDXFConverter C;
      ReadShapes(C, [&](TDxfGroups& W) {
        W.G(0, "HATCH").G(8, "0").G(62, "1").G(10, "0").G(20, "0").G(30, "0").G(2, "SOLID").G(70, "1");
        W.G(71, "0").G(91, "1").G(92, "1").G(93, "4");
        if (Last) {
          Line(W, "0", "10", "0", "0");
          Line(W, "0", "0", "10", "0");
          Line(W, "10", "0", "10", "10");
          FitSpline(W, Tangents);
        } else {
          Line(W, "10", "0", "10", "10");
          FitSpline(W, Tangents);
          Line(W, "0", "10", "0", "0");
          Line(W, "0", "0", "10", "0");
        }
        W.G(97, "0").G(75, "0").G(76, "1").G(98, "1").G(10, "5").G(20, "5");
      });
      auto* H = Nth<TcdCADCurvePolygon>(C, 0);
      ASSERT_NE(H, nullptr);
      ASSERT_EQ(H->Boundaries.size(), 1u);
      ASSERT_EQ(H->Boundaries[0]->Count(), 4);
      ASSERT_EQ(H->Polygons.size(), 1u) << "the boundary closes and is filled";
      TCADBox3D B;
      H->GetEntityBox(B);
      EXPECT_NEAR(B.x1, 0, 1e-9);
      EXPECT_NEAR(B.x2, 10, 1e-9);
      EXPECT_NEAR(B.y2, 0, 1e-9);
      EXPECT_GE(B.y1, 14 - 1e-9) << "the spline's top is in the box";
      EXPECT_LT(B.y1, 15);
    }
}

}  // namespace
