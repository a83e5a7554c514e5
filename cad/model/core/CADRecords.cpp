#include "cad/model/core/CADRecords.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADVectors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlMath.h"

#include <cmath>

namespace {

constexpr Cardinal Rgb(Cardinal R, Cardinal G, Cardinal B) { return R | (G << 8) | (B << 16); }

// Indexes 10..249 follow one rule: 24 hues 15 degrees apart, each with five
// brightnesses, every brightness full and then half saturated. Components
// are truncated, as the table has them (127, 63, 38 ...); in whole numbers
// the truncation is exact: a component of full saturation is V * K / 60 for
// K in 0..60 along the hue hexagon, and half saturation takes it half way to
// V, (60 * V + V * K) / 120.
constexpr Cardinal HueColor(Integer Index) {
  constexpr Cardinal Brightness[5] = {255, 204, 153, 127, 76};
  const Integer Hue = (Index - 10) / 10 * 15;
  const Integer Step = (Index - 10) % 10;
  const Cardinal V = Brightness[Step / 2];
  const bool Half = Step % 2 == 1;
  const Cardinal Up = static_cast<Cardinal>(Hue % 60), Down = 60 - Up;
  Cardinal K[3] = {};  // red, green, blue in sixtieths of V
  switch (Hue / 60) {
    case 0: K[0] = 60; K[1] = Up; K[2] = 0; break;
    case 1: K[0] = Down; K[1] = 60; K[2] = 0; break;
    case 2: K[0] = 0; K[1] = 60; K[2] = Up; break;
    case 3: K[0] = 0; K[1] = Down; K[2] = 60; break;
    case 4: K[0] = Up; K[1] = 0; K[2] = 60; break;
    default: K[0] = 60; K[1] = 0; K[2] = Down; break;
  }
  Cardinal C[3] = {};
  for (int I = 0; I < 3; ++I) C[I] = Half ? (60 * V + V * K[I]) / 120 : V * K[I] / 60;
  return Rgb(C[0], C[1], C[2]);
}

constexpr std::array<Cardinal, 256> MakePalette() {
  std::array<Cardinal, 256> P{};
  P[0] = 0;
  P[1] = Rgb(255, 0, 0);
  P[2] = Rgb(255, 255, 0);
  P[3] = Rgb(0, 255, 0);
  P[4] = Rgb(0, 255, 255);
  P[5] = Rgb(0, 0, 255);
  P[6] = Rgb(255, 0, 255);
  P[7] = Rgb(255, 255, 255);
  P[8] = Rgb(128, 128, 128);
  P[9] = Rgb(192, 192, 192);
  for (Integer I = 10; I <= 249; ++I) P[static_cast<size_t>(I)] = HueColor(I);
  constexpr Cardinal Greys[6] = {0x33, 0x5B, 0x84, 0xAD, 0xD6, 0xFF};
  for (Integer I = 0; I < 6; ++I)
    P[static_cast<size_t>(250 + I)] = Rgb(Greys[I], Greys[I], Greys[I]);
  return P;
}

bool IsFinitePoint(const TCADPoint3D& P) {
  return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z);
}

}  // namespace

const std::array<Cardinal, 256> CADColorPalette = MakePalette();

const std::array<std::string_view, 18> CADGradientAndSectionNames = {
    "CURVED", "CYLINDER", "HEMISPHERICAL", "LINEAR", "SPHERICAL", "INVCURVED", "INVCYLINDER",
    "INVHEMISPHERICAL", "INVSPHERICAL", "TABLES", "BLOCKS", "ENTITIES", "LTYPE", "LAYERS",
    "STYLE", "DIMSTYLE", "BLOCK_RECORD", "VPORTS"};

std::string_view CADSectionName(TCADSectionKind Kind) {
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
  if (BX * PX < 0 || BY * PY < 0) return 3;
  if (std::sqrt(BX * BX + BY * BY) < std::sqrt(PX * PX + PY * PY)) return 2;
  if (P.x == A.x && P.y == A.y) return 5;
  if (P.x == B.x && P.y == B.y) return 6;
  return 4;
}

bool PointsDiffer3D(const TCADPoint3D& A, const TCADPoint3D& B) {
  return !(std::fabs(A.x - B.x) <= 1e-6 && std::fabs(A.y - B.y) <= 1e-6 &&
           std::fabs(A.z - B.z) <= 1e-6);
}

