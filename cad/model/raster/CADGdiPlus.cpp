// The GDI+ binding: loading, start-up and shut-down, and the wrappers.
#include "cad/model/raster/CADGdiPlus.h"

#include "platform/services/DynamicLibraries.h"
#include "platform/services/GdiPlusLibrary.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

using namespace gdiplus;

namespace {

// The entry points this binding calls, in the order of its table.
enum TSlot : size_t {
  // The position of a slot is its index in both SlotNames and Entries, so a new entry point has to
  // be added at the same place in the enum and in the name table, before SlotCount.
  sAlloc, sFree, sStartup, sShutdown,
  sCreateImageAttributes, sDisposeImageAttributes, sSetImageAttributesColorKeys,
  sCreateMatrix2, sDeleteMatrix, sTranslateMatrix, sRotateMatrix,
  sDisposeImage, sCreateBitmapFromStream, sCreateBitmapFromStreamICM, sCreateBitmapFromGdiDib,
  sCreateMetafileFromEmf,
  sDeleteBrush, sCloneBrush, sCreateSolidFill, sCreateLineBrushFromRectI, sCreateLineBrushI, sSetLineBlend,
  sMultiplyLineTransform, sCreatePathGradientFromPath, sSetPathGradientCenterColor, sGetPathGradientPointCount,
  sSetPathGradientSurroundColorsWithCount, sSetPathGradientCenterPointI,
  sCreatePath, sDeletePath, sSetPathFillMode, sStartPathFigure, sAddPathEllipseI,
  sCreateFromHDC, sDeleteGraphics, sSetInterpolationMode, sSetPageUnit, sFillRectangleI, sFillPath,
  sDrawImagePointsI, sDrawImagePointsRectI,
  SlotCount
};

// LoadGDIPlus looks these names up by slot number. Two swapped names would load without complaint,
// and CallSlot would then call one function with the arguments of another.
const char* const SlotNames[SlotCount] = {
    "GdipAlloc", "GdipFree", "GdiplusStartup", "GdiplusShutdown",
    "GdipCreateImageAttributes", "GdipDisposeImageAttributes", "GdipSetImageAttributesColorKeys",
    "GdipCreateMatrix2", "GdipDeleteMatrix", "GdipTranslateMatrix", "GdipRotateMatrix",
    "GdipDisposeImage", "GdipCreateBitmapFromStream", "GdipCreateBitmapFromStreamICM", "GdipCreateBitmapFromGdiDib",
    "GdipCreateMetafileFromEmf",
    "GdipDeleteBrush", "GdipCloneBrush", "GdipCreateSolidFill", "GdipCreateLineBrushFromRectI",
    "GdipCreateLineBrushI", "GdipSetLineBlend", "GdipMultiplyLineTransform", "GdipCreatePathGradientFromPath",
    "GdipSetPathGradientCenterColor", "GdipGetPathGradientPointCount", "GdipSetPathGradientSurroundColorsWithCount",
    "GdipSetPathGradientCenterPointI",
    "GdipCreatePath", "GdipDeletePath", "GdipSetPathFillMode", "GdipStartPathFigure", "GdipAddPathEllipseI",
    "GdipCreateFromHDC", "GdipDeleteGraphics", "GdipSetInterpolationMode", "GdipSetPageUnit", "GdipFillRectangleI",
    "GdipFillPath", "GdipDrawImagePointsI", "GdipDrawImagePointsRectI"};

constexpr Integer ErrorModuleNotFound = 126;  // the system's code for a library that cannot be loaded

// Holds the library and what was obtained from it. Status is -1 when nothing is loaded, 0 when the
// library is started, ErrorModuleNotFound when it could not be loaded, and otherwise the status of
// the failed start. After LoadGDIPlus returns, Entries has addresses only if the start succeeded.
struct TBinding {
  HMODULE Library = nullptr;
  Integer Status = -1;
  uintptr_t Token = 0;
  GpStartupInput Input;
  GpStartupOutput Output;
  void* Entries[SlotCount] = {};

