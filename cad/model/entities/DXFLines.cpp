// The pen-line base, lines, solids, 3-D faces and points.
#include "cad/model/entities/DXFCurves.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/ScopeGuard.h"

#include <cmath>
#include <numbers>

namespace {

// Gives lines, solids, faces and points their bounds, their defining points and the points drawn
// for them. Assigning copies the stored geometry; FinishLoading then settles layer and pattern, or
// builds a point's mark, so it has to run after the fields are set. The pen-line base and the
// solid turn their points from the extrusion's plane into world axes in place, with FConverted
// guarding against a second turn. A line's dashes are cut later, in MakeDrawnPoints, with the
// pattern found through its line type, its layer or the continuous default.
bool IsFinite(const TCADPoint3D& P) { return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z); }

TCADPoint3D Raised(const TCADPoint3D& P, Double Height) { return {P.x, P.y, P.z + Height}; }

// The extrusion rule of the whole model: a zero or non-finite direction is
// the default one.
TCADPoint3D SoundExtrusion(const TCADPoint3D& P) {
  // The finite test is needed beside the length test: a NaN length compares false with 1e-10 and
  // would pass as a direction. A direction that passes keeps its length, so (0, 0, 5) is stored as
  // it is.
  if (!IsFinite(P) || std::hypot(P.x, P.y, P.z) < 1e-10) return {0, 0, 1};
  return P;
}

}  // namespace

// --- TcdDXFPenLine ------------------------------------------------------------------

void TcdDXFPenLine::GetEntityBox(TCADBox3D& Box) const {
  InitEmptyBox(Box);
  ExtendBox3D(Box, FPoint);
}

void TcdDXFPenLine::SetExtrusionDir(const TCADPoint3D& Point) { FExtrusion = SoundExtrusion(Point); }

void TcdDXFPenLine::SetLineWeightHundredths(Integer Value) {
  // The first weight given wins: 25 is stored as 0.25, and a later call then finds the by-layer
  // value gone and changes nothing.
  if (FLineWeight == CADLineWeightByLayer) FLineWeight = Value / 100.0;
}

void TcdDXFPenLine::FinishLoading(TcdDXFConverter* Converter) {
  TcdDXFPenEntity::FinishLoading(Converter);
  // PointFromOCS changes FPoint in place, so finishing twice without the flag would turn it twice.
  if (!FConverted && IsNonDefaultExtrusion(FExtrusion)) {
    PointFromOCS(FPoint, FExtrusion);
    FConverted = true;
  }
}

void TcdDXFPenLine::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFPenEntity::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFPenLine*>(&Source);
  if (!S) return;
  FExtrusion = S->FExtrusion;
  FLayer = S->FLayer;
  FLineType = S->FLineType;
  FLineTypeScale = S->FLineTypeScale;
  FPoint = S->FPoint;
  FLineWeight = S->FLineWeight;
  FThickness = S->FThickness;
  // The flag has to travel with FPoint: a copy of a turned point marked as not converted would be
  // turned again by its own finishing.
  FConverted = S->FConverted;
}

// The entity's own line type comes before its layer's. The result is the line type's own object,
// not a copy, so a scale set on it is seen by every entity that uses that line type.
TcdLines& TcdDXFPenLine::ResolveLines() const {
  if (FLineType) return FLineType->Lines();
  if (FLayer && FLayer->LineType()) return FLayer->LineType()->Lines();
  // The continuous pattern is never cut, so its scale does not matter.
  return const_cast<TcdLines&>(CADSolidLines());
}

Double TcdDXFPenLine::PatternScale() const {
  // Each factor that is 0 (not given) is the format's default 1; a tiny one
  // is the file's and stays.
  const Double Own = static_cast<Double>(FLineTypeScale);
  // With a converter factor of 2, an own scale of 0.5 gives 1, while an own scale of 0 or NaN
  // gives 2.
  return (FConverter ? FConverter->LineTypeScaleFactor() : 1.0) * (Own != 0 && std::isfinite(Own) ? Own : 1.0);
}

// Writes this entity's scale into the shared pattern. The next entity of the same line type
// overwrites it, so use the result before another call.
TcdLines& TcdDXFPenLine::ScaledLines() const {
  TcdLines& Lines = ResolveLines();
  if (!Lines.IsSolidPattern()) Lines.SetPatternScale(PatternScale());
  return Lines;
}

