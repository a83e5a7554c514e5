// The "Distribution" dialog and the histogram it shows.
#include "app/distrun.h"

#include "chart/engine/panel/Chart.h"
#include "chart/series/PlotToolsAxisMarks.h"
#include "chart/series/StatChar.h"

#include <algorithm>
#include <cmath>

Tdistrfrm* distrfrm = nullptr;

// Filters the values first, then bins them on the scale chosen by Log; only the centres and the
// range go back through Value. Log bins are therefore equally wide in decades, not in values.
THistogram MakeHistogram(const arofdoubleM& Values, bool Log) {
  THistogram H;
  H.Log = Log;
  arofdoubleM V;
  V.reserve(Values.size());
  for (Double X : Values) {
    if (X == NoDataValue || !std::isfinite(X)) continue;
    if (Log) {
      // A logarithmic axis has no place for zero or negative values.
      if (!(X > 0)) continue;
      X = std::log10(X);
    }
    V.push_back(X);
  }
  H.Used = static_cast<Integer>(V.size());
  if (V.empty()) return H;
  const auto [MinIt, MaxIt] = std::minmax_element(V.begin(), V.end());
  const Double Lo = *MinIt, Hi = *MaxIt;
  const auto Value = [Log](Double X) { return Log ? std::pow(10.0, X) : X; };
  if (!(Hi > Lo)) {
    // Equal values: one bar in the middle of a range of its own.
    const Double Half = Log ? 0.05 : 0.5;
    // Three values of 100 with Log give one bar at 100 with count 3, in a range from 10^1.95 to
    // 10^2.05, about 89 to 112.
    H.Centres = {Value(Lo)};
    H.Counts = {H.Used};
    H.Low = Value(Lo - Half);
    H.High = Value(Lo + Half);
    return H;
  }
  // 200 values give round(9.95) = 10, raised to 15 bins; 1001 give 50; 2001 give 100, cut to 60.
  const Integer Bins = std::max(15, std::min(static_cast<Integer>(std::nearbyint((H.Used - 1) / 20.0)), 60));
  const Double Width = (Hi - Lo) / Bins;
  H.Counts.assign(static_cast<size_t>(Bins), 0);
  for (Double X : V) {
    // With Lo 0, Hi 30 and 15 bins the width is 2: the value 7 gives 3.5 and falls in bin 3, while
    // 30 gives 15 and is held at bin 14.
    const Double T = (X - Lo) / Width;
    // The largest value closes the last bin instead of opening one past it.
    const Integer I = !(T > 0) ? 0 : T >= Bins ? Bins - 1 : static_cast<Integer>(T);
    ++H.Counts[static_cast<size_t>(I)];
  }
  for (Integer I = 0; I < Bins; ++I) H.Centres.push_back(Value(Lo + (Hi - Lo) * (I + 0.5) / Bins));
  H.Low = Value(Lo);
  H.High = Value(Hi);
  return H;
}

Tdistrfrm::Tdistrfrm(TComponent* AOwner) : TForm(AOwner) {}

Tdistrfrm::~Tdistrfrm() {
  if (distrfrm == this) distrfrm = nullptr;
}

void Tdistrfrm::Publish(TPublisher<Tdistrfrm>& P) {
  P.Field("Chart1", &Tdistrfrm::Chart1);
  P.Field("Series1", &Tdistrfrm::Series1);
  P.Method("FormCreate", &Tdistrfrm::FormCreate);
  P.Method("FormClose", &Tdistrfrm::FormClose);
}

void Tdistrfrm::FormCreate(TObject*) {
  LowerLimit = UpperLimit = NoDataValue;
  Chart1->SetBackColor(clWhite);
  Chart1->Legend()->SetVisible(false);
  Chart1->SetView3D(false);
  for (TChartAxis* A : {Chart1->LeftAxis(), Chart1->BottomAxis()}) A->Grid()->SetVisible(false);
  // The three lines the user drags, at their first places.
  const std::pair<TColorLineTool**, Double> Lines[] = {{&ChartTool1, 3}, {&ChartTool2, 0}, {&ChartTool3, 2}};
  for (const auto& [Tool, Value] : Lines) {
    // These tools exist only once FormCreate has run; FormClose, OrderLines and the settings form
    // use them without a null check.
    auto* T = new TColorLineTool(this);
    Chart1->Tools()->AddTool(T);
    T->SetAxis(Chart1->BottomAxis());
    T->SetValue(Value);
    *Tool = T;
  }
}

void Tdistrfrm::FormClose(TObject*, TCloseAction&) {
  if (ChartTool1->Active() && ChartTool2->Active()) {
    // The user may have dragged the first line past the second, and OrderLines runs only after the
    // dialog has closed, so the limits are sorted here.
    LowerLimit = std::min(ChartTool1->Value(), ChartTool2->Value());
    UpperLimit = std::max(ChartTool1->Value(), ChartTool2->Value());
  }
}

void Tdistrfrm::ShowHistogram(const THistogram& H) {
  Series1->ClearPoints();
  for (size_t I = 0; I < H.Centres.size(); ++I) Series1->AppendXY(H.Centres[I], H.Counts[I]);
  TChartAxis* Bottom = Chart1->BottomAxis();
  Bottom->SetLogarithmic(H.Log);
  Bottom->SetAutomatic(false);
  // A histogram without bars has Low and High both 0 and leaves the axis range as it was.
  if (H.High > H.Low) Bottom->SetFixedRange(H.Low, H.High);
}

void Tdistrfrm::OrderLines() {
  const auto Swap = [](TColorLineTool* A, TColorLineTool* B) {
    const Double V = A->Value();
    A->SetValue(B->Value());
    B->SetValue(V);
  };
  // The first two swaps bring the smallest value to ChartTool1, the third settles the other two.
  // Places 3, 0, 2 become 2, 0, 3, then 0, 2, 3, then 0, 3, 2.
  if (ChartTool1->Value() > ChartTool3->Value()) Swap(ChartTool1, ChartTool3);
  if (ChartTool1->Value() > ChartTool2->Value()) Swap(ChartTool1, ChartTool2);
  if (ChartTool2->Value() < ChartTool3->Value()) Swap(ChartTool2, ChartTool3);
}
