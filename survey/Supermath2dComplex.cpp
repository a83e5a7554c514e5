// Complex arithmetic, point geometry and Akima splines.
#include "survey/Supermath2d.h"

#include "platform/rtl/Exceptions.h"

#include <initializer_list>
#include <numbers>
#include <utility>

// ---- Complex values --------------------------------------------------------

Double ComplexArg(TComplex Z) {
  // atan alone only covers (-pi/2, pi/2), which is the right half plane. The left half is shifted
  // by pi toward the sign of Im: (-1, 1) gives atan(-1) = -pi/4, plus pi = 3 pi/4.
  if (Z.Re > 0) return Z.Im == 0 ? 0.0 : std::atan(Z.Im / Z.Re);
  if (Z.Re < 0) {
    if (Z.Im > 0) return std::atan(Z.Im / Z.Re) + std::numbers::pi;
    if (Z.Im < 0) return std::atan(Z.Im / Z.Re) - std::numbers::pi;
    return std::numbers::pi;
  }
  if (Z.Im > 0) return std::numbers::pi / 2;
  if (Z.Im < 0) return -std::numbers::pi / 2;
  return NoDataValue;
}

TComplex RealDivComplex(TComplex Z, Double X) {
  if (Z.Re == X && Z.Im == 0) return {1.0, 0.0};
  // Multiplies X by the conjugate of Z over |Z|^2. With Z = (0, 2) and X = 1, D is 4 and the
  // result (0, -0.5).
  const Double D = Z.Re * Z.Re + Z.Im * Z.Im;
  return {X * Z.Re / D, -X * Z.Im / D};
}

TComplex ComplexDivReal(TComplex Z, Double X) {
  if (Z.Re == X && Z.Im == 0) return {1.0, 0.0};
  return {Z.Re / X, Z.Im / X};
}

TComplex ComplexExp(TComplex Z) {
  const Double E = std::exp(Z.Re);
  return {E * std::cos(Z.Im), E * std::sin(Z.Im)};
}

TComplex ComplexLn(TComplex Z) {
  const Double L = std::log(ComplexAbs(Z));
  // Dropping pi for negative reals is what makes ComplexSqrt real there: (-4, 0) enters as ln 4
  // and comes out as (2, 0).
  if (Z.Im == 0) return {L, 0.0};
  return {L, ComplexArg(Z)};
}

TComplex ComplexPower(TComplex Z, TComplex W) {
  // ln 0 is minus infinity and would turn into NaN in the product, so zero returns early, whatever
  // W is.
  if (Z.Re == 0 && Z.Im == 0) return Z;
  return ComplexExp(ComplexMul(W, ComplexLn(Z)));
}

TComplex ComplexRoot(TComplex N, TComplex Z) { return ComplexPower(Z, RealDivComplex(N, 1.0)); }

TComplex ComplexSqrt(TComplex Z) {
  if (Z.Re == 0 && Z.Im == 0) return Z;
  return ComplexRoot({2.0, 0.0}, Z);
}

// ---- Points ----------------------------------------------------------------

Double TriangleArea(TComplex A, TComplex B, TComplex C) {
  // Half the absolute cross product of AB and AC; both factors of the second product are negated,
  // which cancels. (0,0), (4,0), (0,3) gives 12 / 2 = 6.
  return std::fabs((B.Re - A.Re) * (C.Im - A.Im) - (A.Re - C.Re) * (A.Im - B.Im)) / 2;
}

// ---- Akima splines ---------------------------------------------------------

