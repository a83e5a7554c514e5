// Release-12 files of the test writer: fixed header, fixed-size table
// records, entity records of bytes.
#include "tests/support/dwg/DwgWriter.h"

#include <cstring>
#include <stdexcept>

namespace dwgw {

void PutRC(Bytes& Out, uint8_t Value) { Out.push_back(Value); }

// The cast to unsigned keeps the shift off the sign: -2 is stored as FE FF.
void PutRS(Bytes& Out, int16_t Value) {
  Out.push_back(static_cast<uint8_t>(Value));
  Out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(Value) >> 8));
}

void PutRL(Bytes& Out, uint32_t Value) {
  for (int K = 0; K < 4; ++K) Out.push_back(static_cast<uint8_t>(Value >> (8 * K)));
}

void PutRD(Bytes& Out, double Value) {
  uint64_t U;
  std::memcpy(&U, &Value, 8);
  for (int K = 0; K < 8; ++K) Out.push_back(static_cast<uint8_t>(U >> (8 * K)));
}

// A Stated of 0 or more replaces the length in front while the text itself goes out whole; a
// negative one means the real length.
void PutText(Bytes& Out, const std::string& Text, int Stated) {
  PutRS(Out, static_cast<int16_t>(Stated >= 0 ? Stated : static_cast<int>(Text.size())));
  Out.insert(Out.end(), Text.begin(), Text.end());
}

// Bytes 2 and 3 hold the size of the whole record, so they are filled in after the rest. The
// header takes 8 bytes: with 48 bytes of data and no Common the record states 56.
Bytes R12Record(uint8_t Type, uint8_t Flags, int16_t Layer, uint16_t Options, const Bytes& Common,
                const Bytes& Data) {
  Bytes R{Type, Flags, 0, 0};
  PutRS(R, Layer);
  PutRS(R, static_cast<int16_t>(Options));
  R.insert(R.end(), Common.begin(), Common.end());
  R.insert(R.end(), Data.begin(), Data.end());
  R[2] = static_cast<uint8_t>(R.size());
  R[3] = static_cast<uint8_t>(R.size() >> 8);
  return R;
}

// Versions below 3 get the older record layouts in Build. A tag that is not listed throws
// std::invalid_argument, so a writer that exists has one of the three version numbers.
TR12Writer::TR12Writer(std::string Tag) : FTag(std::move(Tag)) {
  if (FTag == "AC1009") FVersion = 3;
  else if (FTag == "AC1006") FVersion = 1;
  else if (FTag == "AC1003" || FTag == "AC1004") FVersion = 0;
  else throw std::invalid_argument("the release-12 writer makes AC1003 to AC1009 files");
}

namespace {

void PutAt32(Bytes& Out, size_t At, uint32_t V) {
  for (int K = 0; K < 4; ++K) Out[At + K] = static_cast<uint8_t>(V >> (8 * K));
}

// A table entry takes 10 bytes: record size, count and address. The one at 0x2C thus ends where
// the next, at 0x36, begins.
void PutTable(Bytes& Out, size_t At, uint16_t Size, uint32_t Count, uint32_t Address) {
  Out[At] = static_cast<uint8_t>(Size);
  Out[At + 1] = static_cast<uint8_t>(Size >> 8);
  PutAt32(Out, At + 2, Count);
  PutAt32(Out, At + 6, Address);
}

// Copies at most 31 characters; the record must already be zeroed, as no terminator is written.
void PutName(Bytes& Record, size_t At, const std::string& Name) {
  for (size_t K = 0; K < Name.size() && K < 31; ++K) Record[At + K] = static_cast<uint8_t>(Name[K]);
}

}  // namespace

