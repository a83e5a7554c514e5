// The number format editor: formats taken apart and built back, choices
// made by hand, custom and date formats kept as they are.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/common/PlotFormatEditor.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/procs/PlotValueFormat.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace {

// Checks the number format editor by round trips. Run queues an answer that hands the open dialog
// to the test's function and then confirms it, and returns the format that EditNumberFormat gives
// back. The test's function either compares the controls with the format passed in or changes them
// to build another. The last test needs no dialog: it formats geographic values directly and
// through an axis label.
class FormatEditorTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
  }
  // Opens the editor on Format, lets Act work on it, answers OK.
  std::string Run(const std::string& Format, bool AllowDates, std::function<void(TFormatEditor*)> Act = {}) {
    TDialogAnswer A;
    A.Result = mrOk;
    // Captures by reference, which holds because EditNumberFormat returns, and the dialog with it,
    // before Run does.
    A.Action = [&](TObject* Dialog) {
      // Act may be left out, and calling an empty std::function would throw.
      if (Act) Act(static_cast<TFormatEditor*>(Dialog));
    };
    QueueDialogAnswer(A);
    return EditNumberFormat(nullptr, Format, AllowDates);
  }
};

}  // namespace

TEST_F(FormatEditorTest, FormatsAreTakenApartAndBuiltBack) {
  // Zeros are digits that are always written, hashes optional ones. "#,##0.00" has one zero before
  // the point and two after it: Digits 1, Decimals 2, Fixed. "#,##0.###" also allows three
  // decimals, but not fixed ones.
  const struct { const char* Format; bool Thousands, Percent, Fixed; Integer Decimals, Digits; } Cases[] = {
      {"#,##0.00", true, false, true, 2, 1},
      {"0.0%", false, true, true, 1, 1},
      {"#,##0.###", true, false, false, 3, 1},
      {"000", false, false, false, 0, 3},
  };
  for (const auto& C : Cases) {
    const std::string Result = Run(C.Format, true, [&](TFormatEditor* E) {
      EXPECT_TRUE(E->RBInteger->Checked()) << C.Format;
      EXPECT_EQ(E->CBThousands->Checked(), C.Thousands) << C.Format;
      EXPECT_EQ(E->CBPercent->Checked(), C.Percent) << C.Format;
      // Percent and thousands exclude each other in the editor: the thousands box is disabled
      // while percent is on.
      EXPECT_EQ(E->CBThousands->Enabled(), !C.Percent) << C.Format;
      EXPECT_FALSE(E->CBCurrency->Checked()) << C.Format;
      EXPECT_EQ(E->CBFixedDecimals->Checked(), C.Fixed) << C.Format;
      EXPECT_EQ(E->UpDown1->Position(), C.Decimals) << C.Format;
      EXPECT_EQ(E->UpDown2->Position(), C.Digits) << C.Format;
    });
    // Nothing was changed in the dialog, so the format rebuilt from the controls must equal the
    // one taken apart.
    EXPECT_EQ(Result, C.Format);
  }
}

TEST_F(FormatEditorTest, ChoicesBuildTheFormat) {
  // Digits sets how many zeros are written, and the thousands comma needs at least four places,
  // filled up with hashes: 2 digits with comma and currency give "$#,#00", 0 digits give "#,###".
  const struct { Integer Digits; bool Thousands, Currency; const char* Expected; } Cases[] = {
      {5, true, false, "00,000"}, {0, false, false, "#"}, {0, true, false, "#,###"},
      {2, true, true, "$#,#00"},  {3, false, false, "000"},
  };
  // Typed into the edits rather than stepped with the arrows.
  EXPECT_EQ(Run("0", true,
                [](TFormatEditor* E) {
                  // Edit2 holds the whole digits and Edit1 the decimals: 2 and 3, with fixed
                  // decimals, make "00.000".
                  E->Edit2->SetText("2");
                  E->Edit1->SetText("3");
                  E->CBFixedDecimals->SetChecked(true);
                }),
            "00.000");
  for (const auto& C : Cases)
    EXPECT_EQ(Run("0", true,
                  [&](TFormatEditor* E) {
                    E->UpDown2->SetPosition(static_cast<SmallInt>(C.Digits));
                    E->CBThousands->SetChecked(C.Thousands);
                    E->CBCurrency->SetChecked(C.Currency);
                  }),
              C.Expected);
}

TEST_F(FormatEditorTest, CustomAndDateFormatsStayAsTheyAre) {
  // The quoted unit has no control of its own among the number choices, so the editor has to treat
  // this format as custom.
  const std::string Unit = "#,##0 \"m\"";
  Integer Listed = 0;
  EXPECT_EQ(Run(Unit, true,
                [&](TFormatEditor* E) {
                  EXPECT_TRUE(E->RBCustom->Checked());
                  EXPECT_TRUE(E->CBCustom->Enabled());
                  EXPECT_EQ(E->CBCustom->Text(), Unit);
                  for (Integer I = 0; I < E->CBCustom->Items()->Count(); ++I)
                    if (E->CBCustom->Items()->Strings(I) == Unit) ++Listed;
                }),
            Unit);
  // The combo must offer the unknown format, but list it once.
  EXPECT_EQ(Listed, 1);
  bool DateHidden = false;
  // Dates are not allowed here, yet the format is one. The date choice is hidden but stays
  // checked, so OK returns the date format and not a number format.
  EXPECT_EQ(Run("mm-yyyy", false, [&](TFormatEditor* E) {
              EXPECT_TRUE(E->RBDate->Checked());
              DateHidden = !E->RBDate->Visible() && !E->CBDate->Visible();
            }),
            "mm-yyyy");
  EXPECT_TRUE(DateHidden);
  // Cancel gives the format back untouched.
  QueueDialogAnswer(mrCancel);
  // Called directly because Run would queue mrOk.
  EXPECT_EQ(EditNumberFormat(nullptr, "0.00", true), "0.00");
  // Choosing the geographic list takes its first entry.
  EXPECT_EQ(Run("0", true, [](TFormatEditor* E) { E->RBGeo->SetChecked(true); }), GeographicFormats[0]);
}

TEST(GeographicFormats, DegreesAreWrittenWithMinutesAndSeconds) {
  // 12.5125 degrees: 0.5125 * 60 = 30.75 minutes, and 0.75 * 60 = 45 seconds. The last unit in the
  // format is the one that rounds: without seconds 30.75 minutes become 31, and without minutes
  // 47.6 degrees become 48. A negative value carries its sign on the degrees alone. A format
  // without degrees is written as a plain number.
  const struct { const char* Format; Double Value; const char* Expected; } Cases[] = {
      {GeographicFormats[0], 12.5125, "12\u00B0 30' 45.000\""},
      {"ddd deg mm' ss\".zzz", -12.5125, "-12 deg 30' 45.000\""},
      {"ddd mm ss", 1.99999, "2 00 00"},  // 59.96 seconds carry into the degree
      {"ddd mm", 0.5125, "0 31"},
      {"ddd\u00B0", 47.6, "48\u00B0"},
      {"#,##0.###", 12345.5125, "12,345.513"},
  };
  for (const auto& C : Cases) EXPECT_EQ(FormatChartValue(C.Format, C.Value), C.Expected) << C.Format;
  TChart Chart(nullptr);
  // The same format set on an axis must give the same text in its labels, so the axis has to take
  // the geographic path too.
  Chart.LeftAxis()->SetAxisValuesFormat(GeographicFormats[0]);
  EXPECT_EQ(Chart.LeftAxis()->LabelTextOfValue(12.5125), "12\u00B0 30' 45.000\"");
}
