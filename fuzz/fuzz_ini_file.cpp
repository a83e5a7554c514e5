// An ini file is outside bytes: whatever it holds, reading every section and
// value must neither crash nor hang, and a write must leave a file that reads.
#include "platform/classes/Classes.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::string FileName = GetTempDir() + "fuzz_ini_" + std::to_string(getpid()) + ".in";
  WriteAllText(FileName, std::string(reinterpret_cast<const char*>(Data), Size));
  try {
    TIniFile Ini(FileName);
    TStringList Sections, Values;
    Ini.ReadSections(&Sections);
    for (Integer I = 0; I < Sections.Count(); ++I) {
      Ini.ReadSectionValues(Sections[I], &Values);
      Ini.ReadInteger(Sections[I], "1", 0);
      Ini.ReadFloat(Sections[I], "x", 0.0);
    }
    Ini.WriteString("FileOpen", "1", "survey.dat");
    TIniFile Again(FileName);
    if (Again.ReadString("FileOpen", "1", "") != "survey.dat") __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
