/*
 * Turns an axis limit or an axis increment into text for editing and back into a number. The
 * caller sets the dialog's public fields before showing it; FormShow writes them into the
 * controls, and the OK handler parses the controls back into the same fields and then closes with
 * mrOk. A text that fails to convert raises EConvertError, which is caught there, so the dialog
 * stays open with its value unchanged. Step index 27 means that the increment is none of the
 * standard steps.
 */
#include "chart/editors/axis/PlotAxisDialogs.h"

#include "chart/engine/procs/PlotProcs.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <memory>

void ShowValueError(const std::string& Message) { ShowMessage(Format(MsgIncorrectValueReasonS, {Message})); }

// The whole part counts days and the fraction is a time: 1.5 gives "1" and the time of twelve
// hours, 2 gives just "2", 0.25 gives six hours alone. Zero and negative values show a standard
// step instead.
std::string DateTimeIncrementText(Double Value) {
  if (Value <= 0) return TimeToStr(DateTimeStep[2]);
  if (Value >= 1) {
    const Double Days = std::floor(Value);
    std::string Text = FloatToStr(Days);
    if (Value > Days) Text += " " + TimeToStr(Value - Days);
    return Text;
  }
  return TimeToStr(Value);
}

void IncrementToCustomText(TAxisIncrement* Dialog) {
  Dialog->ECustom->SetText(DateTimeIncrementText(Dialog->IncrementValue));
}

// --- TAxisMaxMin ----------------------------------------------------------------------------

void TAxisMaxMin::FormShow(TObject*) {
  // A value of 1 or more carries a date, shown in EMaximum, with its time in EMinimum. Below 1 it
  // is a time alone and the date edit is hidden; BitBtn1Click goes by that visibility when it
  // parses.
  if (DateTimeMode) {
    if (LimitValue >= 1) {
      EMaximum->SetText(DateToStr(LimitValue));
    } else {
      Label1->SetVisible(false);
      EMaximum->SetVisible(false);
    }
    EMinimum->SetText(TimeToStr(LimitValue));
  } else {
    EMaximum->SetHint("");
    EMinimum->SetHint("");
    Label1->SetCaption("Value:");
    EMaximum->SetText(FloatToStr(LimitValue));
    Label2->SetVisible(false);
    EMinimum->SetVisible(false);
  }
  TranslateControl(this);
}

void TAxisMaxMin::BitBtn1Click(TObject*) {
  try {
    if (!DateTimeMode) LimitValue = StrToFloat(Trim(EMaximum->Text()));
    else if (EMaximum->Visible()) LimitValue = StrToDateTime(Trim(EMaximum->Text()) + " " + Trim(EMinimum->Text()));
    else LimitValue = StrToTime(Trim(EMinimum->Text()));
    SetModalResult(mrOk);
  } catch (const EConvertError& E) {
    ShowValueError(E.Message());
  }
}

void TAxisMaxMin::Publish(TPublisher<TAxisMaxMin>& P) {
  P.Field("Label1", &TAxisMaxMin::Label1);
  P.Field("EMaximum", &TAxisMaxMin::EMaximum);
  P.Field("Label2", &TAxisMaxMin::Label2);
  P.Field("EMinimum", &TAxisMaxMin::EMinimum);
  P.Field("BitBtn1", &TAxisMaxMin::BitBtn1);
  P.Field("BitBtn2", &TAxisMaxMin::BitBtn2);
  P.Method("FormShow", &TAxisMaxMin::FormShow);
  P.Method("BitBtn1Click", &TAxisMaxMin::BitBtn1Click);
}

// --- TAxisIncrement -------------------------------------------------------------------------

void TAxisIncrement::FocusIfShowing(TWinControl* Control) {
  if (Control->Showing() && Control->CanFocus()) Control->SetFocus();
}

void TAxisIncrement::FormShow(TObject*) {
  // Filling the radio group and the check box can call their click handlers, which would change
  // ExactSteps and the texts; they return at once while this flag is set.
  FFilling = true;
  TScopeGuard Filled([this] { FFilling = false; });
  CBExact->SetVisible(DateTimeMode);
  CBExact->SetChecked(ExactSteps);
  if (DateTimeMode) {
    ECustom->SetHint(MsgEnterNumberOfDaysHhNn);
    IncrementToCustomText(this);
    if (ExactSteps && StepIndex != 27) {
      RadioGroup1->SetItemIndex(0);
      CBSteps->SetItemIndex(StepIndex);
      ECustom->SetText("");
      ECustom->SetEnabled(false);
      FocusIfShowing(CBSteps);
    } else {
      RadioGroup1->SetItemIndex(1);
      CBSteps->SetItemIndex(-1);
    }
  } else {
    CBSteps->SetVisible(false);
    RadioGroup1->SetVisible(false);
    RadioGroup1->SetItemIndex(1);
    ECustom->SetHint("");
    ECustom->SetText(FloatToStr(IncrementValue));
    // The number edit moves level with the OK button and its label keeps its distance: tops of 60
    // and 44 leave a gap of 16, so with the button at 100 the label goes to 84.
    const Integer Gap = ECustom->Top() - Label1->Top();
    ECustom->SetTop(BOk->Top());
    Label1->SetTop(ECustom->Top() - Gap);
    FocusIfShowing(ECustom);
  }
  CBExact->SetEnabled(RadioGroup1->ItemIndex() == 0);
  TranslateControl(this);
}

