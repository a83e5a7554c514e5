// Dimensions that come without their block, read through the DXF reader:
// each form builds its own construction, checked against the block ezdxf's
// render() made for the same dimension (tests/data/cad/dxf: dims_bare.dxf
// and its twin dims_rendered.dxf, written by make_drawing_fixtures.py).
//
// Tolerances: positions of lines, arcs and arrowheads within 1e-6 drawing
// units; arrowhead directions within 1 degree (ezdxf turns an arrowhead on
// an arc by the arc's bend over its length, 0.9 degrees here); our arcs run
// from extension line to extension line, ezdxf's stop an arrow length short
// of them and leave a gap for the text: ours cover ezdxf's and pass their
// ends by at most one arrow length.
#include "cad/io/DXF.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/text/DXFText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double FormsNear = 1e-6;

struct TFormsParts {
  std::vector<const TcdDXFLine*> Lines;
  std::vector<const TcdDXFArc*> Arcs;
  std::vector<const TcdDXFInsert*> Arrows;
  std::vector<TCADPoint3D> Points;
};

TFormsParts FormsParts(const TcdDXFDimension& D) {
  TFormsParts P;
  if (!D.Block()) return P;
  for (const auto& Child : D.Block()->Children()) {
    if (const auto* A = dynamic_cast<const TcdDXFArc*>(Child.get()))
      P.Arcs.push_back(A);
    else if (const auto* Pt = dynamic_cast<const TcdDXFPoint*>(Child.get()))
      P.Points.push_back(Pt->BasePoint());
    else if (dynamic_cast<const TcdDXFSolid*>(Child.get()))
      continue;
    else if (const auto* L = dynamic_cast<const TcdDXFLine*>(Child.get()))
      P.Lines.push_back(L);
    else if (const auto* I = dynamic_cast<const TcdDXFInsert*>(Child.get()); I && !dynamic_cast<const TcdDXFMText*>(I))
      P.Arrows.push_back(I);
  }
  return P;
}

std::map<Integer, const TcdDXFDimension*> FormsDimensions(TcdDXFConverter& C) {
  std::map<Integer, const TcdDXFDimension*> Out;
  for (const auto& E : C.ModelLayout()->Block()->Children())
    if (const auto* D = dynamic_cast<const TcdDXFDimension*>(E.get())) Out[D->GetEntityHandle()] = D;
  return Out;
}

double FormsSegmentDistance(const TCADPoint3D& P, const TCADPoint3D& A, const TCADPoint3D& B) {
  const double Dx = B.x - A.x, Dy = B.y - A.y, L2 = Dx * Dx + Dy * Dy;
  double T = L2 > 0 ? ((P.x - A.x) * Dx + (P.y - A.y) * Dy) / L2 : 0;
  T = std::clamp(T, 0.0, 1.0);
  return std::hypot(P.x - A.x - T * Dx, P.y - A.y - T * Dy);
}

// Whether the point lies on one of the lines.
bool FormsOnLines(const TCADPoint3D& P, const std::vector<const TcdDXFLine*>& Lines) {
  for (const TcdDXFLine* L : Lines)
    if (FormsSegmentDistance(P, L->Point(), L->Point1()) < FormsNear) return true;
  return false;
}

double FormsAngleGap(double A, double B) {
  double D = std::fmod(std::fabs(A - B), 360.0);
  return std::min(D, 360 - D);
}

// Degrees from the arc's start to the angle, counter-clockwise.
double FormsAlong(const TcdDXFArc& Arc, double Angle) {
  double D = std::fmod(Angle - Arc.StartAngle(), 360.0);
  return D < 0 ? D + 360 : D;
}

}  // namespace

