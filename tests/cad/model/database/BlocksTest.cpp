// Blocks and block references: matrices against python3-ezdxf's
// Insert.matrix44() (tests/data/cad/insert_reference.txt, written once by the
// script beside it), boxes, blocks read after their references, cycles,
// missing blocks, the nested visit and the resolution of colour, layer and
// line weight through chains of references.
#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/entities/DXFCurves.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"
#include "tests/cad/model/database/DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace {

// Each data line holds 25 numbers: 13 inputs that build a block and its insert, then the 12
// expected matrix values, row by row with three to a row. Every line gets a converter of its own,
// so the name "B" can be used again without meeting the block of the line before.
TEST(CADInserts, MatricesMatchTheIndependentReference) {
  std::ifstream File(SURVEY_TEST_DATA "/cad/insert_reference.txt", std::ios::binary);
  std::string Line;
  Integer Count = 0;
  while (std::getline(File, Line)) {
    // Blank lines and lines starting with # are passed over before the count goes up, so remarks
    // can be added to the data without touching the expected 17 below.
    if (Line.empty() || Line[0] == '#') continue;
    std::vector<Double> V;
    for (const std::string& Text : SplitString(Line, " ")) {
      Double X = 0;
      Integer Code = 0;
      ValFloat(Text, X, Code);
      ASSERT_EQ(Code, 0) << Text;
      V.push_back(X);
    }
    // The highest index read below is 13 + 3 * 3 + 2 = 24, so a line of any other length has to
    // end the test before V is indexed.
    ASSERT_EQ(V.size(), 25u);
    TcdDXFConverter C;
    TcdDXFBlock* B = AddBlock(&C, "B", {V[0], V[1], V[2]});
    AddPoint(B, &C, {1, 2, 3});
    // The block is finished before the insert names it, so the insert finds it ready and is placed
    // as soon as it is appended. The matrix is read only after that has been asserted.
    C.FinishEntityLoading(B);
    TcdDXFInsert* I = AddInsert(C.ModelLayout()->Block(), &C, "B", {V[3], V[4], V[5]}, {V[6], V[7], V[8]},
                                static_cast<Single>(V[9]), {V[10], V[11], V[12]});
    ASSERT_TRUE(I->Placed());
    // The expected value for row R and column K sits at 13 + R * 3 + K: row 2, column 1 is V[20].
    // The tolerance is absolute up to a magnitude of 1 and relative above it, so an expected 5000
    // may be off by 5e-6.
    const TCADMatrix4x3& M = I->BlockMatrix();
    // The rotation is kept as a single, as the file's value is: the
    // reference gets the same single.
    for (int R = 0; R < 4; ++R)
      for (int K = 0; K < 3; ++K)
        EXPECT_NEAR(M.M[R][K], V[13 + R * 3 + K], 1e-9 * std::max(1.0, std::fabs(V[13 + R * 3 + K])))
            << "case " << Count << " row " << R << " column " << K;
    ++Count;
  }
  // A data file that cannot be opened gives no lines and so no failing comparison; this count
  // turns that into a failure. A case added to the data needs the number raised here.
  EXPECT_EQ(Count, 17);
}

// The block holds a point at the origin and a definition at (10, 10), so the box's right edge
// tells the two outcomes apart: 10 when the definition counts, 0 when the point alone does.
TEST(CADInserts, BlockBoxesLeaveOutHiddenAttributeDefinitions) {
  // The flags are bits. 2 and 8 let the definition count, 0 does not, and bit 1 wins over bit 2: 3
  // = 1 + 2 stays out although 2 alone is in.
  const struct {
    Byte Flags;
    bool Counts;
  } Cases[] = {{0, false}, {1, false}, {2, true}, {3, false}, {8, true}};
  for (const auto& K : Cases) {
    TcdDXFConverter C;
    TcdDXFBlock* B = AddBlock(&C, "B");
    AddPoint(B, &C, {0, 0, 0});
    auto Def = std::make_unique<TTestAttribute>();
    Def->Definition = true;
    Def->Flags = K.Flags;
    Def->SetBasePoint({10, 10, 0});
    Append(B, std::move(Def), &C);
    C.FinishEntityLoading(B);
    TCADBox3D Box;
    B->GetEntityBox(Box);
    EXPECT_EQ(Box.x2 == 10, K.Counts) << int(K.Flags);
  }
}

