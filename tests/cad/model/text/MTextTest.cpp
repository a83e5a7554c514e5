// Multi-line texts: the format codes as a table, the parser's stack, and the
// layout (lines, wrapping, stacking, attachments, direction).
#include "tests/cad/model/text/TextTestSupport.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/fonts/ExtFonts.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

namespace {

// Turns strings with format codes into finished multi-line texts and checks the fragments they are
// split into. The parser reads one fragment per call, carrying the position and the stack of open
// groups along, and the layout then places the fragments in lines around the insertion point.
// Text, direction and base point have to be set before FinishLoading, which builds the fragments
// and turns the text. The tests cover the codes first, then the layout, then a reference file and
// texts meant to upset the parser.
std::string Values(const TcdDXFMText& M) {
  std::string S;
  for (Integer I = 0; I < M.FragmentCount(); ++I) S += (I ? "|" : "") + M.Fragment(I)->TextString();
  return S;
}

// The defaults are height 1, attachment 1 (top left) and no reference width. Fragments can be read
// from the result at once because the text has already been finished.
std::unique_ptr<TcdDXFMText> MTextFinished(TTextDrawing& D, const std::string& Text, Double Height = 1, Byte Attachment = 1,
                                      Single Width = 0) {
  auto M = D.MText(Text, Height, Attachment, Width);
  M->FinishLoading(&D.Converter);
  return M;
}

bool Has(const TcdDXFText* F, TmvFontStyle S) { return (F->Font()->MvStyle() & MvBit(S)) != 0; }

TEST(MTextCodes, FragmentsOfTheCodes) {
  TTextDrawing D;
  const struct {
    const char* Text;
    // The expected fragment texts, joined with "|" as Values joins them.
    const char* Fragments;
  } Cases[] = {
      {"{\\fArial|b1;bold}plain", "bold|plain"},
      {"\\LUnder\\lOver", "Under|Over"},
      {"1\\P2", "1|2"},
      {"1\\N2", "1|2"},              // a column break
      {"a\\\\b", "a\\b"},
      {"\\S1/2;", "1|2"},
      {"\\S1/2", "\\S1/2"},            // no closing ";": shown as written
      {"\\Qx", "\\Qx"},                // not a code: shown as written
      {"x\\H2x;Big", "x|Big"},
      {"a^Ib", "a|b"},                 // a tab starts a fragment
      {"5^2", "5^2"},
      {"{\\C1;red}{\\c255;blue}", "red|blue"},
      {"\\A1;low\\A0;", "low"},
      {"\\pi-1,l2,t3;indented", "indented"},
      {"\\T1.5;\\W0.8;narrow", "narrow"},
      {"end\\", "end\\"},
      {"}}}{{{x", "x"},
  };
  // Codes and braces leave no text of their own, and a code with nothing after it, like the last
  // one in "\\A1;low\\A0;", makes no empty fragment. Surplus braces are dropped without losing the
  // "x". Incomplete or unknown codes come out as written, so no text is lost.
  for (const auto& C : Cases) EXPECT_EQ(Values(*MTextFinished(D, C.Text)), C.Fragments) << C.Text;
}

TEST(MTextCodes, FormatsTheCodesSet) {
  TTextDrawing D;
  auto Bold = MTextFinished(D, "{\\fArial|b1;bold}plain");
  EXPECT_TRUE(Has(Bold->Fragment(0), fmBold));
  EXPECT_FALSE(Has(Bold->Fragment(1), fmBold));

  auto Under = MTextFinished(D, "\\LUnder\\lOver");
  EXPECT_TRUE(Has(Under->Fragment(0), fmUnderline));
  EXPECT_FALSE(Has(Under->Fragment(1), fmUnderline));

  // With an "x" the number is a factor on the current height, 2 * 1.5 = 3; without it the number
  // is the height itself, so 0.5 does not depend on what came before.
  auto Heights = MTextFinished(D, "x\\H2x;Big\\H0.5;small", 1.5);
  EXPECT_DOUBLE_EQ(Heights->Fragment(0)->Height(), 1.5);
  EXPECT_DOUBLE_EQ(Heights->Fragment(1)->Height(), 3.0);
  EXPECT_DOUBLE_EQ(Heights->Fragment(2)->Height(), 0.5);

  // Relative heights repeated far past the range of doubles keep a finite
  // height instead of reaching infinity.
  std::string Many = "a";
  // The height starts at 1 and would be 1000 to the power of n after n codes; a double overflows
  // at n = 103, long before the 400 steps end.
  for (int I = 0; I < 400; ++I) Many += "\\H1000x;a";
  auto Huge = MTextFinished(D, Many);
  for (Integer I = 0; I < Huge->FragmentCount(); ++I) EXPECT_TRUE(std::isfinite(Huge->Fragment(I)->Height()));

  auto Unicode = MTextFinished(D, "\\U+0041\\U+0042c");
  // Neighbouring character codes are gathered in one fragment, and the plain "c" after them starts
  // another.
  ASSERT_EQ(Unicode->FragmentCount(), 2);
  EXPECT_EQ(WideToUtf8(Unicode->Fragment(0)->UnicodeText()), "AB");
  auto Diameter = MTextFinished(D, "\\U+2205");
  // The diameter sign is shown with character 0xC6 of the Symbol font, so both the font and the
  // text of the fragment change.
  EXPECT_EQ(Diameter->Fragment(0)->Font()->Name(), "Symbol");
  EXPECT_EQ(Diameter->Fragment(0)->TextString(), "\xC6");

  auto Colours = MTextFinished(D, "{\\C1;red}{\\c255;blue}");
  // The letter's case decides: \C takes a number from the colour index table, \c takes the colour
  // value itself.
  EXPECT_EQ(Colours->Fragment(0)->GetColorCode(), TcdDXFConverter::ColorFromIndex(1));
  EXPECT_EQ(Colours->Fragment(1)->GetColorCode(), 255);

  // Stroke font files are recognised in any letter case.
  for (const char* Text : {"{\\FTXT.SHX;a}", "{\\ftxt.shx;a}"}) {
    auto Shx = MTextFinished(D, Text);
    ASSERT_EQ(Shx->FragmentCount(), 1) << Text;
    EXPECT_FALSE(Shx->Fragment(0)->IsTrueType()) << Text;
    EXPECT_EQ(UpperCase(Shx->Fragment(0)->Font()->Name()), "TXT") << Text;
    // The font's name loses the file extension, while the fragment keeps the full file name.
    EXPECT_EQ(UpperCase(Shx->Fragment(0)->FragmentFontFile()), "TXT.SHX") << Text;
  }
  auto Indent = MTextFinished(D, "\\pi-1,l2,t3;indented");
  const TMTextFragmentFormat* F = Indent->Fragment(0)->FragmentFormat();
  // The letters i, l and t set the first line's indent, the left indent and the tab stop. At text
  // height 1 all three are scaled by the same factor, and the sign is kept.
  EXPECT_NEAR(F->FirstIndent, -1 * 0.999963199872, 1e-12);
  EXPECT_NEAR(F->LeftIndent, 2 * 0.999963199872, 1e-12);
  EXPECT_NEAR(F->TabStop, 3 * 0.999963199872, 1e-12);
}

TEST(MTextCodes, ParserCountsLineBreaks) {
  TTextDrawing D;
  std::vector<std::unique_ptr<TcdDXFEntity>> Fragments;
  std::vector<Integer> Stack;
  const std::string Text = "1\\P2";
  // Pos and Stack carry the parser's state from one call to the next, so both calls have to get
  // the same variables.
  size_t Pos = 0;
  TcdDXFText First, Second;
  // The heights are set before parsing because the line feed is worked out from them.
  First.SetHeight(2);
  Second.SetHeight(2);
  EXPECT_EQ(First.ParseMTextFragment(Text, Pos, Fragments, Stack), 0);
  EXPECT_EQ(First.TextString(), "1");
  // The result counts the line breaks passed before the fragment: 0 for "1", then 1 because this
  // call starts at "\\P".
  EXPECT_EQ(Second.ParseMTextFragment(Text, Pos, Fragments, Stack), 1);
  EXPECT_EQ(Second.TextString(), "2");
  // Negative because lines run downwards: 1.6 * 2 = 3.2 below the line before.
  EXPECT_DOUBLE_EQ(Second.FragmentFormat()->LineFeed, -1.6 * 2);
  EXPECT_EQ(Pos, Text.size());
}

// --- Layout ---------------------------------------------------------------------------------

TEST(MTextLayout, LineBreakStartsALineBelow) {
  TTextDrawing D;
  auto M = MTextFinished(D, "A\\PB");
  ASSERT_EQ(M->FragmentCount(), 2);
  EXPECT_EQ(M->Fragment(1)->Point1().x, 0);
  EXPECT_LT(M->Fragment(1)->TextOrigin().y, M->Fragment(0)->TextOrigin().y - 1.0);
}

TEST(MTextLayout, WrappedLinesFitTheReferenceWidth) {
  TTextDrawing D;
  const Single Width = 10;
  auto M = MTextFinished(D, "Survey line 12 runs from the river to the road and Unbreakablewordthatislong ends here", 1, 1, Width);
  // Lines by their baseline.
  std::map<Double, std::pair<TCADBox3D, std::string>> Lines;
  for (Integer I = 0; I < M->FragmentCount(); ++I) {
    const TcdDXFText* F = M->Fragment(I);
    TCADBox3D B;
    F->GetEntityBox(B);
    auto [It, New] = Lines.try_emplace(F->TextOrigin().y, B, F->TextString());
    if (!New) {
      // A further fragment on a known baseline widens that line's box and adds its text, in
      // reading order.
      UnionBox(It->second.first, B);
      It->second.second += F->TextString();
    }
  }
  EXPECT_GE(Lines.size(), 5u);
  bool SawLongWord = false;
  for (const auto& [Y, Line] : Lines) {
    // The blank at which a line was wrapped may remain at its end. Without trimming, a single word
    // would look like several.
    const std::string Text = Trim(Line.second);
    if (Text.find(' ') == std::string::npos) {
      SawLongWord |= Text == "Unbreakablewordthatislong";
      continue;  // a single word may be wider
    }
    EXPECT_LE(Line.first.x2 - Line.first.x1, Width + 1e-9) << Text;
    EXPECT_GE(Line.first.x1, -1e-9) << Text;
  }
  EXPECT_TRUE(SawLongWord);
  // Wrapping must not leave two blanks together inside a fragment.
  EXPECT_EQ(Values(*M).find("  "), std::string::npos);
}

TEST(MTextLayout, AttachmentPutsTheInsertionPointOnTheBox) {
  TTextDrawing D;
  const Double H = 2;
  for (Byte A = 1; A <= 9; ++A) {
    auto M = D.MText("FIRST LINE\\PSECOND", H, A);
    M->SetBasePoint({100, 50, 0});
    M->FinishLoading(&D.Converter);
    TCADBox3D B;
    M->GetEntityBox(B);
    // Attachments run from left to right and from top to bottom. Number 6 gives column 2 and row
    // 1, so the insertion point is expected on the right side at half height. The integer division
    // is needed to get whole rows.
    const Double Column = (A - 1) % 3, Row = (A - 1) / 3;
    // y1 is the top of the box, so the row is measured downwards from it.
    const Double X = B.x1 + (B.x2 - B.x1) * Column / 2, Y = B.y1 - (B.y1 - B.y2) * Row / 2;
    EXPECT_NEAR(X, 100, 1e-9) << "attachment " << int(A);
    EXPECT_NEAR(Y, 50, 1e-9 * H) << "attachment " << int(A);
  }
}

TEST(MTextLayout, StackedFractions) {
  TTextDrawing D;
  const Double H = 1.5;
  auto M = MTextFinished(D, "1 \\S1/2;", H);
  ASSERT_EQ(Values(*M), "1 |1|2");
  const TcdDXFText* Numerator = M->Fragment(1);
  const TcdDXFText* Denominator = M->Fragment(2);
  EXPECT_EQ(Numerator->FragmentFormat()->StackKind, 1);
  EXPECT_EQ(Denominator->FragmentFormat()->StackKind, 2);
  // The fraction bar is the numerator's underline, which is why the form with "^" below must not
  // have one.
  EXPECT_TRUE(Has(Numerator, fmUnderline));
  // The two parts are one line feed apart, 1.6 * 1.5 = 2.4, and start at the same x.
  EXPECT_NEAR(Numerator->TextOrigin().y - Denominator->TextOrigin().y, 1.6 * H, 1e-9);
  EXPECT_NEAR(Numerator->TextOrigin().x, Denominator->TextOrigin().x, 1e-12);
  // A fraction at the start of a text stays one line too.
  auto First = MTextFinished(D, "\\S1/2;", H);
  EXPECT_NEAR(First->Fragment(0)->TextOrigin().y - First->Fragment(1)->TextOrigin().y, 1.6 * H, 1e-9);

  // A numerator is padded on both sides under a clearly longer denominator: "1" over "2345" gets
  // two blanks each side, "1" over "234" none. A longer numerator stays as it is.
  const struct {
    const char* Text;
    const char* Numerator;
  } Pads[] = {{"\\S1/2345;", "  1  "}, {"\\S1/234;", "1"}, {"\\S12/3;", "12"}, {"\\S1^2;", "1"}};
  for (const auto& C : Pads) EXPECT_EQ(MTextFinished(D, C.Text)->Fragment(0)->TextString(), C.Numerator) << C.Text;
  EXPECT_FALSE(Has(MTextFinished(D, "\\S1^2;")->Fragment(0), fmUnderline));
}

TEST(MTextLayout, DirectionTurnsTheText) {
  TTextDrawing D;
  auto Up = D.MText("NORTH", 1);
  Up->SetXDirection({0, 3, 0});  // not a unit vector
  Up->FinishLoading(&D.Converter);
  // The vector's length must not matter: (0, 3, 0) gives the same 90 degrees as (0, 1, 0).
  EXPECT_NEAR(Up->Rotation(), 90, 1e-9);
  // Finishing turns the direction into the rotation and then clears the mark, so a second pass
  // does not apply it again.
  EXPECT_FALSE(Up->DirectionSet());
  TCADBox3D B;
  Up->GetEntityBox(B);
  // Text running upwards has to be taller than it is wide; a box without height counts as 0 and
  // fails.
  EXPECT_GT(B.y2 - B.y1 == 0 ? 0 : std::fabs(B.y1 - B.y2), std::fabs(B.x2 - B.x1));

  auto Along = D.MText("FLAT", 1);
  Along->SetXDirection({0, 0, 2});  // along the extrusion: no direction in the plane
  Along->FinishLoading(&D.Converter);
  EXPECT_EQ(Along->Rotation(), 0);
  TCADPoint3D E;
  Along->GetExtrusionDir(E);
  EXPECT_EQ(E, (TCADPoint3D{0, 0, 1}));
  Along->GetEntityBox(B);
  EXPECT_TRUE(std::isfinite(B.x1) && std::isfinite(B.y1) && !IsEmptyBox(B));
}

TEST(MTextLayout, FinishingTwiceEqualsFinishingOnce) {
  TTextDrawing D;
  for (const char* Text : {"A\\PB", "{\\H2x;big} small \\S1/2; and a long tail of words to wrap", "\\U+2205 12"}) {
    auto M = D.MText(Text, 1, 5, 8);
    // The slanted direction matters here: if the second pass turned the text by another 45
    // degrees, the boxes would differ.
    M->SetXDirection({1, 1, 0});
    M->FinishLoading(&D.Converter);
    TCADBox3D First, Second;
    M->GetEntityBox(First);
    const std::string Values1 = Values(*M);
    M->FinishLoading(&D.Converter);
    M->GetEntityBox(Second);
    // Compared exactly, since a second pass starts from the same values and may not drift even by
    // rounding.
    EXPECT_EQ(First, Second) << Text;
    EXPECT_EQ(Values1, Values(*M)) << Text;
  }
}

TEST(MTextLayout, BlankTextAfterAssignShowsNothing) {
  TTextDrawing D;
  auto M = MTextFinished(D, "visible");
  ASSERT_EQ(M->FragmentCount(), 1);
  auto Blank = D.MText("   ");
  // The assignment brings in the blank text, and the finishing after it has to drop the old
  // fragment "visible".
  M->AssignEntity(*Blank);
  M->FinishLoading(&D.Converter);
  EXPECT_EQ(M->FragmentCount(), 0);
  TCADBox3D B;
  M->GetEntityBox(B);
  EXPECT_TRUE(IsEmptyBox(B));
  EXPECT_EQ(M->OwnBlock(), M->Block());
}

}  // namespace

