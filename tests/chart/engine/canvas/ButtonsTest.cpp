// The colour button and the colour dialog's remembered custom colours,
// answered through the platform's dialog queue.
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "tests/chart/engine/ChartEngineTestSupport.h"

#include "platform/controls/DialogAnswers.h"

// Drives a colour button linked to a pen by scripted dialog answers, then an unlinked button that
// shows its own colour until a query hook supplies another. Each answer is queued before the click
// that uses it, and the queue is cleared before and after so that no leftover answer reaches
// another dialog.
TEST(ButtonColor, ClickEditsTheLinkedColourAndFiresOnlyWhenItChanged) {
  StartChartEngineForTests();
  ClearDialogAnswers();
  TChartPen Pen;
  Pen.SetColor(clBtnFace);
  TButtonColor B(nullptr);
  B.LinkProperty(&Pen, "Color");
  EXPECT_EQ(B.SymbolColor(), ColorToRGB(clBtnFace)) << "a system colour shows as plain RGB";
  Integer Clicks = 0;
  B.SetOnClick([&](TObject*) { ++Clicks; });

  QueueDialogAnswer(IDOK, "clRed");
  B.Click();
  EXPECT_EQ(Pen.Color(), clRed);
  EXPECT_EQ(Clicks, 1);
  ASSERT_NE(PlotCustomColors(), nullptr);
  EXPECT_EQ(PlotCustomColors()->Values("ColorA"), "C1C0C0") << "the mask marker is offered as custom colour A";

  // A cancelled dialog must leave the click count at 1 too.
  QueueDialogAnswer(IDCANCEL);
  B.Click();
  QueueDialogAnswer(IDOK, "clRed");  // the same colour again changes nothing
  B.Click();
  EXPECT_EQ(Clicks, 1);
  ClearDialogAnswers();

  TButtonColor Own(nullptr);
  Own.SetSymbolColor(clBlue);
  EXPECT_EQ(Own.SymbolColor(), clBlue);
  Own.SetOnGetColor([] { return TColor(clLime); });
  EXPECT_EQ(Own.SymbolColor(), clLime) << "the query hook decides";
  EXPECT_EQ(Own.SwatchRect(), (TRect{56, 7, 69, 19}));
}
