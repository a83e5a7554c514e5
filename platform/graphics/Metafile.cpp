/*
 * Keeps two tables, one from handle to finished metafile and one from device context to the
 * recording in progress. CreateEnhMetaFile enters a writer in the second; CloseEnhMetaFile takes
 * it out, parses the finished bytes and enters the result in the first, where playing, copying and
 * querying look it up. TMetafile owns one such handle and keeps the picture's size in 0.01 mm
 * beside it. TMetafileCanvas records through the same calls, and its Close gives the new handle to
 * the metafile.
 */
#include "platform/graphics/Metafile.h"

#include "platform/classes/IniFiles.h"
#include "platform/graphics/EmfInternal.h"
#include "platform/graphics/EmfWriter.h"
#include "platform/graphics/qt_Gdi.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TextFile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace emf {

namespace {

// A live handle. A finished metafile never changes, so a copy shares the
// records of the one it was made from: the copy's handle is a key of its own
// (the address of Key), and the records go when the last handle does. A
// large map handed to the picture tool is then not copied record by record.
struct THandleEntry {
  std::unique_ptr<char> Key;  // null for the first handle: its address is the records'
  std::shared_ptr<TEnhMetaFileTag> Data;
};

// A copy's handle points at a single char, not at a TEnhMetaFileTag, so a handle must never be
// dereferenced: go through LookupMetaFile to reach the records.
std::unordered_map<TEnhMetaFileTag*, THandleEntry>& MetaFiles() {
  static std::unordered_map<TEnhMetaFileTag*, THandleEntry> Table;
  return Table;
}

// An empty FileName means the recording is kept in memory only.
struct TRecording {
  std::unique_ptr<TEmfWriter> Writer;
  std::string FileName;
};

std::unordered_map<HDC, TRecording>& Recordings() {
  static std::unordered_map<HDC, TRecording> Table;
  return Table;
}

// The old file stays whole when the new one cannot be written completely.
bool WriteFile(std::string_view FileName, const emf::TByteBuffer& Bytes) {
  // The reason for a failed write is dropped here; callers learn only that it failed.
  std::string Reason;
  return WriteFileAtomically(std::string(FileName), std::string(Bytes.begin(), Bytes.end()), Reason);
}

}  // namespace

// The records' own address serves as the first handle. If that handle is deleted while a copy
// lives, the shared records stay allocated, so no new metafile can get the same address.
HENHMETAFILE AddMetaFile(std::unique_ptr<TEnhMetaFileTag> MetaFile) {
  TEnhMetaFileTag* H = MetaFile.get();
  MetaFiles().emplace(H, THandleEntry{nullptr, std::shared_ptr<TEnhMetaFileTag>(std::move(MetaFile))});
  return H;
}

// Answers null for a null, unknown or deleted handle. The pointer stays good while at least one
// handle sharing the records is live.
TEnhMetaFileTag* LookupMetaFile(HENHMETAFILE MetaFile) {
  auto& T = MetaFiles();
  auto It = T.find(MetaFile);
  return It == T.end() ? nullptr : It->second.Data.get();
}

// The pointer lasts until CloseEnhMetaFile takes the recording out of the table.
TEmfWriter* WriterOf(HDC Dc) {
  auto& T = Recordings();
  auto It = T.find(Dc);
  return It == T.end() ? nullptr : It->second.Writer.get();
}

}  // namespace emf

using namespace emf;

HDC CreateEnhMetaFile(HDC Ref, std::string_view FileName, const TRect* Frame, std::string_view Description) {
  auto Writer = std::make_unique<TEmfWriter>(Ref, Frame, gdi::Utf8ToUtf16(Description));
  HDC Dc = Writer->Dc();
  Recordings()[Dc] = {std::move(Writer), std::string(FileName)};
  return Dc;
}

HENHMETAFILE CloseEnhMetaFile(HDC Dc) {
  auto& T = Recordings();
  auto It = T.find(Dc);
  if (It == T.end()) return nullptr;
  // The recording leaves the table before Finish and Parse run, either of which may throw.
  // Whatever happens next, the DC no longer counts as recording and the writer is freed with Rec.
  TRecording Rec = std::move(It->second);
  T.erase(It);
  emf::TByteBuffer Bytes = Rec.Writer->Finish();
  if (!Rec.FileName.empty() && !WriteFile(Rec.FileName, Bytes)) return nullptr;
  std::unique_ptr<TEnhMetaFileTag> Mf = Parse(std::move(Bytes), false);
  // Marks the records as made by this process, which is what lets their comments reach the
  // registered drawers. Copies share the records and so the mark; the functions that read bytes or
  // a file do not set it.
  Mf->OwnRecording = true;
  return AddMetaFile(std::move(Mf));
}

