#pragma once
// Enhanced metafiles: a recording device context whose calls become
// enhanced-metafile records, the handle that holds a finished metafile, and
// playback of one onto any device context, scaled into a rectangle.
//
// Sizes: the frame is in 0.01 mm; the bounds and the reference device's size
// are in its pixels. Logical coordinates are kept as they were drawn, so a
// drawing in a 1,000,000-unit space records and replays exactly.
#include "platform/graphics/EmfRecords.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/Graphics.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TEnhMetaFileTag;
using HENHMETAFILE = TEnhMetaFileTag*;

struct ENHMETAHEADER {
  Cardinal iType = emf::EMR_HEADER;
  Cardinal nSize = emf::HeaderSize;
  TRect rclBounds;  // device units of the reference device, inclusive
  TRect rclFrame;   // 0.01 mm, the picture's extent
  Cardinal dSignature = emf::ENHMETA_SIGNATURE;
  Cardinal nVersion = emf::ENHMETA_VERSION;
  Cardinal nBytes = 0;    // size of the whole metafile
  Cardinal nRecords = 0;  // header and end-of-file record included
  Word nHandles = 1;      // object table size, slot 0 reserved
  Word sReserved = 0;
  Cardinal nDescription = 0;  // UTF-16 units, terminators included
  Cardinal offDescription = 0;
  Cardinal nPalEntries = 0;
  SIZE szlDevice;        // reference device in pixels
  SIZE szlMillimeters;   // reference device in millimetres
  Cardinal cbPixelFormat = 0, offPixelFormat = 0, bOpenGL = 0;
  SIZE szlMicrometers;   // reference device in micrometres (0 when the file has none)
};

// A DC that records into a new metafile. Ref is the reference device (null:
// the screen); Frame the picture's extent in 0.01 mm (null: the bounds of
// what is drawn); FileName, when not empty, receives the file on closing.
HDC CreateEnhMetaFile(HDC Ref, std::string_view FileName, const TRect* Frame,
                      std::string_view Description = {});
// Ends the recording, frees the DC and answers the metafile (null for a DC
// that does not record, or when the file cannot be written).
HENHMETAFILE CloseEnhMetaFile(HDC Dc);

// Plays the records onto Dc, the picture's frame stretched over Rect
// (logical units of Dc). The DC's state is left as it was.
bool PlayEnhMetaFile(HDC Dc, HENHMETAFILE MetaFile, const TRect& Rect);
// Asked on the calling thread while a metafile plays, every 256 KB of
// records and between the bands of rows of a large polygon fill, with the
// share played so far (percent of the file's bytes): true stops the playing.
using TPlayStop = std::function<bool(Integer Percent)>;
// The same, asking Stop as it goes: false when Stop answered true (what
// was played stays on Dc) or nothing could be played.
bool PlayEnhMetaFile(HDC Dc, HENHMETAFILE MetaFile, const TRect& Rect, const TPlayStop& Stop);
// Plays the records so that the pixels From of the recording (its
// reference device's: the first and the last a picture was recorded on)
// land on the pixels To of Dc, those corners included; asks Stop as above.
// A picture recorded from its first pixel to its last plays so from To's
// first pixel to its last, whatever its frame's rounding to whole pixels.
bool PlayEnhMetaFileSpan(HDC Dc, HENHMETAFILE MetaFile, const TRect& From, const TRect& To, const TPlayStop& Stop);

// A line a program draws its own way when a metafile is played: a comment
// record (GdiComment) whose data starts with the program's four-byte Tag,
// right before the line's polyline record, hands the comment's bytes after
// the tag and the polyline's points (logical units; Dc's transform is the
// metafile's there) to Draw, which draws the line on Dc and answers true,
// or answers false to have the polyline drawn as recorded. A polygon or
// poly-polygon record right after such a comment goes to Draw the same way
// (a poly-polygon's figures' points one after another), a fill the program
// draws its own way, and so does a poly-polyline whose figures are all of
// two points (pieces: their points in pairs). A player that does not know the tag (another program's) draws the record.
// Played into another recording, Draw draws into that recording (its
// transform there is the new metafile's, at the new metafile's size) and the
// comment is not passed on: a metafile that leaves the program holds the
// drawing itself, not a comment only this process honours.
// Only the metafiles this process recorded (closed from its own recording
// DC, or copied from such a handle) have their comments handed to Draw, and
// only for a record that can show on Dc: a metafile read from bytes or a
// file, even one this program saved, draws every record as recorded.
using TCommentedLineDrawer =
    std::function<bool(HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count)>;
// The drawer of Tag's lines from now on (a tag's first drawer stays).
void RegisterCommentedLineDrawer(Cardinal Tag, TCommentedLineDrawer Draw);
// A text a program draws its own way, as such a line: a comment with its
// Tag right before a text record (ExtTextOut without a box) hands the
// comment's bytes after the tag, the record's reference point (logical
// units), characters and advances (null when it has none) to Draw, whose
// Dc has the record's font selected; Draw answers false to have the text
// drawn as recorded.
using TCommentedTextDrawer = std::function<bool(HDC Dc, const Byte* Data, size_t Size, const TPoint& Reference,
                                                std::u16string_view Text, const Integer* Advances)>;
void RegisterCommentedTextDrawer(Cardinal Tag, TCommentedTextDrawer Draw);

