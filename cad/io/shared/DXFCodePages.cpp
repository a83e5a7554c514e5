/*
 * Turns code page names into numbers and single-byte text into UTF-16. A name is folded to upper
 * case and searched for known prefixes, whose trailing digits give the page. Text keeps its ASCII
 * half and looks the rest up in the page's table; the decoder object merely forwards to that
 * conversion.
 */
#include "cad/io/shared/DXFCodePages.h"

#include <charconv>

namespace {

// The whole text as a decimal integer; 0 when it is not one.
Integer WholeNumber(std::string_view Text) {
  Integer Value = 0;
  const char* First = Text.data();
  const char* Last = First + Text.size();
  // from_chars accepts no plus sign, so one is stepped over here.
  if (First != Last && *First == '+') ++First;
  const auto R = std::from_chars(First, Last, Value);
  return (R.ec == std::errc() && R.ptr == Last && First != Last) ? Value : 0;
}

class TdxfTableDecoder final : public TcdTextDecoder {
public:
  WideString SingleByteToWide(Integer CodePage, std::string_view Text) const override {
    // The call needs its leading ::, as the member's name hides the free function.
    WideString Out;
    ::SingleByteToWide(CodePage, Text, Out);
    return Out;
  }
};

}  // namespace

const TcdTextDecoder& DrawingTextDecoder() {
  static const TdxfTableDecoder Decoder;
  return Decoder;
}

Integer CodePageFromName(std::string_view Name) {
  std::string Upper(Name);
  for (char& C : Upper)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  const std::string_view U = Upper;
  // The rest must be digits to the end: "ANSI_1251X" gives 0.
  if (const size_t At = U.find("ANSI_"); At != std::string_view::npos) return WholeNumber(U.substr(At + 5));
  if (const size_t At = U.find("DOS"); At != std::string_view::npos) return WholeNumber(U.substr(At + 3));
  const size_t Iso = U.find("ISO");
  const size_t Dash = U.find('-');
  if (Iso != std::string_view::npos && Dash != std::string_view::npos) {
    const Integer A = Dash > Iso + 3 ? WholeNumber(U.substr(Iso + 3, Dash - Iso - 3)) : 0;
    const Integer B = WholeNumber(U.substr(Dash + 1));
    return A == 8859 ? 28590 + B : A;
  }
  return 0;
}

void SingleByteToWide(Integer CodePage, std::string_view Text, WideString& Out) {
  Out.clear();
  const char16_t* Upper = CodePageUpperHalf(CodePage);
  if (!Upper) return;
  Out.reserve(Text.size());
  for (const char C : Text) {
    // char may be signed; as a Byte, 0xC0 selects entry 64.
    const auto B = static_cast<Byte>(C);
    Out += B < 0x80 ? static_cast<char16_t>(B) : Upper[B - 0x80];
  }
}
