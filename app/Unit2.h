#pragma once
// "Settings": a holder of the picture export's output settings (vertical and
// horizontal scale, print resolution, font enlargement, "Automatic") with
// pages of graphics and title settings, and the "Transparency profile"
// button that shows the distribution of the quantity displayed.
#include "platform/controls/Forms.h"

#include <string>

class TCheckBox;
class TEdit;
class TLabel;
class TPageControl;
class TSpeedButton;
class TSpinEdit;
class TTabSheet;
class TccColorButton;

// What the picture export takes from the "Output settings" page.
struct TOutputSettings {
  bool Automatic = true;               // save the chart at its own size
  std::string VerticalScale = "50";    // 1:n
  std::string HorizontalScale = "50";  // 1:n
  std::string PrintResolution = "100"; // dots per inch
  Integer FontSize = 0;                // added to every font of the picture
};

class TForm2 : public TForm {
  SURVEY_CLASS(TForm2, TForm)
public:
  explicit TForm2(TComponent* AOwner);
  ~TForm2() override;

  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;  // "Graphics"
  TTabSheet* TabSheet2 = nullptr;  // "Output settings"
  TTabSheet* TabSheet3 = nullptr;  // "Titles"
  TccColorButton* PSMinContour = nullptr;
  TccColorButton* PSMaxContour = nullptr;
  TccColorButton* PScontour1_3 = nullptr;
  TccColorButton* PScontour2_3 = nullptr;
  TccColorButton* ccColorButton1 = nullptr;
  TccColorButton* ccColorButton2 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TCheckBox* CheckBox2 = nullptr;
  TCheckBox* CheckBox3 = nullptr;
  TCheckBox* CheckBox4 = nullptr;
  TCheckBox* CheckBox5 = nullptr;
  TCheckBox* CheckBox6 = nullptr;
  TSpinEdit* SpinEdit1 = nullptr;  // "Transparency"
  TEdit* Edit1 = nullptr;          // "Min value": the smallest line of the distribution
  TEdit* Edit2 = nullptr;          // "Max value": the largest
  TEdit* Edit3 = nullptr;          // "Origin": the middle one
  TEdit* Edit7 = nullptr;          // "Scale"
  TSpeedButton* SpeedButton1 = nullptr;  // "Transparency profile"
  TEdit* Edit4 = nullptr;          // vertical scale 1:n
  TEdit* Edit5 = nullptr;          // horizontal scale 1:n
  TEdit* Edit6 = nullptr;          // print resolution, dpi
  TSpinEdit* SpinEdit2 = nullptr;  // font size +n
  TCheckBox* CheckBox7 = nullptr;  // "Automatic"
  TEdit* Edit8 = nullptr;          // "Title"
  TCheckBox* CheckBox8 = nullptr;  // "Line marks"
  TCheckBox* CheckBox9 = nullptr;  // "Lines"

  // The "Output settings" page as the picture export reads it.
  TOutputSettings OutputSettings() const;

  // "Transparency profile": the histogram of the displayed quantity's values
  // in "Distribution" with three lines at the plan graphs' colour limits;
  // after it closes the lines, smallest first, go to "Min value", "Max
  // value" and "Origin". A message instead when there are no values.
  void SpeedButton1Click(TObject* Sender);

  // The quantity whose values the histogram showed last (0, 1, 2).
  Integer HistogramQuantity() const { return FHistogramQuantity; }

  static void Publish(TPublisher<TForm2>& P);

private:
  Integer FHistogramQuantity = 0;
};

// Made at start-up and kept.
extern TForm2* Form2;
