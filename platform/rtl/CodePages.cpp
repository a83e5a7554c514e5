#include "platform/rtl/CodePages.h"

#include "platform/rtl/Strings.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>

namespace {

// The system's pages are those of the machines the program's files come
// from: ANSI 1251 and OEM 866.
Integer ResolveCodePage(Integer CodePage) {
  if (CodePage == CP_ACP) return 1251;
  if (CodePage == CP_OEMCP) return 866;
  return CodePage;
}

// glibc's converter name, or nullptr.
const char* IconvName(Integer CodePage) {
  switch (CodePage) {
    case 874: return "CP874";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 866: return "CP866";
    case 437: return "CP437";
    case 10000: return "MACINTOSH";
    case 20127: return "ASCII";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1361: return "JOHAB";
    default: break;
  }
  // 28591..28606 are ISO 8859-1..16; there is no 8859-12.
  static const char* const Iso[] = {
      "ISO-8859-1",  "ISO-8859-2",  "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",
      "ISO-8859-7",  "ISO-8859-8",  "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11", nullptr,
      "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16"};
  if (CodePage >= 28591 && CodePage <= 28606) return Iso[CodePage - 28591];
  return nullptr;
}

bool IsDoubleByte(Integer CodePage) {
  return CodePage == 932 || CodePage == 936 || CodePage == 949 || CodePage == 950 ||
         CodePage == 1361;
}

// Converters stay open until the process ends: opening one costs far more
// than a typical conversion, and the program is single-threaded. They are
// closed at exit so that leak checkers see nothing left behind.
struct TConverterCache {
  std::map<std::pair<std::string, std::string>, iconv_t> Open;
  ~TConverterCache() {
    for (auto& Entry : Open)
      if (Entry.second != reinterpret_cast<iconv_t>(-1)) iconv_close(Entry.second);
  }
};

iconv_t Converter(const char* To, const char* From) {
  static TConverterCache Cache;
  auto Key = std::make_pair(std::string(To), std::string(From));
  auto It = Cache.Open.find(Key);
  if (It != Cache.Open.end()) return It->second;
  iconv_t Cd = iconv_open(To, From);
  Cache.Open.emplace(Key, Cd);
  return Cd;
}

bool IsOpen(iconv_t Cd) { return Cd != reinterpret_cast<iconv_t>(-1); }

// Runs Cd over In. OnBad(Pos, Out) is called at a sequence the converter
// rejects (Pos is its offset in In); it appends a stand-in to Out and returns
// how many input bytes to skip (at least 1).
template <class TOnBad>
std::string RunIconv(iconv_t Cd, std::string_view In, TOnBad OnBad) {
  iconv(Cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  std::string Out;
  Out.resize(In.size() * 3 + 16);
  size_t Used = 0;
  char* InP = const_cast<char*>(In.data());  // iconv's signature; never written
  size_t InLeft = In.size();
  bool Flushed = false;
  while (!Flushed) {
    char* OutP = Out.data() + Used;
    size_t OutLeft = Out.size() - Used;
    size_t R;
    if (InLeft > 0) {
      R = iconv(Cd, &InP, &InLeft, &OutP, &OutLeft);
    } else {
      // Stateful pages (1258) may still hold a character.
      R = iconv(Cd, nullptr, nullptr, &OutP, &OutLeft);
      if (R != static_cast<size_t>(-1)) Flushed = true;
    }
    Used = static_cast<size_t>(OutP - Out.data());
    if (R != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) {
      Out.resize(Out.size() * 2);
      continue;
    }
    if (InLeft == 0) break;  // a failed flush: nothing more to get
    // EILSEQ or EINVAL (a sequence cut off at the end)
    Out.resize(Used);
    const size_t Pos = static_cast<size_t>(InP - In.data());
    size_t Skip = OnBad(Pos, Out);
    Skip = std::max<size_t>(1, std::min(Skip, InLeft));
    InP += Skip;
    InLeft -= Skip;
    Used = Out.size();
    Out.resize(Used + InLeft * 3 + 16);
  }
  Out.resize(Used);
  return Out;
}

// A single-byte page decoded once into a table of code points.
using TByteTable = std::array<char32_t, 256>;

const TByteTable* SingleByteTable(Integer CodePage, const char* Name) {
  static std::map<Integer, std::unique_ptr<TByteTable>> Tables;
  auto It = Tables.find(CodePage);
  if (It != Tables.end()) return It->second.get();
  iconv_t Cd = Converter("UTF-8", Name);
  if (!IsOpen(Cd)) return nullptr;
  auto Table = std::make_unique<TByteTable>();
  for (int B = 0; B < 256; ++B) {
    const char Byte = static_cast<char>(B);
    bool Bad = false;
    const std::string U = RunIconv(Cd, std::string_view(&Byte, 1), [&](size_t, std::string&) {
      Bad = true;
      return size_t(1);
    });
    size_t I = 0;
    char32_t C = 0;
    if (Bad || U.empty() || !DecodeUtf8(U, I, C))
      C = (B >= 0x80 && B <= 0x9F) ? static_cast<char32_t>(B) : 0xFFFD;
    // 1258 may give a letter and a combining mark for one byte; keep the first.
    (*Table)[static_cast<size_t>(B)] = C;
  }
  const TByteTable* Result = Table.get();
  Tables.emplace(CodePage, std::move(Table));
  return Result;
}

bool IsAscii(std::string_view S) {
  for (char C : S)
    if (static_cast<unsigned char>(C) >= 0x80) return false;
  return true;
}

// UTF-8 with every invalid byte replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view S) {
  std::string R;
  R.reserve(S.size());
  size_t I = 0;
  while (I < S.size()) {
    const size_t Start = I;
    char32_t C;
    if (DecodeUtf8(S, I, C))
      R.append(S.substr(Start, I - Start));
    else
      AppendUtf8(R, 0xFFFD);
  }
  return R;
}

std::string Utf16ToUtf8(std::string_view Bytes, bool BigEndian) {
  std::u16string W;
  W.reserve(Bytes.size() / 2);
  for (size_t I = 0; I + 1 < Bytes.size(); I += 2) {
    const auto A = static_cast<unsigned char>(Bytes[I]);
    const auto B = static_cast<unsigned char>(Bytes[I + 1]);
    W += static_cast<char16_t>(BigEndian ? (A << 8 | B) : (B << 8 | A));
  }
  std::string R = WideToUtf8(W);
  if (Bytes.size() % 2 != 0) AppendUtf8(R, 0xFFFD);  // a cut-off last unit
  return R;
}

}  // namespace

