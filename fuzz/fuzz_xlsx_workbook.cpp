// libFuzzer target: the .xlsx workbook reader on arbitrary bytes; it either
// gives sheets whose cells lie inside their extent or raises EWorkbookError.
#include "platform/services/Workbooks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    const TWorkbookData B = ReadXlsxBytes(std::string_view(reinterpret_cast<const char*>(Data), Size), "fuzz.xlsx");
    for (const TWorkbookSheet& S : B.Sheets)
      for (const TWorkbookCell& C : S.Cells)
        if (C.Row < S.FirstRow || C.Row > S.LastRow || C.Col < S.FirstCol || C.Col > S.LastCol) __builtin_trap();
  } catch (const EWorkbookError&) {
  }
  return 0;
}
