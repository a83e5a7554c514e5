// The panel, title and wall pages: the default colour box, the back-image
// controls around loading and clearing a picture, switching titles without
// writing, and the walls' common size, auto-hide and gradient rules.
#include "ChartPagesTestSupport.h"

#include "chart/editors/common/PlotGradientEditor.h"
#include "chart/editors/pages/PlotPanelEditors.h"
#include "chart/editors/common/PlotShapeEditors.h"
#include "platform/controls/DialogAnswers.h"

namespace {

using PanelPagesTest = ChartPagesTest;

}  // namespace

TEST_F(PanelPagesTest, TheDefaultBoxIsCheckedAndDisabledOnlyForTheButtonFace) {
  Chart->SetColor(clBtnFace);
  TFormPlotPanel* P = Shown(TFormPlotPanel::CreateForPanel(nullptr, Chart.get()));
  EXPECT_TRUE(P->CBColorDef->Checked());
  EXPECT_FALSE(P->CBColorDef->Enabled());
  // The colour button shows the colour resolved.
  EXPECT_EQ(P->BPanelColor->SymbolColor(), ColorToRGB(clBtnFace));

  // The answer is queued before the click because the click opens the colour dialog and returns
  // only once it has been answered. Any colour other than clBtnFace would do: leaving the button
  // face is what unchecks the box and enables it.
  QueueDialogAnswer(IDOK, "clRed");
  P->BPanelColor->Click();
  EXPECT_NE(Chart->Color(), clBtnFace);
  EXPECT_FALSE(P->CBColorDef->Checked());
  EXPECT_TRUE(P->CBColorDef->Enabled());
  // Checking the box works one way. It writes clBtnFace back and the box disables itself, so the
  // default can be left again only by choosing a colour, not by unchecking.
  P->CBColorDef->SetChecked(true);
  EXPECT_EQ(Chart->Color(), clBtnFace);
  EXPECT_FALSE(P->CBColorDef->Enabled());

  // Borders and bevels write through.
  P->SEPanelWi->SetText("4");
  EXPECT_EQ(Chart->BevelWidth(), 4);
  P->ERound->SetText("12");
  EXPECT_EQ(Chart->BorderRound(), 12);
  Choose(P->CBInner, 1);
  EXPECT_EQ(Chart->BevelInner(), bvLowered);
  // The embedded pages are compared by pointer: they must edit the chart's own gradient and
  // shadow, not copies that would have to be written back.
  EXPECT_EQ(P->GradientPage()->TheGradient(), Chart->Gradient());
  EXPECT_EQ(P->ShadowPage()->TheShadow(), Chart->Shadow());
}

TEST_F(PanelPagesTest, TheBackImageControlsWaitForAPicture) {
  // Two files are prepared: a real 4 x 4 picture, and one whose name and first bytes look like a
  // PNG but whose content cannot be decoded, so that the load itself has to fail.
  TTempFolder Dir;
  TPngImage Png;
  Png.CreateBlank(2, 8, 4, 4);
  Png.Canvas()->Brush()->SetColor(clBlue);
  Png.Canvas()->FillRect({0, 0, 4, 4});
  Png.SaveToFile(Dir.File("blue.png"));
  WriteBytes(Dir.File("broken.png"), "\x89PNG not a picture");

  TFormPlotPanel* P = Shown(TFormPlotPanel::CreateForPanel(nullptr, Chart.get()));
  // True only when both controls are enabled, and evaluated anew at each call, so it can be asked
  // again after every step.
  auto ImageControlsEnabled = [&] { return P->RGBitmap->Enabled() && P->CBImageInside->Enabled(); };
  EXPECT_FALSE(ImageControlsEnabled());
  EXPECT_FALSE(P->CBTransp->Enabled());
  EXPECT_EQ(P->BBrowseImage->Caption(), "B&rowse...");

  // The failed load must reach the caller as an exception naming the file. ADD_FAILURE records a
  // click that returns normally without ending the test, so the checks below still run.
  QueueDialogAnswer(IDOK, Dir.File("broken.png"));
  try {
    P->BBrowseImage->Click();
    ADD_FAILURE() << "a broken picture was taken";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find("broken.png"), std::string::npos) << E.Message();
  }
  // A failed load must leave the page as it was before the click, with no picture and the image
  // controls still off.
  EXPECT_FALSE(Chart->HasBackImage());
  EXPECT_FALSE(ImageControlsEnabled());

  // The button has two roles: without a picture it loads one, with a picture it clears it, and the
  // caption tells which comes next. The ASSERT ends the test if nothing was loaded, since the
  // lines below work on the picture.
  QueueDialogAnswer(IDOK, Dir.File("blue.png"));
  P->BBrowseImage->Click();
  ASSERT_TRUE(Chart->HasBackImage());
  EXPECT_EQ(Chart->BackImage()->Width(), 4);
  EXPECT_TRUE(ImageControlsEnabled());
  EXPECT_TRUE(P->CBTransp->Enabled());
  EXPECT_EQ(P->BBrowseImage->Caption(), "Clea&r");
  // The custom place is editable for the custom mode only.
  EXPECT_FALSE(P->ELeft->Enabled());
  Choose(P->RGBitmap, 3);
  EXPECT_EQ(Chart->BackImage()->Mode(), pbmCustom);
  EXPECT_TRUE(P->ELeft->Enabled());
  P->ELeft->SetText("30");
  EXPECT_EQ(Chart->BackImage()->Left(), 30);
  P->CBImageInside->SetChecked(true);
  EXPECT_TRUE(Chart->BackImage()->Inside());

  // No dialog answer is queued here, because clearing asks for no file. The custom mode was chosen
  // above, yet the left edit must go off too: it needs a picture as well as that mode.
  P->BBrowseImage->Click();  // "Clea&r"
  EXPECT_FALSE(Chart->HasBackImage());
  EXPECT_FALSE(ImageControlsEnabled());
  EXPECT_FALSE(P->ELeft->Enabled());
  EXPECT_EQ(P->BBrowseImage->Caption(), "B&rowse...");
}

