// Records, codes, palette and the geometry routines over points and boxes.
#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADRecords.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>

namespace {

// Feeds small literal inputs to the palette, section name, box, point and draw scale routines and
// compares the results with values worked out by hand; one palette test reads its expected colours
// from a reference file instead. The tests share only the two constants below and otherwise build
// their own data, so they can run in any order. Box literals list x1, y1, z1, x2, y2, z2 with y1
// as the top, so a box whose y1 is below its y2 is inverted.
constexpr Double RecordsNaN = std::numeric_limits<Double>::quiet_NaN();
constexpr Double RecordsInf = std::numeric_limits<Double>::infinity();

TEST(CADPalette, EqualsTheStandardTableEntryByEntry) {
  // The standard table as python3-ezdxf holds it (aci_reference.txt, written
  // once by the script beside it), red first; ours keeps red in the low byte.
  std::ifstream In(SURVEY_TEST_DATA "/cad/aci_reference.txt");
  // Stops here if the file is missing; otherwise the loop would run zero times and only the final
  // count would fail.
  ASSERT_TRUE(In.good());
  std::string Line;
  int Entries = 0;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    std::istringstream Fields(Line);
    unsigned Index = 0, Rgb = 0;
    // The index is decimal and the colour hexadecimal. Each line gets its own stream, so the hex
    // mode never carries over to the next index.
    Fields >> std::dec >> Index >> std::hex >> Rgb;
    ASSERT_FALSE(Fields.fail()) << Line;
    ASSERT_LT(Index, 256u);
    // Swaps red and blue and leaves green in place: FF7F00 in the file becomes 0x007FFF here.
    const Cardinal Ours = ((Rgb >> 16) & 0xFF) | (Rgb & 0xFF00) | ((Rgb & 0xFF) << 16);
    EXPECT_EQ(CADColorPalette[Index], Ours) << "index " << Index;
    ++Entries;
  }
  // The loop accepts a file of any length, so a truncated reference would pass without this count.
  EXPECT_EQ(Entries, 256);
}

TEST(CADPalette, AnchorsInOurByteOrder) {
  const struct {
    Integer Index;
    Cardinal Color;
  } Anchors[] = {{0, 0},          {1, 0x0000FF},   {2, 0x00FFFF},   {3, 0x00FF00},   {4, 0xFFFF00},
                 {5, 0xFF0000},   {6, 0xFF00FF},   {7, 0xFFFFFF},   {8, 0x808080},   {9, 0xC0C0C0},
                 {10, 0x0000FF},  {11, 0x7F7FFF},  {12, 0x0000A5},  {13, 0x5252A5},  {14, 0x00007F},
                 {15, 0x3F3F7F},  {16, 0x00004C},  {17, 0x26264C},  {18, 0x000026},  {19, 0x131326},
                 {20, 0x003FFF},  {70, 0x00FF7F},  {130, 0xFFFF00}, {135, 0x7F7F3F}, {136, 0x4C4C00},
                 {190, 0xFF007F}, {240, 0x3F00FF}, {255, 0xFFFFFF}};
  for (const auto& A : Anchors)
    EXPECT_EQ(CADColorPalette[static_cast<size_t>(A.Index)], A.Color) << "index " << A.Index;
}

TEST(CADCodes, SectionNamesIgnoreTheHighBit) {
  EXPECT_EQ(CADSectionName(CADSectionTables), "TABLES");
  EXPECT_EQ(CADSectionName(CADSectionLayer), "LAYERS");
  // Bit 0x80 is masked off before the lookup. A code without a name, such as 9 below, gives an
  // empty text instead of an error.
  EXPECT_EQ(CADSectionName(0x80 | CADSectionVPort), "VPORTS");
  EXPECT_EQ(CADSectionName(9), "");
  EXPECT_EQ(CADGradientAndSectionNames[0], "CURVED");
  EXPECT_EQ(CADGradientAndSectionNames[8], "INVSPHERICAL");
}

