#pragma once
// The errors of the picture classes and codecs, declared once for all of them.
#include "platform/rtl/Exceptions.h"

// A picture whose data cannot be read or is not of its format.
SURVEY_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
// An operation a picture class does not support (saving a JPEG picture).
SURVEY_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

// Raises EInvalidGraphic: the error of a TByteReader over picture data.
[[noreturn]] inline void RaiseInvalidGraphic(const std::string& Message) { throw EInvalidGraphic(Message); }
