/*
 * Implements pens, brushes and fonts that build their GDI handles on demand, the canvas that
 * selects them into a device context, and the shared load, save and change handling of graphics. A
 * change to one of these drawing objects fires its OnChange, which the canvas uses to clear one of
 * three valid flags. The next drawing call goes through RequiredState, which asks for a device
 * context if none is set and reselects only what the flags mark as outdated. Replaced handles that
 * are still selected somewhere wait in one process-wide list, which later releases sweep.
 */
#include "platform/graphics/Graphics.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/graphics/qt_Gdi.h"

#include <algorithm>
#include <cmath>

namespace {

// Computes A * B / C in floating point, so the product cannot overflow an integer, and rounds
// halves away from zero. A zero C gives 0. For example, 10 points at 96 pixels per inch give 10 *
// 96 / 72 = 13.33, so 13.
Integer MulDivRound(Integer A, Integer B, Integer C) {
  if (C == 0) return 0;
  return static_cast<Integer>(std::lround(static_cast<double>(A) * B / C));
}

// A pen, brush or font changed while its handle is still selected into a DC
// cannot be deleted yet; it is kept here and deleted once no DC holds it.
std::vector<HGDIOBJ>& PendingHandles() {
  // As long as the handle table: a pen, brush or font may be freed while
  // the program exits.
  static auto* Pending = new std::vector<HGDIOBJ>;
  return *Pending;
}

// Every release first retries the waiting handles, even when Handle is null. An entry leaves the
// list when its object no longer exists (type 0) or when DeleteObject now succeeds.
void ReleaseHandle(HGDIOBJ Handle) {
  auto& P = PendingHandles();
  P.erase(std::remove_if(P.begin(), P.end(), [](HGDIOBJ O) { return GetObjectType(O) == 0 || DeleteObject(O); }),
          P.end());
  // A failed delete means the object is still selected, so it is queued and the caller can forget
  // the handle at once.
  if (Handle && !DeleteObject(Handle)) P.push_back(Handle);
}

}  // namespace

Integer PenModeToRop2(TPenMode Mode) {
  // Indexed by the ordinal of TPenMode, so the order must follow that enumeration; pmCopy has to
  // land on the fifth entry. A value outside 0..15 falls back to R2_COPYPEN.
  static const Integer Table[16] = {R2_BLACK,       R2_WHITE,       R2_NOP,        R2_NOT,
                                    R2_COPYPEN,     R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT,
                                    R2_MERGENOTPEN, R2_MASKNOTPEN,  R2_MERGEPEN,   R2_NOTMERGEPEN,
                                    R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,     R2_NOTXORPEN};
  const Integer I = static_cast<Integer>(Mode);
  return I >= 0 && I < 16 ? Table[I] : R2_COPYPEN;
}

const TTypeInfo* TColorTypeInfo() {
  // One static object, so each call returns the same address: Publish attaches it to the
  // properties and RegisterGraphicsClasses registers the name conversions under it.
  static const TTypeInfo Info = MakeIntegerTypeInfo("TColor");
  return &Info;
}

