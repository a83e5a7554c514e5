// Every drawable class finishes to the same result however often it is
// finished: the drawing database finishes curves again whenever the
// flattening precision changes.
#include "tests/cad/model/entities/EntityTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Everything a finished entity hands to the picture.
struct TSnapshot {
  TCADBox3D Box;
  std::vector<TCADPoint3D> Points;
  // List lengths, flags and other whole numbers, in the order Take adds them.
  std::vector<Integer> Numbers;
  // Compares coordinates exactly, with no tolerance: finishing again must repeat the same values
  // to the last bit.
  bool operator==(const TSnapshot&) const = default;
};

// The casts below are independent tests, not a chain of else branches, so an object that is
// several of these classes adds its values for each of them. Input points are taken along with the
// drawn ones, because finishing may rewrite them, as it does when it mirrors a solid's corners.
TSnapshot Take(const TcdDXFEntity& E) {
  TSnapshot S;
  E.GetEntityBox(S.Box);
  auto Add = [&S](const std::vector<TCADPoint3D>& L) {
    // The length goes in first, so points that move from one list to the next cannot leave two
    // snapshots equal.
    S.Numbers.push_back(static_cast<Integer>(L.size()));
    S.Points.insert(S.Points.end(), L.begin(), L.end());
  };
  if (const auto* P = dynamic_cast<const TcdDXFPolyline*>(&E)) {
    Add(P->CurvePoints());
    Add(P->PatternPoints());
    Add(P->OutlinePoints());
    S.Numbers.insert(S.Numbers.end(), P->FaceIndices().begin(), P->FaceIndices().end());
    S.Numbers.push_back(P->Flags());
    // Kept in thousandths and cut to a whole number: 0.25 becomes 250.
    S.Numbers.push_back(static_cast<Integer>(P->ConstantWidth() * 1000));
    S.Points.push_back(P->Point());
  }
  if (const auto* L = dynamic_cast<const TcdDXFLine*>(&E)) {
    Add(L->DrawnPoints());
    S.Points.push_back(L->Point());
    S.Points.push_back(L->Point1());
  }
  if (const auto* D = dynamic_cast<const TcdDXFSolid*>(&E)) {
    S.Points.push_back(D->Point2());
    S.Points.push_back(D->Point3());
  }
  // The shape may be null, as in point modes 0 and 1. Then nothing is added, so a shape lost by a
  // later finish shows up as a shorter snapshot.
  if (const auto* P = dynamic_cast<const TcdDXFPoint*>(&E); P && P->Shape()) {
    Add(P->Shape()->Points);
    S.Numbers.insert(S.Numbers.end(), P->Shape()->RunCounts.begin(), P->Shape()->RunCounts.end());
  }
  if (const auto* El = dynamic_cast<const TcdDXFEllipse*>(&E)) S.Points.push_back(El->MajorAxisEnd());
  if (const auto* Sp = dynamic_cast<const TcdDXFSpline*>(&E)) Add(Sp->FitPoints);
  return S;
}

struct TCase {
  const char* Name;
  // Builds a fresh, unfinished entity on each call. The line type passed in stays owned by the
  // test.
  std::function<std::unique_ptr<TcdDXFEntity>(TcdDXFLineType*)> Make;
};

// A null Dashed leaves the entity without a line type of its own. Down turns the extrusion to -z,
// where a conversion applied twice would mirror the points back.
template <class T>
std::unique_ptr<T> Styled(TcdDXFLineType* Dashed, bool Down, Single Thickness) {
  auto E = std::make_unique<T>();
  if (Dashed) {
    E->SetLineType(Dashed);
    E->SetLineTypeScale(1);
  }
  if (Down) E->SetExtrusionDir({0, 0, -1});
  E->SetThickness(Thickness);
  return E;
}

