#pragma once
// Utilities the whole chart library shares: hit tests of points against
// segments and shapes, a callback quicksort, the date-time steps of date-time
// axes with calendar stepping, number-text separators, ";"-separated field
// lists, unique component names, gallery icons, the legend's check-box
// glyph, the editor options in the registry, the base of data exporters, and
// the hooks through which the chart editors and exporters plug in.
#include "chart/engine/canvas/PlotCanvas.h"
#include "platform/classes/Classes.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Metafile.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// --- Unit-wide values ----------------------------------------------------------------

// The date-time value of 1900-01-01 (set at start-up).
extern TDateTime DateOrigin;
// Separator of CountFields / NthField; ";" at start.
extern std::string FieldListSeparator;
// Set by PointNearSegment when it answers true: P is nearer the segment's start.
extern bool NearStartFlag;
// The cursor number of the hand cursor.
constexpr Integer HandCursorId = 2020;
constexpr TCursor crPlotHand = 2020;
// The default series colours (20), filled at start-up.
extern std::vector<TColor> DefaultChartColors;

// The 27 date-time step sizes in days, increasing (one microsecond .. one year).
constexpr Integer DateTimeStepCount = 27;
extern const std::array<Double, DateTimeStepCount> DateTimeStep;

// --- Geometry --------------------------------------------------------------------------

bool PointNearSegment(TPoint P, Integer X0, Integer Y0, Integer X1, Integer Y1, Integer Tolerance);
bool PointNearSegmentPoints(TPoint P, TPoint A, TPoint B, Integer Tolerance);
bool PointOnSegment(TPoint P, Integer X0, Integer Y0, Integer X1, Integer Y1);
bool PointOnSegmentPoints(TPoint P, TPoint A, TPoint B);
// Even-odd test over Points[0..HighIndex]; false for a negative HighIndex.
bool PointInsidePolygon(TPoint P, const TPoint* Points, Integer HighIndex);
bool PointInsidePolygon(TPoint P, const std::vector<TPoint>& Points);
bool PointInVertTriangle(TPoint P, Integer X0, Integer X1, Integer YApex, Integer YBase);
bool PointInHorizTriangle(TPoint P, Integer Y0, Integer Y1, Integer XApex, Integer XBase);
bool PointInsideEllipse(TPoint P, const TRect& Rect);
// The crossing of the lines through the two segments; true when the
// segments themselves cross. Vertical segments give an unsettled point.
bool SegmentIntersection(Double X1, Double Y1, Double X2, Double Y2, Double X3, Double Y3, Double X4, Double Y4,
                         Double& X, Double& Y);

// --- Sorting -------------------------------------------------------------------------------

using TSortCompare = std::function<Integer(Integer A, Integer B)>;
using TSortSwap = std::function<void(Integer A, Integer B)>;
// Quicksort of the index range First..Last through the two callbacks.
void SortByCallbacks(Integer First, Integer Last, const TSortCompare& Compare, const TSortSwap& Swap);

// --- Date-time steps ---------------------------------------------------------------------------

// The index of the step equal to Value (within one microsecond); 27 when none.
Integer FindDateTimeStep(Double Value);
// The step after the largest one not above Value; one year below the smallest.
Double NextDateTimeStep(Double Value);
// The short date format for steps above a day, else the short time format.
std::string DateTimeFormatFor(Double Step);
// Where calendar steps of StepIndex start for Value (values up to DateOrigin unchanged).
TDateTime DateTimeStepStart(Integer StepIndex, TDateTime Value);
// One step up or down; with Calendar, steps 20..26 move by calendar months and years.
void IncDecDateTime(bool Calendar, bool Increase, TDateTime& Value, Integer StepIndex, Double Step);

// --- Texts -------------------------------------------------------------------------------------

std::string IntToText(Integer Value);
// "," and "." of a neutral number text to the thousand and decimal separators.
std::string NumberTextToLocal(const std::string& Text);
std::string NumberTextToNeutral(const std::string& Text);
// Every Old becomes New; a New of character 0 deletes them.
std::string ReplaceCharacter(const std::string& Text, char Old, char New);
Integer CountFields(const std::string& Text);
// Field N (1-based); the last field when there are fewer than N.
std::string NthField(const std::string& Text, Integer N);
Integer CountFieldsBy(const std::string& Text, const std::string& Separator);
std::string NthFieldBy(const std::string& Text, Integer N, const std::string& Separator);
// Base + the first number n >= 1 not yet used by a component of Owner.
std::string UniqueComponentName(TComponent* Owner, const std::string& Base);

