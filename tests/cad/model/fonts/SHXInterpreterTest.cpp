// The shape interpreter, checked against geometry worked out here: moves,
// vectors, scale changes, the position stack, arcs, subshapes and their faults.
#include "tests/cad/model/fonts/SHXTestFonts.h"

#include <cmath>
#include <numbers>

using namespace SHXTest;

namespace {

constexpr double Pi = std::numbers::pi;

struct TPt {
  double x, y;
  int Pen;
};

struct TStroked {
  bool Ok = false;
  TcdSHXStrokePoints Points;
  double EndX = 0, EndY = 0;
};

// Strokes code 'G' of a one-glyph shape font from the origin.
TStroked StrokeProgram(const std::vector<uint8_t>& Bytes, bool Vertical = false) {
  auto Font = ShapeFont({{'G', "g", Bytes}});
  TStroked R;
  R.Ok = Font->StrokeGlyph('G', Vertical, false, false, 0, 0, R.EndX, R.EndY, R.Points);
  return R;
}

void ShxExpectPoints(const TcdSHXStrokePoints& Got, const std::vector<TPt>& Want, const char* What) {
  ASSERT_EQ(Got.size(), Want.size()) << What;
  for (size_t I = 0; I < Want.size(); ++I) {
    EXPECT_NEAR(Got[I].x, Want[I].x, 1e-12) << What << " point " << I;
    EXPECT_NEAR(Got[I].y, Want[I].y, 1e-12) << What << " point " << I;
    EXPECT_EQ(Got[I].PenDown, Want[I].Pen) << What << " point " << I;
  }
}

}  // namespace

TEST(SHXInterpreter, ProgramsGiveTheirPoints) {
  const struct {
    const char* What;
    std::vector<uint8_t> Bytes;
    bool Vertical;
    std::vector<TPt> Points;
  } Cases[] = {
      {"command 8 draws", B({8, 10, 0, 0}), false, {{0, 0, 0}, {10, 0, 1}}},
      {"pen up, vector 1 up", B({2, 0x14, 0}), false, {{0, 0, 0}, {0, 1, 0}}},
      {"vectors of the 16 directions, length 2",
       B({0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E,
          0x2F, 0}),
       false,
       {{0, 0, 0}, {2, 0, 1}, {4, 1, 1}, {6, 3, 1}, {7, 5, 1}, {7, 7, 1}, {6, 9, 1},
        {4, 11, 1}, {2, 12, 1}, {0, 12, 1}, {-2, 11, 1}, {-4, 9, 1}, {-5, 7, 1}, {-5, 5, 1},
        {-4, 3, 1}, {-2, 1, 1}, {0, 0, 1}}},
      {"command 9 until (0, 0)", B({9, 3, 4, 0xFE, 1, 0, 0, 8, 1, 1}), false,
       {{0, 0, 0}, {3, 4, 1}, {1, 5, 1}, {2, 6, 1}}},
      {"scale up by 4 then down by 3", B({4, 3, 8, 1, 1, 3, 3, 8, 2, 0}), false,
       {{0, 0, 0}, {3, 3, 1}, {5, 3, 1}}},
      {"scale down by 0 changes nothing", B({3, 0, 0x12}), false, {{0, 0, 0}, {1, 1, 1}}},
      {"scale up by 0 stops every move", B({4, 0, 0x12, 8, 5, 5}), false,
       {{0, 0, 0}, {0, 0, 1}, {0, 0, 1}}},
      {"push and pop", B({5, 8, 5, 0, 6, 8, 0, 3}), false,
       {{0, 0, 0}, {5, 0, 1}, {0, 0, 0}, {0, 3, 1}}},
      {"pen up and down", B({2, 8, 1, 0, 1, 8, 1, 0}), false, {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}}},
      {"command 14 skips the next command in horizontal text", B({14, 0x14, 0x10}), false,
       {{0, 0, 0}, {1, 0, 1}}},
      {"command 14 runs it in vertical text", B({14, 0x14, 0x10}), true,
       {{0, 0, 0}, {0, 1, 1}, {1, 1, 1}}},
      {"command 14 skips the operands of command 9", B({14, 9, 1, 1, 2, 2, 0, 0, 0x10}), false,
       {{0, 0, 0}, {1, 0, 1}}},
      // Slips found in real fonts are passed over.
      {"a pop on an empty stack and a fifth push",
       B({6, 5, 8, 1, 0, 5, 8, 1, 0, 5, 5, 8, 1, 0, 5, 8, 1, 0, 6, 6, 6, 6, 6}), false,
       {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}, {2, 0, 0}, {2, 0, 0}, {1, 0, 0},
        {0, 0, 0}}},
      {"operands past the end end the shape", B({0x10, 8, 3}), false, {{0, 0, 0}, {1, 0, 1}}},
      {"command 0 ends the shape", B({0x10, 0, 0x10}), false, {{0, 0, 0}, {1, 0, 1}}},
  };
  for (const auto& C : Cases) {
    const TStroked R = StrokeProgram(C.Bytes, C.Vertical);
    EXPECT_TRUE(R.Ok) << C.What;
    ShxExpectPoints(R.Points, C.Points, C.What);
    EXPECT_DOUBLE_EQ(R.EndX, C.Points.back().x) << C.What;
  }
}

