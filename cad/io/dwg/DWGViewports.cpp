// Paper-space viewports, layouts, raster images and their definitions, OLE
// frames; the dispatch rows of every decoder of DWGFrames.h.
#include "cad/io/dwg/DWGFrames.h"

#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/raster/DXFImages.h"
#include "cad/model/special/DXFACIS.h"
#include "cad/model/special/DXFSpecial.h"

#include <algorithm>

namespace {

constexpr Double DwgFrameRadToDeg = 57.29577951308232;

// Bits a handle stream has left from the cursor (AC1021: from the handle
// stream's position to the object's end).
UInt64 HandleBitsLeft(const TdwgObject& O, const TdwgBitCursor& C) {
  if (O.Version >= DwgR2007) return O.HandleStreamPos < O.ObjectEndPos ? O.ObjectEndPos - O.HandleStreamPos : 0;
  return C.BitsLeft();
}

// Eight bytes of an extended-data item as a big-endian number (the low 32
// bits: handles of this reader are 32-bit).
Cardinal BigEndianHandle(TdwgBitCursor& C) {
  UInt64 V = 0;
  for (int K = 0; K < 8; ++K) V = V << 8 | C.ReadRawChar();
  return static_cast<Cardinal>(V);
}

}  // namespace

UInt64 DwgFieldsEnd(const TdwgEntity& Entity, const TdwgBitCursor& C) {
  const UInt64 Size = Entity.GetDataSizeBits();
  if (Entity.Version < DwgR2007 && Size > C.Position() && Size <= C.End()) return Size;
  return C.End();
}

// --- Viewports -------------------------------------------------------------------------------

void TdwgViewport::ReadExtendedData(const TdwgBitCursor& Cursor, UInt64 Start, UInt64 End) {
  auto* V = static_cast<TcdDXFViewport*>(Entity);
  TdwgBitCursor C = Cursor;
  C.SetPosition(Start);
  C.SetEnd(End);
  while (C.Position() < End) {
    const Byte Code = C.ReadRawChar();
    switch (Code) {
      case 0: {
        const Byte Length = C.ReadRawChar();
        C.Advance(16 + static_cast<UInt64>(Length) * 8);
        break;
      }
      case 2: C.Advance(8); break;
      case 3: V->FrozenLayers.push_back(static_cast<Integer>(BigEndianHandle(C))); break;
      // An entity handle names another object: it never replaces this
      // object's own handle, against which its references are read.
      case 5: C.Advance(64); break;
      case 4: C.Advance(static_cast<UInt64>(C.ReadRawChar()) * 8); break;
      case 10:
        ++PointCount;
        if (PointCount == 1)
          V->ViewTarget = C.Read3RawDoubles();
        else if (PointCount == 2)
          V->ViewDirection = C.Read3RawDoubles();
        else
          C.Advance(192);
        break;
      case 11: case 12: case 13: C.Advance(192); break;
      case 40: {
        const Double R = C.ReadRawDouble();
        ++RealCount;
        if (RealCount == 1)
          V->TwistAngle = static_cast<Single>(R * DwgFrameRadToDeg);
        else if (RealCount == 2)
          V->ViewHeight = static_cast<Single>(R);
        else if (RealCount == 3)
          V->ShiftViewCenter({R, 0, 0});
        else if (RealCount == 4)
          V->ShiftViewCenter({0, R, 0});
        break;
      }
      case 41: case 42: C.Advance(64); break;
      case 70: C.Advance(16); break;
      case 71: C.Advance(32); break;
      default: break;
    }
  }
}

