// Smooth mode of the contour map: the colour fill is rendered off-screen
// through OpenGL, every triangle drawn with a 1-D texture of the fill
// palette whose coordinate at each corner is the corner value's place
// between the colour limits, so that the colours run continuously. The
// image goes into the map picture and the isolines of the map metafile are
// drawn over it. Whatever cannot be had (a context, memory) switches Smooth
// mode off with a status text that says why; the map then keeps its bands.
#include "views/map/PseudoSection2d.h"

#include "platform/graphics/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/services/OpenGL.h"

#include <algorithm>
#include <cmath>

namespace {

// Entries of the texture colour table: the fill palette ramped over 252 steps.
constexpr Integer TextureSteps = 252;

}  // namespace

void TPseudoSection2d::SmoothImageSize(Integer RectWidth, Integer RectHeight, Integer& Width, Integer& Height) {
  Width = std::max(RectWidth, 0);
  Height = std::max(RectHeight, 0);
  if (Width == 0 || Height == 0) return;
  // A deep zoom makes the picture rectangle far larger than any buffer: the
  // image keeps its shape at a size that can be rendered, and the picture
  // tool stretches it.
  Double Factor = std::min(1.0, std::min(static_cast<Double>(MaxSmoothImageSide) / Width,
                                         static_cast<Double>(MaxSmoothImageSide) / Height));
  const Double Pixels = static_cast<Double>(Width) * Height;
  if (Pixels * Factor * Factor > static_cast<Double>(MaxSmoothImagePixels))
    Factor = std::sqrt(static_cast<Double>(MaxSmoothImagePixels) / Pixels);
  if (Factor >= 1) return;
  Width = std::clamp(static_cast<Integer>(Width * Factor), 1, MaxSmoothImageSide);
  Height = std::clamp(static_cast<Integer>(Height * Factor), 1, MaxSmoothImageSide);
}

TRect TPseudoSection2d::MapPictureRect() const {
  // As the picture tool places it: over the extent series, turned
  // vertically (the picture's first row lies at the lowest y).
  TRect R{0, 0, 0, 0};
  if (FExtentSeries->PointCount() < 2 || !FExtentSeries->ActiveHorizAxis || !FExtentSeries->ActiveVertAxis) return R;
  R.Left = FExtentSeries->XValueToScreen(FExtentSeries->LowestX());
  R.Right = FExtentSeries->XValueToScreen(FExtentSeries->HighestX());
  R.Top = FExtentSeries->YValueToScreen(FExtentSeries->HighestY());
  R.Bottom = FExtentSeries->YValueToScreen(FExtentSeries->LowestY());
  if (FMapImage->VertInverted) std::swap(R.Top, R.Bottom);
  return R;
}

void TPseudoSection2d::ReleaseMapGLContext() { FGL->Release(); }

bool TPseudoSection2d::CreateGLBitmapContext(Integer Width, Integer Height) {
  ReleaseMapGLContext();
  FSmoothError.clear();
  if (Width < 1 || Height < 1 || Width > MaxSmoothImageSide || Height > MaxSmoothImageSide ||
      static_cast<Int64>(Width) * Height > MaxSmoothImagePixels) {
    FSmoothError = "an image of " + IntToStr(Width) + " x " + IntToStr(Height) + " pixels cannot be rendered";
    return false;
  }
  switch (FGL->Create(Width, Height)) {
    case TOffscreenGL::ofNone: return true;
    case TOffscreenGL::ofNoMemory:
      FSmoothError = "no memory for an image of " + IntToStr(Width) + " x " + IntToStr(Height) + " pixels";
      break;
    case TOffscreenGL::ofNoPixelFormat: FSmoothError = "no pixel format for drawing into a bitmap"; break;
    case TOffscreenGL::ofNoContext: FSmoothError = FGL->Error(); break;
  }
  return false;
}

void TPseudoSection2d::FreePaletteTexture() { FPaletteTexture.clear(); }

void TPseudoSection2d::BuildPaletteTexture() {
  if (!FGL->MakeCurrent()) return;
  FFill->Table = FFill->LevelColors(TextureSteps);
  FPaletteTexture.assign(FFill->Table.size() * 4, 0);
  for (size_t I = 0; I < FFill->Table.size(); ++I) {
    const TColor C = ColorToRGB(static_cast<TColor>(FFill->Table[I]));
    FPaletteTexture[4 * I] = GetRValue(C);
    FPaletteTexture[4 * I + 1] = GetGValue(C);
    FPaletteTexture[4 * I + 2] = GetBValue(C);
    FPaletteTexture[4 * I + 3] = 255;
  }
  using namespace Gl;
  glBindTexture(GL_TEXTURE_1D, 0);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gluBuild1DMipmaps(GL_TEXTURE_1D, 4, static_cast<GLint>(FFill->Table.size()), GL_RGBA, GL_UNSIGNED_BYTE,
                    FPaletteTexture.data());
}

Double TPseudoSection2d::ValueToTexCoord(Double Value) const {
  if (FLogColorScale) {
    if (Value <= 0 || FColorMin <= 0 || FColorMax <= 0) return 0;
    const Double Span = std::log(FColorMax / FColorMin);
    return Span == 0 ? 0.5 : std::log(Value / FColorMin) / Span;
  }
  const Double Span = FColorMax - FColorMin;
  return Span == 0 ? 0.5 : (Value - FColorMin) / Span;
}

