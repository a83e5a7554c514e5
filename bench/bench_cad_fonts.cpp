// Stroke-font texts: a 100,000-character text stroked and measured with a
// shape font whose glyphs are cached, about two million stroke points, as a
// drawing full of notes would give.
#include "cad/model/fonts/SHX.h"
#include "tests/support/SHXCompiler.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t TextLength = 100000;

// Letters, digits and the space: each letter 19 strokes (vectors, a bulge
// and an arc) and a pen-up step to the next, as plain real letters have.
struct TFontFixture {
  std::string Folder;
  std::string Text;
  TFontFixture() {
    Folder = (std::filesystem::temp_directory_path() / ("bench-shx-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(Folder);
    std::vector<SHXCompiler::TShape> Shapes;
    const std::string Codes = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789?";
    for (char C : Codes) {
      std::vector<uint8_t> Bytes{2, 8, 1, 0, 1};
      for (int I = 0; I < 16; ++I) Bytes.push_back(static_cast<uint8_t>(0x10 | ((I + C) & 15)));
      Bytes.insert(Bytes.end(), {12, 2, 3, 40, 10, 2, 0x12, 2, 8, 9, 0, 0});
      Shapes.push_back({static_cast<uint16_t>(static_cast<unsigned char>(C)), "g", Bytes});
    }
    Shapes.push_back({' ', "sp", {2, 8, 6, 0, 0}});
    SHXCompiler::WriteFile(Folder + "/ROMANS.SHX", SHXCompiler::ShapeFile("romans", 9, 3, 0, Shapes));
    for (size_t I = 0; Text.size() < TextLength; ++I)
      Text += I % 7 == 6 ? ' ' : Codes[(I * 31) % Codes.size()];
  }
  ~TFontFixture() {
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
  }
};

TFontFixture& Fixture() {
  static TFontFixture F;
  return F;
}

void BM_StrokeText(benchmark::State& State) {
  TcdSHXFontList List(Fixture().Folder, "simplex.shx");
  List.AddTextStyle("Notes", "romans", "", 0, 0, 0, 0, 1);
  TcdSHXStrokePoints Points;
  TcdSHXStrokeResult Result;
  List.StrokeTextByStyle("Notes", Fixture().Text, u"", Points, Result);  // fills the caches
  const size_t Count = Points.size();
  for (auto _ : State) {
    Points.clear();
    List.StrokeTextByStyle("Notes", Fixture().Text, u"", Points, Result);
    benchmark::DoNotOptimize(Points.data());
  }
  State.counters["points"] = static_cast<double>(Count);
}
BENCHMARK(BM_StrokeText)->Unit(benchmark::kMillisecond);

// The first stroking of a text into a new list: without a kept buffer.
void BM_StrokeTextFreshList(benchmark::State& State) {
  TcdSHXFontList List(Fixture().Folder, "simplex.shx");
  List.AddTextStyle("Notes", "romans", "", 0, 0, 0, 0, 1);
  TcdSHXStrokeResult Result;
  for (auto _ : State) {
    TcdSHXStrokePoints Points;
    List.StrokeTextByStyle("Notes", Fixture().Text, u"", Points, Result);
    benchmark::DoNotOptimize(Points.data());
  }
}
BENCHMARK(BM_StrokeTextFreshList)->Unit(benchmark::kMillisecond);

void BM_MeasureText(benchmark::State& State) {
  TcdSHXFontList List(Fixture().Folder, "simplex.shx");
  List.AddTextStyle("Notes", "romans", "", 0, 0, 0, 0, 1);
  TcdSHXMeasureResult Result;
  for (auto _ : State) {
    List.MeasureTextByStyle("Notes", Fixture().Text, u"", Result);
    benchmark::DoNotOptimize(Result.Width);
  }
}
BENCHMARK(BM_MeasureText)->Unit(benchmark::kMillisecond);

}  // namespace
