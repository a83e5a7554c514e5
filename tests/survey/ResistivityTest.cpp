/*
 * Checks the apparent resistivity calculation against closed formulas for a uniform ground and a
 * square loop, and then the handling of whole tables of records. WireRecord builds the input,
 * ComputeApparentResistivity writes Rho and Sigma into the same records and returns how many it
 * could not compute. The field functions beneath it are also called directly, for receivers on the
 * wire axis and inside a loop. The last tests require values identical to the serial ones for any
 * number of workers, progress texts in order, and an untouched table after an abort.
 */
#include "survey/Resistivity.h"

#include "survey/Supermath2d.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr Double Pi = std::numbers::pi;
// Stands for a receiver corner that is not given. No data is needed in both parts, since zero
// would be a valid coordinate.
constexpr TComplex Empty = {NoDataValue, NoDataValue};

// Positions are held as complex numbers, Re being east and Im north.
Double Distance(TComplex P, TComplex Q) { return std::hypot(P.Re - Q.Re, P.Im - Q.Im); }

// Direct-current voltage between M and N per unit current for electrodes A
// (+) and B (-) on a half-space of resistivity Rho: the potentials of two
// point sources, Rho / (2 pi r) each.
Double DcVoltage(Double Rho, TComplex A, TComplex B, TComplex M, TComplex N) {
  // The sign depends on the order of M and N, so the tests compare absolute values. No receiver
  // may coincide with an electrode, as each distance is a divisor.
  return Rho / (2 * Pi) *
         (1 / Distance(A, M) - 1 / Distance(B, M) - 1 / Distance(A, N) + 1 / Distance(B, N));
}

// A two-electrode record with receivers M, N given as offsets from the station.
TSurveyRecord WireRecord(TComplex A, TComplex B, TComplex Station, TComplex M, TComplex N,
                         Double Value, Double Frequency) {
  TSurveyRecord R = NewSurveyRecord();
  R[Slot::East] = Station.Re;
  R[Slot::North] = Station.Im;
  R[Slot::Value] = Value;
  R[Slot::AX] = A.Re;
  R[Slot::AY] = A.Im;
  R[Slot::BX] = B.Re;
  R[Slot::BY] = B.Im;
  R[Slot::Frequency] = Frequency;
  // With this flag at 0 the source is the single wire A-B, and the zeros in C and D are not used
  // as electrodes.
  R[Slot::FourElectrodeSource] = 0;
  R[Slot::CX] = R[Slot::CY] = R[Slot::DX] = R[Slot::DY] = 0;
  R[Slot::MX] = M.Re;
  R[Slot::MY] = M.Im;
  R[Slot::NX] = N.Re;
  R[Slot::NY] = N.Im;
  return R;
}

}  // namespace

// A half-space measured at a low frequency with the direct-current voltage
// of the source wire gives back its resistivity.
TEST(ApparentResistivity, HalfSpaceMeasuredWithDcVoltageGivesItsResistivity) {
  const struct { const char* Layout; TComplex A, B, Station, M, N; bool Fixed; } Layouts[] = {
      {"broadside", {0, 0}, {1000, 0}, {400, 300}, {-10, 0}, {10, 0}, false},
      {"beyond B on the axis", {0, 0}, {1000, 0}, {1300, 0}, {-10, 0}, {10, 0}, false},
      {"oblique receiver", {0, 0}, {1000, 0}, {505, -190}, {-5, -10}, {5, 10}, false},
      {"rotated source", {-500, 200}, {300, -400}, {0, 310}, {0, -10}, {0, 10}, false},
      {"over the wire", {0, 0}, {1000, 0}, {500, 10}, {-20, 0}, {20, 0}, false},
      {"absolute receivers", {0, 0}, {1000, 0}, {9999, 9999}, {390, 300}, {410, 300}, true}};
  for (Double Rho : {10.0, 100.0, 1000.0}) {
    for (const auto& L : Layouts) {
      // With fixed receivers, M and N are already map positions: (390, 300) is the same place as
      // 400 - 10, 300 in the broadside layout. The station at (9999, 9999) would spoil the result
      // if it were added.
      const TComplex Origin = L.Fixed ? TComplex{0, 0} : L.Station;
      const TComplex M = {Origin.Re + L.M.Re, Origin.Im + L.M.Im};
      const TComplex N = {Origin.Re + L.N.Re, Origin.Im + L.N.Im};
      const Double V = std::fabs(DcVoltage(Rho, L.A, L.B, M, N));
      TSurveyRecords Records = {WireRecord(L.A, L.B, L.Station, L.M, L.N, V, 0.01)};
      // The return value is the number of records that could not be computed, so 0 means that this
      // one was.
      EXPECT_EQ(ComputeApparentResistivity(Records, L.Fixed), 0) << L.Layout;
      // The source voltage is for direct current while the record states 0.01 Hz, so agreement is
      // asked only within 1 percent.
      EXPECT_NEAR(Records[0][Slot::Rho], Rho, 0.01 * Rho) << L.Layout << ", " << Rho << " ohm m";
      EXPECT_NEAR(Records[0][Slot::Sigma] * Records[0][Slot::Rho], 1, 1e-12);
    }
  }
}

