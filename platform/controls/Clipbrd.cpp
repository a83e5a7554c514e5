/*
 * Provides Windows-style global memory and clipboard calls on top of Qt's clipboard, with
 * TClipboard and TClipboardStream built over them. Memory handles are keys into one process-wide
 * table of byte blocks. SetClipboardData turns a handle into MIME data and consumes the handle;
 * GetClipboardData builds a new handle from MIME data and keeps it listed until the clipboard
 * changes. TClipboard counts nested opens, and the first data added in a session empties what was
 * there, so several formats can be put out together between one Open and Close.
 */
#include "platform/controls/Clipbrd.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"
#include "platform/controls/qt_Window.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Strings.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

// --- Memory blocks --------------------------------------------------------------------

namespace {
// Locks counts GlobalLock calls not yet undone. Only GlobalUnlock reports on it; resizing and
// freeing do not look at it.
struct TBlock {
  std::vector<Byte> Data;
  Integer Locks = 0;
};
// Created at first use. A std::map keeps its entries in place, so a TBlock pointer survives the
// adding or erasing of other blocks.
std::map<NativeUInt, TBlock>& Blocks() {
  static std::map<NativeUInt, TBlock> M;
  return M;
}
// 1 GiB; a larger request fails with null before any memory is taken.
constexpr size_t MaxBlock = size_t(1) << 30;

TBlock* FindBlock(HGLOBAL Mem) {
  auto& M = Blocks();
  auto It = M.find(reinterpret_cast<NativeUInt>(Mem));
  return It == M.end() ? nullptr : &It->second;
}
}  // namespace

HGLOBAL GlobalAlloc(Cardinal, size_t Size) {
  if (Size > MaxBlock) return nullptr;
  // Handles are numbers from the table, never addresses: a stale handle
  // finds nothing instead of freed memory.
  static NativeUInt Next = 0x10000;
  // Steps by 16 from the start value, so the first handle is 0x10010. Numbers are not reused after
  // a free, which is what keeps a stale handle from reaching a newer block.
  Next += 16;
  TBlock& B = Blocks()[Next];
  // Zero-filled whatever the flags say, as the flags parameter is ignored.
  B.Data.assign(Size, 0);
  return reinterpret_cast<HGLOBAL>(Next);
}

// The handle keeps its value but the bytes may move, so a pointer from an earlier GlobalLock must
// be fetched again. On failure the old block is left as it was.
HGLOBAL GlobalReAlloc(HGLOBAL Mem, size_t Size, Cardinal) {
  TBlock* B = FindBlock(Mem);
  if (!B || Size > MaxBlock) return nullptr;
  B->Data.resize(Size, 0);
  return Mem;
}

void* GlobalLock(HGLOBAL Mem) {
  TBlock* B = FindBlock(Mem);
  if (!B) return nullptr;
  ++B->Locks;
  // A zero-sized block still gives a distinct non-null address.
  if (B->Data.empty()) B->Data.reserve(1);
  return B->Data.data();
}

// True means that locks remain. After two locks the first unlock gives true and the second false,
// so false covers the last unlock as well as an unknown or unlocked handle.
bool GlobalUnlock(HGLOBAL Mem) {
  TBlock* B = FindBlock(Mem);
  if (!B || B->Locks == 0) return false;
  return --B->Locks > 0;
}

// Null means success; an unknown handle is given back to signal failure.
HGLOBAL GlobalFree(HGLOBAL Mem) {
  auto& M = Blocks();
  auto It = M.find(reinterpret_cast<NativeUInt>(Mem));
  if (It == M.end()) return Mem;
  M.erase(It);
  return nullptr;
}

// An unknown handle and an empty block both give 0.
size_t GlobalSize(HGLOBAL Mem) {
  TBlock* B = FindBlock(Mem);
  return B ? B->Data.size() : 0;
}

HGLOBAL GlobalAllocCopy(const void* Data, size_t Size) {
  HGLOBAL H = GlobalAlloc(GHND, Size);
  if (!H) return nullptr;
  // With Size 0 the copy is skipped, so Data may then be null.
  if (Size) std::memcpy(GlobalLock(H), Data, Size);
  GlobalUnlock(H);
  return H;
}

namespace {
HGLOBAL BlockOf(const void* Data, size_t Size) { return GlobalAllocCopy(Data, Size); }

// Returns a copy, so the block can be freed while the bytes are still in use. An unknown handle
// gives an empty vector.
std::vector<Byte> BytesOf(HGLOBAL H) {
  TBlock* B = FindBlock(H);
  return B ? B->Data : std::vector<Byte>();
}
}  // namespace

// --- Formats --------------------------------------------------------------------------

