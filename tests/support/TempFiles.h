#pragma once
// Names for the files a test writes: in the system's temporary folder and
// marked with the process, so that two test runs at the same time (two builds,
// a sanitizer run beside a normal one) never write each other's files.
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

inline std::string TestTempPath(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("survey-" + std::to_string(::getpid()) + "-" + Name)).string();
}

// A folder for the test's files, made on the first call and removed with its
// content when the test program ends.
inline std::string TestTempFolder(const std::string& Name) {
  struct TFolder {
    std::filesystem::path Path;
    ~TFolder() {
      std::error_code Ignored;
      std::filesystem::remove_all(Path, Ignored);
    }
  };
  static std::map<std::string, TFolder> Folders;
  TFolder& Folder = Folders[Name];
  if (Folder.Path.empty()) Folder.Path = TestTempPath(Name);
  std::filesystem::create_directories(Folder.Path);
  return Folder.Path.string();
}

// Why other users cannot reach Folder (a folder on the way closed to them,
// as root's home or a private TMPDIR is); empty when they can.
inline std::string ClosedToOtherUsers(const std::filesystem::path& Folder) {
  std::error_code Error;
  const std::filesystem::path Real = std::filesystem::canonical(Folder, Error);
  if (Error) return "\"" + Folder.string() + "\" cannot be found: " + Error.message();
  for (std::filesystem::path P = Real;; P = P.parent_path()) {
    struct stat St;
    if (::stat(P.c_str(), &St) != 0 || (St.st_mode & S_IXOTH) == 0)
      return "other users cannot reach \"" + Real.string() + "\": \"" + P.string() + "\" is closed to them";
    if (P == P.parent_path()) return {};
  }
}

// A folder for a test that acts as another user, who must reach its files:
// a folder of its own under the system's temporary folder, open to all
// (0755, whatever the umask), removed with its content when the test program
// ends. Never one inside the checkout, which may lie in a private folder.
// Empty, with the reason in Why, when other users cannot reach the
// temporary folder: the test then skips, saying why.
inline std::string SharedTestFolder(const std::string& Name, std::string& Why) {
  Why = ClosedToOtherUsers(std::filesystem::temp_directory_path());
  if (!Why.empty()) return {};
  const std::string Folder = TestTempFolder(Name);
  std::filesystem::permissions(Folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
  return Folder;
}
