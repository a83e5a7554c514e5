/*
 * Converts a component tree between its binary stream form and an editable text form, in both
 * directions, and guesses which of the two a stream holds. Going to text, a recursive walk pulls
 * items from a TReader and writes each piece as it is met. Going to binary, the remaining input is
 * loaded into one string, and a recursive parser holding one current token feeds a TWriter. The
 * two directions must agree on details such as number suffixes, quoting and list ends, because
 * each reads what the other writes. ExtendedText even runs the parser's own ParseExtended on its
 * candidates before choosing one.
 */
#include "platform/classes/ObjectText.h"

#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Strings.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char* const LineBreak = "\r\n";

// --- binary to text ---------------------------------------------------------

class TTextOut {
public:
  explicit TTextOut(TStream* S) : FStream(S) {}
  void Write(const std::string& S) {
    if (!S.empty()) FStream->WriteBuffer(S.data(), static_cast<Int64>(S.size()));
  }
  // Writes the indent and S but no line break, so a caller can go on with the same line, as
  // ConvertProperty does after "Name = ". NewLine has to be called separately.
  void Line(Integer Indent, const std::string& S) { Write(std::string(static_cast<size_t>(Indent), ' ') + S); }
  void NewLine() { Write(LineBreak); }

private:
  TStream* FStream;
};

// Tells whether the text would be scanned as a float. ReadNumber takes plain digits for an
// integer, so callers add ".0" when this is false, and the value 5 is written as "5.0".
bool HasFloatMark(const std::string& S) {
  return S.find_first_of(".eE") != std::string::npos;
}

// An extended value as text. Values that are doubles (most are) read as the
// shortest text of the double; others with as many digits as they need.
// ParseExtended reads either back to the same value.
bool ParseExtended(const char* B, const char* E, Extended& Value) {
  // std::from_chars does not accept a leading plus sign, so it is stepped over first.
  if (B < E && *B == '+') ++B;
  double D = 0;
  auto RD = std::from_chars(B, E, D);
  if (RD.ec == std::errc() && RD.ptr == E) {
    char Buf[64];
    auto RT = std::to_chars(Buf, Buf + sizeof(Buf), D);
    std::string Canonical(Buf, RT.ptr);
    std::string Token(B, E);
    // Only a token spelled exactly as the shortest text of a double, with or without an added
    // ".0", gets the double's value. "0.1" therefore gives the double nearest to 0.1, while "0.10"
    // fails this test and is parsed again below at the full precision of Extended.
    if (Canonical == Token || Canonical + ".0" == Token) {
      Value = D;
      return true;
    }
  }
  auto R = std::from_chars(B, E, Value);
  return R.ec == std::errc() && R.ptr == E;
}

// Comparing with == alone would treat 0.0 and -0.0 as equal, so the sign is compared too and a
// negative zero keeps its sign in the text.
bool SameBits(Extended A, Extended B) { return A == B && std::signbit(A) == std::signbit(B); }

// The same number written so that it is not the shortest text of a double
// ("0.10" for "0.1"), which ParseExtended then reads at full precision.
std::string NotDoubleText(const std::string& S) {
  size_t E = S.find_first_of("eE");
  std::string Mantissa = S.substr(0, E);
  // The added zero changes the spelling but not the number: "0.1" becomes "0.10", and "1e+20"
  // becomes "1.0e+20" because the zero has to go before the exponent.
  Mantissa += Mantissa.find('.') == std::string::npos ? ".0" : "0";
  return E == std::string::npos ? Mantissa : Mantissa + S.substr(E);
}

// Collects candidate texts, the double's shortest form first and then 1 to 21 significant digits,
// and returns the first that ParseExtended reads back to V. Where Extended is wider than double,
// the Extended nearest to 0.1 is not a double: "0.1" reads back as the double and is rejected,
// then "0.10" reads back exactly and is returned. Any change to ParseExtended has to keep this
// check meaningful.
std::string ExtendedText(Extended V) {
  char Buf[64];
  std::vector<std::string> Candidates;
  auto D = static_cast<double>(V);
  if (static_cast<Extended>(D) == V) {
    auto R = std::to_chars(Buf, Buf + sizeof(Buf), D);
    Candidates.emplace_back(Buf, R.ptr);
  }
  for (int Precision = 1; Precision <= 21; ++Precision) {
    auto R = std::to_chars(Buf, Buf + sizeof(Buf), V, std::chars_format::general, Precision);
    Candidates.emplace_back(Buf, R.ptr);
  }
  for (std::string S : Candidates) {
    if (!HasFloatMark(S)) S += ".0";
    for (const std::string& T : {S, NotDoubleText(S)}) {
      Extended Back = 0;
      if (ParseExtended(T.data(), T.data() + T.size(), Back) && SameBits(Back, V)) return T;
    }
  }
  return NotDoubleText(Candidates.back());
}