// --- Controls and drawing -------------------------------------------------------------------------

void EnableControlList(bool Enabled, TControl* const* Controls, Integer HighIndex);
void EnableControlList(bool Enabled, const std::vector<TControl*>& Controls);
// A 13 x 13 check box (or radio button) glyph at X, Y.
void DrawCheckBoxGlyph(Integer X, Integer Y, TCanvas* Canvas, bool IsCheckBox, TColor BackColor, bool Checked);

// --- Gallery icons ------------------------------------------------------------------------------------

struct TPlotBitmap {
  TBitmap* Bitmap = nullptr;
  std::string Name;
  std::string ParentName;
};
// Loads the bitmap resource named ClassName, else ParentClassName; false when neither exists.
bool LoadClassIcon(TBitmap* Bitmap, const std::string& ClassName, const std::string& ParentClassName);
bool LoadSeriesIcon(TObject* Series, TBitmap* Bitmap);

// --- Editor options ----------------------------------------------------------------------------------

extern const char* const EditorRegistryKey;
bool ReadEditorBool(const std::string& Name, bool Default);
void WriteEditorBool(const std::string& Name, bool Value);
Integer ReadEditorInteger(const std::string& Name, Integer Default);

// --- Data exporters -------------------------------------------------------------------------------------

class TPlotExportData : public TObject {
  SURVEY_CLASS(TPlotExportData, TObject)
public:
  virtual std::string ExportText() { return std::string(); }
  virtual void CopyExportToClipboard();
  // Through a temporary file: the old one stays whole when anything fails.
  // Returns what the user should be told of the file it replaced
  // (TAtomicFileStream::Note), empty when nothing.
  virtual std::string SaveToFile(const std::string& FileName);
  virtual void SaveToStream(TStream* Stream);
};

// --- Hooks of the chart editors and exporters ------------------------------------------------------------
// The editors and export formats sit above the engine; they install these at
// start-up.

// A new, empty picture of the export format whose extension (upper case,
// with its point: ".PNG") matches; null when none. The caller owns it.
using TExportPictureProc = TGraphic* (*)(const std::string& Extension);
extern TExportPictureProc ExportPictureHook;

// The link a chart editor attaches to a chart (the chart owns and frees it);
// the engine asks it to refresh when a series' Active, Title or colour changes.
class TEditorLink : public TObject {
  SURVEY_CLASS(TEditorLink, TObject)
public:
  virtual void RefreshEditor() {}
};

// Writes a chart (4-byte header, then its component stream in text or binary
// form), with or without the points of its series. Around the writing the
// saver sets the series' stored-data flags (force when WithData, else omit)
// and clears them again.
using TSaveChartProc = void (*)(TComponent* Chart, TStream* Stream, bool WithData, bool TextFormat);
extern TSaveChartProc SaveChartToStreamHook;
// Raises EInvalidOperation when no saver is installed.
void SaveChartToStream(TComponent* Chart, TStream* Stream, bool WithData, bool TextFormat);

// Editor forms by the class name an element's EditorClassName answers.
void RegisterEditorFormClass(TClass FormClass);
void UnregisterEditorFormClass(TClass FormClass);
// Null when no editor of that name is registered (or the name is empty).
TClass FindEditorFormClass(const std::string& ClassName);

// Start-up and shut-down of the panel unit: default colours, the hand
// cursor (2020), the date origin.
void PlotProcsStartup();
void PlotProcsShutdown();

// =====================================================================================
// The chart panel: the window every chart, print preview and gallery draws in,
// with margins, the plot rectangle, painting, bitmaps and metafiles, printing,
// the listeners of its events, zoom and panning settings, the back image, and
// the framed boxes (shapes) of chart elements. (PlotProcsPanel.cpp,
// PlotProcsShapes.cpp)
// =====================================================================================

class TCustomPlotPanel;
class TPlotEventListeners;

// Unit-wide switches of the panel.
extern bool ClipWhenPrinting;       // true: clip while printing
extern bool ClipWhenMetafiling;     // true: clip while drawing into a metafile
extern bool EraseBackgroundSwitch;  // false: the panel paints its own background
extern bool PrintDecorations;       // false: no background colour or bevels on paper

