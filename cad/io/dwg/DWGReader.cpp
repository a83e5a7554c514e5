#include "cad/io/dwg/DWGReader.h"

#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGEntity.h"
#include "cad/io/dwg/DWGFrames.h"
#include "cad/io/dwg/DWGInserts.h"
#include "cad/io/dwg/DWGPages.h"
#include "cad/io/shared/DWGProxyGraphics.h"
#include "cad/io/dwg/DWGTables.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/raster/DXFImages.h"
#include "cad/model/special/DXFSpecial.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>

// --- Versions and messages ---------------------------------------------------------------

Byte DwgVersionFromTag(const std::string& Tag) {
  Integer Number = 0;
  bool Digits = Tag.size() == 6;
  for (size_t K = 2; K < Tag.size() && Digits; ++K) Digits = Tag[K] >= '0' && Tag[K] <= '9';
  for (size_t K = 2; K < Tag.size() && Digits; ++K) Number = Number * 10 + (Tag[K] - '0');
  if (Tag.size() >= 2 && Tag[0] == 'A' && Tag[1] == 'C') {
    switch (Number) {
      case 1003: case 1004: return 0;
      case 1006: return 1;
      case 1009: return 3;
      case 1012: case 1013: return DwgR13;
      case 1014: return DwgR14;
      case 1015: return DwgR2000;
      case 1018: return DwgR2004;
      case 1021: return DwgR2007;
      default: break;
    }
  }
  const char* Text = Number > 1008 && Tag.size() >= 2 && Tag[0] == 'A' && Tag[1] == 'C' ? DwgMsgUnsupportedNew
                                                                                      : DwgMsgUnsupportedOld;
  throw EdwgError(std::string(Text) + " \"" + Tag + "\"");
}

bool DwgVersionReadable(Byte Version) { return Version <= DwgR2007 && Version != 2; }

std::string DwgNoteText(const TcdLoadNote& Note) {
  std::string S = std::to_string(Note.Count) + " " + Note.Kind;
  if (Note.FirstPlace >= 0) S += Format(", the first at offset 0x%x", {Note.FirstPlace});
  if (!Note.FirstName.empty()) S += ", " + Note.FirstName;
  return S;
}

// --- The reader ----------------------------------------------------------------------------

TdwgReader::TdwgReader(TcdDWGConverter* Converter) : FConverter(Converter) {
  if (TMemoryStream* Source = Converter->SourceStream()) {
    FFile = static_cast<const Byte*>(Source->Memory());
    FFileSize = static_cast<size_t>(Source->Size());
  }
}

TdwgReader::~TdwgReader() = default;

void TdwgReader::ReadAll() {
  ReadHeader();
  ReadObjects();
  if (TcdDXFVport* V = FConverter->ActiveVport()) {
    const TCADPoint3D D = V->ViewDirection();
    if (D.x != 0.0 || D.y != 0.0) FConverter->NonPlanView = true;
  }
}

TByteReader TdwgReader::LoadSection(Int64 Offset, Int64 Size) const {
  const Int64 FileSize = static_cast<Int64>(FFileSize);
  // Subtraction, so that offset + size cannot wrap past the check.
  if (Offset < 0 || Size < 0 || Offset > FileSize || Size > FileSize - Offset)
    throw EReadError(Format("%s: a section at offset 0x%x of 0x%x bytes lies outside the file of 0x%x bytes",
                            {DwgMsgHeaderCorrupted, Offset, Size, FileSize}));
  return TByteReader(FFile, FFileSize, "DWG data").Part(static_cast<size_t>(Offset), static_cast<size_t>(Size));
}

namespace {

// DWG code-page numbers up to 60 to Windows code pages (0: none).
Integer WindowsCodePage(Integer DwgPage) {
  switch (DwgPage) {
    case 28: return 1250;
    case 29: return 1251;
    case 30: return 1252;
    case 32: return 1253;
    case 33: return 1254;
    case 34: return 1255;
    case 35: return 1256;
    case 36: return 1257;
    case 37: return 874;
    case 38: return 932;
    case 39: return 936;
    case 40: return 949;
    case 41: return 950;
    case 44: return 1258;
    default: return 0;
  }
}

}  // namespace

