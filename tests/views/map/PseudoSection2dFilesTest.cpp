/*
 * Checks the reading and writing of the map's exchange files: level sets, colour spectra, XYZ
 * points and blanking outlines, along with the colour texts they contain. Most tests either write
 * a file and read it back, or put hand-made bytes on disk and compare what the reader makes of
 * them. Rejected input must raise an error whose text points at the fault, and must leave the
 * caller's level set or the existing file untouched. The file helpers work on raw bytes, so line
 * ends and column positions are part of what is tested. Tests remove their files at the end, so
 * one that stops at a fatal assertion leaves its file behind.
 */
#include "views/map/PseudoSection2dFiles.h"

#include "platform/rtl/TextFile.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// The extension in Name matters: ReadLevelFile chooses the format by it, so a test must keep the
// ending of the format it means.
std::string TempFile(const std::string& Name) {
  return TestTempPath("map_files_test_" + Name);
}

// Binary mode keeps \n and \r\n as given on every platform. The temporary stream closes at the end
// of the statement, so the bytes are on disk before the caller reads them; an earlier file of that
// name is replaced.
void WriteRaw(const std::string& FileName, const std::string& Bytes) {
  std::ofstream(FileName, std::ios::binary) << Bytes;
}

// Splits at \r\n only, so a lone \n stays inside its line. Text that ends in \r\n gives no empty
// last entry: "a\r\nb\r\n" gives two lines, which lets the tests count lines exactly.
std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Out;
  size_t Start = 0;
  while (Start < Text.size()) {
    const size_t End = Text.find("\r\n", Start);
    // Without a further line end, End is npos and the count is huge; substr then stops at the end
    // of the text, which yields the last, unterminated line.
    Out.push_back(Text.substr(Start, End - Start));
    if (End == std::string::npos) break;
    Start = End + 2;
  }
  return Out;
}

// Colours hold red in the low byte: "R12 G34 B56" is 0x38220C, since 56 is 0x38, 34 is 0x22 and 12
// is 0x0C. Names match in any case, and the minus in "R-1" is dropped, leaving red 1.
TEST(MapNamedColours, TheTableHoldsNinetyNineColoursByName) {
  const std::vector<scr>& T = BuildNamedColours();
  ASSERT_EQ(T.size(), 99u);
  EXPECT_EQ(T[31].name, "Light BlueGreen");
  EXPECT_EQ(T[31].color, 0xCCCC99);
  EXPECT_EQ(T[98].name, "Deep Blue");
  const struct {
    std::string Text;
    bool Ok;
    TColor Colour;
  } Cases[] = {{"red", true, 0x0000FF},          {"RED", true, 0x0000FF}, {"light bluegreen", true, 0xCCCC99},
               {"R12 G34 B56", true, 0x38220C}, {"R-1 G2 B3", true, 0x030201}, {"Rose", false, 0},
               {"R12 G34", false, 0}};
  for (const auto& C : Cases) {
    TColor Colour = 0;
    EXPECT_EQ(ColorFromText(C.Text, Colour), C.Ok) << C.Text;
    if (C.Ok) {
      EXPECT_EQ(Colour, C.Colour) << C.Text;
    }
  }
  // Quotes keep blanks inside one token, while in an unquoted token an underscore stands for a
  // blank, so a_b becomes "a b".
  EXPECT_EQ(SplitQuotedTokens("1 \"R255 G0 B0\" \"Solid\" a_b"),
            (std::vector<std::string>{"1", "R255 G0 B0", "Solid", "a b"}));
}

