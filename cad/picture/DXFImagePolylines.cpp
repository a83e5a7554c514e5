// The polyline painter: 2-D and 3-D polylines, lightweight polylines,
// polygon meshes, polyface meshes, polylines with thickness and wide
// polylines; also the fallback of circles, arcs, ellipses and splines.
#include "cad/picture/PolylinePainter.h"

#include "cad/model/entities/DXFCurves.h"
#include "cad/model/special/SelectionMatrix.h"
#include "cad/picture/RecordedDashes.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>
#include <cmath>

namespace {

// The sides of the window a point lies beyond: left 1, right 2, top 4,
// bottom 8 (none for a point inside, or one not finite).
unsigned SidesBeyond(const TCADPoint3D& P, const TcdDashWindow& W) {
  return (P.x < W.Left ? 1u : 0u) | (P.x > W.Right ? 2u : 0u) | (P.y < W.Top ? 4u : 0u) | (P.y > W.Bottom ? 8u : 0u);
}

// A chain of more points than this is thinned where a window cannot show it.
constexpr size_t LongChain = 256;

// A long chain painted for a window, thinned to the points its stretches
// in the window need, into Kept: a run of points that all lie beyond one
// side of the window becomes one segment from its first point to its
// last, which lies beyond that side too, and KeptWays holds each point
// kept's way along the whole chain (drawing units), which a pattern is
// laid along: the dashes the window shows stand where the whole chain puts
// them, and a chain of 10^6 points costs what the window shows of it.
// False where that leaves most of the points, or a way is not finite.
bool ThinBesideWindow(const std::vector<TCADPoint3D>& Chain, TcdDashWindow W, std::vector<TCADPoint3D>& Kept,
                      std::vector<Double>& KeptWays) {
  Kept.clear();
  KeptWays.clear();
  if (Chain.size() <= LongChain) return false;
  // Widened by a quarter of its size each way: a wide pen's line beside
  // the window is left as it was.
  const Double AcrossW = (W.Right - W.Left) / 4, DownW = (W.Bottom - W.Top) / 4;
  W = {W.Left - AcrossW, W.Top - DownW, W.Right + AcrossW, W.Bottom + DownW};
  Double Way = 0;
  // The sides the points since the last one kept all lie beyond, and the
  // last of them, kept when the run ends.
  unsigned Common = 0;
  bool Pending = false;
  TCADPoint3D Last{};
  Double LastWay = 0;
  for (size_t I = 0; I < Chain.size(); ++I) {
    const TCADPoint3D& P = Chain[I];
    if (I > 0) Way += Distance3D(Chain[I - 1], P);
    const unsigned Sides = SidesBeyond(P, W);
    if (Common & Sides) {
      Common &= Sides;
      Last = P;
      LastWay = Way;
      Pending = true;
      continue;
    }
    if (Pending) {
      Kept.push_back(Last);
      KeptWays.push_back(LastWay);
      Pending = false;
    }
    Kept.push_back(P);
    KeptWays.push_back(Way);
    Common = Sides;
  }
  if (Pending) {
    Kept.push_back(Last);
    KeptWays.push_back(LastWay);
  }
  if (std::isfinite(Way) && Kept.size() <= Chain.size() / 2) return true;
  Kept.clear();
  KeptWays.clear();
  return false;
}

// Lets go of a scratch list that one huge chain grew.
template <class T>
void LetGoIfHuge(std::vector<T>& List) {
  if (List.capacity() > 4 * LongChain) std::vector<T>().swap(List);
  List.clear();
}

}  // namespace

void TcdPolylinePainter::Paint(TcdDXFEntity* Entity) {
  auto* Polyline = dynamic_cast<TcdDXFPolyline*>(Entity);
  if (!Polyline) return;
  // The points made for this drawing are not held beyond it.
  struct TRelease {
    const TcdDXFPolyline* Curve;
    ~TRelease() { Curve->ReleaseDrawnCurve(); }
  } Release{Polyline};
  FPoints.clear();
  FFrame.SetupEntityPen(Entity);
  if (Polyline->IsPolygonMesh() || Polyline->HasThickness()) {
    PaintMesh(Polyline);
  } else if (Polyline->IsPolyfaceMesh()) {
    PaintPolyfaceMesh(Polyline);
  } else {
    PaintChain(Polyline);
    if (Polyline->IsWide()) FillWidths(Polyline);
  }
}

