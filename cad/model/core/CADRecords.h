#pragma once
// The plain records and code values that the whole drawing model, its readers
// and the drawing picture exchange: points, boxes, the 4x3 affine matrix, the
// drawing state handed through entity iteration, colour, line-weight, entity
// and section codes, the colour-index palette, and the small geometry routines
// over them. Nothing here owns objects.
#include "platform/rtl/Types.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

class TcdDXFInsert;

struct TCADPoint2D {
  Double x = 0;
  Double y = 0;
  friend bool operator==(const TCADPoint2D&, const TCADPoint2D&) = default;
};

struct TCADPoint3D {
  Double x = 0;
  Double y = 0;
  Double z = 0;
  friend bool operator==(const TCADPoint3D&, const TCADPoint3D&) = default;
};

// x1 is the left (smallest x), y1 the top (largest y), z1 the smallest z;
// x2 the right, y2 the bottom (smallest y), z2 the largest z.
struct TCADBox3D {
  Double x1 = 0;
  Double y1 = 0;
  Double z1 = 0;
  Double x2 = 0;
  Double y2 = 0;
  Double z2 = 0;
  TCADPoint3D Corner1() const { return {x1, y1, z1}; }
  TCADPoint3D Corner2() const { return {x2, y2, z2}; }
  friend bool operator==(const TCADBox3D&, const TCADBox3D&) = default;
};

// Rows: x axis, y axis, z axis, offset. Points are row vectors:
// p' = p.x * M[0] + p.y * M[1] + p.z * M[2] + M[3].
struct TCADMatrix4x3 {
  Double M[4][3] = {};
  friend bool operator==(const TCADMatrix4x3&, const TCADMatrix4x3&) = default;
};

// The picture's drawing state while entities are visited.
struct TCADDrawParams {
  TCADMatrix4x3 Matrix;               // drawing to device
  TcdDXFInsert* Insert = nullptr;     // innermost block reference being expanded
  Integer ColorCode = 0;              // colour of the innermost block reference
  Single ScaleX = 0;                  // 0: not computed yet (UpdateDrawScales)
  Single ScaleY = 0;
  Single Angle = 0;                   // degrees
  Byte Rotation = 0;                  // the matrix has a rotation part
};

// --- Codes -------------------------------------------------------------------

// Colour codes of pens and layers; 0..0x00FFFFFF is RGB with red in the low
// byte, a negative value an unresolved colour index read from a file.
inline constexpr Integer CADColorForeground = 0x1FFFFFFF;
inline constexpr Integer CADColorByLayer = 0x2FFFFFFF;
inline constexpr Integer CADColorByBlock = 0x3FFFFFFF;

// Line weights in millimetres; non-negative values are weights.
inline constexpr Double CADLineWeightByLayer = -1.0;
inline constexpr Double CADLineWeightByBlock = -2.0;
inline constexpr Double CADLineWeightDefault = -3.0;

// The 256 colours of the colour-index table, red in the low byte; entry 0 is
// never used (index 0 means by block).
extern const std::array<Cardinal, 256> CADColorPalette;

// Entity kind codes (TcdDXFEntity.GetEntityKind); 0 for what is not drawn by
// itself. 8, 23, 31 and 32 belong to no class.
using TCADEntityKind = Byte;
inline constexpr TCADEntityKind CADKindNone = 0;
inline constexpr TCADEntityKind CADKindPoint = 1;
inline constexpr TCADEntityKind CADKindLine = 2;
inline constexpr TCADEntityKind CADKindSolid = 3;
inline constexpr TCADEntityKind CADKindCircle = 4;
inline constexpr TCADEntityKind CADKindArc = 5;
inline constexpr TCADEntityKind CADKindEllipse = 6;
inline constexpr TCADEntityKind CADKindPolyline = 7;
inline constexpr TCADEntityKind CADKindSpline = 9;
inline constexpr TCADEntityKind CADKindLeader = 10;
inline constexpr TCADEntityKind CADKindInsert = 11;
inline constexpr TCADEntityKind CADKindDimension = 12;
inline constexpr TCADEntityKind CADKindMText = 13;
inline constexpr TCADEntityKind CADKindText = 14;
inline constexpr TCADEntityKind CADKindAttdef = 15;
inline constexpr TCADEntityKind CADKindAttrib = 16;
inline constexpr TCADEntityKind CADKind3dFace = 17;
inline constexpr TCADEntityKind CADKindImageEnt = 18;
inline constexpr TCADEntityKind CADKindViewport = 19;
inline constexpr TCADEntityKind CADKindRegion = 20;
inline constexpr TCADEntityKind CADKindBody = 21;
inline constexpr TCADEntityKind CADKind3dSolid = 22;
inline constexpr TCADEntityKind CADKindGradient = 24;
inline constexpr TCADEntityKind CADKindOle2Frame = 25;
inline constexpr TCADEntityKind CADKindPolyPolygon = 26;
inline constexpr TCADEntityKind CADKindGradientPolygon = 27;
inline constexpr TCADEntityKind CADKindCurvePolygon = 28;
inline constexpr TCADEntityKind CADKindHatch = 29;
inline constexpr TCADEntityKind CADKindAcadTable = 30;
inline constexpr TCADEntityKind CADKindXref = 33;
inline constexpr TCADEntityKind CADKindProxy = 34;

