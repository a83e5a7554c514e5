// The hand-over to the outside contouring program: the exchange files beside
// the executable, and the program driven through its automation server
// (early-bound calls by method number, late-bound ones on its contour layer).
#include "views/map/MapFiles.h"

#include "chart/engine/panel/Chart.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/services/Automation.h"

#include <algorithm>
#include <cmath>

// Turns the chart's map into a drawing in the outside program. HandOver checks that there is a
// map, writes outline, levels and stations to three files and passes their names to DrawInSurfer
// along with the level colours. DrawInSurfer connects, has the stations gridded into a fourth
// file, builds the contour map from that grid and then adds the outline as a second map. The order
// matters: each step reads a file or uses an object that an earlier one made.
const char* const ContouringServerClass = "Surfer.Application";

namespace {

// A method number means something only together with its interface: 21 is called on both
// IPlotDocument and IShape below, 11 on both IShape and IAxis. Change the two as a pair.
const std::string IApplication = "{B2933401-9788-11D2-9780-00104B6D9C80}";
const std::string IDocuments = "{B2933402-9788-11D2-9780-00104B6D9C80}";
const std::string IPlotDocument = "{B2933404-9788-11D2-9780-00104B6D9C80}";
const std::string IWindows = "{B2933408-9788-11D2-9780-00104B6D9C80}";
const std::string IShape = "{B293340D-9788-11D2-9780-00104B6D9C80}";
const std::string IFillFormat = "{B2933411-9788-11D2-9780-00104B6D9C80}";
const std::string IMapFrame = "{B293341D-9788-11D2-9780-00104B6D9C80}";
const std::string IAxis = "{B293341F-9788-11D2-9780-00104B6D9C80}";

// ExtractFilePath keeps the trailing separator, so the bare name can be appended directly.
std::string ExchangeFile(const std::string& Name) { return ExtractFilePath(Application->ExeName()) + Name; }

using V = TAutoValue;

void Put(const TAutoObjectPtr& O, const std::string& Path, const TAutoValue& Value) {
  // "A.B.C" := Value: every part but the last read as an object.
  TAutoObjectPtr Target = O;
  // For "Fill.ForeColor" the dot is at 4: "Fill" is fetched as an object, Start becomes 5 and
  // "ForeColor" is set on it. A path without a dot skips the loop and is set on O itself.
  size_t Start = 0;
  for (size_t Dot; (Dot = Path.find('.', Start)) != std::string::npos; Start = Dot + 1)
    Target = Target->GetObject(Path.substr(Start, Dot - Start));
  Target->Put(Path.substr(Start), Value);
}

}  // namespace

Integer HandOverGridSize(Integer NextVertex) {
  // The inner max keeps a negative count away from sqrt, which would give NaN. Up to 9 the result
  // stays at 30, from 400 on at 200; 101 gives 100.499, so 100.
  const Double N = std::min(std::max(10 * std::sqrt(static_cast<Double>(std::max<Integer>(NextVertex, 0))), 30.0), 200.0);
  return static_cast<Integer>(std::nearbyint(N));
}

void TMapFiles::HandOver(const TMapHandOver& Map) {
  if (!FChart->Visible()) return;
  // Checked before anything is written, so that a refused hand-over leaves the exchange files of
  // the last one as they were.
  if (Map.TriangleCount < 1 || Map.Levels.Levels.empty()) {
    ShowMessage("There is no contour map to hand over.");
    return;
  }
  const std::string Bln = ExchangeFile("tmp.bln"), Lvl = ExchangeFile("tmp.lvl"), Dat = ExchangeFile("tmp.dat");
  WriteBlankingFile(Bln, Map.Vertices, Map.Count, Map.Triangles, Map.TriangleCount);
  WriteLevelFile(Lvl, Map.Levels);
  WriteXYZFile(Dat, Map.Vertices, Map.Count);
  // Count is the last used index, while the grid size is reckoned from the next free one: 100
  // stations pass 101 and get a grid of 100 by 100.
  const Integer N = HandOverGridSize(Map.Count + 1);
  DrawInSurfer(Map.Levels, Map.ShowIsolines, N, N, Dat, Bln, Lvl, 3);
}

