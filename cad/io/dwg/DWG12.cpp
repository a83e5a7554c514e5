// Release-12 drawings (AC1003 to AC1009).
#include "cad/io/dwg/DWG12.h"

#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGInserts.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/core/CADRecords.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFEntities.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/text/DXFText.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

constexpr Double Dwg12RadToDeg = 57.29577951308232;

// Puts four bytes together with the lowest first, whatever the alignment of P: 54 00 00 00 gives
// 0x54. Nothing is checked here, so the caller must know that four bytes are there.
Cardinal Dwg12U32(const Byte* P) {
  return static_cast<Cardinal>(P[0]) | static_cast<Cardinal>(P[1]) << 8 | static_cast<Cardinal>(P[2]) << 16 |
         static_cast<Cardinal>(P[3]) << 24;
}

// The cast brings back the sign: FF FF is 65535 as an integer and -1 as a result. The layer,
// colour and line type numbers rely on it, as their users test for values below 0.
SmallInt Dwg12S16(const Byte* P) { return static_cast<SmallInt>(P[0] | P[1] << 8); }

// Stops at the first zero byte or after Max bytes, so a 32-byte name field filled to its end needs
// no terminator.
std::string Dwg12Name(const Byte* P, size_t Max) {
  return std::string(reinterpret_cast<const char*>(P), strnlen(reinterpret_cast<const char*>(P), Max));
}

TcdDXFLayout* Dwg12Layout(TcdDXFConverter* C, bool Paper) { return C->LayoutAt(Paper ? 1 : 0); }

// --- The decoders --------------------------------------------------------------------------

class Tdwg12Line : public Tdwg12Object {
public:
  void ReadData(Tdwg12Reader&, TByteReader& In, const Tdwg12Record& R) override {
    auto* L = static_cast<TcdDXFLine*>(Entity);
    // 3-D unless the elevation flag is set; the record's length decides
    // when it says the other form.
    const size_t Extrusion = (R.Options & 1) ? 24 : 0;
    // Two 2-D points are four doubles, 32 bytes, and two 3-D points 48; an extrusion adds 24. With
    // an extrusion, 56 bytes left therefore mean a flat line and 72 a 3-D one. Another length
    // leaves the choice to the flag and the version.
    bool Flat = (R.Flags & 4) != 0 || R.Version == 0;
    if (In.Remaining() == 32 + Extrusion) Flat = true;
    else if (In.Remaining() == 48 + Extrusion) Flat = false;
    L->SetPoint(Flat ? Tdwg12Reader::Read2D(In, R) : Tdwg12Reader::Read3D(In, R));
    L->SetPoint1(Flat ? Tdwg12Reader::Read2D(In, R) : Tdwg12Reader::Read3D(In, R));
    if (R.Options & 1) L->SetExtrusionDir(Tdwg12Reader::Read3D(In, R));
  }
};

class Tdwg12Point : public Tdwg12Object {
public:
  void ReadData(Tdwg12Reader&, TByteReader& In, const Tdwg12Record& R) override {
    auto* P = static_cast<TcdDXFPoint*>(Entity);
    // As lines: 2-D with the elevation when the flag is set, else 3-D; the
    // record's length confirms.
    const size_t Extrusion = (R.Options & 1) ? 24 : 0;
    bool Flat = (R.Flags & 4) != 0;
    if (In.Remaining() == 16 + Extrusion) Flat = true;
    else if (In.Remaining() == 24 + Extrusion) Flat = false;
    P->SetBasePoint(Flat ? Tdwg12Reader::Read2D(In, R) : Tdwg12Reader::Read3D(In, R));
    if (R.Options & 1) P->SetExtrusionDir(Tdwg12Reader::Read3D(In, R));
  }
};

class Tdwg12Circle : public Tdwg12Object {
public:
  void ReadData(Tdwg12Reader&, TByteReader& In, const Tdwg12Record& R) override {
    auto* C = static_cast<TcdDXFCircle*>(Entity);
    C->SetPoint(Tdwg12Reader::Read2D(In, R));
    C->SetRadius(In.F64());
    ReadRest(In, R);
    if (R.Options & 1) C->SetExtrusionDir(Tdwg12Reader::Read3D(In, R));
  }
  // Called between the radius and the extrusion, so that a derived decoder reads its extra fields
  // where they stand in the record. A plain circle has none.
  virtual void ReadRest(TByteReader&, const Tdwg12Record&) {}
};

class Tdwg12Arc : public Tdwg12Circle {
public:
  void ReadRest(TByteReader& In, const Tdwg12Record&) override {
    auto* A = static_cast<TcdDXFArc*>(Entity);
    // The file holds radians and the entity takes degrees: 1.5708 becomes 90.
    A->SetStartAngle(In.F64() * Dwg12RadToDeg);
    A->SetEndAngle(In.F64() * Dwg12RadToDeg);
  }
};

class Tdwg12Text : public Tdwg12Object {
public:
  void ReadData(Tdwg12Reader&, TByteReader& In, const Tdwg12Record& R) override {
    auto* T = static_cast<TcdDXFText*>(Entity);
    T->SetBasePoint(Tdwg12Reader::Read2D(In, R));
    T->SetHeight(In.F64());
    T->SetTextString(Tdwg12Reader::ReadText(In));
    // An option bit says that its field is present, and the fields follow one another without
    // gaps. Even a value that is not kept, such as the byte of bit 8, must be read, or the fields
    // after it would be taken from the wrong place.
    const Word O = R.Options;
    if (O & 1) T->Rotation = static_cast<Single>(In.F64() * Dwg12RadToDeg);
    if (O & 2) T->WidthFactor = static_cast<Single>(In.F64());
    if (O & 4) T->SetObliqueAngle(static_cast<Single>(In.F64() * Dwg12RadToDeg));
    if (O & 8) In.U8();
    if (O & 0x10) T->SetGeneration(In.U8());
    if (O & 0x20) T->HAlign = In.U8();
    if (O & 0x40) T->SetPoint1(Tdwg12Reader::Read2D(In, R));
    if (O & 0x100) T->VAlign = In.U8();
  }
};

