// The polyline painter: 2-D and 3-D polylines, lightweight polylines,
// polygon meshes, polyface meshes, polylines with thickness and wide
// polylines; also the fallback of circles, arcs, ellipses and splines.
#include "cad/picture/DXFImage.h"

#include "cad/model/entities/DXFCurves.h"
#include "cad/model/special/SelectionMatrix.h"
#include "platform/graphics/Gdi.h"

#include <algorithm>

void TcdDXFImage::PaintPolyline(TcdDXFEntity* Entity) {
  auto* Polyline = dynamic_cast<TcdDXFPolyline*>(Entity);
  if (!Polyline) return;
  // The points made for this drawing are not held beyond it.
  struct TRelease {
    const TcdDXFPolyline* Curve;
    ~TRelease() { Curve->ReleaseDrawnCurve(); }
  } Release{Polyline};
  PolygonBuffer.clear();
  SetupEntityPen(Entity);
  if (Polyline->IsPolygonMesh() || Polyline->HasThickness()) {
    PaintPolylineMesh(Polyline);
  } else if (Polyline->IsPolyfaceMesh()) {
    PaintPolyfaceMesh(Polyline);
  } else {
    PaintPolylineChain(Polyline);
    if (!Polyline->OutlinePoints().empty()) FillPolylineWidths(Polyline);
  }
}

void TcdDXFImage::PaintPolylineMesh(TcdDXFPolyline* Polyline) {
  const std::vector<TCADPoint3D>& List = Polyline->PatternPoints();
  const Int64 Count = static_cast<Int64>(List.size());
  const bool Mesh = Polyline->IsPolygonMesh() && !Polyline->HasThickness();
  Int64 Rows = 2, RowLength = Count / 2;
  if (Mesh) {
    Rows = Polyline->MeshM();
    RowLength = Polyline->MeshN();
  }
  // Counts from the file that do not cover the points are not trusted: the
  // points are drawn as a plain chain.
  if (Rows < 1 || RowLength < 1 || Rows * RowLength != Count || (Rows * RowLength) / Rows != RowLength) {
    PaintPolylineChain(Polyline);
    return;
  }
  const bool Continuous = Polyline->PatternIsCurve();
  const bool ClosedN = Polyline->ClosedN();
  const bool ClosedM = Polyline->IsClosed();
  PolygonBuffer.clear();
  std::vector<Integer> Counts;
  Integer Lines = 0;
  if (Continuous || Mesh) {
    const Int64 Stride = RowLength + (ClosedN ? 1 : 0);
    PolygonBuffer.reserve(static_cast<size_t>(Rows * Stride + RowLength * (Rows + 1)));
    for (Int64 R = 0; R < Rows; ++R) {
      const size_t RowStart = PolygonBuffer.size();
      for (Int64 C = 0; C < RowLength; ++C) PolygonBuffer.push_back(ToDevicePoint(List[static_cast<size_t>(R * RowLength + C)]));
      if (ClosedN) PolygonBuffer.push_back(PolygonBuffer[RowStart]);
      Counts.push_back(static_cast<Integer>(Stride));
    }
    for (Int64 C = 0; C < RowLength; ++C) {
      for (Int64 R = 0; R < Rows; ++R) PolygonBuffer.push_back(PolygonBuffer[static_cast<size_t>(R * Stride + C)]);
      if (ClosedM) PolygonBuffer.push_back(PolygonBuffer[static_cast<size_t>(C)]);
      Counts.push_back(static_cast<Integer>(Rows + (ClosedM ? 1 : 0)));
    }
    Lines = static_cast<Integer>(Rows + RowLength);
  } else {
    for (const TCADPoint3D& P : List) PolygonBuffer.push_back(ToDevicePoint(P));
    if (ClosedN || Polyline->HasThickness()) {
      const Int64 K = RowLength;
      for (Int64 R = 1; R < Rows; ++R)
        for (Int64 J = 0; J < K; ++J) {
          PolygonBuffer.push_back(ToDevicePoint(List[static_cast<size_t>(J + K * R)]));
          PolygonBuffer.push_back(ToDevicePoint(List[static_cast<size_t>(J + K * (R - 1))]));
        }
    }
    Lines = static_cast<Integer>(PolygonBuffer.size() / 2);
    Counts.assign(static_cast<size_t>(Lines), 2);
  }
  if (Lines <= 0) return;
  ForEachPaintTarget(Polyline, [&](HDC Dc, bool) { PolyPolyline(Dc, PolygonBuffer.data(), Counts.data(), Lines); });
}

