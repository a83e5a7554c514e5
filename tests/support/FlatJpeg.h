#pragma once
// A small JPEG written by the tests themselves: greyscale, baseline, each 8 x 8
// block of one grey. Its picture data is a few bits a block, in block order,
// so that a file cut at some share of its bytes loses about that share of its
// blocks, from the bottom up.
#include "platform/rtl/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The bytes of a JPEG being written: its segments, then its picture data bit
// by bit (a 0xFF byte stuffed with a 0).
struct TJpegBytes {
  std::vector<Byte> J = {0xFF, 0xD8};
  unsigned Bits = 0, Count = 0;

  void Segment(Byte Marker, const std::vector<Byte>& Body) {
    J.insert(J.end(), {0xFF, Marker, Byte((Body.size() + 2) >> 8), Byte(Body.size() + 2)});
    J.insert(J.end(), Body.begin(), Body.end());
  }
  void Put(unsigned Value, unsigned Length) {
    for (unsigned K = Length; K-- > 0;) {
      Bits = Bits << 1 | ((Value >> K) & 1);
      if (++Count == 8) {
        J.push_back(Byte(Bits));
        if (Byte(Bits) == 0xFF) J.push_back(0);  // stuffed
        Bits = Count = 0;
      }
    }
  }
  // Pads the last byte with ones, as before a marker.
  void PadToByte() {
    if (Count) Put(0x7F, 8 - Count);
  }
};