TEST(ApparentResistivity, InlineReceiverMatchesDcPotentials) {
  const TComplex A = {0, 0}, B = {100, 0}, M = {300, 0}, N = {400, 0};
  // The two 0.01 values are the ground conductivity, matching the 100 ohm m used in the next line,
  // and the frequency.
  const TComplex F = InlineReceiverField(A, B, M, N, 0.01, 0.01);
  // The inverse distances are 1/300 - 1/200 - 1/400 + 1/300 = -0.000833. Times 100 / (2 pi) this
  // gives about -0.0133 V, and the absolute value removes the sign.
  const Double V = DcVoltage(100, A, B, M, N);
  EXPECT_NEAR(ComplexAbs(F), std::fabs(V), 0.01 * std::fabs(V));
}

// A closed square source loop at a low frequency: at its centre the vertical
// field is the loop's own, 2 sqrt(2) I / (pi a), whatever the ground; the
// wires' ground currents add nothing there.
TEST(ApparentResistivity, SquareSourceLoopCentreFieldIsTheLoopsOwn) {
  const Double Side = 100;
  const TComplex A = {0, 0}, B = {Side, 0}, C = {Side, Side}, D = {0, Side};
  const TComplex Centre = {Side / 2, Side / 2};
  // Each side, at distance Side / 2 from the centre, adds sqrt(2) / (2 pi Side) for unit current,
  // and the four add up. For a side of 100 m this is about 0.0090 A/m.
  const Double Want = 2 * std::sqrt(2.0) / (Pi * Side);
  const TTrialConductivities Sigmas = SurveyTrialConductivities();
  // One receiver corner followed by three empty ones makes a point receiver, so the table holds
  // the field itself. With four corners, as below, it holds the field summed over the loop's area.
  const TFieldTable Point =
      LoopSourceFieldTable(A, B, C, D, Centre, Empty, Empty, Empty, Sigmas, 0.001);
  EXPECT_NEAR(ComplexAbs(Point[29]), Want, 1e-4 * Want);
  // A 4 m receiver loop there sees the same field times its area.
  const TFieldTable Loop = LoopSourceFieldTable(A, B, C, D, {48, 48}, {52, 48}, {52, 52}, {48, 52},
                                                Sigmas, 0.001);
  // The loop covers 4 m by 4 m, hence 16. The tolerance is wider than for the point because the
  // field grows slightly from the centre towards the wires.
  EXPECT_NEAR(ComplexAbs(Loop[29]), 16 * Want, 1e-3 * 16 * Want);
}

TEST(ApparentResistivity, ReceiverLineOnTheSourceAxisIsTakenOffItBy5cm) {
  const TComplex A = {-500, 0}, B = {500, 0};
  for (Double F : {0.1, 100.0}) {
    // Both receiver ends lie beyond B on the line of the wire, where the wire's electric field has
    // no usable value, as the next test shows.
    const TComplex On = LineReceiverField(A, B, {600, 0}, {640, 0}, 0.05, F);
    const TComplex Off = LineReceiverField(A, B, {600, 0.05}, {640, 0.05}, 0.05, F);
    // Exact equality is intended: after the shift both calls work with the same coordinates, to
    // the positive side of the axis.
    EXPECT_EQ(On, Off) << F << " Hz";
    EXPECT_TRUE(std::isfinite(On.Re) && std::isfinite(On.Im));
  }
}

