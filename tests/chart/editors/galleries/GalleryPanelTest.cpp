// The gallery panel: rows for the number of types, types that refuse a
// change of type, keyboard moves, the variants popup, the arrow of the
// focused chart and the remembered smooth setting.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/galleries/PlotGalleryPanel.h"
#include "chart/series/Series.h"
#include "platform/classes/Registry.h"
#include "tests/platform/controls/ControlsTestSupport.h"

#include <vector>

namespace {

// A line series that only a series of its own class may turn into.
class TPickySeries : public TLineSeries {
  // The class needs its own class type, since the comparison below would otherwise not tell it
  // from TLineSeries.
  SURVEY_CLASS(TPickySeries, TLineSeries)
public:
  explicit TPickySeries(TComponent* AOwner) : TLineSeries(AOwner) {}
  bool AcceptsTypeChangeFrom(TChartSeries* Series) const override {
    // Null and the series itself are refused too, so the gallery's own example cannot count as the
    // series to be changed.
    return Series && Series != this && Series->ClassType() == ClassType();
  }
};

// The registered types keep the address of this string, so it has to outlive every one of them.
const std::string TestPage = "Gallery test page";

class GalleryPanelTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
    // The folder is redirected before the panel is made, because a panel reads its smooth setting
    // when it is created and writes a changed one when it is freed.
    TRegistry::SetBaseFolder(Registry.Path.string());
    // Other types may be registered already; the count marks where those of the test begin.
    FTypesBefore = RegisteredSeriesTypes ? RegisteredSeriesTypes->Count() : 0;
    Form = NewForm(100, 100, 420, 330);
    // The form owns the panel, so no test has to free it.
    Panel = new TChartGalleryPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 400, 300);
    Form->Show();
  }
  void TearDown() override {
    // The base class cleans up first. The types and the test's registry folder are still there
    // during that, in case a panel is freed and writes its setting.
    ControlsTest::TearDown();
    ClearTypes();
    TRegistry::SetBaseFolder("");
  }
  // Registers Count types of Class on the test page.
  void AddTypes(Integer Count, TClass Class = TLineSeries::StaticClass()) {
    for (Integer I = 0; I < Count; ++I) {
      // A type stores only a pointer to its description. The strings are held singly on the heap,
      // so their addresses stay the same when the vector grows. The "\r" splits the description
      // into two title lines.
      Names.push_back(std::make_unique<std::string>("Type\r" + std::to_string(Names.size())));
      // Straight into the list: registering dismisses a second type of one class.
      if (!RegisteredSeriesTypes) RegisteredSeriesTypes = std::make_unique<TPlotSeriesTypes>();
      auto T = std::make_unique<TPlotSeriesType>();
      T->SeriesClass = Class;
      T->Description = Names.back().get();
      T->GalleryPage = &TestPage;
      T->NumGallerySeries = 1;
      // The list owns the type from here on, and T is empty afterwards.
      RegisteredSeriesTypes->Add(std::move(T));
    }
  }
  void ClearTypes() {
    while (RegisteredSeriesTypes && RegisteredSeriesTypes->Count() > FTypesBefore) RegisteredSeriesTypes->Delete(RegisteredSeriesTypes->Count() - 1);
  }
  // The focus is given as a position in the panel's chart list, which runs row by row from the top
  // left.
  Integer Focused() const { return Panel->Charts()->IndexOf(Panel->SelectedChart()); }
  void Key(Word K, TShiftState Shift = {}) { Panel->HandleKey(K, Shift); }

  TTempFolder Registry;
  TForm* Form = nullptr;
  TChartGalleryPanel* Panel = nullptr;
  std::vector<std::unique_ptr<std::string>> Names;
  Integer FTypesBefore = 0;
};

}  // namespace

