// TBitmap with its BMP files, and TIcon with ICO files. Both readers take
// bytes from outside: every size, offset and count is checked against the
// data before it is used.
#include "platform/graphics/Graphics.h"

#include "platform/graphics/qt_Gdi.h"
#include "platform/classes/ByteReader.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Pictures beyond this many bytes of pixels are refused rather than allocated.
constexpr size_t MaxPixelBytes = size_t(256) << 20;

// Appends the low 16 bits of V, low byte first, so 0x1234 becomes the bytes 34 12. Higher bits are
// dropped.
void Put16(std::vector<Byte>& B, Cardinal V) {
  B.push_back(static_cast<Byte>(V));
  B.push_back(static_cast<Byte>(V >> 8));
}
// Appends all 32 bits, low byte first. Signed values come in through a cast to Cardinal and keep
// their two's complement bits.
void Put32(std::vector<Byte>& B, Cardinal V) {
  for (int I = 0; I < 4; ++I) B.push_back(static_cast<Byte>(V >> (8 * I)));
}

// R serves only to raise the error under the caller's own label. The sides are bounded first,
// which keeps the cast to Integer exact and the product below within 64 bits.
void CheckPixelBytes(const TByteReader& R, Int64 Width, Int64 Height, Integer Bpp) {
  if (Width <= 0 || Height <= 0 || Width > 32767 || Height > 32767)
    R.Fail("size " + std::to_string(Width) + " x " + std::to_string(Height) + " outside 1..32767");
  // A bit count of 0 is counted as 1 so that the row size is never worked out from nothing. For
  // example, 32767 x 32767 at 24 bits passes the side check but needs about 3 GB and is refused
  // here.
  const UInt64 Bytes = static_cast<UInt64>(DibRowBytes(static_cast<Integer>(Width), std::max(Bpp, 1))) * static_cast<UInt64>(Height);
  if (Bytes > MaxPixelBytes) R.Fail("picture of " + std::to_string(Bytes) + " bytes is too large");
}

// At 16 and 32 bits the depth alone does not settle the format, the channel masks do. Unmatched
// masks give pfCustom, a value that can describe a loaded picture but that SetPixelFormat refuses
// as a request.
TPixelFormat FormatOf(const TDibImage& I) {
  switch (I.BitCount) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16:
      if (I.RedMask == 0x7C00 && I.GreenMask == 0x03E0 && I.BlueMask == 0x001F) return pf15bit;
      if (I.RedMask == 0xF800 && I.GreenMask == 0x07E0 && I.BlueMask == 0x001F) return pf16bit;
      return pfCustom;
    case 24: return pf24bit;
    default:
      return I.RedMask == 0xFF0000 && I.GreenMask == 0xFF00 && I.BlueMask == 0xFF ? pf32bit : pfCustom;
  }
}

}  // namespace

// --- BMP files --------------------------------------------------------------

