// The text painter of the drawing picture, by its ink: texts in a metafile
// replay scaled with it, texts switched off draw nothing, a missing font
// still inks, a backward text mirrors the forward one, Cyrillic reads the
// same from a code-page drawing and a UTF-8 drawing, and the drawing
// parameters are left as they were.
#include "cad/picture/DXFImage.h"
#include "cad/model/text/DXFText.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/support/InkBounds.h"
#include "tests/cad/picture/DxfPictureSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr Integer TextSide = 200;

std::string TextDrawing(const std::function<void(TDxfGroups&)>& Entities) {
  TDxfGroups W;
  W.Header("AC1015", "");
  W.BeginEntities();
  W.G(0, "POINT").G(8, "0").G(10, "0").G(20, "0");
  W.G(0, "POINT").G(8, "0").G(10, "100").G(20, "100");
  Entities(W);
  W.EndSection().Eof();
  return W.Text();
}

struct TTarget {
  TBitmap Bitmap;
  explicit TTarget(Integer W = TextSide, Integer H = TextSide) {
    Bitmap.SetPixelFormat(pf32bit);
    Bitmap.SetSize(W, H);
  }
  TColor At(Integer X, Integer Y) { return Bitmap.Canvas()->Pixels(X, Y); }
  // The ink box, the two frame points left out (they sit in the corners).
  TRect Ink() {
    return InkBounds(Bitmap.Width(), Bitmap.Height(), [&](Integer X, Integer Y) {
      const bool Corner = (X < 3 || X >= Bitmap.Width() - 3) && (Y < 3 || Y >= Bitmap.Height() - 3);
      return !Corner && At(X, Y) != 0xFFFFFF;
    });
  }
};

// The drawing's 100 units over 200 pixels (its far edges on the pixel past
// the last): two pixels a unit, as the text positions below count.
void TextPaint(TcdDXFImage& Image, TTarget& T) {
  Image.PaintInRect(T.Bitmap.Canvas(), {0, 0, T.Bitmap.Width() + 1, T.Bitmap.Height() + 1});
}

TDxfGroups& Text(TDxfGroups& W, const char* Value, const char* Style = "STANDARD") {
  return W.G(0, "TEXT").G(8, "0").G(62, "1").G(10, "20").G(20, "40").G(40, "10").G(1, Value).G(7, Style);
}

}  // namespace

TEST(DxfImageText, TextsInkAndExportedTextsReplayScaled) {
  auto Image = PictureOfDxfText(TextDrawing([](TDxfGroups& W) { Text(W, "HELLO"); }));
  TTarget T;
  TextPaint(*Image, T);
  const TRect Ink = T.Ink();
  ASSERT_NE(Ink.Right, -1) << "the text inks";
  // 10 units high capitals at 2 pixels a unit: about 20 pixels.
  EXPECT_NEAR(Ink.Bottom - Ink.Top, 20, 5);
  EXPECT_NEAR(Ink.Left, 40, 4);
  EXPECT_NEAR(Ink.Bottom, TextSide - 80, 3) << "on the baseline";

  std::unique_ptr<TMetafile> Meta(Image->ExportToMetafile(5292, 5292));
  ASSERT_TRUE(Meta && Meta->Handle());
  TTarget One(TextSide, TextSide), Two(2 * TextSide, 2 * TextSide);
  PlayEnhMetaFile(One.Bitmap.Canvas()->Handle(), Meta->Handle(), {0, 0, TextSide, TextSide});
  PlayEnhMetaFile(Two.Bitmap.Canvas()->Handle(), Meta->Handle(), {0, 0, 2 * TextSide, 2 * TextSide});
  const TRect A = One.Ink(), B = Two.Ink();
  ASSERT_NE(A.Right, -1);
  ASSERT_NE(B.Right, -1);
  EXPECT_NEAR(B.Bottom - B.Top, 2 * (A.Bottom - A.Top), 4);
  EXPECT_NEAR(B.Right - B.Left, 2 * (A.Right - A.Left), 6);
}

TEST(DxfImageText, SwitchedOffTextsDrawNothing) {
  auto Image = PictureOfDxfText(TextDrawing([](TDxfGroups& W) { Text(W, "HELLO"); }));
  Image->ShowTexts = false;
  TTarget T;
  TextPaint(*Image, T);
  EXPECT_EQ(T.Ink().Right, -1);
}

