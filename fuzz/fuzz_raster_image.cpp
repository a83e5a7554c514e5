// libFuzzer target: picture data of a drawing's raster image from outside,
// through the GDI+ image made from a stream (BMP, PNG, GIF, JPEG, TIFF) drawn
// onto a turned parallelogram with and without a colour key, and through the
// DIB picture (read, turned, written and read back). None may crash, read out
// of bounds, or answer success without an image.
#include "cad/model/raster/CADBitmap.h"
#include "platform/classes/Interfaces.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/GdiPlusFlat.h"
#include "platform/graphics/Graphics.h"

#include <cstddef>
#include <cstdint>

using namespace gdiplus;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static uintptr_t Token = [] {
    uintptr_t T = 0;
    GpStartupInput In;
    GpStartupOutput Out;
    GdiplusStartup(&T, &In, &Out);
    return T;
  }();
  (void)Token;
  TMemoryStream Stream;
  Stream.WriteBuffer(Data, static_cast<Int64>(Size));
  Stream.SetPosition(0);
  auto* Adapter = new TStreamAdapter(&Stream);
  Adapter->AddRef();
  GpBitmap* Image = nullptr;
  const GpStatus S = GdipCreateBitmapFromStream(Adapter, &Image);
  Adapter->Release();
  if ((S == GpOk) != (Image != nullptr)) __builtin_trap();
  if (Image) {
    TBitmap Target(24, 24);
    Target.SetPixelFormat(pf32bit);
    GpGraphics* G = nullptr;
    if (GdipCreateFromHDC(Target.Canvas()->Handle(), &G) != GpOk) __builtin_trap();
    const GpPoint Points[] = {{20, 2}, {22, 20}, {2, 4}};
    GdipDrawImagePointsI(G, Image, Points, 3);
    GpImageAttributes* Key = nullptr;
    GdipCreateImageAttributes(&Key);
    GdipSetImageAttributesColorKeys(Key, 0, 1, 0xFF000000u, 0xFF808080u);
    GdipSetInterpolationMode(G, InterpolationModeNearestNeighbor);
    GdipDrawImagePointsRectI(G, Image, Points, 3, -3, 1, 40, 7, UnitPixel, Key, nullptr, nullptr);
    GdipDisposeImageAttributes(Key);
    GdipDeleteGraphics(G);
    GdipDisposeImage(Image);
  }
  if (Size >= 2 && Data[0] == 'B' && Data[1] == 'M') {
    try {
      Stream.SetPosition(0);
      TcdBitmap Dib;
      Dib.LoadFromStream(&Stream);
      if (Dib.Width() * Dib.Height() > 1 << 20) return 0;
      Dib.Rotate(90);
      TMemoryStream Out;
      if (!Dib.Empty()) {
        Dib.SaveToStream(&Out);
        Out.SetPosition(0);
        TcdBitmap Back;
        Back.LoadFromStream(&Out);
        if (Back.Width() != Dib.Width() || Back.Height() != Dib.Height()) __builtin_trap();
      }
    } catch (const EInvalidGraphic&) {
    } catch (const EReadError&) {
    }
  }
  return 0;
}
