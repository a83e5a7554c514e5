// The 3-D solids of the device canvas: faces are projected polygons, and a
// face turned away from the viewer is left out.
#include "chart/engine/canvas/PlotCanvas.h"

#include "chart/engine/canvas/PlotCanvasInternal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace plotcanvas;

namespace {
// The cross product of the edges from B to A and from B to C; its sign tells which way the three
// projected corners turn. Widening the first factor to Int64 keeps large products from
// overflowing.
Int64 Cross(TPoint A, TPoint B, TPoint C) {
  return Int64(A.X - B.X) * (C.Y - B.Y) - Int64(C.X - B.X) * (A.Y - B.Y);
}

// The colour the sides are shaded from, taken once per solid.
TColor BaseColor(TPlotCanvas* C) {
  return C->Brush()->Style() == bsSolid ? C->Brush()->Color() : C->QueryBackColor();
}

// Writes the colour back where BaseColor read it: into a solid brush, otherwise into the back
// colour. The two functions must keep the same test.
void PutBaseColor(TPlotCanvas* C, TColor Base) {
  if (C->Brush()->Style() == bsSolid) C->Brush()->SetColor(Base);
  else C->ApplyBackColor(Base);
}
}  // namespace

// Either the Z0 or the Z1 face is filled first, then right, left, top and bottom, each tested
// after projection. A clear brush turns these tests off, so that the edges behind show too.
void TPlotCanvas3D::BoxShape(Integer Left, Integer Right, Integer Top, Integer Bottom, Integer Z0, Integer Z1,
                             bool DarkSides) {
  const bool Clear = FBrush->Style() == bsClear;
  const TColor Base = BaseColor(this);
  QuadOf({Left, Top, Z0}, {Right, Top, Z0}, {Right, Bottom, Z0}, {Left, Bottom, Z0});
  // CurrentQuad already holds the Z0 face; if that one is turned away, the Z1 face replaces it, so
  // one of the two is filled. It takes the undarkened colour, as DarkenFill comes later.
  if (!(Clear || QuadCullValue() > 0))
    QuadOf({Left, Top, Z1}, {Right, Top, Z1}, {Right, Bottom, Z1}, {Left, Bottom, Z1});
  FillProjectedQuad();

  QuadOf({Right, Top, Z0}, {Right, Top, Z1}, {Right, Bottom, Z1}, {Right, Bottom, Z0});
  if (Clear || QuadCullValue() > 0) {
    if (DarkSides) DarkenFill(Base, PlotDarkerAmount);
    FillProjectedQuad();
  }

  QuadOf({Left, Top, Z0}, {Left, Top, Z1}, {Left, Bottom, Z1}, {Left, Bottom, Z0});
  const TFourPoints& Q = CurrentQuad;
  // Positive when the Z1 edge lies to the left of the Z0 edge on screen: corner 0 at (0,0), 1 at
  // (-5,-5) and 3 at (0,20) give 0 * -5 - (-5 * 20) = 100, and the face is drawn.
  if (Clear || Int64(Q[3].X - Q[0].X) * (Q[1].Y - Q[0].Y) - Int64(Q[1].X - Q[0].X) * (Q[3].Y - Q[0].Y) > 0) {
    if (DarkSides) DarkenFill(Base, PlotDarkerAmount);
    FillProjectedQuad();
  }

  QuadOf({Left, Top, Z0}, {Right, Top, Z0}, {Right, Top, Z1}, {Left, Top, Z1});
  if (Clear || Cross(CurrentQuad[0], CurrentQuad[1], CurrentQuad[2]) > 0) {
    if (DarkSides) DarkenFill(Base, PlotDarkAmount);
    FillProjectedQuad();
  }

  QuadOf({Left, Bottom, Z0}, {Left, Bottom, Z1}, {Right, Bottom, Z1}, {Right, Bottom, Z0});
  if (Clear || QuadCullValue() < 0) {
    if (DarkSides) DarkenFill(Base, PlotDarkAmount);
    FillProjectedQuad();
  }
}