TEST(CADBoxes, EmptyUnitAndExtended) {
  TCADBox3D Box;
  InitEmptyBox(Box);
  EXPECT_TRUE(IsEmptyBox(Box));
  // The first point has to replace both corners, which leaves a box of no size that still counts
  // as holding something.
  ExtendBox3D(Box, {2, 3, 4});
  EXPECT_FALSE(IsEmptyBox(Box));
  EXPECT_EQ(Box, MakeBox3D(2, 3, 4, 2, 3, 4));
  ExtendBox3D(Box, {-1, 5, 0});
  ExtendBox3D(Box, {1, -2, 9});
  // y1 is the top (largest y), y2 the bottom.
  EXPECT_EQ(Box, MakeBox3D(-1, 5, 0, 2, -2, 9));

  InitUnitBox(Box);
  EXPECT_EQ(Box, MakeBox3D(0, 1, 0, 1, 0, 0));
  EXPECT_FALSE(IsEmptyBox(Box));
  // Inverted in any one axis counts as empty.
  EXPECT_TRUE(IsEmptyBox(MakeBox3D(1, 1, 0, 0, 0, 0)));
  // Inverted in y although 0 < 1, because y1 is the top and must not be less than y2.
  EXPECT_TRUE(IsEmptyBox(MakeBox3D(0, 0, 0, 1, 1, 0)));
  EXPECT_TRUE(IsEmptyBox(MakeBox3D(0, 1, 1, 1, 0, 0)));
}

TEST(CADBoxes, NonFiniteValuesNeverReachABox) {
  // One damaged coordinate of a file must not make the drawing's extents NaN.
  TCADBox3D Box;
  InitEmptyBox(Box);
  for (const TCADPoint3D& P : {TCADPoint3D{RecordsNaN, 0, 0}, TCADPoint3D{0, RecordsInf, 0}, TCADPoint3D{0, 0, -RecordsInf}})
    ExtendBox3D(Box, P);
  EXPECT_TRUE(IsEmptyBox(Box));
  ExtendBox3D(Box, {1, 1, 1});
  // The finite 7s must be dropped along with the NaN. If only x were skipped, the box would grow
  // to 7 in y and z.
  ExtendBox3D(Box, {RecordsNaN, 7, 7});
  EXPECT_EQ(Box, MakeBox3D(1, 1, 1, 1, 1, 1));

  TCADBox3D Damaged = MakeBox3D(0, 10, 0, RecordsNaN, 0, 0);
  TCADBox3D Union = MakeBox3D(0, 1, 0, 1, 0, 0);
  // One NaN edge rejects the whole box: its sound top edge of 10 must not raise the union's y1
  // from 1.
  UnionBox(Union, Damaged);
  EXPECT_EQ(Union, MakeBox3D(0, 1, 0, 1, 0, 0));
}

TEST(CADBoxes, UnionNormalizeOffset) {
  TCADBox3D A = MakeBox3D(0, 1, 0, 1, 0, 0);
  TCADBox3D Empty;
  InitEmptyBox(Empty);
  UnionBox(A, Empty);
  EXPECT_EQ(A, MakeBox3D(0, 1, 0, 1, 0, 0));
  // Each edge moves outwards on its own: x1 = min(0, -2) = -2, but y1 = max(1, 0.5) stays 1 and y2
  // = min(0, -3) = -3.
  UnionBox(A, MakeBox3D(-2, 0.5, -1, 0.5, -3, 2));
  EXPECT_EQ(A, MakeBox3D(-2, 1, -1, 1, -3, 2));
  UnionBox(Empty, A);
  EXPECT_EQ(Empty, A);

  TCADBox3D N = MakeBox3D(5, -1, 0, 1, 4, 0);
  // Swaps x into ascending and y into descending order: 5, 1 becomes 1, 5 and -1, 4 becomes 4, -1.
  NormalizeBox(N);
  EXPECT_EQ(N, MakeBox3D(1, 4, 0, 5, -1, 0));
  OffsetBox(N, 1, 2, 3);
  EXPECT_EQ(N, MakeBox3D(2, 6, 3, 6, 1, 3));
}

