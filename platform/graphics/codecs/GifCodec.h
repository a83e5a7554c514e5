#pragma once
// GIF through giflib: decoding one frame from bytes in memory, counting the
// frames, and writing a single-frame picture.
#include "platform/graphics/codecs/RawImage.h"

#include <cstddef>
#include <vector>

// True when Data starts with "GIF87a" or "GIF89a".
bool IsGif(const Byte* Data, size_t Size);

// Decodes frame FrameIndex (0 = the first) onto the logical screen: the
// screen takes the background colour (transparent when the background entry
// is the frame's transparent one, or when there is no global colour table),
// the frame is drawn at its place and clipped to the screen, and the graphic
// control extension's transparent entry gives alpha 0. A screen of size 0
// takes the frame's extent. Raises EInvalidGraphic "GIF image: ..." on data
// that is not a GIF, is truncated or corrupt before the frame ends, lacks the
// frame, or is beyond Limits.
TRawImage DecodeGif(const Byte* Data, size_t Size, Integer FrameIndex = 0,
                    const TRawImageLimits& Limits = {});
TRawImage DecodeGif(const std::vector<Byte>& Data, Integer FrameIndex = 0,
                    const TRawImageLimits& Limits = {});

// The number of whole frames before the trailer, or before the first damage;
// raises EInvalidGraphic when the data is not a GIF.
Integer GifFrameCount(const Byte* Data, size_t Size);

// Writes Image as a one-frame GIF89a: pixels with alpha 0 become one
// transparent entry, other pixels are taken as opaque. Raises EInvalidGraphic
// when the picture has more than 256 colours or a side above 65535.
std::vector<Byte> EncodeGif(const TRawImage& Image);
