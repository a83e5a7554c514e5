/*
 * Turns GIF bytes held in memory into a 32-bit picture and turns such a picture back into a GIF,
 * with giflib calling back into small read and write functions. Decoding and counting share one
 * record walk: a record type is read, then its extension or image data has to be consumed in full
 * before the next type can be read. Decoding draws only the requested frame over the background,
 * and earlier frames are passed over without being composited. Encoding first reduces the pixels
 * to table indexes, then writes screen, optional transparency, image and trailer in that order.
 * Failures reported by giflib become EInvalidGraphic, while small owner structs release its
 * handles when an exception unwinds.
 */
#include "platform/graphics/codecs/GifCodec.h"

#include "platform/classes/ByteReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// giflib pulls the bytes; a short read at the end is its "file truncated".
int ReadFromMemory(GifFileType* Gif, GifByteType* Out, int Count) {
  auto* Source = static_cast<TByteReader*>(Gif->UserData);
  if (Count <= 0) return 0;
  return int(Source->ReadUpTo(Out, size_t(Count)));
}

std::string GifErrorText(int Code) {
  switch (Code) {
    case D_GIF_ERR_READ_FAILED: return "file truncated";
    case D_GIF_ERR_NOT_GIF_FILE: return "the data is not a GIF file";
    case D_GIF_ERR_NO_SCRN_DSCR: return "no screen descriptor";
    case D_GIF_ERR_NO_IMAG_DSCR: return "no image descriptor";
    case D_GIF_ERR_WRONG_RECORD: return "unknown record type";
    case D_GIF_ERR_DATA_TOO_BIG: return "more pixel data than the frame holds";
    case D_GIF_ERR_NOT_ENOUGH_MEM: return "out of memory";
    case D_GIF_ERR_IMAGE_DEFECT: return "corrupt compressed pixel data";
    case D_GIF_ERR_EOF_TOO_SOON: return "pixel data ends before the frame";
    // GifErrorString gives null for a code it does not know, so the number itself is then
    // reported.
    default: {
      const char* Text = GifErrorString(Code);
      return Text ? Text : "error " + std::to_string(Code);
    }
  }
}

[[noreturn]] void Fail(const std::string& What) { throw EInvalidGraphic("GIF image: " + What); }

// The text is built from Gif->Error before the throw, because unwinding closes the handle and
// frees it.
[[noreturn]] void FailGif(GifFileType* Gif) { Fail(GifErrorText(Gif->Error)); }

// Owns the decoding handle together with the byte source it reads from. giflib keeps the address
// of Source as its user data, so a copied reader would point into the other object and close the
// same handle twice; copying is therefore deleted.
struct TGifReader {
  GifFileType* Gif = nullptr;
  TByteReader Source;
  TGifReader(const Byte* Data, size_t Size) : Source(Data, Size, "GIF image", RaiseInvalidGraphic) {
    if (!IsGif(Data, Size)) Fail("the data is not a GIF file");
    int Error = 0;
    Gif = DGifOpen(&Source, ReadFromMemory, &Error);
    if (!Gif) Fail(GifErrorText(Error));
  }
  // Runs only after the constructor has finished, so Gif is not null here.
  ~TGifReader() { DGifCloseFile(Gif, nullptr); }
  TGifReader(const TGifReader&) = delete;
  TGifReader& operator=(const TGifReader&) = delete;
};

// Passes over an extension's sub-blocks; returns the transparent entry of a
// graphic control extension, -1 for none, or -2 for any other extension.
int ReadExtension(GifFileType* Gif) {
  int Code = 0;
  GifByteType* Block = nullptr;
  if (DGifGetExtension(Gif, &Code, &Block) == GIF_ERROR) FailGif(Gif);
  int Result = -2;
  // Block[0] is the sub-block's length and the payload starts at Block + 1. A control block
  // shorter than four bytes leaves the result at -2, so the caller keeps the transparency it
  // already had.
  if (Code == GRAPHICS_EXT_FUNC_CODE && Block && Block[0] >= 4) {
    GraphicsControlBlock Control{};
    if (DGifExtensionToGCB(4, Block + 1, &Control) == GIF_OK) Result = Control.TransparentColor;
  }
  // Block becomes null at the terminating sub-block. Stopping earlier would make the next record
  // read start inside this extension.
  while (Block)
    if (DGifGetExtensionNext(Gif, &Block) == GIF_ERROR) FailGif(Gif);
  return Result;
}

// Passes over one image's compressed blocks without decompressing them. A cut file is noticed
// here, but corrupt pixel codes in a skipped frame are not.
void SkipImageData(GifFileType* Gif) {
  int CodeSize = 0;
  GifByteType* Block = nullptr;
  if (DGifGetCode(Gif, &CodeSize, &Block) == GIF_ERROR) FailGif(Gif);
  while (Block)
    if (DGifGetCodeNext(Gif, &Block) == GIF_ERROR) FailGif(Gif);
}

