#pragma once
// "Automatic": the lowest and highest level and whether the levels are
// spread evenly in the logarithm. "Apply" closes it with the OK result.
#include "platform/controls/Forms.h"

#include <vector>

class TCheckBox;
class TEdit;
class TButton;

class Tmimalevfrm : public TForm {
  SURVEY_CLASS(Tmimalevfrm, TForm)
public:
  explicit Tmimalevfrm(TComponent* AOwner);

  TEdit* Edit3 = nullptr;  // "Minimal value"
  TEdit* Edit1 = nullptr;  // "Maximal value"
  TCheckBox* CheckBox1 = nullptr;  // "Logarithmic"
  TButton* Button1 = nullptr;  // "Apply"

  void Button1Click(TObject* Sender);

  static void Publish(TPublisher<Tmimalevfrm>& P);
};

// Count levels spread from Min to Max (both included), evenly or evenly in
// the logarithm, then rounded to steps that suit their spacing and size,
// with a level between a negative and a positive one set to 0. A single
// level is Min. False, Levels untouched, unless Min < Max, both are values
// and, on the logarithmic scale, Min > 0.
bool SpreadLevels(Double Min, Double Max, bool Logarithmic, std::vector<Double>& Levels);
