// Error, error-bar and high-low series: whisker ends and caps, bars below
// their origin, the range with negative errors, data carriers, high-low
// bands; their gallery entries and settings strings.
#include "SeriesTestSupport.h"

#include "chart/engine/texts/PlotProCo.h"
#include "chart/series/ErrorBar.h"
#include "platform/classes/Streams.h"

namespace {

// Registration fills tables shared by the whole process, so the static flag lets only the first
// rig do it, whichever test runs first.
struct TErrorRig : TChartRig {
  TErrorRig() {
    static bool Registered = false;
    if (!Registered) {
      Registered = true;
      PlotProCoStartup();
      PlotEngineStartup();
      RegisterChartSeriesClasses();
    }
  }
};

// Counts the fields of a settings string as its separators plus one, so an empty string counts as
// one field.
Integer FieldCount(const std::string& Text) {
  Integer N = 1;
  for (char C : Text) N += C == '~';
  return N;
}

}  // namespace

TEST(ErrorSeries, WhiskersEndAtHalfTheErrorWithCapsOfTheirWidth) {
  // Point (5, 5) at pixel (110, 110); its bar slot is 75..146, 71 pixels.
  const struct {
    Integer Width;
    TErrorWidthUnits Units;
    // Pixels from the whisker to the outer end of its cap. The full slot gives 71 / 2 = 35, and a
    // width of 0 percent gives the same as 100. Fifty percent gives 18, and 7 pixels give 3 on
    // each side.
    Integer HalfCap;
  } Cases[] = {{100, ewuPercent, 35}, {0, ewuPercent, 35}, {50, ewuPercent, 18}, {7, ewuPixels, 3}};
  for (const auto& C : Cases) {
    TErrorRig Rig;
    auto* S = Rig.Add<TErrorSeries>();
    S->SetSeriesColor(clBlue);
    S->SetErrorWidth(C.Width);
    S->SetErrorWidthUnits(C.Units);
    // The error of 4 is the whole length of the whisker, so it reaches 2 above and 2 below the
    // value.
    S->AddXYWithError(5, 5, 4);
    Rig.Draw();
    // Y ± 2: pixels 70 and 150.
    for (Integer Y : {72, 110, 148}) EXPECT_EQ(Rig.Px(110, Y), clBlue) << C.Width << " at y " << Y;
    // Three pixels past each end, clear of the cap line.
    for (Integer Y : {67, 153}) EXPECT_EQ(Rig.Px(110, Y), clWhite) << C.Width << " at y " << Y;
    for (Integer Y : {70, 150}) {
      EXPECT_EQ(Rig.Px(110 - C.HalfCap, Y), clBlue) << C.Width << " cap at y " << Y;
      // Two pixels beyond the cap's end must be blank, which proves the width and not just the
      // presence of the cap.
      EXPECT_EQ(Rig.Px(110 - C.HalfCap - 2, Y), clWhite) << C.Width << " cap at y " << Y;
    }
  }
}

TEST(ErrorSeries, SingleSidedStyles) {
  for (TErrorSeriesStyle Style : {essTop, essBottom}) {
    TErrorRig Rig;
    auto* S = Rig.Add<TErrorSeries>();
    S->SetSeriesColor(clBlue);
    S->SetErrorStyle(Style);
    S->AddXYWithError(5, 5, 4);
    Rig.Draw();
    // Pixel 80 lies on the upper half of the whisker and 140 on the lower. Comparing with the
    // style checks both that the wanted half is drawn and that the other is not.
    EXPECT_EQ(Rig.Px(110, 80) == clBlue, Style == essTop);
    EXPECT_EQ(Rig.Px(110, 140) == clBlue, Style == essBottom);
  }
}

