// Release-12 drawings (AC1003 to AC1009) come from anywhere: the header's
// section addresses, the table counts and sizes and every record's length
// are the file's; no read may leave its record, no count allocate before it
// is bounded by the file. Inputs that start with an older tag keep it; the
// rest are read as AC1009.
#include "cad/picture/DXFImage.h"
#include "cad/io/dwg/DWGConverter.h"
#include "cad/picture/DWGImage.h"
#include "fuzz/FuzzDwgFile.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return FuzzDwgFile(Data, Size, "AC1009", true);
}