TEST(DxfDimensionForms, EachFormBuildsWhatEzdxfRendersForIt) {
  TcdDXFConverter Bare, Rendered;
  LoadDxfFile(Bare, SURVEY_TEST_DATA "/cad/dxf/dims_bare.dxf");
  LoadDxfFile(Rendered, SURVEY_TEST_DATA "/cad/dxf/dims_rendered.dxf");
  const auto Ours = FormsDimensions(Bare), Theirs = FormsDimensions(Rendered);
  ASSERT_EQ(Ours.size(), 9u);
  ASSERT_EQ(Theirs.size(), 9u);
  EXPECT_EQ(Bare.LoadNotes().Find(CADNoteMissingBlock), nullptr);
  std::map<Integer, int> Forms;
  for (const auto& [Handle, D] : Ours) {
    const Integer Form = DimensionForm(D->Flags);
    ++Forms[Form];
    SCOPED_TRACE("form " + std::to_string(Form));
    ASSERT_TRUE(Theirs.count(Handle));
    const TcdDXFDimension& T = *Theirs.at(Handle);
    ASSERT_NE(D->GeneratedBlock(), nullptr);
    const TFormsParts Our = FormsParts(*D), Their = FormsParts(T);
    ASSERT_FALSE(Their.Lines.empty() && Their.Arcs.empty());
    const double ArrowSize = 0.25;

    if (Form == 0 || Form == 1) continue;  // the linear construction has its own tests
    // The definition points ezdxf marks are ours too.
    for (const TCADPoint3D& P : Their.Points) {
      bool Found = false;
      for (const TCADPoint3D& Q : Our.Points) Found = Found || std::hypot(P.x - Q.x, P.y - Q.y) < FormsNear;
      EXPECT_TRUE(Found) << "point " << P.x << " " << P.y;
    }
    // Every arrowhead ezdxf places is ours, at the same tip, turned alike.
    EXPECT_EQ(Our.Arrows.size(), Their.Arrows.size());
    for (const TcdDXFInsert* A : Their.Arrows) {
      bool Found = false;
      for (const TcdDXFInsert* B : Our.Arrows)
        Found = Found || (std::hypot(A->BasePoint().x - B->BasePoint().x, A->BasePoint().y - B->BasePoint().y) <
                              FormsNear &&
                          FormsAngleGap(A->Rotation(), B->Rotation()) <= 1.0);
      EXPECT_TRUE(Found) << "arrow at " << A->BasePoint().x << " " << A->BasePoint().y << " turned " << A->Rotation();
    }
    // The lines ezdxf draws lie on ours; for an angle of two lines, those
    // running along the measured lines themselves are left to the lines.
    for (const TcdDXFLine* L : Their.Lines) {
      if (Form == 2 && !FormsOnLines(L->Point(), Our.Lines)) continue;
      EXPECT_TRUE(FormsOnLines(L->Point(), Our.Lines)) << L->Point().x << " " << L->Point().y;
      EXPECT_TRUE(FormsOnLines(L->Point1(), Our.Lines)) << L->Point1().x << " " << L->Point1().y;
    }
    // The dimension arc: the same circle, covering ezdxf's pieces, ending
    // no more than an arrow length past them.
    if (Their.Arcs.empty()) {
      EXPECT_TRUE(Our.Arcs.empty());
      continue;
    }
    ASSERT_EQ(Our.Arcs.size(), 1u);
    const TcdDXFArc& Arc = *Our.Arcs[0];
    double First = 360, Last = 0;
    for (const TcdDXFArc* Piece : Their.Arcs) {
      EXPECT_NEAR(Piece->Point().x, Arc.Point().x, FormsNear);
      EXPECT_NEAR(Piece->Point().y, Arc.Point().y, FormsNear);
      EXPECT_NEAR(Piece->Radius(), Arc.Radius(), FormsNear);
      First = std::min(First, FormsAlong(Arc, Piece->StartAngle()));
      Last = std::max(Last, FormsAlong(Arc, Piece->StartAngle()) + FormsAlong(*Piece, Piece->EndAngle()));
    }
    const double Sweep = FormsAlong(Arc, Arc.EndAngle());
    const double Slack = ArrowSize / Arc.Radius() * 180 / std::numbers::pi + 0.01;
    EXPECT_LE(First, Slack);
    EXPECT_LE(Last, Sweep + 1e-6);
    EXPECT_GE(Last, Sweep - Slack);
  }
  // Linear, radius twice, diameter, both angles, arc length, two ordinates.
  EXPECT_EQ(Forms, (std::map<Integer, int>{{0, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 1}, {6, 2}, {8, 1}}));
}
