// The drawing picture: construction, loading (all or nothing), layouts,
// boxes and sizes, copies into bitmaps and metafiles, the clipboard, the
// registration of the picture class, the settings that walk the nested
// pictures, and the progress reports of a load.
#include "cad/picture/DXFImage.h"
#include "cad/picture/EntityPainter.h"
#include "cad/picture/FillPainter.h"
#include "cad/picture/PolylinePainter.h"
#include "cad/picture/RasterPainter.h"
#include "cad/picture/RecordedDashes.h"
#include "cad/picture/TextPainter.h"

#include "cad/io/DXF.h"
#include "cad/io/shared/DXFCodePages.h"
#include "cad/model/fonts/ExtFonts.h"
#include "cad/model/fonts/SHX.h"
#include "cad/model/fonts/TextGlyphs.h"
#include "cad/model/database/DXFEntities.h"
#include "cad/model/database/DXFViewport.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/services/DynamicLibraries.h"
#include "platform/services/GdiPlusLibrary.h"
#include "platform/services/MsImg32Library.h"

#include <algorithm>
#include <cmath>
#include <limits>

Word DXFClipboardFormat = 0;
HPALETTE ColorCubePalette = nullptr;
Integer NominalPictureSize = 0;
// Holds a callable function from the start: the fallback stands in until the system's function is
// found, and again after unregistering. Callers need no null test.
TGradientFillProc GradientFillEntry = &FallbackGradientFill;

namespace {

HMODULE MsImg32 = nullptr;
bool Registered = false;
// The picture being loaded on this thread (nothing reads it but the tests of
// the loaders' clean-up).
thread_local TcdDXFImage* LoadingPicture = nullptr;

// The library is released at once; only the answer whether it can be loaded is kept, in
// GDIPlusAvailable.
bool CheckGDIPlusLibrary() {
  RegisterGdiPlusLibrary();
  HMODULE Library = LoadLibrary("GdiPlus.dll");
  if (!Library) return false;
  FreeLibrary(Library);
  return true;
}

HPALETTE CreateColorCubePalette() {
  LOGPALETTE Palette;
  Palette.palVersion = 0x300;
  Palette.palPalEntry.resize(216);
  for (Integer I = 0; I < 216; ++I) {
    PALETTEENTRY& E = Palette.palPalEntry[static_cast<size_t>(I)];
    // Six steps of 51 per channel, 0 to 255, make 6 * 6 * 6 = 216 entries, with red changing
    // fastest. The entry of the steps r, g, b is r + 6g + 36b, so entry 43 is 51, 51, 51.
    E.peRed = static_cast<Byte>((I % 6) * 51);
    E.peGreen = static_cast<Byte>(((I / 6) % 6) * 51);
    E.peBlue = static_cast<Byte>((I / 36) * 51);
    E.peFlags = 0;
  }
  return CreatePalette(Palette);
}

void BindGradientFill() {
  GradientFillEntry = &FallbackGradientFill;
  RegisterMsImg32Library();
  // The module stays loaded for as long as GradientFillEntry may point into it;
  // UnregisterDXFImageClass frees it and puts the fallback back. If the library or its function is
  // not found, the fallback set above stays.
  MsImg32 = LoadLibrary("msimg32.dll");
  if (!MsImg32) return;
  if (void* Entry = GetProcAddress(MsImg32, "GradientFill"))
    GradientFillEntry = reinterpret_cast<TGradientFillProc>(Entry);
}

// Round to the nearest integer, halves to even (the rounding of the sizes).
Integer RoundHalfEven(Double Value) {
  // Infinities go to the limit of their sign, and NaN to the upper one, because its comparison
  // with 0 is false. The limits below are tested before the cast, since converting a value out of
  // range is undefined. 2.5 gives 2 and 3.5 gives 4.
  if (!std::isfinite(Value)) return Value < 0 ? -2147483647 : 2147483647;
  const Double R = std::nearbyint(Value);
  if (R >= 2147483647.0) return 2147483647;
  if (R <= -2147483647.0) return -2147483647;
  return static_cast<Integer>(R);
}

// Looks at the rotation and scale part only. A matrix that merely shifts counts as identity, as
// the offset row is not compared.
bool IsNotIdentity3x3(const TCADMatrix4x3& M) {
  for (Integer R = 0; R < 3; ++R)
    for (Integer C = 0; C < 3; ++C)
      if (std::fabs(M.M[R][C] - (R == C ? 1.0 : 0.0)) > 1e-6) return true;
  return false;
}

// A layout's matrix; a layout that never got one (all zero) shows its
// block as it stands.
TCADMatrix4x3 LayoutMatrixOf(const TcdDXFLayout* Layout) {
  if (!Layout) return IdentityMatrix4x3();
  const TCADMatrix4x3 M = Layout->LayoutMatrix();
  if (M == TCADMatrix4x3{}) return IdentityMatrix4x3();
  return M;
}

bool SameFile(const std::string& A, const std::string& B) { return ExpandFileName(A) == ExpandFileName(B); }

}  // namespace

bool FallbackGradientFill(HDC Dc, const TRIVERTEX* Vertices, Cardinal VertexCount, const void*, Cardinal,
                          Cardinal) {
  if (!Vertices || VertexCount < 2) return false;
  const TRIVERTEX& A = Vertices[0];
  const TRIVERTEX& B = Vertices[1];
  // Paints no gradient: the rectangle spanned by the first two vertices is filled with the colour
  // of the first. Channels have 16 bits and the upper byte is used, so 0xFF00 becomes 255. Further
  // vertices and the mesh are ignored.
  const COLORREF Color = RGB(static_cast<Byte>(A.Red >> 8), static_cast<Byte>(A.Green >> 8),
                             static_cast<Byte>(A.Blue >> 8));
  HBRUSH Brush = CreateSolidBrush(Color);
  const TRect R{std::min(A.x, B.x), std::min(A.y, B.y), std::max(A.x, B.x), std::max(A.y, B.y)};
  FillRect(Dc, R, Brush);
  DeleteObject(Brush);
  return true;
}

void RegisterDXFImageClass() {
  if (Registered) return;
  Registered = true;
  // The constructor copies this value into each picture, so a picture made before the registration
  // carries 0 unless its class sets a format of its own.
  DXFClipboardFormat = RegisterClipboardFormat("Halvesk DXF Image");
  TPicture::RegisterFileFormat("dxf", "AutoCAD DXF", TcdDXFImage::StaticClass());
  TPicture::RegisterClipboardFormat(DXFClipboardFormat, TcdDXFImage::StaticClass());
  RegisterCADPictureClass(".dxf", [] { return std::unique_ptr<TcdCADPicture>(new TcdDXFImage()); });
  // The palette is created only when there is none, and unregistering deletes it and clears the
  // handle, so a later registration makes a new one.
  if (!ColorCubePalette) ColorCubePalette = CreateColorCubePalette();
  BindGradientFill();
  // The drawings recorded as metafiles play their dashes at the size shown.
  RegisterRecordedDashes();
}

