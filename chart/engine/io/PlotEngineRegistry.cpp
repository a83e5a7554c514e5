// Registries of series, function and tool types, series naming and
// copying, and the colour palettes.
#include "chart/engine/PlotEngine.h"

#include "chart/engine/panel/Chart.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>

// Keeps the process-wide lists of chart classes and builds, copies and replaces series from them.
// The series and tool lists are created on first registration, so units may register before
// PlotEngineStartup runs, and PlotEngineShutdown frees them. CreateNewSeries settles owner, name,
// chart and function, and the clone functions add a copy of the settings. ChangeSeriesClass makes
// its own instance and hands it to SubstituteSeries, which moves dependents and tools to the new
// series before deleting the old one. Colours come from a palette applied to one chart or from the
// shared default list.
std::unique_ptr<TPlotSeriesTypes> RegisteredSeriesTypes;
std::unique_ptr<TPlotToolTypes> RegisteredToolTypes;
std::unique_ptr<TColorPalettes> ColorPalettes;
bool WheelScrollEnabled = true;

namespace {

// Constant master copy of the default colours. DefaultChartColors is the list that callers may
// replace, and it is refilled from here.
const std::array<TColor, 20> StandardChartColors{
    0x0000FF, 0x008000, 0x00FFFF, 0xFF0000, 0xFFFFFF, 0x808080, 0xFF00FF, 0x808000, 0x800000, 0x000080,
    0x00FF00, 0x008080, 0x800080, 0xC0C0C0, 0xFFFF00, 0x000000, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};

// The position of a name is its palette index, so the order must match the tables in PaletteTable.
const char* const PaletteNames[10] = {"Plotwick", "Excel", "Victorian", "Pastels", "Solid",
                                      "Classic",  "Web",   "Modern",    "Rainbow", "Win. XP"};

// Answers a reference to a static table, or to an empty one when Index is outside the list. Index
// 0 exists but holds no colours. The tables differ in length, from 8 colours (index 4) to 25
// (index 8), so callers must use the size.
const std::vector<TColor>& PaletteTable(Integer Index) {
  static const std::vector<std::vector<TColor>> Tables{
      {},
      {0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC, 0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC, 0x800000, 0xFF00FF, 0x00FFFF,
       0xFFFF00, 0x800080, 0x000080, 0x808000, 0xFF0000, 0xFFCC00, 0xFFFFCC, 0xCCFFCC, 0x00FFFF, 0xFFCC99, 0xCC99FF},
      {0xA1A55D, 0x3153C4, 0x0996E7, 0x4AE8F6, 0xA7A2B1, 0x84A7C9, 0x51798C, 0xB7CDD8, 0x536508, 0x7BD8F7,
       0x846401},
      {0xFFFFCC, 0xCCFFFF, 0xFFCCCC, 0xCCCC00, 0xCCCCCC, 0x999900, 0x999999, 0xCCCCFF, 0x66CCFF, 0xFFCCCC, 0x9999FF,
       0x99FFFF, 0xFFCC99, 0xCCFFCC},
      {0xFF0000, 0x0000FF, 0x00FF00, 0x00CCFF, 0x404040, 0x00FFFF, 0xC000FF, 0xFFFFFF},
      {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
       0x008080},
      {0x00A5FF, 0xCE0000, 0x00CE00, 0x40FFFF, 0xFFFF40, 0xFF40FF, 0x0040FF, 0xA58080, 0x408080},
      {0x6699FF, 0x6666FF, 0xFFCC99, 0x669966, 0x99CCCC, 0xCC6699, 0x6666CC, 0x99CCFF, 0xFF6699, 0xCCCCCC, 0xCCFF66,
       0xFF9966, 0x996699, 0xFFCCCC},
      {0x000099, 0x0000C3, 0x0000EE, 0x001AFF, 0x0046FF, 0x0073FF, 0x009FFF, 0x00CBFF, 0x00F7FF,
       0x08F4E3, 0x11E7C3, 0x1BDAA3, 0x25CD83, 0x2EC063, 0x38B342, 0x42A622, 0x4B9A02, 0x6A870C,
       0x8A751A, 0xAA6328, 0xCB5036, 0xEB3E44, 0xFF2A61, 0xFF1596, 0xFF00CC},
      {0xFE9B82, 0x24D1FC, 0x0DBC7C, 0x2F85FD, 0xFCFEFD, 0x214EE2, 0xD63829, 0x0094B7, 0x00865A, 0x0046D2,
       0xFAE5D3, 0xD8D8D8, 0x7B715F}};
  static const std::vector<TColor> Empty;
  if (Index < 0 || Index >= static_cast<Integer>(Tables.size())) return Empty;
  return Tables[static_cast<size_t>(Index)];
}

}  // namespace

