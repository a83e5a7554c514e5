// The chart editor's tools page and the tools gallery.
#include "tests/chart/editors/SeriesEditTestSupport.h"

#include "chart/editors/tools/PlotEditTools.h"
#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/tools/PlotToolsGallery.h"
#include "chart/series/PlotDragPoint.h"
#include "chart/series/PlotToolsAxisMarks.h"
#include "chart/series/PlotToolsPoints.h"
#include "chart/series/PlotToolsView.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/StdCtrls.h"

namespace {

// The page reads its tools from the chart and the gallery offers registered classes, so SetUp
// registers the classes used here and AddTool puts tools into the chart before ShowPage opens the
// page.
class ToolsPageTest : public SeriesEditTest {
protected:
  void SetUp() override {
    SeriesEditTest::SetUp();
    // An answer left over from an earlier test would otherwise reply to the first dialog of this
    // one.
    ClearDialogAnswers();
    // Only classes not yet registered are added and remembered, so TearDown removes just those and
    // leaves other registrations alone. The list of registered types may still be null at this
    // point.
    for (TClass C : Classes())
      if (!RegisteredToolTypes || RegisteredToolTypes->IndexOf(C) < 0) {
        RegisterToolClasses({C});
        Registered.push_back(C);
      }
  }
  void TearDown() override {
    ClearDialogAnswers();
    UnregisterToolClasses(Registered);
    SeriesEditTest::TearDown();
  }
  static std::vector<TClass> Classes() {
    return {TCursorTool::StaticClass(), TColorLineTool::StaticClass(), TAxisScrollTool::StaticClass(),
            TAxisArrowTool::StaticClass(), TRotateTool::StaticClass(), TMarksTipTool::StaticClass(),
            TDragPointTool::StaticClass()};
  }
  TPlotCustomTool* AddTool(TClass C, const std::string& Name) {
    // The cast is unchecked, so the class passed in must be a tool class. The form becomes the
    // owner.
    auto* T = static_cast<TPlotCustomTool*>(C->CreateOwned(Form));
    T->SetName(Name);
    T->SetParentChart(Chart);
    return T;
  }
  TFormPlotTools* ShowPage() {
    auto* Page = CreateForm<TFormPlotTools>(Form);
    EmbedForm(Page, Form, Chart);
    Page->SetAlign(alClient);
    Form->Show();
    return Page;
  }
  std::vector<TClass> Registered;
};

TEST_F(ToolsPageTest, DeletingSelectsTheToolBeforeOrTheLastOne) {
  // Rows count from 0 and names from 1. Deleting row 1 removes T2 and selects T5, the last tool;
  // deleting row 3 removes T4 and selects T3, the one before it.
  const struct { Integer Deleted; std::string Then; } Cases[] = {{1, "T5"}, {3, "T3"}};
  for (const auto& C : Cases) {
    for (Integer I = 1; I <= 5; ++I) AddTool(TRotateTool::StaticClass(), "T" + std::to_string(I));
    TFormPlotTools* Page = ShowPage();
    Page->LBTools->SetItemIndex(C.Deleted);
    Page->LBToolsClick(Page->LBTools);
    // Answers the question asked before deleting, so it has to be queued first.
    QueueDialogAnswer(IDYES);
    Page->BDeleteClick(Page->BDelete);
    ASSERT_EQ(Chart->Tools()->Count(), 4);
    ASSERT_NE(Page->SelectedTool(), nullptr);
    EXPECT_EQ(Page->SelectedTool()->Name(), C.Then) << "deleted row " << C.Deleted;
    EXPECT_TRUE(Page->BDelete->Enabled());
    // The page goes before the remaining tools, and these are deleted so that the next case can
    // use the names T1 to T5 again.
    delete Page;
    while (Chart->Tools()->Count() > 0) delete Chart->Tools()->ToolAt(0);
  }
}

TEST_F(ToolsPageTest, WithoutToolsNothingButAddingIsEnabled) {
  TFormPlotTools* Page = ShowPage();
  EXPECT_TRUE(Page->BAdd->Enabled());
  EXPECT_FALSE(Page->CBActive->Enabled());
  EXPECT_FALSE(Page->BDelete->Enabled());
  EXPECT_FALSE(Page->BMoveUp->Enabled());
  EXPECT_FALSE(Page->BMoveDown->Enabled());
  EXPECT_EQ(Page->ToolEditor(), nullptr);
}

TEST_F(ToolsPageTest, TheGalleryListsToolsByKindAndANewToolTakesTheNextFreeName) {
  // Occupies the first name, so the tool added through the gallery has to become "ChartTool2".
  AddTool(TRotateTool::StaticClass(), "ChartTool1");
  TFormPlotTools* Page = ShowPage();
  std::vector<std::string> Axis;
  // Starts as true, so the check after the dialog also fails if the action never ran.
  bool OkBeforeChoice = true;
  TDialogAnswer A;
  A.Result = mrOk;
  A.Action = [&](TObject* Dialog) {
    auto* G = dynamic_cast<TPlotToolsGallery*>(Dialog);
    ASSERT_NE(G, nullptr);
    // Tab 1 holds the axis tools. Its handler is called by hand to fill the list, and the OK
    // button is read before a row is chosen.
    G->TabControl1->SetTabIndex(1);
    G->TabControl1Change(G->TabControl1);
    OkBeforeChoice = G->BOk->Enabled();
    // Copied while the dialog is up, because the list is compared only after the modal call has
    // returned.
    for (Integer I = 0; I < G->LBTool->Items()->Count(); ++I) Axis.push_back(G->LBTool->Items()->Strings(I));
    // The rows carry class references stored as object pointers. The casts only rebuild the same
    // pointer for the lookup; it is not used as an object.
    G->LBTool->SetItemIndex(G->LBTool->Items()->IndexOfObject(
        reinterpret_cast<TObject*>(const_cast<TMetaClass*>(TColorLineTool::StaticClass()))));
    G->LBToolClick(G->LBTool);
  };
  QueueDialogAnswer(A);
  Page->BAddClick(Page->BAdd);
  EXPECT_FALSE(OkBeforeChoice);
  auto Description = [](TClass C) {
    // The description is read from an instance, so a tool without an owner is made for the moment
    // and freed on return.
    std::unique_ptr<TPlotCustomTool> T(static_cast<TPlotCustomTool*>(C->CreateOwned(nullptr)));
    return T->ToolDescription();
  };
  auto Listed = [&](TClass C) { return std::find(Axis.begin(), Axis.end(), Description(C)) != Axis.end(); };
  EXPECT_TRUE(std::is_sorted(Axis.begin(), Axis.end()));
  for (TClass C : {TColorLineTool::StaticClass(), TAxisScrollTool::StaticClass(), TAxisArrowTool::StaticClass()})
    EXPECT_TRUE(Listed(C)) << Description(C);
  for (TClass C : {TCursorTool::StaticClass(), TRotateTool::StaticClass(), TMarksTipTool::StaticClass()})
    EXPECT_FALSE(Listed(C)) << "not an axis tool: " << Description(C);
  ASSERT_EQ(Chart->Tools()->Count(), 2);
  TPlotCustomTool* New = Chart->Tools()->ToolAt(1);
  EXPECT_EQ(New->ClassType(), TColorLineTool::StaticClass());
  EXPECT_EQ(New->Name(), "ChartTool2");
  EXPECT_EQ(New->Owner(), Form);
  EXPECT_EQ(Page->SelectedTool(), New);
  // Moving it up puts it first in the chart too.
  EXPECT_TRUE(Page->BMoveUp->Enabled());
  // With two tools, one step up puts the new one in row 0, so it can then only move down, and it
  // has to stay selected.
  Page->BMoveUpClick(Page->BMoveUp);
  EXPECT_EQ(Chart->Tools()->ToolAt(0), New);
  EXPECT_EQ(Page->SelectedTool(), New);
  EXPECT_FALSE(Page->BMoveUp->Enabled());
  EXPECT_TRUE(Page->BMoveDown->Enabled());
}

TEST_F(ToolsPageTest, TheSelectedToolsSettingsPageFillsThePanelWhenItsClassIsKnown) {
  TPlotCustomTool* Drag = AddTool(TDragPointTool::StaticClass(), "ChartTool1");
  AddTool(TCursorTool::StaticClass(), "ChartTool2");
  TFormPlotTools* Page = ShowPage();
  // No row was clicked: the page selects the first tool by itself when it opens.
  ASSERT_EQ(Page->SelectedTool(), Drag);
  ASSERT_NE(Page->ToolEditor(), nullptr);
  EXPECT_EQ(Page->ToolEditor()->Parent(), Page->PanelToolEditor);
  EXPECT_EQ(TagObject(Page->ToolEditor()), Drag);
  Page->CBActive->SetChecked(false);
  EXPECT_FALSE(Drag->Active());
  // The cursor tool's settings form is not part of this program: an empty panel.
  Page->LBTools->SetItemIndex(1);
  Page->LBToolsClick(Page->LBTools);
  EXPECT_EQ(Page->ToolEditor(), nullptr);
  EXPECT_EQ(Page->PanelToolEditor->ControlCount(), 0);
  // The first tool was switched off above, so a checked box shows that it was loaded again from
  // the newly selected tool.
  EXPECT_TRUE(Page->CBActive->Checked());
}

}  // namespace
