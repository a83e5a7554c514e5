// The chart editor's frame: the series popup's "Graphic editor", the tree
// of pages, the stored window place, the series list's buttons and the
// data tab's XYZ switch.
#include "tests/chart/editors/SeriesEditTestSupport.h"

#include "chart/editors/series/PlotChartGrid.h"
#include "chart/editors/pages/PlotEditCha.h"
#include "chart/editors/tools/PlotEditTools.h"
#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/sources/PlotFuncEdit.h"
#include "chart/editors/galleries/PlotGally.h"
#include "chart/editors/export/PlotExport.h"
#include "chart/editors/preview/PlotPrevi.h"
#include "chart/editors/series/PlotLineSeriesEditor.h"
#include "chart/editors/series/PlotLisB.h"
#include "chart/editors/series/PlotPointerEditor.h"
#include "chart/engine/procs/PlotProcs.h"
#include "platform/classes/Registry.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Menus.h"

namespace {

// Tests the chart editor's frame: which series, pages and buttons it offers for a chart, and what
// it leaves in the registry. The fixture keeps the registry in a temporary folder and empties the
// queued answers and the record of shown dialogs, so a test sees only what it caused. Tests that
// need the frame on screen prepare the chart and the stored values first, then call ShowFrame, and
// run a control's handler themselves after changing its state. The frame stores its place as it is
// destroyed, so whatever reads that place has to let the frame go first.
class ChartEditFormTest : public SeriesEditTest {
protected:
  void SetUp() override {
    SeriesEditTest::SetUp();
    TRegistry::SetBaseFolder(Registry.Path.string());
    ClearDialogAnswers();
    ClearShownDialogs();
  }
  void TearDown() override {
    ClearDialogAnswers();
    SeriesEditTest::TearDown();
    TRegistry::SetBaseFolder("");
  }
  // The key is created if it is missing. A failed ASSERT leaves only this helper, not the test
  // that called it.
  void Store(const std::string& Name, Integer Value) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(EditorRegistryKey, true));
    Reg.WriteInteger(Name, Value);
  }
  bool Stored(const std::string& Name) {
    TRegistry Reg(KEY_READ);
    // False both for a missing key and for a missing value; the value is asked for only once the
    // key is open.
    return Reg.OpenKeyReadOnly(EditorRegistryKey) && Reg.ValueExists(Name);
  }
  // The frame on the chart, shown (not modal).
  std::unique_ptr<TChartEditForm> ShowFrame() {
    std::unique_ptr<TChartEditForm> F(CreateForm<TChartEditForm>(nullptr));
    // The chart is set before the frame is shown, so the frame opens with its series already
    // known. The caller owns the frame, and dropping the pointer closes it.
    F->SetChart(Chart);
    F->Show();
    return F;
  }
  TTempFolder Registry;
};

