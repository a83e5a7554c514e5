/*
 * Runs the chart editor window: two nested page controls, a series list and an optional tree that
 * mirrors the pages. SetChart binds the chart and enables the pages; page forms are then made when
 * their tab is first opened. The selection in LBSeries decides which series the series editor
 * shows. The tree moves the same page controls through ShowTreeNode, with FFillingTree keeping
 * tree and pages from driving each other in circles. Position and size are read from the registry
 * in SetChart and written in FormDestroy. EditSeries reuses the window for a single series.
 */
#include "chart/editors/pages/PlotEditCha.h"

#include "chart/editors/pages/Plot3DEditor.h"
#include "chart/editors/axis/PlotAxisEditor.h"
#include "chart/editors/series/PlotChartGrid.h"
#include "chart/editors/series/PlotEdiSeri.h"
#include "chart/editors/tools/PlotEditTools.h"
#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/export/PlotExport.h"
#include "chart/editors/pages/PlotGeneralEditors.h"
#include "chart/editors/pages/PlotLegendEditor.h"
#include "chart/editors/series/PlotLineSeriesEditor.h"
#include "chart/editors/series/PlotLisB.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/editors/pages/PlotPanelEditors.h"
#include "chart/editors/preview/PlotPrevi.h"
#include "chart/editors/preview/PlotPreviewPanel.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/procs/PlotProcs.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Registry.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <memory>

namespace {

// Converts a size meant for 96 pixels per inch to the screen's own. Multiplying first keeps the
// fraction: at 120 per inch, 100 becomes 125, whereas 120 / 96 would have been cut to 1.
Integer Scaled(Integer N) { return N * Screen->PixelsPerInch() / 96; }

// An integer value of the editor's key; a value of another type counts as
// missing (it is written anew when the window closes).
bool ReadStoredInteger(TRegistry& Reg, const std::string& Name, Integer& Value) {
  // Value is assigned only on success, so on failure the caller's variable is unchanged.
  if (!Reg.ValueExists(Name)) return false;
  try {
    Value = Reg.ReadInteger(Name);
    return true;
  } catch (const ERegistryException&) {
    return false;
  }
}

// A removed value reads back as missing, and RestorePlace then leaves that setting alone.
void WriteOrRemove(TRegistry& Reg, const std::string& Name, Integer Value, bool Write) {
  if (Write)
    Reg.WriteInteger(Name, Value);
  else
    Reg.DeleteValue(Name);
}

// The flag marks a component that came from an ancestor form; such a series can be neither deleted
// nor changed in type here.
bool IsInherited(TChartSeries* S) { return S->ComponentState().Contains(csAncestor); }

}  // namespace

// The form's destroy event comes after this class is gone: the place is
// stored while the window still knows its size.
TChartEditForm::~TChartEditForm() {
  RunOnDestroyNow(this);
  // Called directly as well, in case the event did not reach it; FDestroyed turns a second run
  // into nothing.
  FormDestroy(this);
}

// --- Creation and the chart ----------------------------------------------------------------------

void TChartEditForm::FormCreate(TObject*) {
  SetWidth(Scaled(DefaultWidth));
  // Allows for the height of the caption's buttons: where the system reports 22, the window
  // becomes 4 pixels taller.
  SetHeight(Scaled(DefaultHeight) + GetSystemMetrics(SM_CYSIZE) - 18);
  SetCaption("");
  MainPage->SetActivePage(TabChart);
  SubPage->SetActivePage(TabSeriesList);
  // Both page controls stay disabled until SetChart supplies a chart, as their change handlers do
  // nothing without one.
  MainPage->SetEnabled(false);
  SubPage->SetEnabled(false);
  LBSeries->SetOnClick(TNotifyEvent([this](TObject* Sender) { LBSeriesRefreshButtons(Sender); }));
  // Both flags must be known before SetChart, which calls RestorePlace and relies on them.
  FRememberPosition = ReadEditorBool("RememberPosition", true);
  FRememberSize = ReadEditorBool("RememberSize", true);
  Tree->SetVisible(ReadEditorBool("TreeMode", false));
  ChartGridNavigator1->SetGrid(ChartGrid1);
  // Alt + right-click on the grid switches an X, Y, Z series to its table and back.
  ChartGrid1->SetOnMouseDown(TMouseEvent([this](TObject*, TMouseButton Button, TShiftState Shift, Integer, Integer) {
    if (Button != mbRight || !Shift.Contains(ssAlt)) return;
    const std::vector<TChartSeries*> Shown = ChartGrid1->ShownSeries();
    // Only the first series shown is tested, and an empty grid is left alone before that series is
    // read.
    if (Shown.empty() || !TCustomChartGrid::IsThreeValueSeries(Shown[0])) return;
    ChartGrid1->SetGrid3D(!ChartGrid1->Grid3D());
    // The grid was switched in code, so the buttons have to be brought into line with it.
    FollowGrid3D();
  }));
}

void TChartEditForm::SetChart(TCustomChart* Value) {
  if (FChart == Value) return;
  // The old chart's notice is withdrawn and the new chart's requested, so that Notification hears
  // when the current chart is destroyed and can drop the pointer.
  if (FChart) FChart->RemoveFreeNotification(this);
  FChart = Value;
  if (FChart) FChart->FreeNotification(this);
  LBSeries->SetChart(FChart);
  MainPage->SetEnabled(FChart != nullptr);
  SubPage->SetEnabled(FChart != nullptr);
  if (FChart) {
    // Starting points for the axis, title and wall pages, which are built later from these fields.
    FTheAxis = FChart->LeftAxis();
    FTheTitle = FChart->Title();
    FTheWall = FChart->LeftWall();
    RestorePlace();
  }
}

