#pragma once
// What the instrument and channel readers share: the file's bytes read whole,
// a cursor that hands out lines or single numbers across line breaks, and
// the number reading of a token (a "," taken as the decimal point).
#include "platform/rtl/Types.h"
#include "survey/DataConfig.h"

#include <string>
#include <string_view>

namespace InstrumentText {

// The whole file; EInOutError naming it when it cannot be opened or read.
std::string ReadWholeFile(std::string_view FileName);

// A token as a number: an optional sign, digits with a point (or the first
// ","), an exponent. False for anything else, and for values that do not fit
// a double.
bool ReadNumber(std::string_view Token, Double& Value);

// The numbers among the blank- or tab-separated tokens of Line, in order;
// stops after Limit numbers.
arofdoubleM NumbersOfLine(std::string_view Line, size_t Limit = SIZE_MAX);

inline bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\f' || C == '\v'; }

class TTextCursor {
public:
  explicit TTextCursor(std::string_view Text) : FText(Text) {}

  bool AtEnd() const { return FPos >= FText.size(); }
  // The line number (1-based) of the last line handed out or of the number
  // read last.
  Integer LineNumber() const { return FLine; }
  // The rest of the current line (without its end); false at the end of
  // the text.
  bool NextLine(std::string_view& Line);
  // The next blank-separated token, across line ends; false at the end of
  // the text.
  bool NextToken(std::string_view& Token);

private:
  std::string_view FText;
  size_t FPos = 0;
  Integer FLine = 0;
  bool FLineStart = true;  // FPos is at the start of a line not yet counted
};

}  // namespace InstrumentText