class Tdwg12Attdef : public Tdwg12Object {
public:
  explicit Tdwg12Attdef(bool Prompt) : FPrompt(Prompt) {}
  void ReadData(Tdwg12Reader&, TByteReader& In, const Tdwg12Record& R) override {
    auto* A = static_cast<TcdDXFAttdef*>(Entity);
    A->SetBasePoint(Tdwg12Reader::Read2D(In, R));
    A->SetHeight(In.F64());
    A->SetTextString(Tdwg12Reader::ReadText(In));
    // An attribute definition has a prompt between its text and its tag, an attribute has not. The
    // prompt is dropped, but reading it moves on to the tag.
    if (FPrompt) Tdwg12Reader::ReadText(In);
    A->SetTag(Tdwg12Reader::ReadText(In));
    In.U8();
    const Word O = R.Options;
    // These bits are not those of the text record: rotation is bit 2 here and bit 1 there, and the
    // alignment point is 0x80 instead of 0x40.
    if (O & 1) In.U8();
    if (O & 2) A->Rotation = static_cast<Single>(In.F64() * Dwg12RadToDeg);
    if (O & 4) A->WidthFactor = static_cast<Single>(In.F64());
    if (O & 8) In.F64();
    if (O & 0x10) In.U8();
    if (O & 0x20) In.U8();
    if (O & 0x40) A->HAlign = In.U8();
    if (O & 0x80) A->SetPoint1(Tdwg12Reader::Read2D(In, R));
  }
  TcdDXFEntity* GetOwner(Tdwg12Reader& Reader, const Tdwg12Record& R) override {
    if (FPrompt) return Tdwg12Object::GetOwner(Reader, R);
    // An attribute belongs to the insert before it.
    return dynamic_cast<TcdDXFInsert*>(Reader.LastEntity) ? Reader.LastEntity : nullptr;
  }
  // An attribute leaves LastEntity on its insert, so that several attributes in a row find the
  // same insert. A definition is an entity of its own and takes the place.
  bool BecomesLast() const override { return FPrompt; }

private:
  bool FPrompt;
};

class Tdwg12Solid : public Tdwg12Object {
public:
  void ReadData(Tdwg12Reader&, TByteReader& In, const Tdwg12Record& R) override {
    auto* S = static_cast<TcdDXFSolid*>(Entity);
    S->SetPoint(Tdwg12Reader::Read2D(In, R));
    S->SetPoint1(Tdwg12Reader::Read2D(In, R));
    S->SetPoint2(Tdwg12Reader::Read2D(In, R));
    S->SetPoint3(Tdwg12Reader::Read2D(In, R));
    if (R.Options & 1) S->SetExtrusionDir(Tdwg12Reader::Read3D(In, R));
  }
};

class Tdwg12Face : public Tdwg12Object {
public:
  explicit Tdwg12Face(bool Flat) : FFlat(Flat) {}
  void ReadData(Tdwg12Reader&, TByteReader& In, const Tdwg12Record& R) override {
    auto* F = static_cast<TcdDXF3dFace*>(Entity);
    // Four corners take 4 x 2 x 8 = 64 bytes when flat and 4 x 3 x 8 = 96 in 3-D. These lengths
    // overrule both the flag and the early version's default; another length leaves those two to
    // decide.
    bool Flat = FFlat || (R.Flags & 4) != 0;
    if (In.Remaining() == 64) Flat = true;
    else if (In.Remaining() == 96) Flat = false;
    const auto P = [&] { return Flat ? Tdwg12Reader::Read2D(In, R) : Tdwg12Reader::Read3D(In, R); };
    F->SetPoint(P());
    F->SetPoint1(P());
    F->SetPoint2(P());
    F->SetPoint3(P());
  }

private:
  bool FFlat;
};

class Tdwg12Block : public Tdwg12Object {
public:
  void ReadData(Tdwg12Reader& Reader, TByteReader& In, const Tdwg12Record& R) override {
    auto* B = static_cast<TcdDXFBlock*>(Entity);
    B->SetBasePoint(Tdwg12Reader::Read2D(In, R));
    // The record is matched to its name by its place: the block-name table gives offsets from the
    // start of the block section. A record at 0x1240 in a section from 0x1200 is looked up as
    // 0x40.
    std::string Name = Reader.BlockNameAtOffset(R.Position - Reader.BlockSectionStart());
    // With bit 4 alone the record carries its own name, used when the table has none for this
    // place. Bit 2 means a path instead, and flag 4 then marks the block as an external reference.
    if ((R.Options & 6) == 4) {
      const std::string Own = Tdwg12Reader::ReadText(In);
      if (Name.empty()) Name = Own;
    } else if (R.Options & 2) {
      B->SetXrefPath(Tdwg12Reader::ReadText(In));
      B->SetFlags(static_cast<Byte>(B->Flags() | 4));
    }
    B->SetName(Name);
  }
  TcdDXFEntity* GetOwner(Tdwg12Reader& Reader, const Tdwg12Record&) override {
    return Reader.Converter()->Blocks();
  }
  // ReadEntity does not finish a composite entity when it is placed; FinishBlock does so once the
  // contents are in.
  bool Composite() const override { return true; }
  bool BecomesLast() const override { return false; }
};

class Tdwg12EndRecord : public Tdwg12Object {
public:
  explicit Tdwg12EndRecord(bool Block) : FBlock(Block) {}
  // An end record has no entity: its whole effect is this call. ReadEntity returns before asking
  // for an owner, as there is no model to place.
  void ReadData(Tdwg12Reader& Reader, TByteReader&, const Tdwg12Record&) override {
    if (FBlock) Reader.FinishBlock();
    else Reader.FinishPolyline();
  }
  TcdDXFEntity* GetOwner(Tdwg12Reader&, const Tdwg12Record&) override { return nullptr; }
  bool BecomesLast() const override { return false; }

private:
  bool FBlock;
};

