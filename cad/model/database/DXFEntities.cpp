/*
 * Implements what drawing entities share: neutral answers at the root, copying between entities,
 * the finishing of table records, and the containers that own children. A reader moves an entity
 * into a container with AppendChildEntity, which takes the pointer or answers false and leaves it
 * with the caller. FinishLoading then derives values from what was read, so a group needs its
 * children's boxes ready before its own call. Tables add an index of folded names that points at
 * children they own, so the index must be emptied together with the children and rebuilt when the
 * code page changes.
 */
#include "cad/model/database/DXFEntities.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/fonts/SHX.h"
#include "cad/model/fonts/TrueTypeFonts.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void ListIndexError(Integer Index, Integer Count) {
  throw EListError("List index out of bounds (" + IntToStr(Index) + "), " + IntToStr(Count) +
                   " children");
}

// Where the names end that the table index ignores.
bool UnindexedName(const std::string& Name) {
  // The comparison is exact, so a table named "entities" in lower case would be indexed.
  return Name.empty() || Name == "ENTITIES" || Name == "HEADER";
}

}  // namespace

// --- TcdDXFEntity -----------------------------------------------------------------

void TcdDXFEntity::GetEntityBox(TCADBox3D& Box) const { InitEmptyBox(Box); }

TcdDXFEntity* TcdDXFEntity::ChildEntityAt(Integer) const { return nullptr; }

bool TcdDXFEntity::IsDisplayed() const {
  if (const TcdDXFLayer* Layer = GetEntityLayer()) {
    // For a layer, IsDisplayed is overridden to give its on switch, so this call does not go on to
    // a layer of the layer. An entity without a layer depends on its visible flag alone.
    if (Layer->Frozen() || !Layer->IsDisplayed()) return false;
  }
  return GetVisibleFlag();
}

bool TcdDXFEntity::IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                     const TcdCompositeCallback&) {
  if (!IsInsideView(Converter)) return false;
  return OnSimple ? OnSimple(this) : false;
}

bool TcdDXFEntity::AppendChildEntity(std::unique_ptr<TcdDXFEntity>&) { return false; }

std::string TcdDXFEntity::GetEntityName() const {
  std::string Name = UpperCase(ClassName());
  // "TcdDXFLayer" becomes "TCDDXFLAYER" and loses six letters, leaving "LAYER". A class name that
  // does not start with TCD stays whole.
  if (Name.rfind("TCD", 0) == 0) Name.erase(0, std::min<size_t>(6, Name.size()));
  return Name;
}

void ForEachBoxCorner(const TCADBox3D& Box, bool AllCorners, const TcdPointCallback& Callback) {
  // The two opposite corners come first: a caller that asks for two reads
  // the box from them.
  Callback(Box.Corner1());
  Callback(Box.Corner2());
  if (!AllCorners) return;
  // These six mix the two ends of the box; x1 y1 z1 and x2 y2 z2 are left out because the two
  // calls above feed them.
  Callback({Box.x1, Box.y1, Box.z2});
  Callback({Box.x1, Box.y2, Box.z1});
  Callback({Box.x1, Box.y2, Box.z2});
  Callback({Box.x2, Box.y1, Box.z1});
  Callback({Box.x2, Box.y1, Box.z2});
  Callback({Box.x2, Box.y2, Box.z1});
}

bool TcdDXFEntity::ForEachDefiningPoint(bool AllCorners, const TcdPointCallback& Callback) const {
  TCADBox3D B;
  GetEntityBox(B);
  if (IsEmptyBox(B) || !Callback) return false;
  ForEachBoxCorner(B, AllCorners, Callback);
  // False is not a failure here: it tells the caller that the points came from the box and are not
  // the entity's exact ones. An empty box gives the same answer with no point fed.
  return false;
}

