// The contour map's triangulation.
//
// Incremental Delaunay construction (cavity re-triangulation) with the hull
// closed by "ghost" triangles through a vertex at infinity (id 0), points
// inserted in a randomised space-filling-curve order and located by walking
// from the last new triangle. Every decision goes through exact orientation
// and in-circle tests: a double filter answers almost always, and expansion
// arithmetic decides the rest, so near-degenerate and cocircular input (a
// station grid is nothing else) can never make two cavities disagree.
#include "survey/PseudoSection2dTriangulation.h"

#include "platform/classes/Workers.h"
#include "platform/rtl/LargeArrays.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <utility>

namespace {

// --- exact arithmetic on expansions -----------------------------------------------
// An expansion is a sum of doubles, smallest magnitude first, no two
// overlapping; its sign is the sign of its last component.

constexpr Double Epsilon = 1.1102230246251565e-16;  // 2^-53
constexpr Double OrientBound = (3.0 + 16.0 * Epsilon) * Epsilon;
constexpr Double InCircleBound = (10.0 + 96.0 * Epsilon) * Epsilon;
constexpr Double StretchedInCircleBound = 32.0 * Epsilon;

inline void TwoSum(Double A, Double B, Double& X, Double& Y) {
  X = A + B;
  const Double BVirt = X - A;
  const Double AVirt = X - BVirt;
  Y = (A - AVirt) + (B - BVirt);
}

inline void FastTwoSum(Double A, Double B, Double& X, Double& Y) {
  X = A + B;
  Y = B - (X - A);
}

inline void TwoDiff(Double A, Double B, Double& X, Double& Y) {
  X = A - B;
  const Double BVirt = A - X;
  const Double AVirt = X + BVirt;
  Y = (A - AVirt) + (BVirt - B);
}

inline void TwoProduct(Double A, Double B, Double& X, Double& Y) {
  X = A * B;
  Y = std::fma(A, B, -X);
}

// The exact difference A - B as an expansion of one or two components.
int Difference(Double A, Double B, Double* H) {
  Double X, Y;
  TwoDiff(A, B, X, Y);
  int N = 0;
  if (Y != 0) H[N++] = Y;
  if (X != 0 || N == 0) H[N++] = X;
  return N;
}

int ScaleExpansion(int ELength, const Double* E, Double B, Double* H) {
  Double Q, HH, Product1, Product0, Sum;
  int N = 0;
  TwoProduct(E[0], B, Q, HH);
  if (HH != 0) H[N++] = HH;
  for (int I = 1; I < ELength; ++I) {
    TwoProduct(E[I], B, Product1, Product0);
    TwoSum(Q, Product0, Sum, HH);
    if (HH != 0) H[N++] = HH;
    FastTwoSum(Product1, Sum, Q, HH);
    if (HH != 0) H[N++] = HH;
  }
  if (Q != 0 || N == 0) H[N++] = Q;
  return N;
}

int SumExpansions(int ELength, const Double* E, int FLength, const Double* F, Double* H) {
  int EI = 0, FI = 0, N = 0;
  Double ENow = E[0], FNow = F[0], Q, QNew, HH;
  auto NextE = [&] { ENow = ++EI < ELength ? E[EI] : 0; };
  auto NextF = [&] { FNow = ++FI < FLength ? F[FI] : 0; };
  if ((FNow > ENow) == (FNow > -ENow)) {
    Q = ENow;
    NextE();
  } else {
    Q = FNow;
    NextF();
  }
  if (EI < ELength && FI < FLength) {
    if ((FNow > ENow) == (FNow > -ENow)) {
      FastTwoSum(ENow, Q, QNew, HH);
      NextE();
    } else {
      FastTwoSum(FNow, Q, QNew, HH);
      NextF();
    }
    Q = QNew;
    if (HH != 0) H[N++] = HH;
    while (EI < ELength && FI < FLength) {
      if ((FNow > ENow) == (FNow > -ENow)) {
        TwoSum(Q, ENow, QNew, HH);
        NextE();
      } else {
        TwoSum(Q, FNow, QNew, HH);
        NextF();
      }
      Q = QNew;
      if (HH != 0) H[N++] = HH;
    }
  }
  while (EI < ELength) {
    TwoSum(Q, ENow, QNew, HH);
    NextE();
    Q = QNew;
    if (HH != 0) H[N++] = HH;
  }
  while (FI < FLength) {
    TwoSum(Q, FNow, QNew, HH);
    NextF();
    Q = QNew;
    if (HH != 0) H[N++] = HH;
  }
  if (Q != 0 || N == 0) H[N++] = Q;
  return N;
}

// Scratch for the exact products: the longest expansion met here (the
// stretched in-circle determinant) has under 4096 components. It is made on
// a thread's first exact test: kept in the thread's static storage it would
// be cleared at the start of every thread the program starts.
constexpr int ScratchSize = 4096;

// The product of two expansions (H needs 2 * ELength * FLength places):
// the longer one scaled by each component of the shorter, summed.
int MultiplyExpansions(int ELength, const Double* E, int FLength, const Double* F, Double* H) {
  if (ELength < FLength) {
    std::swap(ELength, FLength);
    std::swap(E, F);
  }
  thread_local std::vector<Double> Scaled(ScratchSize), Work(ScratchSize);
  int N = ScaleExpansion(ELength, E, F[0], H);
  for (int J = 1; J < FLength; ++J) {
    const int S = ScaleExpansion(ELength, E, F[J], Scaled.data());
    N = SumExpansions(N, H, S, Scaled.data(), Work.data());
    std::copy_n(Work.data(), N, H);
  }
  return N;
}

int Negate(int Length, Double* E) {
  for (int I = 0; I < Length; ++I) E[I] = -E[I];
  return Length;
}

Double Orient2dExact(Double ax, Double ay, Double bx, Double by, Double cx, Double cy) {
  Double Acx[2], Bcy[2], Acy[2], Bcx[2], Left[8], Right[8], Det[16];
  const int NAcx = Difference(ax, cx, Acx), NBcy = Difference(by, cy, Bcy);
  const int NAcy = Difference(ay, cy, Acy), NBcx = Difference(bx, cx, Bcx);
  const int NLeft = MultiplyExpansions(NAcx, Acx, NBcy, Bcy, Left);
  const int NRight = Negate(MultiplyExpansions(NAcy, Acy, NBcx, Bcx, Right), Right);
  const int N = SumExpansions(NLeft, Left, NRight, Right, Det);
  return Det[N - 1];
}

int MinorExpansion(int NA, const Double* A, int NB, const Double* B, int NC, const Double* C, int ND,
                   const Double* D, Double* H) {  // A * B - C * D
  Double AB[8], CD[8];
  const int NAB = MultiplyExpansions(NA, A, NB, B, AB);
  const int NCD = Negate(MultiplyExpansions(NC, C, ND, D, CD), CD);
  return SumExpansions(NAB, AB, NCD, CD, H);
}

// Sum over the three corners of Square(d) * Minor, d the x (or y)
// differences: at most 3 * 256 components.
int LiftedSum(const int* ND, Double (*D)[2], const int* NMinor, Double (*Minor)[16], Double* H) {
  thread_local std::vector<Double> Term(ScratchSize), Acc(ScratchSize);
  int N = 0;
  for (int K = 0; K < 3; ++K) {
    Double Square[8];
    const int NSquare = MultiplyExpansions(ND[K], D[K], ND[K], D[K], Square);
    const int NTerm = MultiplyExpansions(NSquare, Square, NMinor[K], Minor[K], Term.data());
    if (K == 0) {
      std::copy_n(Term.data(), NTerm, H);
      N = NTerm;
    } else {
      N = SumExpansions(N, H, NTerm, Term.data(), Acc.data());
      std::copy_n(Acc.data(), N, H);
    }
  }
  return N;
}

// The in-circle determinant with every y multiplied by Stretch, exactly:
// sum of (dx^2 + Stretch^2 dy^2) times the corner's minor.
Double InCircleExact(Double ax, Double ay, Double bx, Double by, Double cx, Double cy, Double dx, Double dy,
                     Double Stretch) {
  Double Dx[3][2], Dy[3][2];
  int NDx[3], NDy[3];
  NDx[0] = Difference(ax, dx, Dx[0]), NDy[0] = Difference(ay, dy, Dy[0]);
  NDx[1] = Difference(bx, dx, Dx[1]), NDy[1] = Difference(by, dy, Dy[1]);
  NDx[2] = Difference(cx, dx, Dx[2]), NDy[2] = Difference(cy, dy, Dy[2]);
  Double Minor[3][16];
  int NMinor[3];
  NMinor[0] = MinorExpansion(NDx[1], Dx[1], NDy[2], Dy[2], NDx[2], Dx[2], NDy[1], Dy[1], Minor[0]);
  NMinor[1] = MinorExpansion(NDx[2], Dx[2], NDy[0], Dy[0], NDx[0], Dx[0], NDy[2], Dy[2], Minor[1]);
  NMinor[2] = MinorExpansion(NDx[0], Dx[0], NDy[1], Dy[1], NDx[1], Dx[1], NDy[0], Dy[0], Minor[2]);

  thread_local std::vector<Double> XPart(ScratchSize), YPart(ScratchSize), Scaled(ScratchSize), Det(ScratchSize);
  const int NX = LiftedSum(NDx, Dx, NMinor, Minor, XPart.data());
  int NY = LiftedSum(NDy, Dy, NMinor, Minor, YPart.data());
  if (Stretch != 1) {
    Double S2[2], Hi, Lo;
    TwoProduct(Stretch, Stretch, Hi, Lo);
    int NS2 = 0;
    if (Lo != 0) S2[NS2++] = Lo;
    S2[NS2++] = Hi;
    NY = MultiplyExpansions(NY, YPart.data(), NS2, S2, Scaled.data());
    std::copy_n(Scaled.data(), NY, YPart.data());
  }
  const int N = SumExpansions(NX, XPart.data(), NY, YPart.data(), Det.data());
  return Det[N - 1];
}

// The in-circle test of the counter-clockwise a, b, c and the point d in the
// space where y is multiplied by Stretch; exact in that space.
Double StretchedInCircle(Double ax, Double ay, Double bx, Double by, Double cx, Double cy, Double dx, Double dy,
                         Double Stretch) {
  const Double S2 = Stretch * Stretch;
  const Double Adx = ax - dx, Bdx = bx - dx, Cdx = cx - dx;
  const Double Ady = ay - dy, Bdy = by - dy, Cdy = cy - dy;
  const Double BdxCdy = Bdx * Cdy, CdxBdy = Cdx * Bdy;
  const Double ALift = Adx * Adx + S2 * (Ady * Ady);
  const Double CdxAdy = Cdx * Ady, AdxCdy = Adx * Cdy;
  const Double BLift = Bdx * Bdx + S2 * (Bdy * Bdy);
  const Double AdxBdy = Adx * Bdy, BdxAdy = Bdx * Ady;
  const Double CLift = Cdx * Cdx + S2 * (Cdy * Cdy);
  const Double Det = ALift * (BdxCdy - CdxBdy) + BLift * (CdxAdy - AdxCdy) + CLift * (AdxBdy - BdxAdy);
  const Double Permanent = (std::fabs(BdxCdy) + std::fabs(CdxBdy)) * ALift +
                           (std::fabs(CdxAdy) + std::fabs(AdxCdy)) * BLift +
                           (std::fabs(AdxBdy) + std::fabs(BdxAdy)) * CLift;
  // The plain test's bound, widened for the rounded square of the stretch
  // and the extra product in each lift.
  const Double Bound = (Stretch == 1 ? InCircleBound : StretchedInCircleBound) * Permanent;
  if (Det > Bound || -Det > Bound) return Det;
  return InCircleExact(ax, ay, bx, by, cx, cy, dx, dy, Stretch);
}

// --- memory ---------------------------------------------------------------------------

// A large block not yet touched (the room a vector has reserved): in pages
// of 2 MB where the system gives them, and faulted in by the workers side by
// side. On a virtual machine the first touch of fresh memory costs far more
// than writing it; a million points need some 200 MB of such blocks.
void PrepareBlock(const void* Data, size_t Bytes) {
#if defined(__linux__)
  constexpr uintptr_t Huge = uintptr_t{2} << 20, Slice = uintptr_t{8} << 20;
  if (Bytes < 2 * Slice) {
    // Too little to share out: one request on this thread still spares a
    // trap a page.
    if (Bytes >= Huge) PrepareForWriting(Data, Bytes);
    return;
  }
  const auto Begin = reinterpret_cast<uintptr_t>(Data), End = Begin + Bytes;
  const uintptr_t From = (Begin + Huge - 1) & ~(Huge - 1), To = End & ~(Huge - 1);
  if (To <= From) return;
  const auto Slices = static_cast<Integer>((To - From + Slice - 1) / Slice);
  RunBlocks(Slices, MachineWorkers(), [&](Integer S, unsigned) {
    const uintptr_t A = From + static_cast<uintptr_t>(S) * Slice, B = std::min(To, A + Slice);
    PrepareForWriting(reinterpret_cast<const void*>(A), B - A);
  });
#else
  (void)Data;
  (void)Bytes;
#endif
}

// Runs Work(Begin, End) over 0 .. Count - 1 in blocks on the workers; every
// element is computed on its own, so the result is the same with any count.
constexpr size_t PassBlock = size_t{1} << 16;

template <class F>
void ForBlocks(size_t Count, const F& Work) {
  const auto Blocks = static_cast<Integer>((Count + PassBlock - 1) / PassBlock);
  if (Blocks <= 1) {
    if (Count) Work(size_t{0}, Count);
    return;
  }
  RunBlocks(Blocks, MachineWorkers(), [&](Integer B, unsigned) {
    const size_t Begin = static_cast<size_t>(B) * PassBlock;
    Work(Begin, std::min(Count, Begin + PassBlock));
  });
}

template <class T>
void PrepareRoom(std::vector<T>& V, size_t Count) {
  if (V.capacity() >= Count) return;
  V.reserve(Count);
  PrepareBlock(V.data(), V.capacity() * sizeof(T));
}

// --- the construction --------------------------------------------------------------

constexpr Integer Infinite = 0;  // the vertex at infinity closing the hull

struct TTri {
  Integer v[3];  // corners, counter-clockwise; a ghost has one corner Infinite
  Integer n[3];  // triangle across edge e = (v[e], v[e + 1])
};

inline int Next(int E) { return E == 2 ? 0 : E + 1; }
inline int Prev(int E) { return E == 0 ? 2 : E - 1; }

// Position along the Hilbert curve of a cell of a 65536 x 65536 grid.
uint32_t HilbertKey(uint32_t X, uint32_t Y) {
  uint32_t D = 0;
  for (uint32_t S = 1u << 15; S > 0; S >>= 1) {
    const uint32_t RX = (X & S) ? 1 : 0;
    const uint32_t RY = (Y & S) ? 1 : 0;
    D += S * S * ((3 * RX) ^ RY);
    if (RY == 0) {
      if (RX == 1) {
        X = S - 1 - X;
        Y = S - 1 - Y;
      }
      std::swap(X, Y);
    }
  }
  return D;
}

class TDelaunay {
public:
  // Points in map space; circles are taken in the space where y is
  // multiplied by Stretch (orientation is the same in both).
  // Original numbers the points by the caller's indices (index 0 unused),
  // for the choice among duplicates; empty when they are the same.
  TDelaunay(std::vector<Double> X, std::vector<Double> Y, Double Stretch, std::vector<Integer> Original = {})
      : FX(std::move(X)), FY(std::move(Y)), FStretch(Stretch), FOriginal(std::move(Original)) {}

