#include "platform/graphics/Graphics.h"
#include "platform/graphics/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(Colours, SystemColoursResolveFromTheClassicPalette) {
  const struct {
    TColor In;
    Integer Out;
  } Cases[] = {{clBtnFace, 0xC0C0C0}, {clWindow, 0xFFFFFF}, {clWindowText, 0}, {clHighlight, 0x800000},
               {clBtnShadow, 0x808080}, {clRed, 0x0000FF}, {clNone, 0x1FFFFFFF}, {clDefault, 0x20000000},
               {0x02123456, 0x02123456}};
  for (const auto& C : Cases) EXPECT_EQ(ColorToRGB(C.In), C.Out) << std::hex << C.In;
}

TEST(Colours, NamesAndValues) {
  EXPECT_EQ(ColorToString(clRed), "clRed");
  EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
  EXPECT_EQ(ColorToString(0x00FF8000), "$00FF8000");
  EXPECT_EQ(StringToColor("clnavy"), clNavy);
  EXPECT_EQ(StringToColor("$00FF8000"), 0x00FF8000);
  EXPECT_EQ(StringToColor("$FF00000F"), clBtnFace);
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_EQ(StringToColor("-16777201"), clBtnFace);
  EXPECT_THROW(StringToColor("reddish"), EConvertError);
  EXPECT_THROW(StringToColor("$1FFFFFFFF"), EConvertError);
  TColor C;
  EXPECT_TRUE(IdentToColor("clMoneyGreen", C));
  EXPECT_EQ(C, clMoneyGreen);
  std::string Ident;
  EXPECT_FALSE(ColorToIdent(0x123456, Ident));
  // The standard list, in order.
  std::vector<std::string> Names;
  GetColorValues([&](const std::string& N) { Names.push_back(N); });
  ASSERT_EQ(Names.size(), 52u);
  EXPECT_EQ(Names.front(), "clBlack");
  EXPECT_EQ(Names[15], "clWhite");
  EXPECT_EQ(Names[19], "clMedGray");
  EXPECT_EQ(Names.back(), "clWindowText");
}

TEST(GraphicsObjects, OnChangeFiresOnlyOnRealChanges) {
  TPen Pen;
  Integer Count = 0;
  Pen.SetOnChange(TNotifyEvent([&](TObject*) { ++Count; }));
  Pen.SetColor(clBlack);  // the default: nothing changes
  Pen.SetWidth(1);
  EXPECT_EQ(Count, 0);
  Pen.SetColor(clRed);
  Pen.SetMode(pmXor);
  Pen.SetWidth(3);
  EXPECT_EQ(Count, 3);
  TPen Other;
  Other.Assign(&Pen);
  EXPECT_EQ(Other.Color(), clRed);
  EXPECT_EQ(Other.Mode(), pmXor);
  EXPECT_EQ(Other.Width(), 3);
  LOGPEN L;
  ASSERT_TRUE(GetLogPen(Other.Handle(), L));
  EXPECT_EQ(L.lopnColor, 0x0000FFu);
  EXPECT_EQ(L.lopnWidth.x, 3);
}

TEST(GraphicsObjects, FontSizeFollowsPixelsPerInch) {
  TFont F;
  EXPECT_EQ(F.Size(), 8);
  EXPECT_EQ(F.Height(), -11);
  F.SetSize(12);
  EXPECT_EQ(F.Height(), -16);
  F.SetStyle({fsBold, fsItalic});
  F.SetCharset(RUSSIAN_CHARSET);
  F.SetName("Arial");
  LOGFONTW L;
  ASSERT_TRUE(GetLogFont(F.Handle(), L));
  EXPECT_EQ(L.lfHeight, -16);
  EXPECT_EQ(L.lfWeight, FW_BOLD);
  EXPECT_EQ(L.lfItalic, 1);
  EXPECT_EQ(L.lfCharSet, RUSSIAN_CHARSET);
  EXPECT_EQ(LogFontFaceName(L), "Arial");
  // A printer font at 600 dpi takes the size in points.
  TFont Printer;
  Printer.SetPixelsPerInch(600);
  Printer.Assign(&F);
  EXPECT_EQ(Printer.Size(), 12);
  EXPECT_EQ(Printer.Height(), -100);
  Integer Count = 0;
  F.SetOnChange(TNotifyEvent([&](TObject*) { ++Count; }));
  F.SetSize(12);
  EXPECT_EQ(Count, 0);
  F.SetColor(clRed);
  EXPECT_EQ(Count, 1);
}