TEST(MapLevelFiles, WrittenLevelsComeBackWithColoursAndHiddenIsolines) {
  TMapLevelSet Set;
  Set.Levels = {0.1, 12.5, 1.0 / 3};
  // The colours and flags below are given in ascending order of level: 0.1, 1/3, 12.5. The hidden
  // isoline is therefore the one at 1/3.
  std::sort(Set.Levels.begin(), Set.Levels.end());
  Set.LineColors = {0x000000, 0x0000FF, 0x123456};
  Set.LineFlags = {true, false, true};
  Set.FillColors = {0xFF0000, 0x00FF00, 0x0000FF, 0xABCDEF};
  const std::string Name = TempFile("levels.lvl");
  WriteLevelFile(Name, Set);
  const std::vector<std::string> L = Lines(ReadAllBytes(Name));
  // Two header lines and one line per level.
  ASSERT_EQ(L.size(), 5u);
  EXPECT_EQ(L[0], "LVL2");
  // The level fills the first 23 characters: a blank, 15 digits with their point, and a four-digit
  // exponent. The flag follows at position 23, which is where the next check looks.
  EXPECT_EQ(L[2].substr(0, 26), " 1.00000000000000E-0001 1 ");
  EXPECT_EQ(L[3].substr(23, 3), " 0 ") << "only the first level carries the flag";
  // An isoline is hidden by its line style, not by the flag column, which is 0 for the last level
  // too although its line is shown.
  EXPECT_NE(L[3].find("\"Invisible\" 0"), std::string::npos);

  TMapLevelSet Back;
  ASSERT_TRUE(ReadLevelFile(Name, Back));
  ASSERT_EQ(Back.Levels.size(), 3u);
  // Fifteen digits cannot hold 1/3 exactly, so the levels are compared within a relative error.
  for (size_t I = 0; I < 3; ++I) EXPECT_NEAR(Back.Levels[I], Set.Levels[I], 1e-15 * std::fabs(Set.Levels[I]));
  EXPECT_EQ(Back.LineColors, Set.LineColors);
  EXPECT_EQ(Back.LineFlags, Set.LineFlags) << "hidden isolines stay hidden";
  // Three levels bound four bands, but the file has one fill colour per level. The fourth,
  // 0xABCDEF, is lost, and the reader repeats the last one it found.
  EXPECT_EQ(Back.FillColors, (std::vector<TColor>{0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF}));
  std::filesystem::remove(Name);
}

// A level set whose file could not be read back is not written (the file
// stays as it was, and the error says which level); any finite level that
// its 15 digits keep apart is, the program's own no-data number included.
TEST(MapLevelFiles, OnlyLevelsThatReadBackAreWritten) {
  // Rounded to 15 digits this becomes 1.79769313486232E+0308, which is above the largest Double,
  // so the text could not be read back although the number itself is finite.
  constexpr Double Largest = std::numeric_limits<Double>::max();
  const std::string Name = TempFile("kept.lvl");
  // Two different levels can share one text: 1 and 1 + 1e-15 both give 1.00000000000000. The first
  // case spans 2e308, more than a Double holds, so a check that subtracts its ends would overflow.
  const struct {
    std::vector<Double> Levels;
    std::string Says;  // empty: written and read back
  } Cases[] = {
      {{-1e308, -9e307, 0, 9e307, 1e308}, ""},
      {{1, NoDataValue, 1e300}, ""},
      {{1, std::nan(""), 3}, "level 2 (NAN) is not a number"},
      {{1, HUGE_VAL}, "level 2 (INF) is not a number"},
      {{1, Largest}, "level 2 (1.79769313486232E+0308) is not a number"},
      {{1, 1 + 1e-15, 2}, "levels 1 and 2 are one value"},
  };
  for (const auto& C : Cases) {
    // Known content shows whether a refused write touched the file; the writer has to check the
    // levels before it opens the file for writing.
    WriteRaw(Name, "as it was");
    TMapLevelSet Set;
    Set.Levels = C.Levels;
    Set.LineColors.assign(C.Levels.size(), clBlack);
    // N levels bound N + 1 bands, hence one fill colour more than line colours. LineFlags stays
    // empty, which the writer must accept.
    Set.FillColors.assign(C.Levels.size() + 1, clWhite);
    if (!C.Says.empty()) {
      try {
        WriteLevelFile(Name, Set);
        ADD_FAILURE() << C.Says << ": written";
      } catch (const EConvertError& E) {
        EXPECT_NE(E.Message().find(C.Says), std::string::npos) << E.Message();
      }
      EXPECT_EQ(ReadAllBytes(Name), "as it was") << C.Says;
      continue;
    }
    WriteLevelFile(Name, Set);
    TMapLevelSet Back;
    ASSERT_TRUE(ReadLevelFile(Name, Back));
    // Exact equality is right here, as these levels survive the 15 digits unchanged.
    EXPECT_EQ(Back.Levels, C.Levels);
  }
  std::filesystem::remove(Name);
}