class Tdwg12Insert : public Tdwg12Object {
public:
  void ReadData(Tdwg12Reader& Reader, TByteReader& In, const Tdwg12Record& R) override {
    auto* I = static_cast<TcdDXFInsert*>(Entity);
    Reader.SetInsertBlock(I, Reader.BlockNameAt(In.I16()));
    I->SetBasePoint(Tdwg12Reader::Read2D(In, R));
    // A factor the record leaves out stays 1. The rotation stands between the y and z factors in
    // the file, so the reads must keep this order.
    TCADPoint3D Scale{1, 1, 1};
    const Word O = R.Options;
    if (O & 1) Scale.x = In.F64();
    if (O & 2) Scale.y = In.F64();
    if (O & 4) I->SetInsertRotation(static_cast<Single>(In.F64() * Dwg12RadToDeg));
    if (O & 8) Scale.z = In.F64();
    I->SetScale(Scale);
    // A multiple insert: columns, rows and their spacings.
    Integer Columns = 1, Rows = 1;
    Double ColumnSpacing = 0, RowSpacing = 0;
    if (O & 0x10) Columns = In.I16();
    if (O & 0x20) Rows = In.I16();
    if (O & 0x40) ColumnSpacing = In.F64();
    if (O & 0x80) RowSpacing = In.F64();
    I->SetCells(Columns, Rows, ColumnSpacing, RowSpacing);
    if (O & 0x100) I->SetExtrusionDir(Tdwg12Reader::Read3D(In, R));
  }
};

class Tdwg12Dimension : public Tdwg12Object {
public:
  void ReadData(Tdwg12Reader& Reader, TByteReader& In, const Tdwg12Record&) override {
    // The block that draws it; the measured values are not kept.
    auto* D = static_cast<TcdDXFInsert*>(Entity);
    // The rest of the record stays unread, which does no harm to the next one: ReadEntities moves
    // on by the record's stated length, not by what was read.
    D->SetBlock(D->LookupBlock(Reader.Converter(), Reader.BlockNameAt(In.I16())));
  }
};

class Tdwg12PLine : public Tdwg12Object {
public:
  void ReadData(Tdwg12Reader& Reader, TByteReader& In, const Tdwg12Record& R) override {
    auto* P = static_cast<TcdDXFPolyline*>(Entity);
    const Word O = R.Options;
    if (O & 1) {
      const Byte Flags = In.U8();
      P->SetFlags(Flags);
      P->SetClosed((Flags & 1) != 0);
    }
    if (O & 2) In.F64();
    if (O & 4) In.F64();
    if (O & 8) P->SetExtrusionDir(Tdwg12Reader::Read3D(In, R));
    if (O & 0x10) P->SetMeshM(In.I16());
    if (O & 0x20) P->SetMeshN(In.I16());
    if (O & 0x40) {
      In.I16();
      In.I16();
    }
    // The polyline's own point carries just the elevation, in z; without one it is 0.
    P->SetPoint({0, 0, R.HasElevation ? R.Elevation : 0.0});
    // Closes a polyline that had no end record of its own. It must happen before ReadEntity makes
    // this one the open polyline, or the earlier one would never be finished.
    Reader.FinishPolyline();
  }
  bool Composite() const override { return true; }
};

class Tdwg12Vertex : public Tdwg12Object {
public:
  void ReadData(Tdwg12Reader&, TByteReader& In, const Tdwg12Record& R) override {
    auto* V = static_cast<TcdDXFVertex*>(Entity);
    const Word O = R.Options;
    // Bit 0x20 means that no position is stored; reading one would consume the fields that follow.
    if (!(O & 0x20)) V->SetPoint(Tdwg12Reader::Read2D(In, R));
    if (O & 1) V->SetStartWidth(static_cast<Single>(In.F64()));
    if (O & 2) V->SetEndWidth(static_cast<Single>(In.F64()));
    if (O & 4) V->SetBulge(In.F64());
    if (O & 8) {
      const Byte Flags = In.U8();
      V->SetFlags(Flags);
      // A face record names the vertices of a mesh face by index. The fourth index is present with
      // option 0x100; without it the face keeps three.
      if (Flags == TcdDXFVertex::FaceRecordFlags) {
        V->SetFaceIndex1(In.I16());
        V->SetFaceIndex2(In.I16());
        V->SetFaceIndex3(In.I16());
        if (O & 0x100) V->SetFaceIndex4(In.I16());
      }
      // Runs after the widths were read, so for flags of 64 and up it overrules widths the record
      // itself gave.
      if (Flags >= 64) {
        V->SetStartWidth(0);
        V->SetEndWidth(0);
      }
    }
  }
  // A vertex is taken while its polyline is both open and the last entity. If another entity came
  // between, or the polyline was left out, the result is null and ReadEntity refuses the vertex.
  TcdDXFEntity* GetOwner(Tdwg12Reader& Reader, const Tdwg12Record&) override {
    return Reader.OpenPolyline && Reader.OpenPolyline == Reader.LastEntity ? Reader.OpenPolyline : nullptr;
  }
  bool BecomesLast() const override { return false; }
};

}  // namespace

// An open block takes the entity whatever its paper space flag says. Outside blocks the flag
// chooses layout 1 for paper and 0 for the model. A null result makes ReadEntity put the entity
// aside.
TcdDXFEntity* Tdwg12Object::GetOwner(Tdwg12Reader& Reader, const Tdwg12Record& Record) {
  if (Reader.CurrentBlock) return Reader.CurrentBlock;
  TcdDXFLayout* Layout = Dwg12Layout(Reader.Converter(), Record.PaperSpace);
  return Layout ? Layout->Block() : nullptr;
}

// --- The reader ---------------------------------------------------------------------------------

Tdwg12Reader::Tdwg12Reader(TcdDWGConverter* Converter) : TdwgReader(Converter) {}

Tdwg12Reader::~Tdwg12Reader() = default;

