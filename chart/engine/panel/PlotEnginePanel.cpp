// The axis panel: series and axes management, the range each axis takes
// from its series, pages, the depth layout and the drawing sequence.
#include "chart/engine/PlotEngine.h"

#include "chart/engine/panel/PlotMarkLayer.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/services/Printers.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

}  // namespace

// --- Construction ---------------------------------------------------------------------------------

TCustomAxisPanel::TCustomAxisPanel(TComponent* AOwner) : TCustomPlotPanelExtended(AOwner) {
  AutoRepaint = false;
  FTools = std::make_unique<TChartTools>(this);
  FSeriesList = std::make_unique<TChartSeriesList>(this);
  FAxes = std::make_unique<TChartAxes>(this);
  FCustomAxes = std::make_unique<TChartCustomAxes>(this);

  FBottomAxis = new TChartAxis(this);
  FBottomAxis->SetHorizontal(true);
  FBottomAxis->ChooseScaleFunctions();

  FTopAxis = new TChartAxis(this);
  FTopAxis->SetHorizontal(true);
  FTopAxis->SetOtherSide(true);
  FTopAxis->SetZPosition(100);
  FTopAxis->Grid()->SetDefaultZPosition(100);
  FTopAxis->ChooseScaleFunctions();

  FLeftAxis = new TChartAxis(this);
  FLeftAxis->Title()->SetDefaultAngle(90);
  FLeftAxis->Title()->SetAngle(90);
  FLeftAxis->ChooseScaleFunctions();

  FRightAxis = new TChartAxis(this);
  FRightAxis->Title()->SetDefaultAngle(270);
  FRightAxis->Title()->SetAngle(270);
  FRightAxis->SetOtherSide(true);
  FRightAxis->SetZPosition(100);
  FRightAxis->Grid()->SetDefaultZPosition(100);
  FRightAxis->ChooseScaleFunctions();

  FDepthAxis = new TChartDepthAxis(this);
  FDepthAxis->SetOtherSide(true);
  FDepthAxis->ChooseScaleFunctions();

  FDepthTopAxis = new TChartDepthAxis(this);
  FDepthTopAxis->ChooseScaleFunctions();

  AutoRepaint = true;
}

TCustomAxisPanel::~TCustomAxisPanel() {
  AutoRepaint = false;
  // Leaving its axis takes a tool off the list: walk a copy.
  std::vector<TPlotCustomTool*> Tools;
  for (Integer I = 0; I < FTools->Count(); ++I) Tools.push_back(FTools->ToolAt(I));
  for (TPlotCustomTool* Tool : Tools)
    if (auto* T = dynamic_cast<TPlotCustomToolAxis*>(Tool)) T->SetAxis(nullptr);
  // Tools outlive the chart when another component owns them, and those the
  // chart owns are freed after this body: none may keep a link to it.
  for (TPlotCustomTool* Tool : Tools) Tool->SetParentChart(nullptr);
  FreeSeriesOfClass(nullptr);
  FAxes->Clear();
  FBottomAxis = FTopAxis = FLeftAxis = FRightAxis = nullptr;
  FDepthAxis = FDepthTopAxis = nullptr;
  FCustomAxes.reset();
  FEditorLink.reset();
  FTools.reset();
  FSeriesList.reset();
  FAxes.reset();
}

void TCustomAxisPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPlotPanelExtended::Notification(AComponent, Operation);
  if (Operation == opRemove && FSeriesList) {
    auto* S = dynamic_cast<TChartSeries*>(AComponent);
    if (S && FSeriesList->IndexOf(S) >= 0) RemoveSeries(S);
  }
}

// --- Series -------------------------------------------------------------------------------------------

void TCustomAxisPanel::AddSeries(TChartSeries* Series) {
  if (!Series || FSeriesList->IndexOf(Series) >= 0) return;
  Series->TCustomChartElement::SetParentChart(this);
  Series->FreeNotification(this);
  Series->AddedToChart();
  FSeriesList->Add(Series);
  SendSeriesEvent(Series, 0);
  InvalidateWindow();
}

void TCustomAxisPanel::RemoveSeriesAt(Integer Index) {
  if (Index < 0 || Index >= FSeriesList->Count()) return;
  TChartSeries* S = FSeriesList->SeriesAt(Index);
  SendSeriesEvent(S, 1);
  // Out of the list first: the series' own detaching may ask the chart again.
  FSeriesList->Delete(Index);
  S->RemoveFreeNotification(this);
  S->RemovedFromChart();
  InvalidateWindow();
}

void TCustomAxisPanel::RemoveSeries(TChartSeries* Series) { RemoveSeriesAt(FSeriesList->IndexOf(Series)); }

TChartSeries* TCustomAxisPanel::AttachSeries(TChartSeries* Series) {
  if (Series) Series->SetParentChart(this);
  return Series;
}

TChartSeries* TCustomAxisPanel::CreateSeriesOfClass(TClass SeriesClass) {
  if (!SeriesClass || !SeriesClass->InheritsFrom(TChartSeries::StaticClass()))
    throw ChartException("not a series class: " + (SeriesClass ? SeriesClass->ClassName() : std::string("nil")));
  auto* S = static_cast<TChartSeries*>(SeriesClass->CreateOwned(Owner()));
  return AttachSeries(S);
}

