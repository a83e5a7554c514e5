/*
 * Implements streams over descriptors, memory, strings and files that replace their target on
 * commit. TStream builds positions, sizes, exact-length transfers and copying on the virtual Read,
 * Write and Seek, so a descendant mainly supplies those three. Descriptor streams let the system
 * keep the position, while memory and string streams keep their own and may stand past their end.
 * TAtomicFileStream puts a buffer before its descriptor and needs Commit as the last step, or its
 * destructor drops the work.
 */
#include "platform/classes/Streams.h"
#include "platform/rtl/TextFile.h"

#include "platform/rtl/FileNames.h"
#include "platform/rtl/FileReplace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes moved per step of CopyFrom and LoadFromStream.
constexpr Int64 CopyChunk = 64 * 1024;

// Copies the text at once, because strerror may reuse its buffer. Callers pass errno before
// another system call can change it.
std::string SystemReason(int Error) { return std::strerror(Error); }

// A new position for a stream of Size bytes now at Current; a target before
// the start is an error, as the system's own seek says.
Int64 SeekTarget(Int64 Offset, TSeekOrigin Origin, Int64 Current, Int64 Size) {
  // With Size 100, an Offset of -10 from soEnd gives 90. There is no upper limit: a target past
  // the end is accepted, and it is the next write that grows the stream.
  Int64 Base = Origin == soBeginning ? 0 : Origin == soCurrent ? Current : Size;
  Int64 Target;
  if (__builtin_add_overflow(Base, Offset, &Target) || Target < 0)
    throw EStreamError("Seek to " + std::to_string(Offset) + " from " +
                       (Origin == soBeginning ? "beginning" : Origin == soCurrent ? "current" : "end") +
                       " lies before the start of the stream");
  return Target;
}

}  // namespace

// ---------------------------------------------------------------- TStream

TStream::~TStream() = default;

void TStream::ReadBuffer(void* Buffer, Int64 Count) {
  if (Count < 0) throw EReadError("Stream read error");
  auto* P = static_cast<Byte*>(Buffer);
  Int64 Done = 0;
  // A stream may hand out fewer bytes than asked (a pipe, a large file);
  // only a read of nothing means the data ran out.
  while (Done < Count) {
    // Asks only for the remainder. When this fails partway, Buffer already holds the first Done
    // bytes and the position has moved past them.
    Int64 N = Read(P + Done, Count - Done);
    if (N <= 0) throw EReadError("Stream read error");
    Done += N;
  }
}

void TStream::WriteBuffer(const void* Buffer, Int64 Count) {
  if (Count < 0) throw EWriteError("Stream write error");
  const auto* P = static_cast<const Byte*>(Buffer);
  Int64 Done = 0;
  while (Done < Count) {
    Int64 N = Write(P + Done, Count - Done);
    if (N <= 0) throw EWriteError("Stream write error");
    Done += N;
  }
}

Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  if (!Source) throw EStreamError("CopyFrom: no source stream");
  if (Count < 0) throw EReadError("Stream read error");
  // Zero means the whole source, so a caller whose computed length may be 0 must skip the call
  // itself. An empty source then copies nothing and answers 0.
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  // A copy of 150000 bytes moves 65536, 65536 and 18928; a smaller copy allocates only what it
  // needs.
  std::vector<Byte> Buffer(static_cast<size_t>(std::min(Count, CopyChunk)));
  Int64 Left = Count;
  while (Left > 0) {
    Int64 N = std::min(Left, CopyChunk);
    // A source that runs short raises here, after the earlier chunks have already reached this
    // stream.
    Source->ReadBuffer(Buffer.data(), N);
    WriteBuffer(Buffer.data(), N);
    Left -= N;
  }
  return Count;
}

Int64 TStream::Position() { return Seek(0, soCurrent); }

void TStream::SetPosition(Int64 Value) { Seek(Value, soBeginning); }