void TcdPolylinePainter::PaintMesh(TcdDXFPolyline* Polyline) {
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
    PaintChain(Polyline);
    return;
  }
  const bool Continuous = Polyline->PatternIsCurve();
  const bool ClosedN = Polyline->ClosedN();
  const bool ClosedM = Polyline->IsClosed();
  FPoints.clear();
  // A dashed mesh's edges, each dashed from its own ends: its rows, then
  // its columns.
  if (Mesh && MeshEdgesDashed(Polyline)) {
    auto At = [&](Int64 R, Int64 C) { return List[static_cast<size_t>(R * RowLength + C)]; };
    for (Int64 R = 0; R < Rows; ++R)
      for (Int64 C = 0; C < RowLength; ++C)
        if (C + 1 < RowLength || (ClosedN && RowLength > 2)) AddMeshEdge(Polyline, At(R, C), At(R, (C + 1) % RowLength));
    for (Int64 C = 0; C < RowLength; ++C)
      for (Int64 R = 0; R < Rows; ++R)
        if (R + 1 < Rows || (ClosedM && Rows > 2)) AddMeshEdge(Polyline, At(R, C), At((R + 1) % Rows, C));
    DrawMeshEdges(Polyline);
    return;
  }
  std::vector<Integer> Counts;
  Integer Lines = 0;
  if (Continuous || Mesh) {
    const Int64 Stride = RowLength + (ClosedN ? 1 : 0);
    FPoints.reserve(static_cast<size_t>(Rows * Stride + RowLength * (Rows + 1)));
    for (Int64 R = 0; R < Rows; ++R) {
      const size_t RowStart = FPoints.size();
      for (Int64 C = 0; C < RowLength; ++C) FPoints.push_back(FFrame.ToDevicePoint(List[static_cast<size_t>(R * RowLength + C)]));
      if (ClosedN) FPoints.push_back(FPoints[RowStart]);
      Counts.push_back(static_cast<Integer>(Stride));
    }
    for (Int64 C = 0; C < RowLength; ++C) {
      for (Int64 R = 0; R < Rows; ++R) FPoints.push_back(FPoints[static_cast<size_t>(R * Stride + C)]);
      if (ClosedM) FPoints.push_back(FPoints[static_cast<size_t>(C)]);
      Counts.push_back(static_cast<Integer>(Rows + (ClosedM ? 1 : 0)));
    }
    Lines = static_cast<Integer>(Rows + RowLength);
  } else {
    for (const TCADPoint3D& P : List) FPoints.push_back(FFrame.ToDevicePoint(P));
    if (ClosedN || Polyline->HasThickness()) {
      const Int64 K = RowLength;
      for (Int64 R = 1; R < Rows; ++R)
        for (Int64 J = 0; J < K; ++J) {
          FPoints.push_back(FFrame.ToDevicePoint(List[static_cast<size_t>(J + K * R)]));
          FPoints.push_back(FFrame.ToDevicePoint(List[static_cast<size_t>(J + K * (R - 1))]));
        }
    }
    Lines = static_cast<Integer>(FPoints.size() / 2);
    Counts.assign(static_cast<size_t>(Lines), 2);
  }
  if (Lines <= 0) return;
  FFrame.ForEachPaintTarget(Polyline, [&](HDC Dc, bool) { PolyPolyline(Dc, FPoints.data(), Counts.data(), Lines); });
}

void TcdPolylinePainter::PaintPolyfaceMesh(TcdDXFPolyline* Polyline) {
  const std::vector<Integer>& Faces = Polyline->FaceIndices();
  const std::vector<TCADPoint3D>& Vertices = Polyline->CurvePoints();
  const Integer VertexCount = static_cast<Integer>(Vertices.size());
  FPoints.clear();
  // Dashed, each visible edge is dashed from its own ends.
  const bool Dashed = MeshEdgesDashed(Polyline);
  std::vector<Integer> Counts;
  struct TCorner {
    TPoint Device;
    const TCADPoint3D* At;
    bool EdgeVisible;  // the edge from this corner to the next is drawn
  };
  std::vector<TCorner> Ring;
  for (size_t F = 0; F + 3 < Faces.size(); F += 4) {
    Ring.clear();
    for (size_t K = 0; K < 4; ++K) {
      const Integer Number = Faces[F + K];
      // A negative number is a vertex whose following edge is invisible. The
      // range is checked before the sign is dropped: -2^31 has no positive twin.
      if (Number == 0 || Number > VertexCount || Number < -VertexCount) continue;
      const Integer Index = Number < 0 ? -Number : Number;
      const TCADPoint3D& At = Vertices[static_cast<size_t>(Index - 1)];
      Ring.push_back({Dashed ? TPoint{} : FFrame.ToDevicePoint(At), &At, Number > 0});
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
      if (Dashed) {
        AddMeshEdge(Polyline, *Ring[From].At, *Ring[To].At);
        continue;
      }
      if (Run == 0) FPoints.push_back(Ring[From].Device);
      FPoints.push_back(Ring[To].Device);
      ++Run;
    }
    if (Run > 0) Counts.push_back(Run + 1);
  }
  if (Dashed) DrawMeshEdges(Polyline);
  if (Counts.empty()) return;
  FFrame.ForEachPaintTarget(Polyline, [&](HDC Dc, bool) {
    PolyPolyline(Dc, FPoints.data(), Counts.data(), static_cast<Integer>(Counts.size()));
  });
}

