// "Locations" and "Coordinates" on the data grid: stations sharing a
// position, typed, pasted and loaded coordinates, the line editor's way in;
// the numeric table, column roles, key matching and the interpolation of
// the altitudes left out.
#include "views/lineeditor/filesop.h"
#include "views/lineeditor/locun.h"
#include "views/lineeditor/schem.h"
#include "views/ViewsResources.h"

#include "chart/series/Series.h"
#include "grid/control/ExtGrid.h"
#include "grid/editors/GridEditControls.h"
#include "ui/uireg.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/FileNames.h"
#include "tests/support/ChartLibrary.h"
#include "tests/support/NumericLocale.h"
#include "tests/support/Restore.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>

namespace {

void RegisterOnce() {
  StartChartLibraryForTests();
  RunOnce([] {
    Application->Initialize();
    RegisterFormsClasses();
    RegisterStdControlsClasses();
    RegisterUiClasses();
    PlotEngineSeriesStartup();
    RegisterChartSeriesClasses();
    RegisterGridClasses();
    RegisterViewsResources();
  });
}

fdata Point(const std::string& Name, Double X, Double Y, Double Z = 0) {
  fdata P;
  P.Name = Name;
  P.X = X;
  P.Y = Y;
  P.Z = Z;
  return P;
}

std::string WriteFile(const std::string& Name, const std::string& Text) {
  const std::string Path = TestTempPath(Name);
  std::ofstream(Path, std::ios::binary) << Text;
  return Path;
}

class Locations : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterOnce();
    ClearDialogAnswers();
    Form.reset(CreateForm<Tlocfrm>(nullptr));
    Grid = Form->ExtStringGrid1;
  }
  void TearDown() override { ClearDialogAnswers(); }

  TColor FontColor(Integer Col, Integer Row) {
    TBrush Brush;
    TFont Font;
    Font.SetColor(clBlack);
    Form->ExtStringGrid1GetCellColor(Grid, Row, Col, {}, &Brush, &Font);
    return Font.Color();
  }

  std::unique_ptr<Tlocfrm> Form;
  TExtStringGrid* Grid = nullptr;
  adata Points;
};

TEST_F(Locations, ShowsThePointsAndMarksSharedPositionsInBothRows) {
  Points = {Point("A", 0, 0, 3.14159), Point("B", 5, 5), Point("C", 0, 0)};
  Form->ShowPoints(&Points);
  EXPECT_EQ(Form->Caption(), "Locations");
  EXPECT_EQ(Grid->RowCount(), 4);
  EXPECT_EQ(Grid->Cells(1, 0), "X");
  EXPECT_EQ(Grid->Cells(0, 2), "B");
  EXPECT_EQ(Grid->Cells(3, 1), "3.142");
  EXPECT_TRUE(Grid->CellIsCheckBox(4, 1));
  EXPECT_EQ(FontColor(1, 1), clRed);
  EXPECT_EQ(FontColor(2, 3), clRed);
  EXPECT_EQ(FontColor(1, 2), clBlack);
  // Moving C away clears both marks; the check box selects the point.
  std::string Text = "7";
  bool Valid = false;
  Form->ExtStringGrid1CellValidate(Grid, 1, 3, Text, Valid);
  EXPECT_TRUE(Valid);
  EXPECT_EQ(Points[2].X, 7);
  EXPECT_EQ(FontColor(1, 1), clBlack);
  Form->ExtStringGrid1CheckBoxClick(Grid, 4, 2, true);
  EXPECT_EQ(Points[1].Selected, 1);
  // Escape closes it (it has no buttons).
  char16_t Key = u'\x1b';
  Form->FormKeyPress(Form.get(), Key);
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Key, 0);
}

TEST_F(Locations, ATypedTextThatIsNoNumberShowsTheValueAgain) {
  Points = {Point("A", 1.25, 2), Point("B", 3, 4)};
  Form->ShowPoints(&Points);
  std::string Text = "12,5";
  bool Valid = false;
  Form->ExtStringGrid1CellValidate(Grid, 2, 1, Text, Valid);
  EXPECT_EQ(Points[0].Y, 12.5);
  EXPECT_FALSE(Form->CellMarked(2, 1));
  Text = "north";
  Form->ExtStringGrid1CellValidate(Grid, 1, 1, Text, Valid);
  EXPECT_EQ(Points[0].X, 1.25);
  EXPECT_EQ(Text, "1.250");
  EXPECT_EQ(Grid->Cells(1, 1), "1.250");
  EXPECT_TRUE(Form->CellMarked(1, 1));
}

TEST_F(Locations, TextsTypedWithoutValidationAreTakenWhenTheDialogCloses) {
  // The table's editor may leave a typed text in the cell without asking
  // for validation: closing takes it as typed, and only what changed.
  Points = {Point("A", 1.23456789, 2), Point("B", 3, 4)};
  Form->ShowPoints(&Points);
  Grid->SetCells(2, 1, "8.5");
  Grid->SetCells(3, 2, "high");
  TCloseAction Action = caHide;
  Form->FormClose(Form.get(), Action);
  EXPECT_EQ(Points[0].X, 1.23456789) << "a cell nobody touched keeps the full value";
  EXPECT_EQ(Points[0].Y, 8.5);
  EXPECT_EQ(Points[1].Z, 0);
  EXPECT_EQ(Grid->Cells(3, 2), "0");
  EXPECT_TRUE(Form->CellMarked(3, 2));
}

