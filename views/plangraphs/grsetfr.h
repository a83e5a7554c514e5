#pragma once
// "Settings" of the plan graphs and the points map: the ramp's key colours
// and their switches, transparency, the second graph's colour, and the value
// range, origin and band scale. There is no OK or Cancel: whatever way the
// dialog closes, its values are taken over; a value that does not read
// keeps the old one and the user is told which.
#include "platform/controls/Forms.h"

class setting;
class TCheckBox;
class TEdit;
class TSpinEdit;
class TccColorButton;

class Tgrsetfr : public TForm {
  SURVEY_CLASS(Tgrsetfr, TForm)
public:
  explicit Tgrsetfr(TComponent* AOwner);

  // The renderer's values into the controls, and back.
  void LoadFrom(const setting& Renderer);
  void StoreTo(setting& Renderer);

  TCheckBox* CheckBox1 = nullptr;
  TCheckBox* CheckBox2 = nullptr;
  TCheckBox* CheckBox3 = nullptr;
  TCheckBox* CheckBox4 = nullptr;
  TCheckBox* CheckBox5 = nullptr;
  TCheckBox* CheckBox6 = nullptr;
  TccColorButton* PSMinContour = nullptr;
  TccColorButton* ccColorButton1 = nullptr;
  TccColorButton* ccColorButton2 = nullptr;
  TccColorButton* PScontour1_3 = nullptr;
  TccColorButton* PScontour2_3 = nullptr;
  TccColorButton* PSMaxContour = nullptr;
  TccColorButton* ccColorButton3 = nullptr;
  TSpinEdit* SpinEdit1 = nullptr;
  TEdit* Edit1 = nullptr;  // "Min value"
  TEdit* Edit2 = nullptr;  // "Max value"
  TEdit* Edit3 = nullptr;  // "Origin"
  TEdit* Edit4 = nullptr;  // "Scale"

  static void Publish(TPublisher<Tgrsetfr>& P);
};

// Shows the dialog for the renderer, takes its values over and draws the
// renderer's chart again.
void ShowSettingsDialog(setting& Renderer);
