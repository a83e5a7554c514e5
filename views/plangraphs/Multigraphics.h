#pragma once
// The colours and common look of the chart's multi-curve kind: one line
// series per curve, coloured by interpolation between four keys, by one
// constant colour or by fixed random colours, with line, pointer and border
// colours optionally shared by all curves, and one series settings string
// applied to every curve. The "Graphics setup" dialog edits it.
#include "platform/classes/Component.h"
#include "platform/graphics/Graphics.h"
#include "survey/DataConfig.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TChartSeries;
class TCustomAxisPanel;
class TCurveSeriesWatch;

// The number of fixed random colours; curve i takes colour i mod this.
inline constexpr Integer MultigraphRandomColours = 10001;

class multigraph : public TObject {
  SURVEY_CLASS(multigraph, TObject)
public:
  multigraph();
  ~multigraph() override;

  // Defaults and the default strings (once, from the chart's constructor).
  void InitDefaults();

  // Twelve integers joined by blanks: the four keys, the constant colour,
  // the three sharing flags, line, border and pointer colours, the mode.
  void SettingsToString(std::string& Text) const;
  // Fewer than twelve numbers change nothing.
  void SettingsFromString(const std::string& Text);

  void AssignCurveColors();
  // Makes (or remakes, when the count changed) one line series per curve,
  // shown in the chart, each with the common look and its colours.
  void BuildCurveSeries();
  // Shows the "Graphics setup" dialog for this configuration; its modal result.
  Integer ShowGraphicsSetup();

  TCustomAxisPanel* Chart() const { return FChart; }
  void SetChart(TCustomAxisPanel* Value) { FChart = Value; }
  Integer CurveCount() const { return FCurveCount; }
  void SetCurveCount(Integer Value);
  Integer ColorMode() const { return FColorMode; }  // 0 Interpolate, 1 Constant, 2 Random
  void SetColorMode(Integer Value);
  const std::array<TColor, 4>& PaletteKeys() const { return FPaletteKeys; }
  void SetPaletteKey(Integer Index, TColor Value);
  TColor SingleColor() const { return FSingleColor; }
  void SetSingleColor(TColor Value) { FSingleColor = Value; }
  bool OneLineColor() const { return FOneLineColor; }
  void SetOneLineColor(bool Value) { FOneLineColor = Value; }
  bool OnePointerColor() const { return FOnePointerColor; }
  void SetOnePointerColor(bool Value) { FOnePointerColor = Value; }
  bool OneBorderColor() const { return FOneBorderColor; }
  void SetOneBorderColor(bool Value) { FOneBorderColor = Value; }
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor Value) { FLineColor = Value; }
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor Value) { FFrameColor = Value; }
  TColor PointerColor() const { return FPointerColor; }
  void SetPointerColor(TColor Value) { FPointerColor = Value; }
  const std::string& SeriesSettings() const { return FSeriesSettings; }
  void SetSeriesSettings(const std::string& Value) { FSeriesSettings = Value; }
  const std::string& DefaultSeriesSettings() const { return FDefaultSeriesSettings; }
  const std::string& DefaultSettings() const { return FDefaultSettings; }
  // Restores the defaults (the dialog's "Default").
  void RestoreDefaults();

  // The curves' series (entries are null once freed elsewhere) and colours.
  const std::vector<TChartSeries*>& CurveSeries() const { return FCurveSeries; }
  const arofintM& CurveColors() const { return FCurveColors; }
  TColor RandomColor(Integer Curve) const;

  // Frees the curve series (the chart's kind changes).
  void FreeCurveSeries();

private:
  friend class TCurveSeriesWatch;

  std::vector<Integer> FRandomColors;
  Integer FCurveCount = 0;
  std::array<TColor, 4> FPaletteKeys = {0x0000FF, 0x00FF00, 0x008000, 0xFF0000};
  TColor FSingleColor = 0;
  bool FOneLineColor = false;
  bool FOnePointerColor = true;
  bool FOneBorderColor = false;
  TColor FLineColor = 0;
  TColor FFrameColor = 0;
  TColor FPointerColor = 0xFFFFFF;
  Integer FColorMode = 0;
  TCustomAxisPanel* FChart = nullptr;
  std::string FSeriesSettings;
  std::string FDefaultSeriesSettings;
  std::string FDefaultSettings;
  std::vector<TChartSeries*> FCurveSeries;
  arofintM FCurveColors;
  // Owns the curve series and hears of any being freed elsewhere.
  std::unique_ptr<TCurveSeriesWatch> FWatch;
};
