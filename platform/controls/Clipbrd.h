#pragma once
// The clipboard: formats by number (the standard ones and private ones
// registered by name), data blocks by handle (GlobalAlloc and friends, a
// small handle table), a stream over such a block, and TClipboard over
// them. The data lives on the desktop's clipboard with one MIME type per
// format, so text goes to and comes from other programs.
#include "platform/classes/Object.h"
#include "platform/classes/StringList.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Messages.h"
#include "platform/graphics/Graphics.h"

#include <cstddef>
#include <string>
#include <vector>

class TComponent;

// --- Memory blocks by handle ----------------------------------------------------------

struct TGlobalTag;
using HGLOBAL = TGlobalTag*;
using HANDLE = void*;
using HDROP = HGLOBAL;
enum : Cardinal { GMEM_FIXED = 0x0, GMEM_MOVEABLE = 0x2, GMEM_ZEROINIT = 0x40, GHND = 0x42,
                  GMEM_DDESHARE = 0x2000, GMEM_SHARE = 0x2000 };
// A block of Size bytes (zeroed); null when Size is beyond what this layer
// hands out (1 GiB).
HGLOBAL GlobalAlloc(Cardinal Flags, size_t Size);
// Resizes a block, keeping its bytes; null when the handle is unknown.
HGLOBAL GlobalReAlloc(HGLOBAL Mem, size_t Size, Cardinal Flags);
// The block's bytes (valid until it is freed or resized); null for an unknown handle.
void* GlobalLock(HGLOBAL Mem);
// False once the lock count reaches 0.
bool GlobalUnlock(HGLOBAL Mem);
// Null on success; the handle back when it is unknown.
HGLOBAL GlobalFree(HGLOBAL Mem);
size_t GlobalSize(HGLOBAL Mem);
// A new block holding a copy of Size bytes at Data; null when it cannot be had.
HGLOBAL GlobalAllocCopy(const void* Data, size_t Size);

// --- A stream over a memory block ----------------------------------------------------

// A memory stream over a global memory block: one received from the
// clipboard, or its own block handed to the clipboard.
class TClipboardStream : public TCustomMemoryStream {
  SURVEY_CLASS(TClipboardStream, TCustomMemoryStream)
public:
  // Over a received block (locked while the stream lives; it cannot grow),
  // or, with null, over a block of its own that grows as it is written.
  explicit TClipboardStream(HGLOBAL Handle = nullptr);
  ~TClipboardStream() override;
  // Writing past a received block raises EStreamError.
  Int64 Write(const void* Buffer, Int64 Count) override;
  void SetSize(Int64 NewSize) override;
  // The stream's own block, unlocked, for the clipboard to own; the stream is
  // empty afterwards. Null for a stream over a received block or with no
  // bytes.
  HGLOBAL DetachGlobalHandle();

private:
  void ResizeBuffer(Int64 NewCapacity);
  HGLOBAL FHandle = nullptr;  // the received block, or the own one
  bool FReceived = false;
  Int64 FCapacity = 0;
  Int64 FUsed = 0;
};

// --- Formats --------------------------------------------------------------------------

enum : Word {
  CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_SYLK = 4, CF_DIF = 5, CF_TIFF = 6,
  CF_OEMTEXT = 7, CF_DIB = 8, CF_PALETTE = 9, CF_UNICODETEXT = 13, CF_ENHMETAFILE = 14,
  CF_HDROP = 15, CF_LOCALE = 16, CF_DIBV5 = 17
};
// A private format id (0xC000 and up); the same name (case-insensitive)
// always gives the same id. 0 for an empty name.
Word RegisterClipboardFormat(const std::string& Name);
// The name of a registered format; "" for standard and unknown ids.
std::string GetClipboardFormatName(Word Format);
// The format of rich text ("Rich Text Format").
Word CF_RTF();

// --- The window calls -----------------------------------------------------------------

bool OpenClipboard(HWND Owner);
bool CloseClipboard();
// Empties the clipboard (it must be open).
bool EmptyClipboard();
// Puts data on the clipboard, which takes the handle over: an HGLOBAL for
// byte formats, an HBITMAP for CF_BITMAP, an HENHMETAFILE for
// CF_ENHMETAFILE. Answers the handle, null on failure.
HANDLE SetClipboardData(Word Format, HANDLE Data);
// The data of a format as a handle the clipboard keeps (valid until the
// clipboard changes); null when the format is not there.
HANDLE GetClipboardData(Word Format);
bool IsClipboardFormatAvailable(Word Format);
// What the desktop's clipboard holds under a MIME type ("image/png"), as
// other programs paste it; empty when it holds nothing of that type.
std::vector<Byte> GetClipboardMimeData(const std::string& MimeType);
Integer CountClipboardFormats();
// The next format after Format (0 starts), 0 after the last.
Word EnumClipboardFormats(Word Format);

// A dropped-file list (CF_HDROP): with Index 0xFFFFFFFF the count of files,
// otherwise the length of file Index, stored in Name.
Cardinal DragQueryFile(HDROP Drop, Cardinal Index, std::string& Name);
// Builds a dropped-file list block.
HDROP MakeDropFiles(const std::vector<std::string>& Files);

// --- TClipboard -----------------------------------------------------------------------

class TClipboard : public TPersistent {
  SURVEY_CLASS(TClipboard, TPersistent)
public:
  TClipboard() = default;
  ~TClipboard() override;

  // Open and Close nest; data set while open goes out as one when the last Close runs.
  void Open();
  void Close();
  void Clear();
  bool HasFormat(Word Format);
  Integer FormatCount();
  // 0-based; EListError outside.
  Word Formats(Integer Index);

  // Text (UTF-8): put as CF_TEXT and CF_UNICODETEXT.
  std::string AsText();
  void SetAsText(const std::string& Value);
  std::string GetTextBuf();
  void SetTextBuf(const std::string& Buffer) { SetAsText(Buffer); }

  // A copy of the handle's data (the clipboard keeps its own).
  HANDLE GetAsHandle(Word Format);
  // Takes the handle over.
  void SetAsHandle(Word Format, HANDLE Value);
  // The bytes of a byte format; empty when not there.
  std::vector<Byte> GetBuffer(Word Format);
  void SetBuffer(Word Format, const void* Buffer, size_t Size);

  // Pictures: a TPicture, TGraphic, TBitmap or TMetafile goes out as
  // CF_BITMAP or CF_ENHMETAFILE; AssignTo fills one back.
  void Assign(TPersistent* Source) override;
  // A component in the component stream format (private "Survey Component").
  void SetComponent(TComponent* Component);
  // Reads the component back: owned by Owner, parented by Parent.
  TComponent* GetComponent(TComponent* Owner, TComponent* Parent);
  // Dropped-file lists.
  std::vector<std::string> Files();
  void SetFiles(const std::vector<std::string>& Files);
  // Rich text (RTF bytes as text).
  std::string AsRichText();
  void SetAsRichText(const std::string& Value);

protected:
  void AssignTo(TPersistent* Dest) override;

private:
  void Adding();
  Integer FOpenRefCount = 0;
  bool FEmptied = false;
};

// The program's clipboard object.
TClipboard* Clipboard();
// Replaces it (answers the previous one; the caller owns it).
TClipboard* SetClipboard(TClipboard* NewClipboard);
