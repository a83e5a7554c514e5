/*
 * Decodes what graphical entities of a binary drawing have in common and fills the table that
 * pairs a type slot with its decoder and model object. ReadObject walks one object's bits in
 * stored order: preview graphics, common data, the type's own fields through ReadEntityData, then
 * the handles. Handles and colours stay plain numbers in the decoder until ResolveReferences turns
 * them into layer, line type and colour of the model object, while GetOwner looks up the block it
 * belongs to. The order of the reads is the file format, and it changes with Version.
 */
#include "cad/io/dwg/DWGEntity.h"

#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/text/DXFText.h"

#include <array>

std::function<void(const TdwgEntity&)>& DwgEntityReadHook() {
  static std::function<void(const TdwgEntity&)> Hook;
  return Hook;
}

Integer DwgLineWeightOfIndex(Integer Index) {
  static constexpr std::array<Integer, 32> Weights = {0,   5,   9,   13,  15,  18,  20,  25,  30,  35,  40,
                                                      50,  53,  60,  70,  80,  90,  100, 106, 120, 140, 158,
                                                      200, 211, -1,  -1,  -1,  -1,  -1,  -1,  -2,  -3};
  if (Index < 0 || Index > 31) return -1;
  return Weights[static_cast<size_t>(Index)];
}

void TdwgEntity::SetLineWeightFromIndex(Integer Index) {
  if (!Entity) return;
  Entity->SetLineWeight(DwgLineWeightOfIndex(Index));
  // The table holds hundredths, the model takes millimetres: index 7 gives 25 and ends as 0.25.
  // The codes -1, -2 and -3 are not widths and must stay unscaled, hence the test for a positive
  // value.
  if (Entity->GetLineWeight() > 0) Entity->SetLineWeight(Entity->GetLineWeight() * 0.01);
}

void TdwgEntity::SkipReactors(TdwgBitCursor& Cursor, Int64 Count) {
  if (Version <= DwgR2000) {
    // The list ends with the extension dictionary (code 3); the cursor's
    // window ends a damaged list at the object's end.
    while (ReadHandle(Cursor).Code != 3) {
    }
    return;
  }
  // The count comes from the file, so it is cut to what the remaining bits can hold. A copy is
  // used for that measure because from AC1021 it must stand in the handle stream, and Cursor
  // itself must not move.
  TdwgBitCursor Bound = Cursor;
  if (Version >= DwgR2007) Bound.SetPosition(HandleStreamPos);
  const UInt64 N = Bound.BoundCount(Count, DwgLeastBitsHandle);
  for (UInt64 K = 0; K < N; ++K) ReadHandle(Cursor);
}

void TdwgEntity::ReadPreviewGraphics(TdwgBitCursor&, UInt64) {}

void TdwgEntity::AssignLayer(TcdDXFLayer* Layer) {
  if (Entity && Layer) Entity->SetEntityLayer(Layer);
}

void TdwgEntity::ReadLayerAndLineTypeHandles(TdwgBitCursor& Cursor, bool LineTypeFollows) {
  const TdwgHandleRef Layer = ReadHandle(Cursor);
  // Only a reference of code 5 is taken as a layer; with 0, ResolveReferences leaves the entity's
  // layer alone.
  LayerHandle = Layer.Code == 5 ? Layer.Handle : 0;
  if (LineTypeFollows) LineTypeHandle = ReadHandle(Cursor).Handle;
}

