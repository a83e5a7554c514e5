/*
 * Implements text routines over UTF-8 byte strings: decoding and encoding, case mapping,
 * comparison, search and replace, quoting, integer conversion and line handling. DecodeUtf8 is the
 * base: case mapping, folding and collation step through text with it, and a byte it rejects is
 * handled on its own instead of ending the work. Case-insensitive search turns both texts into
 * folded code points with Fold and matches those. The linguistic order comes from CollationKey,
 * which both Collate and the sort keys use, so a change to its weights must still fit the byte
 * ranges of PutPrimary. Integer parsing ends in ValCore. Apart from constant tables and per-thread
 * scratch buffers, nothing is kept between calls.
 */
#include "platform/rtl/Strings.h"

#include "platform/rtl/CodePages.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

// --- UTF-8 ------------------------------------------------------------------

bool DecodeUtf8(std::string_view S, size_t& Index, char32_t& C) {
  // The caller must make sure that Index < S.size(): the lead byte is read without a check. C may
  // hold a half-built value after a false return, so it must not be used then.
  const size_t N = S.size();
  const auto B0 = static_cast<unsigned char>(S[Index]);
  if (B0 < 0x80) {
    C = B0;
    ++Index;
    return true;
  }
  // Len is the length the lead byte promises, Min the smallest code point that needs that length.
  // Example: D1 91 starts with C = 0x11, then (0x11 << 6) | 0x11 gives 0x451.
  size_t Len;
  char32_t Min;
  // C0 and C1 are left out because they could only begin overlong forms, and F5 and up because
  // they would pass U+10FFFF.
  if (B0 >= 0xC2 && B0 <= 0xDF) {
    Len = 2; C = B0 & 0x1F; Min = 0x80;
  } else if (B0 >= 0xE0 && B0 <= 0xEF) {
    Len = 3; C = B0 & 0x0F; Min = 0x800;
  } else if (B0 >= 0xF0 && B0 <= 0xF4) {
    Len = 4; C = B0 & 0x07; Min = 0x10000;
  } else {
    ++Index;
    return false;
  }
  // Index is below N here, so the subtraction cannot wrap. A sequence cut off by the end of the
  // text fails before any byte past it is read.
  if (N - Index < Len) {
    ++Index;
    return false;
  }
  for (size_t K = 1; K < Len; ++K) {
    const auto B = static_cast<unsigned char>(S[Index + K]);
    if ((B & 0xC0) != 0x80) {
      // Only the lead byte is skipped, not the bytes already looked at: in E2 41 the next call
      // starts at 41 and still finds the "A".
      ++Index;
      return false;
    }
    C = (C << 6) | (B & 0x3F);
  }
  // Overlong forms and surrogates are not UTF-8; they would let two spellings
  // of one name compare unequal.
  if (C < Min || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) {
    ++Index;
    return false;
  }
  Index += Len;
  return true;
}

void AppendUtf8(std::string& Out, char32_t C) {
  // Surrogates and values past U+10FFFF are replaced first, so the branches below only ever write
  // well-formed sequences of one to four bytes.
  if (C >= 0xD800 && (C <= 0xDFFF || C > 0x10FFFF)) C = 0xFFFD;
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

WideString Utf8ToWide(std::string_view S) {
  // Declared outside the if because S is made to view it; inside the block it would be destroyed
  // while S still pointed at its bytes.
  std::string Converted;
  if (!IsValidUtf8(S)) {
    Converted = CodePageToUtf8(S, 1251);
    S = Converted;
  }
  WideString Result;
  // Enough for any input: a code point takes no more UTF-16 units than it has UTF-8 bytes.
  Result.reserve(S.size());
  size_t I = 0;
  char32_t C;
  while (I < S.size()) {
    if (!DecodeUtf8(S, I, C)) C = 0xFFFD;  // cannot happen after the check
    if (C >= 0x10000) {
      // Splits the 20 bits left after the subtraction into two halves of ten. U+1F600 gives
      // 0xF600, hence D83D and DE00.
      C -= 0x10000;
      Result += static_cast<char16_t>(0xD800 + (C >> 10));
      Result += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
    } else {
      Result += static_cast<char16_t>(C);
    }
  }
  return Result;
}

std::string WideToUtf8(std::u16string_view S) {
  std::string Result;
  Result.reserve(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    char32_t C = S[I];
    // A pair is joined only when a high surrogate is directly followed by a low one; the bound is
    // tested before S[I + 1] is read.
    if (C >= 0xD800 && C <= 0xDBFF && I + 1 < S.size() && S[I + 1] >= 0xDC00 &&
        S[I + 1] <= 0xDFFF) {
      C = 0x10000 + ((C - 0xD800) << 10) + (S[I + 1] - 0xDC00);
      ++I;
    }
    AppendUtf8(Result, C);  // a lone surrogate becomes U+FFFD there
  }
  return Result;
}

Integer Utf8Length(std::string_view S) {
  if (!IsValidUtf8(S)) return static_cast<Integer>(S.size());  // one letter per 1251 byte
  Integer Count = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx). This equals the number of code
  // points only because the text was found valid above.
  for (char Ch : S)
    if ((static_cast<unsigned char>(Ch) & 0xC0) != 0x80) ++Count;
  return Count;
}

// --- Case -------------------------------------------------------------------

namespace {

char AsciiUpper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C; }
char AsciiLower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C; }

