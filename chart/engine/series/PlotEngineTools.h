#pragma once
// Tool bases, the chart's lists of tools, series, groups and axes, series
// sources and the series texts used by the editors.
#include "chart/engine/series/PlotEngineChartSeries.h"

// Drawing stages sent to tools: 2 start, 3 before the axes, 1 before the
// series, 4 after the series, 0 at the end, 5 the mouse left the chart.
class TPlotCustomTool : public TCustomChartElement {
  SURVEY_CLASS(TPlotCustomTool, TCustomChartElement)
public:
  explicit TPlotCustomTool(TComponent* AOwner);
  ~TPlotCustomTool() override;
  virtual void ReactToChartEvent(Integer Stage) { (void)Stage; }
  // Event: 0 down, 1 move, 2 up.
  virtual void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    (void)Event; (void)Button; (void)Shift; (void)X; (void)Y;
  }
  virtual std::string ToolDescription() const { return std::string(); }
  void SetParentChart(TCustomAxisPanel* Value) override;
  bool LateDrawing = false;
  static void Publish(TPublisher<TPlotCustomTool>& P);
};

class TPlotCustomToolSeries : public TPlotCustomTool {
  SURVEY_CLASS(TPlotCustomToolSeries, TPlotCustomTool)
public:
  explicit TPlotCustomToolSeries(TComponent* AOwner) : TPlotCustomTool(AOwner) {}
  std::string EditorClassName() const override { return "TSeriesToolEditor"; }
  TChartSeries* Series() const { return FSeries; }
  virtual void SetSeries(TChartSeries* Value);
  TChartAxis* ToolHorizAxis() const;
  TChartAxis* ToolVertAxis() const;
  static void Publish(TPublisher<TPlotCustomToolSeries>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TChartSeries* FSeries = nullptr;
};

class TPlotCustomToolAxis : public TPlotCustomTool {
  SURVEY_CLASS(TPlotCustomToolAxis, TPlotCustomTool)
public:
  explicit TPlotCustomToolAxis(TComponent* AOwner) : TPlotCustomTool(AOwner) {}
  std::string EditorClassName() const override { return "TAxisToolEditor"; }
  TChartAxis* Axis() const { return FAxis; }
  virtual void SetAxis(TChartAxis* Value);
  // Called by Axis while it is freed (still whole): the tool lets go of it
  // and stays on its chart.
  virtual void AxisFreed();

protected:
  void DefineProperties(TFiler* Filer) override;
  TChartAxis* FAxis = nullptr;

private:
  void ReadAxisID(TReader* Reader);
  void WriteAxisID(TWriter* Writer);
};

// The chart's tools, in order. Holds references; a freed tool leaves it.
class TChartTools : public TObject {
  SURVEY_CLASS(TChartTools, TObject)
public:
  explicit TChartTools(TCustomAxisPanel* Chart) : FChart(Chart) {}
  ~TChartTools() override;
  TCustomAxisPanel* Chart() const { return FChart; }
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // ERangeError outside 0..Count-1.
  TPlotCustomTool* ToolAt(Integer Index) const;
  TPlotCustomTool* operator[](Integer Index) const { return ToolAt(Index); }
  // The tool's ParentChart becomes the list's chart; answers the tool.
  TPlotCustomTool* AddTool(TPlotCustomTool* Tool);
  Integer IndexOf(const TPlotCustomTool* Tool) const;
  // Frees every tool.
  void Clear();
  // Swaps the places of the tools at A and B.
  void Exchange(Integer A, Integer B);
  // List maintenance only (the tools' ParentChart setter uses them).
  void AppendRaw(TPlotCustomTool* Tool);
  void RemoveRaw(const TPlotCustomTool* Tool);

private:
  TCustomAxisPanel* FChart;
  std::vector<TPlotCustomTool*> FItems;
};

// A list of series references (not owned).
class TCustomSeriesList : public TObject {
  SURVEY_CLASS(TCustomSeriesList, TObject)
public:
  explicit TCustomSeriesList(TComponent* Owner = nullptr) : FOwner(Owner) {}
  TComponent* Owner() const { return FOwner; }
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TChartSeries* SeriesAt(Integer Index) const;
  TChartSeries* operator[](Integer Index) const { return SeriesAt(Index); }
  Integer Add(TChartSeries* Series);
  void Insert(Integer Index, TChartSeries* Series);
  Integer IndexOf(const TChartSeries* Series) const;
  bool Contains(const TChartSeries* Series) const { return IndexOf(Series) >= 0; }
  // The index it had, -1 when absent.
  Integer Remove(TChartSeries* Series);
  void Delete(Integer Index);
  void Exchange(Integer A, Integer B);
  void Clear() { FItems.clear(); }
  void AssignFrom(const TCustomSeriesList* Other) { FItems = Other->FItems; }
  bool AllSeriesActive() const;
  void ActivateAll(bool Value);

protected:
  TComponent* FOwner;
  std::vector<TChartSeries*> FItems;
};

SURVEY_ENUM(TSeriesGroupActive, gaYes, gaNo, gaSome);

class TSeriesGroup : public TCollectionItem {
  SURVEY_CLASS(TSeriesGroup, TCollectionItem)
public:
  explicit TSeriesGroup(TCollection* Collection);
  ~TSeriesGroup() override;
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  TCustomSeriesList* Series() const { return FSeries.get(); }
  void SetSeries(TCustomSeriesList* Value) { FSeries->AssignFrom(Value); }
  // gaYes when empty or all active, gaNo when none is, else gaSome.
  TSeriesGroupActive Active() const;
  // gaSome changes nothing; gaYes / gaNo switch every member.
  void SetActive(TSeriesGroupActive Value);
  static void Publish(TPublisher<TSeriesGroup>& P);

private:
  std::string FName;
  std::unique_ptr<TCustomSeriesList> FSeries;
};

class TSeriesGroups : public TOwnedCollection {
  SURVEY_CLASS(TSeriesGroups, TOwnedCollection)
public:
  explicit TSeriesGroups(TCustomAxisPanel* Chart);
  TCustomAxisPanel* Chart() const { return FChart; }
  // ERangeError outside 0..Count-1.
  TSeriesGroup* GroupAt(Integer Index) const;
  // The first group holding Series, -1 when none.
  Integer GroupIndexOfSeries(const TChartSeries* Series) const;

private:
  TCustomAxisPanel* FChart;
};

// The chart's series in drawing-list order, with the series groups.
class TChartSeriesList : public TCustomSeriesList {
  SURVEY_CLASS(TChartSeriesList, TCustomSeriesList)
public:
  explicit TChartSeriesList(TCustomAxisPanel* Chart);
  ~TChartSeriesList() override;
  TCustomAxisPanel* Chart() const { return FChart; }
  TSeriesGroups* Groups() const { return FGroups.get(); }
  void StoreSeriesAt(Integer Index, TChartSeries* Series);
  void ClearPointsOfAll();
  TSeriesGroup* AddNamedGroup(const std::string& Name);

private:
  TCustomAxisPanel* FChart;
  std::unique_ptr<TSeriesGroups> FGroups;
};

// Every axis of a chart (the six default ones first), in creation order.
class TChartAxes : public TObject {
  SURVEY_CLASS(TChartAxes, TObject)
public:
  explicit TChartAxes(TCustomAxisPanel* Chart) : FChart(Chart) {}
  ~TChartAxes() override;
  TCustomAxisPanel* Chart() const { return FChart; }
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // ERangeError outside 0..Count-1.
  TChartAxis* AxisAt(Integer Index) const;
  TChartAxis* operator[](Integer Index) const { return AxisAt(Index); }
  Integer IndexOf(const TChartAxis* Axis) const;
  // Answers the axis' index (appended once).
  Integer Add(TChartAxis* Axis);
  // Answers the index it had, -1 when absent.
  Integer Remove(TChartAxis* Axis);
  const std::vector<TChartAxis*>& List() const { return FItems; }
  TChartAxis* LeftAxis() const;
  TChartAxis* TopAxis() const;
  TChartAxis* RightAxis() const;
  TChartAxis* BottomAxis() const;
  TChartDepthAxis* DepthAxis() const;
  TChartDepthAxis* DepthTopAxis() const;
  bool AxesBehind() const;
  void ChangeAxesBehind(bool Value);
  bool AxesVisible() const;
  void ChangeAxesVisible(bool Value);
  // Frees the axes that belong to no collection (the default ones); custom
  // axes belong to their collection and only leave the list.
  void Clear();
  // When set, linear axes use the unclamped conversion.
  bool Unclamped = false;
  // May replace the labels size an axis reserves (CalcRect).
  TEvent<void(TChartAxis* Axis, Integer& Size)> OnLabelsSize;

private:
  TCustomAxisPanel* FChart;
  std::vector<TChartAxis*> FItems;
};

// An external component that fills a series (none exists in this program).
class TPlotSeriesSource : public TComponent {
  SURVEY_CLASS(TPlotSeriesSource, TComponent)
public:
  explicit TPlotSeriesSource(TComponent* AOwner);
  ~TPlotSeriesSource() override;
  bool Active() const { return FActive; }
  virtual void SwitchActive(bool Value);
  void SetActive(bool Value) { SwitchActive(Value); }
  virtual bool AcceptsChart(TCustomAxisPanel* Chart) const { (void)Chart; return true; }
  virtual std::string SourceDescription() const { return std::string(); }
  virtual TClass EditorClassRef() const { return nullptr; }
  virtual bool OffersNewSource() const { return false; }
  virtual bool MatchesSeriesSource(TChartSeries* Series) const;
  virtual void CloseSource();
  virtual void LoadIntoSeries() {}
  virtual void OpenSource() { SwitchActive(true); }
  TChartSeries* Series() const { return FSeries; }
  void LinkSeries(TChartSeries* Value);
  void LoadIfActive();
  static void Publish(TPublisher<TPlotSeriesSource>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  bool FActive = false;
  TChartSeries* FSeries = nullptr;
};

// The registered series-source styles the data-source editors list.
std::vector<TClass>& SeriesSourceStyleList();

// The data sources of a series; the first is its DataSource.
class TDataSourcesList : public TObject {
  SURVEY_CLASS(TDataSourcesList, TObject)
public:
  explicit TDataSourcesList(TChartSeries* Series) : FSeries(Series) {}
  TChartSeries* Series() const { return FSeries; }
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TComponent* SourceAt(Integer Index) const;
  TComponent* operator[](Integer Index) const { return SourceAt(Index); }
  Integer IndexOf(const TComponent* Source) const;
  // Validated add (the series' AddDataSource without replacing).
  Integer Add(TComponent* Source);
  // Removes the entry and tells the series (RemoveDataSource).
  void Delete(Integer Index);
  // The series leaves its sources' lists; clears its points unless they came from a stream.
  void Clear();
  Integer AppendRaw(TComponent* Source);
  void ClearRaw() { FItems.clear(); }
  // Forgets Source without telling anyone (freed sources).
  void RemoveRaw(const TComponent* Source);

private:
  TChartSeries* FSeries;
  std::vector<TComponent*> FItems;
};

// Display title: the title with column separators as blanks, else the
// component name, else "Series" and the 1-based position in the chart.
std::string SeriesDisplayTitle(const TChartSeries* Series);
void ListSeriesInStrings(TStrings* Strings, const TCustomSeriesList* List, bool UseTitles);
void DrawSeriesClassIcon(TCanvas* Canvas, TChartSeries* Series, Integer X, Integer Y);