// Packs the colour as 0xAARRGGBB with full alpha: red 255, green 128, blue 0 gives 0xFFFF8000.
uint32_t Opaque(const GifColorType& C) {
  return 0xFF000000u | uint32_t(C.Red) << 16 | uint32_t(C.Green) << 8 | uint32_t(C.Blue);
}

// The order in which an interlaced frame stores its rows.
std::vector<Integer> RowOrder(Integer Height, bool Interlaced) {
  std::vector<Integer> Order;
  Order.reserve(size_t(Height));
  if (!Interlaced) {
    for (Integer Y = 0; Y < Height; ++Y) Order.push_back(Y);
    return Order;
  }
  // Four passes cover each row once. For a height of 10 they give 0, 8, then 4, then 2, 6, then 1,
  // 3, 5, 7, 9.
  static const Integer Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
  for (int Pass = 0; Pass < 4; ++Pass)
    for (Integer Y = Start[Pass]; Y < Height; Y += Step[Pass]) Order.push_back(Y);
  return Order;
}

}  // namespace

bool IsGif(const Byte* Data, size_t Size) {
  return Data && Size >= 6 &&
         (std::memcmp(Data, "GIF87a", 6) == 0 || std::memcmp(Data, "GIF89a", 6) == 0);
}

TRawImage DecodeGif(const std::vector<Byte>& Data, Integer FrameIndex,
                    const TRawImageLimits& Limits) {
  return DecodeGif(Data.data(), Data.size(), FrameIndex, Limits);
}

TRawImage DecodeGif(const Byte* Data, size_t Size, Integer FrameIndex,
                    const TRawImageLimits& Limits) {
  // A negative index is the caller's mistake, so it raises ERangeError before the data is looked
  // at.
  if (FrameIndex < 0) throw ERangeError("GIF frame " + std::to_string(FrameIndex) + " below 0");
  TGifReader Reader(Data, Size);
  GifFileType* Gif = Reader.Gif;

  // Walk the records to the frame; a graphic control extension applies to the
  // next frame only. Every step consumes input, so the walk ends with the data.
  Integer Frame = 0;
  int Transparent = -1;
  for (;;) {
    GifRecordType Record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(Gif, &Record) == GIF_ERROR) FailGif(Gif);
    // At the trailer Frame equals the number of frames passed: index 3 in a file of two reports
    // that the file holds 2.
    if (Record == TERMINATE_RECORD_TYPE) {
      if (Frame == 0) Fail("the file holds no picture");
      Fail("frame " + std::to_string(FrameIndex) + " requested, the file holds " +
           std::to_string(Frame));
    }
    if (Record == EXTENSION_RECORD_TYPE) {
      const int Result = ReadExtension(Gif);
      if (Result != -2) Transparent = Result;
      continue;
    }
    if (Record != IMAGE_DESC_RECORD_TYPE) Fail("unknown record type");
    if (DGifGetImageDesc(Gif) == GIF_ERROR) FailGif(Gif);
    // Leaves the walk with the descriptor read and the pixel data still unread, which is where
    // DGifGetLine has to start.
    if (Frame == FrameIndex) break;
    SkipImageData(Gif);
    ++Frame;
    Transparent = -1;
  }

  const GifImageDesc& Desc = Gif->Image;
  const Integer Left = Desc.Left, Top = Desc.Top, FrameW = Desc.Width, FrameH = Desc.Height;
  Integer ScreenW = Gif->SWidth, ScreenH = Gif->SHeight;
  if (ScreenW <= 0 || ScreenH <= 0) {  // no screen given: the frame's extent
    ScreenW = Left + FrameW;
    ScreenH = Top + FrameH;
  }
  // Both sizes are checked before anything is allocated from them. The frame needs its own check
  // because it may be larger than the screen, and the line buffer takes its width.
  CheckRawImageSize(ScreenW, ScreenH, Limits, "GIF");
  if (FrameW > 0 && FrameH > 0) CheckRawImageSize(FrameW, FrameH, Limits, "GIF");
  // A frame's own colour table takes precedence over the global one.
  const ColorMapObject* Map = Desc.ColorMap ? Desc.ColorMap : Gif->SColorMap;
  if (!Map || !Map->Colors || Map->ColorCount <= 0) Fail("the frame has no colour table");
  const int Count = Map->ColorCount;
  // An entry beyond the table matches no colour, so it counts as none; this also keeps the Palette
  // access below in range.
  if (Transparent >= Count) Transparent = -1;

  TRawImage Image;
  uint32_t Background = 0;
  const ColorMapObject* Global = Gif->SColorMap;
  if (Global && Global->Colors && Gif->SBackGroundColor >= 0 &&
      Gif->SBackGroundColor < Global->ColorCount && Gif->SBackGroundColor != Transparent)
    Background = Opaque(Global->Colors[Gif->SBackGroundColor]);
  Image.Pixels.assign(size_t(ScreenW) * size_t(ScreenH), Background);
  Image.Width = ScreenW;
  Image.Height = ScreenH;

  if (FrameW > 0 && FrameH > 0) {
    uint32_t Colours[256];
    // A pixel index is one byte, so filling all 256 entries lets the drawing loop look up colours
    // without a range check.
    for (int I = 0; I < 256; ++I)
      Colours[I] = I < Count ? Opaque(Map->Colors[I]) : 0xFF000000u;  // out of table: black
    if (Transparent >= 0) Colours[Transparent] &= 0x00FFFFFFu;
    std::vector<GifPixelType> Line(static_cast<size_t>(FrameW));
    // Rows arrive in stored order and Y is where each belongs. A row below the screen must still
    // be read, since the decompressor cannot jump ahead.
    for (Integer Y : RowOrder(FrameH, Desc.Interlace)) {
      if (DGifGetLine(Gif, Line.data(), FrameW) == GIF_ERROR) FailGif(Gif);
      const Int64 ScreenY = Int64(Top) + Y;
      if (ScreenY >= ScreenH) continue;
      uint32_t* Row = Image.Pixels.data() + size_t(ScreenY) * size_t(ScreenW);
      // The part of the row that lies on the screen: width 100, Left 80 and a frame width of 50
      // leave 20 pixels, while Left 120 gives -20, clamped to 0. Transparent pixels are written
      // too, so they replace an opaque background with alpha 0.
      const Int64 Visible = std::clamp<Int64>(Int64(ScreenW) - Left, 0, FrameW);
      for (Int64 X = 0; X < Visible; ++X) Row[Left + X] = Colours[Line[size_t(X)]];
    }
  } else {
    // A frame without area draws nothing, but its data is still read so that a truncated file
    // raises.
    SkipImageData(Gif);
  }

  for (int I = 0; I < Count; ++I) Image.Palette.push_back(Opaque(Map->Colors[I]));
  if (Transparent >= 0) Image.Palette[size_t(Transparent)] &= 0x00FFFFFFu;
  Image.TransparentIndex = Transparent;
  Image.BitDepth = Map->BitsPerPixel;
  // Judged by the finished pixels: a transparent entry that no pixel uses does not count, while an
  // uncovered transparent background does.
  Image.HasAlpha = std::any_of(Image.Pixels.begin(), Image.Pixels.end(),
                               [](uint32_t P) { return (P >> 24) != 0xFF; });
  return Image;
}