void TdwgReader::ReadHeader() {
  if (FFileSize == 0) return;
  TByteReader Head = LoadSection(0, 25);
  FConverter->SetCodePage(WindowsCodePage(Head.U16(19)));
  // The rebuilt files of AC1018 and AC1021 hold a fixed set of records.
  const Cardinal Count = FVersion >= DwgR2004 ? DwgRebuiltRecords : Head.U32(21);
  if (Count > (FFileSize - 25) / 9)
    throw EReadError(Format("%s: %d section locators announced at offset 0x15, the file holds room for %d",
                            {DwgMsgHeaderCorrupted, static_cast<Int64>(Count), static_cast<Int64>((FFileSize - 25) / 9)}));
  FDataStart = 25 + static_cast<size_t>(Count) * 9;
  TByteReader Locators = LoadSection(25, static_cast<Int64>(Count) * 9);
  bool HasMap = false;
  for (Cardinal K = 0; K < Count; ++K) {
    const Byte Number = Locators.U8();
    const Int64 Offset = Locators.U32();
    const Int64 Size = Locators.U32();
    switch (Number) {
      case 0: ReadHeaderVariables(Offset, Size); break;
      case 1: ReadClasses(Offset, Size); break;
      case 2:
        ReadObjectMap(Offset, Size);
        HasMap = true;
        break;
      case 4:
        if (FVersion < DwgR2004) ReadMeasurement(Offset, Size);
        break;
      case 5:
        if (FVersion >= DwgR2004 && Size > 0) ReadTemplate(Offset, Size);
        break;
      default: break;  // 3 unused
    }
  }
  // Without its map not one object of a drawing can be found: a damaged
  // file, not an empty drawing.
  if (!HasMap) {
    if (Count == 0)
      throw EReadError(Format("%s: it lists no sections (0 section locators at offset 0x15)", {DwgMsgHeaderCorrupted}));
    throw EReadError(Format("%s: none of its %d sections is the object map",
                            {DwgMsgHeaderCorrupted, static_cast<Int64>(Count)}));
  }
}

void TdwgReader::ReadMeasurement(Int64 Offset, Int64 Size) {
  TByteReader R = LoadSection(Offset, Size);
  if (R.Size() >= 4) FConverter->Header().MEASUREMENT = R.U32(0) != 0;
}

void TdwgReader::ReadTemplate(Int64 Offset, Int64 Size) {
  TByteReader R = LoadSection(Offset, Size);
  if (R.Size() < 2) return;
  const UInt64 Units = R.U16(0);
  if (R.Size() < 2 * Units + 4) return;
  FConverter->Header().MEASUREMENT = R.U16(static_cast<size_t>(2 + 2 * Units)) != 0;
}

// --- The object map ---------------------------------------------------------------------------

namespace {

// Stable sort of the pairs by handle: passes of 11 bits over the bits the
// largest handle has (linear, and each pass writes to only 2,048 places at
// a time), so that a map of millions of handles costs no more than reading it.
void SortByHandle(std::vector<TdwgMapItem>& Items) {
  const auto Less = [](const TdwgMapItem& A, const TdwgMapItem& B) { return A.Handle() < B.Handle(); };
  if (std::is_sorted(Items.begin(), Items.end(), Less)) return;
  if (Items.size() < 256) {
    std::stable_sort(Items.begin(), Items.end(), Less);
    return;
  }
  Cardinal Largest = 0;
  for (const TdwgMapItem& I : Items) Largest = std::max(Largest, I.Handle());
  constexpr unsigned Width = 11;
  constexpr Cardinal Mask = (1u << Width) - 1;
  std::vector<TdwgMapItem> Buffer(Items.size());
  std::vector<size_t> Counts(Mask + 2);
  for (unsigned Shift = 0; Shift < 32 && (Shift == 0 || (Largest >> Shift) != 0); Shift += Width) {
    std::fill(Counts.begin(), Counts.end(), 0);
    for (const TdwgMapItem& I : Items) ++Counts[((I.Handle() >> Shift) & Mask) + 1];
    for (size_t K = 1; K < Counts.size(); ++K) Counts[K] += Counts[K - 1];
    for (const TdwgMapItem& I : Items) Buffer[Counts[(I.Handle() >> Shift) & Mask]++] = I;
    Items.swap(Buffer);
  }
}

}  // namespace

