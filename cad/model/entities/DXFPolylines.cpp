// Vertices and polylines: bulge arcs, meshes, dash pieces, thickness copies,
// boxes and the wide outline.
#include "cad/model/entities/DXFCurves.h"

#include "cad/model/entities/CurveSampling.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <typeinfo>

namespace {

std::atomic<Int64> CurvePasses{0};
std::atomic<Int64> ArcPointsMade{0};

constexpr Double TwoPi = 2 * std::numbers::pi;

// Angle of P about C in 0 .. 2 pi.
Double AngleAbout(const TCADPoint3D& P, const TCADPoint3D& C) {
  Double A = std::atan2(P.y - C.y, P.x - C.x);
  if (A < 0) A += TwoPi;
  return A;
}

// The signed angle a bulge arc turns through (a bulge is the tangent of a
// quarter of it): from the start point's angle about the centre to the end
// point's, counter-clockwise when positive.
Double ArcSweep(Double B) { return 4 * std::atan(B); }

// A bulge that is not finite, or too small to bend anything, is straight.
bool IsArcBulge(Double B) { return std::isfinite(B) && std::fabs(B) >= 1e-10; }

// The centre of the arc from P to Q with bulge B (xy; z of P).
TCADPoint3D BulgeCentre(const TCADPoint3D& P, const TCADPoint3D& Q, Double B, Double* Radius = nullptr) {
  const Double MX = (P.x + Q.x) / 2, MY = (P.y + Q.y) / 2;
  const Double F = (1 - B * B) / 2 / B;
  const TCADPoint3D C{MX + F * (P.y - MY), MY - F * (P.x - MX), P.z};
  if (Radius) *Radius = std::hypot(MX - B * (P.y - MY) - C.x, MY + B * (P.x - MX) - C.y);
  return C;
}

// Direction angle from A to B in degrees, 0..360.
Double DirectionAngle(const TCADPoint3D& A, const TCADPoint3D& B) {
  Double D = std::atan2(B.y - A.y, B.x - A.x) * 180 / std::numbers::pi;
  if (D < 0) D += 360;
  return D;
}

// The angle between two directions, 0..180 degrees.
Double AngleBetween(Double A, Double B) {
  Double D = std::fabs(A - B);
  if (D > 180) D = 360 - D;
  return D;
}

TCADBox3D LineBox(const TCADPoint3D& A, const TCADPoint3D& B) { return {A.x, A.y, 0, B.x, B.y, 0}; }

// Spline frame control points and face records are no points of the curve.
bool IsDrawnVertex(const TcdDXFVertex& V) { return !V.IsFrameControlPoint() && !V.IsFaceRecord(); }

// The pieces of an arc of radius R over Sweep radians whose chords stray at
// most Tolerance from it (the sagitta R (1 - cos(a / 2)) of a piece over the
// angle a), at most Parts; Parts when Tolerance is 0 or less.
Integer ArcPieces(Double R, Double Sweep, Double Tolerance, Integer Parts) {
  if (!(Tolerance > 0) || !std::isfinite(R) || !std::isfinite(Sweep)) return Parts;
  const Double Step = 2 * std::acos(std::max(-1.0, 1 - Tolerance / R));
  const Double Pieces = std::ceil(std::fabs(Sweep) / Step);
  if (!(Pieces < Parts)) return Parts;
  return Pieces < 1 ? 1 : static_cast<Integer>(Pieces);
}

}  // namespace

TcdCurveWork PolylineCurveWork() {
  return {CurvePasses.load(std::memory_order_relaxed), ArcPointsMade.load(std::memory_order_relaxed)};
}

// --- TcdDXFVertex -----------------------------------------------------------------

void TcdDXFVertex::GetEntityBox(TCADBox3D& Box) const {
  InitEmptyBox(Box);
  ExtendBox3D(Box, FPoint);
}

void TcdDXFVertex::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFEntity::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFVertex*>(&Source);
  if (!S) return;
  FPoint = S->FPoint;
  FFaces = S->FFaces ? std::make_unique<std::array<Integer, 4>>(*S->FFaces) : nullptr;
  FBulge = S->FBulge;
  FEndWidth = S->FEndWidth;
  FFlags = S->FFlags;
  FStartWidth = S->FStartWidth;
}

void TcdDXFVertex::SetFaceIndex(Integer Which, Integer Value) {
  if (!FFaces) FFaces = std::make_unique<std::array<Integer, 4>>(std::array<Integer, 4>{});
  (*FFaces)[static_cast<size_t>(Which & 3)] = Value;
}

// --- TcdDXFPolyline ----------------------------------------------------------------

bool TcdDXFPolyline::AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) {
  if (!Entity) return false;
  const TcdDXFEntity& Child = *Entity;
  if (typeid(Child) != typeid(TcdDXFVertex)) return false;
  FVertices.push_back(std::move(static_cast<TcdDXFVertex&>(*Entity)));
  Entity.reset();
  return true;
}

