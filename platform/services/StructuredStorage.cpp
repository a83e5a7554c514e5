/*
 * Opens compound files held in global memory and draws the objects embedded in them. A byte array
 * wraps the memory block; StgOpenStorageOnILockBytes copies its bytes into one TCompoundFile,
 * which checks the tables and the directory tree while it is built and is constant afterwards.
 * Storage objects are thin views that share that file and name their place in it by a directory
 * index. OleLoad takes such a storage and asks a registered server for the object, or falls back
 * to a cached picture. Damage travels as ECorrupt inside and leaves as an HRESULT.
 */
#include "platform/services/StructuredStorage.h"

#include "platform/classes/ByteReader.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

const TClassId IID_IOleObject = {0x12, 0x01, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

std::string ClassIdToString(const TClassId& Id) {
  static const char Hex[] = "0123456789ABCDEF";
  auto Put = [&](std::string& S, Byte B) {
    S += Hex[B >> 4];
    S += Hex[B & 15];
  };
  std::string S = "{";
  // The first three groups are stored low byte first, so they are written backwards: the bytes 12
  // 01 00 00 become "00000112". The last two groups keep their stored order.
  for (int I = 3; I >= 0; --I) Put(S, Id[size_t(I)]);
  S += '-';
  Put(S, Id[5]), Put(S, Id[4]);
  S += '-';
  Put(S, Id[7]), Put(S, Id[6]);
  S += '-';
  Put(S, Id[8]), Put(S, Id[9]);
  S += '-';
  for (size_t I = 10; I < 16; ++I) Put(S, Id[I]);
  return S + "}";
}

namespace {

// Holds one reference for as long as it lives.
template <class T>
class TRef {
public:
  TRef() = default;
  explicit TRef(T* P) : FP(P) {
    if (FP) FP->AddRef();
  }
  TRef(const TRef& O) : TRef(O.FP) {}
  TRef& operator=(const TRef& O) {
    if (O.FP) O.FP->AddRef();
    if (FP) FP->Release();
    FP = O.FP;
    return *this;
  }
  ~TRef() {
    if (FP) FP->Release();
  }
  T* operator->() const { return FP; }
  T* get() const { return FP; }

private:
  T* FP = nullptr;
};

// --- byte array over global memory -------------------------------------------

class TGlobalLockBytes : public TInterfacedObject, public ILockBytes {
public:
  TGlobalLockBytes(HGLOBAL Mem, bool Owns) : FMem(Mem), FOwns(Owns) {}
  ~TGlobalLockBytes() override {
    if (FOwns && FMem) GlobalFree(FMem);
  }
  Integer AddRef() override { return TInterfacedObject::AddRef(); }
  Integer Release() override { return TInterfacedObject::Release(); }
  HRESULT ReadAt(UInt64 Offset, void* Out, Cardinal Count, Cardinal* Read) override {
    // Cleared first, so that each early return below reports nothing read.
    if (Read) *Read = 0;
    const UInt64 Size = this->Size();
    // Reading at or past the end is a success with zero bytes. The test also keeps Size - Offset
    // below from wrapping: with 100 bytes, offset 90 and a count of 20, N is 10.
    if (Offset >= Size) return S_OK;
    const Cardinal N = static_cast<Cardinal>(std::min<UInt64>(Count, Size - Offset));
    const void* P = GlobalLock(FMem);
    if (!P) return STG_E_READFAULT;
    std::memcpy(Out, static_cast<const Byte*>(P) + Offset, N);
    GlobalUnlock(FMem);
    if (Read) *Read = N;
    return S_OK;
  }
  UInt64 Size() override { return FMem ? GlobalSize(FMem) : 0; }

private:
  HGLOBAL FMem;
  bool FOwns;
};

// --- compound file ------------------------------------------------------------

constexpr Cardinal EndOfChain = 0xFFFFFFFE, FreeSector = 0xFFFFFFFF, NoStream = 0xFFFFFFFF;
// 2 GiB. The limit fits a Cardinal, which StgOpenStorageOnILockBytes relies on when it passes the
// size as a read count.
constexpr size_t MaxFileSize = size_t(1) << 31;

// Thrown by the parser and caught where a result code is due. The header checks replace the
// default code with STG_E_INVALIDHEADER.
struct ECorrupt {
  HRESULT Code = STG_E_DOCFILECORRUPT;
};

// The handler given to the byte readers. It drops their message, so a reader's complaint and a
// failed check here end in the same exception.
[[noreturn]] void RaiseCorrupt(const std::string&) { throw ECorrupt{}; }

// One 128-byte directory record. Left and Right link the siblings of one storage as a binary tree
// and Child is the top of a storage's own tree; the three are indexes into FEntries, with NoStream
// for none.
struct TDirEntry {
  std::string Name;
  Byte Type = 0;
  Cardinal Left = NoStream, Right = NoStream, Child = NoStream;
  TClassId ClassId{};
  Cardinal Start = 0;
  UInt64 Size = 0;
};

// The file as read once: tables, directory, mini stream.
class TCompoundFile {
public:
  // The order is fixed: the header gives the sector size, the sector table needs the header's
  // list, the directory is a chain in that table, and the mini stream is found through the
  // directory's first entry.
  explicit TCompoundFile(std::vector<Byte> Bytes) : FBytes(std::move(Bytes)) {
    TByteReader R(FBytes.data(), FBytes.size(), "compound file", RaiseCorrupt);
    static const Byte Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The size test stands first, since the signature comparison and the fixed header fields need
    // those 512 bytes.
    if (FBytes.size() < 512 || std::memcmp(FBytes.data(), Signature, 8) != 0) throw ECorrupt{STG_E_INVALIDHEADER};
    R.Seek(0x1C);
    if (R.U16() != 0xFFFE) throw ECorrupt{STG_E_INVALIDHEADER};
    const Word Shift = R.U16(), MiniShift = R.U16();
    // Sectors are 512 or 4096 bytes and mini sectors 64; other shifts are refused before they are
    // used to size anything.
    if ((Shift != 9 && Shift != 12) || MiniShift != 6) throw ECorrupt{STG_E_INVALIDHEADER};
    FSectorSize = size_t(1) << Shift;
    FMiniSize = size_t(1) << MiniShift;
    R.Seek(0x2C);
    const Cardinal FatSectors = R.U32();
    const Cardinal FirstDir = R.U32();
    R.U32();
    FCutoff = R.U32();
    const Cardinal FirstMiniFat = R.U32();
    R.U32();
    Cardinal DifatNext = R.U32();
    const Cardinal DifatCount = R.U32();
    // The header takes the space of one sector and a partial last sector counts: 1300 bytes with
    // 512-byte sectors give (788 + 511) / 512 = 2. The min keeps a file shorter than one sector
    // from wrapping below zero.
    FSectorCount = (FBytes.size() - std::min(FBytes.size(), FSectorSize) + FSectorSize - 1) / FSectorSize;
    if (FatSectors > FSectorCount) throw ECorrupt{};
    // The table's sectors: 109 in the header, the rest in a chain.
    std::vector<Cardinal> FatList;
    // The reader now stands at 0x4C, right behind the fields read in sequence above; 109 numbers
    // of 4 bytes from there end exactly at byte 512.
    for (int I = 0; I < 109 && FatList.size() < FatSectors; ++I) FatList.push_back(R.U32());
    std::vector<char> Seen(FSectorCount, 0);
    for (Cardinal D = 0; D < DifatCount && FatList.size() < FatSectors; ++D) {
      // A link outside the file or back to a list sector already used would otherwise be followed
      // for as long as DifatCount says.
      if (DifatNext >= FSectorCount || Seen[DifatNext]) throw ECorrupt{};
      Seen[DifatNext] = 1;
      TByteReader S = Sector(DifatNext);
      // The last number of a list sector is the link to the next one, so a 512-byte sector lists
      // 127 table sectors and not 128.
      for (size_t I = 0; I + 1 < FSectorSize / 4 && FatList.size() < FatSectors; ++I) FatList.push_back(S.U32());
      S.Seek(FSectorSize - 4);
      DifatNext = S.U32();
    }
    for (Cardinal F : FatList) {
      if (F >= FSectorCount) throw ECorrupt{};
      TByteReader S = Sector(F);
      for (size_t I = 0; I < FSectorSize / 4; ++I) FFat.push_back(S.U32());
    }
    // Directory.
    std::vector<Byte> Dir = Chain(FirstDir, FFat, false, UInt64(-1));
    // A directory has no stated length, so its chain was read to the end marker. It is cut into
    // 128-byte records whose position is the index used by the tree links.
    for (size_t At = 0; At + 128 <= Dir.size(); At += 128) FEntries.push_back(ReadEntry(Dir.data() + At));
    // Entry 0 must be the root, because the mini stream, the tree check and the opened storage all
    // start from it without asking again.
    if (FEntries.empty() || FEntries[0].Type != STGTY_ROOT) throw ECorrupt{};
    // Mini table and mini stream.
    if (FirstMiniFat != EndOfChain && FirstMiniFat != FreeSector) {
      std::vector<Byte> M = Chain(FirstMiniFat, FFat, false, UInt64(-1));
      // The numbers are put together from single bytes, low byte first.
      for (size_t I = 0; I + 4 <= M.size(); I += 4) FMiniFat.push_back(Cardinal(M[I]) | Cardinal(M[I + 1]) << 8 |
                                                                        Cardinal(M[I + 2]) << 16 | Cardinal(M[I + 3]) << 24);
    }
    // The root's own Start and Size describe the mini stream, the container from which small
    // streams are cut.
    if (FEntries[0].Size > 0) FMiniStream = Chain(FEntries[0].Start, FFat, false, FEntries[0].Size);
    // Every entry is reached once from the root: loops in the tree refused.
    std::vector<char> Reached(FEntries.size(), 0);
    // Marked before the walk, so that a link back to the root is refused as well.
    Reached[0] = 1;
    CheckTree(FEntries[0].Child, Reached, 0);
  }

  const TDirEntry& Entry(Cardinal I) const { return FEntries[I]; }
  // The entries under a storage, in tree order.
  std::vector<Cardinal> ChildrenOf(Cardinal Storage) const {
    std::vector<Cardinal> Out;
    Collect(FEntries[Storage].Child, Out, 0);
    return Out;
  }
  std::vector<Byte> StreamBytes(Cardinal I) const {
    const TDirEntry& E = FEntries[I];
    // An empty stream has no chain, so its Start is not looked at.
    if (E.Size == 0) return {};
    // The size alone decides where a stream lives. With a cutoff of 4096, a stream of 4095 bytes
    // is in the mini stream and one of 4096 in ordinary sectors; the start number means nothing
    // without that choice.
    if (E.Size < FCutoff) return Chain(E.Start, FMiniFat, true, E.Size);
    return Chain(E.Start, FFat, false, E.Size);
  }

private:
  TByteReader Sector(Cardinal N) const {
    // Sector 0 follows the header, so with 512-byte sectors number 0 begins at byte 512 and number
    // 2 at byte 1536.
    const size_t At = (size_t(N) + 1) * FSectorSize;
    if (N >= FSectorCount || At >= FBytes.size()) throw ECorrupt{};
    return TByteReader(FBytes.data() + At, std::min(FSectorSize, FBytes.size() - At), "compound file", RaiseCorrupt);
  }
  // The bytes of a chain, at most Size of them; a chain shorter than Size
  // bytes, a sector outside the file or a sector met twice is damage.
  std::vector<Byte> Chain(Cardinal Start, const std::vector<Cardinal>& Table, bool Mini, UInt64 Size) const {
    std::vector<Byte> Out;
    const size_t Unit = Mini ? FMiniSize : FSectorSize;
    // The mini stream's length is rounded down to whole units, so the copy of a full mini sector
    // below stays inside it.
    const size_t Units = Mini ? FMiniStream.size() / FMiniSize : FSectorCount;
    if (Size != UInt64(-1) && Size > MaxFileSize) throw ECorrupt{};
    std::vector<char> Seen(Units, 0);
    Cardinal N = Start;
    // A size of -1 means "to the end marker". With a real size the walk stops once enough is
    // gathered: 1000 bytes take two 512-byte sectors, and the 1024 bytes are then cut to 1000.
    while (N != EndOfChain && (Size == UInt64(-1) || Out.size() < Size)) {
      // The bounds come before Seen[N] and cover Table[N] further down. A free-sector mark inside
      // a chain is larger than the sector count and fails here too.
      if (N >= Units || N >= Table.size() || Seen[N]) throw ECorrupt{};
      Seen[N] = 1;
      if (Mini) {
        Out.insert(Out.end(), FMiniStream.begin() + ptrdiff_t(N * Unit), FMiniStream.begin() + ptrdiff_t((N + 1) * Unit));
      } else {
        const size_t At = (size_t(N) + 1) * FSectorSize;
        if (At >= FBytes.size()) throw ECorrupt{};
        // The file may end within its last sector, which then gives only the bytes it has.
        const size_t Take = std::min(Unit, FBytes.size() - At);
        Out.insert(Out.end(), FBytes.begin() + ptrdiff_t(At), FBytes.begin() + ptrdiff_t(At + Take));
      }
      N = Table[N];
    }
    if (Size != UInt64(-1)) {
      if (Out.size() < Size) throw ECorrupt{};
      Out.resize(size_t(Size));
    }
    return Out;
  }
  TDirEntry ReadEntry(const Byte* P) const {
    TByteReader R(P, 128, "compound file directory", RaiseCorrupt);
    TDirEntry E;
    Word Units[32];
    for (Word& U : Units) U = R.U16();
    const Word NameBytes = R.U16();
    E.Type = R.U8();
    R.U8();
    E.Left = R.U32(), E.Right = R.U32(), E.Child = R.U32();
    R.Read(E.ClassId.data(), 16);
    R.Seek(116);
    E.Start = R.U32();
    E.Size = R.U64();
    // With 512-byte sectors only the low half of the size counts; the upper half may hold
    // leftovers.
    if (FSectorSize == 512) E.Size &= 0xFFFFFFFFu;
    // The stored length is in bytes and comes from the file, so it is capped at the 32 units read;
    // the loop also stops at the first zero unit.
    const size_t Count = std::min<size_t>(32, NameBytes / 2);
    for (size_t I = 0; I < Count && Units[I]; ++I) {
      // UTF-16 is turned into UTF-8, a surrogate pair first being joined: D83D DE00 gives 10000 +
      // F400 + 200 = 1F600. A single unit such as 00E9 becomes the two bytes C3 A9.
      Cardinal C = Units[I];
      if (C >= 0xD800 && C < 0xDC00 && I + 1 < Count && Units[I + 1] >= 0xDC00 && Units[I + 1] < 0xE000)
        C = 0x10000 + ((C - 0xD800) << 10) + (Units[++I] - 0xDC00);
      if (C < 0x80) {
        E.Name += char(C);
      } else if (C < 0x800) {
        E.Name += char(0xC0 | C >> 6), E.Name += char(0x80 | (C & 63));
      } else if (C < 0x10000) {
        E.Name += char(0xE0 | C >> 12), E.Name += char(0x80 | ((C >> 6) & 63)), E.Name += char(0x80 | (C & 63));
      } else {
        E.Name += char(0xF0 | C >> 18), E.Name += char(0x80 | ((C >> 12) & 63)),
            E.Name += char(0x80 | ((C >> 6) & 63)), E.Name += char(0x80 | (C & 63));
      }
    }
    return E;
  }
  void CheckTree(Cardinal I, std::vector<char>& Reached, int Depth) const {
    if (I == NoStream) return;
    // Reached refuses an entry met twice, which covers loops and shared branches; the depth limit
    // keeps a long, thin tree from exhausting the stack.
    if (I >= FEntries.size() || Reached[I] || Depth > 1000) throw ECorrupt{};
    Reached[I] = 1;
    const TDirEntry& E = FEntries[I];
    // Unused records and a second root have no place in the tree.
    if (E.Type != STGTY_STORAGE && E.Type != STGTY_STREAM) throw ECorrupt{};
    CheckTree(E.Left, Reached, Depth + 1);
    CheckTree(E.Right, Reached, Depth + 1);
    // The Child of a stream is ignored here, and Collect is not started from it either.
    if (E.Type == STGTY_STORAGE) CheckTree(E.Child, Reached, Depth + 1);
  }
  // Left, entry, right: an entry 3 with 1 on its left and 5 on its right gives 1, 3, 5. Nested
  // storages are listed but not entered. The links are used without checks because CheckTree has
  // passed them.
  void Collect(Cardinal I, std::vector<Cardinal>& Out, int Depth) const {
    if (I == NoStream) return;
    Collect(FEntries[I].Left, Out, Depth + 1);
    Out.push_back(I);
    Collect(FEntries[I].Right, Out, Depth + 1);
  }

  std::vector<Byte> FBytes;
  size_t FSectorSize = 512, FMiniSize = 64, FSectorCount = 0;
  Cardinal FCutoff = 4096;
  // Element N holds the number of the sector that follows sector N in its chain, or EndOfChain.
  std::vector<Cardinal> FFat, FMiniFat;
  std::vector<TDirEntry> FEntries;
  std::vector<Byte> FMiniStream;
};

// Each storage holds a share of the parsed file, so a sub-storage stays usable after its parent
// has been released.
class TCompoundStorage : public TInterfacedObject, public IStorage {
public:
  TCompoundStorage(std::shared_ptr<const TCompoundFile> File, Cardinal Entry)
      : FFile(std::move(File)), FEntry(Entry) {}
  Integer AddRef() override { return TInterfacedObject::AddRef(); }
  Integer Release() override { return TInterfacedObject::Release(); }
  std::vector<TStorageElement> Elements() override {
    std::vector<TStorageElement> Out;
    for (Cardinal I : FFile->ChildrenOf(FEntry)) {
      const TDirEntry& E = FFile->Entry(I);
      Out.push_back({E.Name, E.Type, E.Type == STGTY_STREAM ? E.Size : 0, E.ClassId});
    }
    return Out;
  }
  // Names are compared byte for byte. The stream's chain is walked only now, so a file can open
  // well and still report damage for one stream; Bytes is then left as it was.
  HRESULT ReadStream(const std::string& Name, std::vector<Byte>& Bytes) override {
    for (Cardinal I : FFile->ChildrenOf(FEntry))
      if (FFile->Entry(I).Type == STGTY_STREAM && FFile->Entry(I).Name == Name) {
        try {
          Bytes = FFile->StreamBytes(I);
          return S_OK;
        } catch (const ECorrupt& E) {
          return E.Code;
        }
      }
    return STG_E_FILENOTFOUND;
  }
  HRESULT OpenStorage(const std::string& Name, IStorage** Storage) override {
    if (!Storage) return E_POINTER;
    *Storage = nullptr;
    for (Cardinal I : FFile->ChildrenOf(FEntry))
      if (FFile->Entry(I).Type == STGTY_STORAGE && FFile->Entry(I).Name == Name) {
        *Storage = new TCompoundStorage(FFile, I);
        (*Storage)->AddRef();
        return S_OK;
      }
    return STG_E_FILENOTFOUND;
  }
  TClassId ClassId() override { return FFile->Entry(FEntry).ClassId; }

private:
  std::shared_ptr<const TCompoundFile> FFile;
  Cardinal FEntry;
};

// --- objects ------------------------------------------------------------------

std::mutex& ServersLock() {
  static std::mutex M;
  return M;
}
std::map<TClassId, TOleServerFactory>& Servers() {
  static std::map<TClassId, TOleServerFactory> S;
  return S;
}

// An object known only by its cached picture.
class TPresentationObject : public TInterfacedObject, public IOleObject {
public:
  TPresentationObject(TClassId Id, HENHMETAFILE Emf, std::vector<Byte> Dib)
      : FId(Id), FEmf(Emf), FDib(std::move(Dib)) {}
  ~TPresentationObject() override {
    if (FEmf) DeleteEnhMetaFile(FEmf);
  }
  Integer AddRef() override { return TInterfacedObject::AddRef(); }
  Integer Release() override { return TInterfacedObject::Release(); }
  HRESULT Draw(Cardinal, HDC Dc, const TRect& Bounds) override {
    if (FEmf) return PlayEnhMetaFile(Dc, FEmf, Bounds) ? S_OK : E_FAIL;
    // The header fields can be used without further checks because SoundDib passed these bytes;
    // its colour count must follow the same rule as the one here.
    const auto* Info = reinterpret_cast<const BITMAPINFO*>(FDib.data());
    // A negative height marks rows stored top to bottom. Only the source rectangle takes the
    // absolute value; the header keeps its sign.
    const Integer W = Info->bmiHeader.biWidth, H = std::abs(Info->bmiHeader.biHeight);
    // A count of 0 means the full palette: 8 bits give 256 colours, so after a 40-byte header the
    // rows begin at 40 + 1024 = 1064.
    const size_t Colours = Info->bmiHeader.biBitCount <= 8
                               ? (Info->bmiHeader.biClrUsed ? Info->bmiHeader.biClrUsed : 1u << Info->bmiHeader.biBitCount)
                               : 0;
    const Byte* Bits = FDib.data() + Info->bmiHeader.biSize + Colours * 4;
    StretchDIBits(Dc, Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top, 0, 0, W, H,
                  Bits, *Info, DIB_RGB_COLORS, SRCCOPY);
    return S_OK;
  }
  TClassId ClassId() override { return FId; }

private:
  TClassId FId;
  HENHMETAFILE FEmf;
  std::vector<Byte> FDib;
};

// A DIB whose header, colours and rows lie within its bytes.
bool SoundDib(const std::vector<Byte>& D) {
  if (D.size() < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER H;
  std::memcpy(&H, D.data(), sizeof H);
  // The height compared as it stands: -2147483648 has no absolute value.
  if (H.biSize < sizeof H || H.biSize > D.size() || H.biWidth <= 0 || H.biHeight == 0 || H.biWidth > 32768 ||
      H.biHeight < -32768 || H.biHeight > 32768 || H.biCompression != 0)
    return false;
  if (H.biBitCount != 1 && H.biBitCount != 4 && H.biBitCount != 8 && H.biBitCount != 24 && H.biBitCount != 32)
    return false;
  const UInt64 Colours = H.biBitCount <= 8 ? (H.biClrUsed ? H.biClrUsed : 1u << H.biBitCount) : 0;
  if (Colours > 256) return false;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits and take 32 bytes. The sum is
  // made in 64 bits, since 32768 rows of 131072 bytes already exceed 32.
  const UInt64 Stride = ((UInt64(H.biWidth) * H.biBitCount + 31) / 32) * 4;
  return H.biSize + Colours * 4 + Stride * UInt64(std::abs(H.biHeight)) <= D.size();
}

// The first cached presentation of the storage: an enhanced metafile or a DIB.
IOleObject* PresentationObject(IStorage* Storage) {
  std::vector<Byte> P;
  for (const char* Name : {"\002OlePres000", "\002OlePres001", "\002OlePres002"}) {
    if (Storage->ReadStream(Name, P) != S_OK) continue;
    // Damage in one presentation, or a format not handled below, only moves the search on to the
    // next name.
    try {
      TByteReader R(P.data(), P.size(), "presentation", RaiseCorrupt);
      if (R.I32() != -1) continue;  // a registered format name: not one we draw
      const Cardinal Format = R.U32();
      const Cardinal Device = R.U32();
      // The device length counts its own 4 bytes: 20 means 16 more to skip, while 4 or less skips
      // nothing.
      if (Device > 4) R.Skip(Device - 4);
      R.Skip(4 * 6);  // aspect, index, advise flags, reserved, width, height
      const Cardinal Size = R.U32();
      // Size comes from the stream, and the iterator arithmetic of the copy does not check it.
      R.Need(Size);
      std::vector<Byte> Data(P.begin() + ptrdiff_t(R.Position()), P.begin() + ptrdiff_t(R.Position() + Size));
      if (Format == 14) {  // enhanced metafile
        HENHMETAFILE Emf = SetEnhMetaFileBits(Cardinal(Data.size()), Data.data());
        if (Emf) return new TPresentationObject(Storage->ClassId(), Emf, {});
      } else if (Format == 8 && SoundDib(Data)) {  // device-independent bitmap
        return new TPresentationObject(Storage->ClassId(), nullptr, std::move(Data));
      }
    } catch (const ECorrupt&) {
    }
  }
  return nullptr;
}

}  // namespace

void RegisterOleServer(const TClassId& ClassId, TOleServerFactory Factory) {
  std::lock_guard L(ServersLock());
  // A second registration for the same class replaces the first.
  Servers()[ClassId] = std::move(Factory);
}

void UnregisterOleServer(const TClassId& ClassId) {
  std::lock_guard L(ServersLock());
  Servers().erase(ClassId);
}

HRESULT CreateILockBytesOnHGlobal(HGLOBAL Mem, bool DeleteOnRelease, ILockBytes** LockBytes) {
  if (!LockBytes) return E_POINTER;
  // A caller without a block gets a new, empty one. It never sees the handle, so the byte array
  // has to own it whatever was asked.
  if (!Mem) Mem = GlobalAlloc(GMEM_MOVEABLE, 0), DeleteOnRelease = true;
  auto* B = new TGlobalLockBytes(Mem, DeleteOnRelease);
  B->AddRef();
  *LockBytes = B;
  return S_OK;
}

HRESULT CreateILockBytesOnCopy(const void* Data, size_t Size, ILockBytes** LockBytes) {
  if (!LockBytes) return E_POINTER;
  *LockBytes = nullptr;
  HGLOBAL Mem = GlobalAlloc(GMEM_MOVEABLE, Size);
  if (!Mem) return E_OUTOFMEMORY;
  void* P = GlobalLock(Mem);
  if (!P) {
    GlobalFree(Mem);
    return E_OUTOFMEMORY;
  }
  // With no bytes to copy, Data may be null and is not handed to memcpy.
  if (Size) std::memcpy(P, Data, Size);
  GlobalUnlock(Mem);
  try {
    const HRESULT Result = CreateILockBytesOnHGlobal(Mem, true, LockBytes);
    // The block belongs to the byte array only after success; until then it must be freed here,
    // also when an exception passes.
    if (Result != S_OK) GlobalFree(Mem);
    return Result;
  } catch (...) {
    GlobalFree(Mem);
    throw;
  }
}

HRESULT StgOpenStorageOnILockBytes(ILockBytes* LockBytes, IStorage* Priority, Cardinal, void* Exclude, Cardinal,
                                   IStorage** Storage) {
  if (!Storage) return E_POINTER;
  *Storage = nullptr;
  if (!LockBytes || Priority || Exclude) return STG_E_INVALIDFUNCTION;
  const UInt64 Size = LockBytes->Size();
  // Tested before the buffer is allocated, as the size is the caller's.
  if (Size > MaxFileSize) return E_OUTOFMEMORY;
  std::vector<Byte> Bytes(static_cast<size_t>(Size));
  Cardinal Read = 0;
  if (Size && (LockBytes->ReadAt(0, Bytes.data(), Cardinal(Size), &Read) != S_OK || Read != Size))
    return STG_E_READFAULT;
  try {
    // Parsing happens in this constructor, so an empty or foreign file fails here with
    // STG_E_INVALIDHEADER. Entry 0 below is the root.
    auto File = std::make_shared<const TCompoundFile>(std::move(Bytes));
    *Storage = new TCompoundStorage(File, 0);
    (*Storage)->AddRef();
    return S_OK;
  } catch (const ECorrupt& E) {
    return E.Code;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT OleLoad(IStorage* Storage, const TClassId& Iid, void*, IOleObject** Object) {
  if (!Object) return E_POINTER;
  *Object = nullptr;
  if (!Storage) return E_INVALIDARG;
  if (Iid != IID_IOleObject) return E_NOINTERFACE;
  // The factory is copied under the lock and called after it is released, so a server may register
  // or unregister classes while it loads.
  TOleServerFactory Factory;
  {
    std::lock_guard L(ServersLock());
    auto It = Servers().find(Storage->ClassId());
    if (It != Servers().end()) Factory = It->second;
  }
  // A registered server has the last word: when it returns null, the cached picture is not tried.
  IOleObject* O = Factory ? Factory(Storage) : PresentationObject(Storage);
  if (!O) return REGDB_E_CLASSNOTREG;
  O->AddRef();
  *Object = O;
  return S_OK;
}

HRESULT OleDraw(IOleObject* Object, Cardinal Aspect, HDC Dc, const TRect& Bounds) {
  if (!Object || !Dc) return E_INVALIDARG;
  return Object->Draw(Aspect, Dc, Bounds);
}
