// Writing survey data files, XYZ tables and the resolution of bitmap files.
#include "survey/SurveyWriter.h"

#include "survey/Resistivity.h"
#include "survey/SurveyReader.h"

#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace {

constexpr const char* Eol = "\r\n";
// A file is handed to the stream in pieces of about this size.
constexpr size_t ChunkBytes = 1 << 20;

// Whole numbers a double holds exactly (below 2^53): written as integers,
// digit for digit, where a real field keeps 15 digits only.
bool IsWhole(Double V) { return std::isfinite(V) && V == std::floor(V) && std::fabs(V) < 9007199254740992.0; }

// A line or station value: an integer as an integer, anything else as a real,
// so that lines 1.1 and 1.4 stay two lines when the file is read again.
void AppendIndexField(std::string& Out, Double V) {
  if (IsWhole(V)) {
    char Buf[24];
    const auto R = std::to_chars(Buf, Buf + sizeof(Buf), static_cast<long long>(V));
    Out.append(Buf, R.ptr);
  } else {
    AppendRealField(Out, V);
  }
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
      : FRecords(Records), FOptions(Options), FNoNumber(NoNumberStations(Records, Options)) {
    for (size_t I = 0; I < Records.size(); ++I) {
      const Double Z = Records[I][Slot::Elevation];
      if (Z != 0.0 && Z != NoDataValue) FElevation = true;
    }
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
    Out += "Line Station East North";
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
      if (I == 0 || !SameSlots(R, std::as_const(FRecords)[I - 1], SourceSlots)) Source(Out, R);
      if (I == 0 || !SameSlots(R, std::as_const(FRecords)[I - 1], ReceiverSlots)) Receiver(Out, R);
    }
    // A record in no line is written as one, "*" as the program writes any
    // empty number: read back it is in no line again, where the no-data
    // value written as a number would be taken for a line by any other
    // program.
    const Double Line = R[Slot::Line];
    if (Line == NoDataValue || !std::isfinite(Line)) Out += '*';
    else AppendIndexField(Out, Line);
    Out += ' ';
    // The file's own numbers (chainage, say), not the positions they were
    // ordered into: the file read again orders them the same.
    Double Station = FOptions.StationNumbers ? R[Slot::FileStation] : R[Slot::Station];
    if (Station == NoDataValue || !std::isfinite(Station)) Station = FNoNumber.SavedAs;
    AppendIndexField(Out, Station);
    AppendReals(Out, R, {Slot::East, Slot::North});
    if (FElevation) AppendReals(Out, R, {Slot::Elevation});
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
    if (Kind == 1.0) {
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
    if (R[Slot::NX] == NoDataValue) {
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

  const TSurveyRecords& FRecords;
  const TSurveyWriteOptions& FOptions;
  const TNoNumberStations FNoNumber;
  bool FElevation = false;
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
  if (Any) Stations.SavedAs = std::floor(Most) + 1.0;
  if (Stations.SavedAs == NoDataValue) Stations.SavedAs += 1.0;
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
  return Which + " (saved as station " + LineNameOfNumber(Stations.SavedAs) + ")";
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

std::string SavedLineNamesNote(const arofstrM& Names, const arofdoubleM& Numbers) {
  constexpr size_t Listed = 5;
  std::vector<std::pair<std::string, std::string>> Renamed;  // name, name read back
  size_t More = 0;
  for (size_t I = 0; I < Names.size() && I < Numbers.size(); ++I) {
    const std::string Back = LineNameOfNumber(Numbers[I]);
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
  if (R.CtrlZLine > 0) Parts.push_back("what follows the Ctrl+Z in line " + std::to_string(R.CtrlZLine));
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
  // An electrode line with a word among its numbers gave no numbers: the
  // save has none to write for it.
  if (R.FaultyGeometryLines.Count > 0)
    Parts.push_back("the numbers of " + ElectrodeLines(R.FaultyGeometryLines, R.FaultyGeometryText) +
                    ", which the open left empty");
  // Words after an electrode line's numbers were not read: the line is
  // written with its numbers only.
  if (R.TrailingGeometryLines.Count > 0)
    Parts.push_back("what follows the numbers of " + ElectrodeLines(R.TrailingGeometryLines, R.TrailingGeometryText));
  // A line the open took for geometry though it has a data row's fields is
  // written as the geometry line it was taken for.
  if (R.GeometryLikeRows.Count > 0)
    Parts.push_back("line " + std::to_string(R.GeometryLikeRows.FirstLine) + " (\"" + R.GeometryLikeText +
                    "\") as it stands (it is written as the " +
                    (R.GeometryLikeKind == TSurveyLineKind::Receiver ? "receiver" : "source") +
                    " line it was taken for)");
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
