// The multi-curve kind's colours and look.
#include "views/plangraphs/Multigraphics.h"

#include "chart/engine/panel/Chart.h"
#include "chart/series/Series.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/RtlMath.h"
#include "survey/Supermath2d.h"
#include "views/plangraphs/setupMG.h"

#include <algorithm>

// Owns the curve series, so that they go with the configuration, and hears
// of a curve series freed elsewhere (with its chart, say) so that no stale
// pointer stays behind.
class TCurveSeriesWatch : public TComponent {
public:
  // The null passed to TComponent means no component owns the watch. Its life hangs on the
  // configuration's FWatch pointer alone, and FOwner is just a link back.
  explicit TCurveSeriesWatch(multigraph* Owner) : TComponent(nullptr), FOwner(Owner) {}
  ~TCurveSeriesWatch() override { FOwner = nullptr; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || !FOwner) return;
    // S is a reference, so the slot in the vector itself is cleared. The slot is kept, not erased,
    // so the vector's size still equals the number of curves last built and BuildCurveSeries
    // refills only the gap.
    for (TChartSeries*& S : FOwner->FCurveSeries)
      if (S == AComponent) S = nullptr;
  }

private:
  multigraph* FOwner;
};

multigraph::multigraph() : FWatch(std::make_unique<TCurveSeriesWatch>(this)) {}

// The series go first, while the watch that owns them and listens for their removal still exists.
multigraph::~multigraph() {
  FreeCurveSeries();
  FWatch.reset();
}

void multigraph::FreeCurveSeries() {
  // Each slot is cleared before its series is deleted, so the removal notice that reaches the
  // watch finds no match. The vector keeps its size until the loop has ended, which keeps the
  // iterators valid.
  for (auto It = FCurveSeries.rbegin(); It != FCurveSeries.rend(); ++It) {
    TChartSeries* S = *It;
    *It = nullptr;
    delete S;
  }
  FCurveSeries.clear();
}

void multigraph::InitDefaults() {
  // The generator's draws as they always were; only the low 24 bits are a
  // colour (the top byte would make a palette index or "no colour").
  FRandomColors.resize(MultigraphRandomColours);
  // Drawn here and not in RestoreDefaults, so pressing "Default" does not change the colour a
  // curve has in mode 2. A draw of 0x12345678 is kept as 0x345678.
  for (Integer& C : FRandomColors) C = Random(0x7FFFFFFF) & 0xFFFFFF;
  RestoreDefaults();
  FDefaultSettings.clear();
  // The string must be taken straight after RestoreDefaults, before any setter runs, or it would
  // record something other than the defaults.
  SettingsToString(FDefaultSettings);
}

// Resets the colours, flags, mode and common look. The curve count, the chart and the random
// colours stay, and existing series keep their old look until BuildCurveSeries runs.
void multigraph::RestoreDefaults() {
  // The values down to FColorMode repeat the field initialisers in the header, so change both
  // together.
  FPaletteKeys = {0x0000FF, 0x00FF00, 0x008000, 0xFF0000};
  FSingleColor = 0;
  FOneLineColor = false;
  FOnePointerColor = true;
  FOneBorderColor = false;
  FLineColor = 0;
  FFrameColor = 0;
  FPointerColor = 0xFFFFFF;
  FColorMode = 0;
  // The common look of the curves, as the settings string of a template.
  TLineSeries Template(nullptr);
  Template.SetShowInEditor(false);
  Template.SetSeriesColor(clBlack);
  Template.Pointer()->SetVisible(true);
  Template.Pointer()->SetStyle(psCircle);
  Template.Pointer()->Brush()->SetColor(clWhite);
  Template.Pointer()->Pen()->SetColor(clBlack);
  Template.Pointer()->SetHorizSize(2);
  Template.Pointer()->SetVertSize(2);
  TSeriesMarks* Marks = Template.Marks();
  Marks->SetVisible(true);
  Marks->SetTransparent(true);
  Marks->SetStyle(smsLabel);
  Marks->Font()->SetColor(clBlack);
  Marks->Frame()->SetVisible(false);
  Marks->SetArrowLength(0);
  Marks->Font()->SetName("small fonts");
  Marks->Font()->SetSize(7);
  // Only this string outlives the template, which is destroyed when the method returns.
  FDefaultSeriesSettings = SeriesToSettingsString(&Template);
  FSeriesSettings = FDefaultSeriesSettings;
}

// The position of each number is the format, and SettingsFromString reads by the same index. The
// defaults give "255 65280 32768 16711680 0 0 1 0 0 0 16777215 0".
void multigraph::SettingsToString(std::string& Text) const {
  const Integer Values[12] = {FPaletteKeys[0], FPaletteKeys[1], FPaletteKeys[2], FPaletteKeys[3], FSingleColor,
                              FOneLineColor,   FOnePointerColor, FOneBorderColor, FLineColor,    FFrameColor,
                              FPointerColor,   FColorMode};
  Text.clear();
  for (Integer I = 0; I < 12; ++I) Text += (I ? " " : "") + std::to_string(Values[I]);
}

