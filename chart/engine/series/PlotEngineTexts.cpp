// Series texts, legend items, data links and sample values.
#include "chart/engine/PlotEngine.h"

#include "chart/engine/procs/PlotValueFormat.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {
// Builds the texts that marks and legend rows show for a series, paints legend symbols, links the
// series to its data sources and calculation function, and makes random sample points. Data from a
// source passes through CopyAllValuesFrom, which either lets the attached function calculate the
// points or copies them one by one through SourcePointAdded. Later changes reach the linked series
// through NotifyDependentSeries, so a source's dependent list and the reader's source list have to
// be kept in step. RefreshLock holds back both refreshing and notifying. Sources are checked in
// AddDataSource; AppendSource links without checking.
std::string TextOr(const std::string& Text, const char* Default) { return Text.empty() ? std::string(Default) : Text; }
}  // namespace

// --- texts ------------------------------------------------------------------------------------

std::string TChartSeries::MarkValueText(Integer Index) {
  return FormatChartValue(FValueFormat, MarkValueAt(Index));
}

// With a horizontal axis linked, the axis words the value, so the mark reads like the axis labels;
// otherwise the series' own value format is used.
std::string TChartSeries::MarkXText(Integer Index) {
  const Double V = FNotMandatory->ValueAt(Index);
  if (ActiveHorizAxis) return ActiveHorizAxis->LabelTextOfValue(V);
  return FormatChartValue(FValueFormat, V);
}

// The share is taken from absolute values: with points 30, -10 and 60 the total is 100, and the
// -10 point gives 10. A total of zero gives 100 and avoids the division. The total itself is
// written in the value format, not the percent format.
std::string TChartSeries::PercentText(Integer Index, bool WithTotal) {
  const Double Total = FMandatory->SumOfAbsValues();
  const Double P = Total == 0 ? 100.0 : std::fabs(MainValueAt(Index)) * 100.0 / Total;
  std::string Text = FormatFloat(FPercentFormat, P);
  if (WithTotal) {
    const std::string Pattern = FMarks->MultiLine() ? "%s\rof %s" : "%s of %s";
    Text = Format(Pattern, {Text, FormatChartValue(FValueFormat, Total)});
  }
  return Text;
}

// Text stored on the point's own mark item wins over the mark style. OnGetMarkText runs last, so
// it receives the finished text in either case.
std::string TChartSeries::BuildMarkText(Integer Index) {
  std::string Text;
  TMarksItem* Item = FMarks->Items()->ItemIfAny(Index);
  if (Item && Item->TextIfAny()) {
    TStrings* Lines = Item->TextIfAny();
    for (Integer I = 0; I < Lines->Count(); ++I) {
      // The break goes between lines only: three lines give two breaks and none at the end.
      if (I > 0) Text += "\r\n";
      Text += Lines->Strings(I);
    }
  } else {
    const std::string Sep = FMarks->MultiLine() ? std::string(1, LineSeparator) : std::string(" ");
    switch (FMarks->Style()) {
      case smsValue: Text = MarkValueText(Index); break;
      case smsPercent: Text = PercentText(Index, false); break;
      case smsLabel: Text = PointLabel(Index); break;
      case smsLabelPercent: Text = PointLabel(Index) + Sep + PercentText(Index, false); break;
      case smsLabelValue: Text = PointLabel(Index) + Sep + MarkValueText(Index); break;
      case smsLegend:
        Text = FParentChart ? FParentChart->LegendTextOf(this, Index) : std::string();
        // Legend text carries column separators; on a single-line mark they become spaces.
        if (!FMarks->MultiLine()) std::replace(Text.begin(), Text.end(), LegendColumnSeparator, ' ');
        break;
      case smsPercentTotal: Text = PercentText(Index, true); break;
      case smsLabelPercentTotal: Text = PointLabel(Index) + Sep + PercentText(Index, true); break;
      case smsXValue: Text = MarkXText(Index); break;
      case smsXY: Text = MarkXText(Index) + Sep + MarkValueText(Index); break;
    }
  }
  // Two empty parts joined by the one-space separator leave just " ", which counts as no text.
  if (Text == " ") Text.clear();
  OnGetMarkText(this, Index, Text);
  return Text;
}

