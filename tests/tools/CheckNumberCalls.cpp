// Fails when a source outside platform/rtl converts between text and number
// through the C library or the C++ locale machinery, whose results follow the
// machine's language: strtod and its kin, the printf and scanf families with
// a floating conversion, std::to_string of a floating value, and changes of
// the process's locale. Such text goes through platform/rtl instead.
//
//   check_number_calls SOURCE_DIR
//
// Every .h/.cpp below SOURCE_DIR is read, except platform/rtl, the tests and
// the benchmarks (their mains pin the numeric locale and they compare with
// the C library on purpose) and the build folders. Each fault is printed as
// "file:line: what; use what instead".
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TSource {
  std::string Code;     // comments and the insides of literals blanked
  std::string Literal;  // comments blanked, literals kept
};

// Blanks comments (and, in Code, the insides of string and character
// literals) but keeps every newline, so that offsets map to the same lines.
TSource Strip(const std::string& Text) {
  TSource S{Text, Text};
  size_t I = 0;
  const size_t N = Text.size();
  auto Blank = [&](size_t From, size_t To, bool Both) {
    for (size_t K = From; K < To && K < N; ++K) {
      if (Text[K] == '\n') continue;
      S.Code[K] = ' ';
      if (Both) S.Literal[K] = ' ';
    }
  };
  while (I < N) {
    const char C = Text[I];
    if (C == '/' && I + 1 < N && Text[I + 1] == '/') {
      const size_t E = Text.find('\n', I);
      const size_t End = E == std::string::npos ? N : E;
      Blank(I, End, true);
      I = End;
    } else if (C == '/' && I + 1 < N && Text[I + 1] == '*') {
      const size_t E = Text.find("*/", I + 2);
      const size_t End = E == std::string::npos ? N : E + 2;
      Blank(I, End, true);
      I = End;
    } else if (C == 'R' && I + 1 < N && Text[I + 1] == '"' &&
               (I == 0 || !(std::isalnum(static_cast<unsigned char>(Text[I - 1])) || Text[I - 1] == '_'))) {
      const size_t Open = Text.find('(', I + 2);
      if (Open == std::string::npos) break;
      const std::string Close = ")" + Text.substr(I + 2, Open - I - 2) + "\"";
      const size_t E = Text.find(Close, Open);
      const size_t End = E == std::string::npos ? N : E + Close.size();
      Blank(Open + 1, End - Close.size(), false);
      I = End;
    } else if (C == '"' || (C == '\'' && !(I > 0 && std::isxdigit(static_cast<unsigned char>(Text[I - 1]))))) {
      size_t K = I + 1;
      while (K < N && Text[K] != C && Text[K] != '\n') K += Text[K] == '\\' ? 2 : 1;
      Blank(I + 1, K, false);
      I = K + 1;
    } else {
      ++I;
    }
  }
  return S;
}

// The text from Open (an opening parenthesis) to its partner, exclusive.
std::string Balanced(const std::string& Code, size_t Open, size_t& Close) {
  int Depth = 0;
  for (size_t K = Open; K < Code.size(); ++K) {
    if (Code[K] == '(') ++Depth;
    if (Code[K] == ')' && --Depth == 0) {
      Close = K;
      return Code.substr(Open + 1, K - Open - 1);
    }
  }
  Close = Code.size();
  return Code.substr(Open + 1);
}

const char* const FloatingTypes = "(long\\s+double|double|float|Double|Single|Extended|Real|TDateTime)";

