// Thin polylines gathered and stroked in bands of rows on the workers paint
// the pixels PolyPolyline paints, call after call.
#include "platform/graphics/PolygonFillBatch.h"
#include "tests/platform/graphics/GdiTestSupport.h"

#include <random>
#include <vector>

namespace {

// Draws the same random polylines on two surfaces and expects equal pixels: one surface takes a
// PolyPolyline call per set, the other goes through a TPolylineStrokeBatch. WanderingSets makes
// the sets, and PrepareStrokeSurface gives both surfaces the same scale and clip. Both get the
// same pen and raster operation before each set. When the batch refuses a set, the test draws it
// itself. Counts splits Points into consecutive polylines.
struct TStrokeSet {
  std::vector<TPoint> Points;
  std::vector<Integer> Counts;
  COLORREF Color;
  Integer Rop;
};

// Sets of wandering polylines over (and beyond) a W x H picture, in Units
// units a pixel.
std::vector<TStrokeSet> WanderingSets(Integer W, Integer H, Integer Units) {
  // The fixed seed repeats the same sets on each run. With W = 240 and Units = 16, X starts
  // between -320 and 4160, up to 20 pixels outside either edge.
  std::mt19937 Random(5);
  std::uniform_int_distribution<Integer> X(-20 * Units, (W + 20) * Units), Y(-20 * Units, (H + 20) * Units);
  std::uniform_int_distribution<Integer> Step(-6 * Units, 6 * Units), Size(2, 40);
  const COLORREF Colors[] = {Red, Blue, Green, 0x808080};
  std::vector<TStrokeSet> Sets;
  for (int S = 0; S < 4; ++S) {
    // The third set is XORed, so a pixel stroked twice, or out of turn with the copying sets,
    // would change colour.
    TStrokeSet Set{{}, {}, Colors[S], S == 2 ? R2_XORPEN : R2_COPYPEN};
    for (int L = 0; L < 1500; ++L) {
      const Integer N = Size(Random);
      TPoint P{X(Random), Y(Random)};
      for (Integer I = 0; I < N; ++I) {
        Set.Points.push_back(P);
        P = {P.X + Step(Random), P.Y + Step(Random)};
      }
      Set.Counts.push_back(N);
    }
    Sets.push_back(std::move(Set));
  }
  return Sets;
}

void PrepareStrokeSurface(TTestSurface& S, Integer Units, const std::vector<TRect>& Clip) {
  if (Units > 1) {
    // SetWorldTransform fails unless the DC is in advanced mode.
    SetGraphicsMode(S.Dc, GM_ADVANCED);
    XFORM Scale{};
    Scale.eM11 = Scale.eM22 = static_cast<Single>(1.0 / Units);
    SetWorldTransform(S.Dc, Scale);
  }
  if (!Clip.empty()) {
    HRGN All = CreateRectRgn(0, 0, 0, 0);
    for (const TRect& R : Clip) {
      HRGN Part = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
      CombineRgn(All, All, Part, RGN_OR);
      DeleteObject(Part);
    }
    // The clip is in device pixels, so the scale leaves it alone; the DC keeps a copy, so All can
    // be deleted.
    SelectClipRgn(S.Dc, All);
    DeleteObject(All);
  }
}

TEST(PolylineStrokeBatch, StrokesThePixelsOfOneCallAfterAnother) {
  const Integer W = 240, H = 200;
  const struct {
    const char* Name;
    Integer Units;
    std::vector<TRect> Clip;
    bool Gathered;
  } Cases[] = {
      {"pixels", 1, {}, true},
      {"sixteen units a pixel", 16, {}, true},
      {"clipped to a rectangle", 16, {{13, 7, 201, 170}}, true},
      {"clipped to two rectangles (drawn by the caller)", 1, {{0, 0, 90, 80}, {120, 100, 230, 190}}, false},
  };
  for (const auto& Case : Cases) {
    const std::vector<TStrokeSet> Sets = WanderingSets(W, H, Case.Units);
    TTestSurface OneByOne(W, H), Together(W, H);
    PrepareStrokeSurface(OneByOne, Case.Units, Case.Clip);
    PrepareStrokeSurface(Together, Case.Units, Case.Clip);
    {
      // The inner block ends the batch's life before any pixel is compared.
      TPolylineStrokeBatch Batch(Together.Dc);
      for (const TStrokeSet& Set : Sets) {
        for (TTestSurface* S : {&OneByOne, &Together}) {
          // Width 0 gives a one-pixel line whatever the scale.
          HPEN Pen = CreatePen(PS_SOLID, 0, Set.Color);
          DeleteObject(SelectObject(S->Dc, Pen));
          SetROP2(S->Dc, Set.Rop);
        }
        PolyPolyline(OneByOne.Dc, Set.Points.data(), Set.Counts.data(), static_cast<Integer>(Set.Counts.size()));
        const bool Gathered =
            Batch.Add(Set.Points.data(), Set.Counts.data(), static_cast<Integer>(Set.Counts.size()));
        EXPECT_EQ(Gathered, Case.Gathered) << Case.Name;
        // Drawing a refused set at once keeps the sets in order.
        if (!Gathered)
          PolyPolyline(Together.Dc, Set.Points.data(), Set.Counts.data(), static_cast<Integer>(Set.Counts.size()));
      }
    }
    Integer Inked = 0, Differ = 0;
    for (Integer Y = 0; Y < H; ++Y)
      for (Integer X = 0; X < W; ++X) {
        Inked += OneByOne.At(X, Y) != White;
        Differ += OneByOne.At(X, Y) != Together.At(X, Y);
      }
    // At least 12001 of the 48000 pixels must be inked, so two blank pictures cannot pass as
    // equal.
    EXPECT_GT(Inked, W * H / 4) << Case.Name;
    EXPECT_EQ(Differ, 0) << Case.Name;
  }
}

}  // namespace
