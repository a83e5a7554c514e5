// The Shift + right-click menus on the legend, the axes and the series,
// answered through the dialog-answer queue, and the axis defaults they restore.
#include "tests/chart/engine/ChartTestSeries.h"

#include "chart/engine/panel/PlotPopupMenu.h"
#include "chart/engine/io/PlotSettings.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"
#include "tests/support/Restore.h"
#include "tests/support/SaveNotes.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr Integer IdOk = 1, IdCancel = 2, IdNo = 7;

// The first point (scanned every pixel) where the chart shows Kind.
TPoint PopupFindPart(TCustomChart* C, TChartHitKind Kind, TChartAxis* Axis = nullptr) {
  for (Integer Y = 0; Y < C->Height(); ++Y)
    for (Integer X = 0; X < C->Width(); ++X) {
      const TChartHitInfo H = C->PartAtPoint({X, Y});
      if (H.Kind == Kind && (!Axis || H.Axis == Axis)) return {X, Y};
    }
  ADD_FAILURE() << "no such part on the chart";
  return {-1, -1};
}

struct TPopupRig : TChartRig {
  TPopupRig() {
    Line = AddLine({{0, 0}, {5, 5}, {10, 2}}, clRed);
    Chart->Legend()->SetVisible(true);
    Draw();
    ClearDialogAnswers();
    ClearShownDialogs();
  }
  ~TPopupRig() { ClearDialogAnswers(); }
  // Shift + right-click at P, the menu answered with Choice, the command delivered.
  void RightClick(TPoint P, const std::string& Choice) {
    QueueDialogAnswer(Choice.empty() ? IdCancel : IdOk, Choice);
    Chart->ProcessMouseDown(mbRight, TShiftState{ssShift, ssRight}, P.X, P.Y);
    Chart->ProcessMouseUp(mbRight, TShiftState{ssShift}, P.X, P.Y);
    Application->ProcessMessages();
  }
  TTestLineSeries* Line;
};

TChartAxis* EditedAxis = nullptr;
TChartLegend* EditedLegend = nullptr;
std::string EditedLegendCaption;
TChartSeries* EditedSeries = nullptr;
std::string AppliedSettings;

}  // namespace

TEST(ChartPopup, LegendMenuSwitchesWhatTheCheckBoxesControl) {
  TPopupRig Rig;
  TCustomChart* C = Rig.Chart.get();
  TObject* AfterSender = nullptr;
  C->OnAfterPopup = [&](TObject* Sender) { AfterSender = Sender; };
  const TPoint Legend = PopupFindPart(C, chkLegend);

  Rig.RightClick(Legend, "X auto");
  EXPECT_EQ(C->LegendCheckMode, 1);
  EXPECT_EQ(AfterSender, C);
  ASSERT_EQ(ChartPopupItemCount(C->PopupMenu()), 4);
  EXPECT_EQ(ChartPopupItemCaption(C->PopupMenu(), 2), "X auto");
  // The menu shown ticked exactly the mode of that moment: "Visible".
  EXPECT_TRUE(ChartPopupItemChecked(C->PopupMenu(), 1));
  EXPECT_FALSE(ChartPopupItemChecked(C->PopupMenu(), 2));
  EXPECT_FALSE(ChartPopupItemChecked(C->PopupMenu(), 3));

  Rig.RightClick(Legend, "Y auto");
  EXPECT_EQ(C->LegendCheckMode, 2);
  EXPECT_TRUE(ChartPopupItemChecked(C->PopupMenu(), 2));
  EXPECT_FALSE(ChartPopupItemChecked(C->PopupMenu(), 1));
  Rig.RightClick(Legend, "");  // cancelled: nothing changes
  EXPECT_EQ(C->LegendCheckMode, 2);

  {
    TRestore KeepHook(EditLegendHook, [](TCustomChart*, TChartLegend* L, const std::string& Caption) {
      EditedLegend = L;
      EditedLegendCaption = Caption;
    });
    Rig.RightClick(Legend, "Options");
  }
  EXPECT_EQ(EditedLegend, C->Legend());
  EXPECT_EQ(EditedLegendCaption, "Legend options");
  EXPECT_FALSE(C->Panning()->Active);
}

