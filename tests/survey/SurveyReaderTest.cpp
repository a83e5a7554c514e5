#include "survey/SurveyReader.h"

#include "survey/Resistivity.h"
#include "survey/SurveyWriter.h"

#include "platform/classes/Workers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TextFile.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <numeric>
#include <random>

namespace {

std::string DataFile(const std::string& Name) { return std::string(SURVEY_TEST_DATA) + "/survey/" + Name; }

using TEditor = std::function<bool(std::vector<TLineEditorPoint>&, std::vector<TLineEditorLine>&)>;

// Records what the reader asks of the window; the line editor answers as told.
class TFakeHost : public TSurveyReaderHost {
public:
  std::vector<std::string> Texts;
  std::vector<bool> ControlsVisible;
  Integer Pumps = 0;
  Integer EditorCalls = 0;
  std::vector<TLineEditorPoint> EditorGot;
  TEditor Editor;

  void ShowProgress(const std::string& Text) override { Texts.push_back(Text); }
  void ProcessMessages() override { ++Pumps; }
  void SetQuantityControlsVisible(bool Visible) override { ControlsVisible.push_back(Visible); }
  bool EditSurveyLines(std::vector<TLineEditorPoint>& Points,
                       std::vector<TLineEditorLine>& Lines) override {
    ++EditorCalls;
    EditorGot = Points;
    return Editor ? Editor(Points, Lines) : false;
  }
  bool Shown(const std::string& Text) const {
    return std::find(Texts.begin(), Texts.end(), Text) != Texts.end();
  }
};

std::vector<Integer> RecordOrder(const aroffloat3dM1& Points) {
  std::vector<Integer> Out;
  for (const TPlanGraphPoint& P : Points) Out.push_back(P.RecordIndex);
  return Out;
}

TSurveyRecord Station(Double Line, Double X, Double Y) {
  TSurveyRecord R = NewSurveyRecord();
  R[Slot::Line] = Line;
  R[Slot::East] = X;
  R[Slot::North] = Y;
  return R;
}

// ---- Header and line kinds ------------------------------------------------------

TEST(SurveyHeader, ColumnRolesFromTokens) {
  const struct {
    const char* Header;
    Integer Line, Station, East, North, Elevation, Value, Rho;
  } Cases[] = {
      {"line station x y field", 0, 1, 2, 3, -1, 4, -1},
      {"line station east north elevation data ro_a", 0, 1, 2, 3, 4, 5, 6},
      {"x y z field log(ro_a)", -1, -1, 0, 1, 2, 3, -1},
      // Matches are substrings, and the last token of a role wins.
      {"profile_line easting northing x field data", 0, -1, 3, 2, -1, 5, -1},
      {"xx yy field", -1, -1, -1, -1, -1, 2, -1},
  };
  for (const auto& C : Cases) {
    const TSurveyHeader H = ParseSurveyHeader(C.Header);
    EXPECT_EQ(H.LineColumn, C.Line) << C.Header;
    EXPECT_EQ(H.StationColumn, C.Station) << C.Header;
    EXPECT_EQ(H.EastColumn, C.East) << C.Header;
    EXPECT_EQ(H.NorthColumn, C.North) << C.Header;
    EXPECT_EQ(H.ElevationColumn, C.Elevation) << C.Header;
    EXPECT_EQ(H.ValueColumn, C.Value) << C.Header;
    EXPECT_EQ(H.RhoColumn, C.Rho) << C.Header;
  }
}

TEST(SurveyHeader, UserDataAndLogScaleFlag) {
  const struct {
    const char* Header;
    bool UserData;
    Byte Flag;
  } Cases[] = {
      {"line station east north field", false, 1},
      {"line station east north data_user", true, 0},
      {"line station east north user_field_log", true, 1},
      {"line station east north user", false, 1},  // "user" alone marks nothing
  };
  for (const auto& C : Cases) {
    const TSurveyHeader H = ParseSurveyHeader(C.Header);
    EXPECT_EQ(H.UserData, C.UserData) << C.Header;
    EXPECT_EQ(H.LogScaleFlag0, C.Flag) << C.Header;
  }
}

TEST(SurveyLineKind, FirstMatchingTestDecides) {
  const struct {
    const char* Line;
    TSurveyLineKind Kind;
  } Cases[] = {
      {"abcd= 0 0 1 0 1 1 0 1 8", TSurveyLineKind::FourElectrodeSource},
      {"ab= 0 0 1 0 8", TSurveyLineKind::TwoElectrodeSource},
      {"mnop= 0 0 1 0 1 1 0 1", TSurveyLineKind::Receiver},
      {"mn 0 0 10 0 fix", TSurveyLineKind::Receiver},
      {"m 10", TSurveyLineKind::Receiver},
      {"1 2 3.5e-3 4", TSurveyLineKind::Other},
      {"alongline", TSurveyLineKind::Other},
      {"", TSurveyLineKind::Other},
      {"# made by the field crew", TSurveyLineKind::Comment},
      {"  ; ab 0 0 1 0", TSurveyLineKind::Comment},
      {"// m 10", TSurveyLineKind::Comment},
      // A word for a value is no keyword, nor is one after the first word.
      {"1 3 120 50 abc", TSurveyLineKind::Other},
      {"1 3 120 50 missing", TSurveyLineKind::Other},
      {"source ab 0 0 1 0 8", TSurveyLineKind::Other},
      {"  source_ab: 0 0 1 0 8", TSurveyLineKind::TwoElectrodeSource},
      // A first word with a digit is a row's, never a keyword.
      {"m1 2 -90 200 1.6e-4", TSurveyLineKind::Other},
      {"ab2 0 0 1 0 8", TSurveyLineKind::Other},
      // A number typed against the keyword is the line's, not the keyword's.
      {"ab=-500 0 500 0 0.001", TSurveyLineKind::TwoElectrodeSource},
      {"abcd:0 0 1 0 1 1 0 1 8", TSurveyLineKind::FourElectrodeSource},
      {"mn=-5 0 5 0", TSurveyLineKind::Receiver},
      {"m1=5 0", TSurveyLineKind::Other},
  };
  for (const auto& C : Cases) EXPECT_EQ(ClassifySurveyLine(C.Line), C.Kind) << C.Line;
}

// ---- Distinct line values -------------------------------------------------------

TEST(LineValueIndex, ValuesWithinToleranceAreOneLine) {
  TLineValueIndex Index(0.00001);
  for (Double V : {1.000001, 1.000004, 1.0, 1.1, NoDataValue, 2.0, 1.1}) Index.Add(V);
  EXPECT_EQ(Index.Values(), (arofdoubleM{1.000001, 1.1, 2.0}));
  EXPECT_EQ(Index.IndexOf(1.000004), 0);
  EXPECT_EQ(Index.IndexOf(1.10000999), 1);
  EXPECT_EQ(Index.IndexOf(1.1000101), -1);
  EXPECT_EQ(Index.IndexOf(NoDataValue), -1);
}

TEST(LineValueIndex, FirstListedValueWithinToleranceWins) {
  TLineValueIndex Index(0.00001);
  Index.Add(1.000015);  // listed first, but larger
  Index.Add(1.0);
  EXPECT_EQ(Index.IndexOf(1.0000075), 0);
  EXPECT_EQ(Index.IndexOf(0.999995), 1);
}

// ---- Whole files ----------------------------------------------------------------

TEST(SurveyFile, TwoElectrodeSurvey) {
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult Result = LoadSurveyFile(DataFile("two_electrode.dat"), Records, Host);

  ASSERT_EQ(Records.size(), 5u);  // the row with a value of 0 is dropped
  const TSurveyRecord& R = Records[4];
  EXPECT_EQ(R[Slot::Value], 1.8e-4);  // the absolute value
  EXPECT_EQ(R[Slot::AX], -500);
  EXPECT_EQ(R[Slot::BX], 500);
  EXPECT_EQ(R[Slot::Frequency], 2.5);  // "2,5"
  EXPECT_EQ(R[Slot::FourElectrodeSource], 0.0);
  EXPECT_EQ(R[Slot::CX], 0.0);
  EXPECT_EQ(R[Slot::DY], 0.0);
  EXPECT_EQ(R[Slot::MX], -5);
  EXPECT_EQ(R[Slot::NX], 5);
  EXPECT_EQ(R[Slot::OX], NoDataValue);
  EXPECT_EQ(R[Slot::Elevation], 0.0);
  for (const TSurveyRecord& Rec : Records) {
    EXPECT_NE(Rec[Slot::Rho], NoDataValue);
    EXPECT_DOUBLE_EQ(Rec[Slot::Sigma], 1 / Rec[Slot::Rho]);
  }

  EXPECT_EQ(Result.Lines.Names, (arofstrM{"1", "2"}));
  // Line 1 is ordered by station (10, 20, 30), the stations becoming positions.
  EXPECT_EQ(RecordOrder(Result.Lines.Points[0]), (std::vector<Integer>{0, 2, 1}));
  EXPECT_EQ(RecordOrder(Result.Lines.Points[1]), (std::vector<Integer>{3, 4}));
  EXPECT_EQ(Records[1][Slot::Station], 2);
  EXPECT_EQ(Records[2][Slot::Station], 1);
  EXPECT_EQ(Records[1][Slot::Line], 1);  // the file's value stays
  const TPlanGraphPoint& P = Result.Lines.Points[0][1];
  EXPECT_EQ(P.X, -80);
  EXPECT_EQ(P.Y, 200);
  EXPECT_EQ(P.Value, 0.0);

  EXPECT_FALSE(Result.UserData);
  EXPECT_EQ(Result.LogScaleFlag0, 1);
  EXPECT_EQ(Result.RecordCount, 5);
  EXPECT_EQ(Result.LineCount, 2);
  EXPECT_EQ(Host.ControlsVisible, std::vector<bool>{true});
  ASSERT_GE(Host.Texts.size(), 4u);
  EXPECT_EQ(Host.Texts.front(), "1 records loaded");
  EXPECT_TRUE(Host.Shown("Sorting..."));
  EXPECT_EQ(Host.Texts[Host.Texts.size() - 2], "Apparent resistivity calculation  100%  done");
  EXPECT_EQ(Host.Texts.back(), "Process data,  points -5, lines - 2");
  EXPECT_EQ(Host.EditorCalls, 0);
}

TEST(SurveyFile, FourElectrodeSurveyWithResistivityColumn) {
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult Result = LoadSurveyFile(DataFile("four_electrode.dat"), Records, Host);

  ASSERT_EQ(Records.size(), 3u);
  const TSurveyRecord& R = Records[0];
  EXPECT_EQ(R[Slot::FourElectrodeSource], 1.0);
  EXPECT_EQ(R[Slot::CX], 1000);
  EXPECT_EQ(R[Slot::CY], 1000);
  EXPECT_EQ(R[Slot::DY], 1000);
  EXPECT_EQ(R[Slot::Frequency], 8);
  EXPECT_EQ(R[Slot::PX], 0);
  EXPECT_EQ(R[Slot::PY], 10);
  EXPECT_EQ(R[Slot::Elevation], 12);
  EXPECT_EQ(R[Slot::Value], 3.5e-5);
  EXPECT_TRUE(Result.FixedReceivers);
  // The resistivity comes from the "ro_a" column, as an absolute value.
  EXPECT_EQ(Records[1][Slot::RhoColumn], 130);
  EXPECT_EQ(Records[1][Slot::Rho], 130);
  // A later "AB" line replaces the source for the rows after it; its
  // frequency of 0 is kept as it stands (no frequency: nothing to compute
  // from, the resistivity here comes from the file).
  EXPECT_EQ(Records[2][Slot::FourElectrodeSource], 0.0);
  EXPECT_EQ(Records[2][Slot::CX], 0.0);
  EXPECT_EQ(Records[2][Slot::Frequency], 0);
  EXPECT_EQ(Records[2][Slot::Rho], 140);
  EXPECT_EQ(Result.BadFrequency.Count, 0);
  EXPECT_EQ(Records[2][Slot::MX], 0);  // the receiver line still holds
}

// Reading the rows alone: a "ro_a" that is no number leaves the record's
// resistivity and conductivity empty (for the computation), whatever the
// records around it hold.
// Every record keeps the kind of the receiver line over it ("fix" or not),
// empty before any receiver line, and is computed with it: in a file with
// lines of both kinds each record has the resistivity it has in a file of
// one kind with the same electrodes, where the records under the offsets
// were computed as absolute (94.24 and 86.39 ohm m for 83.5 and 83.8), and
// nothing is said of the kinds.
TEST(SurveyFile, EachRecordIsComputedWithItsOwnReceiverKind) {
  const std::string Name = TestTempPath("survey_reader_receiver_kinds.dat");
  WriteAllText(Name, "Line Station East North Field\r\nAB= -500 0 500 0 1\r\n1 0 0 0 1e-3\r\n"
                     "MN= -5 0 5 0\r\n1 1 10 0 1e-3\r\nMN= 5 0 15 0 fix\r\n1 2 20 0 1e-3\r\n"
                     "MN= -5 0 5 0\r\n1 3 30 0 1e-3\r\n");
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult Result = LoadSurveyFile(Name, Records, Host);
  EXPECT_FALSE(Result.FixedReceivers);
  ASSERT_EQ(Records.size(), 4u);
  const Double Kinds[] = {NoDataValue, 0, 1, 0};
  for (size_t I = 0; I < 4; ++I) EXPECT_EQ(Records[I][Slot::ReceiverFix], Kinds[I]) << "record " << I;

  // A file of both kinds against its twin of one kind, where the offsets
  // are written as the absolute electrodes they give at their stations.
  TSurveyRecords Mixed, Twin;
  const TSurveyLoadResult M = LoadSurveyFile(DataFile("survey-receivers-mixed-fix.dat"), Mixed, Host);
  const TSurveyLoadResult T = LoadSurveyFile(DataFile("survey-receivers-one-kind.dat"), Twin, Host);
  EXPECT_EQ(SurveyReadNotes(M), "");
  EXPECT_EQ(SurveyReadNotes(T), "");
  ASSERT_EQ(Mixed.size(), 4u);
  ASSERT_EQ(Twin.size(), 4u);
  const Double Rho[] = {83.5, 83.8, 83.5, 76.5};
  for (size_t I = 0; I < 4; ++I) {
    EXPECT_EQ(Mixed[I][Slot::ReceiverFix], I < 2 ? 0.0 : 1.0) << "record " << I;
    EXPECT_NEAR(Mixed[I][Slot::Rho], Rho[I], 0.05) << "record " << I;
    EXPECT_NEAR(Mixed[I][Slot::Rho], Twin[I][Slot::Rho], Twin[I][Slot::Rho] * 1e-12) << "record " << I;
    EXPECT_EQ(Mixed[I][Slot::Sigma], 1 / Mixed[I][Slot::Rho]) << "record " << I;
  }
  std::remove(Name.c_str());
}

TEST(SurveyFile, AResistivityThatIsNoNumberLeavesTheRecordEmpty) {
  const std::string Path = TestTempPath("survey_bad_rho.dat");
  WriteAllText(Path, "line east north field ro_a\nAB= -100 0 100 0 8\n1 0 0 1e-3 50\n1 5 0 1e-3 x\n1 10 0 1e-3 0\n");
  TFakeHost Host;
  TSurveyRecords Records;
  ReadSurveyRows(Path, Records, Host);
  std::remove(Path.c_str());
  ASSERT_EQ(Records.size(), 3u);
  const TSurveyRecords& R = Records;
  EXPECT_EQ(R[0][Slot::Rho], 50);
  EXPECT_EQ(R[0][Slot::Sigma], 0.02);
  for (size_t I : {1u, 2u}) {
    EXPECT_EQ(R[I][Slot::Rho], NoDataValue) << I;
    EXPECT_EQ(R[I][Slot::Sigma], NoDataValue) << I;
  }
}

// A "ro_a" of 0 (or -0.0) is no resistivity. Such records once had none at
// the open, blamed on their geometry, and 179.16 and 159.34 ohm m after a
// save and a reopen: they are computed from their geometry at the open, and
// the notes say why. So is a number too near 0 to have an inverse; a small
// one that has one is a resistivity.
TEST(SurveyFile, AResistivityOf0IsComputedFromTheGeometryAndSaid) {
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult R = LoadSurveyFile(DataFile("survey-roa-zero.dat"), Records, Host);
  ASSERT_EQ(Records.size(), 8u);
  EXPECT_EQ(R.ZeroRho.Count, 2);
  const TSurveyRecords& Rs = Records;
  EXPECT_EQ(Rs[6][Slot::FileStation], 80);
  EXPECT_NEAR(Rs[6][Slot::Rho], 179.16, 0.005);
  EXPECT_NEAR(Rs[7][Slot::Rho], 159.34, 0.005);
  EXPECT_EQ(Rs[5][Slot::Rho], 1e308);  // a number, however large
  for (size_t I : {6u, 7u}) {
    EXPECT_EQ(Rs[I][Slot::RhoColumn], NoDataValue) << I;
    EXPECT_EQ(Rs[I][Slot::Sigma], 1 / Rs[I][Slot::Rho]) << I;
  }
  const std::string Notes = SurveyReadNotes(R);
  EXPECT_NE(Notes.find("2 record(s) have 0 in the column \"ro_a\", which is no resistivity: their apparent "
                       "resistivity is computed from their geometry (first: line 12)."),
            std::string::npos)
      << Notes;
  EXPECT_EQ(Notes.find("their geometry cannot"), std::string::npos) << Notes;

  const std::string Name = TestTempPath("survey_rho_near_0.dat");
  const struct {
    const char* Rho;
    bool Computed;
    const char* Notes;  // all the notes
  } Cases[] = {
      {"-0", true,
       "1 record(s) have 0 in the column \"ro_a\", which is no resistivity: their apparent resistivity is computed "
       "from their geometry (first: line 4)."},
      {"-1e-320", true,
       "1 record(s) have 0 or a number too near 0 to have an inverse in the column \"ro_a\", which is no "
       "resistivity: their apparent resistivity is computed from their geometry (first: line 4)."},
      {"1e-300", false, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Rho);
    WriteAllText(Name, std::string("Line Station X Y Field ro_a\r\nAB= -500 0 500 0 0.001\r\nMN= -5 0 5 0\r\n1 0 -100 "
                                   "100 2.5e-3 ") +
                           C.Rho + "\r\n");
    TSurveyRecords One;
    const TSurveyLoadResult Result = LoadSurveyFile(Name, One, Host);
    ASSERT_EQ(One.size(), 1u);
    EXPECT_EQ(One[0][Slot::RhoColumn] == NoDataValue, C.Computed);
    EXPECT_NE(One[0][Slot::Rho], NoDataValue);
    EXPECT_EQ(Result.NegativeRhos, 0);
    EXPECT_EQ(SurveyReadNotes(Result), C.Notes);
  }
  std::remove(Name.c_str());
}

TEST(SurveyFile, UserDataHasNoGeometryAndHidesTheQuantities) {
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult Result = LoadSurveyFile(DataFile("user_data.dat"), Records, Host);

  ASSERT_EQ(Records.size(), 3u);
  EXPECT_TRUE(Result.UserData);
  EXPECT_EQ(Result.LogScaleFlag0, 0);
  EXPECT_EQ(Host.ControlsVisible, (std::vector<bool>{true, false}));
  for (const TSurveyRecord& R : Records) {
    EXPECT_EQ(R[Slot::AX], NoDataValue);
    EXPECT_EQ(R[Slot::FourElectrodeSource], NoDataValue);
    EXPECT_EQ(R[Slot::Rho], NoDataValue);
  }
  EXPECT_FALSE(Host.Shown("Apparent resistivity calculation  100%  done"));
  EXPECT_EQ(Host.Texts.back(), "Process data,  points -3, lines - 1");
}

TEST(SurveyFile, AlongLineReceiversFollowTheLine) {
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult Result = LoadSurveyFile(DataFile("alongline.dat"), Records, Host);

  ASSERT_EQ(Records.size(), 7u);
  EXPECT_TRUE(Result.AlongLine);
  // A station inside the straight east-west line.
  EXPECT_EQ(Records[1][Slot::MX], -5);
  EXPECT_EQ(Records[1][Slot::MY], 0);
  EXPECT_EQ(Records[1][Slot::NX], 5);
  EXPECT_EQ(Records[1][Slot::NY], 0);
  // The line's last station has only the step behind it.
  EXPECT_EQ(Records[3][Slot::DirX], 1);
  // A line running north with a little sideways wander is no bend: the
  // receiver lies along it, nearly north-south.
  EXPECT_NEAR(Records[5][Slot::DirY], 0.9994, 1e-4);
  EXPECT_NEAR(Records[5][Slot::NY], 4.997, 1e-3);
  EXPECT_NEAR(Records[5][Slot::NX], 0.125, 1e-3);
  EXPECT_EQ(Records[4][Slot::NY], 5);  // the first station of line 2 looks ahead
}

TEST(SurveyFile, NotesBlankLinesUnreadableNumbersAndAnUnterminatedLastLine) {
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult Result = LoadSurveyFile(DataFile("messy.dat"), Records, Host);

  // The short row is no data row; the note with the header's token count is a note.
  ASSERT_EQ(Records.size(), 4u);
  // A note holding "m" and numbers does not replace the receiver line.
  for (const TSurveyRecord& R : Records) {
    EXPECT_EQ(R[Slot::MX], 0);
    EXPECT_EQ(R[Slot::NX], 10);
  }
  EXPECT_EQ(Records[1][Slot::East], NoDataValue);  // "1O0"
  EXPECT_EQ(Records[2][Slot::Value], NoDataValue);  // "abc": the row stays a row
  EXPECT_EQ(Records[3][Slot::Value], 1.5e-3);       // the last line, without its line end
  EXPECT_EQ(Records[3][Slot::Station], 3);
  // The two incomplete records cannot be computed, and the user is told.
  EXPECT_EQ(Result.FailedCount, 2);
  EXPECT_EQ(Records[2][Slot::Rho], NoDataValue);
  EXPECT_TRUE(Host.Shown("Apparent resistivity calculation  100%  done, 2 records could not be computed"));
}

TEST(SurveyFile, WhatIsNotTakenIsCountedWithItsFirstLine) {
  const std::string Name = ::testing::TempDir() + "survey_reader_not_taken.dat";
  {
    std::FILE* F = std::fopen(Name.c_str(), "wb");
    ASSERT_NE(F, nullptr);
    const char Text[] =
        "Line Station East North Field\r\n"   // line 1
        "AB= 0 0 1000 0 4\r\nMN= 0 0 10 0\r\n"  // 2, 3
        "1 1 100 50 2e-3\r\n"                  // 4
        "1 2 110 50\r\n"                       // 5: a field short
        "1 3 120 50 0\r\n"                     // 6: no reading
        "\r\n"                                 // 7: blank, no row
        "1 4 130 50 3e-3 7\r\n"                // 8: a field too many
        "MN= 500 50 510 50 fix\r\n"            // 9: absolute after offsets
        "1 5 140 50 1e-11\r\n"                 // 10: no reading
        "1 6 150 50 4e-3\r\n"                  // 11
        "\x1a" "1 7 160 50 5e-3\r\n";  // 12: after a Ctrl+Z
    std::fwrite(Text, 1, sizeof(Text) - 1, F);
    std::fclose(F);
  }
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult R = LoadSurveyFile(Name, Records, Host);
  EXPECT_EQ(Records.size(), 2u);
  EXPECT_EQ(R.WrongFieldCount.Count, 2);
  EXPECT_EQ(R.WrongFieldCount.FirstLine, 5);
  EXPECT_EQ(R.NoReading.Count, 2);
  EXPECT_EQ(R.NoReading.FirstLine, 6);
  EXPECT_EQ(R.CtrlZLine, 12);
  const std::string Notes = SurveyReadNotes(R);
  for (const char* Part : {"2 rows with another number of fields than the header were not read (first: line 5)",
                           "2 rows with a value of 0 were not read (first: line 6)", "Ctrl+Z in line 12"})
    EXPECT_NE(Notes.find(Part), std::string::npos) << Part << " in\n" << Notes;
  // Receiver lines of both kinds are no fault: each record has its own.
  EXPECT_EQ(Notes.find("fix"), std::string::npos) << Notes;
  // A clean file has nothing to say.
  TSurveyRecords Clean;
  EXPECT_EQ(SurveyReadNotes(LoadSurveyFile(DataFile("four_electrode.dat"), Clean, Host)), "");
}

// A Ctrl+Z ends the text where it stands. Inside a line it stands in that
// line, which the notes and the question before a save replaces the file
// named one line late; the text before it on its line is read, unless the
// Ctrl+Z stands inside one of its words: that row is cut short (its last
// value may be another number) and is not read either.
TEST(SurveyFile, ACtrlZIsSaidInTheLineItStandsIn) {
  const std::string Head = "Line Station X Y Field\r\nab -500 0 500 0 0.001\r\nmn -5 0 5 0\r\n1 0 -100 0 0.0012\r\n";
  const struct {
    const char* Case;
    std::string Tail;  // lines 5 on
    Integer Line;      // 0: nothing follows it
    size_t Records;
    bool Cut = false;  // it cut a row inside a word
  } Cases[] = {
      {"at the start of a line", "\x1a" "1 10 -50 0 0.0011\r\n", 5, 1},
      {"between two rows' words", "1 10 -50 0 0.0011\x1a" "1 20 0 0 0.001\r\n", 5, 1, true},
      {"inside a number", "1 10 -50 0 0.001\x1a" "1\r\n1 20 0 0 0.001\r\n", 5, 1, true},
      {"after a row's last word", "1 10 -50 0 0.0011 \x1a" "1 20 0 0 0.001\r\n", 5, 2},
      {"inside a short line", " \x1a" "1 10 -50 0 0.0011\r\n", 5, 1},
      {"on a line of its own", "1 10 -50 0 0.0011\r\n\x1a\r\n1 20 0 0 0.001\r\n", 6, 2},
      {"after lines ended by CR", "1 10 -50 0 0.0011\r1 20 0 0 0.001\r\x1a tail", 7, 3},
      {"inside a line ended by CR", "1 10 -50 0 0.0011\r1 20 0 0 0.001 \x1a tail\r", 6, 3},
      {"with blanks after it only", "1 10 -50 0 0.0011 \x1a\r\n\x1a  \r\n", 0, 2},
  };
  const std::string Name = TestTempPath("survey_ctrlz.dat");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Case);
    WriteAllText(Name, Head + C.Tail);
    TFakeHost Host;
    TSurveyRecords Records;
    const TSurveyLoadResult R = LoadSurveyFile(Name, Records, Host);
    EXPECT_EQ(Records.size(), C.Records);
    EXPECT_EQ(R.CtrlZLine, C.Line);
    const std::string In = "The text ends at a Ctrl+Z in line " + std::to_string(C.Line);
    const std::string Said =
        In + (C.Cut ? ", inside a word: that line, cut short, and what follows the Ctrl+Z were not read."
                    : ": what follows it was not read.");
    EXPECT_EQ(SurveyReadNotes(R), C.Line > 0 ? Said : "");
    const std::string Lost = C.Cut ? "line " + std::to_string(C.Line) +
                                         ", which a Ctrl+Z cuts short, and what follows the Ctrl+Z"
                                   : "what follows the Ctrl+Z in line " + std::to_string(C.Line);
    EXPECT_EQ(SurveySaveLosses(R, Records), C.Line > 0 ? Lost : "");
  }
  std::remove(Name.c_str());
}

