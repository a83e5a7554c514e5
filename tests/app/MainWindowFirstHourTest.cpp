// What a new user meets in the main window's first hour, through its
// commands: a quantity without values shows no map, the survey-line legend
// of a new survey, a uniform survey drawn flat and a small body on one in
// its own colour, the status bar after a switch, and a line editor closed
// without lines.
#include "app/Unit1.h"
#include "app/FileMO.h"
#include "views/map/PseudoSection2d.h"
#include "views/map/PseudoSection2dBackground.h"
#include "views/plangraphs/Graph112.h"
#include "views/lineeditor/schem.h"
#include "views/map/PseudoSetup.h"
#include "views/map/contsetun.h"
#include "views/map/gradsetupun.h"

#include "chart/editors/preview/PlotPrevi.h"
#include "platform/rtl/Strings.h"

#include "grid/control/ExtGrid.h"
#include "platform/controls/WinApi.h"
#include "ui/uibtn.h"

#include "chart/series/PlotLegendScrollBar.h"
#include "chart/series/Series.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/FileNames.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/ScopeGuard.h"
#include "survey/Supermath2d.h"

#include "tests/app/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include <sys/resource.h>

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

// A square survey of Side lines of Side stations, Step metres apart both ways.
std::string WriteGrid(const std::string& Name, Integer Side, Integer Step) {
  return WriteSurvey(Name, "Line Station East North Field", Side, Side, [Step](Integer L, Integer S) {
    return std::to_string(Step * S) + " " + std::to_string(Step * L) + " " + std::to_string(1e-4 * (1 + (L + 2 * S) % 9));
  });
}

// Whether a status text ends in the note of left-out grid points, in either form.
bool EndsInGridPointsNote(const std::string& Text) {
  for (const std::string Note : {TPseudoSection2d::GridPointsTooDense, TPseudoSection2d::GridPointsTooDenseShort})
    if (Text.size() >= Note.size() && Text.compare(Text.size() - Note.size(), Note.size(), Note) == 0) return true;
  return false;
}

// Whether a status text with the note starts with Message, whole or cut
// short with an ellipsis (a few characters of it at least).
bool LeadsWith(const std::string& Text, const std::string& Message) {
  if (Text.rfind(Message + "; ", 0) == 0) return true;
  const size_t Cut = Text.find("\xE2\x80\xA6; ");
  return Cut != std::string::npos && Cut > 3 && Message.compare(0, Cut, Text, 0, Cut) == 0;
}

class MainWindowFirstHour : public TMainWindowFixture {
protected:
  MainWindowFirstHour() : TMainWindowFixture("first_hour_") {}
  std::string Status() const { return Form->StatusBar1->Panels()->Items(0)->Text(); }
  // Opens a survey on the contour map in a window of 450 x 350, where its
  // grid points are too many to show.
  void OpenDenseOnANarrowMap(const std::string& File) {
    Form->SetBounds(0, 0, 450, 350);
    Form->Show();
    Form->LoadSurveyData(File);
    Form->SwitchMode(1);
    Chart()->Repaint();
    ASSERT_TRUE(Chart()->GridNodesThinned());
  }
  // "Save data" answered with File, as a data file (Kind 2), a picture (1)
  // or an XYZ table (3); Replace answers the question whether a file there
  // is to be replaced.
  void SaveDataAs(const std::string& File, Integer Kind = 2, bool Replace = false) {
    TDialogAnswer A;
    A.Result = IDOK;
    A.Text = File;
    A.Action = [Kind](TObject* D) { dynamic_cast<TSaveDialog*>(D)->SetFilterIndex(Kind); };
    QueueDialogAnswer(A);
    if (Replace) QueueDialogAnswer(IDYES);
    Form->SpeedButton2->Click();
  }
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

// The survey-line legend lies inside the window with its scroll bar and
// the colour bar's labels, lists a new survey's own names, and lists them
// from the first however far the legend was scrolled.
TEST_F(MainWindowFirstHour, TheSurveyLineLegendFitsAndFollowsANewSurvey) {
  const auto Lines = [](Integer Count, Integer First, Integer Step, const std::string& Name) {
    const std::string File = FirstHourFile(Name);
    std::ofstream Out(File);
    Out << "Line Station East North Field\nAB= -20000 0 20000 0 2,5\nMN= -5 0 5 0\n";
    for (Integer L = 0; L < Count; ++L)
      for (Integer S = 0; S < 10; ++S)
        Out << First + Step * L << ' ' << S << ' ' << 100 * S << ' ' << 20 * L << ' ' << 1e-4 * (1 + (L + S) % 5) << '\n';
    return File;
  };
  const std::string Many = Lines(141, 1000, 10, "many_lines.dat"), Few = Lines(3, 7, 1, "few_lines.dat"),
                    Other = Lines(3, 21, 1, "other_lines.dat");
  TScopeGuard Remove([&] {
    for (const std::string& F : {Many, Few, Other}) DeleteFile(F);
  });
  Form->SetBounds(0, 0, 900, 700);
  Form->Show();
  const auto Titles = [this] {
    std::vector<std::string> T;
    for (Integer I = 0; I < Chart()->SeriesTotal(); ++I)
      if (Chart()->SeriesAt(I)->ShowInLegend()) T.push_back(Chart()->SeriesAt(I)->Title());
    return T;
  };
  for (const Integer Mode : {0, 2}) {
    Form->LoadSurveyData(Many);
    Form->SwitchMode(Mode);
    Chart()->Repaint();
    TRect L;
    Chart()->Legend()->CopyBoundsRect(L);
    EXPECT_GT(L.Right, L.Left);
    EXPECT_LE(L.Right, Chart()->Width()) << "mode " << Mode;
    EXPECT_LE(Chart()->FLegendScrollBar->BarRect().Right, Chart()->Width()) << "mode " << Mode;
    EXPECT_GT(Chart()->FLegendScrollBar->BarRect().Right, Chart()->PlotRect.Right);
    // The colour bar's labels too (the bar starts at the legend's left).
    TBitmap Measure;
    Measure.SetSize(8, 8);
    EXPECT_LE(L.Left + ColorBarWidth(*Form->PlanGraphs(), Measure.Canvas(), 7), Chart()->Width());
    // Scrolled to its end, then another survey: listed from its first line.
    Chart()->Legend()->SetFirstValue(135);
    Chart()->Repaint();
    Form->LoadSurveyData(Few);
    Form->SwitchMode(Mode);
    Chart()->Repaint();
    EXPECT_EQ(Chart()->Legend()->FirstValue(), 0);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"7", "8", "9"}));
    // As many lines as the survey before: its own names.
    Form->LoadSurveyData(Other);
    Form->SwitchMode(Mode);
    Chart()->Repaint();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"21", "22", "23"})) << "mode " << Mode;
  }
}

