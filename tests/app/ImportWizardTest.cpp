// The import wizard: tables into its grid, roles and units, the survey data
// file it writes (coordinates converted to UTM, names numbered, rows left
// out with a reason), and "Import text/excel" in the main window end to end.
#include "app/expdata.h"
#include "app/Unit1.h"
#include "grid/control/ExtGrid.h"
#include "grid/editors/GridEditControls.h"
#include "survey/Supermath2d.h"
#include "views/plangraphs/Graph112.h"
#include "views/lineeditor/schem.h"

#include "platform/controls/DialogAnswers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextFile.h"

#include "tests/app/AppTestSupport.h"
#include "tests/support/NumericLocale.h"
#include "tests/support/Restore.h"
#include "tests/support/TempFiles.h"

#include "platform/controls/WinApi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>

namespace {

std::string WriteTable(const std::string& Name, const std::string& Text) {
  const std::string Path = TestTempFolder("import") + "/" + Name;
  std::ofstream(Path, std::ios::binary) << Text;
  return Path;
}

// The rows of a written file, each split into its words.
std::vector<std::vector<std::string>> FileRows(const std::string& Path) {
  std::vector<std::vector<std::string>> Rows;
  std::ifstream In(Path);
  std::string Line;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    const arofstrM Words = TextToStringArray(Line, 0);
    Rows.emplace_back(Words.begin(), Words.end());
  }
  return Rows;
}

std::string FileText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

Double Number(const std::string& S) {
  Double V = 0;
  std::from_chars(S.data(), S.data() + S.size(), V);
  return V;
}

class ImportWizard : public ::testing::Test {
protected:
  void SetUp() override {
    StartUnitsOnce();
    ClearDialogAnswers();
    Wizard.reset(CreateForm<Texpdfrm>(nullptr));
    Out = TestTempFolder("import") + "/tmp.dat";
    std::filesystem::remove(Out);
  }
  void TearDown() override { ClearDialogAnswers(); }

  TExtStringGrid* Grid() const { return Wizard->ExtStringGrid1; }
  // Gives column ACol a role and unit as the drop-down lists do.
  void Role(Integer ACol, const std::string& RoleName, const std::string& Unit = {}) {
    Wizard->Choose(ACol, Texpdfrm::RoleRow, RoleName);
    if (!Unit.empty()) Wizard->Choose(ACol, Texpdfrm::UnitRow, Unit);
  }

  std::unique_ptr<Texpdfrm> Wizard;
  std::string Out;
  TRestore<Integer> KeepZone{UtmZone};
};

TEST_F(ImportWizard, TextTablesSplitIntoColumns) {
  const struct {
    const char* Text;
    std::vector<std::vector<std::string>> Rows;  // data rows from column 1
    Integer Start = 2;                           // the first row with a number: headers are no data
  } Cases[] = {
      {"1,2,3\n", {{"1", "2", "3"}}},
      {"x y\n1 2\n\n3\t4 5\n", {{"x", "y"}, {"1", "2"}, {"3", "4", "5"}}, 3},  // header shown, blank line dropped
      {"1,5;2,5\r\n\"L1\";7\r\n", {{"1,5", "2,5"}, {"L1", "7"}}},             // ";" tables, quotes dropped
      {"Line East\nNorth Value\nL1 7\n", {{"Line", "East"}, {"North", "Value"}, {"L1", "7"}}, 4},
      {"5\n6\n7\n", {}},                                                      // one word a line: no rows
      {"no numbers here\n", {}},
      {"x y\r1 2\r3 4\r\r\n5 6", {{"x", "y"}, {"1", "2"}, {"3", "4"}, {"5", "6"}}, 3},  // lone CR line ends
      // An empty cell keeps its column: the cells after it stay in theirs.
      {";7;1,5;;4\r\n", {{"", "7", "1,5", "", "4"}}},
      {"a\tb\tc\n1\t\t3\n4\t5\t6\n", {{"a", "b", "c"}, {"1", "", "3"}, {"4", "5", "6"}}, 3},
      {"1,,3\n4,5,6\n", {{"1", "", "3"}, {"4", "5", "6"}}},
      // Tabs that only align columns, as blanks do.
      {"1\t\t2\n3\t4\n", {{"1", "2"}, {"3", "4"}}},
      // A cell holding a blank is one cell; decimal commas between blanks stay.
      {"1,GCP,5,6\n3,TREE 7,5,6\n", {{"1", "GCP", "5", "6"}, {"3", "TREE 7", "5", "6"}}},
      {"1;MH 12; 5,5 ;6\n", {{"1", "MH 12", "5,5", "6"}}},
      {"1,5 2,5\n3,5 4,5\n", {{"1,5", "2,5"}, {"3,5", "4,5"}}},
      {"\"a,b\",1,2\n", {{"a,b", "1", "2"}}},
      // A line splits only at the table's separator: a ";" in a note of a
      // comma or tab table, quoted or not, is text.
      {"1,0,5,ok\n1,10,6,\"re-measured; see log\"\n1,20,7,re-measured;twice\n",
       {{"1", "0", "5", "ok"}, {"1", "10", "6", "re-measured; see log"}, {"1", "20", "7", "re-measured;twice"}}},
      {"1\t0\t5\tok\n1\t10\t6\tre-measured; see log\n1\t20\t7\tre;twice\n",
       {{"1", "0", "5", "ok"}, {"1", "10", "6", "re-measured; see log"}, {"1", "20", "7", "re;twice"}}},
      // A blank after each comma, and an empty cell so written.
      {"1, 1, 500010.0, 5800100.0\n1, 2, , 5800100.0\n",
       {{"1", "1", "500010.0", "5800100.0"}, {"1", "2", "", "5800100.0"}}},
  };
  for (const auto& C : Cases) {
    Wizard->LoadTextTable(WriteTable("t.txt", C.Text));
    if (C.Rows.empty()) {
      EXPECT_EQ(Grid()->RowCount(), 2) << C.Text;
      continue;
    }
    EXPECT_EQ(Grid()->Cells(0, 0), "Type");
    EXPECT_EQ(Grid()->Cells(0, 1), "Units");
    EXPECT_EQ(Wizard->StartRow(), C.Start) << C.Text;
    EXPECT_EQ(Wizard->EndRow(), 1 + Integer(C.Rows.size())) << C.Text;
    for (size_t R = 0; R < C.Rows.size(); ++R) {
      EXPECT_EQ(Grid()->Cells(0, Integer(R) + 2), std::to_string(R + 1));
      for (size_t W = 0; W < C.Rows[R].size(); ++W)
        EXPECT_EQ(Grid()->Cells(Integer(W) + 1, Integer(R) + 2), C.Rows[R][W]) << C.Text << " row " << R;
    }
    for (Integer Col = 1; Col < Grid()->ColCount(); ++Col) EXPECT_EQ(Grid()->Cells(Col, 0), "None");
  }
}