TEST(SurveyFile, RowsThatLookLikeGeometryOrCannotBeComputedAreSaidApart) {
  const std::string Name = TestTempPath("survey_said_apart.dat");
  WriteAllText(Name,
               "Line Station East North Field\r\n"  // 1
               "AB= -500 0 500 0 4\r\n"             // 2
               "Main 0 0 10 0\r\n"                  // 3: as many fields as a row, no keyword alone
               "1 1 100 50 2e-3\r\n"                // 4
               "m1 2 -90 200 1.6e-4\r\n"            // 5: a row, no receiver line
               "1 3 120 50 abc\r\n"                 // 6: no number
               "1 4 130 50 1.5e-\r\n"               // 7: no number
               "1 5 140 50 3e-3\r\n"                // 8
               "AB= -500 0 500 0 0\r\n"             // 9: no frequency
               "1 6 150 50 4e-3\r\n"                // 10
               "1 7 160 50 5e-3\r\n");              // 11
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult R = LoadSurveyFile(Name, Records, Host);
  ASSERT_EQ(Records.size(), 7u);
  // The row starting "m1" left the receivers as line 3 gave them.
  for (const TSurveyRecord& Rec : Records) {
    EXPECT_EQ(Rec[Slot::MX], 0);
    EXPECT_EQ(Rec[Slot::NX], 10);
  }
  EXPECT_EQ(Records[1][Slot::East], -90);
  EXPECT_NE(Records[1][Slot::Rho], NoDataValue);
  EXPECT_NE(Records[0][Slot::Rho], NoDataValue);
  // A frequency of 0 is kept as it stands and not computed.
  EXPECT_EQ(Records[6][Slot::Frequency], 0);
  EXPECT_EQ(Records[6][Slot::Rho], NoDataValue);
  EXPECT_EQ(R.FailedCount, 4);
  const std::string Notes = SurveyReadNotes(R);
  for (const char* Part :
       {"2 record(s) have no number in the value column \"Field\": their apparent resistivity cannot be computed "
        "(first: line 6)",
        "2 record(s) have a source frequency of 0 or below: their apparent resistivity cannot be computed (first: "
        "line 10)",
        "Line 3 (\"Main 0 0 10 0\") was taken as receiver geometry"})
    EXPECT_NE(Notes.find(Part), std::string::npos) << Part << " in\n" << Notes;
  EXPECT_EQ(Notes.find("their geometry"), std::string::npos) << Notes;
  std::remove(Name.c_str());
}

