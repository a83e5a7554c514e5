// The plan-graph renderer on its chart: the chart hooks, one series per
// survey line, the line labels, the wheel, the click that marks a line, and
// the picture size the bands follow.
#include "views/plangraphs/Graph112Internal.h"
#include "platform/classes/Workers.h"
#include "views/map/PseudoSection2d.h"

#include "chart/series/ErrorBar.h"
#include "chart/series/PlotTools.h"
#include "chart/series/Series.h"

#include <algorithm>
#include <cmath>

Byte BandRenderBusy = 0;

namespace {
constexpr const char* SecondValueList = "ser123";

// The extra value list of the second values, or null. Looked up by its own
// name: a series answers an unknown name with its Y list.
TChartValueList* FoundSecondValues(const TChartSeries* S) {
  TChartValueLists* Lists = S->ValueLists();
  for (Integer K = 2; K < Lists->Count(); ++K)
    if (Lists->ValueListAt(K)->Name() == SecondValueList) return Lists->ValueListAt(K);
  return nullptr;
}

// The list of the second values, made when missing (the series owns it).
TChartValueList* SecondValues(TChartSeries* S) {
  if (TChartValueList* L = FoundSecondValues(S)) return L;
  return new TChartValueList(S, SecondValueList);
}
}  // namespace

void TPlanSeriesWatch::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !FOwner) return;
  for (TChartSeries*& S : FOwner->FLineSeries)
    if (S == AComponent) S = nullptr;
  if (FOwner->FLabelSeries == AComponent) FOwner->FLabelSeries = nullptr;
  if (FOwner->FImageTool == AComponent) FOwner->FImageTool = nullptr;
  if (FOwner->FExtentSeries == AComponent) FOwner->FExtentSeries = nullptr;
}

setting::setting() : FWatch(std::make_unique<TPlanSeriesWatch>(this)) {}

setting::~setting() { FWatch.reset(); }

void setting::Say(const std::string& Text) {
  if (!FChart) return;
  FChart->FStatusText = Text;
  if (FChart->FOnStatusText) FChart->FOnStatusText(FChart);
}

// --- attaching to the chart ------------------------------------------------------------------

void setting::AttachToChart() {
  if (!FChart) return;
  EnsureDefaults();
  TPseudoSection2d* C = FChart;
  C->OnBeforeDrawChart = TNotifyEvent(this, &setting::BeforeDrawChart);
  C->OnAfterDraw = TNotifyEvent(this, &setting::AfterDrawChart);
  C->SetAxisBehind(false);
  C->SetOnMouseWheelDown(TMouseWheelUpDownEvent(this, &setting::WheelDown));
  C->SetOnMouseWheelUp(TMouseWheelUpDownEvent(this, &setting::WheelUp));
  C->Zoom()->Pen()->SetColor(clBlack);
  C->OnClickSeries = TChartClickSeriesEvent(this, &setting::HighlightClickedLine);

  if (!FImageTool) {
    FImageTool = new TChartImageTool(C);
    FImageTool->VertInverted = true;
  }
  FWatch->Watch(FImageTool);
  FImageTool->SetParentChart(C);
  // The bands are drawn when the tool is about to show them: by then the
  // chart has laid out its axes and the tool its picture for this paint.
  FImageTool->OnBeforeDrawImage = FMode == 0 ? TNotifyEvent(this, &setting::BeforeDrawImage) : TNotifyEvent();
  if (FExtentSeries) {
    FWatch->Watch(FExtentSeries);
    FExtentSeries->SetParentChart(C);
    FExtentSeries->Pointer()->SetStyle(psNothing);
    FExtentSeries->SetShowInLegend(false);
    FImageTool->SetSeries(FExtentSeries);
  }
  C->Legend()->SetVisible(true);

  // A mouse zoom is held to sensible limits over the bands only.
  C->LimitZoom = FMode == 0;
  C->Legend()->OnCheckBoxClick = TNotifyEvent(this, &setting::LegendToggled);

  if (!FLabelSeries) {
    FLabelSeries = new TPointSeries(C);
    FWatch->Watch(FLabelSeries);
    FLabelSeries->SetParentChart(C);
    FLabelSeries->XValues()->SetOrder(loNone);
    FLabelSeries->YValues()->SetOrder(loNone);
    FLabelSeries->OnGetMarkText = TSeriesOnGetMarkText(this, &setting::LabelMarkAngle);
    FLabelSeries->SetShowInLegend(false);
    FLabelSeries->EditingLocked = true;
    FLabelSeries->Pointer()->SetStyle(psNothing);
    TSeriesMarks* M = FLabelSeries->Marks();
    M->SetVisible(true);
    M->Arrow()->SetColor(clBlack);
    M->Callout()->Brush()->SetColor(clBlack);
    M->Callout()->Arrow()->SetColor(clBlack);
    M->Callout()->SetArrowHeadSize(9);
    M->SetClip(true);
    M->Font()->SetHeight(-9);
    M->Shadow()->SetBothSizes(0);
    M->Shadow()->SetSmooth(false);
    M->SetTransparent(true);
  }
  // The wheel belongs to the bands and the points, not to the axes.
  WheelScrollEnabled = false;
}

