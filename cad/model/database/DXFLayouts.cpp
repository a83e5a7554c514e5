// Layouts (model and paper sheets) and external references to other drawing
// files.
#include "cad/model/database/DXFEntities.h"

#include "cad/model/core/CADText.h"
#include "cad/model/database/DXFConverter.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

#include <sys/stat.h>

// --- TcdDXFLayout ---------------------------------------------------------------------

TcdDXFBlock* TcdDXFLayout::Block() {
  if (FBlock || !FConverter) return FBlock;
  auto Block = std::make_unique<TcdDXFBlock>();
  Block->SetName("[" + FName + "]");
  Block->SetLayoutBlock(true);
  Block->SetConverter(FConverter);
  TcdDXFBlock* Result = Block.get();
  std::unique_ptr<TcdDXFEntity> Entity = std::move(Block);
  if (!FConverter->Blocks()->AppendChildEntity(Entity)) return nullptr;
  FBlock = Result;
  return FBlock;
}

void TcdDXFLayout::SetBlock(TcdDXFBlock* Value) {
  if (FBlock == Value) return;
  // The old block is still alive here: ClearDrawing resets the layouts
  // before it frees the blocks.
  if (FBlock) FBlock->SetLayoutBlock(false);
  FBlock = Value;
  if (FBlock) FBlock->SetLayoutBlock(true);
}

Integer TcdDXFLayout::CountChildEntities() const { return FBlock ? FBlock->CountChildEntities() : 0; }

TcdDXFEntity* TcdDXFLayout::ChildEntityAt(Integer Index) const {
  return FBlock ? FBlock->ChildEntityAt(Index) : nullptr;
}

bool TcdDXFLayout::AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) {
  TcdDXFBlock* B = Block();
  return B ? B->AppendChildEntity(Entity) : false;
}

bool TcdDXFLayout::IsModel() const { return !FConverter || FConverter->ModelLayout() == this; }

void TcdDXFLayout::FinishLoading(TcdDXFConverter* Converter) {
  if (Converter) FConverter = Converter;
  CalcLayoutBox();
}

bool BlockHasVisibleChild(const TcdDXFBlock* Block) {
  if (!Block) return false;
  for (const auto& Child : Block->Children()) {
    const TcdDXFLayer* L = Child->GetEntityLayer();
    if (L && L->IsDisplayed() && !L->Frozen() && !L->FrozenInViewport()) return true;
  }
  return false;
}

bool TcdDXFLayout::ExcludedFromExtents(const TcdDXFEntity* Entity) const {
  const TCADEntityKind Kind = Entity->GetEntityKind();
  if (Kind == CADKindNone) return true;
  // A point counts as it is drawn: its display shape (the box of the
  // shape), or its spot; it stays out only where points are hidden.
  if (FConverter && FConverter->HidesPoint(*Entity)) return true;
  if (!Entity->GetVisibleFlag()) return true;
  if (Entity->IsViewport()) return false;
  const TcdDXFLayer* L = Entity->GetEntityLayer();
  if (!L) return false;
  if (L->Frozen()) return true;
  if (L->IsDisplayed()) return false;
  if (const auto* Insert = dynamic_cast<const TcdDXFInsert*>(Entity); Insert && Insert->Block())
    return !BlockHasVisibleChild(Insert->Block());
  return true;
}

void TcdDXFLayout::CalcLayoutBox() {
  InitEmptyBox(FBox);
  if (!FBlock) return;
  FBlock->SetFinished(false);
  for (size_t I = 0; I < FBlock->Children().size(); ++I) {
    const TcdDXFEntity* Child = FBlock->Children()[I].get();
    if (ExcludedFromExtents(Child)) continue;
    TCADBox3D B;
    Child->GetEntityBox(B);
    UnionBox(FBox, B);
  }
}

void TcdDXFLayout::IterateEntities(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                   const TcdCompositeCallback& OnComposite) {
  if (!Converter) return;
  if (TCADDrawParams* P = Converter->DrawParams()) {
    P->Insert = nullptr;
    P->ColorCode = CADColorByLayer;
    P->ScaleX = P->ScaleY = 0;
  }
  if (TcdDXFBlock* B = Block()) B->IterateChildrenForDrawing(Converter, OnSimple, OnComposite);
}

