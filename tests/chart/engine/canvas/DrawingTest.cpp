// Solids, gradients, shadows, blending, text and clipping, checked by
// decisive pixels on a white bitmap.
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "tests/chart/engine/ChartEngineTestSupport.h"
#include "tests/support/Restore.h"

#include <numbers>
#include <set>

namespace {
// A TColor holds red in its low byte and blue in its high one, the reverse of HTML notation. An
// expected 0x00007F below is therefore half red, and 0x7F7FFF is red mixed evenly with white.
constexpr TColor DrawRed = 0x0000FF, DrawBlue = 0xFF0000, DrawGreen = 0x00FF00, DrawBlack = 0;

// Clears the pen so that no black outline covers the probed edges and all ink comes from the
// brush.
void SolidRed(TCanvasRig& Rig) {
  Rig.Canvas.Pen()->SetStyle(psClear);
  Rig.Canvas.Brush()->SetStyle(bsSolid);
  Rig.Canvas.Brush()->SetColor(DrawRed);
}
}  // namespace

// Default oblique view (45 degrees): depth runs right and up, one pixel per unit.
TEST(Solids, BoxShowsFrontRightSideAndTopShaded) {
  TCanvasRig Rig;
  Rig.Frame(true);
  SolidRed(Rig);
  // The arguments are left, right, top, bottom, near depth and far depth. The back face lies 30
  // right and 30 up, at x 90 to 150 and y 50 to 110. The side pixel (135, 120) is at depth 15,
  // where the right side spans y 65 to 125.
  Rig.Canvas.BoxShape(60, 120, 80, 140, 0, 30, true);
  const struct {
    Integer X, Y;
    TColor Color;
    const char* Where;
  } Pixels[] = {
      {90, 110, DrawRed, "front face"},
      {135, 120, 0x00007F, "right side, darker by 128"},
      {100, 65, 0x0000BF, "top, darker by 64"},
      {55, 100, clWhite, "left side faces away"},
      {100, 145, clWhite, "bottom faces away"},
      {155, 60, clWhite, "beyond the depth"},
  };
  for (const auto& P : Pixels) EXPECT_EQ(Rig.Px(P.X, P.Y), P.Color) << P.Where;
}

TEST(Solids, BoxWithClearBrushOutlinesHiddenEdgesToo) {
  TCanvasRig Rig;
  Rig.Frame(true);
  Rig.Canvas.Brush()->SetStyle(bsClear);
  Rig.Canvas.BoxShape(60, 120, 80, 140, 0, 30, false);
  // The far bottom edge runs from (90, 110) to (150, 110), and the depth edge from (60, 140) to
  // (90, 110) passes (75, 125) halfway. A filled front face would cover both pixels.
  EXPECT_EQ(Rig.Px(100, 110), DrawBlack) << "back edge of the bottom face";
  EXPECT_EQ(Rig.Px(75, 125), DrawBlack) << "depth edge of the left side";
  EXPECT_EQ(Rig.Px(100, 100), clWhite) << "nothing filled";
}

// Seen from 45 degrees above (elevation 315, rotation 0, no perspective):
// depth z' moves a point up by 0.707 z', height y' scales by 0.707.
TEST(Solids, CylinderAtKnownElevation) {
  // Without Dark both faces keep the plain brush red. With it the cap loses 64, like the top of
  // the box (0xFF - 0x40 = 0xBF), and the side loses 16 (0xEF).
  for (bool Dark : {false, true}) {
    TCanvasRig Rig;
    Rig.Options.SetOrthogonal(false);
    Rig.Options.SetElevation(315);
    Rig.Options.SetRotation(0);
    Rig.Options.SetPerspective(0);
    Rig.Frame(true, 80);
    SolidRed(Rig);
    Rig.Canvas.CylinderShape(true, 60, 60, 140, 140, 0, 80, Dark);
    // The cap is at height 60, 40 above the centre, so its middle lands on row 100 - 0.707 * 40 =
    // 71.7.
    EXPECT_EQ(Rig.Px(100, 72), Dark ? TColor(0x0000BF) : DrawRed) << "middle of the cap";
    EXPECT_EQ(Rig.Px(95, 130), Dark ? TColor(0x0000EF) : DrawRed) << "third side from the start, shaded by 16";
    // The figure spans x 60 to 140 and, with half the height and half the depth added up, y 100 -
    // 56.6 = 43.4 to 156.6. Each of these points is just outside one of those four limits.
    const struct {
      Integer X, Y;
    } Outside[] = {{100, 35}, {100, 165}, {50, 100}, {150, 100}};
    for (const auto& O : Outside) EXPECT_EQ(Rig.Px(O.X, O.Y), clWhite) << O.X << "," << O.Y;
  }
}