namespace {

// The fragments read back as plain text: a fragment starting a line (other
// than a denominator) starts it with "|", a denominator follows its
// numerator after "/".
std::string PlainText(const TcdDXFMText& M) {
  std::string S;
  for (Integer I = 0; I < M.FragmentCount(); ++I) {
    const TcdDXFText* F = M.Fragment(I);
    const Byte Kind = F->FragmentFormat()->StackKind;
    // The denominator is tested first: in a fraction at the start of a line it also has x = 0 and
    // would be taken for a new line.
    if (Kind == 2)
      S += "/";
    else if (I > 0 && F->BasePoint().x == 0 && F->Point1().x == 0)
      S += "|";
    S += F->TextString();
  }
  return S;
}

// Against python3-ezdxf's reading of the same codes
// (tests/data/cad/mtext_reference.txt, written once by the script beside it).
TEST(MTextCodes, PlainTextAsTheReferenceReadsIt) {
  // Opened in binary so that the bytes, including the line ends, reach the comparison unchanged.
  std::ifstream File(SURVEY_TEST_DATA "/cad/mtext_reference.txt", std::ios::binary);
  ASSERT_TRUE(File.good());
  TTextDrawing D;
  std::string Line;
  int Count = 0;
  while (std::getline(File, Line)) {
    // Each line holds the coded text, a tab and the expected plain text. The first tab divides
    // them, so the coded text writes its own tabs as "^I".
    const size_t Tab = Line.find('\t');
    ASSERT_NE(Tab, std::string::npos) << Line;
    auto M = MTextFinished(D, Line.substr(0, Tab));
    EXPECT_EQ(PlainText(*M), Line.substr(Tab + 1)) << Line.substr(0, Tab);
    ++Count;
  }
  // Keeps an empty or cut-off reference file from passing with nothing compared.
  EXPECT_GE(Count, 18);
}

}  // namespace

namespace {

TEST(MTextCodes, HostileTextsEnd) {
  TTextDrawing D;
  // A fragment whose value still reads as a diameter code is not handed
  // over again (that would repeat without end).
  for (const char* Text : {"\\S\\U+2205", "\\S\\U+2205;", "{{{{\\H0x;\\W-1;\\pi,,;\\pl,;\\pt\\", "\\\\\\\\\\", "\\M+1"}) {
    auto M = MTextFinished(D, Text, 1, 5, 3);
    // Every fragment should use up at least one byte of the text, so more fragments than bytes
    // would mean that the parser repeats itself. The narrow width of 3 sends these texts through
    // wrapping as well.
    EXPECT_LE(M->FragmentCount(), static_cast<Integer>(std::string(Text).size())) << Text;
  }
}

}  // namespace
