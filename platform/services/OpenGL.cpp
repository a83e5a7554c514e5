// Off-screen OpenGL over Mesa's off-screen renderer.
//
// Mesa renders into memory we own (BGRA rows, bottom row first); glFinish
// copies them into the DIB section selected in the device context, which
// also stores its rows bottom first unless its height is negative. The
// renderer does not offer 24-bit BGR, hence the copy.
//
// The renderer is loaded on the first context asked for, not with the
// program: it brings a compiler framework whose loading and relocation
// would otherwise add a tenth of a second to every start.
#include "platform/services/OpenGL.h"
#include "platform/graphics/Gdi.h"

#include <GL/osmesa.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// What an HGLRC points to. Mesa holds a bare pointer into Pixels while the context is current, so
// resizing the vector must be followed by another MakeCurrent, as in wglMakeCurrent. Width and
// Height are 0 until then, and Dc is not owned.
struct TGLContext {
  OSMesaContext Mesa = nullptr;
  std::vector<GLubyte> Pixels;  // BGRA, bottom row first
  Integer Width = 0, Height = 0;
  HDC Dc = nullptr;
};

namespace {

// The renderer's own four calls; the drawing calls come through its
// GetProcAddress below.
struct TMesaLibrary {
  decltype(&OSMesaCreateContextExt) CreateContextExt = nullptr;
  decltype(&OSMesaMakeCurrent) MakeCurrent = nullptr;
  decltype(&OSMesaDestroyContext) DestroyContext = nullptr;
  decltype(&OSMesaGetProcAddress) GetProcAddress = nullptr;
  std::string Error;  // why it could not be loaded
  bool Loaded() const { return CreateContextExt && MakeCurrent && DestroyContext && GetProcAddress; }
};

// Loads the renderer on the first call and keeps the outcome, a failure included, so a library
// installed later is not seen until the program restarts. The handle stays open because the four
// pointers lead into the library.
const TMesaLibrary& Mesa() {
  static const TMesaLibrary L = [] {
    TMesaLibrary M;
    void* Handle = nullptr;
    // RTLD_LOCAL keeps the renderer's gl names out of the global symbol scope, where they could
    // mix with the desktop dispatcher's; RTLD_NOW makes an unresolvable function fail here and not
    // at a later call.
    for (const char* Name : {"libOSMesa.so.8", "libOSMesa.so"})
      if ((Handle = dlopen(Name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!Handle) {
      const char* Why = dlerror();
      M.Error = "OpenGL: the off-screen renderer (libOSMesa) could not be loaded" +
                (Why ? std::string(": ") + Why : std::string());
      return M;
    }
    M.CreateContextExt = reinterpret_cast<decltype(M.CreateContextExt)>(dlsym(Handle, "OSMesaCreateContextExt"));
    M.MakeCurrent = reinterpret_cast<decltype(M.MakeCurrent)>(dlsym(Handle, "OSMesaMakeCurrent"));
    M.DestroyContext = reinterpret_cast<decltype(M.DestroyContext)>(dlsym(Handle, "OSMesaDestroyContext"));
    M.GetProcAddress = reinterpret_cast<decltype(M.GetProcAddress)>(dlsym(Handle, "OSMesaGetProcAddress"));
    if (!M.Loaded()) M.Error = "OpenGL: the off-screen renderer (libOSMesa) lacks its context calls";
    return M;
  }();
  return L;
}

// The context that the Gl functions draw with, set only by wglMakeCurrent. There is one for the
// whole program, not one per thread.
TGLContext* Current = nullptr;
std::string LastError;
std::string Refusal;

bool Fail(const std::string& Why) {
  LastError = Why;
  return false;
}

// Image limits: 16384 a side, and 64 M pixels (256 MB of render buffer).
constexpr Int64 MaxOpenGLPixels = 64LL * 1024 * 1024;

struct TDibTarget {
  Byte* Bits = nullptr;
  Integer Width = 0, Height = 0, BitCount = 0;
  bool TopDown = false;
};

// Describes the DIB section selected in Dc. A result of another size from GetObject means the
// bitmap is not a DIB section. A negative biHeight marks rows stored top first and becomes a
// positive Height with TopDown set. Target may be partly filled when the result is false.
bool DibOf(HDC Dc, TDibTarget& Target) {
  HGDIOBJ Bitmap = GetCurrentObject(Dc, OBJ_BITMAP);
  if (!Bitmap) return false;
  DIBSECTION Ds;
  if (GetObject(Bitmap, sizeof(DIBSECTION), &Ds) != static_cast<Integer>(sizeof(DIBSECTION))) return false;
  Target.Bits = static_cast<Byte*>(Ds.dsBm.bmBits);
  Target.Width = Ds.dsBmih.biWidth;
  Target.Height = Ds.dsBmih.biHeight < 0 ? -Ds.dsBmih.biHeight : Ds.dsBmih.biHeight;
  Target.BitCount = Ds.dsBmih.biBitCount;
  Target.TopDown = Ds.dsBmih.biHeight < 0;
  return Target.Bits && (Target.BitCount == 24 || Target.BitCount == 32);
}

// Copies the rendered rows into the bitmap now selected in the context's DC. That bitmap is looked
// up anew, and only the area common to both images is copied, since another one may have been
// selected after wglMakeCurrent.
void CopyToDib(const TGLContext& C) {
  TDibTarget Target;
  if (!C.Dc || !DibOf(C.Dc, Target)) return;
  const Integer Width = std::min(C.Width, Target.Width), Height = std::min(C.Height, Target.Height);
  const Integer PixelBytes = Target.BitCount / 8;
  // DIB rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3)
  // & ~3 gives 16.
  const size_t Stride = (static_cast<size_t>(Target.Width) * PixelBytes + 3) & ~size_t{3};
  for (Integer Row = 0; Row < Height; ++Row) {
    const GLubyte* Source = C.Pixels.data() + static_cast<size_t>(Row) * C.Width * 4;
    // Source rows run bottom up, so in a top-down bitmap of 10 rows source row 0 goes to row 9.
    const Integer TargetRow = Target.TopDown ? Target.Height - 1 - Row : Row;
    Byte* Dest = Target.Bits + static_cast<size_t>(TargetRow) * Stride;
    if (PixelBytes == 4) {
      std::memcpy(Dest, Source, static_cast<size_t>(Width) * 4);
      continue;
    }
    for (Integer X = 0; X < Width; ++X) {
      Dest[3 * X] = Source[4 * X];
      Dest[3 * X + 1] = Source[4 * X + 1];
      Dest[3 * X + 2] = Source[4 * X + 2];
    }
  }
}

}  // namespace

// The GL entry points are taken from the off-screen renderer itself: the
// toolkit links the desktop's GL dispatcher too, and a plain call could land
// there, where no context is current and nothing is drawn.
namespace {
struct TGlEntryPoints {
  void (*Enable)(GLenum);
  void (*Disable)(GLenum);
  void (*BindTexture)(GLenum, GLuint);
  void (*TexEnvi)(GLenum, GLenum, GLint);
  void (*TexParameteri)(GLenum, GLenum, GLint);
  void (*TexImage1D)(GLenum, GLint, GLint, GLsizei, GLint, GLenum, GLenum, const void*);
  void (*ClearDepth)(GLclampd);
  void (*Viewport)(GLint, GLint, GLsizei, GLsizei);
  void (*ClearColor)(GLclampf, GLclampf, GLclampf, GLclampf);
  void (*Clear)(GLbitfield);
  void (*MatrixMode)(GLenum);
  void (*LoadIdentity)();
  void (*Ortho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
  void (*Color4fv)(const GLfloat*);
  void (*Color4f)(GLfloat, GLfloat, GLfloat, GLfloat);
  void (*Begin)(GLenum);
  void (*End)();
  void (*Normal3f)(GLfloat, GLfloat, GLfloat);
  void (*TexCoord1f)(GLfloat);
  void (*Vertex2f)(GLfloat, GLfloat);
  void (*Vertex2d)(GLdouble, GLdouble);
  void (*BlendFunc)(GLenum, GLenum);
  void (*LineWidth)(GLfloat);
  GLenum (*GetError)();
  void (*Finish)();
  // True when each pointer above was found; the search stops at the first name missing and leaves
  // the later ones null. wglCreateContext makes no context unless this is true. A new entry needs
  // its own Resolve in Entries.
  bool Complete = false;
};

// The cast takes its type from the member, so the compiler cannot notice a signature in
// TGlEntryPoints that differs from the real function.
template <typename T>
bool Resolve(T& Entry, const char* Name) {
  Entry = reinterpret_cast<T>(Mesa().GetProcAddress(Name));
  return Entry != nullptr;
}

const TGlEntryPoints& Entries() {
  static const TGlEntryPoints E = [] {
    TGlEntryPoints F{};
    F.Complete = Resolve(F.Enable, "glEnable") && Resolve(F.Disable, "glDisable") &&
                 Resolve(F.BindTexture, "glBindTexture") && Resolve(F.TexEnvi, "glTexEnvi") &&
                 Resolve(F.TexParameteri, "glTexParameteri") && Resolve(F.TexImage1D, "glTexImage1D") &&
                 Resolve(F.ClearDepth, "glClearDepth") && Resolve(F.Viewport, "glViewport") &&
                 Resolve(F.ClearColor, "glClearColor") && Resolve(F.Clear, "glClear") &&
                 Resolve(F.MatrixMode, "glMatrixMode") && Resolve(F.LoadIdentity, "glLoadIdentity") &&
                 Resolve(F.Ortho, "glOrtho") && Resolve(F.Color4fv, "glColor4fv") &&
                 Resolve(F.Color4f, "glColor4f") && Resolve(F.Begin, "glBegin") && Resolve(F.End, "glEnd") &&
                 Resolve(F.Normal3f, "glNormal3f") && Resolve(F.TexCoord1f, "glTexCoord1f") &&
                 Resolve(F.Vertex2f, "glVertex2f") && Resolve(F.Vertex2d, "glVertex2d") &&
                 Resolve(F.BlendFunc, "glBlendFunc") && Resolve(F.LineWidth, "glLineWidth") &&
                 Resolve(F.GetError, "glGetError") && Resolve(F.Finish, "glFinish");
    return F;
  }();
  return E;
}

// Calls made with no context current (or a renderer without them) do
// nothing, as a GL call without a context does.
template <typename F, typename... A>
void Call(F Entry, A... Args) {
  if (Current && Entry) Entry(Args...);
}
}  // namespace

// Looks only at the pixel type and the flags; colour and depth bits are not compared. Format 1 is
// the one SetPixelFormat accepts.
Integer ChoosePixelFormat(HDC Dc, const PIXELFORMATDESCRIPTOR* Descriptor) {
  if (!Dc || !Descriptor) return 0;
  if (Descriptor->iPixelType != PFD_TYPE_RGBA) return 0;
  if (!(Descriptor->dwFlags & PFD_SUPPORT_OPENGL) || (Descriptor->dwFlags & PFD_DRAW_TO_WINDOW)) return 0;
  return 1;
}

bool SetPixelFormat(HDC Dc, Integer Format, const PIXELFORMATDESCRIPTOR*) {
  if (!Dc || Format != 1) return Fail("OpenGL: no such pixel format (" + std::to_string(Format) + ")");
  LastError.clear();
  return true;
}

void SetOpenGLRefusal(const std::string& Reason) { Refusal = Reason; }

HGLRC wglCreateContext(HDC Dc) {
  if (!Dc) {
    Fail("OpenGL: no device context to render into");
    return nullptr;
  }
  // Tested before Mesa() so that a refusal does not load the renderer.
  if (!Refusal.empty()) {
    Fail(Refusal);
    return nullptr;
  }
  if (!Mesa().Loaded()) {
    Fail(Mesa().Error);
    return nullptr;
  }
  // Asks for 24 depth bits, no stencil or accumulation buffer, and no objects shared with another
  // context.
  OSMesaContext Context = Mesa().CreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
  if (Context && !Entries().Complete) {
    Mesa().DestroyContext(Context);
    Fail("OpenGL: the off-screen renderer lacks some of the drawing calls");
    return nullptr;
  }
  if (!Context) {
    Fail("OpenGL: the off-screen renderer could not make a rendering context");
    return nullptr;
  }
  auto* C = new TGLContext;
  C->Mesa = Context;
  C->Dc = Dc;
  LastError.clear();
  return C;
}

bool wglMakeCurrent(HDC Dc, HGLRC Context) {
  if (!Context) {
    // Without the test for Current, a release with nothing current could load the renderer for no
    // use.
    if (Current) Mesa().MakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    Current = nullptr;
    LastError.clear();
    return true;
  }
  TDibTarget Target;
  if (!Dc || !DibOf(Dc, Target))
    return Fail("OpenGL: the device context holds no 24- or 32-bit DIB section to render into");
  if (Target.Width <= 0 || Target.Height <= 0) return Fail("OpenGL: the image to render is empty");
  // The product is widened to 64 bits before multiplying. 16384 x 4096 is exactly the 67108864
  // pixels allowed, while 16384 x 16384 passes the side test and fails the pixel test.
  if (Target.Width > MaxOpenGLImageSide || Target.Height > MaxOpenGLImageSide ||
      static_cast<Int64>(Target.Width) * Target.Height > MaxOpenGLPixels)
    return Fail("OpenGL: an image of " + std::to_string(Target.Width) + " x " + std::to_string(Target.Height) +
                " pixels is larger than the renderer takes (" + std::to_string(MaxOpenGLImageSide) +
                " a side, " + std::to_string(MaxOpenGLPixels / (1024 * 1024)) + " M pixels)");
  const size_t Bytes = static_cast<size_t>(Target.Width) * Target.Height * 4;
  // Refilled with opaque white only when the byte count changes. Making the context current again
  // at the same size keeps what is drawn, which TOffscreenGL::Release relies on before its
  // glFinish. Only bytes are compared, so going from 200 x 100 to 100 x 200 keeps the old contents
  // too.
  if (Context->Pixels.size() != Bytes) Context->Pixels.assign(Bytes, 255);
  Context->Width = Target.Width;
  Context->Height = Target.Height;
  Context->Dc = Dc;
  if (!Mesa().MakeCurrent(Context->Mesa, Context->Pixels.data(), GL_UNSIGNED_BYTE, Target.Width, Target.Height))
    return Fail("OpenGL: the off-screen renderer refused a " + std::to_string(Target.Width) + " x " +
                std::to_string(Target.Height) + " image");
  Current = Context;
  LastError.clear();
  return true;
}

// Unbinds the context first if it is current, so that Current is not left pointing to freed
// memory. Nothing is copied to the bitmap here: call glFinish before if the image is wanted.
bool wglDeleteContext(HGLRC Context) {
  if (!Context) return Fail("OpenGL: no context to delete");
  if (Current == Context) wglMakeCurrent(nullptr, nullptr);
  Mesa().DestroyContext(Context->Mesa);
  delete Context;
  LastError.clear();
  return true;
}

std::string OpenGLError() { return LastError; }

namespace Gl {
// Each wrapper from here to glLineWidth passes its arguments unchanged to the renderer's function
// of the same name, through the pointer that Entries resolved.
void glEnable(GLenum Capability) { Call(Entries().Enable, Capability); }
void glDisable(GLenum Capability) { Call(Entries().Disable, Capability); }
void glBindTexture(GLenum Target, unsigned int Texture) { Call(Entries().BindTexture, Target, Texture); }
void glTexEnvi(GLenum Target, GLenum Name, GLint Param) { Call(Entries().TexEnvi, Target, Name, Param); }
void glTexParameteri(GLenum Target, GLenum Name, GLint Param) {
  Call(Entries().TexParameteri, Target, Name, Param);
}
void glClearDepth(GLclampd Depth) { Call(Entries().ClearDepth, Depth); }
void glViewport(GLint X, GLint Y, GLsizei Width, GLsizei Height) { Call(Entries().Viewport, X, Y, Width, Height); }
void glClearColor(GLclampf Red, GLclampf Green, GLclampf Blue, GLclampf Alpha) {
  Call(Entries().ClearColor, Red, Green, Blue, Alpha);
}
void glClear(GLbitfield Mask) { Call(Entries().Clear, Mask); }
void glMatrixMode(GLenum Mode) { Call(Entries().MatrixMode, Mode); }
void glLoadIdentity() { Call(Entries().LoadIdentity); }
void glOrtho(GLdouble Left, GLdouble Right, GLdouble Bottom, GLdouble Top, GLdouble Near, GLdouble Far) {
  Call(Entries().Ortho, Left, Right, Bottom, Top, Near, Far);
}
void glColor4fv(const GLfloat* Color) { Call(Entries().Color4fv, Color); }
void glColor4f(GLfloat Red, GLfloat Green, GLfloat Blue, GLfloat Alpha) {
  Call(Entries().Color4f, Red, Green, Blue, Alpha);
}
void glBegin(GLenum Mode) { Call(Entries().Begin, Mode); }
void glEnd() { Call(Entries().End); }
void glNormal3f(GLfloat X, GLfloat Y, GLfloat Z) { Call(Entries().Normal3f, X, Y, Z); }
void glTexCoord1f(GLfloat S) { Call(Entries().TexCoord1f, S); }
void glVertex2f(GLfloat X, GLfloat Y) { Call(Entries().Vertex2f, X, Y); }
void glVertex2d(GLdouble X, GLdouble Y) { Call(Entries().Vertex2d, X, Y); }
void glBlendFunc(GLenum Source, GLenum Destination) { Call(Entries().BlendFunc, Source, Destination); }
void glLineWidth(GLfloat Width) { Call(Entries().LineWidth, Width); }
GLenum glGetError() { return Current && Entries().GetError ? Entries().GetError() : GL_NO_ERROR; }

// The renderer must finish before the copy, or the bitmap could receive rows not yet drawn.
// CopyToDib is called nowhere else, so drawing does not show in the bitmap until this call.
void glFinish() {
  if (!Current) return;
  Call(Entries().Finish);
  CopyToDib(*Current);
}

// Level 0 at the nearest power-of-two width (the older renderers' rule),
// area-weighted, then each level half the one before, down to one texel.
GLint gluBuild1DMipmaps(GLenum Target, GLint Components, GLint Width, GLenum Format, GLenum Type,
                        const void* Data) {
  constexpr GLint GLU_INVALID_VALUE = 100901, GLU_INVALID_ENUM = 100900;
  if (Width < 1 || !Data) return GLU_INVALID_VALUE;
  if (Type != GL_UNSIGNED_BYTE || (Format != GL_RGBA && Format != GL_RGB)) return GLU_INVALID_ENUM;
  if (!Current || !Entries().TexImage1D) return GLU_INVALID_VALUE;
  const int Channels = Format == GL_RGBA ? 4 : 3;
  GLint Target2 = 1;
  for (GLint V = Width, I = 1;; V >>= 1, I *= 2) {  // nearest power of two
    if (V == 1) {
      Target2 = I;
      break;
    }
    if (V == 3) {
      Target2 = I * 4;
      break;
    }
  }
  // A width of 10000 would give 8192 and is cut to 4096.
  Target2 = std::min<GLint>(Target2, 4096);
  const auto* In = static_cast<const GLubyte*>(Data);
  std::vector<GLubyte> Level(static_cast<size_t>(Target2) * Channels);
  for (GLint J = 0; J < Target2; ++J) {
    // From and To bound the new texel J, measured in source texels. With 3 texels made into 4,
    // texel 1 spans 0.75 to 1.5: it takes 0.25 of source texel 0 and 0.5 of texel 1, and dividing
    // by 0.75 weights them 1/3 and 2/3.
    const double From = static_cast<double>(J) * Width / Target2, To = static_cast<double>(J + 1) * Width / Target2;
    for (int C = 0; C < Channels; ++C) {
      double Sum = 0;
      for (GLint K = static_cast<GLint>(From); K < Width && K < To; ++K) {
        const double Cover = std::min<double>(K + 1, To) - std::max<double>(K, From);
        Sum += Cover * In[static_cast<size_t>(K) * Channels + C];
      }
      Level[static_cast<size_t>(J) * Channels + C] = static_cast<GLubyte>(std::lround(Sum / (To - From)));
    }
  }
  // Sends level L, then averages neighbouring pairs for the next one. W is a power of two, so each
  // halving is exact: widths 4, 2, 1 make three levels.
  for (GLint L = 0, W = Target2;; ++L) {
    Entries().TexImage1D(Target, L, Components, W, 0, Format, Type, Level.data());
    if (W == 1) break;
    const GLint Half = W / 2;
    std::vector<GLubyte> Next(static_cast<size_t>(Half) * Channels);
    // The added 1 rounds halves up, so 10 and 11 give 11.
    for (GLint J = 0; J < Half; ++J)
      for (int C = 0; C < Channels; ++C)
        Next[static_cast<size_t>(J) * Channels + C] = static_cast<GLubyte>(
            (Level[static_cast<size_t>(2 * J) * Channels + C] + Level[static_cast<size_t>(2 * J + 1) * Channels + C] + 1) / 2);
    Level.swap(Next);
    W = Half;
  }
  return 0;
}
}  // namespace Gl

// --- The off-screen set-up ------------------------------------------------------------------

TOffscreenGL::TFailure TOffscreenGL::Create(Integer Width, Integer Height) {
  Release();
  FError.clear();
  // Reads the error before Release, whose successful context calls clear it.
  auto Fail = [this](TFailure Why) {
    FError = OpenGLError();
    Release();
    return Why;
  };
  FScreen = GetDC(nullptr);
  FMemory = CreateCompatibleDC(FScreen);
  BITMAPINFO Info;
  Info.bmiHeader.biWidth = Width;
  // A positive height stores the rows bottom first, the order the renderer delivers them in.
  Info.bmiHeader.biHeight = Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 24;
  // Rows are padded as in CopyToDib, and the 64-bit arithmetic keeps the product from overflowing
  // before the cast.
  Info.bmiHeader.biSizeImage = static_cast<Cardinal>(((static_cast<Int64>(Width) * 3 + 3) & ~Int64{3}) * Height);
  void* Bits = nullptr;
  FDib = CreateDIBSection(FScreen, Info, DIB_RGB_COLORS, &Bits);
  if (!FMemory || !FDib || !Bits) return Fail(ofNoMemory);
  FBits = static_cast<Byte*>(Bits);
  // Kept because the bitmap must be deselected before Release deletes it.
  FPrevious = SelectObject(FMemory, FDib);

  PIXELFORMATDESCRIPTOR Pfd;
  Pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL;
  Pfd.iPixelType = PFD_TYPE_RGBA;
  Pfd.cColorBits = 24;
  Pfd.cDepthBits = 32;
  Pfd.iLayerType = PFD_MAIN_PLANE;
  const Integer Format = ChoosePixelFormat(FMemory, &Pfd);
  if (Format == 0 || !SetPixelFormat(FMemory, Format, &Pfd)) return Fail(ofNoPixelFormat);
  FContext = wglCreateContext(FMemory);
  if (!FContext || !wglMakeCurrent(FMemory, FContext)) return Fail(ofNoContext);
  FWidth = Width;
  FHeight = Height;
  return ofNone;
}

// Takes the context down while FMemory still holds the bitmap, then the bitmap, then the device
// contexts. Null handles are skipped, so a second call does no harm. If there was a context here,
// none is current afterwards, even when another object's was before.
void TOffscreenGL::Release() {
  FBits = nullptr;
  if (FContext) {
    // Binds this context first, since glFinish acts on whichever one is current, which may belong
    // to another object.
    if (wglMakeCurrent(FMemory, FContext)) Gl::glFinish();
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(FContext);
    FContext = nullptr;
  }
  if (FMemory) {
    // GDI does not delete a bitmap that is still selected in a device context.
    if (FPrevious) SelectObject(FMemory, FPrevious);
    if (FDib) DeleteObject(FDib);
    DeleteDC(FMemory);
    FMemory = nullptr;
  }
  FPrevious = nullptr;
  FDib = nullptr;
  if (FScreen) {
    ReleaseDC(nullptr, FScreen);
    FScreen = nullptr;
  }
  FWidth = FHeight = 0;
}

// Lets several objects take turns: call it before drawing, since Create, Release or MakeCurrent on
// another one can change the current context.
bool TOffscreenGL::MakeCurrent() const { return FContext && wglMakeCurrent(FMemory, FContext); }
