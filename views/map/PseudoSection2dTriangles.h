#pragma once
// The contour map's mesh: its vertices (1-based) as the main window and the
// line editor hand them in, their triangles (1-based, over the
// triangulation of PseudoSection2dTriangulation.h), and the extent and
// metafile scale of the last triangulation. TMapMesh holds them; the map
// keeps one and shows its fields under their own names.
#include "survey/PseudoSection2dTriangulation.h"

#include <cstddef>
#include <functional>
#include <string>

class TPointSeries;

// Metafile units per requested unit of our metafiles (1 here): every map
// coordinate is multiplied by it. 1 until the first chart is built.
extern Double MetafileUnitFactor;

class TMapMesh {
public:
  TMapMesh() = default;
  TMapMesh(const TMapMesh&) = delete;
  TMapMesh& operator=(const TMapMesh&) = delete;

  // --- Vertices (1-based) and triangles (1-based) ---
  ar3d FVertices;
  Integer FNextVertex = 1;
  bool FPointsChanged = false;
  TMapTriangles FTriangles;
  Integer FTriangleCount = 0;
  Integer FTriangleCountWork = 0;

  // --- Extent and metafile scale of the last triangulation ---
  Double FMapMinX = 0, FMapMaxX = 0, FMapMinY = 0, FMapMaxY = 0, FMapSpanX = 0, FMapSpanY = 0;
  Double FScaleX = 0, FScaleY = 0;
  Integer FMetafileWidth = 1000000, FMetafileHeight = 1000000;

  // Appends a vertex; refuses (and counts) one whose position or value is
  // not finite or whose value is the no-data value.
  void AddPoint(const std::string& Label, Byte Flag, Double X, Double Y, Double Value);
  // Vertices refused by AddPoint since the set restarted.
  Integer RefusedPoints() const { return FRefusedPoints; }
  // Starts a new vertex set.
  void Restart();
  // Makes room for Count vertices at once, so that a large set is not
  // moved while it grows.
  void Reserve(size_t Count);

  // Told the vertex count whenever vertices 1..N are triangulated or their
  // values renewed (the colour limits follow the values).
  using TNewValues = std::function<void(Integer N)>;
  // Triangulates vertices 1..N (with Rebuild: the extent, the metafile
  // scale and the triangles with their links); the triangle count (the
  // count held without Rebuild).
  Integer TriangulatePoints(Integer N, bool Rebuild, const TNewValues& NewValues);
  // The triangles of the vertex set (with Rebuild: made anew; without: the
  // last triangulation's kept) and the note on what they left out. Beside,
  // when given, runs on the calling thread while a worker makes them: work
  // that reads the vertices (which stay as they are meanwhile) and nothing
  // else of the mesh.
  void BuildTriangles(bool Rebuild, const TNewValues& NewValues, const std::function<void()>& Beside = nullptr);
  // Neighbour links and hull flags of triangles 1..Count from their corners.
  void LinkTriangleNeighbours(Integer Count) { ::LinkTriangleNeighbours(FTriangles, Count); }
  // Why the last triangulation made no triangles ("" when it made some).
  const std::string& TriangulationNote() const { return FTriangulationNote; }

  // The extent of the given coordinates of vertices 1..n; false without vertices.
  bool PlotExtent(Double& MinX, Double& MaxX, Double& MinY, Double& MaxY) const;
  // The extent and metafile scale from the vertices' map coordinates.
  void UpdateMapScale();

private:
  // The extent and metafile scale from the map coordinates of vertices 1..N.
  void SetMapScale(Integer N);
  Integer FRefusedPoints = 0;
  std::string FTriangulationNote;
  // What the last triangulation said: unchanged stations keep its triangles
  // and so its outcome.
  std::string FRebuildNote;
};

// The grid-node series showing vertices 1..FNextVertex-1 with their labels:
// filled anew with Rebuild or when empty, else only the labels renewed; a
// hidden series is not filled (emptied with Rebuild).
void RefreshGridNodeSeries(TPointSeries* Series, const TMapMesh& Mesh, bool Rebuild);
