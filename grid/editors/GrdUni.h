#pragma once
// The Unicode editors: an edit and a (flat) combo box whose text and items
// are wide (UTF-16). Every window of this platform holds UTF-16 text, so
// these are the platform's edit and combo box with a wide view of Text and
// Items; key-press handlers see every character as typed, and text an
// input method commits arrives as one WM_CHAR per UTF-16 unit.
#include "grid/editors/GrdCombo.h"
#include "grid/editors/WideStrings.h"

#include <memory>

// The wide text of a control and setting it (a change only: the same text
// sends no change notice).
WideString GetControlWideText(const TControl* Control);
void SetControlWideText(TControl* Control, const WideString& Text);

class TCustomUNIEdit : public TCustomEdit {
  SURVEY_CLASS(TCustomUNIEdit, TCustomEdit)
public:
  explicit TCustomUNIEdit(TComponent* AOwner);
  WideString WideText() const { return GetControlWideText(this); }
  using TCustomEdit::SetText;
  void SetText(const WideString& Value) { SetControlWideText(this, Value); }
};

class TGrdUniEdit : public TCustomUNIEdit {
  SURVEY_CLASS(TGrdUniEdit, TCustomUNIEdit)
public:
  explicit TGrdUniEdit(TComponent* AOwner) : TCustomUNIEdit(AOwner) {}
  static void Publish(TPublisher<TGrdUniEdit>& P);
};

// A combo box with wide items. Flat is off here.
class TCustomUNIComboBox : public TGRDCustomCombo {
  SURVEY_CLASS(TCustomUNIComboBox, TGRDCustomCombo)
public:
  explicit TCustomUNIComboBox(TComponent* AOwner);
  ~TCustomUNIComboBox() override;
  TWideStrings* WideItems() const { return FWideItems.get(); }
  void SetWideItems(TWideStrings* Value) { FWideItems->Assign(Value); }
  WideString WideText() const { return GetControlWideText(this); }
  using TGRDCustomCombo::SetText;
  void SetText(const WideString& Value) { SetControlWideText(this, Value); }
  void Dispatch(TMessage& Message) override;

protected:
  // Sees every WM_CHAR before the key-press handling.
  virtual void CharMessageHook(TMessage& Message);

private:
  std::unique_ptr<TUniComboStrings> FWideItems;
};

// The flat Unicode combo box.
class TGRDUniCustomCombo : public TCustomUNIComboBox {
  SURVEY_CLASS(TGRDUniCustomCombo, TCustomUNIComboBox)
public:
  explicit TGRDUniCustomCombo(TComponent* AOwner);
};

class TGRDUniComboBox : public TGRDUniCustomCombo {
  SURVEY_CLASS(TGRDUniComboBox, TGRDUniCustomCombo)
public:
  explicit TGRDUniComboBox(TComponent* AOwner) : TGRDUniCustomCombo(AOwner) {}
  static void Publish(TPublisher<TGRDUniComboBox>& P);
};