// A block of a LINE from (0, 0) to (1, 0) and a point at (100, 100): the
// point counts in the block's box, its insert's and the layout's as it is
// drawn, as a spot or a symbol, and not at all where the drawing hides its
// points (mode 1); the insert was boxed out to the hidden point.
TEST(CADInserts, APointTheDrawingHidesCountsInNoBlockBox) {
  // Right and Top are the far edges expected of all three boxes. With mode 1 only the line is
  // left, so they are 1 and 0; mode 0 adds the bare position; mode 3 adds a symbol reaching 0.7071
  // (half the square root of 2) beyond it.
  const struct {
    Integer Mode;
    Double Right, Top;
  } Cases[] = {{1, 1, 0}, {0, 100, 100}, {3, 100 + 0.7071067811865476, 100 + 0.7071067811865476}};
  for (const auto& K : Cases) {
    SCOPED_TRACE(K.Mode);
    TcdDXFConverter C;
    // The mode is set before anything is built, so the boxes of the block, the insert and the
    // layout are all worked out under it.
    C.SetPDMode(K.Mode);
    TcdDXFBlock* B = AddBlock(&C, "B");
    auto Line = std::make_unique<TcdDXFLine>();
    // One end is set and the other keeps its default at the origin; the expected left edge x1 = 0
    // depends on that.
    Line->SetPoint1({1, 0, 0});
    Append(B, std::move(Line), &C);
    auto Point = std::make_unique<TcdDXFPoint>();
    Point->SetBasePoint({100, 100, 0});
    Append(B, std::move(Point), &C);
    C.FinishEntityLoading(B);
    TcdDXFInsert* I = AddInsert(C.ModelLayout()->Block(), &C, "B");
    C.ModelLayout()->CalcLayoutBox();
    TCADBox3D Boxes[3];
    B->GetEntityBox(Boxes[0]);
    I->GetEntityBox(Boxes[1]);
    C.ModelLayout()->GetEntityBox(Boxes[2]);
    // In these boxes y1 is the upper edge and y2 the lower one, which is why Top is compared with
    // y1 and the baseline 0 with y2.
    for (const TCADBox3D& Box : Boxes) {
      EXPECT_NEAR(Box.x1, 0, 1e-9);
      EXPECT_NEAR(Box.x2, K.Right, 1e-9);
      EXPECT_NEAR(Box.y1, K.Top, 1e-9);
      EXPECT_NEAR(Box.y2, 0, 1e-9);
    }
    // The hull points are a second way to the insert's extent, separate from its stored box, and
    // must leave out the hidden point too. Starting at 0 is enough because the geometry has no
    // negative x.
    Double Farthest = 0;
    I->ForEachHullPoint([&Farthest](const TCADPoint3D& P) { Farthest = std::max(Farthest, P.x); });
    EXPECT_NEAR(Farthest, K.Right, 1e-9);
  }
}

// AppendChildEntity takes the pointer by reference and empties it only when it accepts the child.
// A refused entity therefore stays with the caller, which lets Late be offered to the block first
// and to the insert afterwards.
TEST(CADInserts, ChildrenOfFinishedBlocksAndEndRecordsAreRefused) {
  TcdDXFConverter C;
  TcdDXFBlock* B = AddBlock(&C, "B");
  std::unique_ptr<TcdDXFEntity> End = std::make_unique<TcdDXFSeqend>();
  EXPECT_FALSE(B->AppendChildEntity(End));
  C.FinishEntityLoading(B);
  EXPECT_TRUE(B->Finished());
  std::unique_ptr<TcdDXFEntity> Late = std::make_unique<TTestEntity>();
  EXPECT_FALSE(B->AppendChildEntity(Late));
  EXPECT_NE(Late, nullptr);
  // Refused offers are counted as well: the end record before finishing and the late entity after
  // it make 2, although the block holds no child.
  EXPECT_EQ(B->OfferedChildren(), 2);
  // Inserts take attributes only.
  TcdDXFInsert I;
  EXPECT_FALSE(I.AppendChildEntity(Late));
  std::unique_ptr<TcdDXFEntity> A = std::make_unique<TTestAttribute>();
  EXPECT_TRUE(I.AppendChildEntity(A));
  EXPECT_EQ(I.CountChildEntities(), 1);
}

