#pragma once
// Private to platform/graphics: the codecs' pictures as DIB images, so that
// the picture classes need not see the codecs' own records.
#include "platform/graphics/GdiTypes.h"

#include <memory>
#include <string>
#include <vector>

struct TCodecPicture {
  std::shared_ptr<TDibImage> Image;  // 32 bits, straight alpha in the top byte
  bool HasAlpha = false;
  Integer BitDepth = 8;     // bits per sample (or index) of the source
  bool Indexed = false;     // the source had a colour table
  Cardinal XPixelsPerMetre = 0, YPixelsPerMetre = 0;
  std::string Incomplete;   // why only part was read ("<format> image: ..."); empty when whole
};

enum class TCodecFormat { Png, Gif, Jpeg, Tiff };

// Decoders raise EInvalidGraphic "<format> image: ..." on bad data and on
// pictures past MaxSide pixels a side or MaxPixels in all.
TCodecPicture DecodeCodecPicture(TCodecFormat Format, const Byte* Data, size_t Size, Integer MaxSide = 32767,
                                 Int64 MaxPixels = Int64(1) << 26);
// PNG colour types as the file names them: 2 RGB, 3 indexed, 6 RGBA.
std::vector<Byte> EncodePngPicture(const TDibImage& Image, bool Alpha, Integer ColorType, Integer BitDepth,
                                   Cardinal XPixelsPerMetre, Cardinal YPixelsPerMetre);
std::vector<Byte> EncodeGifPicture(const TDibImage& Image, bool Alpha);
// Which codec a file image starts like, if any.
bool LooksLike(TCodecFormat Format, const Byte* Data, size_t Size);
