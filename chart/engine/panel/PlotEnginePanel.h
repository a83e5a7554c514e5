/*
 * Ties series, axes, tools, walls, titles and legend to one panel, which runs the drawing and
 * hands results from step to step through its own fields. Sub-objects such as axes and walls are
 * created once and kept: their setters copy settings into the existing object instead of swapping
 * the pointer. The panel's virtual slots have empty or neutral bodies where a descendant chart is
 * meant to add walls, legend and titles. Walls, titles and legend each keep a plain pointer back
 * to the panel and read their surroundings through it. The registries are separate globals that
 * map series, function and tool classes to entries from which new objects can be made.
 */
#pragma once
// The axis panel: the chart panel that owns series, axes and tools, gives
// each axis its range from the series, pages the points and runs the drawing
// sequence (margins, walls, axes, series and marks, legend and titles,
// tools). Beside it: walls, titles, the legend, the type registries with
// series naming and the colour palettes.
#include "chart/engine/PlotEngineFwd.h"
#include "chart/engine/axes/PlotEngineAxes.h"
#include "chart/engine/series/PlotEngineSeries.h"
#include "chart/engine/procs/PlotProcs.h"
#include "platform/classes/Classes.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// Adds no data to its base, so the class itself is the message; that fits SendPanelEvent, which is
// given a class and not an event object.
class TChartChangePage : public TPlotEvent {
  SURVEY_CLASS(TChartChangePage, TPlotEvent)
};

using TColorArray = std::vector<TColor>;

// Line separator (character 13) of chart texts and the column separator
// (character 6) of legend item texts.
constexpr char LineSeparator = '\r';
// Append it as a character. Inside a string literal a hex escape swallows the hex digits that
// follow, so "\x0612" is not character 6 followed by the text 12.
constexpr char LegendColumnSeparator = '\x06';

// --- The axis panel -------------------------------------------------------------------------

class TPlotMarkLayer;

// Holds its lists through unique_ptr but reaches the six standard axes through plain pointers.
// Much of the public data is state that a paint rewrites, so values read between paints describe
// the previous drawing and not settings changed since.
class TCustomAxisPanel : public TCustomPlotPanelExtended {
  SURVEY_CLASS(TCustomAxisPanel, TCustomPlotPanelExtended)
public:
  explicit TCustomAxisPanel(TComponent* AOwner);
  // Has to be defined in the source file: TPlotMarkLayer is only declared above, and a unique_ptr
  // cannot destroy a type that is still incomplete. A defaulted body here would not compile.
  ~TCustomAxisPanel() override;

  // --- Series ---
  TChartSeriesList* SeriesList() const { return FSeriesList.get(); }
  void AddSeries(TChartSeries* Series);
  void RemoveSeriesAt(Integer Index);
  void RemoveSeries(TChartSeries* Series);
  TChartSeries* AttachSeries(TChartSeries* Series);
  TChartSeries* CreateSeriesOfClass(TClass SeriesClass);
  // Null frees every series.
  void FreeSeriesOfClass(TClass SeriesClass);
  // ERangeError outside 0..SeriesTotal-1.
  TChartSeries* SeriesAt(Integer Index) const;
  Integer SeriesTotal() const;
  Integer ActiveSeriesCount() const;
  Integer MaxActivePointCount() const;
  void SwapSeriesPlaces(TChartSeries* A, TChartSeries* B);
  void ExchangeSeriesAt(Integer I, Integer J);
  void MoveSeriesToLast(TChartSeries* Series);
  void MoveSeriesAtToLast(Integer Index);
  void SendSeriesEvent(TChartSeries* Series, Byte Kind);
  void SendPanelEvent(TClass EventClass);
  // A plain flag and not a counter. Nested code has to save the value it finds and put that back,
  // or an inner reset to false would end the outer suppression too early.
  bool SuppressSeriesEvents = false;

  // --- Axes ---
  TChartAxes* Axes() const { return FAxes.get(); }
  TChartCustomAxes* CustomAxes() const { return FCustomAxes.get(); }
  // Works on the collection the panel already owns. The Value pointer is not kept, so the caller
  // still has to free its own object.
  void SetCustomAxes(TChartCustomAxes* Value) { FCustomAxes->Assign(Value); }
  TChartAxis* LeftAxis() const { return FLeftAxis; }
  TChartAxis* TopAxis() const { return FTopAxis; }
  TChartAxis* RightAxis() const { return FRightAxis; }
  TChartAxis* BottomAxis() const { return FBottomAxis; }
  TChartDepthAxis* DepthAxis() const { return FDepthAxis; }
  TChartDepthAxis* DepthTopAxis() const { return FDepthTopAxis; }
  // This setter and the five after it assign into the existing axis, so pointers to that axis held
  // elsewhere stay good. They call through the member without a test, so the axes must exist
  // before a setter is used.
  void SetLeftAxis(TChartAxis* Value) { FLeftAxis->Assign(Value); }
  void SetTopAxis(TChartAxis* Value) { FTopAxis->Assign(Value); }
  void SetRightAxis(TChartAxis* Value) { FRightAxis->Assign(Value); }
  void SetBottomAxis(TChartAxis* Value) { FBottomAxis->Assign(Value); }
  void SetDepthAxis(TChartDepthAxis* Value) { FDepthAxis->Assign(Value); }
  void SetDepthTopAxis(TChartDepthAxis* Value) { FDepthTopAxis->Assign(Value); }
  bool AxisHasActiveSeries(TChartAxis* Axis, bool CheckPies = true) const;
  bool IsAxisShown(TChartAxis* Axis) const;
  bool NoActiveSeriesOn(TChartAxis* Axis) const;
  TChartSeries* FirstSeriesOnAxis(TChartAxis* Axis) const;
  TChartSeries* LongestSeriesOnAxis(TChartAxis* Axis) const;
  Double MaxXOfAxis(TChartAxis* Axis) { return SeriesRangeOfAxis(Axis, false, true); }
  Double MaxYOfAxis(TChartAxis* Axis) { return SeriesRangeOfAxis(Axis, false, false); }
  Double MinXOfAxis(TChartAxis* Axis) { return SeriesRangeOfAxis(Axis, true, true); }
  Double MinYOfAxis(TChartAxis* Axis) { return SeriesRangeOfAxis(Axis, true, false); }
  // The four wrappers above choose the case through the two flags: Minimum picks the lower end,
  // Horizontal picks X values. The order matters because a swapped pair still compiles: (false,
  // true) asks for the largest X, as MaxXOfAxis does, while (true, false) asks for the smallest Y,
  // as MinYOfAxis does.
  Double SeriesRangeOfAxis(TChartAxis* Axis, bool Minimum, bool Horizontal);

