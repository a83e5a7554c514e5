// The shared utilities: hit tests, sorting, date-time steps, texts, icons,
// editor options, resampling and the point and rectangle functions.
#include "tests/chart/engine/ChartEngineTestSupport.h"

#include "platform/classes/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "tests/support/Restore.h"

#include <filesystem>

TEST(HitTests, PointsAgainstSegmentsAndShapes) {
  // A point hits when its distance is at most the tolerance plus one: 4 passes with tolerance 3,
  // and 2 fails with tolerance 0. Past the end at x = 10 the distance to that end counts, so 13
  // gives 3 and passes with tolerance 2, while 14 gives 4 and fails. For the zero-length segment
  // (3, 4) is 5 away, just within 4 + 1.
  const struct {
    TPoint P;
    TPoint A, B;
    Integer Tolerance;
    bool Near;
  } Segments[] = {
      {{5, 1}, {0, 0}, {10, 0}, 0, true},     // one pixel off counts with tolerance 0
      {{5, 2}, {0, 0}, {10, 0}, 0, false},
      {{5, 4}, {0, 0}, {10, 0}, 3, true},
      {{13, 0}, {0, 0}, {10, 0}, 2, true},    // beyond the end: distance to the end
      {{14, 0}, {0, 0}, {10, 0}, 2, false},
      {{3, 4}, {0, 0}, {0, 0}, 4, true},      // zero length: distance to the start
      {{10, 0}, {0, 0}, {10, 0}, -5, true},   // an end point always hits
  };
  for (const auto& S : Segments)
    EXPECT_EQ(PointNearSegmentPoints(S.P, S.A, S.B, S.Tolerance), S.Near) << S.P.X << "," << S.P.Y;
  PointNearSegment({2, 1}, 0, 0, 10, 0, 1);
  // NearStartFlag is a shared variable left by the last call, so it is read before the next one.
  // Of a segment from 0 to 10, x = 2 is nearer the start and x = 8 nearer the end.
  EXPECT_TRUE(NearStartFlag);
  PointNearSegment({8, 1}, 0, 0, 10, 0, 1);
  EXPECT_FALSE(NearStartFlag);

  const std::vector<TPoint> Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(PointInsidePolygon({5, 5}, Square));
  EXPECT_FALSE(PointInsidePolygon({15, 5}, Square));
  EXPECT_FALSE(PointInsidePolygon({5, 5}, Square.data(), -1));
  EXPECT_TRUE(PointInVertTriangle({10, 15}, 0, 20, 0, 20));
  EXPECT_FALSE(PointInVertTriangle({2, 2}, 0, 20, 0, 20));
  EXPECT_TRUE(PointInHorizTriangle({15, 10}, 0, 20, 20, 0));
  EXPECT_TRUE(PointInsideEllipse({10, 5}, {0, 0, 20, 10}));
  // The centre is (10, 5) with radii 10 and 5, so (1, 1) gives 0.81 + 0.64 = 1.45, more than 1:
  // inside the box but outside the ellipse.
  EXPECT_FALSE(PointInsideEllipse({1, 1}, {0, 0, 20, 10}));
  EXPECT_FALSE(PointInsideEllipse({0, 0}, {0, 0, 0, 10})) << "a flat ellipse holds nothing";

  Double X = 0, Y = 0;
  EXPECT_TRUE(SegmentIntersection(0, 0, 10, 10, 0, 10, 10, 0, X, Y));
  EXPECT_DOUBLE_EQ(X, 5);
  EXPECT_DOUBLE_EQ(Y, 5);
  EXPECT_FALSE(SegmentIntersection(0, 0, 4, 4, 0, 10, 10, 0, X, Y)) << "the lines cross beyond the first segment";
}

