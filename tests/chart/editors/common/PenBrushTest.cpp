// The pen and brush dialogs: Cancel and the close box put the object back,
// OK keeps it; small dots and the width; the pen button's sample line; the
// brush patterns and pictures.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "tests/chart/engine/ChartEngineTestSupport.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace {

// Runs the pen and brush dialogs on objects local to each test and looks at those objects while
// the dialog is open and after it has closed. Changes go into the linked pen or brush at once, so
// a dialog that is not confirmed has to put the earlier state back. Run queues the action and the
// modal result, then blocks in ShowModal. Two tests need no dialog: one captures the sample line
// of a TButtonPen, the other paints a pattern on a chart canvas.
class PenBrushTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
  }
  // Runs Dialog modally; Act changes things while it is open, then the
  // dialog closes with Result.
  template <class D>
  static TModalResult Run(D* Dialog, TModalResult Result, std::function<void(D*)> Act) {
    TDialogAnswer A;
    A.Result = Result;
    // Capturing by reference works because the action runs while ShowModal below has not yet
    // returned.
    A.Action = [&](TObject*) { Act(Dialog); };
    QueueDialogAnswer(A);
    return Dialog->ShowModal();
  }
};

}  // namespace

TEST_F(PenBrushTest, ThePenComesBackUnlessTheDialogClosesWithOk) {
  // The two flags choose a way of closing from inside the action. The OK case sets neither and is
  // closed by the queued mrOk.
  const struct {
    const char* Name;
    bool Ok;
    bool CancelButton, CloseBox;
    TColor After;
  } Cases[] = {
      {"Cancel", false, true, false, clBlue},
      {"close box", false, false, true, clBlue},
      {"OK", true, false, false, clRed},
  };
  for (const auto& C : Cases) {
    Integer Notified = 0;
    TChartPen Pen(TNotifyEvent([&](TObject*) { ++Notified; }));
    Pen.SetColor(clBlue);
    // Setting the blue has already notified, so the count starts again here.
    Notified = 0;
    std::unique_ptr<TPenDialog> D(CreatePenDialog(nullptr, &Pen));
    // The type is named because a lambda cannot be used to deduce the std::function parameter.
    Run<TPenDialog>(D.get(), C.Ok ? mrOk : mrCancel, [&](TPenDialog* Dlg) {
      Pen.SetColor(clRed);  // as the colour button's dialog does
      Dlg->BColorClick(Dlg->BColor);
      if (C.CancelButton) Dlg->BCancel->Click();
      if (C.CloseBox) Dlg->Close();
    });
    EXPECT_EQ(Pen.Color(), C.After) << C.Name;
    if (!C.Ok) {
      // One notification comes from the change to red and at least one more from going back to
      // blue.
      EXPECT_GE(Notified, 2) << C.Name << ": the restore is announced";
    }
  }
}

TEST_F(PenBrushTest, SmallDotsTakeTheWidthAwayAndDashGivesItBack) {
  TChartPen Pen;
  std::unique_ptr<TPenDialog> D(CreatePenDialog(nullptr, &Pen));
  Run<TPenDialog>(D.get(), mrOk, [&](TPenDialog* Dlg) {
    ASSERT_EQ(Dlg->CBStyle->Items()->Count(), 6);
    EXPECT_EQ(Dlg->CBStyle->Items()->Strings(5), "Small Dots");
    EXPECT_TRUE(Dlg->CBEndStyle->Visible());
    // Entry 5 is checked through the SmallDots flag, not through a pen style.
    Dlg->CBStyle->SetItemIndex(5);
    Dlg->CBStyleChange(Dlg->CBStyle);
    EXPECT_TRUE(Pen.SmallDots());
    EXPECT_FALSE(Dlg->SEWidth->Enabled());
    // Choosing a normal style has to clear the flag as well as set the style, or the width would
    // stay disabled.
    Dlg->CBStyle->SetItemIndex(1);
    Dlg->CBStyleChange(Dlg->CBStyle);
    EXPECT_FALSE(Pen.SmallDots());
    EXPECT_EQ(Pen.Style(), psDash);
    EXPECT_TRUE(Dlg->SEWidth->Enabled());
    EXPECT_TRUE(Dlg->UDWidth->Enabled());
  });
}