TEST(ErrorSeries, ErrorBarsCarryTheirLineOnTheBarsOuterEnd) {
  // Origin 5 (pixel 110): a bar up to 8 gets its line above, one down to 2 below.
  const struct {
    Double Y;
    // Value 8 is at pixel 50 and its line is probed at 40, beyond the top; value 2 is at pixel 170
    // and probed at 185, beyond the bottom. The bar probes lie between the value and the origin.
    TPoint Line, Bar;
  } Cases[] = {{8, {110, 40}, {110, 80}}, {2, {110, 185}, {110, 140}}};
  for (const auto& C : Cases) {
    TErrorRig Rig;
    auto* S = Rig.Add<TErrorBarSeries>();
    S->SetSeriesColor(clRed);
    S->ErrorPen()->SetColor(clBlue);
    S->SetYOrigin(5);
    S->AddXYWithError(5, C.Y, 2);
    Rig.Draw();
    EXPECT_EQ(Rig.Px(C.Line.X, C.Line.Y), clBlue) << "value " << C.Y;
    EXPECT_EQ(Rig.Px(C.Bar.X, C.Bar.Y), clRed) << "value " << C.Y;
  }
}

TEST(ErrorSeries, TheRangeHoldsTheWhiskersOfNegativeErrors) {
  TErrorRig Rig;
  auto* S = Rig.Add<TErrorSeries>();
  S->AddXYWithError(1, 5, -4);
  S->AddXYWithError(2, 6, 1);
  // The range takes the full size of the error to both sides, not the half that is drawn, and
  // ignores its sign: 5 + 4 = 9 and 5 - 4 = 1. Adding -4 as it stands would leave 6 + 1 = 7 as the
  // highest.
  EXPECT_EQ(S->HighestY(), 9);
  EXPECT_EQ(S->LowestY(), 1);
  // With the whiskers off, the range shrinks to the values 5 and 6 themselves.
  S->PointsOnly = true;
  EXPECT_EQ(S->HighestY(), 6);
  EXPECT_EQ(S->LowestY(), 5);
}

TEST(ErrorSeries, ErrorValuesFollowTheirPointsAndAreStored) {
  TErrorRig Rig;
  auto* S = Rig.Add<TErrorSeries>();
  S->AddXYWithError(3, 5, 0.5);
  // X 1 goes in front of X 3, and its error must move with it; an error list that only appended
  // would pair 0.5 with the wrong point.
  S->AddXYWithError(1, 6, 0.25);  // sorted in before the first
  ASSERT_EQ(S->ErrorValues()->ValueCount(), 2);
  EXPECT_EQ(S->ErrorValues()->ValueAt(0), 0.25);
  EXPECT_EQ(S->ErrorValues()->ValueAt(1), 0.5);

  TMemoryStream Stream;
  S->WriteStoredData(&Stream);
  // Rewound so that the second series reads from the start of the data.
  Stream.SetPosition(0);
  auto* Copy = Rig.Add<TErrorSeries>();
  Copy->ReadStoredData(&Stream);
  ASSERT_EQ(Copy->PointCount(), 2);
  EXPECT_EQ(Copy->ErrorValues()->ValueAt(0), 0.25);
  EXPECT_EQ(Copy->ErrorValues()->ValueAt(1), 0.5);
}

TEST(ErrorSeries, ADataCarrierPaintsNothingAndAnswersClicksNearItsPoints) {
  TErrorRig Rig;
  auto* S = Rig.Add<TErrorSeries>();
  S->SetSeriesColor(clBlue);
  S->PointsOnly = true;
  S->AddXYWithError(5, 5, 4);
  S->AddXYWithError(8, 2, 4);
  Rig.Draw();
  // The two ends and the middle of the whisker that this point would otherwise show.
  for (TPoint P : {TPoint{110, 70}, TPoint{110, 110}, TPoint{110, 150}}) EXPECT_EQ(Rig.Px(P.X, P.Y), clWhite);
  // Points are at pixels (110, 110) and (170, 170). Two pixels off still hits and three misses;
  // (110, 90) lies on the whisker that is not painted, so it must miss too.
  const struct {
    Integer X, Y, Expected;
  } Cases[] = {{110, 110, 0}, {112, 111, 0}, {113, 110, -1}, {170, 172, 1}, {110, 90, -1}};
  for (const auto& C : Cases) EXPECT_EQ(S->PointIndexAtPixel(C.X, C.Y), C.Expected) << C.X << "," << C.Y;
}

