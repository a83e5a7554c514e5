#pragma once
// The platform's GDI+ flat functions (platform/graphics/GdiPlusFlat.h) as the
// run-time library "gdiplus.dll": after RegisterGdiPlusLibrary, loading that
// name (any letter case, any folder) finds them. Only the functions the CAD
// drawings use are there; a binding that asks for more finds the library
// incomplete.
void RegisterGdiPlusLibrary();