TEST_F(PenBrushTest, AWidePenShowsSixPixelsWideOnItsButtonAndKeepsItsWidth) {
  TForm* F = NewForm();
  auto* B = new TButtonPen(F);
  B->SetParent(F);
  B->SetBounds(10, 10, 75, 25);
  F->Show();
  // Runs with and without a change handler, because drawing the thinner sample must neither alter
  // the linked pen nor depend on someone listening.
  for (bool WithNotify : {true, false}) {
    Integer Notified = 0;
    TChartPen Pen(WithNotify ? TNotifyEvent([&](TObject*) { ++Notified; }) : TNotifyEvent());
    Pen.SetColor(clRed);
    Pen.SetWidth(8);
    Notified = 0;
    B->LinkPen(&Pen);
    Application->ProcessMessages();
    auto Img = CaptureControlImage(B);
    ASSERT_TRUE(Img);
    // The line runs at half height from x = 75 - 17 to 75 - 6.
    Integer Rows = 0;
    // Column 63 lies inside the line, which runs from 58 to 69. The red pixels in it give the
    // drawn thickness, 6 instead of 8. Red is 0x0000FF because a COLORREF holds it in the low
    // byte.
    for (Integer Y = 0; Y < Img->Height; ++Y)
      if ((Img->GetColor(75 - 12, Y) & 0xFFFFFF) == 0x0000FF) ++Rows;
    EXPECT_EQ(Rows, 6) << WithNotify;
    EXPECT_EQ(Pen.Width(), 8);
    EXPECT_EQ(Notified, 0);
    // The button outlives the pen of this round, so the link has to go before the pen does.
    B->LinkPen(nullptr);
  }
}

TEST_F(PenBrushTest, PatternEntriesGiveThePatternImageAndHatchesClearIt) {
  TChartBrush Brush;
  std::unique_ptr<TBrushDialog> D(CreateEditorDialog<TBrushDialog>(nullptr));
  D->TheBrush = &Brush;
  Run<TBrushDialog>(D.get(), mrOk, [&](TBrushDialog* Dlg) {
    ASSERT_EQ(Dlg->LStyle->Items()->Count(), 43);
    Dlg->LStyle->SetItemIndex(8);
    Dlg->LStyleClick(Dlg->LStyle);
    EXPECT_EQ(Brush.Style(), 8);
    ASSERT_TRUE(Brush.HasImage());
    TBitmap First;
    // Entry 8 of the list goes with pattern 0. Only the widths are compared, not the pixels.
    LoadBrushPatternBitmap(0, &First);
    auto* Image = dynamic_cast<TBitmap*>(Brush.Image()->Graphic());
    ASSERT_NE(Image, nullptr);
    EXPECT_EQ(Image->Width(), First.Width());
    // The same button clears an image when there is one and browses for one when there is none, so
    // its caption tells which state the dialog is in.
    EXPECT_EQ(Dlg->Button1->Caption(), "Clea&r");
    Dlg->LStyle->SetItemIndex(6);  // "Cross"
    Dlg->LStyleClick(Dlg->LStyle);
    EXPECT_EQ(Brush.Style(), 6);
    // Passes when the brush has no image and also when its picture object is there but empty.
    EXPECT_FALSE(Brush.HasImage() && Brush.Image()->Graphic());
    EXPECT_EQ(Dlg->Button1->Caption(), "B&rowse...");
  });
}

