// Texts laid out and measured with the fonts of a style or a file, and the
// font list's search folders, default font and style table.
#include "tests/cad/model/fonts/SHXTestFonts.h"

#include "platform/rtl/FileNames.h"

#include <filesystem>

using namespace SHXTest;
using SHXCompiler::TRange;

namespace {

// A folder holding ROMANS.SHX (the letters), SIMPLEX.SHX (a font whose only
// glyph "?" has advance 1), BIG.SHX (lead bytes 0x81..0x9F, above 20, glyph
// 0x8140 a tent 20 high and wide), EXT.SHX (an extended big font), UNI.SHX
// (a Unicode font) and BROKEN.SHX (a header and nothing else).
std::string FontFolder() {
  static const std::string Folder = [] {
    const std::string Dir = TestTempFolder("shx-drawing");
    WriteFont("ROMANS.SHX", SHXCompiler::ShapeFile("romans", 10, 3, 0, Letters()), "shx-drawing");
    WriteFont("SIMPLEX.SHX", SHXCompiler::ShapeFile("simplex", 8, 2, 0, {{'?', "q", B({0x10})}}),
              "shx-drawing");
    WriteFont("BIG.SHX",
              SHXCompiler::BigFont("big", 20, 5, {{0x81, 0x9F}},
                                   {{0x8140, "k", B({8, 10, 20, 8, 10, -20})}}),
              "shx-drawing");
    WriteFont("EXT.SHX", SHXCompiler::ExtendedBigFont("ext", 24, 18, {{0x81, 0x9F}}, {}),
              "shx-drawing");
    WriteFont("UNI.SHX", SHXCompiler::UnicodeFont("uni", 9, 2, {{0x0416, "zhe", B({8, 12, 0})}}),
              "shx-drawing");
    WriteFont("BROKEN.SHX", "AutoCAD-86 shapes 1.0\r\n\x1a\x01", "shx-drawing");
    return Dir;
  }();
  return Folder;
}

std::unique_ptr<TcdSHXFontList> NewList() {
  auto List = std::make_unique<TcdSHXFontList>(FontFolder(), "simplex.shx");
  List->AddTextStyle("Standard", "romans", "", 0, 0, 0, 0, 1);
  List->AddTextStyle("Asian", "romans.shx", "big.shx", 0, 0, 0, 0, 1);
  return List;
}

double MaxX(const TcdSHXStrokePoints& P, size_t From = 0) {
  double M = -1e300;
  for (size_t I = From; I < P.size(); ++I) M = std::max(M, P[I].x);
  return M;
}

}  // namespace

TEST(SHXText, LettersFollowEachOther) {
  auto List = NewList();
  TcdSHXStrokePoints P;
  TcdSHXStrokeResult R;
  ASSERT_TRUE(List->StrokeTextByStyle("STANDARD", "AB A", u"", P, R));
  // A (10), B (8), space (5), A (10).
  EXPECT_EQ(R.EndX, 33);
  EXPECT_EQ(R.Above, 10);
  EXPECT_EQ(R.Below, 3);
  EXPECT_EQ(R.Top, 10);
  EXPECT_EQ(R.Bottom, -3);
  EXPECT_EQ(P.front().x, 0);
  EXPECT_EQ(MaxX(P), 33);
  // The wide text serves when the 8-bit text is empty.
  TcdSHXStrokePoints W;
  ASSERT_TRUE(List->StrokeTextByStyle("standard", "", u"AB A", W, R));
  ASSERT_EQ(W.size(), P.size());
  EXPECT_EQ(W.back().x, P.back().x);
}

TEST(SHXText, TogglesDrawAndMeasureUnderAndOverLines) {
  auto List = NewList();
  TcdSHXStrokePoints P;
  TcdSHXStrokeResult R;
  ASSERT_TRUE(List->StrokeTextByStyle("Standard", "\x01" "AA\x02" "A", u"", P, R));
  // Under each underlined letter a pen-up point and a drawn point at y -2,
  // 15 % of the advance to the left.
  std::vector<std::pair<double, double>> Lines;
  for (size_t I = 1; I < P.size(); ++I)
    if (P[I].PenDown && P[I].y == -2 && P[I - 1].y == -2) Lines.push_back({P[I - 1].x, P[I].x});
  ASSERT_EQ(Lines.size(), 2u);
  EXPECT_EQ(Lines[0], std::make_pair(-1.5, 8.5));
  EXPECT_EQ(Lines[1], std::make_pair(8.5, 18.5));
  EXPECT_EQ(R.EndX, 30);

  TcdSHXMeasureResult M;
  ASSERT_TRUE(List->MeasureTextByStyle("Standard", "\x01" "AA\x02", u"", M));
  EXPECT_EQ(M.Bottom, -2);
  EXPECT_EQ(M.Top, 10);
  EXPECT_EQ(M.Height, 12);
  ASSERT_TRUE(List->MeasureTextByStyle("Standard", "\x03" "A", u"", M));
  EXPECT_EQ(M.Top, 12);
  EXPECT_EQ(M.Bottom, 0);
  // Toggles alone have no extent.
  ASSERT_TRUE(List->MeasureTextByStyle("Standard", "\x01\x02", u"", M));
  EXPECT_EQ(M.Height, 0);
  EXPECT_EQ(M.Width, 0);
}

