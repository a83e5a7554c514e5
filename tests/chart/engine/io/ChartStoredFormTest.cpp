// The chart as stored forms and printers meet it: its events bound by name
// to the methods of a form, the legacy "BackColor" value, printing its pages.
#include "tests/chart/engine/ChartTestSeries.h"

#include "platform/classes/Resources.h"
#include "platform/rtl/SysUtils.h"
#include "platform/services/Printers.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

// A form that handles the chart's events with published methods.
class TChartForm : public TComponent {
  SURVEY_CLASS(TChartForm, TComponent)
public:
  explicit TChartForm(TComponent* AOwner) : TComponent(AOwner) {}
  TChart* Chart1 = nullptr;
  // Handlers add one entry per call, in the order the events arrive, so a test can compare the
  // whole list and notice a missing, extra or misplaced event.
  std::vector<std::string> Log;
  void ChartClickSeries(TCustomChart*, TChartSeries*, Integer ValueIndex, TMouseButton, TShiftState, Integer, Integer) {
    Log.push_back("series " + IntToStr(ValueIndex));
  }
  void ChartClickLegend(TCustomChart*, TMouseButton, TShiftState, Integer, Integer) { Log.push_back("legend"); }
  void ChartClickBackground(TCustomChart*, TMouseButton, TShiftState, Integer, Integer) { Log.push_back("background"); }
  void ChartClickAxis(TCustomChart*, TChartAxis* Axis, TMouseButton, TShiftState, Integer, Integer) {
    Log.push_back(Axis->Horizontal() ? "axis h" : "axis v");
  }
  // Edits the text in place and adds nothing to Log. The brackets are the only trace that the
  // handler ran.
  void ChartGetLegendText(TCustomChart*, TLegendStyle, Integer, std::string& Text) { Text = "<" + Text + ">"; }
  void ChartAfterDraw(TObject*) { Log.push_back("drawn"); }
  // The reader finds a handler by the string given here, so these must match the names on the
  // right-hand side of the event lines in the stored text.
  static void Publish(TPublisher<TChartForm>& P) {
    P.Field("Chart1", &TChartForm::Chart1);
    P.Method("ChartClickSeries", &TChartForm::ChartClickSeries);
    P.Method("ChartClickLegend", &TChartForm::ChartClickLegend);
    P.Method("ChartClickBackground", &TChartForm::ChartClickBackground);
    P.Method("ChartClickAxis", &TChartForm::ChartClickAxis);
    P.Method("ChartGetLegendText", &TChartForm::ChartGetLegendText);
    P.Method("ChartAfterDraw", &TChartForm::ChartAfterDraw);
  }
};

void StoredReadForm(const std::string& Text, TComponent* Root) {
  TStringStream In(Text);
  ReadComponentFromStream(&In, Root);
}

// The first point (scanned every pixel) where the chart shows Kind.
TPoint FindPart(TCustomChart* C, TChartHitKind Kind) {
  // Goes row by row from the top, so the result is the topmost pixel of that kind, and the
  // leftmost one in its row.
  for (Integer Y = 0; Y < C->Height(); ++Y)
    for (Integer X = 0; X < C->Width(); ++X)
      if (C->PartAtPoint({X, Y}).Kind == Kind) return {X, Y};
  // Records a failure without ending the test, so the caller still receives a point, one that lies
  // outside the chart.
  ADD_FAILURE() << "no such part on the chart";
  return {-1, -1};
}

// A file that cannot be opened gives an empty string, which PdfPageCount then counts as no pages.
std::string ReadAll(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

size_t PdfPageCount(const std::string& Pdf) {
  // The last character class keeps the page tree, "/Type /Pages", out of the count. The search
  // runs over raw bytes, so it finds only page objects that are written uncompressed.
  const std::regex Page("/Type\\s*/Page[^s]");
  return static_cast<size_t>(std::distance(std::sregex_iterator(Pdf.begin(), Pdf.end(), Page), std::sregex_iterator()));
}

}  // namespace

