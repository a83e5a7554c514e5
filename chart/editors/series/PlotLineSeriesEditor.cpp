/*
 * Fills the controls of a series settings page from the series held as the form's tag object, and
 * writes the user's changes straight back to that series. FormShow does the loading and has to run
 * before the handlers can write, because it sets FSeries and then turns on FShowing, the flag most
 * handlers test first. It also adds a second page for the series' pointer beside this one. This
 * form keeps hold of that page and deletes it in FormDestroy, unless Notification reports that it
 * has already gone.
 */
#include "chart/editors/series/PlotLineSeriesEditor.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/editors/series/PlotPointerEditor.h"
#include "chart/editors/common/PlotShapeEditors.h"
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/series/Series.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/SysUtils.h"

void TCustomSeriesEditor::FormCreate(TObject*) { SetAlign(alClient); }

void TCustomSeriesEditor::FormShow(TObject*) {
  // The cast gives null when the tag holds no series or one of another kind; the controls then
  // stay unfilled.
  FSeries = dynamic_cast<TCustomSeries*>(TagObject(this));
  if (!FSeries) return;
  // Setting a box or text below can fire its click or change handler. While FShowing is false
  // those handlers write nothing, so loading can't alter the series.
  FShowing = false;
  CBColorEach->SetChecked(FSeries->ColorEachPoint());
  BLineBorder->LinkPen(FSeries->LinePen());
  // The item index is the numeric value of the stack style, so the combo's items must stay in enum
  // order; CBStackChange casts the index back.
  CBStack->SetItemIndex(static_cast<Integer>(FSeries->Stacked()));
  CBClick->SetChecked(FSeries->ClickableLine());
  CheckBox1->SetChecked(FSeries->ColorEachLine());
  if (dynamic_cast<TLineSeries*>(FSeries)) {
    CBStairs->SetChecked(FSeries->Stairs());
    CBInvStairs->SetChecked(FSeries->InvertedStairs());
    CBInvStairs->SetEnabled(FSeries->Stairs());
    CBDark3D->SetChecked(FSeries->Dark3D());
    UDHeight->SetPosition(static_cast<SmallInt>(FSeries->LineHeight()));
    EHeight->SetText(IntToStr(FSeries->LineHeight()));
    BOutline->LinkPen(FSeries->OutLine());
  } else {
    // These settings are read and written through line series only, so other series kinds get the
    // page without them.
    ShowControls(false, {BBrush, BOutline, GBStair, CBDark3D, LHeight, EHeight, UDHeight});
  }
  BLineColor->LinkProperty(FSeries, "SeriesColor");
  // The stored colour is "default" until the user picks one; the swatch and
  // the dialog show the colour the series is drawn in.
  BLineColor->SetOnGetColor(TColorQueryEvent([this] { return FSeries ? FSeries->SeriesColor() : clBlack; }));
  // The form can be shown repeatedly, but the pointer page is created once. The free notification
  // lets Notification clear FPointerPage if something else frees the page first.
  if (Parent() && !FPointerPage) {
    FPointerPage = CreatePointerPage(Parent(), FSeries->Pointer(), MsgPoint);
    if (FPointerPage) FPointerPage->FreeNotification(this);
  }
  FShowing = true;
}

// Runs the destroy handler while this class's members still exist; in the base destructor
// FPointerPage would already be out of reach.
TCustomSeriesEditor::~TCustomSeriesEditor() { RunOnDestroyNow(this); }

void TCustomSeriesEditor::FormDestroy(TObject*) {
  if (!FPointerPage) return;
  TSeriesPointerEditor* Page = FPointerPage;
  // The member is cleared and the notification withdrawn before the delete, so freeing the page
  // can't call back into this form about a pointer it still holds.
  FPointerPage = nullptr;
  Page->RemoveFreeNotification(this);
  delete Page;
}

void TCustomSeriesEditor::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPointerPage) FPointerPage = nullptr;
}

void TCustomSeriesEditor::CBStairsClick(TObject*) {
  // Runs even while loading, since it only keeps the inverted box in step with the stairs box; the
  // series is touched under FShowing alone.
  CBInvStairs->SetEnabled(CBStairs->Checked());
  if (FShowing) FSeries->SetStairs(CBStairs->Checked());
}

void TCustomSeriesEditor::CBInvStairsClick(TObject*) {
  if (FShowing) FSeries->SetInvertedStairs(CBInvStairs->Checked());
}

void TCustomSeriesEditor::CBColorEachClick(TObject*) {
  if (FShowing) FSeries->SetColorEachPoint(CBColorEach->Checked());
}

void TCustomSeriesEditor::CBDark3DClick(TObject*) {
  if (FShowing) FSeries->SetDark3D(CBDark3D->Checked());
}

void TCustomSeriesEditor::CBStackChange(TObject*) {
  // An index of -1 means no item is selected and has no matching stack style.
  if (FShowing && CBStack->ItemIndex() >= 0)
    FSeries->SetStacked(static_cast<TCustomSeriesStack>(CBStack->ItemIndex()));
}