TEST(SHXText, Measuring) {
  auto List = NewList();
  TcdSHXMeasureResult M;
  // One letter: its advance, and no right edge.
  ASSERT_TRUE(List->MeasureTextByStyle("Standard", "A", u"", M));
  EXPECT_EQ(M.Width, 10);
  EXPECT_EQ(M.Right, 0);
  EXPECT_EQ(M.Left, 0);
  EXPECT_EQ(M.Height, 10);
  EXPECT_EQ(M.Above, 10);
  EXPECT_EQ(M.Below, 3);
  // "?A": the advance of "?", then the right edge of A.
  ASSERT_TRUE(List->MeasureTextByStyle("Standard", "?A", u"", M));
  EXPECT_EQ(M.Width, 16);
  EXPECT_EQ(M.Right, 16);
  // "A?": the box of "?" ends at 4 although it advances 6.
  ASSERT_TRUE(List->MeasureTextByStyle("Standard", "A?", u"", M));
  EXPECT_EQ(M.Width, 14);
  // Spaces at the ends count whole.
  ASSERT_TRUE(List->MeasureTextByStyle("Standard", " A ", u"", M));
  EXPECT_EQ(M.Left, 0);
  EXPECT_EQ(M.Width, 20);
  // A missing code measures as "?".
  ASSERT_TRUE(List->MeasureTextByStyle("Standard", "AZ", u"", M));
  EXPECT_EQ(M.Width, 14);
  // Vertical: the glyphs stack downwards by their vertical advance.
  auto Font = ShapeFont({{'V', "v", B({8, 4, 0, 14, 8, 0, 0xF6})}});
  TcdSHXMeasureResult V = MeasureSHXText(*Font, nullptr, "VV", u"", true);
  EXPECT_EQ(V.Height, 20);
  EXPECT_EQ(V.Bottom, -20);
  EXPECT_EQ(V.Width, 4);
  EXPECT_EQ(V.Top, 0);
}

TEST(SHXText, MissingCodesDrawAQuestionMark) {
  auto List = NewList();
  TcdSHXStrokePoints P;
  TcdSHXStrokeResult R;
  ASSERT_TRUE(List->StrokeTextByStyle("Standard", "AZ", u"", P, R));
  EXPECT_EQ(R.EndX, 16);
  // A font without "?" draws nothing for it and the pen stays.
  auto Font = ShapeFont({{'A', "a", B({8, 10, 0})}});
  TcdSHXStrokePoints Q;
  double EndX = 0, EndY = 0;
  bool UsedBig = true;
  StrokeSHXText(*Font, nullptr, "AZA", u"", false, Q, EndX, EndY, UsedBig);
  EXPECT_EQ(EndX, 20);
  EXPECT_EQ(Q.size(), 4u);
  EXPECT_FALSE(UsedBig);
}

TEST(SHXText, BigFontCharacters) {
  auto List = NewList();
  TcdSHXStrokePoints P;
  TcdSHXStrokeResult R;
  // Without a big-font character the letters keep their size.
  ASSERT_TRUE(List->StrokeTextByStyle("Asian", "A", u"", P, R));
  EXPECT_EQ(R.EndX, 10);
  EXPECT_EQ(R.Above, 10);
  // With one, they are scaled to the big font's height (20 / 10).
  P.clear();
  ASSERT_TRUE(List->StrokeTextByStyle("Asian", "A\x81\x40" "A", u"", P, R));
  EXPECT_EQ(R.EndX, 20 + 20 + 20);
  EXPECT_EQ(R.Above, 20);
  EXPECT_EQ(R.Below, 5);
  EXPECT_EQ(MaxX(P), 60);
  // A lead byte at the end has no trail byte: it is a primary-font code,
  // missing there, so a "?" of the primary font.
  P.clear();
  ASSERT_TRUE(List->StrokeTextByStyle("Asian", "A\x81", u"", P, R));
  EXPECT_EQ(R.EndX, 16);
  EXPECT_EQ(R.Above, 10);
  // A big-font code the font lacks: "?" at the big font's height.
  P.clear();
  ASSERT_TRUE(List->StrokeTextByStyle("Asian", "\x81\x41", u"", P, R));
  EXPECT_EQ(R.EndX, 12);
  // Wide text: characters whose high byte is a lead byte.
  P.clear();
  ASSERT_TRUE(List->StrokeTextByStyle("Asian", "", u"\x8140" u"A", P, R));
  EXPECT_EQ(R.EndX, 40);
  TcdSHXMeasureResult M;
  ASSERT_TRUE(List->MeasureTextByStyle("Asian", "A\x81\x40" "A", u"", M));
  EXPECT_EQ(M.Width, 20 + 20 + 20);
  EXPECT_EQ(M.Top, 20);
  EXPECT_EQ(M.Above, 20);
}

