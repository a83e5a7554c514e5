// Writing survey data files, XYZ tables and the resolution of bitmap files.
#include "survey/SurveyWriter.h"

#include "survey/Resistivity.h"
#include "survey/SurveyReader.h"

#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

namespace {

constexpr const char* Eol = "\r\n";
// A file is handed to the stream in pieces of about this size.
constexpr size_t ChunkBytes = 1 << 20;

bool IsWhole(Double V) { return std::isfinite(V) && V == std::floor(V); }

// A line or station value: a whole number as an integer, digit for digit as
// the double holds it (a real field keeps 15 digits, which would merge
// stations such as 2^53 and 2^53 + 2), anything else as a real, so that lines
// 1.1 and 1.4 stay two lines when the file is read again.
void AppendIndexField(std::string& Out, Double V) {
  if (!IsWhole(V)) {
    AppendRealField(Out, V);
    return;
  }
  if (V == 0.0) V = 0.0;  // no "-0"
  char Buf[48];
  // Beyond 10^21 the digits would run long: the shortest text that reads
  // back as the same double is written instead.
  const auto R = std::fabs(V) < 1e21 ? std::to_chars(Buf, Buf + sizeof(Buf), V, std::chars_format::fixed, 0)
                                     : std::to_chars(Buf, Buf + sizeof(Buf), V);
  Out.append(Buf, R.ptr);
}

// The least whole number above V that a double holds, past the no-data value
// (which would read back as no number): beyond 2^53 the next double.
Double WholeAbove(Double V) {
  Double N = std::floor(V) + 1.0;
  if (!(N > V)) N = std::nextafter(V, std::numeric_limits<Double>::infinity());
  if (N == NoDataValue) N += 1.0;
  return N;
}

// The record has a source: a source line gives it at least one number.
bool HasSource(const TSurveyRecordView& R) {
  for (size_t S : {Slot::AX, Slot::AY, Slot::BX, Slot::BY, Slot::CX, Slot::CY, Slot::DX, Slot::DY, Slot::Frequency})
    if (R[S] != NoDataValue && !(R[S] == 0.0 && (S == Slot::CX || S == Slot::CY || S == Slot::DX || S == Slot::DY)))
      return true;
  return false;
}

bool HasReceiver(const TSurveyRecordView& R) {
  for (size_t S : {Slot::MX, Slot::MY, Slot::NX, Slot::NY, Slot::OX, Slot::OY, Slot::PX, Slot::PY})
    if (R[S] != NoDataValue) return true;
  return false;
}

void AppendReals(std::string& Out, const TSurveyRecordView& R, std::initializer_list<size_t> Slots) {
  for (size_t S : Slots) {
    Out += ' ';
    AppendRealField(Out, R[S]);
  }
}

bool SameSlots(const TSurveyRecordView& A, const TSurveyRecordView& B, std::initializer_list<size_t> Slots) {
  for (size_t S : Slots)
    if (A[S] != B[S]) return false;
  return true;
}

// Produces a text piece by piece (Piece returns false after the last) and
// writes it through an atomic stream: the target is replaced only when all
// of it was written. What the file could not keep of the one it replaced
// (its owner, its group) comes back, for the save's message.
std::string WriteInPieces(const std::string& FileName, const std::function<bool(std::string&)>& Piece) {
  TAtomicFileStream Stream(FileName);
  std::string Buffer;
  Buffer.reserve(ChunkBytes + 4096);
  bool More = true;
  while (More) {
    Buffer.clear();
    More = Piece(Buffer);
    if (!Buffer.empty()) Stream.WriteBuffer(Buffer.data(), static_cast<Int64>(Buffer.size()));
  }
  Stream.Commit();
  return Stream.Note();
}

constexpr std::initializer_list<size_t> SourceSlots = {Slot::AX, Slot::AY, Slot::BX, Slot::BY,
                                                       Slot::CX, Slot::CY, Slot::DX, Slot::DY,
                                                       Slot::FourElectrodeSource, Slot::Frequency};
constexpr std::initializer_list<size_t> ReceiverSlots = {Slot::MX, Slot::MY, Slot::NX, Slot::NY,
                                                         Slot::OX, Slot::OY, Slot::PX, Slot::PY,
                                                         Slot::ReceiverFix};

class TSurveyTextWriter {
public:
  TSurveyTextWriter(const TSurveyRecords& Records, const TSurveyWriteOptions& Options)
      : FRecords(Records), FOptions(Options), FNoNumber(NoNumberStations(Records, Options)),
        FNextNoNumber(FNoNumber.SavedAs) {
    // A file without an elevation column gives every station 0; any other
    // height, an empty one too, is written (left out, "*" would read back
    // as 0 m).
    for (size_t I = 0; I < Records.size() && !FElevation; ++I) FElevation = Records[I][Slot::Elevation] != 0.0;
    FLineColumn = !Options.WithoutLines;
    FStationColumn = FLineColumn || Options.StationColumn;
  }

