#pragma once
// The named records of a binary drawing (block headers and their begin
// entities, layers, line types, text styles, dimension styles, view port
// records) and the draw-order table: each is read into the model's table
// record and handed to its table or section.
#include "cad/io/dwg/DWGEntity.h"
#include "cad/io/dwg/DWGObject.h"
#include "cad/model/core/CADRecords.h"

#include <functional>
#include <string>

// A record that is no entity: its head (name and flags), and where its
// handles begin (the object's bit size, or the handle stream of AC1021), so
// that a field table that reads short or long never shifts the handles.
class TdwgTableRecord : public TdwgObject {
public:
  std::string Name;
  Integer Flags = 0;
  Integer Reactors = 0;
  bool NoExtensionDictionary = false;

  void SetDataSizeBits(UInt64 Bits) override { FDataSizeBits = Bits; }
  UInt64 GetDataSizeBits() const override { return FDataSizeBits; }
  TcdDXFEntity* GetOwner(TdwgReader& Reader) override;

protected:
  // The section or table that receives the record.
  virtual TCADSectionKind OwnerKind() const = 0;
  // The common head: before AC1015 the object's bit size, reactor count,
  // (AC1018 on) the no-extension-dictionary bit, name and flags.
  void ReadHead(TdwgBitCursor& C);
  // Moves the cursor to the handles (no move for AC1021: they come from
  // the handle stream anyway, nor when no bit size is known).
  void SeekHandles(TdwgBitCursor& C);
  // The owner, the reactors and the extension dictionary.
  void SkipOwnerAndReactors(TdwgBitCursor& C);

  UInt64 FDataSizeBits = 0;
};

class TdwgBlock : public TdwgTableRecord {
public:
  Cardinal BlockEntityHandle = 0;
  void ReadObject(TdwgBitCursor& C) override;
  void ResolveReferences(TdwgReader& Reader) override;
  // An external reference reads no entities.
  bool CarriesOwnedHandles() const override { return !(Flags & 12); }

protected:
  TCADSectionKind OwnerKind() const override { return CADSectionBlocks; }
};

// The block begin entity: an entity whose data is the block's name.
class TdwgBlockRecord : public TdwgEntity {
public:
  void ReadEntityData(TdwgBitCursor& C) override;
  TcdDXFEntity* GetOwner(TdwgReader& Reader) override;
};

class TdwgLayer : public TdwgTableRecord {
public:
  Cardinal LineTypeRef = 0;
  // The stored colour: an index (the sign marks an off layer before
  // AC1015), or from AC1018 the colour value with its method byte.
  Integer Color = 7;
  bool Off = false;
  void ReadObject(TdwgBitCursor& C) override;
  void ResolveReferences(TdwgReader& Reader) override;

protected:
  TCADSectionKind OwnerKind() const override { return CADSectionLayer; }
};

class TdwgLType : public TdwgTableRecord {
public:
  void ReadObject(TdwgBitCursor& C) override;

protected:
  TCADSectionKind OwnerKind() const override { return CADSectionLType; }
};

class TdwgStyle : public TdwgTableRecord {
public:
  void ReadObject(TdwgBitCursor& C) override;
  void ReadExtendedData(const TdwgBitCursor& Cursor, UInt64 Start, UInt64 End) override;

protected:
  TCADSectionKind OwnerKind() const override { return CADSectionStyle; }
};

class TdwgDimStyle : public TdwgTableRecord {
public:
  void ReadObject(TdwgBitCursor& C) override;

protected:
  TCADSectionKind OwnerKind() const override { return CADSectionDimStyle; }
};

class TdwgVPort : public TdwgTableRecord {
public:
  void ReadObject(TdwgBitCursor& C) override;
  void ResolveReferences(TdwgReader& Reader) override;

protected:
  TCADSectionKind OwnerKind() const override { return CADSectionVPort; }
};

// The draw-order table: no owner group; the reader hands it to the converter.
class TdwgSortEntsTable : public TdwgTableRecord {
public:
  void ReadObject(TdwgBitCursor& C) override;
  TcdDXFEntity* GetOwner(TdwgReader&) override { return nullptr; }

protected:
  TCADSectionKind OwnerKind() const override { return CADSectionTables; }
};

// What a visitor of extended-data items did with one item.
enum class TdwgItemUse { Skip, Read, Stop };
// Walks the items of one extended-data block (Start..End) on a copy of the
// cursor bounded by End: Item gets each item's code and the cursor at its
// payload; it reads the payload (Read), leaves it to be skipped by its code
// (Skip) or ends the walk (Stop). A damaged item ends the walk.
void DwgWalkExtendedData(const TdwgBitCursor& Cursor, UInt64 Start, UInt64 End,
                         const std::function<TdwgItemUse(Byte Code, TdwgBitCursor& At)>& Item);

// Fills the dispatch rows of the table records.
void DwgInstallTableDecoders(TdwgDecoderRow* Rows);
