// Bitmaps, device-independent bits and the block transfers: BitBlt and its
// stretching, masked, transparent and alpha-blended forms, pattern blits and
// gradient fills.
#include "platform/graphics/qt_Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace gdi {

namespace {

// Turns packed pixel data into images and back, and moves pixels between device contexts.
// Unpacking goes through ImageFromDib, which ImageOfBits wraps for the calls that take raw bits.
// The rectangle calls map their arguments to 64-bit device boxes with DeviceRect, and most of them
// end in BlitImage, which clips, samples and combines pixels; AlphaBlend and GradientFill have
// loops of their own. Drawing calls hold a TCall, so the dirty spans gathered while painting are
// flushed when the call returns. When a DC has a recorder, calls describe themselves to it before
// they paint.
Cardinal MaskFromQuad(const RGBQUAD& Q) {
  // A bit-field header keeps its channel masks in the first colour table entries, so the four
  // bytes are joined lowest first, blue being the low byte. An entry with green 0xF8 and the rest
  // zero gives the mask 0xF800.
  return static_cast<Cardinal>(Q.rgbBlue) | (static_cast<Cardinal>(Q.rgbGreen) << 8) |
         (static_cast<Cardinal>(Q.rgbRed) << 16) | (static_cast<Cardinal>(Q.rgbReserved) << 24);
}

// Walks two-byte codes and writes palette indices directly into the image's storage, whose first
// row is the bottom one. It returns false only when a delta or an absolute run lacks its operand
// bytes; running off the top of the image or out of input counts as success. Pixels the stream
// skips keep the value they had on entry.
bool DecodeRle(TDibImage& Img, const Byte* Bits, size_t Size, bool Rle4) {
  Integer X = 0, Y = 0;  // Y counts rows from the bottom
  size_t At = 0;
  // Writes outside the image are dropped, but X still advances, so a run that is too long neither
  // wraps into the next row nor upsets the position. In 4-bit images two pixels share a byte, the
  // even X in the high half, so the other half has to be preserved.
  auto Put = [&](Integer Index) {
    if (X >= 0 && X < Img.Width && Y >= 0 && Y < Img.Height) {
      Byte* Row = Img.Bits.data() + static_cast<size_t>(Y) * Img.Stride;
      if (Rle4) {
        Byte& B = Row[X / 2];
        B = (X & 1) ? static_cast<Byte>((B & 0xF0) | (Index & 15)) : static_cast<Byte>((B & 0x0F) | ((Index & 15) << 4));
      } else {
        Row[X] = static_cast<Byte>(Index);
      }
    }
    ++X;
  };
  // At must not exceed Size here, because the subtraction is unsigned and would otherwise wrap to
  // a huge remainder.
  while (Size - At >= 2) {
    const Byte Count = Bits[At], Value = Bits[At + 1];
    At += 2;
    if (Count > 0) {
      // A 4-bit run alternates between the two halves of the value, high half first: count 5 with
      // value 0x12 gives the indices 1, 2, 1, 2, 1.
      for (Integer I = 0; I < Count; ++I) Put(Rle4 ? ((I & 1) ? Value & 15 : Value >> 4) : Value);
      continue;
    }
    if (Value == 0) {  // end of line
      X = 0;
      if (++Y >= Img.Height) return true;
    } else if (Value == 1) {  // end of bitmap
      return true;
    } else if (Value == 2) {  // delta
      if (Size - At < 2) return false;
      X += Bits[At];
      Y += Bits[At + 1];
      At += 2;
      if (Y >= Img.Height) return true;
    } else {  // an absolute run, padded to a whole word
      // Five 4-bit pixels take (5 + 1) / 2 = 3 bytes, and the padding below then moves At on by 4.
      // Only the 3 data bytes must be present.
      const size_t Bytes = Rle4 ? (Value + 1u) / 2 : Value;
      if (Size - At < Bytes) return false;
      for (Integer I = 0; I < Value; ++I)
        Put(Rle4 ? ((I & 1) ? Bits[At + I / 2] & 15 : Bits[At + I / 2] >> 4) : Bits[At + I]);
      At += Bytes + (Bytes & 1);
      // The pad byte of a last run may be absent from the input; pulling At back to Size keeps the
      // loop's unsigned test valid.
      if (At > Size) At = Size;
    }
  }
  return true;  // a stream without its end marker keeps what it gave
}

}  // namespace

// Checks the header first, then allocates and fills the image. Each failure returns nullptr and
// leaves a message in Error. The result owns a copy of the pixels, so Bits is not needed after the
// call.
std::shared_ptr<TDibImage> ImageFromDib(const BITMAPINFOHEADER& H, const std::vector<RGBQUAD>& Colors,
                                        const Byte* Bits, size_t Size, std::string& Error) {
  // The height is widened before it is negated, since the lowest 32-bit value has no positive
  // counterpart in 32 bits.
  const Int64 W = H.biWidth, Ht = H.biHeight < 0 ? -static_cast<Int64>(H.biHeight) : H.biHeight;
  const Integer Bpp = H.biBitCount;
  if (W <= 0 || Ht <= 0 || W > 32767 || Ht > 32767) {
    Error = "bitmap size " + std::to_string(W) + " x " + std::to_string(Ht) + " outside 1..32767";
    return nullptr;
  }
  if (Bpp != 1 && Bpp != 4 && Bpp != 8 && Bpp != 16 && Bpp != 24 && Bpp != 32) {
    Error = "bit count " + std::to_string(Bpp) + " is not 1, 4, 8, 16, 24 or 32";
    return nullptr;
  }
  const Cardinal Comp = H.biCompression;
  if (!((Comp == BI_RGB) || (Comp == BI_RLE8 && Bpp == 8) || (Comp == BI_RLE4 && Bpp == 4) ||
        (Comp == BI_BITFIELDS && (Bpp == 16 || Bpp == 32)))) {
    Error = "compression " + std::to_string(Comp) + " with " + std::to_string(Bpp) + " bits per pixel is not supported";
    return nullptr;
  }
  // DecodeRle counts its rows from the bottom, so a negative height, which means top row first,
  // has no meaning for these formats.
  if ((Comp == BI_RLE8 || Comp == BI_RLE4) && H.biHeight < 0) {
    Error = "a compressed bitmap must be stored bottom-up";
    return nullptr;
  }
  if (!Bits) {
    Error = "no pixel data";
    return nullptr;
  }
  // Uncompressed data must hold every row before anything is allocated.
  const size_t Stride = static_cast<size_t>(DibRowBytes(static_cast<Integer>(W), Bpp));
  // Dividing the size by the row length avoids a product that could overflow. Compressed data has
  // no fixed length, so it is left to DecodeRle to notice input that ends early.
  if ((Comp == BI_RGB || Comp == BI_BITFIELDS) && Size / Stride < static_cast<size_t>(Ht)) {
    Error = "pixel data holds " + std::to_string(Size) + " bytes, " + std::to_string(Stride * Ht) + " needed";
    return nullptr;
  }
  auto Img = TDibImage::Create(static_cast<Integer>(W), static_cast<Integer>(Ht), Bpp);
  if (Bpp <= 8) {
    // The table always gets one entry for each possible index, 16 for 4 bits per pixel, so no
    // pixel can point past its end. Missing entries stay black and surplus ones are ignored.
    const size_t N = size_t(1) << Bpp;
    Img->Colors.assign(N, RGBQUAD{});
    for (size_t I = 0; I < N && I < Colors.size(); ++I) Img->Colors[I] = Colors[I];
    for (auto& C : Img->Colors) C.rgbReserved = 0;
  } else if (Comp == BI_BITFIELDS) {
    // With bit fields the first three colour entries are not colours but the red, green and blue
    // masks, in that order. A single zero mask is accepted; three zero masks are refused.
    if (Colors.size() < 3) {
      Error = "bit-field masks missing";
      return nullptr;
    }
    Img->RedMask = MaskFromQuad(Colors[0]);
    Img->GreenMask = MaskFromQuad(Colors[1]);
    Img->BlueMask = MaskFromQuad(Colors[2]);
    if (!Img->RedMask && !Img->GreenMask && !Img->BlueMask) {
      Error = "bit-field masks are all zero";
      return nullptr;
    }
  }
  if (Comp == BI_RLE8 || Comp == BI_RLE4) {
    if (!DecodeRle(*Img, Bits, Size, Comp == BI_RLE4)) {
      Error = "compressed pixel data ends early";
      return nullptr;
    }
    return Img;
  }
  // A positive height means the input has its bottom row first, as the storage does, so the whole
  // block is copied at once. For a negative height each row goes through Row, which counts from
  // the top.
  if (H.biHeight > 0) {
    std::memcpy(Img->Bits.data(), Bits, Stride * static_cast<size_t>(Ht));
  } else {
    for (Int64 Y = 0; Y < Ht; ++Y) std::memcpy(Img->Row(static_cast<Integer>(Y)), Bits + Stride * Y, Stride);
  }
  return Img;
}

