#pragma once
// Glyph bitmap routines shared by the button glyph engines and the edge
// panel: monochrome masks from key colours, painting a mask in a colour,
// bitmap copies through device-independent bits, greying, and selective
// nested frames.
#include "platform/controls/Controls.h"
#include "platform/graphics/Graphics.h"

#include <functional>
#include <vector>

// Sides of FrameSides, one bit each.
enum : Byte { fsLeft = 1, fsTop = 2, fsRight = 4, fsBottom = 8, fsAll = 15 };

// Key colour that stands for the source bitmap's bottom-left pixel.
constexpr TColor clBottomLeftPixel = -1;

// Draws Width nested one-pixel frames inside Rect: left and top lines in
// First, right and bottom lines in Second, only on the sides in Sides.
void FrameSides(TCanvas* Canvas, TRect Rect, TColor First, TColor Second, Integer Width, Byte Sides);

// Sets Mask to a monochrome bitmap of Size whose set (white) pixels are the
// pixels of Source, from SourceRect's top-left, equal to one of Keys. The Blt
// form matches through colour-to-monochrome transfers, the Scan form reads
// the pixels; both accept clBottomLeftPixel in Keys.
void MaskFromColoursByBlt(TBitmap* Mask, TBitmap* Source, const TRect& SourceRect, TPoint Size,
                          const std::vector<TColor>& Keys);
void MaskFromColoursByScan(TBitmap* Mask, TBitmap* Source, const TRect& SourceRect, TPoint Size,
                           const std::vector<TColor>& Keys);

// Paints the set pixels of Mask (Size of it) in Colour onto Dest at
// DestRect's top-left; the other pixels stay as they were.
void PaintMaskInColour(TBitmap* Mask, TBitmap* Dest, const TRect& DestRect, TPoint Size, TColor Colour);

// A copy of Source made through device-independent bits; the caller owns it.
TBitmap* CopyBitmapAsDIB(TBitmap* Source);

// Greys Bitmap in place: every pixel becomes the grey of its red channel.
void GrayFromRed(TBitmap* Bitmap);

// The requests an owner-drawn button sends itself: CN_DRAWITEM goes to
// Draw, CN_MEASUREITEM answers the button's width and height. True when
// Message was one of them (and is answered).
bool HandleOwnerDrawRequest(TControl* Button, TMessage& Message,
                            const std::function<void(const DRAWITEMSTRUCT&)>& Draw);