// A uniform half-space whose resistivities differ by a few parts in a
// million is drawn flat at its value: the plan graphs' bands have no width
// and the contour map is one colour, its bar showing the value.
TEST_F(MainWindowFirstHour, AUniformHalfSpaceIsDrawnFlat) {
  const std::string File = WriteSurvey("uniform.dat", "Line Station East North Field ro_a", 4, 12,
                                       [](Integer L, Integer S) {
                                         return std::to_string(50 * S) + " " + std::to_string(100 * L) + " 1e-4 " +
                                                std::to_string(37.0 + 2e-5 * ((L * 5 + S * 3) % 7) - 6e-5);
                                       });
  TScopeGuard Remove([&File] { DeleteFile(File); });
  Form->SetBounds(0, 0, 900, 700);
  Form->Show();
  Form->LoadSurveyData(File);
  Form->SwitchQuantity(1);
  const setting& S = *Form->PlanGraphs();
  EXPECT_NEAR(std::pow(10.0, S.Origin()), 37.0, 1e-4);
  EXPECT_GE(S.RangeMax() - S.RangeMin(), 1.0) << "stretched over the ramp";
  Form->SwitchMode(1);
  EXPECT_NEAR(Chart()->FFlatValue, 37.0, 1e-4);
  std::vector<Integer> Bands;
  for (Integer I = 1; I < Chart()->FNextVertex; ++I)
    Bands.push_back(static_cast<Integer>(std::lower_bound(Chart()->FLevels.begin(), Chart()->FLevels.end(),
                                                          Chart()->FVertices[static_cast<size_t>(I)].value) -
                                         Chart()->FLevels.begin()));
  ASSERT_FALSE(Bands.empty());
  EXPECT_EQ(std::count(Bands.begin(), Bands.end(), Bands.front()), static_cast<std::ptrdiff_t>(Bands.size()))
      << "one colour";
  // The conductivity likewise.
  Form->SwitchQuantity(2);
  EXPECT_NEAR(Chart()->FFlatValue, 1 / 37.0, 1e-6);
}

// On the points map a uniform half-space is one colour as well, and one that
// shows: its value sits at the ramp's middle, which is the chart's white.
TEST_F(MainWindowFirstHour, AUniformHalfSpaceShowsOnThePointsMap) {
  const struct {
    const char* Name;
    Double Spread;
  } Cases[] = {{"equal", 0}, {"ppm", 2e-5}};
  Form->SetBounds(0, 0, 900, 700);
  Form->Show();
  for (const auto& C : Cases) {
    const std::string File = WriteSurvey(std::string("uniform_points_") + C.Name + ".dat",
                                         "Line Station East North Field ro_a", 4, 12, [&](Integer L, Integer S) {
                                           return std::to_string(50 * S) + " " + std::to_string(100 * L) + " 1e-4 " +
                                                  std::to_string(37.0 + C.Spread * ((L * 5 + S * 3) % 7));
                                         });
    TScopeGuard Remove([&File] { DeleteFile(File); });
    Form->LoadSurveyData(File);
    Form->SwitchQuantity(1);
    Form->SwitchMode(2);
    std::unique_ptr<TBitmap> Shot(
        Chart()->RenderBitmap(clWhite, {0, 0, Chart()->Width(), Chart()->Height()}, pf24bit));
    const Integer Back = ColorToRGB(Chart()->EffectiveBackColor());
    std::vector<Integer> Seen;
    for (const aroffloat3dM1& Line : Form->PlanGraphs()->LinePoints())
      for (const TPlanGraphPoint& P : Line) {
        const Integer X = Chart()->BottomAxis()->CalcPosValue(P.X), Y = Chart()->LeftAxis()->CalcPosValue(P.Y);
        const Integer Shown = static_cast<Integer>(Shot->Image()->GetColor(X, Y) & 0xFFFFFF);
        Integer Apart = 0;
        for (Integer Shift : {0, 8, 16})
          Apart = std::max(Apart, std::abs(((Shown >> Shift) & 0xFF) - ((Back >> Shift) & 0xFF)));
        EXPECT_GE(Apart, 64) << C.Name << ": the station at " << P.X << ", " << P.Y << " shows";
        Seen.push_back(Shown);
      }
    ASSERT_EQ(Seen.size(), 48u) << C.Name;
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), Seen.front()), 48) << C.Name << ": one colour";
    Form->SwitchMode(0);
  }
}

