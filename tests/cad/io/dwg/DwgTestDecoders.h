#pragma once
// Decoders the reader tests install in the dispatch table: an entity that
// stores its owner handle and the next handle of its chain, and a block
// header that owns a range of entities. What each read is logged.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGObject.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFEntities.h"
#include "cad/model/entities/DXFCurves.h"
#include "platform/classes/Streams.h"
#include "tests/support/dwg/DwgWriter.h"

#include <memory>
#include <vector>

namespace dwgtest {

// Handles in the order their objects were read.
inline std::vector<Cardinal>& ReadLog() {
  static std::vector<Cardinal> Log;
  return Log;
}

// Body: H owner (0: the model space), H next (0: none).
class TTestEntity : public TdwgObject {
public:
  Cardinal Owner = 0;
  Cardinal Next = 0;
  void ReadObject(TdwgBitCursor& C) override {
    ReadLog().push_back(Handle);
    Owner = ReadHandle(C).Handle;
    Next = ReadHandle(C).Handle;
  }
  TcdDXFEntity* GetOwner(TdwgReader& R) override {
    TcdDXFEntity* Group = Owner ? R.ObjectByHandle(Owner) : R.Converter()->LayoutAt(0)->Block();
    R.NextHandle = Next;
    return Group;
  }
};

// Body: H first owned, H last owned; the block joins the BLOCKS section.
class TTestBlock : public TdwgObject {
public:
  void ReadObject(TdwgBitCursor& C) override {
    ReadLog().push_back(Handle);
    FirstOwned = ReadHandle(C).Handle;
    LastOwned = ReadHandle(C).Handle;
  }
  TcdDXFEntity* GetOwner(TdwgReader& R) override { return R.Converter()->Blocks(); }
  bool CarriesOwnedHandles() const override { return true; }
};

// A layout: no owner group (kept by the converter).
class TTestLayout : public TdwgObject {
public:
  void ReadObject(TdwgBitCursor&) override { ReadLog().push_back(Handle); }
  TcdDXFEntity* GetOwner(TdwgReader&) override { return nullptr; }
};

// Installs a row for the test's life.
class TScopedRow {
public:
  TScopedRow(Integer Slot, TdwgDecoderRow Row) : FSlot(Slot), FSaved(DwgDecoderRow(Slot)) {
    DwgDecoderRow(Slot) = std::move(Row);
  }
  ~TScopedRow() { DwgDecoderRow(FSlot) = FSaved; }
  TScopedRow(const TScopedRow&) = delete;
  TScopedRow& operator=(const TScopedRow&) = delete;

private:
  Integer FSlot;
  TdwgDecoderRow FSaved;
};

template <class TDecoder, class TModel>
TdwgDecoderRow Row() {
  return {[] { return std::make_unique<TDecoder>(); }, [] { return std::make_unique<TModel>(); }};
}

// Slots the tests use: 19 (line) for the entity, 49 for the block header,
// 82 for layouts.
struct TInstalled {
  TScopedRow Line{19, Row<TTestEntity, TcdDXFLine>()};
  TScopedRow Block{49, Row<TTestBlock, TcdDXFBlock>()};
  TScopedRow Layout{82, Row<TTestLayout, TcdDXFLayout>()};
  TInstalled() { ReadLog().clear(); }
};

inline dwgw::TObject Entity(uint32_t Handle, uint32_t Owner = 0, uint32_t Next = 0, int Type = 19) {
  dwgw::TObject O;
  O.Handle = Handle;
  O.Type = Type;
  O.Body = [Owner, Next](dwgw::TBitWriter& W) {
    W.H(4, Owner);
    W.H(4, Next);
  };
  return O;
}

// The bytes of a built file as the converter's source, as a load from a
// file hands them over (the readers then read them from the converter).
inline void LoadSource(TcdDWGConverter& C, const dwgw::Bytes& File) {
  TMemoryStream S;
  S.WriteBuffer(File.data(), static_cast<Int64>(File.size()));
  C.LoadSourceFromStream(&S);
}

}  // namespace dwgtest
