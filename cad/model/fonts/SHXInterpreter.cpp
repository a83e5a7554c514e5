// The shape-byte interpreter: pen moves, vectors, octant, fractional and
// bulge arcs, subshapes and scale changes, turned into stroke points; the
// per-glyph caches and placing cached strokes at a pen.
#include "cad/model/fonts/SHX.h"

#include "platform/rtl/ScopeGuard.h"

#include <cmath>
#include <numbers>

namespace {

// Unit steps of the sixteen vector directions.
constexpr Double VectorSteps[16][2] = {
    {1, 0},  {1, 0.5},   {1, 1},   {0.5, 1},  {0, 1},   {-0.5, 1}, {-1, 1},   {-1, 0.5},
    {-1, 0}, {-1, -0.5}, {-1, -1}, {-0.5, -1}, {0, -1}, {0.5, -1}, {1, -1},   {1, -0.5}};

constexpr Double RadiansPerDegree = std::numbers::pi / 180.0;

// Appends the arc about (CX, CY) of radius R from the pen, which stands at
// Start degrees, over Sweep degrees (counter-clockwise positive). A sweep of a
// whole turn or more draws the full circle first as two half arcs back to the
// start (a single bulge cannot express it), then what remains of the sweep.
void AppendArc(TcdSHXStrokePoints& Points, Double& X, Double& Y, Byte PenDown, Double CX,
               Double CY, Double R, Double Start, Double Sweep) {
  if (std::fabs(Sweep) >= 360.0) {
    const Double Turn = Sweep > 0 ? 1.0 : -1.0;
    const Double X0 = X, Y0 = Y;
    Points.push_back({CX + R * std::cos((Start + 180.0) * RadiansPerDegree),
                      CY + R * std::sin((Start + 180.0) * RadiansPerDegree), Turn, PenDown});
    Points.push_back({X0, Y0, Turn, PenDown});
    Sweep -= 360.0 * Turn * std::floor(std::fabs(Sweep) / 360.0);
    if (Sweep == 0) return;
  }
  const Double End = Start + Sweep;
  X = CX + R * std::cos(End * RadiansPerDegree);
  Y = CY + R * std::sin(End * RadiansPerDegree);
  Points.push_back({X, Y, std::tan(Sweep * RadiansPerDegree / 4.0), PenDown});
}

void Extend(TcdSHXBox& Box, Double X, Double Y) {
  Box.MinX = std::min(Box.MinX, X);
  Box.MaxX = std::max(Box.MaxX, X);
  Box.MinY = std::min(Box.MinY, Y);
  Box.MaxY = std::max(Box.MaxY, Y);
}

// The box of the drawn segments; all zeros when nothing is drawn.
TcdSHXBox StrokeBox(const TcdSHXStrokePoints& Points) {
  TcdSHXBox Box{100000, -100000, -100000, 100000};
  bool Drawn = false;
  for (size_t I = 1; I < Points.size(); ++I) {
    const TcdSHXStrokePoint& P = Points[I];
    if (!P.PenDown) continue;
    Drawn = true;
    Extend(Box, Points[I - 1].x, Points[I - 1].y);
    Extend(Box, P.x, P.y);
    if (P.Bulge != 0) ExtendBoxByBulgeArc(Points[I - 1], P, Box);
  }
  if (!Drawn) return {};
  if (std::fabs(Box.MaxY) > 90000) Box.MaxY = Box.MinY = 0;
  return Box;
}

}  // namespace

void ExtendBoxByBulgeArc(const TcdSHXStrokePoint& Prev, const TcdSHXStrokePoint& Point,
                         TcdSHXBox& Box) {
  const Double B = Point.Bulge;
  if (B == 0 || !std::isfinite(B)) return;
  const Double Step = 4.0 * std::atan(B) / 5.0;
  const Double K = (1.0 / B - B) / 2.0;
  const Double CX = (Prev.x + Point.x - (Point.y - Prev.y) * K) / 2.0;
  const Double CY = (Prev.y + Point.y + (Point.x - Prev.x) * K) / 2.0;
  const Double C = std::cos(Step), S = std::sin(Step);
  Double PX = Prev.x - CX, PY = Prev.y - CY;
  for (int I = 0; I < 5; ++I) {
    const Double NX = PX * C - PY * S;
    PY = PX * S + PY * C;
    PX = NX;
    Extend(Box, CX + PX, CY + PY);
  }
}

