/*
 * Checks the file name routines in two groups. The first tests only take text apart and put it
 * together, with both slashes as separators. The later ones work on real files in a TempFolder,
 * which each such test makes for itself, fills with WriteAllText or ForceDirectories and loses
 * again when the object goes out of scope.
 */
#include "platform/rtl/FileNames.h"

#include "platform/rtl/TextFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A fresh folder under the temporary folder, removed with its contents.
class TempFolder {
public:
  TempFolder() {
    // mkdtemp writes the final name over the six X characters, so it needs this writable buffer,
    // and Pattern holds the real folder name afterwards.
    std::string Pattern = GetTempDir() + "rtl_names_XXXXXX";
    // A failed mkdtemp leaves the path empty, which the destructor takes as nothing to remove.
    FPath = ::mkdtemp(Pattern.data()) ? Pattern + "/" : std::string();
  }
  ~TempFolder() {
    if (!FPath.empty()) std::system(("rm -rf '" + FPath + "'").c_str());
  }
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

}  // namespace

TEST(FileNames, SplitsWithBothSeparators) {
  const struct { const char* Name; const char* Path; const char* Dir; const char* File; const char* Ext; }
      // The folder loses its closing separator except at the root, where "/root.txt" still gives
      // "/". An extension starts at the last dot of the file name part alone, so the dot in
      // "/a.b/noext" does not count.
      Cases[] = {
          {"/data/line1.dat", "/data/", "/data", "line1.dat", ".dat"},
          {"C:\\Survey\\line1.DAT", "C:\\Survey\\", "C:\\Survey", "line1.DAT", ".DAT"},
          {"maps\\old/plan.v2.emf", "maps\\old/", "maps\\old", "plan.v2.emf", ".emf"},
          {"name", "", "", "name", ""},
          {"/a.b/noext", "/a.b/", "/a.b", "noext", ""},
          {"/root.txt", "/", "/", "root.txt", ".txt"},
          {"dir/", "dir/", "dir", "", ""},
          {"", "", "", "", ""},
      };
  for (const auto& C : Cases) {
    EXPECT_EQ(ExtractFilePath(C.Name), C.Path) << C.Name;
    EXPECT_EQ(ExtractFileDir(C.Name), C.Dir) << C.Name;
    EXPECT_EQ(ExtractFileName(C.Name), C.File) << C.Name;
    EXPECT_EQ(ExtractFileExt(C.Name), C.Ext) << C.Name;
    // No drive is reported even for the names that start with "C:".
    EXPECT_EQ(ExtractFileDrive(C.Name), "") << C.Name;
  }
}

TEST(FileNames, ChangeExtAndDelimiters) {
  EXPECT_EQ(ChangeFileExt("/d/a.dat", ".bln"), "/d/a.bln");
  // The dot in "d.x" belongs to a folder, so the new extension is appended and nothing is
  // replaced.
  EXPECT_EQ(ChangeFileExt("C:\\d.x\\a", ".bln"), "C:\\d.x\\a.bln");
  EXPECT_EQ(ChangeFileExt("a.tar.gz", ""), "a.tar");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/d"), "/d/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\d\\"), "C:\\d\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/d/"), "/d");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\d\\"), "C:\\d");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
  // Positions count from 1: the backslash in a\b is at 2, and 4 is past the end, which gives
  // false.
  EXPECT_TRUE(IsPathDelimiter("a\\b", 2));
  EXPECT_FALSE(IsPathDelimiter("a\\b", 4));
}

TEST(FileNames, ExpandFileName) {
  EXPECT_EQ(ExpandFileName("/a/./b/../c.dat"), "/a/c.dat");
  EXPECT_EQ(ExpandFileName("/a\\b\\c.dat"), "/a/b/c.dat");
  // A ".." at the root has nowhere to go and is dropped.
  EXPECT_EQ(ExpandFileName("/../x"), "/x");
  EXPECT_EQ(ExpandFileName("/a/b/"), "/a/b/");
  EXPECT_EQ(ExpandFileName("rel.dat"), IncludeTrailingPathDelimiter(GetCurrentDir()) + "rel.dat");
}

