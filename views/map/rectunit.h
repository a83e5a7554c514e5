#pragma once
// "Set rectangle": four fields Left, Top, Right and Bottom for the corners of
// a picture or the ends of a line, an "Insert topography" row and a hidden
// "Transparent white" box. It has no buttons: whoever shows it reads the
// fields however it was closed.
#include "platform/controls/Forms.h"

#include <string>

class TCheckBox;
class TEdit;
class TLabel;
class TuiSuperLabel;

class Trectfrm : public TForm {
  SURVEY_CLASS(Trectfrm, TForm)
public:
  explicit Trectfrm(TComponent* AOwner);

  TEdit* Edit1 = nullptr;  // "Left"
  TEdit* Edit2 = nullptr;  // "Top"
  TEdit* Edit3 = nullptr;  // "Right"
  TEdit* Edit4 = nullptr;  // "Bottom"
  TuiSuperLabel* uiSuperLabel1 = nullptr;
  TuiSuperLabel* uiSuperLabel2 = nullptr;
  TuiSuperLabel* uiSuperLabel3 = nullptr;
  TuiSuperLabel* uiSuperLabel4 = nullptr;
  TuiSuperLabel* uiSuperLabel5 = nullptr;  // "Insert topography"
  TCheckBox* CheckBox1 = nullptr;          // insert topography
  TCheckBox* CheckBox2 = nullptr;          // "Transparent white", hidden

  // Fired by Enter in the dialog (sender none) when assigned.
  TNotifyEvent OnEnterPressed;
  void FormKeyPress(TObject* Sender, char16_t& Key);
  // Shows or hides the "Insert topography" row.
  void SetTopographyRowVisible(bool Visible);
  // A note below the fields (a hint on what they hold); "" shows none.
  void SetNote(const std::string& Text);
  TLabel* NoteLabel = nullptr;

  static void Publish(TPublisher<Trectfrm>& P);
};
