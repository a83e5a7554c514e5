// The object map of a binary drawing: a writer-made map of 1,000,000 (and
// 2,000,000) handles in random order, parsed and sorted as the reader does
// when it reads the file header. Aim: under 100 ms for a million handles,
// and twice the handles at most 2.2 times as long (no quadratic step).
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGReader.h"
#include "platform/classes/Streams.h"
#include "tests/support/dwg/DwgWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>

namespace {

// The file: one small object every handle points at a place of, the map in
// random order of handles 1..Count.
const dwgw::Bytes& MapFile(size_t Count) {
  static std::map<size_t, dwgw::Bytes> Files;
  dwgw::Bytes& File = Files[Count];
  if (!File.empty()) return File;
  dwgw::TFileWriter W;
  W.WriteHeaderSection = false;
  dwgw::TObject Filler;
  Filler.Handle = 0;
  Filler.Type = 0;
  Filler.Raw = dwgw::Bytes(4096, 0);
  W.Objects = {Filler};
  W.ExtraPairs.reserve(Count);
  for (size_t K = 0; K < Count; ++K)
    W.ExtraPairs.push_back({static_cast<uint32_t>(K + 1), static_cast<int64_t>((K * 7) % 4000)});
  W.MapOrder.resize(Count + 1);
  std::iota(W.MapOrder.begin(), W.MapOrder.end(), size_t{0});
  std::mt19937 Random(42);
  std::shuffle(W.MapOrder.begin(), W.MapOrder.end(), Random);
  File = W.Build();
  return File;
}

void BM_ObjectMapParseAndSort(benchmark::State& State) {
  const size_t Count = static_cast<size_t>(State.range(0));
  const dwgw::Bytes& File = MapFile(Count);
  TMemoryStream Stream;
  Stream.WriteBuffer(File.data(), static_cast<Int64>(File.size()));
  TcdDWGConverter Converter;
  Converter.LoadSourceFromStream(&Stream);
  size_t Mapped = 0;
  for (auto _ : State) {
    TdwgReader Reader(&Converter);
    Reader.SetVersion(DwgR2000);
    Reader.ReadHeader();
    Mapped = Reader.ObjectMap().size();
    benchmark::DoNotOptimize(Mapped);
  }
  State.counters["handles"] = static_cast<double>(Mapped);
  State.counters["map_bytes"] = static_cast<double>(File.size());
}

}  // namespace

BENCHMARK(BM_ObjectMapParseAndSort)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
