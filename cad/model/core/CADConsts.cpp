/*
 * Does the arithmetic the drawing model builds on: growing boxes, affine 4x3 matrices and 2D line
 * intersection. A box keeps its left edge in x1 and its right in x2, but its top in y1 and its
 * bottom in y2, so the y comparisons run the other way round. Points are row vectors: rows 0 to 2
 * of a matrix hold the images of the axes, row 3 the offset. TransformBoxByMatrix joins the two
 * halves by sending corners through TransformPoint3D into ExtendBox3D.
 */
#include "cad/model/core/CADConsts.h"

#include "platform/rtl/RtlMath.h"

#include <cmath>
#include <numbers>

std::string CADExtraSHXPath;

namespace {

bool IsFinitePoint(const TCADPoint3D& P) {
  return std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z);
}

}  // namespace

TCADPoint2D MakePoint2D(Double X, Double Y) { return {X, Y}; }

TCADPoint3D MakePoint3D(Double X, Double Y, Double Z) { return {X, Y, Z}; }

TCADPoint3D MakePoint3DExt(Extended X, Extended Y, Extended Z) {
  return {static_cast<Double>(X), static_cast<Double>(Y), static_cast<Double>(Z)};
}

TCADBox3D MakeBox3D(Double X1, Double Y1, Double Z1, Double X2, Double Y2, Double Z2) {
  return {X1, Y1, Z1, X2, Y2, Z2};
}

void ExtendBox3D(TCADBox3D& Box, const TCADPoint3D& P) {
  if (!IsFinitePoint(P)) return;
  // One inverted axis is enough to make a box empty, so it is replaced outright; comparing edge by
  // edge would let old edges on the other axes survive.
  if (IsEmptyBox(Box)) {
    Box = {P.x, P.y, P.z, P.x, P.y, P.z};
    return;
  }
  if (P.x < Box.x1) Box.x1 = P.x;
  if (P.y > Box.y1) Box.y1 = P.y;
  if (P.z < Box.z1) Box.z1 = P.z;
  if (P.x > Box.x2) Box.x2 = P.x;
  if (P.y < Box.y2) Box.y2 = P.y;
  if (P.z > Box.z2) Box.z2 = P.z;
}

Extended DegreesToRadians(Extended Degrees) { return Degrees * (std::numbers::pi_v<Extended> / 180); }

Extended RadiansToDegrees(Extended Radians) { return Radians * (180 / std::numbers::pi_v<Extended>); }

// With a NaN on either side the comparison fails and A comes back, here and in MaxDouble.
Double MinDouble(Double A, Double B) { return B < A ? B : A; }

Double MaxDouble(Double A, Double B) { return B > A ? B : A; }

Integer MaxInteger(Integer A, Integer B) { return A > B ? A : B; }

bool NearlyEqual(Double A, Double B) { return std::fabs(A - B) < 1e-6; }

bool IsSameTPoint(const TPoint& A, const TPoint& B) { return A.X == B.X && A.Y == B.Y; }

Double Distance3D(const TCADPoint3D& A, const TCADPoint3D& B) {
  const Double DX = B.x - A.x, DY = B.y - A.y, DZ = B.z - A.z;
  return std::sqrt(DX * DX + DY * DY + DZ * DZ);
}

TCADMatrix4x3 IdentityMatrix4x3() {
  TCADMatrix4x3 R;
  // Only the diagonal is written; the other nine entries rely on the initial value TCADMatrix4x3
  // gives them.
  R.M[0][0] = R.M[1][1] = R.M[2][2] = 1;
  return R;
}

TCADMatrix4x3 MakeScaleOffsetMatrix(const TCADPoint3D& Scale, const TCADPoint3D& Offset) {
  TCADMatrix4x3 R;
  R.M[0][0] = Scale.x;
  R.M[1][1] = Scale.y;
  R.M[2][2] = Scale.z;
  // The offset is added after scaling and is not scaled itself: with scale 2 and offset 10, x = 3
  // becomes 16.
  R.M[3][0] = Offset.x;
  R.M[3][1] = Offset.y;
  R.M[3][2] = Offset.z;
  return R;
}

