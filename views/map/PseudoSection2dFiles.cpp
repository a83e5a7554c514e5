// The contour map's exchange files.
#include "views/map/PseudoSection2dFiles.h"

#include "platform/classes/IniFiles.h"
#include "platform/classes/Workers.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"
#include "survey/Supermath2d.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <thread>

namespace {

// Files are written with CR LF on every platform; ForEachLine and ReadXYZBlocks also take LF and a
// lone CR.
constexpr const char* LineEnd = "\r\n";

// Red goes into the lowest byte and blue into the third: 255, 102, 0 gives 0x0066FF. The masks
// keep a number above 255 from spilling into the next channel.
TColor Rgb(Integer R, Integer G, Integer B) {
  return static_cast<TColor>((R & 255) | ((G & 255) << 8) | ((B & 255) << 16));
}

}  // namespace

// A failed write leaves here as an exception, so the returned text is never an error: it is the
// note WriteFileAtomically left on success.
std::string WriteMapTextFile(const std::string& FileName, const std::string& Text) {
  std::string Reason, Note;
  if (!WriteFileAtomically(FileName, Text, Reason, &Note))
    throw EInOutError("Cannot write \"" + FileName + "\": " + Reason);
  return Note;
}

namespace {

[[noreturn]] void Bad(const std::string& FileName, size_t Line, const std::string& What) {
  throw EConvertError(FileName + ", line " + std::to_string(Line) + ": " + What);
}

// Lines of a text without their ends (CR LF, LF or a lone CR).
template <typename F>
void ForEachLine(std::string_view Text, F Visit) {
  // Empty lines are visited and counted too, and the first line is 1, so the numbers in messages
  // agree with a text editor's.
  size_t Number = 0, Start = 0;
  while (Start < Text.size()) {
    size_t End = Start;
    while (End < Text.size() && Text[End] != '\n' && Text[End] != '\r') ++End;
    Visit(Text.substr(Start, End - Start), ++Number);
    // CR LF must count as one end; without this step each such line would be followed by an empty
    // one and the line numbers would double.
    if (End < Text.size() && Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n') ++End;
    Start = End + 1;
  }
}

// A spectrum's colour number rounded (halves to even) and cut to 8 bits.
Integer LowByte(Double V) {
  V = std::nearbyint(V);
  // NaN and the infinities must go before the cast, which is undefined for them.
  if (!std::isfinite(V)) return 0;
  // fmod brings any finite value into the cast's range but keeps its sign, hence the 256 added
  // below: 257 gives 1, and -1 gives 255.
  V = std::fmod(V, 256.0);
  return static_cast<Integer>(V < 0 ? V + 256 : V);
}

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// A token as TextToNumber reads it; plain numbers (no comma, no blank) take
// the fast road, which gives the same double for them.
Double TokenNumber(std::string_view Token) {
  const char* Begin = Token.data();
  const char* End = Begin + Token.size();
  // std::from_chars takes no leading plus sign, so it is stepped over here.
  if (Begin != End && *Begin == '+') ++Begin;
  // Only a digit, a point or a minus may go on. Words go straight to TextToNumber, among them
  // "inf" and "nan", which std::from_chars would accept.
  if (Begin == End || !((*Begin >= '0' && *Begin <= '9') || *Begin == '.' || *Begin == '-'))
    return TextToNumber(Token);
  // Most tokens (the tables we write among them) have at most 15 digits and
  // a small exponent: the digits as an integer times or over an exact power
  // of ten is then the correctly rounded value, as the full parser gives it.
  {
    const char* P = Begin;
    const bool Negative = *P == '-';
    if (Negative) ++P;
    // At most 15 digits are gathered, so the integer stays below 2^53 and converts to a double
    // exactly.
    int64_t Mantissa = 0;
    int Digits = 0, Scale = 0;
    bool Point = false, Any = false;
    for (; P != End; ++P) {
      if (*P >= '0' && *P <= '9') {
        Any = true;
        // Leading zeros use up none of the 15 digits, but those after the point still count in the
        // scale: "0.0012" gives mantissa 12 and scale -4, thus 12 / 10^4.
        if (Mantissa == 0 && *P == '0') {
          if (Point) --Scale;
          continue;
        }
        // The 16th digit ends the loop with Digits at 16, which makes Good false below and leaves
        // the token to std::from_chars.
        if (++Digits > 15) break;
        Mantissa = Mantissa * 10 + (*P - '0');
        if (Point) --Scale;
      } else if (*P == '.' && !Point) {
        Point = true;
      } else {
        break;
      }
    }
    int Exponent = 0;
    bool Good = Any && Digits <= 15;
    if (Good && P != End && (*P == 'E' || *P == 'e')) {
      ++P;
      bool NegativeExponent = false;
      if (P != End && (*P == '+' || *P == '-')) NegativeExponent = *P++ == '-';
      const char* ExponentStart = P;
      // The bound keeps Exponent from overflowing. With "1E123456" the loop stops after 12345, P
      // is then short of End, and the fast road is given up.
      for (; P != End && *P >= '0' && *P <= '9' && Exponent < 10000; ++P) Exponent = Exponent * 10 + (*P - '0');
      // An "E" without digits after it is no exponent. std::from_chars then stops before the "E",
      // and TextToNumber has the last word.
      Good = P != ExponentStart;
      if (NegativeExponent) Exponent = -Exponent;
    }
    // The written exponent and the digits after the point add up: "2.5E-3" has mantissa 25, scale
    // -1 and exponent -3, so the power is -4 and the value 25 / 10^4.
    const int Power = Exponent + Scale;
    // 10^22 is the largest power of ten a double holds exactly. With both operands exact, the
    // single operation below rounds just once; P == End makes sure that nothing of the token is
    // left over.
    if (Good && P == End && Power >= -22 && Power <= 22) {
      static constexpr Double Tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
      Double V = static_cast<Double>(Mantissa);
      // Negative powers divide by 10^n instead of multiplying by 10^-n, because a double cannot
      // hold 10^-n exactly.
      V = Power >= 0 ? V * Tens[Power] : V / Tens[-Power];
      return Negative ? -V : V;
    }
  }
  Double V = 0;
  const auto [Ptr, Error] = std::from_chars(Begin, End, V, std::chars_format::general);
  // A number beyond a double's range counts as no number: LineNumbers drops it like a word.
  if (Error == std::errc::result_out_of_range) return NoDataValue;
  // A token read only in part, such as "1,5" where the parser stops at the comma, gets its meaning
  // from TextToNumber. The finite test catches "-inf", which passes the first-character check.
  if (Error != std::errc() || Ptr != End || !std::isfinite(V)) return TextToNumber(Token);
  return V;
}

// The first Want numbers of a line (tokens that are no number are dropped),
// without building the token list: the point tables are long.
int LineNumbers(std::string_view Line, Double* Out, int Want) {
  // Found is both the count and the next place in Out, so the numbers lie without gaps however
  // many words stand between them. Entries from the returned count on are not set.
  int Found = 0;
  size_t I = 0;
  while (I < Line.size() && Found < Want) {
    while (I < Line.size() && IsBlank(Line[I])) ++I;
    const size_t Start = I;
    while (I < Line.size() && !IsBlank(Line[I])) ++I;
    // An empty token means that only blanks were left before the end of the line.
    if (I == Start) break;
    const Double V = TokenNumber(Line.substr(Start, I - Start));
    if (V != NoDataValue) Out[Found++] = V;
  }
  return Found;
}

// The reverse of Rgb, as in "R255 G102 B0". The quotes let SplitQuotedTokens keep the three parts
// in one field, and ColorFromText gets the numbers back by skipping the letters.
std::string ColourText(TColor C) {
  const auto V = static_cast<Cardinal>(C);
  return "\"R" + std::to_string(V & 255) + " G" + std::to_string((V >> 8) & 255) + " B" +
         std::to_string((V >> 16) & 255) + "\"";
}

}  // namespace

// --- named colours -------------------------------------------------------------------

const std::vector<scr>& BuildNamedColours() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid; C++
  // makes this first initialisation safe between threads.
  static const std::vector<scr> Table = [] {
    const struct {
      const char* Name;
      Integer R, G, B;
    } Entries[] = {
        {"Black", 0, 0, 0},           {"90% Black", 25, 25, 25},      {"80% Black", 51, 51, 51},
        {"70% Black", 77, 77, 77},    {"60% Black", 102, 102, 102},   {"50% Black", 128, 128, 128},
        {"40% Black", 153, 153, 153}, {"30% Black", 179, 179, 179},   {"20% Black", 204, 204, 204},
        {"10% Black", 230, 230, 230}, {"White", 255, 255, 255},       {"Blue", 0, 0, 255},
        {"Cyan", 0, 255, 255},        {"Green", 0, 255, 0},           {"Yellow", 255, 255, 0},
        {"Red", 255, 0, 0},           {"Magenta", 255, 0, 255},       {"Purple", 153, 0, 204},
        {"Orange", 255, 102, 0},      {"Pink", 255, 153, 204},        {"Dark Brown", 102, 51, 51},
        {"Powder Blue", 204, 204, 255}, {"Pastel Blue", 153, 153, 255}, {"Baby Blue", 102, 153, 255},
        {"Electric Blue", 102, 102, 255}, {"Twilight Blue", 102, 102, 204}, {"Navy Blue", 0, 51, 153},
        {"Deep Navy Blue", 0, 0, 102}, {"Desert Blue", 51, 102, 153}, {"Sky Blue", 0, 204, 255},
        {"Ice Blue", 153, 255, 255},  {"Light BlueGreen", 153, 204, 204}, {"Ocean Green", 102, 153, 153},
        {"Moss Green", 51, 102, 102}, {"Dark Green", 0, 51, 51},      {"Forest Green", 0, 102, 51},
        {"Grass Green", 0, 153, 51},  {"Kentucky Green", 51, 153, 102}, {"Light Green", 51, 204, 102},
        {"Spring Green", 51, 204, 51}, {"Turquoise", 102, 255, 204},  {"Sea Green", 51, 204, 153},
        {"Faded Green", 153, 204, 153}, {"Ghost Green", 204, 255, 204}, {"Mint Green", 153, 255, 153},
        {"Army Green", 102, 153, 102}, {"Avocado Green", 102, 153, 51}, {"Martian Green", 153, 204, 51},
        {"Dull Green", 153, 204, 102}, {"Chartreuse", 153, 255, 0},   {"Moon Green", 204, 255, 102},
        {"Murky Green", 51, 51, 0},   {"Olive Drab", 102, 102, 51},   {"Khaki", 153, 153, 102},
        {"Olive", 153, 153, 51},      {"Banana Yellow", 204, 204, 51}, {"Light Yellow", 255, 255, 102},
        {"Chalk", 255, 255, 153},     {"Pale Yellow", 255, 255, 204}, {"Brown", 153, 102, 51},
        {"Red Brown", 204, 102, 51},  {"Gold", 204, 153, 51},         {"Autumn Orange", 255, 102, 51},
        {"Light Orange", 255, 153, 51}, {"Peach", 255, 153, 102},     {"Deep Yellow", 255, 204, 0},
        {"Sand", 255, 204, 153},      {"Walnut", 102, 51, 0},         {"Ruby Red", 153, 0, 0},
        {"Brick Red", 204, 51, 0},    {"Tropical Pink", 255, 102, 102}, {"Soft Pink", 255, 153, 153},
        {"Faded Pink", 255, 204, 204}, {"Crimson", 153, 51, 102},     {"Regal Red", 204, 51, 102},
        {"Deep Rose", 204, 51, 153},  {"Neon Red", 255, 0, 102},      {"Deep Pink", 255, 102, 153},
        {"Hot Pink", 255, 51, 153},   {"Dusty Rose", 204, 102, 153},  {"Plum", 102, 0, 102},
        {"Deep Violet", 153, 0, 153}, {"Light Violet", 255, 153, 255}, {"Violet", 204, 102, 204},
        {"Dusty Plum", 153, 102, 153}, {"Pale Purple", 204, 153, 204}, {"Majestic Purple", 153, 51, 204},
        {"Neon Purple", 204, 51, 255}, {"Light Purple", 204, 102, 255}, {"Twilight Violet", 153, 102, 204},
        {"Easter Purple", 204, 153, 255}, {"Deep Purple", 51, 0, 102}, {"Grape", 102, 51, 153},
        {"Blue Violet", 153, 102, 255}, {"Blue Purple", 153, 0, 255}, {"Deep River", 102, 0, 204},
        {"Deep Azure", 102, 51, 255}, {"Storm Blue", 51, 0, 153},     {"Deep Blue", 51, 0, 204},
    };
    std::vector<scr> T;
    for (const auto& E : Entries) T.push_back({E.Name, Rgb(E.R, E.G, E.B)});
    return T;
  }();
  return Table;
}

