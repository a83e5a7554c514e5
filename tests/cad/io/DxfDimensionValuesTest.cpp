// The value and the look of a dimension that comes without its block, built
// from its style and its own overrides (the ACAD "DSTYLE" extended data):
// the texts against those python3-ezdxf's render() shows for the same
// dimensions (tests/data/cad/dimension_reference.txt, written once by the
// script beside it), the measurement the file stores, the dimension line on
// the definition point, and the placement settings (text above the line,
// ticks, the radius line inside the circle).
#include "DxfGroupWriter.h"
#include "cad/io/DXF.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/text/DXFText.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using TGroupList = std::vector<std::pair<int, std::string>>;

// "code=value|code=value" as a list of groups.
TGroupList ParseGroups(const std::string& Field) {
  TGroupList Out;
  std::stringstream In(Field);
  std::string Item;
  while (std::getline(In, Item, '|')) {
    const size_t Eq = Item.find('=');
    if (Eq == std::string::npos) continue;
    Out.emplace_back(std::stoi(Item.substr(0, Eq)), Item.substr(Eq + 1));
  }
  return Out;
}

// A number as the shortest text that reads back the same, whatever the locale.
std::string Exact(double V) {
  char Buffer[32];
  return std::string(Buffer, std::to_chars(Buffer, Buffer + sizeof Buffer, V).ptr);
}

// A value text as a drawing text holds it: the degree sign and the diameter
// sign of "%%d" and "%%c" in their stored forms.
std::string Shown(std::string Text) {
  for (const auto& [Code, Sign] : {std::pair{"%%d", "\xB0"}, std::pair{"%%c", "\\U+2205"}})
    for (size_t At = Text.find(Code); At != std::string::npos; At = Text.find(Code)) Text.replace(At, 3, Sign);
  return Text;
}

bool IntegerGroup(int Code) { return (Code >= 70 && Code <= 79) || (Code >= 170 && Code <= 289); }

// The extended-data group of an override's value.
int OverrideGroup(int Code) {
  if (Code == 3 || (Code >= 5 && Code <= 7)) return 1000;
  if (Code >= 342 && Code <= 344) return 1005;
  return IntegerGroup(Code) ? 1070 : 1040;
}

// A drawing of one dimension of the style "V" (Style: its record's groups),
// with the dimension's own groups and, when given, its overrides; the block
// records Records (handle, name) and the drawing's own blocks Blocks (a
// circle of radius 0.5 about (-0.5, 0) each).
std::string DimensionDrawing(const TGroupList& Own, const TGroupList& Style, const TGroupList& Overrides,
                             const std::vector<std::pair<std::string, std::string>>& Records = {},
                             const std::vector<std::string>& Blocks = {}) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "DIMSTYLE").G(70, "1");
  W.G(0, "DIMSTYLE").G(2, "V").G(70, "0");
  for (const auto& [Code, Value] : Style) W.G(Code, Value);
  W.G(0, "ENDTAB");
  if (!Records.empty()) {
    W.G(0, "TABLE").G(2, "BLOCK_RECORD").G(70, "1");
    for (const auto& [Handle, Name] : Records) W.G(0, "BLOCK_RECORD").G(5, Handle).G(2, Name);
    W.G(0, "ENDTAB");
  }
  W.G(0, "ENDSEC");
  if (!Blocks.empty()) {
    W.G(0, "SECTION").G(2, "BLOCKS");
    for (const std::string& Name : Blocks) {
      W.G(0, "BLOCK").G(8, "0").G(2, Name).G(70, "0").G(10, "0").G(20, "0");
      W.G(0, "CIRCLE").G(8, "0").G(10, "-0.5").G(20, "0").G(40, "0.5");
      W.G(0, "ENDBLK");
    }
    W.G(0, "ENDSEC");
  }
  W.BeginEntities().G(0, "DIMENSION").G(5, "2A").G(3, "V");
  for (const auto& [Code, Value] : Own) W.G(Code, Value);
  if (!Overrides.empty()) {
    W.G(1001, "ACAD").G(1000, "DSTYLE").G(1002, "{");
    for (const auto& [Code, Value] : Overrides) W.G(1070, std::to_string(Code)).G(OverrideGroup(Code), Value);
    W.G(1002, "}");
  }
  return W.EndSection().Eof().Text();
}

