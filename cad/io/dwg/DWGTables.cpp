// Block headers and begin entities, layers, line types, text styles,
// dimension styles, view port records and the draw-order table.
#include "cad/io/dwg/DWGTables.h"

#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFEntities.h"
#include "platform/rtl/Strings.h"

#include <cstdlib>

namespace {

constexpr Double DwgTablesRadToDeg = 57.29577951308232;

// The least bits of one dash of a line type: BD, BS, RD, RD, BD, BD, BS.
constexpr UInt64 DwgTablesLeastBitsDash = 2 + 2 + 64 + 64 + 2 + 2 + 2;

}  // namespace

// --- Extended data ----------------------------------------------------------------------

void DwgWalkExtendedData(const TdwgBitCursor& Cursor, UInt64 Start, UInt64 End,
                         const std::function<TdwgItemUse(Byte Code, TdwgBitCursor& At)>& Item) {
  TdwgBitCursor C = Cursor;
  C.SetPosition(Start);
  C.SetEnd(End);
  try {
    while (C.Position() < End) {
      const Byte Code = C.ReadRawChar();
      const TdwgItemUse Use = Item(Code, C);
      if (Use == TdwgItemUse::Stop) return;
      if (Use == TdwgItemUse::Read) continue;
      switch (Code) {
        case 0: {
          const Byte N = C.ReadRawChar();
          C.Advance(16 + static_cast<UInt64>(N) * 8);
          break;
        }
        case 2: C.Advance(8); break;
        case 3: case 5: C.Advance(64); break;
        case 4: C.Advance(static_cast<UInt64>(C.ReadRawChar()) * 8); break;
        case 10: case 11: case 12: case 13: C.Advance(192); break;
        case 40: case 41: case 42: C.Advance(64); break;
        case 70: C.Advance(16); break;
        case 71: C.Advance(32); break;
        default: break;
      }
    }
  } catch (const Exception&) {
    // A damaged item ends the walk; the object itself goes on.
  }
}

// --- The common part of the records ------------------------------------------------------------

TcdDXFEntity* TdwgTableRecord::GetOwner(TdwgReader& Reader) {
  return Reader.Converter()->SectionByKind(OwnerKind());
}

void TdwgTableRecord::ReadHead(TdwgBitCursor& C) {
  if (Version < DwgR2000) FDataSizeBits = static_cast<Cardinal>(C.ReadRawLong());
  Reactors = C.ReadBitLong();
  if (Version >= DwgR2004) NoExtensionDictionary = C.ReadBit() != 0;
  Name = ReadObjectText(C, Converter);
  if (Version >= DwgR2007) {
    Flags = static_cast<Word>(C.ReadBitShort());
    return;
  }
  Flags = C.ReadBit() ? 64 : 0;
  C.ReadBitShort();  // external reference index
  if (C.ReadBit()) Flags |= 16;
}

void TdwgTableRecord::SeekHandles(TdwgBitCursor& C) {
  if (Version >= DwgR2007 || FDataSizeBits == 0) return;
  if (FDataSizeBits > C.End()) C.Fail("the object's bit size lies past its end");
  C.SetPosition(FDataSizeBits);
}

void TdwgTableRecord::SkipOwnerAndReactors(TdwgBitCursor& C) {
  ReadHandle(C);  // the owner (the table's control object)
  if (Version <= DwgR2000) {
    // The reactors end with the extension dictionary (code 3); the object's
    // window ends a damaged list.
    while (ReadHandle(C).Code != 3) {
    }
    return;
  }
  TdwgBitCursor Bound = C;
  if (Version >= DwgR2007) Bound.SetPosition(HandleStreamPos);
  const UInt64 N = Bound.BoundCount(Reactors, DwgLeastBitsHandle);
  for (UInt64 K = 0; K < N; ++K) ReadHandle(C);
  if (!NoExtensionDictionary) ReadHandle(C);
}

// --- Block headers --------------------------------------------------------------------------------

