// Metafiles of a few hundred bytes whose curves reach far beyond the window
// they are shown in: each must cost what it shows, as its twin does.
#include "platform/graphics/Metafile.h"

#include "GdiTestSupport.h"
#include "tests/support/CpuTime.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/WorkCost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A metafile's bytes written record by record: the header of a picture
// FrameRight hundredths of a millimetre wide and FrameBottom tall on a 1920 x 1080
// reference device of 508 x 286 mm, a solid pen a pixel wide and a hatched
// brush.
class TEmfBytes {
public:
  explicit TEmfBytes(Integer FrameBottom, Integer FrameRight = 1000) {
    Put({1, 88, 0, 0, 0, 0, 0, 0, FrameRight, FrameBottom, 0x464D4520, 0x10000, 0, 0, 3, 0, 0, 0, 1920, 1080, 508, 286});
    Add(38, {1, 0, 0, 0, 0x0000FF});  // a solid red pen, a pixel wide
    Add(37, {1});
    Add(39, {2, 2, 0x00A000, 5});  // a green hatched brush
    Add(37, {2});
  }
  void Add(Integer Type, const std::vector<Integer>& Values) {
    Put({Type, static_cast<Integer>(8 + 4 * Values.size())});
    Put(Values);
    ++FRecords;
  }
  std::vector<Byte> Finish() {
    Add(14, {0, 16, 20});
    Set(48, static_cast<Cardinal>(FBytes.size()));
    Set(52, FRecords + 1);
    return FBytes;
  }

private:
  void Put(const std::vector<Integer>& Values) {
    for (Integer V : Values)
      for (int K = 0; K < 4; ++K) FBytes.push_back(static_cast<Byte>(static_cast<Cardinal>(V) >> (8 * K)));
  }
  void Set(size_t At, Cardinal V) {
    for (int K = 0; K < 4; ++K) FBytes[At + K] = static_cast<Byte>(V >> (8 * K));
  }
  std::vector<Byte> FBytes;
  Cardinal FRecords = 0;
};

// The pixels a metafile paints over the map's window, played as the map
// plays its background: stretched over 1920 x 1080 pixels.
struct TShown {
  std::vector<bool> Ink;
  long Inked = 0;
};

constexpr Integer ShownWidth = 1920, ShownHeight = 1080;

void Play(TTestSurface& S, HENHMETAFILE Mf) { PlayEnhMetaFile(S.Dc, Mf, {0, 0, ShownWidth, ShownHeight}); }

TShown Shown(HENHMETAFILE Mf) {
  TTestSurface S(ShownWidth, ShownHeight);
  Play(S, Mf);
  TShown Out;
  const size_t Pixels = static_cast<size_t>(ShownWidth) * ShownHeight;
  BITMAPINFO Info;
  Info.bmiHeader.biWidth = ShownWidth;
  Info.bmiHeader.biHeight = -ShownHeight;
  Info.bmiHeader.biBitCount = 32;
  std::vector<Byte> Bits(Pixels * 4);
  EXPECT_EQ(GetDIBits(S.Dc, S.Bitmap, 0, ShownHeight, Bits.data(), Info, DIB_RGB_COLORS), ShownHeight);
  Out.Ink.resize(Pixels);
  for (size_t I = 0; I < Pixels; ++I)
    if (Bits[4 * I] != 255 || Bits[4 * I + 1] != 255 || Bits[4 * I + 2] != 255) {
      Out.Ink[I] = true;
      ++Out.Inked;
    }
  return Out;
}

// The pixels A inks with none inked by B at most a pixel away.
long InkedAPixelOff(const TShown& A, const TShown& B) {
  long Off = 0;
  for (Integer Y = 0; Y < ShownHeight; ++Y)
    for (Integer X = 0; X < ShownWidth; ++X) {
      if (!A.Ink[static_cast<size_t>(Y) * ShownWidth + X]) continue;
      bool Near = false;
      for (Integer Dy = -1; Dy <= 1 && !Near; ++Dy)
        for (Integer Dx = -1; Dx <= 1 && !Near; ++Dx) {
          const Integer Px = X + Dx, Py = Y + Dy;
          Near = Px >= 0 && Py >= 0 && Px < ShownWidth && Py < ShownHeight &&
                 B.Ink[static_cast<size_t>(Py) * ShownWidth + Px];
        }
      Off += !Near;
    }
  return Off;
}

HENHMETAFILE Loaded(const std::vector<Byte>& Bytes) {
  return SetEnhMetaFileBits(static_cast<Cardinal>(Bytes.size()), Bytes.data());
}