// --- Series and function types ----------------------------------------------------------------------

TPlotSeriesType* TPlotSeriesTypes::SeriesTypeAt(Integer Index) const {
  // Unlike Delete, which ignores a bad index, this raises an error. With no entries the message
  // reads "outside 0..-1".
  if (Index < 0 || Index >= Count())
    throw ERangeError("series type index " + IntToStr(Index) + " outside 0.." + IntToStr(Count() - 1));
  return FItems[static_cast<size_t>(Index)].get();
}

// Finds the plain entry of a series class. Entries that also name a function class are passed
// over, because they describe a combination and not the series itself.
TPlotSeriesType* TPlotSeriesTypes::FindSeriesType(TClass SeriesClass) const {
  for (const auto& T : FItems)
    if (T->SeriesClass == SeriesClass && !T->FunctionClass) return T.get();
  return nullptr;
}

// Takes ownership and answers the index of the new entry. That index holds only until an earlier
// entry is deleted.
Integer TPlotSeriesTypes::Add(std::unique_ptr<TPlotSeriesType> Entry) {
  FItems.push_back(std::move(Entry));
  return Count() - 1;
}

// Destroys the entry, so pointers got from SeriesTypeAt or FindSeriesType for it become invalid,
// and later entries move down by one.
void TPlotSeriesTypes::Delete(Integer Index) {
  if (Index < 0 || Index >= Count()) return;
  FItems.erase(FItems.begin() + Index);
}

void TPlotSeriesTypes::Clear() {
  FItems.clear();
}

// Adds one entry for the pair of series and function class and answers its index. Either class may
// be null. A pair already present keeps its first description, page and count, and the existing
// index is answered.
Integer RegisterSeriesTypeEntry(TClass SeriesClass, TClass FunctionClass, const std::string* Description,
                                Integer NumGallerySeries, const std::string* GalleryPage) {
  if (!RegisteredSeriesTypes) RegisteredSeriesTypes = std::make_unique<TPlotSeriesTypes>();
  if (SeriesClass) RegisterClass(SeriesClass);
  if (FunctionClass) RegisterClass(FunctionClass);
  for (Integer I = 0; I < RegisteredSeriesTypes->Count(); ++I) {
    TPlotSeriesType* T = RegisteredSeriesTypes->SeriesTypeAt(I);
    if (T->SeriesClass == SeriesClass && T->FunctionClass == FunctionClass) return I;
  }
  auto T = std::make_unique<TPlotSeriesType>();
  T->SeriesClass = SeriesClass;
  T->FunctionClass = FunctionClass;
  // The pointers are stored, not the texts, so both strings must outlive the entry.
  T->Description = Description;
  T->GalleryPage = GalleryPage;
  T->NumGallerySeries = NumGallerySeries;
  return RegisteredSeriesTypes->Add(std::move(T));
}

void RegisterSeriesClass(TClass SeriesClass, const std::string* Description, const std::string* GalleryPage,
                         Integer NumGallerySeries) {
  RegisterSeriesTypeEntry(SeriesClass, nullptr, Description, NumGallerySeries, GalleryPage);
}