  // Inserts the points in Order; false when they are all on one line.
  bool Build(const std::vector<Integer>& Order);

  const std::vector<TTri>& Triangles() const { return FTris; }
  // The caller's index of each triangulation vertex: the earliest one at
  // its position when duplicates were met.
  Integer Kept(Integer V) const {
    if (!FKept.empty()) return FKept[static_cast<size_t>(V)];
    return FOriginal.empty() ? V : FOriginal[static_cast<size_t>(V)];
  }
  // The caller's indices of the duplicates left out.
  const std::vector<Integer>& LeftOut() const { return FLeftOut; }

private:
  std::vector<Double> FX, FY;
  Double FStretch;
  std::vector<Integer> FOriginal;
  std::vector<TTri> FTris;
  std::vector<uint32_t> FMark;  // per triangle: stamp of the insertion that looked at it
  uint32_t FStamp = 0;
  Integer FLast = 0;
  std::vector<Integer> FCavity, FStack, FFree;
  struct TBoundary {
    Integer A, B, Outside;
  };
  std::vector<TBoundary> FBoundary;
  std::vector<Integer> FStartsAt, FEndsAt;
  std::vector<Integer> FKept, FLeftOut;

  static bool IsGhost(const TTri& T) { return T.v[0] == Infinite || T.v[1] == Infinite || T.v[2] == Infinite; }
  Double Orient(Integer A, Integer B, Double PX, Double PY) const {
    return Orient2d(FX[A], FY[A], FX[B], FY[B], PX, PY);
  }
  bool InConflict(const TTri& T, Double PX, Double PY) const;
  Integer Locate(Double PX, Double PY);
  void Insert(Integer P);
  void NoteDuplicate(Integer P, Integer Existing);
};

bool TDelaunay::InConflict(const TTri& T, Double PX, Double PY) const {
  int K = -1;
  for (int E = 0; E < 3; ++E)
    if (T.v[E] == Infinite) K = E;
  if (K < 0) {
    const TTri& R = T;
    return StretchedInCircle(FX[R.v[0]], FY[R.v[0]], FX[R.v[1]], FY[R.v[1]], FX[R.v[2]], FY[R.v[2]], PX, PY,
                             FStretch) > 0;
  }
  // A ghost (u, v, infinity): its "circle" is the open half-plane left of
  // u -> v, plus the open segment u v itself.
  const Integer U = T.v[Next(K)], V = T.v[Prev(K)];
  const Double O = Orient(U, V, PX, PY);
  if (O != 0) return O > 0;
  if (FX[U] != FX[V]) return (PX > std::min(FX[U], FX[V])) && (PX < std::max(FX[U], FX[V]));
  return (PY > std::min(FY[U], FY[V])) && (PY < std::max(FY[U], FY[V]));
}

// Walks from the last new triangle towards the point; returns a real
// triangle holding it (inside or on its edges), or a ghost triangle whose
// hull edge sees it.
Integer TDelaunay::Locate(Double PX, Double PY) {
  Integer T = FLast;
  if (IsGhost(FTris[T])) {
    const TTri& G = FTris[T];
    for (int E = 0; E < 3; ++E)
      if (G.v[E] != Infinite && G.v[Next(E)] != Infinite) T = G.n[E];
  }
  // A Delaunay triangulation admits no cycle of this walk; the bound only
  // guards against the impossible.
  const size_t Limit = 4 * FTris.size() + 16;
  int Start = 0;
  for (size_t Step = 0; Step < Limit; ++Step) {
    const TTri& R = FTris[T];
    bool Moved = false;
    for (int I = 0; I < 3; ++I) {
      const int E = (Start + I) % 3;
      if (Orient(R.v[E], R.v[Next(E)], PX, PY) < 0) {
        T = R.n[E];
        Moved = true;
        break;
      }
    }
    if (!Moved || IsGhost(FTris[T])) return T;
    Start = Start == 2 ? 0 : Start + 1;
  }
  for (size_t I = 0; I < FTris.size(); ++I) {  // never reached in practice
    const TTri& R = FTris[I];
    if (IsGhost(R)) continue;
    if (Orient(R.v[0], R.v[1], PX, PY) >= 0 && Orient(R.v[1], R.v[2], PX, PY) >= 0 &&
        Orient(R.v[2], R.v[0], PX, PY) >= 0)
      return static_cast<Integer>(I);
  }
  return T;
}

void TDelaunay::NoteDuplicate(Integer P, Integer Existing) {
  if (FKept.empty()) {
    if (FOriginal.empty()) {
      FKept.resize(FX.size());
      std::iota(FKept.begin(), FKept.end(), 0);
    } else {
      FKept = FOriginal;
    }
  }
  Integer& K = FKept[Existing];
  if (!FOriginal.empty()) P = FOriginal[static_cast<size_t>(P)];
  if (P < K) {
    FLeftOut.push_back(K);
    K = P;
  } else {
    FLeftOut.push_back(P);
  }
}

void TDelaunay::Insert(Integer P) {
  const Double PX = FX[P], PY = FY[P];
  const Integer Start = Locate(PX, PY);
  const TTri& S = FTris[Start];
  for (int E = 0; E < 3; ++E) {
    const Integer V = S.v[E];
    if (V != Infinite && FX[V] == PX && FY[V] == PY) {
      NoteDuplicate(P, V);
      return;
    }
  }

  // The cavity: every triangle whose circle holds the point, reached from
  // the one that holds it. Marks: Stamp = in the cavity, Stamp + 1 = not.
  FStamp += 2;
  const uint32_t InCavity = FStamp, Outside = FStamp + 1;
  FCavity.clear();
  FBoundary.clear();
  FStack.clear();
  FStack.push_back(Start);
  FMark[Start] = InCavity;
  while (!FStack.empty()) {
    const Integer T = FStack.back();
    FStack.pop_back();
    FCavity.push_back(T);
    for (int E = 0; E < 3; ++E) {
      const Integer N = FTris[T].n[E];
      if (FMark[N] == InCavity) continue;
      if (FMark[N] != Outside) {
        if (InConflict(FTris[N], PX, PY)) {
          FMark[N] = InCavity;
          FStack.push_back(N);
          continue;
        }
        FMark[N] = Outside;
      }
      FBoundary.push_back({FTris[T].v[E], FTris[T].v[Next(E)], N});
    }
  }

  // A fan of new triangles from the cavity's boundary to the point, in the
  // cavity's slots first.
  const size_t Needed = FBoundary.size();
  std::vector<Integer>& Slots = FStack;
  Slots.assign(FCavity.begin(), FCavity.end());
  while (Slots.size() < Needed) {
    Slots.push_back(static_cast<Integer>(FTris.size()));
    FTris.push_back(TTri{});
    FMark.push_back(0);
  }
  for (size_t I = 0; I < Needed; ++I) {
    const TBoundary& B = FBoundary[I];
    const Integer T = Slots[I];
    FTris[T] = TTri{{B.A, B.B, P}, {B.Outside, 0, 0}};
    FMark[T] = 0;
    FStartsAt[B.A] = T;
    FEndsAt[B.B] = T;
    TTri& O = FTris[B.Outside];
    for (int E = 0; E < 3; ++E)
      if (O.v[E] == B.B && O.v[Next(E)] == B.A) O.n[E] = T;
  }
  for (size_t I = 0; I < Needed; ++I) {
    const Integer T = Slots[I];
    TTri& R = FTris[T];
    R.n[1] = FStartsAt[R.v[1]];
    R.n[2] = FEndsAt[R.v[0]];
    if (!IsGhost(R)) FLast = T;
  }
  // A cavity of k triangles (ghosts included) is a disc with k + 2 edges
  // on its boundary: every slot is reused and two are added.
}

bool TDelaunay::Build(const std::vector<Integer>& Order) {
  // The first triangle: the first point, the first one elsewhere, and the
  // first one off their line, in insertion order.
  const size_t N = Order.size();
  size_t I0 = 0, I1 = N, I2 = N;
  for (size_t I = 1; I < N && I1 == N; ++I)
    if (FX[Order[I]] != FX[Order[I0]] || FY[Order[I]] != FY[Order[I0]]) I1 = I;
  if (I1 == N) return false;
  for (size_t I = I1 + 1; I < N && I2 == N; ++I) {
    const Integer P = Order[I];
    if (Orient(Order[I0], Order[I1], FX[P], FY[P]) != 0) I2 = I;
  }
  if (I2 == N) return false;

  Integer A = Order[I0], B = Order[I1], C = Order[I2];
  if (Orient(A, B, FX[C], FY[C]) < 0) std::swap(B, C);
  PrepareRoom(FTris, 2 * N + 8);
  PrepareRoom(FMark, 2 * N + 8);
  FTris.push_back(TTri{{A, B, C}, {1, 2, 3}});
  FTris.push_back(TTri{{B, A, Infinite}, {0, 3, 2}});
  FTris.push_back(TTri{{C, B, Infinite}, {0, 1, 3}});
  FTris.push_back(TTri{{A, C, Infinite}, {0, 2, 1}});
  FMark.assign(4, 0);
  FLast = 0;
  FStartsAt.assign(FX.size(), 0);
  FEndsAt.assign(FX.size(), 0);

  for (size_t I = 0; I < N; ++I) {
    if (I == I0 || I == I1 || I == I2) continue;
    Insert(Order[I]);
  }
  return true;
}

}  // namespace