// Shortest text that reads back to the same value of type F. The caller adds a suffix letter,
// which makes WriteFloatToken parse with the matching type; 0.1 held as a single would not survive
// being read as a wider type.
template <class F>
std::string ShortestText(F V) {
  char Buf[64];
  auto R = std::to_chars(Buf, Buf + sizeof(Buf), V);
  std::string S(Buf, R.ptr);
  if (!HasFloatMark(S)) S += ".0";
  return S;
}

std::string CurrencyText(Int64 TenThousandths) {
  bool Negative = TenThousandths < 0;
  // Negating in unsigned arithmetic also works for the lowest Int64, whose magnitude has no
  // positive Int64 counterpart.
  UInt64 U = Negative ? UInt64(0) - static_cast<UInt64>(TenThousandths) : static_cast<UInt64>(TenThousandths);
  std::string S = std::to_string(U / 10000);
  UInt64 Frac = U % 10000;
  std::string F = std::to_string(Frac);
  // Pads the fraction to four digits before trailing zeros are cut, keeping at least one digit.
  // For example 500 gives "0" and "0500", so the result is "0.05", and 10000 gives "1.0".
  F = std::string(4 - F.size(), '0') + F;
  while (F.size() > 1 && F.back() == '0') F.pop_back();
  return (Negative ? "-" : "") + S + "." + F;
}

// UTF-8 text: printable ASCII and other characters in quotes, control
// characters as #nnn.
std::string QuoteUtf8(const std::string& S) {
  // Quotes are opened and closed only when the kind of character changes, so a, carriage return, b
  // comes out as 'a'#13'b'. A quote inside the text is doubled. Bytes from 128 up stay inside the
  // quotes, which keeps multi-byte UTF-8 sequences whole.
  std::string Out;
  bool InQuote = false;
  for (char Ch : S) {
    auto C = static_cast<unsigned char>(Ch);
    if (C >= 32 && C != 127) {
      if (!InQuote) {
        Out += '\'';
        InQuote = true;
      }
      if (C == '\'') Out += "''";
      else Out += Ch;
    } else {
      if (InQuote) {
        Out += '\'';
        InQuote = false;
      }
      Out += '#' + std::to_string(C);
    }
  }
  if (InQuote) Out += '\'';
  if (Out.empty()) Out = "''";
  return Out;
}

// Wide text: printable ASCII in quotes, everything else as #nnnn units.
std::string QuoteWide(const WideString& W) {
  std::string Out;
  bool InQuote = false;
  // Works on UTF-16 units, so a character outside the basic plane becomes two # codes, one for
  // each surrogate. ReadString puts the units back one by one. A wide string of plain ASCII has no
  // code of 128 or more and so reads back as an ordinary string.
  for (char16_t C : W) {
    if (C >= 32 && C < 127) {
      if (!InQuote) {
        Out += '\'';
        InQuote = true;
      }
      if (C == u'\'') Out += "''";
      else Out += static_cast<char>(C);
    } else {
      if (InQuote) {
        Out += '\'';
        InQuote = false;
      }
      Out += '#' + std::to_string(static_cast<unsigned>(C));
    }
  }
  if (InQuote) Out += '\'';
  if (Out.empty()) Out = "''";
  return Out;
}

// Walks the binary form in stream order and writes the text directly. ConvertObject,
// ConvertProperty and ConvertValue call one another, and each must consume exactly the items it
// announces, or everything after it is misread.
class TBinaryToText {
public:
  TBinaryToText(TReader& R, TTextOut& O) : FReader(R), FOut(O) {}

