// The drawable geometry of a large drawing: 200,000 entities built in the
// readers' calling order (values set, appended, finished) and finished:
// 60,000 lines (a fifth dashed), 40,000 light-weight polylines of 10
// vertices with bulges, 30,000 arcs and circles, 10,000 ellipses, 10,000
// splines of 20 control points and 50,000 points drawn with PDMODE 34. A
// second benchmark finishes the curves again for 94 circle parts.
#include "cad/io/DXFLoad.h"
#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/entities/DXFCurves.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds the drawing kind by kind: each entity gets its values while a local pointer owns it, then
// passes through Append, which hands it to the model block and finishes it. BuildDrawing does this
// for both benchmarks. One times the whole build from an empty converter; the other builds once,
// outside the timing, and times only a change of the circle part count. The converter is let go by
// ReleaseUsage while the line type the dashed lines refer to still exists.
template <class T>
T* Append(TcdDXFEntity* Owner, std::unique_ptr<T> E, TcdDXFConverter* C) {
  // The plain pointer is taken first because E is empty after the move, and the finishing step
  // still needs the object. A refused entity is not finished, and null is returned.
  T* Raw = E.get();
  std::unique_ptr<TcdDXFEntity> Entity = std::move(E);
  if (!Owner->AppendChildEntity(Entity)) return nullptr;
  C->FinishEntityLoading(Raw);
  return Raw;
}

// Spreads positions over 0 to 999 without random numbers: I = 30, K = 1 gives 1121 % 1000 = 121.
// For a fixed K the values repeat after 1,000 steps of I.
Double Coord(int I, int K) { return static_cast<Double>((I * 37 + K * 11) % 1000); }

// Fills the model of C; Dashed must outlive C.
void BuildDrawing(TcdDXFConverter* C, TcdDXFLineType* Dashed) {
  TcdDXFLoad Read(C);
  C->CreateStandardSections();
  C->SetPDMode(34);
  TcdDXFLayer* Layer = C->LayerByName("0");
  TcdDXFBlock* Model = C->ModelLayout()->Block();
  // Counts on through all five loops, so no two entities of the model share a handle; the polyline
  // vertices get none.
  Integer Handle = 0x100;
  auto Common = [&](TcdDXFPenLine& E) {
    E.SetEntityHandle(Handle++);
    E.SetEntityLayer(Layer);
    E.SetLineTypeScale(1);
  };
  for (int I = 0; I < 60000; ++I) {
    auto L = std::make_unique<TcdDXFLine>();
    Common(*L);
    if (I % 5 == 0) L->SetLineType(Dashed);
    L->SetPoint({Coord(I, 0), Coord(I, 1), 0});
    L->SetPoint1({Coord(I, 0) + 10, Coord(I, 1) + 3, 0});
    Append(Model, std::move(L), C);
  }
  for (int I = 0; I < 40000; ++I) {
    auto P = std::make_unique<TcdDXFLWPolyline>();
    Common(*P);
    // The polyline is appended only after its ten vertices are in, so that finishing sees the
    // complete outline. Vertices 0, 3, 6 and 9 carry the bulge.
    for (int K = 0; K < 10; ++K) {
      auto V = std::make_unique<TcdDXFVertex>();
      V->SetPoint({Coord(I, 0) + K * 2, Coord(I, 1) + (K % 2), 0});
      V->SetBulge(K % 3 == 0 ? 0.4 : 0);
      std::unique_ptr<TcdDXFEntity> Child = std::move(V);
      P->AppendChildEntity(Child);
    }
    Append(Model, std::move(P), C);
  }
  for (int I = 0; I < 30000; ++I) {
    if (I % 2) {
      auto A = std::make_unique<TcdDXFArc>();
      Common(*A);
      A->SetPoint({Coord(I, 0), Coord(I, 1), 0});
      A->SetRadius(1 + I % 7);
      A->SetStartAngle(I % 360);
      A->SetEndAngle((I * 7) % 360);
      Append(Model, std::move(A), C);
    } else {
      auto A = std::make_unique<TcdDXFCircle>();
      Common(*A);
      A->SetPoint({Coord(I, 0), Coord(I, 1), 0});
      A->SetRadius(1 + I % 7);
      Append(Model, std::move(A), C);
    }
  }
  for (int I = 0; I < 10000; ++I) {
    auto E = std::make_unique<TcdDXFEllipse>();
    Common(*E);
    E->SetPoint({Coord(I, 0), Coord(I, 1), 0});
    E->SetMajorAxisEnd({3, 1, 0});
    E->SetRatio(0.5);
    E->SetStartAngle(0);
    E->SetEndAngle(360);
    Append(Model, std::move(E), C);
  }
  for (int I = 0; I < 10000; ++I) {
    auto S = std::make_unique<TcdDXFSpline>();
    Common(*S);
    for (int K = 0; K < 20; ++K) S->ControlPoints.push_back({Coord(I, 0) + K, Coord(I, 1) + (K * K % 7), 0});
    // 4 + 16 + 4 = 24 knots, the count a cubic curve with 20 control points needs (20 + 3 + 1).
    // The fourfold end knots make such a curve start and end on its outer control points.
    for (int K = 0; K < 4; ++K) S->AddKnot(0);
    for (int K = 1; K < 17; ++K) S->AddKnot(static_cast<Single>(K));
    for (int K = 0; K < 4; ++K) S->AddKnot(17);
    Append(Model, std::move(S), C);
  }
  for (int I = 0; I < 50000; ++I) {
    auto P = std::make_unique<TcdDXFPoint>();
    P->SetEntityHandle(Handle++);
    P->SetEntityLayer(Layer);
    P->SetBasePoint({Coord(I, 0), Coord(I, 1), 0});
    Append(Model, std::move(P), C);
  }
}


void BM_BuildAndFinish200000(benchmark::State& State) {
  for (auto _ : State) {
    // Declared before the converter is made and destroyed at the end of the pass, after the
    // release.
    TcdDXFLineType Dashed;
    Dashed.Lines().AddDashLength(0.5f);
    Dashed.Lines().AddDashLength(-0.25f);
    auto* C = new TcdDXFConverter;
    BuildDrawing(C, &Dashed);
    benchmark::DoNotOptimize(C->LoadedEntityCount());
    State.PauseTiming();
    C->ReleaseUsage();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_BuildAndFinish200000)->Unit(benchmark::kMillisecond);

void BM_RefinishFor94CircleParts(benchmark::State& State) {
  TcdDXFLineType Dashed;
  Dashed.Lines().AddDashLength(0.5f);
  Dashed.Lines().AddDashLength(-0.25f);
  auto* C = new TcdDXFConverter;
  BuildDrawing(C, &Dashed);
  for (auto _ : State) {
    C->SetNumberOfCircleParts(94);
    State.PauseTiming();
    // Goes back to 47 untimed, so that the next timed call changes the number again and does not
    // just repeat 94.
    C->SetNumberOfCircleParts(47);
    State.ResumeTiming();
  }
  C->ReleaseUsage();
}
BENCHMARK(BM_RefinishFor94CircleParts)->Unit(benchmark::kMillisecond);

}  // namespace
