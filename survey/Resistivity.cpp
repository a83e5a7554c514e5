#include "survey/Resistivity.h"

#include "survey/Supermath2d.h"
#include "platform/classes/Workers.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr Double Pi = std::numbers::pi;

// The rules as the program stores them (7 decimals), 3 to 7 points on [0, 1].
constexpr Double Nodes3[] = {0.1127017, 0.5, 0.8872983};
constexpr Double Weights3[] = {0.2777778, 0.4444444, 0.2777778};
constexpr Double Nodes4[] = {0.0694318, 0.3300095, 0.6699905, 0.9305682};
constexpr Double Weights4[] = {0.1739274, 0.3260726, 0.3260726, 0.1739274};
constexpr Double Nodes5[] = {0.04691, 0.2307653, 0.5, 0.7692347, 0.95309};
constexpr Double Weights5[] = {0.1184634, 0.2393143, 0.2844445, 0.2393143, 0.1184634};
constexpr Double Nodes6[] = {0.0337653, 0.1693953, 0.3806904, 0.6193096, 0.8306047, 0.9662347};
constexpr Double Weights6[] = {0.0856622, 0.1803808, 0.233957, 0.233957, 0.1803808, 0.0856622};
constexpr Double Nodes7[] = {0.0254461, 0.1292344, 0.2970774, 0.5, 0.7029226, 0.8707656, 0.9745539};
constexpr Double Weights7[] = {0.0647425, 0.1398527, 0.190915,  0.2089796,
                               0.190915,  0.1398527, 0.0647425};

// Distance at which a receiver on the source axis is taken, off the axis.
constexpr Double AxisOffset = 0.05;

bool IsEmpty(TComplex P) { return P.Re == NoDataValue || P.Im == NoDataValue; }

// Square root with the principal branch (real part >= 0); a negative real
// number gets the real root of its modulus, as ComplexSqrt gives it.
inline TComplex Sqrt(TComplex Z) {
  if (Z.Im == 0) return {std::sqrt(std::fabs(Z.Re)), 0.0};
  const Double T = std::sqrt((std::sqrt(Z.Re * Z.Re + Z.Im * Z.Im) + std::fabs(Z.Re)) / 2);
  if (Z.Re >= 0) return {T, Z.Im / (2 * T)};
  return {std::fabs(Z.Im) / (2 * T), std::copysign(T, Z.Im)};
}

// ln |z| and the argument in (-pi, pi]; the argument of a real number is 0,
// as ComplexLn gives it.
inline TComplex Ln(TComplex Z) {
  const Double L = 0.5 * std::log(Z.Re * Z.Re + Z.Im * Z.Im);
  return {L, Z.Im == 0 ? 0.0 : std::atan2(Z.Im, Z.Re)};
}

inline TComplex Div(TComplex Z, TComplex W) {
  const Double D = W.Re * W.Re + W.Im * W.Im;
  return {(Z.Re * W.Re + Z.Im * W.Im) / D, (Z.Im * W.Re - Z.Re * W.Im) / D};
}

inline TComplex Add(TComplex Z, TComplex W) { return {Z.Re + W.Re, Z.Im + W.Im}; }
inline TComplex Sub(TComplex Z, TComplex W) { return {Z.Re - W.Re, Z.Im - W.Im}; }
inline TComplex Mul(TComplex Z, TComplex W) {
  return {Z.Re * W.Re - Z.Im * W.Im, Z.Re * W.Im + Z.Im * W.Re};
}
inline TComplex Scale(TComplex Z, Double X) { return {X * Z.Re, X * Z.Im}; }

// What the kernels need of one conductivity at one frequency.
struct TTrial {
  Double Sigma = 0;
  TComplex Q;        // complex image depth 2 / k
  TComplex Q2;       // q^2
  TComplex EFactor;  // k^2 / (-4 pi sigma)
  TComplex K;
};

TTrial MakeTrial(Double Sigma, Double F) {
  TTrial T;
  T.Sigma = Sigma;
  const Double Omega = 2 * Pi * F;
  const TComplex K2 = {0.0, Omega * Mu0 * Sigma};
  T.K = Sqrt(K2);
  T.Q = Div({2.0, 0.0}, T.K);
  T.Q2 = Mul(T.Q, T.Q);
  T.EFactor = Scale(K2, 1.0 / (-4 * Pi * Sigma));
  return T;
}

