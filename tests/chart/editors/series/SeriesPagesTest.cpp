// The line series page and the pointer page: what each series class gets,
// the stairs and 3-D switches, the default colours, the style list's
// drawing, and the modal "Pointer" dialog.
#include "tests/chart/editors/SeriesEditTestSupport.h"

#include "chart/editors/series/PlotEdiSeri.h"
#include "chart/editors/series/PlotLineSeriesEditor.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/editors/series/PlotPointerEditor.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

namespace {

// A line-family series that keeps the line page but is no line series.
class TProfileSeries : public TCustomSeries {
  SURVEY_CLASS(TProfileSeries, TCustomSeries)
public:
  explicit TProfileSeries(TComponent* AOwner) : TCustomSeries(AOwner) {}
};

// The editor opens in SetUp, before a test adds its own series, so each test that reads FormatPage
// first adds a series, calls SelectEditedSeries and casts the page to the type it expects.
class SeriesPagesTest : public SeriesEditTest {
protected:
  void SetUp() override {
    SeriesEditTest::SetUp();
    Editor = ShowSeriesEditor();
  }
  TFormPlotSeries* Editor = nullptr;
};

}  // namespace

// One page class serves both series here. The line series goes through loading and writing back;
// the other series only proves that the line controls are hidden.
TEST_F(SeriesPagesTest, TheLinePageShowsItsLineControlsOnlyForLineSeries) {
  auto* Line = AddSeries("Resistivity", 3);
  // Set before the selection, so the page has known values to load: stairs off and a height of 7.
  Line->SetStairs(false);
  Line->SetLineHeight(7);
  Editor->SelectEditedSeries(Line);
  auto* Page = dynamic_cast<TCustomSeriesEditor*>(Editor->FormatPage());
  ASSERT_NE(Page, nullptr);
  for (TControl* C : std::initializer_list<TControl*>{Page->GBStair, Page->EHeight, Page->CBDark3D, Page->BBrush,
                                                      Page->BOutline})
    EXPECT_TRUE(C->Visible()) << C->Name();
  EXPECT_EQ(Page->EHeight->Text(), "7");
  EXPECT_EQ(Page->BLineColor->SymbolColor(), Line->SeriesColor()) << "the drawn colour, not the stored default";
  EXPECT_EQ(Page->BOutline->ThePen(), Line->OutLine());
  EXPECT_FALSE(Page->CBInvStairs->Enabled()) << "inverted only with stairs";
  // Setting a check box is enough to reach the series, while the combo box further down also needs
  // its change handler called by hand.
  Page->CBStairs->SetChecked(true);
  EXPECT_TRUE(Page->CBInvStairs->Enabled());
  Page->CBInvStairs->SetChecked(true);
  EXPECT_TRUE(Line->InvertedStairs());
  // The inverted box is still checked when stairs go off; what must change is that it can no
  // longer be used.
  Page->CBStairs->SetChecked(false);
  EXPECT_FALSE(Page->CBInvStairs->Enabled());
  EXPECT_FALSE(Line->Stairs());
  // The rows stand for stacking styles by position, so row 2 has to stay cssStack.
  Page->CBStack->SetItemIndex(2);
  Page->CBStackChange(Page->CBStack);
  EXPECT_EQ(Line->Stacked(), cssStack);
  Page->EHeight->SetText("12");
  EXPECT_EQ(Line->LineHeight(), 12);

  // Registered before the series is created and selected, and removed at the end so that the class
  // does not linger for later tests.
  RegisterClass(TProfileSeries::StaticClass());
  auto* Profile = AddSeries<TProfileSeries>("Profile", 3);
  Editor->SelectEditedSeries(Profile);
  // The format page belongs to the selection, so the pointer from the first series is not reused.
  Page = dynamic_cast<TCustomSeriesEditor*>(Editor->FormatPage());
  ASSERT_NE(Page, nullptr);
  // The label and the up-down of the height are listed as well, since they would look stray if
  // only the edit box vanished.
  for (TControl* C : std::initializer_list<TControl*>{Page->GBStair, Page->EHeight, Page->UDHeight, Page->LHeight,
                                                      Page->CBDark3D, Page->BBrush, Page->BOutline})
    EXPECT_FALSE(C->Visible()) << C->Name();
  EXPECT_TRUE(Page->CBStack->Visible());
  UnRegisterClass(TProfileSeries::StaticClass());
}