// Appends each part in turn, noting where it starts, and fills in the addresses at the end, when
// the places are final. Table records have fixed sizes, so their fields are set by offset, and
// some offsets differ by version.
Bytes TR12Writer::Build() {
  const bool R12 = FVersion >= 3;
  Bytes Out(0x600, 0);
  std::memcpy(Out.data(), FTag.data(), 6);
  // Line types: 85 bytes, then the pattern length and 12 dashes.
  const uint16_t TypeSize = 85 + 13 * 8;
  const size_t Types = Out.size();
  for (const TLineType& T : LineTypes) {
    Bytes R(85, 0);
    PutName(R, 1, T.Name);
    // Announced can state a count other than the number of dashes stored.
    const int Count = T.Announced >= 0 ? T.Announced : static_cast<int>(T.Dashes.size());
    R[R12 ? 84 : 82] = static_cast<uint8_t>(Count);
    // The older layout is 83 + 8 + 96 = 187 bytes with twelve dashes; the last resize pads it to
    // the same 189 as the newer one and cuts off dashes that do not fit.
    if (!R12) R.resize(83);  // the dashes start two bytes earlier
    double Length = 0;
    // Gaps are negative, so the length adds absolute values: 0.5 and -0.25 give 0.75.
    for (double D : T.Dashes) Length += D < 0 ? -D : D;
    PutRD(R, Length);
    for (double D : T.Dashes) PutRD(R, D);
    R.resize(TypeSize, 0);
    Out.insert(Out.end(), R.begin(), R.end());
  }
  const size_t LayerAt = Out.size();
  for (const TLayer& L : Layers) {
    Bytes R(39, 0);
    R[0] = L.Flags;
    PutName(R, 1, L.Name);
    const size_t ColorAt = R12 ? 35 : 33;
    R[ColorAt] = static_cast<uint8_t>(L.Color);
    R[ColorAt + 1] = static_cast<uint8_t>(static_cast<uint16_t>(L.Color) >> 8);
    R[37] = static_cast<uint8_t>(L.LineType);
    R[38] = static_cast<uint8_t>(static_cast<uint16_t>(L.LineType) >> 8);
    Out.insert(Out.end(), R.begin(), R.end());
  }
  // The block section, then the block names pointing into it.
  const size_t BlockStart = Out.size();
  std::vector<size_t> RecordOffsets;
  for (const Bytes& B : BlockRecords) {
    RecordOffsets.push_back(Out.size() - BlockStart);
    Out.insert(Out.end(), B.begin(), B.end());
  }
  const size_t BlockEnd = Out.size();
  const size_t NameSize = R12 ? 39 : 37;
  const size_t NamesAt = Out.size();
  for (const TBlockName& N : BlockNames) {
    Bytes R(NameSize, 0);
    R[0] = N.Flags;
    PutName(R, 1, N.Name);
    // Offsets count from the start of the block section, so they stay right if the section is
    // moved below. A record index out of range gives 0.
    const uint32_t Offset = N.Record < RecordOffsets.size() ? static_cast<uint32_t>(RecordOffsets[N.Record]) : 0;
    PutAt32(R, R12 ? 35 : 33, Offset | 0x40000000u);  // the bits above 29 are flags
    Out.insert(Out.end(), R.begin(), R.end());
  }
  const size_t PortsAt = Out.size();
  if (R12) {
    Bytes R(115, 0);
    PutName(R, 1, "*ACTIVE");
    Bytes D;
    for (double V : ViewDirection) PutRD(D, V);
    // The record has 24 bytes from 91 on, room for three doubles.
    std::copy(D.begin(), D.end(), R.begin() + 91);
    Out.insert(Out.end(), R.begin(), R.end());
  }
  FEntityStart = Out.size();
  for (const Bytes& E : Entities) Out.insert(Out.end(), E.begin(), E.end());
  const size_t EntityEnd = Out.size();
  // Blocks placed after the entities when the block end is 0 (they run to
  // the file's end).
  if (ZeroBlockEnd && !BlockRecords.empty()) {
    // The blocks are copied out before the erase. Names, ports and entities all lay behind them
    // and slide down by Shift, so their addresses drop by that amount; layers and line types lie
    // in front and keep theirs.
    Bytes Moved(Out.begin() + static_cast<std::ptrdiff_t>(BlockStart), Out.begin() + static_cast<std::ptrdiff_t>(BlockEnd));
    Out.erase(Out.begin() + static_cast<std::ptrdiff_t>(BlockStart), Out.begin() + static_cast<std::ptrdiff_t>(BlockEnd));
    const size_t Shift = BlockEnd - BlockStart;
    const size_t NewBlockStart = Out.size();
    Out.insert(Out.end(), Moved.begin(), Moved.end());
    PutAt32(Out, 0x14, static_cast<uint32_t>(FEntityStart - Shift));
    PutAt32(Out, 0x18, static_cast<uint32_t>(EntityEnd - Shift));
    PutAt32(Out, 0x1C, static_cast<uint32_t>(NewBlockStart));
    PutAt32(Out, 0x24, 0);
    // Adjusted after its use above, so that the member holds the final place.
    FEntityStart -= Shift;
    PutTable(Out, 0x2C, static_cast<uint16_t>(NameSize), static_cast<uint32_t>(BlockNames.size()),
             static_cast<uint32_t>(NamesAt - Shift));
    if (R12) PutTable(Out, 0x500, 115, 1, static_cast<uint32_t>(PortsAt - Shift));
  } else {
    PutAt32(Out, 0x14, static_cast<uint32_t>(FEntityStart));
    PutAt32(Out, 0x18, static_cast<uint32_t>(EntityEnd));
    PutAt32(Out, 0x1C, static_cast<uint32_t>(BlockStart));
    PutAt32(Out, 0x24, static_cast<uint32_t>(BlockEnd));
    PutTable(Out, 0x2C, static_cast<uint16_t>(NameSize), static_cast<uint32_t>(BlockNames.size()),
             static_cast<uint32_t>(NamesAt));
    if (R12) PutTable(Out, 0x500, 115, 1, static_cast<uint32_t>(PortsAt));
  }
  PutTable(Out, 0x36, 39, static_cast<uint32_t>(Layers.size()), static_cast<uint32_t>(LayerAt));
  PutTable(Out, 0x4A, TypeSize, static_cast<uint32_t>(LineTypes.size()), static_cast<uint32_t>(Types));
  return Out;
}

