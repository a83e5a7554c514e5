#pragma once
// JPEG decoding, for the pictures that name JPEG files.
#include "platform/graphics/codecs/RawImage.h"

#include <cstddef>
#include <vector>

// True when Data starts with a JPEG start-of-image marker.
bool IsJpeg(const Byte* Data, size_t Size);

// Decodes a baseline or progressive JPEG to opaque 8-bit ARGB. Raises
// EInvalidGraphic "JPEG image: ..." on data that does not decode or on a
// picture beyond Limits.
TRawImage DecodeJpeg(const Byte* Data, size_t Size, const TRawImageLimits& Limits = {});
TRawImage DecodeJpeg(const std::vector<Byte>& Data, const TRawImageLimits& Limits = {});