bool IsMetafileDC(HDC Dc) { return WriterOf(Dc) != nullptr; }

bool PlayEnhMetaFile(HDC Dc, HENHMETAFILE MetaFile, const TRect& Rect) {
  return PlayEnhMetaFile(Dc, MetaFile, Rect, {});
}

bool PlayEnhMetaFile(HDC Dc, HENHMETAFILE MetaFile, const TRect& Rect, const TPlayStop& Stop) {
  TEnhMetaFileTag* M = LookupMetaFile(MetaFile);
  if (!M || !Dc) return false;
  // An empty target counts as played, with nothing drawn. A mirrored one, with Right less than
  // Left, goes on to Play.
  if (Rect.Right == Rect.Left || Rect.Bottom == Rect.Top) return true;
  return Play(Dc, *M, Rect, Stop);
}

// Has no test for an empty rectangle, because From and To include their corners: a To with Left
// equal to Right is one pixel wide.
bool PlayEnhMetaFileSpan(HDC Dc, HENHMETAFILE MetaFile, const TRect& From, const TRect& To, const TPlayStop& Stop) {
  TEnhMetaFileTag* M = LookupMetaFile(MetaFile);
  if (!M || !Dc) return false;
  return PlaySpan(Dc, *M, From, To, Stop);
}

Cardinal GetEnhMetaFileHeader(HENHMETAFILE MetaFile, Cardinal Size, ENHMETAHEADER* Header) {
  TEnhMetaFileTag* M = LookupMetaFile(MetaFile);
  if (!M) return 0;
  // All or nothing: with a Size below the whole structure Header is left untouched, yet the
  // header's size is still answered.
  if (Header && Size >= sizeof(ENHMETAHEADER)) *Header = M->Header;
  return M->Header.nSize;
}

std::string GetEnhMetaFileDescription(HENHMETAFILE MetaFile) {
  TEnhMetaFileTag* M = LookupMetaFile(MetaFile);
  return M ? gdi::Utf16ToUtf8(M->Description) : std::string();
}

Cardinal GetEnhMetaFileBits(HENHMETAFILE MetaFile, Cardinal Size, Byte* Buffer) {
  TEnhMetaFileTag* M = LookupMetaFile(MetaFile);
  if (!M) return 0;
  const Cardinal N = static_cast<Cardinal>(M->Bytes.size());
  if (!Buffer) return N;
  // A buffer that is too small gets no partial copy, and 0 is answered.
  if (Size < N) return 0;
  std::copy(M->Bytes.begin(), M->Bytes.end(), Buffer);
  return N;
}

HENHMETAFILE ReadEnhMetaFileBits(const Byte* Data, size_t Size) {
  // Null with a Size of 0 passes as an empty buffer, and Parse decides about it.
  if (!Data && Size) throw EInvalidGraphic("Invalid metafile: no data");
  return AddMetaFile(Parse(emf::TByteBuffer(Data, Data + Size)));
}

// Only EInvalidGraphic becomes null; another exception, such as one for lack of memory, still
// reaches the caller.
HENHMETAFILE SetEnhMetaFileBits(Cardinal Size, const Byte* Data) {
  try {
    return ReadEnhMetaFileBits(Data, Size);
  } catch (const EInvalidGraphic&) {
    return nullptr;
  }
}

HENHMETAFILE GetEnhMetaFile(std::string_view FileName) {
  emf::TByteBuffer Bytes;
  try {
    const std::string All = ReadAllBytes(FileName);  // a regular file only
    const Byte* First = reinterpret_cast<const Byte*>(All.data());
    Bytes.assign(First, First + All.size());
  } catch (const EInOutError&) {
    return nullptr;
  }
  try {
    return AddMetaFile(Parse(std::move(Bytes)));
  } catch (const EInvalidGraphic&) {
    return nullptr;
  }
}

HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE MetaFile, std::string_view FileName) {
  TEnhMetaFileTag* M = LookupMetaFile(MetaFile);
  if (!M) return nullptr;
  // The file is written before the new handle exists, so a failed write leaves nothing to undo.
  if (!FileName.empty() && !WriteFile(FileName, M->Bytes)) return nullptr;
  auto& T = MetaFiles();
  THandleEntry Copy{std::make_unique<char>(), T.at(MetaFile).Data};
  // Moving the unique_ptr into the table does not move the char it owns, so this address stays
  // valid as the key and is unique while the entry lives.
  auto* H = reinterpret_cast<TEnhMetaFileTag*>(Copy.Key.get());
  T.emplace(H, std::move(Copy));
  return H;
}

// False for a handle that is not in the table, so a second delete of the same one does nothing.
bool DeleteEnhMetaFile(HENHMETAFILE MetaFile) { return MetaFiles().erase(MetaFile) != 0; }

namespace {
std::atomic<size_t> RecordingLimit{MaxMetafileBytes};
}  // namespace

// A value above MaxMetafileBytes is cut to it, so the limit can be lowered and restored but not
// raised past that maximum.
size_t SetMetafileRecordingLimit(size_t Bytes) { return RecordingLimit.exchange(std::min(Bytes, MaxMetafileBytes)); }
size_t MetafileRecordingLimit() { return RecordingLimit.load(); }

// --- TMetafile ---------------------------------------------------------------

namespace {

// Measured once and kept for the life of the process. The lower bound of 1 keeps PixelsToMM from
// dividing by zero.
Integer ScreenPpi() {
  static const Integer Ppi = [] {
    HDC Dc = GetDC(nullptr);
    const Integer V = std::max(1, GetDeviceCaps(Dc, LOGPIXELSX));
    ReleaseDC(nullptr, Dc);
    return V;
  }();
  return Ppi;
}

// An inch is 2540 units of 0.01 mm. At 96 pixels per inch, 100 pixels give 2645.83, rounded to
// 2646, and MMToPixels turns that back into 100. The other direction loses precision: 2600 units
// show as 98 pixels, which convert to 2593.
Integer PixelsToMM(Integer Pixels) { return static_cast<Integer>(std::lround(Pixels * 2540.0 / ScreenPpi())); }
Integer MMToPixels(Integer MM) { return static_cast<Integer>(std::lround(MM * static_cast<double>(ScreenPpi()) / 2540.0)); }

// The cast to unsigned char matters, as tolower is undefined for negative values, which bytes of a
// non-ASCII name can be.
bool EndsWithWmf(const std::string& FileName) {
  if (FileName.size() < 4) return false;
  std::string Ext = FileName.substr(FileName.size() - 4);
  for (char& C : Ext) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Ext == ".wmf";
}

}  // namespace

TMetafile::TMetafile() = default;

TMetafile::~TMetafile() {
  if (FHandle) DeleteEnhMetaFile(FHandle);
}

void TMetafile::Assign(TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  if (auto* M = dynamic_cast<TMetafile*>(Source)) {
    if (M == this) return;
    // The copy is made before the old handle is deleted, so a failure here leaves this metafile as
    // it was. An empty source still passes on its sizes and settings.
    HENHMETAFILE Copy = M->FHandle ? CopyEnhMetaFile(M->FHandle, {}) : nullptr;
    if (FHandle) DeleteEnhMetaFile(FHandle);
    FHandle = Copy;
    FMMWidth = M->FMMWidth;
    FMMHeight = M->FMMHeight;
    FEnhanced = M->FEnhanced;
    FInch = M->FInch;
    Changed(this);
    return;
  }
  TGraphic::Assign(Source);
}

void TMetafile::AssignTo(TPersistent* Dest) {
  if (auto* B = dynamic_cast<TBitmap*>(Dest)) {
    B->SetSize(Width(), Height());
    DrawOnWhite(B);
    return;
  }
  TGraphic::AssignTo(Dest);
}

void TMetafile::Clear() {
  // A size without a handle still counts as something to clear; only when all three are unset is
  // no change reported. FEnhanced and FInch are kept.
  if (!FHandle && !FMMWidth && !FMMHeight) return;
  if (FHandle) DeleteEnhMetaFile(FHandle);
  FHandle = nullptr;
  FMMWidth = FMMHeight = 0;
  Changed(this);
}

Integer TMetafile::Width() const { return MMToPixels(FMMWidth); }
Integer TMetafile::Height() const { return MMToPixels(FMMHeight); }
void TMetafile::SetWidth(Integer Value) { SetMMWidth(PixelsToMM(Value)); }
void TMetafile::SetHeight(Integer Value) { SetMMHeight(PixelsToMM(Value)); }

