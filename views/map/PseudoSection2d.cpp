// The contour map chart: construction and defaults, the chart kinds, the
// mouse (the popup menu on a right click beside the plot) and the status
// text, the legend's place and the picture's transparency, the dense
// markers, and the settings string gathered and applied. Each topic's state
// and logic is a collaborator's (mesh, levels, picture, menu, commands,
// background), which the chart holds and forwards to.
#include "views/map/PseudoSection2d.h"
#include "views/map/DynGdiPlus.h"
#include "views/map/PseudoSection2dContours.h"

#include "survey/Supermath2d.h"

#include "chart/engine/series/PlotSeriesPaintLook.h"
#include "chart/series/PlotLegendScrollBar.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/FileNames.h"
#include "platform/services/Printers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

Double MetafileUnitFactor = 1.0;

Double MeasureMetafileUnitFactor() {
  TMetafile Metafile;
  Metafile.SetWidth(100000);
  Metafile.SetHeight(100000);
  { TMetafileCanvas Canvas(&Metafile, nullptr); }
  return Metafile.Width() / 100000.0;
}

namespace {

void NameFont(TPlotFont* Font, const std::string& Name, Integer Size) {
  Font->SetName(Name);
  Font->SetSize(Size);
}

// A point series of the map: black pointers of one size and shape, kept out
// of the axes' automatic ranges.
TPointSeries* NewMarkerSeries(TPseudoSection2d* Chart, Integer Size, TSeriesPointerStyle Style) {
  auto* S = new TPointSeries(Chart);
  S->SetParentChart(Chart);
  S->Pointer()->SetVisible(true);
  S->Pointer()->SetHorizSize(Size);
  S->Pointer()->SetVertSize(Size);
  S->Pointer()->SetStyle(Style);
  S->Pointer()->ChangePointerColor(clBlack);
  S->ExcludeFromHorizRange = true;
  S->ExcludeFromVertRange = true;
  return S;
}

}  // namespace

