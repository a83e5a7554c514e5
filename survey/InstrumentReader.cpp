// The instrument-dump reader and the ordering both readers share.
#include "survey/InstrumentReaders.h"

#include "survey/InstrumentTextCursor.h"
#include "survey/Resistivity.h"
#include "platform/classes/Workers.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

using namespace InstrumentText;

namespace {

// A count or index read as a real: rounded (halves to even), held to
// 0 .. 2^31 - 1 so that a damaged header cannot ask for more.
Integer RoundedCount(Double V) {
  if (!(V > 0)) return 0;
  if (V >= 2147483647.0) return 2147483647;
  return static_cast<Integer>(std::nearbyint(V));
}

std::string LineText(std::string_view FileName, Integer Line) {
  return std::string(FileName) + ": line " + std::to_string(Line);
}

constexpr Integer ProgressStep = 50;
constexpr Integer ParallelFrom = 2000;

}  // namespace

TSurveyRecord NewInstrumentRecord() {
  TSurveyRecord R;
  R.fill(0.0);
  for (size_t S : {Slot::OX, Slot::OY, Slot::PX, Slot::PY, Slot::RhoColumn}) R[S] = NoDataValue;
  return R;
}

void SortByLineAndStation(TSurveyRecords& Records) {
  const auto Before = [](const TSurveyRecord& A, const TSurveyRecord& B) {
    return A[Slot::Line] < B[Slot::Line] || (A[Slot::Line] == B[Slot::Line] && A[Slot::Station] < B[Slot::Station]);
  };
  // Dumps are mostly written line after line: nothing to move then.
  if (std::is_sorted(Records.begin(), Records.end(), Before)) return;
  // The keys are sorted, not the records: a record is 41 doubles, and the
  // table is rebuilt once in the new order.
  struct TKey {
    Double Line, Station;
    size_t Index;
  };
  std::vector<TKey> Keys(Records.size());
  for (size_t I = 0; I < Records.size(); ++I) Keys[I] = {std::as_const(Records)[I][Slot::Line], std::as_const(Records)[I][Slot::Station], I};
  std::stable_sort(Keys.begin(), Keys.end(), [](const TKey& A, const TKey& B) {
    return A.Line < B.Line || (A.Line == B.Line && A.Station < B.Station);
  });
  // The records move along the cycles of the order, each once, through one
  // spare record: no second table.
  std::vector<bool> Placed(Keys.size(), false);
  for (size_t I = 0; I < Keys.size(); ++I) {
    if (Placed[I]) continue;
    const TSurveyRecord Spare = Records[I];
    size_t J = I;
    while (Keys[J].Index != I) {
      Records[J] = Records[Keys[J].Index];
      Placed[J] = true;
      J = Keys[J].Index;
    }
    Records[J] = Spare;
    Placed[J] = true;
  }
}

