// Line and point series drawn on bitmaps: straight lines and stairs, null
// points, pointers and error whiskers; the click test on lines and pointers.
#include "SeriesTestSupport.h"

#include "platform/classes/TypInfo.h"

#include <vector>

namespace {
using R = TChartRig;
}

TEST(LineSeries, StraightLinesAndStairsTakeTheirPath) {
  const struct {
    const char* Name;
    bool Stairs, Inverted;
    std::vector<TPoint> Ink, Blank;
  } Cases[] = {
      // From (1,1) to (5,5): pixels (30,190) to (110,110).
      {"straight", false, false, {{70, 150}, {50, 170}}, {{70, 190}, {30, 150}}},
      {"stairs", true, false, {{70, 190}, {110, 150}}, {{70, 150}, {30, 150}}},
      {"inverted stairs", true, true, {{30, 150}, {70, 110}}, {{70, 190}, {110, 150}}},
  };
  for (const auto& C : Cases) {
    TChartRig Rig;
    auto* S = Rig.Add<TLineSeries>();
    S->SetSeriesColor(clRed);
    S->SetStairs(C.Stairs);
    S->SetInvertedStairs(C.Inverted);
    S->AppendXY(1, 1);
    S->AppendXY(5, 5);
    Rig.Draw();
    for (TPoint P : C.Ink) EXPECT_EQ(Rig.Px(P.X, P.Y), clRed) << C.Name << " at " << P.X << "," << P.Y;
    for (TPoint P : C.Blank) EXPECT_EQ(Rig.Px(P.X, P.Y), clWhite) << C.Name << " at " << P.X << "," << P.Y;
  }
}

TEST(LineSeries, ANullPointEndsTheLineAndTheNextPointRestartsIt) {
  TChartRig Rig;
  auto* S = Rig.Add<TLineSeries>();
  S->SetSeriesColor(clRed);
  S->AppendXY(1, 1);
  S->AppendNullXY(3, 3);
  S->AppendXY(5, 1);
  S->AppendXY(7, 3);
  Rig.Draw();
  EXPECT_EQ(Rig.Px(50, 170), clRed) << "into the null point";
  EXPECT_EQ(Rig.Px(90, 170), clWhite) << "out of the null point";
  EXPECT_EQ(Rig.Px(130, 170), clRed) << "after the restart";
}

TEST(LineSeries, TheLineEntersThePlotFromOutside) {
  // x 2..12: point 0 at x 0 lies left of the plot, point 1 at (4, 8) is pixel (50, 50).
  for (bool Stairs : {false, true}) {
    TChartRig Rig;
    Rig.Chart->BottomAxis()->SetFixedRange(2, 12);
    auto* S = Rig.Add<TLineSeries>();
    S->SetSeriesColor(clRed);
    S->SetStairs(Stairs);
    S->AppendXY(0, 2);
    S->AppendXY(4, 8);
    Rig.Draw();
    if (Stairs) {
      EXPECT_EQ(Rig.Px(30, 170), clRed);  // the tread at the outside point's height
      EXPECT_EQ(Rig.Px(50, 100), clRed);  // the riser
    } else {
      EXPECT_EQ(Rig.Px(30, 80), clRed);  // x 3: y 2 + 1.5 * 3 = 6.5
    }
  }
}

TEST(PointSeries, PointersAreDrawnAndLinesAreNot) {
  TChartRig Rig;
  auto* S = Rig.Add<TPointSeries>();
  S->SetSeriesColor(clBlue);
  S->Pointer()->SetHorizSize(4);
  S->Pointer()->SetVertSize(4);
  S->AppendXY(1, 1);
  S->AppendXY(5, 5);
  Rig.Draw();
  for (TPoint P : {TPoint{30, 190}, TPoint{110, 110}}) EXPECT_EQ(Rig.Px(P.X, P.Y), clBlue) << P.X << "," << P.Y;
  EXPECT_EQ(Rig.Px(70, 150), clWhite);  // no line between them
  EXPECT_EQ(Rig.Px(117, 110), clWhite);  // outside the pointer

  // A line series hides its pointer; turned on, it is drawn on the line.
  TChartRig Line;
  auto* L = Line.Add<TLineSeries>();
  L->SetSeriesColor(clRed);
  L->AppendXY(5, 5);
  Line.Draw();
  EXPECT_EQ(Line.Px(111, 111), clWhite);
  L->Pointer()->SetVisible(true);
  Line.Draw();
  EXPECT_EQ(Line.Px(111, 111), clRed);
}

