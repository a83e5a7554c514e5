/*
 * Carries a renderer's key colours, switches, transparency, range and band scale into a modal form
 * and back again. ShowSettingsDialog runs the whole round: LoadFrom fills the controls, the user
 * edits them, StoreTo reads them back and ApplySettings puts them to use. For quantities flagged
 * as logarithmic the renderer holds powers of ten while the user sees plain values, so both
 * directions must agree on the conversion. The renderer is not touched while the dialog is open.
 */
#include "views/plangraphs/grsetfr.h"

#include "platform/controls/Dialogs.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "survey/Supermath2d.h"
#include "ui/CCClrBn.h"
#include "views/plangraphs/Graph112.h"

#include <cmath>
#include <memory>

Tgrsetfr::Tgrsetfr(TComponent* AOwner) : TForm(AOwner) {}

// Ties control names to the member pointers. The members start as null and LoadFrom and StoreTo
// use them unchecked, so a new control needs its line here too.
void Tgrsetfr::Publish(TPublisher<Tgrsetfr>& P) {
  P.Field("CheckBox1", &Tgrsetfr::CheckBox1);
  P.Field("CheckBox2", &Tgrsetfr::CheckBox2);
  P.Field("CheckBox3", &Tgrsetfr::CheckBox3);
  P.Field("CheckBox4", &Tgrsetfr::CheckBox4);
  P.Field("CheckBox5", &Tgrsetfr::CheckBox5);
  P.Field("CheckBox6", &Tgrsetfr::CheckBox6);
  P.Field("PSMinContour", &Tgrsetfr::PSMinContour);
  P.Field("ccColorButton1", &Tgrsetfr::ccColorButton1);
  P.Field("ccColorButton2", &Tgrsetfr::ccColorButton2);
  P.Field("PScontour1_3", &Tgrsetfr::PScontour1_3);
  P.Field("PScontour2_3", &Tgrsetfr::PScontour2_3);
  P.Field("PSMaxContour", &Tgrsetfr::PSMaxContour);
  P.Field("ccColorButton3", &Tgrsetfr::ccColorButton3);
  P.Field("SpinEdit1", &Tgrsetfr::SpinEdit1);
  P.Field("Edit1", &Tgrsetfr::Edit1);
  P.Field("Edit2", &Tgrsetfr::Edit2);
  P.Field("Edit3", &Tgrsetfr::Edit3);
  P.Field("Edit4", &Tgrsetfr::Edit4);
}

namespace {
bool LogShown(const setting& R) { return LogScaleFlags[static_cast<size_t>(R.Quantity())] != 0; }

// With Log set, a stored 2 is shown as 100.
std::string ValueText(Double V, bool Log) { return NumberToText(Log ? std::pow(10.0, V) : V, 0, true); }
}  // namespace

void Tgrsetfr::LoadFrom(const setting& R) {
  // Box K switches key K, so both arrays must keep the same order, here and in StoreTo.
  TCheckBox* const Boxes[6] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6};
  TccColorButton* const Keys[6] = {PSMinContour, ccColorButton1, ccColorButton2,
                                   PScontour1_3, PScontour2_3,  PSMaxContour};
  for (Integer K = 0; K < PlanGraphKeyCount; ++K) {
    // The renderer may hold fewer keys than the form has; the controls beyond its lists are left
    // as they are.
    if (K < static_cast<Integer>(R.KeyEnabled().size())) Boxes[K]->SetChecked(R.KeyEnabled()[K]);
    if (K < static_cast<Integer>(R.KeyColors().size())) Keys[K]->SetColor(R.KeyColors()[K]);
  }
  SpinEdit1->SetValue(R.Transparency());
  ccColorButton3->SetColor(R.SecondColor());
  const bool Log = LogShown(R);
  Edit1->SetText(ValueText(R.RangeMin(), Log));
  Edit2->SetText(ValueText(R.RangeMax(), Log));
  Edit3->SetText(ValueText(R.Origin(), Log));
  // The band scale is never a power of ten, so it is shown and read back without conversion.
  Edit4->SetText(NumberToText(R.BandScale(), 0, true));
}

void Tgrsetfr::StoreTo(setting& R) {
  TCheckBox* const Boxes[6] = {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6};
  TccColorButton* const Keys[6] = {PSMinContour, ccColorButton1, ccColorButton2,
                                   PScontour1_3, PScontour2_3,  PSMaxContour};
  // Must come before the keys are written by index.
  R.EnsureDefaults();
  for (Integer K = 0; K < PlanGraphKeyCount; ++K) {
    R.SetKeyColor(K, Keys[K]->Color());
    R.SetKeyEnabled(K, Boxes[K]->Checked());
  }
  R.SetTransparency(SpinEdit1->Value());
  R.SetSecondColor(ccColorButton3->Color());

  // A field that does not read keeps its value, and the user hears which.
  const bool Log = LogShown(R);
  std::string Refused;
  // Returns a value in the renderer's own scale. With AsPower the text "1000" gives 3, while "0"
  // and "-5" are refused because they have no logarithm. Old is already in that scale and goes
  // back unconverted.
  auto Read = [&](TEdit* Edit, const char* Name, Double Old, bool AsPower) {
    const Double V = TextToNumber(Edit->Text());
    const bool Good = V != NoDataValue && std::isfinite(V) && (!AsPower || V > 0);
    if (!Good) {
      Refused += std::string(Refused.empty() ? "" : "\n") + "\"" + Name + "\": \"" + Edit->Text() +
                 "\" is not a value; the old value stays.";
      return Old;
    }
    return AsPower ? std::log10(V) : V;
  };
  const Double Min = Read(Edit1, "Min value", R.RangeMin(), Log);
  const Double Max = Read(Edit2, "Max value", R.RangeMax(), Log);
  const Double Origin = Read(Edit3, "Origin", R.Origin(), Log);
  const Double Scale = Read(Edit4, "Scale", R.BandScale(), false);
  // Both sides are in the renderer's scale, and as the logarithm keeps order the test also holds
  // for the typed values. Equal values are refused too.
  if (Min < Max) {
    R.SetRange(Min, Origin, Max);
  } else {
    Refused += std::string(Refused.empty() ? "" : "\n") +
               "\"Min value\" must be below \"Max value\"; the old range stays.";
    // Only the limits are kept; a readable origin is still taken over.
    R.SetRange(R.RangeMin(), Origin, R.RangeMax());
  }
  R.SetBandScale(Scale);
  // Refusals are gathered so that the user gets one message, after everything else has been
  // stored.
  if (!Refused.empty()) ShowMessage(Refused);
}

void ShowSettingsDialog(setting& Renderer) {
  std::unique_ptr<Tgrsetfr> Dialog(CreateForm<Tgrsetfr>(nullptr));
  Dialog->LoadFrom(Renderer);
  Dialog->ShowModal();
  // The form is hidden by now but still owned by Dialog, so its controls can be read.
  Dialog->StoreTo(Renderer);
  Renderer.ApplySettings();
}
