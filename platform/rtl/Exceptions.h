#pragma once
// The run time's exception classes. Every error of the program is one of
// these, thrown by value and caught by reference; a handler may change the
// message and rethrow with `throw;`.
#include "platform/rtl/Types.h"

#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string Msg) : FMessage(std::move(Msg)) {}
  ~Exception() override = default;

  const std::string& Message() const { return FMessage; }
  void SetMessage(const std::string& Value) { FMessage = Value; }
  const char* what() const noexcept override { return FMessage.c_str(); }
  // The class name as the message box and logs show it.
  virtual const char* ClassName() const { return "Exception"; }

private:
  std::string FMessage;
};

#define SURVEY_DECLARE_EXCEPTION(Name, Base)                         \
  class Name : public Base {                                         \
  public:                                                            \
    using Base::Base;                                                \
    const char* ClassName() const override { return #Name; }         \
  }

// Unwinds silently: the event loop shows no message for it.
class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
  explicit EAbort(std::string Msg) : Exception(std::move(Msg)) {}
  const char* ClassName() const override { return "EAbort"; }
};

SURVEY_DECLARE_EXCEPTION(EConvertError, Exception);
SURVEY_DECLARE_EXCEPTION(EIntError, Exception);
SURVEY_DECLARE_EXCEPTION(EIntOverflow, EIntError);
SURVEY_DECLARE_EXCEPTION(ERangeError, EIntError);
SURVEY_DECLARE_EXCEPTION(EDivByZero, EIntError);
SURVEY_DECLARE_EXCEPTION(EMathError, Exception);
SURVEY_DECLARE_EXCEPTION(EInvalidOp, EMathError);
SURVEY_DECLARE_EXCEPTION(EZeroDivide, EMathError);
SURVEY_DECLARE_EXCEPTION(EOverflow, EMathError);
SURVEY_DECLARE_EXCEPTION(EUnderflow, EMathError);
SURVEY_DECLARE_EXCEPTION(EListError, Exception);
SURVEY_DECLARE_EXCEPTION(EStringListError, EListError);
SURVEY_DECLARE_EXCEPTION(EInvalidCast, Exception);
SURVEY_DECLARE_EXCEPTION(EInvalidPointer, Exception);
SURVEY_DECLARE_EXCEPTION(EOutOfMemory, Exception);
SURVEY_DECLARE_EXCEPTION(EInvalidOperation, Exception);
SURVEY_DECLARE_EXCEPTION(EVariantError, Exception);
SURVEY_DECLARE_EXCEPTION(EPropertyError, Exception);
SURVEY_DECLARE_EXCEPTION(EComponentError, Exception);
SURVEY_DECLARE_EXCEPTION(EStreamError, Exception);
SURVEY_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
SURVEY_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
SURVEY_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
SURVEY_DECLARE_EXCEPTION(EFilerError, EStreamError);
SURVEY_DECLARE_EXCEPTION(EReadError, EFilerError);
SURVEY_DECLARE_EXCEPTION(EWriteError, EFilerError);
SURVEY_DECLARE_EXCEPTION(EClassNotFound, EFilerError);
SURVEY_DECLARE_EXCEPTION(EMethodNotFound, EFilerError);
SURVEY_DECLARE_EXCEPTION(EInvalidImage, EFilerError);
SURVEY_DECLARE_EXCEPTION(EResNotFound, Exception);
SURVEY_DECLARE_EXCEPTION(EParserError, Exception);
SURVEY_DECLARE_EXCEPTION(EBitsError, Exception);
SURVEY_DECLARE_EXCEPTION(EExternal, Exception);

// Carries the run time's I/O error code beside the message.
class EInOutError : public Exception {
public:
  EInOutError(std::string Msg, Integer Code) : Exception(std::move(Msg)), ErrorCode(Code) {}
  explicit EInOutError(std::string Msg) : EInOutError(std::move(Msg), 0) {}
  const char* ClassName() const override { return "EInOutError"; }
  Integer ErrorCode;
};

// Carries the operating system's error code beside the message.
class EOSError : public Exception {
public:
  EOSError(std::string Msg, Cardinal Code) : Exception(std::move(Msg)), ErrorCode(Code) {}
  explicit EOSError(std::string Msg) : EOSError(std::move(Msg), 0) {}
  const char* ClassName() const override { return "EOSError"; }
  Cardinal ErrorCode;
};

// A failed assertion: the message names the unit and line.
class EAssertionFailed : public Exception {
public:
  using Exception::Exception;
  const char* ClassName() const override { return "EAssertionFailed"; }
};

// Raises the silent exception that cancels the current operation.
[[noreturn]] void Abort();

// Raises EAssertionFailed "Message (Unit, line N)" when Condition is false.
void AssertUnit(bool Condition, const std::string& Message, const char* Unit, int Line);
#define Assert(Condition, Message) AssertUnit((Condition), (Message), __FILE__, __LINE__)

// Checked integer arithmetic: raises EIntOverflow when the result does not fit.
Integer CheckedAdd(Integer A, Integer B);
Integer CheckedSub(Integer A, Integer B);
Integer CheckedMul(Integer A, Integer B);
Int64 CheckedAdd64(Int64 A, Int64 B);
Int64 CheckedMul64(Int64 A, Int64 B);
// Narrows with a range check: raises ERangeError when Value does not fit in Integer.
Integer CheckedInt(Int64 Value);
// Raises ERangeError "<What> index N out of bounds (0..Count-1)" unless 0 <= Index < Count.
void CheckIndex(Int64 Index, Int64 Count, const char* What = "List");
