#pragma once
// Private to platform/graphics: the objects behind the GDI+ flat functions
// and the painting routines they share.
#include "platform/graphics/GdiPlusFlat.h"
#include "platform/graphics/qt_Gdi.h"

#include <cstdint>
#include <vector>

namespace gdiplus {

bool Started();

struct GpMatrix {
  gdi::TMatrix M;
};

struct GpPath {
  struct TFigure {
    std::vector<GpPointF> Points;  // with Bezier: a start point, then three per arc
    bool Bezier = false;
    bool Closed = false;
  };
  std::vector<TFigure> Figures;
  Integer FillMode = FillModeAlternate;
  bool FigureOpen = false;
};

struct GpBrush {
  enum TKind { Solid, Linear, PathGradient } Kind = Solid;
  ARGB Color1 = 0, Color2 = 0;  // solid colour, gradient ends, or a path gradient's centre colour
  // Linear: the position along the gradient of a brush-space point (x, y) is
  // A x + B y + C; Transform maps brush space to the page.
  double A = 0, B = 0, C = 0;
  gdi::TMatrix Transform;
  Integer Wrap = WrapModeTile;
  std::vector<Single> BlendFactors, BlendPositions;
  // Path gradient: the shape, one colour per point, the centre.
  GpPath Shape;
  std::vector<ARGB> Surround;
  double CenterX = 0, CenterY = 0;
};

struct GpImage {
  Integer Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // 0xAARRGGBB, straight alpha, rows top-down
  bool IsMetafile = false;
};

struct GpImageAttributes {
  bool KeyEnabled = false;
  ARGB KeyLow = 0, KeyHigh = 0;
};

struct GpGraphics {
  HDC Dc = nullptr;
  Integer PageUnit = UnitDisplay;
  Integer Interpolation = InterpolationModeBilinear;
};

// Fill the path (page units) with the brush on the graphics' DC.
GpStatus FillShape(GpGraphics& Graphics, const GpBrush& Brush, const GpPath& Path);
// Draws the source rectangle of the image onto the parallelogram of the
// three points (upper-left, upper-right, lower-left).
GpStatus DrawImageOnPoints(GpGraphics& Graphics, const GpImage& Image, const GpPoint* Points, Integer SrcX,
                           Integer SrcY, Integer SrcWidth, Integer SrcHeight, const GpImageAttributes* Attributes);

}  // namespace gdiplus