namespace {

// Such pixels lie in memory as blue, green, red and a fourth byte, the same order as in 24-bit
// images, which is what lets BlitImage move bytes between the two without decoding colours.
bool IsStandard32(const TDibImage& I) {
  return I.BitCount == 32 && I.RedMask == 0xFF0000 && I.GreenMask == 0xFF00 && I.BlueMask == 0xFF;
}

// The leftmost pixel is the highest bit of its byte: X = 10 lies in byte 1 and is shifted down by
// 7 - 2 = 5.
bool MonoBit(const TDibImage& I, Integer X, Integer Y) { return (I.Row(Y)[X / 8] >> (7 - (X & 7))) & 1; }

}  // namespace

// Takes device coordinates. Negative sizes mean mirroring, and the source rectangle may reach
// outside the source, where destination pixels are left as they are. Spans are handled by one of
// three routes: byte conversion, row copy, or the general loop that applies the raster operation
// pixel by pixel. It marks dirty spans but does not flush them; that is up to the caller.
void BlitImage(TDc& D, Int64 X, Int64 Y, Int64 W, Int64 H, const TDibImage& SrcIn, Int64 Sx, Int64 Sy, Int64 Sw,
               Int64 Sh, Cardinal Rop, COLORREF SrcBk, const COLORREF* Transparent) {
  TDibImage* Dst = D.Image();
  if (!Dst) return;
  bool MirrorX = false, MirrorY = false;
  // A negative size is turned into a positive one that covers the same pixels: X = 50 with W = -10
  // becomes X = 40 with W = 10. Each flip toggles the flag, so mirroring both source and
  // destination cancels out.
  if (W < 0) { X += W; W = -W; MirrorX = !MirrorX; }
  if (H < 0) { Y += H; H = -H; MirrorY = !MirrorY; }
  if (Sw < 0) { Sx += Sw; Sw = -Sw; MirrorX = !MirrorX; }
  if (Sh < 0) { Sy += Sh; Sh = -Sh; MirrorY = !MirrorY; }
  if (W == 0 || H == 0) return;
  const Cardinal Code = (Rop >> 16) & 0xFF;
  // The operation's code is a truth table with one bit for each combination of pattern, source and
  // destination. If the half with the source set equals the half with it clear, the source does
  // not matter. For 0xCC the halves are 0x33 and 0, so the source is used; for 0xF0 both are 0x30,
  // so it is not.
  const bool UsesSrc = ((Code >> 2) & 0x33) != (Code & 0x33);
  const bool UsesPat = ((Code >> 4) & 0x0F) != (Code & 0x0F);
  // An empty source ends the call only when the operation reads it; pattern-only callers pass an
  // empty image with zero sizes and must get past this test.
  if (UsesSrc && (Sw == 0 || Sh == 0)) return;
  // A blit within one surface reads from a copy, so overlapping moves work.
  std::unique_ptr<TDibImage> Copy;
  const TDibImage* Src = &SrcIn;
  if (UsesSrc && &SrcIn == Dst) {
    Copy = std::make_unique<TDibImage>(SrcIn);
    Src = Copy.get();
  }
  const TInk Pat = UsesPat ? BrushInk(D, D.Brush()) : TInk{};
  // Both colours come from the destination DC. They stand in for the two bit values when a
  // monochrome source is drawn on a colour surface.
  const COLORREF Fg = ResolveColor(D.S.TextColor), Bg = ResolveColor(D.S.BkColor);
  const bool SrcMono = UsesSrc && Src->BitCount == 1, DstMono = Dst->BitCount == 1;
  // Only the part on the device is worked on; the sizes may exceed 32 bits.
  const TRect Box = DeviceBounds(D);
  const Int64 L = std::max<Int64>(X, Box.Left), T = std::max<Int64>(Y, Box.Top);
  const Int64 R = std::min<Int64>(X + W, Box.Right), Bm = std::min<Int64>(Y + H, Box.Bottom);
  // Leaving here also guarantees that the four edges fit in 32 bits for the casts below, as they
  // now lie within the device box.
  if (L >= R || T >= Bm) return;
  const TRegionData Area = CombineRegions(
      D.Visible(),
      TRegionData::FromRect({static_cast<Integer>(L), static_cast<Integer>(T), static_cast<Integer>(R), static_cast<Integer>(Bm)}),
      RGN_AND);
  // Rows copy as bytes when both images store pixels alike: standard 32-bit
  // or 24-bit (which has no masks).
  const size_t PlainBytes = UsesSrc && IsStandard32(*Src) && IsStandard32(*Dst)           ? 4
                            : UsesSrc && Src->BitCount == 24 && Dst->BitCount == 24 ? 3
                                                                                     : 0;
  // Rows may be copied whole only if each pixel maps to its neighbour unchanged: no stretching,
  // mirroring, colour key or other operation. Anything else goes through the general loop.
  const bool Plain = Rop == SRCCOPY && W == Sw && H == Sh && !MirrorX && !MirrorY && !Transparent && PlainBytes > 0;
  // 24-bit to standard 32-bit and back, unstretched: the bytes of each pixel
  // move, as SetColor would write them.
  const bool Widen = UsesSrc && Src->BitCount == 24 && IsStandard32(*Dst);
  const bool Narrow = UsesSrc && IsStandard32(*Src) && Dst->BitCount == 24;
  const bool Convert =
      Rop == SRCCOPY && W == Sw && H == Sh && !MirrorX && !MirrorY && !Transparent && (Widen || Narrow);
  // A 24-bit source has no fourth byte to copy, so widened pixels get 255 when the destination's
  // alpha is in use and 0 otherwise.
  const Byte Alpha = Dst->AlphaUsed ? 255 : 0;
  for (const TBand& B : Area.Bands)
    for (Integer Yd = B.Top; Yd < B.Bottom; ++Yd) {
      const Int64 Iy = Yd - Y;
      // Samples at the centre of each destination pixel. Ten source rows on four destination rows
      // give rows 1, 3, 6 and 8, since 10/8, 30/8, 50/8 and 70/8 are rounded down. The product of
      // two 64-bit values may pass 64 bits, hence the wider type.
      Int64 Syp = Sy + (UsesSrc ? static_cast<Int64>((2 * static_cast<__int128>(Iy) + 1) * Sh / (2 * H)) : 0);
      // Reflects the sampled row inside the source rectangle: with Sy = 0 and Sh = 10, row 1
      // becomes row 8.
      if (MirrorY) Syp = Sy + Sh - 1 - (Syp - Sy);
      const bool RowIn = !UsesSrc || (Syp >= 0 && Syp < Src->Height);
      for (const TSpan& S : B.Spans) {
        if (Convert) {
          if (!RowIn) continue;
          // Compared before narrowing: a source far from its place puts
          // the start beyond 32 bits.
          const Int64 From64 = std::max<Int64>(X - Sx, S.X0), End64 = std::min<Int64>(S.X1, X + Src->Width - Sx);
          // Destination column x shows source column Sx + (x - X), so the source covers columns X
          // - Sx up to X + Width - Sx. With X = 10 and Sx = -3 the copy starts at column 13, and
          // the three columns before it stay untouched.
          if (From64 >= End64) continue;
          const Integer A = static_cast<Integer>(From64), E = static_cast<Integer>(End64);
          Byte* To = Dst->Row(Yd) + (Widen ? 4 : 3) * static_cast<size_t>(A);
          const Byte* From = Src->Row(static_cast<Integer>(Syp)) + (Widen ? 3 : 4) * static_cast<size_t>(Sx + (A - X));
          if (Widen) {
            for (Integer K = A; K < E; ++K, To += 4, From += 3) {
              To[0] = From[0];
              To[1] = From[1];
              To[2] = From[2];
              To[3] = Alpha;
            }
          } else {
            for (Integer K = A; K < E; ++K, To += 3, From += 4) {
              To[0] = From[0];
              To[1] = From[1];
              To[2] = From[2];
            }
          }
          D.AddDirty(Yd, A, E);
          continue;
        }
        if (Plain) {
          if (!RowIn) continue;
          // Straight copy of the part of the row that exists in the source.
          // Compared before narrowing: a source far from its place puts
          // the start beyond 32 bits.
          const Int64 From64 = std::max<Int64>(X - Sx, S.X0), End64 = std::min<Int64>(S.X1, X + Src->Width - Sx);
          if (From64 >= End64) continue;
          const Integer A = static_cast<Integer>(From64), E = static_cast<Integer>(End64);
          std::memcpy(Dst->Row(Yd) + PlainBytes * static_cast<size_t>(A),
                      Src->Row(static_cast<Integer>(Syp)) + PlainBytes * static_cast<size_t>(Sx + (A - X)),
                      PlainBytes * static_cast<size_t>(E - A));
          D.AddDirty(Yd, A, E);
          continue;
        }
        for (Integer Xd = S.X0; Xd < S.X1; ++Xd) {
          COLORREF Sc = 0;
          if (UsesSrc) {
            // Pixels without a source counterpart are skipped rather than painted black, here for
            // rows and below for columns.
            if (!RowIn) continue;
            const Int64 Ix = Xd - X;
            Int64 Sxp = Sx + static_cast<Int64>((2 * static_cast<__int128>(Ix) + 1) * Sw / (2 * W));
            if (MirrorX) Sxp = Sx + Sw - 1 - (Sxp - Sx);
            if (Sxp < 0 || Sxp >= Src->Width) continue;
            const Integer Px = static_cast<Integer>(Sxp), Py = static_cast<Integer>(Syp);
            if (SrcMono && !DstMono) {
              // Monochrome to colour: 0 bits take the text colour, 1 bits the background.
              Sc = MonoBit(*Src, Px, Py) ? Bg : Fg;
            } else {
              Sc = Src->GetColor(Px, Py);
              if (Transparent && Sc == *Transparent) continue;
              // Colour to monochrome: the source's background colour becomes white.
              if (!SrcMono && DstMono) Sc = Sc == SrcBk ? 0xFFFFFF : 0;
            }
          }
          COLORREF Pc = 0;
          // Where the brush yields no colour the pattern counts as 0, so the raster operation
          // still runs on that pixel.
          if (UsesPat && !Pat.ColorAt(Xd, Yd, Pc)) Pc = 0;
          const COLORREF Dc = Dst->GetColor(Xd, Yd);
          const COLORREF R = Rop == SRCCOPY ? Sc : ApplyRop3(Rop, Pc, Sc, Dc);
          Dst->SetColor(Xd, Yd, R);
        }
        // The whole span is marked, even if some of its pixels were skipped; a span reported too
        // wide only costs a larger update.
        D.AddDirty(Yd, S.X0, S.X1);
      }
    }
}

}  // namespace gdi

