#include "platform/classes/Workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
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

// Threads kept for the passes: starting a thread costs its stack and its
// thread-local storage in fresh memory, which on some machines is slow to
// touch, and a pass that starts its threads batch after batch pays that
// every time. The threads wait between passes; they are never stopped (the
// pool lives as long as the process).
class TWorkerPool {
public:
  static TWorkerPool& Instance() {
    static TWorkerPool* Pool = new TWorkerPool;  // never destroyed: its threads wait on it to the end
    return *Pool;
  }

  // Takes the pool for one pass: false when another pass has it (a pass
  // started from a worker, or from another thread).
  bool TryTake() {
    bool Expected = false;
    return FTaken.compare_exchange_strong(Expected, true);
  }
  // Runs Job(0) .. Job(Count - 1), one a thread, starting threads up to
  // Count; returns how many jobs run (fewer when no more threads could be
  // started). The caller must Wait before giving the pool back.
  unsigned Start(unsigned Count, const std::function<void(unsigned)>* Job) {
    std::unique_lock<std::mutex> Guard(FLock);
    while (FThreads < Count) {
      try {
        // A new thread takes part from the round about to start.
        std::thread(&TWorkerPool::Serve, this, FRound).detach();
      } catch (const std::system_error&) {
        break;
      }
      ++FThreads;
    }
    Count = std::min(Count, FThreads);
    FJob = Job;
    FNext = 0;
    FCount = Count;
    FRunning = Count;
    ++FRound;
    FWake.notify_all();
    return Count;
  }
  void Wait() {
    std::unique_lock<std::mutex> Guard(FLock);
    FIdle.wait(Guard, [this] { return FRunning == 0; });
    FJob = nullptr;
  }
  void Give() { FTaken.store(false); }

private:
  // Takes one job a round, from the first round after Seen.
  void Serve(unsigned long long Seen) {
    std::unique_lock<std::mutex> Guard(FLock);
    for (;;) {
      FWake.wait(Guard, [&] { return FRound != Seen && FNext < FCount; });
      Seen = FRound;
      const unsigned Index = FNext++;
      const std::function<void(unsigned)>* Job = FJob;
      Guard.unlock();
      (*Job)(Index);  // the job keeps its exceptions
      Guard.lock();
      if (--FRunning == 0) FIdle.notify_all();
    }
  }

  std::atomic<bool> FTaken{false};
  std::mutex FLock;
  std::condition_variable FWake, FIdle;
  const std::function<void(unsigned)>* FJob = nullptr;  // guarded by FLock
  unsigned FThreads = 0, FNext = 0, FCount = 0, FRunning = 0;
  unsigned long long FRound = 0;
};

// The threads of one RunBlocks: the pool's when it is free, else threads of
// its own.
class TThreadCrew {
public:
  ~TThreadCrew() { Wait(); }
  void Start(unsigned Count, const std::function<void(unsigned)>& Job) {
    FJob = Job;
    if (TWorkerPool::Instance().TryTake()) {
      FPooled = true;
      FSize = TWorkerPool::Instance().Start(Count, &FJob);
      if (FSize == 0) {
        TWorkerPool::Instance().Give();
        FPooled = false;
      }
      return;
    }
    FThreads.reserve(Count);
    try {
      for (unsigned W = 0; W < Count; ++W) FThreads.emplace_back(FJob, W);
    } catch (const std::system_error&) {
      // Fewer threads than asked for still finish the work.
    }
    FSize = static_cast<unsigned>(FThreads.size());
  }
  unsigned Size() const { return FSize; }
  void Wait() {
    if (FPooled) {
      TWorkerPool::Instance().Wait();
      TWorkerPool::Instance().Give();
      FPooled = false;
    }
    for (auto& T : FThreads) T.join();
    FThreads.clear();
  }

private:
  std::function<void(unsigned)> FJob;
  bool FPooled = false;
  unsigned FSize = 0;
  std::vector<std::thread> FThreads;
};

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

  // The threads of the pool when it is free (one RunBlocks at a time uses
  // it), else threads of this call's own; none at all leave the work to the
  // caller.
  TThreadCrew Crew;
  Crew.Start(Workers, Worker);
  if (Crew.Size() == 0) return RunOnCaller(Blocks, Work, Step);
  // Every worker ends before anything leaves here: they use this frame.
  auto JoinAll = [&] { Crew.Wait(); };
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
