/*
 * Edits the period a function calculates over as a style, a number text and an alignment. Showing
 * derives the style from the stored period, a style change rewrites the number text, and storing
 * parses that text back. Edits made here reach the function only through StoreSettings, so until
 * then the controls may differ from it.
 */
#include "chart/editors/sources/PlotEdiPeri.h"

#include "chart/editors/axis/PlotAxisDialogs.h"
#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/engine/PlotEngine.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <memory>

namespace {

// These are item positions in CBStyle, so the combo's entries must keep this order.
constexpr Integer StyleAll = 0, StyleNumPoints = 1, StyleRange = 2;

}  // namespace

void TPlotFunctionEditor::ShowSettings() {
  const bool Moving = dynamic_cast<TPlotMovingFunction*>(FFunction) != nullptr;
  Integer Style = StyleAll;
  // A moving function is never shown as a range; its period is treated as a number of points.
  // Outside the range style, a period that rounds to 0, such as 0.4, shows as all points.
  if (FFunction->PeriodStyle() == psRange && !Moving) Style = StyleRange;
  else if (std::lround(FFunction->Period()) != 0) Style = StyleNumPoints;
  CBStyle->SetItemIndex(Style);
  CBAlign->SetItemIndex(static_cast<Integer>(FFunction->PeriodAlign()));
  CBStyleChange(CBStyle);
}

void TPlotFunctionEditor::EnableControls() {
  ENum->SetEnabled(CBStyle->ItemIndex() != StyleAll);
  BChange->SetEnabled(CBStyle->ItemIndex() == StyleRange);
}

void TPlotFunctionEditor::CBStyleChange(TObject*) {
  EnableControls();
  // The text is rebuilt from the stored period and replaces anything typed: 2.5 becomes 3 as a
  // number of points but stays 2.5 as a range.
  const Double Period = FFunction ? FFunction->Period() : 0;
  switch (CBStyle->ItemIndex()) {
    case StyleNumPoints: ENum->SetText(IntToStr(std::max<long>(0, std::lround(Period)))); break;
    case StyleRange: ENum->SetText(FloatToStr(Period)); break;
    default: ENum->SetText(""); break;
  }
  if (ENum->Enabled() && ENum->CanFocus()) ENum->SetFocus();
  MarkChanged();
}

void TPlotFunctionEditor::ENumChange(TObject*) { MarkChanged(); }

void TPlotFunctionEditor::CBAlignChange(TObject*) { MarkChanged(); }

void TPlotFunctionEditor::StoreSettings() {
  const std::string Text = Trim(ENum->Text());
  Double Period = 0;
  // Parsing comes before the first setter, so a refused text leaves alignment and style alone too.
  // Choosing all points empties the text, which stores psNumPoints with period 0.
  if (!Text.empty() && !TryStrToFloat(Text, Period))
    throw EConvertError("Number of points: \"" + Text + "\" is not a number");
  if (CBAlign->ItemIndex() >= 0) FFunction->SetPeriodAlign(static_cast<TFunctionPeriodAlign>(CBAlign->ItemIndex()));
  FFunction->SetPeriodStyle(CBStyle->ItemIndex() == StyleRange ? psRange : psNumPoints);
  FFunction->SetPeriod(Period);
}

void TPlotFunctionEditor::BChangeClick(TObject*) {
  if (!FFunction) return;
  std::unique_ptr<TAxisIncrement> Dialog(CreateEditorDialog<TAxisIncrement>(this));
  Dialog->SetCaption(MsgPeriodRange);
  Dialog->ExactSteps = true;
  // The date-time mode follows the X values of the series that feeds the result; without such a
  // series it stays off.
  TChartSeries* Result = FFunction->ResultSeries();
  auto* Source = Result ? dynamic_cast<TChartSeries*>(Result->DataSource()) : nullptr;
  Dialog->DateTimeMode = Source && Source->XValues()->DateTime();
  Dialog->IncrementValue = FFunction->Period();
  Dialog->StepIndex = static_cast<Byte>(FindDateTimeStep(FFunction->Period()));
  if (Dialog->ShowModal() == mrOk) ENum->SetText(FloatToStr(Dialog->IncrementValue));
}

void TPlotFunctionEditor::Publish(TPublisher<TPlotFunctionEditor>& P) {
  P.Field("Label1", &TPlotFunctionEditor::Label1);
  P.Field("Label2", &TPlotFunctionEditor::Label2);
  P.Field("Label3", &TPlotFunctionEditor::Label3);
  P.Field("CBStyle", &TPlotFunctionEditor::CBStyle);
  P.Field("ENum", &TPlotFunctionEditor::ENum);
  P.Field("BChange", &TPlotFunctionEditor::BChange);
  P.Field("CBAlign", &TPlotFunctionEditor::CBAlign);
  P.Method("CBStyleChange", &TPlotFunctionEditor::CBStyleChange);
  P.Method("ENumChange", &TPlotFunctionEditor::ENumChange);
  P.Method("CBAlignChange", &TPlotFunctionEditor::CBAlignChange);
  P.Method("BChangeClick", &TPlotFunctionEditor::BChangeClick);
}
