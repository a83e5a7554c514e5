// Linked into every fuzz target: numbers pinned to "C", as the program pins
// them after the toolkit's start-up.
#include "platform/rtl/FloatText.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PinNumericLocale();
  return 0;
}