using TTrials = std::array<TTrial, TrialCount>;

void MakeTrials(const TTrialConductivities& Sigmas, Double F, TTrials& Out) {
  for (size_t I = 0; I < Out.size(); ++I) Out[I] = MakeTrial(Sigmas.Sigma[I], F);
}

// r - u for r = sqrt(u^2 + rest) > 0, without the cancellation of the plain
// difference when u is large and positive.
inline Double RootMinus(Double R, Double U, Double Rest) { return U > 0 ? Rest / (R + U) : R - U; }

// Complex counterpart: R - u with R^2 = u^2 + Rest.
inline TComplex RootMinus(TComplex R, Double U, TComplex Rest) {
  return U > 0 ? Div(Rest, {R.Re + U, R.Im}) : TComplex{R.Re - U, R.Im};
}

// The conductivity-independent part of the wire kernels at one receiver point
// of the wire's frame; the per-conductivity part follows from it.
struct TNode {
  Double U1 = 0, U2 = 0, Y = 0, Z = 0, Y2 = 0;
  Double LnRU1 = 0, LnRU2 = 0;  // ln(r1 - u1), ln(r2 - u2)
  Double S = 0;                 // u1 / r1^3 - u2 / r2^3
  Double EyBase = 0;            // (1/r1^3 - 1/r2^3) y / (2 pi); divided by sigma
  Double G = 0;                 // (u1/r1 - u2/r2) / (y^2 + z^2)
  Double Weight = 0;
};

TNode MakeNode(Double Z, Double Y, Double X, Double L, Double Weight) {
  TNode N;
  N.U1 = X + L / 2;
  N.U2 = X - L / 2;
  N.Y = Y;
  N.Z = Z;
  N.Y2 = Y * Y;
  const Double Rest = Y * Y + Z * Z;
  const Double R1 = std::sqrt(N.U1 * N.U1 + Rest);
  const Double R2 = std::sqrt(N.U2 * N.U2 + Rest);
  N.LnRU1 = std::log(RootMinus(R1, N.U1, Rest));
  N.LnRU2 = std::log(RootMinus(R2, N.U2, Rest));
  const Double R13 = R1 * R1 * R1, R23 = R2 * R2 * R2;
  N.S = N.U1 / R13 - N.U2 / R23;
  N.EyBase = (1 / R13 - 1 / R23) * Y / (2 * Pi);
  N.G = (N.U1 / R1 - N.U2 / R2) / Rest;
  N.Weight = Weight;
  return N;
}

// R1, R2 at one conductivity; Rest1 = R1^2 - u1^2 (= R2^2 - u2^2).
struct TImage {
  TComplex R1, R2, Rest, ZQ2;
};

inline TImage MakeImage(const TNode& N, const TTrial& T) {
  TImage I;
  const TComplex ZQ = {N.Z + T.Q.Re, T.Q.Im};
  I.ZQ2 = Mul(ZQ, ZQ);
  I.Rest = {N.Y2 + I.ZQ2.Re, I.ZQ2.Im};
  I.R1 = Sqrt({N.U1 * N.U1 + I.Rest.Re, I.Rest.Im});
  I.R2 = Sqrt({N.U2 * N.U2 + I.Rest.Re, I.Rest.Im});
  return I;
}

// ex of the wire at a node (ey is real and needs no image).
inline TComplex NodeEx(const TNode& N, const TTrial& T) {
  const TImage I = MakeImage(N, T);
  const TComplex L1 = Ln(RootMinus(I.R1, N.U1, I.Rest));
  const TComplex L2 = Ln(RootMinus(I.R2, N.U2, I.Rest));
  // T = ln((R1 - u1)/(r1 - u1)) - ln((R2 - u2)/(r2 - u2)); dividing by a
  // positive real only shifts the logarithm's real part.
  const TComplex Tt = {L1.Re - N.LnRU1 - L2.Re + N.LnRU2, L1.Im - L2.Im};
  const TComplex Term = Add(Tt, Scale(T.Q2, N.S / 2));
  return Mul(T.EFactor, Term);
}

