// The painters of the simple entity kinds: the dispatch by kind, points,
// lines, solids, 3-D faces, circles, arcs, splines, leaders, inserts,
// dimensions, external references and packed polylines and polygons.
#include "cad/picture/DXFImage.h"

#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/special/SelectionMatrix.h"
#include "platform/graphics/Gdi.h"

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

// --- Dispatch -------------------------------------------------------------------------------

Integer TcdDXFImage::PaintSimpleEntity(TcdDXFEntity* Entity) {
  if (!Entity) return 0;
  switch (Entity->GetEntityKind() & 0x7F) {
    case CADKindPoint: PaintPoint(Entity); return 0;
    case CADKindLine: PaintLine(Entity); return 0;
    case CADKindSolid: PaintSolid(Entity); return 0;
    case CADKindCircle: PaintCircle(Entity); return 0;
    case CADKindArc: case CADKindEllipse: PaintArc(Entity); return 0;
    case CADKindPolyline: case 35: PaintPolyline(Entity); return 0;
    case CADKindSpline: PaintSpline(Entity); return 0;
    case CADKindLeader: PaintLeader(Entity); return 0;
    case CADKindInsert: case CADKindMText: return PaintInsert(Entity);
    case CADKindDimension: return PaintDimension(Entity);
    case CADKindText: case CADKindAttdef: case CADKindAttrib: PaintText(Entity); return 0;
    case CADKind3dFace: Paint3dFace(Entity); return 0;
    case CADKindImageEnt: PaintImageEntity(Entity); return 0;
    case CADKindViewport: return PaintViewport(Entity);
    case CADKindGradient: case CADKindPolyPolygon: case CADKindGradientPolygon: case CADKindCurvePolygon:
    case CADKindHatch: PaintPolyPolygon(Entity); return 0;
    case CADKindOle2Frame: PaintOleFrame(Entity); return 0;
    case 31: PaintPackedPolylines(Entity); return 0;
    case 32: PaintPackedPolygons(Entity); return 0;
    case CADKindXref: return PaintXref(Entity);
    default: return 0;
  }
}

Integer TcdDXFImage::PaintCompositeEntity(TcdDXFEntity* Entity) {
  if (!Entity) return 0;
  switch (Entity->GetEntityKind() & 0x7F) {
    case CADKindInsert: case CADKindDimension: case CADKindMText: EndInsert(Entity); break;
    case CADKindViewport: EndViewport(Entity); break;
    case CADKindXref: EndXref(Entity); break;
    default: break;
  }
  return 0;
}

// --- Points -----------------------------------------------------------------------------------------

void TcdDXFImage::PaintPoint(TcdDXFEntity* Entity) {
  auto* Point = dynamic_cast<TcdDXFPoint*>(Entity);
  if (!Point) return;
  PointBuffer.clear();
  SetupEntityPen(Entity);
  const Double Thickness = Point->Thickness();
  if (const TcdPointShape* Shape = Point->Shape()) {
    size_t Index = 0;
    for (Integer Count : Shape->RunCounts) {
      PointBuffer.clear();
      for (Integer K = 0; K < Count && Index < Shape->Points.size(); ++K, ++Index)
        PointBuffer.push_back(ToDevicePoint(Shape->Points[Index]));
      if (PointBuffer.size() == 1) PointBuffer.push_back({PointBuffer[0].X + 1, PointBuffer[0].Y});
      if (PointBuffer.size() >= 2)
        ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
          Polyline(Dc, PointBuffer.data(), static_cast<Integer>(PointBuffer.size()));
        });
    }
    PointBuffer.clear();
    if (std::fabs(Thickness) > 1e-6) {
      const size_t Half = Shape->Points.size() / 2;
      for (size_t I = 0; I < Half; ++I) {
        PointBuffer.push_back(ToDevicePoint(Shape->Points[I]));
        PointBuffer.push_back(ToDevicePoint(Shape->Points[I + Half]));
      }
      if (PointBuffer.size() >= 2) {
        const Integer Pieces = static_cast<Integer>(PointBuffer.size() / 2);
        while (static_cast<Integer>(PairCounts.size()) < Pieces + 1) PairCounts.push_back(2);
        ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
          PolyPolyline(Dc, PointBuffer.data(), PairCounts.data(), Pieces);
        });
      }
    }
    return;
  }
  const TPoint A = ToDevicePoint(Point->BasePoint());
  TPoint B{A.X + 1, A.Y};
  if (std::fabs(Thickness) > 1e-6) {
    TCADPoint3D Up{0, 0, Thickness};
    TCADPoint3D Extrusion;
    Point->GetExtrusionDir(Extrusion);
    if (IsNonDefaultExtrusion(Extrusion)) WorldToOCSPoint(Up, Extrusion);
    const TCADPoint3D& P = Point->BasePoint();
    B = ToDevicePoint(TCADPoint3D{P.x + Up.x, P.y + Up.y, P.z + Up.z});
    if (SamePoint(A, B)) B.X = A.X + 1;
  }
  PointBuffer = {A, B};
  ForEachPaintTarget(Entity, [&](HDC Dc, bool) { Polyline(Dc, PointBuffer.data(), 2); });
}