void TChartEditForm::RestorePlace() {
  if (!FRememberPosition && !FRememberSize) return;
  TRegistry Reg(KEY_READ);
  // With no key stored yet, the window keeps the size from FormCreate and its default placement.
  if (!Reg.OpenKeyReadOnly(EditorRegistryKey)) return;
  Integer V = 0;
  // Top is looked up only when Left was found, so a lone stored Top has no effect.
  if (FRememberPosition && ReadStoredInteger(Reg, "Left", V)) {
    // Without this, automatic placement could override the stored coordinates.
    SetPosition(poDesigned);
    SetLeft(std::max(0, V));
    if (ReadStoredInteger(Reg, "Top", V)) SetTop(std::max(0, V));
  }
  if (FRememberSize) {
    // The lower limits keep a damaged or tiny stored value from opening a window, or a tree, too
    // small to use.
    if (ReadStoredInteger(Reg, "Width", V)) SetWidth(std::max(100, V));
    if (ReadStoredInteger(Reg, "Height", V)) SetHeight(std::max(100, V));
    if (ReadStoredInteger(Reg, "TreeWidth", V)) Tree->SetWidth(std::max(10, V));
  }
  // Brought back inside the screen; never left of or above it.
  if (Left() > Screen->Width()) SetLeft(std::max(0, Screen->Width() - Width()));
  // Moves the window only when its top edge is past the screen: on a screen 1080 high, a window
  // 500 high stored at 1200 goes to 580, while one stored at 1000 stays there.
  if (Top() > Screen->Height()) SetTop(std::max(0, Screen->Height() - Height()));
}

void TChartEditForm::StorePlace() {
  // Also covers a chart destroyed before the window: FChart is null by then and nothing is stored.
  if (!FChart || (!FRememberPosition && !FRememberSize)) return;
  TRegistry Reg;
  // The second argument lets the key be created on first use.
  if (!Reg.OpenKey(EditorRegistryKey, true)) return;
  if (FRememberPosition) {
    Reg.WriteInteger("Left", Left());
    Reg.WriteInteger("Top", Top());
  }
  if (FRememberSize) {
    // The default size is stored as none, so that the next window opens at it.
    WriteOrRemove(Reg, "Width", Width(), Width() != DefaultWidth);
    WriteOrRemove(Reg, "Height", Height(), Height() != DefaultHeight);
    // A hidden tree leaves the width stored earlier as it is.
    if (Tree->Visible()) Reg.WriteInteger("TreeWidth", Tree->Width());
  }
}

void TChartEditForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FChart) {
    FChart = nullptr;
    // The series belong to the chart, so these pointers must not outlive it either.
    FEditedSeries = FCurrentSeries = nullptr;
  }
}

// --- Showing -------------------------------------------------------------------------------------

void TChartEditForm::FormShow(TObject*) {
  if (!FChart) return;
  LoadArrowGlyphs(BMoveUP->Glyph(), BMoveDown->Glyph());
  LBSeries->SetChart(FChart);
  // A caption set beforehand is kept. EditSeries depends on this, because its second showing runs
  // this handler again.
  if (Caption().empty()) SetCaption(Format("Editing %s", {FChart->Name()}));
  // Must come before BuildTree, which gives no node to a tab that is hidden.
  TabTools->SetTabVisible(RegisteredToolTypes && RegisteredToolTypes->Count() > 0);
  if (Tree->Visible()) BuildTree();
  for (TButton* B : {BGroupPlus, BGroupMinus, BGroupMore}) B->SetVisible(false);
  CBNames->SetLeft(LBSeries->Left());
  // A series chosen by the caller opens in the series editor. Otherwise the first row is selected
  // if the list is on view, and failing that only the buttons are updated.
  if (FEditedSeries) {
    LBSeries->SelectSeries(FEditedSeries);
    LBSeriesEditSeries(LBSeries, LBSeries->ItemIndex());
  } else if (TabSeriesList->Showing() && LBSeries->Items()->Count() > 0) {
    SelectFirstSeries();
  } else {
    LBSeriesRefreshButtons(this);
  }
}

void TChartEditForm::SelectFirstSeries() {
  if (LBSeries->Items()->Count() == 0) return;
  if (LBSeries->CanFocus()) LBSeries->SetFocus();
  LBSeries->SetItemIndex(0);
  // In a multi-select list the item index is just the focused row, so the row has to be marked as
  // selected separately.
  if (LBSeries->MultiSelect()) LBSeries->SetSelected(0, true);
  LBSeriesRefreshButtons(this);
}

// Finds the form embedded in a sheet by looking through its direct children; null means that the
// page has not been built.
TForm* TChartEditForm::SubPageForm(TTabSheet* Sheet) const {
  for (Integer I = 0; I < Sheet->ControlCount(); ++I)
    if (auto* F = dynamic_cast<TForm*>(Sheet->Controls(I))) return F;
  return nullptr;
}

void TChartEditForm::SubPageChanging(TObject*, bool& AllowChange) { AllowChange = true; }

