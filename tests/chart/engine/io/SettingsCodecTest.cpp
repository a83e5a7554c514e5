// Settings strings: tokens, the strings of every element kind, and the axis
// string with its order of application and its refusal of bad strings.
#include "tests/chart/engine/ChartTestSeries.h"

#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/io/PlotSettings.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

namespace {

// Field I of a settings string cut at Separator.
std::string FieldOf(const std::string& Text, char Separator, size_t I) {
  size_t Start = 0;
  for (size_t K = 0; K < I; ++K) Start = Text.find(Separator, Start) + 1;
  return Text.substr(Start, Text.find(Separator, Start) - Start);
}

// Puts Value in place of field I, which counts from 0 as in FieldOf. Text is taken by value, so
// one good string can serve for many altered ones and calls can be nested to change two fields.
std::string WithField(std::string Text, char Separator, size_t I, const std::string& Value) {
  size_t Start = 0;
  for (size_t K = 0; K < I; ++K) Start = Text.find(Separator, Start) + 1;
  const size_t End = Text.find(Separator, Start);
  return Text.replace(Start, (End == std::string::npos ? Text.size() : End) - Start, Value);
}

// A comma as the process-wide decimal separator while it lives.
struct TCommaLocale {
  // Members are initialised before the constructor body runs, so Keep takes FormatSettings while
  // it still has the old separator. The comma is written only after that.
  TCommaLocale() { FormatSettings.DecimalSeparator = ','; }
  TRestore<TFormatSettings> Keep{FormatSettings};
};

}  // namespace

TEST(SettingsCodec, TokensAndNumbers) {
  EXPECT_EQ(BlankOutSeparator("1#2", '#'), "1 2");
  EXPECT_EQ(SplitSettingsString("  a\tb  c ", 0), (PLOTarofstr{"a", "b", "c"}));
  // The second argument is the index of the first token wanted: 2 skips "a" and "b".
  EXPECT_EQ(SplitSettingsString("a b c", 2), (PLOTarofstr{"c"}));
  EXPECT_TRUE(SplitSettingsString("", 0).empty());
  // 3,6 rounds to 4; x is dropped, so the last 4 is the second integer; halves go to even.
  EXPECT_EQ(SplitSettingsIntegers("3,6 x 4", 0), (PLOTarofint{4, 4}));
  EXPECT_EQ(SplitSettingsIntegers("2,5", 0), (PLOTarofint{2}));
  // The start index counts tokens, the dropped ones too: "x" is token 1 and "3" is token 2.
  // Counted over the integers alone, index 2 would find nothing here.
  EXPECT_EQ(SplitSettingsIntegers("1 x 3", 2), (PLOTarofint{3}));

  // 123456789 is the result both for text that is no number and for a number outside the bounds.
  // With Low and High both 0 there is no limit; a value equal to a bound passes only when
  // Inclusive is set, as the two rows with "5" show.
  const struct {
    const char* Text;
    bool Inclusive;
    Double Low, High, Out;
  } Cases[] = {
      {"1,5", false, 0, 0, 1.5},        {"-2.25e1", false, 0, 0, -22.5},
      {"abc", false, 0, 0, 123456789.0}, {"5", true, 1, 5, 5},
      {"5", false, 1, 5, 123456789.0},  {"0.5", true, 1, 5, 123456789.0},
      {"-7", false, 0, 5, -7},  // a bound of 0 is open
  };
  for (const auto& C : Cases)
    EXPECT_EQ(ParseSettingsDouble(C.Text, C.Inclusive, C.Low, C.High), C.Out) << C.Text;
}

TEST(SettingsCodec, ThePenOfTheFieldTable) {
  // Seven fields cut at "&": the leading 255 is clRed, the fifth field is the style, where 0 is
  // psSolid, and the closing 2 is the width.
  const auto P = PenFromSettingsString("255&0&0&1&0&4&2");
  EXPECT_EQ(P->Color(), clRed);
  EXPECT_TRUE(P->Visible());
  EXPECT_EQ(P->Style(), psSolid);
  EXPECT_EQ(P->Width(), 2);
  EXPECT_EQ(P->Mode(), pmCopy);
}

