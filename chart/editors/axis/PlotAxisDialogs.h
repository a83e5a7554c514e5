#pragma once
// The axis editor's two small dialogs: one axis limit (a number, or a date
// and time) and the axis increment (a number, or for date-time axes one of
// the 27 standard steps or a free "days hh:nn:ss" value); and the increment
// as the axis editor shows it. Texts that do not convert keep the dialog
// open with a message.
#include "platform/controls/Forms.h"

#include <string>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TRadioGroup;

class TAxisMaxMin : public TForm {
  SURVEY_CLASS(TAxisMaxMin, TForm)
public:
  explicit TAxisMaxMin(TComponent* AOwner) : TForm(AOwner) {}
  bool DateTimeMode = false;
  Double LimitValue = 0;

  TLabel* Label1 = nullptr;
  TEdit* EMaximum = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* EMinimum = nullptr;
  TButton* BitBtn1 = nullptr;
  TButton* BitBtn2 = nullptr;

  void FormShow(TObject* Sender);
  void BitBtn1Click(TObject* Sender);
  static void Publish(TPublisher<TAxisMaxMin>& P);
};

class TAxisIncrement : public TForm {
  SURVEY_CLASS(TAxisIncrement, TForm)
public:
  explicit TAxisIncrement(TComponent* AOwner) : TForm(AOwner) {}
  bool DateTimeMode = false;
  bool ExactSteps = false;
  Double IncrementValue = 0;
  Byte StepIndex = 27;

  TCheckBox* CBExact = nullptr;
  TRadioGroup* RadioGroup1 = nullptr;
  TComboBox* CBSteps = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* ECustom = nullptr;
  TButton* BOk = nullptr;
  TButton* BCancel = nullptr;

  void FormShow(TObject* Sender);
  void RadioGroup1Click(TObject* Sender);
  void CBExactClick(TObject* Sender);
  void CBStepsChange(TObject* Sender);
  void BOkClick(TObject* Sender);
  static void Publish(TPublisher<TAxisIncrement>& P);

private:
  void FocusIfShowing(TWinControl* Control);
  bool FFilling = false;
};

// "Incorrect value. Reason: <Message>" in a message box.
void ShowValueError(const std::string& Message);
// The custom text of a date-time increment: "<days> <time>", or the time alone below a day.
std::string DateTimeIncrementText(Double Value);
void IncrementToCustomText(TAxisIncrement* Dialog);
// The name of standard step Index (0..26) as the increment dialog lists it.
std::string DateTimeStepName(TComponent* Owner, Integer Index);
// The increment as the axis editor shows it.
std::string FormatIncrement(TComponent* Owner, bool IsDateTime, bool Exact, const std::string& Format, Double Increment);