// Joins two rings of Sides points by strips and closes them with a cap. The base ring lies at
// Bottom, or at Left when horizontal; TopPercent scales the other one, so 100 gives a cylinder and
// 0 a cone with a sharp tip.
void TPlotCanvas3D::ConeShape(bool Vertical, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer Z0,
                              Integer Z1, bool DarkSides, Integer TopPercent) {
  const Integer Sides = std::max(3, PlotConeSides);
  const bool Clear = FBrush->Style() == bsClear;
  const TColor Base = BaseColor(this);
  const Integer Radius = Vertical ? (Right - Left) / 2 : (Bottom - Top) / 2;
  const Integer Center = Vertical ? (Left + Right) / 2 : (Top + Bottom) / 2;
  const Integer RZ = (Z1 - Z0) / 2, CZ = (Z0 + Z1) / 2;
  const Integer TopRadius = R(Radius * TopPercent / 100.0), TopRZ = R(RZ * TopPercent / 100.0);
  std::vector<TPoint3D> BaseRing(Sides), TopRing(Sides);
  for (Integer K = 1; K <= Sides; ++K) {
    const Double A = (K - (Vertical ? 4 : 5)) * 2 * std::numbers::pi / Sides;
    const Double S = std::sin(A), C = std::cos(A);
    if (Vertical) {
      BaseRing[K - 1] = {R(Radius * S) + Center, Bottom, CZ - R(RZ * C)};
      TopRing[K - 1] = {R(TopRadius * S) + Center, Top, CZ - R(TopRZ * C)};
    } else {
      BaseRing[K - 1] = {Left, R(Radius * S) + Center, CZ - R(RZ * C)};
      TopRing[K - 1] = {Right, R(TopRadius * S) + Center, CZ - R(TopRZ * C)};
    }
  }
  // Leaves the strip in CurrentQuad, so FillProjectedQuad must follow before the next call. With
  // TopPercent 0 corners 0 and 3 coincide, but the three corners tested still span a triangle.
  auto Side = [&](Integer A, Integer B) {
    QuadOf(TopRing[A], BaseRing[A], BaseRing[B], TopRing[B]);
    return Clear || !TriangleFacesAway(CurrentQuad[0], CurrentQuad[1], CurrentQuad[2]);
  };
  for (Integer I = 1; I < Sides; ++I) {
    if (Side(I - 1, I)) {
      // The step is an integer: 16 sides give 256 / 32 = 8, so the amounts run 0, 8, 16 and so on
      // up to 112.
      if (DarkSides) DarkenFill(Base, 256 / (2 * Sides) * (I - 1));
      FillProjectedQuad();
    }
  }
  if (Side(Sides - 1, 0)) FillProjectedQuad();
  // The cap: the top ring, or for a horizontal shape seen from its left the
  // base ring with its full radii at x = left.
  const std::vector<TPoint3D>* Ring = &TopRing;
  if (!Vertical && TriangleFacesAway(Proj(0, 0, 0), Proj(0, 10, 0), Proj(0, 10, 10))) Ring = &BaseRing;
  std::vector<TPoint> Cap(Sides);
  for (Integer K = 0; K < Sides; ++K) Cap[K] = Proj((*Ring)[K].X, (*Ring)[K].Y, (*Ring)[K].Z);
  if (DarkSides) DarkenFill(Base, PlotDarkAmount);
  // PolygonPoints takes the index of the last point, not the count.
  PolygonPoints(Cap.data(), Sides - 1);
}

