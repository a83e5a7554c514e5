#pragma once
// Off-screen OpenGL 1.1 with GLU, drawn into a memory device context that
// holds a 24- or 32-bit DIB section.
//
// A context is made for such a device context (ChoosePixelFormat,
// SetPixelFormat, wglCreateContext) and made current on it; it renders into
// a buffer of its own, which glFinish copies into the DIB section's rows, so
// that the bitmap can be blitted like any other. Everything needs no display.
//
// The GL calls live in the namespace Gl: the program never includes a GL
// header, and a function of ours can never take the place of the renderer's
// own function of the same name.
#include "platform/graphics/GdiTypes.h"

#include <string>

struct PIXELFORMATDESCRIPTOR {
  Word nSize = 40;
  Word nVersion = 1;
  Cardinal dwFlags = 0;
  Byte iPixelType = 0;
  Byte cColorBits = 0;
  Byte cRedBits = 0, cRedShift = 0, cGreenBits = 0, cGreenShift = 0, cBlueBits = 0, cBlueShift = 0;
  Byte cAlphaBits = 0, cAlphaShift = 0;
  Byte cAccumBits = 0, cAccumRedBits = 0, cAccumGreenBits = 0, cAccumBlueBits = 0, cAccumAlphaBits = 0;
  Byte cDepthBits = 0;
  Byte cStencilBits = 0;
  Byte cAuxBuffers = 0;
  Byte iLayerType = 0;
  Byte bReserved = 0;
  Cardinal dwLayerMask = 0, dwVisibleMask = 0, dwDamageMask = 0;
};

enum : Cardinal {
  PFD_DOUBLEBUFFER = 0x1,
  PFD_DRAW_TO_WINDOW = 0x4,
  PFD_DRAW_TO_BITMAP = 0x8,
  PFD_SUPPORT_GDI = 0x10,
  PFD_SUPPORT_OPENGL = 0x20,
};
enum : Byte { PFD_TYPE_RGBA = 0, PFD_TYPE_COLORINDEX = 1 };
enum : Byte { PFD_MAIN_PLANE = 0 };

struct TGLContext;
using HGLRC = TGLContext*;

// The one pixel format offered: RGBA drawn to a bitmap with OpenGL. 0 when
// the descriptor asks for anything else (a window, colour indexes).
Integer ChoosePixelFormat(HDC Dc, const PIXELFORMATDESCRIPTOR* Descriptor);
bool SetPixelFormat(HDC Dc, Integer Format, const PIXELFORMATDESCRIPTOR* Descriptor);
// nullptr when no context can be made (OpenGLError says why).
HGLRC wglCreateContext(HDC Dc);
// Makes the context current on the device context, sized to the DIB
// section selected in it; (nullptr, nullptr) makes no context current.
// False, with OpenGLError set, when the device context holds no 24- or
// 32-bit DIB section, or one too large to render (16384 a side at most).
bool wglMakeCurrent(HDC Dc, HGLRC Context);
bool wglDeleteContext(HGLRC Context);
// Why the last context call failed; "" after one that succeeded.
std::string OpenGLError();
// Refuses every new context with the reason given ("" accepts them again):
// a machine without the off-screen renderer, for the tests of what the
// views then show.
void SetOpenGLRefusal(const std::string& Reason);

// The largest image a context renders, a side.
inline constexpr Integer MaxOpenGLImageSide = 16384;

// The off-screen set-up every view that draws with OpenGL shares: a 24-bit
// DIB section selected in a memory device context, and a context made
// current on it. Released (drawing finished) by Release or when destroyed.
class TOffscreenGL {
public:
  // What Create could not have; Error says more of a pixel format or a
  // context refused.
  enum TFailure { ofNone, ofNoMemory, ofNoPixelFormat, ofNoContext };

  TOffscreenGL() = default;
  TOffscreenGL(const TOffscreenGL&) = delete;
  TOffscreenGL& operator=(const TOffscreenGL&) = delete;
  ~TOffscreenGL() { Release(); }

  // Releases what was made before, then makes a Width x Height image and its
  // context, current. On a failure nothing is kept.
  TFailure Create(Integer Width, Integer Height);
  void Release();
  // False when there is no context or it cannot be made current.
  bool MakeCurrent() const;
  // OpenGLError as it stood when the last Create failed (releasing resets it).
  const std::string& Error() const { return FError; }

