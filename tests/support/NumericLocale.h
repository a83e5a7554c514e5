#pragma once
// The C library's numeric locale set for a scope, as an unpinned program on a
// German desktop would have it; "C" again afterwards. Readers and writers
// must give the same values and bytes under it: they never rely on the pin.
#include "platform/rtl/FloatText.h"

#include <clocale>
#include <string>

class TNumericLocale {
public:
  explicit TNumericLocale(const char* Name) : FOk(std::setlocale(LC_NUMERIC, Name) != nullptr) {}
  ~TNumericLocale() { PinNumericLocale(); }
  TNumericLocale(const TNumericLocale&) = delete;
  TNumericLocale& operator=(const TNumericLocale&) = delete;
  bool Ok() const { return FOk; }
  // Why a test cannot run: the locale is not generated on this machine.
  static std::string Missing(const char* Name) {
    return std::string(Name) + " is not generated on this machine; ./do test generates it (locale-gen)";
  }

private:
  bool FOk;
};