std::shared_ptr<TDibImage> ReadBmp(const Byte* Data, size_t Size, TBmpInfo* Info) {
  const TByteReader R(Data, Size, "BMP image", RaiseInvalidGraphic);
  // 14 bytes of file header plus the smallest info header, 12 bytes. This also covers the direct
  // look at Data[0] and Data[1] below.
  if (Size < 14 + 12) R.Fail("file of " + std::to_string(Size) + " bytes is too short");
  if (Data[0] != 'B' || Data[1] != 'M') R.Fail("no BM signature");
  const Cardinal OffBits = R.U32(10);
  const Cardinal HeaderSize = R.U32(14);
  BITMAPINFOHEADER H;
  std::vector<RGBQUAD> Colors;
  size_t At = 14;
  bool Core = false;
  // The 12-byte header has unsigned 16-bit sizes, so its height cannot be negative, and its colour
  // table uses three bytes per entry instead of four.
  if (HeaderSize == 12) {
    Core = true;
    H.biWidth = static_cast<Integer>(R.U16(18));
    H.biHeight = static_cast<Integer>(R.U16(20));
    H.biPlanes = static_cast<Word>(R.U16(22));
    H.biBitCount = static_cast<Word>(R.U16(24));
    At += 12;
  } else if (HeaderSize >= 40 && HeaderSize <= 124) {
    R.Need(14, HeaderSize);
    H.biWidth = R.S32(18);
    H.biHeight = R.S32(22);
    H.biPlanes = static_cast<Word>(R.U16(26));
    H.biBitCount = static_cast<Word>(R.U16(28));
    H.biCompression = R.U32(30);
    H.biSizeImage = R.U32(34);
    H.biXPelsPerMeter = R.S32(38);
    H.biYPelsPerMeter = R.S32(42);
    H.biClrUsed = R.U32(46);
    H.biClrImportant = R.U32(50);
    At += HeaderSize;
  } else {
    R.Fail("info header of " + std::to_string(HeaderSize) + " bytes is not supported");
  }
  // A negative height marks rows stored top-down. The smallest Integer has no positive counterpart
  // in its own type, so it is turned away before anything takes its magnitude.
  if (H.biHeight == std::numeric_limits<Integer>::min()) R.Fail("height out of range");
  // Only the magnitude is checked for size. H keeps the sign, because ImageFromDib still needs to
  // know the row order.
  const Int64 Height = H.biHeight < 0 ? -static_cast<Int64>(H.biHeight) : H.biHeight;
  CheckPixelBytes(R, H.biWidth, Height, H.biBitCount);
  if (H.biCompression == BI_BITFIELDS) {
    // The masks sit inside a longer header, or right after a 40-byte one.
    const size_t MaskAt = HeaderSize >= 52 ? 14 + 40 : At;
    for (int I = 0; I < 3; ++I) {
      // The three masks travel to ImageFromDib in the colour list, each split into bytes with the
      // lowest first. A red mask of 0xF800 becomes the entry {0x00, 0xF8, 0x00, 0x00}.
      const Cardinal M = R.U32(MaskAt + 4 * I);
      Colors.push_back({static_cast<Byte>(M), static_cast<Byte>(M >> 8), static_cast<Byte>(M >> 16), static_cast<Byte>(M >> 24)});
    }
    // With a 40-byte header the masks start at 54 and the pixels can start no earlier than 66. In
    // a header of 52 bytes or more the masks are already counted in HeaderSize, so At stays.
    if (HeaderSize < 52) At += 12;
  } else if (H.biBitCount <= 8) {
    const Cardinal Max = 1u << H.biBitCount;
    // A count of 0 stands for a full table, and the 12-byte header has no count at all. At 4 bits
    // both cases give 16 entries.
    Cardinal N = Core || H.biClrUsed == 0 ? Max : H.biClrUsed;
    if (N > 256) R.Fail(std::to_string(N) + " colour table entries announced, at most 256");
    const size_t Entry = Core ? 3 : 4;
    const Byte* Table = R.Block(At, N * Entry);
    for (Cardinal I = 0; I < N; ++I) {
      const Byte* E = Table + I * Entry;
      Colors.push_back({E[0], E[1], E[2], 0});
    }
    // At must pass every entry the file announced, even those dropped next. A 4-bit file with 256
    // entries moves At by 1024 bytes but keeps only the 16 colours a pixel can address.
    At += N * Entry;
    if (N > Max) Colors.resize(Max);
  }
  // Pixel data where the file header says, unless that points nowhere sensible.
  size_t Offset = OffBits;
  // At is where the headers, masks and table end, and so the natural start of the pixels. It
  // replaces an offset that points into the headers or past the end of the file.
  if (Offset < 14 + static_cast<size_t>(HeaderSize) || Offset >= Size) Offset = At;
  // The fallback may itself land at the end of the data, so the test is repeated. After it, Size -
  // Offset is at least 1.
  if (Offset >= Size) R.Fail("no pixel data");
  std::string Error;
  auto Image = gdi::ImageFromDib(H, Colors, R.Block(Offset, Size - Offset), Size - Offset, Error);
  if (!Image) R.Fail(Error);
  // Info is optional and is filled only after decoding has succeeded. A caller never sees values
  // from a refused file.
  if (Info) {
    Info->XPelsPerMeter = H.biXPelsPerMeter;
    Info->YPelsPerMeter = H.biYPelsPerMeter;
    Info->ClrImportant = H.biClrImportant;
    Info->Compression = H.biCompression;
  }
  return Image;
}

// Lays out the file header, a 40-byte info header, then either masks or a colour table, then the
// rows. Masks and table never occur together, since masks belong to 16 and 32 bits and the table
// to 8 bits or fewer.
std::vector<Byte> WriteBmp(const TDibImage& I, const TBmpInfo& Info) {
  // Uncompressed BMP data implies 5-5-5 at 16 bits and 8-8-8 at 32 bits. Other masks must be
  // written out, or a reader would take the channels from the wrong bits.
  const bool Fields = (I.BitCount == 16 && !(I.RedMask == 0x7C00 && I.GreenMask == 0x03E0 && I.BlueMask == 0x1F)) ||
                      (I.BitCount == 32 && !(I.RedMask == 0xFF0000 && I.GreenMask == 0xFF00 && I.BlueMask == 0xFF));
  const size_t Palette = I.BitCount <= 8 ? I.Colors.size() : 0;
  // This is also the pixel offset stored in the file header. An 8-bit picture with 256 colours
  // gives 14 + 40 + 1024 = 1078, and at 10 x 10 its rows of 12 bytes add 120.
  const size_t HeaderBytes = 14 + 40 + (Fields ? 12 : 0) + 4 * Palette;
  const size_t Stride = static_cast<size_t>(DibRowBytes(I.Width, I.BitCount));
  const size_t ImageBytes = Stride * static_cast<size_t>(I.Height);
  std::vector<Byte> B;
  B.reserve(HeaderBytes + ImageBytes);
  B.push_back('B');
  B.push_back('M');
  Put32(B, static_cast<Cardinal>(HeaderBytes + ImageBytes));
  // Two reserved 16-bit fields, written as one zero.
  Put32(B, 0);
  Put32(B, static_cast<Cardinal>(HeaderBytes));
  Put32(B, 40);
  Put32(B, static_cast<Cardinal>(I.Width));
  Put32(B, static_cast<Cardinal>(I.Height));
  Put16(B, 1);
  Put16(B, static_cast<Cardinal>(I.BitCount));
  Put32(B, Fields ? BI_BITFIELDS : BI_RGB);
  Put32(B, static_cast<Cardinal>(ImageBytes));
  Put32(B, static_cast<Cardinal>(Info.XPelsPerMeter));
  Put32(B, static_cast<Cardinal>(Info.YPelsPerMeter));
  // The number of colours used must equal the entries written below, because a reader finds the
  // end of the table from it. It is 0 for depths without a table.
  Put32(B, static_cast<Cardinal>(Palette));
  Put32(B, Info.ClrImportant);
  if (Fields) {
    Put32(B, I.RedMask);
    Put32(B, I.GreenMask);
    Put32(B, I.BlueMask);
  }
  for (size_t K = 0; K < Palette; ++K) {
    B.push_back(I.Colors[K].rgbBlue);
    B.push_back(I.Colors[K].rgbGreen);
    B.push_back(I.Colors[K].rgbRed);
    B.push_back(0);
  }
  // The height was written as a positive number, which means bottom-up rows, so the last row goes
  // first.
  for (Integer Y = I.Height - 1; Y >= 0; --Y) {
    const Byte* Row = I.Row(Y);
    B.insert(B.end(), Row, Row + std::min<size_t>(Stride, static_cast<size_t>(I.Stride)));
  }
  return B;
}

