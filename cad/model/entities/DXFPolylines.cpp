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
#include <span>
#include <typeinfo>
#include <unordered_map>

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

// A polyline segment's shape: its chord and bulge as stored (segments of
// one shape are the same figure moved).
struct TSegmentShape {
  Double X, Y, Z, Bulge;
  bool operator==(const TSegmentShape&) const = default;
};

// The sides of W that a segment's box lies beyond: left 1, right 2, top 4,
// bottom 8 (none where it is not finite).
unsigned SidesBeyond(const TcdSegmentBox& S, const TcdDashWindow& W) {
  return (S.X1 < W.Left ? 1u : 0u) | (S.X0 > W.Right ? 2u : 0u) | (S.Y1 < W.Top ? 4u : 0u) |
         (S.Y0 > W.Bottom ? 8u : 0u);
}

// A segment given by a walk: its start and the pixels its box lies on
// (least x, y, most x, y).
struct TGivenSegment {
  TCADPoint3D At{};
  Int64 Box[4] = {};
};

// The segment S on the device pixels as Map puts a point (x, y, z, 1).
// False where they say nothing: a segment that climbs, pixels beyond what
// a number holds.
bool PixelsOf(const TcdSegmentBox& S, const Double (&Map)[4][2], TGivenSegment& Seen) {
  Seen.At = S.P;
  if (S.P.z != S.Q.z) return false;
  Double Low[2] = {HUGE_VAL, HUGE_VAL}, High[2] = {-HUGE_VAL, -HUGE_VAL};
  for (const Double X : {S.X0, S.X1})
    for (const Double Y : {S.Y0, S.Y1})
      for (int C = 0; C < 2; ++C) {
        const Double D = X * Map[0][C] + Y * Map[1][C] + S.P.z * Map[2][C] + Map[3][C];
        Low[C] = std::min(Low[C], D);
        High[C] = std::max(High[C], D);
      }
  for (int C = 0; C < 2; ++C) {
    if (!(std::fabs(Low[C]) < 1e15 && std::fabs(High[C]) < 1e15)) return false;
    Seen.Box[C] = std::llround(Low[C]);
    Seen.Box[2 + C] = std::llround(High[C]);
  }
  return true;
}

struct TSegmentShapeHash {
  size_t operator()(const TSegmentShape& S) const {
    size_t H = 0;
    for (const Double V : {S.X, S.Y, S.Z, S.Bulge}) H = H * 1000003u ^ std::hash<Double>{}(V);
    return H;
  }
};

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

// The unit direction from A to B in the xy plane (left as is when A and B
// share x and y).
TCADPoint3D UnitDirection(const TCADPoint3D& A, const TCADPoint3D& B) {
  TCADPoint3D D{B.x - A.x, B.y - A.y, 0};
  const Double L = std::hypot(D.x, D.y);
  if (L > 0) {
    D.x /= L;
    D.y /= L;
  }
  return D;
}

// P moved by half of W to the left of the direction D.
TCADPoint3D SidePoint(const TCADPoint3D& P, const TCADPoint3D& D, Double W) {
  return {P.x - W / 2 * D.y, P.y + W / 2 * D.x, P.z};
}

// Where the line through A1 and A2 crosses the one through B1 and B2 (xy,
// the z of At kept); false when they do not cross in one point.
bool SideLinesMeet(const TCADPoint3D& A1, const TCADPoint3D& A2, const TCADPoint3D& B1, const TCADPoint3D& B2,
                   TCADPoint3D& At) {
  Byte Kind = 0;
  TCADPoint3D P;
  IntersectLines2D(LineBox(A1, A2), LineBox(B1, B2), Kind, P);
  if (Kind != 1 || !std::isfinite(P.x) || !std::isfinite(P.y)) return false;
  At.x = P.x;
  At.y = P.y;
  return true;
}

// The mitre of the joint at V of the straight wide segments A -> V (widths
// WA1 at A, WA2 at V) and V -> B (WB1 at V, WB2 at B): where their side
// lines cross, right with right (Minus) and left with left (Plus). Only a
// joint of segments that meet at 29 degrees or more with one width on both
// sides of it is mitred, and only where both points lie within four half
// widths of V, as far as that angle takes straight sides; elsewhere (false)
// each segment ends at its plain side points. (The side lines of a tapered
// segment and of the next one at a slight bend crossed far off: a spike
// many times the drawing's size.)
bool MitreJoint(const TCADPoint3D& A, const TCADPoint3D& V, const TCADPoint3D& B, Double WA1, Double WA2, Double WB1,
                Double WB2, TCADPoint3D& Minus, TCADPoint3D& Plus) {
  if (WA2 != WB1 || !PointsDiffer3D(A, V) || !PointsDiffer3D(B, V) || !PointsDiffer3D(A, B)) return false;
  if (AngleBetween(DirectionAngle(V, A), DirectionAngle(V, B)) < 29) return false;
  const TCADPoint3D DA = UnitDirection(A, V), DB = UnitDirection(V, B);
  TCADPoint3D M = SidePoint(V, DA, -WA2), P = SidePoint(V, DA, WA2);
  for (const Double Side : {-1.0, 1.0}) {
    TCADPoint3D& At = Side < 0 ? M : P;
    if (!SideLinesMeet(SidePoint(A, DA, Side * WA1), SidePoint(V, DA, Side * WA2), SidePoint(V, DB, Side * WB1),
                       SidePoint(B, DB, Side * WB2), At))
      return false;
  }
  const Double Reach = 2 * std::fabs(WA2);
  if (!(std::hypot(M.x - V.x, M.y - V.y) <= Reach && std::hypot(P.x - V.x, P.y - V.y) <= Reach)) return false;
  Minus = M;
  Plus = P;
  return true;
}

// Spline frame control points and face records are no points of the curve.
bool IsDrawnVertex(const TcdDXFVertex& V) { return !V.IsFrameControlPoint() && !V.IsFaceRecord(); }

// Whether the vertices of an M x N polygon mesh are all flagged as frame
// control points. One writer flags every vertex of a mesh so (16 where 64
// belongs): the mesh has no surface vertex of its own then, and the
// vertices its counts cover are the mesh. A smoothed mesh holds its surface
// vertices beside its frame and keeps the frame out.
bool MeshOfFrameFlagsOnly(std::span<const TcdDXFVertex> Vertices, Integer M, Integer N) {
  if (M < 2 || N < 2 || static_cast<Int64>(M) * static_cast<Int64>(N) != static_cast<Int64>(Vertices.size()))
    return false;
  return std::all_of(Vertices.begin(), Vertices.end(), [](const TcdDXFVertex& V) { return V.IsFrameControlPoint(); });
}

