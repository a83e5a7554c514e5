#pragma once
// The installed fonts: the font files of the toolkit's system and user font
// locations, and the enumeration of a face's fonts (EnumFontFamiliesEx) over
// the toolkit's font database.
#include "platform/graphics/GdiTypes.h"

#include <functional>
#include <string>
#include <vector>

// Every font file (".ttf", ".otf", ".ttc", any letter case) below the system
// and user font folders, searched recursively; full paths, sorted, each once.
std::vector<std::string> InstalledFontFiles();

enum : Cardinal { RASTER_FONTTYPE = 1, DEVICE_FONTTYPE = 2, TRUETYPE_FONTTYPE = 4 };

// Called once per font of the face: its logical font (face, weight, italic,
// height and width of the font as the face is designed) and metrics. An
// answer of 0 stops the enumeration.
using FONTENUMPROCW = std::function<Integer(const LOGFONTW& Font, const TEXTMETRICW& Metrics, Cardinal FontType)>;

// Enumerates the fonts (styles) of the face named in Filter (mapped to the
// installed family as for drawing); an empty face name enumerates one font
// per installed family. Answers the callback's last answer, 0 when nothing
// was enumerated.
Integer EnumFontFamiliesEx(HDC Dc, const LOGFONTW& Filter, const FONTENUMPROCW& Proc, Cardinal Flags = 0);