void TdwgEntity::ReadObject(TdwgBitCursor& C) {
  if (C.ReadBit()) {
    // A preview graphic, bounded by the object's end.
    const UInt64 Bytes = static_cast<Cardinal>(C.ReadRawLong());
    C.Need(Bytes * 8);
    const UInt64 After = C.Position() + Bytes * 8;
    ReadPreviewGraphics(C, Bytes);
    // Set whatever ReadPreviewGraphics consumed, so an override may stop early without shifting
    // the fields that follow.
    C.SetPosition(After);
  }
  if (Version <= DwgR14) {
    const UInt64 Bits = static_cast<Cardinal>(C.ReadRawLong());
    SetDataSizeBits(Bits);
  }
  EntityMode = C.ReadBits2();
  const Integer Reactors = C.ReadBitLong();
  if (Version <= DwgR14) FByLayerLineType = C.ReadBit() != 0;
  const bool Linked = C.ReadBit() != 0;
  const Word Color = static_cast<Word>(C.ReadBitShort());
  if (Version >= DwgR2004 && (Color & 0xC000) == 0x8000) {
    // The colour value with its method in the top byte: 0xC2 a colour of
    // its own, red in the top of the three bytes below.
    const Cardinal Value = static_cast<Cardinal>(C.ReadBitLong());
    // For example 0xC2112233 becomes 0x332211: the outer two of the three colour bytes change
    // places and the method byte drops out.
    if ((Value >> 24) == 0xC2)
      TrueColor = static_cast<Integer>(((Value >> 16) & 0xFF) | (Value & 0xFF00) | ((Value & 0xFF) << 16));
  }
  // 256 does not fit in the low byte, so it is kept before the flag bits are masked off; 0x8007
  // gives 7.
  ColorIndex = Color == 256 ? 256 : (Color & 0xFF);
  const Double LtScale = C.ReadBitDouble();
  if (Entity) Entity->SetLineTypeScale(static_cast<Single>(LtScale));
  if (Version >= DwgR2000) LineTypeFlags = C.ReadBits2();
  if (Version >= DwgR2007) {
    C.ReadBits2();     // material
    C.ReadRawChar();   // shadow
  }
  Byte PlotStyle = 0;
  if (Version >= DwgR2000) PlotStyle = C.ReadBits2();
  const SmallInt Invisible = C.ReadBitShort();
  if (Entity) Entity->SetVisibleFlag(Invisible != 1);
  if (Version >= DwgR2000) SetLineWeightFromIndex(C.ReadRawChar());

  ReadEntityData(C);
  FieldsEnd = C.Position();
  // The handles begin where the object's bit size says (before AC1021).
  if (Version < DwgR2007 && FDataSizeBits > 0) {
    if (FDataSizeBits > C.End()) C.Fail("the object's bit size lies past its end");
    C.SetPosition(FDataSizeBits);
  }
  HandlesStart = Version < DwgR2007 ? C.Position() : HandleStreamPos;

  if (EntityMode == 0) OwnerHandle = ReadHandle(C).Handle;
  SkipReactors(C, Reactors);
  if (Version <= DwgR14) ReadLayerAndLineTypeHandles(C, !FByLayerLineType);
  if (!Linked) {
    if (Version <= DwgR2000) ReadHandle(C);  // previous entity
    NextHandle = ReadHandle(C).Handle;
  } else {
    // No neighbour handles are stored in this case; the successor is taken to have the next handle
    // number.
    NextHandle = Handle + 1;
  }
  // Flag 3 alone announces a stored line-type handle; 1 and 2 are resolved by name later.
  if (Version >= DwgR2000) ReadLayerAndLineTypeHandles(C, LineTypeFlags == 3);
  if (PlotStyle == 3) ReadHandle(C);
  if (DwgEntityReadHook()) DwgEntityReadHook()(*this);
}