using namespace gdi;

namespace {

TBitmapObject* Bmp(HBITMAP H) { return LookupAs<TBitmapObject>(H, TObjKind::Bitmap); }

// Device box of a logical rectangle given by origin and size (scale-only
// transforms; a mirrored mapping gives a negative size).
// Computed in 64 bits: origin plus size may pass the 32-bit range.
void DeviceRect(TDc& D, Integer X, Integer Y, Integer W, Integer H, Int64& Dx, Int64& Dy, Int64& Dw, Int64& Dh) {
  // Both corners are transformed and the size is taken from their rounded positions, so adjoining
  // rectangles meet without gap or overlap. At a scale of 1.5, the unit columns 0 and 1 become 0
  // to 2 and 2 to 3: widths 2 and 1, sharing the edge at 2.
  const TPointF A = D.ToDevice(X, Y), B = D.ToDevice(static_cast<double>(X) + W, static_cast<double>(Y) + H);
  // Beyond 2^40 pixels nothing differs on any device.
  auto Round = [](double V) { return static_cast<Int64>(std::llround(std::clamp(V, -1099511627776.0, 1099511627776.0))); };
  Dx = Round(A.X);
  Dy = Round(A.Y);
  Dw = Round(B.X) - Dx;
  Dh = Round(B.Y) - Dy;
}

// Looks the DC up for the length of one call and flushes its dirty spans on each way out, early
// returns included. D is null when the lookup fails, so callers test it before anything else.
// Calls may nest, as MaskBlt does through BitBlt, and then the inner one flushes first.
struct TCall {
  TDc* D;
  explicit TCall(HDC Dc) : D(LookupDc(Dc)) {}
  ~TCall() {
    if (D) D->FlushDirty();
  }
};

// The numbers are kept in the order of the caller's arguments and in logical units, before any
// mapping. The source DC travels in the Object field through a cast, and Second carries a further
// handle, such as the mask of MaskBlt.
void RecordBlit(TDc& D, const char* Name, std::vector<Integer> Ints, HDC Source, HGDIOBJ Second = nullptr) {
  if (!Recording(D)) return;
  TGdiCall C{Name};
  C.Ints = std::move(Ints);
  C.Object = reinterpret_cast<HGDIOBJ>(Source);
  C.Object2 = Second;
  Record(D, C);
}

// HALFTONE: a source shrunk onto fewer pixels is averaged over the area each
// destination pixel covers, instead of sampled, so that shrunk photos do not
// alias. The average is the source rectangle at the destination's size (or
// the source's, along an axis that is not shrunk); nullptr when there is
// nothing to average (no shrinking, a monochrome source, a rectangle outside
// the source).
std::shared_ptr<TDibImage> AreaAveraged(const TDibImage& Src, Int64 Sx, Int64 Sy, Int64 Sw, Int64 Sh, Int64 Dw, Int64 Dh) {
  // Works on the plain rectangle and forgets the direction; HalftoneBlit puts the mirroring back
  // when it draws the result.
  if (Sw < 0) { Sx += Sw; Sw = -Sw; }
  if (Sh < 0) { Sy += Sh; Sh = -Sh; }
  Dw = Dw < 0 ? -Dw : Dw;
  Dh = Dh < 0 ? -Dh : Dh;
  if (Src.BitCount == 1 || Sw == 0 || Sh == 0 || Dw == 0 || Dh == 0) return nullptr;
  if (Dw >= Sw && Dh >= Sh) return nullptr;
  if (Sx < 0 || Sy < 0 || Sx + Sw > Src.Width || Sy + Sh > Src.Height) return nullptr;
  // An axis that is enlarged keeps the source's count, so only the shrunk axis is averaged;
  // BlitImage then stretches the other one.
  const Int64 Aw = std::min(Dw, Sw), Ah = std::min(Dh, Sh);
  auto Out = TDibImage::Create(static_cast<Integer>(Aw), static_cast<Integer>(Ah), 32);
  // Each source pixel covers a piece of at most two output pixels per axis;
  // the weights are in output pixels, so every output pixel's sum is 1.
  struct TSplit {
    // First is the output pixel in which the source pixel begins. W0 is the share that falls there
    // and W1 the share that falls on the next one, zero if the source pixel lies within one output
    // pixel.
    Integer First;
    float W0, W1;
  };
  auto Splits = [](Int64 SrcN, Int64 OutN) {
    std::vector<TSplit> R(static_cast<size_t>(SrcN));
    for (Int64 X = 0; X < SrcN; ++X) {
      // Three source pixels on two outputs: pixel 1 covers 0.667 to 1.333, so it gives 0.333 to
      // output 0 and 0.333 to output 1. With the 0.667 of pixel 0, output 0 adds up to 1.
      const double A = static_cast<double>(X) * OutN / SrcN, B = static_cast<double>(X + 1) * OutN / SrcN;
      Int64 I = static_cast<Int64>(A);
      if (I >= OutN) I = OutN - 1;
      const double Edge = static_cast<double>(I + 1);
      // The last output pixel never passes a share on, even if rounding puts B slightly past its
      // edge; otherwise the sums below would be written one pixel too far.
      if (B <= Edge || I + 1 >= OutN) R[static_cast<size_t>(X)] = {static_cast<Integer>(I), static_cast<float>(std::min(B, Edge) - A), 0.0f};
      else R[static_cast<size_t>(X)] = {static_cast<Integer>(I), static_cast<float>(Edge - A), static_cast<float>(B - Edge)};
    }
    return R;
  };
  const std::vector<TSplit> Cols = Splits(Sw, Aw), Rows = Splits(Sh, Ah);
  // Two rows are enough because a source row touches at most two output rows: the first half
  // collects row Current, the second half the one after it.
  std::vector<float> Acc(static_cast<size_t>(Aw) * 3 * 2, 0.0f);  // the current output row and the next
  std::vector<float> Line(static_cast<size_t>(Aw) * 3);
  auto Flush = [&](Integer Row) {
    for (Int64 I = 0; I < Aw; ++I) {
      auto Channel = [&](Integer K) {
        // Adding 0.5 rounds to the nearest value, and the clamp catches float sums that drift just
        // past 255.
        const float V = Acc[static_cast<size_t>(I) * 3 + K] + 0.5f;
        return static_cast<Cardinal>(V < 0 ? 0 : V > 255 ? 255 : V);
      };
      Out->SetColor(static_cast<Integer>(I), Row, Channel(0) | (Channel(1) << 8) | (Channel(2) << 16));
    }
  };
  Integer Current = 0;
  for (Int64 Y = 0; Y < Sh; ++Y) {
    // Each source row is first squeezed horizontally into Line, and only then spread over the
    // output rows with its vertical weights, so the vertical step runs over Aw pixels instead of
    // Sw.
    std::fill(Line.begin(), Line.end(), 0.0f);
    for (Int64 X = 0; X < Sw; ++X) {
      const COLORREF C = Src.GetColor(static_cast<Integer>(Sx + X), static_cast<Integer>(Sy + Y));
      const float Ch[3] = {static_cast<float>(C & 0xFF), static_cast<float>((C >> 8) & 0xFF), static_cast<float>((C >> 16) & 0xFF)};
      const TSplit& S = Cols[static_cast<size_t>(X)];
      for (Integer K = 0; K < 3; ++K) {
        Line[static_cast<size_t>(S.First) * 3 + K] += Ch[K] * S.W0;
        if (S.W1 > 0) Line[static_cast<size_t>(S.First + 1) * 3 + K] += Ch[K] * S.W1;
      }
    }
    const TSplit& R = Rows[static_cast<size_t>(Y)];
    // A source row that begins in a later output row means nothing more will be added to the
    // current one.
    while (Current < R.First) {
      // The current row is complete: write it and move the next one up.
      Flush(Current);
      std::copy(Acc.begin() + Aw * 3, Acc.end(), Acc.begin());
      std::fill(Acc.begin() + Aw * 3, Acc.end(), 0.0f);
      ++Current;
    }
    for (size_t K = 0; K < Line.size(); ++K) {
      Acc[K] += Line[K] * R.W0;
      if (R.W1 > 0) Acc[Line.size() + K] += Line[K] * R.W1;
    }
  }
  // The loop above writes a row only when a later one begins, so the last output row is still
  // waiting in Acc when the source ends.
  for (; Current < Ah; ++Current) {
    Flush(Current);
    std::copy(Acc.begin() + Aw * 3, Acc.end(), Acc.begin());
    std::fill(Acc.begin() + Aw * 3, Acc.end(), 0.0f);
  }
  return Out;
}

// Blits the area average when the DC stretches in HALFTONE mode; false when
// the plain blit is to be done.
bool HalftoneBlit(TDc& D, Int64 Dx, Int64 Dy, Int64 Dw, Int64 Dh, const TDibImage& Src, Int64 Sx, Int64 Sy, Int64 Sw,
                  Int64 Sh, Cardinal Rop) {
  // Averaging blends colours, which makes sense only for a straight copy; other raster operations
  // need actual source pixels.
  if (D.S.StretchMode != HALFTONE || Rop != SRCCOPY) return false;
  const auto Avg = AreaAveraged(Src, Sx, Sy, Sw, Sh, Dw, Dh);
  if (!Avg) return false;
  const Int64 Aw = Avg->Width, Ah = Avg->Height;
  // The averaged image has its own small coordinates, so a mirrored source is expressed by
  // starting at the far edge with a negative size. A source width of -100 shrunk to 50 is passed
  // as start 50 and width -50, which BlitImage turns into 0 to 50, mirrored.
  BlitImage(D, Dx, Dy, Dw, Dh, *Avg, Sw < 0 ? Aw : 0, Sh < 0 ? Ah : 0, Sw < 0 ? -Aw : Aw, Sh < 0 ? -Ah : Ah, Rop, 0,
            nullptr);
  return true;
}

// The DIB calls hand their pixels to the recorder as a bitmap that lives for
// the call. The image has its rows top first; TopDown tells the recorder how
// the caller counts source rows.
void RecordDib(TDc& D, const char* Name, std::vector<Integer> Ints, const std::shared_ptr<TDibImage>& Img, bool TopDown) {
  if (!Recording(D) || !Img) return;
  auto B = std::make_unique<TBitmapObject>();
  B->Image = Img;
  HGDIOBJ H = AddObject(std::move(B));
  // The row order flag goes last, after the numbers given by the caller.
  Ints.push_back(TopDown ? 1 : 0);
  TGdiCall C{Name};
  C.Ints = std::move(Ints);
  C.Object = H;
  Record(D, C);
  // The handle is valid only during Record. The image itself is shared, so deleting the bitmap
  // object leaves the caller's Img usable for the blit that follows.
  DeleteObject(H);
}

}  // namespace

