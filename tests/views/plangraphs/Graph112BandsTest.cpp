/*
 * The tests drive a setting object directly, with no chart around it. Stations go in through
 * SetLines, and the value range is either computed from them or set by hand. Ramp colours,
 * settings strings, wheel steps and band polygons are then read back and compared with worked
 * numbers. The range and the band scale have to be in place before LineBands is called, since the
 * polygons' shape follows from both.
 */
#include "views/plangraphs/Graph112.h"

#include "platform/controls/Forms.h"
#include "survey/Supermath2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Builds one survey line from {x, y, value} triples. SecondValue is marked as missing, so only the
// first value plays a part.
aroffloat3dM1 Line(const std::vector<std::array<Double, 3>>& Stations) {
  aroffloat3dM1 L;
  for (const auto& S : Stations) {
    TPlanGraphPoint P;
    P.X = S[0];
    P.Y = S[1];
    P.Value = S[2];
    P.SecondValue = NoDataValue;
    L.push_back(P);
  }
  return L;
}

TEST(PlanGraphRange, OriginAndRangeFromTheStationsWithValues) {
  setting S;
  S.SetLines({Line({{0, 0, 12.3456}, {1, 0, 12.3456}, {2, 0, 12.3456}})}, {"1"});
  S.ComputeValueRange(0);
  // The middle value 12.3456 is rounded to 12.35. Equal stations have no spread, yet the range
  // still reaches 1 to either side, so it never collapses to zero width here.
  EXPECT_NEAR(S.Origin(), 12.35, 1e-12);
  EXPECT_NEAR(S.RangeMin(), 11.35, 1e-12);
  EXPECT_NEAR(S.RangeMax(), 13.35, 1e-12);
  // 1920 and 1080 average to 1500; divided by 40 and then by 2 this gives 18.75.
  EXPECT_NEAR(S.BandScale(), (1920 + 1080) / 2.0 / 40 / 2, 1e-9);

  // Two stations without a value change nothing.
  S.SetLines({Line({{0, 0, 12.3456}, {1, 0, 12.3456}, {2, 0, 12.3456}, {3, 0, NoDataValue}, {4, 0, NAN}})}, {"1"});
  S.ComputeValueRange(0);
  EXPECT_NEAR(S.Origin(), 12.35, 1e-12);
  EXPECT_NEAR(S.RangeMax(), 13.35, 1e-12);

  // An even count takes the lower middle value.
  S.SetLines({Line({{0, 0, 1}, {1, 0, 2}, {2, 0, 30}, {3, 0, 40}})}, {"1"});
  S.ComputeValueRange(1);
  EXPECT_EQ(S.Quantity(), 1);
  EXPECT_DOUBLE_EQ(S.Origin(), 2);  // deviation (1 + 0 + 28 + 38) / 4 = 16.75 -> 20, origin to 1
  // Twice the rounded deviation goes to each side of the origin: 2 + 40 = 42 and 2 - 40 = -38.
  EXPECT_DOUBLE_EQ(S.RangeMax(), 42);
  EXPECT_DOUBLE_EQ(S.RangeMin(), -38);

  // With no value at all the range falls back to -1 to 1 around 0.
  S.SetLines({Line({{0, 0, NoDataValue}})}, {"1"});
  S.ComputeValueRange(0);
  EXPECT_EQ(S.Origin(), 0);
  EXPECT_EQ(S.RangeMin(), -1);
  EXPECT_EQ(S.RangeMax(), 1);
}

TEST(PlanGraphRamp, KeysAndTheirSwitches) {
  setting S;
  S.EnsureDefaults();
  const arofintM& R = S.RampColors();
  // Indices 0 to 256 give the origin an exact middle entry, 128. The keys sit at every quarter,
  // and the six of them fill five places because keys 2 and 3 share the middle.
  ASSERT_EQ(R.size(), 257u);
  EXPECT_EQ(R[0], 0xFF0000);
  EXPECT_EQ(R[64], 0x008000);
  EXPECT_EQ(R[128], 0xFFFFFF);
  EXPECT_EQ(R[192], 0x00FFFF);
  EXPECT_EQ(R[256], 0x0000FF);

  S.SetKeyEnabled(5, false);  // "Max color" off: the top quarter black
  // Entry 192 belongs to key 4, which is still on, so the black starts one further up.
  for (size_t I = 193; I <= 256; ++I) ASSERT_EQ(S.RampColors()[I], 0) << I;
  S.SetKeyEnabled(5, true);
  S.SetKeyColor(2, 0x000000);  // a jump at the origin: black just below, white above
  EXPECT_EQ(S.RampColors()[128], 0xFFFFFF);
  EXPECT_NE(S.RampColors()[127], S.RampColors()[129]);
  S.SetKeyEnabled(2, false);  // no jump without key 2
  EXPECT_EQ(S.RampColors()[128], 0xFFFFFF);
  EXPECT_EQ(S.RampColors()[127], BuildColorRamp(256, S.KeyColors(), S.KeyEnabled())[127]);
}