// In Latin Extended-A most letters come in pairs; which of the pair is the
// capital alternates between ranges.
bool PairUpperIsEven(char32_t C) {
  // True where the capital has the even code and its small letter the next odd one, so callers
  // switch case by clearing or setting bit 0.
  return (C >= 0x100 && C <= 0x137) || (C >= 0x14A && C <= 0x177) ||
         (C >= 0x460 && C <= 0x481) || (C >= 0x48A && C <= 0x4BF) || (C >= 0x4D0 && C <= 0x52F);
}
bool PairUpperIsOdd(char32_t C) {
  // True where the capital has the odd code and the small letter the even one after it, so callers
  // add or subtract 1 instead of touching bit 0.
  return (C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E) || (C >= 0x4C1 && C <= 0x4CE);
}

}  // namespace

// Maps one code point to one code point, so letters whose capital would need two, such as U+00DF,
// come back unchanged. Code points outside the ranges tested here are also returned as they are.
char32_t AnsiUpperChar(char32_t C) {
  if (C < 0x80) return (C >= 'a' && C <= 'z') ? C - 32 : C;
  if (C < 0x100) {
    // U+00F7 is the division sign, which sits among the small letters but has no case. U+00FF is
    // handled apart because its capital lies outside Latin-1, at U+0178.
    if (C >= 0xE0 && C <= 0xFE && C != 0xF7) return C - 32;
    if (C == 0xFF) return 0x178;
    return C;
  }
  if (C < 0x180) {
    // Must come before the pair test: dotless i lies in an even-capital range and would otherwise
    // become U+0130 instead of "I".
    if (C == 0x131) return 'I';
    if (PairUpperIsEven(C)) return C & ~char32_t(1);
    if (PairUpperIsOdd(C)) return (C & 1) ? C : C - 1;
    return C;
  }
  if (C >= 0x370 && C < 0x400) {
    // The final sigma is excluded because 32 less would be U+03A2, which is no letter; the next
    // line sends it to the ordinary capital sigma.
    if (C >= 0x3B1 && C <= 0x3CB && C != 0x3C2) return C - 32;
    if (C == 0x3C2) return 0x3A3;  // final sigma
    if (C == 0x3AC) return 0x386;
    if (C >= 0x3AD && C <= 0x3AF) return C - 37;
    if (C == 0x3CC) return 0x38C;
    if (C == 0x3CD || C == 0x3CE) return C - 63;
    return C;
  }
  if (C >= 0x400 && C < 0x530) {
    if (C >= 0x430 && C <= 0x44F) return C - 32;
    // The second Cyrillic block lies 80 below its small letters: U+0451 becomes U+0401.
    if (C >= 0x450 && C <= 0x45F) return C - 80;
    // This letter's two forms are not neighbours: the capital is U+04C0, just before the
    // odd-capital range, and the small form U+04CF just after it.
    if (C == 0x4CF) return 0x4C0;
    if (PairUpperIsEven(C)) return C & ~char32_t(1);
    if (PairUpperIsOdd(C)) return (C & 1) ? C : C - 1;
  }
  return C;
}

// The reverse of AnsiUpperChar for the paired letters, but not for all: both sigmas share one
// capital, which comes back as U+03C3, and U+0130 becomes a plain "i".
char32_t AnsiLowerChar(char32_t C) {
  if (C < 0x80) return (C >= 'A' && C <= 'Z') ? C + 32 : C;
  if (C < 0x100) {
    if (C >= 0xC0 && C <= 0xDE && C != 0xD7) return C + 32;
    return C;
  }
  if (C < 0x180) {
    // Tested before the pairs, which would turn U+0130 into the dotless i, a different letter.
    if (C == 0x130) return 'i';
    if (C == 0x178) return 0xFF;
    if (PairUpperIsEven(C)) return C | 1;
    if (PairUpperIsOdd(C)) return (C & 1) ? C + 1 : C;
    return C;
  }
  if (C >= 0x370 && C < 0x400) {
    if (C >= 0x391 && C <= 0x3AB && C != 0x3A2) return C + 32;
    if (C == 0x386) return 0x3AC;
    if (C >= 0x388 && C <= 0x38A) return C + 37;
    if (C == 0x38C) return 0x3CC;
    if (C == 0x38E || C == 0x38F) return C + 63;
    return C;
  }
  if (C >= 0x400 && C < 0x530) {
    if (C >= 0x410 && C <= 0x42F) return C + 32;
    if (C >= 0x400 && C <= 0x40F) return C + 80;
    if (C == 0x4C0) return 0x4CF;
    if (PairUpperIsEven(C)) return C | 1;
    if (PairUpperIsOdd(C)) return (C & 1) ? C + 1 : C;
  }
  return C;
}

std::string UpperCase(std::string_view S) {
  std::string R(S);
  for (char& C : R) C = AsciiUpper(C);
  return R;
}

std::string LowerCase(std::string_view S) {
  std::string R(S);
  for (char& C : R) C = AsciiLower(C);
  return R;
}

namespace {

template <class TMap>
std::string MapCase(std::string_view S, TMap Map) {
  // The result can differ in byte length from S: the two-byte dotless i becomes a one-byte "I".
  // Byte positions in S therefore need not hold in the result.
  std::string R;
  R.reserve(S.size());
  size_t I = 0;
  while (I < S.size()) {
    const auto B = static_cast<unsigned char>(S[I]);
    if (B < 0x80) {
      R += static_cast<char>(Map(B));
      ++I;
      continue;
    }
    const size_t Start = I;
    char32_t C;
    if (DecodeUtf8(S, I, C))
      AppendUtf8(R, Map(C));
    else
      R += S[Start];  // not UTF-8: kept byte for byte
  }
  return R;
}

// Case-folded code point for matching; bytes that are not UTF-8 get values no
// code point has, so they match only themselves.
char32_t FoldAt(std::string_view S, size_t& I) {
  // DecodeUtf8 moves I, so the position is saved to find the rejected byte again.
  const size_t Start = I;
  char32_t C;
  if (!DecodeUtf8(S, I, C)) return 0x110000 + static_cast<unsigned char>(S[Start]);
  // Going up and then down joins small letters that share a capital: U+03C2 and U+03C3 both end as
  // U+03C3, and the dotless i ends as "i". Lowering alone would keep them apart.
  return AnsiLowerChar(AnsiUpperChar(C));
}

}  // namespace

