// Inserts, multiple inserts, dimensions and leaders.
#include "cad/io/dwg/DWGInserts.h"

#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/io/dwg/DWGTables.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/fills/CADFills.h"

#include <cmath>

namespace {

// Angles are stored in radians, while the model's rotations are in degrees.
constexpr Double DwgInsertsRadToDeg = 57.29577951308232;

}  // namespace

// --- Inserts -------------------------------------------------------------------------------

void TdwgInsert::ReadEntityData(TdwgBitCursor& C) {
  // The cast is unchecked; it holds because the dispatch row of this decoder also creates the
  // model object.
  auto* I = static_cast<TcdDXFInsert*>(Entity);
  I->SetBasePoint(C.Read3BitDoubles());
  TCADPoint3D Scale{1, 1, 1};
  if (Version <= DwgR14) {
    Scale = C.Read3BitDoubles();
  } else {
    // Two bits say which factors are stored. 3: none, all are 1. 2: x alone, and y and z copy it.
    // 1: x is 1, y and z are read with 1 as their default. 0: x is stored in full, y and z default
    // to it.
    const Byte Flags = C.ReadBits2();
    Scale.x = (Flags & 1) ? 1.0 : C.ReadRawDouble();
    if (Flags < 2) {
      Scale.y = C.ReadDefaultDouble(Scale.x);
      Scale.z = C.ReadDefaultDouble(Scale.x);
    } else {
      Scale.y = Scale.z = Scale.x;
    }
  }
  I->SetScale(Scale);
  I->SetInsertRotation(static_cast<Single>(C.ReadBitDouble() * DwgInsertsRadToDeg));
  I->SetExtrusionDir(C.Read3BitDoubles());
  HasAttributes = C.ReadBit() != 0;
  // The count has to be known before ReadObject reaches ReadOwnedHandles, which sizes its list by
  // it; older versions name a first and a last handle instead.
  if (Version >= DwgR2004 && HasAttributes) OwnedCount = static_cast<Cardinal>(C.ReadBitLong());
}

void TdwgInsert::ReadObject(TdwgBitCursor& C) {
  TdwgEntity::ReadObject(C);
  // Handles come in stored order, so the block's must be taken after the entity's common ones and
  // before those of the attributes.
  BlockHandle = ReadHandle(C).Handle;
  if (HasAttributes) ReadOwnedHandles(C);
}

void TdwgInsert::ResolveReferences(TdwgReader& Reader) {
  // A block that inserts itself finds itself here (it entered the map
  // before its entities were read): the insert waits until the block is
  // complete, and the model cuts the cycle.
  if (BlockHandle != 0) {
    auto* I = static_cast<TcdDXFInsert*>(Entity);
    // When no block is found, SetBlock still runs, with null; only a block whose entities are
    // still being read makes the insert wait.
    TcdDXFBlock* B = Reader.ObjectOf<TcdDXFBlock>(BlockHandle);
    if (B && Reader.BlockBeingRead(B)) Reader.WaitForBlock(I, B);
    else I->SetBlock(B);
  }
  TdwgEntity::ResolveReferences(Reader);
}

void TdwgMInsert::ReadEntityData(TdwgBitCursor& C) {
  TdwgInsert::ReadEntityData(C);
  // Going through Word keeps large counts positive: a short of -25536 becomes 40000 columns.
  const Integer Columns = static_cast<Word>(C.ReadBitShort());
  const Integer Rows = static_cast<Word>(C.ReadBitShort());
  const Double ColumnSpacing = C.ReadBitDouble();
  const Double RowSpacing = C.ReadBitDouble();
  static_cast<TcdDXFInsert*>(Entity)->SetCells(Columns, Rows, ColumnSpacing, RowSpacing);
}

// --- Dimensions ----------------------------------------------------------------------------

void TdwgDimension::ReadEntityData(TdwgBitCursor& C) {
  auto* D = static_cast<TcdDXFDimension*>(Entity);
  // The shared fields have their own order, so the insert's ReadEntityData is not called. Values
  // the model has no use for are still read, since each read moves the cursor to the next field.
  D->SetExtrusionDir(C.Read3BitDoubles());
  D->TextPosition = C.Read2RawDoubles();
  C.ReadBitDouble();  // elevation
  FStoredFlags = C.ReadRawChar();
  // The type is the object's kind; the text stands at its own point unless
  // the first flags say it is at its default place.
  D->Flags = static_cast<Byte>(Form() | ((FStoredFlags & 1) ? 0 : TcdDXFDimension::TextAtPointFlag));
  D->SetTextOverride(ReadObjectText(C, Converter));
  C.ReadBitDouble();  // text rotation
  C.ReadBitDouble();  // horizontal direction
  D->SetScale(C.Read3BitDoubles());
  D->SetInsertRotation(static_cast<Single>(C.ReadBitDouble() * DwgInsertsRadToDeg));
  if (Version >= DwgR2000) {
    C.ReadBitShort();   // attachment
    C.ReadBitShort();   // line-spacing style
    C.ReadBitDouble();  // line-spacing factor
    const Double Measured = C.ReadBitDouble();
    // An infinite or NaN measurement is dropped, and the model keeps the value it had.
    if (std::isfinite(Measured)) D->Measurement = Measured;
  }
  if (Version >= DwgR2007) C.Advance(3);
  D->SetBasePoint(C.Read2RawDoubles());
  ReadPoints(C);
}

