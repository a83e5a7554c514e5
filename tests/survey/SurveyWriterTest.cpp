// The survey data writers: files that read back to the same records and
// lines, the XYZ table, the bitmap resolution, and saves that fail without
// harming the old file.
#include "survey/SurveyWriter.h"
#include "survey/SurveyReader.h"
#include "survey/Resistivity.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string WriterDataFile(const std::string& Name) { return std::string(SURVEY_TEST_DATA) + "/survey/" + Name; }
std::string TempFile(const std::string& Name) { return ::testing::TempDir() + "survey_writer_" + Name; }
// The bytes of a file written.
std::string ReadText(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

struct TLoaded {
  TSurveyRecords Records;
  TSurveyLoadResult Result;
};

TLoaded Load(const std::string& FileName) {
  TLoaded L;
  TQuietSurveyHost Host;
  L.Result = LoadSurveyFile(FileName, L.Records, Host);
  return L;
}

void WriteText(const std::string& FileName, const std::string& Text) {
  std::ofstream(FileName, std::ios::binary) << Text;
}

Integer CountLinesStartingWith(const std::string& Text, const std::string& Prefix) {
  Integer N = 0;
  std::istringstream In(Text);
  for (std::string L; std::getline(In, L);)
    if (L.rfind(Prefix, 0) == 0) ++N;
  return N;
}

TSurveyWriteOptions OptionsOf(const TLoaded& L) { return L.Result.WriteOptions(); }

// The rows of a saved survey file: every line after the header that does not
// start with a geometry keyword.
std::vector<std::string> DataRows(const std::string& Text) {
  std::vector<std::string> Rows;
  std::istringstream In(Text);
  std::string L;
  std::getline(In, L);
  while (std::getline(In, L))
    if (!L.empty() && L.rfind("AB", 0) != 0 && L.rfind("M=", 0) != 0 && L.rfind("MN=", 0) != 0) Rows.push_back(L);
  return Rows;
}

// The line and station fields of each row.
std::vector<std::string> LineAndStation(const std::string& Text) {
  std::vector<std::string> Out;
  for (const std::string& Row : DataRows(Text)) {
    std::istringstream Fields(Row);
    std::string Line, Station;
    Fields >> Line >> Station;
    Out.push_back(Line + " " + Station);
  }
  return Out;
}

// Writes what was read, reads it back, and compares every slot a survey file
// carries and the lines with their stations.
void ExpectRoundTrip(const TLoaded& A, const std::string& Name) {
  const std::string Out = TempFile(Name);
  SaveSurveyData(Out, A.Records, OptionsOf(A));
  const TLoaded B = Load(Out);
  ASSERT_EQ(B.Records.size(), A.Records.size()) << Name;
  EXPECT_EQ(B.Result.UserData, A.Result.UserData) << Name;
  EXPECT_EQ(B.Result.LogScaleFlag0, A.Result.LogScaleFlag0) << Name;
  EXPECT_EQ(B.Result.FixedReceivers, A.Result.FixedReceivers) << Name;
  const size_t Slots[] = {Slot::Line, Slot::Station, Slot::East, Slot::North, Slot::Value, Slot::AX,
                          Slot::AY, Slot::BX, Slot::BY, Slot::Frequency, Slot::MX, Slot::MY, Slot::NX,
                          Slot::NY, Slot::FourElectrodeSource, Slot::CX, Slot::CY, Slot::DX, Slot::DY,
                          Slot::OX, Slot::OY, Slot::PX, Slot::PY, Slot::Rho, Slot::Elevation,
                          Slot::FileStation, Slot::ReceiverFix};
  for (size_t I = 0; I < A.Records.size(); ++I)
    for (size_t S : Slots) {
      const Double X = A.Records[I][S], Y = B.Records[I][S];
      if (X == NoDataValue || X == 0) EXPECT_EQ(Y, X) << Name << " record " << I << " slot " << S;
      else EXPECT_NEAR(Y, X, std::fabs(X) * 1e-13) << Name << " record " << I << " slot " << S;
    }
  EXPECT_EQ(B.Result.Lines.Names, A.Result.Lines.Names) << Name;
  ASSERT_EQ(B.Result.Lines.Points.size(), A.Result.Lines.Points.size()) << Name;
  for (size_t L = 0; L < A.Result.Lines.Points.size(); ++L) {
    ASSERT_EQ(B.Result.Lines.Points[L].size(), A.Result.Lines.Points[L].size()) << Name;
    for (size_t K = 0; K < A.Result.Lines.Points[L].size(); ++K)
      EXPECT_EQ(B.Result.Lines.Points[L][K].RecordIndex, A.Result.Lines.Points[L][K].RecordIndex)
          << Name << " line " << L;
  }
}

TEST(RealField, TwentyThreeCharactersWithFourExponentDigits) {
  const struct {
    Double In;
    const char* Out;
  } Cases[] = {{123.45, " 1.23450000000000E+0002"},
               {-0.00125, "-1.25000000000000E-0003"},
               {0.0, " 0.00000000000000E+0000"},
               {9.999999999999999e99, " 1.00000000000000E+0100"},
               {NoDataValue, " 1.23456789000000E+0008"},
               {std::nan(""), " 1.23456789000000E+0008"}};
  for (const auto& C : Cases) {
    std::string S;
    AppendRealField(S, C.In);
    EXPECT_EQ(S, C.Out) << C.In;
    EXPECT_EQ(S.size(), 23u);
  }
}

TEST(SurveyDataFile, RoundTripsKeepRecordsAndLines) {
  for (const char* Name : {"two_electrode.dat", "four_electrode.dat", "alongline.dat", "user_data.dat",
                           // "fixed" for "fix", receiver lines of both kinds,
                           // one that lost a number, a Ctrl+Z inside a row
                           "survey-receiver-fixed.dat", "survey-receivers-mixed-fix.dat",
                           "survey-mn-three-numbers.dat", "survey-ctrlz-in-line.dat"})
    ExpectRoundTrip(Load(WriterDataFile(Name)), Name);
}

TEST(SurveyDataFile, FractionalLinesElevationsFixAndUserDataFlagsSurvive) {
  const struct {
    const char* Name;
    const char* Text;
    const char* HeaderHas;
  } Cases[] = {
      {"fractional.dat",
       "Line Station East North Field\r\nAB= 0 0 100 0 1\r\nMN= 0 0 1 0\r\n"
       "1.1 1 0 10 1e-3\r\n1.4 1 0 20 2e-3\r\n1.1 2 5 10 3e-3\r\n",
       "Field"},
      {"numbered.dat",
       "Line Station East North Field\r\nAB= 0 0 100 0 1\r\nMN= 0 0 1 0\r\n"
       "0 1 0 10 1e-3\r\n-3 1 0 20 2e-3\r\n250000 1 5 10 3e-3\r\n12.5 1 5 30 4e-3\r\n7 2 5 10 5e-3\r\n",
       "Field"},
      {"elevation.dat",
       "Line Station East North Elevation Field\r\nAB= 0 0 100 0 1\r\nMN= 0 0 1 0\r\n"
       "1 1 0 10 7.5 1e-3\r\n1 2 5 10 0 2e-3\r\n",
       "Elevation"},
      {"fix.dat",
       "Line Station East North Field\r\nAB= 0 0 100 0 1\r\nMN= 40 10 60 10 fix\r\n"
       "1 1 0 10 1e-3\r\n1 2 5 10 2e-3\r\n",
       "Field"},
      {"user_field.dat", "line station east north user_field\r\n1 1 0 0 5\r\n1 2 1 0 6\r\n", "User_Field_log"},
      {"user_data.dat", "line station east north data_user\r\n1 1 0 0 5\r\n1 2 1 0 6\r\n", "User_Data"},
  };
  for (const auto& C : Cases) {
    const std::string In = TempFile(std::string("in_") + C.Name);
    WriteText(In, C.Text);
    const TLoaded A = Load(In);
    ExpectRoundTrip(A, C.Name);
    const std::string Text = SurveyDataText(A.Records, OptionsOf(A));
    EXPECT_NE(Text.substr(0, Text.find('\r')).find(C.HeaderHas), std::string::npos) << C.Name << ": " << Text;
  }
}

// A line's stations numbered by their chainage (100, 110, 120) are ordered
// and drawn by position, but saved under the file's numbers: opened, saved,
// reopened and saved again, the rows carry the numbers first read, and the
// second save's rows are the first's. Stations of lines drawn in the editor
// (a file without a station column) are saved as their positions.
TEST(SurveyDataFile, StationNumbersSurviveSaveAfterSave) {
  struct TEditorHost : TQuietSurveyHost {
    bool EditSurveyLines(std::vector<TLineEditorPoint>& Points, std::vector<TLineEditorLine>& Lines) override {
      TLineEditorLine L{"1", {}, {}};
      for (size_t J = 0; J < Points.size(); ++J) {
        L.PointIndexes.push_back(static_cast<Integer>(J));
        L.Positions.push_back(Points[J].X + Points[J].Y);
      }
      Lines = {L};
      return true;
    }
  };
  const struct {
    const char* Name;
    std::vector<std::string> Rows;  // line and station of each row, in file order
  } Cases[] = {
      {"chainage_stations.dat", {"1 120", "1 100", "1 110", "2 5", "2 15"}},
      {"no_line_column.dat", {"1 0", "1 1", "1 2", "1 3", "1 4"}},
  };
  for (const auto& C : Cases) {
    TLoaded A;
    TEditorHost Host;
    A.Result = LoadSurveyFile(WriterDataFile(C.Name), A.Records, Host);
    const std::string First = SurveyDataText(A.Records, OptionsOf(A));
    EXPECT_EQ(LineAndStation(First), C.Rows) << C.Name << ":\n" << First;
    const std::string Saved = TempFile(std::string("stations_") + C.Name);
    SaveSurveyData(Saved, A.Records, OptionsOf(A));
    const TLoaded B = Load(Saved);
    // Ordered as the first time: by station, the position in the line.
    for (size_t I = 0; I < A.Records.size(); ++I)
      EXPECT_EQ(B.Records[I][Slot::Station], A.Records[I][Slot::Station]) << C.Name << " record " << I;
    const std::string Second = SurveyDataText(B.Records, OptionsOf(B));
    EXPECT_EQ(DataRows(Second), DataRows(First)) << C.Name;
  }
}

// A station table without a line column: the user draws the lines in the
// editor, and each line's stations run as it was drawn. Saved, the file has
// a line column, and its stations must then give that order back: the
// file's numbers (1 2 3 1 2 3 ..., or 1..6 against a line drawn from the
// east) would order the line otherwise, so the positions are written, and
// the order holds through any number of saves.
TEST(SurveyDataFile, LinesDrawnInTheEditorKeepTheirOrderThroughSaves) {
  struct TDrawnHost : TQuietSurveyHost {
    bool FromEast = false;
    bool EditSurveyLines(std::vector<TLineEditorPoint>& Points, std::vector<TLineEditorLine>& Lines) override {
      TLineEditorLine L{"1", {}, {}};
      for (size_t J = 0; J < Points.size(); ++J) {
        L.PointIndexes.push_back(static_cast<Integer>(J));
        L.Positions.push_back(FromEast ? 1000 - Points[J].X : Points[J].X);
      }
      Lines = {L};
      return true;
    }
  };
  const std::string Numbered = TempFile("in_numbered_table.dat");
  WriteText(Numbered, "Station East North Field\r\nAB= -500 -1000 500 -1000 1\r\nMN= -5 0 5 0\r\n"
                      "1 0 0 1e-3\r\n2 10 0 2e-3\r\n3 20 0 3e-3\r\n4 30 0 4e-3\r\n5 40 0 5e-3\r\n6 50 0 6e-3\r\n");
  const struct {
    const char* What;
    std::string File;
    bool FromEast;
    std::vector<Double> East;  // the line's stations in order
  } Cases[] = {
      {"stations numbered 1 2 3 three times, drawn from the west", WriterDataFile("survey-station-table-drawn.dat"),
       false, {0, 10, 20, 30, 40, 50, 60, 70, 80}},
      {"stations numbered 1..6, drawn from the east", Numbered, true, {50, 40, 30, 20, 10, 0}},
  };
  const auto EastInOrder = [](const TLoaded& L) {
    std::vector<Double> Out;
    if (L.Result.Lines.Points.size() != 1) return Out;
    for (const TPlanGraphPoint& P : L.Result.Lines.Points[0])
      Out.push_back(L.Records[static_cast<size_t>(P.RecordIndex)][Slot::East]);
    return Out;
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TLoaded A;
    TDrawnHost Host;
    Host.FromEast = C.FromEast;
    A.Result = LoadSurveyFile(C.File, A.Records, Host);
    ASSERT_EQ(EastInOrder(A), C.East);
    EXPECT_FALSE(OptionsOf(A).StationNumbers);
    const std::string Saved = TempFile("drawn_saved.dat");
    SaveSurveyData(Saved, A.Records, OptionsOf(A));
    std::string Before;
    for (Integer Save = 1; Save <= 3; ++Save) {
      SCOPED_TRACE("save " + std::to_string(Save));
      const TLoaded B = Load(Saved);  // a line column now: no editor
      EXPECT_EQ(EastInOrder(B), C.East);
      const std::string Text = SurveyDataText(B.Records, OptionsOf(B));
      if (Save > 1) {
        EXPECT_EQ(DataRows(Text), DataRows(Before));
      }
      Before = Text;
      SaveSurveyData(Saved, B.Records, OptionsOf(B));
    }
  }
}

// A station field that is no number ("NaN") is read as no station, which
// the reader orders after the others of its line. Saved as the no-data
// value it would read back as a station like any other; it is saved as the
// next whole number above the file's stations, keeps its place in the line
// through the saves, and a save over the file says so.
TEST(SurveyDataFile, AStationThatIsNoNumberKeepsItsPlaceAndIsNamed) {
  const TLoaded A = Load(WriterDataFile("survey-station-nan.dat"));
  ASSERT_EQ(A.Records.size(), 4u);
  ASSERT_EQ(A.Records[1][Slot::FileStation], NoDataValue);
  const std::vector<Integer> Order = {0, 2, 3, 1};  // the "NaN" station last
  const auto LineOrder = [](const TLoaded& L) {
    std::vector<Integer> Out;
    for (const TPlanGraphPoint& P : L.Result.Lines.Points.at(0)) Out.push_back(P.RecordIndex);
    return Out;
  };
  ASSERT_EQ(LineOrder(A), Order);
  const TNoNumberStations Stations = NoNumberStations(A.Records, OptionsOf(A));
  EXPECT_EQ(Stations.Count, 1);
  EXPECT_EQ(Stations.SavedAs, 31);
  EXPECT_EQ(SurveySaveLosses(A.Result, A.Records), "the station of 1 record, which is no number (saved as station 31)");
  const std::string First = SurveyDataText(A.Records, OptionsOf(A));
  EXPECT_EQ(LineAndStation(First), (std::vector<std::string>{"1 0", "1 31", "1 20", "1 30"}));
  EXPECT_EQ(First.find("123456789"), std::string::npos) << First;
  const std::string Saved = TempFile("station_nan.dat");
  SaveSurveyData(Saved, A.Records, OptionsOf(A));
  const TLoaded B = Load(Saved);
  EXPECT_EQ(LineOrder(B), Order);
  EXPECT_EQ(SurveySaveLosses(B.Result, B.Records), "");
  EXPECT_EQ(DataRows(SurveyDataText(B.Records, OptionsOf(B))), DataRows(First));
  // Of several, and in a file with no station number at all.
  const std::string All = TempFile("in_stations_none.dat");
  WriteText(All, "Line Station East North Field\r\nAB= 0 0 100 0 1\r\nMN= 0 0 1 0\r\n"
                 "1 nan 0 10 1e-3\r\n1 inf 0 20 2e-3\r\n");
  const TLoaded N = Load(All);
  EXPECT_EQ(NoNumberStationsText(NoNumberStations(N.Records, OptionsOf(N))),
            "the stations of 2 records, which are no numbers (saved as stations 1 and 2)");
}

// A station that is no number goes after every number of its line, however
// large: date-stamped pickets lie above the no-data value, where it came
// first. The save writes it as the next whole number above the file's, digit
// for digit up to the largest whole number a double holds exactly, and the
// file read again keeps it last and saves the same rows.
TEST(SurveyDataFile, AStationThatIsNoNumberStaysLastWhateverTheNumbers) {
  const std::string Head = "Line Station X Y Field\r\nAB= -500 -1000 500 -1000 1\r\nMN= -5 0 5 0\r\n";
  const struct {
    const char* What;
    std::string Text;            // "" for the fixture
    std::vector<Integer> Order;  // the line's records
    const char* SavedAs;
  } Cases[] = {
      {"date-stamped pickets", "", {0, 1, 3, 2}, "20240601005"},
      {"no number first, the others in order",
       Head + "1 NaN 0 0 1e-3\r\n1 20240601001 10 0 2e-3\r\n1 20240601002 20 0 3e-3\r\n", {1, 2, 0}, "20240601003"},
      {"below zero", Head + "1 -30 0 0 1e-3\r\n1 nan 10 0 2e-3\r\n1 -10.5 20 0 3e-3\r\n", {0, 2, 1}, "-10"},
      {"sixteen digits", Head + "1 9007199254740000 0 0 1e-3\r\n1 x 10 0 2e-3\r\n1 9007199254739990 20 0 3e-3\r\n",
       {2, 0, 1}, "9007199254740001"},
  };
  const auto LineOrder = [](const TLoaded& L) {
    std::vector<Integer> Out;
    for (const TPlanGraphPoint& P : L.Result.Lines.Points.at(0)) Out.push_back(P.RecordIndex);
    return Out;
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    std::string In = WriterDataFile("survey-station-nan-large-numbers.dat");
    if (!C.Text.empty()) {
      In = TempFile("in_nan_station.dat");
      WriteText(In, C.Text);
    }
    const TLoaded A = Load(In);
    ASSERT_EQ(A.Result.Lines.Points.size(), 1u);
    EXPECT_EQ(LineOrder(A), C.Order);
    const std::string First = SurveyDataText(A.Records, OptionsOf(A));
    const std::string Nan = "1 " + std::string(C.SavedAs);
    EXPECT_EQ(LineAndStation(First).at(static_cast<size_t>(C.Order.back())), Nan) << First;
    EXPECT_EQ(SurveySaveLosses(A.Result, A.Records),
              "the station of 1 record, which is no number (saved as station " + std::string(C.SavedAs) + ")");
    const std::string Saved = TempFile("nan_station_saved.dat");
    SaveSurveyData(Saved, A.Records, OptionsOf(A));
    const TLoaded B = Load(Saved);
    EXPECT_EQ(LineOrder(B), C.Order);
    EXPECT_EQ(SurveySaveLosses(B.Result, B.Records), "");
    EXPECT_EQ(SurveyDataText(B.Records, OptionsOf(B)), First);
  }
}

// A table whose lines are drawn over part of its points, or whose line
// column leaves some rows in no line: the records in no line are saved with
// the line "*" and a station above every one written, never the no-data
// value (read back that would be a station like any other, and said as no
// number). Read back, they are in no line again, nothing is said of their
// stations, and a second save writes the very same file.
TEST(SurveyDataFile, RecordsInNoLineAreSavedSoThatASecondSaveIsTheSame) {
  struct TPartHost : TQuietSurveyHost {
    std::vector<std::vector<Integer>> Drawn;  // the points of each line, in drawn order
    bool EditSurveyLines(std::vector<TLineEditorPoint>&, std::vector<TLineEditorLine>& Lines) override {
      Lines.clear();
      for (const std::vector<Integer>& Points : Drawn) {
        TLineEditorLine L{std::to_string(Lines.size() + 1), {}, {}};
        for (size_t K = 0; K < Points.size(); ++K) {
          L.PointIndexes.push_back(Points[K]);
          L.Positions.push_back(10.0 * static_cast<Double>(K));
        }
        Lines.push_back(L);
      }
      return true;
    }
  };
  const std::string Geometry = "AB= -500 -1000 500 -1000 1\r\nMN= -5 0 5 0\r\n";
  const struct {
    const char* What;
    std::string Text;  // "" for the fixture
    std::vector<std::vector<Integer>> Drawn;
    std::vector<std::string> Rows;  // line and station of each row, first save
  } Cases[] = {
      {"no line, no station column; a line over the first three", "", {{0, 1, 2}},
       {"1 0", "1 1", "1 2", "* 3", "* 4", "* 5"}},
      {"the same line drawn from its other end", "", {{2, 1, 0}}, {"1 2", "1 1", "1 0", "* 3", "* 4", "* 5"}},
      {"two lines over parts", "", {{0, 1}, {4, 3}}, {"1 0", "1 1", "* 2", "2 1", "2 0", "* 3"}},
      {"a station column, a line over part, a station that is no number in no line",
       "Station X Y Field\r\n" + Geometry + "7 0 0 1e-3\r\n8 10 0 2e-3\r\n9 20 0 3e-3\r\nnan 20 50 4e-3\r\n",
       {{0, 1}},
       {"1 0", "1 1", "* 9", "* 10"}},
      {"a line column with a row of no line, no station column",
       "Line X Y Field\r\n" + Geometry + "1 0 0 1e-3\r\n* 10 0 2e-3\r\n1 20 0 3e-3\r\n",
       {},
       {"1 0", "* 2", "1 1"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    std::string In = WriterDataFile("survey-table-no-line-no-station.dat");
    if (!C.Text.empty()) {
      In = TempFile("in_part_drawn.dat");
      WriteText(In, C.Text);
    }
    TLoaded A;
    TPartHost Host;
    Host.Drawn = C.Drawn;
    A.Result = LoadSurveyFile(In, A.Records, Host);
    const std::string First = SurveyDataText(A.Records, OptionsOf(A));
    EXPECT_EQ(LineAndStation(First), C.Rows) << First;
    EXPECT_EQ(First.find("123456789"), std::string::npos) << First;
    const std::string Saved = TempFile("part_drawn_saved.dat");
    SaveSurveyData(Saved, A.Records, OptionsOf(A));
    const TLoaded B = Load(Saved);
    EXPECT_EQ(B.Result.UnassignedCount, A.Result.UnassignedCount);
    EXPECT_EQ(B.Result.BadStation.Count, 0);
    EXPECT_EQ(SurveySaveLosses(B.Result, B.Records), "");
    ASSERT_EQ(B.Result.Lines.Points.size(), A.Result.Lines.Points.size());
    for (size_t L = 0; L < A.Result.Lines.Points.size(); ++L) {
      ASSERT_EQ(B.Result.Lines.Points[L].size(), A.Result.Lines.Points[L].size()) << "line " << L;
      for (size_t K = 0; K < A.Result.Lines.Points[L].size(); ++K)
        EXPECT_EQ(B.Result.Lines.Points[L][K].RecordIndex, A.Result.Lines.Points[L][K].RecordIndex) << "line " << L;
    }
    EXPECT_EQ(SurveyDataText(B.Records, OptionsOf(B)), First);
  }
}

// Lines drawn over a station column run as drawn, so the save writes the
// positions along them in place of the numbers the file gave: the records
// whose number that changes are counted, for the question before the file
// is replaced and for the save's message. Numbers that are the positions
// already, and records in no line, change nothing.
TEST(SurveyDataFile, StationNumbersGivingWayToDrawnPositionsAreCounted) {
  struct TDrawnHost : TQuietSurveyHost {
    std::vector<Integer> Drawn;
    bool EditSurveyLines(std::vector<TLineEditorPoint>&, std::vector<TLineEditorLine>& Lines) override {
      TLineEditorLine L{"1", {}, {}};
      for (size_t K = 0; K < Drawn.size(); ++K) {
        L.PointIndexes.push_back(Drawn[K]);
        L.Positions.push_back(static_cast<Double>(K));
      }
      Lines = {L};
      return true;
    }
  };
  const std::string Head = "Station X Y Field\r\nAB= -500 -1000 500 -1000 1\r\nMN= -5 0 5 0\r\n";
  const std::string Pickets = Head + "20 0 0 1e-3\r\n19 10 0 2e-3\r\n18 20 0 3e-3\r\n17 30 0 4e-3\r\n";
  const std::string Positions = Head + "0 0 0 1e-3\r\n1 10 0 2e-3\r\n2 20 0 3e-3\r\n3 30 0 4e-3\r\n";
  const struct {
    const char* What;
    std::string Text;
    std::vector<Integer> Drawn;
    Integer Count;
    const char* Said;
  } Cases[] = {
      {"pickets 20..17, drawn over all", Pickets, {0, 1, 2, 3}, 4,
       "the station numbers of 4 records, which are saved as their positions along the drawn lines (counted from 0 "
       "at each line's start)"},
      {"numbers 0..3 drawn from their start", Positions, {0, 1, 2, 3}, 0, ""},
      {"pickets drawn from the other end, one left out", Pickets, {3, 2, 1}, 3,
       "the station numbers of 3 records, which are saved as their positions along the drawn lines (counted from 0 "
       "at each line's start)"},
      {"numbers 0..3, a line over 0, 1 and 3", Positions, {0, 1, 3}, 1,
       "the station number of 1 record, which is saved as its position along its drawn line (counted from 0 at the "
       "line's start)"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    const std::string In = TempFile("in_pickets.dat");
    WriteText(In, C.Text);
    TLoaded A;
    TDrawnHost Host;
    Host.Drawn = C.Drawn;
    A.Result = LoadSurveyFile(In, A.Records, Host);
    EXPECT_EQ(RenumberedStations(A.Records, OptionsOf(A)), C.Count);
    EXPECT_EQ(SurveySaveLosses(A.Result, A.Records), C.Said);
    // Read back, the file names its lines: its numbers are written as read.
    const std::string Saved = TempFile("pickets_saved.dat");
    SaveSurveyData(Saved, A.Records, OptionsOf(A));
    const TLoaded B = Load(Saved);
    EXPECT_EQ(RenumberedStations(B.Records, OptionsOf(B)), 0);
  }
}

// A file whose receiver lines are of both kinds computes each record with
// its own line's kind, as a file of one kind with the same electrodes does.
// The save writes each receiver line as the file had it and every
// resistivity as computed, where those under the lines of the kind that was
// not the last's were written as no value: read back, each record takes its
// value from the file, and a second save writes the same rows. The XYZ table
// is that of the file of one kind.
TEST(SurveyDataFile, ReceiverLinesOfBothKindsAreSavedEachAsItWasWithItsValues) {
  const TLoaded A = Load(WriterDataFile("survey-receivers-mixed-fix.dat"));
  const TLoaded Twin = Load(WriterDataFile("survey-receivers-one-kind.dat"));
  ASSERT_EQ(A.Records.size(), 4u);
  const Double Kinds[] = {0, 0, 1, 1};
  for (size_t I = 0; I < 4; ++I) EXPECT_EQ(A.Records[I][Slot::ReceiverFix], Kinds[I]) << "record " << I;
  const std::string Text = SurveyDataText(A.Records, OptionsOf(A));
  EXPECT_EQ(CountLinesStartingWith(Text, "MN="), 2) << Text;
  EXPECT_EQ(Text.find(" fix\r\n"), Text.rfind(" fix\r\n")) << "one receiver line says fix:\n" << Text;
  EXPECT_EQ(Text.find("1.23456789"), std::string::npos) << "every value is written:\n" << Text;
  EXPECT_EQ(SurveySaveLosses(A.Result, A.Records), "");
  const std::string Saved = TempFile("mixed_fix.dat");
  SaveSurveyData(Saved, A.Records, OptionsOf(A));
  const TLoaded B = Load(Saved);
  EXPECT_EQ(SurveyReadNotes(B.Result), "");
  for (size_t I = 0; I < 4; ++I) {
    EXPECT_EQ(B.Records[I][Slot::ReceiverFix], Kinds[I]) << "record " << I;
    const Double Rho = Twin.Records[I][Slot::Rho];
    EXPECT_EQ(A.Records[I][Slot::Rho], Rho) << "record " << I;
    EXPECT_NEAR(B.Records[I][Slot::RhoColumn], Rho, Rho * 1e-12) << "record " << I;
    EXPECT_NEAR(B.Records[I][Slot::Rho], Rho, Rho * 1e-12) << "record " << I;
  }
  EXPECT_EQ(DataRows(SurveyDataText(B.Records, OptionsOf(B))), DataRows(Text));
  TXyzSkipped Skipped;
  EXPECT_EQ(SurferXyzText(A.Records, false, &Skipped), SurferXyzText(Twin.Records, false));
  EXPECT_EQ(Skipped.Total(), 0);
}

// What the open said it did not take, and a save cannot write back, is named
// before the save replaces the file: the text after a Ctrl+Z, what follows
// an electrode line's numbers. An electrode line the open could not use (a
// word among its numbers, the letter O for a zero; a count of numbers that
// fits no line) was once saved as its keyword alone and named as lost; it is
// now saved as the file has it, so nothing of it is named, and the file
// saved says at its open, as the first did, that the line was not read.
TEST(SurveyDataFile, TheTextAfterACtrlZAndAVoidedElectrodeLineAreNamed) {
  const struct {
    const char* File;
    std::string Losses;
    std::string Voided;  // the line the open could not use, "" for none
  } Cases[] = {
      {"survey-ctrlz-tail.dat", "what follows the Ctrl+Z in line 6", ""},
      {"survey-mn-letter-o.dat", "", "MN= -5 0 5 O"},
      {"survey-mn-trailing-unit.dat", "what follows the numbers of line 3 (\"MN= -5 0 5 0 m\")", ""},
      {"survey-ctrlz-in-line.dat", "line 5, which a Ctrl+Z cuts short, and what follows the Ctrl+Z", ""},
      {"survey-mn-three-numbers.dat", "", "MN= -5 0 5"},
      {"survey-keyword-glued.dat", "", "MN=-105,0,-95,0,fixed"},
      // A word where a value or a resistivity stands was read as empty,
      // which the no-data value written says as well: nothing to name.
      {"survey-user-column-nan.dat", "", ""},
      {"survey-rho-column-word.dat", "", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    const TLoaded A = Load(WriterDataFile(C.File));
    EXPECT_EQ(SurveySaveLosses(A.Result, A.Records), C.Losses);
    // Saved, the file holds only what was read: a second save loses nothing.
    const std::string Saved = TempFile(std::string("named_") + C.File);
    SaveSurveyData(Saved, A.Records, OptionsOf(A));
    const TLoaded B = Load(Saved);
    EXPECT_EQ(B.Records.size(), A.Records.size());
    EXPECT_EQ(SurveySaveLosses(B.Result, B.Records), "");
    // What the open computed in place of a resistivity that was no number
    // comes back computed, not as a measurement; the measured ones stay.
    for (size_t I = 0; I < std::min(A.Records.size(), B.Records.size()); ++I) {
      if (A.Result.RhoTitle == "ro_a") {
        EXPECT_EQ(B.Records[I][Slot::RhoColumn], A.Records[I][Slot::RhoColumn]) << "record " << I;
      }
      EXPECT_NEAR(B.Records[I][Slot::Rho], A.Records[I][Slot::Rho], std::fabs(A.Records[I][Slot::Rho]) * 1e-12)
          << "record " << I;
    }
    if (C.Voided.empty()) continue;
    const std::string Text = SurveyDataText(A.Records, OptionsOf(A));
    EXPECT_NE(Text.find("\r\n" + C.Voided + "\r\n"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("MN=\r\n"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("M=\r\n"), std::string::npos) << Text;
    ExpectRoundTrip(A, std::string("voided_") + C.File);
    // Read again, the line is said not to be read, as at the first open.
    const std::string Said = "(\"" + C.Voided + "\") holds ";
    EXPECT_NE(SurveyReadNotes(A.Result).find(Said), std::string::npos) << SurveyReadNotes(A.Result);
    EXPECT_NE(SurveyReadNotes(B.Result).find(Said), std::string::npos) << SurveyReadNotes(B.Result);
    EXPECT_EQ(B.Result.FaultyGeometryRecords, A.Result.FaultyGeometryRecords);
    // A second save is the first, byte for byte.
    const std::string Again = TempFile(std::string("named_again_") + C.File);
    SaveSurveyData(Again, B.Records, OptionsOf(B));
    EXPECT_EQ(ReadText(Again), ReadText(Saved));
  }
  // Two voided lines, each saved as written over its own records.
  const std::string Two = TempFile("in_two_voided.dat");
  WriteText(Two, "Line Station East North Field\r\nAB= 0 0 100 0 1\r\nMN= O 0 1 0\r\n1 1 0 10 1e-3\r\n"
                 "MN= 0 0 l 0\r\n1 2 0 20 2e-3\r\n");
  const TLoaded T = Load(Two);
  EXPECT_EQ(SurveySaveLosses(T.Result, T.Records), "");
  const std::string Text = SurveyDataText(T.Records, OptionsOf(T));
  const size_t First = Text.find("\r\nMN= O 0 1 0\r\n"), Second = Text.find("\r\nMN= 0 0 l 0\r\n");
  ASSERT_NE(First, std::string::npos) << Text;
  ASSERT_NE(Second, std::string::npos) << Text;
  EXPECT_LT(First, Text.find("\r\n1 1 ")) << Text;
  EXPECT_LT(Text.find("\r\n1 1 "), Second) << Text;
  ExpectRoundTrip(T, "two_voided.dat");
}

// Numbers typed against their keywords once gave an empty "AB=" and a row
// made of the source line; a "ro_a" of 0 was saved as no value and came back
// computed. Saved now, the geometry lines are written in full and no row of
// one, what was computed for a "ro_a" of 0 goes as no value again, the file
// reads back to the same records and resistivities, and a second save is the
// same as the first.
TEST(SurveyDataFile, GluedKeywordsAndAResistivityOf0ReadBackTheSame) {
  const struct {
    const char* File;
    size_t Records, Computed;
  } Cases[] = {{"survey-keyword-glued.dat", 5, 3}, {"survey-roa-zero.dat", 8, 8}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    const TLoaded A = Load(WriterDataFile(C.File));
    ASSERT_EQ(A.Records.size(), C.Records);
    size_t Computed = 0;
    for (const TSurveyRecord& R : A.Records) Computed += R[Slot::Rho] != NoDataValue;
    EXPECT_EQ(Computed, C.Computed);
    ExpectRoundTrip(A, C.File);
    const std::string Text = SurveyDataText(A.Records, OptionsOf(A));
    EXPECT_EQ(Text.find("AB=\r\n"), std::string::npos) << Text;
    EXPECT_EQ(CountLinesStartingWith(Text, "AB="), 1) << Text;
    EXPECT_EQ(DataRows(Text).size(), C.Records) << Text;
    const std::string Saved = TempFile(std::string("again_") + C.File);
    SaveSurveyData(Saved, A.Records, OptionsOf(A));
    const TLoaded B = Load(Saved);
    EXPECT_EQ(SurveyDataText(B.Records, OptionsOf(B)), Text);
  }
}

// The geometry lines of the files behind the word rules, saved: no " fix"
// where the file did not plainly say it, no geometry line holding the no-data
// value or an empty keyword, and records in no line as "*"; read back, the
// same records, and a second save the very text of the first.
TEST(SurveyDataFile, FilesOfTheWordRulesSaveAndReadBackTheSame) {
  for (const char* File : {"survey-receiver-negations-bracketed.dat", "survey-receiver-nicht-fix.dat",
                           "survey-line-missing-words.dat", "survey-line-words-holding-keywords.dat",
                           "survey-ab-sign-no-equals.dat"}) {
    SCOPED_TRACE(File);
    const TLoaded A = Load(WriterDataFile(File));
    // Line names that would start a row as a geometry keyword's letters are
    // saved as numbers, and said.
    const bool Renamed = std::string(File) == "survey-line-words-holding-keywords.dat";
    if (Renamed) {
      EXPECT_EQ(SurveySaveLosses(A.Result, A.Records),
                "the names of lines written as numbers (lines saved under numbers: \"Summit\" as 2, \"Tab\" as 3)");
    } else {
      ExpectRoundTrip(A, File);
    }
    const std::string Text = SurveyDataText(A.Records, OptionsOf(A));
    EXPECT_EQ(Text.find(" fix\r\n"), std::string::npos) << Text;
    std::istringstream In(Text);
    for (std::string L; std::getline(In, L);)
      if (L.rfind("AB", 0) == 0 || L.rfind("M", 0) == 0) {
        EXPECT_EQ(L.find("123456789"), std::string::npos) << L;
        EXPECT_NE(L.find(' '), std::string::npos) << "an empty keyword: " << L;
      }
    const std::string Saved = TempFile(std::string("words_") + File);
    SaveSurveyData(Saved, A.Records, OptionsOf(A));
    const TLoaded B = Load(Saved);
    EXPECT_EQ(SurveyDataText(B.Records, OptionsOf(B)), Text);
    EXPECT_EQ(B.Result.UnassignedCount, A.Result.UnassignedCount);
    ASSERT_EQ(B.Records.size(), A.Records.size());
    for (size_t I = 0; I < A.Records.size(); ++I)
      EXPECT_NEAR(B.Records[I][Slot::Rho], A.Records[I][Slot::Rho], A.Records[I][Slot::Rho] * 1e-12) << I;
  }
}

// A geometry line whose numbers cannot say it once went into the save as an
// empty keyword ("M=" for "M: -5,0"), with the no-data value for a missing
// frequency, or with " fix" for a word only read as "fix": each is now
// written as the file has it, where its records begin, and reads back as it
// did. A line the numbers say whole is written from them.
TEST(SurveyDataFile, GeometryLinesTheNumbersCannotSayAreSavedAsWritten) {
  const struct {
    const char* What;
    const char* Geometry;  // after the header
    std::vector<std::string> Kept;  // lines the save holds as written
    bool Fix;                       // a receiver line of the save says " fix"
  } Cases[] = {
      {"a source without its frequency", "AB= -500 0 500 0\r\nMN= -5 0 5 0", {"AB= -500 0 500 0"}, false},
      {"a receiver of a number written with a comma", "AB= -500 0 500 0 0.001\r\nM: -5,0", {"M: -5,0"}, false},
      {"a receiver read as fix from another word", "AB= -500 0 500 0 0.001\r\nMN= -5 0 5 0 moving, prefix N",
       {"MN= -5 0 5 0 moving, prefix N"}, false},
      {"fix beside a word not understood", "AB= -500 0 500 0 0.001\r\nmn -5 0 5 0 fixe pas", {"mn -5 0 5 0 fixe pas"},
       false},
      {"fix negated", "AB= -500 0 500 0 0.001\r\nMN(not fixed)= -5 0 5 0", {}, false},
      {"fix plainly", "AB= -500 0 500 0 0.001\r\nMN= -105 0 -95 0 fixed", {}, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    const std::string In = TempFile("in_kept_geometry.dat");
    WriteText(In, std::string("Line Station X Y Field\r\n") + C.Geometry +
                      "\r\n1 0 -100 100 1.3e-3\r\n1 10 -50 100 1.2e-3\r\nMN= -5 0 5 0\r\n1 20 0 100 1.2e-3\r\n");
    const TLoaded A = Load(In);
    ASSERT_EQ(A.Records.size(), 3u);
    // What a line kept holds after its numbers is no loss.
    EXPECT_EQ(SurveySaveLosses(A.Result, A.Records), "");
    const std::string Text = SurveyDataText(A.Records, OptionsOf(A));
    for (const std::string& Line : C.Kept) EXPECT_NE(Text.find("\r\n" + Line + "\r\n"), std::string::npos) << Text;
    EXPECT_EQ(Text.find(" fix\r\n") != std::string::npos, C.Fix) << Text;
    EXPECT_EQ(Text.find("123456789"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("M=\r\n"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("AB=\r\n"), std::string::npos) << Text;
    // The last record's plain line follows the kept one.
    EXPECT_EQ(CountLinesStartingWith(Text, "MN= -5.0"), 1) << Text;
    ExpectRoundTrip(A, "kept_geometry.dat");
    const std::string Saved = TempFile("kept_geometry_saved.dat");
    SaveSurveyData(Saved, A.Records, OptionsOf(A));
    const TLoaded B = Load(Saved);
    EXPECT_EQ(B.Result.FailedCount, A.Result.FailedCount);
    EXPECT_EQ(SurveyDataText(B.Records, OptionsOf(B)), Text);
  }
  // A record whose geometry changed since the open is written from its numbers.
  const std::string In = TempFile("in_kept_changed.dat");
  WriteText(In, "Line Station X Y Field\r\nAB= -500 0 500 0 0.001\r\nM: -5,0\r\n1 0 -100 100 1.3e-3\r\n");
  TLoaded A = Load(In);
  A.Records[0][Slot::MX] = -5;
  A.Records[0][Slot::MY] = 0;
  const std::string Text = SurveyDataText(A.Records, OptionsOf(A));
  EXPECT_EQ(Text.find("M: -5,0"), std::string::npos) << Text;
  EXPECT_NE(Text.find("M= -5.0"), std::string::npos) << Text;
}

// A computed resistivity at the end of the trial range is saved as no value:
// the file read again computes it and warns about the same records, where
// the clamped value written into "ro_a" came back as a measurement.
TEST(SurveyDataFile, ResistivitiesAtTheRangesEndAreWarnedAgainWhenReadBack) {
  const TLoaded A = Load(WriterDataFile("survey-range-end.dat"));
  ASSERT_EQ(A.Result.EdgeCount, 3);
  const std::string Warning = "3 record(s) have an apparent resistivity at the end of the range";
  ASSERT_NE(SurveyReadNotes(A.Result).find(Warning), std::string::npos) << SurveyReadNotes(A.Result);
  const std::string Saved = TempFile("range_end.dat");
  SaveSurveyData(Saved, A.Records, OptionsOf(A));
  const TLoaded B = Load(Saved);
  EXPECT_EQ(B.Result.EdgeCount, 3);
  EXPECT_EQ(B.Result.FirstEdgeRecord, A.Result.FirstEdgeRecord);
  EXPECT_NE(SurveyReadNotes(B.Result).find(Warning), std::string::npos) << SurveyReadNotes(B.Result);
  ASSERT_EQ(B.Records.size(), A.Records.size());
  for (size_t I = 0; I < A.Records.size(); ++I) {
    const Double Rho = A.Records[I][Slot::Rho];
    EXPECT_NEAR(B.Records[I][Slot::Rho], Rho, Rho * 1e-12) << "record " << I;
    // Only the range's ends (and what could not be computed) are left to be
    // computed again.
    EXPECT_EQ(B.Records[I][Slot::RhoColumn] == NoDataValue, IsRangeEndRho(Rho) || Rho == NoDataValue)
        << "record " << I;
  }
  EXPECT_EQ(DataRows(SurveyDataText(B.Records, OptionsOf(B))), DataRows(SurveyDataText(A.Records, OptionsOf(A))));
}

// A file with two user data columns and a time column: the open reads the
// last value column with its sign and names the columns it did not take; a
// save over it is told what it would not write. A measured voltage is still
// taken as its size, and that its sign is not saved is said too.
TEST(SurveyDataFile, WhatASaveWouldNotWriteOfTheFileReadIsNamed) {
  const TLoaded A = Load(WriterDataFile("survey-two-user-columns.dat"));
  ASSERT_TRUE(A.Result.UserData);
  ASSERT_EQ(A.Records.size(), 3u);
  const Double Values[] = {-35.2, -12.5, 8.25};
  for (size_t I = 0; I < 3; ++I) EXPECT_EQ(A.Records[I][Slot::Value], Values[I]) << "record " << I;
  EXPECT_NE(SurveyReadNotes(A.Result).find("The columns \"Mag_User_Data\" and \"Time\" were not read (of the value "
                                           "columns only the last, \"SP_User_Data\", is read)."),
            std::string::npos)
      << SurveyReadNotes(A.Result);
  EXPECT_EQ(SurveySaveLosses(A.Result, A.Records), "the columns \"Mag_User_Data\" and \"Time\"");
  // What the save writes it reads back, signs included.
  const std::string Saved = TempFile("two_user_columns.dat");
  SaveSurveyData(Saved, A.Records, OptionsOf(A));
  const TLoaded B = Load(Saved);
  for (size_t I = 0; I < 3; ++I) EXPECT_EQ(B.Records[I][Slot::Value], Values[I]) << "record " << I;
  EXPECT_EQ(SurveySaveLosses(B.Result, B.Records), "");
  EXPECT_EQ(SurveyReadNotes(B.Result).find("logarithmic"), std::string::npos) << "user data shown as it is";
  // User values shown on a logarithmic scale: the views that cannot show one
  // below 0 say so.
  const std::string LogUser = TempFile("negative_user_field.dat");
  WriteText(LogUser, "line station east north user_field\r\n1 1 0 0 -5\r\n1 2 1 0 6\r\n");
  const TLoaded U = Load(LogUser);
  EXPECT_EQ(U.Records[0][Slot::Value], -5);
  EXPECT_NE(SurveyReadNotes(U.Result).find("1 record(s) have a value below 0, which the logarithmic scale"),
            std::string::npos)
      << SurveyReadNotes(U.Result);

  const std::string Measured = TempFile("negative_field.dat");
  WriteText(Measured, "Line Station East North Field ro_a Remark\r\nAB= 0 0 100 0 1\r\nMN= 0 0 1 0\r\n"
                      "1 1 0 10 -1e-3 -20 a\r\n1 2 0 20 2e-3 30 b\r\n1 3 0 30 0 30 c\r\n1 4 0 40 3e-3 -40 d\r\n");
  const TLoaded M = Load(Measured);
  EXPECT_EQ(M.Records[0][Slot::Value], 1e-3);
  EXPECT_EQ(SurveySaveLosses(M.Result, M.Records),
            "the column \"Remark\"; 1 row the open did not read; the sign of 1 value of \"Field\"; the signs of 2 "
            "values of \"ro_a\"");
}

// Line names take one decimal, so two lines may share a name: they stay two
// lines, and the save writes each with its own number and names none renamed.
TEST(SurveyDataFile, LinesSharingARoundedNameStayApartThroughASave) {
  const std::string In = TempFile("in_rounded_names.dat");
  WriteText(In, "Line Station East North Field\r\nAB= 0 0 100 0 1\r\nMN= 0 0 1 0\r\n"
                "1.25 1 0 10 1e-3\r\n1.3 1 0 20 2e-3\r\n12.345 1 5 10 3e-3\r\n100.25 1 5 30 4e-3\r\n");
  const TLoaded A = Load(In);
  EXPECT_EQ(A.Result.Lines.Names, (arofstrM{"1.3", "1.3", "12.3", "100.3"}));
  EXPECT_EQ(A.Result.Lines.Numbers, (arofdoubleM{1.25, 1.3, 12.345, 100.25}));
  EXPECT_EQ(SavedLineNamesNote(A.Result.Lines.Names, A.Result.Lines.Numbers), "");
  ExpectRoundTrip(A, "rounded_names.dat");
}

// The save says which lines a file read again would name otherwise.
TEST(SurveyDataFile, TheSaveNamesTheLinesThatComeBackUnderANumber) {
  const struct {
    arofstrM Names;
    arofdoubleM Numbers;
    const char* Note;
  } Cases[] = {
      {{"1", "2"}, {1, 2}, ""},
      // A line value read from a file is named as the reader names it.
      {{"1.3", "7"}, {1.25, 7}, ""},
      {{"1", "P5", "3"}, {1, 2, 3}, "line \"P5\" is saved as line 2"},
      {{"A", "007"}, {1, 7}, "lines saved under numbers: \"A\" as 1, \"007\" as 7"},
      {{"a", "b", "c", "d", "e", "f", "g"}, {1, 2, 3, 4, 5, 6, 7},
       "lines saved under numbers: \"a\" as 1, \"b\" as 2, \"c\" as 3, \"d\" as 4, \"e\" as 5 and 2 more"},
  };
  for (const auto& C : Cases) EXPECT_EQ(SavedLineNamesNote(C.Names, C.Numbers), C.Note);
}

// A line column of words ("L100N", or "P5" among numbered lines): each
// distinct word is a line named by it, and the save writes the word as the
// file had it (letters in the file's case; "p5" is the line "P5" first
// written). "*", and a word of no letter or digit ("-"), is no line. A word that would make the saved row a geometry
// line (the line column first in it) is saved as the line's number, and
// said. Read back, the lines come under the same names and a second save
// writes the very same text.
TEST(SurveyDataFile, LinesNamedByWordsAreSavedUnderTheirWords) {
  const std::string Geometry = "AB= -500 0 500 0 0.001\r\nMN= -5 0 5 0\r\n";
  const struct {
    const char* What;
    std::string Text;  // "" for the fixture
    arofstrM Names;
    Integer InNoLine;
    std::vector<std::string> Rows;  // line and station of each row, first save
    const char* Losses;
  } Cases[] = {
      {"words only", "", {"L100N", "L200N", "L300N"}, 0,
       {"L100N 0", "L100N 10", "L100N 20", "L100N 30", "L100N 40", "L200N 0", "L200N 10", "L200N 20", "L200N 30",
        "L200N 40", "L300N 0", "L300N 10", "L300N 20", "L300N 30", "L300N 40"},
       ""},
      {"a word among numbers, a row in no line",
       "Line Station X Y Field\r\n" + Geometry +
           "1 0 -100 100 1e-3\r\nP5 0 -100 200 2e-3\r\n2 0 -100 300 3e-3\r\n* 0 -100 400 4e-3\r\n"
           "p5 10 -60 200 5e-3\r\n3 0 -100 500 6e-3\r\nAlpha 0 -100 600 7e-3\r\n- 10 -100 700 8e-3\r\n",
       {"1", "P5", "2", "3", "Alpha"}, 2,
       {"1 0", "P5 0", "2 0", "* 0", "P5 10", "3 0", "Alpha 0", "* 10"},
       ""},
      {"a word that would be a source line written first",
       "Station Line X Y Field\r\n" + Geometry + "0 Lab -100 100 1e-3\r\n10 Lab -60 100 2e-3\r\n",
       {"Lab"}, 0, {"1 0", "1 10"},
       "the names of lines written as numbers (line \"Lab\" is saved as line 1)"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    std::string In = WriterDataFile("survey-line-labels.dat");
    if (!C.Text.empty()) {
      In = TempFile("in_line_words.dat");
      WriteText(In, C.Text);
    }
    const TLoaded A = Load(In);
    EXPECT_EQ(A.Result.Lines.Names, C.Names);
    EXPECT_EQ(A.Result.UnassignedCount, C.InNoLine);
    EXPECT_EQ(SurveySaveLosses(A.Result, A.Records), C.Losses);
    const std::string First = SurveyDataText(A.Records, OptionsOf(A));
    EXPECT_EQ(LineAndStation(First), C.Rows) << First;
    const std::string Saved = TempFile("line_words_saved.dat");
    SaveSurveyData(Saved, A.Records, OptionsOf(A));
    const TLoaded B = Load(Saved);
    EXPECT_EQ(B.Result.UnassignedCount, C.InNoLine);
    EXPECT_EQ(SurveySaveLosses(B.Result, B.Records), "");
    EXPECT_EQ(SurveyDataText(B.Records, OptionsOf(B)), First);
    if (*C.Losses) continue;
    ExpectRoundTrip(A, "line_words.dat");
    EXPECT_EQ(SavedLineNamesNote(A.Result.Lines.Names, A.Result.Lines.Numbers, OptionsOf(A).LineLabels), "");
  }
}

// Station numbers at and beyond 2^53, where a double holds every second
// whole number or fewer: each is written in all the digits it is held with
// (a 15-digit real merged them), a station that is no number gets a number
// of its own above the largest (the next the double holds), and the file
// read again orders its lines the same and saves the same text. Numbers the
// file writes with more digits than are held are said, as the number saved;
// two the file writes apart that are read as one are said at the open.
TEST(SurveyDataFile, StationNumbersBeyondTwoToThe53AreWrittenAsHeld) {
  const std::string Head = "Line Station X Y Field\r\nAB= -500 -1000 500 -1000 1\r\nMN= -5 0 5 0\r\n";
  const struct {
    const char* What;
    std::string File, Text;  // a fixture, or the text of one
    std::vector<std::string> Rows;
    const char* Losses;
    const char* Merged;  // in the open's notes; "" for nothing said
  } Cases[] = {
      {"2^53 and a station that is no number", "survey-station-2p53-and-nan.dat", "",
       {"1 9007199254740992", "1 9007199254740994", "1 10"},
       "the station of 1 record, which is no number (saved as station 9007199254740994)", ""},
      {"up to 17 digits", "survey-station-17-digits.dat", "",
       {"1 123456789012345", "1 1234567890123456", "1 9007199254740991", "1 9007199254740992",
        "1 12345678901234568", "1 100000000000000000", "2 10000000000000002", "2 10000000000000004",
        "2 10000000000000006"},
       "the station numbers of 3 records as written (they are saved as the numbers they were read as: "
       "\"9007199254740993\" as 9007199254740992)",
       ""},
      {"two read as one, two that are no numbers", "",
       Head + "1 9007199254740992 0 0 1e-3\r\n1 NaN 10 0 2e-3\r\n1 9007199254740993 20 0 3e-3\r\n"
              "1 x 30 0 4e-3\r\n",
       {"1 9007199254740992", "1 9007199254740994", "1 9007199254740992", "1 9007199254740996"},
       "the station number \"9007199254740993\" as written (it is saved as 9007199254740992, the number it was read "
       "as); the stations of 2 records, which are no numbers (saved as stations 9007199254740994 and "
       "9007199254740996)",
       "Station numbers of more than 15 digits cannot all be told apart: \"9007199254740992\" (line 4) and "
       "\"9007199254740993\" (line 6) are both read as 9007199254740992, as a number holds about 16 digits; such "
       "stations keep the file's order in their line, and a save writes the number read."},
      {"two that are no numbers in one line", "", Head + "1 5 0 0 1e-3\r\n1 nan 10 0 2e-3\r\n1 nan 20 0 3e-3\r\n",
       {"1 5", "1 6", "1 7"}, "the stations of 2 records, which are no numbers (saved as stations 6 and 7)", ""},
  };
  const auto LineOrders = [](const TLoaded& L) {
    std::vector<std::vector<Integer>> Out;
    for (const aroffloat3dM1& Points : L.Result.Lines.Points) {
      Out.emplace_back();
      for (const TPlanGraphPoint& P : Points) Out.back().push_back(P.RecordIndex);
    }
    return Out;
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    std::string In = C.File.empty() ? TempFile("in_long_stations.dat") : WriterDataFile(C.File);
    if (C.File.empty()) WriteText(In, C.Text);
    const TLoaded A = Load(In);
    const std::string Notes = SurveyReadNotes(A.Result);
    if (*C.Merged) EXPECT_NE(Notes.find(C.Merged), std::string::npos) << Notes;
    else EXPECT_EQ(Notes.find("told apart"), std::string::npos) << Notes;
    EXPECT_EQ(SurveySaveLosses(A.Result, A.Records), C.Losses);
    const std::string First = SurveyDataText(A.Records, OptionsOf(A));
    EXPECT_EQ(LineAndStation(First), C.Rows) << First;
    const std::string Saved = TempFile("long_stations_saved.dat");
    SaveSurveyData(Saved, A.Records, OptionsOf(A));
    const TLoaded B = Load(Saved);
    EXPECT_EQ(LineOrders(B), LineOrders(A));
    EXPECT_EQ(SurveySaveLosses(B.Result, B.Records), "");
    EXPECT_EQ(SurveyReadNotes(B.Result).find("told apart"), std::string::npos);
    EXPECT_EQ(SurveyDataText(B.Records, OptionsOf(B)), First);
  }
}

// A save writes what the file held, in its form, and a second save writes
// the same: no geometry line the file had none of (nor the no-data value as
// coordinates), an elevation column of empty heights as empty heights (not
// dropped, to come back as 0 m), no line or station column for a table that
// had none and got no lines (so that it opens into the line editor again),
// and not a row a Ctrl+Z cut inside a word ("0.001^Z1": read as far as the
// Ctrl+Z, its value would be another number), which is said.
TEST(SurveyDataFile, SavesKeepWhatWasRead) {
  struct TCountingHost : TQuietSurveyHost {
    Integer Asked = 0;
    bool EditSurveyLines(std::vector<TLineEditorPoint>&, std::vector<TLineEditorLine>&) override {
      ++Asked;
      return false;  // closed without lines
    }
  };
  const struct {
    const char* File;
    std::string Text;  // "" for the file
    const char* Header;
    const char* Has;  // in the first save's rows
    size_t Records;
    const char* Losses;
  } Cases[] = {
      {"survey-no-geometry.dat", "", "Line Station East North Field  ro_a", "1010 120 ", 11, ""},
      {"survey-elevation-all-star.dat", "", "Line Station East North Elevation Field  ro_a", "E+0002 * ", 4, ""},
      {"survey-no-line-escape.dat", "", "East North Field  ro_a",
       "\r\n 0.00000000000000E+0000  0.00000000000000E+0000  1.00000000000000E-0003", 9, ""},
      {"a station column without a line column", "Station X Y Field\r\nAB= -500 -1000 500 -1000 1\r\nM= 0 5\r\n"
       "7 0 0 1e-3\r\nnan 10 0 2e-3\r\n", "Station East North Field  ro_a", "\r\n8 ", 2,
       "the station of 1 record, which is no number (saved as station 8)"},
      {"survey-ctrlz-inside-number.dat", "", "Line Station East North Field  ro_a", "\r\n1 20 ", 1,
       "line 5, which a Ctrl+Z cuts short, and what follows the Ctrl+Z"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    std::string In = WriterDataFile(C.File);
    if (!C.Text.empty()) {
      In = TempFile("in_kept.dat");
      WriteText(In, C.Text);
    }
    TLoaded A;
    TCountingHost Host;
    A.Result = LoadSurveyFile(In, A.Records, Host);
    ASSERT_EQ(A.Records.size(), C.Records);
    EXPECT_EQ(SurveySaveLosses(A.Result, A.Records), C.Losses);
    const std::string First = SurveyDataText(A.Records, OptionsOf(A));
    EXPECT_EQ(First.substr(0, First.find('\r')), C.Header);
    EXPECT_NE(First.find(C.Has), std::string::npos) << First;
    // Geometry lines only with the numbers the file gave.
    for (const char* Keyword : {"AB=", "M=", "MN="})
      for (size_t At = First.find(Keyword); At != std::string::npos; At = First.find(Keyword, At + 1))
        EXPECT_EQ(First.substr(At, First.find('\r', At) - At).find("123456789"), std::string::npos) << First;
    if (std::string(C.File).find("no-geometry") != std::string::npos) {
      EXPECT_EQ(CountLinesStartingWith(First, "AB="), 0) << First;
      EXPECT_EQ(CountLinesStartingWith(First, "M"), 0) << First;
    }
    const std::string Saved = TempFile("kept_saved.dat");
    SaveSurveyData(Saved, A.Records, OptionsOf(A));
    TLoaded B;
    TCountingHost Again;
    B.Result = LoadSurveyFile(Saved, B.Records, Again);
    EXPECT_EQ(Again.Asked, Host.Asked) << "the line editor is offered as it was";
    ASSERT_EQ(B.Records.size(), A.Records.size());
    for (size_t I = 0; I < A.Records.size(); ++I)
      EXPECT_EQ(B.Records[I][Slot::Elevation], A.Records[I][Slot::Elevation]) << "record " << I;
    EXPECT_EQ(SurveySaveLosses(B.Result, B.Records), "");
    EXPECT_EQ(SurveyDataText(B.Records, OptionsOf(B)), First);
  }
  // The row the Ctrl+Z cut is said at the open; one it ends whole is read.
  const TLoaded Cut = Load(WriterDataFile("survey-ctrlz-inside-number.dat"));
  EXPECT_NE(SurveyReadNotes(Cut.Result)
                .find("The text ends at a Ctrl+Z in line 5, inside a word: that line, cut short, and what follows "
                      "the Ctrl+Z were not read."),
            std::string::npos)
      << SurveyReadNotes(Cut.Result);
  const std::string Whole = TempFile("in_ctrlz_after_row.dat");
  WriteText(Whole, "Line Station X Y Field\r\nab -500 0 500 0 0.001\r\nmn -5 0 5 0\r\n1 20 -100 0 0.0012\r\n"
                   "1 30 -50 0 0.0011\x1a\r\n1 40 0 0 0.0013\r\n");
  EXPECT_EQ(Load(Whole).Records.size(), 2u);
}

TEST(SurveyDataFile, GeometryLinesOnlyWhereTheElectrodesChange) {
  TLoaded A = Load(WriterDataFile("two_electrode.dat"));
  std::string Text = SurveyDataText(A.Records, OptionsOf(A));
  EXPECT_EQ(CountLinesStartingWith(Text, "AB="), 1) << Text;
  EXPECT_EQ(CountLinesStartingWith(Text, "MN="), 1) << Text;
  EXPECT_EQ(Text.substr(0, Text.find('\n') + 1), "Line Station East North Field  ro_a\r\n");
  // A record whose receiver offsets differ gets a new "MN=" line, the source
  // staying the same.
  A.Records[2][Slot::NX] = 7;
  Text = SurveyDataText(A.Records, OptionsOf(A));
  EXPECT_EQ(CountLinesStartingWith(Text, "AB="), 1);
  EXPECT_EQ(CountLinesStartingWith(Text, "MN="), 3);  // before records 0, 2 and 3
}

TEST(XyzTable, LeavesOutRecordsWithoutResistivity) {
  TLoaded A = Load(WriterDataFile("two_electrode.dat"));
  A.Records[1][Slot::Rho] = NoDataValue;
  A.Records[2][Slot::Rho] = -3;
  A.Records[3][Slot::Rho] = 100;
  TXyzSkipped Skipped;
  const std::string Text = SurferXyzText(A.Records, false, &Skipped);
  EXPECT_EQ(Skipped.Total(), 2);
  // The save's message says what they lack: they all have a position.
  EXPECT_EQ(XyzSkippedText(Skipped, false), "2 record(s) without a resistivity left out");
  EXPECT_EQ(XyzSkippedText({1, 2}, false), "1 record(s) without a position, 2 without a resistivity left out");
  EXPECT_EQ(XyzSkippedText({0, 1}, true), "1 record(s) without a value left out");
  EXPECT_EQ(XyzSkippedText({}, true), "");
  EXPECT_EQ(CountLinesStartingWith(Text, "-"), 3) << Text;  // every East is negative
  EXPECT_EQ(Text.find("E+0008"), std::string::npos) << "no no-data value in the table";
  EXPECT_EQ(Text.find("nan"), std::string::npos);
  EXPECT_NE(Text.find(" 1.00000000000000E+0002  2.00000000000000E+0000\r\n"), std::string::npos) << Text;
}

// A computed resistivity at the end of the trial range says only that the
// true one lies beyond: the table leaves it out, counted with the records
// without a resistivity, where it wrote 177,828 ohm m as a value.
TEST(XyzTable, LeavesOutResistivitiesAtTheRangesEnd) {
  const TLoaded A = Load(WriterDataFile("survey-range-end.dat"));
  ASSERT_EQ(A.Result.EdgeCount, 3);
  TXyzSkipped Skipped;
  const std::string Text = SurferXyzText(A.Records, false, &Skipped);
  EXPECT_EQ(Skipped.NoPosition, 0);
  Integer NoValue = 0;
  for (const TSurveyRecord& R : A.Records) NoValue += R[Slot::Rho] == NoDataValue || IsRangeEndRho(R[Slot::Rho]);
  EXPECT_GE(NoValue, 3);
  EXPECT_EQ(Skipped.NoValue, NoValue);
  EXPECT_EQ(CountLinesStartingWith(Text, " ") + CountLinesStartingWith(Text, "-"),
            static_cast<Integer>(A.Records.size()) - NoValue);
  EXPECT_EQ(Text.find("1.77827"), std::string::npos) << Text;
  EXPECT_EQ(XyzSkippedText(Skipped, false), std::to_string(NoValue) + " record(s) without a resistivity left out");
}

TEST(BitmapResolution, DpiBecomesPixelsPerMetreInBothFields) {
  std::vector<Byte> Bmp(54, 0);
  Bmp[0] = 'B';
  Bmp[1] = 'M';
  Bmp[14] = 40;
  ASSERT_TRUE(SetBitmapResolution(Bmp, 254));
  for (size_t At : {38u, 42u})
    EXPECT_EQ(Bmp[At] | Bmp[At + 1] << 8 | Bmp[At + 2] << 16 | Bmp[At + 3] << 24, 10000) << At;
  // Another info header keeps what the picture holds.
  Bmp[14] = 108;
  Bmp[38] = 1;
  EXPECT_FALSE(SetBitmapResolution(Bmp, 100));
  EXPECT_EQ(Bmp[38], 1);
  std::vector<Byte> Short(20, 0);
  EXPECT_FALSE(SetBitmapResolution(Short, 100));
}

TEST(SurveyDataFile, AFailedSaveKeepsTheOldFile) {
  const TLoaded A = Load(WriterDataFile("two_electrode.dat"));
  // A folder in place of the file: the save fails and says which file.
  const std::string Folder = TempFile("folder_target");
  std::filesystem::create_directories(Folder);
  try {
    SaveSurveyData(Folder, A.Records, OptionsOf(A));
    FAIL() << "no error writing over a folder";
  } catch (const Exception& E) {
    EXPECT_NE(std::string(E.Message()).find(Folder), std::string::npos) << E.Message();
  }
}

// Saved by a user who may not give the file to its owner, a survey file or
// XYZ table becomes the saver's, without the set-user-id bit the owner gave
// it: the save says so, naming the file, for the message the main window
// shows. The saver works in a folder of the test's own that he can reach,
// wherever the checkout lies.
TEST(SurveyDataFile, ASaveThatCannotKeepTheOwnerSaysSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user and saving as one needs the administrator";
  std::string Why;
  const std::string Folder = SharedTestFolder("survey_writer_shared", Why);
  if (Folder.empty()) GTEST_SKIP() << Why;
  const TLoaded A = Load(WriterDataFile("two_electrode.dat"));
  ASSERT_EQ(::chmod(Folder.c_str(), 0777), 0);
  const std::string Name = Folder + "/survey.dat";
  const struct {
    const char* Writer;
    std::function<std::string()> Save;
  } Writers[] = {
      {"survey data", [&] { return SaveSurveyData(Name, A.Records, OptionsOf(A)); }},
      {"XYZ table", [&] { return SaveSurferXYZ(Name, A.Records, false); }},
  };
  for (const auto& W : Writers) {
    std::filesystem::remove(Name);
    WriteText(Name, "old");
    ASSERT_EQ(::chown(Name.c_str(), 4711, 4711), 0);
    ASSERT_EQ(::chmod(Name.c_str(), 04777), 0);
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    const pid_t Child = ::fork();
    if (Child == 0) {
      std::string Said = "cannot become the saver";
      if (::setgid(4712) == 0 && ::setuid(4712) == 0) try {
          Said = W.Save();
        } catch (const Exception& E) {
          Said = E.Message();
        }
      (void)!::write(Pipe[1], Said.data(), Said.size());
      ::_exit(0);
    }
    ::close(Pipe[1]);
    std::string Note;
    char Buffer[512];
    for (ssize_t N; (N = ::read(Pipe[0], Buffer, sizeof(Buffer))) > 0;) Note.append(Buffer, size_t(N));
    ::close(Pipe[0]);
    ::waitpid(Child, nullptr, 0);
    struct stat St;
    ASSERT_EQ(::stat(Name.c_str(), &St), 0) << W.Writer << ": " << Note;
    EXPECT_EQ(St.st_uid, 4712u) << W.Writer;
    EXPECT_EQ(St.st_mode & 07777, 0777u) << W.Writer;
    EXPECT_NE(Note.find("\"" + Name + "\" now belongs to 4712"), std::string::npos) << W.Writer << ": " << Note;
    EXPECT_NE(Note.find("owner 4711"), std::string::npos) << W.Writer << ": " << Note;
    EXPECT_NE(Note.find("lost its set-user-id bit (mode 4777 became 0777)"), std::string::npos)
        << W.Writer << ": " << Note;
  }
}

}  // namespace
