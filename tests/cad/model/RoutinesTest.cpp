// Matrices, line intersection, sorting, number and text routines, and the
// search of an installed CAD product's font folders.
#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADFontFolders.h"
#include "cad/model/core/CADText.h"
#include "platform/classes/Registry.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

// Runs the matrix, line, sorting, text and font folder routines on small inputs with known
// results. Matrix and line results are compared through this helper, axis by axis within a
// tolerance, while most of the others must match exactly. Two tests change state shared by the
// whole process, the text replacement list and the registry's base folder. Each sets a scope guard
// that resets it on leaving, even after a failed assertion, so later tests don't depend on the
// order of the run.
void RoutinesExpectNear(const TCADPoint3D& A, const TCADPoint3D& B, Double Tolerance = 1e-12) {
  EXPECT_NEAR(A.x, B.x, Tolerance);
  EXPECT_NEAR(A.y, B.y, Tolerance);
  EXPECT_NEAR(A.z, B.z, Tolerance);
}

TEST(CADMatrices, MultiplyAffineInBothOrders) {
  const TCADMatrix4x3 Move = MakeScaleOffsetMatrix({1, 1, 1}, {1, 0, 0});
  const TCADMatrix4x3 Scale = MakeScaleOffsetMatrix({2, 2, 2}, {0, 0, 0});
  // Move first, then scale: the origin lands at (2, 0, 0); the other way (1, 0, 0).
  RoutinesExpectNear(TransformPoint3D({0, 0, 0}, MultiplyAffine(Move, Scale)), {2, 0, 0});
  RoutinesExpectNear(TransformPoint3D({0, 0, 0}, MultiplyAffine(Scale, Move)), {1, 0, 0});
  // In general: transforming by A then B equals transforming by the product.
  TCADMatrix4x3 A, B;
  // V carries on from A into B, so the matrices differ yet are the same on every run. Starting at
  // 0.3, V becomes 0.11 and the first entry -0.39.
  Double V = 0.3;
  for (auto& Row : A.M)
    for (Double& X : Row) X = (V = std::fmod(V * 3.7, 1.0)) - 0.5;
  for (auto& Row : B.M)
    for (Double& X : Row) X = (V = std::fmod(V * 3.7, 1.0)) - 0.5;
  const TCADPoint3D P = {3, -4, 5};
  RoutinesExpectNear(TransformPoint3D(P, MultiplyAffine(A, B)), TransformPoint3D(TransformPoint3D(P, A), B));
  EXPECT_EQ(MultiplyAffine(IdentityMatrix4x3(), A), A);
}

TEST(CADMatrices, RotationAndBoxes) {
  EXPECT_FALSE(MatrixHasRotation(MakeScaleOffsetMatrix({2, -3, 1}, {5, 5, 5})));
  TCADMatrix4x3 R = IdentityMatrix4x3();
  // An entry as small as 2e-6 off the diagonal is enough, in the z row too, while the scaling,
  // mirroring and offset above don't count as rotation.
  R.M[2][0] = 2e-6;
  EXPECT_TRUE(MatrixHasRotation(R));

  const Double C = std::sqrt(0.5);
  TCADMatrix4x3 Turn = IdentityMatrix4x3();
  Turn.M[0][0] = C;
  Turn.M[0][1] = C;
  Turn.M[1][0] = -C;
  Turn.M[1][1] = C;
  TCADBox3D Box = MakeBox3D(-0.5, 0.5, 0, 0.5, -0.5, 0);
  // A 45 degree turn, for which all the corners matter. The two stored ones land at (-C, 0) and
  // (C, 0) and alone would give a box of no height; (0.5, 0.5) lands at (0, C) and gives the top.
  TransformBoxByMatrix(Box, Turn);
  EXPECT_NEAR(Box.x1, -C, 1e-15);
  EXPECT_NEAR(Box.x2, C, 1e-15);
  EXPECT_NEAR(Box.y1, C, 1e-15);
  EXPECT_NEAR(Box.y2, -C, 1e-15);
  // An empty box stays empty rather than becoming the transformed sentinels.
  TCADBox3D Empty;
  InitEmptyBox(Empty);
  TransformBoxByMatrix(Empty, Turn);
  EXPECT_TRUE(IsEmptyBox(Empty));
}