void TdwgDimension::ReadObject(TdwgBitCursor& C) {
  // Calls the entity's ReadObject directly, not the insert's: the style handle comes first here,
  // and the insert's version would take it for the block.
  TdwgEntity::ReadObject(C);
  DimStyleHandle = ReadHandle(C).Handle;
  BlockHandle = ReadHandle(C).Handle;
}

// The dimension's own style values ("DSTYLE"): pairs of a 70 naming the
// style group and its value (70 an integer, 40 a number, 5 a handle).
void TdwgDimension::ReadExtendedData(const TdwgBitCursor& Cursor, UInt64 Start, UInt64 End) {
  // Key holds the last group named, and KeyPending says that the next item is its value. Items 70:
  // 41 then 40: 2.5 give the override (41, 2.5). The flag is cleared on every item, so a value
  // without a key is read but not kept, and an item of another kind drops the waiting key.
  Integer Key = 0;
  bool KeyPending = false;
  DwgWalkExtendedData(Cursor, Start, End, [&](Byte Code, TdwgBitCursor& C) {
    const bool Value = KeyPending;
    KeyPending = false;
    switch (Code) {
      case 70: {
        const Integer Read = C.ReadRawShort();
        if (Value)
          Overrides.emplace_back(Key, Read);
        else {
          Key = Read;
          KeyPending = true;
        }
        return TdwgItemUse::Read;
      }
      case 40: {
        const Double Read = C.ReadRawDouble();
        if (Value) Overrides.emplace_back(Key, Read);
        return TdwgItemUse::Read;
      }
      case 5: {
        // An arrow block by its record's handle: the last four of eight bytes.
        C.Advance(32);
        Cardinal H = 0;
        // High byte first: 0, 0, 1, 47 gives 303. Any 32-bit handle fits a Double exactly, so it
        // can share the list with the numbers.
        for (int K = 0; K < 4; ++K) H = H << 8 | C.ReadRawChar();
        if (Value) Overrides.emplace_back(Key, static_cast<Double>(H));
        return TdwgItemUse::Read;
      }
      default: return TdwgItemUse::Skip;
    }
  });
}

void TdwgDimension::ResolveReferences(TdwgReader& Reader) {
  auto* D = static_cast<TcdDXFDimension*>(Entity);
  // The style must be set before the overrides are applied below; a zero handle leaves the style
  // as it is.
  if (DimStyleHandle != 0) D->SetStyle(Reader.ObjectOf<TcdDXFDimensionStyle>(DimStyleHandle));
  // The overrides go to the dimension's own copy of the style it now has.
  if (!Overrides.empty() && !D->Style()) D->SetStyle(Reader.Converter()->DimStyleByName("STANDARD"));
  // Only groups 40 to 289 and 342 to 344 are passed on; a 340, for example, is left out.
  for (const auto& [Code, Value] : Overrides)
    if ((Code >= 40 && Code <= 289) || (Code >= 342 && Code <= 344)) D->Overrides().SetByGroup(Code, Value, {});
  TdwgInsert::ResolveReferences(Reader);
}

void TdwgDimOrdinate::ReadPoints(TdwgBitCursor& C) {
  auto* D = static_cast<TcdDXFDimension*>(Entity);
  D->SetDefPoint(C.Read3BitDoubles());
  D->SetLinDefPoint1(C.Read3BitDoubles());
  D->SetLinDefPoint2(C.Read3BitDoubles());
  // Bit 0 of the second flags: the ordinate runs along x.
  if (C.ReadRawChar() & 1) D->Flags |= 64;
}