void TdwgReader::ReadObjectMap(Int64 Offset, Int64 Size) {
  const TByteReader Map = LoadSection(Offset, Size);
  const Byte* Base = Map.Size() ? Map.Block(0, Map.Size()) : nullptr;
  const size_t MapSize = Map.Size();
  size_t At = 0;
  // The map is the closing empty part alone (a drawing of no objects).
  bool StatesNothing = false;
  const auto Fail = [&](size_t Where, const char* Why) {
    throw EReadError(Format("%s: the object map at offset 0x%x %s",
                            {DwgMsgHeaderCorrupted, static_cast<Int64>(Offset) + static_cast<Int64>(Where), Why}));
  };
  std::vector<TdwgMapItem>& Items = FObjectMap;
  // Each pair ends two numbers, each with a byte below 0x80: reserved once
  // by that count (growing per section would copy the pairs again for every
  // section, and a bound by the bytes alone would take four times the memory).
  size_t Ends = 0;
  for (size_t K = 0; K < MapSize; ++K) Ends += Base[K] < 0x80;
  Items.reserve(Items.size() + Ends / 2);
  while (MapSize - At >= 2) {
    const size_t SectionStart = At;
    const size_t S = static_cast<size_t>(Base[At]) << 8 | Base[At + 1];
    // A closing part followed by more than its CRC and padding is a first
    // part whose size was lost, not a map of nothing.
    if (SectionStart == 0)
      StatesNothing = S == 2 && std::all_of(Base + std::min<size_t>(MapSize, 4), Base + MapSize, [](Byte B) { return B == 0; });
    if (S <= 2) break;
    if (S > MapSize - SectionStart) Fail(SectionStart, "states a section past the map's end");
    const size_t End = SectionStart + S;
    At += 2;
    Cardinal Handle = 0;
    Int64 Location = FVersion >= DwgR2004 ? Offset + Size : 0;
    while (At < End) {
      const size_t PairStart = At;
      Cardinal H = 0;
      unsigned Shift = 0;
      for (;;) {
        if (At >= End) Fail(PairStart, "ends inside a handle");
        const Byte B = Base[At++];
        if (Shift <= 31) H |= static_cast<Cardinal>(B & 0x7F) << Shift;
        Shift += 7;
        if (!(B & 0x80)) break;
      }
      Cardinal L = 0;
      Shift = 0;
      bool Negative = false;
      for (;;) {
        if (At >= End) Fail(PairStart, "ends inside a location");
        const Byte B = Base[At++];
        if (B & 0x80) {
          if (Shift <= 31) L |= static_cast<Cardinal>(B & 0x7F) << Shift;
          Shift += 7;
          continue;
        }
        if (Shift <= 31) L |= static_cast<Cardinal>(B & 0x3F) << Shift;
        Negative = (B & 0x40) != 0;
        break;
      }
      Handle += H;
      const Int64 Step = static_cast<Int64>(L & 0x7FFFFFFF);
      Location += Negative ? -Step : Step;
      // An object needs its size (2 bytes) inside the file, after the header.
      if (Location < static_cast<Int64>(FDataStart) || Location > static_cast<Int64>(FFileSize) - 2 ||
          Location > 0xFFFFFFFF) {
        FConverter->LoadNotes().Add(DwgNoteBadLocation, static_cast<Integer>(Offset + static_cast<Int64>(PairStart)),
                                    Format("handle 0x%x", {static_cast<Int64>(Handle)}));
        continue;
      }
      Items.emplace_back(Handle, static_cast<Cardinal>(Location));
    }
    At = End;
    if (MapSize - At < 2) break;
    At += 2;  // the section's CRC (not checked)
  }
  // A map that gives not one pair and is no map of nothing (a closing empty
  // part alone): nothing of the drawing can be found.
  if (FObjectMap.empty() && !StatesNothing && !FConverter->LoadNotes().Find(DwgNoteBadLocation))
    Fail(0, Format("lists no object in its %d bytes", {static_cast<Int64>(MapSize)}).c_str());
  SortByHandle(FObjectMap);
}

Int64 TdwgReader::FindHandle(Cardinal Handle) const {
  const auto It = std::lower_bound(FObjectMap.begin(), FObjectMap.end(), Handle,
                                   [](const TdwgMapItem& I, Cardinal H) { return I.Handle() < H; });
  if (It == FObjectMap.end() || It->Handle() != Handle) return -1;
  return It - FObjectMap.begin();
}

namespace {

// The first byte after the object at Location (its size, data and CRC), or
// Location + 2 when its size cannot be read.
UInt64 ObjectEnd(const Byte* File, size_t FileSize, UInt64 Location) {
  UInt64 At = Location, Size = 0;
  for (unsigned Shift = 0; Shift <= 30; Shift += 15) {
    if (At + 2 > FileSize) break;
    const Word W = static_cast<Word>(File[At] | File[At + 1] << 8);
    At += 2;
    Size |= static_cast<UInt64>(W & 0x7FFF) << Shift;
    if (!(W & 0x8000)) return At + Size + 2;
  }
  return Location + 2;
}

}  // namespace

void TdwgReader::PrepareObjectMap() {
  FPrimary.clear();
  FOverlapping.clear();
  FOverlapBytes = 0;
  const size_t N = FObjectMap.size();
  if (N < 2 || N > 0xFFFFFFFFu) return;
  // The pairs by location, the lower index (handle) first at one location.
  std::vector<UInt64> ByLocation(N);
  for (size_t K = 0; K < N; ++K) ByLocation[K] = static_cast<UInt64>(FObjectMap[K].Location()) << 32 | K;
  std::sort(ByLocation.begin(), ByLocation.end());
  static const std::string Shared = DwgNoteSharedObject, Overlap = DwgNoteOverlap;
  const auto HandleName = [this](size_t P) {
    return Format("handle 0x%x", {static_cast<Int64>(FObjectMap[P].Handle())});
  };
  UInt64 Reach = 0;  // the end of the furthest object so far
  size_t Primary = 0;
  for (size_t K = 0; K < N; ++K) {
    const UInt64 Location = ByLocation[K] >> 32;
    const size_t P = static_cast<size_t>(ByLocation[K] & 0xFFFFFFFFu);
    if (K > 0 && (ByLocation[K - 1] >> 32) == Location) {
      if (FPrimary.empty()) {
        FPrimary.resize(N);
        for (size_t J = 0; J < N; ++J) FPrimary[J] = static_cast<Cardinal>(J);
      }
      FPrimary[P] = static_cast<Cardinal>(Primary);
      const bool First = !FConverter->LoadNotes().Find(Shared);
      FConverter->LoadNotes().Add(Shared, static_cast<Integer>(Location), First ? HandleName(P) : std::string());
      continue;
    }
    Primary = P;
    // An object inside another one does not reach further itself: a bogus
    // entry inside a good object leaves the objects after that one alone.
    if (Location < Reach) {
      if (FOverlapping.empty()) FOverlapping.resize(N);
      FOverlapping[P] = true;
      const bool First = !FConverter->LoadNotes().Find(Overlap);
      FConverter->LoadNotes().Add(Overlap, static_cast<Integer>(Location), First ? HandleName(P) : std::string());
      continue;
    }
    Reach = ObjectEnd(FFile, FFileSize, Location);
  }
}

