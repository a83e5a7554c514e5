// The legend editor and its symbol editor: the margin that follows the
// layout, custom positions against "Resize Chart", the check-box styles,
// the title memo, one symbol editor however often the page is shown, and
// the legend popup's "Options" opening the editor on a real chart.
#include "ChartPagesTestSupport.h"

#include "chart/editors/pages/PlotLegendEditor.h"
#include "chart/editors/common/PlotShapeEditors.h"
#include "chart/engine/panel/PlotPopupMenu.h"
#include "platform/controls/DialogAnswers.h"

namespace {

class LegendEditorTest : public ChartPagesTest {
protected:
  // The page on the chart's legend, embedded and shown as the chart editor does.
  TFormPlotLegend* ShowPage() { return Page = Shown(TFormPlotLegend::CreateForLegend(nullptr, Chart->Legend())); }
  TFormPlotLegend* Page = nullptr;
};

}  // namespace

TEST_F(LegendEditorTest, TheMarginFieldFollowsTheLayoutItWasShownWith) {
  TChartLegend* L = Chart->Legend();
  L->SetAlignment(laLeft);
  L->SetHorizMargin(7);
  L->SetVertMargin(3);
  ShowPage();
  EXPECT_EQ(Page->SEMargin->Text(), "7");
  Page->SEMargin->SetText("9");
  EXPECT_EQ(L->HorizMargin(), 9);
  Choose(Page->RGPosition, 2);  // "&Top"
  EXPECT_EQ(L->Alignment(), laTop);
  EXPECT_EQ(Page->SEMargin->Text(), "9");  // kept until the page is shown again
  Page->SEMargin->SetText("12");
  EXPECT_EQ(L->VertMargin(), 12);
  EXPECT_EQ(L->HorizMargin(), 9);
}

TEST_F(LegendEditorTest, ACustomPositionTurnsResizingOffAndPlacesTheLegendInItsUnits) {
  TChartLegend* L = Chart->Legend();
  L->SetPositionUnits(muPixels);
  ASSERT_TRUE(L->ResizeChart());
  ShowPage();
  EXPECT_TRUE(Page->CBResizeChart->Checked());
  EXPECT_FALSE(Page->ECustLeft->Enabled());
  // Custom position off: the left edit changes nothing.
  const Integer Left = L->Left();
  Page->ECustLeft->SetText("55");
  EXPECT_EQ(L->Left(), Left);

  Page->CBCustPos->SetChecked(true);
  EXPECT_TRUE(L->CustomPosition());
  EXPECT_FALSE(L->ResizeChart());
  EXPECT_FALSE(Page->CBResizeChart->Checked());
  EXPECT_FALSE(Page->CBResizeChart->Enabled());
  EXPECT_FALSE(Page->SEMargin->Enabled());
  EXPECT_TRUE(Page->ECustLeft->Enabled());
  Page->ECustLeft->SetText("40");
  Page->ECustTop->SetText("25");
  EXPECT_EQ(L->Left(), 40);
  EXPECT_EQ(L->Top(), 25);
  // In percent the same edits go to the percentages.
  Page->CBPosPercent->SetChecked(true);
  EXPECT_EQ(L->PositionUnits(), muPercent);
  Page->ECustLeft->SetText("30");
  EXPECT_EQ(L->LeftPercent(), 30);
  EXPECT_EQ(L->Left(), 40);

  Page->CBCustPos->SetChecked(false);
  EXPECT_FALSE(L->CustomPosition());
  EXPECT_FALSE(L->ResizeChart());  // stays off
  EXPECT_TRUE(Page->CBResizeChart->Enabled());
  EXPECT_FALSE(Page->ECustLeft->Enabled());

  // A legend placed beyond the fields' reach on a wide chart shows where it is.
  L->SetPositionUnits(muPixels);
  L->SetCustomPosition(true);
  L->SetLeft(1215);
  Page->Hide();
  Page->Show();
  EXPECT_EQ(Page->ECustLeft->Text(), "1215");
  Page->ECustTop->SetText("300");
  EXPECT_EQ(L->Left(), 1215);
  EXPECT_EQ(L->Top(), 300);
}

TEST_F(LegendEditorTest, TheCheckBoxCombosSetTheBoxesAndTheirStyle) {
  TChartLegend* L = Chart->Legend();
  ShowPage();
  struct Case {
    Integer Index;
    bool Boxes;
    TCheckBoxesStyle Style;
  };
  for (const Case& C : {Case{2, true, cbsRadio}, Case{1, true, cbsCheck}, Case{0, false, cbsRadio}}) {
    Choose(Page->CBCheckBoxes, C.Index);
    EXPECT_EQ(L->CheckBoxes(), C.Boxes) << C.Index;
    EXPECT_EQ(L->CheckBoxesStyle(), C.Style) << C.Index;
  }
  // Shown again, the combo reads what the legend holds.
  L->SetCheckBoxes(true);
  L->SetCheckBoxesStyle(cbsRadio);
  Page->Hide();
  Page->Show();
  EXPECT_EQ(Page->CBCheckBoxes->ItemIndex(), 2);
  Choose(Page->CBLegStyle, 9);
  EXPECT_EQ(L->TextStyle(), ltsXAndPercent);
  Choose(Page->CBLegendStyle, 3);
  EXPECT_EQ(L->LegendStyle(), lsLastValues);
}