void TdwgBlock::ReadObject(TdwgBitCursor& C) {
  auto* B = static_cast<TcdDXFBlock*>(Entity);
  ReadHead(C);
  B->SetName(Name);
  if (C.ReadBit()) Flags |= 1;  // anonymous
  if (C.ReadBit()) Flags |= 2;  // has attributes
  if (C.ReadBit()) Flags |= 4;  // external reference
  if (C.ReadBit()) Flags |= 8;  // overlaid reference
  B->SetFlags(static_cast<Byte>(Flags));
  if (Version >= DwgR2000) C.ReadBit();  // loaded
  const bool External = (Flags & 12) != 0;
  if (!External && Version >= DwgR2004) OwnedCount = static_cast<Cardinal>(C.ReadBitLong());
  B->SetBasePoint(C.Read3BitDoubles());
  B->SetXrefPath(ReadObjectText(C, Converter));
  // An external reference: the model loads the referenced file; its
  // entities are not in this one.
  if (External) return;
  if (Version >= DwgR2000) {
    // One byte per insert of the block, up to a 0 (inside the object).
    while (C.ReadRawChar() != 0) {
    }
    ReadObjectText(C, Converter);  // description
    const UInt64 Preview = static_cast<Cardinal>(C.ReadBitLong());
    C.Need(Preview * 8);
    C.Advance(Preview * 8);
  }
  SeekHandles(C);
  if (Version <= DwgR2000) {
    // Owner, reactors and extension dictionary, up to the empty hard pointer.
    while (ReadHandle(C).Code != 5) {
    }
  } else {
    SkipOwnerAndReactors(C);
  }
  BlockEntityHandle = ReadHandle(C).Handle;
  ReadOwnedHandles(C);
}

void TdwgBlock::ResolveReferences(TdwgReader& Reader) {
  if (BlockEntityHandle == 0) return;
  const auto* Begin = Reader.ObjectOf<TcdDXFBlockRecord>(BlockEntityHandle);
  if (Begin && !Begin->Name().empty()) static_cast<TcdDXFBlock*>(Entity)->SetName(Begin->Name());
}

void TdwgBlockRecord::ReadEntityData(TdwgBitCursor& C) {
  static_cast<TcdDXFBlockRecord*>(Entity)->SetName(ReadObjectText(C, Converter));
}

TcdDXFEntity* TdwgBlockRecord::GetOwner(TdwgReader& Reader) {
  return Reader.Converter()->SectionByKind(CADSectionBlockRecord);
}

// --- Layers ----------------------------------------------------------------------------------------

void TdwgLayer::ReadObject(TdwgBitCursor& C) {
  auto* L = static_cast<TcdDXFLayer*>(Entity);
  ReadHead(C);
  L->SetName(Name);
  if (Version <= DwgR14) {
    if (C.ReadBit()) Flags |= 1;  // frozen
    if (C.ReadBit()) Flags |= 2;  // off
    if (C.ReadBit()) Flags |= 4;  // frozen in new view ports
    if (C.ReadBit()) Flags |= 8;  // locked
  } else {
    const Integer W = static_cast<Word>(C.ReadBitShort());
    L->SetLineWeight(DwgLineWeightOfIndex((W >> 5) & 31));
    if (L->GetLineWeight() > 0) L->SetLineWeight(L->GetLineWeight() * 0.01);
    Flags = W & 31;
  }
  if (Version >= DwgR2004) {
    // Index (kept 0), the colour value with its method in the top byte, and
    // a byte that says whether names follow (not read: the handles are
    // found by the bit size).
    C.ReadBitShort();
    Color = C.ReadBitLong();
    C.ReadRawChar();
  } else {
    Color = C.ReadBitShort();
    // Before AC1015 an off layer may also store a negative colour.
    if (Color < 0) {
      Off = true;
      Color = -Color;
    }
  }
  if (Flags & 2) Off = true;
  L->SetFlags(static_cast<Byte>(Flags & 0xFD));
  if (Version >= DwgR2000) L->SetPlottable((Flags & 16) != 0);
  SeekHandles(C);
  SkipOwnerAndReactors(C);
  ReadHandle(C);                            // the external reference's block
  if (Version >= DwgR2000) ReadHandle(C);   // plot style
  if (Version >= DwgR2007) ReadHandle(C);   // material
  const TdwgHandleRef LineType = ReadHandle(C);
  LineTypeRef = LineType.Code == 5 ? LineType.Handle : 0;
}

