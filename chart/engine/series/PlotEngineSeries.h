#pragma once
// The data side of the chart engine: value lists (columns of doubles), the
// chart element and series base with points, labels, colours and null
// points, series marks with callouts, the series pointer, the tool bases,
// series sources and the chart's lists, series texts and data links, and the
// calculation-function base. The axis panel (PlotEnginePanel.h) draws what
// these classes hold; the axes (PlotEngineAxes.h) convert values to pixels.
#include "chart/engine/PlotEngineFwd.h"
#include "chart/engine/procs/PlotProcs.h"

#include <memory>
#include <string>
#include <vector>

// The engine's own failure (a message for the user).
SURVEY_DECLARE_EXCEPTION(ChartException, Exception);

class TCustomSeriesList;
class TChartSeriesList;
class TDataSourcesList;
class TCallout;
class TMarksCallout;
class TSeriesMarksSymbol;
class TSeriesMarkPosition;
class TSeriesMarksPositions;
class TMarksItems;
class TPlotSeriesSource;
class TLabelsList;
class TChartValueLists;

// =====================================================================================
// Value lists (PlotEngineValues.cpp)
// =====================================================================================

SURVEY_ENUM(TChartListOrder, loNone, loAscending, loDescending);
using TChartValues = std::vector<Double>;

// The smallest step by which a value list grows; the list at least doubles
// its capacity each time, so long series are filled in linear time.
extern Integer ValueListGrowth;

// One column of a series' points. Index arguments are checked (ERangeError);
// the owning series keeps all its lists at the same length.
class TChartValueList : public TPersistent {
  SURVEY_CLASS(TChartValueList, TPersistent)
public:
  // Adds itself to Owner's value lists (Owner may be null for a free list).
  TChartValueList(TChartSeries* Owner, const std::string& Name);
  ~TChartValueList() override;

  // Adds PendingValue := Value at its ordered place; answers the index.
  virtual Integer StoreValue(Double Value);
  virtual void EmptyValues();
  virtual void InsertValueAt(Integer Index, Double Value);
  virtual void RemoveValueAt(Integer Index);

  Integer ValueCount() const { return FCount; }
  // Counts above the capacity are refused; a negative count is an assertion.
  void SetValueCount(Integer Value);
  Integer Capacity() const { return static_cast<Integer>(FValues.size()); }
  Double ValueAt(Integer Index) const;
  // Stores without sorting; marks the statistics stale.
  void SetValueAt(Integer Index, Double Value);
  Double operator[](Integer Index) const { return ValueAt(Index); }
  // The values in use (ValueCount of them), for fast walks.
  const Double* Data() const { return FValues.data(); }
  Double FirstValue() const { return ValueAt(0); }
  Double LastValue() const { return ValueAt(FCount - 1); }

  void RemoveRange(Integer Start, Integer Quantity);
  Integer FindValueIndex(Double Value) const;
  Integer FindValueInRange(Integer First, Integer Last, Double Value) const;
  Double HighestValue();
  Double LowestValue();
  Double SumOfValues();
  Double SumOfAbsValues();
  Double ValueRange() { return HighestValue() - LowestValue(); }
  void FillSequence();
  void ExchangeValues(Integer A, Integer B);
  Integer CompareValues(Integer A, Integer B) const;
  // Sorts every point of the owning series by this list (no-op for loNone).
  void SortByOrder();
  void RotateFirstToEnd();
  void TakeSettingsFrom(TChartValueList* Other);
  void Assign(TPersistent* Source) override;
  void MarkModified() { FModified = true; }
  bool Modified() const { return FModified; }
  void RecalcStats(Integer From = 0);
  // Reorders the values: new value i := old value Perm[i].
  void ApplyPermutation(const std::vector<Integer>& Perm);