  ~TBinding() { Unload(); }
  void Unload() {
    // Shutdown is due only after a successful start and has to come before FreeLibrary, while its
    // code is still mapped. Exceptions stop here because the destructor also runs this.
    if (Status == 0 && Entries[sShutdown]) {
      try {
        reinterpret_cast<void (*)(uintptr_t)>(Entries[sShutdown])(Token);
      } catch (...) {
      }
    }
    if (Library) FreeLibrary(Library);
    Library = nullptr;
    // Cleared entries turn later calls into GpNotInitialized instead of jumps into the freed
    // library, and the null Library lets LoadGDIPlus start afresh.
    for (void*& E : Entries) E = nullptr;
    Status = -1;
  }
};

TBinding& Binding() {
  static TBinding B;
  return B;
}

// The entry of a slot, cast to the function type; null when the library is
// not loaded and started.
template <class F>
F* Entry(TSlot Slot) {
  // F must match the real signature of the exported function, because the cast removes the
  // compiler's checks.
  return reinterpret_cast<F*>(Binding().Entries[Slot]);
}

// Calls the slot's function, or answers GpNotInitialized without a call.
template <class F, class... A>
GpStatus CallSlot(TSlot Slot, A... Args) {
  // The table is read at each call, so loading or unloading takes effect at once for wrappers that
  // already exist. A name the library does not export leaves only its own slot null.
  F* Fn = Entry<F>(Slot);
  if (!Fn) return GpNotInitialized;
  return Fn(Args...);
}

// The library loaded on first use, as at program start.
void EnsureLoaded() {
  // The static makes this a single attempt per run: once it has been made, a failed or unloaded
  // library returns only through a direct call of LoadGDIPlus. Here only operator new leads to it,
  // so a wrapper placed on the stack needs the library loaded beforehand.
  static const bool Once = [] {
    if (Binding().Status == -1 && !Binding().Library) LoadGDIPlus();
    return true;
  }();
  (void)Once;
}

}  // namespace

Integer GDIPlusLoadStatus() { return Binding().Status; }

// Returns 0 once the library is started, else the reason it is not. While a library is loaded,
// Name is ignored and the present status returned; after a failure Library is null, so another
// call tries again.
Integer LoadGDIPlus(const std::string& Name) {
  TBinding& B = Binding();
  if (B.Library) return B.Status;
  RegisterGdiPlusLibrary();
  B.Library = LoadLibrary(Name);
  if (!B.Library) {
    B.Status = ErrorModuleNotFound;
    return B.Status;
  }
  for (size_t I = 0; I < SlotCount; ++I) B.Entries[I] = GetProcAddress(B.Library, SlotNames[I]);
  B.Input = GpStartupInput{};
  B.Input.GdiplusVersion = 1;
  B.Input.SuppressBackgroundThread = 1;
  B.Input.SuppressExternalCodecs = 0;
  // Remains the result when the library has no start-up entry, so it is refused below like one
  // whose start failed.
  GpStatus Started = GpGenericError;
  if (auto* Startup = reinterpret_cast<GpStatus (*)(uintptr_t*, const GpStartupInput*, GpStartupOutput*)>(
          B.Entries[sStartup])) {
    try {
      Started = Startup(&B.Token, &B.Input, &B.Output);
    } catch (...) {
      Started = GpGenericError;
    }
  }
  if (Started != GpOk) {
    // A library that did not start is not used: no entry point stays.
    FreeLibrary(B.Library);
    B.Library = nullptr;
    for (void*& E : B.Entries) E = nullptr;
    B.Status = Started;
    return B.Status;
  }
  B.Status = 0;
  return 0;
}

void UnloadGDIPlus() { Binding().Unload(); }

// --- Base ------------------------------------------------------------------------

namespace {

// Each block records which allocator made it, so that the library may come
// and go while wrappers live.
struct alignas(std::max_align_t) TBlockHeader {
  void* FreeWith;  // the library's free function, or null for the ordinary allocator
};

}  // namespace