TEST_F(GalleryPanelTest, TheRowsFollowTheNumberOfTypesAndEveryChartFits) {
  // There are four columns and at least three rows, so 5 types still give 3 rows, while 13 need a
  // fourth and 17 a fifth. The numbers go up and down to show that the rows also become fewer
  // again.
  const struct { Integer Types, Rows; } Cases[] = {{9, 3}, {13, 4}, {5, 3}, {17, 5}, {14, 4}, {12, 3}};
  for (const auto& C : Cases) {
    ClearTypes();
    AddTypes(C.Types);
    Panel->FillGalleryPage(TestPage);
    EXPECT_EQ(Panel->NumRows(), C.Rows) << C.Types << " types";
    ASSERT_EQ(Panel->ChartCount(), C.Types);
    TGalleryChart* Last = Panel->GalleryChartAt(C.Types - 1);
    EXPECT_LE(Last->Top() + Last->Height(), Panel->Height()) << C.Types << " types";
    // The column is the index modulo 4: with 14 types the last index is 13, so the chart stands
    // one cell width from the bevel.
    EXPECT_EQ(Last->Left(), Panel->BevelWidth() + (C.Types - 1) % 4 * Panel->CellWidth());
  }
  TGalleryChart* First = Panel->GalleryChartAt(0);
  EXPECT_EQ(First->Title()->Text()->Count(), 2) << "the description's lines";
  EXPECT_EQ(First->Name(), "PlotGalleryChart1");
  EXPECT_EQ(First->SeriesAt(0)->ClassType(), TLineSeries::StaticClass());
  EXPECT_TRUE(First->HasFocusedLook());
  EXPECT_FALSE(Panel->GalleryChartAt(1)->HasFocusedLook());
}

TEST_F(GalleryPanelTest, RowsAndColumnsBelowOneAreRefused) {
  EXPECT_THROW(Panel->SetNumCols(0), ERangeError);
  EXPECT_THROW(Panel->SetNumRows(-1), ERangeError);
  // A refused value must leave the former grid of four columns and three rows in place.
  EXPECT_EQ(Panel->NumCols(), 4);
  EXPECT_EQ(Panel->NumRows(), 3);
}

TEST_F(GalleryPanelTest, ATypeThatRefusesTheCurrentSeriesIsGreyAndCannotBeChosen) {
  AddTypes(1);
  AddTypes(1, TPickySeries::StaticClass());
  TChart Owner(nullptr);
  auto* Line = new TLineSeries(&Owner);
  Line->SetParentChart(&Owner);
  // Both the switch and the current series are set before the page is filled, since that is when
  // each type is asked whether it accepts the series.
  Panel->CheckSeries = true;
  Panel->SetCurrentSeries(Line);
  Panel->FillGalleryPage(TestPage);
  TGalleryChart* Picky = Panel->GalleryChartAt(1);
  EXPECT_EQ(Picky->Cursor(), crNo);
  EXPECT_EQ(Picky->Title()->Font()->Color(), static_cast<TColor>(0x808080));
  EXPECT_EQ(Panel->GalleryChartAt(0)->Cursor(), crHandPoint);
  EXPECT_EQ(Focused(), 0) << "the current series' type is preselected";
  // Neither the mouse nor the keyboard may reach a refused type: the focus stays on the first
  // chart after both.
  Picky->Click();
  Key(VK_RIGHT);
  EXPECT_EQ(Focused(), 0);
  // A picky series may become a picky series again.
  auto* Same = new TPickySeries(&Owner);
  Panel->SetCurrentSeries(Same);
  Panel->FillGalleryPage(TestPage);
  EXPECT_EQ(Panel->GalleryChartAt(1)->Cursor(), crHandPoint);
  // The preselection follows the class of the current series, which now belongs to the second
  // chart.
  EXPECT_EQ(Focused(), 1);
  delete Same;
  // The panel does not own the current series, so it has to learn of the deletion or it would keep
  // a dangling pointer.
  EXPECT_EQ(Panel->CurrentSeries(), nullptr) << "a freed current series is forgotten";
}

