// Paths: figures recorded in device units between BeginPath and EndPath, then
// stroked, filled, widened, flattened or turned into a clip or a region.
#include "platform/graphics/qt_Gdi.h"

#include <algorithm>
#include <cmath>

namespace gdi {

void TPathData::MoveTo(TPointF P) {
  Points.push_back(P);
  Types.push_back(PT_MOVETO);
}

void TPathData::LineTo(TPointF P) {
  if (Points.empty()) {
    MoveTo(P);
    return;
  }
  Points.push_back(P);
  Types.push_back(PT_LINETO);
}

void TPathData::BezierTo(TPointF C1, TPointF C2, TPointF P) {
  if (Points.empty()) MoveTo(C1);
  for (const TPointF& Q : {C1, C2, P}) {
    Points.push_back(Q);
    Types.push_back(PT_BEZIERTO);
  }
}

void TPathData::CloseFigure() {
  if (!Types.empty() && Types.back() != PT_MOVETO) Types.back() |= PT_CLOSEFIGURE;
}

void TPathData::AddQtPath(const QPainterPath& Path) {
  for (int I = 0; I < Path.elementCount(); ++I) {
    const QPainterPath::Element E = Path.elementAt(I);
    if (E.isMoveTo()) {
      // A new subpath closes the previous one: glyph contours are closed.
      CloseFigure();
      MoveTo({E.x, E.y});
    } else if (E.isLineTo()) {
      LineTo({E.x, E.y});
    } else if (E.isCurveTo() && I + 2 < Path.elementCount()) {
      const QPainterPath::Element C2 = Path.elementAt(I + 1), P = Path.elementAt(I + 2);
      BezierTo({E.x, E.y}, {C2.x, C2.y}, {P.x, P.y});
      I += 2;
    }
  }
  CloseFigure();
}

QPainterPath TPathData::ToQtPath(bool Winding) const {
  QPainterPath Path;
  Path.setFillRule(Winding ? Qt::WindingFill : Qt::OddEvenFill);
  for (size_t I = 0; I < Points.size(); ++I) {
    const Byte T = Types[I] & ~PT_CLOSEFIGURE;
    if (T == PT_MOVETO) Path.moveTo(Points[I].X, Points[I].Y);
    else if (T == PT_LINETO) Path.lineTo(Points[I].X, Points[I].Y);
    else if (T == PT_BEZIERTO && I + 2 < Points.size()) {
      Path.cubicTo(Points[I].X, Points[I].Y, Points[I + 1].X, Points[I + 1].Y, Points[I + 2].X, Points[I + 2].Y);
      I += 2;
    }
    if (I < Types.size() && (Types[I] & PT_CLOSEFIGURE)) Path.closeSubpath();
  }
  return Path;
}

void FlattenCubic(TPointF P0, TPointF P1, TPointF P2, TPointF P3, const TRectF* Shown, std::vector<TPointF>& Out) {
  struct TPiece {
    TPointF P0, P1, P2, P3;
    int Depth;
  };
  auto Length = [](const TPiece& C) {
    return std::hypot(C.P1.X - C.P0.X, C.P1.Y - C.P0.Y) + std::hypot(C.P2.X - C.P1.X, C.P2.Y - C.P1.Y) +
           std::hypot(C.P3.X - C.P2.X, C.P3.Y - C.P2.Y);
  };
  auto Off = [&](const TPiece& C) {
    const TRectF& B = *Shown;
    return (C.P0.X < B.L && C.P1.X < B.L && C.P2.X < B.L && C.P3.X < B.L) ||
           (C.P0.X > B.R && C.P1.X > B.R && C.P2.X > B.R && C.P3.X > B.R) ||
           (C.P0.Y < B.T && C.P1.Y < B.T && C.P2.Y < B.T && C.P3.Y < B.T) ||
           (C.P0.Y > B.B && C.P1.Y > B.B && C.P2.Y > B.B && C.P3.Y > B.B);
  };
  // No more than the length of the control polygon, without a root.
  auto Reach = [](const TPiece& C) {
    auto Side = [](TPointF A, TPointF B) { return std::max(std::abs(B.X - A.X), std::abs(B.Y - A.Y)); };
    return Side(C.P0, C.P1) + Side(C.P1, C.P2) + Side(C.P2, C.P3);
  };
  constexpr int MaxSteps = 2000;
  // The pieces halved and not done yet, the next on top: none but for a
  // curve far longer than the device.
  std::vector<TPiece> Todo;
  TPiece C{P0, P1, P2, P3, 0};
  for (;;) {
    // A piece off what shows, of more than three steps (at least 8 pixels
    // long), is its control polygon.
    const bool Cut = Shown && Off(C);
    if (Cut && Reach(C) >= 8) {
      Out.insert(Out.end(), {C.P1, C.P2, C.P3});
      if (Todo.empty()) return;
      C = Todo.back();
      Todo.pop_back();
      continue;
    }
    const double Len = Length(C);
    const int N = std::clamp(static_cast<int>(Len / 2), 2, MaxSteps);
    if (Cut && N > 3) {
      Out.insert(Out.end(), {C.P1, C.P2, C.P3});
    } else if (Shown && Len / 2 > MaxSteps && C.Depth < 48) {
      // Halved where the curve runs (de Casteljau); the first half next.
      auto Mid = [](TPointF A, TPointF B) { return TPointF{(A.X + B.X) / 2, (A.Y + B.Y) / 2}; };
      const TPointF A = Mid(C.P0, C.P1), B = Mid(C.P1, C.P2), E = Mid(C.P2, C.P3);
      const TPointF F = Mid(A, B), G = Mid(B, E), M = Mid(F, G);
      Todo.push_back({M, G, E, C.P3, C.Depth + 1});
      C = {C.P0, A, F, M, C.Depth + 1};
      continue;
    } else {
      for (int K = 1; K <= N; ++K) {
        const double S = double(K) / N, U = 1 - S;
        Out.push_back({U * U * U * C.P0.X + 3 * U * U * S * C.P1.X + 3 * U * S * S * C.P2.X + S * S * S * C.P3.X,
                       U * U * U * C.P0.Y + 3 * U * U * S * C.P1.Y + 3 * U * S * S * C.P2.Y + S * S * S * C.P3.Y});
      }
    }
    if (Todo.empty()) return;
    C = Todo.back();
    Todo.pop_back();
  }
}

std::vector<std::vector<TPointF>> TPathData::Flatten(std::vector<bool>* ClosedFlags, const TRectF* Shown) const {
  std::vector<std::vector<TPointF>> Out;
  if (ClosedFlags) ClosedFlags->clear();
  for (size_t I = 0; I < Points.size(); ++I) {
    const Byte T = Types[I] & ~PT_CLOSEFIGURE;
    if (T == PT_MOVETO || Out.empty()) {
      Out.push_back({Points[I]});
      if (ClosedFlags) ClosedFlags->push_back(false);
    } else if (T == PT_LINETO) {
      Out.back().push_back(Points[I]);
    } else if (T == PT_BEZIERTO && I + 2 < Points.size()) {
      FlattenCubic(Out.back().back(), Points[I], Points[I + 1], Points[I + 2], Shown, Out.back());
      I += 2;
    }
    if (I < Types.size() && (Types[I] & PT_CLOSEFIGURE) && ClosedFlags && !ClosedFlags->empty())
      ClosedFlags->back() = true;
  }
  return Out;
}

}  // namespace gdi