void UnregisterDXFImageClass() {
  if (!Registered) return;
  Registered = false;
  if (MsImg32) FreeLibrary(MsImg32);
  MsImg32 = nullptr;
  GradientFillEntry = &FallbackGradientFill;
  TPicture::UnregisterGraphicClass(TcdDXFImage::StaticClass());
  RegisterCADPictureClass(".dxf", {});
  if (ColorCubePalette) DeleteObject(ColorCubePalette);
  ColorCubePalette = nullptr;
}

// --- Construction -----------------------------------------------------------------------

TcdDXFImage::TcdDXFImage()
    : FRasterPainter(std::make_unique<TcdRasterPainter>(*this)),
      SavedCanvasState(FRasterPainter->SavedCanvasState),
      ViewportClipRegion(FRasterPainter->ViewportClipRegion) {
  GDIPlusAvailable = CheckGDIPlusLibrary();
  ClipboardFormat = DXFClipboardFormat;
  InitEmptyBox(UserBox);
  InitUnitBox(DrawingBox);
  ExtentsBox = DrawingBox;
  LineWeightOverrides = std::make_unique<TStringList>();
  // Named with its class because a virtual call in a constructor does not reach a derived class. A
  // class with another converter replaces this one in its own constructor through AdoptConverter.
  FConverter = TcdDXFImage::NewConverter();
  HookConverterEvents(FConverter);
  // Counted per picture; the destructor gives the use back with ReleaseUser.
  CADGlyphContainer().AddUser();
  FEntityPainter = std::make_unique<TcdEntityPainter>(*this);
  FTextPainter = std::make_unique<TcdTextPainter>(*this);
  FFillPainter = std::make_unique<TcdFillPainter>(*this);
  FPolylinePainter = std::make_unique<TcdPolylinePainter>(*this);
  // Made last, because it is given the painters themselves and not their pointers: all four must
  // exist by now. The same holds for the raster painter in the initialiser list, whose fields two
  // of the members are set up from.
  FVisit = std::make_unique<TcdPictureVisit>(
      *this, *this, *this,
      TcdVisitedDrawing{FConverter, CurrentLayout, DrawingBox, Center, ExtentsBox, CustomExtents, UserBox},
      TcdVisitPainters{*FEntityPainter, *FTextPainter, *FFillPainter, *FRasterPainter});
}

TcdDXFImage::~TcdDXFImage() {
  SnapMode = 0;
  SnapGrid.clear();
  if (FConverter) {
    // The handlers capture this picture, while the converter may live on with another user. They
    // are emptied before the usage is given back, so that none of them can call into a destroyed
    // picture.
    FConverter->OnReadingStarted = nullptr;
    FConverter->OnObjectRead = nullptr;
    FConverter->OnEntitiesBegin = nullptr;
    FConverter->OnEntityCreated = nullptr;
    FConverter->ReleaseUsage();
  }
  FConverter = nullptr;
  CADGlyphContainer().ReleaseUser();
  if (CanvasClipRegion) DeleteObject(CanvasClipRegion);
}

TcdDXFConverter* TcdDXFImage::NewConverter() { return new TcdDXFConverter(); }

// The paint methods from here on only pass the entity to the painter in charge of its kind;
// changes to the drawing itself belong in that painter.
void TcdDXFImage::PaintPoint(TcdDXFEntity* Entity) { FEntityPainter->PaintPoint(Entity); }

void TcdDXFImage::PaintLine(TcdDXFEntity* Entity) { FEntityPainter->PaintLine(Entity); }

void TcdDXFImage::PaintSolid(TcdDXFEntity* Entity) { FEntityPainter->PaintSolid(Entity); }

void TcdDXFImage::Paint3dFace(TcdDXFEntity* Entity) { FEntityPainter->Paint3dFace(Entity); }

void TcdDXFImage::PaintCircle(TcdDXFEntity* Entity) { FEntityPainter->PaintCircle(Entity); }

void TcdDXFImage::PaintArc(TcdDXFEntity* Entity) { FEntityPainter->PaintArc(Entity); }

void TcdDXFImage::PaintSpline(TcdDXFEntity* Entity) { FEntityPainter->PaintSpline(Entity); }

void TcdDXFImage::PaintLeader(TcdDXFEntity* Entity) { FEntityPainter->PaintLeader(Entity); }

void TcdDXFImage::PaintPackedPolylines(TcdDXFEntity* Entity) { FEntityPainter->PaintPackedPolylines(Entity); }

void TcdDXFImage::PaintPackedPolygons(TcdDXFEntity* Entity) { FEntityPainter->PaintPackedPolygons(Entity); }

void TcdDXFImage::DashEdge(TcdDXFEntity* Entity, const TCADPoint3D& A, const TCADPoint3D& B,
                           std::vector<TCADPoint3D>& Out) {
  TcdEntityPainter::DashEdge(Entity, A, B, Out);
}

void TcdDXFImage::PaintText(TcdDXFEntity* Entity) { FTextPainter->Paint(Entity); }

void TcdDXFImage::PaintPolyPolygon(TcdDXFEntity* Entity) { FFillPainter->Paint(Entity); }

void TcdDXFImage::PaintPolyline(TcdDXFEntity* Entity) { FPolylinePainter->Paint(Entity); }

void TcdDXFImage::PaintImageEntity(TcdDXFEntity* Entity) { FRasterPainter->PaintImage(Entity); }

void TcdDXFImage::PaintOleFrame(TcdDXFEntity* Entity) { FRasterPainter->PaintOleFrame(Entity); }

Integer TcdDXFImage::PaintViewport(TcdDXFEntity* Entity) { return FRasterPainter->PaintViewport(Entity); }

void TcdDXFImage::EndViewport(TcdDXFEntity* Entity) { FRasterPainter->EndViewport(Entity); }

void TcdDXFImage::NoteRasterGaps(TcdDXFConverter* Target) { TcdRasterPainter::NoteGaps(Target); }

void TcdDXFImage::PaintPolylineMesh(TcdDXFPolyline* Polyline) { FPolylinePainter->PaintMesh(Polyline); }

void TcdDXFImage::PaintPolyfaceMesh(TcdDXFPolyline* Polyline) { FPolylinePainter->PaintPolyfaceMesh(Polyline); }

void TcdDXFImage::PaintPolylineChain(TcdDXFPolyline* Polyline) { FPolylinePainter->PaintChain(Polyline); }

