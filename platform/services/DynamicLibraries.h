#pragma once
// Libraries loaded at run time and their entry points by name.
//
// A name reaches first the libraries the platform provides itself
// (RegisterPlatformLibrary: flat programming interfaces that this system
// builds in place of a system library, and the stand-ins tests register),
// then a shared object of that name loaded by the system's loader.
#include "platform/rtl/Types.h"

#include <map>
#include <string>

struct TLibraryHandleTag;
using HMODULE = TLibraryHandleTag*;

// The error modes are accepted (no message box is ever shown for a failed
// load here); the previous mode is returned.
inline constexpr Cardinal SEM_FAILCRITICALERRORS = 0x0001, SEM_NOOPENFILEERRORBOX = 0x8000;
Cardinal SetErrorMode(Cardinal Mode);

// Null when the library cannot be found or loaded.
HMODULE LoadLibrary(const std::string& FileName);
// Null when the library has no entry point of that name.
void* GetProcAddress(HMODULE Library, const std::string& Name);
bool FreeLibrary(HMODULE Library);

// A library the platform provides by name (matched without letter case and
// without folder): its entry points by name.
void RegisterPlatformLibrary(const std::string& Name, std::map<std::string, void*> Entries);
void UnregisterPlatformLibrary(const std::string& Name);
// Whether a platform library of that name is registered (file tests: such a
// library exists wherever it is looked for).
bool PlatformLibraryExists(const std::string& Name);