using namespace gdi;

namespace {

// The most elements of a widened path whose overlapping pieces are merged.
constexpr int MaxWidenMergeElements = 4096;

TDc* PathDc(HDC Dc, const char* Name) {
  TDc* D = LookupDc(Dc);
  if (D) Record(*D, {Name});
  return D;
}

// A finished path is needed by the calls that consume one.
bool Ready(TDc* D) { return D && !D->InPath && D->Path.Closed && !D->Path.Points.empty(); }

// Where a path's area is made: the device for painting; for clips and
// regions the device or the largest device (32767 pixels a side) with as
// much room again around it. Work grows with the rows filled.
TRect PathWorkingArea(TDc& D, bool ForPainting) {
  TRect Box = DeviceBounds(D);
  if (ForPainting) return Box;
  constexpr Integer Room = 32767;
  if (Box.Right <= Box.Left || Box.Bottom <= Box.Top) Box = {0, 0, Room, Room};
  return {Box.Left - Room, Box.Top - Room, Box.Right + Room, Box.Bottom + Room};
}

// The area of the path within its working area.
TRegionData PathArea(TDc& D, bool ForPainting) {
  std::vector<bool> Closed;
  const TRect Box = PathWorkingArea(D, ForPainting);
  if (ForPainting && Box.Right <= Box.Left) return {};
  // Curves are flattened finely only where they cross the working area.
  const TRectF Shown = TRectF::Around(Box, 2);
  auto Figures = D.Path.Flatten(&Closed, &Shown);
  TRegionBuilder B;
  FillPolygons(Figures, D.S.PolyFillMode == WINDING, Box, B);
  return B.Take();
}

Integer ClampToInt(double V) {
  if (!(V > -2147483647.0)) return -2147483647;
  if (!(V < 2147483647.0)) return 2147483647;
  return static_cast<Integer>(std::lround(V));
}

void Consume(TDc& D) { D.Path = TPathData{}; }

// What an outline drawn on the device can touch: the visible pixels
// widened by the pen.
TRectF ShownForPen(TDc& D) {
  const TPenObject* Pen = D.Pen();
  return TRectF::Around(DeviceBounds(D), 4 + (Pen ? PenDeviceWidth(D, Pen) : 0));
}

// The device pixels that hold every point of the path (a curve lies within
// its control points).
TRect PathBox(const TPathData& Path) {
  double L = 0, T = 0, R = 0, B = 0;
  bool Any = false;
  for (const TPointF& P : Path.Points) {
    if (!std::isfinite(P.X) || !std::isfinite(P.Y)) continue;
    L = Any ? std::min(L, P.X) : P.X;
    T = Any ? std::min(T, P.Y) : P.Y;
    R = Any ? std::max(R, P.X) : P.X;
    B = Any ? std::max(B, P.Y) : P.Y;
    Any = true;
  }
  if (!Any) return {0, 0, 0, 0};
  return {ClampToInt(std::floor(L)), ClampToInt(std::floor(T)), ClampToInt(std::ceil(R) + 1),
          ClampToInt(std::ceil(B) + 1)};
}

std::vector<std::vector<TPointF>> Rounded(std::vector<std::vector<TPointF>> F) {
  for (auto& L : F)
    for (auto& P : L) P = {std::round(P.X), std::round(P.Y)};
  return F;
}

}  // namespace

