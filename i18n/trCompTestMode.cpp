/*
 * Builds the altered form in which a text appears in test mode, keeps the settings that steer it,
 * and looks up character-set values by name. TestModeTextOf takes a text and a TTestModeInfo,
 * picks a branch by Kind and works on whole UTF-8 characters, so filler never lands inside a
 * sequence. It does not consult Active; whether to transform at all is the caller's decision. The
 * width branch measures on an off-screen bitmap, while the other two need the characters alone.
 */
#include "i18n/trCompTestMode.h"

#include "i18n/MemIni.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <memory>
#include <vector>

// The size comes from CharsetNameCount: with too few entries the rest would have a null Name,
// which CharsetByName would then compare against.
const TCharsetName CharsetNames[CharsetNameCount] = {
    {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},        {"SHIFTJIS_CHARSET", 128},   {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},     {"GB2312_CHARSET", 134},     {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},     {"TURKISH_CHARSET", 162},    {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},    {"ARABIC_CHARSET", 178},     {"BALTIC_CHARSET", 186},
    {"RUSSIAN_CHARSET", 204},   {"THAI_CHARSET", 222},       {"EASTEUROPE_CHARSET", 238},
    {"OEM_CHARSET", 255}};

// Value is written only on a match, so a caller's preset survives a failed lookup.
bool CharsetByName(const std::string& Name, Byte& Value, bool IgnoreCase) {
  for (const TCharsetName& C : CharsetNames)
    if (IgnoreCase ? SameText(Name, C.Name) : Name == C.Name) {
      Value = C.Value;
      return true;
    }
  return false;
}

WideString CharsetTextToWide(const std::string& Text, Byte) { return Utf8ToWide(Text); }

std::string WideToCharsetText(const WideString& Text, Byte) { return WideToUtf8(Text); }

// --- Test-mode settings ------------------------------------------------------------------

void TTestModeInfo::SetExpandWidthPercent(Integer Value) { FExpandWidthPercent = std::clamp(Value, 0, 1000); }

void TTestModeInfo::SetExpandCharsPercent(Integer Value) { FExpandCharsPercent = std::clamp(Value, 0, 1000); }

void TTestModeInfo::SetPaddingChar(const std::string& Value) {
  // One character: the first of the text.
  size_t I = 0;
  char32_t C = 0;
  if (Value.empty() || !DecodeUtf8(Value, I, C)) return;
  FPaddingChar = Value.substr(0, I);
}

void TTestModeInfo::Assign(TPersistent* Source) {
  // The fields are copied directly because the source's setters have already limited them. Any
  // other source, null included, fails the cast and goes to the base class.
  if (auto* S = dynamic_cast<TTestModeInfo*>(Source)) {
    FActive = S->FActive;
    FKind = S->FKind;
    FExpandWidthPercent = S->FExpandWidthPercent;
    FExpandCharsPercent = S->FExpandCharsPercent;
    FPaddingChar = S->FPaddingChar;
    return;
  }
  TPersistent::Assign(Source);
}

void TTestModeInfo::Publish(TPublisher<TTestModeInfo>& P) {
  using T = TTestModeInfo;
  // The defaults repeat the member initialisers in the header; a change to one needs the same
  // change to the other.
  P.Property("Active", &T::Active, &T::SetActive).Default(false);
  P.Property("Kind", &T::Kind, &T::SetKind).Default(tmkExpandWidth);
  P.Property("ExpandWidthPercent", &T::ExpandWidthPercent, &T::SetExpandWidthPercent).Default(100);
  P.Property("ExpandCharsPercent", &T::ExpandCharsPercent, &T::SetExpandCharsPercent).Default(100);
  P.Property("PaddingChar", &T::PaddingChar, &T::SetPaddingChar);
}

namespace {
// The text's characters, each as its UTF-8 bytes (a byte that is not UTF-8
// stands alone).
std::vector<std::string> Characters(const std::string& Text) {
  std::vector<std::string> Out;
  size_t I = 0;
  while (I < Text.size()) {
    const size_t Start = I;
    char32_t C = 0;
    // Stepping at least one byte guarantees that the loop ends, and no byte is lost: joining the
    // pieces gives the text back.
    if (!DecodeUtf8(Text, I, C) || I == Start) I = Start + 1;
    Out.emplace_back(Text.substr(Start, I - Start));
  }
  return Out;
}

std::string Join(const std::vector<std::string>& Chars) {
  std::string S;
  for (const std::string& C : Chars) S += C;
  return S;
}

// Widths as the screen shows them in Tahoma at 8 points.
class TMeasure {
public:
  // One pixel is enough, since the bitmap only supplies a canvas to measure on and nothing is
  // drawn.
  TMeasure() : FBitmap(std::make_unique<TBitmap>()) {
    FBitmap->SetWidth(1);
    FBitmap->SetHeight(1);
    FBitmap->Canvas()->Font()->SetName("Tahoma");
    FBitmap->Canvas()->Font()->SetSize(8);
  }
  Integer Width(const std::string& S) { return FBitmap->Canvas()->TextWidth(S); }

private:
  std::unique_ptr<TBitmap> FBitmap;
};
}  // namespace

std::string TestModeTextOf(const std::string& Text, const TTestModeInfo& Info) {
  const std::string& Pad = Info.PaddingChar();
  switch (Info.Kind()) {
    case tmkFlipCase: {
      std::string Out;
      Out.reserve(Text.size());
      for (const std::string& C : Characters(Text)) {
        const std::string Lower = AnsiLowerCase(C);
        // A character that lowercasing changes was upper case; otherwise its upper-case form is
        // taken, which leaves digits and signs as they are: "Ab1" becomes "aB1".
        Out += Lower != C ? Lower : AnsiUpperCase(C);
      }
      return Out;
    }
    case tmkExpandChars: {
      const std::vector<std::string> Chars = Characters(Text);
      const Int64 N = static_cast<Int64>(Chars.size());
      // E is the number of fillers still to place. Each step puts E divided by the characters left
      // after the current one, and the last step divides by 1, so none remain. "abcd" at 50
      // percent has E = 2 and K = 0, 0, 1, 1, giving "abc*d*".
      Int64 E = N * Info.ExpandCharsPercent() / 100;
      std::string Out;
      for (Int64 P = 1; P <= N; ++P) {
        const Int64 K = E / (N - P + 1);
        Out += Chars[static_cast<size_t>(P - 1)];
        for (Int64 J = 0; J < K; ++J) Out += Pad;
        E -= K;
      }
      return Out;
    }
    case tmkExpandWidth:
    default: {
      TMeasure M;
      std::vector<std::string> Chars = Characters(AnsiUpperCase(Text));
      const Integer W = M.Width(Text);
      // The target is based on the width of the original text, although the filler goes into its
      // upper-case form; if that form is already wide enough, nothing is inserted.
      const Integer Target = W + Info.ExpandWidthPercent() * W / 100;
      Integer Width = M.Width(Join(Chars));
      Integer I = static_cast<Integer>(Chars.size());
      while (Width < Target) {
        const Integer At = std::clamp(I, 1, static_cast<Integer>(Chars.size()) + 1);
        Chars.insert(Chars.begin() + (At - 1), Pad);
        const Integer Now = M.Width(Join(Chars));
        // A filler without width would never reach the target.
        if (Now <= Width) break;
        Width = Now;
        I -= 2;
        if (I <= 1) I = static_cast<Integer>(Chars.size()) - 1;
      }
      return Join(Chars);
    }
  }
}
