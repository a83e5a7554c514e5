#pragma once
// What the screen shows of a window, as opposed to the window's own state.
#include "platform/controls/Messages.h"

// Whether the window's native widget shows on the screen (it and all its
// native ancestors shown).
bool NativeWindowShown(HWND Wnd);