SURVEY_ENUM(TPlotUnits, muPercent, muPixels);
SURVEY_ENUM(TPlotZoomDirection, tzdHorizontal, tzdVertical, tzdBoth);
SURVEY_ENUM(TPanningMode, pmNone, pmHorizontal, pmVertical, pmBoth);
SURVEY_ENUM(TPlotBackImageMode, pbmStretch, pbmTile, pbmCenter, pbmCustom);
SURVEY_ENUM(TChartObjectShapeStyle, fosRectangle, fosRoundRectangle);
SURVEY_ENUM(TTextFormat, ttfNormal, ttfHtml);
// The bevel of a shape: the panel's bevel kinds.
using TBevelCut = TPanelBevel;

// --- Events and listeners -------------------------------------------------------------

// An event a panel broadcasts; created by the sender, dispatched, then freed.
class TPlotEvent : public TObject {
  SURVEY_CLASS(TPlotEvent, TObject)
public:
  TCustomPlotPanel* Sender = nullptr;
};

class TPlotMouseEvent : public TPlotEvent {
  SURVEY_CLASS(TPlotMouseEvent, TPlotEvent)
public:
  Byte Event = 0;  // 0 down, 1 up, 2 move
  TMouseButton Button = mbLeft;
  TShiftState Shift;
  Integer X = 0, Y = 0;  // client coordinates
};

// Sent when View3D changes.
class TPlotView3DEvent : public TPlotEvent {
  SURVEY_CLASS(TPlotView3DEvent, TPlotEvent)
};

// A receiver of panel events (tools, scroll bars, galleries, editors). A
// listener that is freed leaves every list it is in.
class TPlotEventListener {
public:
  TPlotEventListener() = default;
  TPlotEventListener(const TPlotEventListener&) = delete;
  TPlotEventListener& operator=(const TPlotEventListener&) = delete;
  virtual ~TPlotEventListener();
  virtual void ReceiveEvent(TPlotEvent* Event) = 0;

private:
  friend class TPlotEventListeners;
  std::vector<TPlotEventListeners*> FLists;
};

// The listeners of a panel, in order of registration. Holds plain
// references; a listener freed during a broadcast is skipped safely.
class TPlotEventListeners {
public:
  TPlotEventListeners() = default;
  TPlotEventListeners(const TPlotEventListeners&) = delete;
  TPlotEventListeners& operator=(const TPlotEventListeners&) = delete;
  ~TPlotEventListeners();
  // The listener's index; appended when it is not in the list yet.
  Integer AddListener(TPlotEventListener* Listener);
  // The index it had, or -1.
  Integer RemoveListener(TPlotEventListener* Listener);
  Integer IndexOf(TPlotEventListener* Listener) const;
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // 0-based; ERangeError outside 0..Count-1.
  TPlotEventListener* Items(Integer Index) const;
  // Calls each listener in order until Stop answers true after one.
  void Dispatch(TPlotEvent* Event, const std::function<bool()>& Stop);

private:
  friend class TPlotEventListener;
  void Forget(TPlotEventListener* Listener);
  std::vector<TPlotEventListener*> FItems;
  Integer FCursor = -1;  // the listener being called during Dispatch
};

// --- Bevel frames ----------------------------------------------------------------------

// A bevel of Kind round Rect, Width pixels wide; Round > 0 draws a rounded
// rectangle of that corner instead. Rect shrinks by the frame.
void DrawBevelFrame(TPlotCanvas* Canvas, TPanelBevel Kind, TRect& Rect, Integer Round, Integer Width);

// --- The panel --------------------------------------------------------------------------

// A platform panel that never shows its component name as caption.
class TCustomPanelNoCaption : public TCustomPanel {
  SURVEY_CLASS(TCustomPanelNoCaption, TCustomPanel)
public:
  explicit TCustomPanelNoCaption(TComponent* AOwner);
};

class TZoomPanning;

using TPlotPrintEvent = TEvent<void(TObject* Sender, TCanvas* Canvas, const TRect& Rect)>;

class TCustomPlotPanel : public TCustomPanelNoCaption {
  SURVEY_CLASS(TCustomPlotPanel, TCustomPanelNoCaption)
public:
  explicit TCustomPlotPanel(TComponent* AOwner);
  ~TCustomPlotPanel() override;

