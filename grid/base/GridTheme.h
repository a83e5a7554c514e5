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

// Draws a part of a visual-style class through the bound entry points;
// false when the library is not bound or no theme of that class draws it
// (the caller then draws the classic look).
bool DrawGridThemePart(HWND Wnd, HDC Dc, const char* ClassName, Integer Part, Integer State, const TRect& R);