  // Appends the next piece; false when the text is complete.
  bool Next(std::string& Out) {
    if (!FHeaderDone) {
      Header(Out);
      FHeaderDone = true;
    }
    while (FNext < FRecords.size() && Out.size() < ChunkBytes) Row(Out, FNext++);
    return FNext < FRecords.size();
  }

private:
  void Header(std::string& Out) const {
    if (FLineColumn) Out += "Line ";
    if (FStationColumn) Out += "Station ";
    Out += "East North";
    if (FElevation) Out += " Elevation";
    if (!FOptions.UserData) Out += " Field  ro_a";
    // "User_Data" reads back as values shown as they are; "User_Field" would
    // come back on a logarithmic scale.
    else Out += FOptions.LogScaleFlag0 ? " User_Field_log" : " User_Data";
    Out += Eol;
  }

  void Row(std::string& Out, size_t I) const {
    const TSurveyRecordView R = std::as_const(FRecords)[I];
    if (!FOptions.UserData) {
      // Geometry lines where the electrodes change; none for records the
      // file gave none (before its first source or receiver line), and an
      // empty one where the electrodes end: the no-data value written as a
      // coordinate would be read back as one by any other program.
      // A line the file wrote in a form the numbers cannot say is written as
      // the file had it, wherever its records begin.
      const TKeptGeometryLine* KeptSource = Kept(I, false);
      const TKeptGeometryLine* KeptReceiver = Kept(I, true);
      if (I == 0 || !SameSlots(R, std::as_const(FRecords)[I - 1], SourceSlots) || KeptSource != FLastKept[0]) {
        if (KeptSource) Out += KeptSource->Text + Eol;
        else if (HasSource(R) || R[Slot::FourElectrodeSource] != NoDataValue) Source(Out, R);
        else if (I > 0) Out += std::string("AB=") + Eol;
      }
      if (I == 0 || !SameSlots(R, std::as_const(FRecords)[I - 1], ReceiverSlots) || KeptReceiver != FLastKept[1]) {
        if (KeptReceiver) Out += KeptReceiver->Text + Eol;
        else if (HasReceiver(R) || R[Slot::ReceiverFix] != NoDataValue || I > 0) Receiver(Out, R);
      }
      FLastKept = {KeptSource, KeptReceiver};
    }
    // A record in no line is written as one, "*" as the program writes any
    // empty number: read back it is in no line again, where the no-data
    // value written as a number would be taken for a line by any other
    // program. A line the file named by a word keeps its word.
    if (FLineColumn) {
      const Double Line = R[Slot::Line];
      if (Line == NoDataValue || !std::isfinite(Line)) {
        Out += '*';
      } else if (const std::string* Label = LabelOf(Line)) {
        Out += *Label;
      } else {
        AppendIndexField(Out, Line);
      }
      Out += ' ';
    }
    if (FStationColumn) {
      // The file's own numbers (chainage, say), not the positions they were
      // ordered into: the file read again orders them the same. Each station
      // that is no number gets a number of its own, in table order, so that
      // those of a line stay apart and after the others.
      Double Station = FOptions.StationNumbers ? R[Slot::FileStation] : R[Slot::Station];
      if (Station == NoDataValue || !std::isfinite(Station)) {
        Station = FNextNoNumber;
        FNextNoNumber = WholeAbove(FNextNoNumber);
      }
      AppendIndexField(Out, Station);
      Out += ' ';
    }
    AppendRealField(Out, R[Slot::East]);
    AppendReals(Out, R, {Slot::North});
    if (FElevation) {
      if (R[Slot::Elevation] == NoDataValue) Out += " *";
      else AppendReals(Out, R, {Slot::Elevation});
    }
    AppendReals(Out, R, {Slot::Value});
    if (!FOptions.UserData) {
      // A computed value the reading warned about is no measurement: written
      // as one it would come back without the warning it has now. So is a
      // value at the range's end.
      const bool Computed = R[Slot::RhoColumn] == NoDataValue;
      const bool Warned = Computed && (FOptions.RhoColumn || IsRangeEndRho(R[Slot::Rho]));
      Out += ' ';
      AppendRealField(Out, Warned ? NoDataValue : R[Slot::Rho]);
    }
    Out += Eol;
  }

