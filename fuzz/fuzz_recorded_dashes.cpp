// libFuzzer target: the dashes a metafile's comment gives the polyline (or
// the pieces) after it, or the band of arcs before whose fill it stands, as
// this program's player draws them. The comment comes with the file: whatever its bytes
// and the points, the drawing must end, and draw nothing for a comment that
// is not sound.
//
// Input: a byte of the transform's scale (2^(byte / 16 - 4) device pixels a
// unit), a byte of the point count (mod 64; its top two bits set: pieces
// each dashed on its own, a mesh's edges; its top bit alone: a band's
// comment, else its next bit: a hatch's pieces), that many points of two 16-bit coordinates, then the comment's
// data after its tag. Little-endian, as the seeds in
// fuzz/corpus/fuzz_recorded_dashes. A comment that names a pattern of the
// process's table (version 2) finds patterns 1 to 4 there: of two and of
// 64 elements, measured through no metric, a stretch of one direction, a
// turn and shear, and a stretch of a million to one.
#include "cad/picture/RecordedDashes.h"
#include "fuzz/FuzzBitmapDc.h"
#include "platform/graphics/Gdi.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void RegisterPatterns() {
  TcdLines Two, Long;
  Two.AddDashLength(10);
  Two.AddDashLength(-5);
  for (int I = 0; I < 64; ++I) Long.AddDashLength(I % 2 == 0 ? 0.5F : -0.25F);
  RecordedPatternNumber(Two, 1, {});
  RecordedPatternNumber(Long, 1, {1, 0, 0, 30});
  RecordedPatternNumber(Two, 2, {0.6, 0.8, -0.9, 0.4});
  RecordedPatternNumber(Long, 0.5, {1e3, 0, 0, 1e-3});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Registered = (RegisterPatterns(), true);
  (void)Registered;
  if (Size < 2) return 0;
  const Single Scale = static_cast<Single>(std::ldexp(1.0, Data[0] / 16 - 4));
  const size_t Count = Data[1] % 64;
  size_t At = 2;
  std::vector<TPoint> Points;
  for (size_t I = 0; I < Count && At + 4 <= Size; ++I, At += 4)
    Points.push_back({static_cast<int16_t>(Data[At] | (Data[At + 1] << 8)),
                      static_cast<int16_t>(Data[At + 2] | (Data[At + 3] << 8))});
  TFuzzBitmapDc T;
  SetGraphicsMode(T.Dc, GM_ADVANCED);
  XFORM X;
  X.eM11 = Scale;
  X.eM22 = Scale;
  SetWorldTransform(T.Dc, X);
  if ((Data[1] & 0xC0) == 0xC0)
    DrawRecordedPieceLines(T.Dc, Data + At, Size - At, Points.data(), static_cast<Integer>(Points.size()));
  else if (Data[1] & 0x80)
    DrawRecordedBands(T.Dc, Data + At, Size - At, Points.data(), static_cast<Integer>(Points.size()));
  else if (Data[1] & 0x40)
    DrawRecordedHatchLines(T.Dc, Data + At, Size - At, Points.data(), static_cast<Integer>(Points.size()));
  else
    DrawRecordedDashesLine(T.Dc, Data + At, Size - At, Points.data(), static_cast<Integer>(Points.size()));
  return 0;
}