// A mistyped number in an electrode line ("O" for a zero) once dropped out
// and moved the numbers after it up a place: N became empty and every record
// under the line got a resistivity about 300 times too small, without a word.
// The line is now said with its number and word, and its records get none;
// the minus sign a word processor pastes reads as a minus.
TEST(SurveyFile, AnElectrodeLineWithAWordThatIsNoNumberIsSaidAndNotComputed) {
  const struct {
    const char* File;
    bool Computed;      // the records get the twin's resistivities
    const char* Notes;  // all the notes
  } Cases[] = {
      {"survey-mn-ok.dat", true, ""},
      {"survey-mn-unicode-minus.dat", true, ""},
      {"survey-mn-letter-o.dat", false,
       "Line 3 (\"MN= -5 0 5 O\") holds \"O\", which is not a number: its receiver geometry was left empty, so the 2 "
       "record(s) under it have no apparent resistivity."},
  };
  TFakeHost TwinHost;
  TSurveyRecords Twin;
  LoadSurveyFile(DataFile("survey-mn-ok.dat"), Twin, TwinHost);
  ASSERT_EQ(Twin.size(), 2u);
  EXPECT_NEAR(Twin[0][Slot::Rho], 12.43, 0.01);
  for (const auto& C : Cases) {
    TFakeHost Host;
    TSurveyRecords Records;
    const TSurveyLoadResult R = LoadSurveyFile(DataFile(C.File), Records, Host);
    ASSERT_EQ(Records.size(), 2u) << C.File;
    for (size_t I = 0; I < Records.size(); ++I) {
      const TSurveyRecordView Rec = std::as_const(Records)[I];
      if (C.Computed) {
        EXPECT_EQ(Rec[Slot::Rho], Twin[I][Slot::Rho]) << C.File;
        EXPECT_EQ(Rec[Slot::MX], -5) << C.File;
        EXPECT_EQ(Rec[Slot::NX], 5) << C.File;
      } else {
        EXPECT_EQ(Rec[Slot::Rho], NoDataValue) << C.File;
        EXPECT_EQ(Rec[Slot::MX], NoDataValue) << C.File;
        EXPECT_EQ(Rec[Slot::NX], NoDataValue) << C.File;
      }
    }
    EXPECT_EQ(R.FailedCount, C.Computed ? 0 : 2) << C.File;
    EXPECT_EQ(SurveyReadNotes(R), C.Notes) << C.File;
  }
}

// Which words of an electrode line are no number, which lines are said,
// and which records go without a resistivity for it.
TEST(SurveyFile, ElectrodeLineWordsThatAreNoNumber) {
  const std::string Name = TestTempPath("survey_geometry_words.dat");
  const struct {
    const char* Header;
    const char* Source;
    const char* Receiver;
    const char* Notes;  // a part of the notes; "" for none at all
    Integer Uncomputed;
  } Cases[] = {
      // Valid lines read as ever: a comma for the point, "=" apart, "fix".
      {"Line Station East North Field", "AB = -500 0 500 0 2,5", "MN: -105 200 -95 200 fix", "", 0},
      {"Line Station East North Field", "AB= -500 0 500 0 2.5", "mn=  -5\t0 5 0", "", 0},
      // A source line: its records lose their source, and say so.
      {"Line Station East North Field", "AB= -500 O 500 0 2.5", "MN= -5 0 5 0",
       "Line 2 (\"AB= -500 O 500 0 2.5\") holds \"O\", which is not a number: its source geometry was left empty, so "
       "the 2 record(s) under it have no apparent resistivity.",
       2},
      {"Line Station East North Field", "ABCD= 0 0 1000 0 1000 1000 0 1000 Hz", "MN= -5 0 5 0",
       "holds \"Hz\", which is not a number: its source geometry", 2},
      // A dash for a minus, a lone point, "fix" on a source line where a number is needed.
      {"Line Station East North Field", "AB= -500 0 500 0 2.5", "MN= \xE2\x80\x93" "5 0 5 0", "holds \"\xE2\x80\x93" "5\"", 2},
      {"Line Station East North Field", "AB= -500 0 500 0 2.5", "MN= -5 . 5 0", "holds \".\"", 2},
      {"Line Station East North Field", "AB= -500 0 500 0 fix", "MN= -5 0 5 0", "holds \"fix\"", 2},
      // With the resistivity in the file the line is said, the records keep theirs.
      {"Line Station East North Field ro_a", "AB= -500 0 500 0 2.5", "MN= -5 0 5 O",
       "Line 3 (\"MN= -5 0 5 O\") holds \"O\", which is not a number: its receiver geometry was left empty.", 0},
      // User data has no geometry to be wrong (and no resistivity).
      {"Line Station East North Data_User", "AB= -500 0 500 0 2.5", "MN= -5 0 5 O", "", 2},
  };
  for (const auto& C : Cases) {
    const bool Rho = std::string_view(C.Header).find("ro_a") != std::string_view::npos;
    const std::string Row2 = Rho ? "1 2 -80 200 1.5e-4 40\r\n" : "1 2 -80 200 1.5e-4\r\n";
    WriteAllText(Name, std::string(C.Header) + "\r\n" + C.Source + "\r\n" + C.Receiver + "\r\n" +
                           (Rho ? "1 1 -100 200 1.5e-4 40\r\n" : "1 1 -100 200 1.5e-4\r\n") + Row2);
    TFakeHost Host;
    TSurveyRecords Records;
    const TSurveyLoadResult R = LoadSurveyFile(Name, Records, Host);
    ASSERT_EQ(Records.size(), 2u) << C.Source << " / " << C.Receiver;
    const std::string Notes = SurveyReadNotes(R);
    if (*C.Notes == '\0') {
      EXPECT_EQ(Notes, "") << C.Source << " / " << C.Receiver;
    } else {
      EXPECT_NE(Notes.find(C.Notes), std::string::npos) << C.Notes << " in\n" << Notes;
      // The records are said once, not blamed on their geometry again.
      EXPECT_EQ(Notes.find("their geometry cannot be computed"), std::string::npos) << Notes;
    }
    Integer Uncomputed = 0;
    for (const TSurveyRecord& Rec : Records) Uncomputed += Rec[Slot::Rho] == NoDataValue;
    EXPECT_EQ(Uncomputed, C.Uncomputed) << C.Source << " / " << C.Receiver;
  }

  // The line after a faulty one of its kind stands again; lines of the
  // other kind are not touched; every faulty line is counted.
  WriteAllText(Name,
               "Line Station East North Field\r\n"  // 1
               "AB= -500 0 500 0 2.5\r\n"           // 2
               "MN= -5 0 5 O\r\n"                   // 3
               "1 1 -100 200 1.5e-4\r\n"            // 4: no resistivity
               "MN= -5 0 5 0\r\n"                   // 5
               "1 2 -80 200 1.5e-4\r\n"             // 6: computed
               "M= 0 o\r\n"                         // 7
               "1 3 -60 200 1.5e-4\r\n"             // 8: no resistivity
               "1 4 -40 200 1.5e-4\r\n");           // 9: no resistivity
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult R = LoadSurveyFile(Name, Records, Host);
  ASSERT_EQ(Records.size(), 4u);
  EXPECT_EQ(Records[0][Slot::Rho], NoDataValue);
  EXPECT_NE(Records[1][Slot::Rho], NoDataValue);
  EXPECT_EQ(Records[2][Slot::Rho], NoDataValue);
  EXPECT_EQ(Records[3][Slot::Rho], NoDataValue);
  EXPECT_EQ(Records[2][Slot::AX], -500);  // the source stands
  EXPECT_EQ(R.FailedCount, 3);
  EXPECT_EQ(SurveyReadNotes(R),
            "Line 3 (\"MN= -5 0 5 O\") holds \"O\", which is not a number: its receiver geometry was left empty (1 more "
            "such line), so the 3 record(s) under them have no apparent resistivity.");
  std::remove(Name.c_str());
}

// A word after every number an electrode line needs (a unit, a comment) once
// left the records under the line without a resistivity: the numbers now
// stand and the words are said. A word where the line still needs a number
// voids it as before, and so does a count of numbers that no receiver has;
// a word holding "fix" is the receivers' flag.
TEST(SurveyFile, WordsAfterTheNumbersAnElectrodeLineNeedsAreSaidAndTheNumbersStand) {
  TFakeHost Host;
  TSurveyRecords Twin, Records;
  LoadSurveyFile(DataFile("survey-mn-ok.dat"), Twin, Host);
  const TSurveyLoadResult Unit = LoadSurveyFile(DataFile("survey-mn-trailing-unit.dat"), Records, Host);
  ASSERT_EQ(Records.size(), 3u);
  for (size_t I = 0; I < Twin.size(); ++I) EXPECT_EQ(Records[I][Slot::Rho], Twin[I][Slot::Rho]) << I;
  EXPECT_NEAR(Records[0][Slot::Rho], 12.43, 0.01);
  EXPECT_EQ(SurveyReadNotes(Unit),
            "Line 3 (\"MN= -5 0 5 0 m\") holds \"m\" after the numbers of its receiver geometry: that was not read, "
            "the numbers stand.");

  const std::string Name = TestTempPath("survey_geometry_trailing.dat");
  constexpr Double No = NoDataValue;
  const struct {
    const char* Source;
    const char* Receiver;
    const char* Notes;  // a part of the notes; "" for none at all
    bool Computed;
    Double MX, NX, OX;  // of the records
    bool Fix;
  } Cases[] = {
      {"AB= -500 0 500 0 2.5 ; source 2 A", "MN= -5 0 5 0",
       "Line 2 (\"AB= -500 0 500 0 2.5 ; source 2 A\") holds \"; source 2 A\" after the numbers of its source "
       "geometry: that was not read, the numbers stand.",
       true, -5, 5, No, false},
      {"AB= -500 0 500 0 2,5 Hz", "MN= -5 0 5 0", "holds \"Hz\" after the numbers of its source geometry", true, -5,
       5, No, false},
      // A number past those the line takes is said too: a receiver takes
      // 2, 4 or 8 numbers by their place, a source its 5 or 9.
      {"AB= -500 0 500 0 2.5", "MN= -5 0 5 0 5 5 -5 5 9", "holds \"9\" after the numbers of its receiver geometry",
       true, -5, 5, 5, false},
      {"AB= -500 0 500 0 2.5 1", "MN= -5 0 5 0", "holds \"1\" after the numbers of its source geometry", true, -5, 5,
       No, false},
      // A count between those forms lost a number somewhere: which ones
      // the others are cannot be told, so the line gives none.
      {"AB= -500 0 500 0 2.5", "MN= -5 0 5",
       "Line 3 (\"MN= -5 0 5\") holds 3 numbers, which fit no receiver (it takes 2, 4 or 8): its receiver geometry "
       "was left empty, so the 2 record(s) under it have no apparent resistivity.",
       false, No, No, No, false},
      {"AB= -500 0 500 0 2.5", "MN= -5 0 5 0 8", "holds 5 numbers, which fit no receiver", false, No, No, No, false},
      {"AB= -500 0 500 0 2.5", "MN= -5 0 5 0 5 5", "holds 6 numbers, which fit", false, No, No, No, false},
      {"AB= -500 0 500 0 2.5", "MN= -5 0 5 0 5 5 -5", "holds 7 numbers, which fit", false, No, No, No, false},
      {"AB= -500 0 500 0 2.5", "MN= -5 0 5 fixed", "holds 3 numbers, which fit", false, No, No, No, true},
      // What a "fix" after them leaves unread is said without it.
      {"AB= -500 0 500 0 2.5", "MN= -105 200 -95 200 cm FIXED.",
       "holds \"cm\" after the numbers of its receiver geometry: that was not read", true, -105, -95, No, true},
      {"AB= -500 0 500 0 2.5", "MN= -5 0 5 0 5 5 -5 5 cm", "holds \"cm\" after", true, -5, 5, 5, false},
      {"AB= -500 0 500 0 2.5", "M= -5 0 mV", "holds \"mV\" after", true, -5, No, No, false},
      // "fix" anywhere is the flag and no number; "=" standing apart is the keyword's.
      {"AB = -500 0 500 0 2.5", "MN: -105 200 fix -95 200", "", true, -105, -95, No, true},
      // A word where a number is still needed: the first loop number
      // after N, a number glued to "fix".
      {"AB= -500 0 500 0 2.5", "MN= -5 0 5 0 5 m", "holds \"m\", which is not a number", false, No, No, No, false},
      {"AB= -500 0 500 0 2.5", "MN= -5 0 5 0fix", "holds \"0fix\", which is not a number", false, No, No, No, false},
      {"AB= -500 0 500 0 2.5", "MN= -5 0 5fix 0", "holds \"5fix\", which is not a number", false, No, No, No, false},
      // A word between numbers is among them, whatever the numbers before it
      // would make; a note after the numbers ends the line, numbers and all.
      {"AB= -500 0 500 0 2.5", "MN= -5 0 O 0", "holds \"O\", which is not a number", false, No, No, No, false},
      {"AB= -500 0 500 0 2.5", "MN= -5 0 5 0 ; 2 m", "holds \"; 2 m\" after", true, -5, 5, No, false},
      {"AB= -500 0 500 0 ; 2.5", "MN= -5 0 5 0", "holds \";\", which is not a number", false, -5, 5, No, false},
      {"AB= -500 0 500 0", "MN= -5 0 5 0 fix", "", false, -5, 5, No, true},  // no frequency: no resistivity, as ever
  };
  for (const auto& C : Cases) {
    WriteAllText(Name, std::string("Line Station East North Field\r\n") + C.Source + "\r\n" + C.Receiver +
                           "\r\n1 1 -100 200 1.5e-4\r\n1 2 -80 200 1.5e-4\r\n");
    TSurveyRecords Rs;
    const TSurveyLoadResult R = LoadSurveyFile(Name, Rs, Host);
    ASSERT_EQ(Rs.size(), 2u) << C.Source << " / " << C.Receiver;
    const std::string Notes = SurveyReadNotes(R);
    if (*C.Notes == '\0')
      EXPECT_EQ(Notes.find("holds"), std::string::npos) << C.Source << " / " << C.Receiver << "\n" << Notes;
    else
      EXPECT_NE(Notes.find(C.Notes), std::string::npos) << C.Notes << " in\n" << Notes;
    EXPECT_EQ(R.FixedReceivers, C.Fix) << C.Receiver;
    for (const TSurveyRecord& Rec : Rs) {
      EXPECT_EQ(Rec[Slot::Rho] != NoDataValue, C.Computed) << C.Source << " / " << C.Receiver;
      EXPECT_EQ(Rec[Slot::MX], C.MX) << C.Receiver;
      EXPECT_EQ(Rec[Slot::NX], C.NX) << C.Receiver;
      EXPECT_EQ(Rec[Slot::OX], C.OX) << C.Receiver;
    }
  }

  // In an "alongline" file one number, the spacing, is a whole receiver.
  WriteAllText(Name,
               "Line Station East North Field\r\nalongline\r\nAB= -500 0 500 0 2.5\r\nM 10 m\r\n"
               "1 1 -100 200 1.5e-4\r\n1 2 -80 200 1.5e-4\r\n");
  TSurveyRecords Along;
  const TSurveyLoadResult A = LoadSurveyFile(Name, Along, Host);
  ASSERT_EQ(Along.size(), 2u);
  EXPECT_EQ(Along[0][Slot::MX], -5);
  EXPECT_EQ(Along[1][Slot::NX], 5);
  EXPECT_NE(SurveyReadNotes(A).find("Line 4 (\"M 10 m\") holds \"m\" after the numbers of its receiver geometry"),
            std::string::npos)
      << SurveyReadNotes(A);
  // Three numbers are no receiver there either.
  WriteAllText(Name,
               "Line Station East North Field\r\nalongline\r\nAB= -500 0 500 0 2.5\r\nM 10 0 5\r\n"
               "1 1 -100 200 1.5e-4\r\n1 2 -80 200 1.5e-4\r\n");
  const TSurveyLoadResult Three = LoadSurveyFile(Name, Along, Host);
  EXPECT_EQ(Along[0][Slot::MX], NoDataValue);
  EXPECT_NE(SurveyReadNotes(Three).find("holds 3 numbers, which fit no receiver (it takes 1, 2, 4 or 8)"),
            std::string::npos)
      << SurveyReadNotes(Three);
  std::remove(Name.c_str());
}

