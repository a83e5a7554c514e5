#pragma once
// The test writer's table records, block headers, block references,
// dimensions, leaders, hatches and splines, as AC1012 to AC1015 store them
// (the record fields of AC1018 where a decoder test feeds them alone).
#include "tests/support/dwg/DwgWriter.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace dwgw {

using TPoint = std::array<double, 3>;

// The head of a table record: before AC1015 the handles' bit position, the
// reactor count (0), (AC1018 on) the no-extension-dictionary bit (set),
// name, the referenced bit, the reference index and the dependent bit.
void WriteRecordHead(TBitWriter& W, int Version, const std::string& Name);
// Owner, the extension dictionary that ends the reactors (AC1018 on: none).
void WriteRecordOwner(TBitWriter& W, int Version, uint32_t Owner = 0);

struct TLayerRecord {
  std::string Name = "0";
  // AC1015 on: the flags BS as stored (bits 0-4 flags, 5-9 weight index);
  // before: bits 0-3 of it as four flags.
  int FlagsValue = 0;
  int Color = 7;  // before AC1018 a BS; from AC1018 the 32-bit value
  unsigned LineTypeCode = 5;
  uint32_t LineType = 0;
};
TObject LayerObject(int Version, uint32_t Handle, const TLayerRecord& Layer);
// The layer's bits alone (what follows the object's own handle and its
// extended data), for a decoder fed without a file.
void WriteLayer(TBitWriter& W, int Version, const TLayerRecord& Layer, bool Handles = true);

struct TLineTypeRecord {
  std::string Name = "DASHED";
  std::vector<double> Dashes;
};
TObject LineTypeObject(int Version, uint32_t Handle, const TLineTypeRecord& LineType);

struct TStyleRecord {
  std::string Name = "STANDARD";
  bool Vertical = false;
  bool ShapeFile = false;
  double FixedHeight = 0;
  double WidthFactor = 1;
  double ObliqueAngle = 0;  // radians
  int Generation = 0;
  double LastHeight = 2.5;
  std::string FontFile = "txt";
  std::string BigFontFile;
  // Extended-data string items (an empty one stops the reader's walk).
  std::vector<std::string> XDataStrings;
};
TObject StyleObject(int Version, uint32_t Handle, const TStyleRecord& Style);

struct TDimStyleRecord {
  std::string Name = "STANDARD";
  double ArrowSize = 0.18, ExtLineOffset = 0.0625, ExtLineExtension = 0.18;
  double TextHeight = 0.18, CenterMark = 0.09, TextGap = 0.09;
  // The value's text and placement.
  std::string Post;
  int TextAbove = 0, Zeros = 0, Decimals = 4, AngleUnits = 0;
  bool LineInside = false;
  double TickSize = 0, LinearFactor = 1;
  // DIMTIH, DIMTOH, DIMSAH; DIMDSEP (from AC1015); DIMBLK, DIMBLK1 and
  // DIMBLK2 by name (AC1012 and AC1014) or by their records' handles
  // (from AC1015).
  bool InsideHorizontal = true, OutsideHorizontal = true, SeparateArrows = false;
  int DecimalSeparator = '.';
  std::string Blocks[3];
  uint32_t BlockHandles[3] = {};
};
TObject DimStyleObject(int Version, uint32_t Handle, const TDimStyleRecord& Style);

struct TVPortRecord {
  std::string Name = "*Active";
  double Height = 10, Width = 20;
  double Center[2] = {5, 5};
  TPoint Direction = {0, 0, 1};
  double Twist = 0;  // radians
  int CircleZoom = 100;
};
TObject VPortObject(int Version, uint32_t Handle, const TVPortRecord& VPort);

struct TBlockHeader {
  std::string Name;
  bool Anonymous = false, HasAttributes = false, External = false, Overlaid = false;
  TPoint Base = {0, 0, 0};
  std::string XrefPath;
  uint32_t BlockEntity = 0;  // the begin entity
  uint32_t FirstEntity = 0, LastEntity = 0;
  uint32_t EndEntity = 0;
};
TObject BlockHeaderObject(int Version, uint32_t Handle, const TBlockHeader& Block);
// The block begin entity (type 4), owned by the header.
TObject BlockBeginObject(int Version, uint32_t Handle, uint32_t Header, const std::string& Name);

// The draw-order table (stored through a class, type Type): entity handles
// and their sort handles.
TObject SortEntsObject(int Version, uint32_t Handle, int Type,
                       const std::vector<std::pair<uint32_t, uint32_t>>& EntityAndSort);

// --- Block references -------------------------------------------------------------

