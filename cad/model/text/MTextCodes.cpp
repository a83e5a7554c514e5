// The format codes of multi-line texts: one call cuts one fragment off the
// formatted string. A fragment ends before the next code once it holds
// characters, so that each run of one format becomes one fragment; "{"
// opens a group whose state the stack keeps, "}" closes it.
#include "cad/model/text/DXFText.h"

#include "cad/model/core/CADText.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/fonts/ExtFonts.h"
#include "platform/rtl/Strings.h"

#include <cmath>

namespace {

// Applied to the three paragraph values of the "p" code, and to their default of 1.0 as well, so a
// missing number is stored as 0.999963199872.
constexpr Double IndentFactor = 0.999963199872;

bool IsHexDigit(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }

// The end is tested by subtraction, after At itself, so that At + Count is never formed and cannot
// wrap. HexOf relies on this test.
bool HexRun(const std::string& S, size_t At, size_t Count) {
  if (At > S.size() || S.size() - At < Count) return false;
  for (size_t I = 0; I < Count; ++I)
    if (!IsHexDigit(S[At + I])) return false;
  return true;
}

// Checks nothing: callers run HexRun on the same range first. "2A" gives 2 * 16 + 10 = 42; the |
// 0x20 folds upper-case letters to lower case.
Integer HexOf(const std::string& S, size_t At, size_t Count) {
  Integer V = 0;
  for (size_t I = 0; I < Count; ++I) {
    const char C = S[At + I];
    V = V * 16 + (C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10);
  }
  return V;
}

// The index of the first of Stops at or after From; the end when none.
size_t FindAny(const std::string& S, size_t From, std::string_view Stops) {
  const size_t At = S.find_first_of(Stops, std::min(From, S.size()));
  return At == std::string::npos ? S.size() : At;
}

Double NumberOr(const std::string& Text, Double Default) {
  const std::string T = Trim(Text);
  if (T.empty()) return Default;
  return ParseFloatDef(T, Default);
}

Integer IntegerOr(const std::string& Text, Integer Default) {
  Integer V = 0;
  return TryStrToInt(Trim(Text), V) ? V : Default;
}

// An 8-bit stand-in for characters the parser took as Unicode: the ASCII
// ones themselves, "?" for the rest (the Unicode text is what is drawn).
std::string NarrowForm(const WideString& W) {
  std::string S;
  for (char16_t C : W) S += C < 0x80 ? static_cast<char>(C) : '?';
  return S;
}

}  // namespace

// Hands on the format of S but neither its text nor its place.
void TcdDXFText::TakeStateOf(const TcdDXFText& S) {
  FHeight = S.FHeight;
  if (S.FStyle) WidthFactor = S.FStyle->WidthFactor;
  FLayer = S.FLayer;
  FTrueType = S.FTrueType;
  FFragmentFontFile = S.FFragmentFontFile;
  VAlign = S.VAlign;
  HAlign = S.HAlign;
  FObliqueAngle = S.FObliqueAngle;
  SetColorCode(S.FColor);
  FFont->SetName(S.FFont->Name());
  // Only these three bits are replaced. Any other bit, strike-out for one, stays as this
  // fragment's font has it.
  constexpr TmvFontStyles Kept = MvBit(fmUnderline) | MvBit(fmItalic) | MvBit(fmBold);
  TmvFontStyles Taken = S.FFont->MvStyle() & Kept;
  // A fraction's bar belongs to the fraction, not to the text after it.
  if (S.FBarUnderline) Taken = static_cast<TmvFontStyles>(Taken & ~MvBit(fmUnderline));
  FFont->SetMvStyle(static_cast<TmvFontStyles>((FFont->MvStyle() & ~Kept) | Taken));
}