TInstrumentLoadResult ReadInstrumentText(std::string_view FileName, std::string_view Text, TSurveyRecords& Records) {
  TInstrumentLoadResult Result;
  TTextCursor Cursor(Text);
  std::string_view Line;
  arofdoubleM Header;
  while (Cursor.NextLine(Line)) {
    Header = NumbersOfLine(Line, 8);
    if (Header.size() >= 8) break;
  }
  if (Header.size() < 8)
    throw EConvertError(std::string(FileName) + ": no instrument header (a line of at least 8 numbers) was found");
  const Integer BlockCount = RoundedCount(Header[2]);
  const Double Frequency = std::max(1e-4, Header[4]);
  const Double AB = Header[6], MN = Header[7];

  TSurveyRecord Template = NewInstrumentRecord();
  Template[Slot::AX] = -AB / 2;
  Template[Slot::BX] = AB / 2;
  Template[Slot::Frequency] = Frequency;
  Template[Slot::MX] = -MN / 2;
  Template[Slot::NX] = MN / 2;
  Template[Slot::FourElectrodeSource] = 0.0;
  for (Double V : Template)
    if (!std::isfinite(V)) throw EConvertError(std::string(FileName) + ": the header's lengths are out of range");

  // The readings first, compact and in file order, each block a run
  // ordered by station; the records are written once, in their final order.
  struct TReading {
    Double Line, Station, East, North, Value;
  };
  std::vector<TReading> Readings;
  // Room for readings of eight characters with their separator: one
  // allocation for usual dumps (pages are taken only as they are written).
  Readings.reserve(Text.size() / 9 + 16);
  std::vector<std::pair<size_t, size_t>> Runs;  // [first, end) of each block's readings
  std::string_view Token;
  const auto ReadValue = [&](Double& V) {
    if (!Cursor.NextToken(Token)) return false;
    if (!ReadNumber(Token, V))
      throw EConvertError(LineText(FileName, Cursor.LineNumber()) + ": a number was expected, not \"" +
                          std::string(Token.substr(0, 40)) + "\"");
    return true;
  };
  for (Integer Block = 0; Block < BlockCount; ++Block) {
    arofdoubleM B;
    while (Cursor.NextLine(Line)) {
      B = NumbersOfLine(Line, 7);
      if (B.size() >= 7) break;
    }
    if (B.size() < 7) break;  // the file ends before the block
    const Integer HeaderLine = Cursor.LineNumber();
    const Double LineValue = std::nearbyint(B[0]), Scale = B[1];
    const Double Y0 = B[2], Y1 = B[3], X0 = B[5], X1 = B[6];
    const Integer Stations = RoundedCount(B[4]);
    if (Scale == 0) throw EConvertError(LineText(FileName, HeaderLine) + ": the block's scale is 0");
    ++Result.BlockCount;
    const size_t First = Readings.size();
    bool Marked = false, Ended = false;
    for (Integer K = 0; K < Stations; ++K) {
      Double V = 0;
      if (!ReadValue(V)) {
        Ended = true;
        break;
      }
      if (V == InstrumentBlockEnd) {
        Marked = true;
        break;
      }
      if (V == InstrumentMissingValue) {
        ++Result.MissingCount;
        continue;
      }
      const Double Value = V / Scale / 1000;
      if (!std::isfinite(Value))
        throw EConvertError(LineText(FileName, Cursor.LineNumber()) + ": the reading " + std::string(Token) +
                            " is out of range for the block's scale");
      // One station stands at the block's start.
      const Double T = Stations > 1 ? static_cast<Double>(K) / (Stations - 1) : 0.0;
      const Double East = X0 + T * (X1 - X0), North = Y0 + T * (Y1 - Y0);
      if (!std::isfinite(East) || !std::isfinite(North))
        throw EConvertError(LineText(FileName, HeaderLine) + ": the block's coordinates are out of range");
      Readings.push_back({LineValue, static_cast<Double>(K + 1), East, North, Value});
    }
    if (Readings.size() > First) Runs.emplace_back(First, Readings.size());
    // A block that ended by its count is followed by its 777; one that met
    // its 777 already is not.
    if (!Marked && !Ended) {
      Double V = 0;
      while (ReadValue(V) && V != InstrumentBlockEnd) {
      }
    }
  }

  // The order by line, then station. Blocks are ordered runs: when putting
  // whole blocks in order (stably) gives an ordered table, that is the order;
  // otherwise (blocks of one line whose stations interleave) every reading
  // is placed by a stable sort.
  const auto Before = [](const TReading& A, const TReading& B) {
    return A.Line < B.Line || (A.Line == B.Line && A.Station < B.Station);
  };
  std::stable_sort(Runs.begin(), Runs.end(), [&](const auto& A, const auto& B) {
    return Before(Readings[A.first], Readings[B.first]);
  });
  // Strictly after the block before: equal keys in two blocks keep file order
  // only through the sort.
  bool RunsSuffice = true;
  for (size_t I = 1; I < Runs.size() && RunsSuffice; ++I)
    RunsSuffice = Before(Readings[Runs[I - 1].second - 1], Readings[Runs[I].first]);
  const auto Store = [&Template](TSurveyRecordRef R, const TReading& From) {
    R = Template;
    R[Slot::Line] = From.Line;
    R[Slot::Station] = From.Station;
    R[Slot::East] = From.East;
    R[Slot::North] = From.North;
    R[Slot::Value] = From.Value;
  };
  TSurveyRecords Table;
  // The slots the template gives every record are kept once.
  for (size_t S = 0; S < Template.size(); ++S) Table.SetColumnValue(S, Template[S]);
  Table.AppendUnfilled(Readings.size());
  size_t Next = 0;
  if (RunsSuffice) {
    for (const auto& [First, End] : Runs)
      for (size_t I = First; I < End; ++I) Store(Table[Next++], Readings[I]);
  } else {
    std::vector<size_t> Order(Readings.size());
    std::iota(Order.begin(), Order.end(), size_t{0});
    std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) { return Before(Readings[A], Readings[B]); });
    for (size_t I : Order) Store(Table[Next++], Readings[I]);
  }
  Result.RecordCount = static_cast<Integer>(Table.size());
  Records.swap(Table);
  return Result;
}