void TCustomAxisPanel::FreeSeriesOfClass(TClass SeriesClass) {
  for (Integer I = FSeriesList->Count() - 1; I >= 0; --I) {
    if (I >= FSeriesList->Count()) continue;
    TChartSeries* S = FSeriesList->SeriesAt(I);
    if (SeriesClass && S->ClassType() != SeriesClass) continue;
    S->SetParentChart(nullptr);
    delete S;
  }
}

TChartSeries* TCustomAxisPanel::SeriesAt(Integer Index) const { return FSeriesList->SeriesAt(Index); }

Integer TCustomAxisPanel::SeriesTotal() const { return FSeriesList ? FSeriesList->Count() : 0; }

Integer TCustomAxisPanel::ActiveSeriesCount() const {
  Integer N = 0;
  for (Integer I = 0; I < SeriesTotal(); ++I)
    if (SeriesAt(I)->Active()) ++N;
  return N;
}

Integer TCustomAxisPanel::MaxActivePointCount() const {
  Integer N = 0;
  for (Integer I = 0; I < SeriesTotal(); ++I)
    if (SeriesAt(I)->Active()) N = std::max(N, SeriesAt(I)->PointCount());
  return N;
}

void TCustomAxisPanel::ExchangeSeriesAt(Integer I, Integer J) {
  if (I == J) return;
  TChartSeries* A = SeriesAt(I);
  TChartSeries* B = SeriesAt(J);
  FSeriesList->Exchange(I, J);
  if (A->Owner() && A->Owner() == B->Owner()) {
    const Integer CA = A->ComponentIndex(), CB = B->ComponentIndex();
    A->SetComponentIndex(CB);
    B->SetComponentIndex(CA);
  }
  TSeriesGroups* G = FSeriesList->Groups();
  const Integer GI = G->GroupIndexOfSeries(A);
  if (GI >= 0) {
    TCustomSeriesList* L = G->GroupAt(GI)->Series();
    const Integer IA = L->IndexOf(A), IB = L->IndexOf(B);
    if (IA >= 0 && IB >= 0) L->Exchange(IA, IB);
  }
  SendSeriesEvent(nullptr, 4);
  InvalidateWindow();
}

void TCustomAxisPanel::SwapSeriesPlaces(TChartSeries* A, TChartSeries* B) {
  const Integer I = FSeriesList->IndexOf(A), J = FSeriesList->IndexOf(B);
  if (I >= 0 && J >= 0) ExchangeSeriesAt(I, J);
}

void TCustomAxisPanel::MoveSeriesAtToLast(Integer Index) {
  if (Index < 0 || Index >= SeriesTotal()) return;
  const bool Old = SuppressSeriesEvents;
  SuppressSeriesEvents = true;
  {
    TScopeGuard Guard([&] { SuppressSeriesEvents = Old; });
    for (Integer I = Index; I + 1 < SeriesTotal(); ++I) ExchangeSeriesAt(I, I + 1);
  }
  SendSeriesEvent(nullptr, 4);
  InvalidateWindow();
}

void TCustomAxisPanel::MoveSeriesToLast(TChartSeries* Series) { MoveSeriesAtToLast(FSeriesList->IndexOf(Series)); }

void TCustomAxisPanel::SendSeriesEvent(TChartSeries* Series, Byte Kind) {
  if (SuppressSeriesEvents) return;
  TPlotSeriesEvent E;
  E.Sender = this;
  E.Event = Kind;
  E.Series = Series;
  BroadcastEvent(&E);
}

void TCustomAxisPanel::SendPanelEvent(TClass EventClass) {
  std::unique_ptr<TObject> Obj(EventClass->Create());
  auto* E = dynamic_cast<TPlotEvent*>(Obj.get());
  if (!E) return;
  E->Sender = this;
  BroadcastEvent(E);
}

// --- Axes and ranges -----------------------------------------------------------------------------

bool TCustomAxisPanel::NoActiveSeriesOn(TChartAxis* Axis) const {
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if (S->Active() && S->BelongsToAxis(Axis)) return false;
  }
  return true;
}

TChartSeries* TCustomAxisPanel::FirstSeriesOnAxis(TChartAxis* Axis) const {
  const bool All = NoActiveSeriesOn(Axis);
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if ((All || S->Active()) && S->BelongsToAxis(Axis)) return S;
  }
  return nullptr;
}

TChartSeries* TCustomAxisPanel::LongestSeriesOnAxis(TChartAxis* Axis) const {
  const bool All = NoActiveSeriesOn(Axis);
  TChartSeries* Best = nullptr;
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if ((All || S->Active()) && S->BelongsToAxis(Axis) && (!Best || S->PointCount() > Best->PointCount())) Best = S;
  }
  return Best;
}

bool TCustomAxisPanel::AxisHasActiveSeries(TChartAxis* Axis, bool CheckPies) const {
  bool AnyActive = false;
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if (!S->Active()) continue;
    AnyActive = true;
    if (CheckPies && !S->UsesAxes()) return false;
    if (S->BelongsToAxis(Axis)) return true;
  }
  return !AnyActive;
}

