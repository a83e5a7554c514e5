// Axes: label steps, the values that receive labels, and label texts.
#include "chart/engine/PlotEngine.h"
#include "chart/engine/procs/PlotValueFormat.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {


// Bounds every label loop: a broken handler or a pathological range cannot hang a paint.
constexpr Integer MaxStepLoops = 100000;

}  // namespace

// Rounds to the nearest whole power of the base and keeps the sign: with base 10, 3000 has
// logarithm 3.48 and becomes 1000. Zero has no logarithm, so it returns unchanged.
Double TChartAxis::LogRound(Double X) const {
  if (SignedLog) return SignedLogStep(SignedLogConstant, 0, X);
  const Double B = FLogarithmicBase;
  if (X == 0) return 0;
  return SignNotZero(X) * std::pow(B, std::nearbyint(std::log(std::fabs(X)) / std::log(B)));
}

// One active series on this axis with N points or fewer is enough for true; an empty series counts
// too.
bool TChartAxis::HasFewPoints(Integer N) {
  if (!FParentChart) return false;
  TChartSeriesList* L = FParentChart->SeriesList();
  for (Integer I = 0; I < L->Count(); ++I) {
    TChartSeries* S = L->SeriesAt(I);
    if (!S->Active() || !S->BelongsToAxis(this)) continue;
    // The series' X values must lie along this axis.
    if (S->YMandatory() != FHorizontal) continue;
    if (S->PointCount() <= N) return true;
  }
  return false;
}

// Without a fixed increment the range is split into N + 1 parts, so 0 to 100 with N = 4 starts at
// 20. The result is not below AxisMinimumStep, unless the step grew infinite and the range itself
// is returned.
Double TChartAxis::NumericIncrement(Integer N) {
  const Double Range = FScaleMaximum - FScaleMinimum;
  // A range that is not a number has no sensible step; one unit keeps the loops finite.
  if (std::isnan(Range)) return 1;
  Double Step;
  if (FIncrement > 0) {
    Step = FIncrement;
  } else if (Range != 0) {
    Step = std::fabs(Range) / (N + 1);
    if (FLogarithmic) Step = LogRound(Step);
    if (std::fabs(Range) >= 1 && HasFewPoints(N)) Step = std::max(Step, 1.0);
  } else {
    Step = 1;
  }
  if (FLabelsSeparation > 0) {
    Double C = 0;
    Integer Guard = 0;
    // Widens the step until at most N steps fit the range. It also ends once the step exceeds the
    // range or stops being finite, and Guard caps the rounds.
    do {
      const Double Count = Step != 0 ? Range / Step : 100000;
      bool Grow;
      // A count beyond the 32-bit range is not rounded; it simply forces another widening.
      if (std::fabs(Count) < 2147483647.0) {
        C = std::nearbyint(Count);
        Grow = C > N;
      } else {
        C = Count;
        Grow = true;
      }
      if (Grow) {
        if (!FLogarithmic) Step = NextNiceStep(Step);
        else if (SignedLog) Step = SignedLogStep(SignedLogConstant, 1, Step);
        else Step *= FLogarithmicBase;
      }
    } while (C > N && Step <= Range && std::isfinite(Step) && ++Guard < 2000);
  }
  if (std::isinf(Step)) return Range;
  return std::max(Step, AxisMinimumStep);
}

Double TChartAxis::DateTimeIncrement(Integer N) {
  const Double Range = FScaleMaximum - FScaleMinimum;
  Double Step = std::max(FIncrement, DateTimeStep[0]);
  if (Step > 0 && N > 0 && std::isfinite(Range)) {
    // Starting from at most a million steps keeps the widening below from using up its rounds on a
    // tiny step over a long range.
    if (Range / Step > 1000000) Step = Range / 1000000;
    Double C;
    Integer Guard = 0;
    do {
      C = std::nearbyint(Range / Step);
      if (C > N) {
        // From 365 up, steps double: range 3650, N = 4 and step 365 give counts 10, 5 and 2,
        // ending at 1460.
        if (Step >= 365) Step *= 2;
        else if (Step >= DateTimeStep[2]) Step = NextDateTimeStep(Step);
        else Step = NextNiceStep(Step);
      }
    } while (C > N && ++Guard < 2000);
  }
  return std::max(Step, DateTimeStep[0]);
}

Double TChartAxis::CalcIncrement(Integer MaxLabels) {
  if (MaxLabels < 1) return IsDateTime ? DateTimeStep[0] : AxisMinimumStep;
  return IsDateTime ? DateTimeIncrement(MaxLabels) : NumericIncrement(MaxLabels);
}

// Turns a label's pixel size into the number that fit: size 40 with separation 10 takes 44 pixels,
// so a 300 pixel scale holds 7. A size of zero asks for one label.
Double TChartAxis::CalcIncrementForLabelSize(Integer Size) {
  Integer N = 1;
  if (Size > 0) {
    Int64 S = Size;
    if (FLabelsSeparation > 0) S += static_cast<Int64>(std::nearbyint(FLabelsSeparation * static_cast<Double>(Size) / 100));
    N = static_cast<Integer>(std::nearbyint(static_cast<Double>(FScaleLength) / static_cast<Double>(S)));
  }
  return CalcIncrement(N);
}