// Grid points too close for their own size are drawn smaller, down to a
// single pixel each; only where even single pixels would cover more than a
// quarter of the plot are they left out, and the status bar then says why
// and what shows them, also beside the cursor's place. Station outlines of
// the points map are left out past one station in view per 100 plot pixels.
TEST_F(MainWindowFirstHour, DenseGridPointsShrinkBeforeTheyAreLeftOut) {
  const auto Grid = [](Integer Side, const std::string& Name) {
    return WriteSurvey(Name, "Line Station East North Field", Side, Side, [](Integer L, Integer S) {
      return std::to_string(S) + " " + std::to_string(L) + " " + std::to_string(1e-4 * (1 + (L + 2 * S) % 9));
    });
  };
  const std::string Dense = Grid(150, "dense.dat"), Sparse = Grid(8, "sparse.dat");
  TScopeGuard Remove([&] {
    DeleteFile(Dense);
    DeleteFile(Sparse);
  });
  const auto Says = [this] { return EndsInGridPointsNote(Status()); };
  Form->SetBounds(0, 0, 800, 600);
  Form->Show();
  for (const bool IsDense : {true, false}) {
    Form->LoadSurveyData(IsDense ? Dense : Sparse);
    Form->SwitchMode(1);
    ASSERT_TRUE(Chart()->FGridNodeSeries->Active());
    Chart()->Repaint();
    TSeriesPointer* P = Chart()->FGridNodeSeries->Pointer();
    EXPECT_FALSE(Chart()->GridNodesThinned());
    EXPECT_TRUE(P->Visible());
    if (IsDense) {
      EXPECT_GE(P->SizeLimit, 0) << "drawn at a pixel or more";
      EXPECT_LT(P->SizeLimit, std::max(P->HorizSize(), P->VertSize())) << "drawn smaller than their own size";
    } else {
      EXPECT_EQ(P->SizeLimit, std::max(P->HorizSize(), P->VertSize())) << "drawn at their own size";
    }
    EXPECT_FALSE(Says());
    Form->SwitchMode(2);
    Chart()->Repaint();
    EXPECT_EQ(Chart()->OutlinesThinned(), IsDense);
    for (Integer I = 0; I < Chart()->SeriesTotal(); ++I)
      if (auto* S = dynamic_cast<TPointSeries*>(Chart()->SeriesAt(I)); S && S->ShowInLegend()) {
        EXPECT_EQ(S->Pointer()->Pen()->Visible(), !IsDense);
      }
  }
  // A window too small for them even as single pixels.
  Form->LoadSurveyData(Dense);
  Form->SwitchMode(1);
  Form->SetBounds(0, 0, 420, 320);
  Chart()->Repaint();
  EXPECT_TRUE(Chart()->GridNodesThinned());
  EXPECT_FALSE(Chart()->FGridNodeSeries->Pointer()->Visible());
  EXPECT_TRUE(Says()) << Status();
  Chart()->ChartMouseMove(Chart(), {}, Chart()->Width() / 2, Chart()->Height() / 2);
  EXPECT_TRUE(Says()) << Status();
  // Zoomed in, they are back, and the status bar no longer says so.
  Chart()->LeftAxis()->SetFixedRange(0, 10);
  Chart()->BottomAxis()->SetFixedRange(0, 10);
  Chart()->Repaint();
  EXPECT_FALSE(Chart()->GridNodesThinned());
  EXPECT_TRUE(Chart()->FGridNodeSeries->Pointer()->Visible());
  EXPECT_FALSE(Says()) << Status();
}

// Each dense survey says that its grid points are left out as soon as its
// map is shown, without a mouse move: also the one opened after another,
// whose opening cleared the panel, and after a message of the window (a
// save), which the note follows.
TEST_F(MainWindowFirstHour, EveryDenseSurveySaysItsGridPointsAreLeftOut) {
  const struct {
    const char* Name;
    Integer Step;
  } Surveys[] = {{"dense_1m.dat", 1}, {"dense_2m.dat", 2}, {"dense_45m.dat", 45}};
  std::vector<std::string> Files;
  TScopeGuard Remove([&] {
    for (const std::string& F : Files) DeleteFile(F);
  });
  Form->SetBounds(0, 0, 420, 320);
  Form->Show();
  for (const auto& C : Surveys) {
    Files.push_back(WriteGrid(C.Name, 150, C.Step));
    Form->LoadSurveyData(Files.back());
    Form->SwitchMode(1);
    Chart()->Repaint();
    ASSERT_TRUE(Chart()->GridNodesThinned()) << C.Name;
    EXPECT_TRUE(EndsInGridPointsNote(Status())) << C.Name << ": \"" << Status() << "\"";
  }
  const std::string Saved = FirstHourFile("dense_saved.dat");
  Files.push_back(Saved);
  SaveDataAs(Saved);
  Chart()->Repaint();
  EXPECT_TRUE(LeadsWith(Status(), "Data saved to " + ExtractFileName(Saved))) << Status();
  EXPECT_TRUE(EndsInGridPointsNote(Status())) << Status();
}

// The note is read whole, its advice first of all, beside the cursor's
// place: at a window of 640 x 480 the whole note, in a narrow one of 450 x
// 350 its short form, also when the window was made narrow under the note.
// Measured with the status bar's font against the panel's room, which the
// bar shows (its text 3 pixels in from each side).
TEST_F(MainWindowFirstHour, TheGridPointsNoteIsReadWholeInANarrowWindow) {
  const std::string File = WriteGrid("dense_250.dat", 250, 1);
  TScopeGuard Remove([&File] { DeleteFile(File); });
  Form->SetBounds(0, 0, 640, 480);
  Form->Show();
  Form->LoadSurveyData(File);
  Form->SwitchMode(1);
  TStatusBar* Bar = Form->StatusBar1;
  TCanvas* C = Bar->Canvas();
  const struct {
    Integer Width, Height;
    bool MouseMoved;
    const char* Note;
  } Cases[] = {{640, 480, true, TPseudoSection2d::GridPointsTooDense},
               {450, 350, false, TPseudoSection2d::GridPointsTooDenseShort},
               {450, 350, true, TPseudoSection2d::GridPointsTooDenseShort}};
  for (const auto& K : Cases) {
    const std::string What = std::to_string(K.Width) + " x " + std::to_string(K.Height) +
                             (K.MouseMoved ? ", the cursor on the map" : ", made narrower");
    Form->SetBounds(0, 0, K.Width, K.Height);
    Chart()->Repaint();
    ASSERT_TRUE(Chart()->GridNodesThinned()) << What;
    if (K.MouseMoved) Chart()->ChartMouseMove(Chart(), {}, Chart()->Width() / 2, Chart()->Height() / 2);
    const std::string Said = Status();
    EXPECT_EQ(Said.size() >= std::strlen(K.Note) ? Said.substr(Said.size() - std::strlen(K.Note)) : Said, K.Note)
        << What;
    if (K.MouseMoved) {
      EXPECT_NE(Said.find("; "), std::string::npos) << What << ": the cursor's place first";
    }
    C->Font()->Assign(Bar->Font());
    const TRect Panel = Bar->PanelRect(0);
    EXPECT_LE(Panel.Right, Bar->ClientWidth()) << What << ": the panel within the bar";
    EXPECT_LE(C->TextWidth(Said), Panel.Right - Panel.Left - 6) << What << ": \"" << Said << "\" whole";
  }
}

