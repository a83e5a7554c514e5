// The DIB picture: row and info sizes, quarter turns in every pixel format,
// shared pixels, the BMP it writes read back by the platform's reader, and
// drawing zoomed far into the picture.
#include "cad/model/raster/CADBitmap.h"

#include "platform/classes/Streams.h"
#include "platform/graphics/GraphicsErrors.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Width x Height pixels of Format, pixel (x, y) holding Value(x, y) (an index
// for 1, 4 and 8 bits, else 0x00RRGGBB).
void Fill(TcdBitmap& B, TPixelFormat Format, Integer W, Integer H, const std::function<Cardinal(Integer, Integer)>& Value) {
  // Format and size are set before the first pixel is written because a later change of size gives
  // fresh zeroed pixels.
  B.SetPixelFormat(Format);
  B.SetWidth(W);
  B.SetHeight(H);
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X) {
      Byte* Row = B.ScanLine(Y);
      const Cardinal V = Value(X, Y);
      switch (CADBitsPerPixel(Format)) {
        // The leftmost pixel takes the highest bit: X = 9 lands in byte 1, bit 6. The OR relies on
        // the row being zero beforehand, so Fill suits a new bitmap, not one already drawn.
        case 1: Row[X / 8] |= Byte((V & 1) << (7 - X % 8)); break;
        // An even X takes the high half of the byte, an odd X the low half.
        case 4: Row[X / 2] |= Byte((V & 15) << (X % 2 ? 0 : 4)); break;
        // Copies the low bytes of the value, lowest first on a little-endian machine, so 24 bits
        // are stored as blue, green, red.
        default: std::memcpy(Row + X * CADBitsPerPixel(Format) / 8, &V, size_t(CADBitsPerPixel(Format) / 8));
      }
    }
}

// Undoes the packing of Fill. V starts at zero, so the bytes a 16 or 24-bit pixel does not fill
// read as 0 and the result compares directly with the value written.
Cardinal Get(const TcdBitmap& B, Integer X, Integer Y) {
  const Byte* Row = B.ScanLine(Y);
  const Integer Bits = CADBitsPerPixel(B.PixelFormat());
  if (Bits == 1) return (Row[X / 8] >> (7 - X % 8)) & 1;
  if (Bits == 4) return (Row[X / 2] >> (X % 2 ? 0 : 4)) & 15;
  Cardinal V = 0;
  std::memcpy(&V, Row + X * Bits / 8, size_t(Bits / 8));
  return V;
}

}  // namespace

TEST(CADBitmap, RowAndInfoSizes) {
  // Rows are padded to four bytes: 9 pixels of 4 bits need 36 bits and take 8 bytes. Info is the
  // 40-byte header plus four bytes per colour, 40 + 16 * 4 = 104 for 4 bits; the 16-bit format
  // adds three four-byte masks instead, giving 52.
  const struct {
    TPixelFormat Format;
    Integer Width, Row, Info;
  } Cases[] = {{pf1bit, 3, 4, 48}, {pf4bit, 9, 8, 104}, {pf8bit, 5, 8, 1064},
               {pf15bit, 3, 8, 40}, {pf16bit, 3, 8, 52}, {pf24bit, 10, 32, 40}, {pf32bit, 3, 12, 40}};
  for (const auto& C : Cases) {
    TcdBitmap B;
    B.SetPixelFormat(C.Format);
    B.SetWidth(C.Width);
    B.SetHeight(2);
    EXPECT_EQ(B.RowBytes(), C.Row) << C.Format;
    EXPECT_EQ(B.InfoSize(), C.Info) << C.Format;
    ASSERT_TRUE(B.Info());
    EXPECT_EQ(B.Info()->bmiHeader.biHeight, -2) << "rows run top-down";
    EXPECT_EQ(B.ScanLine(1) - B.ScanLine(0), C.Row);
    EXPECT_EQ(B.ScanLine(2), nullptr);
    // Running over 2 * Row bytes from row 0 covers both rows, padding included, since row 1 starts
    // exactly Row bytes further on.
    for (Integer I = 0; I < 2 * C.Row; ++I) ASSERT_EQ(B.ScanLine(0)[I], 0) << "new pixels are zero";
  }
  TcdBitmap Empty;
  EXPECT_TRUE(Empty.Empty());
  EXPECT_EQ(Empty.Info(), nullptr);
  EXPECT_THROW(Empty.SetPixelFormat(pfCustom), EInvalidGraphicOperation);
  EXPECT_THROW(Empty.SetWidth(40000), EInvalidGraphic);
}