  // While false, InvalidateWindow does nothing.
  bool AutoRepaint = true;
  // Set by a listener that consumed the current mouse event.
  bool MouseHandled = false;
  // True while the panel draws on the printer.
  bool Printing = false;
  // Set by a part of the panel that stopped drawing itself on a page when
  // the user asked (Escape): the page lacks the rest of it, and a print that
  // drew it throws its job away. Each page's drawing starts it cleared.
  bool PrintStopped = false;
  // True while the panel is laid out as a page: printed, or painted into a
  // picture of another size than its window's (an export of a size of its
  // own). What a view keeps of its window's last paint stays as it was.
  bool PaintsPage() const { return Printing || FPaintsOtherSize; }
  // When true the panel leaves PlotRect as a caller set it.
  bool KeepPlotRect = false;
  // Depth of the 3-D box in pixels (set by the axis panel).
  Integer DepthPixels = 0;
  // The percentage the logical print area shrinks by (negative enlarges).
  Integer PrintScalePercent = 0;
  // Whole drawing rectangle of the last paint, and the plot rectangle.
  TRect PanelRect;
  TRect PlotRect;
  Integer PlotWidth = 0, PlotHeight = 0, PlotCenterX = 0, PlotCenterY = 0;
  // The cursor the panel had when created or loaded; restored when the mouse leaves.
  TCursor DesignCursor = crDefault;
  // Where a print preview last drew the panel (only the preview uses it).
  TRect PreviewRect;
  // Set while a mouse action on the panel is to be abandoned; cleared when
  // the button goes up in a print preview.
  bool CancelMouse = false;

  TChartHiddenPen* Border() const { return FBorder.get(); }
  void SetBorder(TChartHiddenPen* Value) { FBorder->Assign(Value); }
  Integer BorderRound() const { return FBorderRound; }
  void SetBorderRound(Integer Value);
  // Index 0..3: left, top, right, bottom; ERangeError outside.
  Integer GetMarginValue(Integer Index) const;
  void SetMarginValue(Integer Index, Integer Value);
  Integer MarginLeft() const { return FMargins[0]; }
  void SetMarginLeft(Integer Value) { SetMarginValue(0, Value); }
  Integer MarginTop() const { return FMargins[1]; }
  void SetMarginTop(Integer Value) { SetMarginValue(1, Value); }
  Integer MarginRight() const { return FMargins[2]; }
  void SetMarginRight(Integer Value) { SetMarginValue(2, Value); }
  Integer MarginBottom() const { return FMargins[3]; }
  void SetMarginBottom(Integer Value) { SetMarginValue(3, Value); }
  TPlotUnits MarginUnits() const { return FMarginUnits; }
  void SetMarginUnits(TPlotUnits Value);
  bool Monochrome() const;
  void SetMonochrome(bool Value);
  bool BufferedDrawing() const;
  void SetBufferedDrawing(bool Value);
  // Left, top, right, bottom percent of the page.
  const TRect& PrintMargins() const { return FPrintMargins; }
  void SetPrintMargins(const TRect& Value) { FPrintMargins = Value; }
  bool PrintProportional() const { return FPrintProportional; }
  void SetPrintProportional(bool Value) { FPrintProportional = Value; }
  TPlotShadow* Shadow() const { return FShadow.get(); }
  void SetShadow(TPlotShadow* Value) { FShadow->Assign(Value); }
  bool View3D() const { return FView3D; }
  void SetView3D(bool Value);
  TView3DOptions* View3DOptions() const { return FView3DOptions.get(); }
  void SetView3DOptions(TView3DOptions* Value) { FView3DOptions->Assign(Value); }
  TZoomPanning* Panning() const { return FPanning.get(); }
  TPlotEventListeners* Listeners() const { return FListeners.get(); }
  TPlotCanvas3D* Canvas3D() const { return FCanvas3D.get(); }
  TCanvas* DeviceCanvas() const { return FDeviceCanvas; }
  void SetDeviceCanvas(TCanvas* Value) { FDeviceCanvas = Value; }
  // True while the panel paints its own window (a paint event), not a
  // picture of itself, a page or a metafile.
  bool PaintingWindow() const { return FPaintingWindow; }