// --- level files ---------------------------------------------------------------------

std::vector<std::string> SplitQuotedTokens(std::string_view Line) {
  // Works on a copy: quotes become blanks, and blanks between quotes become underscores, so the
  // plain split below leaves quoted text whole. The line "R0 G0 B0" 1, with its quotes, yields the
  // two tokens R0 G0 B0 and 1.
  std::string S(Line);
  bool Inside = false;
  for (char& C : S) {
    if (C == '"') {
      Inside = !Inside;
      C = ' ';
    } else if (C == ' ' && Inside) {
      C = '_';
    }
  }
  std::vector<std::string> Tokens = TextToStringArray(S, 0);
  for (std::string& T : Tokens) std::replace(T.begin(), T.end(), '_', ' ');
  return Tokens;
}

// Names are tried first, whatever their case, then the first three whole numbers in the text as
// red, green and blue. On false, Color is untouched.
bool ColorFromText(std::string_view Text, TColor& Color) {
  const std::string Lower = LowerCase(Text);
  for (const scr& E : BuildNamedColours())
    if (LowerCase(E.name) == Lower) {
      Color = E.color;
      return true;
    }
  // All but the digits becomes blank, so "R255 G102 B0" and "255,102,0" give the same three
  // numbers.
  std::string Digits(Text);
  for (char& C : Digits)
    if (C < '0' || C > '9') C = ' ';
  const arofintM Parts = TextToIntArray(Digits, 0);
  if (Parts.size() < 3) return false;
  Color = Rgb(Parts[0], Parts[1], Parts[2]);
  return true;
}