TEST(ApparentResistivity, WireFieldsOnTheAxis) {
  // The fourth argument is the distance y from the wire's axis. At y = 0 the vertical magnetic
  // field is a true zero, while the electric field is returned as no data.
  EXPECT_EQ(WireHz(0.01, 10, 0, 0, 700, 1000), (TComplex{0, 0}));
  EXPECT_EQ(WireE(0.01, 10, 0, 0, 700, 1000).Ex.Re, NoDataValue);
  // Off the axis, Hz changes sign with y.
  const TComplex Up = WireHz(0.01, 10, 0, 50, 100, 1000);
  const TComplex Down = WireHz(0.01, 10, 0, -50, 100, 1000);
  EXPECT_NEAR(Up.Re, -Down.Re, 1e-15);
  EXPECT_NEAR(Up.Im, -Down.Im, 1e-15);
}

TEST(ApparentResistivity, ResistivityColumnAndTableEnds) {
  const TComplex A = {0, 0}, B = {1000, 0}, Station = {400, 300}, M = {-10, 0}, N = {10, 0};
  // A value in the ro_a column is taken over as it stands, whatever voltage was measured. Voltages
  // beyond either end of the trial table give the resistivity at that end, 0.01 or 10^5.25 ohm m,
  // and still count as computed.
  const struct { const char* Case; Double Value, RhoColumn, Rho; } Cases[] = {
      {"ro_a column", 1e-3, 25, 25},
      {"below the most conductive trial", 1e-12, NoDataValue, 0.01},
      {"above the most resistive trial", 1e6, NoDataValue, 177827.94100389228}};
  for (const auto& C : Cases) {
    TSurveyRecords Records = {WireRecord(A, B, Station, M, N, C.Value, 1)};
    Records[0][Slot::RhoColumn] = C.RhoColumn;
    EXPECT_EQ(ComputeApparentResistivity(Records, false), 0) << C.Case;
    EXPECT_NEAR(Records[0][Slot::Rho], C.Rho, 1e-9 * C.Rho) << C.Case;
    EXPECT_NEAR(Records[0][Slot::Sigma], 1 / C.Rho, 1e-9 / C.Rho) << C.Case;
  }
}

TEST(ApparentResistivity, RecordsThatCannotBeComputedKeepNoDataAndAreCounted) {
  const TComplex A = {0, 0}, B = {1000, 0}, Station = {400, 300}, M = {-10, 0}, N = {10, 0};
  const TSurveyRecord Good = WireRecord(A, B, Station, M, N, 1e-3, 1);
  // Each case changes one slot of a good record, so a failure points to a single cause. Setting BX
  // to 0 puts B on A, since BY is 0 already.
  const struct { const char* Case; size_t Slot; Double Value; } Cases[] = {
      {"A and B at one place", Slot::BX, 0},
      {"source A missing", Slot::AX, NoDataValue},
      {"receiver M missing", Slot::MX, NoDataValue},
      {"measured value missing", Slot::Value, NoDataValue},
      {"frequency missing", Slot::Frequency, NoDataValue},
      {"ro_a column of 0", Slot::RhoColumn, 0},
      {"loop corner O without P", Slot::OX, 5},
      {"four electrodes without C", Slot::FourElectrodeSource, 1}};
  TSurveyRecords Records;
  for (const auto& C : Cases) {
    TSurveyRecord R = Good;
    R[C.Slot] = C.Value;
    // Corner O needs both coordinates, otherwise the case would test a half-given corner instead
    // of a missing P.
    if (C.Slot == Slot::OX) R[Slot::OY] = 5;
    // WireRecord filled C with zeros, which would pass as a real position, so it has to be set to
    // no data explicitly.
    if (C.Slot == Slot::FourElectrodeSource) R[Slot::CX] = R[Slot::CY] = NoDataValue;
    R[Slot::Rho] = R[Slot::Sigma] = 42;  // stale values from an earlier pass
    Records.push_back(R);
  }
  // Placed after all the failing records to show that they do not stop the pass or affect what
  // follows.
  Records.push_back(Good);
  EXPECT_EQ(ComputeApparentResistivity(Records, false), static_cast<Integer>(std::size(Cases)));
  for (size_t I = 0; I < std::size(Cases); ++I) {
    EXPECT_EQ(Records[I][Slot::Rho], NoDataValue) << Cases[I].Case;
    EXPECT_EQ(Records[I][Slot::Sigma], NoDataValue) << Cases[I].Case;
  }
  EXPECT_NE(Records.back()[Slot::Rho], NoDataValue);
  EXPECT_TRUE(std::isfinite(Records.back()[Slot::Rho]));
}

