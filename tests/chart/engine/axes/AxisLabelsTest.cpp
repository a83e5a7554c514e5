// Axis label steps, the values that receive labels and their texts.
#include "tests/chart/engine/ChartTestSeries.h"

#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Keeps the order in which the axis lists its labels. On linear axes that is from the highest
// value down, on logarithmic ones from the lowest up, and the expected lists depend on it.
std::vector<std::string> Texts(TChartAxis* A) {
  std::vector<std::string> Out;
  for (const auto& L : A->LabelValues()) Out.push_back(L.Text);
  return Out;
}

// A drawn chart, so that the axes know their pixels and fonts.
struct TLabelRig : TChartRig {
  TLabelRig() : TChartRig(600, 400) {}
  void Range(TChartAxis* A, Double Lo, Double Hi) {
    A->SetFixedRange(Lo, Hi);
    Draw();
  }
};

}  // namespace

TEST(AxisLabels, NextNiceStep) {
  // The result is the next larger 1, 2 or 5 times a power of ten. A step that is already nice
  // still moves on, as 1 gives 2, so repeated calls make progress. An infinite step falls back to
  // 1.
  const struct {
    Double In, Out;
  } Cases[] = {{1, 2}, {3, 5}, {7, 10}, {0.03, 0.05}, {4000, 5000}, {1.0 / 0.0, 1}};
  for (const auto& C : Cases) EXPECT_DOUBLE_EQ(NextNiceStep(C.In), C.Out) << C.In;
}

TEST(AxisLabels, LinearValuesWithRoundFirstLabelAndFactor) {
  TLabelRig Rig;
  TChartAxis* B = Rig.Chart->BottomAxis();
  Rig.Range(B, 0.3, 9.7);
  // The labels are worked out anew at each call, so a changed increment shows without another
  // draw.
  B->SetIncrement(2);
  EXPECT_EQ(Texts(B), (std::vector<std::string>{"8", "6", "4", "2"}));
  B->SetRoundFirstLabel(false);
  // Unrounded labels start at the maximum itself and go down by 2; after 1.7 the next would be
  // -0.3, below the minimum of 0.3. Rounded ones sit on multiples of 2, so 8 is the first that
  // fits under 9.7.
  EXPECT_EQ(Texts(B), (std::vector<std::string>{"9.7", "7.7", "5.7", "3.7", "1.7"}));
  B->SetRoundFirstLabel(true);

  // The value at the start of the range keeps its label.
  Rig.Range(B, 0, 100);
  B->SetIncrement(20);
  EXPECT_EQ(Texts(B), (std::vector<std::string>{"100", "80", "60", "40", "20", "0"}));
  B->LabelValueFactor = -1;
  EXPECT_EQ(Texts(B), (std::vector<std::string>{"-100", "-80", "-60", "-40", "-20", "0"}));
  const auto Values = B->LabelValues();
  EXPECT_EQ(Values.front().Pixel, B->CalcPosValue(100)) << "texts change, pixels do not";
  B->LabelValueFactor = 1;

  // Texts through the run time's number format.
  Rig.Range(B, 0, 3000);
  B->SetIncrement(1234.5);
  // 2469 is twice 1234.5, the highest multiple within 3000; the third, 3703.5, lies outside.
  EXPECT_EQ(Texts(B).front(), FormatFloat("#,##0.###", 2469));
  B->SetAxisValuesFormat("0.00");
  EXPECT_EQ(Texts(B).front(), "2469.00");
}

TEST(AxisLabels, AutomaticStepKeepsLabelsApart) {
  TLabelRig Rig;
  TChartAxis* B = Rig.Chart->BottomAxis();
  Rig.Range(B, 0, 1000000);
  const auto Values = B->LabelValues();
  ASSERT_GE(Values.size(), 2u);
  // The values run downwards, so the first minus the second is the positive step.
  const Double Step = Values[0].Value - Values[1].Value;
  // A nice step: 1, 2 or 5 times a power of ten.
  const Double Mantissa = Step / std::pow(10.0, std::floor(std::log10(Step)));
  EXPECT_TRUE(std::fabs(Mantissa - 1) < 1e-9 || std::fabs(Mantissa - 2) < 1e-9 || std::fabs(Mantissa - 5) < 1e-9)
      << Step;
  // Text is measured in the canvas's current font, so the label font has to be applied first. The
  // first label has the largest value and stands for the widest text.
  Rig.Chart->Canvas3D()->ApplyFont(B->LabelsFont());
  const Integer Wide = Rig.Chart->Canvas3D()->TextWidthOf(Values[0].Text);
  for (size_t I = 1; I < Values.size(); ++I)
    EXPECT_GT(std::abs(Values[I - 1].Pixel - Values[I].Pixel), Wide) << "labels do not overlap";
}