void TcdDXFEntity::ForEachHullPoint(const TcdPointCallback& Callback) const {
  TCADBox3D B;
  GetEntityBox(B);
  if (IsEmptyBox(B) || !Callback) return;
  // Eight corners are needed because the points may be turned afterwards. Turn a unit square by 45
  // degrees: the corners (0,0) and (1,1) land at (0,0) and (0,1.41) and show no width, while the
  // other two reach x = -0.71 and 0.71.
  ForEachBoxCorner(B, true, Callback);
}

// --- Stored entities and pens ---------------------------------------------------

void TcdDXFObjectEntity::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFEntity::AssignEntity(Source);
  if (const auto* S = dynamic_cast<const TcdDXFObjectEntity*>(&Source)) {
    FConverter = S->FConverter;
    FLayer = S->GetEntityLayer();
    FSourceStart = S->GetSourceStart();
    FVisible = S->GetVisibleFlag() ? 1 : 0;
    // The copy carries the source's handle, so the two tie in SortByHandle until one is given
    // another.
    FHandle = S->GetEntityHandle();
  }
}

void TcdDXFPenEntity::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFObjectEntity::AssignEntity(Source);
  if (const auto* S = dynamic_cast<const TcdDXFPenEntity*>(&Source)) FPen = S->FPen;
}

std::string TcdDXFPenTableItem::GetEntityName() const {
  return FName.empty() ? TcdDXFEntity::GetEntityName() : FName;
}

void TcdDXFLineType::FinishLoading(TcdDXFConverter*) {
  if (UpperCase(FName) == "CONTINUOUS") FLines.ClearElements();
}

void TcdDXFLayer::FinishLoading(TcdDXFConverter* Converter) {
  // The sign carries the on/off state: -3 gives the colour of index 3 and switches the layer off.
  // Zero and above leave both the colour and FOn as they are.
  if (FPen.Color < 0) {
    // A colour index of minimum size cannot be negated: take it as index 7.
    const Integer Index = FPen.Color == std::numeric_limits<Integer>::min() ? 7 : -FPen.Color;
    FPen.Color = TcdDXFConverter::ColorFromIndex(Index);
    FOn = false;
  }
  if (FHandle == CADNoHandle && Converter) FHandle = Converter->CountInSection(CADSectionLayer);
}

const TcdLines& TcdDXFLayer::Pattern() const {
  // The result is a reference, so a pattern taken from a line type is valid only as long as that
  // line type lives.
  return FLineType ? FLineType->Lines() : CADSolidLines();
}

void TcdDXFStyle::FinishLoading(TcdDXFConverter* Converter) {
  TcdDXFPenTableItem::FinishLoading(Converter);
  if (Converter) FConverter = Converter;
  // The negated test also catches NaN, which fails any comparison; infinity passes it and needs
  // the second test. This runs before the style is registered, because the font list is given the
  // width factor.
  if (!(WidthFactor >= 1e-6f) || !std::isfinite(WidthFactor)) WidthFactor = 1.0f;
  if (Converter && Converter->SHXFonts())
    Converter->SHXFonts()->AddTextStyle(FName, FontFile, BigFontFile, (Flags & 4) ? 1 : 0,
                                        UpsideDown() ? 1 : 0, Backward() ? 1 : 0, ObliqueAngle,
                                        WidthFactor);
  if (FontFaceName.empty()) {
    // A file named with the folders of another machine gives the face of its
    // file name, not of the folder.
    const size_t Slash = FontFile.find_last_of("/\\");
    const std::string File = Slash == std::string::npos ? FontFile : FontFile.substr(Slash + 1);
    const size_t Dot = File.find('.');
    std::string Entry;
    // With FontFile "C:\fonts\arial.ttf", File is "arial.ttf" and its installed entry is looked
    // up; if there is none, the face becomes "arial". "simplex.shx" skips the lookup and gives
    // "simplex".
    if (Dot != std::string::npos && UpperCase(File).find(".TTF") != std::string::npos)
      Entry = FontFaceNameOfFile(File);
    if (!Entry.empty())
      FontFaceName = StripFontStyleSuffix(Entry);
    else
      FontFaceName = Dot == std::string::npos ? File : File.substr(0, Dot);
  }
}

