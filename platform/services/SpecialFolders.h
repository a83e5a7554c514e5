#pragma once
// The shell's special folders, answered from the desktop's standard
// locations: the fonts folder, the desktop, the documents folder, the
// application data, templates and cache folders. Other identifiers fail.
#include "platform/rtl/Types.h"

#include <string>

enum : Integer {
  CSIDL_DESKTOP = 0,
  CSIDL_PERSONAL = 5,
  CSIDL_DESKTOPDIRECTORY = 16,
  CSIDL_FONTS = 20,
  CSIDL_TEMPLATES = 21,
  CSIDL_APPDATA = 26,
  CSIDL_INTERNET_CACHE = 32
};

// The folder's path, ending with "/"; false (Path untouched) for an
// identifier this machine does not answer or a location it does not have.
bool SHGetSpecialFolderPath(Integer Folder, std::string& Path);
