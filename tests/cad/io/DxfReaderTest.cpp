// The DXF text reader: lines and groups, values, the error message, faults
// of damaged and unusual files (nesting, not DXF, truncation, tables read
// twice or late, damaged OLE data, stopped loads) and code pages.
#include "cad/io/DXF.h"
#include "cad/io/shared/DXFCodePages.h"
#include "cad/io/DXFHandlers.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/special/DXFSpecial.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/io/support/DxfDump.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {

std::string ErrorOf(const std::string& Text) {
  TcdDXFConverter C;
  try {
    LoadDxfText(C, Text, "test.dxf");
  } catch (const Exception& E) {
    return E.Message();
  }
  return {};
}

TDxfGroups TwoLines() {
  TDxfGroups W;
  W.Header("AC1015", "ANSI_1252").BeginEntities();
  W.Line("1A", "WALL", 1, 2, 3, 4).Line("1B", "0", 500000, 6000000, 500001.5, 6000002.25);
  return W.EndSection().Eof();
}

TEST(DxfReader, LineEndsAndBlankLinesReadAlike) {
  const TDxfGroups W = TwoLines();
  std::string Blank = W.Text();
  // A blank line before every code line.
  std::string WithBlanks;
  bool CodeLine = true;
  for (size_t I = 0, Start = 0; I < Blank.size(); ++I) {
    if (Blank[I] != '\n') continue;
    if (CodeLine) WithBlanks += "\n";
    WithBlanks += Blank.substr(Start, I + 1 - Start);
    Start = I + 1;
    CodeLine = !CodeLine;
  }
  // Line ends of CR and LF with now and then a CR alone (a lost LF): a CR
  // alone ends one line, no more.
  std::string Mixed;
  for (size_t I = 0, Ends = 0; I < Blank.size(); ++I)
    Mixed += Blank[I] != '\n' ? std::string(1, Blank[I]) : ++Ends % 7 == 0 ? "\r" : "\r\n";
  for (const std::string& Text : {W.Text(), W.WithLineEnds("\r\n"), W.WithLineEnds("\r"), WithBlanks,
                                  "\xEF\xBB\xBF" + W.Text(), Mixed}) {
    TcdDXFConverter C;
    LoadDxfText(C, Text);
    ASSERT_EQ(Model(C)->CountChildEntities(), 2);
    auto* L = Nth<TcdDXFLine>(C, 1);
    ASSERT_NE(L, nullptr);
    EXPECT_DOUBLE_EQ(L->Point().x, 500000);
    EXPECT_DOUBLE_EQ(L->Point1().y, 6000002.25);
    EXPECT_EQ(L->GetEntityHandle(), 0x1B);
    EXPECT_TRUE(C.LoadNotes().Empty());
  }
}

// 65 objects inside each other: the error names the line where the 65th
// starts, counted over blank lines too, whatever the line ends.
TEST(DxfReader, NestingIsBoundedAndLinesAreCounted) {
  // Tables in tables (sections stand at the top only).
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "OTHER");
  for (int I = 1; I < 70; ++I) W.G(0, "TABLE").G(2, "OTHER");
  const std::string Lf = ErrorOf(W.Text());
  EXPECT_NE(Lf.find("test.dxf: DXF read error on line 262: TABLE\r\nobjects nested deeper than 64"),
            std::string::npos)
      << Lf;
  EXPECT_EQ(ErrorOf(W.WithLineEnds("\r\n")), Lf);
  EXPECT_EQ(ErrorOf(W.WithLineEnds("\r")), Lf);
  EXPECT_NE(ErrorOf("\n\n" + W.Text()).find("line 264"), std::string::npos);
}

TEST(DxfReader, ErrorValueIsCutAndSeparatorRestored) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "OTHER");
  for (int I = 1; I < 65; ++I) W.G(0, "TABLE").G(2, "OTHER");
  W.G(0, "TABLE" + std::string(200, 'x')).G(2, "OTHER").Eof();
  FormatSettings.DecimalSeparator = ',';
  const std::string E = ErrorOf(W.Text());
  EXPECT_EQ(FormatSettings.DecimalSeparator, ',');
  FormatSettings.DecimalSeparator = '.';
  EXPECT_NE(E.find(": TABLE" + std::string(75, 'x') + "\r\n"), std::string::npos) << E;
}

TEST(DxfReader, FilesThatAreNoDrawingRaiseNamingTheFile) {
  const std::string Png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
  const std::string Binary("AutoCAD Binary DXF\r\n\x1A\0\0\0SECTION", 29);
  for (const std::string& Text : {std::string(), Png, Binary, std::string("999\nonly a comment\n")}) {
    const std::string E = ErrorOf(Text);
    EXPECT_EQ(E.rfind("test.dxf: ", 0), 0u) << E;
  }
  EXPECT_NE(ErrorOf(Binary).find("binary"), std::string::npos);
}

TEST(DxfReader, LoadDxfFileReadsAFileAndNamesItOnErrors) {
  const std::string Folder = TestTempFolder("dxf-reader");
  const std::string Good = Folder + "/good.dxf";
  const std::string Bad = Folder + "/bad.dxf";
  std::ofstream(Good, std::ios::binary) << TwoLines().WithLineEnds("\r\n");
  std::ofstream(Bad, std::ios::binary) << "not a drawing";
  TcdDXFConverter C;
  LoadDxfFile(C, Good);
  EXPECT_EQ(Model(C)->CountChildEntities(), 2);
  try {
    LoadDxfFile(C, Bad);
    FAIL();
  } catch (const EReadError& E) {
    EXPECT_NE(E.Message().find(Bad), std::string::npos);
  }
  EXPECT_THROW(LoadDxfFile(C, Folder + "/missing.dxf"), Exception);
}

TEST(DxfReader, TruncatedFileKeepsWhatWasReadWithANote) {
  TDxfGroups W;
  W.Header("AC1015", "").BeginEntities().Line("1", "0", 0, 0, 1, 1).Line("2", "0", 0, 0, 2, 2);
  W.G(0, "LINE").G(10, "5");  // cut inside the third line
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  EXPECT_GE(Model(C)->CountChildEntities(), 2);
  ASSERT_NE(C.LoadNotes().Find(DxfNoteTruncated), nullptr);
  // A whole file has no note, with or without a line end after EOF.
  TcdDXFConverter D;
  std::string Whole = TwoLines().Text();
  Whole.pop_back();
  LoadDxfText(D, Whole);
  EXPECT_EQ(D.LoadNotes().Find(DxfNoteTruncated), nullptr);
}