// Reads a 16-bit length and that many bytes, keeping at most 256. A text of 300 bytes gives its
// first 256 and skips 44, so that the next field still starts in the right place. A length of 0 or
// less is an empty text.
std::string Tdwg12Reader::ReadText(TByteReader& In) {
  const SmallInt N = In.I16();
  if (N <= 0) return {};
  In.Need(static_cast<size_t>(N));
  const std::string Kept = In.Text(std::min<size_t>(static_cast<size_t>(N), 256));
  In.Skip(static_cast<size_t>(N) - Kept.size());
  return Kept;
}

Double Tdwg12Reader::ReadCoordinate(TByteReader& In, const Tdwg12Record& Record) {
  const Double V = In.F64();
  // Marked before the filter replaces the value, as it could not be told afterwards. ReadEntity
  // looks at the mark and leaves the entity out.
  if (!std::isfinite(V)) Record.NonFiniteCoordinate = true;
  return DwgFilterDouble(V);
}

TCADPoint3D Tdwg12Reader::Read2D(TByteReader& In, const Tdwg12Record& Record) {
  TCADPoint3D P;
  P.x = ReadCoordinate(In, Record);
  P.y = ReadCoordinate(In, Record);
  P.z = Record.HasElevation ? Record.Elevation : 0.0;
  return P;
}

TCADPoint3D Tdwg12Reader::Read3D(TByteReader& In, const Tdwg12Record& Record) {
  TCADPoint3D P;
  P.x = ReadCoordinate(In, Record);
  P.y = ReadCoordinate(In, Record);
  P.z = ReadCoordinate(In, Record);
  return P;
}

// For a point outside the entity records: there is no record to mark, so a non-finite value is
// filtered and goes unnoted.
TCADPoint3D Tdwg12Reader::Read3D(TByteReader& In) {
  TCADPoint3D P;
  P.x = DwgFilterDouble(In.F64());
  P.y = DwgFilterDouble(In.F64());
  P.z = DwgFilterDouble(In.F64());
  return P;
}

// Index is the record's number in the block-name table, so FBlockNames must keep the table's
// order. An index outside it gives an empty name, which SetInsertBlock does not look up among the
// blocks read.
std::string Tdwg12Reader::BlockNameAt(Integer Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FBlockNames.size()) return {};
  return FBlockNames[static_cast<size_t>(Index)].first;
}

std::string Tdwg12Reader::BlockNameAtOffset(Int64 Offset) const {
  for (const auto& [Name, At] : FBlockNames)
    if (static_cast<Int64>(At) == Offset) return Name;
  return {};
}

// Pairs a record type with its decoder and the entity it fills. The decoders cast Entity without a
// check, so the two halves of a case must change together. Types 13 and 17 have no entity, and for
// an unlisted type ReadEntity skips the record.
std::unique_ptr<Tdwg12Object> Tdwg12Reader::CreateDecoder12(Byte Type) const {
  std::unique_ptr<Tdwg12Object> D;
  std::unique_ptr<TcdDXFEntity> M;
  const bool Early = FVersion < 3;
  switch (Type) {
    case 1: D = std::make_unique<Tdwg12Line>(); M = std::make_unique<TcdDXFLine>(); break;
    case 2: D = std::make_unique<Tdwg12Point>(); M = std::make_unique<TcdDXFPoint>(); break;
    case 3: D = std::make_unique<Tdwg12Circle>(); M = std::make_unique<TcdDXFCircle>(); break;
    case 7: D = std::make_unique<Tdwg12Text>(); M = std::make_unique<TcdDXFText>(); break;
    case 8: D = std::make_unique<Tdwg12Arc>(); M = std::make_unique<TcdDXFArc>(); break;
    case 11: D = std::make_unique<Tdwg12Solid>(); M = std::make_unique<TcdDXFSolid>(); break;
    case 12: D = std::make_unique<Tdwg12Block>(); M = std::make_unique<TcdDXFBlock>(); break;
    case 13: D = std::make_unique<Tdwg12EndRecord>(true); break;
    case 14: D = std::make_unique<Tdwg12Insert>(); M = std::make_unique<TcdDXFInsert>(); break;
    case 15: D = std::make_unique<Tdwg12Attdef>(true); M = std::make_unique<TcdDXFAttdef>(); break;
    case 16: D = std::make_unique<Tdwg12Attdef>(false); M = std::make_unique<TcdDXFAttrib>(); break;
    case 17: D = std::make_unique<Tdwg12EndRecord>(false); break;
    case 19: D = std::make_unique<Tdwg12PLine>(); M = std::make_unique<TcdDWGPolyline>(); break;
    case 20: D = std::make_unique<Tdwg12Vertex>(); M = std::make_unique<TcdDXFVertex>(); break;
    case 22: D = std::make_unique<Tdwg12Face>(Early); M = std::make_unique<TcdDXF3dFace>(); break;
    case 23: D = std::make_unique<Tdwg12Dimension>(); M = std::make_unique<TcdDXFDimension>(); break;
    default: return nullptr;
  }
  D->Model = std::move(M);
  // A plain pointer beside the owning one: ReadEntity goes on using the entity after Model has
  // been moved to its owner.
  D->Entity = D->Model.get();
  return D;
}

