#pragma once
// Edits with a small push button inside their right edge: TGrdEditBtn fires
// OnClickBtn (typically to open a dialog), TGrdUnitEditBtn shows a unit of
// measure after the number and lets the user pick the unit from a menu.
#include "platform/controls/Buttons.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

#include <memory>

// A speed button drawn flat, classic or in the visual style.
class TExtSpeedButton : public TSpeedButton {
  SURVEY_CLASS(TExtSpeedButton, TSpeedButton)
public:
  explicit TExtSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) {}
  bool IsWinXP() const { return FIsWinXP; }
  void SetIsWinXP(bool Value);
  static void Publish(TPublisher<TExtSpeedButton>& P);

protected:
  void Paint() override;
  void MouseEnter() override;
  void MouseLeave() override;

private:
  bool FIsWinXP = false;
};

// The windowed holder of the edit's button; OnClick fires as the left
// mouse button goes down on the button.
class TGrdEditButton : public TCustomControl {
  SURVEY_CLASS(TGrdEditButton, TCustomControl)
public:
  explicit TGrdEditButton(TComponent* AOwner);
  TBitmap* Glyph() const { return FButton->Glyph(); }
  void SetGlyph(TBitmap* Value) { FButton->SetGlyph(Value); }
  Integer NumGlyphs() const { return FButton->NumGlyphs(); }
  void SetNumGlyphs(Integer Value) { FButton->SetNumGlyphs(Value); }
  const std::string& ButtonCaption() const { return FButton->Caption(); }
  void SetButtonCaption(const std::string& Value) { FButton->SetCaption(Value); }
  bool Flat() const { return FButton->Flat(); }
  void SetFlat(bool Value) { FButton->SetFlat(Value); }
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  TExtSpeedButton* Button() const { return FButton; }
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  TExtSpeedButton* FButton = nullptr;
  TWinControl* FFocusControl = nullptr;
};

class TGrdEditBtn : public TCustomEdit {
  SURVEY_CLASS(TGrdEditBtn, TCustomEdit)
public:
  explicit TGrdEditBtn(TComponent* AOwner);
  TBitmap* Glyph() const { return FButton->Glyph(); }
  void SetGlyph(TBitmap* Value) { FButton->SetGlyph(Value); }
  const std::string& ButtonCaption() const { return FButton->ButtonCaption(); }
  void SetButtonCaption(const std::string& Value) { FButton->SetButtonCaption(Value); }
  // 0 until set; the button is 18 pixels wide before.
  Integer ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(Integer Value);
  // Characters may be typed, pasted and cut only with it.
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool Value) { FEditorEnabled = Value; }
  // The edit's text right-aligned (the edit's Alignment).
  bool RightAlign() const { return Alignment() == taRightJustify; }
  void SetRightAlign(bool Value) { SetAlignment(Value ? taRightJustify : taLeftJustify); }
  bool IsWinXP() const { return FButton->Button()->IsWinXP(); }
  void SetIsWinXP(bool Value) { FButton->Button()->SetIsWinXP(Value); }
  TGrdEditButton* Button() const { return FButton; }
  const TNotifyEvent& OnClickBtn() const { return FOnClickBtn; }
  void SetOnClickBtn(TNotifyEvent Value) { FOnClickBtn = std::move(Value); }

  // Fires OnClickBtn with Sender (the edit for F4, the button holder for a click).
  virtual void ButtonClick(TObject* Sender);

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TGrdEditBtn>& P);

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoEnter() override;
  // The pixels reserved left of the button for a unit (0 here).
  virtual Integer UnitSpaceWidth() const { return 0; }
  void LayoutButton();

private:
  void HolderClick(TObject* Sender) { ButtonClick(Sender); }
  Integer MinHeight();
  TGrdEditButton* FButton = nullptr;
  Integer FButtonWidth = 0;
  bool FEditorEnabled = true;
  TNotifyEvent FOnClickBtn;
};

class TGrdUnitEditBtn : public TGrdEditBtn {
  SURVEY_CLASS(TGrdUnitEditBtn, TGrdEditBtn)
public:
  explicit TGrdUnitEditBtn(TComponent* AOwner);
  ~TGrdUnitEditBtn() override;
  TStrings* Units() const { return FUnits.get(); }
  void SetUnits(TStrings* Value) { FUnits->Assign(Value); }
  const std::string& UnitID() const { return FUnitID; }
  void SetUnitID(const std::string& Value);
  Integer UnitSpace() const { return FUnitSpace; }
  void SetUnitSpace(Integer Value);
  // Shows the unit menu (OnClickBtn does not fire).
  void ButtonClick(TObject* Sender) override;
  static void Publish(TPublisher<TGrdUnitEditBtn>& P);

protected:
  Integer UnitSpaceWidth() const override { return FUnitSpace; }
  void Paint() override;

private:
  void UnitChosen(TObject* Sender);
  std::unique_ptr<TStringList> FUnits = std::make_unique<TStringList>();
  std::string FUnitID;
  Integer FUnitSpace = 20;
  TPopupMenu* FMenu = nullptr;
};

