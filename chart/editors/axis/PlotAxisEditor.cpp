/*
 * Edits the axes of a chart in place: the list picks EditedAxis, PageAxisChange fills the active
 * page from it, and the controls' change handlers write straight back to the axis. Loading is set
 * while a page is being filled, so that handlers called by the filling do not write;
 * UpdatingAutoBoxes does the same for the automatic boxes, whose handlers refill the page
 * themselves. A limit or an increment goes through a dialog of its own and is stored only on mrOk.
 * List positions match positions in the chart's Axes(): 0 to 5 are the built-in axes, custom axes
 * start at 6. ShowAxisEditor opens the form for one given axis.
 */
#include "chart/editors/axis/PlotAxisEditor.h"

#include "chart/editors/axis/PlotAxisDialogs.h"
#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/common/PlotFormatEditor.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/editors/common/PlotShapeEditors.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <memory>
#include <utility>

namespace {

// Halves to even, as the up-downs show whole positions.

const Double E = std::exp(1.0);

}  // namespace

// --- helpers --------------------------------------------------------------------------------

void FillAxisNames(TCustomAxisPanel* Chart, TStrings* Items, bool Depth) {
  // The order is a contract: SelectAxisInList and LBAxesClick turn list positions into axes by it.
  // The form passes Depth as true, which puts the first custom axis at 6, as in Axes().
  Items->Clear();
  for (const std::string* N : {&MsgLeftAxis, &MsgRightAxis, &MsgTopAxis, &MsgBottomAxis}) Items->Add(*N);
  if (Depth) {
    Items->Add(MsgDepthRight);
    Items->Add(MsgDepthTop);
  }
  if (!Chart) return;
  // Custom axes are numbered from 0, so the axis at position 6 is shown with the number 0 and the
  // one at 8 with 2.
  for (Integer I = 6; I < Chart->Axes()->Count(); ++I) Items->Add(MsgCustom + IntToStr(I - 6));
}

// The axis and both flags are set before FinishCreatingForm, so a handler that runs from there on
// finds its axis and a form that is still loading. Until that call takes over the form, the
// unique_ptr frees it if something throws.
TFormPlotAxis* TFormPlotAxis::CreateForAxis(TComponent* Owner, TChartAxis* Axis) {
  std::unique_ptr<TFormPlotAxis> Form(new TFormPlotAxis(Owner));
  Form->Loading = true;
  Form->UpdatingAutoBoxes = false;
  Form->EditedAxis = Axis;
  return FinishCreatingForm(std::move(Form));
}

TFormPlotAxis::~TFormPlotAxis() {
  // A host may have moved the page control away; it goes with the form.
  if (PageAxis && PageAxis->Parent() != this) PageAxis->SetParent(this);
}

TCustomAxisPanel* TFormPlotAxis::Chart() const { return EditedAxis ? EditedAxis->ParentChart() : nullptr; }

bool TFormPlotAxis::IsDateTimeAxis() { return EditedAxis && EditedAxis->HasDateTimeValues(); }

// The labels' scaling applied to a stored value: factor 2 and offset 10 show a stored 5 as 2 * (10
// + 5) = 30. A factor of 0 means no scaling. EditedAxis must not be null.
Double TFormPlotAxis::ShownValue(Double Stored) const {
  const Double F = EditedAxis->LabelValueFactor;
  return F == 0 ? Stored : F * (EditedAxis->LabelValueOffset + Stored);
}

// The inverse of ShownValue: with factor 2 and offset 10, a typed 30 is stored as 30 / 2 - 10 = 5.
// The test for 0 also keeps the division from dividing by zero.
Double TFormPlotAxis::StoredValue(Double Shown) const {
  const Double F = EditedAxis->LabelValueFactor;
  return F == 0 ? Shown : Shown / F - EditedAxis->LabelValueOffset;
}

// The gate in front of the whole-number edits: false while loading, without an axis, or while the
// text is no integer, such as an empty edit or a lone "-". After true the caller may use
// EditedAxis without a test of its own. The range of the number is not checked here.
bool TFormPlotAxis::EditValue(TEdit* Edit, Integer& Value) const {
  return !Loading && EditedAxis && TryStrToInt(Trim(Edit->Text()), Value);
}

// Loading stays set from here until PageAxisChange has filled the first page and clears it. The
// two font pages must exist by then, because FillTitle and FillLabels hand them the fonts of the
// axis.
void TFormPlotAxis::FormCreate(TObject*) {
  Loading = true;
  LabelsFontPage = CreateFontPage(TabLabelsText);
  TitleFontPage = CreateFontPage(TabTitleText);
}

void TFormPlotAxis::FormShow(TObject*) {
  if (!EditedAxis) return;
  // The names go in before SelectAxisInList, which can only select an entry that is there.
  FillAxisNames(Chart(), LBAxes->Items(), true);
  SelectAxisInList();
  CBShow->SetChecked(Chart()->AxisVisible());
  CBAxisBeh->SetChecked(Chart()->AxisBehind());
  PageAxis->SetActivePage(TabScales);
  PageControlLabels->SetActivePage(TabLabelsStyle);
  PageControlTitle->SetActivePage(TabTitleStyle);
  // Called directly so that the first page is filled whether or not setting the active page raised
  // a change event; it also clears Loading.
  PageAxisChange(this);
}

void TFormPlotAxis::SelectAxisInList() {
  TCustomAxisPanel* C = Chart();
  if (!C) return;
  // Same order as in FillAxisNames, so the index found here is the list position. An axis that is
  // none of these six is looked up in Axes(), whose positions from 6 on match the list.
  const TChartAxis* Fixed[] = {C->LeftAxis(), C->RightAxis(), C->TopAxis(),
                               C->BottomAxis(), C->DepthAxis(), C->DepthTopAxis()};
  Integer Index = -1;
  for (Integer I = 0; I < 6; ++I)
    if (Fixed[I] == EditedAxis) Index = I;
  if (Index < 0) Index = C->Axes()->IndexOf(EditedAxis);
  LBAxes->SetItemIndex(Index);
}

// Raised before the page switches: from here until PageAxisChange is done, the handlers write
// nothing to the axis.
void TFormPlotAxis::PageAxisChanging(TObject*, bool&) { Loading = true; }