void TChartEditForm::SubPageChange(TObject*) {
  TTabSheet* Sheet = SubPage->ActivePage();
  if (!Sheet || !FChart) return;
  // An empty sheet is one that has not been opened yet. Once its form is placed there the count is
  // no longer zero, so each form is made once.
  if (Sheet->ControlCount() == 0) {
    TForm* Page = nullptr;
    // Collects controls to be left out of translation, such as the title's text, which is the
    // user's own wording.
    std::vector<TComponent*> Exclude;
    if (Sheet == TabGeneral) {
      auto* P = TFormPlotGeneral::CreateForChart(this, FChart);
      Exclude.push_back(P->CBCursor);
      Page = P;
    } else if (Sheet == TabAxis) {
      FAxisPage = TFormPlotAxis::CreateForAxis(this, FTheAxis);
      FAxisPage->OnChangeHorizontal = TAxisChangeEvent([this](TChartAxis*) {
        // FSeriesEditor is tested when the event runs, not when it is assigned, because the series
        // editor may be made after the axis page.
        if (FSeriesEditor) FSeriesEditor->RefreshCustomAxes();
      });
      Page = FAxisPage;
    } else if (Sheet == TabTitle) {
      FTitlePage = TFormPlotTitle::CreateForTitle(this, FTheTitle, FChart);
      Exclude.push_back(FTitlePage->MText);
      Page = FTitlePage;
    } else if (Sheet == TabLegend) {
      Page = TFormPlotLegend::CreateForLegend(this, FChart->Legend());
    } else if (Sheet == TabPanel) {
      Page = TFormPlotPanel::CreateForPanel(this, FChart);
    } else if (Sheet == TabPaging) {
      Page = TFormPlotPage::CreateForChart(this, FChart);
    } else if (Sheet == TabWalls) {
      Page = TFormPlotWall::CreateForWall(this, FTheWall);
    } else if (Sheet == Tab3D) {
      Page = TFormPlot3D::CreateForChart(this, FChart);
    }
    if (Page) {
      // The form loses its border and icons and fills the sheet, so that it looks like part of the
      // tab rather than a window inside it.
      Page->SetParentColor(true);
      Page->SetBorderIcons({});
      Page->SetBorderStyle(bsNone);
      Page->SetAlign(alClient);
      Page->SetParent(Sheet);
      Page->Show();
      Page->Realign();
      // The last argument is the highest index, not a count: one excluded control gives 0 and an
      // empty list gives -1.
      CallTranslationHook(Page, Exclude.data(), static_cast<Integer>(Exclude.size()) - 1);
    }
  }
  // Repeated on each visit, since a series added or changed elsewhere may decide whether rotation
  // is possible.
  if (Sheet == Tab3D)
    if (auto* P = dynamic_cast<TFormPlot3D*>(SubPageForm(Tab3D))) P->EnableOptions();
  // Marks the node of the tab just opened. When the tree itself led here the flag is already set
  // and this is skipped; otherwise it is set now, so that TreeChange does not navigate again.
  if (Tree->Visible() && !FFillingTree)
    if (TTreeNode* N = NodeOf(Sheet)) {
      FFillingTree = true;
      TScopeGuard Done([this] { FFillingTree = false; });
      Tree->SetSelected(N);
    }
}

void TChartEditForm::MainPageChanging(TObject*, bool& AllowChange) {
  AllowChange = true;
  // The series editor has its own page control with its own check, which may refuse by clearing
  // AllowChange.
  if (FSeriesEditor && FSeriesEditor->PageSeries->OnChanging())
    FSeriesEditor->PageSeries->OnChanging()(FSeriesEditor->PageSeries, AllowChange);
}

void TChartEditForm::MainPageChange(TObject*) {
  TTabSheet* Sheet = MainPage->ActivePage();
  if (!Sheet || !FChart) return;
  if (Sheet == TabSeries) {
    EnsureSeriesEditor();
  } else if (Sheet == TabData) {
    ChartGrid1->SetChart(FChart);
    // Null for a chart without series; the tests below allow for that.
    TChartSeries* First = FChart->SeriesList()->Count() > 0 ? (*FChart->SeriesList())[0] : nullptr;
    ChartGrid1->SetShowColors(First && First->HasPointColors());
    ChartGrid1->RecalcDimensions();
    // The buttons are set from the grid, as its state can change by other means than a click on
    // them.
    SBGridCol->SetDown(ChartGrid1->ShowColors());
    SBGridText->SetDown(ChartGrid1->ShowLabels());
    SBGrid3D->SetEnabled(TCustomChartGrid::IsThreeValueSeries(First));
    FollowGrid3D();
    SBGridX->SetDown(ChartGrid1->ShownSeries().size() > 0 && ChartGrid1->XColumnShown(0));
    // In tree mode the focus stays in the tree, so the arrow keys go on moving through the nodes.
    if (!Tree->Visible() && ChartGrid1->CanFocus()) ChartGrid1->SetFocus();
  } else if (Sheet == TabTools) {
    if (!FToolsPage) {
      FToolsPage = CreateForm<TFormPlotTools>(this);
      FToolsPage->OnToolAdded = [this](TPlotCustomTool* Tool) {
        // Without a tree there is no tools node, and the new tool needs no entry.
        if (FToolsNode) Tree->Items()->AddChildObject(FToolsNode, Tool->ToolDescription(), Tool);
      };
      FToolsPage->OnToolRemoved = [this](TPlotCustomTool* Tool) {
        // The tool's pointer is only compared with the nodes' data here, not followed.
        if (TTreeNode* N = NodeOf(Tool)) Tree->Items()->Delete(N);
      };
      EmbedForm(FToolsPage, TabTools, FChart);
      FToolsPage->SetAlign(alClient);
    } else {
      // The page is kept between visits, so it has to pick up tools that changed meanwhile.
      FToolsPage->RefreshToolsPage();
    }
  } else if (Sheet == TabExport) {
    if (!FExportForm) {
      FExportForm = CreateForm<TPlotExportForm>(this);
      EmbedForm(FExportForm, TabExport, FChart);
      FExportForm->SetAlign(alClient);
      // An embedded page needs no Close button; the window around it has one.
      FExportForm->BClose->SetVisible(false);
    }
    FExportForm->CBFileSize->SetChecked(false);
    FExportForm->UpdateButtons();
  } else if (Sheet == TabPrint) {
    if (!FPreview) {
      Screen->SetCursor(crHourGlass);
      // Puts the cursor back even if creating the preview throws.
      TScopeGuard Restore([] { Screen->SetCursor(crDefault); });
      FPreview = CreateForm<TChartPreview>(this);
      FPreview->GBMargins->SetVisible(false);
      FPreview->PanelMargins->SetVisible(false);
      HidePreviewClosePanel(FPreview);
      // Any panels the preview starts with are dropped, so that it shows this chart alone.
      FPreview->PlotPreviewPanel1->Panels()->Clear();
      FPreview->PlotPreviewPanel1->SetPanel(FChart);
      EmbedForm(FPreview, TabPrint, FChart);
      FPreview->SetAlign(alClient);
    } else {
      // The preview already holds the chart, and repainting is enough to show its present state.
      FPreview->PlotPreviewPanel1->InvalidateWindow();
    }
  }
}

