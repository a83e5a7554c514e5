// The canonical dump that the DXF cross-check with ezdxf compares: drawings
// filled by code, as the reader fills them, written in the form that
// tests/cad/io/ezdxf_dump.py writes for ezdxf's reading.
#include "tests/cad/io/support/DxfDump.h"

#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/text/DXFText.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Ownership moves into a base-class pointer first because AppendChildEntity takes an lvalue of
// that type, so the raw pointer is saved before the move. Finishing comes last and works on what
// is set by then: points, layer, block and vertices belong before this call.
template <class T>
T* Append(TcdDXFEntity* Owner, std::unique_ptr<T> Entity, TcdDXFConverter& C) {
  T* Raw = Entity.get();
  std::unique_ptr<TcdDXFEntity> E = std::move(Entity);
  EXPECT_TRUE(Owner->AppendChildEntity(E));
  C.FinishEntityLoading(Raw);
  return Raw;
}

// The layer is looked up by name through the converter. No test adds layers by hand, yet WALLS
// shows up in the dump's layer list, so the lookup itself brings a new layer into the drawing.
TcdDXFLine* AddLine(TcdDXFEntity* Owner, TcdDXFConverter& C, TCADPoint3D A, TCADPoint3D B, Integer Handle,
                    const std::string& Layer = "0") {
  auto L = std::make_unique<TcdDXFLine>();
  L->SetPoint(A);
  L->SetPoint1(B);
  L->SetEntityHandle(Handle);
  L->SetEntityLayer(C.LayerByName(Layer));
  return Append(Owner, std::move(L), C);
}

// The vertex goes into the polyline without a finishing step of its own; the polyline is finished
// later, when Append hands it to its block. The bulge belongs to the segment that starts at this
// vertex.
TcdDXFVertex* AddVertex(TcdDXFPolyline& P, TCADPoint3D At, Double Bulge = 0) {
  auto V = std::make_unique<TcdDXFVertex>();
  V->SetPoint(At);
  V->SetBulge(Bulge);
  TcdDXFVertex* Raw = V.get();
  std::unique_ptr<TcdDXFEntity> E = std::move(V);
  EXPECT_TRUE(P.AppendChildEntity(E));
  return Raw;
}

// The values of the line "X ..." of a dump.
std::vector<Double> Extents(const std::string& Dump) {
  // The newline in the search ties X to the start of a line. At + 3 then skips the newline, the X
  // and the blank, and the search for the line's end starts at At + 1 so as not to find the same
  // newline again.
  const size_t At = Dump.find("\nX ");
  if (At == std::string::npos) return {};
  const std::string Line = Dump.substr(At + 3, Dump.find('\n', At + 1) - At - 3);
  std::vector<Double> V;
  for (const std::string& Item : SplitString(Line, " ")) {
    Double X = 0;
    // For "X empty" this expectation fails and one value is returned, so a caller's check for six
    // values fails as well.
    EXPECT_TRUE(TryTextToFloat(Item, X)) << Item;
    V.push_back(X);
  }
  return V;
}

