#pragma once
// The graphics of custom-class entities (proxies): a list of chunks, each a
// drawing primitive (circle, arc, polyline, polygon, text) or a change of the
// attributes (colour, layer, line type) that the next primitive takes. The
// decoder turns the primitives into polylines, polygons and texts that become
// the proxy's children; the attribute indices refer to the drawing's tables
// and are resolved once every table is read.
//
// Both readers use it: the DXF reader with the bytes of the proxy's 310
// groups, the DWG reader with the bytes after the graphics flag.
#include "cad/model/core/CADRecords.h"
#include "platform/rtl/Types.h"

#include <string>
#include <vector>

class TcdDXFConverter;
class TcdDXFEntity;
class TcdDXFProxy;

// The attributes one generated child carries until they are resolved; -1
// means not given. Kept in the proxy's ChildAttributes, one per child.
struct TcdProxyAttributes {
  Integer Layer = -1;
  Integer LineType = -1;
  Integer Color = -1;
  // Read, not applied (marker, fill, line weight, line-type scale, plot
  // style).
  Integer Marker = 0;
  Integer Fill = 0;
  Integer LineWeight = 0;
  Integer PlotStyle = 0;
  Double LineTypeScale = 0;

  std::vector<Byte> ToBytes() const;
  // Defaults for a block that is too short.
  static TcdProxyAttributes FromBytes(const std::vector<Byte>& Bytes);
};

// Chunk opcodes of the graphics.
inline constexpr Integer ProxyOpCircle = 2;
inline constexpr Integer ProxyOpCircle3P = 3;
inline constexpr Integer ProxyOpArc = 4;
inline constexpr Integer ProxyOpPolyline = 6;
inline constexpr Integer ProxyOpPolygon = 7;
inline constexpr Integer ProxyOpText = 11;
inline constexpr Integer ProxyOpColor = 14;
inline constexpr Integer ProxyOpLayer = 16;
inline constexpr Integer ProxyOpLineType = 18;
inline constexpr Integer ProxyOpMarker = 19;
inline constexpr Integer ProxyOpFill = 20;
inline constexpr Integer ProxyOpTrueColor = 22;
inline constexpr Integer ProxyOpLineWeight = 23;
inline constexpr Integer ProxyOpLineTypeScale = 24;
inline constexpr Integer ProxyOpPlotStyle = 26;
inline constexpr Integer ProxyOpUnicodeText = 38;

// Vertices of a generated circle or arc (the last of a circle equals the
// first).
inline constexpr Integer ProxyArcVertices = 48;

// Decodes the graphics in Buffer[Start, End) (a total size, a chunk count,
// the chunks) into children of Proxy, one attribute block per child. Reads
// nothing outside the window: the chunks end at the window's end or at the
// total size, whichever comes first; a chunk of fewer than 8 bytes or one
// reaching past that end ends the list. Answers the number of children made.
Integer DecodeProxyGraphics(TcdDXFProxy& Proxy, const Byte* Buffer, size_t Start, size_t End);

// Gives every child of every proxy its layer, line type, colour, visibility
// and line-type scale from its attribute block, and finishes the children
// and the proxies. Layer index 0 is the layer "0" (made when missing), 1..n
// the layers other than "0" in the order of their handles, anything else the
// proxy's own layer; line types count without CONTINUOUS, BYBLOCK and
// BYLAYER.
void ResolveIndexedLayerAndLineType(TcdDXFConverter& Converter, const std::vector<TcdDXFEntity*>& Proxies);

// Finishes the children's geometry and the proxy's box while the tables are
// not all read yet (children take the proxy's layer until they are
// resolved), so that a block finished before the resolution holds the
// proxy. Counts no loaded entity.
void FinishProxyGeometry(TcdDXFConverter& Converter, TcdDXFProxy& Proxy);

// The angle of To - From in the xy plane in degrees, 0 <= angle < 360 (0
// along +x, 90 along +y); 270 for a zero vector.
Single DirectionAngle(const TCADPoint3D& From, const TCADPoint3D& To);
