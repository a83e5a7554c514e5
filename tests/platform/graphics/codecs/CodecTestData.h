/*
 * Loads a whole fixture as raw bytes, with binary mode preventing newline translation, and throws
 * an error naming the path if it cannot be opened.
 */
#pragma once
// Reading the codec fixtures kept in tests/data/graphics.
#include "platform/rtl/Types.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

inline std::vector<Byte> ReadCodecFixture(const std::string& Name) {
  const std::string Path = std::string(SURVEY_TEST_DATA) + "/graphics/" + Name;
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw std::runtime_error("missing fixture " + Path);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}