TEST(Solids, FilledArrowShaftIsHalfTheHeadWidth) {
  TCanvasRig Rig;
  Rig.Frame(false);
  SolidRed(Rig);
  // The head is 10 wide and 20 long, so it begins at x 160 and at x 165 still reaches 5 * 15 / 20
  // = 3.75 from the axis. The shaft at 50 percent reaches only 2.5, so (165, 103) can be red only
  // because of the head.
  Rig.Canvas.Arrow3D(true, {20, 100}, {180, 100}, 10, 20, 0, 50);
  EXPECT_EQ(Rig.Px(100, 99), DrawRed);
  EXPECT_EQ(Rig.Px(100, 101), DrawRed);
  EXPECT_EQ(Rig.Px(100, 104), clWhite) << "outside the shaft";
  EXPECT_EQ(Rig.Px(165, 103), DrawRed) << "inside the head";
  Rig.Canvas.Arrow3D(true, {30, 30}, {30, 30}, 10, 20, 0, 50);
  EXPECT_EQ(Rig.Px(30, 30), clWhite) << "a zero-length arrow draws nothing";
}

// --- Gradients -------------------------------------------------------------------------------

TEST(Gradients, EachDirectionPutsStartAndEndWhereTheyBelong) {
  // The direction names run from the end colour to the start colour: gdTopBottom has the end
  // colour in row 0 and the start colour in row 99. The four straight directions must hit both
  // colours exactly, while the others are only sampled near them and get a tolerance.
  const struct {
    TGradientDirection Direction;
    TPoint AtStart, AtEnd;
    Integer Tolerance;
  } Cases[] = {
      {gdTopBottom, {50, 99}, {50, 0}, 0},   {gdBottomTop, {50, 0}, {50, 99}, 0},
      {gdLeftRight, {99, 50}, {0, 50}, 0},   {gdRightLeft, {0, 50}, {99, 50}, 0},
      {gdFromCenter, {50, 50}, {0, 0}, 8},   {gdFromTopLeft, {99, 99}, {0, 0}, 8},
      {gdFromBottomLeft, {99, 0}, {0, 99}, 8}, {gdRadial, {51, 51}, {0, 0}, 12},
      {gdDiagonalUp, {0, 99}, {99, 1}, 8},   {gdDiagonalDown, {0, 1}, {99, 97}, 8},
  };
  for (const auto& C : Cases) {
    // A new rig for each case keeps the previous gradient from satisfying the checks.
    TCanvasRig Rig(100, 100);
    Rig.Frame(false);
    TPlotGradient G;
    G.SetStartColor(DrawRed);
    G.SetEndColor(DrawBlue);
    G.SetDirection(C.Direction);
    G.FillGradientRect(&Rig.Canvas, {0, 0, 100, 100});
    EXPECT_TRUE(ColorNear(Rig.Px(C.AtStart.X, C.AtStart.Y), DrawRed, C.Tolerance)) << "start, direction " << C.Direction;
    EXPECT_TRUE(ColorNear(Rig.Px(C.AtEnd.X, C.AtEnd.Y), DrawBlue, C.Tolerance)) << "end, direction " << C.Direction;
  }
}

TEST(Gradients, MiddleColourLiesAlongTheSplit) {
  TCanvasRig Rig(100, 100);
  Rig.Frame(false);
  // The direction stays at its default, which puts the start colour at the bottom as gdTopBottom
  // does.
  TPlotGradient G;
  G.SetStartColor(DrawRed);
  G.SetMidColor(DrawGreen);
  G.SetEndColor(DrawBlue);
  G.FillGradientRect(&Rig.Canvas, {0, 0, 100, 100});
  EXPECT_EQ(Rig.Px(50, 99), DrawRed);
  // Rows 50 and 49 lie on either side of the split, so both halves of the gradient have to arrive
  // at the middle colour there.
  EXPECT_TRUE(ColorNear(Rig.Px(50, 50), DrawGreen, 8));
  EXPECT_TRUE(ColorNear(Rig.Px(50, 49), DrawGreen, 8));
  EXPECT_EQ(Rig.Px(50, 0), DrawBlue);
}

