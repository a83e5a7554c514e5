// Font files of each kind, from the test compiler: index, heights, lookups,
// lead-byte ranges, and damaged files that must fail alone and quietly.
#include "tests/cad/model/fonts/SHXTestFonts.h"

#include "platform/rtl/Exceptions.h"

using namespace SHXTest;
using SHXCompiler::TRange;

namespace {

// Builds small font files in memory, loads them and compares the index, the heights and the
// lookups with what went in. Glyphs are mostly vectors of different lengths along x, so the end of
// a stroke tells which definition was really read. Entry 0 of a font holds its name and heights
// and counts in ShapeCount, so glyphs start at index 1. The damage tests separate faults that make
// the whole load fail from those that show only when one glyph is stroked. The two inclusive
// ranges here serve as lead bytes for the big fonts.
std::vector<TRange> TwoRanges() { return {{0x81, 0x9F}, {0xE0, 0xEF}}; }

// Strokes horizontally from the origin without underline or overline, and drops the points and the
// end's y. EndX therefore equals the glyph's advance, but it means something only when the result
// is true.
bool Strokes(TcdSHXFont& Font, Word Code, double& EndX) {
  TcdSHXStrokePoints P;
  double EndY = 0;
  return Font.StrokeGlyph(Code, false, false, false, 0, 0, EndX, EndY, P);
}

}  // namespace

TEST(SHXFontFile, ShapeFontIndexAndHeights) {
  auto Font = ShapeFont(Letters());
  EXPECT_EQ(Font->Kind(), TcdSHXFileKind::Shapes);
  EXPECT_EQ(Font->ShapeCount(), 5);
  EXPECT_EQ(Font->Above(), 10);
  EXPECT_EQ(Font->Below(), 3);
  EXPECT_EQ(Font->Shape(0).Name, "test");
  EXPECT_EQ(Font->ShapeIndexOf('A', true), 1);
  EXPECT_EQ(Font->ShapeIndexOf(' ', true), 4);
  EXPECT_EQ(Font->ShapeIndexOf('Z', true), -1);
  EXPECT_EQ(Font->ShapeIndexOf(0, true), -1) << "the information entry is never a glyph";
  EXPECT_EQ(Font->ShapeIndexOf(256 + 'A', true), -1) << "only codes 1..255 are looked up";
  // Five entries have the indices 0 to 4, so 5 is the first one out of range.
  EXPECT_THROW(Font->Shape(5), ERangeError);
  // The shape version 1.1 header reads the same.
  std::string Bytes = SHXCompiler::ShapeFile("test", 10, 3, 0, Letters());
  // Byte 20 is the last digit of the version in the header text, so only 1.0 becomes 1.1.
  Bytes[20] = '1';
  EXPECT_EQ(LoadFont(Bytes)->ShapeCount(), 5);
}

TEST(SHXFontFile, ShapeFontsBeyond255EntriesFindEveryCode) {
  // 45 codes above 255 first, then 1..255 at positions 46..300: the entry at
  // position 256 and beyond is found where it is.
  std::vector<TShape> Shapes;
  for (int I = 0; I < 45; ++I) Shapes.push_back({static_cast<uint16_t>(1000 + I), "hi", B({0x10})});
  // The length Code % 100 + 1 stays within 1..100, as operands are signed bytes, and differs
  // between neighbours, so an entry found one place off shows in EndX.
  for (int Code = 1; Code <= 255; ++Code)
    Shapes.push_back({static_cast<uint16_t>(Code), "c", B({8, Code % 100 + 1, 0})});
  auto Font = ShapeFont(Shapes);
  ASSERT_EQ(Font->ShapeCount(), 301);
  // Code 210 sits at position 255 and 211 at 256, the two sides of the limit of a byte; 211 must
  // end at 12.
  for (int Code : {1, 100, 210, 211, 255}) {
    EXPECT_EQ(Font->ShapeIndexOf(static_cast<Word>(Code), true), 45 + Code) << Code;
    double EndX = 0;
    ASSERT_TRUE(Strokes(*Font, static_cast<Word>(Code), EndX)) << Code;
    EXPECT_EQ(EndX, Code % 100 + 1) << Code;
  }
  // Code 1000 does exist, at position 1, but this kind of lookup takes no code above 255.
  EXPECT_EQ(Font->ShapeIndexOf(1000, true), -1);
}

