/*
 * Turns the character outlines GDI supplies into flattened polygons, keeps them per character
 * code, and measures and paints texts from that store. A glyph is requested once at a fixed cell
 * height, its curves are cut into points, and its vertical box and advance are recorded. Painting
 * and measuring then walk the text with a pen that moves by each glyph's advance, and the matrix
 * is applied last. Painting builds glyphs it lacks; measuring is const and passes over them, so
 * glyphs must be built before a text is measured. Painting works through static lists and one
 * shared adapter, so two paints must not overlap.
 */
#include "cad/model/fonts/TextGlyphs.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/fonts/ExtFonts.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>

namespace {

// Calls at depth 0 to 16 still work and one at 17 returns without adding a point, so recursion
// ends even when the flatness test never passes.
constexpr Integer MaxFlattenDepth = 16;

TcdGlyphPoint ToPoint(const POINTFX& P) {
  return {static_cast<Single>(FixedToDouble(P.x)), static_cast<Single>(FixedToDouble(P.y))};
}
TcdGlyphPoint Mid(TcdGlyphPoint A, TcdGlyphPoint B) { return {(A.x + B.x) / 2, (A.y + B.y) / 2}; }

// Adds points between P0 and P2 but neither end: P0 is already in the contour and the caller
// appends P2. A piece that is flat enough gives its curve midpoint M, so even a straight curve
// yields one point.
void SubdivideQuadratic(TcdGlyphContour& C, TcdGlyphPoint P0, TcdGlyphPoint P1, TcdGlyphPoint P2, Integer Depth) {
  if (Depth > MaxFlattenDepth) return;
  const TcdGlyphPoint M01 = Mid(P0, P1), M12 = Mid(P1, P2), M = Mid(M01, M12);
  // The cross product G is the chord length |P2 - P0| times the distance of P1 from the chord.
  const double Ax = P1.x - P2.x, Ay = P1.y - P2.y, Bx = P2.x - P0.x, By = P2.y - P0.y;
  const double G = std::abs(Ax * By - Ay * Bx);
  bool Split;
  if (G <= 1e-30) {
    // On one line: subdivided only when the control point lies well off.
    const double Sx = (P1.x - P0.x) + (P1.x - P2.x), Sy = (P1.y - P0.y) + (P1.y - P2.y);
    // The sum is four times the offset of M from the chord's midpoint, so the limit of 4 splits
    // once the curve's middle is more than one unit away, counted as |x| + |y|.
    Split = std::abs(Sx) + std::abs(Sy) > 4;
  } else {
    // Dividing both sides by the squared chord gives distance² > 0.5, so a control point about
    // 0.71 units off the chord splits. From (0,0) to (10,0) with control (5,1), G is 10 and 100 >
    // 50 splits; with (5,0.5), 25 > 50 fails and (5,0.25) is added.
    Split = G * G > 0.5 * (Bx * Bx + By * By);
  }
  if (!Split) {
    C.push_back(M);
    return;
  }
  // The half nearer P0 goes first so the points stay in drawing order.
  SubdivideQuadratic(C, P0, M01, M, Depth + 1);
  SubdivideQuadratic(C, M, M12, P2, Depth + 1);
}

// The squared distance of P from the line through A and B (from A when the
// two coincide).
double DistanceSquared(TcdGlyphPoint P, TcdGlyphPoint A, TcdGlyphPoint B) {
  const double Dx = B.x - A.x, Dy = B.y - A.y, Px = P.x - A.x, Py = P.y - A.y;
  const double L = Dx * Dx + Dy * Dy;
  // A cubic that returns to its start has no chord direction; measuring from A avoids dividing by
  // zero and still lets a loop be split.
  if (L <= 1e-30) return Px * Px + Py * Py;
  const double Cross = Dx * Py - Dy * Px;
  // For A (0,0), B (10,0) and P (5,1), Cross is 10 and the result 100 / 100 = 1.
  return Cross * Cross / L;
}

void SubdivideCubic(TcdGlyphContour& C, TcdGlyphPoint P0, TcdGlyphPoint P1, TcdGlyphPoint P2, TcdGlyphPoint P3,
                    Integer Depth) {
  if (Depth > MaxFlattenDepth) return;
  // A Bézier curve stays inside the hull of its four points, so with both control points within
  // about 0.71 units of the line the chord can stand for it. Unlike the quadratic case, a flat
  // piece adds nothing.
  if (DistanceSquared(P1, P0, P3) <= 0.5 && DistanceSquared(P2, P0, P3) <= 0.5) return;
  const TcdGlyphPoint A = Mid(P0, P1), B = Mid(P1, P2), Cc = Mid(P2, P3), D = Mid(A, B), E = Mid(B, Cc),
                      M = Mid(D, E);
  // M is added between the two recursive calls, which keeps the points in order along the curve;
  // both ends remain the caller's business.
  SubdivideCubic(C, P0, A, D, M, Depth + 1);
  C.push_back(M);
  SubdivideCubic(C, M, E, Cc, P3, Depth + 1);
}

// Repeats the first point at the end, so the contour is an explicitly closed ring.
void CloseContour(TcdGlyphContour& C) {
  if (!C.empty()) C.push_back(C.front());
}

// Visits the characters of a text: the wide text's code points (a surrogate
// pair is one character) when it is not empty, else the bytes.
template <typename F>
void ForEachCode(const std::string& Text, const std::u16string& WideText, F&& Visit) {
  if (WideText.empty()) {
    // The step through Byte keeps a negative char from widening to a huge code: 0xE9 stays 233.
    for (char C : Text) Visit(static_cast<Cardinal>(static_cast<Byte>(C)));
    return;
  }
  for (size_t I = 0; I < WideText.size(); ++I) {
    Cardinal C = WideText[I];
    // A surrogate without its partner fails this test and is visited as a character of its own.
    if (C >= 0xD800 && C < 0xDC00 && I + 1 < WideText.size() && WideText[I + 1] >= 0xDC00 &&
        WideText[I + 1] < 0xE000) {
      // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      C = 0x10000 + ((C - 0xD800) << 10) + (WideText[I + 1] - 0xDC00);
      ++I;
    }
    Visit(C);
  }
}

// A canvas over the screen's device context.
class TScreenCanvas {
public:
  TScreenCanvas() : FDc(GetDC(nullptr)) { FCanvas.SetHandle(FDc); }
  ~TScreenCanvas() {
    // The canvas member is destroyed after this body, so it must let go of the handle before the
    // context is released.
    FCanvas.SetHandle(nullptr);
    ReleaseDC(nullptr, FDc);
  }
  TCanvas* Canvas() { return &FCanvas; }

private:
  HDC FDc;
  TCanvas FCanvas;
};

// The two lists one paint gathers a glyph's polygons in.
std::vector<TPoint>& PaintPoints() {
  // Static so the memory is reused from one paint to the next; each paint has to clear both lists
  // before filling them.
  static std::vector<TPoint> Points;
  return Points;
}
std::vector<Integer>& PaintCounts() {
  static std::vector<Integer> Counts;
  return Counts;
}

}  // namespace

