/*
 * Takes file names apart and rebuilds them as plain text, and wraps the POSIX calls that query,
 * create, rename, list and find files. The name functions rest on two scans from the end of the
 * string, one for the last separator and one for the last dot after it, and do not touch the disk,
 * except that expanding a relative name asks for the current folder. The disk functions report
 * failure through false, -1 or an empty result instead of throwing. Lookups that ignore case walk
 * a path one component at a time, while mask matching compares folded code points.
 */
#include "platform/rtl/FileNames.h"

#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsDelim(char C) { return C == '/' || C == '\\'; }

// Index just after the last separator (0 when there is none).
size_t NameStart(std::string_view S) {
  size_t I = S.size();
  while (I > 0 && !IsDelim(S[I - 1])) --I;
  return I;
}

// Index of the extension's dot in the name part, or npos.
size_t ExtStart(std::string_view S) {
  const size_t Name = NameStart(S);
  for (size_t I = S.size(); I > Name; --I)
    if (S[I - 1] == '.') return I - 1;
  return std::string_view::npos;
}

std::string Str(std::string_view S) { return std::string(S); }

// Follows symbolic links, so a link is judged by its target and a link to nothing counts as
// missing. The copy made by Str supplies the terminating zero that a string_view need not have.
bool StatOf(std::string_view Name, struct stat& St) {
  if (Name.empty()) return false;
  return ::stat(Str(Name).c_str(), &St) == 0;
}

}  // namespace

// --- Names ------------------------------------------------------------------

std::string ExtractFilePath(std::string_view FileName) {
  return Str(FileName.substr(0, NameStart(FileName)));
}

std::string ExtractFileDir(std::string_view FileName) {
  size_t N = NameStart(FileName);
  if (N > 1) --N;  // drop the separator, but keep a lone root "/"
  return Str(FileName.substr(0, N));
}

std::string ExtractFileName(std::string_view FileName) {
  return Str(FileName.substr(NameStart(FileName)));
}

std::string ExtractFileExt(std::string_view FileName) {
  const size_t Dot = ExtStart(FileName);
  return Dot == std::string_view::npos ? std::string() : Str(FileName.substr(Dot));
}

std::string ExtractFileDrive(std::string_view) { return {}; }

std::string ChangeFileExt(std::string_view FileName, std::string_view Extension) {
  const size_t Dot = ExtStart(FileName);
  std::string R = Str(Dot == std::string_view::npos ? FileName : FileName.substr(0, Dot));
  R.append(Extension);
  return R;
}

std::string ExpandFileName(std::string_view FileName) {
  if (FileName.empty()) return {};
  std::string Name = Str(FileName);
  std::replace(Name.begin(), Name.end(), '\\', '/');
  // Runs after the backslashes are turned, so a name starting with "\" already counts as absolute
  // here.
  if (Name.empty() || Name[0] != '/') Name = IncludeTrailingPathDelimiter(GetCurrentDir()) + Name;
  std::vector<std::string> Parts;
  for (const std::string& Part : SplitString(Name, "/")) {
    if (Part.empty() || Part == ".") continue;
    if (Part == "..") {
      // A ".." at the root has nothing to remove and is dropped: "/../a" becomes "/a".
      if (!Parts.empty()) Parts.pop_back();
      continue;
    }
    Parts.push_back(Part);
  }
  std::string R;
  for (const std::string& Part : Parts) R += '/' + Part;
  // Restores the root when every part cancelled out, and keeps a trailing separator the name had:
  // "/a/../b/" gives "/b/".
  if (R.empty() || (Name.size() > 1 && Name.back() == '/')) R += '/';
  return R;
}

// An empty S becomes "/", the root and not the current folder, so a caller that means the current
// folder must put a name in first, as ListFiles does with ".".
std::string IncludeTrailingPathDelimiter(std::string_view S) {
  std::string R = Str(S);
  if (R.empty() || !IsDelim(R.back())) R += PathDelim;
  return R;
}

std::string ExcludeTrailingPathDelimiter(std::string_view S) {
  std::string R = Str(S);
  if (R.size() > 1 && IsDelim(R.back())) R.pop_back();
  return R;
}

bool IsPathDelimiter(std::string_view S, Integer Index) {
  // The lower bound is tested before the cast, as a negative Index would turn into a huge size_t.
  return Index >= 1 && static_cast<size_t>(Index) <= S.size() &&
         IsDelim(S[static_cast<size_t>(Index) - 1]);
}

// --- Files and folders ------------------------------------------------------

bool FileExists(std::string_view FileName) {
  struct stat St;
  return StatOf(FileName, St) && !S_ISDIR(St.st_mode);
}

