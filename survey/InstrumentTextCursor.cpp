#include "survey/InstrumentTextCursor.h"

#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"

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
    if (Size > 0 && Stream.Read(Bytes.data(), Size) != Size)
      throw EInOutError(Name + ": could not be read to its end");
  } catch (const EInOutError&) {
    throw;
  } catch (const Exception& E) {
    throw EInOutError(E.Message().find(Name) == std::string::npos ? Name + ": " + E.Message() : E.Message());
  }
  return Bytes;
}

bool ReadNumber(std::string_view Token, Double& Value) {
  if (Token.empty() || Token.size() > 64) return false;
  char Buffer[65];
  size_t N = 0;
  size_t I = 0;
  // from_chars takes no "+"; a "-" it does.
  if (Token[0] == '+') {
    I = 1;
    if (Token.size() == 1 || Token[1] == '-' || Token[1] == '+') return false;
  }
  bool Comma = false;
  for (; I < Token.size(); ++I) {
    char C = Token[I];
    if (C == ',' && !Comma) {
      C = '.';
      Comma = true;
    }
    // Only the characters of a decimal number: no "inf", "nan" or hex.
    if (!((C >= '0' && C <= '9') || C == '.' || C == '-' || C == '+' || C == 'e' || C == 'E')) return false;
    Buffer[N++] = C;
  }
  if (N == 0) return false;
  Double V = 0;
  const auto [End, Error] = std::from_chars(Buffer, Buffer + N, V, std::chars_format::general);
  if (Error != std::errc() || End != Buffer + N || !std::isfinite(V)) return false;
  Value = V;
  return true;
}

arofdoubleM NumbersOfLine(std::string_view Line, size_t Limit) {
  arofdoubleM Out;
  size_t I = 0;
  while (I < Line.size() && Out.size() < Limit) {
    while (I < Line.size() && IsBlank(Line[I])) ++I;
    const size_t Start = I;
    while (I < Line.size() && !IsBlank(Line[I])) ++I;
    Double V = 0;
    if (I > Start && ReadNumber(Line.substr(Start, I - Start), V)) Out.push_back(V);
  }
  return Out;
}

bool TTextCursor::NextLine(std::string_view& Line) {
  if (AtEnd()) return false;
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