// Typed into the table's own editor and committed with Enter: every edit
// passes the dialog's validation, numbers move the station at once, other
// text shows the value again, marked; the box selects the station by mouse.
TEST_F(Locations, EditsTypedInTheTableMoveTheStationsAtOnce) {
  Points = {Point("A", 0, 0), Point("B", 5, 5), Point("C", 0, 0)};
  Form->SetBounds(50, 50, 460, 300);
  Form->ShowPoints(&Points);
  Form->Show();
  Application->ProcessMessages();
  auto TypeInto = [this](Integer ACol, Integer ARow, const std::u16string& Text) {
    Grid->SetFocus();
    Grid->FocusCell(ACol, ARow, true);
    Grid->ShowEditor();
    Application->ProcessMessages();
    ASSERT_TRUE(Grid->EditorMode());
    SendKeyStroke('A', {VK_CONTROL});
    for (char16_t C : Text) SendKeyStroke(Word(C >= u'a' && C <= u'z' ? C - u'a' + 'A' : C), {}, std::u16string(1, C));
    SendKeyStroke(VK_RETURN);
    Application->ProcessMessages();
  };
  EXPECT_EQ(FontColor(1, 1), clRed);
  TypeInto(1, 3, u"7");
  EXPECT_EQ(Points[2].X, 7);
  EXPECT_EQ(Grid->Cells(1, 3), "7");
  EXPECT_EQ(FontColor(1, 1), clBlack) << "A and C no longer share a position";
  TypeInto(2, 2, u"east");
  EXPECT_EQ(Points[1].Y, 5);
  EXPECT_EQ(Grid->Cells(2, 2), "5");
  EXPECT_TRUE(Form->CellMarked(2, 2));
  TypeInto(2, 2, u"6");
  EXPECT_EQ(Points[1].Y, 6);
  EXPECT_FALSE(Form->CellMarked(2, 2));

  const TRect R = Grid->CellRect(4, 2);
  const TPoint P = Grid->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  const Integer Was = Points[1].Selected;
  SendMouseInput(WM_MOUSEMOVE, P);
  SendMouseInput(WM_LBUTTONDOWN, P, MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, P);
  Application->ProcessMessages();
  EXPECT_EQ(Points[1].Selected, Was ? 0 : 1);

  // Closing takes nothing again: what was typed has been taken.
  Points[2].X = 9;
  TCloseAction Action = caHide;
  Form->FormClose(Form.get(), Action);
  EXPECT_EQ(Points[2].X, 9);
}

TEST_F(Locations, LoadMatchesWholeNamesAndCountsThePointsThatGotCoordinates) {
  Points = {Point("1", 0, 0), Point("10", 0, 0), Point("", 0, 0), Point("Ab", 0, 0), Point("X9", 0, 0)};
  const std::string File = WriteFile("locations.txt",
                                     "point x y z\r\n"
                                     "10 100 200 5\r\n"            // "1" occurs in it, but names no field
                                     "ab;1,5;2,5\r\n"              // ";" separates: "," is the decimal point
                                     "1,300.5,400.5\r\n"           // "," separates
                                     "x9 8\r\n");                  // one number only: nothing
  Form->ShowPoints(&Points);
  EXPECT_EQ(Form->LoadCoordinates(File), 3);
  EXPECT_EQ(Points[0].X, 300.5);
  EXPECT_EQ(Points[0].Y, 400.5);
  EXPECT_EQ(Points[1].X, 100);
  EXPECT_EQ(Points[1].Y, 200);
  EXPECT_EQ(Points[1].Z, 5);
  EXPECT_EQ(Points[2].X, 0) << "a point without a name takes no line";
  EXPECT_EQ(Points[3].X, 1.5);
  EXPECT_EQ(Points[3].Y, 2.5);
  EXPECT_EQ(Points[4].X, 0);
  EXPECT_EQ(Grid->Cells(1, 2), "100");
  EXPECT_NE(Form->StatusBar1->SimpleText().find("3 of 5 points"), std::string::npos);
  std::remove(File.c_str());
}

