// Formatted texts come from drawing files: a hostile one must neither hang
// nor crash the format-code parser or the layout. The input is the text of
// a multi-line text with a fixed style (wrapped at a reference width when
// its first byte is odd), and, as a value, a single-line text.
#include "cad/model/database/DXFConverter.h"
#include "cad/model/fonts/TextGlyphs.h"
#include "cad/model/text/DXFText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct TFixture {
  TcdDXFConverter Converter;
  TFixture() {
    TcdDXFStyle* Style = Converter.StyleByName("STANDARD");
    Style->FontFile = "arial.ttf";
    Style->FontFaceName = "Arial";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 4096) return 0;
  static TFixture F;
  // Every face an "\F" code names gets a glyph set; a picture's last user
  // frees them, here the run does now and then.
  if (CADGlyphContainer().Count() > 64) CADGlyphContainer().Clear();
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  TcdDXFMText M;
  M.Text = Text;
  M.TextHeight = 2.5;
  M.ReferenceWidth = (Size && (Data[0] & 1)) ? 20.0f : 0.0f;
  M.SetAttachment(Size ? static_cast<Byte>(1 + Data[Size - 1] % 10) : 1);
  M.FinishLoading(&F.Converter);
  // A text of n characters makes at most n fragments (and the splits of
  // wrapping and stacking, at most one per character again).
  if (static_cast<size_t>(M.FragmentCount()) > 2 * Size + 1) std::abort();
  TcdDXFText T;
  T.SetTextString(Text);
  T.SetHeight(2.5);
  T.SetPoint1({10, 0, 0});
  T.HAlign = Size ? Data[0] % 6 : 0;
  T.FinishLoading(&F.Converter);
  return 0;
}