// The apex lies at Top, or at Right when horizontal, and the base at the opposite end. Swapped
// ends reverse the winding of the faces, which is why the facing tests are combined with Up or
// Forward.
void TPlotCanvas3D::PyramidShape(bool Vertical, Integer Left, Integer Top, Integer Right, Integer Bottom,
                                 Integer Z0, Integer Z1, bool DarkSides) {
  const TColor Base = BaseColor(this);
  // Projects the three corners, doubles the last to fill the four places, and returns the facing.
  // Draw then uses the first three, so it must follow its own Tri call.
  auto Tri = [&](TPoint3D A, TPoint3D B, TPoint3D C) {
    CurrentQuad = {Proj(A.X, A.Y, A.Z), Proj(B.X, B.Y, B.Z), Proj(C.X, C.Y, C.Z), Proj(C.X, C.Y, C.Z)};
    return TriangleFacesAway(CurrentQuad[0], CurrentQuad[1], CurrentQuad[2]);
  };
  auto Draw = [&] { PolygonPoints(CurrentQuad.data(), 2); };
  if (Vertical) {
    if (Top == Bottom) return;
    const bool Up = Top < Bottom;
    const TPoint3D Apex{(Left + Right) / 2, Top, (Z0 + Z1) / 2};
    Tri({Left, Bottom, Z0}, {Right, Bottom, Z0}, Apex);
    Draw();
    if (Tri({Left, Bottom, Z0}, Apex, {Left, Bottom, Z1}) != Up) Draw();
    if (DarkSides) DarkenFill(Base, PlotDarkerAmount);
    if (Tri({Right, Bottom, Z0}, Apex, {Right, Bottom, Z1}) == Up) Draw();
    if (Up && Tri(Apex, {Left, Bottom, Z1}, {Right, Bottom, Z1})) Draw();
    bool Away = TriangleFacesAway(Proj(Left, Bottom, Z0), Proj(Right, Bottom, Z0), Proj(Left, Bottom, Z1));
    if (!Up) Away = !Away;
    if (Away) {
      if (DarkSides) DarkenFill(Base, PlotDarkAmount);
      HorizontalPlane3D(Left, Bottom, Right, Z0, Z1);
    }
    return;
  }
  if (Right == Left) return;
  const bool Forward = Left < Right;
  const TPoint3D Apex{Right, (Top + Bottom) / 2, (Z0 + Z1) / 2};
  Tri({Left, Top, Z0}, {Left, Bottom, Z0}, Apex);
  Draw();
  if (Tri({Left, Top, Z1}, Apex, {Left, Bottom, Z1}) != Forward) Draw();
  if (DarkSides) DarkenFill(Base, PlotDarkAmount);
  if (Tri({Left, Top, Z0}, Apex, {Left, Top, Z1}) != Forward) Draw();
  if (Tri({Left, Bottom, Z1}, Apex, {Left, Bottom, Z0}) != Forward) Draw();
  bool Away = TriangleFacesAway(Proj(Left, Top, Z0), Proj(Left, Bottom, Z0), Proj(Left, Top, Z1));
  if (Left >= Right) Away = !Away;
  if (Away) {
    if (DarkSides) DarkenFill(Base, PlotDarkerAmount);
    SidePlane3D(Left, Top, Bottom, Z0, Z1);
  }
}

// TX and TZ are half the top's width and depth about the centre of the base. Faces are painted
// over one another: the horizontal face at the larger y first, the sloping sides next, the one at
// the smaller y last.
void TPlotCanvas3D::TruncatedPyramid(const TRect& Rc, Integer Z0, Integer Z1, Integer TX, Integer TZ) {
  const Integer CX = (Rc.Left + Rc.Right) / 2, CZ = (Z0 + Z1) / 2;
  const Integer Top = Rc.Top, Bottom = Rc.Bottom;
  auto TopFace = [&] {
    if (TX != 0) HorizontalPlane3D(CX - TX, Top, CX + TX, CZ - TZ, CZ + TZ);
  };
  if (Top < Bottom) HorizontalPlane3D(Rc.Left, Bottom, Rc.Right, Z0, Z1);
  else TopFace();
  // D1 is the depth at the top edge and D2 the depth at the bottom edge.
  auto FrontBack = [&](Integer D1, Integer D2) {
    const TFourPoints P{TPoint{CX - TX, Top}, TPoint{CX + TX, Top}, TPoint{Rc.Right, Bottom}, TPoint{Rc.Left, Bottom}};
    const TFourPoints Q{ProjectDouble(P[0].X, P[0].Y, D1), ProjectDouble(P[1].X, P[1].Y, D1),
                        ProjectDouble(P[2].X, P[2].Y, D2), ProjectDouble(P[3].X, P[3].Y, D2)};
    // With Z0 0, Z1 100 and TZ 10 the first call has D1 60 and D2 100, so Normal is true if Top <
    // Bottom; the second has 40 and 0, so Normal is false there.
    const bool Normal = (D1 < D2 && D1 >= 1 && Top < Bottom) || (D2 < D1 && Bottom < Top);
    if (TriangleFacesAway(Q[1], Q[2], Q[3]) != Normal) QuadBetweenDepths(P, D1, D2);
  };
  auto LeftRight = [&](Integer XB, Integer XT) {
    QuadOf({XT, Top, CZ - TZ}, {XT, Top, CZ + TZ}, {XB, Bottom, Z1}, {XB, Bottom, Z0});
    const bool Normal = (XT < XB && Top < Bottom) || (XB < XT && Bottom < Top);
    if (TriangleFacesAway(CurrentQuad[3], CurrentQuad[2], CurrentQuad[1]) != Normal) FillProjectedQuad();
  };
  FrontBack(CZ + TZ, Z1);
  if (TX != 0 || Z0 != Z1) {
    LeftRight(Rc.Left, CX - TX);
    FrontBack(CZ - TZ, Z0);
    LeftRight(Rc.Right, CX + TX);
  }
  if (Top < Bottom) TopFace();
  else HorizontalPlane3D(Rc.Left, Bottom, Rc.Right, Z0, Z1);
}