TEST(DxfImageText, AStyleOfAMissingFontStillInksAtTheInsertionPoint) {
  const std::string Tables =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nGONE\n70\n0\n40\n0\n41\n1\n3\n"
      "no_such_font.shx\n0\nENDTAB\n0\nENDSEC\n";
  std::string Text = TextDrawing([](TDxfGroups& W) { ::Text(W, "HELLO", "GONE"); });
  Text.insert(Text.find("0\nSECTION\n2\nENTITIES"), Tables);
  auto Image = PictureOfDxfText(Text);
  TTarget T;
  TextPaint(*Image, T);
  const TRect Ink = T.Ink();
  ASSERT_NE(Ink.Right, -1);
  EXPECT_NEAR(Ink.Left, 40, 6);
}

// A bold TrueType style (its file's installed entry is "Arial Bold") inks
// a single-line and a multi-line text alike, and both heavier than the
// regular face does.
TEST(DxfImageText, ABoldTrueTypeStyleInksTextAndMTextAlike) {
  const std::string Tables =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nHEAVY\n70\n0\n40\n0\n41\n1\n3\narialbd.ttf\n"
      "0\nSTYLE\n2\nPLAIN\n70\n0\n40\n0\n41\n1\n3\narial.ttf\n0\nENDTAB\n0\nENDSEC\n";
  // The pixels the text inks.
  auto InkOf = [&](bool Multi, const char* Style) {
    std::string Drawing = TextDrawing([&](TDxfGroups& W) {
      if (Multi)
        W.G(0, "MTEXT").G(8, "0").G(62, "1").G(10, "20").G(20, "60").G(40, "10").G(71, "1").G(1, "HHHH").G(7, Style);
      else
        ::Text(W, "HHHH", Style);
    });
    Drawing.insert(Drawing.find("0\nSECTION\n2\nENTITIES"), Tables);
    auto Image = PictureOfDxfText(Drawing);
    TTarget T;
    TextPaint(*Image, T);
    Integer Count = 0;
    for (Integer Y = 3; Y < TextSide - 3; ++Y)
      for (Integer X = 3; X < TextSide - 3; ++X) Count += T.At(X, Y) != 0xFFFFFF;
    return Count;
  };
  const Integer TextPlain = InkOf(false, "PLAIN"), TextBold = InkOf(false, "HEAVY");
  const Integer MTextPlain = InkOf(true, "PLAIN"), MTextBold = InkOf(true, "HEAVY");
  ASSERT_GT(TextPlain, 100);
  EXPECT_GT(TextBold, TextPlain * 6 / 5) << "the bold face inks more";
  EXPECT_GT(MTextBold, MTextPlain * 6 / 5) << "the multi-line text is bold too";
  EXPECT_NEAR(MTextBold, TextBold, TextBold / 10);
  EXPECT_NEAR(MTextPlain, TextPlain, TextPlain / 10);
}

TEST(DxfImageText, ABackwardTextMirrorsTheForwardOne) {
  auto Forward = PictureOfDxfText(TextDrawing([](TDxfGroups& W) { Text(W, "FL"); }));
  auto Backward = PictureOfDxfText(TextDrawing([](TDxfGroups& W) { Text(W, "FL").G(71, "2"); }));
  TTarget A, B;
  TextPaint(*Forward, A);
  TextPaint(*Backward, B);
  const TRect Fa = A.Ink(), Fb = B.Ink();
  ASSERT_NE(Fa.Right, -1);
  ASSERT_NE(Fb.Right, -1);
  // The same size, to the left of the insertion point instead of right.
  EXPECT_NEAR(Fb.Right - Fb.Left, Fa.Right - Fa.Left, 2);
  EXPECT_NEAR(Fb.Bottom - Fb.Top, Fa.Bottom - Fa.Top, 2);
  EXPECT_NEAR(Fb.Right, 40, 3);
  // Row by row, the backward ink is the forward ink mirrored about x = 40
  // (to a pixel: the forward text is the platform's, the backward one the
  // outlines', each rounding on its own).
  const auto InkNear = [](TTarget& T, Integer X, Integer Y) {
    for (Integer Dy = -1; Dy <= 1; ++Dy)
      for (Integer Dx = -1; Dx <= 1; ++Dx)
        if (X + Dx >= 0 && Y + Dy >= 0 && T.At(X + Dx, Y + Dy) != 0xFFFFFF) return true;
    return false;
  };
  Integer Mismatched = 0, Inked = 0;
  for (Integer Y = Fa.Top; Y < Fa.Bottom; ++Y)
    for (Integer X = Fa.Left; X < Fa.Right; ++X) {
      const Integer Mx = 2 * 40 - 1 - X;
      if (A.At(X, Y) != 0xFFFFFF) {
        ++Inked;
        Mismatched += InkNear(B, Mx, Y) ? 0 : 1;
      }
      if (Mx >= 0 && B.At(Mx, Y) != 0xFFFFFF) Mismatched += InkNear(A, X, Y) ? 0 : 1;
    }
  EXPECT_GT(Inked, 20);
  EXPECT_LT(Mismatched, Inked / 20);
}