  void ConvertObject(Integer Indent) {
    Enter();
    TFilerFlags Flags;
    Integer Pos = 0;
    FReader.ReadPrefix(Flags, Pos);
    // The text has room for one leading word, so inherited wins when both flags are set.
    std::string Word = Flags.Contains(ffInherited) ? "inherited" : Flags.Contains(ffInline) ? "inline" : "object";
    std::string ClassName = FReader.ReadStr();
    std::string Name = FReader.ReadStr();
    // The stream holds the class name before the object name, but the text puts the name first, as
    // in "object Button1: TButton [2]". An unnamed object shows only its class, without the colon.
    std::string Head = Word + " " + (Name.empty() ? "" : Name + ": ") + ClassName;
    if (Flags.Contains(ffChildPos)) Head += " [" + std::to_string(Pos) + "]";
    FOut.Line(Indent, Head);
    FOut.NewLine();
    while (!FReader.EndOfList()) ConvertProperty(Indent + 2);
    FReader.ReadListEnd();
    while (!FReader.EndOfList()) ConvertObject(Indent + 2);
    FReader.ReadListEnd();
    FOut.Line(Indent, "end");
    FOut.NewLine();
    --FDepth;
  }

private:
  // Bounds the recursion by a depth shared between objects and values, so deeply nested input ends
  // in an exception instead of using up the stack. Each caller lowers FDepth again on its normal
  // way out.
  void Enter() {
    if (++FDepth > MaxFilerDepth)
      throw EReadError("Stream nested deeper than " + std::to_string(MaxFilerDepth) + " levels");
  }

  void ConvertProperty(Integer Indent) {
    std::string Name = FReader.ReadStr();
    FOut.Line(Indent, Name + " = ");
    ConvertValue(Indent);
    FOut.NewLine();
  }

  void ConvertValue(Integer Indent) {
    Enter();
    // NextValue only looks at the type. Cases that handle the structure themselves, such as lists
    // and sets, must first consume it with ReadValue; the others leave that to the typed read
    // call.
    TValueType V = FReader.NextValue();
    switch (V) {
      case vaList:
        FReader.ReadValue();
        FOut.Write("(");
        while (!FReader.EndOfList()) {
          FOut.NewLine();
          // Writes just the indent, and the element follows on the same line. The closing bracket
          // comes right after the last element, so an empty list is "()".
          FOut.Line(Indent + 2, "");
          ConvertValue(Indent + 2);
        }
        FReader.ReadListEnd();
        FOut.Write(")");
        break;
      case vaInt8: case vaInt16: case vaInt32: case vaInt64:
        // All integer widths are written as the same plain number, so the text does not record
        // which width the stream used.
        FOut.Write(std::to_string(FReader.ReadInt64()));
        break;
      case vaExtended: FOut.Write(ExtendedText(FReader.ReadFloat())); break;
      case vaSingle: FOut.Write(ShortestText(FReader.ReadSingle()) + "s"); break;
      case vaDate: FOut.Write(ShortestText(FReader.ReadDate()) + "d"); break;
      case vaCurrency: FOut.Write(CurrencyText(FReader.ReadCurrency()) + "c"); break;
      case vaString: case vaLString: case vaUTF8String: FOut.Write(QuoteUtf8(FReader.ReadString())); break;
      case vaWString: FOut.Write(QuoteWide(FReader.ReadWideString())); break;
      case vaIdent: case vaFalse: case vaTrue: case vaNil: case vaNull: FOut.Write(FReader.ReadIdent()); break;
      case vaBinary: {
        std::vector<Byte> Data = FReader.ReadBinary();
        static const char Hex[] = "0123456789ABCDEF";
        FOut.Write("{");
        // Puts 32 bytes, or 64 hex digits, on a line. The closing brace follows the last digit
        // directly, and empty data gives "{}".
        for (size_t I = 0; I < Data.size(); I += 32) {
          FOut.NewLine();
          std::string L;
          for (size_t J = I; J < Data.size() && J < I + 32; ++J) {
            L += Hex[Data[J] >> 4];
            L += Hex[Data[J] & 15];
          }
          FOut.Line(Indent + 2, L);
        }
        FOut.Write("}");
        break;
      }
      case vaSet: {
        FReader.ReadValue();
        std::string S = "[";
        bool First = true;
        for (;;) {
          std::string N = FReader.ReadStr();
          // A set has no count or list end in the stream; an empty name closes it. The other
          // direction writes that empty name after the last element.
          if (N.empty()) break;
          if (!First) S += ", ";
          S += N;
          First = false;
        }
        FOut.Write(S + "]");
        break;
      }
      case vaCollection:
        FReader.ReadValue();
        FOut.Write("<");
        while (!FReader.EndOfList()) {
          FOut.NewLine();
          std::string Item = "item";
          TValueType N = FReader.NextValue();
          // An item may start with an optional integer index before its property list, shown as
          // "item [3]". It has to be read before ReadListBegin, which expects the start of the
          // list.
          if (N == vaInt8 || N == vaInt16 || N == vaInt32) Item += " [" + std::to_string(FReader.ReadInteger()) + "]";
          FOut.Line(Indent + 2, Item);
          FOut.NewLine();
          FReader.ReadListBegin();
          while (!FReader.EndOfList()) ConvertProperty(Indent + 4);
          FReader.ReadListEnd();
          FOut.Line(Indent + 2, "end");
        }
        FReader.ReadListEnd();
        FOut.Write(">");
        break;
    }
    --FDepth;
  }

