// The GDI+ binding, and the one instance the contour maps share.
#include "views/map/DynGdiPlus.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/FileNames.h"

#include <memory>

// Loads the GDI+ library at run time, fills tables of its entry points, starts it, and shares one
// counted instance. A binding passes through loading, resolving and Start, and a failure at any of
// these leaves FLibrary null, which is what Exists reports. Entries found before a failure are not
// cleared, so Exists has to be asked before an entry is called. Calls go by position in the
// tables, so the order of the names matters: Start uses entry 0 and the destructor entry 1.
const char* const GdiPlusBaseNames[GdiPlusBaseCount] = {
    "GdiplusStartup",          "GdiplusShutdown",       "GdipDeleteGraphics",     "GdipCreateFromHDC",
    "GdipLoadImageFromStream", "GdipLoadImageFromFile", "GdipDrawImageRectI",     "GdipDrawImageRectRectI",
    "GdipDisposeImage",        "GdipGetImageRawFormat", "GdipGetImageWidth",      "GdipGetImageHeight",
    "GdipSaveImageToStream",   "GdipCreateBitmapFromHBITMAP", "GdipCreateBitmapFromGdiDib"};

const char* const GdiPlusFullNames[GdiPlusFullCount] = {
    "GdipDrawLineI", "GdipCreatePen1", "GdipDeletePen", "GdipFlush", "GdipSetSmoothingMode",
    "GdipSetTextRenderingHint", "GdipSetPenBrushFill", "GdipSetPenColor", "GdipSetPenWidth", "GdipDeleteBrush",
    "GdipCreateSolidFill", "GdipFillRectangleI", "GdipFillEllipseI", "GdipDrawEllipseI", "GdipDrawCurveI",
    "GdipGraphicsClear", "GdipSetPageUnit", "GdipDrawRectangleI", "GdipSetPenDashStyle", "GdipDrawPolygonI",
    "GdipFillPolygonI", "GdipSetWorldTransform", "GdipGetWorldTransform", "GdipCreateMatrix", "GdipCreateMatrix2",
    "GdipDeleteMatrix", "GdipSetMatrixElements", "GdipMultiplyMatrix", "GdipScaleMatrix", "GdipTranslateMatrix",
    "GdipDrawLinesI", "GdipRecordMetafileI", "GdipRecordMetafileStreamI", "GdipPlayMetafileRecord",
    "GdipEnumerateMetafileDestRectI", "GdipResetWorldTransform", "GdipRotateWorldTransform",
    "GdipTranslateWorldTransform", "GdipGetImageGraphicsContext", "GdipCreateFontFromDC", "GdipDeleteFont",
    "GdipCreateFontFromLogfontW", "GdipDrawString", "GdipMeasureString", "GdipDrawDriverString", "GdipCreatePath",
    "GdipDeletePath", "GdipDrawPath", "GdipFillPath", "GdipAddPathLineI", "GdipAddPathLine2I", "GdipAddPathArcI",
    "GdipAddPathCurveI", "GdipAddPathClosedCurveI", "GdipAddPathEllipseI", "GdipAddPathPolygonI",
    "GdipAddPathRectangleI", "GdipClosePathFigure", "GdipDrawArcI", "GdipDrawBezierI", "GdipDrawPieI",
    "GdipCreateBitmapFromScan0", "GdipBitmapLockBits", "GdipBitmapUnlockBits"};

// Goes on past a missing name, so each slot is written, with null where the library lacks the
// entry.
bool ResolveProcs(HMODULE Library, void** Entries, const char* const* Names, size_t Count) {
  bool All = true;
  for (size_t I = 0; I < Count; ++I) {
    Entries[I] = GetProcAddress(Library, Names[I]);
    if (!Entries[I]) All = false;
  }
  return All;
}

HMODULE LoadLibraryProcs(const std::string& FileName, void** Entries, const char* const* Names, size_t Count) {
  // The error mode belongs to the whole process, so it is changed only around the load and then
  // put back.
  const Cardinal Mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HMODULE Library = LoadLibrary(FileName);
  SetErrorMode(Mode);
  if (!Library) return nullptr;
  if (!ResolveProcs(Library, Entries, Names, Count)) {
    // One missing name rejects the whole library, and the reference just taken is given back.
    FreeLibrary(Library);
    return nullptr;
  }
  return Library;
}

TGDIPlus::TGDIPlus(const std::string& LibraryName) {
  if (!FLibrary) FLibrary = LoadLibraryProcs(LibraryName, BaseEntries, GdiPlusBaseNames, GdiPlusBaseCount);
  Start();
}

void TGDIPlus::Start() {
  if (!FLibrary) return;
  GdiplusStartupInput Input;
  Input.GdiplusVersion = 1;
  // Without its background thread, GDI+ hands back a hook and an unhook function in FOutput, which
  // the program must call itself.
  Input.SuppressBackgroundThread = 1;
  const auto Startup = reinterpret_cast<TGdiplusStartupProc>(BaseEntries[0]);
  // Any status but 0 is a failure. The token is cleared so that the destructor does not shut down
  // what never started.
  if (Startup(&FToken, &Input, &FOutput) != 0) {
    FToken = 0;
    UnloadLibrary();
    return;
  }
  if (FOutput.NotificationHook) FOutput.NotificationHook(&FHookToken);
}

TGDIPlus::~TGDIPlus() {
  // The reverse of starting: unhook, shut down, and only then unload, since both calls run code
  // inside the library.
  if (FToken) {
    if (FOutput.NotificationUnhook) FOutput.NotificationUnhook(FHookToken);
    reinterpret_cast<TGdiplusShutdownProc>(BaseEntries[1])(FToken);
    FToken = 0;
  }
  UnloadLibrary();
}

void TGDIPlus::UnloadLibrary() {
  if (FLibrary) FreeLibrary(FLibrary);
  FLibrary = nullptr;
}

TGDIPlusFull::TGDIPlusFull(const std::string& LibraryName) {
  // The name as given (relative to the current folder), else the program's
  // own copies. (The search through another program's installation that
  // Windows offers locates Windows libraries, none of which load here.)
  std::string Name = LibraryName;
  if (Name.empty() || !FileExists(Name)) {
    const std::string Folder = ExtractFilePath(Application->ExeName());
    Name = Folder + "gdiplus11.dll";
    if (!FileExists(Name)) Name = Folder + "gdiplus.dll";
    if (!FileExists(Name)) Name = "gdiplus.dll";  // wherever the platform finds it
  }
  FLibrary = LoadLibraryProcs(Name, BaseEntries, GdiPlusBaseNames, GdiPlusBaseCount);
  if (!FLibrary) return;
  // The base entries alone are not enough here: if a drawing entry is missing, the library is
  // dropped before GDI+ is started.
  if (!ResolveProcs(FLibrary, FullEntries, GdiPlusFullNames, GdiPlusFullCount)) {
    UnloadLibrary();
    return;
  }
  Start();
}

namespace {

std::unique_ptr<TGDIPlusFull> Binding;  // freed at the end at the latest
int Users = 0;

}  // namespace

TGDIPlusFull* GdiPlus() { return Binding.get(); }

// Only the step from 0 to 1 users builds the binding. It exists even when GDI+ could not be
// loaded, so a non-null GdiPlus() does not replace asking Exists.
void AcquireGdiPlus() {
  if (Users++ == 0) Binding = std::make_unique<TGDIPlusFull>("gdiplus.dll");
}

// With two users, the first release leaves the binding alone and the second frees it. A release at
// 0 does nothing, so the count cannot go negative.
void ReleaseGdiPlus() {
  if (Users > 0 && --Users == 0) Binding.reset();
}
