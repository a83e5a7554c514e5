/*
 * Holds the fixed tables of the drawing model and the small geometry routines over its records:
 * classifying points, keeping boxes, turning and scaling points, and reading draw scales from a
 * matrix. The box routines share one convention, with y1 above y2, and treat a box inverted on an
 * axis as empty. InitEmptyBox makes such a box, and UnionBox then grows it through ExtendBox3D.
 * UpdateDrawScales fills in its record once and leaves it alone until both scales are zero again.
 */
#include "cad/model/core/CADRecords.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADVectors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlMath.h"

#include <cmath>

namespace {

bool IsFinitePoint(const TCADPoint3D& P) {
  return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z);
}

}  // namespace

// The standard colour-index palette, red in the low byte; entry 0 is never
// used (index 0 is by block). The table has no rule of its own (its hue
// groups are not evenly shaded), so it is kept as data.
const std::array<Cardinal, 256> CADColorPalette = {
    0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF,
    0x808080, 0xC0C0C0, 0x0000FF, 0x7F7FFF, 0x0000A5, 0x5252A5, 0x00007F, 0x3F3F7F,
    0x00004C, 0x26264C, 0x000026, 0x131326, 0x003FFF, 0x7F9FFF, 0x0029A5, 0x5267A5,
    0x001F7F, 0x3F4F7F, 0x00134C, 0x262F4C, 0x000926, 0x131726, 0x007FFF, 0x7FBFFF,
    0x0052A5, 0x527CA5, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26394C, 0x001326, 0x131C26,
    0x00BFFF, 0x7FDFFF, 0x007CA5, 0x5291A5, 0x005F7F, 0x3F6F7F, 0x00394C, 0x26424C,
    0x001C26, 0x132126, 0x00FFFF, 0x7FFFFF, 0x00A5A5, 0x52A5A5, 0x007F7F, 0x3F7F7F,
    0x004C4C, 0x264C4C, 0x002626, 0x132626, 0x00FFBF, 0x7FFFDF, 0x00A57C, 0x52A591,
    0x007F5F, 0x3F7F6F, 0x004C39, 0x264C42, 0x00261C, 0x132621, 0x00FF7F, 0x7FFFBF,
    0x00A552, 0x52A57C, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39, 0x002613, 0x13261C,
    0x00FF3F, 0x7FFF9F, 0x00A529, 0x52A567, 0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F,
    0x002609, 0x132617, 0x00FF00, 0x7FFF7F, 0x00A500, 0x52A552, 0x007F00, 0x3F7F3F,
    0x004C00, 0x264C26, 0x002600, 0x132613, 0x3FFF00, 0x9FFF7F, 0x29A500, 0x67A552,
    0x1F7F00, 0x4F7F3F, 0x134C00, 0x2F4C26, 0x092600, 0x175813, 0x7FFF00, 0xBFFF7F,
    0x52A500, 0x7CA552, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26, 0x132600, 0x1C5813,
    0xBFFF00, 0xDFFF7F, 0x7CA500, 0x91A552, 0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26,
    0x1C2600, 0x585813, 0xFFFF00, 0xFFFF7F, 0xA5A500, 0xA5A552, 0x7F7F00, 0x7F7F3F,
    0x4C4C00, 0x4C4C26, 0x262600, 0x585813, 0xFFBF00, 0xFFDF7F, 0xA57C00, 0xA59152,
    0x7F5F00, 0x7F6F3F, 0x4C3900, 0x7E4226, 0x261C00, 0x585813, 0xFF7F00, 0xFFBF7F,
    0xA55200, 0xA57C52, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x7E3926, 0x261300, 0x581C13,
    0xFF3F00, 0xFF9F7F, 0xA52900, 0xA56752, 0x7F1F00, 0x7F4F3F, 0x4C1300, 0x7E2F26,
    0x260900, 0x581713, 0xFF0000, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F,
    0x4C0000, 0x7E2626, 0x260000, 0x581313, 0xFF003F, 0xFF7F9F, 0xA50029, 0xA55267,
    0x7F001F, 0x7F3F4F, 0x4C0013, 0x7E262F, 0x260009, 0x581317, 0xFF007F, 0xFF7FBF,
    0xA50052, 0xA5527C, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x7E2639, 0x260013, 0x58131C,
    0xFF00BF, 0xFF7FDF, 0xA5007C, 0xA55291, 0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642,
    0x26001C, 0x581358, 0xFF00FF, 0xFF7FFF, 0xA500A5, 0xA552A5, 0x7F007F, 0x7F3F7F,
    0x4C004C, 0x4C264C, 0x260026, 0x581358, 0xBF00FF, 0xDF7FFF, 0x7C00A5, 0x9152A5,
    0x5F007F, 0x6F3F7F, 0x39004C, 0x42264C, 0x1C0026, 0x581358, 0x7F00FF, 0xBF7FFF,
    0x5200A5, 0x7C52A5, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39264C, 0x130026, 0x1C1358,
    0x3F00FF, 0x9F7FFF, 0x2900A5, 0x6752A5, 0x1F007F, 0x4F3F7F, 0x13004C, 0x2F264C,
    0x090026, 0x171358, 0x000000, 0x656565, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF,
};