  static void Source(std::string& Out, const TSurveyRecordView& R) {
    const Double Kind = R[Slot::FourElectrodeSource];
    if (!HasSource(R)) {
      // A source line without numbers (a word among them voided it, and the
      // file no longer holds it as read) is written without them.
      Out += Kind == 1.0 ? "ABCD=" : "AB=";
    } else if (Kind == 1.0) {
      Out += "ABCD=";
      AppendReals(Out, R, {Slot::AX, Slot::AY, Slot::BX, Slot::BY, Slot::CX, Slot::CY, Slot::DX,
                           Slot::DY, Slot::Frequency});
    } else if (Kind == 0.0) {
      Out += "AB=";
      AppendReals(Out, R, {Slot::AX, Slot::AY, Slot::BX, Slot::BY, Slot::Frequency});
    } else {
      // Rows before any source line had no source: an empty one keeps it so.
      Out += "AB=";
    }
    Out += Eol;
  }

  void Receiver(std::string& Out, const TSurveyRecordView& R) const {
    if (!HasReceiver(R)) {
      // A receiver line without numbers (a word among them voided it, and
      // the file no longer holds it as read).
      Out += "M=";
    } else if (R[Slot::NX] == NoDataValue) {
      Out += "M=";
      AppendReals(Out, R, {Slot::MX, Slot::MY});
    } else if (R[Slot::OX] == NoDataValue) {
      Out += "MN=";
      AppendReals(Out, R, {Slot::MX, Slot::MY, Slot::NX, Slot::NY});
    } else {
      Out += "MN=";
      AppendReals(Out, R, {Slot::MX, Slot::MY, Slot::NX, Slot::NY, Slot::OX, Slot::OY, Slot::PX, Slot::PY});
    }
    // Absolute receivers must not come back as offsets from the station,
    // nor offsets as absolute ones: each line as the file had it.
    if (AbsoluteReceivers(R[Slot::ReceiverFix], FOptions.FixedReceivers)) Out += " fix";
    Out += Eol;
  }

  // The kept line of its kind the record I stands under, or null: records
  // are written in order, so each kind's lines are passed once. A record
  // whose geometry is no longer the one its line gave keeps none.
  const TKeptGeometryLine* Kept(size_t I, bool Receiver) const {
    const std::vector<TKeptGeometryLine>& Lines = FOptions.KeptLines;
    size_t& At = FKeptAt[Receiver ? 1 : 0];
    while (At < Lines.size() && (Lines[At].Receiver != Receiver || static_cast<size_t>(Lines[At].End) <= I)) ++At;
    if (At == Lines.size()) return nullptr;
    const TKeptGeometryLine& Line = Lines[At];
    if (Line.First < 0 || static_cast<size_t>(Line.First) > I || static_cast<size_t>(Line.End) > FRecords.size())
      return nullptr;
    return Line.Gives(std::as_const(FRecords)[I]) ? &Line : nullptr;
  }

  // The word a line value stands for, or null; rows of one line follow
  // each other, so the last one found is tried first.
  const std::string* LabelOf(Double Line) const {
    if (FOptions.LineLabels.empty()) return nullptr;
    if (FLastLabel != FOptions.LineLabels.end() && FLastLabel->first == Line) return &FLastLabel->second;
    const auto It = FOptions.LineLabels.find(Line);
    if (It == FOptions.LineLabels.end()) return nullptr;
    FLastLabel = It;
    return &It->second;
  }

