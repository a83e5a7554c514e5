// The word rules of survey files, written once for every reader of them.
#include "survey/SurveyWords.h"

#include "survey/Supermath2d.h"
#include "platform/rtl/CodePages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace {

bool IsAsciiLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
// A byte of a word's letters: ASCII letters and every byte of another script
// (UTF-8 sequences, code-page letters), which no rule here reads but which
// keep a word whole ("Mérida" is no "m" keyword).
bool IsWordByte(char C) { return IsAsciiLetter(C) || static_cast<unsigned char>(C) >= 0x80; }

char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

template <size_t N>
bool OneOf(std::string_view Word, const std::array<std::string_view, N>& Words) {
  return std::find(Words.begin(), Words.end(), Word) != Words.end();
}

// ---- Cells without a value -----------------------------------------------------

// Words tables write for a value they do not have, by their letters alone
// ("n/a" and "N.A." are "na", "#NV" and "n.v." German "nv", "k.A." German
// "ka" for "keine Angabe").
constexpr std::array<std::string_view, 25> MissingValueWords = {
    "na",      "nan",  "nv",     "nil",      "null",    "none",  "inf",      "infinity", "missing",
    "empty",   "blank", "void",  "undefined", "undef",  "nodata", "novalue", "unknown",  "ka",
    "leer",    "fehlt", "fehlend", "unbekannt", "keine", "kein",  "nichts"};

// Whether the code point at Text[I] (UTF-8) is a punctuation mark or a space
// of Unicode's Latin-1 and general punctuation blocks, a minus or a CJK mark;
// Size gets its length in bytes (1 for a byte that starts no sequence).
bool Utf8Punctuation(std::string_view Text, size_t I, size_t& Size) {
  const auto B = [&Text](size_t K) { return static_cast<unsigned char>(Text[K]); };
  uint32_t Code = B(I);
  Size = 1;
  if (Code >= 0xC0 && Code < 0xE0 && I + 1 < Text.size()) {
    Code = (Code & 0x1F) << 6 | (B(I + 1) & 0x3F);
    Size = 2;
  } else if (Code >= 0xE0 && Code < 0xF0 && I + 2 < Text.size()) {
    Code = (Code & 0x0F) << 12 | (B(I + 1) & 0x3F) << 6 | (B(I + 2) & 0x3F);
    Size = 3;
  } else if (Code >= 0xF0 && I + 3 < Text.size()) {
    Size = 4;
    return false;
  }
  // Latin-1 signs (no-break space to the inverted question mark) but its
  // ordinal indicators and the micro sign, which are letters.
  if (Code >= 0xA0 && Code <= 0xBF) return Code != 0xAA && Code != 0xB5 && Code != 0xBA;
  return Code == 0xD7 || Code == 0xF7 || (Code >= 0x2000 && Code <= 0x206F) || Code == 0x2212 ||
         (Code >= 0x2E00 && Code <= 0x2E7F) || (Code >= 0x3000 && Code <= 0x303F) ||
         (Code >= 0xFF01 && Code <= 0xFF0F);
}

// The same for a byte of Windows-1251 text: its quotes, dashes, bullet,
// ellipsis, no-break space and signs.
bool Cp1251Punctuation(unsigned char C) {
  return (C >= 0x82 && C <= 0x89 && C != 0x83) || C == 0x8B || (C >= 0x91 && C <= 0x99 && C != 0x98) ||
         C == 0x9B || C == 0xA0 || C == 0xA6 || C == 0xA7 || C == 0xA9 || C == 0xAB || C == 0xAC ||
         C == 0xAD || C == 0xAE || C == 0xB0 || C == 0xB1 || C == 0xB6 || C == 0xB7 || C == 0xBB;
}

// ---- Keywords --------------------------------------------------------------------

bool IsKeyword(std::string_view Letters) {
  return Letters == "ab" || Letters == "abcd" || Letters == "m" || Letters == "mn" || Letters == "mnop";
}

// The letters a word starts with, up to a minus sign U+2212 ("mn\u22125").
std::string_view LeadingLetters(std::string_view Word) {
  size_t N = 0;
  while (N < Word.size() && IsWordByte(Word[N]) && !Word.substr(N).starts_with("\xE2\x88\x92")) ++N;
  return Word.substr(0, N);
}

// ---- Receiver words ----------------------------------------------------------------

// Words that negate what stands beside them, in English and German: "un"
// standing apart as in "(un)fixed", and the German article's forms of "kein".
constexpr std::array<std::string_view, 20> NegatingWords = {
    "no",    "not",   "non",   "none",  "never",  "without", "un",      "nicht", "kein",    "keine",
    "keinen", "keiner", "keines", "keinem", "nie", "niemals", "ohne",   "nein",  "nope",    "nay"};
