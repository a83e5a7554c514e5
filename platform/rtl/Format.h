#pragma once
// Format: the run time's printf-like formatting of an open argument list.
//
//   Format("%d stations, %.2f m", {Count, Length})
//   Format("%1:s-%0:s", {"a", "b"})          // "b-a"
//
// Specifiers: "%" [index ":"] ["-"] [width] ["." precision] type, where index,
// width and precision may be "*" (taken from the next argument, an integer).
//   d  integer; precision = minimum digits       u  integer as unsigned
//   x  integer in upper-case hex; precision as d  p  pointer, hex
//   e  scientific "-d.ddd...E+ddd", precision = significant digits (15)
//   f  fixed, precision = decimals (2)            n  as f with thousand separators
//   g  shortest of fixed and scientific, as FloatToStr (precision 15)
//   m  currency (CurrencyString, CurrencyFormat, NegCurrFormat; precision
//      defaults to CurrencyDecimals)
//   s  string or character; precision = maximum characters
// "%%" is a percent sign. Widths count characters, not bytes. A bad specifier
// or an argument of the wrong kind raises EConvertError "Format '...' invalid
// or incompatible with argument"; a missing one "No argument for format '...'".
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Types.h"

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// One argument of Format. It refers to string arguments without copying them:
// it lives only as long as the call's full expression.
class TVarRec {
public:
  enum TKind : Byte { vtInteger, vtInt64, vtUInt64, vtExtended, vtString, vtChar, vtBoolean,
                      vtPointer };

  template <std::integral T>
  TVarRec(T Value) noexcept {  // NOLINT: implicit on purpose
    if constexpr (std::is_same_v<T, bool>) {
      FKind = vtBoolean;
      FInt = Value ? 1 : 0;
    } else if constexpr (std::is_same_v<T, char>) {
      FKind = vtChar;
      FInt = static_cast<unsigned char>(Value);
    } else if constexpr (std::is_signed_v<T> && sizeof(T) <= sizeof(Integer)) {
      FKind = vtInteger;
      FInt = Value;
    } else if constexpr (std::is_signed_v<T>) {
      FKind = vtInt64;
      FInt = static_cast<Int64>(Value);
    } else if constexpr (sizeof(T) <= sizeof(Cardinal)) {
      FKind = vtInt64;  // an unsigned 32-bit value fits a signed 64-bit one
      FInt = static_cast<Int64>(Value);
    } else {
      FKind = vtUInt64;
      FUInt = static_cast<UInt64>(Value);
    }
  }
  template <std::floating_point T>
  TVarRec(T Value) noexcept : FKind(vtExtended), FExtended(static_cast<Extended>(Value)) {}
  TVarRec(const char* Value) noexcept
      : FKind(vtString), FString(Value ? std::string_view(Value) : std::string_view()) {}
  TVarRec(const std::string& Value) noexcept : FKind(vtString), FString(Value) {}
  TVarRec(std::string_view Value) noexcept : FKind(vtString), FString(Value) {}
  template <typename T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>)
  TVarRec(T* Value) noexcept : FKind(vtPointer), FPointer(static_cast<const void*>(Value)) {}
  TVarRec(std::nullptr_t) noexcept : FKind(vtPointer), FPointer(nullptr) {}

  TKind Kind() const { return FKind; }
  // vtInteger, vtInt64, vtChar, vtBoolean.
  Int64 AsInt64() const { return FInt; }
  UInt64 AsUInt64() const { return FUInt; }
  Extended AsExtended() const { return FExtended; }
  std::string_view AsString() const { return FString; }
  const void* AsPointer() const { return FPointer; }

private:
  TKind FKind;
  union {
    Int64 FInt;
    UInt64 FUInt;
    Extended FExtended;
    std::string_view FString;
    const void* FPointer;
  };
};

std::string Format(const std::string& Fmt, std::initializer_list<TVarRec> Args);
std::string Format(const std::string& Fmt, std::initializer_list<TVarRec> Args,
                   const TFormatSettings& Settings);
// For argument lists built at run time.
std::string Format(const std::string& Fmt, const std::vector<TVarRec>& Args);
std::string Format(const std::string& Fmt, const std::vector<TVarRec>& Args,
                   const TFormatSettings& Settings);
