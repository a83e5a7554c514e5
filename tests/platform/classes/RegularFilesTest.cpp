// Every reader of outside files takes regular files only: a pipe chosen as a
// file would block the open until another program writes to it, and a device
// such as /dev/zero never ends. And a file that grows while it is read is read
// as it was when it was opened.
#include "platform/classes/IniFiles.h"
#include "platform/classes/Streams.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/TextFile.h"

#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A pipe in the file system. Should a reader block on it, a writer comes
// after a while, writes a few bytes and goes: the reader then returns and the
// test fails instead of hanging.
class TFifo {
public:
  explicit TFifo(const std::string& Name) : FPath(TestTempPath(Name)) {
    ::unlink(FPath.c_str());
    if (::mkfifo(FPath.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    FUnblocker = std::thread([this] {
      // Readers that do not wait are done long before the writer comes.
      const auto Start = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (!FDone && std::chrono::steady_clock::now() < Start)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const auto End = Start + std::chrono::seconds(20);
      while (!FDone && std::chrono::steady_clock::now() < End) {
        const int Fd = ::open(FPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (Fd >= 0) {
          (void)!::write(Fd, "[S]\nk=v\n", 8);
          ::close(Fd);
          ++FUnblocked;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    });
  }
  ~TFifo() {
    FDone = true;
    FUnblocker.join();
    ::unlink(FPath.c_str());
  }
  const std::string& Path() const { return FPath; }
  int Unblocked() const { return FUnblocked; }

private:
  std::string FPath;
  std::atomic<bool> FDone{false};
  std::atomic<int> FUnblocked{0};
  std::thread FUnblocker;
};

TEST(RegularFiles, PipesAndDevicesAreRefusedAtOnceNamingTheFile) {
  TFifo Fifo("pipe.dat");
  const std::string Folder = TestTempFolder("a-folder");
  const struct {
    const char* Reader;
    std::function<void(const std::string&)> Read;
  } Readers[] = {
      {"whole bytes", [](const std::string& F) { (void)ReadAllBytes(F); }},
      {"whole text", [](const std::string& F) { (void)ReadAllText(F); }},
      {"text lines",
       [](const std::string& F) {
         TTextFile T(F);
         T.Reset();
       }},
      {"blocks", [](const std::string& F) { TFileBlockReader B(F); }},
      {"stream", [](const std::string& F) { TFileStream S(F, fmOpenRead); }},
  };
  for (const std::string& File : {Fifo.Path(), std::string("/dev/zero"), Folder}) {
    for (const auto& R : Readers) {
      try {
        R.Read(File);
        ADD_FAILURE() << R.Reader << " read " << File;
      } catch (const Exception& E) {
        EXPECT_NE(E.Message().find(File), std::string::npos) << R.Reader << ": " << E.Message();
        if (File != Folder) {
          EXPECT_NE(E.Message().find("Not a regular file"), std::string::npos) << R.Reader << ": " << E.Message();
        }
      }
    }
    // The settings file: the defaults, a word on why, and nothing written.
    TIniFile Ini(File);
    EXPECT_EQ(Ini.ReadString("S", "k", "default"), "default") << File;
    EXPECT_NE(Ini.ReadProblem().find(File), std::string::npos) << Ini.ReadProblem();
    EXPECT_THROW(Ini.WriteString("S", "k", "x"), EIniFileException) << File;
  }
  EXPECT_EQ(Fifo.Unblocked(), 0) << "a reader waited on the pipe";
  struct stat St;
  ASSERT_EQ(::stat(Fifo.Path().c_str(), &St), 0);
  EXPECT_TRUE(S_ISFIFO(St.st_mode));
}

// Every way of writing a file: each writes Data into the file of the name.
struct TFileWriter {
  const char* Writer;
  std::function<void(const std::string& File, const std::string& Data)> Write;
};
const TFileWriter FileWriters[] = {
    {"atomic stream",
     [](const std::string& F, const std::string& D) {
       TAtomicFileStream S(F);
       S.WriteBuffer(D.data(), Int64(D.size()));
       S.Commit();
     }},
    {"whole text", [](const std::string& F, const std::string& D) { WriteAllText(F, D); }},
    {"text lines",
     [](const std::string& F, const std::string& D) {
       TTextFile T(F);
       T.Rewrite();
       T.WriteLn(D);
       T.CloseFile();
     }},
    {"text lines added",
     [](const std::string& F, const std::string& D) {
       TTextFile T(F);
       T.Append();
       T.WriteLn(D);
       T.CloseFile();
     }},
    {"string list",
     [](const std::string& F, const std::string& D) {
       TStringList L;
       L.Add(D);
       L.SaveToFile(F);
     }},
    {"memory stream",
     [](const std::string& F, const std::string& D) {
       TMemoryStream M;
       M.WriteBuffer(D.data(), Int64(D.size()));
       M.SaveToFile(F);
     }},
    {"file stream made",
     [](const std::string& F, const std::string& D) { TFileStream(F, fmCreate).WriteBuffer(D.data(), Int64(D.size())); }},
    {"file stream written",
     [](const std::string& F, const std::string& D) {
       TFileStream(F, fmOpenWrite).WriteBuffer(D.data(), Int64(D.size()));
     }},
    {"file stream read and written",
     [](const std::string& F, const std::string& D) {
       TFileStream(F, fmOpenReadWrite).WriteBuffer(D.data(), Int64(D.size()));
     }},
};

// Every writer refuses a named pipe, whether a program reads from it or not,
// and a socket, at once and naming the file: opened to be written, a pipe
// waits for a reader (the window frozen, maybe for ever), what goes into it
// is kept nowhere, and a reader that stops reading leaves the save waiting
// halfway. A device is written as it is.
TEST(RegularFiles, EveryWriterRefusesNamedPipesAndSocketsAtOnceAndWritesDevices) {
  TTestFifo Unread("unread.pipe", false), Read("read.pipe", true);
  const TTestSocketFile Socket("file.sock");
  const std::string Link = TestTempPath("pipe-link.txt");
  ::unlink(Link.c_str());
  ASSERT_EQ(::symlink(Unread.Path().c_str(), Link.c_str()), 0);
  const struct {
    const char* What;
    std::string File;
    const char* Said;
  } Refused[] = {
      {"a pipe no program reads", Unread.Path(), "It is a named pipe, not a file"},
      {"a pipe a program reads", Read.Path(), "It is a named pipe, not a file"},
      {"a socket", Socket.Path(), "It is a socket, not a file"},
      {"a link to a pipe no program reads", Link, "It is a named pipe, not a file"},
  };
  for (const auto& T : Refused)
    for (const auto& W : FileWriters) {
      try {
        W.Write(T.File, "data");
        ADD_FAILURE() << W.Writer << " wrote into " << T.What;
      } catch (const Exception& E) {
        EXPECT_NE(E.Message().find("\"" + T.File + "\""), std::string::npos) << W.Writer << ": " << E.Message();
        EXPECT_NE(E.Message().find(T.Said), std::string::npos) << W.Writer << ", " << T.What << ": " << E.Message();
      }
    }
  EXPECT_FALSE(Unread.WriterWaited()) << "a writer waited for a reader of the pipe";
  EXPECT_EQ(Unread.Received() + Read.Received(), 0u) << "bytes went into a pipe";
  EXPECT_TRUE(Unread.StillAPipe());
  EXPECT_TRUE(Read.StillAPipe());
  EXPECT_TRUE(Socket.StillASocket());
  ::unlink(Link.c_str());
  for (const auto& W : FileWriters) EXPECT_NO_THROW(W.Write("/dev/null", "data")) << W.Writer;
}

// A device that takes nothing, as a terminal nobody reads, is given up by
// every writer after a few seconds, naming the file, where a blocking write
// would wait for ever with the window frozen. The writers run side by side,
// each into a terminal of its own. /dev/null still takes everything, and
// /dev/full is still a failure that names the file.
TEST(RegularFiles, EveryWriterGivesUpADeviceThatTakesNothingNamingIt) {
  const std::string Data(300 * 1024, 'x');
  std::vector<std::unique_ptr<TTestTerminal>> Terminals;
  std::vector<std::future<std::string>> Said;
  for (const auto& W : FileWriters) {
    Terminals.push_back(std::make_unique<TTestTerminal>());
    Said.push_back(std::async(std::launch::async, [&W, &Data, File = Terminals.back()->Path()] {
      try {
        W.Write(File, Data);
        return std::string("written");
      } catch (const Exception& E) {
        return E.Message();
      }
    }));
  }
  for (size_t I = 0; I < Said.size(); ++I) {
    const std::string Message = Said[I].get();
    const std::string& File = Terminals[I]->Path();
    EXPECT_FALSE(Terminals[I]->WriterWaited()) << FileWriters[I].Writer << " waited for the terminal to be read";
    EXPECT_NE(Message.find("\"" + File + "\""), std::string::npos) << FileWriters[I].Writer << ": " << Message;
    EXPECT_NE(Message.find("It is a device that took nothing for " + std::to_string(DeviceWaitSeconds) + " seconds"),
              std::string::npos)
        << FileWriters[I].Writer << ": " << Message;
  }
  for (const auto& W : FileWriters) {
    EXPECT_NO_THROW(W.Write("/dev/null", Data)) << W.Writer;
    try {
      W.Write("/dev/full", Data);
      ADD_FAILURE() << W.Writer << " wrote into /dev/full";
    } catch (const Exception& E) {
      EXPECT_NE(E.Message().find("\"/dev/full\""), std::string::npos) << W.Writer << ": " << E.Message();
    }
  }
}

// Under a file size limit (ulimit -f, as shared machines set it) the system
// ends a program that writes beyond it with SIGXFSZ, its work unsaved and a
// new file left beside the old one, unless the signal is ignored. Every
// writer fails there as on a full disk instead, naming the file and the
// limit; those that replace a file keep the old one whole and leave nothing
// beside it. In a child that starts as a program does, with the signal at
// its default: the writers themselves must see to it.
TEST(RegularFiles, EveryWriterFailsAtTheFileSizeLimitAsOnAFullDisk) {
  const std::string Folder = TestTempFolder("size-limit");
  const std::string Old(100, 'o'), Data(256 * 1024, 'x');
  constexpr rlim_t Limit = 4096;
  std::vector<TFileWriter> Writers(std::begin(FileWriters), std::end(FileWriters));
  Writers.push_back({"settings file", [](const std::string& F, const std::string& D) {
                       TIniFile Ini(F);
                       Ini.WriteString("S", "k", D);
                     }});
  std::vector<std::string> Files;
  for (size_t I = 0; I < Writers.size(); ++I) {
    Files.push_back(Folder + "/saved-" + std::to_string(I) + ".dat");
    WriteAllText(Files.back(), Old);
  }
  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  const pid_t Child = ::fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    ::close(Pipe[0]);
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit Small{};
    ::getrlimit(RLIMIT_FSIZE, &Small);
    Small.rlim_cur = Limit;
    ::setrlimit(RLIMIT_FSIZE, &Small);
    for (size_t I = 0; I < Writers.size(); ++I) {
      std::string Said = "written";
      try {
        Writers[I].Write(Files[I], Data);
      } catch (const Exception& E) {
        Said = E.Message();
      }
      Said += '\0';
      (void)!::write(Pipe[1], Said.data(), Said.size());
    }
    ::_exit(0);
  }
  ::close(Pipe[1]);
  std::string Reports;
  char Block[4096];
  for (ssize_t N; (N = ::read(Pipe[0], Block, sizeof Block)) != 0;)
    if (N > 0) Reports.append(Block, static_cast<size_t>(N));
    else if (errno != EINTR) break;
  ::close(Pipe[0]);
  int Status = 0;
  ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status)) << "the writers were ended by signal " << WTERMSIG(Status) << " after "
                                 << std::count(Reports.begin(), Reports.end(), '\0') << " of them";
  // The writers that write a new file in the old one's place.
  const std::set<std::string> Replacing = {"atomic stream", "whole text", "text lines", "string list",
                                           "memory stream", "settings file"};
  size_t At = 0;
  for (size_t I = 0; I < Writers.size(); ++I) {
    const size_t End = Reports.find('\0', At);
    ASSERT_NE(End, std::string::npos) << Writers[I].Writer << " said nothing";
    const std::string Said = Reports.substr(At, End - At);
    At = End + 1;
    const std::string Writer = Writers[I].Writer;
    EXPECT_NE(Said.find(Files[I]), std::string::npos) << Writer << ": " << Said;
    EXPECT_NE(Said.find("File too large: this program may write files of at most " + std::to_string(Limit) +
                        " bytes (its file size limit, ulimit -f)"),
              std::string::npos)
        << Writer << ": " << Said;
    if (Replacing.count(Writer)) {
      EXPECT_EQ(ReadAllText(Files[I]), Old) << Writer << ": the old file whole";
    }
  }
  for (const auto& Entry : std::filesystem::directory_iterator(Folder))
    EXPECT_EQ(Entry.path().filename().string().find(".saving-"), std::string::npos)
        << "left beside the old file: " << Entry.path();
}

TEST(RegularFiles, ASettingsFileTooLargeGivesTheDefaultsAndIsLeftAlone) {
  const std::string Name = TestTempPath("huge.in");
  {
    const int Fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(Fd, 0);
    ASSERT_EQ(::ftruncate(Fd, (64 << 20) + 1), 0);  // sparse: no disk taken
    ::close(Fd);
  }
  TIniFile Ini(Name);
  EXPECT_EQ(Ini.ReadString("S", "k", "default"), "default");
  EXPECT_EQ(Ini.ReadInteger("S", "n", 7), 7);
  EXPECT_NE(Ini.ReadProblem().find("too large"), std::string::npos) << Ini.ReadProblem();
  EXPECT_NE(Ini.ReadProblem().find(Name), std::string::npos) << Ini.ReadProblem();
  EXPECT_THROW(Ini.WriteString("S", "k", "x"), EIniFileException);
  struct stat St;
  ASSERT_EQ(::stat(Name.c_str(), &St), 0);
  EXPECT_EQ(St.st_size, (64 << 20) + 1);
  ::unlink(Name.c_str());
}

TEST(RegularFiles, AFileThatGrowsWhileReadIsReadAsItWasWhenOpened) {
  const std::string Name = TestTempPath("growing.txt");
  WriteAllText(Name, "one\r\ntwo\r\n");
  TTextFile T(Name);
  T.Reset();
  std::string Line;
  T.ReadLn(Line);
  EXPECT_EQ(Line, "one");
  {
    const int Fd = ::open(Name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(Fd, 0);
    const std::string More(1 << 20, 'x');
    ASSERT_EQ(::write(Fd, More.data(), More.size()), ssize_t(More.size()));
    ::close(Fd);
  }
  std::vector<std::string> Rest;
  while (!T.Eof()) {
    T.ReadLn(Line);
    Rest.push_back(Line);
  }
  EXPECT_EQ(Rest, (std::vector<std::string>{"two"}));
  T.CloseFile();
  ::unlink(Name.c_str());
}

TEST(RegularFiles, AReadOnlyFileIsNotReplacedByAnyWriter) {
  const std::string Name = TestTempPath("read-only.in");
  const struct {
    const char* Writer;
    std::function<void()> Write;
  } Writers[] = {
      {"whole text", [&] { WriteAllText(Name, "new"); }},
      {"atomic stream",
       [&] {
         TAtomicFileStream S(Name);
         S.WriteBuffer("new", 3);
         S.Commit();
       }},
      {"settings", [&] { TIniFile(Name).WriteString("S", "k", "new"); }},
  };
  for (const auto& W : Writers) {
    ::unlink(Name.c_str());
    WriteAllText(Name, "[S]\nk=old\n");
    ASSERT_EQ(::chmod(Name.c_str(), 0444), 0);
    try {
      W.Write();
      ADD_FAILURE() << W.Writer << " replaced a read-only file";
    } catch (const Exception& E) {
      EXPECT_NE(E.Message().find(Name), std::string::npos) << W.Writer << ": " << E.Message();
    }
    EXPECT_EQ(ReadAllBytes(Name), "[S]\nk=old\n") << W.Writer;
    ::chmod(Name.c_str(), 0644);
  }
  ::unlink(Name.c_str());
}

}  // namespace