TEST_F(ChartEditFormTest, OptionsOnASeriesPopupOpensTheGraphicEditorOnThatSeriesAlone) {
  AddSeries("first", 4);
  TLineSeries* Line = AddSeries("second", 4);
  Chart->SetBounds(0, 0, 300, 200);
  // Drawn only for its side effect: the axes turn values into pixels by the layout of a drawing,
  // so the positions below need one first. The picture itself is not looked at.
  std::unique_ptr<TBitmap> Picture(Chart->RenderBitmap(clWhite, {0, 0, 300, 200}, pf24bit));
  const TPoint OnSeries{Chart->BottomAxis()->CalcPosValue(Line->XValueAt(2)), Chart->LeftAxis()->CalcPosValue(Line->YValueAt(2))};

  struct {
    std::string Caption;
    std::vector<std::string> Tabs;
    // The flags start as true, the opposite of what is expected, so the checks fail if the action
    // never ran.
    bool ListShown = true, StackShown = true, HeightShown = true, ColorEachShown = true;
    TChartSeries* Edited = nullptr;
  } Seen;
  TDialogAnswer Frame;
  Frame.Result = mrCancel;
  Frame.Action = [&](TObject* Dialog) {
    auto* F = dynamic_cast<TChartEditForm*>(Dialog);
    ASSERT_NE(F, nullptr);
    Seen.Caption = F->Caption();
    TFormPlotSeries* E = F->SeriesEditor();
    for (Integer I = 0; I < E->PageSeries->PageCount(); ++I)
      if (E->PageSeries->Pages(I)->TabVisible()) Seen.Tabs.push_back(E->PageSeries->Pages(I)->Caption());
    // Joined with "or", so that the one EXPECT_FALSE below holds only when both controls are
    // hidden. The flags for the height and for the check boxes work the same way.
    Seen.ListShown = F->MainPage->Visible() || E->Panel1->Visible();
    Seen.Edited = E->TheSeries();
    auto* Page = dynamic_cast<TCustomSeriesEditor*>(E->FormatPage());
    ASSERT_NE(Page, nullptr);
    Seen.StackShown = Page->CBStack->Visible();
    Seen.HeightShown = Page->EHeight->Visible() || Page->UDHeight->Visible();
    Seen.ColorEachShown = Page->CBColorEach->Visible() || Page->CBDark3D->Visible() || Page->CBClick->Visible();
    // A change on the page shows in the chart at once.
    Line->Pointer()->SetStyle(psCircle);
    EXPECT_EQ(Line->Pointer()->Style(), psCircle);
  };
  // The answers are queued in the order of use: first the popup's "Options" item, then the editor
  // it opens.
  QueueDialogAnswer(IDOK, "Options");
  QueueDialogAnswer(Frame);
  Chart->ProcessMouseDown(mbRight, TShiftState{ssShift, ssRight}, OnSeries.X, OnSeries.Y);
  // The shift state no longer holds ssRight, as the button is already up.
  Chart->ProcessMouseUp(mbRight, TShiftState{ssShift}, OnSeries.X, OnSeries.Y);
  // Lets anything the click has posted run before the checks; an answer still pending afterwards
  // would mean that a dialog did not come up.
  Application->ProcessMessages();
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_EQ(Seen.Caption, "Graphic editor");
  // The line page's pointer tab stays beside them.
  EXPECT_EQ(Seen.Tabs, (std::vector<std::string>{"Format", "Point", "Marks"}));
  EXPECT_EQ(Seen.Edited, Line);
  EXPECT_FALSE(Seen.ListShown);
  EXPECT_FALSE(Seen.StackShown);
  EXPECT_FALSE(Seen.HeightShown);
  EXPECT_FALSE(Seen.ColorEachShown);
}

TEST_F(ChartEditFormTest, TreeModeListsTheSeriesExpandedOnlyBelowElevenSeries) {
  WriteEditorBool("TreeMode", true);
  // Both passes fill the same chart, so the counts must rise: ten series are added first, then one
  // more. Ten gives an expanded node (10 < 11), eleven a collapsed one.
  for (const Integer Count : {10, 11}) {
    while (Chart->SeriesList()->Count() < Count) AddSeries("s", 2);
    auto F = ShowFrame();
    ASSERT_TRUE(F->Tree->Visible());
    ASSERT_NE(F->SeriesNode(), nullptr);
    EXPECT_EQ(F->SeriesNode()->Count(), Count);
    EXPECT_EQ(F->SeriesNode()->Expanded(), Count < 11) << Count;
    // The chart's pages are nodes; choosing one shows its page.
    TTreeNode* Legend = F->NodeOf(F->TabLegend);
    ASSERT_NE(Legend, nullptr);
    F->Tree->SetSelected(Legend);
    EXPECT_EQ(F->SubPage->ActivePage(), F->TabLegend);
    EXPECT_NE(F->SubPageForm(F->TabLegend), nullptr);
    // A series node opens the series editor on it.
    F->Tree->SetSelected(F->SeriesNode()->Item(1));
    ASSERT_NE(F->SeriesEditor(), nullptr);
    // The node's children follow the order of the chart's series, so child 1 opens series 1.
    EXPECT_EQ(F->SeriesEditor()->TheSeries(), (*Chart->SeriesList())[1]);
  }
}