// Width and Height are multiples of 8; Grey gives the grey of the block in
// block column X and block row Y.
inline std::vector<Byte> FlatBlocksJpeg(Integer Width, Integer Height,
                                        const std::function<Byte(Integer X, Integer Y)>& Grey) {
  TJpegBytes W;
  std::vector<Byte>& J = W.J;
  const auto Segment = [&W](Byte Marker, const std::vector<Byte>& Body) { W.Segment(Marker, Body); };
  // Every coefficient quantised by 1.
  std::vector<Byte> Quant(65, 1);
  Quant[0] = 0;
  Segment(0xDB, Quant);
  Segment(0xC0, {8, Byte(Height >> 8), Byte(Height), Byte(Width >> 8), Byte(Width), 1, 1, 0x11, 0});
  // DC table: the sizes 0..11 as the 4-bit codes 0000..1011. AC table: only
  // the end of a block, as the 1-bit code 0.
  std::vector<Byte> Dc = {0x00, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (Byte S = 0; S < 12; ++S) Dc.push_back(S);
  Segment(0xC4, Dc);
  Segment(0xC4, {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
  Segment(0xDA, {1, 1, 0x00, 0, 63, 0});
  const auto Put = [&W](unsigned Value, unsigned Length) { W.Put(Value, Length); };
  Integer Previous = 0;
  for (Integer Y = 0; Y < Height / 8; ++Y)
    for (Integer X = 0; X < Width / 8; ++X) {
      // A flat block of grey G has the DC coefficient 8 (G - 128).
      const Integer Dc = 8 * (Integer(Grey(X, Y)) - 128);
      const Integer Diff = Dc - Previous;
      Previous = Dc;
      unsigned Size = 0;
      for (Integer M = Diff < 0 ? -Diff : Diff; M > 0; M >>= 1) ++Size;
      Put(Size, 4);
      if (Size) Put(unsigned(Diff >= 0 ? Diff : Diff + (1 << Size) - 1), Size);
      Put(0, 1);  // end of block
    }
  W.PadToByte();
  J.insert(J.end(), {0xFF, 0xD9});
  return J;
}

// The first byte of a JPEG's picture data: after its first scan header; 0
// when it has none.
inline size_t JpegScanStart(const std::vector<Byte>& J) {
  for (size_t P = 2; P + 3 < J.size(); P += 2 + (size_t(J[P + 2]) << 8 | J[P + 3]))
    if (J[P + 1] == 0xDA) return P + 2 + (size_t(J[P + 2]) << 8 | J[P + 3]);
  return 0;
}

// A greyscale baseline JPEG of Width x Height pixels (multiples of 8) as an
// encoder writes one of a photograph: Huffman tables of the code lengths of
// the usual ones (so that data gone wrong mostly still decodes to blocks),
// each block a few coefficients drawn from Seed; with an Interval, a
// restart marker after every Interval blocks.
inline std::vector<Byte> NoisyJpeg(Integer Width, Integer Height, unsigned Seed, Integer Interval = 0) {
  TJpegBytes W;
  std::vector<Byte>& J = W.J;
  const auto Segment = [&W](Byte Marker, const std::vector<Byte>& Body) { W.Segment(Marker, Body); };
  std::vector<Byte> Quant(65, 4);
  Quant[0] = 0;
  Segment(0xDB, Quant);
  Segment(0xC0, {8, Byte(Height >> 8), Byte(Height), Byte(Width >> 8), Byte(Width), 1, 1, 0x11, 0});
  if (Interval) Segment(0xDD, {Byte(Interval >> 8), Byte(Interval)});
  // The code lengths of the usual luminance tables; the AC values every
  // run (0..15) of every size (1..10), the end of a block and the run of 16
  // zeros, the short ones first.
  const std::vector<Byte> DcBits = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<Byte> AcBits = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D};
  std::vector<Byte> DcValues, AcValues = {0x01, 0x00};
  for (Byte S = 0; S < 12; ++S) DcValues.push_back(S);
  for (int Cost = 2; Cost <= 25; ++Cost)
    for (int Run = 0; Run < 16; ++Run)
      for (int Size = 1; Size <= 10; ++Size)
        if (Run + Size == Cost && !(Run == 0 && Size == 1)) AcValues.push_back(Byte(Run << 4 | Size));
  AcValues.push_back(0xF0);
  const auto Table = [&](Byte Kind, const std::vector<Byte>& Bits, const std::vector<Byte>& Values) {
    std::vector<Byte> Body = {Kind};
    Body.insert(Body.end(), Bits.begin(), Bits.end());
    Body.insert(Body.end(), Values.begin(), Values.end());
    Segment(0xC4, Body);
  };
  Table(0x00, DcBits, DcValues);
  Table(0x10, AcBits, AcValues);
  // The canonical codes: value -> (code, length).
  const auto Codes = [](const std::vector<Byte>& Bits, const std::vector<Byte>& Values) {
    std::vector<std::pair<unsigned, unsigned>> Of(256);
    unsigned Code = 0;
    size_t K = 0;
    for (unsigned L = 1; L <= 16; ++L, Code <<= 1)
      for (Byte N = 0; N < Bits[L - 1]; ++N) Of[Values[K++]] = {Code++, L};
    return Of;
  };
  const auto Dc = Codes(DcBits, DcValues), Ac = Codes(AcBits, AcValues);
  Segment(0xDA, {1, 1, 0x00, 0, 63, 0});
  const auto Put = [&W](unsigned Value, unsigned Length) { W.Put(Value, Length); };
  const auto PutNumber = [&](const std::pair<unsigned, unsigned>& Code, Integer Size, Integer Value) {
    Put(Code.first, Code.second);
    if (Size) Put(unsigned(Value >= 0 ? Value : Value + (1 << Size) - 1), unsigned(Size));
  };
  const auto SizeOf = [](Integer V) {
    Integer Size = 0;
    for (Integer M = V < 0 ? -V : V; M > 0; M >>= 1) ++Size;
    return Size;
  };
  uint32_t State = Seed * 2654435761u + 1;
  const auto Draw = [&State](Integer Range) {  // -Range .. Range
    State = State * 1664525u + 1013904223u;
    return Integer(State >> 8) % (2 * Range + 1) - Range;
  };
  for (Integer B = 0; B < Width / 8 * (Height / 8); ++B) {
    if (Interval && B && B % Interval == 0) {
      W.PadToByte();
      J.insert(J.end(), {0xFF, Byte(0xD0 + (B / Interval - 1) % 8)});
    }
    const Integer Diff = Draw(40);
    PutNumber(Dc[size_t(SizeOf(Diff))], SizeOf(Diff), Diff);
    Integer K = 1;
    for (Integer N = 0; N < 6; ++N) {
      const Integer Run = Draw(3) + 3, V = Draw(30);
      if (K + Run > 63 || V == 0) break;
      K += Run + 1;
      PutNumber(Ac[size_t(Run << 4 | SizeOf(V))], SizeOf(V), V);
    }
    if (K <= 63) Put(Ac[0].first, Ac[0].second);  // end of block
  }
  W.PadToByte();
  J.insert(J.end(), {0xFF, 0xD9});
  return J;
}

// J with Count random bytes (drawn from Seed) written over its picture data
// a third of the way in; none of them makes a marker.
inline std::vector<Byte> ScrambledJpeg(std::vector<Byte> J, size_t Count, uint32_t Seed) {
  const size_t Scan = JpegScanStart(J);
  size_t From = Scan + (J.size() - Scan) / 3;
  while (J[From - 1] == 0xFF) ++From;  // no stuffed byte before them
  for (size_t K = 0; K < Count && From + K + 2 < J.size(); ++K) {
    Seed = Seed * 1664525u + 1013904223u;
    J[From + K] = Byte(Seed >> 24) == 0xFF ? 0xFE : Byte(Seed >> 24);
  }
  return J;
}