// Whether the argument of a to_string call is a floating value, as far as
// the text shows: a floating literal, a floating type or function, or a name
// whose nearest declaration before the call (else one in the unit's header)
// has a floating type. A rounding to an integer is not floating.
bool FloatingArgument(const std::string& Argument, const std::string& Code, size_t At, const std::string& Header) {
  static const std::regex Integral(
      "^\\s*(std::)?(l|ll)?(round|rint)\\s*\\(|^\\s*(static_cast\\s*<\\s*)?(int|long|unsigned|size_t|Integer|Int64|"
      "Cardinal|UInt64|Word|Byte|LongInt|LongWord)\\b|^\\s*(Round|Trunc|Ceil|Floor)\\s*\\(");
  if (std::regex_search(Argument, Integral)) return false;
  static const std::regex Literal("(^|[^A-Za-z0-9_.])([0-9]+\\.[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?[fFlL]?");
  static const std::regex Exponent("(^|[^A-Za-z0-9_.])[0-9]+[eE][-+]?[0-9]+");
  static const std::regex Type(std::string("\\b") + FloatingTypes + "\\b");
  static const std::regex Function("(^|[^A-Za-z0-9_])(sqrt|floor|ceil|fabs|pow|round|trunc|log|log10|exp|fmod|hypot|atan2|sin|cos|tan)\\s*\\(");
  if (std::regex_search(Argument, Literal) || std::regex_search(Argument, Exponent) ||
      std::regex_search(Argument, Type) || std::regex_search(Argument, Function))
    return true;
  static const std::regex Name("^\\s*(?:[A-Za-z_][A-Za-z0-9_]*\\s*(?:\\.|->|::)\\s*)*([A-Za-z_][A-Za-z0-9_]*)\\s*(?:\\(\\s*\\))?\\s*$");
  std::smatch M;
  if (!std::regex_match(Argument, M, Name)) return false;
  const std::string Wanted = M[1].str();
  static const std::set<std::string> Keywords = {"return", "else", "case", "throw", "delete", "new", "goto",
                                                 "co_return", "co_yield", "sizeof", "not", "and", "or"};
  auto Word = [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; };
  // The type written before the last declaration of Wanted in Text[0, End).
  auto LastType = [&](const std::string& Text, size_t End) {
    std::string Found;
    for (size_t P = Text.find(Wanted); P != std::string::npos && P < End; P = Text.find(Wanted, P + 1)) {
      const size_t After = P + Wanted.size();
      if ((P > 0 && Word(Text[P - 1])) || (After < Text.size() && Word(Text[After]))) continue;
      size_t Q = After;
      while (Q < Text.size() && std::isspace(static_cast<unsigned char>(Text[Q]))) ++Q;
      if (Q >= Text.size() || !std::strchr(";=,)[{(:", Text[Q])) continue;
      size_t K = P;
      auto SkipBlanks = [&] {
        while (K > 0 && (std::isspace(static_cast<unsigned char>(Text[K - 1])) || Text[K - 1] == '&' ||
                         Text[K - 1] == '*'))
          --K;
      };
      SkipBlanks();
      if (K >= 5 && Text.compare(K - 5, 5, "const") == 0 && (K == 5 || !Word(Text[K - 6]))) {
        K -= 5;
        SkipBlanks();
      }
      if (K > 0 && Text[K - 1] == '>') {  // a template's arguments
        int Depth = 0;
        while (K > 0) {
          --K;
          if (Text[K] == '>') ++Depth;
          if (Text[K] == '<' && --Depth == 0) break;
        }
        SkipBlanks();
      }
      size_t Begin = K;
      while (Begin > 0 && Word(Text[Begin - 1])) --Begin;
      if (Begin == K) continue;
      const std::string T = Text.substr(Begin, K - Begin);
      if (Keywords.count(T) || std::isdigit(static_cast<unsigned char>(T[0]))) continue;
      if (T == "double" && Begin >= 5 && Text.compare(Begin - 5, 4, "long") == 0) Found = "double";
      else Found = T;
    }
    return Found;
  };
  std::string T = LastType(Code, At);
  if (T.empty()) T = LastType(Header, Header.size());
  static const std::regex Floating(std::string("^") + FloatingTypes + "$");
  return !T.empty() && std::regex_match(T, Floating);
}

int LineOf(const std::string& Text, size_t Offset) {
  return 1 + static_cast<int>(std::count(Text.begin(), Text.begin() + static_cast<long>(Offset), '\n'));
}

