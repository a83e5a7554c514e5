// Extended fonts, the clipboard stream and the picture copy routines.
#include "cad/model/fonts/ExtFonts.h"
#include "platform/graphics/FontFiles.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>

// Checks font settings and picture sizes against numbers worked out by hand. The font tests set
// values on a TmvExtFont and let FillLogFont turn them into a LOGFONTW, so the stored values and
// those handed to the system are judged apart. The copy test leaves one or both sides of a target
// at 0 and expects them to be filled in from the source. Later steps build on the state left by
// earlier ones, so their order matters.
TEST(ExtFonts, ExtendedValues) {
  TmvExtFont F;
  F.SetName("Arial");
  F.SetEscapement(3700);
  EXPECT_EQ(F.Escapement(), 100);
  EXPECT_EQ(F.Orientation(), 100) << "the orientation followed the escapement";
  F.SetEscapement(-900);
  LOGFONTW L;
  F.FillLogFont(L);
  EXPECT_EQ(F.Escapement(), -900);
  EXPECT_EQ(L.lfEscapement, 2700);
  EXPECT_EQ(L.lfOrientation, 2700);

  // The orientation follows only while it equals the old escapement: 450 differs from -900 and
  // stays, then both are 450 and the step to 900 takes it along.
  F.SetOrientation(450);
  F.SetEscapement(450);
  F.SetEscapement(900);
  EXPECT_EQ(F.Orientation(), 900);
  F.SetOrientation(0);
  F.SetEscapement(300);
  EXPECT_EQ(F.Orientation(), 0) << "an orientation apart from the escapement stays";

  F.SetWidth(12);
  F.SetWeight(600);
  // Setting a name cuts it to 22 characters and puts width, weight and escapement back to 0, so
  // other settings have to come after SetName.
  F.SetName("A face name of thirty chars..");
  EXPECT_EQ(F.Name(), "A face name of thirty ");
  EXPECT_EQ(F.Width(), 0);
  EXPECT_EQ(F.Weight(), 0);
  EXPECT_EQ(F.Escapement(), 0);
  F.SetName("\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84"
            "\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84");
  EXPECT_EQ(F.Name().size(), 44u) << "22 characters, never cut inside one";

  TmvExtFont G;
  G.SetName("DejaVu Sans");
  G.SetMvStyle(MvBit(fmUpward));
  // When both directions are asked for, the one already set gives way to the new one; with neither
  // set before, as in H, both are dropped.
  G.SetMvStyle(MvBit(fmUpward) | MvBit(fmDownward) | MvBit(fmBold));
  EXPECT_EQ(G.MvStyle(), MvBit(fmDownward) | MvBit(fmBold));
  EXPECT_TRUE(G.Style().Contains(fsBold));
  TmvExtFont H;
  H.SetMvStyle(MvBit(fmUpward) | MvBit(fmDownward));
  EXPECT_EQ(H.MvStyle(), 0);
  G.FillLogFont(L);
  EXPECT_EQ(L.lfWeight, 700);
  EXPECT_EQ(L.lfEscapement, 2700);
  // Bold gives 700 only while no weight is stored; a stored 300 wins although bold is still set.
  G.SetWeight(300);
  G.FillLogFont(L);
  EXPECT_EQ(L.lfWeight, 300);
  EXPECT_EQ(LogFontFaceName(L), "DejaVu Sans");

  const HFONT H1 = G.MakeFontHandle();
  EXPECT_NE(H1, nullptr);
  EXPECT_EQ(G.MakeFontHandle(), H1) << "kept while the description stays";
  G.SetWeight(800);
  LOGFONTW Back;
  ASSERT_TRUE(GetLogFont(reinterpret_cast<HGDIOBJ>(G.MakeFontHandle()), Back));
  EXPECT_EQ(Back.lfWeight, 800);
}