  const TSurveyRecords& FRecords;
  const TSurveyWriteOptions& FOptions;
  const TNoNumberStations FNoNumber;
  mutable Double FNextNoNumber;
  mutable std::map<Double, std::string>::const_iterator FLastLabel = FOptions.LineLabels.end();
  mutable std::array<size_t, 2> FKeptAt = {0, 0};  // per kind: source, receiver
  mutable std::array<const TKeptGeometryLine*, 2> FLastKept = {nullptr, nullptr};
  bool FElevation = false;
  bool FLineColumn = true, FStationColumn = true;
  bool FHeaderDone = false;
  size_t FNext = 0;
};

class TXyzTextWriter {
public:
  TXyzTextWriter(const TSurveyRecords& Records, bool UserData) : FRecords(Records), FUserData(UserData) {}

  bool Next(std::string& Out) {
    if (!FHeaderDone) {
      Out += FUserData ? "East North data" : "East North ro_a  log10(ro_a)";
      Out += Eol;
      FHeaderDone = true;
    }
    while (FNext < FRecords.size() && Out.size() < ChunkBytes) {
      const TSurveyRecordView R = std::as_const(FRecords)[FNext++];
      const Double E = R[Slot::East], N = R[Slot::North];
      const Double V = FUserData ? R[Slot::Value] : R[Slot::Rho];
      const bool Placed = E != NoDataValue && N != NoDataValue && std::isfinite(E) && std::isfinite(N);
      // A computed value at the range's end says only that the true one lies
      // beyond: no value to draw a map of.
      const bool RangeEnd = !FUserData && R[Slot::RhoColumn] == NoDataValue && IsRangeEndRho(V);
      const bool Valued = V != NoDataValue && std::isfinite(V) && (FUserData || V > 0.0) && !RangeEnd;
      if (!Placed) ++FSkipped.NoPosition;
      else if (!Valued) ++FSkipped.NoValue;
      if (!Placed || !Valued) continue;
      AppendRealField(Out, E);
      Out += ' ';
      AppendRealField(Out, N);
      Out += ' ';
      AppendRealField(Out, V);
      if (!FUserData) {
        Out += ' ';
        AppendRealField(Out, std::log10(V));
      }
      Out += Eol;
    }
    return FNext < FRecords.size();
  }
  const TXyzSkipped& Skipped() const { return FSkipped; }

private:
  const TSurveyRecords& FRecords;
  bool FUserData;
  bool FHeaderDone = false;
  size_t FNext = 0;
  TXyzSkipped FSkipped;
};

}  // namespace

void AppendRealField(std::string& Out, Double Value) {
  if (!std::isfinite(Value)) Value = NoDataValue;
  char Buf[40];
  Buf[0] = Value < 0 ? '-' : ' ';
  // "1.23450000000000e+02" from to_chars; the exponent gets four digits.
  const auto R = std::to_chars(Buf + 1, Buf + sizeof(Buf), std::fabs(Value), std::chars_format::scientific, 14);
  char* E = std::find(Buf + 1, R.ptr, 'e');
  const size_t MantissaEnd = static_cast<size_t>(E - Buf);
  Out.append(Buf, MantissaEnd);
  Out += 'E';
  Out += E[1];  // sign
  const char* Digits = E + 2;
  const size_t Count = static_cast<size_t>(R.ptr - Digits);
  for (size_t K = Count; K < 4; ++K) Out += '0';
  Out.append(Digits, Count);
}

void TKeptGeometryLine::TakeGeometry(const TSurveyRecordView& R) {
  Geometry.clear();
  for (size_t S : Receiver ? ReceiverSlots : SourceSlots) Geometry.push_back(R[S]);
}

bool TKeptGeometryLine::Gives(const TSurveyRecordView& R) const {
  const std::initializer_list<size_t>& Slots = Receiver ? ReceiverSlots : SourceSlots;
  if (Geometry.size() != Slots.size()) return false;
  size_t K = 0;
  for (size_t S : Slots)
    if (std::memcmp(&Geometry[K++], &R[S], sizeof(Double)) != 0) return false;
  return true;
}