// Two lists in one: entries 0 to 8 are gradient names, entries 9 to 17 section and table names.
// CADSectionName counts from entry 9, so adding or moving a gradient name shifts what it returns.
const std::array<std::string_view, 18> CADGradientAndSectionNames = {
    "CURVED", "CYLINDER", "HEMISPHERICAL", "LINEAR", "SPHERICAL", "INVCURVED", "INVCYLINDER",
    "INVHEMISPHERICAL", "INVSPHERICAL", "TABLES", "BLOCKS", "ENTITIES", "LTYPE", "LAYERS",
    "STYLE", "DIMSTYLE", "BLOCK_RECORD", "VPORTS"};

std::string_view CADSectionName(TCADSectionKind Kind) {
  // The top bit of a byte is dropped before the lookup: 0x82 becomes 2 and gives entry 11,
  // "ENTITIES". CADSectionVPort must not exceed 8, since 9 + 8 is the last entry.
  const Integer K = Kind & 0x7F;
  if (K > CADSectionVPort) return {};
  return CADGradientAndSectionNames[static_cast<size_t>(9 + K)];
}

Double Vector2DLength(const TCADPoint2D& V) { return std::sqrt(V.x * V.x + V.y * V.y); }

Byte ClassifyPointToSegment(const TCADPoint2D& P, const TCADPoint3D& A, const TCADPoint3D& B) {
  const Double BX = B.x - A.x, BY = B.y - A.y;
  const Double PX = P.x - A.x, PY = P.y - A.y;
  const Double Cross = BX * PY - BY * PX;
  if (Cross > 1e-6) return 0;
  if (Cross < -1e-6) return 1;
  // This must precede the length test, which compares distances from A only and would report a far
  // point behind A as beyond B.
  if (BX * PX < 0 || BY * PY < 0) return 3;
  if (std::sqrt(BX * BX + BY * BY) < std::sqrt(PX * PX + PY * PY)) return 2;
  // The ends are matched exactly; a point inside the segment that is merely close to an end gives
  // 4. When A and B coincide, A wins.
  if (P.x == A.x && P.y == A.y) return 5;
  if (P.x == B.x && P.y == B.y) return 6;
  return 4;
}

// Written as a negated "all close" so that a NaN coordinate, which fails each comparison, counts
// as different. A gap of exactly 1e-6 is still the same point.
bool PointsDiffer3D(const TCADPoint3D& A, const TCADPoint3D& B) {
  return !(std::fabs(A.x - B.x) <= 1e-6 && std::fabs(A.y - B.y) <= 1e-6 &&
           std::fabs(A.z - B.z) <= 1e-6);
}

bool IsNonZeroPoint(const TCADPoint3D& P) { return P.x != 0 || P.y != 0 || P.z != 0; }

// Each axis is inverted. As y1 is the top, it starts at -1e20 and y2 at 1e20, the opposite of x
// and z.
void InitEmptyBox(TCADBox3D& Box) { Box = {1e20, -1e20, 1e20, -1e20, 1e20, -1e20}; }

// The comparisons are strict, so a box of a single point, or a flat one, is not empty. A NaN edge
// does not make a box empty either, which is why UnionBox tests for finite corners separately.
bool IsEmptyBox(const TCADBox3D& Box) {
  return Box.x2 < Box.x1 || Box.y1 < Box.y2 || Box.z2 < Box.z1;
}

// The unit square from (0, 0) to (1, 1) with no depth: y1 = 1 is the top, and both z are 0.
void InitUnitBox(TCADBox3D& Box) { Box = {0, 1, 0, 1, 0, 0}; }

void UnionBox(TCADBox3D& A, const TCADBox3D& B) {
  // ExtendBox3D alone would skip the bad corner and still take the other; testing both first
  // leaves out the whole box.
  if (IsEmptyBox(B) || !IsFinitePoint(B.Corner1()) || !IsFinitePoint(B.Corner2())) return;
  ExtendBox3D(A, B.Corner1());
  ExtendBox3D(A, B.Corner2());
}

// Z is not touched, so a box inverted in z still counts as empty afterwards.
void NormalizeBox(TCADBox3D& Box) {
  if (Box.x1 > Box.x2) std::swap(Box.x1, Box.x2);
  if (Box.y2 > Box.y1) std::swap(Box.y1, Box.y2);
}

void OffsetBox(TCADBox3D& Box, Double DX, Double DY, Double DZ) {
  Box.x1 += DX;
  Box.x2 += DX;
  Box.y1 += DY;
  Box.y2 += DY;
  Box.z1 += DZ;
  Box.z2 += DZ;
}

