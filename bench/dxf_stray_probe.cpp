// Not a benchmark: how the DXF reader takes stray lines. For one clean
// drawing, every variant with one stray line put before line K (each K, or
// every STEP-th) is read and compared with the clean read, entity by entity
// (the canonical dump of tests/cad/io/support/DxfDump.h):
//   lost      more than one entity of the clean read missing (a stray line
//             may cost the object it stands in, no more)
//   made      an entity the clean read does not hold (moved, or made from
//             defaults), or extents past the clean ones
//   line      the stray-line note missing, or naming a line other than K
//   count     the note counting the stray line other than once
//   dxf_stray_probe FILE WORD [STEP]      WORD: the stray line ("0", "EOF")
//   dxf_stray_probe --random FILE COUNT SEED OUT
//                                          writes FILE with COUNT stray lines
//                                          of random kinds at random places
//                                          to OUT, then reads OUT: entities
//                                          read, strays counted, last line
#include "cad/io/DXF.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"
#include "tests/cad/io/support/DxfDump.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TRead {
  std::multiset<std::string> Entities;
  std::string Extents;
  Integer StrayCount = 0;
  Integer StrayLine = -1;
  std::string Error;
};

std::string Slurp(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

TRead Read(const std::string& Text) {
  TRead R;
  try {
    TcdDXFConverter Converter;
    LoadDxfText(Converter, Text, "probe.dxf");
    const std::string Dump = DumpDxfDrawing(Converter);
    std::istringstream In(Dump);
    std::string Line, Block;
    const auto Flush = [&] {
      if (!Block.empty()) R.Entities.insert(Block);
      Block.clear();
    };
    while (std::getline(In, Line)) {
      if (Line.rfind("E ", 0) == 0) {
        Flush();
        Block = Line + "\n";
      } else if (!Block.empty() && (Line[0] == 'P' || Line[0] == 'N' || Line[0] == 'T' || Line[0] == 'K') &&
                 Line.size() > 1 && Line[1] == ' ') {
        Block += Line + "\n";
      } else {
        Flush();
        if (Line.rfind("X ", 0) == 0) R.Extents = Line;
      }
    }
    Flush();
    if (const TcdLoadNote* N = Converter.LoadNotes().Find(DxfNoteStrayLine)) {
      R.StrayCount = N->Count;
      R.StrayLine = N->FirstPlace;
    }
  } catch (const Exception& E) {
    R.Error = E.Message();
  }
  return R;
}

std::vector<Double> Box(const std::string& X) {
  std::vector<Double> V;
  std::istringstream In(X.substr(std::min<size_t>(2, X.size())));
  for (Double D; In >> D;) V.push_back(D);
  return V;
}

// Whether box A holds box B.
bool Holds(const std::string& A, const std::string& B) {
  const auto VA = Box(A), VB = Box(B);
  if (VB.size() != 6) return true;
  if (VA.size() != 6) return false;
  const Double Eps = 1e-9;
  for (int K = 0; K < 3; ++K)
    if (VB[K] < VA[K] - Eps || VB[K + 3] > VA[K + 3] + Eps) return false;
  return true;
}

std::string Trimmed(const std::string& Line) {
  const size_t First = Line.find_first_not_of(" \t\r\n");
  if (First == std::string::npos) return {};
  return Line.substr(First, Line.find_last_not_of(" \t\r\n") + 1 - First);
}

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Lines;
  size_t From = 0;
  while (From < Text.size()) {
    size_t E = Text.find('\n', From);
    if (E == std::string::npos) E = Text.size() - 1;
    Lines.push_back(Text.substr(From, E + 1 - From));
    From = E + 1;
  }
  return Lines;
}

int Singles(const std::string& Path, const std::string& Word, size_t Step) {
  const std::string Text = Slurp(Path);
  const TRead Clean = Read(Text);
  const std::vector<std::string> Lines = SplitLines(Text);
  const bool Crlf = !Lines.empty() && Lines[0].size() > 1 && Lines[0][Lines[0].size() - 2] == '\r';
  // A WORD ending in "\r" (backslash, r) ends its line with a CR alone.
  const bool CrAlone = Word.size() >= 2 && Word.compare(Word.size() - 2, 2, "\\r") == 0;
  const std::string Stray =
      CrAlone ? Word.substr(0, Word.size() - 2) + "\r" : Word + (Crlf ? "\r\n" : "\n");
  size_t Variants = 0, Lost = 0, Made = 0, WrongLine = 0, WrongCount = 0, Errors = 0;
  std::map<std::string, int> Shown;
  for (size_t K = 0; K + 1 < Lines.size(); K += Step) {
    std::string Variant;
    for (size_t I = 0; I < Lines.size(); ++I) {
      if (I == K) Variant += Stray;
      Variant += Lines[I];
    }
    ++Variants;
    const TRead R = Read(Variant);
    std::vector<std::string> Faults;
    if (!R.Error.empty()) {
      ++Errors;
      Faults.push_back("error");
    }
    size_t Missing = 0, Extra = 0;
    for (const auto& E : Clean.Entities)
      if (R.Entities.count(E) < Clean.Entities.count(E)) ++Missing;
    for (const auto& E : R.Entities)
      if (Clean.Entities.count(E) < R.Entities.count(E)) ++Extra;
    if (Missing > 1) {
      ++Lost;
      Faults.push_back("lost " + std::to_string(Missing));
    }
    if (Extra > 0 || !Holds(Clean.Extents, R.Extents)) {
      ++Made;
      Faults.push_back("made " + std::to_string(Extra));
    }
    // A stray that repeats its neighbour ("0" before "0") is named right at
    // either: dropping the named line gives the clean text all the same.
    const auto DropsToClean = [&](Integer Named) {
      if (Named < 1 || static_cast<size_t>(Named) > Lines.size() + 1) return false;
      // Dropping line J of the variant gives the text dropping line K gives
      // where every line between them is the stray line itself.
      const size_t J = static_cast<size_t>(Named - 1);
      for (size_t I = std::min(J, K); I < std::max(J, K); ++I)
        if (Lines[I] != Stray) return false;
      return true;
    };
    if (R.StrayLine != static_cast<Integer>(K + 1) && !DropsToClean(R.StrayLine)) {
      ++WrongLine;
      Faults.push_back("line " + std::to_string(R.StrayLine));
    }
    if (R.StrayCount != 1) {
      ++WrongCount;
      Faults.push_back("count " + std::to_string(R.StrayCount));
    }
    if (!Faults.empty()) {
      std::string Kind;
      for (const auto& F : Faults) Kind += F.substr(0, F.find(' ')) + " ";
      if (Shown[Kind]++ < 3) {
        std::cout << "  before line " << K + 1 << " (" << Lines[K].substr(0, Lines[K].find_first_of("\r\n"))
                  << "):";
        for (const auto& F : Faults) std::cout << " " << F;
        std::cout << "\n";
      }
    }
  }
  std::cout << Path << " stray \"" << Word << "\": " << Variants << " variants, " << Clean.Entities.size()
            << " entities; lost more than one " << Lost << ", made or moved " << Made << ", note at another line "
            << WrongLine << ", counted other than once " << WrongCount << ", errors " << Errors << "\n";
  return 0;
}