// --- TcdDXFXref -----------------------------------------------------------------------

TcdDXFXref::TcdDXFXref() { InitEmptyBox(FBox); }

TcdDXFXref::~TcdDXFXref() = default;

namespace {

bool IsAbsolutePath(const std::string& S) {
  return !S.empty() && (S[0] == '/' || S[0] == '\\' || (S.size() > 1 && S[1] == ':'));
}

// The file a reference names: as given, then with "/" separators, then
// relative to the referencing drawing's folder, then its file name there and
// in the current folder; names compare ignoring letter case. "" when none.
std::string FindReferencedFile(const std::string& Path, const std::string& Folder) {
  if (Path.empty()) return {};
  if (FileExistsLocal(Path)) return Path;
  std::string Slashed = Path;
  std::replace(Slashed.begin(), Slashed.end(), '\\', '/');
  if (Slashed.rfind("//", 0) == 0) return {};  // network paths are not probed
  if (Slashed != Path && FileExistsLocal(Slashed)) return Slashed;
  const std::string Name = ExtractFileName(Slashed);
  if (Name.empty()) return {};
  if (!Folder.empty()) {
    if (!IsAbsolutePath(Path)) {
      const std::string Found = FindFileCaseInsensitive(Slashed, Folder);
      if (!Found.empty()) return Found;
    }
    const std::string Found = FindFileCaseInsensitive(Name, Folder);
    if (!Found.empty()) return Found;
  }
  return FindFileCaseInsensitive(Name);
}

}  // namespace

namespace {

// Something is there under the name, but no plain file: a device, a folder
// or a pipe, which a read would never finish or could not read.
bool IsOtherThanFile(const std::string& Path) {
  struct stat St;
  if (Path.empty() || ::stat(Path.c_str(), &St) != 0) return false;
  return !S_ISREG(St.st_mode);
}

}  // namespace

bool TcdDXFXref::LoadFromFile(const std::string& Path, const std::string& Folder,
                              const std::vector<std::string>& Chain,
                              const std::shared_ptr<TcdXrefLibrary>& Library, TcdLoadNotes* Notes) {
  FPath = Path;
  FPicture.reset();
  FFailure = nullptr;
  InitEmptyBox(FBox);
  std::string Slashed = Path;
  std::replace(Slashed.begin(), Slashed.end(), '\\', '/');
  FName = ChangeFileExt(ExtractFileName(Slashed), "");
  auto Fail = [this](const char* Kind) {
    FFailure = Kind;
    return false;
  };
  if (Chain.size() > static_cast<size_t>(CADMaxXrefDepth)) return Fail(CADNoteXrefDepth);
  const std::string Found = FindReferencedFile(Path, Folder);
  if (Found.empty())
    return Fail(IsOtherThanFile(Path) || IsOtherThanFile(Slashed) ? CADNoteXrefNotFile : CADNoteMissingXref);
  if (IsOtherThanFile(Found)) return Fail(CADNoteXrefNotFile);
  const std::string Full = ExpandFileName(Found);
  // A file already being loaded further up the chain would load for ever.
  if (std::find(Chain.begin(), Chain.end(), Full) != Chain.end()) return Fail(CADNoteXrefCycle);
  FPath = Found;
  FName = ChangeFileExt(ExtractFileName(Found), "");
  if (Library) {
    if (std::shared_ptr<TcdCADPicture> Loaded = Library->Find(Full)) {
      FPicture = std::move(Loaded);
      return true;
    }
    if (Library->FilesLoaded >= CADMaxXrefFiles) return Fail(CADNoteXrefFiles);
  }
  std::shared_ptr<TcdCADPicture> Picture = CreateCADPicture(LowerCase(ExtractFileExt(Found)));
  if (!Picture) return true;  // found, but of no drawing class: draws nothing
  if (Library) ++Library->FilesLoaded;
  std::vector<std::string> Nested = Chain;
  Nested.push_back(Full);
  try {
    if (TcdDXFConverter* C = Picture->Converter()) {
      C->SetFileChain(Nested);
      C->SetXrefLibrary(Library);
    }
    Picture->SetFixedScaleFlag(true);
    Picture->LoadPictureFile(Full);
    if (TcdDXFConverter* C = Picture->Converter()) Picture->SetCurrentLayout(C->ModelLayout());
    Picture->SetDrawingLoaded(false);
  } catch (const EFOpenError&) {
    return Fail(CADNoteMissingXref);
  } catch (Exception& E) {
    const std::string Referencing = Chain.empty() ? std::string("a drawing") : Chain.back();
    E.SetMessage(Referencing + ": external reference " + Full + ": " + E.Message());
    throw;
  }
  // What the referenced drawing did not take is told with this drawing's
  // notes (once per file: the references that share it add nothing).
  if (Notes)
    if (TcdDXFConverter* C = Picture->Converter()) Notes->Merge(C->LoadNotes(), ExtractFileName(Found));
  if (Library) Library->Keep(Full, Picture);
  FPicture = std::move(Picture);
  return true;
}