// --- Lines, solids and faces ----------------------------------------------------------------------

void TcdDXFImage::PaintLine(TcdDXFEntity* Entity) {
  auto* Line = dynamic_cast<TcdDXFLine*>(Entity);
  if (!Line) return;
  SetupEntityPen(Entity);
  const bool Continuous = Line->ResolveLines().IsSolidPattern();
  const Double Thickness = Line->Thickness();
  if (Thickness != 0) {
    PointBuffer.clear();
    auto Box = [&](const TCADPoint3D& A, const TCADPoint3D& B) {
      const TPoint DA = ToDevicePoint(A);
      const TPoint DB = ToDevicePoint(B);
      const TPoint DB2 = ToDevicePoint(TCADPoint3D{B.x, B.y, B.z + Thickness});
      const TPoint DA2 = ToDevicePoint(TCADPoint3D{A.x, A.y, A.z + Thickness});
      if (SamePoint(DA, DB) && SamePoint(DB, DB2)) {
        ForEachPaintTarget(Entity, [&](HDC Dc, bool) { SetPixel(Dc, DA.X, DA.Y, PenColorOf(Dc)); });
        return;
      }
      const TPoint Ring[5] = {DA, DB, DB2, DA2, DA};
      ForEachPaintTarget(Entity, [&](HDC Dc, bool) { Polyline(Dc, Ring, 5); });
    };
    if (Continuous) {
      Box(Line->Point(), Line->Point1());
    } else {
      const auto& Pieces = Line->DrawnPoints();
      for (size_t I = 0; I + 1 < Pieces.size(); I += 2) Box(Pieces[I], Pieces[I + 1]);
    }
    return;
  }
  if (ScreenPointsValid && Continuous && ScreenPointCount >= 2) {
    const TPoint A = ScreenPoints[0];
    const TPoint B = ScreenPoints[1];
    if (SamePoint(A, B)) {
      ForEachPaintTarget(Entity, [&](HDC Dc, bool) { SetPixel(Dc, A.X, A.Y, PenColorOf(Dc)); });
    } else {
      const TPoint Pair[2] = {A, B};
      ForEachPaintTarget(Entity, [&](HDC Dc, bool) { Polyline(Dc, Pair, 2); });
    }
    return;
  }
  if (Continuous) DrawPointChain(Entity, Line->DrawnPoints());
  else DrawSegmentPairs(Entity, Line->DrawnPoints());
  Line->ReleaseDrawnPoints();
}

