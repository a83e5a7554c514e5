#pragma once
// What the display shows of a window, as against what the window painted.
#include "platform/controls/WinApi.h"

#include <memory>

// The window's pixels as the display holds them now, taken from the screen:
// what the window painted but the display has not been given yet is not in
// it (GetWindowFrameImage paints the window anew). Empty when the window is
// not shown.
std::shared_ptr<TDibImage> GetWindowScreenImage(HWND Wnd);
