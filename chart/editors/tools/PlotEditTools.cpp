/*
 * Keeps a list of a chart's tools in step with the chart and embeds the settings form of the
 * selected tool beside it. Each list row carries its tool as the row's object, and SelectedTool
 * reads it back for the other handlers. Showing the page takes the chart from the form's Tag,
 * fills the list and goes through LBToolsClick, which is also where selecting, adding and deleting
 * end, so that the embedded form and the move buttons follow the selection. The embedded form
 * belongs to one tool and is replaced when the selection is handled.
 */
#include "chart/editors/tools/PlotEditTools.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/tools/PlotToolsGallery.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/procs/PlotProcs.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

#include <memory>

// Paints background, icon and text in that order, since each covers what lies below it. The
// parent's class name goes to the icon lookup along with the tool's own, and a null class or a
// failed lookup leaves just the text.
void DrawToolRow(TListBox* List, TClass ToolClass, Integer Index, TRect Rect, bool Selected) {
  TCanvas* C = List->Canvas();
  C->Brush()->SetColor(Selected ? clHighlight : List->Color());
  C->FillRect(Rect);
  if (ToolClass) {
    TBitmap Icon;
    const std::string Parent = ToolClass->ClassParent() ? ToolClass->ClassParent()->ClassName() : std::string();
    if (LoadClassIcon(&Icon, ToolClass->ClassName(), Parent)) C->Draw(Rect.Left + 2, Rect.Top + 1, &Icon);
  }
  // A clear brush keeps the text from painting its own box over the row. The style returns to
  // solid at the end because the same canvas serves the next rows.
  C->Brush()->SetStyle(bsClear);
  C->Font()->SetColor(Selected ? clHighlightText : List->Font()->Color());
  C->TextOut(Rect.Left + 22, Rect.Top + 2, List->Items()->Strings(Index));
  C->Brush()->SetStyle(bsSolid);
}

void TFormPlotTools::FormCreate(TObject*) {
  LoadArrowGlyphs(BMoveUp->Glyph(), BMoveDown->Glyph());
  LBTools->SetOnDrawItem(TDrawItemEvent([this](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState State) {
    auto* Tool = dynamic_cast<TPlotCustomTool*>(LBTools->Items()->Objects(Index));
    DrawToolRow(LBTools, Tool ? Tool->ClassType() : nullptr, Index, Rect, State.Contains(odSelected));
  }));
}

void TFormPlotTools::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  // The chart can be destroyed while this page lives on, so the pointer is dropped here. FormShow
  // asks for this notice with FreeNotification.
  if (Operation == opRemove && AComponent == FChart) FChart = nullptr;
}

void TFormPlotTools::FormShow(TObject*) {
  auto* Chart = dynamic_cast<TCustomAxisPanel*>(TagObject(this));
  // The free notification moves only when the chart differs: the old chart forgets this form
  // before the new one is told of it. Showing the same chart again leaves it alone.
  if (Chart != FChart) {
    if (FChart) FChart->RemoveFreeNotification(this);
    FChart = Chart;
    if (FChart) FChart->FreeNotification(this);
  }
  if (FChart) {
    PBottom->SetVisible(FChart->ComponentState().Contains(csDesigning));
    FillToolList();
    if (LBTools->Items()->Count() > 0) {
      LBTools->SetItemIndex(0);
      LBToolsClick(LBTools);
    } else {
      RefreshMoveButtons();
    }
  }
  TranslateControl(this);
}

TPlotCustomTool* TFormPlotTools::SelectedTool() const {
  const Integer I = LBTools->ItemIndex();
  return I < 0 ? nullptr : dynamic_cast<TPlotCustomTool*>(LBTools->Items()->Objects(I));
}

void TFormPlotTools::FillToolList() {
  PBottom->SetCaption("");
  LBTools->Items()->Clear();
  if (FChart)
    for (Integer I = 0; I < FChart->Tools()->Count(); ++I) {
      TPlotCustomTool* T = FChart->Tools()->ToolAt(I);
      // A tool that hides itself from the editor is still listed at design time, so rows and the
      // chart's tool positions need not agree.
      if (T->ComponentState().Contains(csDesigning) || T->ShowInEditor())
        LBTools->Items()->AddObject(T->ToolDescription(), T);
    }
  CBActive->SetEnabled(LBTools->Items()->Count() > 0);
  BDelete->SetEnabled(CBActive->Enabled());
}