TNoNumberStations NoNumberStations(const TSurveyRecords& Records, const TSurveyWriteOptions& Options) {
  TNoNumberStations Stations;
  const size_t Written = Options.StationNumbers ? Slot::FileStation : Slot::Station;
  bool Any = false;
  Double Most = 0.0;
  for (size_t I = 0; I < Records.size(); ++I) {
    const Double S = Records[I][Written];
    if (S == NoDataValue || !std::isfinite(S)) {
      ++Stations.Count;
    } else if (!Any || S > Most) {
      Most = S;
      Any = true;
    }
  }
  // Without a station column a record has no number to lose: one in no
  // line gets a station, and nothing is said of it.
  if (!Options.StationNumbers && !Options.StationColumn) Stations.Count = 0;
  if (Any) Stations.SavedAs = WholeAbove(Most);
  if (Stations.SavedAs == NoDataValue) Stations.SavedAs += 1.0;
  Stations.Last = Stations.SavedAs;
  for (Integer K = 1; K < Stations.Count; ++K) Stations.Last = WholeAbove(Stations.Last);
  return Stations;
}

Integer RenumberedStations(const TSurveyRecords& Records, const TSurveyWriteOptions& Options) {
  if (Options.StationNumbers || !Options.StationColumn) return 0;
  Integer Count = 0;
  for (size_t I = 0; I < Records.size(); ++I) {
    const TSurveyRecordView R = Records[I];
    const Double File = R[Slot::FileStation];
    if (File != NoDataValue && std::isfinite(File) && R[Slot::Station] != File) ++Count;
  }
  return Count;
}

std::string RenumberedStationsText(Integer Count) {
  if (Count <= 0) return {};
  if (Count == 1)
    return "the station number of 1 record, which is saved as its position along its drawn line (counted from 0 "
           "at the line's start)";
  return "the station numbers of " + std::to_string(Count) +
         " records, which are saved as their positions along the drawn lines (counted from 0 at each line's start)";
}

std::string NoNumberStationsText(const TNoNumberStations& Stations) {
  if (Stations.Count == 0) return {};
  const std::string Which = Stations.Count == 1 ? "the station of 1 record, which is no number"
                                                : "the stations of " + std::to_string(Stations.Count) +
                                                      " records, which are no numbers";
  // Named as the save writes them.
  const auto Text = [](Double V) {
    std::string S;
    AppendIndexField(S, V);
    return S;
  };
  if (Stations.Count == 1) return Which + " (saved as station " + Text(Stations.SavedAs) + ")";
  return Which + " (saved as stations " + Text(Stations.SavedAs) + (Stations.Count == 2 ? " and " : " to ") +
         Text(Stations.Last) + ")";
}

TSurveyWriteOptions TSurveyLoadResult::WriteOptions() const {
  TSurveyWriteOptions Options;
  Options.UserData = UserData;
  Options.LogScaleFlag0 = LogScaleFlag0;
  Options.FixedReceivers = FixedReceivers;
  // The file's numbers ordered its lines only where the file named the lines
  // too: lines drawn in the line editor run as they were drawn.
  Options.StationNumbers = StationNumbers && HasLineColumn;
  Options.StationColumn = StationNumbers;
  Options.RhoColumn = !UserData && !RhoTitle.empty();
  Options.WithoutLines = !HasLineColumn && LinesCancelled;
  Options.LineLabels = LineLabels;
  Options.KeptLines = KeptLines;
  return Options;
}

std::string SurveyDataText(const TSurveyRecords& Records, const TSurveyWriteOptions& Options) {
  TSurveyTextWriter Writer(Records, Options);
  std::string Out;
  while (Writer.Next(Out)) {
  }
  return Out;
}

std::string SaveSurveyData(const std::string& FileName, const TSurveyRecords& Records,
                           const TSurveyWriteOptions& Options) {
  TSurveyTextWriter Writer(Records, Options);
  return WriteInPieces(FileName, [&Writer](std::string& Out) { return Writer.Next(Out); });
}