TEST(SettingsCodec, EveryElementKindRoundTrips) {
  // This test builds no TChartRig, so it starts the engine itself before it makes the elements.
  StartChartEngineForTests();
  TChartBrush Brush;
  Brush.SetColor(clNavy);
  Brush.SetStyle(bsDiagCross);
  const std::string BrushText = BrushToSettingsString(&Brush);
  const auto BrushBack = BrushFromSettingsString(BrushText);
  EXPECT_EQ(BrushBack->Color(), clNavy);
  EXPECT_EQ(BrushBack->Style(), bsDiagCross);

  TPlotGradient Gradient;
  Gradient.SetVisible(true);
  Gradient.SetStartColor(clRed);
  Gradient.SetMidColor(clBlack);
  Gradient.SetEndColor(clBtnFace);  // a system colour: negative in the string
  Gradient.SetBalance(30);
  // RadialX and RadialY differ, so a reader that swapped them would change the string written
  // back.
  Gradient.SetRadialX(-5);
  Gradient.SetRadialY(7);
  const std::string GradientText = GradientToSettingsString(&Gradient);
  // Writing the read gradient again compares every field of the string at once. The temporary that
  // holds it lives until the end of the full expression, so the pointer from get() stays good
  // during the call.
  EXPECT_EQ(GradientToSettingsString(GradientFromSettingsString(GradientText).get()), GradientText);
  EXPECT_EQ(GradientFromSettingsString(GradientText)->EndColor(), clBtnFace);

  TChartPen Pen;
  Pen.SetColor(clGreen);
  Pen.SetStyle(psDashDot);
  Pen.SetWidth(3);
  // The pen of the field table reads as visible, so this one is hidden to cover the other value.
  Pen.SetVisible(false);
  Pen.SetSmallDots(true);
  const std::string PenText = PenToSettingsString(&Pen);
  EXPECT_EQ(PenToSettingsString(PenFromSettingsString(PenText).get()), PenText);

  TPlotShadow Shadow;
  Shadow.SetColor(clGray);
  Shadow.SetHorizSize(4);
  Shadow.SetVertSize(6);
  Shadow.SetTransparency(40);
  const std::string ShadowText = ShadowToSettingsString(&Shadow);
  const auto ShadowBack = ShadowFromSettingsString(ShadowText);
  EXPECT_EQ(ShadowToSettingsString(ShadowBack.get()), ShadowText);
  EXPECT_EQ(ShadowBack->HorizSize(), 4);
  EXPECT_EQ(ShadowBack->VertSize(), 6);

  TPlotFont Font;
  Font.SetName("Times New Roman");
  Font.SetSize(13);
  Font.SetColor(clMaroon);
  Font.SetStyle(TFontStyles{fsBold, fsUnderline});
  Font.Gradient()->SetVisible(true);
  Font.Gradient()->SetStartColor(clYellow);
  const std::string FontText = FontToSettingsString(&Font);
  // SplitSettingsString cuts at blanks, so a name with blanks would fall into three tokens; "*"
  // stands in for each blank. The name is field 10, after the gradient in field 8 and the style
  // flags in field 9.
  EXPECT_EQ(FieldOf(FontText, '^', 10), "Times*New*Roman");
  const auto FontBack = FontFromSettingsString(FontText);
  EXPECT_EQ(FontBack->Name(), "Times New Roman");
  EXPECT_EQ(FontBack->Size(), 13);
  EXPECT_EQ(FontBack->Style(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_TRUE(FontBack->Gradient()->Visible());
  EXPECT_EQ(FontToSettingsString(FontBack.get()), FontText);
}

TEST(SettingsCodec, SimpleStringsThatDoNotReadAreRefused) {
  const struct {
    // A pen string has seven fields and a font string eleven. Each row spoils its string in one
    // way, by its length, by a field that is no number or by a value out of range.
    const char* Kind;
    std::string Text;
  } Cases[] = {
      {"pen", "255&0&0&1&0&4"},          // a field short
      {"pen", "255&0&x&1&0&4&2"},        // a field no number: later fields would shift
      {"pen", "255&0&0&1&99&4&2"},       // no such pen style
      {"brush", "255#57"},               // no such brush style
      {"gradient", "1$2$3"},             // too short
      {"shadow", "3@0@3@101@3"},         // transparency above 100
      {"font", "1^0^-11^0^8^96^0^0"},    // no gradient and no style flags
      {"font", "1^0^-11^0^8^96^0^0^0$0$0$0$0$0$0$0^1x00^Arial"},
  };
  for (const auto& C : Cases) {
    // A std::string makes the == below compare characters; two const char pointers would compare
    // addresses.
    const std::string K = C.Kind;
    // Kind picks the reader. The last branch takes whatever the others do not, so a new kind needs
    // its own branch or its text goes to the font reader.
    auto Read = [&] {
      if (K == "pen") PenFromSettingsString(C.Text);
      else if (K == "brush") BrushFromSettingsString(C.Text);
      else if (K == "gradient") GradientFromSettingsString(C.Text);
      else if (K == "shadow") ShadowFromSettingsString(C.Text);
      else FontFromSettingsString(C.Text);
    };
    EXPECT_THROW(Read(), EConvertError) << K << " " << C.Text;
  }
}

TEST(SettingsCodec, AnAxisRoundTripsIntoAnotherAxis) {
  TChartRig Rig;
  TChartAxis* A = Rig.Chart->LeftAxis();
  A->SetAutomatic(false);
  A->SetAutomaticMinimum(false);
  A->SetAutomaticMaximum(false);
  A->StoreRange(0.1 + 0.2, 1e-7 + 3);  // values that 15 digits do not keep
  A->Grid()->SetColor(clRed);
  A->Grid()->SetWidth(2);
  A->SetLabelsAngle(90);
  A->SetInverted(true);
  A->SetIncrement(0.25);
  A->SetTickLength(7);
  A->LabelsFont()->SetName("Courier New");
  A->Title()->SetCaption("Ohm, m ~ 2");
  A->SignedLogThreshold = 0.003;
  A->SignedLogDecades = 5;
  const std::string Text = AxisToSettingsString(A);
  // Blanks are written as "*" but the "~" of the caption is not changed. The caption therefore
  // runs over fields 53 and 54, and FieldOf stops at its "~".
  EXPECT_EQ(FieldOf(Text, '~', 53), "Ohm,*m*");

  TChartAxis* B = Rig.Chart->RightAxis();
  // The last argument is applySide. False leaves out the side that the string carries for the left
  // axis.
  AxisFromSettingsString(B, Text, false);
  // The comparison is exact: 0.1 + 0.2 is 0.30000000000000004, and with 15 digits it would come
  // back as 0.3, which is another double.
  EXPECT_EQ(B->Minimum(), 0.1 + 0.2);
  EXPECT_EQ(B->Maximum(), 1e-7 + 3);
  EXPECT_EQ(B->Grid()->Color(), clRed);
  EXPECT_EQ(B->LabelsAngle(), 90);
  EXPECT_TRUE(B->Inverted());
  EXPECT_EQ(B->Increment(), 0.25);
  EXPECT_EQ(B->TickLength(), 7);
  EXPECT_EQ(B->LabelsFont()->Name(), "Courier New");
  EXPECT_EQ(B->Title()->Caption(), "Ohm, m ~ 2");  // a "~" in the caption survives too
  EXPECT_EQ(B->SignedLogThreshold, 0.003);
  EXPECT_EQ(B->SignedLogDecades, 5);
  EXPECT_TRUE(B->OtherSide()) << "without applySide the right axis stays on its side";

  // An empty caption writes 53 fields and keeps the reader's caption.
  A->Title()->SetCaption("");
  const std::string NoCaption = AxisToSettingsString(A);
  // Runs of blanks count as one cut, so an empty field would vanish from the count. 53 tokens also
  // mean that no field is empty.
  EXPECT_EQ(SplitSettingsString(BlankOutSeparator(NoCaption, '~'), 0).size(), 53u);
  AxisFromSettingsString(B, NoCaption, false);
  EXPECT_EQ(B->Title()->Caption(), "Ohm, m ~ 2");
  // An empty string changes nothing.
  const std::string Kept = AxisToSettingsString(B);
  // applySide is true here, and even so the empty string moves nothing.
  AxisFromSettingsString(B, "", true);
  EXPECT_EQ(AxisToSettingsString(B), Kept);
}

TEST(SettingsCodec, AxisNumbersUseThePointWhateverTheLocale) {
  TChartRig Rig;
  TChartAxis* A = Rig.Chart->BottomAxis();
  A->StoreRange(0.5, 2.75);
  // Declared outside the block because the string written under the comma is used again after the
  // old separator is back.
  std::string Text;
  {
    TCommaLocale Comma;
    Text = AxisToSettingsString(A);
    EXPECT_EQ(FieldOf(Text, '~', 49), "0.5");
    EXPECT_EQ(FieldOf(Text, '~', 50), "2.75");
    TChartAxis* B = Rig.Chart->TopAxis();
    AxisFromSettingsString(B, Text, false);
    EXPECT_EQ(B->Minimum(), 0.5);
    EXPECT_EQ(B->Maximum(), 2.75);
  }
  // A comma written by another program still reads.
  AxisFromSettingsString(Rig.Chart->TopAxis(), WithField(Text, '~', 50, "3,5"), false);
  // Comma is gone by now and the old separator is back, so the reader takes "3,5" without a comma
  // locale.
  EXPECT_EQ(Rig.Chart->TopAxis()->Maximum(), 3.5);
}

TEST(SettingsCodec, LogarithmicWithTheLabelFormatSwitchesInOneRead) {
  TChartRig Rig;
  TChartAxis* A = Rig.Chart->LeftAxis();
  std::string Text = AxisToSettingsString(A);
  // Both switches are set in one string, so a single read has to turn on the logarithmic scale and
  // the label format together.
  Text = WithField(WithField(Text, '~', 17, "1"), '~', 51, "1");
  AxisFromSettingsString(A, Text, true);
  EXPECT_TRUE(A->Logarithmic());
  EXPECT_TRUE(A->LogLabelFormat);
  EXPECT_EQ(A->AxisValuesFormat(), "0\"0\"e-0");
  EXPECT_EQ(A->MinorTickCount(), 8);

  // The preset limits of the string are not read into another axis.
  TChartAxis* P = Rig.Chart->BottomAxis();
  P->PresetMinimum = 3;
  P->PresetMaximum = 9;
  AxisFromSettingsString(Rig.Chart->TopAxis(), AxisToSettingsString(P), false);
  EXPECT_EQ(Rig.Chart->TopAxis()->PresetMinimum, 0);
  EXPECT_EQ(Rig.Chart->TopAxis()->PresetMaximum, 0);
}

TEST(SettingsCodec, ABadAxisStringLeavesTheAxisAsItWas) {
  TChartRig Rig;
  TChartAxis* Source = Rig.Chart->BottomAxis();
  // The angle and the grid colour make Good differ from the left axis, so a read that stopped
  // halfway would show in the comparison with Before.
  Source->SetLabelsAngle(45);
  Source->Grid()->SetColor(clBlue);
  const std::string Good = AxisToSettingsString(Source);
  TChartAxis* A = Rig.Chart->LeftAxis();
  const std::string Before = AxisToSettingsString(A);
  const struct {
    const char* Name;
    std::string Text;
    // False: the text cannot be read, so EConvertError is expected. True: it reads as a number,
    // but an axis does not accept the value, so AxisException is expected.
    bool AxisError;
  } Cases[] = {
      {"a late integer field no number", WithField(Good, '~', 30, "x"), false},
      {"a nested pen that does not read", WithField(Good, '~', 31, "1&2"), false},
      {"the increment no number", WithField(Good, '~', 46, "abc"), false},
      {"the minimum no number", WithField(Good, '~', 49, "low"), false},
      {"too few fields", Good.substr(0, Good.find("~", Good.find("~") + 1)), false},
      {"a negative increment", WithField(Good, '~', 46, "-1"), true},
      {"a negative label separation", WithField(Good, '~', 14, "-3"), true},
      {"a logarithmic base of 1", WithField(Good, '~', 45, "1"), true},
  };
  // The rows share the axis A, each with applySide true, so a change left by one row would fail
  // the later ones as well.
  for (const auto& C : Cases) {
    if (C.AxisError) EXPECT_THROW(AxisFromSettingsString(A, C.Text, true), AxisException) << C.Name;
    else EXPECT_THROW(AxisFromSettingsString(A, C.Text, true), EConvertError) << C.Name;
    // Several bad fields stand late in the string, such as the minimum at 49. A reader that
    // applied fields as it went would already have changed the axis when it reached them.
    EXPECT_EQ(AxisToSettingsString(A), Before) << C.Name;
  }
}