// Measures the label along the axis: line height times lines when the text runs across it,
// otherwise the text width, which slanted angles use too. The caller must have applied the label
// font to the canvas.
Integer TChartAxis::LabelSize(Double Value) {
  if (!FParentChart) return 0;
  Integer Lines = 0;
  const Integer W = FParentChart->MultiLineTextWidth(LabelTextOfValue(Value), Lines);
  const bool Across = FHorizontal ? (FLabelsAngle == 90 || FLabelsAngle == 270)
                                  : (FLabelsAngle == 0 || FLabelsAngle == 180);
  if (Across) return FParentChart->Canvas3D()->FontHeight() * Lines;
  return W;
}

Double TChartAxis::LabelSpacingIncrement() {
  if (FParentChart) FParentChart->Canvas3D()->ApplyFont(LabelsFont());
  Double Lo = FScaleMinimum, Hi = FScaleMaximum;
  if (!FLogarithmic) {
    const Double F = std::fabs(LabelValueFactor);
    Lo = (Lo + LabelValueOffset) * F;
    Hi = (Hi + LabelValueOffset) * F;
  }
  Integer Size = std::max(LabelSize(Lo), LabelSize(Hi));
  // Inner labels can be wider than those at the ends, as 0.5 is between 0 and 1, so values inside
  // the range are measured as well.
  if (FIncrement != 0) Size = std::max({Size, LabelSize(Hi - FIncrement), LabelSize(Lo + FIncrement)});
  else Size = std::max(Size, LabelSize((Lo + Hi) / 2));
  Double Step = CalcIncrementForLabelSize(Size);
  if (FLabelsAlternate) {
    if (!FLogarithmic) Step /= 2;
    else if (SignedLog) Step = SignedLogStep(SignedLogConstant, -1, Step);
    else Step /= FLogarithmicBase;
  }
  return Step;
}

// Step indices 20 to 26 go to IncDecDateTime on exact date axes; otherwise the fixed Step is added
// or subtracted.
void TChartAxis::StepLabelValue(bool Up, Double& Value, Integer StepIndex, Double Step) {
  if (FExactDateTime && IsDateTime && StepIndex >= 20 && StepIndex < 27) {
    IncDecDateTime(true, Up, Value, StepIndex, Step);
    return;
  }
  Value += Up ? Step : -Step;
}

std::string TChartAxis::LabelTextOfValue(Double Value) {
  std::string Text;
  if (IsDateTime) {
    // A negative date leaves the text empty, though the handler below is still called with it.
    if (Value >= 0) {
      const std::string Fmt =
          FDateTimeFormat.empty() ? DateTimeFormatFor(FScaleMaximum - FScaleMinimum) : FDateTimeFormat;
      Text = FormatDateTime(Fmt, Value);
    }
  } else {
    Text = FormatChartValue(FAxisValuesFormat, Value);
  }
  if (FParentChart && FParentChart->OnGetAxisLabel && !FSuppressLabelHook)
    FParentChart->OnGetAxisLabel(this, nullptr, -1, Text);
  // Done after the handler, so spaces in its text break lines too.
  if (FLabelsMultiLine) std::replace(Text.begin(), Text.end(), ' ', '\r');
  return Text;
}

