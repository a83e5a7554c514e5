// The plan-graph renderer's appearance: the colour ramp and the value range,
// the settings string, the wheel, and the geometry of the value bands.
#include "views/plangraphs/Graph112Internal.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LargeArrays.h"
#include "platform/rtl/Strings.h"
#include "survey/Supermath2d.h"

#include <algorithm>
#include <cmath>

// Red sits in the low byte and blue in the third, so 0xFF0000 is blue and 0x0000FF is red.
const std::array<TColor, 6> DefaultPlanGraphKeys = {0xFF0000, 0x008000, 0xFFFFFF, 0xFFFFFF, 0x00FFFF, 0x0000FF};

namespace {
constexpr Double KeyPositions[PlanGraphKeyCount] = {0, 0.25, 0.5, 0.5, 0.75, 1};
constexpr Integer RampSteps = 256;

// The no-data value is an ordinary finite number, so it needs its own test beside the one for NaN
// and infinities.
bool HasValue(Double V) { return std::isfinite(V) && V != NoDataValue; }
}  // namespace

arofintM BuildColorRamp(Integer N, const arofintM& Keys, const std::vector<bool>& Enabled) {
  // Entries that no pair of enabled keys covers keep this 0, which is black; a negative N still
  // gives one entry.
  arofintM Ramp(static_cast<size_t>(std::max<Integer>(N, 0)) + 1, 0);
  Integer Start = -1;
  for (Integer K = 0; K < PlanGraphKeyCount && K < static_cast<Integer>(Keys.size()); ++K) {
    if (K >= static_cast<Integer>(Enabled.size()) || !Enabled[K]) continue;
    if (Start >= 0) {
      const auto F = static_cast<Integer>(std::floor(N * KeyPositions[Start]));
      const auto L = static_cast<Integer>(std::floor(N * KeyPositions[K]));
      // With N = 256 the keys fall on entries 0, 64, 128, 128, 192 and 256. Keys 2 and 3 share
      // 128, so their pair is skipped, which also keeps L - F from being a zero divisor. The next
      // pair then starts at 128 and leaves key 3's colour there.
      if (L > F) {
        const Integer S = Keys[Start], E = Keys[K];
        for (Integer I = F; I <= L; ++I) {
          auto Mix = [&](int Shift) {
            const Double A = (S >> Shift) & 255, B = (E >> Shift) & 255;
            // Halfway from blue to green (entry 32 of 0..64) blue is 255 - 127.5, rounded to 128,
            // and green is 64.
            return static_cast<Integer>(std::nearbyint(A + (I - F) * (B - A) / (L - F)));
          };
          Ramp[I] = Mix(0) | (Mix(8) << 8) | (Mix(16) << 16);
        }
      }
    }
    // Moves on enabled keys only, so a disabled key is bridged: with key 1 off the ramp runs
    // straight from entry 0 to 128.
    Start = K;
  }
  return Ramp;
}

void ColorToGLRGBA(TColor Colour, float Rgba[4]) {
  const auto C = static_cast<Cardinal>(Colour);
  Rgba[0] = static_cast<float>(C & 255) / 255.0f;
  Rgba[1] = static_cast<float>((C >> 8) & 255) / 255.0f;
  Rgba[2] = static_cast<float>((C >> 16) & 255) / 255.0f;
  Rgba[3] = 1.0f;
}

// --- appearance ------------------------------------------------------------------------

void setting::SetMode(Integer Value) {
  if (Value < 0 || Value > 1) throw ERangeError("plan-graph mode " + std::to_string(Value) + " outside 0..1");
  FMode = Value;
}

void setting::EnsureDefaults() {
  // Empty keys mean that nothing was set yet. Settings already read from a string fill them too,
  // so a later call does not overwrite those.
  if (!FKeyColors.empty()) return;
  FTransparency = 0;
  FKeyColors.assign(DefaultPlanGraphKeys.begin(), DefaultPlanGraphKeys.end());
  FKeyEnabled.assign(PlanGraphKeyCount, true);
  FPointSize = 3;
  RebuildRamp();
  FSecondColor = 255;
}

void setting::SetKeyColor(Integer Index, TColor Value) {
  // Before the defaults or a settings string fill the keys, every index raises.
  if (Index < 0 || Index >= static_cast<Integer>(FKeyColors.size()))
    throw ERangeError("key colour " + std::to_string(Index) + " outside 0.." + std::to_string(FKeyColors.size() - 1));
  FKeyColors[Index] = Value;
  RebuildRamp();
}

