// libFuzzer target: the rich-text reader on arbitrary bytes. What it reads
// must write out as rich text that reads back to the same writing.
#include "platform/controls/RichEdit.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view In(reinterpret_cast<const char*>(Data), Size);
  TRichDocument Doc;
  try {
    ReadRichText(In, Doc, TRichCharFormat());
  } catch (const EParserError&) {
    return 0;
  }
  const std::string Once = WriteRichText(Doc);
  TRichDocument Back;
  ReadRichText(Once, Back, TRichCharFormat());  // our own writing never fails to read
  if (WriteRichText(Back) != Once) __builtin_trap();
  return 0;
}