// While the drawing is being read, an insert whose block is unknown keeps the name and waits. By
// the time its box has been answered, the block is set and both the pending name and the deferred
// converter are cleared, so nothing is left to resolve a second time.
TEST(CADInserts, AnInsertReadBeforeItsBlockPlacesItWhenAskedForItsBox) {
  TcdDXFConverter C;
  C.SetReadingState(true);
  TcdDXFInsert* I = AddInsert(C.ModelLayout()->Block(), &C, "Later", {100, 0, 0});
  EXPECT_EQ(I->Block(), nullptr);
  EXPECT_EQ(I->PendingBlockName(), "Later");
  EXPECT_FALSE(I->Placed());
  // The block is spelled differently from the reference on purpose: the match ignores letter case,
  // and the insert's entity name at the end shows the block's own spelling.
  TcdDXFBlock* B = AddBlock(&C, "LATER");
  AddPoint(B, &C, {1, 1, 0});
  AddPoint(B, &C, {2, 3, 0});
  C.FinishEntityLoading(B);
  C.SetReadingState(false);
  TCADBox3D Box;
  I->GetEntityBox(Box);
  EXPECT_EQ(I->Block(), B);
  EXPECT_TRUE(I->PendingBlockName().empty());
  EXPECT_EQ(I->DeferredConverter(), nullptr);
  // The points (1, 1) and (2, 3) move by 100 in x. The box lists x1, y1, z1, x2, y2, z2 with the
  // upper y first, hence 101, 3, 0, 102, 1, 0.
  EXPECT_EQ(Box, (TCADBox3D{101, 3, 0, 102, 1, 0}));
  EXPECT_EQ(I->GetEntityLayer(), C.LayerByName("0"));
  EXPECT_EQ(I->GetEntityName(), "INSERT LATER");
}

// Attributes are stored in the insert's surroundings, not in block coordinates, so a change of the
// insert's position or angle has to be applied to them as well. No block or converter is needed
// for that.
TEST(CADInserts, TurningAndMovingCarriesTheAttributes) {
  TcdDXFInsert I;
  I.SetBasePoint({5, 5, 0});
  auto A = std::make_unique<TTestAttribute>();
  A->SetBasePoint({6, 5, 2});
  A->HasPoint1 = true;
  A->Point1 = {7, 5, 0};
  TTestAttribute* Raw = Append(&I, std::move(A));
  // Turning by 90 about (5, 5) takes the offset (1, 0) to (0, 1), so the base point lands on (5,
  // 6) and Point1, two units out, on (5, 7). The height 2 is left alone.
  I.SetInsertRotation(90);
  EXPECT_NEAR(Raw->BasePoint().x, 5, 1e-12);
  EXPECT_NEAR(Raw->BasePoint().y, 6, 1e-12);
  EXPECT_EQ(Raw->BasePoint().z, 2);
  EXPECT_NEAR(Raw->Point1.y, 7, 1e-12);
  EXPECT_EQ(Raw->Rotation, 90);
  // The positions turn by the difference, 120 - 90 = 30 degrees, while the attribute's own angle
  // is set to 120. The offset (0, 1) becomes (-0.5, 0.866), and moving the insert to the origin
  // then leaves x at -0.5, as checked below.
  I.SetInsertRotation(120);
  EXPECT_EQ(Raw->Rotation, 120);  // absolute, not added
  I.SetBasePoint({0, 0, 0});
  EXPECT_NEAR(Raw->BasePoint().x, 5 - 5 - std::sin(DegreesToRadians(30.0)), 1e-12);
}