void TdwgLayer::ResolveReferences(TdwgReader& Reader) {
  auto* L = static_cast<TcdDXFLayer*>(Entity);
  Integer Code = CADColorForeground;
  if (Version >= DwgR2004) {
    const Cardinal Value = static_cast<Cardinal>(Color);
    switch (Value >> 24) {
      case 0xC2:
        // A colour of its own: red in the top of the three bytes.
        Code = static_cast<Integer>(((Value >> 16) & 0xFF) | (Value & 0xFF00) | ((Value & 0xFF) << 16));
        break;
      case 0xC3: Code = TcdDXFConverter::ColorFromIndex(static_cast<Integer>(Value & 0xFF)); break;
      default: Code = TcdDXFConverter::ColorFromIndex(static_cast<Integer>(Value & 0xFFFFFF)); break;
    }
  } else {
    Code = TcdDXFConverter::ColorFromIndex(Color);
  }
  L->SetColorCode(Code);
  // Off is a state of its own, not a negated colour.
  if (Off) L->SetDisplayed(false);
  if (LineTypeRef != 0)
    if (auto* T = dynamic_cast<TcdDXFLineType*>(Reader.ObjectByHandle(LineTypeRef))) L->SetLineType(T);
}

// --- Line types --------------------------------------------------------------------------------------

void TdwgLType::ReadObject(TdwgBitCursor& C) {
  auto* T = static_cast<TcdDXFLineType*>(Entity);
  ReadHead(C);
  T->SetName(Name);
  ReadObjectText(C, Converter);  // description
  C.ReadBitDouble();             // pattern length
  C.ReadRawChar();               // alignment
  const UInt64 N = C.BoundCount(C.ReadRawChar(), DwgTablesLeastBitsDash);
  for (UInt64 K = 0; K < N; ++K) {
    T->Lines().AddDashLength(static_cast<Single>(C.ReadBitDouble()));
    C.ReadBitShort();      // shape
    C.ReadRawDouble();     // offset
    C.ReadRawDouble();
    C.ReadBitDouble();     // scale
    C.ReadBitDouble();     // rotation
    C.ReadBitShort();      // shape flags
  }
}

// --- Text styles ------------------------------------------------------------------------------------

void TdwgStyle::ReadExtendedData(const TdwgBitCursor& Cursor, UInt64 Start, UInt64 End) {
  auto* St = static_cast<TcdDXFStyle*>(Entity);
  DwgWalkExtendedData(Cursor, Start, End, [&](Byte Code, TdwgBitCursor& C) {
    if (Code != 0) return TdwgItemUse::Skip;
    const Byte N = C.ReadRawChar();
    if (N == 0) return TdwgItemUse::Stop;
    std::string Text;
    if (Version < DwgR2007) {
      C.ReadRawShort();  // code page
      C.Need(static_cast<UInt64>(N) * 8);
      Text.resize(N);
      C.ReadRawBytes(Text.data(), N);
    } else {
      if (!C.HasMoreBits(static_cast<UInt64>(N) * 8)) return TdwgItemUse::Stop;
      C.Need(static_cast<UInt64>(N) * 16);
      std::u16string Units;
      for (Byte K = 0; K < N; ++K) {
        const Byte High = C.ReadRawChar();
        Units.push_back(static_cast<char16_t>(High << 8 | C.ReadRawChar()));
      }
      Text = DwgUnicodeToDrawingText(Units, Converter);
    }
    St->FontFaceName = Text;
    return TdwgItemUse::Read;
  });
}