// Puts a header in front of the object and returns the address behind it. The library is loaded
// here, before the constructor runs, because the constructors already call its entry points.
void* TcdGDIPlusBase::operator new(size_t Size) {
  EnsureLoaded();
  // The header is aligned to max_align_t, so its size is a multiple of that alignment and the
  // object behind it is as well aligned as the block. Where the alignment is 16, the single
  // pointer still takes 16 bytes.
  const size_t Total = Size + sizeof(TBlockHeader);
  void* Block = nullptr;
  void* FreeWith = nullptr;
  if (auto* Alloc = Entry<void*(size_t)>(sAlloc)) {
    Block = Alloc(Total);
    FreeWith = Binding().Entries[sFree];
  }
  // Reached when the library is absent or its allocator returned null; the null FreeWith then
  // sends the block to std::free in operator delete.
  if (!Block) {
    Block = std::malloc(Total);
    FreeWith = nullptr;
  }
  if (!Block) throw std::bad_alloc();
  static_cast<TBlockHeader*>(Block)->FreeWith = FreeWith;
  return static_cast<Byte*>(Block) + sizeof(TBlockHeader);
}

void TcdGDIPlusBase::operator delete(void* Pointer) {
  if (!Pointer) return;
  // The object starts sizeof(TBlockHeader) bytes into the block, so stepping back by as much gives
  // the header, which is also the address the allocator returned.
  auto* Block = reinterpret_cast<TBlockHeader*>(static_cast<Byte*>(Pointer) - sizeof(TBlockHeader));
  // The library's free function stays valid only while it is loaded.
  if (Block->FreeWith && Block->FreeWith == Binding().Entries[sFree])
    reinterpret_cast<void (*)(void*)>(Block->FreeWith)(Block);
  else std::free(Block);
}

// Records failures only, so a success does not erase an earlier one: after a failed and then a
// successful call, the second returns GpOk while FLastStatus still holds the failure.
GpStatus TcdGDIPlusBase::Track(GpStatus Status) {
  if (Status != GpOk) FLastStatus = Status;
  return Status;
}

// --- Images ----------------------------------------------------------------------

TcdGDIPlusImage::~TcdGDIPlusImage() {
  // When creation failed FNative is null and there is nothing to dispose. With the library
  // unloaded, CallSlot returns without a call, so the wrapper can still be destroyed.
  if (FNative) CallSlot<GpStatus(GpImage*)>(sDisposeImage, static_cast<GpImage*>(FNative));
}

// Reading clears the record, so a second call in a row gives GpOk.
GpStatus TcdGDIPlusImage::GetLastStatus() {
  const GpStatus S = FLastStatus;
  FLastStatus = GpOk;
  return S;
}

TcdGDIPlusBitmap::TcdGDIPlusBitmap(IStream* Stream, bool UseColorManagement) {
  // The extra reference holds the stream for the length of the creating call and is given back
  // right after it, whatever the status.
  if (Stream) Stream->AddRef();
  GpBitmap* Native = nullptr;
  FLastStatus = CallSlot<GpStatus(IStream*, GpBitmap**)>(
      UseColorManagement ? sCreateBitmapFromStreamICM : sCreateBitmapFromStream, Stream, &Native);
  FNative = Native;
  if (Stream) Stream->Release();
}

// A failure in the library shows in the status of the returned wrapper, whose native bitmap is
// then null, and not as a null result.
std::unique_ptr<TcdGDIPlusBitmap> TcdGDIPlusBitmap::CreateFromDIB(const BITMAPINFO* Info, const void* Bits) {
  std::unique_ptr<TcdGDIPlusBitmap> B(new TcdGDIPlusBitmap());
  GpBitmap* Native = nullptr;
  B->FLastStatus = CallSlot<GpStatus(const BITMAPINFO*, void*, GpBitmap**)>(sCreateBitmapFromGdiDib, Info,
                                                                            const_cast<void*>(Bits), &Native);
  B->FNative = Native;
  return B;
}

// A true DeleteMetaFile hands the handle over to the GDI+ metafile, which deletes it along with
// itself; the caller must then not delete it too.
TcdGDIPlusMetaFile::TcdGDIPlusMetaFile(HENHMETAFILE MetaFile, bool DeleteMetaFile) {
  GpMetafile* Native = nullptr;
  FLastStatus = CallSlot<GpStatus(HENHMETAFILE, Integer, GpMetafile**)>(sCreateMetafileFromEmf, MetaFile,
                                                                        DeleteMetaFile ? 1 : 0, &Native);
  FNative = Native;
}

// --- Image attributes and matrices ----------------------------------------------

