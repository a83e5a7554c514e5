// Hatch pattern lines. Each record's family is computed directly: its lines
// are B + jO (B the base point, O the offset), j running over the range that
// the box corners give projected on the lines' normal, so a hatch far from
// its pattern base costs nothing extra. A line meets only the boundary edges
// that span it (edges are bucketed by the lines they cross), and crossings
// follow the half-open rule: an edge counts when its ends lie on different
// sides of the line, an end on the line counting as above it. Even-odd pairs
// of crossings are the inside pieces.
//
// A hatch keeps its lines' inside pieces uncut, each with its pattern's
// phase there (from its line's dash origin), when they are few enough
// (CADMaxKeptHatchPoints); the dashes are cut where the hatch is drawn, at
// the size drawn, and a map's recording keeps them whole with their pattern
// (a dashed hatch cost forty times its continuous twin when its dashes were
// kept). A denser one (a 10-unit square at a spacing of 1e-4), known by an
// estimate from its crossings before any piece is made, keeps none and the
// picture makes them each time it draws it: where its lines lie closer than
// a pixel it fills the hatch solid instead (and notes it).
//
// A record whose offset runs along its own lines has one line: the line
// through its base point, dashed and clipped as any other.
#include "cad/model/fills/CADFills.h"
#include "cad/model/database/DXFConverter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Work bound for damaged or absurd patterns: past it a record gives no
// pieces and the hatch is marked too dense (the picture fills it solid).
constexpr Int64 MaxCrossings = 20000000;
// Pieces handed to a sink at once.
constexpr size_t BatchPoints = 1 << 14;

struct TRelEdge {
  TCADPoint2D E1, E2;
  Double A1, A2;  // line coordinates of the ends (line j passes at A = j)
};

// The lines of one record's family over the hatch's box, in coordinates
// relative to the box's lower left corner: line j passes through Br + jO,
// j from JMin to JMax, and a point's line coordinate is (-x S + y C - BN) /
// Step. A family of one line (every line the same line) has Step 1, so
// that its coordinate is the distance across it, and only line 0.
struct TFamily {
  Double C = 1, S = 0, Step = 1, BN = 0;
  TCADPoint2D O{0, 0}, Br{0, 0};
  Double JMin = 0, JMax = -1;
  Double LineCoord(Double X, Double Y) const { return (-X * S + Y * C - BN) / Step; }
  Integer Count() const { return static_cast<Integer>(JMax - JMin) + 1; }
};

enum class TFamilyEnd { Lines, None, Dense };

TFamilyEnd SetUpFamily(const TCADPatternLine& R, const TCADPoint2D& C0, Double W, Double H, TFamily& F) {
  const Double Angle = R.Angle * std::numbers::pi / 180.0;
  F.C = std::cos(Angle);
  F.S = std::sin(Angle);
  F.O = {R.Offset.x, R.Offset.y};
  const Double ON = -F.O.x * F.S + F.O.y * F.C;  // spacing across the lines
  if (!std::isfinite(ON) || !std::isfinite(std::hypot(F.O.x, F.O.y))) return TFamilyEnd::None;
  const bool One = IsOneLineFamily(R);
  F.Step = One ? 1.0 : ON;
  F.Br = {R.BasePoint.x - C0.x, R.BasePoint.y - C0.y};
  F.BN = -F.Br.x * F.S + F.Br.y * F.C;
  if (!std::isfinite(F.BN)) return TFamilyEnd::None;
  Double Lo = F.LineCoord(0, 0), Hi = Lo;
  for (const TCADPoint2D& P : {TCADPoint2D{W, 0}, TCADPoint2D{0, H}, TCADPoint2D{W, H}}) {
    const Double A = F.LineCoord(P.x, P.y);
    Lo = std::min(Lo, A);
    Hi = std::max(Hi, A);
  }
  F.JMin = std::ceil(Lo);
  F.JMax = std::floor(Hi);
  if (One) {
    // The one line, where it passes the box.
    if (!(Lo <= 0 && 0 <= Hi)) return TFamilyEnd::None;
    F.JMin = F.JMax = 0;
  }
  if (!(std::fabs(F.JMin) < 1e15) || !(std::fabs(F.JMax) < 1e15) || F.JMax < F.JMin) return TFamilyEnd::None;
  if (F.JMax - F.JMin + 1 > CADMaxHatchLinesPerRecord) return TFamilyEnd::Dense;
  return TFamilyEnd::Lines;
}

