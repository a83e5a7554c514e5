#pragma once
// PNG through libpng: decoding from bytes in memory into a TRawImage and
// encoding a TRawImage into bytes.
#include "platform/graphics/codecs/RawImage.h"

#include <cstddef>
#include <vector>

// True when Data starts with the eight-byte PNG signature.
bool IsPng(const Byte* Data, size_t Size);

// Decodes every PNG colour type and bit depth (1..16, interlaced or not) to
// 8-bit ARGB; 16-bit samples are rounded to the nearest 8-bit value, gamma is
// not applied. Raises EInvalidGraphic "PNG image: ..." on bytes that are not a
// whole, valid PNG or on a picture beyond Limits.
TRawImage DecodePng(const Byte* Data, size_t Size, const TRawImageLimits& Limits = {});
TRawImage DecodePng(const std::vector<Byte>& Data, const TRawImageLimits& Limits = {});

enum class TPngPixelFormat {
  Rgb8,      // colour type 2, 8 bits per sample; alpha dropped
  Rgba8,     // colour type 6, 8 bits per sample
  Rgb16,     // colour type 2, 16 bits per sample
  Rgba16,    // colour type 6, 16 bits per sample
  Palette8,  // colour type 3, 8-bit indexes, tRNS for transparent entries
};

struct TPngWriteOptions {
  TPngPixelFormat PixelFormat = TPngPixelFormat::Rgba8;
  int CompressionLevel = 6;  // 0 (none) .. 9 (smallest)
};

// Encodes Image; the image's physical resolution goes into a pHYs chunk when
// both its values are set. Palette8 uses Image.Palette when every pixel is in
// it, else the picture's own colours; raises EInvalidGraphic when they are
// more than 256. Raises ERangeError for a compression level outside 0..9.
std::vector<Byte> EncodePng(const TRawImage& Image, const TPngWriteOptions& Options = {});