// A receiver line says its receivers are absolute with any word that holds
// "fix", in any case, wherever it stands outside a note: "fixed" was said as
// a word after the numbers and the receivers taken as offsets (57.3 and 65.6
// ohm m where "fix" gives 83.5 and 76.5). A number typed together with it
// ("5fix") is a number mistyped, as before, and "fix" in a note is the note's.
// "fix" negated ("unfixed", "not fixed") says offsets; a word other than
// "fix" or "fixed" that sets the flag ("prefix") is said; and the words read
// are never said to be not read.
TEST(SurveyFile, AnyWordHoldingFixMakesTheReceiversAbsolute) {
  TFakeHost Host;
  TSurveyRecords Fix, Fixed;
  LoadSurveyFile(DataFile("survey-receiver-fix.dat"), Fix, Host);
  const TSurveyLoadResult F = LoadSurveyFile(DataFile("survey-receiver-fixed.dat"), Fixed, Host);
  EXPECT_TRUE(F.FixedReceivers);
  EXPECT_EQ(SurveyReadNotes(F), "");
  ASSERT_EQ(Fix.size(), 2u);
  ASSERT_EQ(Fixed.size(), 2u);
  EXPECT_NEAR(Fixed[0][Slot::Rho], 83.5, 0.05);
  EXPECT_NEAR(Fixed[1][Slot::Rho], 76.5, 0.05);

  // The same electrodes as offsets from the stations.
  const std::string Name = TestTempPath("survey_fix_words.dat");
  const auto Read = [&](const std::string& Receiver, TSurveyRecords& Records) {
    WriteAllText(Name, "Line Station X Y Field\r\nab -500 0 500 0 0.001\r\n" + Receiver +
                           "\r\n1 20 -100 0 0.0012\r\n1 30 -50 0 0.0011\r\n");
    return LoadSurveyFile(Name, Records, Host);
  };
  TSurveyRecords Offsets;
  Read("mn -105 0 -95 0", Offsets);
  EXPECT_NEAR(Offsets[0][Slot::Rho], 57.3, 0.05);
  enum TKind { Absolute, Offset, None };
  const struct {
    const char* Receiver;
    TKind Kind;
    const char* Notes;  // a part of the notes; "" for none at all
  } Cases[] = {
      {"mn -105 0 -95 0 FIXED", Absolute, ""},
      {"mn -105 0 -95 0 Fixed.", Absolute, ""},
      {"mn -105 0 -95 0 fix,", Absolute, ""},
      {"mn -105 0 fixed -95 0", Absolute, ""},
      {"MN(fix) = -105 0 -95 0", Absolute, ""},
      // Another word holding "fix" sets the flag too, and is said.
      {"mn -105 0 -95 0 fixRx", Absolute,
       "Line 3 (\"mn -105 0 -95 0 fixRx\") holds \"fixRx\", which was read as \"fix\": its receiver coordinates are "
       "taken as absolute, not as offsets from the stations."},
      {"mn -105 0 -95 0 prefix", Absolute, "holds \"prefix\", which was read as \"fix\""},
      // "fix" negated: the receivers are offsets, and the words were read.
      {"mn -105 0 -95 0 unfixed", Offset, ""},
      {"mn -105 0 -95 0 NOT FIXED", Offset, ""},
      {"mn -105 0 -95 0 (not fixed)", Offset, ""},
      {"mn -105 0 -95 0 no fix", Offset, ""},
      {"mn -105 0 -95 0 nofix", Offset, ""},
      {"mn -105 0 -95 0 Non-Fixed", Offset, ""},
      {"MN(unfixed) = -105 0 -95 0", Offset, ""},
      // What is not read is said in the pieces between the words that were.
      {"mn -105 0 -95 0 cm, not fixed, rx", Offset,
       "holds \"cm,\" and \"rx\" after the numbers of its receiver geometry: that was not read"},
      {"mn -105 0 -95 0 moving, prefix N", Absolute, "holds \"moving,\" and \"N\" after the numbers"},
      {"mn -105 0 -95 0 ; fixed later", Offset, "holds \"; fixed later\" after the numbers of its receiver geometry"},
      {"mn -105 0 -95 0 # FIX", Offset, "holds \"# FIX\" after"},
      {"mn -105 0 -95 5fix", None, "holds \"5fix\", which is not a number"},
      {"mn -105 0 -95 0fixed", None, "holds \"0fixed\", which is not a number"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Receiver);
    TSurveyRecords Records;
    const TSurveyLoadResult R = Read(C.Receiver, Records);
    ASSERT_EQ(Records.size(), 2u);
    const std::string Notes = SurveyReadNotes(R);
    if (*C.Notes == '\0') {
      EXPECT_EQ(Notes, "");
    } else {
      EXPECT_NE(Notes.find(C.Notes), std::string::npos) << Notes;
    }
    EXPECT_EQ(Notes.find("fixed\" after"), std::string::npos) << Notes;
    for (size_t I = 0; I < 2; ++I) {
      const Double Rho = Records[I][Slot::Rho];
      const Double Expected = C.Kind == None ? NoDataValue : (C.Kind == Absolute ? Fix : Offsets)[I][Slot::Rho];
      EXPECT_EQ(Rho, Expected) << "record " << I;
      EXPECT_EQ(Records[I][Slot::ReceiverFix], C.Kind == Absolute ? 1.0 : 0.0) << "record " << I;
    }
  }
  std::remove(Name.c_str());
}

// Receiver words that said the receivers are not fixed ("(not fixed)",
// "unfixed") set the flag all the same (143.3 and 115.7 ohm m where the
// offsets give 100), and the note quoted "(not" as not read. Each record
// now gets what its line says, as in the file with a plain "fix" or nothing
// in place of the words, and the notes name only the words not read and the
// odd one read as "fix".
TEST(SurveyFile, ReceiverWordsThatSayNotFixedAreOffsets) {
  TFakeHost Host;
  TSurveyRecords Records, Twin;
  const TSurveyLoadResult R = LoadSurveyFile(DataFile("survey-receiver-fix-words.dat"), Records, Host);
  std::string Text = ReadAllText(DataFile("survey-receiver-fix-words.dat"));
  // A number after a word is among the numbers: "fix 2" and "m 2" give 5 and
  // voided lines, in both files.
  const struct {
    std::string Words, Twin;
  } Lines[] = {{" (not fixed)", ""}, {" unfixed", ""}, {" moving, prefix N", " fix"}, {" fixed 2024-06-01", " fix"}};
  for (const auto& L : Lines) {
    const size_t At = Text.find(L.Words + "\r\n");
    ASSERT_NE(At, std::string::npos) << L.Words;
    Text.replace(At, L.Words.size(), L.Twin);
  }
  const std::string Name = TestTempPath("survey_fix_words_twin.dat");
  WriteAllText(Name, Text);
  const TSurveyLoadResult T = LoadSurveyFile(Name, Twin, Host);
  std::remove(Name.c_str());
  ASSERT_EQ(Records.size(), 6u);
  ASSERT_EQ(Twin.size(), 6u);
  const Double Kinds[] = {0, 0, 1, 1, 0, 1};
  for (size_t I = 0; I < 6; ++I) {
    EXPECT_EQ(Records[I][Slot::ReceiverFix], Kinds[I]) << "record " << I;
    EXPECT_EQ(Records[I][Slot::Rho], Twin[I][Slot::Rho]) << "record " << I;
  }
  EXPECT_NEAR(Records[0][Slot::Rho], 100, 0.5);
  EXPECT_NEAR(Records[1][Slot::Rho], 100, 0.5);
  const std::string Voided =
      "Line 9 (\"MN= -5 0 5 0 fix 2\") holds 5 numbers, which fit no receiver (it takes 2, 4 or 8): its receiver "
      "geometry was left empty (1 more such line), so the 2 record(s) under them have no apparent resistivity.";
  EXPECT_EQ(SurveyReadNotes(T), Voided);
  const std::string Quoted = "Line 7 (\"MN= -5 0 5 0 moving, prefix N\") holds ";
  EXPECT_EQ(SurveyReadNotes(R),
            Voided + "\n" + Quoted +
                "\"moving,\" and \"N\" after the numbers of its receiver geometry: that was not read, the numbers "
                "stand (1 more such line).\n" +
                Quoted + "\"prefix\", which was read as \"fix\": its receiver coordinates are taken as absolute, not as "
                         "offsets from the stations.");
}

// A number typed against its keyword ("AB=-500", "MN=-5") once made the
// source line a data row at East 500 under a five-column header and dropped
// the receiver lines, so that no record had a resistivity. Such a line reads
// as its twin with a blank after the keyword, in any case.
TEST(SurveyFile, ANumberTypedAgainstItsKeywordReadsAsWithABlank) {
  const struct {
    const char* Glued;
    const char* Twin;
  } Cases[] = {
      {"AB=-500 0 500 0 0.001\r\nMN=-5 0 5 0", "AB= -500 0 500 0 0.001\r\nMN= -5 0 5 0"},
      {"ab=-500 0 500 0 0.001\r\nMn:-5 0 5 0", "ab= -500 0 500 0 0.001\r\nMn: -5 0 5 0"},
      {"Ab==-500 0 500 0 0.001\r\nM=-5 0", "Ab== -500 0 500 0 0.001\r\nM= -5 0"},
      {"ABCD=-500 -50 500 -50 500 50 -500 50 0.001\r\nMN=-5 0 5 0",
       "ABCD= -500 -50 500 -50 500 50 -500 50 0.001\r\nMN= -5 0 5 0"},
      {"AB=-500 0 500 0 0.001\r\nMN(fix)=-105 100 -95 100", "AB= -500 0 500 0 0.001\r\nMN(fix)= -105 100 -95 100"},
      {"AB=-500 0 500 0 0.001 Hz\r\nMN=-5 0 5 0 fixed", "AB= -500 0 500 0 0.001 Hz\r\nMN= -5 0 5 0 fixed"},
      {"AB=-500 0 500 0 0.001\r\nMN=-105,0,-95,0,fixed", "AB= -500 0 500 0 0.001\r\nMN= -105,0,-95,0,fixed"},
      {"AB=O 0 500 0 0.001\r\nMN=-5 0 5 0", "AB= O 0 500 0 0.001\r\nMN= -5 0 5 0"},
  };
  const std::string Name = TestTempPath("survey_keyword_glued.dat");
  const auto Read = [&Name](const std::string& Geometry, TSurveyRecords& Records) {
    WriteAllText(Name, "Line Station X Y Field\r\n" + Geometry +
                           "\r\n1 0 -100 100 1.332689321940e-03\r\n1 10 -50 100 1.232323008368e-03\r\n");
    TFakeHost Host;
    return LoadSurveyFile(Name, Records, Host);
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Glued);
    TSurveyRecords Glued, Twin;
    const TSurveyLoadResult G = Read(C.Glued, Glued);
    const TSurveyLoadResult T = Read(C.Twin, Twin);
    ASSERT_EQ(Glued.size(), 2u);
    ASSERT_EQ(Twin.size(), 2u);
    EXPECT_TRUE(Glued == Twin);
    EXPECT_EQ(G.FailedCount, T.FailedCount);
    // The notes quote each its own line.
    std::string Notes = SurveyReadNotes(T);
    const std::string TwinLines = C.Twin, GluedLines = C.Glued;
    const size_t Break = TwinLines.find("\r\n"), GluedBreak = GluedLines.find("\r\n");
    for (const auto& [From, To] : {std::pair{TwinLines.substr(0, Break), GluedLines.substr(0, GluedBreak)},
                                   std::pair{TwinLines.substr(Break + 2), GluedLines.substr(GluedBreak + 2)}})
      for (size_t At = Notes.find("(\"" + From + "\")"); At != std::string::npos; At = Notes.find("(\"" + From + "\")"))
        Notes.replace(At + 2, From.size(), To);
    EXPECT_EQ(SurveyReadNotes(G), Notes);
  }
  TSurveyRecords Records;
  Read(Cases[0].Glued, Records);
  for (const TSurveyRecord& R : Records) {
    EXPECT_EQ(R[Slot::AX], -500);
    EXPECT_EQ(R[Slot::MX], -5);
    EXPECT_NE(R[Slot::Rho], NoDataValue);
  }
  std::remove(Name.c_str());
}

// Receiver lines that said "not fixed" in other words ("MN(not fixed)=",
// "fix=no", "fixed: no", "nicht fix") set the flag: 104.66 and 96.78 ohm m
// where the offsets give 100, and the notes quoted only "no" or "nicht" as
// not read. A negation anywhere among the line's words, in English or
// German, now leaves the receivers offsets; where words about the kind were
// read beside others that were not, the notes say which kind was taken.
TEST(SurveyFile, AReceiverLineNegatedAnywhereInItsWordsIsOffsets) {
  TFakeHost Host;
  for (const char* File : {"survey-receiver-negations-bracketed.dat", "survey-receiver-nicht-fix.dat"}) {
    SCOPED_TRACE(File);
    TSurveyRecords Records;
    const TSurveyLoadResult R = LoadSurveyFile(DataFile(File), Records, Host);
    ASSERT_GE(Records.size(), 2u);
    EXPECT_FALSE(R.FixedReceivers);
    EXPECT_EQ(SurveyReadNotes(R), "");
    for (size_t I = 0; I < Records.size(); ++I) {
      EXPECT_EQ(Records[I][Slot::ReceiverFix], 0.0) << "record " << I;
      EXPECT_NEAR(Records[I][Slot::Rho], 100, 0.5) << "record " << I;
    }
  }

  const std::string Name = TestTempPath("survey_negated_words.dat");
  const auto Read = [&](const std::string& Receiver, TSurveyRecords& Records) {
    WriteAllText(Name, "Line Station X Y Field\r\nab -500 0 500 0 0.001\r\n" + Receiver +
                           "\r\n1 20 -100 0 0.0012\r\n1 30 -50 0 0.0011\r\n");
    return LoadSurveyFile(Name, Records, Host);
  };
  TSurveyRecords Offsets, Absolute;
  Read("mn -105 0 -95 0", Offsets);
  Read("mn -105 0 -95 0 fix", Absolute);
  ASSERT_NE(Offsets[0][Slot::Rho], Absolute[0][Slot::Rho]);
  const std::string Line = "Line 3 (\"";
  const std::string Kept = " after the numbers of its receiver geometry: that was not read, the numbers stand";
  const std::string AsOffsets = "; its receiver coordinates were taken as offsets from the stations, not as absolute "
                                "(\"fix\").";
  const std::string AsAbsolute = "; its receiver coordinates were taken as absolute (\"fix\"), not as offsets from "
                                 "the stations.";
  const struct {
    const char* Receiver;
    bool Fixed;
    std::string Notes;  // all of them
  } Cases[] = {
      {"MN(no fix)= -105 0 -95 0", false, ""},
      {"Mn(Not Fixed): -105 0 -95 0", false, ""},
      {"mn -105 0 -95 0 fix=0", false, ""},
      {"mn -105 0 -95 0 FIX = FALSE", false, ""},
      {"mn -105 0 -95 0 fixed: 0", false, ""},
      {"mn -105 0 -95 0 fixed (no)", false, ""},
      {"mn -105 0 -95 0 fix not", false, ""},
      {"mn -105 0 -95 0 isn't fixed", false, ""},
      {"mn -105 0 -95 0 ungefixt", false, ""},
      {"mn -105 0 -95 0 Nicht fixiert", false, ""},
      {"mn -105 0 -95 0 kein Fix", false, ""},
      {"mn -105 0 -95 0 fix: nein", false, ""},
      {"mn -105 0 -95 0 fixiert", true, ""},
      {"mn -105 0 -95 0 fix=yes", true, ""},
      // Words read beside words that were not: the kind taken is said.
      {"mn -105 0 -95 0 not yet fixed", false,
       Line + "mn -105 0 -95 0 not yet fixed\") holds \"yet\"" + Kept + AsOffsets},
      {"mn -105 0 -95 0 fix, Nord", true, Line + "mn -105 0 -95 0 fix, Nord\") holds \"Nord\"" + Kept + AsAbsolute},
      {"mn -105 0 -95 0 fixe pas", true, Line + "mn -105 0 -95 0 fixe pas\") holds \"pas\"" + Kept + AsAbsolute},
      // A word not about the kind says nothing of it: the line is read as
      // without it.
      {"mn -105 0 -95 0 fest", false, Line + "mn -105 0 -95 0 fest\") holds \"fest\"" + Kept + "."},
      {"mn -105 0 -95 0 no", false, Line + "mn -105 0 -95 0 no\") holds \"no\"" + Kept + "."},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Receiver);
    TSurveyRecords Records;
    const TSurveyLoadResult R = Read(C.Receiver, Records);
    ASSERT_EQ(Records.size(), 2u);
    EXPECT_EQ(SurveyReadNotes(R), C.Notes);
    for (size_t I = 0; I < 2; ++I) {
      EXPECT_EQ(Records[I][Slot::ReceiverFix], C.Fixed ? 1.0 : 0.0) << "record " << I;
      EXPECT_EQ(Records[I][Slot::Rho], (C.Fixed ? Absolute : Offsets)[I][Slot::Rho]) << "record " << I;
    }
  }
  std::remove(Name.c_str());
}

