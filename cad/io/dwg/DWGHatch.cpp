// Hatches (patterned, solid or gradient fills with their boundary paths) and
// splines.
#include "cad/io/dwg/DWGInserts.h"

#include "cad/io/dwg/DWGReader.h"
#include "cad/model/boundary/Curves2D.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/fills/CADFills.h"

#include <cmath>
#include <memory>

namespace {

constexpr Double DwgHatchRadToDeg = 57.29577951308232;

// The least bits of one path (flags, edge count, object count), one edge
// (its type), one pattern line (BD, 2BD, 2BD, BS).
constexpr UInt64 DwgHatchLeastBitsPath = 6;
constexpr UInt64 DwgHatchLeastBitsEdge = 8;
constexpr UInt64 DwgHatchLeastBitsPatternLine = 12;

TCADPoint2D DwgHatchPoint(TdwgBitCursor& C) {
  const TCADPoint3D P = C.Read2RawDoubles();
  return {P.x, P.y};
}

// One edge of an edge path (nullptr for an unknown type, which reads nothing
// more).
std::unique_ptr<Tcd2DCurve> DwgHatchEdge(TdwgBitCursor& C) {
  const Byte Type = C.ReadRawChar();
  switch (Type) {
    case 1: {
      auto L = std::make_unique<Tcd2DLine>();
      L->SetStartPoint(DwgHatchPoint(C));
      L->SetEndPoint(DwgHatchPoint(C));
      return L;
    }
    case 2:
    case 3: {
      std::unique_ptr<Tcd2DArc> A;
      if (Type == 2) {
        A = std::make_unique<Tcd2DArc>();
        A->SetCenter(DwgHatchPoint(C));
      } else {
        auto E = std::make_unique<Tcd2DEllipse>();
        E->SetCenter(DwgHatchPoint(C));
        E->SetMajorPoint(DwgHatchPoint(C));
        // The angles of an elliptic edge are parameters.
        E->SetTrueAngles(false);
        A = std::move(E);
      }
      A->SetRadius(C.ReadBitDouble());
      A->SetStartAngle(C.ReadBitDouble() * DwgHatchRadToDeg);
      A->SetEndAngle(C.ReadBitDouble() * DwgHatchRadToDeg);
      A->SetCounterClockwise(C.ReadBit() != 0);
      return A;
    }
    case 4: {
      auto S = std::make_unique<Tcd2DSpline>();
      S->SetDegree(C.ReadBitLong());
      const bool Rational = C.ReadBit() != 0;
      C.ReadBit();  // periodic
      const Integer Knots = C.ReadBitLong();
      const Integer Controls = C.ReadBitLong();
      const UInt64 K = C.BoundCount(Knots, DwgLeastBitsBitDouble);
      for (UInt64 I = 0; I < K; ++I) S->AddKnot(static_cast<Single>(C.ReadBitDouble()));
      const UInt64 N = C.BoundCount(Controls, DwgLeastBits2RawDoubles);
      for (UInt64 I = 0; I < N; ++I) {
        S->AddControlPoint(DwgHatchPoint(C));
        // The weights make a rational edge (an exact arc) follow its curve.
        if (Rational) S->AddWeight(C.ReadBitDouble());
      }
      return S;
    }
    default: return nullptr;
  }
}

}  // namespace

