#include "platform/classes/Workers.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Blocks that finish out of order: later ones are quicker.
void Busy(Integer Block) { std::this_thread::sleep_for(std::chrono::microseconds(200 * ((Block * 7) % 5))); }

}  // namespace

TEST(Workers, StepsRunInOrderOnTheCallerAfterTheBlocksBefore) {
  for (unsigned Workers : {1u, 4u}) {
    const Integer Blocks = 40;
    std::unique_ptr<std::atomic<bool>[]> Done(new std::atomic<bool>[Blocks]());
    std::vector<Integer> Steps;
    const auto Caller = std::this_thread::get_id();
    std::atomic<bool> WorkerIndexOk{true};
    RunBlocks(
        Blocks, Workers,
        [&](Integer B, unsigned Worker) {
          if (Worker >= Workers) WorkerIndexOk = false;
          Busy(B);
          Done[B] = true;
        },
        [&](Integer B) {
          EXPECT_EQ(std::this_thread::get_id(), Caller);
          for (Integer K = 0; K < B; ++K) EXPECT_TRUE(Done[K]) << "block " << K << " before step " << B;
          Steps.push_back(B);
        });
    EXPECT_TRUE(WorkerIndexOk);
    ASSERT_EQ(Steps.size(), size_t(Blocks)) << Workers << " workers";
    for (Integer B = 0; B < Blocks; ++B) {
      EXPECT_EQ(Steps[B], B);
      EXPECT_TRUE(Done[B]) << "block " << B << ", " << Workers << " workers";
    }
  }
}

// An exception in a worker or in a step reaches the caller once no worker
// runs any more; on the calling thread alone no block runs after it.
TEST(Workers, AnExceptionReachesTheCallerAfterEveryWorkerStopped) {
  const struct {
    unsigned Workers;
    bool InStep;
  } Cases[] = {{1, false}, {4, false}, {1, true}, {4, true}};
  for (const auto& C : Cases) {
    std::atomic<Integer> Running{0}, Started{0};
    try {
      RunBlocks(
          200, C.Workers,
          [&](Integer B, unsigned) {
            ++Running;
            ++Started;
            Busy(B);
            --Running;
            if (!C.InStep && B == 5) throw ERangeError("block 5 failed");
          },
          [&](Integer B) {
            if (C.InStep && B == 5) throw EAbort();
          });
      ADD_FAILURE() << "nothing raised";
    } catch (const ERangeError& E) {
      EXPECT_FALSE(C.InStep);
      EXPECT_EQ(E.Message(), "block 5 failed");
    } catch (const EAbort&) {
      EXPECT_TRUE(C.InStep);
    }
    EXPECT_EQ(Running, 0) << C.Workers << " workers";
    if (C.Workers == 1) {
      EXPECT_EQ(Started, C.InStep ? 5 : 6);
    }
  }
}

// The threads are kept from pass to pass: passes one after another with
// other worker counts, a pass started inside a block, and passes on two
// threads at once each run every block once, and no two threads share a
// worker number at the same time.
TEST(Workers, PassesAfterAndInsideOthersRunEveryBlockOnceOnNumbersOfTheirOwn) {
  auto Pass = [](Integer Blocks, unsigned Workers, bool Nested) {
    std::unique_ptr<std::atomic<Integer>[]> Runs(new std::atomic<Integer>[Blocks]());
    std::unique_ptr<std::atomic<bool>[]> InUse(new std::atomic<bool>[Workers]());
    std::atomic<bool> Shared{false}, OutOfRange{false};
    RunBlocks(Blocks, Workers, [&](Integer B, unsigned Worker) {
      if (Worker >= Workers) {
        OutOfRange = true;
        return;
      }
      if (InUse[Worker].exchange(true)) Shared = true;
      if (Nested && B % 7 == 0) {
        std::atomic<Integer> Inner{0};
        RunBlocks(6, 3, [&](Integer, unsigned) { ++Inner; });
        EXPECT_EQ(Inner, 6);
      }
      Busy(B);
      ++Runs[B];
      InUse[Worker] = false;
    });
    EXPECT_FALSE(Shared);
    EXPECT_FALSE(OutOfRange);
    for (Integer B = 0; B < Blocks; ++B) EXPECT_EQ(Runs[B], 1) << "block " << B;
  };
  for (unsigned Workers : {4u, 2u, 8u, 3u}) Pass(30, Workers, false);
  Pass(30, 4, true);
  std::thread Other([&] {
    for (int I = 0; I < 5; ++I) Pass(20, 3, false);
  });
  for (int I = 0; I < 5; ++I) Pass(20, 4, I % 2 == 0);
  Other.join();
}