// The one place that brings the form in line with EditedAxis; code that changes the axis or the
// page ends up here. Without an axis it returns at once and leaves Loading as it is.
void TFormPlotAxis::PageAxisChange(TObject*) {
  if (!EditedAxis) return;
  Loading = true;
  // Clears the flag also when filling throws; otherwise the form would go on ignoring the user's
  // input.
  TScopeGuard Done([this] { Loading = false; });
  // The pen buttons must follow the edited axis, so they are linked anew on each call, whichever
  // page is active.
  BAxisGrid->LinkPen(EditedAxis->Grid());
  BTickMinor->LinkPen(EditedAxis->MinorTicks());
  BTickInner->LinkPen(EditedAxis->TicksInner());
  BTickPen->LinkPen(EditedAxis->Ticks());
  BAxisPen->LinkPen(EditedAxis->Axis());
  BMinorGrid->LinkPen(EditedAxis->MinorGrid());
  TTabSheet* Page = PageAxis->ActivePage();
  // An inner page chosen while its tab was hidden shows again with the tab.
  for (TPageControl* Inner : {PageControlLabels, PageControlTitle})
    if (Inner->Parent() == Page)
      if (TTabSheet* Shown = Inner->ActivePage()) {
        Shown->SetVisible(false);
        Inner->SetActivePage(Shown);
      }
  // Only the active page is filled. The others may hold values of an earlier axis until they are
  // opened, which comes through here again.
  if (Page == TabScales) FillScales();
  else if (Page == TabTitle) FillTitle();
  else if (Page == TabLabels) FillLabels();
  else if (Page == TabTicks) FillTicks();
  else if (Page == TabMinorTicks) FillMinor();
  else if (Page == TabPositions) FillPositions();
  // Positions 0 to 5 are the built-in axes and cannot be deleted.
  BDelete->SetEnabled(LBAxes->ItemIndex() > 5);
  CBVisible->SetChecked(EditedAxis->Visible());
  CBLabelAlign->SetChecked(EditedAxis->LabelsAlign() == alDefault);
  // The label alignment can be changed for vertical axes other than the depth axes.
  CBLabelAlign->SetEnabled(!EditedAxis->Horizontal() && !EditedAxis->IsDepthAxis);
}

// --- filling --------------------------------------------------------------------------------

void TFormPlotAxis::FillScales() {
  // Also called by handlers after a change, when Loading is off, because one setting can move the
  // other values on the page.
  TChartAxis* A = EditedAxis;
  const bool DateTime = IsDateTimeAxis();
  LAxisIncre->SetCaption(FormatIncrement(this, DateTime, A->ExactDateTime(), A->AxisValuesFormat(), A->Increment()));
  // A date-time limit below 1 has no date part and shows as a time. A number goes through
  // ShownValue, so the caption agrees with what EditAxisLimit offers for editing.
  auto Limit = [&](Double V) {
    if (DateTime) return V >= 1 ? DateTimeToStr(V) : TimeToStr(V);
    return FormatFloat(A->AxisValuesFormat(), ShownValue(V));
  };
  LAxisMin->SetCaption(Limit(A->Minimum()));
  LAxisMax->SetCaption(Limit(A->Maximum()));
  // CBAutomaticClick and CBAutoMaxClick test this flag instead of Loading. They call FillScales
  // themselves, so without it setting the boxes here could recompute the range and come back into
  // this method.
  UpdatingAutoBoxes = true;
  {
    TScopeGuard Filled([this] { UpdatingAutoBoxes = false; });
    CBAutomatic->SetChecked(A->Automatic());
    CBAutoMax->SetChecked(A->AutomaticMaximum());
    CBAutoMin->SetChecked(A->AutomaticMinimum());
    UDMaxOff->SetPosition(static_cast<SmallInt>(A->MaximumOffset()));
    // The text is taken from the axis and not from the up-down, whose position is narrowed to
    // SmallInt.
    EMaxOff->SetText(IntToStr(A->MaximumOffset()));
    UDMinOff->SetPosition(static_cast<SmallInt>(A->MinimumOffset()));
    EMinOff->SetText(IntToStr(A->MinimumOffset()));
  }
  CBLogarithmic->SetChecked(A->Logarithmic());
  CBLogarithmic->SetEnabled(!A->IsDepthAxis);
  // An exact comparison works because LogEClick and ELogBaseChange store E itself rather than the
  // rounded number from the edit.
  LogE->SetChecked(A->LogarithmicBase() == E);
  ELogBase->SetText(FloatToStr(A->LogarithmicBase()));
  SpinEdit1->SetValue(A->SignedLogDecades);
  Edit3->SetText(FloatToStr(A->SignedLogThreshold));
  // Mode 1 takes the threshold in Edit3, otherwise the number of decades in SpinEdit1 counts; just
  // one of the two is enabled.
  CheckBox1->SetChecked(A->SignedLogMode == 1);
  CheckBox2->SetChecked(A->RoundAutoRange);
  Edit3->SetEnabled(CheckBox1->Checked());
  SpinEdit1->SetEnabled(!CheckBox1->Checked());
  GroupBox1->SetEnabled(CBLogarithmic->Checked());
  // Must follow the lines that set CBLogarithmic, since it reads both its check and its enabled
  // state.
  EnableBaseControls();
  CBInverted->SetChecked(A->Inverted());
  CBVisible->SetChecked(A->Visible());
}

void TFormPlotAxis::EnableBaseControls() {
  // The base can be edited only while the logarithmic box is ticked and available, so not for
  // depth axes, where FillScales disables that box.
  ELogBase->SetEnabled(CBLogarithmic->Checked() && CBLogarithmic->Enabled());
  LogE->SetEnabled(ELogBase->Enabled());
}

void TFormPlotAxis::FillTitle() {
  // Caption, angle, font and visibility belong to the title object, while the title size is a
  // property of the axis.
  TChartAxisTitle* T = EditedAxis->Title();
  ETitle->SetText(T->Caption());
  UDTitleAngle->SetPosition(static_cast<SmallInt>(T->Angle()));
  SETitleAngle->SetText(IntToStr(T->Angle()));
  UDTitleSize->SetPosition(static_cast<SmallInt>(EditedAxis->TitleSize()));
  SETitleSize->SetText(IntToStr(EditedAxis->TitleSize()));
  CBTitleVisible->SetChecked(T->Visible());
  TitleFontPage->SetFont(T->Font());
}