const TcdDXFDimension* TheDimension(TcdDXFConverter& C) {
  for (const auto& E : Model(C)->Children())
    if (const auto* D = dynamic_cast<const TcdDXFDimension*>(E.get())) return D;
  return nullptr;
}

// The built block's parts.
struct TBuilt {
  const TcdDXFText* Text = nullptr;
  std::vector<const TcdDXFLine*> Lines;
  std::vector<const TcdDXFArc*> Arcs;
  std::vector<const TcdDXFInsert*> Inserts;
};

TBuilt Built(const TcdDXFDimension& D) {
  TBuilt B;
  if (!D.Block()) return B;
  for (const auto& Child : D.Block()->Children()) {
    if (const auto* T = dynamic_cast<const TcdDXFText*>(Child.get()))
      B.Text = T;
    else if (const auto* A = dynamic_cast<const TcdDXFArc*>(Child.get()))
      B.Arcs.push_back(A);
    else if (dynamic_cast<const TcdDXFSolid*>(Child.get()))
      continue;
    else if (const auto* L = dynamic_cast<const TcdDXFLine*>(Child.get()))
      B.Lines.push_back(L);
    else if (const auto* I = dynamic_cast<const TcdDXFInsert*>(Child.get()))
      B.Inserts.push_back(I);
  }
  return B;
}

int InsertsOf(const TBuilt& B, const char* BlockName) {
  int N = 0;
  for (const TcdDXFInsert* I : B.Inserts) N += I->Block() && I->Block()->Name() == BlockName;
  return N;
}

