// Multi-line texts as drawings store them: letters outside the drawing's
// code page on lines the wrapping made, and the column data that R2018
// files write after the text's own groups.
#include "cad/io/DXF.h"
#include "cad/model/fonts/ExtFonts.h"
#include "cad/model/text/DXFText.h"
#include "platform/rtl/Strings.h"
#include "tests/cad/io/DxfGroupWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

// Blanks between words made single, none at the ends.
std::string MTextWordsOf(const std::string& Text) {
  std::string Out;
  for (const std::string& Word : SplitString(Text, " "))
    if (!Word.empty()) Out += (Out.empty() ? "" : " ") + Word;
  return Out;
}

// Each drawn line's characters, top line first. Fragments of one line join
// without a blank: a word may be cut into several by its codes.
std::vector<std::string> DrawnLineTexts(const TcdDXFMText& M) {
  std::vector<std::string> Lines;
  for (Integer I = 0; I < M.FragmentCount(); ++I) {
    if (I == 0 || M.Fragment(I)->Point1().y != M.Fragment(I - 1)->Point1().y) Lines.emplace_back();
    Lines.back() += WideToUtf8(M.Fragment(I)->UnicodeText());
  }
  return Lines;
}

// The text's words as drawn, whatever lines they ended on.
std::string DrawnWords(const TcdDXFMText& M) {
  std::string Joined;
  for (const std::string& Line : DrawnLineTexts(M)) Joined += Line + " ";
  return MTextWordsOf(Joined);
}

TEST(DxfMText, WrappedLinesKeepTheirLetters) {
  const std::string Words = "Plan: \xD0\xA0\xD0\xB5\xD0\xBA\xD0\xB0 \xD0\x94\xD0\xBE\xD0\xBD "
                            "\xCE\xB1\xCE\xB2\xCE\xB3 \xCE\xB4\xCE\xB5 M\xC3\xBChle";  // Река Дон αβγ δε Mühle
  const struct {
    const char* Version;
    const char* Page;
    std::string Value;
  } Cases[] = {
      {"AC1015", "ANSI_1252",
       "Plan: \\U+0420\\U+0435\\U+043A\\U+0430 \\U+0414\\U+043E\\U+043D \\U+03B1\\U+03B2\\U+03B3 "
       "\\U+03B4\\U+03B5 M\xFChle"},
      {"AC1015", "ANSI_1251",
       "Plan: \xD0\xE5\xEA\xE0 \xC4\xEE\xED \\U+03B1\\U+03B2\\U+03B3 \\U+03B4\\U+03B5 M\\U+00FChle"},
      {"AC1015", "", "Plan: \\U+0420\\U+0435\\U+043A\\U+0430\\U+0020\\U+0414\\U+043E\\U+043D "
                     "\\U+03B1\\U+03B2\\U+03B3 \\U+03B4\\U+03B5 M\\U+00FChle"},
      {"AC1032", "ANSI_1252", Words},
      {"AC1032", "ANSI_1251", Words},
  };
  for (const auto& Case : Cases) {
    TDxfGroups W;
    W.Header(Case.Version, Case.Page).BeginEntities();
    W.G(0, "MTEXT").G(8, "0").G(10, "0").G(20, "0").G(40, "2.5").G(41, "9").G(71, "1").G(1, Case.Value);
    W.EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    const auto* M = Nth<TcdDXFMText>(C, 0);
    ASSERT_NE(M, nullptr);
    const std::string Where = std::string(Case.Version) + " " + Case.Page;
    EXPECT_EQ(DrawnWords(*M), Words) << Where;
    EXPECT_GE(DrawnLineTexts(*M).size(), 4u) << Where;  // the words did wrap
    // "Plan: " ends with its blank: the next word, too wide for the rest
    // of the line, starts the next one.
    EXPECT_EQ(MTextWordsOf(DrawnLineTexts(*M).front()), "Plan:") << Where;
  }
}

