// Converts arbitrary text to the binary component stream. What converts must
// convert back to text and again to the very same bytes.
#include "platform/classes/Classes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string Text(reinterpret_cast<const char*>(Data), Size);
  std::string Binary;
  try {
    TStringStream In(Text);
    TStringStream Out;
    ObjectTextToBinary(&In, &Out);
    Binary = Out.DataString();
  } catch (const Exception&) {
    return 0;
  }
  TStringStream In(Binary);
  TStringStream Back;
  ObjectBinaryToText(&In, &Back);  // our own output must convert
  TStringStream Again(Back.DataString());
  TStringStream Binary2;
  ObjectTextToBinary(&Again, &Binary2);
  if (Binary2.DataString() != Binary) std::abort();
  return 0;
}
