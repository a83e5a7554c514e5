// Compound files come embedded in drawings: damaged tables, chains, sizes or
// directory trees must neither crash nor hang the reader. The input is opened
// as a storage, every storage and stream is walked and read, and the object
// is loaded (its cached picture decoded) and drawn once.
#include "platform/services/StructuredStorage.h"

#include "platform/controls/Clipbrd.h"
#include "platform/graphics/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void Walk(IStorage* S, int Depth) {
  if (Depth > 64) return;
  for (const TStorageElement& E : S->Elements()) {
    if (E.Type == STGTY_STORAGE) {
      IStorage* Sub = nullptr;
      if (S->OpenStorage(E.Name, &Sub) == S_OK) {
        Walk(Sub, Depth + 1);
        Sub->Release();
      }
    } else {
      std::vector<Byte> Bytes;
      S->ReadStream(E.Name, Bytes);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 1 << 20) return 0;
  HGLOBAL Mem = GlobalAllocCopy(Data, Size);
  ILockBytes* L = nullptr;
  if (CreateILockBytesOnHGlobal(Mem, true, &L) != S_OK) return 0;
  IStorage* S = nullptr;
  if (StgOpenStorageOnILockBytes(L, nullptr, STGM_READ, nullptr, 0, &S) == S_OK) {
    Walk(S, 0);
    IOleObject* O = nullptr;
    if (OleLoad(S, IID_IOleObject, nullptr, &O) == S_OK) {
      TBitmap B(16, 16);
      OleDraw(O, 1, B.Canvas()->Handle(), TRect{0, 0, 16, 16});
      O->Release();
    }
    S->Release();
  }
  L->Release();
  return 0;
}
