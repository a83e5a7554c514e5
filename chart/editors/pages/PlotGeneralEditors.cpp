/*
 * Moves a chart through its pages, prints them, and lets the user edit the chart's margins, zoom,
 * panning, cursor and paging. Both editor pages copy the chart's settings into their controls when
 * shown, and the control handlers write changes straight back to the chart, with no separate apply
 * step. While a page loads its controls it raises FFilling, and the handlers that store a
 * control's value test it, so loading is not taken for a user's edit. The paging page keeps no
 * chart pointer: it asks its navigator for the chart, and the navigator's clicks come back to it
 * to renew the page label.
 */
#include "chart/editors/pages/PlotGeneralEditors.h"

#include "chart/editors/pages/PageEditorsInternal.h"
#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/editors/preview/PlotPrevi.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"

#include <memory>

// --- TChartPageNavigator --------------------------------------------------------------------

void TChartPageNavigator::AttachPanel(TCustomAxisPanel* Value) { TCustomPlotNavigator::AttachPanel(Value); }

// Without a chart there is still one page, so callers never see a count of zero from a missing
// chart.
Integer TChartPageNavigator::PageCount() { return Chart() ? Chart()->PageCount() : 1; }

// Pages count from 1. The tests against 1 and Count keep the page in range: on page 5 of 5, next
// and last do nothing, and on page 1, first and prior do nothing.
void TChartPageNavigator::ButtonClicked(TPlotNavigateBtn Button) {
  if (TCustomAxisPanel* C = Chart()) {
    const Integer Page = C->Page(), Count = PageCount();
    switch (Button) {
      case nbFirst:
        if (Page > 1) C->SetPage(1);
        break;
      case nbPrior:
        if (Page > 1) C->SetPage(Page - 1);
        break;
      case nbNext:
        if (Page < Count) C->SetPage(Page + 1);
        break;
      case nbLast:
        if (Page < Count) C->SetPage(Count);
        break;
      default: break;
    }
  }
  // The buttons are renewed and the base class is called only after the page has moved, so
  // whatever the base class sets off already sees the new page.
  EnableButtons();
  TCustomPlotNavigator::ButtonClicked(Button);
}

void TChartPageNavigator::EnableButtons() {
  // The base class sets its own state first; the page tests below then override it for the four
  // buttons. On page 1 of 3, first and prior go grey while next and last stay live.
  TCustomPlotNavigator::EnableButtons();
  TCustomAxisPanel* C = Chart();
  // The buttons may not exist yet when this runs; the first one stands for all four.
  if (!C || !Buttons(nbFirst)) return;
  const Integer Page = C->Page(), Count = PageCount();
  Buttons(nbFirst)->SetEnabled(Page > 1);
  Buttons(nbPrior)->SetEnabled(Page > 1);
  Buttons(nbNext)->SetEnabled(Page < Count);
  Buttons(nbLast)->SetEnabled(Page < Count);
}

// Follows changes made outside the navigator. A failed dynamic_cast gives null, so Series is
// tested before its Event is read; other events leave the buttons alone.
void TChartPageNavigator::PanelEvent(TPlotEvent* Event) {
  const auto* Series = dynamic_cast<TPlotSeriesEvent*>(Event);
  if (dynamic_cast<TChartChangePage*>(Event) || (Series && Series->Event == 6)) EnableButtons();
}

// A chart of one page prints at once, without a dialog. Otherwise the user picks the range, which
// starts as the whole chart: with 5 pages the dialog opens on 1 to 5.
void TChartPageNavigator::PrintAllPages() {
  TCustomAxisPanel* C = Chart();
  if (!C) return;
  const Integer Count = PageCount();
  if (Count < 2) {
    C->PrintPageRange(1, 1);
    return;
  }
  // The dialog has no owner, so the unique_ptr is what frees it on each way out, cancelling
  // included.
  std::unique_ptr<TPrintDialog> Dialog(new TPrintDialog(nullptr));
  Dialog->SetOptions(TPrintDialogOptions{poPageNums});
  Dialog->SetPrintRange(prPageNums);
  Dialog->SetFromPage(1);
  Dialog->SetMinPage(1);
  Dialog->SetToPage(Count);
  Dialog->SetMaxPage(Count);
  if (!Dialog->Execute()) return;
  // The From and To fields count only when the user kept the page range choice; any other choice
  // prints every page.
  if (Dialog->PrintRange() == prPageNums) C->PrintPageRange(Dialog->FromPage(), Dialog->ToPage());
  else C->PrintPageRange(1, Count);
}

