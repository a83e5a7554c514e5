#pragma once
// The decoders of graphical entities: the common entity data every entity
// carries (mode, reactors, colour, line-type scale and mode, visibility, line
// weight), the common handles (owner, reactors, layer, line type, the chain
// of entities), how they become model references, and the decoders of
// lines, circles, arcs, points, faces, solids, ellipses, polylines with
// their vertices and texts.
#include "cad/io/dwg/DWGObject.h"

#include <climits>
#include <functional>

class TcdDXFLayer;

class TdwgEntity : public TdwgObject {
public:
  static constexpr Cardinal ColorUntouched = INT_MAX;

  Byte EntityMode = 0;
  Cardinal ColorIndex = ColorUntouched;
  // A colour of its own (AC1018 on), red in the low byte; -1 when the
  // entity has only its index.
  Integer TrueColor = -1;
  Cardinal OwnerHandle = 0;
  Cardinal LayerHandle = 0;
  Cardinal LineTypeHandle = 0;
  Cardinal LineTypeFlags = 0;
  Cardinal NextHandle = 0;

  // The object's RL bit size: where its handles begin (counted from the
  // object's type), so that the common handles are read from there and not
  // from wherever the fields happened to end.
  void SetDataSizeBits(UInt64 Bits) override { FDataSizeBits = Bits; }
  UInt64 GetDataSizeBits() const override { return FDataSizeBits; }

  TcdDXFEntity* GetOwner(TdwgReader& Reader) override;
  void ReadObject(TdwgBitCursor& Cursor) override;
  void ResolveReferences(TdwgReader& Reader) override;
  virtual void ReadEntityData(TdwgBitCursor&) {}
  // The graphics an entity may carry before its common data (Bytes of them at
  // the cursor, inside the object): skipped, except by proxies.
  virtual void ReadPreviewGraphics(TdwgBitCursor& C, UInt64 Bytes);

  void SetLineWeightFromIndex(Integer Index);
  void SkipReactors(TdwgBitCursor& Cursor, Int64 Count);
  void AssignLayer(TcdDXFLayer* Layer);
  void ReadLayerAndLineTypeHandles(TdwgBitCursor& Cursor, bool LineTypeFollows);

  // Where the type-specific fields ended and where the handles began (bit
  // positions), for checks of the field tables.
  UInt64 FieldsEnd = 0;
  UInt64 HandlesStart = 0;

protected:
  UInt64 FDataSizeBits = 0;
  bool FByLayerLineType = true;  // before AC1015: no line-type handle stored
};

// Called after each entity's common handles were read (a test's hook that
// checks the field tables against the handle stream); empty by default.
std::function<void(const TdwgEntity&)>& DwgEntityReadHook();

// Line-weight index to hundredths of a millimetre (-1 by layer, -2 by block,
// -3 default).
Integer DwgLineWeightOfIndex(Integer Index);

// --- Simple entities ------------------------------------------------------------------

class TdwgLine : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgCircle : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgArc : public TdwgCircle {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgPoint : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class Tdwg3DFace : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgSolid : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgEllipse : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};

// --- Polylines and vertices -------------------------------------------------------------

class TdwgPolyline : public TdwgEntity {
public:
  void ReadObject(TdwgBitCursor& C) override;
  void ReadEntityData(TdwgBitCursor& C) override;
  bool CarriesOwnedHandles() const override { return true; }
};
class TdwgPolyline3D : public TdwgPolyline {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgMesh : public TdwgPolyline {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgPFace : public TdwgPolyline {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgLWPline : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgVertex : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgVertex2D : public TdwgVertex {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgVertexFace : public TdwgVertex {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};

// --- Texts -----------------------------------------------------------------------------

class TdwgText : public TdwgEntity {
public:
  Cardinal StyleHandle = 0;
  void ReadObject(TdwgBitCursor& C) override;
  void ReadEntityData(TdwgBitCursor& C) override;
  void ResolveReferences(TdwgReader& Reader) override;
};
class TdwgAttrib : public TdwgText {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgAttdef : public TdwgAttrib {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};
class TdwgMText : public TdwgEntity {
public:
  Cardinal StyleHandle = 0;
  void ReadObject(TdwgBitCursor& C) override;
  void ReadEntityData(TdwgBitCursor& C) override;
  void ResolveReferences(TdwgReader& Reader) override;
};

// Fills the dispatch rows of the decoders above (the table's start-up).
void DwgInstallEntityDecoders(TdwgDecoderRow* Rows);

// Object kinds whose decoders are not built yet: a short plural name for the
// load notes ("block references"), or nullptr.
const char* DwgPendingKind(Integer Slot);