void TcdDXFDimensionStyle::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFPenTableItem::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFDimensionStyle*>(&Source);
  if (!S || S == this) return;
  // The base classes do not copy FName, so it is done here. Entities cannot be assigned as a
  // whole, so a field added to the style needs its own line in this list.
  FName = S->FName;
  ArrowSize = S->ArrowSize;
  ExtLineExtension = S->ExtLineExtension;
  ExtLineOffset = S->ExtLineOffset;
  TextGap = S->TextGap;
  TextHeight = S->TextHeight;
  CenterMarkSize = S->CenterMarkSize;
  LinearFactor = S->LinearFactor;
  Decimals = S->Decimals;
  AngleDecimals = S->AngleDecimals;
  ZeroSuppression = S->ZeroSuppression;
  AngleZeroSuppression = S->AngleZeroSuppression;
  AngleUnits = S->AngleUnits;
  Suffix = S->Suffix;
  TextAbove = S->TextAbove;
  LineInside = S->LineInside;
  TickSize = S->TickSize;
  DecimalSeparator = S->DecimalSeparator;
  TextInsideHorizontal = S->TextInsideHorizontal;
  TextOutsideHorizontal = S->TextOutsideHorizontal;
  SeparateArrows = S->SeparateArrows;
  for (int K = 0; K < 3; ++K) {
    ArrowBlockNames[K] = S->ArrowBlockNames[K];
    ArrowBlockHandles[K] = S->ArrowBlockHandles[K];
  }
}

bool TcdDXFDimensionStyle::SetByGroup(Integer Code, Double Number, const std::string& Text) {
  // NaN and infinity become 0 first, because converting NaN to an integer below would be
  // undefined.
  if (!std::isfinite(Number)) Number = 0;
  // Counts and switches come as small integers; anything else is clamped.
  const Integer Whole = static_cast<Integer>(std::clamp(Number, -1000.0, 1000.0));
  switch (Code) {
    case 3: Suffix = Text; return true;
    case 5:
    case 6:
    case 7:
      // Group 6 fills entry 1. The handle of the same entry is reset, so that the group read last
      // decides the arrowhead.
      ArrowBlockNames[Code - 5] = Text;
      ArrowBlockHandles[Code - 5] = 0;
      return true;
    // Handles are taken from Number, since Whole would cut them to 1000. Group 343 fills entry 1,
    // the same one as name group 6, and clears that name.
    case 342:
    case 343:
    case 344:
      // A handle is a whole number below 2^31; anything else names nothing.
      ArrowBlockHandles[Code - 342] = Number >= 1 && Number < 2147483648.0 ? static_cast<Integer>(Number) : 0;
      ArrowBlockNames[Code - 342].clear();
      return true;
    case 73: TextInsideHorizontal = Whole != 0; return true;
    case 74: TextOutsideHorizontal = Whole != 0; return true;
    case 173: SeparateArrows = Whole != 0; return true;
    case 278:
      // A character code; none, or a control character (DEL among them),
      // keeps the point.
      DecimalSeparator = Whole >= 32 && Whole <= 255 && Whole != 127 ? static_cast<Byte>(Whole) : '.';
      return true;
    // The sign is dropped here and for the text height; the offsets, the gap, the centre mark, the
    // tick size and the factor are stored as given.
    case 41: ArrowSize = std::fabs(Number); return true;
    case 42: ExtLineOffset = Number; return true;
    case 44: ExtLineExtension = Number; return true;
    case 77: TextAbove = Whole; return true;
    case 78: ZeroSuppression = Whole; return true;
    case 79: AngleZeroSuppression = Whole; return true;
    case 140: TextHeight = std::fabs(Number); return true;
    case 141: CenterMarkSize = Number; return true;
    case 142: TickSize = Number; return true;
    case 144: LinearFactor = Number; return true;
    case 147: TextGap = Number; return true;
    case 172: LineInside = Whole != 0; return true;
    case 179: AngleDecimals = Whole; return true;
    case 271: Decimals = Whole; return true;
    case 275: AngleUnits = Whole; return true;
    default: return false;
  }
}