TEST(SHXInterpreter, BulgeCommandsKeepTheirBulges) {
  const TStroked One = StrokeProgram(B({12, 10, 0, 127}));
  ASSERT_EQ(One.Points.size(), 2u);
  EXPECT_DOUBLE_EQ(One.Points[1].Bulge, 1.0);
  const TStroked Many = StrokeProgram(B({13, 10, 0, 127, 0, 10, 0xC1, 0, 0, 0x10}));
  ShxExpectPoints(Many.Points, {{0, 0, 0}, {10, 0, 1}, {10, 10, 1}, {11, 10, 1}}, "command 13");
  EXPECT_DOUBLE_EQ(Many.Points[1].Bulge, 1.0);
  EXPECT_DOUBLE_EQ(Many.Points[2].Bulge, -63.0 / 127.0);
  EXPECT_DOUBLE_EQ(Many.Points[3].Bulge, 0.0);
}

TEST(SHXInterpreter, OctantArcsEndOnTheirCircle) {
  // Radius 10 from a pen at (3, 4): the centre lies back along the start octant.
  for (int Octant : {0x01, 0x23, 0x47, 0x71, 0x81, 0xA3, 0xC7, 0xF5}) {
    const int S = (Octant >> 4) & 7, N = Octant & 15;
    const bool Clockwise = Octant & 0x80;
    const TStroked R = StrokeProgram(B({2, 8, 3, 4, 1, 10, 10, Octant}));
    ASSERT_TRUE(R.Ok);
    ASSERT_EQ(R.Points.size(), 3u) << Octant;
    const double CX = 3 - 10 * std::cos(S * Pi / 4), CY = 4 - 10 * std::sin(S * Pi / 4);
    const double EndAngle = (S + (Clockwise ? -N : N)) * Pi / 4;
    const TcdSHXStrokePoint& E = R.Points[2];
    EXPECT_NEAR(std::hypot(E.x - CX, E.y - CY), 10, 1e-12) << Octant;
    EXPECT_NEAR(E.x, CX + 10 * std::cos(EndAngle), 1e-12) << Octant;
    EXPECT_NEAR(E.y, CY + 10 * std::sin(EndAngle), 1e-12) << Octant;
    EXPECT_NEAR(E.Bulge, std::tan((Clockwise ? -N : N) * Pi / 4 / 4), 1e-12) << Octant;
    EXPECT_EQ(E.PenDown, 1);
  }
}

TEST(SHXInterpreter, WholeCirclesAreTwoHalfArcsBackToTheStart) {
  // 0 octants and 8 (whose single bulge would be infinite) draw the whole
  // circle; 9 and 12 (whose bulge would turn the arc round) draw it and go on
  // to their end.
  for (int Octant : {0x00, 0x08, 0x88, 0x30, 0x19, 0x8C}) {
    const int S = (Octant >> 4) & 7;
    const int N = (Octant & 15) == 0 ? 8 : Octant & 15;
    const double Sign = (Octant & 0x80) ? -1 : 1;
    const TStroked R = StrokeProgram(B({10, 5, Octant}));
    ASSERT_TRUE(R.Ok);
    ASSERT_EQ(R.Points.size(), N > 8 ? 4u : 3u) << Octant;
    const double CX = -5 * std::cos(S * Pi / 4), CY = -5 * std::sin(S * Pi / 4);
    EXPECT_NEAR(R.Points[1].x, 2 * CX, 1e-12) << Octant;  // opposite the start
    EXPECT_NEAR(R.Points[1].y, 2 * CY, 1e-12) << Octant;
    EXPECT_EQ(R.Points[1].Bulge, Sign);
    EXPECT_EQ(R.Points[2].Bulge, Sign);
    EXPECT_NEAR(R.Points[2].x, 0, 1e-12) << Octant;
    EXPECT_NEAR(R.Points[2].y, 0, 1e-12) << Octant;
    const double End = (S + Sign * N) * Pi / 4;
    EXPECT_NEAR(R.EndX, CX + 5 * std::cos(End), 1e-12) << Octant;
    EXPECT_NEAR(R.EndY, CY + 5 * std::sin(End), 1e-12) << Octant;
    if (N > 8) {
      EXPECT_NEAR(R.Points[3].Bulge, std::tan(Sign * (N - 8) * Pi / 16), 1e-12);
    }
  }
}

