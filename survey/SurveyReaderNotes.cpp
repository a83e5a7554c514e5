// What the survey reader says of a file: the notes after an open.
#include "survey/SurveyReader.h"

#include "platform/rtl/Strings.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

bool HoldsText(std::string_view Text, std::string_view Part) { return Text.find(Part) != std::string_view::npos; }

}  // namespace

std::string QuotedList(const arofstrM& Names, size_t Listed) {
  std::string Text;
  const size_t Shown = std::min(Names.size(), Listed);
  for (size_t I = 0; I < Shown; ++I) {
    if (I > 0) Text += (I + 1 == Shown && Shown == Names.size()) ? " and " : ", ";
    Text += "\"" + Names[I] + "\"";
  }
  if (Names.size() > Shown) Text += " and " + std::to_string(Names.size() - Shown) + " more";
  return Text;
}

std::string SurveyReadNotes(const TSurveyLoadResult& R) {
  std::string Text;
  const auto Add = [&Text](const std::string& S) { Text += (Text.empty() ? "" : "\n") + S; };
  const auto Rows = [](Integer N) { return std::to_string(N) + (N == 1 ? " row" : " rows"); };
  const auto Were = [](Integer N) { return N == 1 ? " was" : " were"; };
  if (R.WrongFieldCount.Count > 0)
    Add(Rows(R.WrongFieldCount.Count) + " with another number of fields than the header" + Were(R.WrongFieldCount.Count) + " not read (first: line " +
        std::to_string(R.WrongFieldCount.FirstLine) + ").");
  if (R.NoReading.Count > 0)
    Add(Rows(R.NoReading.Count) + " with a value of 0" + Were(R.NoReading.Count) + " not read (first: line " +
        std::to_string(R.NoReading.FirstLine) + ").");
  if (!R.UnreadColumns.empty()) {
    // A survey file gives each record one value: of several value columns
    // the last is read, which the user may not expect.
    bool OtherValues = false;
    for (const std::string& C : R.UnreadColumns) {
      const std::string L = LowerCase(C);
      OtherValues = OtherValues || HoldsText(L, "field") || HoldsText(L, "data");
    }
    Add((R.UnreadColumns.size() == 1 ? "The column " : "The columns ") + QuotedList(R.UnreadColumns) +
        (R.UnreadColumns.size() == 1 ? " was" : " were") + " not read" +
        (OtherValues ? " (of the value columns only the last, \"" + R.ValueTitle + "\", is read)" : std::string()) +
        ".");
  }
  // User values given as "field" are shown on a logarithmic scale, where
  // the plan graphs and the points map have no place for a value below 0.
  if (R.UserData && R.LogScaleFlag0 && R.NegativeUserValues > 0)
    Add(std::to_string(R.NegativeUserValues) + " record(s) have a value below 0, which the logarithmic scale of the "
        "plan graphs and the points map cannot show: they are left out there (the contour map shows them).");
  if (R.CtrlZLine > 0)
    Add("The text ends at a Ctrl+Z in line " + std::to_string(R.CtrlZLine) +
        (R.CtrlZCutRow ? ", inside a word: that line, cut short, and what follows the Ctrl+Z were not read."
                       : ": what follows it was not read."));
  if (R.MergedStations.Count > 0)
    Add("Station numbers of more than 15 digits cannot all be told apart: " + R.MergedStationsText +
        ", as a number holds about 16 digits" +
        (R.MergedStations.Count > 1 ? " (" + std::to_string(R.MergedStations.Count) +
                                          " stations share their number with one the file writes otherwise)"
                                    : std::string()) +
        "; such stations keep the file's order in their line, and a save writes the number read.");
  // A field that is no number ("abc", "nan", "inf", "0x10", "1e309") is read
  // as empty: every column that a record needs says so the same way, naming
  // the column as the file does.
  const auto NoNumber = [&Add](const TSkippedRows& Records, const std::string& Column, const std::string& Effect) {
    if (Records.Count > 0)
      Add(std::to_string(Records.Count) + " record(s) have no number in the " + Column + ": " + Effect +
          " (first: line " + std::to_string(Records.FirstLine) + ").");
  };
  NoNumber(R.BadStation, "station column \"" + R.StationTitle + "\"",
           R.HasLineColumn ? "they are put at the end of their line" : "their station is left empty");
  // Records without a value or a frequency fail to compute too: they are
  // said apart, not blamed on their geometry.
  Integer Explained = 0;
  NoNumber(R.BadValue, "value column \"" + R.ValueTitle + "\"",
           R.UserData ? "they have no value to show" : "their apparent resistivity cannot be computed");
  if (!R.UserData) Explained += R.BadValue.Count;
  NoNumber(R.BadRho, "column \"" + R.RhoTitle + "\"", "their apparent resistivity is computed from their geometry");
  if (R.ZeroRho.Count > 0)
    Add(std::to_string(R.ZeroRho.Count) + " record(s) have 0" +
        (R.NearZeroRhos > 0 ? " or a number too near 0 to have an inverse" : "") + " in the column \"" + R.RhoTitle +
        "\", which is no resistivity: their apparent resistivity is computed from their geometry (first: line " +
        std::to_string(R.ZeroRho.FirstLine) + ").");
  if (R.BadFrequency.Count > 0) {
    Add(std::to_string(R.BadFrequency.Count) + " record(s) have a source frequency of 0 or below: their apparent "
        "resistivity cannot be computed (first: line " + std::to_string(R.BadFrequency.FirstLine) + ").");
    Explained += R.BadFrequency.Count;
  }
  if (R.FaultyGeometryLines.Count > 0) {
    const Integer More = R.FaultyGeometryLines.Count - 1;
    // A word among the numbers, or a count of numbers no receiver has.
    const std::string Fault =
        R.FaultyGeometryWord.empty()
            ? std::to_string(R.FaultyGeometryCount) + " numbers, which fit no receiver (it takes " +
                  (R.AlongLine ? "1, 2, 4 or 8" : "2, 4 or 8") + ")"
            : R.FaultyGeometryWord + ", which is not a number";
    std::string S = "Line " + std::to_string(R.FaultyGeometryLines.FirstLine) + " (" + R.FaultyGeometryText +
                    ") holds " + Fault + ": its " +
                    (R.FaultyGeometryKind == TSurveyLineKind::Receiver ? "receiver" : "source") +
                    " geometry was left empty";
    if (More > 0) S += " (" + std::to_string(More) + (More == 1 ? " more such line)" : " more such lines)");
    if (R.FaultyGeometryRecords > 0)
      S += ", so the " + std::to_string(R.FaultyGeometryRecords) + " record(s) under " + (More > 0 ? "them" : "it") +
           " have no apparent resistivity";
    Add(S + ".");
    Explained += R.FaultyGeometryRecords;
  }
  if (R.TrailingGeometryLines.Count > 0) {
    const Integer More = R.TrailingGeometryLines.Count - 1;
    // Its words about the receivers' kind were read beside others: the kind
    // they were taken as, unless the note of a word read as "fix" says it.
    std::string Taken;
    if (R.TrailingWords.Receivers == 2 && R.OddFixLines.FirstLine != R.TrailingGeometryLines.FirstLine)
      Taken = "; its receiver coordinates were taken as absolute (\"fix\"), not as offsets from the stations";
    else if (R.TrailingWords.Receivers == 1)
      Taken = "; its receiver coordinates were taken as offsets from the stations, not as absolute (\"fix\")";
    Add("Line " + std::to_string(R.TrailingGeometryLines.FirstLine) + " (" + R.TrailingGeometryText + ") holds " +
        R.TrailingGeometryRest + " after the numbers of its " +
        (R.TrailingGeometryKind == TSurveyLineKind::Receiver ? "receiver" : "source") +
        " geometry: that was not read, the numbers stand" +
        (More > 0 ? " (" + std::to_string(More) + (More == 1 ? " more such line)" : " more such lines)")
                  : std::string()) +
        Taken + ".");
  }
  if (R.IncompleteGeometry.Lines.Count > 0) {
    const Integer More = R.IncompleteGeometry.Lines.Count - 1;
    const bool Receiver = R.IncompleteGeometry.Kind == TSurveyLineKind::Receiver;
    const std::string Takes = Receiver ? "2, 4 or 8"
                              : R.IncompleteGeometry.Kind == TSurveyLineKind::FourElectrodeSource ? "9"
                                                                                                 : "5";
    Add("Line " + std::to_string(R.IncompleteGeometry.Lines.FirstLine) + " (" + R.IncompleteGeometry.Text + ") has " +
        std::to_string(R.IncompleteGeometry.Count) + (R.IncompleteGeometry.Count == 1 ? " number" : " numbers") +
        ", fewer than its " + (Receiver ? "receiver" : "source") + " geometry takes (" + Takes + ")" +
        (More > 0 ? " (" + std::to_string(More) + (More == 1 ? " more such line)" : " more such lines)")
                  : std::string()) +
        ".");
  }
  if (R.OddFixLines.Count > 0) {
    const Integer More = R.OddFixLines.Count - 1;
    Add("Line " + std::to_string(R.OddFixLines.FirstLine) + " (" + R.OddFixText + ") holds " + R.OddFixWord +
        ", which was read as \"fix\": its receiver coordinates are taken as absolute, not as offsets from the "
        "stations" +
        (More > 0 ? " (" + std::to_string(More) + (More == 1 ? " more such line)" : " more such lines)")
                  : std::string()) +
        ".");
  }
  const Integer GeometryFailed = R.FailedCount - Explained;
  if (GeometryFailed > 0)
    Add(std::to_string(GeometryFailed) + " record(s) have no apparent resistivity: their geometry cannot be computed.");
  if (R.GeometryLikeRows.Count > 0) {
    const char* Kind = R.GeometryLikeKind == TSurveyLineKind::Receiver ? "receiver" : "source";
    Add("Line " + std::to_string(R.GeometryLikeRows.FirstLine) + " (\"" + R.GeometryLikeText + "\") was taken as " +
        Kind + " geometry for the rows after it, though it has as many fields as a data row" +
        (R.GeometryLikeRows.Count > 1 ? " (" + std::to_string(R.GeometryLikeRows.Count - 1) + " more such lines)"
                                      : std::string()) +
        ".");
  }
  if (R.EdgeCount > 0)
    Add(std::to_string(R.EdgeCount) + " record(s) have an apparent resistivity at the end of the range 0.01 .. 10^5.25 "
        "ohm m: the true value lies beyond (first: record " + std::to_string(R.FirstEdgeRecord + 1) + ").");
  if (R.LinesCancelled)
    Add("The survey-line editor was closed without lines: the plan graphs and the points map show no line; the "
        "contour map shows the records.");
  if (R.UnassignedCount > 0 && !R.LinesCancelled)
    Add(std::to_string(R.UnassignedCount) + " record(s) belong to no survey line and are not shown in the plan graphs.");
  return Text;
}