TCADPoint3D TransformPoint3D(const TCADPoint3D& P, const TCADMatrix4x3& M) {
  const auto& A = M.M;
  return {P.x * A[0][0] + P.y * A[1][0] + P.z * A[2][0] + A[3][0],
          P.x * A[0][1] + P.y * A[1][1] + P.z * A[2][1] + A[3][1],
          P.x * A[0][2] + P.y * A[1][2] + P.z * A[2][2] + A[3][2]};
}

TCADMatrix4x3 MultiplyAffine(const TCADMatrix4x3& A, const TCADMatrix4x3& B) {
  TCADMatrix4x3 C;
  for (int R = 0; R < 4; ++R)
    for (int Col = 0; Col < 3; ++Col)
      C.M[R][Col] = A.M[R][0] * B.M[0][Col] + A.M[R][1] * B.M[1][Col] + A.M[R][2] * B.M[2][Col];
  // The loop above has put A's offset through B's axes; B's own offset is still due, and only in
  // row 3. An offset of 5 followed by scale 2 and offset 1 gives 5 * 2 + 1 = 11.
  for (int Col = 0; Col < 3; ++Col) C.M[3][Col] += B.M[3][Col];
  return C;
}

// Looks for off-diagonal terms among the axis rows, so a shear answers true as well, while a
// mirror or a half turn about an axis only changes signs on the diagonal and answers false.
bool MatrixHasRotation(const TCADMatrix4x3& M) {
  for (int R = 0; R < 3; ++R)
    for (int C = 0; C < 3; ++C)
      if (R != C && std::fabs(M.M[R][C]) > 1e-6) return true;
  return false;
}

void TransformBoxByMatrix(TCADBox3D& Box, const TCADMatrix4x3& M) {
  // The sentinels of an empty box would come out as a huge real box.
  if (IsEmptyBox(Box)) return;
  TCADBox3D R;
  InitEmptyBox(R);
  for (int I = 0; I < 8; ++I) {
    const TCADPoint3D Corner = {(I & 1) ? Box.x2 : Box.x1, (I & 2) ? Box.y2 : Box.y1,
                                (I & 4) ? Box.z2 : Box.z1};
    ExtendBox3D(R, TransformPoint3D(Corner, M));
  }
  Box = R;
}

Byte IntersectLines2D(const TCADBox3D& A, const TCADBox3D& B, Byte& Kind, TCADPoint3D& Point) {
  Kind = 1;
  Point = {0, 0, 0};
  // A vertical line has no finite slope, so it is handled apart: its x is put into the other
  // line's equation. The lines are unbounded, so the point may lie beyond the given ends.
  const bool AVertical = NearlyEqual(A.x1, A.x2);
  const bool BVertical = NearlyEqual(B.x1, B.x2);
  if (AVertical) {
    Point.x = A.x2;
    if (BVertical) {
      Kind = NearlyEqual(B.x1, A.x1) ? 2 : 0;
      return Kind;
    }
    const Double S = (B.y2 - B.y1) / (B.x2 - B.x1);
    Point.y = Point.x * S + (B.y1 - B.x1 * S);
    return Kind;
  }
  if (BVertical) {
    Point.x = B.x1;
    const Double S = (A.y2 - A.y1) / (A.x2 - A.x1);
    Point.y = Point.x * S + (A.y1 - A.x1 * S);
    return Kind;
  }
  const Double SA = (A.y2 - A.y1) / (A.x2 - A.x1);
  const Double SB = (B.y2 - B.y1) / (B.x2 - B.x1);
  const Double TA = A.y1 - A.x1 * SA;
  const Double TB = B.y1 - B.x1 * SB;
  // Equal slopes must leave here, as the division below is by their difference. The lines y = x
  // and y = 4 - x pass on and give x = (4 - 0) / (1 + 1) = 2, y = 2.
  if (NearlyEqual(SA, SB)) {
    Kind = NearlyEqual(TA, TB) ? 2 : 0;
    return Kind;
  }
  Point.x = (TB - TA) / (SA - SB);
  Point.y = TA + SA * Point.x;
  return Kind;
}
