// Not a benchmark: loads one DXF file with our reader (the model's finishing
// included) as a process of its own, for compare_dxf.sh, and prints the
// number of model-space entities.
//   dxf_load_probe FILE
#include "cad/io/DXF.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"

#include <clocale>
#include <iostream>

int main(int Argc, char** Argv) {
  std::setlocale(LC_ALL, "");
  PinNumericLocale();
  if (Argc != 2) {
    std::cerr << "usage: dxf_load_probe FILE\n";
    return 2;
  }
  try {
    TcdDXFConverter Converter;
    LoadDxfFile(Converter, Argv[1]);
    TcdDXFBlock* Model = Converter.ModelLayout() ? Converter.ModelLayout()->BlockIfAny() : nullptr;
    std::cout << (Model ? Model->Children().size() : 0) << " entities\n";
  } catch (const Exception& E) {
    std::cerr << E.Message() << "\n";
    return 1;
  }
  return 0;
}