TEST(AxisLabels, SignedLogDecades) {
  TLabelRig Rig;
  Rig.AddLine({{0, -50}, {1, 2000}});
  TChartAxis* L = Rig.Chart->LeftAxis();
  L->SetLogarithmic(true);
  Rig.Draw();
  // The data reach below zero, so the axis takes the signed scale and labels the decades on both
  // sides of zero as well as zero itself. -100 and 10,000 are left out because the range is -50 to
  // 2000.
  EXPECT_EQ(Texts(L), (std::vector<std::string>{"-10", "-1", "0", "1", "10", "100", "1,000"}));
}

TEST(AxisLabels, CustomSequenceHandler) {
  TLabelRig Rig;
  TChartAxis* B = Rig.Chart->BottomAxis();
  Rig.Range(B, 0, 10);
  Integer Calls = 0;
  Rig.Chart->OnGetNextAxisLabel = [&](TChartAxis*, Integer, Double& Value, bool& Stop) {
    ++Calls;
    Stop = false;
    // The same value comes back at each call and is kept each time, so the list ends by the number
    // of calls and not by the value leaving the range.
    Value = 5;
  };
  EXPECT_EQ(B->LabelValues().size(), 2001u);
  EXPECT_EQ(Calls, 2001) << "a handler that never stops is cut off";
  Rig.Chart->OnGetNextAxisLabel = [&](TChartAxis*, Integer Index, Double& Value, bool& Stop) {
    // Indexes 0 and 1 give 0 and 4. Index 2 sets Stop, so its value 8 gets no label although it
    // lies within the range.
    Stop = Index >= 2;
    Value = Index * 4;
  };
  EXPECT_EQ(Texts(B), (std::vector<std::string>{"0", "4"}));
  Rig.Chart->OnGetNextAxisLabel = [&](TChartAxis*, Integer, Double&, bool&) {};
  B->SetIncrement(5);
  EXPECT_EQ(Texts(B), (std::vector<std::string>{"10", "5", "0"})) << "stopping at once leaves the defaults";
  // The sequence handler goes first, so that the default labels 10, 5, 0 return and the text
  // handler has them to wrap.
  Rig.Chart->OnGetNextAxisLabel = nullptr;
  Rig.Chart->OnGetAxisLabel = [](TChartAxis*, TChartSeries*, Integer, std::string& T) { T = "<" + T + ">"; };
  EXPECT_EQ(Texts(B).front(), "<10>");
}

TEST(AxisLabels, DatesStepByCalendarMonths) {
  TLabelRig Rig;
  TTestLineSeries* S = Rig.AddLine({{EncodeDate(2024, 1, 1), 1}, {EncodeDate(2024, 12, 31), 2}});
  S->XValues()->SetDateTime(true);
  TChartAxis* B = Rig.Chart->BottomAxis();
  B->SetIncrement(30);  // the one-month entry
  B->SetDateTimeFormat("yyyy-mm-dd");
  Rig.Draw();
  const auto Values = B->LabelValues();
  ASSERT_GE(Values.size(), 3u);
  // Months differ in length, so fixed steps of 30 days would drift off the first of the month. The
  // labels run from the latest date to the earliest.
  for (size_t I = 0; I < Values.size(); ++I) {
    EXPECT_EQ(Values[I].Text.substr(8), "01") << "month starts only, not 30-day steps: " << Values[I].Text;
    EXPECT_EQ(Values[I].Text, FormatDateTime("yyyy-mm-dd", Values[I].Value));
    if (I > 0) {
      EXPECT_LT(Values[I].Value, Values[I - 1].Value);
    }
  }
  // Negative dates have no text; multi-line labels break at blanks.
  EXPECT_EQ(B->LabelTextOfValue(-1), "");
  B->SetDateTimeFormat("d mmm");
  B->SetLabelsMultiLine(true);
  // The blank between day and month turns into a carriage return, which separates the lines of a
  // label.
  EXPECT_EQ(B->LabelTextOfValue(EncodeDate(2024, 3, 5)), "5\rMar");
}