Integer ComputeInstrumentResistivity(TSurveyRecords& Records, TSurveyReaderHost& Host, unsigned Workers) {
  const Integer Count = static_cast<Integer>(Records.size());
  if (Workers == 0) Workers = Count < ParallelFrom ? 1 : MachineWorkers();
  const TTrialConductivities Sigmas = MakeTrialConductivities(5.0, 3.0);
  const Integer Blocks = (Count + ProgressStep - 1) / ProgressStep;
  std::vector<Double> LogSigma(Records.size(), NoDataValue);
  RunBlocks(
      Blocks, std::clamp<unsigned>(Workers, 1, static_cast<unsigned>(std::max(Blocks, 1))),
      [&](Integer B, unsigned) {
        const Integer End = std::min(Count, (B + 1) * ProgressStep);
        for (Integer I = B * ProgressStep; I < End; ++I) {
          Double S = 0;
          if (RecordLogConductivity(Records[static_cast<size_t>(I)], Sigmas, false, S))
            LogSigma[static_cast<size_t>(I)] = S;
        }
      },
      [&](Integer B) {
        Host.ShowProgress(ResistivityProgressText(B * ProgressStep, Count));
        Host.ProcessMessages();
      });
  // Stored after the pass: an abort from the host leaves the records as read.
  Integer Failed = 0;
  for (size_t I = 0; I < Records.size(); ++I) {
    auto R = Records[I];
    // The resistivity is 1 / e^s: its logarithm is -s log10(e).
    const Double Rho = LogSigma[I] == NoDataValue ? NoDataValue : -LogSigma[I] / std::log(10.0);
    R[Slot::Rho] = Rho;
    R[Slot::Sigma] = Rho == NoDataValue ? NoDataValue : -Rho;
    if (Rho == NoDataValue) ++Failed;
    const Double V = std::fabs(R[Slot::Value]);
    R[Slot::Value] = V > 0 && V != NoDataValue ? std::log10(V) : NoDataValue;
  }
  Host.ShowProgress(ResistivityDoneText(Failed));
  return Failed;
}

TInstrumentLoadResult LoadInstrumentFile(std::string_view FileName, TSurveyRecords& Records,
                                         TSurveyReaderHost& Host, unsigned Workers) {
  const std::string Text = ReadWholeFile(FileName);
  TSurveyRecords Table;
  TInstrumentLoadResult Result = ReadInstrumentText(FileName, Text, Table);
  Result.FailedCount = ComputeInstrumentResistivity(Table, Host, Workers);
  Records.swap(Table);
  return Result;
}
