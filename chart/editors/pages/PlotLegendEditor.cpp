/*
 * Edits a chart legend through two forms: TFormPlotLegend for the legend and its title, and
 * TSymbolEditor, embedded in one of its tabs, for the legend's symbol. Showing a form copies the
 * legend's state into the controls, and each control's handler writes its value straight back, so
 * there is no separate apply step. Each form has its own Loading flag that keeps these two
 * directions apart: while it is true the handlers return without writing. CreateForLegend has to
 * set the legend before the form is shown, because FormShow fills the controls from it.
 * EditChartLegend runs the same form as a modal dialog.
 */
#include "chart/editors/pages/PlotLegendEditor.h"

#include "chart/editors/pages/PageEditorsInternal.h"
#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/common/PlotGradientEditor.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/editors/common/PlotShapeEditors.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"

#include <memory>

// --- TSymbolEditor --------------------------------------------------------------------------

void TSymbolEditor::FormCreate(TObject*) { Loading = true; }

// The symbol arrives as the form's tag object. A tag of another type casts to null; SetSymbol then
// leaves the controls alone and the handlers do nothing, because they test FSymbol.
void TSymbolEditor::FormShow(TObject*) {
  SetSymbol(dynamic_cast<TLegendSymbol*>(TagObject(this)));
  // On the first show Loading was already true, and SetSymbol puts back what it found, so the flag
  // has to be cleared here or no edit would ever reach the symbol.
  Loading = false;
  TranslateControl(this);
}

// Points the editor at a symbol and refills the controls. It is called by FormShow and also by
// TFormPlotLegend::FormShow when the legend page is shown again. With null, the controls keep
// their old contents.
void TSymbolEditor::SetSymbol(TLegendSymbol* Value) {
  FSymbol = Value;
  if (!FSymbol) return;
  const bool WasLoading = Loading;
  Loading = true;
  // Restores the earlier value instead of plain false, so a call made while the form is still
  // loading does not switch the handlers on too early.
  TScopeGuard Filled([&] { Loading = WasLoading; });
  ShowUpDownValue(UDColWi, SEColWi, FSymbol->Width());
  // Item 1 stands for pixels and item 0 for percent; CBColWUnitsChange relies on the same order.
  CBColWUnits->SetItemIndex(FSymbol->WidthUnits() == lcsPixels ? 1 : 0);
  CBSymbolPos->SetItemIndex(FSymbol->Position() == spRight ? 1 : 0);
  CBContinuous->SetChecked(FSymbol->Continuous());
  CBSquared->SetChecked(FSymbol->Squared());
  CBVisible->SetChecked(FSymbol->Visible());
  CBSymPen->SetChecked(FSymbol->DefaultPen());
  BSymPen->LinkPen(FSymbol->Pen());
  BSymPen->SetEnabled(!FSymbol->DefaultPen());
  BSymGradient->NoEndColor = true;
  BSymGradient->LinkGradient(FSymbol->Gradient());
  EnableWidth();
}

// A squared symbol does not take its width from this field, so the field is disabled. The state is
// read from the check box, not from the symbol, so the box must be set first; that is why
// SetSymbol calls this last.
void TSymbolEditor::EnableWidth() {
  const bool On = !CBSquared->Checked();
  SEColWi->SetEnabled(On);
  UDColWi->SetEnabled(On);
}

void TSymbolEditor::SEColWiChange(TObject*) {
  Integer V = 0;
  // Text that UpDownEditValue rejects leaves the width as it was; V is used only after it returns
  // true.
  if (!Loading && FSymbol && UpDownEditValue(SEColWi, UDColWi, V)) FSymbol->SetWidth(V);
}

void TSymbolEditor::CBColWUnitsChange(TObject*) {
  // Any index other than 1, including -1 for no selection, gives percent.
  if (!Loading && FSymbol) FSymbol->SetWidthUnits(CBColWUnits->ItemIndex() == 1 ? lcsPixels : lcsPercent);
}

void TSymbolEditor::CBSymbolPosChange(TObject*) {
  if (!Loading && FSymbol) FSymbol->SetPosition(CBSymbolPos->ItemIndex() == 1 ? spRight : spLeft);
}

void TSymbolEditor::CBContinuousClick(TObject*) {
  if (!Loading && FSymbol) FSymbol->SetContinuous(CBContinuous->Checked());
}

void TSymbolEditor::CBVisibleClick(TObject*) {
  if (!Loading && FSymbol) FSymbol->SetVisible(CBVisible->Checked());
}