bool DrawInSurfer(const TMapLevelSet& Levels, bool ShowIsolines, Integer Columns, Integer Rows,
                  const std::string& DataFile, const std::string& BlankingFile, const std::string& LevelFile,
                  Integer ZColumn) {
  // Connected before every hand-over (a running server hands out its one
  // application object).
  TAutoObjectPtr App;
  // Only the connection is guarded; an error raised by a later call passes on to the caller.
  try {
    App = ConnectAutomationServer(ContouringServerClass);
  } catch (const EOleSysError&) {
    MessageDlg("Surfer not found !", mtError, {mbOK}, 0);
    return false;
  }
  const TAutoObjectPtr Docs = App->CallObject(IApplication, 17, {});
  const TAutoObjectPtr Plot = Docs->CallObject(IDocuments, 12, {V::Int(1)});
  App->Call(IApplication, 58, {V::Int(1)});

  // The data's extent. Kept in double: single precision would move a
  // northing of 6,123,456.7 m by some 0.2 m and could cut edge stations out
  // of the grid. (The z limits are not passed on.)
  Double X0 = 1e10, X1 = -1e10, Y0 = 1e10, Y1 = -1e10;
  // Read back from the file that the server grids, so the limits match the values as written, with
  // their rounding. The inverted start values let the first point set both ends.
  for (const TXYZPoint& P : ReadXYZFile(DataFile)) {
    X0 = std::min(X0, P.x);
    X1 = std::max(X1, P.x);
    Y0 = std::min(Y0, P.y);
    Y1 = std::max(Y1, P.y);
  }
  const std::string GridFile = ExtractFilePath(DataFile) + "tmp.grd";
  // The arguments go by position, 57 in all, with GridFile as the 50th. Adding or dropping one
  // shifts all that follow.
  TAutoArgs Grid = {V::Of(DataFile), V::Int(1), V::Int(2), V::Int(ZColumn), V::Of(false), V::Byte1(15),
                    V::Money(100), V::Money(100), V::Int4(Columns), V::Int4(Rows), V::Of(X0), V::Of(X1),
                    V::Of(Y0), V::Of(Y1), V::Byte1(9), V::Of(false), V::Of(false), V::Byte1(0)};
  // Appends Count default values that hold the places of arguments not given here.
  auto Empty = [&Grid](int Count) { Grid.insert(Grid.end(), static_cast<size_t>(Count), TAutoValue{}); };
  Empty(4);
  Grid.push_back(V::Of(false));
  Empty(3);
  Grid.push_back(V::Byte1(1));
  Grid.push_back(V::Byte1(0));
  Empty(6);
  for (int I = 0; I < 4; ++I) Grid.push_back(V::Byte1(0));
  Grid.push_back(V::Byte1(1));
  Empty(10);
  Grid.push_back(V::Of(GridFile));
  Grid.push_back(V::Int(1));
  Empty(6);
  // Must come before the map is created below, which opens the grid file named here.
  App->Get("GridData", Grid);

  const TAutoObjectPtr Shapes = Plot->CallObject(IPlotDocument, 21, {});
  const TAutoObjectPtr Frame = Shapes->CallObject(IShape, 21, {V::Of(GridFile)});
  Frame->Call(IMapFrame, 13, {V::Of(false)});
  const TAutoObjectPtr Axes = Frame->CallObject(IMapFrame, 30, {});
  Axes->CallObject(IAxis, 11, {V::Int(1)})->Call(IAxis, 32, {V::Of(std::string("X"))});
  Axes->CallObject(IAxis, 11, {V::Int(3)})->Call(IAxis, 32, {V::Of(std::string("Z"))});

  const TAutoObjectPtr Layer = Frame->CallObject(IMapFrame, 31, {})->CallObject(IShape, 11, {V::Int(1)});
  Put(Layer, "SmoothContours", V::Int(4));
  // Fill and colour scale stay off while the levels are loaded and coloured, and are turned on
  // again after the loop.
  Put(Layer, "FillContours", V::Of(false));
  Put(Layer, "ShowColorScale", V::Of(false));
  // Loaded before the loop, which formats the items by index and so relies on the file holding the
  // same levels in the same order as Levels.
  Layer->GetObject("Levels")->Get("LoadFile", {V::Of(LevelFile)});
  const size_t Count = Levels.Levels.size();
  const TAutoObjectPtr LevelList = Layer->GetObject("Levels");
  for (size_t I = 0; I < Count; ++I) {
    // The server's items count from 1: Levels.Levels[0] is item 1.
    const TAutoObjectPtr Item = LevelList->GetObject("Item", {V::Int(static_cast<Integer>(I + 1))});
    // Levels beyond the end of the fill colours keep the colour the server gave them.
    if (I < Levels.FillColors.size()) Put(Item, "Fill.ForeColor", V::Int(Levels.FillColors[I]));
    // A short list repeats its last colour: with 3 colours, levels 3 and 4 (from 0) both take
    // index 2.
    if (!Levels.LineColors.empty())
      Put(Item, "Line.ForeColor", V::Int(Levels.LineColors[std::min(I, Levels.LineColors.size() - 1)]));
    // A line is drawn only if isolines are on and the level has its own flag set; a missing flag
    // counts as not set.
    if (!ShowIsolines || I >= Levels.LineFlags.size() || !Levels.LineFlags[I])
      Put(Item, "Line.Style", V::Of(std::string("invisible")));
    Put(Item, "ShowLabel", V::Of(false));
  }
  Put(Layer, "BlankFill.ForeColor", V::Int(0xFFFFFF));
  Put(Layer, "BlankFill.Pattern", V::Of(std::string("solid")));
  Frame->CallObject(IMapFrame, 38, {})->Call(IFillFormat, 10, {V::Int(Levels.FillColors.empty() ? 0 : Levels.FillColors[0])});
  Frame->CallObject(IMapFrame, 38, {})->Call(IFillFormat, 14, {V::Of(std::string("solid"))});
  Put(Layer, "FillContours", V::Of(true));
  Put(Layer, "ShowColorScale", V::Of(true));
  Put(Layer, "Visible", V::Of(true));
  App->CallObject(IApplication, 16, {})->Call(IWindows, 33, {V::Int(1)});
  Put(Layer, "ColorScale.FirstLabel", V::Int(1));

  // The inner quotes are part of the option text passed to the server.
  const TAutoObjectPtr Outline =
      Shapes->CallObject(IShape, 20, {V::Of(BlankingFile), V::Of(std::string("\"Defaults=1,AreasToCurves=0\""))});
  Outline->Call(IMapFrame, 13, {V::Of(false)});
  const TAutoObjectPtr OutlineAxes = Outline->CallObject(IMapFrame, 30, {});
  auto Plain = [](const TAutoObjectPtr& Axis) {
    Axis->Call(IAxis, 44, {V::Of(false)});
    Axis->Call(IAxis, 58, {V::Int(0), V::Int(0)});
  };
  for (Integer A : {1, 2, 3, 4}) Plain(OutlineAxes->CallObject(IAxis, 11, {V::Int(A)}));
  // On the contour map only axes 2 and 4 are treated so; 1 and 3 carry the texts set above.
  for (Integer A : {2, 4}) Plain(Axes->CallObject(IAxis, 11, {V::Int(A)}));
  const TAutoObjectPtr OutlineLayer = Outline->CallObject(IMapFrame, 31, {})->CallObject(IShape, 11, {V::Int(1)});
  Put(OutlineLayer, "Fill.ForeColor", V::Int(0xFFFFFF));
  Put(OutlineLayer, "Fill.Pattern", V::Of(std::string("solid")));
  // Undoes the false passed to the same method after each map was created, now that both are fully
  // set up.
  Frame->Call(IMapFrame, 13, {V::Of(true)});
  Outline->Call(IMapFrame, 13, {V::Of(true)});
  return true;
}