// The whole text is built and checked before anything is written, so a refused level throws while
// a file already under this name is still as it was.
std::string WriteLevelFile(const std::string& FileName, const TMapLevelSet& Set) {
  std::string Out = "LVL2";
  Out += LineEnd;
  // ReadLevelText finds its columns by the words of this line, so these names and the order of the
  // fields written below must change together.
  Out += "'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode";
  Out += LineEnd;
  // A file the reader would refuse is not written: each level must come
  // back from its 15 digits as a number above the one before it.
  Double Before = 0;
  for (size_t I = 0; I < Set.Levels.size(); ++I) {
    std::string Field;
    AppendFloatToStrDefault(Field, Set.Levels[I]);
    Double Back = 0;
    const std::string Shown = Trim(Field);
    // The level is judged by the text that goes into the file, read back by the same
    // TryTextToNumber that ReadLevelText uses.
    if (!std::isfinite(Set.Levels[I]) || !TryTextToNumber(Shown, Back) || !std::isfinite(Back))
      throw EConvertError("The levels were not saved to \"" + FileName + "\": level " + std::to_string(I + 1) + " (" +
                          Shown + ") is not a number a level file can hold.");
    // The values read back are compared, not the originals: 0.3 and 0.30000000000000004 are two
    // doubles but the same text in 15 digits, and the reader takes only strictly ascending levels.
    if (I > 0 && !(Back > Before))
      throw EConvertError("The levels were not saved to \"" + FileName + "\": levels " + std::to_string(I) + " and " +
                          std::to_string(I + 1) + " are one value (" + Shown + ") in the file's 15 digits.");
    Before = Back;
    Out += Field;
    Out += I == 0 ? " 1 " : " 0 ";
    Out += ColourText(I < Set.LineColors.size() ? Set.LineColors[I] : clBlack) + " ";
    // A level without a flag counts as shown; missing colours likewise fall back to a black line
    // and a white fill.
    const bool Visible = I >= Set.LineFlags.size() || Set.LineFlags[I];
    // A shown level whose stored style is "invisible" is written as Solid, because the reader
    // takes that word as the sign of a hidden line.
    const std::string Style = I < Set.LineStyles.size() && !Set.LineStyles[I].empty() &&
                                      LowerCase(Set.LineStyles[I]) != "invisible"
                                  ? Set.LineStyles[I]
                                  : std::string("Solid");
    Out += "\"" + (Visible ? Style : std::string("Invisible")) + "\" 0 ";
    Out += ColourText(I < Set.FillColors.size() ? Set.FillColors[I] : clWhite);
    Out += " \"Black\" \"Solid\" 1 1 1";
    Out += LineEnd;
  }
  return WriteMapTextFile(FileName, Out);
}