void FlattenQuadratic(TcdGlyphContour& Contour, TcdGlyphPoint P1, TcdGlyphPoint P2) {
  // The contour's last point serves as the curve's start, so an empty contour has nothing to
  // continue from. It is passed by value, because the contour may reallocate while points are
  // added.
  if (Contour.empty()) return;
  SubdivideQuadratic(Contour, Contour.back(), P1, P2, 0);
}

void FlattenCubic(TcdGlyphContour& Contour, TcdGlyphPoint P1, TcdGlyphPoint P2, TcdGlyphPoint P3) {
  if (Contour.empty()) return;
  SubdivideCubic(Contour, Contour.back(), P1, P2, P3, 0);
}

// --- TcdGlyph ------------------------------------------------------------------------------

void TcdGlyph::ReadOutline(const void* Buffer, Cardinal Length) {
  // Expects a fresh glyph. A contour can be closed once all its curves are in, so each is closed
  // when the next begins and the last one after the loop.
  for (const TGlyphContour& In : DecodeGlyphOutline(Buffer, Length)) {
    if (!Contours.empty()) CloseContour(Contours.back());
    Contours.emplace_back();
    // Taken after emplace_back, which may move the contours and invalidate earlier references.
    TcdGlyphContour& C = Contours.back();
    C.push_back(ToPoint(In.Start));
    for (const TGlyphCurve& Curve : In.Curves) {
      const size_t N = Curve.Points.size();
      if (Curve.Type == TT_PRIM_LINE) {
        for (const POINTFX& P : Curve.Points) C.push_back(ToPoint(P));
      } else if (Curve.Type == TT_PRIM_QSPLINE) {
        // Pairs of control point and end point; between two control points
        // the end point is their midpoint.
        for (size_t I = 0; I + 1 < N; ++I) {
          const TcdGlyphPoint Control = ToPoint(Curve.Points[I]);
          TcdGlyphPoint End = ToPoint(Curve.Points[I + 1]);
          // Until here End holds the next control point. With points c1, c2, e, the first pass
          // ends at the midpoint of c1 and c2, and the second runs from there with control c2 to
          // e.
          if (I + 2 < N) End = Mid(Control, End);
          FlattenQuadratic(C, Control, End);
          // Flattening leaves the end point out; added here, it also becomes the start of the next
          // curve.
          C.push_back(End);
        }
      } else if (Curve.Type == TT_PRIM_CSPLINE) {
        // Each curve takes two control points and an end point, and the one before supplies the
        // start.
        for (size_t I = 0; I + 2 < N; I += 3) {
          const TcdGlyphPoint End = ToPoint(Curve.Points[I + 2]);
          FlattenCubic(C, ToPoint(Curve.Points[I]), ToPoint(Curve.Points[I + 1]), End);
          C.push_back(End);
        }
      }
    }
  }
  if (!Contours.empty()) CloseContour(Contours.back());
}