// An R2018 text in two columns: "Embedded Object" repeats the direction,
// the insertion point and the sizes with the text's own group codes.
TEST(DxfMText, EmbeddedObjectKeepsTheTextsGroups) {
  TDxfGroups W;
  W.Header("AC1032", "ANSI_1252").BeginEntities();
  W.G(0, "MTEXT").G(8, "0").G(10, "100").G(20, "50").G(30, "0").G(40, "2.5").G(41, "30").G(46, "20").G(71, "1");
  W.G(1, "First column\\NSecond");
  W.G(101, "Embedded Object").G(70, "1").G(10, "1").G(20, "0").G(30, "0").G(11, "100").G(21, "50").G(31, "0");
  W.G(40, "30").G(41, "20").G(42, "65").G(43, "20").G(71, "1").G(72, "2").G(44, "30").G(45, "5").G(73, "0").G(74, "0");
  W.EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  const auto* M = Nth<TcdDXFMText>(C, 0);
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->BasePoint(), (TCADPoint3D{100, 50, 0}));
  EXPECT_DOUBLE_EQ(M->TextHeight, 2.5);
  EXPECT_FLOAT_EQ(M->ReferenceWidth, 30);
  EXPECT_EQ(M->Rotation(), 0);
  // The column break is no text: the second column's text starts a line.
  ASSERT_EQ(M->FragmentCount(), 2);
  EXPECT_EQ(M->Fragment(0)->TextString(), "First column");
  EXPECT_EQ(M->Fragment(1)->TextString(), "Second");
  EXPECT_EQ(M->Fragment(1)->Point1().x, 0);
  EXPECT_LT(M->Fragment(1)->Point1().y, M->Fragment(0)->Point1().y);
  TCADBox3D B;
  M->GetEntityBox(B);
  EXPECT_GE(B.x1, 100 - 1e-9);
  EXPECT_LE(B.x2, 100 + 30);
  EXPECT_LE(B.y1, 50 + 1e-9);
  EXPECT_GT(B.y2, 50 - 3 * 1.6 * 2.5);
}