// Returns -1 when the box is empty or outside the view, 1 when it lies wholly inside and 0 when it
// overlaps in part. Only x and y count. Two opposite corners are transformed, which bound the box
// under scaling, mirroring and offset.
Integer BoxViewRelation(const TCADBox3D& Box, const TCADBox3D& View, const TCADMatrix4x3& Matrix) {
  // This has to come before NormalizeBox, which would swap an empty box's inverted edges into a
  // huge real box.
  if (IsEmptyBox(Box) || IsEmptyBox(View)) return -1;
  const TCADPoint3D C1 = TransformPoint3D(Box.Corner1(), Matrix);
  const TCADPoint3D C2 = TransformPoint3D(Box.Corner2(), Matrix);
  TCADBox3D B = {C1.x, C1.y, C1.z, C2.x, C2.y, C2.z};
  // A negative scale swaps the corners: x from 1 to 3 scaled by -1 arrives as -1 and -3 and is put
  // back in order here.
  NormalizeBox(B);
  // Strict comparisons let boxes that only touch count as overlapping: with a view ending at x =
  // 10, a box from 10 to 12 gives 0.
  if (B.x1 > View.x2 || View.x1 > B.x2 || B.y2 > View.y1 || View.y2 > B.y1) return -1;
  if (B.x1 >= View.x1 && B.x2 <= View.x2 && B.y1 <= View.y1 && B.y2 >= View.y2) return 1;
  return 0;
}

TCADPoint3D AddOrSubtractPoint(const TCADPoint3D& A, const TCADPoint3D& B, bool Add) {
  if (Add) return {A.x + B.x, A.y + B.y, A.z + B.z};
  return {A.x - B.x, A.y - B.y, A.z - B.z};
}

// Angle is in degrees, counter-clockwise with y up: 90 takes (1, 0) to (0, 1), apart from
// rounding. Z is kept.
TCADPoint3D RotatePointXY(const TCADPoint3D& P, Double Angle) {
  Double S = 0, C = 0;
  SinCos(DegToRad(Angle), S, C);
  return {P.x * C - P.y * S, P.x * S + P.y * C, P.z};
}

// Scales the stored point itself, so a second call scales it again. The pointer refers into the
// vector and is valid only until its storage changes; an index out of range gives null.
TCADPoint3D* ScaleListPointXY(std::vector<TCADPoint3D>& List, Integer Index, Double Factor) {
  if (Index < 0 || static_cast<size_t>(Index) >= List.size()) return nullptr;
  TCADPoint3D& P = List[static_cast<size_t>(Index)];
  P.x *= Factor;
  P.y *= Factor;
  return &P;
}

void ReplacePointList(std::span<const TCADPoint3D> Points, std::vector<TCADPoint3D>& List) {
  // Points must not view List's own elements: assign does not allow a source range inside the
  // vector it fills.
  List.assign(Points.begin(), Points.end());
}

void PointFromOCS(TCADPoint3D& P, const TCADPoint3D& Extrusion) { OCSToWorldPoint(P, Extrusion); }

// The absolute value keeps the root real when rounding pushes X just past 1: 1 + 1e-12 gives about
// 1.4e-6 where std::acos gives NaN.
Double SafeArcCos(Double X) { return std::atan2(std::sqrt(std::fabs(1 - X * X)), X); }

Double SafeArcSin(Double X) { return std::atan2(X, std::sqrt(std::fabs(1 - X * X))); }

void UpdateDrawScales(TCADDrawParams& Params) {
  // Either scale being set counts as already done. After changing the matrix, a caller must zero
  // both to have the scales and the angle worked out again.
  if (Params.ScaleX != 0 || Params.ScaleY != 0) return;
  const auto& M = Params.Matrix.M;
  Params.ScaleX = static_cast<Single>(std::hypot(M[0][0], M[0][1]));
  Params.ScaleY = static_cast<Single>(std::hypot(M[1][0], M[1][1]));
  if (std::fabs(Params.ScaleX) < 1e-10) Params.ScaleX = 0;
  // This compares the two halves of the 2D determinant: when it is negative the matrix mirrors,
  // and ScaleX carries the sign because lengths from hypot cannot.
  if (M[0][1] * M[1][0] > M[0][0] * M[1][1]) Params.ScaleX = -Params.ScaleX;
  Params.Angle = static_cast<Single>(RadToDeg(std::atan2(M[0][1], M[0][0])));
}

Integer PackedPointCount(const std::vector<Single>& Packed) {
  // Two values make a point; an odd last value is dropped, so five values count as two points.
  return static_cast<Integer>(Packed.size() / 2);
}

TCADPoint3D PackedPointAt(const std::vector<Single>& Packed, Integer Index) {
  // The check is on the point index, before it is doubled, because the element reads below test
  // nothing themselves. Index 2 reads values 4 and 5.
  CheckIndex(Index, PackedPointCount(Packed), "Packed point");
  const size_t I = static_cast<size_t>(Index) * 2;
  return {Packed[I], Packed[I + 1], 0};
}