void TdwgHatch::ReadEntityData(TdwgBitCursor& C) {
  auto* Hatch = static_cast<TcdCADHatch*>(Entity);
  if (Version >= DwgR2004) {
    const Integer Gradient = C.ReadBitLong();
    C.ReadBitLong();  // reserved
    Hatch->GradientAngle = C.ReadBitDouble() * DwgHatchRadToDeg;
    Hatch->GradientCentered = std::fabs(C.ReadBitDouble()) < 1e-6 ? 1 : 0;
    const Integer SingleColor = C.ReadBitLong();
    C.ReadBitDouble();  // tint
    const Integer Colors = C.ReadBitLong();
    if (Version == DwgR2004) C.ReadBitShort();
    if (Gradient == 0 && Colors != 0 && SingleColor != 1) return;
    if (Colors != 0) {
      if (Version >= DwgR2007) C.ReadBitShort();
      C.Advance(4);
      for (int K = 0; K < 2; ++K) {
        const Integer C1 = C.ReadRawChar(), C2 = C.ReadRawChar(), C3 = C.ReadRawChar();
        const Integer Rgb = C1 * 65536 + C2 * 256 + C3;
        if (K == 0) Hatch->SetColorCode(Rgb);
        else Hatch->GradientColor2 = Rgb;
        C.Advance(22);
      }
      std::string Name;
      if (Version == DwgR2004) {
        const Integer A = C.ReadBits2(), B = C.ReadBits2();
        for (Integer K = 0; K < 4 * A + B; ++K) Name.push_back(static_cast<char>(C.ReadRawChar()));
      } else {
        C.Retreat(6);
        Name = ReadObjectText(C, Converter);
      }
      Hatch->SetGradientName(Name);
    }
    if (Gradient == 0) Hatch->SetGradientName("");
    // The gradient's colour is the entity's: the common colour must not
    // replace it.
    else ColorIndex = ColorUntouched;
  }
  if (Version >= DwgR2007) Hatch->SetPatternName(ReadObjectText(C, Converter));
  Hatch->Elevation = {0, 0, C.ReadBitDouble()};
  Hatch->SetExtrusionDir(C.Read3BitDoubles());
  if (Version <= DwgR2004) Hatch->SetPatternName(ReadObjectText(C, Converter));

  TcdCADCurvePolygon* Polygon = Hatch;
  if (C.ReadBit()) {
    // A solid fill is a curve polygon. It takes the hatch's place in the
    // object map, in this decoder and for the creation event before anything
    // else can look it up; the hatch is no more filled.
    auto Solid = std::make_unique<TcdCADCurvePolygon>();
    Solid->AssignEntity(*Hatch);
    Polygon = Solid.get();
    if (Reader) {
      Reader->ReplaceModel(*this, std::move(Solid));
    } else {
      Model = std::move(Solid);
      Entity = Model.get();
    }
    Hatch = nullptr;
  }
  C.ReadBit();  // associative

  bool Derived = false;
  const UInt64 Paths = C.BoundCount(C.ReadBitLong(), DwgHatchLeastBitsPath);
  for (UInt64 P = 0; P < Paths; ++P) {
    const Integer Flags = C.ReadBitLong();
    Tcd2DBoundaryList* Path = Polygon->AddBoundary(static_cast<Byte>(Flags));
    if (Flags & 4) Derived = true;
    // A path of flag 32 is read but keeps no edges.
    const bool Keep = !(Flags & 32);
    if (Flags & 2) {
      const bool Bulges = C.ReadBit() != 0;
      const bool Closed = C.ReadBit() != 0;
      auto Poly = std::make_unique<Tcd2DPolyline>();
      Poly->SetClosed(Closed);
      const UInt64 N = C.BoundCount(C.ReadBitLong(), DwgLeastBits2RawDoubles);
      for (UInt64 K = 0; K < N; ++K) {
        Poly->AddVertex(DwgHatchPoint(C));
        if (Bulges) Poly->AddBulge(static_cast<Single>(C.ReadBitDouble()));
      }
      if (Keep) Path->Add(std::move(Poly));
    } else {
      const UInt64 N = C.BoundCount(C.ReadBitLong(), DwgHatchLeastBitsEdge);
      for (UInt64 K = 0; K < N; ++K) {
        std::unique_ptr<Tcd2DCurve> Edge = DwgHatchEdge(C);
        if (Edge && Keep) Path->Add(std::move(Edge));
      }
    }
    C.ReadBitLong();  // boundary objects (their handles are not read)
  }
  C.ReadBitShort();  // style
  C.ReadBitShort();  // pattern type
  if (Hatch) {
    Hatch->PatternAngle = C.ReadBitDouble();
    Hatch->PatternScale = C.ReadBitDouble();
    C.ReadBit();  // double
    const UInt64 Lines = C.BoundCount(C.ReadBitShortUnsigned(), DwgHatchLeastBitsPatternLine);
    for (UInt64 L = 0; L < Lines; ++L) {
      const Double Angle = C.ReadBitDouble() * DwgHatchRadToDeg;
      const TCADPoint3D Base = C.Read2BitDoubles();
      const TCADPoint3D Offset = C.Read2BitDoubles();
      const UInt64 Dashes = C.BoundCount(C.ReadBitShortUnsigned(), DwgLeastBitsBitDouble);
      TCADPatternLine& Line = Hatch->AddPatternLine(static_cast<Integer>(Dashes));
      Line.Angle = Angle;
      Line.BasePoint = {Base.x, Base.y, 0};
      Line.Offset = {Offset.x, Offset.y, 0};
      Line.Dashed = Dashes != 0 ? 1 : 0;
      for (UInt64 K = 0; K < Dashes; ++K) {
        const Single Length = static_cast<Single>(C.ReadBitDouble());
        if (Line.Dashes) Line.Dashes->AddDashLength(Length);
      }
    }
  }
  if (Derived) C.ReadBitDouble();  // pixel size
  const UInt64 Seeds = C.BoundCount(C.ReadBitLong(), DwgLeastBits2RawDoubles);
  for (UInt64 K = 0; K < Seeds; ++K) C.Read2RawDoubles();
}

void TdwgSpline::ReadEntityData(TdwgBitCursor& C) {
  auto* S = static_cast<TcdDXFSpline*>(Entity);
  const Integer Scenario = C.ReadBitShort();
  S->SetDegree(C.ReadBitShort());
  Integer Fit = 0, Knots = 0, Controls = 0;
  bool Weighted = false;
  if (Scenario & 2) {
    C.ReadBitDouble();  // fit tolerance
    S->StartTangent = C.Read3BitDoubles();
    S->EndTangent = C.Read3BitDoubles();
    Fit = C.ReadBitLong();
  }
  if (Scenario & 1) {
    C.ReadBit();  // rational
    S->SetClosed(C.ReadBit() != 0);
    C.ReadBit();  // periodic
    C.ReadBitDouble();  // knot tolerance
    C.ReadBitDouble();  // control tolerance
    Knots = C.ReadBitLong();
    Controls = C.ReadBitLong();
    Weighted = C.ReadBit() != 0;
  }
  const UInt64 K = C.BoundCount(Knots, DwgLeastBitsBitDouble);
  S->Knots.reserve(K);
  for (UInt64 I = 0; I < K; ++I) S->AddKnot(static_cast<Single>(C.ReadBitDouble()));
  const UInt64 N = C.BoundCount(Controls, DwgLeastBits3BitDoubles);
  S->ControlPoints.reserve(N);
  for (UInt64 I = 0; I < N; ++I) {
    S->ControlPoints.push_back(C.Read3BitDoubles());
    // The weights keep a rational spline (an exact arc) on its curve.
    if (Weighted) S->Weights.push_back(C.ReadBitDouble());
  }
  const UInt64 F = C.BoundCount(Fit, DwgLeastBits3BitDoubles);
  S->FitPoints.reserve(F);
  for (UInt64 I = 0; I < F; ++I) S->FitPoints.push_back(C.Read3BitDoubles());
}
