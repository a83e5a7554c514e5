// The small forms: "Settings" as stored and as the picture export reads it,
// the histogram of "Distribution" and its three lines, "Select data type",
// and the instrument and channel readers reached through the main window.
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/distrun.h"
#include "chart/engine/panel/Chart.h"
#include "chart/series/PlotToolsAxisMarks.h"
#include "chart/series/StatChar.h"
#include "views/plangraphs/Graph112.h"
#include "views/map/PseudoSection2d.h"
#include "views/lineeditor/schem.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"

#include "tests/app/AppTestSupport.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::string FormsDataFile(const std::string& Name) { return std::string(SURVEY_TEST_DATA) + "/survey/" + Name; }

// Each test gets five new forms, and the global form pointers are set to them, so code that goes
// through the globals meets this test's windows and not those of an earlier one. Dialogs are
// answered from a queue: a test queues its answers first, then triggers the call that opens the
// dialog.
class SmallForms : public ::testing::Test {
protected:
  void SetUp() override {
    StartUnitsOnce();
    ClearDialogAnswers();
    ClearShownDialogs();
    Main.reset(CreateForm<TForm1>(nullptr));
    Editor.reset(CreateForm<TFormsurv>(nullptr));
    Settings.reset(CreateForm<TForm2>(nullptr));
    Choice.reset(CreateForm<TForm3>(nullptr));
    Distribution.reset(CreateForm<Tdistrfrm>(nullptr));
    Form1 = Main.get();
    Formsurv = Editor.get();
    Form2 = Settings.get();
    Form3 = Choice.get();
    distrfrm = Distribution.get();
  }
  // Answers left by a test that stopped early must not reach the next test's dialogs.
  void TearDown() override { ClearDialogAnswers(); }

  // The restorers are declared before the owning pointers on purpose. They take the globals'
  // values before SetUp changes them, and members are destroyed in reverse order, so the forms go
  // first and the globals get their old values back last.
  TRestore<TForm1*> KeepForm1{Form1};
  TRestore<TFormsurv*> KeepFormsurv{Formsurv};
  TRestore<TForm2*> KeepForm2{Form2};
  TRestore<TForm3*> KeepForm3{Form3};
  TRestore<Tdistrfrm*> KeepDistr{distrfrm};
  // Loading a file sets these global flags, so they are put back as well; otherwise the result of
  // one test would depend on the file another one opened.
  TRestore<std::array<Byte, 3>> KeepFlags{LogScaleFlags};
  std::unique_ptr<TForm1> Main;
  std::unique_ptr<TFormsurv> Editor;
  std::unique_ptr<TForm2> Settings;
  std::unique_ptr<TForm3> Choice;
  std::unique_ptr<Tdistrfrm> Distribution;
};

TEST_F(SmallForms, SettingsAreReadFromTheirFormAndFeedThePictureExport) {
  EXPECT_EQ(Settings->Caption(), "Settings");
  EXPECT_EQ(Settings->TabSheet2->Caption(), "Output settings");
  EXPECT_EQ(Settings->SpeedButton1->Hint(), "Transparency profile");
  for (TCheckBox* B : {Settings->CheckBox1, Settings->CheckBox6, Settings->CheckBox8})
    EXPECT_TRUE(B->Checked()) << B->Name();
  EXPECT_FALSE(Settings->CheckBox9->Checked());
  // As stored, the export finds "Automatic" ticked and the stored numbers.
  TOutputSettings Out = Settings->OutputSettings();
  EXPECT_TRUE(Out.Automatic);
  EXPECT_EQ(Out.VerticalScale, "50");
  EXPECT_EQ(Out.HorizontalScale, "50");
  EXPECT_EQ(Out.PrintResolution, "100");
  EXPECT_EQ(Out.FontSize, 0);
  // One control for each field that changes: CheckBox7 gives Automatic, Edit6 the print resolution
  // and SpinEdit2 the font size. The second OutputSettings call has to read the controls anew.
  Settings->CheckBox7->SetChecked(false);
  Settings->Edit6->SetText("254");
  Settings->SpinEdit2->SetValue(3);
  Out = Settings->OutputSettings();
  EXPECT_FALSE(Out.Automatic);
  EXPECT_EQ(Out.PrintResolution, "254");
  EXPECT_EQ(Out.FontSize, 3);

  EXPECT_EQ(Choice->Caption(), "Select data type");
  EXPECT_EQ(Choice->Button1->Caption(), "Ok");
  EXPECT_EQ(Distribution->Caption(), "Distribution");
  // The stored lines stand at 3, 0 and 2, that is upper, lower and middle, the same roles they
  // have in the transparency test below.
  EXPECT_EQ(Distribution->ChartTool1->Value(), 3);
  EXPECT_EQ(Distribution->ChartTool2->Value(), 0);
  EXPECT_EQ(Distribution->ChartTool3->Value(), 2);
  EXPECT_EQ(Distribution->LowerLimit, NoDataValue);
  EXPECT_FALSE(Distribution->Chart1->Legend()->Visible());
}

