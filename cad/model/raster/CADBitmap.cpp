// The DIB picture: layout, copy-on-write sharing, drawing, BMP output and
// quarter turns.
#include "cad/model/raster/CADBitmap.h"

#include "cad/model/fonts/ExtFonts.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsErrors.h"

#include <algorithm>
#include <cstring>

namespace {

// Capping both sides keeps the size arithmetic in range: the widest 32-bit row takes 32767 * 4 =
// 131068 bytes, and the largest picture 4294705156 bytes, which still fits the 32-bit size field
// that SaveToStream writes.
constexpr Integer MaxSide = 32767;

// Rounded A * B / C for non-negative B and positive C.
Int64 MulDivRound(Int64 A, Int64 B, Int64 C) {
  // Half of C is added before dividing, and the sign is handled apart because integer division
  // truncates: 1 * 10 / 4 gives (10 + 2) / 4 = 3, and -1 * 10 / 4 gives -3.
  const Int64 P = A * B;
  return P >= 0 ? (P + C / 2) / C : -((-P + C / 2) / C);
}

void PutWord(std::vector<Byte>& B, Word V) {
  B.push_back(Byte(V));
  B.push_back(Byte(V >> 8));
}
void PutLong(std::vector<Byte>& B, Cardinal V) {
  for (int I = 0; I < 4; ++I) B.push_back(Byte(V >> (8 * I)));
}

// Pixel I of a row at Bits bits per pixel, leftmost pixel in the high bits
// of a byte for 1 and 4 bits.
Cardinal GetSmallPixel(const Byte* Row, Integer I, Integer Bits) {
  if (Bits == 1) return (Row[I >> 3] >> (7 - (I & 7))) & 1;
  return (Row[I >> 1] >> ((I & 1) ? 0 : 4)) & 0x0F;
}
// Only sets bits, so the target pixel must be zero beforehand; Rotate starts from a zero-filled
// buffer and writes each pixel once.
void OrSmallPixel(Byte* Row, Integer I, Integer Bits, Cardinal V) {
  if (Bits == 1) Row[I >> 3] |= Byte((V & 1) << (7 - (I & 7)));
  else Row[I >> 1] |= Byte((V & 0x0F) << ((I & 1) ? 0 : 4));
}

}  // namespace

Integer CADBitsPerPixel(TPixelFormat Format) {
  // Indexed by the value of the format, so the entries must keep the order of TPixelFormat. A
  // value outside the table gives 0.
  static const Integer Bits[] = {0, 1, 4, 8, 16, 16, 24, 32, 0};
  const auto I = static_cast<size_t>(Format);
  return I < sizeof(Bits) / sizeof(Bits[0]) ? Bits[I] : 0;
}

TcdBitmap::TcdBitmap() : FImage(std::make_shared<TcdBitmapImage>()) {}
TcdBitmap::~TcdBitmap() = default;

Integer TcdBitmap::BitCount() const { return CADBitsPerPixel(FPixelFormat); }

// Width, height and format must all be set before there are pixels. On a new bitmap the setters
// may come in any order, and the last one makes Reallocate build the buffer.
bool TcdBitmap::Empty() const { return FWidth == 0 || FHeight == 0 || FPixelFormat == pfDevice; }

// Rounds the row up to whole 32-bit units, as GDI expects: 5 pixels of 24 bits are 120 bits, (120
// + 31) / 32 = 4 units, so 16 bytes.
Integer TcdBitmap::RowBytes() const { return ((FWidth * BitCount() + 31) / 32) * 4; }

// Must equal what SaveToStream writes between the 14-byte file header and the pixels, since the
// pixel offset is computed from it: 40 + 4 * 256 = 1064 for 8 bits, and 40 plus three 4-byte masks
// = 52 for bit fields.
Integer TcdBitmap::InfoSize() const {
  const Integer Bits = BitCount();
  if (FPixelFormat >= pf1bit && FPixelFormat <= pf8bit) return 40 + 4 * (1 << Bits);
  if (FImage && FImage->Info.bmiHeader.biCompression == BI_BITFIELDS) return 52;
  return 40;
}

const BITMAPINFO* TcdBitmap::Info() const { return Empty() ? nullptr : &FImage->Info; }
const Byte* TcdBitmap::Bits() const { return Empty() ? nullptr : FImage->Bits.data(); }

Byte* TcdBitmap::ScanLine(Integer Row) {
  if (Empty() || Row < 0 || Row >= FHeight) return nullptr;
  return FImage->Bits.data() + size_t(Row) * size_t(RowBytes());
}

const Byte* TcdBitmap::ScanLine(Integer Row) const {
  if (Empty() || Row < 0 || Row >= FHeight) return nullptr;
  return FImage->Bits.data() + size_t(Row) * size_t(RowBytes());
}

