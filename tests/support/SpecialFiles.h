#pragma once
// Named pipes and sockets in the file system, for tests of the writers that
// must refuse them. A writer that waits on a pipe for a reader would hang its
// test: a second after the pipe is made a reader comes, and takes whatever
// reaches the pipe until the pipe goes, so that such a writer returns, late,
// and the test fails instead of hanging. And a terminal nobody reads, for
// the writers that must give it up.
#include "tests/support/TempFiles.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

class TTestFifo {
public:
  // Read: a program reads from the pipe from the start, as a writer finds it.
  TTestFifo(const std::string& Name, bool Read) : FPath(TestTempPath(Name)) {
    ::unlink(FPath.c_str());
    if (::mkfifo(FPath.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + FPath + ": " + std::strerror(errno));
    if (Read) FReader = ::open(FPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    FThread = std::thread([this] {
      const auto Late = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      const auto End = Late + std::chrono::seconds(60);
      char Buffer[65536];
      while (!FDone && std::chrono::steady_clock::now() < End) {
        if (FReader < 0 && std::chrono::steady_clock::now() >= Late) {
          FReader = ::open(FPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
          FCameLate = FReader >= 0;
        }
        ssize_t N = 0;
        if (FReader >= 0)
          while ((N = ::read(FReader, Buffer, sizeof Buffer)) > 0) FReceived += static_cast<size_t>(N);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~TTestFifo() {
    FDone = true;
    FThread.join();
    if (FReader >= 0) ::close(FReader);
    ::unlink(FPath.c_str());
  }
  TTestFifo(const TTestFifo&) = delete;
  TTestFifo& operator=(const TTestFifo&) = delete;

  const std::string& Path() const { return FPath; }
  // A writer waited: the reader that comes late had to let it go on.
  bool WriterWaited() const { return FCameLate; }
  // The bytes that went through the pipe so far.
  size_t Received() const { return FReceived; }
  // Still a pipe: nothing was put in its place.
  bool StillAPipe() const {
    struct stat St;
    return ::lstat(FPath.c_str(), &St) == 0 && S_ISFIFO(St.st_mode);
  }

private:
  std::string FPath;
  int FReader = -1;  // the thread's alone once it runs
  std::atomic<bool> FDone{false}, FCameLate{false};
  std::atomic<size_t> FReceived{0};
  std::thread FThread;
};

// A socket bound to a name in the file system, as a program serving others
// has; nobody connects. A socket's name is short (107 bytes): where the
// test's temporary folder is too deep, it goes to a folder of its own in /tmp.
class TTestSocketFile {
public:
  explicit TTestSocketFile(const std::string& Name) : FPath(TestTempPath(Name)) {
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    if (FPath.size() >= sizeof Address.sun_path) {
      char Folder[] = "/tmp/survey-socket-XXXXXX";
      if (!::mkdtemp(Folder)) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
      FFolder = Folder;
      FPath = FFolder + "/" + Name;
    }
    ::unlink(FPath.c_str());
    if (FPath.size() >= sizeof Address.sun_path) throw std::runtime_error("socket name too long: " + FPath);
    std::memcpy(Address.sun_path, FPath.c_str(), FPath.size() + 1);
    FSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) != 0)
      throw std::runtime_error("socket " + FPath + ": " + std::strerror(errno));
  }
  ~TTestSocketFile() {
    ::close(FSocket);
    ::unlink(FPath.c_str());
    if (!FFolder.empty()) ::rmdir(FFolder.c_str());
  }
  TTestSocketFile(const TTestSocketFile&) = delete;
  TTestSocketFile& operator=(const TTestSocketFile&) = delete;

  const std::string& Path() const { return FPath; }
  bool StillASocket() const {
    struct stat St;
    return ::lstat(FPath.c_str(), &St) == 0 && S_ISSOCK(St.st_mode);
  }

private:
  std::string FPath;
  std::string FFolder;  // made for it, when the temporary folder is too deep
  int FSocket = -1;
};

// A pseudo-terminal whose other end nobody reads: its device (/dev/pts/N)
// takes a few kilobytes and then nothing more, as a terminal window that
// is stopped or gone to the background does. A writer that waits for it
// would hang its test: half a minute after the terminal is made its other
// end is read, so that such a writer returns, late, and the test fails
// instead of hanging.
class TTestTerminal {
public:
  TTestTerminal() {
    FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0)
      throw std::runtime_error(std::string("pseudo-terminal: ") + std::strerror(errno));
    char Name[256];
    if (::ptsname_r(FMaster, Name, sizeof Name) != 0)
      throw std::runtime_error(std::string("ptsname: ") + std::strerror(errno));
    FPath = Name;
    FThread = std::thread([this] {
      const auto Late = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!FDone && std::chrono::steady_clock::now() < Late)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (FDone) return;
      FReadLate = true;
      const int Flags = ::fcntl(FMaster, F_GETFL);
      ::fcntl(FMaster, F_SETFL, Flags | O_NONBLOCK);
      char Buffer[65536];
      while (!FDone) {
        while (::read(FMaster, Buffer, sizeof Buffer) > 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~TTestTerminal() {
    FDone = true;
    FThread.join();
    ::close(FMaster);
  }
  TTestTerminal(const TTestTerminal&) = delete;
  TTestTerminal& operator=(const TTestTerminal&) = delete;

  const std::string& Path() const { return FPath; }
  // A writer waited: the terminal had to be read to let it go on.
  bool WriterWaited() const { return FReadLate; }

private:
  std::string FPath;
  int FMaster = -1;
  std::atomic<bool> FDone{false}, FReadLate{false};
  std::thread FThread;
};