// The box means "use the default pen", so ticking it disables the button that edits the symbol's
// own pen.
void TSymbolEditor::CBSymPenClick(TObject*) {
  if (Loading || !FSymbol) return;
  FSymbol->SetDefaultPen(CBSymPen->Checked());
  BSymPen->SetEnabled(!CBSymPen->Checked());
}

void TSymbolEditor::CBSquaredClick(TObject*) {
  if (Loading || !FSymbol) return;
  FSymbol->SetSquared(CBSquared->Checked());
  EnableWidth();
}

// Pairs each control and handler with a name given as text. The compiler checks the member
// pointers but not the strings, so a misspelled name still builds.
void TSymbolEditor::Publish(TPublisher<TSymbolEditor>& P) {
  P.Field("Label1", &TSymbolEditor::Label1);
  P.Field("SEColWi", &TSymbolEditor::SEColWi);
  P.Field("UDColWi", &TSymbolEditor::UDColWi);
  P.Field("Label2", &TSymbolEditor::Label2);
  P.Field("CBColWUnits", &TSymbolEditor::CBColWUnits);
  P.Field("Label3", &TSymbolEditor::Label3);
  P.Field("CBSymbolPos", &TSymbolEditor::CBSymbolPos);
  P.Field("CBContinuous", &TSymbolEditor::CBContinuous);
  P.Field("CBVisible", &TSymbolEditor::CBVisible);
  P.Field("CBSymPen", &TSymbolEditor::CBSymPen);
  P.Field("BSymPen", &TSymbolEditor::BSymPen);
  P.Field("CBSquared", &TSymbolEditor::CBSquared);
  P.Field("BSymGradient", &TSymbolEditor::BSymGradient);
  P.Method("FormCreate", &TSymbolEditor::FormCreate);
  P.Method("FormShow", &TSymbolEditor::FormShow);
  P.Method("SEColWiChange", &TSymbolEditor::SEColWiChange);
  P.Method("CBColWUnitsChange", &TSymbolEditor::CBColWUnitsChange);
  P.Method("CBSymbolPosChange", &TSymbolEditor::CBSymbolPosChange);
  P.Method("CBContinuousClick", &TSymbolEditor::CBContinuousClick);
  P.Method("CBVisibleClick", &TSymbolEditor::CBVisibleClick);
  P.Method("CBSymPenClick", &TSymbolEditor::CBSymPenClick);
  P.Method("CBSquaredClick", &TSymbolEditor::CBSquaredClick);
}

// --- TFormPlotLegend ------------------------------------------------------------------------

TFormPlotLegend* TFormPlotLegend::CreateForLegend(TComponent* Owner, TCustomChartLegend* Legend) {
  std::unique_ptr<TFormPlotLegend> Form(CreateForm<TFormPlotLegend>(Owner));
  Form->FLegend = Legend;
  if (Legend) {
    Form->FLegendShape = InsertShapePages(Form->PageControl1, Legend);
    Form->FTitleShape = InsertShapePages(Form->PageControl2, Legend->Title());
  }
  return Form.release();
}

// A shape page that was not made has to be null here, where delete does nothing.
TFormPlotLegend::~TFormPlotLegend() {
  // The shape pages' forms sit on the page controls; they go first, while
  // the tabs they lent are still there.
  delete FTitleShape;
  delete FLegendShape;
}

void TFormPlotLegend::FormCreate(TObject*) {
  // Stays true until FormShow ends, so setting up the controls cannot write to the legend.
  Loading = true;
  PageControl1->SetActivePage(TabSheet1);
}

// Shows the custom position in the units the legend uses now. FormShow calls it with Loading true
// and CBPosPercentClick with it false, so the flag is saved and restored. Without it,
// ECustLeftChange and ECustTopChange would write the shown numbers back while the fields are being
// filled.
void TFormPlotLegend::FillCustomPosition() {
  const bool WasLoading = Loading;
  Loading = true;
  TScopeGuard Filled([&] { Loading = WasLoading; });
  const bool Percent = FLegend->PositionUnits() == muPercent;
  const Integer Left = Percent ? FLegend->LeftPercent() : FLegend->Left();
  const Integer Top = Percent ? FLegend->TopPercent() : FLegend->Top();
  // A legend placed further right or down than the fields reach (on a wide
  // chart) widens them, so that they show where it really is.
  for (auto [UpDown, Value] : {std::pair{UDLeft, Left}, std::pair{UDTop, Top}})
    if (Value > UpDown->Max() && Value <= 32767) UpDown->SetMax(static_cast<SmallInt>(Value));
  // With a Max of, say, 1000, a Left of 1500 has first raised Max to 1500. A Left of 40000 is
  // above 32767, the largest SmallInt, so Max stays at 1000. The limit is only raised here, not
  // lowered again.
  ShowUpDownValue(UDLeft, ECustLeft, Left);
  ShowUpDownValue(UDTop, ECustTop, Top);
}