HBITMAP CreateBitmap(Integer Width, Integer Height, Cardinal Planes, Cardinal BitCount, const void* Bits) {
  if (Width < 0 || Height < 0 || Planes != 1) return nullptr;
  // The depth is rounded up to the next one supported, so 5 becomes 8 and anything above 24
  // becomes 32.
  const Integer Bpp = BitCount == 1 ? 1 : BitCount <= 4 ? 4 : BitCount <= 8 ? 8 : BitCount <= 16 ? 16 : BitCount <= 24 ? 24 : 32;
  auto B = std::make_unique<TBitmapObject>();
  // A zero width or height still yields a bitmap, one pixel long on that axis, and then Bits is
  // not read.
  B->Image = TDibImage::Create(std::max(1, Width), std::max(1, Height), Bpp);
  if (Bits && Width > 0 && Height > 0) {
    // Device bitmaps come top-down with rows padded to 16 bits.
    const size_t Src = ((static_cast<size_t>(Width) * Bpp + 15) / 16) * 2;
    // The caller's rows and the image's rows are padded differently: three 24-bit pixels are 9
    // bytes, which the 16-bit rule makes 10. Copying the shorter of the two lengths neither reads
    // past the caller's row nor writes past the image's.
    const size_t Copy = std::min(Src, static_cast<size_t>(B->Image->Stride));
    for (Integer Y = 0; Y < Height; ++Y)
      std::memcpy(B->Image->Row(Y), static_cast<const Byte*>(Bits) + Src * Y, Copy);
  }
  return AddObject(std::move(B));
}

// Apart from the monochrome case the result has 32 bits per pixel, whatever the depth of the DC's
// own image. A zero size gives a single monochrome pixel instead of a failure.
HBITMAP CreateCompatibleBitmap(HDC Dc, Integer Width, Integer Height) {
  TDc* D = LookupDc(Dc);
  if (!D || Width < 0 || Height < 0) return nullptr;
  // A memory DC holding its first monochrome bitmap makes monochrome bitmaps.
  TDibImage* Img = D->Image();
  const bool Mono = D->Memory && Img && Img->BitCount == 1;
  if (Width == 0 || Height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
  return CreateBitmap(Width, Height, 1, Mono ? 1 : 32, nullptr);
}

// Creates the pixel storage itself and hands out a pointer to it, so whoever holds the pointer and
// the drawing code work on the same bytes. Compressed formats are refused, since such storage must
// be directly addressable.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO& Info, Cardinal, void** Bits) {
  const BITMAPINFOHEADER& H = Info.bmiHeader;
  const Int64 W = H.biWidth, Ht = H.biHeight < 0 ? -static_cast<Int64>(H.biHeight) : H.biHeight;
  const Integer Bpp = H.biBitCount;
  if (W <= 0 || Ht <= 0 || W > 32767 || Ht > 32767) return nullptr;
  if (Bpp != 1 && Bpp != 4 && Bpp != 8 && Bpp != 16 && Bpp != 24 && Bpp != 32) return nullptr;
  if (H.biCompression != BI_RGB && H.biCompression != BI_BITFIELDS) return nullptr;
  auto B = std::make_unique<TBitmapObject>();
  B->Image = TDibImage::Create(static_cast<Integer>(W), static_cast<Integer>(Ht), Bpp);
  // The caller will write rows straight into the storage in the order its header announced, so the
  // image has to know that order to find a row.
  B->Image->TopDown = H.biHeight < 0;
  B->TopDown = H.biHeight < 0;
  B->DibSection = true;
  if (Bpp <= 8 && !Info.bmiColors.empty()) {
    const size_t N = size_t(1) << Bpp;
    B->Image->Colors.assign(N, RGBQUAD{});
    for (size_t I = 0; I < N && I < Info.bmiColors.size(); ++I) B->Image->Colors[I] = Info.bmiColors[I];
  }
  // With fewer than three entries the masks set by Create stay in force, whereas ImageFromDib
  // rejects such a header.
  if (H.biCompression == BI_BITFIELDS && Info.bmiColors.size() >= 3) {
    B->Image->RedMask = MaskFromQuad(Info.bmiColors[0]);
    B->Image->GreenMask = MaskFromQuad(Info.bmiColors[1]);
    B->Image->BlueMask = MaskFromQuad(Info.bmiColors[2]);
  }
  // The pointer holds only as long as the bitmap's image lives and its buffer is not reallocated.
  if (Bits) *Bits = B->Image->Bits.data();
  return AddObject(std::move(B));
}