TEST(Canvas, DrawsWithItsPenBrushAndFont) {
  TBitmap B(30, 20);
  TCanvas* C = B.Canvas();
  C->Brush()->SetColor(clBlue);
  C->Pen()->SetColor(clRed);
  C->Rectangle(2, 2, 10, 10);
  EXPECT_EQ(C->Pixels(2, 2), clRed);
  EXPECT_EQ(C->Pixels(5, 5), clBlue);
  EXPECT_EQ(C->Pixels(10, 10), clWhite);  // new bitmaps are white
  C->MoveTo(12, 1);
  C->LineTo(20, 1);
  EXPECT_EQ(C->PenPos(), (TPoint{20, 1}));
  EXPECT_EQ(C->Pixels(19, 1), clRed);
  EXPECT_EQ(C->Pixels(20, 1), clWhite);
  // Xor mode through the pen: drawn twice, gone.
  C->Pen()->SetMode(pmXor);
  C->Pen()->SetColor(clWhite);
  C->MoveTo(0, 15);
  C->LineTo(30, 15);
  EXPECT_EQ(C->Pixels(4, 15), clBlack);
  C->MoveTo(0, 15);
  C->LineTo(30, 15);
  EXPECT_EQ(C->Pixels(4, 15), clWhite);
  // Brush changes reach the DC's background colour and mode.
  C->Brush()->SetStyle(bsClear);
  EXPECT_EQ(C->ClipRect(), (TRect{0, 0, 30, 20}));
  C->TextOut(0, 0, "x");
  EXPECT_EQ(GetBkMode(C->Handle()), TRANSPARENT);
  EXPECT_GT(C->TextWidth("WWW"), C->TextWidth("W"));
  // A monochrome pattern: 0 bits in the font colour, 1 bits in the brush colour.
  TBitmap Pattern(8, 8);
  Pattern.SetMonochrome(true);
  Pattern.Canvas()->SetPixels(0, 0, clBlack);
  C->Brush()->SetBitmap(&Pattern);
  C->Brush()->SetColor(clLime);
  C->Font()->SetColor(clRed);
  C->FillRect({0, 0, 8, 8});
  EXPECT_EQ(C->Pixels(0, 0), clRed);
  EXPECT_EQ(C->Pixels(1, 0), clLime);
  C->Brush()->SetBitmap(nullptr);
  Integer Changes = 0;
  C->SetOnChange(TNotifyEvent([&](TObject*) { ++Changes; }));
  C->FillRect({0, 0, 1, 1});
  EXPECT_EQ(Changes, 1);
}

// The pen's handle outlives colour changes that are undone before the next
// line; every line must still be drawn with the pen as it is at that moment.
TEST(Canvas, LinesUseThePenAsItIsWhenDrawn) {
  TBitmap B(10, 6);
  TCanvas* C = B.Canvas();
  TPen* P = C->Pen();
  auto Line = [&](Integer Y) {
    C->MoveTo(0, Y);
    C->LineTo(10, Y);
  };
  P->SetColor(clRed);
  Line(0);
  P->SetColor(clBlue);
  P->SetColor(clRed);  // changed and back: the same pen again
  Line(1);
  P->SetColor(clBlue);
  Line(2);
  P->SetWidth(3);
  P->SetWidth(1);
  P->SetColor(clGreen);
  Line(3);
  // An adopted handle (here an alternate pen) gives way to one made from the
  // attributes, read back from it, as soon as one of them changes.
  LOGBRUSH Lb{BS_SOLID, RGB(0, 0, 255), 0};
  P->SetHandle(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, Lb));
  Line(4);
  P->SetColor(clRed);
  Line(5);
  const struct { Integer X, Y; TColor Colour; } Cases[] = {
      {0, 0, clRed}, {5, 1, clRed}, {5, 2, clBlue}, {5, 3, clGreen},
      {0, 4, clBlue}, {1, 4, clWhite}, {0, 5, clRed}, {1, 5, clWhite}, {2, 5, clRed}};
  for (const auto& Case : Cases)
    EXPECT_EQ(C->Pixels(Case.X, Case.Y), Case.Colour) << "pixel " << Case.X << "," << Case.Y;
}

