// The picture's settings and what follows from them alone: the setters of
// single values, the colour an entity shows in the colour mode, and the pen
// width a line weight gives with the overrides of the pen colours.
#include "cad/picture/PictureSettings.h"

#include "cad/model/core/CADRecords.h"
#include "cad/model/core/CADText.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

// Tries the text as a colour name first, then as a number; text that is neither gives 0. PenWidth
// reads its override keys through this.
TColor ColorFromIdent(const std::string& Text) {
  TColor Color = 0;
  if (IdentToColor(Text, Color)) return Color;
  return StrToIntDef(Text, 0);
}

namespace {
template <typename T>
bool ChangeValue(T& Field, T Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}
}  // namespace

bool TcdPictureSettings::ChangeBackgroundColor(TColor Value) { return ChangeValue(BackgroundColor, Value); }

bool TcdPictureSettings::ChangeSingleColor(TColor Value) { return ChangeValue(SingleColor, Value); }

bool TcdPictureSettings::ChangeColorMode(Byte Value) { return ChangeValue(ColorMode, Value); }

bool TcdPictureSettings::ChangeNativeArcs(bool Value) { return ChangeValue(NativeArcs, Value); }

// In modes other than 1 and 2 this returns false and leaves Color untouched, so callers keep the
// colour they had.
bool TcdPictureSettings::ModeColor(TColor& Color) const {
  if (ColorMode == 1) Color = SingleColor;
  else if (ColorMode == 2) Color = 0x808080;
  else return false;
  return true;
}

Integer TcdPictureSettings::EntityPenColor(Integer Resolved) const {
  // Mode 2 is not handled here: SetupEntityPen greys the pen through ModeColor after PenWidth has
  // matched the overrides against the entity's own colour.
  if (Resolved == CADColorForeground || ColorMode == 1 || Resolved < 0 || Resolved > 0xFFFFFF) return SingleColor;
  return Resolved;
}

Integer TcdPictureSettings::PenWidth(Double Weight, Double WeightFactor, Double MillimetresPerPixel,
                                     TColor PenColor) const {
  Integer Width = 0;
  if (Weight > 0 && UseLineWeights && MillimetresPerPixel > 0) {
    // Rounds up, so any positive result gets at least one pixel: weight 0.5 with factor 1 at 0.25
    // mm per pixel gives 2, and 0.6 gives 3.
    const Double W = std::ceil(WeightFactor * Weight / MillimetresPerPixel);
    Width = W < 1 ? 0 : static_cast<Integer>(std::min(W, 1000.0));
  }
  if (LineWeightOverrides && LineWeightOverrides->Count() > 0) {
    // There is no early exit: the last matching line wins and replaces the width from the weight,
    // even with UseLineWeights off.
    for (Integer I = 0; I < LineWeightOverrides->Count(); ++I) {
      const std::string Line = LineWeightOverrides->Strings(I);
      const size_t Eq = Line.find('=');
      if (Eq == std::string::npos) continue;
      const TColor Key = ColorFromIdent(Trim(Line.substr(0, Eq)));
      const Double Value = static_cast<Double>(ParseFloatDef(Trim(Line.substr(Eq + 1)), 0));
      const bool Match = Key == PenColor || (PenColor == 0x1FFFFFFF && Key == 0) ||
                         (Key == 0x1FFFFFFF && PenColor == SingleColor);
      if (Match && MillimetresPerPixel > 0) {
        // Overrides are in millimetres, take no WeightFactor and round to nearest: 0.6 at 0.25 mm
        // per pixel gives 2.
        const Double W = std::nearbyint(Value / MillimetresPerPixel);
        Width = std::isfinite(W) ? static_cast<Integer>(std::clamp(W, 0.0, 1000.0)) : 0;
      }
    }
  }
  return PenWidthFromWeight ? Width : 0;
}
