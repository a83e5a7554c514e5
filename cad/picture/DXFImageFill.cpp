// The fill painter: hatches, solid fills, poly-polygons and gradients. The
// boundary polygons of an area entity become one GDI region (overlaps cancel
// by parity); a hatch strokes its pattern pieces, a gradient polygon or
// gradient entity fills the region's box with its gradient clipped to the
// region, and every other area is filled solid in the pen colour.
//
// A pattern whose lines would lie closer than one device pixel, or that the
// model found too dense to compute, is filled solid in the hatch colour:
// that is what the eye sees, and it costs one region fill. A hatch with more
// pieces than it keeps has them made here at the size drawn.
//
// Recorded into a metafile, a boundary that crosses itself over and over
// (a star) keeps its shape as a polygon or a clip path, made a region when
// the metafile is played at the size it is shown; so does each of many
// boundaries that together cross their rows over and over.
#include "cad/picture/FillPainter.h"
#include "cad/picture/PictureFrameState.h"
#include "cad/picture/PolygonClip.h"
#include "cad/model/fills/CADFills.h"
#include "cad/model/raster/CADGdiPlus.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using gdiplus::GpRect;

// Colours go to GDI+ as ARGB: alpha 255 minus the top byte.
ARGB ToArgb(Integer Color) {
  const Cardinal C = static_cast<Cardinal>(Color);
  const Cardinal A = 255 - (C >> 24);
  return (A << 24) | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

// The colour of an ARGB value as GDI takes it.
COLORREF ColorOfArgb(ARGB C) { return ((C >> 16) & 0xFF) | (C & 0xFF00) | ((C & 0xFF) << 16); }

bool IsIndirectColor(Integer Color) {
  return Color == CADColorForeground || Color == CADColorByLayer || Color == CADColorByBlock;
}

TRIVERTEX Vertex(Integer X, Integer Y, COLORREF Color) {
  TRIVERTEX V;
  V.x = X;
  V.y = Y;
  V.Red = static_cast<Word>((Color & 0xFF) << 8);
  V.Green = static_cast<Word>(((Color >> 8) & 0xFF) << 8);
  V.Blue = static_cast<Word>(((Color >> 16) & 0xFF) << 8);
  return V;
}

// Boundary points projected between two looks at Escape during an export.
constexpr size_t StepPoints = 1 << 16;

Integer RoundDevice(Double V) {
  if (!(V > -2147483647.0)) return -2147483647;
  if (!(V < 2147483647.0)) return 2147483647;
  return static_cast<Integer>(std::nearbyint(V));
}

// Everything the fill selects or creates, given back on every way out.
struct TFillScope {
  HDC Canvas = nullptr;
  Integer Saved = 0;
  HRGN Region = nullptr;
  ~TFillScope() {
    if (Canvas && Saved) RestoreDC(Canvas, Saved);
    if (Region) DeleteObject(Region);
  }
};

// A boundary whose edges cross the rows it spans many times over (one that
// crosses itself, a star) has at a metafile recording's size a region of a
// span for nearly every crossing of every row: tens of millions for one
// of a thousand edges. Such a boundary is recorded as a clip path instead,
// made a region when played at the size it is shown.
constexpr Int64 ManyCrossings = 1 << 18;
constexpr Int64 CrossingsPerRow = 16;

// The crossings of a boundary's edges with the rows they span, and the rows
// from its top to its bottom.
struct TRowCrossings {
  Int64 Crossings = 0;
  Integer Top = 0, Bottom = 0;
};

TRowCrossings RowCrossings(const TPoint* Points, Integer Count) {
  TRowCrossings R{0, Points[0].Y, Points[0].Y};
  for (Integer I = 0; I < Count; ++I) {
    const TPoint& A = Points[I];
    const TPoint& B = Points[I + 1 < Count ? I + 1 : 0];
    R.Crossings += std::abs(static_cast<Int64>(B.Y) - A.Y);
    R.Top = std::min(R.Top, A.Y);
    R.Bottom = std::max(R.Bottom, A.Y);
  }
  return R;
}

bool CrossesItsRowsOften(const TRowCrossings& R) {
  return R.Crossings > ManyCrossings && R.Crossings > CrossingsPerRow * (static_cast<Int64>(R.Bottom) - R.Top);
}

// A region deleted on every way out.
struct TRegionHolder {
  HRGN Region = nullptr;
  ~TRegionHolder() {
    if (Region) DeleteObject(Region);
  }
};

// Fills Rgn (logical units of Dc) with a solid colour.
void FillRegionSolid(HDC Dc, HRGN Rgn, COLORREF Color) {
  HBRUSH Brush = CreateSolidBrush(Color);
  FillRgn(Dc, Rgn, Brush);
  DeleteObject(Brush);
}

}  // namespace

static void PaintGradientBands(TcdPictureFrame& Frame, bool GDIPlusAvailable, TcdDXFGradient& Gradient,
                               const TRect& Box, COLORREF PenColor);

