// Binary drawings (AC1012 to AC1015) come from anywhere: a hostile file must
// neither hang nor crash the reader, nor make it allocate by a count it
// states before the count is bounded by the bits left. The input is the
// whole file, read into a new drawing with the model's finishing, then by
// the drawing picture, which paints it into 16 x 16 pixels. The reader's own
// decoders (entities, table records, block headers with their owned ranges,
// inserts, hatches, viewports, layouts, images, OLE frames, solids and
// proxies) follow what the map and the objects point at, under the
// sanitizers.
#include "fuzz/FuzzDwgFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > (1u << 20)) return 0;
  return FuzzDwgInput(Data, Size);
}