// --- line series -------------------------------------------------------------------------------

void setting::FreeLineSeries() {
  for (auto It = FLineSeries.rbegin(); It != FLineSeries.rend(); ++It) {
    TChartSeries* S = *It;
    *It = nullptr;
    delete S;
  }
  FLineSeries.clear();
}

void setting::FreeLabelSeries() {
  TPointSeries* S = FLabelSeries;
  FLabelSeries = nullptr;
  delete S;
}

bool setting::AppendLinePoints(Integer Line, TChartSeries* S) const {
  const aroffloat3dM1& Points = FLinePoints[static_cast<size_t>(Line)];
  if (Points.empty()) return true;
  TChartValueList* Second = FoundSecondValues(S);
  if (!Second) return false;
  constexpr size_t Stride = sizeof(TPlanGraphPoint);
  const TPlanGraphPoint& P0 = Points.front();
  std::vector<TChartSeries::TValueColumn> Columns = {{S->XValues(), &P0.X, Stride},
                                                     {S->YValues(), &P0.Y, Stride},
                                                     {Second, &P0.SecondValue, Stride}};
  std::vector<TColor> Colours;
  if (auto* Bands = dynamic_cast<TCustomErrorSeries*>(S)) {
    Columns.push_back({Bands->ErrorValues(), &P0.Value, Stride});
  } else {
    Colours.resize(Points.size());
    for (size_t K = 0; K < Points.size(); ++K) Colours[K] = PointColour(Points[K].Value);
  }
  return S->AppendBlock(static_cast<Integer>(Points.size()), Columns, Colours.empty() ? nullptr : Colours.data());
}

void setting::AddLinePoints(Integer Line, TChartSeries* S) {
  TChartValueList* Second = SecondValues(S);
  auto* Bands = dynamic_cast<TCustomErrorSeries*>(S);
  const aroffloat3dM1& Points = FLinePoints[static_cast<size_t>(Line)];
  // Room for the line at once: its value lists are not grown step by step.
  S->ReservePoints(S->PointCount() + static_cast<Integer>(Points.size()));
  for (const TPlanGraphPoint& P : Points) {
    Second->PendingValue = P.SecondValue;
    if (Bands) Bands->AddXYWithError(P.X, P.Y, P.Value, "", clDefault);
    else S->AppendXY(P.X, P.Y, "", PointColour(P.Value));
  }
}

TColor setting::PointColour(Double Value) const {
  const TColor Own = ColorOfValue(Value);
  return Own == clNone || FOneValueColour == clNone ? Own : FOneValueColour;
}

namespace {
// Whether a colour can be told from another at a glance, in small points:
// half the scale apart in one channel at least.
bool StandsOut(TColor A, TColor B) {
  const Integer Ca = ColorToRGB(A), Cb = ColorToRGB(B);
  for (Integer Shift : {0, 8, 16})
    if (std::abs(((Ca >> Shift) & 0xFF) - ((Cb >> Shift) & 0xFF)) >= 128) return true;
  return false;
}
}  // namespace

