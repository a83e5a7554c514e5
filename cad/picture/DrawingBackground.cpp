#include "cad/picture/DrawingBackground.h"

#include "cad/picture/DXFImage.h"
#include "cad/picture/RecordedDashes.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>

TMetafile* RecordDrawingBackground(TcdDXFImage& Drawing) {
  const TCADBox3D& Box = Drawing.DrawingBox;
  const Double W = std::fabs(Box.x2 - Box.x1), H = std::fabs(Box.y2 - Box.y1), Long = 1000000.0;
  const auto Side = [](Double V) { return std::isfinite(V) ? std::max(1, static_cast<Integer>(std::lround(V))) : 1; };
  return Drawing.ExportToMetafile(Side(W >= H ? Long : Long * W / H), Side(H >= W ? Long : Long * H / W));
}

bool DrawingWasRecorded(const TcdDXFImage& Drawing) {
  // A recording's long side is thousands of pixels; its short one may be
  // none at all (a drawing far flatter than it is long).
  return std::max(Drawing.RecordedPixels.X, Drawing.RecordedPixels.Y) >= 2;
}

bool DrawingRecordingHolds(const TcdDXFImage& Drawing, const TRect& Frame) {
  const TPoint& Recorded = Drawing.RecordedPixels;
  const Int64 Across = std::llabs(Int64(Frame.Right) - Frame.Left), Down = std::llabs(Int64(Frame.Bottom) - Frame.Top);
  return Recorded.X > 1 && Recorded.Y > 1 && Across <= Recorded.X - 1 && Down <= Recorded.Y - 1;
}

bool PaintDrawingBackground(TcdDXFImage* Drawing, TMetafile& Recording, HDC Dc, const TRect& Frame,
                            const TPlayStop& Stop) {
  if (Recording.Empty()) return true;
  const bool Upright = Frame.Right >= Frame.Left && Frame.Bottom >= Frame.Top;
  if (!Drawing || !Upright || !DrawingWasRecorded(*Drawing)) return PlayEnhMetaFile(Dc, Recording.Handle(), Frame, Stop);
  if (DrawingRecordingHolds(*Drawing, Frame)) {
    // The box spans the recording from its first pixel to its last: so it
    // spans the frame, its far edge on the frame's last pixel.
    const TPoint& R = Drawing->RecordedPixels;
    return PlayEnhMetaFileSpan(Dc, Recording.Handle(), {0, 0, R.X - 1, R.Y - 1}, Frame, Stop);
  }
  // The drawing at the frame's scale: the target's clip bounds what is
  // painted, and a figure far outside it lands on the saturated edges of
  // the device's coordinates, never drawn. Its dashed figures go to the
  // target as the recording's player draws them: dashes cut only where the
  // target shows them, and a pattern that repeats within two pixels along
  // a part drawn as its line, as the recording is played (a zoom costs what
  // it shows, a drawing the frame stretches one way what its recording
  // costs).
  TCanvas Canvas;
  Canvas.SetHandle(Dc);
  const bool Filled = Drawing->FillBackground;
  Drawing->FillBackground = false;
  Drawing->PaintStop = Stop;
  Drawing->PlaysRecordedDashes = true;
  const TPlayedPatterns Patterns;
  TScopeGuard Restore([&] {
    Drawing->FillBackground = Filled;
    Drawing->PaintStop = nullptr;
    Drawing->PlaysRecordedDashes = false;
    Canvas.SetHandle(nullptr);
  });
  try {
    Drawing->PaintInRect(&Canvas, {Frame.Left, Frame.Top, TcdFrameState::SaturatingAdd(Frame.Right, 1),
                                   TcdFrameState::SaturatingAdd(Frame.Bottom, 1)});
  } catch (const EAbort&) {
    return false;
  }
  return true;
}
