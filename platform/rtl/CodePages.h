#pragma once
// 8-bit text in legacy code pages, converted to and from the program's UTF-8.
// Supported: 874, 1250-1258, 866, 437, ISO 8859-1..16 (28591..28606), 10000
// (Mac Roman), the double-byte pages 932, 936, 949, 950 and 1361, 20127
// (ASCII) and 65001 (UTF-8). Code page 0 (the system's ANSI page) is 1251 and
// 1 (its OEM page) is 866, as for all undeclared text.
#include "platform/rtl/Types.h"

#include <string>
#include <string_view>

inline constexpr Integer CP_ACP = 0;
inline constexpr Integer CP_OEMCP = 1;
inline constexpr Integer CP_UTF8 = 65001;

bool IsSupportedCodePage(Integer CodePage);

// Bytes the page leaves undefined become U+0080..U+009F when they are in that
// range (so that they survive the way back) and U+FFFD otherwise. A code page
// this machine does not know is treated as undeclared text (TextFromFileBytes).
std::string CodePageToUtf8(std::string_view Bytes, Integer CodePage);
// Characters the page cannot hold become '?', as do bytes that are not UTF-8.
// An unknown code page gives the text as it stands.
std::string Utf8ToCodePage(std::string_view Text, Integer CodePage);

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view S);

// Text of a file (or any undeclared 8-bit text): a UTF-16 text with its byte
// order mark is converted; UTF-8 is kept with its byte order mark removed;
// anything else is read as Windows-1251.
std::string TextFromFileBytes(std::string_view Bytes);

// Code page of a font's character-set number (0 ANSI 1252, 204 Russian 1251,
// 238 East European 1250, ...). DEFAULT_CHARSET (1) and OEM_CHARSET (255)
// give the system's pages 1251 and 866; SYMBOL_CHARSET (2) gives 28591 so
// that every byte keeps its value; an unknown number gives 1252.
Integer CharsetToCodePage(Integer Charset);
