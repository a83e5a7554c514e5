/*
 * Walks the current user's registry tree from release to product to profile and collects the font
 * folders each profile's search path names. FindCADFontFolders drives the walk,
 * ReadRegistryKeyNames supplies the names at each level, and FolderHasSHXFonts decides which
 * folders are added. A key that does not open yields no names, so its branch ends without an
 * error.
 */
#include "cad/model/core/CADFontFolders.h"

#include "platform/classes/Registry.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Strings.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

const char* const ProductKey = "Software\\Autodesk\\AutoCAD";

// Empty pieces, as in "a;;b", are skipped. Repeats are not filtered: a folder named by two
// profiles is handed to List twice.
void AddFoldersWithFonts(const std::string& SearchPath, TStrings* List) {
  // Every piece of the path counts, the one after the last ";" too: the
  // product writes no ";" after its last folder.
  for (const std::string& Piece : SplitString(SearchPath, ";"))
    if (!Piece.empty() && FolderHasSHXFonts(Piece)) List->Add(Piece);
}

}  // namespace

bool ReadRegistryKeyNames(const std::string& KeyPath, const std::string& ValueName,
                          std::vector<std::string>& Names, std::string& Value) {
  // Both results are cleared before the key is opened, so a failed call cannot leave names from
  // the previous key; FindCADFontFolders ignores the return value and relies on this.
  Names.clear();
  Value.clear();
  auto Registry = std::make_unique<TRegistry>(KEY_READ);
  Registry->SetRootKey(HKEY_CURRENT_USER);
  if (!Registry->OpenKeyReadOnly(KeyPath)) return false;
  TStringList KeyNames;
  Registry->GetKeyNames(&KeyNames);
  for (Integer I = 0; I < KeyNames.Count(); ++I) Names.push_back(KeyNames.Strings(I));
  // A value reported as another type than rdString is not read, and Value stays empty.
  if (!ValueName.empty() && Registry->GetDataType(ValueName) == rdString)
    Value = Registry->ReadString(ValueName);
  Registry->CloseKey();
  return true;
}

bool FolderHasSHXFonts(const std::string& Folder) {
  std::error_code Error;
  // The error_code form makes a missing or unreadable folder answer false where the plain
  // constructor would throw.
  std::filesystem::directory_iterator It(Folder, Error);
  if (Error) return false;
  for (const std::filesystem::directory_iterator End; It != End; It.increment(Error)) {
    if (Error) return false;
    const std::string Name = It->path().filename().string();
    // More than four characters are required, so "a.shx" counts and a bare ".shx" does not.
    if (Name.size() > 4 && SameText(Name.substr(Name.size() - 4), ".shx")) return true;
  }
  return false;
}

bool FindCADFontFolders(TStrings* List) {
  if (!List) return false;
  std::vector<std::string> Releases, Products, Profiles, Unused;
  std::string Value;
  ReadRegistryKeyNames(ProductKey, "", Releases, Value);
  for (const std::string& Release : Releases) {
    const std::string ReleaseKey = std::string(ProductKey) + "\\" + Release;
    ReadRegistryKeyNames(ReleaseKey, "", Products, Value);
    for (const std::string& Product : Products) {
      const std::string ProfilesKey = ReleaseKey + "\\" + Product + "\\Profiles";
      ReadRegistryKeyNames(ProfilesKey, "", Profiles, Value);
      for (const std::string& Profile : Profiles) {
        std::string SearchPath;
        // The subkey names go to a list of their own: reading them into Profiles would clear the
        // vector this loop is running over.
        ReadRegistryKeyNames(ProfilesKey + "\\" + Profile + "\\General", "ACAD", Unused, SearchPath);
        AddFoldersWithFonts(SearchPath, List);
      }
    }
  }
  return List->Count() > 0;
}