void setting::SetKeyEnabled(Integer Index, bool Value) {
  if (Index < 0 || Index >= static_cast<Integer>(FKeyEnabled.size()))
    throw ERangeError("key colour " + std::to_string(Index) + " outside 0.." + std::to_string(FKeyEnabled.size() - 1));
  FKeyEnabled[Index] = Value;
  RebuildRamp();
}

void setting::SetPointSize(Integer Value) { FPointSize = std::clamp<Integer>(Value, 2, 40); }

void setting::SetTransparency(Integer Value) { FTransparency = std::clamp<Integer>(Value, 0, 100); }

// 256 steps make 257 entries, so the origin has an entry of its own (128) with equally many on
// either side.
void setting::RebuildRamp() { FRampColors = BuildColorRamp(RampSteps, FKeyColors, FKeyEnabled); }

// --- value range and colours ---------------------------------------------------------

void setting::SetRange(Double Minimum, Double Origin, Double Maximum) {
  FRangeMin = Minimum;
  FOrigin = Origin;
  FRangeMax = Maximum;
}

void setting::ComputeValueRange(Integer Quantity) {
  // Comes first because an invalid quantity must raise before the range changes, and because the
  // logarithm flag read below is chosen by it.
  SetQuantity(Quantity);
  // Stations without a value (the no-data value, or no logarithm) would pull
  // median and deviation to 123456789 and flatten every band.
  std::vector<Double, TLargeArrayAllocator<Double>> Values;
  size_t Stations = 0;
  for (const aroffloat3dM1& Line : FLinePoints) Stations += Line.size();
  Values.reserve(Stations);  // one block, not copied as it grows
  for (const aroffloat3dM1& Line : FLinePoints)
    for (const TPlanGraphPoint& P : Line)
      if (HasValue(P.Value)) Values.push_back(P.Value);
  if (Values.empty()) {
    FOrigin = 0;
    FRangeMin = -1;
    FRangeMax = 1;
  } else {
    // The lower middle value; the values need no full order for it.
    const auto Middle = Values.begin() + static_cast<std::ptrdiff_t>((Values.size() - 1) / 2);
    std::nth_element(Values.begin(), Middle, Values.end());
    // Four values give index 1, so the origin starts from a value that really occurs, not from a
    // mean of two.
    const Double Median = *Middle;
    Double Deviation = 0, Least = Median, Most = Median;
    for (Double V : Values) {
      Deviation += std::fabs(V - Median);
      Least = std::min(Least, V);
      Most = std::max(Most, V);
    }
    Deviation /= static_cast<Double>(Values.size());
    // Values that differ by less than their own precision (1e-5 of their
    // size; of the values themselves where logarithms are shown) are one
    // value: a uniform half-space is drawn flat at it, not stretched over
    // the whole ramp.
    const bool Log = LogScaleFlags[static_cast<size_t>(std::clamp<Integer>(FQuantity, 0, 2))] != 0;
    const Double Span = Most - Least;
    // A span of exactly 0 goes to the general branch instead, where a deviation of 0 ends in a
    // range of one unit each way.
    const bool Flat = Span > 0 && IsOneValue(Least, Most, Log);
    if (Flat) {
      FOrigin = Median;
      FRangeMin = Median - 1;
      FRangeMax = Median + 1;
      const Double ScreenSide = (Screen->Width() + Screen->Height()) / 2.0;
      FBandScale = ScreenSide / 40 / 2;
      return;
    }
    // A deviation of 37 around a median of 1234.6 gives D = 1: the deviation is rounded to tens
    // (40), the origin one digit finer (1235), and the range becomes 1155..1315. A deviation of 0
    // has no logarithm, so D is set to -1.
    const Double D = Deviation > 0 ? std::floor(std::log10(Deviation)) : -1;
    const Double Step = std::pow(10.0, D), Fine = std::pow(10.0, D - 1);
    Deviation = std::nearbyint(Deviation / Step) * Step;
    FOrigin = std::nearbyint(Median / Fine) * Fine;
    FRangeMax = FOrigin + 2 * Deviation;
    FRangeMin = FOrigin - 2 * Deviation;
    // Without this widening the band scale below would divide by zero.
    if (FRangeMin == FRangeMax) {
      FRangeMin -= 1;
      FRangeMax += 1;
    }
  }
  const Double ScreenSide = (Screen->Width() + Screen->Height()) / 2.0;
  // The scale times the whole range is a fortieth of the mean screen side: 1920 by 1080 gives
  // 37.5, so a range of 160 gives a scale of about 0.234.
  FBandScale = ScreenSide / 40 / std::fabs(FRangeMin - FRangeMax);
}