// Lines of a record closer than a device pixel, or a record the model
// refused as too dense: the hatch shows as a solid fill. (A record whose
// lines are all one line is that line.)
static bool HatchShowsSolid(const TcdCADHatch& Hatch, const TCADMatrix4x3& Matrix) {
  if (Hatch.TooDense()) return true;
  const auto& M = Matrix.M;
  for (const TCADPatternLine& R : Hatch.PatternLines) {
    if (IsOneLineFamily(R)) continue;
    const Double A = R.Angle * std::numbers::pi / 180.0;
    const Double C = std::cos(A), S = std::sin(A);
    const Double Across = -R.Offset.x * S + R.Offset.y * C;
    if (!std::isfinite(Across)) continue;
    // The step from one line to the next, at right angles to them.
    const Double Nx = -S * Across, Ny = C * Across;
    const Double Dx = Nx * M[0][0] + Ny * M[1][0], Dy = Nx * M[0][1] + Ny * M[1][1];
    const Double Pixels = std::hypot(Dx, Dy);
    if (std::isfinite(Pixels) && Pixels < 1.0) return true;
  }
  return false;
}

// The length of the piece from A to B that Window (when given) shows.
static Double ShownLength(const TCADPoint3D& A, const TCADPoint3D& B, const TcdDashWindow* Window) {
  const Double Length = std::hypot(B.x - A.x, B.y - A.y);
  if (!Window) return Length;
  Double From = 0, To = 1;
  const auto Clip = [&](Double Start, Double Delta, Double Low, Double High) {
    if (Delta == 0) {
      if (Start < Low || Start > High) To = -1;
      return;
    }
    Double T0 = (Low - Start) / Delta, T1 = (High - Start) / Delta;
    if (T0 > T1) std::swap(T0, T1);
    From = std::max(From, T0);
    To = std::min(To, T1);
  };
  Clip(A.x, B.x - A.x, Window->Left, Window->Right);
  Clip(A.y, B.y - A.y, Window->Top, Window->Bottom);
  return From <= To ? Length * (To - From) : 0;
}

// The points a run gives drawn the way Way: its pairs, or cut here, as
// many as its length holds patterns (the length Window shows, when given,
// where its pieces are cut), rather more than fewer.
static Double RunPoints(const TcdHatchRun& Run, TcdDashWay Way, const TcdDashWindow* Window) {
  if (Way != TcdDashWay::Pieces) return static_cast<Double>(Run.Pairs.size());
  const Double Period = Run.Along.Period();
  if (!(Period > 0)) return static_cast<Double>(Run.Pairs.size());
  const Double Elements = 2 * (Run.Along.ElementCount() / 2);
  Double Length = 0;
  for (size_t K = 0; K + 1 < Run.Pairs.size(); K += 2) Length += ShownLength(Run.Pairs[K], Run.Pairs[K + 1], Window);
  return Elements * (Length / Period + 2 * static_cast<Double>(Run.Phases.size()));
}

bool TcdFillPainter::DrawHatchLines(TcdCADHatch& Hatch) {
  const auto WayOf = [&](const TcdHatchRun& Run) {
    return Run.Dashed ? FFrame.DashWay(Run.Along) : TcdDashWay::Line;
  };
  // Cut here, a piece is cut where the paint shows it.
  TcdDashWindow Window;
  const bool Windowed = FFrame.DashWindowOfPaint(Window);
  // Whether they fit, before any is drawn: a hatch that keeps its lines
  // sums them, one that keeps none walks them an extra time.
  Double Points = 0;
  const bool Fits = Hatch.WalkLines([&](const TcdHatchRun& Run) {
    Points += RunPoints(Run, WayOf(Run), Windowed ? &Window : nullptr);
    if (Hatch.PiecesMadeWhenDrawn()) FFrame.EntityStep();
    return Points <= static_cast<Double>(CADMaxHatchPoints);
  });
  if (!Fits) return false;
  // Runs left waiting by a paint stopped midway are no part of this one.
  FFrame.EndRecordedHatchRuns(false);
  Hatch.WalkLines([&](const TcdHatchRun& Run) {
    switch (WayOf(Run)) {
      case TcdDashWay::Recorded:
        FFrame.DrawRecordedHatchRun(&Hatch, Run);
        break;
      case TcdDashWay::Line:
        FFrame.DrawSegmentPairs(&Hatch, Run.Pairs);
        break;
      case TcdDashWay::Pieces:
        // Cut here, drawn a batch at a time.
        CutHatchRun(
            Run,
            [&](const std::vector<TCADPoint3D>& Pieces) {
              FFrame.DrawSegmentPairs(&Hatch, Pieces);
              FFrame.EntityStep();
              return true;
            },
            Windowed ? &Window : nullptr);
        break;
    }
    FFrame.EntityStep();
    return true;
  });
  FFrame.EndRecordedHatchRuns(true);
  return true;
}

