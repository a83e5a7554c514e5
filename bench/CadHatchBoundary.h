#pragma once
// The hatch of the fill benchmarks (also written by compare_cad_hatch.sh for
// the peer): a boundary of N vertices, radius 1,000 +- 10 % with 37 lobes,
// centred at x 500,000, y 6,000,000, with the 45-degree lines of a standard
// pattern at scale 0.63 (2 units apart).
#include "cad/model/fills/CADFills.h"

#include <cmath>
#include <memory>
#include <numbers>

inline constexpr double CadHatchOffset = 1.4143903391;

inline std::unique_ptr<TcdCADHatch> MakeBenchHatch(int N) {
  auto H = std::make_unique<TcdCADHatch>();
  Tcd2DBoundaryList* Path = H->AddBoundary(1);
  auto L = std::make_unique<Tcd2DPolyline>();
  for (int I = 0; I < N; ++I) {
    const double A = 2 * std::numbers::pi * I / N;
    const double R = 1000 * (1 + 0.1 * std::sin(37 * A));
    L->AddVertex({500000 + R * std::cos(A), 6000000 + R * std::sin(A)});
  }
  L->SetClosed(true);
  Path->Add(std::move(L));
  TCADPatternLine& P = H->AddPatternLine(0);
  P.Angle = 45;
  P.Offset = {-CadHatchOffset, CadHatchOffset, 0};
  H->SetPatternName("ANSI31");
  return H;
}

// The pieces the hatch keeps (its record is continuous: its lines' pieces).
inline size_t KeptPieces(const TcdCADHatch& H) {
  size_t Pieces = 0;
  for (const TcdHatchRun& Run : H.HatchRuns) Pieces += Run.Phases.size();
  return Pieces;
}