void TFormPlotAxis::FillLabels() {
  TChartAxis* A = EditedAxis;
  CBLabels->SetChecked(A->Labels());
  // The entries of the combo box must stand in the order of TAxisLabelStyle: the position is cast
  // from the enum here and back to it in CBLabelStyleChange.
  CBLabelStyle->SetItemIndex(static_cast<Integer>(A->LabelStyle()));
  CBOnAxis->SetChecked(A->LabelsOnAxis());
  CBRoundFirst->SetChecked(A->RoundFirstLabel());
  UDLabelsAngle->SetPosition(static_cast<SmallInt>(A->LabelsAngle()));
  SELabelsAngle->SetText(IntToStr(A->LabelsAngle()));
  UDSepar->SetPosition(static_cast<SmallInt>(A->LabelsSeparation()));
  SESepar->SetText(IntToStr(A->LabelsSeparation()));
  UDLabelsSize->SetPosition(static_cast<SmallInt>(A->LabelsSize()));
  SELabelsSize->SetText(IntToStr(A->LabelsSize()));
  CBMultiline->SetChecked(A->LabelsMultiLine());
  CBExpo->SetChecked(A->LabelsExponent());
  CBAlternate->SetChecked(A->LabelsAlternate());
  TStrings* Items = CBFormat->Items();
  // The formats on offer depend on the axis and its range, so the list is built anew each time.
  Items->Clear();
  std::string Text;
  if (IsDateTimeAxis()) {
    // The range decides which formats help: 0 to 7 spans a week and gets date formats, 0.5 to 0.75
    // spans six hours and gets time formats. A span of exactly one day still counts as time.
    const Double Span = A->Maximum() - A->Minimum();
    if (Span > 1) {
      for (const std::string& F : {FormatSettings.ShortDateFormat, FormatSettings.LongDateFormat, std::string("yyyy-mm-dd"),
                                   std::string("mm-dd-yyyy"), std::string("dd-mm-yyyy"), std::string("ddd"),
                                   std::string("dddd"), std::string("mmm"), std::string("mmmm")})
        Items->Add(F);
    } else {
      for (const std::string& F : {FormatSettings.ShortTimeFormat, FormatSettings.LongTimeFormat, std::string("hh:nn"),
                                   std::string("hh:nn:ss"), std::string("hh:nn:ss.zzz")})
        Items->Add(F);
    }
    LabelAxisFormat->SetCaption(MsgDateTimeFormat);
    // An axis without a format of its own shows the one that suits its span. This only fills the
    // control; nothing is stored until the user changes it.
    Text = A->DateTimeFormat().empty() ? DateTimeFormatFor(Span) : A->DateTimeFormat();
  } else {
    AddValueFormats(Items);
    LabelAxisFormat->SetCaption(MsgValuesFormat);
    // Number formats are kept with neutral separators and shown with local ones; CBFormatChange
    // converts them back.
    Text = NumberTextToLocal(A->AxisValuesFormat().empty() ? std::string("#,##0.###") : A->AxisValuesFormat());
  }
  // A format that is not among the presets is added, so the list always contains the current one.
  if (Items->IndexOf(Text) < 0) Items->Add(Text);
  CBFormat->SetText(Text);
  LabelsFontPage->SetFont(A->LabelsFont());
}

void TFormPlotAxis::FillTicks() {
  TChartAxis* A = EditedAxis;
  UDAxisTickLength->SetPosition(static_cast<SmallInt>(A->TickLength()));
  SEAxisTickLength->SetText(IntToStr(A->TickLength()));
  UDInnerTicksLength->SetPosition(static_cast<SmallInt>(A->TickInnerLength()));
  SEInnerTicksLength->SetText(IntToStr(A->TickInnerLength()));
  CBTickOnLabels->SetChecked(A->TickOnLabelsOnly());
  CBGridCentered->SetChecked(A->GridCentered());
  // The grid's Z position may have a fraction and the up-down holds whole numbers. The edit
  // repeats the up-down's position, so both show the same value.
  UDGridZ->SetPosition(static_cast<SmallInt>(RoundInt(A->Grid()->ZPosition())));
  Edit2->SetText(IntToStr(UDGridZ->Position()));
}

void TFormPlotAxis::FillMinor() {
  // Length and count are both written back by SEAxisTickLengthChange, which tells the edits apart
  // by sender.
  UDAxisMinorTickLen->SetPosition(static_cast<SmallInt>(EditedAxis->MinorTickLength()));
  SEAxisMinorTickLen->SetText(IntToStr(EditedAxis->MinorTickLength()));
  UDMinorCount->SetPosition(static_cast<SmallInt>(EditedAxis->MinorTickCount()));
  SEMinorCount->SetText(IntToStr(EditedAxis->MinorTickCount()));
}

void TFormPlotAxis::FillPositions() {
  TChartAxis* A = EditedAxis;
  // Pairs and Values run in parallel, so a position added to one needs its entry at the same index
  // in the other.
  const std::pair<TUpDown*, TEdit*> Pairs[] = {{UDPos, EPos}, {UDStart, EStart}, {UDEnd, EEnd}, {UDZ, Edit1}};
  const Double Values[] = {A->PositionPercent(), A->StartPosition(), A->EndPosition(), A->ZPosition()};
  for (Integer I = 0; I < 4; ++I) {
    // The controls show whole numbers: 33.4 appears as 33. As Loading is set during filling, the
    // axis keeps its 33.4 until the user edits the value.
    Pairs[I].first->SetPosition(static_cast<SmallInt>(RoundInt(Values[I])));
    Pairs[I].second->SetText(IntToStr(Pairs[I].first->Position()));
  }
  CBPosUnits->SetItemIndex(static_cast<Integer>(A->PositionUnits()));
  CBOtherSide->SetChecked(A->OtherSide());
  CBHorizAxis->SetChecked(A->Horizontal());
  // Side and direction can be changed for custom axes only; CBHorizAxisClick checks the position
  // once more.
  const bool Custom = LBAxes->ItemIndex() > 5;
  CBOtherSide->SetEnabled(Custom);
  CBHorizAxis->SetEnabled(Custom);
}

// --- handlers -------------------------------------------------------------------------------

void TFormPlotAxis::CBAutomaticClick(TObject*) {
  // Ticking the box computes the range at once. Clearing it makes both ends manual, so neither
  // stays automatic behind the cleared box. The refill then brings the two single boxes and the
  // limits in line.
  if (UpdatingAutoBoxes || !EditedAxis) return;
  EditedAxis->SetAutomatic(CBAutomatic->Checked());
  if (CBAutomatic->Checked()) {
    EditedAxis->ComputeAutoRange();
  } else {
    EditedAxis->SetAutomaticMaximum(false);
    EditedAxis->SetAutomaticMinimum(false);
  }
  FillScales();
}

// Serves both boxes: a sender other than CBAutoMax means the minimum. EditAxisLimit calls it too,
// passing the box of the limit just typed.
void TFormPlotAxis::CBAutoMaxClick(TObject* Sender) {
  if (UpdatingAutoBoxes || !EditedAxis) return;
  if (Sender == CBAutoMax) EditedAxis->SetAutomaticMaximum(CBAutoMax->Checked());
  else EditedAxis->SetAutomaticMinimum(CBAutoMin->Checked());
  EditedAxis->ComputeAutoRange();
  FillScales();
}

