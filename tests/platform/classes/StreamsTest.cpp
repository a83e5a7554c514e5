#include "platform/classes/Streams.h"

#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class StreamFiles : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() /
           ("streams-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string Path(const std::string& Name) const { return (FDir / Name).string(); }
  static std::string FileText(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  fs::path FDir;
};

template <class E>
std::string StreamMessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const E& Error) {
    return Error.Message();
  }
  return "(nothing raised)";
}

}  // namespace

TEST(Streams, ShortReadAndFailedWriteRaiseTheStreamErrors) {
  TStringStream S("abc");
  char Buf[8];
  S.ReadBuffer(Buf, 2);
  EXPECT_EQ(StreamMessageOf<EReadError>([&] { S.ReadBuffer(Buf, 2); }), "Stream read error");
  // A read that fails still hands over what there was.
  S.SetPosition(1);
  EXPECT_EQ(S.Read(Buf, 8), 2);
  EXPECT_EQ(S.Read(Buf, 8), 0);
}

TEST(Streams, CopyFromCountZeroCopiesAllFromTheStart) {
  TStringStream Source("0123456789");
  Source.SetPosition(7);
  TMemoryStream Dest;
  EXPECT_EQ(Dest.CopyFrom(&Source, 0), 10);
  EXPECT_EQ(std::string(static_cast<char*>(Dest.Memory()), 10), "0123456789");

  // A count copies from where the source stands.
  Source.SetPosition(3);
  TStringStream Part;
  EXPECT_EQ(Part.CopyFrom(&Source, 4), 4);
  EXPECT_EQ(Part.DataString(), "3456");
  EXPECT_EQ(Source.Position(), 7);

  // More than remains is a read error, not a silently short copy.
  EXPECT_THROW(Part.CopyFrom(&Source, 4), EReadError);
}

TEST(Streams, CopyFromSpansManyChunks) {
  TMemoryStream Source;
  std::string Big(200000, '\0');
  for (size_t I = 0; I < Big.size(); ++I) Big[I] = static_cast<char>(I * 7);
  Source.WriteBuffer(Big.data(), static_cast<Int64>(Big.size()));
  TStringStream Dest;
  Dest.CopyFrom(&Source, 0);
  EXPECT_EQ(Dest.DataString(), Big);
}

TEST(Streams, MemoryStreamGrowsSeeksAndShrinks) {
  TMemoryStream M;
  M.WriteBuffer("ab", 2);
  // Writing past the end fills the gap with zeros.
  M.Seek(2, soFromEnd);
  M.WriteBuffer("z", 1);
  ASSERT_EQ(M.Size(), 5);
  EXPECT_EQ(std::string(static_cast<char*>(M.Memory()), 5), std::string("ab\0\0z", 5));
  EXPECT_EQ(M.Seek(-2, soFromCurrent), 3);
  M.SetSize(2);
  EXPECT_EQ(M.Position(), 2);
  EXPECT_THROW(M.Seek(-3, soFromEnd), EStreamError);
  M.Clear();
  EXPECT_EQ(M.Size(), 0);
  EXPECT_EQ(M.Memory(), nullptr);
}

TEST(Streams, StringStreamOverwritesAndReadsPieces) {
  TStringStream S("hello world");
  S.SetPosition(6);
  S.WriteString("there!");
  EXPECT_EQ(S.DataString(), "hello there!");
  S.SetPosition(0);
  EXPECT_EQ(S.ReadString(5), "hello");
  S.Seek(100, soBeginning);
  EXPECT_EQ(S.ReadString(5), "");
}

TEST_F(StreamFiles, CreateOpenAndModes) {
  std::string Name = Path("data.bin");
  {
    TFileStream F(Name, fmCreate | fmShareExclusive);
    F.WriteBuffer("abcdef", 6);
    EXPECT_EQ(F.Size(), 6);
  }
  {
    TFileStream F(Name, fmOpenReadWrite | fmShareDenyNone);
    F.Seek(2, soFromBeginning);
    F.WriteBuffer("XY", 2);
    F.SetSize(5);
  }
  EXPECT_EQ(FileText(Name), "abXYe");
  {
    TFileStream F(Name, fmOpenRead);
    char C;
    EXPECT_EQ(StreamMessageOf<EWriteError>([&] { F.WriteBuffer("q", 1); }), "Stream write error");
    F.Seek(-1, soFromEnd);
    F.ReadBuffer(&C, 1);
    EXPECT_EQ(C, 'e');
    EXPECT_THROW(F.ReadBuffer(&C, 1), EReadError);
  }
  // fmCreate truncates what was there.
  { TFileStream F(Name, fmCreate); }
  EXPECT_EQ(FileText(Name), "");
}

