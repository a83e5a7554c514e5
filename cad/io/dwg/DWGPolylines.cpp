// Heavy polylines (2-D, 3-D, polygon and polyface meshes) with their vertex
// entities, and light-weight polylines that carry their points.
#include "cad/io/dwg/DWGEntity.h"

#include "cad/model/entities/DXFCurves.h"

#include <cmath>
#include <memory>

// The entity data comes first because from AC1018 on it yields OwnedCount, the number of handles
// ReadOwnedHandles then takes; older versions give just the first and last vertex handle.
void TdwgPolyline::ReadObject(TdwgBitCursor& C) {
  TdwgEntity::ReadObject(C);
  ReadOwnedHandles(C);  // the end-of-sequence handle is not needed
}

void TdwgPolyline::ReadEntityData(TdwgBitCursor& C) {
  auto* P = static_cast<TcdDXFPolyline*>(Entity);
  const SmallInt Flags = C.ReadBitShort();
  P->SetClosed((Flags & 1) != 0);
  C.ReadBitShort();       // curve type
  C.Read2BitDoubles();    // start and end width
  P->SetThickness(static_cast<Single>(C.ReadThickness(Version)));
  // The elevation is the one coordinate stored, so it travels as the z of a point at x = y = 0.
  P->SetPoint({0, 0, C.ReadBitCoordinate()});
  P->SetExtrusionDir(C.ReadExtrusion(Version));
  if (Version >= DwgR2004) OwnedCount = static_cast<Cardinal>(C.ReadBitLong());
}

void TdwgPolyline3D::ReadEntityData(TdwgBitCursor& C) {
  auto* P = static_cast<TcdDXFPolyline*>(Entity);
  C.ReadRawChar();  // curve flags
  // Bit 0 of this second byte closes the curve; the byte before it is read just to reach it.
  P->SetClosed((C.ReadRawChar() & 1) != 0);
  if (Version >= DwgR2004) OwnedCount = static_cast<Cardinal>(C.ReadBitLong());
}

void TdwgMesh::ReadEntityData(TdwgBitCursor& C) {
  auto* P = static_cast<TcdDXFPolyline*>(Entity);
  // Through Word, so that a set top bit is not sign-extended: 0x8000 becomes 32768, not -32768.
  const Integer Flags = static_cast<Word>(C.ReadBitShort());
  P->SetFlags(Flags);
  C.ReadBitShort();  // curve type
  P->SetMeshM(C.ReadBitShort());
  P->SetMeshN(C.ReadBitShort());
  const SmallInt MDensity = C.ReadBitShort();
  const SmallInt NDensity = C.ReadBitShort();
  // A nonzero density replaces the count set above: M = 4 with density 13 leaves 13, with density
  // 0 it stays 4.
  if (MDensity != 0) P->SetMeshM(MDensity);
  if (NDensity != 0) P->SetMeshN(NDensity);
  if (Version >= DwgR2004) OwnedCount = static_cast<Cardinal>(C.ReadBitLong());
}

void TdwgPFace::ReadEntityData(TdwgBitCursor& C) {
  auto* P = static_cast<TcdDXFPolyline*>(Entity);
  // The data holds no flags for this kind, so the polyface flag is set by hand.
  P->SetFlags(TcdDXFPolyline::PolyfaceFlag);
  P->SetMeshM(C.ReadBitShort());
  P->SetMeshN(C.ReadBitShort());
  if (Version >= DwgR2004) OwnedCount = static_cast<Cardinal>(C.ReadBitLong());
}

void TdwgVertex::ReadEntityData(TdwgBitCursor& C) {
  auto* V = static_cast<TcdDXFVertex*>(Entity);
  V->SetFlags(C.ReadRawChar());
  V->SetPoint(C.Read3BitDoubles());
}

void TdwgVertex2D::ReadEntityData(TdwgBitCursor& C) {
  TdwgVertex::ReadEntityData(C);
  auto* V = static_cast<TcdDXFVertex*>(Entity);
  const Double W = C.ReadBitDouble();
  // A negative width stands for both ends and no second value follows: -2.5 gives 2.5 and 2.5,
  // while 2.5 is followed by its own end width. Reading one too many would shift the bulge.
  V->SetStartWidth(static_cast<Single>(std::fabs(W)));
  V->SetEndWidth(static_cast<Single>(W >= 0 ? C.ReadBitDouble() : -W));
  V->SetBulge(C.ReadBitDouble());
  C.ReadBitDouble();  // tangent direction
}