TEST_F(ChartEditFormTest, TheStoredPlaceIsKeptOnScreenAndTheDefaultSizeIsNotStored) {
  AddSeries("a", 2);
  // Expected -1 stands for "against the right edge". On a screen 1920 wide, a stored left of 1970
  // with width 500 gives 1920 - 500 = 1420; -5 is moved to 0 and 30 stays.
  const struct { Integer Left; Integer Expected; } Cases[] = {
      {Screen->Width() + 50, -1}, {-5, 0}, {30, 30}};
  for (const auto& C : Cases) {
    // Written anew in each pass, because the frame of the pass before stored its own place when it
    // was destroyed.
    Store("Left", C.Left);
    Store("Top", 10);
    Store("Width", 500);
    auto F = ShowFrame();
    EXPECT_EQ(F->Width(), 500);
    EXPECT_EQ(F->Left(), C.Expected < 0 ? Screen->Width() - 500 : C.Expected) << C.Left;
    EXPECT_EQ(F->Top(), 10);
  }
  // A window brought back to the default size forgets the stored size.
  {
    auto F = ShowFrame();
    // The loop above left a width of 500 in the registry, so its absence below shows that closing
    // removed it. The end of the block closes the frame and must come before the checks.
    F->SetBounds(40, 50, TChartEditForm::DefaultWidth, TChartEditForm::DefaultHeight);
  }
  EXPECT_FALSE(Stored("Width"));
  EXPECT_FALSE(Stored("Height"));
  EXPECT_TRUE(Stored("Left") && Stored("Top"));
  // A value of the wrong type does not keep the editor from opening; it
  // is written anew at closing.
  {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey(EditorRegistryKey, true));
    // Text where the frame expects numbers, put over the integers stored earlier.
    Reg.WriteString("Left", "wide");
    Reg.WriteString("Width", "wide");
  }
  {
    auto F = ShowFrame();
    F->SetBounds(60, 70, 480, 400);
  }
  // Opened after the block, so that it reads what the closing frame wrote.
  TRegistry Reg(KEY_READ);
  ASSERT_TRUE(Reg.OpenKeyReadOnly(EditorRegistryKey));
  EXPECT_EQ(Reg.ReadInteger("Left"), 60);
  EXPECT_EQ(Reg.ReadInteger("Width"), 480);
}

TEST_F(ChartEditFormTest, ButtonsFollowTheRowsSeriesAndItsStyle) {
  TLineSeries* Hidden = AddSeries("hidden", 2);
  // This series comes first in the chart, so a row number that skips it is one less than the
  // series' index: "free" would be row 0 but index 1. The rows below are therefore chosen by
  // series.
  Hidden->SetShowInEditor(false);
  TLineSeries* Free = AddSeries("free", 2);
  TLineSeries* NoDelete = AddSeries("no delete", 2);
  TLineSeries* NoClone = AddSeries("no clone", 2);
  NoDelete->SetStyle({tssDenyDelete});
  NoClone->SetStyle({tssDenyClone});
  auto F = ShowFrame();
  const struct { TLineSeries* S; bool Delete, Clone; } Cases[] = {
      {Free, true, true}, {NoDelete, false, true}, {NoClone, true, false}};
  for (const auto& C : Cases) {
    F->LBSeries->SelectSeries(C.S);
    // Run by hand after the selection, since the buttons are judged by the series selected at that
    // moment.
    F->LBSeriesRefreshButtons(F->LBSeries);
    EXPECT_EQ(F->BDeleteSeries->Enabled(), C.Delete) << C.S->Title();
    EXPECT_EQ(F->BCloneSeries->Enabled(), C.Clone) << C.S->Title();
  }
  // Two selected rows cannot be retitled at once.
  F->LBSeries->SetMultiSelect(true);
  F->LBSeries->SelectAll();
  F->LBSeriesRefreshButtons(F->LBSeries);
  EXPECT_FALSE(F->BRenameSeries->Enabled());
}

