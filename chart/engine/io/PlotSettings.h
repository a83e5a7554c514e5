#pragma once
// Settings strings: one line of text that keeps the look of a brush, gradient,
// pen, font, shadow or axis, so that views can restore it later. Each kind has
// its own field separator ("#" brush, "$" gradient, "^" font, "&" pen, "@"
// shadow, "~" axis and series), so a nested object's string stays one field
// of the outer one. Numbers are written and read with "." whatever the locale
// (a "," in place of the first "." is also read).
#include "chart/engine/PlotEngine.h"

#include <memory>
#include <string>
#include <vector>

using PLOTarofstr = std::vector<std::string>;
using PLOTarofint = std::vector<Integer>;

// What a number field that holds no number reads as (the no-data value).
constexpr Double SettingsNoNumber = 123456789.0;

constexpr char BrushSettingsSeparator = '#';
constexpr char GradientSettingsSeparator = '$';
constexpr char FontSettingsSeparator = '^';
constexpr char PenSettingsSeparator = '&';
constexpr char ShadowSettingsSeparator = '@';
constexpr char AxisSettingsSeparator = '~';

// Text with every Separator replaced by a blank.
std::string BlankOutSeparator(const std::string& Text, char Separator);
// The maximal runs of characters other than blank and tab, without the first Skip.
PLOTarofstr SplitSettingsString(const std::string& Text, Integer Skip);
// The tokens that read completely as numbers, rounded half to even; Skip
// counts every token, numeric or not.
PLOTarofint SplitSettingsIntegers(const std::string& Text, Integer Skip);
// Text as a number (first "," read as "."); SettingsNoNumber when it is none, or,
// when Low and High differ, lies outside them (a bound of 0 is open).
Double ParseSettingsDouble(const std::string& Text, bool Inclusive, Double Low, Double High);
// A double as settings text: "." separator, shortest form that reads back
// exactly; non-finite values are written as SettingsNoNumber.
std::string SettingsFloatText(Double Value);
// Joins fields with Separator (none before the first or after the last).
std::string JoinSettingsFields(const std::vector<std::string>& Fields, char Separator);
// Blanks as "*" and back (texts inside settings strings).
std::string StarsForBlanks(std::string Text);
std::string BlanksForStars(std::string Text);

std::string BrushToSettingsString(TChartBrush* Brush);
std::string GradientToSettingsString(TCustomPlotGradient* Gradient);
std::string PenToSettingsString(TChartPen* Pen);
std::string FontToSettingsString(TPlotFont* Font);
std::string ShadowToSettingsString(TPlotShadow* Shadow);

// New objects without owner or change handler, owned by the caller. A string
// that does not read (a field missing or not a number, a value outside its
// type) raises EConvertError and creates nothing.
std::unique_ptr<TChartBrush> BrushFromSettingsString(const std::string& Text);
std::unique_ptr<TPlotGradient> GradientFromSettingsString(const std::string& Text);
std::unique_ptr<TChartPen> PenFromSettingsString(const std::string& Text);
std::unique_ptr<TPlotFont> FontFromSettingsString(const std::string& Text);
std::unique_ptr<TPlotShadow> ShadowFromSettingsString(const std::string& Text);

// The 54 fields of an axis (the 54th, the title caption, only when it is not empty).
std::string AxisToSettingsString(TChartAxis* Axis);
// Applies an axis string; Horizontal and OtherSide only with ApplySide. An
// empty string changes nothing. Every field is read and checked before any is
// applied: a string that does not read raises EConvertError (or the axis'
// AxisException for a value its setter refuses) and leaves the axis as it was.
void AxisFromSettingsString(TChartAxis* Axis, const std::string& Text, bool ApplySide);