  // Flag all axes read: false after a zoom or scroll until the zoom is undone.
  bool AxesAutomatic = true;

  // --- Published settings ---
  Integer Chart3DPercent() const { return FChart3DPercent; }
  void SetChart3DPercent(Integer Value);
  bool AxisBehind() const { return FAxisBehind; }
  // Passes the field itself to the shared helper. Code that writes the field directly skips
  // whatever the helper does about the change, so new boolean settings should take the same route.
  void SetAxisBehind(bool Value) { ChangeBooleanField(FAxisBehind, Value); }
  bool AxisVisible() const { return FAxisVisible; }
  void SetAxisVisible(bool Value) { ChangeBooleanField(FAxisVisible, Value); }
  bool ClipPoints() const { return FClipPoints; }
  void SetClipPoints(bool Value) { ChangeBooleanField(FClipPoints, Value); }
  bool View3DWalls() const { return FView3DWalls; }
  void SetView3DWalls(bool Value) { ChangeBooleanField(FView3DWalls, Value); }
  Integer Page() const { return FPage; }
  // Pages count from 1, the starting value of FPage, while SeriesAt counts from 0. Take care when
  // an index is turned into a page number.
  void SetPage(Integer Value);
  Integer MaxPointsPerPage() const { return FMaxPointsPerPage; }
  void SetMaxPointsPerPage(Integer Value);
  bool ScaleLastPage() const { return FScaleLastPage; }
  void SetScaleLastPage(bool Value) { ChangeBooleanField(FScaleLastPage, Value); }
  // Virtual and not const, so a const method of the panel cannot call it, and a descendant may
  // answer with its own count.
  virtual Integer PageCount();
  TAxisOnGetLabel OnGetAxisLabel;
  TAxisOnGetNextLabel OnGetNextAxisLabel;
  TNotifyEvent OnPageChange, OnBeforeDrawChart, OnBeforeDrawAxes, OnBeforeDrawSeries;

  // --- Depth layout of the last drawing ---
  Integer MaxZOrder = 0;
  // This and the neighbouring fields are 0 or false until a first drawing has filled them in, so
  // code that divides by a depth must test for zero.
  Integer SeriesDepth = 0;
  Integer SeriesDepthY = 0;
  Integer DepthPixelsY = 0;
  bool ViewTurned = false;
  void ComputeSeriesDepth();
  void AssignDepthSlots();

  // --- Legend helpers, palettes, editors ---
  TColor LegendColor = clWhite;
  // Null until something sets it, and held without ownership in this declaration, so readers must
  // test it and the pen must live as long as it is set here.
  TChartPen* LegendPen = nullptr;
  TEditorLink* EditorLink() const { return FEditorLink.get(); }
  // Takes ownership.
  void SetEditorLink(TEditorLink* Value) { FEditorLink.reset(Value); }
  // May be empty: ApplyPalette empties it for an index outside 1 to 9. Code that takes an index
  // modulo its size must handle size 0 first.
  TColorArray ColorPalette;
  // The named palette last applied (streamed by the chart).
  Integer ColorPaletteIndex = 0;
  Integer LegendCheckMode = 0;
  TColor PaletteColor(Integer Index) const;
  TColor FreeSeriesColor(bool CheckBackground, TChartSeries* Series);
  void AssignDefaultColors();
  // Gives two results: the width is returned, and the number of lines comes back through Lines,
  // overwriting what the caller had there.
  Integer MultiLineTextWidth(const std::string& Text, Integer& Lines);
  Integer MaxLabelsTextWidth();
  Integer MaxSeriesMarkWidth();
  // The flag takes part in picking the series, so the same index can mean another series when
  // OnlyShown differs. Pass the same pair to LegendSeriesTitle when the title must belong to the
  // series found here.
  TChartSeries* LegendSeriesAt(Integer Index, bool OnlyShown) const;
  std::string LegendSeriesTitle(Integer Index, bool OnlyShown) const;
  bool TrackSeriesMouse(Integer X, Integer Y);
  void BroadcastToolEvent(Integer Stage);
  void CheckSourceCycle(TComponent* Component, TChartSeries* Series);

  // --- Tools ---
  TChartTools* Tools() const { return FTools.get(); }

  // --- Plot size notification ---
  TNotifyEvent OnPlotResized;
  // Like SuppressSeriesEvents this has no nesting count, so restore the earlier value instead of
  // simply clearing it.
  bool SkipPlotResized = false;

