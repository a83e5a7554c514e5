#pragma once
// The decoders of what frames or embeds other content: paper-space
// viewports, layouts, raster images with their definitions, OLE frames,
// proxies of custom classes (their graphics become children) and the solids
// of the modeller (regions, 3-D solids, bodies) with their modeller data.
#include "cad/io/dwg/DWGEntity.h"

#include <string>
#include <vector>

class TcdDXFProxy;

// Where an entity's fields end: at its handles when the object's size names
// them (before AC1021), else at the object's end. Data of a stated length
// is bounded by it.
UInt64 DwgFieldsEnd(const TdwgEntity& Entity, const TdwgBitCursor& C);

// --- Viewports and layouts -----------------------------------------------------------------

class TdwgViewport : public TdwgEntity {
public:
  Integer PointCount = 0;
  Integer RealCount = 0;
  Cardinal HeaderHandle = 0;  // before AC1015; kept, not used
  Cardinal FrozenLayerCount = 0;

  void ReadExtendedData(const TdwgBitCursor& Cursor, UInt64 Start, UInt64 End) override;
  void ReadObject(TdwgBitCursor& C) override;
  void ReadEntityData(TdwgBitCursor& C) override;
  void ResolveReferences(TdwgReader& Reader) override;
};

// A layout object: no common entity data; its model is placed by the name
// of its block.
class TdwgLayout : public TdwgObject {
public:
  TcdPlotSettings PlotSettings;
  Cardinal BlockRef = 0;

  void SetDataSizeBits(UInt64 Bits) override { FDataSizeBits = Bits; }
  UInt64 GetDataSizeBits() const override { return FDataSizeBits; }
  TcdDXFEntity* GetOwner(TdwgReader&) override { return nullptr; }
  void ReadObject(TdwgBitCursor& C) override;
  void ResolveReferences(TdwgReader& Reader) override;

private:
  UInt64 FDataSizeBits = 0;
};

// --- Images and OLE frames -------------------------------------------------------------------

class TdwgImageEnt : public TdwgEntity {
public:
  void ReadObject(TdwgBitCursor& C) override;
  void ReadEntityData(TdwgBitCursor& C) override;
};

// An image definition: no common entity data, no owner group (the drawing
// keeps it and the images find it by handle).
class TdwgImageDef : public TdwgObject {
public:
  TcdDXFEntity* GetOwner(TdwgReader&) override { return nullptr; }
  void ReadObject(TdwgBitCursor& C) override;
};

class TdwgOLE2Frame : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};

// --- Modeller solids and proxies ---------------------------------------------------------------

// The end marker of binary modeller data.
inline constexpr char DwgAcisEndMarker[] = "End\x0E\x02of\x0E\x04" "ACIS\x0D\x04" "data";
inline constexpr size_t DwgAcisEndMarkerSize = 19;

// Binary modeller data as text (before the XOR of the model's encoding):
// tags and their values, fields after the separator 127, numbers with "."
// whatever the format settings. A tag whose value would pass the end ends
// the text.
std::string DwgAcisBinaryToText(const Byte* Data, size_t Size);

class TdwgACISEntity : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgRegion : public TdwgACISEntity {};
class Tdwg3dSolid : public TdwgACISEntity {};
class TdwgBody : public TdwgACISEntity {};

// A proxy entity: its graphics become its children (the reader resolves
// their attributes once all tables are read); its own data is stepped over.
class TdwgProxy : public TdwgEntity {
public:
  void SetDataStart(UInt64 Start) override { FDataStart = Start; }
  UInt64 GetDataStart() const override { return FDataStart; }
  void ReadPreviewGraphics(TdwgBitCursor& C, UInt64 Bytes) override;
  void ReadEntityData(TdwgBitCursor& C) override;

private:
  UInt64 FDataStart = 0;
};

// Fills the dispatch rows of the decoders above.
void DwgInstallFrameDecoders(TdwgDecoderRow* Rows);
