#pragma once
// Byte streams: the abstract TStream with its buffer and copy helpers, a
// stream over an open file descriptor, files opened by name, and streams over
// memory and over a string.
#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <string>
#include <vector>

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
// The older names of the same origins.
constexpr TSeekOrigin soFromBeginning = soBeginning;
constexpr TSeekOrigin soFromCurrent = soCurrent;
constexpr TSeekOrigin soFromEnd = soEnd;

// File open modes: one access mode or fmCreate, combined with a share mode.
// Share modes are accepted and ignored (nothing here locks files).
constexpr Word fmOpenRead = 0x0000;
constexpr Word fmOpenWrite = 0x0001;
constexpr Word fmOpenReadWrite = 0x0002;
constexpr Word fmShareCompat = 0x0000;
constexpr Word fmShareExclusive = 0x0010;
constexpr Word fmShareDenyWrite = 0x0020;
constexpr Word fmShareDenyRead = 0x0030;
constexpr Word fmShareDenyNone = 0x0040;
constexpr Word fmCreate = 0xFF00;  // create or truncate, then read and write

class TStream : public TObject {
  SURVEY_CLASS(TStream, TObject)
public:
  TStream() = default;
  ~TStream() override;

  // Reads up to Count bytes; answers how many were read (0 at the end).
  virtual Int64 Read(void* Buffer, Int64 Count) = 0;
  // Writes up to Count bytes; answers how many were written.
  virtual Int64 Write(const void* Buffer, Int64 Count) = 0;
  // Moves the position; answers the new position from the beginning.
  virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;

  // All Count bytes or EReadError "Stream read error".
  void ReadBuffer(void* Buffer, Int64 Count);
  // All Count bytes or EWriteError "Stream write error".
  void WriteBuffer(const void* Buffer, Int64 Count);
  // Copies Count bytes from Source's position; Count 0 copies the whole of
  // Source from its beginning. Answers the bytes copied; a short source
  // raises EReadError.
  Int64 CopyFrom(TStream* Source, Int64 Count);

  Int64 Position();
  void SetPosition(Int64 Value);
  virtual Int64 Size();
  virtual void SetSize(Int64 NewSize);
};

// A stream over an open file descriptor; the descriptor stays the caller's.
class THandleStream : public TStream {
  SURVEY_CLASS(THandleStream, TStream)
public:
  explicit THandleStream(int AHandle);
  int Handle() const { return FHandle; }

  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void SetSize(Int64 NewSize) override;

protected:
  int FHandle = -1;
};

// A file opened by name. Raises EFCreateError / EFOpenError with the reason
// the system gives. Read, it must be a regular file; written, it may also be
// a device, given up when it takes nothing for a few seconds; a named pipe
// or a socket is refused at once, without waiting for another program at
// its other end.
class TFileStream : public THandleStream {
  SURVEY_CLASS(TFileStream, THandleStream)
public:
  TFileStream(const std::string& AFileName, Word Mode);
  ~TFileStream() override;
  const std::string& FileName() const { return FFileName; }
  // All of Count bytes, or EFWriteError naming the file (0 when the file
  // was not opened for writing).
  Int64 Write(const void* Buffer, Int64 Count) override;

private:
  std::string FFileName;
};

// A file that could not be written whole. The message names the file; Reason
// holds the system's words alone, for callers that word their own message.
class EFWriteError : public EFCreateError {
public:
  EFWriteError(std::string Msg, std::string AReason) : EFCreateError(std::move(Msg)), FReason(std::move(AReason)) {}
  const char* ClassName() const override { return "EFWriteError"; }
  const std::string& Reason() const { return FReason; }

private:
  std::string FReason;
};

// Writes a file whole or not at all. The bytes go to a temporary file in the
// target's folder; Commit flushes it to disk and renames it over the target,
// which keeps its permissions and, where the system allows, its owner and
// group (Note says what it could not keep, see CommitFileReplacement), or
// gets those of a new file. Destroyed without Commit, the temporary file is
// removed and the target stays as it was. Writes are buffered, so that files
// of any size stream through in large blocks. Every failure raises
// EFWriteError naming the target; a named pipe or a socket in the target's
// place is refused at once, saying so (SpecialFileRefusal), and a device in
// its place that takes nothing for a few seconds is given up (WriteToFile).
class TAtomicFileStream : public TStream {
  SURVEY_CLASS(TAtomicFileStream, TStream)
public:
  explicit TAtomicFileStream(const std::string& AFileName);
  ~TAtomicFileStream() override;
  TAtomicFileStream(const TAtomicFileStream&) = delete;
  TAtomicFileStream& operator=(const TAtomicFileStream&) = delete;

  const std::string& FileName() const { return FFileName; }
  // Reads back what was written so far.
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void SetSize(Int64 NewSize) override;
  // Puts the written bytes in the target's place; the stream is closed after.
  void Commit();
  // After Commit: what the saver should know, naming the file, for the save's
  // message: what it could not keep of the owner, group and permissions of
  // the one it replaced, and that other names of that one keep the old
  // content; empty when there is nothing to say.
  const std::string& Note() const { return FNote; }

private:
  // Hands the buffered bytes to the system: 0, or the system's error code
  // with Why in words where the code alone would not say it.
  int WriteBuffered(std::string& Why);
  void Flush();
  void CheckOpen() const;
  // Raises EFWriteError for the file: Why, or the system's reason for Error.
  [[noreturn]] void Fail(const char* Doing, int Error, const std::string& Why = {}) const;

  std::string FFileName;
  std::string FTempName;
  std::string FNote;
  int FHandle = -1;
  bool FCreated = false;      // the temporary file was made as a new file is
  Int64 FPosition = 0;        // the file's own position, where the buffer starts
  std::vector<Byte> FBuffer;  // written bytes not yet handed to the system
};

// A stream over a block of memory it does not manage itself; descendants
// supply the block.
class TCustomMemoryStream : public TStream {
  SURVEY_CLASS(TCustomMemoryStream, TStream)
public:
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 Size() override { return FSize; }
  void SaveToStream(TStream* Stream);
  void SaveToFile(const std::string& FileName);
  void* Memory() const { return FMemory; }

protected:
  void SetPointer(void* Ptr, Int64 ASize);
  Int64 FPosition = 0;

private:
  void* FMemory = nullptr;
  Int64 FSize = 0;
};

// A growable stream in memory.
class TMemoryStream : public TCustomMemoryStream {
  SURVEY_CLASS(TMemoryStream, TCustomMemoryStream)
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  Int64 Write(const void* Buffer, Int64 Count) override;
  void SetSize(Int64 NewSize) override;
  void Clear();
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const std::string& FileName);

private:
  std::vector<Byte> FData;
};

// A stream over a string of bytes.
class TStringStream : public TStream {
  SURVEY_CLASS(TStringStream, TStream)
public:
  explicit TStringStream(const std::string& AString = std::string());
  const std::string& DataString() const { return FDataString; }

  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 Size() override { return static_cast<Int64>(FDataString.size()); }
  void SetSize(Int64 NewSize) override;
  // Up to Count bytes from the position.
  std::string ReadString(Int64 Count);
  void WriteString(const std::string& AString);

private:
  std::string FDataString;
  Int64 FPosition = 0;
};