  bool DateTime() const { return FDateTime; }
  void SetDateTime(bool Value);
  void InitDateTime(bool Flag);
  bool IsDateTimeStored() const { return FDateTime != FDefaultDateTime; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  TChartListOrder Order() const { return FOrder; }
  void SetOrder(TChartListOrder Value) { FOrder = Value; }
  const std::string& ValueSource() const { return FValueSource; }
  void SetValueSource(const std::string& Value);
  TChartSeries* Owner() const { return FOwner; }

  // The value StoreValue or the series' add operation inserts next.
  Double PendingValue = 0;

  static void Publish(TPublisher<TChartValueList>& P);

protected:
  void DefineProperties(TFiler* Filer) override;

private:
  void Grow(Integer Needed);
  void ReadMultiplier(TReader* Reader);
  TChartSeries* FOwner;
  std::string FName;
  TChartListOrder FOrder = loNone;
  bool FDateTime = false, FDefaultDateTime = false;
  std::string FValueSource;
  TChartValues FValues;
  Integer FCount = 0;
  bool FModified = true;
  Double FMaximum = 0, FMinimum = 0, FSum = 0, FAbsSum = 0;
};

// The value lists of a series: 0 X, 1 Y, 2 and up the extra lists. Owns them.
class TChartValueLists : public TObject {
  SURVEY_CLASS(TChartValueLists, TObject)
public:
  TChartValueLists() = default;
  ~TChartValueLists() override { Clear(); }
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TChartValueList* ValueListAt(Integer Index) const;
  TChartValueList* operator[](Integer Index) const { return ValueListAt(Index); }
  void Add(TChartValueList* List) { FItems.push_back(List); }
  // Forgets List without freeing it.
  void Remove(TChartValueList* List);
  Integer IndexOf(const TChartValueList* List) const;
  void Clear();

private:
  std::vector<TChartValueList*> FItems;
};

// One label per point; a missing entry reads as "".
class TLabelsList : public TObject {
  SURVEY_CLASS(TLabelsList, TObject)
public:
  explicit TLabelsList(TChartSeries* Series) : FSeries(Series) {}
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  std::string ReadLabel(Integer Index) const;
  // Grows with empty slots up to Index; repaints the series.
  void WriteLabel(Integer Index, const std::string& Text);
  // Nothing for an empty text while the list is empty.
  void InsertLabel(Integer Index, const std::string& Text);
  void DeleteLabel(Integer Index);
  void DeleteRange(Integer Start, Integer Quantity);
  void Exchange(Integer A, Integer B);
  void Clear() { FItems.clear(); }
  void CopyLabels(const TLabelsList* Other);
  void ApplyPermutation(const std::vector<Integer>& Perm);

private:
  TChartSeries* FSeries;
  std::vector<std::unique_ptr<std::string>> FItems;
};

// =====================================================================================
// Chart element and series base (PlotEngineSeries.cpp)
// =====================================================================================

SURVEY_ENUM(THorizAxis, aTopAxis, aBottomAxis, aBothHorizAxis, aCustomHorizAxis);
SURVEY_ENUM(TVertAxis, aLeftAxis, aRightAxis, aBothVertAxis, aCustomVertAxis);
SURVEY_ENUM(TSeriesMarksStyle, smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue, smsLegend,
            smsPercentTotal, smsLabelPercentTotal, smsXValue, smsXY);
// The legend's text styles live here: the series builds the legend texts.
SURVEY_ENUM(TLegendTextStyle, ltsPlain, ltsLeftValue, ltsRightValue, ltsLeftPercent, ltsRightPercent, ltsXValue,
            ltsValue, ltsPercent, ltsXAndValue, ltsXAndPercent);
// How a series reacts to its source series: bits 1, 2, 4, 8.
SURVEY_ENUM(TSourceReaction, srDelete, srRecalcOnRequest, srAdd, srClear);
using TSourceReactions = TSet<TSourceReaction>;
// The six editor restrictions of a series, bits 0..5.
SURVEY_ENUM(TChartSeriesStyleFlag, tssIsTemplate, tssDenyChangeType, tssDenyDelete, tssDenyClone, tssIsPersistent,
            tssHideDataSource);
using TChartSeriesStyle = TSet<TChartSeriesStyleFlag>;

using TSeriesOnAfterAdd = TEvent<void(TChartSeries* Sender, Integer ValueIndex)>;
using TSeriesOnBeforeAdd = TEvent<bool(TChartSeries* Sender)>;
using TSeriesClick = TEvent<void(TChartSeries* Sender, Integer ValueIndex, TMouseButton Button, TShiftState Shift,
                                 Integer X, Integer Y)>;
using TSeriesOnGetMarkText = TEvent<void(TChartSeries* Sender, Integer ValueIndex, std::string& MarkText)>;

// A series event a chart broadcasts: 0 added, 1 removed, 2 title, 3 colour,
// 4 order (Series null), 5 Active, 6 data changed.
class TPlotSeriesEvent : public TPlotEvent {
  SURVEY_CLASS(TPlotSeriesEvent, TPlotEvent)
public:
  Byte Event = 0;
  TChartSeries* Series = nullptr;
};

// A series or tool of a chart.
class TCustomChartElement : public TComponent {
  SURVEY_CLASS(TCustomChartElement, TComponent)
public:
  explicit TCustomChartElement(TComponent* AOwner);
  ~TCustomChartElement() override;

  virtual void OwnedStyleChanged(TObject* Sender) { (void)Sender; RepaintParent(); }
  // The class name of the element's editor form ("" here).
  virtual std::string EditorClassName() const { return std::string(); }
  bool Active() const { return FActive; }
  virtual void SetActive(bool Value);
  TCustomAxisPanel* ParentChart() const { return FParentChart; }
  virtual void SetParentChart(TCustomAxisPanel* Value) { FParentChart = Value; }
  TChartPen* Pen() const { return FPen.get(); }
  virtual void SetPen(TChartPen* Value) { FPen->Assign(Value); }
  TChartBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TChartBrush* Value) { FBrush->Assign(Value); }
  bool ShowInEditor() const { return FShowInEditor; }
  void SetShowInEditor(bool Value) { FShowInEditor = Value; }

  void ChangeBooleanField(bool& Field, bool Value);
  void ChangeColorField(TColor& Field, TColor Value);
  void ChangeIntegerField(Integer& Field, Integer Value);
  void ChangeDoubleField(Double& Field, Double Value);
  void ChangeStringField(std::string& Field, const std::string& Value);
  void RepaintParent();
  TChartPen* NewNotifyingPen();
  // The editor form class name of an element class ("" for other classes).
  static std::string ElementEditorClassName(TClass ElementClass);

  virtual void TakeSettingsFrom(TPersistent* Source);
  void Assign(TPersistent* Source) override { TakeSettingsFrom(Source); }
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  static void Publish(TPublisher<TCustomChartElement>& P);

protected:
  bool FActive = true;
  TCustomAxisPanel* FParentChart = nullptr;
  std::unique_ptr<TChartPen> FPen;
  std::unique_ptr<TChartBrush> FBrush;
  bool FShowInEditor = true;
};

class TCustomChartSeries : public TCustomChartElement {
  SURVEY_CLASS(TCustomChartSeries, TCustomChartElement)
public:
  explicit TCustomChartSeries(TComponent* AOwner);