TPseudoSection2d::TPseudoSection2d(TComponent* AOwner)
    : TChart(AOwner),
      FMesh(std::make_unique<TMapMesh>()),
      FVertices(FMesh->FVertices),
      FNextVertex(FMesh->FNextVertex),
      FPointsChanged(FMesh->FPointsChanged),
      FTriangles(FMesh->FTriangles),
      FTriangleCount(FMesh->FTriangleCount),
      FTriangleCountWork(FMesh->FTriangleCountWork),
      FMapMinX(FMesh->FMapMinX),
      FMapMaxX(FMesh->FMapMaxX),
      FMapMinY(FMesh->FMapMinY),
      FMapMaxY(FMesh->FMapMaxY),
      FMapSpanX(FMesh->FMapSpanX),
      FMapSpanY(FMesh->FMapSpanY),
      FScaleX(FMesh->FScaleX),
      FScaleY(FMesh->FScaleY),
      FMetafileWidth(FMesh->FMetafileWidth),
      FMetafileHeight(FMesh->FMetafileHeight),
      FLevelsTopic(std::make_unique<TMapLevels>()),
      FLevelCount(FLevelsTopic->FLevelCount),
      FColorMax(FLevelsTopic->FColorMax),
      FColorMin(FLevelsTopic->FColorMin),
      FUserMax(FLevelsTopic->FUserMax),
      FUserMin(FLevelsTopic->FUserMin),
      FRobustMax(FLevelsTopic->FRobustMax),
      FRobustMin(FLevelsTopic->FRobustMin),
      FFixedLimits(FLevelsTopic->FFixedLimits),
      FShowIsolines(FLevelsTopic->FShowIsolines),
      FLogColorScale(FLevelsTopic->FLogColorScale),
      FShowColorBar(FLevelsTopic->FShowColorBar),
      FCustomLevels(FLevelsTopic->FCustomLevels),
      FLevels(FLevelsTopic->FLevels),
      FFlatValue(FLevelsTopic->FFlatValue),
      FLevelLines(FLevelsTopic->FLevelLines),
      FFillColors(FLevelsTopic->FFillColors),
      FLineColors(FLevelsTopic->FLineColors),
      FLineStyles(FLevelsTopic->FLineStyles),
      FColorBarTitle(FLevelsTopic->FColorBarTitle),
      FNamedColours(FLevelsTopic->FNamedColours),
      FPicture(std::make_unique<TMapPicture>(
          this, FMapImage, FExtentSeries,
          TMapPictureSource{FChartKind,
                            FMesh->FVertices,
                            FMesh->FNextVertex,
                            FMesh->FTriangles,
                            FMesh->FTriangleCount,
                            FMesh->FMapMinX,
                            FMesh->FMapMinY,
                            FMesh->FScaleX,
                            FMesh->FScaleY,
                            FMesh->FMetafileWidth,
                            FMesh->FMetafileHeight,
                            MetafileUnitFactor,
                            FLevelsTopic->FLevelCount,
                            FLevelsTopic->FLevels,
                            FLevelsTopic->ContourValuesInUse(),
                            FLevelsTopic->FFillColors,
                            FLevelsTopic->FLineColors,
                            FLevelsTopic->FLevelLines,
                            FLevelsTopic->FShowIsolines,
                            FLevelsTopic->FColorMin,
                            FLevelsTopic->FColorMax,
                            FLevelsTopic->FLogColorScale,
                            [this] { ComputeLevels(); },
                            [this]() -> const std::string& { return TriangulationNote(); },
                            [this](Double& MinX, Double& MaxX, Double& MinY, Double& MaxY) {
                              return PlotExtent(MinX, MaxX, MinY, MaxY);
                            },
                            [this] { UpdateMapScale(); },
                            [this] { return FFillPalette(); }},
          [this](const std::string& Text) { Say(Text); })),
      FRecordingSide(FPicture->FRecordingSide),
      FRecordPicture(FPicture->FRecordPicture),
      FNoMapText(FPicture->FNoMapText),
      FUseOpenGL(FPicture->FUseOpenGL),
      FBackgroundTopic(std::make_unique<TMapBackground>(this, [this](const std::string& Text) { Say(Text); })),
      FBackgroundImage(FBackgroundTopic->FImage),
      FBackgroundSeries(FBackgroundTopic->FSeries),
      FMenuTopic(std::make_unique<TMapMenu>()),
      FCommands(std::make_unique<TMapCommands>(this, *this, *this, *FLevelsTopic, *FBackgroundTopic, *FMesh)),
      FMouseZone(FMenuTopic->FZone),
      FMapMenu(FMenuTopic->FMenu),
      FEqualScale(FCommands->FEqualScale) {
  if (ComponentState().Contains(csDesigning)) return;
  // The series' paint asks the map that paints it (a points view's window).
  if (!SeriesPaintLook)
    SeriesPaintLook = [](TChartSeries* Series, Integer Painted) {
      auto* Map = Series ? dynamic_cast<TPseudoSection2d*>(Series->ParentChart()) : nullptr;
      return Map && Map->PointsPaintLook(Series, Painted);
    };
  for (auto* Curves : {&FCurves1, &FCurves2}) {
    *Curves = std::make_unique<multigraph>();
    (*Curves)->InitDefaults();
    (*Curves)->SetChart(this);
  }
  FPlanGraphs = std::make_unique<setting>();
  FPlanGraphs->FChart = this;
  MetafileUnitFactor = MeasureMetafileUnitFactor();
  AcquireGdiPlus();
  FHoldsGdiPlus = true;
  FLevelsTopic->MakePalettes();

  // The invisible series whose two points span the map picture.
  FExtentSeries = new TPointSeries(this);
  FExtentSeries->SetParentChart(this);
  FExtentSeries->Pointer()->SetVisible(false);
  FExtentSeries->SetShowInLegend(false);

  FMapImage = new TChartImageTool(this);
  FMapImage->SetParentChart(this);
  FMapImage->SetSeries(FExtentSeries);
  // The picture's first row lies at the lowest y. A repaint of an unchanged
  // map blits the tool's raster instead of replaying every triangle.
  FMapImage->VertInverted = true;
  FMapImage->BufferMetafile = true;
  FMapImage->PaintBuffer = [this](HDC Dc, const TRect& Frame) { return PaintMapPicture(Dc, Frame); };

  NameFont(Legend()->Font(), "small fonts", 7);
  if (Legend()->Shadow()) Legend()->Shadow()->SetBothSizes(0);
  Legend()->SetCheckBoxes(true);
  LeftAxis()->SetLabelsSeparation(30);
  BottomAxis()->SetLabelsSeparation(30);
  BottomAxis()->SetLabelStyle(talValue);

  FGridNodeSeries = NewMarkerSeries(this, 2, psCircle);
  TSeriesMarks* Marks = FGridNodeSeries->Marks();
  Marks->SetVisible(false);
  Marks->SetStyle(smsLabel);
  Marks->SetTransparent(true);
  Marks->Font()->SetColor(clBlack);
  NameFont(Marks->Font(), "small fonts", 7);
  Marks->Frame()->SetVisible(false);
  Marks->SetArrowLength(0);
  FGridNodeSeries->SnapshotDefaults();
  // Points keep the order they were added in.
  FGridNodeSeries->XValues()->SetOrder(loNone);
  FGridNodeSeries->YValues()->SetOrder(loNone);
  LoadSeriesSettingsFromIni("res2d_ps_grid", FGridNodeSeries);

  FStationSeries = NewMarkerSeries(this, 3, psDownTriangle);
  FStationSeries->SetShowInLegend(false);
  FStationSeries->SetSeriesColor(clBlack);
  FStationSeries->SetColorEachPoint(true);
  FStationSeries->SnapshotDefaults();
  LoadSeriesSettingsFromIni("res2d_ps_st", FStationSeries);

  FSpareSeries = NewMarkerSeries(this, 3, psCircle);
  FSpareSeries->SetSeriesColor(clBlack);
  FSpareSeries->SetColorEachPoint(true);
  FSpareSeries->SetCursor(crCross);
  FSpareSeries->SnapshotDefaults();
  FGridNodeSeries->SetShowInLegend(false);
  FSpareSeries->SetShowInLegend(false);

  Zoom()->Allow = true;
  BackWall()->Brush()->SetColor(clWhite);
  BackWall()->Brush()->SetStyle(bsClear);
  SetMarginUnits(muPixels);
  Zoom()->Pen()->SetColor(clBlack);
  Title()->SetVisible(true);
  NameFont(Title()->Font(), "arial", 8);
  SetView3D(false);
  SetView3DWalls(true);
  SetBevelOuter(bvNone);
  SetColor(clWhite);

  TChartAxis* L = LeftAxis();
  TChartAxis* B = BottomAxis();
  L->SetAutomatic(true);
  L->SetInverted(true);
  L->Axis()->SetVisible(false);
  L->SetLabelsSize(0);
  L->SetMinorTickCount(1);
  L->LogLabelFormat = true;
  L->SetLogarithmic(false);
  L->LabelsFont()->SetSize(7);
  L->Grid()->SetVisible(false);
  L->SetLabelStyle(talValue);
  L->SetStartPosition(MapAxisEndPercent);
  L->SetEndPosition(100 - MapAxisEndPercent);
  B->LabelsFont()->SetSize(7);
  B->SetLabelsSize(0);
  B->Axis()->SetVisible(false);
  B->SetMinorTickCount(1);
  B->SetAutomatic(true);
  B->Grid()->SetVisible(false);
  B->LogLabelFormat = true;
  B->SetLabelStyle(talValue);
  B->SetStartPosition(MapAxisEndPercent);
  B->SetEndPosition(100 - MapAxisEndPercent);
  RightAxis()->SetLabelsSize(0);
  RightAxis()->Axis()->SetWidth(0);

  Legend()->SetVisible(false);
  Legend()->SetCustomPosition(true);
  Legend()->SetCheckBoxes(true);
  Legend()->SetResizeChart(false);
  NameFont(Legend()->Font(), "small fonts", 7);
  Legend()->SetPositionUnits(muPixels);

  FLegendScrollBar = new TLegendScrollBar(this);
  FLegendScrollBar->SetParentChart(this);
  FLegendScrollBar->SetActive(true);
  FLegendScrollBar->Brush()->SetColor(clWhite);
  FLegendScrollBar->SetDrawStyle(dsAlways);
  FLegendScrollBar->Pen()->SetColor(clWindowFrame);
  FLegendScrollBar->SetSize(7);
  FLegendScrollBar->ThumbBrush()->SetColor(static_cast<TColor>(0xC0C0C0));

  SnapshotAxesDefaults();
  FMenuTopic->Build(this, TNotifyEvent(this, &TPseudoSection2d::MapMenuClick));

  FUserMax = FUserMin = NoDataValue;
  FVertices.resize(15001);
  FTriangles.resize(15001);
  FShowIsolines = true;
  FNextVertex = 1;
  FTriangleCount = 0;
  SetDefaults();

  // A new range on either axis, or a legend mode changed from its menu,
  // draws the map again.
  OnAfterPopup = TNotifyEvent(this, &TPseudoSection2d::RedrawMap);
  LeftAxis()->OnRangeRefreshed = TNotifyEvent(this, &TPseudoSection2d::RedrawMap);
  BottomAxis()->OnRangeRefreshed = TNotifyEvent(this, &TPseudoSection2d::RedrawMap);
  OnAfterDraw = TNotifyEvent(this, &TPseudoSection2d::AfterDrawMap);
  SetOnMouseMove(TMouseMoveEvent(this, &TPseudoSection2d::ChartMouseMove));
  SetOnMouseDown(TMouseEvent(this, &TPseudoSection2d::ChartMouseDown));

  FPicture->MakeMetafile();
  FMapImage->OnSizeChanged = TNotifyEvent(this, &TPseudoSection2d::ResizeImage);
  ResizeImage(this);
  Title()->Text()->Clear();
}

