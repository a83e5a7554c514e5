/*
 * Offers the grid's small helpers for cell text: searching, classifying, parsing numbers and
 * dates, line breaks, quoting and a two-byte text form. Positions are 1-based with 0 for "not
 * found", unlike the string indexes used inside. The functions keep no state of their own, but the
 * number helpers read the separators in FormatSettings at each call, so their results follow the
 * current locale settings.
 */
#include "grid/text/VovAdor.h"

#include "platform/rtl/CodePages.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace {
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
Integer Found(size_t P) { return P == std::string_view::npos ? 0 : static_cast<Integer>(P) + 1; }
bool Contains(std::string_view S, std::string_view Sub) { return S.find(Sub) != std::string_view::npos; }
// A whole integer, nothing else.
bool WholeInteger(std::string_view S, Integer& Value) { return !S.empty() && TryStrToInt(S, Value); }
}  // namespace

// Equal limits mean no limit, and a limit of 0 or less is not applied: 500 within 20 and 300 gives
// 300, while 5 within 0 and 300 stays 5. Should both limits apply, the upper one wins.
Integer ClampToLimits(Integer Value, Integer Lower, Integer Upper) {
  if (Lower == Upper) return Value;
  Integer Result = Value;
  if (Value < Lower && Lower > 0) Result = Lower;
  if (Value > Upper && Upper > 0) Result = Upper;
  return Result;
}

Integer LargerOf(Integer A, Integer B) { return A > B ? A : B; }
Integer SmallerOf(Integer A, Integer B) { return A < B ? A : B; }

bool CellInRange(const TGridRect& R, Integer ACol, Integer ARow) {
  return R.Left <= ACol && ACol <= R.Right && R.Top <= ARow && ARow <= R.Bottom;
}

Integer LocateChar(char Ch, std::string_view S) { return Found(S.find(Ch)); }

// Pos keeps its old value when Ch is missing, whereas PosVar sets it to 0.
Integer LocateCharVar(char Ch, std::string_view S, Integer& Pos) {
  const Integer P = LocateChar(Ch, S);
  if (P > 0) Pos = P;
  return P;
}

Integer PosVar(std::string_view Sub, std::string_view S, Integer& Pos) {
  Pos = Found(S.find(Sub));
  return Pos;
}

// S alone is converted, so Sub must already be in upper case to match.
Integer PosInUpperCase(std::string_view Sub, std::string_view S) { return Found(UpperCase(S).find(Sub)); }

// The order of S decides, not that of Chars: ",;" in "a;b,c" gives ";".
char FirstCharOfSet(std::string_view Chars, std::string_view S) {
  for (char C : S)
    if (Chars.find(C) != std::string_view::npos) return C;
  return 0;
}

bool IsLinkText(std::string_view S) { return Contains(S, "://") || Contains(S, "mailto:"); }

// Text in front of the mark goes as well, and "://" is tried before "mailto:".
void StripLinkProtocol(std::string& S) {
  for (std::string_view Mark : {std::string_view("://"), std::string_view("mailto:")}) {
    const size_t P = S.find(Mark);
    if (P != std::string::npos) {
      S.erase(0, P + Mark.size());
      return;
    }
  }
}

// The prefix tests come before the mark-up test, so "=A</B>" is 3, not 1. Kind 5 is the mark
// EncodeWideText writes. The tag tests are case-sensitive, and "<B" also matches longer tags such
// as "<BR>".
Integer CellTextKind(std::string_view S, bool Html) {
  if (S.empty()) return 0;
  const std::string T = std::string(S) + " ";
  if (T[0] == '=') return 3;
  if (T.compare(0, 2, "|\\") == 0) return 5;
  if (T.compare(0, 2, "{\\") == 0) return 2;
  if (Html && (Contains(T, "</") || Contains(T, "<B") || Contains(T, "<I"))) return 1;
  return 0;
}