void multigraph::SettingsFromString(const std::string& Text) {
  const arofintM N = TextToIntArray(Text, 0);
  // Checked before the first assignment, so a short text cannot leave the settings half replaced.
  // Numbers after the twelfth are ignored.
  if (N.size() < 12) return;
  for (int I = 0; I < 4; ++I) FPaletteKeys[I] = N[I];
  FSingleColor = N[4];
  FOneLineColor = N[5] != 0;
  FOnePointerColor = N[6] != 0;
  FOneBorderColor = N[7] != 0;
  FLineColor = N[8];
  FFrameColor = N[9];
  FPointerColor = N[10];
  // A stored mode out of range is pulled in, not refused as in SetColorMode: 7 becomes 2 and -1
  // becomes 0.
  FColorMode = std::clamp<Integer>(N[11], 0, 2);
}

// Only notes the number. The series and their colours follow at the next BuildCurveSeries, which
// compares it with the size of FCurveSeries.
void multigraph::SetCurveCount(Integer Value) {
  if (Value < 0) throw ERangeError("curve count " + std::to_string(Value) + " is negative");
  FCurveCount = Value;
}

void multigraph::SetColorMode(Integer Value) {
  if (Value < 0 || Value > 2) throw ERangeError("colour mode " + std::to_string(Value) + " outside 0..2");
  FColorMode = Value;
}

void multigraph::SetPaletteKey(Integer Index, TColor Value) {
  if (Index < 0 || Index > 3) throw ERangeError("palette key " + std::to_string(Index) + " outside 0..3");
  FPaletteKeys[Index] = Value;
}

// Curve 10001 takes the colour of curve 0 again. Before InitDefaults the list is empty and the
// result is 0, which also avoids a remainder by zero.
TColor multigraph::RandomColor(Integer Curve) const {
  if (FRandomColors.empty() || Curve < 0) return 0;
  return FRandomColors[static_cast<size_t>(Curve) % FRandomColors.size()];
}

void multigraph::AssignCurveColors() {
  FCurveColors.assign(static_cast<size_t>(FCurveCount), 0);
  // Leaves before the spread below would be asked for -1 steps.
  if (FCurveCount == 0) return;
  switch (FColorMode) {
    case 0: {
      const arofintM Keys(FPaletteKeys.begin(), FPaletteKeys.end());
      // Count colours from the first key to the last: the first curve takes
      // the minimum colour, the last the maximum.
      const arofintM Spread = SpreadPaletteColors(FCurveCount - 1, Keys, 3);
      // Copies no more than both lists hold; a curve without a spread colour keeps the 0 assigned
      // above.
      std::copy_n(Spread.begin(), std::min(Spread.size(), FCurveColors.size()), FCurveColors.begin());
      break;
    }
    case 1: std::fill(FCurveColors.begin(), FCurveColors.end(), FSingleColor); break;
    default:
      for (Integer I = 0; I < FCurveCount; ++I) FCurveColors[I] = RandomColor(I);
  }
}

void multigraph::BuildCurveSeries() {
  // The vector's size is the count of the last build. Going from 3 curves to 5 frees all three and
  // makes five new ones, while an unchanged count keeps the series and fills only the empty slots.
  if (FCurveCount != static_cast<Integer>(FCurveSeries.size())) FreeCurveSeries();
  FCurveSeries.resize(static_cast<size_t>(FCurveCount), nullptr);
  AssignCurveColors();
  for (Integer J = 0; J < FCurveCount; ++J) {
    TChartSeries*& Entry = FCurveSeries[J];
    if (!Entry) {
      auto* Series = new TLineSeries(FWatch.get());
      Series->ShowErrorWhiskers = true;
      // The extra lists are added only when a series is made, so building again does not add a
      // second set to a kept series.
      new TChartValueList(Series, "StdError");
      new TChartValueList(Series, "StdError");
      new TChartValueList(Series, "TMPINT");
      Series->SetShowInEditor(false);
      Series->FreeNotification(FWatch.get());
      Entry = Series;
    }
    // The cast holds because this method is the only place that fills the slots, and it makes
    // nothing but TLineSeries.
    auto* Series = static_cast<TLineSeries*>(Entry);
    Series->SetParentChart(FChart);
    // The common string comes before the title and colours, so each curve's own values win over
    // whatever the string holds.
    SeriesFromSettingsString(Series, FSeriesSettings);
    Series->SetTitle(std::to_string(J + 1));
    Series->SetSeriesColor(FOneLineColor ? FLineColor : FCurveColors[J]);
    Series->Pointer()->Pen()->SetColor(FOneBorderColor ? FFrameColor : FCurveColors[J]);
    Series->Pointer()->Brush()->SetColor(FOnePointerColor ? FPointerColor : FCurveColors[J]);
  }
}

Integer multigraph::ShowGraphicsSetup() {
  // One dialog per call, freed when it closes.
  std::unique_ptr<TsetMG> Dialog(CreateForm<TsetMG>(nullptr));
  // The configuration must be set before LoadControls, which does nothing without one. Loading
  // before ShowModal also keeps the change handlers from writing back, since Apply ignores a form
  // that is not visible.
  Dialog->SetConfiguration(this);
  Dialog->LoadControls();
  return Dialog->ShowModal();
}