// Reading order: the block is appended to BLOCKS, its children follow, and
// every entity is finished as it is appended.
TEST(CADInserts, BlocksInsertingThemselvesNeitherHangNorCrash) {
  {
    TcdDXFConverter C;
    TcdDXFBlock* A = AddBlock(&C, "A");
    AddPoint(A, &C, {1, 0, 0});
    // The insert goes in while its block is still open. Finishing the block completes it and
    // leaves this reference unplaced, which cuts the cycle at its first step.
    TcdDXFInsert* Self = AddInsert(A, &C, "A", {5, 0, 0});
    C.FinishEntityLoading(A);
    EXPECT_TRUE(A->Finished());
    EXPECT_FALSE(Self->Placed());
    TcdDXFInsert* Top = AddInsert(C.ModelLayout()->Block(), &C, "A", {10, 0, 0});
    EXPECT_TRUE(Top->Placed());
    TCADBox3D Box;
    Top->GetEntityBox(Box);
    EXPECT_EQ(Box.x1, 11);
    ASSERT_NE(C.LoadNotes().Find(CADNoteBlockCycle), nullptr);
    EXPECT_EQ(C.LoadNotes().Find(CADNoteBlockCycle)->FirstName, "A");
    TCADDrawParams P;
    P.Matrix = IdentityMatrix4x3();
    Integer Visits = 0;
    // From the 1000th visit on the callback answers false, which declines an insert's contents.
    // Runaway nesting would so end in a wrong count instead of a hang.
    C.IterateEntities(&P, [&](TcdDXFEntity*) { return ++Visits < 1000; }, nullptr);
    EXPECT_EQ(Visits, 3);  // Top, the point, the cut self-insert
  }
  {
    // A -> B -> A, read in that order, each referring ahead.
    TcdDXFConverter C;
    C.SetReadingState(true);
    TcdDXFBlock* A = AddBlock(&C, "A");
    AddInsert(A, &C, "B");
    AddPoint(A, &C, {1, 0, 0});
    C.FinishEntityLoading(A);
    // The block stays unfinished because its insert still waits for "B", which has not been read
    // yet. PrepareViewAndLayouts settles both blocks once reading has ended.
    EXPECT_FALSE(A->Finished());
    TcdDXFBlock* B = AddBlock(&C, "B");
    AddInsert(B, &C, "A");
    AddPoint(B, &C, {2, 0, 0});
    C.FinishEntityLoading(B);
    TcdDXFInsert* Top = AddInsert(C.ModelLayout()->Block(), &C, "A");
    C.SetReadingState(false);
    C.PrepareViewAndLayouts();
    TCADBox3D Box;
    Top->GetEntityBox(Box);
    EXPECT_FALSE(IsEmptyBox(Box));
    TCADDrawParams P;
    P.Matrix = IdentityMatrix4x3();
    std::vector<std::string> Seen;
    C.IterateEntities(&P, [&](TcdDXFEntity* E) {
      Seen.push_back(E->GetEntityName());
      return Seen.size() < 1000;
    }, nullptr);
    // Which of the two references gets cut is left open: the box must not be empty, the visits
    // must stay few and the cycle must be noted.
    EXPECT_LT(Seen.size(), 10u);
    EXPECT_NE(C.LoadNotes().Find(CADNoteBlockCycle), nullptr);
  }
}

// A block stays unfinished while an insert inside it waits, and an insert of that block waits with
// it. Once reading is over the missing name is given up, and both the parent and its reference are
// completed without it.
TEST(CADInserts, MissingNestedBlocksAreFinalOnceTheDrawingIsRead) {
  TcdDXFConverter C;
  C.SetReadingState(true);
  TcdDXFBlock* Parent = AddBlock(&C, "Parent");
  AddPoint(Parent, &C, {1, 1, 0});
  TcdDXFInsert* Lost = AddInsert(Parent, &C, "Nowhere");
  // This point follows the lost insert, so the box shows that loading goes on past it: 3 + 10 = 13
  // is the far edge in x and y.
  AddPoint(Parent, &C, {3, 3, 0});
  C.FinishEntityLoading(Parent);
  EXPECT_FALSE(Parent->Finished());
  TcdDXFInsert* Top = AddInsert(C.ModelLayout()->Block(), &C, "Parent", {10, 10, 0});
  EXPECT_FALSE(Top->Placed());
  C.SetReadingState(false);
  C.PrepareViewAndLayouts();
  EXPECT_TRUE(Parent->Finished());
  EXPECT_TRUE(Top->Placed());
  EXPECT_FALSE(Lost->Placed());
  EXPECT_EQ(Lost->DeferredConverter(), nullptr);
  TCADBox3D Box;
  Top->GetEntityBox(Box);
  EXPECT_EQ(Box, (TCADBox3D{11, 13, 0, 13, 11, 0}));
  const TcdLoadNote* N = C.LoadNotes().Find(CADNoteMissingBlock);
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->Count, 1);
  EXPECT_EQ(N->FirstName, "Nowhere");
}

