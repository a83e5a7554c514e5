// Decoding a JPEG photograph of 4000 x 3000 pixels (written by the test
// support as an encoder writes one): whole; whole but with a harmless
// header fault the image library warns of (an unknown JFIF revision and
// bytes before a table), after which the picture data is followed block by
// block to tell damage the library no longer warns of; and damaged (random
// bytes in its picture data) behind the same harmless fault.
#include "platform/graphics/codecs/JpegCodec.h"
#include "tests/support/FlatJpeg.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <vector>

namespace {

std::vector<Byte> WithHarmlessWarning(const std::vector<Byte>& J) {
  static const Byte Header[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 2,
                                1,    0,    0,    1,    0, 1,  0,   0,   1,   2,   3, 4};
  std::vector<Byte> W(J.begin() + 2, J.end());
  W.insert(W.begin(), std::begin(Header), std::end(Header));
  return W;
}

const std::vector<Byte>& Photo(int Kind) {
  static const std::vector<Byte> Whole = NoisyJpeg(4000, 3000, 7);
  static const std::vector<Byte> Warned = WithHarmlessWarning(Whole);
  static const std::vector<Byte> Damaged = WithHarmlessWarning(ScrambledJpeg(Whole, 256, 12345));
  return Kind == 0 ? Whole : Kind == 1 ? Warned : Damaged;
}

void BM_JpegPhotograph(benchmark::State& State) {
  const std::vector<Byte>& Data = Photo(int(State.range(0)));
  bool Said = false;
  for (auto _ : State) {
    const TRawImage Image = DecodeJpeg(Data);
    Said = !Image.Incomplete.empty();
    benchmark::DoNotOptimize(Image.Pixels.data());
  }
  State.SetLabel(std::string(State.range(0) == 0 ? "whole" : State.range(0) == 1 ? "harmless warning" : "damaged") +
                 (Said ? ", said incomplete" : ""));
  State.counters["MB"] = double(Data.size()) / 1e6;
}
BENCHMARK(BM_JpegPhotograph)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
