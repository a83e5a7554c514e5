// DXF drawings come from anywhere: a hostile file must neither hang nor
// crash the reader, nor make it allocate by a count it states. The input is
// the whole file, read into a new drawing with the model's finishing, then
// read by the drawing picture and painted into 16 x 16 pixels (a paint
// stops past a bound of the work it does: FuzzCadPicture.h).
#include "cad/io/DXF.h"
#include "fuzz/FuzzCadPicture.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > (1u << 20)) return 0;
  {
    TcdDXFConverter Converter;
    try {
      LoadDxfText(Converter, std::string_view(reinterpret_cast<const char*>(Data), Size), "fuzz.dxf");
    } catch (const Exception&) {
      // Damaged files are refused with a message; what was read stays valid.
    }
    // Whatever was read can be visited.
    Converter.IterateEntities(nullptr, [](TcdDXFEntity*) { return true; }, nullptr);
  }
  TFuzzDXFPicture Picture;
  FuzzReadAndPaint(Picture, Data, Size);
  return 0;
}
