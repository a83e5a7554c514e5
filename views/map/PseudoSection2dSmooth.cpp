// Smooth mode of the contour map: the colour fill is rendered off-screen
// through OpenGL, every triangle drawn with a 1-D texture of the fill
// palette whose coordinate at each corner is the corner value's place
// between the colour limits, so that the colours run continuously. The
// image goes into the map picture, and the map draws its isolines over it;
// whatever cannot be had (a context, memory) is said in Error, and the map
// then switches Smooth mode off and keeps its bands.
#include "views/map/PseudoSection2dSmooth.h"
#include "views/map/gradsetupun.h"

#include "chart/engine/panel/Chart.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/SysUtils.h"
#include "platform/services/OpenGL.h"

#include <algorithm>
#include <cmath>

namespace {

// Entries of the texture colour table: the fill palette ramped over 252 steps.
constexpr Integer TextureSteps = 252;

}  // namespace

TMapSmoothImage::TMapSmoothImage() : FGL(std::make_unique<TOffscreenGL>()) {}

TMapSmoothImage::~TMapSmoothImage() = default;

void TMapSmoothImage::ImageSize(Integer RectWidth, Integer RectHeight, Integer& Width, Integer& Height) {
  Width = std::max(RectWidth, 0);
  Height = std::max(RectHeight, 0);
  if (Width == 0 || Height == 0) return;
  // A deep zoom makes the picture rectangle far larger than any buffer: the
  // image keeps its shape at a size that can be rendered, and the picture
  // tool stretches it.
  Double Factor = std::min(1.0, std::min(static_cast<Double>(MaxSide) / Width,
                                         static_cast<Double>(MaxSide) / Height));
  const Double Pixels = static_cast<Double>(Width) * Height;
  if (Pixels * Factor * Factor > static_cast<Double>(MaxPixels))
    Factor = std::sqrt(static_cast<Double>(MaxPixels) / Pixels);
  if (Factor >= 1) return;
  Width = std::clamp(static_cast<Integer>(Width * Factor), 1, MaxSide);
  Height = std::clamp(static_cast<Integer>(Height * Factor), 1, MaxSide);
}

void TMapSmoothImage::Release() { FGL->Release(); }

bool TMapSmoothImage::CreateContext(Integer Width, Integer Height) {
  Release();
  FError.clear();
  if (Width < 1 || Height < 1 || Width > MaxSide || Height > MaxSide ||
      static_cast<Int64>(Width) * Height > MaxPixels) {
    FError = "an image of " + IntToStr(Width) + " x " + IntToStr(Height) + " pixels cannot be rendered";
    return false;
  }
  switch (FGL->Create(Width, Height)) {
    case TOffscreenGL::ofNone: return true;
    case TOffscreenGL::ofNoMemory:
      FError = "no memory for an image of " + IntToStr(Width) + " x " + IntToStr(Height) + " pixels";
      break;
    case TOffscreenGL::ofNoPixelFormat: FError = "no pixel format for drawing into a bitmap"; break;
    case TOffscreenGL::ofNoContext: FError = FGL->Error(); break;
  }
  return false;
}

void TMapSmoothImage::BuildTexture(TGradPalette& Fill) {
  if (!FGL->MakeCurrent()) return;
  Fill.Table = Fill.LevelColors(TextureSteps);
  FTexture.assign(Fill.Table.size() * 4, 0);
  for (size_t I = 0; I < Fill.Table.size(); ++I) {
    const TColor C = ColorToRGB(static_cast<TColor>(Fill.Table[I]));
    FTexture[4 * I] = GetRValue(C);
    FTexture[4 * I + 1] = GetGValue(C);
    FTexture[4 * I + 2] = GetBValue(C);
    FTexture[4 * I + 3] = 255;
  }
  using namespace Gl;
  glBindTexture(GL_TEXTURE_1D, 0);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gluBuild1DMipmaps(GL_TEXTURE_1D, 4, static_cast<GLint>(Fill.Table.size()), GL_RGBA, GL_UNSIGNED_BYTE,
                    FTexture.data());
}

Double SmoothTexCoord(Double Value, Double ColorMin, Double ColorMax, bool LogScale) {
  if (LogScale) {
    if (Value <= 0 || ColorMin <= 0 || ColorMax <= 0) return 0;
    Double Span = std::log(ColorMax / ColorMin), Above = std::log(Value / ColorMin);
    // Limits or values too far apart for their quotient: their logarithms' difference.
    if (!std::isfinite(Span) || !std::isfinite(Above)) {
      Span = std::log(ColorMax) - std::log(ColorMin);
      Above = std::log(Value) - std::log(ColorMin);
    }
    return Span == 0 ? 0.5 : Above / Span;
  }
  const Double Span = ColorMax - ColorMin;
  if (!std::isfinite(Span) || !std::isfinite(Value - ColorMin))  // -1e308 .. 1e308: in halves
    return (Value / 2 - ColorMin / 2) / (ColorMax / 2 - ColorMin / 2);
  return Span == 0 ? 0.5 : (Value - ColorMin) / Span;
}

