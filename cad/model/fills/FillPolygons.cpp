// Point polygons, gradient polygons, curve polygons and banded gradients.
#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/fills/CADFills.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <array>
#include <cmath>

// --- TcdCADPolyPolygon --------------------------------------------------------------

TcdCADPolyPolygon::TcdCADPolyPolygon() { InitEmptyBox(FBox); }

TcdCADPolyPolygon::~TcdCADPolyPolygon() = default;

// Goes through the virtual TransformBoxToView, so a curve polygon answers with its box carried out
// of its plane, while FBox itself stays in plane coordinates.
void TcdCADPolyPolygon::GetEntityBox(TCADBox3D& Box) const { TransformBoxToView(Box); }

void TcdCADPolyPolygon::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFObjectEntity::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdCADPolyPolygon*>(&Source);
  // Without the self check, the clear below would empty the very list being copied.
  if (!S || S == this) return;
  ColorCode = S->ColorCode;
  Polygons.clear();
  for (const TCADPolygon2D& P : S->Polygons)
    if (!P.empty()) Polygons.push_back(P);
}

void TcdCADPolyPolygon::CloseTwoPointBoundaries() {
  for (TCADPolygon2D& P : Polygons) {
    if (P.size() != 2) continue;
    // Both differences must exceed 1e-6: (0,0)-(2,3) becomes three points ending at (0,0), while
    // the level (0,0)-(2,0) keeps its two.
    if (std::fabs(P[0].x - P[1].x) > 1e-6 && std::fabs(P[0].y - P[1].y) > 1e-6) P.push_back(P[0]);
  }
}

// The order matters: polygons are built from the boundaries, then closed, then measured into FBox,
// and GenerateHatchLines comes last because it reads both the polygons and the box.
void TcdCADPolyPolygon::FinishLoading(TcdDXFConverter* Converter) {
  FConverter = Converter;
  BuildPlaneMatrix();
  if (!FLayer && Converter) FLayer = Converter->LayerByName("0");
  TcdDXFObjectEntity::FinishLoading(Converter);
  BuildPolygonsFromBoundaries();
  CloseTwoPointBoundaries();
  InitEmptyBox(FBox);
  bool Added = false;
  for (const TCADPolygon2D& P : Polygons)
    for (const TCADPoint2D& Q : P) {
      ExtendBox3D(FBox, {Q.x, Q.y, 0});
      Added = true;
    }
  // With no points at all the box stays empty and no hatch lines are generated.
  if (Added && !IsEmptyBox(FBox)) {
    NormalizeBox(FBox);
    GenerateHatchLines();
  }
}

// --- TcdCADGradientPolygon ----------------------------------------------------------

namespace {
// The position gives the type code, index + 1: LINEAR at index 3 is type 4. Reordering the names
// would change what stored GradientType values mean.
const std::array<const char*, 9> GradientNames = {"CURVED", "CYLINDER", "HEMISPHERICAL", "LINEAR", "SPHERICAL",
                                                  "INVCURVED", "INVCYLINDER", "INVHEMISPHERICAL", "INVSPHERICAL"};
}

void TcdCADGradientPolygon::AssignEntity(const TcdDXFEntity& Source) {
  TcdCADPolyPolygon::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdCADGradientPolygon*>(&Source);
  if (!S || S == this) return;
  GradientColor2 = S->GradientColor2;
  GradientType = S->GradientType;
  GradientAngle = S->GradientAngle;
  GradientCentered = S->GradientCentered;
}

std::string TcdCADGradientPolygon::GradientName() const {
  if (GradientType >= 1 && GradientType <= 9) return GradientNames[GradientType - 1];
  if (GradientType == CADGradientUnknown) return "UNKNOWN";
  return {};
}

void TcdCADGradientPolygon::SetGradientName(const std::string& Value) {
  if (Value.empty()) {
    GradientType = 0;
    return;
  }
  const std::string Upper = UpperCase(Value);
  for (size_t I = 0; I < GradientNames.size(); ++I)
    if (Upper == GradientNames[I]) {
      GradientType = static_cast<Byte>(I + 1);
      return;
    }
  GradientType = CADGradientUnknown;
}

// --- TcdCADCurvePolygon -------------------------------------------------------------

TcdCADCurvePolygon::TcdCADCurvePolygon() : PlaneMatrix(IdentityMatrix4x3()) {}

TcdCADCurvePolygon::~TcdCADCurvePolygon() { FreeBoundaryCurves(); }

// The list owns the new path. The returned pointer survives later additions, since only the owning
// pointers move when the vector grows, but not FreeBoundaryCurves.
Tcd2DBoundaryList* TcdCADCurvePolygon::AddBoundary(Byte Flags) {
  Boundaries.push_back(std::make_unique<Tcd2DBoundaryList>());
  Boundaries.back()->SetFlags(Flags);
  return Boundaries.back().get();
}

