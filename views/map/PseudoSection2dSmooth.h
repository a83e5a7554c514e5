#pragma once
// Smooth mode of the contour map: the colour fill rendered off-screen
// through OpenGL, every triangle drawn with a 1-D texture of the fill
// palette whose coordinate at each corner is the corner value's place
// between the colour limits, so that the colours run continuously.
// TMapSmoothImage keeps the off-screen image, its context and the texture;
// the map hands it what to render.
#include "survey/PseudoSection2dTriangulation.h"

#include "platform/rtl/Types.h"

#include <memory>
#include <string>
#include <vector>

class TChartAxis;
class TGradPalette;
class TOffscreenGL;
class TPicture;

// What Smooth mode renders: triangles 1..TriangleCount over vertices
// 1..Count, each vertex placed by the axes H and V in pixels from the top
// left corner of Rect (the map picture's rectangle in chart pixels), its
// colour by its value's place between the colour limits.
struct TSmoothScene {
  const ar3d& Vertices;
  Integer Count;
  const TMapTriangles& Triangles;
  Integer TriangleCount;
  TChartAxis* H;
  TChartAxis* V;
  TRect Rect;
  Double ColorMin, ColorMax;
  bool LogScale;
};

// The texture coordinate of a value: 0 at the lower colour limit, 1 at the
// upper (log scale: by the logarithms). Flat limits give 0.5; on the log
// scale a value or limit at or below 0 gives 0.
Double SmoothTexCoord(Double Value, Double ColorMin, Double ColorMax, bool LogScale);

class TMapSmoothImage {
public:
  // The image has the map picture's size, at most MaxSide a side and
  // MaxPixels in all (the picture tool stretches it).
  static constexpr Integer MaxSide = 16384;
  static constexpr Int64 MaxPixels = 16LL * 1024 * 1024;

  TMapSmoothImage();
  ~TMapSmoothImage();
  TMapSmoothImage(const TMapSmoothImage&) = delete;
  TMapSmoothImage& operator=(const TMapSmoothImage&) = delete;

  // The image size for a picture rectangle's size (capped as above).
  static void ImageSize(Integer RectWidth, Integer RectHeight, Integer& Width, Integer& Height);
  // (Re)makes the bitmap and the rendering context at the given image size;
  // false with Error set when it cannot.
  bool CreateContext(Integer Width, Integer Height);
  void Release();
  // The texture colour table (kept as the fill palette's Table) and the
  // texture from the fill palette.
  void BuildTexture(TGradPalette& Fill);
  void FreeTexture() { FTexture.clear(); }
  void DrawTriangles(const TSmoothScene& Scene);
  // Renders the scene into the image (the texture rebuilt first when the
  // palette changed) and copies it into Picture's bitmap, rows turned
  // unless TopRowFirst; false with Error set when there is no usable
  // context (Picture untouched).
  bool Render(const TSmoothScene& Scene, TGradPalette& Fill, TPicture* Picture, bool TopRowFirst);

  TOffscreenGL& GL() const { return *FGL; }
  // Why the last attempt failed ("" when it worked).
  const std::string& Error() const { return FError; }
  void ClearError() { FError.clear(); }
  // RGBA per texture colour; empty until built.
  const std::vector<Byte>& Texture() const { return FTexture; }

private:
  std::unique_ptr<TOffscreenGL> FGL;
  std::vector<Byte> FTexture;
  std::string FError;
};