Integer GifFrameCount(const Byte* Data, size_t Size) {
  // Built outside the try block, so data that is not a GIF raises instead of counting as 0 frames.
  TGifReader Reader(Data, Size);
  Integer Count = 0;
  try {
    for (;;) {
      GifRecordType Record = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(Reader.Gif, &Record) == GIF_ERROR) break;
      if (Record == TERMINATE_RECORD_TYPE) break;
      if (Record == EXTENSION_RECORD_TYPE) {
        ReadExtension(Reader.Gif);
      } else if (Record == IMAGE_DESC_RECORD_TYPE) {
        if (DGifGetImageDesc(Reader.Gif) == GIF_ERROR) break;
        SkipImageData(Reader.Gif);
        // Counted only once the image data has been passed, so a frame cut short is left out.
        ++Count;
      } else {
        break;
      }
    }
  } catch (const EInvalidGraphic&) {
    // Damage after the last whole frame ends the count; it is what a viewer can show.
  }
  return Count;
}

// ---- Encoding ----

namespace {

// Appends to the vector given to EGifOpen; returning fewer bytes than Count tells giflib that the
// write failed.
int WriteToMemory(GifFileType* Gif, const GifByteType* Data, int Count) {
  auto* Out = static_cast<std::vector<Byte>*>(Gif->UserData);
  if (Count <= 0) return 0;
  try {
    Out->insert(Out->end(), Data, Data + Count);
  } catch (...) {
    return 0;  // giflib reports the write as failed; no exception crosses it
  }
  return Count;
}

// Releases the handle and colour map when encoding fails midway. After a normal close EncodeGif
// sets Gif to null, which prevents a second close.
struct TGifWriter {
  GifFileType* Gif = nullptr;
  ColorMapObject* Map = nullptr;
  ~TGifWriter() {
    if (Gif) EGifCloseFile(Gif, nullptr);
    GifFreeMapObject(Map);
  }
};

}  // namespace

