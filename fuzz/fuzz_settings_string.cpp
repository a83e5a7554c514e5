// Settings strings come back from ini files and saved views: whatever text
// they hold, the readers must neither crash nor hang, and a string they
// refuse must leave the axis or series exactly as it was.
#include "chart/engine/panel/Chart.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/io/PlotSettings.h"
#include "chart/series/Series.h"
#include "platform/classes/Classes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct TFuzzChart {
  TFuzzChart() {
    PlotCanvasStartup();
    PlotProcsStartup();
    PlotHtmlStartup();
    PlotConstStartup();
    PlotEngineStartup();
    RegisterChartSeriesClasses();
    Chart = std::make_unique<TChart>(nullptr);
    Line = new TLineSeries(Chart.get());
    Line->SetParentChart(Chart.get());
    Line->AppendXY(1, 2);
  }
  std::unique_ptr<TChart> Chart;
  TLineSeries* Line;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static TFuzzChart Rig;
  if (Size < 1) return 0;
  const std::string Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  try {
    switch (Data[0] % 8) {
      case 0: BrushFromSettingsString(Text); break;
      case 1: GradientFromSettingsString(Text); break;
      case 2: PenFromSettingsString(Text); break;
      case 3: FontFromSettingsString(Text); break;
      case 4: ShadowFromSettingsString(Text); break;
      case 5: {
        TChartAxis* Axis = Rig.Chart->LeftAxis();
        const std::string Before = AxisToSettingsString(Axis);
        try {
          AxisFromSettingsString(Axis, Text, (Data[0] & 8) != 0);
        } catch (const Exception&) {
          if (AxisToSettingsString(Axis) != Before) __builtin_trap();  // a refused string changed the axis
          throw;
        }
        break;
      }
      case 6: {
        const std::string Before = SeriesToSettingsString(Rig.Line);
        if (!SeriesFromSettingsString(Rig.Line, Text) && SeriesToSettingsString(Rig.Line) != Before)
          __builtin_trap();  // a refused string changed the series
        break;
      }
      default: {
        // The series' point block: the same outside-bytes rules.
        TMemoryStream M;
        if (!Text.empty()) M.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
        M.SetPosition(0);
        Rig.Line->ReadStoredData(&M);
        break;
      }
    }
  } catch (const Exception&) {
  }
  return 0;
}