// Measures by seeking to the end and back, so it works only where Seek does. Memory and string
// streams override it with the size they know.
Int64 TStream::Size() {
  Int64 Pos = Seek(0, soCurrent);
  Int64 Result = Seek(0, soEnd);
  Seek(Pos, soBeginning);
  return Result;
}

void TStream::SetSize(Int64) { throw EStreamError("This stream cannot change its size"); }

// ---------------------------------------------------------------- THandleStream

THandleStream::THandleStream(int AHandle) : FHandle(AHandle) {}

Int64 THandleStream::Read(void* Buffer, Int64 Count) {
  if (Count <= 0 || FHandle < 0) return 0;
  ssize_t N;
  // A signal can interrupt the call before any data arrives, so it is repeated. Other errors
  // answer 0, the same as the end of the data; ReadBuffer turns both into EReadError.
  do N = ::read(FHandle, Buffer, static_cast<size_t>(Count));
  while (N < 0 && errno == EINTR);
  return N < 0 ? 0 : N;
}

Int64 THandleStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0 || FHandle < 0) return 0;
  std::string Why;
  // Answers all or nothing: after a 0 the caller cannot tell how far the write got.
  return WriteToFile(FHandle, Buffer, static_cast<size_t>(Count), Why) == 0 ? Count : 0;
}

Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t R = ::lseek(FHandle, static_cast<off_t>(Offset), Whence);
  if (R < 0) throw EStreamError("Seek failed. " + SystemReason(errno));
  return R;
}

void THandleStream::SetSize(Int64 NewSize) {
  if (NewSize < 0) throw EStreamError("Stream size cannot be negative");
  // ftruncate does not move the file position. At position 500, shrinking to 200 brings it back to
  // 200; growing leaves it at 500.
  Int64 Pos = Position();
  if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
    throw EStreamError("Cannot set the stream size. " + SystemReason(errno));
  SetPosition(std::min(Pos, NewSize));
}

// ---------------------------------------------------------------- TFileStream

TFileStream::TFileStream(const std::string& AFileName, Word Mode)
    : THandleStream(-1), FFileName(AFileName) {
  // Written in place, where a pipe or a socket is refused without waiting.
  std::string Why;
  // All the high bits are compared, so share bits do not disturb the test: fmCreate with
  // fmShareExclusive is 0xFF10, which masks back to 0xFF00.
  if ((Mode & fmCreate) == fmCreate) {
    FHandle = OpenFileInPlace(AFileName, O_RDWR | O_CREAT | O_TRUNC, 0666, Why);
    if (FHandle < 0)
      throw EFCreateError("Cannot create file \"" + AFileName + "\". " + (Why.empty() ? SystemReason(errno) : Why));
    return;
  }
  // The low two bits select the access; the share bits above them are dropped here.
  int Access = (Mode & 3) == fmOpenWrite ? O_WRONLY : (Mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  if (Access == O_RDONLY) {
    // Read as every reader of outside files reads: a regular file only.
    Integer Code = 0;
    FHandle = OpenFileForReading(AFileName, Code);
    // Only the not-a-regular-file refusal is worded from Code; for other failures errno still
    // holds the reason.
    if (FHandle < 0)
      throw EFOpenError("Cannot open file \"" + AFileName + "\". " +
                        (Code == ioNotRegularFile ? InOutErrorMessage(Code) : SystemReason(errno)));
    return;
  }
  FHandle = OpenFileInPlace(AFileName, Access, 0, Why);
  if (FHandle < 0)
    throw EFOpenError("Cannot open file \"" + AFileName + "\". " + (Why.empty() ? SystemReason(errno) : Why));
  // A folder opens for reading on this system but reads nothing: refuse it
  // here, where the message can say why.
  struct stat St;
  if (::fstat(FHandle, &St) == 0 && S_ISDIR(St.st_mode)) {
    ::close(FHandle);
    // The handle is closed by hand because a constructor that throws never reaches its own
    // destructor.
    FHandle = -1;
    throw EFOpenError("Cannot open file \"" + AFileName + "\". " + SystemReason(EISDIR));
  }
}

TFileStream::~TFileStream() {
  // Closed here and not in THandleStream, whose descriptor belongs to the caller.
  if (FHandle >= 0) ::close(FHandle);
}

Int64 TFileStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0 || FHandle < 0) return 0;
  std::string Why;
  // Unlike the inherited Write, a failure such as a full disk raises with the file's name, so even
  // callers that ignore the count learn of it.
  const int Error = WriteToFile(FHandle, Buffer, static_cast<size_t>(Count), Why);
  if (Error == 0) return Count;
  // Not opened for writing: nothing written, as for every stream.
  if (Error == EBADF) return 0;
  const std::string Reason = Why.empty() ? SystemReason(Error) : Why;
  throw EFWriteError("Cannot write file \"" + FFileName + "\". " + Reason, Reason);
}