TEST(SHXText, AnExtendedBigFontLeavesTheTextToThePrimaryFont) {
  auto List = NewList();
  List->AddTextStyle("Ext", "romans", "ext", 0, 0, 0, 0, 1);
  TcdSHXStrokePoints P;
  TcdSHXStrokeResult R;
  ASSERT_TRUE(List->StrokeTextByStyle("Ext", "\x81\x40", u"", P, R));
  EXPECT_EQ(R.EndX, 12);  // two "?" of the primary font
  EXPECT_EQ(R.Above, 10);
}

TEST(SHXText, PrimaryFontWithoutHeightTakesBigGlyphsUnscaled) {
  const std::string Dir = FontFolder();
  WriteFont("FLAT.SHX", SHXCompiler::ShapeFile("flat", 0, 0, 0, Letters()), "shx-drawing");
  TcdSHXFontList List(Dir, "simplex.shx");
  List.AddTextStyle("Flat", "flat", "big", 0, 0, 0, 0, 1);
  TcdSHXStrokePoints P;
  TcdSHXStrokeResult R;
  ASSERT_TRUE(List.StrokeTextByStyle("Flat", "A\x81\x40", u"", P, R));
  EXPECT_EQ(R.EndX, 30);
}

TEST(SHXFontList, SearchFoldersAndDefaultFont) {
  const std::string A = TestTempFolder("shx-folder-a"), Bf = TestTempFolder("shx-folder-b");
  const std::string Missing = A + "/not-there";
  TcdSHXFontList List(";" + A + " ;;" + Bf + "/;" + Missing + "; " + FontFolder(), "Simplex.shx");
  ASSERT_EQ(List.SearchPaths().size(), 3u);
  EXPECT_EQ(List.SearchPaths()[0], A + "/");
  EXPECT_EQ(List.SearchPaths()[1], Bf + "/");
  EXPECT_EQ(List.SearchPaths()[2], FontFolder() + "/");
  EXPECT_EQ(List.DefaultFontName(), "Simplex.shx");
  EXPECT_EQ(List.DefaultFontPath(), FontFolder() + "/SIMPLEX.SHX");
  List.InsertSearchPath(0, Bf);
  List.InsertSearchPath(0, Missing);
  EXPECT_EQ(List.SearchPaths().front(), Bf + "/");
  EXPECT_EQ(List.SearchPaths().size(), 4u);
}

TEST(SHXFontList, StylesFindTheirFontsIgnoringCase) {
  auto List = NewList();
  const struct {
    const char* Style;
    std::string FontFile;
    std::string Path;
    bool Found;
  } Cases[] = {
      {"S1", "romans", FontFolder() + "/ROMANS.SHX", true},
      {"S2", "Romans.Shx", FontFolder() + "/ROMANS.SHX", true},
      {"S3", "C:\\Fonts\\romans.shx", FontFolder() + "/ROMANS.SHX", true},
      {"S4", FontFolder() + "/romans.shx", FontFolder() + "/ROMANS.SHX", true},
      {"S5", "gothic.shx", FontFolder() + "/SIMPLEX.SHX", false},
      {"S6", "arial.ttf", FontFolder() + "/SIMPLEX.SHX", false},
      {"S7", "nowhere-font.ttf", FontFolder() + "/SIMPLEX.SHX", false},
  };
  for (const auto& C : Cases) {
    List->AddTextStyle(C.Style, C.FontFile, "", 0, 0, 0, 0, 1);
    const auto& Entry = List->Styles().back();
    EXPECT_EQ(Entry.Name, C.Style);
    EXPECT_EQ(Entry.Object->StyleName, C.Style);
    EXPECT_EQ(Entry.Object->FontPath, C.Path) << C.FontFile;
    EXPECT_EQ(Entry.Object->Found != 0, C.Found) << C.FontFile;
    EXPECT_EQ(Entry.Object->BigFontIndex, -1);
  }
  // Missing ".shx" names are noted for the drawing's load notes, and ".ttf"
  // names only when this machine has no font of that file either.
  EXPECT_EQ(List->MissingFonts(), (std::vector<std::string>{"gothic.shx", "nowhere-font.ttf"}));
  // A missing font strokes with the default font.
  TcdSHXStrokePoints P;
  TcdSHXStrokeResult R;
  ASSERT_TRUE(List->StrokeTextByStyle("S5", "AA", u"", P, R));
  EXPECT_EQ(R.EndX, 2);
  EXPECT_EQ(R.Above, 8);
}