bool TcdCADCurvePolygon::InPlane() const {
  return Extrusion == TCADPoint3D{0, 0, 1} && Elevation == TCADPoint3D{0, 0, 0};
}

void TcdCADCurvePolygon::BuildPlaneMatrix() {
  // PlaneMatrix keeps its former value here; TransformBoxToView and IterateForDrawing test InPlane
  // before they use it.
  if (InPlane()) return;
  PlaneMatrix = MultiplyAffine(MakeScaleOffsetMatrix({1, 1, 1}, Elevation), ExtrusionMatrix(Extrusion, 0));
}

void TcdCADCurvePolygon::TransformBoxToView(TCADBox3D& Box) const {
  Box = FBox;
  if (!InPlane() && !IsEmptyBox(Box)) TransformBoxByMatrix(Box, PlaneMatrix);
}

// The corners are those of FBox, in plane coordinates without PlaneMatrix; the answer is false
// whether or not any were handed out.
bool TcdCADCurvePolygon::ForEachDefiningPoint(bool AllCorners, const TcdPointCallback& Callback) const {
  if (IsEmptyBox(FBox) || !Callback) return false;
  ForEachBoxCorner(FBox, AllCorners, Callback);
  return false;
}

bool TcdCADCurvePolygon::IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                           const TcdCompositeCallback& OnComposite) {
  TCADDrawParams* Params = Converter ? Converter->DrawParams() : nullptr;
  if (InPlane() || !Params) return TcdCADGradientPolygon::IterateForDrawing(Converter, OnSimple, OnComposite);
  // The parameters belong to the converter and are shared with whatever is drawn next, so the
  // plane's matrix may apply only during the call below; the guard puts the saved copy back once
  // that call has returned.
  const TCADDrawParams Saved = *Params;
  TScopeGuard Restore([&] { *Params = Saved; });
  Params->Matrix = MultiplyAffine(PlaneMatrix, Saved.Matrix);
  Params->ScaleX = 0;
  Params->ScaleY = 0;
  return TcdCADGradientPolygon::IterateForDrawing(Converter, OnSimple, OnComposite);
}

void TcdCADCurvePolygon::AssignEntity(const TcdDXFEntity& Source) {
  TcdCADGradientPolygon::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdCADCurvePolygon*>(&Source);
  if (!S || S == this) return;
  FreeBoundaryCurves();
  for (const auto& Path : S->Boundaries) {
    if (!Path || Path->Count() == 0) continue;
    auto Copy = std::make_unique<Tcd2DBoundaryList>();
    Copy->SetFlags(Path->Flags());
    for (const auto& Edge : Path->Edges()) {
      if (!Edge) continue;
      // Paths own their edges, so each edge is cloned: NewCurve supplies the object and
      // AssignCurve fills it. Copy and source can then be changed or freed independently.
      std::unique_ptr<Tcd2DCurve> E = Edge->NewCurve();
      E->AssignCurve(*Edge);
      Copy->Add(std::move(E));
    }
    Boundaries.push_back(std::move(Copy));
  }
  Elevation = S->Elevation;
  Extrusion = S->Extrusion;
  PlaneMatrix = S->PlaneMatrix;
}

void TcdCADCurvePolygon::BuildPolygonsFromBoundaries() {
  // The boundaries are the only source of polygons here. Clearing first keeps a second
  // FinishLoading from appending every polygon again.
  Polygons.clear();
  // Every path is chained; an empty or missing one (an unreadable boundary)
  // is skipped and the later ones still give their polygons.
  std::vector<const Tcd2DCurve*> Edges;
  for (const auto& Path : Boundaries) {
    if (!Path || Path->Count() == 0) continue;
    if ((Path->Flags() & 8) != 0) continue;
    Edges.clear();
    for (const auto& Edge : Path->Edges()) {
      if (!Edge) continue;
      // Chaining reads each edge's point count and ends, so the points must exist before
      // ChainBoundaryEdges runs.
      Edge->BuildPoints();
      Edges.push_back(Edge.get());
    }
    ChainBoundaryEdges(Edges, Polygons);
    // The polygons hold copies of the points by now, so the edges can drop theirs; freeing them
    // before the chaining would leave it nothing to join.
    for (const auto& Edge : Path->Edges())
      if (Edge) Edge->FreePoints();
  }
}

// --- TcdDXFGradient -----------------------------------------------------------------

void TcdDXFGradient::AssignEntity(const TcdDXFEntity& Source) {
  TcdCADCurvePolygon::AssignEntity(Source);
  // Each level of AssignEntity casts to its own class. A source that is only a curve polygon still
  // passes on its boundaries and plane, and the band fields here keep their values.
  const auto* S = dynamic_cast<const TcdDXFGradient*>(&Source);
  if (!S || S == this) return;
  Center = S->Center;
  Colors = S->Colors;
  Positions = S->Positions;
  TwoColor = S->TwoColor;
  Vertical = S->Vertical;
}