TEST(ChartStoredForm, EventsBindToTheFormsMethodsByName) {
  TChartRig Rig;  // starts the library (registers the chart class)
  TChartForm Form(nullptr);
  StoredReadForm("object Form1: TChartForm\n"
           "  object Chart1: TChart\n"
           "    Left = 0\n    Top = 0\n    Width = 400\n    Height = 300\n"
           "    OnClickSeries = ChartClickSeries\n"
           "    OnClickLegend = ChartClickLegend\n"
           "    OnClickBackground = ChartClickBackground\n"
           "    OnClickAxis = ChartClickAxis\n"
           "    OnGetLegendText = ChartGetLegendText\n"
           "    OnAfterDraw = ChartAfterDraw\n"
           "  end\n"
           "end\n",
           &Form);
  TChart* C = Form.Chart1;
  ASSERT_NE(C, nullptr);
  C->SetView3D(false);
  C->Legend()->SetVisible(true);
  auto* S = new TTestLineSeries(&Form);
  S->SetParentChart(C);
  S->SetTitle("Line 1");
  // Even positions get 2 and odd ones 8, so the line is low at its middle point and has peaks on
  // both sides.
  for (Integer I = 0; I <= 4; ++I) S->AppendXY(I, I % 2 ? 8 : 2);
  // Drawing into the bitmap fires OnAfterDraw too. The caller owns the returned bitmap.
  std::unique_ptr<TBitmap> Bmp(C->RenderBitmap(clWhite, {0, 0, 400, 300}, pf24bit));
  ASSERT_FALSE(Form.Log.empty());
  EXPECT_EQ(Form.Log.back(), "drawn");
  const std::string Text = C->LegendTextOf(S, 0);
  EXPECT_TRUE(Text.size() >= 2 && Text.front() == '<' && Text.back() == '>') << Text;

  // Drops the entries made by drawing, so that only the clicks below are compared.
  Form.Log.clear();
  // Index 2 is even, so its value is 2 and the point lies at (2, 2).
  const TPoint Point2{S->XValueToScreen(2), S->YValueToScreen(2)};
  // The last click falls halfway across the plot and 3 pixels below its top edge. The line is at
  // its low middle point there, so only the background is hit.
  const TPoint Clicks[] = {Point2, FindPart(C, chkLegend), FindPart(C, chkAxis),
                           {(C->PlotRect.Left + C->PlotRect.Right) / 2, C->PlotRect.Top + 3}};
  for (const TPoint& P : Clicks) {
    C->ProcessMouseDown(mbLeft, TShiftState{ssLeft}, P.X, P.Y);
    C->ProcessMouseUp(mbLeft, TShiftState{}, P.X, P.Y);
  }
  // The axis entry is the vertical one because FindPart scans from the top and meets it before the
  // bottom axis.
  EXPECT_EQ(Form.Log, (std::vector<std::string>{"series 2", "legend", "axis v", "background"}));
}

TEST(ChartStoredForm, LegacyBackColorSetsTheBackWallColour) {
  TChartRig Rig;
  // The same kind of value in three spellings: a colour name, a decimal and a hexadecimal number.
  // 65280 is 255 * 256, which fills only the green byte, and the blue byte lies above it, so
  // $00FF0000 is blue.
  const struct { const char* Value; TColor Expected; } Cases[] = {
      {"clRed", clRed}, {"65280", clLime}, {"$00FF0000", clBlue}};
  for (const auto& K : Cases) {
    // A new form for each case, so no colour is carried over from the one before.
    TChartForm Form(nullptr);
    StoredReadForm(std::string("object Form1: TChartForm\n  object Chart1: TChart\n    BackColor = ") + K.Value +
                 "\n  end\nend\n",
             &Form);
    ASSERT_NE(Form.Chart1, nullptr);
    EXPECT_EQ(Form.Chart1->BackWall()->Color(), K.Expected) << K.Value;
    // Read while loading: the wall keeps its own brush.
    EXPECT_TRUE(Form.Chart1->BackWall()->Transparent()) << K.Value;
  }
}

TEST(ChartStoredForm, PrintingWritesOnePdfPagePerPageOfPoints) {
  TChartRig Rig;
  TTestLineSeries* S = Rig.AddLine({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}, clRed);
  Rig.Chart->SetName("Profile");
  Rig.Chart->SetMaxPointsPerPage(2);
  // The middle page is shown, so a print run that ended on its first or last page without going
  // back would be noticed.
  Rig.Chart->SetPage(2);
  // Five points at two per page fill two pages and leave one point for a third.
  ASSERT_EQ(Rig.Chart->PageCount(), 3);
  const std::string File = TestTempPath("chart_pages_test.pdf");
  // A file left by an earlier run must not be counted as this run's output.
  std::filesystem::remove(File);
  TPrinter* P = Printer();
  P->SetOutputFileName(File);
  P->SetResolution(72);

  // The range 0 to 0 prints every page, 3 here. Otherwise both ends are included, so 2 to 3 gives
  // two pages.
  const struct { Integer From, To; size_t Pages; } Cases[] = {{0, 0, 3}, {2, 3, 2}, {3, 3, 1}};
  for (const auto& K : Cases) {
    Rig.Chart->PrintPageRange(K.From, K.To);
    EXPECT_EQ(PdfPageCount(ReadAll(File)), K.Pages) << K.From << ".." << K.To;
    EXPECT_EQ(Rig.Chart->Page(), 2) << "the shown page comes back";
    EXPECT_EQ(P->Title(), "Profile");
    // Removed after each round, so every count comes from the job just printed.
    std::filesystem::remove(File);
  }

  // A failure while drawing a page throws the job away and reaches the caller.
  S->FailWhilePainting = true;
  EXPECT_THROW(Rig.Chart->PrintPageRange(0, 0), std::runtime_error);
  EXPECT_FALSE(P->Printing());
  EXPECT_FALSE(std::filesystem::exists(File));
  EXPECT_EQ(Rig.Chart->Page(), 2);
  // The printer object is shared beyond this test, so the file name set above is not left on it.
  P->SetOutputFileName("");
}
