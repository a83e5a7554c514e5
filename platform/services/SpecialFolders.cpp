/*
 * Turns a CSIDL number into one of Qt's standard locations and hands back the writable directory
 * for it; both desktop identifiers lead to the same one.
 */
#include "platform/services/SpecialFolders.h"

#include <QStandardPaths>

bool SHGetSpecialFolderPath(Integer Folder, std::string& Path) {
  QStandardPaths::StandardLocation Where;
  switch (Folder) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: Where = QStandardPaths::DesktopLocation; break;
    case CSIDL_PERSONAL: Where = QStandardPaths::DocumentsLocation; break;
    case CSIDL_FONTS: Where = QStandardPaths::FontsLocation; break;
    case CSIDL_TEMPLATES: Where = QStandardPaths::TemplatesLocation; break;
    case CSIDL_APPDATA: Where = QStandardPaths::GenericDataLocation; break;
    case CSIDL_INTERNET_CACHE: Where = QStandardPaths::GenericCacheLocation; break;
    default: return false;
  }
  std::string Found = QStandardPaths::writableLocation(Where).toStdString();
  if (Found.empty()) return false;
  // A path that already ends in a slash, such as a bare "/", gets no second one.
  if (Found.back() != '/') Found += '/';
  Path = Found;
  return true;
}
