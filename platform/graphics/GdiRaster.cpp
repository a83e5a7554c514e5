// The rasteriser: spans painted through the binary raster operations and the
// clip, one-pixel lines, wide pens, filled shapes, and the drawing calls.
//
// Everything is drawn by our own code onto the DIB pixels rather than through
// QPainter: the calls must leave out end pixels, paint each pixel of a shape
// once under xor, and apply all sixteen raster operations exactly, which the
// painter's composition modes do not give. Qt's path stroker still provides
// the outlines of wide pens.
#include "platform/graphics/qt_Gdi.h"
#include "platform/rtl/ScopeGuard.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <unordered_map>

namespace gdi {

namespace {

const Byte HatchBits[6][8] = {
    {0xFF, 0, 0, 0, 0, 0, 0, 0},                              // horizontal
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},         // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},         // forward diagonal "\"
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},         // backward diagonal "/"
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},         // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},         // diagonal cross
};

// Rounds to the nearest integer, held to the 32-bit range.
Integer ClampRound(double V) {
  if (!(V > -2147483647.0)) return -2147483647;
  if (!(V < 2147483647.0)) return 2147483647;
  return static_cast<Integer>(std::lround(V));
}

Integer Mod(Int64 A, Integer B) {
  const Int64 R = A % B;
  return static_cast<Integer>(R < 0 ? R + B : R);
}

bool StandardMasks32(const TDibImage& I) {
  return I.BitCount == 32 && I.RedMask == 0xFF0000 && I.GreenMask == 0xFF00 && I.BlueMask == 0xFF;
}

}  // namespace

bool TInk::ColorAt(Integer X, Integer Y, COLORREF& C) const {
  if (None) return false;
  if (Solid) {
    C = Color;
    return true;
  }
  if (IsHatch) {
    const Integer Px = Mod(static_cast<Int64>(X) - Origin.X, 8), Py = Mod(static_cast<Int64>(Y) - Origin.Y, 8);
    const bool On = (Hatch[Py] >> (7 - Px)) & 1;
    if (On) {
      C = Fore;
      return true;
    }
    if (Transparent) return false;
    C = Back;
    return true;
  }
  if (!Pattern || Pattern->Width == 0 || Pattern->Height == 0) return false;
  const Integer Px = Mod(static_cast<Int64>(X) - Origin.X, Pattern->Width);
  const Integer Py = Mod(static_cast<Int64>(Y) - Origin.Y, Pattern->Height);
  if (Mono) {
    const bool Bit = (Pattern->Row(Py)[Px / 8] >> (7 - (Px & 7))) & 1;
    C = Bit ? Back : Fore;
    return true;
  }
  C = Pattern->GetColor(Px, Py);
  return true;
}

TInk BrushInk(TDc& Dc, TBrushObject* B) {
  TInk Ink;
  Ink.Rop = Dc.S.Rop2;
  Ink.Origin = Dc.S.BrushOrg;
  if (!B || B->Style == BS_NULL) {
    Ink.None = true;
    return Ink;
  }
  switch (B->Style) {
    case BS_HATCHED:
      Ink.Solid = false;
      Ink.IsHatch = true;
      std::memcpy(Ink.Hatch, HatchBits[std::clamp(B->Hatch, 0, 5)], 8);
      Ink.Fore = ResolveColor(B->Color);
      Ink.Back = ResolveColor(Dc.S.BkColor);
      Ink.Transparent = Dc.S.BkMode == TRANSPARENT;
      break;
    case BS_PATTERN: case BS_DIBPATTERN: case BS_PATTERN8X8: case BS_DIBPATTERN8X8:
      Ink.Solid = false;
      Ink.Pattern = B->Pattern.get();
      Ink.Mono = B->MonoPattern;
      // A monochrome pattern takes the text colour for 0 bits and the
      // background colour for 1 bits.
      Ink.Fore = ResolveColor(Dc.S.TextColor);
      Ink.Back = ResolveColor(Dc.S.BkColor);
      break;
    default:
      Ink.Color = ResolveColor(B->DcBrush ? Dc.S.DcBrushColor : B->Color);
  }
  return Ink;
}

TInk PenInk(TDc& Dc, TPenObject* P) {
  TInk Ink;
  Ink.Rop = Dc.S.Rop2;
  if (!P || (P->Style & PS_STYLE_MASK) == PS_NULL) {
    Ink.None = true;
    return Ink;
  }
  Ink.Color = ResolveColor(P->DcPen ? Dc.S.DcPenColor : P->Color);
  return Ink;
}

void PaintRaw(TDibImage& Img, Integer Y, Integer X0, Integer X1, const TInk& Ink) {
  if (Ink.Solid && StandardMasks32(Img)) {
    auto* Row = reinterpret_cast<Cardinal*>(Img.Row(Y));
    const Cardinal Px = SwapRB(Ink.Color);
    if (Ink.Rop == R2_COPYPEN) {
      std::fill(Row + X0, Row + X1, Px);
      return;
    }
    for (Integer X = X0; X < X1; ++X) Row[X] = ApplyRop2(Ink.Rop, Px, Row[X] & 0xFFFFFF);
    return;
  }
  if (Img.BitCount == 24 && Ink.Solid && Ink.Rop == R2_COPYPEN) {
    Byte* Row = Img.Row(Y);
    for (Integer X = X0; X < X1; ++X) {
      Row[3 * X] = GetBValue(Ink.Color);
      Row[3 * X + 1] = GetGValue(Ink.Color);
      Row[3 * X + 2] = GetRValue(Ink.Color);
    }
    return;
  }
  for (Integer X = X0; X < X1; ++X) {
    COLORREF C;
    if (!Ink.ColorAt(X, Y, C)) continue;
    if (Ink.Rop == R2_COPYPEN) Img.SetColor(X, Y, C);
    else if (Ink.Rop != R2_NOP) Img.SetColor(X, Y, ApplyRop2(Ink.Rop, C, Img.GetColor(X, Y)));
  }
}

void PaintSpan(TDc& Dc, Integer Y, Integer X0, Integer X1, const TInk& Ink) {
  if (Ink.None || X0 >= X1) return;
  TDibImage* Img = Dc.Image();
  if (!Img) return;
  const TBand* B = Dc.Visible().BandAt(Y, Dc.VisibleHint);
  if (!B) return;
  for (const TSpan& S : B->Spans) {
    if (S.X0 >= X1) break;
    const Integer A = std::max(X0, S.X0), E = std::min(X1, S.X1);
    if (A >= E) continue;
    PaintRaw(*Img, Y, A, E, Ink);
    Dc.AddDirty(Y, A, E);
  }
}

void PaintPixel(TDc& Dc, Integer X, Integer Y, const TInk& Ink) {
  PaintSpan(Dc, Y, X, X + 1, Ink);
}

void PaintRegion(TDc& Dc, const TRegionData& Region, const TInk& Ink) {
  if (Ink.None) return;
  TDibImage* Img = Dc.Image();
  if (!Img) return;
  const TRegionData& V = Dc.Visible();
  if (V.Bands.size() == 1 && V.Bands[0].Spans.size() == 1) {
    // A plain rectangle to clip to: no region arithmetic needed.
    const TRect R{V.Bands[0].Spans[0].X0, V.Bands[0].Top, V.Bands[0].Spans[0].X1, V.Bands[0].Bottom};
    for (const TBand& B : Region.Bands) {
      const Integer Y0 = std::max(B.Top, R.Top), Y1 = std::min(B.Bottom, R.Bottom);
      for (const TSpan& S : B.Spans) {
        const Integer X0 = std::max(S.X0, R.Left), X1 = std::min(S.X1, R.Right);
        if (X0 >= X1 || Y0 >= Y1) continue;
        for (Integer Y = Y0; Y < Y1; ++Y) PaintRaw(*Img, Y, X0, X1, Ink);
        Dc.AddDirty(Y0, X0, X1);
        Dc.AddDirty(Y1 - 1, X0, X1);
      }
    }
    return;
  }
  const TRegionData Clipped = CombineRegions(Region, V, RGN_AND);
  for (const TBand& B : Clipped.Bands)
    for (Integer Y = B.Top; Y < B.Bottom; ++Y)
      for (const TSpan& S : B.Spans) {
        PaintRaw(*Img, Y, S.X0, S.X1, Ink);
        Dc.AddDirty(Y, S.X0, S.X1);
      }
}

TRect DeviceBounds(TDc& Dc) {
  const TRegionData& V = Dc.Visible();
  if (V.Empty()) return {0, 0, 0, 0};
  return V.Box();
}

// --- Thin lines -------------------------------------------------------------

TLineStyle CosmeticStyle(const TPenObject* Pen) {
  TLineStyle S;
  if (!Pen) return S;
  const Cardinal Style = Pen->Style & PS_STYLE_MASK;
  // Wide pens of the plain creation call draw solid; one-pixel ones keep their style.
  switch (Style) {
    case PS_DASH: S.Pattern = {18, 6}; break;
    case PS_DOT: S.Pattern = {3, 3}; break;
    case PS_DASHDOT: S.Pattern = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: S.Pattern = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: S.Pattern = {1, 1}; break;
    case PS_USERSTYLE: {
      // A zero-length dash still shows as one pixel (a dot), taken from the gap after it.
      for (size_t I = 0; I < Pen->UserStyle.size(); ++I) {
        Integer V = static_cast<Integer>(std::min<Cardinal>(Pen->UserStyle[I], 1 << 20));
        S.Pattern.push_back(V);
      }
      if (S.Pattern.size() % 2) {
        const auto Copy = S.Pattern;
        S.Pattern.insert(S.Pattern.end(), Copy.begin(), Copy.end());
      }
      for (size_t I = 0; I + 1 < S.Pattern.size(); I += 2)
        if (S.Pattern[I] == 0) {
          S.Pattern[I] = 1;
          S.Pattern[I + 1] = std::max(0, S.Pattern[I + 1] - 1);
        }
      Integer Total = 0;
      for (Integer V : S.Pattern) Total += V;
      if (Total == 0) S.Pattern.clear();
      break;
    }
    default: break;
  }
  return S;
}

namespace {

// Whether the pixel at style position Pos is "on".
bool StyleOn(const TLineStyle& S, Int64 Pos) {
  if (S.Pattern.empty()) return true;
  Int64 Total = 0;
  for (Integer V : S.Pattern) Total += V;
  Int64 P = Pos % Total;
  for (size_t I = 0; I < S.Pattern.size(); ++I) {
    if (P < S.Pattern[I]) return (I % 2) == 0;
    P -= S.Pattern[I];
  }
  return true;
}

// Moves the style position on by Steps pixels, kept within one period.
void Advance(TLineStyle& S, Int64 Steps) {
  Int64 Total = 0;
  for (Integer V : S.Pattern) Total += V;
  S.Position = Total > 0 ? static_cast<Integer>((S.Position % Total + Steps % Total) % Total) : 0;
}

}  // namespace

namespace {

// ceil(A / B) for B > 0.
__int128 CeilDiv(__int128 A, __int128 B) {
  const __int128 Q = A / B;
  return (A % B != 0 && A > 0) ? Q + 1 : Q;
}

// One thin line in major/minor form: step i is at major M0 + SMajor i and
// minor N0 + SMinor floor((2 i Minor + Major) / (2 Major)).
struct TThinLine {
  bool XMajor;
  Int64 M0, N0, SMajor, SMinor, Major, Minor, Steps;
};

// The painted box of one call, reported once when the line is done.
struct TThinDirty {
  Int64 MinX = INT64_MAX, MaxX = INT64_MIN, MinY = INT64_MAX, MaxY = INT64_MIN;
  void Add(Int64 X, Int64 Y) {
    MinX = std::min(MinX, X);
    MaxX = std::max(MaxX, X);
    MinY = std::min(MinY, Y);
    MaxY = std::max(MaxY, Y);
  }
};

// The line from (X0, Y0) to (X1, Y1) in major/minor form, its last point
// painted or not.
TThinLine ThinLineOf(Int64 X0, Int64 Y0, Int64 X1, Int64 Y1, bool IncludeLast) {
  const Int64 Dx = X1 - X0, Dy = Y1 - Y0;
  const Int64 Adx = Dx < 0 ? -Dx : Dx, Ady = Dy < 0 ? -Dy : Dy;
  TThinLine L;
  L.XMajor = Adx >= Ady;
  L.Major = L.XMajor ? Adx : Ady;
  L.Minor = L.XMajor ? Ady : Adx;
  L.SMajor = L.XMajor ? (Dx < 0 ? -1 : 1) : (Dy < 0 ? -1 : 1);
  L.SMinor = L.XMajor ? (Dy < 0 ? -1 : 1) : (Dx < 0 ? -1 : 1);
  L.M0 = L.XMajor ? X0 : Y0;
  L.N0 = L.XMajor ? Y0 : X0;
  L.Steps = std::max(Adx, Ady) + (IncludeLast ? 1 : 0);
  return L;
}

// Narrows the steps [I0, I1) to those whose pixel lies in the rectangle
// [Lo, Hi) (major) x [NLo, NHi) (minor); false when none does.
bool ThinStepsIn(const TThinLine& L, Int64 Lo, Int64 Hi, Int64 NLo, Int64 NHi, Int64& I0, Int64& I1) {
  if (Lo >= Hi || NLo >= NHi) return false;
  if (I0 == 0 && I1 == L.Steps && I1 > 0) {
    // Most lines lie inside whole: the steps' majors run from M0 to the
    // last step's, their minor offsets from 0 to Minor.
    const Int64 MEnd = L.M0 + L.SMajor * (I1 - 1), NEnd = L.N0 + L.SMinor * L.Minor;
    if (std::min(L.M0, MEnd) >= Lo && std::max(L.M0, MEnd) < Hi && std::min(L.N0, NEnd) >= NLo &&
        std::max(L.N0, NEnd) < NHi)
      return true;
  }
  if (L.SMajor > 0) {
    I0 = std::max<Int64>(I0, Lo - L.M0);
    I1 = std::min<Int64>(I1, Hi - L.M0);
  } else {
    I0 = std::max<Int64>(I0, L.M0 - (Hi - 1));
    I1 = std::min<Int64>(I1, L.M0 - Lo + 1);
  }
  if (I0 >= I1) return false;
  // The minor offsets q (>= 0) that fall inside.
  const Int64 QLo = L.SMinor > 0 ? NLo - L.N0 : L.N0 - (NHi - 1);
  const Int64 QHi = L.SMinor > 0 ? NHi - 1 - L.N0 : L.N0 - NLo;  // inclusive
  if (QHi < 0 || QLo > QHi) return false;
  if (L.Minor == 0) {
    if (QLo > 0) return false;
  } else {
    // q(i) >= QLo  <=>  i >= (2 Major QLo - Major) / (2 Minor), rounded up;
    // q(i) <= QHi  <=>  i <  (2 Major (QHi + 1) - Major) / (2 Minor), rounded up.
    const __int128 M2 = static_cast<__int128>(2) * L.Major, N2 = static_cast<__int128>(2) * L.Minor;
    if (QLo > 0) I0 = static_cast<Int64>(std::max<__int128>(I0, CeilDiv(M2 * QLo - L.Major, N2)));
    I1 = static_cast<Int64>(std::min<__int128>(I1, CeilDiv(M2 * (static_cast<__int128>(QHi) + 1) - L.Major, N2)));
  }
  return I0 < I1;
}

// Paints the steps [I0, I1) of the line, all of which lie inside the DC's
// visible area; Pos0 is the style position of step 0.
void ThinSteps(TDibImage& Img, const TThinLine& L, Int64 I0, Int64 I1, const TInk& Ink, const TLineStyle& Style,
               Int64 Pos0, const TInk* GapInk, TThinDirty& Dirty) {
  const Int64 Den = 2 * std::max<Int64>(L.Major, 1);
  const Int64 Inc = 2 * L.Minor;
  Int64 Q, R;
  const Int64 Start = 2 * I0;  // lines reach here cut to the work area: far below 2^62 steps
  if (I0 == 0) {
    Q = 0;
    R = L.Major;
  } else if (L.Minor < (Int64(1) << 30) && I0 < (Int64(1) << 30)) {
    const Int64 Num = Start * L.Minor + L.Major;
    Q = Num / Den;
    R = Num % Den;
  } else {
    const __int128 Num = static_cast<__int128>(Start) * L.Minor + L.Major;
    Q = static_cast<Int64>(Num / Den);
    R = static_cast<Int64>(Num % Den);
  }
  const Int64 Count = I1 - I0;
  const Int64 FirstM = L.M0 + L.SMajor * I0, FirstN = L.N0 + L.SMinor * Q;
  const bool Styled = !Style.Pattern.empty();
  if (!Styled && !Ink.None && Ink.Solid && (StandardMasks32(Img) || (Img.BitCount == 24 && Ink.Rop == R2_COPYPEN))) {
    // Straight into the rows: one offset stepped along the line.
    const bool Is32 = Img.BitCount == 32;
    const ptrdiff_t Bpp = Is32 ? 4 : 3;
    const ptrdiff_t RowStep = Img.TopDown ? static_cast<ptrdiff_t>(Img.Stride) : -static_cast<ptrdiff_t>(Img.Stride);
    const ptrdiff_t MajStep = L.XMajor ? L.SMajor * Bpp : L.SMajor * RowStep;
    const ptrdiff_t MinStep = L.XMajor ? L.SMinor * RowStep : L.SMinor * Bpp;
    const Int64 X = L.XMajor ? FirstM : FirstN, Y = L.XMajor ? FirstN : FirstM;
    Byte* const Base = Img.Bits.data();
    ptrdiff_t Off = (Img.Row(static_cast<Integer>(Y)) - Base) + static_cast<ptrdiff_t>(X) * Bpp;
    Int64 MinorSteps = 0;
    if (Is32) {
      const Cardinal Px = SwapRB(Ink.Color);
      if (Ink.Rop == R2_COPYPEN) {
        for (Int64 K = 0; K < Count; ++K) {
          *reinterpret_cast<Cardinal*>(Base + Off) = Px;
          Off += MajStep;
          R += Inc;
          if (R >= Den) {
            R -= Den;
            Off += MinStep;
            ++MinorSteps;
          }
        }
      } else {
        for (Int64 K = 0; K < Count; ++K) {
          Cardinal& P = *reinterpret_cast<Cardinal*>(Base + Off);
          P = ApplyRop2(Ink.Rop, Px, P & 0xFFFFFF);
          Off += MajStep;
          R += Inc;
          if (R >= Den) {
            R -= Den;
            Off += MinStep;
            ++MinorSteps;
          }
        }
      }
    } else {
      const Byte B0 = GetBValue(Ink.Color), B1 = GetGValue(Ink.Color), B2 = GetRValue(Ink.Color);
      for (Int64 K = 0; K < Count; ++K) {
        Byte* P = Base + Off;
        P[0] = B0;
        P[1] = B1;
        P[2] = B2;
        Off += MajStep;
        R += Inc;
        if (R >= Den) {
          R -= Den;
          Off += MinStep;
          ++MinorSteps;
        }
      }
    }
    // The step after the last pixel may have moved on the minor axis too: it
    // did when the remainder wrapped (it is below Inc then).
    const Int64 LastM = L.M0 + L.SMajor * (I1 - 1);
    const Int64 LastN = L.N0 + L.SMinor * (Q + MinorSteps - (R < Inc ? 1 : 0));
    Dirty.Add(L.XMajor ? FirstM : FirstN, L.XMajor ? FirstN : FirstM);
    Dirty.Add(L.XMajor ? LastM : LastN, L.XMajor ? LastN : LastM);
    return;
  }
  Int64 Pos = Pos0 + I0;
  for (Int64 I = I0; I < I1; ++I, ++Pos) {
    const Int64 M = L.M0 + L.SMajor * I, N = L.N0 + L.SMinor * Q;
    const Integer X = static_cast<Integer>(L.XMajor ? M : N), Y = static_cast<Integer>(L.XMajor ? N : M);
    const TInk* Use = !Styled || StyleOn(Style, Pos) ? &Ink : GapInk;
    if (Use && !Use->None) {
      PaintRaw(Img, Y, X, X + 1, *Use);
      Dirty.Add(X, Y);
    }
    R += Inc;
    if (R >= Den) {
      R -= Den;
      ++Q;
    }
  }
}

}  // namespace

