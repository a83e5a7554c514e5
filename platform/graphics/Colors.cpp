/*
 * Turns colour values into plain RGB and into text, and back again. Two constant tables carry the
 * work: a palette indexed by system colour number, and a list pairing names with values that is
 * built at the first call. Resolving a colour goes from its low byte to the palette, while the
 * text conversions search the name list first and fall back to numbers. Nothing here changes after
 * the list is built, so calls need no order.
 */
#include "platform/graphics/Colors.h"

#include "platform/rtl/Exceptions.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// One classic scheme, the same on every machine: exported pictures and hit
// tests must not depend on the desktop theme of whoever runs the program.
constexpr COLORREF ClassicPalette[31] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // background
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application work space
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(223, 223, 223),  // 3-D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
    RGB(192, 192, 192),  // (unused slot)
    RGB(0, 0, 255),      // hot light
    RGB(16, 132, 208),   // gradient active caption
    RGB(181, 181, 181),  // gradient inactive caption
    RGB(0, 0, 128),      // menu highlight
    RGB(192, 192, 192),  // menu bar
};

bool EqualNoCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  // The casts matter because tolower is undefined for a negative char, which a byte above 127 can
  // be.
  for (size_t I = 0; I < A.size(); ++I)
    if (std::tolower(static_cast<unsigned char>(A[I])) !=
        std::tolower(static_cast<unsigned char>(B[I])))
      return false;
  return true;
}

}  // namespace

COLORREF GetSysColor(Integer Index) {
  // The bound is the palette's length, so both must change together. The result 0 is also black,
  // so a caller cannot tell a bad index from a black entry.
  if (Index < 0 || Index >= 31) return 0;
  return ClassicPalette[Index];
}

Integer ColorToRGB(TColor Color) {
  // A set top bit makes the value negative, which is the whole test for a system colour. For
  // example clBtnFace, 0xFF00000F, gives index 15 and so 0xC0C0C0.
  if (Color < 0) return static_cast<Integer>(GetSysColor(Color & 0xFF));
  return Color;
}

COLORREF ColorToColorRef(TColor Color) {
  // The mask turns clNone (0x1FFFFFFF) into white and clDefault (0x20000000) into black, hence a
  // caller that gives them a meaning must test before converting.
  return static_cast<COLORREF>(ColorToRGB(Color)) & 0x00FFFFFFu;
}

const std::vector<TColorName>& ColorNames() {
  // The lookups below scan from the top and take the first match. clLtGray and clDkGray are not
  // listed: their values come back as clSilver and clGray, and their names are not recognised.
  static const std::vector<TColorName> Names = {
      {clBlack, "clBlack"},
      {clMaroon, "clMaroon"},
      {clGreen, "clGreen"},
      {clOlive, "clOlive"},
      {clNavy, "clNavy"},
      {clPurple, "clPurple"},
      {clTeal, "clTeal"},
      {clGray, "clGray"},
      {clSilver, "clSilver"},
      {clRed, "clRed"},
      {clLime, "clLime"},
      {clYellow, "clYellow"},
      {clBlue, "clBlue"},
      {clFuchsia, "clFuchsia"},
      {clAqua, "clAqua"},
      {clWhite, "clWhite"},
      {clMoneyGreen, "clMoneyGreen"},
      {clSkyBlue, "clSkyBlue"},
      {clCream, "clCream"},
      {clMedGray, "clMedGray"},
      {clActiveBorder, "clActiveBorder"},
      {clActiveCaption, "clActiveCaption"},
      {clAppWorkSpace, "clAppWorkSpace"},
      {clBackground, "clBackground"},
      {clBtnFace, "clBtnFace"},
      {clBtnHighlight, "clBtnHighlight"},
      {clBtnShadow, "clBtnShadow"},
      {clBtnText, "clBtnText"},
      {clCaptionText, "clCaptionText"},
      {clDefault, "clDefault"},
      {clGradientActiveCaption, "clGradientActiveCaption"},
      {clGradientInactiveCaption, "clGradientInactiveCaption"},
      {clGrayText, "clGrayText"},
      {clHighlight, "clHighlight"},
      {clHighlightText, "clHighlightText"},
      {clHotLight, "clHotLight"},
      {clInactiveBorder, "clInactiveBorder"},
      {clInactiveCaption, "clInactiveCaption"},
      {clInactiveCaptionText, "clInactiveCaptionText"},
      {clInfoBk, "clInfoBk"},
      {clInfoText, "clInfoText"},
      {clMenu, "clMenu"},
      {clMenuBar, "clMenuBar"},
      {clMenuHighlight, "clMenuHighlight"},
      {clMenuText, "clMenuText"},
      {clNone, "clNone"},
      {clScrollBar, "clScrollBar"},
      {cl3DDkShadow, "cl3DDkShadow"},
      {cl3DLight, "cl3DLight"},
      {clWindow, "clWindow"},
      {clWindowFrame, "clWindowFrame"},
      {clWindowText, "clWindowText"},
  };
  return Names;
}

