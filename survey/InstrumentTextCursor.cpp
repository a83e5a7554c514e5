/*
 * Loads a file into one string and cuts it into lines, tokens and numbers. The cursor hands out
 * views into the caller's text, so that text must outlive them. Line and token reads may be mixed,
 * since both advance one position and share the flag that keeps a line from being counted twice.
 */
#include "survey/InstrumentTextCursor.h"

#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"

#include <charconv>
#include <cmath>

namespace InstrumentText {

std::string ReadWholeFile(std::string_view FileName) {
  const std::string Name(FileName);
  std::string Bytes;
  try {
    TFileStream Stream(Name, fmOpenRead);
    const Int64 Size = Stream.Size();
    Bytes.resize(static_cast<size_t>(Size));
    // An empty file skips the read and gives an empty string.
    if (Size > 0 && Stream.Read(Bytes.data(), Size) != Size)
      throw EInOutError(Name + ": could not be read to its end");
  } catch (const EInOutError&) {
    throw;
  } catch (const Exception& E) {
    // The name is put in front only when the message lacks it.
    throw EInOutError(E.Message().find(Name) == std::string::npos ? Name + ": " + E.Message() : E.Message());
  }
  return Bytes;
}

bool ReadNumber(std::string_view Token, Double& Value) {
  return Token.size() <= 64 && TryTextToFloat(Token, Value, ntoPlus | ntoComma);
}

arofdoubleM NumbersOfLine(std::string_view Line, size_t Limit) {
  arofdoubleM Out;
  size_t I = 0;
  while (I < Line.size() && Out.size() < Limit) {
    while (I < Line.size() && IsBlank(Line[I])) ++I;
    const size_t Start = I;
    while (I < Line.size() && !IsBlank(Line[I])) ++I;
    Double V = 0;
    // Tokens that are not numbers are dropped and do not count towards Limit: "x 5 7" gives 5, 7.
    if (I > Start && ReadNumber(Line.substr(Start, I - Start), V)) Out.push_back(V);
  }
  return Out;
}

bool TTextCursor::NextLine(std::string_view& Line) {
  if (AtEnd()) return false;
  // After a token the line is already counted, so taking its rest keeps the number.
  if (FLineStart) ++FLine;
  const size_t End = FText.find('\n', FPos);
  const size_t Stop = End == std::string_view::npos ? FText.size() : End;
  Line = FText.substr(FPos, Stop - FPos);
  if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
  FPos = End == std::string_view::npos ? FText.size() : End + 1;
  FLineStart = true;
  return true;
}

bool TTextCursor::NextToken(std::string_view& Token) {
  while (FPos < FText.size()) {
    const char C = FText[FPos];
    if (C == '\n') {
      if (FLineStart) ++FLine;  // an empty line
      FLineStart = true;
      ++FPos;
    } else if (IsBlank(C)) {
      ++FPos;
    } else {
      break;
    }
  }
  if (FPos >= FText.size()) return false;
  if (FLineStart) {
    ++FLine;
    FLineStart = false;
  }
  const size_t Start = FPos;
  while (FPos < FText.size() && FText[FPos] != '\n' && !IsBlank(FText[FPos])) ++FPos;
  Token = FText.substr(Start, FPos - Start);
  return true;
}

}  // namespace InstrumentText
