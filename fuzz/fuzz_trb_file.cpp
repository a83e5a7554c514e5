// Binary language files (".TRB") are outside bytes: whatever a file holds,
// loading a form's record from it into a small form must neither crash nor
// hang, and the memory it takes stays within a fixed multiple of the file's
// size. A load that fails leaves the component as it was.
#include "fuzz/FuzzAllocations.h"
#include "fuzz/FuzzLanguageForm.h"
#include "i18n/trComp.h"
#include "platform/classes/Streams.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
std::string State(TtrCustomLang& L) {
  std::string S;
  for (TStringsType T : {stCaptions, stHints, stFonts, stStrings, stCollections, stCharSets})
    S += L.ListOfType(T)->Text() + "\x02";
  return S + L.LangNames()->Text() + "\x02" + std::to_string(L.ExtendedTranslations()->Count());
}

void Run(const uint8_t* Data, size_t Size) {
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  TSmallForm F;
  TTRBFileManager Reader;
  for (const char* Name : {"TForm", "TTrSetupForm"}) {
    const std::string Before = State(*F.Lang);
    TStringStream S(Bytes);
    try {
      Reader.LoadFormData(F.Lang, Name, &S, "fuzz.trb");
    } catch (const Exception&) {
      if (State(*F.Lang) != Before) __builtin_trap();
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Started = (RegisterI18nClasses(), true);
  (void)Started;
  const size_t Peak = FuzzAllocations::PeakOf([&] {
    try {
      Run(Data, Size);
    } catch (const Exception&) {
    }
  });
  // The record's lists are held by the scratch copy and the component at
  // once, each a few times the file; a form and its components take a fixed
  // amount beside.
  if (Peak > 64 * Size + (8u << 20)) __builtin_trap();
  return 0;
}
