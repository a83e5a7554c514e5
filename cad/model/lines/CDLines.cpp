#include "cad/model/lines/CDLines.h"

#include "cad/model/core/CADConsts.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/RtlMath.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

TCADPoint3D Along(const TCADPoint3D& A, const TCADPoint3D& B, Double Fraction) {
  return {A.x + (B.x - A.x) * Fraction, A.y + (B.y - A.y) * Fraction, A.z + (B.z - A.z) * Fraction};
}

// The walks end by their own rules; this bound only makes sure that no
// pattern, however odd, keeps one running: it is several times the number of
// steps a walk over Patterns whole patterns of Used elements takes.
Int64 StepBound(Int64 Patterns, Integer Used, size_t Vertices) {
  return (Patterns + 3) * Used * 2 + static_cast<Int64>(Vertices) * 2 + 16;
}

// The elements are singles: 0.3 and -0.2 make a pattern a little longer than
// 0.5, and a chain of length 2 would hold only three whole patterns and put
// the rest, longer than a dash, at its ends. A length within a millionth of
// a whole number of patterns counts as that number.
constexpr Double WholeSlack = 1e-6;

// A segment is cut into at most 1000 patterns, and into at most 16,000
// points: a line type of the files has a dozen elements, but one read from a
// damaged file may have thousands, and each segment would then yield
// millions of points. Longer segments are drawn continuous.
bool TooManyPieces(Double Length, Double Pattern, Integer Used) {
  const Double Patterns = Length / Pattern;
  return !(Patterns <= 1000) || !(Patterns * Used <= 16000);
}

// A segment or chain is walked with a window for at most this many
// patterns (the walk's sums keep a fraction of an element to about 1e-4).
constexpr Double MaxPatterns = 1e12;

// A chain is cut into at most 16,000 points beyond four per point of its
// own. An arc, a circle or a spline flattened into thousands of pieces, each
// within the limit of a segment, gave tens of millions of points from one
// entity of a few bytes (a polyline of a few bulges, 1.4 GB): the points drawn
// stay a bounded multiple of the points the curve has.
bool TooManyChainPieces(Double Length, Double Pattern, Integer Used, size_t Points) {
  const Double Patterns = Length / Pattern;
  return !(Patterns * Used <= 16000 + 4 * static_cast<Double>(Points));
}

void DropUnpairedPoint(std::vector<TCADPoint3D>& Out) {
  if (Out.size() % 2 != 0) Out.pop_back();
}

// The part of the segment from A to B, L long, inside the window, as
// positions along it from A (From > To when it misses the window).
void WindowSpan(const TCADPoint3D& A, const TCADPoint3D& B, Double L, const TcdDashWindow& W, Double& From,
                Double& To) {
  From = 0;
  To = L;
  const auto Clip = [&](Double Start, Double Delta, Double Low, Double High) {
    if (Delta == 0) {
      if (Start < Low || Start > High) To = -1;
      return;
    }
    Double T0 = (Low - Start) / Delta * L, T1 = (High - Start) / Delta * L;
    if (T0 > T1) std::swap(T0, T1);
    From = std::max(From, T0);
    To = std::min(To, T1);
  };
  Clip(A.x, B.x - A.x, W.Left, W.Right);
  Clip(A.y, B.y - A.y, W.Top, W.Bottom);
  if (!(From <= To)) From = L + 1, To = -1;
}

bool SegmentOutside(const TCADPoint3D& A, const TCADPoint3D& B, const TcdDashWindow& W) {
  return std::max(A.x, B.x) < W.Left || std::min(A.x, B.x) > W.Right || std::max(A.y, B.y) < W.Top ||
         std::min(A.y, B.y) > W.Bottom;
}

// Where a walk from Phase at the start of a segment D long is taken up for
// a window whose stretch begins From along it: at the start of the pattern
// From lies in, or of the one before where that start lies within the
// walk's end tolerance of D (the whole walk ends there, starting nothing).
Double WindowWalkStart(Double From, Double Phase, Double P, Double D) {
  Double Into = std::fmod(Phase + From, P);
  if (!(Into >= 0)) Into += P;
  Double Start = std::max(0.0, From - Into);
  if (Start > D - 1e-6) Start = std::max(0.0, Start - P);
  return Start;
}

