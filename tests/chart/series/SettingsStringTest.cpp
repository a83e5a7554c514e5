// Registration of the series and tools, and the series settings string:
// round trips of line and point series, and the strings a series refuses.
#include "SeriesTestSupport.h"

#include "chart/engine/panel/Chart.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/IniFiles.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/FileNames.h"

#include <cstdio>

namespace {

// The base constructor has already started the library and built the chart when this body runs;
// the engine start-up then comes before the registration of the series classes.
struct TRegisteredRig : TChartRig {
  TRegisteredRig() {
    PlotEngineStartup();
    RegisterChartSeriesClasses();
  }
};

// Fields are the separators plus one: "1~2~3" has 3, and an empty string still counts as 1.
Integer SettingsFieldCount(const std::string& Text) {
  Integer N = 1;
  for (char C : Text) N += C == '~';
  return N;
}

}  // namespace

TEST(SeriesRegistration, StandardTypesAndTheImageToolAreRegisteredOnce) {
  TRegisteredRig Rig;
  // The rig has registered everything once by now, so these counts are the baseline that a second
  // registration must leave as it is.
  const Integer Series = RegisteredSeriesTypes->Count(), Tools = RegisteredToolTypes->Count();
  RegisterChartSeriesClasses();
  EXPECT_EQ(RegisteredSeriesTypes->Count(), Series);
  EXPECT_EQ(RegisteredToolTypes->Count(), Tools);

  const struct {
    TClass Class;
    const char* Description;
    Integer Count;
  } Cases[] = {
      {TLineSeries::StaticClass(), "Line", 2},
      {TPointSeries::StaticClass(), "Point", 2},
      {TPieSeries::StaticClass(), "Pie", 1},
      {THorizLineSeries::StaticClass(), "Horizontal\rLine", 1},
  };
  for (const auto& C : Cases) {
    TPlotSeriesType* T = RegisteredSeriesTypes->FindSeriesType(C.Class);
    // An assertion that ends the test, since the lines below dereference T.
    ASSERT_NE(T, nullptr) << C.Description;
    EXPECT_EQ(*T->Description, C.Description);
    EXPECT_EQ(*T->GalleryPage, "Standard");
    EXPECT_EQ(T->NumGallerySeries, C.Count);
  }
  EXPECT_GE(RegisteredToolTypes->IndexOf(TChartImageTool::StaticClass()), 0);
  EXPECT_EQ(GetClass("TChartImageTool"), TChartImageTool::StaticClass());
  TChartImageTool Tool(nullptr);
  EXPECT_EQ(Tool.ToolDescription(), "Image");
  EXPECT_EQ(Tool.EditorClassName(), "TChartImageToolEditor");
}

