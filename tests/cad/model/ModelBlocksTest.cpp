// The runs of blocks that hold the model's entities and vertices.
#include "cad/model/core/CADBlocks.h"
#include "cad/model/entities/DXFCurves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct TTaken {
  unsigned char* Block;
  std::size_t Size;
  unsigned char Mark;
};

// Takes Count blocks of sizes walking 1..Largest (and a few beyond), each
// filled with its own mark.
std::vector<TTaken> TakeMarked(std::size_t Count, std::size_t Seed) {
  std::vector<TTaken> Taken;
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t Size = (I * 37 + Seed) % (ModelBlockLargest + 200);
    auto* Block = static_cast<unsigned char*>(TakeModelBlock(Size));
    const auto Mark = static_cast<unsigned char>(I * 7 + Seed);
    std::memset(Block, Mark, Size);
    Taken.push_back({Block, Size, Mark});
  }
  return Taken;
}

// Every block still holds its own mark (no two blocks overlap); gives them back.
void CheckAndGive(std::vector<TTaken>& Taken) {
  for (const TTaken& T : Taken) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(T.Block) % 16, 0u) << T.Size;
    for (std::size_t K = 0; K < T.Size; ++K)
      if (T.Block[K] != T.Mark) {
        ADD_FAILURE() << "block of " << T.Size << " bytes overwritten at " << K;
        break;
      }
  }
  for (const TTaken& T : Taken) GiveModelBlock(T.Block, T.Size);
  Taken.clear();
}

TEST(ModelBlocks, BlocksOfEverySizeKeepTheirBytesWhileOthersAreTakenAndGiven) {
  std::vector<TTaken> First = TakeMarked(30000, 0);
  // Every other block given back and taken again by blocks of other marks.
  std::vector<TTaken> Kept;
  for (std::size_t I = 0; I < First.size(); ++I)
    if (I % 2)
      GiveModelBlock(First[I].Block, First[I].Size);
    else
      Kept.push_back(First[I]);
  std::vector<TTaken> Second = TakeMarked(20000, 5);
  CheckAndGive(Kept);
  CheckAndGive(Second);
}

TEST(ModelBlocks, RunsGoBackOnceTheirBlocksAreFreeButOneEmptyRunStays) {
  const std::size_t Before = ModelBlockRuns();
  // Four runs' worth of one size.
  constexpr std::size_t Size = 1000;
  std::vector<void*> Blocks;
  for (int I = 0; I < 4 * 2100; ++I) Blocks.push_back(TakeModelBlock(Size));
  const std::size_t During = ModelBlockRuns();
  // Taking and giving one block at a run's edge maps no run each time.
  for (int I = 0; I < 100; ++I) GiveModelBlock(TakeModelBlock(Size), Size);
  const std::size_t Turned = ModelBlockRuns();
  for (void* B : Blocks) GiveModelBlock(B, Size);
  if (During == 0) GTEST_SKIP() << "blocks come from operator new in this build";
  EXPECT_GE(During, Before + 4);
  EXPECT_LE(Turned, During + 1);
  EXPECT_LE(ModelBlockRuns(), Before + 1);
}

TEST(ModelBlocks, ThreadsTakeAndGiveAtOnce) {
  std::vector<std::thread> Threads;
  std::vector<std::vector<TTaken>> Results(4);
  for (std::size_t T = 0; T < Results.size(); ++T)
    Threads.emplace_back([&Results, T] {
      for (int Round = 0; Round < 4; ++Round) {
        std::vector<TTaken> Taken = TakeMarked(5000, T * 11 + static_cast<std::size_t>(Round));
        for (std::size_t I = 0; I < Taken.size(); I += 3) GiveModelBlock(Taken[I].Block, Taken[I].Size);
        for (std::size_t I = 0; I < Taken.size(); ++I)
          if (I % 3) Results[T].push_back(Taken[I]);
      }
    });
  for (std::thread& T : Threads) T.join();
  for (auto& Taken : Results) CheckAndGive(Taken);
}

TEST(ModelBlocks, EntitiesAndVerticesLiveInThem) {
  // A polyline's vertices grow through the blocks' sizes into operator new's.
  auto Polyline = std::make_unique<TcdDXFPolyline>();
  for (int I = 0; I < 100; ++I) Polyline->AddVertex({Double(I), Double(-I), 0}, 0, 0, I % 2 ? 0.5 : 0);
  ASSERT_EQ(Polyline->VertexCount(), 100);
  for (int I = 0; I < 100; ++I) {
    EXPECT_EQ(Polyline->VertexAt(I)->Point().x, Double(I));
    EXPECT_EQ(Polyline->VertexAt(I)->Bulge(), I % 2 ? 0.5 : 0);
  }
  std::unique_ptr<TcdDXFEntity> Line = std::make_unique<TcdDXFLine>();
  static_cast<TcdDXFLine*>(Line.get())->SetPoint1({1, 2, 3});
  EXPECT_EQ(static_cast<TcdDXFLine*>(Line.get())->Point1(), (TCADPoint3D{1, 2, 3}));
}

}  // namespace
