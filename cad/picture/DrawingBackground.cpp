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

namespace {

// Whether Dc's logical units are larger than its device's pixels, its
// page only scaling them (a page laid out in the screen's pixels); Frame
// is then put in the device's pixels.
bool PaintInDots(HDC Dc, TRect& Frame) {
  XFORM World{};
  if (!GetWorldTransform(Dc, &World) || World.eM11 != 1 || World.eM12 != 0 || World.eM21 != 0 || World.eM22 != 1 ||
      World.eDx != 0 || World.eDy != 0)
    return false;
  constexpr Integer Far = 1 << 16;
  TPoint P[3] = {{0, 0}, {Far, 0}, {0, Far}};
  if (!LPtoDP(Dc, P, 3)) return false;
  const Double KX = Double(P[1].X - P[0].X) / Far, KY = Double(P[2].Y - P[0].Y) / Far;
  if (P[1].Y != P[0].Y || P[2].X != P[0].X || !(KX > 1.01) || !(KY > 1.01)) return false;
  const auto At = [](Double Origin, Double K, Integer V) {
    return TcdFrameState::DeviceCoordinate(Origin + K * static_cast<Double>(V));
  };
  Frame = {At(P[0].X, KX, Frame.Left), At(P[0].Y, KY, Frame.Top), At(P[0].X, KX, Frame.Right),
           At(P[0].Y, KY, Frame.Bottom)};
  return true;
}

}  // namespace

bool PaintDrawingBackground(TcdDXFImage* Drawing, TMetafile& Recording, HDC Dc, const TRect& Frame,
                            const TPlayStop& Stop) {
  if (Recording.Empty()) return true;
  const bool Upright = Frame.Right >= Frame.Left && Frame.Bottom >= Frame.Top;
  if (!Drawing || !Upright || !DrawingWasRecorded(*Drawing)) return PlayEnhMetaFile(Dc, Recording.Handle(), Frame, Stop);
  // On a page laid out in the screen's pixels (a print: some three of its
  // dots to a pixel) the recording holds as long as its pixels are no
  // larger than the page's dots, and past that the drawing is painted in
  // those dots, as the screen paints it in its pixels: its points land on
  // the nearest dot and its curves are cut to half a dot. Judged by the
  // layout's pixels, a page whose layout is smaller than the window played
  // the recording where the screen paints the drawing (a small circle a
  // polygon of its recorded chords, steps of three dots).
  TRect Target = Frame;
  const bool Dots = PaintInDots(Dc, Target);
  if (DrawingRecordingHolds(*Drawing, Target)) {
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
  // Painted in a page's dots, thin lines and plain points keep the width of
  // the layout's pixel (the page saved under the paint).
  const Integer Saved = Dots ? SaveDC(Dc) : 0;
  if (Saved != 0) {
    SetMapMode(Dc, MM_TEXT);
    SetWindowOrgEx(Dc, 0, 0);
    SetViewportOrgEx(Dc, 0, 0);
  }
  TScopeGuard Page([&] {
    if (Saved != 0) RestoreDC(Dc, Saved);
  });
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
    Drawing->PaintInRect(&Canvas, {Target.Left, Target.Top, TcdFrameState::SaturatingAdd(Target.Right, 1),
                                   TcdFrameState::SaturatingAdd(Target.Bottom, 1)});
  } catch (const EAbort&) {
    return false;
  }
  return true;
}
