// The painters of the simple entity kinds: points, lines, solids, 3-D
// faces, circles, arcs, splines, leaders and packed polylines and polygons.
// (The dispatch by kind, inserts, dimensions and external references belong
// to the picture's visit: DXFImageFrame.cpp.)
#include "cad/picture/EntityPainter.h"
#include "cad/picture/PackedPolylines.h"
#include "cad/picture/PolylinePainter.h"

#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/special/SelectionMatrix.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>

namespace {

// A clear brush for one figure on a device context.
class TClearBrush {
public:
  explicit TClearBrush(HDC Dc) : FDc(Dc), FOld(SelectObject(Dc, GetStockObject(NULL_BRUSH))) {}
  ~TClearBrush() { SelectObject(FDc, FOld); }
  TClearBrush(const TClearBrush&) = delete;
  TClearBrush& operator=(const TClearBrush&) = delete;

private:
  HDC FDc;
  HGDIOBJ FOld;
};

bool SamePoint(const TPoint& A, const TPoint& B) { return A.X == B.X && A.Y == B.Y; }

}  // namespace

void TcdDXFPackedPolylines::GetEntityBox(TCADBox3D& Box) const {
  InitEmptyBox(Box);
  const Integer Count = PackedPointCount(Packed);
  for (Integer I = 0; I < Count; ++I) ExtendBox3D(Box, PackedPointAt(Packed, I));
}

// --- Points -----------------------------------------------------------------------------------------

void TcdEntityPainter::PaintPoint(TcdDXFEntity* Entity) {
  auto* Point = dynamic_cast<TcdDXFPoint*>(Entity);
  if (!Point) return;
  FPoints.clear();
  FFrame.SetupEntityPen(Entity);
  const Double Thickness = Point->Thickness();
  if (const TcdPointShape* Shape = Point->Shape()) {
    size_t Index = 0;
    for (Integer Count : Shape->RunCounts) {
      FPoints.clear();
      for (Integer K = 0; K < Count && Index < Shape->Points.size(); ++K, ++Index)
        FPoints.push_back(FFrame.ToDevicePoint(Shape->Points[Index]));
      // A run on one pixel (a dot, or a symbol far under a pixel) inks that
      // pixel, as a plain point does.
      if (!FPoints.empty() &&
          std::all_of(FPoints.begin(), FPoints.end(), [&](const TPoint& Q) { return SamePoint(Q, FPoints[0]); })) {
        FFrame.DrawDot(Entity, Shape->Points[Index - FPoints.size()]);
        continue;
      }
      // A polyline leaves its last pixel out: a step past it puts it in,
      // so that an arm's end on the box's far edge inks the last row or
      // column (a symbol's lines are a few pixels, each end counts). A
      // recording played smaller leaves it out again where it is played:
      // there the end is a recorded pixel of its own as well.
      const bool Open = FPoints.size() >= 2 && !SamePoint(FPoints.front(), FPoints.back());
      const TPoint End = FPoints.empty() ? TPoint{0, 0} : FPoints.back();
      if (Open) {
        const TPoint A = FPoints[FPoints.size() - 2];
        const auto Step = [](Integer From, Integer To) {
          return To == From ? To : To > From ? (To < 2147483647 ? To + 1 : To) : (To > -2147483647 ? To - 1 : To);
        };
        FPoints.push_back({Step(A.X, End.X), Step(A.Y, End.Y)});
      }
      if (FPoints.size() >= 2)
        FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
          Polyline(Dc, FPoints.data(), static_cast<Integer>(FPoints.size()));
          if (Open && FFrame.DrawsToMetafile()) SetPixel(Dc, End.X, End.Y, PenColorOf(Dc));
        });
    }
    FPoints.clear();
    if (std::fabs(Thickness) > 1e-6) {
      const size_t Half = Shape->Points.size() / 2;
      for (size_t I = 0; I < Half; ++I) {
        FPoints.push_back(FFrame.ToDevicePoint(Shape->Points[I]));
        FPoints.push_back(FFrame.ToDevicePoint(Shape->Points[I + Half]));
      }
      if (FPoints.size() >= 2) {
        const Integer Pieces = static_cast<Integer>(FPoints.size() / 2);
        while (static_cast<Integer>(FPairCounts.size()) < Pieces + 1) FPairCounts.push_back(2);
        FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
          PolyPolyline(Dc, FPoints.data(), FPairCounts.data(), Pieces);
        });
      }
    }
    return;
  }
  // A plain point inks its pixel (a stroke along its thickness where that
  // reaches past it).
  const TPoint A = FFrame.ToDevicePoint(Point->BasePoint());
  if (std::fabs(Thickness) > 1e-6) {
    const TPoint B = FFrame.ToDevicePoint(AddOrSubtractPoint(Point->BasePoint(), Point->ThicknessVector(), true));
    if (!SamePoint(A, B)) {
      FPoints = {A, B};
      FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool) { Polyline(Dc, FPoints.data(), 2); });
      return;
    }
  }
  FFrame.DrawDot(Entity, Point->BasePoint());
}

