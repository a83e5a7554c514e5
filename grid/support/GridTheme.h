#pragma once
// The grid's binding to visual-style drawing: the four entry points the grid
// and its editor controls call, bound once at start-up. Callers test
// ThemeLibraryLoaded (or the grid's IsWinXP) before they use them.
#include "platform/controls/Themes.h"

#include <string>

extern bool ThemeLibraryLoaded;
extern HTHEME (*OpenThemeDataProc)(HWND Wnd, const std::string& ClassList);
extern Integer (*CloseThemeDataProc)(HTHEME Theme);
extern Integer (*DrawThemeBackgroundProc)(HTHEME Theme, HDC Dc, Integer PartId, Integer StateId, const TRect* Rect,
                                          const TRect* Clip);
extern bool (*IsThemeActiveProc)();

// Binds the entry points (once; later calls do nothing).
void LoadThemeLibrary();
// Unbinds them.
void ReleaseThemeLibrary();
