// What is drawn half transparent goes into the chart's metafile as the
// screen shows it, in every colour a user can pick: the drawing of a blend
// is recorded on a layer of its own, and no colour of it may be taken for
// the layer's ground.
#include "ToolsTestSupport.h"

#include "chart/series/PlotToolsAxisMarks.h"
#include "chart/series/PlotToolsImage.h"
#include "chart/series/Series.h"
#include "platform/graphics/Picture.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

// A PNG file of 40 x 40 pixels, straight alpha, each pixel's blue, green, red
// and alpha given by Pixel(X, Y), saved and loaded back into Picture.
void LoadPng(TPicture* Picture, const std::string& Name,
             const std::function<std::array<Byte, 4>(Integer, Integer)>& Pixel) {
  TPngImage Png;
  Png.CreateBlank(6, 8, 40, 40);
  for (Integer Y = 0; Y < 40; ++Y) {
    Byte* Row = static_cast<Byte*>(Png.Bitmap()->ScanLine(Y));
    for (Integer X = 0; X < 40; ++X) {
      const std::array<Byte, 4> P = Pixel(X, Y);
      std::copy(P.begin(), P.end(), Row + 4 * X);
    }
  }
  const std::string File = TestTempFolder("transparent-export") + "/" + Name + ".png";
  Png.SaveToFile(File);
  Picture->LoadFromFile(File);
}

// The chart's metafile saved as an ".emf" file, read back and played over white.
std::unique_ptr<TBitmap> ExportedToFileAndPlayed(TToolRig& Rig) {
  const std::string File = TestTempFolder("transparent-export") + "/chart.emf";
  {
    std::unique_ptr<TMetafile> Meta(Rig.Chart->RenderMetafile(true, {0, 0, 220, 220}));
    Meta->SaveToFile(File);
  }
  TMetafile Read;
  Read.LoadFromFile(File);
  return TToolRig::PlayedOverWhite(Read);
}

// Pixels of the plot where the chart's metafile (as exported, or through a
// file), played over white, differs from the screen by more than Tolerance in
// a channel.
Integer ExportDifferences(TToolRig& Rig, Integer Tolerance, bool ThroughFile = false) {
  Rig.Paint();
  const std::unique_ptr<TBitmap> Played = ThroughFile ? ExportedToFileAndPlayed(Rig) : Rig.ExportedAndPlayed();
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

// A picture of soft edges in a half-transparent picture tool: its partly
// transparent pixels were laid onto the layer's ground, RGB 253, 1, 254, and
// then taken as drawn, so that a blue PNG at alpha 128, (191, 191, 255) on the
// screen, exported as (191, 128, 255). Over white and over a line, before and
// after the series, each saved as an ".emf" file and read back shows as the
// screen does.
TEST(TransparentExport, AHalfTransparentPictureOfSoftEdgesExportsAsTheScreenShowsIt) {
  const struct {
    const char* Name;
    std::function<std::array<Byte, 4>(Integer, Integer)> Pixel;
  } Pictures[] = {
      {"blue at alpha 128", [](Integer, Integer) { return std::array<Byte, 4>{255, 0, 0, 128}; }},
      {"alpha ramp",
       [](Integer X, Integer Y) {
         // Alpha from 0 on the left to 255 on the right, the colour changing down.
         return std::array<Byte, 4>{static_cast<Byte>(255 - 6 * Y), static_cast<Byte>(6 * Y), 200,
                                    static_cast<Byte>(X * 255 / 39)};
       }},
      {"ground colour at alpha 128", [](Integer, Integer) { return std::array<Byte, 4>{254, 1, 253, 128}; }},
  };
  for (const auto& P : Pictures)
    for (const Integer Transparency : {50, 20})
      for (const bool Late : {false, true}) {
        SCOPED_TRACE(std::string(P.Name) + ", transparency " + std::to_string(Transparency) +
                     (Late ? ", over the line" : ", under the line"));
        TToolRig Rig;
        Rig.AddLine({{0, 5}, {10, 5}})->LinePen()->SetWidth(9);
        auto* Extent = Rig.AddLine({{1, 1}, {9, 9}});
        Extent->SetActive(false);
        auto* Tool = Rig.AddTool<TChartImageTool>();
        Tool->SetSeries(Extent);
        LoadPng(Tool->Picture(), "soft", P.Pixel);
        Tool->Transparency = Transparency;
        Tool->LateDrawing = Late;
        EXPECT_EQ(ExportDifferences(Rig, 1, true), 0);
      }
  // The figure of the report: blue at alpha 128, half transparent, over white.
  TToolRig Rig;
  auto* Extent = Rig.AddLine({{1, 1}, {9, 9}});
  Extent->SetActive(false);
  auto* Tool = Rig.AddTool<TChartImageTool>();
  Tool->SetSeries(Extent);
  LoadPng(Tool->Picture(), "blue", Pictures[0].Pixel);
  Tool->Transparency = 50;
  Rig.Paint();
  EXPECT_TRUE(ColorNear(Rig.Px(100, 100), static_cast<TColor>(RGB(191, 191, 255)), 2));
  EXPECT_TRUE(ColorNear(static_cast<TColor>(ExportedToFileAndPlayed(Rig)->Image()->GetColor(100, 100)),
                        static_cast<TColor>(RGB(191, 191, 255)), 2));
}