// --- Lines, solids and faces ----------------------------------------------------------------------

void TcdEntityPainter::PaintLine(TcdDXFEntity* Entity) {
  auto* Line = dynamic_cast<TcdDXFLine*>(Entity);
  if (!Line) return;
  FFrame.SetupEntityPen(Entity);
  const bool Continuous = Line->ResolveLines().IsSolidPattern();
  // Dashes the device cannot show: the line is drawn whole, from its ends,
  // rather than as up to a thousand pieces.
  const TcdDashWay Way = Continuous ? TcdDashWay::Line : FFrame.DashWay(Line->CopiedScaledLines());
  const bool Whole = Way == TcdDashWay::Line;
  const Double Thickness = Line->Thickness();
  if (Thickness != 0) {
    FPoints.clear();
    auto Box = [&](const TCADPoint3D& A, const TCADPoint3D& B) {
      const TPoint DA = FFrame.ToDevicePoint(A);
      const TPoint DB = FFrame.ToDevicePoint(B);
      const TPoint DB2 = FFrame.ToDevicePoint(TCADPoint3D{B.x, B.y, B.z + Thickness});
      const TPoint DA2 = FFrame.ToDevicePoint(TCADPoint3D{A.x, A.y, A.z + Thickness});
      if (SamePoint(DA, DB) && SamePoint(DB, DB2)) {
        FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool) { SetPixel(Dc, DA.X, DA.Y, PenColorOf(Dc)); });
        return;
      }
      const TPoint Ring[5] = {DA, DB, DB2, DA2, DA};
      FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool) { Polyline(Dc, Ring, 5); });
    };
    if (Whole) {
      Box(Line->Point(), Line->Point1());
    } else {
      const auto& Pieces = Line->DrawnPoints();
      for (size_t I = 0; I + 1 < Pieces.size(); I += 2) Box(Pieces[I], Pieces[I + 1]);
      Line->ReleaseDrawnPoints();
    }
    return;
  }
  const TPoint* ScreenPoints = nullptr;
  Integer ScreenPointCount = 0;
  const bool ScreenPointsValid = FFrame.VisitedScreenPoints(ScreenPoints, ScreenPointCount);
  if (ScreenPointsValid && Whole && ScreenPointCount >= 2) {
    const TPoint A = ScreenPoints[0];
    const TPoint B = ScreenPoints[1];
    if (SamePoint(A, B)) {
      FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool) { SetPixel(Dc, A.X, A.Y, PenColorOf(Dc)); });
    } else {
      const TPoint Pair[2] = {A, B};
      FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool) { Polyline(Dc, Pair, 2); });
    }
    return;
  }
  if (Continuous) {
    FFrame.DrawPointChain(Entity, Line->DrawnPoints(), false);
  } else if (Whole) {
    FEnds = {Line->Point(), Line->Point1()};
    FFrame.DrawPointChain(Entity, FEnds, false);
  } else if (Way == TcdDashWay::Recorded) {
    FEnds = {Line->Point(), Line->Point1()};
    FFrame.DrawRecordedDashes(Entity, Line->CopiedScaledLines(), FEnds, {TcdDashPart{0, false}});
  } else if (TcdDashWindow Window; Line->CopiedScaledLines().CutWholeUnlessWindowed(Line->Point(), Line->Point1()) &&
                                     FFrame.DashWindowOfPaint(Window)) {
    // Too long to be cut whole: its dashes where the paint shows them.
    FEnds.clear();
    Line->CopiedScaledLines().DashSegment(Line->Point(), Line->Point1(), FEnds, &Window);
    FFrame.DrawSegmentPairs(Entity, FEnds);
  } else {
    FFrame.DrawSegmentPairs(Entity, Line->DrawnPoints());
  }
  Line->ReleaseDrawnPoints();
}

