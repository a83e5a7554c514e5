// The time-channel reader: modelled responses with their channels.
#include "survey/InstrumentReaders.h"

#include "survey/InstrumentTextCursor.h"
#include "survey/Supermath2d.h"
#include "platform/rtl/Exceptions.h"

#include <cctype>
#include <cmath>

using namespace InstrumentText;

namespace {

// Only Line is lowered, so Word has to be given in small letters. The cast to unsigned char keeps
// tolower defined for bytes above 127.
bool Contains(std::string_view Line, std::string_view Word) {
  std::string Lower(Line);
  for (char& C : Lower) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Lower.find(Word) != std::string::npos;
}

// The sign is lost: -100 and 100 both give 2. Zero and NaN fail the comparison and give
// NoDataValue, while an infinite V stays infinite and is caught by the finite check in
// ReadChannelText.
Double LogOrNoData(Double V) {
  const Double A = std::fabs(V);
  return A > 0 ? std::log10(A) : NoDataValue;
}

// Reads the lines of one record; every line it needs that is not there, and
// every number it needs that a line does not hold, is an error naming the line.
class TRecordLines {
public:
  // The cursor is shared with the caller, so each line taken here is also gone for the caller's
  // own loop. The file name is held as a view and must outlive this object.
  TRecordLines(std::string_view FileName, TTextCursor& Cursor) : FFileName(FileName), FCursor(Cursor) {}

  std::string_view Next() {
    std::string_view Line;
    if (!FCursor.NextLine(Line))
      throw EConvertError(Where(FCursor.LineNumber() + 1) + ": a number was expected, but the file ends there");
    return Line;
  }
  void Skip() { Next(); }
  // The first Count numbers of the next line.
  arofdoubleM Numbers(size_t Count) { return NumbersOf(Next(), Count); }
  Double First() { return Numbers(1)[0]; }
  arofdoubleM NumbersOf(std::string_view Line, size_t Count) {
    arofdoubleM N = NumbersOfLine(Line, Count);
    if (N.size() < Count)
      throw EConvertError(Where(FCursor.LineNumber()) +
                          (Count == 1 ? ": a number was expected" : ": " + std::to_string(Count) +
                                                                         " numbers were expected"));
    return N;
  }
  std::string Where(Integer Line) const { return std::string(FFileName) + ": line " + std::to_string(Line); }

private:
  std::string_view FFileName;
  TTextCursor& FCursor;
};

}  // namespace

arofstrM ChannelChoiceItems(const arofdoubleM& Times) {
  // The integral comes first, so item K is channel K counted from 1; ReadChannelText relies on
  // that order when it takes V[Chosen - 1].
  arofstrM Items{"Integral polarizability"};
  for (size_t K = 0; K < Times.size(); ++K)
    Items.push_back("Channel" + std::to_string(K + 1) + " " + NumberToText(Times[K], 0, true));
  return Items;
}

// The trapezoid sum of V over the times, divided by the whole span, which makes it a mean weighted
// by time. Times 1, 2, 4 with V 5, 3, 2 give (1 * 8 / 2 + 2 * 5 / 2) / 3 = 3.
Double IntegralPolarizability(const arofdoubleM& Times, const arofdoubleM& V) {
  const size_t K = std::min(Times.size(), V.size());
  if (K < 2) return NoDataValue;
  const Double Span = std::fabs(Times[0] - Times[K - 1]);
  // Written as a negation so that a NaN span is turned away together with a zero one.
  if (!(Span > 0)) return NoDataValue;
  Double Sum = 0;
  for (size_t I = 0; I + 1 < K; ++I) Sum += std::fabs(Times[I] - Times[I + 1]) * (V[I] + V[I + 1]) / 2;
  const Double Q = Sum / Span;
  return std::isfinite(Q) ? Q : NoDataValue;
}