TEST(SHXFontList, StylesShareFontsAndReplaceTheirRecords) {
  auto List = NewList();
  const size_t Fonts = List->Fonts().size();
  List->AddTextStyle("Other", "ROMANS", "", 0, 0, 0, 0, 1);
  List->AddTextStyle("Third", "romans.shx", "", 0, 0, 0, 0, 1);
  EXPECT_EQ(List->Fonts().size(), Fonts) << "the font files were loaded before";
  EXPECT_EQ(List->Styles()[2].Object->FontIndex, List->Styles()[0].Object->FontIndex);
  // Finishing a style again replaces its record.
  const size_t Styles = List->Styles().size();
  List->AddTextStyle("other", "romans", "", 4, 0, 0, 15, 0.8);
  ASSERT_EQ(List->Styles().size(), Styles);
  EXPECT_EQ(List->Styles()[2].Object->Vertical, 4);
  EXPECT_EQ(List->Styles()[2].Object->WidthFactor, 0.8);
  // A substitution names the file that stands in for another.
  List->Substitutions().push_back("GOTHIC.SHX=romans.shx");
  List->AddTextStyle("Sub", "gothic", "", 0, 0, 0, 0, 1);
  EXPECT_EQ(List->Styles().back().Object->FontPath, FontFolder() + "/ROMANS.SHX");
  EXPECT_TRUE(List->MissingFonts().empty());
}

TEST(SHXFontList, FontsByFile) {
  auto List = NewList();
  TcdSHXStrokePoints P;
  TcdSHXStrokeResult R;
  ASSERT_TRUE(List->StrokeTextByFont("romans.shx", "AA", u"", P, false, false, R));
  EXPECT_EQ(R.EndX, 20);
  TcdSHXMeasureResult M;
  ASSERT_TRUE(List->MeasureTextByFont("UNI", "", u"\x0416", false, M));
  EXPECT_EQ(M.Width, 12);
  EXPECT_EQ(M.Above, 9);
  EXPECT_TRUE(List->IsUnicodeFont("uni.shx"));
  EXPECT_FALSE(List->IsUnicodeFont("romans"));
  // An unknown name takes the default font.
  ASSERT_TRUE(List->StrokeTextByFont("nowhere.shx", "A", u"", P, false, false, R));
  EXPECT_EQ(R.Above, 8);
}

TEST(SHXFontList, UnknownStylesAndFontsThatDoNotLoadLeaveTheOutputs) {
  // No default font in these folders: a missing font has no file at all.
  const std::string Empty = TestTempFolder("shx-empty");
  TcdSHXFontList List(Empty + ";" + FontFolder(), "none.shx");
  EXPECT_EQ(List.DefaultFontPath(), "");
  List.AddTextStyle("Gone", "gothic", "", 0, 0, 0, 0, 1);
  List.AddTextStyle("Broken", "broken", "", 0, 0, 0, 0, 1);
  List.AddTextStyle("BrokenBig", "romans", "broken", 0, 0, 0, 0, 1);
  EXPECT_EQ(List.FailedFonts(), std::vector<std::string>{FontFolder() + "/BROKEN.SHX"});
  TcdSHXStrokePoints P(1);
  TcdSHXStrokeResult R;
  R.EndX = 77;
  TcdSHXMeasureResult M;
  M.Width = 77;
  for (const char* Style : {"Gone", "Broken", "BrokenBig", "Unknown"}) {
    EXPECT_FALSE(List.StrokeTextByStyle(Style, "AB", u"", P, R)) << Style;
    EXPECT_FALSE(List.MeasureTextByStyle(Style, "AB", u"", M)) << Style;
  }
  EXPECT_FALSE(List.StrokeTextByFont("broken", "AB", u"", P, false, false, R));
  EXPECT_EQ(P.size(), 1u);
  EXPECT_EQ(R.EndX, 77);
  EXPECT_EQ(M.Width, 77);
  EXPECT_EQ(List.FailedFonts().size(), 1u) << "a font that failed is not read again";
}

TEST(SHXFontList, TheSwitchStaysOff) { EXPECT_FALSE(CADUseSHXFonts); }
