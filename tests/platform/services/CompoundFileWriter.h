// A small compound-file writer for tests: one allocation-table sector, one
// directory sector, streams in whole sectors (never in the mini stream) as
// siblings under the root.
#pragma once

#include "platform/services/StructuredStorage.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

struct TTestStream {
  std::string Name;  // ASCII
  std::vector<Byte> Bytes;
};

// The file is laid out as header, allocation table (sector 0), directory (sector 1), then stream
// data from sector 2. One directory sector holds four 128-byte entries, the root and three
// streams, and one table sector describes 128 sectors. Callers must therefore keep to three
// streams and 126 data sectors.
inline std::vector<Byte> WriteCompoundFile(const std::vector<TTestStream>& Streams, const TClassId& RootClass = {}) {
  const size_t S = 512;
  auto Put32 = [](std::vector<Byte>& B, size_t At, Cardinal V) {
    for (int I = 0; I < 4; ++I) B[At + size_t(I)] = Byte(V >> (8 * I));
  };
  auto Put16 = [](std::vector<Byte>& B, size_t At, Word V) { B[At] = Byte(V), B[At + 1] = Byte(V >> 8); };
  // The table starts as all 0xFF bytes, so every sector that is not assigned below reads as free.
  std::vector<Byte> Header(S, 0), Fat(S, 0xFF), Dir(S, 0), Data;
  static const Byte Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(Header.data(), Signature, 8);
  Put16(Header, 0x18, 0x3E), Put16(Header, 0x1A, 3), Put16(Header, 0x1C, 0xFFFE);
  Put16(Header, 0x1E, 9), Put16(Header, 0x20, 6);
  // The zero at 0x38 is the size below which a stream would belong in the mini stream; with it
  // even the shortest stream is looked up in whole sectors.
  Put32(Header, 0x2C, 1), Put32(Header, 0x30, 1), Put32(Header, 0x38, 0);
  Put32(Header, 0x3C, 0xFFFFFFFE), Put32(Header, 0x44, 0xFFFFFFFE);
  for (size_t I = 0; I < 109; ++I) Put32(Header, 0x4C + 4 * I, I == 0 ? 0 : 0xFFFFFFFF);
  // Sector 0 is marked as the allocation table itself, and sector 1, the directory, is a chain of
  // one sector.
  Put32(Fat, 0, 0xFFFFFFFD), Put32(Fat, 4, 0xFFFFFFFE);
  auto Entry = [&](size_t Index, const std::string& Name, Byte Type, Cardinal Right, Cardinal Child, Cardinal Start,
                   Cardinal Size) {
    const size_t At = Index * 128;
    for (size_t I = 0; I < Name.size(); ++I) Put16(Dir, At + 2 * I, Byte(Name[I]));
    // The name's length is counted in bytes of UTF-16 with its closing zero: "Root Entry" gives 2
    // * 10 + 2 = 22.
    Put16(Dir, At + 64, Word(2 * Name.size() + 2));
    Dir[At + 66] = Type, Dir[At + 67] = 1;
    Put32(Dir, At + 68, 0xFFFFFFFF), Put32(Dir, At + 72, Right), Put32(Dir, At + 76, Child);
    Put32(Dir, At + 116, Start), Put32(Dir, At + 120, Size);
  };
  Entry(0, "Root Entry", 5, 0xFFFFFFFF, Streams.empty() ? 0xFFFFFFFF : 1, 0xFFFFFFFE, 0);
  std::memcpy(&Dir[80], RootClass.data(), 16);
  Cardinal Sector = 2;
  for (size_t I = 0; I < Streams.size() && I < 3; ++I) {
    const auto& St = Streams[I];
    // Rounds up to whole sectors: 513 bytes take 2. An empty stream takes none, and its entry then
    // starts at the end-of-chain mark.
    const Cardinal Count = Cardinal((St.Bytes.size() + S - 1) / S);
    Entry(I + 1, St.Name, 2, I + 1 < Streams.size() ? Cardinal(I + 2) : 0xFFFFFFFF, 0xFFFFFFFF,
          Count ? Sector : 0xFFFFFFFE, Cardinal(St.Bytes.size()));
    // Each sector's table entry names the next one. A first stream of 1200 bytes takes sectors 2
    // to 4, written as 2 -> 3, 3 -> 4, 4 -> end.
    for (Cardinal K = 0; K < Count; ++K) Put32(Fat, 4 * (Sector + K), K + 1 < Count ? Sector + K + 1 : 0xFFFFFFFE);
    Data.insert(Data.end(), St.Bytes.begin(), St.Bytes.end());
    // The padding keeps the next stream on a sector boundary, where its Start value says it is.
    Data.resize(Data.size() + (Count * S - St.Bytes.size()), 0);
    Sector += Count;
  }
  // A zero link would point at the root entry, so the unused entries get explicit "no entry"
  // links.
  for (size_t I = Streams.size() + 1; I < 4; ++I) Put32(Dir, I * 128 + 68, 0xFFFFFFFF), Put32(Dir, I * 128 + 72, 0xFFFFFFFF),
                                                     Put32(Dir, I * 128 + 76, 0xFFFFFFFF);
  std::vector<Byte> Out;
  Out.reserve(3 * S + Data.size());
  for (const std::vector<Byte>* Part : {&Header, &Fat, &Dir, &Data}) Out.insert(Out.end(), Part->begin(), Part->end());
  return Out;
}

// A cached presentation stream holding an enhanced metafile (format 14).
inline std::vector<Byte> PresentationStream(const std::vector<Byte>& Emf, Cardinal Format = 14) {
  std::vector<Byte> P;
  auto Add = [&](Cardinal V) {
    for (int I = 0; I < 4; ++I) P.push_back(Byte(V >> (8 * I)));
  };
  // Nine values here and the metafile's size after them make a 40-byte header; the metafile's
  // bytes follow at once.
  Add(0xFFFFFFFF), Add(Format), Add(4), Add(1), Add(0xFFFFFFFF), Add(0), Add(0), Add(1000), Add(1000);
  Add(Cardinal(Emf.size()));
  P.insert(P.end(), Emf.begin(), Emf.end());
  return P;
}