// Shared by the maximum and the minimum button. The limit is offered as the labels show it: with
// factor 2 and offset 10 a stored 5 appears as 30, and a typed 40 is stored as 40 / 2 - 10 = 10.
// Date-time limits are not scaled. Leaving the dialog without mrOk changes nothing.
void TFormPlotAxis::EditAxisLimit(const std::string& Word, TCheckBox* AutoBox, bool IsMaximum) {
  if (!EditedAxis) return;
  std::unique_ptr<TAxisMaxMin> Dialog(CreateForm<TAxisMaxMin>(this));
  auto* C = dynamic_cast<TCustomChart*>(Chart());
  Dialog->SetCaption(Word + " " + (C ? C->AxisTitleOrName(EditedAxis) : std::string()));
  Dialog->DateTimeMode = IsDateTimeAxis();
  const Double Stored = IsMaximum ? EditedAxis->Maximum() : EditedAxis->Minimum();
  Dialog->LimitValue = Dialog->DateTimeMode ? Stored : ShownValue(Stored);
  if (Dialog->ShowModal() != mrOk) return;
  const Double V = Dialog->DateTimeMode ? Dialog->LimitValue : StoredValue(Dialog->LimitValue);
  if (IsMaximum) EditedAxis->SetMaximum(V);
  else EditedAxis->SetMinimum(V);
  // A typed limit makes this end manual, otherwise computing the automatic range could replace it.
  // The handler is called directly as well, because setting a box that is already clear need not
  // raise a click.
  AutoBox->SetChecked(false);
  CBAutoMaxClick(AutoBox);
  FillScales();
}

void TFormPlotAxis::BAxisMaxClick(TObject*) { EditAxisLimit(MsgMaximum, CBAutoMax, true); }
void TFormPlotAxis::BAxisMinClick(TObject*) { EditAxisLimit(MsgMinimum, CBAutoMin, false); }

void TFormPlotAxis::EditAxisIncrement() {
  if (!EditedAxis) return;
  std::unique_ptr<TAxisIncrement> Dialog(CreateForm<TAxisIncrement>(this));
  auto* C = dynamic_cast<TCustomChart*>(Chart());
  Dialog->SetCaption(Format(MsgDesiredSIncrement, {C ? C->AxisTitleOrName(EditedAxis) : std::string()}));
  // An increment is a difference, so the offset drops out and only the size of the factor counts:
  // with factor -2 a stored 5 is offered as 10, and a typed 20 is stored as 10. A factor of 0
  // becomes 1, so the division below is defined.
  const Double Scale = EditedAxis->LabelValueFactor == 0 ? 1 : std::fabs(EditedAxis->LabelValueFactor);
  Dialog->DateTimeMode = IsDateTimeAxis();
  Dialog->ExactSteps = EditedAxis->ExactDateTime();
  Dialog->IncrementValue = Scale * EditedAxis->Increment();
  // Looked up from the value the dialog will show; 27 when it is no standard step, which makes the
  // dialog open on the custom text.
  Dialog->StepIndex = static_cast<Byte>(FindDateTimeStep(Dialog->IncrementValue));
  if (Dialog->ShowModal() != mrOk) return;
  EditedAxis->SetIncrement(Dialog->IncrementValue / Scale);
  EditedAxis->SetExactDateTime(Dialog->ExactSteps);
  FillScales();
}

void TFormPlotAxis::BIncreClick(TObject*) { EditAxisIncrement(); }

void TFormPlotAxis::CBLogarithmicClick(TObject*) {
  if (Loading || !EditedAxis) return;
  // Runs on both ways out, so the base controls and the group follow the box as it finally stands,
  // also after the failure path has cleared it.
  TScopeGuard Follow([this] {
    EnableBaseControls();
    GroupBox1->SetEnabled(CBLogarithmic->Checked());
  });
  try {
    EditedAxis->SetLogarithmic(CBLogarithmic->Checked());
  } catch (...) {
    // If the axis refuses the logarithmic scale, it goes back to linear and the box is cleared to
    // match. Loading keeps that clearing from calling this handler again, and the earlier flag is
    // put back before the exception goes on to the caller.
    EditedAxis->SetLogarithmic(false);
    const bool WasLoading = Loading;
    Loading = true;
    CBLogarithmic->SetChecked(false);
    Loading = WasLoading;
    throw;
  }
}

void TFormPlotAxis::ELogBaseChange(TObject*) {
  if (Loading || !EditedAxis) return;
  Double Base = EditedAxis->LogarithmicBase();
  // A text that is not a number yet leaves the base of the axis alone while the user types.
  if (!TryStrToFloat(Trim(ELogBase->Text()), Base)) return;
  // Only a finite positive base other than 1 gives logarithms.
  if (!std::isfinite(Base) || Base <= 0 || Base == 1) return;
  if (LogE->Checked() && std::fabs(Base - E) < 1e-12) Base = E;  // the text of e stands for e itself
  EditedAxis->SetLogarithmicBase(Base);
  // Typing another base clears LogE and enables it again. While it is ticked it is disabled, so a
  // different base is the way to leave e.
  LogE->SetChecked(Base == E);
  LogE->SetEnabled(!LogE->Checked());
}

// Only ticking does something. The edit gets e rounded to the decimals of the format, which
// ELogBaseChange recognises as e; the base is then set from the constant itself.
void TFormPlotAxis::LogEClick(TObject*) {
  if (Loading || !EditedAxis || !LogE->Checked()) return;
  ELogBase->SetText(FormatFloat("0.##############", E));
  EditedAxis->SetLogarithmicBase(E);
  LogE->SetEnabled(false);
}

void TFormPlotAxis::SpinEdit1Change(TObject*) {
  // An emptied edit is a number about to be typed, not a zero.
  if (Loading || !EditedAxis || Trim(SpinEdit1->Text()).empty()) return;
  EditedAxis->SignedLogDecades = SpinEdit1->Value();
  // The setting is a plain field that updates nothing by itself, so a logarithmic axis needs the
  // refresh. A linear axis just keeps it for when it turns logarithmic.
  if (EditedAxis->Logarithmic()) EditedAxis->RefreshRange();
}

void TFormPlotAxis::CheckBox1Click(TObject*) {
  // Enabling comes before the Loading test, so the two inputs match the box also when the page is
  // being filled.
  Edit3->SetEnabled(CheckBox1->Checked());
  SpinEdit1->SetEnabled(!CheckBox1->Checked());
  if (Loading || !EditedAxis) return;
  EditedAxis->SignedLogMode = CheckBox1->Checked() ? 1 : 0;
  if (EditedAxis->Logarithmic()) EditedAxis->RefreshRange();
}

void TFormPlotAxis::Edit3Change(TObject*) {
  // The focus test lets only the user's typing through: FillScales sets this text too, at times
  // with Loading off.
  if (Loading || !EditedAxis || !Edit3->Focused()) return;
  // A text on its way to a number ("-", "1e") is no error yet.
  Double V = 0;
  if (!TryStrToFloat(Trim(Edit3->Text()), V)) return;
  // The threshold must lie between 0 and the larger absolute limit, both excluded: for an axis
  // from -100 to 50 that limit is 100, so 10 is taken and 100 is not. A refused text stays in the
  // edit and the axis keeps its old threshold.
  const Double Limit = std::max(std::fabs(EditedAxis->Maximum()), std::fabs(EditedAxis->Minimum()));
  if (!(V > 0 && V < Limit)) return;
  EditedAxis->SignedLogThreshold = V;
  if (EditedAxis->Logarithmic()) EditedAxis->RefreshRange();
}