inline TComplex NodeHz(const TNode& N, const TTrial& T) {
  if (N.Y == 0) return {0.0, 0.0};
  const TImage I = MakeImage(N, T);
  const TComplex A = Sub(Div({N.U1, 0.0}, I.R1), Div({N.U2, 0.0}, I.R2));
  const TComplex D = Div(A, {I.ZQ2.Re + N.Y2, I.ZQ2.Im});
  return Scale({D.Re - N.G, D.Im}, -N.Y / (4 * Pi));
}

// The frame of a wire A-B: origin at its midpoint, A at (-L/2, 0), B at (L/2, 0).
struct TFrame {
  TComplex Mid;
  Double C = 1, S = 0, L = 0;
  TComplex Map(TComplex P) const {
    const Double X = P.Re - Mid.Re, Y = P.Im - Mid.Im;
    return {X * C + Y * S, Y * C - X * S};
  }
};

TFrame MakeFrame(TComplex A, TComplex B) {
  TFrame F;
  F.L = PointDistance(A, B);
  F.Mid = {(A.Re + B.Re) / 2, (A.Im + B.Im) / 2};
  F.C = 2 * (B.Re - F.Mid.Re) / F.L;
  F.S = 2 * (B.Im - F.Mid.Im) / F.L;
  return F;
}

// Receiver-line nodes in the wire's frame, with the line's length and direction.
struct TLineGeometry {
  std::array<TNode, 6> Nodes;
  Double CosPhi = 0, SinPhi = 0, Length = 0;
};

TLineGeometry MakeLineGeometry(TComplex A, TComplex B, TComplex M, TComplex N) {
  const TFrame Fr = MakeFrame(A, B);
  TComplex Mp = Fr.Map(M), Np = Fr.Map(N);
  TLineGeometry G;
  G.Length = PointDistance(M, N);
  G.CosPhi = (Np.Re - Mp.Re) / G.Length;
  G.SinPhi = (Np.Im - Mp.Im) / G.Length;
  if (Mp.Im == 0 && Np.Im == 0) Mp.Im = Np.Im = AxisOffset;
  for (size_t J = 0; J < 6; ++J) {
    const Double T = Nodes6[J];
    const Double X = Mp.Re + (Np.Re - Mp.Re) * T;
    Double Y = Mp.Im + (Np.Im - Mp.Im) * T;
    if (Y == 0) Y = AxisOffset;  // a crossing line's node on the axis
    G.Nodes[J] = MakeNode(0.0, Y, X, Fr.L, Weights6[J]);
  }
  return G;
}

TComplex LineField(const TLineGeometry& G, const TTrial& T) {
  TComplex Sum = {0.0, 0.0};
  for (const TNode& N : G.Nodes) {
    const TComplex Ex = NodeEx(N, T);
    const Double Ey = N.EyBase / T.Sigma;
    Sum.Re += N.Weight * (Ex.Re * G.CosPhi - Ey * G.SinPhi);
    Sum.Im += N.Weight * (Ex.Im * G.CosPhi);
  }
  return Scale(Sum, G.Length);
}

// Point sensor (one node, weight 1) or loop (49 nodes with the product weights).
struct TLoopGeometry {
  std::array<TNode, 49> Nodes;
  Integer Count = 0;
  Double Area = 1;
};

TLoopGeometry MakeLoopGeometry(TComplex A, TComplex B, TComplex M, TComplex N, TComplex O,
                               TComplex P) {
  const TFrame Fr = MakeFrame(A, B);
  TLoopGeometry G;
  const TComplex Mp = Fr.Map(M);
  if (IsEmpty(N)) {
    G.Nodes[0] = MakeNode(0.0, Mp.Im, Mp.Re, Fr.L, 1.0);
    G.Count = 1;
    return G;
  }
  G.Area = TriangleArea(M, N, O) + TriangleArea(O, P, M);
  const TComplex Np = Fr.Map(N), Op = Fr.Map(O), Pp = Fr.Map(P);
  for (size_t I = 0; I < 7; ++I) {
    const Double Ti = Nodes7[I];
    const TComplex Pi_ = {Mp.Re + (Pp.Re - Mp.Re) * Ti, Mp.Im + (Pp.Im - Mp.Im) * Ti};
    const TComplex Qi = {Np.Re + (Op.Re - Np.Re) * Ti, Np.Im + (Op.Im - Np.Im) * Ti};
    for (size_t J = 0; J < 7; ++J) {
      const Double Tj = Nodes7[J];
      const Double X = Pi_.Re + (Qi.Re - Pi_.Re) * Tj;
      const Double Y = Pi_.Im + (Qi.Im - Pi_.Im) * Tj;
      G.Nodes[I * 7 + J] = MakeNode(0.0, Y, X, Fr.L, Weights7[I] * Weights7[J]);
    }
  }
  G.Count = 49;
  return G;
}