TEST(CADBitmap, QuarterTurnsInEveryFormat) {
  // 2 x 1: the right pixel comes on top by 90, the left by -90; 180 reverses.
  TcdBitmap Pair;
  Fill(Pair, pf24bit, 2, 1, [](Integer X, Integer) { return X ? 0xFF0000u : 0x0000FFu; });
  TcdBitmap Copy;
  Copy.Assign(&Pair);
  Copy.Rotate(90);
  ASSERT_EQ(Copy.Width(), 1);
  ASSERT_EQ(Copy.Height(), 2);
  EXPECT_EQ(Get(Copy, 0, 0), 0xFF0000u);
  Copy.Assign(&Pair);
  Copy.Rotate(-90);
  EXPECT_EQ(Get(Copy, 0, 0), 0x0000FFu);
  Copy.Assign(&Pair);
  Copy.Rotate(180);
  EXPECT_EQ(Get(Copy, 0, 0), 0xFF0000u);
  EXPECT_EQ(Get(Copy, 1, 0), 0x0000FFu);
  // A full turn, no turn and an angle that is no multiple of 90 leave size and pixels as they
  // were.
  for (Integer Angle : {0, 360, 45}) {
    Copy.Assign(&Pair);
    Copy.Rotate(Angle);
    EXPECT_EQ(Copy.Width(), 2) << Angle;
    EXPECT_EQ(Get(Copy, 0, 0), 0x0000FFu) << Angle;
  }
  EXPECT_EQ(Get(Pair, 0, 0), 0x0000FFu) << "the source keeps its pixels";

  // Every format: a 13 x 5 picture of distinct values against the mapping
  // of each turn (new pixel (j, k) from source (x, y)).
  const TPixelFormat Formats[] = {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit};
  for (TPixelFormat F : Formats) {
    const Integer Bits = CADBitsPerPixel(F);
    // Shifting a 32-bit value by 32 is undefined, so the full mask is written out for that format.
    const Cardinal Mask = Bits == 32 ? 0xFFFFFFFFu : (1u << Bits) - 1;
    // The unsigned product wraps and the mask then keeps as many low bits as the format holds.
    // With 1 bit the result is 1 just where X and Y are both even.
    const auto Value = [&](Integer X, Integer Y) { return Cardinal(X * 7 + Y * 31 + X * Y * 3 + 1) * 2654435761u & Mask; };
    TcdBitmap Source;
    Fill(Source, F, 13, 5, Value);
    for (Integer Angle : {90, 180, 270, -90}) {
      TcdBitmap T;
      T.Assign(&Source);
      T.Rotate(Angle);
      // Masking with 3 folds negative turns into 0 to 3: -90 gives -1, which becomes 3, the same
      // as 270.
      const Integer Q = (Angle / 90) & 3;
      ASSERT_EQ(T.Width(), Q == 2 ? 13 : 5);
      for (Integer K = 0; K < T.Height(); ++K)
        for (Integer J = 0; J < T.Width(); ++J) {
          // For 90 degrees the new top left pixel (0, 0) comes from source (12, 0), the top right;
          // for 270 it comes from (0, 4), the bottom left.
          const Integer X = Q == 1 ? 12 - K : Q == 3 ? K : 12 - J;
          const Integer Y = Q == 1 ? J : Q == 3 ? 4 - J : 4 - K;
          ASSERT_EQ(Get(T, J, K), Value(X, Y)) << "format " << F << " angle " << Angle << " at " << J << "," << K;
        }
    }
  }
}

TEST(CADBitmap, AssignedBitmapsSharePixelsUntilOneChanges) {
  TcdBitmap A, B;
  Fill(A, pf8bit, 4, 4, [](Integer X, Integer Y) { return Cardinal(X + 4 * Y); });
  B.Assign(&A);
  EXPECT_EQ(B.Bits(), A.Bits());
  EXPECT_EQ(B.RasterOp(), Cardinal(SRCCOPY));
  // Changing the colour table must detach B first, otherwise A would see the new entry through the
  // shared block.
  B.SetColorTable({RGBQUAD{1, 2, 3, 0}});
  EXPECT_EQ(A.Info()->bmiColors[0].rgbBlue, 0) << "a colour table of its own";
  EXPECT_NE(B.Bits(), A.Bits());
  // Assigning again restores the sharing, so each kind of change is tried on a shared block.
  B.Assign(&A);
  B.SetWidth(8);
  EXPECT_EQ(A.Width(), 4);
  EXPECT_EQ(Get(A, 3, 3), 15u);
  EXPECT_EQ(Get(B, 3, 3), 0u) << "the new size has new pixels";
  B.Assign(&A);
  B.Rotate(90);
  EXPECT_EQ(Get(A, 0, 0), 0u);
  EXPECT_EQ(Get(A, 3, 0), 3u);
}

