// libFuzzer target: the .xls workbook reader on arbitrary bytes; it either
// gives sheets whose cells lie inside their extent or raises EWorkbookError.
#include "platform/services/Workbooks.h"
#include "platform/rtl/TextFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

// The reader's library opens files by name: each input goes through one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::string Path = "/tmp/fuzz-xls-" + std::to_string(::getpid()) + ".xls";
  WriteAllText(Path, std::string_view(reinterpret_cast<const char*>(Data), Size));
  try {
    (void)ReadXlsFile(Path);
  } catch (const EWorkbookError&) {
  }
  return 0;
}