// The custom coordinates and the automatic placement settings exclude each other, so one group is
// enabled exactly when the other is not. The choice is read from the legend, not from the check
// box, and FLegend must not be null; the callers test it first.
void TFormPlotLegend::EnablePositionControls() {
  const bool Custom = FLegend->CustomPosition();
  EnableControlList(Custom, {ECustLeft, UDLeft, ECustTop, UDTop, CBPosPercent});
  EnableControlList(!Custom, {CBResizeChart, SEMargin, UDMargin, SETopPos, UDTopPos});
}

void TFormPlotLegend::FormShow(TObject*) {
  if (!FLegend) {
    Loading = false;
    return;
  }
  // On later visits the flag is false when this starts, so it is set again. Otherwise each value
  // put into a control could come back through its handler as an edit.
  Loading = true;
  ShowUpDownValue(UDTopPos, SETopPos, FLegend->TopPos());
  CBCustPos->SetChecked(FLegend->CustomPosition());
  CBPosPercent->SetChecked(FLegend->PositionUnits() == muPercent);
  FillCustomPosition();
  CBFontColor->SetChecked(FLegend->FontSeriesColor());
  CBResizeChart->SetChecked(FLegend->ResizeChart());
  // The item index is the enum value itself, here and for the text style and the alignment below.
  // The items must stay in the order of the enumerators, because the change handlers cast the
  // index back.
  CBLegendStyle->SetItemIndex(static_cast<Integer>(FLegend->LegendStyle()));
  CBLegStyle->SetItemIndex(static_cast<Integer>(FLegend->TextStyle()));
  CBShow->SetChecked(FLegend->Visible());
  CBInverted->SetChecked(FLegend->Inverted());
  // Two properties share one list: 0 is no check boxes, 1 is check style, 2 is radio style. With
  // CheckBoxes true and cbsRadio the index is 2; with CheckBoxes false it is 0 whatever the style.
  CBCheckBoxes->SetItemIndex(!FLegend->CheckBoxes() ? 0 : FLegend->CheckBoxesStyle() == cbsRadio ? 2 : 1);
  RGPosition->SetItemIndex(static_cast<Integer>(FLegend->Alignment()));
  ShowUpDownValue(UDVertSpacing, EVertSpacing, FLegend->VertSpacing());
  BDivLines->LinkPen(FLegend->DividingLines());
  // One field serves two margins: the horizontal one for a vertical layout, otherwise the vertical
  // one. SEMarginChange makes the same choice when it writes.
  ShowUpDownValue(UDMargin, SEMargin, FLegend->IsVerticalLayout() ? FLegend->HorizMargin() : FLegend->VertMargin());
  EnablePositionControls();
  // One symbol editor for the life of the page, pointed at the symbol on
  // every show (the chart editor shows the page on each visit).
  if (!FSymbolEditor) {
    FSymbolEditor = CreateForm<TSymbolEditor>(this);
    EmbedForm(FSymbolEditor, TabSymbol, FLegend->Symbol());
  } else {
    // The tag is changed along with the symbol because TSymbolEditor::FormShow reads the tag; with
    // a stale tag it would go back to the earlier symbol.
    SetTagObject(FSymbolEditor, FLegend->Symbol());
    FSymbolEditor->SetSymbol(FLegend->Symbol());
  }
  MemoText->Lines()->Assign(FLegend->Title()->Text());
  // Items run left, center, right, the order of the table in CBTextAlignChange.
  switch (FLegend->Title()->TextAlignment()) {
    case taLeftJustify: CBTextAlign->SetItemIndex(0); break;
    case taCenter: CBTextAlign->SetItemIndex(1); break;
    default: CBTextAlign->SetItemIndex(2); break;
  }
  CBTitleVisible->SetChecked(FLegend->Title()->Visible());
  // The shape pages were made once in CreateForLegend, so they are pointed at the legend and its
  // title again on each show.
  if (FLegendShape) FLegendShape->SetShape(FLegend);
  if (FTitleShape) FTitleShape->SetShape(FLegend->Title());
  // From here on, a change in a control is an edit by the user and goes to the legend.
  Loading = false;
  TranslateControl(this);
}

