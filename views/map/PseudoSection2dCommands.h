#pragma once
// The map's commands: what each item of the map popup menu (TMapCommand,
// PseudoSection2dMenu.h) does, run from the menu or by number (the main
// window's tool-bar buttons run the settings and the equal scale this way).
// TMapCommands drives the collaborators the commands concern (the colours
// and levels, the background, the mesh) and asks the map itself only what
// TMapCommandHost names; the setup dialog it opens sees the map as a
// TContourSetupTarget (PseudoSetup.h).
#include "views/map/PseudoSection2dMenu.h"

#include <string>

class setting;
class TContourSetupTarget;
class TCustomAxisPanel;
class TCustomPlotPanel;
class TMapBackground;
class TMapLevels;
class TMapMesh;
class TPointSeries;

// What the commands ask of the map itself; the contour map implements it.
class TMapCommandHost {
public:
  // 1 contour map, 2 plan graphs, 3 points map.
  virtual Integer MapChartKind() const = 0;
  // The levels from the colour limits; the map picture drawn again; what
  // follows a drawing of the chart (the background's share of the picture).
  virtual void ComputeLevels() = 0;
  virtual void RedrawMap(TObject* Sender) = 0;
  virtual void AfterDrawMap(TObject* Sender) = 0;
  // Smooth mode on or off; false (the status text says why) when it is not
  // available.
  virtual bool SmoothMode() const = 0;
  virtual bool SetSmoothMode(bool On) = 0;
  virtual const std::string& MapStatusText() const = 0;
  // The series of the grid points, and its points made again from the mesh.
  virtual TPointSeries* GridNodes() const = 0;
  virtual void RefreshGridNodes(bool Rebuild) = 0;
  // The renderer of the plan graphs and the points map, whose settings
  // dialog "Settings" opens for those kinds.
  virtual setting& PlanGraphs() = 0;
  // The chart the print preview shows: the one the menu last popped up on,
  // or the map.
  virtual TCustomPlotPanel* PreviewPanel() = 0;

protected:
  ~TMapCommandHost() = default;
};

class TMapCommands {
public:
  TMapCommands(TCustomAxisPanel* Chart, TMapCommandHost& Host, TContourSetupTarget& Setup, TMapLevels& Levels,
               TMapBackground& Background, const TMapMesh& Mesh)
      : FChart(Chart), FHost(Host), FSetup(Setup), FLevels(Levels), FBackground(Background), FMesh(Mesh) {}
  TMapCommands(const TMapCommands&) = delete;
  TMapCommands& operator=(const TMapCommands&) = delete;

  // Runs command 0..12 (TMapCommand); other numbers do nothing.
  void Execute(Integer Command);
  // The "X:Y=1:1" command's switch (both axes at one scale).
  bool FEqualScale = false;

private:
  // Log scale only for positive limits (the no-data value of an unset user
  // limit counts as positive).
  void SwitchLogScale();
  void SwitchEqualScale();
  // Runs a background command, reporting a failure as the event loop
  // reports errors (the background stays as it was), then redraws.
  template <class TAction>
  void ChangeBackground(TAction Action);

  TCustomAxisPanel* FChart;
  TMapCommandHost& FHost;
  TContourSetupTarget& FSetup;
  TMapLevels& FLevels;
  TMapBackground& FBackground;
  const TMapMesh& FMesh;
};