void TdwgViewport::ReadEntityData(TdwgBitCursor& C) {
  auto* V = static_cast<TcdDXFViewport*>(Entity);
  V->Center = C.Read3BitDoubles();
  V->Width = static_cast<Single>(C.ReadBitDouble());
  V->Height = static_cast<Single>(C.ReadBitDouble());
  if (Version < DwgR2000) return;
  V->ViewTarget = C.Read3BitDoubles();
  V->ViewDirection = C.Read3BitDoubles();
  V->TwistAngle = static_cast<Single>(C.ReadBitDouble() * DwgFrameRadToDeg);
  V->ViewHeight = static_cast<Single>(C.ReadBitDouble());
  C.ReadBitDouble();  // lens length
  V->FrontClip = static_cast<Single>(C.ReadBitDouble());
  V->BackClip = static_cast<Single>(C.ReadBitDouble());
  C.ReadBitDouble();  // snap angle
  V->ViewCenter = C.Read2RawDoubles();
  C.Read2RawDoubles();  // snap base
  C.Read2RawDoubles();  // snap spacing
  C.Read2RawDoubles();  // grid spacing
  C.ReadBitShort();     // circle zoom
  if (Version >= DwgR2007) C.ReadBitShort();  // grid major
  FrozenLayerCount = static_cast<Cardinal>(C.ReadBitLong());
  V->StatusFlags = C.ReadBitLong();
  ReadObjectText(C, Converter);  // style sheet
  C.ReadRawChar();               // render mode
  C.ReadBits2();                 // UCS flags
  C.Read3BitDoubles();           // UCS origin
  C.Read3BitDoubles();           // UCS x axis
  C.Read3BitDoubles();           // UCS y axis
  C.ReadBitDouble();             // elevation
  C.ReadBitShort();              // orthographic view type
  if (Version >= DwgR2004) C.ReadBits2();  // shade plot mode
}

void TdwgViewport::ReadObject(TdwgBitCursor& C) {
  TdwgEntity::ReadObject(C);
  auto* V = static_cast<TcdDXFViewport*>(Entity);
  if (Version < DwgR2000) {
    HeaderHandle = ReadHandle(C).Handle;
    return;
  }
  // The count ends at the object's end: a handle takes at least 8 bits.
  for (Cardinal K = 0; K < FrozenLayerCount && HandleBitsLeft(*this, C) >= DwgLeastBitsHandle; ++K)
    V->FrozenLayers.push_back(static_cast<Integer>(ReadHandle(C).Handle));
  if (HandleBitsLeft(*this, C) < DwgLeastBitsHandle) return;
  V->ClipBoundaryHandle = static_cast<Integer>(ReadHandle(C).Handle);
  for (int K = 0; K < 3 && HandleBitsLeft(*this, C) >= DwgLeastBitsHandle; ++K) ReadHandle(C);
}

void TdwgViewport::ResolveReferences(TdwgReader& Reader) {
  auto* V = static_cast<TcdDXFViewport*>(Entity);
  if (V->ClipBoundaryHandle != 0) V->ClipEntity = Reader.ObjectByHandle(static_cast<Cardinal>(V->ClipBoundaryHandle));
  TdwgEntity::ResolveReferences(Reader);
}

// --- Layouts ---------------------------------------------------------------------------------