void TAxisIncrement::RadioGroup1Click(TObject*) {
  if (FFilling) return;
  const bool Standard = RadioGroup1->ItemIndex() == 0;
  ECustom->SetEnabled(!Standard);
  CBExact->SetChecked(Standard);
  CBExact->SetEnabled(Standard);
  ExactSteps = Standard;
  CBSteps->SetEnabled(Standard);
  if (Standard) {
    // Without a known step the first entry is offered. BOkClick reads the list's own selection,
    // not StepIndex.
    CBSteps->SetItemIndex(StepIndex == 27 ? 0 : StepIndex);
    FocusIfShowing(CBSteps);
  } else {
    // The text comes from IncrementValue, which changes only in BOkClick.
    IncrementToCustomText(this);
    FocusIfShowing(ECustom);
  }
}

void TAxisIncrement::CBExactClick(TObject*) {
  if (FFilling) return;
  ExactSteps = CBExact->Checked();
  // Ticking the box just sets the flag; clearing it also moves the dialog over to the custom text.
  if (ExactSteps) return;
  RadioGroup1->SetItemIndex(1);
  ECustom->SetEnabled(true);
  IncrementToCustomText(this);
  FocusIfShowing(ECustom);
}

void TAxisIncrement::CBStepsChange(TObject*) {
  if (CBSteps->ItemIndex() >= 0) StepIndex = static_cast<Byte>(CBSteps->ItemIndex());
}

void TAxisIncrement::BOkClick(TObject*) {
  try {
    const std::string Text = Trim(ECustom->Text());
    if (!DateTimeMode) {
      IncrementValue = StrToFloat(Text);
    } else if (RadioGroup1->ItemIndex() == 1) {
      // "<days> <time>"; a time text of its own may hold a blank too ("12:00:00 PM").
      const size_t Blank = Text.find(' ');
      // "2 06:00:00" gives 2 + 0.25 = 2.25. If the part before the blank is no number, the whole
      // text is tried below.
      Double Days = 0;
      if (Blank != std::string::npos && TryStrToFloat(Text.substr(0, Blank), Days)) {
        IncrementValue = Days + StrToTime(Text.substr(Blank + 1, 255));
      } else {
        // A decimal point is accepted whatever the locale, then a time, then a number in local
        // form; that last call raises the error when nothing fits.
        TFormatSettings Neutral = FormatSettings;
        Neutral.DecimalSeparator = '.';
        Double V = 0;
        TDateTime T = 0;
        if (TryStrToFloat(Text, V, Neutral)) IncrementValue = V;
        else if (TryStrToTime(Text, T)) IncrementValue = T;
        else IncrementValue = StrToFloat(Text);
      }
    } else {
      // With no entry selected the increment stays as it was.
      const Integer I = CBSteps->ItemIndex();
      if (I >= 0 && I < DateTimeStepCount) IncrementValue = DateTimeStep[I];
    }
    SetModalResult(mrOk);
  } catch (const EConvertError& E) {
    ShowValueError(E.Message());
  }
}

void TAxisIncrement::Publish(TPublisher<TAxisIncrement>& P) {
  P.Field("CBExact", &TAxisIncrement::CBExact);
  P.Field("RadioGroup1", &TAxisIncrement::RadioGroup1);
  P.Field("CBSteps", &TAxisIncrement::CBSteps);
  P.Field("Label1", &TAxisIncrement::Label1);
  P.Field("ECustom", &TAxisIncrement::ECustom);
  P.Field("BOk", &TAxisIncrement::BOk);
  P.Field("BCancel", &TAxisIncrement::BCancel);
  P.Method("FormShow", &TAxisIncrement::FormShow);
  P.Method("RadioGroup1Click", &TAxisIncrement::RadioGroup1Click);
  P.Method("CBExactClick", &TAxisIncrement::CBExactClick);
  P.Method("CBStepsChange", &TAxisIncrement::CBStepsChange);
  P.Method("BOkClick", &TAxisIncrement::BOkClick);
}

// Builds a whole dialog just to read its list, so the names are kept in one place. An index
// outside the list gives an empty text.
std::string DateTimeStepName(TComponent* Owner, Integer Index) {
  std::unique_ptr<TAxisIncrement> Dialog(CreateForm<TAxisIncrement>(Owner));
  if (Index < 0 || Index >= Dialog->CBSteps->Items()->Count()) return std::string();
  return Dialog->CBSteps->Items()->Strings(Index);
}

std::string FormatIncrement(TComponent* Owner, bool IsDateTime, bool Exact, const std::string& Fmt, Double Increment) {
  if (IsDateTime) {
    const Integer Step = FindDateTimeStep(Increment);
    if (Exact && Step != 27) return DateTimeStepName(Owner, Step);
    return DateTimeIncrementText(Increment);
  }
  const std::string Text = FormatFloat(Fmt, Increment);
  // The formatted text is used only if it reads back as the same number: 0.125 in format "0.0"
  // reads back as 0.1, so the full "0.125" is shown. A text that does not parse counts as 0.
  Double Back = 0;
  if (!TryStrToFloat(Text, Back)) Back = 0;
  return Back == Increment ? Text : FloatToStr(Increment);
}