void TcdDXFPolyline::AddVertex(const TCADPoint3D& Point, Single StartWidth, Single EndWidth, Double Bulge) {
  TcdDXFVertex& V = FVertices.emplace_back();
  V.SetPoint(Point);
  V.SetStartWidth(StartWidth);
  V.SetEndWidth(EndWidth);
  V.SetBulge(Bulge);
}

// A count the file states, true or not, sizes only a small first block: the
// vertices read grow the array from there. Thousands of polylines, each
// stating thousands of vertices and holding one, waited for their finishing
// with room for all they stated (gigabytes from a file of 600 KB).
void TcdDXFPolyline::ReserveVertices(Integer Count) {
  constexpr Integer Bound = 16;
  if (Count > 0) FVertices.reserve(FVertices.size() + static_cast<size_t>(std::min(Count, Bound)));
}

TcdDXFEntity* TcdDXFPolyline::ChildEntityAt(Integer Index) const { return VertexAt(Index); }

TcdDXFVertex* TcdDXFPolyline::VertexAt(Integer Index) const {
  if (Index < 0 || Index >= VertexCount())
    throw EListError("List index out of bounds (" + IntToStr(Index) + "), " + IntToStr(VertexCount()) +
                     " vertices");
  return const_cast<TcdDXFVertex*>(&FVertices[static_cast<size_t>(Index)]);
}

TCADPoint3D TcdDXFPolyline::PolyPoints(Integer Index) const {
  const auto& Points = CurvePoints();
  if (Index < 0 || static_cast<size_t>(Index) >= Points.size())
    throw EListError("List index out of bounds (" + IntToStr(Index) + "), " +
                     IntToStr(static_cast<Integer>(Points.size())) + " points");
  return Points[static_cast<size_t>(Index)];
}

void TcdDXFPolyline::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFPenLine::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFPolyline*>(&Source);
  if (!S) return;
  FVertices.clear();
  FVertices.reserve(S->FVertices.size());
  for (const TcdDXFVertex& V : S->FVertices) FVertices.emplace_back().AssignEntity(V);
  FFlags = S->FFlags;
  FMeshM = S->FMeshM;
  FMeshN = S->FMeshN;
  FDefaultStartWidth = S->FDefaultStartWidth;
  FDefaultEndWidth = S->FDefaultEndWidth;
  FConstantWidth = S->FConstantWidth;
}

bool TcdDXFPolyline::IsPolygonMesh() const {
  return FMeshM > 1 && FMeshN > 1 &&
         static_cast<Int64>(FMeshM) * static_cast<Int64>(FMeshN) == static_cast<Int64>(FCurvePoints.size());
}

bool TcdDXFPolyline::IsPolyfaceMesh() const {
  return FHasFaceList && FFlags == PolyfaceFlag && ((FMeshM > 1 && FMeshN > 0) || FFaceIndices.size() > 1);
}

bool TcdDXFPolyline::IsMeshByDefinition() const {
  return (FFlags & (PolygonMeshFlag | PolyfaceFlag)) != 0 || (FMeshM > 1 && FMeshN > 1);
}

Integer TcdDXFPolyline::CircleParts() const {
  return FConverter && FConverter->NumberOfCircleParts() > 0 ? FConverter->NumberOfCircleParts()
                                                              : CADCircleSegments;
}

void TcdDXFPolyline::ConvertFromOCS(TCADPoint3D& P) const {
  if (FExtrusion.x != 0 || FExtrusion.y != 0 || FExtrusion.z != 1) PointFromOCS(P, FExtrusion);
}