TEST(SHXFontFile, BigFontRangesAndSortedLookup) {
  // The glyphs are given out of code order, while the indices expected below follow the codes:
  // 0x8140, 0x9F7E, 0xE041.
  auto Font = LoadFont(SHXCompiler::BigFont("big", 20, 4, TwoRanges(),
                                            {{0xE041, "e", B({8, 30, 0})},
                                             {0x8140, "s", B({8, 20, 0})},
                                             {0x9F7E, "t", B({8, 25, 0})}},
                                            3));
  EXPECT_EQ(Font->Kind(), TcdSHXFileKind::BigFont);
  EXPECT_FALSE(Font->IsExtendedBigFont());
  EXPECT_EQ(Font->Above(), 20);
  EXPECT_EQ(Font->Below(), 4);
  EXPECT_EQ(Font->RangeCount(), 2);
  // Ranges count from 1, unlike shapes: 2 is the last one here.
  EXPECT_EQ(Font->Range(2).Start, 0xE0);
  EXPECT_EQ(Font->ShapeCount(), 4) << "unused slots are skipped";
  EXPECT_EQ(Font->ShapeIndexOf(0x8140, false), 1);
  EXPECT_EQ(Font->ShapeIndexOf(0x9F7E, false), 2);
  EXPECT_EQ(Font->ShapeIndexOf(0xE041, false), 3);
  EXPECT_EQ(Font->ShapeIndexOf(0x8141, false), -1);
  EXPECT_EQ(Font->ShapeIndexOf(0, false), -1);
  // Both ends of the first range and the bytes just outside it, then one byte inside the second
  // range and the one after it.
  const struct {
    int Byte;
    bool Lead;
  } Leads[] = {{0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false}, {0xE5, true}, {0xF0, false}};
  for (const auto& L : Leads) {
    EXPECT_EQ(Font->IsLeadByte(static_cast<Byte>(L.Byte)), L.Lead) << L.Byte;
    // For a whole character the high byte decides: 0x8141 counts because 0x81 is a lead byte.
    EXPECT_EQ(Font->IsBigFontChar(static_cast<char16_t>(L.Byte << 8 | 0x41)), L.Lead) << L.Byte;
  }
  double EndX = 0;
  ASSERT_TRUE(Strokes(*Font, 0x9F7E, EndX));
  EXPECT_EQ(EndX, 25);
}

TEST(SHXFontFile, BigFontsKeep63Ranges) {
  std::vector<TRange> Ranges;
  // One byte to a range, 0x80 to 0xC5. The 63 kept end at 0xBE, so 0xBF is no lead byte any more.
  for (int I = 0; I < 70; ++I) Ranges.push_back({static_cast<uint16_t>(0x80 + I), static_cast<uint16_t>(0x80 + I)});
  auto Font = LoadFont(SHXCompiler::BigFont("big", 20, 4, Ranges, {{0xC541, "x", B({8, 7, 0})}}));
  EXPECT_EQ(Font->RangeCount(), 63);
  EXPECT_TRUE(Font->IsLeadByte(0x80 + 62));
  EXPECT_FALSE(Font->IsLeadByte(0x80 + 63));
  // The index after all 70 ranges is read.
  double EndX = 0;
  // The lead byte 0xC5 belongs to the dropped 70th range, yet the glyph strokes: finding it goes
  // by the index and not by the ranges.
  EXPECT_TRUE(Strokes(*Font, 0xC541, EndX));
  EXPECT_EQ(EndX, 7);
}

TEST(SHXFontFile, ExtendedBigFontsPlaceSubshapes) {
  // Glyph 0x8141 draws 0x8140 at (3, 2), then goes on from there.
  auto Font = LoadFont(SHXCompiler::ExtendedBigFont(
      "ext", 24, 18, TwoRanges(),
      {{0x8140, "base", B({8, 10, 0})}, {0x8141, "comp", B({2, 7, 0, 0x81, 0x40, 3, 2, 9, 9, 1, 8, 0, 5})}}));
  EXPECT_TRUE(Font->IsExtendedBigFont());
  EXPECT_EQ(Font->ExtendedHeight(), 24);
  EXPECT_EQ(Font->ExtendedWidth(), 18);
  // The size of an extended font is reported by its own height and width, so both of these stay 0.
  EXPECT_EQ(Font->Above(), 0);
  EXPECT_EQ(Font->Below(), 0);
  TcdSHXStrokePoints P;
  double X = 0, Y = 0;
  // From (100, 0) the pen goes up to (103, 2), draws the 10 of the subshape to (113, 2), then 5 up
  // to (113, 7). The two 9s are operands of the subshape call; they neither run as commands nor
  // scale the vector.
  ASSERT_TRUE(Font->StrokeGlyph(0x8141, false, false, false, 100, 0, X, Y, P));
  ASSERT_EQ(P.size(), 4u);
  EXPECT_EQ(P[1].x, 103);  // the subshape starts at its origin
  EXPECT_EQ(P[1].y, 2);
  EXPECT_EQ(P[2].x, 113);
  EXPECT_EQ(P[3].y, 7);
  EXPECT_EQ(X, 113);
}

