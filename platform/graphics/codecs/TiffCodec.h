#pragma once
// TIFF decoding, for the pictures that name TIFF files (orthophotos placed in
// survey drawings).
#include "platform/graphics/codecs/RawImage.h"

#include <cstddef>
#include <vector>

// True when Data starts with a TIFF byte-order mark and the number 42 (or 43,
// the 64-bit form).
bool IsTiff(const Byte* Data, size_t Size);

// Decodes the first page of a TIFF file to 8-bit ARGB (straight alpha when
// the file carries an alpha channel). Raises EInvalidGraphic "TIFF image: ..."
// on data that does not decode or on a picture beyond Limits.
TRawImage DecodeTiff(const Byte* Data, size_t Size, const TRawImageLimits& Limits = {});
TRawImage DecodeTiff(const std::vector<Byte>& Data, const TRawImageLimits& Limits = {});