TPseudoSection2d::~TPseudoSection2d() {
  ReleaseMapGLContext();
  if (FHoldsGdiPlus) ReleaseGdiPlus();
}

void TPseudoSection2d::SetDefaults() {
  FLevelsTopic->SetDefaults();
  SetMarginLeft(25);
  SetMarginRight(70);
  SetMarginTop(1);
  SetMarginBottom(20);
}

void TPseudoSection2d::DrawLevelColorBar(Integer X0, Integer Y0, TCanvas* Canvas, const std::string& Title,
                                         Integer Height, Integer Width) {
  FLevelsTopic->DrawColorBar(X0, Y0, Canvas, Title, Height, Width, FUseOpenGL && !PaletteTexture().empty(),
                             [this](TCanvas* On, Integer X, Integer Y, const std::string& Text) {
                               TCanvas* Bound = Canvas3D()->Canvas();
                               Canvas3D()->BindCanvas(On);
                               Canvas3D()->TextOutOrHtml(X, Y, true, Text);
                               Canvas3D()->BindCanvas(Bound);
                             });
}

void TPseudoSection2d::ChartMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
  (void)Sender;
  (void)Shift;
  if (Showing() && CanFocus() && !Focused()) SetFocus();
  PaintAfterZoom();
  FCursorX = FMapImage->XPixelToValue(X);
  FCursorY = FMapImage->YPixelToValue(Y);
  UpdateMouseZone(X, Y);
  // The note follows the cursor's place (Say): it is said while it holds,
  // not only once.
  Say(NumberToText(FCursorX, 0, true) + " " + NumberToText(FCursorY, 0, true));
}