// --- The series page ------------------------------------------------------------------------------

void TChartEditForm::EnsureSeriesEditor() {
  TChartSeries* Selected = LBSeries->SelectedSeries();
  if (FSeriesEditor) {
    FCurrentSeries = Selected;
  } else {
    FSeriesEditor = CreateForm<TFormPlotSeries>(this);
    // Links the editor's series box to the list box's items, so both offer the same series in the
    // same order. LBSeriesOtherItemsChange relies on that when it copies the row index.
    LBSeries->SetOtherItems(FSeriesEditor->CBSeries->Items());
    FSeriesEditor->SetSeriesListBox(LBSeries);
    FSeriesEditor->SetBorderStyle(bsNone);
    FSeriesEditor->SetParent(TabSeries);
    FSeriesEditor->SetAlign(alClient);
    FSeriesEditor->AllowDataSource = true;
    FSeriesEditor->ShowTabGeneral = true;
    FSeriesEditor->ShowTabMarks = true;
    FSeriesEditor->AllowPersistent = false;
    FCurrentSeries = Selected;
    // The list is filled after the link is made, so the linked box receives the rows too, and the
    // selected series is passed in to survive the refill.
    LBSeries->FillList(Selected);
    FSeriesEditor->Show();
    TComponent* Exclude[] = {FSeriesEditor->CBSeries};
    // The 0 is the last index of the one-element array: the series box holds the user's series
    // names, which are not to be translated.
    CallTranslationHook(FSeriesEditor, Exclude, 0);
  }
  // Reached by a new and an existing editor alike, so each opening of the page shows the series
  // selected in the list.
  FSeriesEditor->SelectEditedSeries(FCurrentSeries);
}

void TChartEditForm::RestartSeriesEditor() {
  if (!FSeriesEditor) return;
  // The series being edited may just have been deleted or replaced. The editor has to forget it
  // before its sub-editors are cleared and the list's new selection is loaded.
  FSeriesEditor->ForgetSeries();
  FSeriesEditor->ClearSeriesEditors();
  // A sheet without a parent has been taken out of the page control; it is put back before a
  // series is edited on it.
  if (!TabSeries->Parent()) TabSeries->SetPageControl(MainPage);
  FCurrentSeries = LBSeries->SelectedSeries();
  FSeriesEditor->SelectEditedSeries(FCurrentSeries);
}

void TChartEditForm::BAddSeriesClick(TObject*) {
  if (!TabSeries->Parent()) TabSeries->SetPageControl(MainPage);
  TChartSeries* S = LBSeries->AddSeries();
  // S is null when no series was added. A series with a calculation function goes straight to its
  // data source page, since it takes its values from there.
  if (S && S->CalcFunction()) {
    LBSeries->SelectSeries(S);
    MainPage->SetActivePage(TabSeries);
    // The handler is called directly, not left to the change of page, so the series editor exists
    // by the next line.
    MainPageChange(MainPage);
    if (FSeriesEditor) {
      FSeriesEditor->PageSeries->SetActivePage(FSeriesEditor->TabDataSource);
      FSeriesEditor->PageSeriesChange(FSeriesEditor->PageSeries);
    }
  }
  if (LBSeries->CanFocus()) LBSeries->SetFocus();
}

void TChartEditForm::BDeleteSeriesClick(TObject*) {
  LBSeries->DeleteSeries();
  // Follows the deletion so that the editor picks up the selection the list has afterwards.
  RestartSeriesEditor();
  LBSeriesRefreshButtons(this);
}

// The tree keeps its own copy of the text, so a successful rename has to be carried over from the
// list's row.
void TChartEditForm::BRenameSeriesClick(TObject*) {
  if (LBSeries->RenameSeries() && Tree->Visible() && LBSeries->ItemIndex() >= 0)
    if (TTreeNode* N = NodeOf(LBSeries->SelectedSeries()))
      N->SetText(LBSeries->Items()->Strings(LBSeries->ItemIndex()));
  // Done only when the form is a window of its own; embedded in another, it leaves the active
  // control to its host.
  if (!Parent()) SetActiveControl(LBSeries);
}

void TChartEditForm::BCloneSeriesClick(TObject*) { LBSeries->CloneSeries(); }
void TChartEditForm::BMoveUPClick(TObject*) { LBSeries->MoveUp(); }
void TChartEditForm::BMoveDownClick(TObject*) { LBSeries->MoveDown(); }

void TChartEditForm::BChangeTypeSeriesClick(TObject*) {
  LBSeries->ChangeTypeOfSelected();
  // Runs whether or not a new type was chosen; after a cancelled choice it loads the same series
  // again.
  RestartSeriesEditor();
}

void TChartEditForm::LBSeriesEditSeries(TObject*, Integer) {
  if (LBSeries->ItemIndex() < 0) return;
  if (Tree->Visible()) {
    if (TTreeNode* N = NodeOf(LBSeries->SelectedSeries())) {
      // Selecting the node raises TreeChange, and ShowTreeNode then opens the series editor. The
      // direct route below serves a window without a tree, or a series without a node.
      Tree->SetSelected(N);
      return;
    }
  }
  MainPage->SetActivePage(TabSeries);
  EnsureSeriesEditor();
}

void TChartEditForm::LBSeriesOtherItemsChange(TObject*) {
  if (!FSeriesEditor) return;
  if (!TabSeries->Parent()) TabSeries->SetPageControl(MainPage);
  FSeriesEditor->CBSeries->SetItemIndex(LBSeries->ItemIndex());
}

