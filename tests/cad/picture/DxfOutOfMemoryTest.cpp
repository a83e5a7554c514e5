// Running out of memory in a drawing's load: the program goes on, the error
// names the file, and the memory of the drawing read so far is given back.
// The allocations of this test program pass through a counter with a limit
// (operator new below): past the limit they fail as the system's would.
#include "cad/io/DXF.h"
#include "cad/picture/DXFImage.h"
#include "platform/rtl/Exceptions.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <new>

namespace {

std::atomic<size_t> LiveBytes{0};
std::atomic<size_t> PeakBytes{0};
std::atomic<size_t> LimitBytes{0};  // 0: no limit
std::atomic<size_t> BaseBytes{0};   // live when the limit was set
// Only the thread that set the limit meets it (another thread of the test
// program is no part of the load).
thread_local bool LimitedThread = false;

void* Take(size_t Size, size_t Alignment) {
  if (Size == 0) Size = 1;
  const size_t Limit = LimitedThread ? LimitBytes.load(std::memory_order_relaxed) : 0;
  const size_t Live = LiveBytes.load(std::memory_order_relaxed);
  if (Limit != 0 && Live + Size > Limit) {
    // The memory is used up: from now on only what is given back makes
    // room, as when other programs take the rest (the small blocks freed
    // while the error unwinds are not enough: half of what the load took
    // must go first).
    // A few kilobytes above where the load began stay usable, as they
    // would be on a machine whose memory a large block cannot get.
    const size_t Base = BaseBytes.load(std::memory_order_relaxed);
    const size_t Room = std::max(Live > Base ? Base + (Live - Base) / 2 : Live, Base + (size_t(64) << 10));
    LimitBytes.store(std::min(Limit, Room), std::memory_order_relaxed);
    return nullptr;
  }
  void* P = nullptr;
  if (Alignment > alignof(std::max_align_t)) {
    if (posix_memalign(&P, Alignment, Size) != 0) P = nullptr;
  } else {
    P = std::malloc(Size);
  }
  if (!P) return nullptr;
  const size_t Now = LiveBytes.fetch_add(malloc_usable_size(P), std::memory_order_relaxed) + malloc_usable_size(P);
  size_t Peak = PeakBytes.load(std::memory_order_relaxed);
  while (Now > Peak && !PeakBytes.compare_exchange_weak(Peak, Now, std::memory_order_relaxed)) {
  }
  return P;
}

void Give(void* P) noexcept {
  if (!P) return;
  LiveBytes.fetch_sub(malloc_usable_size(P), std::memory_order_relaxed);
  std::free(P);
}

void* TakeOrThrow(size_t Size, size_t Alignment) {
  void* P = Take(Size, Alignment);
  if (!P) throw std::bad_alloc();
  return P;
}

}  // namespace

