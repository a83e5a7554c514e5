#pragma once
// The flat combo box: a thin border that becomes a sunken one while the
// mouse is over the box or it has the focus (with FocusBorder), and a
// drop-down button drawn by the box itself: a raised or etched edge, or in
// the visual style.
#include "platform/controls/StdCtrls.h"

class TGRDCustomCombo : public TCustomComboBox {
  SURVEY_CLASS(TGRDCustomCombo, TCustomComboBox)
public:
  explicit TGRDCustomCombo(TComponent* AOwner);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool Etched() const { return FEtched; }
  void SetEtched(bool Value);
  bool FocusBorder() const { return FFocusBorder; }
  void SetFocusBorder(bool Value);
  // Takes the focus when the mouse enters.
  bool AutoFocus() const { return FAutoFocus; }
  void SetAutoFocus(bool Value) { FAutoFocus = Value; }
  // 14 to 32 pixels; other values are ignored.
  Integer ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(Integer Value);
  // Above 0: the width of the drop-down list.
  Integer DropWidth() const { return FDropWidth; }
  void SetDropWidth(Integer Value);
  bool IsWinXP() const { return FIsWinXP; }
  void SetIsWinXP(bool Value);
  bool MouseInControl() const { return FMouseInControl; }
  // The sunken border shows (FocusBorder, and the mouse inside or the focus).
  bool Highlighted();

  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void MouseEnter() override;
  void MouseLeave() override;
  void DoEnter() override;
  void DoExit() override;
  void DropDown() override;
  void CloseUp() override;
  // Redraws the border and the button over what the box painted.
  void DrawFlatFrame(HDC Dc);

private:
  void InvalidateButton();
  bool FFlat = true, FEtched = false, FFocusBorder = false, FAutoFocus = false, FIsWinXP = false;
  Integer FButtonWidth;
  Integer FDropWidth = 0;
  bool FMouseInControl = false;
  // The colour settings kept while the box is disabled.
  TColor FSavedColor = clWindow;
  bool FSavedParentColor = false;
};

class TGRDComboBox : public TGRDCustomCombo {
  SURVEY_CLASS(TGRDComboBox, TGRDCustomCombo)
public:
  explicit TGRDComboBox(TComponent* AOwner) : TGRDCustomCombo(AOwner) {}
  static void Publish(TPublisher<TGRDComboBox>& P);
};