void GetColorValues(const std::function<void(const std::string&)>& Proc) {
  for (const auto& N : ColorNames()) Proc(N.Name);
}

bool ColorToIdent(TColor Color, std::string& Ident) {
  for (const auto& N : ColorNames())
    if (N.Value == Color) {
      Ident = N.Name;
      return true;
    }
  return false;
}

// Color is written only on a match, so a failed lookup leaves the caller's value as it was.
bool IdentToColor(std::string_view Ident, TColor& Color) {
  for (const auto& N : ColorNames())
    if (EqualNoCase(Ident, N.Name)) {
      Color = N.Value;
      return true;
    }
  return false;
}

std::string ColorToString(TColor Color) {
  std::string Ident;
  if (ColorToIdent(Color, Ident)) return Ident;
  char Buffer[16];
  // The cast prints a negative system colour as its bit pattern, for example $FF00000F, which
  // StringToColor reads back to the same value.
  std::snprintf(Buffer, sizeof Buffer, "$%.8X", static_cast<unsigned>(Color));
  return Buffer;
}

TColor StringToColor(std::string_view S) {
  TColor Color = 0;
  // Names are compared before any spaces are skipped, so " clRed" is refused although " 255" is
  // read.
  if (IdentToColor(S, Color)) return Color;
  std::string Text(S);
  size_t I = 0;
  while (I < Text.size() && Text[I] == ' ') ++I;
  bool Negative = false;
  if (I < Text.size() && (Text[I] == '-' || Text[I] == '+')) Negative = Text[I++] == '-';
  int Base = 10;
  if (I < Text.size() && Text[I] == '$') {
    Base = 16;
    ++I;
  } else if (I + 1 < Text.size() && Text[I] == '0' && (Text[I + 1] == 'x' || Text[I + 1] == 'X')) {
    Base = 16;
    I += 2;
  }
  // Text with no digits after the sign or prefix, such as "", "-" or "$", fails here.
  bool Ok = I < Text.size();
  uint64_t Value = 0;
  for (; Ok && I < Text.size(); ++I) {
    int Digit;
    char C = Text[I];
    if (C >= '0' && C <= '9') Digit = C - '0';
    else if (Base == 16 && C >= 'a' && C <= 'f') Digit = C - 'a' + 10;
    else if (Base == 16 && C >= 'A' && C <= 'F') Digit = C - 'A' + 10;
    else {
      Ok = false;
      break;
    }
    // Value passed the limit check on the previous round, so 64 bits hold this product without
    // overflow.
    Value = Value * Base + Digit;
    // Hex numbers may use the whole 32 bits (system colours); decimals are signed.
    if (Value > (Base == 16 ? 0xFFFFFFFFull : 0x80000000ull)) Ok = false;
  }
  // The loop lets 2147483648 through because it is valid after a minus sign; without one it does
  // not fit a signed value.
  if (Ok && Base == 10 && !Negative && Value > 0x7FFFFFFFull) Ok = false;
  if (!Ok) throw EConvertError("'" + std::string(S) + "' is not a valid colour value");
  uint32_t Bits = static_cast<uint32_t>(Value);
  // Negating as unsigned wraps, so -2147483648 works without signed overflow, and "-$1" gives
  // 0xFFFFFFFF, which is -1.
  if (Negative) Bits = 0u - Bits;
  return static_cast<TColor>(Bits);
}