TEST(CADInserts, DeepNestingStops) {
  TcdDXFConverter C;
  // Block Bn inserts B(n+1), read before it: finishing the top one resolves
  // the whole chain at once.
  C.SetReadingState(true);
  // The depth has to stay well above the nesting limit for the last check to mean anything:
  // expanded in full, the chain takes 1 insert, 200 points and 199 nested inserts, 400 visits in
  // all.
  const Integer Depth = 200;
  for (Integer N = 0; N < Depth; ++N) {
    TcdDXFBlock* B = AddBlock(&C, "B" + IntToStr(N));
    AddPoint(B, &C, {1, 0, 0});
    if (N + 1 < Depth) AddInsert(B, &C, "B" + IntToStr(N + 1), {1, 0, 0});
    C.FinishEntityLoading(B);
  }
  C.SetReadingState(false);
  TcdDXFInsert* Top = AddInsert(C.ModelLayout()->Block(), &C, "B0");
  TCADBox3D Box;
  Top->GetEntityBox(Box);
  EXPECT_TRUE(Top->Placed());
  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  Integer Visits = 0;
  C.IterateEntities(&P, [&](TcdDXFEntity*) { return ++Visits < 100000; }, nullptr);
  // A level brings at most two visits, its point and its insert; the 2 added to the limit leaves
  // room at the ends of the chain.
  EXPECT_LE(Visits, 2 * (CADMaxBlockNesting + 2));
}

