#pragma once
// Shared by the series editing tests: the series and function types the
// program registers at start-up, and a shown chart with titled line series.
#include "EditorsTestSupport.h"

#include "chart/editors/series/PlotEdiSeri.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/series/PlotFunci.h"
#include "chart/engine/texts/PlotProCo.h"
#include "chart/series/StatChar.h"
#include "tests/platform/controls/ControlsTestSupport.h"

#include <vector>


inline void StartSeriesEditingForTests() {
  StartEditorsForTests();
  static bool Started = false;
  if (Started) return;
  Started = true;
  PlotProCoStartup();
  RegisterSeriesClasses();
  PlotFunciStartup();
  // Two of the statistical functions, as their unit registers them (not its
  // histogram series, which the gallery tests would then count).
  RegisterFunctionClass(TMovingAverageFunction::StaticClass(), &ProMsgMovingAverage, &ProMsgFinancial, 1);
  RegisterFunctionClass(TMomentumFunction::StaticClass(), &ProMsgMomentum, &ProMsgFinancial, 1);
}

// A point series with Z values of its own, as a library user would make
// one: no series class of the program carries Z values.
class TXYZSeries : public TPointSeries {
public:
  explicit TXYZSeries(TComponent* AOwner) : TPointSeries(AOwner), Z(new TChartValueList(this, "Z")) {
    HasOwnZValues = true;
  }
  Integer AppendXYZ(Double X, Double Y, Double ZValue) {
    Z->PendingValue = ZValue;
    return AppendXY(X, Y);
  }
  TChartValueList* Z;
};

class SeriesEditTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartSeriesEditingForTests();
    Form = NewForm(100, 100, 520, 420);
    Chart = new TChart(Form);
    Chart->SetParent(Form);
    Chart->SetBounds(0, 0, 200, 150);
  }
  // A line series titled Title in the chart, with Points sample points.
  template <class T = TLineSeries>
  T* AddSeries(const std::string& Title, Integer Points = 0) {
    auto* S = new T(Form);
    S->SetName("Series" + std::to_string(++FSerial));
    S->SetTitle(Title);
    S->SetParentChart(Chart);
    for (Integer I = 0; I < Points; ++I) S->AppendXY(I, (I * 7) % 5);
    return S;
  }
  // The series editor shown in the form, as the chart editor embeds it.
  TFormPlotSeries* ShowSeriesEditor() {
    auto* Editor = CreateForm<TFormPlotSeries>(Form);
    Editor->SetParent(Form);
    Editor->SetBounds(0, 0, 420, 330);
    Form->Show();
    Editor->Show();
    return Editor;
  }
  TForm* Form = nullptr;
  TChart* Chart = nullptr;

private:
  Integer FSerial = 0;
};