TEST(Histogram, BinCountFollowsTheNumberOfValues) {
  const struct {
    Integer Values, Bins;
  } Cases[] = {{400, 20}, {10, 15}, {5000, 60}, {331, 16}};
  // The cases fit one bin for every 20 values, rounded down and held between 15 and 60: 400 / 20 =
  // 20, 331 / 20 = 16.55 gives 16, 10 values would give 0 and get 15, 5000 would give 250 and get
  // 60. A square root rule would also give 20 for 400, but 18 for 331.
  for (const auto& C : Cases) {
    arofdoubleM V;
    for (Integer I = 0; I < C.Values; ++I) V.push_back(I * 0.5);
    const THistogram H = MakeHistogram(V, false);
    EXPECT_EQ(static_cast<Integer>(H.Counts.size()), C.Bins) << C.Values << " values";
    // The largest value lies on the upper edge of the last bin, so a bin search that leaves that
    // edge out would make the sum one short.
    Integer Sum = 0;
    for (Integer N : H.Counts) Sum += N;
    EXPECT_EQ(Sum, C.Values) << "every value is in a bin";
  }
}

TEST(Histogram, ValuesLandInTheBinDrawnAroundThem) {
  // The extremes 0 and 15 and one value at each of the 15 bin centres.
  arofdoubleM V{0, 15};
  for (Integer I = 0; I < 15; ++I) V.push_back(I + 0.5);
  const THistogram H = MakeHistogram(V, false);
  ASSERT_EQ(H.Counts.size(), 15u);
  for (size_t I = 0; I < 15; ++I) {
    EXPECT_DOUBLE_EQ(H.Centres[I], I + 0.5);
    // The first and last bins hold two values: 0 joins 0.5, and 15, which divides to index 15, has
    // to be counted in bin 14 with 14.5.
    EXPECT_EQ(H.Counts[I], I == 0 || I == 14 ? 2 : 1) << "bin " << I;
  }
  EXPECT_EQ(H.Low, 0);
  EXPECT_EQ(H.High, 15);
}

TEST(Histogram, LogarithmicBinsEqualValuesAndNone) {
  // Resistivities up to 10^4: bins of their logarithms, bars and axis given
  // back as values; zero, negative and empty values stay out.
  const THistogram L = MakeHistogram({1, 10, 100, 1000, 10000, 0, -5, NoDataValue}, true);
  EXPECT_EQ(L.Used, 5);
  ASSERT_EQ(L.Counts.size(), 15u);
  EXPECT_DOUBLE_EQ(L.Low, 1);
  EXPECT_DOUBLE_EQ(L.High, 10000);
  // The logarithms run from 0 to 4, so a bin is 4 / 15 wide and the first centre lies half a bin
  // in, at 4 / 30 = 0.133. Centres are given back as values, here about 1.36, hence the log10
  // before comparing.
  EXPECT_NEAR(std::log10(L.Centres[0]), 4.0 / 30, 1e-12);
  EXPECT_EQ(L.Counts[0], 1);
  EXPECT_EQ(L.Counts[14], 1);

  // Equal values have a range of zero, which cannot be divided into bins. They share one bin
  // centred on the value, and the limits are moved apart so that the axis still has a length.
  const THistogram E = MakeHistogram({7, 7, 7}, false);
  ASSERT_EQ(E.Counts.size(), 1u);
  EXPECT_EQ(E.Counts[0], 3);
  EXPECT_EQ(E.Centres[0], 7);
  EXPECT_LT(E.Low, 7);
  EXPECT_GT(E.High, 7);

  EXPECT_TRUE(MakeHistogram({}, false).Counts.empty());
  // With logarithms, values that are all zero or negative count as no values: the result is empty,
  // with no error.
  EXPECT_TRUE(MakeHistogram({0, -1}, true).Counts.empty());
}

