#pragma once
// Code pages of drawings: the page a $DWGCODEPAGE name stands for, and the
// nine single-byte Windows pages the readers convert themselves (874, 1250
// to 1257). Other pages fall back to the platform's conversion in the model.
// Both readers lend their drawings the decoder over these tables.
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Types.h"

#include <string>
#include <string_view>

// "ANSI_1251" -> 1251, "DOS866" -> 866, "ISO8859-1" -> 28591,
// "ISO2022-7" -> 2022; 0 when not recognised. Letter case is ignored.
Integer CodePageFromName(std::string_view Name);
// Every byte through the page's table (undefined bytes give U+0000); an
// empty result for a page without a table.
void SingleByteToWide(Integer CodePage, std::string_view Text, WideString& Out);
// The 128 characters of bytes 0x80..0xFF, or nullptr without a table.
const char16_t* CodePageUpperHalf(Integer CodePage);

// The tables as the drawing model's text decoder: one object for every
// drawing, which the readers give the converters they fill.
const TcdTextDecoder& DrawingTextDecoder();