namespace {
// The position in this list is the format number less FirstPrivateFormat, so the third name
// registered is 0xC002. Entries must not be removed or reordered.
std::vector<std::string>& FormatNames() {
  static std::vector<std::string> Names;
  return Names;
}
constexpr Word FirstPrivateFormat = 0xC000;

QClipboard* QtClipboard() {
  // Qt needs an application object before its clipboard can be used.
  win::EnsureWidgetApplication();
  return QGuiApplication::clipboard();
}

// One MIME type per format; text formats share the desktop's text.
QString MimeOf(Word Format) {
  switch (Format) {
    case CF_TEXT:
    case CF_OEMTEXT:
    case CF_UNICODETEXT: return QStringLiteral("text/plain");
    case CF_BITMAP:
    case CF_DIB:
    case CF_DIBV5: return QStringLiteral("image/bmp");
    case CF_ENHMETAFILE: return QStringLiteral("image/x-emf");
    case CF_HDROP: return QStringLiteral("text/uri-list");
    default: break;
  }
  // The number is assigned at run time, so it cannot be a case label above.
  if (Format == CF_RTF()) return QStringLiteral("text/rtf");
  // Private formats travel under their name, because the number depends on the order of
  // registration in each process. A number with no name is written out: 0xC001 becomes #49153.
  const std::string Name = GetClipboardFormatName(Format);
  return QStringLiteral("application/x-survey-format;value=\"") +
         (Name.empty() ? QStringLiteral("#") + QString::number(Format) : QString::fromStdString(Name)) + "\"";
}

// Handles handed out by GetClipboardData, freed when the clipboard changes.
struct THanded {
  // Kept beside the handle because it decides which call frees it; see FreeHandle.
  Word Format;
  HANDLE Handle;
};
std::vector<THanded>& Handed() {
  static std::vector<THanded> V;
  return V;
}
// Bitmaps and metafiles are objects with their own delete calls; other formats are memory blocks.
void FreeHandle(Word Format, HANDLE H) {
  if (!H) return;
  if (Format == CF_BITMAP) DeleteObject(static_cast<HGDIOBJ>(H));
  else if (Format == CF_ENHMETAFILE) DeleteEnhMetaFile(static_cast<HENHMETAFILE>(H));
  else GlobalFree(static_cast<HGLOBAL>(H));
}
void FreeHanded() {
  for (const THanded& H : Handed()) FreeHandle(H.Format, H.Handle);
  Handed().clear();
}

// Tested only by OpenClipboard and CloseClipboard. Reading and writing data do not depend on it.
bool ClipboardOpen = false;

// Text, pictures and file lists go by what Qt can offer, so data from other programs counts too. A
// private format must be present under its exact MIME name.
bool MimeHas(const QMimeData* Md, Word Format) {
  if (!Md) return false;
  switch (Format) {
    case CF_TEXT:
    case CF_OEMTEXT:
    case CF_UNICODETEXT: return Md->hasText();
    case CF_BITMAP:
    case CF_DIB: return Md->hasFormat(MimeOf(CF_BITMAP)) || Md->hasImage();
    case CF_HDROP: return Md->hasUrls();
    default: return Md->hasFormat(MimeOf(Format));
  }
}

std::shared_ptr<TDibImage> ClipboardImage(const QMimeData* Md) {
  if (!Md) return nullptr;
  // The BMP bytes are preferred, and another program's picture is taken through Qt's decoder only
  // when they are absent.
  if (Md->hasFormat(MimeOf(CF_BITMAP))) {
    const QByteArray B = Md->data(MimeOf(CF_BITMAP));
    return ReadBmp(reinterpret_cast<const Byte*>(B.constData()), static_cast<size_t>(B.size()));
  }
  if (!Md->hasImage()) return nullptr;
  const QImage Q = qvariant_cast<QImage>(Md->imageData()).convertToFormat(QImage::Format_RGB32);
  auto Img = TDibImage::Create(Q.width(), Q.height(), 32);
  // Format_RGB32 has 4 bytes per pixel. Copying row by row lets the two images differ in the
  // length of their rows.
  for (Integer Y = 0; Y < Q.height(); ++Y) std::memcpy(Img->Row(Y), Q.constScanLine(Y), static_cast<size_t>(Q.width()) * 4);
  return Img;
}
}  // namespace

// The same name in any letter case gives the same number again. An empty name or a full table
// gives 0.
Word RegisterClipboardFormat(const std::string& Name) {
  if (Name.empty()) return 0;
  auto& Names = FormatNames();
  for (size_t I = 0; I < Names.size(); ++I)
    if (SameText(Names[I], Name)) return static_cast<Word>(FirstPrivateFormat + I);
  // At most 0x3FFF names fit, so the last number given out is 0xFFFE and the sum stays within a
  // Word.
  if (Names.size() >= 0x3FFF) return 0;
  Names.push_back(Name);
  return static_cast<Word>(FirstPrivateFormat + Names.size() - 1);
}