// Linear labels from the default sequence run from the maximum down, logarithmic ones from the
// minimum up. The call can also change the scale range and refills FExtraMinorValues.
std::vector<TChartAxis::TLabelValue> TChartAxis::LabelValues() {
  std::vector<TLabelValue> Out;
  FExtraMinorValues.clear();
  const Double S = LabelSpacingIncrement();
  // 27 stands for no matching date step, which makes StepLabelValue use plain arithmetic.
  Integer StepIndex = 27;
  if (IsDateTime && FExactDateTime && FIncrement != 0) {
    StepIndex = FindDateTimeStep(FIncrement);
    if (StepIndex < 27)
      while (S > DateTimeStep[static_cast<size_t>(StepIndex)] && StepIndex < 26) ++StepIndex;
  }
  if (!(S > 0 || (StepIndex > 19 && StepIndex <= 26))) return Out;
  if (FScaleMaximum < FScaleMinimum) return Out;

  const Double F = std::fabs(LabelValueFactor);
  const bool Negate = LabelValueFactor < 0;
  auto Add = [&](Double V) {
    TLabelValue L;
    L.Value = V;
    // V is in displayed units, (scale value + offset) * F, and is converted back for the position:
    // with factor 2 and offset 5, 30 maps to 10. Logarithmic values are already scale values.
    const Double PixelValue = FLogarithmic ? V : (F != 0 ? V / F : V) - LabelValueOffset;
    L.Pixel = CalcPosValue(PixelValue);
    const Double TextValue = FLogarithmic ? V * F : V;
    // F has lost the factor's sign, so it is restored here in the text; zero is left out to avoid
    // a negative zero.
    L.Text = LabelTextOfValue(Negate && TextValue != 0 ? -TextValue : TextValue);
    Out.push_back(std::move(L));
  };

  auto DefaultSequence = [&]() {
    if (FLogarithmic && FIncrement == 0) {
      if (FScaleMinimum == FScaleMaximum) return;
      Double Lo = FScaleMinimum;
      const Double Hi = FScaleMaximum;
      if (!SignedLog && Lo <= 0) {
        // The scale itself starts there, and the remembered end follows so
        // that the next layout does not take it for a change of range.
        Lo = Lo < 0 ? LogRound(1e-10) : 0.1;
        SetScaleRange(Lo, Hi);
        FPreviousMinimum = Lo;
      }
      // A base of 1 or less would not move the value upwards, and near the top of the Double range
      // the multiplication could overflow.
      if (FLogarithmicBase <= 1 || Hi > 1e300) return;
      Double V = LogRound(Lo);
      for (Integer Guard = 0; V <= Hi && Guard < MaxStepLoops; ++Guard) {
        // Rounding can land below the scale: a minimum of 20 in base 10 starts at 10, which is
        // skipped.
        if (V >= Lo) Add(V);
        const Double Next = SignedLog ? SignedLogStep(SignedLogConstant, 1, V) : V * FLogarithmicBase;
        if (!(Next > V)) break;
        V = Next;
      }
      // Records a value below the first label for the minor grid: 10 for a minimum of 20, or 5 for
      // a minimum of 50, whose first label is 100.
      if (FMinorGrid->Visible()) {
        const Double R = LogRound(Lo);
        if (R < Lo) {
          FExtraMinorValues.push_back(R);
        } else {
          const Double Below = SignedLog ? SignedLogUnscale(SignedLogConstant, SignedLogScale(SignedLogConstant, Lo) - 1)
                                         : std::pow(FLogarithmicBase, std::log(Lo) / std::log(FLogarithmicBase) - 1);
          if (Below < Lo) FExtraMinorValues.push_back(Below);
        }
        if (R > Hi) FExtraMinorValues.push_back(R);
      }
      return;
    }
    Double Lo = FScaleMinimum, Hi = FScaleMaximum;
    if (!FLogarithmic) {
      Lo = (Lo + LabelValueOffset) * F;
      Hi = (Hi + LabelValueOffset) * F;
    }
    const Double A = F * S;
    const Double Range = FScaleMaximum - FScaleMinimum;
    // Ten thousand steps or more yield no labels; the negated test also rejects a NaN.
    if (!(std::fabs(Range / S) < 10000)) return;
    if (!(A > 0)) {
      Add(Hi);
      return;
    }
    Double V;
    if (IsDateTime && FExactDateTime && StepIndex > 15 && StepIndex < 27) V = DateTimeStepStart(StepIndex, Hi);
    else if (FloatToStr(Lo) == FloatToStr(Hi)) V = Hi;
    else if (FRoundFirstLabel) V = std::trunc(Hi / A) * A;
    else V = Hi;
    // Truncation goes towards zero, so a negative maximum can start too high: -7 with step 5 gives
    // -5, which is stepped down to -10.
    for (Integer Guard = 0; V > Hi && Guard < MaxStepLoops; ++Guard) StepLabelValue(false, V, StepIndex, A);
    // When one step no longer changes the printed value, a single label replaces a run of
    // identical ones.
    if (Range == 0 || std::fabs(Hi - Lo) < 1e-10 || FloatToStr(V) == FloatToStr(V - A)) {
      Add(V);
      return;
    }
    // The slightly lowered limit keeps the lowest label when repeated subtraction ends just under
    // it.
    const Double Limit = FScaleMinimum >= 0 ? (Lo - 1e-12) / (1 + 1e-12) : Lo;
    for (Integer Guard = 0; V >= Limit && Guard < MaxStepLoops; ++Guard) {
      Add(V);
      // The value at the limit is the last one: floating noise must not add another.
      if (Limit + 1e-8 >= V) break;
      StepLabelValue(false, V, StepIndex, A);
    }
  };

  if (FParentChart && FParentChart->OnGetNextAxisLabel) {
    Double Value = FScaleMinimum;
    for (Integer Index = 0; Index <= 2000; ++Index) {
      // A handler that leaves Stop untouched on the first call gets the default sequence; stopping
      // later keeps the labels added so far.
      bool Stop = true;
      FParentChart->OnGetNextAxisLabel(this, Index, Value, Stop);
      if (Stop) {
        if (Index == 0) DefaultSequence();
        break;
      }
      // Values may overshoot the scale by 1e-7 for rounding; the first one further out ends the
      // list.
      if (Value >= FScaleMinimum - 1e-7 && Value <= FScaleMaximum + 1e-7) Add(Value);
      else break;
    }
  } else {
    DefaultSequence();
  }
  return Out;
}