std::string AnsiUpperCase(std::string_view S) { return MapCase(S, AnsiUpperChar); }
std::string AnsiLowerCase(std::string_view S) { return MapCase(S, AnsiLowerChar); }

// --- Comparison -------------------------------------------------------------

Integer CompareStr(std::string_view S1, std::string_view S2) {
  const size_t N = std::min(S1.size(), S2.size());
  for (size_t I = 0; I < N; ++I) {
    // The unsigned casts keep bytes from 0x80 up above ASCII where char is signed. The result is
    // the byte difference, so callers can rely on its sign only.
    const int D = static_cast<unsigned char>(S1[I]) - static_cast<unsigned char>(S2[I]);
    if (D != 0) return D;
  }
  return S1.size() < S2.size() ? -1 : (S1.size() > S2.size() ? 1 : 0);
}

bool SameStr(std::string_view S1, std::string_view S2) { return S1 == S2; }

Integer CompareText(std::string_view S1, std::string_view S2) {
  const size_t N = std::min(S1.size(), S2.size());
  for (size_t I = 0; I < N; ++I) {
    // Folding to upper case decides where the marks between "Z" and "a" fall: "_" (0x5F) sorts
    // after every letter here, while CompareStr puts it before the small ones.
    const int D = static_cast<unsigned char>(AsciiUpper(S1[I])) -
                  static_cast<unsigned char>(AsciiUpper(S2[I]));
    if (D != 0) return D;
  }
  return S1.size() < S2.size() ? -1 : (S1.size() > S2.size() ? 1 : 0);
}