TEST_F(ImportWizard, ALineOfMoreWordsThanTheGridTakesIsRefusedNamingIt) {
  std::string Text = "1 2\n";
  for (Integer I = 0; I < 20000; ++I) Text += "7 ";
  Text += "\n";
  const std::string File = WriteTable("wide.txt", Text);
  try {
    Wizard->LoadTextTable(File);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_NE(E.Message().find(File + ", line 2: 20000 words; the import takes at most 16384 columns"),
              std::string::npos)
        << E.Message();
  }
}

TEST_F(ImportWizard, RolesOfferTheirUnitsAndEditOnlyWhereMeaningful) {
  Wizard->LoadTextTable(WriteTable("t.txt", "1 2 3\n"));
  Integer Selected = 0;
  EXPECT_EQ(Wizard->ChoicesFor(1, 0, Selected).size(), 8u);
  EXPECT_EQ(Selected, 0);  // "None"
  EXPECT_TRUE(Wizard->ChoicesFor(1, 1, Selected).empty());
  bool CanEdit = true;
  Wizard->ExtStringGrid1CanEditCell(nullptr, 1, 1, CanEdit);  // unit of a "None" column
  EXPECT_FALSE(CanEdit);
  Role(1, "X/Longitude");
  EXPECT_EQ(Grid()->Cells(1, 1), "m");  // the role's first unit
  Wizard->ExtStringGrid1CanEditCell(nullptr, 1, 1, CanEdit);
  EXPECT_TRUE(CanEdit);
  Wizard->ExtStringGrid1CanEditCell(nullptr, 2, 1, CanEdit);  // data rows are not edited
  EXPECT_FALSE(CanEdit);
  EXPECT_EQ(Wizard->ChoicesFor(1, 1, Selected), (std::vector<std::string>{"m", "km", "ft", "radian", "degree"}));
  EXPECT_EQ(Selected, 0);
  Role(1, "None");
  EXPECT_EQ(Grid()->Cells(1, 1), "");
  // A unit the role does not offer is refused.
  std::string Text = "furlong";
  bool Valid = true;
  Role(2, "Z");
  Wizard->ExtStringGrid1CellValidate(nullptr, 2, 1, Text, Valid);
  EXPECT_FALSE(Valid);
  EXPECT_EQ(Grid()->Cells(2, 1), "m");
}

TEST_F(ImportWizard, RolesAndUnitsArePickedFromTheGridsDropDownLists) {
  Wizard->LoadTextTable(WriteTable("t.txt", "37.5 55 10\n"));
  Wizard->Show();
  Application->ProcessMessages();
  TExtStringGrid* G = Grid();
  auto Pick = [G](Integer ACol, Integer ARow, Integer Item) {
    G->SetFocus();
    G->FocusCell(ACol, ARow, true);
    G->ShowEditor();
    Application->ProcessMessages();
    TGridCombo* C = G->EditCombo();
    EXPECT_TRUE(C->Visible());
    std::vector<std::string> Items;
    for (Integer I = 0; I < C->Items()->Count(); ++I) Items.push_back(C->Items()->Strings(I));
    C->SetItemIndex(Item);
    G->HideControlEditor();
    return Items;
  };
  // Picked with the keyboard in the open list: the unit comes with the role
  // at once, before the list's cell is left.
  G->SetFocus();
  G->FocusCell(2, 0, true);
  G->ShowEditor();
  Application->ProcessMessages();
  ASSERT_TRUE(G->EditCombo()->Visible());
  G->EditCombo()->SetFocus();
  SendKeyStroke(VK_DOWN);
  SendKeyStroke(VK_DOWN);
  ASSERT_TRUE(G->EditCombo()->Visible());
  EXPECT_EQ(G->Cells(2, 0), "X/Longitude");
  EXPECT_EQ(G->Cells(2, 1), "m");
  // The grid's hint (shown in its own window) does not cover the open list.
  auto HintShown = [] {
    for (HWND W : GetTopLevelWindows())
      if (auto* H = dynamic_cast<THintWindow*>(FindControl(W)); H && H->Visible()) return true;
    return false;
  };
  const TPoint Over = G->ClientToScreen({G->ColWidths(0) + 10, G->RowHeights(0) * 3});
  Application->ActivateHint(Over);
  ASSERT_TRUE(HintShown());
  G->EditCombo()->SetDroppedDown(true);
  EXPECT_FALSE(HintShown());
  Application->ActivateHint(Over);
  EXPECT_FALSE(HintShown());
  G->EditCombo()->SetDroppedDown(false);
  G->HideControlEditor();
  EXPECT_EQ(Pick(1, 0, 2).size(), 8u);  // the roles
  EXPECT_EQ(G->Cells(1, 0), "X/Longitude");
  EXPECT_EQ(G->Cells(1, 1), "m");  // the role's first unit came with it
  EXPECT_EQ(Pick(1, 1, 4), (std::vector<std::string>{"m", "km", "ft", "radian", "degree"}));
  EXPECT_EQ(G->Cells(1, 1), "degree");
  Wizard->Hide();
}