// Index is a legend row, not a point. ValueIndexOfLegendItem turns it into the point index J, from
// which label, value and X are then all read.
std::string TChartSeries::LegendTextOfItem(Integer Index, TLegendTextStyle Style) {
  const Integer J = ValueIndexOfLegendItem(Index);
  std::string Label = PointLabel(J);
  if (Style == ltsPlain) return Label;
  const Double V = MainValueAt(J);
  auto ValueText = [&] {
    // The date format is picked from the value itself, so rows of one legend can differ in format.
    if (FMandatory->DateTime()) return FormatDateTime(DateTimeFormatFor(V), V);
    return FormatChartValue(FValueFormat, V);
  };
  auto PercentTextOf = [&] {
    const Double Sum = FMandatory->SumOfAbsValues();
    // The sign is kept here: of 30, -10 and 60 the second point gives -10, where PercentText gives
    // 10.
    return FormatFloat(FPercentFormat, Sum == 0 ? 100.0 : V * 100.0 / Sum);
  };
  auto XText = [&] {
    const Double X = FX->ValueAt(J);
    if (ActiveHorizAxis) return ActiveHorizAxis->LabelTextOfValue(X);
    return FormatChartValue(FValueFormat, X);
  };
  // Col is empty when the point has no label, so a value or percent stands alone without a stray
  // column. Sep is used between two values and is always present.
  const std::string Col = Label.empty() ? std::string() : std::string(1, LegendColumnSeparator);
  const std::string Sep(1, LegendColumnSeparator);
  switch (Style) {
    case ltsPlain: return Label;
    case ltsLeftValue: return ValueText() + Col + Label;
    case ltsRightValue: return Label + Col + ValueText();
    case ltsLeftPercent: return PercentTextOf() + Col + Label;
    case ltsRightPercent: return Label + Col + PercentTextOf();
    case ltsXValue: return XText();
    case ltsValue: return ValueText();
    case ltsPercent: return PercentTextOf();
    case ltsXAndValue: return XText() + Sep + ValueText();
    case ltsXAndPercent: return XText() + Sep + PercentTextOf();
  }
  return Label;
}

void TChartSeries::PaintLegendItem(Integer Index, const TRect& Rect) {
  // Index -1 stands for the series as a whole. With a colour for each point there is no single
  // colour to show, so nothing is painted.
  if (Index == -1 && FColorEachPoint) return;
  if (!FParentChart) return;
  TCustomAxisPanel* Chart = FParentChart;
  const bool OldAutoRepaint = Chart->AutoRepaint;
  Chart->AutoRepaint = false;
  // The guard puts AutoRepaint back on every way out, exceptions included.
  TScopeGuard Guard([&] { Chart->AutoRepaint = OldAutoRepaint; });
  const TColor Colour = Index == -1 ? SeriesColor() : ColorOfLegendItem(Index);
  TPlotCanvas3D* Canvas = Chart->Canvas3D();
  Canvas->Brush()->SetColor(Colour);
  if (Colour != clNone) {
    TColor Back = Chart->LegendColor;
    TChartBrushStyle Style = FBrush->Style();
    Canvas->ApplyPen(FPen.get());
    // Back and Style go in as proposals that this call can change; the steps below work with what
    // comes back. The chart's LegendPen is applied afterwards and so overrides the pen set before
    // it.
    PrepareLegendCanvas(Index, Back, Style);
    if (Chart->LegendPen) Canvas->ApplyPen(Chart->LegendPen);
    // A default background is resolved in two steps: first the legend's colour, then the chart's
    // own colour if that is default too.
    if (Back == clDefault) {
      Back = Chart->LegendColor;
      if (Back == clDefault) Back = Chart->Color();
    }
    const TChartBrushStyle OldStyle = FBrush->Style();
    // The series brush is borrowed for the symbol. Its style is changed only if it differs and the
    // brush has no picture with content, and is put back once the shape is painted.
    const bool Swap = OldStyle != Style && (!FBrush->HasImage() || !FBrush->ImageIfAny()->Graphic() ||
                                            FBrush->ImageIfAny()->Graphic()->Empty());
    if (Swap) FBrush->SetStyle(Style);
    Chart->ApplyBrushContrast(Colour, FBrush.get(), Back);
    PaintLegendShape(Index, Rect);
    if (Swap) FBrush->SetStyle(OldStyle);
  }
}

