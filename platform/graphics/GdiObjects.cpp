// The handle table, the drawing objects, device contexts with their state,
// saving and restoring, coordinate mapping and device capabilities.
#include "platform/graphics/qt_Gdi.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace gdi {

namespace {

// The unique_ptr here is the sole owner of an object. Raw pointers given out by the lookups are
// good until RemoveObject erases the entry.
struct THandleTable {
  std::unordered_map<uintptr_t, std::unique_ptr<TGdiObject>> Objects;
  // Starting above zero keeps 0 free to mean "no handle", which LookupInTable relies on.
  uintptr_t Next = 0x10;
};

THandleTable& Table() {
  // Lives to the end of the run, as the application does: objects that live
  // as long (the program's printer and its page) free their handles while
  // the program exits, after other static objects are gone.
  static THandleTable* T = new THandleTable;
  return *T;
}

}  // namespace

HGDIOBJ AddObject(std::unique_ptr<TGdiObject> Object) {
  THandleTable& T = Table();
  // Handles are never reused, so a stale handle finds nothing.
  const uintptr_t Key = T.Next;
  // Handles run 0x10, 0x20, 0x30 and so on; they are keys into the table and must not be
  // dereferenced.
  T.Next += 0x10;
  // A DC keeps its own handle because Record passes it to the recorder. It has to be set before
  // the object is moved into the table.
  if (Object->Kind == TObjKind::Dc) static_cast<TDc*>(Object.get())->Handle = reinterpret_cast<HDC>(Key);
  T.Objects.emplace(Key, std::move(Object));
  return reinterpret_cast<HGDIOBJ>(Key);
}

// Non-owning shortcuts from handle to object. LookupInTable fills a slot and RemoveObject empties
// it, so an entry must never outlive its object.
THandleCacheEntry HandleCache[HandleCacheSize];

TGdiObject* LookupInTable(uintptr_t Key) {
  if (Key == 0) return nullptr;
  THandleTable& T = Table();
  auto It = T.Objects.find(Key);
  if (It == T.Objects.end()) return nullptr;
  // A hit takes over the slot, pushing out another handle that shares it. Misses are not stored.
  HandleCache[HandleCacheSlot(Key)] = {Key, It->second.get()};
  return It->second.get();
}

TDc* LookupDc(HDC Dc) {
  TGdiObject* O = Lookup(Dc);
  // The kind is checked before the cast, so the handle of a pen or bitmap passed as a DC gives
  // null instead of a wrongly typed object.
  return O && O->Kind == TObjKind::Dc ? static_cast<TDc*>(O) : nullptr;
}

