// The header-variable and class sections of a binary drawing: the few
// header values the drawing keeps, and the class numbers (500 and up) of
// the object types the reader decodes.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/core/CADRecords.h"

#include <cstring>

namespace {

const Byte HeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                 0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const Byte ClassSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};

bool StartsWith(const TByteReader& Section, const Byte (&Sentinel)[16]) {
  return Section.Size() >= 16 && std::memcmp(Section.Block(0, 16), Sentinel, 16) == 0;
}

// Carries the version and, for AC1021, the stream positions for the texts
// and handles of a section.
class TdwgSectionObject : public TdwgObject {
public:
  TcdDXFEntity* GetOwner(TdwgReader&) override { return nullptr; }
  void ReadObject(TdwgBitCursor&) override {}
};

void Skip3BD(TdwgBitCursor& C, int Count = 1) {
  for (int K = 0; K < Count; ++K) C.Read3BitDoubles();
}

void SkipBS(TdwgBitCursor& C, int Count = 1) {
  for (int K = 0; K < Count; ++K) C.ReadBitShort();
}

void SkipBL(TdwgBitCursor& C, int Count = 1) {
  for (int K = 0; K < Count; ++K) C.ReadBitLong();
}

void SkipBD(TdwgBitCursor& C, int Count = 1) {
  for (int K = 0; K < Count; ++K) C.ReadBitDouble();
}

}  // namespace

void TdwgReader::ReadHeaderVariables(Int64 Offset, Int64 Size) {
  const TByteReader Section = LoadSection(Offset, Size);
  if (!StartsWith(Section, HeaderSentinel)) return;
  TcdHeadVarStruct& H = FConverter->Header();
  const Byte V = FVersion;
  const bool R13 = V < DwgR2000, R2000 = V >= DwgR2000, R2004 = V >= DwgR2004, R2007 = V >= DwgR2007;
  TdwgSectionObject O;
  O.Version = V;
  TdwgBitCursor C(Section, static_cast<size_t>(Offset), 160, static_cast<UInt64>(Section.Size()) * 8);
  // What was read before an overrun stays; the rest keeps its defaults.
  try {
    if (Section.Size() >= 20) {
      const UInt64 DataBytes = Section.U32(16);
      if (DataBytes <= Section.Size() - 20) C.SetEnd(160 + DataBytes * 8);
    }
    if (R2007) {
      const TdwgObjectStreams S = LocateObjectStreams(C, 160);
      O.StringStreamPos = S.StringStart;
      O.HandleStreamPos = S.HandleStart;
    }
    const auto Text = [&] { return O.ReadObjectText(C, FConverter); };
    const auto Handle = [&] { return O.ReadHandle(C); };
    // 1
    Skip3BD(C);
    SkipBD(C);
    for (int K = 0; K < 4; ++K) Text();
    SkipBL(C, 2);
    if (R13) SkipBS(C);
    if (V < DwgR2004) Handle();
    // 2
    C.Advance(15 + (R13 ? 5 : 0) + (R2004 ? 1 : 0));
    // 3
    const Byte TileMode = C.ReadBit();
    H.TILEMODE = TileMode;
    FConverter->PaperSpace = static_cast<Byte>(1 - TileMode);
    // 4
    C.Advance(4 + (R13 ? 1 : 0));
    // 5
    SkipBS(C);
    if (R13) SkipBS(C);
    SkipBS(C, 4);
    for (int K = 0; K < 2; ++K) {
      SkipBS(C);
      if (R13) SkipBS(C);
    }
    // 6
    FConverter->SetPDMode(C.ReadBitShort());
    // 7
    if (R13) SkipBS(C);
    if (R2004) SkipBL(C, 3);
    SkipBS(C, 16);
    // 8
    FIsolines = C.ReadBitShort();
    // 9
    SkipBS(C, 2);
    // 10
    FConverter->SetLTScale(C.ReadBitDouble());
    // 11
    Skip3BD(C, 2);
    // 12
    H.PDSIZE = C.ReadBitDouble();
    // 13
    SkipBD(C, 11);
    C.Read2BitDoubles();
    Text();
    SkipBL(C, 8);
    if (R2004) SkipBL(C, 3);
    // 14
    SkipBS(C);
    if (R2004) {
      SkipBL(C);
      C.Advance(8);
    }
    if (R2007) C.ReadHandleRef(0);
    for (int K = 0; K < 6; ++K) Handle();
    // 15
    if (R2000) SkipBD(C);
    // 16: paper space, then model space, whose values remain
    for (int Group = 0; Group < 2; ++Group) {
      Skip3BD(C);
      const TCADPoint3D Min = C.Read3BitDoubles();
      const TCADPoint3D Max = C.Read3BitDoubles();
      C.Read2RawDoubles();
      C.Read2RawDoubles();
      SkipBD(C);
      const TCADPoint3D Org = C.Read3BitDoubles();
      const TCADPoint3D XDir = C.Read3BitDoubles();
      const TCADPoint3D YDir = C.Read3BitDoubles();
      FConverter->ExtentsMin = Min;
      FConverter->ExtentsMax = Max;
      FConverter->HeaderExtents = {Min.x, Max.y, Min.z, Max.x, Min.y, Max.z};
      H.UCSORG = Org;
      H.UCSXDIR = XDir;
      H.UCSYDIR = YDir;
      Handle();
      if (R2000) {
        Handle();
        SkipBS(C);
        Handle();
        Skip3BD(C, 6);
      }
    }
    // 17
    if (R2000) {
      H.DIMPOST = Text();
      H.DIMAPOST = Text();
    } else {
      C.Advance(86);
      SkipBS(C, 6);
      Handle();
    }
    // 18
    H.DIMSCALE = C.ReadBitDouble();
    H.DIMASZ = C.ReadBitDouble();
    FArrowSize = static_cast<Single>(H.DIMSCALE * H.DIMASZ);
    // 19
    Skip3BD(C, 2);
    SkipBD(C);
    if (R2007) {
      SkipBD(C, 2);
      SkipBS(C, 2);
      SkipBL(C);
      C.ReadRawChar();
    }
    if (R2000) {
      C.Advance(6);
      SkipBS(C, 3);
    }
    if (R2007) SkipBS(C);
    Skip3BD(C);
    // 20
    H.DIMALTF = C.ReadBitDouble();
    H.DIMLFAC = C.ReadBitDouble();
    // 21
    Skip3BD(C);
    // 22
    if (R13) {
      H.DIMPOST = Text();
      H.DIMAPOST = Text();
    }
    // 23
    if (R2000) {
      SkipBD(C);
      H.DIMALT = C.ReadBit() != 0;
    }
  } catch (const EReadError&) {
  }
}