void TcdDXFXref::FinishLoading(TcdDXFConverter* Converter) {
  TcdDXFObjectEntity::FinishLoading(Converter);
  if (Converter) FConverter = Converter;
  InitEmptyBox(FBox);
  if (!FPicture || !FConverter) return;
  TcdDXFConverter* Ref = FPicture->Converter();
  if (!Ref) return;
  Ref->SetParentConverter(FConverter);
  if (TcdDXFLayout* Model = Ref->ModelLayout()) Model->GetEntityBox(FBox);
  Ref->SetLTScale(FConverter->LTScale());
  Ref->SetNumberOfSplineParts(FConverter->NumberOfSplineParts());
  Ref->SetNumberOfCircleParts(FConverter->NumberOfCircleParts());
}

bool TcdDXFXref::IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                   const TcdCompositeCallback& OnComposite) {
  if (!FPicture || !Converter) return false;
  TcdDXFConverter* Ref = FPicture->Converter();
  if (!Ref) return false;
  // A reference on a layer that is switched off is not drawn either.
  if (!TcdDXFObjectEntity::IterateForDrawing(Converter, OnSimple, OnComposite)) return false;
  TCADDrawParams* Params = Converter->DrawParams();
  TcdDXFLayout* Model = Ref->ModelLayout();
  TcdDXFBlock* Block = Model ? Model->BlockIfAny() : nullptr;
  if (Params && Block && Converter->NestingDepth() < CADMaxBlockNesting) {
    const TCADDrawParams Saved = *Params;
    const Byte SavedIndex = Ref->CurrentLayoutIndex();
    const TCADBox3D SavedBox = Ref->ViewBox();
    const bool SavedClipping = Ref->ViewClipping();
    const Byte SavedExpansion = Ref->InsertExpansionFlag();
    // A drawing shared by several references hangs below this one while
    // it is drawn here.
    TcdDXFConverter* const SavedParent = Ref->ParentConverter();
    if (FConverter) Ref->SetParentConverter(FConverter);
    ++Converter->NestingDepth();
    TScopeGuard Restore([&] {
      --Converter->NestingDepth();
      Ref->SetParentConverter(SavedParent);
      *Params = Saved;
      Ref->SetCurrentLayoutIndex(SavedIndex);
      Ref->SetViewBox(SavedBox);
      Ref->SetViewClipping(SavedClipping);
      Ref->SetInsertExpansionFlag(SavedExpansion);
    });
    Ref->SetCurrentLayoutIndex(0);
    Ref->SetViewBox(Converter->ViewBox());
    Ref->SetViewClipping(Converter->ViewClipping());
    Ref->SetInsertExpansionFlag(Converter->InsertExpansionFlag());
    Params->ColorCode = CADColorByLayer;
    Params->ScaleX = Params->ScaleY = 0;
    Block->IterateChildrenForDrawing(Converter, OnSimple, OnComposite);
  }
  if (OnComposite) OnComposite(this);
  return true;
}