TEST(CADBoxes, ViewRelation) {
  const TCADBox3D View = MakeBox3D(0, 10, 0, 10, 0, 0);
  const TCADMatrix4x3 I = IdentityMatrix4x3();
  TCADBox3D Empty;
  InitEmptyBox(Empty);
  EXPECT_EQ(BoxViewRelation(Empty, View, I), -1);
  EXPECT_EQ(BoxViewRelation(View, Empty, I), -1);
  // The results are 1 for a box wholly inside the view, 0 for a partial overlap and -1 for no
  // overlap or when either box is empty.
  EXPECT_EQ(BoxViewRelation(MakeBox3D(1, 9, 0, 9, 1, 0), View, I), 1);
  EXPECT_EQ(BoxViewRelation(MakeBox3D(5, 15, 0, 15, 5, 0), View, I), 0);
  EXPECT_EQ(BoxViewRelation(MakeBox3D(11, 5, 0, 12, 4, 0), View, I), -1);
  // Touching counts as overlap.
  EXPECT_EQ(BoxViewRelation(MakeBox3D(10, 5, 0, 12, 4, 0), View, I), 0);
  // The box is transformed (and normalised) first: mirrored in y into view.
  const TCADMatrix4x3 Mirror = MakeScaleOffsetMatrix({1, -1, 1}, {0, 20, 0});
  // Here y becomes 20 - y, so 18 and 12 turn into 2 and 8, which is upside down until normalised
  // to 8 and 2. Untransformed, the box would lie above the view.
  EXPECT_EQ(BoxViewRelation(MakeBox3D(1, 18, 0, 2, 12, 0), View, Mirror), 1);
}

TEST(CADGeometry, ClassifyPointToSegment) {
  // The differing z values must have no effect, since the point being classified has only x and y.
  const TCADPoint3D A = {0, 0, 7}, B = {2, 0, -3};
  const struct {
    TCADPoint2D P;
    Byte Side;
  } Cases[] = {{{1, 1}, 0},     {{1, -1}, 1},         {{-1, 0}, 3},  {{3, 0}, 2},
               {{0, 0}, 5},     {{2, 0}, 6},          {{1, 0}, 4},   {{1, 1e-7}, 4},
               {{1, 0.6e-6}, 0}, {{-1e-9, 0}, 3}};
  // The sides are 0 left, 1 right, 2 beyond the end, 3 behind the start, 4 between the ends, 5 on
  // the start and 6 on the end. A point 1e-7 off the line still counts as on it, while 0.6e-6 is
  // already left; at the start even 1e-9 backwards is behind.
  for (const auto& C : Cases)
    EXPECT_EQ(ClassifyPointToSegment(C.P, A, B), C.Side)
        << "(" << FloatToStr(C.P.x) << ", " << FloatToStr(C.P.y) << ")";
  // Behind is tested per axis: a vertical segment and a point below its start.
  EXPECT_EQ(ClassifyPointToSegment({0, -1}, {0, 0, 0}, {0, 5, 0}), 3);
}

TEST(CADGeometry, PointsAndRotation) {
  EXPECT_FALSE(PointsDiffer3D({1, 2, 3}, {1 + 1e-6, 2 - 0.9e-6, 3}));
  EXPECT_TRUE(PointsDiffer3D({1, 2, 3}, {1, 2, 3 + 2e-6}));
  // NaN differs even from itself, so a damaged point never passes as equal to another.
  EXPECT_TRUE(PointsDiffer3D({RecordsNaN, 0, 0}, {RecordsNaN, 0, 0}));
  EXPECT_FALSE(IsNonZeroPoint({0, 0, 0}));
  EXPECT_TRUE(IsNonZeroPoint({0, 0, 1e-300}));
  EXPECT_EQ(AddOrSubtractPoint({1, 2, 3}, {1, 1, 1}, true), MakePoint3D(2, 3, 4));
  EXPECT_EQ(AddOrSubtractPoint({1, 2, 3}, {1, 1, 1}, false), MakePoint3D(0, 1, 2));
  const TCADPoint3D R = RotatePointXY({1, 0, 5}, 90);
  EXPECT_NEAR(R.x, 0, 1e-15);
  EXPECT_NEAR(R.y, 1, 1e-15);
  EXPECT_EQ(R.z, 5);
  EXPECT_DOUBLE_EQ(Vector2DLength({3, 4}), 5);
  // Rounding can push a cosine just past 1, where the plain arc cosine gives NaN; the argument has
  // to be brought back into range first.
  EXPECT_NEAR(SafeArcCos(1 + 1e-12), 0, 1e-5);
  EXPECT_NEAR(SafeArcSin(-1 - 1e-12), -std::numbers::pi / 2, 1e-5);
  EXPECT_NEAR(SafeArcCos(0.5), std::numbers::pi / 3, 1e-15);
}