bool TCustomAxisPanel::IsAxisShown(TChartAxis* Axis) const {
  if (!FAxisVisible || !Axis->Visible()) return false;
  if (Axis->IsDepthAxis) return View3D();
  return AxisHasActiveSeries(Axis, true);
}

Double TCustomAxisPanel::SeriesRangeOfAxis(TChartAxis* Axis, bool Minimum, bool Horizontal) {
  if (Axis->IsDepthAxis) {
    if (Axis->EffectiveLabelStyle() == talValue) {
      bool Any = false;
      Double R = 0;
      for (Integer I = 0; I < SeriesTotal(); ++I) {
        TChartSeries* S = SeriesAt(I);
        if (!S->Active()) continue;
        const Double V = Minimum ? S->LowestZ() : S->HighestZ();
        if (!Any || (Minimum ? V < R : V > R)) R = V;
        Any = true;
      }
      return R;
    }
    return Minimum ? -0.5 : MaxZOrder + 0.5;
  }
  TChartSeries* First = FirstSeriesOnAxis(Axis);
  const bool Paging = FMaxPointsPerPage > 0 && (!First || First->YMandatory() ? Horizontal : !Horizontal);
  if (Paging) {
    TChartSeries* L = LongestSeriesOnAxis(Axis);
    if (!L || L->PointCount() == 0) return 0;
    Integer F = -1, La = -1;
    L->PagePointRange(F, La);
    if (F < 0 || La < F || La >= L->PointCount()) return 0;
    TChartValueList* List = Horizontal ? L->XValues() : L->YValues();
    const Double VF = List->ValueAt(F);
    if (Minimum) return VF;
    Double VL = List->ValueAt(La);
    const Integer D = La - F + 1;
    if (!FScaleLastPage && D < FMaxPointsPerPage) {
      if (VF != VL) VL = VF + (VL - VF) * FMaxPointsPerPage / D;
      else VL = VF + static_cast<Double>(FMaxPointsPerPage) / D;
    }
    return VL;
  }
  const bool All = NoActiveSeriesOn(Axis);
  bool Any = false;
  Double R = 0;
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if (!(All || S->Active()) || S->PointCount() == 0) continue;
    if (Horizontal ? S->ExcludeFromHorizRange : S->ExcludeFromVertRange) continue;
    const bool OnAxis = Horizontal ? (S->HorizAxis() == aBothHorizAxis || S->ActiveHorizAxis == Axis)
                                   : (S->VertAxis() == aBothVertAxis || S->ActiveVertAxis == Axis);
    if (!OnAxis) continue;
    const Double V = Horizontal ? (Minimum ? S->LowestX() : S->HighestX()) : (Minimum ? S->LowestY() : S->HighestY());
    if (!Any || (Minimum ? V < R : V > R)) R = V;
    Any = true;
  }
  return R;
}

// --- Settings -------------------------------------------------------------------------------------------

void TCustomAxisPanel::SetChart3DPercent(Integer Value) {
  if (Value < 1 || Value > 100) throw Exception(Format(MsgN3DEffectPercentMustBeBetween, {1, 100}));
  ChangeIntegerField(FChart3DPercent, Value);
}

Integer TCustomAxisPanel::PageCount() {
  if (FMaxPointsPerPage < 1 || SeriesTotal() == 0) return 1;
  const bool YMand = SeriesAt(0)->YMandatory();
  TChartAxis* A = YMand ? FBottomAxis : FLeftAxis;
  TChartAxis* B = YMand ? FTopAxis : FRightAxis;
  auto Pages = [&](TChartAxis* Axis) {
    Integer N = 0;
    for (Integer I = 0; I < SeriesTotal(); ++I) {
      TChartSeries* S = SeriesAt(I);
      if (S->Active() && S->BelongsToAxis(Axis)) N = std::max(N, S->PointCount());
    }
    return N <= 0 ? 1 : (N + FMaxPointsPerPage - 1) / FMaxPointsPerPage;
  };
  return std::max(Pages(A), Pages(B));
}

void TCustomAxisPanel::SetPage(Integer Value) {
  Value = std::min(Value, PageCount());
  if (Value < 1) Value = 1;
  if (FPage == Value) return;
  FPage = Value;
  InvalidateWindow();
  SendPanelEvent(TChartChangePage::StaticClass());
  OnPageChange(this);
}

void TCustomAxisPanel::SetMaxPointsPerPage(Integer Value) {
  if (Value < 0) throw ChartException(MsgMaxPointsPerPageMustBe0);
  ChangeIntegerField(FMaxPointsPerPage, Value);
  if (PageCount() < FPage) SetPage(PageCount());
  SendPanelEvent(TChartChangePage::StaticClass());
}

// --- Depth ------------------------------------------------------------------------------------------------

void TCustomAxisPanel::ComputeSeriesDepth() {
  if (!View3D()) {
    SeriesDepth = SeriesDepthY = DepthPixelsY = 0;
    DepthPixels = 0;
    return;
  }
  const Double Factor = View3DOptions()->Orthogonal() ? 1.0 : 2.0;
  SeriesDepth = RoundIntClamped(PlotWidth * FChart3DPercent * Factor / 1000);
  const Double R = View3DOptions()->OrthoDepthRatio();
  if (R > 1) SeriesDepth = RoundIntClamped(SeriesDepth / R);
  SeriesDepthY = RoundIntClamped(SeriesDepth * R);
  const Integer N = std::max(1, MaxZOrder + 1);
  DepthPixelsY = N * SeriesDepthY;
  DepthPixels = N * SeriesDepth;
}