void TChartEditForm::LBSeriesRefreshButtons(TObject*) {
  // The row's own series: rows leave out series hidden from editors, so a
  // list index is no index into the chart's series.
  TChartSeries* S = nullptr;
  if (FChart && FChart->SeriesList()->Count() > 0 && LBSeries->CanFocus() && LBSeries->ItemIndex() >= 0)
    S = LBSeries->SeriesAtRow(LBSeries->ItemIndex());
  // A single-select list counts as one selected row or none, depending on whether a series was
  // found.
  const Integer SelCount = LBSeries->MultiSelect() ? LBSeries->SelCount() : (S ? 1 : 0);
  // Without a series the style is empty, but each test below asks for S first, so those buttons
  // stay off.
  const TChartSeriesStyle Style = S ? S->Style() : TChartSeriesStyle{};
  BAddSeries->SetEnabled(true);
  // A template series may change its type but can be neither deleted nor cloned.
  BDeleteSeries->SetEnabled(S && !IsInherited(S) && !Style.Contains(tssIsTemplate) &&
                            !Style.Contains(tssDenyDelete));
  BRenameSeries->SetEnabled(S && SelCount < 2);
  BChangeTypeSeries->SetEnabled(S && !IsInherited(S) && !Style.Contains(tssDenyChangeType));
  // Keeps the series icon from offering a change of type that the button refuses.
  if (!BChangeTypeSeries->Enabled() && LBSeries->ShowSeriesIcon()) LBSeries->SetEnableChangeType(false);
  BCloneSeries->SetEnabled(S && SelCount <= 1 && !Style.Contains(tssIsTemplate) && !Style.Contains(tssDenyClone));
  const Integer Count = LBSeries->Items()->Count();
  const Integer Index = LBSeries->ItemIndex();
  const bool One = SelCount <= 1 && Index >= 0;
  // In a list of three, row 0 can only move down, row 2 only up and row 1 both ways. With several
  // rows selected, or none, both buttons are off.
  BMoveDown->SetEnabled(One && Index < Count - 1);
  BMoveUP->SetEnabled(One && Index > 0);
  LBSeries->SetEnableDragSeries(true);
  BMoveUP->SetVisible(true);
  BMoveDown->SetVisible(true);
  // A different number of rows shows that series came or went since the nodes were made.
  if (Tree->Visible() && FSeriesNode && FSeriesNode->Count() != Count) RebuildSeriesNodes();
}

// --- Tree mode ----------------------------------------------------------------------------------

TTreeNode* TChartEditForm::NodeOf(void* Data) const {
  // Null is refused first, as it would otherwise match a node that carries no data. The search
  // goes through all nodes and stops at the first with this pointer.
  if (!Data) return nullptr;
  for (Integer I = 0; I < Tree->Items()->Count(); ++I)
    if (TTreeNode* N = Tree->Items()->Item(I); N->Data() == Data) return N;
  return nullptr;
}

void TChartEditForm::RebuildSeriesNodes() {
  if (!FSeriesNode || !FChart) return;
  // Deleting and adding nodes can move the tree's selection; the flag keeps TreeChange from
  // changing pages because of it.
  FFillingTree = true;
  TScopeGuard Done([this] { FFillingTree = false; });
  while (FSeriesNode->Count() > 0) Tree->Items()->Delete(FSeriesNode->Item(0));
  for (Integer I = 0; I < LBSeries->Items()->Count(); ++I) {
    TChartSeries* S = LBSeries->SeriesAtRow(I);
    // Series hidden from editors are listed only while the chart is being designed.
    if (S && (S->ComponentState().Contains(csDesigning) || S->ShowInEditor()))
      Tree->Items()->AddChildObject(FSeriesNode, LBSeries->Items()->Strings(I), S);
  }
  // Up to ten series are shown opened out; with more, the node starts closed and the nodes after
  // it remain in view.
  FSeriesNode->SetExpanded(FChart->SeriesList()->Count() < 11);
}

void TChartEditForm::BuildTree() {
  FFillingTree = true;
  TScopeGuard Done([this] { FFillingTree = false; });
  TreeSplitter->SetVisible(true);
  // Widens the window once, on the first build, so that the tree takes no room from the pages. A
  // window 600 wide with a tree of 150 and a splitter of 4 becomes 754, and 600 is remembered.
  if (FWidthWithoutTree == 0) {
    FWidthWithoutTree = Width();
    SetWidth(Tree->Width() + Width() + TreeSplitter->Width());
  }
  ButtonHelp->SetLeft(16);
  Tree->Items()->Clear();
  FSeriesNode = Tree->Items()->AddObject(nullptr, TabSeriesList->Caption(), TabSeriesList);
  RebuildSeriesNodes();
  TTreeNode* ChartNode = Tree->Items()->AddObject(nullptr, TabChart->Caption(), SubPage);
  // The first sub-page is passed over here, and the first two main pages in the loop below; the
  // series list and the chart have nodes of their own.
  for (Integer I = 1; I < SubPage->PageCount(); ++I) {
    TTabSheet* P = SubPage->Pages(I);
    if (!P->TabVisible()) continue;
    Tree->Items()->AddChildObject(ChartNode, P->Caption(), P);
  }
  ChartNode->SetExpanded(true);
  // Clearing the tree has destroyed the old node, so the pointer must not be kept if the tools tab
  // is hidden this time.
  FToolsNode = nullptr;
  for (Integer I = 2; I < MainPage->PageCount(); ++I) {
    TTabSheet* P = MainPage->Pages(I);
    if (!P->TabVisible()) continue;
    TTreeNode* N = Tree->Items()->AddObject(nullptr, P->Caption(), P);
    if (P != TabTools) continue;
    FToolsNode = N;
    // Each tool node carries its tool as data, which is what ShowTreeNode later hands to the tools
    // page.
    for (Integer K = 0; K < FChart->Tools()->Count(); ++K)
      if (TPlotCustomTool* T = FChart->Tools()->ToolAt(K); T->ShowInEditor())
        Tree->Items()->AddChildObject(N, T->ToolDescription(), T);
  }
  Tree->SetSelected(FSeriesNode);
  if (Tree->CanFocus()) Tree->SetFocus();
}