namespace {
// Both CharsetToIdent and IdentToCharset search this table, so a name that one produces can be
// read back by the other.
const TIdentMapEntry CharsetNames[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},         {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},     {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"}, {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"},       {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"}, {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"},   {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"},     {ARABIC_CHARSET, "ARABIC_CHARSET"},
    {BALTIC_CHARSET, "BALTIC_CHARSET"},     {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
    {THAI_CHARSET, "THAI_CHARSET"},         {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"}};
}  // namespace

const TTypeInfo* TFontCharsetTypeInfo() {
  static const TTypeInfo Info = MakeIntegerTypeInfo("TFontCharset", 0, 255);
  return &Info;
}

bool CharsetToIdent(Integer Charset, std::string& Ident) {
  return IntToIdent(Charset, Ident, CharsetNames, std::size(CharsetNames));
}

bool IdentToCharset(const std::string& Ident, Integer& Charset) {
  return IdentToInt(Ident, Charset, CharsetNames, std::size(CharsetNames));
}

// Also registers the five classes themselves. The two conversions of each pair are passed in the
// order name to value, then value to name.
void RegisterGraphicsClasses() {
  RegisterClasses({TPen::StaticClass(), TBrush::StaticClass(), TFont::StaticClass(), TBitmap::StaticClass(),
                   TIcon::StaticClass()});
  RegisterIntegerConsts(
      TColorTypeInfo(), [](const std::string& Ident, Integer& Value) { return IdentToColor(Ident, Value); },
      [](Integer Value, std::string& Ident) { return ColorToIdent(Value, Ident); });
  RegisterIntegerConsts(
      TFontCharsetTypeInfo(), [](const std::string& Ident, Integer& Value) { return IdentToCharset(Ident, Value); },
      [](Integer Value, std::string& Ident) { return CharsetToIdent(Value, Ident); });
}

// --- TGraphicsObject --------------------------------------------------------

void TGraphicsObject::Changed() {
  if (FOnChange) FOnChange(this);
}

// --- TPen -------------------------------------------------------------------

TPen::TPen() = default;
TPen::~TPen() { FreeHandle(); }

// Leaves the attributes alone, so the next Handle() call can build a replacement from them.
// Clearing the adopted flag puts that replacement under the stale check again.
void TPen::FreeHandle() {
  ReleaseHandle(FHandle);
  FHandle = nullptr;
  FHandleAdopted = false;
}

void TPen::AttributesChanged() {
  // Line drawing switches the canvas pen to another colour and back for every
  // segment; a made handle therefore stays until Handle() finds it stale, and
  // is reused when the attributes have come back by then. An adopted handle
  // is not ours to describe, so any change drops it.
  if (FHandleAdopted) FreeHandle();
}

// Copies the fields directly instead of calling the setters, so listeners hear one change rather
// than up to four. It fires even when both pens were already equal. A null source or one that is
// not a pen goes to the inherited Assign.
void TPen::Assign(TPersistent* Source) {
  // The class chain rather than a dynamic cast: charts assign a pen for every
  // segment they draw.
  if (Source && Source->InheritsFrom(TPen::StaticClass())) {
    auto* P = static_cast<TPen*>(Source);
    if (P == this) return;
    FColor = P->FColor;
    FWidth = P->FWidth;
    FStyle = P->FStyle;
    FMode = P->FMode;
    AttributesChanged();
    Changed();
    return;
  }
  inherited::Assign(Source);
}

void TPen::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  AttributesChanged();
  Changed();
}

// A negative width is ignored without notice; 0 is accepted and passed on to CreatePen.
void TPen::SetWidth(Integer Value) {
  if (Value < 0 || FWidth == Value) return;
  FWidth = Value;
  AttributesChanged();
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  AttributesChanged();
  Changed();
}

// The mode is not part of the pen handle, so the handle stays. The notification is still needed,
// because it makes the canvas call SetROP2 again in RequiredState.
void TPen::SetMode(TPenMode Value) {
  if (FMode == Value) return;
  FMode = Value;
  Changed();
}

// Returns the cached handle when it still matches the attributes. Going from red to blue and back
// to red without a call in between therefore creates nothing. The result belongs to the pen and
// may be replaced by the next call after a change, so callers should not keep it.
HPEN TPen::Handle() {
  // The colour is compared resolved: a system colour may have been changed.
  const COLORREF C = ColorToColorRef(FColor);
  // An adopted handle is exempt from the comparison, since the FHandle... fields do not describe
  // it; AttributesChanged has already dropped it if anything changed.
  if (FHandle && !FHandleAdopted && (FHandleColor != C || FHandleWidth != FWidth || FHandleStyle != FStyle))
    FreeHandle();
  if (!FHandle) {
    if (FStyle == psAlternate || FStyle == psUserStyle) {
      LOGBRUSH B{BS_SOLID, C, 0};
      // An alternate pen is cosmetic; a user style without entries draws solid.
      FHandle = FStyle == psAlternate ? ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, B)
                                      : ExtCreatePen(PS_GEOMETRIC | PS_SOLID, static_cast<Cardinal>(std::max(1, FWidth)), B);
    } else {
      FHandle = CreatePen(static_cast<Integer>(FStyle), FWidth, C);
    }
    // Records the resolved colour, not FColor, so a later change of a system colour shows up as a
    // mismatch.
    FHandleColor = C;
    FHandleWidth = FWidth;
    FHandleStyle = FStyle;
  }
  return FHandle;
}

// Takes over the handle and reads colour, width and style back from it; the mode has no
// counterpart in a pen handle and stays. If GetLogPen fails, the old attributes stay too.
void TPen::SetHandle(HPEN Value) {
  if (Value == FHandle) return;
  FreeHandle();
  FHandle = Value;
  FHandleAdopted = Value != nullptr;
  LOGPEN L;
  if (GetLogPen(Value, L)) {
    FColor = static_cast<TColor>(L.lopnColor);
    FWidth = L.lopnWidth.x;
    // Styles beyond psAlternate are cut down to it, so FStyle does not go past that value.
    FStyle = static_cast<TPenStyle>(std::min<Cardinal>(L.lopnStyle, psAlternate));
  }
  Changed();
}

// Each default repeats the field initialiser in the class, so the two have to be changed together.
void TPen::Publish(TPublisher<TPen>& P) {
  P.Property("Color", &TPen::Color, &TPen::SetColor).Default(clBlack).Type(TColorTypeInfo());
  P.Property("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
  P.Property("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
  P.Property("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

// --- TBrush -----------------------------------------------------------------

TBrush::TBrush() = default;
TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() {
  ReleaseHandle(FHandle);
  FHandle = nullptr;
}

void TBrush::Assign(TPersistent* Source) {
  if (auto* B = dynamic_cast<TBrush*>(Source)) {
    if (B == this) return;
    FColor = B->FColor;
    FStyle = B->FStyle;
    // Only the pointer is copied. Both brushes then refer to the same bitmap, which must outlive
    // their use of it.
    FBitmap = B->FBitmap;
    FreeHandle();
    Changed();
    return;
  }
  inherited::Assign(Source);
}

void TBrush::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  // Giving a clear brush a colour makes it solid again.
  if (FStyle == bsClear) FStyle = bsSolid;
  FreeHandle();
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  FreeHandle();
  Changed();
}

void TBrush::SetBitmap(TBitmap* Value) {
  if (FBitmap == Value) return;
  FBitmap = Value;
  FreeHandle();
  Changed();
}

// A non-empty pattern bitmap takes precedence over the style. If there is none, or no pattern
// brush could be made from it, the style and colour decide.
HBRUSH TBrush::Handle() {
  if (!FHandle) {
    if (FBitmap && !FBitmap->Empty()) FHandle = CreatePatternBrush(FBitmap->Handle());
    if (!FHandle) {
      const COLORREF C = ColorToColorRef(FColor);
      switch (FStyle) {
        case bsSolid: FHandle = CreateSolidBrush(C); break;
        case bsClear: {
          LOGBRUSH L{BS_NULL, 0, 0};
          FHandle = CreateBrushIndirect(L);
          break;
        }
        // Every remaining style is a hatch, numbered from bsHorizontal: that style gives 0, the
        // next one 1. SetHandle adds the same offset back when it reads a hatched brush.
        default: FHandle = CreateHatchBrush(static_cast<Integer>(FStyle) - bsHorizontal, C);
      }
    }
  }
  return FHandle;
}

// Takes over the handle, which FreeHandle later deletes like one made here. A brush that is
// neither null nor hatched reads back as bsSolid, and a failed GetLogBrush leaves colour and style
// as they were.
void TBrush::SetHandle(HBRUSH Value) {
  if (Value == FHandle) return;
  FreeHandle();
  FHandle = Value;
  LOGBRUSH L;
  if (GetLogBrush(Value, L)) {
    FColor = static_cast<TColor>(L.lbColor);
    FStyle = L.lbStyle == BS_NULL ? bsClear : L.lbStyle == BS_HATCHED ? static_cast<TBrushStyle>(bsHorizontal + L.lbHatch) : bsSolid;
  }
  Changed();
}

void TBrush::Publish(TPublisher<TBrush>& P) {
  P.Property("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite).Type(TColorTypeInfo());
  P.Property("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

// --- TFont ------------------------------------------------------------------

TFont::TFont() = default;
TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
  ReleaseHandle(FHandle);
  FHandle = nullptr;
}

void TFont::Assign(TPersistent* Source) {
  if (auto* F = dynamic_cast<TFont*>(Source)) {
    if (F == this) return;
    // The size carries over in points, so that fonts of devices of different
    // resolution match.
    const Integer Height =
        FPixelsPerInch == F->FPixelsPerInch ? F->FHeight : -MulDivRound(F->Size(), FPixelsPerInch, 72);
    // The colour is not part of the handle: a font that differs only in
    // colour, or not at all, keeps its handle (painters assign fonts per cell).
    const bool SameFace = FName == F->FName && FHeight == Height && FStyle == F->FStyle && FPitch == F->FPitch &&
                          FCharset == F->FCharset && FOrientation == F->FOrientation && FQuality == F->FQuality;
    // Nothing differs, so no change is reported and a canvas keeps its selected font.
    if (SameFace && FColor == F->FColor) return;
    FName = F->FName;
    FHeight = Height;
    FColor = F->FColor;
    FStyle = F->FStyle;
    FPitch = F->FPitch;
    FCharset = F->FCharset;
    FOrientation = F->FOrientation;
    FQuality = F->FQuality;
    if (!SameFace) FreeHandle();
    Changed();
    return;
  }
  inherited::Assign(Source);
}

void TFont::SetName(const TFontName& Value) {
  if (Value.empty() || FName == Value) return;
  FName = Value;
  FreeHandle();
  Changed();
}

// Derived from the height on each call rather than stored. The default height of -11 at 96 pixels
// per inch gives 11 * 72 / 96 = 8.25, so 8. A positive height gives a negative size.
Integer TFont::Size() const { return -MulDivRound(FHeight, 72, FPixelsPerInch); }

// A positive size is stored as a negative height, which GDI takes as character height rather than
// cell height.
void TFont::SetSize(Integer Value) { SetHeight(-MulDivRound(Value, FPixelsPerInch, 72)); }

void TFont::SetHeight(Integer Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  FreeHandle();
  Changed();
}

// The colour is applied to the device context by RequiredState, not built into the font, so the
// handle stays and only the notification is sent.
void TFont::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  FreeHandle();
  Changed();
}

void TFont::SetPitch(TFontPitch Value) {
  if (FPitch == Value) return;
  FPitch = Value;
  FreeHandle();
  Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (FCharset == Value) return;
  FCharset = Value;
  FreeHandle();
  Changed();
}

void TFont::SetOrientation(Integer Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  FreeHandle();
  Changed();
}

void TFont::SetQuality(TFontQuality Value) {
  if (FQuality == Value) return;
  FQuality = Value;
  FreeHandle();
  Changed();
}

void TFont::SetPixelsPerInch(Integer Value) {
  // Only the conversion of sizes changes; the height in pixels stays.
  if (Value > 0) FPixelsPerInch = Value;
}

// Builds the font on first use from all attributes except the colour. Setters that change one of
// these free the handle, so a cached one needs no comparison here, unlike in TPen.
HFONT TFont::Handle() {
  if (!FHandle) {
    LOGFONTW L;
    L.lfHeight = FHeight;
    L.lfEscapement = L.lfOrientation = FOrientation;
    L.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    L.lfItalic = FStyle.Contains(fsItalic);
    L.lfUnderline = FStyle.Contains(fsUnderline);
    L.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    L.lfCharSet = FCharset;
    L.lfQuality = static_cast<Byte>(std::min<Integer>(FQuality, CLEARTYPE_QUALITY));
    L.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    SetLogFontFaceName(L, FName);
    FHandle = CreateFontIndirectW(L);
  }
  return FHandle;
}

// Takes over the handle and reads the attributes back. Pitch, quality and colour are not read and
// keep their values, as does everything else if GetLogFont fails.
void TFont::SetHandle(HFONT Value) {
  if (Value == FHandle) return;
  FreeHandle();
  FHandle = Value;
  LOGFONTW L;
  if (GetLogFont(Value, L)) {
    FName = LogFontFaceName(L);
    FHeight = L.lfHeight;
    FOrientation = L.lfEscapement;
    FCharset = L.lfCharSet;
    TFontStyles S;
    // Weights below FW_BOLD (700) count as not bold, so a font of weight 600 that is rebuilt after
    // a later change comes back with FW_NORMAL.
    if (L.lfWeight >= FW_BOLD) S.Include(fsBold);
    if (L.lfItalic) S.Include(fsItalic);
    if (L.lfUnderline) S.Include(fsUnderline);
    if (L.lfStrikeOut) S.Include(fsStrikeOut);
    FStyle = S;
  }
  Changed();
}

void TFont::Publish(TPublisher<TFont>& P) {
  P.Property("Charset", &TFont::Charset, &TFont::SetCharset).Type(TFontCharsetTypeInfo()).Default(DEFAULT_CHARSET);
  P.Property("Color", &TFont::Color, &TFont::SetColor).Default(clWindowText).Type(TColorTypeInfo());
  P.Property("Height", &TFont::Height, &TFont::SetHeight).NoDefault();
  P.Property("Name", &TFont::Name, &TFont::SetName);
  P.Property("Orientation", &TFont::Orientation, &TFont::SetOrientation).Default(0);
  P.Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
  P.Property("Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{});
}

// --- TCanvas ----------------------------------------------------------------

TCanvas::TCanvas()
    : FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()), FFont(std::make_unique<TFont>()) {
  // A lambda rather than a member method: drawing changes the pen for every
  // segment, and a member method checks the object's class on each call.
  const TNotifyEvent Handler([this](TObject* Sender) { ObjectChanged(Sender); });
  // The canvas learns of changes only through this event. Code that puts its own handler on the
  // pen, brush or font of a canvas cuts that link, and later changes would not be selected until
  // Refresh or a new handle.
  FPen->SetOnChange(Handler);
  FBrush->SetOnChange(Handler);
  FFont->SetOnChange(Handler);
}

// Runs before the members are destroyed, so the pen, brush and font are out of the device context
// when their destructors delete the handles. The context itself is not deleted here.
TCanvas::~TCanvas() { SetHandle(nullptr); }

void TCanvas::ObjectChanged(TObject* Sender) {
  if (Sender == FPen.get()) FPenValid = false;
  else if (Sender == FBrush.get()) FBrushValid = false;
  else if (Sender == FFont.get()) FFontValid = false;
}

void TCanvas::CreateHandle() { throw EInvalidOperation("Canvas does not allow drawing"); }

HDC TCanvas::Handle() {
  // The handle comes with the canvas's font, pen and brush selected: code
  // that sets the font and then draws on the handle gets that font, not the
  // device context's default one.
  RequiredState();
  return FHandle;
}

// Detaches the canvas from the current device context and attaches it to Value, which may be null.
// Nothing is selected yet; the cleared flags make the next RequiredState do that.
void TCanvas::SetHandle(HDC Value) {
  if (FHandle == Value) return;
  if (FHandle) {
    // Give the DC its own objects back before the canvas's are freed.
    if (FOldPen) SelectObject(FHandle, FOldPen);
    if (FOldBrush) SelectObject(FHandle, FOldBrush);
    if (FOldFont) SelectObject(FHandle, FOldFont);
  }
  FOldPen = FOldBrush = FOldFont = nullptr;
  FHandle = Value;
  FPenValid = FBrushValid = FFontValid = false;
}

// Brings the device context in line with the font, pen and brush, doing work only for those marked
// invalid. Each flag is set last, so an exception on the way leaves that part to be redone.
void TCanvas::RequiredState() {
  if (!FHandle) CreateHandle();
  // An override of CreateHandle is expected to call SetHandle; this catches one that returned
  // without doing so.
  if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
  HDC Dc = FHandle;
  if (!FFontValid) {
    HGDIOBJ Old = SelectObject(Dc, FFont->Handle());
    // Only the first selection returns the context's own object. Later ones return an earlier
    // handle of this canvas, which must not overwrite the one SetHandle has to restore.
    if (!FOldFont) FOldFont = Old;
    SetTextColor(Dc, ColorToColorRef(FFont->Color()));
    FFontValid = true;
  }
  if (!FPenValid) {
    // Handle() may replace a stale pen that is still selected here. That pen then waits in the
    // pending list, and this selection is what makes it deletable.
    HGDIOBJ Old = SelectObject(Dc, FPen->Handle());
    if (!FOldPen) FOldPen = Old;
    SetROP2(Dc, PenModeToRop2(FPen->Mode()));
    FPenValid = true;
  }
  if (!FBrushValid) {
    HGDIOBJ Old = SelectObject(Dc, FBrush->Handle());
    if (!FOldBrush) FOldBrush = Old;
    SetBkColor(Dc, ColorToColorRef(FBrush->Color()));
    // Only a solid brush fills the gaps behind text, hatches and broken lines; the other styles
    // let the picture show through.
    SetBkMode(Dc, FBrush->Style() == bsSolid ? OPAQUE : TRANSPARENT);
    FBrushValid = true;
  }
}

void TCanvas::Changing() {
  if (FOnChanging) FOnChanging(this);
}

void TCanvas::Changed() {
  if (FOnChange) FOnChange(this);
}

TPoint TCanvas::PenPos() {
  TPoint P;
  GetCurrentPositionEx(Handle(), &P);
  return P;
}

void TCanvas::SetPenPos(TPoint Value) { MoveTo(Value.X, Value.Y); }

TRect TCanvas::ClipRect() {
  TRect R;
  GetClipBox(Handle(), &R);
  return R;
}

TColor TCanvas::Pixels(Integer X, Integer Y) {
  const COLORREF C = GetPixel(Handle(), X, Y);
  // GetPixel reports CLR_INVALID for a point outside the clipping region; callers see that as -1.
  return C == CLR_INVALID ? static_cast<TColor>(-1) : static_cast<TColor>(C);
}

void TCanvas::SetPixels(Integer X, Integer Y, TColor Value) {
  Changing();
  SetPixel(Handle(), X, Y, ColorToColorRef(Value));
  Changed();
}

// Moves the current position without drawing, so neither Changing nor Changed is called.
void TCanvas::MoveTo(Integer X, Integer Y) { MoveToEx(Handle(), X, Y); }

// The frame around drawing calls. Changing comes first, so a handler that alters the pen or brush
// is still honoured by RequiredState. Call is evaluated after that, when FHandle is certain to be
// set. If RequiredState throws, nothing is drawn and Changed is not called.
#define SURVEY_DRAW(Call) \
  do {                    \
    Changing();           \
    RequiredState();      \
    Call;                 \
    Changed();            \
  } while (false)

// The leading :: selects the API function; without it the name would find the member itself. The
// same holds for the methods below.
void TCanvas::LineTo(Integer X, Integer Y) { SURVEY_DRAW(::LineTo(FHandle, X, Y)); }
void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  SURVEY_DRAW(::Rectangle(FHandle, X1, Y1, X2, Y2));
}
void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3) {
  SURVEY_DRAW(::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3));
}
void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  SURVEY_DRAW(::Ellipse(FHandle, X1, Y1, X2, Y2));
}
void TCanvas::Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  SURVEY_DRAW(::Arc(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4));
}
void TCanvas::Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  SURVEY_DRAW(::Chord(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4));
}
void TCanvas::Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  SURVEY_DRAW(::Pie(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4));
}
void TCanvas::Polygon(const std::vector<TPoint>& Points) {
  SURVEY_DRAW(::Polygon(FHandle, Points.data(), static_cast<Integer>(Points.size())));
}
void TCanvas::Polyline(const std::vector<TPoint>& Points) {
  SURVEY_DRAW(::Polyline(FHandle, Points.data(), static_cast<Integer>(Points.size())));
}
// The API expects a start point plus three points per curve: 4 points for one curve, 7 for two.
void TCanvas::PolyBezier(const std::vector<TPoint>& Points) {
  SURVEY_DRAW(::PolyBezier(FHandle, Points.data(), static_cast<Integer>(Points.size())));
}
void TCanvas::FillRect(const TRect& R) { SURVEY_DRAW(::FillRect(FHandle, R, FBrush->Handle())); }
void TCanvas::FrameRect(const TRect& R) { SURVEY_DRAW(::FrameRect(FHandle, R, FBrush->Handle())); }
void TCanvas::DrawFocusRect(const TRect& R) { SURVEY_DRAW(::DrawFocusRect(FHandle, R)); }
void TCanvas::FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle) {
  SURVEY_DRAW(::ExtFloodFill(FHandle, X, Y, ColorToColorRef(Color),
                             FillStyle == fsSurface ? FLOODFILLSURFACE : FLOODFILLBORDER));
}

