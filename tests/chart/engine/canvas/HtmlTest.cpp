// HTML-subset text: fonts, styles, sizes, the symbol face, entities,
// pictures, errors, and texts that leave tags open.
#include "tests/chart/engine/ChartEngineTestSupport.h"

#include "chart/engine/canvas/PlotHtml.h"

#include <gtest/gtest.h>

namespace {

struct THtmlRig : TCanvasRig {
  THtmlRig() : TCanvasRig(300, 120) {
    PlotHtmlStartup();
    Frame(false);
    Canvas.Font()->SetName("Arial");
    Canvas.Font()->SetSize(12);
    Canvas.Font()->SetColor(clBlack);
    Canvas.ApplyBackMode(TRANSPARENT);
  }
  void Clear() {
    Bmp.Canvas()->Brush()->SetColor(clWhite);
    Bmp.Canvas()->FillRect({0, 0, Width, Height});
  }
  Integer Count(TColor C) {
    Integer N = 0;
    for (Integer Y = 0; Y < Height; ++Y)
      for (Integer X = 0; X < Width; ++X)
        if (Px(X, Y) == C) ++N;
    return N;
  }
};

}  // namespace

TEST(HtmlText, NestedFontTagsBoldAndSizes) {
  THtmlRig R;
  const Integer Plain = R.Canvas.TextWidthOf("WWW");
  EXPECT_EQ(HtmlTextExtent(&R.Canvas, "WWW").cx, Plain);
  EXPECT_GT(HtmlTextExtent(&R.Canvas, "<B>abcdefghijkl</B>").cx, R.Canvas.TextWidthOf("abcdefghijkl"));
  EXPECT_GT(HtmlTextExtent(&R.Canvas, "<FONT SIZE=+8>WWW</FONT>").cy, HtmlTextExtent(&R.Canvas, "WWW").cy);
  EXPECT_LT(HtmlTextExtent(&R.Canvas, "<SMALL><SMALL>WWW").cx, Plain);

  // Nested colours: the inner tag pops back to the outer one, then to black.
  R.Clear();
  HtmlTextOut(&R.Canvas, 2, 2, "<FONT COLOR=#FF0000>II<FONT COLOR=BLUE>II</FONT>II</FONT>II");
  EXPECT_GT(R.Count(0x0000FF), 0) << "red";
  EXPECT_GT(R.Count(0xFF0000), 0) << "blue";
  EXPECT_GT(R.Count(clBlack), 0) << "black after both closed";
  EXPECT_EQ(R.Canvas.Font()->Color(), clBlack) << "the canvas font comes back";

  // WEIGHT sets exactly the listed styles.
  EXPECT_EQ(HtmlTextExtent(&R.Canvas, "<FONT WEIGHT=BOLD>WWW</FONT>").cx,
            HtmlTextExtent(&R.Canvas, "<B>WWW</B>").cx);
  // The empty closing tag closes the last style.
  EXPECT_EQ(HtmlTextExtent(&R.Canvas, "<B>WWW</>WWW").cx, HtmlTextExtent(&R.Canvas, "<B>WWW</B>WWW").cx);
}

TEST(HtmlText, SubscriptDrawsSmallerAndLower) {
  THtmlRig R;
  R.Clear();
  HtmlTextOut(&R.Canvas, 2, 10, "xy");
  const TRect Plain = R.InkBounds();
  R.Clear();
  HtmlTextOut(&R.Canvas, 2, 10, "x<SUB>2</SUB>y");
  const TRect Sub = R.InkBounds();
  EXPECT_GT(Sub.Bottom, Plain.Bottom) << "the 2 hangs below the line";
  // The closing tag moves up by a full line: y sits one pixel above x.
  EXPECT_EQ(Sub.Top, Plain.Top - 1);
  const TSize E = HtmlTextExtent(&R.Canvas, "x<SUB>2</SUB>y");
  EXPECT_LT(E.cx, R.Canvas.TextWidthOf("x2y"));
}

TEST(HtmlText, SymbolFaceDrawsGreekLetters) {
  THtmlRig R;
  R.Clear();
  HtmlTextOut(&R.Canvas, 2, 2, "abp");
  const TRect Latin = R.InkBounds();
  Integer LatinInk = R.Count(clBlack);
  R.Clear();
  HtmlTextOut(&R.Canvas, 2, 2, "<FONT NAME=SYMBOL>abp</FONT>");
  Integer Differ = 0;
  TBitmap Greek;
  Greek.Assign(&R.Bmp);
  R.Clear();
  HtmlTextOut(&R.Canvas, 2, 2, "abp");
  for (Integer Y = 0; Y < R.Height; ++Y)
    for (Integer X = 0; X < R.Width; ++X)
      if (Greek.Image()->GetColor(X, Y) != R.Bmp.Image()->GetColor(X, Y)) ++Differ;
  EXPECT_GT(Differ, LatinInk / 4) << "alpha, beta, pi are not a, b, p";
  EXPECT_FALSE(Latin.Right < 0);
  EXPECT_EQ(R.Canvas.Font()->Name(), "Arial");
}