  HGLRC Context() const { return FContext; }
  HDC DC() const { return FMemory; }
  // The image's rows, bottom row first, each padded to 4 bytes.
  Byte* Bits() const { return FBits; }
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }

private:
  HDC FScreen = nullptr, FMemory = nullptr;
  HBITMAP FDib = nullptr;
  HGDIOBJ FPrevious = nullptr;
  Byte* FBits = nullptr;
  HGLRC FContext = nullptr;
  Integer FWidth = 0, FHeight = 0;
  std::string FError;
};

namespace Gl {
using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLint = int;
using GLsizei = int;
using GLfloat = float;
using GLclampf = float;
using GLdouble = double;
using GLclampd = double;

inline constexpr GLenum GL_POINTS = 0x0000, GL_LINES = 0x0001, GL_LINE_LOOP = 0x0002, GL_LINE_STRIP = 0x0003,
                        GL_TRIANGLES = 0x0004, GL_TRIANGLE_STRIP = 0x0005, GL_TRIANGLE_FAN = 0x0006,
                        GL_QUADS = 0x0007, GL_POLYGON = 0x0009;
inline constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x0100, GL_COLOR_BUFFER_BIT = 0x4000;
inline constexpr GLenum GL_TEXTURE_1D = 0x0DE0, GL_TEXTURE_2D = 0x0DE1, GL_BLEND = 0x0BE2, GL_DEPTH_TEST = 0x0B71,
                        GL_LINE_SMOOTH = 0x0B20, GL_CULL_FACE = 0x0B44;
inline constexpr GLenum GL_SRC_ALPHA = 0x0302, GL_ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr GLenum GL_MODELVIEW = 0x1700, GL_PROJECTION = 0x1701;
inline constexpr GLenum GL_TEXTURE_ENV = 0x2300, GL_TEXTURE_ENV_MODE = 0x2200, GL_MODULATE = 0x2100,
                        GL_DECAL = 0x2101, GL_REPLACE = 0x1E01;
inline constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800, GL_TEXTURE_MIN_FILTER = 0x2801,
                        GL_TEXTURE_WRAP_S = 0x2802, GL_TEXTURE_WRAP_T = 0x2803;
inline constexpr GLenum GL_NEAREST = 0x2600, GL_LINEAR = 0x2601, GL_CLAMP = 0x2900, GL_REPEAT = 0x2901;
inline constexpr GLenum GL_RGB = 0x1907, GL_RGBA = 0x1908, GL_UNSIGNED_BYTE = 0x1401;
inline constexpr GLenum GL_NO_ERROR = 0;

void glEnable(GLenum Capability);
void glDisable(GLenum Capability);
void glBindTexture(GLenum Target, unsigned int Texture);
void glTexEnvi(GLenum Target, GLenum Name, GLint Param);
void glTexParameteri(GLenum Target, GLenum Name, GLint Param);
void glClearDepth(GLclampd Depth);
void glViewport(GLint X, GLint Y, GLsizei Width, GLsizei Height);
void glClearColor(GLclampf Red, GLclampf Green, GLclampf Blue, GLclampf Alpha);
void glClear(GLbitfield Mask);
void glMatrixMode(GLenum Mode);
void glLoadIdentity();
void glOrtho(GLdouble Left, GLdouble Right, GLdouble Bottom, GLdouble Top, GLdouble Near, GLdouble Far);
void glColor4fv(const GLfloat* Color);
void glColor4f(GLfloat Red, GLfloat Green, GLfloat Blue, GLfloat Alpha);
void glBegin(GLenum Mode);
void glEnd();
void glNormal3f(GLfloat X, GLfloat Y, GLfloat Z);
void glTexCoord1f(GLfloat S);
void glVertex2f(GLfloat X, GLfloat Y);
void glVertex2d(GLdouble X, GLdouble Y);
void glBlendFunc(GLenum Source, GLenum Destination);
void glLineWidth(GLfloat Width);
GLenum glGetError();
// Waits for the drawing and copies the image into the DIB section of the
// device context the current context was made current on.
void glFinish();

GLint gluBuild1DMipmaps(GLenum Target, GLint Components, GLint Width, GLenum Format, GLenum Type,
                        const void* Data);
}  // namespace Gl
