#pragma once
// Dates and times as the run time keeps them: a TDateTime counts days since
// 1899-12-30, the fraction is the time of day. Before that day the value is
// negative and the fraction still counts the time forward from midnight:
// -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00. Years run from 1 to 9999
// on the proleptic Gregorian calendar.
//
// Routines that take no TFormatSettings use the process-wide FormatSettings.
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Types.h"

#include <array>
#include <string>

constexpr Integer HoursPerDay = 24;
constexpr Integer MinsPerDay = 24 * 60;
constexpr Integer SecsPerDay = 24 * 60 * 60;
constexpr Integer MSecsPerDay = SecsPerDay * 1000;
constexpr Integer DateDelta = 693594;  // days from 0001-01-01 to 1899-12-30
constexpr Double MinDateTime = -693593.0;        // 0001-01-01 00:00
constexpr Double MaxDateTime = 2958465.99999999; // 9999-12-31 23:59:59.999

// Days of each month, indexed [IsLeapYear(Year)][Month] with Month 1..12.
struct TDayTable {
  std::array<Word, 12> Days;
  Word operator[](Integer Month) const;  // raises ERangeError outside 1..12
};
extern const std::array<TDayTable, 2> MonthDays;

bool IsLeapYear(Word Year);
Word DaysInAMonth(Word Year, Word Month);
Word DaysInMonth(TDateTime DateTime);
Word DaysInAYear(Word Year);

// Encoding raises EConvertError "Invalid argument to date encode" / "... time
// encode"; the Try forms answer false and leave Result alone.
TDateTime EncodeDate(Word Year, Word Month, Word Day);
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Result);
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Result);
TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec,
                         Word MSec);
bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec,
                       Word MSec, TDateTime& Result);

// Decoding rounds to the millisecond; a time that rounds up to midnight gives
// the next day. A value outside 0001-01-01..9999-12-31 (or not finite) raises
// EConvertError.
void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day);
// Also gives the day of the week (1 = Sunday); answers whether Year is a leap year.
bool DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW);
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec);
void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Min,
                    Word& Sec, Word& MSec);

// The local clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();
// The current year on the local clock.
Word CurrentYear();

// 1 = Sunday .. 7 = Saturday.
Word DayOfWeek(TDateTime DateTime);

// Moves by calendar months, keeping the time; a day past the end of the
// target month becomes its last day (Jan 31 + 1 month = Feb 28/29).
TDateTime IncMonth(TDateTime DateTime, Integer NumberOfMonths = 1);
TDateTime IncYear(TDateTime DateTime, Integer NumberOfYears = 1);
TDateTime IncDay(TDateTime DateTime, Integer NumberOfDays = 1);

// The date with the time dropped, and the time of day (0 <= TimeOf < 1).
TDateTime DateOf(TDateTime DateTime);
TDateTime TimeOf(TDateTime DateTime);
// Puts Time's time of day on Date's day (also for days before 1899-12-30).
TDateTime ReplaceTime(TDateTime Date, TDateTime Time);

Word YearOf(TDateTime DateTime);
Word MonthOf(TDateTime DateTime);
Word DayOf(TDateTime DateTime);
Word HourOf(TDateTime DateTime);
Word MinuteOf(TDateTime DateTime);
Word SecondOf(TDateTime DateTime);
Word MilliSecondOf(TDateTime DateTime);

// Whole days / seconds between two moments, never negative.
Integer DaysBetween(TDateTime ANow, TDateTime AThen);
Int64 SecondsBetween(TDateTime ANow, TDateTime AThen);

// The pattern language: d dd ddd dddd ddddd (short date) dddddd (long date),
// m mm mmm mmmm (after h/hh, m and mm are minutes), yy yyyy, h hh, n nn, s ss,
// z zzz, t (short time) tt (long time), c (short date, then the long time
// unless midnight), am/pm a/p ampm (12-hour clock for the h in the same
// format), "/" and ":" the settings' separators, '...' and "..." literals,
// e ee the year, g gg nothing (no eras). Letters are not case sensitive. An
// empty format means "c".
std::string FormatDateTime(const std::string& Format, TDateTime DateTime);
std::string FormatDateTime(const std::string& Format, TDateTime DateTime,
                           const TFormatSettings& Settings);
void DateTimeToString(std::string& Result, const std::string& Format, TDateTime DateTime);
std::string DateToStr(TDateTime Date);
std::string DateToStr(TDateTime Date, const TFormatSettings& Settings);
std::string TimeToStr(TDateTime Time);
std::string TimeToStr(TDateTime Time, const TFormatSettings& Settings);
// The time is left out at midnight.
std::string DateTimeToStr(TDateTime DateTime);
std::string DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings);

// Parsing reads numbers in the order of ShortDateFormat (month-day-year,
// day-month-year or year-month-day) split by DateSeparator; a missing year is
// the current year; a year of one or two digits is placed by
// TwoDigitYearCenturyWindow. Times are h[:n[:s[.fraction]]] split by
// TimeSeparator, with AM/PM (or the settings' texts) before or after. Leading
// and trailing blanks are allowed. Failures raise EConvertError "'S' is not a
// valid date" / "... valid time" / "... valid date and time".
TDateTime StrToDate(const std::string& S);
TDateTime StrToDate(const std::string& S, const TFormatSettings& Settings);
TDateTime StrToDateDef(const std::string& S, TDateTime Default);
TDateTime StrToDateDef(const std::string& S, TDateTime Default, const TFormatSettings& Settings);
bool TryStrToDate(const std::string& S, TDateTime& Value);
bool TryStrToDate(const std::string& S, TDateTime& Value, const TFormatSettings& Settings);
TDateTime StrToTime(const std::string& S);
TDateTime StrToTime(const std::string& S, const TFormatSettings& Settings);
TDateTime StrToTimeDef(const std::string& S, TDateTime Default);
TDateTime StrToTimeDef(const std::string& S, TDateTime Default, const TFormatSettings& Settings);
bool TryStrToTime(const std::string& S, TDateTime& Value);
bool TryStrToTime(const std::string& S, TDateTime& Value, const TFormatSettings& Settings);
// A date, optionally followed by a time; or a time alone (on day 0).
TDateTime StrToDateTime(const std::string& S);
TDateTime StrToDateTime(const std::string& S, const TFormatSettings& Settings);
TDateTime StrToDateTimeDef(const std::string& S, TDateTime Default);
TDateTime StrToDateTimeDef(const std::string& S, TDateTime Default,
                           const TFormatSettings& Settings);
bool TryStrToDateTime(const std::string& S, TDateTime& Value);
bool TryStrToDateTime(const std::string& S, TDateTime& Value, const TFormatSettings& Settings);

// The year a one- or two-digit Year stands for, seen from ThisYear: with a
// window W > 0 it is the year within ThisYear - W .. ThisYear - W + 99; with
// W = 0 it is in ThisYear's century.
Word ExpandTwoDigitYear(Word Year, Word ThisYear, Word Window);

// The packed file date (date in the high word: years since 1980, month, day;
// time in the low word: hours, minutes, seconds / 2). Dates outside 1980..2107
// give 0; FileDateToDateTime raises EConvertError for a packed value that is
// no valid date.
Integer DateTimeToFileDate(TDateTime DateTime);
TDateTime FileDateToDateTime(Integer FileDate);
