// Language files are outside bytes a translator edits: whatever a file holds,
// loading, merging or loading one language of it into a small form must
// neither crash nor hang, and the memory it takes stays within a fixed
// multiple of the file's size. What loads writes back to a file that loads to
// the same lists.
#include "fuzz/FuzzAllocations.h"
#include "fuzz/FuzzLanguageForm.h"
#include "i18n/trComp.h"
#include "platform/classes/Streams.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
std::string Lists(TtrCustomLang& L) {
  std::string S;
  for (TStringsType T : {stCaptions, stHints, stStrings, stCollections}) S += L.ListOfType(T)->Text() + "\x02";
  return S + L.LangNames()->Text();
}

void Run(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  {
    TSmallForm F;
    TStringStream S(Bytes);
    F.Lang->LoadAllFromStream(&S, true);
    TStringStream Written("");
    try {
      F.Lang->SaveAllToStream(&Written, "~!@#");
    } catch (const Exception&) {
      return;  // an entry that cannot be written is refused, nothing written
    }
    const std::string Once = Lists(*F.Lang);
    TSmallForm G;
    Written.SetPosition(0);
    G.Lang->LoadAllFromStream(&Written, true);
    if (Lists(*G.Lang) != Once) __builtin_trap();
  }
  {
    TSmallForm F;
    TStringStream A(Bytes), B(Bytes), C(Bytes);
    F.Lang->LoadTypeFromStream(stCaptions, &A, false);
    F.Lang->MergeFromStream(&B);
    F.Lang->LoadExtendedFromStream(&C, false);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const size_t Peak = FuzzAllocations::PeakOf([&] {
    try {
      Run(Data, Size);
    } catch (const Exception&) {
    }
  });
  // The lists, the ini store and the decoded text each hold the file a few
  // times over; a form and its component take a fixed amount beside.
  if (Peak > 64 * Size + (8u << 20)) __builtin_trap();
  return 0;
}
