#pragma once
// Series drawn in a circle rather than against axes: the circled base (the
// circle's rectangle, radii and the 3-D view it forces on its chart) and the
// pie with exploded slices, an "other" slice that groups small values, a
// shadow, patterns, several pies to a chart and marks outside the slices.
// Part of the Series unit; include "chart/series/Series.h".
#include "chart/engine/PlotEngine.h"

#include <memory>
#include <string>
#include <vector>

class TCircledSeries : public TChartSeries {
  SURVEY_CLASS(TCircledSeries, TChartSeries)
public:
  explicit TCircledSeries(TComponent* AOwner);
  ~TCircledSeries() override;

  TColor CircleBackColor() const { return FCircleBackColor; }
  void SetCircleBackColor(TColor Value) { ChangeColorField(FCircleBackColor, Value); }
  bool Circled() const { return FCircled; }
  // Also sets every series of the chart of this series' class, and clears
  // their custom radii unless they are being loaded.
  void SetCircled(bool Value);
  Integer CustomXRadius() const { return FCustomXRadius; }
  void SetCustomXRadius(Integer Value);
  Integer CustomYRadius() const { return FCustomYRadius; }
  void SetCustomYRadius(Integer Value);
  Integer RotationAngle() const { return FRotationAngle; }
  // Stored modulo 360.
  void SetRotationAngle(Integer Value);
  Double RotationRadians() const { return FRotationRadians; }
  TPlotGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TPlotGradient* Value) { FGradient->Assign(Value); }

  // The colour behind the circle: CircleBackColor, else white when printing
  // in monochrome, the back wall's colour, the chart's colour.
  TColor CircleBackColorOf();
  // The point on the ellipse of the current radii at Angle (radians, from
  // the rotation).
  TPoint AngleToPos(Double Angle) const { return AngleToPosWith(Angle, XRadius, YRadius); }
  TPoint AngleToPosWith(Double Angle, Integer XRad, Integer YRad) const;
  // The chart's view settings saved while this series forces its own.
  TView3DOptions* Saved3DOptions() const { return FSaved3DOptions.get(); }

  // --- working geometry, recomputed before every paint ---
  Integer XRadius = 0, YRadius = 0;
  Integer CircleWidth = 0, CircleHeight = 0;
  Integer CircleXCenter = 0, CircleYCenter = 0;
  TRect CircleRect;

  // --- series base overrides ---
  void SetActive(bool Value) override;
  void AddedToChart() override;
  void RemovedFromChart() override;
  void PrepareValuesDrawing() override;
  bool UsesAxes() const override { return false; }
  bool BelongsToAxis(TChartAxis* Axis) override { (void)Axis; return true; }
  void AssignZOrder() override;
  bool ZOrderShared() override { return false; }
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TCircledSeries>& P);

protected:
  virtual void PaintCircleBackground();
  // Without visible marks: borrow the circle of the first active series of
  // the same kind that shows marks.
  virtual void AlignToOtherCircled();
  // The view the series forces on its chart while it is active.
  virtual void Apply3DView(TView3DOptions* Options) { (void)Options; }
  // Saves the chart's view and applies ours, or puts the saved view back.
  void Save3DOptions(bool Restore);
  // Width and height made even, at least 4; the centre.
  void AdjustCircleRect();
  void CalcRadius();
  void ComputeCircle();
  bool ChartIsDestroying() const;

  TColor FCircleBackColor = clDefault;
  bool FCircled = false;
  Integer FCustomXRadius = 0, FCustomYRadius = 0;
  Integer FRotationAngle = 0;
  Double FRotationRadians = 0;
  std::unique_ptr<TPlotGradient> FGradient;
  std::unique_ptr<TView3DOptions> FSaved3DOptions;
  bool FCircleComputed = false;
};

class TPieSeries;