// The length (in pattern units) of the stretch of the segment from A to
// B, D long, a walk from Phase at A cuts for Window: what it shows, widened
// to the start of the pattern before it and a pattern past it (0 when it
// shows none of it).
Double ShownPhaseStretch(const TCADPoint3D& A, const TCADPoint3D& B, Double D, Double P, Double Phase,
                         const TcdDashWindow& Window) {
  if (!(P > 0) || !std::isfinite(P) || !std::isfinite(Phase)) return D;
  Double From = 0, To = D;
  WindowSpan(A, B, D, Window, From, To);
  if (From > To) return 0;
  return std::min(D, To + P) - WindowWalkStart(From, Phase, P, D);
}

// Whole patterns a walk at Pos may pass over before To (a position it will
// reach), leaving one: none while a piece is open (an odd count of points),
// none that would bring it to the last pattern, whose end the walk sets.
Int64 PatternsToPass(Double Pos, Double To, Double Pattern, Int64 Done, Int64 Whole, size_t Points) {
  if (Points % 2 != 0 || !(To - Pos > 2 * Pattern)) return 0;
  const Double K = std::floor((To - Pos) / Pattern) - 1;
  return std::max<Int64>(0, std::min<Int64>(Whole - Done - 1, K < 9e18 ? static_cast<Int64>(K) : Whole));
}

}  // namespace

Single TcdLines::ElementAt(Integer Index) const {
  CheckIndex(Index, ElementCount(), "TcdLines element");
  return FElements[static_cast<size_t>(Index)];
}

void TcdLines::SetPatternScale(Double Value) {
  // A scale of 0 is one not given; a tiny one is the drawing's own (a
  // pattern far finer than the figure), cut only where a window shows few
  // enough of its patterns.
  const Double V = std::fabs(Value);
  FScale = (std::isfinite(V) && V > 0) ? V : 1.0;
}

void TcdLines::AssignPattern(const TcdLines& Source) {
  if (&Source == this) return;
  FScale = Source.FScale;
  FElementIndex = Source.FElementIndex;
  FPatternLength = Source.FPatternLength;
  FElements.reserve(Source.FElements.capacity());
  FElements = Source.FElements;
}

Double TcdLines::Period() const {
  if (IsSolidPattern()) return 0;
  const Integer Used = 2 * (ElementCount() / 2);
  Double P = 0;
  for (Integer I = 0; I < Used; ++I) P += std::fabs(Length(I));
  P *= FScale;
  return P > 0 && std::isfinite(P) ? P : 0;
}

Double TcdLines::ShownPeriod() const {
  const Integer Pairs = UsedElements() / 2;
  return Period() / std::max<Integer>(1, Pairs / 2);
}

bool TcdLines::IsFinerThan(Double Length) const {
  // A pattern that cannot cut anything gives the line whole wherever it is
  // cut: finer than any length, every figure drawn, recorded or played with
  // it goes the line's way. Cut, a curve went a piece per point, and a
  // band's play, taking all of its width as nearer its centre than the
  // pattern shows, filled it out to the recording's bounds.
  if (IsSolidPattern()) return false;
  const Double P = ShownPeriod();
  return !(P > 0) || P < Length;
}

Double TcdLines::UsedLength() const {
  Double P = 0;
  for (Integer I = 0; I < UsedElements(); ++I) P += std::fabs(Length(I));
  return P;
}

Double TcdLines::Prepare(const std::vector<TCADPoint3D>& Out, const char* Operation) {
  if (IsSolidPattern()) throw EListError(std::string("TcdLines.") + Operation + ": FTicks.Count <= 1");
  if (!Out.empty())
    throw EListError(std::string("TcdLines.") + Operation + ": DottedSingPts.Count > 0");
  FElementIndex = 0;
  FUsed = UsedElements();
  const Double P = UsedLength();
  FPatternLength = static_cast<Single>(P);
  return P;
}

bool TcdLines::KeepsSegmentWhole(const TCADPoint3D& A, const TCADPoint3D& B) const {
  if (IsSolidPattern()) return true;
  const Double P = UsedLength();
  const Double L = Distance3D(A, B) / FScale;
  // As DashSegment decides it with a window that shows a little of the
  // segment (a segment of no length is a dot).
  return L != 0 && (!(P > 0 && std::isfinite(P)) || !(L / P < MaxPatterns) || TooManyPieces(2 * P, P, UsedElements()));
}