TEST(MapLevelFiles, OtherProgramsLayoutsSpectraAndExtensions) {
  // No column names: colours from columns 2 and 5, flags from the Flags column.
  const std::string Plain = TempFile("plain.LVL");
  // This text has bare \n line ends, a decimal comma (20,5 is 20.5) and stray words after or
  // between the fields, and its extension is in capitals.
  WriteRaw(Plain, "LVL2\n'Level Flags\n10 1 \"Red\" \"Solid\" 0 \"White\" x\n20,5 0 \"R1 G2 B3\" x 0 \"black\"\n");
  TMapLevelSet S;
  ASSERT_TRUE(ReadLevelFile(Plain, S));
  EXPECT_EQ(S.Levels, (std::vector<Double>{10, 20.5}));
  EXPECT_EQ(S.LineColors, (std::vector<TColor>{0x0000FF, 0x030201}));
  EXPECT_EQ(S.LineFlags, (std::vector<bool>{true, false}));
  EXPECT_EQ(S.FillColors, (std::vector<TColor>{0xFFFFFF, 0, 0}));

  const std::string Spectrum = TempFile("ramp.clr");
  // A colour line short of a number is named, not skipped.
  WriteRaw(Spectrum, "ColorMap 1 1\r\n10 255 0 0\r\n15 255 0\r\n100 0 0 255.5\r\n");
  try {
    ReadLevelFile(Spectrum, S);
    ADD_FAILURE() << "a short colour line was skipped";
  } catch (const EConvertError& E) {
    EXPECT_NE(E.Message().find(Spectrum + ", line 3: a colour needs four numbers"), std::string::npos) << E.Message();
  }
  // So is one with a word among its numbers, which would shift them.
  WriteRaw(Spectrum, "ColorMap 1 1\r\n10 255 0 0\r\n15 2S5 0 0 9\r\n");
  try {
    ReadLevelFile(Spectrum, S);
    ADD_FAILURE() << "a colour line with a word was read";
  } catch (const EConvertError& E) {
    EXPECT_NE(E.Message().find(Spectrum + ", line 3: \"2S5\" is not a number"), std::string::npos) << E.Message();
  }
  WriteRaw(Spectrum, "ColorMap 1 1\r\n10 255 0 0\r\n\r\n100 0 0 255.5\r\n");
  ASSERT_TRUE(ReadLevelFile(Spectrum, S));
  // The blank third line is passed over, while the short line in the same place above was an
  // error.
  EXPECT_EQ(S.Levels, (std::vector<Double>{10, 100}));
  EXPECT_EQ(S.LineColors, (std::vector<TColor>{0, 0}));
  EXPECT_EQ(S.LineFlags, (std::vector<bool>{true, true}));
  EXPECT_EQ(S.FillColors, (std::vector<TColor>{0x0000FF, 0x000000, 0x000000}))
      << "255.5 rounds to 256 (even) and keeps its low byte";

  const TMapLevelSet Before = S;
  // The answer is false, not the EInOutError that a missing .lvl file raises below, so the
  // extension is judged before the file is opened.
  EXPECT_FALSE(ReadLevelFile(TempFile("levels.txt"), S));
  EXPECT_EQ(S.Levels, Before.Levels);
  std::filesystem::remove(Plain);
  std::filesystem::remove(Spectrum);
}