void TCanvas::TextOut(Integer X, Integer Y, const std::string& Text) {
  Changing();
  RequiredState();
  const std::u16string W = gdi::Utf8ToUtf16(Text);
  ExtTextOutW(FHandle, X, Y, static_cast<Cardinal>(FTextFlags), nullptr, W);
  TSize S;
  GetTextExtentPoint32W(FHandle, W, &S);
  // Leaves the current position at the right end of the text, as ExtTextOutW does not move it by
  // default. Text 40 pixels wide drawn at X = 10 ends with the position at 50.
  MoveToEx(FHandle, X + S.cx, Y);
  Changed();
}

void TCanvas::TextRect(const TRect& R, Integer X, Integer Y, const std::string& Text) {
  Changing();
  RequiredState();
  Cardinal Options = ETO_CLIPPED | static_cast<Cardinal>(FTextFlags);
  // Every style except bsClear, hatches included, fills R with the background colour that
  // RequiredState took from the brush.
  if (FBrush->Style() != bsClear) Options |= ETO_OPAQUE;
  ExtTextOutW(FHandle, X, Y, Options, &R, gdi::Utf8ToUtf16(Text));
  Changed();
}

TSize TCanvas::TextExtent(const std::string& Text) {
  RequiredState();
  TSize S;
  GetTextExtentPoint32W(FHandle, gdi::Utf8ToUtf16(Text), &S);
  return S;
}