// Leaves the shared pattern's scale alone. The copy is one per thread: the reference holds this
// entity's pattern only until the next call on the same thread.
TcdLines& TcdDXFPenLine::CopiedScaledLines() const {
  const TcdLines& Lines = ResolveLines();
  if (Lines.IsSolidPattern()) return const_cast<TcdLines&>(CADSolidLines());
  thread_local TcdLines Copy;
  Copy.AssignPattern(Lines);
  Copy.SetPatternScale(PatternScale());
  return Copy;
}

void TcdDXFPenLine::EnsureLayer(TcdDXFConverter* Converter) {
  if (!FLayer && Converter) FLayer = Converter->LayerByName("0");
}

// --- TcdDXFLine ---------------------------------------------------------------------

void TcdDXFLine::GetEntityBox(TCADBox3D& Box) const {
  InitEmptyBox(Box);
  ExtendBox3D(Box, FPoint);
  ExtendBox3D(Box, FPoint1);
  if (FThickness != 0) {
    ExtendBox3D(Box, Raised(FPoint, FThickness));
    ExtendBox3D(Box, Raised(FPoint1, FThickness));
  }
}

bool TcdDXFLine::ForEachDefiningPoint(bool AllCorners, const TcdPointCallback& Callback) const {
  // Two ends do not describe a line raised by its thickness, so the general method answers for it.
  if (FThickness != 0) return TcdDXFEntity::ForEachDefiningPoint(AllCorners, Callback);
  if (!Callback) return false;
  Callback(FPoint);
  Callback(FPoint1);
  return true;
}

// The pen-line finishing is not called, so the extrusion does not turn the ends here; a solid
// turns its corners itself before it calls this.
void TcdDXFLine::FinishLoading(TcdDXFConverter* Converter) {
  if (Converter) FConverter = Converter;
  EnsureLayer(Converter);
  // Points made before this finishing may belong to another pattern or other ends.
  FDrawnPoints.clear();
  // The dashes are cut when drawn: a dashed line holds no more than a
  // continuous one, however many dashes it has.
  FDrawnAreEnds = ResolveLines().IsSolidPattern();
  FDashedWhenDrawn = !FDrawnAreEnds;
}

void TcdDXFLine::MakeDrawnPoints() const {
  std::vector<TCADPoint3D>& Points = FDrawnPoints.Items();
  // The dashing routines fill empty lists only.
  Points.clear();
  if (FDrawnAreEnds) {
    Points.assign({FPoint, FPoint1});
    return;
  }
  TcdLines& Lines = CopiedScaledLines();
  if (!Lines.IsSolidPattern()) Lines.DashSegment(FPoint, FPoint1, Points);
  Points.shrink_to_fit();
}

void TcdDXFLine::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFPenLine::AssignEntity(Source);
  // The drawn points are not copied here; the copy's own FinishLoading prepares for making them.
  if (const auto* S = dynamic_cast<const TcdDXFLine*>(&Source)) FPoint1 = S->FPoint1;
}

// --- TcdDXFSolid, TcdDXF3dFace ----------------------------------------------------------

void TcdDXFSolid::GetEntityBox(TCADBox3D& Box) const {
  TcdDXFLine::GetEntityBox(Box);
  ExtendBox3D(Box, FPoint2);
  ExtendBox3D(Box, FPoint3);
}

bool TcdDXFSolid::ForEachDefiningPoint(bool AllCorners, const TcdPointCallback& Callback) const {
  // The line part reports its two ends, or its general answer when thick; the other two corners
  // follow in both cases, and the line part's result is returned.
  const bool Result = TcdDXFLine::ForEachDefiningPoint(AllCorners, Callback);
  if (Callback) {
    Callback(FPoint2);
    Callback(FPoint3);
  }
  return Result;
}

void TcdDXFSolid::FinishLoading(TcdDXFConverter* Converter) {
  // The corners are converted once (finishing again must not turn them a
  // second time), and before the first edge is dashed, so that its pieces
  // lie where the corners are drawn.
  if (!FConverted && IsNonDefaultExtrusion(FExtrusion)) {
    PointFromOCS(FPoint, FExtrusion);
    PointFromOCS(FPoint1, FExtrusion);
    PointFromOCS(FPoint2, FExtrusion);
    PointFromOCS(FPoint3, FExtrusion);
    FConverted = true;
  }
  TcdDXFLine::FinishLoading(Converter);
}

