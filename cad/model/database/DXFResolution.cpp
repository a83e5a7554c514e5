// Colour, layer and line weight of an entity as drawn inside a chain of
// block references (the innermost reference first, each knowing the one that
// encloses it while it is visited).
#include "cad/model/database/DXFConverter.h"

namespace {

bool IsLayerZero(const TcdDXFLayer* Layer) { return Layer && Layer->Name() == "0"; }

// Colour codes that the chain cannot resolve become the foreground colour.
Integer ColourOf(Integer Code) { return Code < 0 ? CADColorForeground : Code; }

// The chain outwards from Insert, bounded like the nesting of visits.
template <class F>
void WalkInserts(const TcdDXFInsert* Insert, F Step) {
  for (Integer N = 0; Insert && N <= CADMaxBlockNesting; ++N, Insert = Insert->OwnerInsert())
    if (!Step(Insert)) return;
}

}  // namespace

Integer EffectiveEntityColor(const TcdDXFEntity* Entity, const TcdDXFInsert* Insert) {
  if (!Entity) return CADColorForeground;
  Integer C = ColourOf(Entity->GetColorCode());
  const TcdDXFLayer* Layer = Entity->GetEntityLayer();
  if (!Layer) return C;
  auto Unresolved = [&C] { return C == CADColorByLayer || C == CADColorByBlock; };
  if (C == CADColorByLayer && !IsLayerZero(Layer)) C = ColourOf(Layer->GetColorCode());
  if (Unresolved()) {
    if (!Insert || (C == CADColorByLayer && !IsLayerZero(Layer))) {
      if (C == CADColorByLayer) C = ColourOf(Layer->GetColorCode());
    } else {
      WalkInserts(Insert, [&](const TcdDXFInsert* I) {
        if (C == CADColorByBlock) C = ColourOf(I->GetColorCode());
        if (C == CADColorByLayer) {
          const TcdDXFLayer* L = I->GetEntityLayer();
          if (L && !IsLayerZero(L)) C = ColourOf(L->GetColorCode());
        }
        return Unresolved();
      });
    }
  }
  if (C == CADColorByLayer) C = ColourOf(Layer->GetColorCode());
  return Unresolved() ? CADColorForeground : C;
}

TcdDXFLayer* EffectiveEntityLayer(const TcdDXFEntity* Entity, const TcdDXFInsert* Insert) {
  if (!Entity) return nullptr;
  TcdDXFLayer* Layer = Entity->GetEntityLayer();
  if (!Insert) return Layer;
  if (!Layer || IsLayerZero(Layer) || Insert->IsDimensionInsert()) return Insert->EffectiveLayer();
  return Layer;
}

Double EffectiveEntityLineWeight(const TcdDXFEntity* Entity, const TcdDXFInsert* Insert) {
  if (!Entity) return 0.0;
  Double W = Entity->GetLineWeight();
  if (W >= 0) return W;
  if (W < CADLineWeightByBlock) W = 0.0;
  const TcdDXFLayer* Layer = Entity->GetEntityLayer();
  if (!Layer) return W < 0 ? 0.0 : W;
  if (W < 0 && W != CADLineWeightByBlock && W != CADLineWeightDefault) W = CADLineWeightByLayer;
  if (W == CADLineWeightByLayer && !IsLayerZero(Layer)) W = Layer->GetLineWeight();
  const bool Open = W == CADLineWeightByLayer || W == CADLineWeightByBlock;
  if (Open) {
    if (!Insert || (W == CADLineWeightByLayer && !IsLayerZero(Layer))) {
      if (W == CADLineWeightByLayer) W = Layer->GetLineWeight();
    } else {
      WalkInserts(Insert, [&](const TcdDXFInsert* I) {
        if (W == CADLineWeightByBlock) W = I->GetLineWeight();
        if (W == CADLineWeightByLayer) {
          const TcdDXFLayer* L = I->GetEntityLayer();
          if (L && !IsLayerZero(L)) W = L->GetLineWeight();
        }
        return W == CADLineWeightByLayer || W == CADLineWeightByBlock;
      });
    }
  }
  if (W == CADLineWeightByLayer) W = Layer->GetLineWeight();
  // Weights are never negative: what stays unresolved, and any other
  // negative value, is drawn with the default (thinnest) weight.
  return (W < 0 || W != W) ? 0.0 : W;
}
