// Binary drawings (AC1012 to AC1015) come from anywhere: a hostile file must
// neither hang nor crash the reader, nor make it allocate by a count it
// states before the count is bounded by the bits left. The input is the
// whole file, read into a new drawing with the model's finishing, then by
// the drawing picture, which paints it into 64 x 64 pixels. The reader's own
// decoders (entities, table records, block headers with their owned ranges,
// inserts, hatches, viewports, layouts, images, OLE frames, solids and
// proxies) follow what the map and the objects point at, under the
// sanitizers.
#include "cad/io/DXFImage.h"
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGImage.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFEntities.h"
#include "cad/model/entities/DXFCurves.h"
#include "fuzz/FuzzAllocations.h"
#include "fuzz/FuzzCadPicture.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void Run(const uint8_t* Data, size_t Size) {
  TMemoryStream Stream;
  if (Size) Stream.WriteBuffer(Data, static_cast<Int64>(Size));
  Stream.SetPosition(0);
  TcdDWGConverter Converter;
  try {
    LoadDwgStream(Converter, &Stream, "fuzz.dwg");
  } catch (const Exception&) {
    // Damaged files are refused with a message; what was read stays valid.
  }
  // Whatever was read can be visited.
  Converter.IterateEntities(nullptr, [](TcdDXFEntity*) { return true; }, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > (1u << 20)) return 0;
  const size_t Peak = FuzzAllocations::PeakOf([&] { Run(Data, Size); });
  // The file's copy, the object map and a model object per map pair (two
  // pairs may name one object): a bounded multiple of the file, never what a
  // count in it says.
  if (Peak > 1024 * Size + (16u << 20)) __builtin_trap();
  TcdDWGImage Picture;
  FuzzReadAndPaint(Picture, Data, Size);
  return 0;
}