void TdwgStyle::ReadObject(TdwgBitCursor& C) {
  auto* St = static_cast<TcdDXFStyle*>(Entity);
  ReadHead(C);
  St->SetName(Name);
  if (C.ReadBit()) Flags |= 4;  // vertical
  if (C.ReadBit()) Flags |= 1;  // a shape file
  St->Flags = static_cast<Byte>(Flags);
  St->FixedHeight = static_cast<Single>(C.ReadBitDouble());
  St->WidthFactor = static_cast<Single>(C.ReadBitDouble());
  St->ObliqueAngle = static_cast<Single>(C.ReadBitDouble() * DwgTablesRadToDeg);
  St->Generation = C.ReadRawChar();
  St->LastHeight = static_cast<Single>(C.ReadBitDouble());
  St->FontFile = Trim(ReadObjectText(C, Converter));
  if (St->FontFile.empty() && !(Flags & 1)) St->FontFile = CADDefaultSHXFont;
  St->BigFontFile = Trim(ReadObjectText(C, Converter));
  // The handles (owner, reactors, external reference) are not kept.
}

// --- Dimension styles --------------------------------------------------------------------------------

void TdwgDimStyle::ReadObject(TdwgBitCursor& C) {
  auto* St = static_cast<TcdDXFDimensionStyle*>(Entity);
  ReadHead(C);
  St->SetName(Name);
  // The value's format and placement are taken up to AC1018 (the later
  // layout is not kept here: those drawings show the plain form).
  const bool TextSettings = Version < DwgR2007;
  if (Version >= DwgR2000) {
    const std::string Suffix = ReadObjectText(C, Converter);  // DIMPOST
    if (TextSettings) St->Suffix = Suffix;
    ReadObjectText(C, Converter);  // DIMAPOST
  } else {
    C.Advance(2);  // DIMTOL, DIMLIM
    St->TextInsideHorizontal = C.ReadBit() != 0;
    St->TextOutsideHorizontal = C.ReadBit() != 0;
    C.Advance(3);  // DIMSE1, DIMSE2, DIMALT
    St->LineInside = C.ReadBit() != 0;
    St->SeparateArrows = C.ReadBit() != 0;
    C.Advance(2);  // DIMTIX, DIMSOXD
    C.ReadRawChar();  // DIMALTD
    St->ZeroSuppression = C.ReadRawChar();
    C.Advance(2 + 24 + 1 + 24);  // DIMSD1, DIMSD2, DIMTOLJ, DIMJUST, DIMFIT, DIMUPT, DIMTZIN, DIMALTZ, DIMALTTZ
    St->TextAbove = C.ReadRawChar();
    C.ReadBitShort();  // DIMUNIT
    St->AngleUnits = C.ReadBitShort();
    St->Decimals = C.ReadBitShort();
    for (int K = 0; K < 3; ++K) C.ReadBitShort();  // DIMTDEC, DIMALTU, DIMALTTD
  }
  C.ReadBitDouble();  // DIMSCALE
  St->ArrowSize = C.ReadBitDouble();
  St->ExtLineOffset = C.ReadBitDouble();
  C.ReadBitDouble();  // DIMDLI
  St->ExtLineExtension = C.ReadBitDouble();
  for (int K = 0; K < 4; ++K) C.ReadBitDouble();  // DIMRND, DIMDLE, DIMTP, DIMTM
  if (Version >= DwgR2000) {
    C.Advance(2);  // DIMTOL, DIMLIM
    const bool InsideHorizontal = C.ReadBit() != 0, OutsideHorizontal = C.ReadBit() != 0;
    C.Advance(2);  // DIMSE1, DIMSE2
    const Integer Above = C.ReadBitShort();
    const Integer Zeros = C.ReadBitShort();
    const Integer AngleZeros = C.ReadBitShort();
    if (TextSettings) {
      St->TextInsideHorizontal = InsideHorizontal;
      St->TextOutsideHorizontal = OutsideHorizontal;
      St->TextAbove = Above;
      St->ZeroSuppression = Zeros;
      St->AngleZeroSuppression = AngleZeros;
    }
  }
  St->TextHeight = C.ReadBitDouble();
  St->CenterMarkSize = C.ReadBitDouble();
  const Double Ticks = C.ReadBitDouble();
  C.ReadBitDouble();  // DIMALTF
  const Double Factor = C.ReadBitDouble();
  C.ReadBitDouble();  // DIMTVP
  C.ReadBitDouble();  // DIMTFAC
  St->TextGap = C.ReadBitDouble();
  if (!TextSettings) return;
  St->TickSize = Ticks;
  St->LinearFactor = Factor;
  // The rest may be cut short: what was read stays.
  try {
    if (Version < DwgR2000) {
      St->Suffix = ReadObjectText(C, Converter);  // DIMPOST
      ReadObjectText(C, Converter);               // DIMAPOST
      for (Integer K = 5; K <= 7; ++K) St->SetByGroup(K, 0, Trim(ReadObjectText(C, Converter)));  // DIMBLK, 1, 2
      return;
    }
    C.ReadBitDouble();  // DIMALTRND
    C.ReadBit();        // DIMALT
    C.ReadBitShort();   // DIMALTD
    const bool Inside = C.ReadBit() != 0;
    St->SeparateArrows = C.ReadBit() != 0;
    C.Advance(2);                                   // DIMTIX, DIMSOXD
    for (int K = 0; K < 3; ++K) C.ReadBitShort();  // DIMCLRD, DIMCLRE, DIMCLRT
    const Integer AngleDecimals = C.ReadBitShort();
    const Integer Decimals = C.ReadBitShort();
    St->LineInside = Inside;
    St->AngleDecimals = AngleDecimals;
    St->Decimals = Decimals;
    for (int K = 0; K < 3; ++K) C.ReadBitShort();  // DIMTDEC, DIMALTU, DIMALTTD
    St->AngleUnits = C.ReadBitShort();
    C.ReadBitShort();  // DIMFRAC
    C.ReadBitShort();  // DIMLUNIT
    St->SetByGroup(278, C.ReadBitShort(), {});  // DIMDSEP
  } catch (const Exception&) {
    // A record that ends early keeps the values it had.
  }
  if (Version < DwgR2000) return;
  // The arrow blocks by their records' handles, after the owner, the
  // reactors, the external reference's block, the text style and the
  // leader's arrow; a handle stream cut short keeps what was read.
  try {
    SeekHandles(C);
    SkipOwnerAndReactors(C);
    for (int K = 0; K < 3; ++K) ReadHandle(C);
    for (Integer Code = 342; Code <= 344; ++Code) {
      const TdwgHandleRef Block = ReadHandle(C);
      if (Block.Handle != 0) St->SetByGroup(Code, Block.Handle, {});
    }
  } catch (const Exception&) {
  }
}