TComplex LoopField(const TLoopGeometry& G, const TTrial& T) {
  TComplex Sum = {0.0, 0.0};
  for (Integer K = 0; K < G.Count; ++K) {
    const TNode& N = G.Nodes[static_cast<size_t>(K)];
    const TComplex H = NodeHz(N, T);
    Sum.Re += N.Weight * H.Re;
    Sum.Im += N.Weight * H.Im;
  }
  return Scale(Sum, G.Area);
}

TComplex InlineField(TComplex A, TComplex B, TComplex M, TComplex N, const TTrial& T) {
  const TFrame Fr = MakeFrame(A, B);
  const Double As = Fr.Map(A).Re, Bs = Fr.Map(B).Re;
  const Double Mr = Fr.Map(M).Re, Nr = Fr.Map(N).Re;
  struct TRule {
    const Double* Nodes;
    const Double* Weights;
    size_t Count;
  };
  const TRule Six = {Nodes6, Weights6, 6}, Seven = {Nodes7, Weights7, 7};
  const std::pair<TRule, TRule> Pairs[] = {{Six, Six}, {Six, Seven}, {Seven, Six}, {Seven, Seven}};
  // Take the pair of rules whose source and receiver nodes keep farthest apart.
  std::pair<TRule, TRule> Best = Pairs[0];
  Double BestGap = 0;
  for (const auto& P : Pairs) {
    Double Gap = 1e19;
    for (size_t I = 0; I < P.first.Count; ++I)
      for (size_t J = 0; J < P.second.Count; ++J)
        Gap = std::min(Gap, std::fabs(As + (Bs - As) * P.first.Nodes[I] -
                                      (Mr + (Nr - Mr) * P.second.Nodes[J])));
    if (Gap > BestGap) {
      BestGap = Gap;
      Best = P;
    }
  }
  TComplex Sum = {0.0, 0.0};
  for (size_t I = 0; I < Best.first.Count; ++I) {
    const Double Xs = As + (Bs - As) * Best.first.Nodes[I];
    TComplex Inner = {0.0, 0.0};
    for (size_t J = 0; J < Best.second.Count; ++J) {
      const Double Xr = Mr + (Nr - Mr) * Best.second.Nodes[J];
      const Double D = std::fabs(Xs - Xr);
      const TComplex KD = Scale(T.K, D);
      // ((1 + k d) e^(-k d) + 1) / (2 pi sigma d^3)
      const TComplex E = ComplexExp(ComplexNeg(KD));
      TComplex G = ComplexAddReal(Mul(ComplexAddReal(KD, 1.0), E), 1.0);
      G = Scale(G, 1.0 / (2 * Pi * T.Sigma * D * D * D));
      if (Xr < Xs) G = ComplexNeg(G);
      Inner = Add(Inner, Scale(G, Best.second.Weights[J]));
    }
    Sum = Add(Sum, Scale(Inner, Best.first.Weights[I]));
  }
  return Scale(Sum, Fr.L * PointDistance(M, N));
}

// One wire's table over prepared trials; the receiver kind decides the kernel.
void WireTable(TComplex A, TComplex B, TComplex M, TComplex N, TComplex O, TComplex P,
               const TTrials& Trials, TFieldTable& F) {
  F.fill({0.0, 0.0});
  bool Inline = false;
  if (IsEmpty(N) || !IsEmpty(O)) {
    const TLoopGeometry G = MakeLoopGeometry(A, B, M, N, O, P);
    for (size_t I = 0; I < F.size() && !Inline; ++I) {
      F[I] = LoopField(G, Trials[I]);
      Inline = F[I].Re == NoDataValue;
    }
  } else {
    const TLineGeometry G = MakeLineGeometry(A, B, M, N);
    for (size_t I = 0; I < F.size() && !Inline; ++I) {
      F[I] = LineField(G, Trials[I]);
      Inline = F[I].Re == NoDataValue;
    }
  }
  if (!Inline) return;
  F.fill({0.0, 0.0});
  for (size_t I = 0; I < F.size(); ++I) F[I] = InlineField(A, B, M, N, Trials[I]);
}