TEST(DxfImageText, CyrillicReadsAlikeFromCodePageAndUtf8Drawings) {
  // "Привет" typed here, stored as code page 1251 bytes in an R2004 drawing
  // and as UTF-8 in an R2013 drawing: the same ink.
  const std::string Typed = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  const std::string Cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";
  const auto Of = [](const char* Version, const char* CodePage, const std::string& Value) {
    TDxfGroups W;
    W.Header(Version, CodePage);
    W.BeginEntities();
    W.G(0, "POINT").G(8, "0").G(10, "0").G(20, "0");
    W.G(0, "POINT").G(8, "0").G(10, "100").G(20, "100");
    Text(W, Value.c_str());
    return W.EndSection().Eof().Text();
  };
  auto A = PictureOfDxfText(Of("AC1018", "ANSI_1251", Cp1251));
  auto B = PictureOfDxfText(Of("AC1027", "ANSI_1251", Typed));
  auto C = PictureOfDxfText(Of("AC1027", "ANSI_1251", Typed));
  C->ShowTexts = false;
  TTarget Pa, Pb, Pc;
  TextPaint(*A, Pa);
  TextPaint(*B, Pb);
  TextPaint(*C, Pc);
  const auto Differing = [](TTarget& P, TTarget& Q) {
    Integer N = 0;
    for (Integer Y = 0; Y < TextSide; ++Y)
      for (Integer X = 0; X < TextSide; ++X) N += P.At(X, Y) != Q.At(X, Y) ? 1 : 0;
    return N;
  };
  EXPECT_EQ(Differing(Pa, Pb), 0);
  EXPECT_GT(Differing(Pa, Pc), 100) << "the texts ink";
  // Not the Latin reading of the same bytes.
  auto Latin = PictureOfDxfText(Of("AC1018", "ANSI_1252", Cp1251));
  TTarget Pl;
  TextPaint(*Latin, Pl);
  EXPECT_GT(Differing(Pa, Pl), 20);
}

TEST(DxfImageText, TheDrawingParametersAreLeftAsTheyWere) {
  auto Image = PictureOfDxfText(TextDrawing([](TDxfGroups& W) { Text(W, "HELLO"); }));
  TTarget T;
  TextPaint(*Image, T);
  // Painted directly: the scale cache the painter fills is taken back.
  auto* Text = dynamic_cast<TcdDXFText*>(Model(*Image->Converter())->Children().back().get());
  ASSERT_NE(Text, nullptr);
  Image->TargetCanvas = T.Bitmap.Canvas();
  Image->DrawParams.Matrix = IdentityMatrix4x3();
  Image->DrawParams.ScaleX = 0;
  Image->PaintText(Text);
  EXPECT_EQ(Image->DrawParams.ScaleX, 0);
  EXPECT_TRUE(Image->DrawParams.Matrix == IdentityMatrix4x3());
  Image->TargetCanvas = nullptr;
}

namespace {

// A text whose kind cannot be told: the painter meets an exception half-way,
// after it has filled the scale cache of the drawing parameters.
class TFailingText : public TcdDXFText {
public:
  TCADEntityKind GetEntityKind() const override {
    if (Armed) throw Exception("no kind");
    return TcdDXFText::GetEntityKind();
  }
  bool Armed = false;
};

}  // namespace

TEST(DxfImageText, TheDrawingParametersComeBackAfterAnException) {
  auto Image = PictureOfDxfText(TextDrawing([](TDxfGroups& W) { Text(W, "HELLO"); }));
  TTarget T;
  TFailingText Failing;
  Failing.SetTextString("HELLO");
  Failing.SetHeight(10);
  Failing.Armed = true;
  Image->TargetCanvas = T.Bitmap.Canvas();
  Image->DrawParams.Matrix = IdentityMatrix4x3();
  Image->DrawParams.Matrix.M[0][0] = 2;
  Image->DrawParams.ScaleX = 0;
  Image->DrawParams.ScaleY = 0;
  EXPECT_THROW(Image->PaintText(&Failing), Exception);
  EXPECT_EQ(Image->DrawParams.ScaleX, 0);
  EXPECT_EQ(Image->DrawParams.ScaleY, 0);
  EXPECT_EQ(Image->DrawParams.Matrix.M[0][0], 2);
  Image->TargetCanvas = nullptr;
}