TEST_F(SeriesPagesTest, PointAndAreaSeriesGetTheirOwnFormatPages) {
  auto* Points = AddSeries<TPointSeries>("Stations", 3);
  // Set before the selection so that the box has something to show; unchecking it then tests the
  // way back to the series.
  Points->SetColorEachPoint(true);
  Editor->SelectEditedSeries(Points);
  auto* Page = dynamic_cast<TSeriesPointerEditor*>(Editor->FormatPage());
  ASSERT_NE(Page, nullptr);
  EXPECT_EQ(Page->ThePointer(), Points->Pointer());
  EXPECT_TRUE(Page->CBColorEach->Visible());
  EXPECT_TRUE(Page->CBColorEach->Checked());
  Page->CBColorEach->SetChecked(false);
  EXPECT_FALSE(Points->ColorEachPoint());

  auto* Area = AddSeries<TAreaSeries>("Coverage", 3);
  Editor->SelectEditedSeries(Area);
  // The point series' page was showing just before, so this also proves that a series without a
  // page drops the old one, hides the tab and falls back to the general page.
  EXPECT_EQ(Editor->FormatPage(), nullptr);
  EXPECT_FALSE(Editor->TheTabSheet->TabVisible()) << "no page of that name exists";
  EXPECT_EQ(Editor->PageSeries->ActivePage(), Editor->TabGeneral);
}

TEST_F(SeriesPagesTest, OnlySomeStylesCanBeThreeDimensionalOnThisCanvas) {
  auto* Points = AddSeries<TPointSeries>("Stations", 3);
  Chart->SetView3D(true);
  Editor->SelectEditedSeries(Points);
  auto* Page = dynamic_cast<TSeriesPointerEditor*>(Editor->FormatPage());
  ASSERT_NE(Page, nullptr);
  const struct {
    TSeriesPointerStyle Style;
    // Whether the 3-D box is enabled for this style while the chart itself is in 3-D.
    bool Can;
  } Cases[] = {{psRectangle, true}, {psCircle, false}, {psTriangle, true}, {psDownTriangle, true}, {psStar, false}};
  for (const auto& K : Cases) {
    // The style is cast straight to a row number, so the list has to keep the order of the
    // TSeriesPointerStyle values.
    Page->CBStyle->SetItemIndex(static_cast<Integer>(K.Style));
    Page->CBStyleChange(Page->CBStyle);
    EXPECT_EQ(Points->Pointer()->Style(), K.Style);
    EXPECT_EQ(Page->CB3dPoint->Enabled(), K.Can) << static_cast<Integer>(K.Style);
  }
  Chart->SetView3D(false);
  // The rectangle could be 3-D in the loop above, so only the flat view can disable the box now.
  // The handler runs again because the page must work out the state anew.
  Page->CBStyle->SetItemIndex(static_cast<Integer>(psRectangle));
  Page->CBStyleChange(Page->CBStyle);
  EXPECT_FALSE(Page->CB3dPoint->Enabled()) << "a flat chart has no 3-D pointers";
  // Hiding the pointer also locks the controls that would shape it.
  Page->CBDrawPoint->SetChecked(false);
  EXPECT_FALSE(Points->Pointer()->Visible());
  EXPECT_FALSE(Page->CBStyle->Enabled());
  EXPECT_FALSE(Page->SEPointHorizSize->Enabled());
}

