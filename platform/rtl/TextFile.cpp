#include "platform/rtl/TextFile.h"

#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Strings.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <exception>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t BufferSize = 1 << 16;
constexpr char CtrlZ = 0x1A;

enum class TMode { Closed, Input, Output };

// The run time's code for what the system reported. Writing creates the file
// in its folder, so a missing entry then means a missing path.
Integer CodeOfErrno(int Err, std::string_view FileName, bool Writing) {
  switch (Err) {
    case ENOENT: {
      if (Writing) return ioPathNotFound;
      const std::string Dir = ExtractFileDir(FileName);
      return (Dir.empty() || DirectoryExists(Dir)) ? ioFileNotFound : ioPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ioPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return ioAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ioDiskFull;
    case EMFILE:
    case ENFILE:
      return ioTooManyOpenFiles;
    case ENXIO:  // a socket, a pipe that is refused, a device with nothing behind it
      return ioNotRegularFile;
    case EIO:
    case ETIMEDOUT:  // a device that took nothing for a while
      return Writing ? 29 : 30;
    default:
      return Err + 1000;  // keeps clear of the run time's codes
  }
}

}  // namespace

std::string InOutErrorMessage(Integer Code) {
  switch (Code) {
    case ioFileNotFound: return "File not found";
    case ioPathNotFound: return "Path not found";
    case ioTooManyOpenFiles: return "Too many open files";
    case ioAccessDenied: return "Access denied";
    case 29: return "Write fault";
    case 30: return "Read fault";
    case ioReadBeyondEof: return "Read beyond end of file";
    case ioDiskFull: return "Disk full";
    case ioFileNotAssigned: return "File not assigned";
    case ioFileNotOpen: return "File not open";
    case ioNotOpenForInput: return "File not open for input";
    case ioNotOpenForOutput: return "File not open for output";
    case ioInvalidNumericInput: return "Invalid numeric input";
    case ioNotRegularFile: return "Not a regular file (a pipe or a device)";
    default: break;
  }
  if (Code > 1000) return std::string(std::strerror(Code - 1000));
  return "I/O error " + IntToStr(Code);
}

int OpenFileForReading(std::string_view FileName, Integer& Code) {
  Code = 0;
  const std::string Name(FileName);
  const int Fd = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) {
    Code = CodeOfErrno(errno, Name, false);
    return -1;
  }
  struct stat St;
  if (::fstat(Fd, &St) != 0) {
    const int Err = errno;
    ::close(Fd);
    Code = CodeOfErrno(Err, Name, false);
    errno = Err;
    return -1;
  }
  if (!S_ISREG(St.st_mode)) {
    ::close(Fd);
    Code = S_ISDIR(St.st_mode) ? ioAccessDenied : ioNotRegularFile;  // a folder opens here, but is no file
    errno = S_ISDIR(St.st_mode) ? EISDIR : ENODEV;
    return -1;
  }
  const int Flags = ::fcntl(Fd, F_GETFL);
  if (Flags >= 0) ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK);
  return Fd;
}

void RaiseInOutError(Integer Code, std::string_view FileName) {
  std::string Msg = InOutErrorMessage(Code);
  if (!FileName.empty()) Msg += ": \"" + std::string(FileName) + "\"";
  throw EInOutError(Msg, Code);
}

class TTextFileBuffer {
public:
  int Fd = -1;
  TMode Mode = TMode::Closed;
  std::vector<char> Data = std::vector<char>(BufferSize);
  size_t Pos = 0;  // reading: next byte; writing: bytes held
  size_t Len = 0;  // reading: bytes in Data
  bool AtEnd = false;        // the system has no more bytes
  bool AtCtrlZ = false;      // a Ctrl+Z ended the text
  bool DeclaredUtf8 = false; // the file began with a UTF-8 byte order mark
  bool Decoded = false;      // the text was UTF-16, held decoded in Data
  // Reading: what the file held when it was opened and is not read yet. A
  // file that grows meanwhile (a log being written) is read as it was.
  Int64 Left = 0;
  // Rewrite writes a new file that takes the old one's place at CloseFile, so
  // a save that fails half-way keeps the old file whole.
  TFileReplacement Replacement;
  bool Replacing = false;
  bool WriteFailed = false;       // a write was refused: the new file is incomplete
  int ExceptionsAtOpen = 0;       // errors already leaving when Rewrite ran
};

TTextFile::TTextFile() : FBuf(std::make_unique<TTextFileBuffer>()) {}

TTextFile::TTextFile(std::string_view FileName) : TTextFile() { AssignFile(FileName); }