TEST(SHXInterpreter, FractionalArcsEndOnTheirCircle) {
  const struct {
    int StartOffset, EndOffset, Octant;
  } Cases[] = {{0, 0, 0x01}, {128, 0, 0x12}, {64, 200, 0x23}, {30, 90, 0x93}, {250, 10, 0xE4}};
  for (const auto& C : Cases) {
    const int S = (C.Octant >> 4) & 7, N = C.Octant & 15;
    const double Sign = (C.Octant & 0x80) ? -1 : 1;
    // Offsets are 256ths of an octant, rounded up to whole degrees; an end
    // offset of 0 covers the last octant whole.
    const double A0 = std::ceil(C.StartOffset * 45.0 / 256);
    const double A1 = C.EndOffset == 0 ? 45 : std::ceil(C.EndOffset * 45.0 / 256);
    const double Start = (S * 45 + Sign * A0) * Pi / 180;
    const double End = (S * 45 + Sign * ((N - 1) * 45 + A1)) * Pi / 180;
    // Radius 300: high byte 1, low byte 44.
    const TStroked R = StrokeProgram(B({11, C.StartOffset, C.EndOffset, 1, 44, C.Octant}));
    ASSERT_TRUE(R.Ok);
    ASSERT_EQ(R.Points.size(), 2u);
    const double CX = -300 * std::cos(Start), CY = -300 * std::sin(Start);
    EXPECT_NEAR(std::hypot(R.EndX - CX, R.EndY - CY), 300, 1e-12) << C.Octant;
    EXPECT_NEAR(R.EndX, CX + 300 * std::cos(End), 1e-12) << C.Octant;
    EXPECT_NEAR(R.EndY, CY + 300 * std::sin(End), 1e-12) << C.Octant;
    EXPECT_NEAR(R.Points[1].Bulge, std::tan((End - Start) / 4), 1e-12) << C.Octant;
  }
  // 8 octants from offset 0 to the end of the last: a whole turn, split.
  const TStroked Turn = StrokeProgram(B({11, 0, 0, 0, 20, 0x20}));
  ASSERT_EQ(Turn.Points.size(), 3u);
  EXPECT_NEAR(Turn.EndX, 0, 1e-12);
  EXPECT_NEAR(Turn.EndY, 0, 1e-12);
}

TEST(SHXInterpreter, GlyphBoxAndAdvance) {
  auto Font = ShapeFont({{'A', "a", B({8, 10, 0, 2, 8, 5, 7})},
                         {'C', "c", B({12, 0, 10, 127})},
                         {'E', "e", B({2, 8, 7, 0})}});
  TcdSHXStrokePoints P;
  double X = 0, Y = 0;
  ASSERT_TRUE(Font->StrokeGlyph('A', false, false, false, 0, 0, X, Y, P));
  const TcdSHXGlyphStrokes* A = Font->GlyphStrokes(Font->ShapeIndexOf('A', true), false);
  ASSERT_TRUE(A);
  EXPECT_DOUBLE_EQ(A->AdvanceX, 15);
  EXPECT_DOUBLE_EQ(A->AdvanceY, 7);
  // The pen-up move to (15, 7) is not in the box.
  EXPECT_DOUBLE_EQ(A->Box.MinX, 0);
  EXPECT_DOUBLE_EQ(A->Box.MaxX, 10);
  EXPECT_DOUBLE_EQ(A->Box.MinY, 0);
  EXPECT_DOUBLE_EQ(A->Box.MaxY, 0);
  // A half circle counter-clockwise from (0, 0) to (0, 10) bulges to the
  // right; the box follows the arc at fifths of its sweep.
  ASSERT_TRUE(Font->StrokeGlyph('C', false, false, false, 0, 0, X, Y, P));
  const TcdSHXGlyphStrokes* C = Font->GlyphStrokes(Font->ShapeIndexOf('C', true), false);
  EXPECT_NEAR(C->Box.MaxX, 5 * std::cos(18 * Pi / 180), 1e-12);
  EXPECT_NEAR(C->Box.MinX, 0, 1e-12);
  EXPECT_NEAR(C->Box.MaxY, 10, 1e-12);
  // Nothing drawn: an empty box of zeros, the advance still counts.
  ASSERT_TRUE(Font->StrokeGlyph('E', false, false, false, 0, 0, X, Y, P));
  const TcdSHXGlyphStrokes* E = Font->GlyphStrokes(Font->ShapeIndexOf('E', true), false);
  EXPECT_EQ(E->Box.MinX, 0);
  EXPECT_EQ(E->Box.MaxX, 0);
  EXPECT_EQ(E->Box.MaxY, 0);
  EXPECT_EQ(E->AdvanceX, 7);
}