namespace {

bool RemoveObject(const void* Handle) {
  THandleTable& T = Table();
  const uintptr_t Key = reinterpret_cast<uintptr_t>(Handle);
  THandleCacheEntry& C = HandleCache[HandleCacheSlot(Key)];
  // The slot is cleared before the erase, or it would keep a pointer to a destroyed object. The
  // key is compared because the slot may now belong to another handle, which must stay.
  if (C.Key == Key) C = {};
  return T.Objects.erase(Key) > 0;
}

// The screen: what GetDC(nullptr) draws on, sized as the off-screen display.
class TScreenSurface : public TGdiSurface {
public:
  TDibImage* Image() override {
    // Made at first use and then kept, so the DCs from GetDC share the same pixels, and what one
    // draws another can read.
    if (!FImage) FImage = TDibImage::Create(1920, 1080, 32);
    return FImage.get();
  }

private:
  std::shared_ptr<TDibImage> FImage;
};

// A memory DC draws on its selected bitmap.
class TMemorySurface : public TGdiSurface {
public:
  explicit TMemorySurface(TDc* Dc) : FDc(Dc) {}
  TDibImage* Image() override {
    // The bitmap is looked up afresh on each call, so selecting another one takes effect at once
    // and a handle that is no longer in the table gives null.
    auto* B = LookupAs<TBitmapObject>(FDc->Bitmap, TObjKind::Bitmap);
    return B ? B->Image.get() : nullptr;
  }

private:
  // A back pointer without ownership: the DC owns this surface through OwnedSurface, so it
  // outlives it.
  TDc* FDc;
};

// Handles of the shared objects. The array sizes are repeated as index limits in GetStockObject
// and GetSysColorBrush and must change together with them.
struct TStock {
  HGDIOBJ Objects[20] = {};
  HBRUSH SysBrushes[31] = {};
  HBITMAP DefaultBitmap = nullptr;
};

HGDIOBJ MakeStock(std::unique_ptr<TGdiObject> O) {
  // The flag makes DeleteObject report success without removing the object, so callers may
  // "delete" a stock handle like one of their own.
  O->Stock = true;
  return AddObject(std::move(O));
}

std::unique_ptr<TPenObject> NewPen(Cardinal Style, Integer Width, COLORREF Color) {
  auto P = std::make_unique<TPenObject>();
  P->Style = Style;
  P->Width = Width;
  P->Color = Color;
  return P;
}

std::unique_ptr<TBrushObject> NewBrush(Cardinal Style, COLORREF Color) {
  auto B = std::make_unique<TBrushObject>();
  B->Style = Style;
  B->Color = Color;
  return B;
}

std::unique_ptr<TFontObject> NewFont(Integer Height, const char* Face, Integer Weight, Byte Pitch) {
  auto F = std::make_unique<TFontObject>();
  F->Log.lfHeight = Height;
  F->Log.lfWeight = Weight;
  F->Log.lfPitchAndFamily = Pitch;
  SetLogFontFaceName(F->Log, Face);
  return F;
}

TStock& StockObjects() {
  // Built once, on first use. Nothing called from this initialiser may ask for StockObjects()
  // again: entering a static's initialisation recursively is undefined.
  static TStock S = [] {
    TStock T;
    T.Objects[WHITE_BRUSH] = MakeStock(NewBrush(BS_SOLID, 0xFFFFFF));
    T.Objects[LTGRAY_BRUSH] = MakeStock(NewBrush(BS_SOLID, 0xC0C0C0));
    T.Objects[GRAY_BRUSH] = MakeStock(NewBrush(BS_SOLID, 0x808080));
    T.Objects[DKGRAY_BRUSH] = MakeStock(NewBrush(BS_SOLID, 0x404040));
    T.Objects[BLACK_BRUSH] = MakeStock(NewBrush(BS_SOLID, 0));
    T.Objects[NULL_BRUSH] = MakeStock(NewBrush(BS_NULL, 0));
    T.Objects[WHITE_PEN] = MakeStock(NewPen(PS_SOLID, 0, 0xFFFFFF));
    T.Objects[BLACK_PEN] = MakeStock(NewPen(PS_SOLID, 0, 0));
    T.Objects[NULL_PEN] = MakeStock(NewPen(PS_NULL, 0, 0));
    T.Objects[OEM_FIXED_FONT] = MakeStock(NewFont(-13, "Courier New", FW_NORMAL, FIXED_PITCH | FF_MODERN));
    T.Objects[ANSI_FIXED_FONT] = MakeStock(NewFont(-13, "Courier New", FW_NORMAL, FIXED_PITCH | FF_MODERN));
    T.Objects[ANSI_VAR_FONT] = MakeStock(NewFont(-11, "MS Sans Serif", FW_NORMAL, VARIABLE_PITCH | FF_SWISS));
    T.Objects[SYSTEM_FONT] = MakeStock(NewFont(-13, "MS Sans Serif", FW_BOLD, VARIABLE_PITCH | FF_SWISS));
    T.Objects[DEVICE_DEFAULT_FONT] = MakeStock(NewFont(-13, "MS Sans Serif", FW_BOLD, VARIABLE_PITCH | FF_SWISS));
    auto Pal = std::make_unique<TPaletteObject>();
    static const Byte Std[16][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0},
                                    {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
                                    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // These 16 entries are also what ResolveColor indexes for colours whose top byte is 0x01.
    for (const auto& C : Std) Pal->Entries.push_back({C[0], C[1], C[2], 0});
    T.Objects[DEFAULT_PALETTE] = MakeStock(std::move(Pal));
    T.Objects[SYSTEM_FIXED_FONT] = MakeStock(NewFont(-13, "Courier New", FW_NORMAL, FIXED_PITCH | FF_MODERN));
    T.Objects[DEFAULT_GUI_FONT] = MakeStock(NewFont(-11, "MS Sans Serif", FW_NORMAL, VARIABLE_PITCH | FF_SWISS));
    auto DcBrush = NewBrush(BS_SOLID, 0xFFFFFF);
    // Marks the brush whose colour is meant to come from the DC's own DcBrushColor; the white
    // given here is the object's stored colour. The DC pen below works alike.
    DcBrush->DcBrush = true;
    T.Objects[DC_BRUSH] = MakeStock(std::move(DcBrush));
    auto DcPen = NewPen(PS_SOLID, 0, 0);
    DcPen->DcPen = true;
    T.Objects[DC_PEN] = MakeStock(std::move(DcPen));
    // The colours are read once, here. The brushes keep them for the rest of the run.
    for (Integer I = 0; I < 31; ++I) T.SysBrushes[I] = MakeStock(NewBrush(BS_SOLID, GetSysColor(I)));
    auto Bmp = std::make_unique<TBitmapObject>();
    // The one-pixel monochrome bitmap that a fresh memory DC holds until the caller selects a real
    // one.
    Bmp->Image = TDibImage::Create(1, 1, 1);
    T.DefaultBitmap = MakeStock(std::move(Bmp));
    return T;
  }();
  return S;
}

// Makes a DC with the stock objects selected and hands it to the handle table. The returned
// pointer does not own; the DC lives until DeleteDC. A surface passed in is merely referenced and
// must outlive the DC.
TDc* NewDc(TGdiSurface* Surface, bool Memory) {
  auto Dc = std::make_unique<TDc>();
  TDc* P = Dc.get();
  P->Memory = Memory;
  if (Memory) {
    // A memory DC needs a surface that points back to it, so the surface can be made only once the
    // DC exists.
    P->OwnedSurface = std::make_unique<TMemorySurface>(P);
    P->Surface = P->OwnedSurface.get();
  } else {
    P->Surface = Surface;
  }
  TStock& S = StockObjects();
  P->S.Pen = S.Objects[BLACK_PEN];
  P->S.Brush = S.Objects[WHITE_BRUSH];
  P->S.Font = S.Objects[SYSTEM_FONT];
  P->S.Palette = S.Objects[DEFAULT_PALETTE];
  AddObject(std::move(Dc));
  if (Memory) {
    P->Bitmap = S.DefaultBitmap;
    Lookup(S.DefaultBitmap)->Selections++;
  }
  // Each selected object counts its selections. DeleteDC takes the same counts back, so every
  // place that fills a slot has to keep this balance.
  for (HGDIOBJ O : {P->S.Pen, P->S.Brush, P->S.Font, P->S.Palette}) Lookup(O)->Selections++;
  return P;
}

}  // namespace

TDc::~TDc() = default;

// Rebuilds Xf, the logical-to-device map, from the world transform followed by the page mapping.
// It must run after a change to the map mode, origins, extents or world transform, since drawing
// reads only the result.
void TDc::UpdateTransform() {
  TMatrix Page;
  // A zero window extent counts as 1, which avoids dividing by zero.
  const double Wx = S.WindowExt.cx ? S.WindowExt.cx : 1, Wy = S.WindowExt.cy ? S.WindowExt.cy : 1;
  double Sx = S.ViewportExt.cx / Wx, Sy = S.ViewportExt.cy / Wy;
  if (S.MapMode == MM_TEXT) Sx = Sy = 1;
  Page.M11 = Sx;
  Page.M22 = Sy;
  // Puts the window origin on the viewport origin. With a scale of 0.5, window origin 100 and
  // viewport origin 10, Dx is -40, so logical 100 lands on 10 and logical 300 on 110.
  Page.Dx = S.ViewportOrg.X - S.WindowOrg.X * Sx;
  Page.Dy = S.ViewportOrg.Y - S.WindowOrg.Y * Sy;
  Xf = S.World.Then(Page);
  // Exact comparison is intended: the flag lets ToDevicePoint skip the floating-point path, so it
  // may be set only when the map changes nothing at all.
  XfIdentity = Xf.M11 == 1 && Xf.M12 == 0 && Xf.M21 == 0 && Xf.M22 == 1 && Xf.Dx == 0 && Xf.Dy == 0;
}

namespace {
Integer RoundToInt(double V) {
  // Written as a negated comparison so that NaN also ends here, at the lower limit. The limits
  // keep the value within what a 32-bit integer holds.
  if (!(V > -2147483647.0)) return -2147483647;
  if (!(V < 2147483647.0)) return 2147483647;
  return static_cast<Integer>(std::lround(V));
}
}  // namespace

TPoint TDc::ToDevicePoint(Integer X, Integer Y) const {
  if (XfIdentity) return {X, Y};
  TPointF P = Xf.Map(X, Y);
  return {RoundToInt(P.X), RoundToInt(P.Y)};
}

// The clip region cut to the image, cached until the image or its size changes. A changed clip is
// not noticed here: whoever sets S.Clip must call InvalidateVisible. The reference returned is to
// the cache, so a later call may change its contents.
const TRegionData& TDc::Visible() {
  TDibImage* Img = Image();
  // Without an image the area is empty, and so is the visible region.
  const Integer W = Img ? Img->Width : 0, H = Img ? Img->Height : 0;
  if (!FVisibleValid || W != FVisibleW || H != FVisibleH || Img != FVisibleImage) {
    TRegionData Full = TRegionData::FromRect({0, 0, W, H});
    FVisible = S.Clip ? CombineRegions(*S.Clip, Full, RGN_AND) : Full;
    FVisibleValid = true;
    FVisibleW = W;
    FVisibleH = H;
    FVisibleImage = Img;
  }
  return FVisible;
}

void TDc::Touch(const TRect& Area) {
  if (Surface && Area.Right > Area.Left && Area.Bottom > Area.Top) Surface->Changed(Area);
}

TPenObject* TDc::Pen() {
  TGdiObject* O = Lookup(S.Pen);
  // Both pen kinds share TPenObject, so one cast serves them. Null comes back when the handle is
  // stale or is not a pen.
  return O && (O->Kind == TObjKind::Pen || O->Kind == TObjKind::ExtPen) ? static_cast<TPenObject*>(O)
                                                                        : nullptr;
}

// Adds one row, with X1 excluded, to the bounding box of what was painted. Row 5 from 10 to 20 and
// then row 8 from 0 to 12 give left 0, top 5, right 20, bottom 9.
void TDc::AddDirty(Integer Y, Integer X0, Integer X1) {
  if (!HasDirty) {
    Dirty = {X0, Y, X1, Y + 1};
    HasDirty = true;
    return;
  }
  Dirty.Left = std::min(Dirty.Left, X0);
  Dirty.Right = std::max(Dirty.Right, X1);
  Dirty.Top = std::min(Dirty.Top, Y);
  Dirty.Bottom = std::max(Dirty.Bottom, Y + 1);
}

void TDc::FlushDirty() {
  if (!HasDirty) return;
  // Cleared before the surface is told, so drawing done in answer to the notice starts a new box
  // and is not lost.
  HasDirty = false;
  Touch(Dirty);
}
TBrushObject* TDc::Brush() { return LookupAs<TBrushObject>(S.Brush, TObjKind::Brush); }
TFontObject* TDc::Font() {
  auto* F = LookupAs<TFontObject>(S.Font, TObjKind::Font);
  // A font is always needed for text, so a stale handle falls back to the system font; Pen and
  // Brush return null instead.
  return F ? F : LookupAs<TFontObject>(StockObjects().Objects[SYSTEM_FONT], TObjKind::Font);
}

// The map that applies this matrix first and B second. The order matters: a scale by 2 then a
// shift by 10 takes 3 to 16, the reverse takes it to 26.
TMatrix TMatrix::Then(const TMatrix& B) const {
  TMatrix R;
  R.M11 = M11 * B.M11 + M12 * B.M21;
  R.M12 = M11 * B.M12 + M12 * B.M22;
  R.M21 = M21 * B.M11 + M22 * B.M21;
  R.M22 = M21 * B.M12 + M22 * B.M22;
  R.Dx = Dx * B.M11 + Dy * B.M21 + B.Dx;
  R.Dy = Dx * B.M12 + Dy * B.M22 + B.Dy;
  return R;
}

// Returns false for a matrix that flattens the plane or holds values that are not finite, leaving
// Out untouched. Out must be another object than this one, since its fields are written while the
// source is still being read.
bool TMatrix::Invert(TMatrix& Out) const {
  const double Det = M11 * M22 - M12 * M21;
  if (Det == 0 || !std::isfinite(Det)) return false;
  Out.M11 = M22 / Det;
  Out.M12 = -M12 / Det;
  Out.M21 = -M21 / Det;
  Out.M22 = M11 / Det;
  // The offset is undone after the inverse scale: for x * 2 + 10 the inverse is x * 0.5 - 5, so 14
  // goes back to 2.
  Out.Dx = -(Dx * Out.M11 + Dy * Out.M21);
  Out.Dy = -(Dx * Out.M12 + Dy * Out.M22);
  return true;
}

// Puts an object in the slot of its kind and moves the selection count from the old one to the
// new. Bitmaps, regions and DCs have no slot here and are ignored; SelectObject treats bitmaps and
// regions itself.
void SelectInto(TDc& Dc, HGDIOBJ Object) {
  TGdiObject* O = Lookup(Object);
  if (!O) return;
  HGDIOBJ* Slot = nullptr;
  switch (O->Kind) {
    case TObjKind::Pen: case TObjKind::ExtPen: Slot = &Dc.S.Pen; break;
    case TObjKind::Brush: Slot = &Dc.S.Brush; break;
    case TObjKind::Font: Slot = &Dc.S.Font; break;
    case TObjKind::Palette: Slot = &Dc.S.Palette; break;
    default: return;
  }
  // Selecting what is already selected must leave the counts alone.
  if (*Slot == Object) return;
  if (TGdiObject* Old = Lookup(*Slot)) Old->Selections--;
  O->Selections++;
  *Slot = Object;
}

void Record(TDc& Dc, const TGdiCall& Call) {
  // Does nothing without a recorder, but the caller has built the call by then; busy paths test
  // Recording first.
  if (Dc.Recorder) Dc.Recorder->Record(Dc.Handle, Call);
}

// Turns the forms a COLORREF may take into plain RGB. 0x01000009 means palette entry 9, which is
// red in the default palette; an index past its end gives black.
COLORREF ResolveColor(COLORREF Color) {
  if ((Color >> 24) == 0x01) {
    auto* Pal = LookupAs<TPaletteObject>(StockObjects().Objects[DEFAULT_PALETTE], TObjKind::Palette);
    const size_t I = Color & 0xFFFF;
    if (Pal && I < Pal->Entries.size())
      return RGB(Pal->Entries[I].peRed, Pal->Entries[I].peGreen, Pal->Entries[I].peBlue);
    return 0;
  }
  // A negative value with nothing in its middle bytes, such as 0x8000000F, is taken as a system
  // colour number. Other values just lose their top byte.
  if (static_cast<Integer>(Color) < 0 && (Color & 0x00FFFF00u) == 0)
    return ColorToColorRef(static_cast<TColor>(Color));  // a system colour passed through
  return Color & 0x00FFFFFFu;
}

// Creates the Qt application when the host program has none. An existing instance is left alone.
void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  // With no display and no platform named in the environment, Qt could not connect to a screen.
  // The variable has to be set before the application is constructed, since the constructor reads
  // it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt keeps references to the argument count and array for the application's lifetime, so they
  // are static and not locals.
  static int Argc = 1;
  static char Name[] = "survey";
  static char* Argv[] = {Name, nullptr};
  // Lives to the end of the run: fonts and pixmaps need it.
  new QGuiApplication(Argc, Argv);
  // The toolkit took the numeric locale from the environment.
  PinNumericLocale();
}