TEST(CADLines, IntersectLines2D) {
  // The boxes only carry two end points each, so their y values may run either way. Kind is 0 for
  // parallel lines, 1 for a crossing and 2 for the same line. Lines have no ends here: in the last
  // case y = 1 + 2 * 3 = 7 at x = 3, outside both segments.
  const struct {
    TCADBox3D A, B;
    Byte Kind;
    Double X, Y;
  } Cases[] = {
      {MakeBox3D(-1, 0, 0, 1, 0, 0), MakeBox3D(0, -1, 0, 0, 1, 0), 1, 0, 0},    // x and y axes
      {MakeBox3D(0, -1, 0, 0, 1, 0), MakeBox3D(-1, 0, 0, 1, 0, 0), 1, 0, 0},    // the same, swapped
      {MakeBox3D(0, 0, 0, 1, 0, 0), MakeBox3D(0, 1, 0, 1, 1, 0), 0, 0, 0},      // two horizontals
      {MakeBox3D(0, 0, 0, 1, 1, 0), MakeBox3D(2, 2, 0, 3, 3, 0), 2, 0, 0},      // one line
      {MakeBox3D(1, 0, 0, 1, 5, 0), MakeBox3D(3, 0, 0, 3, 1, 0), 0, 1, 0},      // two verticals
      {MakeBox3D(1, 0, 0, 1, 5, 0), MakeBox3D(1, 7, 0, 1, 9, 0), 2, 1, 0},      // one vertical
      {MakeBox3D(0, 0, 0, 2, 2, 0), MakeBox3D(0, 4, 0, 4, 0, 0), 1, 2, 2},      // crossing slopes
      {MakeBox3D(3, 0, 0, 3, 1, 0), MakeBox3D(0, 1, 0, 1, 3, 0), 1, 3, 7},      // vertical A
  };
  for (const auto& C : Cases) {
    // Starts at a value no case expects, so the routine must set it for parallel lines too. The
    // point is checked only for a real crossing.
    Byte Kind = 9;
    TCADPoint3D P = {9, 9, 9};
    EXPECT_EQ(IntersectLines2D(C.A, C.B, Kind, P), C.Kind);
    EXPECT_EQ(Kind, C.Kind);
    if (C.Kind == 1) RoutinesExpectNear(P, {C.X, C.Y, 0});
  }
}

TEST(CADLists, QuickSortStaysInsideItsRangeWhateverTheComparer) {
  std::vector<Integer> Items = {5, 3, 9, 1, 5, 0, 7, 2, 8, 6, 4};
  // Both bounds are inclusive, so 11 items are sorted with 0 and 10.
  QuickSortList(Items, [](Integer A, Integer B) { return A - B; }, 0, 10);
  EXPECT_EQ(Items, (std::vector<Integer>{0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9}));
  // Only the range given is sorted.
  std::vector<Integer> Part = {9, 8, 7, 6, 5};
  QuickSortList(Part, [](Integer A, Integer B) { return A - B; }, 1, 3);
  EXPECT_EQ(Part, (std::vector<Integer>{9, 6, 7, 8, 5}));
  // Elevations from a file compared with a tolerance, NaN among them: the
  // order is not consistent, but nothing outside the list is touched.
  std::vector<Double> Elevations(2000);
  for (size_t I = 0; I < Elevations.size(); ++I)
    Elevations[I] = I % 7 == 0 ? std::numeric_limits<Double>::quiet_NaN() : static_cast<Double>((I * 7919) % 1000) * 1e-7;
  auto ByElevation = [](Double A, Double B) {
    const Double D = A - B;
    // NaN fails both comparisons and so equals everything. The tolerance isn't transitive either:
    // 0 equals 8e-7 and 8e-7 equals 16e-7, yet 0 is less than 16e-7.
    return D > 1e-6 ? 1 : (D < -1e-6 ? -1 : 0);
  };
  QuickSortList(Elevations, ByElevation, 0, static_cast<Integer>(Elevations.size()) - 1);
  // Such a comparer defines no single right order, so none is checked.
  EXPECT_EQ(Elevations.size(), 2000u);
  std::vector<Integer> Empty;
  // An empty list is passed as 0 to -1, which must return without reading an item.
  QuickSortList(Empty, [](Integer A, Integer B) { return A - B; }, 0, -1);
}

