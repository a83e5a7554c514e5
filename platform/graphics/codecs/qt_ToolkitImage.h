#pragma once
// Private to the picture codecs: what the codecs that decode through the
// toolkit's image plugins (JPEG, TIFF) share once their header is checked.
#include "platform/graphics/codecs/RawImage.h"

#include <QImageReader>
#include <QSize>

#include <functional>
#include <string>

// Decodes the picture Reader stands at, whose header size Dimensions was
// read and found valid: the size is checked against Limits before any pixel
// is allocated, and again on the decoded picture. Kind ("JPEG", "TIFF")
// begins every error message. When the reader fails, Refusal (when given)
// says the whole message in place of the reader's own words.
TRawImage ReadToolkitImage(QImageReader& Reader, QSize Dimensions, const TRawImageLimits& Limits,
                           const char* Kind, const std::function<std::string()>& Refusal = {});