std::string TPseudoSection2d::StatusWithNote(const std::string& Message) const {
  if (!FSaysGridPointsTooDense) return Message;
  const auto Fits = [this](const std::string& Text) { return !FStatusTextFits || FStatusTextFits(Text); };
  const std::string Lead = Message.empty() ? Message : Message + "; ";
  if (Fits(Lead + GridPointsTooDense)) return Lead + GridPointsTooDense;
  const std::string Short = GridPointsTooDenseShort;
  if (Message.empty() || Fits(Lead + Short)) return Lead + Short;
  // The message goes first, as the user reads it after doing something
  // (a save's file name), but is cut rather than the advice: the longest
  // start of it that fits, at a character's start, with an ellipsis.
  const auto Cut = [&Message, &Short](size_t Length) {
    std::string Start = Message.substr(0, Length);
    while (!Start.empty() && std::strchr(" ;:,", Start.back())) Start.pop_back();
    return Start.empty() ? Short : Start + "\xE2\x80\xA6; " + Short;  // U+2026, the ellipsis
  };
  std::vector<size_t> Starts;
  for (size_t I = 1; I < Message.size(); ++I)
    if ((static_cast<unsigned char>(Message[I]) & 0xC0) != 0x80) Starts.push_back(I);
  // The longer the start, the wider: the last that fits is searched for.
  size_t Low = 0, High = Starts.size();
  while (Low < High) {
    const size_t Mid = (Low + High + 1) / 2;
    if (Fits(Cut(Starts[Mid - 1]))) Low = Mid;
    else High = Mid - 1;
  }
  return Low == 0 ? Short : Cut(Starts[Low - 1]);
}

std::string TPseudoSection2d::ShowStatus(const std::string& Message) {
  FStatusText = Message;
  FStatusShown = StatusWithNote(Message);
  return FStatusShown;
}

void TPseudoSection2d::SayNoteIfChanged() {
  if (StatusWithNote(FStatusText) != FStatusShown) Say(FStatusText);
}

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

TCustomPlotPanel* TPseudoSection2d::PreviewPanel() { return FPopupChart ? FPopupChart : this; }

void TPseudoSection2d::PlaceLegend(TObject* Sender) {
  (void)Sender;
  if (Legend()->Left() != PlotRect.Right + LegendGap) Legend()->SetLeft(PlotRect.Right + LegendGap);
  if (Legend()->Top() != PlotRect.Top) Legend()->SetTop(PlotRect.Top);
}

void TPseudoSection2d::FitLegendIntoPanel(Integer BesideLegend) {
  if (FChartKind < 2 || !Legend()->Visible()) return;
  // As the legend lays out its items: a check box column, the widest name
  // between two spaces, the symbol, the scroll bar's room and the frame.
  TCanvas3D* C = Canvas3D();
  TCustomChartLegend* L = Legend();
  C->ApplyFont(L->Font());
  Integer Widest = 0;
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if (S->ShowInLegend()) Widest = std::max(Widest, C->TextWidthOf(S->Title()));
  }
  const Integer Text = 2 * C->TextWidthOf(" ") - 1 + Widest + 10;
  Integer Width = (L->CheckBoxes() ? 15 : 0) + Text + L->SymbolWidth(Text) + 4;
  if (FLegendScrollBar && FLegendScrollBar->Active()) Width += FLegendScrollBar->Size() + 1;
  const Integer Right = PanelRect.Right - LegendGap - std::max(Width, BesideLegend) - 2;
  // A panel too narrow for both keeps some plot.
  const Integer Least = PlotRect.Left + std::min<Integer>(40, std::max<Integer>(PlotRect.Right - PlotRect.Left, 0));
  if (PlotRect.Right > Right) {
    PlotRect.Right = std::max(Right, Least);
    RecalcPlotRectSize();
  }
}