// --- data links ----------------------------------------------------------------------------------

TComponent* TChartSeries::DataSource() const {
  return FDataSources->Count() > 0 ? FDataSources->SourceAt(0) : nullptr;
}

// A new source replaces the existing ones; null removes them all.
void TChartSeries::SetDataSource(TComponent* Value) {
  if (Value) AddDataSource(Value, true);
  else RemoveDataSource(nullptr);
}

bool TChartSeries::IsValidSourceSeries(TComponent* Source) {
  auto* S = dynamic_cast<TChartSeries*>(Source);
  return S && S != this && FunctionAcceptsSource(S);
}

bool TChartSeries::FunctionAcceptsSource(TChartSeries* Source) {
  return !FFunction || FFunction->AcceptsSource(Source);
}

// Checks come before any change, so a refused source throws with the old list intact. Returns the
// new position, or -1 for null or a source already listed.
Integer TChartSeries::AddDataSource(TComponent* Source, bool Replace) {
  if (!Source) return -1;
  if (FParentChart) {
    // With a chart, the chart decides what is valid. Without one only another series can pass,
    // because IsValidSourceSeries rejects other components.
    if (!FParentChart->ValidateSeriesSource(this, Source))
      throw ChartException(Format(TextOr(MsgNoValidDataSourceS, "No valid DataSource: %s"),
                                  {Source->Name().empty() ? Source->ClassName() : Source->Name()}));
  } else if (!IsValidSourceSeries(Source)) {
    throw ChartException(TextOr(MsgNoParentChartToValidateDataSource, "No ParentChart to validate DataSource"));
  }
  // A source already in the list changes nothing, even with Replace set: the other sources stay
  // and no refresh runs.
  if (FDataSources->IndexOf(Source) >= 0) return -1;
  if (auto* S = dynamic_cast<TChartSeries*>(Source)) {
    if (FParentChart) {
      FParentChart->CheckSourceCycle(this, S);
    } else {
      // No chart to ask: walk the source's own sources for this series.
      std::vector<TChartSeries*> Pending{S};
      // A series reachable by two routes is expanded once, which also ends the walk if the sources
      // already form a loop elsewhere. Example: adding B to A, where B reads C and C reads A,
      // visits B, C, then A and throws.
      std::vector<TChartSeries*> Seen;
      while (!Pending.empty()) {
        TChartSeries* Cur = Pending.back();
        Pending.pop_back();
        if (Cur == this)
          throw ChartException(
              TextOr(MsgCircularSeriesDependencesAreNotAllowed, "Circular Series dependences are not allowed"));
        if (std::find(Seen.begin(), Seen.end(), Cur) != Seen.end()) continue;
        Seen.push_back(Cur);
        for (Integer I = 0; I < Cur->DataSources()->Count(); ++I)
          if (auto* Next = dynamic_cast<TChartSeries*>(Cur->DataSources()->SourceAt(I))) Pending.push_back(Next);
      }
    }
  }
  // While loading, Replace is ignored, so sources already read in are not dropped.
  if (Replace && !IsLoading()) FDataSources->Clear();
  const Integer Index = AppendSource(Source);
  RefreshFromSource();
  return Index;
}

// Links both ways: a source series gets this series in its dependent list, once only, while other
// components are asked to report their destruction.
Integer TChartSeries::AppendSource(TComponent* Source) {
  if (!Source) return -1;
  const Integer Index = FDataSources->AppendRaw(Source);
  DataFromStream = false;
  if (auto* S = dynamic_cast<TChartSeries*>(Source)) {
    if (!S->DependentSeries()->Contains(this)) S->DependentSeries()->Add(this);
  } else {
    Source->FreeNotification(this);
    if (auto* Src = dynamic_cast<TPlotSeriesSource*>(Source)) {
      // A series source feeds one series at a time. When it served another, it is closed before
      // relinking and reopened only if it was active.
      TChartSeries* Old = Src->Series();
      if (Old && Old != this) {
        const bool WasActive = Src->Active();
        Src->CloseSource();
        // If the former series owned the source, ownership moves here too, so destroying that
        // series does not take the source with it.
        if (Src->Owner() == Old) {
          Old->RemoveComponent(Src);
          InsertComponent(Src);
        }
        Src->LinkSeries(this);
        if (WasActive) Src->OpenSource();
      } else if (!Old) {
        Src->LinkSeries(this);
      }
    }
  }
  return Index;
}

