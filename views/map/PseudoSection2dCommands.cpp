// The map popup menu: popping it up on a right click beside the plot, and
// its commands, run from the menu or by number (the main window's tool-bar
// buttons run the settings and the equal scale this way).
#include "views/map/PseudoSection2d.h"
#include "views/map/PseudoSetup.h"
#include "views/plangraphs/grsetfr.h"

#include "chart/editors/preview/PlotPrevi.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"

#include <memory>

void TPseudoSection2d::ChartMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                      Integer Y) {
  if (Button != mbRight || Shift.Contains(ssShift)) return;
  const TRect& R = PlotRect;
  if (R.Left <= X && X <= R.Right && R.Top <= Y && Y <= R.Bottom) return;  // the chart's own
  ShowMapMenu(Sender);
  MouseHandled = true;
}

void TPseudoSection2d::ShowMapMenu(TObject* Sender) {
  if (!PrepareMapMenu()) return;
  MouseHandled = true;
  if (auto* Chart = dynamic_cast<TPseudoSection2d*>(Sender)) FPopupChart = Chart;
  const TPoint At = Mouse->CursorPos();
  FMapMenu->Popup(At.X, At.Y);
  MouseHandled = true;
}

void TPseudoSection2d::MapMenuClick(TObject* Sender) {
  if (auto* Item = dynamic_cast<TMenuItem*>(Sender)) ExecuteCommand(Item->MenuIndex());
}

void TPseudoSection2d::ExecuteCommand(Integer Command) {
  switch (Command) {
    case miLogScale: {
      // Only for positive limits (the no-data value of an unset user limit
      // counts as positive).
      const bool Was = FLogColorScale;
      FLogColorScale = !FLogColorScale && FColorMin > 0 && FUserMin > 0;
      if (FLogColorScale != Was) {
        ComputeLevels();
        RedrawMap(this);
      }
      break;
    }
    case miSmooth:
      if (!SetSmoothMode(!FUseOpenGL)) ShowMessage(FStatusText);
      break;
    case miGridPoints:
      FGridNodeSeries->SetActive(!FGridNodeSeries->Active());
      if (FChartKind == 1) RefreshGridNodes(false);
      break;
    case miColorBar:
      FShowColorBar = !FShowColorBar;
      Invalidate();
      break;
    case miSetup:
      if (FChartKind >= 2) ShowSettingsDialog(*FPlanGraphs);
      else ShowContourSetup(this);
      break;
    case miPrintPreview:
      ShowPanelPrintPreview(this, FPopupChart ? FPopupChart : this);
      break;
    case miSavePicture:
      SaveMapPicture();
      break;
    case miSaveXyz:
      SaveMapXYZFile();
      break;
    case miEqualScale:
      FEqualScale = !FEqualScale;
      LeftAxis()->EqualScale = FEqualScale ? 1 : 0;
      BottomAxis()->EqualScale = FEqualScale ? 1 : 0;
      Invalidate();
      break;
    case miLoadBackground:
      try {
        LoadBackground();
      } catch (...) {
        Application->HandleException(this);
      }
      AfterDrawMap(this);
      Invalidate();
      break;
    case miLoadWebMap:
      // A failed request is reported as the event loop reports errors; the
      // background stays as it was.
      try {
        LoadStaticMap();
      } catch (...) {
        Application->HandleException(this);
      }
      AfterDrawMap(this);
      Invalidate();
      break;
    case miRemoveBackground:
      if (FBackgroundImage) FBackgroundImage->SetActive(false);
      AfterDrawMap(this);
      Invalidate();
      break;
    case miSurfer:
      SendToSurfer();
      break;
    default:
      break;
  }
}