// Whether Dc records a metafile (CreateEnhMetaFile's DC).
bool IsMetafileDC(HDC Dc);

// Copies the header into Header (Size bytes at most); answers the header's
// size, or 0 for an invalid handle.
Cardinal GetEnhMetaFileHeader(HENHMETAFILE MetaFile, Cardinal Size, ENHMETAHEADER* Header);
// The description text (application and picture name), UTF-8.
std::string GetEnhMetaFileDescription(HENHMETAFILE MetaFile);
// Copies the file image into Buffer; answers the bytes copied, or the size
// needed when Buffer is null.
Cardinal GetEnhMetaFileBits(HENHMETAFILE MetaFile, Cardinal Size, Byte* Buffer);
// A metafile from a file image; null when the bytes are not a valid metafile.
HENHMETAFILE SetEnhMetaFileBits(Cardinal Size, const Byte* Data);
// The same, raising EInvalidGraphic with the reason.
HENHMETAFILE ReadEnhMetaFileBits(const Byte* Data, size_t Size);
// A metafile read from a file; null when it cannot be read.
HENHMETAFILE GetEnhMetaFile(std::string_view FileName);
// A copy; with a file name the copy is also written there.
HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE MetaFile, std::string_view FileName);
bool DeleteEnhMetaFile(HENHMETAFILE MetaFile);

// The most bytes a recording may grow to: what the reader takes (2 GB). A
// recording that would pass it stops growing, and closing it fails.
// Answers the limit before; tests lower it.
size_t SetMetafileRecordingLimit(size_t Bytes);
size_t MetafileRecordingLimit();

// The metafile as a placeable 16-bit metafile (the 16-bit format with its
// 22-byte header), Inch logical units to the inch; what does not translate
// (world transforms, paths, pattern brushes) is left out.
std::vector<Byte> EnhMetaFileToPlaceableWmf(HENHMETAFILE MetaFile, Integer Inch = 0);

// --- The framework's metafile classes ----------------------------------------

class TMetafileCanvas;

// An enhanced metafile as a graphic. Its size is kept in 0.01 mm (MMWidth,
// MMHeight) and shown in pixels of the screen (Width, Height); a recording
// made at Width x Height pixels replays at that size exactly.
class TMetafile : public TGraphic {
  SURVEY_CLASS(TMetafile, TGraphic)
public:
  TMetafile();
  ~TMetafile() override;
  // From another metafile: a copy of its records and sizes; null clears.
  void Assign(TPersistent* Source) override;
  void Clear();
  bool Empty() const override { return FHandle == nullptr; }
  Integer Width() const override;
  Integer Height() const override;
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  Integer MMWidth() const { return FMMWidth; }
  Integer MMHeight() const { return FMMHeight; }
  void SetMMWidth(Integer Value);
  void SetMMHeight(Integer Value);
  // Saved as an enhanced metafile when true, as a placeable 16-bit
  // metafile when false.
  bool Enhanced() const { return FEnhanced; }
  void SetEnhanced(bool Value);
  // Units per inch of the placeable form (0: chosen from the picture).
  Integer Inch() const { return FInch; }
  void SetInch(Integer Value);
  std::string CreatedBy() const;
  std::string Description() const;
  // The metafile handle (owned); setting one adopts it and takes its size.
  HENHMETAFILE Handle() const { return FHandle; }
  void SetHandle(HENHMETAFILE Value);
  // Hands the handle to the caller; the metafile is empty afterwards.
  HENHMETAFILE ReleaseHandle();
  // Reads an enhanced metafile; raises EInvalidGraphic on anything else.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // A name ending in ".wmf" saves the placeable form whatever Enhanced says.
  void SaveToFile(const std::string& FileName) override;
  // CF_ENHMETAFILE: a metafile handle.
  void LoadFromClipboardFormat(Word Format, NativeUInt Data, HPALETTE Palette) override;
  void SaveToClipboardFormat(Word& Format, NativeUInt& Data, HPALETTE& Palette) override;

protected:
  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  // Into a bitmap: the picture drawn at its size over white.
  void AssignTo(TPersistent* Dest) override;

private:
  friend class TMetafileCanvas;
  std::vector<Byte> FileImage() const;
  HENHMETAFILE FHandle = nullptr;
  Integer FMMWidth = 0, FMMHeight = 0;
  bool FEnhanced = true;
  Integer FInch = 0;
};

// A canvas that records into a metafile; the metafile receives the picture
// when the canvas is freed. What the metafile held before is drawn first.
class TMetafileCanvas : public TCanvas {
  SURVEY_CLASS(TMetafileCanvas, TCanvas)
public:
  // ReferenceDevice null: the screen.
  TMetafileCanvas(TMetafile* Metafile, HDC ReferenceDevice);
  TMetafileCanvas(TMetafile* Metafile, HDC ReferenceDevice, const std::string& CreatedBy,
                  const std::string& Description);
  ~TMetafileCanvas() override;
  // Ends the recording and hands the picture to the metafile; raises when it
  // cannot be had (EInvalidGraphic: larger than a metafile holds; out of
  // memory), the metafile then empty. The destructor closes a canvas not
  // closed and cannot raise: callers close first and hear a failure.
  void Close();

private:
  TMetafile* FMetafile;
  HDC FDc = nullptr;
};
