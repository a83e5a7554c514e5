/*
 * Binds the platform's theme calls to function pointers and draws themed parts through them.
 * LoadThemeLibrary has to run before DrawGridThemePart can succeed, and ReleaseThemeLibrary puts
 * everything back to unbound.
 */
#include "grid/base/GridTheme.h"

bool ThemeLibraryLoaded = false;
HTHEME (*OpenThemeDataProc)(HWND, const std::string&) = nullptr;
Integer (*CloseThemeDataProc)(HTHEME) = nullptr;
Integer (*DrawThemeBackgroundProc)(HTHEME, HDC, Integer, Integer, const TRect*, const TRect*) = nullptr;
bool (*IsThemeActiveProc)() = nullptr;

void LoadThemeLibrary() {
  if (ThemeLibraryLoaded) return;
  // The platform layer always draws themed parts; of its theme calls the
  // grid needs only these four.
  OpenThemeDataProc = &OpenThemeData;
  CloseThemeDataProc = &CloseThemeData;
  DrawThemeBackgroundProc = &DrawThemeBackground;
  IsThemeActiveProc = &IsThemeActive;
  // Set last, so that the flag is not true before the four pointers are filled.
  ThemeLibraryLoaded = true;
}

void ReleaseThemeLibrary() {
  if (!ThemeLibraryLoaded) return;
  OpenThemeDataProc = nullptr;
  CloseThemeDataProc = nullptr;
  DrawThemeBackgroundProc = nullptr;
  IsThemeActiveProc = nullptr;
  ThemeLibraryLoaded = false;
}

bool DrawGridThemePart(HWND Wnd, HDC Dc, const char* ClassName, Integer Part, Integer State, const TRect& R) {
  if (!ThemeLibraryLoaded || !OpenThemeDataProc || !DrawThemeBackgroundProc || !CloseThemeDataProc) return false;
  HTHEME Theme = OpenThemeDataProc(Wnd, ClassName);
  if (!Theme) return false;
  DrawThemeBackgroundProc(Theme, Dc, Part, State, &R, nullptr);
  // The theme is opened and closed within one call, so no handle outlives the drawing.
  CloseThemeDataProc(Theme);
  return true;
}