std::u16string Utf8ToUtf16(std::string_view S) {
  // The length is passed explicitly, so the text needs no terminator and embedded zeros survive.
  const QString Q = QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
  return std::u16string(reinterpret_cast<const char16_t*>(Q.utf16()), static_cast<size_t>(Q.size()));
}

std::string Utf16ToUtf8(std::u16string_view S) {
  const QByteArray B =
      QString(reinterpret_cast<const QChar*>(S.data()), static_cast<qsizetype>(S.size())).toUtf8();
  return std::string(B.constData(), static_cast<size_t>(B.size()));
}

}  // namespace gdi

using namespace gdi;

// --- Records ----------------------------------------------------------------

std::string LogFontFaceName(const LOGFONTW& Font) {
  // A name filling the whole array has no terminator, so the scan also stops at LF_FACESIZE.
  size_t N = 0;
  while (N < LF_FACESIZE && Font.lfFaceName[N]) ++N;
  return Utf16ToUtf8(std::u16string_view(Font.lfFaceName, N));
}

void SetLogFontFaceName(LOGFONTW& Font, std::string_view Name) {
  std::u16string W = Utf8ToUtf16(Name);
  // Cuts the name so that at least one zero remains at the end. The whole array is then cleared so
  // no tail of an earlier, longer name stays behind.
  if (W.size() > LF_FACESIZE - 1) W.resize(LF_FACESIZE - 1);
  std::fill(std::begin(Font.lfFaceName), std::end(Font.lfFaceName), u'\0');
  std::copy(W.begin(), W.end(), Font.lfFaceName);
}

FIXED DoubleToFixed(Double Value) {
  // 16.16 fixed point: 1.5 becomes 0x18000, so value 1 and fract 0x8000. For -0.25 value is -1 and
  // fract 0xC000, as the fraction always counts upwards from value.
  const Integer V = static_cast<Integer>(std::lround(Value * 65536.0));
  FIXED F;
  F.value = static_cast<SmallInt>(V >> 16);
  F.fract = static_cast<Word>(V & 0xFFFF);
  return F;
}

// --- Images and surfaces ----------------------------------------------------

Integer DibRowBytes(Integer Width, Integer BitCount) {
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which takes 4 words,
  // or 16 bytes. The product is formed in 64 bits so wide rows do not overflow.
  return static_cast<Integer>(((static_cast<Int64>(Width) * BitCount + 31) / 32) * 4);
}