// Four passes over Down and Dash with 15 entries each, 60 cases in all. Down is false for the
// first 30, and Dash changes with each pass.
std::vector<TCase> Cases() {
  std::vector<TCase> C;
  for (bool Down : {false, true})
    for (bool Dash : {false, true}) {
      // Thickness goes with the dashes: plain entities are flat, while dashed ones mostly also
      // have copies at 0.5.
      const Single Thick = Dash ? 0.5f : 0.0f;
      auto D = [Dash](TcdDXFLineType* T) { return Dash ? T : nullptr; };
      // Captures by value, since the function is called after this loop and its locals are gone. A
      // reference to D, Down or Thick would dangle.
      C.push_back({"line", [=](TcdDXFLineType* T) {
                     auto E = Styled<TcdDXFLine>(D(T), Down, Thick);
                     E->SetPoint({1, 2, 3});
                     E->SetPoint1({7, -2, 1});
                     return E;
                   }});
      C.push_back({"solid", [=](TcdDXFLineType* T) {
                     auto E = Styled<TcdDXFSolid>(D(T), Down, Thick);
                     E->SetPoint({1, 2, 3});
                     E->SetPoint1({7, -2, 3});
                     E->SetPoint2({1, 5, 3});
                     E->SetPoint3({7, 5, 3});
                     return E;
                   }});
      C.push_back({"3dface", [=](TcdDXFLineType* T) {
                     auto E = Styled<TcdDXF3dFace>(D(T), false, 0);
                     E->SetPoint({1, 2, 3});
                     E->SetPoint1({7, -2, 1});
                     E->SetPoint2({1, 5, 0});
                     return E;
                   }});
      C.push_back({"point", [=](TcdDXFLineType*) {
                     auto E = std::make_unique<TcdDXFPoint>();
                     E->SetBasePoint({1, 1, 1});
                     // Gives 1 or 1.5, so the point's shape has its copies at the thickness in all
                     // passes.
                     E->SetThickness(Thick + 1);
                     if (Down) E->SetExtrusionDir({0, 0, -1});
                     return E;
                   }});
      for (Integer Flags : {0, 1}) {
        C.push_back({"polyline", [=](TcdDXFLineType* T) {
                       auto E = Styled<TcdDXFPolyline>(D(T), Down, Thick);
                       E->SetFlags(Flags);
                       E->SetDefaultStartWidth(0.25f);
                       // One outline mixes a bulge of 0.5, a straight segment with widths 0.5 and
                       // 0.1, and a half circle turning the other way. Vertices without widths
                       // leave the default start width to count.
                       AddVertex(*E, {0, 0, 1}, 0.5);
                       AddVertex(*E, {4, 0, 1}, 0, 0.5f, 0.1f);
                       AddVertex(*E, {4, 4, 1}, -1);
                       AddVertex(*E, {0, 4, 1});
                       return E;
                     }});
        C.push_back({"wide polyline", [=](TcdDXFLineType* T) {
                       auto E = Styled<TcdDXFLWPolyline>(D(T), Down, Thick);
                       E->SetFlags(Flags);
                       for (TCADPoint3D P : {TCADPoint3D{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}})
                         AddVertex(*E, P, 0, 2, 2);
                       return E;
                     }});
      }
      C.push_back({"mesh", [=](TcdDXFLineType* T) {
                     auto E = Styled<TcdDXFPolyline>(D(T), Down, Thick);
                     // Polygon mesh plus closed. The 2 x 2 counts must match the four vertices, or
                     // it is not taken as a mesh.
                     E->SetFlags(16 | 1);
                     E->SetMeshM(2);
                     E->SetMeshN(2);
                     AddVertices(*E, {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {1, 1, 1}});
                     return E;
                   }});
      C.push_back({"polyface", [=](TcdDXFLineType* T) {
                     auto E = Styled<TcdDXFPolyline>(D(T), Down, 0);
                     E->SetFlags(64);
                     // Three position vertices (flag 192) and one face record (flag 128), which
                     // refers to them by numbers starting at 1.
                     E->SetMeshM(3);
                     E->SetMeshN(1);
                     for (TCADPoint3D P : {TCADPoint3D{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) AddVertex(*E, P, 0, 0, 0, 192);
                     TcdDXFVertex* F = AddVertex(*E, {}, 0, 0, 0, 128);
                     F->SetFaceIndex1(1);
                     F->SetFaceIndex2(2);
                     F->SetFaceIndex3(3);
                     return E;
                   }});
      C.push_back({"spline", [=](TcdDXFLineType* T) {
                     auto E = Styled<TcdDXFSpline>(D(T), Down, Thick);
                     E->ControlPoints = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}, {6, 1, 0}};
                     // Nine knots for five control points fit a cubic: 5 + 3 + 1. The weight of 2
                     // makes the curve rational.
                     E->Knots = {0, 0, 0, 0, 0.5f, 1, 1, 1, 1};
                     E->Weights = {1, 2, 1, 1, 1};
                     return E;
                   }});
      C.push_back({"fit spline", [=](TcdDXFLineType* T) {
                     auto E = Styled<TcdDXFSpline>(D(T), false, Thick);
                     // The second and third points coincide, so one chord has length zero.
                     E->FitPoints = {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, {4, 3, 0}};
                     E->StartTangent = {1, 0, 0};
                     return E;
                   }});
      C.push_back({"circle", [=](TcdDXFLineType* T) {
                     auto E = Styled<TcdDXFCircle>(D(T), Down, Thick);
                     E->SetPoint({3, 4, 5});
                     E->SetRadius(2);
                     return E;
                   }});
      C.push_back({"arc", [=](TcdDXFLineType* T) {
                     auto E = Styled<TcdDXFArc>(D(T), Down, Thick);
                     E->SetPoint({3, 4, 5});
                     E->SetRadius(2);
                     // Runs through 0 degrees: from 300 to 45 is a sweep of 105.
                     E->SetStartAngle(300);
                     E->SetEndAngle(45);
                     return E;
                   }});
      C.push_back({"ellipse", [=](TcdDXFLineType* T) {
                     auto E = Styled<TcdDXFEllipse>(D(T), Down, Thick);
                     E->SetPoint({3, 4, 5});
                     E->SetMajorAxisEnd({2, 1, 0});
                     E->SetRatio(0.4);
                     E->SetStartAngle(30);
                     E->SetEndAngle(250);
                     return E;
                   }});
    }
  return C;
}