// ---------------------------------------------------------------- TCustomMemoryStream

Int64 TCustomMemoryStream::Read(void* Buffer, Int64 Count) {
  // The position can lie past the end after a Seek, so this test also keeps the subtraction below
  // from going negative.
  if (Count <= 0 || FPosition >= FSize) return 0;
  Int64 N = std::min(Count, FSize - FPosition);
  std::memcpy(Buffer, static_cast<const Byte*>(FMemory) + FPosition, static_cast<size_t>(N));
  FPosition += N;
  return N;
}

Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  // SeekTarget raises before the assignment, so a refused seek leaves the position as it was.
  FPosition = SeekTarget(Offset, Origin, FPosition, FSize);
  return FPosition;
}

// Leaves FPosition alone: a descendant that shrinks or drops its block must correct it, as
// TMemoryStream does in SetSize and Clear.
void TCustomMemoryStream::SetPointer(void* Ptr, Int64 ASize) {
  FMemory = Ptr;
  FSize = ASize;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  // Writes the whole block whatever the current position, and does not move it.
  if (FSize > 0) Stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const std::string& FileName) {
  TAtomicFileStream Stream(FileName);
  SaveToStream(&Stream);
  // If SaveToStream raises, this line is not reached and the stream's destructor leaves the old
  // file in place.
  Stream.Commit();
}

// ---------------------------------------------------------------- TMemoryStream

TMemoryStream::~TMemoryStream() = default;

Int64 TMemoryStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0) return 0;
  Int64 End;
  if (__builtin_add_overflow(FPosition, Count, &End)) return 0;
  // Grows just to the end of this write. With size 10 and position 15, writing 4 bytes gives size
  // 19, and bytes 10 to 14 are zero.
  if (End > Size()) SetSize(End);
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = End;
  return Count;
}

void TMemoryStream::SetSize(Int64 NewSize) {
  if (NewSize < 0) throw EStreamError("Stream size cannot be negative");
  // Checked first because resize reports an impossible length as std::length_error, which the
  // handler below does not catch.
  if (static_cast<UInt64>(NewSize) > FData.max_size())
    throw EOutOfMemory("Out of memory while expanding memory stream");
  try {
    FData.resize(static_cast<size_t>(NewSize));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory while expanding memory stream");
  }
  // resize may move the block, so the base class must get the new address; a pointer taken earlier
  // from Memory() may no longer be valid.
  SetPointer(FData.empty() ? nullptr : FData.data(), NewSize);
  if (FPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  // clear alone keeps the capacity; this asks for the memory to be given back.
  FData.shrink_to_fit();
  SetPointer(nullptr, 0);
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  // Takes the whole source whatever its position, and leaves it at its end. The old content is
  // replaced before reading, so a source that fails midway does not bring it back.
  Stream->SetPosition(0);
  Int64 Count = Stream->Size();
  SetSize(Count);
  if (Count > 0) Stream->ReadBuffer(FData.data(), Count);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&Stream);
}

// ---------------------------------------------------------------- TStringStream

TStringStream::TStringStream(const std::string& AString) : FDataString(AString) {}