// Nested visits: order, the state inside, and the state restored after.
TEST(CADInserts, VisitsNestAndRestoreTheirStateAlsoWhenACallbackThrows) {
  TcdDXFConverter C;
  TcdDXFBlock* Inner = AddBlock(&C, "Inner");
  TTestEntity* Leaf = AddPoint(Inner, &C, {1, 0, 0}, 0x30);
  C.FinishEntityLoading(Inner);
  TcdDXFBlock* Outer = AddBlock(&C, "Outer");
  TcdDXFInsert* Mid = AddInsert(Outer, &C, "Inner", {0, 10, 0});
  Mid->SetEntityHandle(0x20);
  Mid->SetColorCode(0x0000FF);
  AddPoint(Outer, &C, {0, 0, 0}, 0x21);
  C.FinishEntityLoading(Outer);
  TcdDXFInsert* Top = AddInsert(C.ModelLayout()->Block(), &C, "Outer", {100, 0, 0}, {2, 2, 2});
  Top->SetEntityHandle(0x10);
  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  std::vector<std::string> Order;
  TCADPoint3D LeafAt;
  Integer LeafColour = 0;
  // P is changed during the walk and put back afterwards, so the leaf's matrix, colour and insert
  // have to be read inside the callback. The link from Mid to its outer insert is checked there
  // for the same reason.
  C.IterateEntities(&P,
                    [&](TcdDXFEntity* E) {
                      Order.push_back("s" + IntToHex(E->GetEntityHandle(), 2));
                      if (E == Leaf) {
                        LeafAt = TransformPoint3D(Leaf->BasePoint(), P.Matrix);
                        LeafColour = P.ColorCode;
                        EXPECT_EQ(P.Insert, Mid);
                        EXPECT_EQ(Mid->OwnerInsert(), Top);
                      }
                      return true;
                    },
                    [&](TcdDXFEntity* E) { Order.push_back("c" + IntToHex(E->GetEntityHandle(), 2)); });
  // "s" marks the first callback and "c" the second, which comes for inserts alone, after their
  // contents. Mid closes (c20) before the next child of Outer (s21) begins, and Top closes last.
  EXPECT_EQ(Order, (std::vector<std::string>{"s10", "s20", "s30", "c20", "s21", "c10"}));
  // The leaf at (1, 0) moves by Mid to (1, 10), is doubled by Top to (2, 20) and then shifted by
  // 100 in x: (102, 20).
  EXPECT_EQ(LeafAt, (TCADPoint3D{102, 20, 0}));
  EXPECT_EQ(LeafColour, 0x0000FF);
  EXPECT_EQ(P.Insert, nullptr);
  EXPECT_EQ(P.Matrix, IdentityMatrix4x3());

  // A callback that throws deep inside: everything is restored on the way out.
  EXPECT_THROW(C.IterateEntities(&P, [&](TcdDXFEntity* E) -> bool {
    if (E == Leaf) throw std::runtime_error("painter failed");
    return true;
  }, nullptr), std::runtime_error);
  EXPECT_EQ(P.Insert, nullptr);
  EXPECT_EQ(P.Matrix, IdentityMatrix4x3());
  EXPECT_EQ(C.NestingDepth(), 0);
  EXPECT_FALSE(Inner->Visiting());
  EXPECT_FALSE(Outer->Visiting());
  EXPECT_EQ(C.ParentMatrix(), IdentityMatrix4x3());

  // Declining an insert stops at it; the expansion flag skips the question.
  Order.clear();
  C.IterateEntities(&P, [&](TcdDXFEntity* E) {
    Order.push_back("s" + IntToHex(E->GetEntityHandle(), 2));
    return E != Top;
  }, nullptr);
  EXPECT_EQ(Order, (std::vector<std::string>{"s10"}));
  Order.clear();
  C.SetInsertExpansionFlag(1);
  C.IterateEntities(&P, [&](TcdDXFEntity* E) {
    Order.push_back("s" + IntToHex(E->GetEntityHandle(), 2));
    return true;
  }, nullptr);
  // With the flag set, neither insert reaches the callback, yet both are entered: the two points
  // come in the nested order, Inner's before the one that follows Mid.
  EXPECT_EQ(Order, (std::vector<std::string>{"s30", "s21"}));
}

TEST(CADInserts, AttributesAreVisitedByTheirDefinitions) {
  TcdDXFConverter C;
  TcdDXFBlock* B = AddBlock(&C, "B");
  AddPoint(B, &C, {});
  for (const auto& [Tag, Flags] : {std::pair<const char*, Byte>{"KEEP", 0}, {"CONST", 2}}) {
    auto Def = std::make_unique<TTestAttribute>();
    Def->Definition = true;
    Def->Tag = Tag;
    Def->Flags = Flags;
    Append(B, std::move(Def), &C);
  }
  C.FinishEntityLoading(B);
  auto I = std::make_unique<TcdDXFInsert>();
  I->SetBlock(B);
  std::vector<TTestAttribute*> Attributes;
  // Where a definition has the same tag, its flags decide: KEEP is visited in spite of its own 1.
  // Without a definition the attribute's flags count, so FREE is visited and HIDDEN is not.
  // Handles are given as 1 to 4 in this order.
  for (const auto& [Tag, Flags] : {std::pair<const char*, Byte>{"KEEP", 1}, {"CONST", 0}, {"FREE", 0},
                                   {"HIDDEN", 1}}) {
    auto A = std::make_unique<TTestAttribute>();
    A->Tag = Tag;
    A->Flags = Flags;
    A->SetEntityHandle(static_cast<Integer>(Attributes.size()) + 1);
    Attributes.push_back(Append(I.get(), std::move(A)));
  }
  TcdDXFInsert* Raw = Append(C.ModelLayout()->Block(), std::move(I), &C);
  ASSERT_NE(Raw, nullptr);
  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  std::vector<Integer> Visited;
  auto* Keep = static_cast<TTestAttribute*>(B->Children()[1].get());
  auto* Constant = static_cast<TTestAttribute*>(B->Children()[2].get());
  // The start values are the opposite of what is expected, so a visit that never reached the
  // definitions would fail both checks.
  bool KeepMarked = false, ConstantMarked = true;
  C.IterateEntities(&P, [&](TcdDXFEntity* E) {
    if (E->IsAttribute()) Visited.push_back(E->GetEntityHandle());
    if (E == Keep) KeepMarked = Keep->Suppressed;
    if (E == Constant) ConstantMarked = Constant->Suppressed;
    return true;
  }, nullptr);
  EXPECT_EQ(Visited, (std::vector<Integer>{1, 2, 3}));
  // The answered definition is marked while the block is drawn, a constant
  // one never; the mark does not outlast the visit.
  EXPECT_TRUE(KeepMarked);
  EXPECT_FALSE(ConstantMarked);
  EXPECT_FALSE(Keep->Suppressed);
}