bool SameText(std::string_view S1, std::string_view S2) {
  // The lengths are compared first, which is cheap and loses nothing, since ASCII folding never
  // changes a length.
  return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

namespace {

// Base letter of an accented Latin letter (lower case), 0 when it has none.
char32_t LatinBase(char32_t L) {
  // Expects an already lowered letter; capitals in 0xC0 to 0xDE get 0. The zeros in the table
  // stand for code points without a single base letter, such as U+00E6, and for the division sign.
  if (L >= 0xE0 && L <= 0xFF) {
    static const char Bases[] = "aaaaaa\0ceeeeiiiidnooooo\0ouuuuy\0y";
    return static_cast<unsigned char>(Bases[L - 0xE0]);
  }
  if (L >= 0x100 && L < 0x180) {
    struct TRange { char32_t Last; char Base; };
    // Each entry covers the codes after the previous Last up to its own, so the entries must stay
    // in ascending order. U+010D is past 0x105 and not past 0x10D, which gives "c".
    static const TRange Ranges[] = {
        {0x105, 'a'}, {0x10D, 'c'}, {0x111, 'd'}, {0x11B, 'e'}, {0x123, 'g'}, {0x127, 'h'},
        {0x131, 'i'}, {0x133, 0},   {0x135, 'j'}, {0x138, 'k'}, {0x142, 'l'}, {0x14B, 'n'},
        {0x151, 'o'}, {0x153, 0},   {0x159, 'r'}, {0x161, 's'}, {0x167, 't'}, {0x173, 'u'},
        {0x175, 'w'}, {0x178, 'y'}, {0x17E, 'z'}, {0x17F, 's'}};
    for (const TRange& R : Ranges)
      if (L <= R.Last) return static_cast<unsigned char>(R.Base);
  }
  return 0;
}

// The weights of one character at three levels. A later level counts only when the whole texts are
// equal on the earlier ones.
struct TCollationKey {
  uint32_t Primary;    // letter ignoring case and accent
  uint32_t Secondary;  // accent
  uint32_t Tertiary;   // case: lower before upper
};

TCollationKey CollationKey(std::string_view S, size_t& I) {
  const size_t Start = I;
  char32_t C;
  if (!DecodeUtf8(S, I, C))
    return {0x3000000u + static_cast<unsigned char>(S[Start]), 0, 0};
  // The same folding as in FoldAt, so that AnsiCompareText gives 0 for the texts that AnsiSameText
  // calls equal.
  const char32_t Lower = AnsiLowerChar(AnsiUpperChar(C));
  const uint32_t Tertiary = (Lower != C) ? 1 : 0;
  if (C >= '0' && C <= '9') return {0x1000000u + C, 0, 0};
  const bool Letter = (Lower >= 'a' && Lower <= 'z') ||
                      (C >= 0xC0 && C != 0xD7 && C != 0xF7);
  if (!Letter) return {C, 0, 0};  // blanks and punctuation sort first
  char32_t Base = LatinBase(Lower);
  uint32_t Secondary = 0;
  if (Base != 0) {
    // The lowered letter itself serves as the accent weight: "é" gets the primary weight of "e"
    // and the secondary 0xE9, while a plain "e" has 0 and so comes first.
    Secondary = Lower;
  } else {
    Base = Lower;
  }
  // "ё" sorts right after "е", not before "а" where its code point puts it.
  uint32_t Weight = Base * 2;
  // Weights are doubled to leave a free odd number after each letter. U+0435 weighs 0x86A and
  // U+0436 weighs 0x86C, so U+0451 fits between them as 0x86B.
  if (Base == 0x451) Weight = 0x435 * 2 + 1;
  return {0x2000000u + Weight, Secondary, Tertiary};
}

// One pass over both texts. A primary difference decides at once; the first accent and first case
// difference are only remembered, as a later letter can still outrank them.
Integer Collate(std::string_view S1, std::string_view S2, bool CaseSensitive) {
  Integer Secondary = 0, Tertiary = 0;
  size_t I = 0, J = 0;
  while (I < S1.size() && J < S2.size()) {
    const TCollationKey A = CollationKey(S1, I), B = CollationKey(S2, J);
    if (A.Primary != B.Primary) return A.Primary < B.Primary ? -1 : 1;
    if (Secondary == 0 && A.Secondary != B.Secondary) Secondary = A.Secondary < B.Secondary ? -1 : 1;
    if (Tertiary == 0 && A.Tertiary != B.Tertiary) Tertiary = A.Tertiary < B.Tertiary ? -1 : 1;
  }
  // Length comes before accents and case: a text that runs out first is the smaller one, even if
  // an accent differed earlier.
  if (I < S1.size()) return 1;
  if (J < S2.size()) return -1;
  if (Secondary != 0) return Secondary;
  // Different texts can still get past this line: "I" and U+0130 have the same three weights, so
  // only their bytes tell them apart.
  if (CaseSensitive && Tertiary != 0) return Tertiary;
  // Equal for the user but not the same bytes (invalid sequences aside, this
  // is rare): fall back to byte order so that sorting stays total.
  return CaseSensitive ? CompareStr(S1, S2) : 0;
}

}  // namespace

Integer AnsiCompareStr(std::string_view S1, std::string_view S2) { return Collate(S1, S2, true); }
Integer AnsiCompareText(std::string_view S1, std::string_view S2) {
  return Collate(S1, S2, false);
}
bool AnsiSameText(std::string_view S1, std::string_view S2) {
  size_t I = 0, J = 0;
  // Code points are compared, not bytes, so texts of different byte length can be equal; a length
  // check up front would be wrong here. Both must be used up at the end.
  while (I < S1.size() && J < S2.size())
    if (FoldAt(S1, I) != FoldAt(S2, J)) return false;
  return I == S1.size() && J == S2.size();
}
bool AnsiSameStr(std::string_view S1, std::string_view S2) { return S1 == S2; }

namespace {

// A primary weight as bytes whose order is the weights' order, no code
// being the beginning of another and none starting with a zero byte (the
// end of a text sorts first). ASCII marks, digits and the letters a to z,
// most of any text, take one byte.
void PutPrimary(std::string& To, uint32_t Primary) {
  // The weight follows its tag with the high byte first, so that byte order is number order. Three
  // bytes are enough: the largest letter weight is 0x10FFFF * 2 = 0x21FFFE.
  auto Tagged = [&To](uint8_t Tag, uint32_t V) {
    const char B[4] = {char(Tag), char(V >> 16), char(V >> 8), char(V)};
    To.append(B, 4);
  };
  // These must agree with the bands that CollationKey hands out. The first byte of a code fixes
  // its length, which is what keeps one code from being the beginning of another.
  constexpr uint32_t Digits = 0x1000000, Letters = 0x2000000, Bytes = 0x3000000;
  constexpr uint32_t FirstLetter = 'a' * 2, LastLetter = 'z' * 2;
  if (Primary < Digits) {  // blanks and marks: their code point
    if (Primary < 0x80) To.push_back(char(0x01 + Primary));  // 0x01 .. 0x80
    else Tagged(0x81, Primary);
  } else if (Primary < Letters) {
    To.push_back(char(0x82 + (Primary - Digits - '0')));  // 0x82 .. 0x8B
  } else if (Primary < Bytes) {
    const uint32_t W = Primary - Letters;
    if (W < FirstLetter) Tagged(0x8C, W);
    else if (W <= LastLetter) To.push_back(char(0x8D + (W - FirstLetter)));  // 0x8D .. 0xBF
    else Tagged(0xC0, W);
  } else {  // a byte that is no UTF-8
    To.push_back(char(0xC1));
    To.push_back(char(Primary - Bytes));
  }
}

}  // namespace

// The key: the primary weights (PutPrimary), a zero, then the accent weights
// and, for the case-sensitive order, the case weights and the bytes
// themselves. An accent or case section that holds only zeros is written as
// one zero byte, a section with some weight as 1 and the weights: texts
// equal up to there have the same number of characters, so the sections
// line up.
std::string AnsiSortKey(std::string_view S, bool CaseSensitive) {
  std::string Key;
  AppendAnsiSortKey(Key, S, CaseSensitive);
  return Key;
}

// S must not view the buffer of To, which grows while S is still being read. Example: "Ab",
// case-sensitive, appends 8D 8F, 00, 00 for no accents, 01 01 00 for the case weights, then the
// bytes 41 62.
void AppendAnsiSortKey(std::string& To, std::string_view S, bool CaseSensitive) {
  // ASCII characters, most of any text, take their weights from a table.
  static const std::array<TCollationKey, 128> Ascii = [] {
    std::array<TCollationKey, 128> T{};
    for (size_t C = 0; C < T.size(); ++C) {
      const char Ch = static_cast<char>(C);
      size_t I = 0;
      T[C] = CollationKey(std::string_view(&Ch, 1), I);
    }
    return T;
  }();
  // Kept per thread so that their memory is reused from call to call without locking; they must be
  // cleared each time because the last key's weights are still in them.
  thread_local std::string Secondary, Tertiary;
  Secondary.clear();
  Tertiary.clear();
  // Room is asked for only at the start of a buffer. When many keys share one, an exact reserve
  // for each could force a reallocation per key instead of letting the string grow in larger
  // steps.
  if (To.empty()) To.reserve(S.size() * 2 + 8);
  auto Put = [](std::string& Out, uint32_t V) {
    const char B[4] = {char(V >> 24), char(V >> 16), char(V >> 8), char(V)};
    Out.append(B, 4);
  };
  bool AnySecondary = false, AnyTertiary = false;
  size_t I = 0;
  while (I < S.size()) {
    const auto B = static_cast<unsigned char>(S[I]);
    TCollationKey K;
    if (B < 0x80) {
      K = Ascii[B];
      ++I;
    } else {
      K = CollationKey(S, I);
    }
    PutPrimary(To, K.Primary);
    // Accent weights are held back because all primary weights must stand before them in the key,
    // just as Collate lets any primary difference win.
    Put(Secondary, K.Secondary);
    Tertiary.push_back(char(K.Tertiary));
    AnySecondary = AnySecondary || K.Secondary != 0;
    AnyTertiary = AnyTertiary || K.Tertiary != 0;
  }
  To.push_back(0);
  // The flag itself orders correctly: a text without accents writes 0 and sorts before one that
  // writes 1, as zeros would against its first accent weight.
  To.push_back(AnySecondary ? 1 : 0);
  if (AnySecondary) To += Secondary;
  if (CaseSensitive) {
    To.push_back(AnyTertiary ? 1 : 0);
    if (AnyTertiary) To += Tertiary;
    // Matches the CompareStr fallback in Collate, so only identical texts share a case-sensitive
    // key.
    To += S;
  }
}

// --- Trimming ---------------------------------------------------------------

namespace {
// The cast matters where char is signed: bytes of UTF-8 sequences would be negative there, count
// as blanks and be cut off the ends.
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }
}  // namespace

