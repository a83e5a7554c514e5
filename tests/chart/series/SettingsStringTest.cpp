// Registration of the series and tools, and the series settings string:
// round trips of line and point series, and the strings a series refuses.
#include "SeriesTestSupport.h"

#include "platform/classes/ClassRegistry.h"

namespace {

struct TRegisteredRig : TChartRig {
  TRegisteredRig() {
    PlotEngineStartup();
    RegisterChartSeriesClasses();
  }
};

Integer FieldCount(const std::string& Text) {
  Integer N = 1;
  for (char C : Text) N += C == '~';
  return N;
}

}  // namespace

TEST(SeriesRegistration, StandardTypesAndTheImageToolAreRegisteredOnce) {
  TRegisteredRig Rig;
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
      {THorizLineSeries::StaticClass(), "Horizontal\rLine", 1},
  };
  for (const auto& C : Cases) {
    TPlotSeriesType* T = RegisteredSeriesTypes->FindSeriesType(C.Class);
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
  A->Pointer()->SetHorizSize(6);
  A->Pointer()->SetVertSize(7);
  A->Pointer()->Brush()->SetColor(clLime);
  const std::string Text = SeriesToSettingsString(A);
  EXPECT_EQ(FieldCount(Text), 55);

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
  EXPECT_EQ(FieldCount(Text), 55);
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
  AsError.replace(AsError.find("~Point~"), 7, "~Error~");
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
  for (const auto& C : Cases) {
    EXPECT_FALSE(SeriesFromSettingsString(Line, C.Text)) << C.Name;
    EXPECT_EQ(Line->SeriesColor(), clRed) << C.Name;
  }
  EXPECT_FALSE(SeriesFromSettingsString(nullptr, FromPoint));
  EXPECT_EQ(SeriesToSettingsString(nullptr), "");

  // A field that is no integer stops the reading where it stands.
  auto* Other = Rig.Add<TLineSeries>();
  std::string Broken = SeriesToSettingsString(Line);
  const size_t F5 = [&] {
    size_t P = 0;
    for (int K = 0; K < 5; ++K) P = Broken.find('~', P) + 1;
    return P;
  }();
  Broken.replace(F5, Broken.find('~', F5) - F5, "x");  // field 5, the cursor
  Other->SetSeriesColor(clBlue);
  Other->SetCursor(7);
  EXPECT_THROW(SeriesFromSettingsString(Other, Broken), EConvertError);
  EXPECT_EQ(Other->SeriesColor(), clRed);  // fields before it were applied
  EXPECT_EQ(Other->Cursor(), 7);           // it and the rest were not
}

TEST(SeriesSettingsString, SnapshotDefaultsUsesTheSeriesString) {
  TRegisteredRig Rig;
  auto* S = Rig.Add<TLineSeries>();
  S->SnapshotDefaults();
  EXPECT_EQ(S->DefaultSettings, SeriesToSettingsString(S));
}