TEST(Gradients, BalanceBendsTheRamp) {
  // Balance 0 (exponent 0.5) moves fast near the start colour: halfway up
  // the rectangle the colour is already mostly the end colour.
  const struct {
    Integer Balance;
    bool MostlyEnd;
  } Cases[] = {{0, true}, {100, false}};
  for (const auto& C : Cases) {
    TCanvasRig Rig(10, 100);
    Rig.Frame(false);
    Rig.Canvas.GradientFillRect({0, 0, 10, 100}, DrawBlack, clWhite, gdTopBottom, C.Balance);
    // The ramp is grey, so the red channel alone gives its level. Halfway up, an exponent of 0.5
    // yields 0.707 * 255, about 180, where an even ramp would give about 128.
    const Integer Level = GetRValue(static_cast<COLORREF>(Rig.Px(5, 50)));
    EXPECT_EQ(Level > 128, C.MostlyEnd) << "balance " << C.Balance << " level " << Level;
  }
}

TEST(Gradients, TallRectangleUsesAtMost256BandsAndFlatOnePaintsNothing) {
  TCanvasRig Rig(4, 600);
  Rig.Frame(false);
  Rig.Canvas.GradientFillRect({0, 0, 4, 600}, DrawBlack, clWhite, gdTopBottom, 50);
  // A ramp from black to white has 256 different greys, so each must turn up somewhere in the 600
  // rows, on two or three rows on average.
  std::set<TColor> Seen;
  for (Integer Y = 0; Y < 600; ++Y) Seen.insert(Rig.Px(1, Y));
  EXPECT_EQ(Seen.size(), 256u);

  TCanvasRig Flat(20, 20);
  Flat.Frame(false);
  // The rectangle is one row high, since its bottom 6 is excluded. Both colours are black, so any
  // painting would show on the white ground.
  Flat.Canvas.GradientFillRect({0, 5, 20, 6}, DrawBlack, DrawBlack, gdTopBottom, 50);
  EXPECT_EQ(Flat.Px(10, 5), clWhite);
}

TEST(Gradients, MidColourSwitchNotifiesOnlyOnChange) {
  Integer Calls = 0;
  TPlotGradient G([&](TObject*) { ++Calls; });
  // A new gradient has no middle colour, so storing clNone changes nothing. After a real colour
  // was set, the same call switches the middle colour off and does notify.
  G.SetMidColor(clNone);
  EXPECT_EQ(Calls, 0);
  G.SetMidColor(DrawGreen);
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(G.MidColor(), DrawGreen);
  G.SetMidColor(clNone);
  EXPECT_EQ(G.MidColor(), clNone);
  EXPECT_EQ(Calls, 2);
}

// --- Shadows and blending ----------------------------------------------------------------------

TEST(Shadows, SmoothShadowFadesBySixteenPerLine) {
  TCanvasRig Rig(100, 100);
  Rig.Frame(false);
  TPlotShadow S;
  S.SetBothSizes(4);
  S.DrawForRect(&Rig.Canvas, {20, 20, 60, 60});
  // Only the part of the moved rectangle that sticks out is drawn, rows and columns 60 to 63. The
  // line beside the rectangle has the full grey 0xC0 and the fourth one 0xC0 + 3 * 16 = 0xF0.
  // Column 22 stays white because the moved rectangle begins at 20 + 4 = 24.
  const struct {
    Integer X, Y;
    TColor Color;
  } Pixels[] = {{40, 60, 0xC0C0C0}, {40, 61, 0xD0D0D0}, {40, 62, 0xE0E0E0}, {40, 63, 0xF0F0F0},
                {60, 40, 0xC0C0C0}, {61, 40, 0xD0D0D0}, {63, 40, 0xF0F0F0}, {40, 40, clWhite},
                {40, 64, clWhite},  {22, 61, clWhite}};
  for (const auto& P : Pixels) EXPECT_EQ(Rig.Px(P.X, P.Y), P.Color) << P.X << "," << P.Y;
}

TEST(Shadows, SolidShadowInAFlatSectionAndNoColourDrawsNothing) {
  TCanvasRig Rig(100, 100);
  Rig.Frame(false);
  TPlotShadow S;
  S.SetSmooth(false);
  S.SetColor(DrawRed);
  S.SetBothSizes(3);
  Rig.Canvas.BeginFlatSection();
  S.DrawForRect(&Rig.Canvas, {20, 20, 60, 60});
  Rig.Canvas.EndFlatSection();
  // Row 62 is the outermost of the three shadow lines. With smoothing off it must still have the
  // full colour.
  EXPECT_EQ(Rig.Px(40, 62), DrawRed);
  EXPECT_EQ(Rig.Px(62, 40), DrawRed);
  EXPECT_EQ(Rig.Px(40, 66), clWhite);

  TCanvasRig None(100, 100);
  None.Frame(false);
  TPlotShadow N;
  N.SetColor(clNone);
  N.SetBothSizes(5);
  N.SetTransparency(50);
  N.DrawForRect(&None.Canvas, {20, 20, 60, 60});
  // InkBounds gives a Right of -1 when the bitmap holds no ink. Size and transparency are both
  // set, so only the missing colour can be what stops the drawing.
  EXPECT_EQ(None.InkBounds().Right, -1) << "nothing drawn";
}

