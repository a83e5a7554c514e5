#pragma once
// The drawing fuzz targets' steps: the input read once by a drawing picture,
// as the program reads a drawing (a refused drawing leaves it empty), and
// painted into 16 x 16 pixels. At that size most of a drawing is under a
// pixel (references drawn as their pixel, texts as their box), so that an
// input costs about its reading and the fuzzer runs hundreds of inputs a
// second; the painters' details at larger sizes are the tests' part.
//
// A few bytes can still make a paint long: a wide polyline of a fine
// pattern walks millions of dash pieces whatever the pixels, a grid of
// references places thousands of copies. A paint stops past a bound of the
// entities and points it drew, the way Escape stops an export (EAbort at
// the picture's own stopping points: where an entity starts and between the
// batches of a long one), and keeps what it drew. The bounds pass every
// paint of the seeds but the tests' timing drawings, so that what is cut is
// more of the same, and each input costs milliseconds under the sanitizers.
#include "cad/picture/DXFImage.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t FuzzMaxPaintedEntities = 4096;
inline constexpr size_t FuzzMaxPaintedPoints = 1 << 16;
inline constexpr size_t FuzzMaxPaintSteps = 1;

template <class TPicture>
class TFuzzBoundedPicture : public TPicture {
public:
  // Starts the bounds of a new paint.
  void NewPaint() { FEntities = FPoints = FSteps = 0; }

  void SetupEntityPen(TcdDXFEntity* Entity) override {
    ++FEntities;
    Check();
    TPicture::SetupEntityPen(Entity);
  }
  void EntityStep() override {
    ++FSteps;
    Check();
    TPicture::EntityStep();
  }
  void DrawPointChain(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points, bool Close) override {
    FPoints += Points.size();
    TPicture::DrawPointChain(Entity, Points, Close);
  }
  void DrawSegmentPairs(TcdDXFEntity* Entity, const std::vector<TCADPoint3D>& Points) override {
    FPoints += Points.size();
    TPicture::DrawSegmentPairs(Entity, Points);
  }

private:
  void Check() {
    if (FEntities <= FuzzMaxPaintedEntities && FPoints <= FuzzMaxPaintedPoints && FSteps <= FuzzMaxPaintSteps)
      return;
    throw EAbort("Drawing the picture was cancelled");
  }

  size_t FEntities = 0, FPoints = 0, FSteps = 0;
};

using TFuzzDXFPicture = TFuzzBoundedPicture<TcdDXFImage>;

template <class TPicture>
void FuzzPaintBounded(TFuzzBoundedPicture<TPicture>& Picture, TCanvas* Canvas, const TRect& Rect) {
  Picture.NewPaint();
  try {
    Picture.PaintInRect(Canvas, Rect);
  } catch (const EAbort&) {
    // Past the bound: what was drawn stays.
  }
}

// The input read by the picture as the program reads a drawing.
template <class TPicture>
void FuzzRead(TFuzzBoundedPicture<TPicture>& Picture, const uint8_t* Data, size_t Size) {
  RegisterDXFImageClass();
  try {
    TMemoryStream Stream;
    if (Size > 0) Stream.WriteBuffer(Data, static_cast<Int64>(Size));
    Stream.SetPosition(0);
    Picture.ReadPictureStream(&Stream);
  } catch (const Exception&) {
    // A refused drawing leaves the picture empty; it still paints.
  }
  // Whatever was read can be visited.
  if (TcdDXFConverter* Drawing = Picture.Converter())
    Drawing->IterateEntities(nullptr, [](TcdDXFEntity*) { return true; }, nullptr);
}

// Painted into 16 x 16 pixels, with its own arcs and with the system's.
template <class TPicture>
void FuzzPaint(TFuzzBoundedPicture<TPicture>& Picture) {
  constexpr Integer Side = 16;
  TBitmap Bitmap(Side, Side);
  FuzzPaintBounded(Picture, Bitmap.Canvas(), TRect{0, 0, Side, Side});
  Picture.SetNativeArcs(true);
  FuzzPaintBounded(Picture, Bitmap.Canvas(), TRect{0, 0, Side, Side});
}