// Line j is crossed by an edge when (A1 >= j) != (A2 >= j): floor(lo) < j <=
// floor(hi), within the family's lines.
void CrossedLines(const TFamily& F, Double A1, Double A2, Double& From, Double& To) {
  From = std::max(std::floor(std::min(A1, A2)) + 1, F.JMin);
  To = std::min(std::floor(std::max(A1, A2)), F.JMax);
}

std::unique_ptr<TcdLines> ReversedCopy(const TcdLines& Source) {
  auto Copy = std::make_unique<TcdLines>();
  Copy->SetPatternScale(Source.Scale());
  for (Integer I = Source.ElementCount() - 1; I >= 0; --I) Copy->AddDashLength(Source.ElementAt(I));
  return Copy;
}

}  // namespace

TcdCADHatch::TcdCADHatch() = default;

TcdCADHatch::~TcdCADHatch() = default;

TCADPatternLine& TcdCADHatch::AddPatternLine(Integer DashCount) {
  PatternLines.emplace_back();
  TCADPatternLine& R = PatternLines.back();
  R.DashCount = DashCount;
  R.Dashed = DashCount > 0 ? 1 : 0;
  if (DashCount > 0) R.Dashes = std::make_unique<TcdLines>();
  return R;
}

std::string TcdCADHatch::GetFillName() const {
  return PatternName.empty() ? TcdCADCurvePolygon::GetFillName() : PatternName;
}

void TcdCADHatch::AssignEntity(const TcdDXFEntity& Source) {
  TcdCADCurvePolygon::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdCADHatch*>(&Source);
  if (!S || S == this) return;
  HatchRuns.clear();
  FMadeWhenDrawn = false;
  PatternLines.clear();
  for (const TCADPatternLine& R : S->PatternLines) {
    TCADPatternLine& C = PatternLines.emplace_back();
    C.Angle = R.Angle;
    C.BasePoint = R.BasePoint;
    C.Offset = R.Offset;
    C.DashCount = R.DashCount;
    C.Dashed = R.Dashed;
    if (R.Dashes) {
      C.Dashes = std::make_unique<TcdLines>();
      C.Dashes->AssignPattern(*R.Dashes);
    }
  }
  PatternName = S->PatternName;
  PatternAngle = S->PatternAngle;
  PatternScale = S->PatternScale;
}

void TcdCADHatch::NoteFilledSolid(TcdDXFConverter* Converter) {
  if (!Converter || FNoted || !(FTooDense || FMadeWhenDrawn)) return;
  Converter->LoadNotes().Add(CADNoteDenseHatch, FSourceStart > 0 ? FSourceStart : -1, PatternName);
  FNoted = true;
}

bool IsOneLineFamily(const TCADPatternLine& R) {
  const Double Angle = R.Angle * std::numbers::pi / 180.0;
  const Double Across = -R.Offset.x * std::sin(Angle) + R.Offset.y * std::cos(Angle);
  return std::fabs(Across) <= 1e-5 * std::hypot(R.Offset.x, R.Offset.y);
}