// Thin lines on 24-bit pixels inside a plain clip rectangle: mixed with the
// pen mode and kept inside the clip.
TEST(Canvas, ThinLinesOn24BitPixelsKeepModeAndClip) {
  TBitmap B(12, 12);
  B.SetPixelFormat(pf24bit);
  TCanvas* C = B.Canvas();
  C->Brush()->SetColor(clYellow);
  C->FillRect({0, 0, 12, 12});
  IntersectClipRect(C->Handle(), 2, 2, 10, 10);
  C->Pen()->SetMode(pmXor);
  C->Pen()->SetColor(clWhite);
  C->MoveTo(0, 0);
  C->LineTo(12, 12);
  C->Pen()->SetMode(pmCopy);
  C->Pen()->SetColor(clRed);
  C->MoveTo(0, 5);
  C->LineTo(12, 5);
  SelectClipRgn(C->Handle(), nullptr);  // reading outside the clip needs it gone
  const struct { Integer X, Y; TColor Colour; } Cases[] = {
      {1, 1, clYellow}, {2, 2, clBlue}, {9, 9, clBlue}, {10, 10, clYellow},  // yellow xor white
      {3, 2, clYellow}, {1, 5, clYellow}, {2, 5, clRed}, {9, 5, clRed}, {10, 5, clYellow}};
  for (const auto& Case : Cases)
    EXPECT_EQ(C->Pixels(Case.X, Case.Y), Case.Colour) << "pixel " << Case.X << "," << Case.Y;
  // 24-bit to 24-bit copies, the source partly beyond its bitmap's edge.
  TBitmap D(6, 6);
  D.SetPixelFormat(pf24bit);
  D.Canvas()->Brush()->SetColor(clGreen);
  D.Canvas()->FillRect({0, 0, 6, 6});
  D.Canvas()->CopyRect({0, 0, 4, 4}, C, {9, 4, 13, 8});
  const struct { Integer X, Y; TColor Colour; } Copied[] = {
      {0, 0, clYellow}, {0, 1, clRed}, {1, 1, clYellow}, {3, 1, clGreen} /* beyond the source */, {4, 1, clGreen}};
  for (const auto& Case : Copied)
    EXPECT_EQ(D.Canvas()->Pixels(Case.X, Case.Y), Case.Colour) << "copied pixel " << Case.X << "," << Case.Y;
}

TEST(Canvas, CopyRectAndDrawUseTheCopyMode) {
  TBitmap Src(4, 4), Dst(8, 8);
  Src.Canvas()->SetPixels(1, 1, clRed);
  Dst.Canvas()->Draw(2, 2, &Src);
  EXPECT_EQ(Dst.Canvas()->Pixels(3, 3), clRed);
  Dst.Canvas()->SetCopyMode(cmSrcInvert);
  Dst.Canvas()->CopyRect({0, 0, 4, 4}, Src.Canvas(), {0, 0, 4, 4});
  EXPECT_EQ(Dst.Canvas()->Pixels(1, 1), clAqua);   // red xor white
  EXPECT_EQ(Dst.Canvas()->Pixels(0, 0), clBlack);  // white xor white
  // A transparent bitmap leaves out its bottom-left colour.
  TBitmap Over(8, 8);
  Over.Canvas()->Brush()->SetColor(clGreen);
  Over.Canvas()->FillRect({0, 0, 8, 8});
  Src.SetTransparent(true);
  Over.Canvas()->Draw(0, 0, &Src);
  EXPECT_EQ(Over.Canvas()->Pixels(0, 0), clGreen);
  EXPECT_EQ(Over.Canvas()->Pixels(1, 1), clRed);
}

