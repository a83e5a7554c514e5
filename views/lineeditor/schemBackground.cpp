// The survey-line editor's backgrounds: a picture or ".sec" map file, a
// contour image of the stations' elevation or measured values, and the
// static web map of the plotted area, all drawn by one picture tool behind
// the stations and lines.
#include "views/map/PseudoSection2d.h"
#include "views/lineeditor/schem.h"

#include "chart/engine/panel/Chart.h"
#include "chart/series/PlotToolsImage.h"
#include "chart/series/Series.h"
#include "cad/picture/DXFImage.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Exceptions.h"

#include <cmath>
#include <memory>
#include <string>

TChartBackground TFormsurv::Background() { return {this, Chart1, FBackgroundImage, FBackgroundSeries}; }

void TFormsurv::PrepareBackgroundTool() { PrepareChartBackground(Background()); }

void TFormsurv::HideBackground() {
  // Kept for the next background, only not drawn.
  if (FBackgroundImage) FBackgroundImage->SetActive(false);
  Chart1->Invalidate();
}

void TFormsurv::SpeedButton8MouseDown(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
  if (Button != mbLeft) {
    HideBackground();
    return;
  }
  const TPoint At = Mouse ? Mouse->CursorPos() : TPoint{0, 0};
  if (PopupMenu2) PopupMenu2->Popup(At.X, At.Y);
}

void TFormsurv::SpeedButton10MouseDown(TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
  if (Button != mbLeft) {
    HideBackground();
    return;
  }
  // A failed request is reported as the event loop reports errors; the
  // background stays as it was.
  try {
    LoadWebMap();
  } catch (...) {
    Application->HandleException(this);
  }
  Chart1->Invalidate();
}

void TFormsurv::Map1Click(TObject*) {
  try {
    LoadBackgroundPicture();
  } catch (...) {
    Application->HandleException(this);
  }
  Chart1->Invalidate();
}

void TFormsurv::Topography1Click(TObject*) { ShowContourBackground(0); }
void TFormsurv::Obsdata1Click(TObject*) { ShowContourBackground(1); }

void TFormsurv::LoadBackgroundPicture() {
  auto Dialog = std::make_unique<TOpenDialog>(this);
  Dialog->SetFilter(BackgroundFileFilter(false));
  if (!Dialog->Execute()) return;
  LoadBackgroundFile(Dialog->FileName());
}

bool TFormsurv::LoadBackgroundFile(const std::string& FileName) {
  TChartAxis *Bottom = Chart1->BottomAxis(), *Left = Chart1->LeftAxis();
  const TBackgroundRect Preset{Bottom->Minimum(), Left->Minimum(), Bottom->Maximum(), Left->Maximum()};
  TBackgroundRect Rect;
  TPicture Picture;
  std::unique_ptr<TcdDXFImage> Drawing;
  const auto Say = [this](const std::string& Text) { SetStatusText(0, Text); };
  if (!ReadBackgroundPicture(FileName, Preset, Picture, Rect, Say, &Drawing)) return false;
  // A drawing is shown as the map shows it: from its recording where that
  // holds, else painted at the editor's scale; the picture is kept in the
  // tool's buffer for repaints of the same frame.
  const bool Shown = ShowReadBackground(Background(), FileName, Rect, Picture, std::move(Drawing), 1, Say);
  Chart1->Invalidate();
  return Shown;
}

void TFormsurv::LoadWebMap() {
  // The plotted rectangle through the stations' axes.
  LoadStaticMapBackground(Background(), "plot's", [this] {
    const TRect R = Chart1->PlotRect;
    return TBackgroundRect{Series1->XScreenToValue(R.Left), Series1->YScreenToValue(R.Top),
                           Series1->XScreenToValue(R.Right), Series1->YScreenToValue(R.Bottom)};
  });
}

bool TFormsurv::ShowContourBackground(Integer Kind) {
  FBackgroundKind = Kind;
  // Stations without an elevation (or without a measured value) take no part.
  TXYZPoints Points;
  Points.reserve(FPoints.size());
  for (const fdata& P : FPoints) {
    const Double V = Kind == 0 ? P.Z : P.Value;
    if (V != NoDataValue && std::isfinite(V)) Points.push_back({P.X, P.Y, V});
  }
  const bool Created = !FBackgroundImage;
  if (Created) PrepareBackgroundTool();
  BackgroundImageTool = FBackgroundImage;
  BackgroundExtentSeries = FBackgroundSeries;
  BackgroundOwner = this;
  BackgroundConfigure = TNotifyEvent(this, &TFormsurv::SetContourPalette);
  std::string Problem;
  const bool Shown = RenderContourBackground(Points, Problem);
  BackgroundConfigure = TNotifyEvent();
  if (!Shown) {
    if (Created) FBackgroundImage->SetActive(false);
    MessageDlg(std::string("No contour image of the stations' ") + (Kind == 0 ? "elevations" : "measured values") +
                   ": " + std::to_string(Points.size()) + " of " + std::to_string(FPoints.size()) +
                   " stations have one, and " + Problem + ". The background was not changed.",
               mtError, {mbOK}, 0);
    return false;
  }
  // The contour image runs downwards as the map's own picture does.
  FBackgroundImage->VertInverted = !Chart1->LeftAxis()->Inverted();
  FBackgroundSeries->ExcludeFromHorizRange = true;
  FBackgroundSeries->ExcludeFromVertRange = true;
  Chart1->Invalidate();
  return true;
}

void TFormsurv::SetContourPalette(TObject*) {
  TPseudoSection2d* M = ContourScratchMap;
  if (!M) return;
  M->FLevelCount = 30;
  TGradPalette* P = M->FFillPalette();
  if (FBackgroundKind == 1)
    P->Colors = {0x501900, 0xFF5725, 0x00B900, 0x00FFFF, 0x4848FF, 0xFF00FF};
  else
    P->Colors = {0x808080, 0xFFFFFF};
  P->Positions.clear();
  P->NormalizePositions();
  P->BuildTable();
  M->FShowIsolines = false;
  M->FLogColorScale = false;
}