void TcdFillPainter::Paint(TcdDXFEntity* Entity) {
  const TcdPictureSettings& Settings = FFrame.PaintSettings();
  TCanvas* const TargetCanvas = FFrame.PaintCanvas();
  const TCADDrawParams& DrawParams = FFrame.PaintParams();
  auto* Poly = dynamic_cast<TcdCADPolyPolygon*>(Entity);
  if (!Poly) return;
  const bool Canvas = FFrame.PaintsCanvas() && TargetCanvas;
  const bool Matrix = FFrame.PaintsSelection();
  if (!Canvas && !Matrix) return;
  FFrame.SetupEntityPen(Entity);
  auto* Hatch = dynamic_cast<TcdCADHatch*>(Entity);
  if (Hatch && !HatchShowsSolid(*Hatch, DrawParams.Matrix) && DrawHatchLines(*Hatch)) return;
  // Filled solid: a hatch too dense to keep or to make says so.
  if (Hatch) Hatch->NoteFilledSolid(FFrame.PaintConverter());
  const HDC CanvasDc = Canvas ? TargetCanvas->Handle() : nullptr;
  const COLORREF PenColor = Canvas ? static_cast<COLORREF>(TargetCanvas->Pen()->Color()) : 0;

  // The polygons in device units, clipped to a margin around what can show.
  TRect Bounds{-32768, -32768, 65536, 65536};
  if (CanvasDc) {
    TRect Clip;
    if (GetClipBox(CanvasDc, &Clip) != NULLREGION && Clip.Right > Clip.Left && Clip.Bottom > Clip.Top)
      Bounds = {Clip.Left - 2, Clip.Top - 2, Clip.Right + 2, Clip.Bottom + 2};
  }
  // The boundaries' device points one after another, and their counts.
  FPoints.clear();
  FCounts.clear();
  std::vector<TCADPoint2D> Projected;
  // The box of the whole area in device units, before the clip cuts it: a
  // gradient spans it wherever the target shows a part of the area (a
  // window far inside it, a band of rows).
  Double WholeLeft = 0, WholeTop = 0, WholeRight = 0, WholeBottom = 0;
  bool WholeSeen = false;
  size_t Since = 0;
  for (const TCADPolygon2D& Polygon : Poly->Polygons) {
    // A fill of a great many boundaries: an export looks at Escape meanwhile.
    Since += Polygon.size() + 16;
    if (Since >= StepPoints) {
      Since = 0;
      FFrame.EntityStep();
    }
    if (Polygon.size() < 3) continue;
    Projected.clear();
    for (const TCADPoint2D& P : Polygon) {
      TCADPoint3D D;
      FFrame.ToDevice3D({P.x, P.y, 0}, D);
      if (!std::isfinite(D.x) || !std::isfinite(D.y)) {
        Projected.clear();
        break;
      }
      Projected.push_back({D.x, D.y});
    }
    for (const TCADPoint2D& P : Projected) {
      WholeLeft = WholeSeen ? std::min(WholeLeft, P.x) : P.x;
      WholeTop = WholeSeen ? std::min(WholeTop, P.y) : P.y;
      WholeRight = WholeSeen ? std::max(WholeRight, P.x) : P.x;
      WholeBottom = WholeSeen ? std::max(WholeBottom, P.y) : P.y;
      WholeSeen = true;
    }
    Projected = ClipToRect(Projected, Bounds);
    if (Projected.size() < 3) continue;
    for (const TCADPoint2D& P : Projected) FPoints.push_back({RoundDevice(P.x), RoundDevice(P.y)});
    FCounts.push_back(static_cast<Integer>(Projected.size()));
  }
  const size_t Boundaries = FCounts.size();
  if (Boundaries == 0) return;

  // The binding of GDI+ is started on first use.
  const bool GdiPlus = Settings.GDIPlusAvailable && LoadGDIPlus() == 0;
  auto* Gradient = dynamic_cast<TcdCADGradientPolygon*>(Entity);
  auto* Banded = dynamic_cast<TcdDXFGradient*>(Entity);
  const bool IsGradient = Banded || (Gradient && Gradient->GradientType != 0);
  const bool Solid = !IsGradient;
  // Colours: an indirect colour code (by layer, by block, foreground) is
  // the resolved pen colour; the alpha rule holds for plain colours.
  const auto ArgbOf = [&](Integer Code) -> ARGB {
    if (IsIndirectColor(Code) || Code < 0) return ToArgb(static_cast<Integer>(PenColor));
    return ToArgb(Code);
  };
  const ARGB SolidArgb = Solid && GdiPlus ? ArgbOf(Poly->GetColorCode()) : 0;

  // A solid fill of one boundary recorded into a metafile keeps it as a
  // polygon, filled by the winding rule (as its region is) when the
  // metafile is played, at the size it is shown. Its region at the size of
  // the recording holds a span for every crossing of every row: a boundary
  // of ten thousand edges that cross one another (a star) gave hundreds of
  // millions of rectangles, and minutes of work.
  const bool Metafile = CanvasDc && FFrame.DrawsToMetafile();
  const bool OpaqueSolid = Solid && GdiPlus && (SolidArgb >> 24) == 255;
  const bool AsPolygon = Metafile && OpaqueSolid && Boundaries == 1;
  const bool CanvasNeedsRegion = CanvasDc && !AsPolygon && !(Solid && !GdiPlus && Boundaries == 1);
  const bool MatrixNeedsRegion = Matrix && Boundaries > 1;
  // Recorded into a metafile, boundaries that cross their rows many times
  // over make the canvas's clip as paths (SelectRecordedClip).
  FOften.assign(Boundaries, false);
  bool Deferred = false;
  if (Metafile && CanvasNeedsRegion) {
    size_t First = 0;
    TRowCrossings All;
    for (size_t I = 0; I < Boundaries; ++I) {
      const TRowCrossings R = RowCrossings(FPoints.data() + First, FCounts[I]);
      FOften[I] = CrossesItsRowsOften(R);
      Deferred = Deferred || FOften[I];
      All.Crossings += R.Crossings;
      All.Top = I == 0 ? R.Top : std::min(All.Top, R.Top);
      All.Bottom = I == 0 ? R.Bottom : std::max(All.Bottom, R.Bottom);
      First += static_cast<size_t>(FCounts[I]);
    }
    // Many boundaries that together cross their rows many times over (a
    // thousand small stars over one spot, whatever their edges): each of
    // them becomes a clip path of its own too, and a player makes the
    // parity of their areas in one scan.
    if (CrossesItsRowsOften(All)) {
      FOften.assign(Boundaries, true);
      Deferred = true;
    }
  }

  // Each boundary filled by the winding rule, overlaps cancelling by parity;
  // one scan of all edges, however many boundaries there are.
  TFillScope Scope;
  TRect Box{0, 0, 0, 0};
  if ((CanvasNeedsRegion && !Deferred) || MatrixNeedsRegion) {
    Scope.Region = CreatePolygonParityRgn(FPoints.data(), FCounts.data(), static_cast<Integer>(Boundaries),
                                          [this] { FFrame.EntityStep(); });
    // A metafile's clip holds for the fill too.
    if (Metafile) {
      HRGN Clip = CreateRectRgn(0, 0, 0, 0);
      TRect ClipBox;
      if (GetClipRgn(CanvasDc, Clip) == 1 && GetRgnBox(Clip, &ClipBox) != NULLREGION)
        CombineRgn(Scope.Region, Scope.Region, Clip, RGN_AND);
      DeleteObject(Clip);
    }
    if (GetRgnBox(Scope.Region, &Box) == NULLREGION) return;
  } else {
    // Nothing to fill when the points span no area.
    TRect Span{FPoints[0].X, FPoints[0].Y, FPoints[0].X, FPoints[0].Y};
    for (const TPoint& P : FPoints) {
      Span.Left = std::min(Span.Left, P.X);
      Span.Top = std::min(Span.Top, P.Y);
      Span.Right = std::max(Span.Right, P.X);
      Span.Bottom = std::max(Span.Bottom, P.Y);
    }
    if (Span.Right <= Span.Left || Span.Bottom <= Span.Top) return;
  }
  if (CanvasDc) Scope.Saved = SaveDC(CanvasDc), Scope.Canvas = CanvasDc;

  // The selection matrix: the area in its own colour.
  if (Matrix) {
    FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool IsMatrix) {
      if (!IsMatrix) return;
      const COLORREF Color = GetDCPenColor(Dc);
      if (Boundaries == 1) {
        HBRUSH Brush = CreateSolidBrush(Color);
        HGDIOBJ Old = SelectObject(Dc, Brush);
        Polygon(Dc, FPoints.data(), FCounts[0]);
        SelectObject(Dc, Old);
        DeleteObject(Brush);
      } else {
        FillRegionSolid(Dc, Scope.Region, Color);
      }
    });
  }
  if (!CanvasDc) return;

  if (AsPolygon) {
    HBRUSH Brush = CreateSolidBrush(ColorOfArgb(SolidArgb));
    const HGDIOBJ OldBrush = SelectObject(CanvasDc, Brush);
    // The area alone, as its region's fill would be.
    SelectObject(CanvasDc, GetStockObject(NULL_PEN));
    SetPolyFillMode(CanvasDc, WINDING);
    Polygon(CanvasDc, FPoints.data(), FCounts[0]);
    SelectObject(CanvasDc, OldBrush);
    DeleteObject(Brush);
    return;
  }

  if (Solid && !GdiPlus) {
    TargetCanvas->Brush()->SetColor(static_cast<TColor>(PenColor));
    FFrame.ApplyColorModeToBrush();
    const COLORREF Fill = static_cast<COLORREF>(TargetCanvas->Brush()->Color());
    if (Boundaries == 1) {
      HBRUSH Brush = CreateSolidBrush(Fill);
      HGDIOBJ Old = SelectObject(CanvasDc, Brush);
      Polygon(CanvasDc, FPoints.data(), FCounts[0]);
      SelectObject(CanvasDc, Old);
      DeleteObject(Brush);
    } else if (Deferred) {
      if (SelectRecordedClip(CanvasDc, Box)) {
        HBRUSH Brush = CreateSolidBrush(Fill);
        FillRect(CanvasDc, Box, Brush);
        DeleteObject(Brush);
      }
    } else {
      FillRegionSolid(CanvasDc, Scope.Region, Fill);
    }
    TargetCanvas->Brush()->SetStyle(bsClear);
    return;
  }

  // An opaque solid fill of several boundaries recorded into a metafile is
  // its region filled once (a clip of the region and a fill of its box
  // recorded the region twice).
  if (Metafile && OpaqueSolid && !Deferred) {
    FillRegionSolid(CanvasDc, Scope.Region, ColorOfArgb(SolidArgb));
    return;
  }

  // Clip to the region: its box is painted, the clip shapes it.
  if (Deferred) {
    if (!SelectRecordedClip(CanvasDc, Box)) return;
  } else {
    TPoint Origin{0, 0};
    LPtoDP(CanvasDc, &Origin, 1);
    HRGN Clip = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(Clip, Scope.Region, nullptr, RGN_COPY);
    OffsetRgn(Clip, Origin.X, Origin.Y);
    HRGN Old = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(CanvasDc, Old) == 1) CombineRgn(Clip, Clip, Old, RGN_AND);
    DeleteObject(Old);
    SelectClipRgn(CanvasDc, Clip);
    DeleteObject(Clip);
  }
  const GpRect R{Box.Left, Box.Top, TcdFrameState::SaturatingAdd(Box.Right, -Int64(Box.Left)),
                 TcdFrameState::SaturatingAdd(Box.Bottom, -Int64(Box.Top))};

  if (Solid) {
    TcdGDIPlusGraphics G(CanvasDc);
    TcdGDIPlusSolidBrush Brush(SolidArgb);
    G.FillRectWithBrush(&Brush, R);
    return;
  }

  if (Banded) {
    PaintGradientBands(FFrame, GdiPlus, *Banded, Box, PenColor);
    return;
  }

  ARGB C1 = ArgbOf(Gradient->GetColorCode());
  // Without a second colour the gradient runs to white.
  ARGB C2 = Gradient->GradientColor2 < 0 ? 0xFFFFFFFFu : ArgbOf(Gradient->GradientColor2);
  const Byte Type = Gradient->GradientType;
  // The gradient spans the whole area, R is the part of it painted: a
  // window far inside the area, or a band of its rows, shows the colours
  // the whole area has there.
  const Integer WholeX = RoundDevice(WholeLeft), WholeY = RoundDevice(WholeTop);
  const GpRect Whole{WholeX, WholeY,
                     std::max(1, TcdFrameState::SaturatingAdd(RoundDevice(WholeRight), -Int64(WholeX))),
                     std::max(1, TcdFrameState::SaturatingAdd(RoundDevice(WholeBottom), -Int64(WholeY)))};
  if (!GdiPlus) {
    const COLORREF A = ((C1 >> 16) & 0xFF) | (C1 & 0xFF00) | ((C1 & 0xFF) << 16);
    const COLORREF B = ((C2 >> 16) & 0xFF) | (C2 & 0xFF00) | ((C2 & 0xFF) << 16);
    // From A at the area's top to B at its bottom: the painted rows take
    // the colours between that they have there.
    const auto At = [&](Integer Y) {
      const Double T = std::clamp((Double(Y) - Whole.Y) / Whole.Height, 0.0, 1.0);
      COLORREF Mixed = 0;
      for (int Shift = 0; Shift < 24; Shift += 8) {
        const Double From = (A >> Shift) & 0xFF, To = (B >> Shift) & 0xFF;
        Mixed |= static_cast<COLORREF>(std::lround(From + (To - From) * T)) << Shift;
      }
      return Mixed;
    };
    TRIVERTEX V[2] = {Vertex(Box.Left, Box.Top, At(Box.Top)), Vertex(Box.Right, Box.Bottom, At(Box.Bottom))};
    GRADIENT_RECT Mesh{0, 1};
    if (GradientFillEntry) GradientFillEntry(CanvasDc, V, 2, &Mesh, 1, GRADIENT_FILL_RECT_V);
    return;
  }
  if (Type >= 6 && Type <= 9) std::swap(C1, C2);
  const bool Shifted = Gradient->GradientCentered == 0;
  const Double Angle = Gradient->GradientAngle;
  // Area is the gradient's box and Shown the part painted, in the units the
  // gradient is made in: the device's, or, where a drawing's recording
  // would be played (the target stretches the drawing one way more than
  // the other, as a map's frame may), the device's with the less stretched
  // side stretched as the other, as the recording has them, the device's
  // transform stretching them back. So the colours stand where the
  // recording played over the same frame puts them.
  GpRect Area = Whole, Shown = R;
  if (FFrame.PlaysRecordedComments() && !Metafile) {
    const TCADPoint2D Scale = FFrame.PaintScale();
    const Double Across = std::fabs(Scale.x), Down = std::fabs(Scale.y);
    const Double FX = Down > Across ? Down / Across : 1, FY = Across > Down ? Across / Down : 1;
    const auto Fits = [](Double V) { return std::fabs(V) < 1e9; };
    if (std::isfinite(FX) && std::isfinite(FY) && std::max(FX, FY) > 1 + 1e-6 && Fits(WholeLeft * FX) &&
        Fits(WholeRight * FX) && Fits(WholeTop * FY) && Fits(WholeBottom * FY) && Fits(Double(Box.Left) * FX) &&
        Fits(Double(Box.Right) * FX) && Fits(Double(Box.Top) * FY) && Fits(Double(Box.Bottom) * FY)) {
      const auto Round = [](Double V) { return static_cast<Integer>(std::lround(V)); };
      const auto Down1 = [](Double V) { return static_cast<Integer>(std::floor(V)); };
      const auto Up1 = [](Double V) { return static_cast<Integer>(std::ceil(V)); };
      Area = {Round(WholeLeft * FX), Round(WholeTop * FY), std::max(1, Round((WholeRight - WholeLeft) * FX)),
              std::max(1, Round((WholeBottom - WholeTop) * FY))};
      Shown = {Down1(Box.Left * FX), Down1(Box.Top * FY), Up1(Box.Right * FX) - Down1(Box.Left * FX),
               Up1(Box.Bottom * FY) - Down1(Box.Top * FY)};
      SetGraphicsMode(CanvasDc, GM_ADVANCED);
      const XFORM Back{static_cast<Single>(1 / FX), 0, 0, static_cast<Single>(1 / FY), 0, 0};
      ModifyWorldTransform(CanvasDc, &Back, MWT_LEFTMULTIPLY);
    }
  }
  TcdGDIPlusGraphics G(CanvasDc);
  // The area's box grown to hold its own corners turned by (360 - angle)
  // degrees.
  GpRect Turned = Area;
  if (std::fabs(Angle) > 1e-6) {
    const Double A = (360.0 - Angle) * std::numbers::pi / 180.0;
    const Double C = std::fabs(std::cos(A)), S = std::fabs(std::sin(A));
    const Double W = Area.Width * C + Area.Height * S, H = Area.Width * S + Area.Height * C;
    const Double Cx = Area.X + Area.Width / 2.0, Cy = Area.Y + Area.Height / 2.0;
    Turned = {RoundDevice(Cx - W / 2), RoundDevice(Cy - H / 2), RoundDevice(W), RoundDevice(H)};
  }
  static const Single CentredPeak[3] = {0, 1, 0}, CentredAt[3] = {0, 0.5f, 1};
  static const Single ShiftedPeakAt[3] = {0, 0.2f, 1};
  static const Single ShiftedRamp[3] = {0, 0.5f, 1};
  const auto Linear = [&](const Single* Factors, const Single* Positions) {
    TcdGDIPlusLinearGradientBrush Brush(Turned, C1, C2, 0);
    if (Factors) Brush.SetBlend(Factors, Positions, 3);
    if (std::fabs(Angle) > 1e-6) {
      TcdGDIPlusMatrix M(1, 0, 0, 1, 0, 0);
      M.RotateAroundPoint(static_cast<Single>(360.0 - Angle), Turned.X + Turned.Width / 2.0f,
                          Turned.Y + Turned.Height / 2.0f, gdiplus::MatrixOrderAppend);
      Brush.MultiplyTransform(&M, gdiplus::MatrixOrderAppend);
    }
    // The clip shapes the fill. A recording keeps the fill as a picture
    // played at another size: one larger than the area, so that its edge
    // pixels are not blended with what lies past the picture.
    G.FillRectWithBrush(&Brush, Metafile ? Turned : Shown);
  };
  const auto Radial = [&](const GpRect& Circle, const GpPoint& Centre) {
    TcdGDIPlusGraphicsPath Path;
    Path.BeginFigure();
    Path.AddEllipseRect(Circle);
    Path.SetFillMode(gdiplus::FillModeWinding);
    TcdGDIPlusPathGradientBrush Brush(&Path);
    Brush.SetCenterColor(C2);
    Brush.SetCenterPoint(Centre);
    Integer Count = 1;
    Brush.SetSurroundColors(&C1, Count);
    G.FillPathWithBrush(&Brush, &Path);
  };
  switch (Type) {
    case 1:
    case 6: {
      TcdGDIPlusLinearGradientBrush Brush(Area, C1, C2, 1);
      G.FillRectWithBrush(&Brush, Shown);
      break;
    }
    case 2:
    case 7: Linear(CentredPeak, Shifted ? ShiftedPeakAt : CentredAt); break;
    case 4:
      if (Shifted)
        Linear(ShiftedRamp, ShiftedPeakAt);
      else
        Linear(nullptr, nullptr);
      break;
    case 3:
    case 8: {
      TcdGDIPlusSolidBrush Base(C1);
      G.FillRectWithBrush(&Base, Shown);
      const Integer Radius = std::max(Area.Width, Area.Height);
      const auto Add = [](Integer A, Int64 B) { return TcdFrameState::SaturatingAdd(A, B); };
      const GpPoint Centre{Shifted ? Area.X : Add(Area.X, Area.Width / 2), Add(Area.Y, Area.Height)};
      Radial({Add(Centre.X, -Int64(Radius)), Add(Centre.Y, -Int64(Radius)), Add(Radius, Radius), Add(Radius, Radius)},
             Centre);
      break;
    }
    case 5:
    case 9: {
      TcdGDIPlusSolidBrush Base(C1);
      G.FillRectWithBrush(&Base, Shown);
      const Integer Side = std::max(Turned.Width, Turned.Height);
      const auto Add = [](Integer A, Int64 B) { return TcdFrameState::SaturatingAdd(A, B); };
      GpPoint Centre{Add(Turned.X, Turned.Width / 2), Add(Turned.Y, Turned.Height / 2)};
      if (Shifted) {
        const Integer Square0X = Add(Centre.X, -Int64(Side / 2)), Square0Y = Add(Centre.Y, -Int64(Side / 2));
        Centre = {Add(Square0X, RoundDevice(0.2 * Side)), Add(Square0Y, RoundDevice(0.2 * Side))};
      }
      Radial({Add(Centre.X, -Int64(Side / 2)), Add(Centre.Y, -Int64(Side / 2)), Side, Side}, Centre);
      break;
    }
    default: break;
  }
}