void TcdDXFImage::FillPolylineWidths(TcdDXFPolyline* Polyline) { FPolylinePainter->FillWidths(Polyline); }

// --- The visit (DXFImageVisit.h) ---------------------------------------------------------

void TcdDXFImage::PrepareViewScale(Integer AWidth, Integer AHeight) { FVisit->PrepareViewScale(AWidth, AHeight); }

void TcdDXFImage::BoxToScreenRect(const TCADBox3D& Box, TRect& Rect) { FVisit->BoxToScreenRect(Box, Rect); }

void TcdDXFImage::PointToUCS(TCADPoint3D& Point) { FVisit->PointToUCS(Point); }

void TcdDXFImage::PaintInRect(TCanvas* Canvas, const TRect& Rect) { FVisit->PaintInRect(Canvas, Rect); }

bool TcdDXFImage::IsEntityDrawable(TcdDXFEntity* Entity) { return FVisit->IsEntityDrawable(Entity); }

bool TcdDXFImage::IsEntityRectVisible(const TRect& Rect) { return FVisit->IsEntityRectVisible(Rect); }

Integer TcdDXFImage::DrawEntityCallback(TcdDXFEntity* Entity) { return FVisit->DrawEntityCallback(Entity); }

bool TcdDXFImage::IsUnderAPixel(TcdDXFEntity* Entity) const { return FVisit->IsUnderAPixel(Entity); }

bool TcdDXFImage::PaintsSelection() const { return FVisit->PaintsSelection(); }

bool TcdDXFImage::PaintsCanvas() const { return FVisit->PaintsCanvas(); }

void TcdDXFImage::RegisterForHitTest(TcdDXFEntity* Entity) { FVisit->RegisterForHitTest(Entity); }

void TcdDXFImage::ForEachPaintTarget(TcdDXFEntity* Entity, const std::function<void(HDC Dc, bool Matrix)>& Action) {
  FVisit->ForEachPaintTarget(Entity, Action);
}

void TcdDXFImage::ApplyColorModeToBrush() { FVisit->ApplyColorModeToBrush(); }

void TcdDXFImage::ApplyColorModeToFontAndPen() { FVisit->ApplyColorModeToFontAndPen(); }

void TcdDXFImage::SetupEntityPen(TcdDXFEntity* Entity) { FVisit->SetupEntityPen(Entity); }

void TcdDXFImage::DrawPointChain(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points) {
  FVisit->DrawPointChain(Entity, Points);
}

void TcdDXFImage::DrawPointChain(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points, bool Close) {
  FVisit->DrawPointChain(Entity, Points, Close);
}

void TcdDXFImage::DrawSegmentPairs(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points) {
  FVisit->DrawSegmentPairs(Entity, Points);
}

void TcdDXFImage::DrawDot(TcdDXFEntity* Entity, const TCADPoint3D& Point) { FVisit->DrawDot(Entity, Point); }

TcdDashWay TcdDXFImage::DashWay(const TcdLines& Lines) const { return FVisit->DashWay(Lines); }

void TcdDXFImage::DrawRecordedDashes(TcdDXFEntity* Entity, const TcdLines& Lines,
                                     const std::vector<TCADPoint3D>& Points, const std::vector<TcdDashPart>& Parts,
                                     const std::vector<Double>* Ways) {
  FVisit->DrawRecordedDashes(Entity, Lines, Points, Parts, Ways);
}

void TcdDXFImage::DrawRecordedHatchRun(TcdDXFEntity* Entity, const TcdHatchRun& Run) {
  FVisit->DrawRecordedHatchRun(Entity, Run);
}

void TcdDXFImage::EndRecordedHatchRuns(bool Record) { FVisit->EndRecordedHatchRuns(Record); }

void TcdDXFImage::DrawRecordedArcLine(TcdDXFEntity* Entity, const TcdLines& Lines,
                                      const std::vector<TCADPoint3D>& Points, const std::vector<TcdBandArc>& Arcs) {
  FVisit->DrawRecordedArcLine(Entity, Lines, Points, Arcs);
}

std::vector<Byte> TcdDXFImage::BandArcsComment(const TcdLines& Lines, const std::vector<TcdBandArc>& Arcs) const {
  return FVisit->BandArcsComment(Lines, Arcs);
}

void TcdDXFImage::DrawRecordedPieces(TcdDXFEntity* Entity, const TcdLines& Lines,
                                     const std::vector<TCADPoint3D>& Pairs) {
  FVisit->DrawRecordedPieces(Entity, Lines, Pairs);
}

void TcdDXFImage::DrawAxesIcon() { FVisit->DrawAxesIcon(); }

TMetafile* TcdDXFImage::ExportToMetafile(Integer AWidth, Integer AHeight) {
  return FVisit->ExportToMetafile(AWidth, AHeight);
}

void TcdDXFImage::CollectSnapPoints(TcdDXFEntity* Entity) { FVisit->CollectSnapPoints(Entity); }

void TcdDXFImage::AddSnapPoint(const TCADPoint3D& Point) { FVisit->AddSnapPoint(Point); }

Integer TcdDXFImage::PaintSimpleEntity(TcdDXFEntity* Entity) { return FVisit->PaintSimpleEntity(Entity); }

Integer TcdDXFImage::PaintCompositeEntity(TcdDXFEntity* Entity) { return FVisit->PaintCompositeEntity(Entity); }

Integer TcdDXFImage::PaintInsert(TcdDXFEntity* Entity) { return FVisit->PaintInsert(Entity); }

Integer TcdDXFImage::PaintDimension(TcdDXFEntity* Entity) { return FVisit->PaintDimension(Entity); }

// An external reference's drawing is a nested picture of its own: its
// entities are visited with its draw mode and fonts.
Integer TcdDXFImage::PaintXref(TcdDXFEntity* Entity) {
  if (PaintsSelection()) RegisterForHitTest(Entity);
  auto* Xref = dynamic_cast<TcdDXFXref*>(Entity);
  auto* Nested = Xref ? dynamic_cast<TcdDXFImage*>(Xref->Picture()) : nullptr;
  // Without a nested picture, or with one that is this picture itself, there is nothing to go down
  // into: the redirection is ended and 0 tells the visit to skip the contents. Going on with
  // itself would not come to an end.
  if (!Nested || Nested == this) {
    EndXref(Entity);
    return 0;
  }
  // The referenced drawing's entities use its own stroke fonts; its draw
  // mode follows this picture's for the paint.
  Nested->DrawMode = GetDrawMode();
  FDrawModeOwner = Nested;
  // These functions keep a bare pointer to the nested picture, so they may be used only until
  // EndXref clears them. While they are set, draw mode and stroke fonts are read from that picture
  // and a changed draw mode is written to it.
  DrawModeGetter = [Nested] { return Nested->DrawMode; };
  DrawModeSetter = [Nested](Byte Value) { Nested->DrawMode = Value; };
  FontListGetter = [Nested]() -> TcdSHXFontList* {
    return Nested->Converter() ? Nested->Converter()->SHXFonts() : nullptr;
  };
  // The referenced drawing's entities are visited next (EndXref ends it).
  return 1;
}

