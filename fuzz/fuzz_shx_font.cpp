// Stroke-font files come from beside the user's drawings: a damaged one must
// neither crash nor hang, whatever its index, definitions or subshapes say.
// The input is written as a font file, loaded, and every code of its index is
// stroked in both directions and measured, as glyphs and as one text.
#include "cad/model/fonts/SHX.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::string& Folder() {
  static const std::string Path = [] {
    const auto Dir = std::filesystem::temp_directory_path() / ("fuzz-shx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    return Dir.string();
  }();
  return Path;
}

void CheckPoints(const TcdSHXStrokePoints& Points, size_t Codes) {
  // What one glyph may make is bounded; so is a text of them.
  if (Points.size() > (Codes + 1) * (TcdSHXFont::MaxGlyphPoints * 3 + 8)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Name = Folder() + "/FONT.SHX";
  if (std::FILE* Out = std::fopen(Name.c_str(), "wb")) {
    if (Size) std::fwrite(Data, 1, Size, Out);
    std::fclose(Out);
  }
  TcdSHXFont Font(Name);
  if (!Font.LoadFontFile()) {
    if (Font.Loaded() || Font.ShapeCount() != 0) std::abort();
    // A font that did not load draws nothing, whatever it is asked for.
    TcdSHXStrokePoints Points;
    Double X = 0, Y = 0;
    for (Word Code : {Word(1), Word('A'), Word(255), Word(0x8140)})
      if (Font.StrokeGlyph(Code, false, true, true, 0, 0, X, Y, Points) || !Points.empty())
        std::abort();
    return 0;
  }
  std::string Text;
  std::u16string Wide;
  const bool Direct = Font.Kind() == TcdSHXFileKind::Shapes;
  for (Integer I = 0; I < Font.ShapeCount(); ++I) {
    const Word Code = Font.Shape(I).Code;
    const Integer Found = Font.ShapeIndexOf(Code, Direct);
    if (Found >= 0 && Font.Shape(Found).Code != Code) std::abort();
    for (bool Vertical : {false, true}) {
      TcdSHXStrokePoints Points;
      Double X = 0, Y = 0;
      Font.StrokeGlyph(Code, Vertical, true, true, 0, 0, X, Y, Points);
      Font.StrokeGlyphScaled(Code, Vertical, false, false, 1, 1, X, Y, Points, 0.5);
      CheckPoints(Points, 2);
    }
    if (Code <= 255) Text += static_cast<char>(Code ? Code : 1);
    Wide += static_cast<char16_t>(Code);
  }
  // The same file as a style's primary and big font, and as a file by name.
  TcdSHXFontList List(Folder(), "font.shx");
  List.AddTextStyle("S", "font", "FONT.SHX", 0, 0, 0, 0, 1);
  for (bool Vertical : {false, true}) {
    TcdSHXStrokePoints Points;
    TcdSHXStrokeResult Stroked;
    TcdSHXMeasureResult Measured;
    List.StrokeTextByStyle("S", Text, Wide, Points, Stroked);
    List.StrokeTextByStyle("S", "", Wide, Points, Stroked);
    List.StrokeTextByFont("font", "", Wide, Points, false, Vertical, Stroked);
    CheckPoints(Points, 3 * Wide.size());
    List.MeasureTextByStyle("S", Text, Wide, Measured);
    List.MeasureTextByFont("font", "", Wide, Vertical, Measured);
  }
  return 0;
}