void TFormPlotLegend::CBShowClick(TObject*) {
  if (!Loading && FLegend) FLegend->SetVisible(CBShow->Checked());
}

void TFormPlotLegend::CBInvertedClick(TObject*) {
  if (!Loading && FLegend) FLegend->SetInverted(CBInverted->Checked());
}

void TFormPlotLegend::CBResizeChartClick(TObject*) {
  if (!Loading && FLegend) FLegend->SetResizeChart(CBResizeChart->Checked());
}

void TFormPlotLegend::CBFontColorClick(TObject*) {
  if (!Loading && FLegend) FLegend->SetFontSeriesColor(CBFontColor->Checked());
}

void TFormPlotLegend::CBLegendStyleChange(TObject*) {
  // An index of -1 means nothing is selected, and casting it would give a value outside the enum;
  // CBLegStyleChange guards against the same.
  if (!Loading && FLegend && CBLegendStyle->ItemIndex() >= 0)
    FLegend->SetLegendStyle(static_cast<TLegendStyle>(CBLegendStyle->ItemIndex()));
}

void TFormPlotLegend::CBLegStyleChange(TObject*) {
  if (!Loading && FLegend && CBLegStyle->ItemIndex() >= 0)
    FLegend->SetTextStyle(static_cast<TLegendTextStyle>(CBLegStyle->ItemIndex()));
}

void TFormPlotLegend::CBCheckBoxesChange(TObject*) {
  if (Loading || !FLegend || CBCheckBoxes->ItemIndex() < 0) return;
  // Undoes the mapping of FormShow: item 1 gives true with cbsCheck, item 2 true with cbsRadio.
  // Item 0 gives false and also stores cbsRadio, which FormShow does not look at while check boxes
  // are off.
  FLegend->SetCheckBoxes(CBCheckBoxes->ItemIndex() > 0);
  FLegend->SetCheckBoxesStyle(CBCheckBoxes->ItemIndex() == 1 ? cbsCheck : cbsRadio);
}

void TFormPlotLegend::EVertSpacingChange(TObject*) {
  Integer V = 0;
  if (!Loading && FLegend && UpDownEditValue(EVertSpacing, UDVertSpacing, V)) FLegend->SetVertSpacing(V);
}

void TFormPlotLegend::SETopPosChange(TObject*) {
  Integer V = 0;
  if (!Loading && FLegend && UpDownEditValue(SETopPos, UDTopPos, V)) FLegend->SetTopPos(V);
}

void TFormPlotLegend::SEMarginChange(TObject*) {
  Integer V = 0;
  if (Loading || !FLegend || !UpDownEditValue(SEMargin, UDMargin, V)) return;
  // The layout is asked at the moment of the edit, so the number goes to the margin that is in use
  // then.
  if (FLegend->IsVerticalLayout()) FLegend->SetHorizMargin(V);
  else FLegend->SetVertMargin(V);
}

void TFormPlotLegend::RGPositionClick(TObject*) {
  if (!Loading && FLegend && RGPosition->ItemIndex() >= 0)
    FLegend->SetAlignment(static_cast<TLegendAlignment>(RGPosition->ItemIndex()));
}

// Switching to a custom position also turns ResizeChart off, in the legend and in its box.
// Switching back leaves ResizeChart off; the user has to tick it again.
void TFormPlotLegend::CBCustPosClick(TObject*) {
  if (Loading || !FLegend) return;
  FLegend->SetCustomPosition(CBCustPos->Checked());
  if (FLegend->CustomPosition()) {
    FLegend->SetResizeChart(false);
    const bool WasLoading = Loading;
    // The legend already has the new value, so the box is cleared with Loading set to keep
    // CBResizeChartClick from writing it a second time.
    Loading = true;
    TScopeGuard Cleared([&] { Loading = WasLoading; });
    CBResizeChart->SetChecked(false);
  }
  // Runs for both directions, after the legend has changed, because it reads CustomPosition from
  // the legend.
  EnablePositionControls();
}

void TFormPlotLegend::CBPosPercentClick(TObject*) {
  if (Loading || !FLegend) return;
  FLegend->SetPositionUnits(CBPosPercent->Checked() ? muPercent : muPixels);
  // The same two fields now stand for other numbers, so they are filled again. This must follow
  // SetPositionUnits, since the legend's units decide which pair is read.
  FillCustomPosition();
}

