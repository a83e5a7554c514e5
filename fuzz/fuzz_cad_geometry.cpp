// The CAD model takes the values of a drawing file as they stand: line-type
// elements and scales, points, bulges, knots, weights, degrees, angles and
// extrusions. Whatever they are (NaN, infinities, huge or tiny), dashing and
// edge flattening must end, give whole pieces (an even point count), stay
// within a fixed number of points per segment or edge, and keep NaN out of
// boxes.
//
// Input: a mode byte (bit 0 closed chain and true ellipse angles, bit 1
// weights, bit 2 counter-clockwise, bits 3.. the spline degree), an element
// count byte (mod 40), that many floats, the pattern scale (double), then
// points of three doubles (up to 512). Little-endian, as the seeds in
// fuzz/corpus/fuzz_cad_geometry.
#include "cad/model/boundary/Curves2D.h"
#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/lines/CDLines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class TValues {
public:
  TValues(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  size_t Left() const { return FSize - FPos; }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  template <class T>
  T Value() {
    T V{};
    if (Left() >= sizeof(T)) {
      std::memcpy(&V, FData + FPos, sizeof(T));
      FPos += sizeof(T);
    }
    return V;
  }

private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

void Check(bool Condition) {
  if (!Condition) std::abort();
}

void CheckPieces(const std::vector<TCADPoint3D>& Out, size_t Limit) {
  Check(Out.size() % 2 == 0);
  Check(Out.size() <= Limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TValues In(Data, Size);
  const uint8_t Mode = In.Byte();
  TcdLines Lines;
  const int Elements = In.Byte() % 40;
  for (int I = 0; I < Elements; ++I) Lines.AddDashLength(In.Value<float>());
  Lines.SetPatternScale(In.Value<double>());
  std::vector<TCADPoint3D> Points;
  while (In.Left() >= 3 * sizeof(double) && Points.size() < 512)
    Points.push_back({In.Value<double>(), In.Value<double>(), In.Value<double>()});
  if (Points.empty()) return 0;

  // A segment gives at most 16,000 points, plus the pairs at its ends.
  if (!Lines.IsSolidPattern()) {
    std::vector<TCADPoint3D> Out;
    for (size_t I = 0; I + 1 < Points.size(); ++I) {
      Out.clear();
      Lines.DashSegment(Points[I], Points[I + 1], Out);
      CheckPieces(Out, 16010);
      Out.clear();
      Lines.DashSegmentFromOrigin(Points[I], Points[I + 1], Out, Points[0]);
      CheckPieces(Out, 16010);
      for (const TCADPoint3D& P : Out) Check(P.z == 0);
    }
    std::vector<TCADPoint3D> Chain = Points;
    Out.clear();
    Lines.DashCurve(Chain, Out, (Mode & 1) != 0);
    CheckPieces(Out, 16010 * (Points.size() + 1));
    const size_t WholeChain = Out.size();
    // Cut for a window (a zoomed view), a figure gives no more than whole,
    // but for one too long to be cut whole: that one is cut where the window
    // shows it, into no more than a figure of its kind is cut into. A chain
    // that is cut whole gives no more than whole too.
    const TCADPoint3D& W = Points[Points.size() / 2];
    const TcdDashWindow Window{std::fmin(W.x, W.y), std::fmin(W.y, W.z), std::fmax(W.x, W.y), std::fmax(W.y, W.z)};
    std::vector<TCADPoint3D> Cut;
    for (size_t I = 0; I + 1 < Points.size(); ++I) {
      Out.clear();
      Cut.clear();
      Lines.DashSegment(Points[I], Points[I + 1], Out);
      Lines.DashSegment(Points[I], Points[I + 1], Cut, &Window);
      if (Lines.CutWholeUnlessWindowed(Points[I], Points[I + 1]))
        CheckPieces(Cut, 16010);
      else
        Check(Cut.size() % 2 == 0 && Cut.size() <= Out.size());
      // A hatch line's piece at its phase, the same.
      Out.clear();
      Cut.clear();
      Lines.DashSegmentAtPhase(Points[I], Points[I + 1], Points[I].z, Out);
      Lines.DashSegmentAtPhase(Points[I], Points[I + 1], Points[I].z, Cut, &Window);
      CheckPieces(Out, 16010);
      if (Out.size() == 2)
        CheckPieces(Cut, 16010);
      else
        Check(Cut.size() % 2 == 0 && Cut.size() <= Out.size());
    }
    // The chain as DashCurve takes it (a closed one back to its start).
    Chain = Points;
    if ((Mode & 1) != 0) Chain.push_back(Points.front());
    const bool LongChain = Lines.ChainCutWholeUnlessWindowed(Chain.data(), Chain.size());
    Chain = Points;
    Cut.clear();
    Lines.DashCurve(Chain, Cut, (Mode & 1) != 0, &Window);
    if (LongChain)
      CheckPieces(Cut, 16010 * (Points.size() + 1));
    else
      Check(Cut.size() % 2 == 0 && Cut.size() <= WholeChain);
  }

  // Edges from the same values.
  Tcd2DPolyline Polyline;
  Tcd2DSpline Spline;
  Spline.SetDegree(Mode >> 3);
  for (size_t I = 0; I < Points.size(); ++I) {
    const TCADPoint3D& P = Points[I];
    Polyline.AddVertex({P.x, P.y});
    if (I % 2 == 0) Polyline.AddBulge(static_cast<float>(P.z));
    Spline.AddControlPoint({P.x, P.y});
    Spline.AddKnot(static_cast<float>(P.z));
    if (Mode & 2) Spline.AddWeight(P.z);
  }
  Polyline.BuildPoints();
  Check(static_cast<size_t>(Polyline.GetPointCount()) <= Points.size() * 49);
  Spline.BuildPoints();
  Check(static_cast<size_t>(Spline.GetPointCount()) <= Points.size() * 102 + 2);
  for (Integer I = 0; I < Spline.GetPointCount(); ++I) {
    const TCADPoint2D P = Spline.GetPointAt(I);
    (void)P;
  }
  Tcd2DEllipse Ellipse;
  Ellipse.SetCenter({Points[0].x, Points[0].y});
  Ellipse.SetRadius(Points[0].z);
  Ellipse.SetMajorPoint({Points.back().x, Points.back().y});
  Ellipse.SetStartAngle(Points.back().z);
  Ellipse.SetEndAngle(Points[Points.size() / 2].x);
  Ellipse.SetCounterClockwise((Mode & 4) != 0);
  Ellipse.SetTrueAngles((Mode & 1) != 0);
  Ellipse.BuildPoints();
  Check(Ellipse.GetPointCount() == 0 || Ellipse.GetPointCount() == 47);

  // Boxes keep non-finite values out; object coordinates of any extrusion.
  TCADBox3D Box;
  InitEmptyBox(Box);
  for (const TCADPoint3D& P : Points) ExtendBox3D(Box, P);
  for (Integer I = 0; I < Polyline.GetPointCount(); ++I) {
    const TCADPoint2D P = Polyline.GetPointAt(I);
    ExtendBox3D(Box, {P.x, P.y, 0});
  }
  TransformBoxByMatrix(Box, ExtrusionMatrix(Points[0], static_cast<float>(Points.back().x)));
  Check(!std::isnan(Box.x1) && !std::isnan(Box.y1) && !std::isnan(Box.z1) && !std::isnan(Box.x2) &&
        !std::isnan(Box.y2) && !std::isnan(Box.z2));
  TCADPoint3D P = Points.back();
  OCSToWorldPoint(P, Points[0]);
  WorldToOCSPoint(P, Points[0]);
  return 0;
}
