// Paper-space viewports: the view placement, numbering and activity, frozen
// layers while the model is shown, and viewports met inside the model.
#include "tests/cad/model/database/DatabaseTestSupport.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/database/DXFViewport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a 40 by 20 frame centred at (100, 50) that looks at model point (5, 5); a view height of
// 10 makes its scale 20 / 10 = 2. The handle is set before the append because the owning block
// numbers viewports by handle. The owner keeps the viewport; the result is a borrowed pointer,
// null if the append is refused.
TcdDXFViewport* AddViewport(TcdDXFEntity* Owner, TcdDXFConverter* C, Integer Handle) {
  auto V = std::make_unique<TcdDXFViewport>();
  V->SetEntityHandle(Handle);
  V->Center = {100, 50, 0};
  V->Width = 40;
  V->Height = 20;
  V->ViewHeight = 10;
  V->ViewCenter = {5, 5, 0};
  return Append(Owner, std::move(V), C);
}

}  // namespace

TEST(CADViewports, PlacementScaleAndBox) {
  TcdDXFViewport V;
  V.Center = {100, 50, 0};
  V.Width = 40;
  V.Height = 20;
  V.ViewHeight = 10;
  // The two shifts add up, so the view centre ends at (5, 5, 0), the point the view matrix must
  // carry to the frame's centre.
  V.ShiftViewCenter({5, 0, 0});
  V.ShiftViewCenter({0, 5, 0});
  V.FinishLoading(nullptr);
  EXPECT_DOUBLE_EQ(V.ScaleFactor(), 2);
  const TCADPoint3D P = TransformPoint3D({5, 5, 0}, V.ViewMatrix());
  EXPECT_NEAR(P.x, 100, 1e-12);
  EXPECT_NEAR(P.y, 50, 1e-12);
  // Half the size either side of the centre: 100 - 20 and 100 + 20. In y the box runs downwards,
  // so y1 is the top, 50 + 10, and y2 the bottom, 50 - 10.
  EXPECT_EQ(V.Box().x1, 80);
  EXPECT_EQ(V.Box().x2, 120);
  EXPECT_EQ(V.Box().y1, 60);
  EXPECT_EQ(V.Box().y2, 40);
  EXPECT_EQ(V.GetEntityName(), "VIEWPORT");

  // With no sizes given, the scale must fall back to 1.
  TcdDXFViewport Z;
  Z.FinishLoading(nullptr);
  EXPECT_DOUBLE_EQ(Z.ScaleFactor(), 1);
}

TEST(CADViewports, NumberingActivityAndFrozenLayers) {
  TcdDXFConverter C;
  TcdDXFLayer* Frozen = C.LayerByName("Wells");
  Frozen->SetEntityHandle(0x51);
  TcdDXFLayer* Other = C.LayerByName("Roads");
  Other->SetEntityHandle(0x52);
  AddPoint(C.ModelLayout()->Block(), &C, {5, 5, 0});
  TcdDXFEntity* Paper = C.LayoutAt(1)->Block();
  // Appended out of handle order on purpose: 0x10 comes second yet must get number 0, the one that
  // is neither active nor has a box.
  TcdDXFViewport* V2 = AddViewport(Paper, &C, 0x30);
  TcdDXFViewport* V0 = AddViewport(Paper, &C, 0x10);
  TcdDXFViewport* V1 = AddViewport(Paper, &C, 0x20);
  // Layers are listed by handle, so this freezes "Wells" in V1 alone.
  V1->FrozenLayers = {0x51};
  EXPECT_EQ(V0->Number, 0);
  EXPECT_FALSE(V0->IsActiveView());
  TCADBox3D Box;
  V0->GetEntityBox(Box);
  EXPECT_TRUE(IsEmptyBox(Box));
  EXPECT_TRUE(V1->IsActiveView());
  EXPECT_TRUE(V2->IsActiveView());

  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  C.SetCurrentLayoutIndex(1);
  Integer ModelVisits = 0, FrozenSeen = 0;
  std::vector<TcdDXFEntity*> Frames;
  C.IterateEntities(
      &P,
      [&](TcdDXFEntity* E) {
        if (E->IsViewport()) {
          Frames.push_back(E);
        } else {
          ++ModelVisits;
          EXPECT_TRUE(C.ViewClipping());
          FrozenSeen += Frozen->FrozenInViewport() ? 1 : 0;
          EXPECT_FALSE(Other->FrozenInViewport());
        }
        return true;
      },
      nullptr);
  // V0 is not visited. The single model point is met once through each of the two active
  // viewports, hence two model visits.
  EXPECT_EQ(Frames.size(), 2u);
  EXPECT_EQ(ModelVisits, 2);
  EXPECT_EQ(FrozenSeen, 1);  // only through V1
  EXPECT_FALSE(Frozen->FrozenInViewport());
  EXPECT_FALSE(C.ViewClipping());

  // A throwing callback: marks, clipping, placement and drawing state are back.
  const TCADMatrix4x3 Parent = C.ParentMatrix();
  // The throw can only come during V1's pass, the one time the layer is marked frozen, so the run
  // is cut off with the viewport state in place.
  EXPECT_THROW(C.IterateEntities(
                   &P,
                   [&](TcdDXFEntity* E) -> bool {
                     if (!E->IsViewport() && Frozen->FrozenInViewport()) throw std::runtime_error("stop");
                     return true;
                   },
                   nullptr),
               std::runtime_error);
  EXPECT_FALSE(Frozen->FrozenInViewport());
  EXPECT_FALSE(C.ViewClipping());
  EXPECT_FALSE(C.InsideViewport);
  EXPECT_EQ(C.ParentMatrix(), Parent);
  EXPECT_EQ(P.Matrix, IdentityMatrix4x3());

  // Off by its flags: not active; with Status 0 only the frame, box the rectangle.
  V2->StatusFlags = CADViewportOffFlag;
  V2->Status = 0;
  EXPECT_FALSE(V2->IsActiveView());
  V2->GetEntityBox(Box);
  // Left edge 100 - 40 / 2; Box still held V0's empty box before this call.
  EXPECT_EQ(Box.x1, 80);
}