TEST(ApparentResistivity, ProgressEvery50Records) {
  const TSurveyRecord Good = WireRecord({0, 0}, {1000, 0}, {400, 300}, {-10, 0}, {10, 0}, 1e-3, 1);
  // With 101 records a text is due at indices 0, 50 and 100, so the last one falls exactly on the
  // final record.
  TSurveyRecords Records(101, Good);
  std::vector<std::string> Texts;
  ComputeApparentResistivity(Records, false, [&](const std::string& T) { Texts.push_back(T); });
  EXPECT_EQ(Texts, (std::vector<std::string>{"Apparent resistivity calculation  0%  done",
                                             "Apparent resistivity calculation  50%  done",
                                             "Apparent resistivity calculation  100%  done"}));
  // The share is taken of the last index, not of the count: 50 / 119 gives 42.0, where 50 / 120
  // would give 41.7. A single record, as in the next line, would mean 0 / 0 and must read 0%.
  EXPECT_EQ(ResistivityProgressText(50, 120), "Apparent resistivity calculation  42.0%  done");
  EXPECT_EQ(ResistivityProgressText(0, 1), "Apparent resistivity calculation  0%  done");
  EXPECT_EQ(ResistivityDoneText(0), "Apparent resistivity calculation  100%  done");
  EXPECT_EQ(ResistivityDoneText(3),
            "Apparent resistivity calculation  100%  done, 3 records could not be computed");
}

TEST(ApparentResistivity, GaussTablesAsStored) {
  ararofdoubleM Nodes, Weights;
  FillGaussTables(Nodes, Weights);
  ASSERT_EQ(Nodes.size(), 5u);
  ASSERT_EQ(Weights.size(), 5u);
  for (size_t R = 0; R < 5; ++R) {
    // Row R holds the rule with R + 3 points, so the five rows cover 3 to 7 points.
    ASSERT_EQ(Nodes[R].size(), R + 3);
    ASSERT_EQ(Weights[R].size(), R + 3);
    // Each rule integrates x^(2n-1) on [0, 1] to the stored precision.
    Double Sum = 0, Moment = 0;
    for (size_t J = 0; J < Nodes[R].size(); ++J) {
      Sum += Weights[R][J];
      // An n-point Gauss rule is exact up to degree 2n - 1, the power used here. For three points
      // that is x^5, whose integral over [0, 1] is 1/6. The weights alone integrate 1 and must sum
      // to 1.
      Moment += Weights[R][J] * std::pow(Nodes[R][J], 2 * (R + 3) - 1);
    }
    EXPECT_NEAR(Sum, 1, 2e-7) << R + 3 << " points";
    EXPECT_NEAR(Moment, 1.0 / (2 * (R + 3)), 2e-6) << R + 3 << " points";
  }
}