void TFormPlotLegend::ECustLeftChange(TObject*) {
  Integer V = 0;
  // Typing here counts only while the legend has a custom position; otherwise the legend keeps its
  // own placement. The units then decide whether the number is stored as pixels or as percent, as
  // in ECustTopChange.
  if (Loading || !FLegend || !FLegend->CustomPosition() || !UpDownEditValue(ECustLeft, UDLeft, V)) return;
  if (FLegend->PositionUnits() == muPixels) FLegend->SetLeft(V);
  else FLegend->SetLeftPercent(V);
}

void TFormPlotLegend::ECustTopChange(TObject*) {
  Integer V = 0;
  if (Loading || !FLegend || !FLegend->CustomPosition() || !UpDownEditValue(ECustTop, UDTop, V)) return;
  if (FLegend->PositionUnits() == muPixels) FLegend->SetTop(V);
  else FLegend->SetTopPercent(V);
}

void TFormPlotLegend::CBTitleVisibleClick(TObject*) {
  if (!Loading && FLegend) FLegend->Title()->SetVisible(CBTitleVisible->Checked());
}

void TFormPlotLegend::CBTextAlignChange(TObject*) {
  if (Loading || !FLegend) return;
  static const TAlignment ByIndex[] = {taLeftJustify, taCenter, taRightJustify};
  const Integer I = CBTextAlign->ItemIndex();
  // The range test keeps an index of -1, for no selection, from reading outside the table.
  if (I >= 0 && I <= 2) FLegend->Title()->SetTextAlignment(ByIndex[I]);
}

void TFormPlotLegend::MemoTextChange(TObject*) {
  if (Loading || !FLegend) return;
  // Lines stay apart by their carriage returns; a line feed left in would
  // make an empty line of its own.
  std::string Text = MemoText->Lines()->Text();
  // For example, "A\r\nB" becomes "A\rB": two lines with one separator between them.
  std::erase(Text, '\n');
  // The whole text is replaced on each change of the memo, not just the line being edited.
  FLegend->Title()->Text()->SetText(Text);
}

void TFormPlotLegend::PageControl1Change(TObject*) {
  // The title's inner page was placed while its tab was hidden: placed
  // again now that the tab shows.
  if (PageControl1->ActivePage() != TabTitle) return;
  // An inner page control without an active page needs nothing. Otherwise the page is hidden first
  // and made active again, so it is shown anew inside the visible tab.
  if (TTabSheet* Shown = PageControl2->ActivePage()) {
    Shown->SetVisible(false);
    PageControl2->SetActivePage(Shown);
  }
}

