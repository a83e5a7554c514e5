#pragma once
// The number format editor ("Numeric Format"): builds a value format from
// choices (currency, thousands, percent, integer digits, decimals), or takes
// a date-time, geographic or custom format; on opening it takes the given
// format apart into those choices. Formats here are in the locale's form.
#include "platform/controls/Forms.h"

#include <string>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TRadioButton;
class TUpDown;

class TFormatEditor : public TForm {
  SURVEY_CLASS(TFormatEditor, TForm)
public:
  explicit TFormatEditor(TComponent* AOwner) : TForm(AOwner) {}

  // The format being edited (set before showing; the combos write into it).
  std::string TheFormat;
  bool Loading = false;
  // The format of the present choices.
  std::string BuildFormat() const;

  TPanel* Panel1 = nullptr;
  TRadioButton* RBInteger = nullptr;
  TCheckBox* CBPercent = nullptr;
  TCheckBox* CBThousands = nullptr;
  TCheckBox* CBCurrency = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TUpDown* UpDown1 = nullptr;
  TCheckBox* CBFixedDecimals = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* Edit2 = nullptr;
  TUpDown* UpDown2 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TRadioButton* RBDate = nullptr;
  TComboBox* CBDate = nullptr;
  TRadioButton* RBCustom = nullptr;
  TComboBox* CBCustom = nullptr;
  TRadioButton* RBGeo = nullptr;
  TComboBox* CBGeo = nullptr;
  TPanel* Panel2 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void RadioClick(TObject* Sender);
  void RBIntegerClick(TObject* Sender);
  void CBPercentClick(TObject* Sender);
  void CBDateChange(TObject* Sender);
  void CBCustomChange(TObject* Sender);
  void CBGeoChange(TObject* Sender);
  static void Publish(TPublisher<TFormatEditor>& P);

private:
  void Check(TRadioButton* Button);
  void FocusIfShowing(TWinControl* Control);
  bool FDateChosen = false;
  bool FGeoChosen = false;
};

// The geographic formats of the editor's list, in order.
extern const char* const GeographicFormats[9];

// Runs the editor on Format; answers the new format on OK, Format on Cancel.
// Without AllowDates the date choice is hidden.
std::string EditNumberFormat(TComponent* Owner, const std::string& Format, bool AllowDates);