void ThinLine(TDc& Dc, Int64 X0, Int64 Y0, Int64 X1, Int64 Y1, const TInk& Ink, TLineStyle& Style,
              const TInk* GapInk, bool IncludeLast) {
  const Int64 Dx = X1 - X0, Dy = Y1 - Y0;
  const Int64 Adx = Dx < 0 ? -Dx : Dx, Ady = Dy < 0 ? -Dy : Dy;
  const Int64 Steps = std::max(Adx, Ady) + (IncludeLast ? 1 : 0);
  if (Steps == 0) return;
  TDibImage* Img = Dc.Image();
  const TRegionData& V = Dc.Visible();
  if (!Img || V.Empty() || (Ink.None && (!GapInk || GapInk->None))) {
    Advance(Style, Steps);
    return;
  }
  const TThinLine L = ThinLineOf(X0, Y0, X1, Y1, IncludeLast);
  const Int64 Pos0 = Style.Position;
  TThinDirty Dirty;
  // The line is cut to each rectangle of the visible area in turn (they do
  // not overlap), so no pixel is looked up in the region.
  auto InRect = [&](Integer Left, Integer Top, Integer Right, Integer Bottom) {
    Int64 I0 = 0, I1 = Steps;
    const bool Found = L.XMajor ? ThinStepsIn(L, Left, Right, Top, Bottom, I0, I1)
                                : ThinStepsIn(L, Top, Bottom, Left, Right, I0, I1);
    if (Found) ThinSteps(*Img, L, I0, I1, Ink, Style, Pos0, GapInk, Dirty);
  };
  if (V.Bands.size() == 1 && V.Bands[0].Spans.size() == 1) {
    const TBand& B = V.Bands[0];
    InRect(B.Spans[0].X0, B.Top, B.Spans[0].X1, B.Bottom);
  } else {
    // Only the bands across the rows the line passes.
    const Int64 YMin = std::min(Y0, Y1), YMax = std::max(Y0, Y1);
    auto First = std::lower_bound(V.Bands.begin(), V.Bands.end(), YMin,
                                  [](const TBand& B, Int64 Y) { return B.Bottom <= Y; });
    const Int64 XMin = std::min(X0, X1), XMax = std::max(X0, X1);
    for (auto It = First; It != V.Bands.end() && It->Top <= YMax; ++It)
      for (const TSpan& S : It->Spans) {
        if (S.X1 <= XMin) continue;
        if (S.X0 > XMax) break;
        InRect(S.X0, It->Top, S.X1, It->Bottom);
      }
  }
  if (Dirty.MinX <= Dirty.MaxX) {
    Dc.AddDirty(static_cast<Integer>(Dirty.MinY), static_cast<Integer>(Dirty.MinX), static_cast<Integer>(Dirty.MaxX + 1));
    Dc.AddDirty(static_cast<Integer>(Dirty.MaxY), static_cast<Integer>(Dirty.MinX), static_cast<Integer>(Dirty.MaxX + 1));
  }
  Advance(Style, Steps);
}

// --- Wide pens --------------------------------------------------------------

namespace {

double PageUnitOf(const TDcState& S) {
  if (S.MapMode == MM_TEXT) return 1;
  const double Wx = S.WindowExt.cx ? S.WindowExt.cx : 1, Wy = S.WindowExt.cy ? S.WindowExt.cy : 1;
  const double Unit = std::sqrt(std::abs(S.ViewportExt.cx / Wx * (S.ViewportExt.cy / Wy)));
  return std::isfinite(Unit) ? Unit : 1;
}

// Device pixels a unit of the DC's page (its mapping mode and extents, not
// its world transform): on a page laid out in the screen's pixels, the size
// a pixel of the screen takes there. A drawing that saves the page and
// draws in the device's pixels under it (a metafile's replay) is still on
// that page: the largest unit of the states saved counts too.
double PageUnitOnDevice(const TDc& Dc) {
  double Unit = PageUnitOf(Dc.S);
  for (const TDcState& S : Dc.Saved) Unit = std::max(Unit, PageUnitOf(S));
  return Unit;
}

}  // namespace

double PenDeviceWidth(TDc& Dc, const TPenObject* Pen) {
  if (!Pen) return 0;
  if (Pen->Kind == TObjKind::ExtPen && (Pen->Style & PS_TYPE_MASK) == PS_COSMETIC) return 1;
  const double Scale = Dc.XfIdentity ? 1 : std::sqrt(std::abs(Dc.Xf.M11 * Dc.Xf.M22 - Dc.Xf.M12 * Dc.Xf.M21));
  const double Width = Pen->Width * Scale;
  // A solid line is a pixel wide on the screen however thin its pen (a
  // cosmetic pen, or one the world transform shrinks): on a page whose unit
  // is a screen pixel spread over several of its dots (a print, a saved
  // page) it is that unit wide, as a one-unit pen is, and keeps the share
  // of the picture it has on the screen. Styled pens keep their dashes.
  if (Width < 1.5 && (Dc.S.MapMode != MM_TEXT || !Dc.Saved.empty())) {
    const Cardinal Style = Pen->Style & PS_STYLE_MASK;
    if (Style == PS_SOLID || Style == PS_INSIDEFRAME) {
      const double Unit = PageUnitOnDevice(Dc);
      if (Unit >= 1.5) return std::min(Unit, 65536.0);
    }
  }
  return Width;
}

namespace {

bool IsThin(TDc& Dc, const TPenObject* Pen) { return PenDeviceWidth(Dc, Pen) < 1.5; }

void MakeStroker(TDc& Dc, const TPenObject* Pen, QPainterPathStroker& S) {
  const double W = std::max(1.0, PenDeviceWidth(Dc, Pen));
  S.setWidth(W);
  Qt::PenCapStyle Cap = Qt::RoundCap;
  Qt::PenJoinStyle Join = Qt::RoundJoin;
  if (Pen->Kind == TObjKind::ExtPen) {
    switch (Pen->Style & PS_ENDCAP_MASK) {
      case PS_ENDCAP_SQUARE: Cap = Qt::SquareCap; break;
      case PS_ENDCAP_FLAT: Cap = Qt::FlatCap; break;
      default: break;
    }
    switch (Pen->Style & PS_JOIN_MASK) {
      case PS_JOIN_BEVEL: Join = Qt::BevelJoin; break;
      case PS_JOIN_MITER: Join = Qt::MiterJoin; break;
      default: break;
    }
  }
  S.setCapStyle(Cap);
  S.setJoinStyle(Join);
  S.setMiterLimit(Dc.S.MiterLimit);
  // Styles of wide pens: only the extended pens keep them.
  if (Pen->Kind == TObjKind::ExtPen) {
    QVector<qreal> Dashes;
    switch (Pen->Style & PS_STYLE_MASK) {
      case PS_DASH: Dashes = {3, 1}; break;
      case PS_DOT: Dashes = {1, 1}; break;
      case PS_DASHDOT: Dashes = {3, 1, 1, 1}; break;
      case PS_DASHDOTDOT: Dashes = {3, 1, 1, 1, 1, 1}; break;
      case PS_USERSTYLE:
        for (Cardinal V : Pen->UserStyle) Dashes.push_back(std::max(1e-3, double(V) / W));
        if (Dashes.size() % 2) Dashes.push_back(Dashes.back());
        break;
      default: break;
    }
    if (!Dashes.isEmpty()) {
      // Round and square caps lengthen each dash; the gaps shrink to match.
      if (Cap != Qt::FlatCap)
        for (int I = 0; I < Dashes.size(); ++I) Dashes[I] = I % 2 ? Dashes[I] + 1 : std::max(1e-3, Dashes[I] - 1);
      S.setDashPattern(Dashes);
    }
  }
}

void FillQtPath(const QPainterPath& Path, bool Winding, const TRect& Bounds, TRegionBuilder& Out) {
  std::vector<std::vector<TPointF>> Polys;
  for (const QPolygonF& Poly : Path.toSubpathPolygons()) {
    std::vector<TPointF> P;
    P.reserve(static_cast<size_t>(Poly.size()));
    for (const QPointF& Q : Poly) P.push_back({Q.x(), Q.y()});
    Polys.push_back(std::move(P));
  }
  FillPolygons(Polys, Winding, Bounds, Out);
}

QPainterPath LinesToQtPath(const std::vector<std::vector<TPointF>>& Lines, const std::vector<bool>& Closed,
                           double Shift) {
  QPainterPath Path;
  for (size_t I = 0; I < Lines.size(); ++I) {
    const auto& L = Lines[I];
    if (L.empty()) continue;
    Path.moveTo(L[0].X + Shift, L[0].Y + Shift);
    for (size_t J = 1; J < L.size(); ++J) Path.lineTo(L[J].X + Shift, L[J].Y + Shift);
    if (L.size() == 1) Path.lineTo(L[0].X + Shift, L[0].Y + Shift);
    if (I < Closed.size() && Closed[I]) Path.closeSubpath();
  }
  return Path;
}

}  // namespace

QPainterPath WidenQtPath(TDc& Dc, const TPenObject* Pen, const QPainterPath& Path) {
  QPainterPathStroker S;
  MakeStroker(Dc, Pen, S);
  return S.createStroke(Path);
}

void WidePenArea(TDc& Dc, const TPenObject* Pen, const std::vector<std::vector<TPointF>>& Lines,
                 const std::vector<bool>& Closed, TRegionBuilder& Out) {
  // Points are pixel indices; the stroke runs through the pixel centres.
  const TRect Box = DeviceBounds(Dc);
  // Lines reaching far beyond the device are cut to a working area around
  // it first: the stroker's work (and its dashes) grows with their length.
  const double W = std::max(1.0, PenDeviceWidth(Dc, Pen));
  const double Margin = W / 2 * std::clamp(static_cast<double>(Dc.S.MiterLimit), 1.0, 64.0) + 4 + FarMargin;
  TClippedLines Cut;
  if (!ClipToWorkArea(Lines, Closed, TRectF::Around(Box, Margin), false, Cut)) {
    // Stroked relative to the first point's pixel and moved back: the
    // stroker's rounding then depends on the shape alone, so the same
    // segment gives the same pixels wherever it lies.
    TPointF Origin;
    for (const auto& L : Lines)
      if (!L.empty()) {
        Origin = {std::round(L[0].X), std::round(L[0].Y)};
        break;
      }
    std::vector<std::vector<TPointF>> Local = Lines;
    for (auto& L : Local)
      for (auto& P : L) P = {P.X - Origin.X, P.Y - Origin.Y};
    const Integer Ox = static_cast<Integer>(Origin.X), Oy = static_cast<Integer>(Origin.Y);
    TRegionBuilder Shape;
    FillQtPath(WidenQtPath(Dc, Pen, LinesToQtPath(Local, Closed, 0.5)), true,
               {Box.Left - Ox, Box.Top - Oy, Box.Right - Ox, Box.Bottom - Oy}, Shape);
    TRegionData Area = Shape.Take();
    Area.Offset(Ox, Oy);
    Out.AddRegion(Area);
    return;
  }
  QPainterPathStroker S;
  MakeStroker(Dc, Pen, S);
  QPainterPath Stroke;
  if (S.dashPattern().isEmpty()) {
    Stroke = S.createStroke(LinesToQtPath(Cut.Lines, Cut.Closed, 0.5));
  } else {
    // Each piece keeps the dash phase it has on the whole line.
    for (size_t I = 0; I < Cut.Lines.size(); ++I) {
      S.setDashOffset(Cut.Start[I] / W);
      Stroke.addPath(S.createStroke(LinesToQtPath({Cut.Lines[I]}, {Cut.Closed[I]}, 0.5)));
    }
  }
  FillQtPath(Stroke, true, Box, Out);
}

namespace {

// Part [T0, T1] of the segment A-B that lies in the box; false when none.
bool ClipRange(TPointF A, TPointF B, const TRectF& Box, double& T0, double& T1) {
  T0 = 0;
  T1 = 1;
  const double Dx = B.X - A.X, Dy = B.Y - A.Y;
  const double P[4] = {-Dx, Dx, -Dy, Dy};
  const double Q[4] = {A.X - Box.L, Box.R - A.X, A.Y - Box.T, Box.B - A.Y};
  for (int I = 0; I < 4; ++I) {
    if (P[I] == 0) {
      if (Q[I] < 0) return false;
      continue;
    }
    const double R = Q[I] / P[I];
    if (P[I] < 0) T0 = std::max(T0, R);
    else T1 = std::min(T1, R);
  }
  return T0 <= T1;
}

bool Inside(TPointF P, const TRectF& Box) { return P.X >= Box.L && P.X <= Box.R && P.Y >= Box.T && P.Y <= Box.B; }

}  // namespace

bool ClipToWorkArea(const std::vector<std::vector<TPointF>>& Lines, const std::vector<bool>& Closed, const TRectF& Box,
                    bool Chebyshev, TClippedLines& Out) {
  bool Any = false;
  for (const auto& L : Lines) {
    for (const auto& P : L)
      if (!Inside(P, Box)) Any = true;
    if (Any) break;
  }
  if (!Any) return false;
  auto Length = [&](TPointF A, TPointF B) {
    const double Dx = std::abs(B.X - A.X), Dy = std::abs(B.Y - A.Y);
    return Chebyshev ? std::max(Dx, Dy) : std::hypot(Dx, Dy);
  };
  for (size_t I = 0; I < Lines.size(); ++I) {
    const auto& L = Lines[I];
    const bool C = I < Closed.size() && Closed[I];
    const size_t N = L.size();
    const size_t First = Out.Lines.size();
    if (N == 1) {
      if (Inside(L[0], Box)) {
        Out.Lines.push_back(L);
        Out.Closed.push_back(C);
        Out.Start.push_back(0);
      }
      continue;
    }
    double Acc = 0;
    bool Open = false, StartsAtFirst = false, EndsAtLast = false;
    const size_t Segs = N - 1 + (C ? 1 : 0);
    for (size_t J = 0; J < Segs; ++J) {
      const TPointF A = L[J], B = L[(J + 1) % N];
      const double Len = Length(A, B);
      double T0, T1;
      if (!ClipRange(A, B, Box, T0, T1)) {
        Open = false;
        Acc += Len;
        continue;
      }
      const TPointF P0{A.X + (B.X - A.X) * T0, A.Y + (B.Y - A.Y) * T0};
      const TPointF P1 = T1 >= 1 ? B : TPointF{A.X + (B.X - A.X) * T1, A.Y + (B.Y - A.Y) * T1};
      if (Open && T0 <= 0) {
        Out.Lines.back().push_back(P1);
      } else {
        if (J == 0 && T0 <= 0) StartsAtFirst = true;
        Out.Lines.push_back({T0 <= 0 ? A : P0, P1});
        Out.Closed.push_back(false);
        Out.Start.push_back(Acc + Len * T0);
      }
      Open = T1 >= 1;
      if (J + 1 == Segs) EndsAtLast = Open;
      Acc += Len;
    }
    // A closed figure cut open: the piece through its first point continues the last one.
    if (C && StartsAtFirst && EndsAtLast && Out.Lines.size() - First >= 2) {
      auto& Last = Out.Lines.back();
      Last.insert(Last.end(), Out.Lines[First].begin() + 1, Out.Lines[First].end());
      Out.Lines[First] = std::move(Last);
      Out.Start[First] = Out.Start.back();
      Out.Lines.pop_back();
      Out.Closed.pop_back();
      Out.Start.pop_back();
    }
  }
  return true;
}

TRegionData ThinPenArea(const std::vector<std::vector<TPointF>>& Lines, const std::vector<bool>& Closed,
                        const TRect& Bounds) {
  // The same pixels ThinLine paints, collected per row.
  std::vector<std::vector<TSpan>> Rows(static_cast<size_t>(std::max(0, Bounds.Bottom - Bounds.Top)));
  auto Put = [&](Int64 X, Int64 Y) {
    if (Y < Bounds.Top || Y >= Bounds.Bottom || X < Bounds.Left || X >= Bounds.Right) return;
    Rows[static_cast<size_t>(Y - Bounds.Top)].push_back({static_cast<Integer>(X), static_cast<Integer>(X + 1)});
  };
  for (size_t I = 0; I < Lines.size(); ++I) {
    const auto& L = Lines[I];
    const bool C = I < Closed.size() && Closed[I];
    const size_t N = L.size();
    for (size_t J = 0; J + 1 < N + (C ? 1 : 0); ++J) {
      const Int64 X0 = RoundToInt64(L[J].X), Y0 = RoundToInt64(L[J].Y);
      const Int64 X1 = RoundToInt64(L[(J + 1) % N].X), Y1 = RoundToInt64(L[(J + 1) % N].Y);
      const Int64 Dx = X1 - X0, Dy = Y1 - Y0;
      const Int64 Adx = std::llabs(Dx), Ady = std::llabs(Dy);
      const Int64 Steps = std::max(Adx, Ady);
      const bool XMajor = Adx >= Ady;
      const Int64 Major = std::max<Int64>(XMajor ? Adx : Ady, 1), Minor = XMajor ? Ady : Adx;
      const Int64 Sx = Dx < 0 ? -1 : 1, Sy = Dy < 0 ? -1 : 1;
      // Only the steps whose major coordinate falls within the bounds.
      const Int64 M0 = XMajor ? X0 : Y0, SM = XMajor ? Sx : Sy;
      const Int64 Lo = XMajor ? Bounds.Left : Bounds.Top, Hi = XMajor ? Bounds.Right : Bounds.Bottom;
      const Int64 K0 = std::max<Int64>(0, SM > 0 ? Lo - M0 : M0 - (Hi - 1));
      const Int64 K1 = std::min<Int64>(Steps, SM > 0 ? Hi - M0 : M0 - Lo + 1);
      for (Int64 K = K0; K < K1; ++K) {
        const Int64 Q = static_cast<Int64>((2 * static_cast<__int128>(K) * Minor + Major) / (2 * Major));
        if (XMajor) Put(X0 + Sx * K, Y0 + Sy * Q);
        else Put(X0 + Sx * Q, Y0 + Sy * K);
      }
    }
    if (!C && N == 1) Put(std::llround(L[0].X), std::llround(L[0].Y));
  }
  TRegionBuilder B;
  for (size_t R = 0; R < Rows.size(); ++R) {
    auto& Row = Rows[R];
    if (Row.empty()) continue;
    std::sort(Row.begin(), Row.end(), [](const TSpan& A, const TSpan& Bs) { return A.X0 < Bs.X0; });
    B.AddRow(Bounds.Top + static_cast<Integer>(R), Row);
  }
  return B.Take();
}