void TcdDXFImage::PaintSolid(TcdDXFEntity* Entity) {
  auto* Solid = dynamic_cast<TcdDXFSolid*>(Entity);
  if (!Solid || !TargetCanvas) return;
  SetupEntityPen(Entity);
  TPen* Pen = TargetCanvas->Pen();
  Pen->SetWidth(0);
  TBrush* Brush = TargetCanvas->Brush();
  const bool Outline = (Entity->GetEntityKind() & 0x7F) == CADKindImageEnt;
  Brush->SetColor(Pen->Color());
  Brush->SetStyle(Outline ? bsClear : bsSolid);
  TPoint Corners[4];
  if (ScreenPointsValid && ScreenPointCount >= 4) {
    Corners[0] = ScreenPoints[0];
    Corners[1] = ScreenPoints[1];
    Corners[2] = ScreenPoints[3];
    Corners[3] = ScreenPoints[2];
  } else {
    Corners[0] = ToDevicePoint(Solid->Point());
    Corners[1] = ToDevicePoint(Solid->Point1());
    Corners[2] = ToDevicePoint(Solid->Point3());
    Corners[3] = ToDevicePoint(Solid->Point2());
  }
  ForEachPaintTarget(Entity, [&](HDC Dc, bool Matrix) {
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

void TcdDXFImage::DashEdge(TcdDXFEntity* Entity, const TCADPoint3D& A, const TCADPoint3D& B,
                           std::vector<TCADPoint3D>& Out) {
  auto* Pen = dynamic_cast<TcdDXFPenLine*>(Entity);
  if (!Pen) {
    Out.push_back(A);
    Out.push_back(B);
    return;
  }
  Pen->ScaledLines().DashSegment(A, B, Out);
}

void TcdDXFImage::Paint3dFace(TcdDXFEntity* Entity) {
  auto* Face = dynamic_cast<TcdDXF3dFace*>(Entity);
  if (!Face) return;
  SetupEntityPen(Entity);
  const TCADPoint3D P[4] = {Face->Point(), Face->Point1(), Face->Point2(), Face->Point3()};
  const bool Continuous = Face->ResolveLines().IsSolidPattern();
  std::vector<TCADPoint3D> Pieces;
  for (Integer I = 0; I < 4; ++I) {
    if (Face->InvisibleEdges & (1 << I)) continue;
    const TCADPoint3D& A = P[I];
    const TCADPoint3D& B = P[(I + 1) % 4];
    if (Continuous) {
      PointBuffer = {ToDevicePoint(A), ToDevicePoint(B)};
      ForEachPaintTarget(Entity, [&](HDC Dc, bool) { Polyline(Dc, PointBuffer.data(), 2); });
    } else {
      Pieces.clear();
      DashEdge(Entity, A, B, Pieces);
      DrawSegmentPairs(Entity, Pieces);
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
}  // namespace

void TcdDXFImage::PaintCircle(TcdDXFEntity* Entity) {
  auto* Circle = dynamic_cast<TcdDXFCircle*>(Entity);
  if (!Circle) return;
  // The centre of a circle is kept in its object coordinates: only the
  // default extrusion lets it be drawn as a device circle.
  const bool Native = NativeArcs && FConverter && !FConverter->NonPlanView &&
                      Circle->ResolveLines().IsSolidPattern() && PlanView(FConverter) && !HasViewTransform() &&
                      !IsNonDefaultExtrusion(Circle->Extrusion());
  if (!Native) {
    PaintPolyline(Entity);
    Circle->ReleaseDrawnCurve();
    return;
  }
  SetupEntityPen(Entity);
  const TPoint C = ToDevicePoint(Circle->Point());
  UpdateDrawScales(DrawParams);
  const Double RX = std::fabs(std::nearbyint(Circle->Radius() * DrawParams.ScaleX));
  const Double RY = std::fabs(std::nearbyint(Circle->Radius() * DrawParams.ScaleY));
  if (!std::isfinite(RX) || !std::isfinite(RY) || RX > 1e9 || RY > 1e9) {
    PaintPolyline(Entity);
    Circle->ReleaseDrawnCurve();
    return;
  }
  const Integer IX = static_cast<Integer>(RX), IY = static_cast<Integer>(RY);
  ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
    TClearBrush Clear(Dc);
    Ellipse(Dc, C.X - IX, C.Y - IY, C.X + IX, C.Y + IY);
  });
}

void TcdDXFImage::PaintArc(TcdDXFEntity* Entity) {
  auto* Arc = dynamic_cast<TcdDXFCircle*>(Entity);
  if (!Arc) return;
  // The points made for this drawing are not held beyond it.
  struct TRelease {
    const TcdDXFCircle* Curve;
    ~TRelease() { Curve->ReleaseDrawnCurve(); }
  } Release{Arc};
  bool Native = NativeArcs && Arc->ResolveLines().IsSolidPattern() && PlanView(FConverter) && !HasViewTransform();
  TCADArcScreenParams Params;
  if (Native) {
    ComputeScreenArc(*Arc, DrawParams, Params);
    Native = Params.Valid != 0;
  }
  const auto& Points = Arc->CurvePoints();
  if (!Native || Points.size() < 2) {
    PaintPolyline(Entity);
    return;
  }
  // GDI turns counter-clockwise as seen on the device: the drawing's turn
  // when the device mirrors y (as it does unless a block mirrors it back).
  const auto& M = DrawParams.Matrix.M;
  const bool Mirrored = M[0][0] * M[1][1] - M[0][1] * M[1][0] < 0;
  const TPoint Start = ToDevicePoint(Mirrored ? Points.front() : Points.back());
  const TPoint End = ToDevicePoint(Mirrored ? Points.back() : Points.front());
  // A full turn: GDI would take the equal end points for a dot.
  if (SamePoint(Start, End)) {
    PaintPolyline(Entity);
    return;
  }
  SetupEntityPen(Entity);
  const TCADBox3D& B = Params.Box;
  // A box past the device's range (a damaged radius) is held at its edge.
  const auto Device = [](Double V) {
    return std::isnan(V) ? 0 : static_cast<Integer>(std::nearbyint(std::clamp(V, -2147483647.0, 2147483647.0)));
  };
  const TRect Box{Device(std::min(B.x1, B.x2)), Device(std::min(B.y1, B.y2)), Device(std::max(B.x1, B.x2)),
                  Device(std::max(B.y1, B.y2))};
  ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
    ::Arc(Dc, Box.Left, Box.Top, Box.Right, Box.Bottom, Start.X, Start.Y, End.X, End.Y);
  });
}

void TcdDXFImage::PaintSpline(TcdDXFEntity* Entity) {
  auto* Spline = dynamic_cast<TcdDXFPolyline*>(Entity);
  if (!Spline) return;
  PolygonBuffer.clear();
  SetupEntityPen(Entity);
  if (auto* S = dynamic_cast<TcdDXFSpline*>(Entity); S && S->ControlCount() < S->FitCount()) {
    PaintPolyline(Entity);
    return;
  }
  if (Spline->PatternIsCurve()) DrawPointChain(Entity, Spline->PatternPoints());
  else DrawSegmentPairs(Entity, Spline->PatternPoints());
}

void TcdDXFImage::PaintLeader(TcdDXFEntity* Entity) {
  auto* Leader = dynamic_cast<TcdDXFLeader*>(Entity);
  if (Leader && Leader->IsSpline == 1) PaintSpline(Entity);
  else PaintPolyline(Entity);
}

// --- Composites -----------------------------------------------------------------------------------------

Integer TcdDXFImage::PaintInsert(TcdDXFEntity* Entity) {
  auto* Insert = dynamic_cast<TcdDXFInsert*>(Entity);
  if (!Insert || !Insert->Block()) return 0;
  if (PaintsSelection()) RegisterForHitTest(Entity);
  return 1;
}

Integer TcdDXFImage::PaintDimension(TcdDXFEntity* Entity) {
  auto* Dimension = dynamic_cast<TcdDXFInsert*>(Entity);
  if (!ShowDimensions || !Dimension || !Dimension->Block()) return 0;
  if (PaintsSelection()) RegisterForHitTest(Entity);
  return 1;
}

Integer TcdDXFImage::PaintXref(TcdDXFEntity* Entity) {
  if (PaintsSelection()) RegisterForHitTest(Entity);
  auto* Xref = dynamic_cast<TcdDXFXref*>(Entity);
  auto* Nested = Xref ? dynamic_cast<TcdDXFImage*>(Xref->Picture()) : nullptr;
  if (!Nested || Nested == this) {
    EndXref(Entity);
    return 0;
  }
  // The referenced drawing's entities use its own stroke fonts; its draw
  // mode follows this picture's for the paint.
  Nested->DrawMode = GetDrawMode();
  FDrawModeOwner = Nested;
  DrawModeGetter = [Nested] { return Nested->DrawMode; };
  DrawModeSetter = [Nested](Byte Value) { Nested->DrawMode = Value; };
  FontListGetter = [Nested]() -> TcdSHXFontList* {
    return Nested->Converter() ? Nested->Converter()->SHXFonts() : nullptr;
  };
  // The referenced drawing's entities are visited next (EndXref ends it).
  return 1;
}

void TcdDXFImage::EndXref(TcdDXFEntity*) {
  if (FDrawModeOwner) DrawMode = FDrawModeOwner->DrawMode;
  FDrawModeOwner = nullptr;
  DrawModeGetter = nullptr;
  DrawModeSetter = nullptr;
  FontListGetter = nullptr;
}

// --- Packed polylines and polygons --------------------------------------------------------------------

void TcdDXFImage::ProjectPackedPoints(const std::vector<Single>& Packed) {
  const Integer Count = PackedPointCount(Packed);
  PolygonBuffer.clear();
  PolygonBuffer.reserve(static_cast<size_t>(Count));
  for (Integer I = 0; I < Count; ++I) PolygonBuffer.push_back(ToDevicePoint(PackedPointAt(Packed, I)));
}

void TcdDXFImage::PaintPackedPolylines(TcdDXFEntity* Entity) {
  auto* Packed = dynamic_cast<TcdDXFPackedPolylines*>(Entity);
  if (!Packed) return;
  SetupEntityPen(Entity);
  ProjectPackedPoints(Packed->Packed);
  const Int64 Available = static_cast<Int64>(PolygonBuffer.size());
  Int64 Cursor = 0;
  for (Integer Run : Packed->Runs) {
    // A run that claims more points than are left (or none) ends the list.
    if (Run <= 0 || Cursor + Run > Available) break;
    if (Run >= 2) {
      const TPoint* First = PolygonBuffer.data() + Cursor;
      ForEachPaintTarget(Entity, [&](HDC Dc, bool) { Polyline(Dc, First, Run); });
    }
    Cursor += Run;
  }
}

void TcdDXFImage::PaintPackedPolygons(TcdDXFEntity* Entity) {
  auto* Packed = dynamic_cast<TcdDXFPackedPolylines*>(Entity);
  if (!Packed || !TargetCanvas) return;
  SetupEntityPen(Entity);
  TargetCanvas->Brush()->SetColor(TargetCanvas->Pen()->Color());
  TargetCanvas->Brush()->SetStyle(bsSolid);
  TargetCanvas->Pen()->SetWidth(0);
  ProjectPackedPoints(Packed->Packed);
  const Int64 Available = static_cast<Int64>(PolygonBuffer.size());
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
    const TPoint* First = PolygonBuffer.data() + Cursor;
    ForEachPaintTarget(Entity, [&](HDC Dc, bool) {
      PolyPolygon(Dc, First, Counts.data(), static_cast<Integer>(Counts.size()));
    });
    Cursor += Used;
    if (Cursor > Available) break;
  }
  TargetCanvas->Brush()->SetStyle(bsClear);
}