// A large table may be computed on several cores: the values must be those of
// the record computed alone, and the progress texts those of the serial pass.
TEST(ApparentResistivity, LargeTableGivesTheSerialValuesAndProgress) {
  const Integer Count = 2620;
  TSurveyRecords Records;
  for (Integer I = 0; I < Count; ++I) {
    // Stations form rows of 97, 9 m apart, and I / 97 is a whole-number division that moves every
    // further row 7 m north.
    const Double X = -400 + (I % 97) * 9.0, Y = 120 + (I / 97) * 7.0;
    TSurveyRecord R = WireRecord({-500, 0}, {500, 0}, {X, Y}, {-5, 0}, {5, 0}, 1e-4 * (1 + I % 5),
                                 I % 3 == 0 ? 1.0 : 8.0);
    if (I % 4 == 1) R[Slot::NX] = R[Slot::NY] = NoDataValue;  // point sensors among the lines
    if (I == 1234) R[Slot::BX] = -500;                          // A = B: cannot be computed
    Records.push_back(R);
  }
  // The calculation overwrites its records, so the unprocessed input is kept for computing each
  // one again on its own.
  const TSurveyRecords Input = Records;
  std::vector<std::string> Texts;
  EXPECT_EQ(ComputeApparentResistivity(Records, false, [&](const std::string& T) { Texts.push_back(T); }),
            1);
  // Texts are due at records 0, 50, ... 2600, which makes 53 for 2620 records. Record 1234 cannot
  // be computed but does not disturb the progress.
  ASSERT_EQ(Texts.size(), 53u);
  for (size_t B = 0; B < Texts.size(); ++B)
    EXPECT_EQ(Texts[B], ResistivityProgressText(static_cast<Integer>(B * 50), Count));
  const TTrialConductivities Sigmas = SurveyTrialConductivities();
  for (Integer I = 0; I < Count; ++I) {
    Double S = 0;
    const bool Ok = RecordLogConductivity(Input[static_cast<size_t>(I)], Sigmas, false, S);
    ASSERT_EQ(Ok, I != 1234) << I;
    if (!Ok) {
      EXPECT_EQ(Records[static_cast<size_t>(I)][Slot::Rho], NoDataValue);
      continue;
    }
    // S is the natural logarithm of the conductivity. Equality is exact on purpose: sharing the
    // work between cores must not change even the last bit.
    EXPECT_EQ(Records[static_cast<size_t>(I)][Slot::Rho], 1 / std::fabs(std::exp(S))) << I;
  }
}

// The pass gives the same values and progress with any number of workers,
// and an abort from the progress callback leaves the table as it was.
TEST(ApparentResistivity, WorkerCountsGiveTheSameValuesAndAnAbortChangesNothing) {
  TSurveyRecords Input;
  for (Integer I = 0; I < 523; ++I) {
    TSurveyRecord R = WireRecord({-500, 0}, {500, 0}, {-300 + I * 1.5, 150.0 + I % 7}, {-5, 0}, {5, 0},
                                 1e-4 * (1 + I % 3), I % 2 ? 1.0 : 4.0);
    if (I == 77) R[Slot::BX] = -500;  // A = B: cannot be computed
    Input.push_back(R);
  }
  TSurveyRecords Serial = Input;
  std::vector<std::string> SerialTexts;
  // The final argument asks for one worker, and this run is the reference for the others. With 523
  // records, texts at 0 to 500 make 11, and the one failure is record 77.
  ASSERT_EQ(ComputeApparentResistivity(Serial, false, [&](const std::string& T) { SerialTexts.push_back(T); }, 1),
            1);
  ASSERT_EQ(SerialTexts.size(), 11u);
  for (unsigned Workers : {2u, 4u, 16u}) {
    TSurveyRecords Records = Input;
    std::vector<std::string> Texts;
    EXPECT_EQ(ComputeApparentResistivity(Records, false, [&](const std::string& T) { Texts.push_back(T); }, Workers),
              1);
    // Compares the order as well as the content, so workers that finish early must not get their
    // progress text out ahead of an earlier one.
    EXPECT_EQ(Texts, SerialTexts) << Workers << " workers";
    for (size_t I = 0; I < Records.size(); ++I) {
      ASSERT_EQ(Records[I][Slot::Rho], Serial[I][Slot::Rho]) << I << ", " << Workers << " workers";
      ASSERT_EQ(Records[I][Slot::Sigma], Serial[I][Slot::Sigma]) << I << ", " << Workers << " workers";
    }
  }
  for (unsigned Workers : {1u, 4u}) {
    TSurveyRecords Records = Input;
    Integer Calls = 0;
    EXPECT_THROW(ComputeApparentResistivity(
                     Records, false,
                     [&](const std::string&) {
                       // The exception comes from inside the callback and has to reach the caller
                       // as EAbort, also when several workers are running.
                       if (++Calls == 3) throw EAbort();
                     },
                     Workers),
                 EAbort);
    // No further progress call may follow the one that threw.
    EXPECT_EQ(Calls, 3) << Workers << " workers";
    // Compares whole records, so results found before the abort must not have been written to the
    // table.
    EXPECT_TRUE(Records == Input) << Workers << " workers";
  }
}
