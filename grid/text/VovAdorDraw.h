#pragma once
// Drawing routines the grid's cell painting and its small controls share:
// a darker shade, bitmaps with a transparent colour, progress bars and
// pies, banded gradients, the combo drop-down button and the zigzag that
// marks a range of characters. Each draws on the canvas it is given and
// leaves pen, brush and font as it set them.
#include "platform/controls/Controls.h"
#include "platform/graphics/Graphics.h"

#include <string>

// Red, green and blue each halved (system colours resolved first).
TColor HalveColor(TColor Color);
// The bitmap at its own size at R's top-left, its top-left pixel's colour
// showing Background.
void DrawBitmapTransparent(TCanvas* Canvas, TBitmap* Bitmap, TColor Background, const TRect& R);
// A bitmap resource of the program drawn so; nothing when there is none.
void DrawResourceBitmap(TCanvas* Canvas, TColor Background, const TRect& R, const std::string& Name);
// Percentages outside 0..100 are drawn as their nearest end.
void DrawProgressBar(TCanvas* Canvas, TRect R, TColor BarColor, TColor BarTextColor, TColor RestColor,
                     TColor RestTextColor, Integer Percent, Integer MarginX, Integer MarginY);
void DrawProgressPie(TCanvas* Canvas, const TRect& R, TColor FillColor, Integer Percent);
void FillGradient(TCanvas* Canvas, TColor From, TColor To, Integer Bands, const TRect& R, bool Horizontal);
void DrawComboButton(TCanvas* Canvas, HWND Window, const TRect& R, bool Themed);
// A red zigzag under Count characters of Text from First (0-based) on, the
// characters placed as a single-line edit of Owner's font shows them in R.
void DrawErrorUnderline(TWinControl* Owner, TCanvas* Canvas, const std::string& Text, const TRect& R,
                        Integer Offset, Integer First, Integer Count);
