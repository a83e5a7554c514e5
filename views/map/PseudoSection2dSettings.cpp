// The contour map's settings string: its palettes, level count, margins,
// display flags, grid nodes and user limits as one line, kept by the main
// window per displayed quantity.
#include "views/map/PseudoSection2dSettings.h"
#include "views/map/PseudoSection2dContours.h"

#include "survey/Supermath2d.h"

#include "platform/rtl/RtlMath.h"
#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr Double Marker = -999;

// A token as a number: "*" is the no-data value, a comma the decimal point.
std::optional<Double> TokenValue(std::string Token) {
  if (Token == "*") return NoDataValue;
  for (char& C : Token)
    if (C == ',') C = '.';
  Double V = 0;
  const char* End = Token.data() + Token.size();
  const auto [Ptr, Error] = std::from_chars(Token.data(), End, V);
  if (Error != std::errc() || Ptr != End || !std::isfinite(V)) return std::nullopt;
  return V;
}

// The text the string has always used for a number, unless it reads back
// as another number (33.333 would come back as 33.3): then the shortest text
// that reads back exactly.
std::string NumberText(Double V, Integer Digits) {
  const std::string Usual = NumberToText(V, Digits, true);
  if (const auto Back = TokenValue(Usual); Back && *Back == V) return Usual;
  char Buffer[64];
  const auto [Ptr, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, V);
  return Error == std::errc() ? std::string(Buffer, Ptr) : Usual;
}

bool AsInteger(Double V, Integer& Out) {
  const Double R = static_cast<Double>(Round(V));
  if (!(R >= std::numeric_limits<Integer>::min() && R <= std::numeric_limits<Integer>::max())) return false;
  Out = static_cast<Integer>(R);
  return true;
}

}  // namespace

std::string MapSettingsText(const TMapSettings& Settings) {
  std::string S = "-999 ";
  auto Add = [&S](const std::string& T) { S += " " + T; };
  const TMapSettings& M = Settings;
  for (const auto* P : {&M.FillColors, &M.LineColors}) {
    Add(IntToStr(static_cast<Integer>(P->size())));
    for (Integer C : *P) Add(IntToStr(C));
    for (Double Pos : P == &M.FillColors ? M.FillPositions : M.LinePositions) Add(NumberText(Pos, 0));
  }
  for (Integer V : {M.LevelCount, M.MarginLeft, M.MarginRight, M.MarginTop, M.MarginBottom}) Add(IntToStr(V));
  for (bool F : {M.FixedLimits, M.ShowIsolines, M.LogColorScale, M.ShowColorBar, M.GridNodes}) Add(F ? "1" : "0");
  Add(NumberText(M.UserMax, 5));
  Add(NumberText(M.UserMin, 5));
  return S;
}

bool ReadMapSettings(const std::string& Text, TMapSettings& Settings) {
  // Every token is read by its place ("*" holds the place of an unset
  // limit); the whole string is checked before anything changes.
  std::vector<Double> T;
  for (const std::string& Word : TextToStringArray(Text, 0)) {
    const auto V = TokenValue(Word);
    if (!V) return false;
    T.push_back(*V);
  }
  if (T.size() <= 17) return false;
  size_t P = 0;
  auto Take = [&](Integer& Out) { return P < T.size() && AsInteger(T[P++], Out); };
  arofintM FillColors, LineColors;
  arofdoubleM FillPositions, LinePositions;
  bool OldForm = T[0] != Marker;
  if (OldForm) {
    // Fill colours 1 and 4, isoline colours 1 and 2, fill colours 2 and 3.
    Integer C[6];
    for (Integer& V : C)
      if (!Take(V)) return false;
    FillColors = {C[0], C[4], C[5], C[1]};
    LineColors = {C[2], C[3]};
  } else {
    ++P;
    for (auto* Palette : {&FillColors, &LineColors}) {
      Integer N;
      // A palette has at least one colour, and its colours and positions
      // must be in the string.
      if (!Take(N) || N < 1 || static_cast<size_t>(N) > (T.size() - P) / 2) return false;
      arofdoubleM& Positions = Palette == &FillColors ? FillPositions : LinePositions;
      for (Integer I = 0; I < N; ++I) {
        Integer C;
        if (!Take(C)) return false;
        Palette->push_back(C);
      }
      for (Integer I = 0; I < N; ++I) Positions.push_back(T[P++]);
    }
  }
  Integer Fields[10];
  for (Integer& V : Fields)
    if (!Take(V)) return false;
  const Integer Levels = Fields[0];
  if (Levels < 0 || Levels > MaxLevelCount) return false;
  const size_t Rest = T.size() - P;
  if (Rest > 2) return false;
  const Double UserMax = Rest >= 1 ? T[P] : Settings.UserMax, UserMin = Rest >= 2 ? T[P + 1] : Settings.UserMin;

  TMapSettings& M = Settings;
  M.FillColors = FillColors;
  M.LineColors = LineColors;
  if (!OldForm) {
    M.FillPositions = FillPositions;
    M.LinePositions = LinePositions;
  }
  M.LevelCount = Levels;
  M.MarginLeft = Fields[1];
  M.MarginRight = Fields[2];
  M.MarginTop = Fields[3];
  M.MarginBottom = Fields[4];
  M.FixedLimits = Fields[5] != 0;
  M.ShowIsolines = Fields[6] != 0;
  M.LogColorScale = Fields[7] != 0;
  M.ShowColorBar = Fields[8] != 0;
  M.GridNodes = Fields[9] != 0;
  M.UserMax = UserMax;
  M.UserMin = UserMin;
  if (M.UserMax == NoDataValue || M.UserMin == NoDataValue) M.UserMax = M.UserMin = NoDataValue;
  return true;
}
