#pragma once
// "Distribution": the histogram of one quantity's values with three lines
// the user drags to choose limits; the "Settings" form opens it.
#include "platform/controls/Forms.h"
#include "survey/DataConfig.h"

class TChart;
class THistogramSeries;
class TColorLineTool;

// A histogram ready to draw: one bar per bin at its centre with its count,
// and the range of the bottom axis. With Log the bins are made of the
// decimal logarithms of the positive values and the centres and the range
// are given back as values (10^x), for a logarithmic axis.
struct THistogram {
  arofdoubleM Centres;
  arofintM Counts;
  Double Low = 0, High = 0;  // the axis range
  bool Log = false;
  Integer Used = 0;          // values that went into the bins
};

// Bins max(15, min(round((n - 1) / 20), 60)) for n values (halves to even),
// of equal width between the smallest and the largest value; a value lies
// in bin floor((v - lo) / width), the largest in the last bin. Values that
// are empty (NoDataValue) or not finite are left out, and so are values of 0
// and below with Log. Equal values give one bar in a range of one unit
// about them (a tenth of a decade with Log). No values: no bars.
THistogram MakeHistogram(const arofdoubleM& Values, bool Log);

class Tdistrfrm : public TForm {
  SURVEY_CLASS(Tdistrfrm, TForm)
public:
  explicit Tdistrfrm(TComponent* AOwner);
  ~Tdistrfrm() override;

  TChart* Chart1 = nullptr;
  THistogramSeries* Series1 = nullptr;
  // Lines on the bottom axis, made with the form.
  TColorLineTool* ChartTool1 = nullptr;
  TColorLineTool* ChartTool2 = nullptr;
  TColorLineTool* ChartTool3 = nullptr;

  // The limits taken from the first two lines when the form closes;
  // NoDataValue until then.
  Double LowerLimit = NoDataValue;
  Double UpperLimit = NoDataValue;

  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);

  // The bars of H in the default colour, the bottom axis fixed to its range
  // (logarithmic with H.Log).
  void ShowHistogram(const THistogram& H);
  // Orders the three lines: ChartTool1 the smallest value, ChartTool2 the
  // largest, ChartTool3 the middle one.
  void OrderLines();

  static void Publish(TPublisher<Tdistrfrm>& P);
};

// Made at start-up and kept.
extern Tdistrfrm* distrfrm;
