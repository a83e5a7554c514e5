/*
 * Converts a drawing's code-page bytes to UTF-16, expands the %% codes in its texts, and parses
 * numbers, hexadecimal values and colours. The case-insensitive replacements all run through one
 * left-to-right scanner, which either inserts one fixed text or cycles through several. The
 * replacement list is the only state kept between calls, and expanding control codes reads it
 * afresh each time. Malformed input gives an empty result, zero or the caller's default.
 */
#include "cad/model/core/CADText.h"

#include "platform/rtl/CodePages.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"

std::vector<std::pair<std::string, std::string>> CADTextReplacements;

namespace {

// Letters compare ignoring ASCII case only: the bytes above 0x7F belong to
// the drawing's code page and stay as they are.
char LowerAscii(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

// At must not exceed Text.size(): the subtraction is unsigned and would wrap.
bool MatchesAt(std::string_view Text, size_t At, std::string_view Pattern) {
  if (Text.size() - At < Pattern.size()) return false;
  for (size_t I = 0; I < Pattern.size(); ++I)
    if (LowerAscii(Text[At + I]) != LowerAscii(Pattern[I])) return false;
  return true;
}

// Replaces each occurrence by the next of Replacements, round and round.
std::string ReplaceAlternately(std::string_view Text, std::string_view Pattern,
                               std::span<const std::string_view> Replacements) {
  std::string Out;
  Out.reserve(Text.size());
  size_t Next = 0;
  for (size_t I = 0; I < Text.size();) {
    if (MatchesAt(Text, I, Pattern)) {
      Out += Replacements[Next];
      Next = (Next + 1) % Replacements.size();
      I += Pattern.size();
    } else {
      Out += Text[I++];
    }
  }
  return Out;
}

}  // namespace

WideString CodePageToWide(std::string_view Bytes, Integer CodePage) {
  if (!IsSupportedCodePage(CodePage)) return {};
  return Utf8ToWide(CodePageToUtf8(Bytes, CodePage));
}

char16_t DoubleByteCharToWide(Byte First, Byte Second, Integer FontKind) {
  Integer CodePage = CP_ACP;
  switch (FontKind) {
    case 1: CodePage = 932; break;
    case 2: CodePage = 950; break;
    case 3: CodePage = 949; break;
    case 5: CodePage = 936; break;
    default: break;
  }
  const char Bytes[2] = {static_cast<char>(First), static_cast<char>(Second)};
  const WideString W = CodePageToWide(std::string_view(Bytes, 2), CodePage);
  // Only the first UTF-16 unit is returned, even if the two bytes convert to more.
  return W.empty() ? char16_t(0) : W[0];
}

void ReplaceTextNoCase(std::string& Text, std::string_view Pattern, std::string_view Replacement) {
  if (Pattern.empty()) return;
  const std::string_view Replacements[1] = {Replacement};
  Text = ReplaceAlternately(Text, Pattern, Replacements);
}

std::string ReplaceTextControlCodes(std::string_view Text) {
  // Most values hold no code at all: no copies for them.
  if (CADTextReplacements.empty() && Text.find("%%") == std::string_view::npos) return std::string(Text);
  std::string S(Text);
  // Pairs apply in list order, each to the result of the one before. Running ahead of the built-in
  // codes lets a value contain "%%d" and still have it expanded.
  for (const auto& [Name, Value] : CADTextReplacements) ReplaceTextNoCase(S, Name, Value);
  ReplaceTextNoCase(S, "%%d", "\xB0");
  ReplaceTextNoCase(S, "%%p", "\xB1");
  ReplaceTextNoCase(S, "%%c", "\\U+2205");
  // Odd occurrences switch underlining on and even ones off: "%%uAB%%u" becomes 0x01, "AB", 0x02.
  // Every call starts again with the on mark.
  const std::string_view Underline[2] = {std::string_view("\x01", 1), std::string_view("\x02", 1)};
  S = ReplaceAlternately(S, "%%u", Underline);
  const std::string_view Overline[2] = {std::string_view("\x03", 1), std::string_view("\x04", 1)};
  return ReplaceAlternately(S, "%%o", Overline);
}

Extended ParseFloatDef(const std::string& Text, Extended Default) {
  Double Value = 0;
  Integer Code = 0;
  ValFloat(Text, Value, Code);
  if (Code == 0) return Value;
  // Code is the 1-based position of the first bad character, so Code - 1 characters precede it:
  // "12.5mm" gives 5, and "12.5" is parsed again.
  ValFloat(Text.substr(0, static_cast<size_t>(Code - 1)), Value, Code);
  if (Code != 0 && Value == 0) return Default;
  return Value;
}

Integer HexStrToIntDef(std::string_view Text, Integer Default) {
  Integer Value = 0;
  Integer Code = 0;
  // The "$" prefix makes ValInt read hexadecimal: "1F" gives 31.
  ValInt("$" + std::string(Text), Value, Code);
  return Code == 0 ? Value : Default;
}

Integer TrueColorToRGB(Cardinal Value) {
  const Cardinal V = Value & 0xFFFFFF00u;
  // 0x11223300 becomes 0x332211. The top byte stays zero, so the result cannot collide with the
  // special colour codes above 0x00FFFFFF.
  const Cardinal R = (V >> 24) | ((V >> 8) & 0xFF00u) | ((V << 8) & 0xFF0000u);
  return static_cast<Integer>(R);
}

Integer IndexOfString(std::string_view Text, std::span<const std::string> Items) {
  for (size_t I = 0; I < Items.size(); ++I)
    if (Items[I] == Text) return static_cast<Integer>(I);
  return static_cast<Integer>(Items.size());
}

bool FileExistsLocal(const std::string& FileName) {
  if (FileName.starts_with("//") || FileName.starts_with("\\\\")) return false;
  return FileExists(FileName);
}