TColor setting::FindOneValueColour(Double& Value) const {
  if (FMode != 1 || !FChart || FRampColors.empty()) return clNone;
  bool Any = false;
  Double Least = 0, Most = 0;
  for (const aroffloat3dM1& Line : FLinePoints)
    for (const TPlanGraphPoint& P : Line) {
      if (!std::isfinite(P.Value) || P.Value == NoDataValue) continue;
      Least = Any ? std::min(Least, P.Value) : P.Value;
      Most = Any ? std::max(Most, P.Value) : P.Value;
      Any = true;
    }
  if (!Any || !IsOneValue(Least, Most, LogScaleFlags[static_cast<size_t>(std::clamp<Integer>(FQuantity, 0, 2))] != 0))
    return clNone;
  Value = Least + (Most - Least) / 2;
  const TColor Back = FChart->EffectiveBackColor();
  const TColor Own = ColorOfValue(Value);
  // One value is one colour, the points' and the colour bar's alike: its own
  // ramp colour where that shows on the chart.
  if (StandsOut(Own, Back)) return Own;
  // One value sits at the origin, where the ramp's middle is: its nearest
  // neighbour on the ramp that shows (below first), so that the points keep
  // the colours of the ramp the user chose.
  const Integer At = RampIndex(Value);
  const auto Last = static_cast<Integer>(FRampColors.size()) - 1;
  for (Integer D = 1; D <= Last; ++D)
    for (Integer I : {At - D, At + D})
      if (I >= 0 && I <= Last && StandsOut(FRampColors[static_cast<size_t>(I)], Back))
        return static_cast<TColor>(FRampColors[static_cast<size_t>(I)]);
  // A ramp all of the background's colour.
  const Integer B = ColorToRGB(Back);
  return ((B & 0xFF) + ((B >> 8) & 0xFF) + ((B >> 16) & 0xFF)) / 3 < 128 ? clWhite : clBlack;
}

void setting::FillLineSeries() {
  FOneValueColour = FindOneValueColour(FOneValue);
  // Every line's series is filled in one step on the workers (each touches
  // only its own lists); a series that must take its points one by one
  // (a handler added to it) is filled here afterwards.
  for (TChartSeries* S : FLineSeries)
    if (S) SecondValues(S);
  std::vector<char> Filled(FLineSeries.size(), 0);
  RunBlocks(static_cast<Integer>(FLineSeries.size()), FLineSeries.size() > 1 ? MachineWorkers() : 1,
            [&](Integer I, unsigned) {
              TChartSeries* S = FLineSeries[static_cast<size_t>(I)];
              Filled[static_cast<size_t>(I)] = !S || AppendLinePoints(I, S);
            });
  for (size_t I = 0; I < FLineSeries.size(); ++I) {
    if (!FLineSeries[I]) continue;
    if (!Filled[I]) AddLinePoints(static_cast<Integer>(I), FLineSeries[I]);
    FLineSeries[I]->RepaintParent();
  }
}

