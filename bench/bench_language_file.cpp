// Text language files of a large form:
//   BM_LoadFromFile    a 20,000-entry file (1,000 components, two languages,
//                      about 1.1 MB) loaded with clearing
//   BM_SaveAllToFile   the same lists saved into a new file
// The file is written to $BENCH_LANGUAGE_FILE (default: the temporary
// folder) so that compare_language_file.sh can hand it to Python's
// configparser.
#include "i18n/trComp.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {
constexpr int Components = 1000;
constexpr int PerComponent = 20;

class TBenchForm : public TForm {
  SURVEY_CLASS(TBenchForm, TForm)
public:
  using TForm::TForm;
};

std::string FilePath() {
  const char* P = std::getenv("BENCH_LANGUAGE_FILE");
  return P && *P ? P : "/tmp/bench_language_file.lng";
}

std::string Name(int C) { return "Button" + IntToStr(C + 1); }

struct TBench {
  std::unique_ptr<TBenchForm> Form = std::make_unique<TBenchForm>(nullptr);
  TtrLang* Lang;
  TBench() {
    Form->SetName("BenchForm");
    for (int C = 0; C < Components; ++C) (new TButton(Form.get()))->SetName(Name(C));
    Lang = new TtrLang(Form.get());
    TStringList Names;
    Names.Add("English");
    Names.Add("Russian");
    Lang->SetLangNames(&Names);
  }
  // Captions and hints, and eighteen other strings per component.
  void Fill() {
    TStringList Captions, Hints, Other;
    for (int C = 0; C < Components; ++C) {
      const std::string N = Name(C);
      Captions.Add(N + "\x01" "Caption of " + N + "\x01" "Надпись " + N + "\x01");
      Hints.Add(N + "\x01" "Hint of " + N + "\x01" "Подсказка " + N + "\x01");
      for (int K = 1; K <= PerComponent - 2; ++K)
        Other.Add(N + ".Text" + IntToStr(K) + "\x01" "Text " + IntToStr(K) + " #" + IntToStr(C + 1) + "\x01" "Текст " +
                  IntToStr(K) + "\x01");
    }
    Lang->Captions()->Assign(&Captions);
    Lang->Hints()->Assign(&Hints);
    Lang->OtherStrings()->Assign(&Other);
  }
};

void BM_SaveAllToFile(benchmark::State& State) {
  TBench B;
  B.Fill();
  const std::string Out = FilePath() + ".out";
  for (auto _ : State) {
    State.PauseTiming();
    std::remove(Out.c_str());
    State.ResumeTiming();
    B.Lang->SaveAllToFile(Out, "~!@#");
  }
  // The file the load and Python read.
  std::remove(FilePath().c_str());
  B.Lang->SaveAllToFile(FilePath(), "~!@#");
  State.counters["bytes"] = static_cast<double>(FileSize(FilePath()));
  std::remove(Out.c_str());
}
BENCHMARK(BM_SaveAllToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_LoadFromFile(benchmark::State& State) {
  if (!FileExists(FilePath())) {
    TBench W;
    W.Fill();
    W.Lang->SaveAllToFile(FilePath(), "~!@#");
  }
  TBench B;
  for (auto _ : State) B.Lang->LoadFromFile(FilePath(), true);
  State.counters["entries"] = B.Lang->Captions()->Count() + B.Lang->Hints()->Count() + B.Lang->OtherStrings()->Count();
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
}  // namespace
