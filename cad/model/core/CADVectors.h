#pragma once
// 3-D vectors, the arbitrary-axis algorithm of the DXF format (object
// coordinate systems of an extrusion direction) and the matrices built from
// an extrusion or a view direction.
#include "cad/model/core/CADRecords.h"
#include "platform/rtl/Types.h"

TCADPoint3D CrossProduct3D(const TCADPoint3D& A, const TCADPoint3D& B);
// V divided by its length; a zero or non-finite length gives V unchanged.
TCADPoint3D NormalizeVector3D(const TCADPoint3D& V);
TCADPoint3D NegateVector3D(const TCADPoint3D& V);
// True unless V is exactly (0, 0, 1).
bool IsNonDefaultExtrusion(const TCADPoint3D& V);
// The axes of the object coordinate system of the normal N. A normal shorter
// than 1e-10 or with a non-finite value (a damaged file) is taken as
// (0, 0, 1), so that it cannot turn every point of its entity into NaN.
void ArbitraryAxes(const TCADPoint3D& N, TCADPoint3D& Ax, TCADPoint3D& Ay, TCADPoint3D& Az);
// World point -> object coordinates of Normal, in place.
void WorldToOCSPoint(TCADPoint3D& P, const TCADPoint3D& Normal);
// Object coordinates of Normal -> world point, in place.
void OCSToWorldPoint(TCADPoint3D& P, const TCADPoint3D& Normal);
// Rotation by Angle (degrees) about the object z axis, then object to world.
TCADMatrix4x3 ExtrusionMatrix(const TCADPoint3D& Normal, Single Angle);
// Right-handed rotation of P about the axis U through the origin, radians.
TCADPoint3D RotateAroundAxis(const TCADPoint3D& P, const TCADPoint3D& U, Double Angle);
// World to view coordinates seen along Direction, with the twist (degrees).
TCADMatrix4x3 ViewDirectionMatrix(const TCADPoint3D& Direction, Single Twist);