// Rebuilds header, colour table and pixels from FWidth, FHeight and FPixelFormat, which the caller
// must set first. An empty picture ends with a blank header and no pixels.
void TcdBitmap::Reallocate() {
  // Copy on write: a shared image is left to the others.
  if (!FImage || FImage.use_count() > 1) FImage = std::make_shared<TcdBitmapImage>();
  FImage->Info = BITMAPINFO{};
  FImage->Bits.clear();
  FImage->Bits.shrink_to_fit();
  if (!Empty()) {
    BITMAPINFOHEADER& H = FImage->Info.bmiHeader;
    H.biSize = 40;
    H.biWidth = FWidth;
    H.biHeight = -FHeight;
    H.biPlanes = 1;
    H.biBitCount = Word(BitCount());
    if (FPixelFormat >= pf1bit && FPixelFormat <= pf8bit)
      FImage->Info.bmiColors.assign(size_t(1) << BitCount(), RGBQUAD{});
    else if (FPixelFormat == pf16bit) {
      // 5-6-5, which only bit fields describe (the plain 16-bit form is 5-5-5).
      H.biCompression = BI_BITFIELDS;
      // Each mask is a little-endian number in the first bytes of an entry: 0x00, 0xF8 is 0xF800
      // for red, followed by 0x07E0 for green and 0x001F for blue.
      FImage->Info.bmiColors = {RGBQUAD{0x00, 0xF8, 0, 0}, RGBQUAD{0xE0, 0x07, 0, 0}, RGBQUAD{0x1F, 0, 0, 0}};
    }
    // New pixels are zero (black, or colour 0), never left over memory.
    FImage->Bits.assign(size_t(RowBytes()) * size_t(FHeight), 0);
  }
  Changed(this);
}

void TcdBitmap::SetWidth(Integer Value) {
  if (Value < 0 || Value > MaxSide) throw EInvalidGraphic("Bitmap width out of range");
  if (Value == FWidth) return;
  FWidth = Value;
  Reallocate();
}

void TcdBitmap::SetHeight(Integer Value) {
  if (Value < 0 || Value > MaxSide) throw EInvalidGraphic("Bitmap height out of range");
  if (Value == FHeight) return;
  FHeight = Value;
  Reallocate();
}

void TcdBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == pfCustom) throw EInvalidGraphicOperation("Bitmap: a custom pixel format is not supported");
  if (Value == FPixelFormat) return;
  FPixelFormat = Value;
  Reallocate();
}

void TcdBitmap::SetColorTable(const std::vector<RGBQUAD>& Colors) {
  if (Empty() || FPixelFormat > pf8bit) return;
  // The table belongs to the pixels: bitmaps sharing them keep theirs.
  if (FImage.use_count() > 1) FImage = std::make_shared<TcdBitmapImage>(*FImage);
  std::vector<RGBQUAD>& Table = FImage->Info.bmiColors;
  std::copy_n(Colors.begin(), std::min(Colors.size(), Table.size()), Table.begin());
}

void TcdBitmap::CopyFromBitmap(TBitmap* Source) {
  if (!Source) return;
  const TDibImage* Image = Source->Image();
  // pfDevice means there is nothing to copy: a missing image, an empty source or an unlisted bit
  // depth gives an empty picture, not an error.
  TPixelFormat Format = pfDevice;
  if (Image && !Source->Empty()) {
    switch (Image->BitCount) {
      case 1: Format = pf1bit; break;
      case 4: Format = pf4bit; break;
      case 8: Format = pf8bit; break;
      // Both 16-bit layouts have the same depth, so the green mask decides: 0x07E0 is the six-bit
      // green of 5-6-5, and anything else is taken as 5-5-5.
      case 16: Format = Image->GreenMask == 0x07E0 ? pf16bit : pf15bit; break;
      case 24: Format = pf24bit; break;
      case 32: Format = pf32bit; break;
      default: Format = pfDevice; break;
    }
  }
  // Keep the old picture until the new size is known to be acceptable.
  const Integer W = Format == pfDevice ? 0 : Source->Width();
  const Integer H = Format == pfDevice ? 0 : Source->Height();
  if (W > MaxSide || H > MaxSide) throw EInvalidGraphic("Bitmap size out of range");
  FWidth = W;
  FHeight = H;
  FPixelFormat = Format;
  FRasterOp = SRCCOPY;
  Reallocate();
  if (Empty()) return;
  if (Format <= pf8bit) SetColorTable(Image->Colors);
  const size_t Row = size_t(RowBytes());
  const size_t Have = size_t(Image->Stride);
  // Reallocate gave this bitmap an image of its own, so these writes do not reach other bitmaps.
  // If the source stride is shorter, the rest of the row stays zero.
  for (Integer Y = 0; Y < FHeight; ++Y)
    std::memcpy(ScanLine(Y), Source->ScanLine(Y), std::min(Row, Have));
  Changed(this);
}

