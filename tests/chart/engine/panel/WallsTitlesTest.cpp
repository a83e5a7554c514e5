// Walls and titles: their defaults, sizes, and the room titles take from the plot.
#include "tests/chart/engine/ChartTestSeries.h"

#include <gtest/gtest.h>

TEST(WallsTitles, TitlesStackAndLeaveEmptyOnesOut) {
  TChartRig Rig;
  TCustomChart* C = Rig.Chart.get();
  Rig.AddLine({{0, 0}, {1, 1}});
  C->Title()->SetVisible(true);
  Rig.Draw();
  // The title is already visible here but has no text, so the room gained later comes from the
  // text and not from SetVisible.
  const TRect Bare = C->PlotRect;
  C->Title()->Text()->Add("Line 1");
  Rig.Draw();
  const Integer OneTitle = C->PlotRect.Top;
  EXPECT_GT(OneTitle, Bare.Top) << "a title with text takes room";
  C->SubTitle()->Text()->Add("sub");
  Rig.Draw();
  EXPECT_GT(C->PlotRect.Top, OneTitle) << "titles stack";
  // The sub-title's box may touch the title's but must not overlap it.
  EXPECT_GE(C->SubTitle()->ShapeBounds.Top, C->Title()->ShapeBounds.Bottom);

  // A foot of two lines writes its first line lowest.
  C->Foot()->Text()->Add("first");
  C->Foot()->Text()->Add("second");
  Rig.Draw();
  const TRect F = C->Foot()->ShapeBounds;
  EXPECT_LT(C->PlotRect.Bottom, F.Top);
  // The foot's box is cut in half, and red text pixels are wanted in both halves, so a single
  // painted line would not be enough.
  const Integer Mid = (F.Top + F.Bottom) / 2;
  EXPECT_GT(Rig.Count(clRed, {F.Left, Mid, F.Right, F.Bottom}), 0);
  EXPECT_GT(Rig.Count(clRed, {F.Left, F.Top, F.Right, Mid}), 0);

  // A title placed by hand keeps its box and leaves the plot alone.
  const TRect Before = C->PlotRect;
  // Setting a coordinate is enough to switch the title to a custom position. From then on it takes
  // no room from the plot, whose top moves back up under the main title.
  C->SubTitle()->SetLeft(20);
  EXPECT_TRUE(C->SubTitle()->CustomPosition());
  C->SubTitle()->SetTop(5);
  Rig.Draw();
  EXPECT_EQ(C->SubTitle()->ShapeBounds.Left, 20);
  EXPECT_LT(C->PlotRect.Top, Before.Top) << "the sub-title no longer pushes the plot down";
}

TEST(WallsTitles, WallDefaultsAndSizes) {
  TChartRig Rig;
  TCustomChart* C = Rig.Chart.get();
  EXPECT_EQ(C->BackWall()->Color(), clSilver);
  EXPECT_TRUE(C->BackWall()->Transparent());
  EXPECT_EQ(C->LeftWall()->Color(), static_cast<TColor>(0x80FFFF));
  EXPECT_EQ(C->BottomWall()->Color(), clWhite);
  EXPECT_FALSE(C->RightWall()->Visible());
  // One call sets the size of all four walls, including the right one, which is hidden.
  C->Walls()->SetWallsSize(3);
  // The casts give the four walls one common pointer type, without which the braced list could not
  // be deduced.
  for (TCustomChartWall* W : {static_cast<TCustomChartWall*>(C->LeftWall()), static_cast<TCustomChartWall*>(C->RightWall()),
                              static_cast<TCustomChartWall*>(C->BackWall()), static_cast<TCustomChartWall*>(C->BottomWall())})
    EXPECT_EQ(W->Size(), 3);
  EXPECT_TRUE(C->LeftWall()->ShouldDraw());
  // AutoHide alone turns ShouldDraw off here; the wall's visibility is not touched.
  C->LeftWall()->SetAutoHide(true);
  EXPECT_FALSE(C->LeftWall()->ShouldDraw());
  // Walls give axes room only in 3-D.
  EXPECT_EQ(C->WallSizeForAxis(C->LeftAxis()), 0);
  C->SetView3D(true);
  // The 3 is the wall size set above, which counts for the axis now that the chart is in 3-D.
  EXPECT_EQ(C->WallSizeForAxis(C->BottomAxis()), 3);

  // A solid back wall fills the plot rectangle in 2-D.
  C->SetView3D(false);
  // The back wall is transparent by default, so its colour shows, and counts as the effective back
  // colour, only after this.
  C->BackWall()->SetTransparent(false);
  C->BackWall()->Brush()->SetStyle(bsSolid);
  C->BackWall()->SetColor(clYellow);
  Rig.Draw();
  const TRect P = C->PlotRect;
  EXPECT_EQ(Rig.Px((P.Left + P.Right) / 2, (P.Top + P.Bottom) / 2), clYellow);
  EXPECT_EQ(C->EffectiveBackColor(), clYellow);
}

TEST(WallsTitles, ChartSettingsSurviveStreaming) {
  TChartRig Rig;
  TCustomChart* C = Rig.Chart.get();
  C->Title()->Text()->Add("Line 7");
  C->Legend()->SetAlignment(laBottom);
  C->LeftAxis()->SetAutomatic(false);
  C->LeftAxis()->SetMaximum(50);
  C->LeftAxis()->SetMinimum(-5);
  C->LeftAxis()->Title()->SetCaption("Ohm m");
  C->BottomAxis()->SetLogarithmic(true);
  C->LeftWall()->SetSize(4);
  TMemoryStream Stream;
  WriteComponent(&Stream, C);
  // Writing leaves the position at the end, so the stream is rewound before reading.
  Stream.SetPosition(0);
  // The copy starts as a fresh chart with default settings, so what differs from the defaults must
  // have come through the stream.
  TChart Copy(nullptr);
  ReadComponent(&Stream, &Copy);
  EXPECT_EQ(Copy.Title()->Text()->Strings(0), "Line 7");
  EXPECT_EQ(Copy.Legend()->Alignment(), laBottom);
  EXPECT_FALSE(Copy.LeftAxis()->Automatic());
  EXPECT_EQ(Copy.LeftAxis()->Minimum(), -5);
  EXPECT_EQ(Copy.LeftAxis()->Maximum(), 50);
  EXPECT_EQ(Copy.LeftAxis()->Title()->Caption(), "Ohm m");
  // The angle is not set above: 90 is what the left axis title has by itself, and streaming must
  // keep it.
  EXPECT_EQ(Copy.LeftAxis()->Title()->Angle(), 90);
  EXPECT_TRUE(Copy.BottomAxis()->Logarithmic());
  EXPECT_EQ(Copy.LeftWall()->Size(), 4);
}