void TCustomAxisPanel::AssignDepthSlots() {
  MaxZOrder = 0;
  if (View3D()) {
    MaxZOrder = -1;
    for (Integer I = 0; I < SeriesTotal(); ++I)
      if (SeriesAt(I)->Active()) SeriesAt(I)->AssignZOrder();
  }
  if (FDepthAxis->Inverted()) return;
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if (S->Active()) S->AutoZOrder = View3D() ? MaxZOrder - S->EffectiveZOrder() : 0;
  }
}

// --- Services ---------------------------------------------------------------------------------------------

TColor TCustomAxisPanel::PaletteColor(Integer Index) const {
  if (ColorPalette.empty()) return DefaultChartColorAt(Index);
  const Integer N = static_cast<Integer>(ColorPalette.size());
  Integer I = Index % N;
  if (I < 0) I += N;
  return ColorPalette[static_cast<size_t>(I)];
}

TColor TCustomAxisPanel::FreeSeriesColor(bool CheckBackground, TChartSeries* Series) {
  const Integer N = ColorPalette.empty() ? static_cast<Integer>(DefaultChartColors.size())
                                         : static_cast<Integer>(ColorPalette.size());
  TColor C = PaletteColor(0);
  for (Integer I = 0; I < N; ++I) {
    C = PaletteColor(I);
    if (IsColorUnused(C, CheckBackground, Series)) return C;
  }
  return C;
}

bool TCustomAxisPanel::IsColorUnused(TColor Color, bool CheckBackground, TChartSeries* Series) {
  (void)CheckBackground;
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if (S != Series && S->SeriesColor() == Color) return false;
  }
  return true;
}

void TCustomAxisPanel::AssignDefaultColors() {
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if (S->StoredSeriesColor() == clDefault) S->AdoptDefaultColor(FreeSeriesColor(true, S));
  }
}

Integer TCustomAxisPanel::MultiLineTextWidth(const std::string& Text, Integer& Lines) {
  Lines = 0;
  if (Text.empty()) return 0;
  Integer W = 0;
  size_t Start = 0;
  TCanvas3D* C = Canvas3D();
  while (true) {
    const size_t P = Text.find(LineSeparator, Start);
    const std::string Part = Text.substr(Start, P == std::string::npos ? std::string::npos : P - Start);
    if (P == std::string::npos) {
      if (!Part.empty()) {
        ++Lines;
        W = std::max(W, C->TextWidthOf(Part));
      }
      break;
    }
    ++Lines;
    W = std::max(W, C->TextWidthOf(Part));
    Start = P + 1;
  }
  return W;
}

Integer TCustomAxisPanel::MaxLabelsTextWidth() {
  Integer W = 0, Lines = 0;
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    TLabelsList* L = S->Labels();
    for (Integer K = 0; K < L->Count(); ++K) W = std::max(W, MultiLineTextWidth(L->ReadLabel(K), Lines));
  }
  return W;
}

Integer TCustomAxisPanel::MaxSeriesMarkWidth() {
  Integer W = 0;
  for (Integer I = 0; I < SeriesTotal(); ++I)
    if (SeriesAt(I)->Active()) W = std::max(W, SeriesAt(I)->Marks()->MaxMarkWidth());
  return W;
}

TChartSeries* TCustomAxisPanel::LegendSeriesAt(Integer Index, bool OnlyShown) const {
  Integer N = 0;
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if (!S->ShowInLegend()) continue;
    if (OnlyShown) {
      if (LegendCheckMode == 0 && !S->Active()) continue;
      if (LegendCheckMode == 1 && S->ExcludeFromHorizRange) continue;
      if (LegendCheckMode == 2 && S->ExcludeFromVertRange) continue;
    }
    if (N == Index) return S;
    ++N;
  }
  return nullptr;
}

std::string TCustomAxisPanel::LegendSeriesTitle(Integer Index, bool OnlyShown) const {
  TChartSeries* S = LegendSeriesAt(Index, OnlyShown);
  return S ? SeriesDisplayTitle(S) : std::string();
}

bool TCustomAxisPanel::TrackSeriesMouse(Integer X, Integer Y) {
  bool Hit = false;
  for (Integer I = SeriesTotal() - 1; I >= 0; --I) {
    if (I >= SeriesTotal()) continue;
    TChartSeries* S = SeriesAt(I);
    if (S->Active() && S->TrackMouseOver(X, Y)) Hit = true;
  }
  return Hit;
}

void TCustomAxisPanel::BroadcastToolEvent(Integer Stage) {
  std::vector<TPlotCustomTool*> Copy;
  for (Integer I = 0; I < FTools->Count(); ++I) Copy.push_back(FTools->ToolAt(I));
  for (TPlotCustomTool* T : Copy)
    if (FTools->IndexOf(T) >= 0 && T->Active()) T->ReactToChartEvent(Stage);
}