void TPseudoSection2d::AfterDrawMap(TObject* Sender) {
  (void)Sender;
  const bool Background = FBackgroundImage && FBackgroundImage->Active() && FChartKind <= 1;
  FMapImage->Transparency = Background ? 50 : 0;
  // A survey that makes no map shows no colour bar either: the levels and
  // colours held are those of the last map.
  if (FChartKind <= 1 && FNextVertex - 1 >= 2 && FTriangleCount >= 3 && FShowColorBar && Canvas3D()->Canvas())
    DrawLevelColorBar(PlotRect.Right + 10, PlotRect.Top, Canvas3D()->Canvas(), FColorBarTitle,
                      PlotRect.Bottom - PlotRect.Top, 15);
  // Without a map its reason stands where the map would be.
  if (FChartKind == 1 && !FNoMapText.empty() && Canvas3D()->Canvas()) {
    TCanvas* C = Canvas3D()->Canvas();
    C->Font()->Assign(Title()->Font());
    C->Font()->SetSize(Title()->Font()->Size() + 2);
    C->Font()->SetColor(clBlack);
    C->Brush()->SetStyle(bsClear);
    const Integer W = C->TextWidth(FNoMapText), H = C->TextHeight(FNoMapText);
    const Integer X = std::max(PlotRect.Left + 4, (PlotRect.Left + PlotRect.Right - W) / 2);
    C->TextOut(X, (PlotRect.Top + PlotRect.Bottom - H) / 2, FNoMapText);
  }
}

void TPseudoSection2d::ApplyChartKind() {
  // What the last paint found holds for the view it painted.
  FSaysGridPointsTooDense = false;
  SayNoteIfChanged();
  FPlanGraphs->FreeLineSeries();
  if (FChartKind == 1) FPlanGraphs->FreeLabelSeries();
  FCurves1->FreeCurveSeries();
  FCurves2->FreeCurveSeries();
  if (FBackgroundImage) FBackgroundImage->SetActive(true);
  LeftAxis()->SetInverted(false);
  Legend()->SetVisible(FChartKind != 1);
  if (FChartKind != 1) FGridNodeSeries->ClearPoints();
  OnAfterDraw = TNotifyEvent(this, &TPseudoSection2d::AfterDrawMap);
  SetOnMouseWheelDown({});
  SetOnMouseWheelUp({});
  if (FChartKind == 1) {
    OnBeforeDrawChart = TNotifyEvent();
    SetOnResize(TNotifyEvent());
    Legend()->OnCheckBoxClick = TNotifyEvent();
    // The plan graphs moved the axes' ends in for their amplitude.
    for (TChartAxis* A : {LeftAxis(), BottomAxis()}) {
      A->SetStartPosition(MapAxisEndPercent);
      A->SetEndPosition(100 - MapAxisEndPercent);
    }
  }
  LimitZoom = FChartKind == 2;
  if (FChartKind == 1) {
    FMapImage->SetSeries(FExtentSeries);
    FExtentSeries->ClearPoints();
  }
  FMapImage->SetActive(FChartKind != 3);
  FMapImage->OnBeforeDrawImage = TNotifyEvent();  // the plan graphs set theirs again
  if (FChartKind == 2 || FChartKind == 3) {
    FPlanGraphs->FImageTool = FMapImage;
    FPlanGraphs->FExtentSeries = FExtentSeries;
    FPlanGraphs->SetMode(FChartKind - 2);
    FPlanGraphs->AttachToChart();
  }
  FMapImage->OnSizeChanged =
      FChartKind == 3 ? TNotifyEvent() : TNotifyEvent(this, &TPseudoSection2d::ResizeImage);
  LeftAxis()->Title()->SetCaption("Y, m");
  BottomAxis()->Title()->SetCaption("X, m");
  LeftAxis()->TitlePlacementOn = true;
  LeftAxis()->TitlePlacement = 1;
  BottomAxis()->TitlePlacementOn = true;
  BottomAxis()->TitlePlacement = 3;
  FMapImage->VertInverted = true;
  OnPlotResized = TNotifyEvent(this, &TPseudoSection2d::PlaceLegend);
  PlaceLegend(this);
  AfterDrawMap(this);
}

void TPseudoSection2d::BuildTriangles(bool Rebuild) {
  // The grid-node series (a point a vertex) is filled while the triangles
  // are made: it reads the vertices alone.
  FMesh->BuildTriangles(
      Rebuild, [this](Integer N) { FLevelsTopic->RenewLimits(FVertices, N); }, [this, Rebuild] { RefreshGridNodes(Rebuild); });
  if (!TriangulationNote().empty()) Say(TriangulationNote());
}