namespace {

// The dot a wide pen leaves for an open figure whose points all coincide:
// the stroker gives nothing for it; the pen's end cap shows, round or
// square, the pen's width across. Flat caps leave nothing.
TRegionData ZeroLengthDots(TDc& Dc, const TPenObject* Pen, const std::vector<std::vector<TPointF>>& Lines,
                           const std::vector<bool>& Closed, const TRect& Bounds) {
  TRegionData Dots;
  const Cardinal Cap = Pen->Style & PS_ENDCAP_MASK;
  if (Cap == PS_ENDCAP_FLAT || (Pen->Kind == TObjKind::ExtPen && Pen->BrushStyle != BS_SOLID)) return Dots;
  const double Wd = PenDeviceWidth(Dc, Pen);
  if (!(Wd < 1 << 20)) return Dots;
  const Integer W = static_cast<Integer>(std::lround(Wd));
  if (W < 2) return Dots;
  for (size_t I = 0; I < Lines.size(); ++I) {
    const auto& L = Lines[I];
    if (L.empty() || (I < Closed.size() && Closed[I])) continue;
    bool Same = true;
    for (const auto& P : L) Same = Same && P.X == L[0].X && P.Y == L[0].Y;
    if (!Same || !(std::abs(L[0].X) < 1 << 30 && std::abs(L[0].Y) < 1 << 30)) continue;
    const Integer X = static_cast<Integer>(std::lround(L[0].X)) - W / 2, Y = static_cast<Integer>(std::lround(L[0].Y)) - W / 2;
    TRowSpans Rows;
    RoundRectRows(X, Y, X + W, Y + W, Cap == PS_ENDCAP_SQUARE ? 0 : W, Cap == PS_ENDCAP_SQUARE ? 0 : W, Bounds, Rows);
    Dots = CombineRegions(Dots, Rows.ToRegion(), RGN_OR);
  }
  return Dots;
}

}  // namespace

namespace {

// The pixels of one wide segment depend only on the pen and on the step from
// its start to its end (both whole pixels); a chart's line of many short
// segments repeats a few steps over and over. Each area is kept relative to
// the segment's start.
struct TWideStepKey {
  double Width, MiterLimit;
  Cardinal Style;
  bool Extended;
  Integer Dx, Dy;
  bool operator==(const TWideStepKey&) const = default;
};
struct TWideStepHash {
  size_t operator()(const TWideStepKey& K) const {
    size_t H = std::hash<double>()(K.Width) ^ (std::hash<double>()(K.MiterLimit) << 1);
    H ^= (size_t(K.Style) << 7) ^ (size_t(K.Extended) << 3);
    return H ^ (size_t(uint32_t(K.Dx)) * 0x9E3779B1u) ^ (size_t(uint32_t(K.Dy)) << 17);
  }
};

bool WideSegmentFromCache(TDc& Dc, TPenObject* Pen, TPointF A, TPointF B) {
  constexpr Integer Longest = 256;
  if (Pen->Kind == TObjKind::ExtPen &&
      ((Pen->Style & PS_STYLE_MASK) != PS_SOLID || Pen->BrushStyle != BS_SOLID))
    return false;
  const TRect Dev = DeviceBounds(Dc);
  for (const TPointF& P : {A, B})
    if (!(P.X > Dev.Left - FarMargin && P.X < Dev.Right + FarMargin && P.Y > Dev.Top - FarMargin &&
          P.Y < Dev.Bottom + FarMargin))
      return false;
  const double Dx = B.X - A.X, Dy = B.Y - A.Y;
  if (std::abs(Dx) > Longest || std::abs(Dy) > Longest) return false;
  const TInk Ink = PenInk(Dc, Pen);
  const TWideStepKey Key{PenDeviceWidth(Dc, Pen), Dc.S.MiterLimit, Pen->Style, Pen->Kind == TObjKind::ExtPen,
                         static_cast<Integer>(Dx), static_cast<Integer>(Dy)};
  if (!(Key.Width < 4 * Longest)) return false;
  thread_local std::unordered_map<TWideStepKey, TRegionData, TWideStepHash> Areas;
  auto It = Areas.find(Key);
  if (It == Areas.end()) {
    if (Areas.size() > 4096) Areas.clear();
    // What WidePenArea computes for the segment (relative to its start),
    // unclipped.
    const Integer Reach = 2 * Longest + static_cast<Integer>(Key.Width) * 64 + 8;
    const TRect Around{-Reach, -Reach, Reach, Reach};
    const std::vector<std::vector<TPointF>> Line{{{0, 0}, {Dx, Dy}}};
    TRegionBuilder Builder;
    FillQtPath(WidenQtPath(Dc, Pen, LinesToQtPath(Line, {false}, 0.5)), true, Around, Builder);
    const TRegionData Dots = ZeroLengthDots(Dc, Pen, Line, {false}, Around);
    It = Areas.emplace(Key, Dots.Empty() ? Builder.Take() : CombineRegions(Builder.Take(), Dots, RGN_OR)).first;
  }
  if (Ink.None) return true;
  TRegionData Area = It->second;
  Area.Offset(static_cast<Integer>(A.X), static_cast<Integer>(A.Y));
  PaintRegion(Dc, Area, Ink);
  return true;
}

}  // namespace

void StrokePolylines(TDc& Dc, const std::vector<std::vector<TPointF>>& Lines, const std::vector<bool>& Closed) {
  TPenObject* Pen = Dc.Pen();
  TInk Ink = PenInk(Dc, Pen);
  if (Ink.None) return;
  if (!IsThin(Dc, Pen)) {
    // A line widened to a pixel of the page follows the pixels its thin
    // line would take (its points rounded as those are), whatever route
    // its points came by; where the thin line draws nothing (a length of
    // no pixel), neither does it.
    const bool Widened =
        Pen->Width * (Dc.XfIdentity ? 1 : std::sqrt(std::abs(Dc.Xf.M11 * Dc.Xf.M22 - Dc.Xf.M12 * Dc.Xf.M21))) < 1.5 &&
        !(Pen->Kind == TObjKind::ExtPen && (Pen->Style & PS_TYPE_MASK) == PS_COSMETIC);
    std::vector<std::vector<TPointF>> Snapped;
    if (Widened) {
      Snapped.reserve(Lines.size());
      for (const auto& Line : Lines) {
        std::vector<TPointF> S;
        S.reserve(Line.size());
        for (const TPointF& P : Line) {
          const TPointF R{RoundWhole(P.X), RoundWhole(P.Y)};
          if (S.empty() || S.back().X != R.X || S.back().Y != R.Y) S.push_back(R);
        }
        if (S.size() < 2) S.clear();
        Snapped.push_back(std::move(S));
      }
    }
    const auto& Use = Widened ? Snapped : Lines;
    TRegionBuilder B;
    WidePenArea(Dc, Pen, Use, Closed, B);
    const TRegionData Dots = Widened ? TRegionData() : ZeroLengthDots(Dc, Pen, Use, Closed, DeviceBounds(Dc));
    PaintRegion(Dc, Dots.Empty() ? B.Take() : CombineRegions(B.Take(), Dots, RGN_OR), Ink);
    return;
  }
  TInk Gap = Ink;
  Gap.Color = ResolveColor(Dc.S.BkColor);
  const TInk* GapInk = Dc.S.BkMode == OPAQUE ? &Gap : nullptr;
  // Thin lines step in 64-bit integers, exactly; only points beyond 2^30
  // pixels from the device (reached through a transform) are cut first.
  TClippedLines Cut;
  const bool WasCut = ClipToWorkArea(Lines, Closed, TRectF::Around(DeviceBounds(Dc), 1 << 30), true, Cut);
  const auto& All = WasCut ? Cut.Lines : Lines;
  // Plain lines on a DC whose visible area is one rectangle: a line that
  // lies inside it whole is stepped segment by segment without looking at
  // the area again, and its painted box is told the DC once.
  TDibImage* Img = Dc.Image();
  const TRegionData& Visible = Dc.Visible();
  const bool OneRectangle = Img && Visible.Bands.size() == 1 && Visible.Bands[0].Spans.size() == 1 &&
                            CosmeticStyle(Pen).Pattern.empty();
  const TRect Inside = OneRectangle ? TRect{Visible.Bands[0].Spans[0].X0, Visible.Bands[0].Top,
                                            Visible.Bands[0].Spans[0].X1, Visible.Bands[0].Bottom}
                                    : TRect{};
  for (size_t I = 0; I < All.size(); ++I) {
    const auto& L = All[I];
    const bool C = WasCut ? Cut.Closed[I] : I < Closed.size() && Closed[I];
    TLineStyle Style = CosmeticStyle(Pen);
    if (WasCut) Advance(Style, std::llround(Cut.Start[I]));
    const size_t N = L.size();
    if (N == 0) continue;
    if (OneRectangle) {
      bool In = true;
      for (size_t J = 0; J < N && In; ++J) {
        const Int64 X = RoundToInt64(L[J].X), Y = RoundToInt64(L[J].Y);
        In = X >= Inside.Left && X < Inside.Right && Y >= Inside.Top && Y < Inside.Bottom;
      }
      if (In) {
        TThinDirty Dirty;
        Int64 X0 = RoundToInt64(L[0].X), Y0 = RoundToInt64(L[0].Y);
        for (size_t J = 0; J + 1 < N + (C ? 1 : 0); ++J) {
          const TPointF& B = J + 1 < N ? L[J + 1] : L[0];
          const Int64 X1 = RoundToInt64(B.X), Y1 = RoundToInt64(B.Y);
          if (X1 != X0 || Y1 != Y0) {
            const TThinLine Step = ThinLineOf(X0, Y0, X1, Y1, false);
            ThinSteps(*Img, Step, 0, Step.Steps, Ink, Style, Style.Position, GapInk, Dirty);
          }
          X0 = X1;
          Y0 = Y1;
        }
        if (Dirty.MinX <= Dirty.MaxX) {
          Dc.AddDirty(static_cast<Integer>(Dirty.MinY), static_cast<Integer>(Dirty.MinX),
                      static_cast<Integer>(Dirty.MaxX + 1));
          Dc.AddDirty(static_cast<Integer>(Dirty.MaxY), static_cast<Integer>(Dirty.MinX),
                      static_cast<Integer>(Dirty.MaxX + 1));
        }
        continue;
      }
    }
    // Each point rounded once; a step between two points of one pixel
    // paints nothing and moves no dash (a drawing's arcs, shrunk to a map
    // window, keep a few pixels of their many points).
    Int64 X0 = RoundToInt64(L[0].X), Y0 = RoundToInt64(L[0].Y);
    for (size_t J = 0; J + 1 < N + (C ? 1 : 0); ++J) {
      const TPointF& B = J + 1 < N ? L[J + 1] : L[0];
      const Int64 X1 = RoundToInt64(B.X), Y1 = RoundToInt64(B.Y);
      if (X1 != X0 || Y1 != Y0) ThinLine(Dc, X0, Y0, X1, Y1, Ink, Style, GapInk, false);
      X0 = X1;
      Y0 = Y1;
    }
  }
}

namespace {

bool RopIsIdempotentCopy(Integer Rop) {
  return Rop == R2_COPYPEN || Rop == R2_NOTCOPYPEN || Rop == R2_BLACK || Rop == R2_WHITE || Rop == R2_NOP;
}

}  // namespace

void FillAndStroke(TDc& Dc, const TRegionData& Fill, const std::vector<std::vector<TPointF>>& Outline,
                   const std::vector<bool>& Closed) {
  TPenObject* Pen = Dc.Pen();
  const TInk PInk = PenInk(Dc, Pen);
  const TInk BInk = BrushInk(Dc, Dc.Brush());
  if (PInk.None) {
    PaintRegion(Dc, Fill, BInk);
    return;
  }
  const TRect Bounds = DeviceBounds(Dc);
  if (!IsThin(Dc, Pen)) {
    TRegionBuilder B;
    WidePenArea(Dc, Pen, Outline, Closed, B);
    const TRegionData Area = B.Take();
    if (!BInk.None) PaintRegion(Dc, CombineRegions(Fill, Area, RGN_DIFF), BInk);
    PaintRegion(Dc, Area, PInk);
    return;
  }
  if (!BInk.None) {
    // Under a copy mode the outline simply covers the fill; under the other
    // modes each pixel must be painted once.
    if (RopIsIdempotentCopy(Dc.S.Rop2) && CosmeticStyle(Pen).Pattern.empty())
      PaintRegion(Dc, Fill, BInk);
    else
      PaintRegion(Dc, CombineRegions(Fill, ThinPenArea(Outline, Closed, Bounds), RGN_DIFF), BInk);
  }
  StrokePolylines(Dc, Outline, Closed);
}

}  // namespace gdi

// --- The drawing calls ------------------------------------------------------

using namespace gdi;