void LoopTable(TComplex A, TComplex B, TComplex C, TComplex D, TComplex M, TComplex N, TComplex O,
               TComplex P, const TTrials& Trials, TFieldTable& F) {
  TFieldTable Part;
  WireTable(A, B, M, N, O, P, Trials, F);
  WireTable(B, C, M, N, O, P, Trials, Part);
  for (size_t I = 0; I < F.size(); ++I) F[I] = Add(F[I], Part[I]);
  WireTable(D, C, M, N, O, P, Trials, Part);
  for (size_t I = 0; I < F.size(); ++I) F[I] = Sub(F[I], Part[I]);
  WireTable(A, D, M, N, O, P, Trials, Part);
  for (size_t I = 0; I < F.size(); ++I) F[I] = Sub(F[I], Part[I]);
}

// ln sigma of one record over prepared trials (the frequency's).
bool LogConductivity(const TSurveyRecord& R, const TTrialConductivities& Sigmas,
                     const TTrials& Trials, bool FixedReceivers, Double& LogSigma) {
  const Double Value = R[Slot::Value];
  if (Value == NoDataValue || !std::isfinite(Value) || Value == 0) return false;
  const Double F = R[Slot::Frequency];
  if (F == NoDataValue || !(F > 0) || !std::isfinite(F)) return false;
  // Each record with its own receiver line's kind: a file may hold both.
  const bool Absolute = AbsoluteReceivers(R[Slot::ReceiverFix], FixedReceivers);
  const Double X0 = Absolute ? 0.0 : R[Slot::East];
  const Double Y0 = Absolute ? 0.0 : R[Slot::North];
  if (X0 == NoDataValue || Y0 == NoDataValue) return false;
  if (R[Slot::MX] == NoDataValue || R[Slot::MY] == NoDataValue) return false;
  const TComplex M = {X0 + R[Slot::MX], Y0 + R[Slot::MY]};
  const TComplex N = {SumOrNoData(R[Slot::NX], X0), SumOrNoData(R[Slot::NY], Y0)};
  const TComplex O = {SumOrNoData(R[Slot::OX], X0), SumOrNoData(R[Slot::OY], Y0)};
  const TComplex P = {SumOrNoData(R[Slot::PX], X0), SumOrNoData(R[Slot::PY], Y0)};
  // A loop needs all four corners.
  if (!IsEmpty(O) && (IsEmpty(N) || IsEmpty(P))) return false;
  const TComplex A = {R[Slot::AX], R[Slot::AY]}, B = {R[Slot::BX], R[Slot::BY]};
  if (IsEmpty(A) || IsEmpty(B)) return false;
  TFieldTable Table;
  if (R[Slot::FourElectrodeSource] != 0) {
    const TComplex C = {R[Slot::CX], R[Slot::CY]}, D = {R[Slot::DX], R[Slot::DY]};
    if (IsEmpty(C) || IsEmpty(D)) return false;
    LoopTable(A, B, C, D, M, N, O, P, Trials, Table);
  } else {
    WireTable(A, B, M, N, O, P, Trials, Table);
  }
  arofdoubleM Xs(TrialCount), Ys(Sigmas.LogSigma.begin(), Sigmas.LogSigma.end());
  for (size_t I = 0; I < Table.size(); ++I) {
    Xs[I] = std::log(ComplexAbs(Table[I]));
    if (!std::isfinite(Xs[I])) return false;
  }
  LogSigma = InterpolateInTable(Xs, Ys, std::log(std::fabs(Value)));
  return std::isfinite(LogSigma);
}

}  // namespace

TTrialConductivities MakeTrialConductivities(Double TopExponent, Double Divisor) {
  TTrialConductivities T;
  for (Integer I = 0; I < TrialCount; ++I) {
    const size_t K = static_cast<size_t>(I);
    T.Sigma[K] = std::pow(10.0, TopExponent - I / Divisor);
    T.LogSigma[K] = std::log(T.Sigma[K]);
  }
  return T;
}

TTrialConductivities SurveyTrialConductivities() { return MakeTrialConductivities(2.0, 4.0); }