TEST(HighLowSeries, BandsAndLinesBetweenPoints) {
  // (2, 8, 4) and (6, 6, 2): x 50 and 130; high 50 and 90, low 130 and 170.
  TErrorRig Rig;
  auto* S = Rig.Add<THighLowSeries>();
  S->SetSeriesColor(clRed);
  S->AddHighLow(2, 8, 4);
  Rig.Draw();
  // A band and its lines need two neighbouring points, so a single point leaves even its own
  // high-low line undrawn.
  EXPECT_EQ(Rig.Px(50, 100), clWhite) << "one point draws nothing";

  S->AddHighLow(6, 6, 2);
  Rig.Draw();
  EXPECT_EQ(Rig.Px(50, 100), clRed) << "the line joining the first high and low";
  EXPECT_EQ(Rig.Px(130, 130), clRed) << "and the last one";
  // Halfway between the points, the high line is at (50 + 90) / 2 = 70 and the low line at (130 +
  // 170) / 2 = 150.
  EXPECT_EQ(Rig.Px(90, 70), clBlack) << "the high line";
  EXPECT_EQ(Rig.Px(90, 150), clBlack) << "the low line";
  EXPECT_EQ(Rig.Px(60, 90), clWhite) << "both brushes start clear";

  // The band takes the high brush where high is above low, else the low one.
  S->HighBrush()->SetStyle(bsSolid);
  Rig.Draw();
  EXPECT_EQ(Rig.Px(60, 90), clRed);
  S->ClearPoints();
  S->AddHighLow(2, 8, 4);
  // High is now below low at the second point, and the lines cross at X 4.
  S->AddHighLow(6, 2, 6);
  Rig.Draw();
  // At this pixel high is still above low, yet the solid high brush is not used. One brush fills
  // the whole band, and here the later point decides which.
  EXPECT_EQ(Rig.Px(60, 90), clWhite);
  // The range covers both lists: 8 is a high value, and the lowest, 2, is a high value as well,
  // not a low one.
  EXPECT_EQ(S->HighestY(), 8);
  EXPECT_EQ(S->LowestY(), 2);
}

TEST(HighLowSeries, ClicksFindBandsAndTheHighLine) {
  TErrorRig Rig;
  auto* S = Rig.Add<THighLowSeries>();
  S->AddHighLow(2, 8, 4);
  S->AddHighLow(6, 6, 2);
  S->AddHighLow(8, 9, 7);
  Rig.Draw();
  // A click inside a band gives the index of the point at its right end: 1 for the band from point
  // 0 to point 1. It is found although both brushes are still clear.
  EXPECT_EQ(S->PointIndexAtPixel(60, 90), 1);
  EXPECT_EQ(S->PointIndexAtPixel(150, 90), 2);
  EXPECT_EQ(S->PointIndexAtPixel(20, 20), -1);
}

