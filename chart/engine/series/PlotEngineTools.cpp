// Tool bases, series lists, series sources and data-source lists.
#include "chart/engine/PlotEngine.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {
// With Count 3, indexes 0 to 2 pass and 3 throws "outside 0..2". An empty list rejects every index
// and reports the range as 0..-1.
void CheckIndex(Integer Index, Integer Count, const char* What) {
  if (Index < 0 || Index >= Count)
    throw ERangeError(std::string(What) + " index " + IntToStr(Index) + " outside 0.." + IntToStr(Count - 1));
}
}  // namespace

// --- tools ---------------------------------------------------------------------------------------

TPlotCustomTool::TPlotCustomTool(TComponent* AOwner) : TCustomChartElement(AOwner) {}

// RemoveRaw only compares addresses, so it can take a tool whose derived parts are already gone.
TPlotCustomTool::~TPlotCustomTool() {
  if (FParentChart && FParentChart->Tools()) FParentChart->Tools()->RemoveRaw(this);
  FParentChart = nullptr;
}

// The tool leaves the old chart's list while FParentChart still names that chart. The base setter
// then switches the field, and only after that does the tool join the new list. AddTool relies on
// this method for the actual append.
void TPlotCustomTool::SetParentChart(TCustomAxisPanel* Value) {
  if (FParentChart == Value) return;
  if (FParentChart) {
    FParentChart->Tools()->RemoveRaw(this);
    if (!Value) FParentChart->InvalidateWindow();
  }
  TCustomChartElement::SetParentChart(Value);
  if (Value && Value->Tools()->IndexOf(this) < 0) Value->Tools()->AppendRaw(this);
}

void TPlotCustomTool::Publish(TPublisher<TPlotCustomTool>& P) {
  P.Property("Active", &TPlotCustomTool::Active, &TPlotCustomTool::SetActive).Default(true);
}

// The free notification moves with the reference: it is dropped on the old series and requested on
// the new one, so Notification can clear FSeries when the series goes.
void TPlotCustomToolSeries::SetSeries(TChartSeries* Value) {
  if (FSeries == Value) return;
  if (FSeries) FSeries->RemoveFreeNotification(this);
  FSeries = Value;
  if (FSeries) FSeries->FreeNotification(this);
  RepaintParent();
}

void TPlotCustomToolSeries::Notification(TComponent* AComponent, TOperation Operation) {
  TPlotCustomTool::Notification(AComponent, Operation);
  // SetSeries is virtual, so an override in a derived tool also learns that the series has gone.
  if (Operation == opRemove && AComponent == FSeries) SetSeries(nullptr);
}

// The tool's own series decides first. Otherwise the active series vote: Top wins only if at least
// one of them uses it and none uses Bottom. Two active series on Top plus an inactive one on
// Bottom give Top, while a mix of both axes, or no active series, gives Bottom.
TChartAxis* TPlotCustomToolSeries::ToolHorizAxis() const {
  if (FSeries && FSeries->ActiveHorizAxis) return FSeries->ActiveHorizAxis;
  if (!FParentChart) return nullptr;
  TChartAxis* Bottom = FParentChart->BottomAxis();
  TChartAxis* Top = FParentChart->TopAxis();
  bool UsesBottom = false, UsesTop = false;
  for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
    TChartSeries* S = FParentChart->SeriesAt(I);
    if (!S->Active()) continue;
    UsesBottom = UsesBottom || S->BelongsToAxis(Bottom);
    UsesTop = UsesTop || S->BelongsToAxis(Top);
  }
  return !UsesBottom && UsesTop ? Top : Bottom;
}