// Everything is gathered in New and moved into Set at the very end, so an error on any line leaves
// the caller's levels as they were.
void ReadLevelText(std::string_view Text, bool Spectrum, const std::string& FileName, TMapLevelSet& Set) {
  TMapLevelSet New;
  // These columns hold when the header names none. SIZE_MAX stands for no style column, in which
  // case the Flags field decides whether a line is shown.
  size_t LineColumn = 2, FillColumn = 5, StyleColumn = SIZE_MAX;
  ForEachLine(Text, [&](std::string_view Line, size_t Number) {
    if (Spectrum) {
      const arofdoubleM N = TextToDoubleArray(Line, 0);
      // The first line may be the spectrum's header ("ColorMap 1 1"); any
      // other line that is not blank is a colour, which is not left out
      // without a word.
      if (N.size() < 4) {
        if (Number == 1 || TextToStringArray(Line, 0).empty()) return;
        Bad(FileName, Number,
            "a colour needs four numbers (position, red, green, blue); the line holds " + std::to_string(N.size()));
      }
      // A word among them would give the level or a channel the next number.
      if (const std::string_view W = FirstNonNumberToken(Line, 0, 4); !W.empty() && Number > 1)
        Bad(FileName, Number,
            "\"" + std::string(W) + "\" is not a number (a colour needs four numbers: position, red, green, blue)");
      New.Levels.push_back(N[0]);
      // A spectrum has no line colours or styles: its lines are black and shown, and with
      // LineStyles left empty WriteLevelFile writes them as Solid.
      New.LineColors.push_back(clBlack);
      New.FillColors.push_back(Rgb(LowByte(N[1]), LowByte(N[2]), LowByte(N[3])));
      New.LineFlags.push_back(true);
    } else if (Number == 1) {
      return;
    } else if (Number == 2) {
      const arofstrM Words = TextToStringArray(LowerCase(Line), 0);
      // Parts of words are matched, so "fgcolor" finds FFGColor but not FBGColor. In the header
      // WriteLevelFile writes, this gives columns 2, 5 and 3 for line colour, fill and style.
      for (size_t W = 0; W < Words.size(); ++W) {
        if (Words[W].find("lcolor") != std::string::npos) LineColumn = W;
        if (Words[W].find("fgcolor") != std::string::npos) FillColumn = W;
        if (Words[W].find("lstyle") != std::string::npos) StyleColumn = W;
      }
    } else {
      const std::vector<std::string> Tokens = SplitQuotedTokens(Line);
      if (Tokens.empty()) return;  // blank lines, at the end mostly
      // Guards the Tokens lookups below, which use column numbers taken from the header and not
      // from this line.
      if (Tokens.size() <= std::max(LineColumn, FillColumn) ||
          (StyleColumn != SIZE_MAX && Tokens.size() <= StyleColumn))
        Bad(FileName, Number, "the line has " + std::to_string(Tokens.size()) + " fields, too few for its colours");
      // Any finite number is a level, the one that stands for no value elsewhere too.
      Double Level = 0;
      if (!TryTextToNumber(Tokens[0], Level) || !std::isfinite(Level))
        Bad(FileName, Number, "the level \"" + Tokens[0] + "\" is not a number");
      // Written as "not greater" so that an equal level is refused along with a lower one. Testing
      // here, line by line, lets the message name the line.
      if (!New.Levels.empty() && !(Level > New.Levels.back()))
        Bad(FileName, Number, "the level " + Tokens[0] + " is not above the level before it");
      Integer Flags = 0;
      if (Tokens.size() < 2 || !TryStrToInt(Tokens[1], Flags))
        Bad(FileName, Number, "the flags \"" + (Tokens.size() < 2 ? std::string() : Tokens[1]) + "\" are not an integer");
      TColor LineColour = 0, Fill = 0;
      if (!ColorFromText(Tokens[LineColumn], LineColour))
        Bad(FileName, Number, "\"" + Tokens[LineColumn] + "\" is no colour");
      if (!ColorFromText(Tokens[FillColumn], Fill))
        Bad(FileName, Number, "\"" + Tokens[FillColumn] + "\" is no colour");
      // The Flags column marks only the first level in files we write; the
      // line style says whether a level's isoline is drawn.
      const bool Visible =
          StyleColumn != SIZE_MAX ? LowerCase(Tokens[StyleColumn]) != "invisible" : Flags != 0;
      New.Levels.push_back(Level);
      New.LineColors.push_back(LineColour);
      New.LineFlags.push_back(Visible);
      // An invisible level's style is not known: it is drawn solid when shown.
      New.LineStyles.push_back(StyleColumn != SIZE_MAX && Visible ? Tokens[StyleColumn] : std::string());
      New.FillColors.push_back(Fill);
    }
  });
  // Must come before the use of back() below, which needs at least one colour.
  if (New.Levels.empty()) throw EConvertError(FileName + ": no level in the file");
  // Level files were checked line by line above; a spectrum's positions are compared only here,
  // once all are read.
  if (Spectrum)
    for (size_t I = 1; I < New.Levels.size(); ++I)
      if (!(New.Levels[I] > New.Levels[I - 1]))
        throw EConvertError(FileName + ": the spectrum's positions do not ascend");
  // There is one band more than there are levels, while the file gives one fill per level: the
  // last colour also serves the band above the highest level.
  New.FillColors.push_back(New.FillColors.back());
  Set = std::move(New);
}

