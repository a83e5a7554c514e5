#include "platform/rtl/FileReplace.h"

#include "platform/rtl/FileNames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <random>
#include <signal.h>
#include <string_view>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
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

// Makes the new file under a name of its own (O_EXCL: never one another
// program just made): the handle, or -1 with errno set.
int MakeUniqueFile(const std::string& Dir, const std::string& Prefix, mode_t Mode, std::string& Name) {
  static constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device Random;
  for (int Attempt = 0;; ++Attempt) {
    Name = Dir + Prefix;
    for (size_t I = 0; I < ChosenLength; ++I) Name += Alphabet[Random() % Alphabet.size()];
    const int Handle = ::open(Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    if (Handle >= 0 || errno != EEXIST || Attempt == 100) return Handle;
  }
}

// Makes and locks the new file: 0, or the system's error code. The file for
// a target that exists is made readable by the saver alone until it gets
// the target's permissions at the commit: until then its bytes are nobody
// else's business. One for a new target is made as every program makes a
// new file, 0666 less the umask (or as the folder's default access list says).
int MakeSavingFile(const std::string& Dir, const std::string& Prefix, bool TargetExists, TFileReplacement& R) {
  for (int Attempt = 0;; ++Attempt) {
    R.Handle = MakeUniqueFile(Dir, Prefix, TargetExists ? 0600 : 0666, R.TempName);
    if (R.Handle < 0) {
      const int Error = errno;
      R.TempName.clear();
      return Error;
    }
    R.Created = !TargetExists;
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

// The process's umask, read where the system shows it: setting it to learn
// it (the only other way) would change it for a moment for every thread.
mode_t ProcessUmask() {
  if (FILE* Status = std::fopen("/proc/self/status", "re")) {
    char Line[256];
    unsigned Mask = 0;
    bool Found = false;
    while (!Found && std::fgets(Line, sizeof(Line), Status)) Found = std::sscanf(Line, "Umask: %o", &Mask) == 1;
    std::fclose(Status);
    if (Found) return static_cast<mode_t>(Mask & 0777);
  }
  const mode_t Mask = ::umask(022);
  ::umask(Mask);
  return Mask;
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

std::string Octal(mode_t Mode) {
  char Text[8];
  std::snprintf(Text, sizeof(Text), "%04o", static_cast<unsigned>(Mode & 07777));
  return Text;
}

// What the new file could not keep of the replaced file's owner and group.
struct TOwnershipKept {
  bool OwnerLost = false;
  bool GroupLost = false;
  gid_t Group = 0;  // the new file's group
};

// Gives the new file the owner and group of the file it replaces: a new file
// belongs to whoever saves it, and the administrator saving a user's file
// would take it from its owner. Only the administrator may give a file to
// another user; anyone may give his own file to a group he belongs to, so
// where the owner cannot be kept the group still may be. What could not be
// kept is said in Said.
TOwnershipKept KeepOwnership(int Handle, const struct stat& Old, std::vector<std::string>& Said) {
  TOwnershipKept Kept;
  struct stat New;
  if (::fstat(Handle, &New) != 0) return Kept;
  Kept.Group = New.st_gid;
  if (New.st_uid == Old.st_uid && New.st_gid == Old.st_gid) return Kept;
  if (::fchown(Handle, Old.st_uid, Old.st_gid) == 0) {
    Kept.Group = Old.st_gid;
    return Kept;
  }
  if (New.st_gid != Old.st_gid && ::fchown(Handle, static_cast<uid_t>(-1), Old.st_gid) == 0)
    New.st_gid = Kept.Group = Old.st_gid;
  Kept.OwnerLost = New.st_uid != Old.st_uid;
  Kept.GroupLost = New.st_gid != Old.st_gid;
  if (Kept.OwnerLost && Kept.GroupLost)
    Said.push_back("now belongs to " + UserName(New.st_uid) + " in group " + GroupName(New.st_gid) + ": its owner " +
                   UserName(Old.st_uid) + " and group " + GroupName(Old.st_gid) + " could not be kept");
  else if (Kept.OwnerLost)
    Said.push_back("now belongs to " + UserName(New.st_uid) + ": its owner " + UserName(Old.st_uid) +
                   " could not be kept");
  else if (Kept.GroupLost)
    Said.push_back("is now in group " + GroupName(New.st_gid) + ": its group " + GroupName(Old.st_gid) +
                   " could not be kept (a file can be given only to a group its saver belongs to)");
  if (Kept.OwnerLost) Said.back() += " (only the administrator can give a file to another user)";
  return Kept;
}

// The replaced file's permissions for a new file that could not keep its
// owner or group, as careful copying programs give them: a set-user-id bit
// would run the program as its new owner and a set-group-id bit with its new
// group, which neither its owner nor the saver chose, so each goes where its
// owner or group was not kept. A new group may do no more than others could:
// its members had only the others' permissions on the replaced file.
mode_t ModeForNewOwners(mode_t Old, const TOwnershipKept& Kept, std::vector<std::string>& Said) {
  mode_t Mode = Old & 07777;
  if (Kept.OwnerLost) Mode &= ~mode_t(S_ISUID);
  if (Kept.GroupLost) Mode &= ~(mode_t(S_ISGID) | (S_IRWXG & ~((Mode & S_IRWXO) << 3)));
  if (Mode == (Old & 07777)) return Mode;
  std::vector<std::string> What;
  const bool UserBit = (Old & S_ISUID) && !(Mode & S_ISUID), GroupBit = (Old & S_ISGID) && !(Mode & S_ISGID);
  if (UserBit && GroupBit) What.push_back("lost its set-user-id and set-group-id bits");
  else if (UserBit) What.push_back("lost its set-user-id bit");
  else if (GroupBit) What.push_back("lost its set-group-id bit");
  if ((Mode & S_IRWXG) != (Old & S_IRWXG))
    What.push_back("lets its group " + GroupName(Kept.Group) + " do no more than others could");
  std::string Text = What[0];
  if (What.size() > 1) Text += " and " + What[1];
  Said.push_back(Text + " (mode " + Octal(Old) + " became " + Octal(Mode) + ")");
  return Mode;
}

// Gives the new file the replaced file's access list, the users and groups
// its owner let in beside owner, group and others (a new file would have
// none, or the folder's default one): without it, the group's permissions,
// which stand for the list's widest entry, would go to the whole group, and
// those let in would be shut out. Only where the group was kept, as the
// list's entry for the file's group would go to the saver's. False when the
// replaced file had a list that the new one did not get.
bool KeepAccessList(int Handle, const std::string& Target, bool GroupKept) {
  static constexpr const char* Name = "system.posix_acl_access";
  std::vector<char> List;
  for (int Attempt = 0; Attempt < 3; ++Attempt) {
    const ssize_t Size = ::getxattr(Target.c_str(), Name, nullptr, 0);
    if (Size <= 0) break;  // none, or a file system without access lists
    List.resize(static_cast<size_t>(Size));
    const ssize_t Got = ::getxattr(Target.c_str(), Name, List.data(), List.size());
    if (Got >= 0) {
      List.resize(static_cast<size_t>(Got));
      break;
    }
    List.clear();
    if (errno != ERANGE) break;  // ERANGE: it grew meanwhile
  }
  if (List.empty() || !GroupKept) {
    ::fremovexattr(Handle, Name);  // one the folder's default gave (none: harmless)
    return List.empty();
  }
  return ::fsetxattr(Handle, Name, List.data(), List.size(), 0) == 0;
}

// As many symbolic links as the system follows in one name.
constexpr size_t MaxFollowedLinks = 40;

// The text of the link Name (St its lstat); false when it changed meanwhile.
bool ReadLink(const std::string& Name, const struct stat& St, std::string& To) {
  std::vector<char> Link(static_cast<size_t>(St.st_size > 0 ? St.st_size : 255) + 1);
  const ssize_t N = ::readlink(Name.c_str(), Link.data(), Link.size());
  if (N < 0 || static_cast<size_t>(N) >= Link.size()) return false;
  To.assign(Link.data(), static_cast<size_t>(N));
  return true;
}

// The system's own rule for links in a folder where everyone may make files
// (sticky and writable for all, as the temporary folder): such a link is
// followed only for the user who made it, or for everyone when the folder's
// owner made it, so that nobody can plant a link there that makes another
// user write over a file of his own. The save follows links itself, so it
// keeps the rule itself: true, with Why saying whose link Named (Link its
// lstat, in the folder Dir) is and why it is not followed, when the rule
// refuses it to the saver.
bool RefusedLink(const struct stat& Link, const std::string& Dir, const std::string& Named, std::string& Why) {
  const uid_t Saver = ::geteuid();
  struct stat Folder;
  if (Link.st_uid == Saver || ::stat(Dir.c_str(), &Folder) != 0 ||
      (Folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH) || Link.st_uid == Folder.st_uid)
    return false;
  Why = Named + " is a symbolic link of user " + UserName(Link.st_uid) + " in \"" + Dir +
        "\", a folder where everyone may make files: it is not followed for " + UserName(Saver) +
        ", as a link there is followed only for the user who made it, unless the folder's owner made it, so that "
        "no one can plant a link there that makes another user write over his own files";
  return true;
}

// Walks the folder Dir as the system does when it looks up a name in it,
// following every symbolic link met on the way (and those on the way its
// target names): 0, or EACCES for a link the rule above refuses, ELOOP for
// more links than the system follows, with Why. A name that cannot be
// looked up ends the walk: the system says what is wrong with it when the
// file is made.
int CheckFolderLinks(const std::string& Dir, std::string& Why) {
  std::string Reached = !Dir.empty() && Dir[0] == '/' ? "/" : "";  // so far: no link on it ("": here)
  std::vector<std::string> Left;                                       // the names still to walk, the next last
  const auto Push = [&Left](std::string_view Path) {
    const size_t First = Left.size();
    for (size_t At = 0; At < Path.size();) {
      const size_t End = std::min(Path.find('/', At), Path.size());
      if (End > At) Left.emplace_back(Path.substr(At, End - At));
      At = End + 1;
    }
    std::reverse(Left.begin() + static_cast<std::ptrdiff_t>(First), Left.end());
  };
  Push(Dir);
  size_t Followed = 0;
  while (!Left.empty()) {
    const std::string Name = std::move(Left.back());
    Left.pop_back();
    if (Name == ".") continue;
    const std::string Next = Reached.empty() ? Name : Reached.back() == '/' ? Reached + Name : Reached + "/" + Name;
    struct stat St;
    if (::lstat(Next.c_str(), &St) != 0) return 0;
    if (!S_ISLNK(St.st_mode)) {
      // No link on the way: ".." is the folder above the one reached.
      const size_t Slash = Reached.find_last_of('/');
      const std::string_view Last = Slash == std::string::npos ? std::string_view(Reached)
                                                               : std::string_view(Reached).substr(Slash + 1);
      if (Name != ".." || Reached.empty() || Last == "..") Reached = Next;
      else if (Reached != "/") Reached = Slash == std::string::npos ? "" : Slash == 0 ? "/" : Reached.substr(0, Slash);
      continue;
    }
    if (++Followed > MaxFollowedLinks) {
      Why = "Its folder \"" + Dir + "\" leads through more than " + std::to_string(MaxFollowedLinks) +
            " symbolic links";
      return ELOOP;
    }
    if (RefusedLink(St, Reached.empty() ? std::string(".") : Reached, "\"" + Next + "\"", Why)) return EACCES;
    std::string To;
    if (!ReadLink(Next, St, To)) return 0;
    if (!To.empty() && To[0] == '/') Reached = "/";
    Push(To);
  }
  return 0;
}

// Why a file of this kind is not written; empty for the kinds that are.
std::string RefusalOfKind(mode_t Mode) {
  if (S_ISFIFO(Mode))
    return "It is a named pipe, not a file: what is written into it is kept nowhere, and writing waits until "
           "another program reads from it, maybe for ever. Choose another name";
  if (S_ISSOCK(Mode))
    return "It is a socket, not a file: nothing can be written into it as into a file. Choose another name";
  return {};
}

}  // namespace

std::string SpecialFileRefusal(const std::string& FileName) {
  struct stat St;
  return ::stat(FileName.c_str(), &St) == 0 ? RefusalOfKind(St.st_mode) : std::string();
}

void IgnoreFileSizeSignal() {
  struct sigaction Now {};
  if (::sigaction(SIGXFSZ, nullptr, &Now) != 0 || Now.sa_handler != SIG_DFL || (Now.sa_flags & SA_SIGINFO)) return;
  struct sigaction Ignore {};
  Ignore.sa_handler = SIG_IGN;
  sigemptyset(&Ignore.sa_mask);
  ::sigaction(SIGXFSZ, &Ignore, nullptr);
}

int OpenFileInPlace(const std::string& FileName, int Flags, unsigned Mode, std::string& Why) {
  IgnoreFileSizeSignal();
  Why = SpecialFileRefusal(FileName);
  if (!Why.empty()) {
    errno = ENXIO;
    return -1;
  }
  // Not waiting: a pipe put in the file's place since would wait for a reader.
  const int Handle = ::open(FileName.c_str(), Flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(Mode));
  if (Handle < 0) {
    const int Error = errno;
    if (Error == ENXIO) Why = SpecialFileRefusal(FileName);
    errno = Error;
    return -1;
  }
  struct stat St;
  const bool Known = ::fstat(Handle, &St) == 0;
  if (Known && !(Why = RefusalOfKind(St.st_mode)).empty()) {
    ::close(Handle);
    errno = ENXIO;
    return -1;
  }
  // A file is written as usual from here. A device stays non-blocking: one
  // that takes nothing would hold a blocking write for ever, and WriteToFile
  // waits for it only as long as it takes bytes.
  const bool Device = Known && !S_ISREG(St.st_mode) && !S_ISDIR(St.st_mode);
  if (!(Flags & O_NONBLOCK) && !Device)
    if (const int Now = ::fcntl(Handle, F_GETFL); Now >= 0) ::fcntl(Handle, F_SETFL, Now & ~O_NONBLOCK);
  return Handle;
}

int WriteToFile(int Handle, const void* Data, size_t Count, std::string& Why) {
  using Clock = std::chrono::steady_clock;
  Why.clear();
  const auto* Next = static_cast<const char*>(Data);
  Clock::time_point GiveUp = Clock::now() + std::chrono::seconds(DeviceWaitSeconds);
  bool SaidReady = false;  // the last wait ended with the device saying it takes bytes
  while (Count > 0) {
    const ssize_t N = ::write(Handle, Next, Count);
    if (N > 0) {
      Next += N;
      Count -= static_cast<size_t>(N);
      GiveUp = Clock::now() + std::chrono::seconds(DeviceWaitSeconds);
      SaidReady = false;
      continue;
    }
    if (N < 0 && errno == EINTR) continue;
    if (N < 0 && errno == EFBIG) {
      // The limit is this program's, not the disk's: said, as "File too
      // large" alone reads as a fault of the file.
      rlimit Limit{};
      if (::getrlimit(RLIMIT_FSIZE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY)
        Why = "File too large: this program may write files of at most " + std::to_string(Limit.rlim_cur) +
              " bytes (its file size limit, ulimit -f)";
      return EFBIG;
    }
    if (N == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return N < 0 ? errno : EIO;
    // A device that takes nothing now: waited for until it takes bytes
    // again, or given up when it took nothing for DeviceWaitSeconds.
    const auto Left = std::chrono::ceil<std::chrono::milliseconds>(GiveUp - Clock::now());
    if (Left.count() <= 0) {
      Why = "It is a device that took nothing for " + std::to_string(DeviceWaitSeconds) +
            " seconds, and the writing was given up: nothing reads what is written to it (as a terminal nobody "
            "reads, or a port with nothing connected). Choose another name";
      return ETIMEDOUT;
    }
    // Asked again after a short wait at the latest: a device may have room
    // again without saying so (a terminal wakes its writers only when much
    // of it is free). One that said it takes bytes and took none (a driver
    // without a way to say when it is ready) is asked after a pause, not at
    // once.
    if (SaidReady) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pollfd Wait{Handle, POLLOUT, 0};
    const int Ready = ::poll(&Wait, 1, static_cast<int>(std::min<std::chrono::milliseconds::rep>(Left.count(), 250)));
    if (Ready < 0 && errno != EINTR) return errno;
    SaidReady = Ready > 0;
  }
  return 0;
}

int ResolveFileLinks(const std::string& FileName, std::string& Target, std::string& Why) {
  Target = FileName;
  Why.clear();
  std::vector<std::pair<dev_t, ino_t>> Seen;  // the links followed
  std::string Path = "\"" + FileName + "\"";
  for (;;) {
    // The folders first: a link planted among them leads the save astray as
    // far as one in the file's own name.
    if (const int Error = CheckFolderLinks(ExtractFileDir(Target), Why)) return Error;
    struct stat St;
    if (::lstat(Target.c_str(), &St) != 0 || !S_ISLNK(St.st_mode)) return 0;
    if (std::find(Seen.begin(), Seen.end(), std::pair(St.st_dev, St.st_ino)) != Seen.end()) {
      Why = "Its symbolic links lead in a circle: " + Path;
      return ELOOP;
    }
    if (Seen.size() == MaxFollowedLinks) {
      Why = "It leads through more than " + std::to_string(MaxFollowedLinks) + " symbolic links: " + Path;
      return ELOOP;
    }
    Seen.emplace_back(St.st_dev, St.st_ino);
    const std::string Dir = ExtractFileDir(Target).empty() ? std::string(".") : ExtractFileDir(Target);
    if (RefusedLink(St, Dir, Seen.size() == 1 ? std::string("It") : "\"" + Target + "\"", Why)) return EACCES;
    std::string To;
    if (!ReadLink(Target, St, To)) return 0;  // changed under us
    Target = !To.empty() && To[0] == '/' ? To : ExtractFilePath(Target) + To;
    Path += " -> \"" + Target + "\"";
  }
}

std::string FollowFileLinks(const std::string& FileName) {
  std::string Target, Why;
  ResolveFileLinks(FileName, Target, Why);
  return Target;
}

int BeginFileReplacement(const std::string& FileName, TFileReplacement& R) {
  R = TFileReplacement{};
  IgnoreFileSizeSignal();
  if (const int Error = ResolveFileLinks(FileName, R.Target, R.Why)) return Error;
  struct stat St;
  const bool Exists = ::stat(R.Target.c_str(), &St) == 0;
  // A folder in the target's place is refused when the new file is renamed.
  if (Exists && !S_ISREG(St.st_mode) && !S_ISDIR(St.st_mode)) {
    R.Handle = OpenFileInPlace(R.Target, O_WRONLY, 0, R.Why);
    return R.Handle < 0 ? errno : 0;
  }
  // A read-only file is not replaced behind the user's back (the rename
  // would go over it, as the folder allows): refused as other programs do,
  // also for the administrator.
  if (Exists && S_ISREG(St.st_mode) && ((St.st_mode & 0222) == 0 || ::access(R.Target.c_str(), W_OK) != 0))
    return EACCES;
  const std::string Path = ExtractFilePath(R.Target);
  const std::string Dir = Path.empty() ? std::string("./") : Path;
  const std::string Prefix = "." + ExtractFileName(R.Target) + std::string(SavingMark);
  RemoveLeftOverSavingFiles(Dir, Prefix);
  return MakeSavingFile(Dir, Prefix, Exists, R);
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
  R.Note.clear();
  std::vector<std::string> Said;
  // A new file made as one keeps the permissions the system gave it; one
  // made for a target that is gone meanwhile gets them now.
  const bool SetMode = Replaces || !R.Created;
  mode_t Mode = Replaces ? (St.st_mode & 07777) : SetMode ? (0666 & ~ProcessUmask()) : 0;
  // Owner and group before the permissions: a change of owner takes the
  // set-user and set-group bits away.
  if (Replaces && S_ISREG(St.st_mode)) {
    const TOwnershipKept Kept = KeepOwnership(R.Handle, St, Said);
    Mode = ModeForNewOwners(St.st_mode, Kept, Said);
    if (!KeepAccessList(R.Handle, R.Target, !Kept.GroupLost))
      Said.push_back("lost its access list (the users and groups it let in beside its owner and group)");
    // Its other names stay with the old file, which keeps its content: a
    // copy of a folder made of hard links (as backups are) keeps the
    // version it was made of.
    if (St.st_nlink > 1) {
      const nlink_t Others = St.st_nlink - 1;
      Said.push_back(Others == 1 ? "was replaced by a new file: its other name (a hard link) keeps the old content"
                                 : "was replaced by a new file: its " + std::to_string(Others) +
                                       " other names (hard links) keep the old content");
    }
  }
  if (!Said.empty()) {
    R.Note = "\"" + R.Target + "\" " + Said[0];
    for (size_t I = 1; I < Said.size(); ++I) R.Note += "; it " + Said[I];
  }
  if (SetMode && ::fchmod(R.Handle, Mode) != 0) Error = errno;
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