// --- ICO files --------------------------------------------------------------

std::shared_ptr<TDibImage> ReadIco(const Byte* Data, size_t Size) {
  // Picks one image from the directory and returns it as 32 bits with alpha, whatever its stored
  // form. An embedded PNG brings its own alpha. A DIB takes alpha from its fourth byte, from the
  // one-bit mask, or is opaque.
  const TByteReader R(Data, Size, "Icon image", RaiseInvalidGraphic);
  if (Size < 6) R.Fail("file of " + std::to_string(Size) + " bytes is too short");
  // Type 1 is an icon and type 2 a cursor. Both go through the same code.
  const Cardinal Type = R.U16(2), Count = R.U16(4);
  if (R.U16(0) != 0 || (Type != 1 && Type != 2)) R.Fail("not an icon file");
  // Each directory entry takes 16 bytes after the 6-byte header, so a file of 54 bytes can hold at
  // most 3. Once this holds, every entry read in the loop lies within the data.
  if (Count == 0 || Count > (Size - 6) / 16) R.Fail(std::to_string(Count) + " images announced, the file is too short");
  // The largest image, and among equal sizes the deepest.
  Integer Best = -1;
  UInt64 BestScore = 0;
  for (Cardinal K = 0; K < Count; ++K) {
    const size_t E = 6 + 16 * K;
    // The directory stores each side in one byte, where 0 stands for 256.
    const Cardinal W = R.U8(E) ? R.U8(E) : 256, H = R.U8(E + 1) ? R.U8(E + 1) : 256;
    const Cardinal Bytes = R.U32(E + 8), Offset = R.U32(E + 12);
    // Offset is compared first so that Size - Offset cannot go below zero, and subtracting avoids
    // a sum that could wrap. A bad entry is skipped rather than fatal, so another image can still
    // be used.
    if (Offset >= Size || Bytes > Size - Offset || Bytes < 16) continue;
    // Area sits above the low 8 bits and depth is capped at 255, so depth only breaks ties. 32 x
    // 32 scores 262176 at 32 bits and 262152 at 8 bits, while 16 x 16 at 32 bits scores 65568.
    const UInt64 Score = (static_cast<UInt64>(W) * H << 8) + std::min<Cardinal>(R.U16(E + 6), 255);
    // The strict comparison keeps the earlier entry when two score the same.
    if (Best < 0 || Score > BestScore) {
      Best = static_cast<Integer>(K);
      BestScore = Score;
    }
  }
  if (Best < 0) R.Fail("no image lies within the file");
  const size_t E = 6 + 16 * static_cast<size_t>(Best);
  const size_t Offset = R.U32(E + 12), Bytes = R.U32(E + 8);
  // From here on, offsets count from the start of the chosen image, and reads are held to its own
  // bytes instead of the whole file.
  const TByteReader Img = R.Part(Offset, Bytes);
  static const Byte PngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (Bytes >= 8 && std::memcmp(Img.Block(0, 8), PngSig, 8) == 0) {
    const Cardinal W = Img.U32(16), H = Img.U32(20);
    // PNG stores its sizes high byte first, while U32 reads low byte first. A width of 256 arrives
    // as 0x00010000 and is turned back into 0x00000100.
    const auto Be = [](Cardinal V) { return (V >> 24) | ((V >> 8) & 0xFF00) | ((V << 8) & 0xFF0000) | (V << 24); };
    // The size is judged from the PNG header before decoding, so a few bytes that announce a huge
    // picture do not lead to a huge decode.
    if (Bytes < 24 || Be(W) == 0 || Be(H) == 0 || Be(W) > 1024 || Be(H) > 1024) Img.Fail("PNG image size out of range");
    gdi::EnsureGuiApplication();
    QImage Q = QImage::fromData(Img.Block(0, Bytes), static_cast<int>(Bytes), "PNG");
    if (Q.isNull()) Img.Fail("embedded PNG image does not decode");
    // On a little-endian machine ARGB32 pixels lie in memory as blue, green, red, alpha, not
    // premultiplied. That is the byte order the DIB branch below writes too, so rows can be copied
    // whole.
    Q = Q.convertToFormat(QImage::Format_ARGB32);
    auto Out = TDibImage::Create(Q.width(), Q.height(), 32);
    Out->AlphaUsed = true;
    for (int Y = 0; Y < Q.height(); ++Y) std::memcpy(Out->Row(Y), Q.constScanLine(Y), static_cast<size_t>(Q.width()) * 4);
    return Out;
  }
  const Cardinal HeaderSize = Img.U32(0);
  if (HeaderSize < 40 || HeaderSize > Bytes) Img.Fail("image header of " + std::to_string(HeaderSize) + " bytes");
  BITMAPINFOHEADER H;
  H.biWidth = Img.S32(4);
  // The stored height covers the colour rows and the mask rows together, so a 32 x 32 icon says
  // 64. Values of 1 or less are refused because half of them would leave no rows.
  const Integer Doubled = Img.S32(8);
  H.biBitCount = static_cast<Word>(Img.U16(14));
  H.biCompression = Img.U32(16);
  H.biClrUsed = Img.U32(32);
  if (Doubled <= 1 || Doubled > 2 * 32767) Img.Fail("image height " + std::to_string(Doubled) + " out of range");
  H.biHeight = Doubled / 2;  // the colour image and its mask
  // Icons are small; anything larger than this is not an icon.
  if (H.biWidth <= 0 || H.biWidth > 1024 || H.biHeight > 1024)
    Img.Fail("icon size " + std::to_string(H.biWidth) + " x " + std::to_string(H.biHeight) + " outside 1..1024");
  // Both sides are already within 1024, so what this can still refuse is an outsized bit count.
  CheckPixelBytes(Img, H.biWidth, H.biHeight, H.biBitCount);
  std::vector<RGBQUAD> Colors;
  size_t At = HeaderSize;
  if (H.biBitCount <= 8) {
    const Cardinal N = H.biClrUsed ? H.biClrUsed : (1u << H.biBitCount);
    if (N > 256) Img.Fail(std::to_string(N) + " colour table entries announced, at most 256");
    const Byte* Table = Img.Block(At, 4 * N);
    for (Cardinal K = 0; K < N; ++K) Colors.push_back({Table[4 * K], Table[4 * K + 1], Table[4 * K + 2], 0});
    At += 4 * N;
  } else if (H.biCompression == BI_BITFIELDS) {
    for (int K = 0; K < 3; ++K) {
      const Cardinal M = Img.U32(At + 4 * K);
      Colors.push_back({static_cast<Byte>(M), static_cast<Byte>(M >> 8), static_cast<Byte>(M >> 16), static_cast<Byte>(M >> 24)});
    }
    At += 12;
  }
  if (At >= Bytes) Img.Fail("no pixel data");
  std::string Error;
  // The data handed over still has the mask behind the colour rows. The halved height in H is what
  // limits decoding to the colour part.
  auto Colour = gdi::ImageFromDib(H, Colors, Img.Block(At, Bytes - At), Bytes - At, Error);
  if (!Colour) Img.Fail(Error);
  const Integer W = Colour->Width, Ht = Colour->Height;
  // The mask follows the colour rows directly. At 32 x 32 and 4 bits, the colour rows take 16 * 32
  // = 512 bytes and the mask 4 * 32 = 128.
  const size_t ColourBytes = static_cast<size_t>(DibRowBytes(W, H.biBitCount)) * static_cast<size_t>(Ht);
  const size_t MaskStride = static_cast<size_t>(DibRowBytes(W, 1));
  // The position of the mask can be computed only for uncompressed rows. The second comparison
  // relies on the first, which keeps its subtraction from going below zero. Without a mask the
  // icon is still accepted.
  const bool HasMask = H.biCompression == BI_RGB && ColourBytes <= Bytes - At &&
                       MaskStride * static_cast<size_t>(Ht) <= Bytes - At - ColourBytes;
  const Byte* Mask = HasMask ? Img.Block(At + ColourBytes, MaskStride * static_cast<size_t>(Ht)) : nullptr;
  auto Out = TDibImage::Create(W, Ht, 32);
  Out->AlphaUsed = true;
  bool AnyAlpha = false;
  // Some 32-bit icons leave the fourth byte at zero throughout. Taken as alpha that would make the
  // whole icon invisible, so a single non-zero value is required before the byte counts as alpha.
  if (H.biBitCount == 32)
    for (Integer Y = 0; Y < Ht && !AnyAlpha; ++Y)
      for (Integer X = 0; X < W; ++X) AnyAlpha |= Colour->Row(Y)[4 * X + 3] != 0;
  for (Integer Y = 0; Y < Ht; ++Y) {
    Byte* Row = Out->Row(Y);
    // The mask's rows are bottom-up like the colour image's.
    const Byte* MaskRow = Mask ? Mask + MaskStride * static_cast<size_t>(Ht - 1 - Y) : nullptr;
    for (Integer X = 0; X < W; ++X) {
      // GetColor resolves palette indexes and channel masks, so every source depth ends up in the
      // same blue, green, red order.
      const COLORREF C = Colour->GetColor(X, Y);
      Row[4 * X] = GetBValue(C);
      Row[4 * X + 1] = GetGValue(C);
      Row[4 * X + 2] = GetRValue(C);
      Byte A = 255;
      // Real alpha wins over the mask. In the mask a set bit means transparent, and the leftmost
      // pixel is the highest bit: X = 10 looks at byte 1, bit 5.
      if (AnyAlpha) A = Colour->Row(Y)[4 * X + 3];
      else if (MaskRow && ((MaskRow[X / 8] >> (7 - (X & 7))) & 1)) A = 0;
      Row[4 * X + 3] = A;
    }
  }
  return Out;
}

