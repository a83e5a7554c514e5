#pragma once
// The colour combo box: an owner-drawn drop-down list whose items are colour
// names ("clRed") or numbers, each drawn as a framed swatch, optionally with
// its text.
#include "platform/controls/StdCtrls.h"

#include <vector>

class TuiColorComboBox : public TCustomComboBox {
  SURVEY_CLASS(TuiColorComboBox, TCustomComboBox)
public:
  explicit TuiColorComboBox(TComponent* AOwner);

  bool ShowText() const { return FShowText; }
  void SetShowText(bool Value);
  // The colour of each item, parallel to Items once built.
  const std::vector<TColor>& ColorList() const { return FColorList; }

  // The selected item's colour; 0 when nothing is selected (ItemIndex tells
  // "none" from black).
  TColor SelectedColor() const;
  // Selects the first item of exactly this colour; none when absent.
  void SelectColor(TColor Value);
  // Items become the colour identifier names, and the colour list follows.
  virtual void FillStandardColors();
  // Reads every item as a colour name or a number; an item that is neither
  // (or reads -30) is deleted.
  void BuildColorList();

  static void Publish(TPublisher<TuiColorComboBox>& P);

protected:
  void Loaded() override;
  void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;

private:
  std::vector<TColor> FColorList;
  bool FShowText = false;
};