void Tdwg12Reader::ReadHeader() {
  if (FFileSize == 0) return;
  // 0x54 is where the line type table's entry ends: it starts at 0x4A and takes 10 bytes, and it
  // is the last one read without a further size test.
  if (FFileSize < 0x54)
    throw EReadError(Format("%s: the %s file of %d bytes ends inside its header",
                            {DwgMsgHeaderCorrupted, std::string(reinterpret_cast<const char*>(FFile), 6),
                             static_cast<Int64>(FFileSize)}));
  std::memcpy(FHead, FFile, std::min(FFileSize, sizeof FHead));
  // The stated addresses are kept apart from the working ones, which are cut to the file below.
  // ReadObjects compares the stated ones with the file's size to note a section that lies outside
  // it.
  FEntityStart = FStatedEntityStart = Dwg12U32(FHead + 0x14);
  FEntityEnd = FStatedEntityEnd = Dwg12U32(FHead + 0x18);
  FBlockStart = Dwg12U32(FHead + 0x1C);
  FBlockEnd = Dwg12U32(FHead + 0x24);
  // A block section end of 0: the blocks run to the file's end. Addresses
  // keep their low 30 bits, as the block names' offsets do.
  FBlockStart &= 0x3FFFFFFF;
  // Masked before the test for 0, so an end with nothing but its top two bits set also counts as
  // none. 0x40000200 becomes 0x200.
  FBlockEnd &= 0x3FFFFFFF;
  if (FBlockEnd == 0) FBlockEnd = static_cast<Int64>(FFileSize);
  const Int64 Size = static_cast<Int64>(FFileSize);
  FEntityStart = std::min(FEntityStart, Size);
  // The end is raised to the start first and then cut to the file, so a section is never negative:
  // start 900 and end 500 in a file of 1000 bytes give an empty section at 900.
  FEntityEnd = std::min(std::max(FEntityEnd, FEntityStart), Size);
  FBlockStart = std::min(FBlockStart, Size);
  FBlockEnd = std::min(std::max(FBlockEnd, FBlockStart), Size);
}

// Reads a table's entry in the header: two bytes of record size, four of count, four of address.
// The result lies within the file, so callers can point at any of its Count records. Note is false
// where the same table is read again later, so that a short one is noted once.
Tdwg12Reader::TTable Tdwg12Reader::TableAt(size_t Offset, const char* What, bool Note) {
  TTable T;
  T.Size = static_cast<Word>(Dwg12S16(FHead + Offset));
  T.Count = Dwg12U32(FHead + Offset + 2);
  T.Address = Dwg12U32(FHead + Offset + 6);
  const Int64 File = static_cast<Int64>(FFileSize);
  if (T.Size <= 0 || T.Address >= File) {
    if (T.Count > 0 && T.Size > 0 && Note) FConverter->LoadNotes().Add(Dwg12NoteShortTable, static_cast<Integer>(T.Address), What);
    T.Count = 0;
    return T;
  }
  // Whole records between the address and the file's end. With 1000 bytes, an address of 900 and
  // records of 39 bytes, 100 / 39 gives 2: a count of 5 is cut to 2 and noted at 978.
  const Int64 Fits = (File - T.Address) / T.Size;
  if (T.Count > Fits) {
    if (Note) FConverter->LoadNotes().Add(Dwg12NoteShortTable, static_cast<Integer>(T.Address + Fits * T.Size), What);
    T.Count = Fits;
  }
  return T;
}

// Adds to the work done and reports the percentage when it changes: 512 of 2048 bytes is 25.
// ReadObjects must have set the total, which it keeps at 1 or more for the division; the minimum
// holds the result at 100 or less.
void Tdwg12Reader::Step(UInt64 Bytes) {
  FDone12 += Bytes;
  if (!OnProgress) return;
  const Integer Percent = static_cast<Integer>(std::min<UInt64>(FDone12, FTotal12) * 100 / FTotal12);
  if (Percent == FLastPercent) return;
  FLastPercent = Percent;
  OnProgress(1, Percent);
}

void Tdwg12Reader::ReadBlockNames() {
  FBlockNames.clear();
  const TTable T = TableAt(0x2C, "block names");
  // The offset is the last field read, four bytes from 35 or, before version 3, from 33: 39 or 37
  // bytes in all. Shorter records would be read past their end.
  const size_t Need = FVersion >= 3 ? 39 : 37;
  for (Int64 K = 0; K < T.Count; ++K) {
    const Int64 At = T.Address + K * T.Size;
    if (static_cast<size_t>(T.Size) < Need) break;
    const Byte* R = FFile + At;
    std::string Name = Dwg12Name(R + 1, 32);
    const Cardinal Offset = Dwg12U32(R + (FVersion >= 3 ? 35 : 33)) & 0x3FFFFFFF;
    // With flag 1 the table index becomes part of the name, so that records sharing a name stay
    // apart: *D at index 7 becomes *D7. Inserts get the same text through BlockNameAt.
    if (R[0] & 1) Name += std::to_string(K);
    FBlockNames.emplace_back(Name, Offset);
  }
}

void Tdwg12Reader::ReadActiveViewport() {
  if (FVersion < 3 || FFileSize < sizeof FHead) return;
  const TTable T = TableAt(0x500, "view ports");
  // The direction is three doubles from byte 91, so a record must hold 91 + 24 = 115 bytes.
  if (T.Size < 115) return;
  for (Int64 K = 0; K < T.Count; ++K) {
    const Byte* R = FFile + T.Address + K * T.Size;
    if (Dwg12Name(R + 1, 32) != "*ACTIVE") continue;
    TByteReader In(R + 91, 24, "DWG view port");
    const TCADPoint3D Direction = Read3D(In);
    FConverter->SetViewDirection(Direction);
    // A view straight along z, such as (0, 0, 1), is a plan view; a share in x or y makes it
    // another.
    if (Direction.x != 0.0 || Direction.y != 0.0) FConverter->NonPlanView = true;
    return;
  }
}