// --- TBitmap ----------------------------------------------------------------

TBitmap::TBitmap() = default;

TBitmap::TBitmap(Integer Width, Integer Height) { SetSize(Width, Height); }

// The canvas goes first, because GDI does not delete a bitmap that is still selected into a device
// context.
TBitmap::~TBitmap() {
  CloseCanvas();
  FCanvas.reset();
  if (FHandle) DeleteObject(FHandle);
  if (FPalette) DeleteObject(FPalette);
}

// The canvas lets go of the context before it is deleted, and the original bitmap is selected back
// to free FHandle. The TCanvas object survives, so pointers to it stay valid and Canvas() can give
// it a new context.
void TBitmap::CloseCanvas() {
  if (!FCanvasDc) return;
  if (FCanvas) FCanvas->SetHandle(nullptr);
  if (FCanvasOldBitmap) SelectObject(FCanvasDc, FCanvasOldBitmap);
  DeleteDC(FCanvasDc);
  FCanvasDc = nullptr;
  FCanvasOldBitmap = nullptr;
}

// Gives up only the device context. Picture and handle stay, and the next call to Canvas() opens a
// context again.
void TBitmap::Dormant() { CloseCanvas(); }

// The common end of loading, resizing, format changes and assignment: image, handle and size are
// replaced together and Changed is called last. It leaves FPixelFormat alone, so callers set that
// beforehand. A null image makes the bitmap empty.
void TBitmap::AdoptImage(std::shared_ptr<TDibImage> Image) {
  // The old bitmap must leave the context before DeleteObject. A non-null FCanvasOldBitmap is the
  // sign that FHandle is currently selected.
  if (FCanvasDc && FCanvasOldBitmap) {
    SelectObject(FCanvasDc, FCanvasOldBitmap);
    FCanvasOldBitmap = nullptr;
  }
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
  FImage = std::move(Image);
  FWidth = FImage ? FImage->Width : 0;
  FHeight = FImage ? FImage->Height : 0;
  if (FImage && FWidth > 0 && FHeight > 0) {
    FHandle = CreateBitmapFromImage(FImage);
    // An open context stays open and receives the new bitmap, so a canvas already handed out draws
    // on the new picture.
    if (FCanvasDc) FCanvasOldBitmap = SelectObject(FCanvasDc, FHandle);
  }
  if (FCanvas) FCanvas->Refresh();
  // The palette was made for the previous picture. Palette() builds a new one from the new colour
  // table when asked.
  if (FPalette) {
    DeleteObject(FPalette);
    FPalette = nullptr;
  }
  Changed(this);
}

