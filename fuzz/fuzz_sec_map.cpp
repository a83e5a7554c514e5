// ".sec" map files are outside text: a file that is taken names a picture
// that exists and a rectangle of four finite numbers with a finite width and
// height other than 0; anything else is refused with a reason.
#include "views/map/SecMapFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // One folder with a picture in it, as a ".sec" file's own folder.
  static const std::string Folder = [] {
    const auto Dir = std::filesystem::temp_directory_path() / ("fuzz-sec-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    std::ofstream(Dir / "map.bmp") << "BM";
    return Dir.string();
  }();
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  TSecMap Map;
  std::string Problem;
  if (ParseSecText(Text, Folder, Map, Problem)) {
    const TBackgroundRect& R = Map.Rect;
    for (const Double V : {R.Left, R.Top, R.Right, R.Bottom})
      if (!std::isfinite(V)) std::abort();
    if (R.Left == R.Right || R.Top == R.Bottom || !Problem.empty()) std::abort();
    if (!std::isfinite(R.Right - R.Left) || !std::isfinite(R.Bottom - R.Top)) std::abort();
    std::error_code Error;
    if (!std::filesystem::is_regular_file(Map.Picture, Error)) std::abort();
  } else if (Problem.empty()) {
    std::abort();
  }
  return 0;
}