void ShowChartPrintPreview(TComponent* Owner, TCustomChart* Chart) {
  // Passes the navigator's class, not an instance, so that the preview can work with chart pages.
  ShowPanelPrintPreview(Owner, Chart, TChartPageNavigator::StaticClass());
}

// --- TFormPlotGeneral -----------------------------------------------------------------------

TFormPlotGeneral* TFormPlotGeneral::CreateForChart(TComponent* Owner, TCustomChart* Chart) {
  auto* Form = CreateForm<TFormPlotGeneral>(Owner);
  // The chart is set only once CreateForm has returned, so code that runs during creation, such as
  // FormCreate, must not count on it.
  Form->FChart = Chart;
  return Form;
}

void TFormPlotGeneral::FormCreate(TObject*) {
  SetAlign(alClient);
  PageControl1->SetActivePage(TabSheet1);
}

// Sets the range of the four margin fields for the chart's current unit and reloads their values.
// Must run again whenever the unit changes.
void TFormPlotGeneral::ApplyMarginLimits() {
  const bool Pixels = FChart && FChart->MarginUnits() == muPixels;
  // Pixel margins may be negative; percentages stay within 0 to 100. With no chart the percentage
  // limits apply.
  const SmallInt Lo = Pixels ? -2000 : 0, Hi = Pixels ? 2000 : 100;
  // The old flag is put back rather than cleared, because FormShow calls this in the middle of its
  // own loading. Clearing it here would let the handlers write to the chart while the remaining
  // controls are still being filled.
  const bool WasFilling = FFilling;
  FFilling = true;
  TScopeGuard Filled([&] { FFilling = WasFilling; });
  // The order is that of the chart's margin index, which the loop passes to GetMarginValue, so the
  // pairs must not be reordered.
  const std::pair<TUpDown*, TEdit*> Pairs[] = {{UDLeftMa, SELeftMa}, {UDTopMa, SETopMa}, {UDRightMa, SERightMa},
                                               {UDBotMa, SEBotMa}};
  for (Integer I = 0; I < 4; ++I) {
    Pairs[I].first->SetMin(Lo);
    Pairs[I].first->SetMax(Hi);
    if (FChart) ShowUpDownValue(Pairs[I].first, Pairs[I].second, FChart->GetMarginValue(I));
  }
}

// Reads the chart, not the check box, so the chart must be updated first. CBAllowZoom itself is
// left out of the list, or zoom could not be switched on again from here.
void TFormPlotGeneral::EnableZoom() {
  const bool Allow = FChart && FChart->Zoom()->Allow;
  EnableControlList(Allow, {CBAnimatedZoom, SEAniZoomSteps, UDAniZoomSteps, EMinPix, UDMinPix, BZoomPen, BZoomColor,
                            CBDir, CBZoomMouse, CBUpLeft});
}

void TFormPlotGeneral::FormShow(TObject*) {
  if (!FChart) return;
  FFilling = true;
  // The guard clears the flag on every way out, exceptions included; a flag left set would make
  // the page ignore all later edits.
  TScopeGuard Filled([this] { FFilling = false; });
  // Enum values serve directly as item indexes here and in the combos below, so the items must
  // stay in the order of their enums.
  RGPanning->SetItemIndex(static_cast<Integer>(FChart->AllowPanning()));
  CBMarUnits->SetItemIndex(static_cast<Integer>(FChart->MarginUnits()));
  ApplyMarginLimits();
  TPlotZoom* Z = FChart->Zoom();
  CBAllowZoom->SetChecked(Z->Allow);
  CBAnimatedZoom->SetChecked(Z->Animated);
  ShowUpDownValue(UDAniZoomSteps, SEAniZoomSteps, Z->AnimatedSteps);
  EnableZoom();
  ShowUpDownValue(UDMinPix, EMinPix, Z->MinimumPixels);
  CBDir->SetItemIndex(static_cast<Integer>(Z->Direction));
  CBZoomMouse->SetItemIndex(static_cast<Integer>(Z->MouseButton));
  CBUpLeft->SetChecked(Z->UpLeftZooms);
  BZoomPen->LinkPen(Z->Pen());
  CBScrollMouse->SetItemIndex(static_cast<Integer>(FChart->ScrollMouseButton));
  CBScrollMouse->SetEnabled(FChart->AllowPanning() != pmNone);
  FillCursorCombo(CBCursor, FChart->Cursor());
  TranslateControl(this);
}

void TFormPlotGeneral::CBAllowZoomClick(TObject*) {
  if (FFilling || !FChart) return;
  FChart->Zoom()->Allow = CBAllowZoom->Checked();
  EnableZoom();
}