void TCustomAxisPanel::CheckSourceCycle(TComponent* Component, TChartSeries* Series) {
  std::set<const TChartSeries*> Seen;
  std::vector<TChartSeries*> Pending{Series};
  while (!Pending.empty()) {
    TChartSeries* S = Pending.back();
    Pending.pop_back();
    if (S == Component) throw ChartException(MsgCircularSeriesDependencesAreNotAllowed);
    if (!Seen.insert(S).second) continue;
    TDataSourcesList* L = S->DataSources();
    for (Integer I = 0; I < L->Count(); ++I) {
      TComponent* Src = L->SourceAt(I);
      if (Src == Component) throw ChartException(MsgCircularSeriesDependencesAreNotAllowed);
      if (auto* SS = dynamic_cast<TChartSeries*>(Src)) Pending.push_back(SS);
    }
  }
}

void TCustomAxisPanel::RefreshSeriesFromSource(TChartSeries* Series) {
  if (!Series || Series->ComponentState().Contains(csLoading)) return;
  TComponent* Src = Series->DataSource();
  if (auto* S = dynamic_cast<TChartSeries*>(Src)) {
    Series->CopyAllValuesFrom(S);
  } else if (auto* PS = dynamic_cast<TPlotSeriesSource*>(Src)) {
    PS->LoadIfActive();
  } else if (Series->CalcFunction() && Series->CalcFunction()->NoSourceRequired) {
    Series->SuspendRefresh();
    TScopeGuard Guard([&] { Series->ResumeRefresh(); });
    Series->ClearPoints();
    Series->CalcFunction()->RecalcFromSeries(nullptr);
  }
}

bool TCustomAxisPanel::ValidateSeriesSource(TChartSeries* Series, TComponent* Source) {
  if (auto* PS = dynamic_cast<TPlotSeriesSource*>(Source)) return PS->AcceptsChart(this);
  return Series->IsValidSourceSeries(Source);
}

void TCustomAxisPanel::DetachSeriesSource(TChartSeries* Series, TComponent* Source) {
  auto* PS = dynamic_cast<TPlotSeriesSource*>(Source);
  if (PS && Series->DataSource() == Source) PS->LinkSeries(nullptr);
}

bool TCustomAxisPanel::BackWallDrawnLast(Integer Depth) {
  TCanvas3D* C = Canvas3D();
  if (C->HandlesFullRotation()) return false;
  const TPoint A = C->ProjectToPoint(PlotRect.Left, PlotRect.Top, Depth);
  const TPoint B = C->ProjectToPoint(PlotRect.Right, PlotRect.Top, Depth);
  const TPoint D = C->ProjectToPoint(PlotRect.Right, PlotRect.Bottom, Depth);
  // A plane seen from the front has its corners clockwise on screen (y down).
  const Int64 Cross = Int64(B.X - A.X) * (D.Y - A.Y) - Int64(B.Y - A.Y) * (D.X - A.X);
  const bool Facing = Cross >= 0;
  return !Facing;
}

void TCustomAxisPanel::PaintLegendColorBox(const TRect& Rect) {
  TCanvas3D* C = Canvas3D();
  C->RectangleOfRect(Rect);
  if (C->Brush()->Color() == LegendColor) {
    const TColor Old = C->Pen()->Color();
    const TBrushStyle OldStyle = C->Brush()->Style();
    C->Brush()->SetStyle(bsClear);
    if (LegendColor == clBlack) C->Pen()->SetColor(clWhite);
    C->RectangleOfRect(Rect);
    C->Pen()->SetColor(Old);
    C->Brush()->SetStyle(OldStyle);
  }
}

void TCustomAxisPanel::GetChildren(TGetChildProc Proc, TComponent* Root) {
  TCustomPlotPanelExtended::GetChildren(Proc, Root);
  for (Integer I = 0; I < SeriesTotal(); ++I)
    if (SeriesAt(I)->StoredWithChart) Proc(SeriesAt(I));
}

void TCustomAxisPanel::TakeSettingsFrom(TPersistent* Source) {
  if (auto* P = dynamic_cast<TCustomAxisPanel*>(Source); P && P != this) {
    FChart3DPercent = P->FChart3DPercent;
    FAxisBehind = P->FAxisBehind;
    FAxisVisible = P->FAxisVisible;
    FBottomAxis->Assign(P->FBottomAxis);
    FClipPoints = P->FClipPoints;
    ColorPalette = P->ColorPalette;
    FCustomAxes->Assign(P->FCustomAxes.get());
    FLeftAxis->Assign(P->FLeftAxis);
    FDepthAxis->Assign(P->FDepthAxis);
    FDepthTopAxis->Assign(P->FDepthTopAxis);
    FMaxPointsPerPage = P->FMaxPointsPerPage;
    FPage = P->FPage;
    FRightAxis->Assign(P->FRightAxis);
    FScaleLastPage = P->FScaleLastPage;
    FTopAxis->Assign(P->FTopAxis);
    FView3DWalls = P->FView3DWalls;
  }
  TCustomPlotPanelExtended::TakeSettingsFrom(Source);
}

void TCustomAxisPanel::MouseLeave() {
  TCustomPlotPanelExtended::MouseLeave();
  BroadcastToolEvent(5);
}