bool TcdLines::CutWholeUnlessWindowed(const TCADPoint3D& A, const TCADPoint3D& B) const {
  if (IsSolidPattern()) return false;
  const Double P = UsedLength();
  const Double L = Distance3D(A, B) / FScale;
  return P > 0 && std::isfinite(P) && L / P < MaxPatterns && TooManyPieces(L, P, UsedElements());
}

bool TcdLines::ChainCutWholeUnlessWindowed(const TCADPoint3D* Points, size_t Count) const {
  if (IsSolidPattern()) return false;
  const Double P = UsedLength();
  if (!(P > 0 && std::isfinite(P))) return false;
  // As DashCurve decides it without a window, over the chain without its
  // repeated points.
  Double Total = 0;
  size_t Distinct = Count > 0 ? 1 : 0;
  for (size_t I = 1; I < Count; ++I) {
    if (Points[I] == Points[I - 1]) continue;
    ++Distinct;
    const Double L = Distance3D(Points[I - 1], Points[I]) / FScale;
    if (TooManyPieces(L, P, UsedElements())) return Total / P < MaxPatterns;
    Total += L;
  }
  return Distinct > 1 && Total / P < MaxPatterns && TooManyChainPieces(Total, P, UsedElements(), Distinct);
}

bool TcdLines::KeepsChainWhole(const TCADPoint3D* Points, size_t Count) const {
  if (IsSolidPattern()) return true;
  const Double P = UsedLength();
  if (!(P > 0 && std::isfinite(P)) || TooManyPieces(2 * P, P, UsedElements())) return true;
  // As DashCurve decides it with a window that shows a little of the chain,
  // over the chain without its repeated points.
  Double Total = 0;
  size_t Distinct = Count > 0 ? 1 : 0;
  for (size_t I = 1; I < Count; ++I) {
    if (Points[I] == Points[I - 1]) continue;
    ++Distinct;
    Total += Distance3D(Points[I - 1], Points[I]) / FScale;
  }
  return Distinct > 1 && !(Total / P < MaxPatterns);
}

void TcdLines::DashSegment(const TCADPoint3D& A, const TCADPoint3D& B, std::vector<TCADPoint3D>& Out,
                           const TcdDashWindow* Window, Double Own) {
  const Double P = Prepare(Out, "Line");
  const Integer N = FUsed;
  const Double L = Own > 0 ? Own : Distance3D(A, B) / FScale;
  // The stretch of the segment a window shows, in pattern units; the
  // patterns cut are those there (and one beside each end), whatever the
  // segment's length.
  Double ShownFrom = 0, ShownTo = L;
  if (Window && L != 0) WindowSpan(A, B, L, *Window, ShownFrom, ShownTo);
  const Double Cut = Window ? std::max(0.0, ShownTo - ShownFrom) + 2 * P : L;
  // Written so that a NaN or an infinity anywhere takes the continuous way.
  if (L == 0 || !(P > 0 && std::isfinite(P)) || !(L / P < MaxPatterns) || TooManyPieces(std::min(L, Cut), P, N)) {
    Out.push_back(A);
    Out.push_back(L == 0 ? A : B);
    return;
  }
  Double S = 0;
  Int64 Done = 0;
  FElementIndex = -1;
  auto AddPoint = [&] {
    Out.push_back(Along(A, B, S / L));
    if (++FElementIndex > N - 1) {
      FElementIndex = 0;
      ++Done;
    }
  };
  const bool DotStart = Length(0) == 0 && (N <= 1 || Length(1) < 0);
  // A segment longer than an Integer of patterns is only ever cut where a
  // window shows it.
  const Int64 F = Trunc(std::floor(L / P + WholeSlack));
  // The remainder is split evenly between the first and the last dash. The
  // first element's magnitude: a pattern that starts with a gap gave a
  // negative end, so the walk ran back before the start, back again in the
  // last pattern, and on for patterns more than the segment holds.
  const Double G = F == 0 ? L : (std::fabs(Length(0)) + (L - static_cast<Double>(F) * P)) / 2;
  AddPoint();
  bool First = true;
  const Int64 Bound = StepBound(F, N, 0);
  for (Int64 Step = 0; Step < Bound; ++Step) {
    if (First || Done == F) {
      if (DotStart) {
        AddPoint();
        if (Done == F || F == 1) {
          S = L;
          AddPoint();
          AddPoint();
          break;
        }
        ++Done;
        S += std::fabs(Length(FElementIndex));
      }
      // The last dash ends at the end. Summed element by element, far from
      // the origin the small elements are lost to rounding, and the walk
      // fell short of the end and went on past the patterns it counted.
      S = First ? S + G : L;
      First = false;
    } else {
      if (Window) {
        // Before the window's stretch, and past it to the last pattern.
        const Int64 Pass = PatternsToPass(S, S < ShownFrom ? ShownFrom : S > ShownTo ? L : S, P, Done, F, Out.size());
        S += static_cast<Double>(Pass) * P;
        Done += Pass;
      }
      S += std::fabs(Length(FElementIndex));
    }
    if (S > L) S = L;
    AddPoint();
    if (std::fabs(S - L) < 1e-6) break;
  }
  DropUnpairedPoint(Out);
}