// A column of heights given the role "Z" comes out negated (Z is a depth):
// the hint over the cells where roles are chosen says so; elsewhere the
// grid's own hint stands.
TEST_F(ImportWizard, TheRoleCellsHintSaysThatZIsWrittenAsElevationMinusZ) {
  Wizard->LoadTextTable(WriteTable("t.txt", "x y z value\n1 2 12.5 3\n"));
  TExtStringGrid* G = Grid();
  auto HintAt = [G](Integer ACol, Integer ARow) {
    const TRect R = G->CellRect(ACol, ARow);
    THintInfo Info;
    Info.CursorPos = {R.Left + 3, R.Top + 3};
    std::string Text = G->Hint();
    G->HintForCell(Text, Info);
    return Text;
  };
  const std::string Said = "Select column headers  in first row\rZ is a depth (positive downwards): it is written as "
                           "the elevation -Z";
  EXPECT_EQ(HintAt(1, Texpdfrm::RoleRow), Said);
  Role(3, "Z", "m");
  EXPECT_EQ(HintAt(3, Texpdfrm::RoleRow), Said);
  EXPECT_EQ(HintAt(3, Texpdfrm::UnitRow), "Select column headers  in first row");
  EXPECT_EQ(HintAt(3, Texpdfrm::FirstDataRow + 1), "Select column headers  in first row");
  // What the hint says is what is written.
  Role(1, "X/Longitude", "m");
  Role(2, "Y/Latitude", "m");
  Role(4, "data");
  Wizard->SetStartRow(Texpdfrm::FirstDataRow + 1);
  ASSERT_TRUE(Wizard->WriteDataFile(Out)) << Wizard->WriteNotes();
  EXPECT_EQ(FileRows(Out)[1][2], "-12.5");
}

// A unit list left open in the wizard belongs to that table: the next
// table opens without it.
TEST_F(ImportWizard, ANewTableClosesAListLeftOpen) {
  Wizard->LoadTextTable(WriteTable("first.txt", "37.5 55 10\n"));
  Wizard->Show();
  Application->ProcessMessages();
  TExtStringGrid* G = Grid();
  Role(1, "X/Longitude", "m");
  G->SetFocus();
  G->FocusCell(1, 1, true);
  G->ShowEditor();
  Application->ProcessMessages();
  ASSERT_TRUE(G->EditCombo()->Visible());
  Wizard->Hide();
  Wizard->LoadTextTable(WriteTable("second.txt", "1 2 3\n4 5 6\n"));
  Wizard->Show();
  Application->ProcessMessages();
  EXPECT_FALSE(G->EditCombo()->Visible());
  EXPECT_FALSE(G->EditorMode());
  EXPECT_EQ(G->Cells(1, 1), "");
  Wizard->Hide();
}

TEST_F(ImportWizard, DegreesReadAsDecimalOrSexagesimal) {
  const struct {
    const char* Text;
    Double Degrees;
  } Cases[] = {
      {"55.5", 55.5},          {"55,5", 55.5},
      {"55:30:0", 55.5},       {"37:15:0", 37.25},
      {"55:30:15.5", 55 + 30 / 60.0 + 15.5 / 3600},  // dots are decimals once ":" separates
      {"55.30.15", 55 + 30 / 60.0 + 15 / 3600.0},    // without ":" the first two dots separate
      {"-0:07:39", -(7 / 60.0 + 39 / 3600.0)},       // the sign of a zero degree
      {"0:07:39", 7 / 60.0 + 39 / 3600.0},
      {"-12:30:00", -12.5},    {"abc", NoDataValue},
      {"55:30", NoDataValue},  {"1:2:3:4", NoDataValue},
  };
  for (const auto& C : Cases) EXPECT_NEAR(DegreesFromText(C.Text), C.Degrees, 1e-12) << C.Text;
}

TEST_F(ImportWizard, GeographicPointsProjectLikeTheLineEditor) {
  // Independent reference values (the line editor's tests), within 1 cm.
  const struct {
    const char *Lat, *Lon;
    Double E, N;
    Integer Zone;
  } Cases[] = {{"55.75", "37.62", 413380.720, 6179118.147, 37},
               {"-33.9", "18.4", 259583.222, 6245888.045, -34},
               {"60", "10.5", 583661.747, 6652359.683, 32}};
  for (const auto& C : Cases) {
    UtmZone = -10000;
    Double E, N;
    ConvertCoordinates(C.Lat, C.Lon, CoordDegree, E, N);
    EXPECT_NEAR(E, C.E, 0.01) << C.Lat;
    EXPECT_NEAR(N, C.N, 0.01) << C.Lat;
    EXPECT_EQ(UtmZone, C.Zone);
    // Radians give the same metres (no factor).
    UtmZone = -10000;
    Double ER, NR;
    ConvertCoordinates(ExactNumberText(Number(C.Lat) * std::numbers::pi / 180),
                       ExactNumberText(Number(C.Lon) * std::numbers::pi / 180), CoordRadian, ER, NR);
    EXPECT_NEAR(ER, E, 0.01);
    EXPECT_NEAR(NR, N, 0.01);
  }
  // 55 N 37.5 E chooses zone 37; a later point keeps zone and hemisphere.
  UtmZone = -10000;
  Double E, N;
  ConvertCoordinates("55", "37.5", CoordDegree, E, N);
  EXPECT_EQ(UtmZone, 37);
  ConvertCoordinates("55", "42.1", CoordDegree, E, N);
  EXPECT_EQ(UtmZone, 37);
  EXPECT_GT(E, 690000);  // east of zone 37's edge, still in its frame (zone 38 gives about 300 km)
  // Outside the projection's latitudes: no point, zone untouched.
  ConvertCoordinates("91", "10", CoordDegree, E, N);
  EXPECT_EQ(E, NoDataValue);
  ConvertCoordinates("-85", "10", CoordDegree, E, N);
  EXPECT_EQ(N, NoDataValue);
  EXPECT_EQ(UtmZone, 37);
}

TEST_F(ImportWizard, WritesTheMarkedRowsAsUserData) {
  Wizard->LoadTextTable(WriteTable("t.txt",
                                   "line x y z value\n"
                                   "7 100 200 12.5 0.0123456\n"
                                   "7 0.5 2 1 1e-20\n"
                                   "8 3 4 x 33\n"));
  Role(1, "line");
  Role(2, "X/Longitude", "km");
  Role(3, "Y/Latitude", "km");
  Role(4, "Z", "ft");
  Role(5, "data", "log");
  Wizard->SetStartRow(3);  // below the header line
  UtmZone = 36;
  ASSERT_TRUE(Wizard->WriteDataFile(Out)) << Wizard->WriteNotes();
  EXPECT_EQ(UtmZone, 36);  // nothing converted: the zone stays
  const auto Rows = FileRows(Out);
  ASSERT_EQ(Rows.size(), 4u);
  EXPECT_EQ(Rows[0], (std::vector<std::string>{"line", "east", "north", "elevation", "data_user"}));
  EXPECT_EQ(Rows[1], (std::vector<std::string>{"7", "100000", "200000", "-3.81", "0.0123456"}));
  EXPECT_EQ(Rows[2][4], "1e-20");
  EXPECT_EQ(Number(Rows[2][4]), 1e-20);  // every value reads back exactly
  EXPECT_EQ(Rows[2][1], "500");
  EXPECT_EQ(Rows[3][3], "0");  // a Z that is no number, and said
  EXPECT_EQ(Wizard->WriteNotes(), "1 row has no elevation (an empty cell or no number): written as 0, the first in table row 4.\n");
}

