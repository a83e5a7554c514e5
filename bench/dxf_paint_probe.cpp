// Not a benchmark: loads one DXF file into the drawing picture and paints it
// into a 2000 x 2000 bitmap, as a process of its own, for
// compare_dxf_paint.sh. Prints the seconds of the paint, then those of the
// load; with a second argument the picture is also written as a PNG file.
//   dxf_paint_probe FILE [OUT.png]
#include "cad/picture/DXFImage.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"

#include <chrono>
#include <clocale>
#include <iostream>

int main(int Argc, char** Argv) {
  std::setlocale(LC_ALL, "");
  PinNumericLocale();
  if (Argc != 2 && Argc != 3) {
    std::cerr << "usage: dxf_paint_probe FILE [OUT.png]\n";
    return 2;
  }
  try {
    using TClock = std::chrono::steady_clock;
    RegisterPictureClasses();
    RegisterDXFImageClass();
    TcdDXFImage Picture;
    const auto LoadStart = TClock::now();
    Picture.LoadPictureFile(Argv[1]);
    const double Load = std::chrono::duration<double>(TClock::now() - LoadStart).count();
    TBitmap Bitmap(2000, 2000);
    const auto PaintStart = TClock::now();
    Picture.PaintInRect(Bitmap.Canvas(), TRect{0, 0, 2000, 2000});
    const double Paint = std::chrono::duration<double>(TClock::now() - PaintStart).count();
    std::cout << FormatFloat("0.0000", Paint) << " " << FormatFloat("0.0000", Load) << "\n";
    if (Argc == 3) {
      TPngImage Png;
      Png.Assign(&Bitmap);
      Png.SaveToFile(Argv[2]);
    }
  } catch (const Exception& E) {
    std::cerr << E.Message() << "\n";
    return 1;
  }
  return 0;
}