void TcdDXFPolyline::FinishLoading(TcdDXFConverter* Converter) {
  if (Converter) FConverter = Converter;
  // Vertices added one by one leave room behind: the array is kept at its size.
  if (FVertices.capacity() > FVertices.size()) FVertices.shrink_to_fit();
  FCurveMadeWhenDrawn = false;
  FBox = EmptyBox();
  EnsureLayer(Converter);
  // A thick closed polyline is drawn as a closed band (the painter reads
  // ClosedN). Meshes are told by their counts and flags: their curve, which
  // IsPolygonMesh counts, does not exist yet.
  if (HasThickness() && !IsMeshByDefinition() && Closed()) FFlags = ClosedNFlag;
  // The dashes of a plain polyline are cut when drawn, not here; so are its
  // curve points, which only the box would need: it is found from the
  // vertices and arcs (a curve of 10^6 arcs, made here and again when drawn,
  // was most of the time of a load and export).
  const bool Plain = IsPlainByDefinition();
  FDrawnFromVertices = Plain && static_cast<Int64>(FMeshM) * static_cast<Int64>(FMeshN) !=
                                    static_cast<Int64>(FVertices.size());
  if (FDrawnFromVertices) {
    FCurvePoints.clear();
    DropDerivedLists();
    FPatternIsCurve = CopiedScaledLines().IsSolidPattern();
  } else {
    FDashesWhenDrawn = Plain;
    RebuildCurvePoints();
    FDashesWhenDrawn = false;
  }
  ApplyLineTypePattern();
  if (HasThickness() && !IsPolygonMesh()) {
    TCADPoint3D Up{0, 0, FThickness};
    ConvertFromOCS(Up);
    auto Raise = [&Up](std::vector<TCADPoint3D>& List) {
      const size_t N = List.size();
      List.reserve(2 * N);
      for (size_t I = 0; I < N; ++I) List.push_back(AddOrSubtractPoint(List[I], Up, true));
    };
    if (!FPatternIsCurve) Raise(FOwnPattern.Items());
    Raise(FCurvePoints);
  }
  if (FDrawnFromVertices)
    VertexCurveBox(FBox);
  else
    cad_entities::PointListBox(FCurvePoints, FBox);
  if (FConstantWidth != 0 && !IsEmptyBox(FBox) && std::isfinite(FConstantWidth)) {
    const Double H = std::fabs(FConstantWidth) / 2;
    FBox.x1 -= H;
    FBox.x2 += H;
    FBox.y1 += H;
    FBox.y2 -= H;
  }
  // A wide band reaches past its centre line by up to half its width.
  if (!IsEmptyBox(FBox))
    for (const TCADPoint3D& P : FOutline)
      if (std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z)) ExtendBox3D(FBox, P);
  // A plain polyline (no mesh, faces, thickness or width) makes its curve,
  // and its dash pieces when dashed, again from the vertices when drawn: its
  // points, bulge arcs and dashes above all, are not held between drawings.
  // Curves of other classes (splines, leaders, circles) decide for
  // themselves.
  if (Plain && FOutline.empty() && !FHasFaceList) {
    FCurveMadeWhenDrawn = true;
    std::vector<TCADPoint3D>().swap(FCurvePoints);
    FOwnPattern.clear();
  }
}

bool TcdDXFPolyline::IsPlainByDefinition() const {
  const std::type_info& Class = typeid(*this);
  if (Class != typeid(TcdDXFPolyline) && Class != typeid(TcdDXFLWPolyline) && Class != typeid(TcdDWGPolyline))
    return false;
  if (FVertices.empty() || HasThickness() || IsMeshByDefinition()) return false;
  // Without any width the wide outline stays empty.
  if (FConstantWidth != 0 || FDefaultStartWidth != 0 || FDefaultEndWidth != 0) return false;
  for (const TcdDXFVertex& V : FVertices)
    if (V.HasWidth() || V.IsFaceRecord()) return false;
  return true;
}

void TcdDXFPolyline::RemakeCurve(bool Pieces) const {
  // BuildCurve of the finishing, on the same vertices: the same points. It
  // makes the curve and the pieces together (the curve alone when no
  // pieces are asked for); a list still held is put aside meanwhile and
  // kept (a caller may be reading it).
  auto* Self = const_cast<TcdDXFPolyline*>(this);
  const bool PatternIsCurve = FPatternIsCurve;
  const bool NeedCurve = FCurvePoints.empty();
  const bool NeedPattern = Pieces && !FPatternIsCurve && FOwnPattern.empty();
  std::vector<TCADPoint3D> HeldCurve;
  TcdSparseList<TCADPoint3D> HeldPattern;
  if (!NeedCurve) HeldCurve.swap(FCurvePoints);
  if (!NeedPattern) HeldPattern = std::move(FOwnPattern);
  FCurvePoints.clear();
  FOwnPattern.clear();
  const bool DashesWhenDrawn = FDashesWhenDrawn;
  Self->FDashesWhenDrawn = !NeedPattern;
  Self->BuildCurve();
  Self->FDashesWhenDrawn = DashesWhenDrawn;
  Self->FPatternIsCurve = PatternIsCurve;
  if (NeedCurve)
    FCurvePoints.shrink_to_fit();
  else
    HeldCurve.swap(FCurvePoints);
  if (NeedPattern && !FOwnPattern.empty())
    FOwnPattern.Items().shrink_to_fit();
  else if (!NeedPattern)
    FOwnPattern = std::move(HeldPattern);
}