void RegisterStandardSeriesClass(TClass SeriesClass, const std::string* Description) {
  RegisterSeriesClass(SeriesClass, Description, &MsgStandard, 2);
}

void RegisterFunctionClass(TClass FunctionClass, const std::string* Description, const std::string* GalleryPage,
                           Integer NumGallerySeries) {
  RegisterSeriesTypeEntry(nullptr, FunctionClass, Description, NumGallerySeries, GalleryPage);
}

void RegisterStandardFunctionClass(TClass FunctionClass, const std::string* Description) {
  RegisterFunctionClass(FunctionClass, Description, &MsgStandard, 2);
}

// Deletes the entries whose series class (Series true) or function class (Series false) is in
// Classes. The index runs downwards because Delete shifts the later entries: going up, the entry
// after a deleted one would be skipped.
static void UnregisterBy(const std::vector<TClass>& Classes, bool Series) {
  if (!RegisteredSeriesTypes) return;
  for (TClass C : Classes)
    for (Integer I = RegisteredSeriesTypes->Count() - 1; I >= 0; --I) {
      TPlotSeriesType* T = RegisteredSeriesTypes->SeriesTypeAt(I);
      if ((Series ? T->SeriesClass : T->FunctionClass) == C) RegisteredSeriesTypes->Delete(I);
    }
}

void UnregisterSeriesClasses(const std::vector<TClass>& Classes) { UnregisterBy(Classes, true); }
void UnregisterFunctionClasses(const std::vector<TClass>& Classes) { UnregisterBy(Classes, false); }

// Answers the registered description. A class without an entry or description gives its class
// name, and a null Element gives an empty string.
std::string GetSeriesTypeName(TObject* Element) {
  if (!Element) return std::string();
  if (RegisteredSeriesTypes)
    if (TPlotSeriesType* T = RegisteredSeriesTypes->FindSeriesType(Element->ClassType()); T && T->Description)
      return *T->Description;
  return Element->ClassName();
}

// --- Tool types ------------------------------------------------------------------------------------------

TClass TPlotToolTypes::ToolClassAt(Integer Index) const {
  if (Index < 0 || Index >= Count())
    throw ERangeError("tool type index " + IntToStr(Index) + " outside 0.." + IntToStr(Count() - 1));
  return FItems[static_cast<size_t>(Index)];
}