bool IsNonZeroPoint(const TCADPoint3D& P) { return P.x != 0 || P.y != 0 || P.z != 0; }

void InitEmptyBox(TCADBox3D& Box) { Box = {1e20, -1e20, 1e20, -1e20, 1e20, -1e20}; }

bool IsEmptyBox(const TCADBox3D& Box) {
  return Box.x2 < Box.x1 || Box.y1 < Box.y2 || Box.z2 < Box.z1;
}

void InitUnitBox(TCADBox3D& Box) { Box = {0, 1, 0, 1, 0, 0}; }

void UnionBox(TCADBox3D& A, const TCADBox3D& B) {
  if (IsEmptyBox(B) || !IsFinitePoint(B.Corner1()) || !IsFinitePoint(B.Corner2())) return;
  ExtendBox3D(A, B.Corner1());
  ExtendBox3D(A, B.Corner2());
}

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

Integer BoxViewRelation(const TCADBox3D& Box, const TCADBox3D& View, const TCADMatrix4x3& Matrix) {
  if (IsEmptyBox(Box) || IsEmptyBox(View)) return -1;
  const TCADPoint3D C1 = TransformPoint3D(Box.Corner1(), Matrix);
  const TCADPoint3D C2 = TransformPoint3D(Box.Corner2(), Matrix);
  TCADBox3D B = {C1.x, C1.y, C1.z, C2.x, C2.y, C2.z};
  NormalizeBox(B);
  if (B.x1 > View.x2 || View.x1 > B.x2 || B.y2 > View.y1 || View.y2 > B.y1) return -1;
  if (B.x1 >= View.x1 && B.x2 <= View.x2 && B.y1 <= View.y1 && B.y2 >= View.y2) return 1;
  return 0;
}

TCADPoint3D AddOrSubtractPoint(const TCADPoint3D& A, const TCADPoint3D& B, bool Add) {
  if (Add) return {A.x + B.x, A.y + B.y, A.z + B.z};
  return {A.x - B.x, A.y - B.y, A.z - B.z};
}

TCADPoint3D RotatePointXY(const TCADPoint3D& P, Double Angle) {
  Double S = 0, C = 0;
  SinCos(DegToRad(Angle), S, C);
  return {P.x * C - P.y * S, P.x * S + P.y * C, P.z};
}

TCADPoint3D* ScaleListPointXY(std::vector<TCADPoint3D>& List, Integer Index, Double Factor) {
  if (Index < 0 || static_cast<size_t>(Index) >= List.size()) return nullptr;
  TCADPoint3D& P = List[static_cast<size_t>(Index)];
  P.x *= Factor;
  P.y *= Factor;
  return &P;
}

void ReplacePointList(std::span<const TCADPoint3D> Points, std::vector<TCADPoint3D>& List) {
  List.assign(Points.begin(), Points.end());
}

void PointFromOCS(TCADPoint3D& P, const TCADPoint3D& Extrusion) { OCSToWorldPoint(P, Extrusion); }

Double SafeArcCos(Double X) { return std::atan2(std::sqrt(std::fabs(1 - X * X)), X); }

Double SafeArcSin(Double X) { return std::atan2(X, std::sqrt(std::fabs(1 - X * X))); }

void UpdateDrawScales(TCADDrawParams& Params) {
  if (Params.ScaleX != 0 || Params.ScaleY != 0) return;
  const auto& M = Params.Matrix.M;
  Params.ScaleX = static_cast<Single>(std::hypot(M[0][0], M[0][1]));
  Params.ScaleY = static_cast<Single>(std::hypot(M[1][0], M[1][1]));
  if (std::fabs(Params.ScaleX) < 1e-10) Params.ScaleX = 0;
  if (M[0][1] * M[1][0] > M[0][0] * M[1][1]) Params.ScaleX = -Params.ScaleX;
  Params.Angle = static_cast<Single>(RadToDeg(std::atan2(M[0][1], M[0][0])));
}

Integer PackedPointCount(const std::vector<Single>& Packed) {
  return static_cast<Integer>(Packed.size() / 2);
}

TCADPoint3D PackedPointAt(const std::vector<Single>& Packed, Integer Index) {
  CheckIndex(Index, PackedPointCount(Packed), "Packed point");
  const size_t I = static_cast<size_t>(Index) * 2;
  return {Packed[I], Packed[I + 1], 0};
}
