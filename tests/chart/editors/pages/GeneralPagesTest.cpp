// The general and paging pages with the page navigator: margins refused
// when they leave no room, pixel margins, the cursor, the navigator's
// buttons on the first, middle and last page, printing one page or an
// answered range into a PDF file, and the print preview stepping pages.
#include "ChartPagesTestSupport.h"

#include "chart/editors/pages/PlotGeneralEditors.h"
#include "chart/editors/preview/PlotPrevi.h"
#include "platform/controls/DialogAnswers.h"

namespace {

// Tests the general page, the paging page with its navigator, printing and the print preview
// against a live chart. The tests change a control and read the chart, or change the chart and
// read the controls; they make no call to refresh either side, so the two must keep in step by
// themselves. Page numbers count from 1, and MakePages gives the tests that step or print pages a
// known number of them.
class GeneralPagesTest : public ChartPagesTest {
protected:
  // Pages of one point each: as many pages as points.
  void MakePages(Integer Count) {
    // The old points go first, so that Count is the total: three points at one per page make three
    // pages.
    Line->ClearPoints();
    for (Integer I = 0; I < Count; ++I) Line->AppendXY(I, I);
    Chart->SetMaxPointsPerPage(1);
  }
  std::vector<bool> ButtonsEnabled(TChartPageNavigator* N) {
    std::vector<bool> E;
    // The result is in the order first, prior, next, last, which the expected lists below rely on.
    for (TPlotNavigateBtn B : {nbFirst, nbPrior, nbNext, nbLast}) E.push_back(N->Buttons(B)->Enabled());
    return E;
  }
};

}  // namespace

TEST_F(GeneralPagesTest, PercentMarginsMustLeaveRoomAndPixelMarginsRunToTwoThousand) {
  Chart->SetMarginUnits(muPercent);
  // Set before the page is made, to limit the left margin: 40 + 50 = 90 is accepted, 60 + 50 = 110
  // is refused, and both the up-down and the text go back to 40.
  Chart->SetMarginRight(50);
  TFormPlotGeneral* G = Shown(TFormPlotGeneral::CreateForChart(nullptr, Chart.get()));
  G->SELeftMa->SetText("40");
  EXPECT_EQ(Chart->MarginLeft(), 40);
  G->SELeftMa->SetText("60");  // 60 + 50 leaves no room
  EXPECT_EQ(Chart->MarginLeft(), 40);
  EXPECT_EQ(G->UDLeftMa->Position(), 40);
  EXPECT_EQ(G->SELeftMa->Text(), "40");

  Choose(G->CBMarUnits, 1);
  EXPECT_EQ(Chart->MarginUnits(), muPixels);
  EXPECT_EQ(G->UDLeftMa->Min(), -2000);
  EXPECT_EQ(G->UDLeftMa->Max(), 2000);
  G->SELeftMa->SetText("2000");
  // In pixels the rule about the sum of the margins no longer applies; each side has only its own
  // range of -2000 to 2000.
  G->SERightMa->SetText("-2000");
  EXPECT_EQ(Chart->MarginLeft(), 2000);
  EXPECT_EQ(Chart->MarginRight(), -2000);
  G->SETopMa->SetText("2001");  // beyond the up-down: nothing
  EXPECT_NE(Chart->MarginTop(), 2001);
}

TEST_F(GeneralPagesTest, TheGeneralPageSetsCursorZoomAndScrolling) {
  TFormPlotGeneral* G = Shown(TFormPlotGeneral::CreateForChart(nullptr, Chart.get()));
  const Integer Hand = G->CBCursor->Items()->IndexOf("HandPoint");
  // IndexOf gives -1 for a missing name, which must not be passed on as a choice.
  ASSERT_GE(Hand, 0);
  Choose(G->CBCursor, Hand);
  EXPECT_EQ(Chart->Cursor(), crHandPoint);
  EXPECT_EQ(Chart->DesignCursor, crHandPoint);

  G->CBAllowZoom->SetChecked(false);
  EXPECT_FALSE(Chart->Zoom()->Allow);
  EXPECT_FALSE(G->CBDir->Enabled());
  EXPECT_FALSE(G->EMinPix->Enabled());
  // Zoom is allowed again first, because the two fields below are disabled without it.
  G->CBAllowZoom->SetChecked(true);
  G->EMinPix->SetText("30");
  EXPECT_EQ(Chart->Zoom()->MinimumPixels, 30);
  Choose(G->CBDir, 0);
  EXPECT_EQ(Chart->Zoom()->Direction, tzdHorizontal);

  Choose(G->RGPanning, 0);
  EXPECT_EQ(Chart->AllowPanning(), pmNone);
  // With panning off there is nothing for a mouse button to scroll, so its combo is disabled until
  // another choice is made.
  EXPECT_FALSE(G->CBScrollMouse->Enabled());
  Choose(G->RGPanning, 2);
  EXPECT_TRUE(G->CBScrollMouse->Enabled());
  Choose(G->CBScrollMouse, 2);
  EXPECT_EQ(Chart->ScrollMouseButton, mbMiddle);
}