// Against python3-ezdxf's reading of two small drawings
// (tests/data/cad/mtext_layout_reference.txt and the drawings beside it,
// written once by make_mtext_layout_reference.py): the insertion point,
// rotation, height and width, and the characters line by line, where each
// line ezdxf reads is one drawn line or several that the wrapping made.
TEST(DxfMText, TextsAsTheReferenceReadsThem) {
  std::ifstream File(SURVEY_TEST_DATA "/cad/mtext_layout_reference.txt", std::ios::binary);
  ASSERT_TRUE(File.good());
  std::map<std::string, std::unique_ptr<TcdDXFConverter>> Drawings;
  std::map<std::string, size_t> Next;
  std::string Line;
  int Count = 0;
  while (std::getline(File, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    const std::vector<std::string> Field = SplitString(Line, "\t");
    ASSERT_EQ(Field.size(), 7u) << Line;
    auto& C = Drawings[Field[0]];
    if (!C) {
      C = std::make_unique<TcdDXFConverter>();
      LoadDxfFile(*C, SURVEY_TEST_DATA "/cad/" + Field[0]);
    }
    const auto* M = Nth<TcdDXFMText>(*C, Next[Field[0]]++);
    ASSERT_NE(M, nullptr) << Line;
    const std::vector<std::string> Insert = SplitString(Field[1], " ");
    ASSERT_EQ(Insert.size(), 3u);
    EXPECT_NEAR(M->BasePoint().x, std::stod(Insert[0]), 1e-9) << Line;
    EXPECT_NEAR(M->BasePoint().y, std::stod(Insert[1]), 1e-9) << Line;
    EXPECT_NEAR(M->BasePoint().z, std::stod(Insert[2]), 1e-9) << Line;
    EXPECT_NEAR(M->Rotation(), std::stod(Field[2]), 1e-6) << Line;
    EXPECT_NEAR(M->TextHeight, std::stod(Field[3]), 1e-9) << Line;
    EXPECT_NEAR(M->ReferenceWidth, std::stod(Field[4]), 1e-6) << Line;
    const std::vector<std::string> Drawn = DrawnLineTexts(*M);
    const std::vector<std::string> Expected = SplitString(Field[6], "|");
    EXPECT_GE(Drawn.size(), static_cast<size_t>(std::stoi(Field[5]))) << Line;
    size_t K = 0;
    for (const std::string& Want : Expected) {
      std::string Got;
      while (K < Drawn.size() && MTextWordsOf(Got) != MTextWordsOf(Want)) Got += " " + Drawn[K++];
      EXPECT_EQ(MTextWordsOf(Got), MTextWordsOf(Want)) << Line;
    }
    EXPECT_EQ(K, Drawn.size()) << Line;
    ++Count;
  }
  EXPECT_EQ(Count, 4);
}

// A TrueType style's weight and slant (its file's installed entry, "Arial
// Bold (TrueType)") reach the single-line text and every fragment of the
// multi-line text alike; a font code in the text names its own.
TEST(DxfMText, TrueTypeStyleWeightAndSlantReachTextAndMText) {
  constexpr TmvFontStyles Bold = MvBit(fmBold), Italic = MvBit(fmItalic);
  const struct {
    const char* File;
    TmvFontStyles Style;
  } Cases[] = {
      {"arialbd.ttf", Bold}, {"ariali.ttf", Italic}, {"ARIALBI.TTF", Bold | Italic}, {"arial.ttf", 0},
  };
  for (const auto& Case : Cases) {
    TDxfGroups W;
    W.Header("AC1015", "ANSI_1252").G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "STYLE");
    W.G(0, "STYLE").G(2, "LABELS").G(70, "0").G(40, "0").G(41, "1").G(3, Case.File);
    W.G(0, "ENDTAB").G(0, "ENDSEC").BeginEntities();
    W.G(0, "TEXT").G(8, "0").G(10, "0").G(20, "0").G(40, "2.5").G(1, "Well 7").G(7, "LABELS");
    W.G(0, "MTEXT").G(8, "0").G(10, "0").G(20, "10").G(40, "2.5").G(71, "1").G(7, "LABELS");
    W.G(1, "Well 7\\PDepth {\\C1;12} m");
    W.G(0, "MTEXT").G(8, "0").G(10, "0").G(20, "20").G(40, "2.5").G(71, "1").G(7, "LABELS");
    W.G(1, "{\\fArial|b0|i0|c0|p34;plain} {\\fArial|b1|i1|c0|p34;both}");
    W.EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    auto StyleOf = [](const TcdDXFText& T) { return static_cast<TmvFontStyles>(T.Font()->MvStyle() & (Bold | Italic)); };
    const auto* T = Nth<TcdDXFText>(C, 0);
    const auto* M = Nth<TcdDXFMText>(C, 1);
    const auto* Coded = Nth<TcdDXFMText>(C, 2);
    ASSERT_TRUE(T && M && Coded) << Case.File;
    EXPECT_EQ(StyleOf(*T), Case.Style) << Case.File;
    ASSERT_GE(M->FragmentCount(), 3) << Case.File;
    for (Integer I = 0; I < M->FragmentCount(); ++I)
      EXPECT_EQ(StyleOf(*M->Fragment(I)), Case.Style) << Case.File << ": fragment " << I;
    // The codes win over the style, both ways.
    std::map<std::string, TmvFontStyles> Coding;
    for (Integer I = 0; I < Coded->FragmentCount(); ++I)
      Coding[Trim(WideToUtf8(Coded->Fragment(I)->UnicodeText()))] = StyleOf(*Coded->Fragment(I));
    EXPECT_EQ(Coding.count("plain") ? Coding["plain"] : 99, 0) << Case.File;
    EXPECT_EQ(Coding.count("both") ? Coding["both"] : 99, Bold | Italic) << Case.File;
  }
}

}  // namespace