std::string Trim(std::string_view S) { return TrimRight(TrimLeft(S)); }

std::string TrimLeft(std::string_view S) {
  size_t I = 0;
  while (I < S.size() && IsBlank(S[I])) ++I;
  return std::string(S.substr(I));
}

std::string TrimRight(std::string_view S) {
  size_t N = S.size();
  while (N > 0 && IsBlank(S[N - 1])) --N;
  return std::string(S.substr(0, N));
}

// --- Search and replace -----------------------------------------------------

namespace {

// A text as folded code points, with the way back to its bytes: character K covers the bytes from
// Offsets[K] to Offsets[K + 1]. Offsets has one entry more than Chars, so this holds for the last
// character too.
struct TFolded {
  std::vector<char32_t> Chars;
  std::vector<size_t> Offsets;  // byte offset of each, plus the end
};

TFolded Fold(std::string_view S) {
  TFolded F;
  F.Chars.reserve(S.size());
  F.Offsets.reserve(S.size() + 1);
  size_t I = 0;
  while (I < S.size()) {
    F.Offsets.push_back(I);
    F.Chars.push_back(FoldAt(S, I));
  }
  F.Offsets.push_back(S.size());
  return F;
}

// Index in Text.Chars of Pattern at or after From, or npos.
size_t FindFolded(const TFolded& Text, const std::vector<char32_t>& Pattern, size_t From) {
  const size_t N = Text.Chars.size(), M = Pattern.size();
  // An empty pattern is reported as not found; callers that see it differently must test for it
  // first, as ContainsText does.
  if (M == 0 || M > N) return std::string::npos;
  for (size_t I = From; I + M <= N; ++I)
    if (std::equal(Pattern.begin(), Pattern.end(), Text.Chars.begin() + static_cast<ptrdiff_t>(I)))
      return I;
  return std::string::npos;
}

}  // namespace

std::string StringReplace(std::string_view S, std::string_view OldPattern,
                          std::string_view NewPattern, TReplaceFlags Flags) {
  // An empty pattern would be found at every position without moving From, and the loop below
  // would not end when replacing all.
  if (OldPattern.empty()) return std::string(S);
  const bool All = Flags.Contains(rfReplaceAll);
  std::string R;
  R.reserve(S.size());
  if (!Flags.Contains(rfIgnoreCase)) {
    size_t From = 0;
    for (;;) {
      const size_t At = S.find(OldPattern, From);
      if (At == std::string_view::npos) break;
      R.append(S.substr(From, At - From));
      R.append(NewPattern);
      // The search goes on after the match in S, so inserted text is never searched again:
      // replacing "aa" by "a" in "aaaa" gives "aa".
      From = At + OldPattern.size();
      if (!All) break;
    }
    R.append(S.substr(From));
    return R;
  }
  // Matching runs on folded characters, but the output is cut from S through Offsets, so text
  // outside the matches keeps its case and bytes. A match may also differ in byte length from
  // OldPattern.
  const TFolded Text = Fold(S);
  const std::vector<char32_t> Pattern = Fold(OldPattern).Chars;
  size_t From = 0;  // in characters
  for (;;) {
    const size_t At = FindFolded(Text, Pattern, From);
    if (At == std::string::npos) break;
    R.append(S.substr(Text.Offsets[From], Text.Offsets[At] - Text.Offsets[From]));
    R.append(NewPattern);
    From = At + Pattern.size();
    if (!All) break;
  }
  // From can equal the number of characters after a match at the very end; the extra entry in
  // Offsets then gives S.size() and an empty rest.
  R.append(S.substr(Text.Offsets[From]));
  return R;
}

Integer Pos(std::string_view SubStr, std::string_view S) { return PosEx(SubStr, S, 1); }

Integer PosEx(std::string_view SubStr, std::string_view S, Integer Offset) {
  if (SubStr.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size()) return 0;
  const size_t At = S.find(SubStr, static_cast<size_t>(Offset) - 1);
  return At == std::string_view::npos ? 0 : static_cast<Integer>(At + 1);
}

Integer LastDelimiter(std::string_view Delimiters, std::string_view S) {
  // Delimiters is a set of bytes, not characters: a non-ASCII delimiter would match each of its
  // bytes separately.
  const size_t At = S.find_last_of(Delimiters);
  return At == std::string_view::npos ? 0 : static_cast<Integer>(At + 1);
}