// D is filled afresh for each entity and has to be cleared in between, as R12Record takes all of
// it as the record's data.
Bytes R12SampleFile() {
  TR12Writer W;
  Bytes D;
  const auto P2 = [](Bytes& B, double X, double Y) {
    PutRD(B, X);
    PutRD(B, Y);
  };
  const auto P3 = [](Bytes& B, double X, double Y, double Z) {
    PutRD(B, X);
    PutRD(B, Y);
    PutRD(B, Z);
  };
  D.clear();
  P3(D, 0, 0, 0);
  P3(D, 10, 5, 0);
  W.Entities.push_back(R12Record(1, 0, 0, 0, {}, D));
  D.clear();
  P2(D, 5, 5);
  PutRD(D, 2);
  PutRD(D, 0.5);
  PutRD(D, 3);
  W.Entities.push_back(R12Record(8, 0, 0, 0, {}, D));
  D.clear();
  P2(D, 1, 1);
  PutRD(D, 1);
  W.Entities.push_back(R12Record(3, 0, 0, 0, {}, D));
  D.clear();
  P3(D, 3, 4, 0);
  W.Entities.push_back(R12Record(2, 0, 0, 0, {}, D));
  D.clear();
  // The points lie on a parabola: (0,0), (1,1), (2,4) and (3,9).
  for (int K = 0; K < 4; ++K) P3(D, K, K * K, 0);
  W.Entities.push_back(R12Record(22, 0, 0, 0, {}, D));
  D.clear();
  P2(D, 0, 0);
  P2(D, 2, 0);
  P2(D, 0, 2);
  P2(D, 2, 2);
  W.Entities.push_back(R12Record(11, 0, 0, 0, {}, D));
  D.clear();
  P2(D, 1, 2);
  PutRD(D, 2.5);
  PutText(D, "P1");
  W.Entities.push_back(R12Record(7, 0, 0, 0, {}, D));
  // A closed 2-D polyline at elevation 3: its flags, three vertices (the
  // first 2 wide), the end of the sequence.
  Bytes Elevation;
  PutRD(Elevation, 3);
  D.clear();
  PutRC(D, 1);
  W.Entities.push_back(R12Record(19, 4, 0, 1, Elevation, D));
  for (int K = 0; K < 3; ++K) {
    D.clear();
    // Gives (0,0), (1,0) and (0,1). The first vertex has option bits 3 to match its two extra
    // values; the others store neither.
    P2(D, K % 2, K / 2);
    if (K == 0) {
      PutRD(D, 2);
      PutRD(D, 2);
    }
    W.Entities.push_back(R12Record(20, 0, 0, K == 0 ? 3 : 0, {}, D));
  }
  W.Entities.push_back(R12Record(17, 0, 0, 0, {}, {}));
  return W.Build();
}

}  // namespace dwgw