std::string SavedLineNamesNote(const arofstrM& Names, const arofdoubleM& Numbers,
                               const std::map<Double, std::string>& Labels) {
  constexpr size_t Listed = 5;
  std::vector<std::pair<std::string, std::string>> Renamed;  // name, name read back
  size_t More = 0;
  for (size_t I = 0; I < Names.size() && I < Numbers.size(); ++I) {
    const auto Label = Labels.find(Numbers[I]);
    const std::string Back = Label != Labels.end() ? LineNameOfLabel(Label->second) : LineNameOfNumber(Numbers[I]);
    if (Back == Names[I]) continue;
    if (Renamed.size() < Listed) Renamed.emplace_back(Names[I], Back);
    else ++More;
  }
  if (Renamed.empty()) return {};
  if (Renamed.size() == 1) return "line \"" + Renamed[0].first + "\" is saved as line " + Renamed[0].second;
  std::string Text = "lines saved under numbers: ";
  for (size_t K = 0; K < Renamed.size(); ++K)
    Text += (K ? ", \"" : "\"") + Renamed[K].first + "\" as " + Renamed[K].second;
  if (More > 0) Text += " and " + std::to_string(More) + " more";
  return Text;
}

std::string SurveySaveLosses(const TSurveyLoadResult& R, const TSurveyRecords& Records) {
  std::vector<std::string> Parts;
  if (!R.UnreadColumns.empty())
    Parts.push_back((R.UnreadColumns.size() == 1 ? "the column " : "the columns ") + QuotedList(R.UnreadColumns));
  // Rows the open skipped are not in the table, so not in the save.
  const Integer Rows = R.WrongFieldCount.Count + R.NoReading.Count;
  if (Rows > 0) Parts.push_back(std::to_string(Rows) + (Rows == 1 ? " row" : " rows") + " the open did not read");
  if (R.CtrlZLine > 0)
    Parts.push_back(R.CtrlZCutRow ? "line " + std::to_string(R.CtrlZLine) +
                                        ", which a Ctrl+Z cuts short, and what follows the Ctrl+Z"
                                  : "what follows the Ctrl+Z in line " + std::to_string(R.CtrlZLine));
  const auto Signs = [&Parts](Integer N, const std::string& Column) {
    if (N > 0)
      Parts.push_back("the sign" + std::string(N == 1 ? " of 1 value" : "s of " + std::to_string(N) + " values") +
                      " of \"" + Column + "\"");
  };
  Signs(R.NegativeValues, R.ValueTitle);
  Signs(R.NegativeRhos, R.RhoTitle);
  // "line 3 (\"MN= -5 0 5 O\")", and how many more lines of the kind.
  const auto ElectrodeLines = [](const TSkippedRows& Lines, const std::string& Text) {
    const Integer More = Lines.Count - 1;
    return "line " + std::to_string(Lines.FirstLine) + " (" + Text + ")" +
           (More > 0 ? " and of " + std::to_string(More) + (More == 1 ? " more electrode line" : " more electrode lines")
                     : std::string());
  };
  // An electrode line the open could not use is saved as the file has it:
  // nothing of it is lost.
  // Words after an electrode line's numbers were not read: the line is
  // written with its numbers only.
  // Lines saved as the file has them keep it.
  TSkippedRows Trailing = R.TrailingGeometryLines;
  Trailing.Count -= R.TrailingWords.Kept;
  if (Trailing.Count > 0 && !R.TrailingWords.FirstKept) {
    Parts.push_back("what follows the numbers of " + ElectrodeLines(Trailing, R.TrailingGeometryText));
  } else if (Trailing.Count > 0) {
    Parts.push_back("what follows the numbers of " + std::to_string(Trailing.Count) +
                    (Trailing.Count == 1 ? " electrode line" : " electrode lines"));
  }
  // A line the open took for geometry though it has a data row's fields is
  // written as the geometry line it was taken for.
  if (R.GeometryLikeRows.Count > 0)
    Parts.push_back("line " + std::to_string(R.GeometryLikeRows.FirstLine) + " (\"" + R.GeometryLikeText +
                    "\") as it stands (it is written as the " +
                    (R.GeometryLikeKind == TSurveyLineKind::Receiver ? "receiver" : "source") +
                    " line it was taken for)");
  // A station number of more than 15 digits is written as the number it
  // was read as.
  if (R.InexactStations.Count > 0)
    Parts.push_back(R.InexactStations.Count == 1
                        ? "the station number \"" + R.InexactStationText + "\" as written (it is saved as " +
                              R.InexactStationHeld + ", the number it was read as)"
                        : "the station numbers of " + std::to_string(R.InexactStations.Count) +
                              " records as written (they are saved as the numbers they were read as: \"" +
                              R.InexactStationText + "\" as " + R.InexactStationHeld + ")");
  if (!R.LabelsSavedAsNumbers.empty()) Parts.push_back("the names of lines written as numbers (" + R.LabelsSavedAsNumbers + ")");
  const TSurveyWriteOptions Options = R.WriteOptions();
  const std::string Stations = NoNumberStationsText(NoNumberStations(Records, Options));
  if (!Stations.empty()) Parts.push_back(Stations);
  // Lines drawn over a station column run as drawn: the file's numbers
  // give way to the positions along them.
  const std::string Renumbered = RenumberedStationsText(RenumberedStations(Records, Options));
  if (!Renumbered.empty()) Parts.push_back(Renumbered);
  std::string Text;
  for (const std::string& P : Parts) Text += (Text.empty() ? "" : "; ") + P;
  return Text;
}