TEST_F(SmallForms, TransparencyProfileShowsTheSurveyAndBringsTheLinesBackInOrder) {
  Main->OpenSurveyFile(FormsDataFile("two_electrode.dat"));
  Main->SwitchQuantity(1);
  TDialogAnswer Answer;
  Integer Bars = 0;
  bool LogAxis = false;
  // Runs while the dialog is open. An ASSERT in here leaves only the lambda, so what it finds is
  // kept in Bars and LogAxis and checked after the click.
  Answer.Action = [&](TObject* Dialog) {
    auto* D = dynamic_cast<Tdistrfrm*>(Dialog);
    ASSERT_NE(D, nullptr);
    Bars = D->Series1->PointCount();
    LogAxis = D->Chart1->BottomAxis()->Logarithmic();
    // Drawn: the bars in the series colour, and each line inside the axis
    // range as a column of its pen colour.
    D->Chart1->SetBounds(0, 0, 500, 300);
    for (TColorLineTool* T : {D->ChartTool1, D->ChartTool2, D->ChartTool3}) T->Pen()->SetColor(clRed);
    // The picture is drawn before any axis position is asked for, and at the size of the bounds
    // set above, so that CalcPosValue gives pixels of this very picture.
    std::unique_ptr<TBitmap> Picture(D->Chart1->RenderBitmap(clWhite, {0, 0, 500, 300}, pf24bit));
    // Only the low 24 bits hold the colour, so both sides of the comparison drop the top byte.
    const TColor BarColour = static_cast<TColor>(D->Series1->SeriesColor() & 0xFFFFFF);
    Integer BarPixels = 0;
    for (Integer X = 0; X < 500; ++X)
      for (Integer Y = 0; Y < 300; ++Y)
        if (static_cast<TColor>(Picture->Image()->GetColor(X, Y) & 0xFFFFFF) == BarColour) ++BarPixels;
    EXPECT_GT(BarPixels, 200);
    TChartAxis* Bottom = D->Chart1->BottomAxis();
    // A row halfway between the counts 0 and 1 lies inside the plot, clear of the bottom axis
    // line.
    const Integer Middle = (D->Chart1->LeftAxis()->CalcPosValue(0) + D->Chart1->LeftAxis()->CalcPosValue(1)) / 2;
    Integer LinesInRange = 0;
    for (TColorLineTool* T : {D->ChartTool1, D->ChartTool2, D->ChartTool3}) {
      // A line outside the axis range has no column to look for. LinesInRange then makes sure that
      // at least one line was really checked.
      if (!(T->Value() > Bottom->Minimum() && T->Value() < Bottom->Maximum())) continue;
      ++LinesInRange;
      const Integer X = Bottom->CalcPosValue(T->Value());
      bool Red = false;
      // One pixel either way allows for rounding of the line's position.
      for (Integer Dx = -1; Dx <= 1; ++Dx)
        Red = Red || static_cast<TColor>(Picture->Image()->GetColor(X + Dx, Middle) & 0xFFFFFF) == clRed;
      EXPECT_TRUE(Red) << "line at " << T->Value();
    }
    EXPECT_GT(LinesInRange, 0);
    // The user leaves the lines at 5, 1 and 3.
    D->ChartTool1->SetValue(5);
    D->ChartTool2->SetValue(1);
    D->ChartTool3->SetValue(3);
  };
  QueueDialogAnswer(Answer);
  Settings->SpeedButton1->Click();
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_EQ(Settings->HistogramQuantity(), 1);
  // The file gives five records, far too few for more than the smallest number of bins.
  EXPECT_EQ(Bars, 15);
  EXPECT_TRUE(LogAxis) << "resistivities are shown logarithmically";
  // Edit1 takes the lower line (ChartTool2), Edit2 the upper (ChartTool1) and Edit3 the middle one
  // (ChartTool3), so the numbers of tools and edits do not match.
  EXPECT_EQ(Settings->Edit1->Text(), "1");
  EXPECT_EQ(Settings->Edit2->Text(), "5");
  EXPECT_EQ(Settings->Edit3->Text(), "3");
}