// Colour, layer and weight of an entity inside a chain of two inserts
// (outer Top, inner Mid), as the picture resolves them while drawing.
TEST(CADInserts, ResolutionThroughInsertChains) {
  TcdDXFConverter C;
  TcdDXFLayer* Zero = C.LayerByName("0");
  Zero->SetColorCode(0x000001);
  Zero->SetLineWeight(0.01);
  TcdDXFLayer* Red = C.LayerByName("Red");
  Red->SetColorCode(0x0000FF);
  Red->SetLineWeight(0.5);
  TcdDXFLayer* Green = C.LayerByName("Green");
  Green->SetColorCode(0x00FF00);
  Green->SetLineWeight(0.7);
  TcdDXFLayer* Grey = C.LayerByName("Grey");
  Grey->SetColorCode(0x808080);
  Grey->SetLineWeight(CADLineWeightDefault);

  const Integer ByLayer = CADColorByLayer, ByBlock = CADColorByBlock, Fg = CADColorForeground;
  // The columns run from the inside out: the entity, the inner insert, the outer insert, and last
  // the expected colour, layer and weight. For weights, -1 stands for by layer and -2 for by
  // block.
  struct TCase {
    const char* What;
    TcdDXFLayer* EntityLayer;
    Integer EntityColour;
    Double EntityWeight;
    TcdDXFLayer* MidLayer;
    Integer MidColour;
    Double MidWeight;
    TcdDXFLayer* TopLayer;
    Integer TopColour;
    Double TopWeight;
    Integer Colour;
    TcdDXFLayer* Layer;
    Double Weight;
  };
  // The three values resolve separately. In "by block, inner by layer" the colour and weight go to
  // Mid and from there to its layer Green, giving 0x00FF00 and 0.7, while the layer stays the
  // entity's own Red. Insert colours such as 5 and 6 would show up in the result if an insert were
  // asked wrongly.
  const TCase Cases[] = {
      {"by layer, own layer", Red, ByLayer, -1, Green, 5, -1, Grey, 6, -1, 0x0000FF, Red, 0.5},
      {"by layer on 0: the inner insert's layer", Zero, ByLayer, -1, Green, 5, -1, Grey, 6, -1, 0x00FF00, Green, 0.7},
      {"by layer on 0, inner on 0: the outer insert's layer", Zero, ByLayer, -1, Zero, 5, -1, Grey, 6, -2,
       0x808080, Grey, 0},
      {"by block: the inner insert's colour and weight", Red, ByBlock, -2, Green, 0x123456, 0.3, Grey, 6, 0.9,
       0x123456, Red, 0.3},
      {"by block twice: the outer insert's", Red, ByBlock, -2, Green, ByBlock, -2, Grey, 0x654321, 0.9, 0x654321,
       Red, 0.9},
      {"by block, inner by layer", Red, ByBlock, -2, Green, ByLayer, -1, Grey, 6, 0.9, 0x00FF00, Red, 0.7},
      {"by block to the top, nothing left", Red, ByBlock, -2, Green, ByBlock, -2, Grey, ByBlock, -2, Fg, Red, 0},
      {"negative colour of the entity", Red, -5, -3, Green, 5, -1, Grey, 6, -1, Fg, Red, 0},
      {"negative colour of an insert", Red, ByBlock, -2, Green, -4, -7, Grey, 6, -1, Fg, Red, 0},
      {"inserts without layers are skipped", Zero, ByLayer, -1, nullptr, ByLayer, -1, Red, 6, -1, 0x0000FF, Red,
       0.5},
      {"plain colour and weight", Red, 0x111111, 0.25, Green, 5, -1, Grey, 6, -1, 0x111111, Red, 0.25},
      {"odd negative weight is by layer", Green, ByLayer, -1.5, Red, 5, -1, Grey, 6, -1, 0x00FF00, Green, 0.7},
  };
  for (const TCase& K : Cases) {
    TcdDXFConverter* Conv = &C;
    // The converter's layer "0" would be given to inserts without a layer:
    // those cases keep theirs empty by building the chain by hand.
    TTestEntity E;
    E.SetEntityLayer(K.EntityLayer);
    E.Color = K.EntityColour;
    E.Weight = K.EntityWeight;
    TcdDXFInsert Top, Mid;
    Top.SetEntityLayer(K.TopLayer);
    Top.SetColorCode(K.TopColour);
    Top.SetLineWeight(K.TopWeight);
    Mid.SetEntityLayer(K.MidLayer);
    Mid.SetColorCode(K.MidColour);
    Mid.SetLineWeight(K.MidWeight);
    // This sets by hand the link that a visit sets while it is inside nested inserts; the
    // resolution follows it from Mid to Top.
    Mid.SetOwnerInsert(&Top);
    (void)Conv;
    EXPECT_EQ(EffectiveEntityColor(&E, &Mid), K.Colour) << K.What;
    EXPECT_EQ(EffectiveEntityLayer(&E, &Mid), K.Layer) << K.What;
    EXPECT_EQ(EffectiveEntityLineWeight(&E, &Mid), K.Weight) << K.What;
  }
  // Without an insert, and without a layer.
  TTestEntity Loose;
  Loose.Color = ByBlock;
  Loose.Weight = -2;
  // With neither insert nor layer the by-block code comes back as it is. Once a layer is set, the
  // same code ends at the foreground colour instead.
  EXPECT_EQ(EffectiveEntityColor(&Loose, nullptr), ByBlock);
  EXPECT_EQ(EffectiveEntityLineWeight(&Loose, nullptr), 0.0);
  Loose.SetEntityLayer(Red);
  EXPECT_EQ(EffectiveEntityColor(&Loose, nullptr), Fg);
  Loose.Weight = -1;
  EXPECT_EQ(EffectiveEntityLineWeight(&Loose, nullptr), 0.5);
  EXPECT_EQ(EffectiveEntityLayer(&Loose, nullptr), Red);
}