TEST(CADViewports, AViewportInTheModelShowsTheModelOnce) {
  TcdDXFConverter C;
  TTestEntity* Dot = AddPoint(C.ModelLayout()->Block(), &C, {5, 5, 0});
  auto V = std::make_unique<TcdDXFViewport>();
  V->Status = 1;
  V->ID = 2;
  V->Number = 1;
  // Taken before the move, since V is null afterwards; the block owns the viewport once the append
  // succeeds.
  TcdDXFViewport* Raw = V.get();
  std::unique_ptr<TcdDXFEntity> E = std::move(V);
  ASSERT_TRUE(C.ModelLayout()->Block()->AppendChildEntity(E));
  Raw->OwnerBlock = nullptr;
  // Set again because appending can renumber the viewport, and number 0 would not be active.
  Raw->Number = 1;
  C.FinishEntityLoading(Raw);
  ASSERT_TRUE(Raw->IsActiveView());
  TCADDrawParams P;
  P.Matrix = IdentityMatrix4x3();
  Integer DotVisits = 0, Frames = 0;
  C.IterateEntities(
      &P,
      [&](TcdDXFEntity* X) {
        if (X == Dot) ++DotVisits;
        if (X == Raw) ++Frames;
        // The limit ends an endless nesting as a wrong count instead of a hang.
        return DotVisits + Frames < 100;
      },
      nullptr);
  EXPECT_EQ(DotVisits, 2);  // directly, and once through the viewport
  EXPECT_EQ(Frames, 2);     // the viewport met inside draws its frame only
  EXPECT_FALSE(C.InsideViewport);
}

TEST(CADViewports, AViewportRefusedByAFinishedBlockIsNotNumbered) {
  // Found by the model fuzz target (fuzz/findings/fuzz_cad_model): the block
  // numbered a viewport before refusing it, and kept the freed one as its
  // first viewport.
  TcdDXFConverter C;
  TcdDXFBlock* B = AddBlock(&C, "Sheet");
  // Finishing the block is what makes it refuse the appends below.
  C.FinishEntityLoading(B);
  auto Refused = std::make_unique<TcdDXFViewport>();
  Refused->SetEntityHandle(5);
  std::unique_ptr<TcdDXFEntity> E = std::move(Refused);
  EXPECT_FALSE(B->AppendChildEntity(E));
  // A refused append leaves ownership with E, so the viewport can still be read here.
  EXPECT_EQ(static_cast<TcdDXFViewport*>(E.get())->Number, -1);
  // Frees the refused viewport before the next append, so a pointer kept by the block would
  // dangle.
  E.reset();
  auto Next = std::make_unique<TcdDXFViewport>();
  // Lower than the first handle, 5, so numbering by handle would have to compare the two.
  Next->SetEntityHandle(3);
  std::unique_ptr<TcdDXFEntity> N = std::move(Next);
  EXPECT_FALSE(B->AppendChildEntity(N));  // under ASan: no use of the freed one
  EXPECT_EQ(B->FirstViewport(), nullptr);
}
