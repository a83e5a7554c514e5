#pragma once
// The drawing as a picture: TcdDXFImage holds one drawing database (a
// converter), fills it from DXF text, chooses the layout to show, derives the
// extents, margins and nominal size of the picture, and paints the drawing
// into a rectangle of any canvas (bitmap, control, metafile). It is the
// graphic class registered for ".dxf" (TPicture::LoadFromFile, the picture
// dialogs) and the picture class external references of the drawing model
// load their drawings into.
//
// The framework's graphic slots call the operations of this class:
//   Draw -> PaintInRect, LoadFromStream -> ReadPictureStream,
//   SaveToStream -> WritePictureStream, LoadFromFile -> LoadPictureFile,
//   SaveToFile -> SavePictureFile, AssignTo -> CopyInto,
//   Assign -> TakeSettingsFrom, Empty -> IsPictureEmpty,
//   Width/Height -> ReportWidth/ReportHeight, SetWidth/SetHeight ->
//   ChangeWidth/ChangeHeight (ignored), Palette -> ReportPalette,
//   LoadFromClipboardFormat -> ImportClipboardData,
//   SaveToClipboardFormat -> ExportClipboardData, Progress -> NotifyProgress.
//
// Loading is all or nothing: a drawing is read into a new converter, which
// replaces the picture's only when the read succeeds; a failed or cancelled
// (Escape) load leaves the picture as it was.
//
// The picture's own files: DXFImage.cpp (construction, loading, layouts,
// boxes, the clipboard, the setters that walk the nested pictures, progress),
// DXFImageVisit.cpp (the view scale, painting into a rectangle, the visit of
// the entities with the dispatch by kind, inserts, the targets and pens, the
// metafile export, the snap points: TcdPictureVisit, DXFImageVisit.h, which
// sees the picture as a TcdPictureVisitHost and to which the picture's visit
// operations forward),
// DXFImageFrame.cpp (what follows from the paint's state alone,
// PictureFrameState.h), DXFImageSettings.cpp (what follows from the settings
// alone, PictureSettings.h). The painters are collaborators of their own, one a
// topic (EntityPainter.h: points, lines, solids, faces, circles, arcs,
// splines, leaders, packed polylines; PolylinePainter.h; FillPainter.h;
// TextPainter.h; RasterPainter.h: images, OLE frames, viewports): each holds
// its working state and sees the picture only as the painting frame
// (PictureFrame.h) with its settings (PictureSettings.h).
#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/picture/DXFImageVisit.h"
#include "cad/picture/PackedPolylines.h"
#include "cad/picture/PictureFrame.h"
#include "cad/picture/PictureFrameState.h"
#include "cad/picture/PictureSettings.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "platform/classes/StringList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TcdDXFPolyline;
class TcdDXFViewport;
class TcdEntityPainter;
class TcdFillPainter;
class TcdPolylinePainter;
class TcdRasterPainter;
struct TcdSavedCanvasState;
class TcdTextPainter;

// The clipboard format of DXF pictures (private format "Halvesk DXF Image");
// 0 until the unit's registration ran (RegisterDXFImageClass).
extern Word DXFClipboardFormat;
// Size in pixels of the shorter side a picture reports; 0 takes the drawing
// units (one pixel per unit, 10 per unit below 10 units).
extern Integer NominalPictureSize;

// The gradient routine: "GradientFill" of "msimg32.dll" when it loads, else
// FallbackGradientFill.
using TGradientFillProc = bool (*)(HDC Dc, const TRIVERTEX* Vertices, Cardinal VertexCount, const void* Mesh,
                                   Cardinal MeshCount, Cardinal Mode);
extern TGradientFillProc GradientFillEntry;
// Fills the rectangle from vertex 0 to vertex 1 in vertex 0's colour; false
// with fewer than 2 vertices.
bool FallbackGradientFill(HDC Dc, const TRIVERTEX* Vertices, Cardinal VertexCount, const void* Mesh,
                          Cardinal MeshCount, Cardinal Mode);

// Registers the picture: the clipboard format, ".dxf" with TPicture, the
// model's picture class for ".dxf", the colour palette and the gradient
// routine. Called at start-up; safe to call again.
void RegisterDXFImageClass();
// Undoes RegisterDXFImageClass (frees msimg32 and the palette).
void UnregisterDXFImageClass();


// The longer side of a bitmap a picture is copied into (CopyInto).
inline constexpr Integer DXFImageMaxBitmapSide = 8192;
// Depth of nested pictures (external references) the settings walk.
inline constexpr Integer DXFImageMaxNesting = 16;
// Load notes of the raster painters (NoteRasterGaps).
inline constexpr const char* DXFNoteMissingPicture = "image pictures not found";
inline constexpr const char* DXFNoteOleWithoutPicture = "OLE frames without a cached picture, not drawn";

