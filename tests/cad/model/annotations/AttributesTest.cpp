// Attribute definitions and attributes: which values each block reference
// shows, the tag shown by a definition outside any block, and the mark
// that ties one visit of a reference to its definitions.
#include "tests/cad/model/annotations/AnnotationTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

template <class T>
std::unique_ptr<T> Attr(const std::string& Tag, const std::string& Value, Byte Flags, TCADPoint3D At = {}) {
  auto A = std::make_unique<T>();
  A->SetTextString(Value);
  A->SetTag(Tag);
  A->Flags = Flags;
  A->SetBasePoint(At);
  A->SetHeight(1);
  return A;
}

struct TPumpDrawing {
  TcdDXFConverter C;
  TcdDXFBlock* Block = nullptr;
  TcdDXFAttdef* Name = nullptr;   // flags 0: a placeholder only
  TcdDXFAttdef* Speed = nullptr;  // preset: drawn unless answered
  TcdDXFAttdef* Type = nullptr;   // constant: drawn in every reference

  TPumpDrawing() {
    auto B = std::make_unique<TcdDXFBlock>();
    B->SetName("PUMP");
    Block = AppendTo(C.Blocks(), std::move(B));
    auto Line = std::make_unique<TcdDXFLine>();
    Line->SetPoint1({10, 0, 0});
    AppendTo(Block, std::move(Line), &C);
    Name = AppendTo(Block, Attr<TcdDXFAttdef>("NAME", "unnamed", 0, {0, 2, 0}), &C);
    Speed = AppendTo(Block, Attr<TcdDXFAttdef>("SPEED", "0", TcdDXFAttdef::PresetFlag, {0, 4, 0}), &C);
    Type = AppendTo(Block, Attr<TcdDXFAttdef>("TYPE", "centrifugal", TcdDXFAttdef::ConstantFlag, {0, 6, 0}), &C);
    C.FinishEntityLoading(Block);
  }
  // A reference in the readers' order, with attributes (tag, value, flags).
  TcdDXFInsert* Insert(TCADPoint3D At, std::initializer_list<std::tuple<const char*, const char*, Byte>> Values) {
    auto I = std::make_unique<TcdDXFInsert>();
    I->SetBasePoint(At);
    I->SetBlock(I->LookupBlock(&C, "PUMP"));
    for (const auto& [Tag, Value, Flags] : Values) {
      std::unique_ptr<TcdDXFEntity> A = Attr<TcdDXFAttrib>(Tag, Value, Flags, {At.x, At.y + 2, 0});
      C.FinishEntityLoading(A.get());
      EXPECT_TRUE(I->AppendChildEntity(A));
    }
    return AppendTo(C.ModelLayout()->Block(), std::move(I), &C);
  }
};

// The texts a visit draws, per reference: their values in order.
std::map<const TcdDXFInsert*, std::vector<std::string>> TextsDrawn(TcdDXFConverter& C) {
  std::map<const TcdDXFInsert*, std::vector<std::string>> Out;
  for (const TDrawn& D : DrawDrawing(C))
    if (auto* T = dynamic_cast<TcdDXFText*>(D.Entity)) Out[D.Insert].push_back(T->TextString());
  return Out;
}

TEST(CADAttributes, EachReferenceShowsItsOwnValues) {
  TPumpDrawing D;
  TcdDXFInsert* First = D.Insert({0, 0, 0}, {{"NAME", "Pump", 0}, {"SPEED", "1450", 0}, {"TYPE", "other", 0}});
  TcdDXFInsert* Second = D.Insert({100, 0, 0}, {{"NAME", "Valve", 0}});
  auto Drawn = TextsDrawn(D.C);
  // Pump once (its placeholder is not drawn), the answered preset not
  // again, the constant definition with its own value beside the attribute.
  EXPECT_EQ(Drawn[First], (std::vector<std::string>{"Pump", "1450", "other", "centrifugal"}));
  // The other reference: its own name, the preset's default, the constant.
  EXPECT_EQ(Drawn[Second], (std::vector<std::string>{"Valve", "0", "centrifugal"}));
  EXPECT_EQ(Drawn.count(nullptr), 0u);
  for (const TcdDXFAttdef* Def : {D.Name, D.Speed, D.Type}) EXPECT_FALSE(Def->SuppressOnce());
  // The same again: nothing was left over from the first visit.
  EXPECT_EQ(TextsDrawn(D.C), Drawn);
}

