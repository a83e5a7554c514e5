#pragma once
// Apparent resistivity of survey records: the resistivity of the homogeneous
// half-space whose response to the record's source and receiver layout, at the
// record's frequency, has the modulus of the measured value. Responses are the
// quasi-static fields of grounded wires on a conducting half-space (complex
// image depth 2/k for the induced part), integrated over the receiver with
// Gauss-Legendre rules, for 30 trial conductivities.
//
// Points are complex values (x, y); an electrode the file did not give has
// NoDataValue coordinates. Fields are per unit source current.
#include "survey/DataConfig.h"

#include <array>
#include <functional>
#include <string>

inline constexpr Double Mu0 = 1.2566370614359173e-06;
inline constexpr Integer TrialCount = 30;

// Trial conductivities (S/m) and their natural logarithms.
struct TTrialConductivities {
  std::array<Double, TrialCount> Sigma{};
  std::array<Double, TrialCount> LogSigma{};
};

// sigma_i = 10^(TopExponent - i / Divisor), i = 0 .. 29.
TTrialConductivities MakeTrialConductivities(Double TopExponent, Double Divisor);
// The survey reader's set: 10^(2 - i/4), 100 S/m down to 10^-5.25 S/m.
TTrialConductivities SurveyTrialConductivities();

using TFieldTable = std::array<TComplex, TrialCount>;

// The 3- to 7-point Gauss-Legendre rules on [0, 1], 7 decimals as stored:
// row r holds the (r + 3)-point rule.
void FillGaussTables(ararofdoubleM& Nodes, ararofdoubleM& Weights);

struct TWireE {
  TComplex Ex;
  TComplex Ey;
};

// Electric field at (x, y, depth z) of a grounded wire from (-L/2, 0) to
// (L/2, 0). Not defined for y = 0: both components are NoDataValue there.
TWireE WireE(Double Sigma, Double F, Double Z, Double Y, Double X, Double L);
// Vertical magnetic field of the same wire; 0 for y = 0.
TComplex WireHz(Double Sigma, Double F, Double Z, Double Y, Double X, Double L);

// Response of a receiver line M-N (6-point rule). A line lying on the source
// axis is taken 0.05 m off it, and so is a single node that falls on the axis.
TComplex LineReceiverField(TComplex A, TComplex B, TComplex M, TComplex N, Double Sigma, Double F);
// Response of a point sensor at M (N empty) or of a receiver loop M-N-O-P
// (7 x 7-point rule, scaled by the loop's area).
TComplex LoopReceiverField(TComplex A, TComplex B, TComplex M, TComplex N, TComplex O, TComplex P,
                           Double Sigma, Double F);
// Response of a receiver line on the source axis (x coordinates only).
TComplex InlineReceiverField(TComplex A, TComplex B, TComplex M, TComplex N, Double Sigma, Double F);

// Response of the two-electrode source A-B for every trial conductivity.
TFieldTable SourceFieldTable(TComplex A, TComplex B, TComplex M, TComplex N, TComplex O, TComplex P,
                             const TTrialConductivities& Sigmas, Double F);
// Response of the four-electrode source, the closed wire loop A-B-C-D.
TFieldTable LoopSourceFieldTable(TComplex A, TComplex B, TComplex C, TComplex D, TComplex M,
                                 TComplex N, TComplex O, TComplex P,
                                 const TTrialConductivities& Sigmas, Double F);

// ln |F_i| for every entry.
std::array<Double, TrialCount> LogModulus(const TFieldTable& F);

// ln of the apparent conductivity of one record from its layout, frequency
// and measured value, by interpolation in the table of ln |F| against
// ln sigma. Receivers are offsets from the station, or absolute, as the
// record's own receiver kind says (Slot::ReceiverFix); FixedReceivers for a
// record without one.
// False when the record cannot be computed: no measured value, a source or
// receiver electrode missing, or a non-finite or zero response.
bool RecordLogConductivity(const TSurveyRecord& Record, const TTrialConductivities& Sigmas,
                           bool FixedReceivers, Double& LogSigma);

// Completes a record's resistivity with its conductivity, Sigma = 1 / Rho.
// When Rho is empty or either would not be finite both become NoDataValue and
// false is returned: the record has no apparent resistivity.
bool CompleteConductivity(Double& Rho, Double& Sigma);

// Receives the progress text, every 50 records.
using TResistivityProgress = std::function<void(const std::string& Text)>;

// Fills Rho and Sigma of every record: Rho from the "ro_a" column when the
// record has one, else computed (receivers of each record's own kind, as
// RecordLogConductivity); Sigma = 1 / Rho. A record whose values would
// not be finite keeps NoDataValue in both. Returns how many records could not
// be computed. The records are computed by Workers threads (0: MachineWorkers
// for large tables, the calling thread alone for small ones) with the
// same values whatever their number; Progress is always called on the calling
// thread, in order, and the records change only after the last call, so that
// an exception from Progress (an abort) or from a worker leaves them as they
// were. The table must not change while the pass runs (Progress must not let
// a handler replace it).
Integer ComputeApparentResistivity(TSurveyRecords& Records, bool FixedReceivers,
                                   const TResistivityProgress& Progress = nullptr, unsigned Workers = 0);

// "Apparent resistivity calculation  <percent>%  done" for record Index of Count.
std::string ResistivityProgressText(Integer Index, Integer Count);
// The text after the pass, naming the records that could not be computed.
std::string ResistivityDoneText(Integer Failed);

// Whether a computed resistivity lies at an end of the trial range (0.01 and
// 10^5.25 ohm m, within rounding): it only says that the true value lies beyond.
bool IsRangeEndRho(Double Rho);