void TChartEditForm::TreeChange(TObject*, TTreeNode* Node) {
  if (FFillingTree || !Node) return;
  ShowTreeNode(Node);
}

// The tree chooses the tab of the node's page: the page controls stay in
// place and show the page the node names.
void TChartEditForm::ShowTreeNode(TTreeNode* Node) {
  // Opening a page below would otherwise make SubPageChange select a node while this one is still
  // being handled.
  FFillingTree = true;
  TScopeGuard Done([this] { FFillingTree = false; });
  // Opened on one series, the window shows the series editor alone; a
  // node of the tree brings the pages back.
  if (!MainPage->Visible()) {
    // Puts the series editor back on its tab first, so it becomes visible along with the page
    // control.
    if (FSeriesEditor) FSeriesEditor->SetParent(TabSeries);
    MainPage->SetVisible(true);
  }
  void* Data = Node->Data();
  auto ShowSub = [this](TTabSheet* Sheet) {
    MainPage->SetActivePage(TabChart);
    SubPage->SetActivePage(Sheet);
    // The page form has to be built if this is its first visit, so the handler is called directly.
    SubPageChange(SubPage);
  };
  if (Data == TabSeriesList) {
    ShowSub(TabSeriesList);
    if (LBSeries->CanFocus()) LBSeries->SetFocus();
    LBSeries->Invalidate();
  } else if (Data == SubPage) {
    // The chart's node returns to the sub-page last used, and to the series list if there is none.
    ShowSub(SubPage->ActivePage() ? SubPage->ActivePage() : TabSeriesList);
  } else if (FToolsNode && Node->Parent() == FToolsNode) {
    // Children of the tools node carry a tool, and children of the series node a series. The
    // parent is therefore checked before the data is cast to either type.
    MainPage->SetActivePage(TabTools);
    MainPageChange(MainPage);
    if (FToolsPage) FToolsPage->SelectTool(static_cast<TPlotCustomTool*>(Data));
  } else if (Node->Parent() == FSeriesNode) {
    LBSeries->SelectSeries(static_cast<TChartSeries*>(Data));
    // The series editor may refuse to leave its present page. The window then stays where it is,
    // although the list has already moved to the new series.
    bool Allow = true;
    MainPageChanging(MainPage, Allow);
    if (!Allow) return;
    MainPage->SetActivePage(TabSeries);
    EnsureSeriesEditor();
  } else {
    // What remains are nodes that carry a tab sheet, which may belong to either page control, so
    // both are searched.
    for (Integer I = 0; I < SubPage->PageCount(); ++I)
      if (SubPage->Pages(I) == Data) return ShowSub(SubPage->Pages(I));
    for (Integer I = 0; I < MainPage->PageCount(); ++I)
      if (MainPage->Pages(I) == Data) {
        MainPage->SetActivePage(MainPage->Pages(I));
        MainPageChange(MainPage);
        return;
      }
  }
}

// --- Closing ------------------------------------------------------------------------------------

void TChartEditForm::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  // The series editor has the last word, so it can hold the window open.
  if (FSeriesEditor) FSeriesEditor->FormCloseQuery(FSeriesEditor, CanClose);
}

void TChartEditForm::FormDestroy(TObject*) {
  // Can be reached both from the destroy event and from the destructor; only the first run stores
  // anything.
  if (FDestroyed) return;
  FDestroyed = true;
  // Takes the tree's share off again before StorePlace runs. Otherwise the widened size would be
  // stored and the next window with a tree would grow by that share once more.
  if (Tree->Visible() && FWidthWithoutTree > 0) SetWidth(FWidthWithoutTree);
  StorePlace();
  if (FChart) FChart->RemoveFreeNotification(this);
}

void TChartEditForm::FormResize(TObject*) {
  // Keeps the remembered width in step with the user's resizing: with a tree of 150 and a splitter
  // of 4, a window pulled from 754 to 854 counts as 700.
  if (Tree->Visible() && FWidthWithoutTree > 0) FWidthWithoutTree = Width() - Tree->Width() - TreeSplitter->Width();
}

void TChartEditForm::SBGridTextClick(TObject*) { ChartGrid1->SetShowLabels(SBGridText->Down()); }
void TChartEditForm::SBGridColClick(TObject*) { ChartGrid1->SetShowColors(SBGridCol->Down()); }
void TChartEditForm::SBGrid3DClick(TObject*) {
  ChartGrid1->SetGrid3D(SBGrid3D->Down());
  // Needed after the switch because the other buttons depend on which table the grid now shows.
  FollowGrid3D();
}

void TChartEditForm::FollowGrid3D() {
  SBGrid3D->SetDown(ChartGrid1->Grid3D());
  // Labels, colours and the X column are options of the ordinary table, so their buttons are off
  // while the other table is shown. This follows what is shown, whereas the button above follows
  // the setting.
  for (TSpeedButton* B : {SBGridText, SBGridCol, SBGridX}) B->SetEnabled(!ChartGrid1->Grid3DShown());
}
void TChartEditForm::SBGridXClick(TObject*) { ChartGrid1->SetShowXValues(SBGridX->Down() ? cgsYes : cgsNo); }

// The point of the grid's current cell, in the first series shown.
namespace {

// A null Series means that there is no current point, and Color tells nothing in that case.
struct TGridPoint {
  TChartSeries* Series = nullptr;
  Integer Index = -1;
  TColor Color = clNone;
};

TGridPoint CurrentGridPoint(TChartGrid* Grid) {
  TGridPoint P;
  P.Series = Grid->CurrentColorSeries();
  P.Index = Grid->CurrentPointIndex();
  // Clearing the series here lets callers test one field instead of two.
  if (P.Index < 0) P.Series = nullptr;
  else P.Color = P.Series->StoredPointColor(P.Index);
  return P;
}

}  // namespace

