// The translation data stored in a form is outside bytes: whatever the
// payload holds, reading it must neither crash nor hang nor build more than
// its length bounds, and what is read must write back to a payload that reads
// to the same bytes again.
#include "i18n/trComp.h"
#include "platform/classes/Streams.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
std::string Written(TtrCustomLang& L) {
  TMemoryStream M;
  L.WriteTranslationData(&M);
  return std::string(static_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
}

void Read(TtrCustomLang& L, const uint8_t* Data, size_t Size) {
  TMemoryStream M;
  if (Size) M.WriteBuffer(Data, static_cast<Int64>(Size));
  M.SetPosition(0);
  L.ReadTranslationData(&M);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    TtrLang First(nullptr);
    Read(First, Data, Size);
    const std::string P1 = Written(First);
    TtrLang Second(nullptr);
    Read(Second, reinterpret_cast<const uint8_t*>(P1.data()), P1.size());
    if (Written(Second) != P1) __builtin_trap();

    // With an owner and as an inherited form: the owner rule and the merge.
    TComponent Owner(nullptr);
    auto* Inherited = new TtrLang(&Owner);
    Inherited->SetIsInheritedOwner(true);
    Read(*Inherited, Data, Size);
    Read(*Inherited, Data, Size);
  } catch (const Exception&) {
  }
  return 0;
}
