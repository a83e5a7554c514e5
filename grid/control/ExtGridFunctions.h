#pragma once
// The data grid's free functions: file versions, A1 range addresses, the
// grid's clipboard format, its start-up, and the size rules of sizing to
// content.
#include "platform/controls/Messages.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <string>
#include <string_view>

class TCanvas;

// The high 32 bits of a file's version (major in the upper half), or -1
// when the file has no version resource or a malformed one.
Integer ReadFileVersionHigh(const std::string& FileName);
// The same over the bytes of a program image.
Integer ReadFileVersionHighFromBytes(const Byte* Data, size_t Size);
// Adds the transparent extended style to a window, keeping its other styles.
void AddTransparentStyle(HWND Window);

// A range address in A1 form ("$B$3:$D$5", "C5", "$1:$4" for whole rows,
// which span columns 1 to 256) as first and last column and row, from 1;
// false when it does not parse. Any number of column letters is read.
bool ParseRangeAddress(std::string_view Address, Integer& FirstCol, Integer& FirstRow, Integer& LastCol,
                       Integer& LastRow);

// The grid's private clipboard format "TExtStringGrid Cells" (0 before start-up).
Word GridCellsClipboardFormat();
// Registers the grid's classes with the streaming and its clipboard format;
// called once at start-up.
void RegisterGridClasses();

// ---- Sizing to content and rotated text
// The limit rule of automatic sizes: Value within Min..Max (0: no limit), unless Min equals Max.
Integer CheckSizeLimits(Integer Value, Integer Min, Integer Max);
// A font size grown by the zoom, at least 1 point.
Integer ZoomedFontSize(Integer Size, Integer Zoom);
// TExtStringGrid::PlaceRotatedText measuring in the given canvas's font.
void PlaceRotatedTextIn(TCanvas* Canvas, TRect& R, Integer Angle, Integer VAlign, Integer HAlign,
                        const std::string& Text);