void TcdLines::DashCurve(std::vector<TCADPoint3D>& Points, std::vector<TCADPoint3D>& Out, bool Closed,
                         const TcdDashWindow* Window, const std::vector<Double>* Given) {
  const Double P = Prepare(Out, "Curve");
  const Integer N = FUsed;
  if (Closed && !Points.empty()) Points.push_back(Points.front());
  Points.erase(std::unique(Points.begin(), Points.end()), Points.end());
  if (Points.size() <= 1) {
    if (!Points.empty()) {
      Out.push_back(Points.front());
      Out.push_back(Points.front());
    }
    return;
  }
  // The lengths given stand for the segments' own where there is one for
  // each segment left.
  const bool Measured = Given && Given->size() + 1 == Points.size();
  std::vector<Double> Lengths(Points.size() - 1);
  // Each segment's stretch the window shows (From > To where it shows
  // none), in pattern units.
  std::vector<Double> ShownFrom(Window ? Lengths.size() : 0), ShownTo(ShownFrom.size());
  Double Total = 0, Cut = 0;
  bool Long = !(P > 0 && std::isfinite(P));
  for (size_t I = 0; I + 1 < Points.size(); ++I) {
    Lengths[I] = Measured ? (*Given)[I] : Distance3D(Points[I], Points[I + 1]) / FScale;
    Total += Lengths[I];
    // Only the patterns a window shows are cut (and one beside each end of
    // what it shows of a segment).
    Double Shown = Lengths[I];
    if (Window) {
      WindowSpan(Points[I], Points[I + 1], Lengths[I], *Window, ShownFrom[I], ShownTo[I]);
      Shown = ShownFrom[I] > ShownTo[I] ? 0 : std::min(Lengths[I], ShownTo[I] - ShownFrom[I] + 2 * P);
    }
    Cut += Shown;
    if (TooManyPieces(Shown, P, N)) Long = true;
  }
  if (Long || !(Total / P < MaxPatterns) || TooManyChainPieces(Cut, P, N, Points.size())) {
    for (size_t I = 0; I + 1 < Points.size(); ++I) {
      Out.push_back(Points[I]);
      Out.push_back(Points[I + 1]);
    }
    return;
  }
  // A long chain of short segments holds more whole patterns than an Integer.
  const Int64 F = Trunc(std::floor(Total / P + WholeSlack));
  // The ends as a segment's: the first element's magnitude.
  const Double E = (std::fabs(Length(0)) + (Total - static_cast<Double>(F) * P)) / 2;
  Int64 Done = 0;
  size_t K = 0;  // the current segment: Points[K] to Points[K + 1]
  Double M = Lengths[0];
  Double Pos = 0;
  FElementIndex = -1;
  auto AddPoint = [&](Double At) {
    Out.push_back(Along(Points[K], Points[K + 1], At / M));
    if (++FElementIndex > N - 1) {
      FElementIndex = 0;
      ++Done;
    }
  };
  AddPoint(0);
  bool Flag = true;
  bool First = true;
  bool ChainEnd = false;
  Double Sum = 0;
  // Whether the current segment lies outside the window.
  bool Outside = Window && SegmentOutside(Points[0], Points[1], *Window);
  const Int64 Bound = StepBound(F, N, Points.size());
  for (Int64 Step = 0; Step < Bound; ++Step) {
    if (Flag && Window && !First && Done != F) {
      // Over a segment outside the window, and before and past the stretch
      // it shows of one it meets.
      const Double From = ShownFrom[K], To = ShownTo[K];
      const Double Target = Outside || From > To ? M : Pos < From ? From : Pos > To ? M : Pos;
      const Int64 Pass = PatternsToPass(Pos, Target, P, Done, F, Out.size());
      Pos += static_cast<Double>(Pass) * P;
      Done += Pass;
    }
    if (Flag) {
      if (First || Done == F) {
        if (Length(0) == 0) {
          AddPoint(Pos);
          if (Done == F || F == 1) {
            ChainEnd = true;
            break;
          }
          ++Done;
          Pos += std::fabs(Length(FElementIndex));
        }
        First = false;
        Pos += E;
      } else {
        Pos += std::fabs(Length(FElementIndex));
      }
    }
    if (Pos < M) {
      AddPoint(Pos);
      Flag = true;
      continue;
    }
    // Past the vertex: a dash in progress is closed there and goes on from it.
    if (FElementIndex % 2 == 0) {
      Out.push_back(Points[K + 1]);
      Out.push_back(Points[K + 1]);
    }
    Sum += M;
    // The sum is made in the order of the lengths, but rounding must not
    // carry the walk past the last segment.
    if (std::fabs(Sum - Total) < 1e-6 || K + 2 >= Points.size()) break;
    Pos -= M;
    ++K;
    M = Lengths[K];
    Flag = false;
    Outside = Window && SegmentOutside(Points[K], Points[K + 1], *Window);
  }
  if (ChainEnd) {
    Out.push_back(Points.back());
    Out.push_back(Points.back());
  }
  DropUnpairedPoint(Out);
}

