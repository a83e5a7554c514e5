// Type registries, series naming and the colour palettes.
#include "tests/chart/engine/ChartTestSeries.h"

#include <gtest/gtest.h>

namespace {
// The registry is given the addresses of these strings, so they must outlive the entries; locals
// of a test would not do.
std::string LineText = "Line";
std::string PageText = "Standard";
}  // namespace

TEST(Registry, SeriesTypesNamesAndClasses) {
  TChartRig Rig;
  // The result is the entry's index, which SeriesTypeAt takes further down.
  const Integer Plain = RegisterSeriesTypeEntry(TTestLineSeries::StaticClass(), nullptr, &LineText, 2, &PageText);
  EXPECT_EQ(RegisterSeriesTypeEntry(TTestLineSeries::StaticClass(), nullptr, &LineText, 2, &PageText), Plain)
      << "the same pair is entered once";
  // The same series class with a function makes a second entry. The lookup below must still find
  // the plain one.
  RegisterSeriesTypeEntry(TTestLineSeries::StaticClass(), TPlotMovingFunction::StaticClass(), &LineText, 2,
                          &PageText);
  EXPECT_EQ(RegisteredSeriesTypes->FindSeriesType(TTestLineSeries::StaticClass()),
            RegisteredSeriesTypes->SeriesTypeAt(Plain));
  TTestLineSeries* S = Rig.AddLine({});
  EXPECT_EQ(GetSeriesTypeName(S), "Line");
  LineText = "Linie";
  EXPECT_EQ(GetSeriesTypeName(S), "Linie") << "a translated text is seen through the reference";
  UnregisterSeriesClasses({TTestLineSeries::StaticClass()});
  // Without an entry the name falls back to the class name.
  EXPECT_EQ(GetSeriesTypeName(S), "TTestLineSeries");

  TComponent Owner(nullptr);
  EXPECT_EQ(MakeSeriesName(&Owner), "Series1");
  (new TTestLineSeries(&Owner))->SetName("Series1");
  (new TTestLineSeries(&Owner))->SetName("Series3");
  // The lowest free number is taken: 1 and 3 are in use, so the next name is Series2 and not
  // Series4.
  EXPECT_EQ(MakeSeriesName(&Owner), "Series2");
  TChartSeries* Same = S;
  // Asking for the class the series already has gives back the same object, not a replacement.
  EXPECT_EQ(ChangeSeriesClass(Same, TTestLineSeries::StaticClass()), S);
}

TEST(Registry, PalettesColourTheSeries) {
  TChartRig Rig;
  ASSERT_NE(ColorPalettes, nullptr);
  EXPECT_EQ(ColorPalettes->Count(), 10);
  EXPECT_EQ(ColorPalettes->Strings(4), "Solid");
  TTestLineSeries* A = Rig.AddLine({});
  TTestLineSeries* B = Rig.AddLine({});
  EXPECT_EQ(A->SeriesColor(), DefaultChartColors[0]);
  EXPECT_EQ(B->SeriesColor(), DefaultChartColors[1]);
  // A colour taken from the palette is not stored, which leaves the series free to follow a
  // palette change, as below.
  EXPECT_FALSE(A->IsSeriesColorStored());
  TColorPalettes::ApplyPalette(Rig.Chart.get(), 4);
  EXPECT_EQ(Rig.Chart->ColorPaletteIndex, 4);
  EXPECT_EQ(A->SeriesColor(), static_cast<TColor>(0xFF0000));
  EXPECT_EQ(B->SeriesColor(), static_cast<TColor>(0x0000FF));
  EXPECT_EQ(Rig.Chart->PaletteColor(9), static_cast<TColor>(0x0000FF)) << "colour i modulo the palette length";
  TColorPalettes::ApplyPalette(Rig.Chart.get(), 0);
  // Palette 0 leaves the chart without a list of its own, and the series go back to the default
  // colours.
  EXPECT_TRUE(Rig.Chart->ColorPalette.empty());
  EXPECT_EQ(A->SeriesColor(), DefaultChartColors[0]);
}