void TFormPlotAxis::CheckBox2Click(TObject*) {
  if (Loading || !EditedAxis) return;
  // The field does nothing on its own, so the steps follow by hand and in this order: the range
  // with the new rounding, the scale functions for that range, then the repaint.
  EditedAxis->RoundAutoRange = CheckBox2->Checked();
  EditedAxis->ComputeAutoRange();
  EditedAxis->ChooseScaleFunctions();
  if (TCustomAxisPanel* C = Chart()) C->InvalidateWindow();
}

void TFormPlotAxis::CBInvertedClick(TObject*) {
  if (!Loading && EditedAxis) EditedAxis->SetInverted(CBInverted->Checked());
}

void TFormPlotAxis::CBVisibleClick(TObject*) {
  if (!Loading && EditedAxis) EditedAxis->SetVisible(CBVisible->Checked());
}

void TFormPlotAxis::EMinOffChange(TObject*) {
  Integer V = 0;
  if (EditValue(EMinOff, V)) EditedAxis->SetMinimumOffset(V);
}

void TFormPlotAxis::EMaxOffChange(TObject*) {
  Integer V = 0;
  if (EditValue(EMaxOff, V)) EditedAxis->SetMaximumOffset(V);
}

void TFormPlotAxis::ETitleChange(TObject*) {
  if (!Loading && EditedAxis) EditedAxis->Title()->SetCaption(ETitle->Text());
}

void TFormPlotAxis::SETitleAngleChange(TObject*) {
  Integer V = 0;
  if (EditValue(SETitleAngle, V)) EditedAxis->Title()->SetAngle(V);
}

void TFormPlotAxis::SETitleSizeChange(TObject*) {
  Integer V = 0;
  if (EditValue(SETitleSize, V)) EditedAxis->SetTitleSize(V);
}

void TFormPlotAxis::CBTitleVisibleClick(TObject*) {
  if (!Loading && EditedAxis) EditedAxis->Title()->SetVisible(CBTitleVisible->Checked());
}

// One handler for the labels' check boxes.
void TFormPlotAxis::CBLabelsClick(TObject* Sender) {
  // The sender picks the property. A check box that is not listed here has no effect, so a new one
  // needs its own branch.
  if (Loading || !EditedAxis) return;
  TChartAxis* A = EditedAxis;
  if (Sender == CBLabels) A->SetLabels(CBLabels->Checked());
  else if (Sender == CBOnAxis) A->SetLabelsOnAxis(CBOnAxis->Checked());
  else if (Sender == CBRoundFirst) A->SetRoundFirstLabel(CBRoundFirst->Checked());
  else if (Sender == CBMultiline) A->SetLabelsMultiLine(CBMultiline->Checked());
  else if (Sender == CBExpo) A->SetLabelsExponent(CBExpo->Checked());
  else if (Sender == CBAlternate) A->SetLabelsAlternate(CBAlternate->Checked());
}

void TFormPlotAxis::SELabelsAngleChange(TObject*) {
  Integer V = 0;
  if (EditValue(SELabelsAngle, V)) EditedAxis->SetLabelsAngle(V);
}

void TFormPlotAxis::SELabelsSizeChange(TObject*) {
  Integer V = 0;
  if (EditValue(SELabelsSize, V)) EditedAxis->SetLabelsSize(V);
}

void TFormPlotAxis::SESeparChange(TObject*) {
  Integer V = 0;
  if (EditValue(SESepar, V)) EditedAxis->SetLabelsSeparation(V);
}

void TFormPlotAxis::CBLabelStyleChange(TObject*) {
  // A combo box without a selection has index -1, which must not be cast to a label style.
  if (!Loading && EditedAxis && CBLabelStyle->ItemIndex() >= 0)
    EditedAxis->SetLabelStyle(static_cast<TAxisLabelStyle>(CBLabelStyle->ItemIndex()));
}

void TFormPlotAxis::CBLabelAlignClick(TObject*) {
  // Clearing the box means alOpposite; PageAxisChange ticks it again only for alDefault.
  if (!Loading && EditedAxis) EditedAxis->SetLabelsAlign(CBLabelAlign->Checked() ? alDefault : alOpposite);
}

// A date-time format is stored as typed. A number format is converted to neutral separators first,
// the reverse of what FillLabels does for display.
void TFormPlotAxis::CBFormatChange(TObject*) {
  if (Loading || !EditedAxis) return;
  if (IsDateTimeAxis()) EditedAxis->SetDateTimeFormat(CBFormat->Text());
  else EditedAxis->SetAxisValuesFormat(NumberTextToNeutral(CBFormat->Text()));
}

void TFormPlotAxis::Button1Click(TObject*) {
  if (!EditedAxis) return;
  CBFormat->SetText(EditNumberFormat(this, CBFormat->Text(), IsDateTimeAxis()));
  // The chosen format must reach the axis even if setting the text raised no change event, so the
  // handler is called by hand with Loading off. The flag then gets its earlier value back.
  const bool WasLoading = Loading;
  Loading = false;
  CBFormatChange(CBFormat);
  Loading = WasLoading;
}

// One handler for the tick and minor tick lengths and the minor count.
void TFormPlotAxis::SEAxisTickLengthChange(TObject* Sender) {
  auto* Edit = dynamic_cast<TEdit*>(Sender);
  Integer V = 0;
  // A sender that is no edit, or a text that is no whole number, changes nothing.
  if (!Edit || !EditValue(Edit, V)) return;
  if (Edit == SEAxisTickLength) EditedAxis->SetTickLength(V);
  else if (Edit == SEInnerTicksLength) EditedAxis->SetTickInnerLength(V);
  else if (Edit == SEAxisMinorTickLen) EditedAxis->SetMinorTickLength(V);
  else if (Edit == SEMinorCount) EditedAxis->SetMinorTickCount(V);
}

void TFormPlotAxis::CBTickOnLabelsClick(TObject*) {
  if (!Loading && EditedAxis) EditedAxis->SetTickOnLabelsOnly(CBTickOnLabels->Checked());
}

void TFormPlotAxis::CBGridCenteredClick(TObject*) {
  if (!Loading && EditedAxis) EditedAxis->SetGridCentered(CBGridCentered->Checked());
}

void TFormPlotAxis::Edit2Change(TObject*) {
  Integer V = 0;
  if (EditValue(Edit2, V)) EditedAxis->Grid()->SetZPosition(V);
}

void TFormPlotAxis::EPosChange(TObject* Sender) {
  Integer V = 0;
  // The sender is tested before the text is parsed, so V can only come from the edit that changed.
  if (Sender == EPos && EditValue(EPos, V)) EditedAxis->SetPositionPercent(V);
  else if (Sender == Edit1 && EditValue(Edit1, V)) EditedAxis->SetZPosition(V);
}

