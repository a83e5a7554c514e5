// The contour map's mesh: appending stations, triangulating them with the
// extent and metafile scale of the map, and the grid-node series that shows
// the vertices.
#include "views/map/PseudoSection2dTriangles.h"

#include "chart/series/Series.h"
#include "survey/DataConfig.h"
#include "survey/Supermath2d.h"

#include "platform/classes/Workers.h"
#include "platform/rtl/LargeArrays.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

void TMapMesh::Restart() {
  FNextVertex = 1;
  FPointsChanged = false;
  FRefusedPoints = 0;
}

void TMapMesh::Reserve(size_t Count) {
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

void TMapMesh::AddPoint(const std::string& Label, Byte Flag, Double X, Double Y, Double Value) {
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

void TMapMesh::BuildTriangles(bool Rebuild, const TNewValues& NewValues, const std::function<void()>& Beside) {
  if (Beside) {
    // The construction of a large set's triangles runs one thread for the
    // most part: what the caller has to do meanwhile runs beside it. Step
    // 0 runs on this thread as soon as the worker has started on block 0.
    RunBlocks(
        2, 2, [&](Integer Block, unsigned) { if (Block == 0) BuildTriangles(Rebuild, NewValues); },
        [&](Integer Block) { if (Block == 0) Beside(); });
    return;
  }
  const Integer N = FNextVertex - 1;
  FTriangulationNote.clear();
  if (N >= 3) {
    // The triangulation links its triangles as it builds them.
    if (Rebuild) {
      FTriangleCount = TriangulatePoints(N, true, NewValues);
      FRebuildNote = FTriangulationNote;
    } else {
      TriangulatePoints(N, false, NewValues);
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
}

void RefreshGridNodeSeries(TPointSeries* S, const TMapMesh& Mesh, bool Rebuild) {
  const Integer N = Mesh.FNextVertex - 1;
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
      const dVertex3d& V = Mesh.FVertices[static_cast<size_t>(I)];
      S->AppendXY(V.plotx, V.ploty, V.label, clDefault);
    }
  } else {
    for (Integer I = 1; I <= N && I <= S->PointCount(); ++I)
      S->StorePointLabel(I - 1, Mesh.FVertices[static_cast<size_t>(I)].label);
  }
}

Integer TMapMesh::TriangulatePoints(Integer N, bool Rebuild, const TNewValues& NewValues) {
  if (N < 3 || N >= static_cast<Integer>(FVertices.size())) return 0;
  // New values renew the colour limits with or without new triangles.
  if (NewValues) NewValues(N);
  if (!Rebuild) return FTriangleCount;
  SetMapScale(N);

  TTriangulationReport Report;
  const Integer Count = TriangulateMapVertices(FVertices, N, FTriangles, &Report);
  FTriangleCountWork = Count;
  if (Count == 0) FTriangulationNote = "No map: " + TriangulationOutcomeText(Report);
  if (Report.Duplicates > 0)
    FTriangulationNote += std::string(FTriangulationNote.empty() ? "" : "; ") + IntToStr(Report.Duplicates) +
                          " station(s) at the place of an earlier one left out";
  return Count;
}

namespace {

// The extent of vertices 1..N (at least one) in the coordinates X and Y.
void VertexExtent(const ar3d& Vertices, Integer N, Double dVertex3d::*X, Double dVertex3d::*Y, Double& MinX,
                  Double& MaxX, Double& MinY, Double& MaxY) {
  MinX = MaxX = Vertices[1].*X;
  MinY = MaxY = Vertices[1].*Y;
  for (Integer I = 2; I <= N; ++I) {
    const dVertex3d& V = Vertices[static_cast<size_t>(I)];
    MinX = std::min(MinX, V.*X);
    MaxX = std::max(MaxX, V.*X);
    MinY = std::min(MinY, V.*Y);
    MaxY = std::max(MaxY, V.*Y);
  }
}

}  // namespace

bool TMapMesh::PlotExtent(Double& MinX, Double& MaxX, Double& MinY, Double& MaxY) const {
  const Integer N = FNextVertex - 1;
  if (N < 1) return false;
  VertexExtent(FVertices, N, &dVertex3d::plotx, &dVertex3d::ploty, MinX, MaxX, MinY, MaxY);
  return true;
}

void TMapMesh::SetMapScale(Integer N) {
  VertexExtent(FVertices, N, &dVertex3d::x, &dVertex3d::y, FMapMinX, FMapMaxX, FMapMinY, FMapMaxY);
  FMapSpanX = FMapMaxX - FMapMinX;
  FMapSpanY = FMapMaxY - FMapMinY;
  // A zero extent makes no map; it scales nothing rather than by infinity.
  FScaleX = FMapSpanX > 0 ? FMetafileWidth / FMapSpanX * MetafileUnitFactor : 0;
  FScaleY = FMapSpanY > 0 ? FMetafileHeight / FMapSpanY * MetafileUnitFactor : 0;
}

void TMapMesh::UpdateMapScale() {
  const Integer N = FNextVertex - 1;
  if (N >= 2) SetMapScale(N);
}