void Tdwg12Reader::ReadLineTypes() {
  const TTable T = TableAt(0x4A, "line types");
  FLineTypes.clear();
  TcdDXFEntity* Table = FConverter->SectionByKind(CADSectionLType);
  for (Int64 K = 0; K < T.Count && !FConverter->StopRequested(); ++K) {
    const Int64 At = T.Address + K * T.Size;
    Step(static_cast<UInt64>(T.Size));
    auto Item = std::make_unique<TcdDXFLineType>();
    TcdDXFLineType* Type = Item.get();
    // A record that proves too short is noted but still placed below with what was read of it,
    // since layers and entities refer to line types by number.
    try {
      TByteReader In(FFile + At, static_cast<size_t>(T.Size), "DWG line type");
      In.Need(85);
      Type->SetName(Dwg12Name(In.Block(1, 32), 32));
      size_t Dashes = FVersion >= 3 ? In.U8(84) : In.U8(82);
      In.Seek(FVersion >= 3 ? 85 : 83);
      // The count comes from the file and is held to 12 dashes.
      Dashes = std::min<size_t>(Dashes, 12);
      if (Dashes > 0) {
        In.F64();  // the pattern's length
        for (size_t D = 0; D < Dashes; ++D) Type->Lines().AddDashLength(static_cast<Single>(In.F64()));
      }
    } catch (const EReadError&) {
      FConverter->LoadNotes().Add(Dwg12NoteDamagedRecord, static_cast<Integer>(At), "line type");
    }
    std::unique_ptr<TcdDXFEntity> Entity = std::move(Item);
    if (Table && Table->AppendChildEntity(Entity)) {
      FConverter->FinishEntityLoading(Type);
      FLineTypes.push_back(Type);
    } else {
      // An empty slot keeps the numbers of the line types after it right. Users of FLineTypes test
      // for null.
      FLineTypes.push_back(nullptr);
    }
  }
}

void Tdwg12Reader::ReadLayers() {
  const TTable T = TableAt(0x36, "layers");
  FLayers.clear();
  TcdDXFEntity* Table = FConverter->SectionByKind(CADSectionLayer);
  for (Int64 K = 0; K < T.Count && !FConverter->StopRequested(); ++K) {
    const Int64 At = T.Address + K * T.Size;
    Step(static_cast<UInt64>(T.Size));
    if (T.Size < 39) {
      FConverter->LoadNotes().Add(Dwg12NoteDamagedRecord, static_cast<Integer>(At), "layer");
      // The slot is filled even for a layer that cannot be read: without it, entities on the later
      // layers would land one layer off.
      FLayers.push_back(nullptr);
      continue;
    }
    const Byte* R = FFile + At;
    auto Item = std::make_unique<TcdDXFLayer>();
    TcdDXFLayer* Layer = Item.get();
    const std::string Name = Dwg12Name(R + 1, 32);
    Layer->SetName(Name);
    Layer->SetFlags(R[0]);
    if (!Name.empty()) {
      // The sign of the colour number tells whether the layer is on: 3 is shown in colour 3, -3 is
      // hidden.
      const SmallInt Color = Dwg12S16(R + (FVersion >= 3 ? 35 : 33));
      if (Color < 0) {
        Layer->SetFlags(static_cast<Byte>(R[0] | 1));
        Layer->SetDisplayed(false);
      } else {
        Layer->SetColorCode(TcdDXFConverter::ColorFromIndex(Color));
      }
      const SmallInt LineType = Dwg12S16(R + 37);
      // The number comes from the file, so it is tested against the list that ReadLineTypes
      // filled. That is why the line types are read before the layers.
      if (LineType >= 0 && static_cast<size_t>(LineType) < FLineTypes.size() && FLineTypes[static_cast<size_t>(LineType)])
        Layer->SetLineType(FLineTypes[static_cast<size_t>(LineType)]);
    }
    std::unique_ptr<TcdDXFEntity> Entity = std::move(Item);
    if (Table && Table->AppendChildEntity(Entity)) {
      FConverter->FinishEntityLoading(Layer);
      FLayers.push_back(Layer);
    } else {
      // When the table does not take the layer, the one the converter finds by this name stands
      // in, so entities with this number still reach a layer.
      FLayers.push_back(FConverter->LayerByName(Name));
    }
  }
}

// Ends the open block at its end record, at the next block's start and after the block section.
// With no block open it does little, so a block that lacks its end record needs no special case.
void Tdwg12Reader::FinishBlock() {
  FinishPolyline();
  // Finished again with their block: each meets the block being finished
  // and is cut and noted as a block inserting itself.
  std::vector<TcdDXFInsert*> Waiting;
  Waiting.swap(InsertsOfCurrentBlock);
  for (TcdDXFInsert* I : Waiting) {
    I->SetBlock(CurrentBlock);
    I->SetDeferredConverter(FConverter);
    FConverter->FinishEntityLoading(I);
  }
  // Remembered because CurrentBlock is cleared before the waiting inserts are released: by then
  // the block is complete and no longer counts as open.
  TcdDXFBlock* Ended = CurrentBlock;
  if (CurrentBlock) FConverter->FinishEntityLoading(CurrentBlock);
  CurrentBlock = nullptr;
  ReleaseWaitingInserts(Ended);
}

// Chooses among three ways. An insert of the block being read is held for FinishBlock, one of a
// block still to come waits in FWaitingInserts, and the rest are looked up by name at once.
void Tdwg12Reader::SetInsertBlock(TcdDXFInsert* Insert, const std::string& Name) {
  // Looked at again once the drawing is read, as the DXF reader does: a
  // block it waits for keeps the blocks holding it open until then.
  if (FConverter->Reading()) Insert->SetDeferredConverter(FConverter);
  TcdDXFBlock* Block = Name.empty() ? nullptr : FConverter->BlockByName(Name);
  if (Block && Block == CurrentBlock) {
    InsertsOfCurrentBlock.push_back(Insert);
    return;
  }
  // A block the block-name table lists further on in the block section:
  // the reference gets it once it is read (its end).
  if (!Block && CurrentBlock && FConverter->Reading()) {
    // Built on first need and then kept. A name listed twice keeps its furthest place: listed at
    // 0x100 and 0x900, it can still come until 0x900 is passed.
    if (!FLastListedKnown) {
      FLastListedKnown = true;
      for (const auto& [Listed, Offset] : FBlockNames) {
        Int64& At = FLastListed[FConverter->FoldName(Listed)];
        At = std::max(At, FBlockStart + static_cast<Int64>(Offset));
      }
    }
    std::string Folded = FConverter->FoldName(Name);
    // FReadingAt is the record being read. When that is at 0x5000, a block listed at 0x6000 is
    // waited for, while one at 0x4000 has been passed and is looked up now.
    if (const auto It = FLastListed.find(Folded); It != FLastListed.end() && It->second > FReadingAt) {
      FWaitingInserts.push_back({Insert, Name, std::move(Folded), CurrentBlock});
      return;
    }
  }
  Insert->SetBlock(Insert->LookupBlock(FConverter, Name));
}