TcdGDIPlusImageAttributes::TcdGDIPlusImageAttributes() {
  GpImageAttributes* Native = nullptr;
  FLastStatus = CallSlot<GpStatus(GpImageAttributes**)>(sCreateImageAttributes, &Native);
  FNative = Native;
}

TcdGDIPlusImageAttributes::~TcdGDIPlusImageAttributes() {
  if (FNative) CallSlot<GpStatus(GpImageAttributes*)>(sDisposeImageAttributes, static_cast<GpImageAttributes*>(FNative));
}

// The 1 switches the key on; pixels whose channels lie between those of Low and High are then
// transparent in drawing.
GpStatus TcdGDIPlusImageAttributes::SetColorKey(ARGB Low, ARGB High, Integer AdjustType) {
  return Track(CallSlot<GpStatus(GpImageAttributes*, Integer, Integer, ARGB, ARGB)>(
      sSetImageAttributesColorKeys, static_cast<GpImageAttributes*>(FNative), AdjustType, 1, Low, High));
}

TcdGDIPlusMatrix::TcdGDIPlusMatrix(Single M11, Single M12, Single M21, Single M22, Single Dx, Single Dy) {
  GpMatrix* Native = nullptr;
  FLastStatus = CallSlot<GpStatus(Single, Single, Single, Single, Single, Single, GpMatrix**)>(
      sCreateMatrix2, M11, M12, M21, M22, Dx, Dy, &Native);
  FNative = Native;
}

TcdGDIPlusMatrix::~TcdGDIPlusMatrix() {
  if (FNative) CallSlot<GpStatus(GpMatrix*)>(sDeleteMatrix, static_cast<GpMatrix*>(FNative));
}

// Moves the centre to the origin, rotates, and moves it back. GDI+ treats points as row vectors,
// so prepended steps are issued in reverse: the last one issued acts on a point first.
GpStatus TcdGDIPlusMatrix::RotateAroundPoint(Single Angle, Single Cx, Single Cy, Integer Order) {
  auto* M = static_cast<GpMatrix*>(FNative);
  using TTranslate = GpStatus(GpMatrix*, Single, Single, Integer);
  using TRotate = GpStatus(GpMatrix*, Single, Integer);
  GpStatus S;
  // Prepending takes the centre in coordinates before the existing matrix, appending in those
  // after it. With a matrix that shifts by (10, 0) and the centre (10, 0), prepending keeps point
  // (10, 0) landing at (20, 0), while appending keeps point (0, 0) landing at (10, 0).
  if (Order == MatrixOrderPrepend) {
    Track(CallSlot<TTranslate>(sTranslateMatrix, M, Cx, Cy, MatrixOrderPrepend));
    Track(CallSlot<TRotate>(sRotateMatrix, M, Angle, MatrixOrderPrepend));
    S = Track(CallSlot<TTranslate>(sTranslateMatrix, M, -Cx, -Cy, MatrixOrderPrepend));
  } else {
    Track(CallSlot<TTranslate>(sTranslateMatrix, M, -Cx, -Cy, Order));
    Track(CallSlot<TRotate>(sRotateMatrix, M, Angle, Order));
    S = Track(CallSlot<TTranslate>(sTranslateMatrix, M, Cx, Cy, Order));
  }
  return S;
}

// --- Brushes ---------------------------------------------------------------------

TcdGDIPlusBrush::TcdGDIPlusBrush(void* NativeBrush, GpStatus Status) {
  FNative = NativeBrush;
  FLastStatus = Status;
}

TcdGDIPlusBrush::~TcdGDIPlusBrush() {
  if (FNative) CallSlot<GpStatus(GpBrush*)>(sDeleteBrush, static_cast<GpBrush*>(FNative));
}

std::unique_ptr<TcdGDIPlusBrush> TcdGDIPlusBrush::CloneBrush() {
  GpBrush* Copy = nullptr;
  const GpStatus S = CallSlot<GpStatus(GpBrush*, GpBrush**)>(sCloneBrush, static_cast<GpBrush*>(FNative), &Copy);
  // Until a wrapper holds the copy, this method owns it. If making the wrapper throws, the copy is
  // deleted and null returned; a failed clone instead gives a wrapper with that status and no
  // native brush.
  try {
    return std::make_unique<TcdGDIPlusBrush>(Copy, S);
  } catch (...) {
    if (Copy) CallSlot<GpStatus(GpBrush*)>(sDeleteBrush, Copy);
    return nullptr;
  }
}