// --- View port records ------------------------------------------------------------------------------

void TdwgVPort::ReadObject(TdwgBitCursor& C) {
  auto* V = static_cast<TcdDXFVport*>(Entity);
  ReadHead(C);
  V->Name = UpperCase(Name);
  const Double Height = C.ReadBitDouble();
  V->SetViewHeight(Height);
  const Double Width = C.ReadBitDouble();
  V->AspectRatio = Height != 0.0 ? Width / Height : Width;
  V->ViewCenter = C.Read2RawDoubles();
  C.Read3BitDoubles();  // target
  V->SetViewDirection(C.Read3BitDoubles());
  V->SetViewTwistAngle(static_cast<Single>(C.ReadBitDouble() * DwgTablesRadToDeg));
  for (int K = 0; K < 3; ++K) C.ReadBitDouble();  // lens length, front and back clip
  C.Advance(4);                                    // view mode
  if (Version >= DwgR2000) C.Advance(8);           // render mode
  if (Version >= DwgR2007) {
    ReadHandle(C);  // background
    ReadHandle(C);  // visual style
    C.Advance(9);
    C.ReadBitDouble();
    C.ReadBitDouble();
    C.ReadBitShort();
    C.ReadBitLong();
    C.ReadRawChar();
    ReadHandle(C);
  }
  C.Read2RawDoubles();  // lower left
  C.Read2RawDoubles();  // upper right
  C.Advance(1);
  V->CircleZoom = C.ReadBitShort();
  if (Version >= DwgR2000) {
    C.Advance(4);
    C.Read2RawDoubles();  // grid spacing
    C.Advance(2);
    C.ReadBitShort();     // snap isopair
    C.ReadBitDouble();    // snap rotation
    C.Read2RawDoubles();  // snap base
    C.Read2RawDoubles();  // snap spacing
    C.Advance(1);
    V->UCSPerViewport = C.ReadBit() != 0;
    V->UCSOrigin = C.Read3BitDoubles();
    V->UCSXAxis = C.Read3BitDoubles();
    V->UCSYAxis = C.Read3BitDoubles();
  }
}