TEST(SeriesSettingsString, ALineSeriesRoundTrips) {
  TRegisteredRig Rig;
  auto* A = Rig.Add<TLineSeries>();
  A->SetSeriesColor(clTeal);
  A->LinePen()->SetWidth(3);
  A->LinePen()->SetStyle(psDash);
  A->SetCursor(-21);
  A->Marks()->SetVisible(true);
  A->Marks()->SetStyle(smsXY);
  A->Marks()->Callout()->SetLength(17);
  A->Marks()->Font()->SetName("DejaVu Sans");
  A->Marks()->Font()->SetStyle(TFontStyles().Include(fsItalic));
  A->Marks()->SetDrawEvery(3);
  A->SinglePointResult = true;
  A->Pointer()->SetVisible(true);
  A->Pointer()->SetStyle(psTriangle);
  // Width and height get different values, 6 and 7, so that a mix-up of the two fields would show.
  A->Pointer()->SetHorizSize(6);
  A->Pointer()->SetVertSize(7);
  A->Pointer()->Brush()->SetColor(clLime);
  const std::string Text = SeriesToSettingsString(A);
  EXPECT_EQ(SettingsFieldCount(Text), 55);

  // The string names the line type, yet the horizontal line series must take it too. The cast to
  // TLineSeries* below serves both targets, so a class added here has to derive from TLineSeries.
  for (TClass Target : {TLineSeries::StaticClass(), THorizLineSeries::StaticClass()}) {
    auto* B = static_cast<TLineSeries*>(Rig.Chart->CreateSeriesOfClass(Target));
    ASSERT_TRUE(SeriesFromSettingsString(B, Text)) << Target->ClassName();
    EXPECT_EQ(B->SeriesColor(), clTeal);
    EXPECT_EQ(B->LinePen()->Width(), 3);
    EXPECT_EQ(B->LinePen()->Style(), psDash);
    EXPECT_EQ(B->Cursor(), -21);
    EXPECT_TRUE(B->Marks()->Visible());
    EXPECT_EQ(B->Marks()->Style(), smsXY);
    EXPECT_EQ(B->Marks()->Callout()->Length(), 17);
    EXPECT_EQ(B->Marks()->Font()->Name(), "DejaVu Sans");
    EXPECT_TRUE(B->Marks()->Font()->Style().Contains(fsItalic));
    EXPECT_EQ(B->Marks()->DrawEvery(), 3);
    EXPECT_TRUE(B->SinglePointResult);
    EXPECT_TRUE(B->Pointer()->Visible());
    EXPECT_EQ(B->Pointer()->Style(), psTriangle);
    EXPECT_EQ(B->Pointer()->HorizSize(), 6);
    EXPECT_EQ(B->Pointer()->VertSize(), 7);
    EXPECT_EQ(B->Pointer()->Brush()->Color(), clLime);
    // Written again, the copy gives the same string but for its type name.
    if (Target == TLineSeries::StaticClass()) {
      EXPECT_EQ(SeriesToSettingsString(B), Text);
    }
  }
}

TEST(SeriesSettingsString, APointSeriesStringCarriesItsPointer) {
  TRegisteredRig Rig;
  auto* A = Rig.Add<TPointSeries>();
  A->Pointer()->SetStyle(psDiamond);
  A->Pointer()->Pen()->SetVisible(false);
  const std::string Text = SeriesToSettingsString(A);
  EXPECT_EQ(SettingsFieldCount(Text), 55);
  auto* B = Rig.Add<TPointSeries>();
  ASSERT_TRUE(SeriesFromSettingsString(B, Text));
  EXPECT_EQ(B->Pointer()->Style(), psDiamond);
  EXPECT_FALSE(B->Pointer()->Pen()->Visible());
}

TEST(SeriesSettingsString, RefusedStringsChangeNothingAndReportFailure) {
  TRegisteredRig Rig;
  auto* Line = Rig.Add<TLineSeries>();
  Line->SetSeriesColor(clRed);
  auto* Point = Rig.Add<TPointSeries>();
  Point->SetSeriesColor(clBlue);
  std::string FromPoint = SeriesToSettingsString(Point);
  std::string AsError = FromPoint;
  // Searching with both separators matches a whole field only. The replacement is also 7
  // characters long and keeps both separators, so the field count does not change and only the
  // type name differs.
  AsError.replace(AsError.find("~Point~"), 7, "~Error~");
  // Ends just before the separator in front of the type name, which leaves only the fields ahead
  // of it.
  const std::string Short = FromPoint.substr(0, FromPoint.find("~Point~"));
  const struct {
    const char* Name;
    std::string Text;
  } Cases[] = {
      {"empty", ""},
      {"fewer than 42 fields", Short},
      {"another series type", FromPoint},
      {"an error series", AsError},
  };
  // The cases share one series, so its red is checked after each of them. The strings taken from
  // the point series carry blue, which would show if a refused string were applied.
  for (const auto& C : Cases) {
    EXPECT_FALSE(SeriesFromSettingsString(Line, C.Text)) << C.Name;
    EXPECT_EQ(Line->SeriesColor(), clRed) << C.Name;
  }
  EXPECT_FALSE(SeriesFromSettingsString(nullptr, FromPoint));
  EXPECT_EQ(SeriesToSettingsString(nullptr), "");

  // A field that is no integer refuses the whole string: nothing before it is applied.
  auto* Other = Rig.Add<TLineSeries>();
  std::string Broken = SeriesToSettingsString(Line);
  // Finds where field 5 starts, counting from 0. Each pass steps just past the next separator: in
  // "a~b~c" the first pass gives 2, where b begins, and the second gives 4, where c begins. Five
  // passes therefore skip fields 0 to 4.
  const size_t F5 = [&] {
    size_t P = 0;
    for (int K = 0; K < 5; ++K) P = Broken.find('~', P) + 1;
    return P;
  }();
  // Only the text up to the next separator is replaced, so the number of fields stays right and
  // the refusal can come only from the field's content.
  Broken.replace(F5, Broken.find('~', F5) - F5, "x");  // field 5, the cursor
  // The string holds red from Line. Blue and cursor 7 are set here so that a partly applied string
  // would be noticed.
  Other->SetSeriesColor(clBlue);
  Other->SetCursor(7);
  EXPECT_FALSE(SeriesFromSettingsString(Other, Broken));
  EXPECT_EQ(Other->SeriesColor(), clBlue);
  EXPECT_EQ(Other->Cursor(), 7);
}