bool TcdPolylinePainter::MeshEdgesDashed(TcdDXFPolyline* Polyline) {
  FEdges.clear();
  if (Polyline->ResolveLines().IsSolidPattern()) return false;
  FEdgeWay = FFrame.DashWay(Polyline->CopiedScaledLines());
  return FEdgeWay != TcdDashWay::Line;
}

void TcdPolylinePainter::AddMeshEdge(TcdDXFPolyline* Polyline, const TCADPoint3D& A, const TCADPoint3D& B) {
  FEdges.push_back(A);
  FEdges.push_back(B);
  // A mesh of millions of faces is drawn a batch of edges at a time, and
  // Escape is looked at between the batches (the export stops there).
  if (FEdges.size() < 2 * MeshEdgeBatch) return;
  DrawMeshEdges(Polyline);
  FFrame.EntityStep();
}

void TcdPolylinePainter::DrawMeshEdges(TcdDXFPolyline* Polyline) {
  if (FEdges.empty()) return;
  TcdLines& Lines = Polyline->CopiedScaledLines();
  if (FEdgeWay == TcdDashWay::Recorded) {
    // Whole, with the pattern: the dashes are cut where the recording is
    // played, at the size played.
    FFrame.DrawRecordedPieces(Polyline, Lines, FEdges);
  } else {
    // Cut for this paint, each edge as a segment is (the pattern centred on
    // it, as a 3-D face's edges), drawn a run of pieces at a time (an edge
    // gives up to 16,000 points).
    FRun.clear();
    // An edge too long to be cut whole is cut where the paint shows it.
    TcdDashWindow Window;
    const bool Windowed = FFrame.DashWindowOfPaint(Window);
    for (size_t K = 0; K + 1 < FEdges.size(); K += 2) {
      FStretch.clear();
      const bool Long = Windowed && Lines.CutWholeUnlessWindowed(FEdges[K], FEdges[K + 1]);
      Lines.DashSegment(FEdges[K], FEdges[K + 1], FStretch, Long ? &Window : nullptr);
      FRun.insert(FRun.end(), FStretch.begin(), FStretch.end());
      if (FRun.size() < 4 * MeshEdgeBatch && K + 2 < FEdges.size()) continue;
      FFrame.DrawSegmentPairs(Polyline, FRun);
      FRun.clear();
    }
    if (FRun.capacity() > 8 * MeshEdgeBatch) std::vector<TCADPoint3D>().swap(FRun);
  }
  FEdges.clear();
}