void TdwgDimLinear::ReadPoints(TdwgBitCursor& C) {
  auto* D = static_cast<TcdDXFDimension*>(Entity);
  // Both extension points come before the definition point here, unlike in the ordinate; swapping
  // the reads would still decode, but into the wrong points.
  D->SetLinDefPoint1(C.Read3BitDoubles());
  D->SetLinDefPoint2(C.Read3BitDoubles());
  D->SetDefPoint(C.Read3BitDoubles());
  C.ReadBitDouble();  // extension-line rotation
  // A stored angle of about 1.5708 becomes 90 degrees.
  D->LineAngle = C.ReadBitDouble() * DwgInsertsRadToDeg;
  D->LineAngleKnown = true;
}

void TdwgDimAligned::ReadPoints(TdwgBitCursor& C) {
  auto* D = static_cast<TcdDXFDimension*>(Entity);
  D->SetLinDefPoint1(C.Read3BitDoubles());
  D->SetLinDefPoint2(C.Read3BitDoubles());
  D->SetDefPoint(C.Read3BitDoubles());
  C.ReadBitDouble();  // extension-line rotation
  D->LineAngleKnown = true;  // an aligned dimension's line runs along its points
}

void TdwgDimAngular3P::ReadPoints(TdwgBitCursor& C) {
  auto* D = static_cast<TcdDXFDimension*>(Entity);
  D->SetDefPoint(C.Read3BitDoubles());
  D->SetLinDefPoint1(C.Read3BitDoubles());
  D->SetLinDefPoint2(C.Read3BitDoubles());
  D->DefPoint4 = C.Read3BitDoubles();  // the vertex
}

void TdwgDimAngular2L::ReadPoints(TdwgBitCursor& C) {
  auto* D = static_cast<TcdDXFDimension*>(Entity);
  const TCADPoint3D ArcPoint = C.Read2RawDoubles();
  // The arc point is stored flat, as two raw doubles, so its z is set to 0 here.
  D->DefPoint5 = {ArcPoint.x, ArcPoint.y, 0};
  D->SetLinDefPoint1(C.Read3BitDoubles());
  D->SetLinDefPoint2(C.Read3BitDoubles());
  D->DefPoint4 = C.Read3BitDoubles();  // the second line's start
  D->SetDefPoint(C.Read3BitDoubles());
}

void TdwgDimRadius::ReadPoints(TdwgBitCursor& C) {
  auto* D = static_cast<TcdDXFDimension*>(Entity);
  // The diameter inherits this layout, so a change here alters both kinds.
  D->SetDefPoint(C.Read3BitDoubles());
  D->DefPoint4 = C.Read3BitDoubles();  // the point on the curve
  C.ReadBitDouble();                   // leader length
}

// --- Leaders -----------------------------------------------------------------------------------

void TdwgLeader::ReadExtendedData(const TdwgBitCursor& Cursor, UInt64 Start, UInt64 End) {
  auto* L = static_cast<TcdDXFLeader*>(Entity);
  // Unlike the dimension's key, Variable stays set until the next 70 item. 70: 41 then 40: 2.5
  // makes the arrow size 2.5; before the first 70 it is -1 and numbers are ignored.
  Integer Variable = -1;
  DwgWalkExtendedData(Cursor, Start, End, [&](Byte Code, TdwgBitCursor& C) {
    switch (Code) {
      case 70:
        Variable = C.ReadRawShort();
        return TdwgItemUse::Read;
      case 40: {
        const Double Value = C.ReadRawDouble();
        if (Variable == 40) L->DimScale = static_cast<Single>(Value);
        else if (Variable == 41) L->SetArrowSize(static_cast<Single>(Value));
        return TdwgItemUse::Read;
      }
      case 5: {
        C.Advance(32);
        Cardinal H = 0;
        for (int K = 0; K < 4; ++K) H = H << 8 | C.ReadRawChar();
        ArrowBlockHandle = H;
        return TdwgItemUse::Read;
      }
      default: return TdwgItemUse::Skip;
    }
  });
}