TEST(Blending, HalfTransparentRectangleShowsHalfTheBackground) {
  // The loop overwrites a global switch that chooses between the platform's blend and the
  // per-pixel one. The guard keeps that change inside this test.
  TRestore KeepBlend(PlotAlphaBlendUsable);
  for (bool Platform : {true, false}) {
    PlotAlphaBlendUsable = Platform;
    TCanvasRig Rig(60, 60);
    Rig.Frame(false);
    // The blend area ends at 50 while the fill goes on to 60. Column 30 therefore mixes black and
    // white to 0x7F, and column 55 takes the brush colour unmixed.
    TPlotBlend* B = Rig.Canvas.StartBlend({10, 10, 50, 50}, 50);
    Rig.Canvas.Brush()->SetColor(DrawBlack);
    Rig.Canvas.FillRectArea({10, 10, 60, 60});
    Rig.Canvas.FinishBlend(B);
    EXPECT_TRUE(ColorNear(Rig.Px(30, 30), 0x7F7F7F, 1)) << (Platform ? "platform blend" : "per pixel");
    EXPECT_EQ(Rig.Px(55, 30), DrawBlack) << "outside the blend rectangle";
    EXPECT_EQ(Rig.Px(5, 5), clWhite);
  }
}

TEST(Blending, BufferedFrameBlendsInTheBufferWithOrWithoutTheMetafileSwitch) {
  StartChartEngineForTests();
  TBitmap Window;
  Window.SetPixelFormat(pf24bit);
  Window.SetSize(60, 60);
  TPlotCanvas3D C;
  // This canvas is left buffered, so drawing collects in its own bitmap and Window changes only at
  // PresentBuffer.
  const TRect R = C.BeginFrame(Window.Canvas(), nullptr, {0, 0, 60, 60}, false, clWhite);
  EXPECT_EQ(R, (TRect{0, 0, 60, 60}));
  C.ResetDrawingState();
  C.Brush()->SetColor(clWhite);
  C.FillRectArea({0, 0, 60, 60});
  TPlotBlend* B = C.StartBlend({0, 0, 30, 60}, 50);
  C.Brush()->SetColor(DrawBlack);
  // The fill covers the full width but the blend only the left half. The left turns grey and the
  // right plain black, which is the ground for the second blend.
  C.FillRectArea({0, 0, 60, 60});
  C.FinishBlend(B);
  C.SetMetafiling(true);
  B = C.StartBlend({30, 0, 60, 60}, 50);
  C.Brush()->SetColor(DrawRed);
  C.FillRectArea({30, 0, 60, 60});
  C.FinishBlend(B);
  EXPECT_EQ(Window.Canvas()->Pixels(10, 10), clWhite) << "nothing reaches the screen before the frame ends";
  C.PresentBuffer(Window.Canvas(), Window.Canvas(), {0, 0});
  EXPECT_TRUE(ColorNear(Window.Canvas()->Pixels(10, 10), 0x7F7F7F, 1));
  // Drawn for paper onto pixels, the blend is kept as on the screen: half
  // the red, half the black under it.
  EXPECT_TRUE(ColorNear(Window.Canvas()->Pixels(40, 10), 0x00007F, 1)) << std::hex << static_cast<Cardinal>(Window.Canvas()->Pixels(40, 10));
  // A presented buffer can be shown again without redrawing. ForceRedraw makes it stale, and a
  // false result then tells the caller to draw the frame anew.
  EXPECT_TRUE(C.RepaintFromBuffer());
  C.ForceRedraw();
  EXPECT_FALSE(C.RepaintFromBuffer());
}