void TMetafile::SetMMWidth(Integer Value) {
  if (FMMWidth == Value) return;
  FMMWidth = Value;
  Changed(this);
}

void TMetafile::SetMMHeight(Integer Value) {
  if (FMMHeight == Value) return;
  FMMHeight = Value;
  Changed(this);
}

void TMetafile::SetEnhanced(bool Value) {
  if (FEnhanced == Value) return;
  FEnhanced = Value;
  Changed(this);
}

void TMetafile::SetInch(Integer Value) {
  if (Value < 0 || Value > 0xFFFF) throw ERangeError("metafile units per inch " + std::to_string(Value) + " outside 0..65535");
  if (FInch == Value) return;
  FInch = Value;
  Changed(this);
}

// The text has the form name, NUL, picture name, NUL: "Editor\0Plan\0" gives "Editor" here and
// "Plan" from Description. Without a NUL the whole text is answered here and Description is empty.
std::string TMetafile::CreatedBy() const {
  const std::string D = FHandle ? GetEnhMetaFileDescription(FHandle) : std::string();
  return D.substr(0, D.find('\0'));
}

std::string TMetafile::Description() const {
  const std::string D = FHandle ? GetEnhMetaFileDescription(FHandle) : std::string();
  const size_t Nul = D.find('\0');
  if (Nul == std::string::npos) return {};
  std::string Rest = D.substr(Nul + 1);
  return Rest.substr(0, Rest.find('\0'));
}

// Setting the handle already held must do nothing, or it would be deleted while still in use. Null
// drops the picture but keeps the sizes; Clear resets those too.
void TMetafile::SetHandle(HENHMETAFILE Value) {
  if (FHandle == Value) return;
  if (FHandle) DeleteEnhMetaFile(FHandle);
  FHandle = Value;
  if (FHandle) {
    ENHMETAHEADER H;
    GetEnhMetaFileHeader(FHandle, sizeof H, &H);
    const TSize Size = PictureSizeMM(H);
    FMMWidth = Size.cx;
    FMMHeight = Size.cy;
  }
  Changed(this);
}

// The caller must delete the handle it gets. The sizes stay, so a TMetafileCanvas opened
// afterwards still records with them as its frame.
HENHMETAFILE TMetafile::ReleaseHandle() {
  HENHMETAFILE H = FHandle;
  FHandle = nullptr;
  Changed(this);
  return H;
}

// The file image, its frame following a size set after the recording.
std::vector<Byte> TMetafile::FileImage() const {
  std::vector<Byte> B(GetEnhMetaFileBits(FHandle, 0, nullptr));
  GetEnhMetaFileBits(FHandle, static_cast<Cardinal>(B.size()), B.data());
  ENHMETAHEADER H;
  GetEnhMetaFileHeader(FHandle, sizeof H, &H);
  // The frame's Right and Bottom are the eight bytes at offset 32 of the header, hence the minimum
  // of 40. With Left 100 and a width of 2646, Right becomes 2746. Differences and sums are taken
  // in 64 bits so they cannot overflow. Only the copy in B is patched, since the records may be
  // shared with other handles.
  if (B.size() >= 40 && (Int64(H.rclFrame.Right) - H.rclFrame.Left != FMMWidth ||
                         Int64(H.rclFrame.Bottom) - H.rclFrame.Top != FMMHeight)) {
    TByteWriter W;
    W.I32(static_cast<Integer>(std::min<Int64>(Int64(H.rclFrame.Left) + FMMWidth, INT32_MAX)));
    W.I32(static_cast<Integer>(std::min<Int64>(Int64(H.rclFrame.Top) + FMMHeight, INT32_MAX)));
    std::copy(W.Data.begin(), W.Data.end(), B.begin() + 32);
  }
  return B;
}

void TMetafile::LoadFromStream(TStream* Stream) {
  const Int64 Left = Stream->Size() - Stream->Position();
  // Left is negative when the position is past the end of the stream. Everything from the position
  // to the end is taken as the metafile.
  if (Left < 0 || Left > 0x7FFFFFFF) throw EInvalidGraphic("Invalid metafile: stream of " + std::to_string(Left) + " bytes");
  std::vector<Byte> B(static_cast<size_t>(Left));
  if (Left) Stream->ReadBuffer(B.data(), Left);
  // The opening bytes of a placeable 16-bit metafile, tested first so the error can name the
  // format.
  if (B.size() >= 4 && B[0] == 0xD7 && B[1] == 0xCD && B[2] == 0xC6 && B[3] == 0x9A)
    throw EInvalidGraphic("Invalid metafile: 16-bit metafiles (.wmf) are saved but not read; use an enhanced metafile (.emf)");
  // Parsing comes before SetHandle, so bad data raises while the old picture is still in place.
  SetHandle(ReadEnhMetaFileBits(B.data(), B.size()));
}