Double TcdCADHatch::EstimatePoints(bool& Dense, Int64& Lines) const {
  Dense = false;
  Lines = 0;
  const TCADBox3D& Box = FBox;
  if (IsEmptyBox(Box) || !std::isfinite(Box.x1) || !std::isfinite(Box.x2) || !std::isfinite(Box.y1) ||
      !std::isfinite(Box.y2))
    return 0;
  const TCADPoint2D C0{std::min(Box.x1, Box.x2), std::min(Box.y1, Box.y2)};
  const Double W = std::fabs(Box.x2 - Box.x1), H = std::fabs(Box.y1 - Box.y2);
  if (W == 0 || H == 0) return 0;
  Double Points = 0;
  for (const TCADPatternLine& R : PatternLines) {
    TFamily F;
    const TFamilyEnd End = SetUpFamily(R, C0, W, H, F);
    if (End == TFamilyEnd::Dense) Dense = true;
    if (End != TFamilyEnd::Lines) continue;
    Lines += F.Count();
    Double Crossings = 0;
    for (const TCADPolygon2D& P : Polygons) {
      if (P.size() < 2) continue;
      for (size_t I = 0; I < P.size(); ++I) {
        const TCADPoint2D& P1 = P[I];
        const TCADPoint2D& P2 = P[(I + 1) % P.size()];
        const Double A1 = F.LineCoord(P1.x - C0.x, P1.y - C0.y), A2 = F.LineCoord(P2.x - C0.x, P2.y - C0.y);
        if (!std::isfinite(A1) || !std::isfinite(A2)) continue;
        Double From, To;
        CrossedLines(F, A1, A2, From, To);
        if (To >= From) Crossings += To - From + 1;
      }
    }
    if (Crossings > MaxCrossings) {
      Dense = true;
      continue;
    }
    // The two ends of each inside piece.
    Points += Crossings;
  }
  return Points;
}

void TcdCADHatch::GenerateHatchLines() {
  HatchRuns.clear();
  FTooDense = false;
  FMadeWhenDrawn = false;
  FFamilyLines = 0;
  // Lines estimated to be more than a hatch keeps are not made here at all
  // (a thousand dense hatches took 20 ms each making and dropping 65,536
  // points); the walk below still stops where the estimate fell short.
  if (EstimatePoints(FTooDense, FFamilyLines) > static_cast<Double>(CADMaxKeptHatchPoints)) {
    FMadeWhenDrawn = true;
    return;
  }
  bool Dense = false;
  Int64 Lines = 0;
  size_t Kept = 0;
  const TWalkEnd End = Walk([&](const TcdHatchRun& Batch) {
    Kept += Batch.Pairs.size();
    if (Kept > CADMaxKeptHatchPoints) return false;
    if (HatchRuns.empty() || HatchRuns.back().Record != Batch.Record) {
      HatchRuns.push_back(Batch);
      return true;
    }
    TcdHatchRun& Run = HatchRuns.back();
    Run.Pairs.insert(Run.Pairs.end(), Batch.Pairs.begin(), Batch.Pairs.end());
    Run.Phases.insert(Run.Phases.end(), Batch.Phases.begin(), Batch.Phases.end());
    return true;
  }, Dense, Lines);
  if (End == TWalkEnd::Stopped) {
    std::vector<TcdHatchRun>().swap(HatchRuns);
    FMadeWhenDrawn = true;
  }
}

bool TcdCADHatch::WalkLines(const TcdHatchRunSink& Sink) const {
  if (!FMadeWhenDrawn) {
    for (const TcdHatchRun& Run : HatchRuns)
      if (!Sink(Run)) return false;
    return true;
  }
  bool Dense = false;
  Int64 Lines = 0;
  return Walk(Sink, Dense, Lines) == TWalkEnd::Done;
}

bool CutHatchRun(const TcdHatchRun& Run, const TcdHatchPieceSink& Sink, const TcdDashWindow* Window) {
  if (!Run.Dashed) return Sink(Run.Pairs);
  TcdLines Cut;
  Cut.AssignPattern(Run.Along);
  std::vector<TCADPoint3D> Batch, Scratch;
  for (size_t K = 0; K < Run.Phases.size(); ++K) {
    Scratch.clear();
    Cut.DashSegmentAtPhase(Run.Pairs[2 * K], Run.Pairs[2 * K + 1], Run.Phases[K], Scratch, Window);
    Batch.insert(Batch.end(), Scratch.begin(), Scratch.end());
    if (Batch.size() < BatchPoints && K + 1 < Run.Phases.size()) continue;
    if (!Sink(Batch)) return false;
    Batch.clear();
  }
  return true;
}

