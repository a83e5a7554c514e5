// Point tables as a background: a scratch contour map draws the points'
// contour image, which the background's picture tool then shows. The one
// part of the background that needs the contour map itself.
#include "views/map/PseudoSection2dBackground.h"
#include "views/map/PseudoSection2d.h"

#include "platform/controls/Forms.h"
#include "platform/graphics/Metafile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

TChartImageTool* BackgroundImageTool = nullptr;
TPointSeries* BackgroundExtentSeries = nullptr;
TComponent* BackgroundOwner = nullptr;
TNotifyEvent BackgroundConfigure;
TPseudoSection2d* ContourScratchMap = nullptr;

namespace {

// The scratch map's contour image of the points; false with the reason
// when it makes none.
bool RenderScratchMap(const TXYZPoints& Points, std::string& Problem) {
  if (!ContourScratchMap) ContourScratchMap = new TPseudoSection2d(Application);
  TPseudoSection2d* M = ContourScratchMap;
  // Its picture is handed to the background tool: a recording.
  M->FRecordPicture = true;
  const std::vector<bool> Keep = SeparatePoints(Points);
  M->RestartVertices();
  M->ReserveVertices(Points.size());
  for (size_t I = 0; I < Points.size(); ++I)
    if (Keep[I]) M->AddPoint("", 0, Points[I].x, Points[I].y, Points[I].value);
  const Integer Used = M->FNextVertex - 1;
  if (Used < 3) {
    Problem = "only " + std::to_string(Used) + " of its points lie apart and have values; a contour image needs 3";
    return false;
  }
  if (BackgroundConfigure) BackgroundConfigure(nullptr);
  M->BuildTriangles(true);
  if (M->FTriangleCount < 1) {
    Problem = "its points make no triangles" +
              (M->TriangulationNote().empty() ? std::string() : " (" + M->TriangulationNote() + ")");
    return false;
  }
  M->ComputeLevels();
  M->RedrawMap(M);
  if (!M->FMapImage->Picture()->Graphic()) {
    Problem = "its points make no contour image";
    return false;
  }
  return true;
}

// The scratch map's picture into the hand-over tool, its extent into the
// hand-over series.
void PlaceScratchPicture(const TXYZPoints& Points) {
  Double MinX = 1e19, MaxX = -1e19, MinY = 1e19, MaxY = -1e19;
  for (const TXYZPoint& P : Points) {
    if (!std::isfinite(P.x) || !std::isfinite(P.y)) continue;
    MinX = std::min(MinX, P.x);
    MaxX = std::max(MaxX, P.x);
    MinY = std::min(MinY, P.y);
    MaxY = std::max(MaxY, P.y);
  }
  BackgroundImageTool->SetSeries(BackgroundExtentSeries);
  BackgroundImageTool->Picture()->Assign(ContourScratchMap->FMapImage->Picture());
  if (auto* Shown = dynamic_cast<TMetafile*>(BackgroundImageTool->Picture()->Graphic())) Shown->SetModified(true);
  BackgroundExtentSeries->ClearPoints();
  BackgroundExtentSeries->AppendXY(MinX, MinY, "", clDefault);
  BackgroundExtentSeries->AppendXY(MaxX, MaxY, "", clDefault);
  BackgroundImageTool->SetActive(true);
}

}  // namespace

bool RenderContourBackground(const TXYZPoints& Points, std::string& Problem) {
  if (!RenderScratchMap(Points, Problem)) return false;
  if (!BackgroundImageTool || !BackgroundExtentSeries) {
    TCustomAxisPanel* Chart = BackgroundImageTool ? BackgroundImageTool->ParentChart() : nullptr;
    if (!BackgroundExtentSeries) {
      BackgroundExtentSeries = new TPointSeries(BackgroundOwner);
      if (Chart) BackgroundExtentSeries->SetParentChart(Chart);
    }
    if (!BackgroundImageTool) BackgroundImageTool = new TChartImageTool(BackgroundOwner);
  }
  PlaceScratchPicture(Points);
  return true;
}

bool TMapBackground::ShowPoints(const TXYZPoints& Points, std::string& Problem) {
  if (Points.size() <= 6) {
    Problem = "it holds " + std::to_string(Points.size()) + " points; a contour image needs at least 7";
    return false;
  }
  // Always white to black in 30 bands without isolines, whatever the line
  // editor's image set up last.
  delete ContourScratchMap;
  ContourScratchMap = new TPseudoSection2d(Application);
  TPseudoSection2d* M = ContourScratchMap;
  M->FLevelCount = 30;
  M->FShowIsolines = false;
  M->FFillPalette()->Colors = {static_cast<Integer>(clWhite), static_cast<Integer>(clBlack)};
  M->FFillPalette()->Positions = {0, 100};
  M->FFillPalette()->BuildTable();
  M->FLogColorScale = false;
  BackgroundConfigure = TNotifyEvent();
  const bool Made = RenderScratchMap(Points, Problem);
  if (Made) {
    Prepare();
    // The scratch map's metafile runs downwards as the map's own does.
    FImage->VertInverted = !FChart->LeftAxis()->Inverted();
    BackgroundImageTool = FImage;
    BackgroundExtentSeries = FSeries;
    PlaceScratchPicture(Points);
    BackgroundImageTool = nullptr;
    BackgroundExtentSeries = nullptr;
  }
  delete ContourScratchMap;
  ContourScratchMap = nullptr;
  return Made;
}