// Empty for the standard formats below 0xC000 and for numbers not registered yet.
std::string GetClipboardFormatName(Word Format) {
  if (Format < FirstPrivateFormat) return "";
  const size_t I = Format - FirstPrivateFormat;
  return I < FormatNames().size() ? FormatNames()[I] : std::string();
}

Word CF_RTF() {
  static const Word F = RegisterClipboardFormat("Rich Text Format");
  return F;
}

// --- The window calls -----------------------------------------------------------------

bool OpenClipboard(HWND) {
  // Does not nest: a second open fails until the first is closed. TClipboard does the counting on
  // top of this.
  if (ClipboardOpen) return false;
  ClipboardOpen = true;
  return true;
}

bool CloseClipboard() {
  if (!ClipboardOpen) return false;
  ClipboardOpen = false;
  return true;
}

bool EmptyClipboard() {
  // Handles obtained from GetClipboardData stop being valid at this point.
  FreeHanded();
  QtClipboard()->clear();
  return true;
}

// --- Pictures for other programs ------------------------------------------------------

namespace {

// Programs on this desktop paste pictures as PNG; the bitmap and metafile
// formats go out beside it for this program's own paste.
QByteArray PngOfImage(const TDibImage& Img) {
  QImage Q(Img.Width, Img.Height, QImage::Format_RGB32);
  for (Integer Y = 0; Y < Img.Height; ++Y) {
    auto* Line = reinterpret_cast<QRgb*>(Q.scanLine(Y));
    for (Integer X = 0; X < Img.Width; ++X) {
      const COLORREF C = Img.GetColor(X, Y);
      // COLORREF holds red in its low byte and QRgb holds blue there, so each pixel is taken apart
      // and rebuilt.
      Line[X] = qRgb(GetRValue(C), GetGValue(C), GetBValue(C));
    }
  }
  QByteArray Out;
  QBuffer Buf(&Out);
  Buf.open(QIODevice::WriteOnly);
  Q.save(&Buf, "PNG");
  return Out;
}

// A metafile drawn on white at its own size (at most 8192 pixels a side).
QByteArray PngOfMetafile(HENHMETAFILE H) {
  ENHMETAHEADER Header;
  if (!GetEnhMetaFileHeader(H, sizeof Header, &Header)) return {};
  const TRect& F = Header.rclFrame;
  // 0.01 mm to screen pixels, to the nearest.
  Integer W = static_cast<Integer>(((Int64(F.Right) - F.Left) * 96 + 1270) / 2540);
  // One inch is 2540 units and 96 pixels, and half the divisor is added for rounding. A frame side
  // of 5080 gives 488950 / 2540, which is 192. Int64 keeps the product from overflowing.
  Integer Hgt = static_cast<Integer>(((Int64(F.Bottom) - F.Top) * 96 + 1270) / 2540);
  if (W <= 0 || Hgt <= 0) {
    // Without a usable frame the bounds decide. They include their last pixel, hence the 1: from 0
    // to 99 is 100 pixels.
    W = Header.rclBounds.Right - Header.rclBounds.Left + 1;
    Hgt = Header.rclBounds.Bottom - Header.rclBounds.Top + 1;
  }
  if (W <= 0 || Hgt <= 0) return {};
  W = std::min(W, 8192);
  Hgt = std::min(Hgt, 8192);
  TBitmap B;
  B.SetPixelFormat(pf24bit);
  B.SetSize(W, Hgt);
  PlayEnhMetaFile(B.Canvas()->Handle(), H, {0, 0, W, Hgt});
  return PngOfImage(*B.Image());
}

}  // namespace

