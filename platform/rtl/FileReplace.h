#pragma once
// Replacing a file so that a failed save keeps the old one whole: the bytes go
// to a new file beside the target, which takes the target's place only when all
// of them were written. A target that is a symbolic link is written through to
// the file the link points at; a target that exists but is no regular file (a
// device, a pipe) is written directly, as nothing can be put in its place.
#include <string>

// The file a name finally stands for, symbolic links followed (as many as the
// system follows before it calls it a loop). A name that is no link comes back
// as it is; so does a dangling link's last target.
std::string FollowFileLinks(const std::string& FileName);

struct TFileReplacement {
  std::string Target;    // the file that gets replaced, links followed
  std::string TempName;  // the new file beside it; empty when writing directly
  int Handle = -1;       // open for reading and writing
  // After a commit: what the new file could not keep of the replaced file's
  // owner and group, naming the file (the system lets only the administrator
  // give a file to another user, and a group only to its members); empty
  // when it kept both.
  std::string Note;
};

// Opens the new file for Target (".<name>.saving-XXXXXX" beside it, locked
// until it is committed or abandoned): 0, or the system's error code. New
// files that earlier saves of Target left behind when they were killed are
// removed first; those of saves still running are not.
int BeginFileReplacement(const std::string& FileName, TFileReplacement& R);
// Puts the written bytes in the target's place, keeping the old file's
// permissions (a new file gets 0644) and, as far as the system allows, its
// owner and group (what it could not keep goes to R.Note), and closes the
// handle: 0, or the system's error code, after which the target is as it
// was before.
int CommitFileReplacement(TFileReplacement& R);
// Closes and removes the new file: the target stays as it was.
void AbandonFileReplacement(TFileReplacement& R);