bool BitBlt(HDC Dest, Integer X, Integer Y, Integer Width, Integer Height, HDC Source, Integer XSrc, Integer YSrc,
            Cardinal Rop) {
  TCall C(Dest);
  if (!C.D) return false;
  RecordBlit(*C.D, "BitBlt", {X, Y, Width, Height, XSrc, YSrc, static_cast<Integer>(Rop)}, Source);
  Int64 Dx, Dy, Dw, Dh;
  DeviceRect(*C.D, X, Y, Width, Height, Dx, Dy, Dw, Dh);
  TDc* S = LookupDc(Source);
  const Cardinal Code = (Rop >> 16) & 0xFF;
  const bool UsesSrc = ((Code >> 2) & 0x33) != (Code & 0x33);
  if (UsesSrc) {
    if (!S || !S->Image()) return false;
    Int64 Sx, Sy, Sw, Sh;
    // The same logical size is mapped through the source DC's own transform, so two DCs with
    // different scales lead to a stretched copy.
    DeviceRect(*S, XSrc, YSrc, Width, Height, Sx, Sy, Sw, Sh);
    BlitImage(*C.D, Dx, Dy, Dw, Dh, *S->Image(), Sx, Sy, Sw, Sh, Rop, ResolveColor(S->S.BkColor), nullptr);
  } else {
    // Operations that ignore the source get an empty image and zero sizes, which BlitImage accepts
    // because it never reads them.
    TDibImage Dummy;
    BlitImage(*C.D, Dx, Dy, Dw, Dh, Dummy, 0, 0, 0, 0, Rop, 0, nullptr);
  }
  return true;
}

bool StretchBlt(HDC Dest, Integer X, Integer Y, Integer Width, Integer Height, HDC Source, Integer XSrc, Integer YSrc,
                Integer WidthSrc, Integer HeightSrc, Cardinal Rop) {
  TCall C(Dest);
  if (!C.D) return false;
  RecordBlit(*C.D, "StretchBlt", {X, Y, Width, Height, XSrc, YSrc, WidthSrc, HeightSrc, static_cast<Integer>(Rop)}, Source);
  Int64 Dx, Dy, Dw, Dh;
  DeviceRect(*C.D, X, Y, Width, Height, Dx, Dy, Dw, Dh);
  TDc* S = LookupDc(Source);
  const Cardinal Code = (Rop >> 16) & 0xFF;
  // Handled before the source is checked, so that Source may be null for operations that do not
  // read it.
  if (((Code >> 2) & 0x33) == (Code & 0x33)) {
    TDibImage Dummy;
    BlitImage(*C.D, Dx, Dy, Dw, Dh, Dummy, 0, 0, 0, 0, Rop, 0, nullptr);
    return true;
  }
  if (!S || !S->Image()) return false;
  Int64 Sx, Sy, Sw, Sh;
  DeviceRect(*S, XSrc, YSrc, WidthSrc, HeightSrc, Sx, Sy, Sw, Sh);
  // The averaged copy is tried first; false means nothing was drawn, and the sampled copy has to
  // follow.
  if (HalftoneBlit(*C.D, Dx, Dy, Dw, Dh, *S->Image(), Sx, Sy, Sw, Sh, Rop)) return true;
  BlitImage(*C.D, Dx, Dy, Dw, Dh, *S->Image(), Sx, Sy, Sw, Sh, Rop, ResolveColor(S->S.BkColor), nullptr);
  return true;
}

bool PatBlt(HDC Dc, Integer X, Integer Y, Integer Width, Integer Height, Cardinal Rop) {
  TCall C(Dc);
  if (!C.D) return false;
  RecordBlit(*C.D, "PatBlt", {X, Y, Width, Height, static_cast<Integer>(Rop)}, nullptr);
  const Cardinal Code = (Rop >> 16) & 0xFF;
  if (((Code >> 2) & 0x33) != (Code & 0x33)) return false;  // needs a source
  Int64 Dx, Dy, Dw, Dh;
  DeviceRect(*C.D, X, Y, Width, Height, Dx, Dy, Dw, Dh);
  TDibImage Dummy;
  BlitImage(*C.D, Dx, Dy, Dw, Dh, Dummy, 0, 0, 0, 0, Rop, 0, nullptr);
  return true;
}

bool MaskBlt(HDC Dest, Integer X, Integer Y, Integer Width, Integer Height, HDC Source, Integer XSrc, Integer YSrc,
             HBITMAP Mask, Integer XMask, Integer YMask, Cardinal Rop) {
  TCall C(Dest);
  if (!C.D) return false;
  const Cardinal Fore = Rop & 0x00FFFFFFu;
  // One value carries two operations: the low 24 bits are for pixels where the mask is set, the
  // top byte is the code for the rest. From 0xAACC0020 come Fore = 0x00CC0020 and Back =
  // 0x00AA0020, the low word being shared.
  const Cardinal Back = ((Rop >> 8) & 0x00FF0000u) | (Fore & 0xFFFF);
  TBitmapObject* M = Bmp(Mask);
  // This has to come before RecordBlit, since BitBlt records itself and the call would otherwise
  // be recorded twice.
  if (!M) return BitBlt(Dest, X, Y, Width, Height, Source, XSrc, YSrc, Fore);
  RecordBlit(*C.D, "MaskBlt", {X, Y, Width, Height, XSrc, YSrc, XMask, YMask, static_cast<Integer>(Rop)}, Source, Mask);
  TDibImage* Dst = C.D->Image();
  TDc* S = LookupDc(Source);
  if (!Dst) return Recording(*C.D);
  // The two passes below are this call's own work, not calls of the caller.
  TGdiRecorder* Rec = std::exchange(C.D->Recorder, nullptr);
  // Puts the recorder back on every way out. It is declared after C and so destroyed before it,
  // which means the recorder is in place again when C flushes.
  struct TRestore {
    TDc* D;
    TGdiRecorder* R;
    ~TRestore() { D->Recorder = R; }
  } Restore{C.D, Rec};
  // Two passes into copies, then the mask picks per pixel.
  const TDibImage Before = *Dst;
  BitBlt(Dest, X, Y, Width, Height, Source, XSrc, YSrc, Fore);
  const TDibImage WithFore = *Dst;
  *Dst = Before;
  // The image was reset first, so this pass combines with the original pixels and not with the
  // first result, which also matters when Source and Dest share a surface. The background result
  // then stays in Dst as the base for the mask.
  BitBlt(Dest, X, Y, Width, Height, Source, XSrc, YSrc, Back);
  const TPoint P = C.D->ToDevicePoint(X, Y);
  // Only the rows and columns that land on the bitmap.
  const Int64 J0 = std::max<Int64>(0, -static_cast<Int64>(P.Y)), J1 = std::min<Int64>(Height, Dst->Height - static_cast<Int64>(P.Y));
  const Int64 I0 = std::max<Int64>(0, -static_cast<Int64>(P.X)), I1 = std::min<Int64>(Width, Dst->Width - static_cast<Int64>(P.X));
  for (Int64 J = J0; J < J1; ++J)
    for (Int64 I = I0; I < I1; ++I) {
      const Int64 Mx = XMask + I, My = YMask + J;
      const Integer Xd = static_cast<Integer>(P.X + I), Yd = static_cast<Integer>(P.Y + J);
      // Pixels beyond the mask's edge count as unset and keep the background result.
      if (Mx < 0 || My < 0 || Mx >= M->Image->Width || My >= M->Image->Height) continue;
      if (M->Image->GetColor(static_cast<Integer>(Mx), static_cast<Integer>(My)) != 0) Dst->SetColor(Xd, Yd, WithFore.GetColor(Xd, Yd));
    }
  (void)S;
  return true;
}

