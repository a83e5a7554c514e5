#pragma once
// The contour map's colour limits and levels, its isolines and its colour
// bands, computed on the vertex store and triangles of the triangulation and
// drawn through a canvas (the map metafile's) in metafile units.
#include "platform/graphics/Graphics.h"
#include "platform/rtl/RtlMath.h"
#include "survey/PseudoSection2dTriangulation.h"

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// The most levels a map takes; every place that sets a level count refuses more.
inline constexpr Integer MaxLevelCount = 1000;

// --- limits and levels ---------------------------------------------------------------

// Sorts ascending in place.
void SelectionSortDoubles(std::vector<Double>& Values);

// Values closer than this part of their size are one value: their last
// digits are the noise of a computation or a reading, not a structure.
inline constexpr Double OneValueSpan = 1e-5;

// Whether A and B are one value in that sense.
bool OneValue(Double A, Double B);

// Limits that leave out the lowest and highest 2 % of the values of vertices
// 1..N (round(0.02 N) values each side, halves to even); the smallest and
// largest value when those two are one value (OneValue). False, limits
// untouched, when N < 1.
bool RobustLimits(const ar3d& Vertices, Integer N, Double& Minimum, Double& Maximum);

// The colour range: the user's limits when fixed limits are on and both
// limits are given, ordered, and positive on a logarithmic scale; else the
// robust limits, which then also become the user's. Limits that are one
// value (OneValue) widen to a hundredth and a hundredfold of it, in
// ascending order whatever its sign.
void ChooseColorLimits(bool FixedLimits, bool LogScale, Double RobustMin, Double RobustMax, Double& UserMin,
                       Double& UserMax, Double& ColorMin, Double& ColorMax);

// (A + B) / 2, finite for any finite A and B.
Double Midpoint(Double A, Double B);

// The value a fraction T (0..1) of the way from A to B, finite for any
// finite A and B: also where B - A would overflow.
Double ValueBetween(Double A, Double B, Double T);

// Count levels spread evenly (evenly in the logarithm on a logarithmic
// scale with a positive minimum) strictly inside the colour range, then
// rounded (RoundLevels). Empty for a count below 1.
std::vector<Double> EvenLevels(Double ColorMin, Double ColorMax, Integer Count, bool LogScale);

// Rounds each level to a power of ten that suits its spacing and size, and
// sets to 0 a level between a negative and a positive one. The result stays
// strictly ascending: a level that would meet its neighbour is rounded more
// finely. A single level is spaced by its distance to the nearer of
// RangeMin and RangeMax.
void RoundLevels(std::vector<Double>& Levels, Double RangeMin, Double RangeMax);

// The decimals a level is written with in the colour bar.
Integer LevelDecimals(const std::vector<Double>& Levels, Integer Index);

// A level as the colour bar writes it: with LevelDecimals decimals, or, below
// 0.001, with as many significant digits in exponent form ("2.987E-7"), which
// tells the levels apart in the room beside the bar.
std::string LevelText(const std::vector<Double>& Levels, Integer Index);

// The values of vertices 1..N for contouring (index 0 unused): a value
// within 1e-10 of a level is moved off it by value / 100000 + 1e-20. The
// vertices themselves keep their measured values.
std::vector<Double> ContourValues(const ar3d& Vertices, Integer N, const std::vector<Double>& Levels);

// --- drawing -------------------------------------------------------------------------

struct TMapPoint {
  Double X = 0, Y = 0;
};

// Map coordinates to metafile units: round((x - MinX) * ScaleX), halves to
// even; a value beyond the integer range is held at its end.
struct TMapToMeta {
  Double MinX = 0, MinY = 0, ScaleX = 1, ScaleY = 1;
  TPoint operator()(const TMapPoint& P) const {
    return TPoint{Unit((P.X - MinX) * ScaleX), Unit((P.Y - MinY) * ScaleY)};
  }

private:
  // Rounded halves to even; NaN to 0, and kept off the integer range's ends.
  static Integer Unit(Double V) {
    if (std::isnan(V)) return 0;
    V = WholeHalfEven(V);
    if (V >= static_cast<Double>(INT_MAX)) return INT_MAX;
    if (V <= static_cast<Double>(INT_MIN + 1)) return INT_MIN + 1;
    return static_cast<Integer>(V);
  }
};

// What the isolines and bands are drawn from. Values are the contouring
// values (ContourValues).
struct TContourMap {
  const ar3d* Vertices = nullptr;
  const std::vector<Double>* Values = nullptr;
  TMapTriangles* Triangles = nullptr;
  Integer TriangleCount = 0;
  const std::vector<Double>* Levels = nullptr;
  TMapToMeta ToMeta;
};

// One traced isoline: its crossings with the triangle edges in map
// coordinates, whether it is closed (its list then ends with its start
// twice), and its level's index.
using TIsolineSink = std::function<void(const std::vector<TMapPoint>& Points, bool Closed, Integer Level)>;

// Traces every level whose line flag is on (LevelLines shorter than the
// levels: all on) and hands each isoline to Sink, level by level. The levels
// are traced by Workers threads (0: MachineWorkers for large maps), Sink
// called on the calling thread with the same lines in the same order
// whatever their number.
void TraceIsolines(TContourMap& Map, const std::vector<bool>& LevelLines, const TIsolineSink& Sink,
                   unsigned Workers = 0);

// Draws an isoline as the chain of quadratic pieces through its crossings
// (open ones run straight to their ends), in metafile units, with the
// canvas' pen.
void DrawIsoline(TCanvas* Canvas, const TMapToMeta& ToMeta, const std::vector<TMapPoint>& Points, bool Closed);

// Isolines of every level with its flag on, each in its line colour.
void DrawIsolines(TContourMap& Map, const std::vector<bool>& LevelLines, const std::vector<TColor>& LineColors,
                  TCanvas* Canvas, unsigned Workers = 0);

// Fills triangles 1..TriangleCount with their band pieces, cut along the
// smoothed isolines, in FillColors (one more than the levels), no outline.
// The pieces are cut by Workers threads (0: MachineWorkers for large maps),
// the metafile the same whatever their number.
void FillAllBands(const TContourMap& Map, const std::vector<TColor>& FillColors, TCanvas* Canvas,
                  unsigned Workers = 0);

// The first and last index of the levels between Low and High (first with
// level >= Low, last with level <= High, not below 0).
void LevelRangeOfTriangle(const std::vector<Double>& Levels, Double Low, Double High, Integer& First,
                          Integer& Last);