TEST_F(GeneralPagesTest, TheNavigatorFollowsThePages) {
  MakePages(1);
  TFormPlotPage* P = Shown(TFormPlotPage::CreateForChart(nullptr, Chart.get()));
  TChartPageNavigator* N = P->ChartPageNavigator1;
  EXPECT_EQ(ButtonsEnabled(N), (std::vector<bool>{false, false, false, false}));

  MakePages(3);
  Chart->SetPage(3);
  // On the last page only the two buttons leading back are enabled; after the jump to page 1 it is
  // the other way round.
  EXPECT_EQ(ButtonsEnabled(N), (std::vector<bool>{true, true, false, false}));
  N->Buttons(nbFirst)->Click();
  EXPECT_EQ(Chart->Page(), 1);
  EXPECT_EQ(ButtonsEnabled(N), (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(P->LabelPages->Caption(), "Page 1 of 3");

  MakePages(5);
  N->Buttons(nbNext)->Click();
  EXPECT_EQ(P->LabelPages->Caption(), "Page 2 of 5");
  N->Buttons(nbLast)->Click();
  EXPECT_EQ(Chart->Page(), 5);
  N->Buttons(nbPrior)->Click();
  EXPECT_EQ(Chart->Page(), 4);

  // Points per page from the page; an empty field switches paging off.
  P->SEPointsPerPage->SetText("2");
  EXPECT_EQ(Chart->MaxPointsPerPage(), 2);
  // Five points at two per page make three pages (2 + 2 + 1). The chart was on page 4, which no
  // longer exists, so it ends on page 3.
  EXPECT_EQ(P->LabelPages->Caption(), "Page 3 of 3");
  P->SEPointsPerPage->SetText("");
  EXPECT_EQ(Chart->MaxPointsPerPage(), 0);
  P->CBPageLegend->SetChecked(true);
  EXPECT_TRUE(Chart->Legend()->CurrentPage());
}

TEST_F(GeneralPagesTest, PrintingOnePageAsksNothingAndARangePrintsItsPages) {
  TTempFolder Dir;
  // Made before the first use of Printer(), so that the file names below are set on this printer.
  TPrinterScope Scope(new TPrinter);
  Printer()->SetOutputFileName(Dir.File("one.pdf"));
  MakePages(1);
  TChartPageNavigator Nav(nullptr);
  Nav.SetChart(Chart.get());
  Nav.PrintAllPages();
  EXPECT_EQ(Printer()->PagesPrinted(), 1);
  // No answer was queued for this job: with a single page there is no range to ask for.
  EXPECT_TRUE(ShownDialogs().empty());
  EXPECT_GT(ReadBytes(Dir.File("one.pdf")).size(), 0u);

  MakePages(5);
  // Each job gets a file of its own, so that a check cannot read the output of the job before.
  Printer()->SetOutputFileName(Dir.File("range.pdf"));
  QueueDialogAnswer(IDOK, "2-3");
  Nav.PrintAllPages();
  // "2-3" takes in both ends, so two of the five pages are printed.
  EXPECT_EQ(Printer()->PagesPrinted(), 2);
  EXPECT_EQ(ReadBytes(Dir.File("range.pdf")).substr(0, 5), "%PDF-");
  EXPECT_EQ(Chart->Page(), 1);  // printing leaves the page shown as it was

  QueueDialogAnswer(IDCANCEL);
  Printer()->SetOutputFileName(Dir.File("none.pdf"));
  Nav.PrintAllPages();
  EXPECT_TRUE(ReadBytes(Dir.File("none.pdf")).empty());
}

TEST_F(GeneralPagesTest, PrintPreviewStepsThroughThePagesWithItsNavigator) {
  MakePages(3);
  TFormPlotGeneral* G = Shown(TFormPlotGeneral::CreateForChart(nullptr, Chart.get()));
  std::vector<Integer> Seen;
  TDialogAnswer Preview;
  Preview.Result = mrCancel;
  Preview.Action = [&](TObject* Dialog) {
    auto* P = dynamic_cast<TChartPreview*>(Dialog);
    ASSERT_NE(P, nullptr);
    auto* N = dynamic_cast<TChartPageNavigator*>(P->PageNavigator());
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(N->Chart(), Chart.get());
    for (Integer I = 0; I < 3; ++I) {
      // The page is noted before the click, so three rounds give 1, 2 and 3; the last click comes
      // when page 3 is already showing.
      Seen.push_back(Chart->Page());
      N->Buttons(nbNext)->Click();
    }
  };
  QueueDialogAnswer(Preview);
  // The click returns only after the preview has been answered, so Seen is complete at the next
  // line.
  G->BPrint->Click();
  EXPECT_EQ(Seen, (std::vector<Integer>{1, 2, 3}));
}
