#pragma once
// "Graphics setup": the colours and common look of the multi-curve kind.
// Every change applies at once; "Default" restores the defaults, "Close"
// rebuilds the curves and closes.
#include "platform/controls/Forms.h"

class multigraph;
class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TuiColorComboBox;
class TtrLang;

class TsetMG : public TForm {
  SURVEY_CLASS(TsetMG, TForm)
public:
  explicit TsetMG(TComponent* AOwner);

  multigraph* Configuration() const { return FConfiguration; }
  void SetConfiguration(multigraph* Value) { FConfiguration = Value; }

  // The configuration into the controls, and back.
  void LoadControls();
  void StoreControls();

  TComboBox* ComboBox1 = nullptr;
  TGroupBox* GroupBox9 = nullptr;
  TLabel* Label1 = nullptr;  // "Min color" / "Color"
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TuiColorComboBox* uiColorComboBox1 = nullptr;
  TuiColorComboBox* uiColorComboBox2 = nullptr;
  TuiColorComboBox* uiColorComboBox3 = nullptr;
  TuiColorComboBox* uiColorComboBox4 = nullptr;
  TuiColorComboBox* uiColorComboBox5 = nullptr;
  TuiColorComboBox* uiColorComboBox6 = nullptr;
  TuiColorComboBox* uiColorComboBox7 = nullptr;
  TuiColorComboBox* uiColorComboBox8 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TCheckBox* CheckBox2 = nullptr;
  TCheckBox* CheckBox3 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TtrLang* trLang1 = nullptr;  // the captions in the program's languages

  void FormCreate(TObject* Sender);
  void ComboBox1Change(TObject* Sender);
  void CheckBox1Click(TObject* Sender);
  void CheckBox2Click(TObject* Sender);
  void CheckBox3Click(TObject* Sender);
  void uiColorComboBox1Change(TObject* Sender);
  void uiColorComboBox2Change(TObject* Sender);
  void uiColorComboBox3Change(TObject* Sender);
  void uiColorComboBox4Change(TObject* Sender);
  void uiColorComboBox5Change(TObject* Sender);
  void uiColorComboBox6Change(TObject* Sender);
  void uiColorComboBox7Change(TObject* Sender);
  void uiColorComboBox8Change(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);

  static void Publish(TPublisher<TsetMG>& P);

private:
  // Stores the controls and rebuilds the curves, once the dialog shows.
  void Apply();
  TuiColorComboBox* Combo(Integer Index) const;

  multigraph* FConfiguration = nullptr;
};