int Random(const std::string& Path, size_t Count, unsigned Seed, const std::string& Out) {
  const std::vector<std::string> Lines = SplitLines(Slurp(Path));
  std::mt19937_64 Rng(Seed);
  static const char* Words[] = {"0", "EOF", "ENDSEC", "SECTION", "TODO", "10", "  5", "Standard", "3.5", "ENDTAB"};
  std::vector<std::vector<size_t>> At(Lines.size());
  // STRAY_APART=1: no two strays within two lines of each other (two strays
  // side by side can make a group that pairs and fits, which no reader can
  // tell from the drawing's own).
  const bool Apart = std::getenv("STRAY_APART") != nullptr;
  for (size_t K = 0; K < Count; ++K) {
    size_t I = std::uniform_int_distribution<size_t>(1, Lines.size() - 2)(Rng);
    if (Apart) {
      bool Near = false;
      for (size_t J = I > 2 ? I - 2 : 0; J <= I + 2 && J < Lines.size(); ++J) Near = Near || !At[J].empty();
      if (Near) {
        --K;
        continue;
      }
    }
    At[I].push_back(std::uniform_int_distribution<size_t>(0, std::size(Words) - 1)(Rng));
  }
  {
    std::ofstream O(Out, std::ios::binary);
    for (size_t I = 0; I < Lines.size(); ++I) {
      for (size_t W : At[I]) O << Words[W] << "\r\n";
      O << Lines[I];
    }
  }
  TcdDXFConverter Converter;
  try {
    LoadDxfFile(Converter, Out);
  } catch (const Exception& E) {
    std::cout << "error: " << E.Message() << "\n";
  }
  TcdDXFBlock* Model = Converter.ModelLayout() ? Converter.ModelLayout()->BlockIfAny() : nullptr;
  std::cout << (Model ? Model->Children().size() : 0) << " entities read\n";
  for (const TcdLoadNote& N : Converter.LoadNotes().Items())
    std::cout << "  " << N.Kind << ": " << N.Count << " (first at " << N.FirstPlace << ")\n";
  // Against the clean read: the objects the strays stand in (each stray's
  // object in the clean text: the one whose "0" line comes last before it)
  // bound what may be lost; nothing may be made or moved.
  std::set<size_t> Hosts;
  {
    size_t Object = 0;
    for (size_t I = 0; I + 1 < Lines.size(); ++I) {
      if (I % 2 == 0 && Trimmed(Lines[I]) == "0") Object = I;
      if (!At[I + 1].empty()) Hosts.insert(Object);
    }
  }
  const TRead Clean = Read(Slurp(Path)), Damaged = Read(Slurp(Out));
  size_t Missing = 0, Extra = 0;
  for (const auto& E : Clean.Entities)
    if (Damaged.Entities.count(E) < Clean.Entities.count(E)) ++Missing;
  for (const auto& E : Damaged.Entities)
    if (Clean.Entities.count(E) < Damaged.Entities.count(E)) {
      ++Extra;
      if (std::getenv("STRAY_SHOW")) std::cout << "made: " << E << "\n";
    }
  std::cout << "against the clean read (" << Clean.Entities.size() << " entities): lost " << Missing
            << " (the strays stand in " << Hosts.size() << " objects), made or changed " << Extra << "\n"
            << "  extents clean   " << Clean.Extents << "\n  extents damaged " << Damaged.Extents
            << (Holds(Clean.Extents, Damaged.Extents) ? " (within)" : " (PAST the clean ones)") << "\n";
  return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
  std::setlocale(LC_ALL, "");
  PinNumericLocale();
  std::vector<std::string> Args(Argv + 1, Argv + Argc);
  if (Args.size() == 5 && Args[0] == "--random")
    return Random(Args[1], std::stoul(Args[2]), static_cast<unsigned>(std::stoul(Args[3])), Args[4]);
  if (Args.size() == 2 || Args.size() == 3)
    return Singles(Args[0], Args[1], Args.size() == 3 ? std::stoul(Args[2]) : 1);
  std::cerr << "usage: dxf_stray_probe FILE WORD [STEP] | dxf_stray_probe --random FILE COUNT SEED OUT\n";
  return 2;
}