  virtual void HorizMarginsNeeded(Integer& Left, Integer& Right) { Left = 0; Right = 0; }
  virtual void VertMarginsNeeded(Integer& Top, Integer& Bottom) { Top = 0; Bottom = 0; }
  virtual void PrepareBeforeChartDraw() {}
  virtual void AddedToChart() {}
  virtual void ApplyGalleryView3D(bool Flag);
  virtual void RemovedFromChart() { SetParentChart(nullptr); }
  bool IsSameKind(const TCustomChartSeries* Other) const;

  void SetActive(bool Value) override;
  bool ShowInLegend() const { return FShowInLegend; }
  void SetShowInLegend(bool Value) { ChangeBooleanField(FShowInLegend, Value); }
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  const std::string& Identifier() const { return FIdentifier; }
  void SetIdentifier(const std::string& Value) { FIdentifier = Value; }
  TChartSeriesStyle Style() const { return FStyle; }
  void SetStyle(TChartSeriesStyle Value) { FStyle = Value; }
  void NotifyEditorLink();
  // Sends a series event through the chart (when there is one).
  void SendSeriesEvent(Byte Kind);
  void TakeSettingsFrom(TPersistent* Source) override;

  static void Publish(TPublisher<TCustomChartSeries>& P);

protected:
  void DefineProperties(TFiler* Filer) override;
  bool FShowInLegend = true;
  std::string FTitle;
  std::string FIdentifier;
  TChartSeriesStyle FStyle;
};

// The data-carrying base of every series type.
class TChartSeries : public TCustomChartSeries {
  SURVEY_CLASS(TChartSeries, TCustomChartSeries)
public:
  explicit TChartSeries(TComponent* AOwner);
  ~TChartSeries() override;