bool IsDelimiter(std::string_view Delimiters, std::string_view S, Integer Index) {
  if (Index < 1 || static_cast<size_t>(Index) > S.size()) return false;
  return Delimiters.find(S[static_cast<size_t>(Index) - 1]) != std::string_view::npos;
}

bool StartsStr(std::string_view SubText, std::string_view Text) {
  return Text.substr(0, SubText.size()) == SubText;
}
bool EndsStr(std::string_view SubText, std::string_view Text) {
  // The length test must come first, since the subtraction would otherwise wrap and substr would
  // throw.
  return Text.size() >= SubText.size() && Text.substr(Text.size() - SubText.size()) == SubText;
}
bool ContainsStr(std::string_view Text, std::string_view SubText) {
  return Text.find(SubText) != std::string_view::npos;
}

bool StartsText(std::string_view SubText, std::string_view Text) {
  // Both texts are folded whole, so the comparison is by character. The size test guards
  // std::equal, which takes its length from P and would run past a shorter T.
  const TFolded T = Fold(Text);
  const std::vector<char32_t> P = Fold(SubText).Chars;
  return P.size() <= T.Chars.size() && std::equal(P.begin(), P.end(), T.Chars.begin());
}
bool EndsText(std::string_view SubText, std::string_view Text) {
  const TFolded T = Fold(Text);
  const std::vector<char32_t> P = Fold(SubText).Chars;
  return P.size() <= T.Chars.size() && std::equal(P.rbegin(), P.rend(), T.Chars.rbegin());
}
bool ContainsText(std::string_view Text, std::string_view SubText) {
  // Needed because FindFolded gives npos for an empty pattern; this keeps the answer the same as
  // that of ContainsStr.
  if (SubText.empty()) return true;
  return FindFolded(Fold(Text), Fold(SubText).Chars, 0) != std::string::npos;
}

std::vector<std::string> SplitString(std::string_view S, std::string_view Delimiters) {
  std::vector<std::string> Parts;
  size_t From = 0;
  for (;;) {
    const size_t At = S.find_first_of(Delimiters, From);
    if (At == std::string_view::npos) break;
    Parts.emplace_back(S.substr(From, At - From));
    From = At + 1;
  }
  // The rest is added even when empty, so there is always one piece more than there are
  // delimiters: "a,,b" gives "a", "", "b", and an empty S gives one empty piece.
  Parts.emplace_back(S.substr(From));
  return Parts;
}

// --- Pieces -----------------------------------------------------------------

std::string Copy(std::string_view S, Integer Index, Integer Count) {
  // An Index below 1 moves to the start without shortening Count, so Copy("abc", -5, 2) is "ab".
  const size_t Start = Index < 1 ? 0 : static_cast<size_t>(Index) - 1;
  if (Count <= 0 || Start >= S.size()) return {};
  return std::string(S.substr(Start, static_cast<size_t>(Count)));
}

void Delete(std::string& S, Integer Index, Integer Count) {
  // Unlike Copy, an Index below 1 is not moved to the start: nothing is deleted. A Count past the
  // end is cut by erase.
  if (Index < 1 || static_cast<size_t>(Index) > S.size() || Count <= 0) return;
  S.erase(static_cast<size_t>(Index) - 1, static_cast<size_t>(Count));
}

void Insert(std::string_view Source, std::string& S, Integer Index) {
  size_t At = Index < 1 ? 0 : static_cast<size_t>(Index) - 1;
  At = std::min(At, S.size());
  S.insert(At, Source);
}

std::string StringOfChar(char Ch, Integer Count) {
  return Count <= 0 ? std::string() : std::string(static_cast<size_t>(Count), Ch);
}

std::string DupeString(std::string_view S, Integer Count) {
  std::string R;
  if (Count <= 0) return R;
  R.reserve(S.size() * static_cast<size_t>(Count));
  for (Integer I = 0; I < Count; ++I) R.append(S);
  return R;
}

// --- Quoting ----------------------------------------------------------------

std::string AnsiQuotedStr(std::string_view S, char Quote) {
  std::string R;
  R.reserve(S.size() + 2);
  R += Quote;
  for (char C : S) {
    R += C;
    if (C == Quote) R += Quote;
  }
  R += Quote;
  return R;
}

std::string QuotedStr(std::string_view S) { return AnsiQuotedStr(S, '\''); }

std::string AnsiExtractQuotedStr(std::string_view S, Integer& Index, char Quote) {
  // On both early returns Index stays where it was, which lets a caller see that no quoted text
  // began there.
  if (Index < 1 || static_cast<size_t>(Index) > S.size()) return {};
  size_t I = static_cast<size_t>(Index) - 1;
  if (S[I] != Quote) return {};
  ++I;
  std::string R;
  while (I < S.size()) {
    if (S[I] == Quote) {
      // A doubled quote stands for one quote and does not close the text. From Index 1, 'a''b' c
      // yields a'b and leaves Index at 7, on the blank.
      if (I + 1 < S.size() && S[I + 1] == Quote) {
        R += Quote;
        I += 2;
        continue;
      }
      ++I;  // the closing quote
      break;
    }
    R += S[I++];
  }
  Index = static_cast<Integer>(I + 1);
  return R;
}

std::string AnsiExtractQuotedStr(const char*& P, char Quote) {
  if (P == nullptr || *P != Quote) return {};
  // P must point to zero-terminated text: its whole length is measured here, on every call.
  const std::string_view S(P);
  Integer Index = 1;
  std::string R = AnsiExtractQuotedStr(S, Index, Quote);
  // Index started at 1, so Index - 1 is the number of bytes read; it is 0 when nothing was taken.
  P += Index - 1;
  return R;
}