// An empty cell moved every later cell of its row a column left: a row
// without its northing was written at the elevation's place, with the next
// column's value; a row ending in a text column was left out as having no
// value. Each empty cell now counts for its own column's role.
TEST_F(ImportWizard, AnEmptyCellCountsForItsOwnColumn) {
  Wizard->LoadTextTable(std::string(SURVEY_TEST_DATA) + "/import/empty-cells.csv");
  for (const auto& [Col, Name] : {std::pair{1, "line"}, {2, "station"}, {3, "X/Longitude"}, {4, "Y/Latitude"},
                                  {5, "Z"}, {6, "data"}})
    Role(Col, Name);
  ASSERT_EQ(Wizard->StartRow(), 3);
  ASSERT_TRUE(Wizard->WriteDataFile(Out)) << Wizard->WriteNotes();
  const auto Rows = FileRows(Out);
  ASSERT_EQ(Rows.size(), 10u);  // the header and 9 of the 10 stations
  const std::vector<std::string> Five = {"1", "5", "500050", "5800100", "0", "55"};
  const std::vector<std::string> Eight = {"1", "8", "500080", "5800100", "-128", "58"};
  EXPECT_EQ(Rows[5], Five);   // no elevation: 0, as the file takes it
  EXPECT_EQ(Rows[7], Eight);  // station 7, without its northing, is left out
  EXPECT_EQ(Wizard->WriteNotes(),
            "1 row left out (X or Y is empty or no number), the first in table row 8.\n"
            "1 row has no elevation (an empty cell or no number): written as 0, the first in table row 6.\n");
  // The written file's lines by their table rows: the header, then rows 2..11 without row 8.
  EXPECT_EQ(Wizard->WrittenRows(), (std::vector<Integer>{0, 2, 3, 4, 5, 6, 7, 9, 10, 11}));

  // A row ending in a text column, with an empty elevation: written.
  Wizard->LoadTextTable(WriteTable("t.csv", "line;x;y;z;value;note\n1;10;20;;5,5;ok\n1;11;21;3;;ok\n"));
  for (const auto& [Col, Name] : {std::pair{1, "line"}, {2, "X/Longitude"}, {3, "Y/Latitude"}, {4, "Z"}, {5, "data"}})
    Role(Col, Name);
  ASSERT_TRUE(Wizard->WriteDataFile(Out)) << Wizard->WriteNotes();
  const std::vector<std::string> First = {"1", "10", "20", "0", "5.5"};
  ASSERT_EQ(FileRows(Out).size(), 2u);
  EXPECT_EQ(FileRows(Out)[1], First);
  EXPECT_NE(Wizard->WriteNotes().find("1 row left out (the data value is empty or no number), the first in table row 3"),
            std::string::npos)
      << Wizard->WriteNotes();
}

// A ";" in a note cell of a comma table split its row there: the row was
// left out or skipped for a wrong reason, and the broken cells renumbered
// every station by first appearance. A tab table did the same.
TEST_F(ImportWizard, ASeparatorInsideANoteIsText) {
  const std::string Comma = std::string(SURVEY_TEST_DATA) + "/import/semicolon-in-note.csv";
  std::string Tabs = FileText(Comma);
  std::replace(Tabs.begin(), Tabs.end(), ',', '\t');
  Tabs.erase(std::remove(Tabs.begin(), Tabs.end(), '"'), Tabs.end());
  for (const std::string& Table : {Comma, WriteTable("note.txt", Tabs)}) {
    SCOPED_TRACE(Table);
    Wizard->LoadTextTable(Table);
    EXPECT_EQ(Grid()->Cells(7, 4), "re-measured; see log");
    EXPECT_EQ(Grid()->Cells(7, 5), "re-measured;twice");
    for (const auto& [Col, Name] : {std::pair{1, "line"}, {2, "station"}, {3, "X/Longitude"}, {4, "Y/Latitude"},
                                    {5, "Z"}, {6, "data"}})
      Role(Col, Name);
    ASSERT_TRUE(Wizard->WriteDataFile(Out)) << Wizard->WriteNotes();
    EXPECT_EQ(Wizard->WriteNotes(), "");
    const auto Rows = FileRows(Out);
    ASSERT_EQ(Rows.size(), 5u);
    const char* Stations[] = {"0", "10", "20", "30"};
    for (size_t R = 1; R < Rows.size(); ++R) {
      ASSERT_EQ(Rows[R].size(), 6u);
      EXPECT_EQ(Rows[R][0], "1");
      EXPECT_EQ(Rows[R][1], Stations[R - 1]);
      EXPECT_EQ(Number(Rows[R][2]), 500000.25 + 10.0 * Double(R - 1));
    }
    EXPECT_EQ(Rows[2][5], "13.5");
  }
}