// --- Groups, tables and sections ----------------------------------------------

TcdDXFEntity* TcdDXFGroup::ChildEntityAt(Integer Index) const {
  if (Index < 0 || Index >= CountChildEntities()) ListIndexError(Index, CountChildEntities());
  return FChildren[static_cast<size_t>(Index)].get();
}

void TcdDXFGroup::FinishLoading(TcdDXFConverter*) {
  InitEmptyBox(FBox);
  for (const auto& Child : FChildren) {
    // Just the child's own flag is asked, so a visible child on a frozen or switched-off layer
    // still counts towards the box.
    if (!Child->GetVisibleFlag()) continue;
    TCADBox3D B;
    Child->GetEntityBox(B);
    UnionBox(FBox, B);
  }
}

bool TcdDXFGroup::AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) {
  if (!Entity || Entity->IsSequenceEnd()) return false;
  // The box is not extended here; it stays as it was until FinishLoading runs again.
  FChildren.push_back(std::move(Entity));
  return true;
}

bool TcdDXFGroup::IterateChildrenForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                            const TcdCompositeCallback& OnComposite) {
  // Index access: a callback may not remove children, but the list may grow
  // (a deferred insert resolving itself never appends here).
  // Each child counts towards the visit's bound; past it the visit ends.
  for (size_t I = 0; I < FChildren.size(); ++I) {
    if (Converter && !Converter->CountDrawnEntity()) return false;
    // The child's answer is dropped: a false from OnSimple does not stop its siblings, only the
    // bound above does.
    FChildren[I]->IterateForDrawing(Converter, OnSimple, OnComposite);
  }
  return true;
}

void TcdDXFGroup::SortByHandle() {
  // Sorting moves the owning pointers, not the entities, so the name index and FFirstViewport stay
  // valid.
  std::stable_sort(FChildren.begin(), FChildren.end(), [](const auto& A, const auto& B) {
    return A->GetEntityHandle() < B->GetEntityHandle();
  });
}

void TcdDXFGroup::ClearChildren() {
  FChildren.clear();
  // With the counter back at -1 the next viewport gets number 0 again, and FFirstViewport must not
  // keep pointing at a freed child.
  FViewportCounter = -1;
  FFirstViewport = nullptr;
  InitEmptyBox(FBox);
}

void TcdDXFGroup::NumberViewport(TcdDXFEntity* Viewport) {
  ++FViewportCounter;
  Viewport->SetViewportNumber(FViewportCounter);
  if (!FFirstViewport) {
    FFirstViewport = Viewport;
    return;
  }
  // Viewports with handles 50, 30 and 40, appended in that order, end as 1, 0 and 2: 30 swaps
  // numbers with 50, and 40 keeps its own. Only number 0 follows the handles, which must be set
  // before the append.
  if (Viewport->GetEntityHandle() < FFirstViewport->GetEntityHandle()) {
    const Integer Number = FFirstViewport->ViewportNumber();
    FFirstViewport->SetViewportNumber(Viewport->ViewportNumber());
    Viewport->SetViewportNumber(Number);
    FFirstViewport = Viewport;
  }
}

Integer TcdDXFTable::CodePage() const { return FConverter ? FConverter->CodePage() : 0; }

void TcdDXFTable::SetTableName(const std::string& Value) {
  FTableName = Value;
  FIndexed = !UnindexedName(Value);
  FIndex.clear();
  FIndexPage = CodePage();
  // An existing key is left alone by emplace, so of two children whose names fold alike the
  // earlier one is found.
  if (FIndexed)
    for (const auto& Child : FChildren)
      FIndex.emplace(FoldDrawingName(Child->GetEntityName(), FIndexPage), Child.get());
}