void TcdLines::DashSegmentFromOrigin(const TCADPoint3D& A0, const TCADPoint3D& B0,
                                     std::vector<TCADPoint3D>& Out, const TCADPoint3D& Origin) {
  const Double P = Prepare(Out, "Line");
  TCADPoint3D A = {A0.x, A0.y, 0};
  TCADPoint3D B = {B0.x, B0.y, 0};
  const Double Len = std::hypot(B.x - A.x, B.y - A.y);
  const Double D = Len / FScale;
  if (!(D >= 1e-4) || !(P > 0 && std::isfinite(P)) || TooManyPieces(D, P, FUsed)) {
    Out.push_back(A);
    Out.push_back(D == 0 ? A : B);
    return;
  }
  // The walk runs upwards (to the right on a horizontal line) from the lower
  // end. The phase there is the projection of A - Origin on the unit
  // direction, in double and modulo the pattern length: every point of the
  // line gets the same phase from every segment that holds it, so collinear
  // pieces line up, at survey coordinates too. The tolerance keeps two pieces
  // of one nearly horizontal line from running opposite ways.
  Double UX = (B.x - A.x) / Len, UY = (B.y - A.y) / Len;
  if (std::fabs(UY) < 1e-6 ? UX < 0 : UY < 0) {
    std::swap(A, B);
    UX = -UX;
    UY = -UY;
  }
  WalkFromPhase(A, B, D, P, ((A.x - Origin.x) * UX + (A.y - Origin.y) * UY) / FScale, Out, nullptr);
}

void TcdLines::DashSegmentAtPhase(const TCADPoint3D& A0, const TCADPoint3D& B0, Double Phase,
                                  std::vector<TCADPoint3D>& Out, const TcdDashWindow* Window) {
  const Double P = Prepare(Out, "Line");
  const TCADPoint3D A = {A0.x, A0.y, 0};
  const TCADPoint3D B = {B0.x, B0.y, 0};
  const Double D = std::hypot(B.x - A.x, B.y - A.y) / FScale;
  // Whole as DashSegmentFromOrigin keeps it; with a window, the bound on
  // the patterns holds for the stretch it shows (WalkFromPhase cuts no
  // more), so that a long hatch line shows its dashes where zoomed into.
  const Double Cut = Window ? ShownPhaseStretch(A, B, D, P, Phase, *Window) : D;
  if (!(D >= 1e-4) || !(P > 0 && std::isfinite(P)) || !(D / P < MaxPatterns) || TooManyPieces(std::min(D, Cut), P, FUsed) ||
      !std::isfinite(Phase)) {
    Out.push_back(A);
    Out.push_back(D == 0 ? A : B);
    return;
  }
  WalkFromPhase(A, B, D, P, Phase, Out, Window);
}