// Per-point integers of a pie (explode and depth percentages): a missing or
// empty entry reads 0.
class TSliceValueList {
public:
  explicit TSliceValueList(TPieSeries* Owner) : FOwner(Owner) {}
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  Integer Value(Integer Index) const;
  bool HasEntry(Integer Index) const;
  // Pads with empty entries up to Index; repaints the pie when it changes.
  void SetValue(Integer Index, Integer Value);
  void Delete(Integer Index);
  void PadTo(Integer Count);
  // New entry i := old entry Perm[i] (padded to the permutation's size).
  void Permute(const std::vector<Integer>& Perm);
  void Clear() { FItems.clear(); }
  void Assign(const TSliceValueList& Other) { FItems = Other.FItems; }

private:
  TPieSeries* FOwner;
  // -1 marks an empty entry.
  std::vector<Integer> FItems;
};

SURVEY_ENUM(TPieOtherStyle, poNone, poBelowPercent, poBelowValue);
SURVEY_ENUM(TMultiPie, mpAutomatic, mpDisabled);

// The slice that groups the points below a threshold.
class TPieOtherSlice : public TPersistent {
  SURVEY_CLASS(TPieOtherSlice, TPersistent)
public:
  explicit TPieOtherSlice(TPieSeries* Owner = nullptr);
  ~TPieOtherSlice() override;
  void Assign(TPersistent* Source) override { TakeSettingsFrom(Source); }
  void TakeSettingsFrom(TPersistent* Source);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // A legend of the grouped points, created on first use; null frees it.
  TChartLegend* Legend();
  TChartLegend* LegendIfAny() const { return FLegend.get(); }
  void SetLegend(TChartLegend* Value);
  TPieOtherStyle Style() const { return FStyle; }
  void SetStyle(TPieOtherStyle Value);
  // "Other" while empty.
  std::string Text() const;
  void SetText(const std::string& Value);
  bool IsTextStored() const { return !FText.empty(); }
  Double Value() const { return FValue; }
  void SetValue(Double Value);
  // Moves the legend to the pie's new chart.
  void BindLegend(TCustomAxisPanel* Chart);
  static void Publish(TPublisher<TPieOtherSlice>& P);

private:
  void Changed();
  TPieSeries* FOwner;
  TColor FColor = clDefault;
  std::unique_ptr<TChartLegend> FLegend;
  TPieOtherStyle FStyle = poNone;
  std::string FText;
  Double FValue = 0;
};

// The pie's shadow: grey unless set.
class TPieShadow : public TPlotShadow {
  SURVEY_CLASS(TPieShadow, TPlotShadow)
public:
  explicit TPieShadow(TNotifyEvent ChangeHandler = nullptr);
};

struct TPieAngle {
  Double StartAngle = 0, MidAngle = 0, EndAngle = 0;
};

// X of the point that holds the grouped values; grouped points get X -1.
constexpr Double PieOtherFlag = 2147483647.0;

class TPieSeries : public TCircledSeries {
  SURVEY_CLASS(TPieSeries, TCircledSeries)
public:
  explicit TPieSeries(TComponent* AOwner);
  ~TPieSeries() override;

