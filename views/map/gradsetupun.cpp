/*
 * Turns a gradient's stops into colours: a whole ramp with an entry per level or pixel, a fixed
 * table, or the single colour at one position. Colors and Positions are parallel arrays, so stop K
 * is the pair at index K and both must change together. The ramp and the lookup work on
 * neighbouring stops and need ascending positions, which NormalizePositions establishes by
 * respacing and SortStops by reordering the pairs.
 */
#include "views/map/gradsetupun.h"

#include "survey/Supermath2d.h"

#include "platform/graphics/Graphics.h"
#include "platform/rtl/RtlMath.h"

#include <algorithm>
#include <cmath>

namespace {

struct TRgb {
  Integer R, G, B;
};

// ColorToRGB comes first because a stop may hold a system colour, whose low bytes are an index and
// not channels.
TRgb RgbOf(Integer Color) {
  const COLORREF C = static_cast<COLORREF>(ColorToRGB(static_cast<TColor>(Color)));
  return {GetRValue(C), GetGValue(C), GetBValue(C)};
}

// Steps must not be 0; the caller handles a pair that falls on one entry before it gets here. From
// 0 to 5, step 1 of 2 gives 2.5 and so 2, while from 0 to 255 it gives 127.5 and so 128.
Integer Channel(Integer From, Integer To, Int64 Step, Int64 Steps) {
  // The product is formed in integers and divided in floating point; the
  // channel is rounded as a whole, halves to even.
  return static_cast<Integer>(Round(From + static_cast<Double>(Step * (To - From)) / static_cast<Double>(Steps)));
}

}  // namespace

arofintM RampColorsByPosition(Integer Count, const arofintM& Colors, const arofdoubleM& Positions) {
  Count = std::max(Count, 0);
  arofintM Result(static_cast<size_t>(Count) + 1, 0);
  const Integer N = static_cast<Integer>(Colors.size());
  if (N == 0) return Result;
  // Enough stops for every entry: positions are ignored and the values are copied unresolved. A
  // Count of 0 ends here with the first stop's colour.
  if (N >= Count + 1) {
    std::copy(Colors.begin(), Colors.begin() + Count + 1, Result.begin());
    return Result;
  }
  if (N == 1) {
    // One stop is one colour: a ramp from it to itself.
    std::fill(Result.begin(), Result.end(), static_cast<Integer>(ColorToRGB(static_cast<TColor>(Colors[0]))));
    return Result;
  }
  // Positions from files may lie outside 0..100: no entry is written outside
  // the result.
  auto Entry = [&](Integer K) {
    // A stop without a position counts as 0, and so does one that is not finite, since clamp would
    // let a NaN through to the integer cast.
    const Double P = K < static_cast<Integer>(Positions.size()) ? Positions[static_cast<size_t>(K)] : 0;
    const Double Clamped = std::clamp(std::isfinite(P) ? P : 0.0, 0.0, 100.0);
    // With Count 10, position 25 gives 2.5 and so entry 2; position 100 gives entry 10, the last
    // one.
    return static_cast<Integer>(std::floor(Count * Clamped / 100));
  };
  for (Integer K = 0; K + 1 < N; ++K) {
    const Integer E = Entry(K), F = Entry(K + 1);
    if (F < E) continue;
    const TRgb A = RgbOf(Colors[static_cast<size_t>(K)]), B = RgbOf(Colors[static_cast<size_t>(K) + 1]);
    // Both stops fall on one entry, where Steps would be 0. The left colour is written, and the
    // next pair overwrites it if it starts there.
    if (E == F) {
      Result[static_cast<size_t>(E)] = static_cast<Integer>(RGB(A.R, A.G, A.B));
      continue;
    }
    for (Integer I = E; I <= F; ++I) {
      const Int64 Step = I - E, Steps = F - E;
      Result[static_cast<size_t>(I)] = static_cast<Integer>(
          RGB(Channel(A.R, B.R, Step, Steps), Channel(A.G, B.G, Step, Steps), Channel(A.B, B.B, Step, Steps)));
    }
  }
  return Result;
}