TEST(SHXFontFile, UnicodeFontIndex) {
  auto Font = LoadFont(SHXCompiler::UnicodeFont("uni", 9, 2,
                                                {{0x0416, "zhe", B({8, 12, 0})},
                                                 {'A', "a", B({8, 6, 0})},
                                                 {0x20AC, "euro", B({8, 7, 0})}}));
  EXPECT_EQ(Font->Kind(), TcdSHXFileKind::Unicode);
  EXPECT_EQ(Font->ShapeCount(), 4);
  EXPECT_EQ(Font->Above(), 9);
  EXPECT_EQ(Font->Below(), 2);
  EXPECT_EQ(Font->Shape(0).Name, "uni");
  // Index 1 although it was given second: the entries are expected in code order here too.
  EXPECT_EQ(Font->ShapeIndexOf('A', false), 1);
  EXPECT_EQ(Font->ShapeIndexOf(0x0416, false), 2);
  EXPECT_EQ(Font->ShapeIndexOf(0x20AC, false), 3);
  double EndX = 0;
  ASSERT_TRUE(Strokes(*Font, 0x0416, EndX));
  EXPECT_EQ(EndX, 12);
}

TEST(SHXFontFile, DefinitionNames) {
  const std::string Long(140, 'n');
  auto Font = ShapeFont({{'L', Long, B({8, 4, 0})}, {'N', "", B({8, 3, 0})}});
  double EndX = 0;
  // A name beyond 129 characters is cut; the shape bytes start one byte
  // after the cut, inside the long name: 'n' is a vector of length 6.
  ASSERT_TRUE(Strokes(*Font, 'L', EndX));
  const TcdSHXRecord& L = Font->Shape(Font->ShapeIndexOf('L', true));
  EXPECT_EQ(L.Name, std::string(129, 'n'));
  EXPECT_EQ(L.ShapeStart, 130);
  // From byte 130 on, ten of the 140 letters are left, each moving 6 along x: 60. The zero that
  // closes the name then ends the shape, so its own vector of 4 is never reached.
  EXPECT_EQ(EndX, 60);
  // With an empty name the shape starts right after the closing zero, and its own vector of 3 is
  // drawn.
  ASSERT_TRUE(Strokes(*Font, 'N', EndX));
  EXPECT_EQ(EndX, 3);
}