  // --- virtual operations of the series types ---
  virtual Integer CopyPointValuesFrom(TChartSeries* Source, Integer Index);
  virtual void SourcePointAdded(TChartSeries* Source, Integer Index);
  virtual void CopyAllValuesFrom(TChartSeries* Source);
  virtual void FindVisibleRange();
  virtual void AssignZOrder();
  virtual void ComputeDepthRange();
  virtual void ClearValueStorage();
  virtual std::vector<std::string> ListGalleryVariants() const { return {"Normal"}; }
  virtual void SourcePointDeleted(TChartSeries* Source, Integer Index);
  virtual void FinishValuesDrawing();
  virtual void PrepareValuesDrawing();
  virtual void PaintAllPoints();
  virtual void PaintLegendShape(Integer Index, const TRect& Rect);
  virtual void PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position);
  virtual void PaintPointAt(Integer Index) { (void)Index; }
  virtual TColor ColorOfPoint(Integer Index);
  virtual Double XValueAt(Integer Index) const;
  virtual Double YValueAt(Integer Index) const;
  virtual void NotifyPointAdded(TChartSeries* Sender, Integer Index);
  virtual void NotifyDependentSeries(Integer Kind, Integer Index = 0);
  virtual bool ZOrderShared();
  virtual void PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle);
  bool ColorEachPoint() const { return FColorEachPoint; }
  virtual void SetColorEachPoint(bool Value) { ChangeBooleanField(FColorEachPoint, Value); }
  // The stored colour, or DefaultColor while none is stored.
  TColor SeriesColor() const { return FSeriesColor == clDefault ? DefaultColor : FSeriesColor; }
  virtual void SetSeriesColor(TColor Value);
  virtual void ApplyGalleryVariant(Integer Variant) { (void)Variant; }
  virtual TChartValueList* ValueListOfAxis(TChartAxis* Axis);
  virtual Integer AppendValue(Double Value, const std::string& Label = std::string(), TColor Color = clDefault);
  virtual Integer AppendNull(Double Value) { return AppendValue(Value, std::string(), clNone); }
  virtual Integer AppendNullXY(Double X, Double Y, const std::string& Label = std::string()) {
    return AppendXY(X, Y, Label, clNone);
  }
  virtual Integer AppendXY(Double X, Double Y, const std::string& Label = std::string(), TColor Color = clDefault);
  virtual bool BelongsToAxis(TChartAxis* Axis);
  virtual void ClearPoints();
  virtual Integer NumberOfPoints() const;
  virtual void DeletePointAt(Integer Index);
  virtual void DeletePointRange(Integer Start, Integer Quantity, bool RemoveGap = false);
  virtual Integer ValueIndexOfLegendItem(Integer Index) { return Index; }
  virtual TColor ColorOfLegendItem(Integer Index) { return ColorOfPoint(Index); }
  virtual std::string LegendTextOfItem(Integer Index, TLegendTextStyle Style);
  virtual Double HighestX();
  virtual Double HighestY();
  virtual Double HighestZ() { return EffectiveZOrder(); }
  virtual Double LowestX();
  virtual Double LowestY();
  virtual Double LowestZ() { return EffectiveZOrder(); }
  virtual Integer ScreenXOfPoint(Integer Index);
  virtual Integer ScreenYOfPoint(Integer Index);
  virtual TChartValueList* ValueListByName(const std::string& Name);
  virtual Integer PointIndexAtPixel(Integer X, Integer Y) { (void)X; (void)Y; return -1; }
  virtual Double MarkValueAt(Integer Index) { return MainValueAt(Index); }
  virtual Double MainValueAt(Integer Index) const;
  virtual bool PaintsValuesForward();
  virtual bool PaintsSeriesForward(Integer Index);
  virtual void PaintLegendItem(Integer Index, const TRect& Rect);
  virtual bool UsesAxes() const { return true; }
  virtual void AttachFunction(TPlotFunction* Function);
  // Further overridable operations.
  virtual Integer AddRandomPoints(Integer Count, bool OnlyMandatory);
  virtual void PrepareGalleryPreview(bool Colorful);
  virtual void SortAfterSampleFill();
  virtual void FillSampleValues(Integer Count = 0);
  virtual bool AcceptsSourceSeries(TChartSeries* Series) const { return Series != this; }
  virtual bool FunctionAcceptsSource(TChartSeries* Source);
  virtual Integer DefaultSampleCount() const { return 25; }
  void ExchangePointEntries(Integer A, Integer B);
  // Reorders every column (values, colours, labels): new point i := old
  // point Perm[i]; one notification of the dependents at the end.
  void ApplyPointPermutation(const std::vector<Integer>& Perm);
  // The series' mark drawing loop (the chart calls it after the points).
  virtual void DrawMarks();
  // Draws mark Index with Colour at P (the base of PaintPointMark).
  void DrawMark(Integer Index, TColor Colour, TSeriesMarkPosition* P, const std::string& Text);

  // --- points ---
  Integer PointCount() const { return NumberOfPoints(); }
  std::string PointLabel(Integer Index) const;
  void StorePointLabel(Integer Index, const std::string& Text);
  void StoreXValue(Integer Index, Double Value);
  void StoreYValue(Integer Index, Double Value);
  TColor StoredPointColor(Integer Index) const;
  void StorePointColor(Integer Index, TColor Color);
  bool PointIsNull(Integer Index) { return ColorOfPoint(Index) == clNone; }
  bool HasPointColors() const { return FValueColors != nullptr; }
  Integer PointColorCount() const { return FValueColors ? static_cast<Integer>(FValueColors->size()) : 0; }

  // --- value lists ---
  TChartValueLists* ValueLists() const { return FValueLists.get(); }
  TChartValueList* XValues() const { return FX; }
  void SetXValues(TChartValueList* Value);
  TChartValueList* YValues() const { return FY; }
  void SetYValues(TChartValueList* Value);
  TChartValueList* MandatoryValues() const { return FMandatory; }
  TChartValueList* NotMandatoryValues() const { return FNotMandatory; }
  bool YMandatory() const { return FYMandatory; }
  void MakeXMandatory();
  TLabelsList* Labels() const { return FLabels.get(); }
  void CopyLabels(TChartSeries* Other) { FLabels->CopyLabels(Other->Labels()); }

  // --- axes ---
  TChartAxis* MandatoryAxis() const { return FYMandatory ? ActiveVertAxis : ActiveHorizAxis; }
  Integer XValueToScreen(Double Value) const;
  Integer YValueToScreen(Double Value) const;
  Integer MandatoryValueToScreen(Double Value) const;
  Double XScreenToValue(Integer Pixel) const;
  Double YScreenToValue(Integer Pixel) const;
  THorizAxis HorizAxis() const { return FHorizAxis; }
  void SetHorizAxis(THorizAxis Value);
  TVertAxis VertAxis() const { return FVertAxis; }
  void SetVertAxis(TVertAxis Value);
  TChartAxis* CustomHorizAxis() const { return FCustomHorizAxis; }
  TChartAxis* CustomVertAxis() const { return FCustomVertAxis; }
  void AssignCustomHorizAxis(TChartAxis* Axis);
  void AssignCustomVertAxis(TChartAxis* Axis);
  void ResolveAxes();
  // The axes the series is drawn against (null without a chart).
  TChartAxis* ActiveHorizAxis = nullptr;
  TChartAxis* ActiveVertAxis = nullptr;

  // --- appearance and settings ---
  void SetParentChart(TCustomAxisPanel* Value) override;
  void AddedToChart() override;
  void RemovedFromChart() override;
  void AdoptDefaultColor(TColor Color);
  TColor StoredSeriesColor() const { return FSeriesColor; }
  bool IsSeriesColorStored() const { return FSeriesColor != clDefault; }
  TSeriesMarks* Marks() const { return FMarks.get(); }
  void SetMarks(TSeriesMarks* Value);
  Integer Depth() const { return FDepth; }
  void SetDepth(Integer Value) { ChangeIntegerField(FDepth, Value); }
  Integer ZOrder() const { return FZOrder; }
  void SetZOrder(Integer Value) { ChangeIntegerField(FZOrder, Value); }
  Integer EffectiveZOrder() const { return FZOrder == -1 ? AutoZOrder : FZOrder; }
  bool IsFirstOfZOrder();
  const std::string& ValueFormat() const { return FValueFormat; }
  void SetValueFormat(const std::string& Value) { ChangeStringField(FValueFormat, Value); }
  bool IsValueFormatStored() const;
  const std::string& PercentFormat() const { return FPercentFormat; }
  void SetPercentFormat(const std::string& Value) { ChangeStringField(FPercentFormat, Value); }
  bool IsPercentFormatStored() const;
  const std::string& ColorSource() const { return FColorSource; }
  void SetColorSource(const std::string& Value);
  const std::string& XLabelsSource() const { return FXLabelsSource; }
  void SetXLabelsSource(const std::string& Value);
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  TSourceReactions SourceReactions() const { return FSourceReactions; }
  void SetSourceReactions(TSourceReactions Value) { FSourceReactions = Value; }
  void SuspendRefresh() { ++RefreshLock; }
  void ResumeRefresh();
  void AnnounceDataChange();
  void SnapshotDefaults();
  void TakeSettingsFrom(TPersistent* Source) override;

  // --- ranges, pages, drawing ---
  void PagePointRange(Integer& First, Integer& Last);
  Integer FirstDrawnIndex() { return PaintsValuesForward() ? VisibleFirst : VisibleLast; }
  bool TrackMouseOver(Integer X, Integer Y);

  // --- texts (PlotEngineTexts.cpp) ---
  std::string MarkValueText(Integer Index);
  std::string MarkXText(Integer Index);
  std::string PercentText(Integer Index, bool WithTotal);
  std::string BuildMarkText(Integer Index);

  // --- data links ---
  TDataSourcesList* DataSources() const { return FDataSources.get(); }
  TComponent* DataSource() const;
  void SetDataSource(TComponent* Value);
  Integer AddDataSource(TComponent* Source, bool Replace);
  bool IsValidSourceSeries(TComponent* Source);
  // Appends without validation; -1 for null.
  Integer AppendSource(TComponent* Source);
  void RemoveDataSource(TComponent* Source);
  void LeaveSourceLists();
  TPlotFunction* CalcFunction() const { return FFunction; }
  void SetCalcFunction(TPlotFunction* Value) { AttachFunction(Value); }
  // Forgets the function without freeing it (it moved to another series).
  void DetachFunction(TPlotFunction* Function);
  void RefreshFromSource();
  TCustomSeriesList* DependentSeries() const { return FDependentSeries.get(); }
  // Range of the sample values: X start and step, Y start, minimum and range.
  void SampleValueRanges(Integer Count, Double& XStart, Double& XStep, Double& YStart, Double& YMin,
                         Double& YRange);

  // --- events ---
  TNotifyEvent AfterDrawValues, BeforeDrawValues;
  TSeriesOnAfterAdd OnAfterAdd;
  TSeriesOnBeforeAdd OnBeforeAdd;
  TNotifyEvent OnClearValues;
  TSeriesClick OnClick, OnDblClick;
  TSeriesOnGetMarkText OnGetMarkText;
  TNotifyEvent OnMouseEnter, OnMouseLeave;

  // --- public state ---
  TColor DefaultColor = clDefault;
  bool OmitStoredData = false, ForceStoredData = false, DataFromStream = false;
  Integer SampleCount = 0;
  Integer RefreshLock = 0;
  bool SeriesColorEditable = true, XValuesStored = true;
  Integer AutoZOrder = 0;
  TChartSeries* LinkedSeries = nullptr;
  Integer VisibleFirst = -1, VisibleLast = -1;
  bool ExcludeFromVertRange = false, ExcludeFromHorizRange = false;
  bool EditingLocked = false;
  bool HasOwnZValues = false;
  std::string DefaultSettings;
  bool OrderedClipping = true;
  bool ExtendVisibleRange = false;
  bool SinglePointResult = true;
  Integer StartZ = 0, MiddleZ = 0, EndZ = 0;
  bool ShowErrorWhiskers = false;
  // Created on demand by the views that draw error whiskers (not value lists of the series).
  std::unique_ptr<TChartValueList> WhiskerLowValues, WhiskerHighValues;
  // Data-source names read from a stream, resolved after loading.
  std::unique_ptr<TStringList> PendingSourceNames;
  bool MouseInside = false;

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  static void Publish(TPublisher<TChartSeries>& P);
  // The single data source is the published "DataSource"; more go to "DataSources".
  bool IsDataSourceStored() const;

  // --- streaming (PlotEngineStreaming.cpp) ---
  // The "Data" block of the points; see the layout in PlotEngineStreaming.cpp.
  void WriteStoredData(TStream* Stream);
  // Replaces the points by the block's; a damaged block raises EReadError
  // (the points read before the fault stay).
  void ReadStoredData(TStream* Stream);