// The pattern along the points of an arc (its chain: repeated points go),
// laid along the lengths Ways gives (drawing units, one for each piece) or,
// without them, along the chords.
// An arc its pattern would keep whole for its length is cut where Window
// (when given) shows it.
void DashArc(TcdLines& Lines, std::vector<TCADPoint3D>& Chain, std::vector<Double>& Ways, const TcdDashWindow* Window,
             std::vector<TCADPoint3D>& Out) {
  if (Window && !Lines.ChainCutWholeUnlessWindowed(Chain.data(), Chain.size())) Window = nullptr;
  if (Ways.empty()) {
    Lines.DashCurve(Chain, Out, false, Window);
    return;
  }
  for (Double& W : Ways) W /= Lines.Scale();
  Lines.DashCurve(Chain, Out, false, Window, &Ways);
}

}  // namespace

Integer cad_entities::ArcPieces(Double R, Double Sweep, Double Tolerance, Integer Parts) {
  if (!(Tolerance > 0) || !std::isfinite(R) || !std::isfinite(Sweep)) return Parts;
  const Double Step = 2 * std::acos(std::max(-1.0, 1 - Tolerance / R));
  const Double Pieces = std::ceil(std::fabs(Sweep) / Step);
  if (!(Pieces < Parts)) return Parts;
  return Pieces < 1 ? 1 : static_cast<Integer>(Pieces);
}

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
  // Those of a polygon or polyface mesh of no thickness are not cut here
  // either: its painter draws its edges, each cut from its own ends where drawn, at the
  // size drawn, or recorded whole with its pattern; the pieces of the chain
  // of its vertices, which only a mesh drawn as a plain chain (counts that
  // do not cover its points) draws, are cut when asked for (PatternPoints).
  // 4,000 small meshes on a pattern of 64 elements held 500 MB of pieces
  // cut at the load and drawn by nobody.
  const std::type_info& Class = typeid(*this);
  const bool MeshEdges = !Plain && !FVertices.empty() && !HasThickness() &&
                         (Class == typeid(TcdDXFPolyline) || Class == typeid(TcdDWGPolyline));
  FDrawnFromVertices = Plain && static_cast<Int64>(FMeshM) * static_cast<Int64>(FMeshN) !=
                                    static_cast<Int64>(FVertices.size());
  if (FDrawnFromVertices) {
    FCurvePoints.clear();
    DropDerivedLists();
    FPatternIsCurve = CopiedScaledLines().IsSolidPattern();
    ResolveWidths();
  } else {
    FDashesWhenDrawn = Plain || MeshEdges;
    RebuildCurvePoints();
    FDashesWhenDrawn = false;
  }
  ApplyLineTypePattern();
  if (MeshEdges) FPiecesWhenDrawn = !FPatternIsCurve;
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
  if (FDrawnFromVertices && FWide)
    BandBox(FBox);
  else if (!IsEmptyBox(FBox))
    for (const TCADPoint3D& P : FOutline)
      if (std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z)) ExtendBox3D(FBox, P);
  // A plain polyline (no mesh, faces or thickness) makes its curve, its
  // dash pieces when dashed and its outline when wide, again from the
  // vertices when drawn: its points, bulge arcs and dashes above all, are
  // not held between drawings (10^5 wide half circles held 1.2 GB of
  // outline). Curves of other classes (splines, leaders, circles) decide
  // for themselves.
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
  for (const TcdDXFVertex& V : FVertices)
    if (V.IsFaceRecord()) return false;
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
  // A mesh's face list, which BuildCurve gathers again, is kept as it is.
  TcdSparseList<Integer> HeldFaces = std::move(Self->FFaceIndices);
  Self->FFaceIndices.clear();
  Self->BuildCurve();
  Self->FFaceIndices = std::move(HeldFaces);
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
  // Nor are the dashes of a curve made or cut when drawn cut for it
  // (thousands of pieces of a circle, where the paint may draw it whole).
  if ((FCurveMadeWhenDrawn || FPiecesWhenDrawn) && !FPatternIsCurve && !HoldsPatternPoints())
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
  if (!FDrawnFromVertices) {
    for (const TCADPoint3D& P : OutlinePoints()) Callback(P);
  } else if (FWide) {
    // Segment by segment: the outline of 10^5 arcs is not made whole.
    thread_local std::vector<TCADPoint3D> Quads;
    const size_t First = FirstDrawnVertex();
    for (size_t I = First; I < FVertices.size(); ++I) {
      if (!IsDrawnVertex(FVertices[I])) continue;
      Quads.clear();
      AppendOutlineSegment(I, First, 0, nullptr, Quads);
      for (const TCADPoint3D& P : Quads) Callback(P);
    }
  }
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
  FPiecesWhenDrawn = false;
  FFaceIndices.clear();
  FHasFaceList = false;
  FOutline.clear();
}

void TcdDXFPolyline::DashCurvePoints(bool ClosedCurve) {
  TcdLines& Lines = CopiedScaledLines();
  FOwnPattern.clear();
  FPatternIsCurve = false;
  FPiecesWhenDrawn = false;
  std::vector<TCADPoint3D> Chain = DashedChainPoints();  // dashing drops repeated points
  Lines.DashCurve(Chain, FOwnPattern.Items(), ClosedCurve);
}

void TcdDXFPolyline::CutDrawnPieces() const {
  if (FPatternIsCurve || !FOwnPattern.empty() || FCurvePoints.empty()) return;
  // Dashing drops repeated points: it works on a copy, kept between curves
  // but for that of a huge one.
  thread_local std::vector<TCADPoint3D> Chain;
  Chain = DashedChainPoints();
  std::vector<TCADPoint3D>& Pieces = FOwnPattern.Items();
  CopiedScaledLines().DashCurve(Chain, Pieces, Closed());
  Pieces.shrink_to_fit();
  if (Chain.capacity() > (size_t(1) << 16)) std::vector<TCADPoint3D>().swap(Chain);
}

void TcdDXFPolyline::RebuildCurvePoints() {
  FCurvePoints.clear();
  DropDerivedLists();
  if (FVertices.empty()) return;
  BuildCurve();
  if (IsMeshByDefinition()) return;
  ResolveWidths();
  BuildOutline();
}

