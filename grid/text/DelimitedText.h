#pragma once
// Delimited text as spreadsheets write it: the separator found from a file's
// first two lines, and records split into fields. A field may be enclosed in
// double quotes; inside, a doubled quote stands for one and the separator and
// line breaks are text, so one record may span several lines.
#include "platform/rtl/Types.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The separators tried, in order of preference.
inline constexpr char DelimiterCandidates[] = {',', ';', '#', '\t', '|'};

// The separator of a file (single counts by CountClosingChars) from its first line and its second (empty when the
// file has one line): the candidate whose single counts agree and are largest,
// else whose plain counts agree and are largest, else the one that occurs most
// often in either line (earlier candidates win ties); #0 when none occurs.
char DetectDelimiter(std::string_view Line1, std::string_view Line2);

// True when a field of Record opens with a quote that is not closed within
// it, so that the record goes on in the next line.
bool RecordQuoteOpen(std::string_view Record, char Delimiter);

// Splits records into fields. Quotes are removed and doubled quotes
// collapsed; an unquoted field drops single quotes. A line break in a field
// becomes CR LF, as does "~" with TildeAsLineBreak. A field that opens with a
// quote never closed is empty and the record goes on after the next
// separator. A separator at the end adds no empty field. Delimiter #0 makes
// the whole record one field.
class TDelimitedSplitter {
public:
  // The fields of Record: views into Record, or into the splitter for fields
  // that changed; valid until the next call and while Record lives.
  const std::vector<std::string_view>& Split(std::string_view Record, char Delimiter, bool TildeAsLineBreak);

private:
  std::string_view Finish(std::string_view Raw, bool Tilde);
  std::vector<std::string_view> FFields;
  std::deque<std::string> FChanged;  // a deque: texts keep their place as it grows
  size_t FUsed = 0;
};