void TcdLines::WalkFromPhase(const TCADPoint3D& A0, const TCADPoint3D& B0, Double D0, Double P, Double Phase0,
                             std::vector<TCADPoint3D>& Out, const TcdDashWindow* Window) {
  const Integer N = FUsed;
  TCADPoint3D A = A0, B = B0;
  Double D = D0;
  Double Phase = std::fmod(Phase0, P);
  if (Phase < 0) Phase += P;
  if (!(Phase < P)) Phase = 0;
  if (Window) {
    // Only the patterns that meet the window: the stretch it shows, widened
    // to the patterns' starts before it and a pattern past it, so that the
    // pieces there are the whole segment's.
    Double From = 0, To = D;
    WindowSpan(A0, B0, D0, *Window, From, To);
    if (From > To) return;
    From = WindowWalkStart(From, Phase, P, D0);
    To = std::min(D0, To + P);
    if (From > 0 || To < D0) {
      A = Along(A0, B0, From / D0);
      B = Along(A0, B0, To / D0);
      D = To - From;
      Phase = std::fmod(Phase + From, P);
      if (!(Phase < P)) Phase = 0;
      if (!(D > 0)) return;
    }
  }

  auto Element = [&](Integer I) { return Length(I); };
  Double Pos = 0;
  auto AddPoint = [&] {
    Out.push_back(Along(A, B, Pos / D));
    FElementIndex = (FElementIndex + 1) % N;
  };
  // The element in which the segment starts.
  Double Sum = 0;
  Integer J = 0;
  while (J < N) {
    Sum += std::fabs(Element(J));
    if (Sum >= Phase) break;
    ++J;
  }
  if (J == N) return;
  if (Element(J) >= 0) AddPoint();
  Pos = Sum - Phase;
  bool Finished = false;
  // Within a millionth of the end, or past it, the walk ends there, in the
  // first pattern as in the others: a walk from a window's pattern start
  // went on past the end the whole walk stopped at.
  const Double End = D - 1e-6;
  if (Pos > End) {
    Pos = D;
    if (Element(J) >= 0) AddPoint();
    Finished = true;
  }
  for (Integer K = J + 1; !Finished && K < N; ++K) {
    if (Element(K - 1) * Element(K) <= 0) AddPoint();
    Pos += std::fabs(Element(K));
    if (Pos > End) {
      Pos = D;
      if (Element(K) >= 0) AddPoint();
      Finished = true;
    }
  }
  if (!Finished) {
    if (Element(N - 1) * Element(0) <= 0) AddPoint();
    FElementIndex = 0;
    const Int64 Bound = StepBound(Trunc(std::floor(D / P)), N, 0);
    for (Int64 Step = 0; Step < Bound; ++Step) {
      const Integer I = FElementIndex;
      Pos += std::fabs(Element(I));
      if (Pos > End) {
        Pos = D;
        if (Element(I) >= 0) AddPoint();
        break;
      }
      const Integer Next = (I + 1) % N;
      if (Element(I) * Element(Next) > 0)
        FElementIndex = Next;
      else
        AddPoint();
    }
  }
  DropUnpairedPoint(Out);
}

const TcdLines& CADSolidLines() {
  static const TcdLines Solid;
  return Solid;
}

TcdDashSpans::TcdDashSpans(const TcdLines& Lines) : FScale(Lines.Scale()) {
  const Integer Used = 2 * (Lines.ElementCount() / 2);
  for (Integer I = 0; I < Used; ++I) {
    const Double E = Lines.ElementAt(I);
    FElements.push_back(E);
    FLength += std::fabs(E);
  }
  Double End = 0;
  for (size_t I = 0; I < FElements.size(); ++I) {
    const Double E = FElements[I], Next = FElements[I + 1 < FElements.size() ? I + 1 : 0];
    End += std::fabs(E);
    FSteps.push_back({End, E >= 0, E * Next <= 0});
  }
}