// "NA", "n/a", "null", "none" in the line column each made a line of that
// name, drawn across unrelated stations, without a word: the fixture gave 6
// lines where it has 2. A word tables write for a missing value is no line,
// as "*", "nan" and "-" are, and its records are said to be in none; a name
// that only shares letters with such a word stays a line.
TEST(SurveyFile, MissingValueWordsInTheLineColumnAreNoLine) {
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult R = LoadSurveyFile(DataFile("survey-line-missing-words.dat"), Records, Host);
  ASSERT_EQ(Records.size(), 8u);
  EXPECT_EQ(R.Lines.Names, (arofstrM{"1", "2"}));
  EXPECT_EQ(R.UnassignedCount, 5);
  EXPECT_EQ(SurveyReadNotes(R), "5 record(s) belong to no survey line and are not shown in the plan graphs.");

  const std::string Name = TestTempPath("survey_line_missing_words.dat");
  WriteAllText(Name, "Line Station X Y Field\r\nAB= -500 0 500 0 0.001\r\nMN= -5 0 5 0\r\n"
                     "#N/A 0 -100 100 1e-3\r\n# 0 -100 100 1e-3\r\n(null) 10 -50 100 1e-3\r\n\xE2\x80\x94 20 0 100 1e-3\r\n"
                     "k.A. 30 50 100 1e-3\r\nNord 0 -100 200 1e-3\r\nNAB 10 -50 200 1e-3\r\nn.v. 20 0 200 1e-3\r\n");
  TSurveyRecords Words;
  const TSurveyLoadResult W = LoadSurveyFile(Name, Words, Host);
  ASSERT_EQ(Words.size(), 7u) << SurveyReadNotes(W);
  EXPECT_EQ(W.Lines.Names, (arofstrM{"Nord", "NAB"}));
  EXPECT_EQ(W.UnassignedCount, 5);
  EXPECT_EQ(SurveyReadNotes(W), "5 record(s) belong to no survey line and are not shown in the plan graphs.");
  std::remove(Name.c_str());
}

// Rows whose line is "Summit" or "Tab" were taken as receiver and source
// lines for the letters "m" and "ab" in them: 8 of 16 records vanished and 4
// more lost their resistivity. A row of a record's shape whose first word
// only holds a keyword's letters inside a longer word is a record; a
// keyword line keeps its keyword at the start.
TEST(SurveyFile, RowsWhoseLineNameHoldsAKeywordsLettersAreRecords) {
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult R = LoadSurveyFile(DataFile("survey-line-words-holding-keywords.dat"), Records, Host);
  ASSERT_EQ(Records.size(), 16u);
  EXPECT_EQ(R.Lines.Names, (arofstrM{"East", "Summit", "Tab", "West"}));
  EXPECT_EQ(R.FailedCount, 0);
  EXPECT_EQ(SurveyReadNotes(R), "");
  for (const TSurveyRecord& Rec : Records) {
    EXPECT_EQ(Rec[Slot::AX], -500);
    EXPECT_EQ(Rec[Slot::MX], -5);
    EXPECT_EQ(Rec[Slot::NX], 5);
  }

  // The same rows under keyword lines of every form, and a line name
  // first in a row of another column order.
  const std::string Name = TestTempPath("survey_line_keyword_letters.dat");
  WriteAllText(Name, "Line Station X Y Field\r\nab: -500 0 500 0 0.001\r\nMN(fix)= -105 100 -95 100\r\n"
                     "Lab 0 -100 100 1.3e-3\r\nMain 10 -50 100 1.2e-3\r\nmn: -5 0 5 0\r\n"
                     "Summit 0 -100 200 1.1e-3\r\nAbcde 10 -50 200 1.0e-3\r\nM-line 20 0 200 1.0e-3\r\n");
  TSurveyRecords Mixed;
  const TSurveyLoadResult M = LoadSurveyFile(Name, Mixed, Host);
  ASSERT_EQ(Mixed.size(), 5u);
  EXPECT_EQ(M.Lines.Names, (arofstrM{"Lab", "Main", "Summit", "Abcde", "M-line"}));
  EXPECT_EQ(Mixed[1][Slot::ReceiverFix], 1.0);
  EXPECT_EQ(Mixed[2][Slot::ReceiverFix], 0.0);
  EXPECT_EQ(Mixed[3][Slot::MX], -5);
  EXPECT_EQ(SurveyReadNotes(M), "");
  std::remove(Name.c_str());
}

// "AB-500 0 500 0 0.001" and "MN-5 0 5 0" became a line "AB-500" and a row
// of the wrong field count: no record had a resistivity, and nothing was
// said of the geometry. A keyword with a number's sign typed against it is
// that geometry line, read as its twin with a blank; one with digits typed
// against it too where it is no record's row ("m1" naming a line stays
// one); one whose numbers cannot be read is said as a geometry line.
TEST(SurveyFile, AKeywordWithASignTypedAgainstItIsItsGeometryLine) {
  const struct {
    const char* Glued;
    const char* Twin;
  } Cases[] = {
      {"AB-500 0 500 0 0.001\r\nMN-5 0 5 0", "AB -500 0 500 0 0.001\r\nMN -5 0 5 0"},
      {"ab\xE2\x88\x92" "500 0 500 0 0.001\r\nmn\xE2\x88\x92" "5 0 5 0", "ab -500 0 500 0 0.001\r\nmn -5 0 5 0"},
      {"ABCD-500 -50 500 -50 500 50 -500 50 0.001\r\nMNOP-5 -5 5 -5 5 5 -5 5",
       "ABCD -500 -50 500 -50 500 50 -500 50 0.001\r\nMNOP -5 -5 5 -5 5 5 -5 5"},
      {"AB-500 0 500 0 0.001\r\nM+5 0", "AB -500 0 500 0 0.001\r\nM 5 0"},
      {"AB-500 0 500 0 0.001\r\nMN5 0 15 0 fix", "AB -500 0 500 0 0.001\r\nMN 5 0 15 0 fix"},
  };
  const std::string Name = TestTempPath("survey_keyword_sign.dat");
  const auto Read = [&Name](const std::string& Geometry, TSurveyRecords& Records) {
    WriteAllText(Name, "Line Station X Y Field\r\n" + Geometry +
                           "\r\n1 0 -200 100 1.825285179788e-03\r\n1 10 -160 100 1.569018924643e-03\r\n");
    TFakeHost Host;
    return LoadSurveyFile(Name, Records, Host);
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Glued);
    TSurveyRecords Glued, Twin;
    const TSurveyLoadResult G = Read(C.Glued, Glued);
    ASSERT_EQ(Glued.size(), 2u);
    const TSurveyLoadResult T = Read(C.Twin, Twin);
    EXPECT_TRUE(Glued == Twin);
    EXPECT_EQ(G.FailedCount, 0);
    EXPECT_EQ(SurveyReadNotes(G), SurveyReadNotes(T));
    EXPECT_EQ(SurveyReadNotes(G).find("geometry"), std::string::npos) << SurveyReadNotes(G);
  }
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult F = LoadSurveyFile(DataFile("survey-ab-sign-no-equals.dat"), Records, Host);
  ASSERT_EQ(Records.size(), 5u);
  EXPECT_EQ(F.Lines.Names, (arofstrM{"1"}));
  EXPECT_EQ(F.FailedCount, 0);
  EXPECT_EQ(SurveyReadNotes(F), "");
  EXPECT_NEAR(Records[0][Slot::Rho], 100, 0.5);

  TSurveyRecords Voided;
  const TSurveyLoadResult V = Read("AB-500 0 500 0 0.001\r\nMN-5 0 5 O", Voided);
  ASSERT_EQ(Voided.size(), 2u);
  EXPECT_EQ(SurveyReadNotes(V), "Line 3 (\"MN-5 0 5 O\") holds \"O\", which is not a number: its receiver geometry "
                                "was left empty, so the 2 record(s) under it have no apparent resistivity.");
  std::remove(Name.c_str());
}

// A source line without its frequency, or a receiver line of one number
// outside an "alongline" file ("M: -5,0", the comma read as a decimal
// point), gave its records no resistivity with nothing said of the line.
TEST(SurveyFile, AnElectrodeLineOfTooFewNumbersIsSaid) {
  const struct {
    const char* Geometry;
    const char* Notes;
  } Cases[] = {
      {"AB= -500 0 500 0\r\nMN= -5 0 5 0",
       "Line 2 (\"AB= -500 0 500 0\") has 4 numbers, fewer than its source geometry takes (5).\n"
       "2 record(s) have no apparent resistivity: their geometry cannot be computed."},
      {"AB= -500 0 500 0 0.001\r\nM: -5,0",
       "Line 3 (\"M: -5,0\") has 1 number, fewer than its receiver geometry takes (2, 4 or 8).\n"
       "2 record(s) have no apparent resistivity: their geometry cannot be computed."},
      {"ABCD= -500 -50 500 -50 500 50 -500 50\r\nMN= -5 0 5 0",
       "Line 2 (\"ABCD= -500 -50 500 -50 500 50 -500 50\") has 8 numbers, fewer than its source geometry takes "
       "(9).\n2 record(s) have no apparent resistivity: their geometry cannot be computed."},
      // The spacing alone is a receiver's in an "alongline" file.
      {"alongline\r\nAB= -500 0 500 0 0.001\r\nM 10", ""},
  };
  const std::string Name = TestTempPath("survey_too_few_numbers.dat");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Geometry);
    WriteAllText(Name, std::string("Line Station X Y Field\r\n") + C.Geometry +
                           "\r\n1 0 -100 0 1.3e-3\r\n1 10 -50 0 1.2e-3\r\n");
    TFakeHost Host;
    TSurveyRecords Records;
    const TSurveyLoadResult R = LoadSurveyFile(Name, Records, Host);
    ASSERT_EQ(Records.size(), 2u);
    EXPECT_EQ(SurveyReadNotes(R), C.Notes);
  }
  std::remove(Name.c_str());
}

// A file without a line column goes to the line editor: its receiver words,
// glued keywords and line-like rows are read by the same rules first.
TEST(SurveyFile, TheWordRulesHoldForAFileTheLineEditorGroups) {
  const std::string Name = TestTempPath("survey_words_editor.dat");
  WriteAllText(Name, "Station X Y Field\r\nAB-500 0 500 0 0.001\r\nMN(not fixed)= -105 0 -95 0\r\n"
                     "20 -100 0 0.0012\r\nMN= -105 0 -95 0 nicht fix\r\n30 -50 0 0.0011\r\n");
  TFakeHost Host;
  Host.Editor = [](std::vector<TLineEditorPoint>& Points, std::vector<TLineEditorLine>& Lines) {
    TLineEditorLine L{"1", {}, {}};
    for (size_t J = 0; J < Points.size(); ++J) {
      L.PointIndexes.push_back(static_cast<Integer>(J));
      L.Positions.push_back(Points[J].X);
    }
    Lines = {L};
    return true;
  };
  TSurveyRecords Records, Twin;
  const TSurveyLoadResult R = LoadSurveyFile(Name, Records, Host);
  EXPECT_EQ(Host.EditorCalls, 1);
  ASSERT_EQ(Records.size(), 2u);
  EXPECT_EQ(SurveyReadNotes(R), "");
  WriteAllText(Name, "Line Station X Y Field\r\nab -500 0 500 0 0.001\r\nmn -105 0 -95 0\r\n"
                     "1 20 -100 0 0.0012\r\n1 30 -50 0 0.0011\r\n");
  LoadSurveyFile(Name, Twin, Host);
  for (size_t I = 0; I < 2; ++I) {
    EXPECT_EQ(Records[I][Slot::ReceiverFix], 0.0) << "record " << I;
    EXPECT_EQ(Records[I][Slot::Rho], Twin[I][Slot::Rho]) << "record " << I;
  }
  std::remove(Name.c_str());
}

// A receiver line that lost a number ("MN= -5 0 5") was taken as M alone, the
// 5 said as a word after the numbers: 0.244 ohm m where the four numbers give
// 56.47. A count of numbers that no receiver has gives the line no geometry,
// and the notes say so.
TEST(SurveyFile, AReceiverLineThatLostANumberIsVoidedAndSaid) {
  TFakeHost Host;
  TSurveyRecords Records, Twin;
  const TSurveyLoadResult R = LoadSurveyFile(DataFile("survey-mn-three-numbers.dat"), Records, Host);
  ASSERT_EQ(Records.size(), 20u);
  for (const TSurveyRecord& Rec : Records) EXPECT_EQ(Rec[Slot::Rho], NoDataValue);
  EXPECT_EQ(R.FailedCount, 20);
  EXPECT_EQ(SurveyReadNotes(R),
            "Line 3 (\"MN= -5 0 5\") holds 3 numbers, which fit no receiver (it takes 2, 4 or 8): its receiver "
            "geometry was left empty, so the 20 record(s) under it have no apparent resistivity.");
  std::string Text = ReadAllText(DataFile("survey-mn-three-numbers.dat"));
  Text.replace(Text.find("MN= -5 0 5"), 10, "MN= -5 0 5 0");
  const std::string Name = TestTempPath("survey_mn_four_numbers.dat");
  WriteAllText(Name, Text);
  LoadSurveyFile(Name, Twin, Host);
  ASSERT_EQ(Twin.size(), 20u);
  EXPECT_NEAR(Twin[3][Slot::Rho], 56.47, 0.005);
  std::remove(Name.c_str());
}