void TcdDXFImage::EndXref(TcdDXFEntity*) {
  // The draw mode may have been changed through the setter while the reference was visited, so it
  // is brought back. When PaintXref found nothing to visit there may be no owner, and the mode
  // stays as it is.
  if (FDrawModeOwner) DrawMode = FDrawModeOwner->DrawMode;
  FDrawModeOwner = nullptr;
  DrawModeGetter = nullptr;
  DrawModeSetter = nullptr;
  FontListGetter = nullptr;
}

void TcdDXFImage::HookConverterEvents(TcdDXFConverter* Target) {
  if (!Target) return;
  Target->SetTextDecoder(&DrawingTextDecoder());
  // Each handler captures this picture. Whoever lets go of a hooked converter that may outlive the
  // picture has to empty the handlers first, as the destructor and a failed load do.
  Target->OnEntityCreated = [this](TcdDXFEntity* E) { IgnoreEntityEvent(E); };
  Target->OnReadingStarted = [this](TcdDXFConverter* C) { OnReadingBegins(C); };
  Target->OnObjectRead = [this](TcdDXFConverter* C) { OnReadingStep(C); };
  Target->OnEntitiesBegin = [this](TcdDXFConverter* C) { OnEntitiesBegin(C); };
}

// Takes over the usage the caller holds on Fresh and adds none, unlike TakeSettingsFrom, which
// shares a converter and counts it. Handing in the present converter must change nothing, or the
// release below would drop the one still in use.
void TcdDXFImage::AdoptConverter(TcdDXFConverter* Fresh) {
  if (Fresh == FConverter) return;
  TcdDXFConverter* Old = FConverter;
  FConverter = Fresh;
  // The layout belongs to the old converter and may go with it. RefreshCurrentLayout chooses one
  // again, the model layout when none is set.
  CurrentLayout = nullptr;
  if (Old) {
    // A converter shared with another picture keeps that picture's events.
    Old->ReleaseUsage();
  }
}

// --- Loading --------------------------------------------------------------------------------

void TcdDXFImage::LoadPictureFile(const std::string& FileName) {
  if (Loading()) throw EInvalidOperation("A drawing is being loaded into this picture already");
  // An open failure reaches the caller as it is; the picture is untouched.
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyNone);
  // The name makes ReadPictureStream treat the stream as a file: it sets the file chain and the
  // font folder and allows reading in pieces. The guard clears it on every way out, so that a
  // later load from a plain stream is not taken for this file.
  FLoadingFileName = FileName;
  TScopeGuard Forget([&] { FLoadingFileName.clear(); });
  try {
    ReadPictureStream(&Stream);
  } catch (EAbort&) {
    throw;
  } catch (Exception& E) {
    // The name is put in front only once. An error that already begins with this file name keeps
    // its text.
    if (E.Message().rfind(FileName + ": ", 0) != 0) E.SetMessage(FileName + ": " + E.Message());
    throw;
  } catch (const std::bad_alloc&) {
    // The drawing read so far is freed by now: there is room for the message.
    throw EOutOfMemory(OutOfMemoryReadingMessage(FileName, Stream.Size()));
  }
}

void TcdDXFImage::ReadConverterSource(TcdDXFConverter* Target) {
  TcdDXFLoad Read(Target);
  TdxfReader Reader(Target);
  Reader.SetPieceSource(FPieceSource);
  // Runs even when ReadAll throws. In that case ReadPictureStream puts the earlier comment back,
  // so the new one lasts only with an adopted drawing.
  TScopeGuard KeepComment([&] { Comment = Reader.Comment(); });
  Reader.ReadAll();
}

// Reads into a converter of its own while the present drawing stays in FConverter. Until Adopted
// is set, every exception leads through CleanUp, which drops the new converter and restores
// comment and status text; only then does AdoptConverter exchange the drawings.
void TcdDXFImage::ReadPictureStream(TStream* Stream) {
  if (Loading()) throw EInvalidOperation("A drawing is being loaded into this picture already");
  TcdDXFConverter* Fresh = NewConverter();
  FLoadingConverter = Fresh;
  FLoadCancelled = false;
  // Loads can nest on one thread, so the picture that was loading before is remembered and put
  // back afterwards.
  TcdDXFImage* PreviousLoading = LoadingPicture;
  LoadingPicture = this;
  const std::string SavedComment = Comment;
  const std::string SavedStatus = StatusText;
  bool Adopted = false;
  TScopeGuard CleanUp([&] {
    LoadingPicture = PreviousLoading;
    FLoadingConverter = nullptr;
    if (!Adopted) {
      // The drawing goes first: out of memory, the texts below may need room.
      Fresh->OnReadingStarted = nullptr;
      Fresh->OnObjectRead = nullptr;
      Fresh->OnEntitiesBegin = nullptr;
      Fresh->OnEntityCreated = nullptr;
      Fresh->ReleaseUsage();
      Comment = SavedComment;
      StatusText = SavedStatus;
    }
  });
  // References and images are found beside the drawing: the model reads
  // the drawing's folder from its file chain (set by a referencing drawing
  // before the load, else this file alone).
  if (!FLoadingFileName.empty()) {
    // A chain that ends in this file was prepared by a referring drawing and is kept: with {A, B},
    // loading B keeps both, while loading C starts again with {C}. More than one entry means there
    // is a referrer, and only then is the library of references shared.
    std::vector<std::string> Chain = FConverter ? FConverter->FileChain() : std::vector<std::string>{};
    if (Chain.empty() || !SameFile(Chain.back(), FLoadingFileName))
      Chain = {FLoadingFileName};
    else if (FConverter && Chain.size() > 1)
      Fresh->SetXrefLibrary(FConverter->XrefLibrary());  // a referenced drawing shares its referrer's loads
    Fresh->SetFileChain(Chain);
    const std::string Folder = ExtractFilePath(ExpandFileName(FLoadingFileName));
    if (TcdSHXFontList* Fonts = Fresh->SHXFonts()) {
      const auto& Paths = Fonts->SearchPaths();
      // The drawing's own folder is searched before the other folders, and it is not entered
      // twice.
      if (std::find(Paths.begin(), Paths.end(), Folder) == Paths.end()) Fonts->InsertSearchPath(0, Folder);
    }
  } else if (FConverter) {
    // A stream has no file name, so the chain of the present drawing is carried over and
    // references are still looked for from the same place.
    Fresh->SetFileChain(FConverter->FileChain());
    if (FConverter->FileChain().size() > 1) Fresh->SetXrefLibrary(FConverter->XrefLibrary());
  }
  HookConverterEvents(Fresh);
  StatusText = sCADLoadingFile;
  // Reading starts at the beginning, wherever the caller left the stream.
  if (Stream) Stream->SetPosition(0);
  // A file is read in pieces and not kept: the file stands for the source.
  const bool InPieces = Stream && !FLoadingFileName.empty() && ReadsSourceInPieces();
  TDateTime Age = 0;
  // When the age of the file cannot be read, the source is copied instead. In pieces, the caller's
  // stream has to stay open until ReadConverterSource is done; the guard below then forgets it,
  // after a failure too.
  if (InPieces && FileAge(FLoadingFileName, Age)) {
    KeepSourceFile(*Fresh, FLoadingFileName, Stream->Size(), Age);
    FPieceSource = Stream;
  } else {
    KeepSourceCopy(*Fresh, Stream);
  }
  TScopeGuard NoPieces([&] { FPieceSource = nullptr; });
  try {
    ReadConverterSource(Fresh);
  } catch (const Exception&) {
    // A load stopped early may end in any error: the user asked for it.
    if (FLoadCancelled) throw EAbort("Loading the drawing was cancelled");
    throw;
  }
  // A stopped load may also return without an error, leaving a drawing that is only partly read.
  // The flag and the note are therefore checked here, before the new converter can be adopted.
  if (FLoadCancelled || Fresh->LoadNotes().Find(DxfNoteStopped)) throw EAbort("Loading the drawing was cancelled");
  Fresh->NoteMissingFonts();
  NoteRasterGaps(Fresh);
  // The drawing is complete: it replaces the shown one.
  Adopted = true;
  // Adopted is set before this call: from here on the picture owns the converter, and CleanUp must
  // not release it even if one of the next steps throws.
  AdoptConverter(Fresh);
  // -1 means not read yet, so that GetMetricFlag asks the header of the new drawing instead of
  // answering for the old one.
  FMetricFlag = -1;
  TakeViewSettings(FConverter);
  RefreshCurrentLayout();
}