void TFormPlotTools::RefreshToolsPage() {
  if (FChart && LBTools->Items()->Count() != FChart->Tools()->Count()) {
    FillToolList();
    if (LBTools->Items()->Count() > 0) LBTools->SetItemIndex(0);
  }
  if (SelectedTool()) LBToolsClick(LBTools);
  else RefreshMoveButtons();
}

void TFormPlotTools::SelectTool(TPlotCustomTool* Tool) {
  // A tool that is not in the list gives index -1, and the click handler then just refreshes the
  // move buttons.
  LBTools->SetItemIndex(LBTools->Items()->IndexOfObject(Tool));
  LBToolsClick(LBTools);
}

void TFormPlotTools::FreeToolEditor() {
  delete FToolEditor;
  FToolEditor = nullptr;
}

// Swaps the embedded settings form for the one of the newly selected tool. The old form may refuse
// first, and nothing is changed until it has agreed.
void TFormPlotTools::LBToolsClick(TObject*) {
  TPlotCustomTool* Tool = SelectedTool();
  if (!Tool) {
    RefreshMoveButtons();
    return;
  }
  if (FToolEditor) {
    bool CanClose = true;
    // The embedded form is never closed in the usual way, so its close query is called by hand.
    // CanClose starts true, which lets forms without a handler go.
    if (FToolEditor->OnCloseQuery()) FToolEditor->OnCloseQuery()(FToolEditor, CanClose);
    if (!CanClose) {
      // The page keeps its tool.
      LBTools->SetItemIndex(LBTools->Items()->IndexOfObject(TagObject(FToolEditor)));
      return;
    }
  }
  CBActive->SetChecked(Tool->Active());
  CBShowInEditor->SetChecked(Tool->ShowInEditor());
  FreeToolEditor();
  // A tool whose editor class is not found leaves the panel empty, with FToolEditor null.
  if (TClass EditorClass = FindEditorForm(Tool->EditorClassName())) {
    FToolEditor = CreateFormOfClass(EditorClass, this);
    TranslateControl(FToolEditor);
    FToolEditor->SetAlign(alClient);
    EmbedForm(FToolEditor, PanelToolEditor, Tool);
  }
  RefreshMoveButtons();
}

void TFormPlotTools::RefreshMoveButtons() {
  const Integer I = LBTools->ItemIndex();
  BMoveUp->SetEnabled(I > 0);
  // With three rows, row 0 can only go down, row 2 only up and row 1 both ways. With no selection
  // (-1) both buttons are off.
  BMoveDown->SetEnabled(I >= 0 && I < LBTools->Items()->Count() - 1);
}

void TFormPlotTools::BAddClick(TObject*) {
  if (!FChart) return;
  std::unique_ptr<TPlotToolsGallery> G(CreateForm<TPlotToolsGallery>(Owner()));
  G->SetPosition(OwnerFormOf(Owner()) ? poOwnerFormCenter : poScreenCenter);
  if (G->ShowModal() != mrOk) return;
  TClass C = G->ToolsGalleryChoice();
  if (!C) return;
  TComponent* ToolOwner = FChart->Owner();
  // The new tool gets the chart's owner, unless some tool here is already owned by the chart
  // itself; then it joins that one. The owner must be settled before naming, as the name is made
  // unique within it.
  for (Integer I = 0; I < FChart->Tools()->Count(); ++I)
    if (FChart->Tools()->ToolAt(I)->Owner() == FChart) ToolOwner = FChart;
  auto* Tool = static_cast<TPlotCustomTool*>(C->CreateOwned(ToolOwner));
  Tool->SetParentChart(FChart);
  Tool->SetName(UniqueComponentName(ToolOwner, "ChartTool"));
  if (OnToolAdded) OnToolAdded(Tool);
  FillToolList();
  LBTools->SetItemIndex(LBTools->Items()->Count() - 1);
  if (LBTools->CanFocus()) LBTools->SetFocus();
  LBToolsClick(LBTools);
}

void TFormPlotTools::BDeleteClick(TObject*) {
  TPlotCustomTool* Tool = SelectedTool();
  if (!Tool || !ConfirmDelete(Tool->ToolDescription(), this)) return;
  // The row number is read now because refilling the list loses the selection.
  const Integer Index = LBTools->ItemIndex();
  // The order matters: the listener gets a tool that still exists, and the settings form, which
  // works on the tool, goes before the tool does.
  if (OnToolRemoved) OnToolRemoved(Tool);
  FreeToolEditor();
  delete Tool;
  FillToolList();
  const Integer Count = LBTools->Items()->Count();
  if (Index >= 2) LBTools->SetItemIndex(Index - 1);
  else if (Count > 0) LBTools->SetItemIndex(Count - 1);
  BDelete->SetEnabled(LBTools->ItemIndex() >= 0);
  LBToolsClick(LBTools);
}

