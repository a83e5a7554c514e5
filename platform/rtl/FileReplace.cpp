#include "platform/rtl/FileReplace.h"

#include "platform/rtl/FileNames.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The new file of a save is named after its target: "." + the target's name
// + ".saving-" + the six characters the system chose. Only names of this
// form are ever taken for a save's own file.
constexpr std::string_view SavingMark = ".saving-";
constexpr size_t ChosenLength = 6;

bool IsSavingName(std::string_view Entry, std::string_view Prefix) {
  if (Entry.size() != Prefix.size() + ChosenLength || !Entry.starts_with(Prefix)) return false;
  for (const char C : Entry.substr(Prefix.size()))
    if (!((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'))) return false;
  return true;
}

// Removes what saves of one target left in Dir when they were killed while
// writing (a large table leaves as much as the whole file). A save holds its
// new file locked from its making to its end, so a file that can be locked
// is left over; one locked by a save still running, here or in another
// program, stays. So do links, folders, files of other users and files
// with more than one name: they are no save's.
void RemoveLeftOverSavingFiles(const std::string& Dir, std::string_view Prefix) {
  DIR* const Folder = ::opendir(Dir.c_str());
  if (!Folder) return;
  const int At = ::dirfd(Folder);
  while (const dirent* Entry = ::readdir(Folder)) {
    if (!IsSavingName(Entry->d_name, Prefix)) continue;
    const int Fd = ::openat(At, Entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (Fd < 0) continue;
    struct stat Held, Named;
    if (::fstat(Fd, &Held) == 0 && S_ISREG(Held.st_mode) && Held.st_uid == ::geteuid() && Held.st_nlink == 1 &&
        ::flock(Fd, LOCK_EX | LOCK_NB) == 0 &&
        // Still the file under that name: not one put in its place meanwhile.
        ::fstatat(At, Entry->d_name, &Named, AT_SYMLINK_NOFOLLOW) == 0 && Named.st_dev == Held.st_dev &&
        Named.st_ino == Held.st_ino)
      ::unlinkat(At, Entry->d_name, 0);
    ::close(Fd);  // and the lock with it
  }
  ::closedir(Folder);
}

// Makes and locks the new file: 0, or the system's error code.
int MakeSavingFile(const std::string& Dir, const std::string& Prefix, TFileReplacement& R) {
  for (int Attempt = 0;; ++Attempt) {
    R.TempName = Dir + Prefix + std::string(ChosenLength, 'X');
    R.Handle = ::mkostemp(R.TempName.data(), O_CLOEXEC);
    if (R.Handle < 0) {
      const int Error = errno;
      R.TempName.clear();
      return Error;
    }
    int Locked;
    do Locked = ::flock(R.Handle, LOCK_EX);
    while (Locked != 0 && errno == EINTR);
    // A file system without locks: the file is written unlocked, and no
    // save there takes another's file for a left-over one.
    if (Locked != 0) return 0;
    // Another save may have found the file between its making and its
    // lock and taken it for a left-over one: then it has no name any more.
    struct stat St;
    if (::fstat(R.Handle, &St) != 0 || St.st_nlink > 0 || Attempt == 100) return 0;
    ::close(R.Handle);
  }
}

std::string UserName(uid_t Uid) {
  struct passwd Entry, *Found = nullptr;
  std::vector<char> Buffer(4096);
  if (::getpwuid_r(Uid, &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found && Found->pw_name)
    return Found->pw_name;
  return std::to_string(Uid);
}

std::string GroupName(gid_t Gid) {
  struct group Entry, *Found = nullptr;
  std::vector<char> Buffer(4096);
  if (::getgrgid_r(Gid, &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found && Found->gr_name)
    return Found->gr_name;
  return std::to_string(Gid);
}

// Gives the new file the owner and group of the file it replaces: a new file
// belongs to whoever saves it, and the administrator saving a user's file
// would take it from its owner. Only the administrator may give a file to
// another user; anyone may give his own file to a group he belongs to, so
// where the owner cannot be kept the group still may be. What could not be
// kept is said in R.Note.
void KeepOwnership(TFileReplacement& R, const struct stat& Old) {
  struct stat New;
  if (::fstat(R.Handle, &New) != 0) return;
  if (New.st_uid == Old.st_uid && New.st_gid == Old.st_gid) return;
  if (::fchown(R.Handle, Old.st_uid, Old.st_gid) == 0) return;
  if (New.st_gid != Old.st_gid && ::fchown(R.Handle, static_cast<uid_t>(-1), Old.st_gid) == 0)
    New.st_gid = Old.st_gid;
  const bool OwnerLost = New.st_uid != Old.st_uid;
  const bool GroupLost = New.st_gid != Old.st_gid;
  if (!OwnerLost && !GroupLost) return;
  R.Note = "\"" + R.Target + "\"";
  if (OwnerLost && GroupLost)
    R.Note += " now belongs to " + UserName(New.st_uid) + " in group " + GroupName(New.st_gid) + ": its owner " +
              UserName(Old.st_uid) + " and group " + GroupName(Old.st_gid) + " could not be kept";
  else if (OwnerLost)
    R.Note += " now belongs to " + UserName(New.st_uid) + ": its owner " + UserName(Old.st_uid) +
              " could not be kept";
  else
    R.Note += " is now in group " + GroupName(New.st_gid) + ": its group " + GroupName(Old.st_gid) +
              " could not be kept (a file can be given only to a group its saver belongs to)";
  if (OwnerLost) R.Note += " (only the administrator can give a file to another user)";
}

}  // namespace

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
  const std::string Path = ExtractFilePath(R.Target);
  const std::string Dir = Path.empty() ? std::string("./") : Path;
  const std::string Prefix = "." + ExtractFileName(R.Target) + std::string(SavingMark);
  RemoveLeftOverSavingFiles(Dir, Prefix);
  return MakeSavingFile(Dir, Prefix, R);
}

int CommitFileReplacement(TFileReplacement& R) {
  if (R.Handle < 0) return EBADF;
  int Error = 0;
  if (R.TempName.empty()) {
    if (::close(R.Handle) != 0 && errno != EINTR) Error = errno;
    R.Handle = -1;
    return Error;
  }
  struct stat St;
  const bool Replaces = ::stat(R.Target.c_str(), &St) == 0;
  const mode_t Mode = Replaces ? (St.st_mode & 07777) : 0644;
  R.Note.clear();
  // Owner and group before the permissions: a change of owner takes the
  // set-user and set-group bits away.
  if (Replaces && S_ISREG(St.st_mode)) KeepOwnership(R, St);
  if (::fchmod(R.Handle, Mode) != 0) Error = errno;
  if (!Error && ::fsync(R.Handle) != 0) Error = errno;
  // Renamed while it is still open and locked: unlocked, another save
  // would take it for a left-over file. The bytes are on the disk (fsync),
  // so closing it afterwards cannot lose them.
  if (!Error && ::rename(R.TempName.c_str(), R.Target.c_str()) != 0) Error = errno;
  if (Error) {
    ::unlink(R.TempName.c_str());
    R.Note.clear();
  }
  ::close(R.Handle);
  R.Handle = -1;
  R.TempName.clear();
  return Error;
}

void AbandonFileReplacement(TFileReplacement& R) {
  // Removed before it is closed, while it is still locked.
  if (!R.TempName.empty()) ::unlink(R.TempName.c_str());
  if (R.Handle >= 0) ::close(R.Handle);
  R.Handle = -1;
  R.TempName.clear();
}