void TChartEditForm::PopupDataPopup(TObject*) {
  const TGridPoint P = CurrentGridPoint(ChartGrid1);
  EditColor1->SetVisible(P.Series != nullptr);
  N1->SetVisible(P.Series != nullptr);
  // Each colour command is offered only where it would change something: a point that already has
  // the default colour does not get this item, and one with clNone does not get the next.
  DefaultColor1->SetVisible(P.Series && P.Color != clDefault);
  Makenullpoint1->SetVisible(P.Series && P.Color != clNone);
}

void TChartEditForm::EditColor1Click(TObject*) { ChartGrid1->EditCurrentPointColor(); }

void TChartEditForm::DefaultColor1Click(TObject*) { ChartGrid1->SetCurrentPointColor(clDefault); }
// A point is made null through its colour alone; there is no separate call for it.
void TChartEditForm::Makenullpoint1Click(TObject*) { ChartGrid1->SetCurrentPointColor(clNone); }
void TChartEditForm::Insertrow1Click(TObject*) { ChartGrid1->InsertRow(); }
void TChartEditForm::Deleterow1Click(TObject*) { ChartGrid1->DeleteRow(); }

void TChartEditForm::extfont1Click(TObject*) {
  if (!EditFontWithDialog(this, ChartGrid1->Font())) return;
  // TextHeight measures with the canvas's font, so the new font has to be there first. A text
  // height of 13 then gives rows of 15.
  ChartGrid1->Canvas()->Font()->Assign(ChartGrid1->Font());
  ChartGrid1->SetDefaultRowHeight(ChartGrid1->Canvas()->TextHeight("W") + 2);
}

void TChartEditForm::ButtonHelpClick(TObject*) {}

// Ends the modal window without undoing anything; changes already written to the chart stay.
void TChartEditForm::BCloseClick(TObject*) { SetModalResult(mrCancel); }

// --- EditSeries ---------------------------------------------------------------------------------

void EditSeries(TComponent*, TChartSeries* Series) {
  // Nothing opens for a series outside a chart, or one whose parent is not a TCustomChart.
  if (!Series || !Series->ParentChart()) return;
  auto* Chart = dynamic_cast<TCustomChart*>(Series->ParentChart());
  if (!Chart) return;
  // Created without an owner, so this pointer alone frees the window when the function ends.
  std::unique_ptr<TChartEditForm> Form(CreateForm<TChartEditForm>(nullptr));
  Form->ButtonHelp->SetVisible(false);
  // The chart and the series are both set before Show, because FormShow uses them to select the
  // series that EnsureSeriesEditor then loads.
  Form->SetChart(Chart);
  Form->SetEditedSeries(Series);
  Form->Show();
  Form->EnsureSeriesEditor();
  TFormPlotSeries* Editor = Form->SeriesEditor();
  // The series editor alone fills the window above the bottom panel.
  Editor->SetParent(Form.get());
  // The editor was moved out of its tab just above; hidden with the page control, it would have
  // disappeared as well.
  Form->MainPage->SetVisible(false);
  Editor->Panel1->SetVisible(false);
  Editor->Panel3->SetVisible(false);
  // Sources and general options belong to the full editor, so those pages and the controls listed
  // below are taken away here.
  Editor->AllowDataSource = false;
  Editor->ShowTabGeneral = false;
  Editor->TabDataSource->SetTabVisible(false);
  Editor->TabGeneral->SetTabVisible(false);
  // Applies only when the format page is of this class; other series types keep their whole page.
  if (auto* Page = dynamic_cast<TCustomSeriesEditor*>(Editor->FormatPage()))
    ShowControls(false, {Page->CBStack, Page->CBDark3D, Page->CBColorEach, Page->CBClick, Page->UDHeight,
                         Page->CheckBox1, Page->LHeight, Page->EHeight, Page->Label1});
  Form->SetCaption("Graphic editor");
  // A modal showing has to start from a hidden window, and the earlier Show was needed to build
  // the editor.
  Form->Hide();
  Form->ShowModal();
}

// --- Publishing ---------------------------------------------------------------------------------