void TcdBitmap::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TcdBitmap*>(Source)) {
    if (Other == this) return;
    // Only the pointer is shared, without copying pixels. Size and format are held outside the
    // image, so they have to travel with it.
    FImage = Other->FImage;
    FWidth = Other->FWidth;
    FHeight = Other->FHeight;
    FRasterOp = Other->FRasterOp;
    FPixelFormat = Other->FPixelFormat;
    Changed(this);
    return;
  }
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Source)) {
    CopyFromBitmap(Bitmap);
    return;
  }
  TGraphic::Assign(Source);
}

void TcdBitmap::AssignTo(TPersistent* Dest) {
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Dest)) {
    DrawGraphicIntoBitmap(this, Bitmap);
    return;
  }
  TGraphic::AssignTo(Dest);
}

void TcdBitmap::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (Empty() || !Canvas) return;
  HDC Dc = Canvas->Handle();
  TRect Clip;
  if (GetClipBox(Dc, &Clip) == NULLREGION || Clip.Right <= Clip.Left || Clip.Bottom <= Clip.Top) return;
  const Int64 RW = Int64(Rect.Right) - Rect.Left, RH = Int64(Rect.Bottom) - Rect.Top;
  if (RW <= 0 || RH <= 0) return;
  const Int64 VL = std::max<Int64>(Rect.Left, Clip.Left), VT = std::max<Int64>(Rect.Top, Clip.Top);
  const Int64 VR = std::min<Int64>(Rect.Right, Clip.Right), VB = std::min<Int64>(Rect.Bottom, Clip.Bottom);
  if (VR <= VL || VB <= VT) return;
  // The source pixels that reach the visible part, widened by one pixel on
  // each side within the bitmap so that the edges of the blit fall outside
  // the clip box; and their exact place in the destination.
  Int64 SX0 = (VL - Rect.Left) * FWidth / RW, SY0 = (VT - Rect.Top) * FHeight / RH;
  // The far ends round up so that a partly visible pixel is included. For 10 pixels drawn over
  // 0..1000 with a clip of 250..350, SX0 is 2 and SX1 is (3500 + 999) / 1000 = 4, widened below to
  // 1 and 5.
  Int64 SX1 = ((VR - Rect.Left) * FWidth + RW - 1) / RW, SY1 = ((VB - Rect.Top) * FHeight + RH - 1) / RH;
  if (SX0 > 0) --SX0;
  if (SY0 > 0) --SY0;
  if (SX1 < FWidth) ++SX1;
  if (SY1 < FHeight) ++SY1;
  // Computed from whole source pixels instead of the clip edges, so the scale stays the same
  // whichever part is visible: in that example the blit runs from 100 to 500, still 100 units per
  // pixel.
  const Int64 DL = Rect.Left + MulDivRound(SX0, RW, FWidth), DT = Rect.Top + MulDivRound(SY0, RH, FHeight);
  const Int64 DR = Rect.Left + MulDivRound(SX1, RW, FWidth), DB = Rect.Top + MulDivRound(SY1, RH, FHeight);
  HGDIOBJ OldBrush = nullptr;
  // Other raster operations may mix in the brush selected in the canvas; a black one makes the
  // result independent of what was there. The old brush is put back after the blit.
  if (FRasterOp != SRCCOPY) OldBrush = SelectObject(Dc, GetStockObject(BLACK_BRUSH));
  // Rows are top-down: the source y counts from the top row.
  StretchDIBits(Dc, Integer(DL), Integer(DT), Integer(DR - DL), Integer(DB - DT), Integer(SX0), Integer(SY0),
                Integer(SX1 - SX0), Integer(SY1 - SY0), FImage->Bits.data(), FImage->Info, DIB_RGB_COLORS, FRasterOp);
  if (OldBrush) SelectObject(Dc, OldBrush);
}