void TcdDXFSolid::AssignEntity(const TcdDXFEntity& Source) {
  // This also brings FConverted, which covers the two corners copied below.
  TcdDXFLine::AssignEntity(Source);
  if (const auto* S = dynamic_cast<const TcdDXFSolid*>(&Source)) {
    FPoint2 = S->FPoint2;
    FPoint3 = S->FPoint3;
  }
}

void TcdDXF3dFace::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFSolid::AssignEntity(Source);
  if (const auto* S = dynamic_cast<const TcdDXF3dFace*>(&Source)) InvisibleEdges = S->InvisibleEdges;
}

// --- TcdDXFPoint --------------------------------------------------------------------

void TcdDXFPoint::SetExtrusionDir(const TCADPoint3D& Point) { FExtrusion = SoundExtrusion(Point); }

TCADPoint3D TcdDXFPoint::ThicknessVector() const {
  // Made along the object's own z axis, then turned: thickness 3 with extrusion (0, 0, -1) gives
  // (0, 0, -3).
  TCADPoint3D Up{0, 0, FThickness};
  if (IsNonDefaultExtrusion(FExtrusion)) PointFromOCS(Up, FExtrusion);
  return Up;
}

void TcdDXFPoint::GetEntityBox(TCADBox3D& Box) const {
  if (FShape) {
    // The stored corners already include the base point and the thickness, so nothing is added.
    Box = MakeBox3D(FShape->BoxCorner1.x, FShape->BoxCorner1.y, FShape->BoxCorner1.z, FShape->BoxCorner2.x,
                    FShape->BoxCorner2.y, FShape->BoxCorner2.z);
    return;
  }
  // The spot and its thickness stroke, as drawn: along the extrusion.
  InitEmptyBox(Box);
  ExtendBox3D(Box, FBasePoint);
  ExtendBox3D(Box, AddOrSubtractPoint(FBasePoint, ThicknessVector(), true));
}

bool TcdDXFPoint::ForEachDefiningPoint(bool, const TcdPointCallback& Callback) const {
  if (!Callback) return false;
  if (FShape) {
    Callback(FShape->BoxCorner1);
    Callback(FShape->BoxCorner2);
    return true;
  }
  Callback(FBasePoint);
  Callback(AddOrSubtractPoint(FBasePoint, ThicknessVector(), true));
  return true;
}

void TcdDXFPoint::ForEachHullPoint(const TcdPointCallback& Callback) const {
  // A shape fills its box; a plain point is its base point (and its top).
  if (FShape)
    TcdDXFEntity::ForEachHullPoint(Callback);
  else if (Callback)
    ForEachDefiningPoint(true, Callback);
}

