// The instrument-dump and time-channel readers: blocks and their end marks,
// the records they make, the resistivity found from modelled fields, channel
// choices, and that a failed or cancelled read keeps the table it was given.
#include "survey/InstrumentReaders.h"

#include "survey/Resistivity.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// A table that a failed read must leave as it was.
TSurveyRecords Sentinel() {
  TSurveyRecords T;
  TSurveyRecord R = NewSurveyRecord();
  R[Slot::Value] = 42;
  T.push_back(R);
  return T;
}

std::string Message(const std::function<void()>& Run) {
  try {
    Run();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no error)";
}

// Header: 2 blocks at 1000 Hz, A-B 100 m, M-N 10 m.
const char* const Header = "0 0 2 0 1000 0 100 10\n";

TEST(InstrumentReader, BlocksGiveStationsAlongTheirLinesInLineOrder) {
  // Line 2 first: the records come out ordered by line. Its block ends early
  // at its own 777, and the next block must still be read; line 1's block
  // ends by its count and is followed by its 777.
  const std::string Text = std::string(Header) +
                           "2 1 100 100 4 0 30\n"
                           "10 99999\n30 777\n"
                           "1 2 0 20 3 0 20\n"
                           "5 6\n7\n777\n";
  TSurveyRecords R;
  const TInstrumentLoadResult Result = ReadInstrumentText("dump.txt", Text, R);
  EXPECT_EQ(Result.BlockCount, 2);
  EXPECT_EQ(Result.MissingCount, 1);
  ASSERT_EQ(R.size(), 5u);
  const struct {
    Double Line, Station, East, North, Value;
  } Expected[] = {{1, 1, 0, 0, 5 / 2e3},  {1, 2, 10, 10, 6 / 2e3}, {1, 3, 20, 20, 7 / 2e3},
                  {2, 1, 0, 100, 10e-3}, {2, 3, 20, 100, 30e-3}};
  for (size_t I = 0; I < R.size(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(R[I][Slot::Line], Expected[I].Line);
    EXPECT_EQ(R[I][Slot::Station], Expected[I].Station);
    EXPECT_DOUBLE_EQ(R[I][Slot::East], Expected[I].East);
    EXPECT_DOUBLE_EQ(R[I][Slot::North], Expected[I].North);
    EXPECT_DOUBLE_EQ(R[I][Slot::Value], Expected[I].Value);
  }
  // The layout: a wire source about the origin, a receiver line about the station.
  const TSurveyRecord& S = R[0];
  EXPECT_EQ(S[Slot::AX], -50);
  EXPECT_EQ(S[Slot::BX], 50);
  EXPECT_EQ(S[Slot::AY], 0);
  EXPECT_EQ(S[Slot::MX], -5);
  EXPECT_EQ(S[Slot::NX], 5);
  EXPECT_EQ(S[Slot::Frequency], 1000);
  EXPECT_EQ(S[Slot::FourElectrodeSource], 0);
  EXPECT_EQ(S[Slot::OX], NoDataValue);
  EXPECT_EQ(S[Slot::PY], NoDataValue);
  EXPECT_EQ(S[Slot::RhoColumn], NoDataValue);
  // Every record is whole: its elevation is there.
  EXPECT_EQ(S[Slot::Elevation], 0.0);
}

TEST(InstrumentReader, BlocksOfOneLineInterleaveByStation) {
  // Two blocks of line 4 (the second one's first reading missing) and one
  // of line 3: every reading finds its place, equal stations in file order.
  const std::string Text = std::string("0 0 3 0 1000 0 100 10\n") +
                           "4 1 0 0 3 0 20\n1 2 3\n777\n"
                           "4 1 5 5 3 0 20\n99999 4 5\n777\n"
                           "3 1 0 0 2 0 20\n6 7 777\n";
  TSurveyRecords R;
  ReadInstrumentText("lines.txt", Text, R);
  arofdoubleM Keys, Values;
  for (const TSurveyRecord& Rec : R) {
    Keys.push_back(Rec[Slot::Line] * 10 + Rec[Slot::Station]);
    Values.push_back(std::round(Rec[Slot::Value] * 1000));
  }
  EXPECT_EQ(Keys, (arofdoubleM{31, 32, 41, 42, 42, 43, 43}));
  EXPECT_EQ(Values, (arofdoubleM{6, 7, 1, 2, 4, 3, 5}));
}

TEST(InstrumentReader, OneStationBlockStandsAtItsStart) {
  TSurveyRecords R;
  ReadInstrumentText("one.txt", std::string(Header) + "3 1 7 9 1 5 8\n4\n777\n", R);
  ASSERT_EQ(R.size(), 1u);
  EXPECT_EQ(R[0][Slot::East], 5);
  EXPECT_EQ(R[0][Slot::North], 7);
  EXPECT_TRUE(std::isfinite(R[0][Slot::Value]));
}

TEST(InstrumentReader, BadFilesRaiseNamingTheLineAndKeepTheTable) {
  const struct {
    std::string Text;
    std::string Error;
  } Cases[] = {
      {"no numbers here\n1 2 3\n", "bad.txt: no instrument header"},
      {std::string(Header) + "1 0 0 0 3 0 20\n1 2 3\n", "bad.txt: line 2: the block's scale is 0"},
      {std::string(Header) + "1 1 0 0 3 0 20\n1\n2 x3 3\n", "bad.txt: line 4: a number was expected, not \"x3\""},
      {std::string(Header) + "1 1e-300 0 0 3 0 20\n1e300\n", "bad.txt: line 3: the reading 1e300 is out of range"},
  };
  for (const auto& C : Cases) {
    TSurveyRecords R = Sentinel();
    EXPECT_EQ(Message([&] { ReadInstrumentText("bad.txt", C.Text, R); }).rfind(C.Error, 0), 0u)
        << Message([&] { ReadInstrumentText("bad.txt", C.Text, R); });
    ASSERT_EQ(R.size(), 1u);
    EXPECT_EQ(R[0][Slot::Value], 42);
  }
}

TEST(InstrumentReader, ResistivityOfModelledHalfSpacesComesBackAsItsLogarithm) {
  // Readings made from the modelled field of 100 and 30 ohm m half-spaces
  // for the file's layout; the reader must find those resistivities again.
  const Double AB = 200, MN = 20, F = 10, Scale = 2;
  const Double Rhos[] = {100, 30};
  std::ostringstream Text;
  Text.precision(17);
  Text << "0 0 1 0 " << F << " 0 " << AB << " " << MN << "\n";
  const Double X0 = -150, X1 = 150, Y = 80;
  Text << "1 " << Scale << " " << Y << " " << Y << " 4 " << X0 << " " << X1 << "\n";
  arofdoubleM Fields;
  for (Integer K = 0; K < 4; ++K) {
    const Double X = X0 + K / 3.0 * (X1 - X0);
    TTrialConductivities Sigma;
    Sigma.Sigma.fill(1 / Rhos[K % 2]);
    const TFieldTable T = SourceFieldTable({-AB / 2, 0}, {AB / 2, 0}, {X - MN / 2, Y}, {X + MN / 2, Y},
                                           {NoDataValue, NoDataValue}, {NoDataValue, NoDataValue}, Sigma, F);
    const Double Modulus = std::hypot(T[0].Re, T[0].Im);
    Fields.push_back(Modulus);
    Text << Modulus * Scale * 1000 << "\n";
  }
  const std::string Name = TestTempPath("modelled.txt");
  std::ofstream(Name) << Text.str();
  TSurveyRecords R;
  TQuietSurveyHost Host;
  for (unsigned Workers : {1u, 3u}) {
    const TInstrumentLoadResult Result = LoadInstrumentFile(Name, R, Host, Workers);
    EXPECT_EQ(Result.FailedCount, 0);
    ASSERT_EQ(R.size(), 4u);
    for (size_t K = 0; K < 4; ++K) {
      SCOPED_TRACE(K);
      EXPECT_NEAR(R[K][Slot::Rho], std::log10(Rhos[K % 2]), 0.005);
      EXPECT_EQ(R[K][Slot::Sigma], -R[K][Slot::Rho]);
      EXPECT_NEAR(R[K][Slot::Value], std::log10(Fields[K]), 1e-12);
    }
  }
  std::remove(Name.c_str());
  EXPECT_TRUE(Message([&] { LoadInstrumentFile(Name, R, Host); }).find(Name) != std::string::npos);
}

TEST(InstrumentReader, ReadingOfZeroHasNoLogarithm) {
  TSurveyRecords R;
  ReadInstrumentText("zero.txt", std::string(Header) + "1 1 50 50 2 0 20\n0 5\n777\n", R);
  TQuietSurveyHost Host;
  EXPECT_EQ(ComputeInstrumentResistivity(R, Host), 1);
  EXPECT_EQ(R[0][Slot::Value], NoDataValue);
  EXPECT_EQ(R[0][Slot::Rho], NoDataValue);
  EXPECT_EQ(R[0][Slot::Sigma], NoDataValue);
  EXPECT_NEAR(R[1][Slot::Value], std::log10(5e-3), 1e-12);
  for (const TSurveyRecord& Rec : R)
    for (Double V : Rec) EXPECT_TRUE(std::isfinite(V));
}

TEST(RecordOrder, StableByLineThenStation) {
  TSurveyRecords R;
  const Double Keys[][3] = {{2, 1, 0}, {1, 2, 1}, {1, 1, 2}, {2, 1, 3}, {1, 2, 4}};
  for (const auto& K : Keys) {
    TSurveyRecord Rec = NewInstrumentRecord();
    Rec[Slot::Line] = K[0];
    Rec[Slot::Station] = K[1];
    Rec[Slot::Value] = K[2];
    R.push_back(Rec);
  }
  SortByLineAndStation(R);
  arofdoubleM Order;
  for (const TSurveyRecord& Rec : R) Order.push_back(Rec[Slot::Value]);
  EXPECT_EQ(Order, (arofdoubleM{2, 1, 4, 0, 3}));
}

// ---- Channel files ------------------------------------------------------------

// One "model" block: the position takes one pair with four numbers and then
// the one that ends it.
std::string ChannelRecord(Integer Line, Integer Station, const arofdoubleM& Values) {
  std::ostringstream S;
  S << "Model " << Station << "\n"
    << "position\n10\n1 2 3 4\n"
    << "position\n20\n5\n"
    << Station << " " << Line << "\n"
    << "A\n-50\n-60\n"
    << "B\n50\n60\n"
    << "M\n0\n0\n"
    << "N\n2\n4\n"
    << "--\n"
    << "field rho\n100 1000\n"
    << "channels\n";
  for (size_t K = 0; K < Values.size(); ++K) S << K + 1 << " " << Values[K] << "\n";
  return S.str();
}

std::string ChannelFile(const std::string& Times, const std::string& Body) {
  return "Modelled responses\nTime channels, ms\n--\n" + Times + "\nmodel enable 1\n" + Body + "end of 3D part\n";
}

TEST(ChannelReader, ChosenQuantityGoesToSigmaAndTheRecordsAreComplete) {
  const std::string Text =
      ChannelFile("1 2 3", ChannelRecord(7, 3, {4, 6, 8}) + ChannelRecord(7, 1, {1, 1, 1}) + ChannelRecord(5, 9, {0, 0, 0}));
  arofstrM Offered;
  const struct {
    Integer Choice;
    Double Sigma;
  } Cases[] = {{0, 6}, {1, 4}, {3, 8}};
  for (const auto& C : Cases) {
    TSurveyRecords R;
    const TChannelLoadResult Result = ReadChannelText("ch.txt", Text, R, [&](const arofstrM& Items) {
      Offered = Items;
      return C.Choice;
    });
    EXPECT_FALSE(Result.Cancelled);
    ASSERT_EQ(R.size(), 3u);
    // Ordered by line, then station: line 5 first, then stations 1 and 3 of line 7.
    EXPECT_EQ(R[0][Slot::Line], 5);
    EXPECT_EQ(R[1][Slot::Station], 1);
    const TSurveyRecord& S = R[2];
    EXPECT_EQ(S[Slot::Station], 3);
    EXPECT_EQ(S[Slot::Sigma], C.Sigma) << "choice " << C.Choice;
    EXPECT_EQ(S[Slot::North], 20);
    EXPECT_EQ(S[Slot::East], 5);
    EXPECT_EQ(S[Slot::AY], -50);
    EXPECT_EQ(S[Slot::AX], -60);
    EXPECT_EQ(S[Slot::BX], 60);
    EXPECT_EQ(S[Slot::MX], -2);
    EXPECT_EQ(S[Slot::MY], -1);
    EXPECT_EQ(S[Slot::NX], 2);
    EXPECT_EQ(S[Slot::NY], 1);
    EXPECT_EQ(S[Slot::Value], 2);
    EXPECT_EQ(S[Slot::Rho], 3);
    EXPECT_EQ(S[Slot::Frequency], 0.001);
    EXPECT_EQ(S[Slot::OX], NoDataValue);
    EXPECT_EQ(S[Slot::Elevation], 0.0);
  }
  EXPECT_EQ(Offered, (arofstrM{"Integral polarizability", "Channel1 1", "Channel2 2", "Channel3 3"}));
}

TEST(ChannelReader, CancelAndBadFilesKeepTheTable) {
  const std::string Good = ChannelFile("1 2 3", ChannelRecord(7, 3, {4, 6, 8}));
  std::string NoNumber = Good;
  NoNumber.replace(NoNumber.find("\n-60\n"), 5, "\nnone\n");
  const struct {
    std::string Text;
    std::string Error;  // "" for a cancel
  } Cases[] = {
      {Good, ""},
      {"nothing here\n", "ch.txt: no \"time\" line"},
      {ChannelFile("none", ""), "ch.txt: line 4: no channel times"},
      {NoNumber, "ch.txt: line 16: a number was expected"},
      {Good.substr(0, Good.rfind("channels")), "ch.txt: line 29: a number was expected, but the file ends there"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Error);
    TSurveyRecords R = Sentinel();
    std::string Got;
    try {
      const TChannelLoadResult Result = ReadChannelText("ch.txt", C.Text, R, [&](const arofstrM&) { return C.Error.empty() ? -1 : 0; });
      EXPECT_TRUE(Result.Cancelled);
    } catch (const Exception& E) {
      Got = E.Message();
    }
    EXPECT_EQ(Got.substr(0, C.Error.size()), C.Error) << Got;
    ASSERT_EQ(R.size(), 1u);
    EXPECT_EQ(R[0][Slot::Value], 42);
  }
}

TEST(ChannelReader, IntegralPolarizability) {
  EXPECT_EQ(IntegralPolarizability({1, 2, 3}, {4, 6, 8}), 6);
  // Unequal steps weigh the trapezoids by their width.
  EXPECT_DOUBLE_EQ(IntegralPolarizability({0, 1, 4}, {2, 2, 4}), (2 + 3 * 3) / 4.0);
  // One channel, or no time span: no integral.
  EXPECT_EQ(IntegralPolarizability({5}, {3}), NoDataValue);
  EXPECT_EQ(IntegralPolarizability({2, 2}, {3, 4}), NoDataValue);
}

}  // namespace