std::string ReadFile(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

void Check(const fs::path& Root, const fs::path& File, std::vector<std::string>& Faults) {
  const std::string Text = ReadFile(File);
  const TSource S = Strip(Text);
  std::string HeaderCode;
  fs::path Header = File;
  Header.replace_extension(".h");
  if (Header != File && fs::exists(Header)) HeaderCode = Strip(ReadFile(Header)).Code;
  const std::string Name = fs::relative(File, Root).generic_string();
  auto Report = [&](size_t Offset, const std::string& What) {
    Faults.push_back(Name + ":" + std::to_string(LineOf(Text, Offset)) + ": " + What);
  };

  static const std::regex Parsers(
      "(^|[^A-Za-z0-9_])(strtod|strtof|strtold|strtod_l|wcstod|wcstof|wcstold|atof|stod|stof|stold|ecvt|fcvt|gcvt)\\s*\\(");
  for (auto It = std::sregex_iterator(S.Code.begin(), S.Code.end(), Parsers); It != std::sregex_iterator(); ++It)
    Report(static_cast<size_t>(It->position(2)),
           (*It)[2].str() + " reads numbers in the machine's language; use TryStrToFloat or TryTextToFloat (platform/rtl/FloatText.h)");

  static const std::regex Formatted(
      "(^|[^A-Za-z0-9_])((v?(s|sn|f|d|as)?w?printf)|(v?(s|f|sw)?w?scanf))\\s*\\(");
  static const std::regex FloatConversion("%[-+ #0']*([0-9]+|\\*)?(\\.([0-9]+|\\*)?)?(hh|h|ll|l|L|j|z|t)?[eEfFgGaA]");
  for (auto It = std::sregex_iterator(S.Code.begin(), S.Code.end(), Formatted); It != std::sregex_iterator(); ++It) {
    const size_t Open = S.Code.find('(', static_cast<size_t>(It->position(2)));
    size_t Close = 0;
    Balanced(S.Code, Open, Close);
    std::string Call = S.Literal.substr(Open, Close - Open);
    // "%%" is a percent sign, not a conversion.
    for (size_t P = Call.find("%%"); P != std::string::npos; P = Call.find("%%", P)) Call.replace(P, 2, "  ");
    if (std::regex_search(Call, FloatConversion))
      Report(static_cast<size_t>(It->position(2)),
             (*It)[2].str() + " with a floating conversion follows the machine's language; use FloatToStr, "
                              "FormatFloat or Format (platform/rtl) to write and TryStrToFloat to read");
  }

  static const std::regex ToString("(^|[^A-Za-z0-9_])(to_w?string)\\s*\\(");
  for (auto It = std::sregex_iterator(S.Code.begin(), S.Code.end(), ToString); It != std::sregex_iterator(); ++It) {
    const size_t Open = S.Code.find('(', static_cast<size_t>(It->position(2)));
    size_t Close = 0;
    const std::string Argument = Balanced(S.Code, Open, Close);
    if (FloatingArgument(Argument, S.Code, Open, HeaderCode))
      Report(static_cast<size_t>(It->position(2)),
             "std::" + (*It)[2].str() + " of a floating value follows the machine's language; use FloatToStr or "
                                        "FormatFloat (platform/rtl/FloatText.h)");
  }

  static const std::regex Locale(
      "(^|[^A-Za-z0-9_])(setlocale\\s*\\(|locale::global\\s*\\(|std::locale\\s*\\(\\s*\"|std::locale\\s*\\(\\s*std::string|QLocale\\b|imbue\\s*\\((?!\\s*std::locale::classic\\s*\\(\\s*\\)\\s*\\)))");
  for (auto It = std::sregex_iterator(S.Code.begin(), S.Code.end(), Locale); It != std::sregex_iterator(); ++It)
    Report(static_cast<size_t>(It->position(2)),
           "the process's or a stream's locale is changed or read; numbers are written and read through platform/rtl "
           "and the numeric locale stays \"C\" (PinNumericLocale)");
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::cerr << "usage: check_number_calls SOURCE_DIR\n";
    return 2;
  }
  const fs::path Root = fs::canonical(Argv[1]);
  const std::set<std::string> Skipped = {"tests", "bench", "cmake", "platform/rtl"};
  std::vector<fs::path> Files;
  for (auto It = fs::recursive_directory_iterator(Root); It != fs::recursive_directory_iterator(); ++It) {
    const std::string Relative = fs::relative(It->path(), Root).generic_string();
    const std::string Leaf = It->path().filename().string();
    if (It->is_directory()) {
      if (Skipped.count(Relative) || Leaf.starts_with(".") || (It.depth() == 0 && Leaf.starts_with("build")))
        It.disable_recursion_pending();
      continue;
    }
    const std::string Ext = It->path().extension().string();
    if (Ext == ".h" || Ext == ".cpp" || Ext == ".hpp" || Ext == ".cc") Files.push_back(It->path());
  }
  std::sort(Files.begin(), Files.end());
  std::vector<std::string> Faults;
  for (const auto& F : Files) Check(Root, F, Faults);
  for (const auto& F : Faults) std::cout << F << "\n";
  if (!Faults.empty()) {
    std::cout << Faults.size() << " locale-dependent number conversion(s) outside platform/rtl\n";
    return 1;
  }
  std::cout << Files.size() << " sources read, no locale-dependent number conversion outside platform/rtl\n";
  return 0;
}