std::string AnsiDequotedStr(std::string_view S, char Quote) {
  Integer Index = 1;
  if (S.size() < 2 || S.front() != Quote || S.back() != Quote) return std::string(S);
  std::string R = AnsiExtractQuotedStr(S, Index, Quote);
  // "'ab'cd" or "'ab''" is not one quoted text: leave it alone.
  if (static_cast<size_t>(Index) != S.size() + 1) return std::string(S);
  return R;
}

// --- Integers ---------------------------------------------------------------

namespace {

std::string ToDecimal(Int64 V) {
  // A 64-bit value needs at most 20 characters with its sign, so to_chars cannot run out of room
  // and its error code need not be looked at.
  char Buf[24];
  auto Res = std::to_chars(Buf, Buf + sizeof Buf, V);
  return std::string(Buf, Res.ptr);
}
std::string ToDecimalU(UInt64 V) {
  char Buf[24];
  auto Res = std::to_chars(Buf, Buf + sizeof Buf, V);
  return std::string(Buf, Res.ptr);
}

std::string ToHex(UInt64 V, Integer Digits) {
  static const char HexDigits[] = "0123456789ABCDEF";
  char Buf[16];
  int N = 0;
  // Digits come out lowest first and are turned round below. The do loop makes zero yield one
  // digit.
  do {
    Buf[N++] = HexDigits[V & 0xF];
    V >>= 4;
  } while (V != 0);
  // Digits only widens the result, to 32 at most; it never cuts the value. ToHex(0x1F, 4) has N =
  // 2 and Width = 4, giving "001F".
  const Integer Width = std::min<Integer>(std::max<Integer>(Digits, N), 32);
  std::string R(static_cast<size_t>(Width - N), '0');
  while (N > 0) R += Buf[--N];
  return R;
}

// The reader behind ValInt: Bits is the width of the target type. Hex may
// fill all Bits (the unsigned pattern is taken as it stands), decimal must
// fit the signed range.
void ValCore(std::string_view S, unsigned Bits, Int64& Value, Integer& Code) {
  const UInt64 SignedMax = (UInt64(1) << (Bits - 1)) - 1;
  // 64 is a case of its own because shifting a 64-bit value by 64 is undefined.
  const UInt64 UnsignedMax = Bits == 64 ? ~UInt64(0) : (UInt64(1) << Bits) - 1;
  const size_t N = S.size();
  size_t I = 0;
  // Set before any parsing, so each failing return leaves 0 behind.
  Value = 0;
  while (I < N && (S[I] == ' ' || S[I] == '\t')) ++I;
  bool Negative = false;
  if (I < N && (S[I] == '+' || S[I] == '-')) Negative = S[I++] == '-';
  bool Hex = false;
  if (I < N && S[I] == '$') {
    Hex = true;
    ++I;
  } else if (I + 1 < N && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
    Hex = true;
    I += 2;
  }
  // Reached by an empty text, a lone sign, or a "$" or "0x" without digits. For "$" the code is 2.
  if (I >= N) {
    Code = static_cast<Integer>(N + 1);
    return;
  }
  // A negative decimal may go one further than a positive one: with 32 bits, -2147483648 is
  // accepted and 2147483648 is not.
  const UInt64 Limit = Hex ? UnsignedMax : SignedMax + (Negative ? 1 : 0);
  UInt64 Acc = 0;
  for (; I < N; ++I) {
    const char C = S[I];
    unsigned D;
    if (C >= '0' && C <= '9')
      D = static_cast<unsigned>(C - '0');
    else if (Hex && C >= 'a' && C <= 'f')
      D = static_cast<unsigned>(C - 'a' + 10);
    else if (Hex && C >= 'A' && C <= 'F')
      D = static_cast<unsigned>(C - 'A' + 10);
    else {
      Code = static_cast<Integer>(I + 1);
      return;
    }
    const unsigned Radix = Hex ? 16 : 10;
    // Tests before multiplying, so Acc itself cannot overflow. For 2147483648 in 32 bits, Acc is
    // 214748364 and (2147483647 - 8) / 10 is 214748363, so the code is 10, the place of the last
    // digit.
    if (Acc > (Limit - D) / Radix) {  // overflow: this digit is the bad one
      Code = static_cast<Integer>(I + 1);
      return;
    }
    Acc = Acc * Radix + D;
  }
  if (Negative) Acc = UInt64(0) - Acc;
  // Negating in 64 bits sets the bits above the target width; they are cleared here and put back
  // below only if the sign bit is set. "$FFFFFFFF" in 32 bits thus becomes -1.
  Acc &= UnsignedMax;
  // Sign-extend from Bits (well defined: unsigned to signed is modular).
  if (Bits < 64 && (Acc >> (Bits - 1)) != 0) Acc |= ~UnsignedMax;
  Value = static_cast<Int64>(Acc);
  Code = 0;
}

[[noreturn]] void RaiseNotInteger(std::string_view S) {
  throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
}

}  // namespace

std::string IntToStr(Integer Value) { return ToDecimal(Value); }
std::string IntToStr(Int64 Value) { return ToDecimal(Value); }
std::string IntToStr(Cardinal Value) { return ToDecimalU(Value); }
std::string IntToStr(UInt64 Value) { return ToDecimalU(Value); }

std::string IntToHex(Integer Value, Integer Digits) {
  // Going through the unsigned type of the same width keeps the sign from spreading to 64 bits: -1
  // shows 8 digits, not 16.
  return ToHex(static_cast<Cardinal>(Value), Digits);
}
std::string IntToHex(Int64 Value, Integer Digits) {
  return ToHex(static_cast<UInt64>(Value), Digits);
}
std::string IntToHex(Cardinal Value, Integer Digits) { return ToHex(Value, Digits); }
std::string IntToHex(UInt64 Value, Integer Digits) { return ToHex(Value, Digits); }

