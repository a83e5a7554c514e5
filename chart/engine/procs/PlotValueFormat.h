#pragma once
// The one routine that writes a value in a chart format (axis labels, series
// marks and legend values). Geographic formats, which begin with "ddd", write
// decimal degrees as degrees, minutes and seconds: "ddd" the degrees, "mm"
// the minutes, "ss" the seconds, ".zzz" thousandths of a second, the sign
// kept and every other character as written; a seconds mark written before
// ".zzz" follows the fraction ("ddd° mm' ss\".zzz" gives 12° 30' 45.000").
// Every other format goes to FormatFloat.
#include "platform/rtl/Types.h"

#include <string>

bool IsGeographicFormat(const std::string& Format);
std::string FormatChartValue(const std::string& Format, Double Value);