// Same vote as ToolHorizAxis, with Left as the default. Right is answered only when some active
// series uses it and no active series uses Left.
TChartAxis* TPlotCustomToolSeries::ToolVertAxis() const {
  if (FSeries && FSeries->ActiveVertAxis) return FSeries->ActiveVertAxis;
  if (!FParentChart) return nullptr;
  TChartAxis* Left = FParentChart->LeftAxis();
  TChartAxis* Right = FParentChart->RightAxis();
  bool UsesLeft = false, UsesRight = false;
  for (Integer I = 0; I < FParentChart->SeriesTotal(); ++I) {
    TChartSeries* S = FParentChart->SeriesAt(I);
    if (!S->Active()) continue;
    UsesLeft = UsesLeft || S->BelongsToAxis(Left);
    UsesRight = UsesRight || S->BelongsToAxis(Right);
  }
  return !UsesLeft && UsesRight ? Right : Left;
}

void TPlotCustomToolSeries::Publish(TPublisher<TPlotCustomToolSeries>& P) {
  P.Property("Series", &TPlotCustomToolSeries::Series, &TPlotCustomToolSeries::SetSeries);
}

// The axis determines the chart: the tool moves to the chart of its new axis, and a null axis
// takes it off its chart and out of that chart's tool list.
void TPlotCustomToolAxis::SetAxis(TChartAxis* Value) {
  if (FAxis == Value) return;
  FAxis = Value;
  SetParentChart(Value ? Value->ParentChart() : nullptr);
  RepaintParent();
}

// Clears the field directly, because SetAxis(nullptr) would also detach the tool from its chart.
void TPlotCustomToolAxis::AxisFreed() {
  FAxis = nullptr;
  RepaintParent();
}

void TPlotCustomToolAxis::ReadAxisID(TReader* Reader) {
  // The value is read before the chart test so that the reader moves past it even when there is no
  // chart to resolve it against.
  const Integer Index = Reader->ReadInteger();
  if (!FParentChart) return;
  SetAxis(FParentChart->Axes()->AxisAt(Index));  // ERangeError for an index outside the list
}

// The axis is stored as its position in the chart's axis list, so the list must have the same
// order when it is read back. The value is -1 without a chart or for an axis that is not in the
// list.
void TPlotCustomToolAxis::WriteAxisID(TWriter* Writer) {
  Writer->WriteInteger(FParentChart ? FParentChart->Axes()->IndexOf(FAxis) : -1);
}

void TPlotCustomToolAxis::DefineProperties(TFiler* Filer) {
  TPlotCustomTool::DefineProperties(Filer);
  // The last argument leaves AxisID out of the stream when the tool has no axis.
  Filer->DefineProperty(
      "AxisID", [this](TReader* R) { ReadAxisID(R); }, [this](TWriter* W) { WriteAxisID(W); }, FAxis != nullptr);
}

// --- series lists ----------------------------------------------------------------------------------

TChartSeries* TCustomSeriesList::SeriesAt(Integer Index) const {
  CheckIndex(Index, Count(), "series");
  return FItems[static_cast<size_t>(Index)];
}

// Accepts duplicates and null as they come. IndexOf and Remove then act on the first match only.
Integer TCustomSeriesList::Add(TChartSeries* Series) {
  FItems.push_back(Series);
  return Count() - 1;
}

void TCustomSeriesList::Insert(Integer Index, TChartSeries* Series) {
  // Unlike the other index checks, this one allows Index equal to Count, which appends. With three
  // series, 3 is accepted and 4 throws.
  if (Index < 0 || Index > Count())
    throw ERangeError("series insert index " + IntToStr(Index) + " outside 0.." + IntToStr(Count()));
  FItems.insert(FItems.begin() + Index, Series);
}