protected:
  void DefineProperties(TFiler* Filer) override;
  // Resolves the data-source names read from the stream, then refills the
  // series from its sources and function.
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool IsDestroying() const { return ComponentState().Contains(csDestroying); }
  bool IsLoading() const { return ComponentState().Contains(csLoading); }
  void CreateColorList();

  TColor FSeriesColor = clDefault;
  bool FColorEachPoint = false;
  std::unique_ptr<std::vector<TColor>> FValueColors;
  std::string FColorSource, FXLabelsSource;
  TCursor FCursor = 0;
  std::unique_ptr<TDataSourcesList> FDataSources;
  Integer FDepth = -1, FZOrder = -1;
  std::unique_ptr<TCustomSeriesList> FDependentSeries;
  std::unique_ptr<TSeriesMarks> FMarks;
  std::string FValueFormat, FPercentFormat;
  std::unique_ptr<TChartValueLists> FValueLists;
  std::unique_ptr<TLabelsList> FLabels;
  THorizAxis FHorizAxis = aBottomAxis;
  TVertAxis FVertAxis = aLeftAxis;
  TChartAxis* FCustomHorizAxis = nullptr;
  TChartAxis* FCustomVertAxis = nullptr;
  TSourceReactions FSourceReactions = {srDelete, srRecalcOnRequest, srAdd, srClear};
  TPlotFunction* FFunction = nullptr;
  TChartValueList* FX = nullptr;
  TChartValueList* FY = nullptr;
  TChartValueList* FMandatory = nullptr;
  TChartValueList* FNotMandatory = nullptr;
  bool FYMandatory = true;
};

// =====================================================================================
// Series pointer (PlotEnginePointer.cpp)
// =====================================================================================

SURVEY_ENUM(TSeriesPointerStyle, psRectangle, psCircle, psTriangle, psDownTriangle, psCross, psDiagCross, psStar,
            psDiamond, psSmallDot, psNothing, psLeftTriangle, psRightTriangle);