TEST(ExtFonts, CondensedWidthFromTheFacesFonts) {
  Int64 W = 0, Hs = 0;
  LOGFONTW Filter;
  SetLogFontFaceName(Filter, "DejaVu Sans");
  Integer Fonts = 0;
  EnumFontFamiliesEx(nullptr, Filter, [&](const LOGFONTW& F, const TEXTMETRICW&, Cardinal) {
    W += F.lfWidth;
    Hs += F.lfHeight;
    ++Fonts;
    return 1;
  });
  ASSERT_GE(Fonts, 2);
  ASSERT_GT(Hs, 0);
  TmvExtFont F;
  F.SetName("DejaVu Sans");
  F.SetHeight(-30);
  F.SetMvStyle(MvBit(fmCondensed));
  LOGFONTW L;
  F.FillLogFont(L);
  // Two thirds of the faces' summed width to height ratio, times the height without its sign,
  // rounded by adding half the divisor: W = 20 and Hs = 40 would give (1200 + 60) / 120 = 10.
  EXPECT_EQ(L.lfWidth, (30 * W * 2 + (3 * Hs) / 2) / (3 * Hs));
  EXPECT_GT(L.lfWidth, 5);
  F.SetWidth(4);
  F.FillLogFont(L);
  EXPECT_EQ(L.lfWidth, 4) << "a stored width wins over condensing";
  TmvExtFont Unknown;
  Unknown.SetName("No Such Face Here");
  Unknown.SetMvStyle(MvBit(fmCondensed));
  Unknown.FillLogFont(L);
  EXPECT_EQ(L.lfWidth, 0);
}

TEST(ExtFonts, CopiesKeepTheAspect) {
  TBitmap Source(100, 50);
  Source.Canvas()->Brush()->SetColor(clRed);
  Source.Canvas()->FillRect(TRect{0, 0, 100, 50});
  TBitmap Target;
  Target.SetSize(200, 0);
  DrawGraphicIntoBitmap(&Source, &Target);
  EXPECT_EQ(Target.Width(), 200);
  EXPECT_EQ(Target.Height(), 100);
  // The point (150, 80) lies outside the source's 100 x 50, so red there shows that the picture
  // was stretched and not just copied.
  EXPECT_EQ(Target.Canvas()->Pixels(150, 80), clRed);
  TBitmap Tall;
  Tall.SetSize(0, 25);
  DrawGraphicIntoBitmap(&Source, &Tall);
  EXPECT_EQ(Tall.Width(), 50);
  TBitmap Same;
  Same.SetSize(0, 0);
  DrawGraphicIntoBitmap(&Source, &Same);
  EXPECT_EQ(Same.Width(), 100);

  TMetafile Meta;
  Meta.SetWidth(0);
  Meta.SetHeight(30);
  DrawImageIntoMetafile(&Source, &Meta);
  EXPECT_EQ(Meta.Width(), 60);
  EXPECT_EQ(Meta.Height(), 30);

  // Too large a target is refused with its size, nothing allocated.
  TBitmap Huge;
  // Setting the size stays outside the try: only the copy, which works out the height 30000 * 50 /
  // 100 = 15000, may throw.
  Huge.SetSize(30000, 0);
  try {
    DrawGraphicIntoBitmap(&Source, &Huge);
    FAIL() << "no error";
  } catch (const EInvalidGraphic& E) {
    EXPECT_NE(std::string(E.what()).find("30000 x 15000"), std::string::npos) << E.what();
  }
  // An empty source clears the target.
  TBitmap Empty;
  Empty.SetSize(0, 0);
  // Target still holds the 200 x 100 picture from above, so an empty result comes from this call.
  DrawGraphicIntoBitmap(&Empty, &Target);
  EXPECT_TRUE(Target.Empty());

  TRect R{10, 10, 20, 20};
  ExpandRectToPoint(R, TPoint{5, 30});
  EXPECT_EQ(R.Left, 5);
  EXPECT_EQ(R.Bottom, 30);
}
