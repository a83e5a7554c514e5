#pragma once
// The masked edit: an edit whose text follows a mask of character slots and
// literals, as the grid's in-place editor uses it.
//
// A mask is "slots[;save literals[;blank]]": 0 a digit, 9 an optional digit,
// # an optional digit or sign, L a letter, l an optional letter, A a letter or
// digit, a an optional one, C any character, c an optional one, > upper case
// from here, < lower case from here, <> neither, \ the next character as a
// literal; any other character is a literal. "0" after the first ";" leaves
// the literals out of Text; the blank character defaults to "_".
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Exceptions.h"

#include <string>
#include <vector>

SURVEY_DECLARE_EXCEPTION(EDBEditError, Exception);

using TEditMask = std::string;

// Value laid into the mask as the edit shows it: literals in, blanks as the blank character.
std::string FormatMaskText(const TEditMask& EditMask, const std::string& Value);

class TCustomMaskEdit : public TCustomEdit {
  SURVEY_CLASS(TCustomMaskEdit, TCustomEdit)
public:
  explicit TCustomMaskEdit(TComponent* AOwner);

  const TEditMask& EditMask() const { return FEditMask; }
  // Lays the present text into the new mask.
  void SetEditMask(const TEditMask& Value);
  bool IsMasked() const { return !FSlots.empty(); }
  // The text as shown: literals and blanks included.
  std::string EditText() const;
  void SetEditText(const std::string& Value);
  // Raises EDBEditError when a required slot is blank.
  virtual void ValidateEdit();
  // The mask's blank character.
  char16_t BlankChar() const { return FBlank; }

  void Dispatch(TMessage& Message) override;

protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void DoExit() override;

private:
  struct TSlot {
    bool Literal = false;
    char16_t Char = 0;   // the literal
    char Kind = 0;       // the mask character
    Integer Case = 0;    // 1 upper, -1 lower
  };
  bool Fits(const TSlot& S, char16_t& Ch) const;
  Integer NextEditable(Integer Pos, Integer Dir) const;
  std::u16string Masked(const std::u16string& Value) const;
  std::u16string Unmasked(const std::u16string& Shown) const;
  void Store(const std::u16string& Shown);

  TEditMask FEditMask;
  std::vector<TSlot> FSlots;
  bool FSaveLiterals = true;
  char16_t FBlank = u'_';
  std::u16string FShown;
  bool FStoring = false;
};

class TMaskEdit : public TCustomMaskEdit {
  SURVEY_CLASS(TMaskEdit, TCustomMaskEdit)
public:
  explicit TMaskEdit(TComponent* AOwner);
  static void Publish(TPublisher<TMaskEdit>& P);
};