class TSeriesPointer : public TPlotCustomShapeBrushPen {
  SURVEY_CLASS(TSeriesPointer, TPlotCustomShapeBrushPen)
public:
  explicit TSeriesPointer(TChartSeries* Series = nullptr);
  ~TSeriesPointer() override;

  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value);
  bool Draw3D() const { return FDraw3D; }
  void SetDraw3D(bool Value);
  TPlotGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TPlotGradient* Value) { FGradient->Assign(Value); }
  Integer HorizSize() const { return FHorizSize; }
  void SetHorizSize(Integer Value);
  Integer VertSize() const { return FVertSize; }
  void SetVertSize(Integer Value);
  bool InflateMargins() const { return FInflateMargins; }
  void SetInflateMargins(bool Value);
  TSeriesPointerStyle Style() const { return FStyle; }
  void SetStyle(TSeriesPointerStyle Value);
  TPlotTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TPlotTransparency Value);
  TColor PointerColor() const { return FBrush->Color(); }
  void ChangePointerColor(TColor Value) { FBrush->SetColor(Value); }
  TChartSeries* Series() const { return FSeries; }

  // The gradient keeps its own end colour (callouts).
  bool KeepGradientEnd = false;
  // The colour the series types prepared last.
  TColor LastColor = clDefault;

  void TakeSettingsFrom(TPersistent* Source) override;
  void InflateHorizMargins(Integer& Left, Integer& Right);
  void InflateVertMargins(Integer& Top, Integer& Bottom);
  void PrepareCanvas(TCanvas3D* Canvas, TColor Colour);
  void PrepareForOwnColor();
  void DrawOnParentChart(Integer X, Integer Y, TColor Colour, TSeriesPointerStyle Style);
  void DrawOnParentChart(Integer X, Integer Y, TColor Colour) { DrawOnParentChart(X, Y, Colour, FStyle); }
  void DrawStyledShape(TCanvas3D* Canvas, bool Is3D, Integer X, Integer Y, Integer H, Integer V, TColor Colour,
                       TSeriesPointerStyle Style);

  static void Publish(TPublisher<TSeriesPointer>& P);

protected:
  void Repaint();
  TCustomAxisPanel* Chart() const;
  void FillGradient(TCanvas3D* Canvas, bool Is3D, Integer Left, Integer Top, Integer Right, Integer Bottom,
                    Integer X, Integer Y, TColor Colour, TSeriesPointerStyle Style);
  TChartSeries* FSeries;
  bool FDark3D = true, FDraw3D = true;
  std::unique_ptr<TPlotGradient> FGradient;
  Integer FHorizSize = 4, FVertSize = 4;
  bool FInflateMargins = true;
  TSeriesPointerStyle FStyle = psRectangle;
  TPlotTransparency FTransparency = 0;
};

// =====================================================================================
// Marks and callouts (PlotEngineMarks.cpp)
// =====================================================================================

SURVEY_ENUM(TArrowHeadStyle, ahNone, ahLine, ahSolid);

// The remembered geometry of one mark.
class TSeriesMarkPosition : public TObject {
  SURVEY_CLASS(TSeriesMarkPosition, TObject)
public:
  TPoint ArrowStart;
  bool ArrowStartFixed = false;
  TPoint ArrowEnd;
  bool HasCustomPosition = false;
  Integer BoxHeight = 0;
  TPoint BoxOrigin;
  Integer BoxWidth = 0;
  // Copies the points and sizes, not the flags.
  void CopyPosition(const TSeriesMarkPosition* Other);
  TRect Bounds() const {
    return {BoxOrigin.X, BoxOrigin.Y, BoxOrigin.X + BoxWidth, BoxOrigin.Y + BoxHeight};
  }
};

// One slot per point index; a missing slot is "no position".
class TSeriesMarksPositions : public TObject {
  SURVEY_CLASS(TSeriesMarksPositions, TObject)
public:
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TSeriesMarkPosition* PositionAt(Integer Index) const;
  // Creates slot Index when missing; the entry becomes custom with P's geometry.
  void StorePosition(Integer Index, const TSeriesMarkPosition* P);
  // Slot Index, created (not custom) when missing.
  TSeriesMarkPosition* EnsurePosition(Integer Index);
  void Delete(Integer Index);
  void DeleteRange(Integer Start, Integer Quantity);
  void Exchange(Integer A, Integer B);
  void Clear() { FItems.clear(); }
  bool HasCustom() const;

private:
  std::vector<std::unique_ptr<TSeriesMarkPosition>> FItems;
};

// A custom look and text of one mark.
class TMarksItem : public TPlotCustomShape {
  SURVEY_CLASS(TMarksItem, TPlotCustomShape)
public:
  explicit TMarksItem(TCustomPlotPanel* Panel = nullptr);
  ~TMarksItem() override;
  // Created on first read; null frees it.
  TStrings* Text();
  void SetText(TStrings* Value);
  TStrings* TextIfAny() const { return FText.get(); }
  bool IsTextStored() const { return FText && FText->Count() > 0; }
  static void Publish(TPublisher<TMarksItem>& P);

private:
  void TextChanged(TObject* Sender);
  std::unique_ptr<TStringList> FText;
};

class TMarksItems : public TObject {
  SURVEY_CLASS(TMarksItems, TObject)
public:
  explicit TMarksItems(TSeriesMarks* Marks) : FMarks(Marks) {}
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Creates slot Index when empty (negative: ERangeError).
  TMarksItem* ItemAt(Integer Index);
  // The item in slot Index, null when none.
  TMarksItem* ItemIfAny(Integer Index) const;
  void Delete(Integer Index);
  void Clear();
  bool KeepItems = false;

private:
  TSeriesMarks* FMarks;
  std::vector<std::unique_ptr<TMarksItem>> FItems;
};