// "r2c5" gives P = (5, 2): the column goes into X although the row is written first. On failure P
// is left untouched.
bool ParseCellReference(std::string_view S, TPoint& P) {
  const std::string T = UpperCase(S);
  if (T.size() <= 3 || T[0] != 'R') return false;
  const std::string_view Rest = std::string_view(T).substr(1);
  const size_t C = Rest.find('C');
  if (C == std::string_view::npos) return false;
  Integer Row = 0, Col = 0;
  if (!WholeInteger(Rest.substr(0, C), Row) || !WholeInteger(Rest.substr(C + 1), Col)) return false;
  P = {Col, Row};
  return true;
}

// Returns a number with "." as its decimal sign whatever the locale. With "," for thousands,
// "(1,234.50)" is marked negative by its parentheses, loses the "(", and stops at the ")", giving
// "-1234.50".
std::string CleanNumberText(std::string_view S) {
  if (S.empty()) return {};
  const char Th = FormatSettings.ThousandSeparator, Dec = FormatSettings.DecimalSeparator;
  std::string T = Trim(S);
  bool Negative = false;
  if (T.size() >= 2 && T.front() == '(' && T.back() == ')') Negative = true;
  while (T.size() >= 2 && !IsDigit(T[0]) && T[0] != Th && T[0] != Dec) {
    if (T[0] == '-') Negative = true;
    T.erase(0, 1);
  }
  std::string Result;
  for (char C : T) {
    // Tested before the literal "." below: where "." separates thousands, "1.234,5" has to become
    // "1234.5".
    if (C == Th) continue;
    if (C == Dec) Result += '.';
    else if (IsDigit(C) || C == '-' || C == '.') Result += C;
    else break;
  }
  return Negative ? "-" + Result : Result;
}

// Returns 0 for digits and minus signs alone, 1 when separators occur too, and 2 for anything
// else, including empty text.
Integer NumberTextKind(std::string_view S) {
  if (S.empty()) return 2;
  const char Th = FormatSettings.ThousandSeparator, Dec = FormatSettings.DecimalSeparator;
  bool IntOk = true, FloatOk = true;
  Integer PrevThousand = -1, Decimals = 0, Minus = 0;
  for (Integer P = 1; P <= static_cast<Integer>(S.size()); ++P) {
    const char C = S[size_t(P - 1)];
    const bool Plain = C == '-' || IsDigit(C);
    if (!Plain) IntOk = false;
    if (!Plain && C != Th && C != Dec) FloatOk = false;
    if (C == Th) {
      // Starting PrevThousand at -1 rejects a leading separator: position 1 gives a distance of 2,
      // position 2 gives 3 and passes.
      if (P - PrevThousand < 3) FloatOk = false;
      PrevThousand = P;
    }
    if (C == Dec) ++Decimals;
    if (C == '-') ++Minus;
  }
  if (Minus > 1 || Decimals > 1) return 2;
  return IntOk ? 0 : FloatOk ? 1 : 2;
}

namespace {
// Text without two equal separators and three whole numbers gives 0 rather than an exception.
// "3/4/24" is 4 March 2024 with MonthFirst, else 3 April. Short years turn at 25: 25 becomes 2025,
// 26 becomes 1926.
TDateTime ParseDate(std::string_view S, bool MonthFirst) {
  size_t Sep = S.find('/');
  if (Sep == std::string_view::npos) Sep = S.find('.');
  if (Sep == std::string_view::npos) Sep = S.find('-');
  if (Sep == std::string_view::npos) return 0;
  const size_t Next = S.find(S[Sep], Sep + 1);
  if (Next == std::string_view::npos) return 0;
  Integer A = 0, B = 0, Year = 0;
  if (!WholeInteger(S.substr(0, Sep), A) || !WholeInteger(S.substr(Sep + 1, Next - Sep - 1), B) ||
      !WholeInteger(S.substr(Next + 1), Year))
    return 0;
  // Only a two-digit year gets its century: "31/12/1999" stays in 1999.
  if (Year >= 0 && Year < 100) Year += Year <= 25 ? 2000 : 1900;
  const Integer Month = MonthFirst ? A : B, Day = MonthFirst ? B : A;
  // Checked before the casts to Word, which would wrap 65537 to 1 and let a wrong date through.
  auto Fits = [](Integer V) { return V >= 0 && V <= 65535; };
  if (!Fits(Year) || !Fits(Month) || !Fits(Day))
    throw EConvertError("'" + std::string(S) + "' is not a valid date");
  return EncodeDate(Word(Year), Word(Month), Word(Day));
}
}  // namespace