TEST(CADAttributes, AVisitThatFailsLeavesNoMarkBehind) {
  TPumpDrawing D;
  TcdDXFInsert* First = D.Insert({0, 0, 0}, {{"SPEED", "1450", 0}});
  TcdDXFInsert* Second = D.Insert({100, 0, 0}, {});
  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  EXPECT_THROW(D.C.IterateEntities(&P, [&](TcdDXFEntity* E) -> bool {
    if (E->IsAttribute()) throw std::runtime_error("painter failed");
    return true;
  }, nullptr), std::runtime_error);
  EXPECT_FALSE(D.Speed->SuppressOnce());
  // The second reference, drawn on its own, shows the preset's default.
  std::vector<std::string> Second2;
  for (const TDrawn& Item : DrawDrawing(D.C))
    if (Item.Insert == Second)
      if (auto* T = dynamic_cast<TcdDXFText*>(Item.Entity)) Second2.push_back(T->TextString());
  EXPECT_EQ(Second2, (std::vector<std::string>{"0", "centrifugal"}));
  (void)First;
}

TEST(CADAttributes, DefinitionsOutsideBlocksShowTheirTag) {
  TcdDXFConverter C;
  // Without a drawing (not finished yet) there is nothing to show.
  TcdDXFAttdef* Loose = AppendTo(C.ModelLayout()->Block(), Attr<TcdDXFAttdef>("NAME", "default", 0));
  EXPECT_TRUE(TextsDrawn(C).empty());
  EXPECT_EQ(Loose->TagText(), nullptr);
  C.FinishEntityLoading(Loose);
  const auto Drawn = DrawDrawing(C);
  ASSERT_EQ(Drawn.size(), 1u);
  ASSERT_NE(Loose->TagText(), nullptr);
  EXPECT_EQ(Drawn[0].Entity, Loose->TagText());
  EXPECT_EQ(Loose->TagText()->TextString(), "NAME");
  EXPECT_EQ(Loose->TagText()->Height(), 1);
  // A tag with letter codes stands as it is.
  Loose->SetTag("%%dT");
  EXPECT_EQ(Loose->TagText(), nullptr);
  DrawDrawing(C);
  ASSERT_NE(Loose->TagText(), nullptr);
  EXPECT_EQ(Loose->TagText()->TextString(), "%%dT");
}

TEST(CADAttributes, InvisibleAttributesAndNames) {
  TPumpDrawing D;
  TcdDXFInsert* Shown = D.Insert({0, 0, 0}, {{"NOTE", "far", 0}});
  TcdDXFInsert* Hidden = D.Insert({0, 0, 0}, {{"NOTE", "far", TcdDXFAttdef::InvisibleFlag}});
  for (TcdDXFInsert* I : {Shown, Hidden}) {
    auto* A = static_cast<TcdDXFAttdef*>(I->ChildEntityAt(0));
    A->SetBasePoint({50, 50, 0});
    D.C.FinishEntityLoading(A);
    D.C.FinishEntityLoading(I);
  }
  TCADBox3D S, H;
  Shown->GetEntityBox(S);
  Hidden->GetEntityBox(H);
  EXPECT_GE(S.y1, 50);
  EXPECT_LT(H.y1, 50);
  auto Drawn = TextsDrawn(D.C);
  EXPECT_EQ(Drawn[Hidden], (std::vector<std::string>{"0", "centrifugal"}));

  auto Def = Attr<TcdDXFAttdef>("NO", "12", 0);
  EXPECT_EQ(Def->GetEntityName(), "ATTDEF NO = 12");
  EXPECT_EQ(Attr<TcdDXFAttrib>("NO", "12", 0)->GetEntityName(), "ATTRIB NO = 12");

  // Copies keep their class; turning a reference turns its attributes.
  TcdDXFInsert Copy;
  Copy.AssignEntity(*Shown);
  ASSERT_EQ(Copy.CountChildEntities(), 1);
  EXPECT_EQ(Copy.ChildEntityAt(0)->GetEntityKind(), CADKindAttrib);
  EXPECT_EQ(static_cast<TcdDXFAttdef*>(Copy.ChildEntityAt(0))->Tag(), "NOTE");
  auto* A = static_cast<TcdDXFAttdef*>(Shown->ChildEntityAt(0));
  A->SetBasePoint({1, 0, 0});
  Shown->SetInsertRotation(90);
  EXPECT_TRUE(Near(A->BasePoint(), {0, 1, 0}, 1e-9));
  EXPECT_EQ(A->Rotation, 90);
  EXPECT_FALSE(A->IsAttributeDefinition());
  EXPECT_TRUE(A->IsAttribute());
  EXPECT_TRUE(D.Name->IsAttributeDefinition());
}

}  // namespace