class TSeriesMarksGradient : public TPlotGradient {
  SURVEY_CLASS(TSeriesMarksGradient, TPlotGradient)
public:
  explicit TSeriesMarksGradient(TNotifyEvent ChangeHandler = nullptr);
  static void Publish(TPublisher<TSeriesMarksGradient>& P);
};

class TSeriesMarksSymbol : public TPlotCustomShape {
  SURVEY_CLASS(TSeriesMarksSymbol, TPlotCustomShape)
public:
  explicit TSeriesMarksSymbol(TCustomPlotPanel* Panel = nullptr);
  bool IsShown() const { return Visible() && !Transparent(); }
  static void Publish(TPublisher<TSeriesMarksSymbol>& P);
};

// The line or arrow from a point to its mark, with a pointer at the point.
class TCallout : public TSeriesPointer {
  SURVEY_CLASS(TCallout, TSeriesPointer)
public:
  explicit TCallout(TChartSeries* Series = nullptr);
  ~TCallout() override;
  TChartPen* Arrow() const { return FArrow.get(); }
  void SetArrow(TChartPen* Value) { FArrow->Assign(Value); }
  TArrowHeadStyle ArrowHead() const { return FArrowHead; }
  void SetArrowHead(TArrowHeadStyle Value);
  Integer ArrowHeadSize() const { return FArrowHeadSize; }
  void SetArrowHeadSize(Integer Value);
  Integer Distance() const { return FDistance; }
  void SetDistance(Integer Value);
  void TakeSettingsFrom(TPersistent* Source) override;
  void DrawArrowAndPointer(TColor Colour, TPoint Start, Integer Depth, TPoint End);
  static void Publish(TPublisher<TCallout>& P);

protected:
  std::unique_ptr<TChartPen> FArrow;
  TArrowHeadStyle FArrowHead = ahNone;
  Integer FArrowHeadSize = 8;
  Integer FDistance = 0;
};

class TMarksCallout : public TCallout {
  SURVEY_CLASS(TMarksCallout, TCallout)
public:
  explicit TMarksCallout(TChartSeries* Series = nullptr);
  Integer Length() const { return FLength; }
  void SetLength(Integer Value);
  // Series types that start with another length set both.
  Integer DefaultLength = 8;
  bool IsLengthStored() const { return FLength != DefaultLength; }
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TMarksCallout>& P);

private:
  Integer FLength = 8;
};

class TSeriesMarks : public TPlotCustomShape {
  SURVEY_CLASS(TSeriesMarks, TPlotCustomShape)
public:
  explicit TSeriesMarks(TChartSeries* Series = nullptr);
  ~TSeriesMarks() override;

  Integer Angle() const { return FAngle; }
  void SetAngle(Integer Value);
  // Created on first read; null frees it.
  TMarksCallout* Callout();
  void SetCallout(TMarksCallout* Value);
  TMarksCallout* CalloutIfAny() const { return FCallout.get(); }
  TChartPen* Arrow() { return Callout()->Arrow(); }
  void SetArrow(TChartPen* Value) { Callout()->SetArrow(Value); }
  Integer ArrowLength() { return Callout()->Length(); }
  void SetArrowLength(Integer Value) { Callout()->SetLength(Value); }
  TColor BackColor() const { return Color(); }
  void SetBackColor(TColor Value) { SetColor(Value); }
  bool Clip() const { return FClip; }
  void SetClip(bool Value);
  Integer DrawEvery() const { return FDrawEvery; }
  // Values below 1 are refused (ERangeError): they would divide by zero.
  void SetDrawEvery(Integer Value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  TSeriesMarksStyle Style() const { return FStyle; }
  void SetStyle(TSeriesMarksStyle Value);
  // Created on first read; null frees it.
  TSeriesMarksSymbol* Symbol();
  void SetSymbol(TSeriesMarksSymbol* Value);
  TSeriesMarksSymbol* SymbolIfAny() const { return FSymbol.get(); }
  bool SymbolShown() const { return FSymbol && FSymbol->IsShown(); }
  TSeriesMarksPositions* Positions() const { return FPositions.get(); }
  TMarksItems* Items() const { return FItems.get(); }
  TMarksItem* Item(Integer Index) { return FItems->ItemAt(Index); }
  // The custom item Index when set, else the marks themselves.
  TPlotCustomShape* ItemOrMarks(Integer Index);
  TChartSeries* Series() const { return FSeries; }

  // Depth of the marks (set by the series).
  Integer ZPosition = 0;
  // The box is centred on the point vertically; angled text is left-aligned.
  bool CenterOnPoint = false;

  void BindToPanel(TCustomPlotPanel* Panel) override;
  void ClearPositions();
  void ApplyCalloutOffset(TSeriesMarkPosition* P);
  TPoint MarkScreenOrigin(TPoint ArrowEnd, TPoint BoxOrigin);
  Integer IndexOfMarkAt(Integer X, Integer Y);
  Integer MarkTextWidth(Integer Index);
  Integer MaxMarkWidth();
  void RecordPosition(Integer Index, TSeriesMarkPosition* P);
  void AvoidMarkOverlap(Integer First, Integer Index, TSeriesMarkPosition* P);
  // The screen box of position P of mark Index, frame and shadow included.
  TRect PositionBox(Integer Index, const TSeriesMarkPosition* P);
  void DrawMarkText(const TRect& R, const std::string& Text);
  void TakeSettingsFrom(TPersistent* Source) override;
  // Applies the marks' shadow defaults to Shadow (also each new item's).
  void ApplyShadowDefaults(TPlotShadow* Shadow);
  static void Publish(TPublisher<TSeriesMarks>& P);

protected:
  TPlotGradient* NewGradient(TNotifyEvent Handler) override { return new TSeriesMarksGradient(std::move(Handler)); }
  void InitShadow(TPlotShadow* Shadow) override { ApplyShadowDefaults(Shadow); }
  void DefineProperties(TFiler* Filer) override;

private:
  void Changed() { RepaintParent(); }
  void DrawMarkLine(const TRect& R, Integer CX, Integer CY, const std::string& Line, Integer K);
  void ReadItems(TStream* Stream);
  void WriteItems(TStream* Stream);
  TChartSeries* FSeries;
  Integer FAngle = 0;
  std::unique_ptr<TMarksCallout> FCallout;
  bool FClip = false;
  Integer FDrawEvery = 1;
  bool FMultiLine = false;
  TSeriesMarksStyle FStyle = smsLabel;
  std::unique_ptr<TSeriesMarksSymbol> FSymbol;
  std::unique_ptr<TSeriesMarksPositions> FPositions;
  std::unique_ptr<TMarksItems> FItems;
};

// =====================================================================================
// Tools, series sources and chart lists (PlotEngineTools.cpp)
// =====================================================================================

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

// =====================================================================================
// Calculation-function base (PlotEngineFunction.cpp)
// =====================================================================================

SURVEY_ENUM(TFunctionPeriodStyle, psNumPoints, psRange);
SURVEY_ENUM(TFunctionPeriodAlign, paFirst, paCenter, paLast);

class TPlotFunction : public TComponent {
  SURVEY_CLASS(TPlotFunction, TComponent)
public:
  explicit TPlotFunction(TComponent* AOwner);
  ~TPlotFunction() override;