TEST(CADText, ParseFloatDef) {
  const struct {
    const char* Text;
    Extended Value;
  } Cases[] = {{"12.5", 12.5},   {"12.5cm", 12.5}, {"abc", -7},  {"0x", 0},    {"3,5", 3},
               {"", -7},         {" 2e3", 2000},   {"-0.25", -0.25}, {"1e999", -7}, {"NAN", -7},
              };
  // Reads the longest number at the start and ignores the rest, so "0x" is 0 and "3,5" is 3. Text
  // without a number, an overflow and "NAN" all give the default.
  for (const auto& C : Cases) EXPECT_EQ(ParseFloatDef(C.Text, -7), C.Value) << "'" << C.Text << "'";
}

TEST(CADText, ReplaceTextControlCodes) {
  // Underline and overline codes toggle separately: the first %%u gives 1, the next 2, the third 1
  // again, and %%o does the same with 3 and 4. The expected texts are split after an escape
  // because "\x01A" would be read as one longer hex number.
  const struct {
    const char* Text;
    const char* Result;
  } Cases[] = {
      {"%%uA%%uB%%U", "\x01" "A\x02" "B\x01"},
      {"%%C30", "\\U+2205" "30"},
      {"45%%d %%P0.5", "45\xB0 \xB1" "0.5"},
      {"%%o1%%O2%%o", "\x03" "1\x04" "2\x03"},
      {"100%", "100%"},
      {"%%%d", "%\xB0"},
      {"\xC4%%D\xE4", "\xC4\xB0\xE4"},  // bytes of the drawing's code page stay as they are
  };
  for (const auto& C : Cases) EXPECT_EQ(ReplaceTextControlCodes(C.Text), C.Result) << C.Text;

  // The replacement list comes first, matched without case.
  CADTextReplacements.push_back({"<AREA>", "%%u"});
  TScopeGuard Restore([] { CADTextReplacements.clear(); });
  // Each match first becomes %%u and is then converted like typed text, so the two matches give 1
  // and then 2.
  EXPECT_EQ(ReplaceTextControlCodes("x<area>y<Area>"), "x\x01y\x02");
}

TEST(CADText, ReplaceTextNoCaseNeverSearchesItsReplacement) {
  std::string S = "aXbxC";
  // The replacement contains the search text; searching it again would never end.
  ReplaceTextNoCase(S, "x", "xx");
  EXPECT_EQ(S, "axxbxxC");
  ReplaceTextNoCase(S, "XX", "");
  EXPECT_EQ(S, "abC");
  // An empty search text would match everywhere, so it has to leave the text alone.
  ReplaceTextNoCase(S, "", "z");
  EXPECT_EQ(S, "abC");
}

TEST(CADText, HexColourAndSearch) {
  EXPECT_EQ(HexStrToIntDef("1F", -1), 31);
  EXPECT_EQ(HexStrToIntDef("a0", -1), 160);
  // All 32 bits set wraps to -1. The default is 0 here, so the -1 can only come from the digits.
  EXPECT_EQ(HexStrToIntDef("FFFFFFFF", 0), -1);
  EXPECT_EQ(HexStrToIntDef("", -1), -1);
  EXPECT_EQ(HexStrToIntDef("1G", -1), -1);
  EXPECT_EQ(HexStrToIntDef("$1F", -1), -1);

  // Red is in the highest byte and moves to the lowest: 11, 22, 33 becomes 0x332211. The last byte
  // is ignored, as the next line shows with FF in its place.
  EXPECT_EQ(TrueColorToRGB(0x11223300u), 0x332211);
  EXPECT_EQ(TrueColorToRGB(0x112233FFu), 0x332211);
  EXPECT_EQ(TrueColorToRGB(0xFF000000u), 0x0000FF);

  const std::string Names[] = {"A", "b", "B"};
  // Case matters, so "b" at 1 is passed over. A missing text gives the number of names, not -1, so
  // callers must compare with the size.
  EXPECT_EQ(IndexOfString("B", Names), 2);
  EXPECT_EQ(IndexOfString("a", Names), 3);
  EXPECT_EQ(IndexOfString("A", std::span<const std::string>()), 0);

  EXPECT_FALSE(FileExistsLocal("//server/share/x.dwg"));
  EXPECT_FALSE(FileExistsLocal("\\\\server\\share\\x.dwg"));
  EXPECT_TRUE(FileExistsLocal(SURVEY_TEST_DATA "/cad/ocs_reference.txt"));
  EXPECT_FALSE(FileExistsLocal(SURVEY_TEST_DATA "/cad/missing.dwg"));
}