Integer TPseudoSection2d::TriangulatePoints(Integer N, bool Rebuild) {
  return FMesh->TriangulatePoints(N, Rebuild, [this](Integer Count) { FLevelsTopic->RenewLimits(FVertices, Count); });
}

TMapSettings TPseudoSection2d::GatherSettings() const {
  TMapSettings S;
  S.FillColors = FFillPalette()->Colors;
  S.FillPositions = FFillPalette()->Positions;
  S.LineColors = FLinePalette()->Colors;
  S.LinePositions = FLinePalette()->Positions;
  S.LevelCount = FLevelCount;
  S.MarginLeft = MarginLeft();
  S.MarginRight = MarginRight();
  S.MarginTop = MarginTop();
  S.MarginBottom = MarginBottom();
  S.FixedLimits = FFixedLimits;
  S.ShowIsolines = FShowIsolines;
  S.LogColorScale = FLogColorScale;
  S.ShowColorBar = FShowColorBar;
  S.GridNodes = FGridNodeSeries->Active();
  S.UserMax = FUserMax;
  S.UserMin = FUserMin;
  return S;
}

std::string TPseudoSection2d::SettingsToString() {
  FFillPalette()->NormalizePositions();
  FLinePalette()->NormalizePositions();
  return MapSettingsText(GatherSettings());
}

bool TPseudoSection2d::SettingsFromString(const std::string& Text) {
  TMapSettings S = GatherSettings();
  if (!ReadMapSettings(Text, S)) return false;
  FFillPalette()->Colors = S.FillColors;
  FLinePalette()->Colors = S.LineColors;
  FFillPalette()->Positions = S.FillPositions;
  FLinePalette()->Positions = S.LinePositions;
  FLevelCount = S.LevelCount;
  SetMarginLeft(S.MarginLeft);
  SetMarginRight(S.MarginRight);
  SetMarginTop(S.MarginTop);
  SetMarginBottom(S.MarginBottom);
  FFixedLimits = S.FixedLimits;
  FShowIsolines = S.ShowIsolines;
  FLogColorScale = S.LogColorScale;
  FShowColorBar = S.ShowColorBar;
  FGridNodeSeries->SetActive(S.GridNodes);
  if (FChartKind == 1) RefreshGridNodes(false);
  FUserMax = S.UserMax;
  FUserMin = S.UserMin;
  FCustomLevels = false;
  ComputeLevels();
  return true;
}

void TPseudoSection2d::RedrawMap(TObject* Sender) {
  (void)Sender;
  FPicture->Redraw();
}

void TPseudoSection2d::ResizeImage(TObject* Sender) {
  (void)Sender;
  if (FChartKind > 1) FPlanGraphs->ResizeImage();
  else FPicture->Resize();
}

void TPseudoSection2d::Say(const std::string& Text) {
  ShowStatus(Text);
  if (FOnStatusText) FOnStatusText(this);
}

void TPseudoSection2d::Publish(TPublisher<TPseudoSection2d>& P) { (void)P; }

void RegisterPseudoSection2dClasses() { RegisterClass(TPseudoSection2d::StaticClass()); }

void TPseudoSection2d::FireBeforeDrawSeries() {
  // A page lays the plot out elsewhere at the same size (a margin moves
  // it): the legend and the colour bar under it follow the plot of this
  // paint, not the one of the last resize.
  PlaceLegend(this);
  ThinDenseMarkers();
  // A million stations paint for a second or more: the window's paint says
  // how far it came and Escape stops it (PointsPaintLook).
  // A print ends in the status bar with the file written, as a save does,
  // once the job has handed over its pages (a job stopped or failed says
  // so elsewhere).
  if (Printing && Printer()->Printing()) {
    // The last page handed over and the file written take a step of their
    // own (seconds for a page over a large drawing): the status bar names
    // it, and clears it if it failed (the error says why).
    Printer()->OnDocWriting = [Alive = std::weak_ptr<int>(FAlive), this](bool Writing) {
      if (!Alive.expired()) Say(Writing ? PrintJobWritingText() : std::string());
    };
    Printer()->OnDocEnded = [Alive = std::weak_ptr<int>(FAlive), this] {
      if (Alive.expired()) return;
      TPrinter* P = Printer();
      const std::string& File = P->JobFileName();
      if (!File.empty()) Say("Printed to " + ExtractFileName(File));
      else if (P->PrinterIndex() >= 0 && P->PrinterIndex() < P->Printers()->Count())
        Say("Printed on " + P->Printers()->Strings(P->PrinterIndex()));
    };
  }
  FPointsPaint = TPointsPaint();
  if (FChartKind == 3 && !PaintsPage() && !Printing) {
    FPointsPaint.Running = true;
    for (Integer I = 0; I < SeriesTotal(); ++I)
      if (SeriesAt(I)->Active()) FPointsPaint.Total += SeriesAt(I)->PointCount();
    FPointsPaint.Start = std::chrono::steady_clock::now();
  }
  TChart::FireBeforeDrawSeries();
}