// --- exact tests ---------------------------------------------------------------------

Double Orient2d(Double ax, Double ay, Double bx, Double by, Double cx, Double cy) {
  const Double Left = (ax - cx) * (by - cy);
  const Double Right = (ay - cy) * (bx - cx);
  const Double Det = Left - Right;
  Double Sum;
  if (Left > 0) {
    if (Right <= 0) return Det;
    Sum = Left + Right;
  } else if (Left < 0) {
    if (Right >= 0) return Det;
    Sum = -Left - Right;
  } else {
    return Det;
  }
  const Double Bound = OrientBound * Sum;
  if (Det >= Bound || -Det >= Bound) return Det;
  return Orient2dExact(ax, ay, bx, by, cx, cy);
}

Double InCircle(Double ax, Double ay, Double bx, Double by, Double cx, Double cy, Double dx, Double dy) {
  return StretchedInCircle(ax, ay, bx, by, cx, cy, dx, dy, 1);
}

bool InCircumcircle(Double xp, Double yp, Double x1, Double y1, Double x2, Double y2, Double x3, Double y3) {
  const Double O = Orient2d(x1, y1, x2, y2, x3, y3);
  if (O == 0) return false;
  const Double D = InCircle(x1, y1, x2, y2, x3, y3, xp, yp);
  return O > 0 ? D >= 0 : D <= 0;
}