// Success passes ownership: each branch frees Data once its bytes are copied, so the returned
// value only signals success and must not be used as a handle. On null the caller still owns Data.
HANDLE SetClipboardData(Word Format, HANDLE Data) {
  if (!Data || Format == 0) return nullptr;
  QClipboard* Cb = QtClipboard();
  // Formats put on the clipboard add to what is there until it is emptied.
  auto* Md = new QMimeData;
  // setMimeData replaces the whole set, so the present formats are copied into the new object
  // first.
  if (const QMimeData* Old = Cb->mimeData())
    for (const QString& F : Old->formats()) Md->setData(F, Old->data(F));
  switch (Format) {
    case CF_TEXT:
    case CF_OEMTEXT: {
      std::vector<Byte> B = BytesOf(static_cast<HGLOBAL>(Data));
      // Text ends at the first zero byte, or at the end of the block if there is none.
      const size_t Len = std::find(B.begin(), B.end(), Byte(0)) - B.begin();
      Md->setText(QString::fromUtf8(reinterpret_cast<const char*>(B.data()), static_cast<qsizetype>(Len)));
      GlobalFree(static_cast<HGLOBAL>(Data));
      break;
    }
    case CF_UNICODETEXT: {
      std::vector<Byte> B = BytesOf(static_cast<HGLOBAL>(Data));
      // Counts whole UTF-16 units, so an odd last byte is dropped. The string is then cut at its
      // first zero.
      std::u16string S(B.size() / 2, u'\0');
      if (!S.empty()) std::memcpy(S.data(), B.data(), S.size() * 2);
      S.resize(std::find(S.begin(), S.end(), u'\0') - S.begin());
      Md->setText(QString::fromUtf16(S.data(), static_cast<qsizetype>(S.size())));
      GlobalFree(static_cast<HGLOBAL>(Data));
      break;
    }
    case CF_BITMAP: {
      auto Img = GetBitmapImage(static_cast<HGDIOBJ>(Data));
      if (!Img) {
        // Qt has not taken over Md yet, so it has to be deleted on this way out.
        delete Md;
        return nullptr;
      }
      const std::vector<Byte> Bmp = WriteBmp(*Img);
      Md->setData(MimeOf(CF_BITMAP), QByteArray(reinterpret_cast<const char*>(Bmp.data()), static_cast<qsizetype>(Bmp.size())));
      Md->setData(QStringLiteral("image/png"), PngOfImage(*Img));
      DeleteObject(static_cast<HGDIOBJ>(Data));
      break;
    }
    case CF_ENHMETAFILE: {
      auto* H = static_cast<HENHMETAFILE>(Data);
      // The first call asks for the size, the second fills a buffer of that size.
      const Cardinal Size = GetEnhMetaFileBits(H, 0, nullptr);
      std::vector<Byte> Bits(Size);
      if (Size) GetEnhMetaFileBits(H, Size, Bits.data());
      Md->setData(MimeOf(CF_ENHMETAFILE), QByteArray(reinterpret_cast<const char*>(Bits.data()), static_cast<qsizetype>(Bits.size())));
      const QByteArray Png = PngOfMetafile(H);
      if (!Png.isEmpty()) Md->setData(QStringLiteral("image/png"), Png);
      DeleteEnhMetaFile(H);
      break;
    }
    case CF_HDROP: {
      QList<QUrl> Urls;
      std::string Name;
      // This index asks for the number of files instead of a name.
      const Cardinal N = DragQueryFile(static_cast<HDROP>(Data), 0xFFFFFFFF, Name);
      for (Cardinal I = 0; I < N; ++I) {
        DragQueryFile(static_cast<HDROP>(Data), I, Name);
        Urls << QUrl::fromLocalFile(QString::fromStdString(Name));
      }
      Md->setUrls(Urls);
      GlobalFree(static_cast<HGLOBAL>(Data));
      break;
    }
    default: {
      std::vector<Byte> B = BytesOf(static_cast<HGLOBAL>(Data));
      // The whole block goes out, including zero bytes, since the layout of a private format is
      // not known here.
      Md->setData(MimeOf(Format), QByteArray(reinterpret_cast<const char*>(B.data()), static_cast<qsizetype>(B.size())));
      GlobalFree(static_cast<HGLOBAL>(Data));
      break;
    }
  }
  FreeHanded();
  // The clipboard owns Md from here on, so it is not deleted.
  Cb->setMimeData(Md);
  return Data;
}

// Each call builds a new handle. It belongs to the Handed list and lives until the clipboard is
// next changed or emptied here, so the caller must not free it; GetAsHandle is the way to get one
// to keep.
HANDLE GetClipboardData(Word Format) {
  const QMimeData* Md = QtClipboard()->mimeData();
  if (!MimeHas(Md, Format)) return nullptr;
  HANDLE Result = nullptr;
  switch (Format) {
    case CF_TEXT:
    case CF_OEMTEXT: {
      const QByteArray U = Md->text().toUtf8();
      // The extra byte takes in the zero that QByteArray keeps after its data, so "abc" becomes a
      // block of 4 bytes.
      Result = BlockOf(U.constData(), static_cast<size_t>(U.size()) + 1);
      break;
    }
    case CF_UNICODETEXT: {
      const QString T = Md->text();
      // One more unit for the closing zero, at 2 bytes a unit: "abc" takes 8 bytes.
      Result = BlockOf(T.utf16(), (static_cast<size_t>(T.size()) + 1) * 2);
      break;
    }
    case CF_BITMAP: {
      auto Img = ClipboardImage(Md);
      if (Img) Result = CreateBitmapFromImage(Img);
      break;
    }
    case CF_DIB: {
      auto Img = ClipboardImage(Md);
      if (!Img) break;
      // A packed DIB: the BMP file without its 14-byte file header.
      const std::vector<Byte> Bmp = WriteBmp(*Img);
      if (Bmp.size() > 14) Result = BlockOf(Bmp.data() + 14, Bmp.size() - 14);
      break;
    }
    case CF_ENHMETAFILE: {
      const QByteArray B = Md->data(MimeOf(CF_ENHMETAFILE));
      Result = SetEnhMetaFileBits(static_cast<Cardinal>(B.size()), reinterpret_cast<const Byte*>(B.constData()));
      break;
    }
    case CF_HDROP: {
      std::vector<std::string> Files;
      // Links that do not point to local files are left out, so the list may be shorter than the
      // one on the clipboard, or empty.
      for (const QUrl& U : Md->urls())
        if (U.isLocalFile()) Files.push_back(U.toLocalFile().toStdString());
      Result = MakeDropFiles(Files);
      break;
    }
    default: {
      const QByteArray B = Md->data(MimeOf(Format));
      Result = BlockOf(B.constData(), static_cast<size_t>(B.size()));
      break;
    }
  }
  if (Result) Handed().push_back({Format, Result});
  return Result;
}