  const TPlotPrintEvent& OnBeforePrint() const { return FOnBeforePrint; }
  void SetOnBeforePrint(TPlotPrintEvent Value) { FOnBeforePrint = std::move(Value); }
  // Unpublished hooks: after a paint, around the mouse move, after a resize.
  TNotifyEvent OnPaintDone;
  TMouseMoveEvent OnMouseMoveAfter, OnMouseMoveBefore;
  TNotifyEvent OnResizeDone;

  // Colour that clears the background and gives contrast colours.
  virtual TColor EffectiveBackColor() { return Color(); }
  // Draws the content into the panel rectangle (the axis panel draws the chart).
  virtual void PaintContent(const TRect& Rect) { (void)Rect; }
  // Change handler of the owned settings objects.
  virtual void RepaintOnChange(TObject* Sender);
  // Draws the whole panel on Canvas into Rect.
  virtual void PaintToCanvas(TCanvas* Canvas, const TRect& Rect);
  // The client rectangle with a parent window, else (0, 0, Width, Height).
  virtual TRect DrawingBounds();

  // Change helpers: store and repaint only when the value differs.
  void ChangeStringField(std::string& Field, const std::string& Value);
  void ChangeDoubleField(Double& Field, Double Value);
  void ChangeIntegerField(Integer& Field, Integer Value);
  void ChangeBooleanField(bool& Field, bool Value);

  // Forces the next paint to draw anew (the kept buffer is stale), then
  // invalidates the window; nothing while AutoRepaint is off.
  void InvalidateWindow() { Invalidate(); }
  void Invalidate() override;
  void DrawToClientRect();
  void PaintBuffered(TCanvas* Canvas, const TRect& Rect);
  void PaintUnbuffered(TCanvas* Canvas, const TRect& Rect);
  void DrawOnDevice(TCanvas* Canvas, const TRect& Rect);
  // New bitmaps and metafiles belong to the caller.
  TBitmap* RenderBitmap(TColor BackColor, const TRect& Rect, TPixelFormat PixelFormat);
  TBitmap* PanelBitmap();
  void SaveBitmapToFile(const std::string& FileName);
  void SaveRectBitmapToFile(const std::string& FileName, const TRect& Rect);
  TMetafile* RenderMetafile(bool Enhanced, const TRect& Rect);
  void CopyInto(TPersistent* Destination);
  void ApplyBrushContrast(TColor Color, TChartBrush* Brush, TColor BackColor);
  bool ClippingAllowed();
  // The shape of the drawing device's pixels: horizontal over vertical
  // pixels per millimetre; 1 when the device does not say.
  Double DeviceAspectRatio(TCanvas3D* Canvas);

  void CalcPlotRect();
  void RecalcPlotRectSize();
  virtual void DrawBorderAndBevels(const TRect& Rect);

  // Printing into a rectangle of the printer page.
  TRect CalcProportionalMargins();
  TRect PrintMarginsToRect();
  void ScaleRectForPrint(TRect& R, const TRect& Bounds, Integer& PageW, Integer& PageH, Integer& ReducedW,
                         Integer& ReducedH);
  void PrintToCanvas(TCanvas* Canvas, const TRect& Rect);
  void PrintRect(const TRect& Rect);