// Sets the vertical extent alone; Left and Right come from the character's advance in
// BuildGlyphEx.
void TcdGlyph::ComputeBox() {
  bool Any = false;
  for (const TcdGlyphContour& C : Contours)
    for (const TcdGlyphPoint& P : C) {
      // The first point seeds both bounds, so a glyph wholly below the baseline, say from -20 to
      // -12, gets a Top of -12 and not 0.
      if (!Any) {
        Top = Bottom = P.y;
        Any = true;
      }
      Top = std::max(Top, P.y);
      Bottom = std::min(Bottom, P.y);
    }
  if (!Any) Top = Bottom = 0;
}

// --- The adapter ---------------------------------------------------------------------------

void TcdGDIAdapter::FillPolyPolygon(const TPoint* Points, const Integer* Counts, Integer Polygons) {
  // Counts must hold Polygons entries, and Points at least as many points as they add up to.
  if (!Canvas || Polygons <= 0) return;
  Canvas->RequiredState();
  PolyPolygon(Canvas->Handle(), Points, Counts, Polygons);
}

void TcdGDIAdapter::ApplyPolyFillMode(Integer Mode) {
  if (Canvas) SetPolyFillMode(Canvas->Handle(), Mode);
}

// --- TcdTextGlyph --------------------------------------------------------------------------

TcdTextGlyph::TcdTextGlyph() {
  // Codes below 256 index this list directly; higher codes get slots appended from 256 on, found
  // through FExtIndex.
  FGlyphs.resize(256);
  FTransform.eM11 = DoubleToFixed(1);
  FTransform.eM22 = DoubleToFixed(1);
}

void TcdTextGlyph::BuildGlyph(TCanvas* Canvas, Byte Code) { BuildGlyphEx(Canvas, false, Code); }