// Twins are drawn in units K times as large: the picture's frame is K times
// less tall (837 pixels, against 54,853,632), and so are the boxes.
constexpr Integer K = 65536;
constexpr Integer TwinFrame = 715 * 31;  // 0.01 mm: 837 reference pixels exactly

// Ten records of a curve whose box is 32256 K units tall (some 2^31) in a
// picture as tall as the (38 x 54 million pixels), or the same in
// units K times as large (Unit K): on the window both are one shape, the top
// of an ellipse 42,000 pixels tall, 1,500 wide.
std::vector<Byte> TallCurves(Integer Type, Integer Unit) {
  TEmfBytes E(TwinFrame * (K / Unit));
  const Integer Tall = 32256 * (K / Unit);
  for (int I = 0; I < 10; ++I) {
    if (Type == 42) E.Add(Type, {0, Tall, 30, 0});
    else if (Type == 44) E.Add(Type, {0, Tall, 30, 0, 20, Tall / 2});
    else E.Add(Type, {0, Tall, 30, 0, 30, 0, 0, 0});
  }
  return E.Finish();
}

// 10^4 Bezier pieces far below the window (some 20,000 to 40,000 pixels
// down), each drawn as 2,000 steps, or the polyline of their points: in a
// path filled and stroked, or drawn.
std::vector<Byte> BeziersBelow(bool Curves, bool Path) {
  TEmfBytes E(TwinFrame * K);
  std::vector<Integer> Values{0, 0, 30, 2147483647};
  const Integer Pieces = 10000;
  Values.push_back(1 + 3 * Pieces);
  Values.insert(Values.end(), {15, 1100000000});
  for (Integer I = 0; I < Pieces; ++I)
    Values.insert(Values.end(), {0, 1500000000, 30, 2000000000, 15 + I % 2, 1100000000});
  if (Path) E.Add(59, {});
  E.Add(Curves ? 2 : 4, Values);
  if (Path) {
    E.Add(60, {});
    E.Add(63, {0, 0, 30, 2147483647});
  }
  return E.Finish();
}

// 10^4 whole ellipses of radius Radius some 20,000 pixels above the
// window, the picture shown at a pixel a unit: pies (a fill and its
// outline), or ellipses under a world transform that turns them a little.
std::vector<Byte> EllipsesAbove(Integer Radius, bool Turned) {
  TEmfBytes E(28600, 50800);
  if (Turned) {
    const float Turn[6] = {0.96f, 0.28f, -0.28f, 0.96f, 0, 0};
    std::vector<Integer> Values(6);
    std::memcpy(Values.data(), Turn, sizeof Turn);
    E.Add(35, Values);
  }
  for (Integer I = 0; I < 10000; ++I) {
    const Integer X = I % 1920, Y = -20000;
    if (Turned) E.Add(42, {X - Radius, Y - Radius, X + Radius, Y + Radius});
    else E.Add(47, {X - Radius, Y - Radius, X + Radius, Y + Radius, X + Radius, Y, X + Radius, Y});
  }
  return E.Finish();
}

std::vector<Byte> FindingBytes(const char* Name) {
  HENHMETAFILE Mf = GetEnhMetaFile(std::string(SURVEY_TEST_DATA) + "/graphics/" + Name);
  std::vector<Byte> B;
  if (!Mf) return B;
  B.resize(GetEnhMetaFileBits(Mf, 0, nullptr));
  GetEnhMetaFileBits(Mf, static_cast<Cardinal>(B.size()), B.data());
  DeleteEnhMetaFile(Mf);
  return B;
}

// The tall pie of the fuzz finding (the record at offset 484, 40 bytes)
// ten times over, in the finding's picture.
std::vector<Byte> TenPies(std::vector<Byte> B) {
  if (B.size() != 680) return {};
  const std::vector<Byte> Pie(B.begin() + 484, B.begin() + 524);
  B.insert(B.begin() + 524, 9 * Pie.size(), 0);
  for (size_t I = 1; I < 10; ++I) std::copy(Pie.begin(), Pie.end(), B.begin() + 484 + 40 * I);
  auto Set = [&](size_t At, Cardinal V) {
    for (int N = 0; N < 4; ++N) B[At + N] = static_cast<Byte>(V >> (8 * N));
  };
  Set(48, static_cast<Cardinal>(B.size()));
  Set(52, 19 + 9);
  return B;
}

}  // namespace