  // --- Printing pages ---
  void PrintPageRange(Integer FromPage, Integer ToPage);
  // The size the series' pointers are drawn at against their sizes in
  // pixels (a 2-D chart only). An owner that prints its chart laid out
  // smaller than the window sets it for the page, so that a marker covers
  // the share of the plot there that it covers on the screen; 1 otherwise.
  Double MarkScale = 1;
  // The layer the pointers of this paint are drawn on while MarkScale is
  // not 1 (the window's pixels over the plot); null without one.
  TPlotMarkLayer* MarkLayer();

  // --- Drawing ---
  void PaintContent(const TRect& Rect) override;
  void DrawAllSeries();
  void DrawAxes();
  bool IsLoading() const { return ComponentState().Contains(csLoading); }

  // --- Virtual slots (the chart fills the abstract ones) ---
  virtual void FitChartRectToWalls() {}
  // The base panel has no walls to draw, so it reserves 0 pixels for each axis. A descendant with
  // walls must override this together with PaintWalls, or the axes would be placed as if the walls
  // had no thickness.
  virtual Integer WallSizeForAxis(TChartAxis* Axis) {
    (void)Axis;
    return 0;
  }
  // Calling the handler is the whole body of this and the next three Fire methods. An override
  // that leaves out the base call has to raise the event itself, or the user's handler stops
  // running.
  virtual void FireAfterDraw() { OnAfterDraw(this); }
  virtual void FireBeforeDrawAxes() { OnBeforeDrawAxes(this); }
  virtual void FireBeforeDrawChart() { OnBeforeDrawChart(this); }
  virtual void FireBeforeDrawSeries() { OnBeforeDrawSeries(this); }
  // The plot and the axes of this paint are laid out; nothing is drawn
  // with them yet (tools, series, the plot's resize notice).
  virtual void FireAxesLaidOut() {}
  // An override must use BeforeSeries to decide which parts belong to the call. If it ignored the
  // flag and were called on both sides of the series, the same box would be painted twice.
  virtual void PaintLegendAndTitles(bool BeforeSeries) { (void)BeforeSeries; }
  virtual bool BackWallDrawnLast(Integer Depth);
  virtual void PaintLegendColorBox(const TRect& Rect);
  virtual void PaintWalls() {}
  virtual void RefreshSeriesFromSource(TChartSeries* Series);
  // The empty result means the base panel knows no legend text. A descendant supplies the text
  // here, while FilterLegendText then edits a finished text in place through its reference.
  virtual std::string LegendTextOf(TChartSeries* Series, Integer Index) {
    (void)Series;
    (void)Index;
    return std::string();
  }
  // The chart's last word on a legend item's text (its OnGetLegendText).
  virtual void FilterLegendText(Integer Index, std::string& Text) {
    (void)Index;
    (void)Text;
  }
  virtual bool IsColorUnused(TColor Color, bool CheckBackground, TChartSeries* Series);
  virtual void DetachSeriesSource(TChartSeries* Series, TComponent* Source);
  virtual bool ValidateSeriesSource(TChartSeries* Series, TComponent* Source);

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void TakeSettingsFrom(TPersistent* Source) override;

  // Every exit of the drawing restores AutoRepaint and the axes' increments.
  // (Exposed for tests of that guarantee.)
  Integer DrawCount() const { return FDrawCount; }

protected:
  void MouseLeave() override;
  // By the component convention this is how the panel hears that another component is being
  // removed. Any plain pointer the panel keeps to that component has to be dropped at that moment,
  // since it dangles afterwards.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  void LayoutAxes();
  void ApplyAxisMargins();
  // Changes made for one paint have to be undone after it, so each changed axis goes into the
  // caller's list with its old increment. An axis whose increment was 10 is kept as the pair
  // (axis, 10). The list belongs to the caller because the restore comes after this method has
  // returned, also when drawing ends early. The axes in it must not be freed before then.
  void ApplyEqualScale(std::vector<std::pair<TChartAxis*, Double>>& SavedIncrements);
  void DrawSeries(TChartSeries* Series);
  void DrawSharedSlot(TChartSeries* First);
  void DrawMarksOf(TChartSeries* Series);

  // Members are destroyed in reverse order of declaration. Unless the destructor body releases
  // them sooner, the custom axes go first, then the axes, then the series list, and the tools
  // last. Changing the order of these lines changes that sequence.
  std::unique_ptr<TChartTools> FTools;
  std::unique_ptr<TChartSeriesList> FSeriesList;
  std::unique_ptr<TChartAxes> FAxes;
  std::unique_ptr<TChartCustomAxes> FCustomAxes;
  // These six plain pointers free nothing when the panel goes; the lifetime of the axes is managed
  // elsewhere. The accessors return them as they are, null included.
  TChartAxis* FBottomAxis = nullptr;
  TChartAxis* FTopAxis = nullptr;
  TChartAxis* FLeftAxis = nullptr;
  TChartAxis* FRightAxis = nullptr;
  TChartDepthAxis* FDepthAxis = nullptr;
  TChartDepthAxis* FDepthTopAxis = nullptr;
  std::unique_ptr<TEditorLink> FEditorLink;
  Integer FChart3DPercent = 15;
  bool FAxisBehind = true, FAxisVisible = true, FClipPoints = true, FView3DWalls = true;
  Integer FPage = 1;
  Integer FMaxPointsPerPage = 0;
  bool FScaleLastPage = true;
  TRect FPreviousPlotRect;
  Integer FDrawCount = 0;

private:
  // The pointers' layer of a page (MarkScale): asked for once a paint.
  std::unique_ptr<TPlotMarkLayer> FMarkLayer;
  // Two flags are needed to tell a failed request from one not made yet. Asked true with Ready
  // false means the layer was tried for in this paint and there is none, so it is not asked for
  // again. Both have to be reset for the next paint.
  bool FMarkLayerAsked = false, FMarkLayerReady = false;
  void LayMarksOnto();
};