Integer TdwgReader::MapClassNumber(Integer Type) const {
  const Int64 Index = static_cast<Int64>(Type) - 500;
  if (Index >= 0 && Index < static_cast<Int64>(FClassMap.size()) && FClassMap[static_cast<size_t>(Index)] != 0)
    return FClassMap[static_cast<size_t>(Index)];
  return Type;
}

// --- Dispatch ---------------------------------------------------------------------------------

TdwgDecoderRow& DwgDecoderRow(Integer Slot) {
  static std::array<TdwgDecoderRow, DwgTypeSlots> Rows = [] {
    std::array<TdwgDecoderRow, DwgTypeSlots> R;
    DwgInstallEntityDecoders(R.data());
    DwgInstallFrameDecoders(R.data());
    DwgInstallTableDecoders(R.data());
    DwgInstallInsertDecoders(R.data());
    return R;
  }();
  return Rows.at(static_cast<size_t>(Slot));
}

Integer TdwgReader::SlotOfType(Integer Type) const {
  // Images and their definitions only come through a class.
  if (Type == 54 || Type == 55) return -1;
  if (Type >= 500) Type = MapClassNumber(Type);
  if (Type == 498) Type = DwgSlotProxy;
  if (Type < 0 || Type >= DwgTypeSlots) return -1;
  return Type;
}

std::unique_ptr<TdwgObject> TdwgReader::CreateDecoder(Integer Type) {
  Type = SlotOfType(Type);
  if (Type < 0) return nullptr;
  const TdwgDecoderRow& Row = DwgDecoderRow(Type);
  if (!Row.Decoder) return nullptr;
  std::unique_ptr<TdwgObject> Decoder = Row.Decoder();
  if (!Decoder) return nullptr;
  if (Row.Model) {
    Decoder->Model = Row.Model();
    Decoder->Entity = Decoder->Model.get();
  }
  if (Decoder->Entity && FConverter->OnEntityCreated) FConverter->OnEntityCreated(Decoder->Entity);
  return Decoder;
}

// --- Decoder services --------------------------------------------------------------------------

TdwgHandleRef TdwgObject::ReadHandle(TdwgBitCursor& Cursor) {
  if (Version < DwgR2007) return Cursor.ReadHandleRef(Handle);
  TdwgBitCursor Stream = Cursor;
  Stream.SetPosition(HandleStreamPos);
  const TdwgHandleRef R = Stream.ReadHandleRef(Handle);
  HandleStreamPos = Stream.Position();
  return R;
}

std::string TdwgObject::ReadObjectText(TdwgBitCursor& Cursor, const TcdDXFConverter* Converter) {
  if (Version < DwgR2007) return Cursor.ReadText();
  TdwgBitCursor Stream = Cursor;
  Stream.SetPosition(StringStreamPos);
  const std::u16string Text = Stream.ReadUnicodeText();
  StringStreamPos = Stream.Position();
  return DwgUnicodeToDrawingText(Text, Converter);
}

void TdwgObject::ReadTableEntryHeader(TdwgBitCursor& Cursor, const TcdDXFConverter* Converter, std::string& Name,
                                      Integer& Flags) {
  if (Version < DwgR2000) Cursor.ReadRawLong();  // the object's size in bits
  Cursor.ReadBitLong();                           // reactors
  if (Version >= DwgR2004) Cursor.ReadBit();      // no extension dictionary
  Name = ReadObjectText(Cursor, Converter);
  if (Version >= DwgR2007) {
    Flags = static_cast<Word>(Cursor.ReadBitShort());
    return;
  }
  Flags = Cursor.ReadBit() ? 64 : 0;
  Cursor.ReadBitShort();  // external reference index
  if (Cursor.ReadBit()) Flags |= 16;
}