// Builds a white image and copies into its top left corner the part of From that fits. From may be
// the current FImage, so it has to stay alive until AdoptImage at the end.
void TBitmap::NewImage(Integer Width, Integer Height, Integer BitCount, const TDibImage* From) {
  if (Width < 0 || Height < 0) throw EInvalidGraphic("bitmap size " + std::to_string(Width) + " x " + std::to_string(Height));
  auto I = TDibImage::Create(Width, Height, BitCount);
  // 15-bit and 16-bit formats both arrive with a BitCount of 16. Only FPixelFormat tells them
  // apart, which is why SetPixelFormat stores it before calling.
  if (FPixelFormat == pf16bit) {
    I->RedMask = 0xF800;
    I->GreenMask = 0x07E0;
    I->BlueMask = 0x001F;
  }
  if (BitCount > 8) {
    std::fill(I->Bits.begin(), I->Bits.end(), Byte(0xFF));
  } else {
    // White is the last entry of every default table.
    const Integer White = I->NearestIndex(0xFFFFFF);
    // The index is repeated across the byte: once at 8 bits, twice at 4 bits (15 * 0x11 = 0xFF),
    // eight times at 1 bit.
    Byte Fill = static_cast<Byte>(White);
    if (BitCount == 4) Fill = static_cast<Byte>(White * 0x11);
    if (BitCount == 1) Fill = White ? 0xFF : 0x00;
    std::fill(I->Bits.begin(), I->Bits.end(), Fill);
  }
  if (From) {
    // With the table carried over, equal indexes keep meaning equal colours, which the plain copy
    // of 8-bit rows below depends on.
    if (From->BitCount <= 8 && BitCount == From->BitCount) I->Colors = From->Colors;
    const Integer W = std::min(Width, From->Width), H = std::min(Height, From->Height);
    // Below 8 bits a row may end inside a byte, and W * BitCount / 8 would lose the rest: three
    // 4-bit pixels are 12 bits, but the division gives 1 byte. Those depths go pixel by pixel.
    const bool Same = From->BitCount == BitCount && From->RedMask == I->RedMask && From->GreenMask == I->GreenMask &&
                      From->BlueMask == I->BlueMask && BitCount >= 8;
    auto Standard32 = [](const TDibImage& D) {
      return D.BitCount == 32 && D.RedMask == 0xFF0000 && D.GreenMask == 0xFF00 && D.BlueMask == 0xFF;
    };
    // 24 bits to standard 32 and back: the colour bytes move as they are
    // (SetColor's alpha byte included).
    const bool Widen = From->BitCount == 24 && Standard32(*I), Narrow = Standard32(*From) && BitCount == 24;
    const Byte Alpha = I->AlphaUsed ? 255 : 0;
    // A picture with no columns has no rows to copy (its rows are null).
    for (Integer Y = 0; W > 0 && Y < H; ++Y) {
      if (Same) {
        std::memcpy(I->Row(Y), From->Row(Y), static_cast<size_t>(W) * BitCount / 8);
      } else if (Widen || Narrow) {
        const Byte* P = From->Row(Y);
        Byte* Q = I->Row(Y);
        const Integer In = Widen ? 3 : 4, Out = Widen ? 4 : 3;
        for (Integer X = 0; X < W; ++X, P += In, Q += Out) {
          Q[0] = P[0];
          Q[1] = P[1];
          Q[2] = P[2];
          if (Widen) Q[3] = Alpha;
        }
      } else {
        // The general path converts through a colour value, which also finds the nearest entry
        // when the target has a table.
        for (Integer X = 0; X < W; ++X) I->SetColor(X, Y, From->GetColor(X, Y));
      }
    }
  }
  AdoptImage(std::move(I));
}