void TdwgVertexFace::ReadEntityData(TdwgBitCursor& C) {
  auto* V = static_cast<TcdDXFVertex*>(Entity);
  // A face record has neither flags nor a point in its data, so the base vertex reader is not
  // called.
  V->SetFlags(TcdDXFVertex::FaceRecordFlags);
  V->SetFaceIndex1(C.ReadBitShort());
  V->SetFaceIndex2(C.ReadBitShort());
  V->SetFaceIndex3(C.ReadBitShort());
  V->SetFaceIndex4(C.ReadBitShort());
}

void TdwgLWPline::ReadEntityData(TdwgBitCursor& C) {
  auto* P = static_cast<TcdDXFPolyline*>(Entity);
  const Word Flags = static_cast<Word>(C.ReadBitShort());
  // Closed is bit 512 here; bit 1, which closes the heavy polylines, announces an extrusion
  // direction. Flags of 516 mean closed with a constant width, and no elevation, bulges or widths.
  P->SetClosed((Flags & 512) != 0);
  if (Flags & 4) P->SetConstantWidth(static_cast<Single>(C.ReadBitDouble()));
  const Double Elevation = (Flags & 8) ? C.ReadBitCoordinate() : 0.0;
  if (Flags & 2) P->SetThickness(static_cast<Single>(C.ReadBitDouble()));
  if (Flags & 1) P->SetExtrusionDir(C.Read3BitDoubles());
  const Integer PointCount = C.ReadBitLong();
  const Integer BulgeCount = (Flags & 16) ? C.ReadBitLong() : 0;
  const Integer WidthCount = (Flags & 32) ? C.ReadBitLong() : 0;
  // Every count is bounded by the bits left before any vertex is made: the
  // points alone need at least 2 x 64 bits for the first and 2 x 2 bits for
  // each further one.
  const UInt64 Points = C.BoundCount(PointCount, Version >= DwgR2000 ? 4 : DwgLeastBits2RawDoubles);
  const UInt64 Bulges = C.BoundCount(BulgeCount, DwgLeastBitsBitDouble);
  const UInt64 Widths = C.BoundCount(WidthCount, 2 * DwgLeastBitsBitDouble);
  // The bound above may count as little as 4 bits a point, too few for a first point of two raw
  // doubles.
  if (Points > 0) C.Need(128);
  TCADPoint3D Last;
  for (UInt64 K = 0; K < Points; ++K) {
    TCADPoint3D Q;
    if (K == 0 || Version < DwgR2000) {
      Q = C.Read2RawDoubles();
    } else {
      // From AC1015 on, each further point is coded against the one before it, so Last must hold
      // the previous point.
      Q.x = C.ReadDefaultCoordinate(Last.x);
      Q.y = C.ReadDefaultCoordinate(Last.y);
    }
    Q.z = Elevation;
    Last = Q;
    auto V = std::make_unique<TcdDXFVertex>();
    V->SetPoint(Q);
    std::unique_ptr<TcdDXFEntity> Child = std::move(V);
    P->AppendChildEntity(Child);
  }
  const Integer Count = P->CountChildEntities();
  // Surplus bulges are still read, then dropped, so that the widths start at the right bit: with 3
  // points and 5 bulges, five are read and three set.
  for (UInt64 K = 0; K < Bulges; ++K) {
    const Double B = C.ReadBitDouble();
    if (static_cast<Int64>(K) < Count) static_cast<TcdDXFVertex*>(P->ChildEntityAt(static_cast<Integer>(K)))->SetBulge(B);
  }
  for (UInt64 K = 0; K < Widths; ++K) {
    const TCADPoint3D W = C.Read2BitDoubles();
    if (static_cast<Int64>(K) < Count) {
      auto* V = static_cast<TcdDXFVertex*>(P->ChildEntityAt(static_cast<Integer>(K)));
      V->SetStartWidth(static_cast<Single>(W.x));
      V->SetEndWidth(static_cast<Single>(W.y));
    }
  }
}