// WalkFromPhase step for step (its window, its bound, its tolerance at the
// end), each point it would make the share of the way to it; past the first
// pattern an element's end is its pattern's start and its end within the
// pattern, the same sum as the walk's to the last bit or two.
bool TcdDashSpans::CutAtPhase(const TCADPoint3D& A, const TCADPoint3D& B, Double Phase0, std::vector<Double>& Out,
                              const TcdDashWindow* Window, Double Length) const {
  const auto N = static_cast<Integer>(FElements.size());
  const Double P = FLength;
  // The length as sqrt gives it (hypot's care for huge and tiny values
  // costs more than the rest of a short piece's walk; the points are a
  // recording's, within 2^31).
  const Double DX = B.x - A.x, DY = B.y - A.y;
  const Double D0 = Length > 0 ? Length : std::sqrt(DX * DX + DY * DY) / FScale;
  // A piece inside the window is walked whole, as with none.
  const bool Inside = !Window || (std::min(A.x, B.x) >= Window->Left && std::max(A.x, B.x) <= Window->Right &&
                                  std::min(A.y, B.y) >= Window->Top && std::max(A.y, B.y) <= Window->Bottom);
  // The bound on the patterns holds for the stretch the window shows, as
  // DashSegmentAtPhase has it.
  const Double Cut = Inside ? D0 : ShownPhaseStretch(A, B, D0, P, Phase0, *Window);
  if (N < 2 || !(D0 >= 1e-4) || !(P > 0 && std::isfinite(P)) || !(D0 / P < MaxPatterns) ||
      TooManyPieces(std::min(D0, Cut), P, N) || !std::isfinite(Phase0))
    return false;
  Double D = D0, From = 0;
  Double Phase = Phase0 >= 0 && Phase0 < P ? Phase0 : std::fmod(Phase0, P);
  if (Phase < 0) Phase += P;
  if (!(Phase < P)) Phase = 0;
  if (!Inside) {
    Double To = D0;
    WindowSpan(A, B, D0, *Window, From, To);
    if (From > To) return true;
    From = WindowWalkStart(From, Phase, P, D0);
    To = std::min(D0, To + P);
    if (From > 0 || To < D0) {
      D = To - From;
      Phase = std::fmod(Phase + From, P);
      if (!(Phase < P)) Phase = 0;
      if (!(D > 0)) return true;
    }
  }
  const Double* E = FElements.data();
  const size_t Start = Out.size();
  // Each point the share of the way to From + Pos, gathered a few hundred
  // at a time: the walk takes a few steps a dash, millions of them.
  const Double Share = 1 / D0;
  Double Gathered[256];
  size_t Count = 0;
  const auto Add = [&](Double At) {
    Gathered[Count++] = (From + At) * Share;
    if (Count == std::size(Gathered)) {
      Out.insert(Out.end(), Gathered, Gathered + Count);
      Count = 0;
    }
  };
  Double Pos = 0;
  Double Sum = 0;
  Integer J = 0;
  while (J < N) {
    Sum += std::fabs(E[J]);
    if (Sum >= Phase) break;
    ++J;
  }
  if (J == N) return true;
  if (E[J] >= 0) Add(0);
  Pos = Sum - Phase;
  bool Finished = false;
  // Within a millionth of the end, or past it, the walk ends there.
  const Double End = D - 1e-6;
  if (Pos > End) {
    Pos = D;
    if (E[J] >= 0) Add(Pos);
    Finished = true;
  }
  for (Integer K = J + 1; !Finished && K < N; ++K) {
    if (E[K - 1] * E[K] <= 0) Add(Pos);
    Pos += std::fabs(E[K]);
    if (Pos > End) {
      Pos = D;
      if (E[K] >= 0) Add(Pos);
      Finished = true;
    }
  }
  if (!Finished) {
    if (E[N - 1] * E[0] <= 0) Add(Pos);
    // Each element's end from the start of its pattern: the walk's sums
    // within a pattern do not wait on one another.
    const TStep* Steps = FSteps.data();
    Integer I = 0;
    Double Base = Pos;
    // D / P is 1000 at most (TooManyPieces).
    const Int64 Bound = StepBound(static_cast<Int64>(D / P), N, 0);
    for (Int64 Step = 0; Step < Bound; ++Step) {
      const TStep& S = Steps[I];
      const Double At = Base + S.End;
      if (At > End) {
        if (S.Dash) Add(D);
        break;
      }
      // Add, written out: the loop makes nearly all the points.
      if (S.Turns) {
        Gathered[Count++] = (From + At) * Share;
        if (Count == std::size(Gathered)) {
          Out.insert(Out.end(), Gathered, Gathered + Count);
          Count = 0;
        }
      }
      if (++I == N) {
        I = 0;
        Base = At;
      }
    }
  }
  Out.insert(Out.end(), Gathered, Gathered + Count);
  if ((Out.size() - Start) % 2 != 0) Out.pop_back();
  return true;
}