namespace {
// 15-bit pixels occupy 16 bits. pfDevice and pfCustom fall through to 32.
Integer BitsOf(TPixelFormat F) {
  switch (F) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}
}  // namespace

void TBitmap::SetSize(Integer Width, Integer Height) {
  // FImage is part of the test, so asking for 0 x 0 on a bitmap without an image still creates an
  // empty one.
  if (Width == FWidth && Height == FHeight && FImage) return;
  NewImage(Width, Height, BitsOf(FPixelFormat), FImage.get());
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == FPixelFormat) return;
  if (Value == pfCustom) throw EInvalidGraphic("a bitmap cannot be given a custom pixel format");
  FPixelFormat = Value;
  NewImage(FWidth, FHeight, BitsOf(Value), FImage.get());
}

// Turning monochrome off goes to pfDevice, which means 32 bits. The format used before is not
// remembered.
void TBitmap::SetMonochrome(bool Value) {
  if (Value == Monochrome()) return;
  SetPixelFormat(Value ? pf1bit : pfDevice);
}

// Row 0 is the top row. The pointer lasts only as long as the current image, so a resize, format
// change or load makes it stale. Writing through it does not call Changed.
void* TBitmap::ScanLine(Integer Row) {
  if (!FImage || Row < 0 || Row >= FHeight) throw ERangeError("Scan line index out of range");
  return FImage->Row(Row);
}

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TCanvas>();
    // Drawing on the canvas is reported as a change of the bitmap. Capturing this is sound because
    // the bitmap owns the canvas and destroys it first.
    FCanvas->SetOnChange(TNotifyEvent([this](TObject*) { Changed(this); }));
  }
  if (!FCanvasDc) {
    FCanvasDc = CreateCompatibleDC(nullptr);
    if (FHandle) FCanvasOldBitmap = SelectObject(FCanvasDc, FHandle);
    FCanvas->SetHandle(FCanvasDc);
  }
  return FCanvas.get();
}

HBITMAP TBitmap::Handle() {
  if (!FHandle && FImage && FWidth > 0 && FHeight > 0) FHandle = CreateBitmapFromImage(FImage);
  return FHandle;
}

// Takes ownership of Value: the former handle is deleted here, and this one by the next
// replacement or the destructor. The pixel format follows the image found behind the handle, so it
// can become pfCustom.
void TBitmap::SetHandle(HBITMAP Value) {
  if (Value == FHandle) return;
  std::shared_ptr<TDibImage> I = GetBitmapImage(Value);
  if (FCanvasDc && FCanvasOldBitmap) {
    SelectObject(FCanvasDc, FCanvasOldBitmap);
    FCanvasOldBitmap = nullptr;
  }
  if (FHandle) DeleteObject(FHandle);
  FHandle = Value;
  FImage = I;
  FWidth = I ? I->Width : 0;
  FHeight = I ? I->Height : 0;
  if (I) FPixelFormat = FormatOf(*I);
  if (FCanvasDc && FHandle) FCanvasOldBitmap = SelectObject(FCanvasDc, FHandle);
  if (FCanvas) FCanvas->Refresh();
  Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
  // Closing the canvas first deselects the bitmap, so the caller gets a handle that no context of
  // ours still holds. The caller owns it from then on, and this object is left empty.
  CloseCanvas();
  HBITMAP H = Handle();
  FHandle = nullptr;
  FImage.reset();
  FWidth = FHeight = 0;
  return H;
}

HPALETTE TBitmap::Palette() {
  // Made on first request and then kept. Deeper pictures have no colour table and return null
  // unless SetPalette has supplied a palette.
  if (!FPalette && FImage && FImage->BitCount <= 8) {
    LOGPALETTE L;
    for (const RGBQUAD& Q : FImage->Colors) L.palPalEntry.push_back({Q.rgbRed, Q.rgbGreen, Q.rgbBlue, 0});
    FPalette = CreatePalette(L);
  }
  return FPalette;
}

// Takes ownership of Value. For pictures with a table the entries are overwritten in place while
// the pixels keep their indexes, so the picture changes colour. Entries beyond the shorter of the
// two lists stay as they are.
void TBitmap::SetPalette(HPALETTE Value) {
  if (Value == FPalette) return;
  if (FPalette) DeleteObject(FPalette);
  FPalette = Value;
  if (FImage && FImage->BitCount <= 8 && Value) {
    std::vector<PALETTEENTRY> E(256);
    const Cardinal N = GetPaletteEntries(Value, 0, 256, E.data());
    for (Cardinal K = 0; K < N && K < FImage->Colors.size(); ++K)
      FImage->Colors[K] = {E[K].peBlue, E[K].peGreen, E[K].peRed, 0};
  }
  Changed(this);
}

TColor TBitmap::TransparentColor() const {
  // clDefault stands for "no colour chosen"; the bottom left pixel then decides, looked up afresh
  // on each call.
  if (FTransparentColor != clDefault) return FTransparentColor;
  if (!FImage || FWidth == 0 || FHeight == 0) return clDefault;
  return static_cast<TColor>(FImage->GetColor(0, FHeight - 1));
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  FTransparentMode = Value;
  if (Value == tmAuto) FTransparentColor = clDefault;
  else if (FTransparentColor == clDefault) FTransparentColor = TransparentColor();
  Changed(this);
}

