// The graphics of proxy entities come from drawing files (DWG objects and the
// 310 groups of DXF proxies): hostile chunk lists must neither crash nor hang
// the decoder, nor make it read outside its window or allocate by a count
// they state. The input is the graphics alone, in a buffer of exactly its
// size; the children are resolved against a drawing of a few layers and
// line types, finished and visited.
#include "cad/io/shared/DWGProxyGraphics.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFEntities.h"
#include "cad/model/special/DXFSpecial.h"
#include "fuzz/FuzzAllocations.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

void Run(const uint8_t* Data, size_t Size) {
  // The window is an exact copy: a read past it is a sanitizer report.
  std::vector<Byte> Window(Data, Data + Size);
  TcdDXFConverter Converter;
  Converter.LayerByName("0")->SetEntityHandle(0x10);
  Converter.LayerByName("A")->SetEntityHandle(0x11);
  Converter.LayerByName("B")->SetEntityHandle(0x12);
  TcdDXFProxy Proxy;
  Proxy.SetEntityLayer(Converter.LayerByName("A"));
  const Integer Made = DecodeProxyGraphics(Proxy, Window.data(), 0, Window.size());
  if (Made < 0 || static_cast<size_t>(Made) != Proxy.Children.size() ||
      Proxy.Children.size() != Proxy.ChildAttributes.size())
    __builtin_trap();
  // A child takes a chunk of at least 8 bytes.
  if (Proxy.Children.size() > Size / 8) __builtin_trap();
  ResolveIndexedLayerAndLineType(Converter, {&Proxy});
  size_t Seen = 0;
  Proxy.IterateForDrawing(&Converter, [&](TcdDXFEntity*) { ++Seen; return true; }, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > (1u << 20)) return 0;
  const size_t Peak = FuzzAllocations::PeakOf([&] { Run(Data, Size); });
  // Children and their vertices: a bounded multiple of the input (a circle
  // chunk of 64 bytes makes 48 vertices).
  if (Peak > 256 * Size + (4u << 20)) __builtin_trap();
  return 0;
}
