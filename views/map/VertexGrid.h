#pragma once
// The contour map's vertex preparation: which positions already have a
// vertex within SamePosition, so that repeated readings at one station give
// one vertex of the triangulation.
#include "survey/DataConfig.h"

#include <cstddef>
#include <vector>

// Vertices nearer than this to an earlier one are the same station.
inline constexpr Double SamePosition = 0.01;

// The vertices added so far, to find whether one lies within SamePosition of
// a position. They are kept in an open-addressing hash of cells twice that
// size, so that the nearby vertices lie in at most 2 x 2 cells; a cell holds
// the list of its vertices.
// For positions 1..Count in order (X[I], Y[I] for I in 0 .. Count - 1):
// Keep[I] is 1 when no earlier kept position lies nearer than SamePosition,
// else 0 -- the answer of a TVertexGrid asked and filled in that order, found
// on the workers (the same with any number of them). Positions that are not
// finite are kept: nothing is near them.
std::vector<unsigned char> KeepFirstAtEachPosition(const Double* X, const Double* Y, size_t Count);

class TVertexGrid {
public:
  // Room for Expected vertices before the table grows.
  explicit TVertexGrid(size_t Expected);

  // Whether a vertex added so far lies nearer than SamePosition to (X, Y).
  bool NearAny(Double X, Double Y) const;
  void Add(Double X, Double Y);

private:
  struct TCell {
    long long Cx = 0, Cy = 0;
    Integer Head = -1;  // last vertex added to the cell; -1: the slot is free
  };

  static long long Cell(Double V);
  size_t Find(long long Cx, long long Cy) const;
  void Grow();

  std::vector<TCell> FCells;
  size_t FUsed = 0;
  arofdoubleM FX, FY;
  arofintM FNext;  // the vertex added to the same cell before this one; -1 for none
};
