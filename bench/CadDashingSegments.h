#pragma once
// The segments of the dashing benchmark and of its comparison with the CAD
// peer: 100,000 segments 10.0 to 10.8 long (10.4 on average) in every
// direction, at survey coordinates, and the pattern (0.5, -0.25).
#include "cad/model/core/CADRecords.h"
#include "cad/model/lines/CDLines.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

inline constexpr size_t CadDashingSegmentCount = 100000;

inline std::vector<TCADPoint3D> CadDashingSegments() {
  std::mt19937_64 Gen(68);
  std::uniform_real_distribution<double> Length(10.0, 10.8), Angle(0, 2 * std::numbers::pi),
      X(500000, 510000), Y(6000000, 6010000);
  std::vector<TCADPoint3D> Ends;
  Ends.reserve(2 * CadDashingSegmentCount);
  for (size_t I = 0; I < CadDashingSegmentCount; ++I) {
    const TCADPoint3D A = {X(Gen), Y(Gen), 0};
    const double L = Length(Gen), T = Angle(Gen);
    Ends.push_back(A);
    Ends.push_back({A.x + L * std::cos(T), A.y + L * std::sin(T), 0});
  }
  return Ends;
}

inline TcdLines CadDashingPattern() {
  TcdLines Lines;
  Lines.AddDashLength(0.5f);
  Lines.AddDashLength(-0.25f);
  return Lines;
}