namespace {

void CheckLength(const arofdoubleM& A, Integer N, const char* What) {
  if (N < 0 || A.size() < static_cast<size_t>(N))
    throw ERangeError(std::string(What) + ": " + std::to_string(N) + " points asked, array holds " +
                      std::to_string(A.size()));
}

// Sorts Keys[0..N-1] with the companions Others moved along.
void SortKeyed(arofdoubleM& Keys, std::initializer_list<arofdoubleM*> Others, Integer N) {
  // Keys and companions are swapped together, so each row keeps its own values.
  auto Exchange = [&](Integer I, Integer J) {
    std::swap(Keys[static_cast<size_t>(I)], Keys[static_cast<size_t>(J)]);
    for (auto* O : Others) std::swap((*O)[static_cast<size_t>(I)], (*O)[static_cast<size_t>(J)]);
  };
  auto K = [&](Integer I) { return Keys[static_cast<size_t>(I)]; };
  // One pass spots input that is already in order or exactly reversed. The tests are strict, so an
  // equal pair clears both flags and goes to the heap sort; N of 0 or 1 leaves Increasing set and
  // returns.
  bool Increasing = true, Decreasing = true;
  for (Integer I = 1; I < N; ++I) {
    if (!(K(I) > K(I - 1))) Increasing = false;
    if (!(K(I) < K(I - 1))) Decreasing = false;
  }
  if (Increasing) return;
  if (Decreasing) {
    for (Integer I = 0, J = N - 1; I < J; ++I, --J) Exchange(I, J);
    return;
  }
  // Heap sort, 1-based heap over positions 0..N-1.
  for (Integer I = 2; I <= N; ++I) {  // sift up
    // Node C of the heap lies at position C - 1 and its parent at C / 2 - 1, because K and
    // Exchange take 0-based positions.
    Integer C = I;
    while (C > 1 && K(C / 2 - 1) < K(C - 1)) {
      Exchange(C / 2 - 1, C - 1);
      C /= 2;
    }
  }
  for (Integer Last = N; Last > 1; --Last) {
    // The root is the largest key left; it moves behind the shrinking heap, and the key that took
    // its place sinks below.
    Exchange(0, Last - 1);
    const Integer Size = Last - 1;
    Integer P = 1;
    for (;;) {  // sift down
      Integer C = 2 * P;
      if (C > Size) break;
      // K(C) is the right child, node C + 1, which exists only while C + 1 <= Size.
      if (C + 1 <= Size && K(C) > K(C - 1)) ++C;
      if (!(K(C - 1) > K(P - 1))) break;
      Exchange(P - 1, C - 1);
      P = C;
    }
  }
}

}  // namespace

void SortXY(arofdoubleM& Xs, arofdoubleM& Ys, Integer N) {
  CheckLength(Xs, N, "SortXY");
  CheckLength(Ys, N, "SortXY");
  SortKeyed(Xs, {&Ys}, N);
}

void SortXYD(arofdoubleM& Xs, arofdoubleM& Ys, arofdoubleM& Ds, Integer N) {
  CheckLength(Xs, N, "SortXYD");
  CheckLength(Ys, N, "SortXYD");
  CheckLength(Ds, N, "SortXYD");
  SortKeyed(Xs, {&Ys, &Ds}, N);
}

Double ParabolaSlope(Double Y2, Double X2, Double Y1, Double X1, Double Y0, Double X0, Double X) {
  // Takes the parabola relative to (X0, Y0) as A u^2 + B u, so its slope is 2 A u + B. The three
  // abscissas must differ. For y = x^2 at 0, 1, 2: A = 1, B = 0, and the slope at 2 is 4.
  const Double U = X2 - X0;
  const Double V = X1 - X0;
  const Double A = ((Y2 - Y0) - U / V * (Y1 - Y0)) / (U * U - U * V);
  const Double B = ((Y1 - Y0) - A * V * V) / V;
  return 2 * A * (X - X0) + B;
}

arofdoubleM PackAkimaSpline(const arofdoubleM& Xs, const arofdoubleM& Ys, const arofdoubleM& Ds,
                            Integer N) {
  if (N < 2) throw ERangeError("PackAkimaSpline: " + std::to_string(N) + " knots, at least 2 needed");
  CheckLength(Xs, N, "PackAkimaSpline");
  CheckLength(Ys, N, "PackAkimaSpline");
  CheckLength(Ds, N, "PackAkimaSpline");
  arofdoubleM X(Xs.begin(), Xs.begin() + N), Y(Ys.begin(), Ys.begin() + N),
      M(Ds.begin(), Ds.begin() + N);
  SortXYD(X, Y, M, N);
  const size_t n = static_cast<size_t>(N);
  // 3 header entries, n knots and 4 (n - 1) coefficients make 5n - 1. Five knots take 24 entries,
  // with coefficients from index 8.
  arofdoubleM P(5 * n - 1, 0.0);
  P[0] = static_cast<Double>(5 * n - 1);
  P[1] = 3.0;
  P[2] = static_cast<Double>(n);
  for (size_t I = 0; I < n; ++I) P[3 + I] = X[I];
  for (size_t I = 0; I + 1 < n; ++I) {
    const Double H = X[I + 1] - X[I];
    Double* C = &P[n + 3 + 4 * I];
    C[0] = Y[I];
    C[1] = M[I];
    // c2 and c3 are solved so that at t = H the cubic reaches Y[I + 1] with slope M[I + 1].
    // Neighbouring cubics therefore share value and slope at a knot. Rising from 0 to 1 over H = 1
    // with zero slopes gives c2 = 3, c3 = -2.
    C[2] = (3 * (Y[I + 1] - Y[I]) - 2 * M[I] * H - M[I + 1] * H) / (H * H);
    C[3] = (2 * (Y[I] - Y[I + 1]) + M[I] * H + M[I + 1] * H) / (H * H * H);
  }
  return P;
}