TEST_F(LegendEditorTest, ATwoLineMemoGivesATwoLineTitle) {
  TChartLegend* L = Chart->Legend();
  ShowPage();
  Page->MemoText->SetText("Stations\r\nLine 4");
  ASSERT_EQ(L->Title()->Text()->Count(), 2);
  EXPECT_EQ(L->Title()->Text()->Strings(0), "Stations");
  EXPECT_EQ(L->Title()->Text()->Strings(1), "Line 4");
  Choose(Page->CBTextAlign, 2);
  EXPECT_EQ(L->Title()->TextAlignment(), taRightJustify);
  // The title's shape tabs work on the title, the legend's on the legend.
  EXPECT_EQ(Page->TitleShapePage()->TheShape(), L->Title());
  EXPECT_EQ(Page->LegendShapePage()->TheShape(), L);
  EXPECT_EQ(Page->PageControl2->PageCount(), 5);
  EXPECT_EQ(Page->PageControl1->Pages(4)->Caption(), "Format");
}

TEST_F(LegendEditorTest, ShowingThePageAgainKeepsOneSymbolEditorOnTheSymbol) {
  TChartLegend* L = Chart->Legend();
  ShowPage();
  for (Integer I = 0; I < 2; ++I) {
    Page->Hide();
    Page->Show();
  }
  Integer Editors = 0;
  for (Integer I = 0; I < Page->TabSymbol->ControlCount(); ++I)
    if (dynamic_cast<TSymbolEditor*>(Page->TabSymbol->Controls(I))) ++Editors;
  EXPECT_EQ(Editors, 1);
  TSymbolEditor* S = Page->SymbolEditor();
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->TheSymbol(), L->Symbol());
  EXPECT_FALSE(S->BSymPen->Enabled());  // default border
  S->CBSymPen->SetChecked(false);
  EXPECT_FALSE(L->Symbol()->DefaultPen());
  EXPECT_TRUE(S->BSymPen->Enabled());
  S->SEColWi->SetText("35");
  EXPECT_EQ(L->Symbol()->Width(), 35);
  S->CBSquared->SetChecked(true);
  EXPECT_TRUE(L->Symbol()->Squared());
  EXPECT_FALSE(S->SEColWi->Enabled());
  Choose(S->CBColWUnits, 1);
  EXPECT_EQ(L->Symbol()->WidthUnits(), lcsPixels);
  Choose(S->CBSymbolPos, 1);
  EXPECT_EQ(L->Symbol()->Position(), spRight);
}

TEST_F(LegendEditorTest, OptionsOnTheLegendPopupOpensLegendOptionsAndTheChartShowsTheChange) {
  TChartLegend* L = Chart->Legend();
  L->SetVisible(true);
  L->SetAlignment(laRight);
  Draw();
  TPoint OnLegend{-1, -1};
  for (Integer Y = 0; Y < Chart->Height() && OnLegend.X < 0; ++Y)
    for (Integer X = 0; X < Chart->Width(); ++X)
      if (Chart->PartAtPoint({X, Y}).Kind == chkLegend) {
        OnLegend = {X, Y};
        break;
      }
  ASSERT_GE(OnLegend.X, 0);
  const TRect Before = L->ShapeBounds;

  std::string Caption;
  TDialogAnswer Editor;
  Editor.Result = mrOk;
  Editor.Action = [&](TObject* Dialog) {
    auto* F = dynamic_cast<TFormPlotLegend*>(Dialog);
    ASSERT_NE(F, nullptr);
    Caption = F->Caption();
    Choose(F->RGPosition, 0);  // "&Left"
  };
  QueueDialogAnswer(IDOK, "Options");
  QueueDialogAnswer(Editor);
  Chart->ProcessMouseDown(mbRight, TShiftState{ssShift, ssRight}, OnLegend.X, OnLegend.Y);
  Chart->ProcessMouseUp(mbRight, TShiftState{ssShift}, OnLegend.X, OnLegend.Y);
  Application->ProcessMessages();
  EXPECT_EQ(Caption, "Legend options");
  EXPECT_EQ(L->Alignment(), laLeft);
  Draw();
  EXPECT_LT(L->ShapeBounds.Left, Before.Left);
  EXPECT_LT(L->ShapeBounds.Right, Chart->Width() / 2);
}
