// Attribute definitions and attributes: single-line texts with a tag. A
// block reference draws its attributes and marks the definitions whose tag
// they answer, so that those are not drawn once more with their default
// value (the mark lasts for that one visit of the reference).
#include "cad/model/annotations/DXFAnnotations.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"

TcdDXFAttdef::TcdDXFAttdef() = default;

TcdDXFAttdef::~TcdDXFAttdef() { FTagText.reset(); }

void TcdDXFAttdef::SetTag(const std::string& Value) {
  FTag = Value;
  FTagText.reset();
}

bool TcdDXFAttdef::AttributePoint1(TCADPoint3D& Point) const {
  Point = Point1();
  return Point1Set();
}

std::unique_ptr<TcdDXFEntity> TcdDXFAttdef::CloneAttribute() const {
  std::unique_ptr<TcdDXFAttdef> Copy = NewOfClass();
  Copy->AssignEntity(*this);
  return Copy;
}

void TcdDXFAttdef::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFText::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFAttdef*>(&Source);
  if (!S || S == this) return;
  FTag = S->FTag;
  Flags = S->Flags;
  FSuppressOnce = false;
  FTagText.reset();
}

std::string TcdDXFAttdef::GetEntityName() const {
  std::string Name = TcdDXFText::GetEntityName();
  const size_t Blank = Name.find(' ');
  if (Blank == std::string::npos) return Name + " " + FTag + " = ";
  Name.insert(Blank + 1, FTag + " = ");
  return Name;
}

void TcdDXFAttdef::MakeTagText() {
  TcdDXFConverter* C = GetOwnerConverter();
  if (!C) return;
  auto T = std::make_unique<TcdDXFText>();
  if (C->OnEntityCreated) C->OnEntityCreated(T.get());
  // The definition's look and place; the tag as it stands (no letter codes).
  T->TcdDXFText::AssignEntity(*this);
  T->FTextString = FTag;
  T->FinishLoading(C);
  FTagText = std::move(T);
}

bool TcdDXFAttdef::IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                     const TcdCompositeCallback& OnComposite) {
  if (GetEntityKind() == CADKindAttdef) {
    const TCADDrawParams* Params = Converter ? Converter->DrawParams() : nullptr;
    const bool InInsert = Params && Params->Insert;
    // A definition without flags is only a placeholder in a reference.
    if (InInsert && Flags == 0) return false;
    // An attribute of this reference drew the tag's value already.
    if (FSuppressOnce) {
      FSuppressOnce = false;
      return false;
    }
    if (!InInsert) {
      // Outside any reference the definition shows its tag.
      if (!FTagText) MakeTagText();
      return FTagText ? FTagText->IterateForDrawing(Converter, OnSimple, OnComposite) : false;
    }
  }
  if (Flags & InvisibleFlag) return false;
  return TcdDXFText::IterateForDrawing(Converter, OnSimple, OnComposite);
}
