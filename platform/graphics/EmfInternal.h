#pragma once
// Private to platform/graphics: what the metafile writer, reader and player
// share behind the handle-level API of Metafile.h.
#include "platform/graphics/EmfRecords.h"
#include "platform/graphics/Metafile.h"

#include <memory>
#include <string>
#include <vector>

struct TEmfRecordRef {
  Cardinal Offset = 0, Type = 0, Size = 0;
};

// A finished, validated metafile: its file image and where each record lies.
struct TEnhMetaFileTag {
  emf::TByteBuffer Bytes;
  ENHMETAHEADER Header;
  std::u16string Description;
  std::vector<TEmfRecordRef> Records;  // header and end-of-file included
  // Recorded by this process (closed from its own recording DC, or a copy
  // of such a handle): only then are the comments of the program's
  // registered drawers honoured. Bytes read from a file or handed in, even
  // a recording saved and read again, play those comments as plain ones.
  bool OwnRecording = false;
};

namespace emf {

// Reads and checks a file image: the header, every record's size and type,
// and the contents of every record the player understands. Raises
// EInvalidGraphic naming the offset and what is wrong. Validate false skips
// decoding the records' contents (for the images the writer made).
std::unique_ptr<TEnhMetaFileTag> Parse(TByteBuffer Bytes, bool Validate = true);

// Plays the records onto Dc (null: only decodes them, raising on the first
// malformed one); false when Stop answered true.
bool Play(HDC Dc, const TEnhMetaFileTag& MetaFile, const TRect& Rect, const TPlayStop& Stop = {});
// The same, the records' reference pixels From (first and last) onto Dc's
// pixels To.
bool PlaySpan(HDC Dc, const TEnhMetaFileTag& MetaFile, const TRect& From, const TRect& To, const TPlayStop& Stop);

// The handle table of live metafiles.
HENHMETAFILE AddMetaFile(std::unique_ptr<TEnhMetaFileTag> MetaFile);
TEnhMetaFileTag* LookupMetaFile(HENHMETAFILE MetaFile);

// Pixels of the reference device per 0.01 mm, from a header (micrometres
// when the header has them, else millimetres).
double FramePixelsX(const ENHMETAHEADER& Header);
double FramePixelsY(const ENHMETAHEADER& Header);

// The picture's size in 0.01 mm: its frame, or the extent of its bounds
// when the frame is empty; within 0..2^31-1.
TSize PictureSizeMM(const ENHMETAHEADER& Header);

// The recorder behind a metafile DC.
class TEmfWriter;
TEmfWriter* WriterOf(HDC Dc);

}  // namespace emf