void TcdEntityPainter::PaintSolid(TcdDXFEntity* Entity) {
  auto* Solid = dynamic_cast<TcdDXFSolid*>(Entity);
  if (!Solid || !FFrame.PaintCanvas()) return;
  FFrame.SetupEntityPen(Entity);
  TPen* Pen = FFrame.PaintCanvas()->Pen();
  Pen->SetWidth(0);
  TBrush* Brush = FFrame.PaintCanvas()->Brush();
  const bool Outline = (Entity->GetEntityKind() & 0x7F) == CADKindImageEnt;
  Brush->SetColor(Pen->Color());
  Brush->SetStyle(Outline ? bsClear : bsSolid);
  TPoint Corners[4];
  const TPoint* ScreenPoints = nullptr;
  Integer ScreenPointCount = 0;
  const bool ScreenPointsValid = FFrame.VisitedScreenPoints(ScreenPoints, ScreenPointCount);
  if (ScreenPointsValid && ScreenPointCount >= 4) {
    Corners[0] = ScreenPoints[0];
    Corners[1] = ScreenPoints[1];
    Corners[2] = ScreenPoints[3];
    Corners[3] = ScreenPoints[2];
  } else {
    Corners[0] = FFrame.ToDevicePoint(Solid->Point());
    Corners[1] = FFrame.ToDevicePoint(Solid->Point1());
    Corners[2] = FFrame.ToDevicePoint(Solid->Point3());
    Corners[3] = FFrame.ToDevicePoint(Solid->Point2());
  }
  FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool Matrix) {
    if (Matrix) {
      TCanvas* M = SelectionMatrix().GetMatrixCanvas();
      M->Pen()->SetWidth(0);
      M->Brush()->SetStyle(Outline ? bsClear : bsSolid);
      Dc = M->Handle();
      Polygon(Dc, Corners, 4);
      M->Brush()->SetStyle(bsClear);
      return;
    }
    Polygon(Dc, Corners, 4);
  });
  Brush->SetStyle(bsClear);
}

void TcdEntityPainter::DashEdge(TcdDXFEntity* Entity, const TCADPoint3D& A, const TCADPoint3D& B,
                                std::vector<TCADPoint3D>& Out) {
  auto* Pen = dynamic_cast<TcdDXFPenLine*>(Entity);
  if (!Pen) {
    Out.push_back(A);
    Out.push_back(B);
    return;
  }
  Pen->ScaledLines().DashSegment(A, B, Out);
}

void TcdEntityPainter::Paint3dFace(TcdDXFEntity* Entity) {
  auto* Face = dynamic_cast<TcdDXF3dFace*>(Entity);
  if (!Face) return;
  FFrame.SetupEntityPen(Entity);
  const TCADPoint3D P[4] = {Face->Point(), Face->Point1(), Face->Point2(), Face->Point3()};
  const bool Continuous = Face->ResolveLines().IsSolidPattern();
  const TcdDashWay Way = Continuous ? TcdDashWay::Line : FFrame.DashWay(Face->ScaledLines());
  std::vector<TCADPoint3D> Pieces;
  for (Integer I = 0; I < 4; ++I) {
    if (Face->InvisibleEdges & (1 << I)) continue;
    const TCADPoint3D& A = P[I];
    const TCADPoint3D& B = P[(I + 1) % 4];
    if (Way == TcdDashWay::Line) {
      FPoints = {FFrame.ToDevicePoint(A), FFrame.ToDevicePoint(B)};
      FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool) { Polyline(Dc, FPoints.data(), 2); });
    } else if (Way == TcdDashWay::Recorded) {
      FEnds = {A, B};
      FFrame.DrawRecordedDashes(Entity, Face->ScaledLines(), FEnds, {TcdDashPart{0, false}});
    } else {
      Pieces.clear();
      DashEdge(Entity, A, B, Pieces);
      FFrame.DrawSegmentPairs(Entity, Pieces);
    }
  }
}

// --- Circles, arcs and curves -------------------------------------------------------------------------