void FillGaussTables(ararofdoubleM& Nodes, ararofdoubleM& Weights) {
  Nodes = {arofdoubleM(std::begin(Nodes3), std::end(Nodes3)),
           arofdoubleM(std::begin(Nodes4), std::end(Nodes4)),
           arofdoubleM(std::begin(Nodes5), std::end(Nodes5)),
           arofdoubleM(std::begin(Nodes6), std::end(Nodes6)),
           arofdoubleM(std::begin(Nodes7), std::end(Nodes7))};
  Weights = {arofdoubleM(std::begin(Weights3), std::end(Weights3)),
             arofdoubleM(std::begin(Weights4), std::end(Weights4)),
             arofdoubleM(std::begin(Weights5), std::end(Weights5)),
             arofdoubleM(std::begin(Weights6), std::end(Weights6)),
             arofdoubleM(std::begin(Weights7), std::end(Weights7))};
}

TWireE WireE(Double Sigma, Double F, Double Z, Double Y, Double X, Double L) {
  if (Y == 0) return {{NoDataValue, 0.0}, {NoDataValue, 0.0}};
  const TTrial T = MakeTrial(Sigma, F);
  const TNode N = MakeNode(Z, Y, X, L, 1.0);
  return {NodeEx(N, T), {N.EyBase / Sigma, 0.0}};
}

TComplex WireHz(Double Sigma, Double F, Double Z, Double Y, Double X, Double L) {
  if (Y == 0) return {0.0, 0.0};
  return NodeHz(MakeNode(Z, Y, X, L, 1.0), MakeTrial(Sigma, F));
}

TComplex LineReceiverField(TComplex A, TComplex B, TComplex M, TComplex N, Double Sigma, Double F) {
  return LineField(MakeLineGeometry(A, B, M, N), MakeTrial(Sigma, F));
}

TComplex LoopReceiverField(TComplex A, TComplex B, TComplex M, TComplex N, TComplex O, TComplex P,
                           Double Sigma, Double F) {
  return LoopField(MakeLoopGeometry(A, B, M, N, O, P), MakeTrial(Sigma, F));
}

TComplex InlineReceiverField(TComplex A, TComplex B, TComplex M, TComplex N, Double Sigma, Double F) {
  return InlineField(A, B, M, N, MakeTrial(Sigma, F));
}

TFieldTable SourceFieldTable(TComplex A, TComplex B, TComplex M, TComplex N, TComplex O, TComplex P,
                             const TTrialConductivities& Sigmas, Double F) {
  TTrials Trials;
  MakeTrials(Sigmas, F, Trials);
  TFieldTable Out;
  WireTable(A, B, M, N, O, P, Trials, Out);
  return Out;
}

TFieldTable LoopSourceFieldTable(TComplex A, TComplex B, TComplex C, TComplex D, TComplex M,
                                 TComplex N, TComplex O, TComplex P,
                                 const TTrialConductivities& Sigmas, Double F) {
  TTrials Trials;
  MakeTrials(Sigmas, F, Trials);
  TFieldTable Out;
  LoopTable(A, B, C, D, M, N, O, P, Trials, Out);
  return Out;
}

std::array<Double, TrialCount> LogModulus(const TFieldTable& F) {
  std::array<Double, TrialCount> Out{};
  for (size_t I = 0; I < F.size(); ++I) Out[I] = std::log(ComplexAbs(F[I]));
  return Out;
}

bool RecordLogConductivity(const TSurveyRecord& Record, const TTrialConductivities& Sigmas,
                           bool FixedReceivers, Double& LogSigma) {
  if (Record.size() <= Slot::RhoColumn)
    throw ERangeError("survey record of " + std::to_string(Record.size()) + " slots, at least " +
                      std::to_string(Slot::RhoColumn + 1) + " needed");
  TTrials Trials;
  MakeTrials(Sigmas, Record[Slot::Frequency], Trials);
  return LogConductivity(Record, Sigmas, Trials, FixedReceivers, LogSigma);
}

std::string ResistivityProgressText(Integer Index, Integer Count) {
  // A table of one record has nothing to divide by: it is at its start.
  const Double Percent = Count > 1 ? static_cast<Double>(Index) / (Count - 1) * 100 : 0.0;
  return "Apparent resistivity calculation  " + NumberToText(Percent, 0, true) + "%  done";
}