TEST(DxfDump, WritesEntitiesCountsLayersAndExtentsInTheCanonicalForm) {
  TcdDXFConverter C;
  // Text and layer names enter the model as bytes of this code page, while the expected dump is
  // UTF-8, so the Cyrillic strings below test the conversion on the way out.
  C.SetCodePage(1251);
  TcdDXFBlock* Mark = nullptr;
  {
    auto B = std::make_unique<TcdDXFBlock>();
    B->SetName("MARK");
    Mark = B.get();
    std::unique_ptr<TcdDXFEntity> E = std::move(B);
    ASSERT_TRUE(C.Blocks()->AppendChildEntity(E));
  }
  // This line lives in the block, not in the model. Handle 20 therefore has no E line in the dump,
  // and the count of LINE stays 2 rather than 3.
  AddLine(Mark, C, {-1, 0, 0}, {1, 0, 0}, 0x20);
  C.FinishEntityLoading(Mark);
  TcdDXFBlock* Model = C.ModelLayout()->Block();
  AddLine(Model, C, {0, 0, 0}, {10.5, 3.25, 0}, 0x2A, "WALLS");
  // These numbers test the number format: 0.1 takes 17 significant digits, -0.0 loses its sign,
  // and 1e-20 keeps its exponent instead of becoming 0. The z of -3 also sets the lower end of the
  // extents.
  AddLine(Model, C, {0.1, -0.0, 0}, {0.2, 1e-20, -3}, 0x2B);
  auto Text = std::make_unique<TcdDXFText>();
  Text->SetTextString(Utf8ToCodePage("Привет", 1251));
  Text->SetBasePoint({100, 200, 0});  // far outside: texts are no part of the extents
  Text->SetHeight(2.5);
  Text->SetEntityHandle(0x2C);
  Text->SetEntityLayer(C.LayerByName(Utf8ToCodePage("Текст", 1251)));
  Append(Model, std::move(Text), C);
  auto Insert = std::make_unique<TcdDXFInsert>();
  Insert->SetDeferredConverter(&C);
  Insert->SetBasePoint({40, 70, 0});
  Insert->SetScale({2, 2, 1});
  // The block is found by name, so MARK has to be among the converter's blocks before this line.
  Insert->SetBlock(Insert->LookupBlock(&C, "MARK"));
  Insert->SetEntityHandle(0x2D);
  Append(Model, std::move(Insert), C);
  // Both vertices are in place before the polyline is appended, because Append finishes it at
  // once. Their z of 1 is the upper z of the extents.
  auto Poly = std::make_unique<TcdDXFPolyline>();
  AddVertex(*Poly, {0, 20, 1});
  AddVertex(*Poly, {5, 22, 1});
  Append(Model, std::move(Poly), C);  // no handle: "-"

  // Entities stand in the order they were appended, while counts and layers are sorted by name. An
  // E line keeps the layer's spelling, but an L line has it in capitals, as Текст and ТЕКСТ show.
  const std::string Expected =
      "E 2A LINE WALLS\n"
      "P 0 0 0\n"
      "P 10.5 3.25 0\n"
      "E 2B LINE 0\n"
      "P 0.10000000000000001 0 0\n"
      "P 0.20000000000000001 9.9999999999999995e-21 -3\n"
      "E 2C TEXT Текст\n"
      "P 100 200 0\n"
      "T Привет\n"
      "E 2D INSERT 0\n"
      "P 40 70 0\n"
      "E - POLYLINE 0\n"
      "P 0 20 1\n"
      "P 5 22 1\n"
      "C INSERT 1\n"
      "C LINE 2\n"
      "C POLYLINE 1\n"
      "C TEXT 1\n"
      "L 0\n"
      "L WALLS\n"
      "L ТЕКСТ\n"
      "G straight\n"
      "X 0 0 -3 42 70 1\n";
  // The block's line lies at 38..42 (x) on y = 70: inside the extents.
  EXPECT_EQ(DumpDxfDrawing(C), Expected);
}

TEST(DxfDump, ExtentsFollowRotatedBlockReferencesAndMarkCurves) {
  struct TCase {
    const char* Name;
    Single Rotation;
    Double Bulge;
    // Selects the expected G line and the tolerance of the box comparison.
    bool Curved;
    std::vector<Double> Box;  // x1 y1 z1 x2 y2 z2
  };
  // The scale is applied first, then the rotation, then the shift. For "turned", (1, 0) becomes
  // (2, 0), then (0, 2), then (40, 72), and the other end lands on (40, 68).
  const TCase Cases[] = {
      // The block's line (-1, 0)..(1, 0), doubled and turned 90 degrees about (40, 70).
      {"turned", 90, 0, false, {40, 68, 0, 40, 72, 0}},
      {"straight", 0, 0, false, {38, 70, 0, 42, 70, 0}},
      // A half circle bulging below the chord (-1, 0)..(1, 0): down to y = -1, doubled.
      {"bulge", 0, 1, true, {38, 68, 0, 42, 70, 0}},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.Name);
    // A fresh converter per case keeps the block B and the extents of one case out of the next.
    TcdDXFConverter C;
    auto B = std::make_unique<TcdDXFBlock>();
    B->SetName("B");
    TcdDXFBlock* Block = B.get();
    std::unique_ptr<TcdDXFEntity> E = std::move(B);
    ASSERT_TRUE(C.Blocks()->AppendChildEntity(E));
    auto Poly = std::make_unique<TcdDXFPolyline>();
    AddVertex(*Poly, {-1, 0, 0}, K.Bulge);
    AddVertex(*Poly, {1, 0, 0});
    Append(Block, std::move(Poly), C);
    // The block is finished after its polyline is in it and before the reference that measures it
    // is made.
    C.FinishEntityLoading(Block);
    auto Insert = std::make_unique<TcdDXFInsert>();
    Insert->SetDeferredConverter(&C);
    Insert->SetBasePoint({40, 70, 0});
    Insert->SetScale({2, 2, 2});
    Insert->SetInsertRotation(K.Rotation);
    Insert->SetBlock(Insert->LookupBlock(&C, "B"));
    Append(C.ModelLayout()->Block(), std::move(Insert), C);
    const std::string Dump = DumpDxfDrawing(C);
    EXPECT_NE(Dump.find(K.Curved ? "G curved\n" : "G straight\n"), std::string::npos) << Dump;
    const std::vector<Double> Box = Extents(Dump);
    // The loop below indexes six values, so a missing or short X line has to stop the test here.
    ASSERT_EQ(Box.size(), 6u) << Dump;
    // The bulge arc is flattened: its lowest point may sit a sagitta above
    // the true one.
    const Double Tolerance = K.Curved ? 0.01 : 1e-9;
    for (size_t I = 0; I < 6; ++I) EXPECT_NEAR(Box[I], K.Box[I], Tolerance) << I << "\n" << Dump;
  }
}

