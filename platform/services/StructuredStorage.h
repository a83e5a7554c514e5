#pragma once
// Structured storage and embedded objects, in the shape of the desktop's
// object services: a byte array over a global memory block, a compound file
// read from it (storages and streams, read access), and objects loaded from
// a storage and drawn into a device context.
//
// This platform has no object servers. OleLoad finds the object's class
// among the in-process servers registered with RegisterOleServer (tests
// register one); otherwise, when the storage carries a cached presentation
// (an enhanced metafile or a device-independent bitmap), it gives an object
// that only draws that picture; else it fails with REGDB_E_CLASSNOTREG.
#include "platform/controls/OleDragDrop.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/rtl/Types.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

enum : HRESULT {
  E_FAIL = static_cast<HRESULT>(0x80004005),
  E_POINTER = static_cast<HRESULT>(0x80004003),
  E_NOINTERFACE = static_cast<HRESULT>(0x80004002),
  E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E),
  STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002),
  STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050),
  STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FB),
  STG_E_DOCFILECORRUPT = static_cast<HRESULT>(0x80030109),
  REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154),
  OLE_E_BLANK = static_cast<HRESULT>(0x80040007),
};
enum : Cardinal {
  STGM_READ = 0x0, STGM_WRITE = 0x1, STGM_READWRITE = 0x2, STGM_SHARE_EXCLUSIVE = 0x10,
  STGM_SHARE_DENY_WRITE = 0x20
};
enum : Cardinal { DVASPECT_THUMBNAIL = 2, DVASPECT_ICON = 4, DVASPECT_DOCPRINT = 8 };
enum : Cardinal { STGTY_STORAGE = 1, STGTY_STREAM = 2, STGTY_ROOT = 5 };

// A class or interface identifier, as its 16 bytes are stored.
using TClassId = std::array<Byte, 16>;
// "{00000112-0000-0000-C000-000000000046}".
extern const TClassId IID_IOleObject;
// The braced text form of an identifier.
std::string ClassIdToString(const TClassId& Id);

class ILockBytes : public virtual IUnknown {
public:
  // Reads up to Count bytes at Offset; Read gets what was read.
  virtual HRESULT ReadAt(UInt64 Offset, void* Out, Cardinal Count, Cardinal* Read) = 0;
  virtual UInt64 Size() = 0;
};

struct TStorageElement {
  std::string Name;  // UTF-8
  Cardinal Type = 0;  // STGTY_STORAGE or STGTY_STREAM
  UInt64 Size = 0;
  TClassId ClassId{};
};

class IStorage : public virtual IUnknown {
public:
  virtual std::vector<TStorageElement> Elements() = 0;
  // The whole stream; STG_E_FILENOTFOUND when the storage has none of the name.
  virtual HRESULT ReadStream(const std::string& Name, std::vector<Byte>& Bytes) = 0;
  // The sub-storage comes with one reference for the caller.
  virtual HRESULT OpenStorage(const std::string& Name, IStorage** Storage) = 0;
  virtual TClassId ClassId() = 0;
};

class IOleObject : public virtual IUnknown {
public:
  virtual HRESULT Draw(Cardinal Aspect, HDC Dc, const TRect& Bounds) = 0;
  virtual TClassId ClassId() = 0;
};

// A server makes the object of its class from the object's storage; null
// when it cannot.
using TOleServerFactory = std::function<IOleObject*(IStorage* Storage)>;
void RegisterOleServer(const TClassId& ClassId, TOleServerFactory Factory);
void UnregisterOleServer(const TClassId& ClassId);

// The byte array owns Mem when DeleteOnRelease and frees it with its last
// reference. LockBytes comes with one reference for the caller.
HRESULT CreateILockBytesOnHGlobal(HGLOBAL Mem, bool DeleteOnRelease, ILockBytes** LockBytes);
// A byte array over a copy of Size bytes at Data, in a memory block of its
// own that goes with its last reference. E_OUTOFMEMORY when no block can be
// had.
HRESULT CreateILockBytesOnCopy(const void* Data, size_t Size, ILockBytes** LockBytes);
// Opens the compound file in the bytes. Write access is not offered: the
// storage is read, and a mode asking to write is accepted as reading.
// Every sector number, chain and size is checked; a damaged file fails with
// STG_E_DOCFILECORRUPT or STG_E_INVALIDHEADER.
HRESULT StgOpenStorageOnILockBytes(ILockBytes* LockBytes, IStorage* Priority, Cardinal Mode, void* Exclude,
                                   Cardinal Reserved, IStorage** Storage);
// Object comes with one reference for the caller; nil on failure.
HRESULT OleLoad(IStorage* Storage, const TClassId& Iid, void* ClientSite, IOleObject** Object);
HRESULT OleDraw(IOleObject* Object, Cardinal Aspect, HDC Dc, const TRect& Bounds);