TEST(ErrorBarRegistration, StatsEntriesAndTheirSettingsStrings) {
  TErrorRig Rig;
  const struct {
    TClass Class;
    const char* Description;
  } Entries[] = {{TErrorBarSeries::StaticClass(), "Error Bar"},
                 {TErrorSeries::StaticClass(), "Error"},
                 {THighLowSeries::StaticClass(), "High-Low"}};
  // Starts below every index, so the first entry passes wherever it stands; each later one must
  // come after the one before.
  Integer Previous = -1;
  for (const auto& E : Entries) {
    TPlotSeriesType* T = RegisteredSeriesTypes->FindSeriesType(E.Class);
    ASSERT_NE(T, nullptr) << E.Description;
    EXPECT_EQ(*T->Description, E.Description);
    EXPECT_EQ(*T->GalleryPage, "Stats");
    EXPECT_EQ(T->NumGallerySeries, 1);
    // Stays -1 if the type is not in the list, which then fails the order check below.
    Integer Index = -1;
    for (Integer I = 0; I < RegisteredSeriesTypes->Count(); ++I)
      if (RegisteredSeriesTypes->SeriesTypeAt(I) == T) Index = I;
    EXPECT_GT(Index, Previous) << E.Description << " in order";
    Previous = Index;
  }
  // Bar and horizontal bar between line and point, in the gallery's order.
  std::vector<TClass> Standard;
  for (Integer I = 0; I < RegisteredSeriesTypes->Count(); ++I)
    if (*RegisteredSeriesTypes->SeriesTypeAt(I)->GalleryPage == "Standard")
      Standard.push_back(RegisteredSeriesTypes->SeriesTypeAt(I)->SeriesClass);
  // Stops the test here when the list is too short, since the indexing that follows has no check
  // of its own.
  ASSERT_GE(Standard.size(), 4u);
  EXPECT_EQ(Standard[0], TLineSeries::StaticClass());
  EXPECT_EQ(Standard[1], TBarSeries::StaticClass());
  EXPECT_EQ(Standard[2], THorizBarSeries::StaticClass());

  auto* Bar = Rig.Add<TBarSeries>();
  auto* Error = Rig.Add<TErrorSeries>();
  auto* ErrorBar = Rig.Add<TErrorBarSeries>();
  auto* HighLow = Rig.Add<THighLowSeries>();
  // The field counts pin the layout of the strings: a field added or dropped in a writer shows up
  // here.
  EXPECT_EQ(FieldCount(SeriesToSettingsString(Bar)), 44);
  EXPECT_EQ(FieldCount(SeriesToSettingsString(Error)), 44);
  EXPECT_EQ(FieldCount(SeriesToSettingsString(ErrorBar)), 48);
  EXPECT_EQ(FieldCount(SeriesToSettingsString(HighLow)), 49);

  HighLow->SetSeriesColor(clGreen);
  HighLow->HighPen()->SetColor(clBlue);
  HighLow->HighPen()->SetWidth(3);
  HighLow->LowBrush()->SetStyle(bsSolid);
  HighLow->SetTransparency(40);
  HighLow->Marks()->SetDrawEvery(3);
  // Each setting above was changed first, so a field that is skipped or read from the wrong place
  // shows in the copy.
  const std::string Text = SeriesToSettingsString(HighLow);
  auto* Copy = Rig.Add<THighLowSeries>();
  EXPECT_TRUE(SeriesFromSettingsString(Copy, Text));
  EXPECT_EQ(Copy->SeriesColor(), clGreen);
  EXPECT_EQ(Copy->HighPen()->Color(), clBlue);
  EXPECT_EQ(Copy->HighPen()->Width(), 3);
  EXPECT_EQ(Copy->LowBrush()->Style(), bsSolid);
  EXPECT_EQ(Copy->Transparency(), 40);
  EXPECT_EQ(Copy->Marks()->DrawEvery(), 3);

  // A transparency outside 0..100 refuses the whole string.
  std::string Bad = Text;
  const size_t At = Bad.find("~40~0~3");
  // Without a match the replace below would get a position outside the string and throw.
  ASSERT_NE(At, std::string::npos);
  // Replaces just the three characters "~40", so the other fields and their number stay as they
  // were.
  Bad.replace(At, 3, "~150");
  auto* Other = Rig.Add<THighLowSeries>();
  Other->SetSeriesColor(clRed);
  EXPECT_FALSE(SeriesFromSettingsString(Other, Bad));
  // Still red although the string holds green: the refused string must leave no setting half
  // applied.
  EXPECT_EQ(Other->SeriesColor(), clRed);
  EXPECT_EQ(Other->Transparency(), 0);

  // Error-bar strings are never applied.
  ErrorBar->SetErrorWidth(7);
  auto* Target = Rig.Add<TErrorBarSeries>();
  EXPECT_FALSE(SeriesFromSettingsString(Target, SeriesToSettingsString(ErrorBar)));
  EXPECT_EQ(Target->ErrorWidth(), 100);
}
