/*
 * Turns a drawing text's font settings into a logical font and a cached platform font, and copies
 * pictures into bitmaps or metafiles. Setters only store values; MakeFontHandle later gathers them
 * through the two FillLogFont levels, the base one working from style bits and the derived one
 * overlaying its non-zero numbers. The result is compared with the last description, so a platform
 * font is rebuilt only after a real change. Both picture routines settle the size through
 * TargetSize before they touch the target.
 */
#include "cad/model/fonts/ExtFonts.h"

#include "platform/graphics/FontFiles.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Creating platform fonts is serialised, as the framework's shared font
// resources are.
std::mutex& FontHandleLock() {
  static std::mutex Lock;
  return Lock;
}

// C++ remainder truncates toward zero, so 3700 gives 100 and -3700 gives -100; FillLogFont later
// lifts negatives into the positive range.
SmallInt ReduceAngle(SmallInt Value) {
  // Magnitudes of 3600 and more lose whole turns; the sign stays.
  return static_cast<SmallInt>(Value % 3600);
}

// Precision and quality are left out because FillLogFont sets them to 0 every time. The face name
// is compared over its whole array, which works because the record is zeroed before the name is
// written.
bool SameLogFont(const LOGFONTW& A, const LOGFONTW& B) {
  return A.lfHeight == B.lfHeight && A.lfWidth == B.lfWidth && A.lfEscapement == B.lfEscapement &&
         A.lfOrientation == B.lfOrientation && A.lfWeight == B.lfWeight && A.lfItalic == B.lfItalic &&
         A.lfUnderline == B.lfUnderline && A.lfStrikeOut == B.lfStrikeOut && A.lfCharSet == B.lfCharSet &&
         A.lfPitchAndFamily == B.lfPitchAndFamily && std::memcmp(A.lfFaceName, B.lfFaceName, sizeof A.lfFaceName) == 0;
}

}  // namespace

// --- TmvFont -------------------------------------------------------------------------------

void TmvFont::Assign(TPersistent* Source) {
  TFont::Assign(Source);
  if (auto* F = dynamic_cast<TmvFont*>(Source)) FMvStyle = F->FMvStyle;
}

void TmvFont::SetMvStyle(TmvFontStyles Value) {
  const TmvFontStyles Up = MvBit(fmUpward), Down = MvBit(fmDownward);
  // With upward (0x20) stored, a request of 0x60 becomes 0x40. Since both bits never survive this
  // step, FillLogFont can test upward first without hiding a downward request.
  if ((Value & Up) && (Value & Down)) {
    if (FMvStyle & Up)
      Value = static_cast<TmvFontStyles>(Value & ~Up);
    else if (FMvStyle & Down)
      Value = static_cast<TmvFontStyles>(Value & ~Down);
    else
      Value = static_cast<TmvFontStyles>(Value & ~(Up | Down));
  }
  Value &= 0x7F;
  if (Value == FMvStyle) return;
  FMvStyle = Value;
  // Only the low four bits exist in the framework's style. FillLogFont reads FMvStyle, so a style
  // change has to come through this setter to reach the platform font.
  SetStyle(TFontStyles::FromBits(Value & 0x0F));
}

Integer CondensedFontWidth(const std::string& FaceName, Integer Height) {
  // The face's fonts do not change while the program runs: each face is
  // enumerated once.
  static std::mutex Lock;
  static std::map<std::string, std::pair<Int64, Int64>> Sums;
  std::pair<Int64, Int64> WH;
  {
    std::lock_guard<std::mutex> Guard(Lock);
    auto It = Sums.find(FaceName);
    // A face with no fonts is stored as well, with sums of 0, so an unknown name is not enumerated
    // again.
    if (It == Sums.end()) {
      LOGFONTW Filter;
      Filter.lfCharSet = DEFAULT_CHARSET;
      SetLogFontFaceName(Filter, FaceName);
      std::pair<Int64, Int64> Sum{0, 0};
      EnumFontFamiliesEx(nullptr, Filter, [&](const LOGFONTW& F, const TEXTMETRICW&, Cardinal) {
        Sum.first += F.lfWidth;
        Sum.second += F.lfHeight;
        // A non-zero return keeps the enumeration going to the next font.
        return 1;
      });
      It = Sums.emplace(FaceName, Sum).first;
    }
    WH = It->second;
  }
  if (WH.second == 0) return 0;
  const Int64 H3 = 3 * WH.second;
  // Adding half the divisor before dividing rounds to nearest. Sums of 16 wide and 32 high at
  // height -30 give (30 * 16 * 2 + 48) / 96 = 10. The sign of the height is dropped, as it only
  // selects how height is measured.
  return static_cast<Integer>((std::llabs(Height) * WH.first * 2 + H3 / 2) / H3);
}