// Drawn for paper (the metafile switch on, a page's pixels under a mapping
// that makes each chart unit three pixels): the background shows through at
// the page's own pixels, one-pixel stripes and all, and only in the blend's
// rectangle.
TEST(Blending, OnPaperTheBlendMixesThePagesOwnPixels) {
  TCanvasRig Rig(180, 180);
  Rig.Frame(false);
  HDC Dc = Rig.Bmp.Canvas()->Handle();
  // Even columns are black and odd ones white, painted before the mapping is set so that the
  // coordinates are device pixels. Three stripes fall in one chart unit, so a background copied at
  // chart-unit resolution would lose them.
  for (Integer X = 0; X < 180; ++X) PatBlt(Dc, X, 0, 1, 180, X % 2 ? WHITENESS : BLACKNESS);
  const Integer Saved = SaveDC(Dc);
  // The mode has to be set first, because Windows ignores both extent calls while the mapping mode
  // is MM_TEXT.
  SetMapMode(Dc, MM_ANISOTROPIC);
  SetWindowExtEx(Dc, 60, 60);
  SetViewportExtEx(Dc, 180, 180);
  Rig.Canvas.SetMetafiling(true);
  TPlotBlend* B = Rig.Canvas.StartBlend({10, 10, 50, 50}, 50);
  Rig.Canvas.Brush()->SetColor(DrawRed);
  Rig.Canvas.FillRectArea({10, 10, 60, 60});
  Rig.Canvas.FinishBlend(B);
  // The checks name device pixels, three to a chart unit. Pixels 90 and 91 fall in unit 30, over a
  // black and a white stripe; pixel 165 is unit 55, past the blend's edge at 50; pixel 20 is unit
  // 6, before the fill starts at 10.
  RestoreDC(Dc, Saved);
  EXPECT_TRUE(ColorNear(Rig.Px(90, 90), 0x00007F, 2)) << std::hex << static_cast<Cardinal>(Rig.Px(90, 90));
  EXPECT_TRUE(ColorNear(Rig.Px(91, 90), 0x7F7FFF, 2)) << std::hex << static_cast<Cardinal>(Rig.Px(91, 90));
  EXPECT_EQ(Rig.Px(165, 90), DrawRed) << "outside the blend's rectangle";
  EXPECT_EQ(Rig.Px(20, 20), clBlack) << "outside what was drawn";
  EXPECT_EQ(Rig.Px(21, 20), clWhite);
}

// Recorded into a metafile, which keeps no pixels to mix: the drawing of the
// blend is recorded as a blend, clear where it drew nothing, and the drawing
// after it goes on with what the blend left selected.
TEST(Blending, IntoAMetafileTheBlendIsRecordedAndTheDrawingGoesOn) {
  StartChartEngineForTests();
  TMetafile Meta;
  Meta.SetWidth(60);
  Meta.SetHeight(60);
  {
    // The inner block ends the recording: Recording is destroyed there, before Meta is played
    // back.
    TMetafileCanvas Recording(&Meta, nullptr);
    TPlotCanvas3D C;
    // Without a buffer the calls go straight to the recording canvas and need no PresentBuffer.
    C.ApplyBuffered(false);
    C.BeginFrame(&Recording, nullptr, {0, 0, 60, 60}, false, clWhite);
    C.ResetDrawingState();
    C.SetMetafiling(true);
    C.Brush()->SetColor(DrawBlue);
    C.FillRectArea({0, 0, 60, 30});
    TPlotBlend* B = C.StartBlend({10, 10, 50, 50}, 50);
    C.Brush()->SetColor(DrawRed);
    C.FillRectArea({10, 10, 30, 50});
    // Nothing inside the blend is painted with this green; the fill after FinishBlend has to pick
    // it up.
    C.Brush()->SetColor(DrawGreen);
    C.FinishBlend(B);
    C.FillRectArea({52, 52, 58, 58});
  }
  TBitmap Played;
  Played.SetPixelFormat(pf24bit);
  Played.SetSize(60, 60);
  PatBlt(Played.Canvas()->Handle(), 0, 0, 60, 60, WHITENESS);
  PlayEnhMetaFile(Played.Canvas()->Handle(), Meta.Handle(), {0, 0, 60, 60});
  auto Px = [&](Integer X, Integer Y) { return static_cast<TColor>(Played.Image()->GetColor(X, Y)); };
  // Blue covers y 0 to 30 and red x 10 to 30 within the blend. That makes (20, 20) red over blue,
  // (20, 40) red over paper, and (40, 20) untouched by the red.
  EXPECT_TRUE(ColorNear(Px(20, 20), 0x7F007F, 2)) << "red half over blue";
  EXPECT_TRUE(ColorNear(Px(20, 40), 0x7F7FFF, 2)) << "red half over white";
  EXPECT_EQ(Px(40, 20), DrawBlue) << "in the blend's rectangle, where it drew nothing";
  EXPECT_EQ(Px(40, 40), clWhite);
  EXPECT_EQ(Px(5, 5), DrawBlue);
  EXPECT_EQ(Px(55, 55), DrawGreen) << "the brush the blend's drawing chose";
}

