// Reads arbitrary bytes as a native chart file: converts them to the text
// form, and reads a binary one into a chart with the series classes
// registered. Either may fail with an exception; nothing may crash.
#include "chart/editors/ChartEditors.h"
#include "chart/editors/export/PlotStore.h"
#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/series/Series.h"
#include "platform/classes/Classes.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static bool Started = [] {
    RegisterFormsClasses();
    RegisterStdControlsClasses();
    RegisterPictureClasses();
    PlotCanvasStartup();
    PlotProcsStartup();
    PlotHtmlStartup();
    PlotConstStartup();
    PlotEngineSeriesStartup();
    PlotEngineStartup();
    RegisterChartSeriesClasses();
    ChartEditorsStartup();
    return true;
  }();
  (void)Started;
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  {
    TStringStream In(Bytes), Out;
    try {
      ConvertChartStreamToText(&In, &Out);
    } catch (const Exception&) {
    }
  }
  {
    TStringStream In(Bytes);
    if (IsBinaryChartStream(&In)) {
      In.Seek(4, soBeginning);
      TForm Owner(nullptr);
      auto* Chart = new TChartChart(&Owner);
      try {
        ReadComponent(&In, Chart);
      } catch (const Exception&) {
      }
    }
  }
  return 0;
}