  Integer RemoveListener(TPlotEventListener* Listener) { return FListeners->RemoveListener(Listener); }
  // Sends Event to the listeners (a handled mouse event stops at the listener
  // that handled it); answers Event.
  TPlotEvent* BroadcastEvent(TPlotEvent* Event);
  void BroadcastMouse(Byte Kind, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void CursorPosInControl(TControl* Control, TPoint& Point);

  virtual void TakeSettingsFrom(TPersistent* Source);
  void Assign(TPersistent* Source) override;
  void Dispatch(TMessage& Message) override;

protected:
  using TCustomPanelNoCaption::PaintControl;
  void Paint() override;
  // The paint of the control: the kept buffer when nothing changed, else a new drawing.
  virtual void PaintPanel();
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  void MouseLeave() override;
  void Resize() override;
  void Loaded() override;
  void CreateParams(TCreateParams& Params) override;
  void DefineProperties(TFiler* Filer) override;
  void ApplyRoundOutline();

  std::unique_ptr<TChartHiddenPen> FBorder;
  Integer FBorderRound = 0;
  std::array<Integer, 4> FMargins{3, 4, 3, 4};
  TPlotUnits FMarginUnits = muPercent;
  TRect FPrintMargins{15, 15, 15, 15};
  bool FPrintProportional = true;
  std::unique_ptr<TPlotShadow> FShadow;
  bool FView3D = true;
  std::unique_ptr<TView3DOptions> FView3DOptions;
  std::unique_ptr<TZoomPanning> FPanning;
  std::unique_ptr<TPlotEventListeners> FListeners;
  std::unique_ptr<TPlotCanvas3D> FCanvas3D;
  TCanvas* FDeviceCanvas = nullptr;
  bool FInRegionUpdate = false;
  TPlotPrintEvent FOnBeforePrint;
  // Set for a paint into a rectangle of another size than the window's.
  bool FPaintsOtherSize = false;
  bool FPaintingWindow = false;
  // Paints under way (a long one, a page above all, lets the windows paint
  // meanwhile), and whether the window asked for a paint then.
  Integer FPaintDepth = 0;
  bool FPaintMissed = false;
};

// --- Zoom, panning and the back image ----------------------------------------------------

// The rectangle of a drag in progress.
class TZoomPanning : public TPersistent {
  SURVEY_CLASS(TZoomPanning, TPersistent)
public:
  bool Active = false;
  Integer X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  void Activate(Integer X, Integer Y);
  // X0 <= X1 and Y0 <= Y1 afterwards.
  void Normalize();
};

class TPlotZoomPen : public TChartPen {
  SURVEY_CLASS(TPlotZoomPen, TChartPen)
public:
  TPlotZoomPen();
  static void Publish(TPublisher<TPlotZoomPen>& P);
};

class TPlotZoomBrush : public TChartBrush {
  SURVEY_CLASS(TPlotZoomBrush, TChartBrush)
public:
  TPlotZoomBrush();
  static void Publish(TPublisher<TPlotZoomBrush>& P);
};

class TPlotZoom : public TZoomPanning {
  SURVEY_CLASS(TPlotZoom, TZoomPanning)
public:
  TPlotZoom();
  ~TPlotZoom() override;
  void Assign(TPersistent* Source) override { TakeSettingsFrom(Source); }
  // Copies all but MinimumPixels and UpLeftZooms; other sources are ignored.
  void TakeSettingsFrom(TPersistent* Source);

  bool Allow = true;
  bool Animated = false;
  Integer AnimatedSteps = 8;
  TPlotZoomDirection Direction = tzdBoth;
  TShiftState KeyShift;
  Integer MinimumPixels = 16;
  TMouseButton MouseButton = mbLeft;
  bool UpLeftZooms = false;

  // Created on first read; null frees them.
  TPlotZoomBrush* Brush();
  void SetBrush(TPlotZoomBrush* Value);
  TPlotZoomBrush* BrushIfAny() const { return FBrush.get(); }
  TPlotZoomPen* Pen();
  void SetPen(TPlotZoomPen* Value);
  TPlotZoomPen* PenIfAny() const { return FPen.get(); }
  static void Publish(TPublisher<TPlotZoom>& P);

private:
  std::unique_ptr<TPlotZoomBrush> FBrush;
  std::unique_ptr<TPlotZoomPen> FPen;
};

class TBackImage : public TPicture {
  SURVEY_CLASS(TBackImage, TPicture)
public:
  TBackImage() = default;
  void Assign(TPersistent* Source) override { TakeSettingsFrom(Source); }
  void TakeSettingsFrom(TPersistent* Source);
  bool Inside() const { return FInside; }
  void SetInside(bool Value);
  TPlotBackImageMode Mode() const { return FMode; }
  void SetMode(TPlotBackImageMode Value);
  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value);
  Integer Top() const { return FTop; }
  void SetTop(Integer Value);
  static void Publish(TPublisher<TBackImage>& P);

private:
  bool FInside = false;
  TPlotBackImageMode FMode = pbmStretch;
  Integer FLeft = 0, FTop = 0;
};

class TCustomPlotPanelExtended : public TCustomPlotPanel {
  SURVEY_CLASS(TCustomPlotPanelExtended, TCustomPlotPanel)
public:
  explicit TCustomPlotPanelExtended(TComponent* AOwner);
  ~TCustomPlotPanelExtended() override;