// One station that is no number among numbered ones renumbered every
// station by first appearance: line 1, walked back 20, 10, 0, was written
// 1, 2, 3. The numbers stay; the word is written empty, which the survey
// reader puts at the end of its line, and said.
TEST_F(ImportWizard, AStationThatIsNoNumberKeepsTheOthersNumbers) {
  Wizard->LoadTextTable(std::string(SURVEY_TEST_DATA) + "/import/station-word.csv");
  for (const auto& [Col, Name] : {std::pair{1, "line"}, {2, "station"}, {3, "X/Longitude"}, {4, "Y/Latitude"},
                                  {5, "data"}})
    Role(Col, Name);
  ASSERT_TRUE(Wizard->WriteDataFile(Out)) << Wizard->WriteNotes();
  const auto Rows = FileRows(Out);
  ASSERT_EQ(Rows.size(), 8u);
  const char* Stations[] = {"20", "10", "0", "0", "10", "20", "*"};
  for (size_t R = 1; R < Rows.size(); ++R) EXPECT_EQ(Rows[R][1], Stations[R - 1]) << "row " << R;
  EXPECT_EQ(Wizard->WriteNotes(), "1 row has a station that is no number among numbered ones (\"NaN\"): written "
                                  "empty, the other stations keep their numbers, the first in table row 8.\n");
  // A column of names only is still numbered by first appearance.
  Wizard->LoadTextTable(WriteTable("names.csv", "1;A;5;6;7\n1;B;5;7;8\n"));
  for (const auto& [Col, Name] : {std::pair{1, "line"}, {2, "station"}, {3, "X/Longitude"}, {4, "Y/Latitude"},
                                  {5, "data"}})
    Role(Col, Name);
  ASSERT_TRUE(Wizard->WriteDataFile(Out)) << Wizard->WriteNotes();
  EXPECT_EQ(FileRows(Out)[2][1], "2");
  EXPECT_NE(Wizard->WriteNotes().find("Station names are not all numbers"), std::string::npos);
}

// A unit written in a cell, joined or apart, is its number's: the column's
// own unit reads, any other leaves X and Y out or Z unread, and is said.
TEST_F(ImportWizard, AUnitInACellMustBeItsColumns) {
  Wizard->LoadTextTable(WriteTable("units.csv", "1;500010 m;5800100m;100 m;5\n"
                                                "1;500020 ft;5800100;101ft;6\n"
                                                "1;500030;5800100 metres;102 cm;7\n"));
  for (const auto& [Col, Name] : {std::pair{1, "line"}, {2, "X/Longitude"}, {3, "Y/Latitude"}, {4, "Z"}, {5, "data"}})
    Role(Col, Name);
  ASSERT_TRUE(Wizard->WriteDataFile(Out)) << Wizard->WriteNotes();
  auto Rows = FileRows(Out);
  ASSERT_EQ(Rows.size(), 3u);
  EXPECT_EQ(Rows[1], (std::vector<std::string>{"1", "500010", "5800100", "-100", "5"}));
  EXPECT_EQ(Rows[2], (std::vector<std::string>{"1", "500030", "5800100", "0", "7"}));
  EXPECT_EQ(Wizard->WriteNotes(),
            "1 row left out (X or Y is written in another unit than its column's), the first in table row 2.\n"
            "1 row has an elevation written in another unit than its column's: written as 0, the first in table row 3.\n");
  // Feet, spelt as they may be, in a column of feet.
  Wizard->LoadTextTable(WriteTable("feet.csv", "1;10;20;100ft;5\n1;11;21;7 Feet;6\n"));
  for (const auto& [Col, Name] : {std::pair{1, "line"}, {2, "X/Longitude"}, {3, "Y/Latitude"}, {5, "data"}})
    Role(Col, Name);
  Role(4, "Z", "ft");
  ASSERT_TRUE(Wizard->WriteDataFile(Out)) << Wizard->WriteNotes();
  EXPECT_EQ(Wizard->WriteNotes(), "");
  Rows = FileRows(Out);
  ASSERT_EQ(Rows.size(), 3u);
  EXPECT_DOUBLE_EQ(Number(Rows[1][3]), -30.48);
  EXPECT_DOUBLE_EQ(Number(Rows[2][3]), -2.1336);
}

// The survey reader names a line of the file the wizard wrote; the user
// knows the rows of the table.
TEST_F(ImportWizard, ReaderNotesNameTheTablesRows) {
  const std::vector<Integer> Rows = {0, 5, 6, 151};
  const struct {
    const char* Notes;
    const char* Said;
  } Cases[] = {
      {"1 row with a value of 0 was not read (first: line 4).", "1 row with a value of 0 was not read (first: table row 151)."},
      {"Line 3 (\"x\") holds 2 numbers.\nThe text ends at a Ctrl+Z in line 2: what follows",
       "Table row 6 (\"x\") holds 2 numbers.\nThe text ends at a Ctrl+Z in table row 5: what follows"},
      // Not a line of the file: the header, a line past the file, a survey line's name, a longer number.
      {"(first: line 1) (first: line 5) the line 2 (first: line 44)", "(first: line 1) (first: line 5) the line 2 (first: line 44)"},
      {"(first: line 4x) in line", "(first: line 4x) in line"},
  };
  for (const auto& C : Cases) EXPECT_EQ(NotesInTableRows(C.Notes, Rows), C.Said) << C.Notes;
}

// Only one sheet of a workbook is read: the user hears of the others that
// hold cells, and a table loaded after it says nothing of them.
TEST_F(ImportWizard, AWorkbooksOtherSheetsAreSaidToBeLeftUnread) {
  Wizard->LoadWorkbook(std::string(SURVEY_TEST_DATA) + "/workbooks/table.xlsx");
  Role(1, "X/Longitude");
  Role(2, "Y/Latitude");
  Role(5, "data");  // no number in it: nothing is written, and the notes say why
  EXPECT_FALSE(Wizard->WriteDataFile(Out));
  EXPECT_NE(Wizard->WriteNotes().find("Only the sheet \"Data\" was read; the sheet \"Second\" was left unread.\n"),
            std::string::npos)
      << Wizard->WriteNotes();
  Wizard->LoadTextTable(WriteTable("t.txt", "1 2 3\n"));
  Role(1, "X/Longitude");
  Role(2, "Y/Latitude");
  Role(3, "data");
  ASSERT_TRUE(Wizard->WriteDataFile(Out));
  EXPECT_EQ(Wizard->WriteNotes(), "");
}

TEST_F(ImportWizard, RefusesWithoutRequiredColumnsAndWritesNothing) {
  Wizard->LoadTextTable(WriteTable("t.txt", "1 2 3\n4 5 6\n"));
  Role(1, "X/Longitude");
  Role(2, "Y/Latitude", "km");
  Role(3, "data");
  UtmZone = 12;
  EXPECT_FALSE(Wizard->WriteDataFile(Out));  // m against km
  EXPECT_NE(Wizard->WriteNotes().find("different units"), std::string::npos);
  Role(2, "Y/Latitude", "m");
  Role(3, "None");
  EXPECT_FALSE(Wizard->WriteDataFile(Out));
  EXPECT_NE(Wizard->WriteNotes().find("no \"data\" column"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Out));
  EXPECT_EQ(UtmZone, 12);
}