bool TcdSHXFont::InterpretShape(Integer Position, Double& X, Double& Y, Double& Scale,
                                bool Vertical, TcdSHXStrokePoints& Points) {
  return Interpret(Position, X, Y, Scale, Vertical, Points, false);
}

bool TcdSHXFont::InterpretExtendedShape(Integer Position, Double& X, Double& Y, Double& Scale,
                                        bool Vertical, TcdSHXStrokePoints& Points) {
  return Interpret(Position, X, Y, Scale, Vertical, Points, true);
}

bool TcdSHXFont::Interpret(Integer Position, Double& X, Double& Y, Double& Scale, bool Vertical,
                           TcdSHXStrokePoints& Points, bool Extended) {
  TcdSHXRecord* Record = Entry(Position);
  if (!Record) return false;
  // Marked while it runs: a subshape reference back to it fails instead of
  // reading its definition again under this interpreter.
  const bool WasBusy = Record->Busy;
  Record->Busy = true;
  TScopeGuard Unmark([&] { Record->Busy = WasBusy; });
  static const std::vector<Byte> NoBytes;
  // The definition stays in place while subshapes are interpreted: only
  // other entries' definitions are read meanwhile (a glyph being
  // interpreted cannot be entered again).
  const std::vector<Byte>& Bytes = Record->Bytes ? *Record->Bytes : NoBytes;
  const size_t End = std::min<size_t>(Bytes.size(), Record->Length);
  size_t At = static_cast<size_t>(std::max(Record->ShapeStart, 0));
  const size_t First = Points.size();
  const Double OriginX = X, OriginY = Y;

  Points.push_back({X, Y, 0, 0});
  Byte PenDown = 1;
  bool Skip = false;
  Double StackX[4], StackY[4];
  int Stacked = 0;

  // Operands that run past the definition end the shape, as its end would.
  auto Next = [&](Byte& Value) {
    if (At >= End) return false;
    Value = Bytes[At++];
    return true;
  };
  auto Signed = [](Byte Value) { return static_cast<Double>(static_cast<int8_t>(Value)); };
  auto MoveBy = [&](Double DX, Double DY, Double Bulge) {
    X += DX * Scale;
    Y += DY * Scale;
    Points.push_back({X, Y, Bulge, PenDown});
  };

  while (At < End) {
    const Byte Command = Bytes[At++];
    const bool Skipping = Skip;
    Skip = false;
    switch (Command) {
      case 0:
        return true;
      case 1:
        if (!Skipping) PenDown = 1;
        break;
      case 2:
        if (!Skipping) PenDown = 0;
        break;
      case 3: {
        Byte N;
        if (!Next(N)) return true;
        if (!Skipping && N != 0) Scale /= N;
        break;
      }
      case 4: {
        Byte N;
        if (!Next(N)) return true;
        if (!Skipping) Scale *= N;
        break;
      }
      case 5:
        // Real fonts push once too often now and then: the push is dropped.
        if (!Skipping && Stacked < 4) {
          StackX[Stacked] = X;
          StackY[Stacked] = Y;
          ++Stacked;
        }
        break;
      case 6:
        if (!Skipping && Stacked > 0) {
          --Stacked;
          X = StackX[Stacked];
          Y = StackY[Stacked];
          Points.push_back({X, Y, 0, 0});
        }
        break;
      case 7: {
        Word Code = 0;
        Byte B0, B1;
        if (Extended) {
          Byte Zero, OX, OY, W, H;
          if (!Next(Zero) || !Next(B0) || !Next(B1) || !Next(OX) || !Next(OY) || !Next(W) ||
              !Next(H))
            return true;
          if (Skipping) break;
          Code = static_cast<Word>(B0 << 8 | B1);
          X = OriginX + OX * Scale;
          Y = OriginY + OY * Scale;
        } else if (FKind == TcdSHXFileKind::Shapes) {
          if (!Next(B0)) return true;
          Code = B0;
        } else {
          if (!Next(B0) || !Next(B1)) return true;
          Code = static_cast<Word>(B0 << 8 | B1);
        }
        if (Skipping) break;
        if (!StrokeShape(Code, X, Y, Scale, Vertical, Points)) return false;
        break;
      }
      case 8: {
        Byte DX, DY;
        if (!Next(DX) || !Next(DY)) return true;
        if (!Skipping) MoveBy(Signed(DX), Signed(DY), 0);
        break;
      }
      case 9:
        while (true) {
          Byte DX, DY;
          if (!Next(DX) || !Next(DY)) return true;
          if (DX == 0 && DY == 0) break;
          if (!Skipping) MoveBy(Signed(DX), Signed(DY), 0);
          if (Points.size() - First > MaxGlyphPoints) return false;
        }
        break;
      case 10: {
        Byte Radius, Octant;
        if (!Next(Radius) || !Next(Octant)) return true;
        if (Skipping) break;
        const Double R = Radius * Scale;
        const bool Clockwise = Octant & 0x80;
        const int S = (Octant >> 4) & 7;
        int N = Octant & 15;
        if (N == 0) N = 8;  // a whole circle
        const Double CX = X - R * std::cos(S * 45.0 * RadiansPerDegree);
        const Double CY = Y - R * std::sin(S * 45.0 * RadiansPerDegree);
        AppendArc(Points, X, Y, PenDown, CX, CY, R, S * 45.0, (Clockwise ? -45.0 : 45.0) * N);
        break;
      }
      case 11: {
        Byte StartOffset, EndOffset, High, Low, Octant;
        if (!Next(StartOffset) || !Next(EndOffset) || !Next(High) || !Next(Low) || !Next(Octant))
          return true;
        if (Skipping) break;
        const Double R = (High * 256.0 + Low) * Scale;
        const bool Clockwise = Octant & 0x80;
        const int S = (Octant >> 4) & 7;
        int N = Octant & 15;
        if (N == 0) N = 8;
        const Double A0 = std::ceil(StartOffset * 45.0 / 256.0);
        Double A1 = std::ceil(EndOffset * 45.0 / 256.0);
        if (A1 < 0.9) A1 = 45;  // an end offset of 0 covers the last octant whole
        const Double Sign = Clockwise ? -1.0 : 1.0;
        const Double Start = S * 45.0 + Sign * A0;
        const Double Stop = S * 45.0 + Sign * ((N - 1) * 45.0 + A1);
        const Double CX = X - R * std::cos(Start * RadiansPerDegree);
        const Double CY = Y - R * std::sin(Start * RadiansPerDegree);
        AppendArc(Points, X, Y, PenDown, CX, CY, R, Start, Stop - Start);
        break;
      }
      case 12: {
        Byte DX, DY, B;
        if (!Next(DX) || !Next(DY) || !Next(B)) return true;
        if (!Skipping) MoveBy(Signed(DX), Signed(DY), Signed(B) / 127.0);
        break;
      }
      case 13:
        while (true) {
          Byte DX, DY, B;
          if (!Next(DX) || !Next(DY)) return true;
          if (DX == 0 && DY == 0) break;
          if (!Next(B)) return true;
          if (!Skipping) MoveBy(Signed(DX), Signed(DY), Signed(B) / 127.0);
          if (Points.size() - First > MaxGlyphPoints) return false;
        }
        break;
      case 14:
        // The next command belongs to vertical text only.
        Skip = !Vertical;
        break;
      case 15:
        break;
      default:
        if (!Skipping) {
          const int Length = Command >> 4, Direction = Command & 15;
          MoveBy(VectorSteps[Direction][0] * Length, VectorSteps[Direction][1] * Length, 0);
        }
        break;
    }
    if (Points.size() - First > MaxGlyphPoints) return false;
  }
  return true;
}

