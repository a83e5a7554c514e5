/*
 * Draws three kinds of entity by handing the work on: a table to an insert of its block, a proxy
 * to its child entities, an OLE frame to an object opened from embedded bytes. FinishLoading
 * prepares each of them and may run again, since it first discards or resets what an earlier run
 * built. Until it has run, a table has no insert and an empty box. For the OLE frame,
 * AppendHexData must have gathered the bytes before FinishLoading opens them.
 */
#include "cad/model/special/DXFSpecial.h"

#include "cad/model/database/DXFConverter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <cstring>

// --- table --------------------------------------------------------------------

TcdDXFAcadTable::~TcdDXFAcadTable() = default;

void TcdDXFAcadTable::GetEntityBox(TCADBox3D& Box) const {
  InitEmptyBox(Box);
  if (FInnerInsert) FInnerInsert->GetEntityBox(Box);
}

void TcdDXFAcadTable::FinishLoading(TcdDXFConverter* Converter) {
  if (Converter) FConverter = Converter;
  FInnerInsert.reset();
  auto Insert = std::make_unique<TcdDXFInsert>();
  // Drawings of handle order bring tables before their blocks: while the
  // drawing is read the insert waits for its block by name.
  if (Converter && Converter->Reading()) Insert->SetDeferredConverter(Converter);
  Insert->SetBlock(Insert->LookupBlock(Converter, BlockName));
  // With neither a block nor a deferred lookup the table keeps no insert: its box stays empty and
  // only the base class's iteration runs.
  if (!Insert->Block() && !Insert->DeferredConverter()) return;
  Insert->SetBasePoint(InsertPoint);
  FInnerInsert = std::move(Insert);
  // The member already owns the insert when it is announced, so a handler can reach it through
  // InnerInsert, though its loading is not finished yet.
  if (Converter && Converter->OnEntityCreated) Converter->OnEntityCreated(FInnerInsert.get());
  if (Converter) Converter->FinishEntityLoading(FInnerInsert.get());
}

bool TcdDXFAcadTable::IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                        const TcdCompositeCallback& OnComposite) {
  const bool Root = TcdDXFEntity::IterateForDrawing(Converter, OnSimple, OnComposite);
  if (!FInnerInsert) return Root;
  if (!Converter) return FInnerInsert->IterateForDrawing(Converter, OnSimple, OnComposite);
  const Byte Was = Converter->InsertExpansionFlag();
  Converter->SetInsertExpansionFlag(1);
  // Puts the flag back on every way out, an exception from a callback included; the result below
  // is computed while the flag is still 1.
  TScopeGuard Restore([&] { Converter->SetInsertExpansionFlag(Was); });
  return FInnerInsert->IterateForDrawing(Converter, OnSimple, OnComposite);
}

// --- proxy --------------------------------------------------------------------

TcdDXFProxy::~TcdDXFProxy() = default;

bool TcdDXFProxy::AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) {
  // A null entity is refused; otherwise the list takes ownership and the caller's pointer is left
  // empty.
  if (!Entity) return false;
  Children.push_back(std::move(Entity));
  return true;
}

TcdDXFEntity* TcdDXFProxy::ChildEntityAt(Integer Index) const {
  if (Index < 0 || size_t(Index) >= Children.size())
    throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return Children[size_t(Index)].get();
}

void TcdDXFProxy::FinishLoading(TcdDXFConverter* Converter) {
  if (Converter) FConverter = Converter;
  InitEmptyBox(Box);
  // Hidden children do not widen the box, and without a visible child it stays empty.
  for (const auto& Child : Children)
    if (Child->GetVisibleFlag()) {
      TCADBox3D B;
      Child->GetEntityBox(B);
      UnionBox(Box, B);
    }
}

bool TcdDXFProxy::IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                    const TcdCompositeCallback& OnComposite) {
  bool Result = false;
  // The size is read again each round, so children appended during a callback are visited too; the
  // answer is the last child's.
  for (size_t I = 0; I < Children.size(); ++I) Result = Children[I]->IterateForDrawing(Converter, OnSimple, OnComposite);
  return Result;
}

// --- OLE frame ----------------------------------------------------------------

TcdDXFOle2Frame::~TcdDXFOle2Frame() { ReleaseOleObjects(); }

void TcdDXFOle2Frame::GetEntityBox(TCADBox3D& Box) const {
  Box.x1 = FBasePoint.x, Box.y1 = FBasePoint.y, Box.z1 = FBasePoint.z;
  Box.x2 = FPoint1.x, Box.y2 = FPoint1.y, Box.z2 = FPoint1.z;
}

void TcdDXFOle2Frame::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFCustomVertex::AssignEntity(Source);
  if (auto* S = dynamic_cast<const TcdDXFOle2Frame*>(&Source)) {
    DrawAspect = S->DrawAspect;
    Data = S->Data;
    // The bytes are copied but not the opened interfaces: FinishLoading has to run before this
    // frame has an object again.
    ReleaseOleObjects();
    ObjectType = S->ObjectType;
    OleFlags = S->OleFlags;
    FPoint1 = S->FPoint1;
  }
}

namespace {

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace

void TcdDXFOle2Frame::AppendHexData(const std::string& Line) {
  // Empty Data means that no line with the signature has come yet. Once one has, later lines are
  // appended whatever they begin with.
  const bool Header = Data.empty() && Line.compare(0, 4, "D0CF") != 0;
  // Whole pairs only: a last odd character is no byte.
  const size_t Pairs = Line.size() / 2;
  const size_t Start = Data.size();
  // Grow geometrically: a large object comes in tens of thousands of lines.
  if (Data.capacity() < Start + Pairs) Data.reserve(std::max(Start + Pairs, Data.capacity() * 2));
  for (size_t I = 0; I < Pairs; ++I) {
    const int Hi = HexDigit(Line[2 * I]), Lo = HexDigit(Line[2 * I + 1]);
    if (Hi < 0 || Lo < 0) {
      // Takes back the part of the bad line already decoded, so Data is as it was before the call.
      Data.resize(Start);
      throw EConvertError("'$" + Line.substr(2 * I, 2) + "' is not a valid integer value");
    }
    Data += static_cast<char>(Hi * 16 + Lo);
  }
  if (Header) {
    // A header shorter than 25 bytes leaves the aspect as it was.
    if (Data.size() > 24) DrawAspect = static_cast<Byte>(Data[24]);
    // Header bytes pass through Data only to be decoded; emptying it makes the next line face the
    // signature test again.
    Data.clear();
  }
}

// Releases in the reverse order of opening. The pointers are nulled, so repeated calls do not
// release twice.
void TcdDXFOle2Frame::ReleaseOleObjects() {
  if (FOleObject) FOleObject->Release();
  if (FStorage) FStorage->Release();
  if (FLockBytes) FLockBytes->Release();
  FOleObject = nullptr;
  FStorage = nullptr;
  FLockBytes = nullptr;
}

void TcdDXFOle2Frame::FinishLoading(TcdDXFConverter* Converter) {
  if (Converter) FConverter = Converter;
  ReleaseOleObjects();
  if (Data.empty()) return;
  // An embedded object that cannot be opened leaves the frame empty.
  try {
    // Each step needs the interface from the one before. After an early return, those already
    // obtained stay in the members until the next ReleaseOleObjects.
    if (CreateILockBytesOnCopy(Data.data(), Data.size(), &FLockBytes) != S_OK) return;
    if (StgOpenStorageOnILockBytes(FLockBytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                   &FStorage) != S_OK)
      return;
    OleLoad(FStorage, IID_IOleObject, nullptr, &FOleObject);
  } catch (...) {
  }
}