void TcdDXFImage::SavePictureFile(const std::string& FileName) {
  TAtomicFileStream Stream(FileName);
  // An exception while writing skips the Commit.
  WritePictureStream(&Stream);
  Stream.Commit();
}

void TcdDXFImage::WritePictureStream(TStream* Stream) {
  if (!FConverter || !Stream) return;
  // Copies the source the drawing was loaded from; the model is not turned back into a file here.
  FConverter->CopySourceTo(Stream);
}

void TcdDXFImage::RestartSourceReading() {
  if (FLoadingConverter) {
    // During a load this is a request to stop: ReadPictureStream sees the flag and ends with
    // EAbort, whatever the reading itself returns or throws. Without a load, only the shown
    // converter is told to begin again.
    FLoadCancelled = true;
    FLoadingConverter->BeginReading();
  } else if (FConverter) {
    FConverter->BeginReading();
  }
}

void TcdDXFImage::TakeViewSettings(TcdDXFConverter* Source) {
  if (!Source) return;
  ViewDirection = Source->ViewDirection();
  ViewTwist = Source->ViewTwistAngle();
}

void TcdDXFImage::SetOwnsSourceStream(bool Value) {
  // Only false does anything: the converter lets its source go. ExportClipboardData hands out
  // nothing when HasSource answers no.
  if (FConverter && !Value) FConverter->ReleaseSource();
}

// --- Settings copies ---------------------------------------------------------------------------

void TcdDXFImage::TakeSettingsFrom(TPersistent* Source) {
  auto* Other = dynamic_cast<TcdDXFImage*>(Source);
  if (!Other) {
    TGraphic::Assign(Source);
    return;
  }
  if (Other == this) return;
  if (Other->FConverter != FConverter) {
    // Both pictures then show the same converter. The other's usage is counted before the old one
    // is released. CurrentLayout, copied further down, points into this converter and is valid
    // only together with it.
    if (Other->FConverter) Other->FConverter->AddUsage();
    if (FConverter) FConverter->ReleaseUsage();
    FConverter = Other->FConverter;
  }
  std::copy(std::begin(Other->Extents), std::end(Other->Extents), std::begin(Extents));
  Center = Other->Center;
  TextCharset = Other->TextCharset;
  LineWeightOverrides->Assign(Other->LineWeightOverrides.get());
  CurrentLayout = Other->CurrentLayout;
  DrawingBox = Other->DrawingBox;
  ViewDirection = Other->ViewDirection;
  ViewTwist = Other->ViewTwist;
  Comment = Other->Comment;
  SetBackgroundColor(Other->BackgroundColor);
  SetSingleColor(Other->SingleColor);
  ShowDimensions = Other->ShowDimensions;
  UserBox = Other->UserBox;
  SetColorMode(Other->ColorMode);
  SetCustomExtents(Other->CustomExtents.get());
  ShowTexts = Other->ShowTexts;
  SetNativeArcs(Other->NativeArcs);
  BorderSize = Other->BorderSize;
  BorderType = Other->BorderType;
  FixedScale = !Other->FixedScale;  // so that the setter applies it
  // Runs through SetCurrentLayout and so computes the extents anew from the layout, user box and
  // border; these must have been copied by now. Without a layout nothing is computed and the
  // extents copied above stand.
  SetFixedScaleFlag(Other->FixedScale);
  RecomputeScale();
  Changed(this);
}

void TcdDXFImage::CopyInto(TPersistent* Dest) {
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Dest)) {
    // One pixel per unit would ask gigabytes for a plan in metres: the
    // longer side is capped, the aspect kept.
    Double W = std::max(1, ReportWidth());
    Double H = std::max(1, ReportHeight());
    const Double Longer = std::max(W, H);
    // Both sides are multiplied by the same factor: if the limit were 4000, a drawing of 20000 x
    // 5000 would become 4000 x 1000.
    if (Longer > DXFImageMaxBitmapSide) {
      W = W * DXFImageMaxBitmapSide / Longer;
      H = H * DXFImageMaxBitmapSide / Longer;
    }
    // A very long and thin drawing can round to 0 on its short side, and a bitmap needs at least
    // one pixel.
    const Integer BW = std::max(1, RoundHalfEven(W));
    const Integer BH = std::max(1, RoundHalfEven(H));
    try {
      Bitmap->SetSize(BW, BH);
    } catch (Exception& E) {
      throw EInvalidGraphic("Cannot make a bitmap of " + std::to_string(BW) + " x " + std::to_string(BH) +
                            " pixels for the drawing: " + E.Message());
    }
    // Catches a bitmap that did not take the size without throwing; painting would otherwise go on
    // with the wrong measures.
    if (Bitmap->Width() != BW || Bitmap->Height() != BH)
      throw EInvalidGraphic("Cannot make a bitmap of " + std::to_string(BW) + " x " + std::to_string(BH) +
                            " pixels for the drawing");
    TCanvas* C = Bitmap->Canvas();
    C->Brush()->SetColor(clWhite);
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(TRect{0, 0, BW, BH});
    PaintInRect(C, TRect{0, 0, BW, BH});
    return;
  }
  if (auto* Meta = dynamic_cast<TMetafile*>(Dest)) {
    DrawImageIntoMetafile(this, Meta);
    return;
  }
  TGraphic::AssignTo(Dest);
}