void TcdDXFImage::PaintPolyfaceMesh(TcdDXFPolyline* Polyline) {
  const std::vector<Integer>& Faces = Polyline->FaceIndices();
  const Integer VertexCount = static_cast<Integer>(Polyline->CurvePoints().size());
  PolygonBuffer.clear();
  std::vector<Integer> Counts;
  struct TCorner {
    TPoint Device;
    bool EdgeVisible;  // the edge from this corner to the next is drawn
  };
  std::vector<TCorner> Ring;
  for (size_t F = 0; F + 3 < Faces.size(); F += 4) {
    Ring.clear();
    for (size_t K = 0; K < 4; ++K) {
      const Integer Number = Faces[F + K];
      // A negative number is a vertex whose following edge is invisible.
      const Integer Index = Number < 0 ? -Number : Number;
      if (Number == 0 || Index > VertexCount) continue;
      Ring.push_back({ToDevicePoint(Polyline->CurvePoints()[static_cast<size_t>(Index - 1)]), Number > 0});
    }
    const size_t N = Ring.size();
    if (N < 2) continue;
    const size_t Edges = N == 2 ? 1 : N;
    // Start after an invisible edge, so that each visible run is one line.
    size_t Start = 0;
    for (size_t I = 0; I < N; ++I)
      if (!Ring[(I + N - 1) % N].EdgeVisible) {
        Start = I;
        break;
      }
    Integer Run = 0;
    for (size_t E = 0; E < Edges; ++E) {
      const size_t From = (Start + E) % N;
      const size_t To = (From + 1) % N;
      if (!Ring[From].EdgeVisible && N > 2) {
        if (Run > 0) Counts.push_back(Run + 1);
        Run = 0;
        continue;
      }
      if (Run == 0) PolygonBuffer.push_back(Ring[From].Device);
      PolygonBuffer.push_back(Ring[To].Device);
      ++Run;
    }
    if (Run > 0) Counts.push_back(Run + 1);
  }
  if (Counts.empty()) return;
  ForEachPaintTarget(Polyline, [&](HDC Dc, bool) {
    PolyPolyline(Dc, PolygonBuffer.data(), Counts.data(), static_cast<Integer>(Counts.size()));
  });
}

void TcdDXFImage::PaintPolylineChain(TcdDXFPolyline* Polyline) {
  const bool Continuous = Polyline->PatternIsCurve();
  const bool Closed = Polyline->Closed();
  // A path joins the corners of wide pens; a thin pen has no joins, and a
  // closed chain simply returns to its first point.
  const bool Path = TargetCanvas && TargetCanvas->Pen()->Width() > 1;
  if (Path) ForEachPaintTarget(nullptr, [&](HDC Dc, bool) { BeginPath(Dc); });
  if (ScreenPointsValid && Continuous && ScreenPointCount >= 2 && ScreenPointCount <= 8) {
    TPoint Ring[9];
    std::copy(ScreenPoints, ScreenPoints + ScreenPointCount, Ring);
    Integer Count = ScreenPointCount;
    if (Closed && !Path && Count > 2) Ring[Count++] = Ring[0];
    ForEachPaintTarget(Polyline, [&](HDC Dc, bool) { ::Polyline(Dc, Ring, Count); });
  } else if (Continuous) {
    DrawPointChain(Polyline, Polyline->PatternPoints(), Closed && !Path);
  } else {
    DrawSegmentPairs(Polyline, Polyline->PatternPoints());
  }
  if (!Path) return;
  ForEachPaintTarget(nullptr, [&](HDC Dc, bool) {
    if (Closed) CloseFigure(Dc);
    EndPath(Dc);
    StrokePath(Dc);
  });
}

void TcdDXFImage::FillPolylineWidths(TcdDXFPolyline* Polyline) {
  if (!TargetCanvas) return;
  const std::vector<TCADPoint3D>& Outline = Polyline->OutlinePoints();
  PolygonBuffer.clear();
  PolygonBuffer.reserve(Outline.size());
  for (const TCADPoint3D& P : Outline) PolygonBuffer.push_back(ToDevicePoint(P));
  TBrush* Brush = TargetCanvas->Brush();
  Brush->SetColor(TargetCanvas->Pen()->Color());
  Brush->SetStyle(bsSolid);
  ApplyColorModeToBrush();
  ForEachPaintTarget(Polyline, [&](HDC Dc, bool Matrix) {
    if (Matrix) {
      TCanvas* M = SelectionMatrix().GetMatrixCanvas();
      M->Brush()->SetStyle(bsSolid);
      Dc = M->Handle();
    }
    const Integer OldMode = SetPolyFillMode(Dc, 2);
    for (size_t I = 0; I + 3 < PolygonBuffer.size(); I += 4) Polygon(Dc, PolygonBuffer.data() + I, 4);
    SetPolyFillMode(Dc, OldMode);
    if (Matrix) SelectionMatrix().GetMatrixCanvas()->Brush()->SetStyle(bsClear);
  });
  Brush->SetStyle(bsClear);
}
