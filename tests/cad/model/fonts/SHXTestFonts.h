#pragma once
// Font files for the stroke-font tests, compiled into a temporary folder.
#include "cad/model/fonts/SHX.h"
#include "tests/support/SHXCompiler.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace SHXTest {

using SHXCompiler::TShape;

inline std::vector<uint8_t> B(std::initializer_list<int> Bytes) {
  std::vector<uint8_t> Out;
  for (int V : Bytes) Out.push_back(static_cast<uint8_t>(V));
  return Out;
}

// Writes Bytes as Name in the tests' font folder; answers the full name.
inline std::string WriteFont(const std::string& Name, const std::string& Bytes,
                             const std::string& Folder = "shx-fonts") {
  const std::string Path = TestTempFolder(Folder) + "/" + Name;
  SHXCompiler::WriteFile(Path, Bytes);
  return Path;
}

// A loaded font from compiled bytes, under a name of its own.
inline std::unique_ptr<TcdSHXFont> LoadFont(const std::string& Bytes) {
  static int Counter = 0;
  auto Font = std::make_unique<TcdSHXFont>(WriteFont("f" + std::to_string(++Counter) + ".shx", Bytes));
  EXPECT_TRUE(Font->LoadFontFile());
  return Font;
}

// A shape font of above 10, below 3 holding Shapes.
inline std::unique_ptr<TcdSHXFont> ShapeFont(const std::vector<TShape>& Shapes) {
  return LoadFont(SHXCompiler::ShapeFile("test", 10, 3, 0, Shapes));
}

// Letters in a shape font of above 10, below 3: "A" a tent of advance 10,
// "B" "A" at half size as a subshape, then a bar to 8, "?" a hook of
// advance 6, " " a pen-up move of 5.
inline std::vector<TShape> Letters() {
  return {
      {'A', "a", B({1, 8, 5, 10, 8, 5, -10, 0})},
      {'B', "b", B({2, 3, 2, 7, 'A', 4, 2, 1, 8, 3, 0, 0})},
      {'?', "q", B({2, 8, 0, 10, 1, 8, 4, 0, 8, 0, -4, 2, 8, 2, -6, 0})},
      {' ', "sp", B({2, 8, 5, 0, 0})},
  };
}

}  // namespace SHXTest
