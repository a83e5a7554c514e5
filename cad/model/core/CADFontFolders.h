#pragma once
// The font folders of an installed CAD product, found through the settings
// registry, so that its SHX fonts can serve the drawings.
#include <string>
#include <vector>

class TStrings;

// Adds every folder of the product's support-file search paths that holds
// SHX fonts to List; true when List then holds any. Nothing for a null list.
bool FindCADFontFolders(TStrings* List);
// Whether the folder holds a file named "*.shx" in any letter case.
bool FolderHasSHXFonts(const std::string& Folder);
// The subkey names of KeyPath (under the current user), and the string value
// ValueName of that key when ValueName is not empty ("" when missing). False
// when the key does not open.
bool ReadRegistryKeyNames(const std::string& KeyPath, const std::string& ValueName,
                          std::vector<std::string>& Names, std::string& Value);
