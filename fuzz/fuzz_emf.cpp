// libFuzzer target: the enhanced-metafile reader and player on arbitrary
// bytes. A file that loads must play onto a bitmap, scaled and mirrored,
// and convert to the placeable 16-bit metafile form.
#include "fuzz/FuzzBitmapDc.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  HENHMETAFILE Mf = SetEnhMetaFileBits(static_cast<Cardinal>(Size > 0xFFFFFFFFu ? 0 : Size), Data);
  if (!Mf) return 0;
  {
    TFuzzBitmapDc T;
    PlayEnhMetaFile(T.Dc, Mf, {0, 0, 48, 48});
    PlayEnhMetaFile(T.Dc, Mf, {40, 45, 3, -7});
  }
  const std::vector<Byte> Wmf = EnhMetaFileToPlaceableWmf(Mf);
  if (Wmf.size() < 40) __builtin_trap();
  DeleteEnhMetaFile(Mf);
  return 0;
}
