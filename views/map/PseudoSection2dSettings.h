#pragma once
// The contour map's settings string: its palettes, level count, margins,
// display flags, grid nodes and user limits as one line, kept by the main
// window per displayed quantity. TMapSettings is what the line holds; the
// map gathers it and applies what a line gives.
#include "survey/DataConfig.h"

#include <string>

struct TMapSettings {
  arofintM FillColors, LineColors;
  arofdoubleM FillPositions, LinePositions;
  Integer LevelCount = 0;
  Integer MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
  bool FixedLimits = false, ShowIsolines = false, LogColorScale = false, ShowColorBar = false, GridNodes = false;
  Double UserMax = NoDataValue, UserMin = NoDataValue;
};

// The line: "-999" first, each palette's colour count, colours and
// positions, the level count, the margins, the flags, then the user limits
// ("*" for an unset one).
std::string MapSettingsText(const TMapSettings& Settings);
// Reads a line of MapSettingsText (or its older form without the marker,
// which gives no positions: Settings keeps its own) into Settings. A line
// that does not parse whole changes nothing and gives false. Limits the line
// leaves out keep Settings' values; one unset limit unsets both.
bool ReadMapSettings(const std::string& Text, TMapSettings& Settings);
