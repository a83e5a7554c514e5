#pragma once
// The GDI+ flat programming interface bound at run time: the library is
// looked for, loaded, its entry points resolved by name and GDI+ started;
// when any of this fails the binding reports that GDI+ is not there
// (Exists false) and nothing else happens. The contour map does not depend
// on it for drawing.
#include "platform/classes/Classes.h"
#include "platform/services/DynamicLibraries.h"

#include <cstdint>
#include <string>

using GpStatus = int;  // 0: Ok

struct GdiplusStartupInput {
  uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  int32_t SuppressBackgroundThread = 0;
  int32_t SuppressExternalCodecs = 0;
};
using TNotificationHookProc = GpStatus (*)(uintptr_t* Token);
using TNotificationUnhookProc = void (*)(uintptr_t Token);
struct GdiplusStartupOutput {
  TNotificationHookProc NotificationHook = nullptr;
  TNotificationUnhookProc NotificationUnhook = nullptr;
};
using TGdiplusStartupProc = GpStatus (*)(uintptr_t* Token, const GdiplusStartupInput* Input,
                                         GdiplusStartupOutput* Output);
using TGdiplusShutdownProc = void (*)(uintptr_t Token);

inline constexpr size_t GdiPlusBaseCount = 15, GdiPlusFullCount = 64;
// The entry points' names, in the order of the binding's tables.
extern const char* const GdiPlusBaseNames[GdiPlusBaseCount];
extern const char* const GdiPlusFullNames[GdiPlusFullCount];

// Loads the library and resolves the names into Entries; the library, or
// null (nothing kept loaded) when it cannot be loaded or lacks a name.
HMODULE LoadLibraryProcs(const std::string& FileName, void** Entries, const char* const* Names, size_t Count);
// False when a name is missing (the entries found stay filled in).
bool ResolveProcs(HMODULE Library, void** Entries, const char* const* Names, size_t Count);

class TDynLibrary : public TObject {
  SURVEY_CLASS(TDynLibrary, TObject)
public:
  HMODULE LibraryHandle() const { return FLibrary; }

protected:
  HMODULE FLibrary = nullptr;
};

class TGDIPlus : public TDynLibrary {
  SURVEY_CLASS(TGDIPlus, TDynLibrary)
public:
  // Loads the library and its base entry points unless one is loaded, then
  // starts GDI+.
  explicit TGDIPlus(const std::string& LibraryName);
  ~TGDIPlus() override;
  // True when the library is loaded (and GDI+ started).
  bool Exists() const { return FLibrary != nullptr; }
  void UnloadLibrary();
  void* BaseEntries[GdiPlusBaseCount] = {};
  uintptr_t StartupToken() const { return FToken; }

protected:
  TGDIPlus() = default;
  void Start();

private:
  uintptr_t FToken = 0;
  GdiplusStartupOutput FOutput;
  uintptr_t FHookToken = 0;
};

class TGDIPlusFull : public TGDIPlus {
  SURVEY_CLASS(TGDIPlusFull, TGDIPlus)
public:
  // Looks for the library (the name given, else "gdiplus11.dll" and then
  // "gdiplus.dll" in the program's folder, else "gdiplus.dll" wherever the
  // platform finds it), loads it, resolves every entry point and starts.
  explicit TGDIPlusFull(const std::string& LibraryName);
  void* FullEntries[GdiPlusFullCount] = {};
};

// The binding the contour maps share: made by the first chart, freed with
// the last one (and at the end of the program). Null while no chart lives.
TGDIPlusFull* GdiPlus();
void AcquireGdiPlus();
void ReleaseGdiPlus();