void TdwgLayout::ReadObject(TdwgBitCursor& C) {
  auto* L = static_cast<TcdDXFLayout*>(Entity);
  // Before AC1015 the object's size (where its handles begin) comes first.
  if (Version <= DwgR14) FDataSizeBits = static_cast<Cardinal>(C.ReadRawLong());
  C.ReadBitLong();  // reactors
  if (Version >= DwgR2004) C.ReadBit();
  ReadObjectText(C, Converter);  // page setup name
  ReadObjectText(C, Converter);  // printer configuration
  PlotSettings.PlotFlags = static_cast<Word>(C.ReadBitShort());
  for (int K = 0; K < 6; ++K) C.ReadBitDouble();  // margins, paper width and height
  ReadObjectText(C, Converter);                   // paper size
  C.Read2BitDoubles();                            // plot origin
  PlotSettings.PaperUnits = static_cast<Word>(C.ReadBitShort());
  C.ReadBitShort();  // plot rotation
  C.ReadBitShort();  // plot type
  C.Read2BitDoubles();
  C.Read2BitDoubles();
  if (Version <= DwgR2000) ReadObjectText(C, Converter);  // plot view name
  PlotSettings.ScaleNumerator = C.ReadBitDouble();
  PlotSettings.ScaleDenominator = C.ReadBitDouble();
  ReadObjectText(C, Converter);  // style sheet
  PlotSettings.StandardScaleType = static_cast<Word>(C.ReadBitShort());
  for (int K = 0; K < 3; ++K) C.ReadBitDouble();  // scale factor, paper image origin
  if (Version >= DwgR2004)
    for (int K = 0; K < 3; ++K) C.ReadBitShort();  // shade plot mode, resolution, DPI
  if (L) L->SetName(ReadObjectText(C, Converter));
  else ReadObjectText(C, Converter);
  C.ReadBitShort();  // tab order
  C.ReadBitShort();  // layout flags
  C.Read3BitDoubles();
  C.Read2RawDoubles();
  C.Read2RawDoubles();
  for (int K = 0; K < 3; ++K) C.Read3BitDoubles();
  C.ReadBitDouble();
  C.ReadBitShort();
  C.Read3BitDoubles();
  C.Read3BitDoubles();
  if (Version >= DwgR2004) C.ReadBitShort();  // viewport count

  // The handles: where the object's size says (AC2000 and AC1018), each
  // loop ending at the object's end too.
  if (Version < DwgR2007 && FDataSizeBits > 0 && FDataSizeBits <= C.End()) C.SetPosition(FDataSizeBits);
  const auto More = [&] { return HandleBitsLeft(*this, C) >= DwgLeastBitsHandle; };
  if (Version < DwgR2007) {
    while (More()) {
      const TdwgHandleRef H = ReadHandle(C);
      BlockRef = H.Handle;
      if (H.Handle == 0 || H.Code == 3 || H.Code == 5) break;
    }
    while (More()) {
      const TdwgHandleRef H = ReadHandle(C);
      BlockRef = H.Handle;
      if (H.Code == 4) break;
    }
    return;
  }
  while (More()) {
    const TdwgHandleRef H = ReadHandle(C);
    BlockRef = H.Handle;
    if (H.Handle == 0 && H.Code == 4) {
      if (More()) BlockRef = ReadHandle(C).Handle;
      break;
    }
  }
}

void TdwgLayout::ResolveReferences(TdwgReader& Reader) {
  auto* L = static_cast<TcdDXFLayout*>(Entity);
  if (!L) return;
  L->PlotSettings = PlotSettings;
  if (BlockRef != 0)
    if (TcdDXFBlock* B = Reader.ObjectOf<TcdDXFBlock>(BlockRef)) L->SetBlock(B);
  L->SetColorCode(TcdDXFConverter::ColorFromIndex(0));
  if (Model && Model.get() == L) {
    Model.release();
    Reader.Converter()->PlaceLayout(std::unique_ptr<TcdDXFLayout>(L));
  }
}

// --- Images ------------------------------------------------------------------------------------

void TdwgImageEnt::ReadEntityData(TdwgBitCursor& C) {
  auto* I = static_cast<TcdDXFImageEnt*>(Entity);
  C.ReadBitLong();  // class version
  I->SetPoint(C.Read3BitDoubles());
  I->SetPoint1(C.Read3BitDoubles());
  I->SetPoint2(C.Read3BitDoubles());
  I->SetPoint3(C.Read2RawDoubles());
  C.ReadBitShort();  // display properties
  C.Advance(25);     // clipping, brightness, contrast, fade
  const SmallInt Type = C.ReadBitShort();
  // A rectangle is two 2RD corners, a polygon n 2RD vertices; never past
  // the object's end.
  UInt64 Bits = 256;
  if (Type != 1) Bits = static_cast<UInt64>(static_cast<Cardinal>(C.ReadBitLong())) * 128;
  const UInt64 End = DwgFieldsEnd(*this, C);
  C.Advance(std::min(Bits, End > C.Position() ? End - C.Position() : 0));
}