TEST_F(SeriesPagesTest, UncheckingDefaultGivesADefaultBorderBlack) {
  auto* Points = AddSeries<TPointSeries>("Stations", 3);
  // Both colours start as clDefault, so the page opens with the default box checked. Unchecking it
  // turns only the border black, the brush keeps clDefault, and checking it again returns the
  // border to clDefault.
  Points->Pointer()->Brush()->SetColor(clDefault);
  Points->Pointer()->Pen()->SetColor(clDefault);
  Editor->SelectEditedSeries(Points);
  auto* Page = dynamic_cast<TSeriesPointerEditor*>(Editor->FormatPage());
  ASSERT_NE(Page, nullptr);
  EXPECT_TRUE(Page->CBDefBrushColor->Checked());
  Page->CBDefBrushColor->SetChecked(false);
  EXPECT_EQ(Points->Pointer()->Pen()->Color(), clBlack);
  EXPECT_EQ(Points->Pointer()->Brush()->Color(), clDefault);
  Page->CBDefBrushColor->SetChecked(true);
  EXPECT_EQ(Points->Pointer()->Pen()->Color(), clDefault);
  Page->SEPointHorizSize->SetText("9");
  EXPECT_EQ(Points->Pointer()->HorizSize(), 9);
  // A size out of range is ignored and not clamped: after 9, entering 0 leaves 9 and does not give
  // 1.
  Page->SEPointHorizSize->SetText("0");
  EXPECT_EQ(Points->Pointer()->HorizSize(), 9) << "sizes stay within 1..1000";
}

TEST_F(SeriesPagesTest, LineStylesInTheListShowAlsoWithAnInvisibleBorder) {
  auto* Points = AddSeries<TPointSeries>("Stations", 3);
  // With a default brush and an invisible border, red can come only from the series' own colour,
  // so any red found shows that the marker fell back to it.
  Points->SetSeriesColor(clRed);
  Points->Pointer()->Brush()->SetColor(clDefault);
  Points->Pointer()->Pen()->SetVisible(false);
  // The rectangle is included beside the cross, star and dot styles so that a filled shape passes
  // the same check.
  for (auto Style : {psCross, psDiagCross, psStar, psSmallDot, psRectangle}) {
    TBitmap B;
    B.SetWidth(60);
    B.SetHeight(16);
    B.Canvas()->Brush()->SetColor(clWhite);
    // The text is empty so that only the marker can add to the measured box.
    DrawPointerStyleEntry(B.Canvas(), Points->Pointer(), static_cast<Integer>(Style), {0, 0, 60, 16}, "");
    const TRect Ink = InkBox(&B, clRed);
    // A box whose right edge does not pass its left edge means that no red was found. The position
    // is checked only for a real box, since an empty one could pass the limit of 12 by accident.
    EXPECT_FALSE(Ink.Right <= Ink.Left) << static_cast<Integer>(Style);
    if (Ink.Right > Ink.Left) {
      EXPECT_LE(Ink.Right, 12) << "the marker lies left of the text";
    }
  }
}

TEST_F(SeriesPagesTest, ThePointerDialogHidesMarginsAndColoursAndCloses) {
  auto* Points = AddSeries<TPointSeries>("Stations", 3);
  TSeriesPointer* Callout = Points->Marks()->Callout();
  // Set inside the action. Without it the test would pass unnoticed if the dialog never opened,
  // because the checks in the action would simply not run.
  bool Checked = false;
  TDialogAnswer A;
  A.Result = mrCancel;
  // Runs while the dialog is up and captures locals by reference, which works because the modal
  // call returns before this test ends.
  A.Action = [&](TObject* Dialog) {
    auto* D = static_cast<TSeriesPointerEditor*>(Dialog);
    Checked = true;
    EXPECT_EQ(D->Caption(), "Pointer");
    EXPECT_EQ(D->ThePointer(), Callout);
    EXPECT_FALSE(D->CBInflate->Visible());
    EXPECT_FALSE(D->CBColorEach->Visible());
    EXPECT_TRUE(D->PanelBottom->Visible());
    EXPECT_EQ(D->Button1->Caption(), "Close");
  };
  // Queued before the call, since EditSeriesPointer is modal and needs its answer ready.
  QueueDialogAnswer(A);
  EditSeriesPointer(Form, Callout);
  EXPECT_TRUE(Checked);
  // From the series editor's "&Pointer..." on the marks' arrows.
  Editor->SelectEditedSeries(Points);
  // This time only the result matters: an empty queue afterwards shows that the click really
  // opened a dialog and used the answer up.
  QueueDialogAnswer(mrCancel);
  Editor->BCalloutPointer->Click();
  EXPECT_EQ(PendingDialogAnswers(), 0u);
}