std::string XyzSkippedText(const TXyzSkipped& Skipped, bool UserData) {
  std::string Text;
  const char* Lacking = UserData ? " without a value" : " without a resistivity";
  if (Skipped.NoPosition > 0) Text = std::to_string(Skipped.NoPosition) + " record(s) without a position";
  if (Skipped.NoValue > 0)
    Text += Text.empty() ? std::to_string(Skipped.NoValue) + " record(s)" + Lacking
                         : ", " + std::to_string(Skipped.NoValue) + Lacking;
  return Text.empty() ? Text : Text + " left out";
}

std::string SurferXyzText(const TSurveyRecords& Records, bool UserData, TXyzSkipped* Skipped) {
  TXyzTextWriter Writer(Records, UserData);
  std::string Out;
  while (Writer.Next(Out)) {
  }
  if (Skipped) *Skipped = Writer.Skipped();
  return Out;
}

std::string SaveSurferXYZ(const std::string& FileName, const TSurveyRecords& Records, bool UserData,
                          TXyzSkipped* Skipped) {
  TXyzTextWriter Writer(Records, UserData);
  std::string Note = WriteInPieces(FileName, [&Writer](std::string& Out) { return Writer.Next(Out); });
  if (Skipped) *Skipped = Writer.Skipped();
  return Note;
}

namespace {
Cardinal ReadU32(const std::vector<Byte>& B, size_t At) {
  return static_cast<Cardinal>(B[At]) | static_cast<Cardinal>(B[At + 1]) << 8 |
         static_cast<Cardinal>(B[At + 2]) << 16 | static_cast<Cardinal>(B[At + 3]) << 24;
}
void WriteU32(std::vector<Byte>& B, size_t At, Cardinal V) {
  for (size_t K = 0; K < 4; ++K) B[At + K] = static_cast<Byte>(V >> (8 * K));
}
}  // namespace

bool SetBitmapResolution(std::vector<Byte>& Bitmap, Double Dpi) {
  // File header 14 bytes, then the info header size; a 40-byte info header
  // holds width, height, planes, bit count, compression, image size and
  // then the two resolutions at offsets 38 and 42.
  constexpr size_t InfoAt = 14, XResAt = 38, YResAt = 42;
  if (Bitmap.size() < YResAt + 4 || Bitmap[0] != 'B' || Bitmap[1] != 'M') return false;
  if (ReadU32(Bitmap, InfoAt) != 40) return false;
  const Double PerMetre = std::nearbyint(Dpi * 39.37007874);
  if (!(PerMetre >= 0 && PerMetre <= 2147483647.0)) return false;
  const Cardinal V = static_cast<Cardinal>(PerMetre);
  WriteU32(Bitmap, XResAt, V);
  WriteU32(Bitmap, YResAt, V);
  return true;
}

bool SetBitmapResolution(const std::string& FileName, Double Dpi) {
  std::vector<Byte> Bytes;
  {
    TFileStream In(FileName, fmOpenRead);
    const Int64 Size = In.Size();
    Bytes.resize(static_cast<size_t>(Size));
    if (Size > 0) In.ReadBuffer(Bytes.data(), Size);
  }
  if (!SetBitmapResolution(Bytes, Dpi)) return false;
  TAtomicFileStream Out(FileName);
  Out.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  Out.Commit();
  return true;
}