TEST(PointSeries, ANullPointKeepsItsPointerInThePreviousColour) {
  TChartRig Rig;
  auto* S = Rig.Add<TPointSeries>();
  S->AppendXY(1, 1, "", clGreen);
  S->AppendNullXY(5, 5);
  Rig.Draw();
  EXPECT_EQ(Rig.Px(110, 110), clGreen);
}

// Many pointers alike are drawn once and repeated; the picture must be the
// one drawing them point by point gives (a pointer-style event forces that),
// pointers partly outside the plot and points on one pixel included.
TEST(PointSeries, ManyPointersAlikeGiveThePicturePointByPoint) {
  const struct {
    const char* Name;
    TSeriesPointerStyle Style;
    Integer Size, PenWidth;
    TColor Pen;
    bool Gap;
  } Cases[] = {
      {"small circles, black outline", psCircle, 2, 1, clBlack, false},
      {"squares, wide outline", psRectangle, 3, 2, clNavy, false},
      {"triangles, outline in the fill colour", psTriangle, 4, 1, clDefault, false},
      {"a gap among the points", psCircle, 2, 1, clBlack, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::unique_ptr<TBitmap> Pictures[2];
    for (Integer Pass = 0; Pass < 2; ++Pass) {
      TChartRig Rig;
      auto* S = Rig.Add<TPointSeries>();
      S->SetSeriesColor(clRed);
      S->XValues()->SetOrder(loNone);
      S->Pointer()->SetStyle(C.Style);
      S->Pointer()->SetHorizSize(C.Size);
      S->Pointer()->SetVertSize(C.Size);
      S->Pointer()->Pen()->SetWidth(C.PenWidth);
      S->Pointer()->Pen()->SetColor(C.Pen);
      for (Integer I = 0; I < 3000; ++I) {
        const Double X = -0.5 + 11 * ((I * 7919) % 3001) / 3000.0, Y = -0.5 + 11 * ((I * 104729) % 2999) / 2998.0;
        S->AppendXY(X, Y);
        if (I % 5 == 0) S->AppendXY(X, Y);  // the same pixel again
      }
      if (C.Gap) S->AppendNullXY(5, 5);
      if (Pass == 1) S->OnGetPointerStyle = [&](TChartSeries*, Integer) { return C.Style; };
      Rig.Draw();
      Pictures[Pass] = std::move(Rig.Bmp);
    }
    Integer Differ = 0, Red = 0;
    for (Integer Y = 0; Y < 220; ++Y)
      for (Integer X = 0; X < 220; ++X) {
        const COLORREF A = Pictures[0]->Image()->GetColor(X, Y), B = Pictures[1]->Image()->GetColor(X, Y);
        Differ += A != B;
        Red += B == static_cast<COLORREF>(clRed);
      }
    EXPECT_EQ(Differ, 0);
    EXPECT_GT(Red, 100);
  }
}

TEST(PointSeries, ErrorWhiskersSpanLowToHighWithCaps) {
  TChartRig Rig;
  auto* S = Rig.Add<TPointSeries>();
  S->SetSeriesColor(clBlue);
  S->Pointer()->SetHorizSize(2);
  S->Pointer()->SetVertSize(2);
  S->Pointer()->Pen()->SetColor(clRed);
  S->AppendXY(5, 5);
  S->AppendXY(8, 5);
  S->ShowErrorWhiskers = true;
  S->WhiskerLowValues = std::make_unique<TChartValueList>(nullptr, "Low");
  S->WhiskerHighValues = std::make_unique<TChartValueList>(nullptr, "High");
  for (Double V : {2.0, 5.0}) S->WhiskerLowValues->StoreValue(V);
  for (Double V : {8.0, 5.0}) S->WhiskerHighValues->StoreValue(V);
  Rig.Draw();
  // Point 0: a line at x 110 from y 170 (value 2) to y 50 (value 8), caps at both ends.
  for (Integer Y : {165, 130, 90, 55}) EXPECT_EQ(Rig.Px(110, Y), clRed) << "whisker at y " << Y;
  EXPECT_EQ(Rig.Px(109, 170), clRed);
  EXPECT_EQ(Rig.Px(109, 50), clRed);
  EXPECT_EQ(Rig.Px(110, 45), clWhite);
  // Point 1 has equal low and high: no whisker.
  EXPECT_EQ(Rig.Px(170, 130), clWhite);

  // Too short a whisker list ends the paint with a range error.
  S->AppendXY(9, 5);
  EXPECT_THROW(Rig.Draw(), ERangeError);
}

TEST(LineSeries, ClicksFindPointsAndLines) {
  TChartRig Rig;
  auto* S = Rig.Add<TLineSeries>();
  S->AppendXY(1, 1);
  S->AppendXY(5, 5);
  S->AppendXY(9, 1);
  Rig.Draw();
  const struct {
    Integer X, Y, Expected;
  } Cases[] = {
      {30, 190, 0},   // on point 0
      {70, 150, 0},   // halfway between 0 and 1: the earlier
      {100, 120, 1},  // on the line, nearer point 1
      {40, 180, 0},   // on the line, nearer point 0
      {150, 150, 1},  // halfway between 1 and 2
      {70, 190, -1},  // off the line
  };
  for (const auto& C : Cases) EXPECT_EQ(S->PointIndexAtPixel(C.X, C.Y), C.Expected) << C.X << "," << C.Y;

  TChartRig PointRig;
  auto* P = PointRig.Add<TPointSeries>();
  P->AppendXY(1, 1);
  P->AppendXY(5, 5);
  PointRig.Draw();
  Integer Clicked = -1;
  P->OnClickPointer = [&](TCustomSeries*, Integer Index, Integer, Integer) { Clicked = Index; };
  EXPECT_EQ(P->PointIndexAtPixel(112, 108), 1);  // inside the pointer
  EXPECT_EQ(Clicked, 1);
  EXPECT_EQ(P->PointIndexAtPixel(70, 150), -1);  // the line of a point series is not clickable
}

TEST(LineSeries, In3DALineIsARibbonWithADarkerRiser) {
  TChartRig Rig;
  Rig.Chart->SetView3D(true);
  auto* S = Rig.Add<TLineSeries>();
  S->SetSeriesColor(clRed);
  S->LinePen()->SetVisible(false);
  S->SetStairs(true);
  S->AppendXY(1, 1);
  S->AppendXY(5, 5);
  S->AppendXY(9, 5);
  Rig.Draw();
  Integer Red = 0, Dark = 0;
  for (Integer Y = 0; Y < 220; ++Y)
    for (Integer X = 0; X < 220; ++X) {
      const TColor C = Rig.Px(X, Y);
      Red += C == clRed;
      Dark += C == static_cast<TColor>(RGB(191, 0, 0));
    }
  EXPECT_GT(Red, 100) << "treads";
  EXPECT_GT(Dark, 20) << "the riser, darkened by 64";
}

TEST(LineSeries, ShadowAndOutlineAreDrawnUnderTheLine) {
  {
    TChartRig Rig;
    auto* S = Rig.Add<TLineSeries>();
    S->SetSeriesColor(clRed);
    S->Shadow()->SetColor(clGray);
    S->Shadow()->SetBothSizes(3);
    S->AppendXY(1, 5);
    S->AppendXY(9, 5);
    Rig.Draw();
    EXPECT_EQ(Rig.Px(100, 110), clRed);
    EXPECT_EQ(Rig.Px(100, 113), clGray);
    EXPECT_EQ(S->SeriesColor(), clRed);
  }
  {
    TChartRig Rig;
    auto* S = Rig.Add<TLineSeries>();
    S->SetSeriesColor(clRed);
    S->OutLine()->SetVisible(true);
    S->OutLine()->SetWidth(2);  // outline pen 2 * 1 + 2 + 1 = 5 wide
    S->AppendXY(1, 5);
    S->AppendXY(9, 5);
    Rig.Draw();
    EXPECT_EQ(Rig.Px(100, 110), clRed);
    EXPECT_EQ(Rig.Px(100, 112), clBlack);
    EXPECT_EQ(Rig.Px(100, 108), clBlack);
    EXPECT_EQ(Rig.Px(100, 114), clWhite);
    EXPECT_EQ(S->SeriesColor(), clRed);
    EXPECT_EQ(S->LinePen()->Width(), 1);
  }
}

TEST(LineSeries, LineBrushIsPublishedAsTheBrushStyle) {
  TLineSeries S(nullptr);
  PPropInfo P = GetPropInfo(&S, "LineBrush");
  ASSERT_NE(P, nullptr);
  EXPECT_TRUE(P->HasDefault && P->Default == bsSolid) << "a solid line brush is not written";
  SetOrdProp(&S, P, bsCross);
  EXPECT_EQ(S.Brush()->Style(), bsCross);
  S.Brush()->SetStyle(bsClear);
  EXPECT_EQ(GetOrdProp(&S, P), bsClear);
}
