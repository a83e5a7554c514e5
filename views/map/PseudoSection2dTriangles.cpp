// The contour map's vertices and their triangles: appending stations,
// triangulating them with the extent and metafile scale of the map, and the
// grid-node series that shows the vertices.
#include "views/map/PseudoSection2d.h"
#include "views/map/PseudoSection2dContours.h"

#include "survey/Supermath2d.h"

#include "platform/classes/Workers.h"
#include "platform/rtl/LargeArrays.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

void TPseudoSection2d::RestartVertices() {
  FNextVertex = 1;
  FPointsChanged = false;
  FRefusedPoints = 0;
}

void TPseudoSection2d::ReserveVertices(size_t Count) {
  // Slot 0 is unused and AddPoint keeps three after the last.
  if (FVertices.capacity() >= Count + 4) return;
  FVertices.reserve(Count + 4);
  // A large store's fresh pages are made ready by the workers side by side
  // (in large pages where the system gives them): written one by one on
  // this thread, their first touch costs more than filling them.
  constexpr size_t Slice = size_t{8} << 20;
  const size_t Bytes = FVertices.capacity() * sizeof(dVertex3d);
  if (Bytes < 4 * Slice) return;
  const auto* Base = reinterpret_cast<const unsigned char*>(FVertices.data());
  RunBlocks(static_cast<Integer>((Bytes + Slice - 1) / Slice), MachineWorkers(), [&](Integer B, unsigned) {
    const size_t From = static_cast<size_t>(B) * Slice;
    PrepareForWriting(Base + From, std::min(Slice, Bytes - From));
  });
}

void TPseudoSection2d::AddPoint(const std::string& Label, Byte Flag, Double X, Double Y, Double Value) {
  // A station without a usable position or value would put the no-data
  // value into the map: it is left out and counted for the status text.
  if (Value == NoDataValue || !std::isfinite(Value) || !std::isfinite(X) || !std::isfinite(Y)) {
    ++FRefusedPoints;
    return;
  }
  // The store's capacity grows geometrically (the vector doubles it); only
  // the slots in use and three after them are made.
  if (static_cast<Integer>(FVertices.size()) <= FNextVertex + 3) {
    if (FVertices.capacity() < static_cast<size_t>(FNextVertex) + 4) FVertices.reserve(2 * FVertices.capacity() + 8);
    FVertices.resize(static_cast<size_t>(FNextVertex) + 4);
  }
  dVertex3d& V = FVertices[static_cast<size_t>(FNextVertex)];
  if (!FPointsChanged && (V.x != X || V.y != Y)) FPointsChanged = true;
  V.x = X;
  V.y = Y;
  V.value = Value;
  V.edge = Flag;
  V.plotx = X;
  V.ploty = Y;
  V.label = Label.empty() ? NumberToText(Value, 0, true) : Label;
  ++FNextVertex;
}

void TPseudoSection2d::BuildTriangles(bool Rebuild) {
  const Integer N = FNextVertex - 1;
  FTriangulationNote.clear();
  if (N >= 3) {
    // The triangulation links its triangles as it builds them.
    if (Rebuild) {
      FTriangleCount = TriangulatePoints(N, true);
      FRebuildNote = FTriangulationNote;
    } else {
      TriangulatePoints(N, false);
      FTriangulationNote = FRebuildNote;
    }
  } else {
    // The triangles of an earlier, larger set would be drawn with the new
    // slots' values.
    FTriangleCount = 0;
    FTriangulationNote = "No map: fewer than 3 stations";
  }
  if (FRefusedPoints > 0) {
    const std::string Left = IntToStr(FRefusedPoints) + " station(s) without a usable position or value left out";
    FTriangulationNote = FTriangulationNote.empty() ? Left : FTriangulationNote + "; " + Left;
  }
  RefreshGridNodes(Rebuild);
  if (!FTriangulationNote.empty()) Say(FTriangulationNote);
}

void TPseudoSection2d::RefreshGridNodes(bool Rebuild) {
  const Integer N = FNextVertex - 1;
  TPointSeries* S = FGridNodeSeries;
  // A hidden series is not filled: a million labelled points cost more than
  // the triangulation itself. It is filled when it is shown (an active
  // series without points is filled here).
  if (!S->Active()) {
    if (Rebuild) S->ClearPoints();
    return;
  }
  if (Rebuild || S->PointCount() == 0) {
    S->ClearPoints();
    S->Pointer()->SetVisible(true);
    for (Integer I = 1; I <= N; ++I) {
      const dVertex3d& V = FVertices[static_cast<size_t>(I)];
      S->AppendXY(V.plotx, V.ploty, V.label, clDefault);
    }
  } else {
    for (Integer I = 1; I <= N && I <= S->PointCount(); ++I)
      S->StorePointLabel(I - 1, FVertices[static_cast<size_t>(I)].label);
  }
}

Integer TPseudoSection2d::TriangulatePoints(Integer N, bool Rebuild) {
  if (N < 3 || N >= static_cast<Integer>(FVertices.size())) return 0;
  // New values renew the colour limits with or without new triangles.
  if (RobustLimits(FVertices, N, FRobustMin, FRobustMax)) {
    ChooseColorLimits(FFixedLimits, FLogColorScale, FRobustMin, FRobustMax, FUserMin, FUserMax, FColorMin,
                      FColorMax);
    // Limits widened from one value (a flat set): the colour bar shows that value.
    const bool Narrow = std::fabs(FRobustMax - FRobustMin) <=
                        1e-5 * std::max(std::fabs(FRobustMin), std::fabs(FRobustMax));
    const bool Robust = FUserMin == FRobustMin && FUserMax == FRobustMax;
    FFlatValue = Narrow && Robust ? (FRobustMin + FRobustMax) / 2 : NoDataValue;
  }
  if (!Rebuild) return FTriangleCount;
  Double MinX = FVertices[1].x, MaxX = MinX, MinY = FVertices[1].y, MaxY = MinY;
  for (Integer I = 2; I <= N; ++I) {
    const dVertex3d& V = FVertices[static_cast<size_t>(I)];
    MinX = std::min(MinX, V.x);
    MaxX = std::max(MaxX, V.x);
    MinY = std::min(MinY, V.y);
    MaxY = std::max(MaxY, V.y);
  }
  FMapMinX = MinX;
  FMapMaxX = MaxX;
  FMapSpanX = MaxX - MinX;
  FMapMinY = MinY;
  FMapMaxY = MaxY;
  FMapSpanY = MaxY - MinY;
  // A zero extent makes no map; it scales nothing rather than by infinity.
  FScaleX = FMapSpanX > 0 ? FMetafileWidth / FMapSpanX * MetafileUnitFactor : 0;
  FScaleY = FMapSpanY > 0 ? FMetafileHeight / FMapSpanY * MetafileUnitFactor : 0;

  TTriangulationReport Report;
  const Integer Count = TriangulateMapVertices(FVertices, N, FTriangles, &Report);
  FTriangleCountWork = Count;
  if (Count == 0) FTriangulationNote = "No map: " + TriangulationOutcomeText(Report);
  if (Report.Duplicates > 0)
    FTriangulationNote += std::string(FTriangulationNote.empty() ? "" : "; ") + IntToStr(Report.Duplicates) +
                          " station(s) at the place of an earlier one left out";
  return Count;
}

void TPseudoSection2d::LinkTriangleNeighbours(Integer Count) { ::LinkTriangleNeighbours(FTriangles, Count); }