namespace {
bool PlanView(TcdDXFConverter* C) {
  if (!C) return false;
  const TCADPoint3D V = C->ViewDirection();
  return V.x == 0 && V.y == 0 && V.z > 0;
}

// A continuous curve, or one whose dashes this paint cannot show.
bool DrawnAsTheLine(TcdPictureFrame& Frame, const TcdDXFCircle& Curve) {
  return Curve.ResolveLines().IsSolidPattern() || Frame.DashWay(Curve.CopiedScaledLines()) == TcdDashWay::Line;
}
}  // namespace

void TcdEntityPainter::PaintCircle(TcdDXFEntity* Entity) {
  auto* Circle = dynamic_cast<TcdDXFCircle*>(Entity);
  if (!Circle) return;
  // The centre of a circle is kept in its object coordinates: only the
  // default extrusion lets it be drawn as a device circle.
  const bool Native = FFrame.PaintSettings().NativeArcs && FFrame.PaintConverter() && !FFrame.PaintConverter()->NonPlanView &&
                      DrawnAsTheLine(FFrame, *Circle) && PlanView(FFrame.PaintConverter()) && !FFrame.HasViewTransform() &&
                      !IsNonDefaultExtrusion(Circle->Extrusion());
  if (!Native) {
    FFrame.PaintPolyline(Entity);
    Circle->ReleaseDrawnCurve();
    return;
  }
  FFrame.SetupEntityPen(Entity);
  const TPoint C = FFrame.ToDevicePoint(Circle->Point());
  UpdateDrawScales(FFrame.PaintParams());
  const Double RX = std::fabs(std::nearbyint(Circle->Radius() * FFrame.PaintParams().ScaleX));
  const Double RY = std::fabs(std::nearbyint(Circle->Radius() * FFrame.PaintParams().ScaleY));
  if (!std::isfinite(RX) || !std::isfinite(RY) || RX > 1e9 || RY > 1e9) {
    FFrame.PaintPolyline(Entity);
    Circle->ReleaseDrawnCurve();
    return;
  }
  const Integer IX = static_cast<Integer>(RX), IY = static_cast<Integer>(RY);
  FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
    TClearBrush Clear(Dc);
    Ellipse(Dc, C.X - IX, C.Y - IY, C.X + IX, C.Y + IY);
  });
}

void TcdEntityPainter::PaintArc(TcdDXFEntity* Entity) {
  auto* Arc = dynamic_cast<TcdDXFCircle*>(Entity);
  if (!Arc) return;
  // The points made for this drawing are not held beyond it.
  struct TRelease {
    const TcdDXFCircle* Curve;
    ~TRelease() { Curve->ReleaseDrawnCurve(); }
  } Release{Arc};
  bool Native = FFrame.PaintSettings().NativeArcs && DrawnAsTheLine(FFrame, *Arc) && PlanView(FFrame.PaintConverter()) &&
                !FFrame.HasViewTransform();
  TCADArcScreenParams Params;
  if (Native) {
    ComputeScreenArc(*Arc, FFrame.PaintParams(), Params);
    Native = Params.Valid != 0;
  }
  const auto& Points = Arc->CurvePoints();
  if (!Native || Points.size() < 2) {
    FFrame.PaintPolyline(Entity);
    return;
  }
  // GDI turns counter-clockwise as seen on the device: the drawing's turn
  // when the device mirrors y (as it does unless a block mirrors it back).
  const auto& M = FFrame.PaintParams().Matrix.M;
  const bool Mirrored = M[0][0] * M[1][1] - M[0][1] * M[1][0] < 0;
  const TPoint Start = FFrame.ToDevicePoint(Mirrored ? Points.front() : Points.back());
  const TPoint End = FFrame.ToDevicePoint(Mirrored ? Points.back() : Points.front());
  // A full turn: GDI would take the equal end points for a dot.
  if (SamePoint(Start, End)) {
    FFrame.PaintPolyline(Entity);
    return;
  }
  FFrame.SetupEntityPen(Entity);
  const TCADBox3D& B = Params.Box;
  // A box past the device's range (a damaged radius) is held at its edge.
  const auto Device = [](Double V) {
    return std::isnan(V) ? 0 : static_cast<Integer>(std::nearbyint(std::clamp(V, -2147483647.0, 2147483647.0)));
  };
  const TRect Box{Device(std::min(B.x1, B.x2)), Device(std::min(B.y1, B.y2)), Device(std::max(B.x1, B.x2)),
                  Device(std::max(B.y1, B.y2))};
  FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
    ::Arc(Dc, Box.Left, Box.Top, Box.Right, Box.Bottom, Start.X, Start.Y, End.X, End.Y);
  });
}

