// The series gallery dialogs through the series list box's hooks: adding a
// series, changing a series' type, functions, the 3-D choice and Cancel.
#include "tests/chart/editors/SeriesEditTestSupport.h"

#include "chart/editors/galleries/PlotGalleryPanel.h"
#include "chart/editors/galleries/PlotGally.h"
#include "chart/editors/series/PlotLisB.h"
#include "chart/engine/procs/PlotProcs.h"
#include "platform/classes/Registry.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/StdCtrls.h"

namespace {

// Drives the series gallery dialogs without a user: a test queues an answer whose action picks a
// chart in the dialog, then calls the list box or a hook function, which opens the dialog and
// takes the answer. The fixture moves the registry into a temporary folder and installs both
// gallery hooks, so the list box's AddSeries and ChangeTypeOfSelected end in the gallery
// functions. An answer has to be queued before the call that opens its dialog. What the action saw
// is kept in locals of the test and checked once that call has returned.
class SeriesGalleryTest : public SeriesEditTest {
protected:
  void SetUp() override {
    SeriesEditTest::SetUp();
    // Moved before a dialog can open, so that a gallery mode stored by a test lands in the
    // fixture's own folder.
    TRegistry::SetBaseFolder(Registry.Path.string());
    AddSeriesGalleryHook = &AddSeriesFromGallery;
    ChangeSeriesTypeHook = &ChangeSeriesTypeFromGallery;
    // An answer left over from an earlier test would be taken by the first dialog here.
    ClearDialogAnswers();
    List = new TChartListBox(Form);
    List->SetParent(Form);
    List->SetBounds(220, 0, 200, 150);
    List->SetChart(Chart);
    Form->Show();
  }
  void TearDown() override {
    ClearDialogAnswers();
    SeriesEditTest::TearDown();
    // Set back while the folder member still exists: the fixture is destroyed only after TearDown.
    TRegistry::SetBaseFolder("");
  }
  // The gallery chart whose sample series is of Class (and of no function, or of Function).
  static TGalleryChart* ChartOf(TChartGalleryPanel* Panel, TClass Class, TClass Function = nullptr) {
    // Returns the first match in panel order, or null when there is none. With no Function given
    // the class alone decides, so a chart whose series has a function can match too.
    for (Integer I = 0; I < Panel->ChartCount(); ++I) {
      TGalleryChart* C = Panel->GalleryChartAt(I);
      TChartSeries* S = C->SeriesAt(0);
      if (S->ClassType() != Class) continue;
      // CalcFunction is tested for null before its class is read, since a plain series has none.
      if (!Function || (S->CalcFunction() && S->CalcFunction()->ClassType() == Function)) return C;
    }
    return nullptr;
  }
  // Answers the tabbed gallery with OK after Pick ran on it.
  void AnswerGallery(std::function<void(TPlotGallery*)> Pick, Integer Result = mrOk) {
    TDialogAnswer A;
    A.Result = Result;
    // Pick is copied into the action because it runs after this method has returned. The callers'
    // lambdas hold references to locals of the test, so the dialog must open within the same test
    // body.
    A.Action = [Pick](TObject* Dialog) {
      auto* G = dynamic_cast<TPlotGallery*>(Dialog);
      // A failed ASSERT leaves only this lambda: Pick is skipped, but the test itself goes on.
      ASSERT_NE(G, nullptr) << "the tabbed gallery";
      Pick(G);
    };
    QueueDialogAnswer(A);
  }
  TTempFolder Registry;
  TChartListBox* List = nullptr;
};

TEST_F(SeriesGalleryTest, AddingShowsTheTabbedGalleryWithStandardFirstAndAddsTheChosenType) {
  std::vector<std::string> Types, Pages;
  AnswerGallery([&](TPlotGallery* G) {
    for (Integer I = 0; I < G->TabTypes->Tabs()->Count(); ++I) Types.push_back(G->TabTypes->Tabs()->Strings(I));
    Pages.push_back(G->TabPages->Tabs()->Strings(0));
    G->ChartGalleryPanel1->SelectChart(ChartOf(G->ChartGalleryPanel1, TPointSeries::StaticClass()));
  });
  TChartSeries* S = List->AddSeries();
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->ClassType(), TPointSeries::StaticClass());
  EXPECT_EQ(S->ParentChart(), Chart);
  EXPECT_EQ(Types, (std::vector<std::string>{"Series", "Functions"}));
  EXPECT_EQ(Pages, (std::vector<std::string>{"Standard"}));
}

TEST_F(SeriesGalleryTest, AFunctionTypeCreatesASeriesWithANewFunctionAndUncheckedThreeDTurnsTheChartFlat) {
  // Switched on first, so that the flat chart at the end can only come from the unchecked box.
  Chart->SetView3D(true);
  AnswerGallery([&](TPlotGallery* G) {
    G->CB3D->SetChecked(false);
    G->TabTypes->SetTabIndex(1);
    // The handler is called by hand after the index is set; in the other order it would still find
    // the old tab.
    G->TabTypesChange(G->TabTypes);
    for (Integer I = 0; I < G->TabPages->Tabs()->Count(); ++I)
      if (G->TabPages->Tabs()->Strings(I) == "Financial") G->TabPages->SetTabIndex(I);
    G->TabPagesChange(G->TabPages);
    TGalleryChart* C = nullptr;
    // ChartOf is not used here because only the function matters, whatever the class of the sample
    // series. The !C in the condition ends the loop at the first match.
    for (Integer I = 0; I < G->ChartGalleryPanel1->ChartCount() && !C; ++I)
      if (TChartSeries* S = G->ChartGalleryPanel1->GalleryChartAt(I)->SeriesAt(0);
          S->CalcFunction() && S->CalcFunction()->ClassType() == TMomentumFunction::StaticClass())
        C = G->ChartGalleryPanel1->GalleryChartAt(I);
    ASSERT_NE(C, nullptr);
    G->ChartGalleryPanel1->SelectChart(C);
  });
  TChartSeries* S = List->AddSeries();
  ASSERT_NE(S, nullptr);
  ASSERT_NE(S->CalcFunction(), nullptr);
  EXPECT_EQ(S->CalcFunction()->ClassType(), TMomentumFunction::StaticClass());
  EXPECT_FALSE(Chart->View3D());
}