void TdwgLeader::ReadEntityData(TdwgBitCursor& C) {
  auto* L = static_cast<TcdDXFLeader*>(Entity);
  C.ReadBit();
  C.ReadBitShort();  // annotation type
  L->IsSpline = C.ReadBitShort() == 1 ? 1 : 0;
  // Both reserve and the loop use the bounded count, so a damaged stored count does not decide how
  // much memory is taken.
  const UInt64 N = C.BoundCount(C.ReadBitLong(), DwgLeastBits3BitDoubles);
  L->ControlPoints.reserve(N);
  for (UInt64 K = 0; K < N; ++K) L->ControlPoints.push_back(C.Read3BitDoubles());
  C.Read3BitDoubles();  // end point projection
  L->SetExtrusionDir(C.Read3BitDoubles());
  const TCADPoint3D X = C.Read3BitDoubles();
  // The arrow turns with the stored x direction: (0, 1) gives 90 degrees, and a zero vector gives
  // 0. Its z plays no part.
  L->Arrow()->SetInsertRotation(static_cast<Single>(std::atan2(X.y, X.x) * DwgInsertsRadToDeg));
  C.Read3BitDoubles();  // offset to the block's insertion point
  // The two version tests overlap: R14 has both this point and the gap, earlier versions only the
  // gap, later ones only the point.
  if (Version >= DwgR14) C.Read3BitDoubles();
  if (Version <= DwgR14) C.ReadBitDouble();  // dimension gap
  C.ReadBitDouble();  // box height
  C.ReadBitDouble();  // box width
  C.ReadBit();
  L->ArrowHeadOn = C.ReadBit();
  if (Version <= DwgR14) {
    C.ReadBitShort();  // arrowhead type
    const Double Size = C.ReadBitDouble();
    // Fills in only a missing size, so one that is already set stays.
    if (L->ArrowSize() == 0) L->SetArrowSize(static_cast<Single>(Size));
    C.Advance(2);
    C.ReadBitShort();
  }
  C.ReadBitShort();
  C.Advance(2);
}

void TdwgLeader::ResolveReferences(TdwgReader& Reader) {
  TdwgEntity::ResolveReferences(Reader);
  auto* L = static_cast<TcdDXFLeader*>(Entity);
  // The reader's size is the last resort, when neither the extended data nor the record has given
  // one.
  if (L->ArrowSize() == 0) L->SetArrowSize(Reader.ArrowSize());
  if (ArrowBlockHandle != 0)
    if (auto* B = dynamic_cast<TcdDXFBlock*>(Reader.ObjectByHandle(ArrowBlockHandle))) L->Arrow()->SetBlock(B);
}

// --- The dispatch rows ----------------------------------------------------------------------

namespace {

// Pairs a decoder with the model class it fills. The decoders cast Entity without a check, so a
// wrong pair here compiles and then breaks while reading.
template <class TDecoder, class TModel>
void DwgInsertsRow(TdwgDecoderRow* Rows, Integer Slot) {
  Rows[Slot] = {[] { return std::make_unique<TDecoder>(); }, [] { return std::make_unique<TModel>(); }};
}

}  // namespace

// Rows must reach at least slot 78, the highest filled here. All seven dimension decoders fill the
// same model class and are told apart by Form.
void DwgInstallInsertDecoders(TdwgDecoderRow* Rows) {
  DwgInsertsRow<TdwgInsert, TcdDXFInsert>(Rows, 7);
  DwgInsertsRow<TdwgMInsert, TcdDXFInsert>(Rows, 8);
  DwgInsertsRow<TdwgDimOrdinate, TcdDXFDimension>(Rows, 20);
  DwgInsertsRow<TdwgDimLinear, TcdDXFDimension>(Rows, 21);
  DwgInsertsRow<TdwgDimAligned, TcdDXFDimension>(Rows, 22);
  DwgInsertsRow<TdwgDimAngular3P, TcdDXFDimension>(Rows, 23);
  DwgInsertsRow<TdwgDimAngular2L, TcdDXFDimension>(Rows, 24);
  DwgInsertsRow<TdwgDimRadius, TcdDXFDimension>(Rows, 25);
  DwgInsertsRow<TdwgDimDiameter, TcdDXFDimension>(Rows, 26);
  DwgInsertsRow<TdwgSpline, TcdDXFSpline>(Rows, 36);
  DwgInsertsRow<TdwgLeader, TcdDXFLeader>(Rows, 45);
  DwgInsertsRow<TdwgHatch, TcdCADHatch>(Rows, 78);
}

// Walks the block references with a stack instead of recursion. Block must not be null, as its
// children are read at once. If A inserts B twice and B inserts A, the result is A and B.
std::unordered_set<const TcdDXFEntity*> DwgReachedBlocks(const TcdDXFBlock* Block) {
  std::unordered_set<const TcdDXFEntity*> Reached{Block};
  std::vector<const TcdDXFBlock*> Open{Block};
  while (!Open.empty()) {
    const TcdDXFBlock* Next = Open.back();
    Open.pop_back();
    for (const auto& Child : Next->Children()) {
      const auto* Insert = dynamic_cast<const TcdDXFInsert*>(Child.get());
      const TcdDXFBlock* Target = Insert ? Insert->Block() : nullptr;
      // A block is stacked only the first time it is met, which ends the walk even on a cycle. An
      // insert that has no block yet leads nowhere.
      if (Target && Reached.insert(Target).second) Open.push_back(Target);
    }
  }
  return Reached;
}
