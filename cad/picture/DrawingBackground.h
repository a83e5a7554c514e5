#pragma once
// A drawing shown behind a map: recorded once, at the finest a metafile
// holds, and played into the frame the map gives it. Where one recorded
// pixel would be larger than a pixel of the frame (the map zoomed in, or a
// short side stretched), the drawing itself is painted into the frame at
// the frame's own scale, only what the target shows: a recording's pixel
// played larger puts every figure up to that pixel off its place and turns
// a point into a block. The map and the background probe paint through
// here, so that what the one shows the other measures.
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/Metafile.h"

class TcdDXFImage;

// The recording of Drawing as a map's background: its longer side a
// million hundredths of a millimetre (ExportToMetafile keeps the side to
// what a metafile holds), the shorter one in proportion. The caller owns
// it. Progress and Escape as ExportToMetafile reports and looks at them.
TMetafile* RecordDrawingBackground(TcdDXFImage& Drawing);

// Whether Drawing was recorded (RecordDrawingBackground), however few
// pixels its recording has across its short side.
bool DrawingWasRecorded(const TcdDXFImage& Drawing);

// Whether Drawing's last recording (RecordDrawingBackground) holds for
// Frame: none of its pixels larger than a pixel of the frame (never for a
// recording of fewer than two pixels on a side: a drawing far flatter
// than long).
bool DrawingRecordingHolds(const TcdDXFImage& Drawing, const TRect& Frame);

// Shows Drawing on Dc in Frame, from the pixel of the drawing box's near
// corner (left, top) to the pixel of its far corner (right, bottom), both
// included: its recording played from its first pixel to its last where it
// holds, else the drawing painted there (a drawing without height or
// width: on the frame's middle line). Mirrored frames, and a drawing never
// recorded: the recording played over Frame. Without a drawing, the
// recording played over Frame.
// Stop is asked as it goes; false when it answered true (Dc keeps what was
// drawn).
bool PaintDrawingBackground(TcdDXFImage* Drawing, TMetafile& Recording, HDC Dc, const TRect& Frame,
                            const TPlayStop& Stop);