bool TcdDXFPolyline::ForEachDefiningPoint(bool AllCorners, const TcdPointCallback& Callback) const {
  // More than 8 vertices give more than 8 pattern points (save where they
  // coincide): the curve is not made for finding that out.
  constexpr Integer FewVertices = 8;
  if (FDrawnFromVertices && !HoldsCurvePoints() && VertexCount() > FewVertices)
    return TcdDXFEntity::ForEachDefiningPoint(AllCorners, Callback);
  // Nor are the dashes of a curve made when drawn cut for it (thousands of
  // pieces of a circle, where the paint may draw it whole).
  if (FCurveMadeWhenDrawn && !FPatternIsCurve && !HoldsPatternPoints())
    return TcdDXFEntity::ForEachDefiningPoint(AllCorners, Callback);
  if (AllCorners && Callback && !(FBox.x1 > FBox.x2)) {
    const auto& Pattern = PatternPoints();
    if (Pattern.size() < 9) {
      for (const TCADPoint3D& P : Pattern) Callback(P);
      return true;
    }
  }
  return TcdDXFEntity::ForEachDefiningPoint(AllCorners, Callback);
}

void TcdDXFPolyline::ForEachHullPoint(const TcdPointCallback& Callback) const {
  if (!Callback || IsEmptyBox(FBox)) return;
  // A constant width widens the box in x and y round the curve: its corners
  // hold the band.
  if (FConstantWidth != 0) {
    ForEachBoxCorner(FBox, true, Callback);
    return;
  }
  const bool Held = HoldsCurvePoints();
  for (const TCADPoint3D& P : CurvePoints()) Callback(P);
  for (const TCADPoint3D& P : OutlinePoints()) Callback(P);
  if (!Held) ReleaseDrawnCurve();
}

void TcdDXFPolyline::ApplyLineTypePattern() {
  if (ResolveLines().IsSolidPattern() || IsPolygonMesh()) {
    FOwnPattern.clear();
    FPatternIsCurve = true;
  }
}

void TcdDXFPolyline::DropDerivedLists() {
  FOwnPattern.clear();
  FPatternIsCurve = true;
  FFaceIndices.clear();
  FHasFaceList = false;
  FOutline.clear();
}

void TcdDXFPolyline::DashCurvePoints(bool ClosedCurve) {
  TcdLines& Lines = CopiedScaledLines();
  FOwnPattern.clear();
  FPatternIsCurve = false;
  std::vector<TCADPoint3D> Chain = FCurvePoints;  // dashing drops repeated points
  Lines.DashCurve(Chain, FOwnPattern.Items(), ClosedCurve);
}

void TcdDXFPolyline::RebuildCurvePoints() {
  FCurvePoints.clear();
  DropDerivedLists();
  if (FVertices.empty()) return;
  BuildCurve();
  if (!IsMeshByDefinition()) BuildOutline();
}

void TcdDXFPolyline::BuildCurve() {
  const size_t N = FVertices.size();
  auto AddFace = [this](const TcdDXFVertex& V) {
    FHasFaceList = true;
    for (Integer K = 0; K < 4; ++K) FFaceIndices.push_back(V.FaceIndex(K));
  };
  if (static_cast<Int64>(FMeshM) * static_cast<Int64>(FMeshN) == static_cast<Int64>(N)) {
    FCurvePoints.reserve(N);
    for (const TcdDXFVertex& V : FVertices) {
      if (V.IsFrameControlPoint()) continue;
      if (V.IsFaceRecord())
        AddFace(V);
      else
        FCurvePoints.push_back(V.Point());
    }
    return;
  }
  TcdLines& Lines = CopiedScaledLines();
  FPatternIsCurve = Lines.IsSolidPattern();
  const bool Dashed = !FPatternIsCurve && !FDashesWhenDrawn;
  CurvePasses.fetch_add(1, std::memory_order_relaxed);
  Int64 ArcPoints = 0;
  size_t First = 0;
  while (First < N && !IsDrawnVertex(FVertices[First])) ++First;
  // The curve is gathered in a scratch list and stored at its size: one
  // block, no growth left behind in the heap.
  thread_local std::vector<TCADPoint3D> Curve;
  Curve.clear();
  for (size_t I = 0; I < N; ++I) {
    const TcdDXFVertex& V = FVertices[I];
    if (V.IsFrameControlPoint()) continue;
    if (V.IsFaceRecord()) {
      AddFace(V);
      continue;
    }
    ArcPoints += AppendSegment(I, NextDrawnVertex(I, First), 0, Dashed ? &Lines : nullptr, &Curve,
                               Dashed ? &FOwnPattern.Items() : nullptr);
  }
  FCurvePoints.insert(FCurvePoints.end(), Curve.begin(), Curve.end());
  ArcPointsMade.fetch_add(ArcPoints, std::memory_order_relaxed);
  // The scratch list of one huge polyline is not kept for the next ones.
  if (Curve.capacity() > (size_t(1) << 16)) std::vector<TCADPoint3D>().swap(Curve);
}

size_t TcdDXFPolyline::NextDrawnVertex(size_t I, size_t First) const {
  const size_t N = FVertices.size();
  size_t J = I + 1;
  while (J < N && !IsDrawnVertex(FVertices[J])) ++J;
  if (J >= N) J = (Closed() || ClosedN()) ? First : N;
  return J;
}