TDateTime ParseDateUS(std::string_view S) { return ParseDate(S, true); }
TDateTime ParseDateEU(std::string_view S) { return ParseDate(S, false); }

TDateTime NextSeriesDate(Word YearStep, Word MonthStep, Word DayStep, TDateTime Current, TDateTime FullDiff) {
  // The steps are 16-bit values; a step back arrives as its two's complement.
  const Integer DY = static_cast<SmallInt>(YearStep), DM = static_cast<SmallInt>(MonthStep),
                DD = static_cast<SmallInt>(DayStep);
  Word Y = 0, M = 0, D = 0;
  DecodeDate(Current, Y, M, D);
  // A single nonzero step moves just that part of the date; mixed steps, or none, fall through to
  // FullDiff.
  if (DD != 0 && DY == 0 && DM == 0) return Current + DD;
  if (DY != 0 && DM == 0 && DD == 0) return EncodeDate(Word(Y + DY), M, D);
  if (DM != 0 && DY == 0 && DD == 0) {
    // November plus 3 gives 14, which becomes February of the next year; January minus 2 gives -1,
    // which becomes November of the year before.
    Integer Month = M + DM, Year = Y;
    while (Month <= 0) {
      Month += 12;
      --Year;
    }
    while (Month > 12) {
      Month -= 12;
      ++Year;
    }
    return EncodeDate(Word(Year), Word(Month), D);
  }
  return Current + FullDiff;
}

// The two characters backslash and n become a lone CR, which TakeFirstLine and CountTextLines take
// as a line end.
std::string ExpandBackslashN(std::string_view S) { return StringReplace(S, "\\n", "\r", {rfReplaceAll}); }

void LfToCrLf(std::string& S) {
  if (S.find('\n') == std::string::npos) return;
  S = StringReplace(S, "\n", "\r\n", {rfReplaceAll});
}

void TildeToCrLf(std::string& S) { S = StringReplace(S, "~", "\r\n", {rfReplaceAll}); }

std::string RemoveCarriageReturns(std::string_view S) {
  std::string R;
  R.reserve(S.size());
  for (char C : S)
    if (C != '\r') R += C;
  return R;
}

void QuoteMultiLineCell(std::string& S) { S = "\"" + StringReplace(S, "\r\n", "\n", {rfReplaceAll}) + "\""; }

// Cuts the first line off Text, so repeated calls walk through it: "a\r\nb" gives "a" and leaves
// "b". A lone LF does not end a line. Without MultiLine the rest is thrown away.
void TakeFirstLine(std::string& Text, bool MultiLine, std::string& Line) {
  const size_t Cr = Text.find('\r');
  if (Cr == std::string::npos) {
    Line = Text;
    Text.clear();
    return;
  }
  Line = Text.substr(0, Cr);
  Text.erase(0, Cr + 1);
  if (!Text.empty() && Text[0] == '\n') Text.erase(0, 1);
  if (!MultiLine) Text.clear();
}

Integer CountTextLines(std::string_view S, bool MultiLine) {
  return MultiLine ? 1 + CountCharOccurrences('\r', S) : 1;
}

// Pairs are taken from the left: each pair leaves one quote, and a quote without a partner is
// dropped.
std::string UnquoteField(char Quote, std::string_view S) {
  if (S.empty() || S.find(Quote) == std::string_view::npos) return std::string(S);
  std::string R;
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] != Quote) R += S[I];
    else if (I + 1 < S.size() && S[I + 1] == Quote) {
      R += Quote;
      ++I;
    }
  }
  return R;
}