  Integer AngleSize() const { return FAngleSize; }
  void SetAngleSize(Integer Value) { ChangeIntegerField(FAngleSize, Value); }
  bool AutoMarkPosition() const { return FAutoMarkPosition; }
  void SetAutoMarkPosition(bool Value) { ChangeBooleanField(FAutoMarkPosition, Value); }
  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value) { ChangeBooleanField(FDark3D, Value); }
  Integer DarkPen() const { return FDarkPen; }
  // 0..255 (ERangeError outside).
  void SetDarkPen(Integer Value);
  Integer ExplodeBiggest() const { return FExplodeBiggest; }
  void SetExplodeBiggest(Integer Value);
  TMultiPie MultiPie() const { return FMultiPie; }
  void SetMultiPie(TMultiPie Value);
  TPieOtherSlice* OtherSlice() const { return FOtherSlice.get(); }
  void SetOtherSlice(TPieOtherSlice* Value) { FOtherSlice->TakeSettingsFrom(Value); }
  TPieShadow* Shadow() const { return FShadow.get(); }
  void SetShadow(TPieShadow* Value) { FShadow->Assign(Value); }
  bool UsePatterns() const { return FUsePatterns; }
  void SetUsePatterns(bool Value) { ChangeBooleanField(FUsePatterns, Value); }
  TChartPen* PiePen() const { return Pen(); }
  void SetPiePen(TChartPen* Value) { SetPen(Value); }
  TChartValueList* PieValues() const { return YValues(); }
  void SetPieValues(TChartValueList* Value) { SetYValues(Value); }

  TSliceValueList& SliceExplode() { return FSliceExplode; }
  TSliceValueList& SliceDepthPercent() { return FSliceDepthPercent; }
  // Start, middle and end angle of each point (built on demand).
  const std::vector<TPieAngle>& PieAngles();
  bool IsExploded = false;
  TPoint PieStartPoint, PieEndPoint;

  // True for a point folded into the other slice.
  bool IsGrouped(Integer Index) const;
  // The slice's offset from the centre by its explode percentage.
  TPoint ExplodeOffset(Integer Index);
  // The depth of the slice's front in 3-D.
  Integer SliceEndZ(Integer Index);
  // The other slice's point (-1 when there is none).
  Integer OtherPointIndex() const;

  // --- series base overrides ---
  std::string EditorClassName() const override { return "TPieSeriesEditor"; }
  void SetParentChart(TCustomAxisPanel* Value) override;
  void PrepareBeforeChartDraw() override;
  void PrepareValuesDrawing() override;
  void FinishValuesDrawing() override;
  void PaintAllPoints() override;
  void PaintPointAt(Integer Index) override;
  void PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) override;
  void DrawMarks() override;
  void PaintLegendShape(Integer Index, const TRect& Rect) override;
  void PrepareLegendCanvas(Integer Index, TColor& BackColor, TChartBrushStyle& BrushStyle) override;
  Integer LegendItemCount() override;
  Integer ValueIndexOfLegendItem(Integer Index) override;
  TColor ColorOfLegendItem(Integer Index) override;
  Integer PointIndexAtPixel(Integer X, Integer Y) override;
  Double HighestX() override;
  Double HighestY() override;
  Double LowestX() override;
  Double LowestY() override;
  void ClearPoints() override;
  void DeletePointAt(Integer Index) override;
  void DeletePointRange(Integer Start, Integer Quantity, bool RemoveGap = false) override;
  void ApplyPointPermutation(const std::vector<Integer>& Perm) override;
  Integer AddRandomPoints(Integer Count, bool OnlyMandatory) override;
  Integer DefaultSampleCount() const override { return 8; }
  void PrepareGalleryPreview(bool Colorful) override;
  void ApplyGalleryView3D(bool Flag) override;
  std::vector<std::string> ListGalleryVariants() const override;
  void ApplyGalleryVariant(Integer Variant) override;
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TPieSeries>& P);

protected:
  virtual void PaintSlice(Integer Index);
  void Apply3DView(TView3DOptions* Options) override;
  void AlignToOtherCircled() override {}
  void DefineProperties(TFiler* Filer) override;

private:
  void CalcAngles();
  void ApplyExplodeBiggest();
  void DeleteOtherPoint();
  // Puts the chart's plot rectangle back after a multi-pie cell.
  void RestoreChartRect();
  Integer GroupedIndexOf(Integer Index, bool Grouped) const;

  Integer FAngleSize = 360;
  bool FAutoMarkPosition = true;
  bool FDark3D = true;
  Integer FDarkPen = 0;
  Integer FExplodeBiggest = 0;
  TMultiPie FMultiPie = mpAutomatic;
  std::unique_ptr<TPieOtherSlice> FOtherSlice;
  std::unique_ptr<TPieShadow> FShadow;
  bool FUsePatterns = false;
  TSliceValueList FSliceExplode{this};
  TSliceValueList FSliceDepthPercent{this};
  std::vector<TPieAngle> FPieAngles;
  bool FAnglesValid = false;
  TRect SavedChartRect;
  bool FChartRectSaved = false;
  // Set while the other slice's legend draws: the legend items are then
  // the grouped points.
  bool FDrawingOtherLegend = false;
};