void TdwgReader::ReadClasses(Int64 Offset, Int64 Size) {
  const TByteReader Section = LoadSection(Offset, Size);
  if (!StartsWith(Section, ClassSentinel)) return;
  TdwgBitCursor C(Section, static_cast<size_t>(Offset));
  try {
    C.Advance(128);
    const UInt64 D = static_cast<Cardinal>(C.ReadRawLong());
    if (D <= 19 || D > Section.Size() - 20) return;
    const UInt64 AfterSize = C.Position();
    UInt64 End = AfterSize + 8 * D - 20;
    TdwgBitCursor Strings = C;
    if (FVersion == DwgR2004) C.Advance(35);
    if (FVersion >= DwgR2007) {
      const UInt64 S = AfterSize;
      const TdwgObjectStreams Streams = LocateObjectStreams(C, S);
      const UInt64 StringOffset = Streams.StringStart - S;
      End = C.Position() + StringOffset;
      Strings.SetPosition(Streams.StringStart);
      Strings.SetEnd(Streams.StringStart + 8 * D - StringOffset - 20);
      C.ReadBitShort();
      C.ReadRawChar();
      C.ReadRawChar();
      C.ReadBit();
    }
    // The last record may reach past that end, not past the data.
    if (FVersion < DwgR2007) C.SetEnd(AfterSize + 8 * D);
    while (C.Position() < End) {
      const Integer Number = static_cast<Word>(C.ReadBitShort());
      C.ReadBitShort();
      std::string Names[3];
      for (std::string& Name : Names) {
        if (FVersion >= DwgR2007)
          Name = DwgUnicodeToDrawingText(Strings.ReadUnicodeTextBounded(8), FConverter);
        else
          Name = C.ReadText();
      }
      C.ReadBit();
      const Integer ItemClassId = static_cast<Word>(C.ReadBitShort());
      if (FVersion >= DwgR2004) {
        C.ReadBitLong();
        SkipBS(C, 4);
      }
      if (Number < 500) continue;
      std::string Dxf = Names[2];
      for (char& Ch : Dxf)
        if (Ch >= 'a' && Ch <= 'z') Ch = static_cast<char>(Ch - 'a' + 'A');
      static const struct {
        const char* Name;
        Integer Slot;
      } Known[] = {{"LWPOLYLINE", 77}, {"HATCH", 78},   {"LAYOUT", 82},   {"IMAGE", 54},
                   {"IMAGEDEF", 55},   {"SORTENTSTABLE", 58}, {"OLE2FRAME", 74}};
      Integer Slot = 0;
      for (const auto& K : Known)
        if (Dxf == K.Name) Slot = K.Slot;
      if (Slot == 0 && ItemClassId == 0x1F2) Slot = DwgSlotProxy;
      if (Slot == 0) continue;
      const size_t Index = static_cast<size_t>(Number - 500);
      if (FClassMap.size() <= Index) FClassMap.resize(Index + 1, 0);
      FClassMap[Index] = Slot;
    }
  } catch (const EReadError&) {
  }
}