TTextFile::~TTextFile() {
  // Best effort only: a destructor must not throw (see the header).
  if (FBuf->Mode == TMode::Output && FBuf->Replacing) {
    // Left by an error: the old file stays as it was.
    if (std::uncaught_exceptions() > FBuf->ExceptionsAtOpen) {
      CloseHandle();
      return;
    }
    try {
      CloseFile();
    } catch (...) {
    }
    return;
  }
  if (FBuf->Mode == TMode::Output && FBuf->Pos > 0) {
    std::string Why;
    WriteToFile(FBuf->Fd, FBuf->Data.data(), FBuf->Pos, Why);
  }
  CloseHandle();
}

void TTextFile::AssignFile(std::string_view FileName) {
  CloseFile();
  FFileName = std::string(FileName);
  FAssigned = true;
}

bool TTextFile::IsOpen() const { return FBuf->Mode != TMode::Closed; }

void TTextFile::Fail(Integer Code) const { RaiseInOutError(Code, FFileName); }

void TTextFile::FailSaying(Integer Code, const std::string& Why) const {
  // A refusal of the writer's own (a link it does not follow, a pipe) says why.
  if (!Why.empty()) throw EInOutError(InOutErrorMessage(Code) + ": \"" + FFileName + "\". " + Why, Code);
  Fail(Code);
}

void TTextFile::CloseHandle() {
  if (FBuf->Replacing)
    AbandonFileReplacement(FBuf->Replacement);
  else if (FBuf->Fd >= 0)
    ::close(FBuf->Fd);
  FBuf->Replacing = FBuf->WriteFailed = false;
  FBuf->Fd = -1;
  FBuf->Mode = TMode::Closed;
  FBuf->Pos = FBuf->Len = 0;
  FBuf->AtEnd = FBuf->AtCtrlZ = FBuf->DeclaredUtf8 = FBuf->Decoded = false;
}

void TTextFile::Reset() {
  if (!FAssigned) Fail(ioFileNotAssigned);
  CloseFile();
  Integer Code = 0;
  const int Fd = OpenFileForReading(FFileName, Code);
  if (Fd < 0) Fail(Code);
  struct stat St;
  FBuf->Left = ::fstat(Fd, &St) == 0 ? Int64(St.st_size) : 0;
  FBuf->Fd = Fd;
  FBuf->Mode = TMode::Input;
  // A UTF-8 byte order mark is no part of the first line.
  while (FBuf->Len < 3 && !FBuf->AtEnd) {
    const size_t Before = FBuf->Len;
    if (!Fill() || FBuf->Len == Before) break;
  }
  if (FBuf->Len >= 3 && std::memcmp(FBuf->Data.data(), "\xEF\xBB\xBF", 3) == 0) {
    FBuf->Pos = 3;
    FBuf->DeclaredUtf8 = true;
  } else if (FBuf->Len >= 2 && (std::memcmp(FBuf->Data.data(), "\xFF\xFE", 2) == 0 ||
                                std::memcmp(FBuf->Data.data(), "\xFE\xFF", 2) == 0)) {
    // UTF-16 with its mark (spreadsheets' "Unicode text"): its line ends are
    // two bytes wide, so the whole file is decoded to UTF-8 at once and read
    // from memory.
    for (;;) {
      if (FBuf->Len == FBuf->Data.size()) FBuf->Data.resize(FBuf->Data.size() * 2);
      if (!Fill()) break;
    }
    std::string Text = TextFromFileBytes(std::string_view(FBuf->Data.data(), FBuf->Len));
    FBuf->Data.assign(Text.begin(), Text.end());
    FBuf->Len = Text.size();
    if (FBuf->Data.size() < BufferSize) FBuf->Data.resize(BufferSize);
    FBuf->Pos = 0;
    FBuf->DeclaredUtf8 = FBuf->Decoded = true;
  }
}

void TTextFile::Rewrite() {
  if (!FAssigned) Fail(ioFileNotAssigned);
  CloseFile();
  FNote.clear();
  if (const int Err = BeginFileReplacement(FFileName, FBuf->Replacement))
    FailSaying(CodeOfErrno(Err, FFileName, true), FBuf->Replacement.Why);
  FBuf->Fd = FBuf->Replacement.Handle;
  FBuf->Mode = TMode::Output;
  FBuf->Replacing = true;
  FBuf->ExceptionsAtOpen = std::uncaught_exceptions();
}

void TTextFile::Append() {
  if (!FAssigned) Fail(ioFileNotAssigned);
  CloseFile();
  std::string Why;
  const int Fd = OpenFileInPlace(FFileName, O_RDWR, 0, Why);
  if (Fd < 0) FailSaying(CodeOfErrno(errno, FFileName, false), Why);
  // An end-of-file mark in the last block would hide what we add.
  const off_t Size = ::lseek(Fd, 0, SEEK_END);
  if (Size > 0) {
    const off_t Tail = Size < 128 ? Size : 128;
    char Block[128];
    if (::pread(Fd, Block, static_cast<size_t>(Tail), Size - Tail) == Tail) {
      for (off_t I = 0; I < Tail; ++I)
        if (Block[I] == CtrlZ) {
          if (::ftruncate(Fd, Size - Tail + I) != 0) {
            const int Err = errno;
            ::close(Fd);
            Fail(CodeOfErrno(Err, FFileName, false));
          }
          break;
        }
    }
  }
  ::lseek(Fd, 0, SEEK_END);
  FBuf->Fd = Fd;
  FBuf->Mode = TMode::Output;
}