Integer TPlotToolTypes::IndexOf(TClass Class) const {
  const auto It = std::find(FItems.begin(), FItems.end(), Class);
  return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

void TPlotToolTypes::Remove(TClass Class) {
  const Integer I = IndexOf(Class);
  if (I >= 0) FItems.erase(FItems.begin() + I);
}

// Null classes and those already in the list are skipped, so registering a class twice leaves one
// entry.
void RegisterToolClasses(const std::vector<TClass>& Classes) {
  if (!RegisteredToolTypes) RegisteredToolTypes = std::make_unique<TPlotToolTypes>();
  for (TClass C : Classes) {
    if (!C || RegisteredToolTypes->IndexOf(C) >= 0) continue;
    RegisterClass(C);
    RegisteredToolTypes->Add(C);
  }
}

// Does nothing once the list is gone, so it may also be called after PlotEngineShutdown.
void UnregisterToolClasses(const std::vector<TClass>& Classes) {
  if (!RegisteredToolTypes) return;
  for (TClass C : Classes) RegisteredToolTypes->Remove(C);
}

// --- Naming and creating series ---------------------------------------------------------------------

std::string MakeSeriesName(TComponent* Owner) { return UniqueComponentName(Owner, "Series"); }

// The function gets the same owner as its series, and its name is made unique within that owner.
TPlotFunction* AttachNewFunction(TChartSeries* Series, TClass FunctionClass) {
  auto* F = static_cast<TPlotFunction*>(FunctionClass->CreateOwned(Series->Owner()));
  Series->SetCalcFunction(F);
  F->SetName(UniqueComponentName(Series->Owner(), "PlotFunction"));
  return F;
}

// Creates a series and places it in Chart. A class that does not descend from TChartSeries is
// refused before anything is created.
TChartSeries* CreateNewSeries(TComponent* Owner, TCustomAxisPanel* Chart, TClass SeriesClass,
                              TClass FunctionClass) {
  if (!SeriesClass || !SeriesClass->InheritsFrom(TChartSeries::StaticClass()))
    throw ChartException("not a series class");
  TComponent* O = Owner ? Owner : Chart;
  // One series owned by the chart itself is enough to make the chart own the new one too, whatever
  // Owner was passed.
  if (Chart)
    for (Integer I = 0; I < Chart->SeriesTotal(); ++I)
      if (Chart->SeriesAt(I)->Owner() == Chart) {
        O = Chart;
        break;
      }
  auto* S = static_cast<TChartSeries*>(SeriesClass->CreateOwned(O));
  S->SetName(MakeSeriesName(O));
  S->SetParentChart(Chart);
  if (FunctionClass) AttachNewFunction(S, FunctionClass);
  return S;
}

// The function is created from its class first and the settings are copied afterwards, so
// TakeSettingsFrom meets a series that already has its function.
TChartSeries* CloneSeries(TChartSeries* Series, TComponent* Owner, TCustomAxisPanel* Chart) {
  TChartSeries* S = CreateNewSeries(Owner, Chart, Series->ClassType(),
                                    Series->CalcFunction() ? Series->CalcFunction()->ClassType() : nullptr);
  S->TakeSettingsFrom(Series);
  return S;
}

TChartSeries* CloneSeriesToChart(TChartSeries* Series, TCustomAxisPanel* Chart) {
  return CloneSeries(Series, Series->Owner(), Chart);
}

TChartSeries* DuplicateSeries(TChartSeries* Series) { return CloneSeriesToChart(Series, Series->ParentChart()); }

// Replaces Series by one of NewClass. The old object is deleted on the way, so other pointers to
// it become invalid; the caller's variable is set to the new one. A null series or one already of
// that class comes back unchanged.
TChartSeries* ChangeSeriesClass(TChartSeries*& Series, TClass NewClass) {
  if (!Series || Series->ClassType() == NewClass) return Series;
  auto* New = static_cast<TChartSeries*>(NewClass->CreateOwned(Series->Owner()));
  New->SetParentChart(Series->ParentChart());
  SubstituteSeries(Series, New);
  Series = New;
  return New;
}

// Puts New in the place of Old, then deletes Old and sets the caller's pointer to null. Everything
// that refers to Old has to be moved before the delete.
void SubstituteSeries(TChartSeries*& Old, TChartSeries*& New) {
  if (Old == New || !Old || !New) return;
  New->TakeSettingsFrom(Old);
  New->AfterDrawValues = Old->AfterDrawValues;
  New->BeforeDrawValues = Old->BeforeDrawValues;
  New->OnAfterAdd = Old->OnAfterAdd;
  New->OnBeforeAdd = Old->OnBeforeAdd;
  New->OnClearValues = Old->OnClearValues;
  New->OnClick = Old->OnClick;
  New->OnDblClick = Old->OnDblClick;
  New->OnGetMarkText = Old->OnGetMarkText;
  // Copied now because Old is gone by the time New takes the name.
  const std::string Name = Old->Name();
  // Series fed by Old take New as their source.
  while (Old->DependentSeries()->Count() > 0) {
    // Each pass removes D from Old's list, which is what ends the loop. New is appended before Old
    // is removed, and the IndexOf checks prevent double links.
    TChartSeries* D = Old->DependentSeries()->SeriesAt(0);
    if (D->DataSources()->IndexOf(New) < 0) D->AppendSource(New);
    if (New->DependentSeries()->IndexOf(D) < 0) New->DependentSeries()->Add(D);
    D->DataSources()->RemoveRaw(Old);
    Old->DependentSeries()->Remove(D);
  }
  TCustomAxisPanel* Chart = Old->ParentChart();
  if (Chart) {
    // Tools that refer to Old must be turned to New here, or they would keep a pointer to a
    // deleted series.
    for (Integer I = 0; I < Chart->Tools()->Count(); ++I)
      if (auto* T = dynamic_cast<TPlotCustomToolSeries*>(Chart->Tools()->ToolAt(I)); T && T->Series() == Old)
        T->SetSeries(New);
    Chart->SwapSeriesPlaces(Old, New);
  }
  delete Old;
  Old = nullptr;
  // Taken over after the delete, when Old no longer holds the same name.
  New->SetName(Name);
  if (Chart) Chart->SendSeriesEvent(New, 2);
  New->RefreshFromSource();
  if (!New->CalcFunction() && !New->DataSource()) New->AnnounceDataChange();
}

// --- Palettes ---------------------------------------------------------------------------------------------

TColorArray TColorPalettes::PaletteColors(Integer Index) { return PaletteTable(Index); }

// An index outside 1..9 leaves the chart with an empty palette, yet the index is stored as given.
void TColorPalettes::ApplyPalette(TCustomAxisPanel* Chart, Integer Index) {
  if (!Chart) return;
  Chart->ColorPalette = (Index >= 1 && Index <= 9) ? PaletteTable(Index) : TColorArray();
  // Series whose colour the chart gave take the new palette's colours.
  for (Integer I = 0; I < Chart->SeriesTotal(); ++I) {
    // The stored default colours are cleared for the whole chart before the next loop picks new
    // ones, so no pick is made while a later series still holds a colour of the old palette.
    TChartSeries* S = Chart->SeriesAt(I);
    if (S->StoredSeriesColor() == clDefault) S->DefaultColor = clDefault;
  }
  for (Integer I = 0; I < Chart->SeriesTotal(); ++I) {
    TChartSeries* S = Chart->SeriesAt(I);
    if (S->StoredSeriesColor() == clDefault) S->AdoptDefaultColor(Chart->FreeSeriesColor(true, S));
  }
  Chart->ColorPaletteIndex = Index;
  Chart->InvalidateWindow();
}

// Wraps the index around the list, which is filled on first use.
TColor DefaultChartColorAt(Integer Index) {
  if (DefaultChartColors.empty()) DefaultChartColors.assign(StandardChartColors.begin(), StandardChartColors.end());
  const Integer N = static_cast<Integer>(DefaultChartColors.size());
  // The remainder of a negative index is negative, hence the correction: with 20 colours, 21 gives
  // 1 and -1 gives 19.
  Integer I = Index % N;
  if (I < 0) I += N;
  return DefaultChartColors[static_cast<size_t>(I)];
}

// HighIndex is the last index, not the count: 4 copies five colours. A null pointer or a HighIndex
// of 0 or less restores the standard colours, so the shortest list that can be installed has two.
void SetDefaultChartColors(const TColor* Colors, Integer HighIndex) {
  if (HighIndex <= 0 || !Colors) {
    DefaultChartColors.assign(StandardChartColors.begin(), StandardChartColors.end());
    return;
  }
  DefaultChartColors.assign(Colors, Colors + HighIndex + 1);
}

// The null checks keep tool classes registered earlier and make a second call add no palette names
// twice.
void PlotEngineStartup() {
  Randomize();
  if (!RegisteredToolTypes) RegisteredToolTypes = std::make_unique<TPlotToolTypes>();
  if (!ColorPalettes) {
    ColorPalettes = std::make_unique<TColorPalettes>();
    for (const char* N : PaletteNames) ColorPalettes->Add(N);
  }
  // Stored forms name the chart control by its class.
  RegisterClass(TChart::StaticClass());
}

// Frees the lists. Afterwards GetSeriesTypeName falls back to class names and the unregister
// functions return at once.
void PlotEngineShutdown() {
  UnRegisterClass(TChart::StaticClass());
  ColorPalettes.reset();
  RegisteredSeriesTypes.reset();
  RegisteredToolTypes.reset();
}