// --- Layouts, boxes and sizes -----------------------------------------------------------------

void TcdDXFImage::RefreshCurrentLayout() {
  if (!FConverter) return;
  // 255 and 1 are the Windows character sets OEM_CHARSET and DEFAULT_CHARSET.
  TextCharset = FConverter->IsOEMText() ? 255 : 1;
  FConverter->PrepareViewAndLayouts();
  TcdDXFLayout* Layout = CurrentLayout;
  // A layout dropped by the preparation is no longer there.
  bool Present = false;
  // The old pointer is only compared here, not followed, because its layout may have been freed by
  // the preparation above.
  for (Integer I = 0; I < FConverter->LayoutCount(); ++I)
    if (FConverter->LayoutAt(I) == Layout) Present = true;
  if (!Present) Layout = nullptr;
  // Called even when the layout is the same as before, since this is what measures its box again.
  // The setters for texts and dimensions count on that.
  SetCurrentLayout(Layout ? Layout : FConverter->ModelLayout());
}

void TcdDXFImage::SetCurrentLayout(TcdDXFLayout* Layout) {
  if (OnLayoutChanging) OnLayoutChanging(this);
  CurrentLayout = Layout;
  TCADBox3D Box;
  // Stays empty when there is no layout; SetDrawingBox then falls back to the unit extents.
  InitEmptyBox(Box);
  bool Transform = true;
  if (Layout) {
    // Written to the converter, so every picture that shares the converter sees the change.
    if (FConverter) FConverter->PaperSpace = Layout->IsModel() ? 0 : 1;
    Layout->GetEntityBox(Box);
    Transform = Layout->Mode() != 2;
  }
  SetDrawingBox(Box, Transform);
  if (OnLayoutChanged) OnLayoutChanged(this);
}

void TcdDXFImage::SetDrawingBox(const TCADBox3D& Box, bool Transform) {
  auto UnitExtents = [this] {
    InitUnitBox(DrawingBox);
    Extents[0] = 1;
    Extents[1] = 0;
    Extents[2] = 1;
    Extents[3] = 0;
    Extents[4] = 0;
    Extents[5] = 0;
  };
  if (IsEmptyBox(Box)) {
    UnitExtents();
    ThinBoxWidening[0] = ThinBoxWidening[1] = 0;
    RecomputeScale();
    Changed(this);
    return;
  }
  // A user box replaces the one passed in, but only when the latter is not empty: an empty drawing
  // has already been given unit extents above.
  TCADBox3D Q = IsEmptyBox(UserBox) ? Box : UserBox;
  // Taken before the transformation, so it is in the coordinates of the drawing and not of the
  // view.
  Center = {(Q.x1 + Q.x2) * 0.5, (Q.y1 + Q.y2) * 0.5, (Q.z1 + Q.z2) * 0.5};
  if (Transform) {
    TCADMatrix4x3 M;
    GetViewMatrix(M);
    TransformBoxByMatrix(Q, M);
  }
  Double MX = 0, MY = 0;
  // Keeps the box without the border; the border and the widening of thin boxes go into Extents
  // only.
  DrawingBox = Q;
  if (!FixedScale) {
    if (BorderType == 0) {
      // Type 0 is a border in drawing units, type 1 a share of the size: 0.05 on a width of 200
      // adds 10 on each side. With a fixed scale there is no border at all.
      MX = MY = std::fabs(BorderSize);
    } else if (BorderType == 1) {
      MX = BorderSize * (Q.x2 - Q.x1);
      MY = (Q.y1 - Q.y2) * BorderSize;
    }
    // Written with a negation so that NaN is caught together with negative values.
    if (!(MX >= 0)) MX = 1.0;
    if (!(MY >= 0)) MY = 1.0;
  }
  if (IsEmptyBox(Q)) {
    UnitExtents();
  } else {
    // The order is right, left, top, bottom, then the greater and the smaller z. In these boxes y1
    // is the top and y2 the bottom, which is why the border is added to y1 and taken from y2.
    Extents[0] = Q.x2 + MX;
    Extents[2] = Q.y1 + MY;
    Extents[4] = Q.z2;
    Extents[1] = Q.x1 - MX;
    Extents[3] = Q.y2 - MY;
    Extents[5] = Q.z1;
  }
  ThinBoxWidening[0] = ThinBoxWidening[1] = 0;
  if (SquareThinBoxes) {
    const Double W = std::fabs(Extents[0] - Extents[1]);
    const Double H = std::fabs(Extents[2] - Extents[3]);
    // A box more than 16 times as long as it is wide is widened to a square: 10 x 200 has a ratio
    // of 20, so 95 is added on both sides and it becomes 200 x 200. Testing for 0 first keeps the
    // division from running on a zero width. ThinBoxWidening records the amount added per side.
    if (W == 0 || H / W > 16) {
      const Double DX = (H - W) / 2;
      Extents[1] -= DX;
      Extents[0] += DX;
      ThinBoxWidening[0] = DX;
    } else if (H == 0 || W / H > 16) {
      const Double DY = (W - H) / 2;
      Extents[2] += DY;
      Extents[3] -= DY;
      ThinBoxWidening[1] = DY;
    }
  }
  RecomputeScale();
  Changed(this);
}

void TcdDXFImage::RecomputeScale() {
  // Built from Extents even when custom extents are set; those count only for the width and height
  // below, and so for the scale.
  ExtentsBox = {Extents[1], Extents[2], Extents[5], Extents[0], Extents[3], Extents[4]};
  Double A = ExtentsWidth();
  Double B = ExtentsHeight();
  // A side of zero would divide by zero below. The tiny value gives a huge scale instead, which
  // Limit then cuts back.
  if (A == 0) A = 1e-20;
  if (B == 0) B = 1e-20;
  const Double Big = std::max(A, B);
  const Double Small = std::min(A, B);
  // Drawings smaller than 10 units on both sides get a fixed 10 pixels per unit. The negated test
  // sends NaN the same way.
  if (!(Big >= 10)) {
    PixelScale = 10.0;
    return;
  }
  const Double Limit = 32767.0 / Big;
  // The shorter side is to get the nominal size: for 1000 x 500 and a nominal size of 2000 the
  // scale is 4. A nominal size of 0 gives 0, which is raised to 1.
  PixelScale = NominalPictureSize / Small;
  if (PixelScale < 1) PixelScale = 1.0;
  // The last word, even over the minimum of 1: a longer side of 100000 gets 0.32767, so that it
  // stays within 32767 pixels.
  if (PixelScale > Limit) PixelScale = Limit;
}