// The canvas font must already stand at CADGlyphCellHeight, since the outline is stored in those
// units and reused for every later size.
void TcdTextGlyph::BuildGlyphEx(TCanvas* Canvas, bool Wide, Cardinal Code) {
  if (!Canvas) return;
  // A glyph whose outline could not be read is stored too, without contours, so it is not
  // requested again.
  if (Code < 256 ? FGlyphs[Code] != nullptr : FExtIndex.count(Code) != 0) return;
  Canvas->RequiredState();
  HDC Dc = Canvas->Handle();
  auto Request = [&](Cardinal Format, GLYPHMETRICS& M, Cardinal Size, void* Buffer) {
    // The ANSI call takes a single byte, so codes above 255 go to the wide call whatever Wide
    // says.
    return Wide || Code > 255 ? GetGlyphOutlineW(Dc, Code, Format, &M, Size, Buffer, &FTransform)
                              : GetGlyphOutlineA(Dc, static_cast<Byte>(Code), Format, &M, Size, Buffer, &FTransform);
  };
  auto Glyph = std::make_unique<TcdGlyph>();
  GLYPHMETRICS Metrics;
  // The first call, without a buffer, returns the outline's size and fills the metrics. A size of
  // 0 is a character with nothing to draw, such as a space: it keeps its advance and has no
  // contours.
  const Cardinal Size = Request(GGO_NATIVE, Metrics, 0, nullptr);
  if (Size != GDI_ERROR && Size > 0) {
    std::vector<Byte> Buffer(Size);
    if (Request(GGO_NATIVE, Metrics, Size, Buffer.data()) == Size) {
      Glyph->ReadOutline(Buffer.data(), Size);
      Glyph->ComputeBox();
    }
  }
  // The horizontal extent is the character cell, not the ink, so Right - Left is the distance the
  // pen moves.
  Glyph->Left = 0;
  // A character the platform reports an error for advances by nothing.
  Glyph->Right = Size == GDI_ERROR ? 0 : Metrics.gmCellIncX;
  if (Code < 256) {
    FGlyphs[Code] = std::move(Glyph);
  } else {
    // Recorded before the push, while size() is still the slot the glyph is about to take.
    FExtIndex.emplace(Code, FGlyphs.size());
    FExtCodes.push_back(Code);
    FGlyphs.push_back(std::move(Glyph));
  }
}

// Null means the code was never built. The glyphs are held by pointer, so a result stays valid
// while further glyphs are added.
const TcdGlyph* TcdTextGlyph::GetGlyph(Cardinal Code) const {
  if (Code < 256) return FGlyphs[Code].get();
  const auto It = FExtIndex.find(Code);
  return It == FExtIndex.end() ? nullptr : FGlyphs[It->second].get();
}

void TcdTextGlyph::BuildAnsiGlyphs(const std::string& Text, TmvExtFont* Font) { BuildGlyphs(Text, {}, Font); }

void TcdTextGlyph::BuildGlyphs(const std::string& Text, const std::u16string& WideText, TmvExtFont* Font) {
  TScreenCanvas Screen;
  TCanvas* Canvas = Screen.Canvas();
  if (Font) Canvas->Font()->Assign(Font);
  // Set after Assign, so the fixed height replaces whatever height the font came with.
  Canvas->Font()->SetHeight(CADGlyphCellHeight);
  const bool Wide = !WideText.empty();
  ForEachCode(Text, WideText, [&](Cardinal Code) { BuildGlyphEx(Canvas, Wide, Code); });
  // Runs for an empty text as well, which is how AddFont gets the factor without naming a
  // character. Zero or less means it is not yet known.
  if (FUnitFactor <= 0) ComputeUnitFactor(Canvas);
}