bool TcdCADHatch::WalkPieces(const TCADMatrix4x3* ToDevice, const TcdHatchPieceSink& Sink) const {
  return WalkLines([&](const TcdHatchRun& Run) {
    if (Run.Dashed && ToDevice) {
      // The pattern's length along the lines, in pixels: under one, the
      // dashes and gaps run together on the screen.
      const auto& M = ToDevice->M;
      const TCADPatternLine& R = PatternLines[Run.Record];
      const Double A = R.Angle * std::numbers::pi / 180.0;
      const Double Period = Run.Along.Period(), C = std::cos(A), S = std::sin(A);
      const Double Pixels = std::hypot(Period * (C * M[0][0] + S * M[1][0]), Period * (C * M[0][1] + S * M[1][1]));
      if (std::isfinite(Pixels) && Pixels < 1.0) return Sink(Run.Pairs);
    }
    return CutHatchRun(Run, Sink);
  });
}

TcdCADHatch::TWalkEnd TcdCADHatch::Walk(const TcdHatchRunSink& Sink, bool& Dense, Int64& Lines) const {
  const TCADBox3D& Box = FBox;
  if (IsEmptyBox(Box) || Box.x1 == Box.x2 || Box.y1 == Box.y2) return TWalkEnd::Done;
  if (!std::isfinite(Box.x1) || !std::isfinite(Box.x2) || !std::isfinite(Box.y1) || !std::isfinite(Box.y2))
    return TWalkEnd::Done;
  // Work relative to the box's lower left corner: survey coordinates keep
  // their precision in the projections.
  const TCADPoint2D C0{std::min(Box.x1, Box.x2), std::min(Box.y1, Box.y2)};
  const Double W = std::fabs(Box.x2 - Box.x1);
  const Double H = std::fabs(Box.y1 - Box.y2);
  const Double MinPiece = 1e-12 * std::max(W, H);

  std::vector<TRelEdge> Edges;
  std::vector<Integer> Starts;
  std::vector<Integer> Bucket;
  std::vector<Double> Ts;
  TcdHatchRun Batch;
  const auto Flush = [&] {
    if (Batch.Pairs.empty()) return true;
    const bool Go = Sink(Batch);
    Batch.Pairs.clear();
    Batch.Phases.clear();
    return Go;
  };

  for (size_t Record = 0; Record < PatternLines.size(); ++Record) {
    const TCADPatternLine& R = PatternLines[Record];
    TFamily F;
    const TFamilyEnd Set = SetUpFamily(R, C0, W, H, F);
    if (Set == TFamilyEnd::Dense) Dense = true;
    if (Set != TFamilyEnd::Lines) continue;
    const Double C = F.C, S = F.S, JMinD = F.JMin;
    const TCADPoint2D O = F.O, Br = F.Br;
    const Integer Count = F.Count();
    Lines += Count;

    // Edges in line coordinates; bucket them by the lines they cross.
    Edges.clear();
    for (const TCADPolygon2D& P : Polygons) {
      const size_t N = P.size();
      if (N < 2) continue;
      for (size_t I = 0; I < N; ++I) {
        const TCADPoint2D& P1 = P[I];
        const TCADPoint2D& P2 = P[(I + 1) % N];
        const TCADPoint2D E1{P1.x - C0.x, P1.y - C0.y}, E2{P2.x - C0.x, P2.y - C0.y};
        const Double A1 = F.LineCoord(E1.x, E1.y), A2 = F.LineCoord(E2.x, E2.y);
        if (!std::isfinite(A1) || !std::isfinite(A2)) continue;
        Edges.push_back({E1, E2, A1, A2});
      }
    }
    Starts.assign(static_cast<size_t>(Count) + 1, 0);
    Int64 Total = 0;
    for (const TRelEdge& E : Edges) {
      Double From, To;
      CrossedLines(F, E.A1, E.A2, From, To);
      if (To < From) continue;
      Total += static_cast<Int64>(To - From) + 1;
      if (Total > MaxCrossings) break;
      for (Double J = From; J <= To; J += 1) ++Starts[static_cast<size_t>(J - JMinD) + 1];
    }
    if (Total > MaxCrossings) {
      Dense = true;
      continue;
    }
    for (size_t I = 1; I < Starts.size(); ++I) Starts[I] += Starts[I - 1];
    Bucket.assign(static_cast<size_t>(Total), 0);
    {
      std::vector<Integer> Fill(Starts.begin(), Starts.end() - 1);
      for (size_t K = 0; K < Edges.size(); ++K) {
        Double From, To;
        CrossedLines(F, Edges[K].A1, Edges[K].A2, From, To);
        for (Double J = From; J <= To; J += 1)
          Bucket[static_cast<size_t>(Fill[static_cast<size_t>(J - JMinD)]++)] = static_cast<Integer>(K);
      }
    }

    // Direction of the pieces: upwards, or to the right for lines within a
    // millionth of horizontal (as DashSegmentFromOrigin runs a piece).
    Double DX = C, DY = S;
    if (std::fabs(DY) < 1e-6 ? DX < 0 : DY < 0) {
      DX = -DX;
      DY = -DY;
    }
    Batch.Record = Record;
    Batch.Dashed = R.Dashed != 0 && R.Dashes && !R.Dashes->IsSolidPattern();
    if (Batch.Dashed) {
      // From 180 degrees on the elements run the other way; the record
      // itself keeps its order, so every generation gives the same pieces.
      const Double Reduced = R.Angle - 360.0 * std::floor(R.Angle / 360.0);
      if (Reduced >= 180.0)
        Batch.Along = std::move(*ReversedCopy(*R.Dashes));
      else
        Batch.Along.AssignPattern(*R.Dashes);
    } else {
      Batch.Along = TcdLines();
    }
    const Double Scale = Batch.Along.Scale();

    for (Integer L = 0; L < Count; ++L) {
      const Integer B0 = Starts[static_cast<size_t>(L)], B1 = Starts[static_cast<size_t>(L) + 1];
      if (B1 - B0 < 2) continue;
      const Double J = JMinD + L;
      const TCADPoint2D Pj{Br.x + J * O.x, Br.y + J * O.y};  // the line's dash origin
      Ts.clear();
      for (Integer K = B0; K < B1; ++K) {
        const TRelEdge& E = Edges[static_cast<size_t>(Bucket[static_cast<size_t>(K)])];
        TCADPoint2D X;
        if (E.A1 == J) {
          X = E.E1;
        } else if (E.A2 == J) {
          X = E.E2;
        } else {
          const Double T = (E.A1 - J) / (E.A1 - E.A2);
          X = {E.E1.x + (E.E2.x - E.E1.x) * T, E.E1.y + (E.E2.y - E.E1.y) * T};
        }
        Ts.push_back((X.x - Pj.x) * DX + (X.y - Pj.y) * DY);
      }
      std::sort(Ts.begin(), Ts.end());
      const TCADPoint3D Origin{C0.x + Pj.x, C0.y + Pj.y, 0};
      for (size_t K = 0; K + 1 < Ts.size(); K += 2) {
        if (!(Ts[K + 1] - Ts[K] > MinPiece)) continue;
        Batch.Pairs.push_back({Origin.x + Ts[K] * DX, Origin.y + Ts[K] * DY, 0});
        Batch.Pairs.push_back({Origin.x + Ts[K + 1] * DX, Origin.y + Ts[K + 1] * DY, 0});
        Batch.Phases.push_back(Batch.Dashed ? Ts[K] / Scale : 0);
      }
      if (Batch.Pairs.size() >= BatchPoints && !Flush()) return TWalkEnd::Stopped;
    }
    if (!Flush()) return TWalkEnd::Stopped;
  }
  return TWalkEnd::Done;
}