// The note follows every message at once, not at the next paint of the
// map: a save said by the window (its file's name and what it counted), a
// background's load said by the map (each of its messages, and its stop).
// In a narrow window a message too long to stand beside the note is read
// whole all the same, on lines of its own above the note's short form, the
// bar as high as they need; so again after a resize, without a mouse move.
TEST_F(MainWindowFirstHour, TheGridPointsNoteFollowsEveryMessageWhole) {
  const std::string File =
      WriteSurvey("st20000.dat", "Line Station East North Field", 100, 200, [](Integer L, Integer S) {
        return std::to_string(S) + " " + std::to_string(L) + " " + std::to_string(1e-4 * (1 + (L + 2 * S) % 9));
      });
  const std::string Saved = FirstHourFile("st20000_saved.dat"), Points = FirstHourFile("points.dat"),
                    Table = FirstHourFile("st20000_table.xyz");
  {
    std::ofstream Out(Points);
    for (Integer I = 0; I < 9; ++I) Out << 50 * (I % 3) << ' ' << 20 * (I / 3) << ' ' << I << '\n';
  }
  TScopeGuard Remove([&] {
    for (const std::string& F : {File, Saved, Points, Table}) DeleteFile(F);
  });
  OpenDenseOnANarrowMap(File);
  if (HasFatalFailure()) return;
  TStatusBar* Bar = Form->StatusBar1;
  // The panel ends in the note and shows all of it and all of Message (the
  // map's status text, which a case may name): on one line where both fit,
  // else Message on lines of its own and the note on the last. Each line
  // within the panel (3 pixels in from each side), the bar as high as its
  // lines, measured with the bar's font; nothing cut short, no hint needed.
  const auto ReadsWhole = [&](const std::string& What, const std::string& Expected) {
    const std::string Said = Status(), Message = Chart()->FStatusText;
    EXPECT_TRUE(EndsInGridPointsNote(Said)) << What << ": \"" << Said << "\"";
    if (!Expected.empty()) {
      EXPECT_EQ(Message, Expected) << What;
    }
    TCanvas* C = Bar->Canvas();
    C->Font()->Assign(Bar->Font());
    const TRect Panel = Bar->PanelRect(0);
    EXPECT_LE(Panel.Right, Bar->ClientWidth()) << What << ": the panel within the bar";
    const std::vector<std::string>& Lines = Form->StatusLines();
    ASSERT_FALSE(Lines.empty()) << What;
    for (const std::string& Line : Lines)
      EXPECT_LE(C->TextWidth(Line), Panel.Right - Panel.Left - 6) << What << ": \"" << Line << "\" whole";
    EXPECT_GE(Panel.Bottom - Panel.Top - 2, static_cast<Integer>(Lines.size()) * C->TextHeight("Ag"))
        << What << ": the bar holds its " << Lines.size() << " lines";
    std::string Read;
    for (size_t I = 0; I + 1 < Lines.size(); ++I) Read += (I ? " " : "") + Lines[I];
    if (Lines.size() == 1) Read = Lines[0];
    else Read += (Message.empty() ? "" : "; ") + Lines.back();
    EXPECT_EQ(Read, Said) << What << ": the lines read as the panel's text";
    EXPECT_TRUE(EndsInGridPointsNote(Lines.back())) << What;
    if (!Message.empty()) {
      EXPECT_EQ(Said.rfind(Message + "; ", 0), 0u) << What << ": \"" << Said << "\"";
    }
    EXPECT_EQ(Bar->Hint(), "") << What;
  };
  // What the panel shows at each message the map says (the window's own
  // handler first).
  std::vector<std::string> Shown;
  const TStatusTextEvent Window = Chart()->FOnStatusText;
  TScopeGuard KeepWindow([&] { Chart()->FOnStatusText = Window; });
  Chart()->FOnStatusText = [&](TObject* Sender) {
    Window(Sender);
    Shown.push_back(Status());
  };
  // Nothing paints while the background loads.
  bool Stop = false;
  TRestore<std::function<bool()>> KeepStop{BackgroundStopRequested, [&Stop] { return Stop; }};
  const struct {
    const char* What;
    std::function<void()> Run;
    std::string Message;
  } Cases[] = {{"Save data",
                [&] { SaveDataAs(Saved); },
                "Data saved to " + ExtractFileName(Saved)},
               {"Save data, an XYZ table",
                [&] { SaveDataAs(Table, 3); },
                "XYZ table saved to " + ExtractFileName(Table) + "; 20000 record(s) without a resistivity left out"},
               {"Load background", [&] { ASSERT_TRUE(Chart()->LoadBackgroundFile(Points)); }, ""},
               {"Load background, stopped",
                [&] {
                  Stop = true;
                  ASSERT_FALSE(Chart()->LoadBackgroundFile(Points));
                  Stop = false;
                },
                "Loading the background \"" + ExtractFileName(Points) + "\" stopped; the background was not changed"}};
  for (const auto& K : Cases) {
    Shown.clear();
    K.Run();
    EXPECT_EQ(PendingDialogAnswers(), 0u) << K.What;
    for (const std::string& S : Shown) EXPECT_TRUE(EndsInGridPointsNote(S)) << K.What << ": \"" << S << "\"";
    ReadsWhole(std::string(K.What) + ", at once", K.Message);
    for (const TPoint Size : {TPoint{420, 320}, TPoint{450, 350}}) {
      Form->SetBounds(0, 0, Size.X, Size.Y);
      Chart()->Repaint();
      ASSERT_TRUE(Chart()->GridNodesThinned());
      ReadsWhole(std::string(K.What) + ", resized to " + std::to_string(Size.X) + " x " + std::to_string(Size.Y),
                 K.Message);
    }
  }
}