void TFormPlotGeneral::CBAnimatedZoomClick(TObject*) {
  if (!FFilling && FChart) FChart->Zoom()->Animated = CBAnimatedZoom->Checked();
}

// Edits count only while the page is showing, and text that UpDownEditValue rejects leaves the
// chart's value as it was. EMinPixChange works the same way.
void TFormPlotGeneral::SEAniZoomStepsChange(TObject*) {
  Integer V = 0;
  if (!FFilling && FChart && Showing() && UpDownEditValue(SEAniZoomSteps, UDAniZoomSteps, V))
    FChart->Zoom()->AnimatedSteps = V;
}

void TFormPlotGeneral::EMinPixChange(TObject*) {
  Integer V = 0;
  if (!FFilling && FChart && Showing() && UpDownEditValue(EMinPix, UDMinPix, V)) FChart->Zoom()->MinimumPixels = V;
}

// An index of -1 means nothing is selected and must not be cast to the enum; the other combo
// handlers guard against it too.
void TFormPlotGeneral::CBDirChange(TObject*) {
  if (!FFilling && FChart && CBDir->ItemIndex() >= 0)
    FChart->Zoom()->Direction = static_cast<TPlotZoomDirection>(CBDir->ItemIndex());
}

void TFormPlotGeneral::CBZoomMouseChange(TObject*) {
  if (!FFilling && FChart && CBZoomMouse->ItemIndex() >= 0)
    FChart->Zoom()->MouseButton = static_cast<TMouseButton>(CBZoomMouse->ItemIndex());
}

void TFormPlotGeneral::CBUpLeftClick(TObject*) {
  if (!FFilling && FChart) FChart->Zoom()->UpLeftZooms = CBUpLeft->Checked();
}

void TFormPlotGeneral::BZoomColorClick(TObject*) {
  if (FChart) EditChartBrush(this, FChart->Zoom()->Brush());
}

void TFormPlotGeneral::RGPanningClick(TObject*) {
  if (FFilling || !FChart || RGPanning->ItemIndex() < 0) return;
  FChart->SetAllowPanning(static_cast<TPanningMode>(RGPanning->ItemIndex()));
  // The scroll button has a meaning only while panning is allowed, so its combo follows the new
  // mode.
  CBScrollMouse->SetEnabled(FChart->AllowPanning() != pmNone);
}

void TFormPlotGeneral::CBScrollMouseChange(TObject*) {
  if (!FFilling && FChart && CBScrollMouse->ItemIndex() >= 0)
    FChart->ScrollMouseButton = static_cast<TMouseButton>(CBScrollMouse->ItemIndex());
}

void TFormPlotGeneral::CBMarUnitsChange(TObject*) {
  if (FFilling || !FChart || CBMarUnits->ItemIndex() < 0) return;
  // The unit goes to the chart first, since ApplyMarginLimits reads both the limits and the margin
  // values from there.
  FChart->SetMarginUnits(static_cast<TPlotUnits>(CBMarUnits->ItemIndex()));
  ApplyMarginLimits();
}

// One handler serves all four margin fields and finds the side by comparing Sender with each edit
// box.
void TFormPlotGeneral::MarginChange(TObject* Sender) {
  if (FFilling || !FChart || !Showing()) return;
  // Side 0 left, 1 top, 2 right, 3 bottom; the opposite side is two on.
  const std::pair<TUpDown*, TEdit*> Pairs[] = {{UDLeftMa, SELeftMa}, {UDTopMa, SETopMa}, {UDRightMa, SERightMa},
                                               {UDBotMa, SEBotMa}};
  for (Integer Side = 0; Side < 4; ++Side) {
    if (Pairs[Side].second != Sender) continue;
    Integer V = 0;
    if (!UpDownEditValue(Pairs[Side].second, Pairs[Side].first, V)) return;
    // Percentage margins on opposite sides must add up to less than 100, so that some chart is
    // left between them. With a right margin of 30, a left one of 69 is taken (99) and 70 is
    // refused (100). For the bottom, side 3, the opposite is (3 + 2) % 4 = 1, the top. Pixel
    // margins are not checked.
    if (FChart->MarginUnits() == muPixels || V + FChart->GetMarginValue((Side + 2) % 4) < 100) {
      FChart->SetMarginValue(Side, V);
      return;
    }
    // No room left between the two margins: the field goes back.
    FFilling = true;
    // Putting the old value back changes the edit box again; the flag keeps that from coming in as
    // a new edit.
    TScopeGuard Filled([this] { FFilling = false; });
    ShowUpDownValue(Pairs[Side].first, Pairs[Side].second, FChart->GetMarginValue(Side));
    return;
  }
}