// Reads by MIME name, past the format numbers. An absent type and one without data both give an
// empty vector.
std::vector<Byte> GetClipboardMimeData(const std::string& MimeType) {
  const QMimeData* Md = QtClipboard()->mimeData();
  const QString Type = QString::fromStdString(MimeType);
  if (!Md || !Md->hasFormat(Type)) return {};
  const QByteArray B = Md->data(Type);
  return std::vector<Byte>(B.begin(), B.end());
}

bool IsClipboardFormatAvailable(Word Format) { return MimeHas(QtClipboard()->mimeData(), Format); }

namespace {
std::vector<Word> AvailableFormats() {
  std::vector<Word> Result;
  const QMimeData* Md = QtClipboard()->mimeData();
  if (!Md) return Result;
  // The order here is the order that EnumClipboardFormats and TClipboard::Formats report.
  // Registered formats follow; a private format whose name is not registered in this process is
  // not listed.
  for (Word F : {Word(CF_TEXT), Word(CF_BITMAP), Word(CF_DIB), Word(CF_UNICODETEXT), Word(CF_ENHMETAFILE), Word(CF_HDROP)})
    if (MimeHas(Md, F)) Result.push_back(F);
  for (size_t I = 0; I < FormatNames().size(); ++I) {
    const Word F = static_cast<Word>(FirstPrivateFormat + I);
    if (MimeHas(Md, F)) Result.push_back(F);
  }
  return Result;
}
}  // namespace

Integer CountClipboardFormats() { return static_cast<Integer>(AvailableFormats().size()); }

// Start with 0 and pass each result back in until 0 returns. With plain text alone the walk is
// CF_TEXT, CF_UNICODETEXT, 0. The list is rebuilt on each call, so a format that has vanished
// meanwhile also ends the walk.
Word EnumClipboardFormats(Word Format) {
  const auto Fs = AvailableFormats();
  if (Format == 0) return Fs.empty() ? 0 : Fs.front();
  auto It = std::find(Fs.begin(), Fs.end(), Format);
  if (It == Fs.end() || ++It == Fs.end()) return 0;
  return *It;
}

// The block: a 20-byte header (offset of the names, drop point, flags,
// wide flag), then the UTF-16 names, each ended by 0, and a final 0.
HDROP MakeDropFiles(const std::vector<std::string>& Files) {
  std::u16string Names;
  for (const std::string& F : Files) {
    Names += Utf8ToWide(F);
    Names += u'\0';
  }
  // An empty name ends the list. For the single file "/a" that makes 4 units, so the block has 20
  // + 8 = 28 bytes; with no files it has 22.
  Names += u'\0';
  std::vector<Byte> B(20 + Names.size() * 2, 0);
  const Cardinal Offset = 20, Wide = 1;
  std::memcpy(B.data(), &Offset, 4);
  std::memcpy(B.data() + 16, &Wide, 4);
  std::memcpy(B.data() + 20, Names.data(), Names.size() * 2);
  return BlockOf(B.data(), B.size());
}

// Returns the file count for index 0xFFFFFFFF, otherwise the length of the name in UTF-8 bytes. A
// bad block or an index past the end gives 0 and an empty Name.
Cardinal DragQueryFile(HDROP Drop, Cardinal Index, std::string& Name) {
  Name.clear();
  TBlock* B = FindBlock(Drop);
  if (!B || B->Data.size() < 20) return 0;
  Cardinal Offset = 0, Wide = 0;
  std::memcpy(&Offset, B->Data.data(), 4);
  std::memcpy(&Wide, B->Data.data() + 16, 4);
  // Keeps the subtraction below from wrapping around and the reads inside the block.
  if (Offset > B->Data.size()) return 0;
  std::vector<std::string> Files;
  if (Wide) {
    const size_t N = (B->Data.size() - Offset) / 2;
    std::u16string All(N, u'\0');
    if (N) std::memcpy(All.data(), B->Data.data() + Offset, N * 2);
    size_t Start = 0;
    while (Start < All.size() && All[Start] != u'\0') {
      size_t End = All.find(u'\0', Start);
      // A last name without its closing zero runs to the end of the block.
      if (End == std::u16string::npos) End = All.size();
      Files.push_back(WideToUtf8(std::u16string_view(All).substr(Start, End - Start)));
      Start = End + 1;
    }
  } else {
    const char* P = reinterpret_cast<const char*>(B->Data.data()) + Offset;
    const char* End = reinterpret_cast<const char*>(B->Data.data()) + B->Data.size();
    while (P < End && *P) {
      const char* Z = std::find(P, End, '\0');
      Files.emplace_back(P, Z);
      P = Z + 1;
    }
  }
  if (Index == 0xFFFFFFFF) return static_cast<Cardinal>(Files.size());
  if (Index >= Files.size()) return 0;
  Name = Files[Index];
  return static_cast<Cardinal>(Name.size());
}