bool IsOneValue(Double Least, Double Most, bool Log) {
  const Double Span = Most - Least;
  // A difference of logarithms is a ratio of values, so the logarithmic limit is fixed, while the
  // plain one grows with the larger magnitude. 36.9998 and 37.00005 differ by 0.00025, under the
  // limit of 0.00037, and count as one. A reversed or NaN span fails the first test.
  return Span >= 0 && (Log ? Span <= std::log10(1 + NarrowRelativeSpan)
                           : Span <= NarrowRelativeSpan * std::max(std::fabs(Least), std::fabs(Most)));
}

TColor setting::ColorOfValue(Double Value) const {
  if (!HasValue(Value) || FRampColors.empty()) return clNone;
  return FRampColors[static_cast<size_t>(RampIndex(Value))];
}

Integer setting::RampIndex(Double Value) const {
  if (FRampColors.empty()) return 0;
  Double T;
  // Each side of the origin is scaled by its own span, so the origin stays at the ramp's middle
  // even in a lopsided range. With 0, 10 and 40 as minimum, origin and maximum, 25 gives T = 0.75
  // and entry 192, and 5 gives 0.25 and entry 64.
  if (Value > FOrigin) {
    const Double Span = FRangeMax - FOrigin;
    T = Span > 0 ? 0.5 + 0.5 * (Value - FOrigin) / Span : 1;
  } else {
    const Double Span = FOrigin - FRangeMin;
    T = Span > 0 ? 0.5 * (Value - FRangeMin) / Span : 0;
  }
  if (!(T >= 0)) T = 0;  // NaN as well
  T = std::min(T, 1.0);
  const auto High = static_cast<Double>(FRampColors.size() - 1);
  return static_cast<Integer>(std::nearbyint(High * T));
}

Double setting::TextureCoordinate(Double Value) const {
  // The same two-sided scale as in RampIndex. The raster interpolates this coordinate across a
  // polygon and clamps at the colour lookup, so clamping a corner here would shift the colours
  // between corners. With 0, 10 and 40 as above, 70 gives 1.5.
  if (Value > FOrigin) {
    const Double Span = FRangeMax - FOrigin;
    return Span > 0 ? (Value - FOrigin) / Span * 0.5 + 0.5 : 1;
  }
  const Double Span = FOrigin - FRangeMin;
  return Span > 0 ? (Value - FRangeMin) / Span * 0.5 : 0;
}

// --- settings string -----------------------------------------------------------------------

void setting::SettingsToString(std::string& Text) const {
  // Text keeps what it held in this case.
  if (FKeyColors.empty()) return;
  Text.clear();
  auto Int = [&](Integer V) { Text += " " + std::to_string(V); };
  auto Real = [&](Double V) { Text += " " + NumberToText(V, 3, true); };
  for (Integer K = 0; K < PlanGraphKeyCount; ++K) Int(K < static_cast<Integer>(FKeyColors.size()) ? FKeyColors[K] : 0);
  for (Integer K = 0; K < PlanGraphKeyCount; ++K)
    Int(K < static_cast<Integer>(FKeyEnabled.size()) && FKeyEnabled[K] ? 1 : 0);
  Int(FPointSize);
  Int(FTransparency);
  // SettingsFromString reads by position, so this order (the maximum before the origin) must stay
  // in step with it.
  for (Double V : {FRangeMin, FRangeMax, FOrigin, FBandScale, MinX(), MaxX(), MinY(), MaxY()}) Real(V);
  Int(FSecondColor);
}

void setting::SettingsFromString(const std::string& Text) {
  const arofstrM Tokens = TextToStringArray(Text, 0);
  // 14 integers and 8 reals; the second colour is an optional 23rd token.
  if (Tokens.size() < 22) return;
  // Everything is read before anything is set: a bad string changes nothing.
  Integer Ints[14];
  for (int I = 0; I < 14; ++I)
    if (!TryStrToInt(Tokens[I], Ints[I]))
      throw EConvertError("plan-graph settings: token " + std::to_string(I + 1) + " '" + Tokens[I] +
                          "' is not a valid integer value");
  Double Reals[8];
  for (int I = 0; I < 8; ++I) {
    Reals[I] = TextToNumber(Tokens[14 + I]);
    if (Reals[I] == NoDataValue || !std::isfinite(Reals[I]))
      throw EConvertError("plan-graph settings: token " + std::to_string(15 + I) + " '" + Tokens[14 + I] +
                          "' is not a number");
  }
  // Without a 23rd token the present second colour is kept.
  Double Second = FSecondColor;
  if (Tokens.size() > 22) {
    Second = TextToNumber(Tokens[22]);
    // The negated comparison also refuses NaN, and the limit keeps the later conversion to an
    // integer colour in range.
    if (Second == NoDataValue || !(std::fabs(Second) <= 2147483647.0))
      throw EConvertError("plan-graph settings: token 23 '" + Tokens[22] + "' is not a colour");
  }
  FKeyColors.assign(Ints, Ints + 6);
  FKeyEnabled.assign(6, false);
  for (int I = 0; I < 6; ++I) FKeyEnabled[I] = Ints[6 + I] != 0;
  // Sizes and transparencies outside their limits are held to them, not refused: a size of 100
  // becomes 40.
  SetPointSize(Ints[12]);
  SetTransparency(Ints[13]);
  FRangeMin = Reals[0];
  FRangeMax = Reals[1];
  FOrigin = Reals[2];
  FBandScale = Reals[3];
  SetMinX(Reals[4]);
  SetMaxX(Reals[5]);
  SetMinY(Reals[6]);
  SetMaxY(Reals[7]);
  FSecondColor = static_cast<TColor>(std::nearbyint(Second));
  BuildColorTexture();
}