void setting::BuildLineSeries(bool Fill, bool Rebuild) {
  if (!FChart) return;
  FBandsKey.clear();
  TPseudoSection2d* C = FChart;
  if (FImageTool) {
    FImageTool->VertInverted = C->LeftAxis()->Inverted();
    TBitmap* B = FImageTool->Picture()->Bitmap();
    B->SetPixelFormat(pf24bit);
    B->SetTransparent(true);
    B->SetTransparentMode(tmFixed);
    B->SetTransparentColor(static_cast<TColor>(0xFFFFFF));
  }
  if (FExtentSeries) FExtentSeries->SetActive(true);
  if (!Fill && !Rebuild) return;

  // The picture covers the lines of now, also when their series are only
  // refilled: a new survey may keep the old number of lines.
  Double SpanX = std::fabs(FMinX - FMaxX), SpanY = std::fabs(FMinY - FMaxY);
  if (SpanX == 0) SpanX = SpanY;
  if (SpanY == 0) SpanY = SpanX;
  if (FExtentSeries) {
    FExtentSeries->ClearPoints();
    FExtentSeries->AppendXY(FMinX - 0.3 * SpanX, FMinY - 0.3 * SpanY, "", clDefault);
    FExtentSeries->AppendXY(FMaxX + 0.3 * SpanX, FMaxY + 0.3 * SpanY, "", clDefault);
  }
  if (Rebuild || FLineSeries.size() != FLinePoints.size()) {
    FreeLineSeries();
    FLineSeries.assign(FLinePoints.size(), nullptr);
    for (size_t I = 0; I < FLinePoints.size(); ++I) {
      TChartSeries* S;
      if (FMode == 0) {
        auto* E = new TErrorSeries(C);
        E->SetBarTransparency(static_cast<Byte>(FTransparency));
        // The series only carries the values: the bands are the picture.
        E->PointsOnly = true;
        S = E;
      } else {
        auto* P = new TPointSeries(C);
        P->SetTransparency(static_cast<TPlotTransparency>(FTransparency));
        P->Pointer()->SetVertSize(FPointSize);
        P->Pointer()->SetHorizSize(FPointSize);
        P->Pointer()->SetStyle(psCircle);
        // An outline keeps every station in sight: the ramp's middle is
        // white, the chart's back too.
        P->Pointer()->Pen()->SetVisible(true);
        P->Pointer()->Pen()->SetColor(clGray);
        P->Pointer()->Pen()->SetWidth(1);
        P->SetColorEachPoint(true);
        P->OnGetPointerStyle = TOnGetPointerStyle(this, &setting::StationPointerStyle);
        S = P;
      }
      FLineSeries[I] = S;
      FWatch->Watch(S);
      SecondValues(S);
      S->SetParentChart(C);
      S->SetSeriesColor(clBlack);
      S->EditingLocked = true;
      S->SetTitle(FLineNames[I]);
      S->XValues()->SetOrder(loNone);
      S->YValues()->SetOrder(loNone);
    }
    FillLineSeries();
    if (FLabelSeries) C->MoveSeriesToLast(FLabelSeries);  // the names draw on top
    return;
  }
  // A new survey may have as many lines as the one before: the names are its own.
  for (size_t I = 0; I < FLineSeries.size(); ++I)
    if (TChartSeries* S = FLineSeries[I]) {
      S->ClearPoints();
      if (I < FLineNames.size()) S->SetTitle(FLineNames[I]);
    }
  FillLineSeries();
}

TSeriesPointerStyle setting::StationPointerStyle(TChartSeries* Sender, Integer ValueIndex) {
  // The series draws a point without a colour in its neighbour's: such a
  // station is left out instead.
  auto* P = dynamic_cast<TPointSeries*>(Sender);
  if (!P || P->ColorOfPoint(ValueIndex) == clNone) return psNothing;
  return P->Pointer()->Style();
}

// --- labels ------------------------------------------------------------------------------------

void setting::PlaceLineLabels() {
  if (!FLabelSeries) return;
  for (TChartSeries* S : FLineSeries)
    if (!S) return;
  FLabelSeries->ClearPoints();
  for (size_t I = 0; I < FLinePoints.size() && I < FLineSeries.size(); ++I) {
    const aroffloat3dM1& L = FLinePoints[I];
    // An empty line keeps its place in the list, so that mark i stays line i.
    const Double X = L.empty() ? FMinX : L.back().X, Y = L.empty() ? FMinY : L.back().Y;
    const bool Shown = !L.empty() && FLineSeries[I]->Active() && I < FLineNames.size();
    FLabelSeries->AppendXY(X, Y, Shown ? FLineNames[I] : std::string(), clDefault);
  }
}

void setting::LegendToggled(TObject* Sender) {
  (void)Sender;
  PlaceLineLabels();
  if (FChart) FChart->Invalidate();
}

void setting::LabelMarkAngle(TChartSeries* Sender, Integer ValueIndex, std::string& MarkText) {
  (void)Sender;
  (void)MarkText;
  if (!FLabelSeries || !FChart || FLabelSeries->PointCount() == 0) return;
  if (ValueIndex < 0 || ValueIndex >= LineCount()) return;
  const aroffloat3dM1& L = FLinePoints[static_cast<size_t>(ValueIndex)];
  if (L.size() < 2) return;
  TChartAxis* H = FChart->BottomAxis();
  TChartAxis* V = FChart->LeftAxis();
  const TPlanGraphPoint& Last = L[L.size() - 1];
  const TPlanGraphPoint& Before = L[L.size() - 2];
  const Double X1 = H->ValueToFloatPixel(Last.X), Y1 = V->ValueToFloatPixel(Last.Y);
  const Double X2 = H->ValueToFloatPixel(Before.X), Y2 = V->ValueToFloatPixel(Before.Y);
  const Double D = std::hypot(X2 - X1, Y2 - Y1);
  if (D == 0 || !std::isfinite(D)) return;
  const Double A = std::acos(std::clamp(-(Y2 - Y1) / D, -1.0, 1.0)) * 180 / M_PI;
  FLabelSeries->Marks()->SetAngle(static_cast<Integer>(std::lround(A)) - 90);
}