TEST(SHXInterpreter, StrokedGlyphsArePlacedAtThePen) {
  auto Font = ShapeFont(Letters());
  TcdSHXStrokePoints P;
  double X = 0, Y = 0, Scale = 2;
  double PenX = 100, PenY = 50;
  ASSERT_TRUE(Font->StrokeShape('A', PenX, PenY, Scale, false, P));
  ShxExpectPoints(P, {{100, 50, 0}, {110, 70, 1}, {120, 50, 1}}, "A at scale 2");
  EXPECT_EQ(PenX, 120);
  EXPECT_EQ(Scale, 2);
  // Underline and overline run under the advance, shifted left by 15 % of it.
  P.clear();
  ASSERT_TRUE(Font->StrokeGlyph('A', false, true, true, 20, 0, X, Y, P));
  ASSERT_EQ(P.size(), 7u);
  ShxExpectPoints(TcdSHXStrokePoints(P.begin() + 3, P.end()), {{18.5, -2, 0}, {28.5, -2, 1}, {18.5, 12, 0}, {28.5, 12, 1}},
               "underline and overline");
  // Scaled about the start point.
  P.clear();
  ASSERT_TRUE(Font->StrokeGlyphScaled('A', false, false, false, 1, 1, X, Y, P, 0.5));
  ShxExpectPoints(P, {{1, 1, 0}, {3.5, 6, 1}, {6, 1, 1}}, "A at half size");
  EXPECT_EQ(X, 6);
}

TEST(SHXInterpreter, SubshapesAndScaleCommandsMoveThePenAsTheyDraw) {
  auto Font = ShapeFont({{'A', "a", B({8, 10, 0})},
                         // A at twice the size, then a unit step at scale 1.
                         {'B', "b", B({4, 2, 7, 'A', 3, 2, 8, 1, 0})},
                         // Leaves its scale at 2: its advance is what it drew.
                         {'C', "c", B({4, 2, 8, 10, 0})}});
  TcdSHXStrokePoints P;
  double X = 0, Y = 0;
  ASSERT_TRUE(Font->StrokeGlyph('B', false, false, false, 0, 0, X, Y, P));
  ShxExpectPoints(P, {{0, 0, 0}, {0, 0, 0}, {20, 0, 1}, {21, 0, 1}}, "B");
  EXPECT_EQ(X, 21);
  P.clear();
  ASSERT_TRUE(Font->StrokeGlyph('C', false, false, false, 0, 0, X, Y, P));
  EXPECT_EQ(P.back().x, 20);
  EXPECT_EQ(X, 20);
}

TEST(SHXInterpreter, GlyphsCallingThemselvesFailAlone) {
  auto Font = ShapeFont({{'A', "a", B({0x10, 7, 'B'})},
                         {'B', "b", B({0x10, 7, 'A'})},
                         {'C', "c", B({0x10, 7, 'C'})},
                         {'D', "d", B({7, 'E', 7, 'E', 7, 'E'})},
                         {'E', "e", B({0x10})},
                         {'F', "f", B({0x10, 7, 'Z'})}});
  TcdSHXStrokePoints P;
  double X = 5, Y = 5;
  for (Word Code : {'A', 'B', 'C', 'F'}) {
    EXPECT_FALSE(Font->StrokeGlyph(Code, false, false, false, 0, 0, X, Y, P)) << char(Code);
    EXPECT_EQ(X, 5);
  }
  // A glyph used three times is fine, and the others still draw.
  P.clear();
  ASSERT_TRUE(Font->StrokeGlyph('D', false, false, false, 0, 0, X, Y, P));
  EXPECT_EQ(X, 3);
  EXPECT_TRUE(Font->StrokeGlyph('E', false, false, false, 0, 0, X, Y, P));
  // Failing again gives the same answer (the definitions are read again).
  EXPECT_FALSE(Font->StrokeGlyph('A', false, false, false, 0, 0, X, Y, P));
  // Interpreted directly, a glyph calling itself fails without its
  // definition being read again under the interpreter.
  const Integer C = Font->ShapeIndexOf('C', true);
  ASSERT_TRUE(Font->LoadShapeBytes(C));
  double Scale = 1;
  X = Y = 0;
  TcdSHXStrokePoints Q;
  EXPECT_FALSE(Font->InterpretShape(C, X, Y, Scale, false, Q));
  EXPECT_EQ(X, 1);
}