void TMetafile::SaveToStream(TStream* Stream) {
  if (!FHandle) return;
  // The size set on the metafile reaches the file through FileImage; the placeable form is built
  // from the handle and FInch alone.
  const std::vector<Byte> B = FEnhanced ? FileImage() : EnhMetaFileToPlaceableWmf(FHandle, FInch);
  if (!B.empty()) Stream->WriteBuffer(B.data(), static_cast<Int64>(B.size()));
}

void TMetafile::SaveToFile(const std::string& FileName) {
  const bool Saved = FEnhanced;
  // Set directly rather than through SetEnhanced, so no change is reported for a switch that lasts
  // one call. The guard restores it even when saving throws. Other endings change nothing: with
  // Enhanced false, a name ending in ".emf" still gets the placeable form.
  if (EndsWithWmf(FileName)) FEnhanced = false;
  TScopeGuard Guard([&] { FEnhanced = Saved; });
  TGraphic::SaveToFile(FileName);
}

void TMetafile::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (!FHandle || !Canvas) return;
  PlayEnhMetaFile(Canvas->Handle(), FHandle, Rect);
}

// --- TMetafileCanvas ---------------------------------------------------------

TMetafileCanvas::TMetafileCanvas(TMetafile* Metafile, HDC ReferenceDevice)
    : TMetafileCanvas(Metafile, ReferenceDevice, {}, {}) {}

TMetafileCanvas::TMetafileCanvas(TMetafile* Metafile, HDC ReferenceDevice, const std::string& CreatedBy,
                                 const std::string& Description)
    : FMetafile(Metafile) {
  if (!FMetafile) throw EInvalidOperation("A metafile canvas needs a metafile");
  std::string Desc;
  if (!CreatedBy.empty() || !Description.empty()) {
    // The NUL is written even when one of the two texts is empty, so CreatedBy and Description can
    // tell them apart.
    Desc = CreatedBy;
    Desc.push_back('\0');
    Desc += Description;
  }
  const TRect Frame{0, 0, FMetafile->MMWidth(), FMetafile->MMHeight()};
  // Both sides must be positive; otherwise the frame is left to the bounds of what is drawn.
  const bool Sized = Frame.Right > 0 && Frame.Bottom > 0;
  FDc = CreateEnhMetaFile(ReferenceDevice, {}, Sized ? &Frame : nullptr, Desc);
  SetHandle(FDc);
  if (FMetafile->Handle())
    PlayEnhMetaFile(FDc, FMetafile->Handle(), {0, 0, FMetafile->Width(), FMetafile->Height()});
}

void TMetafileCanvas::Close() {
  if (!FDc) return;
  // The canvas lets go of the DC before CloseEnhMetaFile frees it, and FDc is cleared first so
  // that a later Close, the destructor's included, returns at once even if this one throws.
  SetHandle(nullptr);
  HDC Dc = std::exchange(FDc, nullptr);
  // A recording that fails leaves the metafile empty: the picture it held
  // before must not pass for this drawing.
  HENHMETAFILE H = nullptr;
  try {
    H = CloseEnhMetaFile(Dc);
  } catch (...) {
    FMetafile->Clear();
    throw;
  }
  if (!H) {
    FMetafile->Clear();
    throw EInvalidGraphic("The recording could not be closed");
  }
  // The metafile takes ownership, drops the picture it held and takes its size from the new
  // header.
  FMetafile->SetHandle(H);
}

TMetafileCanvas::~TMetafileCanvas() {
  // A destructor cannot raise. Callers close the canvas themselves and hear
  // a failure; here it is closed while an error unwinds (that error tells
  // the caller), or by a caller that did not ask. Either way a recording
  // that fails leaves the metafile empty (Close empties it), never holding
  // the picture from before as if this drawing were in it.
  try {
    Close();
  } catch (...) {
    // Emptied even when a change handler raised on the way.
    if (FMetafile->FHandle) DeleteEnhMetaFile(std::exchange(FMetafile->FHandle, nullptr));
  }
}
