/*
 * Registers the GDI+ function table under its library name unless that name is already taken.
 */
#include "platform/services/GdiPlusLibrary.h"

#include "platform/graphics/GdiPlusFlat.h"
#include "platform/services/DynamicLibraries.h"

void RegisterGdiPlusLibrary() {
  if (!PlatformLibraryExists("gdiplus.dll")) RegisterPlatformLibrary("gdiplus.dll", gdiplus::GdiPlusFlatEntries());
}