// Finds the factor that brings a reference letter's height to CADGlyphCellHeight: a letter half as
// tall as the cell gives 2. The canvas must carry the font at that cell height.
void TcdTextGlyph::ComputeUnitFactor(TCanvas* Canvas) {
  if (!Canvas) return;
  Canvas->RequiredState();
  HDC Dc = Canvas->Handle();
  OUTLINETEXTMETRICW Otm;
  // Fonts without outline metrics return 0 and get the same factor as a letter of no height, which
  // is clamped to 1e-6 below.
  if (GetOutlineTextMetricsW(Dc, &Otm) == 0) {
    FUnitFactor = CADGlyphCellHeight / 1e-6;
    return;
  }
  const PANOSE& P = Otm.otmPanoseNumber;
  char Letter = 'W';
  // The PANOSE family decides what the other digits mean, so each family has its own test for its
  // reference letter. Families not listed use 'W'.
  switch (P.bFamilyType) {
    case 2: Letter = P.bXHeight == 1 ? 'Q' : 'W'; break;
    case 3: Letter = P.bArmStyle == 6 ? 'H' : 'W'; break;
    case 4: Letter = P.bArmStyle == 7 ? 'X' : 'h'; break;
    case 5:
      if (P.bArmStyle == 1) {
        FUnitFactor = Otm.otmAscent != 0 ? static_cast<Double>(CADGlyphCellHeight) / Otm.otmAscent
                                         : CADGlyphCellHeight / 1e-6;
        return;
      }
      Letter = 'h';
      break;
    default: break;
  }
  GLYPHMETRICS M;
  const Cardinal R = GetGlyphOutlineA(Dc, static_cast<Byte>(Letter), GGO_METRICS, &M, 0, nullptr, &FTransform);
  // Where the black box height is not available, the letter's outline is built and its own height
  // used instead.
  if (R != GDI_ERROR && M.gmBlackBoxY != 0) {
    FUnitFactor = static_cast<Double>(CADGlyphCellHeight) / M.gmBlackBoxY;
    return;
  }
  BuildGlyph(Canvas, static_cast<Byte>(Letter));
  const TcdGlyph* G = GetGlyph(static_cast<Byte>(Letter));
  Double H = G ? G->Top - G->Bottom : 0;
  if (std::abs(H) < 1e-6) H = 1e-6;
  FUnitFactor = CADGlyphCellHeight / H;
}

// Widens the bounds by one glyph standing at PenX. Y grows upwards here, so Top takes the larger
// value.
void ExtendGlyphBox(Single& Left, Single& Top, Single& Right, Single& Bottom, const TcdGlyph& Glyph, Single PenX) {
  for (const Single X : {Glyph.Left + PenX, Glyph.Right + PenX}) {
    Left = std::min(Left, X);
    Right = std::max(Right, X);
  }
  for (const Single Y : {Glyph.Top, Glyph.Bottom}) {
    Top = std::max(Top, Y);
    Bottom = std::min(Bottom, Y);
  }
}

TCADBox3D TcdTextGlyph::MeasureTextBox(const std::string& Text, const std::u16string& WideText,
                                       const TCADMatrix4x3& Matrix) const {
  // The bounds start inside out, so the first glyph found sets all four.
  Single Pen = 0, L = 1e20f, T = -1e20f, R = -1e20f, B = 1e20f;
  ForEachCode(Text, WideText, [&](Cardinal Code) {
    if (const TcdGlyph* G = GetGlyph(Code)) {
      ExtendGlyphBox(L, T, R, B, *G, Pen);
      // With advances of 10 and 20 the second glyph covers 10 to 30. A code without a built glyph
      // moves nothing.
      Pen += G->Right - G->Left;
    }
  });
  TCADBox3D Box = MakeBox3D(L, T, 0, R, B, 0);
  TransformBoxByMatrix(Box, Matrix);
  // The text is flat, so both depths are the matrix's translation in z.
  Box.z1 = Box.z2 = Matrix.M[3][2];
  return Box;
}

TCADBox3D TcdTextGlyph::MeasureCharsBox(const std::string& Text, const TCADMatrix4x3& Matrix) const {
  return MeasureTextBox(Text, {}, Matrix);
}

namespace {

// std::lround, halves away from zero, without the library call (a glyph text
// rounds every point of its outlines): within the integer range the fraction
// x - trunc(x) is exact.
Integer RoundGlyphCoordinate(Double V) {
  // Beyond this range the cast to Integer could overflow; the negated test also keeps NaN away
  // from it.
  if (!(std::fabs(V) < 2e9)) return static_cast<Integer>(std::lround(V));
  Integer T = static_cast<Integer>(V);
  const Double F = V - T;
  // The cast cuts towards zero, so -2.5 gives T = -2 and F = -0.5, and becomes -3, while 2.4 stays
  // 2.
  if (F >= 0.5) ++T;
  else if (F <= -0.5) --T;
  return T;
}

}  // namespace