bool BeginPath(HDC Dc) {
  TDc* D = PathDc(Dc, "BeginPath");
  if (!D) return false;
  D->Path = TPathData{};
  D->InPath = true;
  return true;
}

bool EndPath(HDC Dc) {
  TDc* D = PathDc(Dc, "EndPath");
  if (!D || !D->InPath) return false;
  D->InPath = false;
  D->Path.Closed = true;
  return true;
}

bool CloseFigure(HDC Dc) {
  TDc* D = PathDc(Dc, "CloseFigure");
  if (!D || !D->InPath) return false;
  D->Path.CloseFigure();
  return true;
}

bool AbortPath(HDC Dc) {
  TDc* D = PathDc(Dc, "AbortPath");
  if (!D) return false;
  D->InPath = false;
  Consume(*D);
  return true;
}

bool StrokePath(HDC Dc) {
  TDc* D = PathDc(Dc, "StrokePath");
  if (!Ready(D)) return false;
  std::vector<bool> Closed;
  const TRectF Shown = ShownForPen(*D);
  auto Figures = Rounded(D->Path.Flatten(&Closed, &Shown));
  StrokePolylines(*D, Figures, Closed);
  D->FlushDirty();
  Consume(*D);
  return true;
}

bool FillPath(HDC Dc) {
  TDc* D = PathDc(Dc, "FillPath");
  if (!Ready(D)) return false;
  PaintRegion(*D, PathArea(*D, true), BrushInk(*D, D->Brush()));
  D->FlushDirty();
  Consume(*D);
  return true;
}

bool StrokeAndFillPath(HDC Dc) {
  TDc* D = PathDc(Dc, "StrokeAndFillPath");
  if (!Ready(D)) return false;
  std::vector<bool> Closed;
  const TRectF Shown = ShownForPen(*D);
  auto Figures = D->Path.Flatten(&Closed, &Shown);
  // Every figure is closed for the fill; the outline closes them too.
  FillAndStroke(*D, PathArea(*D, true), Rounded(Figures), std::vector<bool>(Figures.size(), true));
  D->FlushDirty();
  Consume(*D);
  return true;
}

bool WidenPath(HDC Dc) {
  TDc* D = PathDc(Dc, "WidenPath");
  if (!Ready(D)) return false;
  TPenObject* Pen = D->Pen();
  if (!Pen) return false;
  const QPainterPath Wide = WidenQtPath(*D, Pen, D->Path.ToQtPath(D->S.PolyFillMode == WINDING));
  D->Path = TPathData{};
  // The outline of the stroke's overlapping pieces; merging them costs far
  // more than linear time in their number, and a dashed pen along a long
  // path gives a piece per dash: beyond a few thousand elements the pieces
  // are kept as they are (where they overlap, an alternate fill leaves the
  // overlap out).
  D->Path.AddQtPath(Wide.elementCount() <= MaxWidenMergeElements ? Wide.simplified() : Wide);
  D->Path.Closed = true;
  return true;
}

bool FlattenPath(HDC Dc) {
  TDc* D = PathDc(Dc, "FlattenPath");
  if (!Ready(D)) return false;
  std::vector<bool> Closed;
  auto Figures = D->Path.Flatten(&Closed);
  D->Path = TPathData{};
  for (size_t I = 0; I < Figures.size(); ++I) {
    D->Path.MoveTo(Figures[I][0]);
    for (size_t J = 1; J < Figures[I].size(); ++J) D->Path.LineTo(Figures[I][J]);
    if (Closed[I]) D->Path.CloseFigure();
  }
  D->Path.Closed = true;
  return true;
}