// A station or a user's value that is no number ("NaN", "inf", "0x10",
// "1e309") was read as empty without a word, where the value column of a
// survey says so: both are said the same way, with their count and first line.
TEST(SurveyFile, AStationOrUserValueThatIsNoNumberIsSaidAsTheValueColumnIs) {
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult Station = LoadSurveyFile(DataFile("survey-station-nan.dat"), Records, Host);
  ASSERT_EQ(Records.size(), 4u);
  EXPECT_NE(SurveyReadNotes(Station).find("1 record(s) have no number in the station column \"Station\": they are "
                                          "put at the end of their line (first: line 3)."),
            std::string::npos)
      << SurveyReadNotes(Station);
  ASSERT_EQ(Station.Lines.Points.size(), 1u);
  EXPECT_EQ(Records[static_cast<size_t>(Station.Lines.Points[0].back().RecordIndex)][Slot::East], 110);

  const TSurveyLoadResult User = LoadSurveyFile(DataFile("survey-user-column-nan.dat"), Records, Host);
  ASSERT_EQ(Records.size(), 6u);
  EXPECT_EQ(SurveyReadNotes(User),
            "6 record(s) have no number in the value column \"SP_User_Data\": they have no value to show (first: line "
            "2).");

  const std::string Name = TestTempPath("survey_no_numbers.dat");
  const struct {
    const char* Header;
    const char* Rows;
    const char* Notes;  // all the notes
  } Cases[] = {
      {"Line Station X Y Data_User", "1 0 1 1 5\r\n1 inf 2 1 6\r\n1 0x10 3 1 1e309\r\n1 1e309 4 1 -inf\r\n",
       "3 record(s) have no number in the station column \"Station\": they are put at the end of their line (first: "
       "line 3).\n2 record(s) have no number in the value column \"Data_User\": they have no value to show (first: "
       "line 4)."},
      // The numbers as ever: a comma for the point, the minus of a word processor.
      {"Line Station X Y Data_User", "1 0,5 1 1 5\r\n1 \xE2\x88\x92" "1 2 1 -6,5\r\n", ""},
      // A resistivity that is no number is computed as if the file had none.
      {"Line Station X Y Field ro_a", "AB= 0 0 10 0 8\r\n1 0 1 1 1e-3 5\r\n1 1 2 1 1e-3 inf\r\n",
       "1 record(s) have no number in the column \"ro_a\": their apparent resistivity is computed from their geometry "
       "(first: line 4)."},
      // A survey's value that is no number cannot give a resistivity either.
      {"Line Station X Y Field", "1 0 1 1 nan\r\n1 NaN 2 1 1e-3\r\n",
       "1 record(s) have no number in the station column \"Station\": they are put at the end of their line (first: "
       "line 3).\n1 record(s) have no number in the value column \"Field\": their apparent resistivity cannot be "
       "computed (first: line 2)."},
  };
  for (const auto& C : Cases) {
    WriteAllText(Name, std::string(C.Header) + "\r\n" + C.Rows);
    TSurveyRecords Rs;
    const TSurveyLoadResult R = LoadSurveyFile(Name, Rs, Host);
    const std::string Notes = SurveyReadNotes(R);
    EXPECT_EQ(Notes.substr(0, Notes.find("\n", std::strlen(C.Notes))), C.Notes) << C.Header << "\n" << C.Rows;
  }
  std::remove(Name.c_str());
}

// Geometry lines with their keyword standing alone are geometry, however
// many fields they have: the program's own saved file ("AB=" with five
// numbers under a six-column header) opens without a word.
TEST(SurveyFile, KeywordGeometryWithADataRowsFieldCountIsNoWarning) {
  const std::string Name = TestTempPath("survey_keyword_geometry.dat");
  WriteAllText(Name,
               "Line Station East North Field  ro_a\r\n"
               "AB= -500 0 500 0 4\r\n"
               "MN 0 0 10 0 fix\r\n"
               "1 1 100 50 2e-3 12\r\n"
               "abcd: 0 0 1 0 1 1 0 1 4\r\n"
               "M: 1 2 3 4 5 6\r\n"
               "1 2 110 50 2e-3 12\r\n");
  TFakeHost Host;
  TSurveyRecords Records;
  const TSurveyLoadResult R = LoadSurveyFile(Name, Records, Host);
  EXPECT_EQ(Records.size(), 2u);
  EXPECT_EQ(R.GeometryLikeRows.Count, 0);
  EXPECT_EQ(SurveyReadNotes(R).find("as many fields as a data row"), std::string::npos) << SurveyReadNotes(R);
  for (const char* Word : {"ab=", "abcd:", "m", "mn", "mnop", "  mn: 1", "ab==", "m 0 0 fix", "ab=-500 0 500 0 1",
                           "mn:5 0"})
    EXPECT_TRUE(IsGeometryKeyword(Word)) << Word;
  for (const char* Word : {"main", "mline 1", "abc", "ab1", "", "x ab", "ab1=5"})
    EXPECT_FALSE(IsGeometryKeyword(Word)) << Word;
  std::remove(Name.c_str());
}

TEST(SurveyFile, AFileWithoutDataRowsIsRefusedNamingItAndWhy) {
  const std::string Name = TestTempPath("survey_header_only.dat");
  for (const char* Text : {"Line Station East North Field\r\n", "Line Station East North Field\r\n1 2 3\r\n"}) {
    WriteAllText(Name, Text);
    TFakeHost Host;
    TSurveyRecords Records;
    try {
      LoadSurveyFile(Name, Records, Host);
      ADD_FAILURE() << "no error for " << Text;
    } catch (const EConvertError& E) {
      EXPECT_NE(E.Message().find(Name + ": no data rows were read"), std::string::npos) << E.Message();
    }
  }
  std::remove(Name.c_str());
}

TEST(SurveyFile, MissingColumnsAreNamed) {
  const struct {
    const char* Content;
    const char* Missing;
  } Cases[] = {
      {"Line Station X Field\n1 1 0 1e-3\n", "has no north column"},
      {"Line Station East North\n1 1 0 0\n", "has no value column"},
      {"", "has no east, north, value column"},
  };
  const std::string Path = ::testing::TempDir() + "survey_missing_columns.dat";
  for (const auto& C : Cases) {
    WriteAllText(Path, C.Content);
    TFakeHost Host;
    TSurveyRecords Records{NewSurveyRecord()};
    try {
      LoadSurveyFile(Path, Records, Host);
      ADD_FAILURE() << "no error for \"" << C.Content << "\"";
    } catch (const EConvertError& E) {
      EXPECT_NE(std::string(E.Message()).find(C.Missing), std::string::npos) << E.Message();
      EXPECT_NE(std::string(E.Message()).find(Path), std::string::npos) << E.Message();
    }
    EXPECT_TRUE(Records.empty());
  }
  std::remove(Path.c_str());
}

// A file saved as UTF-16 (or UTF-32) is refused saying so and which forms
// are read, not by quoting its header as garbled bytes; UTF-8 with its byte
// order mark and one-byte text are read.
TEST(SurveyFile, AUtf16FileIsRefusedSayingWhatItIsAndWhatIsRead) {
  const std::string Path = TestTempPath("survey_utf16.dat");
  const std::string Text = "Line Station East North Field\r\n1 1 0 0 1e-3\r\n";
  const auto Wide = [&](const std::string& Mark, bool BigEndian, size_t Width) {
    std::string Out = Mark;
    for (const char C : Text) {
      std::string Unit(Width, '\0');
      Unit[BigEndian ? Width - 1 : 0] = C;
      Out += Unit;
    }
    return Out;
  };
  const struct {
    std::string Bytes;
    const char* Form;
  } Cases[] = {
      {Wide("\xFF\xFE", false, 2), "UTF-16 (little-endian)"},
      {Wide("\xFE\xFF", true, 2), "UTF-16 (big-endian)"},
      {Wide("", false, 2), "UTF-16 (little-endian)"},  // no byte order mark
      {Wide("", true, 2), "UTF-16 (big-endian)"},
      {Wide(std::string("\xFF\xFE\0\0", 4), false, 4), "UTF-32 (little-endian)"},
  };
  for (const auto& C : Cases) {
    WriteAllText(Path, C.Bytes);
    TFakeHost Host;
    TSurveyRecords Records;
    try {
      LoadSurveyFile(Path, Records, Host);
      ADD_FAILURE() << C.Form << " read";
    } catch (const EConvertError& E) {
      EXPECT_NE(E.Message().find(Path + ": the file is " + C.Form + " text"), std::string::npos) << E.Message();
      EXPECT_NE(E.Message().find("read as ASCII, UTF-8"), std::string::npos) << E.Message();
      EXPECT_EQ(E.Message().find("header line"), std::string::npos) << E.Message();
    }
    EXPECT_TRUE(Records.empty());
  }
  for (const std::string& Bytes : {"\xEF\xBB\xBF" + Text, std::string("Line Station East North Field\r\n# Me\xDF\x66\xE4ld\r\n1 1 0 0 1e-3\r\n")}) {
    WriteAllText(Path, Bytes);
    TFakeHost Host;
    TSurveyRecords Records;
    EXPECT_EQ(ReadSurveyRows(Path, Records, Host).Header.ValueColumn, 4);
    EXPECT_EQ(Records.size(), 1u);
  }
  std::remove(Path.c_str());
}

TEST(SurveyFile, MissingFileRaisesTheRunTimeMessage) {
  TFakeHost Host;
  TSurveyRecords Records{NewSurveyRecord()};
  try {
    LoadSurveyFile(DataFile("no_such_file.dat"), Records, Host);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& E) {
    EXPECT_NE(std::string(E.Message()).find("File not found"), std::string::npos) << E.Message();
  }
  EXPECT_TRUE(Records.empty());
}

TEST(SurveyFile, ProgressEvery99Records) {
  std::string Text = "line east north data_user\n";
  for (Integer I = 0; I < 200; ++I) Text += "1 " + std::to_string(I) + " 0 1\n";
  const std::string Path = ::testing::TempDir() + "survey_progress.dat";
  WriteAllText(Path, Text);
  TFakeHost Host;
  TSurveyRecords Records;
  LoadSurveyFile(Path, Records, Host);
  std::remove(Path.c_str());
  // Every 99th record on the way, then the number read when the reading ends.
  const std::vector<std::string> First(Host.Texts.begin(), Host.Texts.begin() + 4);
  EXPECT_EQ(First, (std::vector<std::string>{"1 records loaded", "100 records loaded",
                                             "199 records loaded", "200 records loaded"}));
  EXPECT_EQ(Host.Texts[4], "Sorting...");
  // A count the steps reach last is not said twice.
  for (const Integer Rows : {1, 199, 399}) {
    std::string Short = "line east north data_user\n";
    for (Integer I = 0; I < Rows; ++I) Short += "1 " + std::to_string(I) + " 0 1\n";
    WriteAllText(Path, Short);
    TFakeHost Again;
    TSurveyRecords Read;
    LoadSurveyFile(Path, Read, Again);
    std::remove(Path.c_str());
    const auto Sorting = std::find(Again.Texts.begin(), Again.Texts.end(), "Sorting...");
    ASSERT_NE(Sorting, Again.Texts.begin()) << Rows;
    EXPECT_EQ(*(Sorting - 1), std::to_string(Rows) + " records loaded");
    EXPECT_EQ(std::count(Again.Texts.begin(), Sorting, std::to_string(Rows) + " records loaded"), 1) << Rows;
  }
}

// Lines are cut at LF, CR LF and CR wherever the file's bytes are read in
// pieces: a CR LF split between two reads, a line longer than a read, a byte
// order mark. A line number that drifts shows in the zero reading's line.
TEST(SurveyFile, LineEndsAcrossTheReadsOfALargeFile) {
  const std::string Path = TestTempPath("survey_read_pieces.dat");
  for (const bool LongNote : {false, true}) {
    // Rows of 11 bytes: one of the 11 header lengths puts a CR LF across
    // every boundary of the reads.
    for (Integer Pad = 0; Pad < 11; ++Pad) {
      std::string Text = "\xEF\xBB\xBFx y data_user" + std::string(static_cast<size_t>(Pad), ' ') + "\r\n";
      if (LongNote) Text += "# " + std::string(size_t{3} << 20, 'a') + "\r";
      constexpr Integer Rows = 100000;
      for (Integer I = 0; I < Rows; ++I) Text += I % 2 ? "12 345 6\r\n" : "78 9 1234\r\n";
      Text += "1 1 0\n";
      WriteAllText(Path, Text);
      TFakeHost Host;
      TSurveyRecords Records;
      const TSurveyFileInfo Info = ReadSurveyRows(Path, Records, Host);
      ASSERT_EQ(Records.size(), static_cast<size_t>(Rows)) << Pad << LongNote;
      EXPECT_TRUE(Info.Header.UserData);
      EXPECT_EQ(Records.back()[Slot::Value], 6);
      EXPECT_EQ(Records[Rows - 2][Slot::East], 78);
      // Every row whole, also those across a read.
      Integer Wrong = 0;
      for (Integer I = 0; I + 1 < Rows; ++I) {
        const TSurveyRecordView R = Records[static_cast<size_t>(I)];
        const bool Odd = I % 2;
        Wrong += R[Slot::East] != (Odd ? 12 : 78) || R[Slot::North] != (Odd ? 345 : 9) ||
                 R[Slot::Value] != (Odd ? 6 : 1234);
      }
      EXPECT_EQ(Wrong, 0) << Pad << LongNote;
      EXPECT_EQ(Info.WrongFieldCount.Count, 0) << Pad << LongNote;
      EXPECT_EQ(Info.NoReading.FirstLine, Rows + (LongNote ? 3 : 2)) << Pad << LongNote;
    }
  }
  std::remove(Path.c_str());
}

// The same lines ended by LF, CR LF, CR alone (old Mac text, some
// instruments' exports) or a mix of the three give the same records and the
// same line numbers, also with a line end on either side of the first
// read's end (1 MiB): a CR as its last byte, a CR LF split by it, a CR as
// the next read's first byte.
TEST(SurveyFile, LfCrLfAndCrLineEndsGiveTheSameRecords) {
  const std::string Path = TestTempPath("survey_line_ends.dat");
  constexpr size_t FirstRead = size_t{1} << 20;
  const auto Read = [&](const std::string& Text, TSurveyRecords& Records) {
    WriteAllText(Path, Text);
    TFakeHost Host;
    return ReadSurveyRows(Path, Records, Host);
  };
  for (const Integer Shift : {-2, -1, 0, 1}) {
    std::vector<std::string> Lines = {"Line Station East North Field", ""};
    Lines.push_back("AB= -10 0 10 0 2,5");
    Lines.push_back("MN= -1 0 1 0");
    for (Integer I = 0; I < 3000; ++I) {
      if (I == 1500) Lines.push_back("1 2 3");                // another field count
      if (I == 2000) Lines.push_back("1 2000 0 0 0");         // no reading
      Lines.push_back(std::to_string(I / 100) + " " + std::to_string(I) + " " + std::to_string(I % 100) +
                      ".5 7 " + std::to_string(1 + I % 9) + "E-3");
    }
    const auto Joined = [&](Integer Style) {  // 0 LF, 1 CR LF, 2 CR, 3 the three in turn
      const char* const Ends[] = {"\n", "\r\n", "\r"};
      const auto End = [&](size_t I) { return std::string(Ends[Style < 3 ? Style : Integer(I % 3)]); };
      // Line 2, a note, ends where the first read ends (moved by Shift).
      std::string Text = Lines[0] + End(0);
      Text += "# " + std::string(FirstRead - 1 + static_cast<size_t>(Shift) - Text.size() - 2, 'N') + End(1);
      for (size_t I = 2; I < Lines.size(); ++I) Text += Lines[I] + End(I);
      return Text;
    };
    TSurveyRecords Lf;
    const TSurveyFileInfo LfInfo = Read(Joined(0), Lf);
    ASSERT_EQ(Lf.size(), 3000u);
    EXPECT_EQ(LfInfo.NoReading.FirstLine, 2006);
    EXPECT_EQ(LfInfo.WrongFieldCount.FirstLine, 1505);
    EXPECT_DOUBLE_EQ(Lf[2999][Slot::Value], 3e-3);
    for (const Integer Style : {1, 2, 3}) {
      const std::string Text = Joined(Style);
      if (Style == 2) {
        EXPECT_EQ(Text[FirstRead - 1 + static_cast<size_t>(Shift)], '\r') << Shift;
      }
      TSurveyRecords Records;
      const TSurveyFileInfo Info = Read(Text, Records);
      EXPECT_TRUE(Records == Lf) << "style " << Style << ", shift " << Shift;
      EXPECT_EQ(Info.NoReading.FirstLine, LfInfo.NoReading.FirstLine) << Style << " " << Shift;
      EXPECT_EQ(Info.WrongFieldCount.FirstLine, LfInfo.WrongFieldCount.FirstLine) << Style << " " << Shift;
    }
  }
  std::remove(Path.c_str());
}