TEST_F(ChartEditFormTest, EveryChartPageOpensOnceAndExportAndPrintEmbedTheirForms) {
  AddSeries("a", 3);
  auto F = ShowFrame();
  for (TTabSheet* Sheet : {F->TabGeneral, F->TabAxis, F->TabTitle, F->TabLegend, F->TabPanel, F->TabPaging,
                           F->TabWalls, F->Tab3D}) {
    F->SubPage->SetActivePage(Sheet);
    F->SubPageChange(F->SubPage);
    TForm* Page = F->SubPageForm(Sheet);
    ASSERT_NE(Page, nullptr) << Sheet->Caption();
    // A second change to the same sheet must find the form already there; a new pointer would mean
    // the page was built again and had lost its state.
    F->SubPageChange(F->SubPage);
    EXPECT_EQ(F->SubPageForm(Sheet), Page) << "made once: " << Sheet->Caption();
  }
  // Each main tab is visited in turn, because the checks below need the tools page, the export
  // form and the preview that belong to these tabs.
  for (TTabSheet* Sheet : {F->TabSeries, F->TabData, F->TabTools, F->TabExport, F->TabPrint}) {
    F->MainPage->SetActivePage(Sheet);
    F->MainPageChange(F->MainPage);
  }
  // The data tab edits the chart's points.
  EXPECT_EQ(F->ChartGrid1->Chart(), Chart);
  // Three points and two rows above them make five. Row r therefore holds point r - 2: the edit in
  // row 2 changes point 0, and row 3, focused further down, is point 1.
  EXPECT_EQ(F->ChartGrid1->RowCount(), 5);
  EXPECT_EQ(F->ChartGridNavigator1->Grid(), F->ChartGrid1);
  F->ChartGrid1->SetEditText(2, 2, "9");
  EXPECT_EQ((*Chart->SeriesList())[0]->YValues()->ValueAt(0), 9);
  // The grid's menu: a null point offers its colour back, not another null.
  TChartSeries* First = (*Chart->SeriesList())[0];
  F->ChartGrid1->FocusCell(2, 3, true);
  F->Makenullpoint1Click(F->Makenullpoint1);
  EXPECT_TRUE(First->PointIsNull(1));
  // The popup handler decides which items show from the focused cell's point, so it is run again
  // after each change before the items are looked at.
  F->PopupDataPopup(F->PopupData);
  EXPECT_TRUE(F->EditColor1->Visible() && F->DefaultColor1->Visible());
  EXPECT_FALSE(F->Makenullpoint1->Visible());
  // Giving the point its default colour back also ends its null state.
  F->DefaultColor1Click(F->DefaultColor1);
  EXPECT_FALSE(First->PointIsNull(1));
  F->PopupDataPopup(F->PopupData);
  EXPECT_FALSE(F->DefaultColor1->Visible());
  EXPECT_TRUE(F->Makenullpoint1->Visible());
  ASSERT_NE(F->ToolsPage(), nullptr);
  EXPECT_EQ(F->ToolsPage()->Parent(), F->TabTools);
  EXPECT_EQ(F->ToolsPage()->Chart(), Chart);
  ASSERT_NE(F->ExportForm(), nullptr);
  EXPECT_EQ(F->ExportForm()->Parent(), F->TabExport);
  EXPECT_FALSE(F->ExportForm()->BClose->Visible());
  ASSERT_NE(F->Preview(), nullptr);
  EXPECT_EQ(F->Preview()->Parent(), F->TabPrint);
  EXPECT_EQ(F->SeriesEditor()->TheSeries(), (*Chart->SeriesList())[0]);
  // Opening all these pages must not leave a busy cursor behind.
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

// Forms whose OnDestroy is their own method close without an error message:
// the handler runs while the form is whole (here the frame stores its place).
TEST_F(ChartEditFormTest, EditorFormsWithTheirOwnOnDestroyCloseQuietly) {
  AddSeries("s", 3);
  const std::vector<TClass> Classes = {TChartEditForm::StaticClass(), TFormPlotSeries::StaticClass(),
                                       TCustomSeriesEditor::StaticClass(), TPlotGalleryForm::StaticClass(),
                                       TPlotFuncEditor::StaticClass()};
  for (TClass C : Classes) {
    ClearShownDialogs();
    std::unique_ptr<TForm> F(CreateFormOfClass(C, nullptr));
    // Checks the precondition: without a handler of its own the form would pass this test without
    // proving anything.
    ASSERT_TRUE(F->OnDestroy()) << C->ClassName();
    // Only the frame is given a chart; the other forms have to open and close without one.
    if (auto* Frame = dynamic_cast<TChartEditForm*>(F.get())) Frame->SetChart(Chart);
    F->Show();
    // Destroyed here and not at the end of the pass, so that an error message raised while closing
    // is on record before the next check.
    F.reset();
    // The message after << is built only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ShownDialogs().empty()) << C->ClassName() << ": " << ShownDialogs().front().Text;
  }
  EXPECT_TRUE(Stored("Left")) << "the frame's place was stored as it closed";
}

TEST_F(ChartEditFormTest, TheXYZButtonAndAltRightClickSwitchAnXYZSeriesToItsTable) {
  // Added before the line series on purpose: whether the table can be reached depends on the
  // chart's first series.
  auto* S = AddSeries<TXYZSeries>("surface");
  S->AppendXYZ(1, 5, 10);
  S->AppendXYZ(2, 6, 20);
  AddSeries("line", 3);
  auto F = ShowFrame();
  F->MainPage->SetActivePage(F->TabData);
  F->MainPageChange(F->MainPage);
  Application->ProcessMessages();
  ASSERT_TRUE(F->SBGrid3D->Visible());
  ASSERT_TRUE(F->SBGrid3D->Enabled());
  EXPECT_FALSE(F->SBGrid3D->Down());
  // A real click on the button, unlike the handler calls elsewhere, so its down state changes as
  // it would for a user.
  Click(F->SBGrid3D, 10, 10);
  EXPECT_TRUE(F->SBGrid3D->Down());
  EXPECT_TRUE(F->ChartGrid1->Grid3DShown());
  EXPECT_FALSE(F->SBGridCol->Enabled()) << "no colours column in the table";
  // Alt + right-click on the grid switches back, and the button follows.
  const TMouseEvent& Down = F->ChartGrid1->OnMouseDown();
  ASSERT_TRUE(Down);
  // Calls the grid's own handler with Alt in the shift state; the same call without Alt, further
  // down, must leave the mode alone.
  Down(F->ChartGrid1, mbRight, TShiftState{ssAlt, ssRight}, 5, 5);
  EXPECT_FALSE(F->ChartGrid1->Grid3D());
  EXPECT_FALSE(F->SBGrid3D->Down());
  EXPECT_TRUE(F->SBGridCol->Enabled());
  Down(F->ChartGrid1, mbRight, TShiftState{ssRight}, 5, 5);
  EXPECT_FALSE(F->ChartGrid1->Grid3D()) << "without Alt the menu's click";
  // With a series without Z values first, the mode is out of reach.
  Chart->ExchangeSeriesAt(0, 1);
  // The button was set for the old order, so the tab's handler has to run again to see the line
  // series in front.
  F->MainPageChange(F->MainPage);
  EXPECT_FALSE(F->SBGrid3D->Enabled());
  // The mouse shortcut is refused as well, not only the button.
  Down(F->ChartGrid1, mbRight, TShiftState{ssAlt, ssRight}, 5, 5);
  EXPECT_FALSE(F->ChartGrid1->Grid3D());
}

}  // namespace
