/*
 * Connects the settings form's controls to its fields, hands the output page to the picture
 * export, and runs the distribution dialog. SpeedButton1Click takes the records and the active
 * quantity from Form1, has MakeHistogram bin them, and places distrfrm's three lines at the plan
 * graphs' limits. It then waits in ShowModal and writes the lines' final places into Edit1 to
 * Edit3 as text.
 */
#include "app/Unit2.h"

#include "app/Unit1.h"
#include "app/distrun.h"
#include "chart/series/PlotToolsAxisMarks.h"
#include "survey/Supermath2d.h"
#include "views/plangraphs/Graph112.h"
#include "ui/CCClrBn.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"

#include <cmath>
#include <utility>

TForm2* Form2 = nullptr;

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) {}

TForm2::~TForm2() {
  // Clears the global only when it points to this object, so destroying another instance leaves
  // the kept form reachable.
  if (Form2 == this) Form2 = nullptr;
}

void TForm2::Publish(TPublisher<TForm2>& P) {
  P.Field("PageControl1", &TForm2::PageControl1);
  P.Field("TabSheet1", &TForm2::TabSheet1);
  P.Field("TabSheet2", &TForm2::TabSheet2);
  P.Field("TabSheet3", &TForm2::TabSheet3);
  P.Field("PSMinContour", &TForm2::PSMinContour);
  P.Field("PSMaxContour", &TForm2::PSMaxContour);
  P.Field("PScontour1_3", &TForm2::PScontour1_3);
  P.Field("PScontour2_3", &TForm2::PScontour2_3);
  P.Field("ccColorButton1", &TForm2::ccColorButton1);
  P.Field("ccColorButton2", &TForm2::ccColorButton2);
  P.Field("CheckBox1", &TForm2::CheckBox1);
  P.Field("CheckBox2", &TForm2::CheckBox2);
  P.Field("CheckBox3", &TForm2::CheckBox3);
  P.Field("CheckBox4", &TForm2::CheckBox4);
  P.Field("CheckBox5", &TForm2::CheckBox5);
  P.Field("CheckBox6", &TForm2::CheckBox6);
  P.Field("SpinEdit1", &TForm2::SpinEdit1);
  P.Field("Edit1", &TForm2::Edit1);
  P.Field("Edit2", &TForm2::Edit2);
  P.Field("Edit3", &TForm2::Edit3);
  P.Field("Edit7", &TForm2::Edit7);
  P.Field("SpeedButton1", &TForm2::SpeedButton1);
  P.Field("Edit4", &TForm2::Edit4);
  P.Field("Edit5", &TForm2::Edit5);
  P.Field("Edit6", &TForm2::Edit6);
  P.Field("SpinEdit2", &TForm2::SpinEdit2);
  P.Field("CheckBox7", &TForm2::CheckBox7);
  P.Field("Edit8", &TForm2::Edit8);
  P.Field("CheckBox8", &TForm2::CheckBox8);
  P.Field("CheckBox9", &TForm2::CheckBox9);
  P.Method("SpeedButton1Click", &TForm2::SpeedButton1Click);
}

TOutputSettings TForm2::OutputSettings() const {
  // The scales and the resolution are passed on as the text typed, unparsed; only the font size is
  // already a number.
  TOutputSettings S;
  S.Automatic = CheckBox7->Checked();
  S.VerticalScale = Edit4->Text();
  S.HorizontalScale = Edit5->Text();
  S.PrintResolution = Edit6->Text();
  S.FontSize = SpinEdit2->Value();
  return S;
}

void TForm2::SpeedButton1Click(TObject*) {
  if (!Form1 || !distrfrm) return;
  // The quantity of the active "U", "r", "s" button, and its own flag: the
  // bins are made of logarithms exactly when that quantity is shown so.
  const Integer Q = Form1->SpeedButton7->Flat() ? 1 : Form1->SpeedButton8->Flat() ? 2 : 0;
  FHistogramQuantity = Q;
  const bool Log = LogScaleFlags[static_cast<size_t>(Q)] != 0;
  static constexpr size_t Slots[] = {Slot::Value, Slot::Rho, Slot::Sigma};
  arofdoubleM Values;
  Values.reserve(Form1->SurveyRecords.size());
  // Raw values go in, empty ones included: MakeHistogram drops those and takes the logarithm
  // itself, so taking it here would apply it twice.
  for (const TSurveyRecordView R : std::as_const(Form1->SurveyRecords)) Values.push_back(R[Slots[Q]]);
  const THistogram H = MakeHistogram(Values, Log);
  if (H.Counts.empty()) {
    MessageDlg(Log ? "No positive values to show the distribution of" : "No values to show the distribution of",
               mtInformation, {mbOK}, 0);
    return;
  }
  distrfrm->ShowHistogram(H);
  // The plan graphs' colour limits, in the units of their own quantity.
  const setting& S = *Form1->PlanGraphs();
  const bool GraphsLog = LogScaleFlags[static_cast<size_t>(S.Quantity())] != 0;
  // The dialog's axis carries plain values even when it is logarithmic, so a limit kept as an
  // exponent is raised first: 2 becomes 10^2 = 100. The graphs' quantity may differ from Q, hence
  // a flag separate from Log.
  const auto Value = [GraphsLog](Double X) { return GraphsLog ? std::pow(10.0, X) : X; };
  distrfrm->ChartTool1->SetValue(Value(S.RangeMin()));
  distrfrm->ChartTool2->SetValue(Value(S.RangeMax()));
  distrfrm->ChartTool3->SetValue(Value(S.Origin()));
  distrfrm->ShowModal();
  // Must come before the texts are read: a line dragged past another would otherwise put a larger
  // number into Edit1 than into Edit2.
  distrfrm->OrderLines();
  Edit1->SetText(NumberToText(distrfrm->ChartTool1->Value(), 0, true));
  Edit2->SetText(NumberToText(distrfrm->ChartTool2->Value(), 0, true));
  Edit3->SetText(NumberToText(distrfrm->ChartTool3->Value(), 0, true));
}
