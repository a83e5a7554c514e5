// The map's background: the picture tool and its series, and the static web
// map placed behind the contour map.
#include "views/PseudoSection2d.h"
#include "views/orbiskmaps.h"
#include "views/utmun.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"

#include <memory>
#include <vector>

void TPseudoSection2d::PrepareBackgroundTool() {
  if (!FBackgroundImage) {
    FBackgroundImage = new TChartImageTool(this);
    FBackgroundImage->SetParentChart(this);
    FBackgroundSeries = new TPointSeries(this);
    FBackgroundSeries->SetParentChart(this);
    FBackgroundSeries->Pointer()->SetVisible(false);
    FBackgroundSeries->SetShowInLegend(false);
    FBackgroundImage->SetSeries(FBackgroundSeries);
    // First in the list: drawn before every other tool.
    TChartTools* List = Tools();
    std::vector<TPlotCustomTool*> Others;
    for (Integer I = 0; I < List->Count(); ++I)
      if (List->ToolAt(I) != FBackgroundImage) Others.push_back(List->ToolAt(I));
    for (TPlotCustomTool* Tool : Others) {
      List->RemoveRaw(Tool);
      List->AppendRaw(Tool);
    }
  }
  FBackgroundImage->VertInverted = LeftAxis()->Inverted();
  FBackgroundSeries->ClearPoints();
  FBackgroundSeries->ExcludeFromHorizRange = true;
  FBackgroundSeries->ExcludeFromVertRange = true;
}

void TPseudoSection2d::LoadStaticMap() {
  TStaticMapService Service;
  std::string Problem;
  if (!ReadStaticMapService(Service, Problem)) {
    MessageDlg(Problem, mtInformation, {mbOK}, 0);
    return;
  }
  if (!utmfrm) utmfrm = CreateForm<Tutmfrm>(Application);
  utmfrm->SpinEdit1->SetValue(UtmZone);
  utmfrm->DrawZones();
  utmfrm->ShowModal();
  const Integer Zone = utmfrm->SpinEdit1->Value();
  if (Zone == 0) {
    MessageDlg("There is no UTM zone 0: give 1 to 60 north of the equator, -1 to -60 south of it. "
               "The background was not changed.",
               mtError, {mbOK}, 0);
    return;
  }
  UtmZone = Zone;
  const Double F = utmfrm->CheckBox1->Checked() ? 1000 : 1;
  // The plotted rectangle in map units, and its size in pixels.
  const TRect R = PlotRect;
  const Double X0 = BottomAxis()->PixelToValue(R.Left), Y0 = LeftAxis()->PixelToValue(R.Top);
  const Double X1 = BottomAxis()->PixelToValue(R.Right), Y1 = LeftAxis()->PixelToValue(R.Bottom);
  const Integer Width = BottomAxis()->ScaleLength(), Height = LeftAxis()->ScaleLength();
  if (Width <= 0 || Height <= 0) return;  // nothing plotted, nothing to fetch
  // Fetched and cropped before anything changes: a failed request leaves the
  // background as it was.
  const std::unique_ptr<TBitmap> Picture =
      GetStaticMapBitmap(Service, Width, Height, Zone, X0 * F, Y0 * F, X1 * F, Y1 * F);
  if (!Picture || Picture->Empty()) {
    MessageDlg("The web map service's road map shows no path between the map's corners, so the satellite "
               "picture cannot be placed. The background was not changed.",
               mtError, {mbOK}, 0);
    return;
  }
  PrepareBackgroundTool();
  FBackgroundSeries->AppendXY(X0, Y0, "", clDefault);
  FBackgroundSeries->AppendXY(X1, Y1, "", clDefault);
  FBackgroundImage->SetSeries(FBackgroundSeries);
  FBackgroundImage->SetActive(true);
  FBackgroundImage->Picture()->Assign(Picture.get());
}
