#pragma once
// Test mode: how an untranslated text is shown so that a developer sees at a
// glance what is missing and whether the layout copes with longer texts; and
// the character sets a language's texts name.
#include "i18n/trCompTypes.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

#include <string>

SURVEY_ENUM(TTestModeKind, tmkExpandWidth, tmkFlipCase, tmkExpandChars)

class TTestModeInfo : public TPersistent {
  SURVEY_CLASS(TTestModeInfo, TPersistent)
public:
  TTestModeInfo() = default;
  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  TTestModeKind Kind() const { return FKind; }
  void SetKind(TTestModeKind Value) { FKind = Value; }
  // Both percents are kept within 0..1000.
  Integer ExpandWidthPercent() const { return FExpandWidthPercent; }
  void SetExpandWidthPercent(Integer Value);
  Integer ExpandCharsPercent() const { return FExpandCharsPercent; }
  void SetExpandCharsPercent(Integer Value);
  // One character (UTF-8); an empty text keeps "*".
  const std::string& PaddingChar() const { return FPaddingChar; }
  void SetPaddingChar(const std::string& Value);
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TTestModeInfo>& P);

private:
  bool FActive = false;
  TTestModeKind FKind = tmkExpandWidth;
  Integer FExpandWidthPercent = 100;
  Integer FExpandCharsPercent = 100;
  std::string FPaddingChar = "*";
};

// The test-mode form of a text, character by character (never splitting a
// UTF-8 sequence).
std::string TestModeTextOf(const std::string& Text, const TTestModeInfo& Info);

// The nineteen character-set names and their values.
inline constexpr Integer CharsetNameCount = 19;
struct TCharsetName {
  const char* Name;
  Byte Value;
};
extern const TCharsetName CharsetNames[CharsetNameCount];
// The value of a character-set name; false when the name is none of the
// nineteen (compared exactly or, with IgnoreCase, ignoring case).
bool CharsetByName(const std::string& Name, Byte& Value, bool IgnoreCase = false);

// Texts are UTF-8 in memory: a character set never re-encodes them, the
// conversion is UTF-8 to and from UTF-16.
WideString CharsetTextToWide(const std::string& Text, Byte Charset);
std::string WideToCharsetText(const WideString& Text, Byte Charset);