void TdwgImageEnt::ReadObject(TdwgBitCursor& C) {
  TdwgEntity::ReadObject(C);
  static_cast<TcdDXFImageEnt*>(Entity)->ImageDefHandle = static_cast<Integer>(ReadHandle(C).Handle);
}

void TdwgImageDef::ReadObject(TdwgBitCursor& C) {
  auto* D = static_cast<TcdDXFImageDef*>(Entity);
  if (Version <= DwgR14) C.ReadRawLong();
  C.ReadBitLong();  // reactors
  // The class version (a BL).
  switch (C.ReadBits2()) {
    case 0: C.ReadRawLong(); break;
    case 1: C.ReadRawChar(); break;
    case 3: C.ReadBit(); break;
    default: break;
  }
  C.Advance(128);  // size in pixels
  D->FileName = ReadObjectText(C, Converter);
}

// --- OLE frames ----------------------------------------------------------------------------------

void TdwgOLE2Frame::ReadEntityData(TdwgBitCursor& C) {
  auto* F = static_cast<TcdDXFOle2Frame*>(Entity);
  F->OleFlags = static_cast<Byte>(C.ReadBitShort());
  if (Version >= DwgR2000) C.ReadBitShort();
  const UInt64 Length = static_cast<Cardinal>(C.ReadBitLong());
  F->Data.clear();
  if (Length >= 128) {
    C.Advance(16);
    F->SetBasePoint(C.Read3RawDoubles());
    C.Read3RawDoubles();
    F->SetPoint1(C.Read3RawDoubles());
    C.Read3RawDoubles();
    C.Advance(176);
    F->ObjectType = C.ReadRawChar();
    C.Advance(56);
    // The object's bytes, as many as the fields hold.
    const UInt64 End = DwgFieldsEnd(*this, C);
    const UInt64 Room = End > C.Position() ? (End - C.Position()) / 8 : 0;
    const size_t N = static_cast<size_t>(std::min<UInt64>(Length - 128, Room));
    F->Data.resize(N);
    C.ReadRawBytes(F->Data.data(), N);
  } else {
    const UInt64 End = DwgFieldsEnd(*this, C);
    C.Advance(std::min(Length * 8, End > C.Position() ? End - C.Position() : 0));
  }
  if (Version >= DwgR2000 && C.BitsLeft() >= 8) C.Advance(8);
}

// --- The dispatch rows -------------------------------------------------------------------------

namespace {

template <class TDecoder, class TModel>
void InstallFrameRow(TdwgDecoderRow* Rows, Integer Slot) {
  Rows[Slot] = {[] { return std::make_unique<TDecoder>(); }, [] { return std::make_unique<TModel>(); }};
}

}  // namespace

void DwgInstallFrameDecoders(TdwgDecoderRow* Rows) {
  InstallFrameRow<TdwgViewport, TcdDXFViewport>(Rows, 34);
  InstallFrameRow<TdwgRegion, TcdDXFRegion>(Rows, 37);
  InstallFrameRow<Tdwg3dSolid, TcdDXF3dSolid>(Rows, 38);
  InstallFrameRow<TdwgBody, TcdDXFBody>(Rows, 39);
  InstallFrameRow<TdwgImageEnt, TcdDXFImageEnt>(Rows, 54);
  InstallFrameRow<TdwgImageDef, TcdDXFImageDef>(Rows, 55);
  InstallFrameRow<TdwgOLE2Frame, TcdDXFOle2Frame>(Rows, 74);
  InstallFrameRow<TdwgLayout, TcdDXFLayout>(Rows, DwgSlotLayout);
  InstallFrameRow<TdwgProxy, TcdDXFProxy>(Rows, DwgSlotProxy);
}