TEST(DxfImageText, ATextTooSmallToReadIsABoxInItsColour) {
  // At 2 pixels a unit: 0.3 units high puts the glyphs' cell under a pixel,
  // 0.5 units under two (a blot either way, drawn as the text's box).
  for (const char* Height : {"0.3", "0.5"}) {
    auto Image = PictureOfDxfText(TextDrawing([&](TDxfGroups& W) {
      W.G(0, "TEXT").G(8, "0").G(62, "1").G(10, "20").G(20, "40").G(40, Height).G(1, "WWWWWWWWWW");
    }));
    TTarget T;
    TextPaint(*Image, T);
    const TRect Ink = T.Ink();
    ASSERT_NE(Ink.Right, -1) << Height;
    EXPECT_NEAR(Ink.Left, 40, 2) << Height;
    EXPECT_LE(Ink.Bottom - Ink.Top, 3) << Height;
    EXPECT_GE(Ink.Right - Ink.Left, 3) << Height << ": the box spans the text's length";
    for (Integer X = Ink.Left + 1; X < Ink.Right - 1; ++X)
      EXPECT_EQ(T.At(X, Ink.Bottom - 1), 0x0000FFu) << Height << " at " << X << ": a box in the text's red";
  }
}

TEST(DxfImageText, PlainOutputSizesTheFontFromTheTextHeight) {
  // 10 units high at 2 pixels a unit: a font 32 pixels high (1.6 x) and 13
  // wide (0.64 x): the same ink as that font drawn directly.
  auto Image = PictureOfDxfText(TextDrawing([](TDxfGroups& W) { Text(W, "HHH"); }));
  Image->PlainTextOutput = true;
  TTarget Painted, Direct;
  TextPaint(*Image, Painted);
  {
    HDC Dc = Direct.Bitmap.Canvas()->Handle();
    HFONT F = CreateFontW(32, 13, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ Old = SelectObject(Dc, F);
    SetTextAlign(Dc, TA_BASELINE);
    SetBkMode(Dc, TRANSPARENT);
    SetTextColor(Dc, 0x0000FF);
    TextOutW(Dc, 40, TextSide - 80, u"HHH");
    SelectObject(Dc, Old);
    DeleteObject(F);
  }
  const TRect A = Painted.Ink(), B = Direct.Ink();
  ASSERT_NE(A.Right, -1);
  ASSERT_NE(B.Right, -1);
  EXPECT_EQ(A.Bottom - A.Top, B.Bottom - B.Top);
  EXPECT_EQ(A.Right - A.Left, B.Right - B.Left);
  EXPECT_NEAR(A.Left, B.Left, 1);
  EXPECT_NEAR(A.Bottom, B.Bottom, 1);
}

TEST(DxfImageText, NarrowAndElevatedTextsKeepTheirPlaceAndProportion) {
  auto Plain = PictureOfDxfText(TextDrawing([](TDxfGroups& W) { Text(W, "HHHHHH"); }));
  auto Narrow = PictureOfDxfText(TextDrawing([](TDxfGroups& W) { Text(W, "HHHHHH").G(41, "0.8"); }));
  auto Raised = PictureOfDxfText(TextDrawing([](TDxfGroups& W) { Text(W, "HHHHHH").G(30, "5"); }));
  TTarget A, B, C;
  TextPaint(*Plain, A);
  TextPaint(*Narrow, B);
  TextPaint(*Raised, C);
  const TRect Ia = A.Ink(), Ib = B.Ink(), Ic = C.Ink();
  ASSERT_NE(Ia.Right, -1);
  ASSERT_NE(Ib.Right, -1);
  ASSERT_NE(Ic.Right, -1);
  // Width factor 0.8: four fifths of the width, the same height.
  EXPECT_NEAR(static_cast<double>(Ib.Right - Ib.Left) / (Ia.Right - Ia.Left), 0.8, 0.06);
  EXPECT_NEAR(Ib.Bottom - Ib.Top, Ia.Bottom - Ia.Top, 2);
  // Raised 5 units in a plan view: the same place and size.
  EXPECT_NEAR(Ic.Left, Ia.Left, 2);
  EXPECT_NEAR(Ic.Bottom, Ia.Bottom, 2);
  EXPECT_NEAR(Ic.Right - Ic.Left, Ia.Right - Ia.Left, 3);
}