// Finding the lines' ends looks at each byte a few times, whatever ends the
// lines: a file of CR-only lines once cost the rest of its read block for
// every line (100,000 stations 10 s against 0.23 s with LF).
TEST(SurveyFile, FindingLineEndsCostsAboutTheFileWhateverEndsTheLines) {
  const std::string Path = TestTempPath("survey_line_end_cost.dat");
  std::string Rows;
  for (Integer I = 0; I < 20000; ++I)
    Rows += std::to_string(I / 1000) + " " + std::to_string(I) + " " + std::to_string(I % 1000) + " 5 1E-3|";
  for (const char* End : {"\n", "\r\n", "\r"}) {
    std::string Text = "Line Station East North Field|AB 0 0 1 0 1|M 0 0 1 0|" + Rows;
    for (char& C : Text)
      if (C == '|') C = End[0];
    if (End[1]) {
      std::string Pairs;
      for (char C : Text) Pairs += C == '\r' ? std::string("\r\n") : std::string(1, C);
      Text = Pairs;
    }
    WriteAllText(Path, Text);
    TFakeHost Host;
    TSurveyRecords Records;
    const Int64 Before = SurveyLineBytesScanned();
    ReadSurveyRows(Path, Records, Host);
    const Int64 Scanned = SurveyLineBytesScanned() - Before;
    EXPECT_EQ(Records.size(), 20000u);
    EXPECT_LE(Scanned, 5 * static_cast<Int64>(Text.size()))
        << "ends " << (End[1] ? "CR LF" : End[0] == '\r' ? "CR" : "LF") << ": " << Scanned << " bytes looked at for "
        << Text.size();
  }
  std::remove(Path.c_str());
}

// Rows are read in batches by several workers: geometry lines, rows with
// another field count and rows without a reading anywhere in the batches
// give the same records and notes as one worker, and each record takes the
// geometry of the lines above it.
TEST(SurveyFile, WorkersReadTheSameRecordsAsOne) {
  const std::string Path = TestTempPath("survey_workers.dat");
  std::string Text = "line station east north field\n";
  for (Integer I = 0; I < 90000; ++I) {
    if (I % 7000 == 0) Text += "AB= " + std::to_string(-I) + " 0 " + std::to_string(I + 100) + " 0 2,5\n";
    if (I % 11000 == 5) Text += "MN= -" + std::to_string(1 + I % 13) + " 0 5 0\n";
    if (I % 9973 == 17) Text += "1 2 3\n";
    if (I % 5003 == 3) Text += "1 " + std::to_string(I) + " 0 0 0\n";
    Text += std::to_string(I / 1000) + " " + std::to_string(I) + " " + std::to_string(I % 1000) + ".5 " +
            std::to_string(I / 1000 * 10) + " " + std::to_string(1 + I % 17) + "e-4\n";
  }
  WriteAllText(Path, Text);
  TFakeHost OneHost, ManyHost;
  TSurveyRecords One, Many;
  const TSurveyFileInfo A = ReadSurveyRows(Path, One, OneHost, 1);
  const TSurveyFileInfo B = ReadSurveyRows(Path, Many, ManyHost, 4);
  std::remove(Path.c_str());
  ASSERT_EQ(One.size(), 90000u);
  EXPECT_TRUE(One == Many);
  EXPECT_EQ(OneHost.Texts, ManyHost.Texts);
  EXPECT_EQ(A.WrongFieldCount.Count, B.WrongFieldCount.Count);
  EXPECT_EQ(A.WrongFieldCount.FirstLine, B.WrongFieldCount.FirstLine);
  EXPECT_EQ(A.NoReading.Count, 18);
  EXPECT_EQ(B.NoReading.FirstLine, A.NoReading.FirstLine);
  EXPECT_EQ(A.WrongFieldCount.Count, 10);
  // Record 63000 follows the tenth "AB=" line, record 62999 the ninth.
  EXPECT_EQ(Many[63000][Slot::AX], -63000);
  EXPECT_EQ(Many[62999][Slot::AX], -56000);
  EXPECT_EQ(Many[62999][Slot::MX], -(1 + 55005 % 13));
  EXPECT_EQ(Many[62999][Slot::Frequency], 2.5);
  // A record early in the third batch takes the geometry of lines read in the second.
  EXPECT_EQ(Many[65536][Slot::AX], -63000);
  EXPECT_EQ(Many[65536][Slot::MX], -(1 + 55005 % 13));
}

// The whole open on one worker and on four, over a file large enough for
// every pass to share its work: rows read in batches, geometry that changes
// between them, lines without a station column chained by nearest
// neighbours, and resistivities computed. Records, lines and progress texts
// are the same.
TEST(SurveyFile, AnOpenGivesTheSameOnOneWorkerAndOnFour) {
  const std::string Path = TestTempPath("survey_worker_counts.dat");
  std::string Text = "line east north elevation field\n";
  std::mt19937 Random(11);
  for (Integer I = 0; I < 42000; ++I) {
    if (I % 15000 == 0) Text += "AB= " + std::to_string(-200 - I / 1000) + " 0 200 0 " + std::to_string(4 + I / 15000) + "\n";
    if (I % 20000 == 7) Text += "MN= -5 " + std::to_string(I / 20000) + " 5 0\n";
    const Integer Line = static_cast<Integer>(Random() % 30);
    Text += std::to_string(Line) + " " + std::to_string(static_cast<Integer>(Random() % 100000)) + ".25 " +
            std::to_string(Line * 100 + static_cast<Integer>(Random() % 7)) + " " + std::to_string(I % 5) + " " +
            std::to_string(1 + static_cast<Integer>(Random() % 50)) + "e-5\n";
  }
  WriteAllText(Path, Text);
  TScopeGuard HardwareWorkers([] { SetMachineWorkers(0); });
  TFakeHost OneHost, FourHost;
  TSurveyRecords One, Four;
  SetMachineWorkers(1);
  const TSurveyLoadResult A = LoadSurveyFile(Path, One, OneHost);
  SetMachineWorkers(4);
  const TSurveyLoadResult B = LoadSurveyFile(Path, Four, FourHost);
  std::remove(Path.c_str());
  ASSERT_EQ(One.size(), 42000u);
  EXPECT_TRUE(One == Four);
  EXPECT_EQ(OneHost.Texts, FourHost.Texts);
  EXPECT_EQ(A.Lines.Names, B.Lines.Names);
  ASSERT_EQ(A.Lines.Points.size(), 30u);
  for (size_t I = 0; I < A.Lines.Points.size(); ++I)
    EXPECT_EQ(RecordOrder(A.Lines.Points[I]), RecordOrder(B.Lines.Points[I])) << I;
  EXPECT_EQ(A.FailedCount, B.FailedCount);
  // The geometry of the second "AB=" line reaches the records after it.
  EXPECT_EQ(Four[20000][Slot::Frequency], 5);
  EXPECT_EQ(Four[0][Slot::Frequency], 4);
}

// Opening a file groups the records while they are read, orders each line as
// soon as it is made and stores the "ro_a" resistivities as it reads them:
// the result is the one of the steps taken one after the other over the whole
// table. Lines are interleaved across the batches, stations come in any
// order, unreadable line values join the line within the tolerance of the
// empty value, and a "ro_a" of 0 gives no resistivity.
TEST(SurveyFile, AnOpenGivesWhatTheStepsGiveOneByOne) {
  const std::string Path = TestTempPath("survey_steps.dat");
  for (const bool WithStations : {true, false}) {
    std::string Text = WithStations ? "line station east north field ro_a\n" : "line east north field ro_a\n";
    Text += "AB= -100 0 100 0 8\nMN= -5 0 5 0\n";
    const char* LineValues[] = {"1", "2", "1.000004", "nan", "123456789.000001", "3"};
    // The line each value belongs to: 1.000004 lies within the tolerance of
    // 1, the empty value of "nan" within that of 123456789.000001.
    const auto Kind = [](Double V) { return V == 2 ? 1 : V == 3 ? 3 : V < 2 ? 0 : 2; };
    std::array<size_t, 4> KindCount{};
    std::mt19937 Random(5);
    for (Integer I = 0; I < 80000; ++I) {
      const Integer L = static_cast<Integer>(Random() % 6);
      ++KindCount[static_cast<size_t>(L == 2 ? 0 : L == 3 || L == 4 ? 2 : L == 5 ? 3 : L)];
      const Integer Along = (L == 1 ? 80000 - I : I) / 3;  // line 2 runs backwards, stations repeat
      Text += std::string(LineValues[L]) + " ";
      if (WithStations) Text += std::to_string(Along) + " ";
      Text += std::to_string(Along * 2 + L * 1000) + ".5 " + std::to_string(L * 50 + (I % 3)) + " 1e-3 " +
              (I % 9001 == 0 ? "0" : std::to_string(10 + I % 300)) + "\n";
    }
    WriteAllText(Path, Text);
    TFakeHost OpenHost, StepsHost;
    TSurveyRecords Opened, Stepped;
    const TSurveyLoadResult Result = LoadSurveyFile(Path, Opened, OpenHost);
    ReadSurveyRows(Path, Stepped, StepsHost);
    TSurveyLines Lines = GroupByLineColumn(Stepped);
    OrderStations(Stepped, Lines, WithStations);
    const Integer Failed = ComputeApparentResistivity(Stepped, false);
    ASSERT_EQ(Opened.size(), 80000u);
    EXPECT_TRUE(Opened == Stepped) << WithStations;
    EXPECT_EQ(Result.Lines.Names, Lines.Names);
    ASSERT_EQ(Result.Lines.Points.size(), 4u);
    for (size_t I = 0; I < Lines.Points.size(); ++I) {
      EXPECT_EQ(RecordOrder(Result.Lines.Points[I]), RecordOrder(Lines.Points[I])) << I << " " << WithStations;
      const Integer First = Kind(Opened[static_cast<size_t>(Result.Lines.Points[I][0].RecordIndex)][Slot::Line]);
      for (const TPlanGraphPoint& P : Result.Lines.Points[I])
        ASSERT_EQ(Kind(Opened[static_cast<size_t>(P.RecordIndex)][Slot::Line]), First) << I;
      EXPECT_EQ(Result.Lines.Points[I].size(), KindCount[static_cast<size_t>(First)]) << I;
    }
    EXPECT_EQ(Result.UnassignedCount, 0);
    EXPECT_EQ(Result.FailedCount, Failed);
    // A "ro_a" of 0 is none: those records are computed from their geometry.
    EXPECT_EQ(Failed, 0);
    EXPECT_EQ(Result.ZeroRho.Count, 9);
    EXPECT_EQ(Opened[9001][Slot::RhoColumn], NoDataValue);
    EXPECT_NE(Opened[9001][Slot::Rho], NoDataValue);
    EXPECT_EQ(Opened[9002][Slot::Sigma], 1.0 / Opened[9002][Slot::Rho]);
  }
  std::remove(Path.c_str());
}

// A file that another program still writes: the rows it appends while the
// reader runs are not read, and the reading ends.
TEST(SurveyFile, AFileStillBeingWrittenIsReadToItsSizeAtOpen) {
  const std::string Path = TestTempPath("survey_growing.dat");
  constexpr Integer Rows = 150000;  // more than one read
  std::string Text = "x y data_user\n";
  for (Integer I = 0; I < Rows; ++I) Text += std::to_string(I) + " 5 1.5\n";
  WriteAllText(Path, Text);
  class TWritingHost : public TFakeHost {
  public:
    std::string Path;
    Integer Appends = 0;
    void ProcessMessages() override {
      // Bounded, so that a reader that follows the file still ends.
      if (++Appends > 3000) return;
      std::ofstream Out(Path, std::ios::app | std::ios::binary);
      Out << std::string(1000, '1') << " 7 2.5\n";
    }
  } Host;
  Host.Path = Path;
  TSurveyRecords Records;
  ReadSurveyRows(Path, Records, Host);
  std::remove(Path.c_str());
  EXPECT_GT(Host.Appends, 1000);
  ASSERT_EQ(Records.size(), static_cast<size_t>(Rows));
  EXPECT_EQ(Records.back()[Slot::East], Rows - 1);
}

// Running out of memory while the records are stored: a clear error with the
// file, the line and the records reached, and the memory given back.
TEST(SurveyFile, RunningOutOfMemoryNamesTheFileAndTheLineReached) {
  const std::string Path = TestTempPath("survey_out_of_memory.dat");
  std::string Text = "x y data_user\n# a note\n";
  for (size_t I = 0; I < TSurveyRecords::BlockLength + 100; ++I) Text += "1 2 3\n";
  WriteAllText(Path, Text);
  const size_t Before = TSurveyRecords::StorageInUse();
  TScopeGuard NoLimit([] { TSurveyRecords::SetStorageLimit(0); });
  // Room for one block of records: the file gives each of them an east, a
  // north and a value (its other slots hold one value for all).
  TSurveyRecords::SetStorageLimit(Before + 3 * TSurveyRecords::BlockLength * sizeof(Double));
  TFakeHost Host;
  TSurveyRecords Records;
  try {
    LoadSurveyFile(Path, Records, Host);
    ADD_FAILURE() << "no error";
  } catch (const EOutOfMemory& E) {
    const std::string Expected = "Not enough memory to read " + Path + ": it stopped at line " +
                                 std::to_string(TSurveyRecords::BlockLength + 3) + " after " +
                                 std::to_string(TSurveyRecords::BlockLength) + " records";
    EXPECT_EQ(E.Message(), Expected);
  }
  EXPECT_TRUE(Records.empty());
  EXPECT_EQ(TSurveyRecords::StorageInUse(), Before);
  TSurveyRecords::SetStorageLimit(0);
  LoadSurveyFile(Path, Records, Host);
  std::remove(Path.c_str());
  EXPECT_EQ(Records.size(), TSurveyRecords::BlockLength + 100);
}

// ---- Hand-over to the survey-line editor ----------------------------------------

