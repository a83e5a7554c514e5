#pragma once
// Worker threads for heavy computation whose results must not depend on how
// many threads share it: the work is cut into numbered blocks, each block is
// computed on its own, and what the user sees happens on the calling thread,
// in block order.
#include "platform/rtl/Types.h"

#include <functional>

// Computes one block; Worker numbers the thread (0 .. workers - 1), so that
// each thread may keep its own scratch state.
using TBlockWork = std::function<void(Integer Block, unsigned Worker)>;
// Runs on the calling thread before a block's results are needed in order.
using TBlockStep = std::function<void(Integer Block)>;

// Runs Work for the blocks 0 .. Blocks - 1 on up to Workers threads; with one
// worker (or when no thread can be started) all of it runs on the calling
// thread. The threads are kept between calls (a call made while another one
// runs, from a worker or from another thread, starts threads of its own). Step(B), when given, runs on the calling thread, in order, once
// every block before B is done: the place for progress texts, and for an
// abort. The first exception of a worker or of Step stops the blocks not yet
// started and is raised again on the calling thread, after every worker has
// finished.
void RunBlocks(Integer Blocks, unsigned Workers, const TBlockWork& Work, const TBlockStep& Step = nullptr);

// The workers a heavy pass starts: the count set by SetMachineWorkers, else
// one per hardware thread, at least one. Never taken from the machine's load:
// on a busy machine every thread still gets its share of the cores, and a
// pass that fell back to one thread whenever other programs ran would be as
// slow as the serial one exactly when the user waits longest.
unsigned MachineWorkers();
// The setting behind MachineWorkers: 0 (at start) for one per hardware
// thread, another count to use that many.
void SetMachineWorkers(unsigned Count);