TChannelLoadResult ReadChannelText(std::string_view FileName, std::string_view Text, TSurveyRecords& Records,
                                   const TChannelChoice& Choose) {
  TChannelLoadResult Result;
  TTextCursor Cursor(Text);
  TRecordLines Lines(FileName, Cursor);
  std::string_view Line;
  bool Found = false;
  while (!Found && Cursor.NextLine(Line)) Found = Contains(Line, "time");
  if (!Found) throw EConvertError(std::string(FileName) + ": no \"time\" line was found");
  std::string_view TimesLine;
  // The line right after the "time" line is passed over; the one after that holds the times.
  if (!Cursor.NextLine(Line) || !Cursor.NextLine(TimesLine))
    throw EConvertError(std::string(FileName) + ": the file ends before the channel times");
  Result.Times = NumbersOfLine(TimesLine);
  if (Result.Times.empty()) throw EConvertError(Lines.Where(Cursor.LineNumber()) + ": no channel times were found");

  const Integer Chosen = Choose ? Choose(ChannelChoiceItems(Result.Times)) : 0;
  // Any answer outside 0..number of channels counts as a cancel, and Records stays as it was.
  if (Chosen < 0 || static_cast<size_t>(Chosen) > Result.Times.size()) {
    Result.Cancelled = true;
    return Result;
  }
  Result.Channel = Chosen;

  // Records are gathered here and swapped in at the end, so an error on the way leaves the
  // caller's table untouched.
  TSurveyRecords Table;
  const size_t K = Result.Times.size();
  arofdoubleM V(K);
  while (Cursor.NextLine(Line)) {
    if (Contains(Line, "3d")) break;
    if (!Contains(Line, "model") || Contains(Line, "enable")) continue;
    // The station's position: pairs of lines until one with fewer than four
    // numbers; the end of the file or a "3d" line drops the record.
    Double North = 0, East = 0;
    bool Dropped = false;
    for (;;) {
      std::string_view A, B, C;
      if (!Cursor.NextLine(A) || Contains(A, "3d") || !Cursor.NextLine(B) || Contains(B, "3d") ||
          !Cursor.NextLine(C) || Contains(C, "3d")) {
        Dropped = true;
        break;
      }
      North = Lines.NumbersOf(B, 1)[0];
      // Four numbers mean that this is not yet the east line: the next round reads three more
      // lines and overwrites North.
      if (NumbersOfLine(C, 4).size() < 4) {
        East = Lines.NumbersOf(C, 1)[0];
        break;
      }
    }
    // Ends the reading without an error and keeps the records already gathered. Past this point a
    // missing line throws instead.
    if (Dropped) break;
    TSurveyRecord R = NewInstrumentRecord();
    R[Slot::North] = North;
    R[Slot::East] = East;
    const arofdoubleM Place = Lines.Numbers(2);
    R[Slot::Station] = Place[0];
    R[Slot::Line] = Place[1];
    R[Slot::FourElectrodeSource] = 0;
    R[Slot::Frequency] = 0.001;
    Lines.Skip();
    R[Slot::AY] = Lines.First();
    R[Slot::AX] = Lines.First();
    Lines.Skip();
    R[Slot::BY] = Lines.First();
    R[Slot::BX] = Lines.First();
    Lines.Skip();
    // Declarators are evaluated from left to right, so Ma is read from the line before Mb.
    const Double Ma = Lines.First(), Mb = Lines.First();
    Lines.Skip();
    const Double Mc = Lines.First(), Md = Lines.First();
    Lines.Skip();
    // M and N are placed evenly about zero, half the difference to each side: Mb = 10 and Md = 30
    // give MX = -10 and NX = 10.
    R[Slot::MX] = -(Md - Mb) / 2;
    R[Slot::MY] = -(Mc - Ma) / 2;
    R[Slot::NX] = (Md - Mb) / 2;
    R[Slot::NY] = (Mc - Ma) / 2;
    Lines.Skip();
    const arofdoubleM Field = Lines.Numbers(2);
    R[Slot::Value] = LogOrNoData(Field[0]);
    R[Slot::Rho] = LogOrNoData(Field[1]);
    Lines.Skip();
    // The second number of each channel line is the value. V is reused between records, and all K
    // entries are overwritten each time.
    for (size_t I = 0; I < K; ++I) V[I] = Lines.Numbers(2)[1];
    R[Slot::Sigma] = Chosen == 0 ? IntegralPolarizability(Result.Times, V) : V[static_cast<size_t>(Chosen) - 1];
    for (Double X : R)
      if (!std::isfinite(X))
        throw EConvertError(Lines.Where(Cursor.LineNumber()) + ": the record ending here has numbers out of range");
    Table.push_back(R);
  }
  SortByLineAndStation(Table);
  Result.RecordCount = static_cast<Integer>(Table.size());
  Records.swap(Table);
  return Result;
}

TChannelLoadResult LoadChannelFile(std::string_view FileName, TSurveyRecords& Records, const TChannelChoice& Choose) {
  const std::string Text = ReadWholeFile(FileName);
  return ReadChannelText(FileName, Text, Records, Choose);
}
