// The cell mark-up renderer on bitmaps: layout rules, anchors and controls
// under the point, pictures, entities and the text without tags.
#include "grid/html/GrdHTMLE.h"
#include "grid/base/GridTheme.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/ScopeGuard.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

// Renders short pieces of cell mark-up onto a white bitmap of 320 by 160 pixels and checks them in
// two ways: through the sizes and strings in THtmlRenderResult, and by searching rectangles of
// pixels for a colour. Expected positions are computed from TextWidth and TextHeight of the same
// canvas, so the tests do not hold fixed glyph sizes. Drawing stays on a TCell's bitmap from one
// Render to the next, so a check that needs a blank background must start with a new TCell.
struct TCell {
  TBitmap B{320, 160};
  TCell() {
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect({0, 0, 320, 160});
    B.Canvas()->Font()->SetName("Arial");
    B.Canvas()->Font()->SetSize(10);
    B.Canvas()->Font()->SetColor(clBlack);
  }
  TCanvas* C() { return B.Canvas(); }
  Integer LineH() { return C()->TextHeight("gh"); }
  THtmlRenderResult Render(const std::string& Text, TRect R = {0, 0, 320, 160}, THtmlRenderOptions O = {},
                           bool* Hit = nullptr) {
    // RenderHtmlCell reports a hit as its return value and the rest through Res, so the flag
    // leaves by the optional pointer.
    THtmlRenderResult Res;
    const bool H = RenderHtmlCell(C(), Text, R, O, Res);
    if (Hit) *Hit = H;
    return Res;
  }
  bool Any(const TRect& R, const std::function<bool(Byte, Byte, Byte)>& Is) {
    // The rectangle is cut to the bitmap, and Right and Bottom are exclusive, so callers may pass
    // ranges that reach past the edge. An empty rectangle gives false.
    for (Integer Y = std::max(R.Top, 0); Y < std::min(R.Bottom, 160); ++Y)
      for (Integer X = std::max(R.Left, 0); X < std::min(R.Right, 320); ++X) {
        // TColor keeps red in the low byte, then green, then blue: 0x0000FF is pure red.
        const TColor Px = C()->Pixels(X, Y);
        if (Is(Px & 0xFF, (Px >> 8) & 0xFF, (Px >> 16) & 0xFF)) return true;
      }
    return false;
  }
  // One channel below 200 is enough, so coloured text counts as ink as well as black, while nearly
  // white edge pixels do not.
  bool AnyInk(const TRect& R) { return Any(R, [](Byte r, Byte g, Byte b) { return r < 200 || g < 200 || b < 200; }); }
};

// Limits instead of exact values, because the smoothed edges of glyphs mix with the white
// background. One solid pixel satisfies Any.
bool Red(Byte R, Byte G, Byte B) { return R > 180 && G < 90 && B < 90; }
bool Blue(Byte R, Byte G, Byte B) { return B > 180 && R < 90 && G < 90; }
bool HtmlDark(Byte R, Byte G, Byte B) { return R < 90 && G < 90 && B < 90; }