TcdGDIPlusSolidBrush::TcdGDIPlusSolidBrush(ARGB Color) {
  GpSolidFill* Native = nullptr;
  FLastStatus = CallSlot<GpStatus(ARGB, GpSolidFill**)>(sCreateSolidFill, Color, &Native);
  FNative = Native;
}

TcdGDIPlusLinearGradientBrush::TcdGDIPlusLinearGradientBrush(const GpRect& Rect, ARGB Color1, ARGB Color2,
                                                             Integer Mode) {
  GpLineGradient* Native = nullptr;
  FLastStatus = CallSlot<GpStatus(const GpRect*, ARGB, ARGB, Integer, Integer, GpLineGradient**)>(
      sCreateLineBrushFromRectI, &Rect, Color1, Color2, Mode, WrapModeTile, &Native);
  FNative = Native;
}

// The two points set both the direction and the length of the gradient. As with CreateFromDIB, a
// failure is found in the status of the returned object.
std::unique_ptr<TcdGDIPlusLinearGradientBrush> TcdGDIPlusLinearGradientBrush::CreateFromPoints(
    const GpPoint& Point1, const GpPoint& Point2, ARGB Color1, ARGB Color2) {
  std::unique_ptr<TcdGDIPlusLinearGradientBrush> B(new TcdGDIPlusLinearGradientBrush());
  GpLineGradient* Native = nullptr;
  B->FLastStatus = CallSlot<GpStatus(const GpPoint*, const GpPoint*, ARGB, ARGB, Integer, GpLineGradient**)>(
      sCreateLineBrushI, &Point1, &Point2, Color1, Color2, WrapModeTile, &Native);
  B->FNative = Native;
  return B;
}

// Factors and Positions are parallel arrays, and each must hold at least Count values, as only
// their addresses are passed on.
GpStatus TcdGDIPlusLinearGradientBrush::SetBlend(const Single* Factors, const Single* Positions, Integer Count) {
  return Track(CallSlot<GpStatus(GpLineGradient*, const Single*, const Single*, Integer)>(
      sSetLineBlend, static_cast<GpLineGradient*>(FNative), Factors, Positions, Count));
}

GpStatus TcdGDIPlusLinearGradientBrush::MultiplyTransform(const TcdGDIPlusMatrix* Matrix, Integer Order) {
  // A null wrapper is passed on as a null native matrix, which leaves the resulting status to the
  // library.
  return Track(CallSlot<GpStatus(GpLineGradient*, const GpMatrix*, Integer)>(
      sMultiplyLineTransform, static_cast<GpLineGradient*>(FNative),
      Matrix ? static_cast<const GpMatrix*>(Matrix->Native()) : nullptr, Order));
}

TcdGDIPlusPathGradientBrush::TcdGDIPlusPathGradientBrush(const TcdGDIPlusGraphicsPath* Path) {
  GpPathGradient* Native = nullptr;
  FLastStatus = CallSlot<GpStatus(const GpPath*, GpPathGradient**)>(
      sCreatePathGradientFromPath, Path ? static_cast<const GpPath*>(Path->Native()) : nullptr, &Native);
  FNative = Native;
}

GpStatus TcdGDIPlusPathGradientBrush::SetCenterColor(ARGB Color) {
  Track(CallSlot<GpStatus(GpPathGradient*, ARGB)>(sSetPathGradientCenterColor,
                                                  static_cast<GpPathGradient*>(FNative), Color));
  return FLastStatus;
}

// Gives 0 when the call fails, which SetSurroundColors turns into GpInvalidParameter.
Integer TcdGDIPlusPathGradientBrush::GetPointCount() {
  Integer Count = 0;
  if (Track(CallSlot<GpStatus(GpPathGradient*, Integer*)>(sGetPathGradientPointCount,
                                                          static_cast<GpPathGradient*>(FNative), &Count)) != GpOk)
    return 0;
  return Count;
}