Int64 TStringStream::Read(void* Buffer, Int64 Count) {
  Int64 Size = static_cast<Int64>(FDataString.size());
  if (Count <= 0 || FPosition >= Size) return 0;
  Int64 N = std::min(Count, Size - FPosition);
  std::memcpy(Buffer, FDataString.data() + FPosition, static_cast<size_t>(N));
  FPosition += N;
  return N;
}

Int64 TStringStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0) return 0;
  Int64 End;
  if (__builtin_add_overflow(FPosition, Count, &End)) return 0;
  // As in TMemoryStream, a write past the end fills the gap with zero bytes, and a write inside
  // the string overwrites in place.
  if (End > Size()) SetSize(End);
  std::memcpy(FDataString.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = End;
  return Count;
}

Int64 TStringStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  FPosition = SeekTarget(Offset, Origin, FPosition, Size());
  return FPosition;
}

void TStringStream::SetSize(Int64 NewSize) {
  if (NewSize < 0) throw EStreamError("Stream size cannot be negative");
  if (static_cast<UInt64>(NewSize) > FDataString.max_size())
    throw EOutOfMemory("Out of memory while expanding string stream");
  FDataString.resize(static_cast<size_t>(NewSize));
  // Keeps the position within a shortened string; growing does not move it.
  if (FPosition > NewSize) FPosition = NewSize;
}

std::string TStringStream::ReadString(Int64 Count) {
  Int64 Size = static_cast<Int64>(FDataString.size());
  // Answers an empty string at or past the end, where Read would answer 0.
  if (Count <= 0 || FPosition >= Size) return std::string();
  Int64 N = std::min(Count, Size - FPosition);
  std::string Result = FDataString.substr(static_cast<size_t>(FPosition), static_cast<size_t>(N));
  FPosition += N;
  return Result;
}

void TStringStream::WriteString(const std::string& AString) {
  // Writes at the position, which starts at 0 even when the stream was built with text: "x"
  // written to a new stream over "abc" gives "xbc".
  Write(AString.data(), static_cast<Int64>(AString.size()));
}

// ---------------------------------------------------------------- TAtomicFileStream

namespace {

// Writes go to the system in blocks of this size; larger writes pass straight through.
constexpr size_t AtomicBufferSize = 1 << 20;

}  // namespace

TAtomicFileStream::TAtomicFileStream(const std::string& AFileName) : FFileName(AFileName) {
  TFileReplacement File;
  // Fail raises out of the constructor, so the destructor does not run for a replacement that
  // never began.
  if (const int Error = BeginFileReplacement(AFileName, File)) Fail("create", Error, File.Why);
  FTempName = File.TempName;  // empty: a device or pipe, written directly
  FHandle = File.Handle;
  FCreated = File.Created;
  // The buffer never holds more than this, so appending to it does not reallocate.
  FBuffer.reserve(AtomicBufferSize);
}

// Bytes still in the buffer are dropped, not written. After Commit the handle is -1 and the
// temporary name empty, so the record names nothing left to remove.
TAtomicFileStream::~TAtomicFileStream() {
  TFileReplacement File;
  File.Target = FFileName;
  File.TempName = FTempName;
  File.Handle = FHandle;
  AbandonFileReplacement(File);
}

void TAtomicFileStream::Fail(const char* Doing, int Error, const std::string& Why) const {
  const std::string Reason = Why.empty() ? SystemReason(Error) : Why;
  throw EFWriteError("Cannot " + std::string(Doing) + " file \"" + FFileName + "\". " + Reason, Reason);
}

void TAtomicFileStream::CheckOpen() const {
  // Commit sets the handle to -1, which doubles as the mark of a closed stream.
  if (FHandle < 0) throw EStreamError("The file \"" + FFileName + "\" is already committed");
}

