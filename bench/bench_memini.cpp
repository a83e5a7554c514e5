// The localisation's ini store on a large language file: 100,001 keys in 12
// sections, 7.3 MB of UTF-8 with Cyrillic. Loading from lines plus a lookup,
// and saving to lines and the file. compare_memini.sh runs Python's
// configparser on the same file beside it.
//
// MEMINI_BENCH_FILE names the file to use; without it the benchmark writes
// its own (the same content) in the temporary folder.
#include "i18n/MemIni.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int SectionCount = 12;
constexpr int KeyCount = 100001;

std::string Two(int N) { return std::string(1, char('0' + N / 10)) + char('0' + N % 10); }

std::string Six(int N) {
  std::string S = IntToStr(N);
  return std::string(6 - S.size(), '0') + S;
}

// The same lines as bench/peers/configparser_ini.py writes.
std::string MakeText() {
  static const char* const Words[] = {"разрез", "профиль", "пикет", "линия",
                                      "электрод", "частота", "сопротивление", "поле"};
  std::string T;
  T.reserve(7600000);
  int K = 0;
  for (int S = 0; S < SectionCount; ++S) {
    T += "[Раздел" + Two(S) + "]\r\n";
    const int Count = KeyCount / SectionCount + (S < KeyCount % SectionCount ? 1 : 0);
    for (int I = 0; I < Count; ++I, ++K) {
      T += "Ключ" + Six(K) + ".Caption=";
      for (int J = 0; J < 3; ++J) {
        if (J) T += ' ';
        T += Words[(K + J) % 8];
      }
      T += ' ' + IntToStr(K) + "\r\n";
    }
    T += "\r\n";
  }
  return T;
}

const std::string& FileName() {
  static const std::string Name = [] {
    if (const char* Given = std::getenv("MEMINI_BENCH_FILE")) return std::string(Given);
    std::string N = GetTempDir() + "bench_memini_" + IntToStr(Integer(getpid())) + ".ini";
    WriteAllText(N, MakeText());
    std::atexit([] { std::remove(FileName().c_str()); });
    return N;
  }();
  return Name;
}

const TStringList& FileLines() {
  static const std::unique_ptr<TStringList> Lines = [] {
    auto L = std::make_unique<TStringList>();
    L->SetText(TextFromFileBytes(ReadAllText(FileName())));
    return L;
  }();
  return *Lines;
}

void BM_MemIniLoadFromLinesAndLookup(benchmark::State& State) {
  auto& Lines = const_cast<TStringList&>(FileLines());
  for (auto _ : State) {
    State.PauseTiming();
    auto Ini = std::make_unique<TMemIniFile>();
    State.ResumeTiming();
    Ini->LoadFromLines(&Lines);
    const std::string V = Ini->GetValue("Раздел05", "ключ050000.caption", "");
    if (V.size() < 6 || V.substr(V.size() - 6) != " 50000") State.SkipWithError("lookup failed");
    State.PauseTiming();
    Ini.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_MemIniLoadFromLinesAndLookup)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemIniSaveToLinesAndFile(benchmark::State& State) {
  const std::string Out = FileName() + ".out";
  TMemIniFile Ini(Out);
  Ini.LoadFromLines(&const_cast<TStringList&>(FileLines()));
  for (auto _ : State) Ini.FlushToFile();
  std::remove(Out.c_str());
}
BENCHMARK(BM_MemIniSaveToLinesAndFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemIniReadFile(benchmark::State& State) {
  for (auto _ : State) {
    TMemIniFile Ini(FileName());
    benchmark::DoNotOptimize(Ini.SectionCount());
  }
}
BENCHMARK(BM_MemIniReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