// Values that say false, anywhere on the line.
constexpr std::array<std::string_view, 3> FalseWords = {"false", "falsch", "off"};
// ... and only as the value after "fix=" or "fix:".
constexpr std::array<std::string_view, 3> FalseValues = {"0", "n", "f"};
constexpr std::array<std::string_view, 10> TrueValues = {"1", "y", "j", "t", "yes", "ja", "true", "wahr", "on", "ein"};

bool Negates(std::string_view Letters) { return OneOf(Letters, NegatingWords) || OneOf(Letters, FalseWords); }

// A piece of a word: a run of letters or of digits, with what stood before
// it since the piece before (or the word's start).
struct TPiece {
  std::string_view Text;
  std::string_view Before;
  bool Digits = false;
};

std::vector<TPiece> Pieces(std::string_view Word) {
  std::vector<TPiece> Out;
  size_t I = 0, From = 0;
  while (I < Word.size()) {
    const bool Letter = IsWordByte(Word[I]);
    if (!Letter && !IsDigit(Word[I])) {
      ++I;
      continue;
    }
    const size_t Start = I;
    while (I < Word.size() && (Letter ? IsWordByte(Word[I]) : IsDigit(Word[I]))) ++I;
    Out.push_back({Word.substr(Start, I - Start), Word.substr(From, Start - From), !Letter});
    From = I;
  }
  return Out;
}

bool EndsValue(std::string_view Separator) {
  return Separator.find_first_of("=:") != std::string_view::npos;
}

// What a run of letters holding "fix" says: negated when the letters before
// "fix" negate (with the German "ge" between them: "ungefixt"); plain when
// they are none, "ge" or such a negation, and an ending of the verb follows
// ("fix", "fixed", "fixe", "gefixt", "fixiert").
struct TFixRun {
  bool Negated = false;
  bool Plain = false;
};
TFixRun ReadFixRun(std::string_view Run) {
  const size_t At = Run.find("fix");
  std::string_view Prefix = Run.substr(0, At);
  const std::string_view Ending = Run.substr(At + 3);
  if (Prefix.ends_with("ge")) Prefix.remove_suffix(2);
  TFixRun R;
  R.Negated = !Prefix.empty() && Negates(Prefix);
  R.Plain = (Prefix.empty() || R.Negated) &&
            (Ending.empty() || Ending == "ed" || Ending == "e" || Ending == "t" || Ending == "iert" || Ending == "ing");
  return R;
}

// Whether a word holds "fix" as a word about the receivers: not after a
// digit, where it is a number mistyped ("5fix").
bool HoldsFix(std::string_view Word) {
  const size_t At = Word.find("fix");
  return At != std::string_view::npos && std::none_of(Word.begin(), Word.begin() + static_cast<std::ptrdiff_t>(At), IsDigit);
}

bool IsSeparatorWord(std::string_view Word) { return !Word.empty() && Word.find_first_not_of("=:") == std::string_view::npos; }

// Whether pieces I and I + 1 are a contraction's "n't" ("isn't", "wasn't").
bool ShortNot(const std::vector<TPiece>& P, size_t I) {
  return I + 1 < P.size() && !P[I].Digits && P[I].Text.ends_with("n") && P[I + 1].Text == "t" &&
         (P[I + 1].Before == "'" || P[I + 1].Before == "\xE2\x80\x99");
}

}  // namespace

// ---- Cells without a value -------------------------------------------------------

bool IsNoValueWord(std::string_view Word) {
  std::string Letters;
  const bool Utf8 = IsValidUtf8(Word);
  for (size_t I = 0; I < Word.size();) {
    const char C = Word[I];
    const auto U = static_cast<unsigned char>(C);
    if (IsDigit(C)) return false;
    if (U < 0x80) {
      if (IsAsciiLetter(C)) Letters += Lower(C);
      ++I;
      continue;
    }
    // A letter of another script names something; a dash or a quote does not.
    size_t Size = 1;
    if (Utf8 ? !Utf8Punctuation(Word, I, Size) : !Cp1251Punctuation(U)) return false;
    I += Size;
  }
  return Letters.empty() || OneOf(Letters, MissingValueWords);
}

// ---- Keywords ----------------------------------------------------------------------

size_t KeywordLength(std::string_view Word, bool Digits) {
  const size_t Separator = Word.find_first_of("=:");
  if (Separator != std::string_view::npos) {
    const size_t After = Word.find_first_not_of("=:", Separator);
    return After == std::string_view::npos ? Word.size() : After;
  }
  const std::string_view Keyword = LeadingLetters(Word);
  if (!IsKeyword(Keyword) || Keyword.size() == Word.size()) return Word.size();
  const std::string_view Rest = Word.substr(Keyword.size());
  const bool Sign = Rest[0] == '-' || Rest[0] == '+' || Rest.starts_with("\xE2\x88\x92");
  Double Number = 0.0;
  if ((Sign || (Digits && IsDigit(Rest[0]))) && TryTextToNumber(Rest, Number)) return Keyword.size();
  return Word.size();
}