bool TPseudoSection2d::PointsPaintLook(TChartSeries* Series, Integer Painted) {
  TPointsPaint& P = FPointsPaint;
  if (!P.Running) return false;
  if (P.Stopped) return true;
  // A series is looked at before its first block and after each further
  // one: its last block (a line of fewer stations, its only one) is counted
  // once the next series starts.
  if (Series != P.Series) {
    P.Done += P.SeriesLeft;
    P.Series = Series;
    P.SeriesLeft = Series ? Series->PointCount() : 0;
  }
  const Int64 Step = std::clamp<Int64>(Painted, 0, P.SeriesLeft);
  P.Done += Step;
  P.SeriesLeft -= Step;
  const auto Now = std::chrono::steady_clock::now();
  if (Now - (P.Said ? P.Last : P.Start) < std::chrono::duration<Double>(PointsPaintProgressSeconds)) return false;
  if (!P.Said) P.Before = FStatusText;
  P.Said = true;
  P.Last = Now;
  const Int64 Percent = P.Total > 0 ? std::min<Int64>(99, P.Done * 100 / P.Total) : 0;
  Say("Painting the stations: " + std::to_string(Percent) + " % (Esc stops)");
  // The user need not wait for the paint: a press, a key or the wheel
  // stops it, and that input reaches the map once the paint has returned
  // (a drag begun meanwhile zooms as at any other time); the map is
  // painted whole again after it. Escape stops it for good.
  const TApplication::TPumpAnswer Answer =
      Application ? Application->ProcessPaintMessagesYielding() : TApplication::TPumpAnswer::Go;
  if (Answer == TApplication::TPumpAnswer::Go) return false;
  P.Stopped = true;
  if (Answer == TApplication::TPumpAnswer::Escape) {
    // What was painted stays; the next paint paints them all again.
    Say("Painting the stations stopped: the map shows them in part until the next paint");
    return true;
  }
  Say(P.Before);
  // Asked after this paint: a window invalidated while it paints is taken
  // as painted when the paint ends.
  Application->QueueCall([Alive = std::weak_ptr<int>(FAlive), this] {
    if (!Alive.expired()) Invalidate();
  });
  return true;
}

void TPseudoSection2d::PaintPanel() {
  if (Zoom()->Active && !Printing) {
    FPaintAfterZoom = true;
    return;
  }
  TChart::PaintPanel();
}

void TPseudoSection2d::PaintAfterZoom() {
  if (!FPaintAfterZoom || Zoom()->Active) return;
  FPaintAfterZoom = false;
  Invalidate();
}

void TPseudoSection2d::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TChart::MouseUp(Button, Shift, X, Y);
  PaintAfterZoom();
}

TRect TPseudoSection2d::WindowPlotRect() const {
  const bool Known = FScreenPlotRect.Right > FScreenPlotRect.Left && FScreenPlotRect.Bottom > FScreenPlotRect.Top;
  return PaintsPage() && Known ? FScreenPlotRect : PlotRect;
}

void TPseudoSection2d::FireAxesLaidOut() {
  ScaleMarksForPage();
  TChart::FireAxesLaidOut();
}

void TPseudoSection2d::FireAfterDraw() {
  // The page's scale is its paint's alone: what is drawn between paints
  // (the plan graphs' bands made at once) is of the window's size.
  MarkScale = 1;
  if (FPointsPaint.Said && !FPointsPaint.Stopped) Say(FPointsPaint.Before);
  FPointsPaint.Running = false;
  TChart::FireAfterDraw();
}

void TPseudoSection2d::ScaleMarksForPage() {
  // A page (or a picture of a size of its own) lays the chart out smaller
  // than the window or larger while the views size their markers and bands
  // in pixels: on the page they take the share of the map they take on the
  // screen, as the page's pixels a unit of the map against the window's.
  // Texts, pens and the legend keep the page's layout.
  const auto PerUnit = [](TChartAxis* A) {
    const Double Span = std::fabs(A->Maximum() - A->Minimum());
    const Double Pixels = std::abs(static_cast<Double>(A->ScaleEnd()) - A->ScaleStart());
    return Span > 0 && Pixels > 0 && std::isfinite(Pixels / Span) ? Pixels / Span : 0.0;
  };
  const Double X = PerUnit(BottomAxis()), Y = PerUnit(LeftAxis());
  if (!PaintsPage()) {
    FScreenPerUnitX = X;
    FScreenPerUnitY = Y;
    FScreenPlotRect = PlotRect;
    MarkScale = 1;
    return;
  }
  MarkScale = X > 0 && Y > 0 && FScreenPerUnitX > 0 && FScreenPerUnitY > 0
                  ? std::sqrt(X / FScreenPerUnitX * (Y / FScreenPerUnitY))
                  : 1;
}