// Values a damaged file may carry: nothing hangs, nothing becomes a NaN box.
TEST(CADInserts, NonFiniteValuesStayHarmless) {
  const Double NaN = std::numeric_limits<Double>::quiet_NaN();
  const Double Huge = std::numeric_limits<Double>::max();
  TcdDXFConverter C;
  TcdDXFBlock* B = AddBlock(&C, "B", {NaN, 0, 0});
  AddPoint(B, &C, {Huge, -Huge, NaN});
  C.FinishEntityLoading(B);
  for (const TCADPoint3D& Scale : {TCADPoint3D{NaN, 1, 1}, TCADPoint3D{Huge, Huge, Huge}, TCADPoint3D{0, 0, 0}}) {
    TcdDXFInsert* I = AddInsert(C.ModelLayout()->Block(), &C, "B", {NaN, Huge, 0}, Scale, 1e30f, {NaN, 0, 0});
    TCADBox3D Box;
    I->GetEntityBox(Box);
  }
  C.PrepareViewAndLayouts();
  C.ApplyDrawOrder();
  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  Integer Visits = 0;
  C.IterateEntities(&P, [&](TcdDXFEntity*) { return ++Visits > 0; }, nullptr);
  // Three inserts and the block's one point under each make 6: neither the NaN scale nor the zero
  // scale keeps an insert from being entered.
  EXPECT_EQ(Visits, 6);
}

}  // namespace
