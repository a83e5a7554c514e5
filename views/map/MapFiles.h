#pragma once
// The files the contour map writes from its menu: the chart's picture, its
// stations as an XYZ table, and the exchange files of the hand-over to the
// outside contouring program, with that program driven over them
// (MapFilesHandOver.cpp).
#include "views/map/PseudoSection2dFiles.h"

#include "survey/PseudoSection2dTriangulation.h"

#include <string>

class TCustomAxisPanel;

// What the hand-over writes: vertices 1..Count, triangles 1..TriangleCount,
// the levels with their colours, and whether isolines are drawn.
struct TMapHandOver {
  const ar3d& Vertices;
  Integer Count;
  const TMapTriangles& Triangles;
  Integer TriangleCount;
  TMapLevelSet Levels;
  bool ShowIsolines;
};

// The map's files, written through the save dialogs (owned by the chart) or
// beside the executable; every file through a temporary one, so that a
// failed save keeps the old file whole.
class TMapFiles {
public:
  explicit TMapFiles(TCustomAxisPanel* Chart) : FChart(Chart) {}

  // The chart at its own size as a bitmap or PNG file the user names.
  void SavePicture();
  // Vertices 1..Count (their measured values) as an XYZ table the user
  // names; a bare name gets ".dat".
  void SaveXYZ(const ar3d& Vertices, Integer Count);
  // The outline, levels and points written beside the executable
  // ("tmp.bln", "tmp.lvl", "tmp.dat") and handed to the outside contouring
  // program through its automation server; nothing while the chart is
  // hidden, a message when there is no map. "Surfer not found !" when the
  // program is absent.
  void HandOver(const TMapHandOver& Map);

private:
  TCustomAxisPanel* FChart;
};

// The hand-over's grid size for FNextVertex (the vertex count plus one):
// 10 x its square root within 30..200, rounded half to even.
Integer HandOverGridSize(Integer NextVertex);
// The class name the outside contouring program's server is registered by.
extern const char* const ContouringServerClass;
// Drives the outside program: grids the data file, draws the filled contour
// map with the level colours and lays the blanking outline over it. False
// (after the message) when its server cannot be reached.
bool DrawInSurfer(const TMapLevelSet& Levels, bool ShowIsolines, Integer Columns, Integer Rows,
                  const std::string& DataFile, const std::string& BlankingFile, const std::string& LevelFile,
                  Integer ZColumn);