bool setting::WheelStep(bool Up) {
  if (FMode == 1) {
    const Integer Old = FPointSize;
    SetPointSize(FPointSize + (Up ? 1 : -1));
    // At 2 or 40 the clamp undoes the step, which the caller learns from false.
    return FPointSize != Old;
  }
  FBandScale = Up ? FBandScale * 1.2 : FBandScale / 1.2;
  return true;
}

// --- band geometry -------------------------------------------------------------------------

std::vector<std::pair<Double, Double>> setting::LineDirections(Integer Line, Double UnitsPerPixelX,
                                                               Double UnitsPerPixelY) const {
  const aroffloat3dM1& P = FLinePoints.at(static_cast<size_t>(Line));
  const size_t N = P.size();
  std::vector<std::pair<Double, Double>> Raw(N, {0, 0});  // (tx, ty)
  bool Good = false;
  size_t LastGood = 0;
  for (size_t I = 0; I < N; ++I) {
    const TPlanGraphPoint& Prev = P[I == 0 ? 0 : I - 1];
    const TPlanGraphPoint& Next = P[I + 1 < N ? I + 1 : I];
    // Cross-multiplying gives the pixel direction without dividing by the units. With 2 units per
    // pixel in x and 1 in y, a step of (60, 40) becomes (60, 80) and then (0.6, 0.8), just as 30
    // by 40 pixels would.
    const Double C = (Next.X - Prev.X) * UnitsPerPixelY, D = (Next.Y - Prev.Y) * UnitsPerPixelX;
    const Double E = std::sqrt(C * C + D * D);
    if (E != 0 && std::isfinite(E)) {
      Raw[I] = {C / E, D / E};
      Good = true;
      LastGood = I;
    } else if (Good) {
      // Stations ahead of the first good direction stay at (0, 0).
      Raw[I] = Raw[LastGood];  // stations at one place keep the last good direction
    }
  }
  // Smoothed over nine stations at most, weight 1 / (distance + 1).
  static const std::array<Double, 5> Weights = {1.0 / 1, 1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5};
  std::vector<std::pair<Double, Double>> Smooth(N, {0, 0});
  for (size_t I = 0; I < N; ++I) {
    Double SX = 0, SY = 0, W = 0;
    // Signed, because I - 4 falls below zero at the start of a line.
    for (long J = static_cast<long>(I) - 4; J <= static_cast<long>(I) + 4; ++J) {
      if (J < 0 || J >= static_cast<long>(N)) continue;
      const Double Wt = Weights[static_cast<size_t>(std::labs(static_cast<long>(I) - J))];
      SX += Wt * Raw[static_cast<size_t>(J)].first;
      SY += Wt * Raw[static_cast<size_t>(J)].second;
      W += Wt;
    }
    // The station's own weight of 1 keeps W above zero, and dividing by the weights actually used
    // evens out the shorter window at the ends. The mean is not brought back to unit length, so it
    // is shorter than 1 where the line bends.
    Smooth[I] = {SX / W, SY / W};
  }
  return Smooth;
}

std::vector<TBandPolygon> setting::LineBands(Integer Line, Double UnitsPerPixelX, Double UnitsPerPixelY,
                                             bool Second) const {
  std::vector<TBandPolygon> Bands;
  // Copies every polygon into storage the caller owns; ForEachLineBand itself hands them on
  // without building this list.
  ForEachLineBand(Line, UnitsPerPixelX, UnitsPerPixelY, Second,
                  [&](const TBandVertex* Corners, size_t Count) { Bands.emplace_back(Corners, Corners + Count); });
  return Bands;
}
