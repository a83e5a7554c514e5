#pragma once
// The reader of binary drawings of versions AC1012 to AC1015: the file
// header and its section locators, the header variables, the classes, the
// object map (handle -> file location, later the model object made), and
// the object loop that reads each object through the decoder of its type.
#include "cad/io/DXF.h"
#include "cad/io/dwg/DWGBits.h"
#include "cad/io/dwg/DWGObject.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

class TcdDXFConverter;
class TcdDWGConverter;
class TcdDXFBlock;
class TcdDXFEntity;
class TcdDXFInsert;
class TStream;
struct TcdLoadNote;

SURVEY_DECLARE_EXCEPTION(EdwgError, Exception);

// Messages of the reader.
inline constexpr const char* DwgMsgHeaderCorrupted = "DWG file header is corrupted";
inline constexpr const char* DwgMsgEncrypted = "Encrypted by password";
inline constexpr const char* DwgMsgUnsupportedOld = "Unsupported old DWG version ID:";
inline constexpr const char* DwgMsgUnsupportedNew = "Unsupported new DWG version ID:";

// Load notes of the reader (TcdDXFConverter::LoadNotes).
inline constexpr const char* DwgNoteUnreadable = "objects unreadable";
inline constexpr const char* DwgNoteBadLocation = "object map entries outside the object data";
inline constexpr const char* DwgNoteDeepReference = "references nested too deep to resolve";
// A map whose entries overlap: handles that point at an object another
// handle points at (the object is read once, every handle answers with it),
// and objects that begin inside another object's bytes.
inline constexpr const char* DwgNoteSharedObject = "object map entries pointing at another entry's object";
inline constexpr const char* DwgNoteOverlap = "objects overlapping another object";
// Overlapping objects read, past which the rest of them are left unread: the
// bytes of the file (one pass over it, whatever the map says).
inline constexpr const char* DwgNoteOverlapUnread = "overlapping objects left unread";
// Entities whose owner handle names no object that takes them: left out.
inline constexpr const char* DwgNoteNoOwner = "entities whose owner is missing";
// Vertices met after their polyline was finished (its own list does not name
// them): taken, and the polyline finished again once every object is read.
inline constexpr const char* DwgNoteStrayVertices = "vertices outside their polyline's list";
// The same note as the DXF reader's: the picture takes it for a cancelled load.
inline constexpr const char* DwgNoteStopped = DxfNoteStopped;

// Deepest on-demand read (an owner read while its entity waits).
inline constexpr Integer DwgMaxReadDepth = 256;

// The version index of a tag ("AC1015" -> 6); EdwgError for a tag that is
// not a known version, with the tag quoted.
Byte DwgVersionFromTag(const std::string& Tag);
// Whether a version index is read (every one from AC1003 to AC1021).
bool DwgVersionReadable(Byte Version);

// A note of the converter as a sentence: "12 objects unreadable, the first
// at offset 0x4F20, type 19".
std::string DwgNoteText(const TcdLoadNote& Note);

// One pair of the object map: a handle and either the file location of an
// object not read yet or the model object it made (nullptr: it made none).
// The two alternatives are kept apart, never one made from the other: a
// location is no pointer. 16 bytes, so that maps of millions of handles
// stay small.
class TdwgMapItem {
public:
  TdwgMapItem() = default;
  TdwgMapItem(Cardinal Handle, Cardinal Location) : FHandle(Handle), FLocation(Location) {}
  Cardinal Handle() const { return FHandle; }
  // Objects lie after the file header: location 0 marks a read object.
  bool Unread() const { return FLocation != 0; }
  Int64 Location() const { return FLocation; }
  TcdDXFEntity* Object() const { return FObject; }
  void SetRead(TcdDXFEntity* Object) {
    FLocation = 0;
    FObject = Object;
  }

private:
  Cardinal FHandle = 0;
  Cardinal FLocation = 0;
  TcdDXFEntity* FObject = nullptr;
};

class TdwgReader {
public:
  // The converter keeps the memory copy of the file (LoadSourceFromStream);
  // the reader reads there.
  explicit TdwgReader(TcdDWGConverter* Converter);
  virtual ~TdwgReader();
  TdwgReader(const TdwgReader&) = delete;
  TdwgReader& operator=(const TdwgReader&) = delete;

  // Header, then objects, then the view flag.
  void ReadAll();
  virtual void ReadHeader();
  virtual void ReadObjects();

  // Sections (offsets and sizes as the locators give them): EReadError
  // "DWG file header is corrupted" with the offset when outside the file.
  TByteReader LoadSection(Int64 Offset, Int64 Size) const;
  void ReadHeaderVariables(Int64 Offset, Int64 Size);
  void ReadClasses(Int64 Offset, Int64 Size);
  void ReadObjectMap(Int64 Offset, Int64 Size);
  void ReadMeasurement(Int64 Offset, Int64 Size);
  // The template section (AC1018 and AC1021): its description, then the
  // MEASUREMENT value.
  void ReadTemplate(Int64 Offset, Int64 Size);
  // Reads Data instead of the converter's copy of the file (the rebuilt form
  // of a paged AC1018 or AC1021 file, which the caller keeps alive).
  void SetFile(const Byte* Data, size_t Size) {
    FFile = Data;
    FFileSize = Size;
  }

