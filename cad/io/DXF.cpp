#include "cad/io/DXF.h"

#include "platform/rtl/Exceptions.h"

void LoadDxfFile(TcdDXFConverter&, const std::string& FileName) {
  throw EReadError("DXF reader not built yet: " + FileName);
}