// The canvas's clip for a fill recorded into a metafile: the parity region
// of the boundaries that cross their rows a few times, then each of the
// others as a path filled by the winding rule, combined by exclusive-or
// (the parity of the winding regions, as the region of all of them gives),
// within the metafile's clip. Played, the paths become regions at the size
// shown. Box is the clip's box in logical units; false when it is empty.
bool TcdFillPainter::SelectRecordedClip(HDC Dc, TRect& Box) {
  TRegionHolder Kept;
  Kept.Region = CreateRectRgn(0, 0, 0, 0);
  const bool HadClip = GetClipRgn(Dc, Kept.Region) == 1;
  std::vector<TPoint> Points;
  std::vector<Integer> Counts;
  size_t First = 0;
  for (size_t I = 0; I < FCounts.size(); ++I) {
    if (!FOften[I]) {
      Points.insert(Points.end(), FPoints.begin() + static_cast<std::ptrdiff_t>(First),
                    FPoints.begin() + static_cast<std::ptrdiff_t>(First + static_cast<size_t>(FCounts[I])));
      Counts.push_back(FCounts[I]);
    }
    First += static_cast<size_t>(FCounts[I]);
  }
  bool Started = false;
  if (!Counts.empty()) {
    TRegionHolder Few;
    Few.Region = CreatePolygonParityRgn(Points.data(), Counts.data(), static_cast<Integer>(Counts.size()),
                                        [this] { FFrame.EntityStep(); });
    // A region is in device units.
    TPoint Origin{0, 0};
    LPtoDP(Dc, &Origin, 1);
    OffsetRgn(Few.Region, Origin.X, Origin.Y);
    SelectClipRgn(Dc, Few.Region);
    Started = true;
  }
  SetPolyFillMode(Dc, WINDING);
  First = 0;
  for (size_t I = 0; I < FCounts.size(); ++I) {
    if (FOften[I]) {
      BeginPath(Dc);
      Polygon(Dc, FPoints.data() + First, FCounts[I]);
      EndPath(Dc);
      SelectClipPath(Dc, Started ? RGN_XOR : RGN_COPY);
      Started = true;
    }
    First += static_cast<size_t>(FCounts[I]);
  }
  // Nothing selected: the boundaries have no area.
  if (!Started) return false;
  if (HadClip) ExtSelectClipRgn(Dc, Kept.Region, RGN_AND);
  return GetClipBox(Dc, &Box) != NULLREGION && Box.Right > Box.Left && Box.Bottom > Box.Top;
}