bool TcdSHXFont::StrokeShape(Word Code, Double& PenX, Double& PenY, Double& Scale, bool Vertical,
                             TcdSHXStrokePoints& Points) {
  const Integer Position = ShapeIndexOf(Code, FKind == TcdSHXFileKind::Shapes);
  // The first entry of a file is never a glyph.
  TcdSHXRecord* Found = Position < 1 ? nullptr : Entry(Position);
  if (!Found) return false;
  TcdSHXRecord& Record = *Found;
  std::unique_ptr<TcdSHXGlyphStrokes>& Cache = Vertical ? Record.Vertical : Record.Horizontal;
  if (!Cache) {
    // A glyph that calls itself, directly or through others, or nests too
    // deep, fails instead of recursing without end.
    if (Record.Busy || FDepth >= MaxSubshapeDepth) return false;
    if (!LoadShapeBytes(Position)) return false;
    auto Glyph = std::make_unique<TcdSHXGlyphStrokes>();
    Double X = 0, Y = 0, NetScale = 1;
    bool Done;
    {
      ++FDepth;
      TScopeGuard Release([&] {
        --FDepth;
        // Read again on the next try after a failure.
        Record.Bytes.reset();
      });
      Done = Interpret(Position, X, Y, NetScale, Vertical, Glyph->Points,
                       FKind == TcdSHXFileKind::BigFont && FExtended);
    }
    if (!Done) return false;
    Glyph->AdvanceX = X;
    Glyph->AdvanceY = Y;
    Glyph->NetScale = NetScale;
    Glyph->Box = StrokeBox(Glyph->Points);
    Cache = std::move(Glyph);
  }
  const TcdSHXGlyphStrokes& Glyph = *Cache;
  for (const TcdSHXStrokePoint& P : Glyph.Points)
    Points.push_back({P.x * Scale + PenX, P.y * Scale + PenY, P.Bulge, P.PenDown});
  // The cached advance already holds the glyph's own scale commands: the pen
  // moves by it at the scale the glyph was called with, as its points do.
  PenX += Glyph.AdvanceX * Scale;
  PenY += Glyph.AdvanceY * Scale;
  Scale *= Glyph.NetScale;
  return true;
}

