// DXF drawings come from anywhere: a hostile file must neither hang nor
// crash the reader, nor make it allocate by a count it states. The input is
// the whole file, read by the drawing picture as the program reads a
// drawing (with the model's finishing), visited, and painted into 16 x 16
// pixels (a paint stops past a bound of the work it does: FuzzCadPicture.h).
// A custom mutation puts extreme numbers in whole lines (below).
#include "fuzz/FuzzCadPicture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > (1u << 20)) return 0;
  TFuzzDXFPicture Picture;
  FuzzRead(Picture, Data, Size);
  FuzzPaint(Picture);
  return 0;
}

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// libFuzzer's own mutations (with the dictionary), for the custom mutator.
extern "C" size_t LLVMFuzzerMutate(uint8_t* Data, size_t Size, size_t MaxSize);

namespace {

// Whether Code (a code line) names an integer group: a count, an index or
// a flag.
bool IntegerCode(std::string_view Code) {
  while (!Code.empty() && (Code.front() == ' ' || Code.front() == '\t')) Code.remove_prefix(1);
  int C = 0;
  size_t K = 0;
  for (; K < Code.size() && K < 5 && Code[K] >= '0' && Code[K] <= '9'; ++K) C = C * 10 + (Code[K] - '0');
  if (K == 0) return false;
  return (C >= 60 && C <= 99) || (C >= 170 && C <= 179) || (C >= 270 && C <= 289) || (C >= 370 && C <= 389) ||
         (C >= 400 && C <= 409) || (C >= 1060 && C <= 1071);
}

}  // namespace

// Half the mutations put extreme numbers in place of one to four whole
// lines, as a hostile file writes them: mostly the values of integer groups
// (counts, indices and flags), else any lines, codes too. A number only
// counts where it is the whole value, and the byte mutations seldom make a
// line exactly that.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* Data, size_t Size, size_t MaxSize, unsigned int Seed) {
  std::minstd_rand Random(Seed);
  if (Random() % 2 != 0 || Size == 0) return LLVMFuzzerMutate(Data, Size, MaxSize);
  static constexpr std::string_view Integers[] = {"-2147483648", "2147483647", "-2147483647", "2147483648",
                                                  "4294967295",  "-1",         "0",           "32767",
                                                  "32768",       "-32768",     "65535",       "65536"};
  static constexpr std::string_view Others[] = {"1e308", "-1e308", "nan", "inf", "-inf", "1e-308", "-0"};
  const bool IntegerGroups = Random() % 4 != 0;
  for (unsigned Lines = 1 + Random() % 4; Lines > 0; --Lines) {
    std::vector<size_t> Starts{0}, Chosen;
    for (size_t K = 0; K + 1 < Size; ++K)
      if (Data[K] == '\n') Starts.push_back(K + 1);
    auto LineAt = [&](size_t L) {
      size_t Last = Starts[L];
      while (Last < Size && Data[Last] != '\n' && Data[Last] != '\r') ++Last;
      return std::string_view(reinterpret_cast<const char*>(Data) + Starts[L], Last - Starts[L]);
    };
    if (IntegerGroups)
      for (size_t L = 1; L < Starts.size(); ++L)
        if (IntegerCode(LineAt(L - 1))) Chosen.push_back(L);
    const bool Integer = !Chosen.empty();
    const size_t Line = Integer ? Chosen[Random() % Chosen.size()] : Random() % Starts.size();
    const std::string_view Old = LineAt(Line);
    const std::string_view Value = Integer || Random() % 2 ? Integers[Random() % std::size(Integers)]
                                                           : Others[Random() % std::size(Others)];
    const size_t First = Starts[Line], Last = First + Old.size();
    if (Size - Old.size() + Value.size() > MaxSize) break;
    std::memmove(Data + First + Value.size(), Data + Last, Size - Last);
    std::memcpy(Data + First, Value.data(), Value.size());
    Size = Size - Old.size() + Value.size();
  }
  return Size;
}
#endif