void TdwgObject::ReadOwnedHandles(TdwgBitCursor& Cursor) {
  if (Version < DwgR2004) {
    FirstOwned = ReadHandle(Cursor).Handle;
    LastOwned = ReadHandle(Cursor).Handle;
    return;
  }
  OwnedHandles.clear();
  if (OwnedCount == 0) return;
  // AC1021 reads its handles from the handle stream: bounded by the bits
  // from there to the object's end.
  TdwgBitCursor Bound = Cursor;
  if (Version >= DwgR2007) Bound.SetPosition(HandleStreamPos);
  OwnedHandles.reserve(Bound.BoundCount(OwnedCount, DwgLeastBitsHandle));
  for (Cardinal K = 0; K < OwnedCount; ++K) OwnedHandles.push_back(ReadHandle(Cursor).Handle);
  FirstOwned = OwnedHandles.front();
  LastOwned = OwnedHandles.back();
}

void TdwgReader::ReplaceModel(TdwgObject& Decoder, std::unique_ptr<TcdDXFEntity> Replacement) {
  if (Decoder.Model) FConverter->KeepObject(std::move(Decoder.Model));
  Decoder.Model = std::move(Replacement);
  Decoder.Entity = Decoder.Model.get();
  if (Decoder.Entity) Decoder.Entity->SetEntityHandle(static_cast<Integer>(Decoder.Handle));
  if (Decoder.Handle) StoreResultByHandle(Decoder.Handle, Decoder.Entity);
  if (Decoder.Entity && FConverter->OnEntityCreated) FConverter->OnEntityCreated(Decoder.Entity);
}

// --- The object loop -----------------------------------------------------------------------------

void TdwgReader::Progress(Integer Stage) {
  if (!OnProgress) return;
  const UInt64 Total = std::max<UInt64>(1, static_cast<UInt64>(FObjectMap.size()) * 2);
  const UInt64 Done = std::min(FDone, Total);
  const Integer Percent = static_cast<Integer>(Done * 100 / Total);
  if (Stage == 1 && Percent == FLastPercent) return;
  FLastPercent = Percent;
  OnProgress(Stage, Percent);
}

void TdwgReader::NoteUnreadable(Int64 Location, Integer Type) {
  FConverter->LoadNotes().Add(DwgNoteUnreadable, static_cast<Integer>(Location),
                              Type >= 0 ? "type " + std::to_string(Type) : std::string("type unknown"));
}

void TdwgReader::StoreResult(size_t Pair, TcdDXFEntity* Result) {
  if (Pair < FObjectMap.size()) FObjectMap[Pair].SetRead(Result);
}

void TdwgReader::StoreResultByHandle(Cardinal Handle, TcdDXFEntity* Result) {
  const Int64 Pair = FindHandle(Handle);
  if (Pair >= 0) StoreResult(PrimaryPair(static_cast<size_t>(Pair)), Result);
}

void TdwgReader::ReadObjects() {
  if (FObjectMap.empty()) return;
  FDone = 0;
  FLastPercent = -1;
  ActiveVportPending = true;
  PrepareObjectMap();
  Progress(0);
  ReadObjectRange(0, FObjectMap.size() - 1, nullptr, false);
  if (FConverter->StopRequested()) FConverter->LoadNotes().Add(DwgNoteStopped, -1);
  for (TcdDXFEntity* Polyline : FRefinish) FConverter->FinishEntityLoading(Polyline);
  FRefinish.clear();
  FFinishedPolylines.clear();
  ResolveIndexedLayerAndLineType(*FConverter, ProxyList);
  if (TcdDXFEntity* Entities = FConverter->SectionByKind(CADSectionEntities))
    FConverter->FinishEntityLoading(Entities);
  FDone = static_cast<UInt64>(FObjectMap.size()) * 2;
  Progress(2);
}

void TdwgReader::ReadObjectRange(size_t First, size_t Last, const std::vector<Cardinal>* Owned, bool StopAtLast) {
  if (FObjectMap.empty()) return;
  const Cardinal SavedNext = NextHandle;
  NextHandle = 0;
  size_t Scan = First;
  size_t OwnedIndex = 0;
  if (Owned) {
    Scan = FObjectMap.size();  // no sequential scan with a list
    NextHandle = Owned->empty() ? 0 : (*Owned)[0];
  }
  while (!FConverter->StopRequested()) {
    Int64 Pair = -1;
    if (NextHandle != 0) {
      Pair = FindHandle(NextHandle);
      if (Pair < 0 || !FObjectMap[PrimaryPair(static_cast<size_t>(Pair))].Unread()) {
        NextHandle = 0;
        Pair = -1;
      }
    }
    if (Pair < 0 && Scan < FObjectMap.size() && Scan <= Last) Pair = static_cast<Int64>(Scan++);
    if (Pair < 0) {
      // A list item not in the map (or read already): on to the next one.
      if (Owned && ++OwnedIndex < Owned->size()) {
        NextHandle = (*Owned)[OwnedIndex];
        continue;
      }
      break;
    }
    const size_t P = static_cast<size_t>(Pair);
    // Another handle of an object read already: nothing more to read.
    const size_t Q = PrimaryPair(P);
    if (Q != P && !FObjectMap[Q].Unread()) {
      FDone += 2;
      Progress(1);
    }
    if (FObjectMap[Q].Unread()) {
      TcdDXFEntity* Result = nullptr;
      const Cardinal Handle = FObjectMap[Q].Handle();
      if (ReadObjectAt(FObjectMap[Q].Location(), Handle, Q, Result)) StoreResult(Q, Result);
    }
    if (StopAtLast && P >= Last) break;
    if (Owned) {
      ++OwnedIndex;
      NextHandle = OwnedIndex < Owned->size() ? (*Owned)[OwnedIndex] : 0;
    }
    if (NextHandle == 0 && (Scan >= FObjectMap.size() || Scan > Last)) break;
  }
  NextHandle = SavedNext;
}