bool TcdSHXFont::StrokeGlyph(Word Code, bool Vertical, bool Underline, bool Overline, Double X0,
                             Double Y0, Double& X1, Double& Y1, TcdSHXStrokePoints& Points) {
  Double X = X0, Y = Y0, Scale = 1;
  if (!StrokeShape(Code, X, Y, Scale, Vertical, Points)) return false;
  X1 = X;
  Y1 = Y;
  // The lines run under the glyph's advance, shifted left by 15 % of it.
  const Double Shift = 0.15 * (X1 - X0);
  const Double A = FAbove;
  if (Underline) {
    Points.push_back({X0 - Shift, Y0 - 0.2 * A, 0, 0});
    Points.push_back({X1 - Shift, Y0 - 0.2 * A, 0, 1});
  }
  if (Overline) {
    Points.push_back({X0 - Shift, Y0 + 1.2 * A, 0, 0});
    Points.push_back({X1 - Shift, Y0 + 1.2 * A, 0, 1});
  }
  return true;
}

bool TcdSHXFont::StrokeGlyphScaled(Word Code, bool Vertical, bool Underline, bool Overline,
                                   Double X0, Double Y0, Double& X1, Double& Y1,
                                   TcdSHXStrokePoints& Points, Double Ratio) {
  TcdSHXStrokePoints Scratch;
  Double EX = 0, EY = 0;
  if (!StrokeGlyph(Code, Vertical, Underline, Overline, 0, 0, EX, EY, Scratch)) return false;
  for (const TcdSHXStrokePoint& P : Scratch)
    Points.push_back({X0 + Ratio * P.x, Y0 + Ratio * P.y, P.Bulge, P.PenDown});
  X1 = X0 + Ratio * EX;
  Y1 = Y0 + Ratio * EY;
  return true;
}