  // The object map, sorted by handle; FindHandle answers the index of the
  // first pair with the handle, or -1.
  const std::vector<TdwgMapItem>& ObjectMap() const { return FObjectMap; }
  Int64 FindHandle(Cardinal Handle) const;
  // Once the map is complete: which pairs point at one object (the pair of
  // the lowest handle reads it, the others answer with what it made) and
  // which objects begin inside another one; both noted.
  void PrepareObjectMap();
  // The pair that reads the object of pair Pair (itself, unless an earlier
  // pair points at the same object).
  size_t PrimaryPair(size_t Pair) const {
    return FPrimary.empty() ? Pair : static_cast<size_t>(FPrimary[Pair]);
  }
  // The model object of a handle, read now when it is still unread; nullptr
  // when not in the map, it made nothing, or the test refuses it.
  TcdDXFEntity* ObjectByHandle(Cardinal Handle,
                               const std::function<bool(const TcdDXFEntity*)>& OfClass = nullptr);
  template <class T>
  T* ObjectOf(Cardinal Handle) {
    return static_cast<T*>(
        ObjectByHandle(Handle, [](const TcdDXFEntity* E) { return dynamic_cast<const T*>(E) != nullptr; }));
  }

  // Class numbers (500 and up) to type slots; 0 = unmapped.
  const std::vector<Integer>& ClassMap() const { return FClassMap; }
  Integer MapClassNumber(Integer Type) const;

  TcdDWGConverter* Converter() const { return FConverter; }
  Byte Version() const { return FVersion; }
  void SetVersion(Byte Value) { FVersion = Value; }
  Integer Isolines() const { return FIsolines; }
  // The entries of the object map handled so far.
  size_t EntriesDone() const { return static_cast<size_t>(FDone / 2); }
  Single ArrowSize() const { return FArrowSize; }
  Cardinal NextHandle = 0;
  bool SkipLayouts = false;
  // Proxy entities a group took, resolved when all objects are read.
  std::vector<TcdDXFEntity*> ProxyList;
  // Set when the object loop starts: the first view port record named
  // "*ACTIVE" becomes the drawing's active one and clears it.
  bool ActiveVportPending = false;
  // Progress: stage (0 start, 1 running, 2 end), done, total; sent once per
  // percent.
  std::function<void(Integer Stage, Integer Percent)> OnProgress;

  // A decoder that makes another model object than its row's (a hatch read
  // as a fill): the first one is kept alive (something may point at it) and
  // the map answers with the replacement from now on.
  void ReplaceModel(TdwgObject& Decoder, std::unique_ptr<TcdDXFEntity> Replacement);
  // A block whose entities are being read; an insert of it met meanwhile (a
  // block reached from inside itself) waits until the block is complete, so
  // that the block is never finished early and the model sees the cycle.
  bool BlockBeingRead(const TcdDXFEntity* Block) const;
  void WaitForBlock(TcdDXFInsert* Insert, TcdDXFBlock* Block);
  // The decoder of a type (nullptr: the type is skipped), with its model.
  std::unique_ptr<TdwgObject> CreateDecoder(Integer Type);
  // The dispatch slot of a stored type (-1: none).
  Integer SlotOfType(Integer Type) const;
  // Reads the objects of the pairs First..Last (indices), or those of an
  // owned-handle list.
  // StopAtLast: a block's range ends with its last pair; the pass over the
  // whole map goes on to its end.
  void ReadObjectRange(size_t First, size_t Last, const std::vector<Cardinal>* Owned, bool StopAtLast);

protected:
  // False when the object was left unread (too deep, or a layout while a
  // block's entities are read).
  bool ReadObjectAt(Int64 Location, Cardinal Handle, size_t Pair, TcdDXFEntity*& Result);
  TcdDXFEntity* FinishObject(TdwgObject& Decoder, TcdDXFEntity* Owner);
  void StoreResult(size_t Pair, TcdDXFEntity* Result);
  void ReleaseWaitingInserts(const TcdDXFEntity* Block);
  void StoreResultByHandle(Cardinal Handle, TcdDXFEntity* Result);
  void Progress(Integer Stage);
  void NoteUnreadable(Int64 Location, Integer Type);

  TcdDWGConverter* FConverter;
  const Byte* FFile = nullptr;
  size_t FFileSize = 0;
  Byte FVersion = 0;
  std::vector<TdwgMapItem> FObjectMap;
  // PrepareObjectMap: each pair's reading pair (empty: every pair reads its
  // own object), the pairs whose objects begin inside another object
  // (empty: none), and the bytes of such objects read so far.
  std::vector<Cardinal> FPrimary;
  std::vector<bool> FOverlapping;
  UInt64 FOverlapBytes = 0;
  std::vector<Integer> FClassMap;
  // The first byte after the locators: where object data may start.
  size_t FDataStart = 0;
  Integer FIsolines = 0;
  Single FArrowSize = 0.0f;
  UInt64 FDone = 0;
  Integer FLastPercent = -1;
  Integer FDepth = 0;
  std::vector<const TcdDXFEntity*> FBlocksBeingRead;
  // Polylines finished so far, and those of them that took a vertex since
  // (finished again at the end of the read).
  std::unordered_set<const TcdDXFEntity*> FFinishedPolylines;
  std::vector<TcdDXFEntity*> FRefinish;
  // An insert waiting for a block being read, and the block that took it
  // (nullptr until it is taken).
  struct TWaitingInsert {
    TcdDXFInsert* Insert;
    TcdDXFBlock* Block;
    const TcdDXFEntity* Owner;
  };
  std::vector<TWaitingInsert> FWaitingInserts;
  // The decoder whose owner is being read, or the entity it became.
  std::variant<std::monostate, TdwgObject*, TcdDXFEntity*> FCurrent;
};