// The extension alone decides, in any case of letters. False means that it is neither kind and the
// file was not opened; errors in a file of a known kind come as exceptions.
bool ReadLevelFile(const std::string& FileName, TMapLevelSet& Set) {
  const std::string Ext = LowerCase(ExtractFileExt(FileName));
  const bool Level = Ext.find("lvl") != std::string::npos;
  const bool Spectrum = !Level && Ext.find("clr") != std::string::npos;
  if (!Level && !Spectrum) return false;
  ReadLevelText(ReadAllBytes(FileName), Spectrum, FileName, Set);
  return true;
}

// --- blanking outline ----------------------------------------------------------------

Double SignedTriangleArea(const TMapPoint& A, const TMapPoint& B, const TMapPoint& C) {
  // Positive when A, B, C turn counterclockwise with y upward: (0,0), (1,0), (0,1) gives 0.5, and
  // swapping two corners turns the sign.
  return ((B.X - A.X) * (C.Y - A.Y) - (A.X - C.X) * (A.Y - B.Y)) / 2;
}

void WriteBlankingFile(const std::string& FileName, const ar3d& Vertices, Integer N,
                       const TMapTriangles& Triangles, Integer Count) {
  // Vertices and triangles count from 1 with entry 0 unused, so the highest index is the size less
  // one.
  Count = std::min<Integer>(Count, static_cast<Integer>(Triangles.size()) - 1);
  N = std::min<Integer>(N, static_cast<Integer>(Vertices.size()) - 1);
  if (Count < 1 || N < 3) throw EConvertError(FileName + ": the map has no triangles to take an outline from");
  // Side E of a triangle runs from vertices[E] to vertices[(E + 1) % 3]; neighbour 0 means that
  // nothing lies beyond it.
  auto IsOutline = [&](Integer T, int E) { return Triangles[T].neighbours[E] == 0; };

  // The first outline side in index order, then round the outline through
  // the neighbour links: from a side's end vertex, turn through the
  // triangles around it to the next side without a neighbour.
  Integer T0 = 0;
  int E0 = 0;
  for (Integer T = 1; T <= Count && !T0; ++T)
    for (int E = 0; E < 3 && !T0; ++E)
      if (IsOutline(T, E)) T0 = T, E0 = E;
  if (!T0) throw EConvertError(FileName + ": the triangulation has no outer side");
  std::vector<Integer> Ring = {Triangles[T0].vertices[E0]};
  Integer T = T0;
  int E = E0;
  // Bounds the walk: links that contradict each other could otherwise lead it round in circles for
  // ever.
  const Integer Limit = 6 * Count + 6;
  for (Integer Steps = 0;; ++Steps) {
    const Integer End = Triangles[T].vertices[(E + 1) % 3];
    if (End == Ring.front()) break;
    Ring.push_back(End);
    // The next side of the same triangle starts at End. If it has a neighbour, the walk crosses it
    // and goes on with the side after the shared one, which starts at End again because both
    // triangles turn the same way.
    int Next = (E + 1) % 3;
    while (!IsOutline(T, Next)) {
      const Integer Across = Triangles[T].neighbours[Next];
      const int Back = Triangles[T].neighbouredges[Next];
      // Tested before Across and Back are used as indexes in the next round.
      if (Across < 1 || Across > Count || Back > 2 || ++Steps > Limit)
        throw EConvertError(FileName + ": the outline of the triangulation does not close");
      T = Across;
      Next = (Back + 1) % 3;
    }
    E = Next;
    // An outline of V corners takes at least V - 2 triangles to fill, so a ring of more than Count
    // + 2 vertices cannot be right: two triangles have at most four corners.
    if (Steps > Limit || static_cast<Integer>(Ring.size()) > Count + 2)
      throw EConvertError(FileName + ": the outline of the triangulation does not close");
  }

  // From the vertex with the smallest x, turning clockwise (the ring's
  // area, not a sum over vertex triples, decides: a notched outline fooled that).
  auto At = [&](Integer V) { return TMapPoint{Vertices[V].x, Vertices[V].y}; };
  const auto First = std::min_element(Ring.begin(), Ring.end(),
                                      [&](Integer A, Integer B) { return Vertices[A].x < Vertices[B].x; });
  std::rotate(Ring.begin(), First, Ring.end());
  // The cross products add up to twice the signed area; only the sign matters, and a positive sum
  // means counterclockwise with y upward.
  Double Area = 0;
  for (size_t I = 0; I < Ring.size(); ++I) {
    const TMapPoint A = At(Ring[I]), B = At(Ring[(I + 1) % Ring.size()]);
    Area += A.X * B.Y - B.X * A.Y;
  }
  if (Area > 0) std::reverse(Ring.begin(), Ring.end());
  Ring.push_back(Ring.front());

  Double XMin = Vertices[1].x, XMax = XMin, YMin = Vertices[1].y, YMax = YMin;
  for (Integer I = 2; I <= N; ++I) {
    XMin = std::min(XMin, Vertices[I].x), XMax = std::max(XMax, Vertices[I].x);
    YMin = std::min(YMin, Vertices[I].y), YMax = std::max(YMax, Vertices[I].y);
  }
  std::vector<TMapPoint> Polygon;
  for (Integer V : Ring) Polygon.push_back(At(V));
  // The corners of the box round all vertices follow in the same point list, counterclockwise with
  // y upward and so against the ring's turn. The last point repeats the first.
  Polygon.push_back({XMin, YMin});
  Polygon.push_back({XMax, YMin});
  Polygon.push_back({XMax, YMax});
  Polygon.push_back({XMin, YMax});
  Polygon.push_back(At(Ring.front()));

  // The count covers the repeated points too: a single triangle gives 3 + 1 for the ring, 4 for
  // the box and 1 for the return, thus "9,1".
  std::string Out = std::to_string(Polygon.size()) + ",1" + LineEnd;
  for (const TMapPoint& P : Polygon) {
    AppendFloatToStrDefault(Out, P.X);
    Out += ' ';
    AppendFloatToStrDefault(Out, P.Y);
    Out += LineEnd;
  }
  WriteMapTextFile(FileName, Out);
}