// Gives a block just ended to the inserts that waited for its name. Names are compared folded, as
// they were when the inserts were queued.
void Tdwg12Reader::ReleaseWaitingInserts(TcdDXFBlock* Block) {
  if (FWaitingInserts.empty() || !Block) return;
  const std::string Folded = FConverter->FoldName(Block->Name());
  std::vector<TcdDXFInsert*> Ready;
  std::unordered_set<const TcdDXFEntity*> Reached;
  // The walk through the block's inserts is made at most once, and not at all when nothing waited.
  // Example: A holds an insert of B, which comes later, and B inserts A. When B ends, A is among
  // the blocks it reaches, so the insert in A is cut.
  bool Walked = false;
  for (auto It = FWaitingInserts.begin(); It != FWaitingInserts.end();) {
    if (It->Folded != Folded) {
      ++It;
      continue;
    }
    TcdDXFInsert* Insert = It->Insert;
    Insert->SetBlock(Block);
    Insert->SetDeferredConverter(FConverter);
    // One inside a block that this block reaches closes a cycle of blocks:
    // it is cut and noted, as a block inserting itself is.
    if (!Walked) Reached = DwgReachedBlocks(Block);
    Walked = true;
    if (Reached.count(It->Owner)) Insert->CutAsCycle();
    Ready.push_back(Insert);
    It = FWaitingInserts.erase(It);
  }
  // Finished after the loop, so that nothing done here can disturb the walk through
  // FWaitingInserts.
  for (TcdDXFInsert* I : Ready) I->FinishLoading(FConverter);
}

void Tdwg12Reader::FinishPolyline() {
  if (OpenPolyline) FConverter->FinishEntityLoading(OpenPolyline);
  OpenPolyline = nullptr;
}

// Reads the parts in the order they depend on one another: block names for the inserts, line types
// for the layers, both for the records, and the block section before the entities that insert its
// blocks.
void Tdwg12Reader::ReadObjects() {
  if (FFileSize == 0) return;
  FDone12 = 0;
  FLastPercent = -1;
  const TTable Layers = TableAt(0x36, "layers", false);
  const TTable Types = TableAt(0x4A, "line types", false);
  FTotal12 = std::max<UInt64>(1, static_cast<UInt64>(Layers.Size * Layers.Count + Types.Size * Types.Count +
                                                     (FEntityEnd - FEntityStart) + (FBlockEnd - FBlockStart)));
  if (OnProgress) OnProgress(0, 0);
  ReadBlockNames();
  ReadActiveViewport();
  ReadLineTypes();
  ReadLayers();
  ReadEntities(FBlockStart, FBlockEnd);
  // Closes a last block without an end record. It also clears CurrentBlock, without which the
  // entity section would be read into that block.
  FinishBlock();
  // Blocks listed but never read: the references name them missing once
  // the drawing is read.
  for (const TWaitingInsert& W : FWaitingInserts) W.Insert->SetBlock(W.Insert->LookupBlock(FConverter, W.Name));
  FWaitingInserts.clear();
  // Keeps an attribute at the start of the entity section from joining an insert left over from
  // the blocks.
  LastEntity = nullptr;
  // Taken before the entity section to tell afterwards whether it gave anything. A section with
  // room for a record, nothing placed and no new note gets a note of its own, unless the read was
  // stopped.
  const UInt64 PlacedBefore = FPlaced;
  const size_t NotesBefore = FConverter->LoadNotes().Items().size();
  ReadEntities(FEntityStart, FEntityEnd);
  FinishPolyline();
  const Int64 Size = static_cast<Int64>(FFileSize);
  if (FStatedEntityStart > Size || FStatedEntityEnd > Size || FStatedEntityEnd < FStatedEntityStart)
    FConverter->LoadNotes().Add(Dwg12NoteEntitySectionOutside, static_cast<Integer>(FStatedEntityStart),
                                Format("0x%x to 0x%x in a file of 0x%x bytes",
                                       {FStatedEntityStart, FStatedEntityEnd, Size}));
  else if (FPlaced == PlacedBefore && FEntityEnd - FEntityStart >= 8 &&
           FConverter->LoadNotes().Items().size() == NotesBefore && !FConverter->StopRequested())
    FConverter->LoadNotes().Add(Dwg12NoteNoEntities, static_cast<Integer>(FEntityStart),
                                Format("0x%x to 0x%x", {FEntityStart, FEntityEnd}));
  if (FConverter->StopRequested()) FConverter->LoadNotes().Add(DwgNoteStopped, -1);
  if (TcdDXFEntity* Entities = FConverter->SectionByKind(CADSectionEntities))
    FConverter->FinishEntityLoading(Entities);
  if (OnProgress) OnProgress(2, 100);
}

// Walks the records by their stated lengths. ReadEntity accepts no length under 8, so the position
// advances until the end, a stop request or a record that returns false.
void Tdwg12Reader::ReadEntities(Int64 Start, Int64 End) {
  Int64 Position = Start;
  while (Position < End && !FConverter->StopRequested()) {
    Word Length = 0;
    if (!ReadEntity(Position, End, Length)) break;
    Position += Length;
    Step(Length);
  }
}