void TCustomAxisPanel::PrintPageRange(Integer FromPage, Integer ToPage) {
  TPrinter* P = Printer();
  if (!Name().empty()) P->SetTitle(Name());
  P->BeginDoc();
  const Integer Saved = FPage;
  try {
    if (ToPage == 0) ToPage = PageCount();
    if (FromPage == 0) FromPage = 1;
    for (Integer Pg = FromPage; Pg <= ToPage; ++Pg) {
      SetPage(Pg);
      PrintRect(PrintMarginsToRect());
      if (Pg < ToPage) P->NewPage();
    }
    FPage = Saved;
    P->EndDoc();
  } catch (...) {
    FPage = Saved;
    // A job whose EndDoc failed has ended already: its message goes on.
    if (P->Printing()) P->Abort();
    throw;
  }
}

// --- The drawing sequence ------------------------------------------------------------------------------

void TCustomAxisPanel::LayoutAxes() {
  const std::vector<TChartAxis*> All = [&] {
    std::vector<TChartAxis*> V;
    for (Integer I = 0; I < FAxes->Count(); ++I) V.push_back(FAxes->AxisAt(I));
    return V;
  }();
  for (TChartAxis* A : All) {
    A->Shown = IsAxisShown(A);
    A->ChooseScaleFunctions();
    A->ComputeAutoRange();
  }
  for (TChartAxis* A : All) A->RecalcPixelRange();
  TRect Remaining = PlotRect;
  for (size_t I = 0; I < All.size(); ++I) {
    TChartAxis* A = All[I];
    if (!A->Shown) continue;
    TRect Copy = Remaining;
    A->CalcRect(Copy, I < 5);
    const TRect X{std::max(Remaining.Left, Copy.Left), std::max(Remaining.Top, Copy.Top),
                  std::min(Remaining.Right, Copy.Right), std::min(Remaining.Bottom, Copy.Bottom)};
    if (X.Right > X.Left && X.Bottom > X.Top) Remaining = X;
  }
  if (!KeepPlotRect) PlotRect = Remaining;
  RecalcPlotRectSize();
  for (TChartAxis* A : All) A->RecalcPixelRange();
}

void TCustomAxisPanel::ApplyAxisMargins() {
  for (Integer I = 0; I < FAxes->Count(); ++I) {
    TChartAxis* A = FAxes->AxisAt(I);
    TRect M{0, 0, 0, 0};
    for (Integer K = 0; K < SeriesTotal(); ++K) {
      TChartSeries* S = SeriesAt(K);
      if (!S->Active() || !S->BelongsToAxis(A)) continue;
      Integer P0 = 0, P1 = 0;
      if (A->Horizontal()) {
        S->HorizMarginsNeeded(P0, P1);
        if (A->AutomaticMinimum()) M.Left = std::max(M.Left, P0);
        if (A->AutomaticMaximum()) M.Right = std::max(M.Right, P1);
      } else {
        S->VertMarginsNeeded(P0, P1);
        if (A->AutomaticMaximum()) M.Top = std::max(M.Top, P0);
        if (A->AutomaticMinimum()) M.Bottom = std::max(M.Bottom, P1);
      }
    }
    const Integer MinOff = A->MinimumOffset(), MaxOff = A->MaximumOffset();
    const bool Offsets = MinOff != 0 || MaxOff != 0;
    if (Offsets) {
      const Integer Lo = A->Inverted() ? MaxOff : MinOff, Hi = A->Inverted() ? MinOff : MaxOff;
      if (A->Horizontal()) {
        M.Left += Lo;
        M.Right += Hi;
      } else {
        M.Bottom += Lo;
        M.Top += Hi;
      }
    }
    A->SetPixelRange(M);
    if (Offsets) A->OffsetAcross();
  }
}