TEST_F(GalleryPanelTest, TheCursorKeysMoveWithinTheGrid) {
  // Five types fill the first row with the indexes 0 to 3 and leave only index 4 in the second.
  AddTypes(5);
  Panel->FillGalleryPage(TestPage);
  Integer Changes = 0, Chosen = 0;
  // The handlers are set after the page is filled, so the first selection is not counted as a
  // change.
  Panel->SetOnChangeChart([&](TObject*) { ++Changes; });
  Panel->SetOnSelectedChart([&](TObject*) { ++Chosen; });
  const struct { Word Key; Integer Expected; } Steps[] = {
      {VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 3},
      {VK_RIGHT, 3},  // the last column keeps the focus
      {VK_DOWN, 3},   // no chart below
      {VK_LEFT, 2}, {VK_LEFT, 1}, {VK_LEFT, 0}, {VK_LEFT, 0}, {VK_UP, 0},
      {VK_DOWN, 4}, {VK_DOWN, 4}, {VK_UP, 0},
  };
  Integer Step = 0;
  for (const auto& S : Steps) {
    Key(S.Key);
    EXPECT_EQ(Focused(), S.Expected) << "step " << Step++;
  }
  // Three moves right, three left, one down and one up. The five keys that ran into an edge or an
  // empty cell report nothing.
  EXPECT_EQ(Changes, 8);
  EXPECT_TRUE(Panel->GalleryChartAt(0)->HasFocusedLook());
  EXPECT_FALSE(Panel->GalleryChartAt(4)->HasFocusedLook());
  Key(VK_RETURN);
  EXPECT_EQ(Chosen, 1);
  // Without this answer the arrow keys would be used to move between the controls of the form and
  // not reach the panel.
  EXPECT_EQ(Panel->Perform(WM_GETDLGCODE), DLGC_WANTARROWS);
}

TEST_F(GalleryPanelTest, TheVariantsPopupListsNormalFirstAndNormalRecreatesPlainSeries) {
  AddTypes(1, TBarSeries::StaticClass());
  Panel->FillGalleryPage(TestPage);
  TGalleryChart* Bars = Panel->GalleryChartAt(0);
  auto* Old = static_cast<TBarSeries*>(Bars->SeriesAt(0));
  // The pyramid style marks the old series, so the check at the end can tell a new plain series
  // from the one that was there.
  Old->SetBarStyle(bsPyramid);
  const size_t VariantCount = Old->ListGalleryVariants().size();  // Old is replaced below
  // The popup would start past the screen's work area.
  Form->SetBounds(Screen->WorkAreaRect().Right - 150, Screen->WorkAreaRect().Bottom - 150, 420, 330);
  std::vector<std::string> Titles;
  TRect WindowRect;
  Integer SubSelected = 0;
  Panel->SetOnSubSelected([&](TObject*) { ++SubSelected; });
  TDialogAnswer A;
  A.Result = mrCancel;  // stands only when no variant is chosen
  // The action runs while the popup is open, which is the only time its window and panel can be
  // looked at; what is needed later is copied out.
  A.Action = [&](TObject* Dialog) {
    auto* Window = static_cast<TForm*>(Dialog);
    WindowRect = Window->BoundsRect();
    TChartGalleryPanel* Sub = nullptr;
    for (Integer I = 0; I < Window->ComponentCount(); ++I)
      if (auto* P = dynamic_cast<TChartGalleryPanel*>(Window->Components(I))) Sub = P;
    ASSERT_NE(Sub, nullptr);
    // The panel in the popup offers no variants of its own, so popups cannot nest.
    EXPECT_FALSE(Sub->DisplaySub());
    for (Integer I = 0; I < Sub->ChartCount(); ++I) Titles.push_back(Sub->GalleryChartAt(I)->Title()->Text()->Strings(0));
    // The double click chooses the first variant, which must overrule the queued cancel.
    Sub->ChartDblClick(Sub->GalleryChartAt(0));
  };
  QueueDialogAnswer(A);
  Key(VK_DOWN, {ssAlt});
  ASSERT_FALSE(Titles.empty());
  EXPECT_EQ(Titles[0], "Normal");
  // The popup shows one chart for each variant the series lists, "Normal" included.
  EXPECT_EQ(Titles.size(), VariantCount);
  EXPECT_EQ(SubSelected, 1);
  EXPECT_EQ(Panel->SubGalleryWindow(), nullptr) << "freed after use";
  ASSERT_EQ(Bars->SeriesTotal(), 1);
  // The series is fetched again because choosing a variant replaced it, and Old must not be used
  // any more.
  auto* New = dynamic_cast<TBarSeries*>(Bars->SeriesAt(0));
  ASSERT_NE(New, nullptr);
  EXPECT_NE(New->BarStyle(), bsPyramid) << "a plain new bar series";
  EXPECT_EQ(Bars->Tag(), 0);
  // The popup keeps at least 2 pixels of distance from the edges of the work area.
  EXPECT_LE(WindowRect.Right, Screen->WorkAreaRect().Right - 2);
  EXPECT_LE(WindowRect.Bottom, Screen->WorkAreaRect().Bottom - 2);
  EXPECT_TRUE(Bars->HasFocusedLook()) << "the focus shows again";
}