TcdDXFEntity* TdwgReader::ObjectByHandle(Cardinal Handle, const std::function<bool(const TcdDXFEntity*)>& OfClass) {
  const Int64 Pair = FindHandle(Handle);
  if (Pair < 0) return nullptr;
  const size_t P = PrimaryPair(static_cast<size_t>(Pair));
  if (FObjectMap[P].Unread()) {
    TcdDXFEntity* Result = nullptr;
    if (!ReadObjectAt(FObjectMap[P].Location(), FObjectMap[P].Handle(), P, Result)) return nullptr;
    StoreResult(P, Result);
  }
  TcdDXFEntity* E = FObjectMap[P].Object();
  if (!E || (OfClass && !OfClass(E))) return nullptr;
  return E;
}

namespace {

// Entities that draw something (and vertices, which a polyline draws).
bool DwgDrawsGeometry(const TcdDXFEntity* Entity) {
  return Entity && (Entity->GetEntityKind() != CADKindNone || dynamic_cast<const TcdDXFVertex*>(Entity));
}

struct TDepth {
  explicit TDepth(Integer& D) : FD(D) { ++FD; }
  ~TDepth() { --FD; }
  Integer& FD;
};

}  // namespace

bool TdwgReader::ReadObjectAt(Int64 Location, Cardinal Handle, size_t Pair, TcdDXFEntity*& Result) {
  Result = nullptr;
  if (FDepth >= DwgMaxReadDepth) {
    FConverter->LoadNotes().Add(DwgNoteDeepReference, static_cast<Integer>(Location),
                                Format("handle 0x%x", {static_cast<Int64>(Handle)}));
    return false;
  }
  TDepth Depth(FDepth);
  auto Saved = FCurrent;
  NextHandle = 0;
  Integer Type = -1;
  std::unique_ptr<TdwgObject> Decoder;
  // A failure passing through (out of memory, a stop) keeps the model
  // object as the normal end does: the map or another object may point at
  // it. Without allocating: it runs while the failure unwinds.
  struct TKeepOnUnwind {
    TcdDWGConverter& Converter;
    std::unique_ptr<TdwgObject>& Decoder;
    ~TKeepOnUnwind() {
      if (Decoder && Decoder->Model) Converter.KeepObjectUnwinding(Decoder->Model);
    }
  } KeepOnUnwind{*FConverter, Decoder};
  try {
    TByteReader File(FFile, FFileSize, "DWG object");
    File.Seek(static_cast<size_t>(Location));
    const Cardinal Size = ReadModularShort(File);
    const size_t Data = File.Position();
    if (Size > FFileSize - Data)
      File.Fail(Format("an object of %d bytes at offset 0x%x runs past the file's end",
                       {static_cast<Int64>(Size), static_cast<Int64>(Data)}));
    if (!FOverlapping.empty() && Pair < FOverlapping.size() && FOverlapping[Pair]) {
      // Objects inside others are read up to the bytes of the file in all,
      // so that no map makes the reader pass over the file many times.
      if (Size > FFileSize - std::min<UInt64>(FFileSize, FOverlapBytes)) {
        FConverter->LoadNotes().Add(DwgNoteOverlapUnread, static_cast<Integer>(Location),
                                    Format("handle 0x%x", {static_cast<Int64>(Handle)}));
        return true;
      }
      FOverlapBytes += Size;
    }
    TdwgBitCursor C(File.Part(Data, Size), Data);
    Type = C.ReadBitShort();
    Decoder = CreateDecoder(Type);
    if (Decoder && SkipLayouts && Decoder->Entity && dynamic_cast<TcdDXFLayout*>(Decoder->Entity)) {
      Decoder->Model.reset();  // nothing points at it yet
      return false;
    }
    FDone += 2;
    Progress(1);
    if (!Decoder) {
      // Kinds whose decoders come later are counted, so that a drawing
      // missing its blocks or hatches says so.
      const Integer Slot = SlotOfType(Type);
      if (const char* Kind = Slot >= 0 ? DwgPendingKind(Slot) : nullptr)
        FConverter->LoadNotes().Add(Kind, static_cast<Integer>(Location), "type " + std::to_string(Type));
      return true;
    }
    const UInt64 Start = C.Position();
    Decoder->ObjectEndPos = C.End();
    if (FVersion >= DwgR2007) {
      const TdwgObjectStreams S = LocateObjectStreams(C, 0);
      Decoder->StringStreamPos = S.StringStart;
      Decoder->HandleStreamPos = S.HandleStart;
    }
    // Looked up while it is read, the object answers with itself.
    StoreResult(Pair, Decoder->Entity);
    Decoder->Handle = Handle;
    Decoder->Version = FVersion;
    Decoder->Converter = FConverter;
    Decoder->Reader = this;
    Decoder->SetDataStart(Start);
    if (Decoder->Entity) Decoder->Entity->SetEntityHandle(static_cast<Integer>(Handle));
    if (FVersion == DwgR2000 || FVersion == DwgR2004) {
      const UInt64 Bits = static_cast<Cardinal>(C.ReadRawLong());
      if (Bits > C.End())
        C.Fail(Format("the object at offset 0x%x states %d bits, it holds %d",
                      {Location, static_cast<Int64>(Bits), static_cast<Int64>(C.End())}));
      Decoder->SetDataSizeBits(Bits);
    }
    C.ReadHandleRef(0);  // its own handle
    for (;;) {
      const SmallInt N = C.ReadBitShort();
      if (N == 0) break;
      if (N < 0) C.Fail(Format("extended data of %d bytes", {static_cast<Integer>(N)}));
      C.ReadHandleRef(0);  // the application
      const UInt64 Bits = static_cast<UInt64>(N) * 8;
      C.Need(Bits);
      Decoder->ReadExtendedData(C, C.Position(), C.Position() + Bits);
      C.Advance(Bits);
    }
    FCurrent = std::monostate{};
    Decoder->ReadObject(C);
    Decoder->ResolveReferences(*this);
    FCurrent = Saved;
    // An object waiting for this one as its owner is finished now.
    if (TdwgObject** Waiting = std::get_if<TdwgObject*>(&Saved)) {
      TcdDXFEntity* Finished = FinishObject(**Waiting, Decoder->Entity);
      StoreResultByHandle((*Waiting)->Handle, Finished);
      Saved = Finished;
    }
    if (C.NonFiniteCoordinate() && DwgDrawsGeometry(Decoder->Entity)) {
      // At the origin, where its coordinate would read, it would draw what
      // the file does not hold: left out and counted, as the DXF reader does.
      const std::string Name = Decoder->Entity->GetEntityName();
      FConverter->LoadNotes().Add(DxfNoteNonFiniteCoordinate, static_cast<Integer>(Location),
                                  Name.substr(0, Name.find(' ')));
      // Its owner is still asked, not waited for: the entity names the next
      // one of its chain there.
      FCurrent = std::monostate{};
      Decoder->GetOwner(*this);
      Result = nullptr;
    } else {
      FCurrent = Decoder.get();
      TcdDXFEntity* Owner = Decoder->GetOwner(*this);
      if (TdwgObject** Still = std::get_if<TdwgObject*>(&FCurrent); Still && *Still == Decoder.get())
        Result = FinishObject(*Decoder, Owner);
      else if (TcdDXFEntity** Became = std::get_if<TcdDXFEntity*>(&FCurrent))
        Result = *Became;
    }
  } catch (const EAbort&) {
    throw;
  } catch (const Exception&) {
    NoteUnreadable(Location, Type);
    Result = nullptr;
  }
  // Nothing the map or another object may point at is freed during the load.
  if (Decoder && Decoder->Model) FConverter->KeepObject(std::move(Decoder->Model));
  FCurrent = Saved;
  return true;
}