Integer TcdDXFPolyline::AppendSegment(size_t I, size_t J, Double Tolerance, TcdLines* Lines,
                                      std::vector<TCADPoint3D>* Curve, std::vector<TCADPoint3D>* Pieces) const {
  // The dashing routines fill empty lists only. Scratch lists are kept
  // between segments and polylines.
  thread_local std::vector<TCADPoint3D> Arc, Chain, Cut;
  TCADPoint3D P = FVertices[I].Point();
  if (J >= FVertices.size()) {
    ConvertFromOCS(P);
    if (Curve) Curve->push_back(P);
    return 0;
  }
  TCADPoint3D Q = FVertices[J].Point();
  const Double B = FVertices[I].Bulge();
  if (!PointsDiffer3D(P, Q)) {
    ConvertFromOCS(P);
    if (Curve) Curve->push_back(P);
    return 0;
  }
  if (!IsArcBulge(B)) {
    ConvertFromOCS(P);
    if (Curve) Curve->push_back(P);
    if (Lines && Pieces) {
      ConvertFromOCS(Q);
      Cut.clear();
      Lines->DashSegment(P, Q, Cut);
      Pieces->insert(Pieces->end(), Cut.begin(), Cut.end());
    }
    return 0;
  }
  Double R = 0;
  const TCADPoint3D C = BulgeCentre(P, Q, B, &R);
  const Double Sweep = ArcSweep(B);
  const Integer Parts = ArcPieces(R, Sweep, Tolerance, CircleParts());
  Arc.clear();
  Arc.reserve(static_cast<size_t>(Parts) + 2);
  Arc.push_back(P);
  // The arc's points at the ends of its pieces, z going from P's to Q's
  // along it. An arc in one piece ends at Q: no angle is needed (drawn
  // small, a polyline of 10^6 arcs took most of its time in their angles).
  if (Parts > 1)
    cad_entities::SweepAngles(AngleAbout(P, C), Sweep / Parts, 1, Parts, [&](int K, Double Ct, Double St) {
      Arc.push_back({C.x + R * Ct, C.y + R * St, P.z + (Q.z - P.z) * K / Parts});
    });
  else
    Arc.push_back(Q);
  Arc.push_back(Q);
  for (TCADPoint3D& A : Arc) ConvertFromOCS(A);
  if (Lines && Pieces) {
    Chain = Arc;
    Cut.clear();
    Lines->DashCurve(Chain, Cut, false);
    Pieces->insert(Pieces->end(), Cut.begin(), Cut.end());
  }
  if (Curve) Curve->insert(Curve->end(), Arc.begin(), Arc.end());
  return Parts;
}

bool TcdDXFPolyline::WalkDrawnCurve(TcdCurveWalk& Walk, std::vector<TCADPoint3D>& Out) const {
  const size_t N = FVertices.size();
  if (!FDrawnFromVertices || Walk.Next >= N) return false;
  if (Walk.Next == 0) {
    CurvePasses.fetch_add(1, std::memory_order_relaxed);
    Walk.First = 0;
    while (Walk.First < N && !IsDrawnVertex(FVertices[Walk.First])) ++Walk.First;
  }
  const bool Continuous = WalksContinuous(Walk);
  TcdLines* Lines = Continuous || Walk.Parts ? nullptr : &CopiedScaledLines();
  const size_t First = Walk.First;
  Int64 ArcPoints = 0;
  size_t I = Walk.Next;
  for (; I < N && Out.size() < Walk.Budget; ++I) {
    if (!IsDrawnVertex(FVertices[I])) continue;
    const size_t J = NextDrawnVertex(I, First);
    if (Lines) {
      ArcPoints += AppendSegment(I, J, Walk.Tolerance, Lines, nullptr, &Out);
    } else if (!Continuous) {
      // The parts the pattern starts over on: the segments that the
      // dashing cuts (an end vertex or a segment of no length has none).
      if (J >= N || !PointsDiffer3D(FVertices[I].Point(), FVertices[J].Point())) continue;
      const bool Arc = IsArcBulge(FVertices[I].Bulge());
      Walk.Parts->push_back({Out.size(), Arc});
      ArcPoints += AppendSegment(I, J, Walk.Tolerance, nullptr, &Out, nullptr);
      // An arc's points end at its end; a straight segment gives its start.
      if (!Arc) {
        TCADPoint3D Q = FVertices[J].Point();
        ConvertFromOCS(Q);
        Out.push_back(Q);
      }
    } else {
      ArcPoints += AppendSegment(I, J, Walk.Tolerance, nullptr, &Out, nullptr);
    }
  }
  ArcPointsMade.fetch_add(ArcPoints, std::memory_order_relaxed);
  Walk.Next = I;
  return I < N;
}

bool TcdDXFPolyline::WalksContinuous(const TcdCurveWalk& Walk) const {
  return FPatternIsCurve || CopiedScaledLines().IsFinerThan(Walk.SolidBelow);
}