TEST_F(SeriesGalleryTest, ChangingTheTypeOffersNoFunctionsAndKeepsTitleAndColour) {
  TLineSeries* Old = AddSeries("Resistivity", 3);
  Old->SetSeriesColor(clFuchsia);
  // Filled after the series was added, so that there is a row for SelectSeries to choose.
  List->FillList(Old);
  List->SelectSeries(Old);
  // No tab count can be -1, so the check below also fails if the gallery never opened.
  Integer TypeTabs = -1;
  AnswerGallery([&](TPlotGallery* G) {
    TypeTabs = G->TabTypes->Tabs()->Count();
    // The same type is picked again, so the class cannot tell the new series from the old one; the
    // test compares the pointers instead.
    G->ChartGalleryPanel1->SelectChart(ChartOf(G->ChartGalleryPanel1, TLineSeries::StaticClass()));
  });
  List->ChangeTypeOfSelected();
  EXPECT_EQ(TypeTabs, 1) << "no \"Functions\" tab";
  // One series means it was replaced, not added beside the old one; it also guards the index 0
  // below.
  ASSERT_EQ(Chart->SeriesList()->Count(), 1);
  TChartSeries* New = (*Chart->SeriesList())[0];
  EXPECT_NE(New, static_cast<TChartSeries*>(Old)) << "a new series took its place";
  EXPECT_EQ(New->ClassType(), TLineSeries::StaticClass());
  EXPECT_EQ(New->Title(), "Resistivity");
  EXPECT_EQ(New->SeriesColor(), clFuchsia);
}

TEST_F(SeriesGalleryTest, CancelAnswersNoneAndNoSelectedSeriesChanges) {
  AddSeries("a", 2);
  AddSeries("b", 2);
  List->SetMultiSelect(true);
  List->FillList(nullptr);
  List->SelectAll();
  const TChartSeries* First = (*Chart->SeriesList())[0];
  const TChartSeries* Second = (*Chart->SeriesList())[1];
  AnswerGallery([&](TPlotGallery* G) {
    G->ChartGalleryPanel1->SelectChart(ChartOf(G->ChartGalleryPanel1, TPointSeries::StaticClass()));
  }, mrCancel);
  List->ChangeTypeOfSelected();
  // An empty queue proves that the gallery did open. Without this, a call that did nothing would
  // pass as a Cancel.
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_EQ((*Chart->SeriesList())[0], First);
  EXPECT_EQ((*Chart->SeriesList())[1], Second);
  EXPECT_EQ(Second->ClassType(), TLineSeries::StaticClass());
  TChartSeries* S = (*Chart->SeriesList())[0];
  QueueDialogAnswer(mrCancel);
  // Called directly, with no list box in between: Cancel shows as a null result.
  EXPECT_EQ(ChangeSeriesTypeFromGallery(nullptr, S), nullptr);
  EXPECT_EQ(S, First);
}

TEST_F(SeriesGalleryTest, TheAlternateGalleryListsTheTypesOfAPageAndAnswersAVariant) {
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(EditorRegistryKey, true));
    // With 1 stored here, AddSeries opens TPlotGalleryForm instead of the tabbed gallery.
    Reg.WriteInteger("GalleryMode", 1);
  }
  std::string FirstPage, Page;
  Integer Types = 0;
  // Built by hand because AnswerGallery accepts only the tabbed gallery's class.
  TDialogAnswer A;
  A.Result = mrOk;
  A.Action = [&](TObject* Dialog) {
    auto* G = dynamic_cast<TPlotGalleryForm*>(Dialog);
    ASSERT_NE(G, nullptr) << "the alternate gallery";
    FirstPage = G->CBPage->Items()->Strings(0);
    Page = G->CBPage->Items()->Strings(G->CBPage->ItemIndex());
    Types = G->ChartListBox1->Items()->Count();
    // The rows stand for the series of a hidden chart, so a type is chosen by its series there.
    // The click handler has to run before the panel is read for the variants.
    G->ChartListBox1->SelectSeries(G->HiddenChart()->SeriesAt(1));
    G->ChartListBox1Click(G->ChartListBox1);
    ASSERT_GT(G->ChartGalleryPanel1->ChartCount(), 0);
    G->ChartGalleryPanel1->SelectChart(G->ChartGalleryPanel1->GalleryChartAt(0));
  };
  QueueDialogAnswer(A);
  TChartSeries* S = List->AddSeries();
  EXPECT_EQ(FirstPage, "(all)");
  EXPECT_EQ(Page, "Standard");
  EXPECT_GT(Types, 1);
  ASSERT_NE(S, nullptr);
  EXPECT_EQ(S->CalcFunction(), nullptr);
}

}  // namespace