void TCustomAxisPanel::ApplyEqualScale(std::vector<std::pair<TChartAxis*, Double>>& SavedIncrements) {
  TChartAxis* L = FLeftAxis;
  TChartAxis* B = FBottomAxis;
  // Units per pixel come from the axis range itself, not from the working
  // range the margins and offsets widened: both directions then agree on
  // what a pixel is worth whatever their margins.
  auto Units = [](TChartAxis* A) { return (A->Maximum() - A->Minimum()) / A->ScaleLength(); };
  auto LogUnits = [](TChartAxis* A) { return (std::log(A->Maximum()) - std::log(A->Minimum())) / A->ScaleLength(); };
  if (L->EqualScale == 1 && B->EqualScale == 0 && !L->Logarithmic() && !B->Logarithmic() && B->ScaleLength() != 0) {
    L->SetScaleRange(L->ScaleMinimum(), L->Minimum() + L->ScaleLength() * Units(B));
    return;
  }
  if (L->EqualScale == 1 && B->EqualScale == 1 && !L->Logarithmic() && !B->Logarithmic() && L->ScaleLength() != 0 &&
      B->ScaleLength() != 0) {
    const Double UL = Units(L), UB = Units(B);
    if (UL == 0 && UB == 0) return;
    const bool WidenLeft = UB >= UL;
    TChartAxis* W = WidenLeft ? L : B;
    const Double U = std::max(UL, UB);
    const Double E = (W->ScaleLength() * U - (W->Maximum() - W->Minimum())) / 2;
    W->SetScaleRange(W->Minimum() - E, W->Maximum() + E);
    TChartAxis* Twin = WidenLeft ? FRightAxis : FTopAxis;
    if (Twin->Visible() && Twin->EqualScale == 1) {
      Twin->SetScaleRange(W->ScaleMinimum(), W->ScaleMaximum());
    }
    const Double S = std::max(L->LabelSpacingIncrement(), B->LabelSpacingIncrement());
    if (S < 1e10) {
      for (TChartAxis* A : {L, B, FRightAxis, FTopAxis}) {
        if (A->Increment() != 0) continue;
        if ((A == FRightAxis || A == FTopAxis) && !(A->Visible() && A->EqualScale == 1)) continue;
        SavedIncrements.emplace_back(A, A->Increment());
        A->SetIncrement(S);
      }
    }
    return;
  }
  TChartAxis* Other = B->EqualScale == 1 ? B : FTopAxis;
  if (L->EqualScale == 1 && Other->EqualScale == 1 && L->Logarithmic() && Other->Logarithmic() &&
      L->ScaleLength() != 0 && Other->ScaleLength() != 0 && L->Minimum() > 0 && Other->Minimum() > 0) {
    const Double UL = LogUnits(L), UO = LogUnits(Other);
    TChartAxis* W = UL < UO ? L : Other;
    const Double U = std::max(UL, UO);
    const Double E = (W->ScaleLength() * U - (std::log(W->Maximum()) - std::log(W->Minimum()))) / 2;
    W->SetScaleRange(std::exp(std::log(W->Minimum()) - E), std::exp(std::log(W->Maximum()) + E));
  }
}

void TCustomAxisPanel::PaintContent(const TRect& Rect) {
  ++FDrawCount;
  // What the drawing switches off or replaces comes back on every exit.
  const bool OldAutoRepaint = AutoRepaint;
  std::vector<std::pair<TChartAxis*, Double>> Increments;
  TScopeGuard Restore([&] {
    for (auto& [Axis, Value] : Increments) {
      try {
        Axis->SetIncrement(Value);
      } catch (...) {
        // A remembered increment is never negative; nothing to recover here.
      }
    }
    AutoRepaint = OldAutoRepaint;
  });
  AutoRepaint = false;
  TCanvas3D* C = Canvas3D();
  const TView3DOptions* O = View3DOptions();
  ViewTurned = View3D() && (O->Orthogonal() ? O->OrthoAngle() > 90 : O->Rotation() < 180);
  TRect R = Rect;
  if (!C->HandlesFullRotation()) PaintBorderAndShadow(R);
  BroadcastToolEvent(2);
  FireBeforeDrawChart();
  for (Integer I = 0; I < SeriesTotal(); ++I)
    if (SeriesAt(I)->Active()) SeriesAt(I)->PrepareBeforeChartDraw();
  if (!C->HandlesFullRotation()) PaintLegendAndTitles(true);
  AssignDepthSlots();
  FitChartRectToWalls();
  R = PlotRect;
  LayoutAxes();
  ComputeSeriesDepth();
  for (Integer I = 0; I < SeriesTotal(); ++I)
    if (SeriesAt(I)->Active()) SeriesAt(I)->ComputeDepthRange();
  // Depth axes measure the depth computed just now.
  FDepthAxis->RecalcPixelRange();
  FDepthTopAxis->RecalcPixelRange();
  ApplyAxisMargins();
  C->CenterProjection(DepthPixels, PlotRect);
  if (C->HandlesFullRotation()) {
    const TRect Keep = PlotRect;
    PlotRect = R;
    PaintBorderAndShadow(Rect);
    PaintLegendAndTitles(true);
    PlotRect = Keep;
  }
  ApplyEqualScale(Increments);
  FireAxesLaidOut();
  FMarkLayerAsked = FMarkLayerReady = false;
  const Integer W = std::abs(PlotRect.Right - PlotRect.Left), H = std::abs(PlotRect.Bottom - PlotRect.Top);
  const Integer PW = std::abs(FPreviousPlotRect.Right - FPreviousPlotRect.Left),
                PH = std::abs(FPreviousPlotRect.Bottom - FPreviousPlotRect.Top);
  if ((W != PW || H != PH) && OnPlotResized && !SkipPlotResized) OnPlotResized(this);
  SkipPlotResized = false;
  FPreviousPlotRect = PlotRect;
  PaintWalls();
  if (FAxisBehind) {
    BroadcastToolEvent(3);
    DrawAxes();
  }
  BroadcastToolEvent(1);
  FireBeforeDrawSeries();
  DrawAllSeries();
  // The layer's memory goes with the paint.
  FMarkLayer.reset();
  FMarkLayerReady = false;
  FMarkLayerAsked = true;
  BroadcastToolEvent(4);
  if (!FAxisBehind) {
    BroadcastToolEvent(3);
    DrawAxes();
  }
  PaintLegendAndTitles(false);
  if (Zoom()->Active) DrawZoomRectangle();
  BroadcastToolEvent(0);
  C->ResetDrawingState();
  FireAfterDraw();
}