void TcdDXFImage::SetCustomExtents(const TCADBox3D* Box) {
  // Keeps a copy, so the caller's box need not outlive the call. Null goes back to the extents of
  // the drawing.
  if (Box) CustomExtents = std::make_unique<TCADBox3D>(*Box);
  else CustomExtents.reset();
  RecomputeScale();
}

Double TcdDXFImage::ExtentsWidth() const {
  if (CustomExtents) return CustomExtents->x2 - CustomExtents->x1;
  return Extents[0] - Extents[1];
}

Double TcdDXFImage::ExtentsHeight() const {
  // y1 is the top edge, hence y1 - y2 gives a positive height.
  if (CustomExtents) return CustomExtents->y1 - CustomExtents->y2;
  return Extents[2] - Extents[3];
}

namespace {
// Round(Size + 0.5), halves to even; the product is taken to a millionth
// first, so that 32767 / W x W counts as 32767.
Integer ReportedSize(Double Size) {
  if (std::isfinite(Size) && std::fabs(Size) < 1e12) Size = std::nearbyint(Size * 1e6) / 1e6;
  // A whole size lands on a half and goes to the even neighbour: 100 becomes 100.5 and then 100,
  // 101 becomes 101.5 and then 102. A size of 0 ends as 0 and is raised to 1, so that no picture
  // reports an empty side.
  const Integer R = RoundHalfEven(Size + 0.5);
  return R == 0 ? 1 : R;
}
}  // namespace

Integer TcdDXFImage::ReportWidth() const {
  return ReportedSize(ExtentsWidth() * PixelScale);
}

Integer TcdDXFImage::ReportHeight() const {
  return ReportedSize(ExtentsHeight() * PixelScale);
}


void TcdDXFImage::GetViewMatrix(TCADMatrix4x3& Matrix) const {
  Matrix = LayoutMatrixOf(CurrentLayout);
  // The view of the drawing applies to the model layout, or when no layout is set. A paper layout
  // is shown with its own matrix alone.
  if (FConverter && (!CurrentLayout || CurrentLayout->IsModel()))
    Matrix = MultiplyAffine(FConverter->ViewMatrix(), Matrix);
}

bool TcdDXFImage::HasViewTransform() const {
  if (IsNotIdentity3x3(LayoutMatrixOf(CurrentLayout))) return true;
  return FConverter && IsNotIdentity3x3(FConverter->ViewMatrix());
}

void TcdDXFImage::BuildViewMatrix() {
  TCADMatrix4x3& M = DrawParams.Matrix;
  // The centre is moved to the origin and back: the offset row goes.
  M.M[3][0] = M.M[3][1] = M.M[3][2] = 0;
  // y changes its sign because it grows upwards in the drawing and downwards on the screen. The
  // matrix is scaled in place, so it has to be set afresh before each call; a second call would
  // scale it twice.
  const Double S[3] = {ScaleFactors.x, -ScaleFactors.y, ScaleFactors.z};
  for (Integer R = 0; R < 4; ++R)
    for (Integer C = 0; C < 3; ++C) M.M[R][C] *= S[C];
}

void TcdDXFImage::GetBoxForPlane(Integer Mode, TCADBox3D& Box) const {
  TCADBox3D B;
  InitEmptyBox(B);
  if (CurrentLayout) CurrentLayout->GetEntityBox(B);
  Box = B;
  // Exchanges x and z. Modes other than 1 and 2 get the box of the layout unchanged.
  if (Mode == 1) {
    Box.x1 = B.z1;
    Box.x2 = B.z2;
    Box.z1 = B.x1;
    Box.z2 = B.x2;
  } else if (Mode == 2) {
    // Exchanges y and z with their ends crossed, since y1 is the greater end but z1 the smaller.
    // With y from 10 down to 0 and z from 0 to 3, the result has y1 = 3, y2 = 0, z1 = 0 and z2 =
    // 10.
    Box.y1 = B.z2;
    Box.y2 = B.z1;
    Box.z1 = B.y2;
    Box.z2 = B.y1;
  }
}

bool TcdDXFImage::GetMetricFlag() {
  if (FMetricFlag < 0 && FConverter) FMetricFlag = FConverter->Header().MEASUREMENT ? 1 : 0;
  return FMetricFlag != 0;
}

Integer TcdDXFImage::GetMeasurementKind() const {
  if (!FConverter) return 0;
  return FConverter->Header().MEASUREMENT ? 2 : 1;
}

Integer TcdDXFImage::ResolveEntityColor(TcdDXFEntity* Entity, TcdDXFInsert* Insert) const {
  return EffectiveEntityColor(Entity, Insert);
}

// Collects the referenced drawings one level down, one entry for each block that refers to one. A
// drawing may thus occur twice, or be this picture itself, which the callers leave out.
std::vector<TcdDXFImage*> TcdDXFImage::NestedPictures() const {
  std::vector<TcdDXFImage*> Result;
  if (!FConverter) return Result;
  if (TcdDXFSection* Blocks = FConverter->Blocks())
    for (Integer I = 0; I < Blocks->CountChildEntities(); ++I)
      if (auto* Block = dynamic_cast<TcdDXFBlock*>(Blocks->ChildEntityAt(I)))
        if (TcdDXFXref* Xref = Block->Xref())
          if (auto* Picture = dynamic_cast<TcdDXFImage*>(Xref->Picture())) Result.push_back(Picture);
  return Result;
}

// --- Clipboard ------------------------------------------------------------------------------------

void TcdDXFImage::ImportClipboardData(Word Format, NativeUInt Data, HPALETTE) {
  // The exact bytes of the drawing travel under the private format; the
  // plain text the desktop's clipboard carries may have been re-encoded.
  if (Format != ClipboardFormat || Data == 0) throw EInvalidGraphic("Invalid DXF data");
  auto* Handle = reinterpret_cast<HGLOBAL>(Data);
  // An empty memory block is refused before any reading starts.
  if (GlobalSize(Handle) == 0) throw EInvalidGraphic("Invalid DXF data");
  TClipboardStream Stream(Handle);
  // Goes through the ordinary load, so data that cannot be read leaves the shown drawing in place.
  ReadPictureStream(&Stream);
}

