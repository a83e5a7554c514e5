#pragma once
// The DWG fuzz targets' step: the input (for the paged and release-12
// targets with its version tag set to the target's own, so that every input
// reaches the reader under test) read into a new drawing with the model's
// finishing, then by the drawing picture painted into 16 x 16 pixels. The
// memory one input takes is a bounded multiple of its size, never what a
// size in it says.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/picture/DWGImage.h"
#include "fuzz/FuzzAllocations.h"
#include "fuzz/FuzzCadPicture.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline void FuzzDwgRun(const uint8_t* Data, size_t Size) {
  TMemoryStream Stream;
  if (Size) Stream.WriteBuffer(Data, static_cast<Int64>(Size));
  Stream.SetPosition(0);
  TcdDWGConverter Converter;
  try {
    LoadDwgStream(Converter, &Stream, "fuzz.dwg");
  } catch (const Exception&) {
    // Damaged files are refused with a message; what was read stays valid.
  }
  // Whatever was read can be visited.
  Converter.IterateEntities(nullptr, [](TcdDXFEntity*) { return true; }, nullptr);
}

// The input as it stands: read, its peak memory checked, then painted.
inline int FuzzDwgInput(const uint8_t* Data, size_t Size) {
  const size_t Peak = FuzzAllocations::PeakOf([&] { FuzzDwgRun(Data, Size); });
  // Sections of at most 256 bytes per file byte, their rebuilt file, the
  // object map and a model object per pair (two pairs may name one object).
  if (Peak > 1024 * Size + (16u << 20)) __builtin_trap();
  TcdDWGImage Picture;
  FuzzReadAndPaint(Picture, Data, Size);
  return 0;
}

// Tag: the six characters every input gets (Keep: an input that already
// starts with it, or with "AC100" for the release-12 target, keeps its own).
inline int FuzzDwgFile(const uint8_t* Data, size_t Size, const char* Tag, bool KeepOlder = false) {
  if (Size > (1u << 20)) return 0;
  std::vector<uint8_t> File(Data, Data + Size);
  if (File.size() >= 6 && !(KeepOlder && std::memcmp(File.data(), "AC100", 5) == 0))
    std::memcpy(File.data(), Tag, 6);
  return FuzzDwgInput(File.data(), File.size());
}
