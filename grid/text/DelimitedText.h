#pragma once
// Delimited text as spreadsheets write it: the separator found from a file's
// first two lines, and records split into fields. A field may be enclosed in
// double quotes; inside, a doubled quote stands for one and the separator and
// line breaks are text, so one record may span several lines.
#include "platform/rtl/Types.h"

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

// Splits one record into Fields (entries are reused; the count of fields is
// returned and entries past it are left as they are). Quotes are removed and
// doubled quotes collapsed; an unquoted field drops single quotes. A line
// break in a field becomes CR LF, as does "~" with TildeAsLineBreak. A field
// that opens with a quote never closed is empty and the record goes on after
// the next separator. A separator at the end adds no empty field. Delimiter
// #0 makes the whole record one field.
size_t SplitDelimitedRecord(std::string_view Record, char Delimiter, bool TildeAsLineBreak,
                            std::vector<std::string>& Fields);