TEST(HtmlCell, LayoutRulesOfTheMarkUp) {
  {
    TCell T;
    const auto R = T.Render("");
    EXPECT_EQ(R.XSize, 0);
    EXPECT_EQ(R.YSize, T.LineH()) << "empty text is one line of \"gh\" high";
    EXPECT_FALSE(T.AnyInk({0, 0, 320, 160}));
  }
  {
    TCell T;
    const auto R = T.Render("a &amp; b");
    // StripVal keeps the ampersand doubled, while the measured width is that of a single one.
    EXPECT_EQ(R.StripVal, "a && b");
    EXPECT_NEAR(R.XSize, T.C()->TextWidth("a & b"), 1) << "one ampersand shows";
  }
  {
    // The inner closing font tag returns to the base font, not the outer one.
    TCell T;
    const Integer Wa = T.C()->TextWidth("aaa");
    T.Render(R"(<FONT color="clred">aaa<FONT color="clblue">bbb</FONT>ccc</FONT>)");
    const Integer Wb = T.C()->TextWidth("bbb");
    EXPECT_TRUE(T.Any({0, 0, Wa, 20}, Red));
    // Text starts one pixel in from the left, so "aaa" covers 1 to Wa + 1 and the blue run begins
    // there.
    EXPECT_TRUE(T.Any({Wa + 1, 0, Wa + Wb, 20}, Blue));
    EXPECT_TRUE(T.Any({Wa + Wb + 2, 0, Wa + Wb + 20, 20}, HtmlDark));
    EXPECT_FALSE(T.Any({Wa + Wb + 2, 0, 320, 20}, Red)) << "\"ccc\" is not in the outer red";
  }
  {
    // Without word wrap a second run past the edge is cut, and the rest dropped;
    // a line break before the edge still starts a line.
    TCell T;
    THtmlRenderOptions O;
    O.WordWrap = false;
    // The cell ends six pixels before the two runs would in the regular font, so the bold run
    // crosses the right edge.
    const Integer W = T.C()->TextWidth("aaa ") + T.C()->TextWidth("bbbbbbbb") - 6;
    // The second run must fit the cell by itself, so that its place after "aaa " takes it over the
    // edge and not its own width.
    ASSERT_LT(T.C()->TextWidth("bbbbbbbb"), W);
    const auto One = T.Render("aaa <B>bbbbbbbb</B><BR>ccc", {0, 0, W, 160}, O);
    // One line high: the break and "ccc" behind the cut run are dropped with it.
    EXPECT_EQ(One.YSize, T.LineH());
    EXPECT_FALSE(T.AnyInk({W, 0, 320, 160})) << "nothing past the right edge";
    const auto Two = T.Render("aaa<BR>ccc", {0, 0, W, 160}, O);
    EXPECT_EQ(Two.YSize, 2 * T.LineH());
  }
  {
    // A word split by a tag at the end of a line stays on it.
    TCell T;
    // Three spare pixels hold "xxxx wor" but not the "d". With a tag inside the word everything
    // stays on one line; without it the whole of "word" wraps to a second.
    const Integer W = T.C()->TextWidth("xxxx wor") + 3;
    THtmlRenderOptions O;
    O.MeasureOnly = true;
    EXPECT_EQ(T.Render("xxxx wor<B>d</B>", {0, 0, W, 160}, O).YSize, T.LineH());
    EXPECT_EQ(T.Render("xxxx word", {0, 0, W, 160}, O).YSize, 2 * T.LineH());
  }
  {
    // Two list items in one line end up on two lines, each with a bullet.
    TCell T;
    const auto R = T.Render("<UL><LI>one<LI>two</UL>");
    EXPECT_EQ(R.StripVal, "onetwo");
    EXPECT_EQ(R.YSize, 3 * T.LineH()) << "the list's own break, then one line per item";
    const Integer H = T.LineH();
    EXPECT_TRUE(T.AnyInk({1, H, 13, 2 * H})) << "bullet of the first item";
    EXPECT_TRUE(T.AnyInk({1, 2 * H, 13, 3 * H})) << "bullet of the second item";
  }
  {
    // Right alignment holds for the following lines too.
    TCell T;
    T.Render(R"(<P align="right">abc<BR>de</P>)", {0, 0, 200, 160});
    const Integer H = T.LineH();
    // The cell is 200 wide, so right-aligned text must leave ink in its last ten pixels on both
    // lines and none in the left 150.
    EXPECT_TRUE(T.AnyInk({190, 0, 200, H}));
    EXPECT_TRUE(T.AnyInk({190, H, 200, 2 * H}));
    EXPECT_FALSE(T.AnyInk({0, 0, 150, 2 * H}));
  }
}