TEST(CADRefinish, FinishingAgainGivesTheSameResult) {
  // Dash, gap, dot, gap: the zero entry is the dot, and one pattern is 1.0 long.
  auto Dashed = MakeLineType({0.6f, -0.2f, 0.0f, -0.2f});
  Integer Index = 0;
  for (const TCase& Case : Cases()) {
    // The number tells apart cases with the same name. For example, #20 is 15 + 5: the second pass
    // (not Down, dashed), sixth entry, the open wide polyline.
    SCOPED_TRACE(std::string(Case.Name) + " #" + std::to_string(Index++));
    TcdDXFConverter C;
    // Mode 2 with the circle (32) and the square (64), so the point's shape depends on the number
    // of circle parts as well.
    C.SetPDMode(2 | 32 | 64);
    auto E = Case.Make(Dashed.get());
    C.FinishEntityLoading(E.get());
    // Later results are compared with this first one, not with their predecessor, so small drifts
    // cannot add up unseen.
    const TSnapshot Once = Take(*E);
    C.FinishEntityLoading(E.get());
    EXPECT_TRUE(Take(*E) == Once);
    C.FinishEntityLoading(E.get());
    EXPECT_TRUE(Take(*E) == Once);

    // Through another precision and back.
    if (E->FlatteningUse() & CADUsesCircleParts) {
      C.SetNumberOfCircleParts(94);
      // The entity was not added to any block of C, so the test finishes it itself after each
      // change.
      E->FinishLoading(&C);
      // Has to be the count C started with, because the snapshot was taken under it. If that
      // default changes, this number must follow.
      C.SetNumberOfCircleParts(47);
      E->FinishLoading(&C);
      EXPECT_TRUE(Take(*E) == Once);
    }
    if (E->FlatteningUse() & CADUsesSplineParts) {
      C.SetNumberOfSplineParts(50);
      E->FinishLoading(&C);
      // As above, 24 has to be the converter's initial number of spline parts.
      C.SetNumberOfSplineParts(24);
      E->FinishLoading(&C);
      EXPECT_TRUE(Take(*E) == Once);
    }
  }
}

TEST(CADRefinish, TheDrawingRefinishesItsCurvesWhenThePrecisionChanges) {
  TcdDXFConverter C;
  TcdDXFBlock* Model = C.ModelLayout()->Block();
  auto Circle = std::make_unique<TcdDXFCircle>();
  Circle->SetRadius(1);
  // The block takes over the entity below, so a plain pointer is kept for looking at it
  // afterwards.
  TcdDXFCircle* Raw = Circle.get();
  // AppendChildEntity takes a reference to a base class pointer, so the circle moves into one
  // first.
  std::unique_ptr<TcdDXFEntity> E = std::move(Circle);
  ASSERT_TRUE(Model->AppendChildEntity(E));
  C.FinishEntityLoading(Raw);
  // A full circle of 47 parts has 48 points, the start being repeated at the end.
  EXPECT_EQ(Raw->CurvePoints().size(), 48u);
  C.SetNumberOfCircleParts(94);
  // 94 parts and the closing point. The test does not finish the circle again itself, so the new
  // count has to reach it through the drawing.
  EXPECT_EQ(Raw->CurvePoints().size(), 95u);
}

}  // namespace