// The header asks for a point symbol of size 2. If the symbol counted, the box would spread around
// (3, 4) instead of having equal corners.
TEST(DxfDump, PointsCountWithTheirPositionNotTheirDisplayShape) {
  TcdDXFConverter C;
  C.Header().PDMODE = 34;
  C.Header().PDSIZE = 2;
  auto P = std::make_unique<TcdDXFPoint>();
  P->SetBasePoint({3, 4, 0});
  Append(C.ModelLayout()->Block(), std::move(P), C);
  EXPECT_NE(DumpDxfDrawing(C).find("\nX 3 4 0 3 4 0\n"), std::string::npos) << DumpDxfDrawing(C);
}

TEST(DxfDump, CirclesOfNoSizeAreNoPartOfTheExtents) {
  TcdDXFConverter C;
  for (const Double Radius : {0.0, 1.0}) {
    auto Circle = std::make_unique<TcdDXFCircle>();
    // The centre depends on the radius: the circle of no size sits at x = 0, the real one at x =
    // 10. Were the first counted, the box would start at 0 instead of 9.
    Circle->SetPoint({10 * Radius, 5, 0});
    Circle->SetRadius(Radius);
    Append(C.ModelLayout()->Block(), std::move(Circle), C);
  }
  const std::vector<Double> Box = Extents(DumpDxfDrawing(C));
  ASSERT_EQ(Box.size(), 6u);
  EXPECT_NEAR(Box[0], 9, 0.01);
  EXPECT_NEAR(Box[3], 11, 0.01);
}

TEST(DxfDump, EntitiesAreWrittenInFileOrderNotInDrawingOrder) {
  // The model sorts by elevation or by the sort table after reading; a
  // release-12 drawing without handles is compared in file order.
  TcdDXFConverter C;
  TcdDXFBlock* Model = C.ModelLayout()->Block();
  // The lines are appended with source positions 300, 100 and 200, so the dump has to reorder them
  // to 100, 200, 300. Their end points at x = 1, 2 and 3 tell them apart in the text.
  AddLine(Model, C, {0, 0, 5}, {1, 0, 5}, CADNoHandle)->SetSourceStart(300);
  AddLine(Model, C, {0, 0, 0}, {2, 0, 0}, CADNoHandle)->SetSourceStart(100);
  AddLine(Model, C, {0, 0, 1}, {3, 0, 1}, CADNoHandle)->SetSourceStart(200);
  const std::string Dump = DumpDxfDrawing(C);
  const size_t A = Dump.find("P 2 0 0"), B = Dump.find("P 3 0 1"), D = Dump.find("P 1 0 5");
  // Only D needs its own check: npos is the largest size_t, so a missing A or B already fails one
  // of the comparisons below.
  ASSERT_NE(D, std::string::npos) << Dump;
  EXPECT_LT(A, B) << Dump;
  EXPECT_LT(B, D) << Dump;
}

TEST(DxfDump, AnEmptyDrawingHasNoExtents) {
  TcdDXFConverter C;
  const std::string Dump = DumpDxfDrawing(C);
  EXPECT_NE(Dump.find("X empty\n"), std::string::npos) << Dump;
  // The exact text also shows that a drawing without entities gets no count or layer lines.
  EXPECT_EQ(Dump, "G straight\nX empty\n");
}

// Both polyline classes share one name, so a drawing may hold either form and compare equal. A
// block, which has no name of its own here, falls back to KIND and a number.
TEST(DxfDump, KindNamesFollowTheDxfObjectNames) {
  const struct {
    std::unique_ptr<TcdDXFEntity> Entity;
    const char* Name;
  } Cases[] = {
      {std::make_unique<TcdDXFLine>(), "LINE"},         {std::make_unique<TcdDXFPolyline>(), "POLYLINE"},
      {std::make_unique<TcdDXFLWPolyline>(), "POLYLINE"}, {std::make_unique<TcdDXF3dFace>(), "3DFACE"},
      {std::make_unique<TcdDXFArc>(), "ARC"},           {std::make_unique<TcdDXFLeader>(), "LEADER"},
      {std::make_unique<TcdDXFAttrib>(), "ATTRIB"},     {std::make_unique<TcdDXFMText>(), "MTEXT"},
      {std::make_unique<TcdDXFDimension>(), "DIMENSION"}, {std::make_unique<TcdDXFBlock>(), "KIND0"},
  };
  for (const auto& K : Cases) EXPECT_EQ(DxfDumpKindName(*K.Entity), K.Name);
}

}  // namespace
