// The modeller text of regions, bodies and solids comes from drawing files:
// damaged records must neither crash nor hang the walk. The input is plain
// modeller text; it is stored as drawings store it and the entity finished
// (decoded, walked, wire edges made and finished), then drawn through once.
#include "cad/model/special/DXFACIS.h"

#include "cad/model/database/DXFConverter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 1 << 16) return 0;
  std::string Stored;
  Stored.reserve(Size);
  for (size_t I = 0; I < Size; ++I) {
    const char C = static_cast<char>(Data[I]);
    Stored += C == ' ' ? C : static_cast<char>(C ^ 0x5F);
  }
  TcdDXFConverter C;
  TcdDXF3dSolid Solid;
  Solid.Data = Stored;
  C.FinishEntityLoading(&Solid);
  // One wire per coedge at most, and a coedge takes a record.
  if (Solid.Children().size() > Size / 2 + 1) std::abort();
  size_t Seen = 0;
  Solid.IterateForDrawing(&C, [&](TcdDXFEntity*) { ++Seen; return true; }, nullptr);
  return 0;
}