// --- Shapes with a position, walls, titles ---------------------------------------------------

// Distance in pixels between a title box and the plot rectangle.
extern Integer TitleGap;

// Left and Top read ShapeBounds, the same rectangle whether the layout or the user put the box
// there. Only the custom position flag tells the two cases apart, and for that reason it also
// decides whether the position is stored.
class TPlotCustomShapePosition : public TPlotCustomShape {
  SURVEY_CLASS(TPlotCustomShapePosition, TPlotCustomShape)
public:
  explicit TPlotCustomShapePosition(TCustomPlotPanel* Panel = nullptr) : TPlotCustomShape(Panel) {}
  bool CustomPosition() const { return FCustomPosition; }
  void SetCustomPosition(bool Value);
  bool DefaultCustomPosition() const { return FDefaultCustomPosition; }
  // Compares with the default of the class and not with false. A descendant that starts as custom
  // must set both fields to true; clearing the flag then gives false against true, and the value
  // is stored. Setting only one field would store an untouched box.
  bool IsCustomPositionStored() const { return FCustomPosition != FDefaultCustomPosition; }
  // Left and Top are stored only for a box placed by hand.
  bool IsPositionStored() const { return FCustomPosition; }
  Integer Left() const { return ShapeBounds.Left; }
  void SetLeft(Integer Value);
  Integer Top() const { return ShapeBounds.Top; }
  void SetTop(Integer Value);
  void TakeSettingsFrom(TPersistent* Source) override;

protected:
  bool FCustomPosition = false;
  bool FDefaultCustomPosition = false;
};

// Each wall carries its own default colour and visibility, because the walls start out differently
// and a fixed default could not tell a changed wall from an untouched one.
class TCustomChartWall : public TPlotCustomShape {
  SURVEY_CLASS(TCustomChartWall, TPlotCustomShape)
public:
  explicit TCustomChartWall(TCustomAxisPanel* Chart);
  bool AutoHide() const { return FAutoHide; }
  void SetAutoHide(bool Value);
  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value);
  Integer Size() const { return FSize; }
  void SetSize(Integer Value);
  TColor DefaultColor() const { return FDefaultColor; }
  // Moves the colour and its default together, so IsColorStored answers false right after it. With
  // a default of white, a later change to silver is stored, and a change back to white is not.
  void SetColorAndDefault(TColor Value);
  bool IsColorStored() const { return Color() != FDefaultColor; }
  // The right wall is hidden by default.
  bool IsVisibleStored() const { return Visible() != FDefaultVisible; }
  void TakeSettingsFrom(TPersistent* Source) override;
  // Dark3D returns the bare setting. Drawing code should ask this method, and ShouldDraw for
  // visibility, instead of testing the raw fields.
  bool UsesDark3D();
  bool HasGradient() const;
  bool ShouldDraw() const;
  // Starts the wall's transparency blend round the side at X (from the plot
  // top to Y); fills its gradient. The caller owns the blend (null when none).
  TPlotBlend* PrepareSideFill(Integer X, Integer Y);
  TCustomAxisPanel* Chart() const { return FChart; }

protected:
  TCustomAxisPanel* FChart;
  bool FAutoHide = false, FDark3D = true;
  Integer FSize = 0;
  TColor FDefaultColor = clDefault;
  bool FDefaultVisible = true;
};

// Adds only the publishing step to the behaviour of TCustomChartWall. The back and right walls
// inherit it, so a change to Publish reaches them too.
class TChartWall : public TCustomChartWall {
  SURVEY_CLASS(TChartWall, TCustomChartWall)
public:
  explicit TChartWall(TCustomAxisPanel* Chart) : TCustomChartWall(Chart) {}
  static void Publish(TPublisher<TChartWall>& P);
};

class TChartBackWall : public TChartWall {
  SURVEY_CLASS(TChartBackWall, TChartWall)
public:
  explicit TChartBackWall(TCustomAxisPanel* Chart);
};

// Differs from a plain wall in its constructor alone. A wall that starts hidden needs
// FDefaultVisible false as well: hidden against a default of true would make IsVisibleStored
// answer true for each untouched chart.
class TChartRightWall : public TChartWall {
  SURVEY_CLASS(TChartRightWall, TChartWall)
public:
  explicit TChartRightWall(TCustomAxisPanel* Chart);
};

// Owns the four walls for its whole life. The setters copy settings into them, so the pointers
// returned by the accessors stay good until this object is destroyed.
class TChartWalls : public TPersistent {
  SURVEY_CLASS(TChartWalls, TPersistent)
public:
  explicit TChartWalls(TCustomAxisPanel* Chart);
  ~TChartWalls() override;
  TChartBackWall* Back() const { return FBack.get(); }
  TChartWall* Bottom() const { return FBottom.get(); }
  TChartWall* Left() const { return FLeft.get(); }
  TChartRightWall* Right() const { return FRight.get(); }
  void SetBack(TChartBackWall* Value) { FBack->TakeSettingsFrom(Value); }
  void SetBottom(TChartWall* Value) { FBottom->TakeSettingsFrom(Value); }
  void SetLeft(TChartWall* Value) { FLeft->TakeSettingsFrom(Value); }
  void SetRight(TChartRightWall* Value) { FRight->TakeSettingsFrom(Value); }
  TCustomAxisPanel* Chart() const { return FChart; }
  void SetWallsVisible(bool Value);
  void SetWallsSize(Integer Value);
  void TakeSettingsFrom(TPersistent* Source);
  // Only forwards, so Assign and TakeSettingsFrom give the same result. Changes to what is copied
  // belong in TakeSettingsFrom.
  void Assign(TPersistent* Source) override { TakeSettingsFrom(Source); }

private:
  TCustomAxisPanel* FChart;
  std::unique_ptr<TChartBackWall> FBack;
  std::unique_ptr<TChartWall> FBottom, FLeft;
  std::unique_ptr<TChartRightWall> FRight;
};