bool DirectoryExists(std::string_view Directory) {
  struct stat St;
  return StatOf(Directory, St) && S_ISDIR(St.st_mode);
}

bool DeleteFile(std::string_view FileName) {
  // Folders and links to nothing are turned away here. For a link to a file, unlink removes the
  // link and leaves its target.
  if (!FileExists(FileName)) return false;
  return ::unlink(Str(FileName).c_str()) == 0;
}

bool RenameFile(std::string_view OldName, std::string_view NewName) {
  if (OldName.empty() || NewName.empty()) return false;
  const std::string From = Str(OldName), To = Str(NewName);
  // The kernel tests for NewName and renames in one step, so a file that appears meanwhile is not
  // overwritten. Only EINVAL and ENOSYS lead on to the fallback; other errors, an existing NewName
  // among them, are final.
  if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace flag: check, then rename.
  struct stat St;
  // Uses lstat so that even a link to nothing counts as an existing NewName.
  if (::lstat(To.c_str(), &St) == 0) return false;
  return ::rename(From.c_str(), To.c_str()) == 0;
}

bool CreateDir(std::string_view Dir) {
  return !Dir.empty() && ::mkdir(Str(Dir).c_str(), 0777) == 0;
}

bool ForceDirectories(std::string_view Dir) {
  // One separator, so that a Windows name does not make a folder named "a\b".
  std::string D = Str(Dir);
  std::replace(D.begin(), D.end(), '\\', '/');
  D = ExcludeTrailingPathDelimiter(D);
  if (D.empty()) return false;
  if (DirectoryExists(D)) return true;
  const std::string Parent = ExtractFileDir(D);
  // Parents are made first: "a/b/c" recurses to "a/b", then to "a", whose parent is "" and ends
  // the recursion.
  if (!Parent.empty() && Parent != D && !ForceDirectories(Parent)) return false;
  // CreateDir also fails when another program made the folder since the check above, which still
  // counts as success.
  return CreateDir(D) || DirectoryExists(D);
}

bool RemoveDir(std::string_view Dir) {
  return !Dir.empty() && ::rmdir(Str(Dir).c_str()) == 0;
}

std::string GetCurrentDir() {
  std::string Buf(4096, '\0');
  for (;;) {
    if (::getcwd(Buf.data(), Buf.size()) != nullptr) {
      Buf.resize(std::char_traits<char>::length(Buf.c_str()));
      return Buf;
    }
    // ERANGE means the buffer was too small, so it doubles from 4096 bytes; after a failed try
    // with 2 MiB the result is "". Other errors end the search at once.
    if (errno != ERANGE || Buf.size() > (1u << 20)) return {};
    Buf.resize(Buf.size() * 2);
  }
}

bool SetCurrentDir(std::string_view Dir) {
  return !Dir.empty() && ::chdir(Str(Dir).c_str()) == 0;
}

Int64 FileSize(std::string_view FileName) {
  struct stat St;
  // Folders give -1 as well, while an empty file gives 0.
  if (!StatOf(FileName, St) || S_ISDIR(St.st_mode)) return -1;
  return static_cast<Int64>(St.st_size);
}

bool FileAge(std::string_view FileName, TDateTime& FileDateTime) {
  struct stat St;
  if (!StatOf(FileName, St) || S_ISDIR(St.st_mode)) return false;
  const time_t T = St.st_mtime;
  struct tm Local;
  if (::localtime_r(&T, &Local) == nullptr) return false;
  // Adding the zone's offset to the UTC seconds makes the day fraction show local time: at offset
  // 0, T = 43200 gives 25569.5, noon on 1970-01-01.
  const Double Seconds = static_cast<Double>(T) + static_cast<Double>(Local.tm_gmtoff) +
                         static_cast<Double>(St.st_mtim.tv_nsec) / 1e9;
  FileDateTime = Seconds / 86400.0 + 25569.0;  // 25569: 1970-01-01 as a TDateTime
  return true;
}

namespace {

// The entry of Dir whose name equals Name ignoring case; "" when none. An
// exact match wins over others that differ only in case.
std::string FindEntry(const std::string& Dir, const std::string& Name) {
  struct stat St;
  const std::string Exact = IncludeTrailingPathDelimiter(Dir) + Name;
  if (::lstat(Exact.c_str(), &St) == 0) return Name;
  DIR* D = ::opendir(Dir.c_str());
  if (D == nullptr) return {};
  std::string Found;
  while (dirent* E = ::readdir(D)) {
    // Among several names that differ only in case, the first one readdir delivers is taken, and
    // that order is not defined.
    if (AnsiSameText(E->d_name, Name)) {
      Found = E->d_name;
      break;
    }
  }
  ::closedir(D);
  return Found;
}

}  // namespace