// --- triangulation -------------------------------------------------------------------

std::string TriangulationOutcomeText(const TTriangulationReport& Report) {
  switch (Report.Outcome) {
    case TTriangulationOutcome::Triangulated: return "";
    case TTriangulationOutcome::TooFewPoints: return "fewer than 3 points to triangulate";
    case TTriangulationOutcome::ZeroExtent: return "no triangles: the points have no extent in x or in y";
    case TTriangulationOutcome::Collinear: return "no triangles: all points lie on one line";
  }
  return "";
}

Integer TriangulateMapVertices(const ar3d& Vertices, Integer N, TMapTriangles& Triangles,
                               TTriangulationReport* Report) {
  TTriangulationReport Local;
  TTriangulationReport& R = Report ? *Report : Local;
  R = TTriangulationReport{};
  Triangles.assign(1, TMapTriangle{});
  N = std::clamp<Integer>(N, 0, static_cast<Integer>(Vertices.size()) - 1);
  if (N < 3) return 0;

  // The extent, in blocks of vertices 1..N (minimum and maximum do not
  // depend on the order they are taken in).
  struct TExtent {
    Double XMin, XMax, YMin, YMax;
  };
  const size_t Points = static_cast<size_t>(N);
  std::vector<TExtent> Extents((Points + PassBlock - 1) / PassBlock);
  ForBlocks(Points, [&](size_t Begin, size_t End) {
    const dVertex3d& First = Vertices[Begin + 1];
    TExtent E{First.x, First.x, First.y, First.y};
    for (size_t I = Begin + 2; I <= End; ++I) {
      E.XMin = std::min(E.XMin, Vertices[I].x);
      E.XMax = std::max(E.XMax, Vertices[I].x);
      E.YMin = std::min(E.YMin, Vertices[I].y);
      E.YMax = std::max(E.YMax, Vertices[I].y);
    }
    Extents[Begin / PassBlock] = E;
  });
  Double XMin = Extents[0].XMin, XMax = Extents[0].XMax, YMin = Extents[0].YMin, YMax = Extents[0].YMax;
  for (const TExtent& E : Extents) {
    XMin = std::min(XMin, E.XMin);
    XMax = std::max(XMax, E.XMax);
    YMin = std::min(YMin, E.YMin);
    YMax = std::max(YMax, E.YMax);
  }
  const Double SpanX = XMax - XMin, SpanY = YMax - YMin;
  if (!(SpanX > 0) || !(SpanY > 0) || !std::isfinite(SpanX) || !std::isfinite(SpanY)) {
    R.Outcome = TTriangulationOutcome::ZeroExtent;
    return 0;
  }

  // The circles are taken with y stretched onto the x extent, so that the
  // set looks square to them. Rounded stretched coordinates would move
  // collinear stations off their line; the exact test takes the stretch as
  // a factor instead, and everything else stays in map coordinates.
  const Double Stretch = SpanX / SpanY;
  if (!std::isfinite(Stretch) || !(Stretch > 0)) {
    R.Outcome = TTriangulationOutcome::ZeroExtent;
    return 0;
  }

  // Insertion order: random rounds of doubling size, each along a Hilbert
  // curve, so that walks are short and no input order is pathological. The
  // seed is fixed: the same points always give the same triangles.
  // The keys are made in vertex order and shuffled with their vertices (a
  // shuffle's swaps depend on the generator and the length alone): the same
  // order as shuffling the numbers first, without reading the coordinates in
  // random order.
  std::vector<std::pair<uint32_t, Integer>> Keyed;
  PrepareRoom(Keyed, static_cast<size_t>(N));
  Keyed.resize(static_cast<size_t>(N));
  ForBlocks(Points, [&](size_t Begin, size_t End) {
    for (size_t I = Begin; I < End; ++I) {
      const dVertex3d& V = Vertices[I + 1];
      const auto QX = static_cast<uint32_t>(std::clamp((V.x - XMin) / SpanX * 65535.0, 0.0, 65535.0));
      const auto QY = static_cast<uint32_t>(std::clamp((V.y - YMin) / SpanY * 65535.0, 0.0, 65535.0));
      Keyed[I] = {HilbertKey(QX, QY), static_cast<Integer>(I + 1)};
    }
  });
  std::mt19937 Random(20061);
  std::shuffle(Keyed.begin(), Keyed.end(), Random);
  std::vector<Integer> Order;
  PrepareRoom(Order, static_cast<size_t>(N));
  Order.resize(static_cast<size_t>(N));
  std::vector<size_t> Ends;
  for (size_t End = N; End > 64; End /= 2) Ends.push_back(End);
  Ends.push_back(std::min<size_t>(N, 64));
  size_t Begin = 0;
  for (auto It = Ends.rbegin(); It != Ends.rend(); ++It) {
    std::sort(Keyed.begin() + Begin, Keyed.begin() + *It);
    Begin = *It;
  }
  ForBlocks(Points, [&](size_t Begin, size_t End) {
    for (size_t I = Begin; I < End; ++I) Order[I] = Keyed[I].second;
  });
  Keyed = {};

  // The points are numbered in the order they are inserted, so that the
  // construction reads their coordinates nearly in sequence; the caller's
  // indices come back through Original.
  std::vector<Double> XS, YS;
  std::vector<Integer> Original;
  // Their pages made ready by the workers first: written one by one on
  // this thread, their first touch costs more than filling them.
  PrepareRoom(XS, static_cast<size_t>(N) + 1);
  PrepareRoom(YS, static_cast<size_t>(N) + 1);
  PrepareRoom(Original, static_cast<size_t>(N) + 1);
  XS.resize(static_cast<size_t>(N) + 1);
  YS.resize(static_cast<size_t>(N) + 1);
  Original.resize(static_cast<size_t>(N) + 1);
  ForBlocks(Points, [&](size_t Begin, size_t End) {
    for (size_t I = Begin; I < End; ++I) {
      const dVertex3d& V = Vertices[static_cast<size_t>(Order[I])];
      XS[I + 1] = V.x;
      YS[I + 1] = V.y;
      Original[I + 1] = Order[I];
    }
  });
  std::iota(Order.begin(), Order.end(), 1);
  TDelaunay D(std::move(XS), std::move(YS), Stretch, std::move(Original));
  if (!D.Build(Order)) {
    R.Outcome = TTriangulationOutcome::Collinear;
    return 0;
  }

  // Real triangles in output order; those made of three boundary vertices
  // (after the full construction, so that no hole opens) are left out.
  const std::vector<TTri>& Tris = D.Triangles();
  auto Vertex = [&](Integer V) { return D.Kept(V); };
  // Each block marks its kept triangles and counts them; the numbers follow
  // from the counts of the blocks before, as in one pass in order.
  std::vector<Integer> Number;
  PrepareRoom(Number, Tris.size());
  Number.resize(Tris.size());
  const size_t TriBlocks = (Tris.size() + PassBlock - 1) / PassBlock;
  std::vector<Integer> Kept(TriBlocks, 0), Dropped(TriBlocks, 0);
  ForBlocks(Tris.size(), [&](size_t Begin, size_t End) {
    Integer K = 0, Off = 0;
    for (size_t I = Begin; I < End; ++I) {
      const TTri& T = Tris[I];
      if (T.v[0] == Infinite || T.v[1] == Infinite || T.v[2] == Infinite) continue;
      if (Vertices[Vertex(T.v[0])].edge && Vertices[Vertex(T.v[1])].edge && Vertices[Vertex(T.v[2])].edge) {
        ++Off;
        continue;
      }
      Number[I] = ++K;
    }
    Kept[Begin / PassBlock] = K;
    Dropped[Begin / PassBlock] = Off;
  });
  Integer Count = 0;
  for (size_t B = 0; B < TriBlocks; ++B) {
    const Integer Before = Count;
    Count += Kept[B];
    R.BoundaryDropped += Dropped[B];
    Kept[B] = Before;
  }
  ForBlocks(Tris.size(), [&](size_t Begin, size_t End) {
    const Integer Before = Kept[Begin / PassBlock];
    if (Before)
      for (size_t I = Begin; I < End; ++I)
        if (Number[I]) Number[I] += Before;
  });
  if (Triangles.capacity() < static_cast<size_t>(Count) + 1) {
    TMapTriangles Room;
    PrepareRoom(Room, static_cast<size_t>(Count) + 1);
    Room.push_back(TMapTriangle{});
    Triangles.swap(Room);
  }
  Triangles.resize(static_cast<size_t>(Count) + 1);
  ForBlocks(Tris.size(), [&](size_t Begin, size_t End) {
    for (size_t I = Begin; I < End; ++I) {
      if (!Number[I]) continue;
      const TTri& T = Tris[I];
      TMapTriangle& M = Triangles[Number[I]];
      for (int E = 0; E < 3; ++E) {
        M.vertices[E] = Vertex(T.v[E]);
        const Integer Across = Number[T.n[E]];
        M.neighbours[E] = Across;
        M.hullflags[E] = Across == 0 ? 1 : 0;
        M.neighbouredges[E] = 255;
        M.visited[E] = 0;
        if (Across) {
          const TTri& O = Tris[T.n[E]];
          for (int F = 0; F < 3; ++F)
            if (O.v[F] == T.v[Next(E)] && O.v[Next(F)] == T.v[E]) M.neighbouredges[E] = static_cast<Byte>(F);
        }
      }
    }
  });
  R.Outcome = TTriangulationOutcome::Triangulated;
  R.Triangles = Count;
  R.Duplicates = static_cast<Integer>(D.LeftOut().size());
  if (!D.LeftOut().empty()) R.FirstDuplicate = *std::min_element(D.LeftOut().begin(), D.LeftOut().end());
  return Count;
}