// The start must stay below the end. With an end of 50, typing 30 is stored, while 50 or 60 is
// refused and the edit returns to the start the axis still has.
void TFormPlotAxis::EStartChange(TObject*) {
  Integer V = 0;
  if (!EditValue(EStart, V)) return;
  if (V < EditedAxis->EndPosition()) {
    EditedAxis->SetStartPosition(V);
    return;
  }
  const bool WasLoading = Loading;
  // Writing the old value back would call this handler again; Loading stops that.
  Loading = true;
  UDStart->SetPosition(static_cast<SmallInt>(RoundInt(EditedAxis->StartPosition())));
  EStart->SetText(IntToStr(UDStart->Position()));
  Loading = WasLoading;
}

// The mirror of EStartChange: the end must lie above the start, so an equal value is refused as
// well.
void TFormPlotAxis::EEndChange(TObject*) {
  Integer V = 0;
  if (!EditValue(EEnd, V)) return;
  if (V > EditedAxis->StartPosition()) {
    EditedAxis->SetEndPosition(V);
    return;
  }
  const bool WasLoading = Loading;
  // As for the start, the stored value is put back with Loading set, so that the edit's change
  // event does nothing.
  Loading = true;
  UDEnd->SetPosition(static_cast<SmallInt>(RoundInt(EditedAxis->EndPosition())));
  EEnd->SetText(IntToStr(UDEnd->Position()));
  Loading = WasLoading;
}

void TFormPlotAxis::CBPosUnitsChange(TObject*) {
  // As with the label style, the list order must match the enum, and -1 for no selection is left
  // out.
  if (!Loading && EditedAxis && CBPosUnits->ItemIndex() >= 0)
    EditedAxis->SetPositionUnits(static_cast<TPlotUnits>(CBPosUnits->ItemIndex()));
}

void TFormPlotAxis::CBOtherSideClick(TObject*) {
  if (!Loading && EditedAxis) EditedAxis->SetOtherSide(CBOtherSide->Checked());
}

void TFormPlotAxis::CBHorizAxisClick(TObject*) {
  // Positions below 6 are built-in axes, whose direction is fixed here; the disabled check box is
  // not relied on alone.
  if (Loading || !EditedAxis || !Chart() || Chart()->Axes()->IndexOf(EditedAxis) < 6) return;
  EditedAxis->SetHorizontal(CBHorizAxis->Checked());
  // Raised after the axis has its new direction, so a listener sees the final state. The event may
  // be unassigned.
  if (OnChangeHorizontal) OnChangeHorizontal(EditedAxis);
}

void TFormPlotAxis::CBShowClick(TObject* Sender) {
  // Both settings belong to the chart and not to the edited axis, so they hold for its axes
  // together.
  if (Loading || !Chart()) return;
  if (Sender == CBShow) Chart()->SetAxisVisible(CBShow->Checked());
  else Chart()->SetAxisBehind(CBAxisBeh->Checked());
}

void TFormPlotAxis::LBAxesClick(TObject*) {
  TCustomAxisPanel* C = Chart();
  const Integer I = LBAxes->ItemIndex();
  if (!C || I < 0) return;
  TChartAxis* Fixed[] = {C->LeftAxis(), C->RightAxis(), C->TopAxis(), C->BottomAxis(), C->DepthAxis(), C->DepthTopAxis()};
  // Positions below 6 go through the array, which has the order of FillAxisNames; from 6 on the
  // list position is the index in Axes(). No selection and a missing chart were ruled out above.
  EditedAxis = I < 6 ? Fixed[I] : C->Axes()->AxisAt(I);
  Loading = true;
  PageAxisChange(this);
}

void TFormPlotAxis::BAddClick(TObject*) {
  TCustomAxisPanel* C = Chart();
  if (!C) return;
  // The axis is created with the chart's custom axes as its collection. The names are filled in
  // before it is selected, since its list entry does not exist until then.
  EditedAxis = new TChartAxis(C->CustomAxes());
  FillAxisNames(C, LBAxes->Items(), true);
  SelectAxisInList();
  Loading = true;
  PageAxisChange(this);
}

void TFormPlotAxis::BDeleteClick(TObject*) {
  TCustomAxisPanel* C = Chart();
  const Integer I = LBAxes->ItemIndex();
  // Built-in axes are refused here as well as by the disabled button.
  if (!C || I <= 5) return;
  TChartAxis* Doomed = EditedAxis;
  // The pointer is cleared before the axis is destroyed, so a handler running meanwhile finds no
  // axis instead of a dying one. Chart() answers null from here on, which is why the chart was
  // fetched first.
  EditedAxis = nullptr;
  delete Doomed;
  LBAxes->Items()->Delete(I);
  LBAxes->SetItemIndex(I - 1);
  // LBAxesClick finds the chart through EditedAxis and would return at once if it were null; any
  // axis of the chart will do.
  EditedAxis = C->Axes()->AxisAt(0);  // replaced at once by the list click
  LBAxesClick(LBAxes);
}