  TPanningMode AllowPanning() const { return FAllowPanning; }
  void SetAllowPanning(TPanningMode Value) { FAllowPanning = Value; }
  // Created on first read; null frees it.
  TPlotGradient* Gradient();
  void SetGradient(TPlotGradient* Value);
  TPlotGradient* GradientIfAny() const { return FGradient.get(); }
  TPlotZoom* Zoom() const { return FZoom.get(); }
  void SetZoom(TPlotZoom* Value) { FZoom->Assign(Value); }
  void SetZoomAllow(bool Value) { FZoom->Allow = Value; }
  // Created on first read; null frees it.
  TBackImage* BackImage();
  void SetBackImage(TBackImage* Value);
  TBackImage* BackImageIfAny() const { return FBackImage.get(); }
  bool IsBackImageStored() const { return FBackImage != nullptr; }
  bool IsGradientStored() const { return FGradient != nullptr; }
  bool BackImageInside() const;
  void SetBackImageInside(bool Value) { BackImage()->SetInside(Value); }
  TPlotBackImageMode BackImageMode() { return BackImage()->Mode(); }
  void SetBackImageMode(TPlotBackImageMode Value) { BackImage()->SetMode(Value); }
  bool BackImageTransp() const;
  void SetBackImageTransp(bool Value);
  bool HasBackImage() const;

  bool Zoomed = false;
  bool ZoomCancelled = false;
  TNotifyEvent OnAfterDraw, OnScroll, OnUndoZoom, OnZoom;
  TNotifyEvent OnZoomRequest;

  virtual void PaintBackground(const TRect& Rect);
  virtual void PaintBorderAndShadow(const TRect& Rect);
  virtual void UndoZoomDone();
  void DrawZoomRectangle();
  void DrawBackImage(const TRect& Rect, Integer Z);
  void TakeSettingsFrom(TPersistent* Source) override;

protected:
  void DefineProperties(TFiler* Filer) override;

private:
  TPanningMode FAllowPanning = pmBoth;
  std::unique_ptr<TPlotGradient> FGradient;
  std::unique_ptr<TPlotZoom> FZoom;
  std::unique_ptr<TBackImage> FBackImage;
};

// --- Shapes ---------------------------------------------------------------------------------

// A brush and a frame pen with visibility, repainting its panel on change.
class TPlotCustomShapeBrushPen : public TPersistent {
  SURVEY_CLASS(TPlotCustomShapeBrushPen, TPersistent)
public:
  TPlotCustomShapeBrushPen();
  ~TPlotCustomShapeBrushPen() override;
  virtual void BindToPanel(TCustomPlotPanel* Panel) { FParentPanel = Panel; }
  TCustomPlotPanel* ParentPanel() const { return FParentPanel; }
  TChartBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TChartBrush* Value) { FBrush->Assign(Value); }
  TChartPen* Pen() const { return FPen.get(); }
  void SetPen(TChartPen* Value) { FPen->Assign(Value); }
  TChartPen* Frame() const { return FPen.get(); }
  void SetFrame(TChartPen* Value) { FPen->Assign(Value); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void HideShape() { SetVisible(false); }
  void RepaintParentChange(TObject* Sender);
  void RepaintParent();
  virtual void TakeSettingsFrom(TPersistent* Source);
  void Assign(TPersistent* Source) override { TakeSettingsFrom(Source); }

protected:
  // The brush class to create; the constructor of a descendant that returns
  // another one calls RecreateBrush.
  virtual TChartBrush* NewBrush(TNotifyEvent Handler) { return new TChartBrush(std::move(Handler)); }
  void RecreateBrush();
  TCustomPlotPanel* FParentPanel = nullptr;
  std::unique_ptr<TChartBrush> FBrush;
  std::unique_ptr<TChartPen> FPen;
  bool FVisible = true;
};

class TPlotCustomShape : public TPlotCustomShapeBrushPen {
  SURVEY_CLASS(TPlotCustomShape, TPlotCustomShapeBrushPen)
public:
  explicit TPlotCustomShape(TCustomPlotPanel* Panel = nullptr);
  ~TPlotCustomShape() override;