void TChartSeries::RemoveDataSource(TComponent* Source) {
  if (IsDestroying()) return;
  // The chart detaches first, while the list still holds the source. Afterwards the list is
  // emptied as a whole, not by one entry, when Source is null or stands first.
  if (FParentChart && DataSource()) FParentChart->DetachSeriesSource(this, Source);
  if (Source == DataSource() || !Source) FDataSources->Clear();
  RefreshFromSource();
}

// Takes this series out of the dependent list of each source series, so they no longer notify it.
// Its own source list is left as it is.
void TChartSeries::LeaveSourceLists() {
  for (Integer I = 0; I < FDataSources->Count(); ++I)
    if (auto* S = dynamic_cast<TChartSeries*>(FDataSources->SourceAt(I))) S->DependentSeries()->Remove(this);
}

// The series takes over the function and deletes the former one. Passing the current function
// returns at once, which keeps it from being deleted and then used.
void TChartSeries::AttachFunction(TPlotFunction* Function) {
  if (Function == FFunction) return;
  TPlotFunction* Old = FFunction;
  // Both links are cut before the delete, so neither side can reach the other through them during
  // destruction.
  FFunction = nullptr;
  if (Old) {
    Old->FResultSeries = nullptr;
    delete Old;
  }
  FFunction = Function;
  if (Function) {
    Function->FResultSeries = this;
    DataFromStream = false;
    Function->FreeNotification(this);
  }
  RefreshFromSource();
}

// Lets go of the function without deleting it, unlike AttachFunction, and without a refresh. A
// function that is not the current one is ignored.
void TChartSeries::DetachFunction(TPlotFunction* Function) {
  if (!Function || Function != FFunction) return;
  Function->RemoveFreeNotification(this);
  FFunction = nullptr;
}

void TChartSeries::RefreshFromSource() {
  // Without a chart nothing is read: a source added earlier is only recorded.
  if (RefreshLock > 0 || !FParentChart) return;
  FParentChart->RefreshSeriesFromSource(this);
}

void TChartSeries::CopyAllValuesFrom(TChartSeries* Source) {
  if (!Source) return;
  SuspendRefresh();
  TScopeGuard Guard([&] { ResumeRefresh(); });
  // The old points go first, so a source that is not accepted leaves this series empty.
  ClearPoints();
  if (FFunction) {
    // The date flags are taken over before the function calculates, since it is given only the
    // source's values to work from in this branch.
    FX->SetDateTime(Source->XValues()->DateTime());
    FY->SetDateTime(Source->YValues()->DateTime());
    FFunction->RecalcFromSeries(Source);
  } else if (AcceptsSourceSeries(Source)) {
    for (Integer I = 0; I < Source->PointCount(); ++I) SourcePointAdded(Source, I);
  }
}

void TChartSeries::SourcePointAdded(TChartSeries* Source, Integer Index) {
  const Integer At = CopyPointValuesFrom(Source, Index);
  if (Index < Source->PointColorCount()) {
    // The new point is already counted, hence PointCount() - 1. With three uncoloured points and a
    // fourth stored at position 1, the list starts with three defaults and the insert makes four.
    if (!FValueColors) FValueColors = std::make_unique<std::vector<TColor>>(static_cast<size_t>(PointCount() - 1), clDefault);
    // A list shorter than the position is padded first, or the insert would lie past its end: size
    // 2 and position 5 pads to 5, then the insert gives 6.
    if (static_cast<Integer>(FValueColors->size()) < At) FValueColors->resize(static_cast<size_t>(At), clDefault);
    FValueColors->insert(FValueColors->begin() + At, Source->StoredPointColor(Index));
  } else if (FValueColors && At <= static_cast<Integer>(FValueColors->size())) {
    // Keep the colours aligned with the points.
    FValueColors->insert(FValueColors->begin() + At, clDefault);
  }
  FLabels->InsertLabel(At, Source->PointLabel(Index));
  NotifyPointAdded(this, At);
}

