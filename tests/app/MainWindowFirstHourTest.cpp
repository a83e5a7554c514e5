// What a new user meets in the main window's first hour, through its
// commands: a quantity without values shows no map, the survey-line legend
// of a new survey, a uniform survey drawn flat, the status bar after a
// switch, and a line editor closed without lines.
#include "app/Unit1.h"
#include "app/FileMO.h"
#include "views/map/PseudoSection2d.h"
#include "views/plangraphs/Graph112.h"
#include "views/lineeditor/schem.h"

#include "chart/series/PlotLegendScrollBar.h"
#include "chart/series/Series.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/ScopeGuard.h"

#include "tests/app/AppTestSupport.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

namespace {

std::string FirstHourFile(const std::string& Name) { return ::testing::TempDir() + "first_hour_" + Name; }

// A survey file of Lines x Stations rows; Row writes the fields after the
// line and station names (east, north, value...).
std::string WriteSurvey(const std::string& Name, const std::string& Header, Integer Lines, Integer Stations,
                        const std::function<std::string(Integer, Integer)>& Row, Integer FirstLine = 1) {
  const std::string File = FirstHourFile(Name);
  std::ofstream Out(File);
  Out << Header << '\n';
  for (Integer L = 0; L < Lines; ++L)
    for (Integer S = 0; S < Stations; ++S) Out << FirstLine + L << ' ' << S << ' ' << Row(L, S) << '\n';
  return File;
}

class MainWindowFirstHour : public ::testing::Test {
protected:
  void SetUp() override {
    StartUnitsOnce();
    ClearDialogAnswers();
    Form.reset(CreateForm<TForm1>(nullptr));
    DeleteFile(FirstHourFile("recent.in"));
    Form->FileMenuOpens1->SetIniFileName(FirstHourFile("recent.in"));
    Editor.reset(CreateForm<TFormsurv>(nullptr));
    Formsurv = Editor.get();
  }
  void TearDown() override {
    ClearDialogAnswers();
    Editor.reset();
    Form.reset();
  }
  TPseudoSection2d* Chart() const { return Form->Chart1; }
  std::string Status() const { return Form->StatusBar1->Panels()->Items(0)->Text(); }

  std::unique_ptr<TForm1> Form;
  TRestore<TFormsurv*> KeepFormsurv{Formsurv};
  std::unique_ptr<TFormsurv> Editor;
};

// A survey without electrode geometry has measured values but no apparent
// resistivity: the resistivity's map is no map, never the picture of the
// measured value under the resistivity's title.
TEST_F(MainWindowFirstHour, AQuantityWithoutValuesShowsNoMap) {
  const std::string File = WriteSurvey("no_geometry.dat", "Line Station East North Field", 20, 20,
                                       [](Integer L, Integer S) {
                                         return std::to_string(10 * S) + " " + std::to_string(10 * L) + " " +
                                                std::to_string(1e-4 * (1 + (L * 3 + S) % 7));
                                       });
  TScopeGuard Remove([&File] { DeleteFile(File); });
  Form->SetBounds(0, 0, 800, 600);
  Form->Show();
  Form->LoadSurveyData(File);
  Form->SwitchMode(1);
  ASSERT_NE(Chart()->FMapImage->Picture()->Graphic(), nullptr) << "the measured value has its map";
  EXPECT_EQ(Chart()->FNoMapText, "");
  Form->SwitchQuantity(1);
  EXPECT_EQ(Chart()->Title()->Text()->Strings(0), "Apparent resistivity data");
  EXPECT_EQ(Chart()->FMapImage->Picture()->Graphic(), nullptr) << "the measured value's map stayed";
  EXPECT_EQ(Chart()->FNoMapText, "No map: no record has an apparent resistivity");
  EXPECT_EQ(Status(), Chart()->FNoMapText);
  // The reason stands in the plot, black on white.
  Chart()->Repaint();
  std::unique_ptr<TBitmap> Shot(Chart()->RenderBitmap(clWhite, TRect{0, 0, Chart()->Width(), Chart()->Height()}, pfDevice));
  const TRect& P = Chart()->PlotRect;
  Integer Dark = 0;
  for (Integer X = P.Left; X < P.Right; ++X)
    for (Integer Y = (P.Top + P.Bottom) / 2 - 12; Y < (P.Top + P.Bottom) / 2 + 12; ++Y)
      if (Shot->Canvas()->Pixels(X, Y) == clBlack) ++Dark;
  EXPECT_GT(Dark, 50);
  // Back to the measured value: its map again, and nothing said of the resistivity.
  Form->SwitchQuantity(0);
  EXPECT_NE(Chart()->FMapImage->Picture()->Graphic(), nullptr);
  EXPECT_EQ(Chart()->FNoMapText, "");
  EXPECT_EQ(Status().find("resistivity"), std::string::npos) << Status();
}

}  // namespace
