#pragma once
// Private to the picture codecs: what the codecs that decode through the
// toolkit's image plugins (JPEG, TIFF) share once their header is checked.
#include "platform/graphics/codecs/RawImage.h"

#include <QImageReader>
#include <QSize>

#include <string>

// Decodes the picture Reader stands at, whose header size Dimensions was
// read and found valid: the size is checked against Limits before any pixel
// is allocated, and again on the decoded picture. Kind ("JPEG", "TIFF")
// begins every error message.
TRawImage ReadToolkitImage(QImageReader& Reader, QSize Dimensions, const TRawImageLimits& Limits,
                           const char* Kind);
