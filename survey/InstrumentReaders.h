#pragma once
// Two further readers of the record table, for text files that are not
// survey data files:
//   - instrument dumps: a header line of at least 8 numbers (its third is the
//     block count, its fifth the frequency, its seventh and eighth the A-B and
//     M-N lengths), then blocks of readings along lines, each a block header
//     of at least 7 numbers (line, scale, Y from, Y to, stations, X from,
//     X to) followed by the values across lines; 99999 marks a missing
//     reading and 777 ends a block;
//   - channel files: a "time" line with the channel times two lines below it,
//     then one "model" block per station with its position, electrodes,
//     field value and resistivity, and one line per time channel.
// Both read into a new table that replaces the caller's only on success, and
// leave the records ordered by line and station. Their records are whole
// (every slot of the layout), with 0.0 where the file gives nothing, except
// the loop corners O and P and the resistivity column, which stay empty.
#include "survey/SurveyReader.h"

#include <functional>
#include <string>
#include <string_view>

// ---- Instrument dumps -------------------------------------------------------

// The value that marks a missing reading, and the one that ends a block.
inline constexpr Double InstrumentMissingValue = 99999.0;
inline constexpr Double InstrumentBlockEnd = 777.0;

struct TInstrumentLoadResult {
  Integer BlockCount = 0;    // blocks read
  Integer RecordCount = 0;
  Integer MissingCount = 0;  // 99999 readings skipped
  Integer FailedCount = 0;   // records whose resistivity could not be found
};

// Reads the blocks of an instrument dump held in Text into Records (replaced
// on success) and orders them by line, then station. Value is the reading
// divided by the block's scale and by 1000; Rho and Sigma are left empty.
// EConvertError naming FileName and the line for a file without a header
// line, a block of scale 0, a reading that is not a number or whose value is
// out of range; Records then stays as it was.
TInstrumentLoadResult ReadInstrumentText(std::string_view FileName, std::string_view Text,
                                         TSurveyRecords& Records);

// The apparent resistivity of instrument records: the measured value is
// interpolated in the table of the modelled responses for the trial
// conductivities 10^(5 - i/3), i = 0..29, and Rho, Sigma and Value are stored
// as decimal logarithms (Rho = log10 of the resistivity, Sigma = -Rho,
// Value = log10 |value|). A record whose resistivity cannot be found keeps
// NoDataValue in Rho and Sigma; a value of 0 has no logarithm and becomes
// NoDataValue. Progress texts and message pumping go through Host, every 50
// records. Workers as ComputeApparentResistivity. The failed count.
Integer ComputeInstrumentResistivity(TSurveyRecords& Records, TSurveyReaderHost& Host, unsigned Workers = 0);

// Reads FileName (EInOutError naming it when it cannot be read) as
// ReadInstrumentText, then computes the resistivities.
TInstrumentLoadResult LoadInstrumentFile(std::string_view FileName, TSurveyRecords& Records,
                                         TSurveyReaderHost& Host, unsigned Workers = 0);

// ---- Channel files ----------------------------------------------------------

// Asked for the quantity to keep in Sigma: Items holds "Integral
// polarizability" and one "Channel<k> <time>" per channel; the answer is the
// chosen index, or -1 to cancel.
using TChannelChoice = std::function<Integer(const arofstrM& Items)>;

struct TChannelLoadResult {
  bool Cancelled = false;  // nothing was read; Records stays as it was
  Integer Channel = 0;     // the index chosen
  arofdoubleM Times;       // the channel times
  Integer RecordCount = 0;
};

// The items offered for the channel times: "Integral polarizability", then
// "Channel" + (k + 1) + " " + the time.
arofstrM ChannelChoiceItems(const arofdoubleM& Times);

// The integral polarizability of channel values V at Times: the trapezoid
// sum over the channels divided by the whole time span; NoDataValue for
// fewer than two channels or a span of 0.
Double IntegralPolarizability(const arofdoubleM& Times, const arofdoubleM& V);

// Reads the "model" blocks of a channel file held in Text into Records
// (replaced on success), asking Choose which quantity goes to Sigma once the
// times are known; orders the records by line, then station. EConvertError
// naming FileName (and the line where it applies) for a file without a
// "time" line or without times, and for a line that should hold a number and
// holds none.
TChannelLoadResult ReadChannelText(std::string_view FileName, std::string_view Text, TSurveyRecords& Records,
                                   const TChannelChoice& Choose);

// Reads FileName (EInOutError naming it when it cannot be read) as ReadChannelText.
TChannelLoadResult LoadChannelFile(std::string_view FileName, TSurveyRecords& Records,
                                   const TChannelChoice& Choose);

// ---- Shared -------------------------------------------------------------------

// A record of these readers: every slot 0.0, the loop corners O and P and the
// resistivity column NoDataValue.
TSurveyRecord NewInstrumentRecord();

// Orders the records by Line, then Station, ascending; records that compare
// equal keep their order. A table already in order is left untouched.
void SortByLineAndStation(TSurveyRecords& Records);