// --- point tables ----------------------------------------------------------------------

std::string WriteXYZFile(const std::string& FileName, const ar3d& Vertices, Integer N, unsigned Workers) {
  N = std::clamp<Integer>(N, 0, static_cast<Integer>(Vertices.size()) - 1);
  auto FormatRows = [&Vertices](Integer From, Integer To, std::string& Out) {
    // An estimate of the row length that spares most reallocations; longer rows merely make the
    // string grow.
    Out.reserve(static_cast<size_t>(To - From + 1) * 73);
    for (Integer I = From; I <= To; ++I) {
      AppendFloatToStrDefault(Out, Vertices[I].x);
      Out += '\t';
      AppendFloatToStrDefault(Out, Vertices[I].y);
      Out += '\t';
      AppendFloatToStrDefault(Out, Vertices[I].value);
      Out += LineEnd;
    }
  };
  // The rows go in blocks, one per worker, joined in their order: the text
  // is the same however many format it.
  constexpr Integer RowsForWorkers = 50000;
  // Left to itself, a table below 50000 rows is formatted on the calling thread alone, and a
  // larger one by at most 8 workers.
  if (Workers == 0) Workers = N >= RowsForWorkers ? std::min(MachineWorkers(), 8u) : 1;
  // At least one worker, so that an empty table still gets its header, and no more workers than
  // rows.
  Workers = std::clamp<unsigned>(Workers, 1, static_cast<unsigned>(std::max<Integer>(N, 1)));
  std::vector<std::string> Blocks(Workers);
  std::vector<std::exception_ptr> Failures(Workers);
  // Each call touches only its own entries of Blocks and Failures, so the threads need no lock.
  auto Block = [&](unsigned K) {
    try {
      // Each block starts one past the end of the block before it, without gap or overlap: 10 rows
      // on 3 workers give 1..3, 4..6 and 7..10. The product is taken in 64 bits because it can
      // exceed an Integer.
      const Integer From = 1 + static_cast<Integer>(static_cast<Int64>(N) * K / Workers);
      const Integer To = static_cast<Integer>(static_cast<Int64>(N) * (K + 1) / Workers);
      FormatRows(From, To, Blocks[K]);
    } catch (...) {
      // An exception that left a thread's function would end the program, so it is kept here and
      // thrown again on the calling thread after the joins.
      Failures[K] = std::current_exception();
    }
  };
  {
    std::vector<std::thread> Threads;
    for (unsigned K = 1; K < Workers; ++K) Threads.emplace_back(Block, K);
    // The calling thread formats block 0 itself, which is why the threads start at 1.
    Block(0);
    for (std::thread& T : Threads) T.join();
  }
  for (const std::exception_ptr& F : Failures)
    if (F) std::rethrow_exception(F);
  std::string Out = "X\tY\tZ";
  Out += LineEnd;
  size_t Size = Out.size();
  for (const std::string& B : Blocks) Size += B.size();
  Out.reserve(Size);
  for (std::string& B : Blocks) {
    Out += B;
    // Swapping with an empty string frees the block at once, where clear() may keep its memory;
    // otherwise the whole table would be held twice by the end.
    std::string().swap(B);
  }
  return WriteMapTextFile(FileName, Out);
}

