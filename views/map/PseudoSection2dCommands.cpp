// The map's commands, each from its menu item's number.
#include "views/map/PseudoSection2dCommands.h"
#include "views/map/MapFiles.h"
#include "views/map/PseudoSection2dBackground.h"
#include "views/map/PseudoSection2dLevels.h"
#include "views/map/PseudoSection2dTriangles.h"
#include "views/map/PseudoSetup.h"
#include "views/plangraphs/grsetfr.h"

#include "chart/editors/preview/PlotPrevi.h"
#include "chart/engine/axes/PlotEngineAxes.h"
#include "chart/engine/panel/PlotEnginePanel.h"
#include "chart/series/Series.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"

// Routes a menu number to the part of the map it concerns: the host for modes and redrawing, the
// levels, the background or the mesh. Switches that touch only the painted chart flip a flag and
// invalidate it, while a new colour scale needs its levels computed before the picture is redrawn.
// Background loads go through ChangeBackground, which reports their exceptions and refreshes the
// chart.
void TMapCommands::Execute(Integer Command) {
  switch (Command) {
    case miLogScale:
      SwitchLogScale();
      break;
    case miSmooth:
      if (!FHost.SetSmoothMode(!FHost.SmoothMode())) ShowMessage(FHost.MapStatusText());
      break;
    case miGridPoints: {
      TPointSeries* Nodes = FHost.GridNodes();
      Nodes->SetActive(!Nodes->Active());
      if (FHost.MapChartKind() == 1) FHost.RefreshGridNodes(false);
      break;
    }
    case miColorBar:
      FLevels.FShowColorBar = !FLevels.FShowColorBar;
      FChart->Invalidate();
      break;
    case miSetup:
      if (FHost.MapChartKind() >= 2) ShowSettingsDialog(FHost.PlanGraphs());
      else ShowContourSetup(&FSetup);
      break;
    case miPrintPreview:
      ShowPanelPrintPreview(FChart, FHost.PreviewPanel());
      break;
    case miSavePicture:
      TMapFiles(FChart).SavePicture();
      break;
    case miSaveXyz:
      // Vertices count from 1 and FNextVertex is the next free index, so 5 means that vertices 1
      // to 4 are in use.
      TMapFiles(FChart).SaveXYZ(FMesh.FVertices, FMesh.FNextVertex - 1);
      break;
    case miEqualScale:
      SwitchEqualScale();
      break;
    case miLoadBackground:
      ChangeBackground([this] { FBackground.Load(); });
      break;
    case miLoadWebMap:
      ChangeBackground([this] { FBackground.LoadStaticMap(); });
      break;
    case miRemoveBackground:
      // The tool is null until a background is first used; it is only switched off here, so a
      // later load can use it again.
      if (FBackground.FImage) FBackground.FImage->SetActive(false);
      FHost.AfterDrawMap(FChart);
      FChart->Invalidate();
      break;
    case miSurfer:
      // "Surfer not found !" when the outside contouring program is absent.
      TMapFiles(FChart).HandOver({FMesh.FVertices, FMesh.FNextVertex - 1, FMesh.FTriangles, FMesh.FTriangleCount,
                                  FLevels.LevelSet(), FLevels.FShowIsolines});
      break;
    default:
      break;
  }
}

void TMapCommands::SwitchLogScale() {
  const bool Was = FLevels.FLogColorScale;
  // Switching off ignores the limits, since the first operand is then false. Switching on with
  // FColorMin 0.5 and FUserMin -1 leaves the flag false, and the next line returns without a
  // redraw.
  FLevels.FLogColorScale = !FLevels.FLogColorScale && FLevels.FColorMin > 0 && FLevels.FUserMin > 0;
  if (FLevels.FLogColorScale == Was) return;
  FHost.ComputeLevels();
  FHost.RedrawMap(FChart);
}

void TMapCommands::SwitchEqualScale() {
  FEqualScale = !FEqualScale;
  FChart->LeftAxis()->EqualScale = FEqualScale ? 1 : 0;
  FChart->BottomAxis()->EqualScale = FEqualScale ? 1 : 0;
  FChart->Invalidate();
}

template <class TAction>
void TMapCommands::ChangeBackground(TAction Action) {
  try {
    Action();
  } catch (...) {
    // The call gets only the sender, so the exception can be reached only as the one this handler
    // is holding.
    Application->HandleException(FChart);
  }
  // Reached after success, a cancelled dialog and a failure alike.
  FHost.AfterDrawMap(FChart);
  FChart->Invalidate();
}