TcdDXFEntity* TdwgReader::FinishObject(TdwgObject& Decoder, TcdDXFEntity* Owner) {
  TcdDXFEntity* E = Decoder.Entity;
  if (!E) return nullptr;
  if (auto* Table = dynamic_cast<TcdDXFSortEntsTable*>(E)) {
    // The converter keeps the newest table and frees an older one: the map
    // keeps no pointer to it.
    if (Decoder.Model) {
      Decoder.Model.release();
      Decoder.Entity = nullptr;
      FConverter->PlaceSortEntsTable(std::unique_ptr<TcdDXFSortEntsTable>(Table));
    }
    return nullptr;
  }
  const bool Placed = dynamic_cast<TcdDXFLayout*>(E) || dynamic_cast<TcdDXFImageDef*>(E) ||
                      dynamic_cast<TcdDXFSortEntsTable*>(E);
  // A vertex taken lives on in its polyline's array, where the next vertex
  // may move it: no pointer to it is handed back or kept in the map
  // (nothing refers to a vertex by its handle but its polyline).
  bool Vertex = false;
  if (!Placed) {
    if (Decoder.Model) {
      Vertex = dynamic_cast<TcdDXFVertex*>(E) != nullptr;
      if (!Owner) {
        // Dropped without a word, a mesh whose vertices name no owner drew nothing.
        if (DwgDrawsGeometry(E))
          FConverter->LoadNotes().Add(DwgNoteNoOwner, -1, Format("handle 0x%x", {static_cast<Int64>(Decoder.Handle)}));
        return nullptr;
      }
      if (!Owner->AppendChildEntity(Decoder.Model)) return nullptr;
      if (Vertex && FFinishedPolylines.count(Owner)) {
        // Its polyline was finished without it and would draw as it was.
        if (std::find(FRefinish.begin(), FRefinish.end(), Owner) == FRefinish.end()) FRefinish.push_back(Owner);
        FConverter->LoadNotes().Add(DwgNoteStrayVertices, -1,
                                    Format("handle 0x%x", {static_cast<Int64>(Decoder.Handle)}));
      }
      for (TWaitingInsert& W : FWaitingInserts)
        if (W.Insert == E) W.Owner = Owner;
      if (Vertex) Decoder.Entity = E = Owner->ChildEntityAt(Owner->CountChildEntities() - 1);
    }
  }
  if (Decoder.CarriesOwnedHandles()) {
    const bool List = !Decoder.OwnedHandles.empty();
    const Cardinal FirstHandle = List ? Decoder.OwnedHandles.front() : Decoder.FirstOwned;
    const Cardinal LastHandle = List ? Decoder.OwnedHandles.back() : Decoder.LastOwned;
    const Int64 FirstPair = FirstHandle ? FindHandle(FirstHandle) : -1;
    const Int64 LastPair = LastHandle ? FindHandle(LastHandle) : -1;
    if (FirstPair >= 0 && LastPair >= 0) {
      StoreResultByHandle(Decoder.Handle, E);
      const auto SavedCurrent = FCurrent;
      const bool SavedSkip = SkipLayouts;
      FCurrent = std::monostate{};
      SkipLayouts = true;
      FBlocksBeingRead.push_back(E);
      try {
        ReadObjectRange(static_cast<size_t>(FirstPair), static_cast<size_t>(LastPair),
                        List ? &Decoder.OwnedHandles : nullptr, true);
      } catch (...) {
        FCurrent = SavedCurrent;
        SkipLayouts = SavedSkip;
        FBlocksBeingRead.pop_back();
        throw;
      }
      FCurrent = SavedCurrent;
      SkipLayouts = SavedSkip;
      FBlocksBeingRead.pop_back();
      ReleaseWaitingInserts(E);
    }
  }
  const bool Waiting = std::any_of(FWaitingInserts.begin(), FWaitingInserts.end(),
                                   [E](const TWaitingInsert& W) { return W.Insert == E; });
  // A proxy is finished with its graphics once the tables are read; only a
  // proxy its owner took is listed (a refused one is not drawn). Its
  // geometry counts for its block from now on.
  if (auto* Proxy = dynamic_cast<TcdDXFProxy*>(E)) {
    FinishProxyGeometry(*FConverter, *Proxy);
    ProxyList.push_back(E);
  } else if (!Waiting) {
    FConverter->FinishEntityLoading(E);
    if (dynamic_cast<TcdDXFPolyline*>(E)) FFinishedPolylines.insert(E);
  }
  if (Vertex) {
    Decoder.Entity = nullptr;
    return nullptr;
  }
  return E;
}