TEST_F(StreamFiles, OpenErrorsCarryTheNameAndTheReason) {
  std::string Missing = Path("missing.bin");
  EXPECT_EQ(StreamMessageOf<EFOpenError>([&] { TFileStream F(Missing, fmOpenRead); }),
            "Cannot open file \"" + Missing + "\". " + std::string(std::strerror(ENOENT)));
  std::string InMissingFolder = Path("no/such/folder.bin");
  EXPECT_EQ(StreamMessageOf<EFCreateError>([&] { TFileStream F(InMissingFolder, fmCreate); }),
            "Cannot create file \"" + InMissingFolder + "\". " + std::string(std::strerror(ENOENT)));
  // A folder is not a file to read.
  EXPECT_EQ(StreamMessageOf<EFOpenError>([&] { TFileStream F(FDir.string(), fmOpenRead); }),
            "Cannot open file \"" + FDir.string() + "\". " + std::string(std::strerror(EISDIR)));
}

TEST_F(StreamFiles, MemoryStreamFileRoundTrip) {
  TMemoryStream M;
  const char Bytes[] = {'\0', '\xff', '\r', '\n', 'x'};
  M.WriteBuffer(Bytes, sizeof Bytes);
  M.SaveToFile(Path("m.bin"));
  TMemoryStream L;
  L.WriteBuffer("old content", 11);
  L.LoadFromFile(Path("m.bin"));
  EXPECT_EQ(L.Size(), 5);
  EXPECT_EQ(L.Position(), 0);
  EXPECT_EQ(std::string(static_cast<char*>(L.Memory()), 5), std::string(Bytes, 5));
  EXPECT_THROW(L.LoadFromFile(Path("none.bin")), EFOpenError);
}