TEST(PlanGraphRamp, ColoursOfValuesAtTheEndsTheOriginAndWithoutAValue) {
  setting S;
  S.EnsureDefaults();
  // The arguments are minimum, origin and maximum. Values outside take the end colours, as -100
  // does below.
  S.SetRange(0, 5, 10);
  EXPECT_EQ(S.ColorOfValue(0), 0xFF0000);
  EXPECT_EQ(S.ColorOfValue(-100), 0xFF0000);
  EXPECT_EQ(S.ColorOfValue(10), 0x0000FF);
  EXPECT_EQ(S.ColorOfValue(5), 0xFFFFFF);
  EXPECT_EQ(S.ColorOfValue(NoDataValue), clNone);
  EXPECT_EQ(S.ColorOfValue(NAN), clNone);
  S.SetRange(0, 10, 10);  // the origin at the maximum: no division by zero
  // Above the origin no width is left to divide by, so 11 goes straight to the top end while 10
  // itself keeps the origin's middle colour.
  EXPECT_EQ(S.ColorOfValue(11), 0x0000FF);
  EXPECT_EQ(S.ColorOfValue(10), 0xFFFFFF);
  EXPECT_DOUBLE_EQ(S.TextureCoordinate(11), 1);
}

TEST(PlanGraphSettings, StringRoundTripsAndBadStringsChangeNothing) {
  setting S;
  std::string Text = "untouched";
  S.SettingsToString(Text);
  EXPECT_EQ(Text, "untouched") << "nothing before the defaults";
  S.EnsureDefaults();
  S.SetRange(-1.5, 2.25, 6);
  S.SetBandScale(12.5);
  S.SetMinX(500000);
  S.SetMaxX(501000.5);
  S.SetMinY(6e6);
  S.SetMaxY(6.001e6);
  S.SettingsToString(Text);
  // Six key colours, six key switches, then the point size 3 and the transparency 0. The range,
  // band scale, extent and second colour follow.
  EXPECT_EQ(Text.substr(0, 59), " 16711680 32768 16777215 16777215 65535 255 1 1 1 1 1 1 3 0");

  setting T;
  T.SettingsFromString(Text);
  std::string Again;
  T.SettingsToString(Again);
  EXPECT_EQ(Again, Text);
  EXPECT_DOUBLE_EQ(T.Origin(), 2.25);
  EXPECT_EQ(T.SecondColor(), 255);

  // 22 tokens keep the second colour; 21 change nothing.
  setting U;
  U.EnsureDefaults();
  U.SetSecondColor(77);
  const arofstrM Tokens = TextToStringArray(Text, 0);
  std::string TwentyTwo, TwentyOne;
  // The loop leaves the first 21 tokens in one string and the 22nd alone in the other; joining
  // them afterwards gives the 22-token text. The second colour is the 23rd token, so U keeps its
  // 77.
  for (size_t I = 0; I < 22; ++I) (I < 21 ? TwentyOne : TwentyTwo) += " " + Tokens[I];
  TwentyTwo = TwentyOne + TwentyTwo;
  U.SettingsFromString(TwentyOne);
  EXPECT_EQ(U.Origin(), 0);
  U.SettingsFromString(TwentyTwo);
  EXPECT_DOUBLE_EQ(U.Origin(), 2.25);
  EXPECT_EQ(U.SecondColor(), 77);

  // A bad token raises and changes nothing; sizes are held to their range.
  setting V;
  V.EnsureDefaults();
  std::string Bad = Text;
  Bad.replace(Bad.find(" 3 0 "), 5, " 3 x ");
  EXPECT_THROW(V.SettingsFromString(Bad), EConvertError);
  EXPECT_EQ(V.Origin(), 0);
  Bad = Text;
  // The same two places now hold 99 and 500, which are cut to the limits 40 and 100 instead of
  // being refused.
  Bad.replace(Bad.find(" 3 0 "), 5, " 99 500 ");
  V.SettingsFromString(Bad);
  EXPECT_EQ(V.PointSize(), 40);
  EXPECT_EQ(V.Transparency(), 100);
}

