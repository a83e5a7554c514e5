/*
 * Checks that libraries the program registers itself are found first by bare file name, and that
 * other names go to the system's loader. Both kinds give handles that work with the same
 * GetProcAddress and FreeLibrary calls.
 */
#include "platform/services/DynamicLibraries.h"

#include <gtest/gtest.h>

namespace {

int Answer() { return 42; }

TEST(DynamicLibraries, PlatformLibrariesByNameThenTheSystemsLoader) {
  RegisterPlatformLibrary("Flat.DLL", {{"Answer", reinterpret_cast<void*>(&Answer)}});
  // Matched without letter case and folder.
  HMODULE Flat = LoadLibrary("/some/folder/flat.dll");
  ASSERT_NE(Flat, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)()>(GetProcAddress(Flat, "Answer"))(), 42);
  EXPECT_EQ(GetProcAddress(Flat, "Question"), nullptr);
  EXPECT_TRUE(FreeLibrary(Flat));
  UnregisterPlatformLibrary("flat.dll");
  EXPECT_FALSE(PlatformLibraryExists("flat.dll"));
  EXPECT_EQ(LoadLibrary("flat.dll"), nullptr);

  HMODULE Maths = LoadLibrary("libm.so.6");
  ASSERT_NE(Maths, nullptr);
  EXPECT_EQ(reinterpret_cast<double (*)(double)>(GetProcAddress(Maths, "sqrt"))(16.0), 4.0);
  EXPECT_TRUE(FreeLibrary(Maths));
  EXPECT_EQ(LoadLibrary(""), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
  // SetErrorMode returns the mode it replaces, so the second call restores the old mode and also
  // proves that the first one took effect.
  const Cardinal Old = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  EXPECT_EQ(SetErrorMode(Old), SEM_NOOPENFILEERRORBOX);
}

}  // namespace
