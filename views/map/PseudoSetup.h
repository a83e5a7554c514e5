#pragma once
// "Contour-section setup": the contour map's margins, level count, isolines,
// fixed user limits, whether its levels are the user's, and the colour
// bar's font; "Settings" hands the levels to "Edit levels". One dialog
// serves every map; each showing loads it from the map.
#include "platform/controls/Forms.h"

class TPseudoSection2d;
class TButton;
class TBitBtn;
class TCheckBox;
class TEdit;
class TSpinEdit;
class TuiPicBtn;
class TtrLang;

class TPseudosetupForm : public TForm {
  SURVEY_CLASS(TPseudosetupForm, TForm)
public:
  explicit TPseudosetupForm(TComponent* AOwner);

  // The map the dialog was last loaded from (cleared when it goes).
  TPseudoSection2d* FMap = nullptr;

  // The map's values into the controls, and the controls into the map with
  // the map rebuilt.
  void LoadFromMap(TPseudoSection2d* Map);
  void ApplyToMap();

  TSpinEdit* PSLeftval = nullptr;
  TSpinEdit* PStopval = nullptr;
  TSpinEdit* PSRightval = nullptr;
  TSpinEdit* PSBottomval = nullptr;
  TSpinEdit* PSLevNum = nullptr;
  TCheckBox* PSLinesVisible = nullptr;
  TBitBtn* BitBtn1 = nullptr;       // "Settings"
  TCheckBox* CheckBox1 = nullptr;   // "Fixed"
  TCheckBox* PSuseExternal = nullptr;
  TEdit* PSExtMin = nullptr;
  TEdit* PSExtMax = nullptr;
  TuiPicBtn* uiPicBtn3 = nullptr;   // "Apply"
  TuiPicBtn* uiPicBtn4 = nullptr;   // "Cancel"
  TButton* Button1 = nullptr;       // "Font"
  TtrLang* trLang1 = nullptr;       // the captions in the program's languages

  void FormCreate(TObject* Sender);
  void PSuseExternalClick(TObject* Sender);
  void uiPicBtn3Click(TObject* Sender);
  void uiPicBtn4Click(TObject* Sender);
  void Button1Click(TObject* Sender);
  void BitBtn1Click(TObject* Sender);

  static void Publish(TPublisher<TPseudosetupForm>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // The level count's upper bound: 100, or the levels the map holds when it
  // holds more (a level file may bring them), up to the map's limit.
  void SetLevelCountControl(Integer Count);
};

// Loads the map's setup dialog (made on first use, kept) from Map and shows it modally.
void ShowContourSetup(TPseudoSection2d* Map);