TEST(PointFunctions, RectanglesAndLines) {
  // Swapped corners are put in order first, and the right and bottom edges belong to the
  // rectangle, as the next check shows.
  EXPECT_TRUE(RectContainsXY({10, 10, 0, 0}, 5, 5));
  EXPECT_TRUE(RectContainsXY({0, 0, 10, 10}, 10, 10));
  EXPECT_FALSE(RectContainsXY({0, 0, 10, 10}, 11, 10));
  Integer X, Y;
  RectCenter({-3, -3, 0, 0}, X, Y);
  // Half of -3 is -1.5 and is cut towards zero, to -1 and not -2.
  EXPECT_EQ(X, -1);
  EXPECT_EQ(Y, -1);
  const TPoint One{4, 7};
  // Right and bottom lie one past the last point, so a single point still has bounds of one by
  // one.
  EXPECT_EQ(PolygonBounds(&One, 1), (TRect{4, 7, 5, 8}));
  EXPECT_EQ(NormalizedRect({10, 8, 2, 3}), (TRect{2, 3, 10, 8}));
  // The distance is measured from the second point back towards the first: 3 back from (0, 10) is
  // (0, 7).
  EXPECT_EQ(PointBackAlongLine({0, 0}, {0, 10}, 3), (TPoint{0, 7}));
  EXPECT_EQ(PointBackAlongLine({0, 10}, {0, 0}, 3), (TPoint{0, 3}));
  EXPECT_EQ(PointBackAlongLine({0, 0}, {10, 0}, 4), (TPoint{6, 0}));
  // Only the opposition is tested: listing the same corners in the other direction must turn the
  // answer round.
  EXPECT_TRUE(TriangleFacesAway({0, 0}, {10, 0}, {0, 10}) != TriangleFacesAway({0, 0}, {0, 10}, {10, 0}));

  // (5, 5) and (3, 7) lie inside the square and must go. The vector is changed in place, and fewer
  // than three points are refused.
  std::vector<TPoint> Hull{{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {3, 7}};
  ASSERT_TRUE(ConvexHullPoints(Hull));
  EXPECT_EQ(Hull.size(), 4u);
  for (const TPoint& P : Hull) EXPECT_TRUE((P.X == 0 || P.X == 10) && (P.Y == 0 || P.Y == 10)) << P.X << "," << P.Y;
  std::vector<TPoint> Two{{0, 0}, {1, 1}};
  EXPECT_FALSE(ConvexHullPoints(Two));
}

TEST(Sorting, CallbackQuicksortSortsAndLeavesSortedRangesAlone) {
  std::vector<Integer> V{5, 3, 9, 1, 4, 0, 7};
  Integer Swaps = 0;
  // Both callbacks receive positions, not values, so the sort never touches the data itself and
  // works for any storage. The bounds passed below are both inclusive.
  auto Compare = [&](Integer A, Integer B) { return V[A] - V[B]; };
  auto Swap = [&](Integer A, Integer B) {
    std::swap(V[A], V[B]);
    ++Swaps;
  };
  SortByCallbacks(0, static_cast<Integer>(V.size()) - 1, Compare, Swap);
  EXPECT_EQ(V, (std::vector<Integer>{0, 1, 3, 4, 5, 7, 9}));
  Swaps = 0;
  SortByCallbacks(0, static_cast<Integer>(V.size()) - 1, Compare, Swap);
  EXPECT_EQ(Swaps, 0);
}

TEST(DateTimeSteps, FindAndNext) {
  StartChartEngineForTests();
  // Values are in days: 1/24 is an hour and 1/86400000000 a microsecond, the first step. 8 matches
  // no step and gives 27, one past the index of the 365-day step.
  const struct {
    Double Value;
    Integer Index;
  } Finds[] = {{7, 19}, {8, 27}, {1.0 / 24, 12}, {365, 26}, {1.0 / 86400000000.0, 0}};
  for (const auto& F : Finds) EXPECT_EQ(FindDateTimeStep(F.Value), F.Index) << F.Value;
  // The result is the first step above the value, so 1 gives 2 and 0.3 gives 0.5. Zero is special
  // and gives 365.
  const struct {
    Double Value, Next;
  } Nexts[] = {{1, 2}, {0, 365}, {0.3, 0.5}, {200, 365}, {30, 60}};
  for (const auto& N : Nexts) EXPECT_DOUBLE_EQ(NextDateTimeStep(N.Value), N.Next) << N.Value;
  EXPECT_EQ(DateTimeFormatFor(2), FormatSettings.ShortDateFormat);
  EXPECT_EQ(DateTimeFormatFor(0.5), FormatSettings.ShortTimeFormat);
}

TEST(DateTimeSteps, CalendarStarts) {
  StartChartEngineForTests();
  const TDateTime March20 = EncodeDateTime(2005, 3, 20, 10, 30, 0, 0);
  // Step 20 goes back to the 1st or the 15th, 21 and 25 to the first of the month, 26 to the first
  // of January, and 16 only drops the time of day.
  const struct {
    Integer Index;
    TDateTime Expected;
  } Cases[] = {{20, EncodeDate(2005, 3, 15)}, {21, EncodeDate(2005, 3, 1)}, {25, EncodeDate(2005, 3, 1)},
               {26, EncodeDate(2005, 1, 1)},  {16, EncodeDate(2005, 3, 20)}};
  for (const auto& C : Cases) EXPECT_DOUBLE_EQ(DateTimeStepStart(C.Index, March20), C.Expected) << C.Index;
  EXPECT_DOUBLE_EQ(DateTimeStepStart(21, EncodeDate(1899, 5, 5) + 0.5), EncodeDate(1899, 5, 5) + 0.5)
      << "values before the date origin stay";
}

TEST(DateTimeSteps, CalendarIncrements) {
  // Steps 22, 23 and 25 move by two, three and six months and land on the first of the month, so
  // 31 August plus six months is 1 February. Step 20 moves between the 1st and the 15th: from the
  // 10th forward to the 15th or back to the 1st, and from the 1st back to the 15th before. Step 26
  // moves by a year, and 29 February becomes the 28th.
  const struct {
    TDateTime From;
    bool Increase;
    Integer Index;
    TDateTime To;
  } Cases[] = {
      {EncodeDate(2005, 11, 20), true, 22, EncodeDate(2006, 1, 1)},
      {EncodeDate(2005, 2, 10), false, 23, EncodeDate(2004, 11, 1)},
      {EncodeDate(2005, 8, 31), true, 25, EncodeDate(2006, 2, 1)},
      {EncodeDate(2005, 3, 20), false, 20, EncodeDate(2005, 3, 15)},
      {EncodeDate(2005, 3, 10), false, 20, EncodeDate(2005, 3, 1)},
      {EncodeDate(2005, 3, 1), false, 20, EncodeDate(2005, 2, 15)},
      {EncodeDate(2005, 3, 10), true, 20, EncodeDate(2005, 3, 15)},
      {EncodeDate(2005, 3, 20), true, 20, EncodeDate(2005, 4, 1)},
      {EncodeDate(2004, 2, 29), true, 26, EncodeDate(2005, 2, 28)},
  };
  for (const auto& C : Cases) {
    // Six hours are added, and the expected values are whole dates, so a calendar step must also
    // drop the time of day.
    TDateTime V = C.From + 0.25;
    IncDecDateTime(true, C.Increase, V, C.Index, 1);
    EXPECT_DOUBLE_EQ(V, C.To) << DateToStr(C.From) << " index " << C.Index;
  }
  TDateTime V = 10.5;
  // With the first argument false the month step 21 is ignored, and the plain increment of 0.25 is
  // subtracted.
  IncDecDateTime(false, false, V, 21, 0.25);
  EXPECT_DOUBLE_EQ(V, 10.25);
  V = 10.5;
  IncDecDateTime(true, true, V, 16, 1);
  EXPECT_DOUBLE_EQ(V, 11.5) << "steps below half a month are plain";
}

TEST(Texts, FieldsSeparatorsAndNames) {
  StartChartEngineForTests();
  // Fields are counted from 1. An index past the end gives the last field, and 0 gives an empty
  // text.
  EXPECT_EQ(NthField("a;b;c", 2), "b");
  EXPECT_EQ(NthField("a;b", 5), "b");
  EXPECT_EQ(NthField("a;b", 0), "");
  EXPECT_EQ(CountFields(""), 0);
  // The empty field between the two separators counts too.
  EXPECT_EQ(CountFields("a;;b"), 3);
  EXPECT_EQ(CountFieldsBy("x|y", "|"), 2);
  EXPECT_EQ(NthFieldBy("x|y|z", 3, "|"), "z");
  EXPECT_EQ(FieldListSeparator, ";") << "restored after the call";
  EXPECT_EQ(ReplaceCharacter("a-b-c", '-', '+'), "a+b+c");
  // A null character as the replacement removes the character instead.
  EXPECT_EQ(ReplaceCharacter("a-b-c", '-', '\0'), "abc");

  // The format settings are shared by the whole program, so they are put back when the test ends,
  // even after a failure.
  TRestore KeepSettings(FormatSettings);
  FormatSettings.ThousandSeparator = '.';
  FormatSettings.DecimalSeparator = ',';
  EXPECT_EQ(NumberTextToLocal("1,234.5"), "1.234,5");
  EXPECT_EQ(NumberTextToNeutral("1.234,5"), "1,234.5");
  FormatSettings.ThousandSeparator = ',';
  EXPECT_EQ(NumberTextToLocal("1,234.5"), "1,234.5") << "equal separators leave the text";

  TComponent Owner(nullptr);
  // Without an owner there are no names to clash with, so the first number is taken. With Series1
  // and Series2 in use the next is 3.
  EXPECT_EQ(UniqueComponentName(nullptr, "Series"), "Series1");
  auto* C1 = new TComponent(&Owner);
  C1->SetName("Series1");
  auto* C2 = new TComponent(&Owner);
  C2->SetName("Series2");
  EXPECT_EQ(UniqueComponentName(&Owner, "Series"), "Series3");
}

TEST(Resources, IconsAndTheHandCursor) {
  StartChartEngineForTests();
  TBitmap Icon;
  EXPECT_TRUE(LoadClassIcon(&Icon, "TLineSeries", "TChartSeries"));
  EXPECT_EQ(Icon.Width(), 16);
  TBitmap Parent;
  EXPECT_TRUE(LoadClassIcon(&Parent, "TMyOwnLineSeries", "TLineSeries")) << "falls back to the parent's icon";
  TBitmap None;
  EXPECT_FALSE(LoadClassIcon(&None, "TNoSuchSeries", "TNorThis"));
  const Byte* Data = nullptr;
  size_t Size = 0;
  EXPECT_TRUE(FindResourceData("PLOT_CURSOR_HAND", RT_CURSOR, Data, Size));
}

TEST(EditorOptions, RegistryValuesWithDefaults) {
  // The process id in the name keeps test runs at the same time out of each other's folders.
  const auto Folder = std::filesystem::temp_directory_path() / ("chart_engine_reg_" + std::to_string(::getpid()));
  std::filesystem::create_directories(Folder);
  TRegistry::SetBaseFolder(Folder.string());
  EXPECT_TRUE(ReadEditorBool("SmoothGallery", true));
  EXPECT_EQ(ReadEditorInteger("GalleryMode", 7), 7);
  WriteEditorBool("SmoothGallery", false);
  EXPECT_FALSE(ReadEditorBool("SmoothGallery", true));
  {
    TRegistry R;
    // The key is opened without creating it, which works because WriteEditorBool has already made
    // it. The block closes the key again before the values are read back.
    ASSERT_TRUE(R.OpenKey(EditorRegistryKey, false));
    R.WriteInteger("GalleryMode", 2);
    R.WriteString("TreeMode", "yes");
  }
  EXPECT_EQ(ReadEditorInteger("GalleryMode", 7), 2);
  EXPECT_TRUE(ReadEditorBool("TreeMode", true)) << "a value of another type counts as missing";
  TRegistry::SetBaseFolder("");
  std::filesystem::remove_all(Folder);
}

TEST(Exporters, TextGoesToStreamsAndFiles) {
  struct TTextExport : TPlotExportData {
    std::string ExportText() override { return "X\tY\r\n1\t2"; }
  } E;
  TMemoryStream S;
  E.SaveToStream(&S);
  // Three characters, CR LF and three more make 8 bytes, so neither a terminator nor a byte count
  // is written. The file below must have the same size.
  EXPECT_EQ(S.Size(), 8);
  const auto File = std::filesystem::temp_directory_path() / ("chart_engine_export_" + std::to_string(::getpid()));
  E.SaveToFile(File.string());
  EXPECT_EQ(std::filesystem::file_size(File), 8u);
  std::filesystem::remove(File);

  EXPECT_THROW(SaveChartToStream(nullptr, &S, true, true), EInvalidOperation);
  RegisterEditorFormClass(TPlotExportData::StaticClass());
  // The lookup ignores case. The class is taken out again below, so the shared list is left
  // without it.
  EXPECT_EQ(FindEditorFormClass("tplotexportdata"), TPlotExportData::StaticClass());
  EXPECT_EQ(FindEditorFormClass(""), nullptr);
  UnregisterEditorFormClass(TPlotExportData::StaticClass());
  EXPECT_EQ(FindEditorFormClass("TPlotExportData"), nullptr);
}

TEST(Resampling, TriangleFilterAveragesNeighbours) {
  TBitmap Src, Dst;
  Src.SetPixelFormat(pf24bit);
  Src.SetSize(2, 2);
  Src.Canvas()->SetPixels(0, 0, 0x000000);
  Src.Canvas()->SetPixels(1, 0, 0x0000C8);
  Src.Canvas()->SetPixels(0, 1, 0x00C800);
  Src.Canvas()->SetPixels(1, 1, 0xC80000);
  Dst.SetPixelFormat(pf24bit);
  Dst.SetSize(3, 3);
  SmoothStretch(&Src, &Dst, true);
  EXPECT_EQ(Dst.Canvas()->Pixels(0, 0), TColor(0x000000));
  EXPECT_EQ(Dst.Canvas()->Pixels(2, 0), TColor(0x0000C8));
  EXPECT_EQ(Dst.Canvas()->Pixels(2, 2), TColor(0xC80000));
  // Three pixels over two put the outer ones on the source corners and the middle one halfway:
  // half of 0xC8 (200) is 0x64 (100). In the centre each channel has 200 in one of four pixels,
  // which gives 50, or 0x32.
  EXPECT_EQ(Dst.Canvas()->Pixels(1, 0), TColor(0x000064)) << "between two corners";
  EXPECT_EQ(Dst.Canvas()->Pixels(1, 1), TColor(0x323232)) << "the centre averages all four";

  TBitmap Thin;
  // One column is too few to interpolate between, although the height of 5 would do; either side
  // can make a source too small.
  Thin.SetSize(1, 5);
  try {
    SmoothStretch(&Thin, &Dst, false);
    FAIL() << "expected an exception";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "SmoothStretch: Source bitmap too small");
  }
}
