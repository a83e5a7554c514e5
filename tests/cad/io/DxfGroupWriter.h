#pragma once
// Writes DXF groups ("code\nvalue\n") for the reader's tests, with the
// skeleton of a drawing around entities.
#include "cad/model/database/DXFConverter.h"

#include <functional>
#include <string>
#include <string_view>

// What a test reads back: the model space's block and its Index-th entity
// as a T (nullptr when there is none or it is of another kind).
inline TcdDXFBlock* Model(TcdDXFConverter& C) { return C.ModelLayout()->Block(); }

template <class T>
T* Nth(TcdDXFConverter& C, size_t Index) {
  auto& Children = Model(C)->Children();
  return Index < Children.size() ? dynamic_cast<T*>(Children[Index].get()) : nullptr;
}

class TDxfGroups {
public:
  TDxfGroups& G(int Code, std::string_view Value) {
    FText += std::to_string(Code);
    FText += '\n';
    FText += Value;
    FText += '\n';
    return *this;
  }
  TDxfGroups& Raw(std::string_view Text) {
    FText += Text;
    return *this;
  }
  // A header with the version and code page (skipped when empty).
  TDxfGroups& Header(std::string_view Version, std::string_view CodePage) {
    G(0, "SECTION").G(2, "HEADER");
    if (!Version.empty()) G(9, "$ACADVER").G(1, Version);
    if (!CodePage.empty()) G(9, "$DWGCODEPAGE").G(3, CodePage);
    return G(0, "ENDSEC");
  }
  TDxfGroups& BeginEntities() { return G(0, "SECTION").G(2, "ENTITIES"); }
  TDxfGroups& EndSection() { return G(0, "ENDSEC"); }
  TDxfGroups& Eof() { return G(0, "EOF"); }
  TDxfGroups& Line(std::string_view Handle, std::string_view Layer, double X1, double Y1, double X2, double Y2) {
    G(0, "LINE").G(5, Handle).G(8, Layer);
    return G(10, Num(X1)).G(20, Num(Y1)).G(11, Num(X2)).G(21, Num(Y2));
  }
  const std::string& Text() const { return FText; }
  // The text with every line end replaced.
  std::string WithLineEnds(std::string_view End) const {
    std::string Out;
    for (const char C : FText) {
      if (C == '\n')
        Out += End;
      else
        Out += C;
    }
    return Out;
  }

  static std::string Num(double V) {
    // Whole and simple values only; written without locale.
    const long long W = static_cast<long long>(V);
    if (static_cast<double>(W) == V) return std::to_string(W);
    const long long Milli = static_cast<long long>(V * 1000 + (V < 0 ? -0.5 : 0.5));
    std::string S = std::to_string(Milli < 0 ? -Milli : Milli);
    while (S.size() < 4) S.insert(S.begin(), '0');
    S.insert(S.end() - 3, '.');
    return (Milli < 0 ? "-" : "") + S;
  }

private:
  std::string FText;
};

// A drawing of the given entities of version Version, framed by two points at
// (0, 0) and (100, 100) so that a 101 x 101 target shows one unit per pixel
// (device y is 100 - y); $PDMODE is written where PdMode is not negative.
inline std::string FramedDrawing(const std::function<void(TDxfGroups&)>& Entities, const std::string& Tables,
                                 const std::string& Blocks, const std::string& Version, int PdMode = -1) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, Version);
  if (PdMode >= 0) W.G(9, "$PDMODE").G(70, std::to_string(PdMode));
  W.G(0, "ENDSEC");
  if (!Tables.empty()) W.G(0, "SECTION").G(2, "TABLES").Raw(Tables).G(0, "ENDSEC");
  if (!Blocks.empty()) W.G(0, "SECTION").G(2, "BLOCKS").Raw(Blocks).G(0, "ENDSEC");
  W.BeginEntities();
  W.G(0, "POINT").G(8, "0").G(10, "0").G(20, "0");
  W.G(0, "POINT").G(8, "0").G(10, "100").G(20, "100");
  Entities(W);
  return W.EndSection().Eof().Text();
}