void TGradPalette::NormalizePositions() {
  const size_t N = Colors.size();
  bool Ascending = Positions.size() == N;
  // Equal neighbours pass. The negated comparison makes a NaN beside another stop count as out of
  // order.
  for (size_t I = 0; Ascending && I + 1 < N; ++I)
    if (!(Positions[I] <= Positions[I + 1])) Ascending = false;
  if (Ascending) return;
  Positions.assign(N, 0);
  // All positions are replaced, not just the one out of order: three stops get 0, 50 and 100.
  for (size_t I = 0; N > 1 && I < N; ++I) Positions[I] = static_cast<Double>(I) / static_cast<Double>(N - 1) * 100;
}

arofintM TGradPalette::LevelColors(Integer Count) {
  NormalizePositions();
  return RampColorsByPosition(Count, Colors, Positions);
}

void TGradPalette::BuildTable() {
  Table = Colors.empty() ? arofintM(257, 0)
                         : SpreadPaletteColors(256, Colors, static_cast<Integer>(Colors.size()) - 1);
}

TColor TGradPalette::ColorAt(Double Position) const {
  TColor Result = clBlack;
  const size_t N = std::min(Colors.size(), Positions.size());
  // The loop does not stop at the first match, so on a position shared by two pairs the later pair
  // decides.
  for (size_t K = 0; K + 1 < N; ++K) {
    const Double P0 = Positions[K], P1 = Positions[K + 1];
    if (!(P0 <= Position && Position <= P1)) continue;
    // Two stops at one position: the right-hand stop's colour.
    const Double T = P1 > P0 ? (Position - P0) / (P1 - P0) : 1;
    const COLORREF A = static_cast<COLORREF>(Colors[K]), B = static_cast<COLORREF>(Colors[K + 1]);
    auto Mix = [T](Integer From, Integer To) { return static_cast<Integer>(Round(T * (To - From) + From)); };
    Result = static_cast<TColor>(RGB(Mix(GetRValue(A), GetRValue(B)), Mix(GetGValue(A), GetGValue(B)),
                                     Mix(GetBValue(A), GetBValue(B))));
  }
  return Result;
}

void TGradPalette::SortStops(Integer& Selected, Integer& Dragged) {
  const Integer N = static_cast<Integer>(std::min(Colors.size(), Positions.size()));
  auto PositionOf = [&](Integer I) { return I >= 0 && I < N ? Positions[static_cast<size_t>(I)] : 0.0; };
  const bool HasSelected = Selected >= 0 && Selected < N, HasDragged = Dragged >= 0 && Dragged < N;
  // The positions are noted before the sort because the indexes mean nothing after it. Sorting
  // moves the values without recalculating them, so Find can compare them exactly.
  const Double SelectedAt = PositionOf(Selected), DraggedAt = PositionOf(Dragged);
  // A stable sort keeps stops at equal positions in their order, as the
  // pairwise exchange passes did.
  std::vector<std::pair<Double, Integer>> Stops;
  for (Integer I = 0; I < N; ++I)
    Stops.emplace_back(Positions[static_cast<size_t>(I)], Colors[static_cast<size_t>(I)]);
  std::stable_sort(Stops.begin(), Stops.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  for (Integer I = 0; I < N; ++I) {
    Positions[static_cast<size_t>(I)] = Stops[static_cast<size_t>(I)].first;
    Colors[static_cast<size_t>(I)] = Stops[static_cast<size_t>(I)].second;
  }
  auto Find = [&](Double At, Integer& Index) {
    for (Integer I = 0; I < N; ++I)
      if (Positions[static_cast<size_t>(I)] == At) {
        Index = I;
        return;
      }
  };
  if (HasSelected) Find(SelectedAt, Selected);
  if (HasDragged) Find(DraggedAt, Dragged);
}
