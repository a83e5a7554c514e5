/*
 * Converts between day-count date values, calendar fields, text and packed file dates. Values
 * coming in are split into a day number and milliseconds since its midnight, and calendar
 * arithmetic, formatting and comparison work on that pair. Results are put together again with the
 * time added on days from zero up and subtracted on negative days. Formatting runs a pattern over
 * the decoded fields, while parsing moves a cursor through the text and leaves range checks to the
 * Try encoders. Overloads without settings pass the process-wide FormatSettings, so their results
 * change with it.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string_view>

namespace {

// Bounds on the whole day number, the time left aside. TrySplit and IncDay both test against them,
// so they must agree with the year range 1..9999 in TryEncodeDate.
constexpr Int64 FirstDay = -693593;  // 0001-01-01
constexpr Int64 LastDay = 2958465;   // 9999-12-31

// A moment split into a calendar day (days since 1899-12-30) and the
// milliseconds since that day's midnight.
struct TStamp {
  // Negative before 1899-12-30.
  Int64 Day = 0;
  // Stays within 0..86399999, on negative days too; TrySplit carries a full day over into Day.
  Integer MSec = 0;
};

// Days since 1899-12-30 of a proleptic Gregorian date (valid input assumed).
Int64 DaysFromCivil(Integer Y, Integer M, Integer D) {
  // January and February count as the end of the previous year, so the leap day falls on the last
  // day of the shifted year and needs no special case.
  Y -= M <= 2 ? 1 : 0;
  const Integer Era = Y / 400;  // Y >= 0 here
  const Integer YoE = Y - Era * 400;
  // Months are numbered from March = 0, and (153 * m + 2) / 5 gives the days before month m: 0,
  // 31, 61 and so on. For December 30 that is 275 + 29 = 304.
  const Integer DoY = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  // The leap day of a century year is taken out here. The one in the 400th year needs no term,
  // because it is the last day of the era's 146097.
  const Integer DoE = YoE * 365 + YoE / 4 - YoE / 100 + DoY;
  // Day 0 of this count is 0000-03-01; 1899-12-30 is day 693899 of it.
  return Int64(Era) * 146097 + DoE - 693899;
}

// The inverse of DaysFromCivil, using the same March-based years and 400-year eras. The caller
// must pass a day from 0001-01-01 on, since the divisions here round towards zero and would go
// wrong for a negative Z.
void CivilFromDays(Int64 Day, Word& Year, Word& Month, Word& DayOfMonth) {
  const Int64 Z = Day + 693899;  // >= 0 for every day from 0001-01-01 on
  const Int64 Era = Z / 146097;
  const Int64 DoE = Z - Era * 146097;
  // Leap days are removed before dividing by 365. On the last day of an era, DoE = 146096, this
  // gives 145999 / 365 = 399; a plain division would give year 400, which is outside the era.
  const Int64 YoE = (DoE - DoE / 1460 + DoE / 36524 - DoE / 146096) / 365;
  const Int64 DoY = DoE - (365 * YoE + YoE / 4 - YoE / 100);
  const Int64 MP = (5 * DoY + 2) / 153;
  const Int64 D = DoY - (153 * MP + 2) / 5 + 1;
  // Turns the March-based month back: 0..9 are March to December, 10 and 11 are January and
  // February, which belong to the next calendar year.
  const Int64 M = MP < 10 ? MP + 3 : MP - 9;
  const Int64 Y = YoE + Era * 400 + (M <= 2 ? 1 : 0);
  Year = Word(Y);
  Month = Word(M);
  DayOfMonth = Word(D);
}

// The shortest text that reads back as the same number. It also copes with infinities and NaN,
// which Split reports through it.
std::string ValueText(Double Value) {
  char Buf[64];
  auto R = std::to_chars(Buf, Buf + sizeof Buf, Value);
  return std::string(Buf, R.ptr);
}

// The time counts forward from the day's midnight, also on the negative side,
// so a time that rounds up to 24:00 always lands on the next calendar day.
bool TrySplit(TDateTime Value, TStamp& Stamp) {
  if (!std::isfinite(Value)) return false;
  const Double T = std::trunc(Value);
  // Must come before the conversion to Int64, which is undefined for a number too large for that
  // type.
  if (T < Double(FirstDay) || T > Double(LastDay)) return false;
  Int64 Day = Int64(T);
  Int64 MSec = std::llround(std::fabs(Value - T) * MSecsPerDay);
  // Rounding can reach a full 86400000 ms. Just under midnight at the end of day -1 (about
  // -1.9999999999) becomes day 0 at 00:00, and on the last day of 9999 the carry leaves the
  // calendar and fails.
  if (MSec >= MSecsPerDay) {
    MSec -= MSecsPerDay;
    ++Day;
    if (Day > LastDay) return false;
  }
  Stamp.Day = Day;
  Stamp.MSec = Integer(MSec);
  return true;
}

TStamp Split(TDateTime Value) {
  TStamp Stamp;
  if (!TrySplit(Value, Stamp))
    throw EConvertError("Date-time value " + ValueText(Value) +
                        " is outside 0001-01-01..9999-12-31");
  return Stamp;
}

// The inverse of TrySplit: day -1 with 21600000 ms gives -1 - 0.25 = -1.25. Adding the time on a
// negative day would give -0.75, which reads as 18:00 on day 0.
TDateTime Merge(Int64 Day, Integer MSec) {
  const Double T = Double(MSec) / MSecsPerDay;
  return Day >= 0 ? Double(Day) + T : Double(Day) - T;
}

void DecodeMSec(Integer MSec, Word& Hour, Word& Min, Word& Sec, Word& MS) {
  Hour = Word(MSec / 3600000);
  Min = Word(MSec / 60000 % 60);
  Sec = Word(MSec / 1000 % 60);
  MS = Word(MSec % 1000);
}

// ASCII letters only. Other bytes pass unchanged, so names with letters beyond ASCII match only in
// their exact case.
char UpCase(char C) { return (C >= 'a' && C <= 'z') ? char(C - 32) : C; }

bool SameTextAt(std::string_view S, size_t Pos, std::string_view What) {
  // An empty What counts as no match. Otherwise an empty month name or AM text in the settings
  // would match everywhere without moving the cursor. Pos is tested first so that the unsigned
  // subtraction cannot wrap.
  if (What.empty() || Pos > S.size() || S.size() - Pos < What.size()) return false;
  for (size_t I = 0; I < What.size(); ++I)
    if (UpCase(S[Pos + I]) != UpCase(What[I])) return false;
  return true;
}

// Width is a minimum: 5 in width 2 gives "05", while 2024 in width 2 stays "2024".
std::string Padded(Integer Value, size_t Width) {
  std::string S = std::to_string(Value);
  if (S.size() < Width) S.insert(0, Width - S.size(), '0');
  return S;
}

// ---- formatting ----------------------------------------------------------

class TFormatter {
public:
  TFormatter(TDateTime Value, const TFormatSettings& Settings) : FSettings(Settings) {
    const TStamp Stamp = Split(Value);
    CivilFromDays(Stamp.Day, FYear, FMonth, FDay);
    DecodeMSec(Stamp.MSec, FHour, FMin, FSec, FMSec);
    // Day 0 was a Saturday, so it gives 6. The second + 7 and % 7 are for days before it, where %
    // yields a negative remainder: day -8 gives -2, then 5, a Friday. The result indexes the day
    // name tables directly.
    FDayOfWeek = Word(((Stamp.Day + 6) % 7 + 7) % 7);  // 0 = Sunday
  }

  void Append(std::string_view Format, Integer Level);
  std::string Result;

private:
  void Nested(std::string_view Format, Integer Level) {
    // Bounded: a short date format that names "ddddd" must not recurse forever.
    if (Level < 2) Append(Format, Level + 1);
  }
  static bool HasAmPm(std::string_view Format);

  const TFormatSettings& FSettings;
  Word FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
  Word FDayOfWeek = 0;
};

// Has to look through the whole format beforehand, because the hour usually stands before its
// AM/PM marker. Quoted text is skipped, and an unclosed quote makes the rest literal.
bool TFormatter::HasAmPm(std::string_view Format) {
  for (size_t I = 0; I < Format.size(); ++I) {
    const char C = Format[I];
    if (C == '\'' || C == '"') {
      const size_t Close = Format.find(C, I + 1);
      if (Close == std::string_view::npos) return false;
      I = Close;
    } else if (SameTextAt(Format, I, "am/pm") || SameTextAt(Format, I, "a/p") ||
               SameTextAt(Format, I, "ampm")) {
      return true;
    }
  }
  return false;
}

void TFormatter::Append(std::string_view Format, Integer Level) {
  // Decided separately for each nested format. An am/pm in the outer format does not switch the
  // hours inside an expanded "t" to the 12-hour clock.
  const bool TwelveHour = HasAmPm(Format);
  // The last letter seen outside quotes. Separators leave it alone, so the mm of "hh:mm" means
  // minutes, while in "hh:nn mm" the N comes between and mm is the month.
  char LastToken = ' ';
  size_t I = 0;
  while (I < Format.size()) {
    const char Starter = Format[I];
    char Token = UpCase(Starter);
    if (Token >= 'A' && Token <= 'Z') {
      // m right after an hour means minutes.
      if (Token == 'M' && LastToken == 'H') Token = 'N';
      LastToken = Token;
    }
    // Length of the run of the same letter in either case. It compares with Starter and not Token,
    // since Token may have been changed from M to N.
    size_t Count = 1;
    while (I + Count < Format.size() && UpCase(Format[I + Count]) == UpCase(Starter)) ++Count;
    switch (Token) {
      case 'Y':
        // One or two letters give two digits (2005 as "05"), three or more give at least four.
        Result += Count <= 2 ? Padded(FYear % 100, 2) : Padded(FYear, 4);
        I += Count;
        break;
      case 'E':  // year of the era: our calendar has one era
        Result += Padded(FYear, Count == 1 ? 1 : 2);
        I += Count;
        break;
      case 'G':  // era name: none
        I += Count;
        break;
      case 'M':
        if (Count <= 2) Result += Padded(FMonth, Count);
        else if (Count == 3) Result += FSettings.ShortMonthNames[FMonth - 1];
        else Result += FSettings.LongMonthNames[FMonth - 1];
        I += Count;
        break;
      case 'N':
        Result += Padded(FMin, std::min<size_t>(Count, 2));
        I += Count;
        break;
      case 'S':
        Result += Padded(FSec, std::min<size_t>(Count, 2));
        I += Count;
        break;
      case 'Z':
        Result += Padded(FMSec, Count == 1 ? 1 : 3);
        I += Count;
        break;
      case 'H': {
        Integer H = FHour;
        if (TwelveHour) {
          // Hours 0 and 12 both show as 12, and 13 shows as 1.
          H %= 12;
          if (H == 0) H = 12;
        }
        Result += Padded(H, std::min<size_t>(Count, 2));
        I += Count;
        break;
      }
      case 'D':
        switch (Count) {
          case 1:
          case 2: Result += Padded(FDay, Count); break;
          case 3: Result += FSettings.ShortDayNames[FDayOfWeek]; break;
          case 4: Result += FSettings.LongDayNames[FDayOfWeek]; break;
          // The expansion goes through Append again and writes to the same Result, so the
          // settings' formats can use the whole pattern language.
          case 5: Nested(FSettings.ShortDateFormat, Level); break;
          default: Nested(FSettings.LongDateFormat, Level); break;
        }
        I += Count;
        break;
      case 'T':
        Nested(Count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, Level);
        I += Count;
        break;
      case 'C':
        Nested(FSettings.ShortDateFormat, Level);
        // The milliseconds count too, so a moment half a second after midnight still shows its
        // time, even when LongTimeFormat has no field for the fraction.
        if (FHour != 0 || FMin != 0 || FSec != 0 || FMSec != 0) {
          Result += ' ';
          Nested(FSettings.LongTimeFormat, Level);
        }
        I += Count;
        break;
      case 'A':
        if (SameTextAt(Format, I, "am/pm")) {
          // The letters keep the case they have in the format.
          Result += Format.substr(FHour >= 12 ? I + 3 : I, 2);
          I += 5;
        } else if (SameTextAt(Format, I, "a/p")) {
          Result += Format[FHour >= 12 ? I + 2 : I];
          I += 3;
        } else if (SameTextAt(Format, I, "ampm")) {
          Result += FHour >= 12 ? FSettings.TimePMString : FSettings.TimeAMString;
          I += 4;
        } else {
          // A lone letter A is ordinary text. One character is copied and the next is examined
          // afresh.
          Result += Starter;
          ++I;
        }
        break;
      case '/':
        // A NUL separator in the settings means that nothing is written.
        if (FSettings.DateSeparator != '\0') Result += FSettings.DateSeparator;
        ++I;
        break;
      case ':':
        if (FSettings.TimeSeparator != '\0') Result += FSettings.TimeSeparator;
        ++I;
        break;
      case '\'':
      case '"': {
        const size_t Close = Format.find(Starter, I + 1);
        // An unclosed quote takes the rest of the format as literal text. Doubling a quote does
        // not escape it: 'it''s' is two literals and gives "its", so a quote character has to be
        // enclosed in the other kind.
        const size_t End = Close == std::string_view::npos ? Format.size() : Close;
        Result += Format.substr(I + 1, End - I - 1);
        I = Close == std::string_view::npos ? Format.size() : Close + 1;
        break;
      }
      default:
        Result += Starter;
        ++I;
        break;
    }
  }
}

// ---- parsing -------------------------------------------------------------

enum class TDateOrder { MDY, DMY, YMD };

// The first date letter outside quotes decides, so "dd/mm/yyyy" is DMY. A format with no such
// letter counts as MDY.
TDateOrder GetDateOrder(std::string_view Format) {
  for (size_t I = 0; I < Format.size(); ++I) {
    const char C = UpCase(Format[I]);
    if (C == '\'' || C == '"') {
      const size_t Close = Format.find(Format[I], I + 1);
      if (Close == std::string_view::npos) break;
      I = Close;
    } else if (C == 'D') {
      return TDateOrder::DMY;
    } else if (C == 'M') {
      return TDateOrder::MDY;
    } else if (C == 'Y' || C == 'E') {
      return TDateOrder::YMD;
    }
  }
  return TDateOrder::MDY;
}

// A cursor over the text being parsed. It keeps a view of the text and a reference to the
// settings, so both must outlive it. A scan that fails may already have skipped blanks or digits,
// and a caller that wants to try something else must restore the position.
class TScanner {
public:
  TScanner(std::string_view S, const TFormatSettings& Settings) : FS(S), FSettings(Settings) {}

  size_t Pos() const { return FPos; }
  void SetPos(size_t Value) { FPos = Value; }
  bool AtEnd() {
    SkipBlanks();
    return FPos >= FS.size();
  }
  size_t SkipBlanks() {
    const size_t Start = FPos;
    while (FPos < FS.size() && (FS[FPos] == ' ' || FS[FPos] == '\t')) ++FPos;
    return FPos - Start;
  }
  // Up to four digits; Length gets the number of digits read.
  bool ScanNumber(Integer& Value, Integer& Length) {
    SkipBlanks();
    Value = 0;
    Length = 0;
    while (FPos < FS.size() && FS[FPos] >= '0' && FS[FPos] <= '9') {
      // A fifth digit fails the scan instead of ending the number, which keeps values within
      // 0..9999 and stops "20240" from being read as 2024 with a rest.
      if (Length == 4) return false;
      Value = Value * 10 + (FS[FPos] - '0');
      ++Length;
      ++FPos;
    }
    return Length > 0;
  }
  bool ScanChar(char C) {
    // A blank separator is any run of blanks.
    if (C == ' ') return SkipBlanks() > 0;
    SkipBlanks();
    if (FPos < FS.size() && FS[FPos] == C) {
      ++FPos;
      return true;
    }
    return false;
  }
  bool ScanString(std::string_view What) {
    SkipBlanks();
    if (!SameTextAt(FS, FPos, What)) return false;
    FPos += What.size();
    return true;
  }
  bool ScanMonthName(Integer& Month) {
    SkipBlanks();
    // Long names go first. With English names, "March" would otherwise match "Mar" and leave "ch"
    // behind as unreadable text.
    for (const auto* Names : {&FSettings.LongMonthNames, &FSettings.ShortMonthNames})
      for (size_t M = 0; M < Names->size(); ++M)
        if (SameTextAt(FS, FPos, (*Names)[M])) {
          FPos += (*Names)[M].size();
          Month = Integer(M + 1);
          return true;
        }
    return false;
  }
  // The fraction of a second: ".5" is 500 ms; digits past the third are dropped.
  bool ScanFraction(Integer& MSec) {
    MSec = 0;
    Integer Digits = 0;
    while (FPos < FS.size() && FS[FPos] >= '0' && FS[FPos] <= '9') {
      // Further digits are still consumed, so that the cursor ends up past the whole fraction.
      if (Digits < 3) MSec = MSec * 10 + (FS[FPos] - '0');
      ++Digits;
      ++FPos;
    }
    // Scales short fractions up to milliseconds: ".07" has two digits and value 7, so one step
    // makes it 70.
    for (Integer D = Digits; D < 3; ++D) MSec *= 10;
    return Digits > 0;
  }

  bool ScanDate(TDateTime& Result);
  bool ScanTime(TDateTime& Result);

private:
  std::string_view FS;
  const TFormatSettings& FSettings;
  size_t FPos = 0;
};

bool TScanner::ScanDate(TDateTime& Result) {
  const TDateOrder Order = GetDateOrder(FSettings.ShortDateFormat);
  const char Sep = FSettings.DateSeparator;
  Integer N[3] = {0, 0, 0};
  Integer L[3] = {0, 0, 0};
  // The slot that holds the month may hold its name.
  auto ScanPart = [&](Integer Index, bool MayBeMonth) {
    // A name is tried first and a number otherwise, so "5/Mar/2024" and "5/3/2024" can both be
    // read in day-month order.
    if (MayBeMonth && ScanMonthName(N[Index])) {
      L[Index] = 2;
      return true;
    }
    return ScanNumber(N[Index], L[Index]);
  };
  if (!ScanPart(0, Order == TDateOrder::MDY) || !ScanChar(Sep) ||
      !ScanPart(1, Order != TDateOrder::MDY))
    return false;
  Integer Parts = 2;
  const size_t AfterTwo = FPos;
  if (ScanChar(Sep)) {
    if (!ScanNumber(N[2], L[2])) return false;
    Parts = 3;
  } else {
    // Gives back the blanks ScanChar skipped while looking for a second separator, so the caller
    // continues right after the second number.
    FPos = AfterTwo;
  }
  Integer Y = 0, M = 0, D = 0, YearLength = 4;
  // Without a year, DMY reads day and month, and the other two orders read month and day: "3/14"
  // is March 14 of the current year.
  if (Parts == 2) {
    Y = CurrentYear();
    if (Order == TDateOrder::DMY) {
      D = N[0];
      M = N[1];
    } else {
      M = N[0];
      D = N[1];
    }
  } else {
    switch (Order) {
      case TDateOrder::MDY: M = N[0]; D = N[1]; Y = N[2]; YearLength = L[2]; break;
      case TDateOrder::DMY: D = N[0]; M = N[1]; Y = N[2]; YearLength = L[2]; break;
      case TDateOrder::YMD: Y = N[0]; M = N[1]; D = N[2]; YearLength = L[0]; break;
    }
    // The digits typed decide, not the value: "05" is placed by the century window, but "0005" is
    // the year 5.
    if (YearLength <= 2)
      Y = ExpandTwoDigitYear(Word(Y), CurrentYear(), FSettings.TwoDigitYearCenturyWindow);
  }
  if (Y > 9999) return false;
  return TryEncodeDate(Word(Y), Word(M), Word(D), Result);
}

bool TScanner::ScanTime(TDateTime& Result) {
  // Sets Base to 0 for AM and 12 for PM, and leaves it alone when neither is found. The settings'
  // texts are tried before the plain ones.
  auto ScanAmPm = [&](Integer& Base) {
    if (ScanString(FSettings.TimeAMString) || ScanString("AM")) Base = 0;
    else if (ScanString(FSettings.TimePMString) || ScanString("PM")) Base = 12;
  };
  // -1 means no marker so far. One in front of the time is looked for here, and one behind it only
  // if this found none.
  Integer BaseHour = -1;
  ScanAmPm(BaseHour);
  Integer Hour = 0, Min = 0, Sec = 0, MSec = 0, L = 0;
  if (!ScanNumber(Hour, L)) return false;
  if (ScanChar(FSettings.TimeSeparator)) {
    if (!ScanNumber(Min, L)) return false;
    if (ScanChar(FSettings.TimeSeparator)) {
      if (!ScanNumber(Sec, L)) return false;
      // The decimal separator must follow the seconds directly, and at least one digit must follow
      // it. A text that stops after the hour or the minutes is complete, the rest being 0.
      if (FPos < FS.size() && FS[FPos] == FSettings.DecimalSeparator) {
        ++FPos;
        if (!ScanFraction(MSec)) return false;
      }
    }
  }
  if (BaseHour < 0) ScanAmPm(BaseHour);
  if (BaseHour >= 0) {
    // With a marker, hours run from 1 to 12. Twelve becomes 0 before the base is added, so 12 AM
    // is 0, 12 PM is 12 and 1 PM is 13.
    if (Hour == 0 || Hour > 12) return false;
    if (Hour == 12) Hour = 0;
    Hour += BaseHour;
  }
  if (Hour > 23) return false;
  return TryEncodeTime(Word(Hour), Word(Min), Word(Sec), Word(MSec), Result);
}

// Does not return, so the StrTo functions can go on to return their result without a branch for
// failure.
[[noreturn]] void InvalidText(const std::string& S, const char* What) {
  throw EConvertError("'" + S + "' is not a valid " + What);
}

}  // namespace

// ---- calendar ------------------------------------------------------------

Word TDayTable::operator[](Integer Month) const {
  // Checked before the subtraction below, where month 0 would become a huge unsigned index.
  if (Month < 1 || Month > 12)
    throw ERangeError("Month " + std::to_string(Month) + " outside 1..12");
  return Days[size_t(Month - 1)];
}

const std::array<TDayTable, 2> MonthDays = {
    TDayTable{{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}},
    TDayTable{{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}}};

bool IsLeapYear(Word Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

// An invalid month raises ERangeError from the table, so code that must not raise has to check the
// month first.
Word DaysInAMonth(Word Year, Word Month) { return MonthDays[IsLeapYear(Year)][Month]; }

Word DaysInMonth(TDateTime DateTime) {
  Word Y, M, D;
  DecodeDate(DateTime, Y, M, D);
  return DaysInAMonth(Y, M);
}

Word DaysInAYear(Word Year) { return IsLeapYear(Year) ? 366 : 365; }

bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Result) {
  // The order matters: DaysInAMonth raises for a bad month, and the earlier tests keep this
  // function from getting that far.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
      Day > DaysInAMonth(Year, Month))
    return false;
  Result = Double(DaysFromCivil(Year, Month, Day));
  return true;
}

bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Result) {
  if (Hour > 23 || Min > 59 || Sec > 59 || MSec > 999) return false;
  // At most 86399999 / 86400000, so the result stays below 1 and cannot spill into the next day.
  // 06:00 gives 21600000 / 86400000 = 0.25.
  Result = Double(((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
  TDateTime Result;
  if (!TryEncodeDate(Year, Month, Day, Result))
    throw EConvertError("Invalid argument to date encode");
  return Result;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
  TDateTime Result;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, Result))
    throw EConvertError("Invalid argument to time encode");
  return Result;
}

bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec,
                       Word MSec, TDateTime& Result) {
  TDateTime D, T;
  // Both halves go to locals first, so a valid date with an invalid time leaves Result unchanged.
  if (!TryEncodeDate(Year, Month, Day, D) || !TryEncodeTime(Hour, Min, Sec, MSec, T))
    return false;
  Result = D >= 0 ? D + T : D - T;
  return true;
}

TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec,
                         Word MSec) {
  // The time is encoded first, so when both parts are invalid the time error is the one raised.
  const TDateTime T = EncodeTime(Hour, Min, Sec, MSec);
  const TDateTime D = EncodeDate(Year, Month, Day);
  return D >= 0 ? D + T : D - T;
}

void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day) {
  // Uses the rounded moment, so the last fraction of a millisecond before midnight already belongs
  // to the next date, in agreement with DecodeDateTime.
  CivilFromDays(Split(Date).Day, Year, Month, Day);
}

bool DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW) {
  const TStamp Stamp = Split(Date);
  CivilFromDays(Stamp.Day, Year, Month, Day);
  DOW = Word(((Stamp.Day + 6) % 7 + 7) % 7 + 1);
  return IsLeapYear(Year);
}

void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
  // Only the fraction matters, so any finite value has a time of day.
  if (!std::isfinite(Time)) (void)Split(Time);  // raises
  const Double F = std::fabs(Time - std::trunc(Time));
  Int64 MS = std::llround(F * MSecsPerDay);
  // There is no date to carry into, so a time that rounds up to 24:00 wraps to 00:00.
  if (MS >= MSecsPerDay) MS -= MSecsPerDay;
  DecodeMSec(Integer(MS), Hour, Min, Sec, MSec);
}

void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Min,
                    Word& Sec, Word& MSec) {
  const TStamp Stamp = Split(Value);
  CivilFromDays(Stamp.Day, Year, Month, Day);
  DecodeMSec(Stamp.MSec, Hour, Min, Sec, MSec);
}

TDateTime Now() {
  // The seconds and the milliseconds come from this one reading, so they cannot belong to
  // different seconds.
  const auto Clock = std::chrono::system_clock::now();
  const std::time_t Seconds = std::chrono::system_clock::to_time_t(Clock);
  const auto MSec =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock.time_since_epoch()).count() %
      1000;
  std::tm Local{};
  localtime_r(&Seconds, &Local);
  return EncodeDateTime(Word(Local.tm_year + 1900), Word(Local.tm_mon + 1), Word(Local.tm_mday),
                        Word(Local.tm_hour), Word(Local.tm_min),
                        Word(std::min(Local.tm_sec, 59)),  // a leap second reads as :59
                        Word(MSec < 0 ? 0 : MSec));
}

// Date and Time each read the clock anew. Code that needs a matching pair should take both from a
// single Now.
TDateTime Date() { return DateOf(Now()); }

TDateTime Time() { return TimeOf(Now()); }

Word CurrentYear() { return YearOf(Now()); }

Word DayOfWeek(TDateTime DateTime) {
  return Word(((Split(DateTime).Day + 6) % 7 + 7) % 7 + 1);
}

TDateTime IncMonth(TDateTime DateTime, Integer NumberOfMonths) {
  const TStamp Stamp = Split(DateTime);
  Word Y, M, D;
  CivilFromDays(Stamp.Day, Y, M, D);
  // Months counted from the start of year 0, in 64 bits so that a large step cannot overflow.
  // January 2024 plus 1 is 24289, which gives year 2024 and remainder 1, February; day 31 is then
  // cut to 29.
  const Int64 Total = Int64(Y) * 12 + (M - 1) + NumberOfMonths;
  // A negative total is mapped to a year that fails the next check, so the remainder below is
  // taken from positive totals.
  const Int64 NewYear = Total >= 0 ? Total / 12 : -1;
  if (NewYear < 1 || NewYear > 9999) throw EConvertError("Invalid argument to date encode");
  const Word NewMonth = Word(Total % 12 + 1);
  const Word NewDay = std::min(D, DaysInAMonth(Word(NewYear), NewMonth));
  return Merge(DaysFromCivil(Integer(NewYear), NewMonth, NewDay), Stamp.MSec);
}

TDateTime IncYear(TDateTime DateTime, Integer NumberOfYears) {
  // Keeps the multiplication by 12 from overflowing. Nothing valid is lost, since a larger step
  // leaves the years 1..9999 from any start.
  if (NumberOfYears > 10000 || NumberOfYears < -10000)
    throw EConvertError("Invalid argument to date encode");
  return IncMonth(DateTime, NumberOfYears * 12);
}

TDateTime IncDay(TDateTime DateTime, Integer NumberOfDays) {
  // The step is made on the split day. Adding to the raw value would spoil the time across day 0:
  // -1.25 + 2 is 0.75, or 18:00, while this gives 1.25 and keeps 06:00.
  const TStamp Stamp = Split(DateTime);
  const Int64 Day = Stamp.Day + NumberOfDays;
  if (Day < FirstDay || Day > LastDay) throw EConvertError("Invalid argument to date encode");
  return Merge(Day, Stamp.MSec);
}

// Adding 0.0 turns the negative zero that truncation gives for values such as -0.25 into plain
// zero. Nothing is rounded here, so a value a hair before midnight keeps its day, while DayOf
// gives the next one.
TDateTime DateOf(TDateTime DateTime) { return std::trunc(DateTime) + 0.0; }

TDateTime TimeOf(TDateTime DateTime) { return std::fabs(DateTime - std::trunc(DateTime)); }

TDateTime ReplaceTime(TDateTime Date, TDateTime Time) {
  const Double Day = std::trunc(Date) + 0.0;
  const Double T = TimeOf(Time);
  // The sign follows the new day and not the source of the time: 06:00 put on day -1 is -1.25.
  return Day >= 0 ? Day + T : Day - T;
}

Word YearOf(TDateTime DateTime) {
  Word Y, M, D;
  DecodeDate(DateTime, Y, M, D);
  return Y;
}

Word MonthOf(TDateTime DateTime) {
  Word Y, M, D;
  DecodeDate(DateTime, Y, M, D);
  return M;
}

Word DayOf(TDateTime DateTime) {
  Word Y, M, D;
  DecodeDate(DateTime, Y, M, D);
  return D;
}

Word HourOf(TDateTime DateTime) {
  // Goes through Split, as the three functions below do, so a value outside the calendar raises
  // here although DecodeTime would accept it.
  Word H, N, S, MS;
  DecodeMSec(Split(DateTime).MSec, H, N, S, MS);
  return H;
}

Word MinuteOf(TDateTime DateTime) {
  Word H, N, S, MS;
  DecodeMSec(Split(DateTime).MSec, H, N, S, MS);
  return N;
}

Word SecondOf(TDateTime DateTime) {
  Word H, N, S, MS;
  DecodeMSec(Split(DateTime).MSec, H, N, S, MS);
  return S;
}

Word MilliSecondOf(TDateTime DateTime) {
  Word H, N, S, MS;
  DecodeMSec(Split(DateTime).MSec, H, N, S, MS);
  return MS;
}

namespace {
// Milliseconds on a straight time line: before 1899-12-30 the stored value
// is not linear (-1.25 comes after -1.0), so compare split moments.
Int64 LinearMSec(TDateTime Value) {
  const TStamp Stamp = Split(Value);
  return Stamp.Day * MSecsPerDay + Stamp.MSec;
}
}  // namespace

Integer DaysBetween(TDateTime ANow, TDateTime AThen) {
  const Int64 Span = LinearMSec(ANow) - LinearMSec(AThen);
  // Counts full 24-hour spans and not changes of date: from 23:00 to 01:00 the next day is 0.
  return Integer((Span < 0 ? -Span : Span) / MSecsPerDay);
}

Int64 SecondsBetween(TDateTime ANow, TDateTime AThen) {
  const Int64 Span = LinearMSec(ANow) - LinearMSec(AThen);
  return (Span < 0 ? -Span : Span) / 1000;
}

// ---- text ----------------------------------------------------------------

std::string FormatDateTime(const std::string& Format, TDateTime DateTime,
                           const TFormatSettings& Settings) {
  TFormatter Formatter(DateTime, Settings);
  Formatter.Append(Format.empty() ? std::string_view("c") : std::string_view(Format), 0);
  // Result is a member, so without the move it would be copied.
  return std::move(Formatter.Result);
}

std::string FormatDateTime(const std::string& Format, TDateTime DateTime) {
  return FormatDateTime(Format, DateTime, FormatSettings);
}

void DateTimeToString(std::string& Result, const std::string& Format, TDateTime DateTime) {
  // Result is assigned after formatting has finished, so it keeps its old text if the value
  // raises, and it may be the same string as Format.
  Result = FormatDateTime(Format, DateTime);
}

std::string DateToStr(TDateTime Date, const TFormatSettings& Settings) {
  return FormatDateTime("ddddd", Date, Settings);
}
std::string DateToStr(TDateTime Date) { return DateToStr(Date, FormatSettings); }

std::string TimeToStr(TDateTime Time, const TFormatSettings& Settings) {
  return FormatDateTime("tt", Time, Settings);
}
std::string TimeToStr(TDateTime Time) { return TimeToStr(Time, FormatSettings); }

std::string DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings) {
  return FormatDateTime("c", DateTime, Settings);
}
std::string DateTimeToStr(TDateTime DateTime) { return DateTimeToStr(DateTime, FormatSettings); }

Word ExpandTwoDigitYear(Word Year, Word ThisYear, Word Window) {
  // The first year of the window, held at 0 when the window is larger than ThisYear. For 2024 and
  // window 50 it is 1974.
  const Integer Base = std::max<Integer>(Integer(ThisYear) - Window, 0);
  Integer Y = Year + Base / 100 * 100;
  // A year that falls before the window moves up a century: with base 1974, 80 stays 1980 but 30
  // goes from 1930 to 2030.
  if (Window > 0 && Y < Base) Y += 100;
  return Word(Y);
}

bool TryStrToDate(const std::string& S, TDateTime& Value, const TFormatSettings& Settings) {
  TScanner Scanner(S, Settings);
  TDateTime D;
  // Text left over after the date is a failure. The local D keeps the caller's Value intact in
  // that case.
  if (!Scanner.ScanDate(D) || !Scanner.AtEnd()) return false;
  Value = D;
  return true;
}
bool TryStrToDate(const std::string& S, TDateTime& Value) {
  return TryStrToDate(S, Value, FormatSettings);
}

TDateTime StrToDate(const std::string& S, const TFormatSettings& Settings) {
  TDateTime Result;
  if (!TryStrToDate(S, Result, Settings)) InvalidText(S, "date");
  return Result;
}
TDateTime StrToDate(const std::string& S) { return StrToDate(S, FormatSettings); }

TDateTime StrToDateDef(const std::string& S, TDateTime Default, const TFormatSettings& Settings) {
  TDateTime Result;
  // Default is returned as given, without a check that it is a valid date.
  return TryStrToDate(S, Result, Settings) ? Result : Default;
}
TDateTime StrToDateDef(const std::string& S, TDateTime Default) {
  return StrToDateDef(S, Default, FormatSettings);
}

bool TryStrToTime(const std::string& S, TDateTime& Value, const TFormatSettings& Settings) {
  TScanner Scanner(S, Settings);
  TDateTime T;
  if (!Scanner.ScanTime(T) || !Scanner.AtEnd()) return false;
  Value = T;
  return true;
}
bool TryStrToTime(const std::string& S, TDateTime& Value) {
  return TryStrToTime(S, Value, FormatSettings);
}

TDateTime StrToTime(const std::string& S, const TFormatSettings& Settings) {
  TDateTime Result;
  if (!TryStrToTime(S, Result, Settings)) InvalidText(S, "time");
  return Result;
}
TDateTime StrToTime(const std::string& S) { return StrToTime(S, FormatSettings); }

TDateTime StrToTimeDef(const std::string& S, TDateTime Default, const TFormatSettings& Settings) {
  TDateTime Result;
  return TryStrToTime(S, Result, Settings) ? Result : Default;
}
TDateTime StrToTimeDef(const std::string& S, TDateTime Default) {
  return StrToTimeDef(S, Default, FormatSettings);
}

bool TryStrToDateTime(const std::string& S, TDateTime& Value, const TFormatSettings& Settings) {
  TScanner Scanner(S, Settings);
  TDateTime D = 0, T = 0;
  // The date reading is tried first, and a date with nothing behind it means midnight. A text that
  // could be read as either a date or a time is therefore a date.
  if (Scanner.ScanDate(D) && (Scanner.AtEnd() || (Scanner.ScanTime(T) && Scanner.AtEnd()))) {
    Value = D >= 0 ? D + T : D - T;
    return true;
  }
  // Starts again from the beginning of the text with a fresh scanner: "14:30" fails as a date when
  // the date separator is not a colon, and is then read as a time on day 0.
  return TryStrToTime(S, Value, Settings);
}
bool TryStrToDateTime(const std::string& S, TDateTime& Value) {
  return TryStrToDateTime(S, Value, FormatSettings);
}

TDateTime StrToDateTime(const std::string& S, const TFormatSettings& Settings) {
  TDateTime Result;
  if (!TryStrToDateTime(S, Result, Settings)) InvalidText(S, "date and time");
  return Result;
}
TDateTime StrToDateTime(const std::string& S) { return StrToDateTime(S, FormatSettings); }

TDateTime StrToDateTimeDef(const std::string& S, TDateTime Default,
                           const TFormatSettings& Settings) {
  TDateTime Result;
  return TryStrToDateTime(S, Result, Settings) ? Result : Default;
}
TDateTime StrToDateTimeDef(const std::string& S, TDateTime Default) {
  return StrToDateTimeDef(S, Default, FormatSettings);
}

// ---- file dates ----------------------------------------------------------

Integer DateTimeToFileDate(TDateTime DateTime) {
  Word Y, M, D, H, N, S, MS;
  DecodeDateTime(DateTime, Y, M, D, H, N, S, MS);
  // The year has seven bits, so 1980 + 127 is the last that fits. The 0 returned otherwise has
  // month 0, and FileDateToDateTime raises for it.
  if (Y < 1980 || Y > 2107) return 0;
  // Halving the seconds drops odd ones: 10:30:45 stores 22 and reads back as 10:30:44. The packing
  // is unsigned because years from 2044 on set the top bit, which makes the result negative as a
  // 32-bit Integer.
  const uint32_t Packed = (uint32_t(Y - 1980) << 25) | (uint32_t(M) << 21) |
                          (uint32_t(D) << 16) | (uint32_t(H) << 11) | (uint32_t(N) << 5) |
                          uint32_t(S / 2);
  return Integer(Packed);
}

TDateTime FileDateToDateTime(Integer FileDate) {
  // Unsigned, so that shifting a negative file date does not bring copies of the sign bit into the
  // year.
  const uint32_t P = uint32_t(FileDate);
  TDateTime Result;
  // The bit fields can hold impossible values, such as month 0, hour 31 or 31 * 2 = 62 seconds.
  // The encoder rejects these, and that becomes the error below.
  if (!TryEncodeDateTime(Word((P >> 25) + 1980), Word((P >> 21) & 15), Word((P >> 16) & 31),
                         Word((P >> 11) & 31), Word((P >> 5) & 63), Word((P & 31) * 2), 0,
                         Result))
    throw EConvertError("File date " + std::to_string(FileDate) + " is no valid date and time");
  return Result;
}