TEST(Bitmap, ScanLinesAreBottomUpInMemory) {
  TBitmap B;
  B.SetPixelFormat(pf24bit);
  B.SetSize(5, 3);
  auto* Row0 = static_cast<Byte*>(B.ScanLine(0));
  auto* Row1 = static_cast<Byte*>(B.ScanLine(1));
  EXPECT_EQ(Row0 - Row1, DibRowBytes(5, 24));  // row 1 lies before row 0
  Row1[3] = 0x00;  // pixel (1, 1): blue, green, red
  Row1[4] = 0x00;
  Row1[5] = 0xFF;
  EXPECT_EQ(B.Canvas()->Pixels(1, 1), clRed);
  EXPECT_THROW(B.ScanLine(3), ERangeError);
  EXPECT_THROW(B.ScanLine(-1), ERangeError);
  // Growing keeps the picture at the top left.
  B.SetSize(6, 4);
  EXPECT_EQ(B.Canvas()->Pixels(1, 1), clRed);
  EXPECT_EQ(B.Canvas()->Pixels(5, 3), clWhite);
}

TEST(Bitmap, SavesAndReadsEveryDepthWithItsHeaderFields) {
  const struct {
    TPixelFormat Format;
    Integer Bits;
    Cardinal Compression;
  } Cases[] = {{pf1bit, 1, BI_RGB},   {pf4bit, 4, BI_RGB},   {pf8bit, 8, BI_RGB},  {pf15bit, 16, BI_RGB},
               {pf16bit, 16, BI_BITFIELDS}, {pf24bit, 24, BI_RGB}, {pf32bit, 32, BI_RGB}};
  for (const auto& C : Cases) {
    TBitmap B;
    B.SetPixelFormat(C.Format);
    B.SetSize(7, 3);
    B.Canvas()->SetPixels(0, 0, clBlack);
    B.Canvas()->SetPixels(6, 2, clBlack);
    if (C.Bits >= 4) B.Canvas()->SetPixels(3, 1, clRed);
    B.SetPelsPerMeter(10000, 10000);
    TMemoryStream S;
    B.SaveToStream(&S);
    const Byte* P = static_cast<const Byte*>(S.Memory());
    auto U32 = [P](size_t At) { Cardinal V; std::memcpy(&V, P + At, 4); return V; };
    auto U16 = [P](size_t At) { Word V; std::memcpy(&V, P + At, 2); return V; };
    EXPECT_EQ(P[0], 'B');
    EXPECT_EQ(U32(2), static_cast<Cardinal>(S.Size())) << C.Bits;
    EXPECT_EQ(U32(14), 40u);
    EXPECT_EQ(U16(28), C.Bits);
    EXPECT_EQ(U32(30), C.Compression) << C.Bits;
    EXPECT_EQ(U32(34), static_cast<Cardinal>(DibRowBytes(7, C.Bits) * 3)) << "image size";
    EXPECT_EQ(U32(38), 10000u);
    EXPECT_EQ(U32(10) + U32(34), static_cast<Cardinal>(S.Size())) << "pixels end the file";
    S.SetPosition(0);
    TBitmap R;
    R.LoadFromStream(&S);
    EXPECT_EQ(R.PixelFormat(), C.Format);
    EXPECT_EQ(R.Width(), 7);
    EXPECT_EQ(R.Height(), 3);
    EXPECT_EQ(R.XPelsPerMeter(), 10000);
    EXPECT_EQ(R.Canvas()->Pixels(0, 0), clBlack) << C.Bits;
    EXPECT_EQ(R.Canvas()->Pixels(6, 2), clBlack) << C.Bits;
    EXPECT_EQ(R.Canvas()->Pixels(1, 0), clWhite) << C.Bits;
    if (C.Bits >= 4) {
      EXPECT_EQ(R.Canvas()->Pixels(3, 1), clRed) << C.Bits;
    }
  }
}

