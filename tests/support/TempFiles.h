#pragma once
// Names for the files a test writes: in the system's temporary folder and
// marked with the process, so that two test runs at the same time (two builds,
// a sanitizer run beside a normal one) never write each other's files.
#include <filesystem>
#include <map>
#include <string>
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
