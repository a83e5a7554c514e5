#pragma once
// A small compiler of stroke-font files for tests: shapes (code, name and
// shape bytes) in, the bytes of a shape font, a big font, an extended big
// font or a Unicode font out, laid out as the drawing programs write them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace SHXCompiler {

struct TShape {
  uint16_t Code = 0;
  std::string Name;
  std::vector<uint8_t> Bytes;  // the shape bytes, after the name's zero byte
};

struct TRange {
  uint16_t Start = 0;
  uint16_t End = 0;
};

inline void PutU16(std::string& Out, uint32_t V) {
  Out += static_cast<char>(V & 0xFF);
  Out += static_cast<char>((V >> 8) & 0xFF);
}

inline void PutU32(std::string& Out, uint32_t V) {
  PutU16(Out, V & 0xFFFF);
  PutU16(Out, V >> 16);
}

// Name, zero byte, then the bytes.
inline std::string Definition(const std::string& Name, const std::vector<uint8_t>& Bytes) {
  std::string D = Name;
  D += '\0';
  D.append(Bytes.begin(), Bytes.end());
  return D;
}

inline std::string Header(const std::string& Text) { return Text + "\r\n\x1a"; }

// A shape font: the information entry (code 0) first, then the shapes in
// the order given.
inline std::string ShapeFile(const std::string& FontName, uint8_t Above, uint8_t Below,
                             uint8_t Modes, const std::vector<TShape>& Shapes) {
  std::vector<std::string> Defs{Definition(FontName, {Above, Below, Modes, 0})};
  std::vector<uint16_t> Codes{0};
  uint16_t First = 0xFFFF, Last = 0;
  for (const TShape& S : Shapes) {
    Defs.push_back(Definition(S.Name, S.Bytes));
    Codes.push_back(S.Code);
    First = std::min(First, S.Code);
    Last = std::max(Last, S.Code);
  }
  std::string Out = Header("AutoCAD-86 shapes 1.0");
  PutU16(Out, First);
  PutU16(Out, Last);
  PutU16(Out, static_cast<uint32_t>(Defs.size()));
  for (size_t I = 0; I < Defs.size(); ++I) {
    PutU16(Out, Codes[I]);
    PutU16(Out, static_cast<uint32_t>(Defs[I].size()));
  }
  for (const std::string& D : Defs) Out += D;
  return Out;
}

// A big font: lead-byte ranges, an index of 8-byte entries (information entry
// first, then the shapes, then EmptySlots unused entries of code 0) and the
// definitions after it. Info: the bytes after the font name's zero byte.
inline std::string BigFontFile(const std::string& FontName, const std::vector<uint8_t>& Info,
                               const std::vector<TRange>& Ranges, const std::vector<TShape>& Shapes,
                               int EmptySlots = 0) {
  std::vector<std::string> Defs{Definition(FontName, Info)};
  std::vector<uint16_t> Codes{0};
  for (const TShape& S : Shapes) {
    Defs.push_back(Definition(S.Name, S.Bytes));
    Codes.push_back(S.Code);
  }
  std::string Out = Header("AutoCAD-86 bigfont 1.0");
  const size_t Entries = Defs.size() + static_cast<size_t>(EmptySlots);
  PutU16(Out, static_cast<uint32_t>(Entries));
  PutU16(Out, static_cast<uint32_t>(Ranges.size()));
  PutU16(Out, static_cast<uint32_t>(Ranges.size()));
  for (const TRange& R : Ranges) {
    PutU16(Out, R.Start);
    PutU16(Out, R.End);
  }
  uint32_t Offset = static_cast<uint32_t>(Out.size() + 8 * Entries);
  for (size_t I = 0; I < Defs.size(); ++I) {
    PutU16(Out, Codes[I]);
    PutU16(Out, static_cast<uint32_t>(Defs[I].size()));
    PutU32(Out, Offset);
    Offset += static_cast<uint32_t>(Defs[I].size());
    if (I == 0)
      for (int E = 0; E < EmptySlots; ++E) Out.append(8, '\0');
  }
  for (const std::string& D : Defs) Out += D;
  return Out;
}

// Above, below and modes after the name: a plain big font.
inline std::string BigFont(const std::string& FontName, uint8_t Above, uint8_t Below,
                           const std::vector<TRange>& Ranges, const std::vector<TShape>& Shapes,
                           int EmptySlots = 0) {
  return BigFontFile(FontName, {Above, Below, 0, 0}, Ranges, Shapes, EmptySlots);
}

// Height, a byte not used, modes, width, a byte not used: an extended big font.
inline std::string ExtendedBigFont(const std::string& FontName, uint8_t Height, uint8_t Width,
                                   const std::vector<TRange>& Ranges,
                                   const std::vector<TShape>& Shapes) {
  return BigFontFile(FontName, {Height, 0, 0, Width, 0}, Ranges, Shapes);
}

// A Unicode font: the information entry, then per shape its code, length and
// definition.
inline std::string UnicodeFont(const std::string& FontName, uint8_t Above, uint8_t Below,
                               const std::vector<TShape>& Shapes) {
  std::string Out = Header("AutoCAD-86 unifont 1.0");
  const std::string Info = Definition(FontName, {Above, Below, 0, 0, 0});
  PutU32(Out, static_cast<uint32_t>(Shapes.size() + 1));
  PutU16(Out, static_cast<uint32_t>(Info.size()));
  Out += Info;
  for (const TShape& S : Shapes) {
    const std::string D = Definition(S.Name, S.Bytes);
    PutU16(Out, S.Code);
    PutU16(Out, static_cast<uint32_t>(D.size()));
    Out += D;
  }
  return Out;
}

inline void WriteFile(const std::string& FileName, const std::string& Bytes) {
  if (std::FILE* Out = std::fopen(FileName.c_str(), "wb")) {
    std::fwrite(Bytes.data(), 1, Bytes.size(), Out);
    std::fclose(Out);
  }
}

}  // namespace SHXCompiler