TEST(CADBitmap, SavedBmpReadsBackPixelForPixel) {
  const struct {
    TPixelFormat Format;
    Integer Table;
  } Cases[] = {{pf8bit, 1024}, {pf24bit, 0}, {pf1bit, 8}, {pf32bit, 0}};
  for (const auto& C : Cases) {
    TcdBitmap B;
    Fill(B, C.Format, 5, 3, [&](Integer X, Integer Y) {
      return C.Format == pf1bit ? Cardinal((X + Y) & 1) : C.Format == pf8bit ? Cardinal(X * 3 + Y) : Cardinal(0x102030 * (X + 1) + Y);
    });
    std::vector<RGBQUAD> Table(256);
    for (size_t I = 0; I < Table.size(); ++I) Table[I] = RGBQUAD{Byte(I), Byte(255 - I), Byte(I * 2), 0};
    // The same 256 entries go to each format, yet the file must hold just what the format can
    // index: 8 bytes for 1 bit, none for 24 and 32.
    B.SetColorTable(Table);
    TMemoryStream Stream;
    B.SaveToStream(&Stream);
    const auto* D = static_cast<const Byte*>(Stream.Memory());
    const size_t N = size_t(Stream.Size());
    // Copies the four bytes out because header fields such as the one at offset 2 are not aligned
    // for a direct read.
    const auto Long = [&](size_t At) {
      Integer V;
      std::memcpy(&V, D + At, 4);
      return V;
    };
    ASSERT_EQ(D[0], 'B');
    ASSERT_EQ(D[1], 'M');
    EXPECT_EQ(size_t(Long(2)), N);
    // Pixels start after the 14-byte file header, the 40-byte info header and the table: 1078 for
    // 8 bits, 62 for 1 bit.
    EXPECT_EQ(Long(10), 14 + 40 + C.Table) << C.Format;
    EXPECT_EQ(Long(14), 40);
    EXPECT_EQ(Long(18), 5);
    EXPECT_EQ(Long(22), -3) << "negative height";
    const std::shared_ptr<TDibImage> Read = ReadBmp(D, N);
    ASSERT_EQ(Read->Width, 5);
    ASSERT_EQ(Read->Height, 3);
    TBitmap Platform;
    Stream.SetPosition(0);
    Platform.LoadFromStream(&Stream);
    TcdBitmap Back;
    Back.CopyFromBitmap(&Platform);
    EXPECT_EQ(Back.PixelFormat(), C.Format);
    for (Integer Y = 0; Y < 3; ++Y)
      for (Integer X = 0; X < 5; ++X) EXPECT_EQ(Get(Back, X, Y), Get(B, X, Y)) << C.Format << " " << X << "," << Y;
  }
  // An empty picture is refused, and a failed save leaves the file whole.
  const std::string Path = TestTempFolder("cad-bitmap") + "/kept.bmp";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // save is tried. The save must raise before it truncates the file, or the read below would find
  // it empty.
  std::ofstream(Path) << "old";
  TcdBitmap Empty;
  EXPECT_THROW(Empty.SaveToFile(Path), EInvalidGraphic);
  std::ifstream In(Path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "old");
  TcdBitmap Any;
  Fill(Any, pf24bit, 1, 1, [](Integer, Integer) { return 0u; });
  Word Format = 0;
  NativeUInt Data = 0;
  HPALETTE Palette = nullptr;
  EXPECT_THROW(Any.SaveToClipboardFormat(Format, Data, Palette), EInvalidGraphicOperation);
}

TEST(CADBitmap, ZoomedFarInTheMappedPixelLandsInPlace) {
  // 4 x 4 pixels, each 100,000 device pixels wide: source column 0 ends at
  // device x 50, so the boundary between pixels 0 and 1 is in view.
  TcdBitmap B;
  // X changes just the red byte and Y just the blue one, without carries, so swapped axes or a
  // neighbouring pixel show up as a different colour.
  Fill(B, pf24bit, 4, 4, [](Integer X, Integer Y) { return Cardinal(0x400000 * X + 0x40 * Y + 0x101010); });
  TBitmap Target(100, 100);
  Target.SetPixelFormat(pf32bit);
  Target.Canvas()->StretchDraw({-99950, -99950, 300050, 300050}, &B);
  // COLORREF keeps red in the low byte, so red and blue change places to match the 0x00RRGGBB
  // values of Get.
  const auto Pixel = [&](Integer X, Integer Y) {
    const COLORREF C = Target.Image()->GetColor(X, Y);
    return Cardinal((C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF));
  };
  // Device pixel 49 is the last one of source pixel 0 and 50 the first of source pixel 1, so a
  // rounding error of one device pixel in the scaling fails here.
  EXPECT_EQ(Pixel(49, 49), Get(B, 0, 0));
  EXPECT_EQ(Pixel(50, 49), Get(B, 1, 0));
  EXPECT_EQ(Pixel(49, 50), Get(B, 0, 1));
  EXPECT_EQ(Pixel(99, 99), Get(B, 1, 1));
  EXPECT_EQ(Pixel(0, 0), Get(B, 0, 0));
  // At scale one, every pixel.
  TBitmap Plain(4, 4);
  Plain.SetPixelFormat(pf32bit);
  Plain.Canvas()->Draw(0, 0, &B);
  for (Integer Y = 0; Y < 4; ++Y)
    for (Integer X = 0; X < 4; ++X) {
      const COLORREF C = Plain.Image()->GetColor(X, Y);
      EXPECT_EQ(Cardinal((C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF)), Get(B, X, Y));
    }
}