void TTextFile::CloseFile() {
  if (FBuf->Mode == TMode::Closed) return;
  if (FBuf->Mode == TMode::Output) {
    try {
      FlushBuffer();
    } catch (...) {
      CloseHandle();
      throw;
    }
    if (FBuf->Replacing) {
      // An incomplete new file never takes the old one's place; its write
      // error was reported when it happened.
      if (FBuf->WriteFailed) {
        CloseHandle();
        return;
      }
      const int Err = CommitFileReplacement(FBuf->Replacement);
      FBuf->Replacing = false;
      FBuf->Fd = -1;
      CloseHandle();
      if (Err) Fail(CodeOfErrno(Err, FFileName, true));
      FNote = FBuf->Replacement.Note;
      return;
    }
    const int Fd = FBuf->Fd;
    FBuf->Fd = -1;
    CloseHandle();
    if (::close(Fd) != 0 && errno != EINTR) Fail(CodeOfErrno(errno, FFileName, true));
    return;
  }
  CloseHandle();
}

void TTextFile::Flush() {
  CheckOutput();
  FlushBuffer();
}

void TTextFile::CheckInput() const {
  if (FBuf->Mode == TMode::Closed) Fail(ioFileNotOpen);
  if (FBuf->Mode != TMode::Input) Fail(ioNotOpenForInput);
}

void TTextFile::CheckOutput() const {
  if (FBuf->Mode == TMode::Closed) Fail(ioFileNotOpen);
  if (FBuf->Mode != TMode::Output) Fail(ioNotOpenForOutput);
}

// Reads the next block after what is unread; false when no byte came.
bool TTextFile::Fill() {
  TTextFileBuffer& B = *FBuf;
  if (B.AtEnd || B.AtCtrlZ) return false;
  if (B.Pos > 0) {
    std::memmove(B.Data.data(), B.Data.data() + B.Pos, B.Len - B.Pos);
    B.Len -= B.Pos;
    B.Pos = 0;
  }
  for (;;) {
    const size_t Want = static_cast<size_t>(std::min<Int64>(Int64(B.Data.size() - B.Len), B.Left));
    const ssize_t N = Want > 0 ? ::read(B.Fd, B.Data.data() + B.Len, Want) : 0;
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) Fail(CodeOfErrno(errno, FFileName, false));
    if (N == 0) {
      B.AtEnd = true;
      return false;
    }
    B.Len += static_cast<size_t>(N);
    B.Left -= N;
    return true;
  }
}

bool TTextFile::Eof() {
  CheckInput();
  TTextFileBuffer& B = *FBuf;
  if (B.AtCtrlZ) return true;
  if (B.Pos >= B.Len && !Fill()) return true;
  if (B.Data[B.Pos] == CtrlZ) B.AtCtrlZ = true;
  return B.AtCtrlZ;
}

bool TTextFile::TextAfterCtrlZ() {
  CheckInput();
  TTextFileBuffer& B = *FBuf;
  if (!B.AtCtrlZ) return false;
  const auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == CtrlZ; };
  for (size_t I = B.Pos; I < B.Len; ++I)
    if (!Blank(B.Data[I])) return true;
  if (B.AtEnd) return false;
  char Block[65536];
  for (;;) {
    const ssize_t N = ::read(B.Fd, Block, sizeof(Block));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) return false;
    for (ssize_t I = 0; I < N; ++I)
      if (!Blank(Block[I])) return true;
  }
}

void TTextFile::ReadLn(std::string& Line) {
  CheckInput();
  TTextFileBuffer& B = *FBuf;
  Line.clear();
  for (;;) {
    if (B.AtCtrlZ) break;
    if (B.Pos >= B.Len && !Fill()) break;
    const char* P = B.Data.data() + B.Pos;
    const char* End = B.Data.data() + B.Len;
    const char* Q = P;
    while (Q < End && *Q != '\n' && *Q != '\r' && *Q != CtrlZ) ++Q;
    Line.append(P, static_cast<size_t>(Q - P));
    B.Pos += static_cast<size_t>(Q - P);
    if (Q == End) continue;  // the line goes on in the next block
    if (*Q == CtrlZ) {
      B.AtCtrlZ = true;
      break;
    }
    ++B.Pos;
    if (*Q == '\r') {
      // CR LF may straddle two blocks.
      if (B.Pos >= B.Len) Fill();
      if (B.Pos < B.Len && B.Data[B.Pos] == '\n') ++B.Pos;
    }
    break;
  }
  if (B.Decoded) return;
  if (FCodePage == TextAutoCodePage) {
    if (IsValidUtf8(Line)) return;
    Line = CodePageToUtf8(Line, B.DeclaredUtf8 ? CP_UTF8 : 1251);
  } else if (FCodePage != CP_UTF8) {
    Line = CodePageToUtf8(Line, FCodePage);
  }
}