void* operator new(size_t Size) { return TakeOrThrow(Size, 0); }
void* operator new[](size_t Size) { return TakeOrThrow(Size, 0); }
void* operator new(size_t Size, std::align_val_t A) { return TakeOrThrow(Size, static_cast<size_t>(A)); }
void* operator new[](size_t Size, std::align_val_t A) { return TakeOrThrow(Size, static_cast<size_t>(A)); }
void* operator new(size_t Size, const std::nothrow_t&) noexcept { return Take(Size, 0); }
void* operator new[](size_t Size, const std::nothrow_t&) noexcept { return Take(Size, 0); }
void* operator new(size_t Size, std::align_val_t A, const std::nothrow_t&) noexcept {
  return Take(Size, static_cast<size_t>(A));
}
void* operator new[](size_t Size, std::align_val_t A, const std::nothrow_t&) noexcept {
  return Take(Size, static_cast<size_t>(A));
}
void operator delete(void* P) noexcept { Give(P); }
void operator delete[](void* P) noexcept { Give(P); }
void operator delete(void* P, size_t) noexcept { Give(P); }
void operator delete[](void* P, size_t) noexcept { Give(P); }
void operator delete(void* P, std::align_val_t) noexcept { Give(P); }
void operator delete[](void* P, std::align_val_t) noexcept { Give(P); }
void operator delete(void* P, size_t, std::align_val_t) noexcept { Give(P); }
void operator delete[](void* P, size_t, std::align_val_t) noexcept { Give(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { Give(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { Give(P); }
void operator delete(void* P, std::align_val_t, const std::nothrow_t&) noexcept { Give(P); }
void operator delete[](void* P, std::align_val_t, const std::nothrow_t&) noexcept { Give(P); }

namespace {

// A plan of every common kind: lines, light-weight polylines, arcs, texts,
// a block with its references, a hatch, on a few layers.
std::string PlanText(int Rows) {
  TDxfGroups W;
  W.Header("AC1015", "ANSI_1252");
  W.G(0, "SECTION").G(2, "TABLES").G(0, "TABLE").G(2, "LAYER");
  for (int L = 0; L < 5; ++L) W.G(0, "LAYER").G(2, "L" + std::to_string(L)).G(70, "0").G(62, "7").G(6, "CONTINUOUS");
  W.G(0, "ENDTAB").G(0, "ENDSEC");
  W.G(0, "SECTION").G(2, "BLOCKS").G(0, "BLOCK").G(8, "0").G(2, "MARK").G(70, "0");
  W.G(10, "0").G(20, "0").G(30, "0").G(3, "MARK");
  W.Line("", "0", -1, 0, 1, 0).Line("", "0", 0, -1, 0, 1);
  W.G(0, "ENDBLK").G(8, "0").G(0, "ENDSEC");
  W.BeginEntities();
  for (int I = 0; I < Rows; ++I) {
    const std::string Layer = "L" + std::to_string(I % 5);
    const double X = I * 3.0;
    W.Line("", Layer, X, 0, X + 2, 1);
    W.G(0, "LWPOLYLINE").G(8, Layer).G(90, "3").G(70, "0");
    W.G(10, std::to_string(X)).G(20, "5").G(10, std::to_string(X + 1)).G(20, "6").G(42, "0.5");
    W.G(10, std::to_string(X + 2)).G(20, "5");
    W.G(0, "ARC").G(8, Layer).G(10, std::to_string(X)).G(20, "10").G(30, "0").G(40, "1").G(50, "0").G(51, "90");
    W.G(0, "TEXT").G(8, Layer).G(10, std::to_string(X)).G(20, "12").G(30, "0").G(40, "0.5").G(1, "P" + std::to_string(I));
    W.G(0, "INSERT").G(8, Layer).G(2, "MARK").G(10, std::to_string(X)).G(20, "15").G(30, "0");
    if (I % 50 == 0) {
      W.G(0, "HATCH").G(8, Layer).G(10, "0").G(20, "0").G(30, "0").G(2, "SOLID").G(70, "1").G(71, "0");
      W.G(91, "1").G(92, "2").G(72, "0").G(73, "1").G(93, "4");
      W.G(10, std::to_string(X)).G(20, "20").G(10, std::to_string(X + 2)).G(20, "20");
      W.G(10, std::to_string(X + 2)).G(20, "22").G(10, std::to_string(X)).G(20, "22");
      W.G(97, "0").G(75, "0").G(76, "1").G(98, "0");
    }
  }
  return W.EndSection().Eof().Text();
}

struct TLimit {
  explicit TLimit(size_t Bytes) {
    BaseBytes = LiveBytes.load();
    LimitBytes = Bytes;
    LimitedThread = true;
  }
  ~TLimit() {
    LimitedThread = false;
    LimitBytes = 0;
  }
};

}  // namespace

// Under a limit at a share of what the load needs, the load ends in an error
// that names the file, and what it took is given back; with room it loads
// the same drawing again. Before, the load's cleanup allocated while the
// error unwound and the program ended.
TEST(DxfOutOfMemory, ALoadThatRunsOutNamesTheFileAndGivesTheMemoryBack) {
  const std::string Path = TestTempFolder("out_of_memory") + "/plan.dxf";
  {
    std::ofstream Out(Path, std::ios::binary);
    Out << PlanText(1500);
  }
  RegisterDXFImageClass();
  struct TWay {
    const char* Name;
    void (*Load)(const std::string& Path);
    Integer (*Count)(const std::string& Path);
  };
  const TWay Ways[] = {
      {"picture",
       [](const std::string& P) {
         TcdDXFImage Image;
         Image.LoadFromFile(P);
       },
       [](const std::string& P) {
         TcdDXFImage Image;
         Image.LoadFromFile(P);
         return Image.Converter()->ModelLayout()->Block()->CountChildEntities();
       }},
      {"whole load",
       [](const std::string& P) {
         TcdDXFConverter C;
         LoadDxfFile(C, P);
       },
       [](const std::string& P) {
         TcdDXFConverter C;
         LoadDxfFile(C, P);
         return C.ModelLayout()->Block()->CountChildEntities();
       }},
  };
  for (const TWay& Way : Ways) {
    SCOPED_TRACE(Way.Name);
    const Integer Expected = Way.Count(Path);
    ASSERT_GT(Expected, 7000);
    const size_t Before = LiveBytes.load();
    PeakBytes = Before;
    Way.Load(Path);
    const size_t Need = PeakBytes.load() - Before;
    ASSERT_GT(Need, size_t(1) << 20);
    for (const int Percent : {2, 10, 25, 40, 60, 80, 95}) {
      SCOPED_TRACE(Percent);
      const size_t Start = LiveBytes.load();
      std::string Message;
      try {
        TLimit Limit(Start + Need * Percent / 100);
        Way.Load(Path);
      } catch (const EOutOfMemory& E) {
        Message = E.Message();
      } catch (const Exception& E) {
        Message = "other error: " + E.Message();
      } catch (const std::exception& E) {
        Message = std::string("other error: ") + E.what();
      }
      EXPECT_NE(Message.find("Not enough memory to read \"" + Path + "\""), std::string::npos) << Message;
      // A few small blocks may stay (caches of names, a block let go of
      // rather than freed), never the drawing.
      EXPECT_LT(LiveBytes.load(), Start + Need / 20);
    }
    EXPECT_EQ(Way.Count(Path), Expected);
  }
}