// Controls and handlers are registered under text names. The compiler does not compare them with
// the members, so a renamed member needs its text checked by hand.
void TFormPlotAxis::Publish(TPublisher<TFormPlotAxis>& P) {
  P.Field("Panel1", &TFormPlotAxis::Panel1);
  P.Field("Label5", &TFormPlotAxis::Label5);
  P.Field("CBShow", &TFormPlotAxis::CBShow);
  P.Field("CBAxisBeh", &TFormPlotAxis::CBAxisBeh);
  P.Field("LBAxes", &TFormPlotAxis::LBAxes);
  P.Field("BAdd", &TFormPlotAxis::BAdd);
  P.Field("BDelete", &TFormPlotAxis::BDelete);
  P.Field("Splitter1", &TFormPlotAxis::Splitter1);
  P.Field("PageAxis", &TFormPlotAxis::PageAxis);
  P.Field("TabScales", &TFormPlotAxis::TabScales);
  P.Field("CBAutomatic", &TFormPlotAxis::CBAutomatic);
  P.Field("CBVisible", &TFormPlotAxis::CBVisible);
  P.Field("CBInverted", &TFormPlotAxis::CBInverted);
  P.Field("CBLogarithmic", &TFormPlotAxis::CBLogarithmic);
  P.Field("Label9", &TFormPlotAxis::Label9);
  P.Field("ELogBase", &TFormPlotAxis::ELogBase);
  P.Field("LogE", &TFormPlotAxis::LogE);
  P.Field("Label8", &TFormPlotAxis::Label8);
  P.Field("LAxisIncre", &TFormPlotAxis::LAxisIncre);
  P.Field("BIncre", &TFormPlotAxis::BIncre);
  P.Field("GroupBox1", &TFormPlotAxis::GroupBox1);
  P.Field("Label10", &TFormPlotAxis::Label10);
  P.Field("SpinEdit1", &TFormPlotAxis::SpinEdit1);
  P.Field("Edit3", &TFormPlotAxis::Edit3);
  P.Field("CheckBox1", &TFormPlotAxis::CheckBox1);
  P.Field("CheckBox2", &TFormPlotAxis::CheckBox2);
  P.Field("PageControl2", &TFormPlotAxis::PageControl2);
  P.Field("TabMin", &TFormPlotAxis::TabMin);
  P.Field("LAxisMin", &TFormPlotAxis::LAxisMin);
  P.Field("CBAutoMin", &TFormPlotAxis::CBAutoMin);
  P.Field("BAxisMin", &TFormPlotAxis::BAxisMin);
  P.Field("Label11", &TFormPlotAxis::Label11);
  P.Field("EMinOff", &TFormPlotAxis::EMinOff);
  P.Field("UDMinOff", &TFormPlotAxis::UDMinOff);
  P.Field("TabMax", &TFormPlotAxis::TabMax);
  P.Field("LAxisMax", &TFormPlotAxis::LAxisMax);
  P.Field("CBAutoMax", &TFormPlotAxis::CBAutoMax);
  P.Field("BAxisMax", &TFormPlotAxis::BAxisMax);
  P.Field("Label12", &TFormPlotAxis::Label12);
  P.Field("EMaxOff", &TFormPlotAxis::EMaxOff);
  P.Field("UDMaxOff", &TFormPlotAxis::UDMaxOff);
  P.Field("TabTitle", &TFormPlotAxis::TabTitle);
  P.Field("PageControlTitle", &TFormPlotAxis::PageControlTitle);
  P.Field("TabTitleStyle", &TFormPlotAxis::TabTitleStyle);
  P.Field("Label1", &TFormPlotAxis::Label1);
  P.Field("ETitle", &TFormPlotAxis::ETitle);
  P.Field("Label2", &TFormPlotAxis::Label2);
  P.Field("SETitleAngle", &TFormPlotAxis::SETitleAngle);
  P.Field("UDTitleAngle", &TFormPlotAxis::UDTitleAngle);
  P.Field("Label3", &TFormPlotAxis::Label3);
  P.Field("SETitleSize", &TFormPlotAxis::SETitleSize);
  P.Field("UDTitleSize", &TFormPlotAxis::UDTitleSize);
  P.Field("CBTitleVisible", &TFormPlotAxis::CBTitleVisible);
  P.Field("TabTitleText", &TFormPlotAxis::TabTitleText);
  P.Field("TabLabels", &TFormPlotAxis::TabLabels);
  P.Field("PageControlLabels", &TFormPlotAxis::PageControlLabels);
  P.Field("TabLabelsStyle", &TFormPlotAxis::TabLabelsStyle);
  P.Field("CBLabels", &TFormPlotAxis::CBLabels);
  P.Field("CBMultiline", &TFormPlotAxis::CBMultiline);
  P.Field("CBOnAxis", &TFormPlotAxis::CBOnAxis);
  P.Field("CBRoundFirst", &TFormPlotAxis::CBRoundFirst);
  P.Field("CBAlternate", &TFormPlotAxis::CBAlternate);
  P.Field("Label4", &TFormPlotAxis::Label4);
  P.Field("SELabelsSize", &TFormPlotAxis::SELabelsSize);
  P.Field("UDLabelsSize", &TFormPlotAxis::UDLabelsSize);
  P.Field("Label6", &TFormPlotAxis::Label6);
  P.Field("SELabelsAngle", &TFormPlotAxis::SELabelsAngle);
  P.Field("UDLabelsAngle", &TFormPlotAxis::UDLabelsAngle);
  P.Field("Label7", &TFormPlotAxis::Label7);
  P.Field("SESepar", &TFormPlotAxis::SESepar);
  P.Field("UDSepar", &TFormPlotAxis::UDSepar);
  P.Field("Label13", &TFormPlotAxis::Label13);
  P.Field("CBLabelStyle", &TFormPlotAxis::CBLabelStyle);
  P.Field("TabLabFormat", &TFormPlotAxis::TabLabFormat);
  P.Field("LabelAxisFormat", &TFormPlotAxis::LabelAxisFormat);
  P.Field("CBFormat", &TFormPlotAxis::CBFormat);
  P.Field("Button1", &TFormPlotAxis::Button1);
  P.Field("CBExpo", &TFormPlotAxis::CBExpo);
  P.Field("CBLabelAlign", &TFormPlotAxis::CBLabelAlign);
  P.Field("TabLabelsText", &TFormPlotAxis::TabLabelsText);
  P.Field("TabTicks", &TFormPlotAxis::TabTicks);
  P.Field("BAxisPen", &TFormPlotAxis::BAxisPen);
  P.Field("BTickPen", &TFormPlotAxis::BTickPen);
  P.Field("BTickInner", &TFormPlotAxis::BTickInner);
  P.Field("BAxisGrid", &TFormPlotAxis::BAxisGrid);
  P.Field("Label14", &TFormPlotAxis::Label14);
  P.Field("SEAxisTickLength", &TFormPlotAxis::SEAxisTickLength);
  P.Field("UDAxisTickLength", &TFormPlotAxis::UDAxisTickLength);
  P.Field("Label15", &TFormPlotAxis::Label15);
  P.Field("SEInnerTicksLength", &TFormPlotAxis::SEInnerTicksLength);
  P.Field("UDInnerTicksLength", &TFormPlotAxis::UDInnerTicksLength);
  P.Field("CBTickOnLabels", &TFormPlotAxis::CBTickOnLabels);
  P.Field("CBGridCentered", &TFormPlotAxis::CBGridCentered);
  P.Field("Label16", &TFormPlotAxis::Label16);
  P.Field("Edit2", &TFormPlotAxis::Edit2);
  P.Field("UDGridZ", &TFormPlotAxis::UDGridZ);
  P.Field("TabMinorTicks", &TFormPlotAxis::TabMinorTicks);
  P.Field("BTickMinor", &TFormPlotAxis::BTickMinor);
  P.Field("BMinorGrid", &TFormPlotAxis::BMinorGrid);
  P.Field("Label17", &TFormPlotAxis::Label17);
  P.Field("SEAxisMinorTickLen", &TFormPlotAxis::SEAxisMinorTickLen);
  P.Field("UDAxisMinorTickLen", &TFormPlotAxis::UDAxisMinorTickLen);
  P.Field("Label18", &TFormPlotAxis::Label18);
  P.Field("SEMinorCount", &TFormPlotAxis::SEMinorCount);
  P.Field("UDMinorCount", &TFormPlotAxis::UDMinorCount);
  P.Field("TabPositions", &TFormPlotAxis::TabPositions);
  P.Field("Label19", &TFormPlotAxis::Label19);
  P.Field("EPos", &TFormPlotAxis::EPos);
  P.Field("UDPos", &TFormPlotAxis::UDPos);
  P.Field("Label20", &TFormPlotAxis::Label20);
  P.Field("EStart", &TFormPlotAxis::EStart);
  P.Field("UDStart", &TFormPlotAxis::UDStart);
  P.Field("Label21", &TFormPlotAxis::Label21);
  P.Field("EEnd", &TFormPlotAxis::EEnd);
  P.Field("UDEnd", &TFormPlotAxis::UDEnd);
  P.Field("Label22", &TFormPlotAxis::Label22);
  P.Field("Edit1", &TFormPlotAxis::Edit1);
  P.Field("UDZ", &TFormPlotAxis::UDZ);
  P.Field("Label23", &TFormPlotAxis::Label23);
  P.Field("CBPosUnits", &TFormPlotAxis::CBPosUnits);
  P.Field("CBOtherSide", &TFormPlotAxis::CBOtherSide);
  P.Field("CBHorizAxis", &TFormPlotAxis::CBHorizAxis);
  P.Method("PageAxisChange", &TFormPlotAxis::PageAxisChange);
  P.Method("FormCreate", &TFormPlotAxis::FormCreate);
  P.Method("FormShow", &TFormPlotAxis::FormShow);
  P.Method("PageAxisChanging", &TFormPlotAxis::PageAxisChanging);
  P.Method("CBAutomaticClick", &TFormPlotAxis::CBAutomaticClick);
  P.Method("CBAutoMaxClick", &TFormPlotAxis::CBAutoMaxClick);
  P.Method("BAxisMaxClick", &TFormPlotAxis::BAxisMaxClick);
  P.Method("BAxisMinClick", &TFormPlotAxis::BAxisMinClick);
  P.Method("BIncreClick", &TFormPlotAxis::BIncreClick);
  P.Method("CBLogarithmicClick", &TFormPlotAxis::CBLogarithmicClick);
  P.Method("ELogBaseChange", &TFormPlotAxis::ELogBaseChange);
  P.Method("LogEClick", &TFormPlotAxis::LogEClick);
  P.Method("SpinEdit1Change", &TFormPlotAxis::SpinEdit1Change);
  P.Method("CheckBox1Click", &TFormPlotAxis::CheckBox1Click);
  P.Method("Edit3Change", &TFormPlotAxis::Edit3Change);
  P.Method("CheckBox2Click", &TFormPlotAxis::CheckBox2Click);
  P.Method("CBInvertedClick", &TFormPlotAxis::CBInvertedClick);
  P.Method("CBVisibleClick", &TFormPlotAxis::CBVisibleClick);
  P.Method("EMinOffChange", &TFormPlotAxis::EMinOffChange);
  P.Method("EMaxOffChange", &TFormPlotAxis::EMaxOffChange);
  P.Method("ETitleChange", &TFormPlotAxis::ETitleChange);
  P.Method("SETitleAngleChange", &TFormPlotAxis::SETitleAngleChange);
  P.Method("SETitleSizeChange", &TFormPlotAxis::SETitleSizeChange);
  P.Method("CBTitleVisibleClick", &TFormPlotAxis::CBTitleVisibleClick);
  P.Method("CBLabelsClick", &TFormPlotAxis::CBLabelsClick);
  P.Method("SELabelsAngleChange", &TFormPlotAxis::SELabelsAngleChange);
  P.Method("SELabelsSizeChange", &TFormPlotAxis::SELabelsSizeChange);
  P.Method("SESeparChange", &TFormPlotAxis::SESeparChange);
  P.Method("CBLabelStyleChange", &TFormPlotAxis::CBLabelStyleChange);
  P.Method("CBLabelAlignClick", &TFormPlotAxis::CBLabelAlignClick);
  P.Method("CBFormatChange", &TFormPlotAxis::CBFormatChange);
  P.Method("Button1Click", &TFormPlotAxis::Button1Click);
  P.Method("SEAxisTickLengthChange", &TFormPlotAxis::SEAxisTickLengthChange);
  P.Method("CBTickOnLabelsClick", &TFormPlotAxis::CBTickOnLabelsClick);
  P.Method("CBGridCenteredClick", &TFormPlotAxis::CBGridCenteredClick);
  P.Method("Edit2Change", &TFormPlotAxis::Edit2Change);
  P.Method("EPosChange", &TFormPlotAxis::EPosChange);
  P.Method("EStartChange", &TFormPlotAxis::EStartChange);
  P.Method("EEndChange", &TFormPlotAxis::EEndChange);
  P.Method("CBPosUnitsChange", &TFormPlotAxis::CBPosUnitsChange);
  P.Method("CBOtherSideClick", &TFormPlotAxis::CBOtherSideClick);
  P.Method("CBHorizAxisClick", &TFormPlotAxis::CBHorizAxisClick);
  P.Method("CBShowClick", &TFormPlotAxis::CBShowClick);
  P.Method("LBAxesClick", &TFormPlotAxis::LBAxesClick);
  P.Method("BAddClick", &TFormPlotAxis::BAddClick);
  P.Method("BDeleteClick", &TFormPlotAxis::BDeleteClick);
}

