// TrueType texts of drawings: the glyphs of 256 codes of three faces built,
// then strings of 20 characters measured through a text matrix (as every
// text is when a drawing loads) and filled into a full-screen bitmap (as a
// drawing of notes is painted).
#include "cad/model/fonts/ExtFonts.h"
#include "cad/model/fonts/TextGlyphs.h"
#include "platform/graphics/Graphics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures and paints with one glyph set per face, made once in a shared fixture together with the
// strings, while the build benchmark makes its own fonts and sets in every pass. The loop index
// alone picks face, string and matrix, so each pass repeats the same work.
const char* const Faces[] = {"DejaVu Sans", "Liberation Serif", "Liberation Mono"};
constexpr size_t StringLength = 20;

// The counter is an int because a char could not reach 256. Code 0 is included, which std::string
// holds like any other character.
std::string AllCodes() {
  std::string S;
  for (int C = 0; C < 256; ++C) S += static_cast<char>(C);
  return S;
}

// Fonts is declared before Sets and so destroyed after it: the font a set was built from outlives
// the set.
struct TGlyphFixture {
  std::vector<std::unique_ptr<TmvExtFont>> Fonts;
  std::vector<std::unique_ptr<TcdTextGlyph>> Sets;
  std::vector<std::string> Strings;
  TGlyphFixture() {
    for (const char* Face : Faces) {
      Fonts.push_back(std::make_unique<TmvExtFont>());
      Fonts.back()->SetName(Face);
      Fonts.back()->SetCharset(ANSI_CHARSET);
      Sets.push_back(std::make_unique<TcdTextGlyph>());
      Sets.back()->BuildAnsiGlyphs(AllCodes(), Fonts.back().get());
    }
    const std::string Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-+\xB0\xB1";
    for (size_t I = 0; I < 1000; ++I) {
      std::string S;
      // Steps through the 69 letters: I = 1, K = 2 gives index 59, the digit 7. As 11 and 69 share
      // no factor, the 20 characters of a string all differ; the strings themselves repeat after
      // 69.
      for (size_t K = 0; K < StringLength; ++K) S += Letters[(I * 37 + K * 11) % Letters.size()];
      Strings.push_back(S);
    }
  }
};

// Built at the first call. The benchmarks call it before their loops, which keeps the building out
// of their times.
TGlyphFixture& Fixture() {
  static TGlyphFixture F;
  return F;
}

// Row 3 holds the shift. M[1][0] has 1.2 times the sine where a pure turn has 1, so turned text is
// also slanted: at angle 0.3 the two sine terms are -0.296 and 0.355 times Scale.
TCADMatrix4x3 TextMatrix(double Scale, double Angle, double X, double Y) {
  TCADMatrix4x3 M;
  const double C = std::cos(Angle), S = std::sin(Angle);
  M.M[0][0] = Scale * C;
  M.M[0][1] = -Scale * S;
  M.M[1][0] = Scale * S * 0.2 + Scale * S;
  M.M[1][1] = Scale * C;
  M.M[2][2] = 1;
  M.M[3][0] = X;
  M.M[3][1] = Y;
  return M;
}

void BM_BuildGlyphs(benchmark::State& State) {
  const std::string Codes = AllCodes();
  for (auto _ : State) {
    for (const char* Face : Faces) {
      TmvExtFont Font;
      Font.SetName(Face);
      Font.SetCharset(ANSI_CHARSET);
      TcdTextGlyph Set;
      Set.BuildAnsiGlyphs(Codes, &Font);
      benchmark::DoNotOptimize(Set.GetGlyph('W'));
    }
  }
  State.SetItemsProcessed(State.iterations() * 3 * 256);
}
BENCHMARK(BM_BuildGlyphs)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeasureStrings(benchmark::State& State) {
  TGlyphFixture& F = Fixture();
  const TCADMatrix4x3 M = TextMatrix(2.5 / 5472, 0.3, 100, 200);
  double Sum = 0;
  for (auto _ : State) {
    for (size_t I = 0; I < 100000; ++I) {
      // 3 and 1,000 share no factor, so every string meets every face within 3,000 steps.
      const TCADBox3D Box = F.Sets[I % 3]->MeasureCharsBox(F.Strings[I % F.Strings.size()], M);
      Sum += Box.x2;
    }
  }
  benchmark::DoNotOptimize(Sum);
  State.SetItemsProcessed(State.iterations() * 100000 * StringLength);
}
BENCHMARK(BM_MeasureStrings)->Unit(benchmark::kMillisecond);

void BM_PaintStrings(benchmark::State& State) {
  TGlyphFixture& F = Fixture();
  TBitmap Bitmap(1920, 1080);
  Bitmap.Canvas()->Font()->SetColor(clBlack);
  for (auto _ : State) {
    for (size_t I = 0; I < 10000; ++I) {
      // Twelve directions half a radian apart. The origins stay within 40 to 1,739 across and 40
      // to 1,039 down, inside the bitmap; the bitmap is not cleared between passes.
      const TCADMatrix4x3 M = TextMatrix(14.0 / 5472, (I % 12) * 0.5, 40 + (I * 97) % 1700, 40 + (I * 31) % 1000);
      F.Sets[I % 3]->PaintGlyphText(Bitmap.Canvas(), 0, M, u"", F.Strings[I % F.Strings.size()]);
    }
  }
  State.SetItemsProcessed(State.iterations() * 10000 * StringLength);
}
BENCHMARK(BM_PaintStrings)->Unit(benchmark::kMillisecond);

}  // namespace