// --- TClipboard -----------------------------------------------------------------------

TClipboard::~TClipboard() = default;

// FEmptied is reset only by the outermost Open, so a nested one does not wipe data added earlier
// in the session.
void TClipboard::Open() {
  if (FOpenRefCount++ == 0) {
    OpenClipboard(nullptr);
    FEmptied = false;
  }
}

void TClipboard::Close() {
  // A Close without a matching Open is ignored, so the count cannot fall below zero.
  if (FOpenRefCount == 0) return;
  if (--FOpenRefCount == 0) CloseClipboard();
}

void TClipboard::Clear() {
  Open();
  EmptyClipboard();
  // Set after Open, which may reset it. Data added later in the same session then joins the
  // cleared clipboard without emptying it again.
  FEmptied = true;
  Close();
}

// The first data set in an open session replaces what was there.
void TClipboard::Adding() {
  // Needs an Open before it. Open, SetAsText, SetComponent, Close leaves both formats on the
  // clipboard; without the outer Open each setter is a session of its own and the second replaces
  // the first.
  if (FOpenRefCount > 0 && !FEmptied) {
    EmptyClipboard();
    FEmptied = true;
  }
}

bool TClipboard::HasFormat(Word Format) { return IsClipboardFormatAvailable(Format); }
Integer TClipboard::FormatCount() { return CountClipboardFormats(); }

Word TClipboard::Formats(Integer Index) {
  const auto Fs = AvailableFormats();
  if (Index < 0 || Index >= static_cast<Integer>(Fs.size()))
    throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return Fs[static_cast<size_t>(Index)];
}

// Reads Qt's text directly, so no handle is created or listed.
std::string TClipboard::AsText() {
  const QMimeData* Md = QtClipboard()->mimeData();
  return Md && Md->hasText() ? Md->text().toStdString() : std::string();
}

std::string TClipboard::GetTextBuf() { return AsText(); }

void TClipboard::SetAsText(const std::string& Value) {
  Open();
  Adding();
  // The size includes the closing zero. SetClipboardData takes over the new block.
  SetClipboardData(CF_TEXT, BlockOf(Value.c_str(), Value.size() + 1));
  Close();
}

HANDLE TClipboard::GetAsHandle(Word Format) {
  HANDLE H = GetClipboardData(Format);
  if (!H) return nullptr;
  // The caller's own copy, independent of the clipboard's.
  auto& V = Handed();
  // Taking the handle off the list stops FreeHanded from releasing it, so freeing it becomes the
  // caller's job.
  V.erase(std::remove_if(V.begin(), V.end(), [&](const THanded& E) { return E.Handle == H; }), V.end());
  return H;
}

void TClipboard::SetAsHandle(Word Format, HANDLE Value) {
  Open();
  Adding();
  SetClipboardData(Format, Value);
  Close();
}

// Gives the bytes stored under the format's MIME type as they are, without the conversions
// GetClipboardData makes.
std::vector<Byte> TClipboard::GetBuffer(Word Format) {
  const QMimeData* Md = QtClipboard()->mimeData();
  if (!Md || !Md->hasFormat(MimeOf(Format))) return {};
  const QByteArray B = Md->data(MimeOf(Format));
  return std::vector<Byte>(reinterpret_cast<const Byte*>(B.constData()), reinterpret_cast<const Byte*>(B.constData()) + B.size());
}

void TClipboard::SetBuffer(Word Format, const void* Buffer, size_t Size) {
  HGLOBAL H = BlockOf(Buffer, Size);
  // Thrown before the clipboard is opened, so its present contents survive. The limit is MaxBlock.
  if (!H) throw EOutOfMemory("Clipboard data of " + std::to_string(Size) + " bytes is too large");
  SetAsHandle(Format, H);
}