// The rows of a reference file the ezdxf scripts wrote: tab-separated
// fields (at least Count of them, the missing ones empty), "#" lines left out.
std::vector<std::pair<std::string, std::vector<std::string>>> ReferenceRows(const std::string& Name, size_t Count) {
  std::ifstream File(std::string(SURVEY_TEST_DATA "/cad/") + Name, std::ios::binary);
  EXPECT_TRUE(File) << Name << " missing";
  std::vector<std::pair<std::string, std::vector<std::string>>> Rows;
  std::string Line;
  while (std::getline(File, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    std::vector<std::string> Fields;
    std::stringstream In(Line);
    std::string Field;
    while (std::getline(In, Field, '\t')) Fields.push_back(Field);
    Fields.resize(std::max(Fields.size(), Count));
    Rows.emplace_back(Line, std::move(Fields));
  }
  return Rows;
}

TEST(DxfDimensionValues, TextsAsEzdxfRendersThem) {
  int Cases = 0;
  for (const auto& [Line, Fields] : ReferenceRows("dimension_reference.txt", 4)) {
    SCOPED_TRACE(Line);
    TcdDXFConverter C;
    LoadDxfText(C, DimensionDrawing(ParseGroups(Fields[1]), ParseGroups(Fields[2]), ParseGroups(Fields[3])));
    const TcdDXFDimension* D = TheDimension(C);
    ASSERT_NE(D, nullptr);
    ASSERT_NE(D->GeneratedBlock(), nullptr);
    const TBuilt B = Built(*D);
    ASSERT_NE(B.Text, nullptr);
    EXPECT_EQ(B.Text->TextString(), Shown(Fields[0]));
    ++Cases;
  }
  EXPECT_EQ(Cases, 37);
}

std::vector<std::string> Split(const std::string& Text, char Separator) {
  std::vector<std::string> Parts;
  std::stringstream In(Text);
  std::string Part;
  while (std::getline(In, Part, Separator))
    if (!Part.empty()) Parts.push_back(Part);
  return Parts;
}

double RefNumber(const std::string& Text) {
  double V = 0;
  std::from_chars(Text.data(), Text.data() + Text.size(), V);
  return V;
}

// The difference of two directions in degrees, within a half turn (or,
// Period 180, within a quarter turn: a line's direction either way).
double Turn(double A, double B, double Period = 360) {
  const double D = std::fmod(std::fabs(A - B), Period);
  return std::min(D, Period - D);
}

TEST(DxfDimensionValues, BlocksAsEzdxfRendersThem) {
  // The block of each dimension against the one python3-ezdxf's render()
  // made (dimension_block_reference.txt, written by the script beside it):
  // the text with the style's decimal separator, a linear value turned with
  // its line where the style says so, and the arrowheads the style names
  // (standard ones, a block of the drawing, by name or by the handle of the
  // block's record): the same block at the same tip, turned and scaled
  // alike, its geometry of the same extent.
  int Cases = 0;
  for (const auto& [Line, Fields] : ReferenceRows("dimension_block_reference.txt", 8)) {
    SCOPED_TRACE(Line);
    std::vector<std::pair<std::string, std::string>> Records;
    for (const std::string& R : Split(Fields[6], '|'))
      Records.emplace_back(R.substr(0, R.find('=')), R.substr(R.find('=') + 1));
    TcdDXFConverter C;
    LoadDxfText(C, DimensionDrawing(ParseGroups(Fields[3]), ParseGroups(Fields[4]), ParseGroups(Fields[5]), Records,
                                    Split(Fields[7], '|')));
    const TcdDXFDimension* D = TheDimension(C);
    ASSERT_NE(D, nullptr);
    ASSERT_NE(D->GeneratedBlock(), nullptr);
    const TBuilt B = Built(*D);
    ASSERT_NE(B.Text, nullptr);
    EXPECT_EQ(B.Text->TextString(), Shown(Fields[0]));
    const Integer Form = DimensionForm(D->Flags);
    // A value turned half a turn still lies along its line: ours reads
    // upwards where ezdxf's may read downwards.
    if (Form == 0 || Form == 1) {
      EXPECT_LT(Turn(B.Text->Rotation, RefNumber(Fields[1]), 180), 1e-4);
    }
    ++Cases;
    // A radius puts its arrow the other way round; an arc's arrows ezdxf
    // turns a little towards the chord.
    if (Form == 4) continue;
    const double Slack = Form == 0 || Form == 1 ? 1e-4 : 1.5;
    std::vector<const TcdDXFInsert*> Ours;
    for (const TcdDXFInsert* I : B.Inserts)
      if (!I->Block() || I->Block()->Name() != CADTickBlockName) Ours.push_back(I);
    const std::vector<std::string> Heads = Split(Fields[2], ';');
    EXPECT_EQ(Ours.size(), Heads.size());
    for (const std::string& Head : Heads) {
      SCOPED_TRACE(Head);
      const std::vector<std::string> Parts = Split(Head, '@');
      ASSERT_EQ(Parts.size(), 3u);
      const std::vector<std::string> At = Split(Parts[1], ','), Extent = Split(Parts[2], ',');
      ASSERT_EQ(At.size(), 4u);
      ASSERT_EQ(Extent.size(), 4u);
      const TcdDXFInsert* Match = nullptr;
      for (const TcdDXFInsert* I : Ours)
        if (std::hypot(I->BasePoint().x - RefNumber(At[0]), I->BasePoint().y - RefNumber(At[1])) < 1e-6) Match = I;
      ASSERT_NE(Match, nullptr) << "no arrow at that tip";
      ASSERT_NE(Match->Block(), nullptr);
      EXPECT_EQ(Match->Block()->Name(), Parts[0]);
      EXPECT_LT(Turn(Match->Rotation(), RefNumber(At[2])), Slack);
      EXPECT_DOUBLE_EQ(Match->Scale().x, RefNumber(At[3]));
      TCADBox3D Box;
      Match->Block()->GetEntityBox(Box);
      if (RefNumber(Extent[0]) == 0 && RefNumber(Extent[2]) == 0) {
        EXPECT_TRUE(IsEmptyBox(Box));
        continue;
      }
      ASSERT_FALSE(IsEmptyBox(Box));
      // (y1 is the top of our boxes. A wide stroke's box takes its half
      // width on every side: 0.022 more than ezdxf's for the tick.)
      constexpr double Near = 0.025;
      EXPECT_NEAR(Box.x1, RefNumber(Extent[0]), Near);
      EXPECT_NEAR(Box.y2, RefNumber(Extent[1]), Near);
      EXPECT_NEAR(Box.x2, RefNumber(Extent[2]), Near);
      EXPECT_NEAR(Box.y1, RefNumber(Extent[3]), Near);
    }
  }
  EXPECT_GT(Cases, 0);
}

// The style every case below starts from: sizes as in the reference, four
// decimals, no line inside a circle, arrows.
const TGroupList PlainStyle = {{41, "0.25"}, {140, "0.25"}, {147, "0.1"}, {42, "0.125"}, {44, "0.375"},
                               {271, "2"},   {78, "0"},     {172, "0"}};

TGroupList With(TGroupList Groups, const TGroupList& More) {
  Groups.insert(Groups.end(), More.begin(), More.end());
  return Groups;
}

// A rotated dimension 0..12.5 with its line at y 3; a three-point angle of
// 45 degrees at the origin between (10, 0) and (6, 6) whose location point
// (7, 3) lies inside it; a radius 5 with the text outside the circle.
const TGroupList Linear = {{70, "32"}, {10, "0"},  {20, "3"},  {11, "6.25"}, {21, "3"},
                           {13, "0"},  {23, "0"},  {14, "12.5"}, {24, "0"},  {50, "0"}};
const TGroupList Angle = {{70, "37"}, {10, "7"},  {20, "3"}, {11, "7"}, {21, "3"}, {13, "10"},
                          {23, "0"},  {14, "6"},  {24, "6"}, {15, "0"}, {25, "0"}};
const TGroupList Radius = {{70, "36"}, {10, "0"}, {20, "0"}, {11, "6"}, {21, "4"}, {15, "4.330127"}, {25, "2.5"}};

TEST(DxfDimensionValues, TheMeasurementTheFileStoresIsShown) {
  const double Reflex = 315 * std::numbers::pi / 180;
  struct TCase {
    const char* Name;
    TGroupList Own;
    const char* Text;
    double Sweep;  // of the dimension arc; 0 for a linear dimension
  };
  const TCase Cases[] = {
      {"linear, no measurement", Linear, "12.50", 0},
      {"linear, the file's measurement", With(Linear, {{42, "7.25"}}), "7.25", 0},
      {"linear, a zero measurement stands for none", With(Linear, {{42, "0"}}), "12.50", 0},
      {"angle, the side the location point picks", Angle, "45.00%%d", 45},
      {"angle, the measured side agrees", With(Angle, {{42, Exact(std::numbers::pi / 4)}}), "45.00%%d",
       45},
      {"angle, the other side measured", With(Angle, {{42, Exact(Reflex)}}), "315.00%%d", 315},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TcdDXFConverter C;
    LoadDxfText(C, DimensionDrawing(Case.Own, PlainStyle, {}));
    const TcdDXFDimension* D = TheDimension(C);
    ASSERT_NE(D, nullptr);
    const TBuilt B = Built(*D);
    ASSERT_NE(B.Text, nullptr);
    EXPECT_EQ(B.Text->TextString(), Shown(Case.Text));
    if (Case.Sweep == 0) continue;
    ASSERT_EQ(B.Arcs.size(), 1u);
    double Sweep = std::fmod(B.Arcs[0]->EndAngle() - B.Arcs[0]->StartAngle() + 360.0, 360.0);
    EXPECT_NEAR(Sweep, Case.Sweep, 1e-3);
  }
}

TEST(DxfDimensionValues, TheDecimalSeparatorIsAPrintableCharacter) {
  // DIMDSEP from the style or from the dimension's overrides: a printable
  // character stands between the whole and the decimal digits; none, a
  // control character, DEL or what is no character at all keeps the point,
  // rather than a glyph the fonts do not have.
  const struct {
    const char* Code;
    const char* Text;
  } Cases[] = {{"44", "12,50"}, {"95", "12_50"}, {"0", "12.50"},   {"9", "12.50"},
               {"31", "12.50"}, {"127", "12.50"}, {"256", "12.50"}, {"-44", "12.50"}};
  for (const auto& Case : Cases)
    for (const bool Override : {false, true}) {
      SCOPED_TRACE(std::string("DIMDSEP ") + Case.Code + (Override ? " (override)" : " (style)"));
      const TGroupList Separator = {{278, Case.Code}};
      TcdDXFConverter C;
      LoadDxfText(C, DimensionDrawing(Linear, Override ? PlainStyle : With(PlainStyle, Separator),
                                      Override ? Separator : TGroupList{}));
      const TBuilt B = Built(*TheDimension(C));
      ASSERT_NE(B.Text, nullptr);
      EXPECT_EQ(B.Text->TextString(), Case.Text);
    }
}

// DIMDSEP past 127 is a character of the drawing's code page: the value
// holds it as its escape, no byte of a page, and shows that character; a
// byte for which the page has no printable character keeps the point. In a
// drawing that names no page the separator reads as its other texts do.
TEST(DxfDimensionValues, ADecimalSeparatorPastAsciiIsACharacterOfTheCodePage) {
  const struct {
    const char* Page;
    const char* Code;
    const char* Shown;
  } Cases[] = {{"ANSI_1252", "128", "12\u20AC50"}, {"ANSI_1252", "255", "12\u00FF50"},
               {"ANSI_1252", "129", "12.50"},        {"ANSI_1251", "128", "12\u040250"},
               {"ANSI_1251", "255", "12\u044F50"},  {"ANSI_1251", "152", "12.50"}};
  const auto Ascii = [](const std::string& Text) {
    return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
  };
  for (const auto& Case : Cases)
    for (const bool Override : {false, true}) {
      SCOPED_TRACE(std::string(Case.Page) + ", DIMDSEP " + Case.Code + (Override ? " (override)" : " (style)"));
      const TGroupList Separator = {{278, Case.Code}};
      TDxfGroups Header;
      Header.Header("AC1015", Case.Page);
      TcdDXFConverter C;
      LoadDxfText(C, Header.Text() + DimensionDrawing(Linear, Override ? PlainStyle : With(PlainStyle, Separator),
                                                      Override ? Separator : TGroupList{}));
      const TBuilt B = Built(*TheDimension(C));
      ASSERT_NE(B.Text, nullptr);
      EXPECT_TRUE(Ascii(B.Text->TextString())) << B.Text->TextString();
      EXPECT_EQ(C.TextToUtf8(B.Text->TextString()), Case.Shown);
      EXPECT_EQ(WideToUtf8(B.Text->UnicodeText()), Case.Shown);  // as drawn
    }
  TcdDXFConverter C;
  LoadDxfFile(C, SURVEY_TEST_DATA "/cad/dimdsep_128.dxf");
  const TBuilt B = Built(*TheDimension(C));
  ASSERT_NE(B.Text, nullptr);
  EXPECT_TRUE(Ascii(B.Text->TextString())) << B.Text->TextString();
  EXPECT_EQ(C.TextToUtf8(B.Text->TextString()), "12" + C.TextToUtf8("\x80") + "3450");
}

TEST(DxfDimensionValues, ADimensionNamingNoStyleTakesTheStandardRecord) {
  // The file's "Standard" record sets a suffix and two decimals; the
  // dimension names no style (group 3 is optional): it writes "12.50 m".
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "DIMSTYLE").G(70, "1");
  W.G(0, "DIMSTYLE").G(2, "Standard").G(70, "0").G(3, "<> m").G(271, "2");
  W.G(0, "ENDTAB").G(0, "ENDSEC");
  W.BeginEntities().G(0, "DIMENSION").G(5, "2A");
  for (const auto& [Code, Value] : Linear) W.G(Code, Value);
  TcdDXFConverter C;
  LoadDxfText(C, W.EndSection().Eof().Text());
  const TcdDXFDimension* D = TheDimension(C);
  ASSERT_NE(D, nullptr);
  EXPECT_EQ(D->Style(), C.DimStyleByName("STANDARD"));
  const TBuilt B = Built(*D);
  ASSERT_NE(B.Text, nullptr);
  EXPECT_EQ(B.Text->TextString(), "12.50 m");
}