std::string FindFileCaseInsensitive(std::string_view Name, std::string_view BaseDir) {
  if (Name.empty()) return {};
  std::string Path;
  if (IsDelim(Name[0]))
    Path = "/";
  else if (!BaseDir.empty())
    Path = Str(BaseDir);
  else
    Path = GetCurrentDir();
  for (const std::string& Part : SplitString(Name, "/\\")) {
    if (Part.empty() || Part == ".") continue;
    std::string Entry = Part;
    // ".." is appended as it stands, leaving the system to resolve it, links included.
    if (Part != "..") {
      if (!DirectoryExists(Path)) return {};
      Entry = FindEntry(Path, Part);
      if (Entry.empty()) return {};
    }
    Path = IncludeTrailingPathDelimiter(Path) + Entry;
  }
  struct stat St;
  // Needed although each entry was found: a last component that is a link to nothing passes the
  // lstat in FindEntry but fails here.
  if (::stat(Path.c_str(), &St) != 0) return {};
  return Path;
}

bool MatchesMask(std::string_view FileName, std::string_view Mask) {
  // Iterative "*"/"?" match with one point of backtracking; compares by
  // folded code points so that "*.DAT" finds "a.dat" and "Ж*" finds "жук".
  std::vector<char32_t> N, M;
  size_t I = 0;
  char32_t C;
  while (I < FileName.size()) {
    const size_t S = I;
    N.push_back(DecodeUtf8(FileName, I, C) ? AnsiLowerChar(AnsiUpperChar(C))
                                           : 0x110000 + static_cast<unsigned char>(FileName[S]));
  }
  I = 0;
  while (I < Mask.size()) {
    const size_t S = I;
    M.push_back(DecodeUtf8(Mask, I, C) ? AnsiLowerChar(AnsiUpperChar(C))
                                       : 0x110000 + static_cast<unsigned char>(Mask[S]));
  }
  size_t Ni = 0, Mi = 0, StarM = std::string::npos, StarN = 0;
  while (Ni < N.size()) {
    if (Mi < M.size() && (M[Mi] == '?' || M[Mi] == N[Ni])) {
      ++Ni;
      ++Mi;
    } else if (Mi < M.size() && M[Mi] == '*') {
      StarM = Mi++;
      StarN = Ni;
    } else if (StarM != std::string::npos) {
      // On a mismatch the latest "*" takes one more character and matching resumes behind it. For
      // "aab" against "*ab", the "b" fails on the second "a", the star then takes the first "a",
      // and "ab" matches the rest.
      Mi = StarM + 1;
      Ni = ++StarN;
    } else {
      return false;
    }
  }
  while (Mi < M.size() && M[Mi] == '*') ++Mi;
  // Stars left at the end match nothing; any other mask character left over means the name was too
  // short.
  return Mi == M.size();
}

std::vector<std::string> ListFiles(std::string_view Dir, std::string_view Mask) {
  std::vector<std::string> Names;
  const std::string Folder = Dir.empty() ? std::string(".") : Str(Dir);
  DIR* D = ::opendir(Folder.c_str());
  if (D == nullptr) return Names;
  while (dirent* E = ::readdir(D)) {
    const std::string Name = E->d_name;
    if (Name == "." || Name == "..") continue;
    if (!MatchesMask(Name, Mask)) continue;
    if (!FileExists(IncludeTrailingPathDelimiter(Folder) + Name)) continue;
    Names.push_back(Name);
  }
  ::closedir(D);
  std::sort(Names.begin(), Names.end(),
            [](const std::string& A, const std::string& B) { return AnsiCompareText(A, B) < 0; });
  return Names;
}

// --- Where things are -------------------------------------------------------

std::string ExeFileName() {
  std::string Buf(4096, '\0');
  const ssize_t N = ::readlink("/proc/self/exe", Buf.data(), Buf.size());
  // readlink cuts a long name without an error, so a completely filled buffer is treated as a
  // failure.
  if (N <= 0 || static_cast<size_t>(N) >= Buf.size()) return {};
  Buf.resize(static_cast<size_t>(N));
  return Buf;
}

std::string ExeDir() { return ExtractFilePath(ExeFileName()); }

std::string GetTempDir() {
  const char* Env = std::getenv("TMPDIR");
  std::string Dir = (Env != nullptr && *Env != '\0' && DirectoryExists(Env)) ? Env : "/tmp";
  return IncludeTrailingPathDelimiter(Dir);
}