TEST(AxisLabels, LogarithmicRangeFromZeroOrBelowStartsAboveZero) {
  TLabelRig Rig;
  TChartAxis* L = Rig.Chart->LeftAxis();
  L->SetLogarithmic(true);
  const struct {
    Double Lo;
    Double Start;
  } Cases[] = {{0, 0.1}, {-5, 1e-10}};
  for (const auto& C : Cases) {
    // A working range that reaches 0 or below while the scale is plainly
    // logarithmic (the signed scale takes over only for such axis ranges).
    Rig.Range(L, 1, 1000);
    ASSERT_FALSE(L->SignedLog);
    // The range is lowered after the draw, with no new draw, so the axis stays on the plain
    // logarithmic scale that it chose for 1 to 1000.
    L->SetScaleRange(C.Lo, 1000);
    const auto Values = L->LabelValues();
    ASSERT_GE(Values.size(), 4u) << C.Lo;
    EXPECT_DOUBLE_EQ(Values.front().Value, C.Start) << C.Lo;
    EXPECT_EQ(Values.back().Text, "1,000") << C.Lo;
    // The scale itself starts there, so the decades spread over the axis.
    EXPECT_DOUBLE_EQ(L->ScaleMinimum(), C.Start) << C.Lo;
    // Logarithmic labels start with the lowest value, and screen Y grows downwards, so the first
    // label has the largest pixel.
    const Integer Bottom = Values.front().Pixel, Top = Values.back().Pixel;
    EXPECT_GT(Bottom - Top, 100) << C.Lo;
    for (size_t I = 1; I < Values.size(); ++I) EXPECT_LT(Values[I].Pixel, Values[I - 1].Pixel) << C.Lo;
  }
}

// Powers of 0.5 shrink as the exponent rises (0.5, 0.25, 0.125), so climbing from decade to decade
// would not reach the maximum. The setter accepts such a base, and the expected answer is an empty
// list on both scales.
TEST(AxisLabels, LogarithmicBaseBelowOneLabelsNothingInEitherMode) {
  TLabelRig Rig;
  Rig.AddLine({{0, -50}, {1, 2000}});
  TChartAxis* L = Rig.Chart->LeftAxis();
  L->SetLogarithmic(true);
  L->SetLogarithmicBase(0.5);
  for (bool Signed : {false, true}) {
    L->SignedLog = Signed;
    // The range fits the mode: it reaches below zero for the signed scale and starts at 1 for the
    // plain one.
    Rig.Range(L, Signed ? -50 : 1, 2000);
    const auto Values = L->LabelValues();
    EXPECT_TRUE(Values.empty()) << (Signed ? "signed" : "plain") << ": " << Values.size() << " labels";
  }
}

// A title in mark-up is drawn through the HTML-subset painter: its tags are
// not shown, it stands centred on its axis, and the left axis' title runs up.
TEST(AxisTitles, MarkUpTitlesAreDrawnAsMarkUp) {
  const std::string Text = "<b>W<font size=-2>m</font></b>";
  for (const bool Left : {false, true}) {
    SCOPED_TRACE(Left ? "left axis" : "bottom axis");
    TLabelRig R;
    R.AddLine({{0, 0}, {10, 10}});
    TChartAxis* A = Left ? R.Chart->LeftAxis() : R.Chart->BottomAxis();
    const TColor Ink = static_cast<TColor>(0x2A7F13);  // no other part of the chart has it
    A->Title()->Font()->SetColor(Ink);
    A->Title()->SetTextFormat(ttfHtml);
    A->Title()->SetCaption(Text);
    R.Draw();
    TCanvas3D* C = R.Chart->Canvas3D();
    // The extent depends on the current font, so the title's font must be applied before the
    // mark-up is measured.
    C->ApplyFont(A->Title()->Font());
    const TSize E = HtmlTextExtent(C, Text);
    ASSERT_LT(E.cx, C->TextWidthOf(Text) / 3) << "the tags take no room";
    const TRect B = InkBounds(R.Width, R.Height, [&](Integer X, Integer Y) { return R.Px(X, Y) == Ink; });
    ASSERT_LT(B.Left, B.Right) << "the title is drawn";
    // The left title runs upwards, so its length is the height of the inked box and its thickness
    // the width. The bottom title has them the other way round.
    const Integer Along = Left ? B.Bottom - B.Top : B.Right - B.Left;
    const Integer Across = Left ? B.Right - B.Left : B.Bottom - B.Top;
    EXPECT_NEAR(Along, E.cx, 4);
    EXPECT_LE(Across, E.cy + 1);
    const TRect& P = R.Chart->PlotRect;
    if (Left) {
      EXPECT_NEAR((B.Top + B.Bottom) / 2, (P.Top + P.Bottom) / 2, 4);
      EXPECT_LT(B.Right, P.Left) << "beside the plot";
    } else {
      EXPECT_NEAR((B.Left + B.Right) / 2, (P.Left + P.Right) / 2, 4);
      EXPECT_GT(B.Top, P.Bottom) << "below the plot";
    }
  }
}