// A banded gradient entity: radial from its first to its last colour, or
// bands between neighbouring colours along x or y.
static void PaintGradientBands(TcdPictureFrame& Frame, bool GDIPlusAvailable, TcdDXFGradient& Gradient,
                               const TRect& Box, COLORREF PenColor) {
  if (Gradient.Colors.empty()) return;
  const HDC Dc = Frame.PaintCanvas()->Handle();
  const auto Plain = [&](Integer Code) -> COLORREF {
    return IsIndirectColor(Code) || Code < 0 ? PenColor : static_cast<COLORREF>(Code & 0xFFFFFF);
  };
  TCADBox3D B;
  Gradient.GetEntityBox(B);
  const TPoint P1 = Frame.ToDevicePoint({B.x1, B.y2, B.z1}), P2 = Frame.ToDevicePoint({B.x2, B.y1, B.z2});
  const TPoint Start{std::min(P1.X, P2.X), std::min(P1.Y, P2.Y)}, End{std::max(P1.X, P2.X), std::max(P1.Y, P2.Y)};
  const COLORREF First = Plain(Gradient.Colors.front()), Last = Plain(Gradient.Colors.back());
  if (Gradient.TwoColor > 0) {
    if (GDIPlusAvailable) {
      TcdGDIPlusGraphics G(Dc);
      TcdGDIPlusGraphicsPath Path;
      Path.BeginFigure();
      const GpRect Ellipse{Start.X, Start.Y, TcdFrameState::SaturatingAdd(End.X, -Int64(Start.X)),
                           TcdFrameState::SaturatingAdd(End.Y, -Int64(Start.Y))};
      Path.AddEllipseRect(Ellipse);
      TcdGDIPlusPathGradientBrush Brush(&Path);
      Brush.SetCenterColor(ToArgb(static_cast<Integer>(First)));
      Brush.SetCenterPoint({static_cast<Integer>((Int64(Start.X) + End.X) / 2),
                            static_cast<Integer>((Int64(Start.Y) + End.Y) / 2)});
      ARGB Rim = ToArgb(static_cast<Integer>(Last));
      Integer Count = 1;
      Brush.SetSurroundColors(&Rim, Count);
      G.FillPathWithBrush(&Brush, &Path);
    } else {
      const COLORREF Second = Gradient.Colors.size() > 1 ? Plain(Gradient.Colors[1]) : First;
      COLORREF Mean = 0;
      for (int Shift = 0; Shift < 24; Shift += 8)
        Mean |= ((((First >> Shift) & 0xFF) + ((Second >> Shift) & 0xFF)) / 2) << Shift;
      TRIVERTEX V[2] = {Vertex(Box.Left, Box.Top, Mean), Vertex(Box.Right, Box.Bottom, Mean)};
      GRADIENT_RECT Mesh{0, 1};
      if (GradientFillEntry) GradientFillEntry(Dc, V, 2, &Mesh, 1, GRADIENT_FILL_RECT_V);
    }
    return;
  }
  const bool Vertical = Gradient.Vertical != 0;
  // The ends of a gradient far off the view lie on the device's saturated
  // coordinates: its sums are held within them.
  const Double Step = (Vertical ? Double(End.Y) - Start.Y : Double(End.X) - Start.X) / 100.0;
  const Integer Origin = Vertical ? Start.Y : Start.X;
  const size_t Bands = std::min(Gradient.Colors.size(), Gradient.Positions.size());
  std::unique_ptr<TcdGDIPlusGraphics> G;
  if (GDIPlusAvailable) G = std::make_unique<TcdGDIPlusGraphics>(Dc);
  for (size_t M = 0; M + 1 < Bands; ++M) {
    const Integer From = TcdFrameState::SaturatingAdd(Origin, RoundDevice(Gradient.Positions[M] * Step));
    const Integer To = TcdFrameState::SaturatingAdd(Origin, RoundDevice(Gradient.Positions[M + 1] * Step));
    if (To <= From) continue;
    const COLORREF A = Plain(Gradient.Colors[M]), Z = Plain(Gradient.Colors[M + 1]);
    const TRect Band = Vertical ? TRect{Box.Left, From, Box.Right, To} : TRect{From, Box.Top, To, Box.Bottom};
    if (G) {
      const GpPoint E1 = Vertical ? GpPoint{Band.Left, From} : GpPoint{From, Band.Top};
      const GpPoint E2 = Vertical ? GpPoint{Band.Left, To} : GpPoint{To, Band.Top};
      std::unique_ptr<TcdGDIPlusLinearGradientBrush> Brush = TcdGDIPlusLinearGradientBrush::CreateFromPoints(
          E1, E2, ToArgb(static_cast<Integer>(A)), ToArgb(static_cast<Integer>(Z)));
      if (Brush)
        G->FillRectWithBrush(Brush.get(), {Band.Left, Band.Top, TcdFrameState::SaturatingAdd(Band.Right, -Int64(Band.Left)),
                                           TcdFrameState::SaturatingAdd(Band.Bottom, -Int64(Band.Top))});
    } else {
      TRIVERTEX V[2] = {Vertex(Band.Left, Band.Top, A), Vertex(Band.Right, Band.Bottom, Z)};
      GRADIENT_RECT Mesh{0, 1};
      if (GradientFillEntry)
        GradientFillEntry(Dc, V, 2, &Mesh, 1, Vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
    }
  }
}
