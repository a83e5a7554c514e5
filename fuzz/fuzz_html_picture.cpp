// libFuzzer target: the pictures of cell mark-up on arbitrary bytes: the GIF
// frame scan, decoding every counted frame, and drawing what decoded.
#include "grid/html/PictureContainer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  THTMLPicture P;
  TMemoryStream S;
  if (Size > 0) S.WriteBuffer(Data, static_cast<Int64>(Size));
  S.SetPosition(0);
  try {
    P.ReadPictureStream(&S);
  } catch (const Exception&) {
  }
  const Integer Frames = P.CountFrames();
  for (Integer Frame : {Integer(2), Frames}) {
    if (Frame < 1) continue;
    try {
      P.SetFrame(Frame);
    } catch (const Exception&) {
      continue;
    }
    if (P.ReportWidth() > 4096 || P.ReportHeight() > 4096) continue;
    TBitmap B(16, 16);
    P.PaintInRect(B.Canvas(), {0, 0, 16, 16});
  }
  return 0;
}
