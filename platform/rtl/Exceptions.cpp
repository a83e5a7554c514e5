/*
 * Raises the run time's errors: the silent cancel, failed assertions, and integer results or
 * indexes outside their range. The arithmetic relies on the compiler's overflow builtins, which
 * report whether the exact result fits, so a wrapped value is dropped and the caller gets either
 * the true result or an exception.
 */
#include "platform/rtl/Exceptions.h"

#include <filesystem>

void Abort() { throw EAbort(); }

void AssertUnit(bool Condition, const std::string& Message, const char* Unit, int Line) {
  if (Condition) return;
  // Only the unit's file name: the build folder means nothing to a user.
  std::string UnitName = std::filesystem::path(Unit).filename().string();
  std::string Text = Message.empty() ? std::string("Assertion failed") : Message;
  throw EAssertionFailed(Text + " (" + UnitName + ", line " + std::to_string(Line) + ")");
}

namespace {
[[noreturn]] void Overflow() { throw EIntOverflow("Integer overflow"); }
}  // namespace

Integer CheckedAdd(Integer A, Integer B) {
  Integer R;
  if (__builtin_add_overflow(A, B, &R)) Overflow();
  return R;
}

Integer CheckedSub(Integer A, Integer B) {
  Integer R;
  if (__builtin_sub_overflow(A, B, &R)) Overflow();
  return R;
}

Integer CheckedMul(Integer A, Integer B) {
  Integer R;
  if (__builtin_mul_overflow(A, B, &R)) Overflow();
  return R;
}

Int64 CheckedAdd64(Int64 A, Int64 B) {
  Int64 R;
  if (__builtin_add_overflow(A, B, &R)) Overflow();
  return R;
}

Int64 CheckedMul64(Int64 A, Int64 B) {
  Int64 R;
  if (__builtin_mul_overflow(A, B, &R)) Overflow();
  return R;
}

Integer CheckedInt(Int64 Value) {
  if (Value < INT32_MIN || Value > INT32_MAX)
    throw ERangeError("Range check error: " + std::to_string(Value) + " does not fit in Integer");
  return static_cast<Integer>(Value);
}

// With Count 0 no index passes, and the range in the message reads (0..-1).
void CheckIndex(Int64 Index, Int64 Count, const char* What) {
  if (Index < 0 || Index >= Count)
    throw ERangeError(std::string(What) + " index " + std::to_string(Index) +
                      " out of bounds (0.." + std::to_string(Count - 1) + ")");
}