TEST_F(ImportWizard, RowsLeftOutAreCountedAndNoUsableRowWritesNothing) {
  Wizard->LoadTextTable(WriteTable("t.txt",
                                   "37.5 55 10\n"
                                   "37.5 95 11\n"    // latitude beyond the pole
                                   "37.5 55 n/a\n"   // no data value
                                   "37.5 55:1:0 12\n"));
  Role(1, "X/Longitude", "degree");
  Role(2, "Y/Latitude", "degree");
  Role(3, "data");
  ASSERT_TRUE(Wizard->WriteDataFile(Out));
  EXPECT_EQ(FileRows(Out).size(), 3u);
  EXPECT_EQ(UtmZone, 37);
  EXPECT_NE(Wizard->WriteNotes().find("1 row left out (no latitude"), std::string::npos) << Wizard->WriteNotes();
  EXPECT_NE(Wizard->WriteNotes().find("first in table row 2"), std::string::npos) << Wizard->WriteNotes();
  EXPECT_NE(Wizard->WriteNotes().find("1 row left out (the data value"), std::string::npos);

  // Only unusable rows: no file, and the zone as it was.
  std::filesystem::remove(Out);
  Wizard->SetStartRow(3);
  Wizard->SetEndRow(4);
  UtmZone = 5;
  EXPECT_FALSE(Wizard->WriteDataFile(Out));
  EXPECT_FALSE(std::filesystem::exists(Out));
  EXPECT_EQ(UtmZone, 5);
  EXPECT_NE(Wizard->WriteNotes().find("Nothing was written"), std::string::npos);
}

TEST_F(ImportWizard, NamesWithBlanksAreNumberedAndAFailedWriteKeepsTheZone) {
  Wizard->LoadTextTable(WriteTable("t.txt", "x 37.5 55 10\nx 37.6 55 11\n"));
  Grid()->SetCells(1, 2, "North 1");  // as a workbook cell may hold it
  Grid()->SetCells(1, 3, "");
  Role(1, "line");
  Role(2, "X/Longitude", "degree");
  Role(3, "Y/Latitude", "degree");
  Role(4, "data");
  ASSERT_TRUE(Wizard->WriteDataFile(Out));
  const auto Rows = FileRows(Out);
  ASSERT_EQ(Rows.size(), 3u);
  EXPECT_EQ(Rows[1].size(), 4u);  // every row keeps its field count
  EXPECT_EQ(Rows[1][0], "1");
  EXPECT_EQ(Rows[2][0], "*");
  EXPECT_NE(Wizard->WriteNotes().find("Line names are not all numbers"), std::string::npos);
  // A file that cannot be written: an error naming it, no file, the zone as it was.
  UtmZone = 7;
  const std::string Unwritable = TestTempFolder("import") + "/no such folder/tmp.dat";
  EXPECT_THROW(Wizard->WriteDataFile(Unwritable), Exception);
  EXPECT_FALSE(std::filesystem::exists(Unwritable));
  EXPECT_EQ(UtmZone, 7);
}

// A comma-separated table with fractional coordinates gives the same file
// whatever the C library's numbers are (the pin left out).
TEST_F(ImportWizard, ATextTableReadsTheSameUnderAGermanLocale) {
  const std::string Table = WriteTable("fractions.csv",
                                       "line,x,y,value\n"
                                       "1,0.61,55.75,12.5\n"
                                       "1,0.615,55.7501,0.125\n"
                                       "2,-1.5e-1,3.25,1e-3\n");
  auto Import = [&] {
    Wizard->LoadTextTable(Table);
    Role(1, "line");
    Role(2, "X/Longitude", "km");
    Role(3, "Y/Latitude", "km");
    Role(4, "data", "lin");
    Wizard->SetStartRow(3);
    EXPECT_TRUE(Wizard->WriteDataFile(Out)) << Wizard->WriteNotes();
    return FileText(Out);
  };
  const std::string Plain = Import();
  const auto Rows = FileRows(Out);
  ASSERT_EQ(Rows.size(), 4u);
  EXPECT_EQ(Rows[2][1], "615");
  EXPECT_DOUBLE_EQ(Number(Rows[2][2]), 55750.1);
  EXPECT_EQ(Rows[3][1], "-150");
  EXPECT_EQ(Number(Rows[2][3]), 0.125);
  for (const char* Name : {"de_DE.UTF-8", "ru_RU.UTF-8"}) {
    TNumericLocale Locale(Name);
    ASSERT_TRUE(Locale.Ok()) << TNumericLocale::Missing(Name);
    EXPECT_EQ(Import(), Plain) << Name;
  }
}

// Main window tests share the forms the program makes.
class ImportCommand : public ImportWizard {
protected:
  void SetUp() override {
    ImportWizard::SetUp();
    ClearShownDialogs();
    Form.reset(CreateForm<TForm1>(nullptr));
    Editor.reset(CreateForm<TFormsurv>(nullptr));
    Formsurv = Editor.get();
    expdfrm = Wizard.get();
  }
  void TearDown() override {
    expdfrm = nullptr;
    Editor.reset();
    Form.reset();
    std::filesystem::remove(Texpdfrm::DataFileName());
    ImportWizard::TearDown();
  }
  Integer LinesShown() const { return Integer(Form->PlanGraphs()->LinePoints().size()); }

  std::unique_ptr<TForm1> Form;
  std::unique_ptr<TFormsurv> Editor;
};

TEST_F(ImportCommand, ATextTableWithNamedLinesBecomesTheSurveyShown) {
  // Line names the survey reader would take for geometry or no line at all.
  const std::string Table = WriteTable("named.txt",
                                       "name pos east north rho\n"
                                       "M1 0 1000 5000 10\nM1 10 1010 5000 11\nM1 20 1020 5000 12\n"
                                       "Lab 0 1000 5100 13\nLab 10 1010 5100 14\nLab 20 1020 5100 15\n"
                                       "L1 0 1000 5200 16\nL1 10 1010 5200 17\nL1 20 1020 5200 18\n");
  QueueDialogAnswer(mrOk, Table);
  TDialogAnswer Roles;
  Roles.Result = mrOk;
  Roles.Action = [this](TObject* Dialog) {
    ASSERT_EQ(Dialog, Wizard.get());
    Role(1, "line");
    Role(2, "station");
    Role(3, "X/Longitude");
    Role(4, "Y/Latitude");
    Role(5, "data");
    Wizard->SetStartRow(3);
  };
  QueueDialogAnswer(Roles);
  Form->Exporttextexcel1Click(nullptr);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_EQ(LinesShown(), 3);
  EXPECT_EQ(Form->SurveyRecords.size(), 9u);
  EXPECT_NE(Form->Caption().find("named.txt"), std::string::npos);
}