// CHORD and PIE records whose box is 2^31 units tall, in a picture 38 x 54
// million pixels shown in the window, took 6-13 s and 343 MB for one record,
// past a minute for ten: the arc was flattened as if the ellipse were as
// large on the window in both directions (the mean of the picture's two
// scales, which differ 2,500-fold), in steps of a thousandth of a pixel.
// And every ellipse some thousands of pixels across took 20,000 points
// wherever it lay (10^4 of them off the window, 37-45 s), every Bezier
// piece 2,000 (10^4 of them, 6 s). The arcs, chords, pies and ellipses (and
// the Bezier pieces) are flattened by what can be seen: each costs what its
// twin costs (five runs each, in turns), played and converted to the 16-bit
// form, and paints the same pixels. The twins: the same shapes in ordinary
// units; for the two findings and the pie ten times over, ten chords in
// ordinary units; for curves off the window, as many small ones (or the
// polyline of their points).
TEST(MetafileHostileSizes, CurvesOfAHugeBoxCostWhatTheyShow) {
  struct TCase {
    std::string Name;
    std::vector<Byte> Hostile, Twin;
    bool SamePicture;
  };
  const std::vector<Byte> ChordTwin = TallCurves(46, K);
  const std::vector<Byte> PieFinding = FindingBytes("pie-box-2e31-tall-fuzz.emf");
  const std::vector<TCase> Cases = {
      {"chords", TallCurves(46, 1), ChordTwin, true},
      {"pies", TallCurves(47, 1), TallCurves(47, K), true},
      {"arcs", TallCurves(45, 1), TallCurves(45, K), true},
      {"arcs from the current position", TallCurves(55, 1), TallCurves(55, K), true},
      {"ellipses", TallCurves(42, 1), TallCurves(42, K), true},
      {"rounded rectangles", TallCurves(44, 1), TallCurves(44, K), true},
      // Nothing of these shows; the twins are as many small ones.
      {"pies above the window", EllipsesAbove(4000, false), EllipsesAbove(10, false), false},
      {"turned ellipses above the window", EllipsesAbove(4000, true), EllipsesAbove(10, true), false},
      {"Bezier pieces", BeziersBelow(true, false), BeziersBelow(false, false), false},
      {"a path of Bezier pieces", BeziersBelow(true, true), BeziersBelow(false, true), false},
      {"chord-box-2e31-tall.emf", FindingBytes("chord-box-2e31-tall.emf"), ChordTwin, false},
      {"pie-box-2e31-tall-fuzz.emf", PieFinding, ChordTwin, false},
      {"its pie ten times", TenPies(PieFinding), ChordTwin, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    HENHMETAFILE Hostile = Loaded(C.Hostile), Twin = Loaded(C.Twin);
    ASSERT_NE(Hostile, nullptr);
    ASSERT_NE(Twin, nullptr);
    TTestSurface S(ShownWidth, ShownHeight);
    // A few plays a run, as the window repaints (one takes milliseconds),
    // and the picture's 16-bit form, which plays it on a DC without pixels.
    size_t Converted[2] = {0, 0};
    const std::vector<TWorkCost> Costs = WorkCostsInTurns({[&] {
                                                            for (int I = 0; I < 5; ++I) Play(S, Hostile);
                                                            Converted[0] = EnhMetaFileToPlaceableWmf(Hostile).size();
                                                          },
                                                          [&] {
                                                            for (int I = 0; I < 5; ++I) Play(S, Twin);
                                                            Converted[1] = EnhMetaFileToPlaceableWmf(Twin).size();
                                                          }});
    const TWorkCost &Cost = Costs[0], &TwinCost = Costs[1];
    EXPECT_GE(Converted[0], 40U);
    EXPECT_GE(Converted[1], 40U);
    EXPECT_LE(TimesAsLong(Cost, TwinCost), 2 * SanitizerRatioFactor) << "the twin's: " << TwinCost.Seconds << " s";
    if (Cost.Growth >= 0 && TwinCost.Growth >= 0) {
      // Beside the picture's own 8 MB.
      EXPECT_LE(Cost.Growth, 2 * TwinCost.Growth + (8L << 20)) << "the twin's: " << TwinCost.Growth << " bytes";
    }
    if (C.SamePicture) {
      const TShown A = Shown(Hostile), B = Shown(Twin);
      EXPECT_GT(B.Inked, 200);
      EXPECT_LE(InkedAPixelOff(A, B), B.Inked / 100) << "inked where the twin is not";
      EXPECT_LE(InkedAPixelOff(B, A), B.Inked / 100) << "the twin's ink left out";
    }
    DeleteEnhMetaFile(Hostile);
    DeleteEnhMetaFile(Twin);
  }
}
