#pragma once
// The decoder of one object of a binary drawing: the reader makes one per
// object from the type's row of the dispatch table, together with the model
// object it fills, and frees it when the object is done. The per-type
// decoders derive from TdwgObject; the table starts empty (a type without a
// decoder is skipped) and the decoders' start-up fills its rows.
#include "cad/io/dwg/DWGBits.h"
#include "cad/model/database/DXFEntities.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <memory>
#include <vector>

class TcdDXFEntity;
class TdwgReader;

class TdwgObject {
public:
  TdwgObject() = default;
  virtual ~TdwgObject() = default;
  TdwgObject(const TdwgObject&) = delete;
  TdwgObject& operator=(const TdwgObject&) = delete;

  // The model object being filled, and the reader's hold on it until a
  // group takes it (a decoder that places it itself moves it out).
  TcdDXFEntity* Entity = nullptr;
  std::unique_ptr<TcdDXFEntity> Model;
  Cardinal Handle = 0;
  Cardinal OwnedCount = 0;
  Cardinal FirstOwned = 0;
  Cardinal LastOwned = 0;
  // The owned handles read as a list (AC1018 and later), else empty.
  std::vector<Cardinal> OwnedHandles;
  Byte Version = 0;
  // The drawing being read (texts of AC1021 go to its code page).
  const TcdDXFConverter* Converter = nullptr;
  // The reader of the object (a decoder that replaces its model object
  // does it through the reader).
  TdwgReader* Reader = nullptr;
  // AC1021: where the string and handle streams start and the data ends.
  UInt64 StringStreamPos = 0;
  UInt64 HandleStreamPos = 0;
  UInt64 ObjectEndPos = 0;

  virtual UInt64 GetDataSizeBits() const { return 0; }
  virtual void SetDataSizeBits(UInt64) {}
  virtual UInt64 GetDataStart() const { return 0; }
  virtual void SetDataStart(UInt64) {}
  // The group that receives the model object (nullptr: none); may read
  // other objects and set the reader's next handle.
  virtual TcdDXFEntity* GetOwner(TdwgReader& Reader) = 0;
  virtual void ReadObject(TdwgBitCursor& Cursor) = 0;
  virtual void ResolveReferences(TdwgReader&) {}
  // One extended-data block: its first item at Start, its end at End.
  virtual void ReadExtendedData(const TdwgBitCursor& /*Cursor*/, UInt64 /*Start*/, UInt64 /*End*/) {}
  // Block headers: whether FirstOwned/LastOwned (or OwnedHandles) name the
  // entities to read when the block is finished.
  virtual bool CarriesOwnedHandles() const { return false; }

  // Reads a handle reference against this object's handle: from the handle
  // stream for AC1021, else at the cursor.
  TdwgHandleRef ReadHandle(TdwgBitCursor& Cursor);
  // A text: TV, or for AC1021 TU from the string stream in the drawing's page.
  std::string ReadObjectText(TdwgBitCursor& Cursor, const TcdDXFConverter* Converter);
  // The common head of a table record (layer, line type, style, view port,
  // dimension style, block header): its name and flags (AC1021: the BS as
  // stored; before: bit 6 and bit 4 from two bits).
  void ReadTableEntryHeader(TdwgBitCursor& Cursor, const TcdDXFConverter* Converter, std::string& Name,
                            Integer& Flags);
  // Block headers: the first and last owned entity (before AC1018), or the
  // list of OwnedCount handles (bounded by the bits left).
  void ReadOwnedHandles(TdwgBitCursor& Cursor);
};

// A row of the dispatch table: the decoder and the model object of a type
// slot (0..83).
struct TdwgDecoderRow {
  std::function<std::unique_ptr<TdwgObject>()> Decoder;
  std::function<std::unique_ptr<TcdDXFEntity>()> Model;
};

inline constexpr Integer DwgTypeSlots = 84;
inline constexpr Integer DwgSlotProxy = 83;
inline constexpr Integer DwgSlotLayout = 82;

// The process-wide dispatch table (filled once at start-up by the decoders).
TdwgDecoderRow& DwgDecoderRow(Integer Slot);
