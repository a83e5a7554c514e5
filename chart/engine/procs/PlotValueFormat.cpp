/*
 * Writes a geographic value by turning decimal degrees into one whole count of the smallest unit
 * the format shows, then peeling off thousandths, seconds and minutes by remainder until the
 * degrees are left. A second pass walks the format text and replaces its tokens with those parts.
 * Other formats and non-finite values go straight to FormatFloat.
 */
#include "chart/engine/procs/PlotValueFormat.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

bool IsGeographicFormat(const std::string& Format) { return Format.compare(0, 3, "ddd") == 0; }

namespace {

std::string TwoDigits(long long N) { return (N < 10 ? "0" : "") + std::to_string(N); }

}  // namespace

std::string FormatChartValue(const std::string& Format, Double Value) {
  if (!IsGeographicFormat(Format) || !std::isfinite(Value)) return FormatFloat(Format, Value);
  const bool Minutes = Format.find("mm") != std::string::npos;
  const bool Seconds = Format.find("ss") != std::string::npos;
  const bool Thousandths = Seconds && Format.find(".zzz") != std::string::npos;
  // Round once in the smallest unit shown, so that 59.9996" carries into the minute.
  long double PerDegree = 1;
  if (Minutes) PerDegree = 60;
  if (Seconds) PerDegree = 3600;
  if (Thousandths) PerDegree = 3600000;
  const long double Total = std::round(std::fabs(static_cast<long double>(Value)) * PerDegree);
  if (Total > 9e17L) return FormatFloat("0.###", Value);  // beyond whole-number arithmetic
  // For "ddd° mm' ss.zzz", 12.5125 gives 45045000 units: 0 thousandths, 45 seconds, 30 minutes, 12
  // degrees.
  long long Units = static_cast<long long>(Total);
  long long Frac = 0, Sec = 0, Min = 0;
  if (Thousandths) {
    Frac = Units % 1000;
    Units /= 1000;
  }
  if (Seconds) {
    Sec = Units % 60;
    Units /= 60;
  }
  if (Minutes) {
    Min = Units % 60;
    Units /= 60;
  }
  // Adding 1000 and dropping the first digit keeps leading zeros: 7 becomes 1007, then "007".
  const std::string Fraction = FormatSettings.DecimalSeparator + std::to_string(1000 + Frac).substr(1);
  // A negative value that rounds to zero units gets no minus sign.
  std::string Out = Value < 0 && Total > 0 ? "-" : "";
  for (size_t I = 0; I < Format.size();) {
    if (Format.compare(I, 3, "ddd") == 0) {
      Out += std::to_string(Units);
      I += 3;
    } else if (Format.compare(I, 2, "mm") == 0) {
      Out += TwoDigits(Min);
      I += 2;
    } else if (Format.compare(I, 2, "ss") == 0) {
      Out += TwoDigits(Sec);
      I += 2;
    } else if (Format.compare(I, 4, ".zzz") == 0) {
      Out += Fraction;
      I += 4;
    } else if (Format.compare(I, 5, "\".zzz") == 0) {
      // The list writes the seconds mark before the fraction: 45.000" reads right.
      Out += Fraction + "\"";
      // Skipping all five characters keeps the plain ".zzz" branch from writing the fraction
      // twice.
      I += 5;
    } else {
      Out += Format[I++];
    }
  }
  return Out;
}