// Count goes in as the number of colours offered and comes out as the number the library reports.
// It may not exceed the points of the path: five colours for four points give GpInvalidParameter
// without reaching the library's setter.
GpStatus TcdGDIPlusPathGradientBrush::SetSurroundColors(const ARGB* Colors, Integer& Count) {
  if (!Colors) return Track(GpInvalidParameter);
  const Integer Points = GetPointCount();
  if (Points <= 0 || Count > Points) return Track(GpInvalidParameter);
  // The library writes through this pointer, so it gets a local copy and a failed call leaves the
  // caller's Count unchanged.
  Integer Taken = Count;
  const GpStatus S = Track(CallSlot<GpStatus(GpPathGradient*, const ARGB*, Integer*)>(
      sSetPathGradientSurroundColorsWithCount, static_cast<GpPathGradient*>(FNative), Colors, &Taken));
  if (FLastStatus == GpOk) Count = Taken;
  return S;
}

GpStatus TcdGDIPlusPathGradientBrush::SetCenterPoint(const GpPoint& Point) {
  return Track(CallSlot<GpStatus(GpPathGradient*, const GpPoint*)>(sSetPathGradientCenterPointI,
                                                                   static_cast<GpPathGradient*>(FNative), &Point));
}

// --- Paths -----------------------------------------------------------------------

TcdGDIPlusGraphicsPath::TcdGDIPlusGraphicsPath(Integer FillMode) {
  GpPath* Native = nullptr;
  FLastStatus = CallSlot<GpStatus(Integer, GpPath**)>(sCreatePath, FillMode, &Native);
  FNative = Native;
}

TcdGDIPlusGraphicsPath::~TcdGDIPlusGraphicsPath() {
  if (FNative) CallSlot<GpStatus(GpPath*)>(sDeletePath, static_cast<GpPath*>(FNative));
}

GpStatus TcdGDIPlusGraphicsPath::SetFillMode(Integer FillMode) {
  return Track(CallSlot<GpStatus(GpPath*, Integer)>(sSetPathFillMode, static_cast<GpPath*>(FNative), FillMode));
}

// What is added next belongs to a new figure; the current one is left open, not closed.
GpStatus TcdGDIPlusGraphicsPath::BeginFigure() {
  return Track(CallSlot<GpStatus(GpPath*)>(sStartPathFigure, static_cast<GpPath*>(FNative)));
}

GpStatus TcdGDIPlusGraphicsPath::AddEllipseRect(const GpRect& Rect) {
  return Track(CallSlot<GpStatus(GpPath*, Integer, Integer, Integer, Integer)>(
      sAddPathEllipseI, static_cast<GpPath*>(FNative), Rect.X, Rect.Y, Rect.Width, Rect.Height));
}

// --- Graphics --------------------------------------------------------------------

TcdGDIPlusGraphics::TcdGDIPlusGraphics(HDC Dc) {
  GpGraphics* Native = nullptr;
  FLastStatus = CallSlot<GpStatus(HDC, GpGraphics**)>(sCreateFromHDC, Dc, &Native);
  FNative = Native;
  // Setting the unit at once makes FPageUnit agree with the native object from the start, which
  // DrawImagePointsRect depends on. Without a native object there is nothing to set.
  if (FLastStatus == GpOk) SetPageUnit(UnitPixel);
}

TcdGDIPlusGraphics::~TcdGDIPlusGraphics() {
  if (FNative) CallSlot<GpStatus(GpGraphics*)>(sDeleteGraphics, static_cast<GpGraphics*>(FNative));
}

GpStatus TcdGDIPlusGraphics::SetInterpolation(Integer Mode) {
  return Track(
      CallSlot<GpStatus(GpGraphics*, Integer)>(sSetInterpolationMode, static_cast<GpGraphics*>(FNative), Mode));
}

GpStatus TcdGDIPlusGraphics::SetPageUnit(Integer Unit) {
  const GpStatus S =
      Track(CallSlot<GpStatus(GpGraphics*, Integer)>(sSetPageUnit, static_cast<GpGraphics*>(FNative), Unit));
  // FPageUnit mirrors the native setting, so a refused unit must not be recorded.
  if (S == GpOk) FPageUnit = Unit;
  return S;
}