// An entity whose groups are cut short (the file ends, or a code line is
// no number, inside it) is left out and counted: it would stand at the
// origin with its missing coordinates, and the drawing's box with it.
TEST(DxfReader, AnEntityCutShortIsLeftOutAndCounted) {
  struct TCase {
    const char* Name;
    std::string Tail;
  };
  const TCase Cases[] = {
      {"file ends inside a LINE", "0\nLINE\n8\n0\n10\n500010\n20\n6000010\n"},
      {"file ends inside an LWPOLYLINE",
       "0\nLWPOLYLINE\n8\n0\n90\n3\n10\n500010\n20\n6000010\n10\n500020\n"},
      {"a code line of garbage inside a LINE", "0\nLINE\n8\n0\n10\n500010\n\x01\xFFgarbage\n20\n"
                                               "0\nENDSEC\n0\nEOF\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TDxfGroups W;
    W.Header("AC1015", "").BeginEntities().Line("1", "0", 500000, 6000000, 500100, 6000200);
    TcdDXFConverter C;
    LoadDxfText(C, W.Text() + Case.Tail);
    ASSERT_EQ(Model(C)->CountChildEntities(), 1);
    TCADBox3D Box;
    Model(C)->Children()[0]->GetEntityBox(Box);
    EXPECT_DOUBLE_EQ(Box.x1, 500000);
    EXPECT_DOUBLE_EQ(Box.y2, 6000000);
    EXPECT_DOUBLE_EQ(Box.x2, 500100);
    EXPECT_DOUBLE_EQ(Box.y1, 6000200);
    const TcdLoadNote* N = C.LoadNotes().Find(DxfNoteCutObject);
    ASSERT_NE(N, nullptr);
    EXPECT_EQ(N->Count, 1);
  }
  // A whole file notes nothing cut.
  TcdDXFConverter D;
  LoadDxfText(D, TwoLines().Text());
  EXPECT_EQ(D.LoadNotes().Find(DxfNoteCutObject), nullptr);
}

// A stray line where a group code belongs (a writer's leftover) is skipped
// where the groups pair again after it, and said with its line: the
// figures after it are read. The finding holds five such lines among ten
// closed polylines of 72 vertices; their boxes as an independent reader
// (ezdxf) reads the file with those lines taken out.
TEST(DxfReader, AStrayLineIsSkippedWhereTheGroupsPairAgain) {
  struct TBox {
    Integer Vertices;
    double X1, Y1, X2, Y2;
  };
  const TBox Expected[] = {
      {72, 1.0, 1.416667, 1.5, 1.916667},           {72, 2.125, 1.291667, 2.875, 2.041667},
      {72, 3.25, 1.166667, 4.25, 2.166667},         {72, 4.375, 1.041667, 5.625, 2.291667},
      {72, 5.5, 0.916667, 7.0, 2.416667},           {72, 0.75, 3.5, 1.75, 4.0},
      {72, 2.016759, 3.469284, 2.983241, 4.030716}, {72, 3.313939, 3.400388, 4.186061, 4.099612},
      {72, 4.632919, 3.328806, 5.367081, 4.171194}, {72, 5.955045, 3.27533, 6.544955, 4.22467},
  };
  TcdDXFConverter C;
  LoadDxfFile(C, SURVEY_TEST_DATA "/cad/stray_lines_among_groups.dxf");
  ASSERT_EQ(Model(C)->CountChildEntities(), 10);
  for (size_t K = 0; K < std::size(Expected); ++K) {
    SCOPED_TRACE(K);
    auto* P = Nth<TcdDXFPolyline>(C, K);
    ASSERT_NE(P, nullptr);
    EXPECT_TRUE(P->Closed());
    ASSERT_EQ(P->VertexCount(), Expected[K].Vertices);
    double X1 = 1e9, Y1 = 1e9, X2 = -1e9, Y2 = -1e9;
    for (Integer V = 0; V < P->VertexCount(); ++V) {
      const TCADPoint3D& At = P->VertexAt(V)->Point();
      X1 = std::min(X1, At.x), Y1 = std::min(Y1, At.y), X2 = std::max(X2, At.x), Y2 = std::max(Y2, At.y);
    }
    EXPECT_DOUBLE_EQ(X1, Expected[K].X1);
    EXPECT_DOUBLE_EQ(Y1, Expected[K].Y1);
    EXPECT_DOUBLE_EQ(X2, Expected[K].X2);
    EXPECT_DOUBLE_EQ(Y2, Expected[K].Y2);
  }
  const TcdLoadNote* Stray = C.LoadNotes().Find(DxfNoteStrayLine);
  ASSERT_NE(Stray, nullptr);
  EXPECT_EQ(Stray->Count, 5);
  EXPECT_EQ(Stray->FirstPlace, 1143);
  EXPECT_EQ(Stray->FirstName, "line 1143");
  // They stand after a sequence's end, in no entity: nothing is cut, and
  // the file is read to its EOF.
  EXPECT_EQ(C.LoadNotes().Items().size(), 1u);
}

// Resynchronising never reads a damaged file out of step: the object the
// break stands in is left out as cut short (a lost line breaks the pairs as
// a stray one does), and where the lines after the break do not pair up to
// an object's name (values that happen to be numbers, a text that ends)
// nothing is skipped.
TEST(DxfReader, GroupsPairAgainOnlyUpToAnObjectsName) {
  struct TCase {
    const char* Name;
    std::string Tail;             // after a first line (x = 500000), before two more (x = 300, 400)
    bool TextEnds;                // the text ends with the tail
    std::vector<double> StartXs;  // of the lines read, in order
    Integer StrayLine;            // where a stray line was noted; 0: none
    Integer Cut;                  // objects left out as cut short
  };
  // The tail begins on line 29.
  const TCase Cases[] = {
      {"a stray line after a sequence's end",
       "0\nPOLYLINE\n8\n0\n66\n1\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n0\nVERTEX\n8\n0\n10\n2\n20\n1\n"
       "0\nSEQEND\nLT2,0.0534;\n999\nleftover\n",
       false, {500000, 300, 400}, 53, 0},
      {"a stray line inside a line: that line is left out",
       "0\nLINE\n8\n0\n10\n200\nLT;\n20\n6000000\n11\n201\n21\n6000001\n", false, {500000, 300, 400}, 35, 1},
      // Named at the code line that lost its value: a stray number line
      // there reads the same.
      {"a value line lost: the line it was in is not read with x = 20",
       "0\nLINE\n8\n0\n10\n20\n6000010.5\n11\n201\n21\n6000001\n", false, {500000, 300, 400}, 33, 1},
      // The pairs after the break reach a "0" group that names no object:
      // the lines up to the next line's start are skipped as a run of
      // stray lines; the line they stand in, which may have lost its y
      // among them, is left out.
      {"a break followed by numbers that name no object",
       "0\nLINE\n8\n0\n10\n200\nLT;\n20\n0\n0\n5\n", false, {500000, 300, 400}, 35, 1},
      {"a break and then the text's end", "0\nLINE\n8\n0\n10\n200\nLT;\n20\n6000000\n11\n201\n", true, {500000}, 0,
       1},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TDxfGroups W;
    W.Header("AC1015", "").BeginEntities().Line("1", "0", 500000, 6000000, 500100, 6000200).Raw(Case.Tail);
    if (!Case.TextEnds) W.Line("3", "0", 300, 1, 301, 2).Line("4", "0", 400, 1, 401, 2).EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    std::vector<double> StartXs;
    for (const auto& E : Model(C)->Children())
      if (auto* L = dynamic_cast<TcdDXFLine*>(E.get())) StartXs.push_back(L->Point().x);
    EXPECT_EQ(StartXs, Case.StartXs);
    const TcdLoadNote* Stray = C.LoadNotes().Find(DxfNoteStrayLine);
    EXPECT_EQ(Stray ? Stray->FirstPlace : 0, Case.StrayLine);
    const TcdLoadNote* Cut = C.LoadNotes().Find(DxfNoteCutObject);
    EXPECT_EQ(Cut ? Cut->Count : 0, Case.Cut);
    EXPECT_EQ(C.LoadNotes().Find(DxfNoteTruncated) != nullptr, Case.TextEnds);
  }
}

// Stray lines (a writer's leftovers: texts, numbers that read as codes, a
// "0", runs of them) are each named at their own line, and nothing else is
// said of them. Between two objects nothing is lost; inside one, that
// object is left out as cut short, never read with what the file does not
// hold. The objects read are those of the drawing without the strays.
TEST(DxfReader, StrayLinesAreNamedAtTheirLinesAndLoseAtMostTheirObject) {
  TDxfGroups W;
  W.Header("AC1015", "").BeginEntities();
  W.G(0, "LINE").G(5, "A1").G(330, "17").G(100, "AcDbEntity").G(8, "WALLS").G(100, "AcDbLine");
  W.G(10, "9.0").G(20, "0.0").G(30, "0.0").G(11, "14.0").G(21, "3.0").G(31, "0");
  W.G(0, "CIRCLE").G(5, "A2").G(330, "17").G(100, "AcDbEntity").G(8, "PIPES").G(100, "AcDbCircle");
  W.G(10, "18.0").G(20, "10.0").G(30, "0.0").G(40, "1.5").G(62, "3");
  W.G(0, "LINE").G(5, "A3").G(8, "0").G(10, "1").G(20, "2").G(11, "3").G(21, "4");
  W.EndSection().Eof();
  std::vector<std::string> Lines;
  for (size_t At = 0, End; (End = W.Text().find('\n', At)) != std::string::npos; At = End + 1)
    Lines.push_back(W.Text().substr(At, End - At));
  // The index of the line after the first Before, Skip lines on.
  const auto Place = [&](const char* Before, int Skip) {
    return static_cast<size_t>(std::find(Lines.begin(), Lines.end(), Before) - Lines.begin() + Skip);
  };
  // Each entity read: handle, layer and box.
  const auto Entities = [](TcdDXFConverter& C) {
    std::vector<std::string> Out;
    for (const auto& E : Model(C)->Children()) {
      TCADBox3D Box;
      E->GetEntityBox(Box);
      Out.push_back(std::to_string(E->GetEntityHandle()) + " " + E->GetEntityLayer()->GetEntityName() + " " +
                    std::to_string(Box.x1) + " " + std::to_string(Box.y1) + " " + std::to_string(Box.x2) + " " +
                    std::to_string(Box.y2));
    }
    return Out;
  };
  TcdDXFConverter Clean;
  LoadDxfText(Clean, W.Text());
  const std::vector<std::string> All = Entities(Clean);
  ASSERT_EQ(All.size(), 3u);
  const size_t BeforeCircle = Place("CIRCLE", -1);
  const size_t AfterHandleOwner = Place("17", 1);
  const size_t BeforeRadius = Place("1.5", -1);
  struct TCase {
    const char* Name;
    std::vector<std::string> Strays;
    size_t At;     // the index of the line the first stray comes before
    Integer Lost;  // the entity left out (1-based), 0: none
    std::vector<std::string> Later = {};  // strays before BeforeCircle too
    // A number right after the line's last value "0" (its z) ties with
    // that "0": either is the stray, the other the z. The line is left out
    // and the note names the "0".
    bool TiesWithZero = false;
  };
  const TCase Cases[] = {
      {"a text between two entities", {"LT2,0.0534;"}, BeforeCircle, 0},
      {"a code's number between two entities", {"10"}, BeforeCircle, 1, {}, true},
      {"a colour's code between two entities", {"62"}, BeforeCircle, 1, {}, true},
      {"a negative code between two entities", {"-5"}, BeforeCircle, 1, {}, true},
      {"a \"0\" between two entities", {"  0"}, BeforeCircle, 0},
      {"two texts between two entities", {"LT2,0.0534;", "LT2,0.0534;"}, BeforeCircle, 0},
      {"three texts between two entities", {"LT;", "x", "LT;"}, BeforeCircle, 0},
      {"a \"0\" inside a line", {"  0"}, AfterHandleOwner, 1},
      {"a text inside a line", {"LT2,0.0534;"}, AfterHandleOwner, 1},
      {"two texts inside a line", {"LT;", "LT;"}, AfterHandleOwner, 1},
      {"a code's number inside a line", {"62"}, AfterHandleOwner, 1},
      {"a code's number inside a circle", {"10"}, BeforeRadius, 2},
      {"a text inside a circle", {"LT;"}, BeforeRadius, 2},
      {"a \"0\" inside a line and texts at its end", {"  0"}, AfterHandleOwner, 1, {"LT;", "LT;"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::string Text;
    for (size_t K = 0; K <= Lines.size(); ++K) {
      if (K == Case.At)
        for (const std::string& Stray : Case.Strays) Text += Stray + "\n";
      if (K == BeforeCircle)
        for (const std::string& Stray : Case.Later) Text += Stray + "\n";
      if (K < Lines.size()) Text += Lines[K] + "\n";
    }
    TcdDXFConverter C;
    LoadDxfText(C, Text);
    std::vector<std::string> Expected = All;
    if (Case.Lost) Expected.erase(Expected.begin() + (Case.Lost - 1));
    EXPECT_EQ(Entities(C), Expected);
    const TcdLoadNote* Stray = C.LoadNotes().Find(DxfNoteStrayLine);
    ASSERT_NE(Stray, nullptr);
    EXPECT_EQ(Stray->Count, static_cast<Integer>(Case.Strays.size() + Case.Later.size()));
    EXPECT_EQ(Stray->FirstPlace, static_cast<Integer>(Case.At) + (Case.TiesWithZero ? 0 : 1));
    const TcdLoadNote* Cut = C.LoadNotes().Find(DxfNoteCutObject);
    EXPECT_EQ(Cut ? Cut->Count : 0, Case.Lost ? 1 : 0);
    EXPECT_EQ(C.LoadNotes().Items().size(), Case.Lost ? 2u : 1u);
  }
}

// Writers' drawings with one stray line: "EOF" or "TODO" right after a
// circle's layer "0", a number between a circle's radius code and its
// value. Only that circle is left out, counted, and the line named at its
// own place; no circle is read at the origin or without its radius.
TEST(DxfReader, AStrayLineAfterAGroupOfValueZeroLosesOnlyItsObject) {
  const struct {
    const char* File;
    size_t Entities;  // the drawing holds one more
    Integer Line;     // of the stray line
  } Cases[] = {{"stray_eof_after_layer_0.dxf", 59, 4999},
               {"stray_todo_after_layer_0.dxf", 59, 4999},
               {"stray_between_code_and_value.dxf", 5, 80}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.File);
    TcdDXFConverter C;
    LoadDxfFile(C, std::string(SURVEY_TEST_DATA "/cad/") + Case.File);
    EXPECT_EQ(Model(C)->Children().size(), Case.Entities);
    for (const auto& E : Model(C)->Children())
      if (const auto* Circle = dynamic_cast<const TcdDXFCircle*>(E.get())) {
        EXPECT_GT(Circle->Radius(), 0);
        EXPECT_FALSE(Circle->Point().x == 0 && Circle->Point().y == 0);
      }
    const TcdLoadNote* Stray = C.LoadNotes().Find(DxfNoteStrayLine);
    ASSERT_NE(Stray, nullptr);
    EXPECT_EQ(Stray->Count, 1);
    EXPECT_EQ(Stray->FirstPlace, Case.Line);
    const TcdLoadNote* Cut = C.LoadNotes().Find(DxfNoteCutObject);
    ASSERT_NE(Cut, nullptr);
    EXPECT_EQ(Cut->Count, 1);
  }
}

// A value that does not fit its group while the groups about it pair (a
// style's name where a handle belongs, empty extrusion values, a word where
// a real or a coordinate belongs, a decimal comma) is a bad value of that
// group, never a stray line: no object is cut, no line named as stray. The
// other entities read as in the clean drawing.
TEST(DxfReader, AValueThatDoesNotFitItsGroupIsNoStrayLine) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, const char*>> Groups;  // the circle's, after its layer
    bool Kept;
    double Radius, ExtrusionZ;
    std::vector<const char*> Notes;  // every note the load gives
  };
  const TCase Cases[] = {
      {"a style's name where a handle belongs", {{340, "Standard"}, {10, "5"}, {20, "6"}, {40, "2"}}, true, 2, 1, {}},
      {"empty extrusion values (a writer's cylinders)",
       {{10, "5"}, {20, "6"}, {40, "2"}, {210, ""}, {220, ""}, {230, ""}}, true, 2, 1, {DxfNoteBadValue}},
      {"an empty value of one axis", {{10, "5"}, {20, "6"}, {40, "2"}, {210, "0"}, {220, "0"}, {230, " "}},
       true, 2, 1, {DxfNoteBadValue}},
      {"a word where the radius belongs", {{10, "5"}, {20, "6"}, {40, "two"}, {62, "3"}}, true, 0, 1,
       {DxfNoteBadValue}},
      {"a radius with a decimal comma", {{10, "5"}, {20, "6"}, {40, "2,25"}}, true, 2, 1, {DxfNoteDecimalComma}},
      {"a negative coordinate with a decimal comma", {{10, "-5,5"}, {20, "6"}, {40, "2"}}, true, 2, 1,
       {DxfNoteDecimalComma}},
      {"a word where a coordinate belongs", {{10, "five"}, {20, "6"}, {40, "2"}}, false, 0, 0,
       {DxfNoteNonFiniteCoordinate}},
      {"an empty coordinate", {{10, "5"}, {20, ""}, {40, "2"}}, false, 0, 0, {DxfNoteNonFiniteCoordinate}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TDxfGroups W;
    W.Header("AC1015", "").BeginEntities().Line("A1", "0", 1, 2, 3, 4);
    W.G(0, "CIRCLE").G(5, "A2").G(100, "AcDbEntity").G(8, "PIPES").G(100, "AcDbCircle");
    for (const auto& [Code, Value] : Case.Groups) W.G(Code, Value);
    W.Line("A3", "0", 7, 8, 9, 10).EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    std::vector<std::string> Notes;
    for (const TcdLoadNote& N : C.LoadNotes().Items()) Notes.push_back(N.Kind);
    EXPECT_EQ(Notes, std::vector<std::string>(Case.Notes.begin(), Case.Notes.end()));
    ASSERT_EQ(Model(C)->Children().size(), Case.Kept ? 3u : 2u);
    EXPECT_EQ(Nth<TcdDXFLine>(C, 0)->Point().x, 1);
    EXPECT_EQ(Nth<TcdDXFLine>(C, Case.Kept ? 2 : 1)->Point().x, 7);
    if (!Case.Kept) continue;
    auto* Circle = Nth<TcdDXFCircle>(C, 1);
    ASSERT_NE(Circle, nullptr);
    EXPECT_EQ(Circle->GetEntityHandle(), 0xA2);
    EXPECT_DOUBLE_EQ(Circle->Radius(), Case.Radius);
    EXPECT_DOUBLE_EQ(Circle->Point().x, Case.Groups[0].second[0] == '-' ? -5 : 5);
    EXPECT_EQ(Circle->Extrusion().z, Case.ExtrusionZ);
    if (Case.Radius > 0) {
      // Drawn and boxed where the circle stands.
      TCADBox3D Box;
      Circle->GetEntityBox(Box);
      EXPECT_NEAR(Box.x2 - Box.x1, 2 * Case.Radius, 0.01);
    }
  }
  // A release-2000 drawing whose dimension styles name their text style
  // where its handle belongs: read whole, nothing noted of it.
  TcdDXFConverter C;
  LoadDxfFile(C, SURVEY_TEST_DATA "/cad/dimstyle_style_name_for_handle.dxf");
  EXPECT_EQ(C.LoadNotes().Find(DxfNoteStrayLine), nullptr);
  EXPECT_EQ(C.LoadNotes().Find(DxfNoteCutObject), nullptr);
  EXPECT_EQ(C.LoadNotes().Find(DxfNoteBadValue), nullptr);
  const TcdDXFEntity* Styles = C.SectionByKind(CADSectionDimStyle);
  ASSERT_NE(Styles, nullptr);
  EXPECT_EQ(Styles->CountChildEntities(), 12);
}

// A stray "0" between a handle's code and the handle ("5", "0", "A1"; the
// handle of any first digit): the entity keeps its handle, its place and
// every group; the "0" is named at its own line, nothing is cut.
TEST(DxfReader, AStrayZeroBeforeAHandleCostsNothing) {
  for (const char* Handle : {"A1", "FF", "3B", "3E8", "1F", "20", "9"}) {
    SCOPED_TRACE(Handle);
    TDxfGroups W;
    W.Header("AC1015", "").BeginEntities().Line("A0", "0", 1, 2, 3, 4);
    W.G(0, "POINT").G(5, "0").Raw(std::string(Handle) + "\n");
    W.G(330, "17").G(100, "AcDbEntity").G(8, "0").G(100, "AcDbPoint").G(10, "1000").G(20, "2000").G(30, "0");
    W.Line("A3", "0", 7, 8, 9, 10).EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    ASSERT_EQ(Model(C)->Children().size(), 3u);
    auto* Point = Nth<TcdDXFPoint>(C, 1);
    ASSERT_NE(Point, nullptr);
    EXPECT_EQ(Point->GetEntityHandle(), std::stoi(Handle, nullptr, 16));
    EXPECT_EQ(Point->BasePoint().x, 1000);
    const TcdLoadNote* Stray = C.LoadNotes().Find(DxfNoteStrayLine);
    ASSERT_NE(Stray, nullptr);
    EXPECT_EQ(Stray->Count, 1);
    // Line 1 is the header's first "0"; the stray follows the point's "5".
    const std::string Text = W.Text();
    const size_t At = Text.find("POINT\n5\n0\n") + 8;
    EXPECT_EQ(Stray->FirstPlace, static_cast<Integer>(std::count(Text.begin(), Text.begin() + At, '\n') + 1));
    EXPECT_EQ(C.LoadNotes().Items().size(), 1u);
  }
  // A writer's drawing: the point stays at (1000, 2000), the box does not
  // reach the origin.
  TcdDXFConverter C;
  LoadDxfFile(C, SURVEY_TEST_DATA "/cad/stray_zero_after_handle.dxf");
  ASSERT_EQ(Model(C)->Children().size(), 10u);
  auto* Point = Nth<TcdDXFPoint>(C, 0);
  ASSERT_NE(Point, nullptr);
  EXPECT_EQ(Point->GetEntityHandle(), 0x3B);
  EXPECT_EQ(Point->BasePoint().x, 1000);
  EXPECT_EQ(C.LoadNotes().Find(DxfNoteStrayLine)->FirstPlace, 1774);
  EXPECT_EQ(C.LoadNotes().Find(DxfNoteCutObject), nullptr);
}

// Two strays in one object (a "0" after layer "0", then "EOF" between a
// coordinate's code and its value): the read goes on to the drawing's end,
// each stray named at its line and counted once, at most that object lost.
TEST(DxfReader, AWordOutOfStepEndsNothingWhileTheGroupsPairAfterIt) {
  TcdDXFConverter C;
  LoadDxfFile(C, SURVEY_TEST_DATA "/cad/two_strays_zero_then_eof.dxf");
  EXPECT_GE(Model(C)->Children().size(), 59u);
  for (const auto& E : Model(C)->Children()) {
    auto* Line = dynamic_cast<TcdDXFLine*>(E.get());
    ASSERT_NE(Line, nullptr);
    EXPECT_NE(Line->Point().y, Line->Point1().y);
  }
  const TcdLoadNote* Stray = C.LoadNotes().Find(DxfNoteStrayLine);
  ASSERT_NE(Stray, nullptr);
  EXPECT_EQ(Stray->Count, 2);
  EXPECT_EQ(Stray->FirstPlace, 51);
  EXPECT_EQ(C.LoadNotes().Find(DxfNoteTruncated), nullptr);
  // Words out of step after a handle's "0" and a layer's: read to the end.
  for (const char* Word : {"EOF", "ENDSEC", "SECTION", "ENDTAB"}) {
    SCOPED_TRACE(Word);
    TDxfGroups W;
    W.Header("AC1015", "").BeginEntities().Line("A0", "0", 1, 2, 3, 4);
    W.G(0, "LINE").G(5, "A1").G(330, "0").Raw(std::string(Word) + "\n").G(100, "AcDbEntity").G(8, "0");
    W.G(100, "AcDbLine").G(10, "5").G(20, "6").G(11, "7").G(21, "8");
    W.Line("A3", "0", 7, 8, 9, 10).EndSection().Eof();
    TcdDXFConverter D;
    LoadDxfText(D, W.Text());
    EXPECT_GE(Model(D)->Children().size(), 2u);
    EXPECT_EQ(Nth<TcdDXFLine>(D, Model(D)->Children().size() - 1)->Point().x, 7);
    ASSERT_NE(D.LoadNotes().Find(DxfNoteStrayLine), nullptr);
    EXPECT_EQ(D.LoadNotes().Find(DxfNoteStrayLine)->Count, 1);
    EXPECT_EQ(D.LoadNotes().Find(DxfNoteDamagedStructure), nullptr);
  }
}

// The entities of a drawing's text read, each as its dump, by handle; its
// notes, and (where asked) its extents' line of the dump.
std::map<std::string, std::string> EntitiesByHandle(const std::string& Text, TcdLoadNotes& Notes,
                                                    std::string* Extents = nullptr) {
  TcdDXFConverter C;
  LoadDxfText(C, Text);
  Notes = C.LoadNotes();
  std::map<std::string, std::string> Out;
  std::string Handle;
  for (const std::string& Line : SplitString(DumpDxfDrawing(C), "\n")) {
    if (Line.rfind("X ", 0) == 0 && Extents) *Extents = Line;
    if (Line.rfind("C ", 0) == 0) Handle.clear();
    if (Line.rfind("E ", 0) == 0) Handle = Line.substr(2, Line.find(' ', 2) - 2);
    if (!Handle.empty()) Out[Handle] += Line + "\n";
  }
  return Out;
}

// Strays close together (two within a few lines, as a damaged copy of a
// long drawing holds them every few dozen lines): each run costs at most the
// object it stands in, and the read goes on to the drawing's end, however
// the strays look like words of the structure (EOF, ENDSEC, SECTION), names,
// numbers or a "0". Each stray is counted once.
TEST(DxfReader, StraysCloseTogetherCostOnlyTheirObjects) {
  TDxfGroups W;
  W.Header("AC1015", "").BeginEntities();
  W.G(0, "LINE").G(5, "A1").G(330, "17").G(100, "AcDbEntity").G(8, "WALLS").G(100, "AcDbLine");
  W.G(10, "9.0").G(20, "1.0").G(11, "14.0").G(21, "3.0");
  W.G(0, "LWPOLYLINE").G(5, "A2").G(100, "AcDbEntity").G(8, "0").G(100, "AcDbPolyline").G(90, "3").G(70, "0");
  W.G(10, "0.0").G(20, "0.0").G(10, "5.0").G(20, "5.0").G(10, "10.0").G(20, "0.0");
  W.G(0, "TEXT").G(5, "A3").G(100, "AcDbEntity").G(8, "0").G(100, "AcDbText").G(10, "1.0").G(20, "2.0");
  W.G(40, "2.5").G(1, "km 0").G(72, "1").G(100, "AcDbText").G(73, "0");
  W.G(0, "CIRCLE").G(5, "A4").G(100, "AcDbEntity").G(8, "0").G(100, "AcDbCircle").G(10, "50.0").G(20, "10.0");
  W.G(40, "2");
  W.G(0, "ARC").G(5, "A5").G(100, "AcDbEntity").G(8, "PIPES").G(100, "AcDbCircle").G(10, "20.0").G(20, "30.0");
  W.G(40, "4.0").G(100, "AcDbArc").G(50, "10.0").G(51, "80.0");
  W.G(0, "LINE").G(5, "A6").G(100, "AcDbEntity").G(8, "WALLS").G(100, "AcDbLine");
  W.G(10, "0.0").G(20, "20.0").G(11, "10.0").G(21, "20.0");
  W.EndSection().Eof();
  TcdLoadNotes CleanNotes;
  const auto Clean = EntitiesByHandle(W.Text(), CleanNotes);
  ASSERT_EQ(Clean.size(), 6u);
  struct TCase {
    const char* Name;
    const char* Old;  // lines of the clean drawing ...
    const char* New;  // ... and the same with the strays among them
    Integer Strays;
    std::vector<std::string> MayLose;  // the objects the strays stand in
  } Cases[] = {
      {"a word for a flag, then SECTION before a coordinate", "70\n0\n10\n", "70\nStandard\n0\nSECTION\n10\n",
       2, {"A2"}},
      {"ENDSEC after a group of value 0, before the next entity", "73\n0\n0\nCIRCLE\n",
       "73\n0\nENDSEC\n0\nCIRCLE\n", 1, {"A3"}},
      {"two ends of a section after an object's start", "0\nARC\n", "0\nENDSEC\nENDSEC\nARC\n", 2, {"A5"}},
      {"a number between a count's code and its value, EOF after a flag", "90\n3\n70\n0\n10\n",
       "90\n3.5\n3\n70\n0\nEOF\n10\n", 2, {"A2"}},
      {"a number and ENDSEC round an object's name", "0\nTEXT\n5\n", "0\n  5\nTEXT\nENDSEC\n5\n", 2, {"A3"}},
      {"two numbers between a 0 and an object's name", "0\nTEXT\n", "0\n0\n10\nTEXT\n", 2, {"A2", "A3"}},
      {"SECTION and a number between a 0 and an object's name", "0\nLINE\n5\nA6\n",
       "0\nSECTION\n3.5\nLINE\n5\nA6\n", 2, {"A5", "A6"}},
      {"a 0 and ENDSEC after a subclass, before the next entity", "AcDbArc\n50\n10.0\n51\n80.0\n0\n",
       "AcDbArc\n50\n10.0\n51\n80.0\n0\nENDSEC\n0\n", 2, {"A5"}},
      {"ENDSEC for a justification, EOF after the last value", "72\n1\n100\nAcDbText\n73\n0\n",
       "72\nENDSEC\n1\n100\nAcDbText\n73\n0\nEOF\n", 2, {"A3"}},
      {"a 0 between a layer's code and its name, EOF after it", "8\nWALLS\n100\nAcDbLine\n10\n9.0",
       "8\n0\nWALLS\nEOF\n100\nAcDbLine\n10\n9.0", 2, {"A1"}},
      {"a 0 between a subclass's code and its mark, ENDSEC after it", "100\nAcDbLine\n10\n9.0",
       "100\n0\nAcDbLine\nENDSEC\n10\n9.0", 2, {"A1"}},
      {"a 0 between the section's start and its name's code, after the header's end",
       "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n", "0\nENDSEC\n0\nSECTION\n0\n2\nENTITIES\n", 1, {}},
      {"a stray word ending in a CR alone between two entities", "73\n0\n0\nCIRCLE\n",
       "73\n0\nTODO\r0\nCIRCLE\n", 1, {}},
      {"a stray 0 ending in a CR alone inside an entity", "72\n1\n", "72\n0\r1\n", 1, {"A3"}},
      // A radius of a whole number right before the next object: the "0"
      // and the number each could be the radius. The circle is left out,
      // never drawn with radius 0.
      {"a 0 between a radius's code and a whole radius", "40\n2\n0\nARC\n", "40\n0\n2\n0\nARC\n", 1, {"A4"}},
      // The 0 and the name after it read as an object's start only where
      // the first group after the name is a handle, or a layer is among the
      // first few: a stray 5 further on is no handle of a new object (the
      // line was kept at the origin).
      {"a 0 between a layer's code and its name, a 5 before a code further on",
       "8\nWALLS\n100\nAcDbLine\n10\n9.0\n20\n1.0\n11\n",
       "8\n0\nWALLS\n100\nAcDbLine\n10\n9.0\n20\n1.0\n  5\n11\n", 2, {"A1"}},
      {"a 0 between a layer's code and its name, a 5 after the line's subclass mark",
       "8\nWALLS\n100\nAcDbLine\n10\n9.0\n", "8\n0\nWALLS\n100\nAcDbLine\n5\n10\n9.0\n", 2, {"A1"}},
      {"a 0 between a layer's code and its name, a 5 before a coordinate further on",
       "8\nWALLS\n100\nAcDbLine\n10\n9.0\n20\n1.0\n", "8\n0\nWALLS\n100\nAcDbLine\n10\n9.0\n20\n5\n1.0\n", 2,
       {"A1"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::string Text = W.Text();
    const size_t At = Text.find(Case.Old);
    ASSERT_NE(At, std::string::npos);
    Text.replace(At, std::string(Case.Old).size(), Case.New);
    TcdLoadNotes Notes;
    const auto Read = EntitiesByHandle(Text, Notes);
    for (const auto& [Handle, Dump] : Read) EXPECT_EQ(Dump, Clean.contains(Handle) ? Clean.at(Handle) : "") << Handle;
    for (const auto& [Handle, Dump] : Clean) {
      if (Read.contains(Handle)) continue;
      EXPECT_NE(std::find(Case.MayLose.begin(), Case.MayLose.end(), Handle), Case.MayLose.end()) << "lost " << Handle;
    }
    const TcdLoadNote* Stray = Notes.Find(DxfNoteStrayLine);
    ASSERT_NE(Stray, nullptr);
    EXPECT_EQ(Stray->Count, Case.Strays);
    EXPECT_EQ(Notes.Find(DxfNoteDamagedStructure), nullptr);
    EXPECT_EQ(Notes.Find(DxfNoteTruncated), nullptr);
  }
}

// A long drawing with a stray line every few dozen lines (random words of
// the structure, names, numbers, "0"s): the read goes to the drawing's end;
// what it lost is at most the objects the strays stand in (a read that
// stopped would lose the rest), nothing is made or moved, and the extents
// stay within the clean ones.
TEST(DxfReader, DenseStraysNeverEndTheReadNorMakeAnything) {
  TDxfGroups W;
  W.Header("AC1015", "").BeginEntities();
  std::mt19937 Random(20261217);
  const auto Coordinate = [&] { return TDxfGroups::Num(static_cast<double>(Random() % 100000) / 100); };
  for (int K = 0; K < 300; ++K) {
    char Handle[16];
    std::snprintf(Handle, sizeof Handle, "%X", 0x100 + K);
    const std::string Layer = "PLAN_" + std::to_string(K % 5);
    switch (K % 4) {
      case 0:
        W.G(0, "LINE").G(5, Handle).G(330, "17").G(100, "AcDbEntity").G(8, Layer).G(100, "AcDbLine");
        W.G(10, Coordinate()).G(20, Coordinate()).G(30, "0.0").G(11, Coordinate()).G(21, Coordinate()).G(31, "0.0");
        break;
      case 1:
        W.G(0, "LWPOLYLINE").G(5, Handle).G(330, "17").G(100, "AcDbEntity").G(8, Layer).G(100, "AcDbPolyline");
        W.G(90, "3").G(70, "0");
        for (int V = 0; V < 3; ++V) W.G(10, Coordinate()).G(20, Coordinate());
        break;
      case 2:
        W.G(0, "ARC").G(5, Handle).G(330, "17").G(100, "AcDbEntity").G(8, Layer).G(100, "AcDbCircle");
        W.G(10, Coordinate()).G(20, Coordinate()).G(30, "0.0").G(40, "2.5").G(100, "AcDbArc").G(50, "10.0");
        W.G(51, "80.0");
        break;
      default:
        W.G(0, "TEXT").G(5, Handle).G(330, "17").G(100, "AcDbEntity").G(8, Layer).G(100, "AcDbText");
        W.G(10, Coordinate()).G(20, Coordinate()).G(30, "0.0").G(40, "1.5").G(1, "ST " + std::to_string(K));
        W.G(100, "AcDbText");
    }
  }
  W.EndSection().Eof();
  const std::vector<std::string> Lines = SplitString(W.Text(), "\n");
  std::string CleanExtents;
  TcdLoadNotes CleanNotes;
  const auto Clean = EntitiesByHandle(W.Text(), CleanNotes, &CleanExtents);
  ASSERT_EQ(Clean.size(), 300u);
  const size_t First = static_cast<size_t>(std::find(Lines.begin(), Lines.end(), "ENTITIES") - Lines.begin()) + 1;
  const std::vector<std::string> Words = {"0", "EOF", "ENDSEC", "SECTION", "TODO", "10", "  5", "Standard", "3.5",
                                          "ENDTAB"};
  for (const unsigned Seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(Seed);
    std::mt19937 Place(Seed);
    // One stray before about every 40th line of the entities; the object
    // whose lines hold it (by its handle) may be lost.
    std::map<size_t, std::string> Strays;
    std::set<std::string> Hosts;
    for (int K = 0; K < 200; ++K) {
      const size_t At = First + 1 + Place() % (Lines.size() - First - 6);
      if (Strays.contains(At)) continue;
      Strays[At] = Words[Place() % Words.size()];
      for (size_t J = At; J-- > First;)
        if (Lines[J] == "0" && (J - First) % 2 == 0) {
          Hosts.insert(Lines[J + 3]);
          break;
        }
    }
    std::string Text;
    for (size_t K = 0; K < Lines.size(); ++K) {
      if (Strays.contains(K)) Text += Strays[K] + "\n";
      if (K + 1 < Lines.size() || !Lines[K].empty()) Text += Lines[K] + "\n";
    }
    std::string Extents;
    TcdLoadNotes Notes;
    const auto Damaged = EntitiesByHandle(Text, Notes, &Extents);
    for (const auto& [Handle, Dump] : Damaged)
      EXPECT_EQ(Dump, Clean.contains(Handle) ? Clean.at(Handle) : "") << "made or moved " << Handle;
    Integer Lost = 0;
    for (const auto& [Handle, Dump] : Clean)
      if (!Damaged.contains(Handle)) {
        ++Lost;
        EXPECT_TRUE(Hosts.contains(Handle)) << "lost " << Handle << ", which holds no stray";
      }
    EXPECT_LE(Lost, static_cast<Integer>(Hosts.size()));
    EXPECT_EQ(Notes.Find(DxfNoteDamagedStructure), nullptr);
    // The extents hold no more than the clean ones.
    std::istringstream A(CleanExtents.substr(2)), B(Extents.substr(2));
    double Lo[6], Hi[6];
    for (int K = 0; K < 6; ++K) A >> Hi[K], B >> Lo[K];
    for (int K = 0; K < 3; ++K) {
      EXPECT_GE(Lo[K], Hi[K] - 1e-9);
      EXPECT_LE(Lo[K + 3], Hi[K + 3] + 1e-9);
    }
    // Each stray counted once: a run of them a line apart may be counted
    // with a line of the object between them, never more than that.
    const TcdLoadNote* Stray = Notes.Find(DxfNoteStrayLine);
    ASSERT_NE(Stray, nullptr);
    EXPECT_GE(Stray->Count, static_cast<Integer>(Strays.size()) * 9 / 10);
    EXPECT_LE(Stray->Count, static_cast<Integer>(Strays.size()) * 11 / 10);
  }
}

// One stray line anywhere among a drawing's entities (a writer's leftover
// word, a structure word, a number that reads as a group code, a "0") never
// makes an object the clean drawing lacks nor moves one: the drawing read is
// the clean one's, but for at most the object the line stands in, which is
// then counted; and the line is named at its own place, or where the lines
// cannot tell it from its neighbour (layer "40" and a stray "0", or layer
// "0" and a stray "40": the note names a line whose leaving out pairs every
// group as well). Copies of a small drawing, each with one line of a random
// kind at a random place.
TEST(DxfReader, OneStrayLineAnywhereChangesNothingElse) {
  TDxfGroups W;
  W.Header("AC1015", "").BeginEntities();
  const auto Common = [&](const char* Kind, const char* Handle, const char* Layer, const char* Class) {
    W.G(0, Kind).G(5, Handle).G(330, "17").G(100, "AcDbEntity").G(8, Layer).G(100, Class);
  };
  Common("LINE", "A1", "0", "AcDbLine");
  W.G(10, "9.0").G(20, "1.0").G(30, "0.0").G(11, "14.0").G(21, "3.0").G(31, "0.0");
  Common("CIRCLE", "A2", "0", "AcDbCircle");
  W.G(10, "50.0").G(20, "10.0").G(30, "0.0").G(40, "2.5");
  Common("ARC", "A3", "PIPES", "AcDbCircle");
  W.G(10, "20.0").G(20, "30.0").G(30, "0.0").G(40, "4.0").G(100, "AcDbArc").G(50, "10.0").G(51, "80.0");
  Common("TEXT", "A4", "0", "AcDbText");
  W.G(10, "1.0").G(20, "2.0").G(30, "0.0").G(40, "2.5").G(1, "km 0").G(100, "AcDbText");
  Common("LWPOLYLINE", "A5", "0", "AcDbPolyline");
  W.G(90, "3").G(70, "0").G(10, "0.0").G(20, "0.0").G(10, "5.0").G(20, "5.0").G(10, "10.0").G(20, "0.0");
  Common("POINT", "A6", "0", "AcDbPoint");
  W.G(10, "7.0").G(20, "8.0").G(30, "0.0");
  Common("LINE", "A7", "WALLS", "AcDbLine");
  W.G(10, "0.0").G(20, "20.0").G(30, "0.0").G(11, "10.0").G(21, "20.0").G(31, "0.0").G(62, "3");
  W.EndSection().Eof();
  std::vector<std::string> Lines;
  for (size_t At = 0, End; (End = W.Text().find('\n', At)) != std::string::npos; At = End + 1)
    Lines.push_back(W.Text().substr(At, End - At));
  // The entities read, each as its dump (kind, layer, points, numbers,
  // texts) by handle.
  const auto Entities = [](const std::string& Text) {
    TcdDXFConverter C;
    LoadDxfText(C, Text);
    std::map<std::string, std::string> Out;
    std::string Handle;
    for (const std::string& Line : SplitString(DumpDxfDrawing(C), "\n")) {
      if (Line.rfind("C ", 0) == 0) break;
      if (Line.rfind("E ", 0) == 0) Handle = Line.substr(2, Line.find(' ', 2) - 2);
      if (Out.contains(Handle) && Line.rfind("E ", 0) == 0) Handle += "+";  // a second of one handle
      Out[Handle] += Line + "\n";
    }
    return std::make_pair(Out, C.LoadNotes());
  };
  const auto [Clean, CleanNotes] = Entities(W.Text());
  ASSERT_EQ(Clean.size(), 7u);
  ASSERT_EQ(CleanNotes.Find(DxfNoteStrayLine), nullptr);
  ASSERT_EQ(CleanNotes.Find(DxfNoteCutObject), nullptr);
  const size_t First = static_cast<size_t>(std::find(Lines.begin(), Lines.end(), "ENTITIES") - Lines.begin()) + 1;
  const size_t Last = Lines.size() - 4;  // the "0" of ENDSEC
  ASSERT_EQ(Lines[Last + 1], "ENDSEC");
  // The handle of the object whose lines hold line K (0-based).
  const auto ObjectAt = [&](size_t K) {
    for (size_t J = K + 1; J-- > First;)
      if (Lines[J] == "0" && J + 3 < Lines.size() && Lines[J + 2] == "5") return Lines[J + 3];
    return std::string();
  };
  // Whether the lines pair as group codes and their values from the
  // entities on: a name after 0, numbers after the codes of numbers, hex
  // digits after a handle's, a subclass after 100.
  const auto Paired = [&](const std::vector<std::string>& Text) {
    if (Text.size() % 2 != 0) return false;
    for (size_t K = First; K + 1 < Text.size(); K += 2) {
      const std::string Code = Text[K].substr(std::min(Text[K].find_first_not_of(' '), Text[K].size()));
      const std::string& V = Text[K + 1];
      if (Code.empty() || Code.find_first_not_of("0123456789") != std::string::npos) return false;
      const int C = std::stoi(Code);
      const bool Number = !V.empty() && V.find_first_not_of("-.0123456789") == std::string::npos;
      if (C == 0 && (V.empty() || V.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") != std::string::npos))
        return false;
      if (((C >= 10 && C <= 79) || C == 90) && !Number) return false;
      if ((C == 5 || C == 330) && V.find_first_not_of("0123456789ABCDEF") != std::string::npos) return false;
      if (C == 100 && V.rfind("AcDb", 0) != 0) return false;
    }
    return true;
  };
  const std::vector<std::string> Words = {"TODO", "NOTE", "EOF", "ENDSEC", "SECTION", "CIRCLE", "LINE", "SEQEND",
                                          "AcDbLine", "LT2,0.0534;", "x y", "ENTITIES", "0", "  0", "8", "10",
                                          "20", "40", "62", "100", "5", "999", "-100", "1001", "2.0", "-3.5"};
  std::mt19937 Random(20261217);
  Integer Faults = 0;
  for (int Copy = 0; Copy < 400 && Faults < 10; ++Copy) {
    const size_t At = First + Random() % (Last + 1 - First);  // the stray comes before line At
    std::string Stray = Words[Random() % Words.size()];
    if (Random() % 4 == 0) Stray = std::to_string(static_cast<int>(Random() % 1300) - 200);
    std::string Text;
    for (size_t K = 0; K < Lines.size(); ++K) {
      if (K == At) Text += Stray + "\n";
      Text += Lines[K] + "\n";
    }
    const auto [Read, Notes] = Entities(Text);
    const std::string Host = ObjectAt(At - 1);
    std::string Fault;
    // A number line right before an object's start may be the value of the
    // last group of the object it ends, the value line before it the stray
    // one ("62", "3", "40", "0", "LINE"): the lines cannot tell, and the
    // object is read with either.
    const auto IsNumber = [](const std::string& V) {
      return !V.empty() && V.find_first_not_of("-.0123456789 ") == std::string::npos;
    };
    const bool NumberBeforeStart =
        IsNumber(Stray) && (Lines[At] == "0" || (IsNumber(Lines[At]) && At + 1 < Lines.size() && Lines[At + 1] == "0"));
    for (const auto& [Handle, Dump] : Read)
      if (!Clean.contains(Handle) || (Clean.at(Handle) != Dump && !(NumberBeforeStart && Handle == Host)))
        Fault += "read: " + Dump;
    Integer Lost = 0;
    for (const auto& [Handle, Dump] : Clean)
      if (!Read.contains(Handle)) {
        ++Lost;
        if (Handle != Host) Fault += "lost " + Handle + " (the stray stands in " + Host + ")\n";
      }
    const TcdLoadNote* Named = Notes.Find(DxfNoteStrayLine);
    const TcdLoadNote* Cut = Notes.Find(DxfNoteCutObject);
    const size_t NamedAt = Named ? static_cast<size_t>(Named->FirstPlace) : 0;
    if (NamedAt != At + 1) {
      std::vector<std::string> Left(Lines);
      Left.insert(Left.begin() + static_cast<std::ptrdiff_t>(At), Stray);
      if (NamedAt > 0 && NamedAt <= Left.size()) Left.erase(Left.begin() + static_cast<std::ptrdiff_t>(NamedAt - 1));
      if (NamedAt == 0 || !Paired(Left)) Fault += "named at line " + std::to_string(NamedAt) + "\n";
    }
    if ((Cut ? Cut->Count : 0) != Lost) Fault += "cut " + std::to_string(Cut ? Cut->Count : 0) + "\n";
    if (Fault.empty()) continue;
    ++Faults;
    ADD_FAILURE() << "\"" << Stray << "\" on line " << At + 1 << ", before \"" << Lines[At] << "\":\n" << Fault;
  }
}

// A font the drawing's folders lack is noted only where a text shows in
// it: a style no text takes (the STANDARD style with "txt") says nothing.
TEST(DxfReader, AMissingFontIsNotedOnlyWhereATextUsesItsStyle) {
  auto Drawing = [](const char* TextStyle) {
    TDxfGroups W;
    W.Header("AC1015", "").G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "STYLE");
    W.G(0, "STYLE").G(2, "STANDARD").G(70, "0").G(40, "0").G(41, "1").G(3, "txt");
    W.G(0, "STYLE").G(2, "LABELS").G(70, "0").G(40, "0").G(41, "1").G(3, "nofont-anywhere.shx");
    W.G(0, "ENDTAB").G(0, "ENDSEC").BeginEntities().Line("1", "0", 0, 0, 1, 1);
    if (TextStyle) W.G(0, "TEXT").G(8, "0").G(10, "0").G(20, "0").G(40, "1").G(1, "A1").G(7, TextStyle);
    return W.EndSection().Eof().Text();
  };
  TcdDXFConverter C;
  LoadDxfText(C, Drawing(nullptr));
  EXPECT_EQ(C.LoadNotes().Find(CADNoteMissingFont), nullptr);
  TcdDXFConverter D;
  LoadDxfText(D, Drawing("LABELS"));
  const TcdLoadNote* N = D.LoadNotes().Find(CADNoteMissingFont);
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->FirstName, "nofont-anywhere.shx");
  EXPECT_EQ(N->Count, 1);
}

// A style's TrueType file that neither the drawing's folders nor this
// machine's fonts hold is noted as a stroke font is; a file of a face the
// machine knows is not, nor one no text uses.
TEST(DxfReader, AMissingTrueTypeFileIsNotedAsAFontNotFound) {
  const struct {
    const char* File;
    const char* Entity;
    bool Noted;
  } Cases[] = {
      {"nofont-anywhere.ttf", "TEXT", true},
      {"C:\\Fonts\\NoFont-Anywhere.TTF", "MTEXT", true},
      {"nofont-anywhere.ttf", nullptr, false},
      {"arial.ttf", "TEXT", false},
      {"ARIALBD.TTF", "MTEXT", false},
  };
  for (const auto& Case : Cases) {
    TDxfGroups W;
    W.Header("AC1015", "").G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "STYLE");
    W.G(0, "STYLE").G(2, "STANDARD").G(70, "0").G(40, "0").G(41, "1").G(3, "arial.ttf");
    W.G(0, "STYLE").G(2, "LABELS").G(70, "0").G(40, "0").G(41, "1").G(3, Case.File);
    W.G(0, "ENDTAB").G(0, "ENDSEC").BeginEntities().Line("1", "0", 0, 0, 1, 1);
    if (Case.Entity) W.G(0, Case.Entity).G(8, "0").G(10, "0").G(20, "0").G(40, "1").G(1, "A1").G(7, "LABELS");
    W.EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    const TcdLoadNote* N = C.LoadNotes().Find(CADNoteMissingFont);
    ASSERT_EQ(N != nullptr, Case.Noted) << Case.File;
    if (!N) continue;
    EXPECT_TRUE(SameText(N->FirstName, "nofont-anywhere.ttf")) << N->FirstName;
    EXPECT_EQ(N->Count, 1);
  }
}

TEST(DxfReader, StoppedLoadEndsWithANote) {
  TDxfGroups W;
  W.BeginEntities();
  for (int I = 0; I < 50; ++I) W.Line(std::to_string(I + 1), "0", I, 0, I, 1);
  W.EndSection().Eof();
  TcdDXFConverter C;
  int Objects = 0;
  C.OnObjectRead = [&Objects](TcdDXFConverter* Conv) {
    if (++Objects == 10) Conv->BeginReading();
  };
  LoadDxfText(C, W.Text());
  EXPECT_LT(Model(C)->CountChildEntities(), 50);
  EXPECT_NE(C.LoadNotes().Find(DxfNoteStopped), nullptr);
}

// A file read in pieces of any size reads as the whole text in memory: a
// line, or its "\r\n", split between two pieces, a value longer than a
// piece, a file cut short, a load stopped at the tenth object. The progress
// counts the file's bytes.
TEST(DxfReader, ReadingInPiecesReadsAsTheWholeText) {
  TDxfGroups Long;
  Long.Header("AC1015", "ANSI_1252").BeginEntities();
  for (int I = 0; I < 40; ++I) Long.Line(std::to_string(I + 1), "L" + std::to_string(I % 3), I, 0.5, I + 1e-7, 7);
  Long.G(0, "TEXT").G(8, "0").G(10, "1").G(20, "2").G(40, "1").G(1, std::string(5000, 'x'));
  Long.EndSection().Eof();
  TDxfGroups Cut;
  Cut.Header("AC1015", "").BeginEntities().Line("1", "0", 0, 0, 1, 1).G(0, "LINE").G(10, "5");
  // Stray lines: one skipped, one where the pairs do not come again (the
  // look ahead goes over the pieces' seams).
  TDxfGroups Stray;
  Stray.Header("AC1015", "").BeginEntities().G(0, "POLYLINE").G(66, "1").G(0, "SEQEND").Raw("LT;\n");
  Stray.Line("1", "0", 0, 0, 1, 1).Raw("LT;\n20\n0\n0\n5\n").Line("2", "0", 0, 0, 2, 2).Raw("62\n");
  Stray.G(0, "LINE").G(5, "3").Raw("  0\n").G(8, "0").G(10, "1.0").G(20, "1.0").Raw("LT;\nLT;\n");
  Stray.Line("4", "0", 0, 0, 4, 4).G(0, "CIRCLE").G(8, "0").G(10, "1.0").Raw("10\n").G(20, "2.0").G(40, "1.0");
  Stray.EndSection().Eof();
  struct TCase {
    const char* Name;
    std::string Text;
    bool Stop;
  };
  const TCase Cases[] = {
      {"lf", Long.Text(), false},
      {"crlf", Long.WithLineEnds("\r\n"), false},
      {"cr", Long.WithLineEnds("\r"), false},
      {"bom and blank lines", "\xEF\xBB\xBF\n\n" + Long.WithLineEnds("\r\n"), false},
      {"cut short", Cut.Text(), false},
      {"stopped", Long.WithLineEnds("\r\n"), true},
      {"stray lines", Stray.Text(), false},
      {"stray lines, crlf", Stray.WithLineEnds("\r\n"), false},
  };
  auto StopAtTenth = [](TcdDXFConverter& C) {
    auto Objects = std::make_shared<int>(0);
    C.OnObjectRead = [Objects](TcdDXFConverter* Conv) {
      if (++*Objects == 10) Conv->BeginReading();
    };
  };
  auto Described = [](TcdDXFConverter& C) {
    std::string Notes;
    for (const auto& Note : C.LoadNotes().Items()) Notes += Note.Kind + " " + std::to_string(Note.Count) + "\n";
    return DumpDxfDrawing(C) + Notes;
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TcdDXFConverter Whole;
    if (Case.Stop) StopAtTenth(Whole);
    LoadDxfText(Whole, Case.Text);
    const std::string Expected = Described(Whole);
    ASSERT_GT(Model(Whole)->CountChildEntities(), 0);
    for (const size_t Piece : {1, 2, 3, 7, 64, 1000, 1 << 20}) {
      SCOPED_TRACE(Piece);
      TMemoryStream Stream;
      Stream.WriteBuffer(Case.Text.data(), static_cast<Int64>(Case.Text.size()));
      Stream.SetPosition(0);
      TcdDXFConverter C;
      if (Case.Stop) StopAtTenth(C);
      Int64 Total = 0;
      C.OnReadingStarted = [&Total](TcdDXFConverter* Conv) { Total = Conv->ProgressTotal(); };
      {
        TcdDXFLoad Read(&C);
        TdxfReader Reader(&C);
        Reader.SetPieceSource(&Stream, Piece);
        Reader.ReadAll();
      }
      C.PrepareViewAndLayouts();
      EXPECT_EQ(Total, static_cast<Int64>(Case.Text.size()));
      const std::string Got = Described(C);
      const size_t Differs = std::mismatch(Got.begin(), Got.end(), Expected.begin(), Expected.end()).first - Got.begin();
      EXPECT_TRUE(Got == Expected) << "differs at " << Differs << ": " << Got.substr(Differs > 40 ? Differs - 40 : 0, 120);
    }
  }
}

// Values as the reader converts them, through a circle's radius (a
// coordinate that is no finite number leaves its entity out: below).
TEST(DxfReader, ValuesConvertLeniently) {
  struct TCase {
    const char* Text;
    double X;
  };
  // A word where the number belongs ("letters") is a stray line: below.
  const TCase Cases[] = {{"1.5e3", 1500},      {"3.2.1", 3.2}, {"1e400", 0}, {"-1e400", 0}, {"  -7.25  ", -7.25},
                         {"+4", 4},            {"inf", 0},     {"nan", 0},   {".5", 0.5},  {"", 0},
                         {"12abc", 12}};
  for (const TCase& Case : Cases) {
    TDxfGroups W;
    W.BeginEntities().G(0, "CIRCLE").G(40, Case.Text).EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    auto* Circle = Nth<TcdDXFCircle>(C, 0);
    ASSERT_NE(Circle, nullptr) << Case.Text;
    EXPECT_DOUBLE_EQ(Circle->Radius(), Case.X) << Case.Text;
  }
  {
    // A word where a real belongs, the groups about it in step, is a bad
    // value of its group: ignored and named, no stray line.
    TDxfGroups W;
    W.BeginEntities().G(0, "CIRCLE").G(40, "letters").G(0, "CIRCLE").G(40, "2").EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    ASSERT_EQ(Model(C)->Children().size(), 2u);
    EXPECT_EQ(Nth<TcdDXFCircle>(C, 0)->Radius(), 0);
    EXPECT_EQ(Nth<TcdDXFCircle>(C, 1)->Radius(), 2);
    EXPECT_EQ(C.LoadNotes().Find(DxfNoteCutObject), nullptr);
    EXPECT_EQ(C.LoadNotes().Find(DxfNoteStrayLine), nullptr);
    ASSERT_NE(C.LoadNotes().Find(DxfNoteBadValue), nullptr);
    EXPECT_EQ(C.LoadNotes().Find(DxfNoteBadValue)->FirstName, "line 8: group 40");
  }
  struct THandle {
    const char* Text;
    Integer Handle;
  };
  for (const THandle& H : {THandle{"1F", 31}, THandle{"", -1}, THandle{"XYZ", -1}, THandle{"ff", 255}}) {
    TDxfGroups W;
    W.BeginEntities().G(0, "LINE").G(5, H.Text).EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    EXPECT_EQ(Nth<TcdDXFLine>(C, 0)->GetEntityHandle(), H.Handle) << H.Text;
  }
  // Integers: trimmed; not a number gives 0; codes that are no number
  // start a new object.
  TDxfGroups W;
  W.BeginEntities().G(0, "POLYLINE").G(66, "1").G(70, " 12 ").G(0, "SEQEND");
  W.G(0, "POLYLINE").G(66, "1").G(70, "x1").G(0, "SEQEND");
  W.EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  EXPECT_EQ(Nth<TcdDXFPolyline>(C, 0)->Flags(), 12);
  EXPECT_EQ(Nth<TcdDXFPolyline>(C, 1)->Flags(), 0);
  struct TInteger {
    const char* Text;
    Integer Value;
  };
  const TInteger Integers[] = {{"7", 7},          {"  007", 7},      {"123456789", 123456789}, {"1234567890", 1234567890},
                               {"99999999999", 0}, {"-5", -5},        {"+5", 5},                {"\t3", 3},
                               {"3 x", 0},         {"3.5", 0},        {" ", 0},                 {"0x10", 0},
                               {"2147483647", 2147483647}, {"2147483648", 0}};
  for (const TInteger& Case : Integers) {
    TDxfGroups V;
    V.BeginEntities().G(0, "POLYLINE").G(66, "1").G(70, Case.Text).G(0, "SEQEND").EndSection().Eof();
    TcdDXFConverter D;
    LoadDxfText(D, V.Text());
    ASSERT_NE(Nth<TcdDXFPolyline>(D, 0), nullptr) << Case.Text;
    EXPECT_EQ(Nth<TcdDXFPolyline>(D, 0)->Flags(), Case.Value) << Case.Text;
  }
}


// An entity with a coordinate that is no finite number (an infinity, a NaN,
// a number beyond a double) would stand at the origin instead: it is left
// out and counted, whatever its kind; other values stay lenient.
TEST(DxfReader, EntitiesWithCoordinatesThatAreNoNumbersAreLeftOutAndNoted) {
  struct TCase {
    const char* Name;
    std::function<void(TDxfGroups&)> Write;
  };
  const TCase Cases[] = {
      {"LINE", [](TDxfGroups& W) { W.G(0, "LINE").G(10, "nan").G(11, "5"); }},
      {"LINE", [](TDxfGroups& W) { W.G(0, "LINE").G(21, "-inf").G(11, "5"); }},
      {"LINE", [](TDxfGroups& W) { W.G(0, "LINE").G(31, "1e400").G(11, "5"); }},
      {"LINE", [](TDxfGroups& W) { W.G(0, "LINE").G(10, "-1.#IND").G(11, "5"); }},
      {"POINT", [](TDxfGroups& W) { W.G(0, "POINT").G(20, "INF"); }},
      {"CIRCLE", [](TDxfGroups& W) { W.G(0, "CIRCLE").G(10, "NaN").G(40, "2"); }},
      {"ARC", [](TDxfGroups& W) { W.G(0, "ARC").G(20, "1E+999").G(40, "2").G(51, "90"); }},
      {"POLYLINE",
       [](TDxfGroups& W) { W.G(0, "LWPOLYLINE").G(90, "2").G(10, "0").G(20, "0").G(10, "nan").G(20, "1"); }},
      {"SPLINE", [](TDxfGroups& W) {
         W.G(0, "SPLINE").G(70, "8").G(71, "3").G(10, "0").G(20, "0").G(10, "1").G(20, "inf").G(10, "2");
         W.G(10, "3");
       }},
      {"TEXT", [](TDxfGroups& W) { W.G(0, "TEXT").G(10, "nan").G(40, "1").G(1, "A"); }},
      {"INSERT", [](TDxfGroups& W) { W.G(0, "INSERT").G(2, "NONE").G(10, "1e999"); }},
  };
  for (const TCase& Case : Cases) {
    TDxfGroups W;
    W.BeginEntities();
    Case.Write(W);
    W.Line("7", "0", 0, 0, 1, 1).EndSection().Eof();
    TcdDXFConverter C;
    LoadDxfText(C, W.Text());
    SCOPED_TRACE(W.Text());
    ASSERT_EQ(Model(C)->CountChildEntities(), 1);
    EXPECT_NE(Nth<TcdDXFLine>(C, 0), nullptr);
    const TcdLoadNote* Note = C.LoadNotes().Find(DxfNoteNonFiniteCoordinate);
    ASSERT_NE(Note, nullptr);
    EXPECT_EQ(Note->Count, 1);
    EXPECT_EQ(Note->FirstName, Case.Name);
    EXPECT_EQ(Note->FirstPlace, 6);  // the line of the object's name
  }
  // A vertex of an old-style polyline goes alone; a value too small to keep
  // is 0 and no fault.
  TDxfGroups W;
  W.BeginEntities().G(0, "POLYLINE").G(66, "1");
  W.G(0, "VERTEX").G(10, "0").G(0, "VERTEX").G(10, "nan").G(0, "VERTEX").G(10, "2").G(20, "1e-400");
  W.G(0, "SEQEND").EndSection().Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  auto* Polyline = Nth<TcdDXFPolyline>(C, 0);
  ASSERT_NE(Polyline, nullptr);
  ASSERT_EQ(Polyline->VertexCount(), 2);
  EXPECT_DOUBLE_EQ(Polyline->VertexAt(1)->Point().x, 2);
  EXPECT_DOUBLE_EQ(Polyline->VertexAt(1)->Point().y, 0);
  ASSERT_NE(C.LoadNotes().Find(DxfNoteNonFiniteCoordinate), nullptr);
  EXPECT_EQ(C.LoadNotes().Find(DxfNoteNonFiniteCoordinate)->FirstName, "VERTEX");
}
TEST(DxfReader, NamesAreFoundIgnoringCaseAndUnknownObjectsAreCounted) {
  EXPECT_EQ(DxfHandlerTableSize(), 48);  // the 46 names, TRACE and ARC_DIMENSION
  TDxfGroups W;
  W.BeginEntities().G(0, "line").G(0, "Line").G(0, "LINE");
  W.G(0, "WIPEOUT").G(66, "1").G(0, "VERTEX").G(10, "1").G(0, "VERTEX").G(10, "2");
  W.G(0, "HATCH").G(2, "SOLID").G(70, "1").G(0, "SEQEND");
  W.Line("9", "0", 0, 0, 1, 0);  // a SEQEND with no sequence open is lost alone: read
  W.Eof();
  TcdDXFConverter C;
  LoadDxfText(C, W.Text());
  // Four lines and the hatch: the vertices after the unknown object, which
  // no polyline takes, are dropped and counted, as are the lone SEQEND and
  // the section's end the EOF stands in place of.
  EXPECT_EQ(Model(C)->CountChildEntities(), 5);
  ASSERT_NE(C.LoadNotes().Find(DxfNoteDamagedStructure), nullptr);
  EXPECT_EQ(C.LoadNotes().Find(DxfNoteDamagedStructure)->Count, 4);
  const TcdLoadNote* Wipeout = C.LoadNotes().Find(std::string(DxfNoteUnknownObject) + ": WIPEOUT");
  ASSERT_NE(Wipeout, nullptr);
  EXPECT_EQ(Wipeout->Count, 1);
  EXPECT_EQ(C.LoadNotes().Find(std::string(DxfNoteUnknownObject) + ": HATCH"), nullptr);
}

TEST(DxfReader, CommentAndLineWeightAndColour) {
  TDxfGroups W;
  W.G(999, "first").BeginEntities();
  W.G(0, "LINE").G(370, "25").G(62, "1").G(999, "later");
  W.G(0, "LINE").G(370, "-2").G(60, "1");
  W.G(0, "LINE").EndSection().Eof();
  TcdDXFConverter C;
  C.Sections();
  {
    auto Stream = std::make_unique<TMemoryStream>();
    Stream->Write(W.Text().data(), static_cast<Int64>(W.Text().size()));
    KeepSourceStream(C, Stream.release(), true);
  }
  TdxfReader R(&C);
  R.ReadAll();
  EXPECT_EQ(R.Comment(), "later");
  EXPECT_DOUBLE_EQ(Nth<TcdDXFLine>(C, 0)->GetLineWeight(), 0.25);
  EXPECT_EQ(Nth<TcdDXFLine>(C, 0)->GetColorCode(), TcdDXFConverter::ColorFromIndex(1));
  EXPECT_DOUBLE_EQ(Nth<TcdDXFLine>(C, 1)->GetLineWeight(), -2);
  EXPECT_FALSE(Nth<TcdDXFLine>(C, 1)->GetVisibleFlag());
  EXPECT_DOUBLE_EQ(Nth<TcdDXFLine>(C, 2)->GetLineWeight(), -1);
  EXPECT_EQ(Nth<TcdDXFLine>(C, 2)->GetColorCode(), CADColorByLayer);
}

// --- Code pages -------------------------------------------------------------------------

TEST(DxfCodePages, NamesGivePages) {
  struct TCase {
    const char* Name;
    Integer Page;
  };
  for (const TCase& C : {TCase{"ANSI_1251", 1251}, TCase{"ansi_1252", 1252}, TCase{"DOS866", 866},
                         TCase{"ISO8859-1", 28591}, TCase{"ISO8859-15", 28605}, TCase{"ISO2022-7", 2022},
                         TCase{"UTF8", 0}, TCase{"ANSI_abc", 0}, TCase{"", 0}})
    EXPECT_EQ(CodePageFromName(C.Name), C.Page) << C.Name;
}

TEST(DxfCodePages, TablesConvertBytes) {
  WideString W;
  SingleByteToWide(1251, "\xC0\x98" "A\xFF", W);
  EXPECT_EQ(W, (WideString{0x0410, 0x0000, u'A', 0x044F}));
  SingleByteToWide(1252, "\x80\xE9", W);
  EXPECT_EQ(W, (WideString{0x20AC, 0x00E9}));
  SingleByteToWide(874, "\xA1", W);
  EXPECT_EQ(W, WideString{0x0E01});
  SingleByteToWide(932, "\xC0", W);
  EXPECT_TRUE(W.empty());
  // A drawing the reader fills reaches the tables, and falls back to the
  // platform for other pages.
  TcdDXFConverter C;
  TdxfReader Reader(&C);
  EXPECT_EQ(C.TextDecoder(), &DrawingTextDecoder());
  EXPECT_EQ(C.SingleByteToWide(1257, std::string("\xC0")), WideString{0x0104});
  EXPECT_EQ(C.SingleByteToWide(866, std::string("\x80")), WideString{0x0410});
}

}  // namespace