TEST_F(ImportCommand, AWorkbookWithGeographicCoordinatesIsShownInUtm) {
  QueueDialogAnswer(mrOk, std::string(SURVEY_TEST_DATA) + "/workbooks/geographic_survey.xlsx");
  TDialogAnswer Roles;
  Roles.Result = mrOk;
  Roles.Action = [this](TObject*) {
    EXPECT_EQ(Grid()->Cells(1, 2), "Line");  // the sheet's first row below the role rows
    Role(1, "line");
    Role(2, "station");
    Role(3, "X/Longitude", "degree");
    Role(4, "Y/Latitude", "degree");
    Role(5, "data", "lin");
    Wizard->SetStartRow(3);
  };
  QueueDialogAnswer(Roles);
  UtmZone = 30;
  Form->Exporttextexcel1Click(nullptr);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  ASSERT_EQ(Form->SurveyRecords.size(), 5u);
  EXPECT_EQ(LinesShown(), 2);
  EXPECT_EQ(UtmZone, 37);
  // Stations 0.0005 degrees of longitude apart at 55.5 N lie about 31.5 m apart.
  const auto Rows = FileRows(Texpdfrm::DataFileName());
  EXPECT_NEAR(Number(Rows[2][2]) - Number(Rows[1][2]), 31.5, 0.2);
  // Every numeric cell of the workbook is taken under a German locale too.
  const std::string Plain = FileText(Texpdfrm::DataFileName());
  TNumericLocale Locale("de_DE.UTF-8");
  ASSERT_TRUE(Locale.Ok()) << TNumericLocale::Missing("de_DE.UTF-8");
  QueueDialogAnswer(mrOk, std::string(SURVEY_TEST_DATA) + "/workbooks/geographic_survey.xlsx");
  QueueDialogAnswer(Roles);
  Form->Exporttextexcel1Click(nullptr);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  ASSERT_EQ(Form->SurveyRecords.size(), 5u);
  EXPECT_EQ(FileText(Texpdfrm::DataFileName()), Plain);
}

// A ";" table with decimal commas and empty cells, as the main window
// imports it, in English and under a German locale: each empty cell stays
// in its column, and the message names the rows of the table.
TEST_F(ImportCommand, ATableWithEmptyCellsIsShownRowByRow) {
  const std::string Table = WriteTable("empty.csv",
                                       "Line;Station;Easting;Northing;Elevation;Value\r\n"
                                       "1;1;500010,00;5800100,00;121,00;51,00\r\n"
                                       "1;2;500020,00;5800100,00;;52,00\r\n"
                                       "1;3;500030,00;;123,00;53,00\r\n"
                                       "1;4;500040,00;5800100,00;124,00;0\r\n"
                                       "1;5;500050,00;5800100,00;125,00;55,00\r\n");
  TDialogAnswer Roles;
  Roles.Result = mrOk;
  Roles.Action = [this](TObject*) {
    for (const auto& [Col, Name] : {std::pair{1, "line"}, {2, "station"}, {3, "X/Longitude"}, {4, "Y/Latitude"},
                                    {5, "Z"}, {6, "data"}})
      Role(Col, Name);
  };
  std::string Plain;
  for (const char* Locale : {"", "de_DE.UTF-8"}) {
    SCOPED_TRACE(Locale);
    std::unique_ptr<TNumericLocale> German;
    if (*Locale) {
      German = std::make_unique<TNumericLocale>(Locale);
      ASSERT_TRUE(German->Ok()) << TNumericLocale::Missing(Locale);
    }
    ClearShownDialogs();
    QueueDialogAnswer(mrOk, Table);
    QueueDialogAnswer(Roles);
    QueueDialogAnswer(mrOk);  // the notes
    Form->Exporttextexcel1Click(nullptr);
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    std::string Said;
    for (const TShownDialog& D : ShownDialogs()) Said += D.Text;
    EXPECT_NE(Said.find("1 row left out (X or Y is empty or no number), the first in table row 4."), std::string::npos)
        << Said;
    EXPECT_NE(Said.find("1 row has no elevation (an empty cell or no number): written as 0, the first in table row 3."),
              std::string::npos)
        << Said;
    // The reader's note on the value 0 names the row of the table, not the line of the file written.
    EXPECT_NE(Said.find("(first: table row 5)"), std::string::npos) << Said;
    EXPECT_EQ(Said.find("line 4"), std::string::npos) << Said;
    EXPECT_EQ(Said.find("line 5"), std::string::npos) << Said;
    ASSERT_GE(Form->SurveyRecords.size(), 3u);
    if (!*Locale) Plain = FileText(Texpdfrm::DataFileName());
    else EXPECT_EQ(FileText(Texpdfrm::DataFileName()), Plain);
  }
}