// A BMP file image around the given info header fields, table and pixel bytes.
std::vector<Byte> MakeBmp(Integer W, Integer H, Word Bits, Cardinal Compression, const std::vector<Byte>& Table,
                          const std::vector<Byte>& Pixels) {
  std::vector<Byte> B;
  auto P16 = [&](Cardinal V) { B.push_back(Byte(V)); B.push_back(Byte(V >> 8)); };
  auto P32 = [&](Cardinal V) { for (int I = 0; I < 4; ++I) B.push_back(Byte(V >> (8 * I))); };
  const Cardinal Off = 14 + 40 + static_cast<Cardinal>(Table.size());
  B.push_back('B');
  B.push_back('M');
  P32(Off + static_cast<Cardinal>(Pixels.size()));
  P32(0);
  P32(Off);
  P32(40);
  P32(static_cast<Cardinal>(W));
  P32(static_cast<Cardinal>(H));
  P16(1);
  P16(Bits);
  P32(Compression);
  P32(static_cast<Cardinal>(Pixels.size()));
  P32(3780);
  P32(3780);
  P32(static_cast<Cardinal>(Table.size() / 4));
  P32(0);
  B.insert(B.end(), Table.begin(), Table.end());
  B.insert(B.end(), Pixels.begin(), Pixels.end());
  return B;
}

TEST(Bitmap, ReadsRunLengthEncodedFiles) {
  // Colour table: 0 black, 1 red, 2 green, 3 blue.
  const std::vector<Byte> Table = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
  // 7 x 3, bottom row first: 4 reds, a green, a blue; end of line; a delta
  // of (2, 0), 2 greens, the absolute run "1 2 3" (padded to a word); end of
  // line; 7 blues; end of bitmap.
  const std::vector<Byte> Rle8 = {4, 1, 1, 2, 1, 3, 0, 0, 0, 2, 2, 0, 2, 2, 0, 3, 1, 2, 3, 0, 0, 0, 7, 3, 0, 1};
  TBitmap A;
  {
    TMemoryStream S;
    auto Data = MakeBmp(7, 3, 8, BI_RLE8, Table, Rle8);
    S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
    S.SetPosition(0);
    A.LoadFromStream(&S);
  }
  TCanvas* C = A.Canvas();
  EXPECT_EQ(C->Pixels(0, 2), clRed);
  EXPECT_EQ(C->Pixels(3, 2), clRed);
  EXPECT_EQ(C->Pixels(4, 2), clLime);
  EXPECT_EQ(C->Pixels(5, 2), clBlue);
  EXPECT_EQ(C->Pixels(6, 2), clBlack);  // left out by the end of line
  EXPECT_EQ(C->Pixels(1, 1), clBlack);  // skipped by the delta
  EXPECT_EQ(C->Pixels(2, 1), clLime);
  EXPECT_EQ(C->Pixels(3, 1), clLime);
  EXPECT_EQ(C->Pixels(4, 1), clRed);
  EXPECT_EQ(C->Pixels(6, 1), clBlue);
  EXPECT_EQ(C->Pixels(6, 0), clBlue);
  // RLE4: nibbles alternate; an absolute run of three nibbles "1 2 3".
  const std::vector<Byte> Rle4 = {5, 0x12, 0, 3, 0x12, 0x30, 0, 0, 0, 1};
  TBitmap B;
  {
    TMemoryStream S;
    auto Data = MakeBmp(8, 2, 4, BI_RLE4, Table, Rle4);
    S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
    S.SetPosition(0);
    B.LoadFromStream(&S);
  }
  TCanvas* D = B.Canvas();
  EXPECT_EQ(D->Pixels(0, 1), clRed);
  EXPECT_EQ(D->Pixels(1, 1), clLime);
  EXPECT_EQ(D->Pixels(4, 1), clRed);
  EXPECT_EQ(D->Pixels(5, 1), clRed);
  EXPECT_EQ(D->Pixels(6, 1), clLime);
  EXPECT_EQ(D->Pixels(7, 1), clBlue);
  EXPECT_EQ(B.PixelFormat(), pf4bit);
}