Integer TPseudoSection2d::GridPointSize(Int64 Stations, Double Pixels, Integer Own) {
  for (Integer Half = std::max(Own, 0); Half >= 0; --Half) {
    const Double Apart = 2.0 * (2 * Half + 1);
    if (static_cast<Double>(Stations) * Apart * Apart <= Pixels) return Half;
  }
  return -1;
}

void TPseudoSection2d::ThinDenseMarkers() {
  // The axes of this painting are laid out: the stations in view are
  // counted against the plot's pixels (until there are too many). A page
  // counts against the window's plot, not its own layout (smaller in the
  // preview, larger with more detail), so that paper shows the markers the
  // screen shows.
  const TRect Plot = WindowPlotRect();
  const Double Pixels =
      static_cast<Double>(std::max(Plot.Right - Plot.Left, 0)) * std::max(Plot.Bottom - Plot.Top, 0);
  const Int64 Limit = static_cast<Int64>(Pixels * MaxMarkersPerPixel);
  TChartAxis* H = BottomAxis();
  TChartAxis* V = LeftAxis();
  const Double X0 = std::min(H->Minimum(), H->Maximum()), X1 = std::max(H->Minimum(), H->Maximum());
  const Double Y0 = std::min(V->Minimum(), V->Maximum()), Y1 = std::max(V->Minimum(), V->Maximum());
  Int64 InView = 0;
  // Counts a station if it lies in view; whether more than Most do.
  const auto Count = [&](Double X, Double Y, Int64 Most) {
    if (X >= X0 && X <= X1 && Y >= Y0 && Y <= Y1) ++InView;
    return InView > Most;
  };
  // The series keep their own pointer settings: only what this rule hid
  // is shown again, and the size it draws is this paint's alone.
  Integer Size = -1;
  bool Hidden = false;
  if (FChartKind <= 1 && FGridNodeSeries->Active()) {
    TSeriesPointer* P = FGridNodeSeries->Pointer();
    const Integer Own = std::max({P->HorizSize(), P->VertSize(), 0});
    // Past a station per 4 pixels no size is small enough: counting ends.
    const Int64 Most = static_cast<Int64>(Pixels / 4);
    InView = 0;
    for (Integer I = 1; I < FNextVertex && I < static_cast<Integer>(FVertices.size()); ++I)
      if (const auto& At = FVertices[static_cast<size_t>(I)]; Count(At.plotx, At.ploty, Most)) break;
    Size = GridPointSize(InView, Pixels, Own);
    Hidden = Size < 0;
  }
  FGridNodeSeries->Pointer()->SizeLimit = Size;
  if (Hidden && FGridNodeSeries->Pointer()->Visible()) {
    FGridNodeSeries->Pointer()->SetVisible(false);
    FGridNodesThinned = true;
  } else if (!Hidden && FGridNodesThinned) {
    FGridNodeSeries->Pointer()->SetVisible(true);
    FGridNodesThinned = false;
  }
  // The window says why its grid points are not there (a page shows what
  // the window shows), after what the panel says besides, in the form that
  // fits the window's size now. A message of the window takes the note at
  // once (ShowStatus); a paint finds whether it holds and which form fits.
  if (!PaintsPage()) {
    FSaysGridPointsTooDense = Hidden;
    SayNoteIfChanged();
  }
  if (FChartKind == 3) {
    InView = 0;
    std::vector<TPointSeries*> Stations;
    for (Integer I = 0; I < SeriesTotal(); ++I)
      if (auto* S = dynamic_cast<TPointSeries*>(SeriesAt(I)))
        if (S->ShowInLegend() && S->Active()) Stations.push_back(S);
    for (TPointSeries* S : Stations) {
      const Integer N = S->PointCount();
      bool Over = false;
      for (Integer K = 0; K < N && !Over; ++K) Over = Count(S->XValues()->ValueAt(K), S->YValues()->ValueAt(K), Limit);
      if (Over) break;
    }
    const bool Dense = InView > Limit;
    for (TPointSeries* S : Stations) {
      TChartPen* Pen = S->Pointer()->Pen();
      if (Dense && Pen->Visible()) {
        Pen->SetVisible(false);
        FOutlinesThinned = true;
      } else if (!Dense && FOutlinesThinned) {
        Pen->SetVisible(true);
      }
    }
    if (!Dense) FOutlinesThinned = false;
  }
}