// Finds the end of the first run of Ch with odd length, since doubled characters stand for text.
// In a,,b,c with Ch "," the run at 2 and 3 is skipped and the result is 5. A run that reaches the
// end of S counts whatever its length.
Integer ClosingCharPos(char Ch, std::string_view S, Integer& Pos) {
  Integer Run = 0;
  const Integer N = static_cast<Integer>(S.size());
  for (Integer I = 1; I <= N; ++I) {
    if (S[size_t(I - 1)] == Ch) {
      ++Run;
      if (I == N) return Pos = I;
    } else {
      if (Run % 2 == 1) return Pos = I - 1;
      Run = 0;
    }
  }
  return Pos = 0;
}

Integer CountClosingChars(char Ch, std::string_view S) {
  Integer Count = 0, Pos = 0;
  while (ClosingCharPos(Ch, S, Pos) > 0) {
    ++Count;
    // Cutting through the found position makes the next search start afresh: a,b,,c,d counts 2
    // although it holds four commas.
    S.remove_prefix(size_t(Pos));
  }
  return Count;
}

Integer CountCharOccurrences(char Ch, std::string_view S) {
  return static_cast<Integer>(std::count(S.begin(), S.end(), Ch));
}

void MaskText(std::string& S, char Mask) {
  // One mask character per character, not per byte of its UTF-8 form.
  size_t Count = 0;
  // Bytes of the form 10xxxxxx continue a character, so they are not counted.
  for (unsigned char C : S)
    if ((C & 0xC0) != 0x80) ++Count;
  S.assign(Count, Mask);
}

// The result is UTF-8, so a second call would decode already converted text again.
void OemTextToAnsi(std::string& S) { S = CodePageToUtf8(S, 866); }

char LowerAsciiChar(char Ch) { return Ch >= 'A' && Ch <= 'Z' ? static_cast<char>(Ch - 'A' + 'a') : Ch; }

// Changes ASCII letters only; other bytes pass through as they are.
std::string ProperCaseText(std::string_view S) {
  std::string R;
  R.reserve(S.size());
  const Integer N = static_cast<Integer>(S.size());
  bool NewWord = true;
  for (char C : S) {
    if (C == ' ' || C == '\'' || C == ',' || C == '-' || C == '.') {
      R += C;
      NewWord = true;
      continue;
    }
    R += NewWord && C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : NewWord ? C : LowerAsciiChar(C);
    NewWord = false;
    // R now ends with the letter just added, and these tests may keep the next one upper case:
    // after "Mc", so "mcdonald" becomes "McDonald", and after " I" or " II" near the end of the
    // text, so "henry iii" becomes "Henry III".
    const Integer I = static_cast<Integer>(R.size());
    const size_t Mc = R.find(" Mc");
    if (R == "Mc") NewWord = true;
    else if (Mc != std::string::npos && I == static_cast<Integer>(Mc) + 3 && I > 2) NewWord = true;
    else if (I >= N - 2 && ((I >= 2 && R.compare(size_t(I - 2), 2, " I") == 0) ||
                            (I >= 3 && R.compare(size_t(I - 3), 3, " II") == 0)))
      NewWord = true;
  }
  return R;
}

// Each unit is written high byte first, so "A" becomes the bytes 00 41. The result can hold zero
// bytes and must be handled by its size, not as a C string.
std::string EncodeWideText(std::u16string_view W) {
  std::string R = "|\\";
  R.reserve(2 + 2 * W.size());
  for (char16_t C : W) {
    R += static_cast<char>(C >> 8);
    R += static_cast<char>(C & 0xFF);
  }
  return R;
}

// Text without the mark is read as UTF-8. An odd byte at the end is ignored, and the unsigned
// casts keep bytes from 0x80 up from turning negative.
std::u16string DecodeWideText(std::string_view S) {
  if (S.size() < 2 || S[0] != '|' || S[1] != '\\') return Utf8ToWide(S);
  std::u16string R;
  R.reserve((S.size() - 2) / 2);
  for (size_t I = 2; I + 1 < S.size(); I += 2)
    R += static_cast<char16_t>((static_cast<unsigned char>(S[I]) << 8) | static_cast<unsigned char>(S[I + 1]));
  return R;
}