TEST(Colours, DarkerAndLighterClampPerChannel) {
  // Each byte is shifted separately and stops at 0 or 0xFF without borrowing from its neighbour:
  // 0x20 and 0x40 less 0x50 give 0, while 0x80 gives 0x30. In the lighter case 0xF0 plus 0x20
  // stops at 0xFF.
  EXPECT_EQ(DarkerColor(0x204080, 0x50), TColor(0x000030));
  EXPECT_EQ(LighterColor(0x20F080, 0x20), TColor(0x40FFA0));
  EXPECT_EQ(DarkerColor(clWhite, 128), TColor(0x7F7F7F));
  const TGLColor G = ColorToGLColor(0x0000FF);
  EXPECT_FLOAT_EQ(G.R, 1);
  EXPECT_FLOAT_EQ(G.G, 0);
  EXPECT_FLOAT_EQ(G.B, 0);
  EXPECT_FLOAT_EQ(G.A, 1);
}

// --- Text ---------------------------------------------------------------------------------------

TEST(Text, RotatedTextRunsUpwards) {
  TCanvasRig Rig(200, 200);
  Rig.Frame(false);
  TPlotFont F;
  F.SetSize(14);
  Rig.Canvas.ApplyFont(&F);
  Rig.Canvas.TextAt(20, 20, "WWWWWW");
  const TRect Flat = Rig.InkBounds();
  TCanvasRig Up(200, 200);
  Up.Frame(false);
  Up.Canvas.ApplyFont(&F);
  // The text turns counter-clockwise about its own top-left corner, so its ink lies above row 180
  // and to the right of column 100.
  Up.Canvas.RotatedTextAt(100, 180, "WWWWWW", 90);
  const TRect Turned = Up.InkBounds();
  ASSERT_GT(Flat.Right, Flat.Left);
  ASSERT_GT(Turned.Right, Turned.Left);
  // Six wide letters make the flat ink more than twice as wide as high, so swapped proportions are
  // clear proof of the turn.
  EXPECT_GT(Flat.Right - Flat.Left, 2 * (Flat.Bottom - Flat.Top));
  EXPECT_GT(Turned.Bottom - Turned.Top, 2 * (Turned.Right - Turned.Left));
  EXPECT_LE(Turned.Bottom, 181) << "text at 90 degrees grows up from its point";
  EXPECT_GE(Turned.Left, 99);
  EXPECT_NEAR(Turned.Bottom - Turned.Top, Flat.Right - Flat.Left, 3);
}

TEST(Text, NegativeShadowMovesTheTextNotTheShadow) {
  TCanvasRig Rig(200, 60);
  Rig.Frame(false);
  TPlotFont F;
  F.SetSize(16);
  F.Shadow()->SetColor(DrawRed);
  F.Shadow()->SetHorizSize(-2);
  Rig.Canvas.ApplyFont(&F);
  Rig.Canvas.TextAt(20, 10, "I");
  Integer FirstRed = -1, FirstBlack = -1;
  // Columns are scanned from left to right, so the first hit of each colour is its leftmost
  // column. The shadow stays where the text was asked for and the letter moves 2 to the right.
  for (Integer X = 0; X < 200; ++X)
    for (Integer Y = 0; Y < 60; ++Y) {
      const TColor C = Rig.Px(X, Y);
      if (C == DrawRed && FirstRed < 0) FirstRed = X;
      if (C == DrawBlack && FirstBlack < 0) FirstBlack = X;
    }
  ASSERT_GE(FirstRed, 0);
  EXPECT_EQ(FirstBlack, FirstRed + 2);
  // Measured while the shadowed font is still applied. The 2 pixels are added although the
  // shadow's size is negative.
  const Integer WithShadow = Rig.Canvas.TextWidthOf("I");
  TPlotFont Plain;
  Plain.SetSize(16);
  Rig.Canvas.ApplyFont(&Plain);
  EXPECT_EQ(WithShadow, Rig.Canvas.TextWidthOf("I") + 2) << "the shadow widens the measured text";
}