namespace {

// The point table being read: points appended line by line, a position seen
// before left out. Positions are found through an open-addressed table of
// point indexes (a node per entry would cost more than the parsing).
class TXYZTableReader {
public:
  // Without a Report the counts go to FLocal, so the other methods need no null test. A caller's
  // report is reset first, not added to.
  TXYZTableReader(size_t ExpectedPoints, TXYZReport* Report) : FReport(Report ? *Report : FLocal) {
    FReport = TXYZReport{};
    FPoints.reserve(ExpectedPoints);
    // The size is a power of two, so that a mask can replace the remainder, and at least twice the
    // expected points: 100 points give 256 slots.
    size_t Capacity = 64;
    while (Capacity < 2 * ExpectedPoints) Capacity *= 2;
    FSlots.assign(Capacity, 0);
  }

  void Line(std::string_view Line, size_t Number) {
    Double N[3];
    if (LineNumbers(Line, N, 3) < 3) {
      // The old count is zero only at the first skipped line, whose number is kept. Headers and
      // blank lines count as skipped too.
      if (!FReport.SkippedLines++) FReport.FirstSkippedLine = static_cast<Integer>(Number);
      return;
    }
    // Points wait in a small batch: the slots they will probe are fetched
    // into the cache meanwhile (the table is too large to stay there).
    TPending& P = FPending[FPendingCount++];
    P.Point = {N[0], N[1], N[2]};
    P.BX = Bits(N[0]);
    P.BY = Bits(N[1]);
    P.Hash = Hash(P.BX, P.BY);
    P.Number = Number;
    // Only a hint to the processor: if the table grows before this point is inserted, Insert works
    // out the slot anew and nothing but the gain in time is lost.
    __builtin_prefetch(&FSlots[P.Hash & (FSlots.size() - 1)]);
    if (FPendingCount == BatchSize) Flush();
  }

  // The flush brings in the up to 15 points still waiting, without which the end of the table
  // would be missing. The points are moved out, so this is the reader's last call.
  TXYZPoints Take() {
    Flush();
    return std::move(FPoints);
  }

private:
  static constexpr size_t BatchSize = 16;
  struct TPending {
    TXYZPoint Point;
    uint64_t BX, BY, Hash;
    size_t Number;
  };

  // Points go in by their order in the text, so among equal positions the first line is the one
  // kept.
  void Flush() {
    for (size_t I = 0; I < FPendingCount; ++I) Insert(FPending[I]);
    FPendingCount = 0;
  }

  void Insert(const TPending& P) {
    // Probes slot after slot, wrapping at the end, until it meets the same position or an empty
    // slot. One always turns up, since the table is never more than half full here.
    size_t Slot = P.Hash & (FSlots.size() - 1);
    for (; FSlots[Slot]; Slot = (Slot + 1) & (FSlots.size() - 1)) {
      const TXYZPoint& Q = FPoints[FSlots[Slot] - 1];
      if (Bits(Q.x) == P.BX && Bits(Q.y) == P.BY) {
        // Only x and y decide: a later point at the same position is dropped even if its value
        // differs.
        if (!FReport.Duplicates++) FReport.FirstDuplicateLine = static_cast<Integer>(P.Number);
        return;
      }
    }
    // The slots hold index + 1 in 32 bits, so the count of points must stay within that range.
    if (FPoints.size() >= UINT32_MAX - 1) throw EConvertError("the point table holds more points than can be read");
    FPoints.push_back(P.Point);
    FSlots[Slot] = static_cast<uint32_t>(FPoints.size());
    if (2 * FPoints.size() > FSlots.size()) Grow();
  }

  static uint64_t Bits(Double V) {
    if (V == 0) V = 0;  // -0 and 0 are one position
    uint64_t B;
    std::memcpy(&B, &V, sizeof B);
    return B;
  }
  static uint64_t Hash(uint64_t X, uint64_t Y) {
    const uint64_t H = X * 0x9E3779B97F4A7C15ULL ^ (Y + 0x632BE59BD9B4E019ULL + (X << 6) + (X >> 2));
    // Doubles of short numbers end in many zero bits (1.5 is 0x3FF8000000000000), and the slot is
    // taken from the low bits; folding the upper bits down spreads such coordinates over the
    // table.
    return H ^ (H >> 31);
  }
  // Only the slots are built anew; the points and their indexes stay. The stored positions all
  // differ, so any empty slot will do without comparing.
  void Grow() {
    std::vector<uint32_t> Old(FSlots.size() * 2, 0);
    Old.swap(FSlots);
    const size_t Mask = FSlots.size() - 1;
    for (uint32_t Index : Old) {
      if (!Index) continue;
      const TXYZPoint& P = FPoints[Index - 1];
      size_t Slot = Hash(Bits(P.x), Bits(P.y)) & Mask;
      while (FSlots[Slot]) Slot = (Slot + 1) & Mask;
      FSlots[Slot] = Index;
    }
  }

