// The main window's commands: switching views and quantities with their
// saved appearance, the contour map's vertices, the electrode layout of a
// pressed station, opening (and failing to open) files, the menu, and the
// "Save data" writers.
#include "app/Unit1.h"
#include "app/FileMO.h"
#include "app/Unit2.h"
#include "survey/SurveyReader.h"
#include "views/plangraphs/Graph112.h"
#include "views/plangraphs/grsetfr.h"
#include "views/map/PseudoSection2d.h"
#include "views/map/PseudoSection2dFiles.h"
#include "views/map/PseudoSetup.h"
#include "views/map/contsetun.h"
#include "views/map/gradsetupun.h"
#include "views/lineeditor/schem.h"

#include "chart/series/Series.h"
#include "grid/control/ExtGrid.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "ui/CCClrBn.h"
#include "ui/uitctls.h"

#include "tests/app/MainWindowFixture.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>

namespace {

std::string ViewsDataFile(const std::string& Name) { return std::string(SURVEY_TEST_DATA) + "/survey/" + Name; }
std::string ViewsTempFile(const std::string& Name) { return ::testing::TempDir() + "main_window_" + Name; }

// A survey of 8 lines of 8 stations whose apparent resistivity rises from
// 40 to 292 ohm m, station by station.
std::string WriteResistivityGrid(const std::string& Name) {
  const std::string File = ViewsTempFile(Name);
  std::ofstream Out(File);
  Out << "line station east north field ro_a\n";
  for (Integer L = 0; L < 8; ++L)
    for (Integer S = 0; S < 8; ++S) Out << L + 1 << ' ' << S << ' ' << 25 * S << ' ' << 30 * L << " 1e-4 " << 40 + 4 * (8 * L + S) << '\n';
  return File;
}

class MainWindowCommands : public TMainWindowFixture {
protected:
  MainWindowCommands() : TMainWindowFixture("main_window_") {}
  std::vector<std::pair<Double, Double>> Points(TChartSeries* S) const {
    std::vector<std::pair<Double, Double>> Out;
    for (Integer I = 0; I < S->PointCount(); ++I) Out.emplace_back(S->XValues()->ValueAt(I), S->YValues()->ValueAt(I));
    return Out;
  }
};

TEST_F(MainWindowCommands, ASecondContourClickSavesNothing) {
  Form->LoadSurveyData(ViewsDataFile("two_electrode.dat"));
  Form->SpeedButton5->Click();
  ASSERT_EQ(Form->DisplayMode, 1);
  EXPECT_EQ(Chart()->FChartKind, 1);
  EXPECT_TRUE(Form->SpeedButton5->Flat());
  EXPECT_FALSE(Form->SpeedButton3->Flat());
  const std::string Saved = SavedViewSettings[0].ContourSettings;
  Chart()->FLevelCount = 7;
  Form->SpeedButton5->Click();
  EXPECT_EQ(SavedViewSettings[0].ContourSettings, Saved);
  EXPECT_EQ(Chart()->FLevelCount, 7);
}

TEST_F(MainWindowCommands, EachQuantityKeepsItsAppearanceAndTheAxisRange) {
  Form->LoadSurveyData(ViewsDataFile("two_electrode.dat"));
  Form->SwitchMode(1);
  Chart()->FLevelCount = 9;
  Chart()->LeftAxis()->SetFixedRange(150, 350);
  Chart()->BottomAxis()->SetFixedRange(-120, -20);
  Form->SwitchQuantity(1);
  EXPECT_TRUE(Form->SpeedButton7->Flat());
  EXPECT_FALSE(Form->SpeedButton9->Flat());
  Chart()->FLevelCount = 20;
  Form->SwitchQuantity(0);
  EXPECT_EQ(Chart()->FLevelCount, 9);
  EXPECT_EQ(Chart()->LeftAxis()->Minimum(), 150);
  EXPECT_EQ(Chart()->LeftAxis()->Maximum(), 350);
  EXPECT_EQ(Chart()->BottomAxis()->Minimum(), -120);
  Form->SwitchQuantity(1);
  EXPECT_EQ(Chart()->FLevelCount, 20);
}

TEST_F(MainWindowCommands, PlanGraphsShowTheirOwnQuantityAfterAContourDetour) {
  Form->LoadSurveyData(ViewsDataFile("two_electrode.dat"));
  Form->SwitchQuantity(1);
  Form->SwitchMode(1);
  Form->SwitchQuantity(0);
  Form->SwitchMode(0);
  const setting& S = *Form->PlanGraphs();
  EXPECT_EQ(S.Quantity(), 0);
  for (const aroffloat3dM1& Line : S.LinePoints())
    for (const TPlanGraphPoint& P : Line)
      EXPECT_DOUBLE_EQ(P.Value, std::log10(Form->SurveyRecords[static_cast<size_t>(P.RecordIndex)][Slot::Value]))
          << "record " << P.RecordIndex;
}

TEST_F(MainWindowCommands, OneVertexPerPositionAndNoneWithoutAPosition) {
  Form->LoadSurveyData(ViewsDataFile("repeated_positions.dat"));
  Form->SwitchMode(1);
  ASSERT_EQ(Chart()->FNextVertex - 1, 5);
  const char* Labels[] = {"0", "1", "3", "4", "6"};
  for (Integer I = 1; I <= 5; ++I) EXPECT_EQ(Chart()->FVertices[static_cast<size_t>(I)].label, Labels[I - 1]);
  EXPECT_EQ(Form->OmittedVertexCount(), 1);
  EXPECT_NE(Form->StatusBar1->Panels()->Items(0)->Text().find("1 record(s)"), std::string::npos);
  // The empty position does not stretch the map.
  EXPECT_EQ(Form->PlanGraphs()->MaxX(), 20);
  EXPECT_LT(Chart()->FColorMax, 1);
}

// Stations crowded around the 0.01 limit, across cell borders and at
// coordinates of either sign: the vertices are those of the plain rule, in
// order (a record becomes a vertex unless an earlier vertex lies nearer than
// 0.01), also for chains where B is near A and C near B but not A.
TEST_F(MainWindowCommands, VerticesFollowThePlainNearnessRuleInCrowdedStations) {
  std::mt19937 Random(5);
  std::uniform_int_distribution<int> Step(-40, 40);
  for (const Double Origin : {0.0, -3.005, 612345.5}) {
    Form->SurveyRecords.clear();
    for (int I = 0; I < 3000; ++I) {
      TSurveyRecord R = NewSurveyRecord();
      R[Slot::East] = Origin + Step(Random) * 0.0049;
      R[Slot::North] = -Origin + Step(Random) * 0.0037;
      R[Slot::Value] = 1.0 + I;
      Form->SurveyRecords.push_back(R);
    }
    Form->DisplayMode = 1;
    Form->DisplayQuantity = 0;
    std::vector<std::pair<Double, Double>> Expected;
    for (const TSurveyRecord& R : Form->SurveyRecords) {
      const auto Near = [&R](const std::pair<Double, Double>& P) {
        return std::hypot(P.first - R[Slot::East], P.second - R[Slot::North]) < 0.01;
      };
      if (std::none_of(Expected.begin(), Expected.end(), Near)) Expected.emplace_back(R[Slot::East], R[Slot::North]);
    }
    ASSERT_EQ(Form->AddContourVertices(), static_cast<Integer>(Expected.size())) << Origin;
    for (size_t I = 0; I < Expected.size(); ++I) {
      EXPECT_EQ(Chart()->FVertices[I + 1].x, Expected[I].first) << Origin << " vertex " << I;
      EXPECT_EQ(Chart()->FVertices[I + 1].y, Expected[I].second) << Origin << " vertex " << I;
    }
  }
}

TEST_F(MainWindowCommands, APressedStationShowsItsElectrodesUntilTheMouseIsReleased) {
  using TPoints = std::vector<std::pair<Double, Double>>;
  const struct {
    const char* File;
    TPoints Receivers, Sources;
  } Cases[] = {
      {"two_electrode.dat", {{-105, 200}, {-95, 200}}, {{-500, 0}, {500, 0}}},
      // Absolute receivers ("fix") stay where the file put them.
      {"four_electrode.dat",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
       {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}},
      {"user_data.dat", {}, {}},
  };
  for (const auto& C : Cases) {
    Form->LoadSurveyData(ViewsDataFile(C.File));
    Form->SwitchMode(1);
    ASSERT_EQ(Form->DisplayMode, 1) << C.File;
    Form->Chart1ClickSeries(Chart(), Chart()->FGridNodeSeries, 0, mbLeft, {}, 0, 0);
    EXPECT_EQ(Points(Form->Series3), C.Receivers) << C.File;
    EXPECT_EQ(Points(Form->Series4), C.Sources) << C.File;
    Form->Chart1MouseUp(Chart(), mbLeft, {}, 0, 0);
    EXPECT_EQ(Form->Series3->PointCount(), 0);
    EXPECT_EQ(Form->Series4->PointCount(), 0);
  }
}

// Receiver lines of both kinds: the plan graphs, the contour map, a pressed
// station's electrodes and the XYZ table show each record with its own
// line's kind, as they show the file of one kind with the same electrodes,
// where the records under the offsets were computed and drawn as absolute
// (94.24 and 86.39 ohm m for 83.5 and 83.8), and the open says nothing.
TEST_F(MainWindowCommands, ReceiverLinesOfBothKindsShowAsAFileOfOneKind) {
  struct TSeen {
    std::vector<Double> Rho, Graphs, Map;
    std::vector<std::pair<Double, Double>> Electrodes;
    std::string Xyz;
  };
  const std::string Table = ViewsTempFile("receiver_kinds_xyz.dat");
  const auto See = [&](const char* File) {
    SCOPED_TRACE(File);
    TSeen S;
    EXPECT_TRUE(Form->OpenSurveyFile(ViewsDataFile(File)));
    EXPECT_EQ(Form->ReadNotes(), "");
    for (const TSurveyRecord& R : Form->SurveyRecords) S.Rho.push_back(R[Slot::Rho]);
    Form->SwitchQuantity(1);
    for (const aroffloat3dM1& Line : Form->PlanGraphs()->LinePoints())
      for (const TPlanGraphPoint& P : Line) S.Graphs.push_back(P.Value);
    Form->SwitchMode(1);
    for (Integer I = 1; I < Chart()->FNextVertex; ++I) S.Map.push_back(Chart()->FVertices[static_cast<size_t>(I)].value);
    // The first station's electrodes: those of the first record, under the offsets.
    Form->Chart1ClickSeries(Chart(), Chart()->FGridNodeSeries, 0, mbLeft, {}, 0, 0);
    S.Electrodes = Points(Form->Series3);
    Form->Chart1MouseUp(Chart(), mbLeft, {}, 0, 0);
    DeleteFile(Table);
    TDialogAnswer A;
    A.Result = IDOK;
    A.Text = Table;
    A.Action = [](TObject* D) { dynamic_cast<TSaveDialog*>(D)->SetFilterIndex(3); };
    QueueDialogAnswer(A);
    Form->SpeedButton2->Click();
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    std::ifstream In(Table, std::ios::binary);
    S.Xyz.assign(std::istreambuf_iterator<char>(In), {});
    return S;
  };
  const TSeen Mixed = See("survey-receivers-mixed-fix.dat");
  const TSeen Twin = See("survey-receivers-one-kind.dat");
  ASSERT_EQ(Mixed.Rho.size(), 4u);
  EXPECT_NEAR(Mixed.Rho[0], 83.5, 0.05);
  EXPECT_NEAR(Mixed.Rho[1], 83.8, 0.05);
  EXPECT_EQ(Mixed.Rho, Twin.Rho);
  EXPECT_EQ(Mixed.Graphs.size(), 4u);
  EXPECT_EQ(Mixed.Graphs, Twin.Graphs);
  EXPECT_FALSE(Mixed.Map.empty());
  EXPECT_EQ(Mixed.Map, Twin.Map);
  EXPECT_EQ(Mixed.Electrodes, (std::vector<std::pair<Double, Double>>{{-105, 0}, {-95, 0}}));
  EXPECT_EQ(Mixed.Electrodes, Twin.Electrodes);
  EXPECT_EQ(std::count(Mixed.Xyz.begin(), Mixed.Xyz.end(), '\n'), 5) << Mixed.Xyz;
  EXPECT_EQ(Mixed.Xyz, Twin.Xyz);
}

TEST_F(MainWindowCommands, MenuItemsActAndShowTheActiveView) {
  Form->LoadSurveyData(ViewsDataFile("two_electrode.dat"));
  Form->Pointsmap1->Click();
  EXPECT_EQ(Form->DisplayMode, 2);
  EXPECT_TRUE(Form->uiToolbarButton1->Flat());
  Form->Apparentresistivity1->Click();
  EXPECT_EQ(Form->DisplayQuantity, 1);
  Form->Options1->Click();
  EXPECT_TRUE(Form->Pointsmap1->Checked());
  EXPECT_FALSE(Form->Graphics1->Checked());
  EXPECT_TRUE(Form->Apparentresistivity1->Checked());
  EXPECT_FALSE(Form->Valtage1->Checked());
  Form->Equalscale1->Click();
  EXPECT_TRUE(Form->Chart1->FEqualScale);
  EXPECT_TRUE(Form->Exporttextexcel1->Visible());
  EXPECT_TRUE(Form->SpeedButton4->Visible());
  EXPECT_TRUE(Form->Settings1->Visible());
  Form->Show();
  Form->Exit1->Click();
  EXPECT_FALSE(Form->Visible());
}

TEST_F(MainWindowCommands, SettingsOpenTheDialogOfTheViewShown) {
  // Which dialog each click showed, answered at once.
  std::vector<std::string> Shown;
  auto Answer = [&] {
    TDialogAnswer A;
    A.Result = mrCancel;
    A.Action = [&](TObject* D) { Shown.push_back(D->ClassName()); };
    QueueDialogAnswer(A);
  };
  Form->SpeedButton4->Click();  // no survey yet: nothing to set up
  EXPECT_TRUE(Shown.empty());
  EXPECT_EQ(PendingDialogAnswers(), 0u);

  Form->LoadSurveyData(ViewsDataFile("two_electrode.dat"));
  Form->SpeedButton5->Click();
  Answer();
  Form->SpeedButton4->Click();
  Form->SpeedButton3->Click();
  Answer();
  Form->Settings1->Click();
  Form->Pointsmap1->Click();
  Answer();
  Form->SpeedButton4->Click();
  Form->Contourmap1->Click();
  Answer();
  Form->Settings1->Click();
  EXPECT_EQ(Shown, (std::vector<std::string>{"TPseudosetupForm", "Tgrsetfr", "Tgrsetfr", "TPseudosetupForm"}));
}

TEST_F(MainWindowCommands, OpenDataThroughTheDialogListsTheFile) {
  QueueDialogAnswer(IDOK, ViewsDataFile("two_electrode.dat"));
  Form->SpeedButton1->Click();
  EXPECT_EQ(Form->SurveyRecords.size(), 5u);
  EXPECT_EQ(Form->Caption(), "Brantel [two_electrode.dat]");
  EXPECT_EQ(Form->FileMenuOpens1->FileAt(1), ViewsDataFile("two_electrode.dat"));
  EXPECT_TRUE(Form->Chart1->Visible());
  // Cancelled: nothing changes.
  QueueDialogAnswer(IDCANCEL);
  Form->Opendata1->Click();
  EXPECT_EQ(Form->SurveyRecords.size(), 5u);
}

// Escape while a large file opens ends the open: the survey, the view and the
// status bar's progress text stay as they were, the progress bar goes, and
// the status bar says the open was cancelled. The same file then opens.
TEST_F(MainWindowCommands, EscapeCancelsALargeOpenAndKeepsTheSurvey) {
  Form->OpenSurveyFile(ViewsDataFile("two_electrode.dat"));
  Form->SwitchMode(1);
  const std::string Progress = Form->StatusBar1->Panels()->Items(1)->Text();
  const std::string Big = ViewsTempFile("escape.dat");
  {
    std::ofstream Out(Big);
    Out << "line station east north field ro_a\n";
    for (Integer I = 0; I < 120000; ++I)
      Out << I / 1000 << ' ' << I % 1000 << ' ' << I % 1000 << ".5 " << I / 1000 * 10 << " 1e-4 " << 10 + I % 50 << '\n';
  }
  TScopeGuard Remove([&Big] { DeleteFile(Big); });
  PostMessage(Form->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_THROW(Form->OpenSurveyFile(Big), EAbort);
  EXPECT_EQ(Form->SurveyRecords.size(), 5u);
  EXPECT_EQ(Form->PlanGraphs()->LineCount(), 2);
  EXPECT_EQ(Form->DisplayMode, 1);
  EXPECT_EQ(Form->StatusBar1->Panels()->Items(1)->Text(), Progress);
  EXPECT_NE(Form->StatusBar1->Panels()->Items(0)->Text().find("cancelled"), std::string::npos);
  EXPECT_EQ(Form->StatusBar1->Panels()->Items(1)->Style(), psText);
  EXPECT_EQ(Form->OpenProgressPermille(), -1);
  Form->OpenSurveyFile(Big);
  EXPECT_EQ(Form->SurveyRecords.size(), 120000u);
  EXPECT_EQ(Form->StatusBar1->Panels()->Items(1)->Style(), psText);
}

TEST_F(MainWindowCommands, AFailedOpenKeepsTheSurveyAndTheView) {
  Form->OpenSurveyFile(ViewsDataFile("two_electrode.dat"));
  Form->SwitchMode(1);
  const std::string Caption = Form->Caption();
  // The last: memory runs out at the first record (no block more for records).
  const size_t Limit = TSurveyRecords::StorageInUse();
  TScopeGuard NoLimit([] { TSurveyRecords::SetStorageLimit(0); });
  for (const char* Bad : {"no_such_file.dat", "missing_columns.dat", "four_electrode.dat"}) {
    if (std::string(Bad) == "four_electrode.dat") TSurveyRecords::SetStorageLimit(Limit);
    try {
      Form->OpenSurveyFile(ViewsDataFile(Bad));
      FAIL() << "no error for " << Bad;
    } catch (const Exception& E) {
      EXPECT_NE(std::string(E.Message()).find(Bad), std::string::npos) << E.Message();
    }
    EXPECT_EQ(Form->SurveyRecords.size(), 5u) << Bad;
    EXPECT_EQ(Form->PlanGraphs()->LineCount(), 2) << Bad;
    EXPECT_EQ(Form->DisplayMode, 1) << Bad;
    EXPECT_EQ(Form->Caption(), Caption) << Bad;
    EXPECT_EQ(Form->FileMenuOpens1->FileAt(1), ViewsDataFile("two_electrode.dat")) << Bad;
  }
}

// A file opened over another in plan graphs draws its bands on its own axes,
// as when it is the first file: the same band picture.
TEST_F(MainWindowCommands, PlanGraphsOfASecondFileAreDrawnOnItsOwnAxes) {
  const std::string Name = ViewsTempFile("ten_lines.dat");
  {
    std::ofstream Out(Name);
    Out << "Line Station East North Field\nAB= -1000 0 1000 0 2,5\nMN= -5 0 5 0\n";
    for (int Line = 0; Line < 10; ++Line)
      for (int Station = 0; Station < 20; ++Station)
        Out << Line + 1 << ' ' << Station << ' ' << -300 + 30 * Station << ' ' << 100 + 40 * Line << ' '
            << 1e-4 * (1.5 + ((Line * 7 + Station * 3) % 5) * 0.2) << '\n';
  }
  const auto Bands = [](TForm1& F) {
    F.Chart1->Repaint();
    TBitmap* B = F.Chart1->FMapImage->Picture()->Bitmap();
    std::vector<TColor> Pixels;
    for (Integer Y = 0; Y < B->Height(); Y += 3)
      for (Integer X = 0; X < B->Width(); X += 3) Pixels.push_back(B->Canvas()->Pixels(X, Y));
    return Pixels;
  };
  Form->SetBounds(0, 0, 900, 700);
  Form->Show();
  Form->OpenSurveyFile(Name);
  const std::vector<TColor> First = Bands(*Form);
  std::unique_ptr<TForm1> Other(CreateForm<TForm1>(nullptr));
  Other->FileMenuOpens1->SetIniFileName(ViewsTempFile("recent.in"));
  Other->SetBounds(0, 0, 900, 700);
  Other->Show();
  Other->OpenSurveyFile(ViewsDataFile("two_electrode.dat"));
  Other->OpenSurveyFile(Name);
  const std::vector<TColor> Second = Bands(*Other);
  DeleteFile(Name);
  ASSERT_GT(First.size(), 1000u);
  EXPECT_GT(std::count(First.begin(), First.end(), clWhite), 0);
  EXPECT_LT(std::count(First.begin(), First.end(), clWhite), static_cast<std::ptrdiff_t>(First.size()));
  EXPECT_TRUE(First == Second);
}

// Zoom, then another survey: the undo of its zoom returns to its own full
// view, on its contour map and in the plan graphs switched to while zoomed,
// never to the area of the survey before (an empty map).
TEST_F(MainWindowCommands, UndoZoomReturnsToTheFullViewOfTheSurveyShown) {
  const auto Write = [](const std::string& Name, Integer East, Integer North) {
    const std::string File = ViewsTempFile(Name);
    std::ofstream Out(File);
    Out << "Line Station East North Field\nAB= -1000 0 1000 0 2,5\nMN= -5 0 5 0\n";
    for (Integer Line = 0; Line < 4; ++Line)
      for (Integer Station = 0; Station < 6; ++Station)
        Out << Line + 1 << ' ' << Station << ' ' << East + 20 * Station << ' ' << North + 30 * Line << ' '
            << 1e-4 * (1.5 + ((Line * 7 + Station * 3) % 5) * 0.2) << '\n';
    return File;
  };
  const std::string First = Write("zoom_first.dat", 0, 0), Second = Write("zoom_second.dat", 499000, 5800000);
  TScopeGuard Remove([&] {
    DeleteFile(First);
    DeleteFile(Second);
  });
  Form->SetBounds(0, 0, 900, 700);
  Form->Show();
  TPseudoSection2d* C = Chart();
  const auto Drag = [C](Double FromX, Double FromY, Double ToX, Double ToY) {
    C->Repaint();
    const TRect R = C->PlotRect;
    const auto At = [&R](Double X, Double Y) {
      return TPoint{R.Left + static_cast<Integer>(X * (R.Right - R.Left)),
                    R.Top + static_cast<Integer>(Y * (R.Bottom - R.Top))};
    };
    const TPoint From = At(FromX, FromY), To = At(ToX, ToY);
    C->ProcessMouseMove({}, From.X, From.Y);
    C->ProcessMouseDown(mbLeft, {}, From.X, From.Y);
    C->ProcessMouseMove({ssLeft}, To.X, To.Y);
    C->ProcessMouseUp(mbLeft, {}, To.X, To.Y);
    C->Repaint();
  };
  const auto Zoom = [&Drag] { Drag(0.25, 0.25, 0.75, 0.75); };
  const auto Undo = [&Drag] { Drag(0.75, 0.75, 0.25, 0.25); };
  const auto ExpectFullView = [C](Double East, Double North) {
    EXPECT_EQ(C->BottomAxis()->Minimum(), East);
    EXPECT_EQ(C->BottomAxis()->Maximum(), East + 100);
    EXPECT_EQ(C->LeftAxis()->Minimum(), North);
    EXPECT_EQ(C->LeftAxis()->Maximum(), North + 90);
  };
  ASSERT_TRUE(Form->OpenSurveyFile(First));
  Form->SwitchMode(1);
  ExpectFullView(0, 0);
  Zoom();
  ASSERT_LT(C->BottomAxis()->Maximum() - C->BottomAxis()->Minimum(), 100) << "zoomed in";

  ASSERT_TRUE(Form->OpenSurveyFile(Second));
  Form->SwitchMode(1);
  ExpectFullView(499000, 5800000);
  Zoom();
  ASSERT_GT(C->BottomAxis()->Minimum(), 499000) << "zoomed in";
  Undo();
  ExpectFullView(499000, 5800000);

  // Zoomed on the map, the plan graphs show the same area; their undo
  // returns to the survey's full view too.
  Zoom();
  Form->SwitchMode(0);
  ASSERT_GT(C->BottomAxis()->Minimum(), 499000);
  Undo();
  ExpectFullView(499000, 5800000);
}

TEST_F(MainWindowCommands, ARecentFileWithAnAmpersandReopens) {
  const std::string Name = ViewsTempFile("R&D line.dat");
  std::filesystem::copy_file(ViewsDataFile("four_electrode.dat"), Name, std::filesystem::copy_options::overwrite_existing);
  Form->OpenSurveyFile(Name);
  Form->OpenSurveyFile(ViewsDataFile("two_electrode.dat"));
  ASSERT_EQ(Form->SurveyRecords.size(), 5u);
  ASSERT_EQ(Form->Lastopened1->Count(), 2);
  TMenuItem* Item = Form->Lastopened1->Items(1);
  EXPECT_EQ(Item->Caption(), ViewsTempFile("R&&D line.dat"));
  Item->Click();
  EXPECT_EQ(Form->SurveyRecords.size(), 3u);
  EXPECT_EQ(Form->Caption(), "Brantel [main_window_R&D line.dat]");
}

TEST_F(MainWindowCommands, SaveDataWritesTheChosenKind) {
  Form->OpenSurveyFile(ViewsDataFile("two_electrode.dat"));
  // The save dialog's answer, then (Confirm > 0) the answer to "replace it?".
  const auto Save = [this](Integer Filter, const std::string& Name, Integer Confirm = 0) {
    TDialogAnswer A;
    A.Result = IDOK;
    A.Text = Name;
    A.Action = [Filter](TObject* D) { dynamic_cast<TSaveDialog*>(D)->SetFilterIndex(Filter); };
    QueueDialogAnswer(A);
    if (Confirm > 0) QueueDialogAnswer(Confirm);
    Form->SpeedButton2->Click();
    EXPECT_EQ(PendingDialogAnswers(), 0u);
  };
  const std::string Base = ViewsTempFile("saved");
  for (const char* Ext : {".bmp", ".dat"}) DeleteFile(Base + Ext);
  Save(2, Base);
  TSurveyRecords Back;
  class : public TSurveyReaderHost {
    void ShowProgress(const std::string&) override {}
    void ProcessMessages() override {}
    void SetQuantityControlsVisible(bool) override {}
    bool EditSurveyLines(std::vector<TLineEditorPoint>&, std::vector<TLineEditorLine>&) override { return false; }
  } Host;
  ASSERT_TRUE(FileExists(Base + ".dat"));
  LoadSurveyFile(Base + ".dat", Back, Host);
  EXPECT_EQ(Back.size(), 5u);
  // The XYZ table under the same name: the user is asked first, and says no.
  Save(3, Base, mrNo);
  LoadSurveyFile(Base + ".dat", Back, Host);
  EXPECT_EQ(Back.size(), 5u) << "the data file was kept";
  Save(1, Base + ".png");
  EXPECT_TRUE(FileExists(Base + ".bmp"));
}

// A resistivity at the end of the computed range only says that the true one
// lies beyond: the XYZ table leaves it out, and the save's message counts it
// with the records without a resistivity, where three rows of 177,828 ohm m
// went into the table without a word.
TEST_F(MainWindowCommands, TheXyzTableLeavesOutResistivitiesAtTheRangesEnd) {
  // Two of its records cannot be computed, three lie at the range's end.
  ASSERT_TRUE(Form->OpenSurveyFile(ViewsDataFile("survey-range-end.dat")));
  const std::string Name = ViewsTempFile("range_end_xyz.dat");
  DeleteFile(Name);
  TDialogAnswer A;
  A.Result = IDOK;
  A.Text = Name;
  A.Action = [](TObject* D) { dynamic_cast<TSaveDialog*>(D)->SetFilterIndex(3); };
  QueueDialogAnswer(A);
  Form->SpeedButton2->Click();
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_EQ(Form->StatusBar1->Panels()->Items(0)->Text(),
            "XYZ table saved to main_window_range_end_xyz.dat; 5 record(s) without a resistivity left out");
  std::ifstream In(Name, std::ios::binary);
  const std::string Text((std::istreambuf_iterator<char>(In)), {});
  EXPECT_EQ(Text.find("1.77827"), std::string::npos) << Text;
}

// Choosing the survey's own file by a slip would lose its station numbers:
// the save dialog asks first, about the file the chosen kind really writes,
// and "No" leaves the file alone and the dialog open for another name.
TEST_F(MainWindowCommands, SaveDataAsksBeforeReplacingTheFileItWillWrite) {
  Form->OpenSurveyFile(ViewsDataFile("two_electrode.dat"));
  const std::string Stem = ViewsTempFile("asked"), Survey = Stem + ".dat", Other = ViewsTempFile("asked_other.dat");
  const std::string Question = Survey + " already exists.\nDo you want to replace it?";
  const auto Bytes = [](const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  const auto AnswerSave = [](Integer Filter, const std::string& Name) {
    TDialogAnswer A;
    A.Result = IDOK;
    A.Text = Name;
    A.Action = [Filter](TObject* D) { dynamic_cast<TSaveDialog*>(D)->SetFilterIndex(Filter); };
    QueueDialogAnswer(A);
  };
  const struct {
    const char* What;
    Integer Filter;
    std::string Typed;
    Integer Answer;  // to the question; 0: none is asked
  } Cases[] = {
      {"the survey's own name, no", 2, Survey, IDNO},
      {"the survey's own name, yes", 2, Survey, IDYES},
      {"the name the filter's \".dat\" is added to, no", 2, Stem, IDNO},
      {"the name the filter's \".dat\" is added to, yes", 2, Stem, IDYES},
      {"an XYZ table under the survey's name, no", 3, Survey, IDNO},
      {"a picture: the filter makes it \".bmp\"", 1, Survey, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    std::ofstream(Survey, std::ios::binary) << "the survey\r\n";
    for (const std::string& Name : {Other, Stem + ".bmp"}) DeleteFile(Name);
    ClearShownDialogs();
    ClearDialogAnswers();
    AnswerSave(C.Filter, C.Typed);
    if (C.Answer != 0) QueueDialogAnswer(C.Answer);
    if (C.Answer == IDNO) AnswerSave(C.Filter, Other);  // the dialog, still open, takes another name
    Form->SpeedButton2->Click();
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    const auto Asked = std::find_if(ShownDialogs().begin(), ShownDialogs().end(),
                                    [](const TShownDialog& D) { return D.Kind == "MessageBox"; });
    if (C.Answer == 0) {
      EXPECT_EQ(Asked, ShownDialogs().end());
      EXPECT_TRUE(FileExists(Stem + ".bmp"));
    } else if (Asked == ShownDialogs().end()) {
      ADD_FAILURE() << "not asked";
    } else {
      EXPECT_EQ(Asked->Caption, "Save data");
      EXPECT_EQ(Asked->Text, Question);
    }
    EXPECT_EQ(Bytes(Survey) == "the survey\r\n", C.Answer != IDYES) << Bytes(Survey).substr(0, 40);
    EXPECT_EQ(FileExists(Other), C.Answer == IDNO);
    ASSERT_FALSE(ShownDialogs().empty());
    EXPECT_EQ(ShownDialogs().back().Kind, "SaveDialog");
    EXPECT_EQ(ShownDialogs().back().Text, C.Answer == IDNO ? Other : C.Answer == IDYES ? Survey : Stem + ".bmp");
  }
}

// Saved over the very file it was read from, a survey would lose what the
// file holds and the save does not write: the open names the columns it did
// not read, and the question before the file is replaced names them again
// (an XYZ table in its place, that it keeps positions and values only). "No"
// leaves the file as it was; "Yes" writes the survey, its values with their
// signs, and a survey saved so holds nothing the next save would lose.
TEST_F(MainWindowCommands, ReplacingTheSurveyOpenedSaysWhatTheSaveWillNotWrite) {
  const std::string Survey = ViewsTempFile("two_user_columns.dat");
  const auto Bytes = [](const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  const std::string Original = Bytes(ViewsDataFile("survey-two-user-columns.dat"));
  DeleteFile(Survey);
  std::ofstream(Survey, std::ios::binary) << Original;
  ClearShownDialogs();
  ASSERT_TRUE(Form->OpenSurveyFile(Survey));
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_NE(ShownDialogs().back().Text.find("The columns \"Mag_User_Data\" and \"Time\" were not read"),
            std::string::npos)
      << ShownDialogs().back().Text;
  const std::string Lost = "It is the survey file that was opened, and the save will not write the columns "
                           "\"Mag_User_Data\" and \"Time\".\n";
  const struct {
    const char* What;
    Integer Filter;
    Integer Answer;
    std::string Note;
  } Cases[] = {
      {"the survey, no", 2, IDNO, Lost},
      {"an XYZ table, no", 3, IDNO,
       "It is the survey file that was opened: the save writes an XYZ table in its place, with the positions and "
       "the values only.\n"},
      {"the survey, yes", 2, IDYES, Lost},
      {"the survey saved, saved again", 2, IDYES, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    ClearShownDialogs();
    TDialogAnswer A;
    A.Result = IDOK;
    A.Text = Survey;
    A.Action = [&C](TObject* D) { dynamic_cast<TSaveDialog*>(D)->SetFilterIndex(C.Filter); };
    QueueDialogAnswer(A);
    QueueDialogAnswer(C.Answer);
    if (C.Answer == IDNO) QueueDialogAnswer(IDCANCEL);  // the dialog, still open, is closed
    Form->SpeedButton2->Click();
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    const auto Asked = std::find_if(ShownDialogs().begin(), ShownDialogs().end(),
                                    [](const TShownDialog& D) { return D.Kind == "MessageBox"; });
    ASSERT_NE(Asked, ShownDialogs().end());
    EXPECT_EQ(Asked->Text, Survey + " already exists.\n" + C.Note + "Do you want to replace it?");
    if (C.Answer == IDNO) {
      EXPECT_EQ(Bytes(Survey), Original);
    }
    if (C.Answer != IDYES) continue;
    ASSERT_TRUE(Form->OpenSurveyFile(Survey));
    const Double Values[] = {-35.2, -12.5, 8.25};
    ASSERT_EQ(Form->SurveyRecords.size(), 3u);
    for (size_t I = 0; I < 3; ++I) EXPECT_EQ(Form->SurveyRecords[I][Slot::Value], Values[I]) << "record " << I;
  }
}

// The question before a save replaces the survey opened names everything
// the open said the save cannot write back: the text after a Ctrl+Z (in the
// line it stands in, and the row it cuts inside a word), a station that is
// no number and the number it is saved as. Receiver lines of both kinds it
// can write back, each as it was: nothing is said of them. An electrode line
// the open could not use (the letter O among its numbers, a receiver line
// that lost a number) was once named as lost; it is saved as the file has
// it, so nothing is said of it, and the survey saved says at its open, as
// the first did, that the line was not read. "Yes" writes a survey that
// opens to the same lines and resistivities, and that a second save
// replaces without a loss to name.
TEST_F(MainWindowCommands, ReplacingTheSurveyOpenedNamesWhatTheOpenCouldNotKeep) {
  const std::string Survey = ViewsTempFile("replaced.dat");
  const auto Bytes = [](const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  const std::string Lost = "It is the survey file that was opened, and the save will not write ";
  const struct {
    const char* File;
    std::string Note;
    bool Voided = false;  // an electrode line the open could not use
  } Cases[] = {
      {"survey-ctrlz-tail.dat", Lost + "what follows the Ctrl+Z in line 6.\n"},
      {"survey-ctrlz-in-line.dat", Lost + "line 5, which a Ctrl+Z cuts short, and what follows the Ctrl+Z.\n"},
      {"survey-mn-three-numbers.dat", "", true},
      {"survey-mn-letter-o.dat", "", true},
      {"survey-station-nan.dat", Lost + "the station of 1 record, which is no number (saved as station 31).\n"},
      {"survey-mn-trailing-unit.dat", Lost + "what follows the numbers of line 3 (\"MN= -5 0 5 0 m\").\n"},
      // Numbers typed against their keywords are read and written; what was
      // computed for a "ro_a" of 0 comes back the same.
      {"survey-keyword-glued.dat", "", true},
      {"survey-roa-zero.dat", Lost + "2 rows the open did not read.\n"},
      {"survey-receivers-mixed-fix.dat", ""},
  };
  // Replaces the survey opened through the save dialog; the question asked.
  const auto SaveOver = [&] {
    ClearShownDialogs();
    TDialogAnswer A;
    A.Result = IDOK;
    A.Text = Survey;
    A.Action = [](TObject* D) { dynamic_cast<TSaveDialog*>(D)->SetFilterIndex(2); };
    QueueDialogAnswer(A);
    QueueDialogAnswer(IDYES);
    Form->SpeedButton2->Click();
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    const auto Asked = std::find_if(ShownDialogs().begin(), ShownDialogs().end(),
                                    [](const TShownDialog& D) { return D.Kind == "MessageBox"; });
    return Asked == ShownDialogs().end() ? std::string("not asked") : Asked->Text;
  };
  // Each line's records in order, and every record's resistivity.
  const auto Shown = [this] {
    std::vector<std::vector<Integer>> Lines;
    for (const aroffloat3dM1& Points : Form->PlanGraphs()->LinePoints()) {
      Lines.emplace_back();
      for (const TPlanGraphPoint& P : Points) Lines.back().push_back(P.RecordIndex);
    }
    std::vector<Double> Rho;
    for (const TSurveyRecord& R : Form->SurveyRecords) Rho.push_back(R[Slot::Rho]);
    return std::pair{Lines, Rho};
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    DeleteFile(Survey);
    std::ofstream(Survey, std::ios::binary) << Bytes(ViewsDataFile(C.File));
    ASSERT_TRUE(Form->OpenSurveyFile(Survey));
    const auto Before = Shown();
    const auto SaysVoided = [this] { return Form->ReadNotes().find("geometry was left empty") != std::string::npos; };
    EXPECT_EQ(SaysVoided(), C.Voided) << Form->ReadNotes();
    EXPECT_EQ(SaveOver(), Survey + " already exists.\n" + C.Note + "Do you want to replace it?");
    // The station written in place of one that is no number is said with the save too.
    const std::string Saved = "Data saved to main_window_replaced.dat";
    EXPECT_EQ(Form->StatusBar1->Panels()->Items(0)->Text(),
              C.Note.find("no number") == std::string::npos
                  ? Saved
                  : Saved + "; the station of 1 record, which is no number (saved as station 31)");
    ASSERT_TRUE(Form->OpenSurveyFile(Survey));
    const auto After = Shown();
    EXPECT_EQ(SaysVoided(), C.Voided) << Form->ReadNotes();
    EXPECT_EQ(After.first, Before.first);
    ASSERT_EQ(After.second.size(), Before.second.size());
    for (size_t I = 0; I < Before.second.size(); ++I)
      EXPECT_NEAR(After.second[I], Before.second[I], std::fabs(Before.second[I]) * 1e-12) << "record " << I;
    EXPECT_EQ(SaveOver(), Survey + " already exists.\nDo you want to replace it?");
  }
  // The receiver lines as the file had them: one of the two says "fix".
  const std::string Text = Bytes(Survey);
  EXPECT_NE(Text.find(" fix\r\n"), std::string::npos) << Text;
  EXPECT_EQ(Text.find(" fix\r\n"), Text.rfind(" fix\r\n")) << Text;
}

TEST_F(MainWindowCommands, AScaledPictureCarriesItsResolutionAndGivesTheFontsBack) {
  Form->OpenSurveyFile(ViewsDataFile("two_electrode.dat"));
  Form->SwitchMode(1);
  Form->Chart1->SetBounds(0, 0, 600, 400);
  Form->Chart1->Legend()->SetVisible(true);
  // The output settings come from the "Settings" form.
  std::unique_ptr<TForm2> Settings(CreateForm<TForm2>(nullptr));
  TRestore<TForm2*> KeepForm2(Form2, Settings.get());
  Settings->CheckBox7->SetChecked(false);
  Settings->Edit6->SetText("254");
  Settings->Edit5->SetText("1000");
  Settings->Edit4->SetText("1000");
  Settings->SpinEdit2->SetValue(2);
  const Integer TitleSize = Form->Chart1->Title()->Font()->Size();
  const Integer LabelSize = Form->Chart1->LeftAxis()->LabelsFont()->Size();
  const std::string Name = ViewsTempFile("scaled.bmp");
  Form->SaveChartBitmap(Name);
  std::ifstream In(Name, std::ios::binary);
  std::vector<unsigned char> Head(54);
  In.read(reinterpret_cast<char*>(Head.data()), 54);
  ASSERT_TRUE(In.good());
  EXPECT_EQ(Head[38] | Head[39] << 8 | Head[40] << 16 | Head[41] << 24, 10000);
  EXPECT_EQ(Form->Chart1->Title()->Font()->Size(), TitleSize);
  EXPECT_EQ(Form->Chart1->LeftAxis()->LabelsFont()->Size(), LabelSize);
  EXPECT_TRUE(Form->Chart1->Legend()->Visible());

  // A folder in the file's place: the save fails, the fonts and legend come back.
  const std::string Folder = ViewsTempFile("folder.bmp");
  std::filesystem::create_directories(Folder);
  EXPECT_THROW(Form->SaveChartBitmap(Folder), Exception);
  EXPECT_EQ(Form->Chart1->Title()->Font()->Size(), TitleSize);
  EXPECT_TRUE(Form->Chart1->Legend()->Visible());
  // Scales that would make an enormous picture are refused with a message.
  Settings->Edit5->SetText("0,001");
  EXPECT_THROW(Form->SaveChartBitmap(Name), EInvalidOperation);
  Settings->Edit5->SetText("-5");
  EXPECT_THROW(Form->SaveChartBitmap(Name), EConvertError);
}

// Levels loaded from a file in "Edit levels" and applied: the contour map
// keeps them, with their colours, isoline switches and styles and "Fixed",
// through any switch of view or quantity until the next file is read, and
// "Save levels" then writes the file's styles (back from the plan graphs,
// ".1 in. Dash" was saved as "Solid"); the other quantity keeps its own.
TEST_F(MainWindowCommands, UserLevelsOutliveSwitchesOfViewAndQuantity) {
  const std::string Survey = WriteResistivityGrid("user_levels.dat");
  const std::string LevelFile = ViewsTempFile("user_levels.lvl");
  TScopeGuard Remove([&] {
    DeleteFile(Survey);
    DeleteFile(LevelFile);
  });
  const arofdoubleM Levels{60, 100, 150, 200};
  // A hidden isoline's style is not kept (it is drawn solid when shown).
  const std::vector<std::string> Styles{".1 in. Dash", "", "Solid", ".1 in. Dash"};
  WriteLevelFile(LevelFile, {Levels, {clBlack, clNavy, clMaroon, clGreen}, {true, false, true, true},
                             {clAqua, clLime, clYellow, clFuchsia, clSilver}, Styles});
  Form->OpenSurveyFile(Survey);
  Form->SwitchQuantity(1);
  Form->SwitchMode(1);
  ASSERT_GT(Form->SurveyRecords[0][Slot::Rho], 39);
  TDialogAnswer Setup;
  Setup.Result = mrCancel;
  Setup.Action = [&](TObject* D) {
    auto* S = static_cast<TPseudosetupForm*>(D);
    TDialogAnswer Edit;
    Edit.Result = mrCancel;  // Escape
    Edit.Action = [&](TObject* F) {
      QueueDialogAnswer(IDOK, LevelFile);
      static_cast<Tcontsetfrm*>(F)->SpeedButton2->Click();
    };
    QueueDialogAnswer(Edit);
    S->BitBtn1->Click();
    S->uiPicBtn3->Click();
  };
  QueueDialogAnswer(Setup);
  Form->SpeedButton4->Click();
  ASSERT_EQ(PendingDialogAnswers(), 0u);
  ASSERT_EQ(Chart()->FLevels, Levels);
  const arofintM Fill = Chart()->FFillColors, Line = Chart()->FLineColors;
  const std::vector<bool> Switches = Chart()->FLevelLines;
  ASSERT_EQ(Fill.front(), clAqua) << "the file's colours";
  ASSERT_EQ(Chart()->LevelSet().LineStyles, Styles);
  // What the setup dialog shows as "Fixed" when opened.
  const auto FixedShown = [&] {
    bool Fixed = false;
    TDialogAnswer A;
    A.Result = mrCancel;
    A.Action = [&Fixed](TObject* D) { Fixed = static_cast<TPseudosetupForm*>(D)->CheckBox1->Checked(); };
    QueueDialogAnswer(A);
    Form->SpeedButton4->Click();
    return Fixed;
  };
  const struct {
    const char* What;
    std::function<void()> Away, Back;
    bool OtherMap;  // away is the contour map of another quantity
  } Cases[] = {
      {"plan graphs and back", [&] { Form->SwitchMode(0); }, [&] { Form->SwitchMode(1); }, false},
      {"points map and back", [&] { Form->SwitchMode(2); }, [&] { Form->SwitchMode(1); }, false},
      {"conductivity and back", [&] { Form->SwitchQuantity(2); }, [&] { Form->SwitchQuantity(1); }, true},
      {"plan graphs of conductivity and back",
       [&] {
         Form->SwitchMode(0);
         Form->SwitchQuantity(2);
       },
       [&] {
         Form->SwitchQuantity(1);
         Form->SwitchMode(1);
       },
       false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    C.Away();
    if (C.OtherMap) {
      EXPECT_FALSE(Chart()->FCustomLevels);
      EXPECT_NE(Chart()->FLevels, Levels);
    }
    C.Back();
    EXPECT_EQ(Chart()->FLevels, Levels);
    EXPECT_EQ(Chart()->FFillColors, Fill);
    EXPECT_EQ(Chart()->FLineColors, Line);
    EXPECT_EQ(Chart()->FLevelLines, Switches);
    EXPECT_EQ(Chart()->LevelSet().LineStyles, Styles);
    EXPECT_TRUE(Chart()->FCustomLevels);
    EXPECT_TRUE(FixedShown());
  }
  // "Save levels" in "Edit levels", opened from "Settings" as the user does.
  const std::string Saved = ViewsTempFile("user_levels_saved.lvl");
  TScopeGuard RemoveSaved([&] { DeleteFile(Saved); });
  DeleteFile(Saved);
  TDialogAnswer SaveSetup;
  SaveSetup.Result = mrCancel;
  SaveSetup.Action = [&](TObject* D) {
    TDialogAnswer Edit;
    Edit.Result = mrCancel;
    Edit.Action = [&](TObject* F) {
      QueueDialogAnswer(IDOK, Saved);
      static_cast<Tcontsetfrm*>(F)->SpeedButton1->Click();
    };
    QueueDialogAnswer(Edit);
    static_cast<TPseudosetupForm*>(D)->BitBtn1->Click();
  };
  QueueDialogAnswer(SaveSetup);
  Form->SpeedButton4->Click();
  ASSERT_EQ(PendingDialogAnswers(), 0u);
  TMapLevelSet Back;
  ASSERT_TRUE(ReadLevelFile(Saved, Back));
  EXPECT_EQ(Back.Levels, Levels);
  EXPECT_EQ(Back.LineStyles, Styles);
  // The next file read starts without them.
  Form->OpenSurveyFile(Survey);
  Form->SwitchQuantity(1);
  Form->SwitchMode(1);
  EXPECT_FALSE(Chart()->FCustomLevels);
  EXPECT_NE(Chart()->FLevels, Levels);
}

// The points map's "Settings": a lower maximum with a purple maximum colour
// colours the stations at or above it purple at once, as the colour bar.
TEST_F(MainWindowCommands, PointsMapSettingsRecolourTheStationsAtOnce) {
  const std::string Survey = WriteResistivityGrid("points_settings.dat");
  TScopeGuard Remove([&] { DeleteFile(Survey); });
  Form->SetBounds(0, 0, 900, 700);
  Form->Show();
  Form->OpenSurveyFile(Survey);
  Form->SwitchQuantity(1);
  Form->SwitchMode(2);
  TDialogAnswer A;
  A.Result = mrOk;
  A.Action = [](TObject* D) {
    auto* S = static_cast<Tgrsetfr*>(D);
    S->Edit2->SetText("250");
    S->PSMaxContour->SetColor(clPurple);
  };
  QueueDialogAnswer(A);
  Form->SpeedButton4->Click();
  ASSERT_EQ(PendingDialogAnswers(), 0u);
  Chart()->Repaint();
  std::unique_ptr<TBitmap> Shot(Chart()->RenderBitmap(clWhite, {0, 0, Chart()->Width(), Chart()->Height()}, pf24bit));
  const setting& S = *Form->PlanGraphs();
  Integer AtMax = 0, Below = 0;
  for (size_t L = 0; L < S.LineSeries().size(); ++L) {
    auto* Series = dynamic_cast<TPointSeries*>(S.LineSeries()[L]);
    ASSERT_NE(Series, nullptr);
    const aroffloat3dM1& Points = S.LinePoints()[L];
    ASSERT_EQ(Series->PointCount(), static_cast<Integer>(Points.size()));
    for (size_t K = 0; K < Points.size(); ++K) {
      const Double Rho = Form->SurveyRecords[static_cast<size_t>(Points[K].RecordIndex)][Slot::Rho];
      const TColor Own = Series->ColorOfPoint(static_cast<Integer>(K));
      const Integer X = Chart()->BottomAxis()->CalcPosValue(Points[K].X);
      const Integer Y = Chart()->LeftAxis()->CalcPosValue(Points[K].Y);
      const TColor Shown = static_cast<TColor>(Shot->Image()->GetColor(X, Y) & 0xFFFFFF);
      if (Rho >= 250) {
        ++AtMax;
        EXPECT_EQ(Own, clPurple) << "station of " << Rho << " ohm m";
        EXPECT_EQ(Shown, clPurple) << "station of " << Rho << " ohm m at " << X << ", " << Y;
      } else if (Rho < 200) {
        ++Below;
        EXPECT_NE(Own, clPurple) << "station of " << Rho << " ohm m";
      }
    }
  }
  EXPECT_GT(AtMax, 5);
  EXPECT_GT(Below, 30);
}

// The points view's window paint says how far it came in the status bar
// once it has run PointsPaintProgressSeconds (here at every look: a block of
// stations, or a line's first), its share rising with the lines painted,
// and Escape stops it there: no line after it is painted, and the status
// says so. A paint left alone puts back what the status said before it.
TEST_F(MainWindowCommands, EscapeStopsThePaintOfThePointsView) {
  const std::string Survey = WriteResistivityGrid("points_paint.dat");
  TScopeGuard Remove([&] { DeleteFile(Survey); });
  Form->SetBounds(0, 0, 900, 700);
  Form->Show();
  Form->OpenSurveyFile(Survey);
  Form->SwitchMode(2);
  Chart()->Repaint();
  TRestore<Double> EveryLook{PointsPaintProgressSeconds, 0};
  const auto Status = [this] { return Form->StatusBar1->Panels()->Items(0)->Text(); };
  const auto Shown = Chart()->FOnStatusText;
  TScopeGuard Back([&] { Chart()->FOnStatusText = Shown; });
  const std::string Progress = "Painting the stations: 0 % (Esc stops)";
  for (const bool Escape : {false, true}) {
    SCOPED_TRACE(Escape ? "Escape" : "left alone");
    Chart()->ShowStatus("before the paint");
    std::vector<std::string> Said;
    Chart()->FOnStatusText = [&](TObject* Sender) {
      Shown(Sender);
      Said.push_back(Status());
      if (Escape && Said.size() == 1) PostWindowSystemEscape();
    };
    Chart()->Repaint();
    Chart()->FOnStatusText = Shown;
    const auto Progresses = std::count(Said.begin(), Said.end(), Progress);
    if (Escape) {
      EXPECT_EQ(Progresses, 1);
      ASSERT_EQ(Said.size(), 2u);
      EXPECT_EQ(Said[1], "Painting the stations stopped: the map shows them in part until the next paint");
      EXPECT_EQ(Status(), Said[1]);
    } else {
      // Eight lines of eight stations: at the last line's first look seven
      // of them are painted.
      std::vector<Integer> Shares;
      for (const std::string& Text : Said)
        if (Text.rfind("Painting the stations: ", 0) == 0) Shares.push_back(std::stoi(Text.substr(23)));
      ASSERT_GE(static_cast<Integer>(Shares.size()), Form->PlanGraphs()->LineCount());
      EXPECT_EQ(Shares.front(), 0);
      EXPECT_TRUE(std::is_sorted(Shares.begin(), Shares.end()));
      EXPECT_GE(Shares.back(), 7 * 100 / 8);
      EXPECT_LE(Shares.back(), 99);
      EXPECT_EQ(Status(), "before the paint");
    }
  }
}

// "Contour-section setup": "Settings", the band palette loaded from a file
// in "Edit levels", Escape, then Cancel leaves the map as it was, on the
// screen and on paper (whatever draws it next).
TEST_F(MainWindowCommands, CancelInContourSetupLeavesTheMapAsItWas) {
  const std::string Survey = WriteResistivityGrid("setup_cancel.dat");
  const std::string PaletteFile = ViewsTempFile("setup_cancel.csf");
  TScopeGuard Remove([&] {
    DeleteFile(Survey);
    DeleteFile(PaletteFile);
  });
  // Two colours no default band has.
  const TColor Low = static_cast<TColor>(0x1F2E3D), High = static_cast<TColor>(0x3D2E1F);
  std::ofstream(PaletteFile) << "2\n" << static_cast<Integer>(Low) << " 0\n" << static_cast<Integer>(High) << " 100\n";
  Form->SetBounds(0, 0, 900, 700);
  Form->Show();
  Form->OpenSurveyFile(Survey);
  Form->SwitchQuantity(1);
  Form->SwitchMode(1);
  // The plot's pixels of the palette loaded, and of any colour but white.
  const auto Count = [this, Low, High](Integer& Loaded, Integer& Plotted) {
    Chart()->Repaint();
    std::unique_ptr<TBitmap> Shot(Chart()->RenderBitmap(clWhite, {0, 0, Chart()->Width(), Chart()->Height()}, pf24bit));
    const TRect P = Chart()->PlotRect;
    Loaded = Plotted = 0;
    for (Integer Y = P.Top + 2; Y < P.Bottom - 2; Y += 2)
      for (Integer X = P.Left + 2; X < P.Right - 2; X += 2) {
        const auto C = static_cast<TColor>(Shot->Image()->GetColor(X, Y) & 0xFFFFFF);
        Loaded += C == Low || C == High ? 1 : 0;
        Plotted += C != clWhite ? 1 : 0;
      }
  };
  Integer Loaded = 0, Plotted = 0;
  Count(Loaded, Plotted);
  ASSERT_EQ(Loaded, 0);
  TMapLevels& L = Chart()->SetupLevels();
  const arofintM PaletteColors = Chart()->FFillPalette()->Colors;
  const arofdoubleM PalettePositions = Chart()->FFillPalette()->Positions, Levels = L.FLevels;
  const arofintM Fill = L.FFillColors, Line = L.FLineColors;
  const Integer LevelCount = L.FLevelCount;
  const bool Fixed = L.FFixedLimits, Custom = L.FCustomLevels;

  arofintM LoadedInto;  // the map's band palette while the dialog was open
  TDialogAnswer Setup;
  Setup.Result = mrCancel;
  Setup.Action = [&](TObject* D) {
    auto* S = static_cast<TPseudosetupForm*>(D);
    TDialogAnswer Edit;
    Edit.Result = mrCancel;  // Escape
    Edit.Action = [&](TObject* F) {
      auto* E = static_cast<Tcontsetfrm*>(F);
      TDialogAnswer Palette;
      Palette.Result = mrCancel;
      Palette.Action = [&](TObject* P) {
        QueueDialogAnswer(IDOK, PaletteFile);
        static_cast<Tgradfrmsetup*>(P)->SpeedButton1->Click();
      };
      QueueDialogAnswer(Palette);
      const TRect R = E->ExtStringGrid1->CellRect(1, 0);
      E->ExtStringGrid1MouseDown(E->ExtStringGrid1, mbRight, {}, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    };
    QueueDialogAnswer(Edit);
    S->BitBtn1->Click();
    LoadedInto = Chart()->FFillPalette()->Colors;
    S->uiPicBtn4->Click();
  };
  QueueDialogAnswer(Setup);
  Form->SpeedButton4->Click();
  ASSERT_EQ(PendingDialogAnswers(), 0u);
  ASSERT_EQ(LoadedInto, (arofintM{Low, High})) << "the palette was loaded";
  EXPECT_EQ(Chart()->FFillPalette()->Colors, PaletteColors);
  EXPECT_EQ(Chart()->FFillPalette()->Positions, PalettePositions);
  EXPECT_EQ(L.FLevels, Levels);
  EXPECT_EQ(L.FFillColors, Fill);
  EXPECT_EQ(L.FLineColors, Line);
  EXPECT_EQ(L.FLevelCount, LevelCount);
  EXPECT_EQ(L.FFixedLimits, Fixed);
  EXPECT_EQ(L.FCustomLevels, Custom);
  // A page draws the map anew from what it holds: none of the cancelled colours.
  Chart()->FreePaletteTexture();
  Chart()->RedrawMap(nullptr);
  Count(Loaded, Plotted);
  EXPECT_GT(Plotted, 100);
  EXPECT_EQ(Loaded, 0);
}

}  // namespace