  TBevelCut Bevel() const { return FBevel; }
  void SetBevel(TBevelCut Value);
  Integer BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(Integer Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TPlotFont* Font() const { return FFont.get(); }
  void SetFont(TPlotFont* Value) { FFont->Assign(Value); }
  // Null when freed by assigning nil.
  TPlotShadow* Shadow() const { return FShadow.get(); }
  void SetShadow(TPlotShadow* Value);
  TChartObjectShapeStyle ShapeStyle() const { return FShapeStyle; }
  void SetShapeStyle(TChartObjectShapeStyle Value);
  TTextFormat TextFormat() const { return FTextFormat; }
  void SetTextFormat(TTextFormat Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool DefaultTransparent() const { return FDefaultTransparent; }
  bool IsTransparentStored() const { return FTransparent != FDefaultTransparent; }
  // Created on first read; null frees it.
  TPlotGradient* Gradient();
  void SetGradient(TPlotGradient* Value);
  TPlotGradient* GradientIfAny() const { return FGradient.get(); }
  bool IsGradientStored() const { return FGradient != nullptr; }
  TPlotTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TPlotTransparency Value);

  TRect ShapeBounds;
  Integer ShapeWidth() const { return ShapeBounds.Right - ShapeBounds.Left + 1; }
  Integer ShapeHeight() const { return ShapeBounds.Bottom - ShapeBounds.Top + 1; }
  void SetShapeWidth(Integer W) { ShapeBounds.Right = ShapeBounds.Left + W - 1; }
  void SetShapeHeight(Integer H) { ShapeBounds.Bottom = ShapeBounds.Top + H - 1; }

  void TakeSettingsFrom(TPersistent* Source) override;
  void DrawInBounds() { DrawShape(ShapeBounds, 0, 0); }
  // Angle in whole degrees, Z the depth.
  void DrawShape(const TRect& Rect, Integer Angle, Integer Z);
  // The four corners turned by Angle degrees round the rectangle's centre.
  static TFourPoints RotatedCorners(const TRect& Rect, Integer Angle);

protected:
  virtual TPlotGradient* NewGradient(TNotifyEvent Handler) { return new TPlotGradient(std::move(Handler)); }
  virtual void InitShadow(TPlotShadow* Shadow);
  void DefineProperties(TFiler* Filer) override;
  bool FDefaultTransparent = false;

private:
  TPlotShadow* EnsureShadow();
  void DrawOutline(const TRect& Rect, Integer Angle, Integer Z);
  void DrawShapeShadow(const TRect& Rect, Integer Angle, Integer Z);
  TBevelCut FBevel = bvNone;
  Integer FBevelWidth = 2;
  TColor FColor = clWhite;
  std::unique_ptr<TPlotFont> FFont;
  std::unique_ptr<TPlotShadow> FShadow;
  TChartObjectShapeStyle FShapeStyle = fosRectangle;
  TTextFormat FTextFormat = ttfNormal;
  bool FTransparent = false;
  std::unique_ptr<TPlotGradient> FGradient;
  TPlotTransparency FTransparency = 0;
};

class TPlotShape : public TPlotCustomShape {
  SURVEY_CLASS(TPlotShape, TPlotCustomShape)
public:
  explicit TPlotShape(TCustomPlotPanel* Panel = nullptr) : TPlotCustomShape(Panel) {}
  static void Publish(TPublisher<TPlotShape>& P);
};

// The published settings every framed box shares (a shape and the chart
// elements drawn as one: titles, the legend).
template <class T>
void PublishShapeSettings(TPublisher<T>& P) {
  P.Property("Bevel", &T::Bevel, &T::SetBevel).Default(bvNone);
  P.Property("BevelWidth", &T::BevelWidth, &T::SetBevelWidth).Default(2);
  P.Property("Color", &T::Color, &T::SetColor).Type(TColorTypeInfo()).Default(clWhite);
  P.Property("Font", &T::Font, &T::SetFont);
  P.Property("Gradient", &T::Gradient, &T::SetGradient).Stored(&T::IsGradientStored);
  P.Property("Shadow", &T::Shadow, &T::SetShadow);
  P.Property("ShapeStyle", &T::ShapeStyle, &T::SetShapeStyle).Default(fosRectangle);
  P.Property("Transparent", &T::Transparent, &T::SetTransparent).Stored(&T::IsTransparentStored);
}

// What boxes holding text publish beyond the shape: brush, frame, the
// blend and the text format.
template <class T>
void PublishShapeTextSettings(TPublisher<T>& P) {
  P.Property("Brush", &T::Brush, &T::SetBrush);
  P.Property("Frame", &T::Frame, &T::SetFrame);
  P.Property("TextFormat", &T::TextFormat, &T::SetTextFormat).Default(ttfNormal);
  P.Property("Transparency", &T::Transparency, &T::SetTransparency).Default(0);
}