// The pen is added before the matrix is applied, so spacing scales and turns with the text. Points
// are row vectors, with the translation in row 3.
TPoint TransformGlyphPoint(const TcdGlyphPoint& P, Double PenX, const TCADMatrix4x3& M) {
  const Double X = P.x + PenX, Y = P.y;
  return {RoundGlyphCoordinate(X * M.M[0][0] + Y * M.M[1][0] + M.M[3][0]),
          RoundGlyphCoordinate(X * M.M[0][1] + Y * M.M[1][1] + M.M[3][1])};
}

// The ends are in glyph units and take the same matrix and rounding as the outlines, so the line
// follows slanted or rotated text.
void DrawTransformedLine(TCanvas* Canvas, Double X1, Double Y1, Double X2, Double Y2, const TCADMatrix4x3& M) {
  Canvas->Pen()->SetWidth(1);
  const TPoint A = TransformGlyphPoint({static_cast<Single>(X1), static_cast<Single>(Y1)}, 0, M);
  const TPoint B = TransformGlyphPoint({static_cast<Single>(X2), static_cast<Single>(Y2)}, 0, M);
  Canvas->MoveTo(A.X, A.Y);
  Canvas->LineTo(B.X, B.Y);
}

namespace {

// Appends a glyph's contours through the matrix to the lists of one fill.
// A point that rounds to the pixel of the one before it adds no edge to the
// fill and no pixel to the outline, so it is left out: a small text keeps a
// handful of points of the hundreds its curves were flattened into, and a
// contour within one pixel is left out.
void AppendGlyph(const TcdGlyph& Glyph, Double PenX, const TCADMatrix4x3& M, std::vector<TPoint>& Points,
                 std::vector<Integer>& Counts) {
  const Double A = M.M[0][0], B = M.M[1][0], C = M.M[3][0], D = M.M[0][1], E = M.M[1][1], F = M.M[3][1];
  // When the glyph's cell lands well within the integer range, every point
  // is rounded in one pass the processor does several at a time, and the
  // points on the pixel of the one before are dropped in a second.
  bool Fast = std::fabs(PenX) < 1e9;
  for (const Double X : {static_cast<Double>(Glyph.Left), static_cast<Double>(Glyph.Right)})
    for (const Double Y : {static_cast<Double>(Glyph.Bottom), static_cast<Double>(Glyph.Top)}) {
      const Double Vx = (X + PenX) * A + Y * B + C, Vy = (X + PenX) * D + Y * E + F;
      Fast = Fast && std::fabs(Vx) < 1e9 && std::fabs(Vy) < 1e9;
    }
  // Outlines may reach outside the cell whose corners were tested. With coefficients this small, a
  // point would have to lie over a million units outside to leave the integer range. NaN fails
  // these tests and takes the slower path.
  Fast = Fast && std::fabs(A) + std::fabs(B) + std::fabs(D) + std::fabs(E) < 1e3;
  // Scratch space that grows and never shrinks; the first N entries belong to the current contour.
  static std::vector<TPoint> Rounded;
  for (const TcdGlyphContour& Contour : Glyph.Contours) {
    if (Contour.empty()) continue;
    const size_t First = Points.size();
    if (!Fast) {
      for (const TcdGlyphPoint& P : Contour) {
        const TPoint Q = TransformGlyphPoint(P, PenX, M);
        // The check against First keeps a contour's opening point even when it falls on the
        // previous contour's last pixel.
        if (Points.size() > First && Points.back().X == Q.X && Points.back().Y == Q.Y) continue;
        Points.push_back(Q);
      }
    } else {
      const size_t N = Contour.size();
      if (Rounded.size() < N) Rounded.resize(N);
      const TcdGlyphPoint* In = Contour.data();
      TPoint* Out = Rounded.data();
      for (size_t I = 0; I < N; ++I) {
        const Double X = In[I].x + PenX, Y = In[I].y;
        const Double Vx = X * A + Y * B + C, Vy = X * D + Y * E + F;
        // Halves away from zero, as TransformGlyphPoint rounds.
        Integer Tx = static_cast<Integer>(Vx), Ty = static_cast<Integer>(Vy);
        const Double Fx = Vx - Tx, Fy = Vy - Ty;
        // The comparisons count as 0 or 1, which avoids branches: for -2.5, Tx is -2 and Fx is
        // -0.5, so 1 is subtracted to give -3.
        Tx += (Fx >= 0.5) - (Fx <= -0.5);
        Ty += (Fy >= 0.5) - (Fy <= -0.5);
        Out[I] = {Tx, Ty};
      }
      // Pushed unconditionally, so Points.back() below belongs to this contour.
      Points.push_back(Out[0]);
      for (size_t I = 1; I < N; ++I) {
        const TPoint& Last = Points.back();
        if (Last.X != Out[I].X || Last.Y != Out[I].Y) Points.push_back(Out[I]);
      }
    }
    // A contour shrunk to one pixel shows nothing (and a figure needs two
    // points).
    if (Points.size() - First < 2) Points.resize(First);
    else Counts.push_back(static_cast<Integer>(Points.size() - First));
  }
}

}  // namespace