TEST(Bitmap, RefusesBrokenFilesWithReasons) {
  const std::vector<Byte> Table(8, 0);
  const struct {
    const char* What;
    std::vector<Byte> Data;
  } Cases[] = {
      {"short pixels", MakeBmp(100, 100, 24, BI_RGB, {}, std::vector<Byte>(50, 0))},
      {"huge size", MakeBmp(1 << 20, 1 << 20, 32, BI_RGB, {}, std::vector<Byte>(16, 0))},
      {"bad depth", MakeBmp(2, 2, 7, BI_RGB, {}, std::vector<Byte>(16, 0))},
      {"zero width", MakeBmp(0, 2, 8, BI_RGB, Table, std::vector<Byte>(16, 0))},
      {"not a bitmap", std::vector<Byte>(60, 'x')},
      {"rows announced, not there", MakeBmp(11778, 16530, 8, BI_RGB, Table, std::vector<Byte>(64, 0))},
  };
  for (const auto& C : Cases) {
    TMemoryStream S;
    S.WriteBuffer(C.Data.data(), static_cast<Int64>(C.Data.size()));
    S.SetPosition(0);
    TBitmap B;
    EXPECT_THROW(B.LoadFromStream(&S), EInvalidGraphic) << C.What;
  }
}

TEST(Bitmap, FullWidthBitFieldMasksRead) {
  // A mask of all 32 bits once sent the channel decoder into an endless loop.
  const std::vector<Byte> Masks = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
  const auto Data = MakeBmp(1, 1, 32, BI_BITFIELDS, Masks, {0x10, 0x20, 0x30, 0x40});
  TMemoryStream S;
  S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  S.SetPosition(0);
  TBitmap B;
  B.LoadFromStream(&S);
  EXPECT_EQ(B.PixelFormat(), pfCustom);
  EXPECT_EQ(GetRValue(static_cast<COLORREF>(B.Canvas()->Pixels(0, 0))), 0x40);
}

TEST(Bitmap, PixelFormatConversionAndMonochrome) {
  TBitmap B(4, 4);
  B.Canvas()->SetPixels(0, 0, clBlack);
  B.Canvas()->SetPixels(1, 0, clRed);
  B.SetMonochrome(true);
  EXPECT_EQ(B.PixelFormat(), pf1bit);
  EXPECT_EQ(B.Canvas()->Pixels(0, 0), clBlack);
  EXPECT_EQ(B.Canvas()->Pixels(3, 3), clWhite);
  B.SetPixelFormat(pf24bit);
  EXPECT_EQ(B.Canvas()->Pixels(0, 0), clBlack);
  TBitmap Copy;
  Copy.Assign(&B);
  EXPECT_EQ(Copy.Width(), 4);
  Copy.Canvas()->SetPixels(0, 0, clRed);
  EXPECT_EQ(B.Canvas()->Pixels(0, 0), clBlack);  // a real copy
  EXPECT_EQ(Copy.TransparentColor(), clWhite);   // bottom-left pixel

  // 24 bits to 32 and back keeps every colour (rows of 5 pixels are padded)
  // and sets no alpha.
  TBitmap C;
  C.SetPixelFormat(pf24bit);
  C.SetSize(5, 3);
  for (Integer Y = 0; Y < 3; ++Y)
    for (Integer X = 0; X < 5; ++X) C.Canvas()->SetPixels(X, Y, static_cast<TColor>(RGB(50 * X, 80 * Y, 7 + X * Y)));
  C.SetPixelFormat(pf32bit);
  EXPECT_EQ(C.Image()->Row(2)[4 * 4 + 3], 0);
  C.SetPixelFormat(pf24bit);
  for (Integer Y = 0; Y < 3; ++Y)
    for (Integer X = 0; X < 5; ++X)
      EXPECT_EQ(C.Canvas()->Pixels(X, Y), static_cast<TColor>(RGB(50 * X, 80 * Y, 7 + X * Y))) << X << "," << Y;
}