// Stations numbered 1..85 (a survey without a line column) and two named
// ones: a line's coordinates go to the station its name field names, never
// to one that a coordinate happens to equal (a whole-number elevation, a
// local grid's X or Y).
TEST_F(Locations, ALinesCoordinatesGoToTheStationItsNameFieldNames) {
  struct TMoved {
    const char* Name;
    Double X, Y, Z;
  };
  const struct {
    const char* What;
    const char* Text;
    std::vector<TMoved> Moved;
    Integer Unnamed, Refused = 0, NoZ = 0, Extra = 0, OtherName = 0, Foreign = 0, Empty = 0;
  } Cases[] = {
      {"a whole-number elevation", "12 499150 5800250 3\n", {{"12", 499150, 5800250, 3}}, 0},
      {"a local grid", "5 12 40 3\n", {{"5", 12, 40, 3}}, 0},
      {"several lines, elevations naming stations of other lines",
       "1 10 20 30\n2 11 21 31\n30 12 22 2\n",
       {{"1", 10, 20, 30}, {"2", 11, 21, 31}, {"30", 12, 22, 2}},
       0},
      {"commas between the fields", "7,3,85,1\n", {{"7", 3, 85, 1}}, 0},
      {"the name last", "499150.5 5800250.5 7 p9\n", {{"P9", 499150.5, 5800250.5, 7}}, 0},
      {"a running number that names no station, then the name", "101 a 40 12 3\n", {{"A", 40, 12, 3}}, 0},
      {"no name: numbers only", "499150 5800250 3\n", {}, 1},
      {"no name: a word that names no station", "pt 12 40 3\n", {}, 1},
      {"a header and a line of one number give nothing", "name x y z\n12 5\n", {}, 0},
      {"a header of station names gives nothing", "name a p9\n", {}, 0},
      // A word before the last number taken would give a coordinate the
      // next number: the line is left out, whatever the word.
      {"a letter O in Y", "12 499150 58OO250 3\n", {}, 0, 1},
      {"a letter S in X", "15 4991S0 5800250 3\n", {}, 0, 1},
      {"nan", "12 499150 NaN 3\n", {}, 0, 1},
      {"a number too large", "12 1e309 5800250 3\n", {}, 0, 1},
      {"a unit before Z, Y's", "12 499150 5800250 ft 3\n", {}, 0, 1, 0, 0, 0, 1},
      {"the name last, a word among the numbers", "499150 58OO250 3 p9\n", {}, 0, 1},
      {"a word where one of two numbers was meant", "12 499150 58OO250\n", {}, 0, 1},
      {"a running number that names a station, then a word that names one", "1 a 40 12 3\n", {{"A", 40, 12, 3}}, 0},
      {"running numbers from 0 count the lines of numbers", "x y z\n0 a 40 12 3\n1 p9 41 13 4\n",
       {{"A", 40, 12, 3}, {"P9", 41, 13, 4}}, 0},
      // A first field that is no running number names the station; a later
      // word naming another one (a point code that is also a name) is said.
      {"a point code that names another station", "5 a 499150 5800250 101\n", {{"5", 499150, 5800250, 101}}, 0, 0, 0, 0, 1},
      {"a name, then another after the numbers", "p9 499150 5800250 101 a\n", {{"P9", 499150, 5800250, 101}}, 0, 0, 0, 0, 1},
      // A number with letters attached is mistyped: it would have moved the
      // numbers after it a place, as a label.
      {"letters after an exponent", "2 1e5x 5800251 101\n", {}, 0, 1},
      {"a letter after X", "2 499150x 5800251 101\n", {}, 0, 1},
      {"a hexadecimal Y", "3 499152 0x10 102\n", {}, 0, 1},
      {"millimetres are no metres", "2 499150mm 5800251 101\n", {}, 0, 1, 0, 0, 0, 1},
      {"a unit after X, before the rest", "2 499.15km 5800251 101\n", {}, 0, 1, 0, 0, 0, 1},
      // A unit written apart is its number's, as one joined is: X or Y in
      // another unit than metres leaves the line out, Z keeps X and Y.
      {"kilometres apart after X", "2 499151 km 5800251 101\n", {}, 0, 1, 0, 0, 0, 1},
      {"millimetres on every number", "1 499100mm 5800100mm 100mm\n", {}, 0, 1, 0, 0, 0, 1},
      {"millimetres on Z", "2 499200 5800200 100mm\n", {{"2", 499200, 5800200, -1}}, 0, 0, 1},
      {"feet apart after Z", "1 499150 5800250 100 ft\n", {{"1", 499150, 5800250, -1}}, 0, 0, 1},
      {"feet spelt out, capitals", "7 499157 5800257 107 FEET\n", {{"7", 499157, 5800257, -1}}, 0, 0, 1},
      {"centimetres in a cell", "3;499152 m;5800252 m;102 cm\n", {{"3", 499152, 5800252, -1}}, 0, 0, 1},
      {"degrees", "4 55.75\xC2\xB0 37.61\xC2\xB0 120\n", {}, 0, 1, 0, 0, 0, 1},
      {"metres spelt out", "5 499150 metres 5800250 metres 101.5 metres\n", {{"5", 499150, 5800250, 101.5}}, 0},
      // An empty field where a number stands is missing: never the next
      // number in its place. Before the numbers it is an empty point code.
      {"an empty X in a table of numbers", "1,10,20,30\n3,,5800300.0,102.0\n", {{"1", 10, 20, 30}}, 0, 1, 0, 0, 0, 0, 1},
      {"an empty Y", "4,499400.0,,103.0\n", {}, 0, 1, 0, 0, 0, 0, 1},
      {"an empty Y, semicolons", "5;499500.0;;104.0\n", {}, 0, 1, 0, 0, 0, 0, 1},
      {"an empty X, quoted cells", "1,\"10\",\"20\",\"30\"\n3,\"\",\"5800300.0\",\"102.0\"\n", {{"1", 10, 20, 30}}, 0, 1, 0, 0, 0, 0, 1},
      // A line splits at its table's separator only: a ";" in a note of a comma table is text.
      {"a \";\" in a note of a comma table", "1,10,20,30,ok\n3,499020.1,5800000.2,101.7,re-measured;twice\n",
       {{"1", 10, 20, 30}, {"3", 499020.1, 5800000.2, 101.7}}, 0},
      {"decimal commas in a table of blanks", "1 10,5 20,5 30,5\n2 11,5 21,5 31,5\n",
       {{"1", 10.5, 20.5, 30.5}, {"2", 11.5, 21.5, 31.5}}, 0},
      {"an empty X in a table of tabs", "1\t10\t20\t30\n3\t\t5800300.0\t102.0\n", {{"1", 10, 20, 30}}, 0, 1, 0, 0, 0, 0, 1},
      {"an empty Z", "1,10,20,30\n2,11,21,\n", {{"1", 10, 20, 30}, {"2", 11, 21, -1}}, 0, 0, 1},
      {"an empty point code", "3,,499000,5800000,101\n", {{"3", 499000, 5800000, 101}}, 0},
      {"an empty point code among codes", "1,GCP,10,20,30\n3,,499000,5800000,101\n",
       {{"1", 10, 20, 30}, {"3", 499000, 5800000, 101}}, 0},
      {"a blank after each comma, an empty Y", "6, 499600.5, , 106.5\n", {}, 0, 1, 0, 0, 0, 0, 1},
      // A metre sign is the numbers' unit, joined or apart, in either case.
      {"metres joined", "2 499151.5m 5800251.5M 101.2m\n", {{"2", 499151.5, 5800251.5, 101.2}}, 0},
      {"metres apart", "3 499152 m 5800252 M 102 m\n", {{"3", 499152, 5800252, 102}}, 0},
      {"a metre sign before Z", "12 499150 5800250 m 3\n", {{"12", 499150, 5800250, 3}}, 0},
      {"a running number, then a station named m", "1 m 40 12 3\n", {{"M", 40, 12, 3}}, 0},
      // Where ";" or "," separates, a field holds its blanks.
      {"a point code with a blank, commas", "3,TREE 7,499020.10,5800000.20,101.7\n", {{"3", 499020.10, 5800000.20, 101.7}}, 0},
      {"a point code with a blank, semicolons", "3; MH 12 ;499020,1;5800000,2;101,7\n", {{"3", 499020.1, 5800000.2, 101.7}}, 0},
      {"blank-separated numbers between commas", "3,499020.1 5800000.2,101.7\n", {{"3", 499020.1, 5800000.2, 101.7}}, 0},
      // Words between the name and the numbers label the point (a code, a
      // date, as receivers export them) and move nothing.
      {"a point code", "5 GCP 499150 5800250 101\n", {{"5", 499150, 5800250, 101}}, 0},
      {"a point code, commas between the fields", "6,CP,499151,5800251,102\n", {{"6", 499151, 5800251, 102}}, 0},
      {"a date", "7 2024-06-01 499152 5800252 103\n", {{"7", 499152, 5800252, 103}}, 0},
      {"a date with points, and a code", "7 01.06.2024 CP12 499152 5800252 103\n", {{"7", 499152, 5800252, 103}}, 0},
      {"a code after the name written second", "101 a GCP 40 12 3\n", {{"A", 40, 12, 3}}, 0},
      {"a code, then X and Y only", "5 GCP 499150 5800250\n", {{"5", 499150, 5800250, -1}}, 0},
      {"a code and one number give nothing", "5 GCP 101\n", {}, 0},
      {"a code, then a word among the numbers", "5 GCP 499150 58OO250 3\n", {}, 0, 1},
      // A word before the numbers that reads as a mistyped number stands where X was meant.
      {"a letter S in X, before the other numbers", "15 4991S0 5800250 3\n", {}, 0, 1},
      {"two points in X", "15 499.150.5 5800250 3\n", {}, 0, 1},
      {"nan where X stands", "12 nan 5800250 3\n", {}, 0, 1},
      {"a missing X written as a star", "12 * 5800250 3\n", {}, 0, 1},
      {"a code beginning with a letter, and a time", "12 S12 12:30:05 499150 5800250 3\n", {{"12", 499150, 5800250, 3}}, 0},
      // More than three numbers: X, Y and Z are the first three, and the user hears of the rest.
      {"quality after X, Y and Z", "9 499154 5800254 3 0.012 0.018 14\n", {{"9", 499154, 5800254, 3}}, 0, 0, 0, 1},
      {"a numeric code before X", "9 12 499154 5800254 3\n", {{"9", 12, 499154, 5800254}}, 0, 0, 0, 1},
      {"a date and a time after X, Y and Z", "8 499153 5800253 104 2024-06-01 12:30:05\n",
       {{"8", 499153, 5800253, 104}}, 0},
      // After the numbers taken it shifts nothing: where Z stands, Z is not read, and the user hears so.
      {"a word after X, Y and Z", "12 499150 5800250 3 GCP\n", {{"12", 499150, 5800250, 3}}, 0},
      {"a unit after X, Y and Z is Z's", "12 499150 5800250 3 ft\n", {{"12", 499150, 5800250, -1}}, 0, 0, 1},
      {"a word where Z stands", "14 499150 5800250 3ft\n", {{"14", 499150, 5800250, -1}}, 0, 0, 1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    adata Stations;
    for (Integer I = 1; I <= 85; ++I) Stations.push_back(Point(std::to_string(I), -1, -1, -1));
    Stations.push_back(Point("P9", -1, -1, -1));
    Stations.push_back(Point("A", -1, -1, -1));
    Stations.push_back(Point("M", -1, -1, -1));
    TCoordinateTextNotes Notes;
    EXPECT_EQ(ApplyCoordinateText(C.Text, Stations, &Notes), static_cast<Integer>(C.Moved.size()));
    EXPECT_EQ(Notes.Unnamed, C.Unnamed);
    EXPECT_EQ(Notes.Refused, C.Refused);
    EXPECT_EQ(Notes.NoZ, C.NoZ);
    EXPECT_EQ(Notes.Extra, C.Extra);
    EXPECT_EQ(Notes.OtherName, C.OtherName);
    EXPECT_EQ(Notes.Foreign, C.Foreign);
    EXPECT_EQ(Notes.Empty, C.Empty);
    for (const fdata& S : Stations) {
      const auto M = std::find_if(C.Moved.begin(), C.Moved.end(), [&S](const TMoved& T) { return S.Name == T.Name; });
      const TMoved Want = M == C.Moved.end() ? TMoved{"", -1, -1, -1} : *M;
      EXPECT_EQ(S.X, Want.X) << "station " << S.Name;
      EXPECT_EQ(S.Y, Want.Y) << "station " << S.Name;
      EXPECT_EQ(S.Z, Want.Z) << "station " << S.Name;
    }
  }
  // "Load" says how many lines named no station.
  Points = {Point("1", 0, 0), Point("2", 0, 0), Point("3", 0, 0)};
  const std::string File = WriteFile("unnamed.txt", "2 10 20 3\n499150 5800250 3\n40 50 1\n");
  Form->ShowPoints(&Points);
  EXPECT_EQ(Form->LoadCoordinates(File), 1);
  EXPECT_EQ(Points[1].X, 10);
  EXPECT_EQ(Points[2].X, 0);
  EXPECT_NE(Form->StatusBar1->SimpleText().find("1 of 3 points got coordinates"), std::string::npos);
  EXPECT_NE(Form->StatusBar1->SimpleText().find("2 line(s) named no station"), std::string::npos)
      << Form->StatusBar1->SimpleText();
  std::remove(File.c_str());
}

// A mistyped number ("58OO250", "4991S0") moved the numbers after it up a
// place, and the station was counted as given its coordinates: the line is
// left out, and the status bar counts it and names its line and word, as it
// does a word where Z stands.
TEST_F(Locations, AWordAmongTheNumbersLeavesItsLineOutAndIsSaid) {
  for (const char* Name : {"12", "13", "14", "15", "16"}) Points.push_back(Point(Name, -1, -1, -1));
  const std::string File = std::string(SURVEY_TEST_DATA) + "/lineeditor/coordinates-word-among-numbers.txt";
  Form->ShowPoints(&Points);
  EXPECT_EQ(Form->LoadCoordinates(File), 2);
  const struct {
    Double X, Y, Z;
  } Want[] = {{-1, -1, -1}, {499150.5, 5800250, 3}, {499150, 5800250, 3}, {-1, -1, -1}, {-1, -1, -1}};
  for (size_t I = 0; I < Points.size(); ++I) {
    EXPECT_EQ(Points[I].X, Want[I].X) << "station " << Points[I].Name;
    EXPECT_EQ(Points[I].Y, Want[I].Y) << "station " << Points[I].Name;
    EXPECT_EQ(Points[I].Z, Want[I].Z) << "station " << Points[I].Name;
  }
  EXPECT_EQ(Grid->Cells(1, 1), "-1");
  EXPECT_EQ(Form->StatusBar1->SimpleText(),
            "2 of 5 points got coordinates from coordinates-word-among-numbers.txt"
                "; 2 line(s) left out: 2 held a word among their numbers (first: line 1, \"58OO250\" is not a number)");
  // The bar is narrow: its hint has the whole text.
  EXPECT_EQ(Form->StatusBar1->Hint(), Form->StatusBar1->SimpleText());
  EXPECT_TRUE(Form->StatusBar1->ShowHint());
  // Counted with the lines that name no station.
  const std::string Mixed = WriteFile("mixed.txt", "499150 5800250 3\n\n16 1 2\n13 nan 5 6\n");
  EXPECT_EQ(Form->LoadCoordinates(Mixed), 1);
  EXPECT_EQ(Form->StatusBar1->SimpleText(),
            "1 of 5 points got coordinates from " + ExtractFileName(Mixed) +
                "; 2 line(s) left out: 1 named no station (first: line 1), 1 held a word among their numbers "
                "(first: line 4, \"nan\" is not a number)");
  std::remove(Mixed.c_str());
}

// A receiver's export: a point code or a date between the name and the
// numbers was taken for a word among them and the line left out; a line
// with a fourth number put its station at the wrong place without a word.
TEST_F(Locations, LabelsBeforeTheNumbersMoveNothingAndExtraNumbersAreSaid) {
  for (const char* Name : {"5", "6", "7", "8", "9", "12"}) Points.push_back(Point(Name, -1, -1, -1));
  const std::string File = std::string(SURVEY_TEST_DATA) + "/lineeditor/coordinates-labels-and-extra-numbers.txt";
  Form->ShowPoints(&Points);
  EXPECT_EQ(Form->LoadCoordinates(File), 5);
  const struct {
    Double X, Y, Z;
  } Want[] = {{499150, 5800250, 101}, {499151, 5800251, 102}, {499152, 5800252, 103},
              {499153, 5800253, 104}, {12, 499154, 5800254},  {-1, -1, -1}};
  for (size_t I = 0; I < Points.size(); ++I) {
    EXPECT_EQ(Points[I].X, Want[I].X) << "station " << Points[I].Name;
    EXPECT_EQ(Points[I].Y, Want[I].Y) << "station " << Points[I].Name;
    EXPECT_EQ(Points[I].Z, Want[I].Z) << "station " << Points[I].Name;
  }
  EXPECT_EQ(Form->StatusBar1->SimpleText(),
            "5 of 6 points got coordinates from coordinates-labels-and-extra-numbers.txt"
            "; 1 line(s) had more numbers than X, Y, Z: the first three were taken (first: line 5)");
}

// A number with letters attached was taken for a point code and the numbers
// after it moved a place; numbers in metres ("100m", "100 m") moved one
// station of three, without its height; a comma-separated point code with a
// blank gave X its number; a point code naming another station moved that one.
TEST_F(Locations, MistypedNumbersMetresAndPointCodesAsTheFilesWriteThem) {
  const struct {
    const char* File;
    std::vector<const char*> Names;
    std::vector<std::array<Double, 3>> Want;  // -1: not moved
    const char* Said;
  } Cases[] = {
      {"coordinates-typo-in-number.txt",
       {"1", "2", "3", "4"},
       {{499150, 5800250, 100}, {-1, -1, -1}, {-1, -1, -1}, {499153, 5800253, 103}},
       "2 of 4 points got coordinates from coordinates-typo-in-number.txt; 2 line(s) left out: 2 held a word "
       "among their numbers (first: line 2, \"1e5x\" is not a number)"},
      {"coordinates-unit-suffix.txt",
       {"1", "2", "3"},
       {{499150, 5800250, 100}, {499151.5, 5800251.5, 101.2}, {499152, 5800252, 102}},
       "3 of 3 points got coordinates from coordinates-unit-suffix.txt"},
      {"coordinates-csv-code-with-blank.csv",
       {"1", "3", "7"},
       {{499000.10, 5800000.20, 101.5}, {499020.10, 5800000.20, 101.7}, {-1, -1, -1}},
       "2 of 3 points got coordinates from coordinates-csv-code-with-blank.csv"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    Points.clear();
    for (const char* Name : C.Names) Points.push_back(Point(Name, -1, -1, -1));
    Form->ShowPoints(&Points);
    Form->LoadCoordinates(std::string(SURVEY_TEST_DATA) + "/lineeditor/" + C.File);
    for (size_t I = 0; I < Points.size(); ++I) {
      EXPECT_EQ(Points[I].X, C.Want[I][0]) << "station " << Points[I].Name;
      EXPECT_EQ(Points[I].Y, C.Want[I][1]) << "station " << Points[I].Name;
      EXPECT_EQ(Points[I].Z, C.Want[I][2]) << "station " << Points[I].Name;
    }
    EXPECT_EQ(Form->StatusBar1->SimpleText(), C.Said);
  }
  Points = {Point("5", -1, -1, -1), Point("a", -1, -1, -1)};
  Form->ShowPoints(&Points);
  const std::string File = WriteFile("code-names-station.txt", "5 a 499150 5800250 101\n");
  EXPECT_EQ(Form->LoadCoordinates(File), 1);
  EXPECT_EQ(Points[0].X, 499150);
  EXPECT_EQ(Points[1].X, -1);
  EXPECT_EQ(Form->StatusBar1->SimpleText(),
            "1 of 2 points got coordinates from " + ExtractFileName(File) +
                "; 1 line(s) named a second station in a later "
            "word: the first named took the coordinates, the other stays where it was (first: line 1, \"a\")");
  std::remove(File.c_str());
}

// An empty field put the next number in X's or Y's place, and a unit
// written apart from its number, or on every number, was read as metres or
// not at all, without a word. Through the line editor's table and "Load
// coordinates", as a user reaches them, under a German locale too: each
// such line is left out or keeps X and Y only, and the status bar says so.
TEST(LineEditorTable, LoadCoordinatesSaysWhatEmptyFieldsAndOtherUnitsGave) {
  RegisterOnce();
  ClearDialogAnswers();
  const struct {
    const char* File;
    std::vector<const char*> Names;
    std::vector<std::array<Double, 3>> Want;  // -1: not given
    const char* Said;
  } Cases[] = {
      {"coordinates-empty-field.csv",
       {"1", "2", "3", "4", "5"},
       {{499100, 5800100, 100}, {499200, 5800200, 101}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}},
       "2 of 5 points got coordinates from coordinates-empty-field.csv; 3 line(s) left out: 3 had an empty field "
       "where a coordinate stands (first: line 3, X is empty)"},
      {"coordinates-unit-apart.txt",
       {"1", "2", "7"},
       {{499150, 5800250, -1}, {-1, -1, -1}, {499157, 5800257, -1}},
       "2 of 3 points got coordinates from coordinates-unit-apart.txt; 1 line(s) left out: 1 gave X or Y in another "
       "unit than metres (first: line 2, \"499151 km\" is not in metres); 2 line(s) gave X and Y but no Z (first: "
       "line 1, \"100 ft\" is not in metres)"},
      {"coordinates-mm-every-number.txt",
       {"1", "2"},
       {{-1, -1, -1}, {499200, 5800200, -1}},
       "1 of 2 points got coordinates from coordinates-mm-every-number.txt; 1 line(s) left out: 1 gave X or Y in "
       "another unit than metres (first: line 1, \"499100mm\" is not in metres); 1 line(s) gave X and Y but no Z "
       "(first: line 2, \"100mm\" is not in metres)"},
  };
  for (const char* LocaleName : {"", "de_DE.UTF-8"}) {
    std::unique_ptr<TNumericLocale> Locale;
    if (*LocaleName) {
      Locale = std::make_unique<TNumericLocale>(LocaleName);
      ASSERT_TRUE(Locale->Ok()) << TNumericLocale::Missing(LocaleName);
    }
    for (const auto& C : Cases) {
      SCOPED_TRACE(std::string(C.File) + " " + LocaleName);
      std::unique_ptr<TFormsurv> Editor(CreateForm<TFormsurv>(nullptr));
      std::unique_ptr<Tlocfrm> Table(CreateForm<Tlocfrm>(nullptr));
      TRestore<Tlocfrm*> KeepLocfrm(locfrm, Table.get());
      for (const char* Name : C.Names) Editor->Points().push_back(Point(Name, -1, -1, -1));
      std::string Said;
      TDialogAnswer Answer;
      Answer.Action = [&](TObject* Dialog) {
        auto* L = dynamic_cast<Tlocfrm*>(Dialog);
        ASSERT_NE(L, nullptr);
        QueueDialogAnswer(mrOk, std::string(SURVEY_TEST_DATA) + "/lineeditor/" + C.File);
        L->SpeedButton1->Click();
        Said = L->StatusBar1->SimpleText();
      };
      QueueDialogAnswer(Answer);
      Editor->SpeedButton9->Click();
      EXPECT_EQ(PendingDialogAnswers(), 0u);
      EXPECT_EQ(Said, C.Said);
      for (size_t I = 0; I < C.Names.size(); ++I) {
        const fdata& P = Editor->Points()[I];
        EXPECT_EQ(P.X, C.Want[I][0]) << "station " << P.Name;
        EXPECT_EQ(P.Y, C.Want[I][1]) << "station " << P.Name;
        EXPECT_EQ(P.Z, C.Want[I][2]) << "station " << P.Name;
      }
    }
  }
}

TEST_F(Locations, APasteChangesOnlyThePastedCellsAndMarksWhatIsNoNumber) {
  // Latitudes and longitudes: the table shows them rounded.
  Points = {Point("A", 55.123456789, 37.987654321), Point("B", 55.2, 37.1), Point("C", 1, 2)};
  Form->ShowPoints(&Points);
  Grid->SetSelection({1, 2, 2, 2});
  Clipboard()->SetAsText("55.21987654\tnone\r\n1\t2\r\n3\t4");
  Form->PasteFromClipboard();
  EXPECT_EQ(Points[0].X, 55.123456789) << "a row that was not pasted into keeps its values";
  EXPECT_EQ(Points[0].Y, 37.987654321);
  EXPECT_EQ(Points[1].X, 55.21987654);
  EXPECT_EQ(Points[1].Y, 37.1);
  EXPECT_TRUE(Form->CellMarked(2, 2));
  EXPECT_EQ(Grid->Cells(2, 2), "37.100");
  EXPECT_EQ(Points[2].X, 1);
  EXPECT_EQ(Points[2].Y, 2);
  EXPECT_EQ(Grid->RowCount(), 4) << "a paste adds no rows";
}

TEST(LineEditorTable, SetCoordinatesInTableEditsTheEditorsPoints) {
  RegisterOnce();
  ClearDialogAnswers();
  std::unique_ptr<TFormsurv> Editor(CreateForm<TFormsurv>(nullptr));
  std::unique_ptr<Tlocfrm> Table(CreateForm<Tlocfrm>(nullptr));
  TRestore<Tlocfrm*> KeepLocfrm(locfrm, Table.get());
  Editor->Points() = {Point("1", 0, 0), Point("2", 10, 0)};
  ASSERT_NE(Editor->SpeedButton9, nullptr);
  EXPECT_EQ(Editor->SpeedButton9->Hint(), "Set coordinates in table");
  TDialogAnswer Answer;
  Integer Rows = 0;
  Answer.Action = [&](TObject* Dialog) {
    auto* L = dynamic_cast<Tlocfrm*>(Dialog);
    ASSERT_NE(L, nullptr);
    Rows = L->ExtStringGrid1->RowCount();
    // Every point was selected, and the boxes say so.
    bool Ticked = false;
    EXPECT_TRUE(L->ExtStringGrid1->GetCellCheckState(4, 2, Ticked));
    EXPECT_TRUE(Ticked);
    std::string Text = "20";
    bool Valid = false;
    L->ExtStringGrid1CellValidate(L->ExtStringGrid1, 1, 2, Text, Valid);
  };
  QueueDialogAnswer(Answer);
  Editor->SpeedButton9->Click();
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_EQ(Rows, 3);
  EXPECT_EQ(Editor->Points()[1].X, 20);
  EXPECT_EQ(Editor->Points()[0].Selected, 1);
  EXPECT_EQ(Table->Points(), nullptr) << "the dialog lets go of the editor's points";
  // One point: no table.
  Editor->Points().resize(1);
  Editor->SpeedButton9->Click();
  EXPECT_EQ(Editor->Points()[0].Selected, 1);
}

// ---- Coordinates ----------------------------------------------------------------

class Coordinates : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterOnce();
    Form.reset(CreateForm<Tcrdfrm>(nullptr));
    Grid = Form->ExtStringGrid1;
  }
  void Load(const std::string& Text) {
    const std::string File = WriteFile("table.txt", Text);
    Form->readlnf(File);
    std::remove(File.c_str());
  }
  void Triples(std::initializer_list<Double> Keys) {
    Form->FTriples.clear();
    for (Double K : Keys) Form->FTriples.push_back({NoDataValue, K, NoDataValue});
  }
  std::unique_ptr<Tcrdfrm> Form;
  TExtStringGrid* Grid = nullptr;
};