// --- mouse -----------------------------------------------------------------------------------------

void setting::HighlightClickedLine(TCustomChart* Sender, TChartSeries* Series, Integer ValueIndex,
                                   TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  (void)Sender;
  (void)ValueIndex;
  (void)Button;
  (void)Shift;
  (void)X;
  (void)Y;
  if (!Series || std::find(FLineSeries.begin(), FLineSeries.end(), Series) == FLineSeries.end()) return;
  const bool WasBlack = Series->SeriesColor() == clBlack;
  for (TChartSeries* S : FLineSeries)
    if (S) S->SetSeriesColor(clBlack);
  if (WasBlack) Series->SetSeriesColor(clRed);
  if (FChart) {
    FChart->MoveSeriesToLast(Series);
    FChart->Invalidate();
  }
}

void setting::WheelTurned(bool Up, bool& Handled) {
  Handled = true;
  if (BandRenderBusy) return;
  BandRenderBusy = 1;
  WheelStep(Up);
  if (FMode == 1) {
    for (TChartSeries* S : FLineSeries)
      if (auto* P = dynamic_cast<TPointSeries*>(S)) {
        P->Pointer()->SetHorizSize(FPointSize);
        P->Pointer()->SetVertSize(FPointSize);
      }
  }
  if (FChart) FChart->Invalidate();
  BandRenderBusy = 0;
}

void setting::WheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
  (void)Sender;
  (void)Shift;
  (void)MousePos;
  WheelTurned(false, Handled);
}

void setting::WheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled) {
  (void)Sender;
  (void)Shift;
  (void)MousePos;
  WheelTurned(true, Handled);
}

// --- drawing hooks ---------------------------------------------------------------------------------

void setting::BeforeDrawChart(TObject* Sender) {
  (void)Sender;
  // Only the names: the axes of this paint are not laid out yet. Their
  // margins follow the graphs' amplitude (the wheel changes it).
  PlaceLineLabels();
  if (!FChart) return;
  // The legend and the colour bar below it stay inside the panel.
  if (TCanvas* Canvas = FChart->Canvas3D()->Canvas())
    FChart->FitLegendIntoPanel(FLinePoints.empty() ? 0 : ColorBarWidth(*this, Canvas, 7) + 2);
  // The axes' ends move in from the frame by the margin, in percent of the
  // plot's size at the last paint (3 % as the contour map keeps, a quarter
  // at most); on a page the window's, as the page scales the bands.
  const Integer Margin = AmplitudeMargin();
  const TRect P = FChart->WindowPlotRect();
  const std::pair<TChartAxis*, Integer> Axes[] = {{FChart->LeftAxis(), P.Bottom - P.Top},
                                                  {FChart->BottomAxis(), P.Right - P.Left}};
  for (const auto& [A, Length] : Axes) {
    const Double Percent =
        Length > 0 ? std::clamp(std::ceil(1000.0 * Margin / Length) / 10, MapAxisEndPercent, 25.0) : MapAxisEndPercent;
    if (A->StartPosition() != Percent) A->SetStartPosition(Percent);
    if (A->EndPosition() != 100 - Percent) A->SetEndPosition(100 - Percent);
  }
}

Integer setting::AmplitudeMargin() const {
  if (FMode == 1) return FPointSize + 2;
  Double Largest = 0;
  for (const aroffloat3dM1& Line : FLinePoints)
    for (const TPlanGraphPoint& P : Line)
      for (Double V : {P.Value, P.SecondValue})
        if (std::isfinite(V) && V != NoDataValue) Largest = std::max(Largest, std::fabs(V - FOrigin) * FBandScale);
  // A wild value may not squeeze the map to nothing: a quarter of the plot at most.
  const Integer Cap = FChart ? std::max(FChart->Height() / 4, 4) : 200;
  return std::min(static_cast<Integer>(std::ceil(std::min(Largest, 1e6))) + 2, Cap);
}