// The arc is sampled at both depths and then painted in order: the donut's inner wall, the cut
// sides, the Z1 face and last the outer wall. Angles are in radians.
void TPlotCanvas3D::PieSlice3D(Integer XC, Integer YC, Integer XRadius, Integer YRadius, Integer Z0, Integer Z1,
                               Double StartAngle, Double EndAngle, bool DarkSides, bool DrawSides,
                               Integer DonutPercent, TCustomPlotGradient* Gradient) {
  const Double Degrees = std::fabs(EndAngle - StartAngle) * 180 / std::numbers::pi;
  // About one point for two degrees, plus 2: 90 degrees give 47 points, a full circle the limit of
  // 96. N is at least 2, so N - 1 below is not zero.
  const Integer N = std::min(R(Degrees / 2), 94) + 2;
  const Double Step = (EndAngle - StartAngle) / (N - 1);
  std::vector<TPoint> Face(N), Back(N), InFace(N), InBack(N);
  const bool Donut = DonutPercent > 0;
  const Double IX = XRadius * DonutPercent / 100.0, IY = YRadius * DonutPercent / 100.0;
  for (Integer I = 0; I < N; ++I) {
    const Double A = StartAngle + I * Step, C = std::cos(A), S = std::sin(A);
    Face[I] = ProjectDouble(XC + XRadius * C, YC - YRadius * S, Z1);
    Back[I] = ProjectDouble(XC + XRadius * C, YC - YRadius * S, Z0);
    if (Donut) {
      InFace[I] = ProjectDouble(XC + IX * C, YC - IY * S, Z1);
      InBack[I] = ProjectDouble(XC + IX * C, YC - IY * S, Z0);
    }
  }
  const TPoint Centre = Proj(XC, YC, Z1), CentreBack = Proj(XC, YC, Z0);
  const TColor Base = BaseColor(this);
  if (Donut) {
    std::vector<TPoint> Hole;
    for (Integer I = N - 1; I >= 0; --I) Hole.push_back(InFace[I]);
    for (Integer I = 0; I < N; ++I) Hole.push_back(InBack[I]);
    if (DarkSides) DarkenFill(Base, 32);
    PolygonOf(Hole);
  }
  if (DrawSides) {
    auto SideQuad = [&](Integer I) {
      const TPoint In = Donut ? InFace[I] : Centre, InB = Donut ? InBack[I] : CentreBack;
      CurrentQuad = {In, Face[I], Back[I], InB};
      if (DarkSides) DarkenFill(Base, 32);
      FillProjectedQuad();
    };
    if (Face[N - 1].X < FXScreen) SideQuad(N - 1);
    if (Face[0].X > FXScreen) SideQuad(0);
  }
  // The hole and the sides may have left a darker colour; the face needs the base colour again.
  PutBaseColor(this, Base);
  std::vector<TPoint> Shape;
  if (Donut) {
    Shape = Face;
    for (Integer I = N - 1; I >= 0; --I) Shape.push_back(InFace[I]);
    Shape.push_back(Face[0]);
  } else {
    Shape.push_back(Centre);
    Shape.insert(Shape.end(), Face.begin(), Face.end());
  }
  auto FillShape = [&](std::vector<TPoint> Poly) {
    if (Gradient) {
      const TRect Bounds = PolygonBounds(Poly.data(), static_cast<Integer>(Poly.size()));
      std::vector<TPoint> Clip = Poly;
      // The gradient fills a rectangle, so the polygon becomes the clip first. RestoreClip must
      // come before the next shape, as the unit keeps one saved clip. The outline then uses a
      // clear brush, which leaves the gradient visible.
      ClipToPolygon(Clip.data(), static_cast<Integer>(Clip.size()));
      Gradient->FillGradientRect(this, Bounds);
      RestoreClip();
      if (FPen->Style() != psClear) {
        const TBrushStyle Old = FBrush->Style();
        FBrush->SetStyle(bsClear);
        PolygonOf(Poly);
        FBrush->SetStyle(Old);
      }
    } else {
      PolygonOf(Poly);
    }
  };
  FillShape(Shape);
  // The outer wall shows where the arc runs to the right on screen.
  auto X = [&](Integer I) { return Face[I - 1].X; };  // 1-based as the walk reads
  auto Wall = [&](Integer From, Integer To) {
    std::vector<TPoint> Poly;
    for (Integer I = From; I <= To; ++I) Poly.push_back(Face[I - 1]);
    for (Integer I = To; I >= From; --I) Poly.push_back(Back[I - 1]);
    if (DarkSides) DarkenFill(Base, 32);
    FillShape(Poly);
  };
  Integer Open = 0;
  // Finds the 1-based start of the first step to the right; with none, no outer wall shows.
  for (Integer I = 2; I <= N; ++I)
    if (X(I) > X(I - 1)) {
      Open = I - 1;
      break;
    }
  if (Open == 0) return;
  // A run takes in the first point that turns back left: the wall reaches
  // the arc's rightmost step instead of stopping one step short.
  Integer End = 0;
  for (Integer J = Open + 2; J < N; ++J)
    if (X(J) < X(J - 1)) {
      End = J;
      break;
    }
  bool EndedAtN = false;
  if (End > 0) Wall(Open, End);
  else if (X(N) >= X(N - 1)) {
    Wall(Open, N);
    EndedAtN = true;
  }
  // A long arc can turn right again at its end. For X 5, 8, 7, 3, 6, 9 the first wall covers
  // points 1 to 3, and the walk back from 6 stops at 4, giving a second wall from 4 to 6.
  if (!EndedAtN && X(N) > X(N - 1)) {
    Integer K = N - 1;
    while (K > 1 && X(K) > X(K - 1)) --K;
    if (K > 1) Wall(K, N);
  }
}

