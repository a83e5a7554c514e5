#include "platform/rtl/FileReplace.h"

#include "platform/rtl/FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string FollowFileLinks(const std::string& FileName) {
  std::string Name = FileName;
  for (int Hop = 0; Hop < 40; ++Hop) {
    struct stat St;
    if (::lstat(Name.c_str(), &St) != 0 || !S_ISLNK(St.st_mode)) return Name;
    std::vector<char> Link(static_cast<size_t>(St.st_size > 0 ? St.st_size : 255) + 1);
    const ssize_t N = ::readlink(Name.c_str(), Link.data(), Link.size());
    if (N < 0 || static_cast<size_t>(N) >= Link.size()) return Name;  // changed under us
    std::string To(Link.data(), static_cast<size_t>(N));
    Name = !To.empty() && To[0] == '/' ? To : ExtractFilePath(Name) + To;
  }
  return Name;
}

int BeginFileReplacement(const std::string& FileName, TFileReplacement& R) {
  R = TFileReplacement{};
  R.Target = FollowFileLinks(FileName);
  struct stat St;
  // A folder in the target's place is refused when the new file is renamed.
  if (::stat(R.Target.c_str(), &St) == 0 && !S_ISREG(St.st_mode) && !S_ISDIR(St.st_mode)) {
    R.Handle = ::open(R.Target.c_str(), O_WRONLY | O_CLOEXEC);
    return R.Handle < 0 ? errno : 0;
  }
  // A read-only file is not replaced behind the user's back (the rename
  // would go over it, as the folder allows): refused as other programs do,
  // also for the administrator.
  if (::stat(R.Target.c_str(), &St) == 0 && S_ISREG(St.st_mode) &&
      ((St.st_mode & 0222) == 0 || ::access(R.Target.c_str(), W_OK) != 0))
    return EACCES;
  const std::string Dir = ExtractFilePath(R.Target);
  R.TempName = (Dir.empty() ? std::string("./") : Dir) + "." + ExtractFileName(R.Target) + ".XXXXXX";
  R.Handle = ::mkostemp(R.TempName.data(), O_CLOEXEC);
  if (R.Handle < 0) {
    const int Error = errno;
    R.TempName.clear();
    return Error;
  }
  return 0;
}

int CommitFileReplacement(TFileReplacement& R) {
  if (R.Handle < 0) return EBADF;
  int Error = 0;
  if (!R.TempName.empty()) {
    struct stat St;
    const mode_t Mode = ::stat(R.Target.c_str(), &St) == 0 ? (St.st_mode & 07777) : 0644;
    if (::fchmod(R.Handle, Mode) != 0) Error = errno;
    if (!Error && ::fsync(R.Handle) != 0) Error = errno;
  }
  if (::close(R.Handle) != 0 && !Error && errno != EINTR) Error = errno;
  R.Handle = -1;
  if (R.TempName.empty()) return Error;
  if (!Error && ::rename(R.TempName.c_str(), R.Target.c_str()) != 0) Error = errno;
  if (Error) ::unlink(R.TempName.c_str());
  R.TempName.clear();
  return Error;
}

void AbandonFileReplacement(TFileReplacement& R) {
  if (R.Handle >= 0) ::close(R.Handle);
  R.Handle = -1;
  if (!R.TempName.empty()) ::unlink(R.TempName.c_str());
  R.TempName.clear();
}
