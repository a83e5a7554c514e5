/*
 * Draws with OpenGL into a bitmap in memory and reads the pixels back to check orientation,
 * colours and refusals. A TGLTarget supplies the device context and its bitmap, and MakeContext
 * gives that device context a pixel format before it creates the rendering context. Drawing can
 * start once wglMakeCurrent has joined the two. The drawing tests call glFinish before they look
 * at a pixel, since the bitmap's memory is read directly.
 */
#include "platform/services/OpenGL.h"
#include "platform/graphics/Gdi.h"

#include <gtest/gtest.h>

#include <string>

using namespace Gl;

namespace {

// A memory device context holding a DIB section, as the map views make it.
struct TGLTarget {
  HDC Screen = nullptr, Memory = nullptr;
  HBITMAP Dib = nullptr;
  HGDIOBJ Previous = nullptr;
  Byte* Bits = nullptr;
  Integer Width, Height, BitCount;

  TGLTarget(Integer W, Integer H, Integer Bpp = 24) : Width(W), Height(H), BitCount(Bpp) {
    Screen = GetDC(nullptr);
    Memory = CreateCompatibleDC(Screen);
    BITMAPINFO Info;
    Info.bmiHeader.biWidth = W;
    Info.bmiHeader.biHeight = H;  // bottom row first, as the views ask
    Info.bmiHeader.biBitCount = static_cast<Word>(Bpp);
    void* P = nullptr;
    Dib = CreateDIBSection(Screen, Info, DIB_RGB_COLORS, &P);
    Bits = static_cast<Byte*>(P);
    // The bitmap selected before is kept because a bitmap cannot be deleted while it is selected
    // into a device context; the destructor puts the old one back first.
    if (Dib) Previous = SelectObject(Memory, Dib);
  }
  ~TGLTarget() {
    if (Previous) SelectObject(Memory, Previous);
    if (Dib) DeleteObject(Dib);
    DeleteDC(Memory);
    ReleaseDC(nullptr, Screen);
  }
  // (red, green, blue) of the pixel at x, y counted from the top.
  COLORREF Pixel(Integer X, Integer Y) const {
    // DIB rows are padded to a multiple of 4 bytes. At 24 bits a width of 5 gives 15 bytes and a
    // stride of 16, while a width of 300 gives 900 and needs no padding.
    const size_t Stride = (static_cast<size_t>(Width) * (BitCount / 8) + 3) & ~size_t{3};
    // The bottom row comes first in memory, so y is turned round: in a target 200 high, y = 10 is
    // row 189.
    const Byte* P = Bits + static_cast<size_t>(Height - 1 - Y) * Stride + static_cast<size_t>(X) * (BitCount / 8);
    // A DIB stores blue first, so red is the third byte.
    return RGB(P[2], P[1], P[0]);
  }
};

HGLRC MakeContext(const TGLTarget& T) {
  PIXELFORMATDESCRIPTOR Pfd;
  Pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
  Pfd.iPixelType = PFD_TYPE_RGBA;
  Pfd.cColorBits = 24;
  Pfd.cDepthBits = 32;
  Pfd.iLayerType = PFD_MAIN_PLANE;
  // The format has to be set on the device context before wglCreateContext, which builds the
  // context for that format.
  const Integer Format = ChoosePixelFormat(T.Memory, &Pfd);
  EXPECT_EQ(Format, 1);
  EXPECT_TRUE(SetPixelFormat(T.Memory, Format, &Pfd));
  HGLRC C = wglCreateContext(T.Memory);
  EXPECT_NE(C, nullptr) << OpenGLError();
  return C;
}

// The map views' projection: x 0..w to the right, y 0..h downwards.
void ScreenProjection(Integer W, Integer H) {
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom is given as H and top as 0, which makes y grow downwards as in screen coordinates.
  glOrtho(0, W, H, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

TEST(OpenGL, DrawsIntoTheDibSectionInScreenOrientationAt24And32Bits) {
  for (Integer Bpp : {24, 32}) {
    SCOPED_TRACE(Bpp);
    TGLTarget T(300, 200, Bpp);
    ASSERT_NE(T.Bits, nullptr);
    HGLRC C = MakeContext(T);
    ASSERT_TRUE(wglMakeCurrent(T.Memory, C)) << OpenGLError();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ScreenProjection(300, 200);
    glColor4f(1, 0, 0, 1);  // a red block in the top-left quarter
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(150, 0);
    glVertex2f(150, 100);
    glVertex2f(0, 100);
    glEnd();
    // The pixels are read straight from memory, so all drawing must be complete by here.
    glFinish();
    EXPECT_EQ(T.Pixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(T.Pixel(290, 190), RGB(255, 255, 255));
    EXPECT_EQ(T.Pixel(10, 190), RGB(255, 255, 255)) << "rows are not turned upside down";
    // The bitmap blits like any other.
    EXPECT_EQ(GetPixel(T.Memory, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(T.Memory, 10, 190), RGB(255, 255, 255));
    // The context lets go of the bitmap before T's destructor deletes it at the end of the pass.
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglDeleteContext(C));
  }
}

TEST(OpenGL, OneDimensionalTextureFromMipmapsColoursByCoordinate) {
  TGLTarget T(256, 16);
  HGLRC C = MakeContext(T);
  ASSERT_TRUE(wglMakeCurrent(T.Memory, C)) << OpenGLError();
  // Four texels: blue, green, yellow, red.
  const Byte Texture[] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 0, 255, 255, 0, 0, 255};
  glBindTexture(GL_TEXTURE_1D, 0);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  // Nearest filtering takes one texel without blending, so the colours can be compared exactly.
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  ASSERT_EQ(gluBuild1DMipmaps(GL_TEXTURE_1D, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, Texture), 0);
  glClearDepth(1);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ScreenProjection(256, 16);
  glEnable(GL_TEXTURE_1D);
  // The texture is multiplied by the current colour; white leaves the texels as they are.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const GLfloat White[] = {1, 1, 1, 1};
  glColor4fv(White);
  // Coordinates beyond 0..1 clamp to the end colours.
  glBegin(GL_QUADS);
  glNormal3f(0, 0, -1);
  // The coordinate runs from -0.5 to 1.5 over 256 pixels, so it is x / 128 - 0.5. The middle of
  // pixel 123 gives about 0.46, times four texels 1.86: the second texel, green. Pixel 133 gives
  // about 0.54, or 2.17: the third, yellow.
  glTexCoord1f(-0.5f);
  glVertex2f(0, 0);
  glTexCoord1f(1.5f);
  glVertex2f(256, 0);
  glTexCoord1f(1.5f);
  glVertex2f(256, 16);
  glTexCoord1f(-0.5f);
  glVertex2f(0, 16);
  glEnd();
  glDisable(GL_TEXTURE_1D);
  glFinish();
  EXPECT_EQ(glGetError(), GL_NO_ERROR);
  EXPECT_EQ(T.Pixel(2, 8), RGB(0, 0, 255));
  EXPECT_EQ(T.Pixel(128 - 5, 8), RGB(0, 255, 0)) << "coordinate just under 0.5: the second texel";
  EXPECT_EQ(T.Pixel(128 + 5, 8), RGB(255, 255, 0));
  EXPECT_EQ(T.Pixel(253, 8), RGB(255, 0, 0));
  wglDeleteContext(C);
}

TEST(OpenGL, ImpossibleTargetsAreRefusedWithAReason) {
  const struct {
    std::string Name;
    Integer Width, Height, Bpp;
    std::string Says;
  } Cases[] = {
      {"wider than a side may be", MaxOpenGLImageSide + 1, 4, 24, "larger than the renderer takes"},
      {"an 8-bit DIB", 16, 16, 8, "no 24- or 32-bit DIB section"},
  };
  // Choosing a format and creating the context succeed for these targets too; the refusal comes
  // from wglMakeCurrent, where the bitmap itself is judged.
  for (const auto& K : Cases) {
    TGLTarget T(K.Width, K.Height, K.Bpp);
    HGLRC C = MakeContext(T);
    EXPECT_FALSE(wglMakeCurrent(T.Memory, C)) << K.Name;
    EXPECT_NE(OpenGLError().find(K.Says), std::string::npos) << K.Name << ": " << OpenGLError();
    wglDeleteContext(C);
  }
  PIXELFORMATDESCRIPTOR Window;
  Window.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  TGLTarget T(4, 4);
  EXPECT_EQ(ChoosePixelFormat(T.Memory, &Window), 0) << "only bitmaps are drawn to";
  EXPECT_EQ(wglCreateContext(nullptr), nullptr);
  EXPECT_FALSE(OpenGLError().empty());
}

}  // namespace