namespace {

// Whether the glyph's cell at PenX (widened by its height on every side, for
// slanted and overhanging outlines) meets the device rectangle.
bool GlyphCellMeets(const TcdGlyph& Glyph, Double PenX, const TCADMatrix4x3& M, const TRect& Visible) {
  // With Top 70 and Bottom -20 the margin is 91 and the tested height runs from -111 to 161. The
  // extra 1 keeps the cell of a blank glyph from having no height.
  const Double Margin = std::fabs(static_cast<Double>(Glyph.Top) - Glyph.Bottom) + 1;
  const Double X1 = PenX + std::min(Glyph.Left, Glyph.Right) - Margin;
  const Double X2 = PenX + std::max(Glyph.Left, Glyph.Right) + Margin;
  const Double Y1 = Glyph.Bottom - Margin, Y2 = Glyph.Top + Margin;
  Double L = 1e300, R = -1e300, T = 1e300, B = -1e300;
  // Rotation or mirroring can make any corner the outermost, so all four are transformed before
  // the bounds are compared.
  for (const Double X : {X1, X2})
    for (const Double Y : {Y1, Y2}) {
      const Double DX = X * M.M[0][0] + Y * M.M[1][0] + M.M[3][0];
      const Double DY = X * M.M[0][1] + Y * M.M[1][1] + M.M[3][1];
      L = std::min(L, DX);
      R = std::max(R, DX);
      T = std::min(T, DY);
      B = std::max(B, DY);
    }
  // NaN coordinates fail every comparison: such a glyph is not drawn.
  return R >= Visible.Left && L <= Visible.Right && B >= Visible.Top && T <= Visible.Bottom;
}

}  // namespace