// A note holding ";" in a comma table, and a station that is no number
// among numbered ones, as the main window imports them, in English and
// under a German locale: every row is shown with its own station number,
// the word station last in its line and said; the survey saved opens to the
// same records, and a second save writes the same bytes.
TEST_F(ImportCommand, NotesWithSeparatorsAndAStationWordKeepTheStationsNumbers) {
  const struct {
    const char* Table;
    std::vector<std::pair<Integer, const char*>> Roles;
    size_t Records;
    // Each record's line, station as the file gave it (NoDataValue: none) and X.
    std::vector<std::array<Double, 3>> Want;
    const char* Said;  // in the message shown ("" when none is)
  } Cases[] = {
      {"semicolon-in-note.csv",
       {{1, "line"}, {2, "station"}, {3, "X/Longitude"}, {4, "Y/Latitude"}, {5, "Z"}, {6, "data"}},
       4,
       {{1, 0, 500000.25}, {1, 10, 500010.25}, {1, 20, 500020.25}, {1, 30, 500030.25}},
       ""},
      {"station-word.csv",
       {{1, "line"}, {2, "station"}, {3, "X/Longitude"}, {4, "Y/Latitude"}, {5, "data"}},
       7,
       {{1, 20, 500020}, {1, 10, 500010}, {1, 0, 500000}, {2, 0, 500000}, {2, 10, 500010}, {2, 20, 500020},
        {2, NoDataValue, 500030}},
       "(\"NaN\"): written empty, the other stations keep their numbers, the first in table row 8."},
  };
  const auto Bytes = [](const std::string& Name) { return FileText(Name); };
  const std::string Saved = TestTempFolder("import") + "/saved.dat";
  for (const char* LocaleName : {"", "de_DE.UTF-8"}) {
    std::unique_ptr<TNumericLocale> German;
    if (*LocaleName) {
      German = std::make_unique<TNumericLocale>(LocaleName);
      ASSERT_TRUE(German->Ok()) << TNumericLocale::Missing(LocaleName);
    }
    for (const auto& C : Cases) {
      SCOPED_TRACE(std::string(C.Table) + " " + LocaleName);
      TDialogAnswer Roles;
      Roles.Result = mrOk;
      Roles.Action = [this, &C](TObject*) {
        for (const auto& [Col, Name] : C.Roles) Role(Col, Name);
      };
      ClearShownDialogs();
      QueueDialogAnswer(mrOk, std::string(SURVEY_TEST_DATA) + "/import/" + C.Table);
      QueueDialogAnswer(Roles);
      if (*C.Said) QueueDialogAnswer(mrOk);  // the notes
      Form->Exporttextexcel1Click(nullptr);
      EXPECT_EQ(PendingDialogAnswers(), 0u);
      std::string Said;
      for (const TShownDialog& D : ShownDialogs()) Said += D.Text;
      if (*C.Said) {
        EXPECT_NE(Said.find(C.Said), std::string::npos) << Said;
        // The reader says where the word station went, by the table's row.
        EXPECT_NE(Said.find("they are put at the end of their line (first: table row 8)"), std::string::npos) << Said;
      }
      ASSERT_EQ(Form->SurveyRecords.size(), C.Records);
      // Records by line and the station the table gave; the word station
      // stands after every number of its line.
      std::vector<std::array<Double, 3>> Got;
      for (size_t I = 0; I < C.Records; ++I) {
        const auto R = Form->SurveyRecords[I];
        Got.push_back({R[Slot::Line], R[Slot::FileStation], R[Slot::East]});
      }
      std::vector<std::array<Double, 3>> Want = C.Want;
      std::sort(Got.begin(), Got.end());
      std::sort(Want.begin(), Want.end());
      EXPECT_EQ(Got, Want);
      for (size_t I = 0; I < C.Records; ++I) {
        const auto R = Form->SurveyRecords[I];
        if (R[Slot::FileStation] != NoDataValue) continue;
        for (size_t J = 0; J < C.Records; ++J) {
          if (Form->SurveyRecords[J][Slot::Line] == R[Slot::Line] && J != I) {
            EXPECT_LT(Form->SurveyRecords[J][Slot::Station], R[Slot::Station]);
          }
        }
      }
      Form->SaveSurveyDataFile(Saved);
      const std::string First = Bytes(Saved);
      ASSERT_TRUE(Form->OpenSurveyFile(Saved));
      ASSERT_EQ(Form->SurveyRecords.size(), C.Records);
      Form->SaveSurveyDataFile(Saved);
      EXPECT_EQ(Bytes(Saved), First);
    }
  }
  std::filesystem::remove(Saved);
}

TEST_F(ImportCommand, AnUnreadableWorkbookOrACancelKeepsTheSurvey) {
  QueueDialogAnswer(mrOk, std::string(SURVEY_TEST_DATA) + "/workbooks/damaged.xlsx");
  QueueDialogAnswer(mrOk);  // the error message
  Form->Exporttextexcel1Click(nullptr);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_TRUE(Form->SurveyRecords.empty());
  QueueDialogAnswer(mrOk, WriteTable("c.txt", "1 2 3\n"));
  QueueDialogAnswer(mrCancel);  // the wizard
  Form->Exporttextexcel1Click(nullptr);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_TRUE(Form->SurveyRecords.empty());
  EXPECT_FALSE(std::filesystem::exists(Texpdfrm::DataFileName()));
}

// The wizard closes as desktop dialogs do, by Escape or its "Cancel", with
// roles chosen and nothing imported: the survey shown stays, no file is
// written. An Escape that ends a cell's edit leaves the wizard open.
TEST_F(ImportCommand, EscapeOrCancelClosesTheWizardWithoutAnImport) {
  for (const bool Key : {true, false}) {
    QueueDialogAnswer(mrOk, WriteTable("e.txt", "1 2 3\n4 5 6\n"));
    TDialogAnswer Wizard;
    Wizard.Result = mrOk;  // taken only if nothing closed it
    Wizard.Action = [this, Key](TObject*) {
      Role(1, "X/Longitude");
      Role(2, "Y/Latitude");
      Role(3, "data");
      if (!Key) {
        this->Wizard->SpeedButton4->Click();
        return;
      }
      // The role's list open in its cell: the first Escape closes the list.
      Grid()->SetFocus();
      Grid()->FocusCell(1, 0, true);
      Grid()->ShowEditor();
      Application->ProcessMessages();
      ASSERT_TRUE(Grid()->EditCombo()->Visible());
      Grid()->EditCombo()->SetFocus();
      SendKeyStroke(VK_ESCAPE);
      Application->ProcessMessages();
      EXPECT_EQ(this->Wizard->ModalResult(), mrNone) << "the list's Escape";
      EXPECT_FALSE(Grid()->EditCombo()->Visible());
      EXPECT_EQ(Grid()->Cells(1, 0), "X/Longitude");
      SendKeyStroke(VK_ESCAPE);
      Application->ProcessMessages();
    };
    QueueDialogAnswer(Wizard);
    Form->Exporttextexcel1Click(nullptr);
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    ASSERT_FALSE(ShownDialogs().empty());
    EXPECT_EQ(ShownDialogs().back().Result, mrCancel) << (Key ? "Escape" : "Cancel");
    EXPECT_TRUE(Form->SurveyRecords.empty());
    EXPECT_FALSE(std::filesystem::exists(Texpdfrm::DataFileName()));
  }
}

}  // namespace