TEST(PlanGraphWheel, PointSizeStopsAtItsEnds) {
  setting S;
  S.EnsureDefaults();
  S.SetMode(1);
  for (int I = 0; I < 50; ++I) S.WheelStep(true);
  EXPECT_EQ(S.PointSize(), 40);
  // At the limit a step changes nothing and reports so by returning false.
  EXPECT_FALSE(S.WheelStep(true));
  for (int I = 0; I < 50; ++I) S.WheelStep(false);
  EXPECT_EQ(S.PointSize(), 2);
  // In mode 0 the wheel works on the band scale instead, by a factor of 1.2: 10 becomes 12.
  S.SetMode(0);
  S.SetBandScale(10);
  S.WheelStep(true);
  EXPECT_DOUBLE_EQ(S.BandScale(), 12);
}

TEST(PlanGraphBands, AStraddlingSegmentGivesTwoTrianglesMeetingOnTheLine) {
  setting S;
  S.EnsureDefaults();
  // From -1 to 3 the value passes the origin 0 after 1 / (1 + 3) of the segment, at x = 2.5. The
  // checks also fix the corner order: the crossing is corner 1 of the first triangle and corner 0
  // of the second.
  S.SetLines({Line({{0, 0, -1}, {10, 0, 3}})}, {"1"});
  S.SetRange(-5, 0, 5);
  S.SetBandScale(1);
  const std::vector<TBandPolygon> B = S.LineBands(0, 1, 1);
  ASSERT_EQ(B.size(), 2u);
  ASSERT_EQ(B[0].size(), 3u);
  EXPECT_DOUBLE_EQ(B[0][1].X, 2.5) << "the crossing at a quarter of the way";
  EXPECT_DOUBLE_EQ(B[0][1].Y, 0);
  EXPECT_DOUBLE_EQ(B[1][0].X, 2.5);
  EXPECT_DOUBLE_EQ(B[0][0].Y, -1) << "values below the origin on the side of falling y";
  EXPECT_DOUBLE_EQ(B[1][1].Y, 3);
}

TEST(PlanGraphBands, LinesWalkedEitherWayGetEqualPerpendicularBands) {
  setting S;
  S.EnsureDefaults();
  S.SetRange(0, 0, 10);
  S.SetBandScale(1);
  // H is each component of the unit vector along the diagonal, so Along and Across below are
  // distances along the line and at right angles to it. The corner (-1.414, 1.414), for example,
  // has Along 0 and Across 2. A band that switched sides with the walking direction would give -2
  // for the second line.
  const Double H = std::sqrt(0.5);
  S.SetLines({Line({{0, 0, 2}, {10, 10, 2}}), Line({{10, 10, 2}, {0, 0, 2}})}, {"NE", "SW"});
  for (Integer L : {0, 1}) {
    const std::vector<TBandPolygon> B = S.LineBands(L, 1, 1);
    ASSERT_EQ(B.size(), 1u);
    // The outer edge stands 2 away from the line, at right angles, towards growing y.
    for (int K : {0, 1}) {
      const TBandVertex& E = B[0][K];
      const Double Along = (E.X * H + E.Y * H), Across = (-E.X * H + E.Y * H);
      EXPECT_NEAR(Across, 2, 1e-12) << "line " << L;
      EXPECT_TRUE(Along > -1e-9 && Along < 10 * std::sqrt(2.0) + 1e-9);
    }
  }
}

TEST(PlanGraphBands, AStationWithoutAValueDrawsNoBand) {
  setting S;
  S.EnsureDefaults();
  S.SetRange(0, 0, 10);
  S.SetBandScale(1);
  // The gap at x = 1 spoils both segments that touch it, 0 to 1 and 1 to 2, which leaves 2 to 3.
  S.SetLines({Line({{0, 0, 1}, {1, 0, NoDataValue}, {2, 0, 1}, {3, 0, 1}})}, {"1"});
  const std::vector<TBandPolygon> B = S.LineBands(0, 1, 1);
  ASSERT_EQ(B.size(), 1u) << "only the segment between the last two stations";
  for (const TBandVertex& V : B[0]) EXPECT_GE(V.X, 2);
}

}  // namespace