Integer TCustomSeriesList::IndexOf(const TChartSeries* Series) const {
  auto It = std::find(FItems.begin(), FItems.end(), Series);
  return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

Integer TCustomSeriesList::Remove(TChartSeries* Series) {
  const Integer I = IndexOf(Series);
  if (I >= 0) FItems.erase(FItems.begin() + I);
  return I;
}

void TCustomSeriesList::Delete(Integer Index) {
  CheckIndex(Index, Count(), "series");
  FItems.erase(FItems.begin() + Index);
}

void TCustomSeriesList::Exchange(Integer A, Integer B) {
  CheckIndex(A, Count(), "series");
  CheckIndex(B, Count(), "series");
  std::swap(FItems[static_cast<size_t>(A)], FItems[static_cast<size_t>(B)]);
}

// True for an empty list, in line with TSeriesGroup::Active, which answers gaYes for an empty
// group.
bool TCustomSeriesList::AllSeriesActive() const {
  for (TChartSeries* S : FItems)
    if (!S->Active()) return false;
  return true;
}

void TCustomSeriesList::ActivateAll(bool Value) {
  for (TChartSeries* S : FItems) S->SetActive(Value);
}

// --- the chart's lists ---------------------------------------------------------------------------

TChartTools::~TChartTools() {
  // The chart is being destroyed; tools owned elsewhere outlive it and must
  // not reach back into it when they go.
  for (TPlotCustomTool* Tool : FItems) Tool->TCustomChartElement::SetParentChart(nullptr);
}

TPlotCustomTool* TChartTools::ToolAt(Integer Index) const {
  CheckIndex(Index, Count(), "tool");
  return FItems[static_cast<size_t>(Index)];
}

// The list is not touched here: SetParentChart takes the tool off any former chart and appends it
// to this one. A null tool is handed back with nothing done.
TPlotCustomTool* TChartTools::AddTool(TPlotCustomTool* Tool) {
  if (Tool) Tool->SetParentChart(FChart);
  return Tool;
}

Integer TChartTools::IndexOf(const TPlotCustomTool* Tool) const {
  auto It = std::find(FItems.begin(), FItems.end(), Tool);
  return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

void TChartTools::Clear() {
  // Each freed tool leaves the list itself.
  while (!FItems.empty()) {
    TPlotCustomTool* T = FItems.back();
    delete T;
    // Covers a tool whose destructor did not reach this list, for example because its ParentChart
    // was not this chart. Without the pop, the next pass would delete the same pointer again. T is
    // only compared here, never dereferenced.
    if (!FItems.empty() && FItems.back() == T) FItems.pop_back();
  }
}

void TChartTools::Exchange(Integer A, Integer B) {
  CheckIndex(A, Count(), "tool");
  CheckIndex(B, Count(), "tool");
  std::swap(FItems[static_cast<size_t>(A)], FItems[static_cast<size_t>(B)]);
}

// Adding a tool twice leaves one entry, so the tool keeps its first position.
void TChartTools::AppendRaw(TPlotCustomTool* Tool) {
  if (IndexOf(Tool) < 0) FItems.push_back(Tool);
}

void TChartTools::RemoveRaw(const TPlotCustomTool* Tool) {
  auto It = std::find(FItems.begin(), FItems.end(), Tool);
  if (It != FItems.end()) FItems.erase(It);
}

TSeriesGroup::TSeriesGroup(TCollection* Collection) : TCollectionItem(Collection) {
  TComponent* Owner = nullptr;
  // A group created in any other kind of collection gets a series list without an owner.
  if (auto* Groups = dynamic_cast<TSeriesGroups*>(Collection)) Owner = Groups->Chart();
  FSeries = std::make_unique<TCustomSeriesList>(Owner);
}

TSeriesGroup::~TSeriesGroup() = default;

TSeriesGroupActive TSeriesGroup::Active() const {
  Integer On = 0;
  for (Integer I = 0; I < FSeries->Count(); ++I)
    if (FSeries->SeriesAt(I)->Active()) ++On;
  // This test comes before the one for zero because an empty group has On and Count both 0 and
  // must answer gaYes. With three series, two active ones give gaSome.
  if (On == FSeries->Count()) return gaYes;
  return On == 0 ? gaNo : gaSome;
}

// gaSome describes a mixture and names no state to apply, so it is ignored. An empty group still
// reads gaYes after being set to gaNo, since there is no member to switch.
void TSeriesGroup::SetActive(TSeriesGroupActive Value) {
  if (Value == gaSome || Value == Active()) return;
  FSeries->ActivateAll(Value == gaYes);
}

void TSeriesGroup::Publish(TPublisher<TSeriesGroup>& P) {
  P.Property("Name", &TSeriesGroup::Name, &TSeriesGroup::SetName);
}

TSeriesGroups::TSeriesGroups(TCustomAxisPanel* Chart)
    : TOwnedCollection(Chart, TSeriesGroup::StaticClass()), FChart(Chart) {}

TSeriesGroup* TSeriesGroups::GroupAt(Integer Index) const {
  CheckIndex(Index, Count(), "series group");
  // The cast holds because the constructor gives the collection TSeriesGroup as its item class.
  return static_cast<TSeriesGroup*>(Items(Index));
}

// A series may sit in several groups, and the lowest group index is the one answered.
Integer TSeriesGroups::GroupIndexOfSeries(const TChartSeries* Series) const {
  for (Integer I = 0; I < Count(); ++I)
    if (GroupAt(I)->Series()->Contains(Series)) return I;
  return -1;
}

TChartSeriesList::TChartSeriesList(TCustomAxisPanel* Chart)
    : TCustomSeriesList(Chart), FChart(Chart), FGroups(std::make_unique<TSeriesGroups>(Chart)) {}

TChartSeriesList::~TChartSeriesList() = default;

// Replaces the reference only: the previous series is neither freed nor told, and the new one is
// not checked for null or for already being in the list.
void TChartSeriesList::StoreSeriesAt(Integer Index, TChartSeries* Series) {
  CheckIndex(Index, Count(), "series");
  FItems[static_cast<size_t>(Index)] = Series;
}

void TChartSeriesList::ClearPointsOfAll() {
  for (TChartSeries* S : FItems) S->ClearPoints();
}

// Names are not checked for uniqueness, so a second call with the same name makes a second group.
TSeriesGroup* TChartSeriesList::AddNamedGroup(const std::string& Name) {
  auto* G = static_cast<TSeriesGroup*>(FGroups->Add());
  G->SetName(Name);
  return G;
}

TChartAxes::~TChartAxes() = default;

TChartAxis* TChartAxes::AxisAt(Integer Index) const {
  CheckIndex(Index, Count(), "axis");
  return FItems[static_cast<size_t>(Index)];
}

Integer TChartAxes::IndexOf(const TChartAxis* Axis) const {
  auto It = std::find(FItems.begin(), FItems.end(), Axis);
  return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

// An axis already listed keeps its place and its index is answered. Null is never stored and
// answers -1.
Integer TChartAxes::Add(TChartAxis* Axis) {
  const Integer I = IndexOf(Axis);
  if (I >= 0 || !Axis) return I;
  FItems.push_back(Axis);
  return Count() - 1;
}

Integer TChartAxes::Remove(TChartAxis* Axis) {
  const Integer I = IndexOf(Axis);
  if (I >= 0) FItems.erase(FItems.begin() + I);
  return I;
}

// The accessors from here to ChangeAxesVisible forward to the chart. Without one, the getters
// answer null or false and the setters do nothing.
TChartAxis* TChartAxes::LeftAxis() const { return FChart ? FChart->LeftAxis() : nullptr; }
TChartAxis* TChartAxes::TopAxis() const { return FChart ? FChart->TopAxis() : nullptr; }
TChartAxis* TChartAxes::RightAxis() const { return FChart ? FChart->RightAxis() : nullptr; }
TChartAxis* TChartAxes::BottomAxis() const { return FChart ? FChart->BottomAxis() : nullptr; }
TChartDepthAxis* TChartAxes::DepthAxis() const { return FChart ? FChart->DepthAxis() : nullptr; }
TChartDepthAxis* TChartAxes::DepthTopAxis() const { return FChart ? FChart->DepthTopAxis() : nullptr; }
bool TChartAxes::AxesBehind() const { return FChart && FChart->AxisBehind(); }
void TChartAxes::ChangeAxesBehind(bool Value) { if (FChart) FChart->SetAxisBehind(Value); }
bool TChartAxes::AxesVisible() const { return FChart && FChart->AxisVisible(); }
void TChartAxes::ChangeAxesVisible(bool Value) { if (FChart) FChart->SetAxisVisible(Value); }

void TChartAxes::Clear() {
  std::vector<TChartAxis*> Old;
  // The list is emptied before any axis is freed, so a Remove call made during a delete finds
  // nothing and cannot disturb the loop over Old.
  Old.swap(FItems);
  for (TChartAxis* A : Old)
    if (!A->Collection()) delete A;
}

// --- series sources ------------------------------------------------------------------------------

std::vector<TClass>& SeriesSourceStyleList() {
  // Built on the first call, so code that runs during static initialisation can already add to it.
  // Callers share and edit this one list.
  static std::vector<TClass> List;
  return List;
}

TPlotSeriesSource::TPlotSeriesSource(TComponent* AOwner) : TComponent(AOwner) {}

TPlotSeriesSource::~TPlotSeriesSource() {
  // Set before CloseSource so that it takes its destroying branch, which only drops the flag. The
  // series keeps its points when its source is freed.
  FComponentState.Include(csDestroying);
  CloseSource();
  if (FSeries) FSeries->RemoveFreeNotification(this);
}

// Switching on loads the series and switching off clears its points. While streaming, only the
// flag is set and Loaded does the loading later. Points are left alone when either the source or
// the series is being destroyed.
void TPlotSeriesSource::SwitchActive(bool Value) {
  if (FActive == Value) return;
  if (FSeries) {
    if (Value) {
      if (!ComponentState().Contains(csLoading)) LoadIntoSeries();
    } else if (!ComponentState().Contains(csDestroying) && !FSeries->ComponentState().Contains(csDestroying)) {
      FSeries->ClearPoints();
    }
  }
  // Set last, so an exception from LoadIntoSeries leaves the source inactive. Active() still
  // answers the old value while the load or clear runs.
  FActive = Value;
}

void TPlotSeriesSource::CloseSource() {
  // Keeps an Active value already read from the stream when LinkSeries calls this during loading,
  // so that LoadIfActive can act on it afterwards.
  if (ComponentState().Contains(csLoading)) return;
  if (ComponentState().Contains(csDestroying)) {
    FActive = false;
    return;
  }
  SwitchActive(false);
}

// Compares class names, not objects, so another source of the same class also matches.
bool TPlotSeriesSource::MatchesSeriesSource(TChartSeries* Series) const {
  return Series && Series->DataSource() && Series->DataSource()->ClassName() == ClassName();
}

void TPlotSeriesSource::LinkSeries(TChartSeries* Value) {
  if (FSeries == Value) return;
  // Must run while FSeries is still the old series, because closing an active source clears that
  // series' points.
  CloseSource();
  TChartSeries* Old = FSeries;
  if (Old) Old->RemoveFreeNotification(this);
  FSeries = Value;
  if (FSeries) {
    FSeries->FreeNotification(this);
    // FSeries already holds Value here, so if SetDataSource calls back into LinkSeries with the
    // same series, the first test ends the recursion.
    if (FSeries->DataSource() != this) FSeries->SetDataSource(this);
  } else if (Old && Old->DataSource() == this) {
    Old->SetDataSource(nullptr);
  }
}

void TPlotSeriesSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FSeries) {
    // The series is going: forget it without touching it.
    FSeries = nullptr;
    FActive = false;
  }
}

void TPlotSeriesSource::LoadIfActive() {
  if (FActive && !ComponentState().Contains(csLoading) && FSeries) LoadIntoSeries();
}

void TPlotSeriesSource::Loaded() {
  // The base call has to come first, since LoadIfActive does nothing while csLoading is set.
  TComponent::Loaded();
  LoadIfActive();
}

void TPlotSeriesSource::Publish(TPublisher<TPlotSeriesSource>& P) {
  P.Property("Active", &TPlotSeriesSource::Active, &TPlotSeriesSource::SetActive).Default(false);
}

// --- data-source lists ------------------------------------------------------------------------

TComponent* TDataSourcesList::SourceAt(Integer Index) const {
  CheckIndex(Index, Count(), "data source");
  return FItems[static_cast<size_t>(Index)];
}

Integer TDataSourcesList::IndexOf(const TComponent* Source) const {
  auto It = std::find(FItems.begin(), FItems.end(), Source);
  return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

Integer TDataSourcesList::Add(TComponent* Source) { return FSeries->AddDataSource(Source, false); }

void TDataSourcesList::Delete(Integer Index) {
  // Fetched before the erase because it is needed afterwards. A bad index throws here, before
  // anything has changed.
  TComponent* Source = SourceAt(Index);
  // A source that is itself a series keeps a back reference in its DependentSeries, which has to
  // go together with the entry.
  if (auto* S = dynamic_cast<TChartSeries*>(Source)) S->DependentSeries()->Remove(FSeries);
  FItems.erase(FItems.begin() + Index);
  FSeries->RemoveDataSource(Source);
}

void TDataSourcesList::Clear() {
  FSeries->LeaveSourceLists();
  FItems.clear();
  if (!FSeries->DataFromStream) FSeries->ClearPoints();
}

// Makes no validity or duplicate check, unlike Add, which goes through the series.
Integer TDataSourcesList::AppendRaw(TComponent* Source) {
  FItems.push_back(Source);
  return Count() - 1;
}

void TDataSourcesList::RemoveRaw(const TComponent* Source) {
  auto It = std::find(FItems.begin(), FItems.end(), Source);
  if (It != FItems.end()) FItems.erase(It);
}

// --- naming ---------------------------------------------------------------------------------------

std::string SeriesDisplayTitle(const TChartSeries* Series) {
  if (!Series) return std::string();
  std::string T = Series->Title();
  std::replace(T.begin(), T.end(), LegendColumnSeparator, ' ');
  // A title made only of separators has become blanks by now. It is not empty, so it is used as it
  // is.
  if (!T.empty()) return T;
  if (!Series->Name().empty()) return Series->Name();
  // The first series of the chart, at index 0, becomes "Series 1" when MsgSeries is empty. A
  // series with no title, name or chart gets an empty string.
  if (TCustomAxisPanel* Chart = Series->ParentChart())
    return (MsgSeries.empty() ? std::string("Series") : MsgSeries) + " " +
           IntToStr(Chart->SeriesList()->IndexOf(Series) + 1);
  return std::string();
}

void ListSeriesInStrings(TStrings* Strings, const TCustomSeriesList* List, bool UseTitles) {
  if (!Strings || !List) return;
  Strings->BeginUpdate();
  // Pairs with BeginUpdate on every way out, including an exception from the loop.
  TScopeGuard EndUpdate([&] { Strings->EndUpdate(); });
  for (Integer I = 0; I < List->Count(); ++I) {
    TChartSeries* S = List->SeriesAt(I);
    // Skipped series make positions in Strings differ from those in List, so callers should find
    // the series through the attached object.
    if (!S->ShowInEditor()) continue;
    Strings->AddObject(UseTitles ? SeriesDisplayTitle(S) : S->Name(), S);
  }
}

void DrawSeriesClassIcon(TCanvas* Canvas, TChartSeries* Series, Integer X, Integer Y) {
  if (!Canvas || !Series) return;
  TBitmap Icon;
  // Draws nothing when no icon could be loaded for the series.
  if (LoadSeriesIcon(Series, &Icon)) Canvas->Draw(X, Y, &Icon);
}

// --- unit start and end -----------------------------------------------------------------------

void PlotEngineSeriesStartup() {
  // Registration lets streaming find these classes by name. Keep the pair in step with
  // PlotEngineSeriesShutdown.
  RegisterClass(TSeriesMarks::StaticClass());
  RegisterClass(TChartValueList::StaticClass());
}

void PlotEngineSeriesShutdown() {
  SeriesSourceStyleList().clear();
  UnRegisterClass(TSeriesMarks::StaticClass());
  UnRegisterClass(TChartValueList::StaticClass());
}