TEST(HtmlText, OpenTagsDoNotLeakIntoTheNextText) {
  THtmlRig R;
  const TSize Plain = HtmlTextExtent(&R.Canvas, "WWW");
  const char* Unclosed[] = {"<B>x", "<FONT SIZE=30>x", "<SUB>x", "<H1>x", "<FONT COLOR=RED><I>x"};
  for (const char* T : Unclosed) {
    HtmlTextExtent(&R.Canvas, T);
    const TSize After = HtmlTextExtent(&R.Canvas, "WWW");
    EXPECT_EQ(After.cx, Plain.cx) << "after " << T;
    EXPECT_EQ(After.cy, Plain.cy) << "after " << T;
    // "</>" in the next text finds nothing of the last one to close.
    EXPECT_EQ(HtmlTextExtent(&R.Canvas, "</>WWW").cx, Plain.cx) << "after " << T;
  }
  // A failing text leaves the canvas font as it was, too.
  EXPECT_THROW(HtmlTextExtent(&R.Canvas, "<B><FONT SIZE=20 BOGUS=1>x"), Exception);
  EXPECT_EQ(HtmlTextExtent(&R.Canvas, "WWW").cx, Plain.cx);
}

TEST(HtmlText, EntitiesUnknownTagsAndErrors) {
  THtmlRig R;
  const struct {
    const char* Html;
    const char* Plain;
  } Cases[] = {
      {"&amp;lt;", "&lt;"},      // replaced once, in order
      {"a &lt; b", "a < b"},
      {"<Q>", "<Q>"},            // unknown tags show as text
      {"&quot;x&quot;", "\"x\""},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(HtmlTextExtent(&R.Canvas, C.Html).cx, R.Canvas.TextWidthOf(C.Plain)) << C.Html;
  try {
    HtmlTextExtent(&R.Canvas, "a<B");
    FAIL() << "no error for a tag without >";
  } catch (const HtmlParserException& E) {
    EXPECT_EQ(E.Message(), "Missing > at B");
  }
  EXPECT_THROW(HtmlTextExtent(&R.Canvas, "<FONT WEIGHT=HEAVY>x"), Exception);
  EXPECT_THROW(HtmlTextExtent(&R.Canvas, "<FONT SIZE=big>x"), EConvertError);
}

TEST(HtmlText, PictureWithoutLoaderShowsThePlaceholder) {
  THtmlRig R;
  R.Clear();
  HtmlTextOut(&R.Canvas, 10, 10, "<IMG SRC=\"map.png\">");
  EXPECT_EQ(R.Px(10, 10), 0x0000FF);
  EXPECT_EQ(R.Px(49, 30), 0x0000FF) << "the right side of the 40 x 40 box";
  EXPECT_EQ(R.Px(30, 30), 0x0000FF) << "the diagonals cross in the middle";
  EXPECT_EQ(R.Px(20, 35), clWhite);
}

TEST(HtmlText, LinesAndTheCanvasHook) {
  THtmlRig R;
  R.Clear();
  R.Canvas.TextOutOrHtml(2, 2, true, "a<BR>b");
  const TRect Two = R.InkBounds();
  R.Clear();
  R.Canvas.TextOutOrHtml(2, 2, false, "a<BR>b");
  EXPECT_GT(R.Count(clBlack), 0);
  const Integer H = R.Canvas.FontHeight();
  // The break advances one line and the new line's first run another.
  EXPECT_GE(Two.Bottom - Two.Top, 2 * H);
  // Measuring keeps the tallest line, not the sum.
  EXPECT_EQ(HtmlTextExtent(&R.Canvas, "a<BR>b").cy, H);
}

TEST(HtmlText, TurnedTextRunsUpFromItsCorner) {
  THtmlRig R;
  R.Clear();
  const std::string Text = "WW<FONT SIZE=-4>ww</FONT>";
  const TSize E = HtmlTextExtent(&R.Canvas, Text);
  R.Clear();
  HtmlRotatedTextOut(&R.Canvas, 40, 110, Text, 90);
  const TRect Ink = R.InkBounds();
  // Turned a quarter counter-clockwise about (40, 110): the text runs up
  // from there, its top to the left of the line it stood on.
  EXPECT_NEAR(Ink.Bottom - Ink.Top, E.cx, 3);
  EXPECT_LE(Ink.Right - Ink.Left, E.cy + 1);
  EXPECT_LE(Ink.Bottom, 111);
  EXPECT_GE(Ink.Left, 39);
  EXPECT_LE(Ink.Right, 40 + E.cy + 1);
}