void TdwgVPort::ResolveReferences(TdwgReader& Reader) {
  auto* V = static_cast<TcdDXFVport*>(Entity);
  if (Reader.ActiveVportPending && V->Name == "*ACTIVE") {
    Reader.Converter()->SetActiveVport(V);
    Reader.ActiveVportPending = false;
  }
}

// --- The draw-order table -------------------------------------------------------------------------------

void TdwgSortEntsTable::ReadObject(TdwgBitCursor& C) {
  auto* T = static_cast<TcdDXFSortEntsTable*>(Entity);
  if (Version < DwgR2000) FDataSizeBits = static_cast<Cardinal>(C.ReadRawLong());
  Reactors = C.ReadBitLong();
  if (Version >= DwgR2004) NoExtensionDictionary = C.ReadBit() != 0;
  const Integer Count = C.ReadBitLong();
  if (Version < DwgR2007) {
    // The sort handles among the data, the entities' among the handles: both
    // lists fit in the object.
    const UInt64 N = C.BoundCount(Count, DwgLeastBitsHandle);
    T->SortHandles().reserve(N);
    for (UInt64 K = 0; K < N; ++K) T->SortHandles().push_back(static_cast<Integer>(C.ReadHandleRef(Handle).Handle));
    SeekHandles(C);
    SkipOwnerAndReactors(C);
    ReadHandle(C);  // the block the table orders
    C.BoundCount(Count, DwgLeastBitsHandle);
    T->EntityHandles().reserve(N);
    for (UInt64 K = 0; K < N; ++K) T->EntityHandles().push_back(static_cast<Integer>(ReadHandle(C).Handle));
    return;
  }
  SkipOwnerAndReactors(C);
  ReadHandle(C);  // the block the table orders
  for (Integer K = 0; K < Count; ++K) {
    TdwgBitCursor Stream = C;
    Stream.SetPosition(HandleStreamPos);
    Stream.SetEnd(ObjectEndPos);
    if (!Stream.HasMoreBits(4)) break;
    const Cardinal Sort = C.ReadHandleRef(Handle).Handle;
    const Cardinal Target = ReadHandle(C).Handle;
    T->SortHandles().push_back(static_cast<Integer>(Sort));
    T->EntityHandles().push_back(static_cast<Integer>(Target));
  }
}

// --- The dispatch rows -----------------------------------------------------------------------------------

namespace {

template <class TDecoder, class TModel>
void DwgTablesRow(TdwgDecoderRow* Rows, Integer Slot) {
  Rows[Slot] = {[] { return std::make_unique<TDecoder>(); }, [] { return std::make_unique<TModel>(); }};
}

}  // namespace

void DwgInstallTableDecoders(TdwgDecoderRow* Rows) {
  DwgTablesRow<TdwgBlockRecord, TcdDXFBlockRecord>(Rows, 4);
  DwgTablesRow<TdwgBlock, TcdDXFBlock>(Rows, 49);
  DwgTablesRow<TdwgLayer, TcdDXFLayer>(Rows, 51);
  DwgTablesRow<TdwgStyle, TcdDXFStyle>(Rows, 53);
  DwgTablesRow<TdwgLType, TcdDXFLineType>(Rows, 57);
  DwgTablesRow<TdwgSortEntsTable, TcdDXFSortEntsTable>(Rows, 58);
  DwgTablesRow<TdwgVPort, TcdDXFVport>(Rows, 65);
  DwgTablesRow<TdwgDimStyle, TcdDXFDimensionStyle>(Rows, 69);
}
