// The contour map's settings string: exact round trips, unset limits, the
// older form, commas, and malformed strings that change nothing.
#include "views/map/PseudoSection2d.h"

#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "tests/views/MapTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The settings tests use the map unsized.
std::unique_ptr<TPseudoSection2d> NewUnsizedMap() {
  // The library is started before the constructor runs. Every test gets its own map from here, so
  // nothing set on one map reaches another test.
  StartChartLibrary();
  return std::make_unique<TPseudoSection2d>(nullptr);
}

}  // namespace

TEST(MapSettings, RoundTripIsExact) {
  auto A = NewUnsizedMap();
  // Colours and positions are parallel lists: the first colour sits at 0 and the last at 100, so
  // both must have the same length.
  A->FFillPalette()->Colors = {0xFF0000, 0x008000, 0x00FFFF, 0x0000FF};
  A->FFillPalette()->Positions = {0, 100.0 / 3, 200.0 / 3, 100};  // 33.333...: more digits than the usual text
  // 0xFF000005 does not fit a signed 32-bit Integer, hence the cast. It becomes a negative number,
  // and the sign has to survive the round trip too.
  A->FLinePalette()->Colors = {0x123456, static_cast<Integer>(0xFF000005), 0x00FF00};
  A->FLinePalette()->Positions = {0, 12.5, 100};
  A->FLevelCount = 27;
  A->SetMarginLeft(31);
  A->SetMarginRight(72);
  A->SetMarginTop(3);
  A->SetMarginBottom(24);
  A->FFixedLimits = true;
  A->FShowIsolines = false;
  A->FLogColorScale = true;
  A->FShowColorBar = false;
  A->FGridNodeSeries->SetActive(false);
  A->FUserMax = 250;
  A->FUserMin = 0.05;
  // Set here although it is not part of the string: line for line the copy below matches, yet its
  // flag stays false.
  A->FCustomLevels = true;
  const std::string S = A->SettingsToString();
  // The leading -999 marks the form with positions; after two spaces comes the number of fill
  // colours, here 4.
  EXPECT_EQ(S.substr(0, 7), "-999  4") << S;
  EXPECT_EQ(S.substr(S.size() - 14), " 250 0.0500000") << "the usual text where it reads back exactly";

  auto B = NewUnsizedMap();
  ASSERT_TRUE(B->SettingsFromString(S)) << S;
  EXPECT_EQ(B->FFillPalette()->Colors, A->FFillPalette()->Colors);
  // Compared without a tolerance: 100.0 / 3 must come back as the very same double, so a shortened
  // text such as 33.3333 would fail.
  EXPECT_EQ(B->FFillPalette()->Positions, A->FFillPalette()->Positions);
  EXPECT_EQ(B->FLinePalette()->Colors, A->FLinePalette()->Colors);
  EXPECT_EQ(B->FLinePalette()->Positions, A->FLinePalette()->Positions);
  EXPECT_EQ(B->FLevelCount, 27);
  EXPECT_EQ((std::array<Integer, 4>{B->MarginLeft(), B->MarginRight(), B->MarginTop(), B->MarginBottom()}),
            (std::array<Integer, 4>{31, 72, 3, 24}));
  EXPECT_TRUE(B->FFixedLimits);
  EXPECT_FALSE(B->FShowIsolines);
  EXPECT_TRUE(B->FLogColorScale);
  EXPECT_FALSE(B->FShowColorBar);
  EXPECT_FALSE(B->FGridNodeSeries->Active());
  EXPECT_EQ(B->FUserMax, 250);
  EXPECT_EQ(B->FUserMin, 0.05);
  EXPECT_FALSE(B->FCustomLevels);
  EXPECT_EQ(B->SettingsToString(), S);
}