void TdwgEntity::ResolveReferences(TdwgReader& Reader) {
  if (!Entity) return;
  TcdDXFConverter* Converter = Reader.Converter();
  if (LineTypeHandle != 0)
    Entity->SetLineType(Reader.ObjectOf<TcdDXFLineType>(LineTypeHandle));
  else if (LineTypeFlags == 1)
    Entity->SetLineType(Converter->LineTypeByName("BYBLOCK"));
  else if (LineTypeFlags == 2)
    Entity->SetLineType(Converter->LineTypeByName("CONTINUOUS"));
  if (LayerHandle != 0) AssignLayer(Reader.ObjectOf<TcdDXFLayer>(LayerHandle));
  // ReadObject sets an index, so the untouched value means a decoder put it back to protect a
  // colour it set itself, as a gradient hatch does. A true colour goes before the index, and 0
  // counts as one.
  if (ColorIndex != ColorUntouched)
    Entity->SetColorCode(TrueColor >= 0 ? TrueColor
                                        : TcdDXFConverter::ColorFromIndex(static_cast<Integer>(ColorIndex)));
}

TcdDXFEntity* TdwgEntity::GetOwner(TdwgReader& Reader) {
  TcdDXFEntity* Owner = nullptr;
  if (OwnerHandle != 0) {
    Owner = Reader.ObjectByHandle(OwnerHandle);
  } else if (TcdDXFLayout* Layout = Reader.Converter()->LayoutAt(EntityMode == 1 ? 1 : 0)) {
    Owner = Layout->Block();
  }
  // A side effect beside the lookup: the reader is handed the entity's successor, even when no
  // owner was found.
  Reader.NextHandle = NextHandle;
  return Owner;
}

// --- The dispatch rows -------------------------------------------------------------------

namespace {

// The pair must fit: a decoder may cast Entity to its model type unchecked, as the hatch decoder
// does, so a row with the wrong model would lead to undefined behaviour.
template <class TDecoder, class TModel>
void InstallRow(TdwgDecoderRow* Rows, Integer Slot) {
  Rows[Slot] = {[] { return std::make_unique<TDecoder>(); }, [] { return std::make_unique<TModel>(); }};
}

}  // namespace

void DwgInstallEntityDecoders(TdwgDecoderRow* Rows) {
  InstallRow<TdwgText, TcdDXFText>(Rows, 1);
  InstallRow<TdwgAttrib, TcdDXFAttrib>(Rows, 2);
  InstallRow<TdwgAttdef, TcdDXFAttdef>(Rows, 3);
  InstallRow<TdwgVertex2D, TcdDXFVertex>(Rows, 10);
  InstallRow<TdwgVertex, TcdDXFVertex>(Rows, 11);
  InstallRow<TdwgVertex, TcdDXFVertex>(Rows, 12);
  InstallRow<TdwgVertex, TcdDXFVertex>(Rows, 13);
  InstallRow<TdwgVertexFace, TcdDXFVertex>(Rows, 14);
  InstallRow<TdwgPolyline, TcdDWGPolyline>(Rows, 15);
  InstallRow<TdwgPolyline3D, TcdDWGPolyline>(Rows, 16);
  InstallRow<TdwgArc, TcdDXFArc>(Rows, 17);
  InstallRow<TdwgCircle, TcdDXFCircle>(Rows, 18);
  InstallRow<TdwgLine, TcdDXFLine>(Rows, 19);
  InstallRow<TdwgPoint, TcdDXFPoint>(Rows, 27);
  InstallRow<Tdwg3DFace, TcdDXF3dFace>(Rows, 28);
  InstallRow<TdwgPFace, TcdDWGPolyline>(Rows, 29);
  InstallRow<TdwgMesh, TcdDWGPolyline>(Rows, 30);
  InstallRow<TdwgSolid, TcdDXFSolid>(Rows, 31);
  InstallRow<TdwgSolid, TcdDXFSolid>(Rows, 32);
  InstallRow<TdwgEllipse, TcdDXFEllipse>(Rows, 35);
  InstallRow<TdwgMText, TcdDXFMText>(Rows, 44);
  // ReadClasses gives this slot to the class named LWPOLYLINE, so the two numbers must stay equal.
  InstallRow<TdwgLWPline, TcdDWGPolyline>(Rows, 77);
}

const char* DwgPendingKind(Integer) {
  // Every kind of the dispatch table has its decoder.
  return nullptr;
}
