#pragma once
// The chart element and the series base: points, labels, colours, null
// points, axes, visible range and the drawing walk.
#include "chart/engine/series/PlotEngineValues.h"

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
  // One value list's values for AppendBlock: value K at Values + K * Stride
  // bytes (a field of an array of records).
  struct TValueColumn {
    TChartValueList* List = nullptr;
    const Double* Values = nullptr;
    size_t Stride = sizeof(Double);
  };
  // Count points after the last in one step, as many AppendXY calls would add
  // them: each list of Columns takes its values from there, the series'
  // other lists their PendingValue; the points take Colours[K] (null: no
  // colours of their own). For long series filled from arrays. Only the
  // series' own lists change and the chart is not told, so that several
  // series may be filled side by side on the workers: the caller repaints.
  // Answers false and adds nothing where the points must go one by one (a
  // list kept in order, labels, an add handler or a dependent series).
  bool AppendBlock(Integer Count, const std::vector<TValueColumn>& Columns, const TColor* Colours);
  virtual bool BelongsToAxis(TChartAxis* Axis);
  virtual void ClearPoints();
  virtual Integer NumberOfPoints() const;
  virtual void DeletePointAt(Integer Index);
  virtual void DeletePointRange(Integer Start, Integer Quantity, bool RemoveGap = false);
  // The items the series lists in a legend of values, and the point each
  // one stands for.
  virtual Integer LegendItemCount() { return PointCount(); }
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
  // Whether a series of this class may take the place of Series (the change-of-type gallery).
  virtual bool AcceptsTypeChangeFrom(TChartSeries* Series) const { return Series != this; }
  virtual bool FunctionAcceptsSource(TChartSeries* Source);
  virtual Integer DefaultSampleCount() const { return 25; }
  void ExchangePointEntries(Integer A, Integer B);
  // Reorders every column (values, colours, labels): new point i := old
  // point Perm[i]; one notification of the dependents at the end.
  virtual void ApplyPointPermutation(const std::vector<Integer>& Perm);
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
  // Room in every value list for Count points.
  void ReservePoints(Integer Count) {
    for (Integer K = 0; K < FValueLists->Count(); ++K) FValueLists->ValueListAt(K)->Reserve(Count);
  }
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
  // Kept out of the chart's click detection: its points and marks never
  // answer a click on the chart (tools still reach them).
  bool ExcludeFromClick = false;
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
  // Cleared for the helper series a function owns: drawn in the chart,
  // never streamed with it.
  bool StoredWithChart = true;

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