namespace {

constexpr double Pi = 3.14159265358979323846;

struct TCall {
  TDc* D;
  explicit TCall(HDC Dc) : D(LookupDc(Dc)) {}
  ~TCall() {
    if (D) D->FlushDirty();
  }
};

TPointF Dev(TDc& D, double X, double Y) { return D.ToDevice(X, Y); }

std::vector<TPointF> DevPoints(TDc& D, const TPoint* P, Integer N) {
  std::vector<TPointF> Out;
  Out.reserve(static_cast<size_t>(std::max(0, N)));
  for (Integer I = 0; I < N; ++I) Out.push_back(Dev(D, P[I].X, P[I].Y));
  return Out;
}

void RecordPoints(TDc& D, const char* Name, const TPoint* P, Integer N, std::vector<Integer> Counts = {}) {
  if (!Recording(D)) return;
  TGdiCall C{Name};
  C.Points.assign(P, P + std::max(0, N));
  C.Counts = std::move(Counts);
  Record(D, C);
}

// A list, not a vector: nothing is allocated unless the DC records.
void RecordInts(TDc& D, const char* Name, std::initializer_list<Integer> Ints) {
  if (!Recording(D)) return;
  TGdiCall C{Name};
  C.Ints = Ints;
  Record(D, C);
}

void Draw(TDc& D, const std::vector<std::vector<TPointF>>& Lines, const std::vector<bool>& Closed) {
  StrokePolylines(D, Lines, Closed);
}

// Pixel box of a rectangle call in device units: [L, R) x [T, B).
TRect DeviceBox(TDc& D, Integer L, Integer T, Integer R, Integer B) {
  TPoint A = D.ToDevicePoint(L, T), C = D.ToDevicePoint(R, B);
  TRect Box{std::min(A.X, C.X), std::min(A.Y, C.Y), std::max(A.X, C.X), std::max(A.Y, C.Y)};
  return Box;
}

// Whether a box reaches far beyond the device: such shapes are drawn as
// polygons, which are cut to a working area, rather than pixel-exactly.
bool FarOut(TDc& D, const TRect& Box) {
  const TRect Dev = DeviceBounds(D);
  return Box.Left < Dev.Left - FarMargin || Box.Top < Dev.Top - FarMargin || Box.Right > Dev.Right + FarMargin ||
         Box.Bottom > Dev.Bottom + FarMargin;
}

// A pen of the inside-frame style keeps a wide outline inside the box.
TRect InsideFrame(TDc& D, TRect Box) {
  TPenObject* Pen = D.Pen();
  if (!Pen || (Pen->Style & PS_STYLE_MASK) != PS_INSIDEFRAME) return Box;
  const Integer W = ClampRound(PenDeviceWidth(D, Pen));
  if (W < 2) return Box;
  const Integer In = W / 2;
  Box.Left += In;
  Box.Top += In;
  Box.Right -= W - 1 - In;
  Box.Bottom -= W - 1 - In;
  return Box;
}

TRegionData Erode(const TRegionData& R) {
  TRegionData Out = R;
  for (auto [Dx, Dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    TRegionData S = R;
    S.Offset(Dx, Dy);
    Out = CombineRegions(Out, S, RGN_AND);
  }
  return Out;
}

// Rectangles, rounded rectangles and ellipses under a plain scale transform:
// exact pixel sets, the outline being the shape's border pixels.
void BoxShape(TDc& D, TRect Box, Integer Cw, Integer Ch, bool Ellipse) {
  TPenObject* Pen = D.Pen();
  const TInk PInk = PenInk(D, Pen);
  const TInk BInk = BrushInk(D, D.Brush());
  if (Ellipse) {
    Cw = Box.Right - Box.Left;
    Ch = Box.Bottom - Box.Top;
  }
  const TRect Bounds = DeviceBounds(D);
  // The shape covers [L, R-1) x [T, B-1) ... with the outline on its border
  // pixels; without a pen only the inside of that is filled.
  TRect Pix = Box;
  Pix.Right -= 1;
  Pix.Bottom -= 1;
  if (PInk.None) {
    if (Pix.Right <= Pix.Left || Pix.Bottom <= Pix.Top) return;
    if (!Ellipse && Cw == 0 && Ch == 0) {
      PaintRegion(D, TRegionData::FromRect(Pix), BInk);
      return;
    }
    TRowSpans Rows;
    RoundRectRows(Pix.Left, Pix.Top, Pix.Right, Pix.Bottom, Ellipse ? Pix.Right - Pix.Left : Cw,
                  Ellipse ? Pix.Bottom - Pix.Top : Ch, Bounds, Rows);
    PaintRegion(D, Rows.ToRegion(), BInk);
    return;
  }
  if (!IsThin(D, Pen)) {
    Box = InsideFrame(D, Box);
    QPainterPath Path;
    const QRectF R(Box.Left + 0.5, Box.Top + 0.5, Box.Right - Box.Left - 1, Box.Bottom - Box.Top - 1);
    if (Ellipse) Path.addEllipse(R);
    else if (Cw > 1 && Ch > 1) Path.addRoundedRect(R, (Cw - 1) / 2.0, (Ch - 1) / 2.0);
    else Path.addRect(R);
    TRegionBuilder Sb;
    FillQtPath(WidenQtPath(D, Pen, Path), true, Bounds, Sb);
    const TRegionData Stroke = Sb.Take();
    if (!BInk.None) {
      TRowSpans Rows;
      RoundRectRows(Box.Left, Box.Top, Box.Right, Box.Bottom, Cw, Ch, Bounds, Rows);
      PaintRegion(D, CombineRegions(Rows.ToRegion(), Stroke, RGN_DIFF), BInk);
    }
    PaintRegion(D, Stroke, PInk);
    return;
  }
  if (Box.Right <= Box.Left || Box.Bottom <= Box.Top) return;
  TRect Grow = Bounds;  // one pixel more so that the border is found at the edges
  Grow.Left -= 1;
  Grow.Top -= 1;
  Grow.Right += 1;
  Grow.Bottom += 1;
  const TLineStyle Style = CosmeticStyle(Pen);
  if (!Ellipse && Cw == 0 && Ch == 0 && Style.Pattern.empty()) {
    // A plain box with a solid one-pixel outline: the same pixels as the
    // row-span path below (the inside is the box less its border ring), with
    // no region built row by row. Charts draw many thousands of these.
    const TRect S{std::max(Box.Left, Grow.Left), std::max(Box.Top, Grow.Top), std::min(Box.Right, Grow.Right),
                  std::min(Box.Bottom, Grow.Bottom)};
    if (S.Right <= S.Left || S.Bottom <= S.Top) return;
    const TRect In{S.Left + 1, S.Top + 1, S.Right - 1, S.Bottom - 1};
    if (In.Right <= In.Left || In.Bottom <= In.Top) {
      PaintRegion(D, TRegionData::FromRect(S), PInk);
      return;
    }
    if (!BInk.None) PaintRegion(D, TRegionData::FromRect(In), BInk);
    for (const TRect& Edge : {TRect{S.Left, S.Top, S.Right, S.Top + 1}, TRect{S.Left, S.Bottom - 1, S.Right, S.Bottom},
                              TRect{S.Left, S.Top + 1, S.Left + 1, S.Bottom - 1},
                              TRect{S.Right - 1, S.Top + 1, S.Right, S.Bottom - 1}})
      PaintRegion(D, TRegionData::FromRect(Edge), PInk);
    return;
  }
  TRowSpans Rows;
  RoundRectRows(Box.Left, Box.Top, Box.Right, Box.Bottom, Cw, Ch, Grow, Rows);
  const TRegionData Shape = Rows.ToRegion();
  const TRegionData Inside = Erode(Shape);
  const TRegionData Border = CombineRegions(Shape, Inside, RGN_DIFF);
  if (!BInk.None) PaintRegion(D, Inside, BInk);
  if (Style.Pattern.empty()) {
    PaintRegion(D, Border, PInk);
    return;
  }
  // A styled outline runs round the border; take it as a polygon.
  std::vector<TPointF> Outline;
  if (!Ellipse && (Cw <= 1 || Ch <= 1)) {
    Outline = {{double(Box.Left), double(Box.Top)}, {double(Box.Right - 1), double(Box.Top)},
               {double(Box.Right - 1), double(Box.Bottom - 1)}, {double(Box.Left), double(Box.Bottom - 1)}};
  } else {
    const double Cx = (Box.Left + Box.Right - 1) / 2.0, Cy = (Box.Top + Box.Bottom - 1) / 2.0;
    const double Rx = (Box.Right - Box.Left - 1) / 2.0, Ry = (Box.Bottom - Box.Top - 1) / 2.0;
    const int N = std::clamp(static_cast<int>((Rx + Ry) * 2), 8, 4000);
    for (int I = 0; I < N; ++I) {
      const double A = 2 * Pi * I / N;
      Outline.push_back({std::round(Cx + Rx * std::cos(A)), std::round(Cy - Ry * std::sin(A))});
    }
  }
  Draw(D, {Outline}, {true});
}

// A shape given as a polygon in device units (pixel centres): filled with the
// brush, outlined with the pen.
void PolyShape(TDc& D, const std::vector<TPointF>& Pts, bool Closed, bool Fill) {
  if (Pts.empty()) return;
  if (!Fill) {
    Draw(D, {Pts}, {Closed});
    return;
  }
  std::vector<TPointF> Centres;
  for (const auto& P : Pts) Centres.push_back({P.X + 0.5, P.Y + 0.5});
  TRegionBuilder B;
  FillPolygons({Centres}, D.S.PolyFillMode == WINDING, DeviceBounds(D), B);
  FillAndStroke(D, B.Take(), {Pts}, {true});
}

std::vector<TPointF> RoundPoints(std::vector<TPointF> P) {
  for (auto& Q : P) Q = {RoundWhole(Q.X), RoundWhole(Q.Y)};
  return P;
}

// The longest radius on the device of an ellipse with logical radii Rx and
// Ry along the axes: the larger singular value of the transform's columns
// scaled by them.
double DeviceMajorRadius(const TDc& D, double Rx, double Ry) {
  if (D.XfIdentity) return std::max(Rx, Ry);
  const double Ax = D.Xf.M11 * Rx, Ay = D.Xf.M12 * Rx, Bx = D.Xf.M21 * Ry, By = D.Xf.M22 * Ry;
  const double Half = (Ax * Ax + Ay * Ay + Bx * Bx + By * By) / 2;
  const double Spread = std::hypot((Ax * Ax + Ay * Ay - Bx * Bx - By * By) / 2, Ax * Bx + Ay * By);
  return std::sqrt(Half + Spread);
}

// Points of an ellipse arc in logical units from the ray through (Xs, Ys) to
// the ray through (Xe, Ye), in the DC's arc direction.
std::vector<TPointF> ArcPoints(TDc& D, double L, double T, double R, double B, double Xs, double Ys,
                               double Xe, double Ye, bool Full = false) {
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  const double Cx = (L + R - 1) / 2.0, Cy = (T + B - 1) / 2.0;
  const double Rx = std::max(0.0, (R - L - 1) / 2.0), Ry = std::max(0.0, (B - T - 1) / 2.0);
  auto Param = [&](double X, double Y) {
    // Ellipse parameter of the point where the ray meets the ellipse; y grows downwards.
    const double Phi = std::atan2(-(Y - Cy), X - Cx);
    return std::atan2(std::sin(Phi) / std::max(Ry, 1e-9), std::cos(Phi) / std::max(Rx, 1e-9));
  };
  double A0 = Param(Xs, Ys), A1 = Param(Xe, Ye);
  const bool Ccw = D.S.ArcDirection == AD_COUNTERCLOCKWISE;
  double Sweep = Ccw ? A1 - A0 : A0 - A1;
  while (Sweep <= 1e-12) Sweep += 2 * Pi;
  if (Full) Sweep = 2 * Pi;
  // Device-space length decides the number of points.
  const double Scale = D.XfIdentity ? 1 : std::sqrt(std::abs(D.Xf.M11 * D.Xf.M22 - D.Xf.M12 * D.Xf.M21));
  const double Needed = Sweep * std::max(Rx, Ry) * Scale / 1.5 + 2;
  std::vector<TPointF> Out;
  auto At = [&](double A) {
    const TPointF P = Dev(D, Cx + Rx * std::cos(A), Cy - Ry * std::sin(A));
    return TPointF{RoundWhole(P.X), RoundWhole(P.Y)};
  };
  const double Dir = Ccw ? 1 : -1;
  // Painted, an ellipse whose box on the device lies off what can be seen
  // (widened by the pen) shows nothing: its ends and a few points between,
  // all within its box, whatever its size. So on a DC without pixels (a
  // recording, the 16-bit conversion), which records the call only.
  bool Unseen = !D.InPath && !D.Image();
  if (!D.InPath && D.Image() && Needed > 64) {
    const TPointF C = Dev(D, Cx, Cy);
    const double Hx = D.XfIdentity ? Rx : std::abs(D.Xf.M11) * Rx + std::abs(D.Xf.M21) * Ry;
    const double Hy = D.XfIdentity ? Ry : std::abs(D.Xf.M12) * Rx + std::abs(D.Xf.M22) * Ry;
    const TPenObject* Pen = D.Pen();
    const TRectF Box = TRectF::Around(DeviceBounds(D), 5 + (Pen ? PenDeviceWidth(D, Pen) : 0));
    Unseen = C.X + Hx < Box.L || C.X - Hx > Box.R || C.Y + Hy < Box.T || C.Y - Hy > Box.B;
  }
  if (Unseen) {
    constexpr int Few = 16;
    for (int I = 0; I <= Few; ++I) Out.push_back(At(A0 + Dir * Sweep * I / Few));
  } else if (Needed <= 20000) {
    const int N = std::max(2, static_cast<int>(Needed));
    Out.reserve(static_cast<size_t>(N) + 1);
    for (int I = 0; I <= N; ++I) Out.push_back(At(A0 + Dir * Sweep * I / N));
  } else {
    // An ellipse far larger than the device: fine steps only where the arc
    // comes near what can be seen (the clip on the device, widened by the
    // pen), as a line is cut to it. A chord strays from the arc by at most
    // M h^2 / 8, h being the angle it spans and M the longest radius of the
    // ellipse on the device: the transform may stretch one axis far more
    // than the other (a picture 38 pixels wide and 54 million tall shown in
    // a window), and the mean of the two scales would take steps of a
    // millionth of a pixel along the short axis.
    const double M = DeviceMajorRadius(D, Rx, Ry);
    const TPenObject* Pen = D.Pen();
    const TRectF Box = TRectF::Around(DeviceBounds(D), 4 + (Pen ? PenDeviceWidth(D, Pen) : 0));
    auto Near = [&](TPointF P, TPointF Q, double Slack) {
      return std::max(P.X, Q.X) + Slack >= Box.L && std::min(P.X, Q.X) - Slack <= Box.R &&
             std::max(P.Y, Q.Y) + Slack >= Box.T && std::min(P.Y, Q.Y) - Slack <= Box.B;
    };
    // Each step either reaches 1.5 pixels or lies away from the device.
    std::vector<std::pair<double, double>> Todo;
    Out.push_back(At(A0));
    constexpr int Coarse = 4096;
    for (int I = Coarse - 1; I >= 0; --I) Todo.push_back({Sweep * I / Coarse, Sweep * (I + 1) / Coarse});
    while (!Todo.empty()) {
      const auto [S0, S1] = Todo.back();
      Todo.pop_back();
      const TPointF P = At(A0 + Dir * S0), Q = At(A0 + Dir * S1);
      const double H = S1 - S0;
      if (M * H <= 1.5 || !Near(P, Q, M * H * H / 8 + 2) || H < 1e-15) {
        Out.push_back(Q);
        continue;
      }
      const double Mid = (S0 + S1) / 2;
      Todo.push_back({Mid, S1});
      Todo.push_back({S0, Mid});
    }
  }
  // Drop repeated pixels so that a thin arc paints each once.
  std::vector<TPointF> Unique;
  for (const auto& P : Out)
    if (Unique.empty() || Unique.back().X != P.X || Unique.back().Y != P.Y) Unique.push_back(P);
  return Unique;
}

// Outline of a box shape as a polygon in logical units (rotated transforms).
std::vector<TPointF> BoxPolygon(TDc& D, double L, double T, double R, double B, double Cw, double Ch,
                                bool Ellipse) {
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  std::vector<TPointF> P;
  if (Ellipse) return ArcPoints(D, L, T, R, B, R, (T + B) / 2, R, (T + B) / 2, true);
  R -= 1;
  B -= 1;
  if (Cw <= 1 || Ch <= 1) {
    for (auto Q : {TPointF{L, T}, TPointF{R, T}, TPointF{R, B}, TPointF{L, B}}) P.push_back(Dev(D, Q.X, Q.Y));
    return RoundPoints(P);
  }
  const double Rx = (Cw - 1) / 2.0, Ry = (Ch - 1) / 2.0;
  const double Cs[4][3] = {{R - Rx, T + Ry, 0}, {L + Rx, T + Ry, Pi / 2}, {L + Rx, B - Ry, Pi}, {R - Rx, B - Ry, 3 * Pi / 2}};
  for (const auto& C : Cs)
    for (int I = 0; I <= 8; ++I) {
      const double A = C[2] + Pi / 2 * I / 8;
      P.push_back(Dev(D, C[0] + Rx * std::cos(A), C[1] - Ry * std::sin(A)));
    }
  return RoundPoints(P);
}

// --- Path bracket -----------------------------------------------------------

void PathPolyline(TDc& D, const std::vector<TPointF>& P, bool Closed, bool ContinueFigure) {
  if (P.empty()) return;
  if (ContinueFigure) D.Path.LineTo(P[0]);
  else D.Path.MoveTo(P[0]);
  for (size_t I = 1; I < P.size(); ++I) D.Path.LineTo(P[I]);
  if (Closed) D.Path.CloseFigure();
}

}  // namespace

bool MoveToEx(HDC Dc, Integer X, Integer Y, TPoint* Old) {
  TCall C(Dc);
  if (!C.D) return false;
  RecordInts(*C.D, "MoveToEx", {X, Y});
  if (Old) *Old = C.D->S.CurPos;
  C.D->S.CurPos = {X, Y};
  if (C.D->InPath) C.D->Path.MoveTo(Dev(*C.D, X, Y));
  return true;
}

bool GetCurrentPositionEx(HDC Dc, TPoint* Position) {
  TDc* D = LookupDc(Dc);
  if (!D || !Position) return false;
  *Position = D->S.CurPos;
  return true;
}

bool LineTo(HDC Dc, Integer X, Integer Y) {
  TCall C(Dc);
  if (!C.D) return false;
  TDc& D = *C.D;
  RecordInts(D, "LineTo", {X, Y});
  const TPoint From = D.S.CurPos;
  D.S.CurPos = {X, Y};
  if (D.InPath) {
    D.Path.LineTo(Dev(D, X, Y));
    return true;
  }
  TPenObject* Pen = D.Pen();
  if (D.XfIdentity && Pen && IsThin(D, Pen)) {
    // The common case, kept short: one thin segment.
    const TInk Ink = PenInk(D, Pen);
    if (Ink.None) return true;
    TLineStyle Style = CosmeticStyle(Pen);
    TInk Gap = Ink;
    Gap.Color = ResolveColor(D.S.BkColor);
    ThinLine(D, From.X, From.Y, X, Y, Ink, Style, D.S.BkMode == OPAQUE ? &Gap : nullptr, false);
    return true;
  }
  const std::vector<TPointF> Segment = RoundPoints({Dev(D, From.X, From.Y), Dev(D, X, Y)});
  if (Pen && !IsThin(D, Pen) && WideSegmentFromCache(D, Pen, Segment[0], Segment[1])) return true;
  Draw(D, {Segment}, {false});
  return true;
}

bool Polyline(HDC Dc, const TPoint* Points, Integer Count) {
  TCall C(Dc);
  if (!C.D || Count < 0 || (Count > 0 && !Points)) return false;
  TDc& D = *C.D;
  RecordPoints(D, "Polyline", Points, Count);
  if (Count < 2) return Count == 0 ? false : true;
  if (D.InPath) {
    PathPolyline(D, DevPoints(D, Points, Count), false, false);
    return true;
  }
  // A DC without pixels (a metafile's) has nothing to stroke: a drawing
  // exported as a map background records hundreds of thousands of lines.
  if (!D.Image()) return true;
  // The device points go into lists kept by the thread from one call to the
  // next: a replayed map background strokes hundreds of thousands of short
  // polylines.
  thread_local std::vector<std::vector<TPointF>> Kept(1);
  thread_local bool KeptInUse = false;
  static const std::vector<bool> Open{false};
  if (KeptInUse) {
    Draw(D, {RoundPoints(DevPoints(D, Points, Count))}, Open);
    return true;
  }
  KeptInUse = true;
  struct TRelease {
    ~TRelease() {
      KeptInUse = false;
      if (Kept[0].capacity() > 65536) std::vector<TPointF>().swap(Kept[0]);
    }
  } Release;
  std::vector<TPointF>& Line = Kept[0];
  Line.resize(static_cast<size_t>(Count));
  for (Integer I = 0; I < Count; ++I) {
    const TPointF Q = Dev(D, Points[I].X, Points[I].Y);
    Line[static_cast<size_t>(I)] = {RoundWhole(Q.X), RoundWhole(Q.Y)};
  }
  Draw(D, Kept, Open);
  return true;
}

bool PolylineTo(HDC Dc, const TPoint* Points, Integer Count) {
  TCall C(Dc);
  if (!C.D || Count < 0 || (Count > 0 && !Points)) return false;
  TDc& D = *C.D;
  RecordPoints(D, "PolylineTo", Points, Count);
  if (Count == 0) return true;
  std::vector<TPointF> P{Dev(D, D.S.CurPos.X, D.S.CurPos.Y)};
  for (Integer I = 0; I < Count; ++I) P.push_back(Dev(D, Points[I].X, Points[I].Y));
  D.S.CurPos = Points[Count - 1];
  if (D.InPath) {
    for (size_t I = 1; I < P.size(); ++I) D.Path.LineTo(P[I]);
    return true;
  }
  Draw(D, {RoundPoints(P)}, {false});
  return true;
}

namespace {
// The figures of a poly-call in device units, and in Total the points they
// use; false when a figure has fewer than two points.
bool DevFigures(TDc& D, const TPoint* Points, const Integer* Counts, Integer Figures,
                std::vector<std::vector<TPointF>>& Out, Integer& Total) {
  for (Integer I = 0; I < Figures; ++I) {
    if (Counts[I] < 2) return false;
    Out.push_back(DevPoints(D, Points + Total, Counts[I]));
    Total += Counts[I];
  }
  return true;
}

// The device points of a call, false when one lies so far out that a thin
// line through it would be cut to the work area first (or is not a number).
bool NearDevicePoints(TDc& D, const TPoint* Points, size_t Total, const TRect& Bounds, std::vector<TPointF>& Dev) {
  constexpr double Far = double(1 << 29);
  Dev.resize(Total);
  const bool Identity = D.XfIdentity;
  const TMatrix Xf = D.Xf;
  for (size_t I = 0; I < Total; ++I) {
    const double Lx = Points[I].X, Ly = Points[I].Y;
    const TPointF P = Identity ? TPointF{Lx, Ly} : Xf.Map(Lx, Ly);
    if (!(P.X > Bounds.Left - Far && P.X < Bounds.Right + Far && P.Y > Bounds.Top - Far && P.Y < Bounds.Bottom + Far))
      return false;
    Dev[I] = P;
  }
  return true;
}

// Thin lines of a solid pen through device points near the picture (as
// NearDevicePoints finds them), figure after figure, as StrokePolylines
// steps them: each through its points rounded, a step within one pixel left
// out, straight into the image when the visible area is one rectangle that
// holds every point of the figure.
void StepThinFigures(TDc& D, const TPointF* Dev, const Integer* Counts, Integer Figures, bool Closed, const TInk& Ink) {
  TDibImage* Img = D.Image();
  if (!Img || Ink.None) return;
  TInk Gap = Ink;
  Gap.Color = ResolveColor(D.S.BkColor);
  const TInk* GapInk = D.S.BkMode == OPAQUE ? &Gap : nullptr;
  const TLineStyle Solid = CosmeticStyle(D.Pen());
  TLineStyle Style = Solid;
  const TRegionData& Visible = D.Visible();
  const bool OneRect = Visible.Bands.size() == 1 && Visible.Bands[0].Spans.size() == 1;
  const TRect Inside = OneRect ? TRect{Visible.Bands[0].Spans[0].X0, Visible.Bands[0].Top, Visible.Bands[0].Spans[0].X1,
                                       Visible.Bands[0].Bottom}
                               : TRect{};
  Integer Most = 0;
  for (Integer I = 0; I < Figures; ++I) Most = std::max(Most, Counts[I]);
  std::vector<Int64> X(static_cast<size_t>(Most)), Y(static_cast<size_t>(Most));
  // A solid pen copied into rows of 32 bits is stepped here.
  const bool Copy32 = Solid.Pattern.empty() && Ink.Solid && Ink.Rop == R2_COPYPEN && StandardMasks32(*Img);
  const Cardinal Px = SwapRB(Ink.Color);
  const ptrdiff_t RowStep = Img->TopDown ? static_cast<ptrdiff_t>(Img->Stride) : -static_cast<ptrdiff_t>(Img->Stride);
  TThinDirty Dirty;
  size_t At = 0;
  for (Integer I = 0; I < Figures; ++I) {
    const size_t N = static_cast<size_t>(Counts[I]);
    bool In = OneRect;
    for (size_t J = 0; J < N; ++J) {
      X[J] = RoundToInt64(Dev[At + J].X);
      Y[J] = RoundToInt64(Dev[At + J].Y);
      In = In && X[J] >= Inside.Left && X[J] < Inside.Right && Y[J] >= Inside.Top && Y[J] < Inside.Bottom;
    }
    At += N;
    // Each figure's style starts afresh (only its place moves along it).
    Style.Position = Solid.Position;
    for (size_t J = 0; J + 1 < N + (Closed ? 1 : 0); ++J) {
      const size_t K = J + 1 < N ? J + 1 : 0;
      if (X[K] == X[J] && Y[K] == Y[J]) continue;
      if (In && Copy32) {
        // ThinSteps' copy into 32-bit rows, its checks made once for all.
        const Int64 Dx = X[K] - X[J], Dy = Y[K] - Y[J];
        const Int64 Adx = Dx < 0 ? -Dx : Dx, Ady = Dy < 0 ? -Dy : Dy;
        const bool XMajor = Adx >= Ady;
        const Int64 Major = XMajor ? Adx : Ady, Minor = XMajor ? Ady : Adx;
        const ptrdiff_t XStep = Dx < 0 ? -4 : 4, YStep = Dy < 0 ? -RowStep : RowStep;
        const ptrdiff_t MajStep = XMajor ? XStep : YStep, MinStep = XMajor ? YStep : XStep;
        const Int64 Den = 2 * Major, Inc = 2 * Minor;
        Int64 R = Major;
        Byte* Pixel = Img->Row(static_cast<Integer>(Y[J])) + 4 * static_cast<ptrdiff_t>(X[J]);
        for (Int64 Step = 0; Step < Major; ++Step) {
          *reinterpret_cast<Cardinal*>(Pixel) = Px;
          Pixel += MajStep;
          R += Inc;
          if (R >= Den) {
            R -= Den;
            Pixel += MinStep;
          }
        }
        // The painted box: the first step and the last, which has taken a
        // minor step wherever the remainder wrapped before it.
        const Int64 LastMajor = Major - 1, LastMinor = (2 * LastMajor * Minor + Major) / Den;
        const Int64 SX = Dx < 0 ? -1 : 1, SY = Dy < 0 ? -1 : 1;
        Dirty.Add(X[J], Y[J]);
        Dirty.Add(X[J] + SX * (XMajor ? LastMajor : LastMinor), Y[J] + SY * (XMajor ? LastMinor : LastMajor));
      } else if (In) {
        const TThinLine Step = ThinLineOf(X[J], Y[J], X[K], Y[K], false);
        ThinSteps(*Img, Step, 0, Step.Steps, Ink, Style, Style.Position, GapInk, Dirty);
      } else {
        ThinLine(D, X[J], Y[J], X[K], Y[K], Ink, Style, GapInk, false);
      }
    }
  }
  if (Dirty.MinX <= Dirty.MaxX) {
    D.AddDirty(static_cast<Integer>(Dirty.MinY), static_cast<Integer>(Dirty.MinX), static_cast<Integer>(Dirty.MaxX + 1));
    D.AddDirty(static_cast<Integer>(Dirty.MaxY), static_cast<Integer>(Dirty.MinX), static_cast<Integer>(Dirty.MaxX + 1));
  }
}

// Records a call of figures as it was made, before its points are turned to
// the device: the number of its points, or -1, nothing recorded, when a
// figure has fewer than two (the call is refused).
Integer RecordFigures(TDc& D, const char* Name, const TPoint* Points, const Integer* Counts, Integer Figures) {
  Integer K = 0;
  for (Integer I = 0; I < Figures; ++I) {
    if (Counts[I] < 2) return -1;
    K += Counts[I];
  }
  RecordPoints(D, Name, Points, K, std::vector<Integer>(Counts, Counts + Figures));
  return K;
}

// A call of this many figures or more is looked at for the quicker ways of
// many small figures.
constexpr Integer SmallFiguresACall = 16;

}  // namespace

bool PolyPolyline(HDC Dc, const TPoint* Points, const Integer* Counts, Integer Polylines) {
  TCall C(Dc);
  if (!C.D || Polylines < 0 || (Polylines > 0 && (!Points || !Counts))) return false;
  TDc& D = *C.D;
  if (!D.InPath && !D.Image()) {
    // Recorded only, as Polyline on a DC without pixels.
    return RecordFigures(D, "PolyPolyline", Points, Counts, Polylines) >= 0;
  }
  // Many lines of a thin solid pen (the pieces of a dashed line) are
  // stepped without a list of points for each.
  bool Recorded = false;
  if (!D.InPath && Polylines >= SmallFiguresACall) {
    const Integer K = RecordFigures(D, "PolyPolyline", Points, Counts, Polylines);
    if (K < 0) return false;
    Recorded = true;
    TPenObject* Pen = D.Pen();
    const TInk Ink = PenInk(D, Pen);
    if (Ink.None) return true;
    std::vector<TPointF> Dev;
    if (IsThin(D, Pen) && CosmeticStyle(Pen).Pattern.empty() &&
        NearDevicePoints(D, Points, static_cast<size_t>(K), DeviceBounds(D), Dev)) {
      StepThinFigures(D, Dev.data(), Counts, Polylines, false, Ink);
      return true;
    }
  }
  std::vector<std::vector<TPointF>> Lines;
  Integer K = 0;
  if (!DevFigures(D, Points, Counts, Polylines, Lines, K)) return false;
  if (!Recorded) RecordPoints(D, "PolyPolyline", Points, K, std::vector<Integer>(Counts, Counts + Polylines));
  if (D.InPath) {
    for (const auto& L : Lines) PathPolyline(D, L, false, false);
    return true;
  }
  for (auto& L : Lines) L = RoundPoints(std::move(L));
  Draw(D, Lines, std::vector<bool>(Lines.size(), false));
  return true;
}

namespace {

// A logical point at Share of the way from A to B, whole units, halves away
// from zero, within 32 bits.
TPoint LogicalAlong(const TPoint& A, const TPoint& B, double Share) {
  const auto Whole = [](double V) {
    if (!(V > -2147483647.0)) return -2147483647;
    if (!(V < 2147483647.0)) return 2147483647;
    return static_cast<Integer>(RoundToInt64(V));
  };
  return {Whole(A.X + (static_cast<double>(B.X) - A.X) * Share), Whole(A.Y + (static_cast<double>(B.Y) - A.Y) * Share)};
}

// The spans of pieces drawn as PolyPolyline and SetPixel draw them, a batch
// of logical points at a time: the way of a DC whose pixels are not stepped
// here (a recording, a path, a wide or styled pen).
void SpansAsFigures(HDC Dc, TDc& D, const TPoint* Points, const Integer* Ends, Integer Pieces, const double* Shares) {
  constexpr size_t Batch = size_t{1} << 16;
  TPenObject* Pen = D.Pen();
  const COLORREF Color = Pen ? (Pen->DcPen ? D.S.DcPenColor : Pen->Color) : 0;
  std::vector<TPoint> Figures;
  std::vector<Integer> Counts;
  const auto Flush = [&] {
    if (Figures.empty()) return;
    if (Counts.size() < Figures.size() / 2) Counts.assign(Figures.size() / 2, 2);
    PolyPolyline(Dc, Figures.data(), Counts.data(), static_cast<Integer>(Figures.size() / 2));
    Figures.clear();
  };
  for (Integer K = 0, J = 0; K < Pieces; ++K) {
    const TPoint& A = Points[2 * K];
    const TPoint& B = Points[2 * K + 1];
    for (; J < Ends[K]; ++J) {
      const TPoint P = LogicalAlong(A, B, Shares[2 * J]), Q = LogicalAlong(A, B, Shares[2 * J + 1]);
      if (P == Q) {
        SetPixel(Dc, P.X, P.Y, Color);
        continue;
      }
      Figures.push_back(P);
      Figures.push_back(Q);
      if (Figures.size() >= Batch) Flush();
    }
  }
  Flush();
}

// Inks the spans of one piece (device ends DA and DB, rounded XA, YA and
// XB, YB; logical A and B) on a 32-bit picture whose visible area is the one
// rectangle Inside: the piece's own line, as StepThinFigures steps it (its
// last pixel left out), inked over the steps of each span, from the step
// whose major coordinate is its start's, rounded, to its end's. A dash lies
// on the pixels the continuous piece takes, within a pixel of its own
// line's, its ends where its own line's are; a span within a logical unit
// is a dot, the pixel at its start. Steps is room for the spans' steps.
void InkPieceSpans(TDc& D, TDibImage& Img, Cardinal Px, const TRect& Inside, const TPointF& DA, const TPointF& DB,
                   Int64 XA, Int64 YA, Int64 XB, Int64 YB, const TPoint& A, const TPoint& B, const double* Shares,
                   Integer Spans, const TInk& Dot, std::vector<Int64>& Steps) {
  const TThinLine L = ThinLineOf(XA, YA, XB, YB, false);
  // The steps on the picture.
  Int64 I0 = 0, I1 = L.Steps;
  const bool Shows = L.XMajor ? ThinStepsIn(L, Inside.Left, Inside.Right, Inside.Top, Inside.Bottom, I0, I1)
                              : ThinStepsIn(L, Inside.Top, Inside.Bottom, Inside.Left, Inside.Right, I0, I1);
  const double M0 = L.XMajor ? DA.X : DA.Y, DM = (L.XMajor ? DB.X : DB.Y) - M0;
  const double N0 = L.XMajor ? DA.Y : DA.X, DN = (L.XMajor ? DB.Y : DB.X) - N0;
  const double Extent = std::max(std::abs(static_cast<double>(B.X) - A.X), std::abs(static_cast<double>(B.Y) - A.Y));
  const double Unit = Extent > 0 ? 1 / Extent : 2;
  // The steps each span inks, from and to, in a pass of their own: the
  // stepping then keeps its state in registers (a repaint steps some ten
  // million of them). The points lie within 2^30 of the picture: biased,
  // a conversion rounds a half up (as away from zero on the picture).
  constexpr double Bias = 4294967296.0;
  const auto Whole = [&](double V) { return static_cast<Int64>(V + (0.5 + Bias)) - static_cast<Int64>(Bias); };
  Steps.clear();
  for (Integer S = 0; S < Spans; ++S) {
    const double T0 = Shares[2 * S], T1 = Shares[2 * S + 1];
    if (!(T1 - T0 >= Unit)) {
      const Int64 X = RoundToInt64(DA.X + (DB.X - DA.X) * T0), Y = RoundToInt64(DA.Y + (DB.Y - DA.Y) * T0);
      if (X >= Inside.Left && X < Inside.Right && Y >= Inside.Top && Y < Inside.Bottom)
        PaintPixel(D, static_cast<Integer>(X), static_cast<Integer>(Y), Dot);
      continue;
    }
    if (!Shows) continue;
    const Int64 From = (Whole(M0 + DM * T0) - L.M0) * L.SMajor;
    Int64 To = (Whole(M0 + DM * T1) - L.M0) * L.SMajor;
    // A span within a pixel along the major axis whose ends round apart
    // across it is the pixel its own line would set.
    if (To == From && Whole(N0 + DN * T0) != Whole(N0 + DN * T1)) To = From + 1;
    Steps.push_back(From);
    Steps.push_back(std::min(I1, To));
  }
  if (Steps.empty()) return;
  // Step I0's pixel and remainder, as ThinSteps finds them.
  const Int64 Den = 2 * std::max<Int64>(L.Major, 1), Inc = 2 * L.Minor;
  Int64 Q = 0, R = L.Major;
  if (I0 > 0) {
    const __int128 Num = static_cast<__int128>(2 * I0) * L.Minor + L.Major;
    Q = static_cast<Int64>(Num / Den);
    R = static_cast<Int64>(Num % Den);
  }
  const Int64 M = L.M0 + L.SMajor * I0, N = L.N0 + L.SMinor * Q;
  const ptrdiff_t RowStep = Img.TopDown ? static_cast<ptrdiff_t>(Img.Stride) : -static_cast<ptrdiff_t>(Img.Stride);
  const ptrdiff_t MajStep = L.XMajor ? 4 * L.SMajor : L.SMajor * RowStep;
  const ptrdiff_t MinStep = L.XMajor ? L.SMinor * RowStep : 4 * L.SMinor;
  Byte* Pixel = Img.Row(static_cast<Integer>(L.XMajor ? N : M)) + 4 * static_cast<ptrdiff_t>(L.XMajor ? M : N);
  const Int64* Span = Steps.data();
  const Int64* const Last = Span + Steps.size();
  Int64 Step = I0;
  if (L.Minor == 0) {
    // Along a row or a column the spans' pixels are written as runs (a
    // circle seen edge on about an axis plays millions of such dashes).
    for (; Span < Last; Span += 2) {
      const Int64 From = std::max(Step, std::min(Span[0], Span[1])), To = Span[1];
      if (From < To) {
        Byte* At = Pixel + (From - I0) * MajStep;
        if (MajStep == 4 || MajStep == -4) {
          const Int64 Count = To - From;
          std::fill_n(reinterpret_cast<Cardinal*>(MajStep > 0 ? At : At - 4 * (Count - 1)), Count, Px);
        } else {
          for (Int64 K = From; K < To; ++K, At += MajStep) *reinterpret_cast<Cardinal*>(At) = Px;
        }
      }
      Step = std::max(Step, To);
    }
    return;
  }
  Cardinal Sink = 0;
  for (; Span < Last; Span += 2) {
    const Int64 From = std::min(Span[0], Span[1]), To = Span[1];
    // A step to the next pixel, without a branch on the minor step (it
    // goes either way along a slanted line).
    const auto Next = [&] {
      Pixel += MajStep;
      R += Inc;
      const bool Wraps = R >= Den;
      R -= Wraps ? Den : 0;
      Pixel += Wraps ? MinStep : 0;
    };
    // One loop over the gap and the span, the gap's steps written to a
    // sink: a loop's end is a guess the processor often misses.
    for (; Step < To; ++Step) {
      *(Step >= From ? reinterpret_cast<Cardinal*>(Pixel) : &Sink) = Px;
      Next();
    }
  }
}

}  // namespace

bool PolyPolylineSpans(HDC Dc, const TPoint* Points, const Integer* Ends, Integer Pieces, const double* Shares) {
  TCall C(Dc);
  if (!C.D || Pieces < 0 || (Pieces > 0 && (!Points || !Ends))) return false;
  for (Integer K = 0; K < Pieces; ++K)
    if (Ends[K] < (K > 0 ? Ends[K - 1] : 0)) return false;
  if (Pieces == 0 || Ends[Pieces - 1] == 0) return true;
  if (!Shares) return false;
  TDc& D = *C.D;
  TPenObject* Pen = D.Pen();
  TDibImage* Img = D.Image();
  if (D.InPath || !Img || Recording(D) || !IsThin(D, Pen) || !CosmeticStyle(Pen).Pattern.empty()) {
    SpansAsFigures(Dc, D, Points, Ends, Pieces, Shares);
    return true;
  }
  const TInk Ink = PenInk(D, Pen);
  if (Ink.None) return true;
  TInk Dot;
  Dot.Color = Ink.Color;
  TLineStyle Style;
  const TRegionData& Visible = D.Visible();
  const bool OneRect = Visible.Bands.size() == 1 && Visible.Bands[0].Spans.size() == 1;
  const TRect Inside = OneRect ? TRect{Visible.Bands[0].Spans[0].X0, Visible.Bands[0].Top, Visible.Bands[0].Spans[0].X1,
                                       Visible.Bands[0].Bottom}
                               : TRect{};
  const auto IsInside = [&](Int64 X, Int64 Y) {
    return OneRect && X >= Inside.Left && X < Inside.Right && Y >= Inside.Top && Y < Inside.Bottom;
  };
  const bool Copy32 = OneRect && Ink.Solid && Ink.Rop == R2_COPYPEN && StandardMasks32(*Img);
  const Cardinal Px = SwapRB(Ink.Color);
  const TRect Bounds = DeviceBounds(D);
  constexpr double Far = double(1 << 29);
  const auto Near = [&](const TPointF& P) {
    return P.X > Bounds.Left - Far && P.X < Bounds.Right + Far && P.Y > Bounds.Top - Far && P.Y < Bounds.Bottom + Far;
  };
  TThinDirty Dirty;
  // The room is kept from one call to the next.
  thread_local std::vector<Int64> Steps;
  for (Integer K = 0, J = 0; K < Pieces; ++K) {
    const TPoint& A = Points[2 * K];
    const TPoint& B = Points[2 * K + 1];
    const Integer First = J;
    J = Ends[K];
    if (First == J) continue;
    const TPointF DA = D.ToDevice(A.X, A.Y), DB = D.ToDevice(B.X, B.Y);
    // A piece that reaches far off is cut to the work area first, as a
    // poly-polyline's.
    if (!Near(DA) || !Near(DB)) {
      const Integer Count = J - First;
      SpansAsFigures(Dc, D, Points + 2 * K, &Count, 1, Shares + 2 * First);
      continue;
    }
    const Int64 XA = RoundToInt64(DA.X), YA = RoundToInt64(DA.Y), XB = RoundToInt64(DB.X), YB = RoundToInt64(DB.Y);
    if (Copy32) {
      InkPieceSpans(D, *Img, Px, Inside, DA, DB, XA, YA, XB, YB, A, B, Shares + 2 * First, J - First, Dot, Steps);
      // What it inks lies within the box of its ends on the picture.
      const auto OnX = [&](Int64 X) { return std::clamp<Int64>(X, Inside.Left, Inside.Right - 1); };
      const auto OnY = [&](Int64 Y) { return std::clamp<Int64>(Y, Inside.Top, Inside.Bottom - 1); };
      Dirty.Add(OnX(XA), OnY(YA));
      Dirty.Add(OnX(XB), OnY(YB));
      continue;
    }
    // Elsewhere each span is a line of its own.
    for (Integer S = First; S < J; ++S) {
      const TPoint P = LogicalAlong(A, B, Shares[2 * S]), Q = LogicalAlong(A, B, Shares[2 * S + 1]);
      if (P == Q) {
        const TPoint At = D.ToDevicePoint(P.X, P.Y);
        if (Visible.Contains(At.X, At.Y)) PaintPixel(D, At.X, At.Y, Dot);
        continue;
      }
      const TPointF DP = D.ToDevice(P.X, P.Y), DQ = D.ToDevice(Q.X, Q.Y);
      const Int64 X0 = RoundToInt64(DP.X), Y0 = RoundToInt64(DP.Y), X1 = RoundToInt64(DQ.X), Y1 = RoundToInt64(DQ.Y);
      if (X0 == X1 && Y0 == Y1) continue;
      if (IsInside(X0, Y0) && IsInside(X1, Y1)) {
        const TThinLine L = ThinLineOf(X0, Y0, X1, Y1, false);
        ThinSteps(*Img, L, 0, L.Steps, Ink, Style, Style.Position, nullptr, Dirty);
      } else {
        ThinLine(D, X0, Y0, X1, Y1, Ink, Style, nullptr, false);
      }
    }
  }
  if (Dirty.MinX <= Dirty.MaxX) {
    D.AddDirty(static_cast<Integer>(Dirty.MinY), static_cast<Integer>(Dirty.MinX), static_cast<Integer>(Dirty.MaxX + 1));
    D.AddDirty(static_cast<Integer>(Dirty.MaxY), static_cast<Integer>(Dirty.MinX), static_cast<Integer>(Dirty.MaxX + 1));
  }
  return true;
}

namespace {

std::vector<TPointF> BezierPoints(TDc& D, TPointF P0, const TPoint* Points, Integer Count) {
  std::vector<TPointF> Out{P0};
  Out.reserve(static_cast<size_t>(std::max(0, Count)) + 1);
  // Finely only where the curves can show: the visible pixels widened by
  // the pen.
  const TPenObject* Pen = D.Pen();
  const TRectF Shown = TRectF::Around(DeviceBounds(D), 4 + (Pen ? PenDeviceWidth(D, Pen) : 0));
  for (Integer I = 0; I + 2 < Count; I += 3) {
    const TPointF P1 = Dev(D, Points[I].X, Points[I].Y), P2 = Dev(D, Points[I + 1].X, Points[I + 1].Y),
                  P3 = Dev(D, Points[I + 2].X, Points[I + 2].Y);
    FlattenCubic(P0, P1, P2, P3, &Shown, Out);
    P0 = P3;
  }
  return Out;
}

bool DoBezier(HDC Dc, const TPoint* Points, Integer Count, bool To) {
  TCall C(Dc);
  if (!C.D || Count < 0 || (Count > 0 && !Points)) return false;
  TDc& D = *C.D;
  if ((To ? Count : Count - 1) % 3 != 0) return false;
  RecordPoints(D, To ? "PolyBezierTo" : "PolyBezier", Points, Count);
  if (Count == 0) return true;
  const TPoint Start = To ? D.S.CurPos : Points[0];
  const TPoint* Rest = To ? Points : Points + 1;
  const Integer N = To ? Count : Count - 1;
  if (D.InPath) {
    if (!To) D.Path.MoveTo(Dev(D, Start.X, Start.Y));
    for (Integer I = 0; I + 2 < N; I += 3)
      D.Path.BezierTo(Dev(D, Rest[I].X, Rest[I].Y), Dev(D, Rest[I + 1].X, Rest[I + 1].Y),
                      Dev(D, Rest[I + 2].X, Rest[I + 2].Y));
  } else {
    // Moved, not copied: a record of many pieces has many points.
    std::vector<std::vector<TPointF>> Lines(1);
    Lines[0] = RoundPoints(BezierPoints(D, Dev(D, Start.X, Start.Y), Rest, N));
    Draw(D, Lines, {false});
  }
  if (To && N > 0) D.S.CurPos = Rest[N - 1];
  return true;
}

}  // namespace

bool PolyBezier(HDC Dc, const TPoint* Points, Integer Count) { return DoBezier(Dc, Points, Count, false); }
bool PolyBezierTo(HDC Dc, const TPoint* Points, Integer Count) { return DoBezier(Dc, Points, Count, true); }

namespace {

// Figures of at most this many points are looked at for the small figures'
// fill.
constexpr Integer SmallFigurePoints = 8;

// The way a figure (device units) turns when it bounds one area without
// crossing or touching itself: +1 or -1 for the sign of its area (y down),
// so that its winding number is that or 0 everywhere; 2 when it fills
// nothing (all its points on one or two spots); 0 when it is none of these
// or comes near enough to another kind that rounding could tell otherwise.
int SimpleTurn(const TPointF* Points, size_t Count) {
  // The points without repeats, by reference (an array of points would be
  // cleared on every call).
  const TPointF* Q[SmallFigurePoints];
  size_t N = 0;
  for (size_t I = 0; I < Count; ++I)
    if (N == 0 || Points[I].X != Q[N - 1]->X || Points[I].Y != Q[N - 1]->Y) Q[N++] = &Points[I];
  while (N > 1 && Q[N - 1]->X == Q[0]->X && Q[N - 1]->Y == Q[0]->Y) --N;
  // One point, or two there and back: each edge has its twin going back
  // with the same crossings, and the figure fills nothing.
  if (N < 3) return 2;
  // The sides, and twice the area about the first point (not about the
  // origin: a figure far out would lose it to rounding).
  double Dx[SmallFigurePoints], Dy[SmallFigurePoints];
  double Size = 0, Twice = 0;
  for (size_t I = 0; I < N; ++I) {
    const TPointF &A = *Q[I], &B = *Q[I + 1 < N ? I + 1 : 0];
    Dx[I] = B.X - A.X;
    Dy[I] = B.Y - A.Y;
    Size = std::max({Size, std::fabs(Dx[I]), std::fabs(Dy[I])});
    Twice += (A.X - Q[0]->X) * (B.Y - Q[0]->Y) - (B.X - Q[0]->X) * (A.Y - Q[0]->Y);
  }
  // Products of two sides: within this of zero they are taken as zero.
  const double Near = 1e-9 * Size * Size;
  if (!(std::fabs(Twice) > Near)) return 0;
  // Most figures are convex: every corner turns the area's way, clear of
  // zero, and each direction turns back twice (once around).
  const int Way = Twice > 0 ? 1 : -1;
  bool Convex = true;
  for (size_t I = 0; I < N && Convex; ++I) {
    const size_t K = I + 1 < N ? I + 1 : 0;
    const double Turn = Dx[I] * Dy[K] - Dy[I] * Dx[K];
    Convex = Way > 0 ? Turn > Near : Turn < -Near;
  }
  // The signs of the sides' steps in x and in y, in turn round the figure
  // (a step of zero passed over), change twice each when it goes round once.
  auto Flips = [N](const double* D) {
    int Last = 0, First = 0, Count = 0;
    for (size_t I = 0; I < N; ++I) {
      const int S = D[I] > 0 ? 1 : (D[I] < 0 ? -1 : 0);
      if (S == 0) continue;
      if (Last != 0 && S != Last) ++Count;
      if (First == 0) First = S;
      Last = S;
    }
    return Count + (Last != 0 && Last != First ? 1 : 0);
  };
  if (Convex && Flips(Dx) <= 2 && Flips(Dy) <= 2) return Way;
  auto Side = [&](const TPointF& A, const TPointF& B, const TPointF& C) {
    const double V = (B.X - A.X) * (C.Y - A.Y) - (B.Y - A.Y) * (C.X - A.X);
    return V > Near ? 1 : (V < -Near ? -1 : 0);
  };
  for (size_t I = 0; I < N; ++I) {
    const TPointF &A = *Q[I], &B = *Q[(I + 1) % N], &C = *Q[(I + 2) % N];
    // A side that runs back along the one before it.
    if (Side(A, B, C) == 0 && (B.X - A.X) * (C.X - B.X) + (B.Y - A.Y) * (C.Y - B.Y) <= 0) return 0;
    for (size_t J = I + 2; J < N; ++J) {
      if (I == 0 && J == N - 1) continue;  // neighbours through the first point
      const TPointF &E = *Q[J], &F = *Q[(J + 1) % N];
      const int S1 = Side(A, B, E), S2 = Side(A, B, F), S3 = Side(E, F, A), S4 = Side(E, F, B);
      // Sides that cross, touch or come too near to tell.
      if (S1 * S2 <= 0 && S3 * S4 <= 0) return 0;
    }
  }
  return Twice > 0 ? 1 : -1;
}

// The spans of one small figure's rows as ScanPolygons finds them under the
// winding rule (the same edges, crossings and rounding; a row's spans hang
// only on the order of its crossings' columns), without its tables: handed
// to Span(Y, X0, X1) within Bounds. The points are finite.
template <class TSpanFn>
void ScanSmallFigure(const TPointF* Poly, size_t N, const TRect& Bounds, TSpanFn&& Span) {
  TScanEdge Edges[SmallFigurePoints];
  size_t Count = 0;
  Integer First = INT_MAX, Last = INT_MIN;
  for (size_t I = 0; I < N; ++I) {
    TPointF A = Poly[I], B = Poly[I + 1 < N ? I + 1 : 0];
    if (A.Y == B.Y) continue;
    int Dir = 1;
    if (A.Y > B.Y) {
      std::swap(A, B);
      Dir = -1;
    }
    // Rows whose centre line y + 0.5 lies in [A.Y, B.Y).
    TScanEdge E{A.X, A.Y, (B.X - A.X) / (B.Y - A.Y), CrossingColumn(A.Y), CrossingColumn(B.Y), Dir};
    E.RowStart = std::max(E.RowStart, Bounds.Top);
    E.RowEnd = std::min(E.RowEnd, Bounds.Bottom);
    if (E.RowStart >= E.RowEnd) continue;
    First = std::min(First, E.RowStart);
    Last = std::max(Last, E.RowEnd);
    Edges[Count++] = E;
  }
  for (Integer Y = First; Y < Last; ++Y) {
    const double Yc = Y + 0.5;
    double Xs[SmallFigurePoints];
    Integer Cols[SmallFigurePoints];
    int Dirs[SmallFigurePoints];
    size_t K = 0;
    for (size_t I = 0; I < Count; ++I) {
      const TScanEdge& E = Edges[I];
      if (Y < E.RowStart || Y >= E.RowEnd) continue;
      const double X = E.X0 + (Yc - E.Y0) * E.Slope;
      const Integer C = CrossingColumn(X);
      size_t J = K++;
      for (; J > 0 && Cols[J - 1] > C; --J) {
        Xs[J] = Xs[J - 1];
        Cols[J] = Cols[J - 1];
        Dirs[J] = Dirs[J - 1];
      }
      Xs[J] = X;
      Cols[J] = C;
      Dirs[J] = E.Dir;
    }
    int W = 0;
    double Start = 0;
    for (size_t I = 0; I < K; ++I) {
      const int Before = W;
      W += Dirs[I];
      if (Before == 0 && W != 0) Start = Xs[I];
      if (Before != 0 && W == 0) {
        const Integer A = std::max(CrossingColumn(Start), Bounds.Left);
        const Integer B = std::min(Cols[I], Bounds.Right);
        if (A < B) Span(Y, A, B);
      }
    }
  }
}

// Many small figures, each bounding one area, that all turn one way (the
// dashes of a wide band): under the winding rule the pixels filled are
// those any one of them fills alone, so each is scanned by itself, without
// an edge table across the whole call, and painted straight to the image;
// the outlines follow all the fills, as the call paints them. False, with nothing painted, when
// the call is not such (another fill mode, a mix that paints a pixel
// differently a second time, a wide or styled pen, points far out).
bool FillSmallFigures(TDc& D, const TPoint* Points, const Integer* Counts, Integer Polygons) {
  if (Polygons < SmallFiguresACall || D.S.PolyFillMode != WINDING || !RopIsIdempotentCopy(D.S.Rop2)) return false;
  TDibImage* Img = D.Image();
  if (!Img) return false;
  TPenObject* Pen = D.Pen();
  const TInk PInk = PenInk(D, Pen);
  if (!PInk.None && (!IsThin(D, Pen) || !CosmeticStyle(Pen).Pattern.empty())) return false;
  size_t Total = 0;
  for (Integer I = 0; I < Polygons; ++I) {
    if (Counts[I] < 2 || Counts[I] > SmallFigurePoints) return false;
    Total += static_cast<size_t>(Counts[I]);
  }
  const TRect Bounds = DeviceBounds(D);
  if (Bounds.Right <= Bounds.Left || Bounds.Bottom <= Bounds.Top) return false;
  std::vector<TPointF> Dev;
  if (!NearDevicePoints(D, Points, Total, Bounds, Dev)) return false;
  int Turn = 0;
  for (Integer I = 0, At = 0; I < Polygons; At += Counts[I], ++I) {
    const int T = SimpleTurn(Dev.data() + At, static_cast<size_t>(Counts[I]));
    if (T == 2) continue;
    if (T == 0 || (Turn != 0 && T != Turn)) return false;
    Turn = T;
  }
  const TRegionData& Visible = D.Visible();
  const bool OneRect = Visible.Bands.size() == 1 && Visible.Bands[0].Spans.size() == 1;
  Integer DirtyTop = INT_MAX, DirtyBottom = INT_MIN, DirtyLeft = INT_MAX, DirtyRight = INT_MIN;
  const TBrushObject* Brush = D.Brush();
  const TInk BInk = BrushInk(D, D.Brush());
  if (Brush && Brush->Style != BS_NULL && !BInk.None) {
    size_t Hint = 0;
    // A solid brush copied into rows of 32 bits, as PaintRaw copies it.
    const bool Copy32 = BInk.Solid && BInk.Rop == R2_COPYPEN && StandardMasks32(*Img);
    const Cardinal Px = SwapRB(BInk.Color);
    const auto Paint = [&](Integer Y, Integer X0, Integer X1) {
      if (Copy32) {
        auto* Row = reinterpret_cast<Cardinal*>(Img->Row(Y));
        std::fill(Row + X0, Row + X1, Px);
      } else {
        PaintRaw(*Img, Y, X0, X1, BInk);
      }
      DirtyTop = std::min(DirtyTop, Y);
      DirtyBottom = std::max(DirtyBottom, Y + 1);
      DirtyLeft = std::min(DirtyLeft, X0);
      DirtyRight = std::max(DirtyRight, X1);
    };
    const auto Clipped = [&](Integer Y, Integer X0, Integer X1) {
      const TBand* B = Visible.BandAt(Y, Hint);
      if (!B) return;
      for (const TSpan& C : B->Spans) {
        const Integer A = std::max(X0, C.X0), E = std::min(X1, C.X1);
        if (A < E) Paint(Y, A, E);
      }
    };
    for (Integer I = 0, At = 0; I < Polygons; At += Counts[I], ++I) {
      // The spans lie within the visible area's box, which is all of it
      // where it is one rectangle.
      if (OneRect)
        ScanSmallFigure(Dev.data() + At, static_cast<size_t>(Counts[I]), Bounds, Paint);
      else
        ScanSmallFigure(Dev.data() + At, static_cast<size_t>(Counts[I]), Bounds, Clipped);
    }
  }
  if (DirtyTop < DirtyBottom) {
    D.AddDirty(DirtyTop, DirtyLeft, DirtyRight);
    D.AddDirty(DirtyBottom - 1, DirtyLeft, DirtyRight);
  }
  if (PInk.None) return true;
  StepThinFigures(D, Dev.data(), Counts, Polygons, true, PInk);
  return true;
}

}  // namespace

bool PolyPolygon(HDC Dc, const TPoint* Points, const Integer* Counts, Integer Polygons) {
  TCall C(Dc);
  if (!C.D || Polygons < 0 || (Polygons > 0 && (!Points || !Counts))) return false;
  TDc& D = *C.D;
  // A DC without pixels (a metafile's) has nothing to fill: a map records
  // millions of polygons on one, which need no device points.
  if (!D.InPath && !D.Image()) {
    return RecordFigures(D, "PolyPolygon", Points, Counts, Polygons) >= 0;
  }
  // Recorded before the small figures' fill is tried: a figure of fewer
  // than two points refuses the call first.
  bool Recorded = false;
  if (!D.InPath && Polygons >= SmallFiguresACall) {
    if (RecordFigures(D, "PolyPolygon", Points, Counts, Polygons) < 0) return false;
    Recorded = true;
    if (FillSmallFigures(D, Points, Counts, Polygons)) return true;
  }
  std::vector<std::vector<TPointF>> Polys;
  Integer K = 0;
  if (!DevFigures(D, Points, Counts, Polygons, Polys, K)) return false;
  if (!Recorded) RecordPoints(D, "PolyPolygon", Points, K, std::vector<Integer>(Counts, Counts + Polygons));
  if (D.InPath) {
    for (const auto& P : Polys) PathPolyline(D, P, true, false);
    return true;
  }
  // The fill covers the pixels whose centres lie inside; the outline runs
  // through the vertex pixels. Nothing of it shows on a DC without visible
  // pixels (a recording one): it is only recorded. A hollow brush fills
  // nothing: the fill's rows are not worked out then.
  const TRect Bounds = DeviceBounds(D);
  if (Bounds.Right <= Bounds.Left || Bounds.Bottom <= Bounds.Top) return true;
  TRegionBuilder B;
  const TBrushObject* Brush = D.Brush();
  if (Brush && Brush->Style != BS_NULL) FillPolygons(Polys, D.S.PolyFillMode == WINDING, Bounds, B);
  // A thin outline's step between two points of one pixel draws nothing and
  // moves no dash: such points are dropped (a small text's glyphs, scaled
  // down, keep a few points of hundreds).
  const bool Thin = IsThin(D, D.Pen());
  for (auto& P : Polys) {
    P = RoundPoints(std::move(P));
    if (Thin) P.erase(std::unique(P.begin(), P.end(), [](const TPointF& A, const TPointF& Q) {
                        return A.X == Q.X && A.Y == Q.Y;
                      }), P.end());
  }
  FillAndStroke(D, B.Take(), Polys, std::vector<bool>(Polys.size(), true));
  return true;
}

bool Polygon(HDC Dc, const TPoint* Points, Integer Count) {
  if (Count < 2) return false;
  return PolyPolygon(Dc, Points, &Count, 1);
}

bool Rectangle(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom) {
  TCall C(Dc);
  if (!C.D) return false;
  TDc& D = *C.D;
  RecordInts(D, "Rectangle", {Left, Top, Right, Bottom});
  if (D.InPath || !D.Xf.IsScaleOnly() || FarOut(D, DeviceBox(D, Left, Top, Right, Bottom))) {
    auto P = BoxPolygon(D, Left, Top, Right, Bottom, 0, 0, false);
    if (D.InPath) PathPolyline(D, P, true, false);
    else PolyShape(D, P, true, true);
    return true;
  }
  BoxShape(D, DeviceBox(D, Left, Top, Right, Bottom), 0, 0, false);
  return true;
}

bool RoundRect(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer CornerWidth,
               Integer CornerHeight) {
  TCall C(Dc);
  if (!C.D) return false;
  TDc& D = *C.D;
  RecordInts(D, "RoundRect", {Left, Top, Right, Bottom, CornerWidth, CornerHeight});
  if (D.InPath || !D.Xf.IsScaleOnly() || FarOut(D, DeviceBox(D, Left, Top, Right, Bottom))) {
    auto P = BoxPolygon(D, Left, Top, Right, Bottom, CornerWidth, CornerHeight, false);
    if (D.InPath) PathPolyline(D, P, true, false);
    else PolyShape(D, P, true, true);
    return true;
  }
  const double Sx = std::abs(D.Xf.M11), Sy = std::abs(D.Xf.M22);
  BoxShape(D, DeviceBox(D, Left, Top, Right, Bottom), ClampRound(CornerWidth * Sx),
           ClampRound(CornerHeight * Sy), false);
  return true;
}

bool Ellipse(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom) {
  TCall C(Dc);
  if (!C.D) return false;
  TDc& D = *C.D;
  RecordInts(D, "Ellipse", {Left, Top, Right, Bottom});
  if (D.InPath) {
    // Curves, as a path holds them.
    double L = std::min(Left, Right), R = std::max(Left, Right) - 1.0;
    double T = std::min(Top, Bottom), B = std::max(Top, Bottom) - 1.0;
    const double Cx = (L + R) / 2, Cy = (T + B) / 2, Rx = (R - L) / 2, Ry = (B - T) / 2, K = 0.5522847498;
    D.Path.MoveTo(Dev(D, R, Cy));
    D.Path.BezierTo(Dev(D, R, Cy - K * Ry), Dev(D, Cx + K * Rx, T), Dev(D, Cx, T));
    D.Path.BezierTo(Dev(D, Cx - K * Rx, T), Dev(D, L, Cy - K * Ry), Dev(D, L, Cy));
    D.Path.BezierTo(Dev(D, L, Cy + K * Ry), Dev(D, Cx - K * Rx, B), Dev(D, Cx, B));
    D.Path.BezierTo(Dev(D, Cx + K * Rx, B), Dev(D, R, Cy + K * Ry), Dev(D, R, Cy));
    D.Path.CloseFigure();
    return true;
  }
  if (!D.Xf.IsScaleOnly() || FarOut(D, DeviceBox(D, Left, Top, Right, Bottom))) {
    PolyShape(D, BoxPolygon(D, Left, Top, Right, Bottom, 0, 0, true), true, true);
    return true;
  }
  BoxShape(D, DeviceBox(D, Left, Top, Right, Bottom), 0, 0, true);
  return true;
}

namespace {

enum class TArcKind { Arc, ArcTo, Pie, Chord };

bool ArcShape(HDC Dc, TArcKind Kind, Integer L, Integer T, Integer R, Integer B, Integer Xs, Integer Ys,
              Integer Xe, Integer Ye) {
  TCall C(Dc);
  if (!C.D) return false;
  TDc& D = *C.D;
  static const char* const Names[] = {"Arc", "ArcTo", "Pie", "Chord"};
  RecordInts(D, Names[static_cast<int>(Kind)], {L, T, R, B, Xs, Ys, Xe, Ye});
  if (L == R || T == B) return true;
  std::vector<TPointF> P = ArcPoints(D, L, T, R, B, Xs, Ys, Xe, Ye);
  if (P.empty()) return true;
  if (Kind == TArcKind::ArcTo) {
    // A line from the current position to the arc's start, then the arc.
    P.insert(P.begin(), RoundPoints({Dev(D, D.S.CurPos.X, D.S.CurPos.Y)})[0]);
    TPointF E = P.back();
    TMatrix Inv;
    if (D.Xf.Invert(Inv)) {
      const TPointF Lp = Inv.Map(E.X, E.Y);
      D.S.CurPos = {ClampRound(Lp.X), ClampRound(Lp.Y)};
    }
  }
  if (Kind == TArcKind::Pie) {
    const TPointF Centre = Dev(D, (double(L) + R - 1) / 2.0, (double(T) + B - 1) / 2.0);
    P.push_back({std::round(Centre.X), std::round(Centre.Y)});
  }
  const bool Closed = Kind == TArcKind::Pie || Kind == TArcKind::Chord;
  if (D.InPath) {
    PathPolyline(D, P, Closed, Kind == TArcKind::ArcTo);
    return true;
  }
  if (Closed) PolyShape(D, P, true, true);
  else Draw(D, {P}, {false});
  return true;
}

}  // namespace

bool Arc(HDC Dc, Integer L, Integer T, Integer R, Integer B, Integer Xs, Integer Ys, Integer Xe, Integer Ye) {
  return ArcShape(Dc, TArcKind::Arc, L, T, R, B, Xs, Ys, Xe, Ye);
}
bool ArcTo(HDC Dc, Integer L, Integer T, Integer R, Integer B, Integer Xs, Integer Ys, Integer Xe, Integer Ye) {
  return ArcShape(Dc, TArcKind::ArcTo, L, T, R, B, Xs, Ys, Xe, Ye);
}
bool Pie(HDC Dc, Integer L, Integer T, Integer R, Integer B, Integer Xs, Integer Ys, Integer Xe, Integer Ye) {
  return ArcShape(Dc, TArcKind::Pie, L, T, R, B, Xs, Ys, Xe, Ye);
}
bool Chord(HDC Dc, Integer L, Integer T, Integer R, Integer B, Integer Xs, Integer Ys, Integer Xe, Integer Ye) {
  return ArcShape(Dc, TArcKind::Chord, L, T, R, B, Xs, Ys, Xe, Ye);
}

bool AngleArc(HDC Dc, Integer X, Integer Y, Cardinal Radius, Single StartAngle, Single SweepAngle) {
  TDc* D = LookupDc(Dc);
  if (!D) return false;
  const double R = Radius, A0 = StartAngle * Pi / 180, A1 = (StartAngle + SweepAngle) * Pi / 180;
  auto Round = [](double V) { return static_cast<Integer>(std::lround(std::clamp(V, -2147483647.0, 2147483647.0))); };
  const TPoint S{Round(X + R * std::cos(A0)), Round(Y - R * std::sin(A0))};
  const TPoint E{Round(X + R * std::cos(A1)), Round(Y - R * std::sin(A1))};
  LineTo(Dc, S.X, S.Y);
  const Integer Old = D->S.ArcDirection;
  D->S.ArcDirection = SweepAngle >= 0 ? AD_COUNTERCLOCKWISE : AD_CLOCKWISE;
  // The box in 64 bits, then held to the integer range.
  auto Side = [](Int64 V) { return static_cast<Integer>(std::clamp<Int64>(V, INT32_MIN, INT32_MAX)); };
  const Int64 Ri = Radius;
  const Integer Bl = Side(X - Ri), Bt = Side(Y - Ri), Br = Side(X + Ri + 1), Bb = Side(Y + Ri + 1);
  const bool Ok = std::abs(SweepAngle) >= 360 ? Arc(Dc, Bl, Bt, Br, Bb, S.X, S.Y, S.X, S.Y)
                                               : Arc(Dc, Bl, Bt, Br, Bb, S.X, S.Y, E.X, E.Y);
  D->S.ArcDirection = Old;
  D->S.CurPos = E;
  return Ok;
}

namespace {

// Fills a logical rectangle with an ink (no outline), device pixels [L, R) x [T, B).
void FillBox(TDc& D, const TRect& R, const TInk& Ink) {
  if (D.Xf.IsScaleOnly()) {
    TRect Box = DeviceBox(D, R.Left, R.Top, R.Right, R.Bottom);
    PaintRegion(D, TRegionData::FromRect(Box), Ink);
    return;
  }
  std::vector<TPointF> P{Dev(D, R.Left, R.Top), Dev(D, R.Right, R.Top), Dev(D, R.Right, R.Bottom), Dev(D, R.Left, R.Bottom)};
  TRegionBuilder B;
  FillPolygons({P}, false, DeviceBounds(D), B);
  PaintRegion(D, B.Take(), Ink);
}

}  // namespace

Integer FillRect(HDC Dc, const TRect& Rect, HBRUSH Brush) {
  TCall C(Dc);
  if (!C.D) return 0;
  TDc& D = *C.D;
  auto* B = LookupAs<TBrushObject>(Brush, TObjKind::Brush);
  if (!B) return 0;
  if (Recording(D)) {
    TGdiCall Call{"FillRect", {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom}};
    Call.Object = Brush;
    Record(D, Call);
  }
  TInk Ink = BrushInk(D, B);
  Ink.Rop = R2_COPYPEN;  // FillRect ignores the mix mode
  FillBox(D, Rect, Ink);
  return 1;
}

Integer FrameRect(HDC Dc, const TRect& Rect, HBRUSH Brush) {
  TCall C(Dc);
  if (!C.D) return 0;
  TDc& D = *C.D;
  auto* B = LookupAs<TBrushObject>(Brush, TObjKind::Brush);
  if (!B) return 0;
  if (Recording(D)) {
    TGdiCall Call{"FrameRect", {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom}};
    Call.Object = Brush;
    Record(D, Call);
  }
  if (Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return 1;
  TInk Ink = BrushInk(D, B);
  Ink.Rop = R2_COPYPEN;
  const TRect Box = DeviceBox(D, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  const TRegionData Outer = TRegionData::FromRect(Box);
  const TRegionData Inner = TRegionData::FromRect({Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1});
  PaintRegion(D, CombineRegions(Outer, Inner, RGN_DIFF), Ink);
  return 1;
}

bool InvertRect(HDC Dc, const TRect& Rect) {
  TCall C(Dc);
  if (!C.D) return false;
  TDc& D = *C.D;
  RecordInts(D, "InvertRect", {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom});
  TInk Ink;
  Ink.Rop = R2_NOT;
  FillBox(D, Rect, Ink);
  return true;
}

bool DrawFocusRect(HDC Dc, const TRect& Rect) {
  TCall C(Dc);
  if (!C.D) return false;
  TDc& D = *C.D;
  RecordInts(D, "DrawFocusRect", {Rect.Left, Rect.Top, Rect.Right, Rect.Bottom});
  // A dotted frame drawn by xor: every other pixel, so a second call removes it.
  const TRect Box = DeviceBox(D, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  if (Box.Right <= Box.Left || Box.Bottom <= Box.Top) return true;
  TInk Ink;
  Ink.Color = 0xFFFFFF;
  Ink.Rop = R2_XORPEN;
  for (Integer X = Box.Left; X < Box.Right; ++X) {
    if (((X - Box.Left) & 1) == 0) PaintPixel(D, X, Box.Top, Ink);
    if (Box.Bottom - 1 > Box.Top && ((X - Box.Left + Box.Bottom - 1 - Box.Top) & 1) == 0)
      PaintPixel(D, X, Box.Bottom - 1, Ink);
  }
  for (Integer Y = Box.Top + 1; Y < Box.Bottom - 1; ++Y) {
    if (((Y - Box.Top) & 1) == 0) PaintPixel(D, Box.Left, Y, Ink);
    if (Box.Right - 1 > Box.Left && ((Box.Right - 1 - Box.Left + Y - Box.Top) & 1) == 0)
      PaintPixel(D, Box.Right - 1, Y, Ink);
  }
  return true;
}

COLORREF SetPixel(HDC Dc, Integer X, Integer Y, COLORREF Color) {
  TCall C(Dc);
  if (!C.D) return CLR_INVALID;
  TDc& D = *C.D;
  RecordInts(D, "SetPixel", {X, Y, static_cast<Integer>(Color)});
  const TPoint P = D.ToDevicePoint(X, Y);
  TInk Ink;
  Ink.Color = ResolveColor(Color);
  TDibImage* Img = D.Image();
  if (!Img || !D.Visible().Contains(P.X, P.Y)) return CLR_INVALID;
  PaintPixel(D, P.X, P.Y, Ink);
  return Img->GetColor(P.X, P.Y);
}

bool SetPixelV(HDC Dc, Integer X, Integer Y, COLORREF Color) { return SetPixel(Dc, X, Y, Color) != CLR_INVALID; }

void ScreenPixelOnDevice(HDC Dc, double& Width, double& Height) {
  Width = Height = 1;
  TDc* D = LookupDc(Dc);
  if (!D) return;
  const TPointF O = D->ToDevice(0, 0), Ux = D->ToDevice(1, 0), Uy = D->ToDevice(0, 1);
  const double W = std::hypot(Ux.X - O.X, Ux.Y - O.Y), H = std::hypot(Uy.X - O.X, Uy.Y - O.Y);
  const bool OwnPixels = Ux.X - O.X == 1 && Ux.Y == O.Y && Uy.X == O.X && Uy.Y - O.Y == 1;
  if (!OwnPixels) {
    if (std::isfinite(W)) Width = std::max(1.0, W);
    if (std::isfinite(H)) Height = std::max(1.0, H);
    return;
  }
  // Drawn in the device's pixels under a page saved with a unit of several
  // (a drawing painted at a page's own dots), a pixel of the screen is that
  // unit, as a thin pen's width is.
  if (!D->Saved.empty()) {
    const double Unit = PageUnitOnDevice(*D);
    if (Unit >= 1.5) {
      Width = Height = std::min(Unit, 65536.0);
      return;
    }
  }
  // Only a printer's page is finer than the screen by design: a bitmap is
  // drawn at the screen's scale whatever pixels per inch it is said to have.
  if (GetDeviceCaps(Dc, TECHNOLOGY) != DT_RASPRINTER) return;
  HDC Screen = GetDC(nullptr);
  const double Sx = GetDeviceCaps(Screen, LOGPIXELSX), Sy = GetDeviceCaps(Screen, LOGPIXELSY);
  ReleaseDC(nullptr, Screen);
  if (Sx > 0) Width = std::max(1.0, GetDeviceCaps(Dc, LOGPIXELSX) / Sx);
  if (Sy > 0) Height = std::max(1.0, GetDeviceCaps(Dc, LOGPIXELSY) / Sy);
}

bool ScreenPixelSquare(double X, double Y, double Width, double Height, TRect& Square) {
  if (!(std::abs(X) < 1 << 30 && std::abs(Y) < 1 << 30)) return false;
  // No device is larger: the square stays within integers.
  const double W = std::clamp(Width, 1.0, double(1 << 24)), H = std::clamp(Height, 1.0, double(1 << 24));
  // Its corners to the nearest pixel's edge: a square of one pixel is the
  // pixel the middle falls in.
  const auto Edge = [](double V) { return static_cast<Integer>(std::floor(V + 0.5)); };
  Square = {Edge(X - W / 2), Edge(Y - H / 2), Edge(X + W / 2), Edge(Y + H / 2)};
  Square.Right = std::max(Square.Right, Square.Left + 1);
  Square.Bottom = std::max(Square.Bottom, Square.Top + 1);
  return true;
}

bool SetScreenPixel(HDC Dc, Integer X, Integer Y, COLORREF Color) {
  double W = 1, H = 1;
  ScreenPixelOnDevice(Dc, W, H);
  if (W <= 1 && H <= 1) return SetPixelV(Dc, X, Y, Color);
  TDc* D = LookupDc(Dc);
  if (!D) return false;
  // Around the middle of the point's logical pixel: on a page laid out in
  // the screen's pixels the square is that pixel.
  const TPointF Mid = D->ToDevice(X + 0.5, Y + 0.5);
  TRect R;
  if (!ScreenPixelSquare(Mid.X, Mid.Y, W, H, R)) return false;
  const Integer Saved = SaveDC(Dc);
  if (!Saved) return false;
  SetMapMode(Dc, MM_TEXT);
  SetWindowOrgEx(Dc, 0, 0);
  SetViewportOrgEx(Dc, 0, 0);
  if (GetGraphicsMode(Dc) == GM_ADVANCED) ModifyWorldTransform(Dc, nullptr, MWT_IDENTITY);
  HBRUSH Brush = CreateSolidBrush(Color);
  const bool Filled = FillRect(Dc, R, Brush) != 0;
  DeleteObject(Brush);
  RestoreDC(Dc, Saved);
  return Filled;
}

COLORREF GetPixel(HDC Dc, Integer X, Integer Y) {
  TDc* D = LookupDc(Dc);
  if (!D) return CLR_INVALID;
  const TPoint P = D->ToDevicePoint(X, Y);
  TDibImage* Img = D->Image();
  if (!Img || !D->Visible().Contains(P.X, P.Y)) return CLR_INVALID;
  return Img->GetColor(P.X, P.Y);
}

bool ExtFloodFill(HDC Dc, Integer X, Integer Y, COLORREF Color, Cardinal Type) {
  TCall C(Dc);
  if (!C.D) return false;
  TDc& D = *C.D;
  RecordInts(D, "ExtFloodFill", {X, Y, static_cast<Integer>(Color), static_cast<Integer>(Type)});
  TDibImage* Img = D.Image();
  const TPoint P = D.ToDevicePoint(X, Y);
  const TRegionData& V = D.Visible();
  if (!Img || !V.Contains(P.X, P.Y)) return false;
  const COLORREF Key = ResolveColor(Color);
  auto Inside = [&](Integer Px, Integer Py) {
    const COLORREF Cp = Img->GetColor(Px, Py);
    return Type == FLOODFILLSURFACE ? Cp == Key : Cp != Key;
  };
  if (!Inside(P.X, P.Y)) return false;
  // Collect the area first, then paint it once: the brush may contain the key colour.
  const Integer W = Img->Width, H = Img->Height;
  std::vector<Byte> Seen(static_cast<size_t>(W) * H, 0);
  std::vector<TPoint> Stack{P};
  std::vector<std::vector<TSpan>> Rows(static_cast<size_t>(H));
  while (!Stack.empty()) {
    TPoint Q = Stack.back();
    Stack.pop_back();
    if (Seen[static_cast<size_t>(Q.Y) * W + Q.X]) continue;
    Integer X0 = Q.X, X1 = Q.X;
    while (X0 > 0 && !Seen[static_cast<size_t>(Q.Y) * W + X0 - 1] && V.Contains(X0 - 1, Q.Y) && Inside(X0 - 1, Q.Y)) --X0;
    while (X1 + 1 < W && !Seen[static_cast<size_t>(Q.Y) * W + X1 + 1] && V.Contains(X1 + 1, Q.Y) && Inside(X1 + 1, Q.Y)) ++X1;
    for (Integer Xi = X0; Xi <= X1; ++Xi) Seen[static_cast<size_t>(Q.Y) * W + Xi] = 1;
    Rows[static_cast<size_t>(Q.Y)].push_back({X0, X1 + 1});
    for (Integer Ny : {Q.Y - 1, Q.Y + 1}) {
      if (Ny < 0 || Ny >= H) continue;
      for (Integer Xi = X0; Xi <= X1; ++Xi)
        if (!Seen[static_cast<size_t>(Ny) * W + Xi] && V.Contains(Xi, Ny) && Inside(Xi, Ny)) Stack.push_back({Xi, Ny});
    }
  }
  TRegionBuilder B;
  for (Integer Y0 = 0; Y0 < H; ++Y0) {
    auto& R = Rows[static_cast<size_t>(Y0)];
    if (R.empty()) continue;
    std::sort(R.begin(), R.end(), [](const TSpan& A, const TSpan& Bs) { return A.X0 < Bs.X0; });
    B.AddRow(Y0, R);
  }
  PaintRegion(D, B.Take(), BrushInk(D, D.Brush()));
  return true;
}

bool FloodFill(HDC Dc, Integer X, Integer Y, COLORREF Color) {
  return ExtFloodFill(Dc, X, Y, Color, FLOODFILLBORDER);
}

// --- Region painting and clipping -------------------------------------------

namespace {

TRegionObject* RgnObj(HRGN H) { return LookupAs<TRegionObject>(H, TObjKind::Region); }

// Region calls take device units; a region handed to a DC under a page
// origin is still in device units, as callers expect.
void RecordRegion(TDc& D, const char* Name, HRGN Region, std::vector<Integer> Ints = {}, HBRUSH Brush = nullptr) {
  if (!Recording(D)) return;
  TGdiCall C{Name};
  C.Object = Region;
  C.Object2 = Brush;
  C.Ints = std::move(Ints);
  Record(D, C);
}

}  // namespace

bool FillRgn(HDC Dc, HRGN Region, HBRUSH Brush) {
  TCall C(Dc);
  TRegionObject* R = RgnObj(Region);
  auto* B = LookupAs<TBrushObject>(Brush, TObjKind::Brush);
  if (!C.D || !R || !B) return false;
  RecordRegion(*C.D, "FillRgn", Region, {}, Brush);
  TInk Ink = BrushInk(*C.D, B);
  Ink.Rop = R2_COPYPEN;
  PaintRegion(*C.D, R->Data, Ink);
  return true;
}

bool PaintRgn(HDC Dc, HRGN Region) {
  TCall C(Dc);
  TRegionObject* R = RgnObj(Region);
  if (!C.D || !R) return false;
  RecordRegion(*C.D, "PaintRgn", Region);
  PaintRegion(*C.D, R->Data, BrushInk(*C.D, C.D->Brush()));
  return true;
}

bool FrameRgn(HDC Dc, HRGN Region, HBRUSH Brush, Integer Width, Integer Height) {
  TCall C(Dc);
  TRegionObject* R = RgnObj(Region);
  auto* B = LookupAs<TBrushObject>(Brush, TObjKind::Brush);
  if (!C.D || !R || !B) return false;
  RecordRegion(*C.D, "FrameRgn", Region, {Width, Height}, Brush);
  // The frame is the region less the region shrunk by the widths.
  TRegionData Inner = R->Data;
  // The shifts -Width, 0 and Width (0 alone for no width, none for a
  // negative one): the widths are the caller's, -2147483648 among them.
  const auto Shifts = [](Integer Side) {
    if (Side < 0) return std::vector<Integer>{};
    return Side == 0 ? std::vector<Integer>{0} : std::vector<Integer>{-Side, 0, Side};
  };
  for (const Integer Dx : Shifts(Width)) {
    for (const Integer Dy : Shifts(Height)) {
      TRegionData S = R->Data;
      S.Offset(Dx, Dy);
      Inner = CombineRegions(Inner, S, RGN_AND);
    }
  }
  TInk Ink = BrushInk(*C.D, B);
  Ink.Rop = R2_COPYPEN;
  PaintRegion(*C.D, CombineRegions(R->Data, Inner, RGN_DIFF), Ink);
  return true;
}

bool InvertRgn(HDC Dc, HRGN Region) {
  TCall C(Dc);
  TRegionObject* R = RgnObj(Region);
  if (!C.D || !R) return false;
  RecordRegion(*C.D, "InvertRgn", Region);
  TInk Ink;
  Ink.Rop = R2_NOT;
  PaintRegion(*C.D, R->Data, Ink);
  return true;
}

namespace {

Integer ClipResult(TDc& D) { return D.S.Clip ? D.S.Clip->Complexity() : SIMPLEREGION; }

void SetClip(TDc& D, std::shared_ptr<const TRegionData> Clip) {
  D.S.Clip = std::move(Clip);
  D.InvalidateVisible();
}

// What drawing on the device can reach, in device pixels.
TRect DeviceReach(TDc& D) {
  if (TDibImage* Img = D.Image()) return {0, 0, Img->Width, Img->Height};
  return D.Surface ? D.Surface->DrawableArea() : TRect{0, 0, 1920, 1080};
}

// The clip, or the whole device when there is none.
TRegionData CurrentClip(TDc& D) {
  if (D.S.Clip) return *D.S.Clip;
  return TRegionData::FromRect(DeviceReach(D));
}

// The part of Box that drawing can reach: a turned or skewed rectangle is
// scanned only there.
TRect WithinReach(TDc& D, const TRect& Box) {
  const TRect Reach = DeviceReach(D);
  return {std::max(Box.Left, Reach.Left), std::max(Box.Top, Reach.Top), std::min(Box.Right, Reach.Right),
          std::min(Box.Bottom, Reach.Bottom)};
}

Integer CombineClip(TDc& D, const TRegionData& R, Integer Mode) {
  if (Mode == RGN_COPY) SetClip(D, std::make_shared<TRegionData>(R));
  else SetClip(D, std::make_shared<TRegionData>(CombineRegions(CurrentClip(D), R, Mode)));
  return ClipResult(D);
}

// A logical rectangle as a device region (a polygon under rotation), as far
// as it lies inside Within. Turned or skewed, a rectangle of a file may
// reach across the whole coordinate range: its rows, one band each, are
// scanned only where they can change what is drawn, so that the cost
// follows the device's size rather than the numbers in the file.
TRegionData LogicalRect(TDc& D, Integer L, Integer T, Integer R, Integer B, const TRect& Within) {
  if (D.Xf.IsScaleOnly()) return TRegionData::FromRect(DeviceBox(D, L, T, R, B));
  TRegionBuilder Bld;
  FillPolygons({{Dev(D, L, T), Dev(D, R, T), Dev(D, R, B), Dev(D, L, B)}}, false, Within, Bld);
  return Bld.Take();
}

// The clip narrowed by a logical rectangle (RGN_AND or RGN_DIFF). The
// rectangle matters only inside the clip's box; turned or skewed, only
// inside what drawing can reach, and a clip selected wider than that is
// first cut to it (beyond the device nothing is drawn either way).
Integer CombineClipRect(TDc& D, Integer L, Integer T, Integer R, Integer B, Integer Mode) {
  TRegionData Clip = CurrentClip(D);
  TRect Within = Clip.Box();
  if (!D.Xf.IsScaleOnly()) {
    const TRect Reached = WithinReach(D, Within);
    if (!(Reached == Within)) {
      Within = Reached;
      Clip = CombineRegions(Clip, TRegionData::FromRect(Within), RGN_AND);
    }
  }
  SetClip(D, std::make_shared<TRegionData>(CombineRegions(Clip, LogicalRect(D, L, T, R, B, Within), Mode)));
  return ClipResult(D);
}

}  // namespace

Integer ExtSelectClipRgn(HDC Dc, HRGN Region, Integer Mode) {
  TDc* D = LookupDc(Dc);
  if (!D) return RGN_ERROR;
  RecordRegion(*D, "ExtSelectClipRgn", Region, {Mode});
  TRegionObject* R = RgnObj(Region);
  if (!R) {
    if (Mode != RGN_COPY) return RGN_ERROR;
    SetClip(*D, nullptr);
    return SIMPLEREGION;
  }
  if (Mode < RGN_AND || Mode > RGN_COPY) return RGN_ERROR;
  return CombineClip(*D, R->Data, Mode);
}

Integer SelectClipRgn(HDC Dc, HRGN Region) { return ExtSelectClipRgn(Dc, Region, RGN_COPY); }

Integer GetClipRgn(HDC Dc, HRGN Region) {
  TDc* D = LookupDc(Dc);
  TRegionObject* R = RgnObj(Region);
  if (!D || !R) return -1;
  if (!D->S.Clip) return 0;
  R->Data = *D->S.Clip;
  return 1;
}

Integer GetClipBox(HDC Dc, TRect* Rect) {
  TDc* D = LookupDc(Dc);
  if (!D || !Rect) return RGN_ERROR;
  const TRegionData V = D->Image() ? D->Visible() : CurrentClip(*D);
  TRect Box = V.Box();
  TMatrix Inv;
  if (!D->XfIdentity && D->Xf.Invert(Inv)) {
    const TPointF A = Inv.Map(Box.Left, Box.Top), B = Inv.Map(Box.Right, Box.Bottom);
    Box = {ClampRound(std::min(A.X, B.X)), ClampRound(std::min(A.Y, B.Y)),
           ClampRound(std::max(A.X, B.X)), ClampRound(std::max(A.Y, B.Y))};
  }
  *Rect = Box;
  return V.Complexity();
}

Integer IntersectClipRect(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom) {
  TDc* D = LookupDc(Dc);
  if (!D) return RGN_ERROR;
  RecordInts(*D, "IntersectClipRect", {Left, Top, Right, Bottom});
  return CombineClipRect(*D, Left, Top, Right, Bottom, RGN_AND);
}

Integer ExcludeClipRect(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom) {
  TDc* D = LookupDc(Dc);
  if (!D) return RGN_ERROR;
  RecordInts(*D, "ExcludeClipRect", {Left, Top, Right, Bottom});
  return CombineClipRect(*D, Left, Top, Right, Bottom, RGN_DIFF);
}

Integer OffsetClipRgn(HDC Dc, Integer X, Integer Y) {
  TDc* D = LookupDc(Dc);
  if (!D) return RGN_ERROR;
  RecordInts(*D, "OffsetClipRgn", {X, Y});
  if (!D->S.Clip) return SIMPLEREGION;
  auto R = std::make_shared<TRegionData>(*D->S.Clip);
  const double Sx = D->XfIdentity ? 1 : D->Xf.M11, Sy = D->XfIdentity ? 1 : D->Xf.M22;
  R->Offset(ClampRound(X * Sx), ClampRound(Y * Sy));
  SetClip(*D, std::move(R));
  return ClipResult(*D);
}

bool RectVisible(HDC Dc, const TRect& Rect) {
  TDc* D = LookupDc(Dc);
  if (!D) return false;
  const TRegionData V = D->Image() ? D->Visible() : CurrentClip(*D);
  const TRegionData R = LogicalRect(*D, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, WithinReach(*D, V.Box()));
  return !CombineRegions(R, V, RGN_AND).Empty();
}

bool PtVisible(HDC Dc, Integer X, Integer Y) {
  TDc* D = LookupDc(Dc);
  if (!D) return false;
  const TPoint P = D->ToDevicePoint(X, Y);
  const TRegionData V = D->Image() ? D->Visible() : CurrentClip(*D);
  return V.Contains(P.X, P.Y);
}

// Used by the path unit: selects a device region into the clip.
namespace gdi {
Integer CombineClipRegion(TDc& D, const TRegionData& R, Integer Mode) { return CombineClip(D, R, Mode); }
}  // namespace gdi

// --- One shape at many places -------------------------------------------------

namespace {

// The scratch image a repeated shape is drawn into.
class TStampSurface : public TGdiSurface {
public:
  explicit TStampSurface(Integer Size) : FImage(TDibImage::Create(Size, Size, 32)) {}
  TDibImage* Image() override { return FImage.get(); }

private:
  std::shared_ptr<TDibImage> FImage;
};

// A run of painted pixels of the shape: row Dy, columns Dx0..Dx0 + size - 1
// relative to the shape's point, with their colours in pixel order.
struct TStampRun {
  Integer Dy, Dx0;
  std::vector<Cardinal> Pixels;
};

bool PlainInks(TDc& D) {
  if (const TPenObject* P = D.Pen()) {
    const Cardinal Style = P->Style & PS_STYLE_MASK;
    if (Style != PS_SOLID && Style != PS_NULL && Style != PS_INSIDEFRAME) return false;
    if (P->Kind == TObjKind::ExtPen && Style != PS_NULL && P->BrushStyle != BS_SOLID) return false;
  }
  if (const TBrushObject* B = D.Brush())
    if (B->Style != BS_SOLID && B->Style != BS_NULL) return false;
  return true;
}

}  // namespace

bool RepeatShape(HDC Dc, TPoint At, Integer Reach, const std::function<void()>& Draw, const TPoint* Points,
                 Integer Count) {
  TDc* D = LookupDc(Dc);
  if (!D || Count <= 0 || Reach < 0 || Reach > 512) return false;
  TDibImage* Img = D->Image();
  if (!Img || Recording(*D) || D->InPath) return false;
  const bool Is32 = StandardMasks32(*Img);
  if (!Is32 && Img->BitCount != 24) return false;
  const TMatrix Xf = D->Xf;
  if (Xf.M11 != 1 || Xf.M22 != 1 || Xf.M12 != 0 || Xf.M21 != 0 || Xf.Dx != std::floor(Xf.Dx) ||
      Xf.Dy != std::floor(Xf.Dy) || std::abs(Xf.Dx) > 1e9 || std::abs(Xf.Dy) > 1e9)
    return false;
  const Integer ShiftX = static_cast<Integer>(Xf.Dx), ShiftY = static_cast<Integer>(Xf.Dy);

  // The shape, drawn on black and on white: the pixels it sets read the same
  // on both.
  const Integer Size = 2 * Reach + 1;
  const TPoint Centre{At.X + ShiftX, At.Y + ShiftY};
  TStampSurface Scratch(Size);
  TDibImage& S = *Scratch.Image();
  std::vector<Byte> OnBlack;
  {
    TGdiSurface* const SavedSurface = D->Surface;
    const std::shared_ptr<const TRegionData> SavedClip = D->S.Clip;
    const TPoint SavedOrigin = D->S.ViewportOrg;
    const bool SavedHasDirty = D->HasDirty;
    const TRect SavedDirty = D->Dirty;
    auto Restore = [&] {
      D->Surface = SavedSurface;
      D->S.Clip = SavedClip;
      D->S.ViewportOrg = SavedOrigin;
      D->HasDirty = SavedHasDirty;
      D->Dirty = SavedDirty;
      D->UpdateTransform();
      D->InvalidateVisible();
    };
    D->Surface = &Scratch;
    D->S.Clip = nullptr;
    D->S.ViewportOrg.X -= Centre.X - Reach;
    D->S.ViewportOrg.Y -= Centre.Y - Reach;
    D->UpdateTransform();
    D->InvalidateVisible();
    TScopeGuard Guard([&] { Restore(); });
    Draw();
    OnBlack.assign(S.Bits.begin(), S.Bits.end());
    std::fill(S.Bits.begin(), S.Bits.end(), Byte(0xFF));
    Draw();
  }
  // What Draw left selected is what it drew with; a mode or a transform it
  // changed makes the copy unsafe.
  if (D->S.Rop2 != R2_COPYPEN || !PlainInks(*D) || D->Xf.M11 != Xf.M11 || D->Xf.M22 != Xf.M22 ||
      D->Xf.M12 != Xf.M12 || D->Xf.M21 != Xf.M21 || D->Xf.Dx != Xf.Dx || D->Xf.Dy != Xf.Dy)
    return false;

  std::vector<TStampRun> Runs;
  for (Integer Y = 0; Y < Size; ++Y) {
    const auto* A = reinterpret_cast<const Cardinal*>(OnBlack.data() + (S.Row(Y) - S.Bits.data()));
    const auto* B = reinterpret_cast<const Cardinal*>(S.Row(Y));
    for (Integer X = 0; X < Size;) {
      if ((A[X] & 0xFFFFFF) != (B[X] & 0xFFFFFF)) {
        ++X;
        continue;
      }
      // A pixel on the scratch border: the shape may reach further.
      if (X == 0 || Y == 0 || Y == Size - 1) return false;
      TStampRun Run{Y - Reach, X - Reach, {}};
      while (X < Size && (A[X] & 0xFFFFFF) == (B[X] & 0xFFFFFF)) {
        const Cardinal C = B[X] & 0xFFFFFF;
        Run.Pixels.push_back(Is32 ? C : SwapRB(C));  // 24-bit: kept as 0x00BBGGRR
        ++X;
      }
      if (X == Size) return false;
      Runs.push_back(std::move(Run));
    }
  }
  if (Runs.empty()) return true;

  // Points whose shape cannot touch the visible area are dropped; the others
  // are marked on a grid of the places a shape can start from.
  const TRegionData& V = D->Visible();
  if (V.Empty()) return true;
  const TRect Box = V.Box();
  const Int64 GL = Int64(Box.Left) - Reach, GT = Int64(Box.Top) - Reach;
  const Int64 GW = Int64(Box.Right - Box.Left) + 2 * Reach, GH = Int64(Box.Bottom - Box.Top) + 2 * Reach;
  const Int64 RowWords = (GW + 63) / 64;
  std::vector<uint64_t> Seen(static_cast<size_t>(RowWords * GH), 0);
  auto Mark = [&](const TPoint& P, Int64& X, Int64& Y) {
    X = Int64(P.X) + ShiftX - GL;
    Y = Int64(P.Y) + ShiftY - GT;
    if (X < 0 || Y < 0 || X >= GW || Y >= GH) return false;
    uint64_t& Word = Seen[static_cast<size_t>(Y * RowWords + (X >> 6))];
    const uint64_t Bit = uint64_t(1) << (X & 63);
    const bool New = !(Word & Bit);
    Word |= Bit;
    return New;
  };

  bool OneColour = true;
  for (const TStampRun& R : Runs)
    for (const Cardinal C : R.Pixels) OneColour = OneColour && C == Runs.front().Pixels.front();
  if (OneColour) {
    // Shapes of one colour give the same pixels in any order: each row of
    // the result is the union of the grid rows shifted by the shape's runs.
    Int64 X, Y;
    for (Integer I = 0; I < Count; ++I) Mark(Points[I], X, Y);
    const Cardinal Ink = Runs.front().Pixels.front();
    const Int64 BoxWords = (Int64(Box.Right - Box.Left) + 63) / 64;
    std::vector<uint64_t> Row(static_cast<size_t>(BoxWords));
    TRect Touched{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    size_t Hint = 0;
    for (Integer Yd = Box.Top; Yd < Box.Bottom; ++Yd) {
      std::fill(Row.begin(), Row.end(), 0);
      bool Any = false;
      for (const TStampRun& R : Runs) {
        const Int64 Gy = Int64(Yd) - R.Dy - GT;
        if (Gy < 0 || Gy >= GH) continue;
        const uint64_t* Src = Seen.data() + Gy * RowWords;
        // The shape's pixel at Dx from a point in grid column g lands in box
        // column g + Dx - Reach: box column b takes grid column b + Back.
        for (Integer K = 0; K < static_cast<Integer>(R.Pixels.size()); ++K) {
          const Int64 Back = Int64(Reach) - (R.Dx0 + K);  // 0 .. 2 * Reach
          const Int64 WordShift = Back >> 6, BitShift = Back & 63;
          for (Int64 W = 0; W < BoxWords; ++W) {
            const Int64 S0 = W + WordShift;
            if (S0 >= RowWords) break;
            uint64_t V0 = Src[S0] >> BitShift;
            if (BitShift && S0 + 1 < RowWords) V0 |= Src[S0 + 1] << (64 - BitShift);
            Row[static_cast<size_t>(W)] |= V0;
            Any = Any || V0;
          }
        }
      }
      if (!Any) continue;
      const TBand* Band = V.BandAt(Yd, Hint);
      if (!Band) continue;
      Byte* Line = Img->Row(Yd);
      auto Fill = [&](Integer X0, Integer X1) {
        if (Is32) {
          std::fill(reinterpret_cast<Cardinal*>(Line) + X0, reinterpret_cast<Cardinal*>(Line) + X1, Ink);
        } else {
          for (Byte* P = Line + 3 * X0; P < Line + 3 * X1; P += 3) {
            P[0] = Byte(Ink >> 16);
            P[1] = Byte(Ink >> 8);
            P[2] = Byte(Ink);
          }
        }
        Touched.Left = std::min(Touched.Left, X0);
        Touched.Right = std::max(Touched.Right, X1);
        Touched.Top = std::min(Touched.Top, Yd);
        Touched.Bottom = Yd + 1;
      };
      for (const TSpan& Sp : Band->Spans) {
        // Runs of set bits within the span, in box columns.
        Integer B = Sp.X0 - Box.Left;
        const Integer E = Sp.X1 - Box.Left;
        while (B < E) {
          const uint64_t Set = Row[static_cast<size_t>(B >> 6)] >> (B & 63);
          if (!Set) {
            B = (B | 63) + 1;
            continue;
          }
          B += __builtin_ctzll(Set);
          if (B >= E) break;
          Integer C = B;
          while (C < E) {
            const uint64_t Clear = ~Row[static_cast<size_t>(C >> 6)] >> (C & 63);
            if (Clear) {
              C += __builtin_ctzll(Clear);
              break;
            }
            C = (C | 63) + 1;
          }
          C = std::min(C, E);
          Fill(Box.Left + B, Box.Left + C);
          B = C;
        }
      }
    }
    if (Touched.Right > Touched.Left) D->Touch(Touched);
    return true;
  }

  // Of points at one place only the last is drawn (every copy there is the
  // same); the others keep their order.
  std::vector<TPoint> Kept;
  for (Integer I = Count - 1; I >= 0; --I) {
    Int64 X, Y;
    if (Mark(Points[I], X, Y)) Kept.push_back({static_cast<Integer>(X + GL), static_cast<Integer>(Y + GT)});
  }
  if (Kept.empty()) return true;
  Integer MinDy = Runs.front().Dy, MaxDy = Runs.back().Dy, MinDx = INT32_MAX, MaxDx = INT32_MIN;
  for (const TStampRun& R : Runs) {
    MinDx = std::min(MinDx, R.Dx0);
    MaxDx = std::max(MaxDx, R.Dx0 + static_cast<Integer>(R.Pixels.size()));
  }
  // Where a shape lies wholly inside, no clipping is needed.
  const TRect Inner = V.Bands.size() == 1 && V.Bands[0].Spans.size() == 1
                          ? TRect{Box.Left - MinDx, Box.Top - MinDy, Box.Right - MaxDx + 1, Box.Bottom - MaxDy}
                          : TRect{0, 0, 0, 0};
  TRect Touched{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  size_t Hint = 0;
  auto Put = [&](Integer Y, Integer X0, Integer X1, const Cardinal* From) {
    if (Is32) {
      Cardinal* To = reinterpret_cast<Cardinal*>(Img->Row(Y)) + X0;
      for (Integer X = X0; X < X1; ++X) *To++ = *From++;
    } else {
      Byte* P = Img->Row(Y) + 3 * X0;
      for (Integer X = X0; X < X1; ++X, P += 3, ++From) {
        P[0] = Byte(*From >> 16);
        P[1] = Byte(*From >> 8);
        P[2] = Byte(*From);
      }
    }
  };
  for (auto It = Kept.rbegin(); It != Kept.rend(); ++It) {
    const TPoint P = *It;
    Touched.Left = std::min(Touched.Left, P.X + MinDx);
    Touched.Right = std::max(Touched.Right, P.X + MaxDx);
    Touched.Top = std::min(Touched.Top, P.Y + MinDy);
    Touched.Bottom = std::max(Touched.Bottom, P.Y + MaxDy + 1);
    if (P.X >= Inner.Left && P.X < Inner.Right && P.Y >= Inner.Top && P.Y < Inner.Bottom) {
      for (const TStampRun& R : Runs)
        Put(P.Y + R.Dy, P.X + R.Dx0, P.X + R.Dx0 + static_cast<Integer>(R.Pixels.size()), R.Pixels.data());
      continue;
    }
    for (const TStampRun& R : Runs) {
      const Integer Y = P.Y + R.Dy;
      const Integer X0 = P.X + R.Dx0, X1 = X0 + static_cast<Integer>(R.Pixels.size());
      if (Y < Box.Top || Y >= Box.Bottom || X1 <= Box.Left || X0 >= Box.Right) continue;
      const TBand* Band = V.BandAt(Y, Hint);
      if (!Band) continue;
      for (const TSpan& Sp : Band->Spans) {
        if (Sp.X0 >= X1) break;
        const Integer A = std::max(X0, Sp.X0), E = std::min(X1, Sp.X1);
        if (A < E) Put(Y, A, E, R.Pixels.data() + (A - X0));
      }
    }
  }
  Touched.Left = std::max(Touched.Left, Box.Left);
  Touched.Top = std::max(Touched.Top, Box.Top);
  Touched.Right = std::min(Touched.Right, Box.Right);
  Touched.Bottom = std::min(Touched.Bottom, Box.Bottom);
  if (Touched.Right > Touched.Left) D->Touch(Touched);
  return true;
}