// Returns the error instead of raising it, so that Commit can discard the temporary file first;
// Flush is the form that raises.
int TAtomicFileStream::WriteBuffered(std::string& Why) {
  Why.clear();
  if (FBuffer.empty()) return 0;
  const int Error = WriteToFile(FHandle, FBuffer.data(), FBuffer.size(), Why);
  FPosition += static_cast<Int64>(FBuffer.size());
  FBuffer.clear();
  return Error;
}

void TAtomicFileStream::Flush() {
  std::string Why;
  if (const int Error = WriteBuffered(Why)) Fail("write", Error, Why);
}

Int64 TAtomicFileStream::Read(void* Buffer, Int64 Count) {
  CheckOpen();
  // The descriptor's position lags behind by the buffered bytes, so they go out first. Reading
  // starts at the current position: seek back to see what was written.
  Flush();
  if (Count <= 0) return 0;
  ssize_t N;
  do N = ::read(FHandle, Buffer, static_cast<size_t>(Count));
  while (N < 0 && errno == EINTR);
  if (N <= 0) return 0;
  FPosition += N;
  return N;
}

Int64 TAtomicFileStream::Write(const void* Buffer, Int64 Count) {
  CheckOpen();
  if (Count <= 0) return 0;
  const auto* P = static_cast<const Byte*>(Buffer);
  const size_t N = static_cast<size_t>(Count);
  // With 1000000 bytes buffered, another 100000 would pass 1048576, so the buffer goes out first
  // and the new bytes start a fresh one.
  if (FBuffer.size() + N > AtomicBufferSize) Flush();
  // The buffer is empty by now, since any content plus a block this large would have been flushed
  // above. Writing directly therefore keeps the bytes in order.
  if (N >= AtomicBufferSize) {
    std::string Why;
    if (const int Error = WriteToFile(FHandle, P, N, Why)) Fail("write", Error, Why);
    FPosition += Count;
  } else {
    FBuffer.insert(FBuffer.end(), P, P + N);
  }
  return Count;
}

Int64 TAtomicFileStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  CheckOpen();
  // Asking for the position must not cost a write.
  if (Origin == soCurrent && Offset == 0) return FPosition + static_cast<Int64>(FBuffer.size());
  // Buffered bytes belong at the old position and must be written before it moves. The inherited
  // Size() seeks to the end through here, so it counts them too.
  Flush();
  const int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  const off_t R = ::lseek(FHandle, static_cast<off_t>(Offset), Whence);
  if (R < 0) throw EStreamError("Seek failed. " + SystemReason(errno));
  FPosition = R;
  return R;
}

void TAtomicFileStream::SetSize(Int64 NewSize) {
  CheckOpen();
  if (NewSize < 0) throw EStreamError("Stream size cannot be negative");
  // Written first, so that the cut applies to the buffered bytes as well and they do not land
  // after it.
  Flush();
  if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0) Fail("write", errno);
  // ftruncate leaves the position where it was; without this the next write would leave a gap of
  // zeros.
  if (FPosition > NewSize) Seek(NewSize, soBeginning);
}

void TAtomicFileStream::Commit() {
  CheckOpen();
  std::string WriteWhy;
  const int WriteError = WriteBuffered(WriteWhy);
  // The target is looked up again: links are followed to where they point now.
  TFileReplacement File;
  File.TempName = FTempName;
  File.Handle = FHandle;
  File.Created = FCreated;
  // Ownership passes to File before anything below can raise, so the destructor will not give up
  // the same handle and temporary file a second time.
  FHandle = -1;
  FTempName.clear();
  const int LinkError = ResolveFileLinks(FFileName, File.Target, File.Why);
  // The target is replaced only when the last bytes went out and its links were resolved. If both
  // failed, the write error is the one reported.
  if (WriteError || LinkError) {
    AbandonFileReplacement(File);
    Fail("write", WriteError ? WriteError : LinkError, WriteError ? WriteWhy : File.Why);
  }
  if (const int Error = CommitFileReplacement(File)) Fail("write", Error);
  // Reached only on success, so Note() stays empty after a failed Commit.
  FNote = File.Note;
}