void TcdDXFPolyline::VertexCurveBox(TCADBox3D& Box) const {
  InitEmptyBox(Box);
  bool Any = false;
  auto Add = [&](const TCADPoint3D& P) {
    if (!(std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z))) return;
    if (!Any) {
      Box = {P.x, P.y, P.z, P.x, P.y, P.z};
      Any = true;
      return;
    }
    Box.x1 = std::min(Box.x1, P.x);
    Box.x2 = std::max(Box.x2, P.x);
    Box.y2 = std::min(Box.y2, P.y);
    Box.y1 = std::max(Box.y1, P.y);
    Box.z1 = std::min(Box.z1, P.z);
    Box.z2 = std::max(Box.z2, P.z);
  };
  // The object axes in the world: a point of an arc about C at the angle t
  // is C + R cos t Ax + R sin t Ay (its height along the third axis).
  TCADPoint3D Ax{1, 0, 0}, Ay{0, 1, 0};
  ConvertFromOCS(Ax);
  ConvertFromOCS(Ay);
  // R (A0 cos t + A1 sin t), a world coordinate of a point of an arc, is
  // largest where (cos t, sin t) is (A0, A1) made of length 1, and least
  // opposite: the same directions for every arc of the polyline.
  Double Tops[3][2] = {};
  bool HasTop[3] = {};
  {
    const Double Axes[3][2] = {{Ax.x, Ay.x}, {Ax.y, Ay.y}, {Ax.z, Ay.z}};
    for (size_t K = 0; K < 3; ++K) {
      const Double Length = std::hypot(Axes[K][0], Axes[K][1]);
      HasTop[K] = Length > 0 && std::isfinite(Length);
      if (HasTop[K]) Tops[K][0] = Axes[K][0] / Length, Tops[K][1] = Axes[K][1] / Length;
    }
  }
  const size_t N = FVertices.size();
  size_t First = 0;
  while (First < N && !IsDrawnVertex(FVertices[First])) ++First;
  for (size_t I = First; I < N; ++I) {
    if (!IsDrawnVertex(FVertices[I])) continue;
    TCADPoint3D P = FVertices[I].Point();
    const size_t J = NextDrawnVertex(I, First);
    ConvertFromOCS(P);
    Add(P);
    if (J >= N) continue;
    const TCADPoint3D& PO = FVertices[I].Point();
    const TCADPoint3D& QO = FVertices[J].Point();
    const Double B = FVertices[I].Bulge();
    if (!PointsDiffer3D(PO, QO) || !IsArcBulge(B)) continue;
    TCADPoint3D Q = QO;
    ConvertFromOCS(Q);
    Add(Q);
    Double R = 0;
    const TCADPoint3D C = BulgeCentre(PO, QO, B, &R);
    // Out of the drawing's plane an arc whose height changes along it has
    // no simple extremes: its points as the curve makes them. (A polyline's
    // vertices share its elevation as a rule.)
    if (PO.z != QO.z && IsNonDefaultExtrusion(FExtrusion)) {
      const Integer Parts = CircleParts();
      const Double U = AngleAbout(PO, C), W = U + ArcSweep(B);
      cad_entities::SweepAngles(U, (W - U) / Parts, 1, Parts, [&](int K, Double Ct, Double St) {
        TCADPoint3D A{C.x + R * Ct, C.y + R * St, PO.z + (QO.z - PO.z) * K / Parts};
        ConvertFromOCS(A);
        Add(A);
      });
      continue;
    }
    // In the plane the height only runs from P's to Q's along the arc:
    // the extremes of the circle at P's height hold the others.
    // Either extreme counts where the arc passes it: a point of the circle
    // is on the arc when it lies on the arc's side of the chord, right of
    // P -> Q for a counter-clockwise arc (a positive bulge), left for a
    // clockwise one. Only near P and Q does the circle come near the chord,
    // where a point taken or left by rounding is one of them anyway.
    TCADPoint3D Centre{C.x, C.y, PO.z};
    ConvertFromOCS(Centre);
    const Double ChordX = QO.x - PO.x, ChordY = QO.y - PO.y;
    for (size_t K = 0; K < 3; ++K) {
      if (!HasTop[K]) continue;
      for (const Double Sign : {1.0, -1.0}) {
        const Double Ct = Sign * Tops[K][0], St = Sign * Tops[K][1];
        const Double Side = ChordX * (C.y + R * St - PO.y) - ChordY * (C.x + R * Ct - PO.x);
        if (B > 0 ? Side > 0 : Side < 0) continue;
        Add({Centre.x + R * (Ct * Ax.x + St * Ay.x), Centre.y + R * (Ct * Ax.y + St * Ay.y),
             Centre.z + R * (Ct * Ax.z + St * Ay.z)});
      }
    }
  }
}