TEST(CADGeometry, PointLists) {
  std::vector<TCADPoint3D> List = {{1, 2, 3}, {4, 5, 6}};
  // The index counts from 0, so this doubles x and y of (4, 5, 6) and leaves z at 6. An index
  // outside the list gives null.
  TCADPoint3D* P = ScaleListPointXY(List, 1, 2);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(*P, MakePoint3D(8, 10, 6));
  EXPECT_EQ(ScaleListPointXY(List, 2, 2), nullptr);
  EXPECT_EQ(ScaleListPointXY(List, -1, 2), nullptr);
  const TCADPoint3D Source[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  ReplacePointList(Source, List);
  EXPECT_EQ(List, std::vector<TCADPoint3D>(std::begin(Source), std::end(Source)));

  const std::vector<Single> Packed = {1.5f, 2.5f, -3, 4};
  EXPECT_EQ(PackedPointCount(Packed), 2);
  EXPECT_EQ(PackedPointAt(Packed, 1), MakePoint3D(-3, 4, 0));
  EXPECT_THROW(PackedPointAt(Packed, 2), ERangeError);
  // Coordinates are stored in pairs, so a third value without a partner makes no point.
  EXPECT_EQ(PackedPointCount({1, 2, 3}), 1);
}

TEST(CADGeometry, UpdateDrawScales) {
  const struct {
    Double X0, X1, Y0, Y1;
    Single ScaleX, ScaleY, Angle;
  } Cases[] = {
      {-2, 0, 0, 3, -2, 3, 180},        // mirrored axes
      {2, 0, 0, 3, 2, 3, 0},            // plain scale
      {0, 2, -2, 0, 2, 2, 90},          // rotated a quarter turn
      {1e-11, 0, 0, 1, 0, 1, 0},        // vanishing x scale
  };
  for (const auto& C : Cases) {
    TCADDrawParams Params;
    Params.Matrix.M[0][0] = C.X0;
    Params.Matrix.M[0][1] = C.X1;
    Params.Matrix.M[1][0] = C.Y0;
    Params.Matrix.M[1][1] = C.Y1;
    // The first matrix row gives ScaleX and the angle: (0, 2) has length 2 and points at 90
    // degrees. The row (-2, 0) keeps its sign as scale -2 beside an angle of 180, and a row as
    // short as 1e-11 gives scale 0.
    UpdateDrawScales(Params);
    EXPECT_FLOAT_EQ(Params.ScaleX, C.ScaleX);
    EXPECT_FLOAT_EQ(Params.ScaleY, C.ScaleY);
    EXPECT_FLOAT_EQ(Params.Angle, C.Angle);
  }
  // Computed scales are kept until reset.
  TCADDrawParams Params;
  Params.Matrix = IdentityMatrix4x3();
  // One scale that is not zero marks the set as computed, so ScaleX stays 0 although the identity
  // matrix would give 1.
  Params.ScaleY = 5;
  UpdateDrawScales(Params);
  EXPECT_EQ(Params.ScaleX, 0);
  EXPECT_EQ(Params.ScaleY, 5);
}

}  // namespace
