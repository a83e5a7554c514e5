/*
 * Checks date and time values held as a Double: whole days counted from 1899-12-30, with the time
 * of day as the fraction. The tests go from encoding and decoding through calendar arithmetic to
 * formatting, parsing and packed file dates, mostly as tables of input and expected result. Values
 * before day zero recur throughout, because their fraction still counts forward from the start of
 * the day, so plain addition and subtraction give wrong answers there. Most formatting and parsing
 * tests pass their own settings; those that use the global ones install defaults first. A few
 * tests read the real clock.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One millisecond as a fraction of a day, used to build times that lie closer to midnight than a
// millisecond can express.
constexpr Double OneMSec = 1.0 / MSecsPerDay;

// Word fields can also hold impossible dates such as month 13 or year 10000, which the rejection
// tests need.
struct TYmd {
  Word Y, M, D;
};

// 2024-03-05 14:07:09.045, a Tuesday.
TDateTime Sample() { return EncodeDateTime(2024, 3, 5, 14, 7, 9, 45); }

// Formats with freshly constructed settings, so the expected texts do not depend on the global
// FormatSettings.
std::string Fmt(const std::string& Format, TDateTime Value) {
  return FormatDateTime(Format, Value, TFormatSettings{});
}

}  // namespace

// The first and last rows are the ends of the supported calendar. 1900-02-28 and 1900-03-01 are
// neighbours, 60 and 61, because 1900 had no 29 February.
TEST(DateTime, EncodeDecodeKnownSerials) {
  // Serials taken from an independent calendar.
  const struct { TYmd Date; Double Serial; } Cases[] = {
      {{1, 1, 1}, -693593},     {{1600, 2, 29}, -109512}, {{1800, 1, 1}, -36522},
      {{1899, 12, 29}, -1},     {{1899, 12, 30}, 0},      {{1900, 1, 1}, 2},
      {{1900, 2, 28}, 60},      {{1900, 3, 1}, 61},       {{1970, 1, 1}, 25569},
      {{2000, 2, 29}, 36585},   {{2024, 2, 29}, 45351},   {{9999, 12, 31}, 2958465}};
  for (const auto& C : Cases) {
    EXPECT_EQ(EncodeDate(C.Date.Y, C.Date.M, C.Date.D), C.Serial) << C.Date.Y << "-" << C.Date.M;
    Word Y, M, D;
    DecodeDate(C.Serial, Y, M, D);
    EXPECT_EQ(Y, C.Date.Y);
    EXPECT_EQ(M, C.Date.M);
    EXPECT_EQ(D, C.Date.D);
  }
}

TEST(DateTime, EncodeRejectsInvalidArguments) {
  const TYmd BadDates[] = {{2023, 2, 29}, {1900, 2, 29}, {0, 1, 1},   {10000, 1, 1},
                           {2024, 13, 1}, {2024, 0, 1},  {2024, 4, 31}, {2024, 1, 0}};
  for (const auto& C : BadDates) {
    // 123 is a marker: a failed attempt must leave the caller's variable as it was.
    TDateTime Result = 123;
    EXPECT_FALSE(TryEncodeDate(C.Y, C.M, C.D, Result));
    EXPECT_EQ(Result, 123);
    try {
      EncodeDate(C.Y, C.M, C.D);
      ADD_FAILURE() << C.Y << "-" << C.M << "-" << C.D << " encoded";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), "Invalid argument to date encode");
    }
  }
  // Each call puts one field exactly one past its largest value, with the others at zero.
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
  EXPECT_EQ(EncodeTime(18, 0, 0, 0), 0.75);
}

TEST(DateTime, TimeRoundTripsToTheMillisecond) {
  // The hours surround midnight and noon, and 59:58 with 999 ms is close to a carry. Most of these
  // fractions have no exact binary form, so decoding must round to the nearest millisecond rather
  // than cut off.
  for (Word H : {0, 1, 11, 12, 13, 23})
    for (Word MS : {0, 1, 499, 999}) {
      const TDateTime V = EncodeDateTime(2024, 2, 29, H, 59, 58, MS);
      Word Y, M, D, HH, N, S, Z;
      DecodeDateTime(V, Y, M, D, HH, N, S, Z);
      // Packs the date into one number, 2024 * 10000 + 2 * 100 + 29, so a single check covers all
      // three parts.
      EXPECT_EQ(Y * 10000 + M * 100 + D, 20240229);
      EXPECT_EQ(HH, H);
      EXPECT_EQ(N, 59);
      EXPECT_EQ(S, 58);
      EXPECT_EQ(Z, MS);
    }
}

TEST(DateTime, TimeRoundingUpToMidnightGivesTheNextDay) {
  // A quarter of a millisecond before midnight is nearer to midnight than to 23:59:59.999. The
  // time rounds to a full day, so the date has to move on with it instead of showing 24:00 or the
  // old day at 00:00.
  const TDateTime AlmostMidnight = EncodeDate(2024, 2, 29) + 1 - OneMSec / 4;
  EXPECT_EQ(Fmt("yyyy-mm-dd hh:nn:ss.zzz", AlmostMidnight), "2024-03-01 00:00:00.000");
  // Before 1899-12-30 too: the day after 1899-12-28 is 1899-12-29.
  const TDateTime Negative = -2 - (1 - OneMSec / 4);
  EXPECT_EQ(Fmt("yyyy-mm-dd hh:nn:ss.zzz", Negative), "1899-12-29 00:00:00.000");
}

TEST(DateTime, NegativeValuesCountTheTimeForwardFromTheDay) {
  // -1.25: the day is -1 (1899-12-29), the fraction .25 is 06:00 of it.
  EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_EQ(Fmt("yyyy-mm-dd hh:nn", -1.25), "1899-12-29 06:00");
  EXPECT_EQ(Fmt("yyyy-mm-dd hh:nn", -1.75), "1899-12-29 18:00");
  // Between -1 and 0 the day is 1899-12-30 itself: -0.5 and 0.5 are the same moment.
  EXPECT_EQ(Fmt("yyyy-mm-dd hh:nn", -0.5), "1899-12-30 12:00");
  EXPECT_EQ(DayOfWeek(-1.75), 6);  // Friday
  // The day is cut towards zero, not rounded down: -1.75 belongs to day -1, not -2.
  EXPECT_EQ(DateOf(-1.75), -1);
  EXPECT_EQ(TimeOf(-1.75), 0.75);
  // On a negative day the time is subtracted: -3 with 06:00 is -3.25, whereas -3 + 0.25 = -2.75
  // would mean 18:00 on day -2.
  EXPECT_EQ(ReplaceTime(-3, 0.25), -3.25);
  // 18:00 on 1899-12-29 is six hours before 1899-12-30, not 1.75 days.
  EXPECT_EQ(SecondsBetween(-1.75, 0), 6 * 3600);
  EXPECT_EQ(DaysBetween(-1.75, 0), 0);
  // On a continuous scale -2.75 stands for -2 + 0.75 = -1.25, so 1.5 is 2.75 days later and two
  // whole days fit. Subtracting the raw values would give 4.25.
  EXPECT_EQ(DaysBetween(-2.75, 1.5), 2);  // 12-28 18:00 .. 12-31 12:00
}

TEST(DateTime, ValuesOutsideTheCalendarRaise) {
  // The first value is one day before 0001-01-01 and the second lies past 9999-12-31. NaN compares
  // false with both bounds, so a check that merely asks whether a value is too small or too large
  // would let it through.
  for (Double V : {-693594.0, 2958466.5, std::nan(""), std::numeric_limits<Double>::infinity()}) {
    Word Y, M, D;
    EXPECT_THROW(DecodeDate(V, Y, M, D), EConvertError) << V;
    EXPECT_THROW(Fmt("c", V), EConvertError) << V;
  }
}

TEST(DateTime, DayOfWeekStartsOnSunday) {
  // 1 is Sunday and 7 Saturday, which matches the serial modulo 7 with 0 counted as 7: 2024-03-05
  // is 45356, remainder 3. Serials below zero need their remainder lifted: 0001-01-01 is -693593,
  // remainder -5, and -5 + 7 = 2.
  const struct { TYmd Date; Word Dow; } Cases[] = {{{1899, 12, 30}, 7}, {{1899, 12, 31}, 1},
                                                   {{2024, 3, 5}, 3},   {{2024, 2, 29}, 5},
                                                   {{1066, 10, 14}, 1}, {{1, 1, 1}, 2}};
  // The time 0.9 must not push a date to the next weekday, whether it is added after day zero or
  // subtracted before it.
  for (const auto& C : Cases)
    EXPECT_EQ(DayOfWeek(ReplaceTime(EncodeDate(C.Date.Y, C.Date.M, C.Date.D), 0.9)), C.Dow)
        << C.Date.Y;
  Word Y, M, D, Dow;
  EXPECT_TRUE(DecodeDateFully(EncodeDate(2024, 3, 5), Y, M, D, Dow));
  EXPECT_EQ(Dow, 3);
}

TEST(DateTime, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  // The first index is the leap-year flag and the second the month counted from 1; month 13 below
  // raises instead of reading past the table.
  EXPECT_EQ(MonthDays[true][2], 29);
  EXPECT_EQ(MonthDays[false][2], 28);
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
  EXPECT_EQ(DaysInMonth(EncodeDate(2024, 2, 10)), 29);
  EXPECT_THROW(MonthDays[false][13], ERangeError);
}

TEST(DateTime, IncMonthClampsTheDayAndKeepsTheTime) {
  // The day shrinks to the length of the target month, and months carry across years in both
  // directions: 2024 * 12 + 0 - 13 = 24275 = 2022 * 12 + 11, which is December 2022.
  const struct { TYmd From; Integer Months; TYmd To; } Cases[] = {
      {{2024, 1, 31}, 1, {2024, 2, 29}},  {{2023, 1, 31}, 1, {2023, 2, 28}},
      {{2024, 3, 31}, -1, {2024, 2, 29}}, {{2024, 5, 31}, 1, {2024, 6, 30}},
      {{2024, 12, 15}, 1, {2025, 1, 15}}, {{2024, 1, 15}, -13, {2022, 12, 15}},
      {{2024, 2, 29}, 12, {2025, 2, 28}}, {{2024, 8, 31}, 0, {2024, 8, 31}}};
  for (const auto& C : Cases) {
    const TDateTime From = EncodeDateTime(C.From.Y, C.From.M, C.From.D, 10, 30, 0, 0);
    EXPECT_EQ(IncMonth(From, C.Months), EncodeDateTime(C.To.Y, C.To.M, C.To.D, 10, 30, 0, 0))
        << C.From.Y << "-" << C.From.M << "-" << C.From.D << " + " << C.Months;
  }
  EXPECT_EQ(IncYear(EncodeDate(2024, 2, 29)), EncodeDate(2025, 2, 28));
  // Across 1899-12-30 the sign of the value flips and the time must stay 06:00.
  EXPECT_EQ(IncMonth(EncodeDateTime(1899, 11, 30, 6, 0, 0, 0)), 0.25);
  // Plain addition would give -0.75, which reads as 18:00 on 1899-12-30 instead of 06:00 the day
  // before.
  EXPECT_EQ(IncDay(0.25, -1), -1.25);
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1)), EConvertError);
}

TEST(FormatDateTime, TokenTable) {
  // Day, month, minute and second have one digit here, so padded and unpadded tokens give
  // different texts, and hour 14 tells the two clocks apart. Unknown letters are copied, and an
  // empty format acts as "c".
  const TDateTime V = Sample();
  const struct { const char* Format; const char* Text; } Cases[] = {
      {"d", "5"}, {"dd", "05"}, {"ddd", "Tue"}, {"dddd", "Tuesday"},
      {"ddddd", "3/5/2024"}, {"dddddd", "Tuesday, March 5, 2024"},
      {"m", "3"}, {"mm", "03"}, {"mmm", "Mar"}, {"mmmm", "March"},
      {"y", "24"}, {"yy", "24"}, {"yyy", "2024"}, {"yyyy", "2024"},
      {"e", "2024"}, {"ee", "2024"}, {"g", ""}, {"gg", ""},
      {"h", "14"}, {"hh", "14"}, {"n", "7"}, {"nn", "07"}, {"s", "9"}, {"ss", "09"},
      {"z", "45"}, {"zzz", "045"}, {"hh:nn:ss.zzz", "14:07:09.045"},
      {"t", "2:07 PM"}, {"tt", "2:07:09 PM"},
      {"c", "3/5/2024 2:07:09 PM"}, {"", "3/5/2024 2:07:09 PM"},
      {"DD/MM/YYYY", "05/03/2024"}, {"yyyy-mm-dd", "2024-03-05"},
      {"x", "x"}, {"bx#!", "bx#!"}};
  for (const auto& C : Cases) EXPECT_EQ(Fmt(C.Format, V), C.Text) << "format " << C.Format;
}

TEST(FormatDateTime, MinutesAfterHoursElseMonths) {
  const TDateTime V = Sample();
  // An m token means minutes when the token before it was an hour; separators and quoted text
  // between them do not matter. In "hh:nn mm" the n comes between, so mm is the month again, and
  // after seconds it is the month too.
  const struct { const char* Format; const char* Text; } Cases[] = {
      {"h:m", "14:7"},          {"hh:mm", "14:07"},     {"hh:mm:ss", "14:07:09"},
      {"mm/dd hh:mm", "03/05 14:07"}, {"hh 'at' mm", "14 at 07"}, {"hh:nn mm", "14:07 03"},
      {"m/d h:m", "3/5 14:7"},  {"mm", "03"},            {"ss:mm", "09:03"}};
  for (const auto& C : Cases) EXPECT_EQ(Fmt(C.Format, V), C.Text) << "format " << C.Format;
}

TEST(FormatDateTime, TwelveHourClock) {
  // The marker comes after the hour yet decides how the hour is written, so the formatter must
  // know of it before it writes h. On the 12-hour clock 0 becomes 12 and 23 becomes 11. A quoted
  // marker is plain text and leaves the 24-hour clock in place.
  const struct { Word Hour; const char* Format; const char* Text; } Cases[] = {
      {14, "h:nn am/pm", "2:00 pm"}, {14, "h:nn AM/PM", "2:00 PM"}, {9, "h:nn Am/pM", "9:00 Am"},
      {21, "h:nn Am/pM", "9:00 pM"}, {14, "h a/p", "2 p"},           {14, "h A/P", "2 P"},
      {0, "hh:nn ampm", "12:00 AM"}, {12, "hh:nn ampm", "12:00 PM"}, {23, "h ampm", "11 PM"},
      {0, "h:nn", "0:00"},           {23, "h 'am/pm'", "23 am/pm"},  {0, "hh", "00"}};
  for (const auto& C : Cases)
    EXPECT_EQ(Fmt(C.Format, EncodeTime(C.Hour, 0, 0, 0)), C.Text) << C.Hour << " " << C.Format;
}

TEST(FormatDateTime, LiteralsSeparatorsAndSettings) {
  const TDateTime V = Sample();
  EXPECT_EQ(Fmt("'hh' hh", V), "hh 14");
  EXPECT_EQ(Fmt("\"dd\"-dd", V), "dd-05");
  // A doubled quote is not an escape here: the text is two quoted runs, "it" and "s", side by
  // side.
  EXPECT_EQ(Fmt("'it''s'", V), "its");
  EXPECT_EQ(Fmt("dd 'open", V), "05 open");  // an open quote runs to the end
  EXPECT_EQ(Fmt("c", EncodeDate(2024, 3, 5)), "3/5/2024");  // no time at midnight

  TFormatSettings S;
  S.DateSeparator = '.';
  S.TimeSeparator = '-';
  S.ShortDateFormat = "dd/mm/yyyy";
  S.LongTimeFormat = "hh:nn:ss";
  // Month names are indexed from 0, so 2 is March, unlike MonthDays, which counts from 1.
  S.LongMonthNames[2] = "März";
  // The / and : in a format stand for the separators in the settings and are not copied as they
  // are.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", V, S), "05.03.2024 14-07");
  EXPECT_EQ(FormatDateTime("d mmmm", V, S), "5 März");
  EXPECT_EQ(DateTimeToStr(V, S), "05.03.2024 14-07-09");
  EXPECT_EQ(DateToStr(V, S), "05.03.2024");
  EXPECT_EQ(TimeToStr(V, S), "14-07-09");
  // A short date format naming itself stops instead of recursing forever.
  S.ShortDateFormat = "ddddd|";
  // The short format is expanded twice, each time adding one bar, and the third nested ddddd
  // yields nothing.
  EXPECT_EQ(FormatDateTime("ddddd", V, S), "||");
}

TEST(StrToDate, AcceptAndRejectInMonthDayYearOrder) {
  const TFormatSettings S;
  // Years of three or four digits are taken literally, so 024 and 0024 both mean the year 24; the
  // century window applies to shorter ones.
  const struct { const char* Text; TYmd Date; } Accepted[] = {
      {"3/5/2024", {2024, 3, 5}},   {" 03/05/2024 ", {2024, 3, 5}}, {"3 / 5 / 2024", {2024, 3, 5}},
      {"2/29/2024", {2024, 2, 29}}, {"12/31/9999", {9999, 12, 31}}, {"1/1/0024", {24, 1, 1}},
      {"1/1/024", {24, 1, 1}}};
  for (const auto& C : Accepted) {
    TDateTime V = -1;
    EXPECT_TRUE(TryStrToDate(C.Text, V, S)) << C.Text;
    EXPECT_EQ(V, EncodeDate(C.Date.Y, C.Date.M, C.Date.D)) << C.Text;
  }
  const char* Rejected[] = {"",         "3/5/",        "13/5/2024", "2/29/2023", "3-5-2024",
                            "3/5/2024x", "a/b/c",      "3/5/12345", "3//2024",   "3/5/2024/1",
                            "0/5/2024", "3/5/2024 14"};
  for (const char* Text : Rejected) {
    TDateTime V = -1;
    EXPECT_FALSE(TryStrToDate(Text, V, S)) << Text;
    EXPECT_EQ(V, -1) << Text;
  }
}

TEST(StrToDate, DayMonthYearAndYearMonthDayOrders) {
  TFormatSettings Dmy;
  Dmy.ShortDateFormat = "dd.mm.yyyy";
  Dmy.DateSeparator = '.';
  EXPECT_EQ(StrToDate("5.3.2024", Dmy), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDate("31.12.1999", Dmy), EncodeDate(1999, 12, 31));
  // The order comes from the short format alone: 31 is refused as a month rather than swapped with
  // the day.
  EXPECT_THROW(StrToDate("12.31.1999", Dmy), EConvertError);

  TFormatSettings Ymd;
  Ymd.ShortDateFormat = "yyyy-mm-dd";
  Ymd.DateSeparator = '-';
  EXPECT_EQ(StrToDate("2024-03-05", Ymd), EncodeDate(2024, 3, 5));
  // Read as year 5, month 3, day 2024, which is no date.
  EXPECT_THROW(StrToDate("05-03-2024", Ymd), EConvertError);

  // Month names where the short format puts the month.
  TFormatSettings Named;
  Named.ShortDateFormat = "dd-mmm-yyyy";
  Named.DateSeparator = '-';
  EXPECT_EQ(StrToDate("05-Mar-2024", Named), EncodeDate(2024, 3, 5));
  // Full month names match as well as short ones, in any letter case; "Mrz" fails because it is
  // not among the names in these settings.
  EXPECT_EQ(StrToDate("5-march-2024", Named), EncodeDate(2024, 3, 5));
  EXPECT_THROW(StrToDate("5-Mrz-2024", Named), EConvertError);

  // Without a year: the current one.
  EXPECT_EQ(YearOf(StrToDate("5.3", Dmy)), CurrentYear());
  EXPECT_EQ(MonthOf(StrToDate("5.3", Dmy)), 3);
}

TEST(StrToDate, TwoDigitYearsFollowTheCenturyWindow) {
  // With a window above 0, the hundred years start at ThisYear - Window. From 2025 with 50 they
  // start at 1975, so 75 is 1975, while 74 would fall before the start and becomes 2074.
  const struct { Word Year, ThisYear, Window, Expanded; } Cases[] = {
      {24, 2025, 50, 2024}, {75, 2025, 50, 1975}, {74, 2025, 50, 2074},
      {0, 2025, 50, 2000},  {99, 2025, 0, 2099},  {99, 2049, 50, 1999},
      {99, 2050, 50, 2099}, {5, 2025, 100, 2005}};
  for (const auto& C : Cases)
    EXPECT_EQ(ExpandTwoDigitYear(C.Year, C.ThisYear, C.Window), C.Expanded)
        << C.Year << " seen from " << C.ThisYear << " window " << C.Window;
  // The parser applies it (true for any current year of this century).
  TFormatSettings S;
  // Window 0 keeps the year in the current century even when it has passed: 7 gives 2007, not
  // 2107.
  S.TwoDigitYearCenturyWindow = 0;
  EXPECT_EQ(StrToDate("3/5/99", S), EncodeDate(2099, 3, 5));
  EXPECT_EQ(StrToDate("3/5/7", S), EncodeDate(2007, 3, 5));
}

TEST(StrToTime, AcceptAndReject) {
  const TFormatSettings S;
  // The marker may stand before or after the time, with or without a space. Digits after the
  // seconds are a decimal fraction, so .5 is 500 ms, and those past the third are dropped: .0456
  // gives 45 ms.
  const struct { const char* Text; Word H, N, Sec, MS; } Accepted[] = {
      {"14:07", 14, 7, 0, 0},     {"2:07 PM", 14, 7, 0, 0},     {"2:07pm", 14, 7, 0, 0},
      {"PM 2:07", 14, 7, 0, 0},   {"12:00 AM", 0, 0, 0, 0},     {"12:00 PM", 12, 0, 0, 0},
      {"11:59:59 am", 11, 59, 59, 0}, {"14:07:09", 14, 7, 9, 0}, {"14:07:09.5", 14, 7, 9, 500},
      {"14:07:09.045", 14, 7, 9, 45}, {"14:07:09.0456", 14, 7, 9, 45}, {" 5 ", 5, 0, 0, 0}};
  for (const auto& C : Accepted) {
    TDateTime V = -1;
    EXPECT_TRUE(TryStrToTime(C.Text, V, S)) << C.Text;
    EXPECT_EQ(V, EncodeTime(C.H, C.N, C.Sec, C.MS)) << C.Text;
  }
  // With a marker the hour must lie from 1 to 12, which rules out both "13:00 PM" and "0:30 AM".
  const char* Rejected[] = {"",      "24:00",    "13:00 PM", "0:30 AM",   "12:60", "14:07:09.",
                            "abc",   "14:07 XM", "14:",      "14:07:60",  "1:2:3:4", "-1:00"};
  for (const char* Text : Rejected) {
    TDateTime V = -1;
    EXPECT_FALSE(TryStrToTime(Text, V, S)) << Text;
  }
  TFormatSettings Local;
  // These markers end in the same dot that separates hours and minutes, so the parser must
  // recognise the marker as a whole and not take its dot for another separator.
  Local.TimeSeparator = '.';
  Local.DecimalSeparator = ',';
  Local.TimeAMString = "vorm.";
  Local.TimePMString = "nachm.";
  EXPECT_EQ(StrToTime("2.07 nachm.", Local), EncodeTime(14, 7, 0, 0));
  EXPECT_EQ(StrToTime("14.07.09,25", Local), EncodeTime(14, 7, 9, 250));
}

TEST(StrToDateTime, DateWithOptionalTimeOrTimeAlone) {
  const TFormatSettings S;
  EXPECT_EQ(StrToDateTime("3/5/2024 14:07", S), EncodeDateTime(2024, 3, 5, 14, 7, 0, 0));
  EXPECT_EQ(StrToDateTime("3/5/2024 2:07:09 PM", S), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
  EXPECT_EQ(StrToDateTime("3/5/2024", S), EncodeDate(2024, 3, 5));
  // A time alone lands on day zero, so the result is just the fraction.
  EXPECT_EQ(StrToDateTime("14:07", S), EncodeTime(14, 7, 0, 0));
  EXPECT_EQ(StrToDateTime("12/29/1899 6:00", S), -1.25);
  EXPECT_THROW(StrToDateTime("3/5/2024 25:00", S), EConvertError);
  EXPECT_THROW(StrToDateTime("3/5/2024 14:07 x", S), EConvertError);
  // What is written reads back.
  const TDateTime V = EncodeDateTime(1987, 11, 2, 23, 5, 59, 0);
  EXPECT_EQ(StrToDateTime(DateTimeToStr(V, S), S), V);
}

TEST(StrToDateTime, FailuresNameTheTextAndDefaultsStandIn) {
  const struct { TDateTime (*Parse)(const std::string&); const char* Message; } Cases[] = {
      {[](const std::string& T) { return StrToDate(T); }, "'31/12' is not a valid date"},
      {[](const std::string& T) { return StrToTime(T); }, "'31/12' is not a valid time"},
      {[](const std::string& T) { return StrToDateTime(T); },
       "'31/12' is not a valid date and time"}};
  // The calls below pass no settings and so depend on the global ones. Under a day-first format
  // 31/12 would be a valid date, and the expected failure would not happen.
  TRestore KeepSettings(FormatSettings, TFormatSettings{});
  for (const auto& C : Cases) {
    try {
      C.Parse("31/12");
      ADD_FAILURE() << C.Message;
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
  EXPECT_EQ(StrToDateDef("x", 7), 7);
  EXPECT_EQ(StrToTimeDef("x", 0.5), 0.5);
  EXPECT_EQ(StrToDateTimeDef("x", 2), 2);
  EXPECT_EQ(StrToDateDef("1/2/2000", 7), EncodeDate(2000, 1, 2));
}

TEST(DateTime, NowIsOnTheLocalClock) {
  const TDateTime A = Now();
  EXPECT_GE(A, EncodeDate(2024, 1, 1));
  EXPECT_EQ(Date(), DateOf(Now()));  // flaky only across midnight
  EXPECT_GE(Time(), 0);
  EXPECT_LT(Time(), 1);
}

TEST(DateTime, FileDatePacking) {
  // The odd second is deliberate: file dates store seconds in steps of two, so 9 is kept as 4 and
  // comes back as 8.
  const TDateTime V = EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
  // 2024-03-05: (44 << 9 | 3 << 5 | 5) << 16; 14:07:09: 14 << 11 | 7 << 5 | 9 / 2.
  EXPECT_EQ(DateTimeToFileDate(V), 1483043044);
  EXPECT_EQ(FileDateToDateTime(1483043044), EncodeDateTime(2024, 3, 5, 14, 7, 8, 0));
  // Packed years count from 1980, so an earlier date has no packed form and gives 0, a value that
  // does not convert back.
  EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), 0);
  EXPECT_THROW(FileDateToDateTime(0), EConvertError);  // month 0
}