class TChartTitle : public TPlotCustomShapePosition {
  SURVEY_CLASS(TChartTitle, TPlotCustomShapePosition)
public:
  explicit TChartTitle(TCustomAxisPanel* Chart);
  ~TChartTitle() override;
  bool AdjustFrame() const { return FAdjustFrame; }
  void SetAdjustFrame(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // Has no public setter: the side of the plot is a property of the class, held in a protected
  // field. TChartFootTitle adds nothing but a constructor, which is the place for such a
  // difference.
  bool OnTop() const { return FOnTop; }
  TStrings* Text() const { return FText.get(); }
  void SetText(TStrings* Value);
  void TakeSettingsFrom(TPersistent* Source) override;
  bool Clicked(Integer X, Integer Y) const;
  void DrawTitle();
  static void Publish(TPublisher<TChartTitle>& P);

protected:
  bool FAdjustFrame = true;
  TAlignment FAlignment = taCenter;
  bool FOnTop = true;
  std::unique_ptr<TStringList> FText;
};

class TChartFootTitle : public TChartTitle {
  SURVEY_CLASS(TChartFootTitle, TChartTitle)
public:
  explicit TChartFootTitle(TCustomAxisPanel* Chart);
};

// --- Legend ---------------------------------------------------------------------------------------

SURVEY_DECLARE_EXCEPTION(LegendException, Exception);

SURVEY_ENUM(TLegendAlignment, laLeft, laRight, laTop, laBottom);
SURVEY_ENUM(TCheckBoxesStyle, cbsCheck, cbsRadio);
// lsAuto is a request and not a result. UpdateEffectiveStyle settles it into EffectiveStyle, so
// layout and drawing code should read that field and not LegendStyle.
SURVEY_ENUM(TLegendStyle, lsAuto, lsSeries, lsValues, lsLastValues);
SURVEY_ENUM(TLegendSymbolPosition, spLeft, spRight);
// A percentage needs a base, which is why the legend's SymbolWidth is given the text width. For
// example, 20 percent of a text 100 pixels wide is 20 pixels, while lcsPixels needs no base.
SURVEY_ENUM(TLegendSymbolSize, lcsPercent, lcsPixels);

class TCustomChartLegend;
class TLegendSymbol;
using TSymbolDrawEvent = TEvent<void(TObject* Sender, TChartSeries* Series, Integer ValueIndex, const TRect& Rect)>;

// Knows its panel but not the legend it belongs to. A squared symbol still needs the legend's row
// height, so the owner has to install ItemHeightQuery before the symbol is measured.
class TLegendSymbol : public TPersistent {
  SURVEY_CLASS(TLegendSymbol, TPersistent)
public:
  explicit TLegendSymbol(TCustomAxisPanel* Panel);
  ~TLegendSymbol() override;
  bool Continuous() const { return FContinuous; }
  void SetContinuous(bool Value);
  bool DefaultPen() const { return FDefaultPen; }
  void SetDefaultPen(bool Value);
  TPlotGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TPlotGradient* Value) { FGradient->Assign(Value); }
  TChartPen* Pen() const { return FPen.get(); }
  void SetPen(TChartPen* Value) { FPen->Assign(Value); }
  TLegendSymbolPosition Position() const { return FPosition; }
  void SetPosition(TLegendSymbolPosition Value);
  bool Squared() const { return FSquared; }
  void SetSquared(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TLegendSymbolSize WidthUnits() const { return FWidthUnits; }
  void SetWidthUnits(TLegendSymbolSize Value);
  TSymbolDrawEvent OnDraw;
  // The legend's item height (used by Squared).
  TEvent<Integer()> ItemHeightQuery;
  void TakeSettingsFrom(TPersistent* Source);
  void Assign(TPersistent* Source) override { TakeSettingsFrom(Source); }
  static void Publish(TPublisher<TLegendSymbol>& P);

private:
  void Changed();
  TCustomAxisPanel* FPanel;
  bool FContinuous = false, FDefaultPen = true;
  std::unique_ptr<TPlotGradient> FGradient;
  std::unique_ptr<TChartPen> FPen;
  TLegendSymbolPosition FPosition = spLeft;
  bool FSquared = false, FVisible = true;
  Integer FWidth = 20;
  TLegendSymbolSize FWidthUnits = lcsPercent;
};

class TLegendItem : public TObject {
  SURVEY_CLASS(TLegendItem, TObject)
public:
  Cardinal TextAlign = 0;
  Integer TextX = 0, TextY = 0;
  TRect SymbolRect;
  std::string Text;
  // A link back to the legend without ownership, null in an item made on its own; the legend
  // outlives the items it holds.
  TCustomChartLegend* Legend = nullptr;
};

class TLegendItems : public TObject {
  SURVEY_CLASS(TLegendItems, TObject)
public:
  explicit TLegendItems(TCustomChartLegend* Legend) : FLegend(Legend) {}
  ~TLegendItems() override;
  // Grows the list up to Index and creates the item there on first use.
  TLegendItem* ItemAt(Integer Index);
  // Counts slots, not items. After ItemAt(5) on an empty list the result is 6, while slots 0 to 4
  // are still empty. Loops that only read should use Find and test for null, since ItemAt would
  // create the missing items.
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Null when Index is outside the list or the slot is empty.
  TLegendItem* Find(Integer Index) const;
  void Clear();
  bool Custom = false;

private:
  TCustomChartLegend* FLegend;
  // Items are held by pointer, so growing the vector does not move them: an item pointer stays
  // good until Clear or the destruction of the list.
  std::vector<std::unique_ptr<TLegendItem>> FItems;
};

class TLegendTitle : public TPlotShape {
  SURVEY_CLASS(TLegendTitle, TPlotShape)
public:
  explicit TLegendTitle(TCustomPlotPanel* Panel);
  ~TLegendTitle() override;
  TStringList* Text() const { return FText.get(); }
  void SetText(TStrings* Value);
  TAlignment TextAlignment() const { return FTextAlignment; }
  void SetTextAlignment(TAlignment Value);
  void TakeSettingsFrom(TPersistent* Source) override;
  static void Publish(TPublisher<TLegendTitle>& P);

private:
  std::unique_ptr<TStringList> FText;
  TAlignment FTextAlignment = taLeftJustify;
};

// The legend's gradient: right to left, silver to white.
class TChartLegendGradient : public TPlotGradient {
  SURVEY_CLASS(TChartLegendGradient, TPlotGradient)
public:
  explicit TChartLegendGradient(TNotifyEvent ChangeHandler = nullptr);
  static void Publish(TPublisher<TChartLegendGradient>& P);
};

// Works in two stages. The layout settles the style, texts, columns and positions and leaves them
// in fields; drawing and hit tests then read those fields. Mouse answers therefore refer to the
// last layout, and changing a setting does not by itself bring the numbers up to date.
class TCustomChartLegend : public TPlotCustomShapePosition {
  SURVEY_CLASS(TCustomChartLegend, TPlotCustomShapePosition)
public:
  explicit TCustomChartLegend(TCustomAxisPanel* Chart);
  ~TCustomChartLegend() override;
  TCustomAxisPanel* Chart() const { return FChart; }

  TLegendAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TLegendAlignment Value);
  bool CheckBoxes() const { return FCheckBoxes; }
  void SetCheckBoxes(bool Value);
  TCheckBoxesStyle CheckBoxesStyle() const { return FCheckBoxesStyle; }
  void SetCheckBoxesStyle(TCheckBoxesStyle Value);
  // The width lives in the symbol alone and is in the symbol's WidthUnits. With the starting
  // values, 20 means 20 percent and not 20 pixels; SymbolPixels is the field for the measured
  // width.
  Integer ColorWidth() const { return FSymbol->Width(); }
  void SetColorWidth(Integer Value) { FSymbol->SetWidth(Value); }
  bool CurrentPage() const { return FCurrentPage; }
  void SetCurrentPage(bool Value);
  TChartHiddenPen* DividingLines() const { return FDividingLines.get(); }
  void SetDividingLines(TChartHiddenPen* Value) { FDividingLines->Assign(Value); }
  Integer FirstValue() const { return FFirstValue; }
  void SetFirstValue(Integer Value);  // LegendException below 0
  bool FontSeriesColor() const { return FFontSeriesColor; }
  void SetFontSeriesColor(bool Value);
  Integer HorizMargin() const { return FHorizMargin; }
  void SetHorizMargin(Integer Value);
  bool Inverted() const { return FInverted; }
  void SetInverted(bool Value);
  Integer LeftPercent() const { return FLeftPercent; }
  void SetLeftPercent(Integer Value);
  Integer TopPercent() const { return FTopPercent; }
  void SetTopPercent(Integer Value);
  TLegendStyle LegendStyle() const { return FLegendStyle; }
  void SetLegendStyle(TLegendStyle Value);
  Integer MaxNumRows() const { return FMaxNumRows; }
  void SetMaxNumRows(Integer Value);
  TPlotUnits PositionUnits() const { return FPositionUnits; }
  void SetPositionUnits(TPlotUnits Value);
  bool ResizeChart() const { return FResizeChart; }
  void SetResizeChart(bool Value);
  TLegendSymbol* Symbol() const { return FSymbol.get(); }
  void SetSymbol(TLegendSymbol* Value) { FSymbol->TakeSettingsFrom(Value); }
  TLegendTextStyle TextStyle() const { return FTextStyle; }
  void SetTextStyle(TLegendTextStyle Value);
  TLegendTitle* Title() const { return FTitle.get(); }
  void SetTitle(TLegendTitle* Value) { FTitle->TakeSettingsFrom(Value); }
  Integer TopPos() const { return FTopPos; }
  void SetTopPos(Integer Value);
  Integer VertMargin() const { return FVertMargin; }
  void SetVertMargin(Integer Value);
  Integer VertSpacing() const { return FVertSpacing; }
  void SetVertSpacing(Integer Value);

  // Unpublished state of the last layout.
  TLegendItems* Items() const { return FItems.get(); }
  TChartSeries* LegendSeries() const { return FLegendSeries; }
  void SetLegendSeries(TChartSeries* Series);
  Integer SymbolPixels = 0;
  Integer ItemCount = 0;
  bool TitleShown = false;
  TLegendStyle EffectiveStyle = lsSeries;
  TEvent<void(TCustomChartLegend* Legend, Integer& Size)> SizeAdjust;
  bool HighlightOn = false;
  Integer HighlightIndex = -1;
  TColor HighlightColor = clRed;
  // Items count from 0, so -1 stands for none: a loop from 0 while the index is at most LastIndex
  // runs no times before the first layout.
  Integer LastIndex = -1;
  Integer ColumnsOverride = 0;
  Integer Columns = 0, Rows = 0;
  bool RecalcColumnWidths = true;
  // Two entries, matching the two text columns in each row of FItemTexts; the sizes must change
  // together. Widths set from outside last only while RecalcColumnWidths is false, since a layout
  // with it true measures them anew.
  Integer ColumnWidth[2] = {0, 0};
  // Called when a check-box click switched a series (Active mode).
  TNotifyEvent OnCheckBoxClick;
  // Installed by the chart: may change the box, and an item's positions
  // (value index, var text x, var y, var symbol x).
  TEvent<void(TRect& Rect)> OnGetLegendRect;
  TEvent<void(Integer Index, Integer& X, Integer& Y, Integer& XColor)> OnGetLegendPos;