TEST_F(PenBrushTest, ABrushWithAnImageSelectsNoEntry) {
  TChartBrush Brush;
  // Without the image this style would have an entry to select; the image has to win.
  Brush.SetStyle(static_cast<TChartBrushStyle>(3));
  TBitmap Bmp;
  Bmp.SetSize(4, 4);
  Brush.Image()->Assign(&Bmp);
  std::unique_ptr<TBrushDialog> D(CreateEditorDialog<TBrushDialog>(nullptr));
  D->TheBrush = &Brush;
  Run<TBrushDialog>(D.get(), mrCancel, [&](TBrushDialog* Dlg) { EXPECT_EQ(Dlg->LStyle->ItemIndex(), -1); });
  // Cancelled without changes: the brush is as it was.
  EXPECT_EQ(Brush.Style(), 3);
  EXPECT_TRUE(Brush.HasImage());
}

TEST_F(PenBrushTest, PicturesLoadIntoTheBrushAsBitmapsAndBrokenOnesAreRefused) {
  TTempFolder Dir;
  // A 2 x 2 PNG picture.
  TPngImage Png;
  Png.CreateBlank(2, 8, 2, 2);
  Png.Canvas()->Brush()->SetColor(clRed);
  Png.Canvas()->FillRect({0, 0, 2, 2});
  Png.SaveToFile(Dir.File("red.png"));
  // The name and the first bytes look like a PNG, so the failure has to come from reading the
  // content.
  WriteBytes(Dir.File("broken.png"), "\x89PNG not a picture");
  TChartBrush Brush;
  std::unique_ptr<TBrushDialog> D(CreateEditorDialog<TBrushDialog>(nullptr));
  D->TheBrush = &Brush;
  Run<TBrushDialog>(D.get(), mrOk, [&](TBrushDialog* Dlg) {
    // Queued inside the open brush dialog, just before the click that asks for a file.
    QueueDialogAnswer(IDOK, Dir.File("broken.png"));
    try {
      Dlg->Button1Click(Dlg->Button1);
      ADD_FAILURE() << "a broken picture was taken";
    } catch (const Exception& E) {
      // The message has to name the file, so that the user knows which one was refused.
      EXPECT_NE(E.Message().find("broken.png"), std::string::npos) << E.Message();
    }
    // The failed load must leave no half-read picture in the brush.
    EXPECT_FALSE(Brush.HasImage() && Brush.Image()->Graphic());
    QueueDialogAnswer(IDOK, Dir.File("red.png"));
    Dlg->Button1Click(Dlg->Button1);
    auto* Image = dynamic_cast<TBitmap*>(Brush.Image()->Graphic());
    ASSERT_NE(Image, nullptr) << "the PNG became a bitmap";
    EXPECT_EQ(Image->Width(), 2);
    EXPECT_EQ(Image->Canvas()->Pixels(1, 1), clRed);
  });
}

TEST_F(PenBrushTest, APatternStyleFillsAChartRectangleWithThePattern) {
  TCanvasRig Rig(40, 40);
  Rig.Frame(false);
  TChartBrush Brush;
  Brush.SetStyle(static_cast<TChartBrushStyle>(8));
  Brush.SetColor(clRed);
  // The pattern is expected in the brush's red on the white given here.
  Rig.Canvas.ApplyBrush(&Brush, clWhite);
  // Without an outline, the fill is all that the rectangle paints.
  Rig.Canvas.Pen()->SetStyle(psClear);
  Rig.Canvas.RectangleOfRect({0, 0, 40, 40});
  Integer Red = 0, White = 0;
  // Looks at the inner 24 by 24 pixels, away from the edges of the rectangle. Other colours are
  // not counted.
  for (Integer Y = 8; Y < 32; ++Y)
    for (Integer X = 8; X < 32; ++X) {
      const TColor C = Rig.Px(X, Y);
      if (C == clRed) ++Red;
      else if (C == clWhite) ++White;
    }
  EXPECT_GT(Red, 0);
  EXPECT_GT(White, 0) << "a pattern, not a solid fill";
}