void TcdDXFPolyline::BuildCurve() {
  const size_t N = FVertices.size();
  auto AddFace = [this](const TcdDXFVertex& V) {
    FHasFaceList = true;
    for (Integer K = 0; K < 4; ++K) FFaceIndices.push_back(V.FaceIndex(K));
  };
  // A mesh of frame-flagged vertices whose counts do not cover them (one
  // left out as no number) draws them as the same vertices flagged as its
  // surface would be drawn: none of them is a frame beside a surface.
  FFrameVerticesDrawn = (FFlags & PolygonMeshFlag) != 0 && (FFlags & PolyfaceFlag) == 0 && N > 0 &&
                        std::all_of(FVertices.begin(), FVertices.end(), [](const TcdDXFVertex& V) {
                          return V.IsFrameControlPoint() && !V.IsFaceRecord();
                        });
  if (static_cast<Int64>(FMeshM) * static_cast<Int64>(FMeshN) == static_cast<Int64>(N)) {
    FCurvePoints.reserve(N);
    const bool FrameFlagsOnly = MeshOfFrameFlagsOnly(FVertices, FMeshM, FMeshN);
    for (const TcdDXFVertex& V : FVertices) {
      if (V.IsFrameControlPoint() && !FrameFlagsOnly) continue;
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
  while (First < N && !BuildsFromVertex(FVertices[First])) ++First;
  // The curve is gathered in a scratch list and stored at its size: one
  // block, no growth left behind in the heap.
  thread_local std::vector<TCADPoint3D> Curve;
  Curve.clear();
  for (size_t I = 0; I < N; ++I) {
    const TcdDXFVertex& V = FVertices[I];
    if (V.IsFrameControlPoint() && !FFrameVerticesDrawn) continue;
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

bool TcdDXFPolyline::BuildsFromVertex(const TcdDXFVertex& V) const {
  return IsDrawnVertex(V) || (FFrameVerticesDrawn && !V.IsFaceRecord());
}

size_t TcdDXFPolyline::NextDrawnVertex(size_t I, size_t First) const {
  const size_t N = FVertices.size();
  size_t J = I + 1;
  while (J < N && !BuildsFromVertex(FVertices[J])) ++J;
  if (J >= N) J = (Closed() || ClosedN()) ? First : N;
  return J;
}

Integer TcdDXFPolyline::AppendSegment(size_t I, size_t J, Double Tolerance, TcdLines* Lines,
                                      std::vector<TCADPoint3D>* Curve, std::vector<TCADPoint3D>* Pieces,
                                      const TcdDashWindow* Window, std::vector<Double>* Steps,
                                      bool AlongArc, bool Thin) const {
  // The dashing routines fill empty lists only. Scratch lists are kept
  // between segments and polylines.
  thread_local std::vector<TCADPoint3D> Arc, Chain, Cut;
  thread_local std::vector<Double> Ways;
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
      // The window only for a segment that would be one piece without it:
      // the others are cut whole, as they always were.
      Lines->DashSegment(P, Q, Cut, Window && Lines->CutWholeUnlessWindowed(P, Q) ? Window : nullptr);
      Pieces->insert(Pieces->end(), Cut.begin(), Cut.end());
    }
    return 0;
  }
  TCADPoint3D C;
  // An arc is cut finer where the window shows it: its line stays on the
  // arc however far it is zoomed into, its pattern where the arc's pieces
  // lay it.
  const Integer Parts =
      BulgeArc(P, Q, B, Tolerance, Arc, C, Window, 0, Lines || Steps ? &Ways : nullptr, AlongArc, Thin);
  for (TCADPoint3D& A : Arc) ConvertFromOCS(A);
  if (Lines && Pieces) {
    Chain = Arc;
    Cut.clear();
    DashArc(*Lines, Chain, Ways, Window, Cut);
    Pieces->insert(Pieces->end(), Cut.begin(), Cut.end());
  }
  if (!Curve) return Parts;
  Curve->insert(Curve->end(), Arc.begin(), Arc.end());
  if (Steps && !Ways.empty()) {
    // Arc holds P, the ends of the pieces and Q again.
    Steps->push_back(0);
    for (size_t K = 1; K < Arc.size(); ++K) Steps->push_back(K - 1 < Ways.size() ? Ways[K - 1] : 0);
  }
  return Parts;
}

Integer TcdDXFPolyline::BulgeArc(const TCADPoint3D& P, const TCADPoint3D& Q, Double B, Double Tolerance,
                                  std::vector<TCADPoint3D>& Arc, TCADPoint3D& Centre, const TcdDashWindow* Window,
                                  Double Reach, std::vector<Double>* Ways, bool AlongArc, bool Thin) const {
  Double R = 0;
  const TCADPoint3D C = BulgeCentre(P, Q, B, &R);
  Centre = C;
  Arc.clear();
  if (Ways) Ways->clear();
  if (Thin && Window) {
    TCADPoint3D Seen = C;
    ConvertFromOCS(Seen);
    // Beside the window by more than a wide pen reaches: its chord lies
    // within its circle, and shows as little.
    const Double Margin = std::max(Window->Right - Window->Left, Window->Bottom - Window->Top) / 4;
    const Double Round = R + Reach + std::fabs(Q.z - P.z) + Margin;
    if (Seen.x + Round < Window->Left || Seen.x - Round > Window->Right || Seen.y + Round < Window->Top ||
        Seen.y - Round > Window->Bottom) {
      Arc.assign({P, Q, Q});
      return 1;
    }
  }
  const Double Sweep = ArcSweep(B);
  const Integer Parts = cad_entities::ArcPieces(R, Sweep, Tolerance, CircleParts());
  Arc.reserve(static_cast<size_t>(Parts) + 2);
  Arc.push_back(P);
  const Double H = std::sin(std::fabs(Sweep) / Parts / 4);
  bool Cut = Window && Tolerance > 0 && 2 * (R + Reach) * H * H > Tolerance;
  if (Cut) {
    // An arc whose circle lies beside the window keeps its pieces (a
    // polyline of 10^5 arcs zoomed into shows a few).
    TCADPoint3D Seen = C;
    ConvertFromOCS(Seen);
    const Double Round = R + Reach + std::fabs(Q.z - P.z);
    Cut = !(Seen.x + Round < Window->Left || Seen.x - Round > Window->Right || Seen.y + Round < Window->Top ||
            Seen.y - Round > Window->Bottom);
  }
  if (Cut) {
    // The pieces as below; those that reach into the window (in the
    // drawing's x and y) are cut further until they stray at most Tolerance.
    // A piece cut keeps its chord's share of the length the pattern is laid
    // along: the dashes stand where the pieces put them unzoomed.
    const Double Start = AngleAbout(P, C), Step = Sweep / Parts;
    auto At = [&](Double T) {
      return TCADPoint3D{C.x + R * std::cos(Start + T), C.y + R * std::sin(Start + T), P.z + (Q.z - P.z) * T / Sweep};
    };
    auto Seen = [this](TCADPoint3D X) {
      ConvertFromOCS(X);
      return X;
    };
    const cad_entities::TcdWindowCut Cut{Window, Tolerance, R, Reach};
    size_t Made = 0;
    Double Share = 0;
    auto Emit = [&](Double T0, Double T1, const TCADPoint3D& X) {
      Arc.push_back(X);
      if (Ways) Ways->push_back(Share * std::fabs(T1 - T0));
    };
    TCADPoint3D Pa = P;
    for (Integer K = 1; K <= Parts; ++K) {
      const TCADPoint3D Pb = K == Parts ? Q : At(Step * K);
      Share = AlongArc ? std::hypot(R, (Q.z - P.z) / Sweep) : Distance3D(Pa, Pb) / std::fabs(Step);
      cad_entities::CutInWindow(Cut, Step * (K - 1), Pa, Step * K, Pb, Made, At, Seen, Emit);
      Pa = Pb;
    }
    Arc.push_back(Q);
    return static_cast<Integer>(Made);
  }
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
  // The points' ways, for a recorded walk cut for a window (the arcs whose
  // band is recorded whole are recorded without them).
  std::vector<Double>* Ways = Walk.Parts && Walk.Window && !Walk.LineArcs ? Walk.Ways : nullptr;
  // The steps of the arcs cut finer, and where each starts in the run and
  // in Steps: a run with none has no ways (its points' distances are its
  // ways).
  thread_local std::vector<Double> Steps;
  thread_local std::vector<std::pair<size_t, size_t>> Finer;
  Steps.clear();
  Finer.clear();
  const size_t First = Walk.First;
  Int64 ArcPoints = 0;
  // Painted for a window, the segments that all lie beyond one side of it
  // (widened by a quarter of its size each way: a wide pen's line beside it
  // is left as it was) are one straight segment from the first one's start
  // to the last one's end, beyond that side too: a polyline of 10^6 arcs
  // zoomed into costs a look at each vertex and what the window shows.
  // Dashed, the pattern starts over on each segment: their dashes show
  // nowhere, and the segment's way is its own.
  TcdDashWindow Beside;
  if (Walk.Window) {
    const TcdDashWindow& W = *Walk.Window;
    const Double Across = (W.Right - W.Left) / 4, Down = (W.Bottom - W.Top) / 4;
    Beside = {W.Left - Across, W.Top - Down, W.Right + Across, W.Bottom + Down};
  }
  // The sides the segments left out so far all lie beyond (none when no
  // such run is open), and the vertices it runs between.
  unsigned Common = 0;
  size_t RunFrom = 0, RunTo = 0;
  auto EndRun = [&] {
    if (!Common) return;
    Common = 0;
    if (Lines) return;
    TCADPoint3D S = FVertices[RunFrom].Point();
    ConvertFromOCS(S);
    // Continuous, the next point given is the run's end.
    if (Continuous) {
      Out.push_back(S);
      return;
    }
    TCADPoint3D E = FVertices[RunTo].Point();
    ConvertFromOCS(E);
    Walk.Parts->push_back({Out.size(), false});
    Out.push_back(S);
    Out.push_back(E);
  };
  // Dashed and painted for a window, the segments given, by their shape (the
  // chord and bulge as stored), with the pixels of the one of each shape
  // given last: a segment that repeats it less than a pixel away, its box on
  // the same pixels, is left out (10^6 arcs of two shapes over 1,920 pixels
  // are some 8,000 drawn). Not for a wide one, whose arcs go with its band.
  const bool Repeats = Walk.Window && Walk.Pixels && !Continuous && !Walk.LineArcs && !IsWide();
  thread_local std::unordered_map<TSegmentShape, TGivenSegment, TSegmentShapeHash> Given;
  if (Walk.Next == 0 || Given.size() > 4096) Given.clear();
  size_t I = Walk.Next;
  for (; I < N && Out.size() < Walk.Budget; ++I) {
    if (!IsDrawnVertex(FVertices[I])) continue;
    const size_t J = NextDrawnVertex(I, First);
    const TcdSegmentBox Box = Walk.Window && J < N ? SegmentBox(I, J) : TcdSegmentBox{};
    if (Walk.Window && J < N) {
      const unsigned Sides = SidesBeyond(Box, Beside);
      if (Common & Sides) {
        Common &= Sides;
        RunTo = J;
        continue;
      }
      EndRun();
      if (Sides) {
        Common = Sides;
        RunFrom = I;
        RunTo = J;
        continue;
      }
    }
    if (Repeats && J < N) {
      const TCADPoint3D P = FVertices[I].Point(), Q = FVertices[J].Point();
      const TSegmentShape Shape{Q.x - P.x + 0.0, Q.y - P.y + 0.0, Q.z - P.z + 0.0, FVertices[I].Bulge() + 0.0};
      TGivenSegment Seen;
      if (std::isfinite(Shape.X + Shape.Y + Shape.Z + Shape.Bulge) && PixelsOf(Box, Walk.PixelMap, Seen)) {
        const auto [It, Made] = Given.try_emplace(Shape, Seen);
        if (!Made) {
          const TGivenSegment& Was = It->second;
          const TCADPoint3D T{Seen.At.x - Was.At.x, Seen.At.y - Was.At.y, Seen.At.z - Was.At.z};
          const auto& M = Walk.PixelMap;
          const Double DX = T.x * M[0][0] + T.y * M[1][0] + T.z * M[2][0];
          const Double DY = T.x * M[0][1] + T.y * M[1][1] + T.z * M[2][1];
          // Its box on the same pixels too: the points are drawn rounded
          // to pixels, and a segment across a pixel's edge that the other
          // keeps within one is drawn otherwise (a stretched one, its
          // pattern laid along the rounded points, by far).
          if (std::fabs(DX) < 1 && std::fabs(DY) < 1 && std::equal(Seen.Box, Seen.Box + 4, Was.Box)) {
            // A part joins the next one's start: the run ends here.
            if (Walk.Parts && !Out.empty()) {
              ++I;
              break;
            }
            continue;
          }
          It->second = Seen;
        }
      }
    }
    if (Lines) {
      ArcPoints += AppendSegment(I, J, Walk.Tolerance, Lines, nullptr, &Out, Walk.Window, nullptr, false, true);
    } else if (!Continuous) {
      // The parts the pattern starts over on: the segments that the
      // dashing cuts (an end vertex or a segment of no length has none).
      if (J >= N || !PointsDiffer3D(FVertices[I].Point(), FVertices[J].Point())) continue;
      const bool Arc = IsArcBulge(FVertices[I].Bulge());
      if (Arc && Walk.LineArcs && J == OutlineNext(I, First) && GivesBandArcWhole(I, First)) {
        const size_t From = Out.size();
        // (Cut finer for a window as its band is.)
        const TcdDashWindow* Fine = IsNonDefaultExtrusion(FExtrusion) ? nullptr : Walk.Window;
        const Integer Made = AppendSegment(I, J, Walk.Tolerance, nullptr, &Out, nullptr, Fine);
        ArcPoints += Made;
        const Integer Parts = std::max<Integer>(Made, 1);
        Walk.LineArcs->push_back(BandArcOf(I, J, 0, 0, Fine ? FineArcParts(I, J, 0, Walk.Tolerance, Parts) : Parts));
        Walk.LineArcs->back().First = From;
        Walk.LineArcs->back().End = Out.size();
        // The band's half widths, as the outline's walk gives them.
        Double W1 = 0, W2 = 0;
        SegmentWidths(FVertices[I], W1, W2);
        const Double HalfChord = Distance3D(FVertices[I].Point(), FVertices[J].Point()) / 2;
        Walk.LineArcs->back().Band1 = std::min(W1 / 2, HalfChord);
        Walk.LineArcs->back().Band2 = std::min(W2 / 2, HalfChord);
        continue;
      }
      Walk.Parts->push_back({Out.size(), Arc});
      const size_t From = Out.size(), Stepped = Steps.size();
      ArcPoints += AppendSegment(I, J, Walk.Tolerance, nullptr, &Out, nullptr, Ways ? Walk.Window : nullptr,
                                 Ways ? &Steps : nullptr, Arc && J == OutlineNext(I, First) && GivesBandArcWhole(I, First),
                                 true);
      if (Steps.size() > Stepped) Finer.emplace_back(From, Stepped);
      // An arc's points end at its end; a straight segment gives its start.
      if (!Arc) {
        TCADPoint3D Q = FVertices[J].Point();
        ConvertFromOCS(Q);
        Out.push_back(Q);
      }
    } else {
      ArcPoints += AppendSegment(I, J, Walk.Tolerance, nullptr, &Out, nullptr, Walk.Window, nullptr, false, true);
    }
  }
  EndRun();
  ArcPointsMade.fetch_add(ArcPoints, std::memory_order_relaxed);
  Walk.Next = I;
  if (Ways && !Finer.empty()) {
    // Each point's way from the run's first: its distance from the one
    // before, but along an arc cut finer, the steps it gave.
    Ways->clear();
    Ways->reserve(Out.size());
    Double Way = 0;
    size_t Next = 0;
    for (size_t K = 0; K < Out.size(); ++K) {
      if (Next < Finer.size() && Finer[Next].first == K) {
        const size_t End = Next + 1 < Finer.size() ? Finer[Next + 1].second : Steps.size();
        for (size_t M = Finer[Next].second; M < End; ++M) Ways->push_back(Way += Steps[M]);
        K += End - Finer[Next].second - 1;
        ++Next;
        continue;
      }
      if (K > 0) Way += Distance3D(Out[K - 1], Out[K]);
      Ways->push_back(Way);
    }
  }
  return I < N;
}

TcdSegmentBox TcdDXFPolyline::SegmentBox(size_t I, size_t J) const {
  TcdSegmentBox Box{FVertices[I].Point(), FVertices[J].Point()};
  const Double B = FVertices[I].Bulge();
  Double Reach = 0;
  if (IsArcBulge(B)) {
    const Double A = std::fabs(B);
    Reach = (A <= 1 ? A : A + 1 / A) * Distance3D(Box.P, Box.Q) / 2;
  }
  ConvertFromOCS(Box.P);
  ConvertFromOCS(Box.Q);
  Box.X0 = std::min(Box.P.x, Box.Q.x) - Reach;
  Box.X1 = std::max(Box.P.x, Box.Q.x) + Reach;
  Box.Y0 = std::min(Box.P.y, Box.Q.y) - Reach;
  Box.Y1 = std::max(Box.P.y, Box.Q.y) + Reach;
  return Box;
}

bool TcdDXFPolyline::DashedBySegments() const {
  if (DashedAsOneChain() || IsMeshByDefinition() || HasThickness()) return false;
  // Its curve points are its vertices, one a segment (a curve made of them,
  // a spline leader's, is not).
  size_t Points = 0;
  for (const TcdDXFVertex& V : FVertices) {
    if (IsArcBulge(V.Bulge()) || V.IsFaceRecord()) return false;
    Points += V.IsFrameControlPoint() ? 0 : 1;
  }
  return Points == CurvePoints().size();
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

void TcdDXFPolyline::ResolveWidths() {
  FWide = false;
  FTapersByDefaults = false;
  const size_t N = FVertices.size();
  if (N == 0) return;
  // The constant width: one width all along, or the polyline's default when
  // no vertex has widths of its own (a tapered arrow keeps its taper).
  const TcdDXFVertex& V0 = FVertices[0];
  bool Uniform = V0.StartWidth() > 0;
  for (size_t I = 0; Uniform && I + 1 < N; ++I)
    Uniform = FVertices[I].StartWidth() == V0.StartWidth() && FVertices[I].EndWidth() == V0.StartWidth();
  // Without widths of their own the vertices take the polyline's default
  // start and end widths: equal ones make a constant width, different ones
  // taper every segment from the one to the other.
  bool OwnWidths = false;
  for (const TcdDXFVertex& V : FVertices) OwnWidths = OwnWidths || V.HasWidth();
  if (Uniform) {
    FConstantWidth = V0.StartWidth();
  } else if (FConstantWidth == 0 && !OwnWidths) {
    if (FDefaultEndWidth != FDefaultStartWidth && std::isfinite(FDefaultStartWidth) && std::isfinite(FDefaultEndWidth))
      FTapersByDefaults = true;
    else
      FConstantWidth = FDefaultStartWidth;
  }
  FWide = (std::isfinite(FConstantWidth) && FConstantWidth != 0) || FTapersByDefaults || OwnWidths;
}

bool TcdDXFPolyline::SegmentIsWide(const TcdDXFVertex& V) const {
  return (std::isfinite(FConstantWidth) && FConstantWidth != 0) || FTapersByDefaults || V.HasWidth();
}

void TcdDXFPolyline::SegmentWidths(const TcdDXFVertex& V, Double& W1, Double& W2) const {
  const Double CW = std::isfinite(FConstantWidth) ? FConstantWidth : 0.0;
  W1 = CW != 0 ? CW : FTapersByDefaults ? FDefaultStartWidth : V.StartWidth();
  W2 = CW != 0 ? CW : FTapersByDefaults ? FDefaultEndWidth : V.EndWidth();
}

size_t TcdDXFPolyline::FirstDrawnVertex() const {
  size_t First = 0;
  while (First < FVertices.size() && !IsDrawnVertex(FVertices[First])) ++First;
  return First;
}

size_t TcdDXFPolyline::OutlineNext(size_t I, size_t First) const {
  const size_t J = NextDrawnVertex(I, First);
  return J == First && !Closed() ? FVertices.size() : J;
}

size_t TcdDXFPolyline::OutlinePrevious(size_t I, size_t First) const {
  const size_t N = FVertices.size();
  for (size_t K = I; K > First;)
    if (IsDrawnVertex(FVertices[--K])) return K;
  if (!Closed()) return N;
  for (size_t K = N; K > I + 1;)
    if (IsDrawnVertex(FVertices[--K])) return K;
  return N;
}

void TcdDXFPolyline::BuildOutline() const {
  FOutline.clear();
  if (!FWide) return;
  const size_t N = FVertices.size();
  const size_t First = FirstDrawnVertex();
  TcdLines* Lines = !FPatternIsCurve && !FDashesWhenDrawn ? &CopiedScaledLines() : nullptr;
  std::vector<TCADPoint3D>& Out = FOutline.Items();
  Int64 ArcPoints = 0;
  for (size_t I = First; I < N; ++I)
    if (IsDrawnVertex(FVertices[I])) ArcPoints += AppendOutlineSegment(I, First, 0, Lines, Out);
  ArcPointsMade.fetch_add(ArcPoints, std::memory_order_relaxed);
  if (Out.empty())
    FOutline.clear();
  else
    Out.shrink_to_fit();
}

bool TcdDXFPolyline::WalkOutline(TcdCurveWalk& Walk, std::vector<TCADPoint3D>& Out) const {
  const size_t N = FVertices.size();
  if (!FDrawnFromVertices || !FWide || Walk.Next >= N) return false;
  if (Walk.Next == 0) {
    CurvePasses.fetch_add(1, std::memory_order_relaxed);
    Walk.First = FirstDrawnVertex();
  }
  TcdLines* Lines = WalksContinuous(Walk) ? nullptr : &CopiedScaledLines();
  Int64 ArcPoints = 0;
  size_t I = Walk.Next;
  for (; I < N && Out.size() < Walk.Budget; ++I)
    if (IsDrawnVertex(FVertices[I]))
      ArcPoints += AppendOutlineSegment(I, Walk.First, Walk.Tolerance, Lines, Out, Walk.BandArcs, Walk.Window);
  ArcPointsMade.fetch_add(ArcPoints, std::memory_order_relaxed);
  Walk.Next = I;
  return I < N;
}

Integer TcdDXFPolyline::AppendOutlineSegment(size_t I, size_t First, Double Tolerance, TcdLines* Lines,
                                             std::vector<TCADPoint3D>& Out, std::vector<TcdBandArc>* BandArcs,
                                             const TcdDashWindow* Window) const {
  // Scratch lists, kept between segments and polylines.
  thread_local std::vector<TCADPoint3D> Arc, Chain, Cut;
  thread_local std::vector<Double> Ways;
  const TcdDXFVertex& Vi = FVertices[I];
  const size_t N = FVertices.size();
  const size_t J = OutlineNext(I, First);
  if (J >= N || !SegmentIsWide(Vi)) return 0;
  const TcdDXFVertex& Vj = FVertices[J];
  const TCADPoint3D& Pi = Vi.Point();
  const TCADPoint3D& Pj = Vj.Point();
  if (!PointsDiffer3D(Pi, Pj)) return 0;
  Double W1 = 0, W2 = 0;
  SegmentWidths(Vi, W1, W2);
  // The band is made in the object's plane (the joins are computed there).
  const bool OCS = IsNonDefaultExtrusion(FExtrusion);
  auto Emit = [&](TCADPoint3D P) {
    if (OCS) PointFromOCS(P, FExtrusion);
    Out.push_back(P);
  };
  if (!IsArcBulge(Vi.Bulge())) {
    // A segment whose band lies wholly outside the window is not cut at
    // all (a polyline of a million segments zoomed into costs what shows):
    // its band lies within twice its width of its line (a mitred corner
    // within twice the width of its vertex). The window is the plan's xy:
    // a segment in a plane of its own is cut whole.
    const bool Windowed = Lines && Window && !OCS && std::isfinite(W1) && std::isfinite(W2);
    if (Windowed) {
      const Double Reach = 2 * std::max(std::fabs(W1), std::fabs(W2));
      if (std::max(Pi.x, Pj.x) + Reach < Window->Left || std::min(Pi.x, Pj.x) - Reach > Window->Right ||
          std::max(Pi.y, Pj.y) + Reach < Window->Top || std::min(Pi.y, Pj.y) - Reach > Window->Bottom)
        return 0;
    }
    const TCADPoint3D D = UnitDirection(Pi, Pj);
    TCADPoint3D S1 = SidePoint(Pi, D, -W1), S2 = SidePoint(Pi, D, W1);
    TCADPoint3D E2 = SidePoint(Pj, D, W2), E1 = SidePoint(Pj, D, -W2);
    if (!OCS) {
      // The joins with the straight segments before and after.
      const size_t K = OutlinePrevious(I, First);
      if (K < N && !IsArcBulge(FVertices[K].Bulge()) && SegmentIsWide(FVertices[K])) {
        Double K1 = 0, K2 = 0;
        SegmentWidths(FVertices[K], K1, K2);
        MitreJoint(FVertices[K].Point(), Pi, Pj, K1, K2, W1, W2, S1, S2);
      }
      const size_t M = OutlineNext(J, First);
      if (M < N && !IsArcBulge(Vj.Bulge())) {
        Double M1 = 0, M2 = 0;
        SegmentWidths(Vj, M1, M2);
        MitreJoint(Pi, Pj, FVertices[M].Point(), W1, W2, M1, M2, E1, E2);
      }
    }
    if (!Lines) {
      Emit(S1);
      Emit(S2);
      Emit(E2);
      Emit(E1);
      return 0;
    }
    // Dashed as its line is: a band piece for every dash of the segment
    // (cut from its own ends, as the line's straight parts are), its width
    // as far along as the dash's ends lie; a dash that reaches an end of
    // the segment takes the join's corners there. Its dashes are cut where
    // the window, widened by as far across x and y as the band's corners lie
    // from the line, shows them: each band piece lies within that of its
    // dash, which meets the widened window wherever the piece meets the
    // window (a dash of a band whose line runs beside the window is cut).
    TcdDashWindow Wide;
    if (Windowed) {
      Double RX = std::fabs(std::max(std::fabs(W1), std::fabs(W2)) / 2 * D.y);
      Double RY = std::fabs(std::max(std::fabs(W1), std::fabs(W2)) / 2 * D.x);
      for (const auto& [Corner, At] : {std::pair{&S1, &Pi}, {&S2, &Pi}, {&E1, &Pj}, {&E2, &Pj}}) {
        RX = std::max(RX, std::fabs(Corner->x - At->x));
        RY = std::max(RY, std::fabs(Corner->y - At->y));
      }
      Wide = {Window->Left - RX, Window->Top - RY, Window->Right + RX, Window->Bottom + RY};
    }
    Cut.clear();
    Lines->DashSegment(Pi, Pj, Cut, Windowed ? &Wide : nullptr);
    const Double Length = Distance3D(Pi, Pj);
    for (size_t K = 0; K + 1 < Cut.size(); K += 2) {
      const Double F0 = Distance3D(Pi, Cut[K]) / Length, F1 = Distance3D(Pi, Cut[K + 1]) / Length;
      const Double A0 = W1 + (W2 - W1) * F0, A1 = W1 + (W2 - W1) * F1;
      const bool AtStart = F0 <= 1e-9, AtEnd = F1 >= 1 - 1e-9;
      Emit(AtStart ? S1 : SidePoint(Cut[K], D, -A0));
      Emit(AtStart ? S2 : SidePoint(Cut[K], D, A0));
      Emit(AtEnd ? E2 : SidePoint(Cut[K + 1], D, A1));
      Emit(AtEnd ? E1 : SidePoint(Cut[K + 1], D, -A1));
    }
    return 0;
  }
  // A bulge segment: the pieces of its arc, widened along the radii. Its
  // band is cut finer where the window shows it: its edges stay on their
  // arcs however far it is zoomed into.
  const Double HalfChord = Distance3D(Pi, Pj) / 2;
  const Double H1 = std::min(W1 / 2, HalfChord), H2 = std::min(W2 / 2, HalfChord);
  const bool Whole = !Lines || (BandArcs && GivesBandArcWhole(I, First));
  // A band in a plane of its own keeps the drawing's parts: seen edge on,
  // its pieces stray nowhere near as far in the view as in their plane,
  // and cut finer there they cost 20 to 40 times its recording's play.
  const TcdDashWindow* Fine = OCS ? nullptr : Window;
  Double Reach = std::max(std::fabs(H1), std::fabs(H2));
  if (!std::isfinite(Reach)) Reach = 0;
  TCADPoint3D Centre;
  const Integer Parts =
      BulgeArc(Pi, Pj, Vi.Bulge(), Tolerance, Arc, Centre, Fine, Reach, &Ways, Lines && GivesBandArcWhole(I, First));
  auto Radial = [&Centre](const TCADPoint3D& P) { return UnitDirection(Centre, P); };
  auto Quad = [&](const TCADPoint3D& A, Double HA, const TCADPoint3D& B, Double HB) {
    const TCADPoint3D RA = Radial(A), RB = Radial(B);
    Emit({A.x + HA * RA.x, A.y + HA * RA.y, A.z});
    Emit({A.x - HA * RA.x, A.y - HA * RA.y, A.z});
    Emit({B.x - HB * RB.x, B.y - HB * RB.y, B.z});
    Emit({B.x + HB * RB.x, B.y + HB * RB.y, B.z});
  };
  // Dashed: a band piece for every dash piece, its width as far along the
  // arc as the dash's ends lie (by their angle about the centre).
  const TCADPoint3D R0 = Radial(Pi);
  const Double Sweep = std::fabs(ArcSweep(Vi.Bulge()));
  const Double Turn = Vi.Bulge() > 0 ? 1 : -1;
  auto HalfWidthAt = [&](const TCADPoint3D& P) {
    if (H1 == H2) return H1;
    const TCADPoint3D R = Radial(P);
    Double T = Turn * std::atan2(R0.x * R.y - R0.y * R.x, R0.x * R.x + R0.y * R.y);
    if (T < -1e-9) T += TwoPi;
    return H1 + (H2 - H1) * std::clamp(T / Sweep, 0.0, 1.0);
  };
  // Arc holds P, the ends of the pieces (the last at Q) and Q again.
  const size_t Pieces = Arc.size() - 2;
  if (Whole) {
    const size_t From = Out.size();
    if (!Ways.empty()) {
      // Cut for the window, the pieces are uneven.
      for (size_t K = 0; K < Pieces; ++K) Quad(Arc[K], HalfWidthAt(Arc[K]), Arc[K + 1], HalfWidthAt(Arc[K + 1]));
    } else {
      // The width changes evenly from piece to piece.
      const Double Increment = (H2 - H1) / static_cast<Double>(Pieces);
      for (size_t K = 0; K < Pieces; ++K)
        Quad(Arc[K], H1 + Increment * static_cast<Double>(K), Arc[K + 1],
             H1 + Increment * static_cast<Double>(K + 1));
    }
    if (!Lines) return Parts;
    BandArcs->push_back(BandArcOf(I, J, H1, H2, Fine ? FineArcParts(I, J, Reach, Tolerance, Parts) : Parts));
    BandArcs->back().First = From;
    BandArcs->back().End = Out.size();
    return Parts;
  }
  Chain = Arc;
  Cut.clear();
  TcdDashWindow Wide;
  if (Window) Wide = {Window->Left - Reach, Window->Top - Reach, Window->Right + Reach, Window->Bottom + Reach};
  DashArc(*Lines, Chain, Ways, Window && OCS ? nullptr : (Window ? &Wide : nullptr), Cut);
  for (size_t K = 0; K + 1 < Cut.size(); K += 2) Quad(Cut[K], HalfWidthAt(Cut[K]), Cut[K + 1], HalfWidthAt(Cut[K + 1]));
  return Parts;
}

bool TcdDXFPolyline::GivesBandArcWhole(size_t I, size_t First) const {
  const size_t J = OutlineNext(I, First);
  if (J >= FVertices.size() || !SegmentIsWide(FVertices[I]) || !IsArcBulge(FVertices[I].Bulge())) return false;
  const TCADPoint3D& Pi = FVertices[I].Point();
  const TCADPoint3D& Pj = FVertices[J].Point();
  if (!PointsDiffer3D(Pi, Pj)) return false;
  // An arc keeps its shape and its band's through a view (an ellipse where
  // its plane is tilted, a thin one where it is seen nearly edge on, a line
  // where it is seen edge on; its band along the images of the radii), and
  // one that climbs to another height along it moves evenly across the
  // view as it turns: it can be dashed there, its pattern along the arc's
  // own length.
  const TCADPoint3D Centre = BulgeCentre(Pi, Pj, FVertices[I].Bulge());
  return std::hypot(Pi.x - Centre.x, Pi.y - Centre.y) > 0;
}

Integer TcdDXFPolyline::FineArcParts(size_t I, size_t J, Double Reach, Double Tolerance, Integer Parts) const {
  // As many as a comment of the arc may hold.
  constexpr Integer MostParts = Integer{1} << 16;
  if (!(Tolerance > 0)) return Parts;
  Double R = 0;
  BulgeCentre(FVertices[I].Point(), FVertices[J].Point(), FVertices[I].Bulge(), &R);
  return std::max(Parts, cad_entities::ArcPieces(R + Reach, ArcSweep(FVertices[I].Bulge()), Tolerance, MostParts));
}

TcdBandArc TcdDXFPolyline::BandArcOf(size_t I, size_t J, Double H1, Double H2, Integer Parts) const {
  const TCADPoint3D& Pi = FVertices[I].Point();
  const Double Bulge = FVertices[I].Bulge();
  const TCADPoint3D Centre = BulgeCentre(Pi, FVertices[J].Point(), Bulge);
  const Double Radius = std::hypot(Pi.x - Centre.x, Pi.y - Centre.y);
  const Double A = AngleAbout(Pi, Centre) + (Bulge > 0 ? 1 : -1) * std::numbers::pi / 2;
  TcdBandArc Band{Centre, Pi, {Centre.x + Radius * std::cos(A), Centre.y + Radius * std::sin(A), Pi.z},
                  Radius, std::fabs(ArcSweep(Bulge)), H1, H2, Parts, 0, 0};
  // Its end's height, as the arc's pieces climb to it.
  TCADPoint3D Top{Centre.x, Centre.y, FVertices[J].Point().z};
  if (IsNonDefaultExtrusion(FExtrusion)) {
    PointFromOCS(Band.Centre, FExtrusion);
    PointFromOCS(Band.Start, FExtrusion);
    PointFromOCS(Band.Quarter, FExtrusion);
    PointFromOCS(Top, FExtrusion);
  }
  Band.Rise = {Top.x - Band.Centre.x, Top.y - Band.Centre.y, Top.z - Band.Centre.z};
  return Band;
}

void TcdDXFPolyline::BandBox(TCADBox3D& Box) const {
  if (IsEmptyBox(Box)) return;
  auto Add = [&Box](const TCADPoint3D& P) {
    if (std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z)) ExtendBox3D(Box, P);
  };
  thread_local std::vector<TCADPoint3D> Quads;
  // The object axes in the world, for the extremes of the arcs' outer
  // edges (as VertexCurveBox finds the arcs' own).
  TCADPoint3D Ax{1, 0, 0}, Ay{0, 1, 0};
  ConvertFromOCS(Ax);
  ConvertFromOCS(Ay);
  const bool OCS = IsNonDefaultExtrusion(FExtrusion);
  const size_t N = FVertices.size();
  const size_t First = FirstDrawnVertex();
  for (size_t I = First; I < N; ++I) {
    const TcdDXFVertex& V = FVertices[I];
    if (!IsDrawnVertex(V)) continue;
    const size_t J = OutlineNext(I, First);
    if (J >= N || !SegmentIsWide(V)) continue;
    const TCADPoint3D& P = V.Point();
    const TCADPoint3D& Q = FVertices[J].Point();
    Double W1 = 0, W2 = 0;
    SegmentWidths(V, W1, W2);
    // A straight segment's quadrilateral (with its joins), or an arc
    // whose width changes along it, or one that climbs out of the
    // drawing's plane: its outline's points.
    if (!IsArcBulge(V.Bulge()) || W1 != W2 || (OCS && P.z != Q.z) || !PointsDiffer3D(P, Q)) {
      Quads.clear();
      AppendOutlineSegment(I, First, 0, nullptr, Quads);
      for (const TCADPoint3D& X : Quads) Add(X);
      continue;
    }
    // An arc of one width: the band's ends, and the extremes of its outer
    // edge (the circle of the radius and half the width) where the arc
    // passes them.
    Double R = 0;
    const TCADPoint3D C = BulgeCentre(P, Q, V.Bulge(), &R);
    const Double H = std::min(W1 / 2, Distance3D(P, Q) / 2);
    for (const TCADPoint3D* E : {&P, &Q}) {
      const TCADPoint3D D = UnitDirection(C, *E);
      for (const Double Sign : {1.0, -1.0}) {
        TCADPoint3D X{E->x + Sign * H * D.x, E->y + Sign * H * D.y, E->z};
        ConvertFromOCS(X);
        Add(X);
      }
    }
    const Double Outer = R + std::fabs(H);
    const Double ChordX = Q.x - P.x, ChordY = Q.y - P.y;
    const TCADPoint3D Axes[3] = {{Ax.x, Ay.x, 0}, {Ax.y, Ay.y, 0}, {Ax.z, Ay.z, 0}};
    for (const TCADPoint3D& Axis : Axes) {
      const Double Length = std::hypot(Axis.x, Axis.y);
      if (!(Length > 0) || !std::isfinite(Length)) continue;
      for (const Double Sign : {1.0, -1.0}) {
        const Double Ct = Sign * Axis.x / Length, St = Sign * Axis.y / Length;
        // On the arc where it lies on the arc's side of the chord (as
        // VertexCurveBox tells it).
        const Double Side = ChordX * (C.y + R * St - P.y) - ChordY * (C.x + R * Ct - P.x);
        if (V.Bulge() > 0 ? Side > 0 : Side < 0) continue;
        TCADPoint3D X{C.x + Outer * Ct, C.y + Outer * St, P.z};
        ConvertFromOCS(X);
        Add(X);
      }
    }
  }
}

// --- TcdDWGPolyline ----------------------------------------------------------------

bool TcdDWGPolyline::AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) {
  if (!TcdDXFPolyline::AppendChildEntity(Entity)) return false;
  TcdDXFVertex& V = FVertices.back();
  if (V.Point().z == 0) V.SetPoint({V.Point().x, V.Point().y, FPoint.z});
  return true;
}
