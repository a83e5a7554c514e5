// The apparent-resistivity pass per receiver kind and source kind, in records
// per second: the whole pass as a file open runs it (every core), and one
// record after another on one core. Each record differs a little in position
// so that nothing is computed once for all.
#include "survey/Resistivity.h"

#include <benchmark/benchmark.h>

namespace {

enum TReceiver { PointSensor, LineReceiver, LoopReceiver };

TSurveyRecords MakeSurvey(TReceiver Receiver, bool FourElectrodes, size_t Count) {
  TSurveyRecords Records;
  Records.reserve(Count);
  // The four-electrode loop is not a square: a square's symmetry line would
  // give records whose response is exactly zero.
  for (size_t I = 0; I < Count; ++I) {
    TSurveyRecord R = NewSurveyRecord();
    R[Slot::Line] = static_cast<Double>(I / 100);
    R[Slot::East] = -400.0 + static_cast<Double>(I % 100) * 8.0;
    R[Slot::North] = 150.0 + static_cast<Double>(I / 100) * 10.0;
    R[Slot::Value] = 1e-4 * (1.0 + static_cast<Double>(I % 7));
    R[Slot::AX] = -500.0;
    R[Slot::AY] = 0.0;
    R[Slot::BX] = 500.0;
    R[Slot::BY] = 0.0;
    R[Slot::Frequency] = 2.5;
    R[Slot::FourElectrodeSource] = FourElectrodes ? 1.0 : 0.0;
    R[Slot::CX] = FourElectrodes ? 520.0 : 0.0;
    R[Slot::CY] = FourElectrodes ? 1000.0 : 0.0;
    R[Slot::DX] = FourElectrodes ? -480.0 : 0.0;
    R[Slot::DY] = FourElectrodes ? 1040.0 : 0.0;
    R[Slot::MX] = Receiver == LineReceiver ? -5.0 : 0.0;
    R[Slot::MY] = 0.0;
    if (Receiver != PointSensor) {
      R[Slot::NX] = 5.0;
      R[Slot::NY] = 0.0;
    }
    if (Receiver == LoopReceiver) {  // a 10 m square: M, N, O, P
      R[Slot::MX] = -5.0;
      R[Slot::MY] = -5.0;
      R[Slot::NX] = 5.0;
      R[Slot::NY] = -5.0;
      R[Slot::OX] = 5.0;
      R[Slot::OY] = 5.0;
      R[Slot::PX] = -5.0;
      R[Slot::PY] = 5.0;
    }
    Records.push_back(std::move(R));
  }
  return Records;
}

void BM_ResistivityPass(benchmark::State& State) {
  const auto Receiver = static_cast<TReceiver>(State.range(0));
  const bool FourElectrodes = State.range(1) != 0;
  const size_t Count = 10000;
  TSurveyRecords Records = MakeSurvey(Receiver, FourElectrodes, Count);
  Integer Failed = 0;
  for (auto _ : State) {
    Failed = ComputeApparentResistivity(Records, false, [](const std::string&) {});
    benchmark::DoNotOptimize(Records.front());
  }
  if (Failed != 0) State.SkipWithError("records could not be computed");
  State.counters["records/s"] = benchmark::Counter(
      static_cast<double>(State.iterations()) * static_cast<double>(Count), benchmark::Counter::kIsRate);
}

void BM_RecordOneCore(benchmark::State& State) {
  const auto Receiver = static_cast<TReceiver>(State.range(0));
  const bool FourElectrodes = State.range(1) != 0;
  const size_t Count = 500;
  const TSurveyRecords Records = MakeSurvey(Receiver, FourElectrodes, Count);
  const TTrialConductivities Sigmas = SurveyTrialConductivities();
  for (auto _ : State) {
    for (const auto& R : Records) {
      Double S = 0;
      benchmark::DoNotOptimize(RecordLogConductivity(R, Sigmas, false, S));
      benchmark::DoNotOptimize(S);
    }
  }
  State.counters["records/s"] = benchmark::Counter(
      static_cast<double>(State.iterations()) * static_cast<double>(Count), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_RecordOneCore)
    ->ArgNames({"receiver", "four"})
    ->Args({PointSensor, 0})
    ->Args({LineReceiver, 0})
    ->Args({LoopReceiver, 0})
    ->Args({PointSensor, 1})
    ->Args({LineReceiver, 1})
    ->Args({LoopReceiver, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ResistivityPass)
    ->ArgNames({"receiver", "four"})
    ->UseRealTime()
    ->Args({PointSensor, 0})
    ->Args({LineReceiver, 0})
    ->Args({LoopReceiver, 0})
    ->Args({PointSensor, 1})
    ->Args({LineReceiver, 1})
    ->Args({LoopReceiver, 1})
    ->Unit(benchmark::kMillisecond);