void TcdPolylinePainter::PaintChain(TcdDXFPolyline* Polyline) {
  const bool Continuous = Polyline->PatternIsCurve();
  const bool Closed = Polyline->Closed();
  // A path joins the corners of wide pens; a thin pen has no joins, and a
  // closed chain simply returns to its first point.
  const bool Path = FFrame.PaintCanvas() && FFrame.PaintCanvas()->Pen()->Width() > 1;
  if (Path) FFrame.ForEachPaintTarget(nullptr, [&](HDC Dc, bool) { BeginPath(Dc); });
  const TPoint* Visited = nullptr;
  Integer VisitedCount = 0;
  auto* Curve = dynamic_cast<TcdDXFCircle*>(Polyline);
  if (Curve && PaintViewedCurve(Curve, Closed && !Path)) {
    // Drawn as the window shows it.
  } else if (FFrame.VisitedScreenPoints(Visited, VisitedCount) && Continuous && VisitedCount >= 2 &&
             VisitedCount <= 8) {
    TPoint Ring[9];
    std::copy(Visited, Visited + VisitedCount, Ring);
    Integer Count = VisitedCount;
    if (Closed && !Path && Count > 2) Ring[Count++] = Ring[0];
    FFrame.ForEachPaintTarget(Polyline, [&](HDC Dc, bool) { ::Polyline(Dc, Ring, Count); });
  } else if (Polyline->DrawnFromVertices()) {
    PaintWalkedChain(Polyline, Closed && !Path);
  } else if (Continuous) {
    FFrame.DrawPointChain(Polyline, Polyline->PatternPoints(), Closed && !Path);
  } else {
    DrawDashedCurve(FFrame, Polyline, Closed && !Path, FRun);
  }
  if (!Path) return;
  FFrame.ForEachPaintTarget(nullptr, [&](HDC Dc, bool) {
    if (Closed) CloseFigure(Dc);
    EndPath(Dc);
    StrokePath(Dc);
  });
}

void TcdPolylinePainter::DrawDashedCurve(TcdPictureFrame& Frame, TcdDXFPolyline* Curve, bool Close,
                                         std::vector<TCADPoint3D>& Scratch) {
  const TcdLines& Lines = Curve->CopiedScaledLines();
  switch (Frame.DashWay(Lines)) {
    case TcdDashWay::Line:
      // Dashes the device cannot show are not cut: the curve is drawn as one.
      DrawChainForWindow(Frame, Curve, Curve->CurvePoints(), Close);
      return;
    case TcdDashWay::Recorded: {
      // One chain, or each straight segment its own part.
      const bool Chain = Curve->DashedAsOneChain();
      if (!Chain && !Curve->DashedBySegments()) break;
      Scratch = Chain ? Curve->DashedChainPoints() : Curve->CurvePoints();
      if (Curve->Closed() && Scratch.size() > (Chain ? 0 : 2)) Scratch.push_back(Scratch.front());
      std::vector<TcdDashPart> Parts{TcdDashPart{0, true}};
      if (!Chain) {
        Parts.clear();
        for (size_t I = 0; I + 1 < Scratch.size(); ++I) Parts.push_back({I, false});
      }
      if (Parts.empty()) {
        Scratch.clear();
        break;
      }
      // A circle, arc or ellipse lays its pattern along its own length, as
      // its paint for a window does: a recording played at its last zoom
      // has the dashes the next zoom's paint puts there (a circle of 75.05
      // patterns, one fewer along its chords, was half a pattern off).
      std::vector<Double> Ways;
      const auto* Round = Chain ? dynamic_cast<const TcdDXFCircle*>(Curve) : nullptr;
      if (Round && Round->DrawnPointWays(Ways) && !Ways.empty()) {
        // (A closed one's first point again, on its last or a hair from it.)
        if (Ways.size() + 1 == Scratch.size())
          Ways.push_back(Ways.back() + Distance3D(Scratch[Scratch.size() - 2], Scratch.back()));
        if (Ways.size() != Scratch.size()) Ways.clear();
      }
      // A long chain painted for a window (a spline of 10^5 control
      // points) is played where the window shows it.
      TcdDashWindow Window;
      thread_local std::vector<TCADPoint3D> Thin;
      if (Chain && !Round && Scratch.size() > LongChain && Frame.DashWindowOfPaint(Window) &&
          ThinBesideWindow(Scratch, Window, Thin, Ways))
        Scratch.swap(Thin);
      Frame.DrawRecordedDashes(Curve, Lines, Scratch, Parts, Ways.empty() ? nullptr : &Ways);
      Scratch.clear();
      LetGoIfHuge(Thin);
      return;
    }
    case TcdDashWay::Pieces:
      if (DrawLongCurveInWindow(Frame, Curve, Scratch)) return;
      break;
  }
  Frame.DrawSegmentPairs(Curve, Curve->PatternPoints());
}

void TcdPolylinePainter::DrawChainForWindow(TcdPictureFrame& Frame, TcdDXFEntity* Entity,
                                            const std::vector<TCADPoint3D>& Points, bool Close) {
  thread_local std::vector<TCADPoint3D> Thin;
  thread_local std::vector<Double> Ways;
  TcdDashWindow Window;
  if (!Close && Points.size() > LongChain && Frame.DashWindowOfPaint(Window) &&
      ThinBesideWindow(Points, Window, Thin, Ways)) {
    Frame.DrawPointChain(Entity, Thin, false);
    LetGoIfHuge(Thin);
    LetGoIfHuge(Ways);
    return;
  }
  Frame.DrawPointChain(Entity, Points, Close);
}