  TReader& FReader;
  TTextOut& FOut;
  Integer FDepth = 0;
};

// --- text to binary ---------------------------------------------------------

enum TTokenKind { tokEof, tokSymbol, tokIdent, tokInteger, tokFloat, tokString };

// Recursive parser with a single token of lookahead. On entry to a Convert method the current
// token is the first one of its construct, and on return it is the first one after it. Output is
// written during parsing, in the order the binary form needs.
class TTextToBinary {
public:
  TTextToBinary(const std::string& Text, TWriter& W) : FText(Text), FWriter(W) {
    // A UTF-8 byte order mark is not part of the text.
    if (FText.size() >= 3 && FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;
    // Loads the first token, since the parsing methods look at the current token before they
    // advance.
    Next();
  }

  void Convert() {
    FWriter.WriteSignature();
    ConvertObject();
  }

private:
  [[noreturn]] void Error(const std::string& Message) const {
    // FLine is the line the scanner has reached, which is normally that of the current token, as
    // blanks are skipped only when the next token is fetched.
    throw EParserError(Message + " on line " + std::to_string(FLine));
  }

  void Enter() {
    if (++FDepth > MaxFilerDepth) Error("Nesting deeper than " + std::to_string(MaxFilerDepth) + " levels");
  }

  bool IsIdent(const char* Word) const { return FKind == tokIdent && SameText(FToken, Word); }
  bool IsSymbol(char C) const { return FKind == tokSymbol && FToken.size() == 1 && FToken[0] == C; }

  void CheckSymbol(char C) {
    if (!IsSymbol(C)) Error(std::string("'") + C + "' expected");
    Next();
  }

  std::string CheckIdent() {
    if (FKind != tokIdent) Error("Identifier expected");
    std::string S = FToken;
    Next();
    return S;
  }

  void SkipBlanks() {
    while (FPos < FText.size()) {
      char C = FText[FPos];
      if (C == '\n') ++FLine;
      if (C == ' ' || C == '\t' || C == '\r' || C == '\n') ++FPos;
      else break;
    }
  }

  static bool IdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
  static bool IdentChar(char C) { return IdentStart(C) || (C >= '0' && C <= '9'); }
  static bool Digit(char C) { return C >= '0' && C <= '9'; }
  static bool HexDigit(char C) {
    return Digit(C) || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f');
  }

  void Next() {
    SkipBlanks();
    // Clears what the previous token left behind. Callers that need the text of a token must copy
    // it before calling Next, as CheckIdent does.
    FToken.clear();
    FWide.clear();
    FFloatSuffix = 0;
    if (FPos >= FText.size()) {
      FKind = tokEof;
      return;
    }
    char C = FText[FPos];
    if (IdentStart(C)) {
      // Dotted names ("Font.Style", "Form2.Button1") are one token.
      size_t Start = FPos;
      while (FPos < FText.size() &&
             (IdentChar(FText[FPos]) ||
              (FText[FPos] == '.' && FPos + 1 < FText.size() && IdentStart(FText[FPos + 1]))))
        ++FPos;
      FToken = FText.substr(Start, FPos - Start);
      FKind = tokIdent;
      return;
    }
    if (C == '\'' || C == '#') {
      ReadString();
      return;
    }
    if (C == '$') {
      size_t Start = ++FPos;
      while (FPos < FText.size() && HexDigit(FText[FPos])) ++FPos;
      if (FPos == Start) Error("Invalid hexadecimal number");
      FToken = "$" + FText.substr(Start, FPos - Start);
      FKind = tokInteger;
      return;
    }
    // A sign starts a number only when a digit or $ follows directly; otherwise it becomes a
    // one-character symbol.
    if (Digit(C) || ((C == '-' || C == '+') && FPos + 1 < FText.size() &&
                     (Digit(FText[FPos + 1]) || FText[FPos + 1] == '$'))) {
      ReadNumber();
      return;
    }
    FToken = std::string(1, C);
    FKind = tokSymbol;
    ++FPos;
  }

  void ReadNumber() {
    size_t Start = FPos;
    if (FText[FPos] == '-' || FText[FPos] == '+') ++FPos;
    if (FPos < FText.size() && FText[FPos] == '$') {
      ++FPos;
      while (FPos < FText.size() && HexDigit(FText[FPos])) ++FPos;
      FToken = FText.substr(Start, FPos - Start);
      FKind = tokInteger;
      return;
    }
    bool Float = false;
    while (FPos < FText.size() && Digit(FText[FPos])) ++FPos;
    // The dot belongs to the number only if a digit follows it, so "1.5" is one token while in
    // "1." the dot is left for the next one.
    if (FPos < FText.size() && FText[FPos] == '.' && FPos + 1 < FText.size() && Digit(FText[FPos + 1])) {
      Float = true;
      ++FPos;
      while (FPos < FText.size() && Digit(FText[FPos])) ++FPos;
    }
    if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
      size_t E = FPos + 1;
      if (E < FText.size() && (FText[E] == '+' || FText[E] == '-')) ++E;
      // FPos moves past the "e" only once a digit is found after it and its optional sign. Without
      // one, as in "2e", the number ends before the letter.
      if (E < FText.size() && Digit(FText[E])) {
        Float = true;
        FPos = E;
        while (FPos < FText.size() && Digit(FText[FPos])) ++FPos;
      }
    }
    FToken = FText.substr(Start, FPos - Start);
    if (FPos < FText.size()) {
      char S = static_cast<char>(std::tolower(static_cast<unsigned char>(FText[FPos])));
      // The suffix counts only when no identifier character follows it: "12c" is a currency value,
      // while "12cm" is the integer 12 and then an identifier. The letter goes to FFloatSuffix and
      // stays out of FToken, so the numeric parsers see digits only. It also makes a number
      // without a dot a float.
      if ((S == 's' || S == 'c' || S == 'd') && (FPos + 1 >= FText.size() || !IdentChar(FText[FPos + 1]))) {
        FFloatSuffix = S;
        Float = true;
        ++FPos;
      }
    }
    FKind = Float ? tokFloat : tokInteger;
  }