void ShowAxisEditor(TCustomChart* Chart, TChartAxis* Axis) {
  // An axis of another chart is refused: the form takes its chart from the axis, while the
  // captions below compare against Chart.
  if (!Chart || !Axis || Axis->ParentChart() != Chart) return;
  TFormPlotAxis* Form = TFormPlotAxis::CreateForAxis(Chart, Axis);
  std::unique_ptr<TFormPlotAxis> Owned(Form);
  Form->SetPosition(poDesktopCenter);
  Form->SetWidth(400);
  Form->SetHeight(300);
  TranslateControl(Form);
  // Showing once runs FormShow, which fills the pages.
  Form->Show();
  // Hidden again so that the form is adapted to the single axis before the user sees it and
  // ShowModal starts from a hidden form.
  Form->Hide();
  Form->TabLabFormat->SetTabVisible(!Axis->LogLabelFormat);
  // The four side axes get a caption of their own; a depth or custom axis keeps the one the form
  // already has.
  if (Axis == Chart->LeftAxis()) Form->SetCaption("Left axis edit");
  else if (Axis == Chart->RightAxis()) Form->SetCaption("Right axis edit");
  else if (Axis == Chart->TopAxis()) Form->SetCaption("Top axis edit");
  else if (Axis == Chart->BottomAxis()) Form->SetCaption("Bottom axis edit");
  // These controls are hidden, not removed, so the methods that fill them go on working unchanged.
  ShowControls(false, {Form->Panel1, Form->Splitter1, Form->CBLabelStyle, Form->Label13, Form->Label16, Form->Edit2,
                       Form->UDGridZ, Form->Label22, Form->Edit1, Form->UDZ});
  Form->SetBorderStyle(bsSizeable);
  // The modal result is not needed: the handlers have already written the changes to the axis
  // while the form was open.
  Form->ShowModal();
}
