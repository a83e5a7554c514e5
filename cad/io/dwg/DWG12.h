#pragma once
// The reader of release-12 drawings (AC1003 to AC1009): byte-aligned
// records behind a fixed header: the line-type, layer, block-name and view
// port tables (fixed-size records), then the entity records of the block
// section and of the entity section, each starting with an 8-byte header
// that gives its type, flags and length. One small decoder per entity type
// (Tdwg12Object) reads the part after the common fields.
//
// Every record is read inside its own length: a record whose fields pass
// it is dropped and noted with its file offset. Table counts are bounded by
// the file.
#include "cad/io/dwg/DWGReader.h"
#include "platform/classes/ByteReader.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TcdDXFBlock;
class TcdDXFEntity;
class TcdDXFLayer;
class TcdDXFLineType;

// Load notes of the release-12 reader.
inline constexpr const char* Dwg12NoteDamagedRecord = "records damaged";
inline constexpr const char* Dwg12NoteShortTable = "table records outside the file";
// The header places the entity section (partly) outside the file, or its
// bytes give not one entity: a drawing that would show nothing says why.
inline constexpr const char* Dwg12NoteEntitySectionOutside = "entity sections outside the file";
inline constexpr const char* Dwg12NoteNoEntities = "entity sections without a readable entity";

// The common part of an entity record, as read.
struct Tdwg12Record {
  Int64 Position = 0;
  Byte Version = 3;
  Byte Type = 0;
  Byte Flags = 0;
  Word Length = 0;
  Integer Layer = 0;
  Word Options = 0;
  Byte Extra = 0;
  bool HasElevation = false;
  Double Elevation = 0;
  bool PaperSpace = false;
  // A coordinate of the record (its elevation, a point) was no finite
  // number: the points read it as 0, the reader leaves the entity out.
  mutable bool NonFiniteCoordinate = false;
};

class Tdwg12Reader;

class Tdwg12Object {
public:
  Tdwg12Object() = default;
  virtual ~Tdwg12Object() = default;
  Tdwg12Object(const Tdwg12Object&) = delete;
  Tdwg12Object& operator=(const Tdwg12Object&) = delete;

  // The model object being filled (nullptr for end records).
  std::unique_ptr<TcdDXFEntity> Model;
  TcdDXFEntity* Entity = nullptr;

  // Reads the type's data from In (the rest of the record).
  virtual void ReadData(Tdwg12Reader& Reader, TByteReader& In, const Tdwg12Record& Record) = 0;
  // The group that takes the entity (nullptr: none); by default the open
  // block, else the model or paper layout.
  virtual TcdDXFEntity* GetOwner(Tdwg12Reader& Reader, const Tdwg12Record& Record);
  // Blocks and polylines are finished later, at their end records.
  virtual bool Composite() const { return false; }
  // The entity becomes the reader's last entity (what attributes and
  // vertices attach to).
  virtual bool BecomesLast() const { return true; }
};

class Tdwg12Reader : public TdwgReader {
public:
  explicit Tdwg12Reader(TcdDWGConverter* Converter);
  ~Tdwg12Reader() override;

  void ReadHeader() override;
  void ReadObjects() override;

  // Services of the decoders.
  // An RS length and that many bytes, of which at most 256 are kept (all are
  // skipped); a negative length is empty.
  static std::string ReadText(TByteReader& In);
  // (x, y) with the record's elevation as z; (x, y, z). A value that is no
  // finite number reads as 0 and marks the record.
  static TCADPoint3D Read2D(TByteReader& In, const Tdwg12Record& Record);
  static TCADPoint3D Read3D(TByteReader& In, const Tdwg12Record& Record);
  static TCADPoint3D Read3D(TByteReader& In);
  // A coordinate: as the double, marking the record when it is no finite
  // number.
  static Double ReadCoordinate(TByteReader& In, const Tdwg12Record& Record);

  // The block names of the block-name table with their offsets in the block
  // section.
  const std::vector<std::pair<std::string, Cardinal>>& BlockNames() const { return FBlockNames; }
  std::string BlockNameAt(Integer Index) const;
  std::string BlockNameAtOffset(Int64 Offset) const;
  Int64 BlockSectionStart() const { return FBlockStart; }
  TcdDXFBlock* CurrentBlock = nullptr;
  // Inserts of the open block met inside it: they get their block when it
  // ends, so that it is never finished before its last entity and the model
  // cuts the cycle.
  std::vector<TcdDXFInsert*> InsertsOfCurrentBlock;
  TcdDXFEntity* LastEntity = nullptr;
  // Ends the open block (its end record, the section's end or the next
  // block) and the open polyline.
  void FinishBlock();
  void FinishPolyline();
  // Gives an insert its block by name: at once when it is read, when it
  // ends for the open block or one further on in the block section.
  void SetInsertBlock(TcdDXFInsert* Insert, const std::string& Name);
  TcdDXFEntity* OpenPolyline = nullptr;

  std::unique_ptr<Tdwg12Object> CreateDecoder12(Byte Type) const;

private:
  void ReadBlockNames();
  void ReadActiveViewport();
  void ReadLineTypes();
  void ReadLayers();
  void ReadEntities(Int64 Start, Int64 End);
  bool ReadEntity(Int64 Position, Int64 End, Word& Length);
  // Table (count, size, address) at Offset of the header, its count bounded
  // by the file.
  struct TTable {
    Int64 Size = 0;
    Int64 Count = 0;
    Int64 Address = 0;
  };
  TTable TableAt(size_t Offset, const char* What, bool Note = true);
  // Finishes the inserts waiting for Block, which has just ended.
  void ReleaseWaitingInserts(TcdDXFBlock* Block);
  struct TWaitingInsert {
    TcdDXFInsert* Insert;
    std::string Name;
    std::string Folded;
    const TcdDXFBlock* Owner;
  };
  std::vector<TWaitingInsert> FWaitingInserts;
  // The record being read.
  Int64 FReadingAt = 0;
  // The last place the block-name table gives each folded name, made at
  // the first look.
  std::unordered_map<std::string, Int64> FLastListed;
  bool FLastListedKnown = false;
  void Step(UInt64 Bytes);

  Byte FHead[0x50A] = {};
  std::vector<std::pair<std::string, Cardinal>> FBlockNames;
  std::vector<TcdDXFLineType*> FLineTypes;
  std::vector<TcdDXFLayer*> FLayers;
  Int64 FEntityStart = 0, FEntityEnd = 0, FBlockStart = 0, FBlockEnd = 0;
  // The entity section as the header states it, and the entities placed.
  Int64 FStatedEntityStart = 0, FStatedEntityEnd = 0;
  UInt64 FPlaced = 0;
  UInt64 FDone12 = 0, FTotal12 = 1;
};