void TcdBitmap::SaveToStream(TStream* Stream) {
  if (Empty()) throw EInvalidGraphic("Bitmap: an empty picture cannot be saved");
  const Integer Info = InfoSize();
  const Cardinal Offset = Cardinal(14 + Info);
  const size_t Size = size_t(RowBytes()) * size_t(FHeight);
  std::vector<Byte> Head;
  Head.reserve(size_t(Offset));
  PutWord(Head, 19778);  // "BM"
  PutLong(Head, Cardinal(Size + Offset));
  PutLong(Head, 0);
  PutLong(Head, Offset);
  const BITMAPINFOHEADER& H = FImage->Info.bmiHeader;
  PutLong(Head, H.biSize);
  PutLong(Head, Cardinal(H.biWidth));
  PutLong(Head, Cardinal(H.biHeight));
  PutWord(Head, H.biPlanes);
  PutWord(Head, H.biBitCount);
  PutLong(Head, H.biCompression);
  PutLong(Head, H.biSizeImage);
  PutLong(Head, Cardinal(H.biXPelsPerMeter));
  PutLong(Head, Cardinal(H.biYPelsPerMeter));
  PutLong(Head, H.biClrUsed);
  PutLong(Head, H.biClrImportant);
  // A mask goes out as one number whose top byte is zero, a colour as its four bytes in blue,
  // green, red, reserved order.
  if (H.biCompression == BI_BITFIELDS) {
    for (const RGBQUAD& Q : FImage->Info.bmiColors)
      PutLong(Head, Cardinal(Q.rgbBlue) | Cardinal(Q.rgbGreen) << 8 | Cardinal(Q.rgbRed) << 16);
  } else {
    for (const RGBQUAD& Q : FImage->Info.bmiColors) {
      Head.push_back(Q.rgbBlue);
      Head.push_back(Q.rgbGreen);
      Head.push_back(Q.rgbRed);
      Head.push_back(Q.rgbReserved);
    }
  }
  Stream->WriteBuffer(Head.data(), Int64(Head.size()));
  Stream->WriteBuffer(FImage->Bits.data(), Int64(Size));
}

// Decoding goes into a temporary bitmap, so an exception while reading leaves the present picture
// as it was.
void TcdBitmap::LoadFromStream(TStream* Stream) {
  TBitmap Temporary;
  Temporary.LoadFromStream(Stream);
  CopyFromBitmap(&Temporary);
}

void TcdBitmap::LoadFromClipboardFormat(Word, NativeUInt, HPALETTE) {
  throw EInvalidGraphicOperation("Not implemented");
}

void TcdBitmap::SaveToClipboardFormat(Word& Format, NativeUInt& Data, HPALETTE& Palette) {
  LoadFromClipboardFormat(Format, Data, Palette);
}

void TcdBitmap::Rotate(Integer Angle) {
  // The division truncates and the mask folds the turns into 0..3, negative ones included: -90
  // gives -1 & 3 = 3, 450 gives 5 & 3 = 1, and 135 counts as 90.
  const Integer Q = (Angle / 90) & 3;
  if (Q == 0 || Empty()) return;
  const Integer W = FWidth, H = FHeight, Bits = BitCount();
  const Integer NW = Q == 2 ? W : H, NH = Q == 2 ? H : W;
  const Integer NewRow = ((NW * Bits + 31) / 32) * 4, OldRow = RowBytes();
  // The result is built aside because source pixels are still read while target rows are written.
  // FImage changes only after the last row, so an exception from the progress handler leaves the
  // picture intact.
  std::vector<Byte> Out(size_t(NewRow) * size_t(NH), 0);
  const Byte* Src = FImage->Bits.data();
  const Integer Size = Bits / 8;  // bytes per pixel from 8 bits on
  for (Integer K = 0; K < NH; ++K) {
    // The handler runs before each output row and must leave this bitmap's size, format and image
    // alone, as Src and the sizes were taken beforehand.
    if (FOnRowProgress) FOnRowProgress(this);
    Byte* Target = Out.data() + size_t(K) * size_t(NewRow);
    for (Integer J = 0; J < NW; ++J) {
      // New pixel (J, K) comes from source (X, Y).
      Integer X, Y;
      if (Q == 1) {  // a quarter turn counter-clockwise: the right edge becomes the top row
        // A picture 3 wide and 2 high becomes 2 wide and 3 high: new pixel (0, 0) comes from (2,
        // 0), and (1, 0) from (2, 1).
        X = W - 1 - K;
        Y = J;
      } else if (Q == 3) {  // clockwise: the left edge, read bottom-up, becomes the top row
        X = K;
        Y = H - 1 - J;
      } else {  // a half turn
        X = W - 1 - J;
        Y = H - 1 - K;
      }
      const Byte* Row = Src + size_t(Y) * size_t(OldRow);
      if (Bits < 8) OrSmallPixel(Target, J, Bits, GetSmallPixel(Row, X, Bits));
      else std::memcpy(Target + size_t(J) * size_t(Size), Row + size_t(X) * size_t(Size), size_t(Size));
    }
  }
  // The pixels change: a shared image is left to the bitmaps that share it.
  if (FImage.use_count() > 1) FImage = std::make_shared<TcdBitmapImage>(*FImage);
  FImage->Bits = std::move(Out);
  FWidth = NW;
  FHeight = NH;
  FImage->Info.bmiHeader.biWidth = NW;
  FImage->Info.bmiHeader.biHeight = -NH;
  Changed(this);
}