// Reads from Pos, leaves Pos where the next call has to start, and returns the number of line
// breaks met. Stack holds indexes into Fragments. This fragment is pushed as Count, so the caller
// must append it there next for the index to be right.
Integer TcdDXFText::ParseMTextFragment(const std::string& S, size_t& Pos,
                                       const std::vector<std::unique_ptr<TcdDXFEntity>>& Fragments,
                                       std::vector<Integer>& Stack) {
  SetMTextFragment(true);
  FTextString.clear();
  TMTextFragmentFormat& Format = *FFormat;
  const Integer Count = static_cast<Integer>(Fragments.size());
  bool Applied = false, Opened = false, Stop = false;
  Integer Breaks = 0;

  // An entry equal to Count is this fragment, which is not in the list yet, so the answer is null
  // once it has been pushed. Apply therefore has to run before any push.
  auto Top = [&]() -> TcdDXFText* {
    if (Stack.empty() || Stack.back() < 0 || Stack.back() >= Count) return nullptr;
    return dynamic_cast<TcdDXFText*>(Fragments[static_cast<size_t>(Stack.back())].get());
  };
  // Takes over the state once per call. A second copy would undo what the codes of this fragment
  // have set since.
  auto Apply = [&] {
    if (Applied) return;
    Applied = true;
    if (TcdDXFText* T = Top()) TakeStateOf(*T);
  };
  auto PushOnce = [&] {
    if (Opened) return;
    Opened = true;
    Stack.push_back(Count);
  };
  auto SetStyleBit = [&](TmvFontStyle Bit, bool On) {
    const TmvFontStyles Old = FFont->MvStyle();
    FFont->SetMvStyle(static_cast<TmvFontStyles>(On ? (Old | MvBit(Bit)) : (Old & ~MvBit(Bit))));
  };
  // Adds up, downwards: two breaks at height 2.5 give -4 and then -8.
  auto ApplyLineBreak = [&] { Format.LineFeed -= 1.6 * FHeight; };

  if (TcdDXFText* T = Top(); T && !T->FUnicodeText.empty()) Apply();
  // A fragment that ends with text hands its state on to what follows.
  auto KeepStateGoing = [&] {
    Apply();  // the state the text was written in, before this fragment is pushed
    if (Opened) return;
    Opened = true;
    // An entry whose fragment shows only blanks gives up its place to this one; otherwise this
    // fragment goes on top of it.
    if (TcdDXFText* T = Top(); T && Trim(T->FTextString).empty())
      Stack.back() = Count;
    else
      Stack.push_back(Count);
  };

  // Runs the code whose letter is at L; answers the position after it.
  auto Code = [&](size_t L) -> size_t {
    if (L >= S.size()) {
      FTextString += '\\';  // a lone backslash at the end
      return L;
    }
    const char Letter = S[L];
    const char Before = L > 0 ? S[L - 1] : '\0';
    const char Next = L + 1 < S.size() ? S[L + 1] : '\0';
    switch (Letter) {
      // The characters 1 to 4 do the work of L, l, O and o without a backslash; the main loop
      // passes their own position as L.
      case '\x01':
      case 'L': SetStyleBit(fmUnderline, true); return L + 1;
      case '\x02':
      case 'l': SetStyleBit(fmUnderline, false); return L + 1;
      case '\x03':
      case 'O': SetStyleBit(fmStrikeOut, true); return L + 1;
      case '\x04':
      case 'o': SetStyleBit(fmStrikeOut, false); return L + 1;
      case '$':
        if (TcdDXFText* T = Top()) {
          FHeight = T->FHeight;
          FFont->SetName(T->FFont->Name());
          FBasePoint.x = T->FBasePoint.x;
        }
        FBasePoint.y -= FHeight;
        return L + 1;
      case 'A':
      case 'a':
        // Anything but 1 or 2, a missing digit included, gives 3. The min keeps the position
        // inside the string when the digit is missing.
        VAlign = Next == '1' ? 4 : Next == '2' ? 5 : 3;
        return std::min(L + 2, S.size());
      case 'B':
      case 'b':
        SetStyleBit(fmBold, Next == '1');
        return std::min(L + 2, S.size());
      case 'I':
      case 'i':
        SetStyleBit(fmItalic, Next == '1');
        return std::min(L + 2, S.size());
      case 'C':
      case 'c': {
        const size_t End = FindAny(S, L + 1, ";|");
        const std::string Number = S.substr(L + 1, End - L - 1);
        // In "\fArial|b1|c0;" each "|" starts a part as a backslash would. A c after "|" is thus
        // the character set of the font, any other c a colour.
        if (Before == '|')
          FFont->SetCharset(static_cast<Byte>(IntegerOr(Number, 1)));
        else if (Letter == 'C')
          SetColorCode(TcdDXFConverter::ColorFromIndex(IntegerOr(Number, 0)));
        else
          SetColorCode(IntegerOr(Number, 0));
        // The position returned is that of the ";" or "|", not the one after it: the main loop
        // drops a ";" and takes a "|" as the start of the next part.
        return End;
      }
      case 'F':
      case 'f': {
        // A backslash ends the name unless it starts "\U+" or "\M+", which count as characters of
        // the name.
        size_t End = L + 1;
        while (End < S.size()) {
          const char C = S[End];
          if (C == ';' || C == '{' || C == '|' || C == '}') break;
          if (C == '\\' && !(S.compare(End, 3, "\\U+") == 0 || S.compare(End, 3, "\\M+") == 0)) break;
          ++End;
        }
        const std::string Name = S.substr(L + 1, End - L - 1);
        if (Name.find("\\U+") != std::string::npos) {
          FFont->SetName("Arial");
        } else if (const size_t Shx = LowerCase(Name).find(".shx"); Shx != std::string::npos) {
          // Stroke font files are named in any letter case.
          FFragmentFontFile = Name;
          // The place found in the lower-case copy is used to cut the original: "Txt.SHX" gives
          // the font name "Txt", while the file name stays whole.
          FFont->SetName(Name.substr(0, Shx));
          FTrueType = false;
        } else {
          FFont->SetName(Name);
          FFragmentFontFile.clear();
          FTrueType = true;
        }
        // A new font starts plain. Parts such as "|b1|i1" after the name come later and switch the
        // bits on again.
        SetStyleBit(fmBold, false);
        SetStyleBit(fmItalic, false);
        return End;
      }
      case 'H':
      case 'h': {
        const size_t End = FindAny(S, L + 1, ";");
        std::string Number;
        bool Relative = false;
        for (size_t I = L + 1; I < End; ++I) {
          const char C = S[I];
          if (C == 'x' || C == 'X')
            Relative = true;
          else if ((C >= '0' && C <= '9') || C == '.')
            Number += C;
          else if (C == ',')
            Number += '.';
        }
        const Double Old = FHeight;
        // No digits means 1, so "\Hx;" keeps the height; "\H0.7x;" turns 10 into 7. An unreadable
        // number becomes -1, which the test below rejects.
        Double New = Number.empty() ? 1.0 : ParseFloatDef(Number, -1);
        if (Relative) New *= Old;
        // Repeated relative heights must not reach infinity or nothing.
        if (std::isfinite(New) && New > 0) FHeight = New;
        // The base point follows the change of height, in full for 3 and by half for 4: from 10 to
        // 7 with VAlign 4, y drops by 1.5.
        if (VAlign == 3) FBasePoint.y += FHeight - Old;
        if (VAlign == 4) FBasePoint.y += (FHeight - Old) / 2;
        return End;
      }
      case 'M':
      case 'm':
        // One digit picks the code page, then come two hex digits for each of the two bytes, hence
        // L + 7 at the end. A pair that converts to 0 falls through and is shown as written.
        if (Next == '+' && L + 2 < S.size() && S[L + 2] >= '0' && S[L + 2] <= '9' && HexRun(S, L + 3, 4)) {
          const char16_t C = DoubleByteCharToWide(static_cast<Byte>(HexOf(S, L + 3, 2)),
                                                  static_cast<Byte>(HexOf(S, L + 5, 2)), S[L + 2] - '0');
          if (C != 0) {
            FUnicodeText += C;
            FParserUnicode = true;
            FTextString = NarrowForm(FUnicodeText);
            Stop = true;
            PushOnce();
            return L + 7;
          }
        }
        break;
      case 'P':
      // A column break: the columns are laid out one below the other.
      case 'N':
        // After "|" the letter belongs to the list of another code and breaks no line.
        if (Before != '|') {
          ApplyLineBreak();
          ++Breaks;
        }
        return L + 1;
      case 'p': {
        if (L + 1 >= S.size()) return L + 1;
        const char Kind = static_cast<char>(Next | 0x20);
        const size_t End = FindAny(S, L + 2, ";|");
        const std::string Body = S.substr(L + 2, End - L - 2);
        if (Kind == 'i') {
          const std::vector<std::string> Parts = SplitString(Body, ",");
          Double Values[3] = {1.0, 1.0, 1.0};
          for (size_t I = 0; I < Parts.size() && I < 3; ++I) {
            // The first number follows the kind letter directly; the later ones carry a letter
            // that is cut off. "\pi-2,l2,t4;" gives -2, 2 and 4 before the factor.
            const std::string Part = I == 0 ? Parts[I] : (Parts[I].empty() ? Parts[I] : Parts[I].substr(1));
            Values[I] = NumberOr(Part, 1.0);
          }
          Format.FirstIndent = Values[0] * IndentFactor;
          Format.LeftIndent = Values[1] * IndentFactor;
          Format.TabStop = Values[2] * IndentFactor;
        } else if (Kind == 'l') {
          const size_t Comma = Body.find(',');
          Format.LeftIndent = NumberOr(Body.substr(0, Comma), 1.0) * IndentFactor;
          if (Comma != std::string::npos) {
            std::string Rest = Body.substr(Comma + 1);
            if (!Rest.empty() && Rest[0] >= '0' && Rest[0] <= '9') {
              Format.TabStop = 1.0 * IndentFactor;
            } else {
              // "\pl2,t4;" leaves "t4", of which one letter is cut; with "tz" two are. A digit
              // straight after the comma was handled above and gives the default tab.
              const size_t Skip = Body.find("tz") != std::string::npos ? 2 : 1;
              Rest = Rest.substr(std::min(Skip, Rest.size()));
              if (const size_t More = Rest.find(','); More != std::string::npos) Rest.erase(More);
              Format.TabStop = NumberOr(Rest, 1.0) * IndentFactor;
            }
          }
        } else if (Kind == 't') {
          const size_t Comma = Body.find(',');
          Format.TabStop = NumberOr(Comma == std::string::npos ? Body : Body.substr(Comma + 1), 1.0) * IndentFactor;
        }
        return End;
      }
      case 'S':
      case 's': {
        const size_t End = S.find(';', L + 1);
        Stop = true;
        PushOnce();
        // Without a ";" the rest of the string is shown as written, backslash included. With one,
        // "\S1/2;" leaves "1/2" as the text, and StackKind marks it as a fraction.
        if (End == std::string::npos) {
          FTextString = "\\" + S.substr(L);
          return S.size();
        }
        FTextString = S.substr(L + 1, End - L - 1);
        Format.StackKind = 1;
        return End + 1;
      }
      case 'T':
      // The argument is skipped and stored nowhere.
      case 't': return FindAny(S, L + 1, "\\;");
      case 'U':
      case 'u':
        // This character is drawn with the Symbol font, so it needs a fragment of its own; the run
        // below stops before it for the same reason.
        if (S.compare(L + 1, 5, "+2205") == 0) {
          FFont->SetName("Symbol");
          FTextString += '\xC6';
          Stop = true;
          return L + 6;
        }
        if (Next == '+' && HexRun(S, L + 2, 4)) {
          FUnicodeText += static_cast<char16_t>(HexOf(S, L + 2, 4));
          // HexRun has shown that At is not beyond the end, which compare needs, as it throws
          // there. Each further "\U+" with four digits is 7 characters long.
          size_t At = L + 6;
          // Directly following characters join the fragment.
          while (S.compare(At, 3, "\\U+") == 0 && HexRun(S, At + 3, 4) && S.compare(At + 3, 4, "2205") != 0) {
            FUnicodeText += static_cast<char16_t>(HexOf(S, At + 3, 4));
            At += 7;
          }
          FParserUnicode = true;
          FTextString = NarrowForm(FUnicodeText);
          Stop = true;
          PushOnce();
          return At;
        }
        break;
      case 'W':
      case 'w': {
        const size_t End = FindAny(S, L + 1, "\\;");
        const Double V = NumberOr(S.substr(L + 1, End - L - 1), 0);
        // Zero, negative and unreadable widths leave the factor as it was.
        if (std::isfinite(V) && V > 0) WidthFactor = static_cast<Single>(V);
        return End;
      }
      default: break;
    }
    // Not a code: shown as written.
    if (Before == '\\') {
      // For "\q" only the backslash is added and the main loop then adds the q; a doubled
      // backslash is used up here and shows one. After "|" an unknown letter is dropped.
      FTextString += '\\';
      return Letter == '\\' ? L + 1 : L;
    }
    return L + 1;
  };

  while (Pos < S.size() && Format.StackKind == 0 && !Stop) {
    const char C = S[Pos];
    if (C == '\\' || C == '|' || (C >= 1 && C <= 4)) {
      if (!FTextString.empty()) {
        const bool Doubled = C == '\\' && Pos + 1 < S.size() && S[Pos + 1] == '\\';
        // Pos stays on the code, so the next call begins with it. A doubled backslash is text and
        // does not end the fragment.
        if (Pos + 1 < S.size() && !Doubled) {
          // The fragment ends before the code; the state it had goes on.
          KeepStateGoing();
          Stop = true;
        } else if (Doubled) {
          FTextString += '\\';
          Pos += 2;
        } else {
          if (C == '\\' || C == '|') FTextString += C;
          ++Pos;
        }
        continue;
      }
      const size_t Letter = (C >= 1 && C <= 4) ? Pos : Pos + 1;
      // The inherited state has to come first, or it would overwrite what the code sets.
      Apply();
      const size_t After = Code(Letter);
      Pos = std::max(After, Pos + 1);
      continue;
    }
    switch (C) {
      case '{':
        if (!FTextString.empty()) {
          KeepStateGoing();
          Stop = true;
          continue;
        }
        // A brace at the very start of the string opens no group, so its "}" may find the stack
        // empty.
        if (Pos > 0) {
          Apply();
          PushOnce();
        }
        ++Pos;
        break;
      case '}':
        ++Pos;
        Apply();  // the text before the end of the group is in the group's state
        if (!Stack.empty()) Stack.pop_back();
        Stop = true;
        break;
      case '^':
        // The | 0x20 lets "^I" and "^i" count alike. A caret before any other character is shown,
        // one at the end of the string is dropped.
        if (const char N = Pos + 1 < S.size() ? static_cast<char>(S[Pos + 1] | 0x20) : '\0'; N == 'i' || N == 'j') {
          if (!FTextString.empty()) {
            KeepStateGoing();
            Stop = true;
            continue;
          }
          if (N == 'j') FBasePoint.x = 0;
          Format.TabAdvance = 6 * FHeight;
          Pos += 2;
        } else {
          if (Pos + 1 < S.size()) FTextString += '^';
          ++Pos;
        }
        break;
      case ';': ++Pos; break;
      default:
        FTextString += C;
        ++Pos;
        break;
    }
  }
  // A fragment that met no code takes over its state here.
  Apply();
  // A single break is measured again with the final height: "\P\H5;" after text of height 2.5
  // gives -8 instead of -4. Several breaks keep the sum of the heights each was met at.
  if (Breaks == 1) {
    Format.LineFeed = 0;
    ApplyLineBreak();
  }
  return Breaks;
}