struct TInsertRecord {
  uint32_t Block = 0;
  TPoint Base = {0, 0, 0};
  // AC1015 on: the scale flags (0-3) and the values they store; before: the
  // scale as 3BD.
  int ScaleFlags = 0;
  TPoint Scale = {1, 1, 1};
  double Rotation = 0;  // radians
  int Columns = 0, Rows = 0;  // a multiple insert (type 8) when Columns > 0
};
TObject InsertObject(int Version, uint32_t Handle, const TInsertRecord& Insert, const TEntityCommon& Common = {});

struct TDimensionRecord {
  int Type = 21;  // 20 .. 26
  TPoint Def = {0, 0, 0}, Lin1 = {0, 0, 0}, Lin2 = {0, 0, 0};
  double Text[2] = {0, 0};
  std::string Override;
  int StoredFlags = 1;  // bit 0: the text at its default place
  int Flags2 = 0;       // ordinates: bit 0 along x
  uint32_t Style = 0, Block = 0;
  double Measurement = 12.5;  // AC1015 on
  // Extended data: style overrides of integer value (variable, value).
  std::vector<std::pair<int, int>> IntegerOverrides;
};
TObject DimensionObject(int Version, uint32_t Handle, const TDimensionRecord& Dimension,
                        const TEntityCommon& Common = {});

struct TLeaderRecord {
  std::vector<TPoint> Points;
  int PathType = 0;
  TPoint XDirection = {1, 0, 0};
  bool ArrowHead = true;
  double ArrowSize = 0;  // AC1014 and before: the leader's own field
  // Extended data: dimension variable 41 (arrow size) when not 0, and the
  // arrow block's handle when not 0.
  double XDataArrowSize = 0;
  uint32_t ArrowBlock = 0;
};
TObject LeaderObject(int Version, uint32_t Handle, const TLeaderRecord& Leader, const TEntityCommon& Common = {});

// --- Hatches and splines ---------------------------------------------------------------

// Edges of an edge path.
void LineEdge(TBitWriter& W, double X1, double Y1, double X2, double Y2);
void ArcEdge(TBitWriter& W, double Cx, double Cy, double Radius, double Start, double End, bool Ccw);
void EllipseEdge(TBitWriter& W, double Cx, double Cy, double Mx, double My, double Ratio, double Start,
                 double End, bool Ccw);
void SplineEdge(TBitWriter& W, int Degree, const std::vector<double>& Knots,
                const std::vector<std::array<double, 2>>& Controls, const std::vector<double>& Weights);

struct THatchPath {
  int Flags = 1;
  // A polyline path (flag 2): its vertices and bulges (empty: none).
  std::vector<std::array<double, 2>> Vertices;
  std::vector<double> Bulges;
  bool Closed = true;
  // An edge path: the edges and their count.
  int EdgeCount = 0;
  std::function<void(TBitWriter&)> Edges;
};

struct THatchPatternLine {
  double Angle = 0;  // radians
  double Base[2] = {0, 0};
  double Offset[2] = {0, 1};
  std::vector<double> Dashes;
};

struct THatchRecord {
  bool Solid = false;
  std::string PatternName = "ANSI31";
  double Elevation = 0;
  std::vector<THatchPath> Paths;
  double PatternAngle = 0, PatternScale = 1;
  std::vector<THatchPatternLine> Lines;
  int Seeds = 0;
  // AC1018: a gradient of two colours (0xBBGGRR as the bytes are stored).
  bool Gradient = false;
  int Color1 = 0, Color2 = 0;
  std::string GradientName = "LINEAR";
};
void WriteHatchFields(TBitWriter& W, int Version, const THatchRecord& Hatch);
TObject HatchObject(int Version, uint32_t Handle, const THatchRecord& Hatch, const TEntityCommon& Common = {});

struct TSplineRecord {
  int Scenario = 1;
  int Degree = 3;
  bool Closed = false;
  std::vector<double> Knots;
  std::vector<TPoint> Controls;
  std::vector<double> Weights;  // one per control point, or none
  std::vector<TPoint> Fit;
  TPoint StartTangent = {0, 0, 0}, EndTangent = {0, 0, 0};
};
TObject SplineObject(int Version, uint32_t Handle, const TSplineRecord& Spline, const TEntityCommon& Common = {});

// A line from (X1, Y1) to (X2, Y2) at elevation 0, as the version stores it.
TObject FlatLineObject(int Version, uint32_t Handle, const TEntityCommon& Common, double X1, double Y1, double X2,
                       double Y2);

// A drawing of every record and block reference the writer makes: a line
// type, two layers (one off), a text style, a dimension style, the active
// view port, a block of two lines with its begin entity, and in the model
// space an insert, a multiple insert, a linear and a radius dimension, a
// leader, a solid and a patterned hatch, a spline of each scenario and a
// draw-order table: 11 entities there.
Bytes DrawingSampleFile(const std::string& Tag);

}  // namespace dwgw
