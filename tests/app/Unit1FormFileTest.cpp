// The main window's stored form file: the menu it names and the Symbol-face
// buttons' charset, written as identifiers.
#include "app/Unit1.h"
#include "app/AppResources.h"
#include "views/map/PseudoSection2d.h"
#include "views/ViewsResources.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

#include "tests/app/AppTestSupport.h"
#include "ui/uisplit.h"
#include "ui/uitctls.h"
#include "tests/support/InkBounds.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MainWindowFormFile, NamesItsMenuAndTheSymbolCharset) {
  StartUnitsOnce();
  std::unique_ptr<TForm1> Form(CreateForm<TForm1>(nullptr));
  ASSERT_NE(Form->MainMenu1, nullptr);
  EXPECT_EQ(Form->Menu(), Form->MainMenu1);
  EXPECT_EQ(Form->SpeedButton7->Font()->Charset(), SYMBOL_CHARSET);
  EXPECT_EQ(Form->SpeedButton7->Font()->Name(), "Symbol");
  EXPECT_EQ(Form->SpeedButton8->Font()->Charset(), SYMBOL_CHARSET);
  // This button shows a Latin "U"; with the Symbol charset the same letter would be drawn as
  // Upsilon.
  EXPECT_EQ(Form->SpeedButton9->Font()->Charset(), DEFAULT_CHARSET);
}

TEST(MainWindowFormFile, TheVoltageGlyphIsAsLargeAndBoldAsRhoAndSigma) {
  StartUnitsOnce();
  std::unique_ptr<TForm1> Form(CreateForm<TForm1>(nullptr));
  // Ink of one letter drawn in a font: its height and its dark pixels.
  struct TInk {
    Integer Height, Pixels;
  };
  // Draws the letter in black on a white 40 by 40 bitmap and measures what is dark, so two fonts
  // are compared by what they really draw and not by their nominal sizes.
  auto Ink = [](TFont* Font, const std::string& Letter) {
    TBitmap B;
    B.SetWidth(40);
    B.SetHeight(40);
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect({0, 0, 40, 40});
    // The font is copied before its colour is set, so the button's own font stays as it is and its
    // colour has no effect on the count.
    B.Canvas()->Font()->Assign(Font);
    B.Canvas()->Font()->SetColor(clBlack);
    B.Canvas()->Brush()->SetStyle(bsClear);
    B.Canvas()->TextOut(4, 4, Letter);
    Integer Pixels = 0;
    // Black on white gives greys, in which all channels are alike, so the low byte alone tells
    // dark from light; smoothed edge pixels count from half black on.
    auto Dark = [&B](Integer X, Integer Y) { return (B.Canvas()->Pixels(X, Y) & 0xFF) < 128; };
    const TRect R = InkBounds(40, 40, Dark);
    for (Integer Y = 0; Y < 40; ++Y)
      for (Integer X = 0; X < 40; ++X) Pixels += Dark(X, Y);
    return TInk{R.Bottom - R.Top, Pixels};
  };
  // The capital U beside a capital of the Greek buttons' font (Upsilon).
  const TInk U = Ink(Form->SpeedButton9->Font(), "U");
  const TInk Greek = Ink(Form->SpeedButton7->Font(), "U");
  EXPECT_GE(U.Height, Greek.Height);
  // At least nine tenths of the Greek letter's dark pixels, in whole numbers: for 100 there, the U
  // needs 90.
  EXPECT_GE(U.Pixels * 10, Greek.Pixels * 9) << "U " << U.Pixels << " dark pixels, Upsilon " << Greek.Pixels;
}

TEST(MainWindowFormFile, HoldsTheToolBarButtonsWithTheirPicturesAndTheSplitPane) {
  StartUnitsOnce();
  std::unique_ptr<TForm1> Form(CreateForm<TForm1>(nullptr));
  // Each button is paired with its hint, which both is checked and names the button in a failure
  // message.
  const std::pair<TuiToolbarButton*, const char*> Buttons[] = {
      {Form->SpeedButton1, "Open data"},           {Form->SpeedButton2, "Save data"},
      {Form->SpeedButton3, "Display graphics"},    {Form->SpeedButton5, "Display contour map"},
      {Form->uiToolbarButton1, "Display points map"}, {Form->SpeedButton4, "Settings"},
      {Form->SpeedButton6, "Equal XY scale"}};
  for (const auto& [Button, Hint] : Buttons) {
    ASSERT_NE(Button, nullptr) << Hint;
    EXPECT_EQ(Button->Hint(), Hint);
    EXPECT_EQ(Button->Parent(), Form->ToolBar1) << Hint;
    EXPECT_EQ(Button->Glyph()->Width(), 16) << Hint;  // loaded in FormCreate
  }
  // Only the button of the starting view, plan graphs, is flat.
  EXPECT_TRUE(Form->SpeedButton3->Flat());
  EXPECT_FALSE(Form->SpeedButton5->Flat());
  EXPECT_FALSE(Form->uiToolbarButton1->Flat());
  // The panes are nested: the split holds the scrolling pane, and the pane holds the status bar
  // and, as the last test checks, the chart.
  ASSERT_NE(Form->uiScrollingSplitPane1, nullptr);
  EXPECT_EQ(Form->uiScrollingSplitPane1->Parent(), Form->uiSMultiSplit1);
  EXPECT_EQ(Form->StatusBar1->Parent(), Form->uiScrollingSplitPane1);
}

}  // namespace

// Checks where the chart sits, then follows a mouse move from the chart to the status bar, which
// shows that the form has connected the two.
TEST(MainWindowFormFile, TheChartIsTheContourMapChartOverTheStatusBar) {
  StartUnitsOnce();
  std::unique_ptr<TForm1> Form(CreateForm<TForm1>(nullptr));
  ASSERT_NE(Form->Chart1, nullptr);
  EXPECT_EQ(Form->Chart1->Parent(), Form->uiScrollingSplitPane1);
  EXPECT_EQ(Form->Chart1->Align(), alClient);
  // Kind 0 belongs to the starting view, the plan graphs, although the chart is the one that also
  // draws the map.
  EXPECT_EQ(Form->Chart1->FChartKind, 0);
  // The map's status text reaches the status bar's first panel.
  Form->Chart1->PlotRect = {10, 10, 100, 100};
  Form->Chart1->ChartMouseMove(Form->Chart1, TShiftState{}, 50, 50);
  // Without this check two empty texts would be equal, and the comparison below would pass with
  // nothing connected.
  ASSERT_FALSE(Form->Chart1->FStatusText.empty());
  EXPECT_EQ(Form->StatusBar1->Panels()->Items(0)->Text(), Form->Chart1->FStatusText);
}