void setting::BeforeDrawImage(TObject* Sender) {
  (void)Sender;
  // The part of a deeply zoomed picture in view follows every scroll.
  if (FImageTool && FImageTool->PartOnly) ResizeImage();
  RenderBands();
}

void setting::AfterDrawChart(TObject* Sender) {
  (void)Sender;
  if (!FChart || FLinePoints.empty()) return;
  if (TCanvas* Canvas = FChart->Canvas3D()->Canvas()) DrawColorBar(*this, 0, Canvas, 7, 15);
}

void setting::ResizeImage() {
  if (FMode == 1 || !FImageTool) return;
  const TRect& R = FImageTool->PictureRect;
  Integer W = std::abs(R.Left - R.Right), H = std::abs(R.Top - R.Bottom);
  auto Shrink = [](Integer Width, Integer Height) {
    return std::min({1.0, static_cast<Double>(MaxBandImageSide) / std::max(Width, 1),
                     static_cast<Double>(MaxBandImageSide) / std::max(Height, 1),
                     std::sqrt(static_cast<Double>(MaxBandImagePixels) /
                               std::max(1.0, static_cast<Double>(Width) * Height))});
  };
  // A deep zoom makes the picture rectangle far larger than the screen: the
  // image then holds only the part of the picture in the plot, pixel for
  // pixel, so that the bands stay as sharp as at the first view.
  FImageTool->PartOnly = Shrink(W, H) < 1 && FChart;
  if (FImageTool->PartOnly) {
    const TRect N = NormalizedRect(R);
    const TRect& P = FChart->PlotRect;
    TRect V{std::max(N.Left, P.Left), std::max(N.Top, P.Top), std::min(N.Right, P.Right), std::min(N.Bottom, P.Bottom)};
    if (V.Right < V.Left) V.Right = V.Left;
    if (V.Bottom < V.Top) V.Bottom = V.Top;
    if (R.Left > R.Right) std::swap(V.Left, V.Right);
    if (R.Top > R.Bottom) std::swap(V.Top, V.Bottom);
    FImageTool->PicturePart = V;
    W = std::abs(V.Right - V.Left);
    H = std::abs(V.Bottom - V.Top);
  }
  // A page's bands are drawn at the window's pixels (MarkScale) and
  // stretched with the plot: their outlines keep the share of the band they
  // have on the screen.
  if (FChart && FChart->MarkScale > 0 && FChart->MarkScale != 1) {
    W = std::max(1, static_cast<Integer>(std::lround(W / FChart->MarkScale)));
    H = std::max(1, static_cast<Integer>(std::lround(H / FChart->MarkScale)));
  }
  // The image keeps to its bounds (a plot larger than them, as on a page
  // printed at a fine resolution): the tool stretches it.
  if (const Double S = Shrink(W, H); S < 1) {
    W = std::max(1, static_cast<Integer>(W * S));
    H = std::max(1, static_cast<Integer>(H * S));
  }
  TBitmap* B = FImageTool->Picture()->Bitmap();
  if (W == FImageWidth && H == FImageHeight) {
    if (B->Width() != W || B->Height() != H) B->SetSize(W, H);
    return;
  }
  FImageWidth = W;
  FImageHeight = H;
  if (W == 0 || H == 0) return;
  B->SetSize(W, H);
  FBandsKey.clear();
  RenderBands();
}

void setting::ApplySettings() {
  for (TChartSeries* S : FLineSeries)
    if (auto* P = dynamic_cast<TPointSeries*>(S)) P->SetTransparency(static_cast<TPlotTransparency>(FTransparency));
  BuildColorTexture();
  // The points map's stations carry their colours as point colours, taken
  // when they were added: they take the new range and colours now, as the
  // bands and the colour bar do, not at the next switch of view.
  if (FMode == 1) {
    for (TChartSeries* S : FLineSeries)
      if (S) S->ClearPoints();
    FillLineSeries();
  }
  RenderBands();
  if (FChart) FChart->Invalidate();
}