void TBitmap::Assign(TPersistent* Source) {
  if (!Source) {
    FPixelFormat = pfDevice;
    AdoptImage(nullptr);
    return;
  }
  if (auto* B = dynamic_cast<TBitmap*>(Source)) {
    if (B == this) return;
    FPixelFormat = B->FPixelFormat;
    FTransparent = B->FTransparent;
    FTransparentColor = B->FTransparentColor;
    FTransparentMode = B->FTransparentMode;
    FXPelsPerMeter = B->FXPelsPerMeter;
    FYPelsPerMeter = B->FYPelsPerMeter;
    FClrImportant = B->FClrImportant;
    // The pixels are duplicated, so the two bitmaps can be changed independently. This comes after
    // the other fields because AdoptImage calls Changed, and listeners should find them already
    // updated.
    AdoptImage(B->FImage ? std::make_shared<TDibImage>(*B->FImage) : nullptr);
    return;
  }
  inherited::Assign(Source);
}

void TBitmap::Draw(TCanvas* Canvas, const TRect& R) {
  if (Empty()) return;
  HDC Dest = Canvas->Handle();
  // The parameter hides the method of the same name, hence this->. The call also makes sure that a
  // context with the bitmap selected exists as the source.
  HDC Src = this->Canvas()->Handle();
  if (FTransparent) {
    TransparentBlt(Dest, R.Left, R.Top, R.Width(), R.Height(), Src, 0, 0, FWidth, FHeight,
                   ColorToColorRef(TransparentColor()));
    return;
  }
  // A monochrome picture shows as it is: black on white.
  COLORREF OldText = 0, OldBk = 0;
  // When GDI copies a one-bit picture to a colour surface, it paints 0 bits in the destination's
  // text colour and 1 bits in its background colour. Both are set for the copy and restored
  // afterwards.
  if (Monochrome()) {
    OldText = SetTextColor(Dest, 0);
    OldBk = SetBkColor(Dest, 0xFFFFFF);
  }
  StretchBlt(Dest, R.Left, R.Top, R.Width(), R.Height(), Src, 0, 0, FWidth, FHeight,
             static_cast<Cardinal>(Canvas->CopyMode()));
  if (Monochrome()) {
    SetTextColor(Dest, OldText);
    SetBkColor(Dest, OldBk);
  }
}

namespace {

// Reads Count bytes from the stream, refusing sizes the stream cannot hold.
std::vector<Byte> ReadBytes(TStream* Stream, Int64 Count, const char* What) {
  const Int64 Left = Stream->Size() - Stream->Position();
  if (Count < 0 || Count > Left)
    throw EInvalidGraphic(std::string(What) + ": " + std::to_string(Count) + " bytes announced, the stream holds " +
                          std::to_string(Left));
  // The extra megabyte leaves room for headers and tables around a picture of the largest
  // permitted size. Both tests come before the buffer is allocated.
  if (static_cast<UInt64>(Count) > MaxPixelBytes + (1u << 20))
    throw EInvalidGraphic(std::string(What) + ": file of " + std::to_string(Count) + " bytes is too large");
  std::vector<Byte> B(static_cast<size_t>(Count));
  if (Count > 0) Stream->ReadBuffer(B.data(), Count);
  return B;
}

}  // namespace

void TBitmap::LoadFromStream(TStream* Stream) {
  const Int64 Start = Stream->Position();
  const Int64 Left = Stream->Size() - Start;
  if (Left < 14) throw EInvalidGraphic("BMP image: file of " + std::to_string(Left) + " bytes is too short");
  Byte Head[14];
  Stream->ReadBuffer(Head, 14);
  // The file header's size tells where a bitmap embedded in a longer stream ends.
  const Cardinal FileSize = Head[2] | (Head[3] << 8) | (Head[4] << 16) | (static_cast<Cardinal>(Head[5]) << 24);
  // The announced size is used only if it is plausible. With 1000 bytes left, a field of 500 reads
  // 500 and leaves the stream just behind the bitmap, while a field of 0 takes all 1000.
  const Int64 Total = FileSize >= 14 + 12 && FileSize <= Left ? FileSize : Left;
  std::vector<Byte> Data(Head, Head + 14);
  std::vector<Byte> Rest = ReadBytes(Stream, Total - 14, "BMP image");
  Data.insert(Data.end(), Rest.begin(), Rest.end());
  TBmpInfo Info;
  // ReadBmp raises on bad data before any member has been touched, so a failed load leaves the old
  // picture in place, though the stream has moved on.
  auto Image = ReadBmp(Data.data(), Data.size(), &Info);
  FXPelsPerMeter = Info.XPelsPerMeter;
  FYPelsPerMeter = Info.YPelsPerMeter;
  FClrImportant = Info.ClrImportant;
  FPixelFormat = FormatOf(*Image);
  AdoptImage(std::move(Image));
}

void TBitmap::SaveToStream(TStream* Stream) {
  if (!FImage || Empty()) return;
  TBmpInfo Info;
  Info.XPelsPerMeter = FXPelsPerMeter;
  Info.YPelsPerMeter = FYPelsPerMeter;
  Info.ClrImportant = FClrImportant;
  const std::vector<Byte> B = WriteBmp(*FImage, Info);
  Stream->WriteBuffer(B.data(), static_cast<Int64>(B.size()));
}