bool TcdDXFTable::AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) {
  if (!Entity || Entity->IsSequenceEnd()) return false;
  if (Entity->IsViewport()) NumberViewport(Entity.get());
  if (FIndexed) {
    // Setting the same name again rebuilds the index for the new code page. The new entity is not
    // yet a child, so it is indexed once, by the next line.
    if (FIndexPage != CodePage()) SetTableName(FTableName);
    // This must come before the move below, which empties Entity. The key is the name at this
    // moment; a later renaming is not seen until the index is rebuilt.
    FIndex.emplace(FoldDrawingName(Entity->GetEntityName(), FIndexPage), Entity.get());
  }
  // A nested table without a converter would fold its names with code page 0, so it takes this
  // table's converter.
  if (auto* Object = dynamic_cast<TcdDXFObjectEntity*>(Entity.get());
      Object && !Object->GetOwnerConverter() && dynamic_cast<TcdDXFTable*>(Object))
    Object->SetConverter(FConverter);
  FChildren.push_back(std::move(Entity));
  return true;
}

std::string TcdDXFTable::GetEntityName() const {
  return FTableName.empty() ? TcdDXFEntity::GetEntityName() : FTableName;
}

TcdDXFEntity* TcdDXFTable::FindByName(const std::string& Name) const {
  const Integer Page = CodePage();
  if (FIndexed) {
    // A lookup may rebuild the index although the method is const, so concurrent lookups in one
    // table are not mere reads.
    if (FIndexPage != Page) const_cast<TcdDXFTable*>(this)->SetTableName(FTableName);
    const auto It = FIndex.find(FoldDrawingName(Name, Page));
    return It == FIndex.end() ? nullptr : It->second;
  }
  // Tables without an index are searched child by child, folding each name, so the cost grows with
  // their length.
  const std::string Key = FoldDrawingName(Name, Page);
  for (const auto& Child : FChildren)
    if (FoldDrawingName(Child->GetEntityName(), Page) == Key) return Child.get();
  return nullptr;
}

void TcdDXFTable::ClearTable() {
  // ClearChildren knows nothing of the index and is not virtual; called alone on a table, it would
  // leave FIndex pointing at freed children.
  ClearChildren();
  FIndex.clear();
}

bool TcdDXFSection::AppendChildEntity(std::unique_ptr<TcdDXFEntity>& Entity) {
  if (auto* Layout = dynamic_cast<TcdDXFLayout*>(Entity.get())) {
    // The refusal comes before the release, so the caller still owns the layout.
    if (!FConverter) return false;
    // Layout and Entity point at the same object; without the release both owners would delete it.
    // The layout goes to the converter and does not become a child of this section.
    Entity.release();
    FConverter->PlaceLayout(std::unique_ptr<TcdDXFLayout>(Layout));
    return true;
  }
  if (auto* Table = dynamic_cast<TcdDXFSortEntsTable*>(Entity.get())) {
    if (!FConverter) return false;
    Entity.release();
    FConverter->PlaceSortEntsTable(std::unique_ptr<TcdDXFSortEntsTable>(Table));
    return true;
  }
  if (auto* Section = dynamic_cast<TcdDXFSection*>(Entity.get()); Section && !Section->FConverter)
    Section->FConverter = FConverter;
  return TcdDXFTable::AppendChildEntity(Entity);
}

// --- Base-point entities --------------------------------------------------------

void TcdDXFCustomVertex::GetEntityBox(TCADBox3D& Box) const {
  InitEmptyBox(Box);
  ExtendBox3D(Box, FBasePoint);
}

void TcdDXFCustomVertex::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFObjectEntity::AssignEntity(Source);
  // The field is written directly, so an override of SetBasePoint, as in TcdDXFInsert, does not
  // run during the copy.
  if (const auto* S = dynamic_cast<const TcdDXFCustomVertex*>(&Source)) FBasePoint = S->FBasePoint;
}