// A save or an open that fails is said in its message box (the error that
// reaches the event loop) and in the status bar, which no longer says what
// an earlier save did: a save into a folder that is not there; one beyond
// the program's file size limit (ulimit -f), which fails as on a full disk
// and does not end the program, the old file kept whole and nothing left
// beside it, for each kind "Save data" writes; an open of a file that is
// not there.
TEST_F(MainWindowFirstHour, AFailedSaveOrOpenIsNeverSaidAsAnEarlierSuccess) {
  const std::string Folder = FirstHourFile("saves/");
  std::filesystem::create_directories(Folder);
  const std::string File = WriteGrid("saves/small.dat", 6, 10), Good = Folder + "good.dat";
  TScopeGuard Remove([&Folder] { std::filesystem::remove_all(Folder); });
  Form->SetBounds(0, 0, 640, 480);
  Form->Show();
  Form->LoadSurveyData(File);
  const std::string Old = "what the old file held\n";
  // Saves Name as Kind under a file size limit of 16 bytes (the XYZ table
  // of a survey without resistivities is its header alone).
  const auto SaveBeyondTheLimit = [&](const std::string& Name, Integer Kind) {
    {
      std::ofstream(Folder + Name) << Old;
    }
    rlimit Was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Was), 0);
    rlimit Small = Was;
    Small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
    TScopeGuard Back([&Was] { setrlimit(RLIMIT_FSIZE, &Was); });
    SaveDataAs(Folder + Name, Kind, true);
  };
  const struct {
    const char* What;
    std::function<void()> Run;
    std::string Status, Said;
  } Cases[] = {
      {"a data file into a folder that is not there", [&] { SaveDataAs(Folder + "none/lost.dat"); },
       "Data not saved to lost.dat", Folder + "none/lost.dat"},
      {"a data file beyond the file size limit", [&] { SaveBeyondTheLimit("old.dat", 2); },
       "Data not saved to old.dat", "File too large"},
      {"a picture beyond the file size limit", [&] { SaveBeyondTheLimit("old.bmp", 1); },
       "Picture not saved to old.bmp", "File too large"},
      {"an XYZ table beyond the file size limit", [&] { SaveBeyondTheLimit("old.xyz", 3); },
       "XYZ table not saved to old.xyz", "File too large"},
      {"an open of a file that is not there", [&] { Form->OpenSurveyFile(Folder + "missing.dat"); },
       "missing.dat not opened", Folder + "missing.dat"},
  };
  for (const auto& K : Cases) {
    SaveDataAs(Good, 2, FileExists(Good));
    ASSERT_EQ(Status(), "Data saved to good.dat") << K.What;
    std::string Message;
    try {
      K.Run();
    } catch (const Exception& E) {
      Message = E.Message();
    }
    EXPECT_NE(Message.find(K.Said), std::string::npos) << K.What << ": \"" << Message << "\"";
    EXPECT_EQ(Status(), K.Status) << K.What;
    EXPECT_EQ(PendingDialogAnswers(), 0u) << K.What;
  }
  for (const char* Name : {"old.dat", "old.bmp", "old.xyz"}) {
    std::ifstream In(Folder + Name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), Old) << Name << " whole";
  }
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    EXPECT_EQ(Entry.path().filename().string().find(".saving-"), std::string::npos) << Entry.path();
  // The program goes on: the next save is said as before.
  SaveDataAs(Good, 2, true);
  EXPECT_EQ(Status(), "Data saved to good.dat");
}

// A survey 6.7 km across zooms on the map as its note advises, also from a
// press where a grid point, left out, lies: the grid points show again and
// the note goes.
TEST_F(MainWindowFirstHour, AWideSurveysMapZoomsInAsItsNoteAdvises) {
  const std::string File = WriteGrid("dense_wide.dat", 150, 45);
  TScopeGuard Remove([&File] { DeleteFile(File); });
  OpenDenseOnANarrowMap(File);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(EndsInGridPointsNote(Status())) << Status();
  const Double Span = Chart()->BottomAxis()->Maximum() - Chart()->BottomAxis()->Minimum();
  ASSERT_GT(Span, 5000);
  // A press on a left-out grid point, near the plot's upper left corner.
  const TRect R = Chart()->PlotRect;
  TPoint At{-1, -1};
  for (Integer Y = R.Top + 5; Y < R.Top + 40 && At.X < 0; ++Y)
    for (Integer X = R.Left + 5; X < R.Left + 40 && At.X < 0; ++X) {
      const TChartHitInfo H = Chart()->PartAtPointEx({X, Y}, true);
      if (H.Kind == chkSeries && H.Series == Chart()->FGridNodeSeries) At = {X, Y};
    }
  ASSERT_GE(At.X, 0) << "a grid point under the mouse";
  const TPoint To{At.X + (R.Right - R.Left) / 8, At.Y + (R.Bottom - R.Top) / 8};
  Chart()->ProcessMouseMove({}, At.X, At.Y);
  Chart()->ProcessMouseDown(mbLeft, {}, At.X, At.Y);
  Chart()->ProcessMouseMove({ssLeft}, To.X, To.Y);
  Chart()->ProcessMouseUp(mbLeft, {}, To.X, To.Y);
  Chart()->Repaint();
  EXPECT_LT(Chart()->BottomAxis()->Maximum() - Chart()->BottomAxis()->Minimum(), Span / 4) << "zoomed in";
  EXPECT_FALSE(Chart()->GridNodesThinned());
  EXPECT_FALSE(EndsInGridPointsNote(Status())) << Status();
}

