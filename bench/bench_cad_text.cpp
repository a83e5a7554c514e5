// Texts of a large drawing as the readers finish them: 20,000 single-line
// texts of 20 characters in mixed alignments, and 2,000 multi-line texts of
// 400 characters with a few format codes, wrapped at a reference width; all
// in one TrueType style drawn in Liberation Sans. The glyph sets are built
// once before the timing (a drawing shares them between all its texts).
#include "cad/model/database/DXFConverter.h"
#include "cad/model/text/DXFText.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int TextCount = 20000;
constexpr int MTextCount = 2000;

const std::string Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,-+";

std::string Label(int I, size_t Length) {
  std::string S;
  for (size_t K = 0; K < Length; ++K) S += Letters[(static_cast<size_t>(I) * 37 + K * 11) % Letters.size()];
  return S;
}

std::string Paragraph(int I) {
  std::string S = "{\\H1.2x;Station " + std::to_string(I) + "} ";
  while (S.size() < 400) {
    S += "survey line runs from the ";
    S += Label(I + static_cast<int>(S.size()), 6);
    S += " \\Lmarker\\l to the road ";
  }
  S.resize(400);
  return S;
}

struct TFixture {
  TcdDXFConverter Converter;
  std::vector<std::string> Labels, Paragraphs;
  TFixture() {
    TcdDXFStyle* Style = Converter.StyleByName("STANDARD");
    Style->FontFile = "arial.ttf";
    Style->FontFaceName = "Liberation Sans";
    for (int I = 0; I < TextCount; ++I) Labels.push_back(Label(I, 20));
    for (int I = 0; I < MTextCount; ++I) Paragraphs.push_back(Paragraph(I));
    // Glyph sets of the faces and styles used, built once.
    TcdDXFMText Warm;
    Warm.Text = Paragraphs[0] + Letters + "\\L" + Letters;
    Warm.TextHeight = 2;
    Warm.FinishLoading(&Converter);
  }
};

void BM_FinishTexts(benchmark::State& State) {
  TFixture F;
  for (auto _ : State) {
    std::vector<std::unique_ptr<TcdDXFText>> Texts;
    Texts.reserve(TextCount);
    for (int I = 0; I < TextCount; ++I) {
      auto T = std::make_unique<TcdDXFText>();
      T->SetTextString(F.Labels[static_cast<size_t>(I)]);
      T->SetStyle(F.Converter.StyleByName("STANDARD"));
      T->SetBasePoint({I * 1.0, I * 0.5, 0});
      T->SetPoint1({I * 1.0 + 40, I * 0.5 + 3, 0});
      T->SetHeight(2.5);
      T->Rotation = static_cast<Single>(I % 90);
      T->HAlign = static_cast<Byte>(I % 6);
      T->VAlign = static_cast<Byte>(I % 6 == 0 ? I % 4 : 0);
      F.Converter.FinishEntityLoading(T.get());
      Texts.push_back(std::move(T));
    }
    std::vector<std::unique_ptr<TcdDXFMText>> MTexts;
    MTexts.reserve(MTextCount);
    for (int I = 0; I < MTextCount; ++I) {
      auto M = std::make_unique<TcdDXFMText>();
      M->SetInsertRotation(0);
      M->Text = F.Paragraphs[static_cast<size_t>(I)];
      M->SetStyle(F.Converter.StyleByName("STANDARD"));
      M->SetBasePoint({I * 3.0, 0, 0});
      M->TextHeight = 2;
      M->ReferenceWidth = 60;
      M->SetAttachment(static_cast<Byte>(1 + I % 9));
      F.Converter.FinishEntityLoading(M.get());
      MTexts.push_back(std::move(M));
    }
    benchmark::DoNotOptimize(Texts.back()->TextMatrix());
    benchmark::DoNotOptimize(MTexts.back()->FragmentCount());
  }
  State.SetItemsProcessed(State.iterations() * (TextCount + MTextCount));
}
BENCHMARK(BM_FinishTexts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
