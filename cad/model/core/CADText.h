#pragma once
// Text and value routines of the drawing model. A drawing's texts are bytes
// of its code page; these routines work on those bytes, matching letters
// ASCII case-insensitively, and make UTF-16 text where a caller needs it.
#include "platform/rtl/Types.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The code page's bytes as UTF-16; empty when the page is not supported.
WideString CodePageToWide(std::string_view Bytes, Integer CodePage);
// Two bytes of a multi-byte font (kind 1: page 932, 2: 950, 3: 949, 5: 936,
// else the system page) as one UTF-16 unit; 0 when they convert to nothing.
char16_t DoubleByteCharToWide(Byte First, Byte Second, Integer FontKind);

// Name=value pairs that ReplaceTextControlCodes applies first (empty at start).
extern std::vector<std::pair<std::string, std::string>> CADTextReplacements;
// "%%d" -> 0xB0, "%%p" -> 0xB1, "%%c" -> "\U+2205", "%%u" -> 0x01/0x02 and
// "%%o" -> 0x03/0x04 alternately; case-insensitive.
std::string ReplaceTextControlCodes(std::string_view Text);
// Replaces every case-insensitive occurrence of Pattern, searched in the text
// as it was before any replacement.
void ReplaceTextNoCase(std::string& Text, std::string_view Pattern, std::string_view Replacement);

// The text as a number with "." as decimal point; when it is not a number as
// a whole, its valid leading part; Default when even that fails.
Extended ParseFloatDef(const std::string& Text, Extended Default);
// The text read as hexadecimal; Default when empty or not hexadecimal.
Integer HexStrToIntDef(std::string_view Text, Integer Default);
// Clears the low byte and reverses the byte order: a 24-bit true colour
// shifted left by 8 bits gives the colour with red in the low byte.
Integer TrueColorToRGB(Cardinal Value);
// First index of Text (exact comparison); Items.size() when absent.
Integer IndexOfString(std::string_view Text, std::span<const std::string> Items);
// False for network paths ("//" or two backslashes), which are not probed.
bool FileExistsLocal(const std::string& FileName);
