#pragma once
// Reference-counted objects in the shape of the desktop's object interfaces
// (drag and drop, structured storage, picture streams), and a read-only byte
// stream interface over the platform's streams.
#include "platform/classes/Streams.h"
#include "platform/rtl/Types.h"

#include <cstdint>

using HRESULT = Integer;

class IUnknown {
public:
  virtual Integer AddRef() = 0;
  virtual Integer Release() = 0;

protected:
  virtual ~IUnknown() = default;
};

// Reference counting for the objects this layer's users build: starts at 0,
// freed when the last reference goes.
class TInterfacedObject : public virtual IUnknown {
public:
  Integer AddRef() override { return ++FRefCount; }
  Integer Release() override;
  Integer RefCount() const { return FRefCount; }

private:
  Integer FRefCount = 0;
};

// What Stat tells of a stream.
struct STATSTG {
  uint64_t cbSize = 0;
};
enum : Cardinal { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum : Cardinal { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1 };
// Results of the stream calls: 0 success, 1 fewer bytes than asked, the rest
// failures.
enum : HRESULT {
  STREAM_S_OK = 0, STREAM_S_FALSE = 1,
  STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009),
  STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001),
  STG_E_READFAULT = static_cast<HRESULT>(0x8003001E)
};

// A byte stream: read, seek and its size.
class IStream : public virtual IUnknown {
public:
  // Up to Count bytes; Done receives how many were read (when given).
  virtual HRESULT Read(void* Buffer, Cardinal Count, Cardinal* Done) = 0;
  virtual HRESULT Seek(Int64 Move, Cardinal Origin, uint64_t* NewPosition) = 0;
  virtual HRESULT Stat(STATSTG* Stat, Cardinal Flag) = 0;
};

// An IStream over a platform stream (not owned: it must outlive the adapter).
// Errors of the stream become failure results; none escapes.
class TStreamAdapter : public TInterfacedObject, public IStream {
public:
  explicit TStreamAdapter(TStream* Stream) : FStream(Stream) {}
  HRESULT Read(void* Buffer, Cardinal Count, Cardinal* Done) override;
  HRESULT Seek(Int64 Move, Cardinal Origin, uint64_t* NewPosition) override;
  HRESULT Stat(STATSTG* Stat, Cardinal Flag) override;

private:
  TStream* FStream;
};
