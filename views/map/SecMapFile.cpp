#include "views/map/SecMapFile.h"

#include "platform/rtl/FileNames.h"
#include "survey/DataConfig.h"
#include "survey/Supermath2d.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

bool IsRegularFile(const std::string& FileName) {
  std::error_code Error;
  return std::filesystem::is_regular_file(FileName, Error);
}

// The text after the last "/" or "\\": a ".sec" file written on another
// system may name its picture by a path of that system.
std::string FilePart(std::string_view Name) {
  const size_t At = Name.find_last_of("/\\");
  return std::string(At == std::string_view::npos ? Name : Name.substr(At + 1));
}

std::string Trimmed(std::string_view S) {
  const size_t B = S.find_first_not_of(" \t\r\n");
  if (B == std::string_view::npos) return "";
  const size_t E = S.find_last_not_of(" \t\r\n");
  return std::string(S.substr(B, E - B + 1));
}

}  // namespace

bool BackgroundRectHasArea(const TBackgroundRect& R, std::string& Problem) {
  if (R.Left == R.Right) {
    Problem = "\"Left\" and \"Right\" are equal: the picture would have no width";
    return false;
  }
  if (R.Top == R.Bottom) {
    Problem = "\"Top\" and \"Bottom\" are equal: the picture would have no height";
    return false;
  }
  // Corners near the largest number (+-1e308) are each finite, but the
  // width or height between them is not: nothing could be drawn to scale.
  if (!std::isfinite(R.Right - R.Left)) {
    Problem = "\"Left\" and \"Right\" lie too far apart: the picture's width is no finite number";
    return false;
  }
  if (!std::isfinite(R.Bottom - R.Top)) {
    Problem = "\"Top\" and \"Bottom\" lie too far apart: the picture's height is no finite number";
    return false;
  }
  return true;
}

bool ParseSecText(std::string_view Text, const std::string& Folder, TSecMap& Map, std::string& Problem) {
  const size_t End1 = Text.find('\n');
  const std::string Name = Trimmed(Text.substr(0, End1));
  const std::string_view Rest = End1 == std::string_view::npos ? std::string_view() : Text.substr(End1 + 1);
  const std::string Line2 = Trimmed(Rest.substr(0, Rest.find('\n')));
  if (Name.empty()) {
    Problem = "its first line names no picture";
    return false;
  }
  // Where line 1 says (a relative name from the ".sec" file's folder),
  // else the picture of that file name beside the ".sec" file.
  const bool Absolute = Name[0] == '/';
  const std::string Dir = Folder.empty() ? std::string() : IncludeTrailingPathDelimiter(Folder);
  std::string Found;
  for (const std::string& Try : {Absolute ? Name : Dir + Name, Dir + FilePart(Name)})
    if (!Try.empty() && Try.back() != '/' && IsRegularFile(Try)) {
      Found = Try;
      break;
    }
  if (Found.empty()) {
    Problem = "its picture \"" + Name + "\" is neither there nor beside it";
    return false;
  }
  const arofdoubleM Numbers = TextToDoubleArray(Line2, 0);
  // A word before the fourth number would shift the sides into each other's places.
  if (const std::string_view W = FirstNonNumberToken(Line2, 0, 4); !W.empty()) {
    Problem = "its second line holds \"" + std::string(W) + "\", which is not a number (Left, Top, Right and Bottom are 4 numbers)";
    return false;
  }
  if (Numbers.size() != 4) {
    Problem = "its second line holds " + std::to_string(Numbers.size()) +
              " numbers, not the 4 of Left, Top, Right and Bottom";
    return false;
  }
  TBackgroundRect R{Numbers[0], Numbers[1], Numbers[2], Numbers[3]};
  for (Double V : Numbers)
    if (!std::isfinite(V) || V == NoDataValue) {
      Problem = "its second line holds a value that is no coordinate";
      return false;
    }
  if (!BackgroundRectHasArea(R, Problem)) return false;
  Map.Picture = Found;
  Map.Rect = R;
  return true;
}

bool ReadSecFile(const std::string& FileName, TSecMap& Map, std::string& Problem) {
  if (!IsRegularFile(FileName)) {
    Problem = "it is no file that can be read";
    return false;
  }
  std::ifstream In(FileName, std::ios::binary);
  if (!In) {
    Problem = "it cannot be opened";
    return false;
  }
  // Two short lines are all it holds: more than 64 KiB is read no further.
  std::string Text(64 * 1024, '\0');
  In.read(Text.data(), static_cast<std::streamsize>(Text.size()));
  Text.resize(static_cast<size_t>(In.gcount()));
  if (In.bad()) {
    Problem = "it cannot be read";
    return false;
  }
  return ParseSecText(Text, ExtractFileDir(FileName), Map, Problem);
}