TEST(MapSettings, UnsetLimitsStayUnset) {
  auto M = NewUnsizedMap();
  // In order: the marker, 2 fill colours with their 2 positions, 2 line colours with theirs, 15
  // levels, the margins left, right, top, bottom (25 70 1 20) and five switches. Each case appends
  // the two limits, maximum first.
  const std::string Base = "-999  2 255 16711680 0 100 2 0 65280 0 100 15 25 70 1 20 1 1 0 1 1";
  const struct {
    const char* Limits;
    Double Max, Min;
  } Cases[] = {{" * *", NoDataValue, NoDataValue},
               {" * 0.05", NoDataValue, NoDataValue},  // a minimum alone is no range
               {" 300 2", 300, 2}};
  for (const auto& C : Cases) {
    // Both limits start from values that no case expects, so a reader that merely left them alone
    // would fail.
    M->FUserMax = 9;
    M->FUserMin = 1;
    ASSERT_TRUE(M->SettingsFromString(Base + C.Limits)) << C.Limits;
    EXPECT_EQ(M->FUserMax, C.Max) << C.Limits;
    EXPECT_EQ(M->FUserMin, C.Min) << C.Limits;
  }
}

TEST(MapSettings, OlderFormAndCommas) {
  auto M = NewUnsizedMap();
  // A copy, not a reference: it has to keep the positions as they were before the string is read.
  const arofdoubleM Before = M->FFillPalette()->Positions;
  // Six colours come first without a marker or counts. The fill takes the 1st, 5th, 6th and 2nd
  // (10, 14, 15, 11), the lines the 3rd and 4th (12, 13); then follow 9 levels, margins, switches
  // and limits.
  ASSERT_TRUE(M->SettingsFromString("10 11 12 13 14 15 9 25 70 1 20 0 1 0 1 1 * *"));
  EXPECT_EQ(M->FFillPalette()->Colors, (arofintM{10, 14, 15, 11}));
  EXPECT_EQ(M->FLinePalette()->Colors, (arofintM{12, 13}));
  EXPECT_EQ(M->FFillPalette()->Positions, Before) << "the older form has no positions";
  EXPECT_EQ(M->FLevelCount, 9);
  ASSERT_TRUE(M->SettingsFromString("-999  2 255 65280 0 33,5 2 0 65280 0 100 15 25 70 1 20 1 1 0 1 1 * *"));
  EXPECT_EQ(M->FFillPalette()->Positions, (arofdoubleM{0, 33.5}));
}

TEST(MapSettings, MalformedStringsChangeNothing) {
  auto M = NewUnsizedMap();
  const std::string Good = "-999  2 255 65280 0 100 2 0 65280 0 100 15 25 70 1 20 1 1 0 1 1 * *";
  ASSERT_TRUE(M->SettingsFromString(Good));
  // The whole state is compared as text, so a field stored before the error was noticed shows up,
  // as long as the string carries it.
  const std::string Kept = M->SettingsToString();
  // Apart from "short" and "no colours", each text is the accepted one with a single token changed
  // or added, so the refusal can be pinned on that token.
  const struct {
    const char* What;
    const char* Text;
  } Cases[] = {
      {"short", "-999 2 255 65280 0 100 2 0 65280 0 100"},
      {"not a number", "-999  2 255 65280 0 100 2 0 green 0 100 15 25 70 1 20 1 1 0 1 1 * *"},
      {"more colours than the string holds", "-999  40 255 65280 0 100 2 0 65280 0 100 15 25 70 1 20 1 1 0 1 1 * *"},
      {"no colours", "-999  0 2 0 65280 0 100 15 25 70 1 20 1 1 0 1 1 * * 1 1"},
      {"too many levels", "-999  2 255 65280 0 100 2 0 65280 0 100 1001 25 70 1 20 1 1 0 1 1 * *"},
      {"negative levels", "-999  2 255 65280 0 100 2 0 65280 0 100 -3 25 70 1 20 1 1 0 1 1 * *"},
      {"left over tokens", "-999  2 255 65280 0 100 2 0 65280 0 100 15 25 70 1 20 1 1 0 1 1 * * 7"},
      {"a margin beyond integers", "-999  2 255 65280 0 100 2 0 65280 0 100 15 1e20 70 1 20 1 1 0 1 1 * *"},
  };
  for (const auto& C : Cases) {
    EXPECT_FALSE(M->SettingsFromString(C.Text)) << C.What;
    EXPECT_EQ(M->SettingsToString(), Kept) << C.What;
  }
}