void TClipboard::Assign(TPersistent* Source) {
  TGraphic* G = nullptr;
  if (auto* P = dynamic_cast<TPicture*>(Source)) G = P->Graphic();
  else G = dynamic_cast<TGraphic*>(Source);
  // Reached for sources that are not pictures and for a TPicture that holds no graphic.
  if (!G) {
    TPersistent::Assign(Source);
    return;
  }
  TPicture Pic;
  Pic.SetGraphic(G);
  Word Format = 0;
  NativeUInt Data = 0;
  HPALETTE Palette = nullptr;
  // Pictures of other kinds go out as bitmaps.
  if (!dynamic_cast<TBitmap*>(G) && !dynamic_cast<TMetafile*>(G)) {
    TBitmap B;
    B.SetSize(G->Width(), G->Height());
    // Drawn at its own size into a bitmap, which then takes the place of the original graphic in
    // Pic.
    B.Canvas()->Draw(0, 0, G);
    Pic.SetGraphic(&B);
  }
  Pic.SaveToClipboardFormat(Format, Data, Palette);
  // A Format still at 0 means that Pic had nothing to give. Otherwise Data is a new handle that
  // SetAsHandle consumes.
  if (!Format) throw EInvalidGraphic("Cannot copy an empty picture to the clipboard");
  SetAsHandle(Format, reinterpret_cast<HANDLE>(Data));
}

void TClipboard::AssignTo(TPersistent* Dest) {
  auto* P = dynamic_cast<TPicture*>(Dest);
  auto* B = dynamic_cast<TBitmap*>(Dest);
  auto* M = dynamic_cast<TMetafile*>(Dest);
  if (!P && !B && !M) {
    TPersistent::AssignTo(Dest);
    return;
  }
  TPicture Pic;
  // A metafile target takes the metafile whenever there is one, a TPicture takes it only if no
  // bitmap is offered, and a TBitmap always asks for CF_BITMAP.
  const Word Format = (M || (P && !HasFormat(CF_BITMAP))) && HasFormat(CF_ENHMETAFILE) ? CF_ENHMETAFILE : CF_BITMAP;
  HANDLE H = GetClipboardData(Format);
  if (!H) throw EInvalidGraphic("Unsupported clipboard format");
  Pic.LoadFromClipboardFormat(Format, reinterpret_cast<NativeUInt>(H), nullptr);
  if (P) P->Assign(&Pic);
  else if (B) B->Assign(Pic.Graphic());
  else M->Assign(Pic.Graphic());
}

namespace {
Word ComponentFormat() {
  static const Word F = RegisterClipboardFormat("Survey Component");
  return F;
}
}  // namespace

// The component is streamed into memory and its bytes go out under the private format that
// GetComponent reads back.
void TClipboard::SetComponent(TComponent* Component) {
  TMemoryStream S;
  WriteComponent(&S, Component);
  SetBuffer(ComponentFormat(), S.Memory(), static_cast<size_t>(S.Size()));
}

TComponent* TClipboard::GetComponent(TComponent* Owner, TComponent* Parent) {
  const std::vector<Byte> B = GetBuffer(ComponentFormat());
  if (B.empty()) return nullptr;
  TMemoryStream S;
  S.WriteBuffer(B.data(), static_cast<Int64>(B.size()));
  // Writing leaves the position at the end, so it must go back to the start before reading.
  S.SetPosition(0);
  TComponent* C = ReadComponent(&S, nullptr);
  // Null is allowed for Owner and Parent. With no Owner, nothing here takes charge of the new
  // component, so the caller has to.
  if (Owner) Owner->InsertComponent(C);
  if (Parent && C->HasParent()) C->SetParentComponent(Parent);
  return C;
}

// Goes through a drop block and back, so the names come out as local paths in UTF-8. The handle
// stays on the Handed list and is not freed here.
std::vector<std::string> TClipboard::Files() {
  std::vector<std::string> Result;
  HANDLE H = GetClipboardData(CF_HDROP);
  if (!H) return Result;
  std::string Name;
  const Cardinal N = DragQueryFile(static_cast<HDROP>(H), 0xFFFFFFFF, Name);
  for (Cardinal I = 0; I < N; ++I) {
    DragQueryFile(static_cast<HDROP>(H), I, Name);
    Result.push_back(Name);
  }
  return Result;
}

void TClipboard::SetFiles(const std::vector<std::string>& Files) { SetAsHandle(CF_HDROP, MakeDropFiles(Files)); }

std::string TClipboard::AsRichText() {
  const std::vector<Byte> B = GetBuffer(CF_RTF());
  return std::string(B.begin(), B.end());
}

// Written without a closing zero, so AsRichText gets back exactly these bytes.
void TClipboard::SetAsRichText(const std::string& Value) { SetBuffer(CF_RTF(), Value.data(), Value.size()); }

namespace {
std::unique_ptr<TClipboard>& TheClipboard() {
  static std::unique_ptr<TClipboard> C;
  return C;
}
}  // namespace

