// The registry store is a file on disk that anything may have changed:
// reading its keys and values must neither crash nor hang.
#include "platform/classes/Classes.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::string Folder = [] {
    std::string F = GetTempDir() + "fuzz_registry_" + std::to_string(getpid());
    ForceDirectories(F);
    TRegistry::SetBaseFolder(F);
    return F;
  }();
  WriteAllText(Folder + "/HKEY_CURRENT_USER.reg",
               std::string(reinterpret_cast<const char*>(Data), Size));
  try {
    TRegistry Reg;
    TStringList Keys, Values;
    if (Reg.OpenKeyReadOnly("SOFTWARE")) {
      Reg.GetKeyNames(&Keys);
      for (Integer I = 0; I < Keys.Count(); ++I) {
        Reg.CloseKey();
        if (!Reg.OpenKeyReadOnly("SOFTWARE\\" + Keys[I])) continue;
        Reg.GetValueNames(&Values);
        for (Integer J = 0; J < Values.Count(); ++J) {
          try {
            Reg.ReadString(Values[J]);
          } catch (const ERegistryException&) {
          }
        }
      }
    }
  } catch (const Exception&) {
  }
  return 0;
}