bool TcdPolylinePainter::DrawLongCurveInWindow(TcdPictureFrame& Frame, TcdDXFPolyline* Curve,
                                               std::vector<TCADPoint3D>& Scratch) {
  TcdDashWindow Window;
  const bool Chain = Curve->DashedAsOneChain();
  if ((!Chain && !Curve->DashedBySegments()) || !Frame.DashWindowOfPaint(Window)) return false;
  TcdLines& Lines = Curve->CopiedScaledLines();
  // The chain or the segments, as the way with the pattern takes them.
  Scratch = Chain ? Curve->DashedChainPoints() : Curve->CurvePoints();
  if (Curve->Closed() && Scratch.size() > (Chain ? 0 : 2)) Scratch.push_back(Scratch.front());
  // Only a curve its pattern would keep whole for its length takes this
  // way; the others are cut as they always were.
  bool Long = Chain && Lines.ChainCutWholeUnlessWindowed(Scratch.data(), Scratch.size());
  for (size_t I = 0; !Chain && !Long && I + 1 < Scratch.size(); ++I)
    Long = Lines.CutWholeUnlessWindowed(Scratch[I], Scratch[I + 1]);
  if (!Long) {
    Scratch.clear();
    return false;
  }
  std::vector<TCADPoint3D> Pieces, Cut;
  if (Chain) {
    Lines.DashCurve(Scratch, Pieces, false, &Window);
  } else {
    for (size_t I = 0; I + 1 < Scratch.size(); ++I) {
      Cut.clear();
      const bool Windowed = Lines.CutWholeUnlessWindowed(Scratch[I], Scratch[I + 1]);
      Lines.DashSegment(Scratch[I], Scratch[I + 1], Cut, Windowed ? &Window : nullptr);
      Pieces.insert(Pieces.end(), Cut.begin(), Cut.end());
    }
  }
  Scratch.clear();
  Frame.DrawSegmentPairs(Curve, Pieces);
  return true;
}

bool TcdPolylinePainter::PaintViewedCurve(TcdDXFCircle* Curve, bool Close) {
  TcdDashWindow Window;
  if (!FFrame.DashWindowOfPaint(Window)) return false;
  // Its chords stray at most half a pixel from it in the window, however
  // far it is zoomed into; beside the window they stay as few as the
  // drawing's parts of a circle make them.
  if (!Curve->ViewedPoints(DevicePixelLength(FFrame.PaintParams()) / 2, Window, FRun, &FWays)) return false;
  const TcdLines& Lines = Curve->CopiedScaledLines();
  const TcdDashWay Way = Curve->PatternIsCurve() ? TcdDashWay::Line : FFrame.DashWay(Lines);
  if (Way == TcdDashWay::Line) {
    FFrame.DrawPointChain(Curve, FRun, Close);
  } else if (Way == TcdDashWay::Recorded) {
    FFrame.DrawRecordedDashes(Curve, Lines, FRun, {TcdDashPart{0, true}}, &FWays);
  } else {
    // Cut here along the curve's own length, where the window shows it.
    for (size_t I = 0; I + 1 < FWays.size(); ++I) FWays[I] = (FWays[I + 1] - FWays[I]) / Lines.Scale();
    if (!FWays.empty()) FWays.pop_back();
    FStretch.clear();
    Curve->CopiedScaledLines().DashCurve(FRun, FStretch, false, &Window, &FWays);
    FFrame.DrawSegmentPairs(Curve, FStretch);
    FStretch.clear();
  }
  FRun.clear();
  FWays.clear();
  return true;
}