TEST(MapLevelFiles, ABadFileNamesFileLineAndFaultAndChangesNothing) {
  const std::string Head = "LVL2\n'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode\n";
  const std::string Good = " 1 1 \"R0 G0 B0\" \"Solid\" 0 \"R9 G9 B9\" \"Black\" \"Solid\" 1 1 1\n";
  const struct {
    std::string Name, Body, Says;
  } Cases[] = {
      {"flag no integer", Good + "2 x \"R0 G0 B0\" \"Solid\" 0 \"Red\" \"Black\" \"Solid\" 1 1 1\n", "line 4: the flags"},
      {"colour without name or numbers", Good + "2 0 \"Rose\" \"Solid\" 0 \"Red\" \"Black\"\n", "line 4: \"Rose\" is no colour"},
      {"short line", Good + "2 0 \"R0 G0 B0\"\n", "line 4: the line has 3 fields"},
      {"level no number", "abc 1 \"R0 G0 B0\" \"Solid\" 0 \"Red\" \"Black\"\n", "line 3: the level \"abc\""},
      {"levels not ascending", Good + Good, "line 4: the level 1 is not above"},
      {"no level line", "\n", "no level in the file"},
  };
  for (const auto& C : Cases) {
    const std::string Name = TempFile("bad.lvl");
    WriteRaw(Name, Head + C.Body);
    TMapLevelSet S;
    // A marker value: had the reader filled the caller's set while still parsing, 42 would be gone
    // after the error.
    S.Levels = {42};
    try {
      ReadLevelFile(Name, S);
      ADD_FAILURE() << C.Name << ": no error";
    } catch (const EConvertError& E) {
      const std::string Message = E.Message();
      EXPECT_NE(Message.find(Name), std::string::npos) << C.Name << ": " << Message;
      EXPECT_NE(Message.find(C.Says), std::string::npos) << C.Name << ": " << Message;
    }
    EXPECT_EQ(S.Levels, std::vector<Double>{42}) << C.Name;
    std::filesystem::remove(Name);
  }
  TMapLevelSet S;
  EXPECT_THROW(ReadLevelFile(TempFile("missing.lvl"), S), EInOutError);
}

