#pragma once
// "Select data type": one choice from a list, closed with "Ok". The channel
// reader offers the integral polarizability and the time channels in it.
#include "platform/controls/Forms.h"
#include "survey/DataConfig.h"

class TButton;
class TComboBox;

class TForm3 : public TForm {
  SURVEY_CLASS(TForm3, TForm)
public:
  explicit TForm3(TComponent* AOwner);
  ~TForm3() override;

  TComboBox* ComboBox1 = nullptr;
  TButton* Button1 = nullptr;  // "Ok"

  // "Ok": closes the form with OK.
  void Button1Click(TObject* Sender);

  // Shows Items with the first selected and waits for the user: the index
  // chosen, or -1 when the form was closed otherwise than by "Ok".
  Integer Choose(const arofstrM& Items);

  static void Publish(TPublisher<TForm3>& P);
};

// Made at start-up and kept.
extern TForm3* Form3;