// "Display grid point" on a large survey: 10,000 stations in a window of
// 900 x 650 and 20,000 in one of 1920 x 1080 show a dot at every station,
// or the status bar says why not.
TEST_F(MainWindowFirstHour, GridPointsShowEveryStationOfALargeSurvey) {
  struct TCase {
    Integer Lines, Stations, Width, Height;
  };
  for (const TCase C : {TCase{100, 100, 900, 650}, TCase{100, 200, 1920, 1080}}) {
    const std::string What = std::to_string(C.Lines * C.Stations) + " stations in " + std::to_string(C.Width) +
                             " x " + std::to_string(C.Height);
    const std::string File = WriteSurvey("large.dat", "Line Station East North Field", C.Lines, C.Stations,
                                         [](Integer L, Integer S) {
                                           return std::to_string(10 * S) + " " + std::to_string(10 * L) + " " +
                                                  std::to_string(1e-4 * (1 + (L + 2 * S) % 9));
                                         });
    TScopeGuard Remove([&File] { DeleteFile(File); });
    Form->SetBounds(0, 0, C.Width, C.Height);
    Form->Show();
    Form->LoadSurveyData(File);
    Form->SwitchMode(1);
    if (!Chart()->FGridNodeSeries->Active()) Chart()->ExecuteCommand(2);
    ASSERT_TRUE(Chart()->FGridNodeSeries->Active());
    TSeriesPointer* P = Chart()->FGridNodeSeries->Pointer();
    P->ChangePointerColor(clFuchsia);  // a colour no band or line has
    P->Pen()->SetColor(clFuchsia);
    std::unique_ptr<TBitmap> Shot(
        Chart()->RenderBitmap(clWhite, {0, 0, Chart()->Width(), Chart()->Height()}, pf24bit));
    if (EndsInGridPointsNote(Status())) {
      ADD_FAILURE() << What << ": left out, said so (\"" << Status() << "\"), where a dot each fits";
      continue;
    }
    Integer Stations = 0, Missing = 0;
    for (Integer I = 1; I < Chart()->FNextVertex; ++I) {
      const auto& V = Chart()->FVertices[static_cast<size_t>(I)];
      const Integer X = Chart()->BottomAxis()->CalcPosValue(V.plotx), Y = Chart()->LeftAxis()->CalcPosValue(V.ploty);
      bool Dot = false;
      for (Integer DY = -1; DY <= 1 && !Dot; ++DY)
        for (Integer DX = -1; DX <= 1 && !Dot; ++DX) {
          const Integer Shown = static_cast<Integer>(Shot->Image()->GetColor(X + DX, Y + DY) & 0xFFFFFF);
          Dot = Shown == static_cast<Integer>(clFuchsia);
        }
      ++Stations;
      if (!Dot) ++Missing;
    }
    EXPECT_EQ(Stations, C.Lines * C.Stations) << What;
    EXPECT_EQ(Missing, 0) << What << ": stations without a dot";
    EXPECT_FALSE(Chart()->GridNodesThinned()) << What;
  }
}

// "Edit levels" has no OK or Cancel: a level typed and taken with Enter
// counts however the dialog is closed (Escape, or the close box), and
// "Apply" draws the map with it.
TEST_F(MainWindowFirstHour, ALevelTakenWithEnterCountsHoweverEditLevelsCloses) {
  const std::string File = WriteSurvey("levels.dat", "Line Station East North Field", 12, 12,
                                       [](Integer L, Integer S) {
                                         return std::to_string(10 * S) + " " + std::to_string(10 * L) + " " +
                                                std::to_string(51000 + 170 * S + 15 * L);
                                       });
  TScopeGuard Remove([&File] { DeleteFile(File); });
  for (const bool CloseBox : {false, true}) {
    Form->LoadSurveyData(File);
    Form->SwitchMode(1);
    ASSERT_GE(Chart()->FLevels.size(), 2u);
    const Double Typed = Chart()->FLevels.front() - 44.5;
    const std::string Text = NumberToText(Typed, 1, true);
    // The setup dialog: "Settings" opens "Edit levels", where the level is
    // typed, Enter pressed and the dialog closed; then "Apply" and close.
    TDialogAnswer Setup;
    Setup.Result = mrCancel;
    Setup.Action = [&](TObject* D) {
      auto* S = static_cast<TPseudosetupForm*>(D);
      TDialogAnswer Levels;
      Levels.Result = mrNone;
      Levels.Action = [&](TObject* F) {
        auto* E = static_cast<Tcontsetfrm*>(F);
        TExtStringGrid* G = E->ExtStringGrid1;
        G->SetFocus();
        G->FocusCell(3, 1, true);
        G->ShowEditor();
        Application->ProcessMessages();
        ASSERT_TRUE(G->EditorMode());
        SendKeyStroke('A', {VK_CONTROL});
        for (char C : Text) SendKeyStroke(Word(C), {}, std::u16string(1, static_cast<char16_t>(C)));
        SendKeyStroke(VK_RETURN);
        Application->ProcessMessages();
        if (CloseBox) {
          E->Close();
        } else {
          SendKeyStroke(VK_ESCAPE);
          Application->ProcessMessages();
          if (E->ModalResult() == mrNone) SendKeyStroke(VK_ESCAPE);
        }
        Application->ProcessMessages();
      };
      QueueDialogAnswer(Levels);
      S->BitBtn1->Click();
      S->uiPicBtn3->Click();
    };
    QueueDialogAnswer(Setup);
    Form->SpeedButton4->Click();
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    ASSERT_FALSE(Chart()->FLevels.empty());
    EXPECT_DOUBLE_EQ(Chart()->FLevels.front(), Typed) << (CloseBox ? "close box" : "Escape");
    EXPECT_DOUBLE_EQ(Chart()->FColorMin, Typed) << (CloseBox ? "close box" : "Escape");
    // Opened again, the dialog shows the level typed.
    ASSERT_NE(contsetfrm, nullptr);
    EXPECT_DOUBLE_EQ(contsetfrm->FLevels.front(), Typed);
    EXPECT_EQ(contsetfrm->ExtStringGrid1->RawCellText(3, 1), NumberToText(Typed, 1, true));
  }
}

}  // namespace

