// AC1018 drawings come from anywhere: the page container (scrambled or
// interleaved header, page map, section map, compressed pages) must neither
// hang nor crash the reader, nor make it allocate by a size it states before
// the size is bounded by the file. Every input is read as an AC1018 file.
#include "cad/picture/DXFImage.h"
#include "cad/io/dwg/DWGConverter.h"
#include "cad/picture/DWGImage.h"
#include "fuzz/FuzzDwgFile.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) { return FuzzDwgFile(Data, Size, "AC1018"); }
