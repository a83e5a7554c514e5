// The main of every test program. It starts as the program does: the C
// library takes the locale of the environment (the toolkit's start-up does
// so too), then numbers are pinned to "C". Under LC_ALL=de_DE.UTF-8 the
// suite thus meets what a German desktop gives the program.
#include "platform/rtl/FloatText.h"

#include <clocale>

#include <gtest/gtest.h>

int main(int Argc, char** Argv) {
  std::setlocale(LC_ALL, "");
  PinNumericLocale();
  testing::InitGoogleTest(&Argc, Argv);
  return RUN_ALL_TESTS();
}