void TmvFont::FillLogFont(LOGFONTW& F) {
  F = LOGFONTW{};
  F.lfHeight = Height();
  F.lfOutPrecision = 0;
  F.lfClipPrecision = 0;
  F.lfQuality = 0;
  // These are the Win32 pitch values: 2 variable, 1 fixed, 0 default; the family bits stay 0.
  F.lfPitchAndFamily = Pitch() == fpVariable ? 2 : Pitch() == fpFixed ? 1 : 0;
  F.lfCharSet = Charset();
  F.lfItalic = (FMvStyle & MvBit(fmItalic)) ? 1 : 0;
  F.lfUnderline = (FMvStyle & MvBit(fmUnderline)) ? 1 : 0;
  F.lfStrikeOut = (FMvStyle & MvBit(fmStrikeOut)) ? 1 : 0;
  F.lfWeight = (FMvStyle & MvBit(fmBold)) ? 700 : 400;
  F.lfWidth = (FMvStyle & MvBit(fmCondensed)) ? CondensedFontWidth(Name(), Height()) : 0;
  // Angles are in tenths of a degree, counter-clockwise.
  F.lfEscapement = (FMvStyle & MvBit(fmUpward)) ? 900 : (FMvStyle & MvBit(fmDownward)) ? 2700 : 0;
  F.lfOrientation = F.lfEscapement;
  SetLogFontFaceName(F, Name());
}

// --- TmvExtFont ----------------------------------------------------------------------------

TmvExtFont::~TmvExtFont() {
  if (FHandle && FHandle->Font) DeleteObject(reinterpret_cast<HGDIOBJ>(FHandle->Font));
}

void TmvExtFont::Assign(TPersistent* Source) {
  TmvFont::Assign(Source);
  // FHandle is not copied, since each font deletes its own; the next MakeFontHandle sees the
  // changed description and rebuilds.
  if (auto* F = dynamic_cast<TmvExtFont*>(Source)) {
    FWidth = F->FWidth;
    FWeight = F->FWeight;
    FEscapement = F->FEscapement;
    FOrientation = F->FOrientation;
  }
}

void TmvExtFont::SetName(const std::string& Value) {
  // 22 characters, counted as characters: a UTF-8 sequence is kept whole.
  size_t At = 0, Chars = 0;
  // Each round takes one lead byte and then its continuation bytes (10xxxxxx), so 22 two-byte
  // characters keep 44 bytes.
  while (At < Value.size() && Chars < MaxNameLength) {
    ++At;
    while (At < Value.size() && (static_cast<Byte>(Value[At]) & 0xC0) == 0x80) ++At;
    ++Chars;
  }
  TFont::SetName(Value.substr(0, At));
  // The reset happens even when the name is unchanged, so set the name before width, weight and
  // angles.
  FWidth = FWeight = FEscapement = FOrientation = 0;
}

void TmvExtFont::SetWidth(SmallInt Value) { FWidth = Value; }
void TmvExtFont::SetWeight(SmallInt Value) { FWeight = Value; }

void TmvExtFont::SetEscapement(SmallInt Value) {
  Value = ReduceAngle(Value);
  if (Value == FEscapement) return;
  // Must run before FEscapement is overwritten, as it compares with the old value. From 0 and 0,
  // an escapement of 900 moves both; an orientation already set to 450 stays.
  if (FOrientation == FEscapement) FOrientation = Value;
  FEscapement = Value;
}

void TmvExtFont::SetOrientation(SmallInt Value) { FOrientation = ReduceAngle(Value); }

void TmvExtFont::FillLogFont(LOGFONTW& F) {
  const TmvFontStyles Kept = FMvStyle;
  // Hiding the condensed bit spares the base method a face enumeration whose width would be
  // replaced anyway; the bit is put back right after.
  if (FWidth != 0) FMvStyle = static_cast<TmvFontStyles>(FMvStyle & ~MvBit(fmCondensed));
  TmvFont::FillLogFont(F);
  FMvStyle = Kept;
  if (FWidth != 0) F.lfWidth = FWidth;
  if (FWeight != 0) F.lfWeight = FWeight;
  // Zero means "not set", so it leaves the 900 or 2700 of a direction bit in place. A stored -100
  // becomes 3500.
  if (FEscapement != 0) F.lfEscapement = FEscapement < 0 ? FEscapement + 3600 : FEscapement;
  if (FOrientation != 0) F.lfOrientation = FOrientation < 0 ? FOrientation + 3600 : FOrientation;
}