bool SelectClipPath(HDC Dc, Integer Mode) {
  TDc* D = LookupDc(Dc);
  if (!Ready(D) || Mode < RGN_AND || Mode > RGN_COPY) return false;
  Record(*D, {"SelectClipPath", {Mode}});
  if (D->Recorder && D->Recorder->KeepsClipPaths() && !D->Image()) {
    // A DC that records a clip path as such, without pixels of its own,
    // keeps the path's box in its clip: an outer bound of the clip the
    // record gives when played (at the size played). The path's own area at
    // the recording's size holds a span for every crossing of every row: a
    // boundary of ten thousand edges crossing one another gave hundreds of
    // millions. (A Windows metafile has no clip path: its writer records
    // the clip the DC works out.)
    const TRect Path = PathBox(D->Path);
    if (Mode == RGN_COPY || Mode == RGN_AND) {
      CombineClipRegion(*D, TRegionData::FromRect(Path), Mode);
    } else if (Mode != RGN_DIFF && D->S.Clip) {
      // The box of the clip and the path: a union of the boxes themselves
      // cost each path the whole union so far (a fill of 100,000 boundaries
      // records a clip path of each).
      TRect Both = Path;
      if (!D->S.Clip->Empty()) {
        const TRect C = D->S.Clip->Box();
        Both = {std::min(C.Left, Path.Left), std::min(C.Top, Path.Top), std::max(C.Right, Path.Right),
                std::max(C.Bottom, Path.Bottom)};
      }
      CombineClipRegion(*D, TRegionData::FromRect(Both), RGN_COPY);
    }
  } else {
    CombineClipRegion(*D, PathArea(*D, false), Mode);
  }
  Consume(*D);
  return true;
}

bool gdi::GatherClipPath(HDC Dc, Integer Mode, TGatheredClipPaths& Paths) {
  TDc* D = LookupDc(Dc);
  if (!D || Recording(*D) || (Mode != RGN_XOR && Mode != RGN_COPY)) return false;
  // Without a finished path SelectClipPath changes nothing.
  if (!Ready(D)) return true;
  if (Mode == RGN_COPY) Paths = TGatheredClipPaths{};
  // The working area of the first path holds for all: the clip that the
  // ones before change reaches as far.
  if (!Paths.Any) Paths.Box = PathWorkingArea(*D, false);
  Paths.Replace = Paths.Replace || Mode == RGN_COPY;
  Paths.Any = true;
  const uint32_t Area = static_cast<uint32_t>(Paths.Alternate.size());
  Paths.Alternate.push_back(D->S.PolyFillMode != WINDING);
  for (const std::vector<TPointF>& F : D->Path.Flatten(nullptr)) {
    Paths.Points.insert(Paths.Points.end(), F.begin(), F.end());
    Paths.FigureSizes.push_back(F.size());
    Paths.FigureAreas.push_back(Area);
  }
  Consume(*D);
  return true;
}

void gdi::SelectGatheredClipPaths(HDC Dc, TGatheredClipPaths& Paths) {
  TDc* D = LookupDc(Dc);
  if (D && Paths.Any) {
    std::vector<TPolygonView> Views;
    Views.reserve(Paths.FigureSizes.size());
    size_t At = 0;
    for (const size_t N : Paths.FigureSizes) {
      Views.push_back({Paths.Points.data() + At, N});
      At += N;
    }
    const TRegionData Area =
        ParityOfAreas(Views.data(), Paths.FigureAreas.data(), Views.size(), Paths.Alternate, Paths.Box);
    CombineClipRegion(*D, Area, Paths.Replace ? RGN_COPY : RGN_XOR);
  }
  Paths = TGatheredClipPaths{};
}

HRGN PathToRegion(HDC Dc) {
  TDc* D = PathDc(Dc, "PathToRegion");
  if (!Ready(D)) return nullptr;
  auto R = std::make_unique<TRegionObject>();
  R->Data = PathArea(*D, false);
  Consume(*D);
  return AddObject(std::move(R));
}

Integer GetPath(HDC Dc, std::vector<TPoint>& Points, std::vector<Byte>& Types) {
  TDc* D = LookupDc(Dc);
  if (!D || D->InPath || !D->Path.Closed) return -1;
  Points.clear();
  for (const auto& P : D->Path.Points)
    Points.push_back({ClampToInt(P.X), ClampToInt(P.Y)});
  Types = D->Path.Types;
  return static_cast<Integer>(Points.size());
}