class TcdDXFImage : public TGraphic,
                    public TcdCADPicture,
                    public TcdPictureSettings,
                    public TcdPictureVisitHost,
                    public TcdFrameState {
  SURVEY_CLASS(TcdDXFImage, TGraphic)
public:
  TcdDXFImage();
  ~TcdDXFImage() override;

  // --- The framework's graphic slots -------------------------------------------
  bool Empty() const override { return IsPictureEmpty(); }
  Integer Width() const override { return ReportWidth(); }
  Integer Height() const override { return ReportHeight(); }
  void SetWidth(Integer Value) override { ChangeWidth(Value); }
  void SetHeight(Integer Value) override { ChangeHeight(Value); }
  void LoadFromStream(TStream* Stream) override { ReadPictureStream(Stream); }
  void SaveToStream(TStream* Stream) override { WritePictureStream(Stream); }
  void LoadFromFile(const std::string& FileName) override { LoadPictureFile(FileName); }
  void SaveToFile(const std::string& FileName) override { SavePictureFile(FileName); }
  HPALETTE Palette() override { return ReportPalette(); }
  void LoadFromClipboardFormat(Word Format, NativeUInt Data, HPALETTE APalette) override {
    ImportClipboardData(Format, Data, APalette);
  }
  void SaveToClipboardFormat(Word& Format, NativeUInt& Data, HPALETTE& APalette) override {
    ExportClipboardData(Format, Data, APalette);
  }
  void Assign(TPersistent* Source) override { TakeSettingsFrom(Source); }

  // --- The picture's operations --------------------------------------------------
  virtual void CopyInto(TPersistent* Dest);
  virtual void TakeSettingsFrom(TPersistent* Source);
  void PaintInRect(TCanvas* Canvas, const TRect& Rect) override;
  virtual bool IsPictureEmpty() const { return false; }
  virtual Integer ReportHeight() const;
  virtual HPALETTE ReportPalette() const { return ColorCubePalette; }
  virtual Integer ReportWidth() const;
  virtual void ChangeHeight(Integer) {}
  virtual void ChangeWidth(Integer) {}
  // EFOpenError when the file cannot be opened; other errors name the file.
  // A load cancelled with Escape raises EAbort. Either leaves the picture as
  // it was.
  void LoadPictureFile(const std::string& FileName) override;
  virtual void SavePictureFile(const std::string& FileName);
  virtual void ReadPictureStream(TStream* Stream);
  virtual void WritePictureStream(TStream* Stream);
  virtual void ImportClipboardData(Word Format, NativeUInt Data, HPALETTE APalette);
  virtual void ExportClipboardData(Word& Format, NativeUInt& Data, HPALETTE& APalette);
  virtual void NotifyProgress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow,
                              const TRect& R, const std::string& Msg);

  // The converter a load fills (a new one for every load). The constructor
  // makes this class's own; a descendant with its own converter class
  // replaces it in its constructor: AdoptConverter(NewConverter()) and
  // HookConverterEvents(Converter()).
  virtual TcdDXFConverter* NewConverter();
  Integer PaintSimpleEntity(TcdDXFEntity* Entity) override;
  Integer PaintCompositeEntity(TcdDXFEntity* Entity) override;
  virtual void GetBoxForPlane(Integer Mode, TCADBox3D& Box) const;
  Double GetLineWeightFactor() const override { return 1.0; }
  virtual bool GetMetricFlag();
  virtual void SetDrawingBox(const TCADBox3D& Box, bool Transform);
  void BuildViewMatrix() override;
  virtual void SetMetricFlag(Byte Value) { FMetricFlag = Value; }
  virtual void IdentityPointMapFirst(const TCADPoint3D& In, TCADPoint3D& Out) const { Out = In; }
  Integer ResolveEntityColor(TcdDXFEntity* Entity, TcdDXFInsert* Insert) const override;
  virtual void IdentityPointMapSecond(const TCADPoint3D& In, TCADPoint3D& Out) const { Out = In; }
  virtual Integer GetMeasurementKind() const;
  // Stops a load in progress (the reader sees its stop signal).
  virtual void RestartSourceReading();

  // --- The picture interface of the drawing model -------------------------------
  TcdDXFConverter* Converter() const override { return FConverter; }
  void SetFixedScaleFlag(bool Value) override;
  void SetCurrentLayout(TcdDXFLayout* Layout) override;
  // False releases the converter's copy of the source (SetOwnsSourceStream).
  void SetDrawingLoaded(bool Value) override { SetOwnsSourceStream(Value); }

  // --- Layout, boxes and sizes --------------------------------------------------
  void RefreshCurrentLayout();
  void RecomputeScale();
  // A copy is kept; nullptr removes the custom extents.
  void SetCustomExtents(const TCADBox3D* Box);
  Double ExtentsWidth() const override;
  Double ExtentsHeight() const override;
  void GetViewMatrix(TCADMatrix4x3& Matrix) const override;
  bool HasViewTransform() const override;
  void TakeViewSettings(TcdDXFConverter* Source);
  void SetOwnsSourceStream(bool Value);

  // --- Settings -----------------------------------------------------------------
  void SetBackgroundColor(TColor Value) {
    if (ChangeBackgroundColor(Value)) Changed(this);
  }
  void SetSingleColor(TColor Value) {
    if (ChangeSingleColor(Value)) Changed(this);
  }
  void SetColorMode(Byte Value) {
    if (ChangeColorMode(Value)) Changed(this);
  }
  void SetNativeArcs(bool Value) {
    if (ChangeNativeArcs(Value)) Changed(this);
  }
  void SetShowDimensions(bool Value);
  void SetShowTexts(bool Value);
  void SetUserBox(const TCADBox3D& Box);

  // --- View scale -----------------------------------------------------------------
  // Maps DrawingBox onto Width x Height pixels, x and y apart: its far
  // edges onto the last column and row.
  void PrepareViewScale(Integer AWidth, Integer AHeight);
  void GetScaleFactors(TCADPoint3D& Factors) const { Factors = ScaleFactors; }
  void BoxToScreenRect(const TCADBox3D& Box, TRect& Rect);
  void PointToUCS(TCADPoint3D& Point);

  // --- Progress -------------------------------------------------------------------
  void ReportProgress(TProgressStage Stage);
  void OnReadingBegins(TcdDXFConverter* Sender);
  void OnReadingStep(TcdDXFConverter* Sender);
  void OnEntitiesBegin(TcdDXFConverter* Sender);
  void IgnoreEntityEvent(TcdDXFEntity*) {}
  // Between entities of a metafile export (with a progress handler): the
  // share drawn as a running stage, at most once a quarter second unless
  // every step is reported; Escape pressed meanwhile raises EAbort.
  void ExportStep(Int64 Done, Int64 Total) override;
  // Inside an entity of a metafile export: as ExportStep, with the share of
  // the last one. Nothing outside an export.
  void EntityStep() override;
  void ExportEnd() override;

  // --- Metafile export --------------------------------------------------------------
  // A new metafile (the caller owns it) of Width x Height hundredths of a
  // millimetre, the longer side limited so that the device rectangle stays
  // below 32767 pixels.
  TMetafile* ExportToMetafile(Integer AWidth, Integer AHeight);

  // --- Painting frame ---------------------------------------------------------------
  Integer DrawEntityCallback(TcdDXFEntity* Entity);
  bool IsEntityDrawable(TcdDXFEntity* Entity);
  bool IsEntityRectVisible(const TRect& Rect);
  // Through the drawing matrix, rounded; beyond 32 bits the coordinate keeps
  // its sign (+-2147483647); NaN gives +2147483647.
  void ToDevicePoint(const TCADPoint3D& Point, TPoint& Device) const override { ProjectPoint(Point, Device); }
  TPoint ToDevicePoint(const TCADPoint3D& Point) const {
    TPoint P;
    ToDevicePoint(Point, P);
    return P;
  }
  void ToDevice3D(const TCADPoint3D& Point, TCADPoint3D& Device) const override { Project3D(Point, Device); }
  void RegisterForHitTest(TcdDXFEntity* Entity) override;
  bool PaintsSelection() const override;
  bool PaintsCanvas() const override;
  // Calls Action with the device context of each painted target: the
  // selection matrix first (registered for Entity when given), then the
  // canvas.
  void ForEachPaintTarget(TcdDXFEntity* Entity, const std::function<void(HDC Dc, bool Matrix)>& Action) override;
  void ApplyColorModeToBrush() override;
  void ApplyColorModeToFontAndPen();
  void SetupEntityPen(TcdDXFEntity* Entity) override;
  void DrawPointChain(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points);
  // The same, back to the first point when Close is set.
  void DrawPointChain(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points, bool Close) override;
  void DrawSegmentPairs(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points) override;
  void DrawDot(TcdDXFEntity* Entity, const TCADPoint3D& Point) override;
  TcdDashWay DashWay(const TcdLines& Lines) const override;
  void DrawRecordedDashes(TcdDXFEntity* Entity, const TcdLines& Lines, const std::vector<TCADPoint3D>& Points,
                          const std::vector<TcdDashPart>& Parts, const std::vector<Double>* Ways = nullptr) override;
  void DrawRecordedHatchRun(TcdDXFEntity* Entity, const TcdHatchRun& Run) override;
  void EndRecordedHatchRuns(bool Record) override;
  void DrawRecordedArcLine(TcdDXFEntity* Entity, const TcdLines& Lines, const std::vector<TCADPoint3D>& Points,
                           const std::vector<TcdBandArc>& Arcs) override;
  std::vector<Byte> BandArcsComment(const TcdLines& Lines, const std::vector<TcdBandArc>& Arcs) const override;
  void DrawRecordedPieces(TcdDXFEntity* Entity, const TcdLines& Lines, const std::vector<TCADPoint3D>& Pairs) override;
  void DrawAxesIcon();
  Byte GetDrawMode() const override { return DrawModeGetter ? DrawModeGetter() : DrawMode; }
  void SetDrawModeValue(Byte Value) override {
    if (DrawModeSetter) DrawModeSetter(Value);
    else DrawMode = Value;
  }

  // The rest of the frame as the painters see it.
  const TcdPictureSettings& PaintSettings() const override { return *this; }
  TcdDXFConverter* PaintConverter() const override { return FConverter; }
  TRect VisitedScreenBounds() const override { return ScreenBounds; }
  TCanvas* PaintCanvas() const override { return TargetCanvas; }
  TCADDrawParams& PaintParams() override { return DrawParams; }
  bool DrawsToMetafile() const override { return DrawingToMetafile; }
  bool PlaysRecordedComments() const override { return PlaysRecordedDashes && !DrawingToMetafile; }
  TCADPoint2D PaintScale() const override { return {ScaleFactors.x, ScaleFactors.y}; }
  bool DashWindowOfPaint(TcdDashWindow& Window) const override { return DashWindow(Window); }
  bool VisitedScreenPoints(const TPoint*& Points, Integer& Count) const override {
    Points = ScreenPoints;
    Count = ScreenPointCount;
    return ScreenPointsValid;
  }
  bool TransparentPicture() const override { return Transparent(); }

  // --- Snap points (the grid is the frame state's) ------------------------------------
  void CollectSnapPoints(TcdDXFEntity* Entity);
  void AddSnapPoint(const TCADPoint3D& Point);

  // --- Painters ----------------------------------------------------------------------
  void PaintPoint(TcdDXFEntity* Entity);
  void PaintLine(TcdDXFEntity* Entity);
  void PaintSolid(TcdDXFEntity* Entity) override;
  void PaintCircle(TcdDXFEntity* Entity);
  void PaintArc(TcdDXFEntity* Entity);
  void PaintPolyline(TcdDXFEntity* Entity) override;
  void PaintSpline(TcdDXFEntity* Entity);
  void PaintLeader(TcdDXFEntity* Entity);
  Integer PaintInsert(TcdDXFEntity* Entity);
  Integer PaintDimension(TcdDXFEntity* Entity);
  void Paint3dFace(TcdDXFEntity* Entity);
  void PaintPackedPolylines(TcdDXFEntity* Entity);
  void PaintPackedPolygons(TcdDXFEntity* Entity);
  // 1 when the referenced drawing is to be visited (its nested picture set
  // up), else 0.
  Integer PaintXref(TcdDXFEntity* Entity) override;
  void EndInsert(TcdDXFEntity*) {}
  void EndXref(TcdDXFEntity* Entity) override;
  // Texts, fills, images, OLE frames and viewports.
  void PaintText(TcdDXFEntity* Entity);
  void PaintPolyPolygon(TcdDXFEntity* Entity);
  void PaintImageEntity(TcdDXFEntity* Entity);
  void PaintOleFrame(TcdDXFEntity* Entity);
  Integer PaintViewport(TcdDXFEntity* Entity);
  void EndViewport(TcdDXFEntity* Entity);
  // Load notes of what the raster painters cannot show: image pictures not
  // found (the first file named) and OLE frames without a cached picture.
  static void NoteRasterGaps(TcdDXFConverter* Target);
  // Parts of the polyline painter.
  void PaintPolylineMesh(TcdDXFPolyline* Polyline);
  void PaintPolyfaceMesh(TcdDXFPolyline* Polyline);
  void PaintPolylineChain(TcdDXFPolyline* Polyline);
  void FillPolylineWidths(TcdDXFPolyline* Polyline);

  // --- Settings and state (public, as the painters and the map views read them) ---
  // The settings (colours, margins, painter options) are the fields of
  // TcdPictureSettings.
  TcdDXFLayout* CurrentLayout = nullptr;
  Word ClipboardFormat = 0;
  TCADBox3D UserBox;
  std::unique_ptr<TCADBox3D> CustomExtents;
  TCADBox3D DrawingBox;
  TCADPoint3D Center;
  // Right, left, top, bottom, z max, z min.
  Double Extents[6] = {1, 0, 1, 0, 0, 0};
  Double ThinBoxWidening[2] = {0, 0};
  TCADBox3D ExtentsBox;
  Double PixelScale = 10.0;
  TCADPoint3D ViewDirection{0, 0, 1};
  Single ViewTwist = 0;
  Integer FMetricFlag = -1;
  std::string Comment;
  std::string StatusText;
  Integer LastProgressTick = 0;
  // The share of the last export step (EntityStep reports it again).
  Int64 ExportDone = 0, ExportTotal = 0;
  // Reading and export steps are reported at most once a quarter second;
  // with this set, each one is, so that a load or an export reports as
  // often however fast it runs.
  inline static bool ReportEveryReadingStep = false;
  std::function<void(TcdDXFImage*)> OnLayoutChanging;
  std::function<void(TcdDXFImage*)> OnLayoutChanged;
  Byte DrawMode = 0;
  std::function<Byte()> DrawModeGetter;
  std::function<void(Byte)> DrawModeSetter;
  std::function<TcdSHXFontList*()> FontListGetter;