std::vector<Byte> EncodeGif(const TRawImage& Image) {
  if (Image.Empty()) Fail("cannot write an empty picture");
  if (Image.Width > 65535 || Image.Height > 65535)
    Fail(std::to_string(Image.Width) + " x " + std::to_string(Image.Height) +
         " pixels exceed the format's 65535 per side");
  if (Image.Pixels.size() != size_t(Image.Width) * size_t(Image.Height))
    Fail(std::to_string(Image.Pixels.size()) + " pixels do not make " +
         std::to_string(Image.Width) + " x " + std::to_string(Image.Height));

  // GIF has only all-or-nothing transparency, in a single entry.
  std::vector<uint32_t> Pixels(Image.Pixels.size());
  // Fully transparent pixels collapse to 0 and the rest become opaque: 0x00FF0000 gives 0,
  // 0x80FF0000 gives 0xFFFF0000. No opaque colour can then equal the transparent one.
  for (size_t I = 0; I < Pixels.size(); ++I)
    Pixels[I] = (Image.Pixels[I] >> 24) == 0 ? 0u : (Image.Pixels[I] | 0xFF000000u);
  // The picture's own palette gets the same treatment, so its entries can match the converted
  // pixels.
  std::vector<uint32_t> Preferred = Image.Palette;
  for (auto& C : Preferred) C = (C >> 24) == 0 ? 0u : (C | 0xFF000000u);
  std::vector<uint32_t> Palette;
  std::vector<Byte> Indexes;
  if (!IndexColours(Pixels, Preferred, Palette, Indexes))
    Fail("the picture has more than 256 colours; a colour table holds 256");

  // Table sizes are powers of two: 5 colours need 3 bits and a table of 8, whose spare entries
  // stay black. A single colour would give 0 bits, so 1 is the least.
  const int Bits = std::max(1, GifBitSize(int(Palette.size())));
  GifColorType Colours[256] = {};
  int TransparentEntry = -1;
  for (size_t I = 0; I < Palette.size(); ++I) {
    Colours[I] = GifColorType{Byte(Palette[I] >> 16), Byte(Palette[I] >> 8), Byte(Palette[I])};
    if (Palette[I] == 0 && TransparentEntry < 0) TransparentEntry = int(I);
  }

  // Declared before Writer so that it is destroyed after it: closing the handle during unwinding
  // may still write into this vector.
  std::vector<Byte> Out;
  TGifWriter Writer;
  int Error = 0;
  Writer.Gif = EGifOpen(&Out, WriteToMemory, &Error);
  if (!Writer.Gif) Fail(GifErrorString(Error) ? GifErrorString(Error) : "cannot start writing");
  GifFileType* Gif = Writer.Gif;
  Writer.Map = GifMakeMapObject(1 << Bits, Colours);
  if (!Writer.Map) Fail("out of memory");
  // Must precede the screen descriptor, since that call writes the version stamp; the transparency
  // extension belongs to GIF89a.
  EGifSetGifVersion(Gif, true);
  if (EGifPutScreenDesc(Gif, Image.Width, Image.Height, Bits, 0, Writer.Map) == GIF_ERROR)
    FailGif(Gif);
  // Written ahead of the image descriptor because a control extension applies to the image that
  // follows it.
  if (TransparentEntry >= 0) {
    GraphicsControlBlock Control{DISPOSAL_UNSPECIFIED, false, 0, TransparentEntry};
    GifByteType Extension[4];
    EGifGCBToExtension(&Control, Extension);
    if (EGifPutExtension(Gif, GRAPHICS_EXT_FUNC_CODE, 4, Extension) == GIF_ERROR) FailGif(Gif);
  }
  if (EGifPutImageDesc(Gif, 0, 0, Image.Width, Image.Height, false, nullptr) == GIF_ERROR)
    FailGif(Gif);
  for (Integer Y = 0; Y < Image.Height; ++Y)
    if (EGifPutLine(Gif, Indexes.data() + size_t(Y) * size_t(Image.Width), Image.Width) ==
        GIF_ERROR)
      FailGif(Gif);
  // Closed here and not left to the destructor, because closing writes the trailer and a failure
  // then has to reach the caller. The handle is gone afterwards, so the code comes back through
  // CloseError.
  int CloseError = 0;
  const int Closed = EGifCloseFile(Gif, &CloseError);
  Writer.Gif = nullptr;  // closed (and freed) either way
  if (Closed == GIF_ERROR) Fail(GifErrorString(CloseError) ? GifErrorString(CloseError) : "write failed");
  return Out;
}
