#pragma once
// ".sec" map files: a picture's name and the rectangle it covers in map
// units, as the map and the line editor show backgrounds.
#include "platform/rtl/Types.h"

#include <string>
#include <string_view>

// A background rectangle in map units: the picture is stretched from the
// smaller to the larger x and y of the two corners.
struct TBackgroundRect {
  Double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// False, with the reason in Problem, when the rectangle has no width or no
// height, or one that is no finite number.
bool BackgroundRectHasArea(const TBackgroundRect& Rect, std::string& Problem);

// A ".sec" map file: line 1 the picture's file name, line 2 exactly four
// numbers Left Top Right Bottom. A picture that is not where line 1 says is
// looked for by its file part (after either separator) in the ".sec" file's own
// folder. False with the fault in Problem (without the file's name).
struct TSecMap {
  std::string Picture;  // the file found
  TBackgroundRect Rect;
};
bool ParseSecText(std::string_view Text, const std::string& Folder, TSecMap& Map, std::string& Problem);
bool ReadSecFile(const std::string& FileName, TSecMap& Map, std::string& Problem);