TEST(DxfDimensionValues, ADiametersSuffixMayBringItsOwnSign) {
  // The suffix "%%c<> mm" (or "<> mm") of a diameter 10: one diameter sign.
  const TGroupList Diameter = {{70, "35"}, {10, "4.330127"}, {20, "2.5"},   {11, "-5.2"},
                               {21, "-3"}, {15, "-4.330127"}, {25, "-2.5"}};
  for (const char* Suffix : {"%%c<> mm", "%%C<> mm", "<> mm"}) {
    SCOPED_TRACE(Suffix);
    TcdDXFConverter C;
    LoadDxfText(C, DimensionDrawing(Diameter, With(PlainStyle, {{271, "0"}, {3, Suffix}}), {}));
    const TBuilt B = Built(*TheDimension(C));
    ASSERT_NE(B.Text, nullptr);
    EXPECT_EQ(B.Text->TextString(), Shown("%%c10 mm"));
  }
}

TEST(DxfDimensionValues, TheDimensionLineRunsThroughTheDefinitionPoint) {
  // A rotated dimension over 0..20 whose definition point lies at y 10,
  // its first measured point below the line or above it: the dimension line
  // and the arrow tips at y 10 whatever the extension (DIMEXE); each
  // extension line from the offset (DIMEXO) off its measured point to the
  // extension beyond the line.
  for (const auto& [Exe, Exo] : {std::pair{3.0, 0.5}, std::pair{1.25, 0.125}})
    for (const double FirstY : {0.0, 15.0}) {
      SCOPED_TRACE("DIMEXE " + Exact(Exe) + ", first point at y " + Exact(FirstY));
      const TGroupList Own = {{70, "32"}, {10, "20"}, {20, "10"}, {11, "10"}, {21, "10"},
                              {13, "0"},  {23, Exact(FirstY)}, {14, "20"}, {24, "0"}, {50, "0"}};
      const TGroupList Style = {{41, "0.25"}, {140, "0.25"}, {147, "0.1"}, {271, "2"},
                                {42, Exact(Exo)}, {44, Exact(Exe)}};
      TcdDXFConverter C;
      LoadDxfText(C, DimensionDrawing(Own, Style, {}));
      const TBuilt B = Built(*TheDimension(C));
      ASSERT_NE(B.Text, nullptr);
      EXPECT_EQ(B.Text->TextString(), "20.00");
      ASSERT_EQ(B.Lines.size(), 4u);
      auto Near = [](const TCADPoint3D& P, double X, double Y) {
        return std::fabs(P.x - X) < 1e-9 && std::fabs(P.y - Y) < 1e-9;
      };
      // The extension lines (second measured point first).
      EXPECT_TRUE(Near(B.Lines[0]->Point(), 20, Exo));
      EXPECT_TRUE(Near(B.Lines[0]->Point1(), 20, 10 + Exe));
      const double Down = FirstY > 10 ? -1 : 1;
      EXPECT_TRUE(Near(B.Lines[1]->Point(), 0, FirstY + Down * Exo));
      EXPECT_TRUE(Near(B.Lines[1]->Point1(), 0, 10 + Down * Exe));
      // The two halves of the dimension line, from the arrow tips to the text.
      EXPECT_TRUE(Near(B.Lines[2]->Point(), 20, 10));
      EXPECT_TRUE(Near(B.Lines[3]->Point(), 0, 10));
      for (const TcdDXFLine* L : {B.Lines[2], B.Lines[3]}) EXPECT_NEAR(L->Point1().y, 10, 1e-9);
      ASSERT_EQ(B.Inserts.size(), 4u);  // two arrows, two strokes
      for (const TcdDXFInsert* I : B.Inserts) EXPECT_NEAR(I->BasePoint().y, 10, 1e-9);
    }
}