// Makes a zeroed image, with a default colour table or channel masks for its depth. A size of zero
// is allowed and gives no pixel bytes; a bad size or depth throws before anything is allocated.
std::shared_ptr<TDibImage> TDibImage::Create(Integer Width, Integer Height, Integer BitCount) {
  if (Width < 0 || Height < 0 || Width > 32767 || Height > 32767)
    throw EOutOfMemory("bitmap size " + std::to_string(Width) + " x " + std::to_string(Height) +
                       " outside 0..32767");
  if (BitCount != 1 && BitCount != 4 && BitCount != 8 && BitCount != 16 && BitCount != 24 &&
      BitCount != 32)
    throw EInvalidOperation("bitmap depth " + std::to_string(BitCount) +
                            " is not one of 1, 4, 8, 16, 24, 32");
  auto D = std::make_shared<TDibImage>();
  D->Width = Width;
  D->Height = Height;
  D->BitCount = BitCount;
  D->Stride = DibRowBytes(Width, BitCount);
  D->Bits.assign(static_cast<size_t>(D->Stride) * Height, 0);
  if (BitCount == 1) {
    D->Colors = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  } else if (BitCount == 4 || BitCount == 8) {
    // The standard 16 colours, then a grey ramp: a usable default table.
    static const Byte Std[16][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0},
                                    {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
                                    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // Std is in red, green, blue order while RGBQUAD starts with blue, hence the reversed indices.
    for (const auto& C : Std) D->Colors.push_back({C[2], C[1], C[0], 0});
    if (BitCount == 8)
      for (Integer I = 16; I < 256; ++I) {
        // Spreads 240 greys over the entries 16 to 255: entry 16 gives 0 and entry 255 gives 239 *
        // 255 / 239 = 255.
        const Byte G = static_cast<Byte>((I - 16) * 255 / 239);
        D->Colors.push_back({G, G, G, 0});
      }
  } else if (BitCount == 16) {
    D->RedMask = 0x7C00;
    D->GreenMask = 0x03E0;
    D->BlueMask = 0x001F;
  } else if (BitCount == 32) {
    D->RedMask = 0xFF0000;
    D->GreenMask = 0x00FF00;
    D->BlueMask = 0x0000FF;
  }
  return D;
}

namespace {

// Takes one channel out of a packed pixel and widens or narrows it to 8 bits. A zero mask is
// answered first, because the search for its lowest set bit would never end.
Cardinal ExtractChannel(Cardinal Value, Cardinal Mask) {
  if (!Mask) return 0;
  int Shift = 0;
  while (!((Mask >> Shift) & 1)) ++Shift;
  const Cardinal M = Mask >> Shift;
  int Bits = 0;
  while (Bits < 32 && ((M >> Bits) & 1)) ++Bits;
  const Cardinal V = (Value >> Shift) & M;
  if (Bits >= 8) return V >> (Bits - 8);
  // Scales with rounding so that full stays full: in a 5-bit channel 31 gives 255 and 16 gives
  // 132.
  return (V * 255 + (M / 2)) / M;
}

Cardinal PackChannel(Cardinal Value8, Cardinal Mask) {
  if (!Mask) return 0;
  int Shift = 0;
  while (!((Mask >> Shift) & 1)) ++Shift;
  const Cardinal M = Mask >> Shift;
  int Bits = 0;
  while (Bits < 32 && ((M >> Bits) & 1)) ++Bits;
  // Keeps the top bits of the value: 132 in a 5-bit channel is 132 >> 3 = 16, so a colour read by
  // ExtractChannel packs back to the same bits.
  const Cardinal V = Bits >= 8 ? Value8 << (Bits - 8) : Value8 >> (8 - Bits);
  return (V & M) << Shift;
}

}  // namespace

// Reads one pixel as RGB. X and Y are not checked here, so the caller must keep them inside the
// image.
COLORREF TDibImage::GetColor(Integer X, Integer Y) const {
  const Byte* R = Row(Y);
  switch (BitCount) {
    case 32: {
      const Byte* P = R + 4 * X;
      // The usual layout is blue, green, red in memory and is read directly; other masks go
      // through the slower channel extraction.
      if (RedMask == 0xFF0000 && GreenMask == 0xFF00 && BlueMask == 0xFF) return RGB(P[2], P[1], P[0]);
      Cardinal V;
      std::memcpy(&V, P, 4);
      return RGB(ExtractChannel(V, RedMask), ExtractChannel(V, GreenMask), ExtractChannel(V, BlueMask));
    }
    case 24: {
      const Byte* P = R + 3 * X;
      return RGB(P[2], P[1], P[0]);
    }
    case 16: {
      // Low byte first, put together by hand so that it does not depend on the machine's byte
      // order.
      const Cardinal V = R[2 * X] | (R[2 * X + 1] << 8);
      return RGB(ExtractChannel(V, RedMask), ExtractChannel(V, GreenMask), ExtractChannel(V, BlueMask));
    }
    default: {
      Integer Index;
      // The leftmost pixel sits in the highest bits. At 4 bits, X = 5 is the low half of byte 2;
      // at 1 bit, X = 10 is byte 1 shifted right by 5.
      if (BitCount == 8) Index = R[X];
      else if (BitCount == 4) Index = (R[X / 2] >> ((X & 1) ? 0 : 4)) & 15;
      else Index = (R[X / 8] >> (7 - (X & 7))) & 1;
      // A pixel may name an entry the colour table does not have; it reads as black.
      if (Index >= static_cast<Integer>(Colors.size())) return 0;
      const RGBQUAD& Q = Colors[static_cast<size_t>(Index)];
      return RGB(Q.rgbRed, Q.rgbGreen, Q.rgbBlue);
    }
  }
}

// Least squared distance over the colour table. Among equal entries the lowest index wins, and an
// empty table gives 0.
Integer TDibImage::NearestIndex(COLORREF Color) const {
  Integer Best = 0;
  Int64 BestD = -1;
  for (size_t I = 0; I < Colors.size(); ++I) {
    const Int64 Dr = Integer(Colors[I].rgbRed) - GetRValue(Color);
    const Int64 Dg = Integer(Colors[I].rgbGreen) - GetGValue(Color);
    const Int64 Db = Integer(Colors[I].rgbBlue) - GetBValue(Color);
    const Int64 D = Dr * Dr + Dg * Dg + Db * Db;
    if (BestD < 0 || D < BestD) {
      BestD = D;
      Best = static_cast<Integer>(I);
      if (D == 0) break;
    }
  }
  return Best;
}

// Writes one pixel, the counterpart of GetColor, and likewise expects X and Y inside the image.
// Indexed depths store the nearest table entry, so the colour read back may differ.
void TDibImage::SetColor(Integer X, Integer Y, COLORREF Color) {
  Byte* R = Row(Y);
  switch (BitCount) {
    case 32: {
      Byte* P = R + 4 * X;
      if (RedMask == 0xFF0000 && GreenMask == 0xFF00 && BlueMask == 0xFF) {
        P[0] = GetBValue(Color);
        P[1] = GetGValue(Color);
        P[2] = GetRValue(Color);
        // The fourth byte is written as opaque once the image uses alpha; otherwise it stays 0.
        P[3] = AlphaUsed ? 255 : 0;
        return;
      }
      const Cardinal V = PackChannel(GetRValue(Color), RedMask) | PackChannel(GetGValue(Color), GreenMask) |
                         PackChannel(GetBValue(Color), BlueMask);
      std::memcpy(P, &V, 4);
      return;
    }
    case 24: {
      Byte* P = R + 3 * X;
      P[0] = GetBValue(Color);
      P[1] = GetGValue(Color);
      P[2] = GetRValue(Color);
      return;
    }
    case 16: {
      const Cardinal V = PackChannel(GetRValue(Color), RedMask) | PackChannel(GetGValue(Color), GreenMask) |
                         PackChannel(GetBValue(Color), BlueMask);
      R[2 * X] = static_cast<Byte>(V);
      R[2 * X + 1] = static_cast<Byte>(V >> 8);
      return;
    }
    default: {
      const Integer Index = NearestIndex(Color);
      if (BitCount == 8) R[X] = static_cast<Byte>(Index);
      else if (BitCount == 4) {
        Byte& B = R[X / 2];
        // The byte also holds the neighbouring pixel, whose half is kept. Two threads must
        // therefore not write neighbouring pixels of such an image at once.
        B = (X & 1) ? static_cast<Byte>((B & 0xF0) | Index) : static_cast<Byte>((B & 0x0F) | (Index << 4));
      } else {
        Byte& B = R[X / 8];
        const Byte Bit = static_cast<Byte>(0x80 >> (X & 7));
        // With one bit a pixel is either table entry 0 or 1, so any index other than 0 sets the
        // bit.
        B = Index ? static_cast<Byte>(B | Bit) : static_cast<Byte>(B & ~Bit);
      }
    }
  }
}

TGdiSurface::~TGdiSurface() = default;
void TGdiSurface::Changed(const TRect&) {}
Integer TGdiSurface::PixelsPerInch() const { return 96; }
Integer TGdiSurface::Technology() const { return DT_RASDISPLAY; }
// The image gives the size where there is one; without it the default matches the size of the
// screen surface.
TSize TGdiSurface::DeviceSize() {
  TDibImage* I = Image();
  if (I) return {I->Width, I->Height};
  return {1920, 1080};
}
TRect TGdiSurface::DrawableArea() {
  const TSize S = DeviceSize();
  return {0, 0, S.cx, S.cy};
}
TGdiRecorder::~TGdiRecorder() = default;

// The DC does not own the surface: it must stay alive until DeleteDC.
HDC CreateSurfaceDC(TGdiSurface* Surface) { return NewDc(Surface, false)->Handle; }

void SetDCRecorder(HDC Dc, TGdiRecorder* Recorder) {
  // The recorder is borrowed, so it has to be taken off again, by passing null, before it is
  // destroyed.
  if (TDc* D = LookupDc(Dc)) D->Recorder = Recorder;
}

TDibImage* GetDCImage(HDC Dc) {
  TDc* D = LookupDc(Dc);
  return D ? D->Image() : nullptr;
}

bool GdiComment(HDC Dc, Cardinal Size, const Byte* Data) {
  TDc* D = LookupDc(Dc);
  // Comments have meaning for a recording only; on another DC the call fails and draws nothing.
  if (!D || !Recording(*D) || (Size > 0 && !Data)) return false;
  TGdiCall C{"GdiComment"};
  C.Data.assign(Data, Data + Size);
  Record(*D, C);
  return true;
}

std::shared_ptr<TDibImage> GetBitmapImage(HBITMAP Bitmap) {
  auto* B = LookupAs<TBitmapObject>(Bitmap, TObjKind::Bitmap);
  // The caller shares ownership, so the pixels outlast the deletion of the bitmap handle.
  return B ? B->Image : nullptr;
}

// Wraps an image in a bitmap handle without copying: drawing on the bitmap changes the caller's
// image too.
HBITMAP CreateBitmapFromImage(std::shared_ptr<TDibImage> Image) {
  if (!Image) return nullptr;
  auto B = std::make_unique<TBitmapObject>();
  B->Image = std::move(Image);
  // Lets GetBitmapInfo and GetObject expose the pixel pointer and the header fields.
  B->DibSection = true;
  return AddObject(std::move(B));
}

// --- Device contexts --------------------------------------------------------

HDC CreateCompatibleDC(HDC) { return NewDc(nullptr, true)->Handle; }

namespace {
TScreenSurface& Screen() {
  // As long as the DCs drawing on it (the handle table's).
  static TScreenSurface* S = new TScreenSurface;
  return *S;
}
}  // namespace

// Each call makes a new DC on the shared screen surface, so it must be paired with ReleaseDC or
// DeleteDC to leave the handle table.
HDC GetDC(void*) { return CreateSurfaceDC(&Screen()); }
Integer ReleaseDC(void*, HDC Dc) { return DeleteDC(Dc) ? 1 : 0; }

// Gives back the selections before removing the DC. Without this the pens, brushes and fonts it
// held would keep a count above zero and DeleteObject would refuse them from then on.
bool DeleteDC(HDC Dc) {
  TDc* D = LookupDc(Dc);
  if (!D) return false;
  for (HGDIOBJ O : {D->S.Pen, D->S.Brush, D->S.Font, D->S.Palette})
    if (TGdiObject* P = Lookup(O)) P->Selections--;
  // Saved states hold selections of their own, one set for each SaveDC that was not restored.
  for (const auto& St : D->Saved)
    for (HGDIOBJ O : {St.Pen, St.Brush, St.Font, St.Palette})
      if (TGdiObject* P = Lookup(O)) P->Selections--;
  if (auto* B = LookupAs<TBitmapObject>(D->Bitmap, TObjKind::Bitmap)) {
    B->Selections--;
    // Frees the bitmap for selection into another DC.
    if (B->SelectedInto == D) B->SelectedInto = nullptr;
  }
  return RemoveObject(Dc);
}

Integer GetDeviceCaps(HDC Dc, Integer Index) {
  TDc* D = LookupDc(Dc);
  if (!D) return 0;
  TGdiSurface* Sf = D->Surface;
  const Integer Ppi = Sf ? Sf->PixelsPerInch() : 96;
  TSize Size = D->Memory || !Sf ? TSize{1920, 1080} : Sf->DeviceSize();
  if (D->Memory && Sf && Sf->Image() && Sf->Image()->Width > 1) Size = {Sf->Image()->Width, Sf->Image()->Height};
  // A memory DC answers for the screen it is compatible with.
  if (D->Memory) Size = {1920, 1080};
  TDibImage* Img = D->Image();
  const Integer Bits = D->Memory || !Img ? 32 : Img->BitCount;
  switch (Index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return Sf && !D->Memory ? Sf->Technology() : DT_RASDISPLAY;
    // Pixels to millimetres: 1920 pixels at 96 per inch are 508 mm.
    case HORZSIZE: return static_cast<Integer>(std::lround(Size.cx * 25.4 / Ppi));
    case VERTSIZE: return static_cast<Integer>(std::lround(Size.cy * 25.4 / Ppi));
    case HORZRES: case DESKTOPHORZRES: case PHYSICALWIDTH: return Size.cx;
    case VERTRES: case DESKTOPVERTRES: case PHYSICALHEIGHT: return Size.cy;
    case BITSPIXEL: return Bits;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7E07;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV |
             RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB;
    case ASPECTX: case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return Ppi;
    case SIZEPALETTE: case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALOFFSETX: case PHYSICALOFFSETY: return 0;
    case VREFRESH: return 60;
    case SHADEBLENDCAPS: return 0x3F;
    default: return 0;
  }
}

Integer SaveDC(HDC Dc) {
  TDc* D = LookupDc(Dc);
  if (!D) return 0;
  Record(*D, {"SaveDC"});
  // The copy goes on a stack and takes its own selections, so an object stays undeletable while a
  // saved state names it, even after another is selected.
  D->Saved.push_back(D->S);
  for (HGDIOBJ O : {D->S.Pen, D->S.Brush, D->S.Font, D->S.Palette})
    if (TGdiObject* P = Lookup(O)) P->Selections++;
  // The depth after saving, which is the level that brings this state back in RestoreDC.
  return static_cast<Integer>(D->Saved.size());
}

bool RestoreDC(HDC Dc, Integer SavedDC) {
  TDc* D = LookupDc(Dc);
  if (!D) return false;
  const Integer Count = static_cast<Integer>(D->Saved.size());
  // Negative levels count back from the newest: with three saves, -1 is level 3 and -3 is level 1.
  // Zero is out of range and fails.
  const Integer Level = SavedDC < 0 ? Count + SavedDC + 1 : SavedDC;
  if (Level < 1 || Level > Count) return false;
  Record(*D, {"RestoreDC", {SavedDC}});
  // Drop the newer saves, then take back the state of the wanted one.
  while (static_cast<Integer>(D->Saved.size()) > Level) {
    for (HGDIOBJ O : {D->Saved.back().Pen, D->Saved.back().Brush, D->Saved.back().Font,
                      D->Saved.back().Palette})
      if (TGdiObject* P = Lookup(O)) P->Selections--;
    D->Saved.pop_back();
  }
  // The current objects are let go before the state is replaced. The restored ones are not counted
  // again, because the selections taken by SaveDC pass over to the current state.
  for (HGDIOBJ O : {D->S.Pen, D->S.Brush, D->S.Font, D->S.Palette})
    if (TGdiObject* P = Lookup(O)) P->Selections--;
  D->S = D->Saved.back();
  D->Saved.pop_back();
  // A saved object deleted meanwhile falls back to the stock one.
  TStock& St = StockObjects();
  if (!Lookup(D->S.Pen)) D->S.Pen = St.Objects[BLACK_PEN], Lookup(D->S.Pen)->Selections++;
  if (!Lookup(D->S.Brush)) D->S.Brush = St.Objects[WHITE_BRUSH], Lookup(D->S.Brush)->Selections++;
  if (!Lookup(D->S.Font)) D->S.Font = St.Objects[SYSTEM_FONT], Lookup(D->S.Font)->Selections++;
  if (!Lookup(D->S.Palette)) D->S.Palette = St.Objects[DEFAULT_PALETTE], Lookup(D->S.Palette)->Selections++;
  // The state brings its own mapping and clip, so both values derived from it, the transform and
  // the visible region, are stale now.
  D->UpdateTransform();
  D->InvalidateVisible();
  return true;
}

Integer GetObjectType(HGDIOBJ Object) {
  TGdiObject* O = Lookup(Object);
  if (!O) return 0;
  switch (O->Kind) {
    case TObjKind::Pen: return OBJ_PEN;
    case TObjKind::ExtPen: return OBJ_EXTPEN;
    case TObjKind::Brush: return OBJ_BRUSH;
    case TObjKind::Font: return OBJ_FONT;
    case TObjKind::Region: return OBJ_REGION;
    case TObjKind::Bitmap: return OBJ_BITMAP;
    case TObjKind::Palette: return OBJ_PAL;
    case TObjKind::Dc: return static_cast<TDc*>(O)->Memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

// --- Objects ----------------------------------------------------------------

HPEN CreatePen(Integer Style, Integer Width, COLORREF Color) {
  // A style outside the known range becomes solid instead of failing, and a negative width below
  // becomes 0.
  if (Style < 0 || Style > static_cast<Integer>(PS_INSIDEFRAME)) Style = PS_SOLID;
  // Styled cosmetic pens wider than one pixel draw solid, as callers expect.
  return AddObject(NewPen(static_cast<Cardinal>(Style), std::max(0, Width), Color));
}

HPEN CreatePenIndirect(const LOGPEN& Pen) {
  return CreatePen(static_cast<Integer>(Pen.lopnStyle), Pen.lopnWidth.x, Pen.lopnColor);
}

// Returns null for combinations that are refused: a user style without 1 to 16 entries, a cosmetic
// pen not one unit wide, and the alternate style on a geometric pen.
HPEN ExtCreatePen(Cardinal Style, Cardinal Width, const LOGBRUSH& Brush, Cardinal StyleCount,
                  const Cardinal* StyleEntries) {
  const Cardinal Type = Style & PS_TYPE_MASK;
  if ((Style & PS_STYLE_MASK) == PS_USERSTYLE && (StyleCount == 0 || StyleCount > 16 || !StyleEntries))
    return nullptr;
  if (Type == PS_COSMETIC && Width != 1) return nullptr;
  if ((Style & PS_STYLE_MASK) == PS_ALTERNATE && Type != PS_COSMETIC) return nullptr;
  // The cap keeps the unsigned width well inside the signed range before it is cast.
  auto P = NewPen(Style, static_cast<Integer>(std::min<Cardinal>(Width, 1u << 20)), Brush.lbColor);
  P->Kind = TObjKind::ExtPen;
  P->BrushStyle = Brush.lbStyle;
  // A pen with a null brush draws nothing, so its line style becomes PS_NULL while the type and
  // the other style bits stay.
  if (Brush.lbStyle == BS_NULL) P->Style = (P->Style & ~PS_STYLE_MASK) | PS_NULL;
  if ((Style & PS_STYLE_MASK) == PS_USERSTYLE) P->UserStyle.assign(StyleEntries, StyleEntries + StyleCount);
  return AddObject(std::move(P));
}

HBRUSH CreateSolidBrush(COLORREF Color) { return AddObject(NewBrush(BS_SOLID, Color)); }

HBRUSH CreateHatchBrush(Integer Hatch, COLORREF Color) {
  auto B = NewBrush(BS_HATCHED, Color);
  B->Hatch = std::clamp(Hatch, 0, 5);
  return AddObject(std::move(B));
}

HBRUSH CreatePatternBrush(HBITMAP Bitmap) {
  auto* Bm = LookupAs<TBitmapObject>(Bitmap, TObjKind::Bitmap);
  // An empty bitmap cannot be tiled and is refused.
  if (!Bm || !Bm->Image || Bm->Image->Width == 0 || Bm->Image->Height == 0) return nullptr;
  auto B = NewBrush(BS_PATTERN, 0);
  // A full copy of the pixels: the bitmap may be redrawn or deleted afterwards without changing
  // the brush.
  B->Pattern = std::make_shared<TDibImage>(*Bm->Image);
  B->MonoPattern = Bm->Image->BitCount == 1;
  return AddObject(std::move(B));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& Brush) {
  switch (Brush.lbStyle) {
    case BS_NULL: return AddObject(NewBrush(BS_NULL, 0));
    case BS_HATCHED: return CreateHatchBrush(static_cast<Integer>(Brush.lbHatch), Brush.lbColor);
    case BS_PATTERN: case BS_PATTERN8X8:
      // For pattern styles lbHatch carries a bitmap handle, not a hatch number.
      return CreatePatternBrush(reinterpret_cast<HBITMAP>(Brush.lbHatch));
    default: return CreateSolidBrush(Brush.lbColor);
  }
}

HBRUSH GetSysColorBrush(Integer Index) {
  if (Index < 0 || Index >= 31) return nullptr;
  // The same handle on each call, owned by the stock; callers need not delete it.
  return StockObjects().SysBrushes[Index];
}

HFONT CreateFontIndirectW(const LOGFONTW& Font) {
  auto F = std::make_unique<TFontObject>();
  F->Log = Font;
  return AddObject(std::move(F));
}

HFONT CreateFontW(Integer Height, Integer Width, Integer Escapement, Integer Orientation,
                  Integer Weight, Cardinal Italic, Cardinal Underline, Cardinal StrikeOut,
                  Cardinal CharSet, Cardinal OutPrecision, Cardinal ClipPrecision, Cardinal Quality,
                  Cardinal PitchAndFamily, std::string_view FaceName) {
  LOGFONTW L;
  L.lfHeight = Height;
  L.lfWidth = Width;
  L.lfEscapement = Escapement;
  L.lfOrientation = Orientation;
  L.lfWeight = Weight;
  L.lfItalic = Italic ? 1 : 0;
  L.lfUnderline = Underline ? 1 : 0;
  L.lfStrikeOut = StrikeOut ? 1 : 0;
  L.lfCharSet = static_cast<Byte>(CharSet);
  L.lfOutPrecision = static_cast<Byte>(OutPrecision);
  L.lfClipPrecision = static_cast<Byte>(ClipPrecision);
  L.lfQuality = static_cast<Byte>(Quality);
  L.lfPitchAndFamily = static_cast<Byte>(PitchAndFamily);
  SetLogFontFaceName(L, FaceName);
  return CreateFontIndirectW(L);
}

HPALETTE CreatePalette(const LOGPALETTE& Palette) {
  auto P = std::make_unique<TPaletteObject>();
  P->Entries = Palette.palPalEntry;
  // Entries past the first 1024 are dropped without an error.
  if (P->Entries.size() > 1024) P->Entries.resize(1024);
  return AddObject(std::move(P));
}

HPALETTE SelectPalette(HDC Dc, HPALETTE Palette, bool) {
  TDc* D = LookupDc(Dc);
  if (!D || !LookupAs<TPaletteObject>(Palette, TObjKind::Palette)) return nullptr;
  HPALETTE Old = D->S.Palette;
  SelectInto(*D, Palette);
  return Old;
}

Cardinal RealizePalette(HDC) { return 0; }  // true-colour surfaces: nothing to map

Cardinal GetPaletteEntries(HPALETTE Palette, Cardinal Start, Cardinal Count, PALETTEENTRY* Entries) {
  auto* P = LookupAs<TPaletteObject>(Palette, TObjKind::Palette);
  if (!P) return 0;
  const Cardinal Size = static_cast<Cardinal>(P->Entries.size());
  // With no buffer the answer is the number of entries, whatever Start and Count say.
  if (!Entries) return Size;
  if (Start >= Size) return 0;
  // The test above ensures Start < Size, so this unsigned subtraction cannot wrap.
  const Cardinal N = std::min(Count, Size - Start);
  std::copy_n(P->Entries.begin() + Start, N, Entries);
  return N;
}

HGDIOBJ GetStockObject(Integer Index) {
  if (Index < 0 || Index >= 20) return nullptr;
  // Slots that StockObjects did not fill hold null, so an index in range may still give none.
  return StockObjects().Objects[Index];
}

// Selects by the object's kind and returns what was selected before, which the caller puts back
// before deleting its own object. Null means failure and leaves the selection as it was.
HGDIOBJ SelectObject(HDC Dc, HGDIOBJ Object) {
  TDc* D = LookupDc(Dc);
  TGdiObject* O = Lookup(Object);
  if (!D || !O) return nullptr;
  if (Recording(*D)) {
    TGdiCall C{"SelectObject"};
    C.Object = Object;
    Record(*D, C);
  }
  switch (O->Kind) {
    case TObjKind::Pen: case TObjKind::ExtPen: {
      HGDIOBJ Old = D->S.Pen;
      if (TGdiObject* P = Lookup(Old)) P->Selections--;
      O->Selections++;
      D->S.Pen = Object;
      return Old;
    }
    case TObjKind::Brush: case TObjKind::Font: {
      HGDIOBJ Old = O->Kind == TObjKind::Brush ? D->S.Brush : D->S.Font;
      SelectInto(*D, Object);
      return Old;
    }
    case TObjKind::Region: {
      // Selecting a region sets the clip to a copy of it.
      SelectClipRgn(Dc, Object);
      const TRegionData* V = D->S.Clip.get();
      // For a region the result is a complexity code cast to a handle, not an object that can be
      // selected back.
      return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(V ? V->Complexity() : NULLREGION));
    }
    case TObjKind::Bitmap: {
      // Other DCs draw on a surface fixed at creation, so a bitmap has no place in them.
      if (!D->Memory) return nullptr;
      auto* B = static_cast<TBitmapObject*>(O);
      if (B->SelectedInto && B->SelectedInto != D) return nullptr;  // one DC at a time
      HBITMAP Old = D->Bitmap;
      if (auto* OldB = LookupAs<TBitmapObject>(Old, TObjKind::Bitmap)) {
        OldB->Selections--;
        // Released before the new one is claimed, so selecting the same bitmap again ends with its
        // count and owner unchanged.
        if (OldB->SelectedInto == D) OldB->SelectedInto = nullptr;
      }
      B->Selections++;
      // The stock bitmap is not tied to a DC, since many memory DCs hold it at the same time.
      if (!B->Stock) B->SelectedInto = D;
      D->Bitmap = Object;
      D->InvalidateVisible();
      return Old;
    }
    default: return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC Dc, Integer ObjectType) {
  TDc* D = LookupDc(Dc);
  if (!D) return nullptr;
  switch (ObjectType) {
    case OBJ_PEN: case OBJ_EXTPEN: return D->S.Pen;
    case OBJ_BRUSH: return D->S.Brush;
    case OBJ_FONT: return D->S.Font;
    case OBJ_PAL: return D->S.Palette;
    case OBJ_BITMAP: return D->Bitmap;
    default: return nullptr;
  }
}

bool DeleteObject(HGDIOBJ Object) {
  TGdiObject* O = Lookup(Object);
  // DCs have selections to give back and must go through DeleteDC.
  if (!O || O->Kind == TObjKind::Dc) return false;
  if (O->Stock) return true;  // stock objects stay
  // An object in use in a DC, or in one of its saved states, is kept; it has to be selected out
  // first and deleted again.
  if (O->Selections > 0) return false;
  return RemoveObject(Object);
}

bool GetLogPen(HGDIOBJ Pen, LOGPEN& Out) {
  TGdiObject* O = Lookup(Pen);
  if (!O || (O->Kind != TObjKind::Pen && O->Kind != TObjKind::ExtPen)) return false;
  auto* P = static_cast<TPenObject*>(O);
  Out.lopnStyle = P->Style & PS_STYLE_MASK;
  Out.lopnWidth = {P->Width, 0};
  Out.lopnColor = P->Color;
  return true;
}

bool GetExtLogPen(HGDIOBJ Pen, EXTLOGPEN& Out) {
  TGdiObject* O = Lookup(Pen);
  if (!O || (O->Kind != TObjKind::Pen && O->Kind != TObjKind::ExtPen)) return false;
  auto* P = static_cast<TPenObject*>(O);
  Out.elpPenStyle = P->Style;
  Out.elpWidth = static_cast<Cardinal>(P->Width);
  Out.elpBrushStyle = P->BrushStyle;
  Out.elpColor = P->Color;
  Out.elpHatch = 0;
  Out.elpStyleEntry = P->UserStyle;
  return true;
}

bool GetLogBrush(HGDIOBJ Brush, LOGBRUSH& Out) {
  auto* B = LookupAs<TBrushObject>(Brush, TObjKind::Brush);
  if (!B) return false;
  Out.lbStyle = B->Style;
  Out.lbColor = B->Color;
  Out.lbHatch = B->Style == BS_HATCHED ? static_cast<NativeUInt>(B->Hatch) : 0;
  return true;
}

bool GetLogFont(HGDIOBJ Font, LOGFONTW& Out) {
  auto* F = LookupAs<TFontObject>(Font, TObjKind::Font);
  if (!F) return false;
  Out = F->Log;
  return true;
}

bool GetBitmapInfo(HGDIOBJ Bitmap, BITMAP& Out) {
  auto* B = LookupAs<TBitmapObject>(Bitmap, TObjKind::Bitmap);
  if (!B || !B->Image) return false;
  Out.bmType = 0;
  Out.bmWidth = B->Image->Width;
  Out.bmHeight = B->Image->Height;
  Out.bmWidthBytes = B->Image->Stride;
  Out.bmPlanes = 1;
  Out.bmBitsPixel = static_cast<Word>(B->Image->BitCount);
  // The pointer leads into the live image, for DIB sections only, and is good while that image
  // exists.
  Out.bmBits = B->DibSection ? B->Image->Bits.data() : nullptr;
  return true;
}

Integer GetObject(HGDIOBJ Object, Integer Size, void* Buffer) {
  TGdiObject* O = Lookup(Object);
  if (!O) return 0;
  // Shared ending of the cases: no buffer returns the size needed, a buffer that is too small
  // returns 0 with nothing written, otherwise the whole record is copied.
  auto Put = [&](const auto& Rec) -> Integer {
    const Integer Need = static_cast<Integer>(sizeof(Rec));
    if (!Buffer) return Need;
    if (Size < Need) return 0;
    std::memcpy(Buffer, &Rec, sizeof(Rec));
    return Need;
  };
  switch (O->Kind) {
    case TObjKind::Pen: case TObjKind::ExtPen: {
      LOGPEN P;
      GetLogPen(Object, P);
      return Put(P);
    }
    case TObjKind::Brush: {
      LOGBRUSH B;
      GetLogBrush(Object, B);
      return Put(B);
    }
    case TObjKind::Font: return Put(static_cast<TFontObject*>(O)->Log);
    case TObjKind::Bitmap: {
      auto* Bm = static_cast<TBitmapObject*>(O);
      DIBSECTION Ds;
      GetBitmapInfo(Object, Ds.dsBm);
      // The larger record is given only if Size has room for it. A query without a buffer and with
      // Size 0 therefore reports the size of a plain BITMAP.
      if (Bm->DibSection && Size >= static_cast<Integer>(sizeof(DIBSECTION))) {
        Ds.dsBmih.biWidth = Bm->Image->Width;
        // A negative height marks rows stored from the top down.
        Ds.dsBmih.biHeight = Bm->TopDown ? -Bm->Image->Height : Bm->Image->Height;
        Ds.dsBmih.biBitCount = static_cast<Word>(Bm->Image->BitCount);
        Ds.dsBmih.biSizeImage = static_cast<Cardinal>(Bm->Image->Bits.size());
        Ds.dsBitfields[0] = Bm->Image->RedMask;
        Ds.dsBitfields[1] = Bm->Image->GreenMask;
        Ds.dsBitfields[2] = Bm->Image->BlueMask;
        return Put(Ds);
      }
      return Put(Ds.dsBm);
    }
    case TObjKind::Palette: {
      // For a palette just the entry count is returned; the colours come from GetPaletteEntries.
      const Word N = static_cast<Word>(static_cast<TPaletteObject*>(O)->Entries.size());
      return Put(N);
    }
    default: return 0;
  }
}

COLORREF SetDCBrushColor(HDC Dc, COLORREF Color) {
  TDc* D = LookupDc(Dc);
  if (!D) return CLR_INVALID;
  Record(*D, {"SetDCBrushColor", {static_cast<Integer>(Color)}});
  return std::exchange(D->S.DcBrushColor, Color);
}
COLORREF SetDCPenColor(HDC Dc, COLORREF Color) {
  TDc* D = LookupDc(Dc);
  if (!D) return CLR_INVALID;
  Record(*D, {"SetDCPenColor", {static_cast<Integer>(Color)}});
  return std::exchange(D->S.DcPenColor, Color);
}
COLORREF GetDCBrushColor(HDC Dc) {
  TDc* D = LookupDc(Dc);
  return D ? D->S.DcBrushColor : CLR_INVALID;
}
COLORREF GetDCPenColor(HDC Dc) {
  TDc* D = LookupDc(Dc);
  return D ? D->S.DcPenColor : CLR_INVALID;
}

// --- State ------------------------------------------------------------------

namespace {

// Common body of the simple setters: records the call, stores the value and returns the previous
// one, or Error if the DC is unknown. Values are not checked, so setters with a limited range test
// it before calling.
template <class T>
T SetField(HDC Dc, const char* Name, T TDcState::*Field, T Value, T Error) {
  TDc* D = LookupDc(Dc);
  if (!D) return Error;
  if (Recording(*D)) Record(*D, {Name, {static_cast<Integer>(Value)}});  // builds the call only when needed
  return std::exchange(D->S.*Field, Value);
}

// Common body of the getters that return by value. Error should be a value the field cannot hold,
// as the caller has no other sign of failure.
template <class T>
T GetField(HDC Dc, T TDcState::*Field, T Error) {
  TDc* D = LookupDc(Dc);
  return D ? D->S.*Field : Error;
}

}  // namespace

Integer SetROP2(HDC Dc, Integer Mode) {
  if (Mode < R2_BLACK || Mode > R2_WHITE) return 0;
  return SetField(Dc, "SetROP2", &TDcState::Rop2, Mode, 0);
}
Integer GetROP2(HDC Dc) { return GetField(Dc, &TDcState::Rop2, 0); }
Integer SetBkMode(HDC Dc, Integer Mode) {
  if (Mode != TRANSPARENT && Mode != OPAQUE) return 0;
  return SetField(Dc, "SetBkMode", &TDcState::BkMode, Mode, 0);
}
Integer GetBkMode(HDC Dc) { return GetField(Dc, &TDcState::BkMode, 0); }
COLORREF SetBkColor(HDC Dc, COLORREF Color) {
  return SetField(Dc, "SetBkColor", &TDcState::BkColor, Color, CLR_INVALID);
}
COLORREF GetBkColor(HDC Dc) { return GetField(Dc, &TDcState::BkColor, CLR_INVALID); }
COLORREF SetTextColor(HDC Dc, COLORREF Color) {
  return SetField(Dc, "SetTextColor", &TDcState::TextColor, Color, CLR_INVALID);
}
COLORREF GetTextColor(HDC Dc) { return GetField(Dc, &TDcState::TextColor, CLR_INVALID); }
Cardinal SetTextAlign(HDC Dc, Cardinal Align) {
  return SetField(Dc, "SetTextAlign", &TDcState::TextAlign, Align, GDI_ERROR);
}
Cardinal GetTextAlign(HDC Dc) { return GetField(Dc, &TDcState::TextAlign, GDI_ERROR); }
Integer SetTextCharacterExtra(HDC Dc, Integer Extra) {
  // Zero and negative spacings are legitimate, so failure is reported as the lowest integer.
  return SetField(Dc, "SetTextCharacterExtra", &TDcState::CharExtra, Extra, static_cast<Integer>(0x80000000u));
}
Integer GetTextCharacterExtra(HDC Dc) {
  return GetField(Dc, &TDcState::CharExtra, static_cast<Integer>(0x80000000u));
}
Integer SetPolyFillMode(HDC Dc, Integer Mode) {
  if (Mode != ALTERNATE && Mode != WINDING) return 0;
  return SetField(Dc, "SetPolyFillMode", &TDcState::PolyFillMode, Mode, 0);
}
Integer GetPolyFillMode(HDC Dc) { return GetField(Dc, &TDcState::PolyFillMode, 0); }
Integer SetStretchBltMode(HDC Dc, Integer Mode) {
  if (Mode < BLACKONWHITE || Mode > HALFTONE) return 0;
  return SetField(Dc, "SetStretchBltMode", &TDcState::StretchMode, Mode, 0);
}
Integer GetStretchBltMode(HDC Dc) { return GetField(Dc, &TDcState::StretchMode, 0); }
Integer SetArcDirection(HDC Dc, Integer Direction) {
  if (Direction != AD_COUNTERCLOCKWISE && Direction != AD_CLOCKWISE) return 0;
  return SetField(Dc, "SetArcDirection", &TDcState::ArcDirection, Direction, 0);
}
Integer GetArcDirection(HDC Dc) { return GetField(Dc, &TDcState::ArcDirection, 0); }

bool SetBrushOrgEx(HDC Dc, Integer X, Integer Y, TPoint* Old) {
  TDc* D = LookupDc(Dc);
  if (!D) return false;
  Record(*D, {"SetBrushOrgEx", {X, Y}});
  // The old origin is stored before the field is overwritten. Old may be null.
  if (Old) *Old = D->S.BrushOrg;
  D->S.BrushOrg = {X, Y};
  return true;
}
bool GetBrushOrgEx(HDC Dc, TPoint* Origin) {
  TDc* D = LookupDc(Dc);
  if (!D || !Origin) return false;
  *Origin = D->S.BrushOrg;
  return true;
}
bool SetMiterLimit(HDC Dc, Single Limit, Single* Old) {
  TDc* D = LookupDc(Dc);
  // A limit below 1 is refused and the stored value stays.
  if (!D || Limit < 1) return false;
  if (Old) *Old = static_cast<Single>(D->S.MiterLimit);
  D->S.MiterLimit = Limit;
  return true;
}

// --- Coordinates ------------------------------------------------------------

Integer SetGraphicsMode(HDC Dc, Integer Mode) {
  TDc* D = LookupDc(Dc);
  if (!D || (Mode != GM_COMPATIBLE && Mode != GM_ADVANCED)) return 0;
  // Leaving the advanced mode needs the identity transform, as callers reset it first.
  if (Mode == GM_COMPATIBLE && !(D->S.World.M11 == 1 && D->S.World.M12 == 0 && D->S.World.M21 == 0 &&
                                 D->S.World.M22 == 1 && D->S.World.Dx == 0 && D->S.World.Dy == 0))
    return 0;
  Record(*D, {"SetGraphicsMode", {Mode}});
  return std::exchange(D->S.GraphicsMode, Mode);
}
Integer GetGraphicsMode(HDC Dc) { return GetField(Dc, &TDcState::GraphicsMode, 0); }

namespace {
TMatrix FromXform(const XFORM& F) { return {F.eM11, F.eM12, F.eM21, F.eM22, F.eDx, F.eDy}; }
XFORM ToXform(const TMatrix& M) {
  return {static_cast<Single>(M.M11), static_cast<Single>(M.M12), static_cast<Single>(M.M21),
          static_cast<Single>(M.M22), static_cast<Single>(M.Dx), static_cast<Single>(M.Dy)};
}
void RecordXform(TDc& D, const char* Name, const XFORM& F, Integer Mode) {
  if (!Recording(D)) return;
  TGdiCall C{Name};
  // Scaled by 65536 so that fractions survive in integers.
  for (Single V : {F.eM11, F.eM12, F.eM21, F.eM22, F.eDx, F.eDy})
    C.Ints.push_back(static_cast<Integer>(std::lround(V * 65536.0)));
  C.Ints.push_back(Mode);
  Record(D, C);
}
}  // namespace

bool SetWorldTransform(HDC Dc, const XFORM& Form) {
  TDc* D = LookupDc(Dc);
  if (!D || D->S.GraphicsMode != GM_ADVANCED) return false;
  TMatrix M = FromXform(Form), Inv;
  // The inverse itself is thrown away; the call only proves that the transform can be undone, as
  // DPtoLP needs.
  if (!M.Invert(Inv)) return false;
  RecordXform(*D, "SetWorldTransform", Form, 0);
  D->S.World = M;
  D->UpdateTransform();
  return true;
}

bool ModifyWorldTransform(HDC Dc, const XFORM* Form, Cardinal Mode) {
  TDc* D = LookupDc(Dc);
  if (!D || D->S.GraphicsMode != GM_ADVANCED) return false;
  if (Mode == MWT_IDENTITY) {
    RecordXform(*D, "ModifyWorldTransform", XFORM{}, static_cast<Integer>(Mode));
    D->S.World = TMatrix{};
  } else {
    if (!Form) return false;
    RecordXform(*D, "ModifyWorldTransform", *Form, static_cast<Integer>(Mode));
    const TMatrix M = FromXform(*Form);
    // Left multiplication applies the new matrix before the current world transform, right
    // multiplication after it. With a world scale of 2, a shift of 10 moves the output by 20 when
    // put on the left and by 10 on the right.
    if (Mode == MWT_LEFTMULTIPLY) D->S.World = M.Then(D->S.World);
    else if (Mode == MWT_RIGHTMULTIPLY) D->S.World = D->S.World.Then(M);
    else return false;
  }
  D->UpdateTransform();
  return true;
}

bool GetWorldTransform(HDC Dc, XFORM* Form) {
  TDc* D = LookupDc(Dc);
  if (!D || !Form) return false;
  *Form = ToXform(D->S.World);
  return true;
}

namespace {
// Fixed metric modes: window extents in logical units per the device's inch.
void FixedExtents(TDc& D, Integer Mode) {
  const Integer Ppi = D.Surface ? D.Surface->PixelsPerInch() : 96;
  const Integer Units = MetricUnitsPerInch(Mode);
  if (!Units) return;
  D.S.WindowExt = {Units, Units};
  // The negative height makes logical y grow upwards. One device inch then spans Units logical
  // units on both axes.
  D.S.ViewportExt = {Ppi, -Ppi};
}

// The isotropic mode keeps one scale on both axes: the viewport extent of
// the axis that would scale more is reduced.
void AdjustIsotropic(TDc& D) {
  // Does nothing outside the isotropic mode or with a zero window extent, which would divide by
  // zero.
  if (D.S.MapMode != MM_ISOTROPIC || !D.S.WindowExt.cx || !D.S.WindowExt.cy) return;
  const double Sx = std::abs(double(D.S.ViewportExt.cx) / D.S.WindowExt.cx);
  const double Sy = std::abs(double(D.S.ViewportExt.cy) / D.S.WindowExt.cy);
  if (Sx > Sy) {
    // For a window of 100 by 100 and a viewport of 200 by 50 the scales are 2 and 0.5, so the
    // viewport width drops to 50. The sign is kept, since it holds the axis direction.
    const double V = Sy * D.S.WindowExt.cx;
    D.S.ViewportExt.cx = static_cast<Integer>(std::lround(D.S.ViewportExt.cx < 0 ? -std::abs(V) : std::abs(V)));
  } else if (Sy > Sx) {
    const double V = Sx * D.S.WindowExt.cy;
    D.S.ViewportExt.cy = static_cast<Integer>(std::lround(D.S.ViewportExt.cy < 0 ? -std::abs(V) : std::abs(V)));
  }
}
}  // namespace

Integer SetMapMode(HDC Dc, Integer Mode) {
  TDc* D = LookupDc(Dc);
  if (!D || Mode < MM_TEXT || Mode > MM_ANISOTROPIC) return 0;
  Record(*D, {"SetMapMode", {Mode}});
  const Integer Old = std::exchange(D->S.MapMode, Mode);
  if (Mode == MM_TEXT) {
    D->S.WindowExt = D->S.ViewportExt = {1, 1};
  } else if (Mode == MM_ISOTROPIC || Mode == MM_ANISOTROPIC) {
    // Coming from text mode the extents start at 1 to 1. Coming from a metric mode they are kept,
    // so its scale carries on until the caller sets new ones.
    if (Old == MM_TEXT) D->S.WindowExt = D->S.ViewportExt = {1, 1};
    AdjustIsotropic(*D);
  } else {
    FixedExtents(*D, Mode);
  }
  D->UpdateTransform();
  return Old;
}
Integer GetMapMode(HDC Dc) { return GetField(Dc, &TDcState::MapMode, 0); }

namespace {
bool SetPointField(HDC Dc, const char* Name, TPoint TDcState::*Field, Integer X, Integer Y,
                   TPoint* Old, bool Offset) {
  TDc* D = LookupDc(Dc);
  if (!D) return false;
  Record(*D, {Name, {X, Y}});
  // Reading the old value first lets Old return the state before the change, also for the offset
  // calls.
  if (Old) *Old = D->S.*Field;
  if (Offset) (D->S.*Field) = {(D->S.*Field).X + X, (D->S.*Field).Y + Y};
  else (D->S.*Field) = {X, Y};
  D->UpdateTransform();
  return true;
}
bool SetExtField(HDC Dc, const char* Name, TSize TDcState::*Field, Integer X, Integer Y, TSize* Old) {
  TDc* D = LookupDc(Dc);
  if (!D) return false;
  // Filled before the checks below, so the caller gets the current extent even when nothing is
  // set.
  if (Old) *Old = D->S.*Field;
  // Extents only count in the two scalable modes.
  if (D->S.MapMode != MM_ISOTROPIC && D->S.MapMode != MM_ANISOTROPIC) return true;
  if (X == 0 || Y == 0) return false;
  Record(*D, {Name, {X, Y}});
  (D->S.*Field) = {X, Y};
  // The adjustment overwrites the stored viewport, so in isotropic mode the call order counts.
  // From extents of 1, window 200 by 100 then viewport 200 by 100 keeps that viewport; viewport
  // first leaves 100 by 50.
  AdjustIsotropic(*D);
  D->UpdateTransform();
  return true;
}

// The Get...Ex calls: a copy of one field of the DC's state.
template <typename T>
bool GetField(HDC Dc, T TDcState::*Field, T* Out) {
  // This overload does not clash with the one returning T: there the field and the error value
  // must share one type, which a pointer argument rules out.
  TDc* D = LookupDc(Dc);
  if (!D || !Out) return false;
  *Out = D->S.*Field;
  return true;
}
}  // namespace

bool SetWindowOrgEx(HDC Dc, Integer X, Integer Y, TPoint* Old) {
  return SetPointField(Dc, "SetWindowOrgEx", &TDcState::WindowOrg, X, Y, Old, false);
}
bool SetViewportOrgEx(HDC Dc, Integer X, Integer Y, TPoint* Old) {
  return SetPointField(Dc, "SetViewportOrgEx", &TDcState::ViewportOrg, X, Y, Old, false);
}
bool OffsetViewportOrgEx(HDC Dc, Integer X, Integer Y, TPoint* Old) {
  return SetPointField(Dc, "OffsetViewportOrgEx", &TDcState::ViewportOrg, X, Y, Old, true);
}
bool OffsetWindowOrgEx(HDC Dc, Integer X, Integer Y, TPoint* Old) {
  return SetPointField(Dc, "OffsetWindowOrgEx", &TDcState::WindowOrg, X, Y, Old, true);
}
bool SetWindowExtEx(HDC Dc, Integer X, Integer Y, TSize* Old) {
  return SetExtField(Dc, "SetWindowExtEx", &TDcState::WindowExt, X, Y, Old);
}
bool SetViewportExtEx(HDC Dc, Integer X, Integer Y, TSize* Old) {
  return SetExtField(Dc, "SetViewportExtEx", &TDcState::ViewportExt, X, Y, Old);
}
bool GetWindowOrgEx(HDC Dc, TPoint* Origin) { return GetField(Dc, &TDcState::WindowOrg, Origin); }
bool GetViewportOrgEx(HDC Dc, TPoint* Origin) { return GetField(Dc, &TDcState::ViewportOrg, Origin); }
bool GetWindowExtEx(HDC Dc, TSize* Extent) { return GetField(Dc, &TDcState::WindowExt, Extent); }
bool GetViewportExtEx(HDC Dc, TSize* Extent) { return GetField(Dc, &TDcState::ViewportExt, Extent); }

bool LPtoDP(HDC Dc, TPoint* Points, Integer Count) {
  TDc* D = LookupDc(Dc);
  if (!D || (Count > 0 && !Points)) return false;
  // Converts in place, rounding to whole device units and holding results within the integer
  // range.
  for (Integer I = 0; I < Count; ++I) Points[I] = D->ToDevicePoint(Points[I].X, Points[I].Y);
  return true;
}

bool DPtoLP(HDC Dc, TPoint* Points, Integer Count) {
  TDc* D = LookupDc(Dc);
  if (!D || (Count > 0 && !Points)) return false;
  TMatrix Inv;
  // Inverted once for all points. A map with a zero scale has no inverse; the call then fails and
  // leaves the points unchanged.
  if (!D->Xf.Invert(Inv)) return false;
  for (Integer I = 0; I < Count; ++I) {
    const TPointF P = Inv.Map(Points[I].X, Points[I].Y);
    // Rounding means a round trip need not return the same point: at a scale of 0.5, logical 3
    // goes to device 2 and comes back as 4.
    Points[I] = {RoundToInt(P.X), RoundToInt(P.Y)};
  }
  return true;
}