bool IsSupportedCodePage(Integer CodePage) {
  CodePage = ResolveCodePage(CodePage);
  if (CodePage == CP_UTF8) return true;
  const char* Name = IconvName(CodePage);
  return Name != nullptr && IsOpen(Converter("UTF-8", Name));
}

bool IsValidUtf8(std::string_view S) {
  size_t I = 0;
  const size_t N = S.size();
  char32_t C;
  while (I < N) {
    if (static_cast<unsigned char>(S[I]) < 0x80) {
      ++I;
      continue;
    }
    if (!DecodeUtf8(S, I, C)) return false;
  }
  return true;
}

std::string CodePageToUtf8(std::string_view Bytes, Integer CodePage) {
  CodePage = ResolveCodePage(CodePage);
  if (CodePage == CP_UTF8) return IsValidUtf8(Bytes) ? std::string(Bytes) : SanitizeUtf8(Bytes);
  if (IsAscii(Bytes)) return std::string(Bytes);
  const char* Name = IconvName(CodePage);
  if (Name == nullptr || !IsSupportedCodePage(CodePage)) return TextFromFileBytes(Bytes);
  if (!IsDoubleByte(CodePage)) {
    const TByteTable* Table = SingleByteTable(CodePage, Name);
    if (Table != nullptr) {
      std::string R;
      R.reserve(Bytes.size() * 2);
      for (char B : Bytes) AppendUtf8(R, (*Table)[static_cast<unsigned char>(B)]);
      return R;
    }
  }
  return RunIconv(Converter("UTF-8", Name), Bytes, [](size_t, std::string& Out) {
    AppendUtf8(Out, 0xFFFD);
    return size_t(1);
  });
}

std::string Utf8ToCodePage(std::string_view Text, Integer CodePage) {
  CodePage = ResolveCodePage(CodePage);
  if (IsAscii(Text)) return std::string(Text);
  const char* Name = IconvName(CodePage);
  if (CodePage == CP_UTF8 || Name == nullptr) return std::string(Text);
  iconv_t Cd = Converter(Name, "UTF-8");
  if (!IsOpen(Cd)) return std::string(Text);
  const bool SingleByte = !IsDoubleByte(CodePage);
  return RunIconv(Cd, Text, [&](size_t Pos, std::string& Out) {
    size_t I = Pos;
    char32_t C;
    if (!DecodeUtf8(Text, I, C)) {
      Out += '?';
      return size_t(1);
    }
    // The way back for bytes the page leaves undefined (see CodePageToUtf8).
    if (SingleByte && C >= 0x80 && C <= 0x9F)
      Out += static_cast<char>(C);
    else
      Out += '?';
    return I - Pos;
  });
}

std::string TextFromFileBytes(std::string_view Bytes) {
  if (Bytes.size() >= 3 && Bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    // Declared UTF-8: a bad byte is a fault in the file, not another page.
    Bytes.remove_prefix(3);
    return IsValidUtf8(Bytes) ? std::string(Bytes) : SanitizeUtf8(Bytes);
  }
  if (Bytes.size() >= 2 && Bytes.substr(0, 2) == "\xFF\xFE")
    return Utf16ToUtf8(Bytes.substr(2), false);
  if (Bytes.size() >= 2 && Bytes.substr(0, 2) == "\xFE\xFF")
    return Utf16ToUtf8(Bytes.substr(2), true);
  if (IsValidUtf8(Bytes)) return std::string(Bytes);
  return CodePageToUtf8(Bytes, 1251);
}

Integer CharsetToCodePage(Integer Charset) {
  switch (Charset) {
    case 0: return 1252;     // ANSI
    case 1: return 1251;     // DEFAULT: the system page
    case 2: return 28591;    // SYMBOL: bytes are glyph numbers, kept as they are
    case 77: return 10000;   // MAC
    case 128: return 932;    // SHIFTJIS
    case 129: return 949;    // HANGEUL
    case 130: return 1361;   // JOHAB
    case 134: return 936;    // GB2312
    case 136: return 950;    // CHINESEBIG5
    case 161: return 1253;   // GREEK
    case 162: return 1254;   // TURKISH
    case 163: return 1258;   // VIETNAMESE
    case 177: return 1255;   // HEBREW
    case 178: return 1256;   // ARABIC
    case 186: return 1257;   // BALTIC
    case 204: return 1251;   // RUSSIAN
    case 222: return 874;    // THAI
    case 238: return 1250;   // EASTEUROPE
    case 255: return 866;    // OEM: the system's DOS page
    default: return 1252;
  }
}