TEST(Icon, ReadsTheImageWithItsMask) {
  // One 2 x 2 image, 24 bits: red, green / blue, white; the mask hides the white pixel.
  std::vector<Byte> D = {0, 0, 1, 0, 1, 0};
  auto P16 = [&](Cardinal V) { D.push_back(Byte(V)); D.push_back(Byte(V >> 8)); };
  auto P32 = [&](Cardinal V) { for (int I = 0; I < 4; ++I) D.push_back(Byte(V >> (8 * I))); };
  const Cardinal Bytes = 40 + 2 * 8 + 2 * 4;
  D.insert(D.end(), {2, 2, 0, 0});
  P16(1);
  P16(24);
  P32(Bytes);
  P32(22);
  P32(40);
  P32(2);
  P32(4);
  P16(1);
  P16(24);
  for (int I = 0; I < 6; ++I) P32(0);
  // Bottom row first: blue, white; then red, green (each row padded to 8 bytes).
  D.insert(D.end(), {255, 0, 0, 255, 255, 255, 0, 0});
  D.insert(D.end(), {0, 0, 255, 0, 255, 0, 0, 0});
  // Mask, bottom row first: the second pixel of the bottom row is transparent.
  D.insert(D.end(), {0x40, 0, 0, 0});
  D.insert(D.end(), {0x00, 0, 0, 0});
  TMemoryStream S;
  S.WriteBuffer(D.data(), static_cast<Int64>(D.size()));
  S.SetPosition(0);
  TIcon Icon;
  Icon.LoadFromStream(&S);
  ASSERT_EQ(Icon.Width(), 2);
  TBitmap B(4, 4);
  B.Canvas()->Brush()->SetColor(clBlack);
  B.Canvas()->FillRect({0, 0, 4, 4});
  B.Canvas()->Draw(1, 1, &Icon);
  EXPECT_EQ(B.Canvas()->Pixels(1, 1), clRed);
  EXPECT_EQ(B.Canvas()->Pixels(2, 1), clLime);
  EXPECT_EQ(B.Canvas()->Pixels(1, 2), clBlue);
  EXPECT_EQ(B.Canvas()->Pixels(2, 2), clBlack);  // masked out
  // Saved and read again, the picture and its transparency stay.
  TMemoryStream Out;
  Icon.SaveToStream(&Out);
  Out.SetPosition(0);
  TIcon Again;
  Again.LoadFromStream(&Out);
  EXPECT_EQ(Again.Image()->Row(1)[4 * 1 + 3], 0);
  EXPECT_EQ(Again.Image()->Row(0)[4 * 0 + 3], 255);
  // An image far larger than an icon, announced by a few bytes, is refused
  // before anything is allocated.
  std::vector<Byte> Huge = D;
  Huge[22 + 4] = 0x02;
  Huge[22 + 5] = 0x2E;
  Huge[22 + 8] = 0x24;
  Huge[22 + 9] = 0x81;
  TMemoryStream HugeStream;
  HugeStream.WriteBuffer(Huge.data(), static_cast<Int64>(Huge.size()));
  HugeStream.SetPosition(0);
  EXPECT_THROW(Again.LoadFromStream(&HugeStream), EInvalidGraphic);
  std::vector<Byte> Broken(D.begin(), D.begin() + 30);
  TMemoryStream Bad;
  Bad.WriteBuffer(Broken.data(), static_cast<Int64>(Broken.size()));
  Bad.SetPosition(0);
  EXPECT_THROW(Again.LoadFromStream(&Bad), EInvalidGraphic);
}

}  // namespace