TClipboard* Clipboard() {
  auto& C = TheClipboard();
  // Created on first use, and again after SetClipboard(nullptr).
  if (!C) C = std::make_unique<TClipboard>();
  return C.get();
}

TClipboard* SetClipboard(TClipboard* NewClipboard) {
  auto& C = TheClipboard();
  // Released, not reset, so the old object survives and passes to the caller, who has to delete
  // it; it may be null. The new one is owned here from now on.
  TClipboard* Old = C.release();
  C.reset(NewClipboard);
  return Old;
}

// --- TClipboardStream -----------------------------------------------------------------------

TClipboardStream::TClipboardStream(HGLOBAL Handle) {
  // Without a handle the stream starts empty and allocates its own block at the first write.
  if (!Handle) return;
  void* Memory = GlobalLock(Handle);
  if (!Memory) throw EStreamError("the clipboard block cannot be read");
  FHandle = Handle;
  // Marks a block that belongs to someone else: it cannot grow, and the destructor unlocks it
  // without freeing it.
  FReceived = true;
  FCapacity = FUsed = static_cast<Int64>(GlobalSize(Handle));
  SetPointer(Memory, FUsed);
}

TClipboardStream::~TClipboardStream() {
  if (!FHandle) return;
  // Undoes the one lock the stream holds for as long as FHandle is set.
  GlobalUnlock(FHandle);
  if (!FReceived) GlobalFree(FHandle);
}

void TClipboardStream::ResizeBuffer(Int64 NewCapacity) {
  if (FReceived) {
    // Writing within the received block is allowed; only growth past its size is refused.
    if (NewCapacity > FCapacity)
      throw EStreamError("cannot write past the end of the clipboard block of " + std::to_string(FCapacity) +
                         " bytes");
    return;
  }
  if (NewCapacity <= FCapacity) return;
  // Grows by at least a quarter, in steps of 8 KiB.
  Int64 Want = std::max(NewCapacity, FCapacity + FCapacity / 4);
  // Rounds up to a multiple of 8192. A first write of 10 bytes takes 8192; going from 8192 to 8193
  // wants 10240 and gets 16384.
  Want = (Want + 0x1FFF) & ~Int64(0x1FFF);
  HGLOBAL Block = nullptr;
  if (FHandle) {
    GlobalUnlock(FHandle);
    Block = GlobalReAlloc(FHandle, static_cast<size_t>(Want), GMEM_MOVEABLE);
  } else {
    Block = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(Want));
  }
  if (!Block) {
    // The old block is still there after a failed resize, so its lock is taken again before the
    // throw.
    if (FHandle) GlobalLock(FHandle);
    throw EStreamError("out of memory for a clipboard block of " + std::to_string(Want) + " bytes");
  }
  FHandle = Block;
  FCapacity = Want;
  // The bytes may have moved, so the stream takes the new address along with its lock.
  SetPointer(GlobalLock(FHandle), FUsed);
}

Int64 TClipboardStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0 || FPosition < 0) return 0;
  const Int64 End = FPosition + Count;
  // Comes before any change to the stream, so a failed growth leaves position and contents as they
  // were.
  if (End > FUsed) ResizeBuffer(End);
  std::memcpy(static_cast<Byte*>(Memory()) + FPosition, Buffer, static_cast<size_t>(Count));
  if (End > FUsed) {
    FUsed = End;
    SetPointer(Memory(), FUsed);
  }
  FPosition = End;
  return Count;
}

// Shrinking keeps the capacity for later writes and pulls the position back to the new end. A
// received block can shrink this way but not exceed its original size.
void TClipboardStream::SetSize(Int64 NewSize) {
  if (NewSize < 0) NewSize = 0;
  if (NewSize > FUsed) ResizeBuffer(NewSize);
  FUsed = NewSize;
  SetPointer(Memory(), FUsed);
  if (FPosition > FUsed) FPosition = FUsed;
}

// Ends the stream's ownership: the caller gets an unlocked block and must free it or pass it to
// the clipboard. Null comes back for a received block or when nothing was allocated.
HGLOBAL TClipboardStream::DetachGlobalHandle() {
  if (FReceived || !FHandle) return nullptr;
  HGLOBAL Handle = FHandle;
  GlobalUnlock(Handle);
  // The clipboard receives the bytes written, not the spare capacity.
  if (FUsed > 0 && FUsed < FCapacity) {
    // After 10 bytes written, the 8192 byte block is cut to 10. If the cut fails, the full block
    // is handed over instead.
    if (HGLOBAL Fitted = GlobalReAlloc(Handle, static_cast<size_t>(FUsed), GMEM_MOVEABLE)) Handle = Fitted;
  }
  // With the handle gone the destructor has nothing to free, and with capacity 0 the next write
  // allocates a new block.
  FHandle = nullptr;
  FCapacity = FUsed = 0;
  FPosition = 0;
  SetPointer(nullptr, 0);
  return Handle;
}