TEST(DxfDimensionValues, TextAboveTicksAndTheLineInsideFollowTheStyle) {
  // DIMTAD 1 from the style or from the dimension's overrides: the text
  // stands a gap above the dimension line, which runs unbroken.
  for (const auto& [Style, Overrides] : {std::pair{With(PlainStyle, {{77, "1"}}), TGroupList{}},
                                         std::pair{PlainStyle, TGroupList{{77, "1"}}}}) {
    SCOPED_TRACE(Overrides.empty() ? "style" : "override");
    TcdDXFConverter C;
    LoadDxfText(C, DimensionDrawing(Linear, Style, Overrides));
    const TBuilt B = Built(*TheDimension(C));
    ASSERT_NE(B.Text, nullptr);
    const TcdDXFLine* Full = nullptr;
    for (const TcdDXFLine* L : B.Lines)
      if (std::fabs(L->Point1().y - L->Point().y) < 1e-9 &&
          std::fabs(std::fabs(L->Point1().x - L->Point().x) - 12.5) < 1e-9)
        Full = L;
    ASSERT_NE(Full, nullptr) << "the dimension line is broken";
    TCADBox3D Box;
    B.Text->GetEntityBox(Box);
    EXPECT_GE(Box.y2, Full->Point().y + 0.1 - 1e-6);  // the bottom a gap above the line
    EXPECT_NEAR((Box.x1 + Box.x2) / 2, 6.25, 1e-6);    // centred over it
  }
  // DIMTSZ above 0: oblique strokes twice its size at the two ends, no
  // arrowheads.
  {
    TcdDXFConverter C;
    LoadDxfText(C, DimensionDrawing(Linear, With(PlainStyle, {{142, "0.2"}}), {}));
    const TBuilt B = Built(*TheDimension(C));
    EXPECT_EQ(InsertsOf(B, CADObliqueBlockName), 2);
    EXPECT_EQ(InsertsOf(B, CADArrowBlockName) + InsertsOf(B, CADArrowTailBlockName), 0);
    for (const TcdDXFInsert* I : B.Inserts) {
      if (I->Block() && I->Block()->Name() == CADObliqueBlockName) {
        EXPECT_DOUBLE_EQ(I->Scale().x, 0.4);
      }
    }
  }
  // A radius whose text lies outside the circle: the line from the centre
  // only where DIMTOFL asks for it; a line from the circle to the text in
  // both.
  for (const char* Inside : {"0", "1"}) {
    SCOPED_TRACE(std::string("DIMTOFL ") + Inside);
    TcdDXFConverter C;
    LoadDxfText(C, DimensionDrawing(Radius, With(PlainStyle, {{172, Inside}}), {}));
    const TBuilt B = Built(*TheDimension(C));
    bool FromCentre = false, Outward = false;
    for (const TcdDXFLine* L : B.Lines) {
      FromCentre = FromCentre || std::hypot(L->Point().x, L->Point().y) < 1e-6;
      Outward = Outward || (std::hypot(L->Point().x, L->Point().y) > 5 - 1e-4 &&
                            std::hypot(L->Point1().x, L->Point1().y) > 5 + 1e-3);
    }
    EXPECT_EQ(FromCentre, Inside[0] == '1');
    EXPECT_TRUE(Outward);
  }
}

}  // namespace
