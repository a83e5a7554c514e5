/*
 * Derives a right-handed set of unit axes from a normal and uses it to move points between world
 * and object coordinates or to build matrices. Both point conversions and both matrix builders get
 * their axes from the same routine, so they agree on the orientation for a given normal. Matrices
 * follow the row-vector convention: axes stored as rows lead out to world, axes stored as columns
 * lead into the view. No state is kept between calls.
 */
#include "cad/model/core/CADVectors.h"

#include "cad/model/core/CADConsts.h"
#include "platform/rtl/RtlMath.h"

#include <cmath>

namespace {

Double Dot(const TCADPoint3D& A, const TCADPoint3D& B) { return A.x * B.x + A.y * B.y + A.z * B.z; }

}  // namespace

TCADPoint3D CrossProduct3D(const TCADPoint3D& A, const TCADPoint3D& B) {
  return {A.y * B.z - A.z * B.y, A.z * B.x - A.x * B.z, A.x * B.y - A.y * B.x};
}

TCADPoint3D NormalizeVector3D(const TCADPoint3D& V) {
  const Double L = std::sqrt(Dot(V, V));
  if (L == 0 || !std::isfinite(L)) return V;
  return {V.x / L, V.y / L, V.z / L};
}

TCADPoint3D NegateVector3D(const TCADPoint3D& V) { return {-V.x, -V.y, -V.z}; }

// The comparison is exact, so (0, 0, 2) counts as non-default although it yields the same axes as
// (0, 0, 1).
bool IsNonDefaultExtrusion(const TCADPoint3D& V) { return !(V.x == 0 && V.y == 0 && V.z == 1); }

void ArbitraryAxes(const TCADPoint3D& N, TCADPoint3D& Ax, TCADPoint3D& Ay, TCADPoint3D& Az) {
  const Double Length = std::sqrt(Dot(N, N));
  // The test against 1/64 is made on the unit normal, as the file format
  // defines it: a longer normal must not pick another auxiliary axis.
  Az = (Length < 1e-10 || !std::isfinite(Length)) ? TCADPoint3D{0, 0, 1}
                                                   : TCADPoint3D{N.x / Length, N.y / Length, N.z / Length};
  // The helper axis must not be nearly parallel to Az, or the cross product would vanish. For (0,
  // 0, -1) it is the y axis, giving Ax = (-1, 0, 0) and Ay = (0, 1, 0).
  const TCADPoint3D W = (std::fabs(Az.x) >= 1.0 / 64 || std::fabs(Az.y) >= 1.0 / 64)
                            ? TCADPoint3D{0, 0, 1}
                            : TCADPoint3D{0, 1, 0};
  Ax = NormalizeVector3D(CrossProduct3D(W, Az));
  Ay = NormalizeVector3D(CrossProduct3D(Az, Ax));
}

void WorldToOCSPoint(TCADPoint3D& P, const TCADPoint3D& Normal) {
  TCADPoint3D Ax, Ay, Az;
  ArbitraryAxes(Normal, Ax, Ay, Az);
  // All three products use the old P, which is replaced only afterwards. With normal (0, 0, -1),
  // (2, 3, 4) becomes (-2, 3, -4).
  P = {Dot(P, Ax), Dot(P, Ay), Dot(P, Az)};
}

void OCSToWorldPoint(TCADPoint3D& P, const TCADPoint3D& Normal) {
  TCADPoint3D Ax, Ay, Az;
  ArbitraryAxes(Normal, Ax, Ay, Az);
  // The axes are orthonormal, so summing them weighted by the coordinates exactly reverses the dot
  // products above, apart from rounding.
  P = {P.x * Ax.x + P.y * Ay.x + P.z * Az.x, P.x * Ax.y + P.y * Ay.y + P.z * Az.y,
       P.x * Ax.z + P.y * Ay.z + P.z * Az.z};
}

TCADMatrix4x3 ExtrusionMatrix(const TCADPoint3D& Normal, Single Angle) {
  TCADPoint3D Ax, Ay, Az;
  ArbitraryAxes(Normal, Ax, Ay, Az);
  TCADMatrix4x3 Axes;
  const TCADPoint3D Rows[3] = {Ax, Ay, Az};
  for (int R = 0; R < 3; ++R) {
    Axes.M[R][0] = Rows[R].x;
    Axes.M[R][1] = Rows[R].y;
    Axes.M[R][2] = Rows[R].z;
  }
  Double S = 0, C = 0;
  SinCos(DegToRad(Angle), S, C);
  TCADMatrix4x3 Rotation;
  Rotation.M[0][0] = C;
  Rotation.M[0][1] = S;
  Rotation.M[1][0] = -S;
  Rotation.M[1][1] = C;
  Rotation.M[2][2] = 1;
  // With row vectors the left factor acts first: the point turns in the object plane before the
  // axes carry it to world. The offset row stays zero.
  return MultiplyAffine(Rotation, Axes);
}

TCADPoint3D RotateAroundAxis(const TCADPoint3D& P, const TCADPoint3D& U, Double Angle) {
  if (std::fabs(Angle) < 1e-6) return P;
  const Double R = Dot(U, U);
  if (R == 0) return P;
  TCADPoint3D N = U;
  if (R != 1) {
    const Double L = std::sqrt(R);
    N = {U.x / L, U.y / L, U.z / L};
  }
  Double S = 0, C = 0;
  SinCos(Angle, S, C);
  const Double V = 1 - C;
  const Double X = P.x, Y = P.y, Z = P.z;
  // Rodrigues' rotation formula, which needs the unit axis N. About (0, 0, 1), a quarter turn
  // takes (1, 0, 0) to (0, 1, 0).
  return {X * (C + N.x * N.x * V) + Y * (N.x * N.y * V - S * N.z) + Z * (N.x * N.z * V + S * N.y),
          X * (N.x * N.y * V + S * N.z) + Y * (C + N.y * N.y * V) + Z * (N.y * N.z * V - S * N.x),
          X * (N.x * N.z * V - S * N.y) + Y * (N.y * N.z * V + S * N.x) + Z * (C + N.z * N.z * V)};
}

TCADMatrix4x3 ViewDirectionMatrix(const TCADPoint3D& Direction, Single Twist) {
  TCADPoint3D Ax, Ay, Az;
  ArbitraryAxes(Direction, Ax, Ay, Az);
  // Turning the axes by minus the twist turns the picture by plus the twist: looking along (0, 0,
  // 1) with twist 90, world (1, 0, 0) lands on view (0, 1, 0).
  const Double A = DegToRad(-static_cast<Double>(Twist));
  Ax = RotateAroundAxis(Ax, Az, A);
  Ay = RotateAroundAxis(Ay, Az, A);
  TCADMatrix4x3 R = IdentityMatrix4x3();
  const TCADPoint3D Columns[3] = {Ax, Ay, Az};
  for (int Col = 0; Col < 3; ++Col) {
    R.M[0][Col] = Columns[Col].x;
    R.M[1][Col] = Columns[Col].y;
    R.M[2][Col] = Columns[Col].z;
  }
  return R;
}