// Every save dialog the program shows is titled by the command that opens
// it ("Save as" where the command has no name of its own), and lists each
// file pattern once.
TEST_F(MainWindowFirstHour, EverySaveDialogIsTitledAndNamesEachPatternOnce) {
  const std::string File = WriteSurvey("dialogs.dat", "Line Station East North Field", 3, 5, [](Integer L, Integer S) {
    return std::to_string(10 * S) + " " + std::to_string(10 * L) + " " + std::to_string(1e-4 * (1 + (L + S) % 3));
  });
  TScopeGuard Remove([&File] { DeleteFile(File); });
  Form->SetBounds(0, 0, 800, 600);
  Form->Show();
  Form->LoadSurveyData(File);
  Form->SwitchMode(1);
  TGradPalette Palette;
  Palette.Colors = {clRed, clBlue};
  Palette.Positions = {0, 100};
  std::unique_ptr<Tcontsetfrm> Levels(CreateForm<Tcontsetfrm>(nullptr));
  std::unique_ptr<Tgradfrmsetup> Colours(CreateForm<Tgradfrmsetup>(nullptr));
  Colours->FPalette = &Palette;
  const struct {
    const char* Command;
    const char* Caption;
    std::function<void()> Run;
    bool InPreview = false;  // the dialog opens from the print preview window
  } Cases[] = {
      {"Save data", "Save data", [&] { Form->SpeedButton2Click(nullptr); }},
      {"Save picture", "Save picture", [&] { Chart()->ExecuteCommand(6); }},
      {"Save XYZ file", "Save XYZ file", [&] { Chart()->ExecuteCommand(7); }},
      {"Save levels to file", "Save levels to file", [&] { Levels->SpeedButton1Click(nullptr); }},
      {"the palette's save button", "Save as", [&] { Colours->SpeedButton2Click(nullptr); }},
      {"the print preview's Save", "Save", [&] { Chart()->ExecuteCommand(5); }, true},
  };
  for (const auto& C : Cases) {
    if (C.InPreview) {
      TDialogAnswer Preview;
      Preview.Result = mrOk;
      Preview.Action = [](TObject* W) { static_cast<TChartPreview*>(W)->Button1Click(nullptr); };
      QueueDialogAnswer(Preview);
    }
    std::vector<std::string> Listed;
    std::vector<std::vector<std::string>> Patterns;
    TDialogAnswer Cancel;
    Cancel.Result = IDCANCEL;
    Cancel.Action = [&](TObject* D) {
      auto* Dialog = static_cast<TOpenDialog*>(D);
      Listed = Dialog->FilterTexts();
      for (Integer I = 1; I <= Dialog->FilterCount(); ++I) Patterns.push_back(Dialog->FilterPatterns(I));
    };
    QueueDialogAnswer(Cancel);
    ClearShownDialogs();
    C.Run();
    EXPECT_EQ(PendingDialogAnswers(), 0u) << C.Command;
    const auto Shown = std::find_if(ShownDialogs().begin(), ShownDialogs().end(),
                                    [](const TShownDialog& D) { return D.Kind == "SaveDialog"; });
    ASSERT_NE(Shown, ShownDialogs().end()) << C.Command;
    EXPECT_EQ(Shown->Caption, C.Caption) << C.Command;
    ASSERT_EQ(Listed.size(), Patterns.size()) << C.Command;
    ASSERT_FALSE(Listed.empty()) << C.Command;
    for (size_t I = 0; I < Listed.size(); ++I)
      for (const std::string& P : Patterns[I]) {
        const std::string Text = LowerCase(Listed[I]), Pattern = LowerCase(P);
        const size_t At = Text.find(Pattern);
        EXPECT_NE(At, std::string::npos) << C.Command << ": " << Listed[I] << " names " << P;
        EXPECT_EQ(Text.find(Pattern, At + 1), std::string::npos) << C.Command << ": " << Listed[I] << " names " << P << " twice";
      }
  }
  ClearDialogAnswers();
}

// A uniform half-space whose values differ in their sixth digit, on both
// sides of its value, is drawn as its colour bar shows it: one band in the
// bar's colour and no isoline, on a linear scale and on a logarithmic one
// (whose middle level lies at the value itself); so is a flat negative set.
// The points map's dots take one colour, the one its bar shows.
TEST_F(MainWindowFirstHour, AFlatSurveysMapIsOneBandInTheColourOfItsBar) {
  const struct {
    const char* Name;
    Double Value;
    Integer Quantity;
  } Cases[] = {{"37 ohm-m", 37, 1}, {"50 ohm-m", 50, 1}, {"negative", -50, 0}};
  Form->SetBounds(0, 0, 900, 700);
  Form->Show();
  for (const auto& C : Cases) {
    const std::string File = WriteSurvey(std::string("flat_") + C.Name + ".dat", "Line Station East North Field ro_a",
                                         6, 12, [&](Integer L, Integer S) {
                                           const Double V = C.Value * (1 + 1e-6 * ((L * 5 + S * 3) % 7 - 3));
                                           char Text[80];
                                           std::snprintf(Text, sizeof Text, "%d %d %.9g %.9g", 50 * S, 100 * L, V, V);
                                           return std::string(Text);
                                         });
    TScopeGuard Remove([&File] { DeleteFile(File); });
    Form->LoadSurveyData(File);
    Form->SwitchQuantity(C.Quantity);
    Form->SwitchMode(1);
    Chart()->FGridNodeSeries->SetActive(false);
    for (const bool Log : {false, true}) {
      if (Log && C.Value < 0) continue;
      if (Chart()->FLogColorScale != Log) Chart()->ExecuteCommand(0);
      ASSERT_EQ(Chart()->FLogColorScale, Log) << C.Name;
      const std::string Case = std::string(C.Name) + (Log ? ", logarithmic" : ", linear");
      ASSERT_NE(Chart()->FFlatValue, NoDataValue) << Case;
      std::unique_ptr<TBitmap> Shot(
          Chart()->RenderBitmap(clWhite, {0, 0, Chart()->Width(), Chart()->Height()}, pf24bit));
      auto Px = [&](Integer X, Integer Y) { return static_cast<Integer>(Shot->Image()->GetColor(X, Y) & 0xFFFFFF); };
      const TRect& P = Chart()->PlotRect;
      const Integer Bar = Px(P.Right + 10 + 7, (P.Top + P.Bottom) / 2 - 20);
      EXPECT_EQ(Bar, Px(P.Right + 10 + 7, P.Bottom - 5)) << Case << ": the bar is one colour";
      // The map over the stations' extent, a few pixels in from its edges.
      const Integer X0 = Chart()->BottomAxis()->CalcPosValue(0) + 3, X1 = Chart()->BottomAxis()->CalcPosValue(550) - 3;
      const Integer Y0 = Chart()->LeftAxis()->CalcPosValue(500) + 3, Y1 = Chart()->LeftAxis()->CalcPosValue(0) - 3;
      ASSERT_LT(X0, X1) << Case;
      ASSERT_LT(std::min(Y0, Y1), std::max(Y0, Y1)) << Case;
      Integer Other = 0, Total = 0;
      for (Integer Y = std::min(Y0, Y1); Y <= std::max(Y0, Y1); ++Y)
        for (Integer X = X0; X <= X1; ++X, ++Total)
          if (Px(X, Y) != Bar) ++Other;
      EXPECT_EQ(Other, 0) << Case << ": of " << Total << " map pixels, " << Other << " not in the bar's colour";
    }
    // The points map: every dot in one colour, the bar's.
    Form->SwitchMode(2);
    std::unique_ptr<TBitmap> Shot(Chart()->RenderBitmap(clWhite, {0, 0, Chart()->Width(), Chart()->Height()}, pf24bit));
    std::vector<Integer> Seen;
    for (const aroffloat3dM1& Line : Form->PlanGraphs()->LinePoints())
      for (const TPlanGraphPoint& Pt : Line) {
        const Integer X = Chart()->BottomAxis()->CalcPosValue(Pt.X), Y = Chart()->LeftAxis()->CalcPosValue(Pt.Y);
        Seen.push_back(static_cast<Integer>(Shot->Image()->GetColor(X, Y) & 0xFFFFFF));
      }
    ASSERT_EQ(Seen.size(), 72u) << C.Name;
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), Seen.front()), 72) << C.Name << ": one colour";
    EXPECT_EQ(static_cast<TColor>(Seen.front()), ColorToRGB(Form->PlanGraphs()->OneValueColour()) & 0xFFFFFF)
        << C.Name << ": the colour the bar shows";
    Form->SwitchMode(0);
  }
}

