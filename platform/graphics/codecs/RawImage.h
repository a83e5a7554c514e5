#pragma once
// The plain picture record the codecs read into and write from: no canvas,
// no toolkit, so that each codec can be tested and fuzzed on its own.
#include "platform/graphics/GraphicsErrors.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <string>
#include <vector>

// What a decoder accepts before it allocates anything.
struct TRawImageLimits {
  Integer MaxDimension = 65535;        // pixels per side
  Int64 MaxPixels = Int64(1) << 28;    // width * height (1 GiB of pixels)
};

struct TRawImage {
  Integer Width = 0;
  Integer Height = 0;
  // 0xAARRGGBB, straight (not premultiplied) alpha, rows top-down.
  std::vector<uint32_t> Pixels;
  bool HasAlpha = false;           // PNG: alpha channel or tRNS; GIF: a transparent pixel shows
  int BitDepth = 8;                // bits per sample (or per index) of the source
  std::vector<uint32_t> Palette;   // the source's colour table, 0xAARRGGBB; empty when not indexed
  int TransparentIndex = -1;       // palette entry that is fully transparent, -1 when none
  Cardinal XPixelsPerMetre = 0;    // physical resolution; 0 when not known
  Cardinal YPixelsPerMetre = 0;
  // Why the picture is not whole (its file cut short or damaged): the pixels
  // show what was read, the rest as the decoder fills it. Empty when whole.
  std::string Incomplete;

  bool Empty() const { return Width <= 0 || Height <= 0; }
  // Allocates Width * Height pixels of Fill; raises EInvalidGraphic past Limits.
  void SetSize(Integer AWidth, Integer AHeight, uint32_t Fill = 0xFF000000u,
               const TRawImageLimits& Limits = {});
  // Checked pixel access: raises ERangeError outside the picture.
  uint32_t Pixel(Integer X, Integer Y) const;
  void SetPixel(Integer X, Integer Y, uint32_t Value);
};

// Raises EInvalidGraphic "<Format> image: ..." unless a Width x Height picture
// fits Limits.
void CheckRawImageSize(Int64 Width, Int64 Height, const TRawImageLimits& Limits,
                       const char* Format);

// Indexes Pixels into a colour table of at most 256 entries: Preferred when it
// holds every colour (so that indexes stay as the caller made them), else the
// colours in the order they first appear. False when there are more than 256.
bool IndexColours(const std::vector<uint32_t>& Pixels, const std::vector<uint32_t>& Preferred,
                  std::vector<uint32_t>& Palette, std::vector<Byte>& Indexes);
