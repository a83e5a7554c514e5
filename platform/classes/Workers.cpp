#include "platform/classes/Workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

void RunOnCaller(Integer Blocks, const TBlockWork& Work, const TBlockStep& Step) {
  for (Integer B = 0; B < Blocks; ++B) {
    if (Step) Step(B);
    Work(B, 0);
  }
}

}  // namespace

namespace {
std::atomic<unsigned> WorkerSetting{0};
}  // namespace

unsigned MachineWorkers() {
  const unsigned Set = WorkerSetting.load();
  return Set > 0 ? Set : std::max(1u, std::thread::hardware_concurrency());
}

void SetMachineWorkers(unsigned Count) { WorkerSetting.store(Count); }

void RunBlocks(Integer Blocks, unsigned Workers, const TBlockWork& Work, const TBlockStep& Step) {
  if (Blocks <= 0) return;
  Workers = std::min<unsigned>(Workers, static_cast<unsigned>(Blocks));
  if (Workers <= 1) return RunOnCaller(Blocks, Work, Step);

  std::mutex Lock;
  std::condition_variable Changed;
  std::vector<bool> Done(static_cast<size_t>(Blocks));  // guarded by Lock
  std::exception_ptr Failure;                           // guarded by Lock
  std::atomic<Integer> Next{0};
  std::atomic<bool> Stop{false};

  auto Worker = [&](unsigned Index) {
    try {
      for (;;) {
        const Integer B = Next.fetch_add(1);
        if (B >= Blocks || Stop.load()) return;
        Work(B, Index);
        {
          std::lock_guard<std::mutex> Guard(Lock);
          Done[static_cast<size_t>(B)] = true;
        }
        Changed.notify_all();
      }
    } catch (...) {
      // An exception may not leave a thread: it is kept for the caller, and
      // the others stop taking blocks.
      {
        std::lock_guard<std::mutex> Guard(Lock);
        if (!Failure) Failure = std::current_exception();
      }
      Stop.store(true);
      Changed.notify_all();
    }
  };

  std::vector<std::thread> Threads;
  Threads.reserve(Workers);
  try {
    for (unsigned W = 0; W < Workers; ++W) Threads.emplace_back(Worker, W);
  } catch (const std::system_error&) {
    // Fewer threads than asked for still finish the work; none at all leave it to the caller.
    if (Threads.empty()) return RunOnCaller(Blocks, Work, Step);
  }
  // Every worker joins before anything leaves here: they use this frame.
  auto JoinAll = [&] {
    for (auto& T : Threads) T.join();
  };
  try {
    for (Integer B = 0; B < Blocks && Step; ++B) {
      if (B > 0) {
        std::unique_lock<std::mutex> Guard(Lock);
        Changed.wait(Guard, [&] { return Done[static_cast<size_t>(B - 1)] || Failure; });
        if (Failure) break;
      }
      Step(B);
    }
  } catch (...) {
    Stop.store(true);
    JoinAll();
    throw;
  }
  // The workers end when no block is left, or after a failure.
  JoinAll();
  if (Failure) std::rethrow_exception(Failure);
}