void ValInt(std::string_view S, Integer& Value, Integer& Code) {
  Int64 V;
  ValCore(S, 32, V, Code);
  // Cannot lose anything: ValCore with 32 bits returns a value already sign-extended from that
  // width, or 0.
  Value = static_cast<Integer>(V);
}

void ValInt(std::string_view S, Int64& Value, Integer& Code) { ValCore(S, 64, Value, Code); }

// Value is overwritten with 0 on failure, so a caller cannot keep a default in it; StrToIntDef
// uses a variable of its own for that reason.
bool TryStrToInt(std::string_view S, Integer& Value) {
  Integer Code;
  ValInt(S, Value, Code);
  return Code == 0;
}

bool TryStrToInt64(std::string_view S, Int64& Value) {
  Integer Code;
  // The type of Value picks the 64-bit ValInt.
  ValInt(S, Value, Code);
  return Code == 0;
}

Integer StrToInt(std::string_view S) {
  Integer V;
  if (!TryStrToInt(S, V)) RaiseNotInteger(S);
  return V;
}

Int64 StrToInt64(std::string_view S) {
  Int64 V;
  if (!TryStrToInt64(S, V)) RaiseNotInteger(S);
  return V;
}

Integer StrToIntDef(std::string_view S, Integer Default) {
  Integer V;
  return TryStrToInt(S, V) ? V : Default;
}

Int64 StrToInt64Def(std::string_view S, Int64 Default) {
  Int64 V;
  return TryStrToInt64(S, V) ? V : Default;
}

bool TryStrToBool(std::string_view S, bool& Value) {
  if (SameText(S, "True")) {
    Value = true;
    return true;
  }
  if (SameText(S, "False")) {
    Value = false;
    return true;
  }
  // Parsed into a local, so Value stays untouched when the text is neither word nor number. Any
  // integer form works: "$0" is false and "-1" is true.
  Int64 N;
  if (!TryStrToInt64(S, N)) return false;
  Value = N != 0;
  return true;
}

bool StrToBool(std::string_view S) {
  bool V;
  if (!TryStrToBool(S, V))
    throw EConvertError("'" + std::string(S) + "' is not a valid boolean value");
  return V;
}

bool StrToBoolDef(std::string_view S, bool Default) {
  bool V;
  return TryStrToBool(S, V) ? V : Default;
}

std::string BoolToStr(bool B, bool UseBoolStrs) {
  if (UseBoolStrs) return B ? "True" : "False";
  // Both forms are read back by TryStrToBool, as words or as numbers.
  return B ? "-1" : "0";
}

// --- Lines ------------------------------------------------------------------

std::string AdjustLineBreaks(std::string_view S, TTextLineBreakStyle Style) {
  const std::string_view Break = Style == tlbsCRLF ? "\r\n" : "\n";
  std::string R;
  R.reserve(S.size() + S.size() / 16);
  for (size_t I = 0; I < S.size(); ++I) {
    const char C = S[I];
    if (C == '\r') {
      // Takes the LF of a CR LF together with its CR, so the pair gives one break. LF followed by
      // CR is not a pair and gives two.
      if (I + 1 < S.size() && S[I + 1] == '\n') ++I;
      R.append(Break);
    } else if (C == '\n') {
      R.append(Break);
    } else {
      R += C;
    }
  }
  return R;
}

std::string WrapText(std::string_view Line, std::string_view BreakStr,
                     std::string_view BreakChars, Integer MaxCol) {
  std::string R;
  R.reserve(Line.size() + Line.size() / 8);
  // Col counts characters while BreakAt counts bytes in R, so ColAtBreak keeps the column that
  // belongs to BreakAt. With MaxCol 5, "aaa bbb" notes BreakAt 4 and ColAtBreak 4; the second "b"
  // would be column 6, so the break goes in at 4 and Col becomes 1.
  Integer Col = 0;               // characters on the current output line
  size_t BreakAt = std::string::npos;  // in R: just after the last break char
  Integer ColAtBreak = 0;
  char Quote = 0;
  size_t I = 0;
  while (I < Line.size()) {
    const char C = Line[I];
    if (C == '\r' || C == '\n') {
      R += C;
      ++I;
      if (C == '\r' && I < Line.size() && Line[I] == '\n') R += Line[I++];
      // An existing break starts afresh: the old break position belongs to a finished line, and a
      // quote left open does not reach into the next line.
      Col = 0;
      BreakAt = std::string::npos;
      Quote = 0;
      continue;
    }
    const size_t Start = I;
    char32_t Cp;
    if (!DecodeUtf8(Line, I, Cp)) Cp = 0xFFFD;
    // Only whole ASCII characters can be break characters; otherwise the lead byte of a longer
    // sequence might match a byte in BreakChars.
    const bool IsBreakChar = Quote == 0 && Cp < 0x80 && BreakChars.find(C) != std::string_view::npos;
    // A break character never triggers the break, so a blank may stand past MaxCol instead of
    // beginning the next line. Without a noted position, as in a single long word, the line just
    // runs on.
    if (!IsBreakChar && Col + 1 > MaxCol && BreakAt != std::string::npos) {
      R.insert(BreakAt, BreakStr);
      Col -= ColAtBreak;
      // The position is used up; a second break needs a new break character on the new line.
      BreakAt = std::string::npos;
    }
    R.append(Line.substr(Start, I - Start));
    ++Col;
    // Inside quotes only the same quote character ends the state, so a " within '...' is plain
    // text. Break positions noted before the quote stay usable, which moves the quoted text to the
    // next line in one piece.
    if (Quote != 0) {
      if (C == Quote) Quote = 0;
    } else if (C == '\'' || C == '"') {
      Quote = C;
    } else if (IsBreakChar) {
      BreakAt = R.size();
      ColAtBreak = Col;
    }
  }
  return R;
}
