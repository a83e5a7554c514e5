#pragma once
// Text files read and written line by line as the run time does: reading
// takes CR LF, LF and a lone CR as line ends and stops at a Ctrl+Z byte;
// writing ends lines with CR LF. Errors raise EInOutError with the run time's
// code and message and the file's name ("File not found: "/data/a.dat"").
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <memory>
#include <string>
#include <string_view>

// The run time's I/O error codes.
inline constexpr Integer ioFileNotFound = 2;
inline constexpr Integer ioPathNotFound = 3;
inline constexpr Integer ioTooManyOpenFiles = 4;
inline constexpr Integer ioAccessDenied = 5;
inline constexpr Integer ioReadBeyondEof = 100;
inline constexpr Integer ioDiskFull = 101;
inline constexpr Integer ioFileNotAssigned = 102;
inline constexpr Integer ioFileNotOpen = 103;
inline constexpr Integer ioNotOpenForInput = 104;
inline constexpr Integer ioNotOpenForOutput = 105;
inline constexpr Integer ioInvalidNumericInput = 106;
inline constexpr Integer ioNotRegularFile = 150;  // a pipe, a device, a socket

// "File not found", "Disk full", ... ("I/O error N" for others).
std::string InOutErrorMessage(Integer Code);
// Raises EInOutError "<message>: "<FileName>"" (no name part when it is empty).
[[noreturn]] void RaiseInOutError(Integer Code, std::string_view FileName);

// Opens a file for reading as every reader of outside files does: only a
// regular file is taken. A pipe would block the open (or the reading) until
// some other program writes to it, and a device may never end; both are
// refused at once, without waiting, as is a folder. The handle (blocking, as
// usual), or -1 with Code set to the run time's code and errno kept.
int OpenFileForReading(std::string_view FileName, Integer& Code);

// Reading with the automatic code page: a line that is valid UTF-8 is kept, any
// other is read as Windows-1251; a file that starts with a UTF-8 byte order
// mark is UTF-8 throughout, and one that starts with a UTF-16 mark is decoded
// from UTF-16 (whatever code page is set).
inline constexpr Integer TextAutoCodePage = -1;

class TTextFileBuffer;

class TTextFile {
public:
  TTextFile();
  explicit TTextFile(std::string_view FileName);
  // Closes the file. A write error found here cannot be reported: call
  // CloseFile to see it.
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  void AssignFile(std::string_view FileName);
  const std::string& FileName() const { return FFileName; }

  // Code page of the file's bytes: TextAutoCodePage (the default), 65001 for
  // bytes as they stand, or a page of CodePages.h to convert through.
  Integer CodePage() const { return FCodePage; }
  void SetCodePage(Integer Value) { FCodePage = Value; }

  // Opens for reading (closing first when open).
  void Reset();
  // Writes a new file that replaces the old one at CloseFile (old kept whole on any failure).
  void Rewrite();
  // Opens an existing file for writing at its end; a Ctrl+Z that ends the
  // file is removed first. A named pipe or a socket is refused at once, as
  // Rewrite refuses it.
  void Append();
  // Writes what is buffered and closes; nothing happens when not open.
  void CloseFile();
  // After the CloseFile that ended a Rewrite: what the user should be told
  // of the file it replaced (its other names keep the old content, it could
  // not keep its owner...: TFileReplacement::Note), empty when nothing.
  const std::string& Note() const { return FNote; }
  void Flush();
  bool IsOpen() const;

  // The next line without its line end; "" at the end of the file.
  std::string ReadLn();
  void ReadLn(std::string& Line);
  // True at the end of the file or at a Ctrl+Z.
  bool Eof();
  // After reading stopped at a Ctrl+Z: true when anything but blanks, line
  // ends and further Ctrl+Z bytes follows it (text that was not read).
  bool TextAfterCtrlZ();

  void Write(std::string_view S);
  void WriteLn(std::string_view S = {});

private:
  [[noreturn]] void Fail(Integer Code) const;
  // Fail, with Why after the file's name when it is not empty.
  [[noreturn]] void FailSaying(Integer Code, const std::string& Why) const;
  void CheckInput() const;
  void CheckOutput() const;
  bool Fill();
  void WriteBytes(std::string_view Bytes);
  void FlushBuffer();
  void CloseHandle();

  std::string FFileName;
  std::string FNote;
  bool FAssigned = false;
  Integer FCodePage = TextAutoCodePage;
  std::unique_ptr<TTextFileBuffer> FBuf;
};

// The whole file's text (UTF-8, UTF-16 with a byte order mark, otherwise
// Windows-1251, as TextFromFileBytes reads it).
std::string ReadAllText(std::string_view FileName);
// The whole file's bytes as they stand.
std::string ReadAllBytes(std::string_view FileName);
// A file's bytes read block by block into the caller's memory, for long
// tables that need not be held whole. Errors raise EInOutError as
// ReadAllBytes does.
class TFileBlockReader {
public:
  explicit TFileBlockReader(std::string_view FileName);
  ~TFileBlockReader();
  TFileBlockReader(const TFileBlockReader&) = delete;
  TFileBlockReader& operator=(const TFileBlockReader&) = delete;
  // The file's size when it was opened (it may grow or shrink meanwhile).
  Int64 Size() const { return FSize; }
  // Up to Count bytes into Buffer; 0 at the end of the file (as it was
  // when opened).
  size_t Read(char* Buffer, size_t Count);

private:
  std::string FName;
  int FFd = -1;
  Int64 FSize = 0;
  Int64 FRead = 0;
};
// Writes Text's bytes as they stand, replacing the file.
void WriteAllText(std::string_view FileName, std::string_view Text);
