#pragma once
// Replacing a file so that a failed save keeps the old one whole: the bytes go
// to a new file beside the target, which takes the target's place only when all
// of them were written. A target that is a symbolic link is written through to
// the file the link points at; a device in the target's place is written
// directly, as nothing can be put in its place, and given up when it takes
// nothing for a few seconds (see WriteToFile); a named pipe or a socket is
// refused (see SpecialFileRefusal). The replaced file's other names (hard
// links) keep the old content.
#include <cstddef>
#include <string>

// Why nothing is written to the file a name stands for (links followed as the
// system follows them), in words; empty when it may be written. A named pipe
// is refused: what goes into it is kept nowhere, and its open waits, with the
// program's window frozen, until some other program reads from it, maybe for
// ever; and one that is read could stop reading and leave the save waiting
// halfway. A socket cannot be opened as a file at all. A device (/dev/null, a
// printer's port) is written as it is, and a name that is not there yet gets
// a new file. Every writer asks this before it opens anything, and a save
// dialog asks it while the user can still choose another name.
std::string SpecialFileRefusal(const std::string& FileName);

// Opens FileName for writing in place (a device, or a file a writer changes
// where it lies): open's Flags and, with O_CREAT, Mode, as the system's open
// takes them, and never waiting: a named pipe or a socket found there, also
// one put there after the check, is refused with ENXIO and Why saying it
// (SpecialFileRefusal's words). A device stays open without waiting, so that
// WriteToFile can give it up when it takes nothing. The handle, or -1 with
// errno set.
int OpenFileInPlace(const std::string& FileName, int Flags, unsigned Mode, std::string& Why);

// How long a write waits for a device that takes nothing (a terminal whose
// other end nobody reads, a port with no printer behind it) before it gives
// the device up: long enough for a slow device to catch up, short enough
// for a user waiting in front of a frozen window.
inline constexpr int DeviceWaitSeconds = 5;

// Writes all Count bytes of Data to Handle, a file or a device as the
// openers here give them: 0, or the system's error code (EIO when it takes
// nothing and names no error). Every writer of files writes through here.
// A device that took nothing for DeviceWaitSeconds is given up: ETIMEDOUT,
// with Why saying so in words (empty for the system's own errors). A device
// that keeps taking bytes, however slowly, is waited for. A file that
// reaches the program's file size limit (ulimit -f) gives EFBIG, with Why
// naming the limit.
int WriteToFile(int Handle, const void* Data, size_t Count, std::string& Why);

// Lets a write beyond the file size limit (ulimit -f, as shared machines set
// it) fail with EFBIG like a full disk, instead of the system ending the
// program with SIGXFSZ: the signal is ignored unless the program handles it
// itself. The program calls it at start-up, so that no writer of its
// libraries ends it either; the openers here call it as well.
void IgnoreFileSizeSignal();

// The file a name finally stands for, symbolic links followed as the system
// follows them for the saver: 0 with Target set, or the system's error code
// with Why saying it in words, naming the link: ELOOP for links that lead in
// a circle (or more of them than the system follows), EACCES for a link in a
// folder where everyone may make files (sticky and writable for all, as the
// system's temporary folder) that belongs neither to the saver nor to the
// folder's owner, which the system would not follow either: someone may have
// put it there to make the saver write over a file of his own. The rule holds
// for every link on the way, the folders' as the file's own, also for those
// a link's target leads through. A name that is no link comes back as it is
// (its folders as they were named); so does a dangling link's last target.
int ResolveFileLinks(const std::string& FileName, std::string& Target, std::string& Why);
// The same, for a name only looked at: where links are refused, the name
// reached so far.
std::string FollowFileLinks(const std::string& FileName);

struct TFileReplacement {
  std::string Target;    // the file that gets replaced, links followed
  std::string TempName;  // the new file beside it; empty when writing directly
  int Handle = -1;       // open for reading and writing
  // After a commit: what the saver should know, naming the file: what the
  // new file could not keep of the replaced file's owner and group (the
  // system lets only the administrator give a file to another user, and a
  // group only to its members) and the permissions it did not keep for that
  // reason; that other names of the replaced file keep its old content.
  // Empty when there is nothing to say (always for a new file).
  std::string Note;
  // After a refusal of Begin: why, in words, when the system's error code
  // alone would not say it (a link that is not followed, a loop of links).
  std::string Why;
  bool Created = false;  // the new file was made with the permissions of a new file
};

// Opens the new file for Target (".<name>.saving-XXXXXX" beside it, locked
// until it is committed or abandoned): 0, or the system's error code (ENXIO
// with Why for a named pipe or a socket in Target's place). New
// files that earlier saves of Target left behind when they were killed are
// removed first; those of saves still running are not.
int BeginFileReplacement(const std::string& FileName, TFileReplacement& R);
// Puts the written bytes in the target's place, keeping the old file's
// permissions and, as far as the system allows, its owner and group, and
// closes the handle: 0, or the system's error code, after which the target
// is as it was before. A new file gets 0666 less the saver's umask, as files
// of every other program. Where the owner could not be kept the set-user-id
// bit goes; where the group could not be kept the set-group-id bit goes and
// the new group may do no more than others could (what R.Note says).
int CommitFileReplacement(TFileReplacement& R);
// Closes and removes the new file: the target stays as it was.
void AbandonFileReplacement(TFileReplacement& R);