  TXYZReport FLocal;
  // May refer to this object's own FLocal, so a reader must not be copied or moved.
  TXYZReport& FReport;
  TXYZPoints FPoints;
  std::vector<uint32_t> FSlots;  // point index + 1; 0 = empty
  TPending FPending[BatchSize];
  size_t FPendingCount = 0;
};

// Points a text of this many bytes may hold, judged by the lines of its
// first part (a little over, so that the table rarely has to move).
size_t ExpectedPoints(std::string_view Sample, Int64 TotalBytes) {
  if (TotalBytes <= 0 || Sample.empty()) return 0;
  const size_t Lines = static_cast<size_t>(std::count(Sample.begin(), Sample.end(), '\n')) + 1;
  // For example, 50 lines in a 1000-byte sample are 0.05 per byte; with the tenth added, a text of
  // 100000 bytes is expected to hold 5500 + 16 points. A wrong guess costs only memory or a
  // regrowth.
  const Double PerByte = static_cast<Double>(Lines) / static_cast<Double>(Sample.size());
  // Never more than one point per 6 bytes ("1 2 3" and its line end).
  const Double Estimate = std::min(PerByte * 1.1, 1.0 / 6) * static_cast<Double>(TotalBytes) + 16;
  // The cap bounds the memory set aside for a huge size and keeps the cast in range.
  return static_cast<size_t>(std::min(Estimate, 1e9));
}

}  // namespace

TXYZPoints ReadXYZText(std::string_view Text, TXYZReport* Report) {
  TXYZTableReader Reader(ExpectedPoints(Text.substr(0, 65536), static_cast<Int64>(Text.size())), Report);
  ForEachLine(Text, [&](std::string_view Line, size_t Number) { Reader.Line(Line, Number); });
  return Reader.Take();
}

// Read puts at most the given number of bytes at the pointer and returns how many; it may return
// fewer, and 0 means the end. SizeHint serves only to size the table, so a wrong one does not
// change the points.
TXYZPoints ReadXYZBlocks(const std::function<size_t(char*, size_t)>& Read, Int64 SizeHint, TXYZReport* Report,
                         size_t BlockSize) {
  // The lines are taken as ForEachLine takes them from the whole text: a
  // line end split between two blocks (CR here, LF there) is one end.
  std::string Buffer(std::max<size_t>(BlockSize, 1), '\0');
  // The first block is read before the reader is made, because its lines are the sample for the
  // estimate.
  size_t Have = Read(Buffer.data(), Buffer.size());
  TXYZTableReader Reader(ExpectedPoints(std::string_view(Buffer.data(), Have), std::max<Int64>(SizeHint, 0)), Report);
  size_t Number = 0;
  bool End = Have == 0;
  for (;;) {
    // Fetched anew each round, since the resize below may move the buffer.
    const char* Data = Buffer.data();
    size_t Start = 0;
    for (;;) {
      const char* Found = static_cast<const char*>(std::memchr(Data + Start, '\n', Have - Start));
      size_t Stop = Found ? static_cast<size_t>(Found - Data) : Have;
      // The CR is looked for only before the LF found, so Stop is the nearer of the two line ends.
      if (const void* Cr = std::memchr(Data + Start, '\r', Stop - Start)) Stop = static_cast<size_t>(static_cast<const char*>(Cr) - Data);
      if (Stop == Have) {
        // An unended last line counts at the end of the file only.
        if (End && Start < Have) Reader.Line(std::string_view(Data + Start, Have - Start), ++Number);
        if (End) Start = Have;
        break;
      }
      // With "1 2 3" and CR at the end of one block and LF at the start of the next, going on now
      // would make the LF an empty line of its own: one skipped line too many, and all later
      // numbers off by one.
      if (Data[Stop] == '\r' && Stop + 1 == Have && !End) break;  // its LF may come with the next block
      Reader.Line(std::string_view(Data + Start, Stop - Start), ++Number);
      if (Data[Stop] == '\r' && Stop + 1 < Have && Data[Stop + 1] == '\n') ++Stop;
      Start = Stop + 1;
    }
    if (End) break;
    // The unfinished line moves to the front and the next block is read in behind it; the two
    // ranges may overlap, which memcpy does not allow.
    std::memmove(Buffer.data(), Buffer.data() + Start, Have - Start);
    Have -= Start;
    // Without more room Read would be asked for 0 bytes, and its 0 would pass for the end of the
    // file.
    if (Have == Buffer.size()) Buffer.resize(Buffer.size() * 2);  // a line longer than a block
    const size_t Got = Read(Buffer.data() + Have, Buffer.size() - Have);
    // The outer loop runs once more after the end is seen, to hand over a last line without a line
    // end or one waiting at its CR.
    End = Got == 0;
    Have += Got;
  }
  return Reader.Take();
}

// The file passes through in blocks and is never held whole; the lambda may refer to File because
// ReadXYZBlocks calls it only before returning.
TXYZPoints ReadXYZFile(const std::string& FileName, TXYZReport* Report) {
  TFileBlockReader File(FileName);
  return ReadXYZBlocks([&File](char* Buffer, size_t Count) { return File.Read(Buffer, Count); }, File.Size(),
                       Report);
}