bool MarksKeywordLine(std::string_view Word) {
  // The keyword, then nothing, its "=" or ":", a bracket ("MN(fix)=") or a
  // number typed against it; not a word going on ("M-line", "AB_Nord").
  const std::string_view Keyword = LeadingLetters(Word);
  if (IsKeyword(Keyword)) {
    const std::string_view Rest = Word.substr(Keyword.size());
    if (Rest.empty() || Rest[0] == '=' || Rest[0] == ':' || Rest[0] == '(' || Rest[0] == '[' ||
        KeywordLength(Word, true) == Keyword.size())
      return true;
  }
  const size_t Separator = Word.find_first_of("=:");
  if (Separator == std::string_view::npos) return false;
  size_t From = Separator;
  while (From > 0 && IsWordByte(Word[From - 1])) --From;
  return IsKeyword(Word.substr(From, Separator - From));
}

// ---- What a receiver line says of its receivers -------------------------------

TReceiverKindWords::TReceiverKindWords(const std::vector<std::string_view>& Words) : FRead(Words.size(), false) {
  // Nothing is about the kind on a line without "fix": a lone "no" there
  // negates nothing and is a word like any other.
  if (std::none_of(Words.begin(), Words.end(), HoldsFix)) return;
  FAny = true;
  bool Negated = false;
  bool NumberSeen = false;  // a number stood before the word at hand
  // The word that "fix=" or "fix:" standing apart waits a value from.
  bool ValueDue = false;
  for (size_t K = 0; K < Words.size(); ++K) {
    const std::string_view Word = Words[K];
    Double Number = 0.0;
    if (IsSeparatorWord(Word)) continue;  // "fix = no"
    const bool Due = std::exchange(ValueDue, false);
    const std::vector<TPiece> P = Pieces(Word);
    // The keyword's own word: its letters after the keyword ("mn(not",
    // "MN(fix)=") count; the word is the keyword's all the same.
    const size_t FirstPiece = K == 0 && !P.empty() ? 1 : 0;
    if (HoldsFix(Word)) {
      bool Plain = true, AfterFix = false, Value = false;
      for (size_t I = FirstPiece; I < P.size(); ++I) {
        const TPiece& Piece = P[I];
        if (!Piece.Digits && Piece.Text.find("fix") != std::string_view::npos) {
          const TFixRun Run = ReadFixRun(Piece.Text);
          Negated = Negated || Run.Negated;
          Plain = Plain && Run.Plain;
          AfterFix = true;
          continue;
        }
        // "fix=no", "fixed:1", "fix(0)": the value after the word.
        if (AfterFix && !Value && (EndsValue(Piece.Before) || Piece.Before.find('(') != std::string_view::npos)) {
          Value = true;
          if (OneOf(Piece.Text, FalseValues) || Negates(Piece.Text)) {
            Negated = true;
            continue;
          }
          if (OneOf(Piece.Text, TrueValues)) continue;
        }
        if (!Piece.Digits && Negates(Piece.Text)) {
          Negated = true;
          continue;
        }
        if (ShortNot(P, I)) {
          Negated = true;
          ++I;
          continue;
        }
        Plain = false;
      }
      if (K > 0) FRead[K] = true;
      if (!Plain && FOddFix.empty()) FOddFix = Word;
      // "fixed:" then "no" or "0" standing apart.
      ValueDue = !Value && (EndsValue(Word.substr(Word.rfind("fix"))) || (K + 1 < Words.size() && IsSeparatorWord(Words[K + 1])));
      continue;
    }
    if (K == 0) {
      for (size_t I = FirstPiece; I < P.size(); ++I)
        if (!P[I].Digits && Negates(P[I].Text)) Negated = true;
      continue;
    }
    // A value after "fix:" standing apart: a word, or 0 or 1 when the
    // numbers stood before "fix" (before them a digit is a coordinate).
    const bool IsNumber = TryTextToNumber(Word, Number);
    if (Due && P.size() == 1 && (!IsNumber || (NumberSeen && (P[0].Text == "0" || P[0].Text == "1")))) {
      if (OneOf(P[0].Text, FalseValues) || Negates(P[0].Text)) {
        Negated = FRead[K] = true;
        continue;
      }
      if (OneOf(P[0].Text, TrueValues)) {
        FRead[K] = true;
        continue;
      }
    }
    if (IsNumber) {
      NumberSeen = true;
      continue;
    }
    // A word of negating words only ("not", "(no)", "nicht,", "isn't")
    // is read; a word that also holds others is not, though its negation
    // counts ("no-one" says no on a line with "fix").
    // "w/o": without.
    if (Word == "w/o") {
      Negated = FRead[K] = true;
      continue;
    }
    bool All = !P.empty();
    for (size_t I = 0; I < P.size(); ++I) {
      if (ShortNot(P, I)) {
        Negated = true;
        ++I;
      } else if (!P[I].Digits && Negates(P[I].Text)) {
        Negated = true;
      } else {
        All = false;
      }
    }
    FRead[K] = All;
  }
  FFixed = !Negated;
  if (Negated) FOddFix = {};
}