void TcdTextGlyph::PaintGlyphText(TCanvas* Canvas, Byte Style, const TCADMatrix4x3& Matrix,
                                  const std::u16string& WideText, const std::string& Text, const TRect* Visible) {
  if (!Canvas) return;
  const TColor Color = Canvas->Font()->Color();
  // The polygon call outlines with the pen as well as filling with the brush, so both take the
  // font's colour.
  Canvas->Pen()->SetColor(Color);
  Canvas->Pen()->SetWidth(0);
  Canvas->Brush()->SetColor(Color);
  Canvas->Brush()->SetStyle(bsSolid);
  TcdGDIAdapter& Adapter = CADGDIAdapter();
  Adapter.Canvas = Canvas;
  // All glyphs go into one fill: with winding, neighbours that overlap stay solid where the
  // alternate mode would leave gaps, and inner contours running the opposite way remain holes.
  Adapter.ApplyPolyFillMode(2);  // winding
  const Integer KeptHeight = Canvas->Font()->Height();
  bool HeightChanged = false;
  const bool Wide = !WideText.empty();
  // The canvas font is resized at the first glyph that has to be built, so a text already stored
  // leaves it untouched.
  auto Glyph = [&](Cardinal Code) -> const TcdGlyph* {
    if (const TcdGlyph* G = GetGlyph(Code)) return G;
    if (!HeightChanged) {
      Canvas->Font()->SetHeight(CADGlyphCellHeight);
      HeightChanged = true;
    }
    BuildGlyphEx(Canvas, Wide, Code);
    return GetGlyph(Code);
  };
  // The whole text is one poly-polygon: one fill, one record in a metafile.
  std::vector<TPoint>& Points = PaintPoints();
  std::vector<Integer>& Counts = PaintCounts();
  Points.clear();
  Counts.clear();
  Double Pen = 0;
  ForEachCode(Text, WideText, [&](Cardinal Code) {
    const TcdGlyph* G = Glyph(Code);
    if (!G) return;
    if (!Visible || GlyphCellMeets(*G, Pen, Matrix, *Visible)) AppendGlyph(*G, Pen, Matrix, Points, Counts);
    // The pen moves for glyphs outside the visible rectangle too, or those after them would shift.
    Pen += G->Right - G->Left;
  });
  Adapter.FillPolyPolygon(Points.data(), Counts.data(), static_cast<Integer>(Counts.size()));
  // Bit 4 draws a line at the bottom of 'y', bit 8 one through the middle. Both run from 0 to the
  // final pen position, whichever glyphs were visible. Either letter may have to be built here, so
  // the font height is restored after this.
  if (Style & 12) {
    const TcdGlyph* Y = Glyph('y');
    const Double Low = Y ? Y->Bottom : 0;
    if (Style & 4) DrawTransformedLine(Canvas, 0, Low, Pen, Low, Matrix);
    if (Style & 8) {
      const TcdGlyph* Q = Glyph('Q');
      // With the top of 'Q' at 70 and the bottom of 'y' at -20, the line lies at 25.
      const Double Middle = ((Q ? Q->Top : 0) + Low) / 2;
      DrawTransformedLine(Canvas, 0, Middle, Pen, Middle, Matrix);
    }
  }
  // The canvas font is the caller's again.
  if (HeightChanged) Canvas->Font()->SetHeight(KeptHeight);
}

// --- The container -------------------------------------------------------------------------

TcdTextGlyph* TcdContainerOfTextGlyphs::AddFont(TmvExtFont* Font) {
  // Adds a cell without looking for an equal one, so call IndexOfFont first. The container keeps
  // ownership of the result, and adding more fonts does not move it. No font is recorded as an
  // empty name with style 0.
  auto Cell = std::make_unique<TCellOfContainer>();
  Cell->FaceName = Font ? Font->Name() : std::string();
  Cell->Style = Font ? Font->MvStyle() : 0;
  Cell->Glyphs = std::make_unique<TcdTextGlyph>();
  // The empty text requests no characters; the call is made for the unit factor.
  Cell->Glyphs->BuildAnsiGlyphs({}, Font);
  FCells.push_back(std::move(Cell));
  return FCells.back()->Glyphs.get();
}

// The face name must match exactly, case included, and the first match wins. The -1 for no match
// can go straight to ItemGlyphs, which answers it with null.
Integer TcdContainerOfTextGlyphs::IndexOfFont(const std::string& FaceName, Byte Style) const {
  for (size_t I = 0; I < FCells.size(); ++I)
    if (FCells[I]->Style == Style && FCells[I]->FaceName == FaceName) return static_cast<Integer>(I);
  return -1;
}

TcdTextGlyph* TcdContainerOfTextGlyphs::ItemGlyphs(Integer Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FCells[static_cast<size_t>(Index)]->Glyphs.get();
}

// The count stops at zero, and the fonts are cleared when the last user leaves, so glyph pointers
// obtained earlier must not be used after that.
void TcdContainerOfTextGlyphs::ReleaseUser() {
  if (FUsers > 0) --FUsers;
  if (FUsers <= 0) Clear();
}

// Created on the first call and shared by all callers, so fonts added in one place are found in
// another.
TcdContainerOfTextGlyphs& CADGlyphContainer() {
  static TcdContainerOfTextGlyphs Container;
  return Container;
}

TcdGDIAdapter& CADGDIAdapter() {
  static TcdGDIAdapter Adapter;
  return Adapter;
}