GpStatus TcdGDIPlusGraphics::FillRectWithBrush(const TcdGDIPlusBrush* Brush, const GpRect& Rect) {
  return Track(CallSlot<GpStatus(GpGraphics*, GpBrush*, Integer, Integer, Integer, Integer)>(
      sFillRectangleI, static_cast<GpGraphics*>(FNative), Brush ? static_cast<GpBrush*>(Brush->Native()) : nullptr,
      Rect.X, Rect.Y, Rect.Width, Rect.Height));
}

GpStatus TcdGDIPlusGraphics::FillPathWithBrush(const TcdGDIPlusBrush* Brush, const TcdGDIPlusGraphicsPath* Path) {
  return Track(CallSlot<GpStatus(GpGraphics*, GpBrush*, GpPath*)>(
      sFillPath, static_cast<GpGraphics*>(FNative), Brush ? static_cast<GpBrush*>(Brush->Native()) : nullptr,
      Path ? static_cast<GpPath*>(Path->Native()) : nullptr));
}

GpStatus TcdGDIPlusGraphics::DrawImageAtPoints(const TcdGDIPlusImage* Image, const GpPoint* Points, Integer Count) {
  // Three points place the upper left, upper right and lower left corners of the image, and the
  // fourth corner follows from them. Counts other than 3 and 4 are refused before the library is
  // called.
  if (!Points || (Count != 3 && Count != 4)) return Track(GpInvalidParameter);
  return Track(CallSlot<GpStatus(GpGraphics*, GpImage*, const GpPoint*, Integer)>(
      sDrawImagePointsI, static_cast<GpGraphics*>(FNative),
      Image ? static_cast<GpImage*>(Image->Native()) : nullptr, Points, Count));
}

GpStatus TcdGDIPlusGraphics::DrawImagePointsRect(const TcdGDIPlusImage* Image, const GpPoint* Points, Integer Count,
                                                 Integer SrcX, Integer SrcY, Integer SrcWidth, Integer SrcHeight,
                                                 const TcdGDIPlusImageAttributes* Attributes) {
  // The source rectangle is measured in FPageUnit, the unit last accepted by SetPageUnit. The
  // abort callback and its data come from this wrapper's fields, and null Attributes means drawing
  // without colour keys.
  return Track(CallSlot<GpStatus(GpGraphics*, GpImage*, const GpPoint*, Integer, Integer, Integer, Integer, Integer,
                                 Integer, const GpImageAttributes*, void*, void*)>(
      sDrawImagePointsRectI, static_cast<GpGraphics*>(FNative),
      Image ? static_cast<GpImage*>(Image->Native()) : nullptr, Points, Count, SrcX, SrcY, SrcWidth, SrcHeight,
      FPageUnit, Attributes ? static_cast<const GpImageAttributes*>(Attributes->Native()) : nullptr, FAbortCallback,
      FAbortData));
}

// --- Free routines ---------------------------------------------------------------

GpPoint MakeIntPair(Integer X, Integer Y) { return {X, Y}; }
// Single holds whole numbers exactly up to 16777216; larger coordinates may be rounded.
GpPointF PointToGPPointF(const GpPoint& Point) { return {Single(Point.X), Single(Point.Y)}; }
GpRect BuildGPRect(Integer X, Integer Y, Integer Width, Integer Height) { return {X, Y, Width, Height}; }
GpRect RectToGPRect(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  // Edges 10, 20, 110, 70 give a size of 100 by 50. Edges in reverse order are not swapped and
  // give a negative size.
  return {Left, Top, Right - Left, Bottom - Top};
}
// Halves are truncated: X = 10 with Width = 5 gives 12.
GpPoint GPRectCenter(const GpRect& Rect) { return {Rect.X + Rect.Width / 2, Rect.Y + Rect.Height / 2}; }
ARGB BuildARGB(Byte Alpha, Byte Red, Byte Green, Byte Blue) {
  // Each byte is widened before its shift, since 255 << 24 does not fit a signed 32-bit int. The
  // values 255, 16, 32, 48 give 0xFF102030.
  return ARGB(Alpha) << 24 | ARGB(Red) << 16 | ARGB(Green) << 8 | ARGB(Blue);
}