// Returns the position where the point landed. It can differ from Index, so colours and labels
// must be inserted at the returned position.
Integer TChartSeries::CopyPointValuesFrom(TChartSeries* Source, Integer Index) {
  Double X = Source->XValueAt(Index);
  Double Y = Source->YValueAt(Index);
  // When one series has its main values in Y and the other in X, the pair is swapped: a source
  // point X 3, Y 50 is stored as X 50, Y 3.
  if (Source->YMandatory() != FYMandatory) std::swap(X, Y);
  const Integer At = FX->StoreValue(X);
  FY->InsertValueAt(At, Y);
  for (Integer K = 2; K < FValueLists->Count(); ++K) {
    // Lists after X and Y receive 0 where the source has no matching list or value, so each of
    // them still grows by one entry.
    Double V = 0;
    if (K < Source->ValueLists()->Count()) {
      TChartValueList* L = Source->ValueLists()->ValueListAt(K);
      if (Index < L->ValueCount()) V = L->ValueAt(Index);
    }
    TChartValueList* Mine = FValueLists->ValueListAt(K);
    // A list that is shorter than the position gets the value at its end.
    Mine->InsertValueAt(std::min(At, Mine->ValueCount()), V);
  }
  return At;
}

void TChartSeries::SourcePointDeleted(TChartSeries* Source, Integer Index) {
  (void)Source;
  // The source's index is used as this series' index; one outside the points is ignored.
  if (Index >= 0 && Index < PointCount()) DeletePointAt(Index);
}

// Kind 0 is a clear, 1 an added point, 2 a deleted point, 3 a full copy made whatever the
// reactions say, and 4 a recalculation on request. Single-point changes skip dependents with a
// function, as their points are calculated rather than copied.
void TChartSeries::NotifyDependentSeries(Integer Kind, Integer Index) {
  if (RefreshLock > 0 || FDependentSeries->Count() == 0) return;
  // A reaction may change the list (a dependent leaving): walk a copy.
  std::vector<TChartSeries*> Deps;
  for (Integer I = 0; I < FDependentSeries->Count(); ++I) Deps.push_back(FDependentSeries->SeriesAt(I));
  for (TChartSeries* D : Deps) {
    // An earlier reaction may have removed this dependent; the check comes before the pointer is
    // followed.
    if (!FDependentSeries->Contains(D)) continue;
    const TSourceReactions R = D->SourceReactions();
    switch (Kind) {
      case 0:
        if (R.Contains(srClear)) D->ClearPoints();
        break;
      case 1:
        if (R.Contains(srAdd) && !D->CalcFunction()) D->SourcePointAdded(this, Index);
        break;
      case 2:
        if (R.Contains(srDelete) && !D->CalcFunction()) D->SourcePointDeleted(this, Index);
        break;
      case 3: D->CopyAllValuesFrom(this); break;
      case 4:
        if (R.Contains(srRecalcOnRequest)) D->CopyAllValuesFrom(this);
        break;
      default: break;
    }
  }
}

// --- sample values -------------------------------------------------------------------------------

void TChartSeries::SampleValueRanges(Integer Count, Double& XStart, Double& XStep, Double& YStart, Double& YMin,
                                     Double& YRange) {
  // Without other data to match, positions run from 0 to Count - 1 and values from 0 to 1000.
  Double XMin = 0, XMax = Count - 1;
  Double YMax = 1000;
  YMin = 0;
  bool FromChart = false;
  if (FParentChart) {
    for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
      TChartSeries* S = FParentChart->SeriesAt(I);
      if (S->Active() && S->PointCount() > 0) FromChart = true;
    }
  }
  if (FromChart && ActiveHorizAxis && ActiveVertAxis) {
    YMin = FParentChart->MinYOfAxis(ActiveVertAxis);
    YMax = FParentChart->MaxYOfAxis(ActiveVertAxis);
    // Equal limits leave no range to spread over, so the upper one is moved: 50 to 50 becomes 50
    // to 100, and 0 to 0 becomes 0 to 1000.
    if (YMin == YMax) YMax = YMin == 0 ? 1000 : 2 * YMin;
    XMin = FParentChart->MinXOfAxis(ActiveHorizAxis);
    XMax = FParentChart->MaxXOfAxis(ActiveHorizAxis);
    if (XMin == XMax) XMax = XMin == 0 ? Count - 1 : 2 * XMin;
    // When the main values lie in X, the limits are swapped so the X results still describe
    // positions and the Y results main values.
    if (!FYMandatory) {
      std::swap(XMin, YMin);
      std::swap(XMax, YMax);
    }
  } else if (FX->DateTime()) {
    // Date positions start today and advance one day per point.
    XMin = Date();
    XMax = XMin + Count - 1;
  }
  XStart = XMin;
  // Count points have Count - 1 gaps: five points from 0 to 100 are 25 apart. A single point
  // avoids the division by zero.
  XStep = Count > 1 ? (XMax - XMin) / (Count - 1) : XMax - XMin;
  // The limit keeps the range within what an Integer holds, as it is converted for Random below.
  YRange = std::clamp(YMax - YMin, -2147483647.0, 2147483647.0);
  const Integer Span = static_cast<Integer>(std::trunc(100 * YRange / 100));
  YStart = (Span > 0 ? Random(Span) : 0) + YMin;
}