TEST_F(Coordinates, TheTableStandsBesideTheTriples) {
  EXPECT_EQ(Form->RoleNames(), (arofstrM{"None", "oldX", "newX", "X", "Alt", "#Ind", "Ind"}));
  Triples({10, 20});
  Load("pos alt\n1 2 3\n4,5 6\n");  // two numeric lines
  EXPECT_EQ(Form->TableWidth(), 3);
  EXPECT_EQ(Grid->ColCount(), 6);
  EXPECT_EQ(Grid->Cells(0, 0), "#Ind");
  EXPECT_EQ(Grid->Cells(1, 0), "oldX");
  EXPECT_EQ(Grid->Cells(1, 2), "20");
  EXPECT_EQ(Grid->Cells(2, 0), "") << "two lines get no \"Ind\"";
  EXPECT_EQ(Grid->Cells(3, 1), "");

  // Lines without a number are read again with commas as blanks; lines
  // without a number even so are skipped.
  Load("a,b\np,1,2\nq,3,4\nno numbers\nr,5,6\n");
  ASSERT_EQ(Form->TableRows().size(), 3u);
  EXPECT_EQ(Grid->Cells(2, 0), "Ind");
  EXPECT_EQ(Grid->Cells(2, 3), "3");
  EXPECT_EQ(Grid->Cells(3, 0), "None");
  EXPECT_EQ(Grid->Cells(3, 3), "r");
  EXPECT_EQ(Grid->Cells(5, 3), "6");
  bool CanEdit = true;
  Form->ExtStringGrid1CanEditCell(Grid, 1, 2, CanEdit);
  EXPECT_FALSE(CanEdit);
  TEditorType Editor = edNormal;
  Form->ExtStringGrid1GetEditorType(Grid, 3, 0, Editor);
  EXPECT_EQ(Editor, edComboList);
}