void TFormPlotGeneral::CBCursorChange(TObject*) {
  if (FFilling || !FChart) return;
  // Both cursor properties get the same value, so they stay in step.
  const TCursor C = CursorFromComboText(FChart->Cursor(), CBCursor->Text());
  FChart->SetCursor(C);
  FChart->DesignCursor = C;
}

void TFormPlotGeneral::BPrintClick(TObject*) { ShowChartPrintPreview(nullptr, FChart); }

// The names are plain strings that the compiler does not check against the members, so a renamed
// control or handler needs its string looked at as well.
void TFormPlotGeneral::Publish(TPublisher<TFormPlotGeneral>& P) {
  P.Field("Panel1", &TFormPlotGeneral::Panel1);
  P.Field("Label1", &TFormPlotGeneral::Label1);
  P.Field("CBCursor", &TFormPlotGeneral::CBCursor);
  P.Field("BPrint", &TFormPlotGeneral::BPrint);
  P.Field("GBMargins", &TFormPlotGeneral::GBMargins);
  P.Field("SETopMa", &TFormPlotGeneral::SETopMa);
  P.Field("UDTopMa", &TFormPlotGeneral::UDTopMa);
  P.Field("SELeftMa", &TFormPlotGeneral::SELeftMa);
  P.Field("UDLeftMa", &TFormPlotGeneral::UDLeftMa);
  P.Field("SEBotMa", &TFormPlotGeneral::SEBotMa);
  P.Field("UDBotMa", &TFormPlotGeneral::UDBotMa);
  P.Field("SERightMa", &TFormPlotGeneral::SERightMa);
  P.Field("UDRightMa", &TFormPlotGeneral::UDRightMa);
  P.Field("Label2", &TFormPlotGeneral::Label2);
  P.Field("CBMarUnits", &TFormPlotGeneral::CBMarUnits);
  P.Field("PageControl1", &TFormPlotGeneral::PageControl1);
  P.Field("TabSheet1", &TFormPlotGeneral::TabSheet1);
  P.Field("CBAllowZoom", &TFormPlotGeneral::CBAllowZoom);
  P.Field("CBAnimatedZoom", &TFormPlotGeneral::CBAnimatedZoom);
  P.Field("Label3", &TFormPlotGeneral::Label3);
  P.Field("SEAniZoomSteps", &TFormPlotGeneral::SEAniZoomSteps);
  P.Field("UDAniZoomSteps", &TFormPlotGeneral::UDAniZoomSteps);
  P.Field("BZoomPen", &TFormPlotGeneral::BZoomPen);
  P.Field("BZoomColor", &TFormPlotGeneral::BZoomColor);
  P.Field("Label4", &TFormPlotGeneral::Label4);
  P.Field("EMinPix", &TFormPlotGeneral::EMinPix);
  P.Field("UDMinPix", &TFormPlotGeneral::UDMinPix);
  P.Field("Label5", &TFormPlotGeneral::Label5);
  P.Field("CBDir", &TFormPlotGeneral::CBDir);
  P.Field("Label6", &TFormPlotGeneral::Label6);
  P.Field("CBZoomMouse", &TFormPlotGeneral::CBZoomMouse);
  P.Field("CBUpLeft", &TFormPlotGeneral::CBUpLeft);
  P.Field("TabSheet2", &TFormPlotGeneral::TabSheet2);
  P.Field("RGPanning", &TFormPlotGeneral::RGPanning);
  P.Field("Label7", &TFormPlotGeneral::Label7);
  P.Field("CBScrollMouse", &TFormPlotGeneral::CBScrollMouse);
  P.Method("FormCreate", &TFormPlotGeneral::FormCreate);
  P.Method("FormShow", &TFormPlotGeneral::FormShow);
  P.Method("CBAllowZoomClick", &TFormPlotGeneral::CBAllowZoomClick);
  P.Method("CBAnimatedZoomClick", &TFormPlotGeneral::CBAnimatedZoomClick);
  P.Method("SEAniZoomStepsChange", &TFormPlotGeneral::SEAniZoomStepsChange);
  P.Method("EMinPixChange", &TFormPlotGeneral::EMinPixChange);
  P.Method("CBDirChange", &TFormPlotGeneral::CBDirChange);
  P.Method("CBZoomMouseChange", &TFormPlotGeneral::CBZoomMouseChange);
  P.Method("CBUpLeftClick", &TFormPlotGeneral::CBUpLeftClick);
  P.Method("BZoomColorClick", &TFormPlotGeneral::BZoomColorClick);
  P.Method("RGPanningClick", &TFormPlotGeneral::RGPanningClick);
  P.Method("CBScrollMouseChange", &TFormPlotGeneral::CBScrollMouseChange);
  P.Method("CBMarUnitsChange", &TFormPlotGeneral::CBMarUnitsChange);
  P.Method("MarginChange", &TFormPlotGeneral::MarginChange);
  P.Method("CBCursorChange", &TFormPlotGeneral::CBCursorChange);
  P.Method("BPrintClick", &TFormPlotGeneral::BPrintClick);
}