void TcdPolylinePainter::PaintWalkedChain(TcdDXFPolyline* Polyline, bool Close) {
  // Run by run: a polyline of 10^6 arcs never stands whole in memory, and
  // Escape is looked at between the runs (the export stops there).
  TcdCurveWalk Walk = WalkForThisPaint();
  const bool Continuous = Polyline->WalksContinuous(Walk);
  // Recorded with its pattern, each run is the curve's points and parts.
  const TcdLines& Lines = Polyline->CopiedScaledLines();
  const bool Recorded = !Continuous && FFrame.DashWay(Lines) == TcdDashWay::Recorded;
  if (Recorded) Walk.Parts = &FParts;
  // Painted for a window, its arcs are cut finer there and the pattern is
  // laid along the ways of their pieces.
  if (Recorded && Walk.Window) Walk.Ways = &FWays;
  // The arcs of a wide one that its band records whole (FillWidths) are
  // recorded as the band's are, their pattern along their own length
  // (their points have it along the arc as the recording shows it,
  // shortened where its plane leans away).
  if (Recorded && Polyline->IsWide() && FFrame.PaintCanvas()) Walk.LineArcs = &FLineArcs;
  TCADPoint3D First{}, Last{};
  bool Started = false;
  for (bool More = true; More;) {
    FRun.clear();
    FParts.clear();
    FLineArcs.clear();
    FWays.clear();
    // A continuous chain goes on from the last point of the run before.
    if (Continuous && Started) FRun.push_back(Last);
    More = Polyline->WalkDrawnCurve(Walk, FRun);
    if (Recorded) {
      DrawRecordedRun(Polyline, Lines);
    } else if (!Continuous) {
      FFrame.DrawSegmentPairs(Polyline, FRun);
    } else if (!FRun.empty()) {
      if (!Started && !More) {
        FFrame.DrawPointChain(Polyline, FRun, Close);
        break;
      }
      if (!Started) First = FRun.front();
      Last = FRun.back();
      Started = true;
      if (!More && Close) FRun.push_back(First);
      FFrame.DrawPointChain(Polyline, FRun, false);
    }
    if (More) FFrame.EntityStep();
  }
  // The scratch list of one huge polyline is not kept for the next ones.
  if (FRun.capacity() > 2 * Walk.Budget) std::vector<TCADPoint3D>().swap(FRun);
  FWays.clear();
}

void TcdPolylinePainter::DrawRecordedRun(TcdDXFPolyline* Polyline, const TcdLines& Lines) {
  if (FLineArcs.empty()) {
    if (!FParts.empty()) FFrame.DrawRecordedDashes(Polyline, Lines, FRun, FParts, FWays.empty() ? nullptr : &FWays);
    return;
  }
  // The run in stretches of parts and of arcs, one after another, each
  // recorded on its own: a stretch of parts ends where an arc starts, one
  // of arcs where the next does not.
  size_t Part = 0, Arc = 0;
  while (Part < FParts.size() || Arc < FLineArcs.size()) {
    const bool Arcs = Part == FParts.size() || (Arc < FLineArcs.size() && FLineArcs[Arc].First < FParts[Part].First);
    if (Arcs) {
      FStretchArcs.clear();
      const size_t From = FLineArcs[Arc].First;
      do {
        FStretchArcs.push_back(FLineArcs[Arc]);
        FStretchArcs.back().First -= From;
        FStretchArcs.back().End -= From;
        ++Arc;
      } while (Arc < FLineArcs.size() && FLineArcs[Arc].First == FLineArcs[Arc - 1].End);
      const size_t To = FLineArcs[Arc - 1].End;
      FStretch.assign(FRun.begin() + static_cast<std::ptrdiff_t>(From), FRun.begin() + static_cast<std::ptrdiff_t>(To));
      FFrame.DrawRecordedArcLine(Polyline, Lines, FStretch, FStretchArcs);
    } else {
      FStretchParts.clear();
      const size_t From = FParts[Part].First;
      for (; Part < FParts.size() && (Arc == FLineArcs.size() || FParts[Part].First < FLineArcs[Arc].First); ++Part)
        FStretchParts.push_back({FParts[Part].First - From, FParts[Part].Chain});
      const size_t To = Arc < FLineArcs.size() ? FLineArcs[Arc].First : FRun.size();
      FStretch.assign(FRun.begin() + static_cast<std::ptrdiff_t>(From), FRun.begin() + static_cast<std::ptrdiff_t>(To));
      FFrame.DrawRecordedDashes(Polyline, Lines, FStretch, FStretchParts);
    }
  }
}