// A random walk: each value starts from the previous one and moves by at most about an eighth of
// the range. Returns the index of the last point added, or -1 when Count is 0.
Integer TChartSeries::AddRandomPoints(Integer Count, bool OnlyMandatory) {
  Double X, XStep, Y, YMin, YRange;
  SampleValueRanges(Count, X, XStep, Y, YMin, YRange);
  const Double D = YRange / 4;
  const Integer Span = static_cast<Integer>(std::trunc(std::clamp(100 * D / 100, 0.0, 2147483647.0)));
  Integer Last = -1;
  for (Integer I = 0; I < Count; ++I) {
    // With a range of 1000, D is 250 and the step runs from -125 to 124. The absolute value folds
    // negatives back: 50 with a draw of 0 gives 75.
    Y = std::fabs((Span > 0 ? Random(Span) : 0) + Y - D / 2);
    if (OnlyMandatory) Last = AppendValue(Y, std::string(), clDefault);
    else if (FYMandatory) Last = AppendXY(X, Y, std::string(), clDefault);
    else Last = AppendXY(Y, X, std::string(), clDefault);
    X += XStep;
  }
  return Last;
}

void TChartSeries::SortAfterSampleFill() {
  if (FMandatory->Order() != loNone) {
    FMandatory->SortByOrder();
    // After sorting, the positions are filled in sequence again, unless that list is bound to a
    // value source.
    if (FNotMandatory->ValueSource().empty()) FNotMandatory->FillSequence();
  }
  RepaintParent();
}

// Zero asks for SampleCount points, or the default count if that is not set; a negative count
// throws.
void TChartSeries::FillSampleValues(Integer Count) {
  if (Count < 0)
    throw ChartException(TextOr(MsgFillSampleValuesNumValuesMustBe0, "FillSampleValues NumValues must be > 0"));
  if (Count == 0) Count = SampleCount > 0 ? SampleCount : DefaultSampleCount();
  // Clearing comes before the ranges are worked out, since SampleValueRanges would otherwise count
  // this series' old points as chart data.
  ClearPoints();
  RandSeed = Random(7774444);
  SuspendRefresh();
  {
    // The inner block ends the suspension before DataFromStream is cleared, so the flag is set
    // after whatever resuming does.
    TScopeGuard Guard([&] { ResumeRefresh(); });
    AddRandomPoints(Count, false);
    SortAfterSampleFill();
  }
  DataFromStream = false;
}

void TChartSeries::PrepareGalleryPreview(bool Colorful) {
  FillSampleValues(4);
  FMarks->SetVisible(false);
  FMarks->Font()->SetSize(7);
  FMarks->Callout()->SetLength(4);
  FMarks->SetDrawEvery(2);
  SetColorEachPoint(false);
  if (Colorful) {
    // The chart's first series takes palette entry 0 and others entry 3. Without a chart First is
    // false, so entry 3 is used, or red if the default palette has fewer than four colours.
    const bool First = FParentChart && FParentChart->SeriesTotal() > 0 && FParentChart->SeriesAt(0) == this;
    const TColor C = FParentChart ? FParentChart->PaletteColor(First ? 0 : 3)
                                  : (DefaultChartColors.size() > 3 ? DefaultChartColors[First ? 0 : 3] : clRed);
    SetSeriesColor(C);
  } else {
    SetSeriesColor(static_cast<TColor>(0xC0C0C0));
  }
}