void TcdEntityPainter::PaintSpline(TcdDXFEntity* Entity) {
  auto* Spline = dynamic_cast<TcdDXFPolyline*>(Entity);
  if (!Spline) return;
  // Pieces cut for this drawing are not held beyond it.
  struct TRelease {
    const TcdDXFPolyline* Curve;
    ~TRelease() { Curve->ReleaseDrawnCurve(); }
  } Release{Spline};
  FPoints.clear();
  FFrame.SetupEntityPen(Entity);
  if (auto* S = dynamic_cast<TcdDXFSpline*>(Entity); S && S->ControlCount() < S->FitCount()) {
    FFrame.PaintPolyline(Entity);
    return;
  }
  if (Spline->PatternIsCurve()) TcdPolylinePainter::DrawChainForWindow(FFrame, Entity, Spline->PatternPoints(), false);
  else TcdPolylinePainter::DrawDashedCurve(FFrame, Spline, false, FEnds);
}

void TcdEntityPainter::PaintLeader(TcdDXFEntity* Entity) {
  auto* Leader = dynamic_cast<TcdDXFLeader*>(Entity);
  if (Leader && Leader->IsSpline == 1) PaintSpline(Entity);
  else FFrame.PaintPolyline(Entity);
}

// --- Packed polylines and polygons --------------------------------------------------------------------

void TcdEntityPainter::ProjectPackedPoints(const std::vector<Single>& Packed) {
  const Integer Count = PackedPointCount(Packed);
  FPoints.clear();
  FPoints.reserve(static_cast<size_t>(Count));
  for (Integer I = 0; I < Count; ++I) FPoints.push_back(FFrame.ToDevicePoint(PackedPointAt(Packed, I)));
}

void TcdEntityPainter::PaintPackedPolylines(TcdDXFEntity* Entity) {
  auto* Packed = dynamic_cast<TcdDXFPackedPolylines*>(Entity);
  if (!Packed) return;
  FFrame.SetupEntityPen(Entity);
  ProjectPackedPoints(Packed->Packed);
  const Int64 Available = static_cast<Int64>(FPoints.size());
  Int64 Cursor = 0;
  for (Integer Run : Packed->Runs) {
    // A run that claims more points than are left (or none) ends the list.
    if (Run <= 0 || Cursor + Run > Available) break;
    if (Run >= 2) {
      const TPoint* First = FPoints.data() + Cursor;
      FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool) { Polyline(Dc, First, Run); });
    }
    Cursor += Run;
  }
}

void TcdEntityPainter::PaintPackedPolygons(TcdDXFEntity* Entity) {
  auto* Packed = dynamic_cast<TcdDXFPackedPolylines*>(Entity);
  if (!Packed || !FFrame.PaintCanvas()) return;
  FFrame.SetupEntityPen(Entity);
  FFrame.PaintCanvas()->Brush()->SetColor(FFrame.PaintCanvas()->Pen()->Color());
  FFrame.PaintCanvas()->Brush()->SetStyle(bsSolid);
  FFrame.PaintCanvas()->Pen()->SetWidth(0);
  ProjectPackedPoints(Packed->Packed);
  const Int64 Available = static_cast<Int64>(FPoints.size());
  const auto& T = Packed->Runs;
  size_t I = 0;
  Int64 Cursor = 0;
  std::vector<Integer> Counts;
  while (I < T.size()) {
    const Integer C = T[I++];
    // The group's counts and its point number must all be there.
    if (C <= 0 || static_cast<size_t>(C) + 1 > T.size() - I) break;
    Counts.assign(T.begin() + static_cast<std::ptrdiff_t>(I), T.begin() + static_cast<std::ptrdiff_t>(I + C));
    I += static_cast<size_t>(C);
    const Integer Used = T[I++];
    Int64 Sum = 0;
    bool Sound = true;
    for (Integer N : Counts) {
      if (N < 2) Sound = false;
      Sum += N;
    }
    if (!Sound || Used < 0 || Sum > Available - Cursor) break;
    const TPoint* First = FPoints.data() + Cursor;
    FFrame.ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
      PolyPolygon(Dc, First, Counts.data(), static_cast<Integer>(Counts.size()));
    });
    Cursor += Used;
    if (Cursor > Available) break;
  }
  FFrame.PaintCanvas()->Brush()->SetStyle(bsClear);
}