// Section kinds; the high bit is ignored when looking one up.
using TCADSectionKind = Byte;
inline constexpr TCADSectionKind CADSectionTables = 0;
inline constexpr TCADSectionKind CADSectionBlocks = 1;
inline constexpr TCADSectionKind CADSectionEntities = 2;
inline constexpr TCADSectionKind CADSectionLType = 3;
inline constexpr TCADSectionKind CADSectionLayer = 4;
inline constexpr TCADSectionKind CADSectionStyle = 5;
inline constexpr TCADSectionKind CADSectionDimStyle = 6;
inline constexpr TCADSectionKind CADSectionBlockRecord = 7;
inline constexpr TCADSectionKind CADSectionVPort = 8;

// The nine gradient names ("CURVED" .. "INVSPHERICAL"), then the names of the
// section and table objects in kind order ("TABLES" .. "VPORTS").
extern const std::array<std::string_view, 18> CADGradientAndSectionNames;
// The name of a section or table object; "" for a kind past VPORT.
std::string_view CADSectionName(TCADSectionKind Kind);

// Handle of an entity that has none.
inline constexpr Integer CADNoHandle = -1;
// Coordinate value of a point that is not given.
inline constexpr Double CADUnsetCoordinate = -93823560581120.0;

// --- Geometry ------------------------------------------------------------------

Double Vector2DLength(const TCADPoint2D& V);
// Side of P against the segment A-B in the xy plane: 0 left, 1 right,
// 3 behind A, 2 beyond B, 5 at A, 6 at B, 4 between.
Byte ClassifyPointToSegment(const TCADPoint2D& P, const TCADPoint3D& A, const TCADPoint3D& B);
// False when every coordinate differs by at most 1e-6.
bool PointsDiffer3D(const TCADPoint3D& A, const TCADPoint3D& B);
bool IsNonZeroPoint(const TCADPoint3D& P);

void InitEmptyBox(TCADBox3D& Box);
bool IsEmptyBox(const TCADBox3D& Box);
void InitUnitBox(TCADBox3D& Box);
// Enlarges A by B's corners; an empty B, or one with a non-finite value,
// leaves A unchanged.
void UnionBox(TCADBox3D& A, const TCADBox3D& B);
void NormalizeBox(TCADBox3D& Box);
void OffsetBox(TCADBox3D& Box, Double DX, Double DY, Double DZ);
// -1 when either box is empty or they do not overlap once Box is transformed;
// 1 when it lies wholly inside View (x and y); 0 otherwise.
Integer BoxViewRelation(const TCADBox3D& Box, const TCADBox3D& View, const TCADMatrix4x3& Matrix);

TCADPoint3D AddOrSubtractPoint(const TCADPoint3D& A, const TCADPoint3D& B, bool Add);
// Counter-clockwise about the origin, degrees; z kept.
TCADPoint3D RotatePointXY(const TCADPoint3D& P, Double Angle);
// Scales x and y of List[Index] in place; nullptr for an index outside the list.
TCADPoint3D* ScaleListPointXY(std::vector<TCADPoint3D>& List, Integer Index, Double Factor);
// The list becomes a copy of Points.
void ReplacePointList(std::span<const TCADPoint3D> Points, std::vector<TCADPoint3D>& List);
// A point in the object coordinates of Extrusion becomes its world coordinates.
void PointFromOCS(TCADPoint3D& P, const TCADPoint3D& Extrusion);

// Angles of |X| slightly above 1 stay finite. Radians.
Double SafeArcCos(Double X);
Double SafeArcSin(Double X);

// Fills ScaleX, ScaleY and Angle from the matrix unless one is set already.
void UpdateDrawScales(TCADDrawParams& Params);

// Points stored as packed single x, y pairs: their number and the Index-th
// (z = 0); ERangeError outside the list.
Integer PackedPointCount(const std::vector<Single>& Packed);
TCADPoint3D PackedPointAt(const std::vector<Single>& Packed, Integer Index);