TEST(ChartPopup, AxisMenuFixesRestoresAndEdits) {
  TPopupRig Rig;
  TCustomChart* C = Rig.Chart.get();
  TChartAxis* Left = C->LeftAxis();
  const TPoint OnAxis = PopupFindPart(C, chkAxis, Left);

  // "Default" before any snapshot changes nothing.
  Left->SetLabelsAngle(30);
  Rig.RightClick(OnAxis, "Default");
  EXPECT_EQ(C->PopupAxis, Left);
  EXPECT_EQ(Left->LabelsAngle(), 30);

  C->SnapshotAxesDefaults();
  EXPECT_EQ(Left->DefaultSettings, AxisToSettingsString(Left));
  Left->SetLabelsAngle(90);
  Left->Grid()->SetColor(clLime);
  Rig.RightClick(OnAxis, "Default");
  EXPECT_EQ(Left->LabelsAngle(), 30);
  EXPECT_NE(Left->Grid()->Color(), clLime);

  const Double Min = Left->Minimum(), Max = Left->Maximum();
  ASSERT_TRUE(Left->Automatic());
  Rig.RightClick(OnAxis, "Fix");
  EXPECT_FALSE(Left->Automatic());
  EXPECT_EQ(Left->Minimum(), Min);
  EXPECT_EQ(Left->Maximum(), Max);

  {
    TRestore KeepHook(ShowAxisEditorHook, [](TCustomChart*, TChartAxis* A) { EditedAxis = A; });
    Rig.RightClick(OnAxis, "Options");
  }
  EXPECT_EQ(EditedAxis, Left);
}

TEST(ChartPopup, SeriesMenuSavesRestoresAndEdits) {
  TPopupRig Rig;
  TCustomChart* C = Rig.Chart.get();
  const TPoint OnSeries = PopupFindPart(C, chkSeries);
  TObject* AfterSender = nullptr;
  C->OnAfterPopup = [&](TObject* Sender) { AfterSender = Sender; };

  // "Save": the points as an X/Y text table, the name forced to ".txt".
  C->BottomAxis()->LabelValueFactor = 2;
  C->LeftAxis()->LabelValueOffset = 1;
  const std::string Dir = TestTempFolder("popup") + "/";
  const std::string Typed = Dir + "popup_series_data.csv", Saved = Dir + "popup_series_data.txt";
  std::remove(Saved.c_str());
  QueueDialogAnswer(IdOk, "Save");
  QueueDialogAnswer(IdOk, Typed);
  C->ProcessMouseDown(mbRight, TShiftState{ssShift, ssRight}, OnSeries.X, OnSeries.Y);
  Application->ProcessMessages();
  EXPECT_EQ(C->PopupSeries, Rig.Line);
  EXPECT_EQ(AfterSender, Rig.Line);
  TTextFile F(Saved);
  F.Reset();
  std::vector<std::string> Lines;
  while (!F.Eof()) Lines.push_back(F.ReadLn());
  F.CloseFile();
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Lines[0], "X\tY");
  EXPECT_EQ(Lines[2], " 1.00000000000000E+0001\t 6.00000000000000E+0000") << "X times 2, Y plus 1";
  // Saved again under the same typed name: the dialog asks about the ".txt"
  // file, and "No" keeps it.
  std::ofstream(Saved, std::ios::trunc) << "kept";
  QueueDialogAnswer(IdOk, "Save");
  QueueDialogAnswer(IdOk, Typed);
  QueueDialogAnswer(IdNo);
  C->ProcessMouseDown(mbRight, TShiftState{ssShift, ssRight}, OnSeries.X, OnSeries.Y);
  Application->ProcessMessages();
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  std::ifstream Kept(Saved);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Kept), {}), "kept");
  // "Yes" over a file with a second name: the save tells that name keeps
  // the old content, as every save tells what became of the file it replaced.
  QueueDialogAnswer(IdOk, "Save");
  ExpectSaveTellsTheSecondNameKeepsTheOldContent(Saved, "Series saved to popup_series_data.txt", [&] {
    C->ProcessMouseDown(mbRight, TShiftState{ssShift, ssRight}, OnSeries.X, OnSeries.Y);
    Application->ProcessMessages();
  });
  std::remove(Saved.c_str());
  std::remove((Saved + ".backup").c_str());

  // "Default" hands the series' own snapshot to the series settings reader.
  Rig.Line->DefaultSettings = "the snapshot";
  {
    TRestore KeepHook(SeriesFromSettingsStringHook, [](TChartSeries*, const std::string& Text) {
      AppliedSettings = Text;
      return true;
    });
    Rig.RightClick(OnSeries, "Default");
  }
  EXPECT_EQ(AppliedSettings, "the snapshot");

  TRestore KeepHook(EditSeriesHook, [](TComponent*, TChartSeries* S) { EditedSeries = S; });
  Rig.RightClick(OnSeries, "Options");
  EXPECT_EQ(EditedSeries, Rig.Line);

  // A series the views lock has no menu.
  Rig.Line->EditingLocked = true;
  ClearShownDialogs();
  EditedSeries = nullptr;
  QueueDialogAnswer(IdOk, "Options");
  C->ProcessMouseDown(mbRight, TShiftState{ssShift, ssRight}, OnSeries.X, OnSeries.Y);
  Application->ProcessMessages();
  EXPECT_EQ(EditedSeries, nullptr);
  EXPECT_EQ(PendingDialogAnswers(), 1u) << "no menu took the answer";
}