void TMapSmoothImage::DrawTriangles(const TSmoothScene& Scene) {
  using namespace Gl;
  const Integer N = Scene.Count;
  TChartAxis* H = Scene.H;
  TChartAxis* V = Scene.V;
  if (N < 3 || Scene.TriangleCount < 1 || !H || !V) return;
  // Each vertex once: its place in the picture (pixels from the picture
  // rectangle's top-left corner) and its texture coordinate.
  const TRect R = Scene.Rect;
  const Double X0 = std::min(R.Left, R.Right), Y0 = std::min(R.Top, R.Bottom);
  std::vector<GLfloat> Corner(3 * static_cast<size_t>(N + 1));
  for (Integer I = 1; I <= N; ++I) {
    const dVertex3d& P = Scene.Vertices[static_cast<size_t>(I)];
    GLfloat* C = &Corner[3 * static_cast<size_t>(I)];
    C[0] = static_cast<GLfloat>(H->ValueToFloatPixel(P.plotx) - X0);
    C[1] = static_cast<GLfloat>(V->ValueToFloatPixel(P.ploty) - Y0);
    // Far outside the limits the clamp shows the end colours all the same.
    C[2] = static_cast<GLfloat>(std::clamp(SmoothTexCoord(P.value, Scene.ColorMin, Scene.ColorMax, Scene.LogScale), -2.0, 3.0));
  }
  glEnable(GL_TEXTURE_1D);
  glBindTexture(GL_TEXTURE_1D, 0);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const GLfloat White[4] = {1, 1, 1, 1};
  glColor4fv(White);
  glBegin(GL_TRIANGLES);
  glNormal3f(0, 0, -1);
  for (Integer T = 1; T <= Scene.TriangleCount; ++T) {
    const TMapTriangle& Tri = Scene.Triangles[static_cast<size_t>(T)];
    for (Integer K = 0; K < 3; ++K) {
      const Integer Index = Tri.vertices[K];
      if (Index < 1 || Index > N) continue;
      const GLfloat* C = &Corner[3 * static_cast<size_t>(Index)];
      glTexCoord1f(C[2]);
      glVertex2f(C[0], C[1]);
    }
  }
  glEnd();
  glDisable(GL_TEXTURE_1D);
}

bool TMapSmoothImage::Render(const TSmoothScene& Scene, TGradPalette& Fill, TPicture* Picture, bool TopRowFirst) {
  if (!FGL->MakeCurrent()) {
    FError = FGL->Context() ? OpenGLError() : "no rendering context";
    return false;
  }
  // The texture follows the palette: rebuilt when missing or when the
  // palette's colours changed since it was made.
  if (FTexture.empty() || Fill.LevelColors(TextureSteps) != Fill.Table) BuildTexture(Fill);
  using namespace Gl;
  const TRect R = Scene.Rect;
  const Integer W = std::abs(R.Right - R.Left), Hh = std::abs(R.Bottom - R.Top);
  glClearDepth(1);
  glViewport(0, 0, FGL->Width(), FGL->Height());
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Picture pixels, y downwards; a capped image takes them at its own scale.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, std::max(W, 1), std::max(Hh, 1), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_1D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  DrawTriangles(Scene);
  glFinish();

  // Into the picture, whose first row lies at the lowest y: the rendering's
  // first row is the top of the screen, which is the lowest y only when the
  // left axis is inverted.
  TBitmap* Image = Picture->Bitmap();
  // The plan graphs share the picture and leave white transparent in it:
  // the map fills every pixel and is drawn whole.
  Image->SetTransparent(false);
  Image->SetPixelFormat(pf24bit);
  Image->SetSize(FGL->Width(), FGL->Height());
  HDC Dest = Image->Canvas()->Handle();
  if (TopRowFirst)
    BitBlt(Dest, 0, 0, FGL->Width(), FGL->Height(), FGL->DC(), 0, 0, SRCCOPY);
  else
    StretchBlt(Dest, 0, FGL->Height(), FGL->Width(), -FGL->Height(), FGL->DC(), 0, 0, FGL->Width(), FGL->Height(),
               SRCCOPY);
  return true;
}