void TcdDXFImage::ExportClipboardData(Word& Format, NativeUInt& Data, HPALETTE& APalette) {
  // Cleared first: on each early return the caller finds format 0 and no data, which means there
  // is nothing to put on the clipboard.
  Format = 0;
  Data = 0;
  APalette = nullptr;
  if (!FConverter || !FConverter->HasSource()) return;
  TClipboardStream Stream;
  WritePictureStream(&Stream);
  // The memory is taken out of the stream, so that it outlives the stream and can be handed to the
  // caller.
  HGLOBAL Handle = Stream.DetachGlobalHandle();
  if (!Handle) return;
  Format = ClipboardFormat;
  Data = reinterpret_cast<NativeUInt>(Handle);
}

// --- Settings that walk the nested pictures or change the layout ------------------------------

void TcdDXFImage::SetShowDimensions(bool Value) {
  if (ShowDimensions == Value) return;
  // References may refer to one another: the walk stops at a depth.
  if (FSettingsDepth >= DXFImageMaxNesting) return;
  // Set before the walk: when references form a ring, the walk returns to a picture that already
  // has the value and ends there by the first test.
  ShowDimensions = Value;
  ++FSettingsDepth;
  TScopeGuard Depth([this] { --FSettingsDepth; });
  for (TcdDXFImage* Nested : NestedPictures())
    if (Nested != this) Nested->SetShowDimensions(Value);
  // Comes after the nested pictures have changed, because the box of the layout is measured again
  // here.
  RefreshCurrentLayout();
}

void TcdDXFImage::SetShowTexts(bool Value) {
  if (ShowTexts == Value) return;
  // The same order as in SetShowDimensions applies: test, set, walk, then measure.
  if (FSettingsDepth >= DXFImageMaxNesting) return;
  ShowTexts = Value;
  ++FSettingsDepth;
  TScopeGuard Depth([this] { --FSettingsDepth; });
  for (TcdDXFImage* Nested : NestedPictures())
    if (Nested != this) Nested->SetShowTexts(Value);
  RefreshCurrentLayout();
}

void TcdDXFImage::SetFixedScaleFlag(bool Value) {
  if (FixedScale == Value) return;
  FixedScale = Value;
  // SetDrawingBox leaves out the border while the scale is fixed, so setting the same layout again
  // brings the extents into line with the new flag.
  if (CurrentLayout) SetCurrentLayout(CurrentLayout);
}

void TcdDXFImage::SetUserBox(const TCADBox3D& Box) {
  UserBox = Box;
  // An empty box takes the user's choice back, and the box of the layout itself is used again.
  // UserBox has to be assigned before, since SetDrawingBox reads it.
  if (IsEmptyBox(Box)) {
    TCADBox3D Own;
    InitEmptyBox(Own);
    bool Transform = true;
    if (CurrentLayout) {
      CurrentLayout->GetEntityBox(Own);
      Transform = CurrentLayout->Mode() != 2;
    }
    SetDrawingBox(Own, Transform);
  } else {
    SetDrawingBox(UserBox, true);
  }
  Changed(this);
}

// --- Progress -----------------------------------------------------------------------------------

void TcdDXFImage::ReportProgress(TProgressStage Stage) {
  if (!OnProgress()) return;
  // During a load FConverter is still the old drawing, so the progress is asked of the one being
  // read.
  TcdDXFConverter* C = FLoadingConverter ? FLoadingConverter : FConverter;
  Byte Percent = 0;
  if (C) {
    const Int64 Total = C->ProgressTotal();
    const Int64 Position = C->ProgressPosition();
    // An unknown total or a position of 0 gives 0 percent; 250 of 1000 gives 25. The min keeps a
    // position past the total at 100.
    if (Total > 0 && Position > 0) Percent = static_cast<Byte>(std::min<Int64>(100, Position * 100 / Total));
  }
  NotifyProgress(this, Stage, Percent, false, TRect{0, 0, 0, 0}, StatusText);
}

void TcdDXFImage::OnReadingBegins(TcdDXFConverter*) { ReportProgress(psStarting); }

void TcdDXFImage::OnReadingStep(TcdDXFConverter*) { ReportProgress(psRunning); }

void TcdDXFImage::OnEntitiesBegin(TcdDXFConverter*) {
  if (!OnProgress()) return;
  ReportProgress(psEnding);
  // Changed after the report, so the report just sent still carries the old text and the next ones
  // the new.
  StatusText = sCADLoadingEntities;
}

void TcdDXFImage::ExportStep(Int64 Done, Int64 Total) {
  // Stored ahead of the early returns, because EntityStep repeats the last counts.
  ExportDone = Done;
  ExportTotal = Total;
  if (!OnProgress() || !ProgressEnabled) return;
  // Clearing the low 8 bits makes all calls within the same 256 milliseconds look alike: 768 to
  // 1023 give 768. Only the first of them reports, unless every step is asked for.
  const Integer Tick = static_cast<Integer>(GetTickCount() & ~Cardinal(0xFF));
  if (!ReportEveryReadingStep && Tick == LastProgressTick) return;
  LastProgressTick = Tick;
  // As while reading: windows are painted, no command starts, and Escape
  // stops the export; what was drawn so far is dropped by the caller.
  if (Application && Application->ProcessPaintMessages()) throw EAbort("Drawing the picture was cancelled");
  const Byte Percent = Total > 0 ? static_cast<Byte>(std::clamp<Int64>(Done * 100 / Total, 0, 100)) : 0;
  // Goes to the base class directly: NotifyProgress answers Escape by stopping a load, while an
  // export is ended by the exception above.
  TGraphic::Progress(this, psRunning, Percent, false, TRect{0, 0, 0, 0}, StatusText);
}

void TcdDXFImage::EntityStep() {
  if (DrawingToMetafile) ExportStep(ExportDone, ExportTotal);
}

void TcdDXFImage::ExportEnd() {
  if (!OnProgress() || !ProgressEnabled) return;
  // Asked once more without the time limit, so that Escape pressed after the last reported step
  // still counts.
  if (Application && Application->ProcessPaintMessages()) throw EAbort("Drawing the picture was cancelled");
}

void TcdDXFImage::NotifyProgress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow,
                                 const TRect& R, const std::string& Msg) {
  if (!ProgressEnabled) return;
  const Integer Tick = static_cast<Integer>(GetTickCount() & ~Cardinal(0xFF));
  // Only running steps are thinned out; the start and the end of a load get through even within
  // the same 256 milliseconds.
  if (Stage == psRunning && !ReportEveryReadingStep && Tick == LastProgressTick) return;
  LastProgressTick = Tick;
  // Windows are painted while the drawing is read, but no command may start:
  // only Escape gets through, and it stops the load.
  if (Application && Application->ProcessPaintMessages()) RestartSourceReading();
  TGraphic::Progress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}
