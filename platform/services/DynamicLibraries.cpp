// Run-time libraries: those the platform registers by name, else shared
// objects through the system's loader.
#include "platform/services/DynamicLibraries.h"

#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

#include <dlfcn.h>

#include <memory>

// Shared tells the two kinds of handle apart: when it is null, lookups go to Entries, and freeing
// has no loader object to close.
struct TLibraryHandleTag {
  std::map<std::string, void*> Entries;  // a platform library's entry points
  void* Shared = nullptr;                // a loaded shared object
};

namespace {

Cardinal ErrorMode = 0;

// Registering and looking up both pass through this key, so "/opt/GdiPlus.DLL" and "gdiplus.dll"
// meet in one table entry.
std::string Key(const std::string& Name) { return LowerCase(ExtractFileName(Name)); }

// A static inside the function is built on first use, so registration also works from another
// file's static initializer.
std::map<std::string, std::map<std::string, void*>>& PlatformLibraries() {
  static std::map<std::string, std::map<std::string, void*>> Table;
  return Table;
}

}  // namespace

Cardinal SetErrorMode(Cardinal Mode) {
  const Cardinal Old = ErrorMode;
  ErrorMode = Mode;
  return Old;
}

void RegisterPlatformLibrary(const std::string& Name, std::map<std::string, void*> Entries) {
  PlatformLibraries()[Key(Name)] = std::move(Entries);
}

void UnregisterPlatformLibrary(const std::string& Name) { PlatformLibraries().erase(Key(Name)); }

bool PlatformLibraryExists(const std::string& Name) { return PlatformLibraries().count(Key(Name)) != 0; }

HMODULE LoadLibrary(const std::string& FileName) {
  if (FileName.empty()) return nullptr;
  const auto It = PlatformLibraries().find(Key(FileName));
  if (It != PlatformLibraries().end()) {
    auto Library = std::make_unique<TLibraryHandleTag>();
    // The handle takes a copy, so it keeps its entry points after the library is unregistered or
    // replaced.
    Library->Entries = It->second;
    return Library.release();
  }
  // The loader gets the name with its folder and case unchanged. RTLD_NOW makes unresolved
  // functions fail here instead of at their first call.
  void* Shared = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Shared) return nullptr;
  auto Library = std::make_unique<TLibraryHandleTag>();
  Library->Shared = Shared;
  return Library.release();
}

void* GetProcAddress(HMODULE Library, const std::string& Name) {
  if (!Library) return nullptr;
  if (Library->Shared) return dlsym(Library->Shared, Name.c_str());
  const auto It = Library->Entries.find(Name);
  return It == Library->Entries.end() ? nullptr : It->second;
}

bool FreeLibrary(HMODULE Library) {
  if (!Library) return false;
  if (Library->Shared) dlclose(Library->Shared);
  // Each load makes its own handle, to be freed once.
  delete Library;
  return true;
}