// A half-transparent text shadow recorded into a metafile plays back as the
// screen draws it: the same pixels of text, of shadow over the paper, and of
// the text's colour nowhere else.
TEST(Text, AHalfTransparentShadowInAMetafileIsTheScreensShadow) {
  TPlotFont F;
  F.SetSize(20);
  F.Shadow()->SetColor(DrawRed);
  F.Shadow()->SetBothSizes(3);
  F.Shadow()->SetTransparency(50);
  TCanvasRig Screen(200, 60);
  Screen.Frame(false);
  Screen.Canvas.ApplyFont(&F);
  Screen.Canvas.TextAt(20, 10, "HX");
  TMetafile Meta;
  Meta.SetWidth(200);
  Meta.SetHeight(60);
  {
    TMetafileCanvas Recording(&Meta, nullptr);
    TPlotCanvas3D C;
    C.ApplyBuffered(false);
    C.BeginFrame(&Recording, nullptr, {0, 0, 200, 60}, false, clWhite);
    C.ResetDrawingState();
    C.SetMetafiling(true);
    C.ApplyFont(&F);
    C.TextAt(20, 10, "HX");
  }
  TBitmap Played;
  Played.SetPixelFormat(pf24bit);
  Played.SetSize(200, 60);
  PatBlt(Played.Canvas()->Handle(), 0, 0, 200, 60, WHITENESS);
  PlayEnhMetaFile(Played.Canvas()->Handle(), Meta.Handle(), {0, 0, 200, 60});
  Integer Shadow = 0, Differ = 0;
  for (Integer Y = 0; Y < 60; ++Y)
    for (Integer X = 0; X < 200; ++X) {
      const TColor A = Screen.Px(X, Y), B = static_cast<TColor>(Played.Image()->GetColor(X, Y));
      // Red at half strength over white paper gives 0x7F7FFF. Counting such pixels keeps the
      // comparison from passing on two pictures that both lack the shadow.
      Shadow += ColorNear(A, 0x7F7FFF, 2) ? 1 : 0;
      Differ += ColorNear(A, B, 2) ? 0 : 1;
    }
  EXPECT_GT(Shadow, 20) << "the shadow shows half over the paper on the screen";
  EXPECT_EQ(Differ, 0);
}

// --- Clipping ------------------------------------------------------------------------------------

namespace {
// Asks for the whole bitmap to be painted, so a pixel that keeps its old colour shows where the
// clip held. The brush stays changed afterwards.
void FillAll(TCanvasRig& Rig, TColor Color) {
  Rig.Canvas.Brush()->SetColor(Color);
  Rig.Canvas.FillRectArea({0, 0, Rig.Width, Rig.Height});
}
}  // namespace

TEST(Clipping, OperationsRestrictAndRestore) {
  TCanvasRig Rig(100, 100);
  Rig.Frame(false);
  Rig.Canvas.ClipToRect({10, 10, 50, 50});
  FillAll(Rig, DrawRed);
  EXPECT_EQ(Rig.Px(30, 30), DrawRed);
  EXPECT_EQ(Rig.Px(60, 30), clWhite);
  Rig.Canvas.RestoreClip();
  FillAll(Rig, DrawBlue);
  EXPECT_EQ(Rig.Px(60, 30), DrawBlue) << "restored: no clip";

  TCanvasRig E(100, 100);
  E.Frame(false);
  // The last argument chooses the side: false keeps drawing inside the ellipse, true removes the
  // ellipse from the clip already in force.
  E.Canvas.ClipToEllipse({0, 0, 100, 100}, false);
  FillAll(E, DrawRed);
  EXPECT_EQ(E.Px(50, 50), DrawRed);
  EXPECT_EQ(E.Px(3, 3), clWhite) << "corner outside the ellipse";
  E.Canvas.RestoreClip();

  TCanvasRig X(100, 100);
  X.Frame(false);
  X.Canvas.ClipToRect({0, 0, 100, 100});
  X.Canvas.ClipToEllipse({20, 20, 80, 80}, true);
  FillAll(X, DrawRed);
  EXPECT_EQ(X.Px(50, 50), clWhite) << "the ellipse is cut out";
  EXPECT_EQ(X.Px(5, 5), DrawRed);
}

TEST(Clipping, OneLevelOfRestore) {
  TCanvasRig Rig(100, 100);
  Rig.Frame(false);
  Rig.Canvas.ClipToRect({0, 0, 50, 100});
  Rig.Canvas.ClipToRect({0, 0, 100, 30});
  // The two clips intersect to 50 by 30. One restore brings back the first, so (20, 60) is
  // painted, while (70, 10), which only the second contained, stays white.
  Rig.Canvas.RestoreClip();
  FillAll(Rig, DrawRed);
  EXPECT_EQ(Rig.Px(20, 60), DrawRed) << "first clip still in force";
  EXPECT_EQ(Rig.Px(70, 10), clWhite);
}