TEST(HtmlCell, AnchorsAndControlsUnderThePoint) {
  TCell T;
  const std::string Text = R"(go <A href="http://a.example">there</A> now)";
  const Integer X0 = 1 + T.C()->TextWidth("go "), X1 = X0 + T.C()->TextWidth("there");
  // The same point inside the anchor is tried measuring, hit testing and drawing; only measuring
  // gives no hit. The last two points lie 8 pixels behind the anchor and 6 before it, on plain
  // text.
  const struct {
    bool Measure, HitTest;
    Integer X;
    bool Hit;
  } Cases[] = {{true, false, X0 + 3, false}, {false, true, X0 + 3, true}, {false, false, X0 + 3, true},
               {false, true, X1 + 8, false}, {false, true, X0 - 6, false}};
  for (const auto& C : Cases) {
    THtmlRenderOptions O;
    O.MeasureOnly = C.Measure;
    O.HitTestOnly = C.HitTest;
    O.X = C.X;
    O.Y = 5;
    bool Hit = false;
    const auto R = T.Render(Text, {0, 0, 320, 160}, O, &Hit);
    EXPECT_EQ(Hit, C.Hit) << "x " << C.X << (C.Measure ? " measuring" : "");
    // The anchors are counted in every mode, whether or not the point is on one.
    EXPECT_EQ(R.HyperLinks, 1);
    if (C.Hit) {
      EXPECT_EQ(R.AnchorVal, "http://a.example");
      EXPECT_EQ(R.MouseLink, 1);
      EXPECT_NEAR(R.HoverRect.Left, X0, 1);
      EXPECT_NEAR(R.HoverRect.Right, X1, 1);
      EXPECT_EQ(R.HoverRect.Top, 0);
      EXPECT_EQ(R.HoverRect.Bottom, T.LineH());
    }
  }
  // The anchor is drawn in the link colour.
  TCell D;
  // A new cell, because the drawing case above has already left the anchor on T.
  D.Render(Text);
  EXPECT_TRUE(D.Any({X0, 0, X1, 20}, Blue));

  // An edit control after some text: its type, value, identifier and box.
  THtmlRenderOptions O;
  O.HitTestOnly = true;
  const Integer E0 = 1 + T.C()->TextWidth("Name ");
  O.X = E0 + 10;
  O.Y = 5;
  bool Hit = false;
  const auto R = T.Render(R"(Name <CONTROL TYPE="edit" ID="n1" VALUE="a&lt;b&gt;" WIDTH="80">)", {0, 0, 320, 160}, O, &Hit);
  EXPECT_TRUE(Hit);
  // For a control AnchorVal is just the marker "ctrl"; the details are in the Ctrl fields. The
  // type comes back in upper case although the mark-up has "edit", the identifier keeps its case,
  // and the entities in the value are decoded.
  EXPECT_EQ(R.AnchorVal, "ctrl");
  EXPECT_EQ(R.CtrlType, "EDIT");
  EXPECT_EQ(R.CtrlID, "n1");
  EXPECT_EQ(R.CtrlValue, "a<b>");
  EXPECT_NEAR(R.CtrlRect.Left, E0, 1);
  EXPECT_EQ(R.CtrlRect.Width(), 80);
  EXPECT_EQ(R.CtrlRect.Height(), T.LineH() + 6);
}

TEST(HtmlCell, ControlValuesRoundTripAndCheckBoxesDrawChecked) {
  std::string Text = R"(x <control type="edit" id="A" value="old" width="50" extra="1"> <CONTROL TYPE="check" ID="B" VALUE="">)";
  EXPECT_FALSE(SetHtmlControlValue(Text, "a", "v")) << "identifiers compare exactly";
  ASSERT_TRUE(SetHtmlControlValue(Text, "A", "<new>"));
  // The changed tag is written anew: upper-case names in a fixed order, the brackets as entities,
  // and the unknown "extra" attribute gone. The second control is left byte for byte.
  EXPECT_EQ(Text, R"(x <CONTROL ID="A" VALUE="&lt;new&gt;" WIDTH="50" TYPE="EDIT"> <CONTROL TYPE="check" ID="B" VALUE="">)");
  THtmlRenderOptions O;
  O.HitTestOnly = true;
  TCell T;
  O.X = T.C()->TextWidth("x ") + 10;
  O.Y = 5;
  const auto R = T.Render(Text, {0, 0, 320, 160}, O);
  EXPECT_EQ(R.CtrlValue, "<new>") << "the renderer shows the brackets themselves";

  // A check box with "true" in lower case draws checked: more dark pixels in its box.
  const auto Ink = [](const std::string& Value) {
    // A new cell for each value, so that the dark pixels of one drawing are not counted in the
    // next.
    TCell C;
    C.Render(R"(<CONTROL TYPE="CHECK" ID="c" VALUE=")" + Value + R"(">)");
    // The counted area is nine by nine pixels and is placed from the bottom of the line, so it
    // follows the font's height.
    const Integer Bottom = C.LineH();
    Integer N = 0;
    for (Integer Y = Bottom - 12; Y < Bottom - 3; ++Y)
      for (Integer X = 5; X < 14; ++X)
        if ((C.C()->Pixels(X, Y) & 0xFF) < 90) ++N;
    return N;
  };
  EXPECT_GT(Ink("true"), Ink("false") + 5) << "classic look";
  const bool WasLoaded = ThemeLibraryLoaded;
  LoadThemeLibrary();
  // The guard also runs when the ASSERT below leaves the test early. It releases the library only
  // if this test loaded it, so later tests find the state they had before.
  TScopeGuard Release([&] {
    if (!WasLoaded) ReleaseThemeLibrary();
  });
  ASSERT_TRUE(ThemeLibraryLoaded);
  EXPECT_GT(Ink("true"), Ink("false") + 5) << "themed look";
}