bool TransparentBlt(HDC Dest, Integer X, Integer Y, Integer Width, Integer Height, HDC Source, Integer XSrc, Integer YSrc,
                    Integer WidthSrc, Integer HeightSrc, COLORREF Transparent) {
  TCall C(Dest);
  TDc* S = LookupDc(Source);
  if (!C.D || !S || !S->Image() || Width <= 0 || Height <= 0 || WidthSrc <= 0 || HeightSrc <= 0) return false;
  RecordBlit(*C.D, "TransparentBlt",
             {X, Y, Width, Height, XSrc, YSrc, WidthSrc, HeightSrc, static_cast<Integer>(Transparent)}, Source);
  Int64 Dx, Dy, Dw, Dh, Sx, Sy, Sw, Sh;
  DeviceRect(*C.D, X, Y, Width, Height, Dx, Dy, Dw, Dh);
  DeviceRect(*S, XSrc, YSrc, WidthSrc, HeightSrc, Sx, Sy, Sw, Sh);
  // The key is compared with colours read from the source image, so it must first be resolved to a
  // plain colour value. The recorder above gets it as the caller gave it.
  const COLORREF Key = ResolveColor(Transparent);
  BlitImage(*C.D, Dx, Dy, Dw, Dh, *S->Image(), Sx, Sy, Sw, Sh, SRCCOPY, ResolveColor(S->S.BkColor), &Key);
  return true;
}

bool AlphaBlend(HDC Dest, Integer X, Integer Y, Integer Width, Integer Height, HDC Source, Integer XSrc, Integer YSrc,
                Integer WidthSrc, Integer HeightSrc, BLENDFUNCTION Blend) {
  TCall C(Dest);
  TDc* S = LookupDc(Source);
  if (!C.D || !S || !S->Image() || (!C.D->Image() && !Recording(*C.D)) || Width < 0 || Height < 0 ||
      WidthSrc < 0 || HeightSrc < 0 || Blend.BlendOp != AC_SRC_OVER)
    return false;
  if (Recording(*C.D)) {
    RecordBlit(*C.D, "AlphaBlend",
               {X, Y, Width, Height, XSrc, YSrc, WidthSrc, HeightSrc,
                Blend.SourceConstantAlpha | (Blend.AlphaFormat << 8)},
               Source);
  }
  // A metafile's DC keeps no pixels: the record is the blend.
  if (!C.D->Image()) return true;
  const TDibImage& Src = *S->Image();
  TDibImage& Dst = *C.D->Image();
  // Unlike the other blits, the source rectangle is taken directly in source pixels, without the
  // source DC's transform. The sums are made in 64 bits so that a large start plus size cannot
  // wrap and pass the test.
  if (XSrc < 0 || YSrc < 0 || XSrc + static_cast<Int64>(WidthSrc) > Src.Width ||
      YSrc + static_cast<Int64>(HeightSrc) > Src.Height)
    return false;  // the source rectangle must lie within the source
  if (Width == 0 || Height == 0 || WidthSrc == 0 || HeightSrc == 0) return true;
  Int64 Dx, Dy, Dw, Dh;
  DeviceRect(*C.D, X, Y, Width, Height, Dx, Dy, Dw, Dh);
  if (Dw < 0) { Dx += Dw; Dw = -Dw; }
  if (Dh < 0) { Dy += Dh; Dh = -Dh; }
  const Cardinal Sca = Blend.SourceConstantAlpha;
  // Per-pixel alpha needs a fourth byte to read, so the flag has no effect on sources of other
  // depths.
  const bool PerPixel = (Blend.AlphaFormat & AC_SRC_ALPHA) && Src.BitCount == 32;
  const TRect Box = DeviceBounds(*C.D);
  // The part on the device, compared in 64 bits: a rectangle wholly off it
  // may end beyond 32 bits, where a narrowed end would wrap back onto it.
  const Int64 L = std::max<Int64>(Dx, Box.Left), T = std::max<Int64>(Dy, Box.Top);
  const Int64 R = std::min<Int64>(Dx + Dw, Box.Right), Bm = std::min<Int64>(Dy + Dh, Box.Bottom);
  if (L >= R || T >= Bm) return true;
  const TRect Clip{static_cast<Integer>(L), static_cast<Integer>(T), static_cast<Integer>(R), static_cast<Integer>(Bm)};
  const TRegionData Area = CombineRegions(C.D->Visible(), TRegionData::FromRect(Clip), RGN_AND);
  for (const TBand& B : Area.Bands)
    for (Integer Yd = B.Top; Yd < B.Bottom; ++Yd) {
      // Centre sampling as in BlitImage. Because Yd lies within the destination box and the source
      // rectangle was checked above, the result always falls on an existing source row, and the
      // same holds for Sx.
      const Integer Sy = YSrc + static_cast<Integer>((2 * static_cast<__int128>(Yd - Dy) + 1) * HeightSrc / (2 * Dh));
      for (const TSpan& Sp : B.Spans) {
        for (Integer Xd = Sp.X0; Xd < Sp.X1; ++Xd) {
          const Integer Sx = XSrc + static_cast<Integer>((2 * static_cast<__int128>(Xd - Dx) + 1) * WidthSrc / (2 * Dw));
          const COLORREF Sc = Src.GetColor(Sx, Sy), Dc = Dst.GetColor(Xd, Yd);
          Cardinal Out[3];
          const Cardinal Sv[3] = {GetRValue(Sc), GetGValue(Sc), GetBValue(Sc)};
          const Cardinal Dv[3] = {GetRValue(Dc), GetGValue(Dc), GetBValue(Dc)};
          if (PerPixel) {
            // Premultiplied source: the channels already carry their alpha.
            const Cardinal A = Src.Row(Sy)[4 * Sx + 3];
            // Adding 127 before dividing by 255 rounds to nearest. With A = 128 and a constant
            // alpha of 255, Ea is 128; a source channel of 100 over 200 then gives 100 + (200 *
            // 127 + 127) / 255 = 200.
            const Cardinal Ea = (A * Sca + 127) / 255;
            // The two terms are rounded separately, and a source channel may exceed its alpha, so
            // the sum can pass 255 and has to be capped.
            for (int K = 0; K < 3; ++K)
              Out[K] = std::min<Cardinal>(255, (Sv[K] * Sca + 127) / 255 + (Dv[K] * (255 - Ea) + 127) / 255);
          } else {
            // A constant alpha of 255 returns the source exactly and 0 the destination. With 64, a
            // source of 200 over 100 gives (12800 + 19100 + 127) / 255 = 125.
            for (int K = 0; K < 3; ++K) Out[K] = (Sv[K] * Sca + Dv[K] * (255 - Sca) + 127) / 255;
          }
          Dst.SetColor(Xd, Yd, RGB(static_cast<Byte>(Out[0]), static_cast<Byte>(Out[1]), static_cast<Byte>(Out[2])));
        }
        C.D->AddDirty(Yd, Sp.X0, Sp.X1);
      }
    }
  return true;
}