void TFormPlotTools::CBActiveClick(TObject*) {
  if (TPlotCustomTool* T = SelectedTool()) T->SetActive(CBActive->Checked());
}

void TFormPlotTools::CBShowInEditorClick(TObject*) {
  if (TPlotCustomTool* T = SelectedTool()) T->SetShowInEditor(CBShowInEditor->Checked());
}

// Swaps the selected tool with its neighbour in the list, in the chart's tools and among their
// owner's components, so that the three orders agree. A move past either end does nothing.
void TFormPlotTools::MoveTool(Integer Delta) {
  const Integer I = LBTools->ItemIndex();
  const Integer J = I + Delta;
  if (I < 0 || J < 0 || J >= LBTools->Items()->Count() || !FChart) return;
  auto* A = SelectedTool();
  auto* B = dynamic_cast<TPlotCustomTool*>(LBTools->Items()->Objects(J));
  LBTools->Items()->Exchange(I, J);
  LBTools->SetItemIndex(J);
  LBTools->Invalidate();
  TChartTools* Tools = FChart->Tools();
  // Positions in the chart are looked up, not taken from the rows, because hidden tools have no
  // row: rows 0 and 1 may be the chart's tools 0 and 2.
  const Integer IA = Tools->IndexOf(A), IB = Tools->IndexOf(B);
  if (IA >= 0 && IB >= 0) Tools->Exchange(IA, IB);
  if (A->Owner() && A->Owner() == B->Owner()) {
    // Both indexes are read before either is set, since moving one component shifts those between.
    // With A at 2 and B at 5, moving A to 5 pushes B to 4, and setting B to 2 then completes the
    // swap. An index has meaning only within one owner, hence the test above.
    const Integer CA = A->ComponentIndex(), CB = B->ComponentIndex();
    A->SetComponentIndex(CB);
    B->SetComponentIndex(CA);
  }
  FChart->InvalidateWindow();
  RefreshMoveButtons();
}

void TFormPlotTools::BMoveUpClick(TObject*) { MoveTool(-1); }
void TFormPlotTools::BMoveDownClick(TObject*) { MoveTool(1); }

void TFormPlotTools::Publish(TPublisher<TFormPlotTools>& P) {
  P.Field("LBTools", &TFormPlotTools::LBTools);
  P.Field("Splitter1", &TFormPlotTools::Splitter1);
  P.Field("PanelToolEditor", &TFormPlotTools::PanelToolEditor);
  P.Field("PTop", &TFormPlotTools::PTop);
  P.Field("BAdd", &TFormPlotTools::BAdd);
  P.Field("BDelete", &TFormPlotTools::BDelete);
  P.Field("CBActive", &TFormPlotTools::CBActive);
  P.Field("Panel2", &TFormPlotTools::Panel2);
  P.Field("BMoveUp", &TFormPlotTools::BMoveUp);
  P.Field("BMoveDown", &TFormPlotTools::BMoveDown);
  P.Field("CBShowInEditor", &TFormPlotTools::CBShowInEditor);
  P.Field("PBottom", &TFormPlotTools::PBottom);
  P.Method("FormCreate", &TFormPlotTools::FormCreate);
  P.Method("FormShow", &TFormPlotTools::FormShow);
  P.Method("LBToolsClick", &TFormPlotTools::LBToolsClick);
  P.Method("BAddClick", &TFormPlotTools::BAddClick);
  P.Method("BDeleteClick", &TFormPlotTools::BDeleteClick);
  P.Method("CBActiveClick", &TFormPlotTools::CBActiveClick);
  P.Method("CBShowInEditorClick", &TFormPlotTools::CBShowInEditorClick);
  P.Method("BMoveUpClick", &TFormPlotTools::BMoveUpClick);
  P.Method("BMoveDownClick", &TFormPlotTools::BMoveDownClick);
}

void RegisterToolsPage() { RegisterClasses({TFormPlotTools::StaticClass(), TPlotToolsGallery::StaticClass()}); }
void UnregisterToolsPage() { UnRegisterClasses({TFormPlotTools::StaticClass(), TPlotToolsGallery::StaticClass()}); }
