// AC1021 drawings (in progress).
#include "cad/io/dwg/DWGPages.h"
#include "cad/io/dwg/DWGReader.h"

std::vector<Byte> ConvertAC1021File(const Byte*, size_t, TcdLoadNotes&) {
  throw EdwgError("Drawings of DWG version \"AC1021\" cannot be read yet");
}
