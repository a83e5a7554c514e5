#pragma once
// A small JPEG written by the tests themselves: greyscale, baseline, each 8 x 8
// block of one grey. Its picture data is a few bits a block, in block order,
// so that a file cut at some share of its bytes loses about that share of its
// blocks, from the bottom up.
#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

// Width and Height are multiples of 8; Grey gives the grey of the block in
// block column X and block row Y.
inline std::vector<Byte> FlatBlocksJpeg(Integer Width, Integer Height,
                                        const std::function<Byte(Integer X, Integer Y)>& Grey) {
  std::vector<Byte> J = {0xFF, 0xD8};
  const auto Segment = [&J](Byte Marker, const std::vector<Byte>& Body) {
    J.insert(J.end(), {0xFF, Marker, Byte((Body.size() + 2) >> 8), Byte(Body.size() + 2)});
    J.insert(J.end(), Body.begin(), Body.end());
  };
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
  unsigned Bits = 0, Count = 0;
  const auto Put = [&](unsigned Value, unsigned Length) {
    for (unsigned K = Length; K-- > 0;) {
      Bits = Bits << 1 | ((Value >> K) & 1);
      if (++Count == 8) {
        J.push_back(Byte(Bits));
        if (Byte(Bits) == 0xFF) J.push_back(0);  // stuffed
        Bits = Count = 0;
      }
    }
  };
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
  if (Count) Put(0x7F, 8 - Count);  // padded with ones
  J.insert(J.end(), {0xFF, 0xD9});
  return J;
}