// Lists the handlers that are reached by name. Helpers such as FillCustomPosition and
// EnablePositionControls are absent because the code calls them directly.
void TFormPlotLegend::Publish(TPublisher<TFormPlotLegend>& P) {
  P.Field("PageControl1", &TFormPlotLegend::PageControl1);
  P.Field("TabSheet1", &TFormPlotLegend::TabSheet1);
  P.Field("CBShow", &TFormPlotLegend::CBShow);
  P.Field("CBInverted", &TFormPlotLegend::CBInverted);
  P.Field("Label1", &TFormPlotLegend::Label1);
  P.Field("CBLegendStyle", &TFormPlotLegend::CBLegendStyle);
  P.Field("Label2", &TFormPlotLegend::Label2);
  P.Field("CBLegStyle", &TFormPlotLegend::CBLegStyle);
  P.Field("BDivLines", &TFormPlotLegend::BDivLines);
  P.Field("Label3", &TFormPlotLegend::Label3);
  P.Field("EVertSpacing", &TFormPlotLegend::EVertSpacing);
  P.Field("UDVertSpacing", &TFormPlotLegend::UDVertSpacing);
  P.Field("CBFontColor", &TFormPlotLegend::CBFontColor);
  P.Field("CBCheckBoxes", &TFormPlotLegend::CBCheckBoxes);
  P.Field("TabSheet3", &TFormPlotLegend::TabSheet3);
  P.Field("CBResizeChart", &TFormPlotLegend::CBResizeChart);
  P.Field("Label4", &TFormPlotLegend::Label4);
  P.Field("SETopPos", &TFormPlotLegend::SETopPos);
  P.Field("UDTopPos", &TFormPlotLegend::UDTopPos);
  P.Field("Label5", &TFormPlotLegend::Label5);
  P.Field("SEMargin", &TFormPlotLegend::SEMargin);
  P.Field("UDMargin", &TFormPlotLegend::UDMargin);
  P.Field("RGPosition", &TFormPlotLegend::RGPosition);
  P.Field("GroupBox1", &TFormPlotLegend::GroupBox1);
  P.Field("CBCustPos", &TFormPlotLegend::CBCustPos);
  P.Field("CBPosPercent", &TFormPlotLegend::CBPosPercent);
  P.Field("Label6", &TFormPlotLegend::Label6);
  P.Field("ECustLeft", &TFormPlotLegend::ECustLeft);
  P.Field("UDLeft", &TFormPlotLegend::UDLeft);
  P.Field("Label7", &TFormPlotLegend::Label7);
  P.Field("ECustTop", &TFormPlotLegend::ECustTop);
  P.Field("UDTop", &TFormPlotLegend::UDTop);
  P.Field("TabSymbol", &TFormPlotLegend::TabSymbol);
  P.Field("TabTitle", &TFormPlotLegend::TabTitle);
  P.Field("PageControl2", &TFormPlotLegend::PageControl2);
  P.Field("TabSheet2", &TFormPlotLegend::TabSheet2);
  P.Field("Label8", &TFormPlotLegend::Label8);
  P.Field("MemoText", &TFormPlotLegend::MemoText);
  P.Field("Label9", &TFormPlotLegend::Label9);
  P.Field("CBTextAlign", &TFormPlotLegend::CBTextAlign);
  P.Field("CBTitleVisible", &TFormPlotLegend::CBTitleVisible);
  P.Method("FormCreate", &TFormPlotLegend::FormCreate);
  P.Method("FormShow", &TFormPlotLegend::FormShow);
  P.Method("CBShowClick", &TFormPlotLegend::CBShowClick);
  P.Method("CBInvertedClick", &TFormPlotLegend::CBInvertedClick);
  P.Method("CBResizeChartClick", &TFormPlotLegend::CBResizeChartClick);
  P.Method("CBFontColorClick", &TFormPlotLegend::CBFontColorClick);
  P.Method("CBLegendStyleChange", &TFormPlotLegend::CBLegendStyleChange);
  P.Method("CBLegStyleChange", &TFormPlotLegend::CBLegStyleChange);
  P.Method("CBCheckBoxesChange", &TFormPlotLegend::CBCheckBoxesChange);
  P.Method("EVertSpacingChange", &TFormPlotLegend::EVertSpacingChange);
  P.Method("SETopPosChange", &TFormPlotLegend::SETopPosChange);
  P.Method("SEMarginChange", &TFormPlotLegend::SEMarginChange);
  P.Method("RGPositionClick", &TFormPlotLegend::RGPositionClick);
  P.Method("CBCustPosClick", &TFormPlotLegend::CBCustPosClick);
  P.Method("CBPosPercentClick", &TFormPlotLegend::CBPosPercentClick);
  P.Method("ECustLeftChange", &TFormPlotLegend::ECustLeftChange);
  P.Method("ECustTopChange", &TFormPlotLegend::ECustTopChange);
  P.Method("CBTitleVisibleClick", &TFormPlotLegend::CBTitleVisibleClick);
  P.Method("CBTextAlignChange", &TFormPlotLegend::CBTextAlignChange);
  P.Method("MemoTextChange", &TFormPlotLegend::MemoTextChange);
  P.Method("PageControl1Change", &TFormPlotLegend::PageControl1Change);
}

// A null legend opens nothing. The chart is used only to find the owner form; all edits go to the
// legend passed in. The unique_ptr destroys the dialog when the function ends, also when ShowModal
// throws.
void EditChartLegend(TCustomChart* Chart, TChartLegend* Legend, const std::string& Caption) {
  if (!Legend) return;
  std::unique_ptr<TFormPlotLegend> Form(TFormPlotLegend::CreateForLegend(OwnerFormOf(Chart), Legend));
  Form->SetCaption(Caption);
  // Every change is made already: Escape just closes the dialog.
  Form->SetKeyPreview(true);
  TFormPlotLegend* Dialog = Form.get();
  // With key preview on, the form sees a key before the focused control does, so Escape works from
  // inside an edit field too. The lambda holds a plain pointer to the form, which is valid because
  // the form itself keeps the handler.
  Form->SetOnKeyDown(TKeyEvent([Dialog](TObject*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE) Dialog->Close();
  }));
  // Returns only once the dialog is closed, so the form outlives every event it handles.
  Form->ShowModal();
}