private:
  // Made first: the two fields below name its state.
  std::unique_ptr<TcdRasterPainter> FRasterPainter;

public:
  // From PaintViewport to EndViewport of one viewport: the canvas's saved
  // state and the viewport's clip region (the raster painter's, named here).
  std::unique_ptr<TcdSavedCanvasState>& SavedCanvasState;
  HRGN& ViewportClipRegion;
  // Where a text's glyphs can show on the target in this paint (a metafile
  // records everything: there the painted rectangle, widened by its size on
  // every side); false when no bound is known.
  bool TextPaintArea(TRect& Area) const override { return TextArea(Area); }
  // The entity's box maps to less than a pixel each way.
  bool IsUnderAPixel(TcdDXFEntity* Entity) const;

  // The nested pictures of the external references (for the settings walks).
  std::vector<TcdDXFImage*> NestedPictures() const;
  // Whether a load is running in this picture.
  bool Loading() const { return FLoadingConverter != nullptr; }

protected:
  void Draw(TCanvas* Canvas, const TRect& Rect) override { PaintInRect(Canvas, Rect); }
  void AssignTo(TPersistent* Dest) override { CopyInto(Dest); }
  void Progress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow, const TRect& R,
                const std::string& Msg) override {
    NotifyProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
  }
  // Reads the converter's source copy (LoadSourceFromStream done) into it;
  // the DXF reader here, the binary reader in the DWG picture.
  virtual void ReadConverterSource(TcdDXFConverter* Target);
  // Whether a file is read in pieces (no copy kept) rather than copied
  // whole into the converter first.
  virtual bool ReadsSourceInPieces() const { return true; }
  // Hooks the progress events of a converter to this picture.
  void HookConverterEvents(TcdDXFConverter* Target);
  // Makes Fresh the picture's converter (the old one released).
  void AdoptConverter(TcdDXFConverter* Fresh);
  // The dash pieces of a straight segment, appended to Out.
  void DashEdge(TcdDXFEntity* Entity, const TCADPoint3D& A, const TCADPoint3D& B, std::vector<TCADPoint3D>& Out);

  TcdDXFConverter* FConverter = nullptr;
  // The converter a load is filling (nullptr outside a load).
  TcdDXFConverter* FLoadingConverter = nullptr;
  // The file a load reads, for the messages and the reference folder.
  std::string FLoadingFileName;
  // The file's stream a load reads in pieces (nullptr: the converter's copy).
  TStream* FPieceSource = nullptr;
  bool FLoadCancelled = false;
  Integer FSettingsDepth = 0;
  // The picture whose draw mode and fonts a reference's entities use.
  TcdDXFImage* FDrawModeOwner = nullptr;
  // Saved DC of the viewport painters.
  Integer FViewportSavedDC = 0;

private:
  std::unique_ptr<TcdEntityPainter> FEntityPainter;
  std::unique_ptr<TcdTextPainter> FTextPainter;
  std::unique_ptr<TcdFillPainter> FFillPainter;
  std::unique_ptr<TcdPolylinePainter> FPolylinePainter;
  // Made last: it names the painters.
  std::unique_ptr<TcdPictureVisit> FVisit;
};
