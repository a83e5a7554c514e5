/*
 * Throws and catches the exception classes to check their text, their class names and which base
 * handlers catch them, then checks the helpers that throw for a failed assertion, 32-bit overflow
 * and an index out of range.
 */
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

TEST(Exceptions, MessageCanBeChangedAndReraised) {
  try {
    try {
      throw EConvertError("'x' is not a valid integer value");
    } catch (Exception& E) {
      E.SetMessage("line 3: " + E.Message());
      // A bare throw passes on the same object, so the new text and the EConvertError type both
      // reach the outer handler. Throwing E by name would copy only its Exception part.
      throw;
    }
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "line 3: 'x' is not a valid integer value");
    EXPECT_STREQ(E.ClassName(), "EConvertError");
  }
}

TEST(Exceptions, HierarchyAsHandlersExpect) {
  EXPECT_THROW(throw EStringListError("dup"), EListError);
  EXPECT_THROW(throw EIntOverflow("o"), EIntError);
  EXPECT_THROW(throw EReadError("r"), EStreamError);
  EXPECT_THROW(throw EFOpenError("f"), EStreamError);
  EXPECT_THROW(Abort(), EAbort);
}

TEST(Exceptions, AssertionNamesUnitAndLine) {
  try {
    AssertUnit(false, "count negative", "/build/src/chart/Chart.cpp", 42);
    FAIL();
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.Message(), "count negative (Chart.cpp, line 42)");
  }
  EXPECT_NO_THROW(AssertUnit(true, "x", "u", 1));
}

TEST(Exceptions, CheckedArithmetic) {
  EXPECT_EQ(CheckedAdd(2147483646, 1), 2147483647);
  EXPECT_THROW(CheckedAdd(2147483647, 1), EIntOverflow);
  EXPECT_THROW(CheckedSub(-2147483647 - 1, 1), EIntOverflow);
  // The product is 2^32, whose low 32 bits are all zero, so a wrapped result would look like a
  // plain 0.
  EXPECT_THROW(CheckedMul(65536, 65536), EIntOverflow);
  EXPECT_THROW(CheckedInt(int64_t(1) << 31), ERangeError);
  EXPECT_EQ(CheckedInt(-2147483648LL), INT32_MIN);
  // A count of 3 allows the indices 0 to 2.
  EXPECT_THROW(CheckIndex(3, 3), ERangeError);
  EXPECT_THROW(CheckIndex(-1, 3), ERangeError);
  EXPECT_NO_THROW(CheckIndex(2, 3));
}