std::string TTextFile::ReadLn() {
  std::string Line;
  ReadLn(Line);
  return Line;
}

void TTextFile::FlushBuffer() {
  TTextFileBuffer& B = *FBuf;
  if (B.Pos == 0) return;
  std::string Why;
  const int Err = WriteToFile(B.Fd, B.Data.data(), B.Pos, Why);
  B.Pos = 0;
  if (Err) {
    // What could not be written is lost; said once.
    B.WriteFailed = true;
    FailSaying(CodeOfErrno(Err, FFileName, true), Why);
  }
}

void TTextFile::WriteBytes(std::string_view Bytes) {
  TTextFileBuffer& B = *FBuf;
  while (!Bytes.empty()) {
    if (B.Pos == B.Data.size()) FlushBuffer();
    const size_t N = std::min(Bytes.size(), B.Data.size() - B.Pos);
    std::memcpy(B.Data.data() + B.Pos, Bytes.data(), N);
    B.Pos += N;
    Bytes.remove_prefix(N);
  }
}

void TTextFile::Write(std::string_view S) {
  CheckOutput();
  if (FCodePage == TextAutoCodePage || FCodePage == CP_UTF8)
    WriteBytes(S);
  else
    WriteBytes(Utf8ToCodePage(S, FCodePage));
}

void TTextFile::WriteLn(std::string_view S) {
  Write(S);
  WriteBytes("\r\n");
}

// --- Whole files ------------------------------------------------------------

std::string ReadAllBytes(std::string_view FileName) {
  const std::string Name(FileName);
  Integer Code = 0;
  const int Fd = OpenFileForReading(Name, Code);
  if (Fd < 0) RaiseInOutError(Code, Name);
  struct stat St;
  if (::fstat(Fd, &St) != 0) St.st_size = 0;
  // Read straight into the string, sized as the file is when opened: a file
  // that grows meanwhile is read as it was (a file that shrinks, to its end).
  std::string Bytes;
  size_t Have = 0;
  try {
    Bytes.resize(St.st_size > 0 ? static_cast<size_t>(St.st_size) : 0);
  } catch (const std::bad_alloc&) {
    ::close(Fd);
    throw EOutOfMemory("Not enough memory to read \"" + Name + "\" (" + IntToStr(Int64(St.st_size)) + " bytes)");
  }
  for (;;) {
    if (Have == Bytes.size()) break;
    const ssize_t N = ::read(Fd, Bytes.data() + Have, Bytes.size() - Have);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) {
      const int Err = errno;
      ::close(Fd);
      RaiseInOutError(CodeOfErrno(Err, Name, false), Name);
    }
    if (N == 0) break;
    Have += static_cast<size_t>(N);
  }
  ::close(Fd);
  Bytes.resize(Have);
  return Bytes;
}

TFileBlockReader::TFileBlockReader(std::string_view FileName) : FName(FileName) {
  Integer Code = 0;
  FFd = OpenFileForReading(FName, Code);
  if (FFd < 0) RaiseInOutError(Code, FName);
  struct stat St;
  if (::fstat(FFd, &St) == 0) FSize = St.st_size;
}

TFileBlockReader::~TFileBlockReader() {
  if (FFd >= 0) ::close(FFd);
}

size_t TFileBlockReader::Read(char* Buffer, size_t Count) {
  // What the file held when opened: a file that grows meanwhile ends there.
  Count = static_cast<size_t>(std::min<Int64>(Int64(Count), FSize - FRead));
  if (Count == 0) return 0;
  for (;;) {
    const ssize_t N = ::read(FFd, Buffer, Count);
    if (N >= 0) {
      FRead += N;
      return static_cast<size_t>(N);
    }
    if (errno != EINTR) RaiseInOutError(CodeOfErrno(errno, FName, false), FName);
  }
}

std::string ReadAllText(std::string_view FileName) {
  return TextFromFileBytes(ReadAllBytes(FileName));
}

void WriteAllText(std::string_view FileName, std::string_view Text) {
  TTextFile F(FileName);
  F.SetCodePage(CP_UTF8);
  F.Rewrite();
  F.Write(Text);
  F.CloseFile();
}