TEST(SHXInterpreter, NestingIsLimited) {
  // Glyph 1 calls 2, which calls 3, ... up to 30, a unit vector.
  std::vector<TShape> Chain;
  for (int Code = 1; Code < 30; ++Code) Chain.push_back({static_cast<uint16_t>(Code), "n", B({7, Code + 1})});
  Chain.push_back({30, "leaf", B({0x10})});
  auto Font = ShapeFont(Chain);
  TcdSHXStrokePoints P;
  double X = 0, Y = 0;
  EXPECT_FALSE(Font->StrokeGlyph(1, false, false, false, 0, 0, X, Y, P));
  EXPECT_TRUE(Font->StrokeGlyph(20, false, false, false, 0, 0, X, Y, P));
  EXPECT_EQ(X, 1);
  // With the deeper glyphs cached, the chains above them are short enough.
  EXPECT_TRUE(Font->StrokeGlyph(10, false, false, false, 0, 0, X, Y, P));
  EXPECT_TRUE(Font->StrokeGlyph(1, false, false, false, 0, 0, X, Y, P));
}

TEST(SHXInterpreter, GlyphsOfEndlessOutputFail) {
  // Each level draws the one below it 120 times: 120^4 points.
  std::vector<TShape> Shapes;
  for (int Code = 1; Code <= 4; ++Code) {
    std::vector<uint8_t> Bytes;
    for (int I = 0; I < 120; ++I) Bytes.insert(Bytes.end(), {7, static_cast<uint8_t>(Code + 1)});
    Shapes.push_back({static_cast<uint16_t>(Code), "x", Bytes});
  }
  Shapes.push_back({5, "leaf", B({0x10})});
  auto Font = ShapeFont(Shapes);
  TcdSHXStrokePoints P;
  double X = 0, Y = 0;
  EXPECT_FALSE(Font->StrokeGlyph(1, false, false, false, 0, 0, X, Y, P));
  EXPECT_TRUE(Font->StrokeGlyph(3, false, false, false, 0, 0, X, Y, P));
}

TEST(SHXInterpreter, DirectionsAreCachedApart) {
  // Horizontal advance (1, 0), vertical advance (1, -2): each direction keeps its own.
  auto Font = ShapeFont({{'V', "v", B({14, 8, 0, 0xFE, 0x10})}});
  TcdSHXStrokePoints P;
  double X = 0, Y = 0;
  ASSERT_TRUE(Font->StrokeGlyph('V', false, false, false, 0, 0, X, Y, P));
  ASSERT_TRUE(Font->StrokeGlyph('V', true, false, false, 0, 0, X, Y, P));
  EXPECT_EQ(X, 1);
  EXPECT_EQ(Y, -2);
  ASSERT_TRUE(Font->StrokeGlyph('V', false, false, false, 0, 0, X, Y, P));
  EXPECT_EQ(X, 1);
  EXPECT_EQ(Y, 0);
}

TEST(SHXInterpreter, ShapeBytesAreReadOnce) {
  const std::string Path = WriteFont("once.shx", SHXCompiler::ShapeFile("t", 10, 3, 0, Letters()));
  TcdSHXFont Font(Path);
  ASSERT_TRUE(Font.LoadFontFile());
  TcdSHXStrokePoints P;
  double X = 0, Y = 0;
  ASSERT_TRUE(Font.StrokeGlyph('A', false, false, false, 0, 0, X, Y, P));
  EXPECT_FALSE(Font.Shape(Font.ShapeIndexOf('A', true)).Bytes) << "freed once cached";
  // With the file gone, the cached glyph still strokes; an uncached one fails.
  SHXCompiler::WriteFile(Path, "");
  P.clear();
  EXPECT_TRUE(Font.StrokeGlyph('A', false, false, false, 0, 0, X, Y, P));
  EXPECT_EQ(P.size(), 3u);
  EXPECT_FALSE(Font.StrokeGlyph('?', false, false, false, 0, 0, X, Y, P));
}