void TChartEditForm::Publish(TPublisher<TChartEditForm>& P) {
  // The fields published here are the ones the handlers use without a null check, so a new control
  // needs its line here as well as its declaration.
  P.Field("Tree", &TChartEditForm::Tree);
  P.Field("TreeSplitter", &TChartEditForm::TreeSplitter);
  P.Field("MainPage", &TChartEditForm::MainPage);
  P.Field("TabChart", &TChartEditForm::TabChart);
  P.Field("TabSeries", &TChartEditForm::TabSeries);
  P.Field("TabData", &TChartEditForm::TabData);
  P.Field("TabTools", &TChartEditForm::TabTools);
  P.Field("TabExport", &TChartEditForm::TabExport);
  P.Field("TabPrint", &TChartEditForm::TabPrint);
  P.Field("SubPage", &TChartEditForm::SubPage);
  P.Field("TabSeriesList", &TChartEditForm::TabSeriesList);
  P.Field("TabGeneral", &TChartEditForm::TabGeneral);
  P.Field("TabAxis", &TChartEditForm::TabAxis);
  P.Field("TabTitle", &TChartEditForm::TabTitle);
  P.Field("TabLegend", &TChartEditForm::TabLegend);
  P.Field("TabPanel", &TChartEditForm::TabPanel);
  P.Field("TabPaging", &TChartEditForm::TabPaging);
  P.Field("TabWalls", &TChartEditForm::TabWalls);
  P.Field("Tab3D", &TChartEditForm::Tab3D);
  P.Field("LBSeries", &TChartEditForm::LBSeries);
  P.Field("PanRight", &TChartEditForm::PanRight);
  P.Field("BMoveUP", &TChartEditForm::BMoveUP);
  P.Field("BMoveDown", &TChartEditForm::BMoveDown);
  P.Field("BAddSeries", &TChartEditForm::BAddSeries);
  P.Field("BDeleteSeries", &TChartEditForm::BDeleteSeries);
  P.Field("BRenameSeries", &TChartEditForm::BRenameSeries);
  P.Field("BCloneSeries", &TChartEditForm::BCloneSeries);
  P.Field("BChangeTypeSeries", &TChartEditForm::BChangeTypeSeries);
  P.Field("PanTop", &TChartEditForm::PanTop);
  P.Field("CBNames", &TChartEditForm::CBNames);
  P.Field("BGroupPlus", &TChartEditForm::BGroupPlus);
  P.Field("BGroupMinus", &TChartEditForm::BGroupMinus);
  P.Field("BGroupMore", &TChartEditForm::BGroupMore);
  P.Field("PanGridButtons", &TChartEditForm::PanGridButtons);
  P.Field("SBGridText", &TChartEditForm::SBGridText);
  P.Field("SBGridCol", &TChartEditForm::SBGridCol);
  P.Field("SBGrid3D", &TChartEditForm::SBGrid3D);
  P.Field("SBGridX", &TChartEditForm::SBGridX);
  P.Field("ChartGrid1", &TChartEditForm::ChartGrid1);
  P.Field("ChartGridNavigator1", &TChartEditForm::ChartGridNavigator1);
  P.Field("PopupData", &TChartEditForm::PopupData);
  P.Field("EditColor1", &TChartEditForm::EditColor1);
  P.Field("DefaultColor1", &TChartEditForm::DefaultColor1);
  P.Field("Makenullpoint1", &TChartEditForm::Makenullpoint1);
  P.Field("N1", &TChartEditForm::N1);
  P.Field("Insertrow1", &TChartEditForm::Insertrow1);
  P.Field("Deleterow1", &TChartEditForm::Deleterow1);
  P.Field("N2", &TChartEditForm::N2);
  P.Field("extfont1", &TChartEditForm::extfont1);
  P.Field("PanBottom", &TChartEditForm::PanBottom);
  P.Field("ButtonHelp", &TChartEditForm::ButtonHelp);
  P.Field("PanClose", &TChartEditForm::PanClose);
  P.Field("BClose", &TChartEditForm::BClose);
  // Handlers are published by name as well. The click handler of LBSeries is not left to this
  // list: FormCreate assigns it in code.
  P.Method("FormCreate", &TChartEditForm::FormCreate);
  P.Method("FormShow", &TChartEditForm::FormShow);
  P.Method("FormCloseQuery", &TChartEditForm::FormCloseQuery);
  P.Method("FormDestroy", &TChartEditForm::FormDestroy);
  P.Method("FormResize", &TChartEditForm::FormResize);
  P.Method("MainPageChanging", &TChartEditForm::MainPageChanging);
  P.Method("MainPageChange", &TChartEditForm::MainPageChange);
  P.Method("SubPageChanging", &TChartEditForm::SubPageChanging);
  P.Method("SubPageChange", &TChartEditForm::SubPageChange);
  P.Method("TreeChange", &TChartEditForm::TreeChange);
  P.Method("BAddSeriesClick", &TChartEditForm::BAddSeriesClick);
  P.Method("BDeleteSeriesClick", &TChartEditForm::BDeleteSeriesClick);
  P.Method("BRenameSeriesClick", &TChartEditForm::BRenameSeriesClick);
  P.Method("BCloneSeriesClick", &TChartEditForm::BCloneSeriesClick);
  P.Method("BChangeTypeSeriesClick", &TChartEditForm::BChangeTypeSeriesClick);
  P.Method("BMoveUPClick", &TChartEditForm::BMoveUPClick);
  P.Method("BMoveDownClick", &TChartEditForm::BMoveDownClick);
  P.Method("LBSeriesEditSeries", &TChartEditForm::LBSeriesEditSeries);
  P.Method("LBSeriesOtherItemsChange", &TChartEditForm::LBSeriesOtherItemsChange);
  P.Method("LBSeriesRefreshButtons", &TChartEditForm::LBSeriesRefreshButtons);
  P.Method("SBGridTextClick", &TChartEditForm::SBGridTextClick);
  P.Method("SBGridColClick", &TChartEditForm::SBGridColClick);
  P.Method("SBGrid3DClick", &TChartEditForm::SBGrid3DClick);
  P.Method("SBGridXClick", &TChartEditForm::SBGridXClick);
  P.Method("PopupDataPopup", &TChartEditForm::PopupDataPopup);
  P.Method("EditColor1Click", &TChartEditForm::EditColor1Click);
  P.Method("DefaultColor1Click", &TChartEditForm::DefaultColor1Click);
  P.Method("Makenullpoint1Click", &TChartEditForm::Makenullpoint1Click);
  P.Method("Insertrow1Click", &TChartEditForm::Insertrow1Click);
  P.Method("Deleterow1Click", &TChartEditForm::Deleterow1Click);
  P.Method("extfont1Click", &TChartEditForm::extfont1Click);
  P.Method("ButtonHelpClick", &TChartEditForm::ButtonHelpClick);
  P.Method("BCloseClick", &TChartEditForm::BCloseClick);
}

void RegisterChartEditForm() {
  RegisterClass(TChartEditForm::StaticClass());
  // The hook lets other code open the single-series window without depending on this form.
  EditSeriesHook = &EditSeries;
}

void UnregisterChartEditForm() {
  // Cleared only if it still points here, so that a replacement installed later goes on working.
  if (EditSeriesHook == &EditSeries) EditSeriesHook = nullptr;
  UnRegisterClass(TChartEditForm::StaticClass());
}