// The returned handle lasts until a later call finds a changed description or the font is
// destroyed; callers must not delete it. CondensedFontWidth may take its own lock inside this one,
// so never nest them the other way round.
HFONT TmvExtFont::MakeFontHandle() {
  std::lock_guard<std::mutex> Guard(FontHandleLock());
  LOGFONTW Log;
  FillLogFont(Log);
  if (!FHandle) FHandle = std::make_unique<THandle>();
  // Testing Font first keeps a fresh THandle's unfilled Log from being read. It also means a
  // failed creation is tried again on the next call.
  if (FHandle->Font && SameLogFont(Log, FHandle->Log)) return FHandle->Font;
  if (FHandle->Font) DeleteObject(reinterpret_cast<HGDIOBJ>(FHandle->Font));
  FHandle->Font = CreateFontIndirectW(Log);
  FHandle->Log = Log;
  return FHandle->Font;
}

// --- Copying pictures -----------------------------------------------------------------------

namespace {

constexpr Integer MaxSide = 32767;
constexpr Int64 MaxPixelBytes = Int64(256) << 20;

// The clamp keeps the result within Integer while leaving an oversized value far above MaxSide, so
// TargetSize still rejects it.
Integer MulDivRounded(Int64 A, Int64 B, Int64 C) {
  if (C == 0) return 0;
  const Int64 V = (A * B + C / 2) / C;
  return static_cast<Integer>(std::clamp<Int64>(V, 0, Int64(1) << 30));
}

// The target's size with the source's proportions; false when the source
// has nothing to draw.
bool TargetSize(TGraphic* Source, Integer& W, Integer& H) {
  if (!Source || Source->Empty() || Source->Width() <= 0 || Source->Height() <= 0) return false;
  // Two non-zero sides are kept as they are, even if that distorts the picture. With only a height
  // of 100, a 200 x 50 source gives a width of 400.
  if (W == 0 && H == 0) {
    W = Source->Width();
    H = Source->Height();
  } else if (W == 0) {
    W = MulDivRounded(H, Source->Width(), Source->Height());
  } else if (H == 0) {
    H = MulDivRounded(W, Source->Height(), Source->Width());
  }
  // Counts four bytes a pixel in 64 bits; 8192 x 8192 is exactly 256 MiB and still passes.
  if (W <= 0 || H <= 0 || W > MaxSide || H > MaxSide || Int64(W) * H * 4 > MaxPixelBytes)
    throw EInvalidGraphic("a picture of " + std::to_string(W) + " x " + std::to_string(H) +
                          " pixels is too large to copy (at most 32767 a side and 256 MiB)");
  return true;
}

}  // namespace

void DrawGraphicIntoBitmap(TGraphic* Source, TBitmap* Target) {
  if (!Target) return;
  Integer W = Target->Width(), H = Target->Height();
  // An oversized request raises here, before the target's palette, size or content has changed.
  if (!TargetSize(Source, W, H)) {
    Target->SetSize(0, 0);
    return;
  }
  if (HPALETTE P = Source->Palette()) Target->SetPalette(P);
  Target->SetSize(W, H);
  Target->Canvas()->StretchDraw(TRect{0, 0, W, H}, Source);
}

// Follows the same steps as the bitmap copy, but records the drawing through a metafile canvas.
void DrawImageIntoMetafile(TGraphic* Source, TMetafile* Target) {
  if (!Target) return;
  Integer W = Target->Width(), H = Target->Height();
  if (!TargetSize(Source, W, H)) {
    Target->Clear();
    return;
  }
  if (HPALETTE P = Source->Palette()) Target->SetPalette(P);
  Target->SetWidth(W);
  Target->SetHeight(H);
  TMetafileCanvas Canvas(Target, nullptr);
  Canvas.StretchDraw(TRect{0, 0, W, H}, Source);
  Canvas.Close();  // a failed recording is raised, never left unsaid
}

// The rectangle must already hold a meaningful box: starting from all zeros would always include
// the origin. {0, 0, 10, 10} with point (15, -3) becomes {0, -3, 15, 10}, the point lying on the
// edge.
void ExpandRectToPoint(TRect& Rect, const TPoint& Point) {
  Rect.Left = std::min(Rect.Left, Point.X);
  Rect.Top = std::min(Rect.Top, Point.Y);
  Rect.Right = std::max(Rect.Right, Point.X);
  Rect.Bottom = std::max(Rect.Bottom, Point.Y);
}