void LinkTriangleNeighbours(TMapTriangles& Triangles, Integer Count) {
  Count = std::clamp<Integer>(Count, 0, static_cast<Integer>(Triangles.size()) - 1);
  struct TEdge {
    Integer Low, High, Triangle;
    Byte Edge;
  };
  std::vector<TEdge> Edges;
  Edges.reserve(3 * static_cast<size_t>(Count));
  for (Integer T = 1; T <= Count; ++T) {
    TMapTriangle& M = Triangles[T];
    for (int E = 0; E < 3; ++E) {
      M.neighbours[E] = 0;
      M.neighbouredges[E] = 255;
      const Integer A = M.vertices[E], B = M.vertices[Next(E)];
      Edges.push_back({std::min(A, B), std::max(A, B), T, static_cast<Byte>(E)});
    }
  }
  std::sort(Edges.begin(), Edges.end(), [](const TEdge& L, const TEdge& R) {
    return L.Low != R.Low ? L.Low < R.Low : L.High != R.High ? L.High < R.High : L.Triangle < R.Triangle;
  });
  // An edge shared by two triangles links them; an edge met three times or
  // more (overlapping input) links only its first two.
  for (size_t I = 0; I + 1 < Edges.size(); ++I) {
    const TEdge& P = Edges[I];
    const TEdge& Q = Edges[I + 1];
    if (P.Low != Q.Low || P.High != Q.High) continue;
    Triangles[P.Triangle].neighbours[P.Edge] = Q.Triangle;
    Triangles[P.Triangle].neighbouredges[P.Edge] = Q.Edge;
    Triangles[Q.Triangle].neighbours[Q.Edge] = P.Triangle;
    Triangles[Q.Triangle].neighbouredges[Q.Edge] = P.Edge;
    ++I;
    while (I + 1 < Edges.size() && Edges[I + 1].Low == P.Low && Edges[I + 1].High == P.High) ++I;
  }
  for (Integer T = 1; T <= Count; ++T)
    for (int E = 0; E < 3; ++E) Triangles[T].hullflags[E] = Triangles[T].neighbours[E] == 0 ? 1 : 0;
}
