// Palette files (".csf") and colour spectra (".clr") read into, and palettes
// written from, a colour gradient.
#include "views/map/gradsetupun.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"
#include "survey/Supermath2d.h"
#include "views/map/PseudoSection2dFiles.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Bad(const std::string& FileName, size_t Line, const std::string& What) {
  throw EConvertError(FileName + ", line " + std::to_string(Line) + ": " + What);
}

// The lines of a text without their ends (CR LF, LF or a lone CR).
std::vector<std::string_view> Lines(std::string_view Text) {
  std::vector<std::string_view> Out;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Start;
    while (End < Text.size() && Text[End] != '\n' && Text[End] != '\r') ++End;
    Out.push_back(Text.substr(Start, End - Start));
    if (End + 1 < Text.size() && Text[End] == '\r' && Text[End + 1] == '\n') ++End;
    Start = End + 1;
  }
  return Out;
}

// A stored colour value: plain RGB (0 .. FFFFFF) or a system colour
// (FF0000nn, negative as a signed value).
bool IsColourValue(Double V) {
  if (!(V == std::nearbyint(V))) return false;
  if (V >= 0 && V <= 0xFFFFFF) return true;
  const Double SystemBase = -16777216.0;  // FF000000 as a signed 32-bit value
  return V >= SystemBase && V <= SystemBase + 255;
}

// A spectrum's colour number rounded (halves to even) and cut to 8 bits.
Integer ChannelByte(Double V) {
  V = std::fmod(std::nearbyint(V), 256.0);
  return static_cast<Integer>(V < 0 ? V + 256 : V);
}

}  // namespace

void ReadPaletteText(std::string_view Text, const std::string& FileName, TGradPalette& Palette) {
  const std::vector<std::string_view> L = Lines(Text);
  if (L.empty()) throw EConvertError(FileName + ": the file is empty");
  Integer Count = 0;
  if (!TryStrToInt(Trim(std::string(L[0])), Count)) Bad(FileName, 1, "the number of colours is not an integer");
  if (Count < 1) Bad(FileName, 1, "the file holds no colour (count " + std::to_string(Count) + ")");
  if (static_cast<size_t>(Count) > L.size() - 1)
    Bad(FileName, 1,
        "the file names " + std::to_string(Count) + " colours but holds " + std::to_string(L.size() - 1) + " lines");
  TGradPalette New;
  for (Integer I = 0; I < Count; ++I) {
    const size_t Number = static_cast<size_t>(I) + 2;
    const arofdoubleM N = TextToDoubleArray(L[Number - 1], 0);
    // A word before them would move the position into the colour's place.
    if (const std::string_view W = FirstNonNumberToken(L[Number - 1], 0, 2); !W.empty())
      Bad(FileName, Number, "\"" + std::string(W) + "\" is not a number (a colour and a position are needed)");
    if (N.size() < 2) Bad(FileName, Number, "a colour and a position are needed");
    if (!IsColourValue(N[0])) Bad(FileName, Number, "\"" + FloatToStr(N[0]) + "\" is no colour value");
    if (!(N[1] >= 0 && N[1] <= 100)) Bad(FileName, Number, "the position " + FloatToStr(N[1]) + " is outside 0..100");
    New.Colors.push_back(static_cast<Integer>(N[0]));
    New.Positions.push_back(N[1]);
  }
  Palette.Colors = std::move(New.Colors);
  Palette.Positions = std::move(New.Positions);
}

void ReadSpectrumPaletteText(std::string_view Text, const std::string& FileName, TGradPalette& Palette) {
  arofintM Colors;
  size_t Number = 0;
  for (std::string_view Line : Lines(Text)) {
    ++Number;
    const arofdoubleM N = TextToDoubleArray(Line, 0);
    // The first line may be the spectrum's header ("ColorMap 1 1"); any other
    // line that is not blank is a colour, not left out without a word.
    if (N.size() < 4) {
      if (Number == 1 || TextToStringArray(Line, 0).empty()) continue;
      Bad(FileName, Number,
          "a colour needs four numbers (position, red, green, blue); the line holds " + std::to_string(N.size()));
    }
    // A word among them would give the colour the next number's channel.
    if (const std::string_view W = FirstNonNumberToken(Line, 0, 4); !W.empty() && Number > 1)
      Bad(FileName, Number, "\"" + std::string(W) + "\" is not a number (a colour needs four numbers: position, red, green, blue)");
    Colors.push_back(static_cast<Integer>(RGB(ChannelByte(N[1]), ChannelByte(N[2]), ChannelByte(N[3]))));
  }
  if (Colors.empty()) throw EConvertError(FileName + ": no line holds a colour (four numbers)");
  Palette.Colors = std::move(Colors);
  Palette.Positions.clear();
  Palette.NormalizePositions();
}

bool ReadPaletteFile(const std::string& FileName, TGradPalette& Palette) {
  const std::string Ext = LowerCase(ExtractFileExt(FileName));
  if (Ext == ".csf") ReadPaletteText(ReadAllBytes(FileName), FileName, Palette);
  else if (Ext == ".clr") ReadSpectrumPaletteText(ReadAllBytes(FileName), FileName, Palette);
  else return false;
  return true;
}

std::string WritePaletteFile(const std::string& FileName, TGradPalette& Palette) {
  Palette.NormalizePositions();
  std::string Out = std::to_string(Palette.Colors.size()) + "\r\n";
  for (size_t I = 0; I < Palette.Colors.size(); ++I) {
    Out += std::to_string(Palette.Colors[I]) + " ";
    AppendFloatToStrDefault(Out, Palette.Positions[I]);
    Out += "\r\n";
  }
  return WriteMapTextFile(FileName, Out);
}