// No survey is open here, so the click must end in a message; no answer is queued for a histogram.
TEST_F(SmallForms, TransparencyProfileWithoutValuesSaysSo) {
  Settings->SpeedButton1->Click();
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_NE(ShownDialogs().back().Text.find("values to show the distribution of"), std::string::npos);
}

TEST_F(SmallForms, SelectDataTypeChoosesOnlyWithOk) {
  const arofstrM Items{"Integral polarizability", "Channel1 1", "Channel2 2"};
  TDialogAnswer Ok;
  Ok.Result = mrOk;
  Ok.Action = [](TObject* Dialog) { dynamic_cast<TForm3*>(Dialog)->ComboBox1->SetItemIndex(2); };
  QueueDialogAnswer(Ok);
  EXPECT_EQ(Choice->Choose(Items), 2);
  EXPECT_EQ(Choice->ComboBox1->Items()->Count(), 3);
  QueueDialogAnswer(mrCancel);
  EXPECT_EQ(Choice->Choose(Items), -1);
  // "Ok" is what closes it with OK.
  Choice->SetModalResult(mrNone);
  Choice->Button1->Click();
  EXPECT_EQ(Choice->ModalResult(), mrOk);
}

TEST_F(SmallForms, InstrumentDataFillsTheTableInLines) {
  Main->LoadInstrumentData(FormsDataFile("instrument_blocks.txt"));
  ASSERT_EQ(Main->SurveyRecords.size(), 5u);
  const setting& S = *Main->PlanGraphs();
  ASSERT_EQ(S.LineCount(), 2);
  EXPECT_EQ(S.LinePoints()[0].size(), 3u);
  EXPECT_EQ(S.LinePoints()[1].size(), 2u);
  EXPECT_EQ(Main->SurveyRecords[0][Slot::Line], 1);
  // The table holds the logarithm of the quotient, log10(0.0025) = -2.6. Taking a logarithm again
  // for display would fail on a negative number, which is why the flags below must be 0.
  EXPECT_NEAR(Main->SurveyRecords[0][Slot::Value], std::log10(5 / 2e3), 1e-12);
  // Logarithms already: shown as they are.
  EXPECT_EQ(LogScaleFlags, (std::array<Byte, 3>{0, 0, 0}));
  EXPECT_EQ(Main->GetDisplayValue(0, 0), Main->SurveyRecords[0][Slot::Value]);
  EXPECT_TRUE(Main->Chart1->Visible());
  EXPECT_EQ(Main->SpeedButton8->Caption(), "s");
}

TEST_F(SmallForms, ChannelDataAsksForTheQuantityAndACancelKeepsTheSurvey) {
  Main->OpenSurveyFile(FormsDataFile("two_electrode.dat"));
  const size_t Before = Main->SurveyRecords.size();
  QueueDialogAnswer(mrCancel);
  Main->LoadChannelData(FormsDataFile("channel_models.txt"));
  EXPECT_EQ(Main->SurveyRecords.size(), Before);
  EXPECT_EQ(Main->SpeedButton8->Caption(), "s");
  // A file that is no channel file leaves it as well.
  EXPECT_THROW(Main->LoadChannelData(FormsDataFile("two_electrode.dat")), EConvertError);
  EXPECT_EQ(Main->SurveyRecords.size(), Before);

  QueueDialogAnswer(mrOk);  // the first item: the integral polarizability
  Main->LoadChannelData(FormsDataFile("channel_models.txt"));
  // Two records where five were shown: the channel data replaces the survey and is not added to
  // it.
  ASSERT_EQ(Main->SurveyRecords.size(), 2u);
  EXPECT_EQ(Main->SurveyRecords[1][Slot::Sigma], 6);
  // In the Symbol font "h" draws the Greek eta, as "s" draws sigma, so the caption changes with
  // the quantity.
  EXPECT_EQ(Main->SpeedButton8->Caption(), "h");
  EXPECT_EQ(Main->Apparentconductivity1->Caption(), "Apparent polarizability");
  EXPECT_EQ(Main->PlanGraphs()->LineCount(), 1);
}

}  // namespace