// --- TFormPlotPage --------------------------------------------------------------------------

TFormPlotPage* TFormPlotPage::CreateForChart(TComponent* Owner, TCustomChart* Chart) {
  auto* Form = CreateForm<TFormPlotPage>(Owner);
  // The navigator is the page's only link to the chart, so this must come before the page is
  // shown; FormShow does nothing without it.
  Form->ChartPageNavigator1->SetChart(Chart);
  // The handler holds a bare pointer to the form, so the navigator must not raise clicks after the
  // form is gone.
  Form->ChartPageNavigator1->SetOnButtonClicked(
      TPlotNavClickEvent([Form](TObject* Sender, TPlotNavigateBtn B) { Form->ChartPageNavigator1ButtonClicked(Sender, B); }));
  return Form;
}

// Gives null when there is no navigator, no panel, or a panel that is not a TCustomChart. The
// methods here test for that before using the chart.
TCustomChart* TFormPlotPage::TheChart() const {
  return ChartPageNavigator1 ? dynamic_cast<TCustomChart*>(ChartPageNavigator1->Chart()) : nullptr;
}

void TFormPlotPage::FormShow(TObject*) {
  TCustomChart* C = TheChart();
  if (!C) return;
  FFilling = true;
  TScopeGuard Filled([this] { FFilling = false; });
  ShowUpDownValue(UDPointsPerPage, SEPointsPerPage, C->MaxPointsPerPage());
  CBScaleLast->SetChecked(C->ScaleLastPage());
  CBPageLegend->SetChecked(C->Legend()->CurrentPage());
  RefreshPageLabel();
  TranslateControl(this);
}

// Reads page and count afresh from the chart, so it must be called after a change, not before.
void TFormPlotPage::RefreshPageLabel() {
  if (TCustomChart* C = TheChart())
    LabelPages->SetCaption(Format(MsgPageDOfD, {C->Page(), C->PageCount()}));
}

void TFormPlotPage::SEPointsPerPageChange(TObject*) {
  TCustomChart* C = TheChart();
  if (FFilling || !C || !Showing()) return;
  Integer V = 0;
  // An empty field switches paging off.
  if (Trim(SEPointsPerPage->Text()).empty()) C->SetMaxPointsPerPage(0);
  else if (UpDownEditValue(SEPointsPerPage, UDPointsPerPage, V)) C->SetMaxPointsPerPage(V);
  else return;
  // A new page size changes the number of pages, so the label is renewed. Rejected text has
  // already returned above and leaves chart and label alone.
  RefreshPageLabel();
}

void TFormPlotPage::CBScaleLastClick(TObject*) {
  if (!FFilling && TheChart()) TheChart()->SetScaleLastPage(CBScaleLast->Checked());
}

void TFormPlotPage::CBPageLegendClick(TObject*) {
  if (!FFilling && TheChart()) TheChart()->Legend()->SetCurrentPage(CBPageLegend->Checked());
}

// The navigator moves the chart before it passes the click on, so the label shows the new page.
void TFormPlotPage::ChartPageNavigator1ButtonClicked(TObject*, TPlotNavigateBtn) { RefreshPageLabel(); }

// ChartPageNavigator1ButtonClicked is not published, because CreateForChart connects it in code.
void TFormPlotPage::Publish(TPublisher<TFormPlotPage>& P) {
  P.Field("Label1", &TFormPlotPage::Label1);
  P.Field("SEPointsPerPage", &TFormPlotPage::SEPointsPerPage);
  P.Field("UDPointsPerPage", &TFormPlotPage::UDPointsPerPage);
  P.Field("CBScaleLast", &TFormPlotPage::CBScaleLast);
  P.Field("CBPageLegend", &TFormPlotPage::CBPageLegend);
  P.Field("LabelPages", &TFormPlotPage::LabelPages);
  P.Field("ChartPageNavigator1", &TFormPlotPage::ChartPageNavigator1);
  P.Method("FormShow", &TFormPlotPage::FormShow);
  P.Method("SEPointsPerPageChange", &TFormPlotPage::SEPointsPerPageChange);
  P.Method("CBScaleLastClick", &TFormPlotPage::CBScaleLastClick);
  P.Method("CBPageLegendClick", &TFormPlotPage::CBPageLegendClick);
}
