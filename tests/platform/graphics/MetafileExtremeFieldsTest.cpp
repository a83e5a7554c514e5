// Every 32-bit field of the records the player reads, set in turn to the
// ends of its range: the file is refused or plays, onto pixels and into a
// recording played back, but never ends the program (the sanitizer build
// reports any overflow or read past an array these values cause).
#include "platform/graphics/Metafile.h"

#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bits of a float, as a record field.
Integer FloatField(float V) {
  Integer I;
  static_assert(sizeof I == sizeof V);
  std::memcpy(&I, &V, sizeof I);
  return I;
}

struct TRecordTemplate {
  const char* What;
  Integer Type;
  std::vector<Integer> Fields;  // after the type and the size
};

// A 2 x 2 24-bit DIB's header (10 fields) and rows (4 fields).
std::vector<Integer> TwoByTwoDib() { return {40, 2, 2, 1 | (24 << 16), 0, 0, 0, 0, 0, 0, 0x11223344, 0x55660000, 0x11223344, 0x55660000}; }

std::vector<Integer> Joined(std::vector<Integer> A, const std::vector<Integer>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// A rectangle region of one rectangle (48 bytes).
const std::vector<Integer> OneRectRegion = {32, 1, 1, 16, 2, 2, 30, 30, 2, 2, 30, 30};

std::vector<TRecordTemplate> RecordTemplates() {
  const Integer Bits = FloatField(0), Ninety = FloatField(90), One = FloatField(1);
  return {
      {"polyline", 4, {0, 0, 20, 20, 3, 0, 0, 20, 20, 30, 0}},
      {"polygon", 3, {0, 0, 20, 20, 3, 0, 0, 20, 20, 30, 0}},
      {"polybezier", 2, {0, 0, 20, 20, 4, 0, 0, 20, 20, 30, 0, 5, 5}},
      {"polylineto", 6, {0, 0, 20, 20, 2, 20, 20, 30, 0}},
      {"polygon16", 86, {0, 0, 20, 20, 3, 0, 20 | (20 << 16), 30}},
      {"polypolyline", 7, {0, 0, 20, 20, 2, 4, 2, 2, 0, 0, 20, 20, 30, 0, 5, 5}},
      {"polypolygon16", 91, {0, 0, 20, 20, 2, 6, 3, 3, 0, 20 | (20 << 16), 30, 5, 6 | (6 << 16), 40}},
      {"polydraw", 56, {0, 0, 20, 20, 4, 0, 0, 20, 20, 30, 0, 5, 5, 0x03020206}},
      {"rectangle", 43, {2, 2, 30, 30}},
      {"ellipse", 42, {2, 2, 30, 30}},
      {"round rectangle", 44, {2, 2, 30, 30, 6, 6}},
      {"arc", 45, {2, 2, 30, 30, 0, 15, 30, 15}},
      {"chord", 46, {2, 2, 30, 30, 0, 15, 30, 15}},
      {"pie", 47, {2, 2, 30, 30, 0, 15, 30, 15}},
      {"arc to", 55, {2, 2, 30, 30, 0, 15, 30, 15}},
      {"angle arc", 41, {15, 15, 10, Bits, Ninety}},
      {"line to", 54, {30, 30}},
      {"move to", 27, {30, 30}},
      {"pixel", 15, {5, 5, 0xFF}},
      {"flood fill", 53, {5, 5, 0, 1}},
      {"offset clip", 26, {5, 5}},
      {"intersect clip", 30, {2, 2, 30, 30}},
      {"exclude clip", 29, {2, 2, 30, 30}},
      {"brush origin", 13, {5, 5}},
      {"window origin", 10, {5, 5}},
      {"viewport origin", 12, {5, 5}},
      {"window extent", 9, {5, 5}},
      {"viewport extent", 11, {5, 5}},
      {"scale window extent", 32, {1, 2, 3, 4}},
      {"scale viewport extent", 31, {1, 2, 3, 4}},
      {"map mode", 17, {8}},
      {"restore state", 34, {-1}},
      {"world transform", 36, {One, 0, 0, One, FloatField(5), FloatField(5), 2}},
      {"pen", 38, {3, 0, 2, 0, 0xFF}},
      {"styled pen", 95, {3, 0, 0, 0, 0, 0x10000 | 7, 2, 0, 0xFF, 0, 2, 3, 4}},
      {"brush", 39, {3, 0, 0xFF, 0}},
      {"font", 82, Joined({3, 12, 6, 450, 450, 400, 0, 0}, std::vector<Integer>(16, 0x00410041))},
      {"text", 84, {0, 0, 20, 20, 1, One, One, 5, 5, 2, 76, 4, 0, 0, 30, 30, 80, 0x00420041, 7, 8}},
      {"small text", 108, {5, 5, 2, 0x300, 1, One, One, 0x4241}},
      {"bit blit of the brush", 76,
       {0, 0, 20, 20, 2, 2, 20, 20, 0xF00021, 0, 0, One, 0, 0, One, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"bit blit", 76,
       Joined({0, 0, 20, 20, 2, 2, 2, 2, 0xCC0020, 0, 0, One, 0, 0, One, 0, 0, 0, 0, 100, 40, 140, 16}, TwoByTwoDib())},
      {"stretch blit", 77,
       Joined({0, 0, 20, 20, 2, 2, 20, 20, 0xCC0020, 0, 0, One, 0, 0, One, 0, 0, 0, 0, 108, 40, 148, 16, 2, 2},
            TwoByTwoDib())},
      {"alpha blend", 114,
       Joined({0, 0, 20, 20, 2, 2, 20, 20, 0x00FF0000, 0, 0, One, 0, 0, One, 0, 0, 0, 0, 108, 40, 148, 16, 2, 2},
            TwoByTwoDib())},
      {"transparent blit", 116,
       Joined({0, 0, 20, 20, 2, 2, 20, 20, 0, 0, 0, One, 0, 0, One, 0, 0, 0, 0, 108, 40, 148, 16, 2, 2}, TwoByTwoDib())},
      {"mask blit", 78,
       Joined(Joined({0, 0, 20, 20, 2, 2, 2, 2, 0xCC0020, 0, 0, One, 0, 0, One, 0, 0, 0, 0, 128, 40, 168, 16, 0, 0, 0,
                  184, 40, 224, 16},
                 TwoByTwoDib()),
            TwoByTwoDib())},
      {"stretch DIB", 81, Joined({0, 0, 20, 20, 2, 2, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xCC0020, 20, 20}, TwoByTwoDib())},
      {"DIB to device", 80, Joined({0, 0, 20, 20, 2, 2, 0, 0, 2, 2, 76, 40, 116, 16, 0, 0, 2}, TwoByTwoDib())},
      {"pattern brush", 94, Joined({3, 0, 32, 40, 72, 16}, TwoByTwoDib())},
      {"gradient", 118, {0, 0, 20, 20, 2, 1, 0, 2, 2, 0xFF00, 0, 30, 30, 0xFF, 0, 0, 1}},
      {"fill region", 71, Joined({0, 0, 20, 20, 48, 2}, OneRectRegion)},
      {"frame region", 72, Joined({0, 0, 20, 20, 48, 2, 2, 2}, OneRectRegion)},
      {"clip region", 75, Joined({48, 1}, OneRectRegion)},
      {"comment", 70, {8, 0x12345678, 0}},
  };
}

// A metafile of a picture 20 x 20 pixels on a 1920 x 1080 reference device
// of 508 x 286 mm: a pen and a brush selected, a saved state, the
// anisotropic mode and a clip, the template's record, then text, a line and
// a rectangle drawn with whatever the record left selected.
std::vector<Byte> MetafileAround(const TRecordTemplate& T, size_t Field, Integer Value) {
  std::vector<Byte> B;
  Cardinal Records = 0;
  auto Put = [&](Integer V) {
    for (int K = 0; K < 4; ++K) B.push_back(static_cast<Byte>(static_cast<Cardinal>(V) >> (8 * K)));
  };
  auto Add = [&](Integer Type, const std::vector<Integer>& Values) {
    Put(Type);
    Put(static_cast<Integer>(8 + 4 * Values.size()));
    for (Integer V : Values) Put(V);
    ++Records;
  };
  for (Integer V : {1, 88, 0, 0, 20, 20, 0, 0, 529, 529, 0x464D4520, 0x10000, 0, 0, 4, 0, 0, 0, 1920, 1080, 508, 286})
    Put(V);
  ++Records;
  Add(38, {1, 0, 1, 0, 0xFF});
  Add(37, {1});
  Add(39, {2, 0, 0xA000, 0});
  Add(37, {2});
  Add(33, {});  // a state to restore
  Add(17, {8});  // the extents' records need the anisotropic mode
  Add(30, {-100, -100, 100, 100});  // a clip for the clip records to move and cut
  std::vector<Integer> Fields = T.Fields;
  Fields[Field] = Value;
  Add(T.Type, Fields);
  Add(37, {3});
  Add(84, {0, 0, 20, 20, 1, FloatField(1), FloatField(1), 5, 5, 2, 76, 0, 0, 0, 30, 30, 0, 0x00420041});
  Add(4, {0, 0, 20, 20, 2, 0, 0, 30, 30});
  Add(43, {4, 4, 16, 16});
  Add(14, {0, 16, 20});
  for (int K = 0; K < 4; ++K) {
    B[48 + K] = static_cast<Byte>(B.size() >> (8 * K));
    B[52 + K] = static_cast<Byte>(Records >> (8 * K));
  }
  return B;
}

}  // namespace

TEST(MetafileExtremeFields, EveryFieldAtTheEndsOfItsRangePlaysOrIsRefused) {
  // The integers' ends, and where a field holds a float, its largest and
  // its infinities (a NaN is among the integers' bits).
  const Integer Extremes[] = {INT_MIN, INT_MIN + 1, INT_MAX, -1, -32768, 32767, 32768, 65535,
                              FloatField(3.4e38f), FloatField(INFINITY), FloatField(-INFINITY)};
  long Played = 0;
  for (const TRecordTemplate& T : RecordTemplates()) {
    // The template itself plays.
    {
      const std::vector<Byte> B = MetafileAround(T, 0, T.Fields[0]);
      HENHMETAFILE Mf = SetEnhMetaFileBits(static_cast<Cardinal>(B.size()), B.data());
      ASSERT_NE(Mf, nullptr) << T.What;
      DeleteEnhMetaFile(Mf);
    }
    for (size_t Field = 0; Field < T.Fields.size(); ++Field)
      for (Integer V : Extremes) {
        SCOPED_TRACE(std::string(T.What) + ", field " + std::to_string(Field) + " = " + std::to_string(V));
        const std::vector<Byte> B = MetafileAround(T, Field, V);
        HENHMETAFILE Mf = SetEnhMetaFileBits(static_cast<Cardinal>(B.size()), B.data());
        if (!Mf) continue;
        ++Played;
        // At twice its size and at its own, where blits copy rows as they are.
        TTestSurface S(40, 40);
        PlayEnhMetaFile(S.Dc, Mf, {0, 0, 40, 40});
        PlayEnhMetaFile(S.Dc, Mf, {0, 0, 20, 20});
        // Into a recording, and that recording back onto pixels: the map
        // records its background this way.
        const TRect Frame{0, 0, 1000, 1000};
        HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
        PlayEnhMetaFile(Rec, Mf, {0, 0, 40, 40});
        HENHMETAFILE Again = CloseEnhMetaFile(Rec);
        if (Again) {
          PlayEnhMetaFile(S.Dc, Again, {0, 0, 40, 40});
          DeleteEnhMetaFile(Again);
        }
        DeleteEnhMetaFile(Mf);
      }
  }
  EXPECT_GT(Played, 1000);
}
