// The translation component's string tables and a language switch:
//   BM_FillStringTable        100,000 Strings entries into the identifier table (sorted)
//   BM_ValueByID              1,000,000 lookups by identifier in that table
//   BM_LanguageSwitch         switching a form of 1,000 controls and 5,000 entries to the
//                             other language (median of the repetitions is the figure)
// compare_i18n_tables.sh runs Python's sorted (case folding) and bisect on the
// same identifiers beside the first two.
#include "i18n/trComp.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Strings.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times three stages over generated data: Ids() builds the identifiers once, NewTable() wraps each
// in a two-language entry, and the fill and lookup benchmarks both start from such a table. The
// lookup benchmark has to fill its identifier table before the timed loop, because ValueByID is
// asked on that table. The language switch shares none of this and builds its own form, labels and
// lists.
constexpr int EntryCount = 100000;
constexpr int LookupCount = 1000000;

// Identifiers in a scrambled order (the same as bench/peers/sorted_bisect.py makes).
std::string IdOf(int K) {
  // The product needs 64 bits: for K = 100000 it is about 4.8e9. K = 21 gives 1013691, which the
  // second modulus brings to 13688, so the identifier is SMsg_13688_21. The K suffix keeps
  // identifiers distinct even where two scrambled numbers coincide.
  const uint32_t N = static_cast<uint32_t>((static_cast<uint64_t>(K) * 48271u) % 2147483647u) % 1000003u;
  return "SMsg_" + IntToStr(static_cast<Integer>(N)) + "_" + IntToStr(K);
}

std::vector<std::string>& Ids() {
  static std::vector<std::string> V = [] {
    std::vector<std::string> R;
    for (int K = 1; K <= EntryCount; ++K) R.push_back(IdOf(K));
    return R;
  }();
  return V;
}

std::unique_ptr<TtrLang> NewTable() {
  auto L = std::make_unique<TtrLang>(nullptr);
  L->SetNumOfLanguages(2);
  TStringList S;
  for (const std::string& Id : Ids()) S.Add(Id + "\x01" "Text of " + Id + "\x01" "Текст " + Id + "\x01");
  L->Strings()->Assign(&S);
  return L;
}

void BM_FillStringTable(benchmark::State& State) {
  auto L = NewTable();
  for (auto _ : State) L->FillStringTable(L->IdentifierTable(), 0);
  State.counters["entries"] = L->IdentifierTable()->Count();
}
BENCHMARK(BM_FillStringTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValueByID(benchmark::State& State) {
  auto L = NewTable();
  L->FillStringTable(L->IdentifierTable(), 0);
  const TtrStringsCollection* T = L->IdentifierTable();
  const std::vector<std::string>& V = Ids();
  for (auto _ : State) {
    size_t Found = 0;
    // 7919 shares no factor with 100000, so the index jumps about (0, 7919, 15838, ...) yet
    // reaches each identifier exactly ten times. Summing the sizes gives the lookups a result that
    // must be kept.
    for (int I = 0; I < LookupCount; ++I) Found += T->ValueByID(V[(static_cast<size_t>(I) * 7919u) % V.size()], 2).size();
    benchmark::DoNotOptimize(Found);
  }
}
BENCHMARK(BM_ValueByID)->Unit(benchmark::kMillisecond)->UseRealTime();

class TBenchForm : public TForm {
  SURVEY_CLASS(TBenchForm, TForm)
public:
  using TForm::TForm;
};

void BM_LanguageSwitch(benchmark::State& State) {
  // The function is entered again for each repetition; the flag keeps start-up and class
  // registration to once per process.
  static bool Started = false;
  if (!Started) {
    Application->Initialize();
    RegisterStdControlsClasses();
    RegisterI18nClasses();
    Started = true;
  }
  auto F = std::unique_ptr<TBenchForm>(new TBenchForm(nullptr));
  auto* L = new TtrLang(F.get());
  L->SetNumOfLanguages(2);
  const char D = '\x01';
  TStringList Captions, Hints, Fonts, Charsets, Others;
  for (int I = 0; I < 1000; ++I) {
    auto* C = new TLabel(F.get());
    // The label's name also keys its entry in four lists and starts the key in the fifth, so they
    // must stay equal.
    const std::string N = "Label" + IntToStr(I);
    C->SetName(N);
    C->SetParent(F.get());
    C->SetCaption("Caption " + IntToStr(I));
    Captions.Add(N + D + "Caption " + IntToStr(I) + D + "Надпись " + IntToStr(I) + D);
    Hints.Add(N + D + "Hint " + IntToStr(I) + D + "Подсказка " + IntToStr(I) + D);
    Fonts.Add(N + D + "MS Sans Serif" + D + D);
    Charsets.Add(N + D + "RUSSIAN_CHARSET" + D + "DEFAULT_CHARSET" + D);
    Others.Add(N + ".Hint" + D + "Hint " + IntToStr(I) + D + "Подсказка " + IntToStr(I) + D);
  }
  L->Captions()->Assign(&Captions);
  L->Hints()->Assign(&Hints);
  L->Fonts()->Assign(&Fonts);
  L->CharSets()->Assign(&Charsets);
  L->OtherStrings()->Assign(&Others);
  Integer Next = 2;
  for (auto _ : State) {
    L->SetActiveLanguage(Next);
    // Alternates 2, 1, 2, ..., so no two successive passes ask for the same language.
    Next = 3 - Next;
  }
  // With captions lost along the way, later switches would have had less to do and the time would
  // mislead.
  if (L->Captions()->Count() != 1000) State.SkipWithError("entries were taken out");
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace
