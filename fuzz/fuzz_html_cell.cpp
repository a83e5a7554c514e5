// libFuzzer target: the cell mark-up renderer on arbitrary text, measuring,
// hit-testing and drawing, with and without word wrap; and the tag stripper
// and control rewriting on the same text.
#include "grid/html/GrdHTMLE.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 4096) return 0;  // each line is laid out twice: keep runs short
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  static TBitmap* Cell = new TBitmap(120, 60);
  THTMLPictureCache Cache;  // "FILE://" names may point anywhere; only regular files are read
  for (int Mode = 0; Mode < 4; ++Mode) {
    THtmlRenderOptions O;
    O.PictureCache = &Cache;
    O.MeasureOnly = Mode == 0;
    O.HitTestOnly = Mode == 1;
    O.WordWrap = Mode != 3;
    O.X = static_cast<Integer>(Size % 120);
    O.Y = static_cast<Integer>(Size % 60);
    O.FocusLink = 0;
    THtmlRenderResult R;
    RenderHtmlCell(Cell->Canvas(), Text, {0, 0, 120, 60}, O, R);  // raises nothing
  }
  (void)HtmlToPlainText(Text);
  std::string Copy = Text;
  (void)SetHtmlControlValue(Copy, "a", "<v>");
  return 0;
}