arofdoubleM BuildAkimaSpline(const arofdoubleM& Xs, const arofdoubleM& Ys, Integer N) {
  Assert(N >= 5, "BuildAkimaSpline: N<5!");
  CheckLength(Xs, N, "BuildAkimaSpline");
  CheckLength(Ys, N, "BuildAkimaSpline");
  arofdoubleM X(Xs.begin(), Xs.begin() + N), Y(Ys.begin(), Ys.begin() + N);
  SortXY(X, Y, N);
  const size_t n = static_cast<size_t>(N);
  arofdoubleM S(n - 1), W(n - 1, 0.0), M(n, 0.0);
  for (size_t I = 0; I + 1 < n; ++I) S[I] = (Y[I + 1] - Y[I]) / (X[I + 1] - X[I]);
  // W[I] is the change of slope at knot I. W[0] stays 0 and is not read, since the loop below
  // starts at knot 2.
  for (size_t I = 1; I + 1 < n; ++I) W[I] = std::fabs(S[I] - S[I - 1]);
  for (size_t I = 2; I + 2 < n; ++I) {
    // Each neighbouring slope is weighted by the bend on the opposite side, so the knot follows
    // the straighter side. Slopes 0, 0, 1, 3 give W[1] = 0 and W[3] = 2, hence M[2] = 0.
    const Double Sum = W[I + 1] + W[I - 1];
    // With no bend on either side the weights vanish; the interval widths then take their place.
    if (Sum != 0)
      M[I] = (W[I + 1] * S[I - 1] + W[I - 1] * S[I]) / Sum;
    else
      M[I] = ((X[I + 1] - X[I]) * S[I - 1] + (X[I] - X[I - 1]) * S[I]) / (X[I + 1] - X[I - 1]);
  }
  // The first two and last two knots lack neighbours for the weights, so their slopes come from
  // the parabola through the outermost three points.
  M[0] = ParabolaSlope(Y[2], X[2], Y[1], X[1], Y[0], X[0], X[0]);
  M[1] = ParabolaSlope(Y[2], X[2], Y[1], X[1], Y[0], X[0], X[1]);
  M[n - 2] = ParabolaSlope(Y[n - 1], X[n - 1], Y[n - 2], X[n - 2], Y[n - 3], X[n - 3], X[n - 2]);
  M[n - 1] = ParabolaSlope(Y[n - 1], X[n - 1], Y[n - 2], X[n - 2], Y[n - 3], X[n - 3], X[n - 1]);
  return PackAkimaSpline(X, Y, M, N);
}

Double EvaluateAkimaSpline(const arofdoubleM& Packed, Double X) {
  // Negated so that a NaN count is refused too, and tested before the conversion to an integer.
  if (Packed.size() < 3 || !(Packed[2] >= 2 && Packed[2] <= 1e8))
    throw ERangeError("EvaluateAkimaSpline: not a packed spline");
  const Int64 N = static_cast<Int64>(std::nearbyint(Packed[2]));
  if (static_cast<Int64>(Packed.size()) < 5 * N - 1)
    throw ERangeError("EvaluateAkimaSpline: " + std::to_string(N) + " knots need " +
                      std::to_string(5 * N - 1) + " entries, the spline has " +
                      std::to_string(Packed.size()));
  // Bisects the knot indexes 3 to N + 2. The outer two are never compared, so an X beyond them
  // ends in the first or last interval; an X equal to an inner knot goes to the interval on its
  // left.
  Int64 Lo = 3, Hi = N + 2;
  while (Hi != Lo + 1) {
    const Int64 Mid = (Lo + Hi) / 2;
    if (X <= Packed[static_cast<size_t>(Mid)])
      Hi = Mid;
    else
      Lo = Mid;
  }
  // Interval Lo - 3 has its coefficients at N + 3 + 4 (Lo - 3). With N = 5 and Lo = 4 that is
  // index 12.
  const Double* C = &Packed[static_cast<size_t>(N + 4 * Lo - 9)];
  const Double T = X - Packed[static_cast<size_t>(Lo)];
  return ((C[3] * T + C[2]) * T + C[1]) * T + C[0];
}