bool Tdwg12Reader::ReadEntity(Int64 Position, Int64 End, Word& Length) {
  // The fixed head takes 8 bytes: type, flags, length, layer and options. Fewer bytes left cannot
  // hold a record.
  if (End - Position < 8) return false;
  FReadingAt = Position;
  const Byte* Head = FFile + Position;
  Length = static_cast<Word>(Head[2] | Head[3] << 8);
  // A record length of 0 ends the section.
  if (Length == 0) return false;
  // The length is the one way to the next record, so a wrong one ends the section; damage inside a
  // record, met further down, costs that record alone.
  if (Length < 8 || Length > End - Position) {
    FConverter->LoadNotes().Add(Dwg12NoteDamagedRecord, static_cast<Integer>(Position),
                                Format("type %d of %d bytes past its section's end",
                                       {static_cast<Integer>(Head[0]), static_cast<Integer>(Length)}));
    return false;
  }
  Tdwg12Record R;
  R.Position = Position;
  R.Version = FVersion;
  R.Type = Head[0];
  R.Flags = Head[1];
  R.Length = Length;
  R.Layer = Dwg12S16(Head + 4);
  R.Options = static_cast<Word>(Head[6] | Head[7] << 8);
  std::unique_ptr<Tdwg12Object> D = CreateDecoder12(R.Type);
  if (!D) return true;
  if (D->Entity && FConverter->OnEntityCreated) FConverter->OnEntityCreated(D->Entity);
  // The next block begins: the one open is finished.
  if (R.Type == 12) FinishBlock();
  try {
    TByteReader In(Head, Length, "DWG record");
    In.Seek(8);
    // The flags announce optional fields ahead of the type's own. With flags 3 in version 3 or
    // later, a colour byte and a two-byte line type follow the head, so the type's fields start at
    // byte 8 + 3 = 11.
    if (R.Flags & 0x40) {
      R.Extra = In.U8();
      if (R.Extra & 2) In.Skip(static_cast<Word>(In.I16()));
    }
    Integer Color = -1;
    if (R.Flags & 1) Color = In.U8();
    Integer LineType = -1;
    if (R.Flags & 2) LineType = FVersion >= 3 ? In.I16() : In.U8();
    // For these types flag 4 says that the points are flat and no elevation field follows. Reading
    // one would take the first coordinate instead. Version 0 lines and points do store it.
    const bool OwnZ = R.Type == 22 || (FVersion >= 1 && (R.Type == 1 || R.Type == 2));
    if ((R.Flags & 4) && !OwnZ) {
      R.HasElevation = true;
      R.Elevation = ReadCoordinate(In, R);
    }
    if (R.Flags & 8) In.F64();  // thickness
    if (R.Flags & 0x20) In.Skip(In.U8());
    if (R.Extra & 4) R.PaperSpace = In.I16() != 0;
    if (TcdDXFEntity* E = D->Entity) {
      // Numbers from the file are tested before use; an unknown layer or line type leaves the
      // entity with what it had.
      if (R.Layer >= 0 && static_cast<size_t>(R.Layer) < FLayers.size() && FLayers[static_cast<size_t>(R.Layer)])
        E->SetEntityLayer(FLayers[static_cast<size_t>(R.Layer)]);
      if (Color >= 0) E->SetColorCode(TcdDXFConverter::ColorFromIndex(Color));
      if (LineType >= 0 && static_cast<size_t>(LineType) < FLineTypes.size() && FLineTypes[static_cast<size_t>(LineType)])
        E->SetLineType(FLineTypes[static_cast<size_t>(LineType)]);
    }
    D->ReadData(*this, In, R);
  } catch (const EReadError&) {
    FConverter->LoadNotes().Add(Dwg12NoteDamagedRecord, static_cast<Integer>(Position),
                                Format("type %d: its fields pass its %d bytes",
                                       {static_cast<Integer>(R.Type), static_cast<Integer>(Length)}));
    // The entity goes to the converter instead of being freed with its decoder: OnEntityCreated
    // was given its pointer, and an insert may already stand in one of the waiting lists.
    if (D->Model) FConverter->KeepObject(std::move(D->Model));
    return true;
  }
  if (!D->Model) return true;
  if (R.NonFiniteCoordinate && (D->Entity->GetEntityKind() != CADKindNone || dynamic_cast<TcdDXFVertex*>(D->Entity))) {
    // At the origin, where its coordinate would read, it would draw what
    // the file does not hold: left out and counted, as the DXF reader does.
    const std::string Name = D->Entity->GetEntityName();
    FConverter->LoadNotes().Add(DxfNoteNonFiniteCoordinate, static_cast<Integer>(Position),
                                Name.substr(0, Name.find(' ')));
    // What follows it (attributes, vertices) has no owner then.
    if (D->BecomesLast()) LastEntity = nullptr;
    FConverter->KeepObject(std::move(D->Model));
    return true;
  }
  // Asked after ReadData on purpose: a polyline's ReadData finishes the polyline before it, and
  // the owner is chosen in the state that leaves.
  TcdDXFEntity* Owner = D->GetOwner(*this, R);
  TcdDXFEntity* E = D->Entity;
  // Found out before the entity is handed over, because a vertex's own object need not outlive
  // that; the pointer is then replaced by the owner's last child.
  const bool Vertex = dynamic_cast<TcdDXFVertex*>(E) != nullptr;
  std::unique_ptr<TcdDXFEntity> Model = std::move(D->Model);
  if (!Owner || !Owner->AppendChildEntity(Model)) {
    // Refused (a vertex without its polyline, an attribute after a line).
    if (Model) FConverter->KeepObject(std::move(Model));
    return true;
  }
  // A vertex taken lives on in its polyline's array.
  if (Vertex) E = Owner->ChildEntityAt(Owner->CountChildEntities() - 1);
  ++FPlaced;
  // Set after the entity has been placed, so a refused block or polyline never becomes the open
  // one and its contents are not gathered in it.
  if (R.Type == 12) CurrentBlock = static_cast<TcdDXFBlock*>(E);
  else if (R.Type == 19) OpenPolyline = E;
  // A block or polyline is finished later, by FinishBlock or FinishPolyline, when its children are
  // there.
  if (!D->Composite()) FConverter->FinishEntityLoading(E);
  if (D->BecomesLast()) LastEntity = E;
  return true;
}