bool GradientFill(HDC Dc, const TRIVERTEX* V, Cardinal VertexCount, const void* Mesh, Cardinal MeshCount,
                  Cardinal Mode) {
  TCall C(Dc);
  if (!C.D || !V || !Mesh || VertexCount == 0) return false;
  TDc& D = *C.D;
  if (Recording(D)) {
    TGdiCall Call{"GradientFill", {static_cast<Integer>(Mode)}};
    for (Cardinal I = 0; I < VertexCount; ++I) {
      Call.Points.push_back({V[I].x, V[I].y});
      Call.Ints.insert(Call.Ints.end(), {V[I].Red, V[I].Green, V[I].Blue, V[I].Alpha});
    }
    const Cardinal* M = static_cast<const Cardinal*>(Mesh);
    // Mesh entries are plain runs of vertex indices, two for a rectangle and three for a triangle,
    // so they can be stored as one flat list without regard to the structure type.
    const Cardinal PerMesh = Mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    for (Cardinal I = 0; I < MeshCount * PerMesh; ++I) Call.Counts.push_back(static_cast<Integer>(M[I]));
    Record(D, Call);
  }
  // Vertex colours have 16 bits a channel, of which the upper 8 are kept: 0x8000 becomes 128. The
  // clamp comes first, as converting a double outside the byte's range is undefined.
  auto Colour = [](double R, double G, double B) {
    return RGB(static_cast<Byte>(std::clamp(R, 0.0, 65535.0) / 256), static_cast<Byte>(std::clamp(G, 0.0, 65535.0) / 256),
               static_cast<Byte>(std::clamp(B, 0.0, 65535.0) / 256));
  };
  TInk Ink;
  if (Mode == GRADIENT_FILL_RECT_H || Mode == GRADIENT_FILL_RECT_V) {
    const auto* Rects = static_cast<const GRADIENT_RECT*>(Mesh);
    for (Cardinal I = 0; I < MeshCount; ++I) {
      // Indices are checked one rectangle at a time, so a bad one ends the call with false while
      // the rectangles before it stay painted.
      if (Rects[I].UpperLeft >= VertexCount || Rects[I].LowerRight >= VertexCount) return false;
      const TRIVERTEX& A = V[Rects[I].UpperLeft];
      const TRIVERTEX& B = V[Rects[I].LowerRight];
      const TPoint Pa = D.ToDevicePoint(A.x, A.y), Pb = D.ToDevicePoint(B.x, B.y);
      // The corners may come in any order and a mapping may swap them, so the edges are sorted
      // here and the colour direction is kept separately in Reversed.
      const Int64 L = std::min(Pa.X, Pb.X), R = std::max(Pa.X, Pb.X), T = std::min(Pa.Y, Pb.Y), Bt = std::max(Pa.Y, Pb.Y);
      const bool Horz = Mode == GRADIENT_FILL_RECT_H;
      // The colour runs from the first vertex's side to the second's.
      const bool Reversed = Horz ? Pa.X > Pb.X : Pa.Y > Pb.Y;
      const Int64 Len = Horz ? R - L : Bt - T;
      if (Len <= 0) continue;
      // Only the steps on the device are painted; the colour still runs over the whole length.
      const TRect Box = DeviceBounds(D);
      const Int64 From = Horz ? L : T;
      // K counts steps from the rectangle's own edge. If that edge is at -10 and the device begins
      // at 0, painting starts with K = 10, so the visible part has the colours it would have in
      // the full gradient.
      const Int64 K0 = std::max<Int64>(0, (Horz ? Box.Left : Box.Top) - From);
      const Int64 K1 = std::min<Int64>(Len, (Horz ? Box.Right : Box.Bottom) - From);
      const Integer Cl = static_cast<Integer>(std::max<Int64>(L, Box.Left)), Cr = static_cast<Integer>(std::min<Int64>(R, Box.Right));
      const Integer Ct = static_cast<Integer>(std::max<Int64>(T, Box.Top)), Cb = static_cast<Integer>(std::min<Int64>(Bt, Box.Bottom));
      if (Cl >= Cr || Ct >= Cb) continue;
      for (Int64 K = K0; K < K1; ++K) {
        // Both ends get their vertex's exact colour: a length of 5 gives 0, 0.25, 0.5, 0.75 and 1.
        // A length of 1 would divide by zero and takes 0, the first vertex's colour.
        const double Tt = Len > 1 ? double(Reversed ? Len - 1 - K : K) / double(Len - 1) : 0.0;
        Ink.Color = Colour(A.Red + (double(B.Red) - A.Red) * Tt, A.Green + (double(B.Green) - A.Green) * Tt,
                           A.Blue + (double(B.Blue) - A.Blue) * Tt);
        const Integer At = static_cast<Integer>(From + K);
        if (Horz) PaintRegion(D, TRegionData::FromRect({At, Ct, At + 1, Cb}), Ink);
        else PaintSpan(D, At, Cl, Cr, Ink);
      }
    }
    return true;
  }
  if (Mode != GRADIENT_FILL_TRIANGLE) return false;
  const auto* Tris = static_cast<const GRADIENT_TRIANGLE*>(Mesh);
  for (Cardinal I = 0; I < MeshCount; ++I) {
    const Cardinal Ix[3] = {Tris[I].Vertex1, Tris[I].Vertex2, Tris[I].Vertex3};
    if (Ix[0] >= VertexCount || Ix[1] >= VertexCount || Ix[2] >= VertexCount) return false;
    TPointF P[3];
    for (int K = 0; K < 3; ++K) P[K] = D.ToDevice(V[Ix[K]].x, V[Ix[K]].y);
    // This is twice the signed area of the triangle and the divisor of the weights below. Zero
    // means the corners lie on one line, so there is nothing to fill.
    const double Den = (P[1].Y - P[2].Y) * (P[0].X - P[2].X) + (P[2].X - P[1].X) * (P[0].Y - P[2].Y);
    if (Den == 0) continue;
    TRegionBuilder B;
    FillPolygons({{P[0], P[1], P[2]}}, false, DeviceBounds(D), B);
    const TRegionData Area = B.Take();
    for (const TBand& Bd : Area.Bands)
      for (Integer Y = Bd.Top; Y < Bd.Bottom; ++Y)
        for (const TSpan& S : Bd.Spans)
          for (Integer X = S.X0; X < S.X1; ++X) {
            const double Px = X + 0.5, Py = Y + 0.5;
            // Each weight is 1 at its own corner and 0 along the opposite side. For corners (0,0),
            // (4,0) and (0,4), Den is 16, and the pixel centre (0.5, 0.5) has the weights 0.75,
            // 0.125 and 0.125. The sign of Den cancels, so either winding works.
            const double W0 = ((P[1].Y - P[2].Y) * (Px - P[2].X) + (P[2].X - P[1].X) * (Py - P[2].Y)) / Den;
            const double W1 = ((P[2].Y - P[0].Y) * (Px - P[2].X) + (P[0].X - P[2].X) * (Py - P[2].Y)) / Den;
            const double W2 = 1 - W0 - W1;
            const TRIVERTEX &A = V[Ix[0]], &Bv = V[Ix[1]], &Cv = V[Ix[2]];
            Ink.Color = Colour(W0 * A.Red + W1 * Bv.Red + W2 * Cv.Red, W0 * A.Green + W1 * Bv.Green + W2 * Cv.Green,
                               W0 * A.Blue + W1 * Bv.Blue + W2 * Cv.Blue);
            PaintPixel(D, X, Y, Ink);
          }
  }
  return true;
}

namespace {

std::shared_ptr<TDibImage> ImageOfBits(const BITMAPINFO& Info, const void* Bits, Integer RowsOverride = -1) {
  BITMAPINFOHEADER H = Info.bmiHeader;
  // Callers that pass only a band of scan lines replace the height by the number of rows really in
  // the buffer; the sign is kept because it carries the row order.
  if (RowsOverride >= 0) H.biHeight = H.biHeight < 0 ? -RowsOverride : RowsOverride;
  std::string Error;
  // The caller vouches for the size of its buffer, as with the device calls.
  return ImageFromDib(H, Info.bmiColors, static_cast<const Byte*>(Bits), std::numeric_limits<size_t>::max() / 2, Error);
}

}  // namespace

// Unlike the destination, the source rectangle is used as given, in DIB pixels. For a bottom-up
// DIB of 100 rows, YSrc = 10 and SrcHeight = 20 mean the image rows from 100 - 10 - 20 = 70 on.
// Returns the row count of the DIB, however much of it was visible, or 0 if the header is refused.
Integer StretchDIBits(HDC Dc, Integer XDest, Integer YDest, Integer DestWidth, Integer DestHeight, Integer XSrc,
                      Integer YSrc, Integer SrcWidth, Integer SrcHeight, const void* Bits, const BITMAPINFO& Info,
                      Cardinal, Cardinal Rop) {
  TCall C(Dc);
  if (!C.D) return 0;
  auto Img = ImageOfBits(Info, Bits);
  if (!Img) return 0;
  RecordDib(*C.D, "StretchDIBits", {XDest, YDest, DestWidth, DestHeight, XSrc, YSrc, SrcWidth, SrcHeight, static_cast<Integer>(Rop)},
            Img, Info.bmiHeader.biHeight < 0);
  // Source y counts from the bottom row of a bottom-up DIB.
  const Int64 Top = Info.bmiHeader.biHeight > 0 ? static_cast<Int64>(Img->Height) - YSrc - SrcHeight : YSrc;
  Int64 Dx, Dy, Dw, Dh;
  DeviceRect(*C.D, XDest, YDest, DestWidth, DestHeight, Dx, Dy, Dw, Dh);
  if (!HalftoneBlit(*C.D, Dx, Dy, Dw, Dh, *Img, XSrc, Top, SrcWidth, SrcHeight, Rop))
    BlitImage(*C.D, Dx, Dy, Dw, Dh, *Img, XSrc, Top, SrcWidth, SrcHeight, Rop, ResolveColor(C.D->S.BkColor), nullptr);
  return Img->Height;
}