TEST(CADText, CodePagesToUtf16) {
  EXPECT_EQ(CodePageToWide("\xCF\xF0\xE8", 1251), u"\u041F\u0440\u0438");
  EXPECT_EQ(CodePageToWide("\xE4", 1252), u"\u00E4");
  // An unknown code page gives an empty text even for plain ASCII.
  EXPECT_EQ(CodePageToWide("abc", 12345), u"");
  const struct {
    Byte First, Second;
    Integer Kind;
    char16_t Char;
  } Cases[] = {{0x82, 0xA0, 1, u'\u3042'},   // page 932
               {0xA4, 0x40, 2, u'\u4E00'},   // page 950
               {0xB0, 0xA1, 3, u'\uAC00'},   // page 949
               {0xC4, 0xE3, 5, u'\u4F60'}};  // page 936
  // Kind selects the code page and the lead byte comes first; the same pair of bytes would mean
  // another character under another kind.
  for (const auto& C : Cases) EXPECT_EQ(DoubleByteCharToWide(C.First, C.Second, C.Kind), C.Char);
}

TEST(CADFontFolders, EveryPieceOfTheSearchPathIsExamined) {
  const std::filesystem::path Root = TestTempFolder("cad-font-folders");
  // Must come before the first search, so that the settings of a product installed on this machine
  // can't affect the result.
  TRegistry::SetBaseFolder((Root / "registry").string());
  TScopeGuard Restore([] { TRegistry::SetBaseFolder(""); });
  TStringList Found;
  EXPECT_FALSE(FindCADFontFolders(&Found));
  // A null list is allowed when only the yes or no answer is wanted.
  EXPECT_FALSE(FindCADFontFolders(nullptr));

  const std::filesystem::path Fonts = Root / "fonts", Plain = Root / "plain", Last = Root / "last";
  for (const auto& Dir : {Fonts, Plain, Last}) std::filesystem::create_directories(Dir);
  // One byte is no real font, so the folder check has to go by the file's extension, in either
  // case as ROMANS.SHX below shows.
  std::ofstream(Fonts / "simplex.shx") << "x";
  std::ofstream(Plain / "readme.txt") << "x";
  std::ofstream(Last / "ROMANS.SHX") << "x";
  EXPECT_TRUE(FolderHasSHXFonts(Fonts.string()));
  EXPECT_TRUE(FolderHasSHXFonts(Last.string()));
  EXPECT_FALSE(FolderHasSHXFonts(Plain.string()));
  EXPECT_FALSE(FolderHasSHXFonts((Root / "missing").string()));
  {
    // The inner block closes the key before the search opens it.
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(
        "Software\\Autodesk\\AutoCAD\\Release\\Product\\Profiles\\Default\\General",
        true));
    // The folder after the last ";" is a folder too.
    Registry.WriteString("ACAD", Fonts.string() + ";" + Plain.string() + ";" + Last.string());
  }
  EXPECT_TRUE(FindCADFontFolders(&Found));
  // Stops before the indexing below if a folder is missing. The folder without fonts is skipped
  // and the others keep their order in the path.
  ASSERT_EQ(Found.Count(), 2);
  EXPECT_EQ(Found.Strings(0), Fonts.string());
  EXPECT_EQ(Found.Strings(1), Last.string());
}

}  // namespace