TEST(SurveyLineEditor, OkAssignsLinesAndPositions) {
  TFakeHost Host;
  Host.Editor = [](std::vector<TLineEditorPoint>& Points, std::vector<TLineEditorLine>& Lines) {
    for (TLineEditorPoint& P : Points) P.X += 1000;  // as a coordinate conversion would
    // Line "South" runs west from point 2; point 2 also lies on "North", at 15.
    Lines = {{"South", {0, 1, 2}, {20, 10, 0}}, {"North", {2, 3, 4}, {15, 0, 10}}};
    return true;
  };
  TSurveyRecords Records;
  const TSurveyLoadResult Result = LoadSurveyFile(DataFile("no_line_column.dat"), Records, Host);

  ASSERT_EQ(Host.EditorGot.size(), 5u);
  EXPECT_EQ(Host.EditorGot[1].X, 10);
  EXPECT_EQ(Host.EditorGot[1].Value, 2e-3);
  EXPECT_EQ(Host.EditorGot[1].Z, 0);
  EXPECT_EQ(Result.Lines.Names, (arofstrM{"South", "North"}));
  // Each line in the order of its own positions, even for the point on both.
  EXPECT_EQ(RecordOrder(Result.Lines.Points[0]), (std::vector<Integer>{2, 1, 0}));
  EXPECT_EQ(RecordOrder(Result.Lines.Points[1]), (std::vector<Integer>{3, 4, 2}));
  // Records carry the number a saved file gives their line: names that are
  // no numbers go by the lines' order from 1.
  EXPECT_EQ(Result.Lines.Numbers, (arofdoubleM{1, 2}));
  EXPECT_EQ(Records[2][Slot::Line], 2);  // the last line wins
  EXPECT_EQ(Records[2][Slot::Station], 2);
  EXPECT_EQ(Records[0][Slot::Line], 1);
  EXPECT_EQ(Records[0][Slot::East], 1000);
  EXPECT_EQ(Result.Lines.Points[0][0].X, 1020);
  EXPECT_TRUE(Result.HasStationColumn);
  EXPECT_FALSE(Result.LinesCancelled);
  EXPECT_EQ(Result.UnassignedCount, 0);
  EXPECT_EQ(Host.Texts.back(), "Process data,  points -5, lines - 2");
}

// A line's number is what a saved file says of its records: the name when
// it is a number, else a number no other line has, so that the file gives
// the lines back apart and, where it can, under the names drawn.
TEST(SurveyLineEditor, LinesAreNumberedByTheirNames) {
  const struct {
    arofstrM Names;
    arofdoubleM Numbers;
  } Cases[] = {
      {{"1"}, {1}},
      {{"1", "P5", "3"}, {1, 2, 3}},
      {{"7", "Profile A", "-2", "1.5", "1,25", "007"}, {7, 2, -2, 1.5, 1.25, 6}},
      // The order of a name that is no number is taken by another line:
      // the next number free.
      {{"P5", "1", "2"}, {3, 1, 2}},
      // Two lines of one name stay two lines.
      {{"4", "4", "4.000001"}, {4, 2, 3}},
      // The no-data value and an empty name are no line value.
      {{"123456789", ""}, {1, 2}},
      {{}, {}},
  };
  for (const auto& C : Cases) {
    std::string Said;
    for (const std::string& N : C.Names) Said += "\"" + N + "\" ";
    EXPECT_EQ(LineNumbersOfNames(C.Names), C.Numbers) << Said;
  }
  EXPECT_EQ(LineNameOfNumber(1.5), "1.5");
  EXPECT_EQ(LineNameOfNumber(-2), "-2");
}

// Closed without lines: the lines it gave are ignored, the coordinates the
// user gave the stations there (loaded, typed) stay.
TEST(SurveyLineEditor, CancelLeavesTheRecordsWithoutLines) {
  TFakeHost Host;
  Host.Editor = [](std::vector<TLineEditorPoint>& Points, std::vector<TLineEditorLine>& Lines) {
    Points[3].X = 499150;
    Points[3].Y = 5800250;
    Points[3].Z = 101;
    Lines = {{"x", {0}, {0}}};
    return false;
  };
  TSurveyRecords Records;
  const TSurveyLoadResult Result = LoadSurveyFile(DataFile("no_line_column.dat"), Records, Host);

  EXPECT_EQ(Host.EditorCalls, 1);
  EXPECT_TRUE(Result.LinesCancelled);
  EXPECT_TRUE(Result.Lines.Points.empty());
  EXPECT_EQ(Result.UnassignedCount, 5);
  ASSERT_EQ(Records.size(), 5u);
  EXPECT_EQ(Records[3][Slot::East], 499150);
  EXPECT_EQ(Records[3][Slot::North], 5800250);
  EXPECT_EQ(Records[3][Slot::Elevation], 101);
  EXPECT_EQ(Records[2][Slot::East], 20);
  EXPECT_EQ(Records[3][Slot::Line], NoDataValue);
  EXPECT_EQ(Records[3][Slot::Station], NoDataValue);
  EXPECT_NE(Records[3][Slot::Rho], NoDataValue);  // the resistivity is still computed
  EXPECT_EQ(Host.Texts.back(), "Process data,  points -5, lines - 0");
  // The views without lines are explained when the file is shown.
  EXPECT_NE(SurveyReadNotes(Result).find("closed without lines"), std::string::npos) << SurveyReadNotes(Result);

  // An answer that does not fit the records gives no coordinates.
  Host.Editor = [](std::vector<TLineEditorPoint>& Points, std::vector<TLineEditorLine>&) {
    Points.pop_back();
    Points[0].X = 7;
    return false;
  };
  LoadSurveyFile(DataFile("no_line_column.dat"), Records, Host);
  ASSERT_EQ(Records.size(), 5u);
  EXPECT_EQ(Records[0][Slot::East], 0);
}

TEST(SurveyLineEditor, AnAnswerThatDoesNotFitIsRefused) {
  const TEditor Answers[] = {
      [](std::vector<TLineEditorPoint>& Points, std::vector<TLineEditorLine>&) {
        Points.pop_back();
        return true;
      },
      [](std::vector<TLineEditorPoint>&, std::vector<TLineEditorLine>& Lines) {
        Lines = {{"a", {0, 5}, {0, 1}}};
        return true;
      },
      [](std::vector<TLineEditorPoint>&, std::vector<TLineEditorLine>& Lines) {
        Lines = {{"a", {0, 1}, {0}}};
        return true;
      },
  };
  for (const TEditor& Answer : Answers) {
    TFakeHost Host;
    Host.Editor = Answer;
    TSurveyRecords Records;
    EXPECT_THROW(LoadSurveyFile(DataFile("no_line_column.dat"), Records, Host), ERangeError);
  }
}

// ---- Station ordering -----------------------------------------------------------

TEST(StationOrder, WithoutStationsTheChainStartsAtTheLowEnd) {
  const struct {
    std::vector<std::pair<Double, Double>> Points;
    std::vector<Integer> Order;
  } Cases[] = {
      // Along X: from the smallest X by nearest neighbours.
      {{{30, 0}, {0, 1}, {10, 0}, {20, 1}, {40, 0}}, {1, 2, 3, 0, 4}},
      // Along Y: from the smallest Y.
      {{{0, 30}, {1, 0}, {0, 10}, {0, 20}}, {1, 2, 3, 0}},
      // Equally near points: the first in the current order wins, and a swap
      // has moved point 1 behind point 3 by then.
      {{{0, 0}, {1, 5}, {20, 0}, {1, -5}, {1, 0}}, {0, 4, 3, 1, 2}},
      // A repeated station.
      {{{5, 0}, {0, 0}, {5, 0}, {10, 0}}, {1, 0, 2, 3}},
  };
  for (const auto& C : Cases) {
    TSurveyRecords Records;
    TSurveyLines Lines;
    Lines.Points.resize(1);
    Lines.Names = {"1"};
    for (const auto& [X, Y] : C.Points) {
      Lines.Points[0].push_back({X, Y, 0, 0, 0, static_cast<Integer>(Records.size())});
      Records.push_back(Station(1, X, Y));
    }
    OrderStations(Records, Lines, false);
    EXPECT_EQ(RecordOrder(Lines.Points[0]), C.Order);
    for (size_t K = 0; K < C.Order.size(); ++K)
      EXPECT_EQ(Records[static_cast<size_t>(C.Order[K])][Slot::Station], static_cast<Double>(K));
  }
}

TEST(StationOrder, ByStationKeepsTiesInFileOrder) {
  TSurveyRecords Records;
  TSurveyLines Lines;
  Lines.Points.resize(1);
  const Double Stations[] = {20, 10, NoDataValue, 20, 10, -5};
  for (Double S : Stations) {
    TSurveyRecord R = Station(1, 0, 0);
    R[Slot::Station] = S;
    Lines.Points[0].push_back({0, 0, 0, 0, 0, static_cast<Integer>(Records.size())});
    Records.push_back(R);
  }
  OrderStations(Records, Lines, true);
  EXPECT_EQ(RecordOrder(Lines.Points[0]), (std::vector<Integer>{5, 1, 4, 0, 3, 2}));
}

TEST(StationOrder, PointOutsideTheTableIsRefused) {
  TSurveyRecords Records{Station(1, 0, 0)};
  TSurveyLines Lines;
  Lines.Points = {{{0, 0, 0, 0, 0, 1}}};
  EXPECT_THROW(OrderStations(Records, Lines, true), ERangeError);
}

// The chain as stated: scan all later points, take a strictly nearer one,
// swap it forward.
std::vector<Integer> PlainChain(const std::vector<std::pair<Double, Double>>& P) {
  std::vector<Integer> Perm(P.size());
  std::iota(Perm.begin(), Perm.end(), 0);
  if (P.size() < 2) return Perm;
  Double MinX = P[0].first, MaxX = MinX, MinY = P[0].second, MaxY = MinY;
  for (const auto& [X, Y] : P) {
    MinX = std::min(MinX, X);
    MaxX = std::max(MaxX, X);
    MinY = std::min(MinY, Y);
    MaxY = std::max(MaxY, Y);
  }
  size_t Start = 0;
  if (MaxX - MinX > MaxY - MinY) {
    while (P[Start].first != MinX) ++Start;
  } else {
    while (P[Start].second != MinY) ++Start;
  }
  std::swap(Perm[0], Perm[Start]);
  for (size_t J = 0; J + 1 < P.size(); ++J) {
    const auto& A = P[static_cast<size_t>(Perm[J])];
    Double Best = 1e10;
    size_t BestK = 0;
    for (size_t K = J + 1; K < P.size(); ++K) {
      const auto& B = P[static_cast<size_t>(Perm[K])];
      const Double Dx = B.first - A.first, Dy = B.second - A.second;
      const Double D = std::sqrt(Dx * Dx + Dy * Dy);
      if (D < Best) {
        Best = D;
        BestK = K;
      }
    }
    if (BestK > 0) std::swap(Perm[J + 1], Perm[BestK]);
  }
  return Perm;
}

TEST(StationOrder, FastChainEqualsThePlainChain) {
  std::mt19937_64 Random(20240611);
  for (Integer Trial = 0; Trial < 400; ++Trial) {
    const size_t N = std::uniform_int_distribution<size_t>(0, 400)(Random);
    const Integer Kind = Trial % 5;
    std::vector<std::pair<Double, Double>> P;
    for (size_t I = 0; I < N; ++I) {
      Double X, Y;
      if (Kind == 0) {  // a small lattice: many duplicates and equal distances
        X = std::uniform_int_distribution<Integer>(0, 6)(Random);
        Y = std::uniform_int_distribution<Integer>(0, 6)(Random);
      } else if (Kind == 1) {  // scattered
        X = std::uniform_real_distribution<Double>(-1000, 1000)(Random);
        Y = std::uniform_real_distribution<Double>(-1000, 1000)(Random);
      } else if (Kind == 2) {  // a line walked with jitter, stations read twice
        X = 10.0 * static_cast<Double>(I / 2) + std::uniform_int_distribution<Integer>(0, 2)(Random);
        Y = std::uniform_int_distribution<Integer>(-1, 1)(Random);
      } else if (Kind == 3) {  // a line with empty and far-off positions
        const Integer R = std::uniform_int_distribution<Integer>(0, 20)(Random);
        X = R == 0 ? NoDataValue : R == 1 ? 3e10 : static_cast<Double>(I % 37);
        Y = R == 0 ? NoDataValue : static_cast<Double>(I % 5) * 0.5;
      } else {  // two clusters far apart, all on the same spot within each
        X = (I % 3 == 0) ? 0.0 : 1e6;
        Y = 0.0;
      }
      P.push_back({X, Y});
    }
    aroffloat3dM1 Points;
    for (size_t I = 0; I < N; ++I)
      Points.push_back({P[I].first, P[I].second, 0, 0, 0, static_cast<Integer>(I)});
    OrderByNearestNeighbour(Points);
    ASSERT_EQ(RecordOrder(Points), PlainChain(P)) << "trial " << Trial << ", kind " << Kind;
  }
}

// ---- Along-line receivers -------------------------------------------------------

TEST(AlongLine, DirectionsAtEndsBendsAndRepeatedStations) {
  const struct {
    const char* Name;
    std::vector<std::array<Double, 3>> Stations;  // line, east, north
    std::vector<std::pair<Double, Double>> Dirs;
  } Cases[] = {
      {"straight", {{1, 0, 0}, {1, 10, 0}, {1, 20, 0}}, {{1, 0}, {1, 0}, {1, 0}}},
      // A right-angle corner takes the direction after it (ties go forward).
      {"corner", {{1, 0, 0}, {1, 10, 0}, {1, 10, 10}}, {{1, 0}, {0, 1}, {0, 1}}},
      // A station read twice at one place: the zero step gives no direction.
      {"repeated", {{1, 0, 0}, {1, 0, 0}, {1, 10, 0}}, {{1, 0}, {1, 0}, {1, 0}}},
      // One-station lines at the table's start take the first direction found.
      {"lone start", {{1, 0, 0}, {2, 5, 5}, {2, 5, 15}}, {{0, 1}, {0, 1}, {0, 1}}},
  };
  for (const auto& C : Cases) {
    TSurveyRecords Records;
    for (const auto& S : C.Stations) {
      Records.push_back(Station(S[0], S[1], S[2]));
      Records.back()[Slot::MX] = 10;
    }
    ComputeAlongLineReceivers(Records);
    for (size_t I = 0; I < Records.size(); ++I) {
      EXPECT_EQ(Records[I][Slot::DirX], C.Dirs[I].first) << C.Name << " " << I;
      EXPECT_EQ(Records[I][Slot::DirY], C.Dirs[I].second) << C.Name << " " << I;
      EXPECT_EQ(Records[I][Slot::MX], -5 * C.Dirs[I].first) << C.Name << " " << I;
      EXPECT_EQ(Records[I][Slot::NY], 5 * C.Dirs[I].second) << C.Name << " " << I;
    }
  }
}

TEST(AlongLine, WithoutAnyDirectionTheReceiverStaysEmpty) {
  TSurveyRecords Records{Station(1, 0, 0), Station(2, 10, 0), Station(3, NoDataValue, 0)};
  for (auto R : Records) R[Slot::MX] = 10;
  ComputeAlongLineReceivers(Records);
  for (const TSurveyRecord& R : Records) {
    EXPECT_EQ(R[Slot::DirX], NoDataValue);
    EXPECT_EQ(R[Slot::MX], NoDataValue);
    EXPECT_EQ(R[Slot::NY], NoDataValue);
  }
}

}  // namespace
