// What is drawn half transparent goes into the chart's metafile as the
// screen shows it, in every colour a user can pick: the drawing of a blend
// is recorded on a layer of its own, and no colour of it may be taken for
// the layer's ground.
#include "ToolsTestSupport.h"

#include "chart/series/PlotToolsAxisMarks.h"
#include "chart/series/Series.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

// Pixels of the plot where the chart's metafile, played over white, differs
// from the screen by more than Tolerance in a channel.
Integer ExportDifferences(TToolRig& Rig, Integer Tolerance) {
  Rig.Paint();
  const std::unique_ptr<TBitmap> Played = Rig.ExportedAndPlayed();
  Integer Off = 0;
  for (Integer Y = 12; Y < 208; ++Y)
    for (Integer X = 12; X < 208; ++X) {
      const Cardinal A = Rig.Screen.Image()->GetColor(X, Y), B = Played->Image()->GetColor(X, Y);
      for (const Integer Shift : {0, 8, 16})
        if (std::abs(static_cast<Integer>((A >> Shift) & 0xFF) - static_cast<Integer>((B >> Shift) & 0xFF)) >
            Tolerance) {
          ++Off;
          break;
        }
    }
  return Off;
}

}  // namespace

// RGB 253, 1, 254 was the layer's "nothing drawn": a half-transparent area
// series, grid band or shadow of exactly that colour vanished from the metafile
// (the plot white where the screen showed it half over white), while its
// neighbours, a step away in one channel, exported. Every one of them
// exports as the screen shows it now, over white and over another colour.
TEST(TransparentExport, EveryColourOfAHalfTransparentSeriesOrBandExportsAsTheScreenShowsIt) {
  const TColor Colours[] = {RGB(253, 1, 254), RGB(252, 1, 254), RGB(254, 1, 254), RGB(253, 0, 254),
                            RGB(253, 2, 254), RGB(253, 1, 253), RGB(253, 1, 255)};
  const struct {
    const char* Name;
    std::function<void(TToolRig&, TColor)> Build;
  } Drawings[] = {
      {"area series",
       [](TToolRig& Rig, TColor C) {
         // A wide blue line under the half of the area on the right.
         auto* Under = Rig.AddLine({{5, 4}, {10, 4}});
         Under->SetSeriesColor(clBlue);
         Under->LinePen()->SetWidth(9);
         auto* Area = new TAreaSeries(Rig.Chart.get());
         Area->SetParentChart(Rig.Chart.get());
         for (const Double X : {0.0, 5.0, 10.0}) Area->AppendXY(X, 8);
         Area->SetSeriesColor(C);
         Area->SetTransparency(50);
       }},
      {"grid band",
       [](TToolRig& Rig, TColor C) {
         Rig.AddLine({{5, 5}});
         Rig.Chart->SetAxisVisible(true);
         Rig.Chart->BackWall()->SetTransparent(false);
         Rig.Chart->BackWall()->SetColor(clYellow);
         auto* Grid = Rig.AddTool<TGridBandTool>();
         Grid->SetAxis(Rig.Chart->LeftAxis());
         Grid->Band1()->SetColor(C);
         Grid->Band1()->SetTransparency(50);
         Grid->Band2()->SetColor(clGreen);
         Grid->Band2()->SetTransparency(50);
       }},
      {"legend's shadow",
       [](TToolRig& Rig, TColor C) {
         Rig.AddLine({{0, 2}, {10, 8}})->SetTitle("a line");
         Rig.Chart->Legend()->SetVisible(true);
         Rig.Chart->Legend()->Shadow()->SetColor(C);
         Rig.Chart->Legend()->Shadow()->SetTransparency(50);
         Rig.Chart->Legend()->Shadow()->SetBothSizes(12);
       }},
  };
  for (const auto& D : Drawings)
    for (const TColor C : Colours) {
      SCOPED_TRACE(std::string(D.Name) + " of colour " + std::to_string(C & 0xFF) + ", " +
                   std::to_string((C >> 8) & 0xFF) + ", " + std::to_string((C >> 16) & 0xFF));
      TToolRig Rig;
      D.Build(Rig, C);
      EXPECT_EQ(ExportDifferences(Rig, 3), 0);
    }
}
