// Lines, circles, arcs, points, 3-D faces, solids and traces, ellipses.
#include "cad/io/dwg/DWGEntity.h"

#include "cad/model/entities/DXFCurves.h"

namespace {

// Each decoder here reads one entity's geometry from the bit cursor straight into the model object
// held in Entity. The fields carry no tags, so the reads must keep the stored order, and a value
// the model does not take is still read to move the cursor on. Lines and 3-D faces have two
// layouts, chosen by Version.
constexpr Double DwgRadToDeg = 57.29577951308232;

}  // namespace

void TdwgLine::ReadEntityData(TdwgBitCursor& C) {
  auto* L = static_cast<TcdDXFLine*>(Entity);
  TCADPoint3D P, P1;
  if (Version <= DwgR14) {
    P = C.Read3BitDoubles();
    P1 = C.Read3BitDoubles();
  } else {
    const bool ZeroZ = C.ReadBit() != 0;
    P.x = C.ReadRawCoordinate();
    // Each end coordinate is read against the start coordinate just before it, so the x, y and z
    // pairs must stay interleaved.
    P1.x = C.ReadDefaultCoordinate(P.x);
    P.y = C.ReadRawCoordinate();
    P1.y = C.ReadDefaultCoordinate(P.y);
    // With the flag set neither z is in the stream; reading one would shift the thickness and
    // extrusion after it.
    if (!ZeroZ) {
      P.z = C.ReadRawCoordinate();
      P1.z = C.ReadDefaultCoordinate(P.z);
    }
  }
  L->SetPoint(P);
  L->SetPoint1(P1);
  L->SetThickness(static_cast<Single>(C.ReadThickness(Version)));
  L->SetExtrusionDir(C.ReadExtrusion(Version));
}

void TdwgCircle::ReadEntityData(TdwgBitCursor& C) {
  auto* E = static_cast<TcdDXFCircle*>(Entity);
  E->SetPoint(C.Read3BitDoubles());
  E->SetRadius(C.ReadBitDouble());
  E->SetThickness(static_cast<Single>(C.ReadThickness(Version)));
  E->SetExtrusionDir(C.ReadExtrusion(Version));
}

void TdwgArc::ReadEntityData(TdwgBitCursor& C) {
  // An arc starts with the circle's fields, so its model object must also be a TcdDXFCircle for
  // the cast made there.
  TdwgCircle::ReadEntityData(C);
  auto* E = static_cast<TcdDXFArc*>(Entity);
  // Stored in radians, kept in degrees: 1.5708 becomes about 90.
  E->SetStartAngle(C.ReadBitDouble() * DwgRadToDeg);
  E->SetEndAngle(C.ReadBitDouble() * DwgRadToDeg);
}

void TdwgPoint::ReadEntityData(TdwgBitCursor& C) {
  auto* E = static_cast<TcdDXFPoint*>(Entity);
  E->SetBasePoint(C.Read3BitDoubles());
  E->SetThickness(static_cast<Single>(C.ReadThickness(Version)));
  E->SetExtrusionDir(C.ReadExtrusion(Version));
  C.ReadBitDouble();  // x-axis angle
}

void Tdwg3DFace::ReadEntityData(TdwgBitCursor& C) {
  auto* E = static_cast<TcdDXF3dFace*>(Entity);
  if (Version <= DwgR14) {
    E->SetPoint(C.Read3BitDoubles());
    E->SetPoint1(C.Read3BitDoubles());
    E->SetPoint2(C.Read3BitDoubles());
    E->SetPoint3(C.Read3BitDoubles());
    E->InvisibleEdges = static_cast<Word>(C.ReadBitShort());
    return;
  }
  // Read first, but applied only after the corners.
  const bool NoFlags = C.ReadBit() != 0;
  const bool ZeroZ = C.ReadBit() != 0;
  TCADPoint3D P = C.Read2RawDoubles();
  if (!ZeroZ) P.z = C.ReadRawCoordinate();
  TCADPoint3D Corners[4];
  Corners[0] = P;
  for (int K = 1; K < 4; ++K) {
    // The defaults chain from corner to corner: after (0,0) and (10,0), the third corner defaults
    // to x = 10, not 0.
    const TCADPoint3D& D = Corners[K - 1];
    Corners[K].x = C.ReadDefaultCoordinate(D.x);
    Corners[K].y = C.ReadDefaultCoordinate(D.y);
    Corners[K].z = C.ReadDefaultCoordinate(D.z);
  }
  E->SetPoint(Corners[0]);
  E->SetPoint1(Corners[1]);
  E->SetPoint2(Corners[2]);
  E->SetPoint3(Corners[3]);
  // Without stored flags the model object's InvisibleEdges stays as it was.
  if (!NoFlags) E->InvisibleEdges = static_cast<Word>(C.ReadBitShort());
}

void TdwgSolid::ReadEntityData(TdwgBitCursor& C) {
  auto* E = static_cast<TcdDXFSolid*>(Entity);
  E->SetThickness(static_cast<Single>(C.ReadThickness(Version)));
  C.ReadBitDouble();  // elevation: the corners keep z = 0
  E->SetPoint(C.Read2RawDoubles());
  E->SetPoint1(C.Read2RawDoubles());
  E->SetPoint2(C.Read2RawDoubles());
  E->SetPoint3(C.Read2RawDoubles());
  E->SetExtrusionDir(C.ReadExtrusion(Version));
}

void TdwgEllipse::ReadEntityData(TdwgBitCursor& C) {
  auto* E = static_cast<TcdDXFEllipse*>(Entity);
  E->SetPoint(C.Read3BitDoubles());
  E->SetMajorAxisEnd(C.Read3BitDoubles());
  // Here the extrusion is three plain bit doubles in every version, so ReadExtrusion is not used.
  E->SetExtrusionDir(C.Read3BitDoubles());
  E->SetRatio(C.ReadBitDouble());
  E->SetStartAngle(C.ReadBitDouble() * DwgRadToDeg);
  E->SetEndAngle(C.ReadBitDouble() * DwgRadToDeg);
}