// Draws at the graphic's own size: one of 20 by 10 at (5, 7) covers {5, 7, 25, 17}. A null or
// empty graphic returns before Changing, so listeners hear nothing.
void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  RequiredState();
  Graphic->Draw(this, {X, Y, X + Graphic->Width(), Y + Graphic->Height()});
  Changed();
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
  if (!Graphic) return;
  Changing();
  RequiredState();
  Graphic->Draw(this, R);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (!Canvas) return;
  Changing();
  RequiredState();
  // The source may not have a device context yet; this creates it and applies its state before the
  // copy reads from it. StretchBlt scales when the two rectangles differ in size.
  Canvas->RequiredState();
  StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Canvas->Handle(), Source.Left, Source.Top,
             Source.Width(), Source.Height(), static_cast<Cardinal>(FCopyMode));
  Changed();
}

void TCanvas::Refresh() {
  // Select everything anew at the next drawing call.
  FPenValid = FBrushValid = FFontValid = false;
}

#undef SURVEY_DRAW

// --- TGraphic ---------------------------------------------------------------

void TGraphic::LoadFromFile(const std::string& FileName) {
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  Progress(this, psStarting, 0, false, {}, FileName);
  // Cleared before loading, so a reason left by an earlier load does not survive; LoadFromStream
  // may set a new one, which gets the file name in front below.
  FIncomplete.clear();
  try {
    LoadFromStream(&Stream);
  } catch (Exception& E) {
    E.SetMessage(FileName + ": " + E.Message());
    // Rethrows the same object, so its type is kept and the message now starts with the file name.
    // The psEnding call is skipped in that case.
    throw;
  }
  if (!FIncomplete.empty()) FIncomplete = FileName + ": " + FIncomplete;
  Progress(this, psEnding, 100, true, {0, 0, Width(), Height()}, FileName);
}