std::string ResistivityDoneText(Integer Failed) {
  std::string Text = "Apparent resistivity calculation  100%  done";
  if (Failed == 1) Text += ", 1 record could not be computed";
  if (Failed > 1) Text += ", " + std::to_string(Failed) + " records could not be computed";
  return Text;
}

namespace {

// Rho and Sigma of one record, with the trials of the last frequency kept.
struct TRecordPass {
  const TTrialConductivities& Sigmas;
  bool FixedReceivers;
  TTrials Trials{};
  Double TrialsFrequency = 0;
  bool HaveTrials = false;

  // False when the record cannot be computed; Rho and Sigma are finite otherwise.
  bool Compute(const TSurveyRecord& R, Double& Rho, Double& Sigma) {
    Rho = NoDataValue;
    if (R[Slot::RhoColumn] != NoDataValue) {
      Rho = R[Slot::RhoColumn];
    } else {
      // Records of a survey mostly share one frequency: prepare its trials once.
      const Double F = R[Slot::Frequency];
      if (!HaveTrials || F != TrialsFrequency) {
        MakeTrials(Sigmas, F, Trials);
        TrialsFrequency = F;
        HaveTrials = true;
      }
      Double S = 0;
      if (LogConductivity(R, Sigmas, Trials, FixedReceivers, S)) Rho = 1 / std::fabs(std::exp(S));
    }
    return CompleteConductivity(Rho, Sigma);
  }
};

constexpr Integer ProgressStep = 50;
// Below this many records a second thread costs more than it saves.
constexpr Integer ParallelFrom = 2000;

}  // namespace

bool CompleteConductivity(Double& Rho, Double& Sigma) {
  Sigma = 1 / Rho;
  if (Rho != NoDataValue && std::isfinite(Rho) && std::isfinite(Sigma)) return true;
  Rho = Sigma = NoDataValue;
  return false;
}

Integer ComputeApparentResistivity(TSurveyRecords& Records, bool FixedReceivers,
                                   const TResistivityProgress& Progress, unsigned Workers) {
  const Integer Count = CheckedInt(static_cast<Int64>(Records.size()));
  static_assert(std::tuple_size_v<TSurveyRecord> > Slot::RhoColumn, "every record holds the resistivity column");
  if (Workers == 0) Workers = Count < ParallelFrom ? 1 : MachineWorkers();
  const TTrialConductivities Sigmas = SurveyTrialConductivities();
  // Blocks of 50 records, each record computed alone, so that the values do
  // not depend on the number of workers. The results are kept apart and
  // stored at the end: a repaint run by the progress callback never reads a
  // record while it is written, and an abort leaves the table as it was.
  const Integer Blocks = (Count + ProgressStep - 1) / ProgressStep;
  std::vector<std::pair<Double, Double>> Results(Records.size());
  const unsigned Used = std::clamp<unsigned>(Workers, 1, static_cast<unsigned>(std::max(Blocks, 1)));
  std::vector<TRecordPass> Passes(Used, TRecordPass{Sigmas, FixedReceivers});
  RunBlocks(
      Blocks, Used,
      [&](Integer B, unsigned Worker) {
        TRecordPass& Pass = Passes[Worker];
        const Integer End = std::min(Count, (B + 1) * ProgressStep);
        for (Integer I = B * ProgressStep; I < End; ++I) {
          auto& [Rho, Sigma] = Results[static_cast<size_t>(I)];
          Pass.Compute(Records[static_cast<size_t>(I)], Rho, Sigma);
        }
      },
      [&](Integer B) {
        if (Progress) Progress(ResistivityProgressText(B * ProgressStep, Count));
      });
  Integer Failed = 0;
  for (size_t I = 0; I < Records.size(); ++I) {
    Records[I][Slot::Rho] = Results[I].first;
    Records[I][Slot::Sigma] = Results[I].second;
    if (Results[I].first == NoDataValue) ++Failed;
  }
  return Failed;
}

bool IsRangeEndRho(Double Rho) {
  static const Double Low = 0.01 * (1 + 1e-9), High = std::pow(10.0, 5.25) * (1 - 1e-9);
  return Rho != NoDataValue && (Rho <= Low || Rho >= High);
}