namespace {

std::vector<std::string> FolderEntries(const fs::path& Dir) {
  std::vector<std::string> Names;
  for (const auto& E : fs::directory_iterator(Dir)) Names.push_back(E.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

}  // namespace

TEST_F(StreamFiles, AtomicStreamReplacesTheFileOnCommit) {
  const std::string Name = Path("data.bin");
  std::ofstream(Name, std::ios::binary) << "old content";
  fs::permissions(Name, fs::perms::owner_read | fs::perms::owner_write);
  // Small writes that fill the buffer, one larger than it, and a header
  // patched at the end, as writers that learn a size last do.
  std::string Expected(4, '\0');
  for (Integer I = 0; I < 300000; ++I) Expected += static_cast<char>(I * 13);
  Expected += std::string(3 << 20, 'L');
  Expected += "tail";
  {
    TAtomicFileStream S(Name);
    S.WriteBuffer("\0\0\0\0", 4);
    for (size_t I = 4; I < 300004; ++I) S.WriteBuffer(&Expected[I], 1);
    S.WriteBuffer(Expected.data() + 300004, 3 << 20);
    S.WriteBuffer("tail", 4);
    EXPECT_EQ(S.Position(), static_cast<Int64>(Expected.size()));
    EXPECT_EQ(S.Size(), static_cast<Int64>(Expected.size()));
    S.SetPosition(0);
    S.WriteBuffer("HEAD", 4);
    S.SetPosition(0);
    char Back[4];
    S.ReadBuffer(Back, 4);
    EXPECT_EQ(std::string(Back, 4), "HEAD");
    EXPECT_EQ(FileText(Name), "old content");  // nothing shows before Commit
    S.Commit();
    EXPECT_THROW(S.WriteBuffer("x", 1), EStreamError);
  }
  Expected.replace(0, 4, "HEAD");
  EXPECT_TRUE(FileText(Name) == Expected);
  EXPECT_EQ(fs::status(Name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(FolderEntries(FDir), std::vector<std::string>{"data.bin"});

  // A file that did not exist is made.
  {
    TAtomicFileStream S(Path("new.txt"));
    S.WriteBuffer("made", 4);
    S.Commit();
  }
  EXPECT_EQ(FileText(Path("new.txt")), "made");
}

TEST_F(StreamFiles, AtomicStreamWithoutCommitLeavesTheOldFileWhole) {
  const std::string Name = Path("keep.txt");
  std::ofstream(Name, std::ios::binary) << "old content";
  { TAtomicFileStream S(Name); S.WriteBuffer(std::string(2 << 20, 'x').data(), 2 << 20); }
  // A writer that fails half way unwinds through the stream.
  try {
    TAtomicFileStream S(Path("keep.txt"));
    S.WriteBuffer("partial", 7);
    throw EConvertError("the writer failed");
  } catch (const EConvertError&) {
  }
  // Nor is a file made that was not there.
  { TAtomicFileStream S(Path("never.txt")); S.WriteBuffer("x", 1); }
  EXPECT_EQ(FileText(Name), "old content");
  EXPECT_EQ(FolderEntries(FDir), std::vector<std::string>{"keep.txt"});
}

// A save killed while it writes leaves its new file beside the target; the
// next save of that target removes it. Nothing else goes: not the new file
// of a save of the same target still running (both saves end well), not the
// left-over file of another target, not a user's hidden file, link or
// folder whose name merely looks alike.
TEST_F(StreamFiles, AtomicStreamRemovesWhatAKilledSaveOfItsTargetLeft) {
  const std::string Name = Path("table.dat");
  std::ofstream(Name, std::ios::binary) << "old content";
  const auto KilledSave = [](const std::string& Target) {
    const pid_t Child = ::fork();
    if (Child == 0) {
      TAtomicFileStream S(Target);
      S.WriteBuffer(std::string(3 << 20, 'k').data(), 3 << 20);
      ::kill(::getpid(), SIGKILL);
      ::_exit(0);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    ASSERT_TRUE(WIFSIGNALED(Status));
  };
  const std::vector<std::string> Before = FolderEntries(FDir);
  KilledSave(Name);
  KilledSave(Path("other.dat"));
  std::vector<std::string> LeftOver;
  for (const std::string& Entry : FolderEntries(FDir))
    if (std::find(Before.begin(), Before.end(), Entry) == Before.end()) LeftOver.push_back(Entry);
  ASSERT_EQ(LeftOver.size(), 2u);  // the two killed saves' new files
  EXPECT_EQ(FileText(Name), "old content");

  // Alike, but no save's own.
  std::set<std::string> Keep;
  for (const std::string& Entry : LeftOver)
    if (Entry.find("other") != std::string::npos) Keep.insert(Entry);
  ASSERT_EQ(Keep.size(), 1u);
  for (const char* Entry : {".table.dat.backup", ".table.dat.XYZ123", "table.dat.saving-abc123"}) {
    std::ofstream(Path(Entry)) << "mine";
    Keep.insert(Entry);
  }
  fs::create_directory(Path(".table.dat.saving-folder"));
  fs::create_symlink(Path("other.dat"), Path(".table.dat.saving-linked"));
  Keep.insert({".table.dat.saving-folder", ".table.dat.saving-linked", "table.dat"});

  // Two saves of the target at once: the one begun first is still writing
  // when the second begins, and ends after it.
  {
    TAtomicFileStream First(Name);
    First.WriteBuffer("first", 5);
    {
      TAtomicFileStream Second(Name);
      Second.WriteBuffer("second", 6);
      Second.Commit();
    }
    EXPECT_EQ(FileText(Name), "second");
    First.Commit();
  }
  EXPECT_EQ(FileText(Name), "first");
  const std::vector<std::string> After = FolderEntries(FDir);
  EXPECT_EQ(std::set<std::string>(After.begin(), After.end()), Keep);
}

TEST_F(StreamFiles, AtomicStreamFailuresNameTheFile) {
  const std::string InMissingFolder = Path("no/such.txt");
  EXPECT_EQ(StreamMessageOf<EFCreateError>([&] { TAtomicFileStream S(InMissingFolder); }),
            "Cannot create file \"" + InMissingFolder + "\". " + std::string(std::strerror(ENOENT)));
  // A folder in the target's place cannot be replaced: the commit fails and
  // takes its temporary file away.
  fs::create_directory(FDir / "folder");
  const std::string Folder = Path("folder");
  try {
    TAtomicFileStream S(Folder);
    S.WriteBuffer("data", 4);
    S.Commit();
    FAIL() << "no error raised";
  } catch (const EFWriteError& E) {
    EXPECT_EQ(E.Message(), "Cannot write file \"" + Folder + "\". " + std::string(std::strerror(EISDIR)));
    EXPECT_EQ(E.Reason(), std::strerror(EISDIR));
  }
  EXPECT_EQ(FolderEntries(FDir), std::vector<std::string>{"folder"});
}

TEST_F(StreamFiles, AtomicStreamWritesThroughLinksAndIntoDevices) {
  // A link keeps pointing at the file it named, which gets the new content.
  fs::create_directory(FDir / "real");
  std::ofstream(Path("real/target.txt"), std::ios::binary) << "old";
  fs::create_symlink("real/target.txt", FDir / "link.txt");
  {
    TAtomicFileStream S(Path("link.txt"));
    S.WriteBuffer("new", 3);
    S.Commit();
  }
  EXPECT_TRUE(fs::is_symlink(FDir / "link.txt"));
  EXPECT_EQ(FileText(Path("real/target.txt")), "new");
  EXPECT_EQ(FolderEntries(FDir / "real"), std::vector<std::string>{"target.txt"});
  // Nothing can take a device's place: it is written directly.
  TAtomicFileStream Null("/dev/null");
  Null.WriteBuffer("gone", 4);
  Null.Commit();
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A save replaces the file by a new one, which would belong to whoever saved
// it: the administrator saving a user's file would take it from its owner,
// and a file of a shared group would come back in the saver's own group. The
// new file keeps the owner and group where the system allows it, and the save
// says, naming the file, what it could not keep. A set-user-id bit goes
// where the owner was not kept and a set-group-id bit where the group was
// not (they would run the file as someone its owner never chose), and a new
// group gets no more than others had. Users without names (ids from 4700
// on) stand for the owners and savers.
TEST_F(StreamFiles, AtomicStreamKeepsTheReplacedFilesOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to other users and saving as them needs the administrator";
  // The savers reach the test's folder through the temporary folder.
  if (const std::string Why = ClosedToOtherUsers(FDir.parent_path()); !Why.empty()) GTEST_SKIP() << Why;
  ASSERT_EQ(::chmod(FDir.c_str(), 0777), 0);  // the shared folder
  constexpr uid_t Alice = 4711, Bob = 4712;
  constexpr gid_t Users = 4801, BobsOwn = 4802;
  const struct {
    const char* What;
    uid_t Saver;                  // 0: the administrator
    std::vector<gid_t> Groups;    // the saver's, his own first
    uid_t Owner;
    gid_t Group;
    mode_t Mode;
    uid_t OwnerAfter;
    gid_t GroupAfter;
    mode_t ModeAfter;
    std::vector<std::string> Said;  // in the note; none: no note
  } Cases[] = {
      {"the administrator saves a user's file", 0, {0}, Alice, Users, 0640, Alice, Users, 0640, {}},
      {"the administrator saves a user's set-group file", 0, {0}, Alice, Users, 02750, Alice, Users, 02750, {}},
      {"the administrator saves a user's set-user file", 0, {0}, Alice, Users, 04755, Alice, Users, 04755, {}},
      {"a user saves his file of a shared group", Bob, {BobsOwn, Users}, Bob, Users, 0664, Bob, Users, 0664, {}},
      {"a user saves his set-group file of a shared group", Bob, {BobsOwn, Users}, Bob, Users, 02775, Bob, Users,
       02775, {}},
      {"a user saves another's file of a group of his", Bob, {BobsOwn, Users}, Alice, Users, 0664, Bob, Users, 0664,
       {"now belongs to 4712", "owner 4711"}},
      {"a user saves another's file of a group not his", Bob, {BobsOwn}, Alice, Users, 0666, Bob, BobsOwn, 0666,
       {"now belongs to 4712 in group 4802", "owner 4711 and group 4801"}},
      {"a user saves another's set-user file of a group of his", Bob, {BobsOwn, Users}, Alice, Users, 04777, Bob,
       Users, 0777, {"now belongs to 4712", "; it lost its set-user-id bit (mode 4777 became 0777)"}},
      {"a user saves another's set-group file of a group not his", Bob, {BobsOwn}, Alice, Users, 02777, Bob,
       BobsOwn, 0777, {"in group 4802", "; it lost its set-group-id bit (mode 2777 became 0777)"}},
      {"a user saves another's set-user and set-group file of a group of his", Bob, {BobsOwn, Users}, Alice, Users,
       06777, Bob, Users, 02777, {"; it lost its set-user-id bit (mode 6777 became 2777)"}},
      {"a user saves another's set-user and set-group file of a group not his", Bob, {BobsOwn}, Alice, Users, 06777,
       Bob, BobsOwn, 0777, {"; it lost its set-user-id and set-group-id bits (mode 6777 became 0777)"}},
      {"a user saves another's file whose group could do more than others", Bob, {BobsOwn}, Alice, Users, 0676, Bob,
       BobsOwn, 0666, {"; it lets its group 4802 do no more than others could (mode 0676 became 0666)"}},
      {"a user saves his own set-group file of a group he left", Bob, {BobsOwn}, Bob, Users, 02666, Bob, BobsOwn,
       0666, {"is now in group 4802", "; it lost its set-group-id bit (mode 2666 became 0666)"}},
  };
  const std::string Name = Path("survey.dat");
  for (const auto& C : Cases) {
    fs::remove(Name);
    std::ofstream(Name, std::ios::binary) << "old";
    ASSERT_EQ(::chown(Name.c_str(), C.Owner, C.Group), 0);
    ASSERT_EQ(::chmod(Name.c_str(), C.Mode), 0);
    const auto Save = [&Name] {
      TAtomicFileStream S(Name);
      S.WriteBuffer("new", 3);
      S.Commit();
      return S.Note();
    };
    std::string Note;
    if (C.Saver == 0) {
      Note = Save();
    } else {
      // The saver's own process: who saves is what the system knows of it.
      int Pipe[2];
      ASSERT_EQ(::pipe(Pipe), 0);
      const pid_t Child = ::fork();
      if (Child == 0) {
        ::close(Pipe[0]);
        std::string Said;
        int Code = 0;
        if (::setgroups(C.Groups.size(), C.Groups.data()) != 0 || ::setgid(C.Groups[0]) != 0 ||
            ::setuid(C.Saver) != 0) {
          Said = "cannot become the saver";
          Code = 1;
        } else {
          try {
            Said = Save();
          } catch (const Exception& E) {
            Said = E.Message();
            Code = 1;
          }
        }
        (void)!::write(Pipe[1], Said.data(), Said.size());
        ::_exit(Code);
      }
      ::close(Pipe[1]);
      char Buffer[512];
      for (ssize_t N; (N = ::read(Pipe[0], Buffer, sizeof(Buffer))) > 0;) Note.append(Buffer, size_t(N));
      ::close(Pipe[0]);
      int Status = 0;
      ::waitpid(Child, &Status, 0);
      ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << C.What << ": " << Note;
    }
    struct stat St;
    ASSERT_EQ(::stat(Name.c_str(), &St), 0);
    EXPECT_EQ(FileText(Name), "new") << C.What;
    EXPECT_EQ(St.st_uid, C.OwnerAfter) << C.What;
    EXPECT_EQ(St.st_gid, C.GroupAfter) << C.What;
    EXPECT_EQ(St.st_mode & 07777, C.ModeAfter) << C.What;
    if (C.Said.empty()) EXPECT_EQ(Note, "") << C.What;
    else EXPECT_NE(Note.find("\"" + Name + "\""), std::string::npos) << C.What << ": " << Note;
    for (const std::string& Part : C.Said) EXPECT_NE(Note.find(Part), std::string::npos) << C.What << ": " << Note;
  }
}

namespace {

std::string AtomicSave(const std::string& Name, const std::string& Text) {
  TAtomicFileStream S(Name);
  S.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
  S.Commit();
  return S.Note();
}

mode_t ModeOf(const std::string& Name) {
  struct stat St;
  return ::stat(Name.c_str(), &St) == 0 ? St.st_mode & 07777 : 0;
}

// Sets the process's umask for a scope.
class TUmaskScope {
public:
  explicit TUmaskScope(mode_t Mask) : FOld(::umask(Mask)) {}
  ~TUmaskScope() { ::umask(FOld); }

private:
  mode_t FOld;
};

}  // namespace

// A new file gets 0666 less the umask, as every program's: a user who keeps
// his files private (umask 077) finds his saves private too. A file that
// is replaced keeps its own permissions whatever the umask.
TEST_F(StreamFiles, AtomicStreamGivesANewFileThePermissionsTheUmaskAllows) {
  const struct {
    mode_t Umask;
    mode_t Old;  // 0: no file yet
    mode_t After;
  } Cases[] = {
      {077, 0, 0600}, {022, 0, 0644}, {002, 0, 0664}, {027, 0, 0640},
      {077, 0644, 0644}, {022, 0600, 0600}, {000, 0640, 0640},
  };
  const std::string Name = Path("survey.dat");
  for (const auto& C : Cases) {
    fs::remove(Name);
    if (C.Old != 0) {
      std::ofstream(Name, std::ios::binary) << "old";
      ASSERT_EQ(::chmod(Name.c_str(), C.Old), 0);
    }
    {
      const TUmaskScope Umask(C.Umask);
      EXPECT_EQ(AtomicSave(Name, "new"), "");
    }
    EXPECT_EQ(FileText(Name), "new");
    EXPECT_EQ(ModeOf(Name), C.After) << "umask " << std::oct << C.Umask << ", old mode " << C.Old;
  }
}

// A file with more names than one (hard links) is replaced under the name
// saved: its other names keep the old file and its content, which the save
// says, naming the file (a copy of a folder made of hard links, as backups
// are made, keeps what it was made of).
TEST_F(StreamFiles, AtomicStreamSaysThatOtherNamesKeepTheOldContent) {
  const std::string Name = Path("survey.dat");
  const struct {
    int OtherNames;
    const char* Said;
  } Cases[] = {
      {0, ""},
      {1, "\" was replaced by a new file: its other name (a hard link) keeps the old content"},
      {2, "\" was replaced by a new file: its 2 other names (hard links) keep the old content"},
  };
  for (const auto& C : Cases) {
    for (const auto& Entry : fs::directory_iterator(FDir)) fs::remove(Entry.path());
    std::ofstream(Name, std::ios::binary) << "old";
    for (int I = 0; I < C.OtherNames; ++I) fs::create_hard_link(Name, Path("copy" + std::to_string(I) + ".dat"));
    const std::string Note = AtomicSave(Name, "new");
    EXPECT_EQ(Note, C.OtherNames == 0 ? "" : "\"" + Name + C.Said);
    EXPECT_EQ(FileText(Name), "new");
    for (int I = 0; I < C.OtherNames; ++I) EXPECT_EQ(FileText(Path("copy" + std::to_string(I) + ".dat")), "old");
  }
}

// Links that lead in a circle are refused, naming the file, and stay as
// they were: no regular file takes the link's place.
TEST_F(StreamFiles, AtomicStreamRefusesALoopOfLinks) {
  fs::create_symlink("b", FDir / "a");
  fs::create_symlink("a", FDir / "b");
  fs::create_symlink("self", FDir / "self");
  const struct {
    const char* Name;
    std::string Path;
  } Cases[] = {
      {"a", "\"" + Path("a") + "\" -> \"" + Path("b") + "\" -> \"" + Path("a") + "\""},
      {"self", "\"" + Path("self") + "\" -> \"" + Path("self") + "\""},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(StreamMessageOf<EFCreateError>([&] { AtomicSave(Path(C.Name), "new"); }),
              "Cannot create file \"" + Path(C.Name) + "\". Its symbolic links lead in a circle: " + C.Path);
  }
  for (const char* Link : {"a", "b", "self"}) EXPECT_TRUE(fs::is_symlink(FDir / Link)) << Link;
  EXPECT_EQ(FolderEntries(FDir), (std::vector<std::string>{"a", "b", "self"}));
}

namespace {

// The end of the refusal of a link of user Owner in the shared folder Dir,
// saved by the administrator.
std::string NotFollowed(const std::string& Owner, const std::string& Dir) {
  return " is a symbolic link of user " + Owner + " in \"" + Dir +
         "\", a folder where everyone may make files: it is not followed for root, as a link there is followed only "
         "for the user who made it, unless the folder's owner made it, so that no one can plant a link there "
         "that makes another user write over his own files";
}

}  // namespace

// The system follows a link in a folder where everyone may make files (the
// temporary folder: sticky and writable for all) only for the link's owner
// or when the folder's owner made it, so that nobody can plant a link there
// that makes another user write over his own file. The save follows links
// itself and keeps the same rule: the administrator saving "survey.dat" in
// such a folder, where another user made that name a link to a file in the
// administrator's private folder (or to a name there that does not exist
// yet), is refused, and neither file is touched.
TEST_F(StreamFiles, AtomicStreamFollowsALinkInASharedFolderOnlyAsTheSystemDoes) {
  if (::geteuid() != 0) GTEST_SKIP() << "making links that belong to other users needs the administrator";
  constexpr uid_t Mallory = 4713, FolderOwner = 4714;
  const std::string Shared = Path("shared"), Private = Path("private");
  const std::string Secret = Private + "/secret.dat", Link = Shared + "/survey.dat";
  fs::create_directory(Private);
  ASSERT_EQ(::chmod(Private.c_str(), 0700), 0);
  fs::create_directory(Shared);
  const struct {
    const char* What;
    mode_t FolderMode;
    uid_t FolderUid;
    uid_t LinkUid;
    std::string To;
    bool Followed;
  } Cases[] = {
      {"another user's link to a private file", 01777, 0, Mallory, Secret, false},
      {"another user's dangling link into a private folder", 01777, 0, Mallory, Private + "/new.dat", false},
      {"another user's link in his own shared folder", 01777, Mallory, Mallory, Secret, true},
      {"the folder owner's link, saved by another", 01777, FolderOwner, FolderOwner, Secret, true},
      {"the saver's own link", 01777, FolderOwner, 0, Secret, true},
      {"another user's link in a folder that is not sticky", 0777, 0, Mallory, Secret, true},
  };
  for (const auto& C : Cases) {
    std::ofstream(Secret, std::ios::binary) << "root's own";
    fs::remove(Private + "/new.dat");
    fs::remove(Link);
    ASSERT_EQ(::chown(Shared.c_str(), C.FolderUid, 0), 0);
    ASSERT_EQ(::chmod(Shared.c_str(), C.FolderMode), 0);
    fs::create_symlink(C.To, Link);
    ASSERT_EQ(::lchown(Link.c_str(), C.LinkUid, C.LinkUid), 0);
    const std::string Said = StreamMessageOf<EFCreateError>([&] { AtomicSave(Link, "planted"); });
    if (C.Followed) {
      EXPECT_EQ(Said, "(nothing raised)") << C.What;
      EXPECT_EQ(FileText(C.To), "planted") << C.What;
    } else {
      EXPECT_EQ(Said, "Cannot create file \"" + Link + "\". It" + NotFollowed("4713", Shared)) << C.What;
      EXPECT_EQ(FileText(Secret), "root's own") << C.What;
      EXPECT_FALSE(fs::exists(Private + "/new.dat")) << C.What;
    }
    EXPECT_TRUE(fs::is_symlink(Link)) << C.What;
    EXPECT_EQ(FolderEntries(Shared), std::vector<std::string>{"survey.dat"}) << C.What;
  }
  // Reached through a link of the saver's own, the planted link is named.
  std::ofstream(Secret, std::ios::binary) << "root's own";
  fs::remove(Link);
  ASSERT_EQ(::chown(Shared.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(Shared.c_str(), 01777), 0);
  fs::create_symlink(Secret, Link);
  ASSERT_EQ(::lchown(Link.c_str(), Mallory, Mallory), 0);
  fs::create_symlink(Link, Path("mine.dat"));
  EXPECT_EQ(StreamMessageOf<EFCreateError>([&] { AtomicSave(Path("mine.dat"), "planted"); }),
            "Cannot create file \"" + Path("mine.dat") + "\". \"" + Link + "\"" + NotFollowed("4713", Shared));
  EXPECT_EQ(FileText(Secret), "root's own");
}

// The same rule holds for every link on the way to the file, a folder's as
// the file's own: another user who makes "dirlink" in the temporary folder a
// link to the administrator's private folder must not lead the
// administrator's save of "dirlink/secret.dat" there, nor let it make new
// files there, however the name reaches the link: typed, further up the
// path, or through a link of the administrator's own.
TEST_F(StreamFiles, AtomicStreamFollowsAFolderLinkInASharedFolderOnlyAsTheSystemDoes) {
  if (::geteuid() != 0) GTEST_SKIP() << "making links that belong to other users needs the administrator";
  constexpr uid_t Planter = 65534, FolderOwner = 4714;
  const struct passwd* Entry = ::getpwuid(Planter);
  const std::string PlanterName = Entry ? Entry->pw_name : std::to_string(Planter);
  const std::string Shared = Path("shared"), Private = Path("private"), Planted = Shared + "/dirlink";
  const std::string Secret = Private + "/secret.dat";
  fs::create_directory(Private);
  ASSERT_EQ(::chmod(Private.c_str(), 0700), 0);
  fs::create_directory(Shared);
  fs::create_symlink(Planted, Path("mine"));                      // the saver's own folder link
  fs::create_symlink(Planted + "/secret.dat", Path("mine.dat"));  // and file link
  const struct {
    const char* What;
    mode_t FolderMode;
    uid_t FolderUid;
    uid_t LinkUid;
    std::string To;     // where the planted link leads
    std::string Saved;  // the name saved
    std::string Lands;  // the file it writes when followed
    bool Followed;
  } Cases[] = {
      {"another user's folder link", 01777, 0, Planter, Private, Planted + "/secret.dat", Secret, false},
      {"a new file through it", 01777, 0, Planter, Private, Planted + "/new.dat", Private + "/new.dat", false},
      {"another user's link further up", 01777, 0, Planter, FDir.string(), Planted + "/private/secret.dat", Secret,
       false},
      {"reached through the saver's own folder link", 01777, 0, Planter, Private, Path("mine") + "/secret.dat",
       Secret, false},
      {"reached through the saver's own file link", 01777, 0, Planter, Private, Path("mine.dat"), Secret, false},
      {"relative, then up and down again", 01777, 0, Planter, "../private", Planted + "/../private/secret.dat",
       Secret, false},
      {"the folder owner's link, saved by another", 01777, FolderOwner, FolderOwner, Private,
       Planted + "/secret.dat", Secret, true},
      {"the saver's own link", 01777, FolderOwner, 0, Private, Planted + "/secret.dat", Secret, true},
      {"another user's link in a folder that is not sticky", 0777, 0, Planter, Private, Planted + "/secret.dat",
       Secret, true},
  };
  for (const auto& C : Cases) {
    std::ofstream(Secret, std::ios::binary) << "root's own";
    fs::remove(Private + "/new.dat");
    fs::remove(Planted);
    ASSERT_EQ(::chown(Shared.c_str(), C.FolderUid, 0), 0);
    ASSERT_EQ(::chmod(Shared.c_str(), C.FolderMode), 0);
    fs::create_symlink(C.To, Planted);
    ASSERT_EQ(::lchown(Planted.c_str(), C.LinkUid, C.LinkUid), 0);
    const std::string Said = StreamMessageOf<EFCreateError>([&] { AtomicSave(C.Saved, "planted"); });
    if (C.Followed) {
      EXPECT_EQ(Said, "(nothing raised)") << C.What;
      EXPECT_EQ(FileText(C.Lands), "planted") << C.What;
    } else {
      EXPECT_EQ(Said, "Cannot create file \"" + C.Saved + "\". \"" + Planted + "\"" + NotFollowed(PlanterName, Shared))
          << C.What;
      EXPECT_EQ(FileText(Secret), "root's own") << C.What;
      EXPECT_EQ(FolderEntries(Private), std::vector<std::string>{"secret.dat"}) << C.What;
    }
    EXPECT_TRUE(fs::is_symlink(Planted)) << C.What;
    EXPECT_EQ(FolderEntries(Shared), std::vector<std::string>{"dirlink"}) << C.What;
  }
}

namespace {

// An access list as the system stores it: a version, then per entry its
// kind, permissions and user or group id, all little-endian.
std::string AccessList(std::initializer_list<std::array<unsigned, 3>> Entries) {
  std::string Bytes;
  const auto Put = [&Bytes](unsigned V, int Size) {
    for (int I = 0; I < Size; ++I) Bytes += static_cast<char>((V >> (8 * I)) & 0xFF);
  };
  Put(2, 4);
  for (const auto& E : Entries) {
    Put(E[0], 2);
    Put(E[1], 2);
    Put(E[2], 4);
  }
  return Bytes;
}

std::string AccessListOf(const std::string& Name) {
  std::string Bytes(1024, '\0');
  const ssize_t N = ::getxattr(Name.c_str(), "system.posix_acl_access", Bytes.data(), Bytes.size());
  return N < 0 ? std::string() : Bytes.substr(0, static_cast<size_t>(N));
}

}  // namespace

// A file's access list (users and groups let in beside owner, group and
// others) stays with it. Without it, the group's permissions, which stand
// for the list's widest entry, would go to the whole group, and the users
// let in would be shut out.
TEST_F(StreamFiles, AtomicStreamKeepsTheReplacedFilesAccessList) {
  constexpr unsigned Any = 0xFFFFFFFF;
  // user::rw- user:4715:rw- group::--- mask::rw- other::---
  const std::string List = AccessList({{0x01, 6, Any}, {0x02, 6, 4715}, {0x04, 0, Any}, {0x10, 6, Any}, {0x20, 0, Any}});
  const std::string Name = Path("survey.dat");
  std::ofstream(Name, std::ios::binary) << "old";
  ASSERT_EQ(::chmod(Name.c_str(), 0600), 0);
  if (::setxattr(Name.c_str(), "system.posix_acl_access", List.data(), List.size(), 0) != 0)
    GTEST_SKIP() << "the temporary folder's file system keeps no access lists: " << std::strerror(errno);
  ASSERT_EQ(ModeOf(Name), 0660u);  // the group's bits show the list's widest entry
  EXPECT_EQ(AtomicSave(Name, "new"), "");
  EXPECT_EQ(FileText(Name), "new");
  EXPECT_EQ(AccessListOf(Name), List);
  EXPECT_EQ(ModeOf(Name), 0660u);
  // A file without one gets none.
  const std::string Plain = Path("plain.dat");
  std::ofstream(Plain, std::ios::binary) << "old";
  ASSERT_EQ(::chmod(Plain.c_str(), 0640), 0);
  EXPECT_EQ(AtomicSave(Plain, "new"), "");
  EXPECT_EQ(AccessListOf(Plain), "");
  EXPECT_EQ(ModeOf(Plain), 0640u);
}
