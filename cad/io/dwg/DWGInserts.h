#pragma once
// Block references and what is drawn through blocks (inserts, multiple
// inserts, dimensions of the six kinds, leaders), hatches and splines.
#include "cad/io/dwg/DWGEntity.h"

#include <unordered_set>
#include <utility>
#include <vector>

class TdwgInsert : public TdwgEntity {
public:
  bool HasAttributes = false;
  Cardinal BlockHandle = 0;
  void ReadEntityData(TdwgBitCursor& C) override;
  void ReadObject(TdwgBitCursor& C) override;
  void ResolveReferences(TdwgReader& Reader) override;
  // The attributes are read after the insert is placed.
  bool CarriesOwnedHandles() const override { return HasAttributes; }
};

// A multiple insert: its rows and columns of cells and their spacings.
class TdwgMInsert : public TdwgInsert {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};

// The part every dimension shares; each kind reads its points after it.
class TdwgDimension : public TdwgInsert {
public:
  Cardinal DimStyleHandle = 0;
  void ReadEntityData(TdwgBitCursor& C) override;
  void ReadObject(TdwgBitCursor& C) override;
  void ReadExtendedData(const TdwgBitCursor& Cursor, UInt64 Start, UInt64 End) override;
  void ResolveReferences(TdwgReader& Reader) override;

protected:
  // The kind's own fields.
  virtual void ReadPoints(TdwgBitCursor& C) = 0;
  // The dimension type of the model (low three bits of its flags).
  virtual Byte Form() const = 0;
  // The first flags byte: bit 0 set when the text is at its default place.
  Byte FStoredFlags = 0;
  // The style values of the dimension's own (group and value), applied once
  // its style is known.
  std::vector<std::pair<Integer, Double>> Overrides;
};

class TdwgDimOrdinate : public TdwgDimension {
protected:
  void ReadPoints(TdwgBitCursor& C) override;
  Byte Form() const override { return 6; }
};
class TdwgDimLinear : public TdwgDimension {
protected:
  void ReadPoints(TdwgBitCursor& C) override;
  Byte Form() const override { return 0; }
};
class TdwgDimAligned : public TdwgDimension {
protected:
  void ReadPoints(TdwgBitCursor& C) override;
  Byte Form() const override { return 1; }
};
class TdwgDimAngular3P : public TdwgDimension {
protected:
  void ReadPoints(TdwgBitCursor& C) override;
  Byte Form() const override { return 5; }
};
class TdwgDimAngular2L : public TdwgDimension {
protected:
  void ReadPoints(TdwgBitCursor& C) override;
  Byte Form() const override { return 2; }
};
class TdwgDimRadius : public TdwgDimension {
protected:
  void ReadPoints(TdwgBitCursor& C) override;
  Byte Form() const override { return 4; }
};
// Read as a radius; only its type differs.
class TdwgDimDiameter : public TdwgDimRadius {
protected:
  Byte Form() const override { return 3; }
};

class TdwgLeader : public TdwgEntity {
public:
  Cardinal ArrowBlockHandle = 0;
  void ReadExtendedData(const TdwgBitCursor& Cursor, UInt64 Start, UInt64 End) override;
  void ReadEntityData(TdwgBitCursor& C) override;
  void ResolveReferences(TdwgReader& Reader) override;
};

// A hatch: a patterned one stays the hatch the reader made; a solid fill
// becomes a curve polygon, put in its place through the reader.
class TdwgHatch : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};

class TdwgSpline : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
};

// Fills the dispatch rows of the decoders above.
void DwgInstallInsertDecoders(TdwgDecoderRow* Rows);

// The blocks Block reaches through the block references it holds, itself
// included: where a reference waiting for its block would close a cycle.
std::unordered_set<const TcdDXFEntity*> DwgReachedBlocks(const TcdDXFBlock* Block);