void TCustomSeriesEditor::EHeightChange(TObject*) {
  Integer V = 0;
  // Text that isn't a whole number from 0 to 100 is ignored, leaving the last height in place
  // while the user types: " 12 " sets 12, but "", "1x" and "101" change nothing.
  if (FShowing && TryStrToInt(Trim(EHeight->Text()), V) && V >= 0 && V <= 100) FSeries->SetLineHeight(V);
}

void TCustomSeriesEditor::CBClickClick(TObject*) {
  if (FShowing) FSeries->SetClickableLine(CBClick->Checked());
}

void TCustomSeriesEditor::BBrushClick(TObject*) {
  // Tests FSeries instead of FShowing, as the dialog needs a series but no control is being
  // loaded.
  if (FSeries) EditChartBrush(this, FSeries->Brush());
}

void TCustomSeriesEditor::CheckBox1Click(TObject*) {
  if (FShowing) FSeries->SetColorEachLine(CheckBox1->Checked());
}

// Both buttons draw from the same series, so a click on one repaints the other.
void TCustomSeriesEditor::BLineColorClick(TObject*) { BLineBorder->Invalidate(); }

void TCustomSeriesEditor::BLineBorderClick(TObject*) { BLineColor->Invalidate(); }

void TCustomSeriesEditor::Button1Click(TObject*) {
  if (!FSeries) return;
  std::unique_ptr<TPlotShadowEditor> Editor(CreateEditorDialog<TPlotShadowEditor>(this));
  Editor->SetShadow(FSeries->Shadow());
  Editor->BOK->SetVisible(true);
  // Smoothing and transparency are hidden, so the dialog offers only the remaining shadow
  // settings. It is freed when the modal call returns.
  ShowControls(false, {Editor->CBSmooth, Editor->EShadowTransp, Editor->UDShadowTransp, Editor->Label3});
  Editor->ShowModal();
}

void TCustomSeriesEditor::Publish(TPublisher<TCustomSeriesEditor>& P) {
  // Each string is the name under which a control or handler is looked up, so renaming a member
  // must not change its string alone.
  P.Field("Label1", &TCustomSeriesEditor::Label1);
  P.Field("CBStack", &TCustomSeriesEditor::CBStack);
  P.Field("LHeight", &TCustomSeriesEditor::LHeight);
  P.Field("EHeight", &TCustomSeriesEditor::EHeight);
  P.Field("UDHeight", &TCustomSeriesEditor::UDHeight);
  P.Field("BLineBorder", &TCustomSeriesEditor::BLineBorder);
  P.Field("BLineColor", &TCustomSeriesEditor::BLineColor);
  P.Field("GBStair", &TCustomSeriesEditor::GBStair);
  P.Field("CBStairs", &TCustomSeriesEditor::CBStairs);
  P.Field("CBInvStairs", &TCustomSeriesEditor::CBInvStairs);
  P.Field("CBColorEach", &TCustomSeriesEditor::CBColorEach);
  P.Field("CBDark3D", &TCustomSeriesEditor::CBDark3D);
  P.Field("CBClick", &TCustomSeriesEditor::CBClick);
  P.Field("BBrush", &TCustomSeriesEditor::BBrush);
  P.Field("BOutline", &TCustomSeriesEditor::BOutline);
  P.Field("CheckBox1", &TCustomSeriesEditor::CheckBox1);
  P.Field("Button1", &TCustomSeriesEditor::Button1);
  P.Method("FormCreate", &TCustomSeriesEditor::FormCreate);
  P.Method("FormShow", &TCustomSeriesEditor::FormShow);
  P.Method("FormDestroy", &TCustomSeriesEditor::FormDestroy);
  P.Method("CBStairsClick", &TCustomSeriesEditor::CBStairsClick);
  P.Method("CBInvStairsClick", &TCustomSeriesEditor::CBInvStairsClick);
  P.Method("CBColorEachClick", &TCustomSeriesEditor::CBColorEachClick);
  P.Method("CBDark3DClick", &TCustomSeriesEditor::CBDark3DClick);
  P.Method("CBStackChange", &TCustomSeriesEditor::CBStackChange);
  P.Method("EHeightChange", &TCustomSeriesEditor::EHeightChange);
  P.Method("CBClickClick", &TCustomSeriesEditor::CBClickClick);
  P.Method("BBrushClick", &TCustomSeriesEditor::BBrushClick);
  P.Method("CheckBox1Click", &TCustomSeriesEditor::CheckBox1Click);
  P.Method("BLineColorClick", &TCustomSeriesEditor::BLineColorClick);
  P.Method("BLineBorderClick", &TCustomSeriesEditor::BLineBorderClick);
  P.Method("Button1Click", &TCustomSeriesEditor::Button1Click);
}
