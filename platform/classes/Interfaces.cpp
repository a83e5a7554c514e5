/*
 * Frees counted objects when their last reference goes, and carries out stream calls on the
 * wrapped stream, turning its results and any std::exception into result codes.
 */
#include "platform/classes/Interfaces.h"

#include <exception>

Integer TInterfacedObject::Release() {
  // The count is copied first because FRefCount is gone after the delete. An object released
  // without any AddRef reaches -1 and is freed too.
  const Integer N = --FRefCount;
  if (N <= 0) delete this;
  return N;
}

HRESULT TStreamAdapter::Read(void* Buffer, Cardinal Count, Cardinal* Done) {
  if (Done) *Done = 0;
  if (!Buffer && Count) return STG_E_INVALIDPOINTER;
  try {
    const Int64 N = FStream->Read(Buffer, Count);
    if (Done) *Done = static_cast<Cardinal>(N);
    // Fewer bytes is not a failure: 40 read of 100 asked gives STREAM_S_FALSE with Done at 40.
    return N < Int64(Count) ? STREAM_S_FALSE : STREAM_S_OK;
  } catch (const std::exception&) {
    return STG_E_READFAULT;
  }
}

HRESULT TStreamAdapter::Seek(Int64 Move, Cardinal Origin, uint64_t* NewPosition) {
  if (Origin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
  try {
    const TSeekOrigin From = Origin == STREAM_SEEK_SET ? soBeginning
                             : Origin == STREAM_SEEK_CUR ? soCurrent
                                                         : soEnd;
    const Int64 At = FStream->Seek(Move, From);
    if (At < 0) return STG_E_INVALIDFUNCTION;
    if (NewPosition) *NewPosition = static_cast<uint64_t>(At);
    return STREAM_S_OK;
  } catch (const std::exception&) {
    return STG_E_INVALIDFUNCTION;
  }
}

HRESULT TStreamAdapter::Stat(STATSTG* Stat, Cardinal) {
  if (!Stat) return STG_E_INVALIDPOINTER;
  try {
    Stat->cbSize = static_cast<uint64_t>(FStream->Size());
    return STREAM_S_OK;
  } catch (const std::exception&) {
    return STG_E_READFAULT;
  }
}