  Double Period() const { return FPeriod; }
  // Negative: ChartException "Function Period should be >= 0".
  void SetPeriod(Double Value);
  TFunctionPeriodStyle PeriodStyle() const { return FPeriodStyle; }
  void SetPeriodStyle(TFunctionPeriodStyle Value);
  TFunctionPeriodAlign PeriodAlign() const { return FPeriodAlign; }
  void SetPeriodAlign(TFunctionPeriodAlign Value);
  TChartSeries* ResultSeries() const { return FResultSeries; }
  void SetResultSeries(TChartSeries* Series);

  bool RecalcSuspended = false;
  bool UsesPeriod = true;
  bool NoSourceRequired = false;
  bool SingleSource = false;
  bool FixedValueList = false;

  void SuspendRecalc() { RecalcSuspended = true; }
  void ResumeRecalc();
  void Recalculate();

  virtual void EmitRangeResult(TChartSeries* Source, Integer First, Integer Last, Double X);
  virtual void ComputeWholeSeries(TChartSeries* Source, TChartValueList* XList);
  virtual void ComputeByPeriods(TChartSeries* Source, TChartValueList* XList);
  virtual void ComputeSingleSource(TChartSeries* Source, TChartValueList* XList);
  virtual std::string EditorClassName() const { return "TPlotFunctionEditor"; }
  virtual void PrepareGalleryChart(TCustomAxisPanel* Chart);
  virtual Double CalcRangeValue(TChartSeries* Source, Integer First, Integer Last);
  virtual Double CalcAcrossSeries(TDataSourcesList* Sources, Integer Index);
  virtual void RecalcFromSeries(TChartSeries* Source);
  virtual bool AcceptsSource(TChartSeries* Series) { (void)Series; return true; }
  virtual void SourceCleared() {}

  TChartValueList* SourceValueList(TChartSeries* Source);
  // Adds (x, value) to the result series, X on X when YMandatorySource.
  void AddResultPoint(bool YMandatorySource, Double X, Double Value);
  virtual void TakeSettingsFrom(TPersistent* Source);
  void Assign(TPersistent* Source) override { TakeSettingsFrom(Source); }
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  static void Publish(TPublisher<TPlotFunction>& P);

protected:
  // Used by the series when it takes or drops the function.
  friend class TChartSeries;
  TChartSeries* FResultSeries = nullptr;
  Double FPeriod = 0;
  TFunctionPeriodStyle FPeriodStyle = psNumPoints;
  TFunctionPeriodAlign FPeriodAlign = paCenter;
};

class TPlotMovingFunction : public TPlotFunction {
  SURVEY_CLASS(TPlotMovingFunction, TPlotFunction)
public:
  explicit TPlotMovingFunction(TComponent* AOwner);
  void ComputeSingleSource(TChartSeries* Source, TChartValueList* XList) override;
};

// The series settings string (installed by the series registration unit);
// SnapshotDefaults keeps an empty text without it.
using TSeriesSettingsProc = std::string (*)(TChartSeries* Series);
extern TSeriesSettingsProc SeriesSettingsStringHook;
// Applies a series settings string; false when refused (installed by the
// series registration unit; without it nothing is applied).
using TSeriesSettingsReadProc = bool (*)(TChartSeries* Series, const std::string& Text);
extern TSeriesSettingsReadProc SeriesFromSettingsStringHook;

// Which values a series must carry besides its main values, as bits:
// 1 X values that are not the point indexes, 2 point colours of their own,
// 4 point labels, 8 custom mark positions, 16 a label longer than 255 bytes.
// Every point is looked at: saving and export keep all X values, colours
// and labels, however long the series.
enum : Byte {
  sfXValues = 1,
  sfColors = 2,
  sfLabels = 4,
  sfMarkPositions = 8,
  sfLongLabels = 16,
};
Byte GetSeriesStoreFlags(TChartSeries* Series);

// Start-up and shut-down of the engine unit: the persistent classes for
// streaming, the conversion's pixel bound.
void PlotEngineSeriesStartup();
void PlotEngineSeriesShutdown();
