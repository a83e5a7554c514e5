#pragma once
// The contour map's vertex store and its triangulation: the vertices handed
// in by the main window and the line editor, the Delaunay triangles over
// them with neighbour links and hull flags, and the exact geometric tests
// the construction relies on.
//
// The triangulation is Delaunay in a space where each vertex's y is
// stretched onto the x extent of the point set, so a long thin survey is
// triangulated as if it were square. Vertices and triangles are used from
// index 1; index 0 holds nothing, and 0 means "none" in neighbour links.
#include "platform/rtl/Types.h"

#include <string>
#include <vector>

// One contour vertex.
struct dVertex3d {
  Double x = 0;      // map x (after the bottom axis' scale mode)
  Double y = 0;      // map y (after the left axis' scale mode)
  Double value = 0;  // the value contoured
  Byte edge = 0;     // 1: boundary vertex; no triangle is made of three of them
  Double plotx = 0;  // x as passed to AddPoint
  Double ploty = 0;  // y as passed to AddPoint
  std::string label;
};
using ar3d = std::vector<dVertex3d>;

// One triangle: corners 0, 1, 2 counter-clockwise in map space; edge e joins
// corner e and corner (e + 1) mod 3.
struct TMapTriangle {
  Integer vertices[3] = {0, 0, 0};
  Integer neighbours[3] = {0, 0, 0};           // triangle across edge e; 0 = none
  Byte neighbouredges[3] = {255, 255, 255};    // that edge's number in the neighbour; 255 = none
  Integer hullflags[3] = {0, 0, 0};            // 1 when edge e is an outer edge
  Byte visited[3] = {0, 0, 0};                 // isoline tracing marks
};
using TMapTriangles = std::vector<TMapTriangle>;

// Why a triangulation made no triangles, for the status text.
enum class TTriangulationOutcome { Triangulated, TooFewPoints, ZeroExtent, Collinear };

struct TTriangulationReport {
  TTriangulationOutcome Outcome = TTriangulationOutcome::TooFewPoints;
  Integer Triangles = 0;
  // Vertices at the position of an earlier vertex (in index order): the
  // earliest one takes part, the later ones are left out of the triangles.
  Integer Duplicates = 0;
  Integer FirstDuplicate = 0;  // index of the first vertex left out, 0 when none
  // Triangles dropped because all three corners are boundary vertices.
  Integer BoundaryDropped = 0;
};

// A few words for the status line on why no triangles were made ("" when
// there are triangles).
std::string TriangulationOutcomeText(const TTriangulationReport& Report);

// Triangulates vertices 1..N of Vertices (which must hold at least N + 1
// entries) into Triangles (resized, used from index 1) and returns the
// triangle count. The triangles come with their neighbour links and hull
// flags; triangles whose three corners are boundary vertices are left out
// after the full triangulation. Fewer than 3 vertices, a zero x or y extent
// or collinear vertices give no triangles (the report says which).
Integer TriangulateMapVertices(const ar3d& Vertices, Integer N, TMapTriangles& Triangles,
                               TTriangulationReport* Report = nullptr);

// Links triangles 1..Count to their neighbours across shared edges and sets
// the hull flags, from the corners alone (for triangles made elsewhere).
void LinkTriangleNeighbours(TMapTriangles& Triangles, Integer Count);

// Exact geometric tests on doubles (no rounding error can flip a sign).
// Orient2d: positive when a, b, c turn counter-clockwise, negative when
// clockwise, 0 when collinear.
Double Orient2d(Double ax, Double ay, Double bx, Double by, Double cx, Double cy);
// InCircle: positive when d lies inside the circle through the
// counter-clockwise a, b, c; negative outside; 0 on it.
Double InCircle(Double ax, Double ay, Double bx, Double by, Double cx, Double cy, Double dx, Double dy);

// True when (xp, yp) lies inside or on the circle through the three corners
// (in either turning order); false for collinear corners.
bool InCircumcircle(Double xp, Double yp, Double x1, Double y1, Double x2, Double y2, Double x3, Double y3);