TEST(HtmlCell, TextFromCellsNeverRaises) {
  TCell T;
  // A short colour reads its missing digits as 0; a huge size saturates.
  EXPECT_NO_THROW(T.Render(R"(<FONT color="#F">red</FONT>)"));
  EXPECT_TRUE(T.Any({0, 0, 40, 20}, [](Byte R, Byte G, Byte B) { return R > 180 && G < 90 && B < 90; }));
  // Digits are filled up with zeros on the right and read as red, green, blue: "#F" becomes
  // F00000, red 0xF0. "#12345" becomes 123450, which in TColor's byte order is 0x503412.
  EXPECT_EQ(HtmlColorByName("#F"), TColor(0xF0));
  EXPECT_EQ(HtmlColorByName("#12345"), TColor(0x503412));
  EXPECT_EQ(HtmlColorByName("clRed"), TColor(0x0000FF));
  EXPECT_EQ(HtmlColorByName("nonsense"), TColor(0));
  // Numbers of eleven digits do not fit 32 bits; the others are tags cut short, nested lists and a
  // negative picture index.
  const char* Hostile[] = {
      R"(<FONT SIZE="99999999999">x</FONT>)", R"(<P INDENT="99999999999">x)", R"(<IND x="99999999999">x)",
      R"(<R a="99999999999">x</R>)", R"(<IMG src="idx:99999999999" width="99999999999" height="99999999999">)",
      R"(<CONTROL TYPE="EDIT" WIDTH="99999999999">)", "<", "<a", "<b", "<<<>>>", "</", "text <unclosed",
      R"(<UL><UL><UL><LI>deep<LI>x</UL>)", R"(<IMG src="IDX:-1">)",
  };
  for (const char* S : Hostile) {
    // The right edge is handled differently with and without wrapping, so each string goes through
    // both in a cell only 50 pixels wide.
    for (bool Wrap : {true, false}) {
      THtmlRenderOptions O;
      O.WordWrap = Wrap;
      EXPECT_NO_THROW(T.Render(S, {0, 0, 50, 160}, O)) << S;
    }
  }
}

TEST(HtmlCell, EntitiesBecomeUtf8Characters) {
  TCell T;
  // Case matters for some names: "&EURO;" is decoded in upper case, but "&NBSP;" stays as text.
  const struct {
    const char* In;
    const char* Plain;
  } Cases[] = {{"&copy;&EURO;&trade;", "\xC2\xA9\xE2\x82\xAC\xE2\x84\xA2"},
               {"&sect;&permil;&reg;&para;", "\xC2\xA7\xE2\x80\xB0\xC2\xAE\xC2\xB6"},
               {"a&nbsp;b", "a b"},
               {"a&NBSP;b", "a&NBSP;b"},
               {"&quot;&lt;x&gt;", "\"<x>"}};
  for (const auto& C : Cases) EXPECT_EQ(T.Render(C.In).StripVal, C.Plain) << C.In;
}

TEST(HtmlCell, PlainTextWithoutTags) {
  // Line tags become CR LF in either case and other tags vanish. A "<" followed by a space is
  // text, and entities are not decoded here.
  const struct {
    const char* In;
    const char* Out;
  } Cases[] = {{"a<br>b<Hr>c", "a\r\nb\r\nc"}, {"x<b>y</b>z", "xyz"}, {"a < b and c", "a < b and c"},
               {"&amp; stays", "&amp; stays"}, {"", ""}};
  for (const auto& C : Cases) EXPECT_EQ(HtmlToPlainText(C.In), C.Out) << C.In;
}

TEST(HtmlCell, SystemIconOfAMissingFileShowsItsType) {
  TCell T;
  const auto R = T.Render(R"(<IMG src="SSYS:x.txt">)");
  EXPECT_EQ(R.XSize, 16);
  EXPECT_EQ(R.YSize, 16);
  EXPECT_TRUE(T.AnyInk({1, 0, 17, 16}));
  // LSYS asks for the large icon, and even an empty file name takes its 32 pixels.
  EXPECT_EQ(T.Render(R"(<IMG src="LSYS:">)").XSize, 32);
}

// A cell as the grid shows it: bold, colours, a list, an anchor, a file
// picture and inline check and edit controls.
TEST(HtmlCell, RichCellDrawsAndHitTests) {
  // Pure green, which neither the text nor the link uses, so finding it proves that the picture
  // was drawn.
  TBitmap Pic(10, 10);
  Pic.Canvas()->Brush()->SetColor(TColor(0x00FF00));
  Pic.Canvas()->FillRect({0, 0, 10, 10});
  // The process id keeps test runs at the same time from sharing the file.
  const std::string Path =
      (std::filesystem::temp_directory_path() / ("grid2_Cell" + std::to_string(getpid()) + ".bmp")).string();
  Pic.SaveToFile(Path);
  THTMLPictureCache Cache;
  THtmlRenderOptions O;
  O.PictureCache = &Cache;
  const std::string Text = R"(<B>Bold</B> <FONT color="clred">red</FONT><UL><LI>item</UL><BR>)"
                           R"(<A href="go">link</A> <IMG src="file://)" + Path + R"("> )"
                           R"(<CONTROL TYPE="CHECK" ID="c" VALUE="TRUE"> <CONTROL TYPE="EDIT" ID="e" VALUE="v" WIDTH="40">)";
  TCell T;
  const auto R = T.Render(Text, {0, 0, 320, 160}, O);
  const Integer H = T.LineH();
  // Bold is wider, so it is measured in its own style. The style must be set back, because the
  // widths taken from T below are for regular text.
  const Integer BoldW = [&] {
    T.C()->Font()->SetStyle({fsBold});
    const Integer W = T.C()->TextWidth("Bold ");
    T.C()->Font()->SetStyle({});
    return W;
  }();
  EXPECT_TRUE(T.Any({1, 0, BoldW, H}, HtmlDark));
  EXPECT_TRUE(T.Any({BoldW, 0, BoldW + 30, H}, Red));
  EXPECT_TRUE(T.AnyInk({1, H, 13, 2 * H})) << "the bullet";
  // Last line: the link, the green picture, the check box and the edit.
  const Integer Y3 = 2 * H;
  const Integer LinkW = T.C()->TextWidth("link ");
  EXPECT_TRUE(T.Any({1, Y3, LinkW, Y3 + H}, Blue));
  EXPECT_TRUE(T.Any({LinkW, Y3, LinkW + 12, Y3 + 12},
                    [](Byte r, Byte g, Byte b) { return g > 200 && r < 60 && b < 60; }));
  EXPECT_EQ(Cache.Count(), 1);
  EXPECT_EQ(R.HyperLinks, 1);

  const auto HitAt = [&](Integer X, Integer Y) {
    // The copy of O keeps the pointer to Cache, so these renderings use the same picture cache.
    THtmlRenderOptions Q = O;
    Q.HitTestOnly = true;
    Q.X = X;
    Q.Y = Y;
    TCell U;
    return U.Render(Text, {0, 0, 320, 160}, Q);
  };
  EXPECT_EQ(HitAt(5, Y3 + 4).AnchorVal, "go");
  const Integer Space = T.C()->TextWidth(" ");
  // One pixel of margin, the link with its space, the picture's 10 pixels and another space. The
  // edit follows the check box's 16 pixels and one more space, so 20 further is the middle of its
  // 40.
  const Integer Check0 = 1 + LinkW + 10 + Space;
  EXPECT_EQ(HitAt(Check0 + 8, Y3 + 8).CtrlType, "CHECK");
  EXPECT_EQ(HitAt(Check0 + 16 + Space + 20, Y3 + 8).CtrlID, "e");
  std::filesystem::remove(Path);
}

}  // namespace