  // One string: 'quoted' parts and #nnn characters, joined by '+' across lines.
  void ReadString() {
    // Builds the string in two forms at once, because the right one is known only at the end.
    // Quoted parts go into both, while codes of 128 and above go into the wide form only.
    FKind = tokString;
    FHasWideEscape = false;
    FHasRawNonAscii = false;
    std::string Raw;                // the UTF-8 form
    std::vector<char16_t> Units;    // the wide form
    for (;;) {
      if (FPos < FText.size() && FText[FPos] == '\'') {
        ++FPos;
        std::string Part;
        for (;;) {
          if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r') Error("Unterminated string");
          char C = FText[FPos++];
          if (C == '\'') {
            if (FPos < FText.size() && FText[FPos] == '\'') {
              ++FPos;
              Part += '\'';
              continue;
            }
            break;
          }
          if (static_cast<unsigned char>(C) >= 0x80) FHasRawNonAscii = true;
          Part += C;
        }
        Raw += Part;
        WideString W = Utf8ToWide(Part);
        Units.insert(Units.end(), W.begin(), W.end());
      } else if (FPos < FText.size() && FText[FPos] == '#') {
        ++FPos;
        size_t Start = FPos;
        UInt64 N = 0;
        while (FPos < FText.size() && Digit(FText[FPos])) {
          N = N * 10 + static_cast<UInt64>(FText[FPos] - '0');
          // Checking after each digit keeps N small however many digits follow, so it cannot wrap
          // around.
          if (N > 0xFFFF) Error("Character code too large");
          ++FPos;
        }
        if (FPos == Start) Error("Character code expected");
        if (N >= 0x80) FHasWideEscape = true;
        else Raw += static_cast<char>(N);
        Units.push_back(static_cast<char16_t>(N));
      } else {
        break;
      }
      // 'abc' + (line break) 'def' continues the same string.
      size_t Save = FPos;
      Integer SaveLine = FLine;
      SkipBlanks();
      if (FPos < FText.size() && FText[FPos] == '+') {
        ++FPos;
        SkipBlanks();
        if (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#')) continue;
      }
      // No continuation was found, so the blanks and any plus sign are given back and the line
      // count is restored. Parts split by blanks without a plus sign stay separate strings; that
      // is what makes ('a' 'b') a list of two elements, while ('a' + 'b') has one.
      FPos = Save;
      FLine = SaveLine;
      // Adjacent parts ('a'#13'b') continue without '+'.
      if (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#')) continue;
      break;
    }
    FToken = Raw;
    FWide.assign(Units.begin(), Units.end());
  }

  Int64 IntegerValue() const {
    std::string S = FToken;
    bool Negative = false;
    size_t I = 0;
    if (I < S.size() && (S[I] == '-' || S[I] == '+')) Negative = S[I++] == '-';
    UInt64 V = 0;
    if (I < S.size() && S[I] == '$') {
      ++I;
      // Hex digits are taken as a 64-bit pattern, so $FFFFFFFFFFFFFFFF is -1. Leading zeros count
      // towards the limit of 16 digits.
      if (S.size() - I > 16) Error("Number too large");
      for (; I < S.size(); ++I) {
        char C = S[I];
        unsigned D = Digit(C) ? unsigned(C - '0') : unsigned(std::tolower(static_cast<unsigned char>(C)) - 'a' + 10);
        V = V * 16 + D;
      }
      Int64 R = static_cast<Int64>(V);
      return Negative ? static_cast<Int64>(UInt64(0) - V) : R;
    }
    for (; I < S.size(); ++I) {
      UInt64 D = static_cast<UInt64>(S[I] - '0');
      // Lets the magnitude reach 2^63, one more than the largest Int64, so that
      // -9223372036854775808 can be read. With V at 922337203685477580 a final 8 passes and a 9 is
      // refused. The check after the loop rejects 2^63 when there is no minus sign.
      if (V > (UInt64(INT64_MAX) + 1 - D) / 10) Error("Number too large");
      V = V * 10 + D;
    }
    if (!Negative && V > UInt64(INT64_MAX)) Error("Number too large");
    return Negative ? static_cast<Int64>(UInt64(0) - V) : static_cast<Int64>(V);
  }

  void WriteFloatToken() {
    const char* B = FToken.data();
    const char* E = B + FToken.size();
    if (*B == '+') ++B;
    switch (FFloatSuffix) {
      case 's': {
        float F = 0;
        // Parses straight to float, as going through a wider type first could round twice.
        auto R = std::from_chars(B, E, F);
        if (R.ec != std::errc() || R.ptr != E) Error("Invalid floating point number " + FToken);
        FWriter.WriteSingle(F);
        break;
      }
      case 'd': {
        double D = 0;
        auto R = std::from_chars(B, E, D);
        if (R.ec != std::errc() || R.ptr != E) Error("Invalid floating point number " + FToken);
        FWriter.WriteDate(D);
        break;
      }
      case 'c': FWriter.WriteCurrency(CurrencyValue()); break;
      default: {
        Extended X = 0;
        if (!ParseExtended(B, E, X)) Error("Invalid floating point number " + FToken);
        FWriter.WriteFloat(X);
      }
    }
  }

  // Exact decimal to ten-thousandths.
  Int64 CurrencyValue() const {
    const std::string& S = FToken;
    size_t I = 0;
    bool Negative = false;
    if (I < S.size() && (S[I] == '-' || S[I] == '+')) Negative = S[I++] == '-';
    if (S.find_first_of("eE") != std::string::npos) {
      long double X = 0;
      auto R = std::from_chars(S.data() + I, S.data() + S.size(), X);
      if (R.ec != std::errc() || std::fabs(X) * 10000 > 9.2e18L) Error("Invalid currency value " + S);
      // The exponent form goes through floating point and is rounded to the nearest
      // ten-thousandth, so "1.5e2" gives 1500000.
      Int64 V = static_cast<Int64>(std::llround(X * 10000));
      return Negative ? -V : V;
    }
    UInt64 V = 0;
    // Counts the digits after the dot, with -1 meaning no dot yet. The loop below fills up to four
    // places: "1.5" leaves V at 15 and Frac at 1, and three more factors of ten give 15000.
    Integer Frac = -1;
    for (; I < S.size(); ++I) {
      if (S[I] == '.') {
        Frac = 0;
        continue;
      }
      if (Frac >= 4) continue;  // digits past the fourth are dropped
      if (V > UInt64(INT64_MAX) / 10) Error("Invalid currency value " + S);
      V = V * 10 + static_cast<UInt64>(S[I] - '0');
      if (Frac >= 0) ++Frac;
    }
    for (Integer F = Frac < 0 ? 0 : Frac; F < 4; ++F) {
      if (V > UInt64(INT64_MAX) / 10) Error("Invalid currency value " + S);
      V *= 10;
    }
    return Negative ? -static_cast<Int64>(V) : static_cast<Int64>(V);
  }

  void WriteStringToken() {
    // The wide form has to win, because FToken lacks the codes of 128 and above. Characters typed
    // directly in quotes are in FWide as well, so a mix of both loses nothing.
    if (FHasWideEscape) FWriter.WriteWideString(FWide);
    else if (FHasRawNonAscii) FWriter.WriteUTF8Str(FToken);
    else FWriter.WriteString(FToken);
  }

  // Writes one value and moves past it. Container branches write their opening marker first, then
  // the contents, then the end marker that TBinaryToText looks for.
  void ConvertValue() {
    Enter();
    switch (FKind) {
      case tokInteger: FWriter.WriteInteger(IntegerValue()); Next(); break;
      case tokFloat: WriteFloatToken(); Next(); break;
      case tokString: WriteStringToken(); Next(); break;
      case tokIdent: FWriter.WriteIdent(FToken); Next(); break;
      case tokSymbol:
        if (IsSymbol('[')) {
          Next();
          FWriter.WriteValue(vaSet);
          if (!IsSymbol(']')) {
            for (;;) {
              FWriter.WriteStr(CheckIdent());
              if (IsSymbol(']')) break;
              CheckSymbol(',');
            }
          }
          Next();
          FWriter.WriteStr("");
        } else if (IsSymbol('(')) {
          Next();
          FWriter.WriteListBegin();
          // Elements are separated by blanks alone; a comma here would be refused as an invalid
          // value.
          while (!IsSymbol(')')) {
            if (FKind == tokEof) Error("')' expected");
            // Null in a list would end the list in the binary form.
            if (IsIdent("Null")) Error("Null is not allowed in a list");
            ConvertValue();
          }
          Next();
          FWriter.WriteListEnd();
        } else if (IsSymbol('{')) {
          // Unlike the other brackets, Next is not called first. FPos stands just behind the
          // brace, and ConvertBinary needs the raw digits, which Next would split into numbers and
          // identifiers.
          ConvertBinary();
        } else if (IsSymbol('<')) {
          Next();
          FWriter.WriteValue(vaCollection);
          while (!IsSymbol('>')) {
            if (!IsIdent("item")) Error("'item' expected");
            Next();
            if (IsSymbol('[')) {
              Next();
              if (FKind != tokInteger) Error("Number expected");
              // An item's index is a 32-bit integer, as the reader of the
              // binary form takes it.
              const Int64 V = IntegerValue();
              if (V < INT32_MIN || V > INT32_MAX) Error("Number too large");
              FWriter.WriteInteger(V);
              Next();
              CheckSymbol(']');
            }
            FWriter.WriteListBegin();
            // The word "end" closes an item and therefore cannot start a property here. Any other
            // identifier is taken as a property name.
            while (!IsIdent("end")) {
              if (FKind != tokIdent) Error("'end' expected");
              ConvertProperty();
            }
            Next();
            FWriter.WriteListEnd();
          }
          Next();
          FWriter.WriteListEnd();
        } else {
          Error("Invalid property value '" + FToken + "'");
        }
        break;
      default:
        Error("Property value expected");
    }
    --FDepth;
  }

  // Reads the hex digits up to '}' straight from the text.
  void ConvertBinary() {
    std::vector<Byte> Data;
    // Holds the first digit of a pair, or -1 when none is waiting. For "4F" it becomes 4 and the
    // byte is 4 * 16 + 15 = 79. Blanks may fall between the two digits, but an odd number of
    // digits is an error.
    int Half = -1;
    for (;;) {
      if (FPos >= FText.size()) Error("'}' expected");
      char C = FText[FPos++];
      if (C == '}') break;
      if (C == '\n') ++FLine;
      if (C == ' ' || C == '\t' || C == '\r' || C == '\n') continue;
      if (!HexDigit(C)) Error("Invalid binary value");
      int D = Digit(C) ? C - '0' : std::tolower(static_cast<unsigned char>(C)) - 'a' + 10;
      if (Half < 0) {
        Half = D;
      } else {
        Data.push_back(static_cast<Byte>(Half * 16 + D));
        Half = -1;
      }
    }
    if (Half >= 0) Error("Invalid binary value");
    if (Data.size() > static_cast<size_t>(INT32_MAX)) Error("Binary value too large");
    FWriter.WriteBinary(Data.data(), static_cast<Integer>(Data.size()));
    Next();
  }

  void ConvertProperty() {
    std::string Name = CheckIdent();
    // Tested before anything is written for this property, so the error carries a line number.
    if (Name.size() > 255) Error("Property name too long");
    FWriter.WriteStr(Name);
    CheckSymbol('=');
    ConvertValue();
  }

  void ConvertObject() {
    Enter();
    TFilerFlags Flags;
    if (IsIdent("inherited")) Flags.Include(ffInherited);
    else if (IsIdent("inline")) Flags.Include(ffInline);
    else if (!IsIdent("object")) Error("'object' expected");
    Next();
    std::string Name = CheckIdent();
    std::string ClassName;
    if (IsSymbol(':')) {
      Next();
      ClassName = CheckIdent();
    } else {
      // With no colon the only name given is the class, and the object is unnamed.
      ClassName = Name;
      Name.clear();
    }
    if (Name.size() > 255 || ClassName.size() > 255) Error("Name too long");
    Integer Pos = 0;
    if (IsSymbol('[')) {
      Next();
      if (FKind != tokInteger) Error("Number expected");
      Int64 V = IntegerValue();
      if (V < INT32_MIN || V > INT32_MAX) Error("Number too large");
      Pos = static_cast<Integer>(V);
      Flags.Include(ffChildPos);
      Next();
      CheckSymbol(']');
    }
    // The prefix comes first in the stream and holds the flags and position, so the whole header
    // must be parsed before anything is written. The class name then goes before the object name,
    // the reverse of the text.
    FWriter.WritePrefix(Flags, Pos);
    FWriter.WriteStr(ClassName);
    FWriter.WriteStr(Name);
    // Properties must all come before child objects, because the stream keeps them in two
    // consecutive lists. A property placed after a child ends in the "'end' expected" error.
    while (FKind == tokIdent && !IsIdent("end") && !IsIdent("object") && !IsIdent("inherited") &&
           !IsIdent("inline"))
      ConvertProperty();
    FWriter.WriteListEnd();
    while (IsIdent("object") || IsIdent("inherited") || IsIdent("inline")) ConvertObject();
    FWriter.WriteListEnd();
    if (!IsIdent("end")) Error("'end' expected");
    Next();
    --FDepth;
  }

  // Held by reference, so the caller's string has to outlive the parser.
  const std::string& FText;
  TWriter& FWriter;
  // Position just behind the current token, where the next scan starts.
  size_t FPos = 0;
  Integer FLine = 1;
  Integer FDepth = 0;
  TTokenKind FKind = tokEof;
  std::string FToken;
  WideString FWide;
  char FFloatSuffix = 0;
  bool FHasWideEscape = false;
  bool FHasRawNonAscii = false;
};

}  // namespace

void ObjectBinaryToText(TStream* Input, TStream* Output) {
  TReader Reader(Input, 4096);
  TTextOut Out(Output);
  Reader.ReadSignature();
  TBinaryToText(Reader, Out).ConvertObject(0);
}

void ObjectTextToBinary(TStream* Input, TStream* Output) {
  // Takes everything from the current position to the end of the stream. With nothing left the
  // text is empty, and parsing fails with "'object' expected".
  Int64 Size = Input->Size() - Input->Position();
  if (Size < 0) Size = 0;
  std::string Text(static_cast<size_t>(Size), '\0');
  if (Size > 0) Input->ReadBuffer(Text.data(), Size);
  TWriter Writer(Output, 4096);
  try {
    TTextToBinary(Text, Writer).Convert();
  } catch (const EWriteError& E) {
    // A value the binary form cannot hold is an error of the text.
    throw EParserError(E.Message());
  }
}

// Judges by at most eight bytes and puts the position back, so the stream can then be passed to a
// converter. Text is recognised by its first letter alone, o or i, which covers object, inherited
// and inline. Eight or more leading blanks fill the whole buffer and give sofUnknown.
TStreamOriginalFormat TestStreamFormat(TStream* Stream) {
  Int64 Pos = Stream->Position();
  char Buf[8] = {};
  Int64 N = Stream->Read(Buf, sizeof(Buf));
  Stream->SetPosition(Pos);
  if (N >= 4 && std::memcmp(Buf, "TPF0", 4) == 0) return sofBinary;
  Int64 I = 0;
  if (N >= 3 && std::memcmp(Buf, "\xEF\xBB\xBF", 3) == 0) I = 3;
  while (I < N && (Buf[I] == ' ' || Buf[I] == '\t' || Buf[I] == '\r' || Buf[I] == '\n')) ++I;
  if (I < N) {
    char C = static_cast<char>(std::tolower(static_cast<unsigned char>(Buf[I])));
    if (C == 'o' || C == 'i') return sofText;
  }
  return sofUnknown;
}