void TCustomAxisPanel::DrawAxes() {
  if (!FAxisVisible) return;
  FireBeforeDrawAxes();
  const bool SkipBottom = BackWallDrawnLast(0);
  for (Integer I = 0; I < FAxes->Count(); ++I) {
    TChartAxis* A = FAxes->AxisAt(I);
    if (!A->Shown) continue;
    if (A == FBottomAxis && SkipBottom) continue;
    A->Draw(true);
  }
}

void TCustomAxisPanel::DrawMarksOf(TChartSeries* Series) {
  if (Series->PointCount() == 0 || !Series->Marks()->Visible()) return;
  TCanvas3D* C = Canvas3D();
  const bool Clip = Series->Marks()->Clip() && ClippingAllowed();
  if (Clip) C->ClipToBox3D({PlotRect.Left, PlotRect.Top, PlotRect.Right, PlotRect.Bottom + 1}, 0, DepthPixels);
  TScopeGuard Guard([&] { if (Clip) C->RestoreClip(); });
  Series->DrawMarks();
}

void TCustomAxisPanel::DrawSeries(TChartSeries* Series) {
  Series->FindVisibleRange();
  if (Series->VisibleFirst == -1) return;
  Series->PrepareValuesDrawing();
  TCanvas3D* C = Canvas3D();
  const bool Clip = Series->UsesAxes() && FClipPoints && ClippingAllowed();
  if (Clip) C->ClipToBox3D({PlotRect.Left, PlotRect.Top, PlotRect.Right, PlotRect.Bottom + 1}, 0, DepthPixels);
  {
    TScopeGuard Guard([&] { if (Clip) C->RestoreClip(); });
    Series->PaintAllPoints();
    LayMarksOnto();
  }
  DrawMarksOf(Series);
  Series->FinishValuesDrawing();
}

TPlotMarkLayer* TCustomAxisPanel::MarkLayer() {
  if (MarkScale == 1 || View3D()) return nullptr;
  if (!FMarkLayerAsked) {
    FMarkLayerAsked = true;
    if (!FMarkLayer) FMarkLayer = std::make_unique<TPlotMarkLayer>();
    FMarkLayerReady = FMarkLayer->Start(PlotRect, MarkScale);
  }
  return FMarkLayerReady ? FMarkLayer.get() : nullptr;
}

void TCustomAxisPanel::LayMarksOnto() {
  if (FMarkLayerReady) FMarkLayer->LayOnto(Canvas3D()->DeviceContext());
}

void TCustomAxisPanel::DrawSharedSlot(TChartSeries* First) {
  const Integer Slot = First->EffectiveZOrder();
  std::vector<TChartSeries*> Slot_;
  const Integer Start = FSeriesList->IndexOf(First);
  for (Integer I = Start; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if (S->Active() && !S->HasOwnZValues && S->EffectiveZOrder() == Slot) Slot_.push_back(S);
  }
  std::vector<TChartSeries*> Drawn;
  Integer MaxFirst = -1, MaxLast = -1;
  for (TChartSeries* S : Slot_) {
    S->FindVisibleRange();
    if (S->VisibleFirst == -1) continue;
    S->PrepareValuesDrawing();
    Drawn.push_back(S);
    MaxFirst = std::max(MaxFirst, S->VisibleFirst);
    MaxLast = std::max(MaxLast, S->VisibleLast);
  }
  if (Drawn.empty()) return;
  TCanvas3D* C = Canvas3D();
  const bool Clip = FClipPoints && ClippingAllowed();
  if (Clip) C->ClipToBox3D({PlotRect.Left, PlotRect.Top, PlotRect.Right, PlotRect.Bottom + 1}, 0, DepthPixels);
  {
    TScopeGuard Guard([&] { if (Clip) C->RestoreClip(); });
    const bool Forward = First->PaintsValuesForward();
    const Integer From = Forward ? MaxFirst : MaxLast, To = Forward ? MaxLast : MaxFirst;
    const Integer Step = Forward ? 1 : -1;
    for (Integer I = From; Forward ? I <= To : I >= To; I += Step) {
      const bool ListOrder = I >= First->PointCount() || First->PaintsSeriesForward(I);
      if (ListOrder) {
        for (TChartSeries* S : Drawn)
          if (I < S->PointCount()) S->PaintPointAt(I);
      } else {
        for (auto It = Drawn.rbegin(); It != Drawn.rend(); ++It)
          if (I < (*It)->PointCount()) (*It)->PaintPointAt(I);
      }
    }
  }
  for (TChartSeries* S : Drawn) {
    DrawMarksOf(S);
    S->FinishValuesDrawing();
  }
}

void TCustomAxisPanel::DrawAllSeries() {
  std::vector<TChartSeries*> Order;
  for (Integer I = 0; I < SeriesTotal(); ++I) Order.push_back(SeriesAt(I));
  if (FDepthAxis->Inverted() != BackWallDrawnLast(DepthPixels)) std::reverse(Order.begin(), Order.end());
  for (TChartSeries* S : Order) {
    if (!S->Active()) continue;
    if (!View3D() || !S->ZOrderShared()) DrawSeries(S);
    else if (S->IsFirstOfZOrder()) DrawSharedSlot(S);
  }
}