TEST_F(GalleryPanelTest, TheFocusedChartShowsTheVariantsArrow) {
  AddTypes(1);
  Panel->FillGalleryPage(TestPage);
  TGalleryChart* C = Panel->GalleryChartAt(0);
  auto Render = [&] {
    std::unique_ptr<TBitmap> B(C->RenderBitmap(clWhite, {0, 0, C->Width(), C->Height()}, pf24bit));
    const TRect Box = C->ArrowBox();
    // The same spot inside the arrow box is read both times, 3 pixels from the left and 7 above
    // the bottom, so only the arrow can make the difference.
    return PixelOf(B.get(), Box.Left + 3, Box.Bottom - 7);
  };
  Panel->SetDisplaySub(false);
  const TColor Without = Render();
  Panel->SetDisplaySub(true);
  const TColor With = Render();
  // Flipping the 24 colour bits gives the inverted colour: white, 0xFFFFFF, becomes 0. That keeps
  // the arrow visible on light and dark charts.
  EXPECT_EQ(static_cast<Cardinal>(With), ~static_cast<Cardinal>(Without) & 0xFFFFFF) << "drawn inverting";
}

TEST_F(GalleryPanelTest, AChangedSmoothSettingIsWrittenOnceWhenThePanelIsFreed) {
  EXPECT_FALSE(Panel->Smooth()) << "off without a stored choice";
  Panel->SetSmooth(true);
  // Back to the stored value, so there is nothing to write although the setter was called twice.
  Panel->SetSmooth(false);
  delete Panel;
  {
    TRegistry R(KEY_READ);
    // A missing key and a missing value are both accepted, since either means that nothing was
    // stored.
    EXPECT_FALSE(R.OpenKeyReadOnly(EditorRegistryKey) && R.ValueExists("SmoothGallery")) << "unchanged: not written";
  }
  // This panel has no owner, so the test decides when it is freed and can look at the registry
  // before and after.
  auto* Second = new TChartGalleryPanel(nullptr);
  Second->SetSmooth(true);
  {
    TRegistry R(KEY_READ);
    EXPECT_FALSE(R.OpenKeyReadOnly(EditorRegistryKey) && R.ValueExists("SmoothGallery")) << "not before freeing";
  }
  delete Second;
  EXPECT_TRUE(ReadEditorBool("SmoothGallery", false));
  std::unique_ptr<TChartGalleryPanel> Third(new TChartGalleryPanel(nullptr));
  // A new panel takes the stored choice over when it is created, without any call.
  EXPECT_TRUE(Third->Smooth());
}

TEST(GalleryIcons, EveryRegisteredSeriesAndToolClassHasAnIcon) {
  StartEditorsForTests();
  // The flag is static so that running the test again in the same process does not register the
  // classes twice.
  static bool Registered = false;
  if (!Registered) {
    RegisterChartSeriesClasses();
    Registered = true;
  }
  std::vector<TClass> Classes;
  for (Integer I = 0; I < RegisteredSeriesTypes->Count(); ++I)
    if (TClass C = RegisteredSeriesTypes->SeriesTypeAt(I)->SeriesClass) Classes.push_back(C);
  for (Integer I = 0; I < RegisteredToolTypes->Count(); ++I) Classes.push_back(RegisteredToolTypes->ToolClassAt(I));
  // A guard against an empty list, with which the loop below would pass without having checked a
  // single icon.
  ASSERT_GT(Classes.size(), 20u);
  for (TClass C : Classes) {
    TBitmap Icon;
    // The icon is looked up by class name, so a class added later without one fails here under its
    // own name.
    EXPECT_TRUE(LoadClassIcon(&Icon, C->ClassName(), "")) << C->ClassName();
    EXPECT_EQ(Icon.Width(), 16) << C->ClassName();
  }
}