// A column's role is chosen in its header: the combo lists the role names,
// opens on the header's role, and the role chosen is what "Insert
// topography" reads. The columns without a role have no editor.
TEST_F(Coordinates, RolesAreChosenInTheHeaderCombo) {
  Triples({0, 1, 2, 3});
  Load("0 100\n1 110\n2 120\n3 130\n");
  Form->SetBounds(50, 50, 560, 300);
  Form->Show();
  Application->ProcessMessages();
  auto OpenHeader = [this](Integer ACol) {
    Grid->SetFocus();
    Grid->FocusCell(ACol, 0, true);
    Grid->ShowEditor();
    Application->ProcessMessages();
  };
  TGridCombo* Box = Grid->EditCombo();
  for (Integer ACol : {1, 3, 4}) {
    OpenHeader(ACol);
    ASSERT_TRUE(Box->Visible()) << "column " << ACol;
    arofstrM Items;
    for (Integer I = 0; I < Box->Items()->Count(); ++I) Items.push_back(Box->Items()->Strings(I));
    EXPECT_EQ(Items, Form->RoleNames());
    EXPECT_EQ(Box->Text(), Grid->Cells(ACol, 0));
    Grid->HideControlEditor();
  }
  // Alt for column 4 (the second table column): four steps down from "None".
  OpenHeader(4);
  for (int I = 0; I < 4; ++I) SendKeyStroke(VK_DOWN);
  SendKeyStroke(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_FALSE(Box->Visible());
  EXPECT_EQ(Grid->Cells(4, 0), "Alt");
  EXPECT_EQ(Grid->Cells(4, 1), "100") << "the data stay";
  ASSERT_TRUE(Form->InsertTopography());
  EXPECT_EQ(Form->FTriples[2].Altitude, 120);

  for (Integer ACol : {0, 2}) {
    OpenHeader(ACol);
    EXPECT_FALSE(Box->Visible()) << "column " << ACol;
    EXPECT_FALSE(Grid->EditorMode()) << "column " << ACol;
  }
}

TEST_F(Coordinates, KnotsInterpolateLinearlyUpToFiveAndBySplineFromSix) {
  // Altitudes x^2 at the table's positions; the triple at 2.5 has no row.
  // Linear interpolation gives 6.5 there; the spline through x^2 gives 6.25.
  const struct {
    Integer Knots;
    Double Expected;
  } Cases[] = {{5, 6.5}, {6, 6.25}};
  for (const auto& C : Cases) {
    std::string Table;
    for (Integer K = C.Knots - 1; K >= 0; --K)  // rows in reverse order
      Table += std::to_string(K) + " " + std::to_string(K * K) + "\n";
    Triples({3, 2.5, 0, 4, 1, 2, 5});
    Load(Table);
    Grid->SetCells(3, 0, "X");
    Grid->SetCells(4, 0, "Alt");
    ASSERT_TRUE(Form->InsertTopography()) << C.Knots;
    EXPECT_NEAR(Form->FTriples[1].Altitude, C.Expected, 1e-9) << C.Knots << " knots";
    EXPECT_EQ(Form->FTriples[0].Altitude, 9);
    EXPECT_EQ(Form->FTriples[0].NewPosition, 3);
  }
}

TEST_F(Coordinates, TheNearestKeyWinsAndEqualPositionsMerge) {
  // 1000: rows 1001 and 1004 both lie within 1 %; 2000 matches 2019 (0.95 %),
  // 3000 not 3031 (1.03 %).
  Triples({1000, 2000, 3000, 4000, 4000, 3500});
  Load("1001 10 1\n1004 20 2\n2019 30 3\n3031 40 4\n4000 50 5\n");
  Grid->SetCells(3, 0, "oldX");
  Grid->SetCells(4, 0, "Alt");
  Grid->SetCells(5, 0, "newX");
  ASSERT_TRUE(Form->InsertTopography());
  EXPECT_EQ(Form->FTriples[0].Altitude, 10);
  EXPECT_EQ(Form->FTriples[0].NewPosition, 1);
  EXPECT_EQ(Form->FTriples[1].Altitude, 30);
  // Three distinct knots (1000, 2000, 4000 twice): linear between 2000 and 4000.
  EXPECT_DOUBLE_EQ(Form->FTriples[2].Altitude, 40);
  EXPECT_EQ(Form->FTriples[2].NewPosition, NoDataValue);
  EXPECT_DOUBLE_EQ(Form->FTriples[5].Altitude, 45);
}

TEST_F(Coordinates, WithoutAnAltitudeColumnOrKnotsNothingIsDoneAndReplaceModeRebuilds) {
  Triples({1, 2});
  Load("1 5\n2 6\n3 7\n");
  Grid->SetCells(3, 0, "X");
  EXPECT_FALSE(Form->InsertTopography());
  Grid->SetCells(4, 0, "Alt");
  EXPECT_FALSE(Form->InsertTopography()) << "two knots are too few";
  Form->SpeedButton2Click(nullptr);
  EXPECT_NE(Form->ModalResult(), mrOk);

  Form->FReplaceMode = 1;
  Triples({100});
  Load("1 5\n2 6\n3 7\n");
  Grid->SetCells(3, 0, "newX");
  Grid->SetCells(4, 0, "Alt");
  Form->SpeedButton2Click(nullptr);
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Form->Replaced(), 1);
  ASSERT_EQ(Form->FTriples.size(), 3u);
  EXPECT_EQ(Form->FTriples[2].Altitude, 7);
  EXPECT_EQ(Form->FTriples[2].Key, 3);
}

}  // namespace