  // Looks at the alignment only. A laTop legend that was placed by hand at the side of the chart
  // still answers false and keeps its horizontal layout.
  bool IsVerticalLayout() const { return FAlignment == laLeft || FAlignment == laRight; }
  // In the lsValues style the items are points, so a box would have no series to switch. With
  // check boxes on, lsAuto settled as lsValues gives false, while lsLastValues gives true. It
  // reads the settled style, so UpdateEffectiveStyle has to run first.
  bool CheckBoxesShown() const { return FCheckBoxes && EffectiveStyle != lsValues; }
  bool NeedsDrawing() const;
  void CopyBoundsRect(TRect& Rect) const { Rect = ShapeBounds; }
  void UpdateEffectiveStyle();
  TChartSeries* ValuesSeries() const;
  Integer CountItems() const;
  Integer ItemHeight();
  Integer SymbolWidth(Integer TextWidth);
  void DrawLegend();
  Integer ItemAtPoint(Integer X, Integer Y);
  // Takes an item index and not a position, so a mouse handler first turns the point into an index
  // with ItemAtPoint.
  bool ClickCheckBox(Integer Index);
  std::string ItemText(Integer Index);
  std::string ValueItemText(TChartSeries* Series, Integer Index);
  // First pixel row of the items (below the title).
  Integer ItemsTop() const;
  void TakeSettingsFrom(TPersistent* Source) override;
  // Static because it needs nothing from a legend: the chart, canvas and box all come in as
  // arguments, so code outside the legend can draw the same symbol.
  static void PaintSeriesLegendSymbol(TChartSeries* Series, TCanvas* Canvas, const TRect& Rect,
                                      TCustomAxisPanel* Chart);

protected:
  // Replaces the gradient type so that a legend starts with its own colours and direction. The
  // caller becomes owner of the new object. A virtual call made in a base constructor does not
  // reach this override, so the gradient must be created after construction of the base has
  // finished.
  TPlotGradient* NewGradient(TNotifyEvent Handler) override { return new TChartLegendGradient(std::move(Handler)); }
  Integer FrameWidth() const;
  Integer MeasureColumns();
  void BuildItemTexts();
  Integer FitCount(Integer Start, Integer Step);
  // Useful only while the axes and series are not laid out yet. If the plot shrank later, they
  // would already have been placed under the legend's box.
  void ShrinkPlotRect();
  void DrawItems();
  void SetSymbolPen(TChartSeries* Series);
  Integer RowAt(Integer Y, Integer H) const;
  TChartSeries* LegendSeriesOfItem(Integer Index, bool CountAll) const;

  TCustomAxisPanel* FChart;
  TLegendAlignment FAlignment = laRight;
  bool FCheckBoxes = false;
  TCheckBoxesStyle FCheckBoxesStyle = cbsCheck;
  bool FCurrentPage = true;
  std::unique_ptr<TChartHiddenPen> FDividingLines;
  Integer FFirstValue = 0;
  bool FFontSeriesColor = false;
  Integer FHorizMargin = 0;
  bool FInverted = false;
  Integer FLeftPercent = 0, FTopPercent = 0;
  TLegendStyle FLegendStyle = lsAuto;
  Integer FMaxNumRows = 10;
  TPlotUnits FPositionUnits = muPixels;
  bool FResizeChart = true;
  std::unique_ptr<TLegendSymbol> FSymbol;
  TLegendTextStyle FTextStyle = ltsLeftValue;
  std::unique_ptr<TLegendTitle> FTitle;
  Integer FTopPos = 10;
  Integer FVertMargin = 0, FVertSpacing = 0;
  std::unique_ptr<TLegendItems> FItems;
  // Refers to a series the legend does not own; null means none was chosen. It has to be cleared
  // when that series is freed.
  TChartSeries* FLegendSeries = nullptr;
  // Texts of the listed items (two columns) of the last layout.
  std::vector<std::array<std::string, 2>> FItemTexts;
  Integer FTitleHeight = 0;
  Integer FSpaceW = 0;
  // Keeps the positions of one layout together, so that drawing and hit tests work from the same
  // numbers. Assigning a fresh value sets them all back to 0 in one step.
  struct TLegendLayout {
    Integer CheckX = 0, SymbolX = 0, TextX = 0, TW = 0, TopMargin = 0, H = 0;
  };
  TLegendLayout FLayout;
  Integer FFrameW = 0;
};

class TChartLegend : public TCustomChartLegend {
  SURVEY_CLASS(TChartLegend, TCustomChartLegend)
public:
  explicit TChartLegend(TCustomAxisPanel* Chart) : TCustomChartLegend(Chart) {}
  static void Publish(TPublisher<TChartLegend>& P);
};

// --- Type registries, series naming, palettes -------------------------------------------------