TcdCurveWalk TcdPolylinePainter::WalkForThisPaint() {
  TcdCurveWalk Walk;
  // An arc's pieces stray at most half a pixel from it.
  Walk.Tolerance = DevicePixelLength(FFrame.PaintParams()) / 2;
  // Dashes the device cannot show are not cut: the curve is drawn as one.
  Walk.SolidBelow = ShortestShownPattern(FFrame.PaintParams());
  // A segment too long to be cut whole is cut where the paint shows it.
  if (FFrame.DashWindowOfPaint(FWindow)) {
    Walk.Window = &FWindow;
    const auto& M = FFrame.PaintParams().Matrix.M;
    for (int K = 0; K < 4; ++K)
      for (int C = 0; C < 2; ++C) Walk.PixelMap[K][C] = M[K][C];
    Walk.Pixels = true;
  }
  return Walk;
}

void TcdPolylinePainter::FillWidths(TcdDXFPolyline* Polyline) {
  if (!FFrame.PaintCanvas()) return;
  TBrush* Brush = FFrame.PaintCanvas()->Brush();
  Brush->SetColor(FFrame.PaintCanvas()->Pen()->Color());
  Brush->SetStyle(bsSolid);
  FFrame.ApplyColorModeToBrush();
  if (!Polyline->DrawnFromVertices()) {
    FillQuadrilaterals(Polyline, Polyline->OutlinePoints());
  } else {
    // Run by run as the chain, its arcs and dashes as the chain's.
    TcdCurveWalk Walk = WalkForThisPaint();
    // Recorded with their pattern, the arcs' bands are whole and their
    // dashes cut where the recording is played, at the size played (a map's
    // background is recorded at some 33,000 pixels and shown at a
    // thirtieth of that, or zoomed in).
    const TcdLines& Lines = Polyline->CopiedScaledLines();
    if (!Polyline->WalksContinuous(Walk) && FFrame.DashWay(Lines) == TcdDashWay::Recorded) Walk.BandArcs = &FBandArcs;
    for (bool More = true; More;) {
      FRun.clear();
      FBandArcs.clear();
      More = Polyline->WalkOutline(Walk, FRun);
      if (FBandArcs.empty())
        FillQuadrilaterals(Polyline, FRun);
      else
        FillRecordedBands(Polyline, Lines);
      if (More) FFrame.EntityStep();
    }
    if (FRun.capacity() > 2 * Walk.Budget) std::vector<TCADPoint3D>().swap(FRun);
  }
  Brush->SetStyle(bsClear);
}

void TcdPolylinePainter::FillRecordedBands(TcdDXFPolyline* Polyline, const TcdLines& Lines) {
  const std::vector<Byte> Comment = FFrame.BandArcsComment(Lines, FBandArcs);
  if (Comment.empty()) {
    FillQuadrilaterals(Polyline, FRun);
    return;
  }
  // The arcs' quadrilaterals after their comment, the rest (straight
  // segments, arcs cut here) before.
  FArcQuads.clear();
  FOtherQuads.clear();
  size_t At = 0;
  for (const TcdBandArc& A : FBandArcs) {
    FOtherQuads.insert(FOtherQuads.end(), FRun.begin() + static_cast<std::ptrdiff_t>(At),
                       FRun.begin() + static_cast<std::ptrdiff_t>(A.First));
    FArcQuads.insert(FArcQuads.end(), FRun.begin() + static_cast<std::ptrdiff_t>(A.First),
                     FRun.begin() + static_cast<std::ptrdiff_t>(A.End));
    At = A.End;
  }
  FOtherQuads.insert(FOtherQuads.end(), FRun.begin() + static_cast<std::ptrdiff_t>(At), FRun.end());
  FillQuadrilaterals(Polyline, FOtherQuads);
  FillQuadrilaterals(Polyline, FArcQuads, &Comment);
}

namespace {

bool SameDevicePoint(const TPoint& A, const TPoint& B) { return A.X == B.X && A.Y == B.Y; }

// How a quadrilateral of device points turns: 1 or -1 when convex (its
// corners turn one way or not at all), 0 when all four points lie on one
// line, 2 otherwise (concave, or crossing itself).
int QuadTurn(const TPoint* Q) {
  bool Left = false, Right = false;
  for (int K = 0; K < 4; ++K) {
    const TPoint &A = Q[K], &B = Q[(K + 1) % 4], &C = Q[(K + 2) % 4];
    // In doubles: the points may lie anywhere in the 32 bits of the device.
    const double Cross = (static_cast<double>(B.X) - A.X) * (static_cast<double>(C.Y) - B.Y) -
                         (static_cast<double>(B.Y) - A.Y) * (static_cast<double>(C.X) - B.X);
    Left = Left || Cross > 0;
    Right = Right || Cross < 0;
  }
  return Left && Right ? 2 : Left ? 1 : Right ? -1 : 0;
}

}  // namespace