TEST_F(PanelPagesTest, SwitchingTitlesFillsTheMemoWithoutWritingIt) {
  Chart->Title()->Text()->SetText("Survey 12");
  // The line break splits the text into two strings, which gives the count of 2 checked after the
  // switch.
  Chart->Foot()->Text()->SetText("Foot one\r\nFoot two");
  Chart->Foot()->SetAlignment(taRightJustify);
  TFormPlotTitle* T = Shown(TFormPlotTitle::CreateForTitle(nullptr, Chart->Title(), Chart.get()));
  EXPECT_EQ(T->CBTitles->ItemIndex(), 0);
  EXPECT_EQ(T->MText->Lines()->Strings(0), "Survey 12");

  Choose(T->CBTitles, 3);  // "Foot", the chart's fourth title in the combo's order
  EXPECT_EQ(T->TheTitle(), Chart->Foot());
  ASSERT_EQ(T->MText->Lines()->Count(), 2);
  EXPECT_EQ(T->MText->Lines()->Strings(1), "Foot two");
  EXPECT_EQ(T->CBAlign->ItemIndex(), 2);
  // Filling the memo changes its text just as typing does. If the page took that for an edit, the
  // foot's lines could land in the title or the foot could lose a line, so both are read back.
  EXPECT_EQ(Chart->Title()->Text()->Strings(0), "Survey 12");
  EXPECT_EQ(Chart->Foot()->Text()->Count(), 2);
  EXPECT_EQ(T->ShapePage()->TheShape(), Chart->Foot());

  Choose(T->CBTitles, 2);  // "SubFoot"
  EXPECT_EQ(T->TheTitle(), Chart->SubFoot());
  // Now the memo change is a real edit and must reach the title being shown, leaving the one shown
  // before it alone.
  T->MText->SetText("Line 4");
  EXPECT_EQ(Chart->SubFoot()->Text()->Strings(0), "Line 4");
  EXPECT_EQ(Chart->Foot()->Text()->Strings(0), "Foot one");
  // A custom place is edited only while custom positioning is on.
  EXPECT_FALSE(T->ECustLeft->Enabled());
  T->CBCustPos->SetChecked(true);
  EXPECT_TRUE(Chart->SubFoot()->CustomPosition());
  EXPECT_TRUE(T->ECustLeft->Enabled());
  T->ECustLeft->SetText("35");
  EXPECT_EQ(Chart->SubFoot()->Left(), 35);
}

TEST_F(PanelPagesTest, TheWallPageSizesAllWallsHidesAutoHideOnTheBottomAndOpensAGradientWall) {
  TFormPlotWall* W = Shown(TFormPlotWall::CreateForWall(nullptr, Chart->LeftWall()));
  EXPECT_EQ(W->TabSubWalls->TabIndex(), 0);
  EXPECT_TRUE(W->CBAutoHide->Visible());
  // The change handler is called by hand, so the test does not depend on whether setting the index
  // from code raises the event.
  W->TabSubWalls->SetTabIndex(2);
  W->TabSubWallsChange(W->TabSubWalls);
  EXPECT_EQ(W->TheWall(), Chart->BottomWall());
  EXPECT_FALSE(W->CBAutoHide->Visible());

  // The common size goes to all four walls while the bottom one is shown, so the page's own size
  // field has to follow to 12.
  W->EAllSize->SetText("12");
  // The braced list needs a single element type, hence the casts to the common base class.
  for (TChartWall* Wall : {static_cast<TChartWall*>(Chart->LeftWall()), static_cast<TChartWall*>(Chart->RightWall()),
                           Chart->BottomWall(), static_cast<TChartWall*>(Chart->BackWall())})
    EXPECT_EQ(Wall->Size(), 12);
  EXPECT_EQ(W->SEWallSize->Text(), "12");
  EXPECT_TRUE(W->CBDark3D->Enabled());
  // This field changes the shown wall only. At size 0 the dark 3-D box is disabled, while at 12 it
  // was enabled.
  W->SEWallSize->SetText("0");
  EXPECT_EQ(Chart->BottomWall()->Size(), 0);
  EXPECT_FALSE(W->CBDark3D->Enabled());

  W->TabSubWalls->SetTabIndex(3);
  W->TabSubWallsChange(W->TabSubWalls);
  // The wall is made transparent first. Without that, the check that a visible gradient makes it
  // opaque would prove nothing.
  W->CBTransp->SetChecked(true);
  ASSERT_TRUE(Chart->BackWall()->Transparent());
  TDialogAnswer Gradient;
  Gradient.Result = mrOk;
  Gradient.Action = [](TObject* Dialog) {
    auto* E = dynamic_cast<TPlotGradientEditor*>(Dialog);
    // An ASSERT inside the lambda leaves only the lambda, not the test. The gradient would then
    // stay as it was and the checks after the click would report it.
    ASSERT_NE(E, nullptr);
    E->CBVisible->SetChecked(true);
  };
  QueueDialogAnswer(Gradient);
  W->BGradient->Click();
  EXPECT_TRUE(Chart->BackWall()->Gradient()->Visible());
  EXPECT_FALSE(Chart->BackWall()->Transparent());
  EXPECT_FALSE(W->CBTransp->Checked());
}