// Builds the mark as runs of points: RunCounts says how many consecutive entries of Points each
// run takes, so every count pushed must match the Add calls that follow it.
void TcdDXFPoint::FinishLoading(TcdDXFConverter* Converter) {
  TcdDXFCustomVertex::FinishLoading(Converter);
  if (Converter) FConverter = Converter;
  // The low three bits choose the figure, 32 adds a circle and 64 a square: 34 is a cross (2) with
  // a circle.
  const Integer Mode = FConverter ? (FConverter->PDMode() & 0xFF) : 0;
  FUsesCircle = false;
  // Modes 0 and 1 hold no shape; box and defining points then come from FBasePoint and the
  // thickness.
  if (Mode <= 1) {
    FShape.reset();
    return;
  }
  Double Size = FConverter ? FConverter->Header().PDSIZE : 0.0;
  // Written as a negated >= so that NaN also falls back to 1, as 0 does.
  if (!(std::fabs(Size) >= 1e-6) || !std::isfinite(Size)) Size = 1.0;
  if (!FShape) FShape = std::make_unique<TcdPointShape>();
  TcdPointShape& S = *FShape;
  S.RunCounts.clear();
  S.Points.clear();
  TCADBox3D Box;
  InitEmptyBox(Box);
  const bool OCS = IsNonDefaultExtrusion(FExtrusion);
  auto Add = [&](Double X, Double Y) {
    TCADPoint3D P{X, Y, 0};
    if (OCS) PointFromOCS(P, FExtrusion);
    // Turned about the origin first and moved afterwards; the other order would turn the base
    // point too.
    P = AddOrSubtractPoint(P, FBasePoint, true);
    ExtendBox3D(Box, P);
    S.Points.push_back(P);
  };
  switch (Mode & 7) {
    case 0:
      S.RunCounts.push_back(1);
      Add(0, 0);
      break;
    case 2:
      S.RunCounts.push_back(2);
      // The arms reach a full Size from the centre, but circle and square only half: with Size 4
      // the cross runs from -4 to 4 and the circle has radius 2.
      Add(0, Size);
      Add(0, -Size);
      S.RunCounts.push_back(2);
      Add(Size, 0);
      Add(-Size, 0);
      break;
    case 3: {
      const Double A = Size * 0.7071067811865476;
      S.RunCounts.push_back(2);
      Add(A, A);
      Add(-A, -A);
      S.RunCounts.push_back(2);
      Add(A, -A);
      Add(-A, A);
      break;
    }
    case 4:
      S.RunCounts.push_back(2);
      Add(0, 0);
      Add(0, Size / 2);
      break;
    default:
      break;
  }
  if (Mode & 32) {
    FUsesCircle = true;
    const Integer N = FConverter && FConverter->NumberOfCircleParts() > 0 ? FConverter->NumberOfCircleParts()
                                                                           : CADCircleSegments;
    const Double R = Size / 2;
    // One point more than the segments, since the last repeats the first to close the circle.
    S.RunCounts.push_back(N + 1);
    // One table of the unit circle for all points of a drawing.
    thread_local std::vector<TCADPoint2D> Unit;
    if (Unit.size() != static_cast<size_t>(N) + 1) {
      Unit.resize(static_cast<size_t>(N) + 1);
      for (Integer K = 0; K <= N; ++K) {
        const Double T = 2 * std::numbers::pi * K / N;
        Unit[static_cast<size_t>(K)] = {std::cos(T), std::sin(T)};
      }
    }
    for (const TCADPoint2D& U : Unit) Add(R * U.x, R * U.y);
  }
  if (Mode & 64) {
    const Double H = Size / 2;
    S.RunCounts.push_back(5);
    Add(-H, H);
    Add(H, H);
    Add(H, -H);
    Add(-H, -H);
    Add(-H, H);
  }
  if (std::fabs(FThickness) > 1e-6) {
    const TCADPoint3D Up = ThicknessVector();
    // Both sizes are taken before the loops, which append to the lists they read. A cross of 2
    // runs and 4 points becomes 4 runs and 8 points.
    const size_t Runs = S.RunCounts.size();
    const size_t Points = S.Points.size();
    for (size_t I = 0; I < Runs; ++I) S.RunCounts.push_back(S.RunCounts[I]);
    for (size_t I = 0; I < Points; ++I) {
      const TCADPoint3D P = AddOrSubtractPoint(S.Points[I], Up, true);
      ExtendBox3D(Box, P);
      S.Points.push_back(P);
    }
  }
  // Stored last, so that the corners take in the raised copy.
  S.BoxCorner1 = Box.Corner1();
  S.BoxCorner2 = Box.Corner2();
}

bool TcdDXFPoint::IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                    const TcdCompositeCallback& OnComposite) {
  // Inside a dimension the mark is dropped: finishing again under mode 1 resets FShape, and the
  // point is drawn as a plain spot.
  if (Converter && Converter->DrawParams() && Converter->DrawParams()->Insert &&
      Converter->DrawParams()->Insert->GetEntityKind() == CADKindDimension) {
    const Integer Saved = Converter->PDMode();
    // The guard ends with this block, so the converter has its mode back before the drawing below,
    // and also if FinishLoading throws.
    TScopeGuard Restore([&] { Converter->SetPDMode(Saved); });
    Converter->SetPDMode(1);
    FinishLoading(Converter);
  }
  return TcdDXFCustomVertex::IterateForDrawing(Converter, OnSimple, OnComposite);
}

void TcdDXFPoint::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFCustomVertex::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFPoint*>(&Source);
  if (!S) return;
  FBasePoint = S->FBasePoint;
  FColor = S->FColor;
  FExtrusion = S->FExtrusion;
  FThickness = S->FThickness;
  // The mark depends on the converter's mode and size, so it is not copied; until it is finished,
  // the copy measures as a plain point.
  FShape.reset();
  FUsesCircle = false;
}