void TPseudoSection2d::DrawTexturedTriangles() {
  using namespace Gl;
  const Integer N = FNextVertex - 1;
  TChartAxis* H = FExtentSeries->ActiveHorizAxis;
  TChartAxis* V = FExtentSeries->ActiveVertAxis;
  if (N < 3 || FTriangleCount < 1 || !H || !V) return;
  // Each vertex once: its place in the picture (pixels from the picture
  // rectangle's top-left corner) and its texture coordinate.
  const TRect R = MapPictureRect();
  const Double X0 = std::min(R.Left, R.Right), Y0 = std::min(R.Top, R.Bottom);
  std::vector<GLfloat> Corner(3 * static_cast<size_t>(N + 1));
  for (Integer I = 1; I <= N; ++I) {
    const dVertex3d& P = FVertices[static_cast<size_t>(I)];
    GLfloat* C = &Corner[3 * static_cast<size_t>(I)];
    C[0] = static_cast<GLfloat>(H->ValueToFloatPixel(P.plotx) - X0);
    C[1] = static_cast<GLfloat>(V->ValueToFloatPixel(P.ploty) - Y0);
    // Far outside the limits the clamp shows the end colours all the same.
    C[2] = static_cast<GLfloat>(std::clamp(ValueToTexCoord(P.value), -2.0, 3.0));
  }
  glEnable(GL_TEXTURE_1D);
  glBindTexture(GL_TEXTURE_1D, 0);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const GLfloat White[4] = {1, 1, 1, 1};
  glColor4fv(White);
  glBegin(GL_TRIANGLES);
  glNormal3f(0, 0, -1);
  for (Integer T = 1; T <= FTriangleCount; ++T) {
    const TMapTriangle& Tri = FTriangles[static_cast<size_t>(T)];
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

bool TPseudoSection2d::RenderGL() {
  if (!FGL->MakeCurrent()) {
    FSmoothError = FGL->Context() ? OpenGLError() : "no rendering context";
    return false;
  }
  // The texture follows the palette: rebuilt when missing or when the
  // palette's colours changed since it was made.
  if (FPaletteTexture.empty() || FFill->LevelColors(TextureSteps) != FFill->Table) BuildPaletteTexture();
  using namespace Gl;
  const TRect R = MapPictureRect();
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
  DrawTexturedTriangles();
  glFinish();

  // Into the picture, whose first row lies at the lowest y: the rendering's
  // first row is the top of the screen, which is the lowest y only when the
  // left axis is inverted.
  TBitmap* Picture = FMapImage->Picture()->Bitmap();
  // The plan graphs share the picture and leave white transparent in it:
  // the map fills every pixel and is drawn whole.
  Picture->SetTransparent(false);
  Picture->SetPixelFormat(pf24bit);
  Picture->SetSize(FGL->Width(), FGL->Height());
  HDC Dest = Picture->Canvas()->Handle();
  if (LeftAxis()->Inverted())
    BitBlt(Dest, 0, 0, FGL->Width(), FGL->Height(), FGL->DC(), 0, 0, SRCCOPY);
  else
    StretchBlt(Dest, 0, FGL->Height(), FGL->Width(), -FGL->Height(), FGL->DC(), 0, 0, FGL->Width(), FGL->Height(),
               SRCCOPY);
  return true;
}

bool TPseudoSection2d::DrawSmoothPicture() {
  const TRect R = MapPictureRect();
  Integer W, H;
  SmoothImageSize(std::abs(R.Right - R.Left), std::abs(R.Bottom - R.Top), W, H);
  if (W < 1 || H < 1) return true;  // not placed yet: the first painting sizes it
  if (!FGL->Context() || W != FGL->Width() || H != FGL->Height()) {
    FreePaletteTexture();
    if (!CreateGLBitmapContext(W, H)) {
      SmoothModeFailed();
      return false;
    }
  }
  if (!RenderGL()) {
    SmoothModeFailed();
    return false;
  }
  // The isolines over the fill.
  if (FShowIsolines && !FMetafile->Empty()) {
    TBitmap* Picture = FMapImage->Picture()->Bitmap();
    Picture->Canvas()->StretchDraw(TRect{0, 0, FGL->Width(), FGL->Height()}, FMetafile.get());
  }
  return true;
}

void TPseudoSection2d::SmoothModeFailed() {
  FUseOpenGL = false;
  ReleaseMapGLContext();
  FreePaletteTexture();
  FFill->Table.clear();
  Say("Smooth mode is not available: " + FSmoothError);
}

bool TPseudoSection2d::RebuildGLImage() {
  FreePaletteTexture();
  ReleaseMapGLContext();
  return DrawSmoothPicture();
}

bool TPseudoSection2d::ResetGLImage() {
  ReleaseMapGLContext();
  FreePaletteTexture();
  return DrawSmoothPicture();
}

bool TPseudoSection2d::SetSmoothMode(bool On) {
  if (On == FUseOpenGL) return true;
  FUseOpenGL = On;
  FSmoothError.clear();
  if (!On) {
    ReleaseMapGLContext();
    FreePaletteTexture();
    FFill->Table.clear();
  }
  RedrawMap(this);
  return FUseOpenGL == On;
}
