// The Unicode edit and combo boxes.
#include "grid/editors/GrdUni.h"

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Strings.h"

// Text() holds UTF-8, so each call converts the text afresh and hands back a separate wide copy.
// WideText of both the edit and the combo box comes through here.
WideString GetControlWideText(const TControl* Control) { return Utf8ToWide(Control->Text()); }

// The call goes through TControl, which reaches the std::string setter. The WideString overloads
// of SetText in the edit and the combo box lead here, so this function must not call them or it
// would recurse.
void SetControlWideText(TControl* Control, const WideString& Text) {
  // The control's own setter notifies only a change.
  Control->SetText(WideToUtf8(Text));
}

// --- The edit ---------------------------------------------------------------------------

TCustomUNIEdit::TCustomUNIEdit(TComponent* AOwner) : TCustomEdit(AOwner) { Font()->SetCharset(255); }

void TGrdUniEdit::Publish(TPublisher<TGrdUniEdit>& P) {
  P.Property("AutoSelect", &TGrdUniEdit::AutoSelect, &TGrdUniEdit::SetAutoSelect).Default(true);
  P.Property("BorderStyle", &TGrdUniEdit::BorderStyle, &TGrdUniEdit::SetBorderStyle).Default(bsSingle);
  P.Property("CharCase", &TGrdUniEdit::CharCase, &TGrdUniEdit::SetCharCase).Default(ecNormal);
  P.Property("Color", &TGrdUniEdit::Color, &TGrdUniEdit::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("HideSelection", &TGrdUniEdit::HideSelection, &TGrdUniEdit::SetHideSelection).Default(true);
  P.Property("MaxLength", &TGrdUniEdit::MaxLength, &TGrdUniEdit::SetMaxLength).Default(0);
  P.Property("PasswordChar", &TGrdUniEdit::PasswordChar, &TGrdUniEdit::SetPasswordChar).Default(0);
  P.Property("ReadOnly", &TGrdUniEdit::ReadOnly, &TGrdUniEdit::SetReadOnly).Default(false);
  P.Property("TabStop", &TGrdUniEdit::TabStop, &TGrdUniEdit::SetTabStop).Default(true);
  // The class has two SetText overloads, one for std::string and one for WideString. The cast
  // picks the UTF-8 one; a bare member address would be ambiguous.
  P.Property("Text", &TGrdUniEdit::Text, static_cast<void (TControl::*)(const std::string&)>(&TControl::SetText));
  P.Property("OnChange", &TGrdUniEdit::OnChange, &TGrdUniEdit::SetOnChange);
}

// --- The combo boxes ----------------------------------------------------------------------

TCustomUNIComboBox::TCustomUNIComboBox(TComponent* AOwner)
    : TGRDCustomCombo(AOwner), FWideItems(std::make_unique<TUniComboStrings>(this)) {
  Font()->SetCharset(255);
  // TGRDUniCustomCombo turns Flat on again in its own constructor, which runs after this one.
  SetFlat(false);
}

TCustomUNIComboBox::~TCustomUNIComboBox() = default;

// Does nothing by itself; it is the place for a derived class to look at a character. The message
// comes by reference and Dispatch reads WParam after this call, so an override can also replace
// the character.
void TCustomUNIComboBox::CharMessageHook(TMessage&) {}

void TCustomUNIComboBox::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_CHAR) {
    CharMessageHook(Message);
    const char16_t Ch = static_cast<char16_t>(Message.WParam);
    // Enter or Escape with the list down closes it and goes no further.
    if ((Ch == u'\r' || Ch == 27) && DroppedDown()) {
      // Returning here keeps the key from the base class, so closing the list does not also count
      // as a key press. With the list closed, the same Enter or Escape goes on to the base class
      // like other characters.
      SetDroppedDown(false);
      return;
    }
  }
  TGRDCustomCombo::Dispatch(Message);
}

// Runs after the base constructor has set Flat to false, so true is what remains. Publish of
// TGRDUniComboBox states the same value as the default; change the two together.
TGRDUniCustomCombo::TGRDUniCustomCombo(TComponent* AOwner) : TCustomUNIComboBox(AOwner) { SetFlat(true); }

void TGRDUniComboBox::Publish(TPublisher<TGRDUniComboBox>& P) {
  P.Property("AutoFocus", &TGRDUniComboBox::AutoFocus, &TGRDUniComboBox::SetAutoFocus).Default(false);
  P.Property("ButtonWidth", &TGRDUniComboBox::ButtonWidth, &TGRDUniComboBox::SetButtonWidth);
  P.Property("Color", &TGRDUniComboBox::Color, &TGRDUniComboBox::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("DropDownCount", &TGRDUniComboBox::DropDownCount, &TGRDUniComboBox::SetDropDownCount).Default(8);
  P.Property("DropWidth", &TGRDUniComboBox::DropWidth, &TGRDUniComboBox::SetDropWidth).Default(0);
  P.Property("Etched", &TGRDUniComboBox::Etched, &TGRDUniComboBox::SetEtched).Default(false);
  P.Property("Flat", &TGRDUniComboBox::Flat, &TGRDUniComboBox::SetFlat).Default(true);
  P.Property("FocusBorder", &TGRDUniComboBox::FocusBorder, &TGRDUniComboBox::SetFocusBorder).Default(false);
  // Items is published as the wide list. Its setter copies the contents into the list the box owns
  // and does not take over the object passed in.
  P.Property("Items", &TGRDUniComboBox::WideItems, &TGRDUniComboBox::SetWideItems);
  P.Property("Sorted", &TGRDUniComboBox::Sorted, &TGRDUniComboBox::SetSorted).Default(false);
  P.Property("Style", &TGRDUniComboBox::Style, &TGRDUniComboBox::SetStyle).Default(csDropDown);
  P.Property("TabStop", &TGRDUniComboBox::TabStop, &TGRDUniComboBox::SetTabStop).Default(true);
  P.Property("Text", &TGRDUniComboBox::Text, static_cast<void (TControl::*)(const std::string&)>(&TControl::SetText));
  P.Property("OnChange", &TGRDUniComboBox::OnChange, &TGRDUniComboBox::SetOnChange);
  P.Property("OnCloseUp", &TGRDUniComboBox::OnCloseUp, &TGRDUniComboBox::SetOnCloseUp);
  P.Property("OnDropDown", &TGRDUniComboBox::OnDropDown, &TGRDUniComboBox::SetOnDropDown);
  P.Property("OnSelect", &TGRDUniComboBox::OnSelect, &TGRDUniComboBox::SetOnSelect);
}