class TPlotSeriesType : public TObject {
  SURVEY_CLASS(TPlotSeriesType, TObject)
public:
  TClass SeriesClass = nullptr;
  // Null for a plain series type. Series and functions share this one table, so a search by series
  // class alone can also meet function entries.
  TClass FunctionClass = nullptr;
  // References to text variables, so a later translation is seen.
  const std::string* Description = nullptr;
  // Only the address is kept, here as for Description. The string must outlive the entry, so a
  // registration must pass a lasting variable and not the address of a local.
  const std::string* GalleryPage = nullptr;
  Integer NumGallerySeries = 0;
};

class TPlotSeriesTypes : public TObject {
  SURVEY_CLASS(TPlotSeriesTypes, TObject)
public:
  ~TPlotSeriesTypes() override { Clear(); }
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TPlotSeriesType* SeriesTypeAt(Integer Index) const;
  TPlotSeriesType* FindSeriesType(TClass SeriesClass) const;
  // Takes the entry over, so the caller has to move it in and must not use its own pointer
  // afterwards.
  Integer Add(std::unique_ptr<TPlotSeriesType> Entry);
  // The entries behind Index move down by one. When deleting several, go from the highest index to
  // the lowest, or the entry after each deleted one is skipped.
  void Delete(Integer Index);
  void Clear();

private:
  std::vector<std::unique_ptr<TPlotSeriesType>> FItems;
};

class TPlotToolTypes : public TObject {
  SURVEY_CLASS(TPlotToolTypes, TObject)
public:
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TClass ToolClassAt(Integer Index) const;
  Integer IndexOf(TClass Class) const;
  // Appends without looking for the class, so adding one class twice gives two entries. Ask
  // IndexOf first where that matters.
  void Add(TClass Class) { FItems.push_back(Class); }
  void Remove(TClass Class);

private:
  std::vector<TClass> FItems;
};

class TColorPalettes : public TStringList {
  SURVEY_CLASS(TColorPalettes, TStringList)
public:
  // Index 1..9: the named palette; any other index empties the chart's own.
  static void ApplyPalette(TCustomAxisPanel* Chart, Integer Index);
  // The colours of a named palette (empty for 0 and unknown indexes).
  static TColorArray PaletteColors(Integer Index);
};

// These global pointers are null until they are filled, and null again once reset. Code that can
// run before start-up or after shut-down has to test them first.
extern std::unique_ptr<TPlotSeriesTypes> RegisteredSeriesTypes;
extern std::unique_ptr<TPlotToolTypes> RegisteredToolTypes;
extern std::unique_ptr<TColorPalettes> ColorPalettes;
// Cleared by the main window: the wheel scrolls the vertical axes only while set.
extern bool WheelScrollEnabled;

// The general form, for a series class together with a function class. Here the gallery count
// comes before the page, while RegisterSeriesClass and RegisterFunctionClass take the page first.
// A literal 0 fits both a pointer and a number, so the compiler may not notice a mix-up.
Integer RegisterSeriesTypeEntry(TClass SeriesClass, TClass FunctionClass, const std::string* Description,
                                Integer NumGallerySeries, const std::string* GalleryPage);
void RegisterSeriesClass(TClass SeriesClass, const std::string* Description, const std::string* GalleryPage,
                         Integer NumGallerySeries);
void RegisterStandardSeriesClass(TClass SeriesClass, const std::string* Description);
void RegisterFunctionClass(TClass FunctionClass, const std::string* Description, const std::string* GalleryPage,
                           Integer NumGallerySeries);
void RegisterStandardFunctionClass(TClass FunctionClass, const std::string* Description);
// Must run before the classes or text variables behind the entries go away, because the entries
// hold only references to them.
void UnregisterSeriesClasses(const std::vector<TClass>& Classes);
void UnregisterFunctionClasses(const std::vector<TClass>& Classes);
std::string GetSeriesTypeName(TObject* Element);
void RegisterToolClasses(const std::vector<TClass>& Classes);
void UnregisterToolClasses(const std::vector<TClass>& Classes);

// Component names have to be unique within their owner, so the owner decides which names are still
// free.
std::string MakeSeriesName(TComponent* Owner);
TPlotFunction* AttachNewFunction(TChartSeries* Series, TClass FunctionClass);
// Owner and Chart play different parts: by the component convention the owner governs the lifetime
// of the series, while the chart lists and draws it. They need not be the same object.
TChartSeries* CreateNewSeries(TComponent* Owner, TCustomAxisPanel* Chart, TClass SeriesClass,
                              TClass FunctionClass);
TChartSeries* CloneSeries(TChartSeries* Series, TComponent* Owner, TCustomAxisPanel* Chart);
TChartSeries* CloneSeriesToChart(TChartSeries* Series, TCustomAxisPanel* Chart);
TChartSeries* DuplicateSeries(TChartSeries* Series);
// An object cannot change its class, so another object has to take its place, and the caller's
// pointer is passed by reference to follow it. Other copies of the old pointer are not updated and
// have to be refreshed by their holders.
TChartSeries* ChangeSeriesClass(TChartSeries*& Series, TClass NewClass);
// Both pointers are passed by reference and may be altered. After the call, work with the caller's
// variables and not with copies made before it.
void SubstituteSeries(TChartSeries*& Old, TChartSeries*& New);

TColor DefaultChartColorAt(Integer Index);
// HighIndex is the last valid index and not the number of colours: an array of 3 is passed with 2.
// Colors must point to at least HighIndex + 1 values.
void SetDefaultChartColors(const TColor* Colors, Integer HighIndex);


// Start-up and shut-down of the registries (palettes, tool types).
void PlotEngineStartup();
// Belongs after the last use of the palettes and tool types, since plain pointers taken from those
// holders would outlive the objects.
void PlotEngineShutdown();