void TcdDXFPolyline::BuildOutline() {
  FOutline.clear();
  const size_t N = FVertices.size();
  if (N == 0) return;
  const bool FromPattern = !FPatternIsCurve && !FOwnPattern.empty();
  const std::vector<TCADPoint3D>& S = FromPattern ? FOwnPattern.View() : FCurvePoints;
  const size_t Step = FromPattern ? 2 : 1;

  // The constant width: one width all along, or the polyline's default when
  // no vertex has widths of its own (a tapered arrow keeps its taper).
  const TcdDXFVertex& V0 = FVertices[0];
  bool Uniform = V0.StartWidth() > 0;
  for (size_t I = 0; Uniform && I + 1 < N; ++I)
    Uniform = FVertices[I].StartWidth() == V0.StartWidth() && FVertices[I].EndWidth() == V0.StartWidth();
  // Without widths of their own the vertices take the polyline's default
  // start and end widths: equal ones make a constant width, different ones
  // taper every segment from the one to the other.
  bool Defaults = false;
  if (Uniform) {
    FConstantWidth = V0.StartWidth();
  } else if (FConstantWidth == 0) {
    bool OwnWidths = false;
    for (const TcdDXFVertex& V : FVertices) OwnWidths = OwnWidths || V.HasWidth();
    if (!OwnWidths) {
      if (FDefaultEndWidth != FDefaultStartWidth && std::isfinite(FDefaultStartWidth) &&
          std::isfinite(FDefaultEndWidth))
        Defaults = true;
      else
        FConstantWidth = FDefaultStartWidth;
    }
  }
  const Double CW = std::isfinite(FConstantWidth) ? FConstantWidth : 0.0;
  const bool OCS = IsNonDefaultExtrusion(FExtrusion);
  const bool Wraps = Closed();

  auto HasWidth = [&](const TcdDXFVertex& V) { return CW != 0 || Defaults || V.HasWidth(); };
  auto Widths = [&](const TcdDXFVertex& V, Double& W1, Double& W2) {
    W1 = CW != 0 ? CW : Defaults ? FDefaultStartWidth : V.StartWidth();
    W2 = CW != 0 ? CW : Defaults ? FDefaultEndWidth : V.EndWidth();
  };
  auto Direction = [](const TCADPoint3D& A, const TCADPoint3D& B) {
    TCADPoint3D D{B.x - A.x, B.y - A.y, 0};
    const Double L = std::hypot(D.x, D.y);
    if (L > 0) {
      D.x /= L;
      D.y /= L;
    }
    return D;
  };
  // Offset in OCS (the joins are computed there).
  auto Side = [](const TCADPoint3D& P, const TCADPoint3D& D, Double W) {
    return TCADPoint3D{P.x - W / 2 * D.y, P.y + W / 2 * D.x, P.z};
  };
  auto Emit = [&](TCADPoint3D P) {
    if (OCS) PointFromOCS(P, FExtrusion);
    FOutline.push_back(P);
  };
  auto Meet = [](const TCADPoint3D& A1, const TCADPoint3D& A2, const TCADPoint3D& B1, const TCADPoint3D& B2,
                 TCADPoint3D& At) {
    Byte Kind = 0;
    TCADPoint3D P;
    IntersectLines2D(LineBox(A1, A2), LineBox(B1, B2), Kind, P);
    if (Kind != 1 || !std::isfinite(P.x) || !std::isfinite(P.y)) return;
    At.x = P.x;
    At.y = P.y;
  };

  const Integer Parts = CircleParts();
  size_t LastFound = 0;
  const size_t Segments = Wraps ? N : N - 1;
  for (size_t I = 0; I < Segments; ++I) {
    const TcdDXFVertex& Vi = FVertices[I];
    if (!HasWidth(Vi)) continue;
    const size_t J = I + 1 < N ? I + 1 : 0;
    const TcdDXFVertex& Vj = FVertices[J];
    const TCADPoint3D& Pi = Vi.Point();
    const TCADPoint3D& Pj = Vj.Point();
    Double W1 = 0, W2 = 0;
    Widths(Vi, W1, W2);
    const TCADPoint3D D = Direction(Pi, Pj);
    if (!IsArcBulge(Vi.Bulge())) {
      if (!PointsDiffer3D(Pi, Pj)) continue;
      TCADPoint3D S1 = Side(Pi, D, -W1), S2 = Side(Pi, D, W1);
      TCADPoint3D E2 = Side(Pj, D, W2), E1 = Side(Pj, D, -W2);
      if (!OCS) {
        // Start join with the previous straight, wide segment.
        const bool HasPrev = I > 0 || Wraps;
        if (HasPrev) {
          const TcdDXFVertex& Vk = FVertices[I > 0 ? I - 1 : N - 1];
          const TCADPoint3D& Pk = Vk.Point();
          if (!IsArcBulge(Vk.Bulge()) && HasWidth(Vk) && PointsDiffer3D(Pk, Pi) &&
              AngleBetween(DirectionAngle(Pi, Pk), DirectionAngle(Pi, Pj)) >= 29) {
            Double K1 = 0, K2 = 0;
            Widths(Vk, K1, K2);
            const TCADPoint3D DK = Direction(Pk, Pi);
            Meet(S1, E1, Side(Pk, DK, -K1), Side(Pi, DK, -K2), S1);
            Meet(S2, E2, Side(Pk, DK, K1), Side(Pi, DK, K2), S2);
          }
        }
        // End join with the next straight segment.
        const bool HasNext = I + 2 < N || Wraps;
        if (HasNext && N > 2) {
          const size_t M = (J + 1) % N;
          const TCADPoint3D& Pm = FVertices[M].Point();
          if (!IsArcBulge(Vj.Bulge()) && PointsDiffer3D(Pm, Pj) && PointsDiffer3D(Pm, Pi) &&
              AngleBetween(DirectionAngle(Pj, Pm), DirectionAngle(Pj, Pi)) >= 29) {
            Double M1 = 0, M2 = 0;
            Widths(Vj, M1, M2);
            const TCADPoint3D DM = Direction(Pj, Pm);
            const TCADPoint3D Plain1 = E1, Plain2 = E2;
            Meet(S2, Plain2, Side(Pj, DM, M1), Side(Pm, DM, M2), E2);
            Meet(S1, Plain1, Side(Pj, DM, -M1), Side(Pm, DM, -M2), E1);
          }
        }
      }
      Emit(S1);
      Emit(S2);
      Emit(E2);
      Emit(E1);
      continue;
    }
    // A bulge segment over the arc points already built.
    if (S.empty()) continue;
    TCADPoint3D Wi = Pi, Wj = Pj;
    ConvertFromOCS(Wi);
    ConvertFromOCS(Wj);
    const size_t From = std::max(I, LastFound);
    size_t G = S.size(), C = S.size();
    for (size_t K = From; K < S.size(); ++K)
      if (!PointsDiffer3D(S[K], Wi)) {
        G = K;
        break;
      }
    if (G == S.size()) {
      if (Wraps && !PointsDiffer3D(S[0], Wi)) G = 0;
      else continue;
    }
    for (size_t K = G + 1; K < S.size(); ++K)
      if (!PointsDiffer3D(S[K], Wj)) {
        C = K;
        break;
      }
    if (C == S.size()) {
      if (Wraps && !PointsDiffer3D(S[0], Wj)) C = 0;
      else continue;
    }
    if (C <= G) continue;
    TCADPoint3D Centre = BulgeCentre(Pi, Pj, Vi.Bulge());
    ConvertFromOCS(Centre);
    const Double HalfChord = Distance3D(S[G], S[C]) / 2;
    const Double H1 = std::min(W1 / 2, HalfChord), H2 = std::min(W2 / 2, HalfChord);
    // Spread over the pieces present, so the last piece ends at H2.
    const Double Increment = (H2 - H1) / static_cast<Double>(C - G);
    (void)Parts;
    auto Radial = [&Centre](const TCADPoint3D& P) {
      TCADPoint3D R{P.x - Centre.x, P.y - Centre.y, 0};
      const Double L = std::hypot(R.x, R.y);
      if (L > 0) {
        R.x /= L;
        R.y /= L;
      }
      return R;
    };
    size_t U = G;
    if (U + 1 < S.size() && !PointsDiffer3D(S[U], S[U + 1])) ++U;
    for (; U + 1 <= C; U += Step) {
      const Double Dd = static_cast<Double>(U - G);
      const Double A = H1 + Increment * Dd, Bw = H1 + Increment * (Dd + 1);
      const TCADPoint3D& PA = S[U];
      const TCADPoint3D& PB = U + 1 < S.size() ? S[U + 1] : S[0];
      const TCADPoint3D RA = Radial(PA), RB = Radial(PB);
      FOutline.push_back({PA.x + A * RA.x, PA.y + A * RA.y, PA.z});
      FOutline.push_back({PA.x - A * RA.x, PA.y - A * RA.y, PA.z});
      FOutline.push_back({PB.x - Bw * RB.x, PB.y - Bw * RB.y, PB.z});
      FOutline.push_back({PB.x + Bw * RB.x, PB.y + Bw * RB.y, PB.z});
    }
    LastFound = C;
  }
}

// --- TcdDWGPolyline ----------------------------------------------------------------

bool TcdDWGPolyline::AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) {
  if (!TcdDXFPolyline::AppendChildEntity(Entity)) return false;
  TcdDXFVertex& V = FVertices.back();
  if (V.Point().z == 0) V.SetPoint({V.Point().x, V.Point().y, FPoint.z});
  return true;
}