void TGraphic::Progress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow, const TRect& R,
                        const std::string& Msg) {
  if (FOnProgress) FOnProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
}

void TGraphic::SaveToFile(const std::string& FileName) {
  TAtomicFileStream Stream(FileName);
  SaveToStream(&Stream);
  // Reached only when SaveToStream has returned normally; an exception there leaves the stream
  // uncommitted.
  Stream.Commit();
}

void TGraphic::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Changed(this);
}

// Setting the flag goes through Changed and so also fires OnChange; clearing it is silent.
void TGraphic::SetModified(bool Value) {
  if (Value) Changed(this);
  else FModified = false;
}

void TGraphic::DrawOnWhite(TBitmap* Bitmap) {
  Bitmap->Canvas()->Brush()->SetColor(clWhite);
  // Needed besides the colour: SetColor returns early on a brush that is already white and does
  // not alter a hatched style.
  Bitmap->Canvas()->Brush()->SetStyle(bsSolid);
  Bitmap->Canvas()->FillRect({0, 0, Width(), Height()});
  Bitmap->Canvas()->StretchDraw({0, 0, Width(), Height()}, this);
}

void TGraphic::Changed(TObject*) {
  // Set before the event, so a handler already sees Modified() as true. The event passes this
  // graphic, whatever sender was given.
  FModified = true;
  if (FOnChange) FOnChange(this);
}
