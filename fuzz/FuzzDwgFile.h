#pragma once
// The DWG fuzz targets' step: the input (for the paged and release-12
// targets with its version tag set to the target's own, so that every input
// reaches the reader under test) read by the drawing picture with the
// model's finishing, as the program reads a drawing, then painted into
// 16 x 16 pixels. The memory one input takes is a bounded multiple of its
// size, never what a size in it says, beside the pattern pieces of its
// hatches, which the model bounds.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/model/fills/CADFills.h"
#include "cad/picture/DWGImage.h"
#include "fuzz/FuzzAllocations.h"
#include "fuzz/FuzzCadPicture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The pattern pieces the model made for the hatches under Entity: their
// points (the room their list took) and the lines of their families. A
// layout shows its block's entities, so these may count twice.
inline void AddHatchPieces(const TcdDXFEntity* Entity, size_t& Points, size_t& Lines, int Depth = 0) {
  if (!Entity || Depth > 16) return;
  if (const auto* Hatch = dynamic_cast<const TcdCADHatch*>(Entity)) {
    // One that keeps none held up to what a hatch keeps while it found out.
    size_t Kept = 0;
    for (const TcdHatchRun& Run : Hatch->HatchRuns) Kept += Run.Pairs.capacity();
    Points += Hatch->PiecesMadeWhenDrawn() ? CADMaxKeptHatchPoints : Kept;
    Lines += static_cast<size_t>(Hatch->FamilyLineCount());
  }
  for (Integer I = 0; I < Entity->CountChildEntities(); ++I)
    AddHatchPieces(Entity->ChildEntityAt(I), Points, Lines, Depth + 1);
}

// The bytes the model's hatch pieces in Drawing may take while they are
// made: while their list grows, its old room and its new one are held at
// once (half as much again as the room it ends with); each family line has
// its crossings' starts.
inline size_t HatchPieceBytes(TcdDXFConverter* Drawing) {
  size_t Points = 0, Lines = 0;
  if (Drawing) AddHatchPieces(Drawing->Sections(), Points, Lines);
  return 2 * sizeof(TCADPoint3D) * Points + 16 * Lines;
}

// The input as it stands: read once by the picture as the program reads a
// drawing, its peak memory checked, then painted.
inline int FuzzDwgInput(const uint8_t* Data, size_t Size) {
  TFuzzBoundedPicture<TcdDWGImage> Picture;
  size_t Hatches = 0;
  const size_t Peak = FuzzAllocations::PeakOf([&] {
    FuzzRead(Picture, Data, Size);
    Hatches = HatchPieceBytes(Picture.Converter());
  });
  // Sections of at most 256 bytes per file byte, their rebuilt file, the
  // object map and a model object per pair (two pairs may name one object),
  // and the hatches' pattern pieces. Those are the model's: as many lines
  // as the boundary's extent holds spacings, up to the model's own limits,
  // whatever the few bytes of a pattern record. A room of 3 m drawn in
  // millimetres with dashed lines 6.35 apart at 45 degrees keeps 14 MB; a
  // 10-unit boundary at a spacing of 1/6000 took 12 MB from a file of
  // 1,892 bytes.
  if (Peak > 1024 * Size + (16u << 20) + Hatches) __builtin_trap();
  FuzzPaint(Picture);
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
