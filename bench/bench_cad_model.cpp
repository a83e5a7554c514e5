// The drawing database as a large drawing fills it: 1,000 blocks of 20
// base-point entities, 50,000 block references in the model (a sixth of them
// read before their block), a 250,000-entry sort table, built in the
// readers' calling order, finished, ordered and visited once with the
// picture's colour, layer and weight resolution.
#include "cad/io/DXFLoad.h"
#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Strings.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every pass makes a converter, fills it, orders it, walks it once and releases it, so only the
// visit count carries over. References find their blocks by name, and the early ones ask for
// blocks that do not exist yet. One handle counter runs through references and block entities in
// the order they are made, and the sort table is computed from that numbering. The filling sits in
// an inner scope that ends the load object before the views are prepared.
constexpr int BlockCount = 1000;
constexpr int EntitiesPerBlock = 20;
constexpr int InsertCount = 50000;
constexpr int SortEntries = 250000;

// A light entity for filling blocks: it reports itself as a point but adds only a colour code to
// its base, by layer until set.
class TMark : public TcdDXFCustomVertex {
public:
  const char* ClassName() const override { return "TcdDXFPoint"; }
  TCADEntityKind GetEntityKind() const override { return CADKindPoint; }
  Integer GetColorCode() const override { return FColor; }
  void SetColorCode(Integer V) override { FColor = V; }

private:
  Integer FColor = CADColorByLayer;
};

// Passes ownership to Owner and finishes the entity only if it was accepted; otherwise returns
// null. Raw is read before the move empties E.
template <class T>
T* Append(TcdDXFEntity* Owner, std::unique_ptr<T> E, TcdDXFConverter* C) {
  T* Raw = E.get();
  std::unique_ptr<TcdDXFEntity> Entity = std::move(E);
  if (!Owner->AppendChildEntity(Entity)) return nullptr;
  C->FinishEntityLoading(Raw);
  return Raw;
}

// Handle is taken by reference so that the numbering runs on from one call to the next, and
// through the blocks made in between.
void AddInsert(TcdDXFConverter* C, TcdDXFBlock* Model, TcdDXFLayer* Layer, int I, Integer& Handle) {
  auto Insert = std::make_unique<TcdDXFInsert>();
  Insert->SetEntityHandle(Handle++);
  Insert->SetEntityLayer(Layer);
  Insert->SetColorCode(CADColorByLayer);
  Insert->SetDeferredConverter(C);
  // A grid of 250 columns and 200 rows, 10 apart: I = 1003 lands at (30, 40).
  Insert->SetBasePoint({static_cast<Double>(I % 250) * 10, static_cast<Double>(I / 250) * 10, 0});
  Insert->SetScale({1.5, 1.5, 1});
  Insert->SetInsertRotation(static_cast<Single>(I % 360));
  // The number wraps at 1,000, so each block is referenced 50 times. For the first 8,333
  // references the named block has not been created yet.
  Insert->SetBlock(Insert->LookupBlock(C, "BLOCK" + IntToStr(I % BlockCount)));
  Append(Model, std::move(Insert), C);
}

void BM_BuildFinishOrderVisit(benchmark::State& State) {
  int64_t Visits = 0;
  for (auto _ : State) {
    auto* C = new TcdDXFConverter;
    {
      TcdDXFLoad Read(C);
      C->CreateStandardSections();
      std::vector<TcdDXFLayer*> Layers;
      for (int L = 0; L < 16; ++L) {
        TcdDXFLayer* Layer = C->LayerByName("LAYER" + IntToStr(L));
        Layer->SetColorCode(TcdDXFConverter::ColorFromIndex(L + 1));
        Layers.push_back(Layer);
      }
      TcdDXFBlock* Model = C->ModelLayout()->Block();
      Integer Handle = 0x100;
      // A sixth of the references come before the blocks, as in files that
      // write the model first.
      for (int I = 0; I < InsertCount / 6; ++I) AddInsert(C, Model, Layers[I % 16], I, Handle);
      for (int B = 0; B < BlockCount; ++B) {
        auto Block = std::make_unique<TcdDXFBlock>();
        Block->SetName("BLOCK" + IntToStr(B));
        Block->SetBasePoint({1, 1, 0});
        // Finished at its end, after its entities.
        TcdDXFBlock* Raw = Block.get();
        std::unique_ptr<TcdDXFEntity> Entity = std::move(Block);
        // The block joins the table while still empty and is not passed through Append, which
        // would finish it at once, before its entities are in.
        C->Blocks()->AppendChildEntity(Entity);
        for (int E = 0; E < EntitiesPerBlock; ++E) {
          auto Mark = std::make_unique<TMark>();
          Mark->SetEntityHandle(Handle++);
          Mark->SetEntityLayer(Layers[0]);
          // E = 0, 3, ... 18 make 7 of the 20 entities take their colour from the block reference;
          // the other 13 take it from their layer.
          Mark->SetColorCode(E % 3 == 0 ? CADColorByBlock : CADColorByLayer);
          Mark->SetBasePoint({static_cast<Double>(E), static_cast<Double>(E % 5), 0});
          Append(Raw, std::move(Mark), C);
        }
        C->FinishEntityLoading(Raw);
      }
      for (int I = InsertCount / 6; I < InsertCount; ++I) AddInsert(C, Model, Layers[I % 16], I, Handle);
      auto Sort = std::make_unique<TcdDXFSortEntsTable>();
      Sort->EntityHandles().reserve(SortEntries);
      Sort->SortHandles().reserve(SortEntries);
      for (int K = 0; K < SortEntries; ++K) {
        // The entries cover the first 50,000 handles given out, each five times: 8,333 early
        // references, the 20,000 block entities and 21,667 later references. So the table holds
        // repeated entities as well as entities outside the model block.
        Sort->EntityHandles().push_back(0x100 + static_cast<Integer>((int64_t{K} * 7919) % InsertCount));
        // The product needs 64 bits: 249,999 * 104,729 is about 26 billion. The five entries of
        // one entity alternate between two sort handles 50,000 apart.
        Sort->SortHandles().push_back(0x100 + static_cast<Integer>((int64_t{K} * 104729) % (InsertCount * 2)));
      }
      C->PlaceSortEntsTable(std::move(Sort));
      // Needs the sort table placed just before and comes after all entities have been appended.
      C->ApplyDrawOrder();
    }
    C->PrepareViewAndLayouts();
    TCADDrawParams Params;
    Params.Matrix = IdentityMatrix4x3();
    int64_t Sum = 0;
    C->IterateEntities(&Params,
                       [&](TcdDXFEntity* E) {
                         // Params.Insert is read anew at each visit, through the same object whose
                         // address the iteration was given, so by-block values are resolved
                         // against the reference it holds at that moment.
                         Sum += EffectiveEntityColor(E, Params.Insert);
                         Sum += EffectiveEntityLayer(E, Params.Insert) ? 1 : 0;
                         Sum += static_cast<Integer>(EffectiveEntityLineWeight(E, Params.Insert));
                         ++Visits;
                         return true;
                       },
                       nullptr);
    benchmark::DoNotOptimize(Sum);
    // Not excluded from the timing, so a pass also includes taking the database down.
    C->ReleaseUsage();
  }
  // Visits adds up over all passes; the division gives the visits of one pass.
  State.counters["visits"] = benchmark::Counter(static_cast<double>(Visits) / static_cast<double>(State.iterations()));
}
BENCHMARK(BM_BuildFinishOrderVisit)->Unit(benchmark::kMillisecond);

}  // namespace