Integer SetDIBitsToDevice(HDC Dc, Integer XDest, Integer YDest, Cardinal Width, Cardinal Height, Integer XSrc,
                          Integer YSrc, Cardinal StartScan, Cardinal Lines, const void* Bits, const BITMAPINFO& Info,
                          Cardinal) {
  TCall C(Dc);
  // The limits keep the later casts to signed 32-bit numbers in range.
  if (!C.D || Lines == 0 || Lines > 32767 || Width > 32767 || Height > 32767) return 0;
  auto Img = ImageOfBits(Info, Bits, static_cast<Integer>(Lines));
  if (!Img) return 0;
  RecordDib(*C.D, "SetDIBitsToDevice",
            {XDest, YDest, static_cast<Integer>(Width), static_cast<Integer>(Height), XSrc, YSrc,
             static_cast<Integer>(std::min<Cardinal>(StartScan, 0x7FFFFFFF)), static_cast<Integer>(Lines)},
            Img, Info.bmiHeader.biHeight < 0);
  const bool BottomUp = Info.bmiHeader.biHeight > 0;
  // The full height comes from the caller's header, as Img holds only the Lines rows of this band.
  const Integer FullH = std::abs(Info.bmiHeader.biHeight);
  const TPoint P = C.D->ToDevicePoint(XDest, YDest);
  for (Integer J = 0; J < static_cast<Integer>(Height); ++J) {
    // Row J of the destination shows DIB row K (counted from the bottom when bottom-up).
    const Int64 K = BottomUp ? static_cast<Int64>(YSrc) + Height - 1 - J : static_cast<Int64>(YSrc) + J;
    // With a bottom-up DIB, YSrc = 0, Height = 10, StartScan = 4 and Lines = 3, the buffer holds
    // DIB rows 4 to 6. Destination row J = 3 shows K = 6, which is row 2 of the band and image row
    // 3 - 1 - 2 = 0. Rows the band does not hold are skipped, so an image can be delivered in
    // several calls.
    const Int64 InBlock = K - StartScan;
    if (InBlock < 0 || InBlock >= Lines || K >= FullH) continue;
    const Int64 Row = BottomUp ? Lines - 1 - InBlock : InBlock;
    BlitImage(*C.D, P.X, static_cast<Int64>(P.Y) + J, static_cast<Integer>(Width), 1, *Img, XSrc, Row, static_cast<Integer>(Width), 1, SRCCOPY,
              0, nullptr);
  }
  return static_cast<Integer>(Lines);
}

Integer GetDIBits(HDC, HBITMAP Bitmap, Cardinal StartScan, Cardinal Lines, void* Bits, BITMAPINFO& Info, Cardinal) {
  TBitmapObject* B = Bmp(Bitmap);
  if (!B || !B->Image) return 0;
  const TDibImage& Src = *B->Image;
  BITMAPINFOHEADER& H = Info.bmiHeader;
  // A zero bit count asks for the bitmap's own format, so the header is filled in from it. Without
  // a buffer the call ends there; with one it goes on and copies in that format.
  if (H.biBitCount == 0) {
    H.biSize = 40;
    H.biWidth = Src.Width;
    H.biHeight = Src.Height;
    H.biPlanes = 1;
    H.biBitCount = static_cast<Word>(Src.BitCount);
    // Plain 16-bit data means five bits for each channel; six bits of green can only be expressed
    // as bit fields.
    H.biCompression = Src.BitCount == 16 && Src.GreenMask == 0x07E0 ? BI_BITFIELDS : BI_RGB;
    H.biSizeImage = static_cast<Cardinal>(Src.Stride) * static_cast<Cardinal>(Src.Height);
    H.biClrUsed = 0;
    if (!Bits) return 1;
  }
  const Integer Bpp = H.biBitCount;
  if (Bpp != 1 && Bpp != 4 && Bpp != 8 && Bpp != 16 && Bpp != 24 && Bpp != 32) return 0;
  // No scaling is done here: a differing size in the header is replaced by the bitmap's own,
  // keeping only the sign that selects the row order.
  if (H.biWidth != Src.Width || std::abs(H.biHeight) != Src.Height) {
    H.biWidth = Src.Width;
    H.biHeight = H.biHeight < 0 ? -Src.Height : Src.Height;
  }
  auto Out = TDibImage::Create(Src.Width, Src.Height, Bpp);
  // The palette is carried over only at equal depth, where the indices keep their meaning;
  // otherwise the table from Create is used.
  if (Bpp <= 8 && Src.BitCount == Bpp) Out->Colors = Src.Colors;
  if (Bpp == 16 && H.biCompression == BI_BITFIELDS && Info.bmiColors.size() >= 3) {
    Out->RedMask = MaskFromQuad(Info.bmiColors[0]);
    Out->GreenMask = MaskFromQuad(Info.bmiColors[1]);
    Out->BlueMask = MaskFromQuad(Info.bmiColors[2]);
  }
  H.biSizeImage = static_cast<Cardinal>(Out->Stride) * static_cast<Cardinal>(Out->Height);
  if (Bpp <= 8) Info.bmiColors = Out->Colors;
  if (!Bits) return 1;
  // Convert only the wanted scan lines (counted in the DIB's own order).
  const bool TopDown = H.biHeight < 0;
  const Cardinal End = std::min<Cardinal>(StartScan + Lines, static_cast<Cardinal>(Src.Height));
  Integer Copied = 0;
  for (Cardinal K = StartScan; K < End; ++K) {
    const Integer Y = TopDown ? static_cast<Integer>(K) : Src.Height - 1 - static_cast<Integer>(K);
    // Rows of the same layout are copied raw, which keeps palette indices and the fourth byte of
    // 32-bit pixels as they are; otherwise each pixel is converted by way of its colour.
    if (Bpp == Src.BitCount && Src.RedMask == Out->RedMask && Src.GreenMask == Out->GreenMask)
      std::memcpy(Out->Row(Y), Src.Row(Y), static_cast<size_t>(Out->Stride));
    else
      for (Integer X = 0; X < Src.Width; ++X) Out->SetColor(X, Y, Src.GetColor(X, Y));
    // The first requested scan line goes to the start of the buffer, so a caller needs room only
    // for the lines it asks for.
    std::memcpy(static_cast<Byte*>(Bits) + static_cast<size_t>(K - StartScan) * Out->Stride, Out->Row(Y),
                static_cast<size_t>(Out->Stride));
    ++Copied;
  }
  return Copied;
}

Integer SetDIBits(HDC, HBITMAP Bitmap, Cardinal StartScan, Cardinal Lines, const void* Bits, const BITMAPINFO& Info,
                  Cardinal) {
  TBitmapObject* B = Bmp(Bitmap);
  // Returns 0 without touching the bitmap when the handle, the buffer or the line count cannot be
  // used.
  if (!B || !B->Image || !Bits || Lines == 0 || Lines > 32767) return 0;
  auto Img = ImageOfBits(Info, Bits, static_cast<Integer>(Lines));
  if (!Img) return 0;
  TDibImage& Dst = *B->Image;
  const bool TopDown = Info.bmiHeader.biHeight < 0;
  Integer Copied = 0;
  for (Cardinal R = 0; R < Lines; ++R) {
    const Int64 K = static_cast<Int64>(StartScan) + R;  // DIB row in its own order
    const Int64 Y = TopDown ? K : static_cast<Int64>(Dst.Height) - 1 - K;
    // Scan lines that fall outside the bitmap are skipped and are not counted in the result.
    if (Y < 0 || Y >= Dst.Height) continue;
    // R counts through the buffer in the DIB's order, while GetColor counts rows from the top.
    // With three bottom-up lines from StartScan 4 into a bitmap of 10 rows, R = 0 reads image row
    // 2 and writes row 5.
    const Integer SrcY = TopDown ? static_cast<Integer>(R) : Img->Height - 1 - static_cast<Integer>(R);
    // Only the width common to both is written; further columns of the bitmap keep their pixels.
    for (Integer X = 0; X < std::min(Dst.Width, Img->Width); ++X)
      Dst.SetColor(X, static_cast<Integer>(Y), Img->GetColor(X, SrcY));
    ++Copied;
  }
  return Copied;
}