// --- TIcon ------------------------------------------------------------------

TIcon::TIcon() = default;
TIcon::~TIcon() = default;

void TIcon::Assign(TPersistent* Source) {
  if (auto* I = dynamic_cast<TIcon*>(Source)) {
    if (I == this) return;
    // The image is duplicated, so neither icon sees later changes to the other.
    FImage = I->FImage ? std::make_shared<TDibImage>(*I->FImage) : nullptr;
    Changed(this);
    return;
  }
  inherited::Assign(Source);
}

void TIcon::LoadFromStream(TStream* Stream) {
  // The ICO header holds no total length, so everything up to the end of the stream is read and
  // consumed.
  std::vector<Byte> Data = ReadBytes(Stream, Stream->Size() - Stream->Position(), "Icon image");
  FImage = ReadIco(Data.data(), Data.size());
  Changed(this);
}

// Writes a file with a single 32-bit image: a 6-byte header, one 16-byte directory entry, a
// 40-byte info header, colour rows and mask. Without an image nothing is written.
void TIcon::SaveToStream(TStream* Stream) {
  if (!FImage) return;
  const TDibImage& I = *FImage;
  const size_t MaskStride = static_cast<size_t>(DibRowBytes(I.Width, 1));
  // Must match the bytes appended below, since it goes into the directory entry. At 32 x 32 it is
  // 40 + 4096 + 128 = 4264.
  const size_t ImageBytes = 40 + static_cast<size_t>(I.Width) * 4 * I.Height + MaskStride * I.Height;
  std::vector<Byte> B;
  Put16(B, 0);
  Put16(B, 1);
  Put16(B, 1);
  B.push_back(static_cast<Byte>(I.Width >= 256 ? 0 : I.Width));
  B.push_back(static_cast<Byte>(I.Height >= 256 ? 0 : I.Height));
  B.push_back(0);
  B.push_back(0);
  Put16(B, 1);
  Put16(B, 32);
  Put32(B, static_cast<Cardinal>(ImageBytes));
  // The image starts right after the header and the one entry, 6 + 16 = 22.
  Put32(B, 22);
  Put32(B, 40);
  Put32(B, static_cast<Cardinal>(I.Width));
  // Doubled to count the mask rows as well; ReadIco halves it again.
  Put32(B, static_cast<Cardinal>(2 * I.Height));
  Put16(B, 1);
  Put16(B, 32);
  // The remaining header fields, from compression to important colours. Zero compression means
  // plain uncompressed rows.
  for (int K = 0; K < 6; ++K) Put32(B, 0);
  for (Integer Y = I.Height - 1; Y >= 0; --Y) B.insert(B.end(), I.Row(Y), I.Row(Y) + 4 * static_cast<size_t>(I.Width));
  for (Integer Y = I.Height - 1; Y >= 0; --Y) {
    std::vector<Byte> Row(MaskStride, 0);
    // Only fully transparent pixels are set in the mask; partly transparent ones count as visible
    // there. X = 10 sets 0x20 in byte 1.
    for (Integer X = 0; X < I.Width; ++X)
      if (I.Row(Y)[4 * X + 3] == 0) Row[static_cast<size_t>(X / 8)] |= static_cast<Byte>(0x80 >> (X & 7));
    B.insert(B.end(), Row.begin(), Row.end());
  }
  Stream->WriteBuffer(B.data(), static_cast<Int64>(B.size()));
}

void TIcon::Draw(TCanvas* Canvas, const TRect& R) {
  if (!FImage || R.Width() <= 0 || R.Height() <= 0) return;
  HDC Dc = Canvas->Handle();
  const TDibImage& I = *FImage;
  // Nearest pixel, blended by its alpha over what is there.
  for (Integer Y = R.Top; Y < R.Bottom; ++Y) {
    // Samples at the centre of each target pixel, which keeps the result inside the image. Drawing
    // 16 rows at a height of 32, the first gives 1 * 16 / 64 = 0 and the last 63 * 16 / 64 = 15.
    // The 64-bit products avoid overflow.
    const Integer Sy = static_cast<Integer>((2 * static_cast<Int64>(Y - R.Top) + 1) * I.Height / (2 * static_cast<Int64>(R.Height())));
    for (Integer X = R.Left; X < R.Right; ++X) {
      const Integer Sx = static_cast<Integer>((2 * static_cast<Int64>(X - R.Left) + 1) * I.Width / (2 * static_cast<Int64>(R.Width())));
      const Byte* P = I.Row(Sy) + 4 * Sx;
      const Cardinal A = P[3];
      if (A == 0) continue;
      COLORREF C = RGB(P[2], P[1], P[0]);
      if (A < 255) {
        const COLORREF D = GetPixel(Dc, X, Y);
        // GetPixel returns CLR_INVALID for a point outside the clipping region, where there is
        // nothing to blend with.
        if (D == CLR_INVALID) continue;
        // Adding 127 rounds to the nearest value instead of down. S = 200 over Dv = 100 with A =
        // 128 gives (25600 + 12700 + 127) / 255 = 150.
        auto Mix = [A](Cardinal S, Cardinal Dv) { return static_cast<Byte>((S * A + Dv * (255 - A) + 127) / 255); };
        C = RGB(Mix(P[2], GetRValue(D)), Mix(P[1], GetGValue(D)), Mix(P[0], GetBValue(D)));
      }
      SetPixelV(Dc, X, Y, C);
    }
  }
}