void TcdPolylinePainter::FillQuadrilaterals(TcdDXFPolyline* Polyline, const std::vector<TCADPoint3D>& Outline,
                                            const std::vector<Byte>* Comment) {
  if (Outline.size() < 4) return;
  FPoints.clear();
  FPoints.reserve(Outline.size());
  for (const TCADPoint3D& P : Outline) FPoints.push_back(FFrame.ToDevicePoint(P));
  // Quadrilaterals that follow one another edge to edge (the pieces of an
  // arc, straight segments mitred together, the pieces of one dash) make
  // one band: its two sides, one polygon. Each band goes the same way round,
  // so that all of them, filled by the winding rule in one call, cover what
  // they cover one by one (10^5 wide half circles were millions of
  // polygons). A quadrilateral that is not convex is filled on its own.
  FBandPoints.clear();
  FBandCounts.clear();
  FLoose.clear();
  const size_t Count = FPoints.size() / 4 * 4;
  for (size_t I = 0; I < Count;) {
    const TPoint* Q = &FPoints[I];
    int Turn = QuadTurn(Q);
    I += 4;
    if (Turn == 2) {
      FLoose.insert(FLoose.end(), Q, Q + 4);
      continue;
    }
    // One side from the first quadrilateral's second point, the other from
    // its first: each goes on through the far ends of those that follow.
    FSide.assign({Q[0], Q[3]});
    const size_t Start = FBandPoints.size();
    FBandPoints.push_back(Q[1]);
    FBandPoints.push_back(Q[2]);
    for (; I < Count; I += 4) {
      const TPoint* R = &FPoints[I];
      if (!SameDevicePoint(R[0], Q[3]) || !SameDevicePoint(R[1], Q[2])) break;
      const int Next = QuadTurn(R);
      if (Next == 2 || (Next != 0 && Turn != 0 && Next != Turn)) break;
      if (Turn == 0) Turn = Next;
      if (!SameDevicePoint(R[2], FBandPoints.back())) FBandPoints.push_back(R[2]);
      if (!SameDevicePoint(R[3], FSide.back())) FSide.push_back(R[3]);
      Q = R;
    }
    for (size_t K = FSide.size(); K-- > 0;)
      if (!SameDevicePoint(FSide[K], FBandPoints.back())) FBandPoints.push_back(FSide[K]);
    while (FBandPoints.size() - Start > 1 && SameDevicePoint(FBandPoints.back(), FBandPoints[Start]))
      FBandPoints.pop_back();
    if (Turn < 0) std::reverse(FBandPoints.begin() + static_cast<std::ptrdiff_t>(Start), FBandPoints.end());
    // A band on one pixel is that pixel: a polygon of two points.
    if (FBandPoints.size() - Start == 1) FBandPoints.push_back(FBandPoints.back());
    FBandCounts.push_back(static_cast<Integer>(FBandPoints.size() - Start));
  }
  FFrame.ForEachPaintTarget(Polyline, [&](HDC Dc, bool Matrix) {
    if (Matrix) {
      TCanvas* M = SelectionMatrix().GetMatrixCanvas();
      M->Brush()->SetStyle(bsSolid);
      Dc = M->Handle();
    }
    const Integer OldMode = SetPolyFillMode(Dc, WINDING);
    if (!FBandCounts.empty()) {
      // The comment right before its poly-polygon: the selection matrix
      // takes the band.
      // Played at once in a paint that plays its dashes: the band drawn as
      // the player draws it, the poly-polygon only where it draws none.
      bool Drawn = false;
      if (Comment && !Matrix) {
        if (FFrame.PlaysRecordedComments())
          Drawn = DrawCommentedRecord(Dc, *Comment, FBandPoints.data(), static_cast<Integer>(FBandPoints.size()));
        else
          GdiComment(Dc, static_cast<Cardinal>(Comment->size()), Comment->data());
      }
      if (!Drawn)
        PolyPolygon(Dc, FBandPoints.data(), FBandCounts.data(), static_cast<Integer>(FBandCounts.size()));
    }
    for (size_t I = 0; I + 3 < FLoose.size(); I += 4) Polygon(Dc, FLoose.data() + I, 4);
    SetPolyFillMode(Dc, OldMode);
    if (Matrix) SelectionMatrix().GetMatrixCanvas()->Brush()->SetStyle(bsClear);
  });
}
