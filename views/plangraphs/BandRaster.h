#pragma once
// The plan graphs' band image drawn by the program itself: polygons shaded
// through a 256-colour ramp and one-pixel lines, painted in the order they
// were given straight into the rows of a 24- or 32-bit picture.
//
// The picture is cut into strips of rows drawn side by side on the workers.
// Every pixel is written by the same primitives, in the same order and with
// the same arithmetic whatever the number of workers, so the picture is the
// same byte for byte on one worker and on many.
//
// The rules are those of the usual rasterisers (OpenGL's among them), so
// that the image looks as one drawn by them: pixel (c, r) is centred on
// (c + 0.5, r + 0.5), y grows downwards; corners are snapped to 1/256 pixel;
// a triangle takes the pixels whose centres lie inside it, a centre on an
// edge going to the triangle on its top or left side only (so two polygons
// that share an edge never both paint a pixel of it); a polygon is a fan of
// triangles from its first corner; the ramp coordinate is interpolated
// linearly and looked up at the nearest of the 256 colours (clamped to the
// ramp's ends); a line takes one pixel per column (per row when it is
// steeper than 45 degrees), from its first end up to but not including its
// last. Corners far outside the picture are clipped first.
#include "platform/graphics/GdiTypes.h"

#include <array>
#include <cstdint>
#include <vector>

// A corner in picture pixels and its ramp coordinate (0 at the ramp's first
// colour, 1 at its last).
struct TRasterVertex {
  float X = 0, Y = 0, S = 0;
};

// Primitives drawn in one state: ramp-shaded polygons, or lines of one
// colour. Alpha 255 paints over the picture; less mixes with it when the
// raster blends.
class TRasterBatch {
public:
  enum TKind { rbPolygons, rbLines };
  // ImageHeight is the picture's: the batch notes which strips of rows each
  // primitive may touch as it is added.
  TRasterBatch(TKind Kind, Integer ImageHeight, TColor Colour = 0, Byte Alpha = 255);
  // Empties the batch for new primitives, keeping the room it has (a batch
  // used again touches no fresh memory).
  void Reset(TKind Kind, Integer ImageHeight, TColor Colour = 0, Byte Alpha = 255);

  TKind Kind() const { return FKind; }
  TColor Colour() const { return FColour; }
  Byte Alpha() const { return FAlpha; }
  // A convex polygon (3 corners or more; fewer draw nothing).
  void AddPolygon(const TRasterVertex* Corners, size_t Count);
  // A line from A to B (the ramp coordinates are not used).
  void AddLine(const TRasterVertex& A, const TRasterVertex& B);
  size_t Count() const { return FStarts.empty() ? 0 : FStarts.size() - 1; }
  void Reserve(size_t Primitives, size_t Corners);

private:
  friend class TBandRaster;
  struct TRun {
    uint32_t First, End;  // primitives [First, End)
  };
  void Note(float MinY, float MaxY);

  TKind FKind = rbPolygons;
  Integer FImageHeight = 0;
  TColor FColour = 0;
  Byte FAlpha = 255;
  std::vector<TRasterVertex> FCorners;
  std::vector<uint32_t> FStarts;  // primitive i has corners [FStarts[i], FStarts[i + 1])
  std::vector<std::vector<TRun>> FRuns;  // per strip of rows, the primitives that may touch it
};

class TBandRaster {
public:
  // Rows per strip: the unit of work of one worker.
  static constexpr Integer StripRows = 32;

  // The ramp's 256 colours (red in the low byte, as a TColor).
  void SetRamp(const std::array<TColor, 256>& Colours) { FRamp = Colours; }
  // Whether a primitive with an alpha under 255 is mixed with the picture
  // (else its alpha is ignored).
  void SetBlend(bool Value) { FBlend = Value; }
  std::vector<TRasterBatch>& Batches() { return FBatches; }

  // The picture drawn into: Rows[r] is the first byte of row r (the top row
  // first), PixelBytes 3 or 4 (blue, green, red, and a fourth byte set to
  // 255 by Clear). The rows must outlive the drawing.
  void SetTarget(Integer Width, Integer Height, Byte* const* Rows, Integer PixelBytes);
  // Fills the picture white.
  void Clear(unsigned Workers) const;
  // Draws the batches in order over what the picture holds.
  void Draw(const std::vector<const TRasterBatch*>& Batches, unsigned Workers) const;
  // SetTarget, Clear and Draw of Batches().
  void Render(Integer Width, Integer Height, Byte* const* Rows, Integer PixelBytes, unsigned Workers);

private:
  void DrawStrip(Integer Strip, const std::vector<const TRasterBatch*>& Batches) const;
  std::array<TColor, 256> FRamp{};
  bool FBlend = false;
  std::vector<TRasterBatch> FBatches;
  Integer FWidth = 0, FHeight = 0, FPixelBytes = 3;
  Byte* const* FRows = nullptr;
};