bool TdwgReader::BlockBeingRead(const TcdDXFEntity* Block) const {
  return std::find(FBlocksBeingRead.begin(), FBlocksBeingRead.end(), Block) != FBlocksBeingRead.end();
}

void TdwgReader::WaitForBlock(TcdDXFInsert* Insert, TcdDXFBlock* Block) {
  FWaitingInserts.push_back({Insert, Block, nullptr});
}

void TdwgReader::ReleaseWaitingInserts(const TcdDXFEntity* Block) {
  std::vector<TcdDXFInsert*> Ready;
  std::unordered_set<const TcdDXFEntity*> Reached;
  bool Walked = false;
  for (auto It = FWaitingInserts.begin(); It != FWaitingInserts.end();) {
    if (It->Block == Block) {
      TcdDXFInsert* Insert = It->Insert;
      Insert->SetBlock(It->Block);
      // Looked at again when the block is finished: one inside the block
      // meets it being finished, and the model cuts the cycle.
      Insert->SetDeferredConverter(FConverter);
      // One inside another block that this block reaches closes a longer
      // cycle: that block was read and finished while this one was read,
      // so the model never meets the cycle while finishing. It is cut here,
      // and noted as one inside its own block is.
      if (It->Owner && It->Owner != Block) {
        if (!Walked) Reached = DwgReachedBlocks(It->Block);
        Walked = true;
        if (Reached.count(It->Owner)) Insert->CutAsCycle();
      }
      Ready.push_back(Insert);
      It = FWaitingInserts.erase(It);
    } else {
      ++It;
    }
  }
  for (TcdDXFInsert* I : Ready) FConverter->FinishEntityLoading(I);
}