// Works in a frame turned along the arrow, with Along and Across coordinates; Back turns a point
// back and projects it at depth Z. From (0,0) to (30,40) gives L 50, Cs 0.6, Sn -0.8, AlongTo 50
// and AcrossTo 0.
void TPlotCanvas3D::Arrow3D(bool Filled, TPoint From, TPoint To, Integer HeadWidth, Integer HeadLength, Integer Z,
                            Double ShaftPercent) {
  const Double Dx = To.X - From.X, Dy = From.Y - To.Y;
  const Double L = std::sqrt(Dx * Dx + Dy * Dy);
  if (L == 0) return;
  HeadLength = std::min(HeadLength, R(L));
  const Double Cs = Dx / L, Sn = Dy / L;
  const Double AlongTo = To.X * Cs - To.Y * Sn, AcrossTo = To.X * Sn + To.Y * Cs;
  const Double AlongFrom = From.X * Cs - From.Y * Sn, AcrossFrom = From.X * Sn + From.Y * Cs;
  auto Back = [&](Double Along, Double Across) {
    return Proj(R(Along * Cs + Across * Sn), R(-Along * Sn + Across * Cs), Z);
  };
  const Double HeadBase = AlongTo - HeadLength;
  const TPoint C1 = Back(HeadBase, AcrossTo + HeadWidth / 2.0), C2 = Back(HeadBase, AcrossTo - HeadWidth / 2.0);
  const TPoint PTo = Proj(To.X, To.Y, Z), PFrom = Proj(From.X, From.Y, Z);
  if (!Filled) {
    HDC Dc = DeviceContext();
    MoveToEx(Dc, PFrom.X, PFrom.Y);
    FCanvas->LineTo(PTo.X, PTo.Y);
    FCanvas->LineTo(C1.X, C1.Y);
    MoveToEx(Dc, PTo.X, PTo.Y);
    FCanvas->LineTo(C2.X, C2.Y);
    return;
  }
  // Half the shaft's width: HeadWidth 20 at 50 percent gives 5 to either side of the line.
  const Double SW = HeadWidth * ShaftPercent * 0.005;
  const TPoint P[7] = {Back(AlongFrom, AcrossFrom + SW), Back(AlongFrom, AcrossFrom - SW), Back(HeadBase, AcrossTo - SW),
                       C2, PTo, C1, Back(HeadBase, AcrossTo + SW)};
  PolygonPoints(P, 6);
}