TEST(Clipping, PolygonConvertsPointsInPlaceAndBoxIn2DIsInset) {
  TCanvasRig Rig(100, 100);
  Rig.Frame(false);
  SetViewportOrgEx(Rig.Canvas.DeviceContext(), 10, 5);
  TPoint P[3] = {{0, 0}, {40, 0}, {0, 40}};
  Rig.Canvas.ClipToPolygon(P, 3);
  // Clip regions use device units, so the origin (10, 5) is added to the caller's own array: (40,
  // 0) becomes (50, 5). A caller that needs the logical points again must keep a copy.
  EXPECT_EQ(P[1], (TPoint{50, 5}));
  Rig.Canvas.RestoreClip();
  // The origin goes back to zero because the pixel checks below assume unshifted drawing.
  SetViewportOrgEx(Rig.Canvas.DeviceContext(), 0, 0);

  Rig.Canvas.ClipToBox3D({10, 10, 50, 50}, 0, 20);
  FillAll(Rig, DrawRed);
  EXPECT_EQ(Rig.Px(10, 20), clWhite) << "left edge left out";
  EXPECT_EQ(Rig.Px(11, 11), DrawRed);
  EXPECT_EQ(Rig.Px(20, 49), clWhite) << "bottom edge left out";
  EXPECT_EQ(Rig.Px(20, 48), DrawRed);
  Rig.Canvas.RestoreClip();
}

TEST(Clipping, BoxIn3DClipsToTheProjectedOutline) {
  TCanvasRig Rig(200, 200);
  Rig.Frame(true);
  // The outline is a hexagon through (60, 80), (90, 50), (150, 50), (150, 110), (120, 140) and
  // (60, 140). At x 65 its edge is at y 75 and at x 145 at y 115, so both white probes lie outside
  // it, though its bounding rectangle contains them.
  Rig.Canvas.ClipToBox3D({60, 80, 120, 140}, 0, 30);
  FillAll(Rig, DrawRed);
  Rig.Canvas.RestoreClip();
  EXPECT_EQ(Rig.Px(90, 110), DrawRed) << "front";
  EXPECT_EQ(Rig.Px(135, 100), DrawRed) << "right side";
  EXPECT_EQ(Rig.Px(65, 55), clWhite) << "above the slanted top-left edge";
  EXPECT_EQ(Rig.Px(145, 135), clWhite) << "below the slanted bottom-right edge";
}

TEST(Solids, PieSliceAndDonutFillTheirFaces) {
  TCanvasRig Rig;
  Rig.Frame(true);
  SolidRed(Rig);
  // A quarter from 0 to 90 degrees: the face lies up and right of the
  // centre, moved by the depth (z1 = 20: 20 right, 20 up).
  Rig.Canvas.PieSlice3D(80, 120, 60, 60, 0, 20, 0, std::numbers::pi / 2, false, true, 0, nullptr);
  // The face's centre has moved to (100, 100). This pixel is 20 right and 20 up of it, well within
  // the radius of 60, and (70, 130) lies in the opposite quarter.
  EXPECT_EQ(Rig.Px(120, 80), DrawRed) << "inside the face";
  EXPECT_EQ(Rig.Px(70, 130), clWhite) << "the other quarters are empty";

  TCanvasRig Flat(100, 100);
  Flat.Frame(false);
  SolidRed(Flat);
  // A hole of 50 percent has radius 20. The probes lie 30 above the centre, 10 above it, and 20
  // below it on the side the half turn leaves out.
  Flat.Canvas.DonutSlice2D(50, 50, 40, 40, 0, std::numbers::pi, 50);
  EXPECT_EQ(Flat.Px(50, 20), DrawRed) << "in the ring";
  EXPECT_EQ(Flat.Px(50, 40), clWhite) << "in the hole";
  EXPECT_EQ(Flat.Px(50, 70), clWhite) << "below the half ring";
}

TEST(Solids, PieWallRunReachesThePointWhereTheArcTurnsLeft) {
  // Three quarters round from 90 degrees: the outer wall shows from the left
  // end through the bottom to the right end, where the arc turns back left.
  // The wall behind the face (z0 = 20: 20 right, 20 up) must reach the first
  // point that turns left, 366.6 degrees here.
  TCanvasRig Rig(500, 500);
  Rig.Frame(true);
  SolidRed(Rig);
  Rig.Canvas.PieSlice3D(230, 250, 200, 200, 20, 0, std::numbers::pi / 2, 2.5 * std::numbers::pi, false, false, 0,
                        nullptr);
  // The run ends on a line from (428.7, 227) on the face to (448.7, 207) behind it, which crosses
  // column 440 near y 216. So 222 is wall and 190 is not. A run ending at 360 degrees would cross
  // at y 240 and leave this pixel white.
  EXPECT_EQ(Rig.Px(440, 222), DrawRed) << "the last step of the wall, outside the face";
  EXPECT_EQ(Rig.Px(440, 262), DrawRed) << "the wall beside the face, inside the run";
  EXPECT_EQ(Rig.Px(440, 190), clWhite) << "past the run";
}