TEST(SHXFontFile, DamagedFilesFailQuietly) {
  const std::string Shapes = SHXCompiler::ShapeFile("t", 10, 3, 0, Letters());
  const std::string Big = SHXCompiler::BigFont("b", 20, 4, TwoRanges(), {{0x8140, "s", B({8, 20, 0})}});
  const std::string Uni = SHXCompiler::UnicodeFont("u", 9, 2, {{'A', "a", B({8, 6, 0})}});
  // Works on a copy, so each case damages a whole file in one place only.
  auto Patched = [](std::string S, size_t At, std::initializer_list<int> Bytes) {
    for (int V : Bytes) S[At++] = static_cast<char>(V);
    return S;
  };
  // Numbers are stored low byte first, so FF 7F is 32767, far beyond these small files. In the
  // shape file the entry count is at byte 28 and the entries of code and length start at 30, which
  // puts the information entry's length at 32. Big-font entries follow the ranges: 31 + 2 * 4 =
  // 39.
  const struct {
    const char* What;
    std::string Bytes;
  } Cases[] = {
      {"empty", ""},
      {"another header", "AutoCAD-86 shapes 2.0\r\n\x1a" + std::string(20, '\0')},
      {"header only", Shapes.substr(0, 24)},
      {"shape index past the end", Patched(Shapes, 28, {0xFF, 0x7F})},
      {"information entry past the end", Patched(Shapes, 32, {0xFF, 0xFF})},
      {"big-font ranges past the end", Patched(Big, 29, {0xFF, 0xFF})},
      {"big-font index ends past the end", Patched(Big, 31 + 8 + 4, {0xFF, 0xFF, 0, 0})},
      {"big-font information past the end", Patched(Big, 31 + 8 + 2, {0xFF, 0xFF})},
      {"Unicode count past the end", Patched(Uni, 25, {0xFF, 0x7F})},
      {"Unicode information past the end", Patched(Uni, 29, {0xFF, 0x7F})},
      {"Unicode entries cut", Uni.substr(0, Uni.size() - 12)},
  };
  for (const auto& C : Cases) {
    TcdSHXFont Font(WriteFont("damaged.shx", C.Bytes));
    // Starts as true so that a throw, which leaves it unassigned, fails the next check as well.
    bool Loaded = true;
    EXPECT_NO_THROW(Loaded = Font.LoadFontFile()) << C.What;
    EXPECT_FALSE(Loaded) << C.What;
    EXPECT_FALSE(Font.Loaded()) << C.What;
    EXPECT_EQ(Font.ShapeCount(), 0) << C.What;
    // A font that failed to load must still answer a request to stroke, with false and no
    // exception.
    double EndX = 0;
    EXPECT_FALSE(Strokes(Font, 'A', EndX)) << C.What;
  }
  // Not a file: a missing name and a folder.
  TcdSHXFont Missing(TestTempFolder("shx-fonts") + "/none.shx");
  EXPECT_FALSE(Missing.LoadFontFile());
  // On POSIX systems a folder can be opened for reading and fails only at the read, so a
  // successful open is not enough.
  TcdSHXFont Folder(TestTempFolder("shx-fonts"));
  EXPECT_FALSE(Folder.LoadFontFile());
}

TEST(SHXFontFile, ADefinitionPastTheEndFailsItsGlyphOnly) {
  // The last definition ("?" then " ") loses its bytes: " " fails, the rest draw.
  std::string Bytes = SHXCompiler::ShapeFile("t", 10, 3, 0, Letters());
  // The index lies before the definitions and stays whole, so the load succeeds and the loss shows
  // only when the glyph is read.
  Bytes.resize(Bytes.size() - 3);
  auto Font = LoadFont(Bytes);
  ASSERT_TRUE(Font->Loaded());
  double EndX = 0;
  EXPECT_TRUE(Strokes(*Font, 'A', EndX));
  EXPECT_TRUE(Strokes(*Font, '?', EndX));
  EXPECT_FALSE(Strokes(*Font, ' ', EndX));
  // The same in a Unicode font whose last definition is cut.
  std::string Uni = SHXCompiler::UnicodeFont("u", 9, 2, {{'A', "a", B({8, 6, 0})}, {'B', "b", B({8, 6, 0})}});
  // Two bytes less leave the code and length in front of the last definition readable, so the
  // entry is still indexed.
  Uni.resize(Uni.size() - 2);
  auto U = LoadFont(Uni);
  EXPECT_TRUE(Strokes(*U, 'A', EndX));
  EXPECT_FALSE(Strokes(*U, 'B', EndX));
}

TEST(SHXFontFile, ADefinitionOfNoBytesDrawsNothing) {
  // The index gives "B" no bytes at all: it has no name and moves nothing,
  // "A" still draws (its empty definition was once searched for its name's
  // end as memory at no address).
  std::string Bytes = SHXCompiler::ShapeFile("t", 10, 3, 0, {{'A', "a", B({8, 6, 0})}, {'B', "b", B({8, 6, 0})}});
  // The index stores lengths and no positions; as "B" comes last, no other definition moves when
  // its length becomes 0.
  Bytes[40] = Bytes[41] = 0;  // the length of the third index entry
  auto Font = LoadFont(Bytes);
  ASSERT_TRUE(Font->Loaded());
  double EndX = 0;
  EXPECT_TRUE(Strokes(*Font, 'A', EndX));
  EXPECT_EQ(EndX, 6);
  TcdSHXStrokePoints P;
  double X = 0, Y = 0;
  // The result is left unchecked; what counts is that the pen stays at 0.
  Font->StrokeGlyph('B', false, false, false, 0, 0, X, Y, P);
  EXPECT_EQ(X, 0) << "no move";
  EXPECT_EQ(Font->Shape(Font->ShapeIndexOf('B', true)).Name, "");
}