// A small body in a half-space whose values differ in their sixth digit:
// 15 of 1,000 stations, fewer than the 2 % the robust limits leave out at
// either end, so those limits see the background alone. The survey is not
// flat all the same: the colours span background and body, the body shows
// in the bar's top colour over a background in its bottom one, and the
// background's noise draws no isoline; on both scales, for a weak body and
// a strong one.
TEST_F(MainWindowFirstHour, ASmallBodyInAFlatHalfSpaceShowsInItsOwnColour) {
  const struct {
    const char* Name;
    Double Body;
  } Cases[] = {{"80 ohm-m", 80}, {"500 ohm-m", 500}};
  // 25 lines 40 m apart of 40 stations 25 m apart; the body is stations
  // 18..22 of lines 11..13, centred at 500, 480.
  const auto InBody = [](Integer L, Integer S) { return L >= 11 && L <= 13 && S >= 18 && S <= 22; };
  Form->SetBounds(0, 0, 900, 700);
  Form->Show();
  for (const auto& C : Cases) {
    const std::string File = WriteSurvey(std::string("body_") + C.Name + ".dat", "Line Station East North Field ro_a",
                                         25, 40, [&](Integer L, Integer S) {
                                           const Double V =
                                               InBody(L, S) ? C.Body : 50 * (1 + 1e-6 * ((L * 5 + S * 3) % 7 - 3));
                                           char Text[80];
                                           std::snprintf(Text, sizeof Text, "%d %d %.9g %.9g", 25 * S, 40 * L, V, V);
                                           return std::string(Text);
                                         });
    TScopeGuard Remove([&File] { DeleteFile(File); });
    Form->LoadSurveyData(File);
    Form->SwitchQuantity(1);
    Form->SwitchMode(1);
    Chart()->FGridNodeSeries->SetActive(false);
    for (const bool Log : {false, true}) {
      if (Chart()->FLogColorScale != Log) Chart()->ExecuteCommand(0);
      ASSERT_EQ(Chart()->FLogColorScale, Log) << C.Name;
      const std::string Case = std::string(C.Name) + (Log ? ", logarithmic" : ", linear");
      std::unique_ptr<TBitmap> Shot(
          Chart()->RenderBitmap(clWhite, {0, 0, Chart()->Width(), Chart()->Height()}, pf24bit));
      auto Px = [&](Integer X, Integer Y) { return static_cast<Integer>(Shot->Image()->GetColor(X, Y) & 0xFFFFFF); };
      const TRect& P = Chart()->PlotRect;
      const Integer Top = Px(P.Right + 10 + 7, P.Top + 5), Bottom = Px(P.Right + 10 + 7, P.Bottom - 5);
      EXPECT_NE(Top, Bottom) << Case << ": the bar spans more than one colour";
      // Every pixel of a patch in map units: how many are not in Colour.
      const auto Off = [&](Double E0, Double E1, Double N0, Double N1, Integer Colour) {
        const Integer X0 = Chart()->BottomAxis()->CalcPosValue(E0), X1 = Chart()->BottomAxis()->CalcPosValue(E1);
        const Integer YA = Chart()->LeftAxis()->CalcPosValue(N0), YB = Chart()->LeftAxis()->CalcPosValue(N1);
        Integer Count = 0;
        for (Integer Y = std::min(YA, YB); Y <= std::max(YA, YB); ++Y)
          for (Integer X = X0; X <= X1; ++X)
            if (Px(X, Y) != Colour) ++Count;
        return Count;
      };
      EXPECT_EQ(Off(490, 510, 472, 488, Top), 0) << Case << ": the body in the bar's top colour";
      EXPECT_EQ(Off(25, 375, 40, 360, Bottom), 0) << Case << ": the background in one colour, the bar's bottom one";
    }
    if (Chart()->FLogColorScale) Chart()->ExecuteCommand(0);
    Form->SwitchMode(0);
  }
}
