// The canonical dumps of DXF files as our reader loads them, for the
// cross-check with ezdxf (tests/cad/io/dxf_crosscheck.py).
//
//   dxf_dump FILE                          the dump of one file on stdout
//   dxf_dump --list LIST --out DIR [--from K]
//                                          the dump of the i-th file of LIST
//                                          (one path a line, from the K-th
//                                          on) into DIR/i.txt, each written
//                                          as soon as it is made, and
//                                          the load's notes (one kind a
//                                          line) into DIR/i.notes
//
// A file the reader refuses gets "ERROR <message>" as its dump.
#include "cad/io/DXF.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"
#include "tests/cad/io/support/DxfDump.h"

#include <clocale>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string DumpFile(const std::string& Path, std::string* Notes = nullptr) {
  try {
    TcdDXFConverter Converter;
    LoadDxfFile(Converter, Path);
    if (Notes)
      for (const TcdLoadNote& N : Converter.LoadNotes().Items()) *Notes += N.Kind + "\n";
    return DumpDxfDrawing(Converter);
  } catch (const Exception& E) {
    std::string Message = E.Message();
    for (char& C : Message)
      if (C == '\n' || C == '\r') C = ' ';
    return "ERROR " + Message + "\n";
  } catch (const std::exception& E) {
    return std::string("ERROR (not a platform exception) ") + E.what() + "\n";
  }
}

}  // namespace

int main(int Argc, char** Argv) {
  std::setlocale(LC_ALL, "");
  PinNumericLocale();
  std::vector<std::string> Args(Argv + 1, Argv + Argc);
  if (Args.size() == 1) {
    std::cout << DumpFile(Args[0]);
    return 0;
  }
  std::string List, Out;
  size_t From = 0;
  for (size_t I = 0; I + 1 < Args.size(); I += 2) {
    if (Args[I] == "--list") List = Args[I + 1];
    else if (Args[I] == "--out") Out = Args[I + 1];
    else if (Args[I] == "--from") From = static_cast<size_t>(StrToIntDef(Args[I + 1], 0));
  }
  if (List.empty() || Out.empty()) {
    std::cerr << "usage: dxf_dump FILE | dxf_dump --list LIST --out DIR [--from K]\n";
    return 2;
  }
  std::ifstream In(List, std::ios::binary);
  std::vector<std::string> Files;
  for (std::string Line; std::getline(In, Line);)
    if (!Line.empty()) Files.push_back(Line);
  for (size_t I = From; I < Files.size(); ++I) {
    std::string Notes;
    const std::string Text = DumpFile(Files[I], &Notes);
    std::ofstream(Out + "/" + IntToStr(static_cast<Integer>(I)) + ".notes", std::ios::binary) << Notes;
    std::ofstream File(Out + "/" + IntToStr(static_cast<Integer>(I)) + ".txt", std::ios::binary);
    File << Text;
  }
  return 0;
}