TEST(FileNames, FilesAndFolders) {
  TempFolder T;
  ASSERT_FALSE(T.Path().empty());
  const std::string Deep = T.Path() + "a/b/c";
  EXPECT_TRUE(ForceDirectories(Deep));
  EXPECT_TRUE(DirectoryExists(Deep));
  EXPECT_FALSE(FileExists(Deep));
  EXPECT_TRUE(ForceDirectories(Deep + "/"));  // already there
  EXPECT_FALSE(ForceDirectories(""));

  const std::string A = T.Path() + "one.txt", B = T.Path() + "two.txt";
  WriteAllText(A, "12345");
  EXPECT_TRUE(FileExists(A));
  EXPECT_EQ(FileSize(A), 5);
  // -1 tells a missing file from an empty one, whose size is 0.
  EXPECT_EQ(FileSize(T.Path() + "none"), -1);
  TDateTime Age = 0;
  EXPECT_TRUE(FileAge(A, Age));
  EXPECT_GT(Age, 45000.0);  // after 2023

  WriteAllText(B, "x");
  EXPECT_FALSE(RenameFile(A, B));  // never replaces
  EXPECT_TRUE(FileExists(A));
  // This also frees the name for the rename below, which is refused while the target exists.
  EXPECT_TRUE(DeleteFile(B));
  EXPECT_FALSE(DeleteFile(B));
  EXPECT_TRUE(RenameFile(A, B));
  EXPECT_FALSE(FileExists(A));
  EXPECT_TRUE(FileExists(B));

  EXPECT_FALSE(RemoveDir(T.Path() + "a"));  // not empty
  // Only the last folder, c, goes. The folders a and a/b stay, and the checks on the current
  // folder below need them.
  EXPECT_TRUE(RemoveDir(Deep));

  const std::string Old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(T.Path() + "a"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(GetCurrentDir()), ExpandFileName(T.Path() + "a/"));
  EXPECT_TRUE(DirectoryExists("b"));
  // Goes back before T removes the folder the process stands in. The checks just above are
  // EXPECTs, so this line is reached even when they fail.
  SetCurrentDir(Old);
}

TEST(FileNames, CaseInsensitiveLookupOfNamesFromFiles) {
  TempFolder T;
  ASSERT_TRUE(ForceDirectories(T.Path() + "Fonts/Шрифты"));
  WriteAllText(T.Path() + "Fonts/Шрифты/Simplex.SHX", "");
  // The answer has the spelling found on disk, not the one asked for.
  const std::string Want = T.Path() + "Fonts/Шрифты/Simplex.SHX";
  EXPECT_EQ(FindFileCaseInsensitive(T.Path() + "FONTS/шрифты/simplex.shx"), Want);
  EXPECT_EQ(FindFileCaseInsensitive("fonts\\ШРИФТЫ\\SIMPLEX.shx", T.Path()), Want);
  EXPECT_EQ(FindFileCaseInsensitive("fonts\\missing.shx", T.Path()), "");
  // Simplex.SHX is a file, so a name below it cannot be found.
  EXPECT_EQ(FindFileCaseInsensitive("simplex.shx\\x", T.Path() + "Fonts/Шрифты"), "");
  EXPECT_EQ(FindFileCaseInsensitive("", T.Path()), "");
}

TEST(FileNames, ListFilesByMask) {
  TempFolder T;
  for (const char* N : {"b.DAT", "a.dat", "c.txt", "dat"}) WriteAllText(T.Path() + N, "");
  // A folder whose name fits the mask, to show that only files are listed.
  ForceDirectories(T.Path() + "d.dat");
  EXPECT_EQ(ListFiles(T.Path(), "*.dat"), (std::vector<std::string>{"a.dat", "b.DAT"}));
  // Fits b.DAT, a.dat and c.txt. The name "dat" has no dot, and d.dat is a folder.
  EXPECT_EQ(ListFiles(T.Path(), "?.*").size(), 3u);
  EXPECT_TRUE(MatchesMask("Профиль.DAT", "п*.dat"));
  // The mask must cover the whole name, so the final "t" makes it fail.
  EXPECT_FALSE(MatchesMask("a.dat", "*.da"));
}

TEST(FileNames, WhereThingsAre) {
  const std::string Exe = ExeFileName();
  EXPECT_TRUE(FileExists(Exe));
  EXPECT_EQ(ExeDir(), ExtractFilePath(Exe));
  EXPECT_EQ(ExeDir().back(), '/');
  EXPECT_TRUE(DirectoryExists(GetTempDir()));
  EXPECT_EQ(GetTempDir().back(), '/');
}
