// Not a benchmark: loads one DXF file with our reader (the model's finishing
// included) as a process of its own, for compare_dxf.sh, and prints the
// seconds the load took (the process's start-up, which the program pays
// once, left out) and the number of model-space entities, then the seconds
// to the first progress a user sees (the first object read).
//   dxf_load_probe FILE
#include "cad/io/DXF.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"

#include <chrono>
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
    const auto Start = std::chrono::steady_clock::now();
    TcdDXFConverter Converter;
    double FirstProgress = -1;
    Converter.OnObjectRead = [&](TcdDXFConverter* C) {
      if (FirstProgress >= 0 || C->ProgressPosition() <= 0) return;
      FirstProgress = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    };
    LoadDxfFile(Converter, Argv[1]);
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    TcdDXFBlock* Model = Converter.ModelLayout() ? Converter.ModelLayout()->BlockIfAny() : nullptr;
    std::cout << FormatFloat("0.0000", Seconds) << " " << (Model ? Model->Children().size() : 0)
              << " entities, first progress after " << FormatFloat("0.0000", FirstProgress) << " s\n";
  } catch (const Exception& E) {
    std::cerr << E.Message() << "\n";
    return 1;
  }
  return 0;
}