TEST(SeriesSettingsString, SnapshotDefaultsUsesTheSeriesString) {
  TRegisteredRig Rig;
  auto* S = Rig.Add<TLineSeries>();
  S->SnapshotDefaults();
  EXPECT_EQ(S->DefaultSettings, SeriesToSettingsString(S));
}

TEST(SeriesSettingsString, TheChartRestoresSeriesFromTheirDefaultsAndTheIni) {
  TRegisteredRig Rig;
  TChart Chart(nullptr);
  auto* S = new TLineSeries(&Chart);
  S->SetParentChart(&Chart);
  S->SetSeriesColor(clRed);
  // The snapshot must be taken while the series is red and its marks are hidden; the two changes
  // after it are what the menu click has to undo.
  S->SnapshotDefaults();
  S->SetSeriesColor(clBlue);
  S->Marks()->SetVisible(true);
  // The click handler is given only a menu index, so the series it acts on has to be set
  // beforehand.
  Chart.PopupSeries = S;
  Chart.SeriesPopupClick(1);  // the series menu's "Default"
  EXPECT_EQ(S->SeriesColor(), clRed);
  EXPECT_FALSE(S->Marks()->Visible());

  // The ini beside the program keeps a string per series type under the view's prefix.
  auto* Green = new TLineSeries(&Chart);
  // This series only supplies a settings string. It is given the chart as its owner but is not
  // made one of its series.
  Green->SetSeriesColor(clGreen);
  Green->Pointer()->SetVisible(true);
  const std::string IniName = ChangeFileExt(Application->ExeName(), ".in");
  std::string Key = "ser_";
  Key += GetSeriesTypeName(Green);
  {
    // The block ends the ini object's life before the chart reads the file.
    TIniFile Ini(IniName);
    // The section is the view's prefix followed by "_serie", so the prefix "res2d_ps_grid" passed
    // below leads to this entry.
    Ini.WriteString("res2d_ps_grid_serie", Key, SeriesToSettingsString(Green));
    Ini.WriteString("res2d_ps_st_serie", Key, "1~2~3");
  }
  // The two loads that must change nothing come first, while the series is still red; the valid
  // one comes last, because it turns the series green.
  Chart.LoadSeriesSettingsFromIni("other_prefix", S);
  EXPECT_EQ(S->SeriesColor(), clRed) << "no section: unchanged";
  Chart.LoadSeriesSettingsFromIni("res2d_ps_st", S);
  EXPECT_EQ(S->SeriesColor(), clRed) << "a string too short: ignored";
  Chart.LoadSeriesSettingsFromIni("res2d_ps_grid", S);
  // Removed before the last checks, so the file does not stay beside the test program for later
  // tests.
  std::remove(IniName.c_str());
  EXPECT_EQ(S->SeriesColor(), clGreen);
  EXPECT_TRUE(S->Pointer()->Visible());
}