// A file that cannot be opened gives an empty string here, not an error.
std::string ReadBytesOf(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

TEST(MapXYZFiles, PointsRoundTripAndDuplicatesAreLeftOut) {
  const std::string Name = TempFile("points.dat");
  WriteRaw(Name, "X Y Z\n1 2 3\n1 2 9\n\n4 5 6\n");
  TXYZReport Report;
  const TXYZPoints P = ReadXYZFile(Name, &Report);
  ASSERT_EQ(P.size(), 2u);
  EXPECT_EQ(P[0].value, 3);
  EXPECT_EQ(P[1].x, 4);
  EXPECT_EQ(Report.Duplicates, 1);
  EXPECT_EQ(Report.FirstDuplicateLine, 3);
  EXPECT_EQ(Report.SkippedLines, 2);

  // The writer takes points from index 1, so 1000 of them need 1001 elements. The reader returns
  // them from index 0, hence V[I + 1] against Back[I] below.
  ar3d V(1001);
  std::mt19937_64 Random(1);
  std::uniform_real_distribution<Double> U(-1, 1);
  for (size_t I = 1; I <= 1000; ++I) {
    V[I].x = 512345.0 + 1000 * U(Random);
    V[I].y = 6e6 + 1000 * U(Random);
    V[I].value = U(Random) * 1e-3;
  }
  WriteXYZFile(Name, V, 1000);
  // Formatted by several workers, and by more workers than rows: the same bytes.
  const std::string Whole = ReadBytesOf(Name);
  // Neither 3 nor 7 divides 1000, so the workers cannot all have equal shares of the rows.
  for (unsigned Workers : {3u, 7u}) {
    WriteXYZFile(Name, V, 1000, Workers);
    EXPECT_EQ(ReadBytesOf(Name), Whole) << Workers << " workers";
  }
  WriteXYZFile(Name, V, 2, 5);
  EXPECT_EQ(ReadXYZFile(Name).size(), 2u);
  WriteXYZFile(Name, V, 1000);
  EXPECT_THROW(ReadXYZFile(TempFile("missing.dat")), EInOutError);
  const TXYZPoints Back = ReadXYZFile(Name);
  ASSERT_EQ(Back.size(), 1000u);
  for (size_t I = 0; I < 1000; ++I) {
    EXPECT_NEAR(Back[I].x, V[I + 1].x, 1e-8);
    // Values lie below 0.001, so this tolerance asks for about 14 significant digits; a fixed
    // number of decimals suited to the coordinates would fail.
    EXPECT_NEAR(Back[I].value, V[I + 1].value, 1e-17);
  }
  std::filesystem::remove(Name);
}

TEST(MapXYZFiles, BlocksOfAnySizeReadAsTheWholeText) {
  // Line ends of every kind, split between blocks anywhere; a line longer
  // than a block; no end after the last line.
  const std::string Texts[] = {
      "X\tY\tZ\r\n1 2 3\r\n4 5 6\r\n1 2 7\r\n",
      "1 2 3\r4 5 6\r\r\n7 8 9\n\n10 11 12",
      "a\r\n-1.5e+0002 2,5 3 99 99 99 99 99 99 99 99\r\n2 2\r\n8 8 8\r",
  };
  for (const std::string& Text : Texts) {
    TXYZReport Whole;
    const TXYZPoints Expected = ReadXYZText(Text, &Whole);
    ASSERT_FALSE(Expected.empty());
    // Blocks of one byte part every \r from its \n, and the reader must still count one line end,
    // or the reported line numbers would drift from those of the whole text.
    for (size_t Block = 1; Block <= 9; ++Block) {
      size_t At = 0;
      TXYZReport Report;
      const TXYZPoints Got = ReadXYZBlocks(
          [&](char* Buffer, size_t Count) {
            // Hands out at most Block bytes even when the reader asks for more, and 0 once the
            // text is used up.
            const size_t N = std::min({Count, Text.size() - At, Block});
            std::memcpy(Buffer, Text.data() + At, N);
            At += N;
            return N;
          },
          static_cast<Int64>(Text.size()), &Report, Block);
      ASSERT_EQ(Got.size(), Expected.size()) << Block;
      for (size_t I = 0; I < Got.size(); ++I) {
        EXPECT_EQ(Got[I].x, Expected[I].x);
        EXPECT_EQ(Got[I].y, Expected[I].y);
        EXPECT_EQ(Got[I].value, Expected[I].value);
      }
      EXPECT_EQ(Report.SkippedLines, Whole.SkippedLines) << Block;
      EXPECT_EQ(Report.FirstSkippedLine, Whole.FirstSkippedLine) << Block;
      EXPECT_EQ(Report.FirstDuplicateLine, Whole.FirstDuplicateLine) << Block;
    }
  }
}

// The corners run counter-clockwise from index 1; element 0 is unused.
ar3d Square() {
  ar3d V(5);
  const Double C[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int I = 0; I < 4; ++I) V[I + 1].x = C[I][0], V[I + 1].y = C[I][1];
  return V;
}

// Count comes from the header, where stoi stops at the comma of "10,1", and the points from the
// lines that follow, so a test can compare the two. A point line has x in its first 23 characters,
// one separator, then y.
std::vector<TMapPoint> ReadBln(const std::string& Name, Integer& Count) {
  const std::vector<std::string> L = Lines(ReadAllBytes(Name));
  Count = std::stoi(L[0]);
  std::vector<TMapPoint> P;
  for (size_t I = 1; I < L.size(); ++I) P.push_back({std::stod(L[I].substr(0, 23)), std::stod(L[I].substr(24))});
  return P;
}

TEST(MapBlankingFiles, TheOutlineTurnsAgainstTheExtentRectangle) {
  const std::string Name = TempFile("outline.bln");
  ar3d V = Square();
  TMapTriangles T;
  const Integer Count = TriangulateMapVertices(V, 4, T);
  WriteBlankingFile(Name, V, 4, T, Count);
  Integer N = 0;
  std::vector<TMapPoint> P = ReadBln(Name, N);
  // Five points for the closed ring of four corners, four for the rectangle and one for the return
  // to the ring's start.
  ASSERT_EQ(N, 10);
  ASSERT_EQ(P.size(), 10u);
  EXPECT_EQ(ReadAllBytes(Name).substr(0, 6), "10,1\r\n");

  // A star-shaped outline (a notch of boundary vertices) still turns
  // clockwise, against the counter-clockwise rectangle.
  ar3d Star(7);
  const Double C[6][2] = {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}, {2, 0.5}};
  // The sixth vertex, (2, 0.5), lies inside and is not flagged as boundary.
  const Byte Flags[6] = {1, 1, 1, 1, 1, 0};
  for (int I = 0; I < 6; ++I) Star[I + 1].x = C[I][0], Star[I + 1].y = C[I][1], Star[I + 1].edge = Flags[I];
  const Integer StarCount = TriangulateMapVertices(Star, 6, T);
  WriteBlankingFile(Name, Star, 6, T, StarCount);
  P = ReadBln(Name, N);
  const size_t Ring = P.size() - 5;  // the ring (closed), then the rectangle and the ring's start
  Double Area = 0;
  // Sums twice the signed area, negative for a clockwise ring. The five boundary corners taken
  // clockwise give -20. The ring repeats its first point, so no closing term is needed.
  for (size_t I = 0; I + 1 < Ring; ++I) Area += P[I].X * P[I + 1].Y - P[I + 1].X * P[I].Y;
  EXPECT_LT(Area, 0) << "the outline runs clockwise";
  EXPECT_EQ(P[Ring - 2].X, 0) << "turned round, it ends at the smallest x it started from";
  bool NotchOnOutline = false;
  // (2, 1) is a concave corner, which a convex hull would leave out.
  for (size_t I = 0; I < Ring; ++I) NotchOnOutline = NotchOnOutline || (P[I].X == 2 && P[I].Y == 1);
  EXPECT_TRUE(NotchOnOutline);

  // No triangles, or links that never close: an error, no file.
  std::filesystem::remove(Name);
  EXPECT_THROW(WriteBlankingFile(Name, V, 4, T, 0), EConvertError);
  TMapTriangles Broken;
  TriangulateMapVertices(V, 4, Broken);
  // Links that led to a neighbour now lead to triangle 1 at edge 0, and zero links stay zero, so a
  // walk along the boundary cannot come back to its start.
  for (auto& Tri : Broken)
    for (int E = 0; E < 3; ++E) Tri.neighbours[E] = Tri.neighbours[E] ? 1 : 0, Tri.neighbouredges[E] = 0;
  EXPECT_THROW(WriteBlankingFile(Name, V, 4, Broken, 2), EConvertError);
  EXPECT_FALSE(std::filesystem::exists(Name));
}

TEST(MapFiles, AWriterThatCannotWriteRaisesAndLeavesNothing) {
  // Nothing creates this folder, so opening the file fails. The single level is valid, which is
  // why EInOutError is expected and not EConvertError.
  const std::string Name = TempFile("no_such_folder/levels.lvl");
  TMapLevelSet Set;
  Set.Levels = {1};
  Set.FillColors = {0, 0};
  EXPECT_THROW(WriteLevelFile(Name, Set), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(Name));
}

}  // namespace
